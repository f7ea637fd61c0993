// SPDX-License-Identifier: Apache-2.0
// vesk-gallery: opens any dialog template of either library with sample data, to look at
// it as a person would, or saves a PNG of it (offscreen, no display needed).
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "palisar/dialogs/roraredavuz.h"
#include "palisar/dialogs/veskcertdlg.h"
#include "palisar/dialogs/veskcertimportkey.h"
#include "palisar/dialogs/veskcertsecurityalert.h"
#include "palisar/dialogs/veskexportcert.h"
#include "palisar/dialogs/veskimportcert.h"
#include "palisar/dialogs/veskx509select.h"
#include "palisar/line/veskusesecurity.h"
#include "palisar/x509/veskx509cert.h"
#include "platform/winapi/codepage.h"
#include "platform/window/qt/qtpresenter.h"
#include "platform/window/tapplication.h"
#include "platform/window/tdialog.h"
#include "platform/window/tlistwindow.h"
#include "platform/window/ttreewindow.h"
#include "quenor/base/veskdiskobject.h"
#include "quenor/download/veskdownloadfile.h"
#include "quenor/keyboard/veskkeydialog.h"
#include "quenor/keyboard/veskkeypad.h"
#include "quenor/keyboard/veskkeyselect.h"
#include "quenor/ui/veskgadgets.h"
#include "quenor/ui/veskinputdialog.h"
#include "quenor/ui/veskprogressbar.h"
#include "tools/gallery/samplechain.h"

