// The Qt backend's dialogs: every field kind of the kit as a Qt widget, its
// value shown from the model and a person's change passed to the model
// through the user-side routines; the dialogs shown on their own and as the
// content of window panes. Their layout is qt_dialog_layout.cpp's.
#include <cairo.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cmath>
#include <set>
#include <vector>

#include "platform/guikit/controls.h"
#include "platform/guikit/controls_internal.h"
#include "platform/guikit_qt/qt_dialog_view.h"
#include "platform/guikit_qt/qt_internal.h"

namespace qv::guikit_qt::detail {

using namespace guikit;
using guikit::detail::Dialog;
using guikit::detail::Field;
using guikit::detail::find_dialog;
using guikit::detail::kit;

namespace gd = guikit::detail;

namespace {

// The lowest byte is red, then green, then blue: 33023 is 255 + 128 * 256 and gives red 255, green
// 128, blue 0. Callers test for a value below 0, meaning no colour, before they come here.
QColor packed_colour(int c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

// The number a spinner, slider or progress bar shows. An exact value kept by the model wins over
// the text, which may be rounded by its format; a text that does not read as a number falls back
// to the lower bound, or to 0 without a range.
double number_of(const Field& f) {
  double v = 0;
  if (f.ctl.has_exact) return f.ctl.exact;
  if (gd::read_real_text(f.text, v)) return v;
  return f.has_range ? f.lo : 0;
}

// A multi-line text as a Qt text field holds it: "\r\n" and a lone "\r"
// are line ends, which the field gives back as "\n".
QString plain_text(const std::string& s) {
  // sync_field compares this with toPlainText(). With "\r" left in, the two would differ at each
  // comparison and the text would be set again, losing the cursor. "a\r\nb\rc" becomes "a\nb\nc".
  std::string t;
  t.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\r') {
      t += '\n';
      // The "\n" of a pair is skipped, or one line end would become two.
      if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
    } else {
      t += s[i];
    }
  }
  return qs(t);
}

// Everything of a field that its widget shows, as one text: a field whose
// signature did not change since it was last shown is not set again (an
// idle program then changes no widget, and nothing wakes it).
std::string signature(const Field& f) {
  std::string s;
  // Each text goes in with its length before it, so that neighbours cannot run together: "ab" and
  // "c" give "2:ab1:c", while "a" and "bc" give "1:a2:bc".
  auto add = [&](const std::string& t) {
    s += std::to_string(t.size());
    s += ':';
    s += t;
  };
  auto num = [&](double v) { add(std::to_string(v)); };
  add(f.text);
  s += f.checked ? 'c' : '-';
  s += static_cast<char>('0' + static_cast<int>(f.state));
  num(f.has_range ? f.lo : -1e300);
  num(f.has_range ? f.hi : 1e300);
  num(f.ctl.has_exact ? f.ctl.exact : 0);
  num(f.ctl.step);
  num(f.ctl.option);
  num(f.ctl.text_colour);
  num(f.ctl.back_colour);
  num(f.ctl.image);
  num(f.ctl.picture);
  // A picture can be drawn on again under the same handle. The serial of its target joins the
  // signature, so that a new serial makes sync_field copy the pixels again.
  if (f.ctl.picture != 0) {
    auto it = kit().bitmaps.find(f.ctl.picture);
    if (it != kit().bitmaps.end()) num(static_cast<double>(it->second.target.serial));
  }
  for (const auto& o : f.ctl.options) add(o);
  for (bool b : f.ctl.selected) s += b ? '1' : '0';
  for (const auto& n : f.ctl.tree.nodes) {
    num(n.id);
    num(n.parent);
    add(n.text);
    s += n.expanded ? '+' : '-';
  }
  num(f.ctl.tree.selected);
  // Captions, enabled flags and the current page count here, not what the pages hold: each page is
  // a view of its own, and sync() visits it whether or not this signature changed.
  for (const auto& p : f.ctl.tabs.pages) {
    add(p.caption);
    s += p.enabled ? 'e' : 'd';
  }
  num(f.ctl.tabs.current);
  const auto& g = f.ctl.grid;
  num(g.shown_columns);
  for (const auto& c : g.columns) {
    add(c.header);
    s += static_cast<char>('0' + static_cast<int>(c.state));
  }
  for (const auto& l : g.row_labels) add(l);
  for (const auto& row : g.cells)
    for (const auto& c : row) {
      add(c.text);
      s += c.checked ? 'c' : '-';
      s += c.has_state ? static_cast<char>('0' + static_cast<int>(c.state)) : '.';
    }
  return s;
}

// A grid whose size hint holds its columns at the widths the kit gives them.
// Its last column stretches to the grid's width; counted as stretched, the
// hint of a grid that adjusts to its contents would follow the grid's own
// width, and the form around it would grow at every layout pass. Counted at
// the width asked, it would be short: a stretched last column never gets
// narrower than the header's default section, and the grid would scroll
// across by the difference.
class Kit_Grid final : public QTableWidget {
 public:
  using QTableWidget::QTableWidget;
  std::vector<int> widths;  // per column, the width the kit asks for

 protected:
  // Sums the column widths, taking for a stretched last column the larger of the width asked and
  // the default section. With columns of 60 and 80, a last one asked at 50 and a default section
  // of 100, the hint is 60 + 80 + 100 = 240, whatever width the last column is stretched to now.
  QSize viewportSizeHint() const override {
    QSize s = QTableWidget::viewportSizeHint();
    const int n = columnCount();
    if (n == 0 || !horizontalHeader()->stretchLastSection()) return s;
    int across = 0;
    for (int c = 0; c < n; ++c) {
      const bool last = c == n - 1;
      // Until sync_grid has filled the widths, the last column counts at its present width like
      // the others.
      across += last && c < static_cast<int>(widths.size())
                    ? std::max(widths[static_cast<std::size_t>(c)], horizontalHeader()->defaultSectionSize())
                    : columnWidth(c);
    }
    s.setWidth(across);
    return s;
  }
};

}  // namespace

