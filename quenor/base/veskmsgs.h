// SPDX-License-Identifier: Apache-2.0
// Message boxes showing catalogue texts, owned by a window.
#pragma once

#include "quenor/base/veskobject.h"
#include "quenor/export.h"

class TWindow;

// Short-lived: build one around the window that should own the box, show, drop it.
// A null owner means the current application's boxes, without a parent.
class QUENOR_EXPORT VeskMsgs : public VeskObject {
 public:
  explicit VeskMsgs(TWindow* owner);
  ~VeskMsgs() override;

  const char* GetClassNameA() const override { return "VeskMsgs"; }

  // Copies the text of id into buffer (at most size bytes with the terminator) and
  // answers its length. Without a text: "Rsc Not Loaded", cut to size - 1
  // characters and always terminated, and the answer is 0.
  int LoadStringA(const int id, char* buffer, const int size);

  // Text of textId with caption of captionId; question asks OK/Cancel. Answers the
  // button that closed the box.
  int Message(const int textId, const int captionId, bool question);
  // The prefix, a line feed, then the text of textId (nothing for 0).
  int StrMessage(const char* prefix, const int textId, const int captionId, bool question);
  // As StrMessage, but task-modal and owned by window; the composed text is cut to
  // 255 characters.
  int StrMessageModal(TWindow* window, const char* prefix, const int textId, const int captionId,
                      bool question);

 private:
  TWindow* m_owner;
};
