// The Qt backend's dialogs: every field kind of the kit as a Qt widget,
// laid out from the resource's coordinates, its value shown from the model
// and a person's change passed to the model through the user-side routines.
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
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <set>
#include <cmath>
#include <vector>

#include "platform/guikit/controls.h"
#include "platform/guikit/controls_internal.h"
#include "platform/guikit_qt/qt_internal.h"

namespace qv::guikit_qt::detail {

using namespace guikit;
using guikit::detail::Dialog;
using guikit::detail::Field;
using guikit::detail::find_dialog;
using guikit::detail::kit;

namespace gd = guikit::detail;

namespace {

// Where a field with no place of its own goes: one under the other.
constexpr int Flow_Left = 7, Flow_Top = 7, Flow_Row = 14, Default_Width = 200;

int field_height(const Field_Resource& r) {
  switch (r.kind) {
    case Field_Kind::Label: return 10;
    case Field_Kind::Group: return 12;
    case Field_Kind::List_Box:
    case Field_Kind::Tree: return 60;
    case Field_Kind::Grid: return 80;
    case Field_Kind::Tabs: return 120;
    case Field_Kind::Picture: return 40;
    case Field_Kind::Text: return r.multiline ? 40 : 12;
    default: return 12;
  }
}

QColor packed_colour(int c) { return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255); }

double number_of(const Field& f) {
  double v = 0;
  if (f.ctl.has_exact) return f.ctl.exact;
  if (gd::read_real_text(f.text, v)) return v;
  return f.has_range ? f.lo : 0;
}

}  // namespace

class Dialog_View : public QWidget {
 public:
  Dialog_View(int id, QWidget* parent) : QWidget(parent), id_(id) {
    if (parent == nullptr) setWindowFlag(Qt::Dialog, true);
    Dialog* d = find_dialog(id);
    if (d == nullptr) return;
    const QFontMetricsF fm(font());
    du_x_ = fm.averageCharWidth() / 4.0;
    du_y_ = fm.height() / 8.0;
    int flow_y = Flow_Top;
    const int width_du = d->ext.width > 0 ? d->ext.width : Default_Width;
    for (Field& f : d->fields) {
      QWidget* w = make_field(*d, f);
      if (w == nullptr) continue;
      if (f.res.kind != Field_Kind::Grid) {
        w->setProperty("qv_dialog", id_);
        w->setProperty("qv_field", f.res.id);
      }
      int x = Flow_Left, y = flow_y, fw = width_du - 2 * Flow_Left, fh = field_height(f.res);
      if (f.res.has_place) {
        x = f.res.x;
        y = f.res.y;
        fw = f.res.width;
        fh = f.res.height;
      } else {
        flow_y += std::max(Flow_Row, fh + 2);
      }
      w->setGeometry(px_x(x), px_y(y), std::max(1, px_x(fw)), std::max(1, px_y(fh)));
      if (f.res.kind == Field_Kind::Group) w->lower();
      fields_[f.res.id] = w;
    }
    flow_end_ = flow_y;
    views()[id_] = this;
  }
  ~Dialog_View() override {
    auto it = views().find(id_);
    if (it != views().end() && it->second == this) views().erase(it);
  }

  static std::map<int, Dialog_View*>& views() {
    static std::map<int, Dialog_View*> v;
    return v;
  }

  int id() const { return id_; }
  QWidget* field(int id) const {
    auto it = fields_.find(id);
    return it == fields_.end() ? nullptr : it->second;
  }