namespace {

const char* KindName(TControlKind kind) {
  switch (kind) {
    case TControlKind::PushButton: return "button";
    case TControlKind::CheckBox: return "check box";
    case TControlKind::RadioButton: return "radio button";
    case TControlKind::GroupBox: return "group box";
    case TControlKind::Static: return "label";
    case TControlKind::Icon: return "icon";
    case TControlKind::Edit: return "edit";
    case TControlKind::ComboBox: return "combo box";
    case TControlKind::ListBox: return "list box";
    case TControlKind::Gauge: return "gauge";
    case TControlKind::ListView: return "list view";
    case TControlKind::TreeView: return "tree";
    case TControlKind::Tab: return "tabs";
    case TControlKind::Custom: return "custom";
  }
  return "?";
}

// Fills the controls that start empty with a little sample content.
void FillSamples(TDialog& dialog) {
  for (TControl* c : dialog.GetControls()) {
    switch (c->GetKind()) {
      case TControlKind::Edit:
        // An edit is filled only when its template gives it no caption, so a template's own text
        // is what the picture shows.
        if (auto* e = dynamic_cast<TEdit*>(c); e && e->GetCaption().empty()) e->SetText("Sample text");
        break;
      case TControlKind::ListBox:
      case TControlKind::ComboBox:
        // Combo boxes are filled through the list box class too; a combo that is not a TListBox
        // makes the cast fail and is left empty. The first of the three entries is selected so a
        // highlighted row appears.
        if (auto* l = dynamic_cast<TListBox*>(c); l && l->GetCount() == 0) {
          for (const char* s : {"First entry", "Second entry", "Third entry"}) l->AddString(s);
          l->SetSelIndex(0);
        }
        break;
      case TControlKind::Gauge:
        // Unlike the other kinds, a gauge is set to 40 whether or not it already holds a value.
        if (auto* g = dynamic_cast<TGauge*>(c)) g->SetValue(40);
        break;
      case TControlKind::ListView:
        if (auto* v = dynamic_cast<TListWindow*>(c); v && v->GetItemCount() == 0) {
          // Columns are added only when the template defines none, so a list view keeps its own
          // headings and gets only the sample rows.
          if (v->GetColumnCount() == 0) {
            v->InsertColumn(0, TListWindColumn("Issued to", 120));
            v->InsertColumn(1, TListWindColumn("Expires", 80));
          }
          for (int i = 0; i < 3; ++i) {
            // InsertItem gives back the new row's index, which addresses the second cell; the rows
            // read "Sample 1" to "Sample 3", each with the same date.
            const int row = v->InsertItem(TListWindItem(("Sample " + std::to_string(i + 1)).c_str()));
            v->SetItemText(row, 1, "31/12/2030");
          }
        }
        break;
      case TControlKind::TreeView:
        if (auto* t = dynamic_cast<TTreeWindow*>(c); t && t->GetCount() == 0) {
          // Builds a three-level branch under the tree's root and explicitly expands only the top
          // node.
          TTreeNode root = t->GetRoot().AddChild("Sample authority");
          root.AddChild("Sample intermediate").AddChild("Sample certificate");
          root.ExpandItem();
        }
        break;
      case TControlKind::Tab:
        if (auto* n = dynamic_cast<TNoteTab*>(c); n && n->GetCount() == 0) {
          n->Add("General");
          n->Add("Details");
        }
        break;
      default:
        break;
    }
  }
}

// The security context the security library's dialogs need, for the whole run.
VeskUseSecurity& Security() {
  // A function-local static: built on the first call, the one context every dialog of the run
  // shares, and destroyed at program exit.
  static VeskUseSecurity security(true, false);
  return security;
}

// A key table for the mapper: Escape as the defaults have it, and one key of each
// other kind of assignment.
std::vector<Key>& SampleKeys() {
  // Built once by the lambda on first use; the same vector is handed by address to both keyboard
  // dialogs. It has one Key per key code 0 to 255, and every state of every key starts as
  // kKeyNothing before key 27's states are set one by one.
  static std::vector<Key> keys = [] {
    std::vector<Key> made(256);
    for (Key& key : made)
      for (int s = 0; s < kKeyStates; ++s) key.Entry(s) = VeskKeyEntry{kKeyNothing, 20255, {}};
    made[27].Entry(kStateNormal) = VeskKeyEntry{kKeyCommand, 20366, {}};
    made[27].Entry(kStateControl) = VeskKeyEntry{kKeyNormal, 0, {}};
    made[27].Entry(kStateAlt) = VeskKeyEntry{kKeyText, 5, std::string("logon")};
    made[27].Entry(kStateAltGr) = VeskKeyEntry{kKeyScript, 37, std::string("/home/user/scripts/morning-logon.scp")};
    made[27].Entry(kStateShift) = VeskKeyEntry{kKeyChar, 0xC7, {}};
    return made;
  }();
  return keys;
}

// A self-signed certificate for the dialogs that show one, made once for the run.
X509* SampleCertificate() {
  // Made on the first call and never freed, so the pointer stays valid for the whole run. If the
  // key or the certificate cannot be allocated, the certificate is returned as it stands, null
  // when X509_new failed.
  static X509* cert = [] {
    EVP_PKEY* key = ::EVP_EC_gen("P-256");
    X509* made = ::X509_new();
    if (!key || !made) return made;
    ::ASN1_INTEGER_set(::X509_get_serialNumber(made), 1);
    ::X509_gmtime_adj(::X509_getm_notBefore(made), 0);
    ::X509_gmtime_adj(::X509_getm_notAfter(made), 365L * 86400);
    // The issuer is set to this same subject and the certificate is signed with its own key, which
    // makes it self-signed. It is valid from now for 365 days, 365 × 86400 = 31,536,000 seconds.
    // The key can be freed afterwards because the certificate keeps the public key in encoded
    // form.
    X509_NAME* name = ::X509_get_subject_name(made);
    ::X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                 reinterpret_cast<const unsigned char*>("Sample Personal Certificate"), -1, -1, 0);
    ::X509_set_issuer_name(made, name);
    ::X509_set_pubkey(made, key);
    ::X509_sign(made, key, ::EVP_sha256());
    ::EVP_PKEY_free(key);
    return made;
  }();
  return cert;
}

