// The layout of a dialog's fields on screen: at their places, grown where a
// text would not fit, or as a form (qt_dialog_view.h).
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

#include "platform/guikit_qt/qt_dialog_view.h"
#include "platform/guikit_qt/qt_internal.h"

namespace qv::guikit_qt::detail {

using namespace guikit;
using guikit::detail::Dialog;
using guikit::detail::Field;

namespace {

// A grid shows its header and at least this many rows.
constexpr int Grid_Rows_Shown = 3;
// ... and at most this many before it scrolls, when laid out as a form.
constexpr int Grid_Rows_Preferred = 10;
// A run of at least this many label-field rows in a group is laid out in two
// columns.
constexpr int Two_Column_Rows = 6;
// A row of radio buttons holds at most this many.
constexpr int Radios_In_Row = 4;
// The widest a drop-down list grows to show its longest option, in pixels.
constexpr int Widest_List = 520;

// The wheel turns a spinner, slider or drop-down list only once it has the
// focus; otherwise it scrolls the dialog.
class Wheel_Guard : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Wheel) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (w == nullptr || w->hasFocus()) return false;
    e->ignore();
    return true;
  }
};

Wheel_Guard* wheel_guard() {
  static auto* g = new Wheel_Guard(qApp);
  return g;
}

void guard_wheel(QWidget* w) {
  if (qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QSlider*>(w)) {
    w->setFocusPolicy(Qt::StrongFocus);
    w->installEventFilter(wheel_guard());
  }
}

// What a field is in a form.
enum class Piece { Label, Input, Wide, Button, Choice, Group };

Piece piece_of(const Field_Resource& r) {
  switch (r.kind) {
    case Field_Kind::Label: return Piece::Label;
    case Field_Kind::Group: return Piece::Group;
    case Field_Kind::Button: return Piece::Button;
    case Field_Kind::Check:
    case Field_Kind::Radio: return Piece::Choice;
    case Field_Kind::Text: return r.multiline ? Piece::Wide : Piece::Input;
    case Field_Kind::List_Box:
    case Field_Kind::Tree:
    case Field_Kind::Grid:
    case Field_Kind::Picture:
    case Field_Kind::Tabs: return Piece::Wide;
    default: return Piece::Input;
  }
}

}  // namespace

bool field_wants_label(const Field_Resource& r) {
  switch (r.kind) {
    case Field_Kind::Text:
    case Field_Kind::Integer:
    case Field_Kind::Real:
    case Field_Kind::List:
    case Field_Kind::Combo:
    case Field_Kind::List_Box:
    case Field_Kind::Spinner:
    case Field_Kind::Real_Spinner:
    case Field_Kind::Track_Bar:
    case Field_Kind::Tree: return true;
    case Field_Kind::Grid:
      // A grid whose columns have headers names itself.
      for (const auto& c : r.columns)
        if (!c.header.empty()) return false;
      return true;
    default: return false;
  }
}

namespace {

bool wants_label(const Field_Resource& r) { return field_wants_label(r); }

// One row of a form.
struct Row {
  enum Kind { Pair, Line, Wide, Buttons, Table } kind = Pair;
  QWidget* label = nullptr;     // Pair: beside the field; Wide: above it
  std::vector<QWidget*> items;  // Pair: the field and what follows it on its row
  // Table: its headers, and the cell of each item (`columns` to a row).
  std::vector<QLabel*> headers;
  std::vector<int> cells;
  int columns = 0;
  bool narrow() const { return kind == Pair || kind == Line; }
};

struct Block {
  QGroupBox* group = nullptr;  // nullptr: fields outside any group box
  int group_id = 0;
  std::vector<Row> rows;
  std::vector<int> inputs;  // the fields of the block that want a label and have none
  int wanting = 0;          // the fields of the block that want a label
};

// The widgets of one row of a grid cell: one, or several side by side.
void add_row(QGridLayout* g, const std::vector<QWidget*>& items, bool stretch_first, int row, int col, int span) {
  if (items.size() == 1) {
    g->addWidget(items.front(), row, col, 1, span, stretch_first ? Qt::Alignment() : Qt::AlignLeft | Qt::AlignVCenter);
    return;
  }
  auto* h = new QHBoxLayout;
  h->setContentsMargins(0, 0, 0, 0);
  for (std::size_t i = 0; i < items.size(); ++i) h->addWidget(items[i], stretch_first && i == 0 ? 1 : 0);
  if (!stretch_first) h->addStretch(1);
  g->addLayout(h, row, col, 1, span);
}

// Lays the rows of one block out in a grid: a label column and a field
// column, twice where a run of narrow rows is long and `two` allows it.
void grid_rows(const std::vector<Row>& rows, QGridLayout* g, bool two_allowed) {
  // The runs of narrow rows long enough for two columns.
  std::vector<int> second(rows.size(), -1);  // row index: its place in the second column's run, else -1
  bool two = false;
  for (std::size_t i = 0; two_allowed && i < rows.size();) {
    std::size_t j = i;
    while (j < rows.size() && rows[j].narrow()) ++j;
    const std::size_t n = j - i;
    if (n >= static_cast<std::size_t>(Two_Column_Rows)) {
      two = true;
      const std::size_t half = (n + 1) / 2;
      for (std::size_t k = i + half; k < j; ++k) second[k] = static_cast<int>(k - i - half);
    }
    i = j == i ? i + 1 : j;
  }
  const int span = two ? 5 : 2;
  int r = 0;          // the next free row of the grid
  int run_start = 0;  // the grid row where the current run of narrow rows began
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& row = rows[i];
    if (row.narrow() && (i == 0 || !rows[i - 1].narrow())) run_start = r;
    const bool right = second[i] >= 0;
    const int at = right ? run_start + second[i] : r;
    const int col = right ? 3 : 0;
    switch (row.kind) {
      case Row::Pair:
        if (row.label != nullptr) g->addWidget(row.label, at, col, Qt::AlignVCenter);
        add_row(g, row.items, row.items.front()->maximumWidth() >= QWIDGETSIZE_MAX, at, col + 1, 1);
        break;
      case Row::Line: add_row(g, row.items, false, at, col, 2); break;
      case Row::Wide:
        if (row.label != nullptr) {
          g->addWidget(row.label, r, 0, 1, span);
          ++r;
        }
        g->addWidget(row.items.front(), r, 0, 1, span);
        break;
      case Row::Buttons: add_row(g, row.items, false, r, 0, span); break;
      case Row::Table: {
        auto* t = new QGridLayout;
        t->setContentsMargins(0, 0, 0, 0);
        t->setHorizontalSpacing(8);
        for (std::size_t c = 0; c < row.headers.size(); ++c)
          if (row.headers[c] != nullptr) t->addWidget(row.headers[c], 0, static_cast<int>(c), Qt::AlignBottom);
        for (std::size_t i = 0; i < row.items.size(); ++i) {
          // A blank label of a table is a colour swatch: wide enough to see.
          if (auto* l = qobject_cast<QLabel*>(row.items[i]); l != nullptr && l->text().trimmed().isEmpty())
            l->setMinimumWidth(2 * l->fontMetrics().height());
          t->addWidget(row.items[i], 1 + row.cells[i] / row.columns, row.cells[i] % row.columns);
        }
        t->setColumnStretch(row.columns, 1);
        g->addLayout(t, r, 0, 1, span);
        break;
      }
    }
    if (!right) ++r;
  }
  g->setColumnStretch(1, 1);
  if (two) {
    g->setColumnMinimumWidth(2, 18);
    g->setColumnStretch(4, 1);
  }
}