  void sync() {
    Dialog* d = find_dialog(id_);
    if (d == nullptr) return;
    if (parentWidget() == nullptr) {
      const QString title = qs(d->caption);
      if (windowTitle() != title) setWindowTitle(title);
      const int wdu = d->ext.width > 0 ? d->ext.width : Default_Width;
      const int hdu = d->ext.height > 0 ? d->ext.height : flow_end_ + Flow_Top;
      const QSize want(px_x(wdu), px_y(hdu));
      if (size() != want) resize(want);
    }
    for (Field& f : d->fields) {
      QWidget* w = field(f.res.id);
      if (w != nullptr) sync_field(f, w);
    }
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && acting()) {
      act(gd::user_enter(id_));
      return;
    }
    QWidget::keyPressEvent(e);
  }
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (acting()) close_dialog(id_);
  }

 private:
  int px_x(int du) const { return static_cast<int>(std::lround(du * du_x_)); }
  int px_y(int du) const { return static_cast<int>(std::lround(du * du_y_)); }

  QWidget* make_field(Dialog& d, Field& f) {
    const int dialog = id_;
    const int id = f.res.id;
    switch (f.res.kind) {
      case Field_Kind::Label: return new QLabel(this);
      case Field_Kind::Group: return new QGroupBox(this);
      case Field_Kind::Text:
        if (f.res.multiline) {
          auto* e = new QPlainTextEdit(this);
          QObject::connect(e, &QPlainTextEdit::textChanged, e, [=] {
            if (acting()) act(gd::user_set_text(dialog, id, ss(e->toPlainText())));
          });
          return e;
        }
        [[fallthrough]];
      case Field_Kind::Integer:
      case Field_Kind::Real: {
        auto* e = new QLineEdit(this);
        if (f.res.max_length > 0) e->setMaxLength(f.res.max_length);
        // What is typed is the field's text; the program reads the number from it.
        QObject::connect(e, &QLineEdit::textEdited, e, [=](const QString& t) {
          if (acting()) act(gd::user_set_text(dialog, id, ss(t)));
        });
        return e;
      }
      case Field_Kind::Check: {
        auto* c = new QCheckBox(this);
        QObject::connect(c, &QCheckBox::clicked, c, [=](bool on) {
          if (acting()) act(gd::user_check(dialog, id, on));
        });
        return c;
      }
      case Field_Kind::Button: {
        auto* b = new QPushButton(this);
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [=] {
          if (acting()) act(gd::user_press(dialog, id));
        });
        return b;
      }
      case Field_Kind::Radio: {
        auto* r = new QRadioButton(this);
        r->setAutoExclusive(false);  // the model keeps the group
        QObject::connect(r, &QRadioButton::clicked, r, [=] {
          if (acting()) act(gd::user_select_radio(dialog, id));
        });
        return r;
      }
      case Field_Kind::List:
      case Field_Kind::Combo: {
        auto* c = new QComboBox(this);
        c->setEditable(f.res.kind == Field_Kind::Combo);
        QObject::connect(c, qOverload<int>(&QComboBox::activated), c, [=](int i) {
          if (acting() && i >= 0) act(gd::user_choose_option(dialog, id, i + 1));
        });
        if (c->lineEdit() != nullptr) {
          if (f.res.max_length > 0) c->lineEdit()->setMaxLength(f.res.max_length);
          QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c, [=](const QString& t) {
            if (acting()) act(gd::user_set_text(dialog, id, ss(t)));
          });
        }
        return c;
      }
      case Field_Kind::List_Box: {
        auto* l = new QListWidget(this);
        l->setSelectionMode(f.res.multiple ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
        QObject::connect(l, &QListWidget::itemSelectionChanged, l, [=] {
          if (!acting()) return;
          std::vector<int> picked;
          for (int i = 0; i < l->count(); ++i)
            if (l->item(i)->isSelected()) picked.push_back(i + 1);
          Dialog* dd = find_dialog(dialog);
          Field* ff = dd == nullptr ? nullptr : dd->find(id);
          if (ff != nullptr && ff->res.multiple)
            act(gd::user_select_options(dialog, id, picked));
          else if (!picked.empty())
            act(gd::user_choose_option(dialog, id, picked.front()));
        });
        return l;
      }
      case Field_Kind::Spinner: {
        auto* s = new QSpinBox(this);
        QObject::connect(s, qOverload<int>(&QSpinBox::valueChanged), s, [=](int v) { spun(dialog, id, v); });
        return s;
      }
      case Field_Kind::Real_Spinner: {
        auto* s = new QDoubleSpinBox(this);
        s->setDecimals(6);
        QObject::connect(s, qOverload<double>(&QDoubleSpinBox::valueChanged), s, [=](double v) { spun(dialog, id, v); });
        return s;
      }
      case Field_Kind::Track_Bar: {
        auto* s = new QSlider(Qt::Horizontal, this);
        QObject::connect(s, &QSlider::valueChanged, s, [=](int v) {
          if (acting()) act(gd::user_track(dialog, id, v));
        });
        return s;
      }
      case Field_Kind::Progress: return new QProgressBar(this);
      case Field_Kind::Picture: {
        auto* l = new QLabel(this);
        l->setScaledContents(false);
        return l;
      }
      case Field_Kind::Tabs: {
        auto* t = new QTabWidget(this);
        for (const auto& p : f.ctl.tabs.pages) {
          Dialog_View* page = new Dialog_View(p.dialog, nullptr);
          page->setWindowFlag(Qt::Dialog, false);
          t->addTab(page, qs(p.caption));
        }
        QObject::connect(t, &QTabWidget::currentChanged, t, [=](int i) {
          if (!acting()) return;
          Dialog* dd = find_dialog(dialog);
          Field* ff = dd == nullptr ? nullptr : dd->find(id);
          if (ff != nullptr && i >= 0 && i < static_cast<int>(ff->ctl.tabs.pages.size()))
            act(gd::user_select_tab(dialog, id, ff->ctl.tabs.pages[static_cast<std::size_t>(i)].dialog));
        });
        return t;
      }
      case Field_Kind::Tree: {
        auto* t = new QTreeWidget(this);
        t->setHeaderHidden(true);
        QObject::connect(t, &QTreeWidget::itemSelectionChanged, t, [=] {
          if (!acting()) return;
          const auto items = t->selectedItems();
          if (!items.isEmpty()) act(gd::user_select_node(dialog, id, items.front()->data(0, Qt::UserRole).toInt()));
        });
        return t;
      }
      case Field_Kind::Grid: {
        auto* g = new QTableWidget(this);
        QObject::connect(g, &QTableWidget::cellChanged, g, [=](int row, int column) { cell_edited(dialog, id, g, row, column); });
        QObject::connect(g, &QTableWidget::currentCellChanged, g, [=](int row, int column, int, int) {
          if (acting() && row >= 0 && column >= 0) act(gd::user_focus_cell(dialog, id, column + 1, row + 1));
        });
        return g;
      }
    }
    (void)d;
    return nullptr;
  }

  // A spinner's arrows: the clicks between the model's value and the widget's.
  static void spun(int dialog, int id, double v) {
    if (!acting()) return;
    Dialog* d = find_dialog(dialog);
    Field* f = d == nullptr ? nullptr : d->find(id);
    if (f == nullptr || !(f->ctl.step > 0)) return;
    const long clicks = std::lround((v - number_of(*f)) / f->ctl.step);
    if (clicks != 0) act(gd::user_spin(dialog, id, static_cast<int>(clicks)));
  }

  static void cell_edited(int dialog, int id, QTableWidget* g, int row, int column) {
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
      if (it != c.options.end())
        act(gd::user_choose_cell(dialog, id, column + 1, row + 1, static_cast<int>(it - c.options.begin()) + 1));
    } else {
      act(gd::user_set_cell(dialog, id, column + 1, row + 1, ss(item->text())));
    }
  }

  static void set_line_text(QLineEdit* e, const std::string& text) {
    const QString t = qs(text);
    if (e->text() != t) e->setText(t);
  }

  static void set_options(QComboBox* c, const std::vector<std::string>& options) {
    bool same = c->count() == static_cast<int>(options.size());
    for (int i = 0; same && i < c->count(); ++i) same = c->itemText(i) == qs(options[static_cast<std::size_t>(i)]);
    if (same) return;
    c->clear();
    for (const auto& o : options) c->addItem(qs(o));
  }

  void sync_field(Field& f, QWidget* w) {
    // The state: greyed, read-only or hidden.
    const bool hidden = f.state == Field_State::Hidden;
    if (w->isHidden() != hidden) w->setVisible(!hidden);
    const bool read_only = f.state == Field_State::Read_Only;
    bool enabled = f.state != Field_State::Disabled;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      if (e->isReadOnly() != read_only) e->setReadOnly(read_only);
    } else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
      if (p->isReadOnly() != read_only) p->setReadOnly(read_only);
    } else if (read_only && f.res.kind != Field_Kind::Label && f.res.kind != Field_Kind::Group) {
      enabled = false;
    }
    if (w->isEnabled() != enabled) w->setEnabled(enabled);
    if (f.ctl.text_colour >= 0 || f.ctl.back_colour >= 0) {
      QPalette pal = w->palette();
      if (f.ctl.text_colour >= 0) {
        pal.setColor(QPalette::WindowText, packed_colour(f.ctl.text_colour));
        pal.setColor(QPalette::Text, packed_colour(f.ctl.text_colour));
        pal.setColor(QPalette::ButtonText, packed_colour(f.ctl.text_colour));
      }
      if (f.ctl.back_colour >= 0) {
        pal.setColor(QPalette::Window, packed_colour(f.ctl.back_colour));
        pal.setColor(QPalette::Base, packed_colour(f.ctl.back_colour));
        pal.setColor(QPalette::Button, packed_colour(f.ctl.back_colour));
        w->setAutoFillBackground(true);
      }
      if (pal != w->palette()) w->setPalette(pal);
    }
    if (f.res.has_font && fonts_set_.insert(f.res.id).second) {
      QFont font = w->font();
      if (!f.res.font.name.empty()) font.setFamily(qs(f.res.font.name));
      if (f.res.font.size > 0) font.setPointSize(f.res.font.size);
      font.setBold(f.res.font.bold);
      font.setItalic(f.res.font.italic);
      w->setFont(font);
    }
    switch (f.res.kind) {
      case Field_Kind::Label: {
        auto* l = static_cast<QLabel*>(w);
        if (l->text() != qs(f.text)) l->setText(qs(f.text));
        return;
      }
      case Field_Kind::Group: {
        auto* g = static_cast<QGroupBox*>(w);
        if (g->title() != qs(f.text)) g->setTitle(qs(f.text));
        return;
      }
      case Field_Kind::Text:
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
          if (p->toPlainText() != qs(f.text)) p->setPlainText(qs(f.text));
          return;
        }
        [[fallthrough]];
      case Field_Kind::Integer:
      case Field_Kind::Real: set_line_text(static_cast<QLineEdit*>(w), f.text); return;
      case Field_Kind::Check: {
        auto* c = static_cast<QCheckBox*>(w);
        if (c->text() != qs(f.text)) c->setText(qs(f.text));
        c->setChecked(f.checked);
        return;
      }
      case Field_Kind::Button:
      case Field_Kind::Radio: {
        auto* b = static_cast<QAbstractButton*>(w);
        if (b->text() != qs(f.text)) b->setText(qs(f.text));
        if (f.res.kind == Field_Kind::Radio) b->setChecked(f.checked);
        // The bitmap resource the button shows.
        if (image_shown_[f.res.id] != f.ctl.image) {
          image_shown_[f.res.id] = f.ctl.image;
          const QPixmap p = resource_pixmap(f.ctl.image);
          b->setIcon(p.isNull() ? QIcon() : QIcon(p));
          if (!p.isNull()) b->setIconSize(p.size());
        }
        return;
      }
      case Field_Kind::List:
      case Field_Kind::Combo: {
        auto* c = static_cast<QComboBox*>(w);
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
          const bool on = f.res.multiple ? (k < f.ctl.selected.size() && f.ctl.selected[k]) : f.ctl.option == i + 1;
          if (l->item(i)->isSelected() != on) l->item(i)->setSelected(on);
        }
        return;
      }
      case Field_Kind::Spinner: {
        auto* s = static_cast<QSpinBox*>(w);
        const int lo = f.has_range ? static_cast<int>(f.lo) : -2147483647;
        const int hi = f.has_range ? static_cast<int>(f.hi) : 2147483647;
        if (s->minimum() != lo || s->maximum() != hi) s->setRange(lo, hi);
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
        if (s->singleStep() != f.ctl.step) s->setSingleStep(f.ctl.step);
        const double v = number_of(f);
        if (s->value() != v) s->setValue(v);
        return;
      }
      case Field_Kind::Track_Bar: {
        auto* s = static_cast<QSlider*>(w);
        const int lo = f.has_range ? static_cast<int>(f.lo) : 0;
        const int hi = f.has_range ? static_cast<int>(f.hi) : 100;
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
        if (handle == 0 || it == kit().bitmaps.end()) {
          if (!l->pixmap().isNull()) l->setPixmap(QPixmap());
          picture_shown_.erase(f.res.id);
          return;
        }
        const auto shown = std::make_pair(handle, it->second.target.serial);
        if (picture_shown_[f.res.id] == shown) return;
        picture_shown_[f.res.id] = shown;
        cairo_surface_t* s = it->second.target.surface.get();
        cairo_surface_flush(s);
        const QImage img(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                         cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s), QImage::Format_RGB32);
        l->setPixmap(QPixmap::fromImage(img.copy()));
        return;
      }
      case Field_Kind::Tabs: {
        auto* t = static_cast<QTabWidget*>(w);
        const auto& pages = f.ctl.tabs.pages;
        for (int i = 0; i < t->count() && i < static_cast<int>(pages.size()); ++i) {
          const auto& p = pages[static_cast<std::size_t>(i)];
          if (t->tabText(i) != qs(p.caption)) t->setTabText(i, qs(p.caption));
          if (t->isTabEnabled(i) != p.enabled) t->setTabEnabled(i, p.enabled);
          if (auto* v = dynamic_cast<Dialog_View*>(t->widget(i))) v->sync();
        }
        if (t->currentIndex() != f.ctl.tabs.current) t->setCurrentIndex(f.ctl.tabs.current);
        return;
      }
      case Field_Kind::Tree: {
        auto* t = static_cast<QTreeWidget*>(w);
        std::string shape;
        for (const auto& n : f.ctl.tree.nodes)
          shape += std::to_string(n.id) + "/" + std::to_string(n.parent) + "/" + n.text + (n.expanded ? "+" : "-") + "\n";
        if (tree_shape_[f.res.id] != shape) {
          tree_shape_[f.res.id] = shape;
          t->clear();
          std::map<int, QTreeWidgetItem*> items;
          for (const auto& n : f.ctl.tree.nodes) {
            auto parent = items.find(n.parent);
            auto* item = parent == items.end() ? new QTreeWidgetItem(t) : new QTreeWidgetItem(parent->second);
            item->setText(0, qs(n.text));
            item->setData(0, Qt::UserRole, n.id);
            items[n.id] = item;
          }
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

  void sync_grid(Field& f, QTableWidget* g) {
    const auto& m = f.ctl.grid;
    const int cols = m.shown_columns;
    if (g->columnCount() != cols) g->setColumnCount(cols);
    if (g->rowCount() != m.rows()) g->setRowCount(m.rows());
    for (int c = 0; c < cols; ++c) {
      const auto& col = m.columns[static_cast<std::size_t>(c)];
      auto* h = g->horizontalHeaderItem(c);
      if (h == nullptr || h->text() != qs(col.header)) g->setHorizontalHeaderItem(c, new QTableWidgetItem(qs(col.header)));
      if (col.res.width > 0) g->setColumnWidth(c, px_x(col.res.width));
    }
    for (int r = 0; r < m.rows(); ++r) {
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
        const Field_State st = cell.has_state ? cell.state : col.state;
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

  int id_;
  double du_x_ = 1.5, du_y_ = 1.75;
  int flow_end_ = 0;
  std::set<int> fonts_set_;
  std::map<int, QWidget*> fields_;
  std::map<int, std::pair<int, std::uint64_t>> picture_shown_;
  std::map<int, std::string> tree_shape_;
  std::map<int, int> image_shown_;
};

namespace {

// The dialogs shown on their own, by number.
std::map<int, QPointer<Dialog_View>>& top_views() {
  static std::map<int, QPointer<Dialog_View>> v;
  return v;
}
// The content dialog of each window pane.
std::map<std::pair<int, int>, QPointer<Dialog_View>>& pane_views() {
  static std::map<std::pair<int, int>, QPointer<Dialog_View>> v;
  return v;
}

}  // namespace

Dialog_View* make_dialog_view(int dialog, QWidget* parent) { return new Dialog_View(dialog, parent); }
void sync_dialog_view(Dialog_View* v) { v->sync(); }
int dialog_view_id(const Dialog_View* v) { return v->id(); }
QWidget* as_widget(Dialog_View* v) { return v; }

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
      if (it != tops.end() && !it->second.isNull() && it->second->isVisible()) it->second->hide();
      continue;
    }
    if (it == tops.end() || it->second.isNull()) it = tops.insert_or_assign(id, new Dialog_View(id, nullptr)).first;
    Dialog_View* v = it->second.data();
    v->sync();
    if (!v->isVisible()) {
      v->setWindowModality(d.mode == Dialog_Mode::Modal ? Qt::ApplicationModal : Qt::NonModal);
      if (d.x >= 0 && d.y >= 0) v->move(d.x, d.y);
      v->show();
    }
  }
}

