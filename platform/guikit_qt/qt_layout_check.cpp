// The checks of the screen that the Qt backend gives the session: the
// layout of every window and dialog (check-layout) and the processor time
// of an idle program (expect-idle).
#include <time.h>

#include <cstdio>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <set>

#include "platform/guikit/controls_internal.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit_qt/qt_dialog_view.h"
#include "platform/guikit_qt/qt_internal.h"
#include "platform/guikit_session/session.h"

namespace qv::guikit_qt::detail {

using namespace guikit;
using guikit::detail::Dialog;
using guikit::detail::Field;
using guikit::detail::kit;

namespace {

std::string rect_text(const QRect& r) {
  return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
         std::to_string(r.height());
}

bool inside_scroll(const QWidget* w, const QWidget* top) {
  for (const QWidget* p = w->parentWidget(); p != nullptr && p != top; p = p->parentWidget())
    if (qobject_cast<const QScrollArea*>(p) != nullptr) return true;
  return false;
}

// The text a control shows and the room it has for it, both in pixels; an
// empty text when the control shows none.
struct Text_Room {
  QString text;
  int need_w = 0, need_h = 0;
  int have_w = 0, have_h = 0;
};

Text_Room text_room(const QWidget* w) {
  Text_Room t;
  const QFontMetrics fm = w->fontMetrics();
  QStyle* st = w->style();
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (!l->pixmap().isNull()) return t;
    t.text = l->buddy() != nullptr ? shown_text(l->text()) : l->text();
    const QRect c = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    t.have_w = c.width();
    t.have_h = c.height();
    if (l->wordWrap()) {
      t.need_w = 0;
      for (const QString& word : t.text.split(' ', Qt::SkipEmptyParts)) t.need_w = std::max(t.need_w, fm.horizontalAdvance(word));
      t.need_h = fm.boundingRect(QRect(0, 0, std::max(1, c.width()), 1 << 20), Qt::TextWordWrap, t.text).height();
    } else {
      for (const QString& part : t.text.split('\n')) t.need_w = std::max(t.need_w, fm.horizontalAdvance(part));
      t.need_h = fm.height() * (1 + static_cast<int>(t.text.count('\n')));
    }
    return t;
  }
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    // The room the style draws the text in.
    t.text = shown_text(b->text());
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    o.icon = b->icon();
    o.iconSize = b->iconSize();
    QStyle::SubElement inner = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(w) != nullptr) inner = QStyle::SE_CheckBoxContents;
    if (qobject_cast<const QRadioButton*>(w) != nullptr) inner = QStyle::SE_RadioButtonContents;
    const QRect room = st->subElementRect(inner, &o, w);
    t.need_w = fm.horizontalAdvance(t.text) + (b->icon().isNull() ? 0 : b->iconSize().width() + 4);
    t.need_h = fm.height();
    t.have_w = room.width();
    t.have_h = room.height();
    return t;
  }
  if (auto* g = qobject_cast<const QGroupBox*>(w)) {
    t.text = shown_text(g->title());
    t.need_w = fm.horizontalAdvance(t.text) + 8;
    t.have_w = g->width();
    return t;
  }
  if (auto* c = qobject_cast<const QComboBox*>(w); c != nullptr && !c->isEditable()) {
    t.text = c->currentText();
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.currentText = t.text;
    const QRect edit = st->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c);
    t.need_w = fm.horizontalAdvance(t.text);
    t.have_w = edit.width() + 2;
    return t;
  }
  return t;
}

// The farthest a label left of its field lies from it, in pixels.
constexpr int Label_Reach = 400;

// A picture a person can tell from the others: more than two colours.
int colours_of(const QImage& img) {
  std::set<QRgb> seen;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      seen.insert(img.pixel(x, y));
      if (seen.size() > 8) return static_cast<int>(seen.size());
    }
  return static_cast<int>(seen.size());
}

class Checker {
 public:
  Checker(std::string program, QString directory) : program_(std::move(program)), directory_(std::move(directory)) {}

