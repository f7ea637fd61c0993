// SPDX-License-Identifier: Apache-2.0
// Dialogs: building the controls from the template, modal runs, modeless life, user actions.
#include "platform/window/tdialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/winapi/codepage.h"
#include "platform/window/tapplication.h"
#include "platform/window/tlistwindow.h"
#include "platform/window/ttreewindow.h"

namespace {

constexpr const char* kDefaultFace = "MS Sans Serif";
constexpr int kDefaultPoints = 8;

// The control object a dialog makes for a template control nobody claimed.
TControl* MakeControl(TDialog* dialog, const TControlTemplate& c) {
  // Icon, Custom and any unlisted kind fall through to a plain TControl that keeps the template's
  // kind.
  switch (c.Kind) {
    case TControlKind::PushButton:
      return new TButton(dialog, c.Id);
    case TControlKind::CheckBox:
      return new TCheckBox(dialog, c.Id);
    case TControlKind::RadioButton:
      return new TRadioButton(dialog, c.Id);
    case TControlKind::GroupBox:
      return new TGroupBox(dialog, c.Id);
    case TControlKind::Edit:
      return new TEdit(dialog, c.Id);
    case TControlKind::ComboBox:
      return new TComboBox(dialog, c.Id);
    case TControlKind::ListBox:
      return new TListBox(dialog, c.Id);
    case TControlKind::Gauge:
      return new TGauge(dialog, c.Id);
    case TControlKind::ListView:
      return new TListWindow(dialog, c.Id);
    case TControlKind::TreeView:
      return new TTreeWindow(dialog, c.Id);
    case TControlKind::Tab:
      return new TNoteTab(dialog, c.Id);
    case TControlKind::Static:
      return new TStatic(dialog, c.Id);
    case TControlKind::Icon:
    case TControlKind::Custom:
      break;
  }
  return new TControl(dialog, c.Id, c.Kind);
}

// Integer a*b/c truncated toward zero, with 0 for a zero divisor; the callers here divide by 4 or
// 8.
int MulDiv(int a, int b, int c) { return c == 0 ? 0 : (a * b) / c; }

}  // namespace

// The dialog starts hidden; the close box goes through WM_CLOSE to CmCancel, so it behaves like
// Cancel.
TDialog::TDialog(TWindow* parent, TResId resId, TModule* module)
    : TWindow(parent, nullptr, module), m_resId(std::move(resId)),
      m_font(TFont::FromPointSize(kDefaultFace, kDefaultPoints)) {
  ShowWindow(SW_HIDE);
  SetCommandResponse(IDOK, BN_CLICKED, [this] { CmOk(); });
  SetCommandResponse(IDCANCEL, BN_CLICKED, [this] { CmCancel(); });
  SetResponse(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
    CmCancel();
    return 0;
  });
}

TDialog::~TDialog() {
  if (m_created) TearDown();
}

const TDialogTemplate* TDialog::GetTemplate() const { return FindDialogTemplate(m_resId.GetInt()); }

// Horizontal values are quarters of the average character width and vertical ones eighths of the
// height: with base units 6 by 13, x 10 and width 40 map to left 15 and right 75, and a height of
// 16 maps to 26 pixels.
TRect TDialog::MapDialogRect(const TRect& du) const {
  return TRect(MulDiv(du.left, m_baseUnits.cx, 4), MulDiv(du.top, m_baseUnits.cy, 8),
               MulDiv(du.right, m_baseUnits.cx, 4), MulDiv(du.bottom, m_baseUnits.cy, 8));
}

