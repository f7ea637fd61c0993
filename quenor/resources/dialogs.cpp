// Quenor's dialog templates: the input dialogs and the progress box.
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

constexpr DWORD kDialog = dlgstyle::Caption | dlgstyle::SysMenu | dlgstyle::ModalFrame;

const TDialogTemplate kInputDialog{21401, "", kFace, 8, 180, 64, kDialog, kInput, std::size(kInput)};
const TDialogTemplate kPasswordDialog{21402, "", kFace, 8, 180, 64, kDialog, kInputPassword,
                                      std::size(kInputPassword)};
const TDialogTemplate kProgressDialog{21601, "", kFace, 8, 240, 66, dlgstyle::Caption | dlgstyle::ModalFrame,
                                      kProgress, std::size(kProgress)};

const TDialogTemplate* const kTemplates[] = {&kInputDialog, &kPasswordDialog, &kProgressDialog};
const TDialogTemplateTable kTable{kTemplates, std::size(kTemplates)};

// Registered for as long as the library is loaded.
const TDialogTemplateRegistration kRegistration(&kTable);

}  // namespace