// Turns a text of the kit into one for a Qt widget. With mnemonics, Qt reads "&" as a mark and
// "&&" as a plain ampersand, so a lone "&" is doubled: "X-ray & Neutron" becomes "X-ray &&
// Neutron". Without them, as for a label with no buddy, Qt draws each "&" as it stands, so marks
// are dropped and pairs made single: "&File" becomes "File", "A && B" becomes "A & B".
QString widget_text(const std::string& text, bool mnemonics) {
  const QString t = qs(text);
  QString out;
  out.reserve(t.size() + 4);
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t[i];
    if (c != '&') {
      out += c;
      continue;
    }
    const bool pair = i + 1 < t.size() && t[i + 1] == '&';
    const bool mark = i + 1 < t.size() && t[i + 1].isLetterOrNumber();
    if (pair) {
      out += mnemonics ? QStringLiteral("&&") : QStringLiteral("&");
      // The second "&" of the pair is used up here; read again, it could be taken for the mark of
      // the letter after it.
      ++i;
    } else if (mark) {
      if (mnemonics) out += c;  // "&File": F is the mnemonic
    } else {
      out += mnemonics ? QStringLiteral("&&") : QStringLiteral("&");  // "X-ray & Neutron"
    }
  }
  return out;
}

// The way back from a widget's text with mnemonics to what a person sees: an "&" is dropped and
// the character after it kept unread, so "&File" gives "File" and "X-ray && Neutron" gives "X-ray
// & Neutron". An "&" at the very end stays.
QString shown_text(const QString& widget_text) {
  QString out;
  out.reserve(widget_text.size());
  for (qsizetype i = 0; i < widget_text.size(); ++i) {
    if (widget_text[i] == '&' && i + 1 < widget_text.size()) ++i;
    out += widget_text[i];
  }
  return out;
}

// ---- The view -------------------------------------------------------------

std::map<int, Dialog_View*>& Dialog_View::views() {
  // The live view of each dialog number, whether window, pane or page. The constructor enters a
  // view and the destructor takes it out; the map does not own them. A number has one entry, so a
  // later view of the same dialog replaces the earlier one.
  static std::map<int, Dialog_View*> v;
  return v;
}

// Builds the widgets once, from the fields the dialog has at this moment; later calls of sync()
// change their values but add no fields. For a number with no dialog the view stays empty, and
// sync() does nothing.
Dialog_View::Dialog_View(int id, View_Role role, QWidget* parent) : QWidget(parent), id_(id), role_(role) {
  if (role == View_Role::Window)
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
  views()[id_] = this;
  // A quarter of the average character width and an eighth of the font's height, the units of
  // classic dialog resources. A font 8 pixels wide and 16 high gives 2 and 2.
  const QFontMetricsF fm(font());
  du_x_ = fm.averageCharWidth() / 4.0;
  du_y_ = fm.height() / 8.0;
  Dialog* d = find_dialog(id);
  if (d == nullptr) return;
  // A page holds its fields directly; a window or a pane puts them on a separate body widget.
  body_ = role == View_Role::Page ? static_cast<QWidget*>(this) : new QWidget;
  for (Field& f : d->fields) {
    QWidget* w = make_field(f, body_);
    if (w == nullptr) continue;
    // The numbers travel on the widget, so that code which has just the widget in hand can tell
    // which field of which dialog it is.
    w->setProperty("qv_dialog", id_);
    w->setProperty("qv_field", f.res.id);
    fields_[f.res.id] = w;
  }
  // The texts first: the layout measures them; then once more, now that
  // the labels know their fields (their mnemonics).
  sync();
  lay_out(*d);
  // A label's text depends on whether it has a buddy, and that is not part of its signature.
  // Without this clearing, the second sync() would find the signatures unchanged and skip the
  // labels.
  signatures_.clear();
  sync();
}

Dialog_View::~Dialog_View() {
  auto it = views().find(id_);
  // A newer view of the same dialog may have taken the entry over; it must not be removed by the
  // end of the old one.
  if (it != views().end() && it->second == this) views().erase(it);
}

// Null for a number the dialog does not have, and for a field no widget was made for.
QWidget* Dialog_View::field(int id) const {
  auto it = fields_.find(id);
  return it == fields_.end() ? nullptr : it->second;
}

// Brings the widgets in line with the model, touching the fields whose signature changed. Many of
// the setters behind it raise the same Qt signals as a person's change; the slots that hear these
// ask acting() before they pass anything to the model.
void Dialog_View::sync() {
  Dialog* d = find_dialog(id_);
  if (d == nullptr) return;
  if (role_ == View_Role::Window) {
    const QString title = qs(d->caption);
    if (windowTitle() != title) setWindowTitle(title);
  }
  for (Field& f : d->fields) {
    QWidget* w = field(f.res.id);
    if (w == nullptr) continue;
    // This comes before the signature test below: a change inside a page leaves the tab field's
    // own signature as it was, and the page would be skipped along with it.
    if (f.res.kind == Field_Kind::Tabs) {
      // Pages keep their own signatures.
      auto* t = static_cast<QTabWidget*>(w);
      for (int i = 0; i < t->count(); ++i)
        if (auto* v = dynamic_cast<Dialog_View*>(t->widget(i))) v->sync();
    }
    std::string sig = signature(f);
    auto it = signatures_.find(f.res.id);
    if (it != signatures_.end() && it->second == sig) continue;
    sync_field(f, w);
    signatures_[f.res.id] = std::move(sig);
  }
  // sync_field raises relayout_ when a caption, font or icon changes. The placing is done once
  // here, after all the fields are set, however many of them asked for it; before the first
  // placing the request stays pending.
  if (relayout_ && placed_) {
    relayout_ = false;
    place_fields(*d);
  }
}