// Whether a block has a run of narrow rows long enough for two columns.
bool has_long_run(const std::vector<Row>& rows) {
  int run = 0;
  for (const Row& r : rows) {
    run = r.narrow() ? run + 1 : 0;
    if (run >= Two_Column_Rows) return true;
  }
  return false;
}

// The fields of a form in rows and blocks, from their order in the
// resource: a label and the field after it are a pair; buttons, unnamed
// fields and short labels right after a field join its row; check boxes and
// radio buttons have rows of their own (a short radio group one row).
struct Form_Reader {
  const Dialog& d;
  const std::map<int, QWidget*>& widgets;
  const Dialog_Resource* resource;
  QWidget* body;
  std::vector<int> order;  // indices into d.fields, the button row left out
  std::vector<Block> blocks;

  QWidget* w(std::size_t k) const {
    auto it = widgets.find(d.fields[order[k]].res.id);
    return it == widgets.end() ? nullptr : it->second;
  }
  const Field_Resource& res(std::size_t k) const { return d.fields[order[k]].res; }
  Piece piece(std::size_t k) const {
    if (k >= order.size()) return Piece::Group;
    // A label without a caption after a label shows a value: the other's field.
    if (k > 0 && res(k).kind == Field_Kind::Label && res(k).caption.empty() && res(k - 1).kind == Field_Kind::Label &&
        !res(k - 1).caption.empty())
      return Piece::Input;
    return piece_of(res(k));
  }
  // A short field that may follow another on its row.
  bool short_input(std::size_t k) const {
    const Field_Kind f = res(k).kind;
    return piece(k) == Piece::Input && (f == Field_Kind::Text || f == Field_Kind::Integer || f == Field_Kind::Real ||
                                        f == Field_Kind::Spinner || f == Field_Kind::Real_Spinner ||
                                        f == Field_Kind::List || f == Field_Kind::Combo);
  }

  void read() {
    blocks.emplace_back();
    int left = -1;  // fields the open group box still holds; -1 up to the next one
    for (std::size_t k = 0; k < order.size();) {
      if (left == 0) {
        blocks.emplace_back();
        left = -1;
      }
      const Field_Resource& r = res(k);
      if (r.kind == Field_Kind::Group) {
        Block b;
        b.group = static_cast<QGroupBox*>(w(k));
        b.group_id = r.id;
        blocks.push_back(std::move(b));
        left = r.members;
        ++k;
        continue;
      }
      if (r.kind == Field_Kind::Tabs && blocks.back().group != nullptr && left < 0) blocks.emplace_back();
      if (const Table_Resource* t = table_at(k)) {
        const std::size_t used = table_row(k, *t);
        if (left > 0) left = std::max(0, left - static_cast<int>(used));
        k += used;
        continue;
      }
      const std::size_t used = row_at(k, left < 0 ? order.size() - k : static_cast<std::size_t>(left));
      if (left > 0) left -= static_cast<int>(used);
      k += used;
    }
    std::erase_if(blocks, [](const Block& b) { return b.group == nullptr && b.rows.empty(); });
  }