  const std::vector<std::string>& faults() const { return faults_; }
  int windows() const { return windows_; }
  int dialogs() const { return dialogs_; }
  int pages() const { return pages_; }

  // A window of the program, with the content dialogs of its panes.
  void check_frame(int handle, QWidget* frame) {
    const std::string where = "window " + std::to_string(handle);
    ++windows_;
    check_window(frame, where);
    auto* main = qobject_cast<QMainWindow*>(frame);
    if (main != nullptr) {
      for (QStatusBar* bar : main->findChildren<QStatusBar*>())
        if (bar->isVisible()) {
          const int need = bar->fontMetrics().height() + 2;
          if (bar->height() < need)
            fault(where + ": status bar " + std::to_string(bar->height()) + " pixels high, its text needs " +
                  std::to_string(need));
          // Each part shows its text whole.
          int part = 0;
          for (QLabel* l : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            ++part;
            if (!l->isVisible() || l->text().isEmpty()) continue;
            const int wide = l->fontMetrics().horizontalAdvance(l->text());
            if (wide > l->contentsRect().width())
              fault(where + ": status bar part " + std::to_string(part) + ": its text \"" + ss(l->text()) +
                    "\" needs " + std::to_string(wide) + " pixels, it has " + std::to_string(l->contentsRect().width()));
          }
        }
      for (QToolBar* bar : main->findChildren<QToolBar*>()) check_toolbar(bar, where);
    }
    for (int pane = 0; pane < 3; ++pane)
      if (auto* v = dynamic_cast<Dialog_View*>(pane_content(handle, pane))) {
        const std::string in = where + " pane " + std::to_string(pane) + ": dialog " + std::to_string(v->id());
        check_scrolling(v, frame, in);
        check_fields(v, in, frame);
      }
    save(frame, "window_" + std::to_string(handle));
  }

  // A dialog shown on its own, every page of its tab controls in turn.
  void check_dialog(Dialog_View* v) {
    const std::string where = "dialog " + std::to_string(v->id());
    ++dialogs_;
    check_window(v, where);
    check_scrolling(v, v, where);
    check_fields(v, where, v);
    save(v, std::to_string(v->id()));
    for_each_page(v, v, where);
  }

 private:
  void fault(const std::string& what) { faults_.push_back(program_ + ": " + what); }

  void save(QWidget* w, const std::string& name) {
    if (directory_.isEmpty()) return;
    w->grab().save(directory_ + "/" + qs(name) + ".png", "PNG", 80);
  }

  void check_window(QWidget* w, const std::string& where) {
    const QRect room = available_area(w);
    const QRect at = w->frameGeometry();
    if (!room.contains(at))
      fault(where + ": the window (" + rect_text(at) + ") reaches past the screen's free area (" + rect_text(room) + ")");
  }

  // A dialog scrolls only down, and only where the screen has no room for
  // it whole: its window would still fit the free area if it were as high
  // as the fields. Fields that scroll across are cut at the window's edge
  // whatever the screen's size ("Load IRF fi" at the end of a row), and a
  // person does not look for them there.
  void check_scrolling(Dialog_View* v, QWidget* window, const std::string& where) {
    const QScrollArea* s = v->scroll();
    if (s == nullptr || s->widget() == nullptr || !s->isVisible()) return;
    const QWidget* body = s->widget();
    const QSize need = body->minimumSizeHint().expandedTo(body->minimumSize());
    const QSize short_by = need - s->viewport()->size();
    const QSize room = available_area(window).size() - frame_allowance();
    const QSize now = window->frameGeometry().size();
    if (short_by.width() > 0)
      fault(where + ": the fields scroll across (" + std::to_string(short_by.width()) + " pixels hidden" +
            (now.width() + short_by.width() <= room.width() ? ") though the screen has room for them"
                                                             : "): lay them out narrower"));
    if (short_by.height() > 0 && now.height() + short_by.height() <= room.height())
      fault(where + ": the fields scroll down (" + std::to_string(short_by.height()) +
            " pixels hidden) though the screen has room for them");
  }