bool TDialog::Build() {
  const TDialogTemplate* t = GetTemplate();
  if (!t) {
    std::fprintf(stderr, "dialog template %u not found\n", m_resId.GetInt());
    return false;
  }
  TPresenter* presenter = GetApplication()->GetPresenter();
  // Face and size fall back to the defaults separately, the size only when it is not positive.
  m_font = TFont::FromPointSize(t->FontFace ? t->FontFace : kDefaultFace,
                                t->FontPointSize > 0 ? t->FontPointSize : kDefaultPoints);
  const TTextMetrics metrics = presenter ? presenter->GetFontMetrics(m_font) : FixedTextMetrics(&m_font);
  m_baseUnits = TSize(metrics.tmAveCharWidth, metrics.tmHeight);
  // The controls draw with the dialog's font unless given their own.
  SetWindowFont(m_font);
  if (GetCaption().empty() && t->Caption) SetCaption(t->Caption);

  // Claim the control objects the code made for template ids, make the rest.
  std::vector<TControl*> unclaimed;
  // Code-made controls are children marked as from-resource that the dialog did not make itself;
  // each goes to the first template entry with its id, and any left over are not placed.
  for (TWindow* w : GetChildren()) {
    auto* c = dynamic_cast<TControl*>(w);
    if (c && c->IsFromResource() &&
        std::find(m_madeHere.begin(), m_madeHere.end(), c) == m_madeHere.end()) {
      unclaimed.push_back(c);
    }
  }
  // This is a copy so that used entries can be erased: each dialog-made control is reused at most
  // once per build, so two entries with the same id and kind get separate objects.
  std::vector<TControl*> made = m_madeHere;  // from an earlier run, reused in order
  m_ordered.clear();
  for (std::size_t i = 0; i < t->ControlCount; ++i) {
    const TControlTemplate& ct = t->Controls[i];
    TControl* control = nullptr;
    // Id -1 entries never take a code-made control.
    if (ct.Id != -1) {
      auto it = std::find_if(unclaimed.begin(), unclaimed.end(),
                             [&](TControl* c) { return c->GetId() == ct.Id; });
      if (it != unclaimed.end()) {
        control = *it;
        unclaimed.erase(it);
      }
    }
    // Reuse needs both id and kind to match; otherwise a new object is made and kept in m_madeHere
    // for later builds.
    if (!control) {
      auto it = std::find_if(made.begin(), made.end(), [&](TControl* c) {
        return c->GetId() == ct.Id && c->GetKind() == ct.Kind;
      });
      if (it != made.end()) {
        control = *it;
        made.erase(it);
      } else {
        control = MakeControl(this, ct);
        m_madeHere.push_back(control);
      }
    }
    control->ApplyTemplate(ct);
    control->SetWindowRectForLayout(
        MapDialogRect(TRect(ct.X, ct.Y, ct.X + ct.Cx, ct.Y + ct.Cy)));
    m_ordered.push_back(control);
  }
  const TRect client = MapDialogRect(TRect(0, 0, t->Cx, t->Cy));
  SetWindowRectForLayout(TRect(0, 0, client.right, client.bottom));
  // Controls go live only once all are placed, and m_created is set before DialogCreated and
  // SetupWindow run, so the set-up sees a created dialog and may close it.
  for (TControl* c : m_ordered) c->SetLive(true);
  m_created = true;
  if (presenter) presenter->DialogCreated(*this);
  SetupWindow();
  // Focus is chosen after SetupWindow, which transfers data into the controls.
  SetInitialFocus();
  return true;
}

void TDialog::SetInitialFocus() {
  // A control the set-up focused keeps the focus: the set-up knows where typing starts.
  for (TControl* c : m_ordered) {
    if (c->HasFocus()) return;
  }
  for (TControl* c : m_ordered) {
    // Only template controls are considered; when none qualifies, no control gets the focus.
    if (c->HasStyle(ctlstyle::TabStop) && c->IsWindowEnabled() && c->IsWindowVisible()) {
      c->SetFocus();
      return;
    }
  }
}

void TDialog::TearDown() {
  // The presenter is told while the controls are still live; the objects themselves stay, so a
  // later Execute or Create reuses them.
  if (TPresenter* presenter = GetApplication()->GetPresenter()) presenter->DialogDestroyed(*this);
  for (TControl* c : m_ordered) c->SetLive(false);
  m_created = false;
  m_modal = false;
  ShowWindow(SW_HIDE);
}

void TDialog::SetupWindow() {
  TWindow::SetupWindow();
  TransferData(tdSetData);
}

int TDialog::Execute() {
  // An already created dialog cannot run again and answers -1, like a missing template.
  if (m_created) return -1;
  // Modal from the start of its set-up: a presenter told of changes while the
  // dialog is built must not take it for a modeless one and show it as such, and
  // a set-up that closes it ends the run.
  m_modal = true;
  m_ended = false;
  // Shown from the start of the run unless its set-up hides it.
  ShowWindow(SW_SHOW);
  // Build runs with m_modal set, so a Destroy in the set-up ends the run through EndModal; both
  // changes are undone on failure.
  if (!Build()) {
    m_modal = false;
    ShowWindow(SW_HIDE);
    return -1;
  }
  TPresenter* presenter = GetApplication()->GetPresenter();
  // Without a presenter the result is IDCANCEL unless the set-up ended the run.
  int result = IDCANCEL;
  if (presenter) {
    result = presenter->RunModal(*this);
  } else {
    std::fprintf(stderr, "no presenter can show the dialog \"%s\" (template %u): cancelled\n",
                 Cp1252ToUtf8(GetCaption()).c_str(), GetTemplateId());
  }
  // A value given to EndModal wins over RunModal's; it is stored before TearDown so that
  // GetReturnValue reports it.
  if (m_ended) result = m_result;
  m_result = result;
  TearDown();
  return result;
}