  const Table_Resource* table_at(std::size_t k) const {
    if (resource == nullptr) return nullptr;
    for (const Table_Resource& t : resource->tables)
      if (t.first == order[k]) return &t;
    return nullptr;
  }

  // A table from field k: its fields in their cells under the headers, each
  // named by its column's header, else by the label that begins its row.
  std::size_t table_row(std::size_t k, const Table_Resource& t) {
    Block& b = blocks.back();
    Row row;
    row.kind = Row::Table;
    row.columns = t.columns;
    for (const std::string& h : t.headers) {
      QLabel* l = nullptr;
      if (!h.empty()) {
        l = new QLabel(qs(h), body);
        l->setProperty("qv_header", true);
      }
      row.headers.push_back(l);
    }
    std::map<int, int> starts;  // row of the table: the field that begins it
    std::size_t n = 0;
    while (k + n < order.size() && order[k + n] < t.first + t.count) {
      const int i = order[k + n] - t.first;
      const int cell = t.cells[static_cast<std::size_t>(i)];
      const Field_Resource& r = res(k + n);
      if (cell % t.columns == 0) starts[cell / t.columns] = r.id;
      row.items.push_back(w(k + n));
      row.cells.push_back(cell);
      if (wants_label(r)) {
        ++b.wanting;
        const int col = cell % t.columns;
        const bool header = col < static_cast<int>(t.headers.size()) && !t.headers[static_cast<std::size_t>(col)].empty();
        auto start = starts.find(cell / t.columns);
        if (header) w(k + n)->setProperty(Label_Property, -1 - col);
        else if (start != starts.end() && start->second != r.id) w(k + n)->setProperty(Label_Property, start->second);
        else b.inputs.push_back(r.id);
      }
      ++n;
    }
    b.rows.push_back(std::move(row));
    return std::max<std::size_t>(n, 1);
  }

  // Reads one row from field k, taking at most `room` fields; returns how many.
  std::size_t row_at(std::size_t k, std::size_t room) {
    Block& b = blocks.back();
    // A row ends before a table: the table's first field begins its own.
    std::size_t end = k + room;
    for (std::size_t j = k + 1; j < end; ++j)
      if (table_at(j) != nullptr) {
        end = j;
        break;
      }
    Row row;
    std::size_t n = 1;
    switch (piece(k)) {
      case Piece::Label:
        if (k + 1 < end && piece(k + 1) == Piece::Input) {
          row.kind = Row::Pair;
          row.label = w(k);
          row.items.push_back(w(k + 1));
          label(w(k), w(k + 1), res(k).id, res(k + 1));
          if (wants_label(res(k + 1))) ++b.wanting;
          n = 2 + trailers(k + 2, end, row, res(k).id);
        } else if (k + 1 < end && piece(k + 1) == Piece::Wide) {
          row.kind = Row::Wide;
          row.label = w(k);
          row.items.push_back(w(k + 1));
          label(w(k), w(k + 1), res(k).id, res(k + 1));
          if (wants_label(res(k + 1))) ++b.wanting;
          n = 2;
        } else {
          row.kind = Row::Line;
          row.items.push_back(w(k));
        }
        break;
      case Piece::Input:
        row.kind = Row::Pair;
        row.items.push_back(w(k));
        if (wants_label(res(k))) {
          b.inputs.push_back(res(k).id);
          ++b.wanting;
        }
        n = 1 + trailers(k + 1, end, row, 0);
        break;
      case Piece::Wide:
        row.kind = Row::Wide;
        row.items.push_back(w(k));
        if (wants_label(res(k))) {
          b.inputs.push_back(res(k).id);
          ++b.wanting;
        }
        break;
      case Piece::Choice: {
        // A check box or radio button with a field after it names the field.
        if (k + 1 < end && piece(k + 1) == Piece::Input) {
          row.kind = Row::Pair;
          row.label = w(k);
          row.items.push_back(w(k + 1));
          if (wants_label(res(k + 1))) {
            w(k + 1)->setProperty(Label_Property, res(k).id);
            ++b.wanting;
          }
          n = 2 + trailers(k + 2, end, row, res(k).id);
          break;
        }
        // A radio group of a few short buttons is one row, a longer one rows
        // of a few each; check boxes have rows of their own.
        row.kind = Row::Line;
        row.items.push_back(w(k));
        if (res(k).kind != Field_Kind::Radio) break;
        std::size_t first = k;  // the group's first button
        while (first > 0 && !res(first).group && piece(first - 1) == Piece::Choice &&
               res(first - 1).kind == Field_Kind::Radio)
          --first;
        std::size_t last = k + 1;
        while (last < end && piece(last) == Piece::Choice && res(last).kind == Field_Kind::Radio && !res(last).group) ++last;
        const std::size_t count = last - first;
        const std::size_t per_row = (count + (count + Radios_In_Row - 1) / Radios_In_Row - 1) /
                                    ((count + Radios_In_Row - 1) / Radios_In_Row);
        int width = w(k)->sizeHint().width();
        while (n < per_row && k + n < last && width + w(k + n)->sizeHint().width() + 12 <= Widest_List) {
          width += w(k + n)->sizeHint().width() + 12;
          row.items.push_back(w(k + n));
          ++n;
        }
        break;
      }
      case Piece::Button: {
        // Buttons side by side, each with the swatch or note after it.
        row.kind = Row::Buttons;
        std::size_t j = k;
        while (j < end && piece(j) == Piece::Button) {
          row.items.push_back(w(j++));
          if (j < end && piece(j) == Piece::Label && (j + 1 >= end || piece(j + 1) != Piece::Input)) row.items.push_back(w(j++));
        }
        n = j - k;
        break;
      }
      case Piece::Group: break;  // read() takes group boxes
    }
    b.rows.push_back(std::move(row));
    return n;
  }

