// SPDX-License-Identifier: Apache-2.0
// The waiting box.
#include "quenor/ui/veskprogressbar.h"

#include "platform/window/tcontrol.h"

VeskProgressBar::VeskProgressBar(TWindow* parent, const char* caption, int position, TModule* module)
    : VeskDialog(parent, kTemplate, module, true, TPoint(0, 0)),
      m_bar(new TGauge(this, kBarId)), m_position(position) {
  // Example: a 0 to 100 range with steps of 8 fills the bar from empty in 13 steps.
  m_bar->SetRange(0, 100);
  m_bar->SetLed(4, 80);
  m_bar->SetStep(8);
  SetCaption(caption);
}

VeskProgressBar::~VeskProgressBar() { delete m_bar; }

void VeskProgressBar::SetupWindow() {
  VeskDialog::SetupWindow();
  // The constructor's position is shown once here.
  m_bar->SetValue(m_position);
  m_bar->EnableWindow(true);
  m_idleCount = 0;
  // After being shown, the stored position is dropped; SetPosition stores a new one.
  m_position = 0;
}

bool VeskProgressBar::IdleAction(long) {
  ++m_idleCount;
  // The first ten idle rounds do nothing, and answering true asks for more idle rounds.
  if (m_idleCount > 10) m_bar->StepIt();
  return true;
}

void VeskProgressBar::SetPosition(int position) {
  m_position = position;
  m_bar->SetValue(position);
}
