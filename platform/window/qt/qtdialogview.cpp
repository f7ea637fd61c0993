// SPDX-License-Identifier: Apache-2.0
// Building widgets from a dialog's controls, and the two-way traffic between them.
#include "platform/window/qt/qtdialogview_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QTabBar>
#include <QTreeWidget>

#include "platform/window/qt/qtconvert_p.h"
#include "platform/window/qt/qtfitting_p.h"
#include "platform/window/qt/qtpictures_p.h"
#include "platform/window/timagelist.h"
#include "platform/window/tlistwindow.h"
#include "platform/window/ttreewindow.h"

namespace detail {

namespace {

// A control that paints itself: its Paint runs on a drawing context over this widget.
class PaintedControl final : public QWidget {
 public:
  PaintedControl(TControl& control, QWidget* parent) : QWidget(parent), m_control(control) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    TDC dc(MakeQtBackend(&painter, ToQFont(m_control.GetWindowFont())));
    TRect rect = m_control.GetClientRect();
    m_control.Paint(dc, true, rect);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) {
      m_control.EvLButtonDown(MK_LBUTTON, TPoint(static_cast<int>(e->position().x()), static_cast<int>(e->position().y())));
    }
  }

 private:
  TControl& m_control;
};

// A frame whose title's mnemonic leads into it. The dialog's controls are the dialog's
// children laid over the frame, not the frame's, so Qt's group box would find nothing of
// its own to focus: the frame takes the first of the controls it holds that can have the
// focus at the moment of the key.
class FrameBox final : public QGroupBox {
 public:
  using QGroupBox::QGroupBox;
  void SetMembers(std::vector<QPointer<QWidget>> members) { m_members = std::move(members); }
  bool HasMembers() const { return !m_members.empty(); }

 protected:
  bool event(QEvent* e) override {
    if (e->type() != QEvent::Shortcut || m_members.empty()) return QGroupBox::event(e);
    for (const QPointer<QWidget>& w : m_members) {
      if (w && w->isEnabled() && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)) {
        w->setFocus(Qt::ShortcutFocusReason);
        break;
      }
    }
    return true;
  }

 private:
  std::vector<QPointer<QWidget>> m_members;
};

// Whether a control's rectangle lies wholly within a frame's: the frame holds it.
bool Contains(const TRect& frame, const TRect& r) {
  return frame.left <= r.left && frame.top <= r.top && frame.right >= r.right && frame.bottom >= r.bottom;
}

Qt::Alignment StaticAlignment(const TControl& c) {
  if (c.HasStyle(ctlstyle::Center)) return Qt::AlignHCenter | Qt::AlignTop;
  if (c.HasStyle(ctlstyle::Right)) return Qt::AlignRight | Qt::AlignTop;
  return Qt::AlignLeft | Qt::AlignTop;
}

// A multi-line edit's text breaks lines with CR LF; Qt's text documents take a lone
// CR for a line break of its own, so CR LF would show as two.
QString WithoutCr(const std::string& cp1252) { return ToQt(cp1252).remove(QChar('\r')); }
QString WithCrLf(QString text) { return text.replace(QChar('\n'), QStringLiteral("\r\n")); }

QRect ToQRect(const TRect& r) { return QRect(r.left, r.top, r.Width(), r.Height()); }

// Whether a label text marks a mnemonic: a single "&" before a character ("&&" is
// an ampersand of its own).
bool HasMnemonic(const std::string& text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') return true;
    ++i;
  }
  return false;
}

// The control a label's mnemonic leads to: the next one after it in the template's
// order that takes the keyboard, as the platform's dialogs do it.
bool TakesKeyboard(const TControl& c) {
  switch (c.GetKind()) {
    case TControlKind::Static:
    case TControlKind::Icon:
    case TControlKind::GroupBox:
    case TControlKind::Gauge:
      return false;
    default:
      return !c.PaintsItself();
  }
}

// The picture an icon control names: the project's own drawing of that name, else the
// style's for the message box pictures ("warning", "error", "information",
// "question"), or a null pixmap for names nobody has a picture for.
QPixmap IconPixmap(const std::string& name, const QWidget& w) {
  const int side = std::min(w.width(), w.height());
  if (QPixmap own = PicturePixmap(name, QSize(side, side), w.devicePixelRatioF()); !own.isNull()) return own;
  static const std::pair<const char*, QStyle::StandardPixmap> kIcons[] = {
      {"warning", QStyle::SP_MessageBoxWarning},
      {"error", QStyle::SP_MessageBoxCritical},
      {"information", QStyle::SP_MessageBoxInformation},
      {"question", QStyle::SP_MessageBoxQuestion},
  };
  for (const auto& [key, pixmap] : kIcons) {
    if (name == key) {
      return w.style()->standardIcon(pixmap).pixmap(side, side);
    }
  }
  return {};
}