  // The buttons, unnamed fields and short labels that follow a field on its
  // row; `named_by` names the unnamed ones (0 none).
  std::size_t trailers(std::size_t k, std::size_t end, Row& row, int named_by) {
    std::size_t n = 0;
    int inputs = 0;
    while (k + n < end && row.items.size() < 6) {
      const Piece p = piece(k + n);
      if (p == Piece::Button) {
        // Several buttons after a labelled field are a row of their own.
        if (row.label != nullptr && k + n + 1 < end && piece(k + n + 1) == Piece::Button) break;
        // "[ 0.5 ] [Set X-Shift]": the button after an unnamed field names it.
        QWidget* first = row.items.front();
        if (row.label == nullptr && !first->property(Label_Property).isValid()) {
          const int id = first->property("qv_field").toInt();
          if (std::find(blocks.back().inputs.begin(), blocks.back().inputs.end(), id) != blocks.back().inputs.end()) {
            first->setProperty(Label_Property, res(k + n).id);
            std::erase(blocks.back().inputs, id);
          }
        }
        row.items.push_back(w(k + n));
        ++n;
        break;  // a button ends the row
      } else if (short_input(k + n) && inputs < 4) {
        row.items.push_back(w(k + n));
        ++inputs;
        if (wants_label(res(k + n))) {
          ++blocks.back().wanting;
          if (named_by != 0) w(k + n)->setProperty(Label_Property, named_by);
          else blocks.back().inputs.push_back(res(k + n).id);
        }
      } else if (p == Piece::Label && res(k + n).caption.rfind(":", 0) == 0) {
        // ": peak_threshold" after a field names it.
        row.items.push_back(w(k + n));
        for (QWidget* f : row.items)
          if (!f->property(Label_Property).isValid()) {
            const int id = f->property("qv_field").toInt();
            const Field* field = nullptr;
            for (const Field& x : d.fields)
              if (x.res.id == id) field = &x;
            if (field != nullptr && wants_label(field->res)) {
              f->setProperty(Label_Property, res(k + n).id);
              std::erase(blocks.back().inputs, id);
            }
          }
      } else if (p == Piece::Label && (k + n + 1 >= end || (piece(k + n + 1) != Piece::Input && piece(k + n + 1) != Piece::Wide))) {
        row.items.push_back(w(k + n));
      } else {
        break;
      }
      ++n;
    }
    return n;
  }

  static void label(QWidget* l, QWidget* f, int label_id, const Field_Resource& field) {
    static_cast<QLabel*>(l)->setBuddy(f);
    if (wants_label(field)) f->setProperty(Label_Property, label_id);
  }
};

// Blocks in two columns, the first k in the left one, splitting their
// heights most evenly.
std::size_t column_split(const std::vector<int>& heights) {
  int total = 0;
  for (int h : heights) total += h;
  std::size_t best = 1;
  int best_max = total;
  int left = 0;
  for (std::size_t k = 1; k < heights.size(); ++k) {
    left += heights[k - 1];
    const int m = std::max(left, total - left);
    if (m < best_max) {
      best_max = m;
      best = k;
    }
  }
  return best;
}

// A grid's height for `rows` rows below its header.
int grid_height(const QTableWidget* g, int rows) {
  return 2 * g->frameWidth() + g->horizontalHeader()->sizeHint().height() +
         rows * g->verticalHeader()->defaultSectionSize() + 2;
}

// The width of the numbers an edit format writes ("(f10.4)": 10), else `otherwise`.
int format_width(const std::string& format, int otherwise) {
  std::size_t i = 0;
  while (i < format.size() && !std::isdigit(static_cast<unsigned char>(format[i]))) ++i;
  int n = 0;
  while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i])) && n < 1000) n = 10 * n + (format[i++] - '0');
  return n > 0 ? n : otherwise;
}

// The narrowest width at which a word-wrapped text is no higher than `h`.
int wrapped_width(const QFontMetrics& fm, const QString& text, int h, int from) {
  const int single = fm.horizontalAdvance(text) + 2;
  auto height_at = [&](int w) { return fm.boundingRect(QRect(0, 0, w, 1 << 20), Qt::TextWordWrap, text).height(); };
  if (from >= single || height_at(from) <= h) return from;
  if (height_at(single) > h) return single;
  int lo = from, hi = single;  // height_at(lo) > h >= height_at(hi)
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (height_at(mid) <= h ? hi : lo) = mid;
  }
  return hi;
}

}  // namespace

