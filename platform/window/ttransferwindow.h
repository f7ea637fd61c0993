// SPDX-License-Identifier: Apache-2.0
// What a window showing a transfer that runs by itself (a download) tells presenters without widgets.
#pragma once

#include <string>

#include "platform/export.h"

// How far a transfer got. Texts are Windows-1252.
struct TTransferStatus {
  std::string What;                 // what is fetched (a URL, say)
  std::string Stage;                // the current stage in words, may be empty
  unsigned long long Received = 0;  // bytes so far
  unsigned long long Total = 0;     // bytes announced; 0 when not known
  double BytesPerSecond = 0;        // 0 until known
  // The transfer stopped without closing its window (it failed, was refused or was
  // cancelled): the window stays open to show Outcome until somebody closes it.
  bool Ended = false;
  std::string Outcome;
};

// A dialog that runs a transfer on its own once it is shown, and closes by itself
// when the transfer completes. A presenter that cannot draw it asks it for its
// status while the event loop runs, closes it (its close box, which cancels) when
// the user cancels, and closes it once it ended without closing.
class VESK_PLATFORM_EXPORT TTransferWindow {
 public:
  virtual ~TTransferWindow();
  // Called on the window's thread.
  virtual TTransferStatus GetTransferStatus() = 0;
};