// What a control of a kind is for, said when nothing better names or explains it.
QString KindPurpose(TControlKind kind) {
  switch (kind) {
    case TControlKind::PushButton: return QStringLiteral("Button");
    case TControlKind::CheckBox: return QStringLiteral("Option to switch on or off");
    case TControlKind::RadioButton: return QStringLiteral("One choice of several");
    case TControlKind::GroupBox: return QStringLiteral("Group of controls");
    case TControlKind::Static: return QStringLiteral("Text");
    case TControlKind::Icon: return QStringLiteral("Picture");
    case TControlKind::Edit: return QStringLiteral("Text entry");
    case TControlKind::ComboBox: return QStringLiteral("Choice from a list");
    case TControlKind::ListBox: return QStringLiteral("List to choose from");
    case TControlKind::Gauge: return QStringLiteral("Progress");
    case TControlKind::ListView: return QStringLiteral("Table to choose from");
    case TControlKind::TreeView: return QStringLiteral("Tree to choose from");
    case TControlKind::Tab: return QStringLiteral("Pages to choose from");
    case TControlKind::Custom: return QStringLiteral("Drawing");
  }
  return {};
}

}  // namespace

DialogView::DialogView(TDialog& model) : QDialog(nullptr), m_model(model) {
  setObjectName(QString::number(model.GetTemplateId()));
  setFont(ToQFont(&model.GetDialogFont()));
  setWindowTitle(ToQt(model.GetCaption()));
  // A template's own picture, named by its id, is its window icon.
  if (const QIcon icon = PictureIcon(std::to_string(model.GetTemplateId()), QSize(16, 16)); !icon.isNull()) {
    setWindowIcon(icon);
  }
  const TRect r = model.GetWindowRect();
  setFixedSize(r.Width(), r.Height());
  move(r.left, r.top);
  const std::vector<TControl*> controls = model.GetControls();
  for (TControl* control : controls) {
    if (QWidget* w = Build(*control)) m_widgets[control] = w;
  }
  // A label's mnemonic focuses the control it names.
  for (std::size_t i = 0; i < controls.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(WidgetOf(controls[i]));
    // Only the template's own labels: a label the code addresses shows data (a
    // name, a URL), whose "&" is no mnemonic.
    if (!label || controls[i]->GetKind() != TControlKind::Static || controls[i]->GetId() != -1) continue;
    for (std::size_t next = i + 1; next < controls.size(); ++next) {
      if (TakesKeyboard(*controls[next])) {
        label->setBuddy(WidgetOf(controls[next]));
        break;
      }
    }
    Refresh(*controls[i], label);
  }
  // A frame's mnemonic focuses the first control inside it, in the template's order.
  for (TControl* frame : controls) {
    auto* box = dynamic_cast<FrameBox*>(WidgetOf(frame));
    if (!box || !HasMnemonic(frame->GetCaption())) continue;
    const TRect f = frame->GetWindowRect();
    std::vector<QPointer<QWidget>> members;
    for (TControl* c : controls) {
      const TRect r = c->GetWindowRect();
      if (c != frame && TakesKeyboard(*c) && Contains(f, r)) {
        members.emplace_back(WidgetOf(c));
      }
    }
    box->SetMembers(std::move(members));
    Refresh(*frame, box);
  }
  Describe(controls);
  // A tab control lies beneath everything its pages hold, the frames included, so
  // that no part of its face covers a page's titles.
  for (TControl* control : model.GetControls()) {
    if (control->GetKind() == TControlKind::Tab) m_widgets[control]->lower();
  }
}

DialogView::~DialogView() = default;

QWidget* DialogView::WidgetOf(const TWindow* window) const {
  if (window == &m_model) return const_cast<DialogView*>(this);
  auto it = m_widgets.find(window);
  return it == m_widgets.end() ? nullptr : it->second.data();
}

void DialogView::Forget(const TWindow* window) { m_widgets.erase(window); }

