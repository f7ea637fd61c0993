// SPDX-License-Identifier: Apache-2.0
// Quenor's dialog templates: the input dialogs, the progress box and the download window.
#include "platform/window/tdialogtemplate.h"

namespace {

using K = TControlKind;
namespace cs = ctlstyle;

constexpr const char* kFace = "MS Sans Serif";

// The input dialog: prompt, one line of text, OK and Cancel. The caller gives the title.
const TControlTemplate kInput[] = {
    {K::Static, 21403, "", 7, 6, 166, 10, 0},
    {K::Edit, 21404, "", 7, 19, 166, 12, cs::AutoHScroll | cs::Border | cs::TabStop},
    {K::PushButton, 1, "&OK", 36, 42, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 94, 42, 50, 14, cs::TabStop},
};
const TControlTemplate kInputPassword[] = {
    {K::Static, 21403, "", 7, 6, 166, 10, 0},
    {K::Edit, 21404, "", 7, 19, 166, 12, cs::AutoHScroll | cs::Border | cs::TabStop | cs::Password},
    {K::PushButton, 1, "&OK", 36, 42, 50, 14, cs::DefaultButton | cs::TabStop | cs::Group},
    {K::PushButton, 2, "&Cancel", 94, 42, 50, 14, cs::TabStop},
};

// The waiting box: a moving bar over a fixed text. The caller gives the title.
const TControlTemplate kProgress[] = {
    {K::Gauge, 21602, "", 10, 12, 220, 14, cs::Border},
    {K::Static, 21603, "Wait a moment ....", 10, 38, 220, 10, cs::Center},
};

// The URL download window: what is fetched, where to, and how far it got.
const TControlTemplate kDownload[] = {
    {K::GroupBox, -1, "URL", 7, 4, 284, 34, 0},
    {K::Static, 23150, "", 14, 16, 270, 18, 0},
    {K::GroupBox, -1, "File", 7, 42, 284, 34, 0},
    {K::Static, 23151, "", 14, 54, 270, 18, 0},
    {K::GroupBox, -1, "Progress", 7, 80, 284, 92, 0},
    {K::Gauge, 23152, "", 14, 93, 270, 12, cs::Border},
    {K::Static, 23153, "", 14, 112, 270, 10, 0},
    {K::Static, 23154, "", 14, 128, 270, 10, 0},
    {K::Static, 23155, "", 14, 144, 270, 10, 0},
    {K::PushButton, 2, "&Cancel", 124, 179, 50, 14, cs::DefaultButton | cs::TabStop},
};

constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;

const TDialogTemplate kInputDialog{21401, "", kFace, 8, 180, 64, kDialog, kInput, std::size(kInput)};
const TDialogTemplate kPasswordDialog{21402, "", kFace, 8, 180, 64, kDialog, kInputPassword,
                                      std::size(kInputPassword)};
const TDialogTemplate kProgressDialog{21601, "", kFace, 8, 240, 66, dlgstyle::Caption | dlgstyle::ModalFrame,
                                      kProgress, std::size(kProgress)};

const TDialogTemplate kDownloadDialog{23100, "File Download", kFace, 8, 298, 200, kDialog, kDownload,
                                      std::size(kDownload)};

const TDialogTemplate* const kTemplates[] = {&kInputDialog, &kPasswordDialog, &kProgressDialog,
                                             &kDownloadDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