  void check_toolbar(QToolBar* bar, const std::string& where) {
    // Every button in view: none behind the extension button while the
    // screen has room for the whole toolbar.
    for (QWidget* ext : bar->findChildren<QWidget*>("qt_toolbar_ext_button", Qt::FindDirectChildrenOnly))
      if (ext->isVisible()) {
        const int short_by = bar->sizeHint().width() - bar->width();
        const int room = available_area(bar).width() - frame_allowance().width();
        if (short_by > 0 && bar->window()->frameGeometry().width() + short_by <= room)
          fault(where + ": the toolbar hides buttons behind its extension button (" + std::to_string(short_by) +
                " pixels short) though the screen has room for them");
      }
    std::vector<QImage> seen;
    for (QAction* a : bar->actions()) {
      if (a->isSeparator() || !a->isVisible()) continue;
      const std::string what = where + ": toolbar button \"" + ss(a->text()) + "\"";
      bool number = !a->toolTip().isEmpty();
      for (const QChar c : a->toolTip()) number = number && c.isDigit();
      if (a->toolTip().isEmpty() || number) fault(what + " has no tooltip");
      if (a->icon().isNull()) {
        fault(what + " has no picture");
        continue;
      }
      const QImage img = a->icon().pixmap(bar->iconSize()).toImage().convertToFormat(QImage::Format_ARGB32);
      if (colours_of(img) < 3) fault(what + ": its picture is a plain square");
      for (const QImage& other : seen)
        if (other == img) fault(what + ": its picture is another button's");
      seen.push_back(img);
    }
  }