// The dialog for a template: the library's own class where one owns the template.
std::unique_ptr<TDialog> MakeDialog(unsigned id, char* buffer, int size) {
  // Only the two input dialogs use buffer and size, as the place where the typed text goes.
  // Import, key dialog and key pad pass id on, so one class serves each pair of templates. Any id
  // not listed is built as a plain TDialog straight from its template.
  switch (id) {
    case VeskInputDialog::kTemplate:
      return std::make_unique<VeskInputDialog>(nullptr, "Input", "Enter a name:", buffer, size);
    case VeskInputDialog::kPasswordTemplate:
      return std::make_unique<VeskInputDialog>(nullptr, "Private key", "Password:", buffer, size, true, '*');
    case VeskProgressBar::kTemplate:
      return std::make_unique<VeskProgressBar>(nullptr, "Downloading", 40);
    case VeskImportCertificates::kImportTemplate:
    case VeskImportCertificates::kA3Template:
      return std::make_unique<VeskImportCertificates>(nullptr, &Security(), VeskDate::Brazilian, id);
    case VeskCertImportKey::kTemplate:
      return std::make_unique<VeskCertImportKey>(nullptr, &Security());
    case VeskCertSecurityAlert::kTemplate:
      // A server whose certificate names another host: subject and other lines wrong.
      return std::make_unique<VeskCertSecurityAlert>(nullptr, &Security(), VeskDate::Brazilian, nullptr, nullptr,
                                                     true, true, false, false, 27);
    case VeskKeyDialog::kBrazilianTemplate:
      return std::make_unique<VeskKeyDialog>(nullptr, "Brazilian Keyboard (PC Layout)", &SampleKeys(), id, 21801);
    case VeskKeyDialog::kUSTemplate:
      return std::make_unique<VeskKeyDialog>(nullptr, "US English Keyboard (PC Layout)", &SampleKeys(), id, 21803);
    case VeskKeySelect::kTemplate:
      return std::make_unique<VeskKeySelect>(nullptr, VeskKeySelect::kCommands, 0);
    case VeskChooseKeyPad::kTemplate:
      return std::make_unique<VeskChooseKeyPad>(nullptr, id, nullptr, 1);
    case VeskKeyPad::kHorizontal:
    case VeskKeyPad::kVertical:
      return std::make_unique<VeskKeyPad>(nullptr, id, nullptr, true, TPoint(0, 0));
    case RoraRedaVuzinDlg::kTemplate:
      // The lists of the application directory's database (VESK_APP_DIR).
      return std::make_unique<RoraRedaVuzinDlg>(nullptr, &Security(), VeskDate::Brazilian);
    case VeskExportCertificate::kTemplate:
      return std::make_unique<VeskExportCertificate>(nullptr, &Security(), VeskDate::Brazilian, true,
                                                     SampleCertificate(), nullptr, nullptr);
    default:
      return std::make_unique<TDialog>(nullptr, id);
  }
}

// The certificate viewer filled with the first certificate of a PEM file, verified
// against the certificate database of the application directory (VESK_APP_DIR).
struct CertificateViewer {
  // Members are destroyed in reverse order: the dialog, then the wrapper it points to, then the
  // X509 the wrapper was made from. Each is gone only after everything using it.
  std::unique_ptr<X509, void (*)(X509*)> x509{nullptr, ::X509_free};
  std::unique_ptr<VeskX509Certificate> cert;
  std::unique_ptr<VeskCertificateDlg> dialog;

  // Only the first PEM certificate in the file is read. A file that cannot be opened and a file
  // with no certificate end in the same message, and both leave cert and dialog null.
  bool Open(const std::string& pemFile) {
    if (BIO* bio = ::BIO_new_file(pemFile.c_str(), "rb")) {
      x509.reset(::PEM_read_bio_X509(bio, nullptr, nullptr, nullptr));
      ::BIO_free(bio);
    }
    if (!x509) {
      std::fprintf(stderr, "vesk-gallery: no PEM certificate in %s\n", pemFile.c_str());
      return false;
    }
    cert = std::make_unique<VeskX509Certificate>(nullptr, x509.get(), &Security(), nullptr, false, false, false);
    dialog = std::make_unique<VeskCertificateDlg>(nullptr, &Security(), VeskDate::Brazilian, nullptr, nullptr, cert.get());
    return true;
  }
};

// As a user would: selects tab tab of the dialog's first tab control, then entry
// item of its first list box (a negative number leaves that one alone).
void Choose(TDialog& dialog, int tab, int item) {
  // The first control of each kind, in the dialog's control order, is used. Only a ListBox counts,
  // not a combo box. The tab is selected before the entry, and both are chosen through the dialog
  // by control id.
  TControl* tabs = nullptr;
  TControl* list = nullptr;
  for (TControl* c : dialog.GetControls()) {
    if (!tabs && c->GetKind() == TControlKind::Tab) tabs = c;
    if (!list && c->GetKind() == TControlKind::ListBox) list = c;
  }
  if (tabs && tab >= 0) dialog.SelectTab(tabs->GetId(), tab);
  if (list && item >= 0) dialog.SelectItem(list->GetId(), item);
}