void Dialog_View::keyPressEvent(QKeyEvent* e) {
  // A page and the body pass the keys on to the dialog that holds them.
  if (role_ == View_Role::Page) {
    // An ignored key event goes on to the parent widget, and so up to the window or pane view.
    e->ignore();
    return;
  }
  // Enter on the number pad carries the keypad modifier, which is masked out so that it counts as
  // plain. Shift+Enter is not plain and goes to Qt's own handling.
  const bool plain = (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  if (plain && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
    if (acting()) act(gd::user_enter(id_));
    return;
  }
  // Escape closes a dialog that has its own window; in a pane it is left to Qt, as there is no
  // window of the dialog's own to close.
  if (plain && e->key() == Qt::Key_Escape && role_ == View_Role::Window) {
    if (acting()) close_dialog(id_);
    return;
  }
  QWidget::keyPressEvent(e);
}

void Dialog_View::closeEvent(QCloseEvent* e) {
  // Qt must not hide the window by itself, or the screen and the model would disagree.
  // close_dialog passes the wish on, and sync_dialogs hides the window once the model says it is
  // no longer shown.
  e->ignore();
  if (acting()) close_dialog(id_);
}

// ---- Fields ---------------------------------------------------------------

namespace {

// A spinner passes on the two things a person does to it apart: the arrows
// (and the Up, Down, Page Up and Page Down keys, and the wheel) are clicks
// of its step from the model's value; a number typed is that number, on
// the step or not.
template <class Box>
class Kit_Spinner : public Box {
 public:
  Kit_Spinner(QWidget* parent, int dialog, int id) : Box(parent), dialog_(dialog), id_(id) {}
  void stepBy(int steps) override {
    if (!acting()) {
      Box::stepBy(steps);
      return;
    }
    // The box itself is not stepped: the kit counts from the model's value, and the next sync()
    // shows the result. As the widget still shows the old model value, no forget() is needed here,
    // unlike for a typed number.
    act(gd::user_spin(dialog_, id_, steps));
  }

 private:
  int dialog_, id_;
};

// Passes a changed cell to the model by the kind of its column. Qt counts rows and columns from 0,
// the kit from 1 and with the column first: Qt's row 0, column 2 is passed on as column 3, row 1.
void grid_cell_edited(int dialog, int id, QTableWidget* g, int row, int column) {
  // sync_grid also sets off cellChanged when it fills a cell, and this test keeps such changes
  // apart from a person's.
  if (!acting()) return;
  Dialog* d = find_dialog(dialog);
  Field* f = d == nullptr ? nullptr : d->find(id);
  if (f == nullptr || column >= static_cast<int>(f->ctl.grid.columns.size())) return;
  QTableWidgetItem* item = g->item(row, column);
  if (item == nullptr) return;
  const Grid_Column_Resource& c = f->ctl.grid.columns[static_cast<std::size_t>(column)].res;
  if (c.kind == Cell_Kind::Check) {
    act(gd::user_check_cell(dialog, id, column + 1, row + 1, item->checkState() == Qt::Checked));
  } else if (c.kind == Cell_Kind::Option) {
    const auto it = std::find(c.options.begin(), c.options.end(), ss(item->text()));
    // A typed text that is none of the column's options is not passed on. The caller still forgets
    // the field, so the next sync() puts the model's text back into the cell.
    if (it != c.options.end())
      act(gd::user_choose_cell(dialog, id, column + 1, row + 1, static_cast<int>(it - c.options.begin()) + 1));
  } else {
    act(gd::user_set_cell(dialog, id, column + 1, row + 1, ss(item->text())));
  }
}

void set_line_text(QLineEdit* e, const std::string& text) {
  const QString t = qs(text);
  // Setting even the same text would move the cursor to the end and drop the selection while a
  // person types.
  if (e->text() != t) e->setText(t);
}

// Rebuilds the list just when it differs from the model's. clear() and addItem() change the
// current entry and an editable box's text, so the caller must set these after this call, as
// sync_field does.
void set_options(QComboBox* c, const std::vector<std::string>& options) {
  bool same = c->count() == static_cast<int>(options.size());
  for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == qs(options[static_cast<std::size_t>(i)]);
  if (same) return;
  c->clear();
  for (const auto& o : options) c->addItem(qs(o));
}

}  // namespace

// Makes the widget of a field and connects what a person does with it to the kit's user-side
// routines; its value is set later by sync_field. The slots hold the numbers of the dialog and the
// field, not pointers, and look the field up again when they need it. A kind without a case gives
// null, and the constructor passes over it.
QWidget* Dialog_View::make_field(Field& f, QWidget* parent) {
  const int dialog = id_;
  const int id = f.res.id;
  // What a person did is passed on; the field is compared with the model afresh.
  auto pass = [this, id](const std::string& why) {
    act(why);
    // The model may refuse or alter the change. Its signature could then be the old one while the
    // widget shows what the person entered, and sync() would skip the field.
    forget(id);
  };
  switch (f.res.kind) {
    case Field_Kind::Label: return new QLabel(parent);
    case Field_Kind::Group: return new QGroupBox(parent);
    case Field_Kind::Text:
      if (f.res.multiline) {
        auto* e = new QPlainTextEdit(parent);
        QObject::connect(e, &QPlainTextEdit::textChanged, e, [=] {
          // textChanged is raised by setPlainText as well as by typing, so acting() has to tell
          // the two apart.
          if (acting()) pass(gd::user_set_text(dialog, id, ss(e->toPlainText())));
        });
        return e;
      }
      [[fallthrough]];
    case Field_Kind::Integer:
    case Field_Kind::Real: {
      auto* e = new QLineEdit(parent);
      // A length of 0 means none is given and leaves Qt's own limit in place.
      if (f.res.max_length > 0) e->setMaxLength(f.res.max_length);
      // What is typed is the field's text; the program reads the number from it.
      QObject::connect(e, &QLineEdit::textEdited, e, [=](const QString& t) {
        // textEdited is raised by a person's editing and not by setText, so sync_field does not
        // set it off.
        if (acting()) pass(gd::user_set_text(dialog, id, ss(t)));
      });
      return e;
    }
    case Field_Kind::Check: {
      auto* c = new QCheckBox(parent);
      QObject::connect(c, &QCheckBox::clicked, c, [=](bool on) {
        if (acting()) pass(gd::user_check(dialog, id, on));
      });
      return c;
    }
    case Field_Kind::Button: {
      auto* b = new QPushButton(parent);
      // Auto-default is switched off so that the default button is the one the resource names, not
      // whichever has the focus.
      b->setAutoDefault(false);
      b->setDefault(f.res.is_default);
      QObject::connect(b, &QPushButton::clicked, b, [=] {
        // A press changes nothing that the button shows, so it is acted on without forgetting the
        // field.
        if (acting()) act(gd::user_press(dialog, id));
      });
      return b;
    }
    case Field_Kind::Radio: {
      auto* r = new QRadioButton(parent);
      // Qt would treat all radio buttons of one parent as a single group and refuse to uncheck the
      // checked one, which sync_field must be able to do. With this off, a click on a checked
      // button unchecks it; the forget() in pass lets the next sync() check it again if the model
      // still has it on.
      r->setAutoExclusive(false);  // the model keeps the group
      QObject::connect(r, &QRadioButton::clicked, r, [=] {
        if (acting()) pass(gd::user_select_radio(dialog, id));
      });
      return r;
    }
    case Field_Kind::List:
    case Field_Kind::Combo: {
      auto* c = new QComboBox(parent);
      // This comes before lineEdit() is asked for below: a box has a line edit just while it is
      // editable, so a List gets null there.
      c->setEditable(f.res.kind == Field_Kind::Combo);
      QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [=](int i) {
        // Options are numbered from 1 in the kit, so the first entry, Qt's index 0, is passed on
        // as 1.
        if (acting() && i >= 0) pass(gd::user_choose_option(dialog, id, i + 1));
      });
      if (c->lineEdit() != nullptr) {
        if (f.res.max_length > 0) c->lineEdit()->setMaxLength(f.res.max_length);
        QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [=](const QString& t) {
          if (acting()) pass(gd::user_set_text(dialog, id, ss(t)));
        });
      }
      return c;
    }
    case Field_Kind::List_Box: {
      auto* l = new QListWidget(parent);
      l->setSelectionMode(f.res.multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
      QObject::connect(l, &QListWidget::itemSelectionChanged, l, [=] {
        if (!acting()) return;
        // The picked rows are gathered as the kit's numbers: rows 0 and 2 become 1 and 3. A list
        // of single choice passes the one picked, and nothing when the selection is empty.
        std::vector<int> picked;
        for (int i = 0; i < l->count(); ++i)
          if (l->item(i)->isSelected()) picked.push_back(i + 1);
        Dialog* dd = find_dialog(dialog);
        Field* ff = dd == nullptr ? nullptr : dd->find(id);
        if (ff != nullptr && ff->res.multiple)
          pass(gd::user_select_options(dialog, id, picked));
        else if (!picked.empty())
          pass(gd::user_choose_option(dialog, id, picked.front()));
      });
      return l;
    }
    case Field_Kind::Spinner: {
      auto* s = new Kit_Spinner<QSpinBox>(parent, dialog, id);
      QObject::connect(s, qOverload<int>(&QSpinBox::valueChanged), s, [=](int v) {
        // Typed numbers come this way; the arrows go through stepBy instead. setRange and setValue
        // in sync_field can raise the signal too, hence the test.
        if (acting()) pass(gd::user_set_int(dialog, id, v));
      });
      return s;
    }
    case Field_Kind::Real_Spinner: {
      auto* s = new Kit_Spinner<QDoubleSpinBox>(parent, dialog, id);
      // As many decimals as the edit format writes ("(f4.2)": 2), else 6.
      const auto dot = f.res.format.find('.');
      // The number is read up to the first character that is not a digit, and held to 9: "(f4.2)"
      // gives 2, "(f14.12)" gives 9. A format with no digit after its first dot keeps 6.
      int decimals = 6;
      if (dot != std::string::npos && dot + 1 < f.res.format.size() && std::isdigit(static_cast<unsigned char>(f.res.format[dot + 1])))
        decimals = std::min(9, std::atoi(f.res.format.c_str() + dot + 1));
      s->setDecimals(decimals);
      QObject::connect(s, qOverload<double>(&QDoubleSpinBox::valueChanged), s, [=](double v) {
        if (acting()) pass(gd::user_set_real(dialog, id, v));
      });
      return s;
    }
    case Field_Kind::Track_Bar: {
      auto* s = new QSlider(Qt::Horizontal, parent);
      QObject::connect(s, &QSlider::valueChanged, s, [=](int v) {
        if (acting()) pass(gd::user_track(dialog, id, v));
      });
      return s;
    }
    case Field_Kind::Progress: return new QProgressBar(parent);
    case Field_Kind::Picture: {
      auto* l = new QLabel(parent);
      l->setScaledContents(false);
      return l;
    }
    case Field_Kind::Tabs: {
      auto* t = new QTabWidget(parent);
      // Each page is a dialog of its own, built here by the same constructor; the tab widget
      // becomes its parent and deletes it. The pages are made once, and sync_field later changes
      // their captions and enabled flags.
      for (const auto& p : f.ctl.tabs.pages) t->addTab(new Dialog_View(p.dialog, View_Role::Page, nullptr), qs(p.caption));
      QObject::connect(t, &QTabWidget::currentChanged, t, [=](int i) {
        if (!acting()) return;
        Dialog* dd = find_dialog(dialog);
        Field* ff = dd == nullptr ? nullptr : dd->find(id);
        // The kit is told the dialog number of the chosen page, not its index.
        if (ff != nullptr && i >= 0 && i < static_cast<int>(ff->ctl.tabs.pages.size()))
          pass(gd::user_select_tab(dialog, id, ff->ctl.tabs.pages[static_cast<std::size_t>(i)].dialog));
      });
      return t;
    }
    case Field_Kind::Tree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [=] {
        if (!acting()) return;
        const auto items = t->selectedItems();
        // The node's number was stored in the item by sync_field when it built the tree.
        if (!items.isEmpty()) pass(gd::user_select_node(dialog, id, items.front()->data(0, Qt::UserRole).toInt()));
      });
      return t;
    }
    case Field_Kind::Grid: {
      auto* g = new Kit_Grid(parent);
      g->horizontalHeader()->setStretchLastSection(true);
      // Its cells report the focus themselves (the application's focus
      // handler stops here).
      g->setProperty("qv_grid", true);
      QObject::connect(g, &QTableWidget::cellChanged, g, [=, this](int row, int column) {
        grid_cell_edited(dialog, id, g, row, column);
        // An edit may have been refused or its text changed by the model, so the whole grid is
        // compared and filled again at the next sync().
        if (acting()) forget(id);
      });
      QObject::connect(g, &QTableWidget::currentCellChanged, g, [=](int row, int column, int, int) {
        // Qt reports -1 when there is no current cell, as after the table is emptied; this is not
        // passed on.
        if (acting() && row >= 0 && column >= 0) act(gd::user_focus_cell(dialog, id, column + 1, row + 1));
      });
      return g;
    }
  }
  return nullptr;
}

