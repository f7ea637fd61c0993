// SPDX-License-Identifier: Apache-2.0
// Catalogue texts and "Keyboard Setup error" boxes for the keyboard map and its dialogs.
#pragma once

class TWindow;

namespace quenor::detail {

// The text of id through owner's application (the current one without an owner) into
// buffer (size with terminator); its length, 0 when none.
int KeyboardString(TWindow* owner, int id, char* buffer, int size);

// A box owned by owner: caption 21000 (at most 31 characters), text of id (at most
// 127), exclamation icon, OK/Cancel when asking, else OK. Answers the button.
int KeyboardError(TWindow* owner, int id, bool question);

}  // namespace quenor::detail