// A status bar with every kind of gadget: message, coloured cells, a mode cell (Caps
// Lock on), a picture, a separator and the size grip.
int SaveStatusBar(QtPresenter& presenter, const std::string& png, const std::string& png2x = {}) {
  // The bar is 560 by 24 pixels. Each gadget is created with new and handed to the bar by
  // reference. Caps Lock is set on before the mode gadget is made.
  TFont font("MS Sans Serif", -13);
  VeskStatusBar bar(nullptr, TGadget::Recessed, TStatusBar::NumLock, &font, nullptr);
  bar.MoveWindow(0, 0, 560, 24);
  bar.SetText("Connected to host");
  COLORREF white = RGB(255, 255, 255);
  COLORREF navy = RGB(0, 0, 128);
  COLORREF red = RGB(192, 0, 0);
  bar.Insert(*new VeskTextGadget(1, VeskGadget::Recessed, VeskTextGadget::Center, 8, "TLS 1.3", nullptr, &navy, &white));
  bar.Insert(*new VeskTextGadget(2, VeskGadget::Recessed, VeskTextGadget::Right, 6, "12:34", nullptr, nullptr, &red));
  SetKeyStateForWindowLayer(VK_CAPITAL, false, true);
  auto* caps = new VeskModeGadget(VK_CAPITAL, "CAPS", 3, VeskGadget::Recessed, VeskTextGadget::Center, nullptr, nullptr);
  bar.Insert(*caps);
  bar.Insert(*new VeskSeparatorGadget(6, 4));
  bar.Insert(*new VeskBitmapGadget(nullptr, 0, "lock", 5, TGadget::Plain, 1, 0, false));
  bar.Insert(*new VeskSizeGripGadget(6));
  bar.IdleAction(0);
  // Returns 1 at the first save that fails. The 2x picture is made only when png2x is given;
  // --statusbar passes none, so only --all gets both sizes.
  if (!presenter.SavePaintedImage(bar, png)) return 1;
  std::printf("%s\n", png.c_str());
  if (!png2x.empty()) {
    if (!presenter.SavePaintedImage(bar, png2x, 2.0)) return 1;
    std::printf("%s\n", png2x.c_str());
  }
  return 0;
}

// One look of a template: how to make the dialog and what to do to it before the picture.
struct Look {
  std::string name;  // the file name without ".png"
  // Called anew each time the look is saved, so each picture gets a fresh dialog.
  std::function<std::unique_ptr<TDialog>()> make;
  // May be empty; every caller checks it before calling.
  std::function<void(TDialog&)> act;
};

// Sets the text of control id, as the dialog's own code would.
void Show(TDialog& dialog, int id, const char* text) {
  // An id the dialog lacks is ignored without a message.
  if (TControl* c = dialog.GetControl(id)) c->SetCaption(text);
}