QSize text_size_needed(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  QStyle* st = w->style();
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (!l->pixmap().isNull()) return l->pixmap().deviceIndependentSize().toSize();
    const QString t = l->buddy() != nullptr ? shown_text(l->text()) : l->text();
    if (t.isEmpty()) return {};
    const int chrome = 2 * l->frameWidth() + 2 * l->margin() + 1;
    if (l->wordWrap()) {
      const int h = l->height() - chrome;
      const int need = wrapped_width(fm, t, h, std::max(1, l->width() - chrome)) + chrome;
      const int high = fm.boundingRect(QRect(0, 0, need - chrome, 1 << 20), Qt::TextWordWrap, t).height();
      return {need, high + chrome};
    }
    int lines = 1 + static_cast<int>(t.count('\n'));
    int wide = 0;
    for (const QString& part : t.split('\n')) wide = std::max(wide, fm.horizontalAdvance(part));
    return {wide + chrome, lines * fm.height()};
  }
  if (auto* c = qobject_cast<const QCheckBox*>(w)) return c->sizeHint();
  if (auto* r = qobject_cast<const QRadioButton*>(w)) return r->sizeHint();
  if (auto* b = qobject_cast<const QPushButton*>(w)) {
    const QString t = shown_text(b->text());
    const int frame = st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    int wide = t.isEmpty() ? 0 : fm.horizontalAdvance(t) + 2 * (st->pixelMetric(QStyle::PM_ButtonMargin, nullptr, w) + frame);
    int high = t.isEmpty() ? 0 : fm.height() + 2 * frame;
    if (!b->icon().isNull()) {
      wide += b->iconSize().width() + (t.isEmpty() ? 2 * frame + 4 : 4);
      high = std::max(high, b->iconSize().height() + 2 * frame);
    }
    return {wide, high};
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    const QString t = shown_text(g->title());
    return {t.isEmpty() ? 0 : fm.horizontalAdvance(t) + 20, 0};
  }
  if (auto* c = qobject_cast<const QComboBox*>(w)) {
    if (c->isEditable()) return {};
    int wide = 0;
    for (int i = 0; i < c->count(); ++i) wide = std::max(wide, fm.horizontalAdvance(c->itemText(i)));
    QStyleOptionComboBox o;
    o.initFrom(c);
    const QSize box = st->sizeFromContents(QStyle::CT_ComboBox, &o, QSize(wide, fm.height()), w);
    return {std::min(box.width(), Widest_List), 0};
  }
  if (auto* t = qobject_cast<const QTabWidget*>(w)) return t->sizeHint();
  if (auto* g = qobject_cast<const QTableWidget*>(w))
    return {0, grid_height(g, Grid_Rows_Shown) + st->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, w)};
  return {};
}

int Dialog_View::px_x(double du) const { return static_cast<int>(std::lround(du * du_x_)); }
int Dialog_View::px_y(double du) const { return static_cast<int>(std::lround(du * du_y_)); }

QSize Dialog_View::sizeHint() const {
  if (placed_ && role_ == View_Role::Page) return placed_size_;
  return QWidget::sizeHint();
}

QSize Dialog_View::minimumSizeHint() const {
  if (placed_ && role_ == View_Role::Page) return placed_size_;
  return QWidget::minimumSizeHint();
}

QSize Dialog_View::whole_size() const {
  if (body_ == nullptr) return QWidget::sizeHint();
  QSize s = placed_ ? placed_size_ : body_->sizeHint().expandedTo(body_->minimumSizeHint());
  if (button_row_ != nullptr) s.rheight() += button_row_->sizeHint().height();
  if (scroll_ != nullptr) s += QSize(2 * scroll_->frameWidth(), 2 * scroll_->frameWidth());
  return s;
}

QSize Dialog_View::fitted_size(QSize most) const {
  QSize s = whole_size();
  const bool down = s.height() > most.height(), across = s.width() > most.width();
  if (scroll_ != nullptr) {
    if (down) s.rwidth() += scroll_->verticalScrollBar()->sizeHint().width();
    if (across) s.rheight() += scroll_->horizontalScrollBar()->sizeHint().height();
  }
  return s.boundedTo(most);
}

void Dialog_View::lay_out(Dialog& d) {
  int with_place = 0, without = 0;
  for (const Field& f : d.fields) (f.res.has_place ? with_place : without) += 1;
  placed_ = with_place > 0 && without == 0;
  for (auto& [id, w] : fields_) {
    guard_wheel(w);
    if (auto* g = qobject_cast<QTableWidget*>(w)) {
      g->verticalHeader()->setDefaultSectionSize(g->fontMetrics().height() + 8);
      g->setMinimumHeight(grid_height(g, Grid_Rows_Shown));
    }
  }
  if (role_ != View_Role::Page) {
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setFocusPolicy(Qt::NoFocus);  // the focus goes to the first field
  }
  if (placed_) {
    place_fields(d);
    order_tabs_by_place();
  } else {
    form_fields(d);
  }
  if (scroll_ != nullptr) {
    scroll_->setWidget(body_);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(scroll_, 1);
    if (button_row_ != nullptr) outer->addWidget(button_row_);
  }
}

// ---- Placed fields ----------------------------------------------------------