void DialogView::Adopt(TControl& control) {
  if (WidgetOf(&control)) return;
  QWidget* w = Build(control);
  m_widgets[&control] = w;
  if (w->accessibleName().isEmpty()) {
    const QString caption = WithoutMnemonic(control.GetCaption()).simplified();
    w->setAccessibleName(caption.isEmpty() ? KindPurpose(control.GetKind()) : caption);
    w->setAccessibleDescription(KindPurpose(control.GetKind()));
  }
  w->show();
}

void DialogView::reject() { m_model.Close(); }

QWidget* DialogView::Build(TControl& c) {
  const int id = c.GetId();
  QWidget* w = nullptr;
  if (c.PaintsItself()) {
    w = new PaintedControl(c, this);
  } else {
    switch (c.GetKind()) {
      case TControlKind::PushButton: {
        auto* b = new FittingButton(this);
        b->setDefault(c.HasStyle(ctlstyle::DefaultButton));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, id] { m_model.Click(id); });
        w = b;
        break;
      }
      case TControlKind::CheckBox: {
        auto* b = new QCheckBox(this);
        connect(b, &QCheckBox::clicked, this, [this, id] { m_model.Click(id); });
        w = b;
        break;
      }
      case TControlKind::RadioButton: {
        auto* b = new QRadioButton(this);
        b->setAutoExclusive(false);  // the model keeps its group exclusive
        connect(b, &QRadioButton::clicked, this, [this, id] { m_model.Click(id); });
        w = b;
        break;
      }
      case TControlKind::GroupBox:
        w = new FrameBox(this);
        w->lower();
        break;
      case TControlKind::Static:
      case TControlKind::Icon: {
        auto* l = new FittingLabel(this);
        // Certificate names and URLs are never markup.
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(StaticAlignment(c));
        l->setWordWrap(c.GetDialogUnitRect().Height() > 12);
        if (c.HasStyle(ctlstyle::Sunken)) l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        w = l;
        break;
      }
      case TControlKind::Edit:
        if (c.HasStyle(ctlstyle::MultiLine)) {
          auto* e = new QPlainTextEdit(this);
          // A multi-line edit that scrolls sideways keeps its lines as written.
          if (c.HasStyle(ctlstyle::AutoHScroll) || c.HasStyle(ctlstyle::HScroll)) {
            e->setLineWrapMode(QPlainTextEdit::NoWrap);
          }
          connect(e, &QPlainTextEdit::textChanged, this, [this, id, e] {
            m_model.SetText(id, FromQt(WithCrLf(e->toPlainText())));
          });
          w = e;
        } else {
          auto* e = new QLineEdit(this);
          connect(e, &QLineEdit::textEdited, this, [this, id, e](const QString& text) {
            // The model may refuse or cut the text; the widget shows what it kept.
            m_model.SetText(id, FromQt(text));
            if (auto* ctl = m_model.GetControl(id)) {
              QSignalBlocker block(e);
              if (e->text() != ToQt(ctl->GetCaption())) e->setText(ToQt(ctl->GetCaption()));
            }
          });
          connect(e, &QLineEdit::editingFinished, this, [this, id] { m_model.LeaveFocus(id); });
          w = e;
        }
        break;
      case TControlKind::ComboBox: {
        auto* b = new QComboBox(this);
        b->setEditable(!c.HasStyle(ctlstyle::DropDownList));
        connect(b, &QComboBox::activated, this, [this, id](int index) { m_model.SelectItem(id, index); });
        if (b->isEditable()) {
          connect(b->lineEdit(), &QLineEdit::textEdited, this,
                  [this, id](const QString& text) { m_model.SetText(id, FromQt(text)); });
        }
        w = b;
        break;
      }
      case TControlKind::ListBox: {
        auto* l = new QListWidget(this);
        connect(l, &QListWidget::currentRowChanged, this, [this, id](int row) { m_model.SelectItem(id, row); });
        connect(l, &QListWidget::itemDoubleClicked, this, [this, id, l](QListWidgetItem* item) {
          m_model.DoubleClick(id, l->row(item));
        });
        w = l;
        break;
      }
      case TControlKind::Gauge: {
        auto* g = new QProgressBar(this);
        g->setTextVisible(false);
        w = g;
        break;
      }
      case TControlKind::ListView: {
        auto* t = new QTreeWidget(this);
        t->setRootIsDecorated(false);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->setHeaderHidden(c.HasStyle(ctlstyle::NoColumnHeader));
        t->header()->setSectionsClickable(true);
        connect(t, &QTreeWidget::itemSelectionChanged, this, [this, id, t] {
          const auto selected = t->selectedItems();
          m_model.SelectItem(id, selected.isEmpty() ? -1 : t->indexOfTopLevelItem(selected.front()));
        });
        connect(t, &QTreeWidget::itemDoubleClicked, this, [this, id, t](QTreeWidgetItem* item, int) {
          m_model.DoubleClick(id, t->indexOfTopLevelItem(item));
        });
        connect(t->header(), &QHeaderView::sectionClicked, this,
                [this, id](int column) { m_model.ClickColumn(id, column); });
        w = t;
        break;
      }
      case TControlKind::TreeView: {
        auto* t = new QTreeWidget(this);
        t->setHeaderHidden(true);
        connect(t, &QTreeWidget::currentItemChanged, this, [this, id](QTreeWidgetItem* item, QTreeWidgetItem*) {
          if (item) {
            m_model.SelectTreeNode(id, reinterpret_cast<HTREEITEM>(item->data(0, Qt::UserRole).value<quintptr>()));
          }
        });
        w = t;
        break;
      }
      case TControlKind::Tab: {
        auto* t = new QTabBar(this);
        t->setDrawBase(true);
        connect(t, &QTabBar::currentChanged, this, [this, id](int index) { m_model.SelectTab(id, index); });
        w = t;
        break;
      }
      case TControlKind::Custom:
        w = new PaintedControl(c, this);
        break;
    }
  }
  w->setObjectName(QString::number(id));
  w->setProperty("veskKind", static_cast<int>(c.GetKind()));
  Refresh(c, w);
  return w;
}

