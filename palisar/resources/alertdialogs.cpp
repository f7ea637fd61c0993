// SPDX-License-Identifier: Apache-2.0
// Palisar's security alert template: the four verdicts on a server's certificate and the user's choice.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

constexpr const char* kFace = "Verdana";

// A heading framed at the top, then one frame per verdict holding its picture and
// its text, and the three buttons below. The lines start empty: the alert fills
// them when it is set up. The picture at the top is the alert's own bitmap (22851).
const TControlTemplate kSecurityAlert[] = {
    {K::Icon, 22850, "22851", 12, 12, 20, 20, 0},
    {K::Static, -1,
     "Data sent or received from this server cannot be viewed or changed by other persons.\r\n"
     "However, the digital certificate presented by the server is incorrect:",
     38, 10, 172, 40, 0},
    {K::Icon, 22848, "", 12, 63, 20, 20, 0},
    {K::Static, 22847, "", 38, 60, 172, 32, 0},
    {K::Icon, 22845, "", 12, 107, 20, 20, 0},
    {K::Static, 22846, "", 38, 104, 172, 32, 0},
    {K::Icon, 22843, "", 12, 151, 20, 20, 0},
    {K::Static, 22844, "", 38, 148, 172, 32, 0},
    {K::Icon, 22842, "", 12, 195, 20, 20, 0},
    {K::Static, 22841, "", 38, 192, 172, 32, 0},
    {K::PushButton, 1, "Co&ntinue", 8, 236, 64, 14, cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 78, 236, 64, 14, cs::DefaultButton | cs::TabStop},
    {K::PushButton, 22849, "&Show Certificate", 148, 236, 64, 14, cs::TabStop},
    {K::GroupBox, -1, "", 4, 2, 212, 52, 0},
    {K::GroupBox, -1, "", 4, 54, 212, 44, 0},
    {K::GroupBox, -1, "", 4, 98, 212, 44, 0},
    {K::GroupBox, -1, "", 4, 142, 212, 44, 0},
    {K::GroupBox, -1, "", 4, 186, 212, 44, 0},
};

constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;

const TDialogTemplate kSecurityAlertDialog{22840,         "Security Alert", kFace, 8, 220, 255, kDialog,
                                           kSecurityAlert, std::size(kSecurityAlert)};

const TDialogTemplate* const kTemplates[] = {&kSecurityAlertDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