void Dialog_View::place_fields(const Dialog& d) {
  struct Item {
    QWidget* w;
    Field_Kind kind;
    double x0, y0, x1, y1;  // pixels at the resource's places
    QRect at;               // grown
  };
  std::vector<Item> items;
  for (const Field& f : d.fields) {
    QWidget* w = field(f.res.id);
    if (w == nullptr) continue;
    if (auto* l = qobject_cast<QLabel*>(w); l != nullptr && f.res.kind == Field_Kind::Label)
      l->setWordWrap(px_y(f.res.height) >= 2 * l->fontMetrics().height());
    items.push_back({w, f.res.kind, f.res.x * du_x_, f.res.y * du_y_, (f.res.x + f.res.width) * du_x_,
                     (f.res.y + f.res.height) * du_y_, {}});
  }
  double right = d.ext.width * du_x_, bottom = d.ext.height * du_y_;
  if (d.ext.width <= 0 || d.ext.height <= 0) {
    for (const Item& it : items) {
      right = std::max(right, it.x1 + 7 * du_x_);
      bottom = std::max(bottom, it.y1 + 7 * du_y_);
    }
  }
  // Growing: a control narrower than its text widens at its right edge, and
  // everything from there on moves right by as much (likewise down); group
  // boxes and the dialog spanning that edge widen with it.
  using Inserts = std::vector<std::pair<double, double>>;
  auto map = [](const Inserts& ins, double p) {
    double m = p;
    for (const auto& [at, extra] : ins)
      if (at <= p + 1e-6) m += extra;
    return m;
  };
  auto grow = [&](bool across) {
    Inserts ins;
    std::vector<const Item*> by_edge;
    for (const Item& it : items) by_edge.push_back(&it);
    std::sort(by_edge.begin(), by_edge.end(),
              [&](const Item* a, const Item* b) { return (across ? a->x1 : a->y1) < (across ? b->x1 : b->y1); });
    for (const Item* it : by_edge) {
      // The control at its size in the resource, to measure a wrapped label.
      const double a0 = across ? it->x0 : it->y0, a1 = across ? it->x1 : it->y1;
      if (across) it->w->resize(std::max(1, static_cast<int>(std::lround(a1 - a0))),
                                std::max(1, static_cast<int>(std::lround(it->y1 - it->y0))));
      const QSize need = text_size_needed(it->w);
      const int want = across ? need.width() : need.height();
      const double have = map(ins, a1) - map(ins, a0);
      if (want > have + 0.5) ins.emplace_back(a1, want - have);
    }
    return ins;
  };
  const Inserts in_x = grow(true);
  const Inserts in_y = grow(false);
  for (Item& it : items) {
    const int x = static_cast<int>(std::lround(map(in_x, it.x0)));
    const int y = static_cast<int>(std::lround(map(in_y, it.y0)));
    it.at = QRect(x, y, std::max(1, static_cast<int>(std::lround(map(in_x, it.x1))) - x),
                  std::max(1, static_cast<int>(std::lround(map(in_y, it.y1))) - y));
  }
  placed_size_ = QSize(static_cast<int>(std::lround(map(in_x, right))), static_cast<int>(std::lround(map(in_y, bottom))));
  // A group box holds the fields that lie inside it (the smallest one that
  // does): they move with it and are its children, not its neighbours.
  std::vector<QWidget*> parent_of(items.size(), body_);
  std::vector<QPoint> origin(items.size(), QPoint(0, 0));
  for (std::size_t i = 0; i < items.size(); ++i) {
    long best = -1;
    for (std::size_t j = 0; j < items.size(); ++j) {
      if (i == j || items[j].kind != Field_Kind::Group || !items[j].at.contains(items[i].at)) continue;
      if (items[j].at == items[i].at && j > i) continue;  // two equal boxes: the earlier holds the later
      const long area = static_cast<long>(items[j].at.width()) * items[j].at.height();
      if (best < 0 || area < best) {
        best = area;
        parent_of[i] = items[j].w;
        origin[i] = items[j].at.topLeft();
      }
    }
  }
  for (std::size_t i = 0; i < items.size(); ++i) {
    QWidget* w = items[i].w;
    if (w->parentWidget() != parent_of[i]) {
      const bool shown = !w->isHidden();
      w->setParent(parent_of[i]);
      w->setVisible(shown);
    }
    w->setGeometry(items[i].at.translated(-origin[i]));
  }
  // Groups behind, so a field overlapping a box's edge still shows whole.
  for (Item& it : items)
    if (it.kind == Field_Kind::Group) it.w->lower();
  if (role_ == View_Role::Page) {
    setMinimumSize(placed_size_);
    updateGeometry();
  } else if (body_ != nullptr) {
    body_->setMinimumSize(placed_size_);
  }
  name_placed_fields(d);
}

