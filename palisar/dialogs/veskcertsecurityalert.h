// SPDX-License-Identifier: Apache-2.0
// The security alert: what is wrong with a server's certificate, and the user's choice to go on or not.
#pragma once

#include "palisar/crypto/openssl.h"
#include "palisar/export.h"
#include "quenor/base/veskdate.h"
#include "quenor/ui/veskdialog.h"

#include <memory>
#include <string>

class TButton;
class TControl;
class TStatic;
class VeskMsgs;
class VeskUseSecurity;

// Shows the four verdicts of a server certificate's checks (issuer trust, dates,
// subject, anything else), each as a picture and a line of text, and lets the user
// look at the certificate. Run modally; it closes with 1 (Continue) or 2 (Cancel,
// also the close box). Nothing given to it is owned.
class PALISAR_EXPORT VeskCertSecurityAlert final : public VeskDialog {
 public:
  static constexpr int kTemplate = 22840;
  static constexpr int kContinue = 1;
  static constexpr int kCancel = 2;

  // Control ids of the template.
  static constexpr int kPicture = 22850;
  static constexpr int kOtherText = 22841;
  static constexpr int kOtherIcon = 22842;
  static constexpr int kSubjectIcon = 22843;
  static constexpr int kSubjectText = 22844;
  static constexpr int kDateIcon = 22845;
  static constexpr int kDateText = 22846;
  static constexpr int kTrustText = 22847;
  static constexpr int kTrustIcon = 22848;
  static constexpr int kShowCertificate = 22849;

  // Catalogue texts of each line's two states.
  static constexpr int kTrustedText = 22860;
  static constexpr int kUntrustedText = 22861;
  static constexpr int kDateValidText = 22862;
  static constexpr int kDateInvalidText = 22863;
  static constexpr int kSubjectValidText = 22864;
  static constexpr int kSubjectInvalidText = 22865;

  // The names of the platform's message-box pictures the lines show.
  static constexpr const char* kInformationIcon = "information";
  static constexpr const char* kWarningIcon = "warning";
  static constexpr const char* kErrorIcon = "error";

  // certificate (may be null: Show Certificate stays disabled) and authorities are
  // borrowed and must outlive the dialog. otherError is the verification code the
  // last line names when otherOk is false. caption null keeps the template's; a
  // position of (0,0) centres the dialog. Throws VeskSecurityException without a
  // security context.
  VeskCertSecurityAlert(TWindow* parent, VeskUseSecurity* security, VeskDate::DateFormat dateFormat,
                        X509* certificate, STACK_OF(X509)* authorities, bool trustOk, bool dateOk, bool nameOk,
                        bool otherOk, int otherError, const char* caption = nullptr, TPoint position = TPoint(0, 0),
                        TResId resId = kTemplate);
  ~VeskCertSecurityAlert() override;
  VeskCertSecurityAlert(const VeskCertSecurityAlert&) = delete;
  VeskCertSecurityAlert& operator=(const VeskCertSecurityAlert&) = delete;

  const char* GetClassNameA() const override { return "VeskCertSecurityAlert"; }

  // Placement, then each line's picture and text, and Show Certificate enabled only
  // with a certificate.
  void SetupWindow() override;

  // What the host-name check compared (host text, the certificate's names, the
  // rule); shown on the subject line below its verdict. Call before Execute.
  void SetNameCheck(const std::string& text) { m_nameCheck = text; }

 private:
  // The status the certificate viewer is given: "not verified" (the viewer's own
  // verdict), unless issuer and dates are fine, when a wrong subject (51), else the
  // other problem's code, is what the user should see.
  int ShownStatus() const;
  void CmShowCertificate();
  // Loads text id into at most size characters.
  std::string Text(int id, int size);
  void SetLine(TControl* icon, TStatic* text, const char* picture, const std::string& line);

  bool m_trustOk;
  bool m_dateOk;
  bool m_nameOk;
  bool m_otherOk;
  VeskDate::DateFormat m_dateFormat;
  std::unique_ptr<VeskMsgs> m_msgs;
  VeskUseSecurity* m_security;
  X509* m_certificate;
  STACK_OF(X509)* m_authorities;
  int m_otherError;
  std::string m_nameCheck;

  // Children of the dialog, deleted with it.
  TStatic* m_otherText;
  TControl* m_otherIcon;
  TControl* m_subjectIcon;
  TStatic* m_subjectText;
  TControl* m_dateIcon;
  TStatic* m_dateText;
  TStatic* m_trustText;
  TControl* m_trustIcon;
  TButton* m_show;
};