// The looks of every template: each with sample data, and one look per tab, per kind
// of certificate or per state where the dialog has several.
// The certificates the viewers show go into viewed, which outlives the dialogs.
std::vector<Look> AllLooks(const SampleChain& chain, std::vector<std::unique_ptr<VeskX509Certificate>>& viewed,
                           char* buffer, int size) {
  // The make functions capture chain, viewed and buffer by reference or address and run after this
  // returns, so all three must outlive the returned vector.
  std::vector<Look> looks;
  auto tabs = [&](const std::string& base, int count, std::function<std::unique_ptr<TDialog>()> make,
                  const std::vector<std::string>& names) {
    for (int tab = 0; tab < count; ++tab) {
      // names must hold at least count entries. The one make function is copied into every look,
      // and each look only selects its own tab.
      looks.push_back({base + "-" + names[static_cast<std::size_t>(tab)], make, [tab](TDialog& d) { Choose(d, tab, -1); }});
    }
  };
  for (const TDialogTemplate* t : AllDialogTemplates()) {
    const unsigned id = t->Id;
    const std::string base = std::to_string(id);
    switch (id) {
      case VeskCertificateDlg::kTemplate: {
        // The viewer on the generated chain: its person's certificate under two authorities.
        auto make = [&chain, &viewed]() -> std::unique_ptr<TDialog> {
          // Each call adds a new wrapper to viewed, so the three looks leave three entries. Each
          // wrapper stays alive after its dialog is destroyed.
          viewed.push_back(std::make_unique<VeskX509Certificate>(nullptr, chain.Leaf(), &Security(),
                                                                 chain.Authorities(), false, false, false));
          return std::make_unique<VeskCertificateDlg>(nullptr, &Security(), VeskDate::Brazilian, nullptr, nullptr,
                                                      viewed.back().get());
        };
        looks.push_back({base + "-general", make, [](TDialog& d) { Choose(d, 0, -1); }});
        // Tab 1, then the sixth entry (index 5) of the first list box.
        looks.push_back({base + "-details", make, [](TDialog& d) { Choose(d, 1, 5); }});
        looks.push_back({base + "-path", make, [](TDialog& d) { Choose(d, 2, -1); }});
        break;
      }
      case VeskX509Select::kTemplate: {
        auto make = [&chain]() -> std::unique_ptr<TDialog> {
          return std::make_unique<VeskX509Select>(nullptr, &Security(), VeskDate::Brazilian, chain.Personal(),
                                                  chain.Authorities(), nullptr);
        };
        looks.push_back({base + "-first", make, [](TDialog& d) { Choose(d, -1, 0); }});
        // Index 1 is the second personal certificate in the chain's stack order, the long-named
        // one.
        looks.push_back({base + "-longname", make, [](TDialog& d) { Choose(d, -1, 1); }});
        break;
      }
      case RoraRedaVuzinDlg::kTemplate:
        tabs(base, 4, [] { return std::make_unique<RoraRedaVuzinDlg>(nullptr, &Security(), VeskDate::Brazilian); },
             {"personal", "other", "intermediate", "trusted"});
        break;
      case VeskExportCertificate::kTemplate:
        // The two looks differ only in the personal flag. They have no action, so no sample
        // content is added.
        for (const bool personal : {true, false}) {
          looks.push_back({base + (personal ? "-personal" : "-other"),
                           [&chain, personal]() -> std::unique_ptr<TDialog> {
                             return std::make_unique<VeskExportCertificate>(nullptr, &Security(), VeskDate::Brazilian,
                                                                            personal, chain.Leaf(), nullptr,
                                                                            chain.Authorities());
                           },
                           {}});
        }
        break;
      case VeskImportCertificates::kImportTemplate:
      case VeskImportCertificates::kA3Template: {
        auto make = [id]() -> std::unique_ptr<TDialog> {
          return std::make_unique<VeskImportCertificates>(nullptr, &Security(), VeskDate::Brazilian, id);
        };
        // Both import templates get the same two looks, built by one make that passes the template
        // id on.
        looks.push_back({base + "-empty", make, {}});
        looks.push_back({base + "-pkcs12", make, [](TDialog& d) {
                           // The file name is entered through Type, as a user would enter it,
                           // rather than by setting the caption.
                           d.Type(VeskImportCertificates::kFileNameEdit, "/media/token/maria.p12");
                         }});
        break;
      }
      case VeskDownloadFile::kTemplate: {
        // While it runs: a URL too long for its three lines and a long status line.
        looks.push_back({base + "-running", [id] { return std::make_unique<TDialog>(nullptr, id); },
                         [](TDialog& d) {
                           FillSamples(d);
                           Show(d, VeskDownloadFile::kUrlLabel,
                                "http://crl.gallery-trust-services.example.org/repository/revocation-lists/"
                                "issuing-authority-2/2026/december/full-list-with-every-revoked-certificate.crl");
                           Show(d, VeskDownloadFile::kFileLabel, "/home/maria/.cache/vesk/full-list.crl");
                           Show(d, VeskDownloadFile::kStatusLabel,
                                "Downloading file...  http://crl.gallery-trust-services.example.org/repository/"
                                "revocation-lists/issuing-authority-2/2026/december/full-list.crl");
                           Show(d, VeskDownloadFile::kReceivedLabel, " Received 409600 of 1048576 bytes");
                           Show(d, VeskDownloadFile::kSpeedLabel, " Speed:  812.4 Kb/sec.");
                         }});
        // Over: the real window, whose transfer of a missing file failed; its button closes.
        looks.push_back({base + "-failed",
                         [buffer]() -> std::unique_ptr<TDialog> {
                           // Writes at most 64 bytes, the size of the buffer both callers pass,
                           // ignoring size.
                           std::snprintf(buffer, 64, "%s", "/tmp/vesk-gallery-never.bin");
                           return std::make_unique<VeskDownloadFile>(
                               nullptr, nullptr, "file:///nonexistent/vesk-gallery/missing.crl", buffer, false, false);
                         },
                         [](TDialog& d) {
                           auto& window = static_cast<VeskDownloadFile&>(d);
                           // Pumps events until the failed transfer ends, but at most 2000 rounds;
                           // after that the picture is taken whatever the state.
                           for (int i = 0; i < 2000 && !window.IsOver(); ++i) QtGuiApplication::ProcessEvents();
                         }});
        break;
      }
      default: {
        // Every other template gets a single look, named just by its id.
        auto make = [id, buffer, size] { return MakeDialog(id, buffer, size); };
        looks.push_back({base, make, [](TDialog& d) { FillSamples(d); }});
        break;
      }
    }
  }
  return looks;
}

