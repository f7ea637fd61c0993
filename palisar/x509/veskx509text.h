// SPDX-License-Identifier: Apache-2.0
// A certificate as plain text: every field, extension, the status and the path,
// labelled with catalogue texts. The command-line tool prints it; the checks of
// outside certificates walk every getter through it.
#pragma once

#include <string>

#include "palisar/export.h"

class VeskX509Certificate;

namespace palisar {

// Reads every getter and every extension wrapper of cert. dateFormat as the
// dates are printed (1 Brazilian, 2 U.S. English). Texts are Windows-1252.
PALISAR_EXPORT std::string CertificateText(VeskX509Certificate& cert, int dateFormat);

}  // namespace palisar