void sync_pane_content(int window, int pane, QWidget* pane_widget) {
  const int want = guikit::window_dialog(window, pane);
  auto& views = pane_views();
  auto it = views.find({window, pane});
  if (it != views.end() && (it->second.isNull() || it->second->id() != want || it->second->parentWidget() != pane_widget)) {
    delete it->second.data();
    views.erase(it);
    it = views.end();
  }
  if (want == 0) return;
  if (it == views.end()) {
    auto* v = new Dialog_View(want, pane_widget);
    v->setAutoFillBackground(true);
    v->setGeometry(pane_widget->rect());
    v->show();
    it = views.insert_or_assign({window, pane}, v).first;
  }
  it->second->sync();
}

void drop_dialogs() {
  for (auto& [id, v] : top_views()) delete v.data();
  top_views().clear();
  for (auto& [id, v] : pane_views()) delete v.data();
  pane_views().clear();
}

QWidget* find_dialog_widget(int dialog) {
  auto it = Dialog_View::views().find(dialog);
  return it == Dialog_View::views().end() ? nullptr : it->second;
}

QWidget* find_field_widget(int dialog, int field) {
  auto it = Dialog_View::views().find(dialog);
  return it == Dialog_View::views().end() ? nullptr : it->second->field(field);
}

void close_dialog(int dialog) {
  Dialog* d = find_dialog(dialog);
  if (d == nullptr) return;
  Field* cancel = d->find(Button_Cancel);
  if (cancel != nullptr && cancel->res.kind == Field_Kind::Button) {
    act(gd::user_press(dialog, Button_Cancel));
  } else if (d->mode == Dialog_Mode::Modal) {
    d->exit_button = Button_Cancel;  // the modal loop ends; the kit reads Cancel
  }
}

}  // namespace qv::guikit_qt::detail