  // Every field of a dialog view (and of the page its tab controls show).
  void check_fields(Dialog_View* v, const std::string& where, QWidget* top) {
    const Dialog* d = guikit::detail::find_dialog(v->id());
    if (d == nullptr) return;
    std::map<QWidget*, std::vector<std::pair<int, QWidget*>>> by_parent;
    for (const Field& f : d->fields) {
      QWidget* w = v->field(f.res.id);
      if (w == nullptr || !w->isVisibleTo(top) || !w->isVisible()) continue;
      const std::string me = where + ": field " + std::to_string(f.res.id);
      by_parent[w->parentWidget()].emplace_back(f.res.id, w);
      // Inside its parent, and on the screen unless it scrolls there.
      const QWidget* parent = w->parentWidget();
      if (parent != nullptr && !parent->rect().contains(w->geometry()))
        fault(me + " (" + rect_text(w->geometry()) + ") lies outside its parent (" + rect_text(parent->rect()) + ")");
      if (!inside_scroll(w, top)) {
        const QRect global(w->mapToGlobal(QPoint(0, 0)), w->size());
        const QRect room = available_area(w);
        if (!room.contains(global))
          fault(me + " (" + rect_text(global) + ") lies outside the screen's free area (" + rect_text(room) + ")");
      }
      // A label that shows a value (no caption of its own: a status line, a
      // file name) has room for a line of it while it is still empty.
      if (auto* l = qobject_cast<QLabel*>(w);
          l != nullptr && f.res.caption.empty() && l->text().isEmpty() && l->pixmap().isNull()) {
        const int line = l->fontMetrics().height();
        if (l->contentsRect().height() + 2 < line)
          fault(me + ": it shows no line of text, " + std::to_string(l->contentsRect().height()) +
                " pixels high where a line needs " + std::to_string(line));
      }
      // A text field given its width in characters shows its text whole (a
      // line of numbers that must be read at once).
      if (auto* e = qobject_cast<QLineEdit*>(w); e != nullptr && f.res.shown_chars > 0 && !e->text().isEmpty()) {
        const int need = e->fontMetrics().horizontalAdvance(e->text());
        const int have = e->width() - e->textMargins().left() - e->textMargins().right() - 12;
        if (need > have)
          fault(me + ": its text \"" + ss(e->text()) + "\" needs " + std::to_string(need) + " pixels, it has " +
                std::to_string(have));
      }
      // Its text whole.
      const Text_Room t = text_room(w);
      if (!t.text.isEmpty()) {
        if (t.need_w > t.have_w)
          fault(me + ": its text \"" + ss(t.text) + "\" needs " + std::to_string(t.need_w) + " pixels, it has " +
                std::to_string(t.have_w));
        else if (t.have_h > 0 && t.need_h > t.have_h + 2)
          fault(me + ": its text \"" + ss(t.text) + "\" needs " + std::to_string(t.need_h) + " pixels of height, it has " +
                std::to_string(t.have_h));
      }
      // A grid shows its header and three rows.
      if (auto* g = qobject_cast<QTableWidget*>(w)) {
        if (g->horizontalHeader()->isHidden() || g->horizontalHeader()->height() <= 0)
          fault(me + ": the grid shows no header");
        const int rows = g->viewport()->height() / std::max(1, g->verticalHeader()->defaultSectionSize());
        if (rows < 3) fault(me + ": the grid shows " + std::to_string(rows) + " rows, fewer than three");
        const QFontMetrics hm = g->horizontalHeader()->fontMetrics();
        for (int c = 0; c < g->columnCount(); ++c)
          if (auto* h = g->horizontalHeaderItem(c); h != nullptr && hm.horizontalAdvance(h->text()) + 8 > g->columnWidth(c))
            fault(me + ": the header \"" + ss(h->text()) + "\" of column " + std::to_string(c + 1) + " needs " +
                  std::to_string(hm.horizontalAdvance(h->text()) + 8) + " pixels, it has " +
                  std::to_string(g->columnWidth(c)));
      }
      // A label names every field that needs one, with a text, beside the
      // field or just above it.
      if (field_wants_label(f.res)) check_label(v, w, me, top);
    }
    // Siblings apart.
    for (auto& [parent, list] : by_parent)
      for (std::size_t i = 0; i < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j) {
          const QRect both = list[i].second->geometry().intersected(list[j].second->geometry());
          if (both.width() > 0 && both.height() > 0)
            fault(where + ": fields " + std::to_string(list[i].first) + " and " + std::to_string(list[j].first) +
                  " overlap (" + rect_text(list[i].second->geometry()) + ", " + rect_text(list[j].second->geometry()) + ")");
        }
    // The page each tab control shows now.
    for (const Field& f : d->fields)
      if (auto* tabs = qobject_cast<QTabWidget*>(v->field(f.res.id)); tabs != nullptr && tabs->isVisible())
        if (auto* page = dynamic_cast<Dialog_View*>(tabs->currentWidget()))
          check_fields(page, where + ": page " + std::to_string(page->id()), top);
  }