void DialogView::Describe(const std::vector<TControl*>& controls) {
  // What a screen reader says: a control's name is its caption, or for a control
  // without one (an edit, a list) the label before it; its description is its
  // purpose: the frame it sits in, else the dialog's title.
  const QString dialogTitle = windowTitle();
  std::string lastLabel;
  for (TControl* c : controls) {
    QWidget* w = WidgetOf(c);
    if (!w) continue;
    const std::string& caption = c->GetCaption();
    const bool captioned = c->GetKind() != TControlKind::Edit && c->GetKind() != TControlKind::ComboBox;
    QString name = captioned ? WithoutMnemonic(caption).simplified() : QString();
    if (c->GetKind() == TControlKind::Static && !caption.empty()) lastLabel = caption;
    if (name.isEmpty() && !lastLabel.empty()) name = WithoutMnemonic(lastLabel).simplified();
    if (name.isEmpty()) name = dialogTitle;
    if (name.isEmpty()) name = KindPurpose(c->GetKind());
    w->setAccessibleName(name);
    QString purpose;
    const TRect r = c->GetWindowRect();
    for (TControl* frame : controls) {
      if (frame == c || frame->GetKind() != TControlKind::GroupBox || frame->GetCaption().empty()) continue;
      const TRect f = frame->GetWindowRect();
      if (Contains(f, r)) {
        purpose = WithoutMnemonic(frame->GetCaption()).simplified();
      }
    }
    if (purpose.endsWith(':')) purpose.chop(1);
    QString description = KindPurpose(c->GetKind());
    if (!purpose.isEmpty()) description += " in " + purpose.trimmed();
    if (!dialogTitle.isEmpty()) description += " - " + dialogTitle;
    w->setAccessibleDescription(description);
    if (c->GetKind() != TControlKind::Static && c->GetKind() != TControlKind::GroupBox) lastLabel.clear();
  }
}

void DialogView::Sync(TWindow& window, TWindowChange change) {
  if (&window == &m_model) {
    switch (change) {
      case TWindowChange::Text:
        setWindowTitle(ToQt(m_model.GetCaption()));
        break;
      case TWindowChange::Geometry: {
        const TRect r = m_model.GetWindowRect();
        move(r.left, r.top);
        setFixedSize(r.Width(), r.Height());
        break;
      }
      case TWindowChange::Enabled:
        setEnabled(m_model.IsWindowEnabled());
        break;
      case TWindowChange::Visible:
        // A modal dialog is shown by its loop, with its modality set first.
        if (!m_model.IsModal() || m_running) setVisible(m_model.IsWindowVisible());
        break;
      default:
        update();
        break;
    }
    return;
  }
  auto* control = dynamic_cast<TControl*>(&window);
  QWidget* w = WidgetOf(&window);
  if (!control || !w) return;
  if (change == TWindowChange::Focus) {
    w->setFocus(Qt::OtherFocusReason);
    return;
  }
  Refresh(*control, w);
}

