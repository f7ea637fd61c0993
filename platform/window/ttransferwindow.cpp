// SPDX-License-Identifier: Apache-2.0
// The transfer window interface's anchor.
#include "platform/window/ttransferwindow.h"

TTransferWindow::~TTransferWindow() = default;