// Shows the model's state of one field in its widget. Values are mostly compared before they are
// set, so that an unchanged one raises no signal, moves no cursor and causes no repaint.
void Dialog_View::sync_field(Field& f, QWidget* w) {
  // The state: greyed, read-only or hidden.
  const bool hidden = f.state == Field_State::Hidden;
  // isHidden() tells what was asked of this widget itself. isVisible() would be false for each
  // field of a dialog not yet on screen, whatever its own state.
  if (w->isHidden() != hidden) w->setVisible(!hidden);
  const bool read_only = f.state == Field_State::Read_Only;
  bool enabled = f.state != Field_State::Disabled;
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->isReadOnly() != read_only) e->setReadOnly(read_only);
  } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
    // Line edits and text fields have a read-only mode in which the text can still be selected.
    // Other kinds, editable combos and spinners among them, are disabled instead; labels and group
    // boxes keep their look, and a disabled group would grey out.
    if (p->isReadOnly() != read_only) p->setReadOnly(read_only);
  } else if (read_only && f.res.kind != Field_Kind::Label && f.res.kind != Field_Kind::Group) {
    enabled = false;
  }
  if (w->isEnabled() != enabled) w->setEnabled(enabled);
  if (f.ctl.text_colour >= 0 || f.ctl.back_colour >= 0) {
    QPalette pal = w->palette();
    if (f.ctl.text_colour >= 0) {
      // Widgets take their text colour from different roles: labels from WindowText, edit fields
      // from Text, buttons from ButtonText. All three are set, so the kind need not be known; the
      // background below is done the same way.
      pal.setColor(QPalette::WindowText, packed_colour(f.ctl.text_colour));
      pal.setColor(QPalette::Text, packed_colour(f.ctl.text_colour));
      pal.setColor(QPalette::ButtonText, packed_colour(f.ctl.text_colour));
    }
    if (f.ctl.back_colour >= 0) {
      pal.setColor(QPalette::Window, packed_colour(f.ctl.back_colour));
      pal.setColor(QPalette::Base, packed_colour(f.ctl.back_colour));
      pal.setColor(QPalette::Button, packed_colour(f.ctl.back_colour));
      // A label paints no background of its own, so its colour would not show without this.
      w->setAutoFillBackground(true);
    }
    if (pal != w->palette()) w->setPalette(pal);
  }
  // insert() reports a new entry just the first time, so the resource's font is set once for each
  // field. An empty name or a size of 0 keeps the widget's own family or size.
  if (f.res.has_font && fonts_set_.insert(f.res.id).second) {
    QFont font = w->font();
    if (!f.res.font.name.empty()) font.setFamily(qs(f.res.font.name));
    if (f.res.font.size > 0) font.setPointSize(f.res.font.size);
    font.setBold(f.res.font.bold);
    font.setItalic(f.res.font.italic);
    w->setFont(font);
    relayout_ = true;
  }
  switch (f.res.kind) {
    case Field_Kind::Label: {
      auto* l = static_cast<QLabel*>(w);
      // Qt draws an "&" as a mnemonic just in a label with a buddy, which is known after the
      // layout; see the second sync() in the constructor.
      const QString t = widget_text(f.text, l->buddy() != nullptr);
      if (l->text() != t) {
        l->setText(t);
        relayout_ = true;
      }
      return;
    }
    case Field_Kind::Group: {
      auto* g = static_cast<QGroupBox*>(w);
      const QString t = widget_text(f.text, true);
      if (g->title() != t) {
        g->setTitle(t);
        relayout_ = true;
      }
      return;
    }
    case Field_Kind::Text:
      if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        const QString t = plain_text(f.text);
        // setPlainText puts the cursor at the start and clears the undo history, so it is kept for
        // a text that really differs.
        if (p->toPlainText() != t) p->setPlainText(t);
        return;
      }
      [[fallthrough]];
    case Field_Kind::Integer:
    case Field_Kind::Real: set_line_text(static_cast<QLineEdit*>(w), f.text); return;
    case Field_Kind::Check: {
      auto* c = static_cast<QCheckBox*>(w);
      const QString t = widget_text(f.text, true);
      if (c->text() != t) {
        c->setText(t);
        relayout_ = true;
      }
      if (c->isChecked() != f.checked) c->setChecked(f.checked);
      return;
    }
    case Field_Kind::Button:
    case Field_Kind::Radio: {
      auto* b = static_cast<QAbstractButton*>(w);
      const QString t = widget_text(f.text, true);
      if (b->text() != t) {
        b->setText(t);
        relayout_ = true;
      }
      if (f.res.kind == Field_Kind::Radio && b->isChecked() != f.checked) b->setChecked(f.checked);
      // The bitmap resource the button shows.
      if (image_shown_[f.res.id] != f.ctl.image) {
        // Noted before the bitmap is loaded, so that one which cannot be found is not looked up at
        // every sync. A field not seen before starts at 0 in the map, so a button without an image
        // loads nothing.
        image_shown_[f.res.id] = f.ctl.image;
        const QPixmap p = resource_pixmap(f.ctl.image);
        b->setIcon(p.isNull() ? QIcon() : QIcon(p));
        if (!p.isNull()) b->setIconSize(p.size());
        relayout_ = true;
      }
      return;
    }
    case Field_Kind::List:
    case Field_Kind::Combo: {
      auto* c = static_cast<QComboBox*>(w);
      // The options go first, since rebuilding them disturbs the current entry that is set next. A
      // List shows its option by index, 1 as Qt's 0; option 0 becomes -1, nothing chosen. A Combo
      // shows its text, which need not be one of the options.
      set_options(c, f.ctl.options);
      if (c->isEditable()) {
        set_line_text(c->lineEdit(), f.text);
      } else if (c->currentIndex() != f.ctl.option - 1) {
        c->setCurrentIndex(f.ctl.option - 1);
      }
      return;
    }
    case Field_Kind::List_Box: {
      auto* l = static_cast<QListWidget*>(w);
      bool same = l->count() == static_cast<int>(f.ctl.options.size());
      for (int i = 0; same && i < l->count(); ++i)
        same = l->item(i)->text() == qs(f.ctl.options[static_cast<std::size_t>(i)]);
      if (!same) {
        l->clear();
        for (const auto& o : f.ctl.options) l->addItem(qs(o));
      }
      for (int i = 0; i < l->count(); ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        // With multiple choice the model keeps a flag for each option, and an option beyond the
        // end of the flags counts as not selected. With single choice the option's number, from 1,
        // decides.
        const bool on = f.res.multiple ? (k < f.ctl.selected.size() && f.ctl.selected[k]) : f.ctl.option == i + 1;
        if (l->item(i)->isSelected() != on) l->item(i)->setSelected(on);
      }
      return;
    }
    case Field_Kind::Spinner: {
      auto* s = static_cast<QSpinBox*>(w);
      const int lo = f.has_range ? static_cast<int>(f.lo) : -2147483647;
      const int hi = f.has_range ? static_cast<int>(f.hi) : 2147483647;
      // The range comes before the value, because setValue holds a value to the range. For a box
      // at 0 to 10 whose model moved to 0 to 50 with the value 30, the other order would stop at
      // 10.
      if (s->minimum() != lo || s->maximum() != hi) s->setRange(lo, hi);
      // A whole-number box needs a step of at least 1: a model step of 0.5 is cut to 0 and raised
      // to 1, one of 2.9 becomes 2.
      const int step = std::max(1, static_cast<int>(f.ctl.step));
      if (s->singleStep() != step) s->setSingleStep(step);
      const int v = static_cast<int>(std::lround(number_of(f)));
      if (s->value() != v) s->setValue(v);
      return;
    }
    case Field_Kind::Real_Spinner: {
      auto* s = static_cast<QDoubleSpinBox*>(w);
      const double lo = f.has_range ? f.lo : -1e300;
      const double hi = f.has_range ? f.hi : 1e300;
      if (s->minimum() != lo || s->maximum() != hi) s->setRange(lo, hi);
      // Unlike the whole-number box, this one takes the model's step as it is, fractions included.
      if (s->singleStep() != f.ctl.step) s->setSingleStep(f.ctl.step);
      const double v = number_of(f);
      if (s->value() != v) s->setValue(v);
      return;
    }
    case Field_Kind::Track_Bar: {
      auto* s = static_cast<QSlider*>(w);
      const int lo = f.has_range ? static_cast<int>(f.lo) : 0;
      const int hi = f.has_range ? static_cast<int>(f.hi) : 100;
      // Without a range the slider runs from 0 to 100. As with the spinner, the range is set
      // before the value; the value is rounded to the nearest whole number, 2.5 to 3.
      if (s->minimum() != lo || s->maximum() != hi) s->setRange(lo, hi);
      const int step = std::max(1, static_cast<int>(f.ctl.step));
      if (s->singleStep() != step) s->setSingleStep(step);
      const int v = static_cast<int>(std::lround(number_of(f)));
      if (s->value() != v) s->setValue(v);
      return;
    }
    case Field_Kind::Progress: {
      auto* p = static_cast<QProgressBar*>(w);
      const int lo = f.has_range ? static_cast<int>(f.lo) : 0;
      const int hi = f.has_range ? static_cast<int>(f.hi) : 100;
      if (p->minimum() != lo || p->maximum() != hi) p->setRange(lo, hi);
      const int v = static_cast<int>(std::lround(number_of(f)));
      if (p->value() != v) p->setValue(v);
      return;
    }
    case Field_Kind::Picture: {
      auto* l = static_cast<QLabel*>(w);
      const int handle = f.ctl.picture;
      auto it = kit().bitmaps.find(handle);
      // With no picture, or a handle whose bitmap is gone, the label is emptied rather than left
      // with the old picture.
      if (handle == 0 || it == kit().bitmaps.end()) {
        if (!l->pixmap().isNull()) l->setPixmap(QPixmap());
        return;
      }
      cairo_surface_t* s = it->second.target.surface.get();
      // Drawing that cairo still holds back is finished before the pixels are read directly from
      // the surface's memory.
      cairo_surface_flush(s);
      const QImage img(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                       cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s), QImage::Format_RGB32);
      // The image above merely points into cairo's memory. The copy gives the pixmap pixels of its
      // own, which stay valid when the program draws on the bitmap again or frees it.
      l->setPixmap(QPixmap::fromImage(img.copy()));
      return;
    }
    case Field_Kind::Tabs: {
      auto* t = static_cast<QTabWidget*>(w);
      const auto& pages = f.ctl.tabs.pages;
      for (int i = 0; i < t->count() && i < static_cast<int>(pages.size()); ++i) {
        const auto& p = pages[static_cast<std::size_t>(i)];
        const QString caption = widget_text(p.caption, true);
        if (t->tabText(i) != caption) t->setTabText(i, caption);
        if (t->isTabEnabled(i) != p.enabled) t->setTabEnabled(i, p.enabled);
      }
      // Set after the enabled flags, because Qt moves to another tab when the current one is
      // disabled. The current page counts from 0 here, unlike the options of a list.
      if (t->currentIndex() != f.ctl.tabs.current) t->setCurrentIndex(f.ctl.tabs.current);
      return;
    }
    case Field_Kind::Tree: {
      auto* t = static_cast<QTreeWidget*>(w);
      // The nodes written out as one text, such as "3/1/Atoms+" for the expanded node 3 under node
      // 1. The tree is rebuilt when this changes; a change of the selection alone keeps the items,
      // and with them the scroll position.
      std::string shape;
      for (const auto& n : f.ctl.tree.nodes)
        shape += std::to_string(n.id) + "/" + std::to_string(n.parent) + "/" + n.text + (n.expanded ? "+" : "-") + "\n";
      if (tree_shape_[f.res.id] != shape) {
        tree_shape_[f.res.id] = shape;
        t->clear();
        std::map<int, QTreeWidgetItem*> items;
        for (const auto& n : f.ctl.tree.nodes) {
          auto parent = items.find(n.parent);
          // A parent has to stand before its children in the model's list; a node whose parent has
          // not been met yet, or has none, becomes a top-level item.
          auto* item = parent == items.end() ? new QTreeWidgetItem(t) : new QTreeWidgetItem(parent->second);
          item->setText(0, qs(n.text));
          item->setData(0, Qt::UserRole, n.id);
          items[n.id] = item;
        }
        // Done in a second pass, when the children of each node are in place.
        for (const auto& n : f.ctl.tree.nodes) items[n.id]->setExpanded(n.expanded);
      }
      for (QTreeWidgetItemIterator it(t); *it; ++it) {
        const bool on = (*it)->data(0, Qt::UserRole).toInt() == f.ctl.tree.selected;
        if ((*it)->isSelected() != on) (*it)->setSelected(on);
      }
      return;
    }
    case Field_Kind::Grid: sync_grid(f, static_cast<QTableWidget*>(w)); return;
  }
}