// The label of every placed field that wants one: a label, check box or
// radio button just left of it on its line (nothing between them) or just
// above it; else the label of the field just left of it on its line (the
// components of one value); else a captioned group box in which it is the
// only such field; else the dialog itself when it is the dialog's only one.
void Dialog_View::name_placed_fields(const Dialog& d) {
  struct Box {
    const Field_Resource* r;
    QRect at;  // dialog units
  };
  std::vector<Box> boxes;
  for (const Field& f : d.fields) boxes.push_back({&f.res, QRect(f.res.x, f.res.y, f.res.width, f.res.height)});
  auto same_line = [](const QRect& a, const QRect& b) { return a.top() < b.bottom() && a.bottom() > b.top(); };
  auto names = [](const Field_Resource& r) {
    return (r.kind == Field_Kind::Label && !r.caption.empty()) || r.kind == Field_Kind::Check ||
           r.kind == Field_Kind::Radio || (r.kind == Field_Kind::Picture && r.bitmap != 0);
  };
  std::map<int, int> label_of;  // field: the field that names it
  std::vector<const Box*> wanting;
  for (const Box& b : boxes)
    if (field_wants_label(*b.r)) wanting.push_back(&b);
  std::sort(wanting.begin(), wanting.end(), [](const Box* a, const Box* b) { return a->at.left() < b->at.left(); });
  for (const Box* f : wanting) {
    const QRect& me = f->at;
    int best = 0, best_gap = 1 << 30;
    for (const Box& n : boxes) {
      if (!names(*n.r)) continue;
      int gap = -1;
      if (same_line(n.at, me) && n.at.right() <= me.left() + 2 && me.left() - n.at.right() <= 200) {
        gap = me.left() - n.at.right();
        for (const Box& g : boxes)
          if (&g != &n && g.r != f->r && g.r->kind != Field_Kind::Group && same_line(g.at, me) &&
              g.at.left() >= n.at.right() - 2 && g.at.right() <= me.left() + 2)
            gap = -1;  // another control lies between them
      } else if (n.at.bottom() <= me.top() + 2 && me.top() - n.at.bottom() <= 6 && n.at.left() < me.right() &&
                 n.at.right() > me.left()) {
        gap = 100 + me.top() - n.at.bottom();
      }
      if (gap >= 0 && gap < best_gap) {
        best_gap = gap;
        best = n.r->id;
      }
    }
    if (best == 0) {
      // The field just left of it on its line, already named.
      for (const Box& n : boxes) {
        auto it = label_of.find(n.r->id);
        if (it == label_of.end() || !same_line(n.at, me) || n.at.right() > me.left() + 2 || me.left() - n.at.right() > 12)
          continue;
        best = it->second;
      }
    }
    if (best != 0) label_of[f->r->id] = best;
  }
  // Then what is left: a captioned group box in which it is the only field
  // left without a name, or the dialog when it is its only one.
  std::vector<const Box*> left;
  for (const Box* f : wanting)
    if (label_of.count(f->r->id) == 0) left.push_back(f);
  for (const Box* f : left) {
    for (const Box& g : boxes) {
      if (g.r->kind != Field_Kind::Group || g.r->caption.empty() || !g.at.contains(f->at)) continue;
      int held = 0;
      for (const Box* o : left) held += g.at.contains(o->at) ? 1 : 0;
      if (held == 1) label_of[f->r->id] = g.r->id;
    }
    if (label_of.count(f->r->id) == 0 && left.size() == 1 && wanting.size() == 1) label_of[f->r->id] = d.id;
  }
  for (const auto& [id, by] : label_of) {
    QWidget* w = field(id);
    if (w == nullptr) continue;
    w->setProperty(Label_Property, by);
    if (auto* l = qobject_cast<QLabel*>(field(by)); l != nullptr && l->buddy() == nullptr) l->setBuddy(w);
  }
}

