// SPDX-License-Identifier: Apache-2.0
// Dialog templates as data: caption, font, size and controls in dialog units.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/export.h"
#include "platform/winapi/winapi.h"

// Every kind of control a template can hold.
enum class TControlKind {
  PushButton,     // a button; DefaultButton style makes it the default one
  CheckBox,       // auto check box (AutoCheck style off: the owner checks it)
  RadioButton,    // auto radio button, one of a group (Group style starts a group)
  GroupBox,       // a frame with a caption around other controls
  Static,         // a label; Center/Right styles align it, Sunken frames it
  Icon,           // a static picture; text names it ("warning", "error", "information",
                  // "question" are the message box pictures)
  Edit,           // single-line edit; MultiLine, Password, ReadOnly, AutoHScroll styles
  ComboBox,       // drop-down list with an edit field (DropDownList: list only)
  ListBox,        // a list of strings; Sort style keeps them sorted
  Gauge,          // progress gauge
  ListView,       // report-style list with columns (list window)
  TreeView,       // tree of nodes
  Tab,            // note tab
  Custom,         // a control painted by its own object (text = class name)
};

// Style bits of a template control; the meaning depends on the kind as noted above.
namespace ctlstyle {
constexpr DWORD Group = 0x0001;          // starts a group of radio buttons / tab stops
constexpr DWORD TabStop = 0x0002;
constexpr DWORD Disabled = 0x0004;
constexpr DWORD Hidden = 0x0008;
constexpr DWORD DefaultButton = 0x0010;
constexpr DWORD Password = 0x0020;
constexpr DWORD ReadOnly = 0x0040;
constexpr DWORD MultiLine = 0x0080;
constexpr DWORD AutoHScroll = 0x0100;
constexpr DWORD AutoVScroll = 0x0200;
constexpr DWORD VScroll = 0x0400;
constexpr DWORD HScroll = 0x0800;
constexpr DWORD Center = 0x1000;
constexpr DWORD Right = 0x2000;
constexpr DWORD Sunken = 0x4000;          // sunken border (static, gadget-like frames)
constexpr DWORD Border = 0x8000;
constexpr DWORD Sort = 0x10000;
constexpr DWORD DropDownList = 0x20000;
constexpr DWORD SingleSelection = 0x40000;   // list view / list box: one item at a time
constexpr DWORD ShowSelAlways = 0x80000;
constexpr DWORD NoColumnHeader = 0x100000;
constexpr DWORD HasButtons = 0x200000;       // tree: +/- buttons
constexpr DWORD HasLines = 0x400000;         // tree: lines between nodes
constexpr DWORD LinesAtRoot = 0x800000;
constexpr DWORD AutoCheckOff = 0x1000000;    // check box / radio the owner checks itself
constexpr DWORD Notify = 0x2000000;          // static: reports clicks
constexpr DWORD WantReturn = 0x4000000;      // multi-line edit: Enter makes a new line
constexpr DWORD UpperCase = 0x8000000;
constexpr DWORD Number = 0x10000000;         // edit takes digits only
}  // namespace ctlstyle

// Style bits of the dialog itself.
namespace dlgstyle {
constexpr DWORD Caption = 0x0001;       // has a title bar
constexpr DWORD SysMenu = 0x0002;       // has a close box
constexpr DWORD ModalFrame = 0x0004;
constexpr DWORD Child = 0x0008;         // shown inside its parent (a tab's page)
constexpr DWORD Visible = 0x0010;       // shown as soon as created modeless
constexpr DWORD CenterOnParent = 0x0020;
}  // namespace dlgstyle

struct TControlTemplate {
  TControlKind Kind;
  int Id;              // -1 for labels and frames nobody addresses
  const char* Text;    // Windows-1252; null for none
  short X, Y, Cx, Cy;  // dialog units, relative to the dialog's client area
  DWORD Style;
};

struct TDialogTemplate {
  unsigned Id;
  const char* Caption;   // Windows-1252; null or "" for none
  const char* FontFace;  // e.g. "MS Sans Serif"
  int FontPointSize;
  short Cx, Cy;          // client size in dialog units
  DWORD Style;
  const TControlTemplate* Controls;
  std::size_t ControlCount;
};

// A library's templates; the array must outlive the registration.
struct TDialogTemplateTable {
  const TDialogTemplate* const* Templates;
  std::size_t Count;
};

// Adds a library's templates to the process-wide catalogue of templates, searched by
// id like the string catalogue (ids are unique across the libraries). Registering the
// same table twice has no effect.
VESK_PLATFORM_EXPORT void RegisterDialogTemplates(const TDialogTemplateTable* table);
VESK_PLATFORM_EXPORT void UnregisterDialogTemplates(const TDialogTemplateTable* table);
// The template with this id, or null.
VESK_PLATFORM_EXPORT const TDialogTemplate* FindDialogTemplate(unsigned id);
// Every registered template, in registration order (for tools and tests).
VESK_PLATFORM_EXPORT std::vector<const TDialogTemplate*> AllDialogTemplates();

// Registers a table for the lifetime of a static object of the library that holds it.
class VESK_PLATFORM_EXPORT TDialogTemplateRegistration {
 public:
  explicit TDialogTemplateRegistration(const TDialogTemplateTable* table) : m_table(table) {
    RegisterDialogTemplates(table);
  }
  ~TDialogTemplateRegistration() { UnregisterDialogTemplates(m_table); }
  TDialogTemplateRegistration(const TDialogTemplateRegistration&) = delete;
  TDialogTemplateRegistration& operator=(const TDialogTemplateRegistration&) = delete;

 private:
  const TDialogTemplateTable* m_table;
};