// Fills the table from the model: first its size, then the columns, then the rows with their
// cells. The model must hold at least shown_columns columns, and as many cells in each row, since
// both are indexed without a test.
void Dialog_View::sync_grid(Field& f, QTableWidget* g) {
  const auto& m = f.ctl.grid;
  const int cols = m.shown_columns;
  if (g->columnCount() != cols) g->setColumnCount(cols);
  if (g->rowCount() != m.rows()) g->setRowCount(m.rows());
  for (int c = 0; c < cols; ++c) {
    const auto& col = m.columns[static_cast<std::size_t>(c)];
    auto* h = g->horizontalHeaderItem(c);
    // The table owns its header items and deletes the one replaced.
    if (h == nullptr || h->text() != qs(col.header)) g->setHorizontalHeaderItem(c, new QTableWidgetItem(qs(col.header)));
    // As wide as the resource asks, and as its header and its longest text.
    const QFontMetrics fm = g->horizontalHeader()->fontMetrics();
    // With a resource width of 50 pixels and a header 40 pixels wide, the column gets max(50, 40 +
    // 16) = 56. A text column of up to 50 characters counts 30 of them: at 7 pixels each, 30 * 7 +
    // 8 = 218.
    int width = std::max(px_x(col.res.width), fm.horizontalAdvance(qs(col.header)) + 16);
    if (col.res.kind == Cell_Kind::Text && col.res.max_length > 0)
      width = std::max(width, std::min(col.res.max_length, 30) * fm.averageCharWidth() + 8);
    // Columns are widened but not narrowed, so one that a person has drawn wider stays as it is.
    if (g->columnWidth(c) < width) g->setColumnWidth(c, width);
    if (auto* k = dynamic_cast<Kit_Grid*>(g)) {
      if (k->widths.size() != static_cast<std::size_t>(cols)) k->widths.assign(static_cast<std::size_t>(cols), 0);
      // Kept for viewportSizeHint, which needs the width asked for and not the one the last column
      // was stretched to.
      k->widths[static_cast<std::size_t>(c)] = width;
    }
  }
  for (int r = 0; r < m.rows(); ++r) {
    // Rows without a label of their own show their number, counted from 1.
    const QString label = r < static_cast<int>(m.row_labels.size()) ? qs(m.row_labels[static_cast<std::size_t>(r)])
                                                                     : QString::number(r + 1);
    auto* h = g->verticalHeaderItem(r);
    if (h == nullptr || h->text() != label) g->setVerticalHeaderItem(r, new QTableWidgetItem(label));
    for (int c = 0; c < cols; ++c) {
      const auto& cell = m.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      const auto& col = m.columns[static_cast<std::size_t>(c)];
      QTableWidgetItem* item = g->item(r, c);
      if (item == nullptr) {
        item = new QTableWidgetItem;
        g->setItem(r, c, item);
      }
      // A cell's own state, where it has one, goes before that of its column.
      const Field_State st = cell.has_state ? cell.state : col.state;
      // An enabled cell can be ticked or edited according to its column's kind. A read-only one
      // keeps just these two flags: it can be selected but not changed. A disabled one loses the
      // enabled flag too.
      Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
      if (st == Field_State::Disabled) flags &= ~Qt::ItemIsEnabled;
      if (st == Field_State::Enabled) flags |= col.res.kind == Cell_Kind::Check ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
      if (item->flags() != flags) item->setFlags(flags);
      if (col.res.kind == Cell_Kind::Check) {
        const Qt::CheckState want = cell.checked ? Qt::Checked : Qt::Unchecked;
        if (item->checkState() != want) item->setCheckState(want);
      } else if (item->text() != qs(cell.text)) {
        item->setText(qs(cell.text));
      }
    }
  }
}

