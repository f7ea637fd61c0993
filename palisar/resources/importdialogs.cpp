// SPDX-License-Identifier: Apache-2.0
// Palisar's import dialog templates: certificate files, removable-media certificates, private keys.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

// One face, size 9 in each template below, shared by all three dialogs so they look alike.
constexpr const char* kFace = "MS Sans Serif";
// Caption, system menu and modal frame, with no sizing style, so each form keeps the size its
// template gives.
constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;
// Automatic horizontal scrolling lets a file path longer than the 222- or 168-unit box be typed
// and seen in parts.
constexpr DWORD kFileEdit = cs::AutoHScroll | cs::Border | cs::TabStop;
// The same edit with the Password style, so the typed characters are shown masked. The key form
// uses it for both of its password boxes.
constexpr DWORD kPasswordEdit = cs::AutoHScroll | cs::Border | cs::TabStop | cs::Password;

// Certificate files of every kind, and revocation-list files.
const TControlTemplate kImport[] = {
    {K::GroupBox, -1, "Select certificate file to be imported: ", 7, 7, 303, 92, 0},
    {K::Static, -1, "&File Name:", 17, 22, 60, 9, 0},
    {K::Edit, 22601, "", 17, 33, 222, 13, kFileEdit},
    {K::PushButton, 22602, "&Search", 249, 32, 50, 15, cs::TabStop},
    {K::Static, -1, "&Password:", 17, 56, 60, 9, 0},
    {K::Edit, 22603, "", 17, 67, 120, 13, kPasswordEdit},
    {K::Static, -1,
     "Notes:\n"
     "PKCS#12 (*.PFX, *P12), PKCS#7 (.P7B) and Base64 (*.PEM) files can hold more than one certificate.\n"
     "The storage of each certificate is chosen automatically according to its type.",
     12, 110, 293, 60, 0},
    {K::PushButton, 22604, "&Import", 196, 206, 52, 15, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 257, 206, 52, 15, cs::TabStop},
};

// The removable-media form: a PKCS#12 file and its password.
const TControlTemplate kA3[] = {
    {K::GroupBox, -1, "Select certificate file: ", 7, 7, 246, 92, 0},
    {K::Static, -1, "&File Name:", 17, 22, 60, 9, 0},
    {K::Edit, 22601, "", 17, 33, 168, 13, kFileEdit},
    {K::PushButton, 22602, "&Search", 193, 32, 50, 15, cs::TabStop},
    {K::Static, -1, "&Password:", 17, 56, 60, 9, 0},
    {K::Edit, 22603, "", 17, 67, 120, 13, kPasswordEdit},
    {K::Static, -1,
     "Notes:\n"
     "A3 certificates are kept on removable media ('Smart Card' or 'Token USB') and must be "
     "stored in PKCS#12 (*.PFX, *P12) form.\n"
     "Select the device and the certificate file (use Search when needed), type the password "
     "and press Ok.",
     12, 108, 236, 70, 0},
    {K::PushButton, 22604, "&Ok", 140, 186, 52, 15, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 200, 186, 52, 15, cs::TabStop},
};

// The password that will protect an imported private key, asked twice.
const TControlTemplate kKey[] = {
    {K::GroupBox, -1, "Private &key :", 7, 7, 217, 138, 0},
    {K::Static, -1,
     "For improving security,  the private key must be protected by an password. Every time it is used "
     "the password will be asked for authorizing the access to it.",
     16, 21, 200, 36, 0},
    {K::Static, -1, "&Password:", 16, 62, 80, 9, 0},
    {K::Edit, 22701, "", 16, 73, 130, 13, kPasswordEdit},
    {K::Static, -1, "&Repeat password:", 16, 92, 80, 9, 0},
    {K::Edit, 22702, "", 16, 103, 130, 13, kPasswordEdit},
    {K::CheckBox, 22703, "&Check here for permitting private key exportation", 16, 124, 200, 12,
     cs::TabStop | cs::AutoCheckOff},
    {K::PushButton, 22704, "&Ok", 100, 159, 55, 15, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Do not import", 165, 159, 59, 15, cs::TabStop},
};

// Dialog 22600 is 317 by 231. Cancel ends at x 257 + 52 = 309, eight units inside the right edge,
// and at y 206 + 15 = 221, inside the bottom.
const TDialogTemplate kImportDialog{22600, "Certificates importing", kFace, 9, 317, 231, kDialog, kImport,
                                    std::size(kImport)};
// Dialog 22605 reuses ids 22601 to 22604 for the file name, Search, password and confirm button,
// so code that reads those ids serves this form and the import form alike. It is narrower, 260
// wide, with the file box cut to 168 so Search ends at 193 + 50 = 243.
const TDialogTemplate kA3Dialog{22605, "A3 type Certificates", kFace, 9, 260, 210, kDialog, kA3, std::size(kA3)};
// Dialog 22700 has its own ids 22701 to 22704. Its refusal button keeps id 2, the same as Cancel
// in the other forms, under the text Do not import.
const TDialogTemplate kKeyDialog{22700, "Private key importing", kFace, 9, 231, 184, kDialog, kKey, std::size(kKey)};

// All three templates go into one table, which is registered once below, so the three ids 22600,
// 22605 and 22700 arrive together.
const TDialogTemplate* const kTemplates[] = {&kImportDialog, &kA3Dialog, &kKeyDialog};
// The count comes from the array itself, so a template added to the list above is counted without
// another change.
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
