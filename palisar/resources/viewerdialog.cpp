// SPDX-License-Identifier: Apache-2.0
// The certificate viewer's dialog template: three tab pages over one frame, OK and Help.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

constexpr const char* kFace = "MS Sans Serif";
constexpr DWORD kReadOnlyText = cs::MultiLine | cs::ReadOnly | cs::VScroll | cs::AutoVScroll | cs::Border;

// The tab control comes first so that every page's controls lie above it. The pages
// other than General start hidden; the dialog shows the page of the selected tab.
const TControlTemplate kViewer[] = {
    {K::Tab, 22252, "", 7, 7, 240, 224, cs::TabStop},
    // General
    {K::GroupBox, 22254, "Basic Information", 14, 26, 226, 198, 0},
    {K::Edit, 22255, "", 21, 38, 212, 180, kReadOnlyText | cs::TabStop},
    // Details
    {K::GroupBox, 22256, "Details", 14, 26, 226, 198, cs::Hidden},
    {K::ListBox, 22257, "", 21, 38, 212, 82, cs::VScroll | cs::Border | cs::TabStop | cs::Hidden},
    {K::Edit, 22258, "", 21, 124, 212, 94, kReadOnlyText | cs::HScroll | cs::TabStop | cs::Hidden},
    // Certification Path
    {K::GroupBox, 22259, "Certificate Path", 14, 26, 226, 134, cs::Hidden},
    {K::TreeView, 22260, "", 21, 38, 212, 98,
     cs::HasButtons | cs::HasLines | cs::LinesAtRoot | cs::ShowSelAlways | cs::Border | cs::TabStop | cs::Hidden},
    {K::PushButton, 22263, "&Show Certificate", 163, 140, 70, 14, cs::TabStop | cs::Hidden},
    {K::GroupBox, 22262, "Certificate Status:", 14, 164, 226, 60, cs::Hidden},
    {K::Edit, 22261, "", 21, 176, 212, 42, kReadOnlyText | cs::TabStop | cs::Hidden},
    // Always
    {K::PushButton, 1, "&OK", 140, 238, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 9, "&Help", 197, 238, 50, 14, cs::TabStop},
};

constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;

const TDialogTemplate kViewerDialog{22251, "Digital Certificate", kFace, 8, 254, 259, kDialog, kViewer,
                                   std::size(kViewer)};

const TDialogTemplate* const kTemplates[] = {&kViewerDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
