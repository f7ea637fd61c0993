// SPDX-License-Identifier: Apache-2.0
// The template of the certificate selection dialog.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

// The list keeps the offered order (never sorted): its index is the caller's index.
const TControlTemplate kSelect[] = {
    {K::Static, -1, "Select from list:", 7, 6, 116, 9, 0},
    {K::ListBox, 22481, "", 7, 17, 116, 100, cs::Border | cs::VScroll | cs::TabStop},
    {K::PushButton, 1, "&Ok", 130, 17, 57, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 22484, "&Show ", 130, 35, 57, 14, cs::TabStop},
    {K::PushButton, 2, "&Cancel", 130, 53, 57, 14, cs::TabStop},
    {K::PushButton, 22485, "&A3 Certificate", 130, 103, 57, 14, cs::TabStop},
};

const TDialogTemplate kSelectDialog{22480,
                                    "Certificate selection",
                                    "MS Sans Serif",
                                    8,
                                    194,
                                    124,
                                    dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame,
                                    kSelect,
                                    std::size(kSelect)};

const TDialogTemplate* const kTemplates[] = {&kSelectDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
