// SPDX-License-Identifier: Apache-2.0
// Palisar's certificate export dialog template: format, options, file name and password.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

// Caption, system menu and modal frame, with no sizing style among the bits, so the box opens at
// the fixed size its template gives.
constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;
// The dialog sets the boxes' marks itself, as each option's state decides.
constexpr DWORD kOption = cs::TabStop | cs::AutoCheckOff;

// The three format radio buttons form one group, opened by the Group bit on the first, so choosing
// one clears the others. Each option box sits indented at x 27 under the format it belongs to. The
// Group bit on Export starts a new group, which closes the format group before the two buttons.
// The text at 22804 starts empty.
const TControlTemplate kExport[] = {
    {K::Static, 22804, "", 7, 5, 289, 24, 0},
    {K::Static, -1, "The certificates can be exported to several file formats.", 7, 32, 289, 9, 0},
    {K::GroupBox, 22813, "Select desired format : ", 7, 44, 289, 102, 0},
    {K::RadioButton, 22805, "X509 Certificate &Base 64 encoded(*.cer)", 15, 56, 270, 10, cs::Group | cs::TabStop},
    {K::RadioButton, 22806, "X509 Certificate PKCS#&7  encoded(*p7b)", 15, 69, 270, 10, cs::TabStop},
    {K::CheckBox, 22807, "I&nclude all certificates from certification path ", 27, 81, 250, 10, kOption},
    {K::RadioButton, 22808, "X509 Certificate - Personal Information PKCS#&12 format (*.pfx)", 15, 95, 270, 10,
     cs::TabStop},
    {K::CheckBox, 22809, "&Include all certificates from certification path ", 27, 107, 250, 10, kOption},
    {K::CheckBox, 22810, "Export private &key", 27, 119, 250, 10, kOption},
    {K::CheckBox, 22811, "&Remove private key if exportation is successful.", 27, 131, 250, 10, kOption},
    {K::GroupBox, -1, "Select exported certificate file name: ", 7, 150, 289, 56, 0},
    {K::Static, -1, "&File Name:", 15, 161, 60, 9, 0},
    {K::Edit, 22801, "", 15, 171, 222, 13, cs::AutoHScroll | cs::Border | cs::TabStop},
    {K::PushButton, 22802, "&Search", 243, 170, 45, 15, cs::TabStop},
    {K::Static, -1, "&Password:", 15, 189, 40, 9, 0},
    {K::Edit, 22803, "", 57, 187, 120, 13, cs::AutoHScroll | cs::Border | cs::TabStop | cs::Password},
    {K::PushButton, 22812, "&Export", 186, 211, 52, 15, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 244, 211, 52, 15, cs::TabStop},
};

// Dialog 22800 is 303 by 231 in its face at size 9. The lowest, rightmost control, Cancel, ends at
// x 244 + 52 = 296 and y 211 + 15 = 226, inside that area.
const TDialogTemplate kExportDialog{22800, "Certificate Exporting", "MS Sans Serif", 9, 303, 231, kDialog, kExport,
                                    std::size(kExport)};

// The file registers a table holding this single template, so 22800 is the only id it supplies.
const TDialogTemplate* const kTemplates[] = {&kExportDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