// The Tab key follows the places: row by row, left to right.
void Dialog_View::order_tabs_by_place() {
  std::vector<QWidget*> chain;
  for (auto& [id, w] : fields_)
    if (w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
  auto top_left = [this](QWidget* w) { return w->mapTo(body_, QPoint(0, 0)); };
  const int band = std::max(4, fontMetrics().height() / 2);
  std::sort(chain.begin(), chain.end(), [&](QWidget* a, QWidget* b) {
    const QPoint pa = top_left(a), pb = top_left(b);
    if (pa.y() / band != pb.y() / band) return pa.y() < pb.y();
    return pa.x() < pb.x();
  });
  for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ---- Forms ----------------------------------------------------------------

void Dialog_View::form_fields(const Dialog& d) {
  // The dialog's own buttons: its last push buttons, from OK or Cancel on
  // when it has them, in a row at the bottom of a dialog's window.
  std::size_t first_button = d.fields.size();
  if (role_ != View_Role::Page) {
    std::size_t k = d.fields.size();
    while (k > 0 && d.fields[k - 1].res.kind == Field_Kind::Button) --k;
    bool own = false;  // the run holds OK or Cancel
    for (std::size_t j = k; j < d.fields.size(); ++j)
      if (d.fields[j].res.id == Button_Ok || d.fields[j].res.id == Button_Cancel) {
        k = j;
        own = true;
        break;
      }
    // Else a button right after a field acts on that field and stays with it.
    if (!own && k > 1 && k < d.fields.size() && piece_of(d.fields[k - 1].res) == Piece::Input &&
        d.fields[k - 2].res.kind != Field_Kind::Label)
      ++k;
    first_button = k;
  }
  Form_Reader reader{d, fields_, guikit::detail::kit().resources.find_dialog(d.id), body_, {}, {}};
  for (std::size_t i = 0; i < first_button; ++i)
    if (field(d.fields[i].res.id) != nullptr) reader.order.push_back(static_cast<int>(i));
  reader.read();
  // Multi-line texts, lists and trees show a few lines at least.
  for (const Field& f : d.fields) {
    QWidget* w = field(f.res.id);
    if (w == nullptr) continue;
    const int line = w->fontMetrics().height();
    if (qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QListWidget*>(w) || qobject_cast<QTreeWidget*>(w))
      w->setMinimumHeight(5 * line);
    if (f.res.has_place && f.res.kind == Field_Kind::Picture) w->setMinimumSize(px_x(f.res.width), px_y(f.res.height));
    if (auto* g = qobject_cast<QTableWidget*>(w)) {
      g->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
      const int rows = std::clamp(f.res.rows, Grid_Rows_Shown, Grid_Rows_Preferred);
      g->setMinimumHeight(grid_height(g, rows) + g->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, g));
    }
    if (auto* c = qobject_cast<QComboBox*>(w)) c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A text field as wide as its longest text, within reason; a number
    // field as its edit format.
    const int avg = w->fontMetrics().averageCharWidth();
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      const bool number = f.res.kind == Field_Kind::Integer || f.res.kind == Field_Kind::Real;
      const int chars = number ? format_width(f.res.format, 10) : f.res.max_length > 0 ? f.res.max_length : 20;
      const int wide = std::clamp(chars, 4, 30) * avg + 12;
      if (f.res.shown_chars > 0) e->setMinimumWidth(f.res.shown_chars * avg + 12);
      else if (number || chars <= 12) e->setFixedWidth(wide);
      else e->setMinimumWidth(wide);
    }
    if (auto* sb = qobject_cast<QAbstractSpinBox*>(w))
      sb->setFixedWidth(std::max(sb->sizeHint().width(), std::clamp(format_width(f.res.format, 8), 4, 20) * avg + 40));
  }
  // The blocks: a group box with a grid of its rows, or the rows alone.
  std::vector<QWidget*> block_widgets;
  auto build = [&](Block& b, QWidget* holder, bool two) {
    delete holder->layout();
    auto* g = new QGridLayout(holder);
    if (b.group == nullptr) g->setContentsMargins(0, 0, 0, 0);
    grid_rows(b.rows, g, two);
  };
  for (Block& b : reader.blocks) {
    QWidget* holder = b.group != nullptr ? static_cast<QWidget*>(b.group) : new QWidget(body_);
    build(b, holder, false);
    // A captioned group box holding one field that wants a label names it.
    if (b.group != nullptr && !b.group->title().isEmpty() && b.wanting == 1 && b.inputs.size() == 1)
      if (QWidget* w = field(b.inputs.front())) w->setProperty(Label_Property, b.group_id);
    block_widgets.push_back(holder);
  }
  std::vector<Block*> block_of(block_widgets.size(), nullptr);
  for (std::size_t i = 0; i < reader.blocks.size(); ++i) block_of[i] = &reader.blocks[i];
  // A dialog's only field that wants a label is named by the dialog.
  {
    std::vector<QWidget*> wanting;
    for (const Field& f : d.fields)
      if (field_wants_label(f.res))
        if (QWidget* w = field(f.res.id)) wanting.push_back(w);
    if (wanting.size() == 1 && !wanting.front()->property(Label_Property).isValid())
      wanting.front()->setProperty(Label_Property, d.id);
  }
  // Groups of an empty body (a group box with no member) still show.
  for (const Field& f : d.fields)
    if (f.res.kind == Field_Kind::Group)
      if (QWidget* w = field(f.res.id); w != nullptr && w->layout() == nullptr) {
        block_widgets.push_back(w);
        block_of.push_back(nullptr);
      }
  // One column of blocks while the screen is high enough; else two columns
  // of blocks where they fit across it, else the long runs of rows in two
  // columns; what is still too high scrolls.
  const QRect room = available_area(nullptr);
  const int room_h = (room.height() - frame_allowance().height() - 60) * (role_ == View_Role::Page ? 3 : 4) / 5;
  const int room_w = room.width() - frame_allowance().width() - 40;
  auto heights = [&] {
    std::vector<int> h;
    for (QWidget* b : block_widgets) h.push_back(b->sizeHint().height() + 6);
    return h;
  };
  std::vector<int> high = heights();
  int total = 0;
  for (int h : high) total += h;
  auto* top = new QVBoxLayout(body_);
  std::size_t split = 0;  // blocks in the left column; 0: one column
  if (total > room_h) {
    if (block_widgets.size() >= 2) {
      const std::size_t k = column_split(high);
      int w_left = 0, w_right = 0;
      for (std::size_t i = 0; i < block_widgets.size(); ++i) {
        int& side = i < k ? w_left : w_right;
        side = std::max(side, block_widgets[i]->sizeHint().width());
      }
      if (w_left + w_right <= room_w) split = k;
    }
    if (split == 0)
      for (std::size_t i = 0; i < block_widgets.size(); ++i)
        if (block_of[i] != nullptr && has_long_run(block_of[i]->rows)) build(*block_of[i], block_widgets[i], true);
  }
  if (split > 0) {
    auto* columns = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    for (std::size_t i = 0; i < block_widgets.size(); ++i) (i < split ? left : right)->addWidget(block_widgets[i]);
    left->addStretch(1);
    right->addStretch(1);
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    top->addLayout(columns);
  } else {
    for (QWidget* b : block_widgets) top->addWidget(b);
  }
  top->addStretch(1);
  if (role_ == View_Role::Page) top->setContentsMargins(6, 6, 6, 6);
  // The button row, right-aligned.
  if (first_button < d.fields.size()) {
    button_row_ = new QWidget(this);
    auto* h = new QHBoxLayout(button_row_);
    h->addStretch(1);
    for (std::size_t j = first_button; j < d.fields.size(); ++j)
      if (QWidget* b = field(d.fields[j].res.id)) {
        b->setParent(button_row_);
        h->addWidget(b);
      }
  }
}

}  // namespace qv::guikit_qt::detail