void DialogView::Refresh(TControl& c, QWidget* w) {
  const QSignalBlocker block(w);
  w->setGeometry(ToQRect(c.GetWindowRect()));
  w->setEnabled(c.IsWindowEnabled());
  w->setVisible(c.IsWindowVisible());
  w->setFont(ToQFont(c.GetWindowFont()));
  if (c.PaintsItself() || c.GetKind() == TControlKind::Custom) {
    w->update();
    return;
  }
  const std::string& text = c.GetCaption();
  switch (c.GetKind()) {
    case TControlKind::PushButton:
      static_cast<FittingButton*>(w)->setText(ToQt(text));
      static_cast<FittingButton*>(w)->Refit();
      break;
    case TControlKind::CheckBox:
    case TControlKind::RadioButton: {
      auto* b = static_cast<QAbstractButton*>(w);
      b->setText(ToQt(text));
      const UINT check = static_cast<TCheckBox&>(c).GetCheck();
      if (auto* box = qobject_cast<QCheckBox*>(w)) {
        box->setCheckState(check == BST_CHECKED ? Qt::Checked
                           : check == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
      } else {
        b->setChecked(check == BST_CHECKED);
      }
      break;
    }
    case TControlKind::GroupBox:
      // With a control inside to lead to, the mnemonic is shown underlined and works.
      static_cast<QGroupBox*>(w)->setTitle(static_cast<FrameBox*>(w)->HasMembers() && HasMnemonic(text)
                                                ? ToQt(text)
                                                : WithoutMnemonic(text));
      break;
    case TControlKind::Static: {
      auto* label = static_cast<QLabel*>(w);
      // With a control to lead to, the mnemonic is shown underlined and works.
      label->setText(label->buddy() && HasMnemonic(text) ? ToQt(text) : WithoutMnemonic(text));
      static_cast<FittingLabel*>(label)->Refit();
      if (!label->text().isEmpty()) label->setAccessibleName(static_cast<FittingLabel*>(label)->ShownText().simplified());
      break;
    }
    case TControlKind::Icon:
      // The text names a picture; the message box pictures are the style's own. A name
      // without a picture shows as "[name]", so that it is noticed rather than blank;
      // an empty name is no picture at all.
      if (text.empty()) {
        static_cast<QLabel*>(w)->clear();
      } else if (const QPixmap p = IconPixmap(text, *w); !p.isNull()) {
        static_cast<QLabel*>(w)->setPixmap(p);
      } else {
        static_cast<QLabel*>(w)->setText("[" + ToQt(text) + "]");
      }
      break;
    case TControlKind::Edit:
      if (auto* e = qobject_cast<QLineEdit*>(w)) {
        auto& edit = static_cast<TEdit&>(c);
        if (e->text() != ToQt(text)) e->setText(ToQt(text));
        e->setEchoMode(edit.GetPasswordChar() ? QLineEdit::Password : QLineEdit::Normal);
        e->setReadOnly(edit.IsReadOnly());
        e->setMaxLength(static_cast<int>(std::min<unsigned>(edit.GetTextLimit(), 32767)));
      } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        const QString shown = WithoutCr(text);
        if (p->toPlainText() != shown) p->setPlainText(shown);
        p->setReadOnly(static_cast<TEdit&>(c).IsReadOnly());
      }
      break;
    case TControlKind::ComboBox: {
      auto* b = static_cast<QComboBox*>(w);
      auto& combo = static_cast<TComboBox&>(c);
      b->clear();
      for (int i = 0; i < combo.GetCount(); ++i) b->addItem(ToQt(combo.GetString(i)));
      b->setCurrentIndex(combo.GetSelIndex());
      if (b->isEditable()) b->setEditText(ToQt(text));
      // The template's height includes the drop-down list; the field is one line high.
      w->resize(w->width(), std::min(w->height(), b->sizeHint().height()));
      break;
    }
    case TControlKind::ListBox: {
      auto* l = static_cast<QListWidget*>(w);
      auto& list = static_cast<TListBox&>(c);
      // Rebuilt only when the entries changed: a rebuild forgets the entry a person is
      // pressing, so the double click that follows a click on a new entry would be lost.
      bool same = l->count() == list.GetCount();
      for (int i = 0; same && i < list.GetCount(); ++i) same = l->item(i)->text() == ToQt(list.GetString(i));
      if (!same) {
        l->clear();
        for (int i = 0; i < list.GetCount(); ++i) {
          // A name longer than the list is wide scrolls sideways, and shows whole on hover.
          auto* item = new QListWidgetItem(ToQt(list.GetString(i)), l);
          item->setToolTip(item->text());
        }
      }
      if (l->currentRow() != list.GetSelIndex()) l->setCurrentRow(list.GetSelIndex());
      break;
    }
    case TControlKind::Gauge: {
      auto* g = static_cast<QProgressBar*>(w);
      auto& gauge = static_cast<TGauge&>(c);
      int min = 0, max = 0;
      gauge.GetRange(min, max);
      g->setRange(min, max);
      g->setValue(gauge.GetValue());
      if (gauge.GetLedSpacing() > 0) {
        // The segmented look: blocks thick percent of the height, spacing pixels apart.
        const int block = std::max(2, w->height() * gauge.GetLedThick() / 100);
        g->setStyleSheet(QString("QProgressBar { border: 1px solid gray; background: white; }"
                                 "QProgressBar::chunk { background-color: #000080; width: %1px;"
                                 " margin: 2px %2px 2px 0px; }")
                             .arg(block)
                             .arg(gauge.GetLedSpacing()));
      }
      break;
    }
    case TControlKind::ListView: {
      auto* t = static_cast<QTreeWidget*>(w);
      auto& view = static_cast<TListWindow&>(c);
      t->clear();
      QStringList headers;
      for (int i = 0; i < view.GetColumnCount(); ++i) headers << ToQt(view.GetColumn(i).GetText());
      t->setColumnCount(std::max(1, view.GetColumnCount()));
      t->setHeaderLabels(headers);
      for (int i = 0; i < view.GetColumnCount(); ++i) t->setColumnWidth(i, view.GetColumn(i).GetWidth());
      // Each row's picture from the view's small image list, at the list's size.
      const TImageList* images = view.GetImageList(TImageListSmall);
      if (images) {
        const TSize size = images->GetImageSize();
        t->setIconSize(QSize(size.cx, size.cy));
      }
      for (int row = 0; row < view.GetItemCount(); ++row) {
        auto* item = new QTreeWidgetItem(t);
        const int image = view.GetItemImage(row);
        if (images && image >= 0 && image < images->GetImageCount()) {
          item->setIcon(0, PictureIcon(images->GetImageName(image), t->iconSize()));
        }
        for (int col = 0; col < std::max(1, view.GetColumnCount()); ++col) {
          item->setText(col, ToQt(view.GetItemText(row, col)));
          item->setToolTip(col, item->text(col));
        }
        if (view.GetItemState(row, LVIS_SELECTED)) item->setSelected(true);
      }
      break;
    }
    case TControlKind::TreeView: {
      auto* t = static_cast<QTreeWidget*>(w);
      auto& tree = static_cast<TTreeWindow&>(c);
      t->clear();
      const HTREEITEM selected = tree.GetSelection().GetHTreeItem();
      std::function<void(const TTreeNode&, QTreeWidgetItem*)> add = [&](const TTreeNode& node, QTreeWidgetItem* parent) {
        for (const TTreeNode& child : node.GetChildren()) {
          auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(t);
          item->setText(0, ToQt(child.GetText()));
          item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(child.GetHTreeItem())));
          add(child, item);
          item->setExpanded(child.IsExpanded());
          if (child.GetHTreeItem() == selected) t->setCurrentItem(item);
        }
      };
      add(tree.GetRoot(), nullptr);
      break;
    }
    case TControlKind::Tab: {
      auto* bar = static_cast<QTabBar*>(w);
      auto& tabs = static_cast<TNoteTab&>(c);
      while (bar->count() > 0) bar->removeTab(0);
      for (int i = 0; i < tabs.GetCount(); ++i) bar->addTab(ToQt(tabs.GetLabel(i)));
      bar->setCurrentIndex(tabs.GetSel());
      break;
    }
    case TControlKind::Custom:
      break;
  }
}

}  // namespace detail