// ---- Dialogs on screen ------------------------------------------------------

namespace {

// The dialogs shown on their own, by number.
std::map<int, QPointer<Dialog_View>>& top_views() {
  // A QPointer turns null when Qt deletes the widget, so a view destroyed elsewhere is noticed and
  // not used again.
  static std::map<int, QPointer<Dialog_View>> v;
  return v;
}
// The content dialog of each window pane.
std::map<std::pair<int, int>, QPointer<Dialog_View>>& pane_views() {
  static std::map<std::pair<int, int>, QPointer<Dialog_View>> v;
  return v;
}

}  // namespace

// Brings the dialog windows in line with the kit in two passes: first the views are deleted whose
// dialog is gone or has become a page or a pane's content, then the remaining dialogs are shown,
// updated or hidden. Pages and panes are left to their tab widget and to sync_pane_content.
void sync_dialogs() {
  auto& tops = top_views();
  for (auto it = tops.begin(); it != tops.end();) {
    Dialog* d = find_dialog(it->first);
    const bool keep = d != nullptr && d->ext.host == 0 && d->ext.window < 0 && !it->second.isNull();
    if (!keep) {
      delete it->second.data();
      it = tops.erase(it);
      continue;
    }
    ++it;
  }
  for (auto& [id, d] : kit().dialogs) {
    if (d.ext.host != 0 || d.ext.window >= 0) continue;
    auto it = tops.find(id);
    if (!d.shown) {
      // A dialog no longer shown keeps its view, hidden, for the next time it is shown.
      if (it != tops.end() && !it->second.isNull() && it->second->isVisible()) it->second->hide();
      continue;
    }
    if (it == tops.end() || it->second.isNull())
      it = tops.insert_or_assign(id, new Dialog_View(id, View_Role::Window, nullptr)).first;
    Dialog_View* v = it->second.data();
    v->sync();
    if (!v->isVisible()) {
      // Modality, size and place are set just as the window appears. Qt applies a new modality
      // when a window is shown, and a dialog that is already on screen stays where a person has
      // moved it.
      v->setWindowModality(d.mode == Dialog_Mode::Modal ? Qt::ApplicationModal : Qt::NonModal);
      // The whole dialog when the screen has room for it; scrolled inside
      // its window otherwise. Its place, if the program gives one, is kept
      // inside the screen's free area.
      const QRect room = available_area(v);
      // The frame and title bar need room too, so their allowance is taken off before the size is
      // fitted.
      const QSize size = v->fitted_size(room.size() - frame_allowance());
      v->resize(size);
      // A negative coordinate means that the program gave no place, and the dialog is centred:
      // with 1920 by 1040 free from (0, 0), one of 400 by 300 goes to (759, 369).
      if (d.x >= 0 && d.y >= 0) v->move(fit_into(QRect(QPoint(d.x, d.y), size), room));
      else v->move(fit_into(QRect(room.center() - QPoint(size.width() / 2, size.height() / 2), size), room));
      v->show();
    }
  }
}

