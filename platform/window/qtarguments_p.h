// SPDX-License-Identifier: Apache-2.0
// The command line handed to the Qt application objects the platform makes for hosts without one.
#pragma once

namespace detail {

// Qt's application objects keep references to argc and argv for their whole life,
// so these live beside the object they are given to.
struct QtArguments {
  int argc = 1;
  char name[8] = "vesk";
  char* argv[2] = {name, nullptr};
};

}  // namespace detail