bool TDialog::Create() {
  // The window is shown only after SetupWindow has run inside Build.
  if (m_created || !Build()) return false;
  m_modal = false;
  ShowWindow(SW_SHOW);
  return true;
}

void TDialog::EndModal(int result) {
  // Only the first end of a run counts; later Destroy or CloseWindow calls change nothing.
  if (m_ended) return;
  m_ended = true;
  m_result = result;
  if (TPresenter* presenter = GetApplication()->GetPresenter()) presenter->EndModal(*this, result);
}

void TDialog::Destroy(int retValue) {
  if (!m_created) return;
  // A modal dialog is torn down by Execute once RunModal returns, not here.
  if (m_modal) {
    EndModal(retValue);
    return;
  }
  m_result = retValue;
  TearDown();
}

void TDialog::CloseWindow(int retValue) {
  // Data is read out of the controls only after CanClose agrees; a refusal keeps the dialog open.
  if (!m_created || !CanClose()) return;
  TransferData(tdGetData);
  Destroy(retValue);
}

void TDialog::CmOk() { CloseWindow(IDOK); }

// Cancel skips both CanClose and the data transfer.
void TDialog::CmCancel() { Destroy(IDCANCEL); }

void TDialog::ForgetControl(TControl* control) {
  // Dropped from both lists, so a later Build never reuses it and lookups never return it.
  m_ordered.erase(std::remove(m_ordered.begin(), m_ordered.end(), control), m_ordered.end());
  m_madeHere.erase(std::remove(m_madeHere.begin(), m_madeHere.end(), control), m_madeHere.end());
}

TControl* TDialog::GetControl(int id) const {
  // Template order comes first, so for an id used twice the earlier entry wins over later ones and
  // over controls placed only by code.
  for (TControl* c : GetControls()) {
    if (c->GetId() == id) return c;
  }
  return nullptr;
}

std::vector<TControl*> TDialog::GetControls() const {
  std::vector<TControl*> all = m_ordered;
  for (TWindow* w : GetChildren()) {
    auto* c = dynamic_cast<TControl*>(w);
    if (c && std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
  }
  return all;
}

bool TDialog::Click(int id) {
  TControl* c = GetControl(id);
  return c && c->UserClick();
}

bool TDialog::Type(int id, const std::string& text) {
  TControl* c = GetControl(id);
  return c && c->UserType(text);
}

bool TDialog::SetText(int id, const std::string& text) {
  TControl* c = GetControl(id);
  return c && c->UserSetText(text);
}

bool TDialog::LeaveFocus(int id) {
  TControl* c = GetControl(id);
  return c && c->UserLeaveFocus();
}

bool TDialog::SelectItem(int id, int index) {
  TControl* c = GetControl(id);
  // List selection refuses note tabs and SelectTab accepts only them, which keeps the two index
  // actions apart.
  return c && c->GetKind() != TControlKind::Tab && c->UserSelect(index);
}

bool TDialog::DoubleClick(int id, int index) {
  TControl* c = GetControl(id);
  return c && c->UserDoubleClick(index);
}

bool TDialog::SelectTab(int id, int index) {
  TControl* c = GetControl(id);
  return c && c->GetKind() == TControlKind::Tab && c->UserSelect(index);
}

bool TDialog::SelectTreeNode(int id, HTREEITEM node) {
  TControl* c = GetControl(id);
  return c && c->UserSelectNode(node);
}

bool TDialog::ClickColumn(int id, int column) {
  TControl* c = GetControl(id);
  return c && c->UserClickColumn(column);
}

void TDialog::Close() {
  // Goes through WM_CLOSE, which is routed to CmCancel; it is ignored while the dialog is not
  // created.
  if (m_created) SendMessage(WM_CLOSE);
}
