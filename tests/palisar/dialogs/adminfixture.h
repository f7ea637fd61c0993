// SPDX-License-Identifier: Apache-2.0
// Shared set-up of the certificate administration tests: a stored database, the headless user and helpers to read the dialog.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "palisar/dialogs/roraredavuz.h"
#include "platform/window/tcontrol.h"
#include "platform/window/tlistwindow.h"
#include "platform/window/ttreewindow.h"
#include "tests/palisar/dialogs/importfixture.h"

namespace vesktest {

class AdminFixture : public ImportFixture {
 protected:
  using Dlg = RoraRedaVuzinDlg;

  std::string Other() const { return Category("security/certificates/other"); }

  // One certificate in each list: user (personal), server (other), the intermediate and the root.
  void StoreOnePerList() {
    WritePemCerts(Personal(), {m_user.get()});
    WritePemCerts(Other(), {m_server.get()});
    WritePemCerts(Intermediates(), {m_intermediate.get()});
    WritePemCerts(Trusted(), {m_root.get()});
  }

  // Runs the administration with what the user does in it, then closes it with Close.
  void RunAdmin(const std::function<void(Dlg&)>& user, VeskDate::DateFormat format = VeskDate::Brazilian) {
    Dlg dialog(nullptr, &m_security, format);
    m_app.Presenter().OperateDialog([&](TDialog&) {
      user(dialog);
      dialog.Click(Dlg::kCloseButton);
    });
    EXPECT_EQ(dialog.Execute(), IDOK);
  }

  static TListWindow& View(Dlg& d, int tab) {
    return *dynamic_cast<TListWindow*>(d.GetControl(Dlg::kPersonalList + tab));
  }
  // Each row's texts joined by "|".
  static std::vector<std::string> Rows(Dlg& d, int tab) {
    std::vector<std::string> rows;
    TListWindow& view = View(d, tab);
    for (int row = 0; row < view.GetItemCount(); ++row) {
      std::string text = view.GetItemText(row, 0);
      for (int column = 1; column < view.GetColumnCount(); ++column) text += "|" + view.GetItemText(row, column);
      rows.push_back(text);
    }
    return rows;
  }
  // The first column of each row.
  static std::vector<std::string> Names(Dlg& d, int tab) {
    std::vector<std::string> names;
    TListWindow& view = View(d, tab);
    for (int row = 0; row < view.GetItemCount(); ++row) names.push_back(view.GetItemText(row, 0));
    return names;
  }
  static bool Enabled(Dlg& d, int id) { return d.GetControl(id)->IsWindowEnabled(); }
  static bool ActionsEnabled(Dlg& d) {
    return Enabled(d, Dlg::kShowButton) && Enabled(d, Dlg::kExportButton) && Enabled(d, Dlg::kRemoveButton);
  }
  static bool ActionsDisabled(Dlg& d) {
    return !Enabled(d, Dlg::kShowButton) && !Enabled(d, Dlg::kExportButton) && !Enabled(d, Dlg::kRemoveButton);
  }
  static std::string Purposes(Dlg& d) { return d.GetControl(Dlg::kPurposesLabel)->GetCaption(); }
  // The subject common names of a list, in order.
  static std::vector<std::string> Subjects(STACK_OF(X509)* list) { return CommonNames(list); }

  // Every box as caption, "|", text.
  std::vector<std::string> BoxTexts() {
    std::vector<std::string> texts;
    for (const auto& box : m_app.Presenter().Boxes()) texts.push_back(box.Caption + "|" + box.Text);
    return texts;
  }

  // The end of validity as the lists show it, worked out apart from the library.
  static std::string ValidTo(X509* cert, bool brazilian = true) {
    ::tm t{};
    ::ASN1_TIME_to_tm(::X509_get0_notAfter(cert), &t);
    char text[40];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d", brazilian ? t.tm_mday : t.tm_mon + 1,
                  brazilian ? t.tm_mon + 1 : t.tm_mday, t.tm_year + 1900);
    return text;
  }
};

}  // namespace vesktest