  // The field's label: a blank one (a colour swatch) names nothing, and a
  // label that lies neither on the field's line beside it nor just above it
  // is no name a person reads as the field's.
  void check_label(Dialog_View* v, QWidget* w, const std::string& me, QWidget* top) {
    const QVariant by = w->property(Label_Property);
    if (!by.isValid()) {
      fault(me + " has no label");
      return;
    }
    QWidget* l = by.toInt() > 0 ? v->field(by.toInt()) : nullptr;
    if (l == nullptr || qobject_cast<QGroupBox*>(l) != nullptr || !l->isVisible()) return;
    QString text;
    if (auto* label = qobject_cast<QLabel*>(l)) {
      if (!label->pixmap().isNull()) return;
      text = shown_text(label->text());
    } else if (auto* b = qobject_cast<QAbstractButton*>(l)) {
      text = shown_text(b->text());
    }
    const std::string name = "field " + std::to_string(by.toInt());
    if (text.trimmed().isEmpty()) {
      fault(me + " has no label (" + name + ", which names it, shows no text)");
      return;
    }
    const QRect lr(l->mapTo(top, QPoint(0, 0)), l->size());
    const QRect fr(w->mapTo(top, QPoint(0, 0)), w->size());
    const int line = w->fontMetrics().height();
    // Beside: left of it, or right of it (": peak_threshold", the button
    // that acts on the field before it).
    const bool beside = lr.top() < fr.bottom() && lr.bottom() > fr.top() &&
                        ((lr.right() <= fr.left() + 2 && fr.left() - lr.right() <= Label_Reach) ||
                         (lr.left() >= fr.right() - 2 && lr.left() - fr.right() <= Label_Reach));
    const bool above = lr.bottom() <= fr.top() + 2 && fr.top() - lr.bottom() <= 2 * line && lr.left() < fr.right() &&
                       lr.right() > fr.left();
    // ... or the field after another of the label's fields on its line
    // (the components of one value).
    bool chained = false;
    if (!beside && !above && lr.top() < fr.bottom() && lr.bottom() > fr.top() && lr.right() <= fr.left())
      if (const Dialog* d = guikit::detail::find_dialog(v->id()))
        for (const Field& g : d->fields) {
          QWidget* o = v->field(g.res.id);
          if (o == nullptr || o == w || !o->isVisible() || o->property(Label_Property) != by) continue;
          const QRect orr(o->mapTo(top, QPoint(0, 0)), o->size());
          chained = chained || (orr.top() < fr.bottom() && orr.bottom() > fr.top() && orr.left() >= lr.right() - 2 &&
                                orr.right() <= fr.left() + 2 && fr.left() - orr.right() <= Label_Reach);
        }
    if (!beside && !above && !chained)
      fault(me + " (" + rect_text(fr) + ") lies away from its label \"" + ss(text) + "\" (" + name + ", " +
            rect_text(lr) + ")");
  }

  // Each other page of every tab control, in turn (and theirs).
  void for_each_page(Dialog_View* v, Dialog_View* top, const std::string& where) {
    Dialog* d = guikit::detail::find_dialog(v->id());
    if (d == nullptr) return;
    for (Field& f : d->fields) {
      if (f.res.kind != Field_Kind::Tabs) continue;
      auto* tabs = qobject_cast<QTabWidget*>(v->field(f.res.id));
      if (tabs == nullptr) continue;
      const int keep = f.ctl.tabs.current;
      for (int i = 0; i < static_cast<int>(f.ctl.tabs.pages.size()); ++i) {
        f.ctl.tabs.current = i;
        show_model();
        auto* page = dynamic_cast<Dialog_View*>(tabs->currentWidget());
        if (page == nullptr) continue;
        if (i != keep) {
          ++pages_;
          check_fields(top, "dialog " + std::to_string(top->id()), top);
          save(top, std::to_string(top->id()) + "_page" + std::to_string(page->id()));
        }
        for_each_page(page, top, where);
      }
      f.ctl.tabs.current = keep;
      show_model();
    }
  }

  std::string program_;
  QString directory_;
  std::vector<std::string> faults_;
  int windows_ = 0, dialogs_ = 0, pages_ = 0;
};

// Shows a dialog of the resources on its own for the check, and puts the
// model back as it was.
struct Shown_For_Check {
  int id = 0;
  bool loaded_here = false;
  bool restore = false;
  bool was_shown = false;
  Dialog_Mode was_mode = Dialog_Mode::Modeless;
  int was_x = -1, was_y = -1;

  explicit Shown_For_Check(int dialog) : id(dialog) {
    auto it = kit().dialogs.find(dialog);
    if (it == kit().dialogs.end()) {
      const int keep = kit().current_dialog;
      const auto history = kit().dialog_history;
      loaded_here = guikit::dialog_load(dialog);
      kit().current_dialog = keep;
      kit().dialog_history = history;
      it = kit().dialogs.find(dialog);
      if (it == kit().dialogs.end()) return;
    } else {
      restore = true;
      was_shown = it->second.shown;
      was_mode = it->second.mode;
      was_x = it->second.x;
      was_y = it->second.y;
    }
    it->second.shown = true;
    it->second.mode = Dialog_Mode::Modeless;
    it->second.x = it->second.y = -1;
    show_model();
  }
  ~Shown_For_Check() {
    auto it = kit().dialogs.find(id);
    if (it == kit().dialogs.end()) return;
    if (restore) {
      it->second.shown = was_shown;
      it->second.mode = was_mode;
      it->second.x = was_x;
      it->second.y = was_y;
    } else if (loaded_here) {
      guikit::detail::release_dialog(id);
      kit().dialogs.erase(id);
    }
    show_model();
  }
};

