// SPDX-License-Identifier: Apache-2.0
// Palisar's certificate administration dialog template.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;
constexpr DWORD kList = cs::SingleSelection | cs::ShowSelAlways | cs::Border | cs::TabStop;

// The four certificate lists on tabs, their purpose filter and actions. The list
// views share one place; the selected tab's is the one shown.
const TControlTemplate kAdmin[] = {
    {K::Static, -1, "&Purpose:", 9, 10, 34, 9, 0},
    {K::ComboBox, 22451, "", 45, 8, 279, 80, cs::DropDownList | cs::VScroll | cs::TabStop},
    {K::Tab, 22452, "", 7, 26, 319, 14, cs::TabStop},
    {K::GroupBox, -1, "Basic Information", 7, 42, 319, 113, 0},
    {K::ListView, 22463, "", 13, 53, 307, 96, kList},
    {K::ListView, 22464, "", 13, 53, 307, 96, kList | cs::Hidden},
    {K::ListView, 22465, "", 13, 53, 307, 96, kList | cs::Hidden},
    {K::ListView, 22466, "", 13, 53, 307, 96, kList | cs::Hidden},
    {K::PushButton, 22453, "&Import", 7, 160, 55, 14, cs::TabStop},
    {K::PushButton, 22454, "&Export", 67, 160, 55, 14, cs::TabStop},
    {K::PushButton, 22455, "&Remove", 127, 160, 55, 14, cs::TabStop},
    {K::GroupBox, -1, "Certificate purposes: ", 7, 178, 252, 54, 0},
    {K::Static, 22458, "", 13, 189, 240, 39, 0},
    {K::PushButton, 22456, "&Show", 271, 160, 55, 14, cs::TabStop},
    {K::PushButton, 22457, "&Close", 271, 198, 55, 14, cs::DefaultButton | cs::TabStop},
    {K::PushButton, 9, "&Help", 271, 217, 55, 14, cs::TabStop},
};

const TDialogTemplate kAdminDialog{22450, "Certificates Admin", "MS Sans Serif", 8, 333, 239, kDialog, kAdmin,
                                   std::size(kAdmin)};

const TDialogTemplate* const kTemplates[] = {&kAdminDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