void sync_pane_content(int window, int pane, QWidget* pane_widget) {
  const int want = guikit::window_dialog(window, pane);
  auto& views = pane_views();
  auto it = views.find({window, pane});
  // The view is dropped when Qt has already deleted it, when the pane now wants another dialog, or
  // when the pane has a new widget. Deleting it first also takes it out of views() before a
  // successor enters.
  if (it != views.end() &&
      (it->second.isNull() || it->second->id() != want || it->second->parentWidget() != pane_widget)) {
    delete it->second.data();
    views.erase(it);
    it = views.end();
  }
  // 0 means that the pane has no content dialog; an earlier view has been deleted by now.
  if (want == 0) return;
  if (it == views.end()) {
    auto* v = new Dialog_View(want, View_Role::Pane, pane_widget);
    v->setAutoFillBackground(true);
    v->setGeometry(pane_widget->rect());
    // A child added to a parent that is already visible stays hidden until it is shown explicitly.
    v->show();
    it = views.insert_or_assign({window, pane}, v).first;
  }
  it->second->sync();
}

// Null for a pane without a content dialog, and also when Qt has deleted the view together with
// its pane.
QWidget* pane_content(int window, int pane) {
  auto it = pane_views().find({window, pane});
  return it == pane_views().end() ? nullptr : it->second.data();
}