std::string report(const std::vector<std::string>& faults) {
  if (faults.empty()) return {};
  std::string r = std::to_string(faults.size()) + " layout fault" + (faults.size() == 1 ? "" : "s") + ":";
  for (const auto& f : faults) r += "\n  " + f;
  return r;
}

std::string check_layout(const std::string& directory) { return layout_faults(directory, {}); }

std::string expect_idle(int ms, double max_percent);

}  // namespace

std::string layout_faults(const std::string& directory, const std::vector<int>& dialogs) {
  const QString dir = qs(directory);
  if (!dir.isEmpty() && !QDir().mkpath(dir)) return "cannot make the folder " + directory + " for the pictures";
  show_model();
  Checker c(ss(QCoreApplication::applicationName()), dir);
  for (auto& [handle, w] : kit().windows)
    if (QWidget* f = window_widget(handle); f != nullptr && f->isVisible()) c.check_frame(handle, f);
  const guikit::Kit_Error_State keep_error = kit().error;
  for (const Dialog_Resource& r : kit().resources.dialogs) {
    if (!dialogs.empty() && std::find(dialogs.begin(), dialogs.end(), r.id) == dialogs.end()) continue;
    if (kit().resources.page_host(r.id) != 0) continue;  // with the dialog that holds it
    if (auto it = kit().dialogs.find(r.id); it != kit().dialogs.end() && it->second.ext.window >= 0) continue;
    Shown_For_Check shown(r.id);
    if (auto* v = dynamic_cast<Dialog_View*>(find_dialog_widget(r.id)); v != nullptr && v->isVisible())
      c.check_dialog(v);
  }
  kit().error = keep_error;
  guikit::detail::add_transcript("layout checked: " + std::to_string(c.windows()) + " windows, " +
                                 std::to_string(c.dialogs()) + " dialogs, " + std::to_string(c.pages()) + " pages, " +
                                 std::to_string(c.faults().size()) + " faults");
  return report(c.faults());
}

namespace {

std::string expect_idle(int ms, double max_percent) {
  show_model();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  timespec t0{}, t1{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t0);
  QElapsedTimer wall;
  wall.start();
  // The wait of a program with nothing to do: Qt's events, and the screen
  // brought up to date after each, until the time is up (a clock once a
  // second to look at it).
  QTimer clock;
  clock.start(std::min(ms, 1000));
  while (wall.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    show_model();
  }
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t1);
  const double used = (t1.tv_sec - t0.tv_sec) * 1e3 + (t1.tv_nsec - t0.tv_nsec) / 1e6;
  const double percent = 100.0 * used / static_cast<double>(wall.elapsed());
  char line[120];
  std::snprintf(line, sizeof line, "idle %lld ms: %.2f %% of a processor", static_cast<long long>(wall.elapsed()), percent);
  guikit::detail::add_transcript(line);
  if (percent <= max_percent) return {};
  char buf[160];
  std::snprintf(buf, sizeof buf, "idle for %lld ms, the program used %.1f %% of a processor (%.0f ms)",
                static_cast<long long>(wall.elapsed()), percent, used);
  return buf;
}

constexpr guikit_session::Screen_Checks checks{check_layout, expect_idle};

}  // namespace

void install_layout_checks(bool on) { guikit_session::install_screen_checks(on ? &checks : nullptr); }

}  // namespace qv::guikit_qt::detail
