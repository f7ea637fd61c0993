// SPDX-License-Identifier: Apache-2.0
// The security alert's lines, pictures and its Show Certificate button.
#include "palisar/dialogs/veskcertsecurityalert.h"

#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/line/vesksecurityexception.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/resources/palisarmodule.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/window/tcontrol.h"
#include "quenor/base/veskmsgs.h"

namespace {

// The trust line is the longest; the other lines fit in less.
constexpr int kTrustTextSize = 256;
constexpr int kLineTextSize = 128;
// Catalogue texts of verification codes start here.
constexpr int kVerifyTextBase = 22000;

}  // namespace

VeskCertSecurityAlert::VeskCertSecurityAlert(TWindow* parent, VeskUseSecurity* security,
                                             VeskDate::DateFormat dateFormat, X509* certificate,
                                             STACK_OF(X509)* authorities, bool trustOk, bool dateOk, bool nameOk,
                                             bool otherOk, int otherError, const char* caption, TPoint position,
                                             TResId resId)
    : VeskDialog(parent, std::move(resId), GetPalisarModule(), position == TPoint(0, 0), position),
      m_trustOk(trustOk),
      m_dateOk(dateOk),
      m_nameOk(nameOk),
      m_otherOk(otherOk),
      m_dateFormat(dateFormat),
      m_security(security),
      m_certificate(certificate),
      m_authorities(authorities),
      m_otherError(otherError) {
  if (!security) throw VeskSecurityException();
  security->AddCall(this);
  m_msgs = std::make_unique<VeskMsgs>(this);
  if (caption) SetCaption(caption);
  m_otherText = new TStatic(this, kOtherText);
  m_otherIcon = new TControl(this, kOtherIcon, TControlKind::Icon);
  m_subjectIcon = new TControl(this, kSubjectIcon, TControlKind::Icon);
  m_subjectText = new TStatic(this, kSubjectText);
  m_dateIcon = new TControl(this, kDateIcon, TControlKind::Icon);
  m_dateText = new TStatic(this, kDateText);
  m_trustText = new TStatic(this, kTrustText);
  m_trustIcon = new TControl(this, kTrustIcon, TControlKind::Icon);
  m_show = new TButton(this, kShowCertificate);
  SetCommandResponse(kShowCertificate, BN_CLICKED, [this] { CmShowCertificate(); });
}

VeskCertSecurityAlert::~VeskCertSecurityAlert() = default;

std::string VeskCertSecurityAlert::Text(int id, int size) {
  std::string text(static_cast<std::size_t>(size), '\0');
  m_msgs->LoadStringA(id, text.data(), size);
  text.resize(std::char_traits<char>::length(text.c_str()));
  return text;
}

void VeskCertSecurityAlert::SetLine(TControl* icon, TStatic* text, const char* picture, const std::string& line) {
  // An icon control shows the picture its text names; an empty name shows none.
  icon->SetCaption(picture);
  text->SetText(line.c_str());
}

void VeskCertSecurityAlert::SetupWindow() {
  VeskDialog::SetupWindow();
  SetLine(m_trustIcon, m_trustText, m_trustOk ? kInformationIcon : kWarningIcon,
          Text(m_trustOk ? kTrustedText : kUntrustedText, kTrustTextSize));
  SetLine(m_dateIcon, m_dateText, m_dateOk ? kInformationIcon : kWarningIcon,
          Text(m_dateOk ? kDateValidText : kDateInvalidText, kLineTextSize));
  SetLine(m_subjectIcon, m_subjectText, m_nameOk ? kInformationIcon : kErrorIcon,
          Text(m_nameOk ? kSubjectValidText : kSubjectInvalidText, kLineTextSize) +
              (m_nameCheck.empty() ? "" : "\r\n" + m_nameCheck));
  if (m_otherOk) {
    SetLine(m_otherIcon, m_otherText, "", "");
  } else {
    SetLine(m_otherIcon, m_otherText, kErrorIcon, Text(kVerifyTextBase + m_otherError, kLineTextSize) + ".");
  }
  m_show->EnableWindow(m_certificate != nullptr);
}

int VeskCertSecurityAlert::ShownStatus() const {
  // A wrong subject or another problem is what matters only when the issuer and the
  // dates are fine; otherwise the viewer's own "not verified" stands.
  if (!m_trustOk || !m_dateOk) return VeskX509Certificate::kStatusNotVerified;
  if (!m_nameOk) return VeskX509Certificate::kStatusNameMismatch;
  if (!m_otherOk) return m_otherError;
  return VeskX509Certificate::kStatusNotVerified;
}

void VeskCertSecurityAlert::CmShowCertificate() {
  if (!m_certificate) return;
  // Not verified again here: the verdict the handshake reached is what the user weighs.
  VeskX509Certificate shown(this, m_certificate, m_security, m_authorities, false, false, false);
  shown.status = ShownStatus();
  VeskCertificateDlg viewer(this, m_security, m_dateFormat, nullptr, nullptr, &shown, TPoint(0, 0),
                            VeskCertificateDlg::kTemplate);
  viewer.Execute();
}