// Saves every template's looks and the status bar into dir, each at 1x (NAME.png)
// and 2x (NAME@2x.png), with the generated chain as the certificate database.
int SaveAll(QtPresenter& presenter, const std::string& dir) {
  std::error_code error;
  // Directories that already exist are not an error.
  std::filesystem::create_directories(dir, error);
  if (error) {
    std::fprintf(stderr, "vesk-gallery: cannot make %s: %s\n", dir.c_str(), error.message().c_str());
    return 1;
  }
  SampleChain chain;
  char appDir[] = "/tmp/vesk-gallery-XXXXXX";
  // mkdtemp replaces the X's in place, so appDir then holds the real directory name. The chain's
  // database is written there and set as the application directory, so the dialogs that read the
  // database see the generated chain.
  if (!::mkdtemp(appDir) || !chain.WriteDatabase(appDir)) return 1;
  VeskDiskObject::SetApplicationDirectory(appDir);
  char buffer[64] = "";
  int failures = 0;
  // Declared after chain so it is destroyed first, because its wrappers are made from the chain's
  // certificates.
  std::vector<std::unique_ptr<VeskX509Certificate>> viewed;
  for (const Look& look : AllLooks(chain, viewed, buffer, sizeof buffer)) {
    std::unique_ptr<TDialog> dialog = look.make();
    // A look that cannot be made or created is counted and skipped; the rest still run.
    if (!dialog || !dialog->Create()) {
      std::fprintf(stderr, "vesk-gallery: %s cannot be made\n", look.name.c_str());
      ++failures;
      continue;
    }
    if (look.act) look.act(*dialog);
    // Lets the action's changes reach the screen before the picture is taken.
    QtGuiApplication::ProcessEvents();
    const std::string one = dir + "/" + look.name + ".png";
    const std::string two = dir + "/" + look.name + "@2x.png";
    // The 2x picture is attempted only when the 1x one succeeded.
    if (presenter.SaveImage(*dialog, one) && presenter.SaveImage(*dialog, two, 2.0)) {
      std::printf("%s\n%s\n", one.c_str(), two.c_str());
    } else {
      ++failures;
    }
    // Each dialog is closed and the events are drained before the next look is made.
    dialog->Destroy(IDCANCEL);
    QtGuiApplication::ProcessEvents();
  }
  if (SaveStatusBar(presenter, dir + "/statusbar.png", dir + "/statusbar@2x.png") != 0) ++failures;
  // The application directory is reset before the temporary database is removed.
  VeskDiskObject::SetApplicationDirectory("");
  std::filesystem::remove_all(appDir, error);
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli("Shows the dialog templates of the libraries");
  bool list = false;
  unsigned id = 0;
  std::string png;
  std::string statusBar;
  std::string allDir;
  std::string certFile;
  int tab = -1;
  int item = -1;
  cli.add_flag("--list", list, "list every template with its controls");
  cli.add_option("--statusbar", statusBar, "save a PNG of a sample status bar with every gadget (offscreen)");
  cli.add_option("--all", allDir, "save every template in each of its looks, and the status bar, at 1x and 2x into DIR");
  cli.add_option("id", id, "template id to show");
  cli.add_option("--png", png, "save a PNG of the dialog instead of showing it (offscreen)");
  cli.add_option("--cert", certFile, "with 22251: show this PEM certificate in the certificate viewer");
  cli.add_option("--tab", tab, "select this tab of the dialog's tab control first");
  cli.add_option("--item", item, "then select this entry of the dialog's list box");
  // Returns from main on a parse error or after --help.
  CLI11_PARSE(cli, argc, argv);

  // The options are handled in order: --list, --all, --statusbar, then the id. --list needs no
  // widget application; a null caption or text prints as empty, and all text is converted from
  // code page 1252 to UTF-8.
  if (list) {
    for (const TDialogTemplate* t : AllDialogTemplates()) {
      std::printf("%u \"%s\" %dx%d dialog units, %zu controls\n", t->Id,
                  Cp1252ToUtf8(t->Caption ? t->Caption : "").c_str(), t->Cx, t->Cy, t->ControlCount);
      for (std::size_t i = 0; i < t->ControlCount; ++i) {
        const TControlTemplate& c = t->Controls[i];
        std::printf("  %6d %-12s \"%s\" at %d,%d size %dx%d\n", c.Id, KindName(c.Kind),
                    Cp1252ToUtf8(c.Text ? c.Text : "").c_str(), c.X, c.Y, c.Cx, c.Cy);
      }
    }
    return 0;
  }
  if (!allDir.empty()) {
    // The true argument is the same flag the admin tool passes for offscreen drawing. The widget
    // application is made before TApplication. TApplication owns the presenter, and the raw
    // pointer stays valid while app lives.
    QtGuiApplication gui(true);
    auto* presenter = new QtPresenter;
    TApplication app("vesk-gallery", std::unique_ptr<TPresenter>(presenter));
    return SaveAll(*presenter, allDir);
  }
  if (!statusBar.empty()) {
    QtGuiApplication gui(true);
    auto* presenter = new QtPresenter;
    TApplication app("vesk-gallery", std::unique_ptr<TPresenter>(presenter));
    return SaveStatusBar(*presenter, statusBar);
  }
  // Also reached when no id is given, because id defaults to 0.
  if (!FindDialogTemplate(id)) {
    std::fprintf(stderr, "vesk-gallery: no dialog template %u (see --list)\n", id);
    return 2;
  }

  // Drawing is offscreen only when a PNG is asked for.
  QtGuiApplication gui(!png.empty());
  auto* presenter = new QtPresenter;
  TApplication app("vesk-gallery", std::unique_ptr<TPresenter>(presenter));
  char buffer[64] = "";
  // The template's first look, as --all shows it: the real dialog with its data (the
  // viewer and the selection on the generated chain).
  SampleChain chain;
  std::vector<std::unique_ptr<VeskX509Certificate>> viewed;
  CertificateViewer viewer;
  std::unique_ptr<TDialog> made;
  std::function<void(TDialog&)> act;
  if (!certFile.empty()) {
    // --cert works only with the viewer template; any other id, or an unreadable file, exits with
    // 2.
    if (id != VeskCertificateDlg::kTemplate || !viewer.Open(certFile)) return 2;
  } else {
    const std::string name = std::to_string(id);
    for (const Look& look : AllLooks(chain, viewed, buffer, sizeof buffer)) {
      // The first look named exactly the id, or starting with the id and "-", wins; the viewer,
      // for example, opens on its -general look. The "-" keeps id 123 from matching a look named
      // 1234.
      if (look.name == name || look.name.rfind(name + "-", 0) == 0) {
        made = look.make();
        act = look.act;
        break;
      }
    }
    // A fallback for when no look's name matches.
    if (!made) made = MakeDialog(id, buffer, sizeof buffer);
  }
  // With --cert, made stays null, so the viewer's dialog is shown.
  TDialog* dialog = made ? made.get() : viewer.dialog.get();
  if (!png.empty()) {
    if (!dialog->Create()) return 1;
    if (act) act(*dialog);
    // --tab and --item are applied after the look's own action, so they override its selection.
    // Only the 1x picture is saved.
    Choose(*dialog, tab, item);
    QtGuiApplication::ProcessEvents();
    if (!presenter->SaveImage(*dialog, png)) return 1;
    std::printf("%s\n", png.c_str());
    return 0;
  }
  // In interactive mode the same steps run through the hook when the dialog is shown modally. act,
  // tab and item are captured by reference and live until main returns.
  presenter->SetModalHook([&](TDialog& d) {
    if (act) act(d);
    Choose(d, tab, item);
  });
  // Blocks until the dialog is closed; its result is printed and the exit code is still 0.
  const int result = dialog->Execute();
  std::printf("closed with %d\n", result);
  return 0;
}