// Deletes every window and pane view; pages go with the tab widgets that own them. The destructors
// change views() and not the two maps walked here, and a view Qt has already deleted is a null
// pointer, on which delete does nothing.
void drop_dialogs() {
  for (auto& [id, v] : top_views()) delete v.data();
  top_views().clear();
  for (auto& [id, v] : pane_views()) delete v.data();
  pane_views().clear();
}

// Finds windows, panes and pages alike, since each view enters itself in views().
QWidget* find_dialog_widget(int dialog) {
  auto it = Dialog_View::views().find(dialog);
  return it == Dialog_View::views().end() ? nullptr : it->second;
}

QWidget* find_field_widget(int dialog, int field) {
  auto it = Dialog_View::views().find(dialog);
  return it == Dialog_View::views().end() ? nullptr : it->second->field(field);
}

// Passes on a person's wish to close a dialog, by its title bar or by Escape. Where there is a
// Cancel button this counts as pressing it, so the program handles both in one way. The view is
// not hidden here; that follows from the model at the next sync_dialogs.
void close_dialog(int dialog) {
  Dialog* d = find_dialog(dialog);
  if (d == nullptr) return;
  Field* cancel = d->find(Button_Cancel);
  // The number alone is not enough: a field of another kind could carry it, and that one cannot be
  // pressed.
  if (cancel != nullptr && cancel->res.kind == Field_Kind::Button) {
    act(gd::user_press(dialog, Button_Cancel));
  } else if (d->mode == Dialog_Mode::Modal) {
    d->exit_button = Button_Cancel;  // the modal loop ends; the kit reads Cancel
  } else {
    // The only window of a program whose main window is not on screen:
    // closing it closes the program's main window.
    QWidget* main = window_widget(Main_Window);
    // With the main window on screen, or another dialog window still visible, a modeless dialog
    // without a Cancel button stays open and nothing is passed on.
    if (main != nullptr && main->isVisible()) return;
    for (auto& [id, v] : top_views())
      if (id != dialog && !v.isNull() && v->isVisible()) return;
    act(gd::user_close(Main_Window));
  }
}

}  // namespace qv::guikit_qt::detail
