// SPDX-License-Identifier: Apache-2.0
// A small waiting box whose bar moves while the application is idle.
#pragma once

#include "quenor/export.h"
#include "quenor/ui/veskdialog.h"

class TGauge;

// Shown modeless (Create) by the host while it works, destroyed afterwards. From the
// eleventh idle round on, every idle round steps the bar by 8; the count is never
// reset, so the bar keeps moving for as long as the application is idle.
class QUENOR_EXPORT VeskProgressBar : public VeskDialog {
 public:
  static constexpr int kTemplate = 21601;
  static constexpr int kBarId = 21602;
  static constexpr int kTextId = 21603;

  VeskProgressBar(TWindow* parent, const char* caption, int position, TModule* module = nullptr);
  ~VeskProgressBar() override;

  const char* GetClassNameA() const override { return "VeskProgressBar"; }

  void SetupWindow() override;
  bool IdleAction(long idleCount) override;
  void SetPosition(int position);

  TGauge* GetBar() const { return m_bar; }

 private:
  TGauge* m_bar;  // owned (a child window of the dialog)
  int m_position;
  int m_idleCount = 0;
};
