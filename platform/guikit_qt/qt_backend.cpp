// The Qt backend's windows, panes, editors, menus, toolbars and status bars,
// its session and screen tables, and the poll.
#include "platform/guikit_qt/qt_backend.h"

#include <cairo.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QMoveEvent>
#include <QIcon>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QVariant>
#include <QWheelEvent>
#include <QWindow>
#include <QToolBar>
#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "platform/guikit/controls_internal.h"
#include "platform/guikit_qt/qt_dialog_view.h"
#include "platform/guikit_qt/qt_internal.h"

namespace qv::guikit_qt {

using namespace guikit;
using guikit::detail::kit;
using guikit::detail::View;
using guikit::detail::Window;

namespace detail {

Backend_State& backend() {
  static Backend_State b;
  return b;
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
std::string ss(const QString& s) { return s.toUtf8().toStdString(); }

void act(const std::string&) {}

QPixmap resource_pixmap(int bitmap) {
  static std::map<int, QPixmap> decoded;
  if (bitmap == 0) return {};
  auto it = decoded.find(bitmap);
  if (it != decoded.end()) return it->second;
  QPixmap p;
  if (const Bitmap_Resource* r = kit().resources.find_bitmap(bitmap))
    p.loadFromData(reinterpret_cast<const uchar*>(r->data.data()), static_cast<uint>(r->data.size()));
  return decoded[bitmap] = p;
}

QRect available_area(const QWidget* w) {
  QScreen* s = w != nullptr && w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  return s != nullptr ? s->availableGeometry() : QRect(0, 0, 1280, 800);
}

QSize frame_allowance() { return {16, 40}; }

QPoint fit_into(const QRect& r, const QRect& room) {
  const QSize f = frame_allowance();
  const int x = std::max(room.left(), std::min(r.left(), room.right() + 1 - r.width() - f.width()));
  const int y = std::max(room.top(), std::min(r.top(), room.bottom() + 1 - r.height() - f.height()));
  return {x, y};
}

}  // namespace detail

using namespace detail;

namespace {

// Made once for the life of the process and never deleted: at exit Qt's own
// statics may be gone before it, and a backend started again (the tests)
// reuses it and its connection to the display.
QApplication* app = nullptr;

// ---- Panes --------------------------------------------------------------

int button_number(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::MiddleButton: return 2;
    case Qt::RightButton: return 3;
    default: return 0;
  }
}

int held_keys(Qt::KeyboardModifiers m) {
  return (m & Qt::ControlModifier ? 1 : 0) + (m & Qt::ShiftModifier ? 2 : 0);
}

// One pane (or an unsplit window's client area): its target's picture, its
// editor when one is open, and the mouse.
class Pane : public QWidget {
 public:
  Pane(int window, int pane, QWidget* parent) : QWidget(parent), window_(window), pane_(pane) {
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
  }

  void sync(View& v) {
    if (v.editor.open) {
      if (editor_ == nullptr) {
        editor_ = new QPlainTextEdit(this);
        editor_->setLineWrapMode(QPlainTextEdit::NoWrap);
        editor_->setFont(QFont("Monospace"));
        QObject::connect(editor_, &QPlainTextEdit::textChanged, editor_, [this] { typed(); });
        shown_.clear();
      }
      if (editor_->isReadOnly() == v.editor.editable) editor_->setReadOnly(!v.editor.editable);
      const auto wrap = v.editor.wrapped ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap;
      if (editor_->lineWrapMode() != wrap) editor_->setLineWrapMode(wrap);
      if (editor_->geometry() != rect()) editor_->setGeometry(rect());
      if (!editor_->isVisible()) editor_->show();
      show_text(v.editor.text);
    } else if (editor_ != nullptr) {
      editor_->hide();
    }
    // Repaint only what was drawn on since it was last shown: an idle
    // program repaints nothing.
    const auto* surface = v.target.surface.get();
    if (surface != shown_surface_ || v.target.serial != shown_serial_) {
      shown_surface_ = surface;
      shown_serial_ = v.target.serial;
      update();
    }
  }

  QPlainTextEdit* editor() const { return editor_ != nullptr && editor_->isVisible() ? editor_ : nullptr; }

 protected:
  void paintEvent(QPaintEvent*) override {
    View* v = guikit::detail::find_view(window_, pane_, false);
    QPainter p(this);
    if (v == nullptr || v->target.surface == nullptr) {
      p.fillRect(rect(), Qt::white);
      return;
    }
    cairo_surface_t* s = v->target.surface.get();
    cairo_surface_flush(s);
    // The surface's own memory: opaque ARGB32 is Qt's RGB32, no copy.
    const QImage img(cairo_image_surface_get_data(s), cairo_image_surface_get_width(s),
                     cairo_image_surface_get_height(s), cairo_image_surface_get_stride(s), QImage::Format_RGB32);
    p.drawImage(0, 0, img);
    if (img.width() < width()) p.fillRect(img.width(), 0, width() - img.width(), height(), Qt::white);
    if (img.height() < height()) p.fillRect(0, img.height(), width(), height() - img.height(), Qt::white);
  }
  void resizeEvent(QResizeEvent*) override {
    if (editor_ != nullptr) editor_->setGeometry(rect());
    for (QObject* c : children())
      if (auto* w = qobject_cast<QWidget*>(c); w != nullptr && w != editor_) w->setGeometry(rect());
  }
  void mousePressEvent(QMouseEvent* e) override { mouse(Message_Kind::Mouse_Down, e); }
  void mouseReleaseEvent(QMouseEvent* e) override { mouse(Message_Kind::Mouse_Up, e); }
  void mouseMoveEvent(QMouseEvent* e) override { mouse(Message_Kind::Mouse_Move, e); }
  // One notch of the wheel is a press of button 4 (forward) or 5 (backward).
  void wheelEvent(QWheelEvent* e) override {
    if (!acting() || e->angleDelta().y() == 0) return;
    act(guikit::detail::user_mouse(Message_Kind::Mouse_Down, window_, pane_, e->angleDelta().y() > 0 ? 4 : 5,
                                   e->position().x(), e->position().y(), true, held_keys(e->modifiers())));
  }

 private:
  void mouse(Message_Kind kind, QMouseEvent* e) {
    if (!acting()) return;
    const int b = kind == Message_Kind::Mouse_Move ? 0 : button_number(e->button());
    if (kind != Message_Kind::Mouse_Move && b == 0) return;
    guikit::detail::end_menu_highlight();
    act(guikit::detail::user_mouse(kind, window_, pane_, b, e->position().x(), e->position().y(), true,
                                   held_keys(e->modifiers())));
  }

  // The editor's text follows the model's; appends are appended.
  void show_text(const std::string& text) {
    if (text == shown_) return;
    Sync_Guard g;
    QScrollBar* bar = editor_->verticalScrollBar();
    const bool at_end = bar->value() == bar->maximum();
    if (text.size() > shown_.size() && text.compare(0, shown_.size(), shown_) == 0) {
      QTextCursor c(editor_->document());
      c.movePosition(QTextCursor::End);
      c.insertText(qs(text.substr(shown_.size())));
    } else {
      editor_->setPlainText(qs(text));
    }
    shown_ = text;
    if (at_end) bar->setValue(bar->maximum());
  }

  // What a person types in an editable editor is the model's text at once.
  void typed() {
    if (!acting()) return;
    View* v = guikit::detail::find_view(window_, pane_, false);
    if (v == nullptr || !v->editor.open || !v->editor.editable) return;
    v->editor.text = ss(editor_->toPlainText());
    shown_ = v->editor.text;
  }

  int window_, pane_;
  QPlainTextEdit* editor_ = nullptr;
  std::string shown_;
  const cairo_surface_t* shown_surface_ = nullptr;
  std::uint64_t shown_serial_ = 0;
};

// The client area of a window: one pane, or the two panes of a split.
class Client : public QWidget {
 public:
  Client(int window, QWidget* parent) : QWidget(parent), window_(window) {}

  QSize sizeHint() const override { return model_size_; }

  void sync(Window& w) {
    model_size_ = QSize(w.width, w.height);
    for (int p = 0; p < 3; ++p) {
      const bool used = (p == 0) != w.split;
      if (!used) {
        delete panes_[p];
        panes_[p] = nullptr;
        continue;
      }
      if (panes_[p] == nullptr) {
        panes_[p] = new Pane(window_, p, this);
        panes_[p]->show();
      }
      int vw = 0, vh = 0;
      guikit::detail::view_size(w, p, vw, vh);
      int x = 0, y = 0;
      if (p == 2) (w.split_kind == Split::Left_Right ? x : y) = (w.split_kind == Split::Left_Right ? w.width - vw : w.height - vh);
      if (panes_[p]->geometry() != QRect(x, y, vw, vh)) panes_[p]->setGeometry(x, y, vw, vh);
      panes_[p]->sync(w.views[p]);
      sync_pane_content(window_, p, panes_[p]);
    }
  }

  Pane* pane(int p) const { return p >= 0 && p < 3 ? panes_[p] : nullptr; }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    if (!acting() || e->size() == model_size_ || !e->size().isValid()) return;
    // A person resized the window: the model takes the new client size.
    act(guikit::detail::user_resize(window_, std::max(1, e->size().width()), std::max(1, e->size().height())));
    if (Window* w = guikit::detail::find_window(window_)) {
      Sync_Guard g;
      sync(*w);
    }
  }

 private:
  int window_;
  QSize model_size_;
  QPointer<Pane> panes_[3];
};

// The fields a dialog view shows, as a text: a settled window is refitted
// when they change, not when what they hold does.
std::string shown_fields(const Dialog_View* v) {
  std::string s = std::to_string(v->id()) + ":";
  for (const auto& [id, w] : v->fields())
    if (!w->isHidden()) s += std::to_string(id) + ",";
  return s;
}

// The time a window takes to settle after its first showing, in ms.
constexpr qint64 Settling_Ms = 1500;

// A window: title, menu, toolbars, status bar and the client area.
class Frame : public QMainWindow {
 public:
  explicit Frame(int handle) : handle_(handle) {
    client_ = new Client(handle, this);
    setCentralWidget(client_);
  }

  void sync(Window& w) {
    // A main window with nothing to show (no client area, menu, toolbar or
    // status bar: the root of a program that lives in its dialogs) stays
    // off the screen.
    if (handle_ == Main_Window && w.width <= 1 && w.height <= 1 && w.menu.empty() && !w.ext.status.present &&
        w.ext.toolbars[0].id == 0 && w.ext.toolbars[1].id == 0) {
      if (isVisible()) hide();
      return;
    }
    if (windowTitle() != qs(w.title)) setWindowTitle(qs(w.title));
    sync_menu(w);
    sync_toolbars(w);
    sync_status(w);
    client_->sync(w);
    QSize want(w.width, w.height);
    const bool first = !isVisible();
    if (first) {
      if (w.ext.on_top) setWindowFlag(Qt::WindowStaysOnTopHint, true);
      client_->resize(want);
      adjustSize();
    } else if (client_->size() != want) {
      resize(size() + (want - client_->size()));
    }
    // Inside the screen's free area, title bar and status bar included: a
    // window larger than that opens smaller (or is made smaller when it
    // grows), its client area the rest.
    const QRect room = available_area(this);
    // The bars' share of the window: before the first showing the window's
    // size is what adjustSize() allowed (part of the screen), so it is taken
    // from the bars' hints: the left toolbar across, the layout's hint (which
    // holds the client area's model size) down.
    const int left = toolbars_[1] != nullptr ? toolbars_[1]->sizeHint().width() : 0;
    const QSize bars = first ? QSize(left, std::max(0, sizeHint().height() - client_->sizeHint().height()))
                             : size() - client_->size();
    const QSize most = room.size() - frame_allowance() - bars;
    QSize fit = want;
    // A window that a dialog fills opens large enough to show it whole, and
    // grows when the dialog comes later or grows itself (a split window as
    // wide, one pane above the other, or as high, side by side, as the
    // dialog of a pane needs); a person's resizing is kept otherwise.
    // Once the window has settled on screen (its first moments, while the
    // layout finds its sizes, are over), only a change of the fields a
    // dialog shows refits it: a grid or text that fills with what the
    // program writes scrolls inside its pane, and the window keeps its size
    // and place.
    const bool settled = shown_at_.isValid() && shown_at_.elapsed() > Settling_Ms;
    for (int p = 0; p < 3; ++p) {
      auto* v = dynamic_cast<Dialog_View*>(pane_content(handle_, p));
      if (v == nullptr) continue;
      const std::string shape = shown_fields(v);
      if (fitted_[p] == v && (fitted_size_[p] == v->whole_size() || (settled && fitted_shape_[p] == shape))) continue;
      fitted_[p] = v;
      fitted_size_[p] = v->whole_size();
      fitted_shape_[p] = shape;
      const QSize need = v->fitted_size(most);
      if (!w.split) fit = fit.expandedTo(need);
      else if (w.split_kind == Split::Top_Bottom) fit.setWidth(std::max(fit.width(), need.width()));
      else fit.setHeight(std::max(fit.height(), need.height()));
    }
    // As wide as the top toolbar's buttons, once for each set of them.
    if (toolbars_[0] != nullptr && toolbar_fitted_ != toolbar_shape_[0]) {
      toolbar_fitted_ = toolbar_shape_[0];
      fit.setWidth(std::max(fit.width(), toolbars_[0]->sizeHint().width() - left));
    }
    // The size on screen (a person's resizing, or one settled before) is
    // kept: only what the model asks beyond it is bounded by the free area.
    const bool as_shown = !first && client_->size() == want;
    fit = fit.boundedTo(as_shown ? most.expandedTo(want) : most).expandedTo(QSize(1, 1));
    if (fit != want) {
      if (acting())
        act(guikit::detail::user_resize(handle_, fit.width(), fit.height()));
      else
        guikit::detail::resize_window(w, fit.width(), fit.height());
      want = QSize(w.width, w.height);
      client_->sync(w);
      if (first) {
        client_->resize(want);
        adjustSize();
      } else {
        // The window takes the change and its layout the client area with it,
        // so that the bars' share stays what it is.
        resize(size() + (want - client_->size()));
      }
    }
    // The strip of a dialog above the other pane is as high as the dialog
    // needs (and its scroll bar, when the window is narrower than it),
    // whatever the window's height; the other pane takes the rest.
    if (w.split && w.split_kind == Split::Top_Bottom) {
      int strip = 0;
      if (auto* v = dynamic_cast<Dialog_View*>(pane_content(handle_, 1)))
        strip = v->fitted_size(QSize(w.width, QWIDGETSIZE_MAX)).height();
      if (strip != w.first_pane_pixels) {
        // The program is told (a resize message) whenever the panes change,
        // also when the strip settles after its first showing, so that what
        // it draws in the other pane is drawn at that pane's size.
        w.first_pane_pixels = strip;
        if (acting())
          act(guikit::detail::user_resize(handle_, w.width, w.height));
        else
          guikit::detail::user_resize(handle_, w.width, w.height);
        client_->sync(w);
      }
    }
    if (first) {
      const bool placed = w.ext.x >= 0 && w.ext.y >= 0;
      if (placed) move(fit_into(QRect(QPoint(w.ext.x, w.ext.y), size()), room));
      show();
      shown_at_.start();
      for (qint64 t = 100; t <= Settling_Ms; t += 100) QTimer::singleShot(t, this, [this] { keep_inside(); });
      // adjustSize() keeps a window within part of the screen: the client
      // area gets the size the model asks for.
      if (client_->size() != want) {
        resize(size() + (want - client_->size()));
        // A resize asks the window manager for the client area's place
        // (static gravity): a window asked for at y 0 would open with its
        // title bar above the screen. The place is asked again as the
        // frame's, for the window's final size.
        if (placed && windowHandle() != nullptr)
          windowHandle()->setFramePosition(fit_into(QRect(QPoint(w.ext.x, w.ext.y), size()), room));
      }
    } else if (!room.contains(frameGeometry())) {
      move(fit_into(frameGeometry(), room));
    }
  }

  Client* client() const { return client_; }

 protected:
  void moveEvent(QMoveEvent* e) override {
    QMainWindow::moveEvent(e);
    keep_inside();
  }

  // While the window settles, the window manager's frame comes: a title
  // bar it put above the screen's free area (the client area placed where
  // the frame was asked for) is brought inside it. A manager may do that
  // without moving the client area at all, so the frame is looked at when
  // the window moves and every tenth of a second while it settles.
  void keep_inside() {
    if (!isVisible() || !shown_at_.isValid() || shown_at_.elapsed() > Settling_Ms) return;
    const QRect frame = frameGeometry(), room = available_area(this);
    if (frame == geometry() || room.contains(frame)) return;
    const QPoint at = fit_into(QRect(frame.topLeft(), size()), room);
    if (at != frame.topLeft()) move(at);
  }

  void closeEvent(QCloseEvent* e) override {
    e->ignore();  // the program decides
    if (acting()) act(guikit::detail::user_close(handle_));
  }

 private:
  // The menu is built anew when its items change; states follow the model.
  void sync_menu(Window& w) {
    std::string shape;
    for (const auto& it : w.menu)
      shape += std::to_string(it.res.command) + ":" + std::to_string(it.res.depth) + (it.res.popup ? "p" : "") +
               (it.res.separator ? "s" : "") + ";";
    if (shape != menu_shape_) {
      menu_shape_ = shape;
      build_menu(w);
    }
    for (std::size_t i = 0; i < w.menu.size() && i < menu_actions_.size(); ++i) {
      QAction* a = menu_actions_[i];
      if (a == nullptr) continue;
      const auto& it = w.menu[i];
      if (a->text() != qs(it.res.caption)) a->setText(qs(it.res.caption));
      a->setEnabled(it.enabled);
      if (!it.res.popup && !it.res.separator) {
        a->setCheckable(it.checked);
        a->setChecked(it.checked);
      }
    }
  }

  void build_menu(Window& w) {
    menuBar()->clear();
    menu_actions_.assign(w.menu.size(), nullptr);
    menuBar()->setVisible(!w.menu.empty());
    std::vector<QMenu*> open;  // the popup at each depth
    for (std::size_t i = 0; i < w.menu.size(); ++i) {
      const auto& it = w.menu[i].res;
      open.resize(static_cast<std::size_t>(std::max(0, it.depth)));
      QMenu* in = open.empty() ? nullptr : open.back();
      if (it.separator) {
        menu_actions_[i] = in != nullptr ? in->addSeparator() : menuBar()->addSeparator();
        continue;
      }
      if (it.popup) {
        QMenu* m = in != nullptr ? in->addMenu(qs(it.caption)) : menuBar()->addMenu(qs(it.caption));
        menu_actions_[i] = m->menuAction();
        open.push_back(m);
        continue;
      }
      QAction* a = in != nullptr ? in->addAction(qs(it.caption)) : menuBar()->addAction(qs(it.caption));
      const int command = it.command;
      const int handle = handle_;
      QObject::connect(a, &QAction::triggered, a, [handle, command] {
        if (!acting()) return;
        guikit::detail::end_menu_highlight();
        act(guikit::detail::user_command(handle, command));
      });
      QObject::connect(a, &QAction::hovered, a, [handle, command] {
        if (acting() && handle == Main_Window) act(guikit::detail::user_highlight_menu(command));
      });
      menu_actions_[i] = a;
    }
    // The resources' accelerators send their commands from anywhere in the
    // main window, through the same rules as a script's key step.
    if (handle_ == Main_Window && !shortcuts_made_) {
      shortcuts_made_ = true;
      for (const auto& acc : kit().resources.accelerators) {
        auto* sc = new QShortcut(QKeySequence(qs(acc.keys)), this);
        sc->setContext(Qt::WindowShortcut);
        const std::string keys = acc.keys;
        QObject::connect(sc, &QShortcut::activated, sc, [keys] {
          if (acting()) act(guikit::detail::user_key(keys));
        });
      }
    }
  }

  // A button's tooltip: its own, else the caption of the menu item of its
  // command as the program last set it (without "&" and the key after a
  // tab), else its command number.
  // A button's picture, and its greyed look: the picture in grey at a third
  // of its strength. The style's own greyed look only takes the colour
  // away, and a picture that has none (a grey printer) looks as live as
  // before.
  static QIcon greyable_icon(const QPixmap& picture) {
    QImage grey = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(grey.scanLine(y));
      for (int x = 0; x < grey.width(); ++x) {
        const int g = qGray(line[x]);
        line[x] = qRgba(g, g, g, qAlpha(line[x]) / 3);
      }
    }
    QIcon icon(picture);
    icon.addPixmap(QPixmap::fromImage(grey), QIcon::Disabled);
    return icon;
  }

  static QString button_tip(const Window& w, const guikit::Toolbar_Button_Resource& b) {
    if (!b.tooltip.empty()) return qs(b.tooltip);
    for (const auto& m : w.menu)
      if (m.res.command == b.command && !m.res.separator && !m.res.caption.empty()) {
        QString c = qs(m.res.caption).section('\t', 0, 0);
        c.replace("&&", QString(QChar(1))).remove('&').replace(QChar(1), "&");
        if (!c.trimmed().isEmpty()) return c.trimmed();
      }
    return QString::number(b.command);
  }

  void sync_toolbars(Window& w) {
    for (int t = 0; t < 2; ++t) {
      const auto& model = w.ext.toolbars[t];
      std::string shape = std::to_string(model.id) + ":";
      for (const auto& b : model.buttons) shape += std::to_string(b.res.command) + ",";
      if (shape != toolbar_shape_[t]) {
        toolbar_shape_[t] = shape;
        delete toolbars_[t];
        toolbars_[t] = nullptr;
        toolbar_actions_[t].clear();
        if (model.id != 0) {
          toolbars_[t] = new QToolBar(this);
          toolbars_[t]->setMovable(false);
          addToolBar(t == 0 ? Qt::TopToolBarArea : Qt::LeftToolBarArea, toolbars_[t]);
          for (const auto& b : model.buttons) {
            if (b.res.command == 0) {
              toolbar_actions_[t].push_back(toolbars_[t]->addSeparator());
              continue;
            }
            const QString tip = button_tip(w, b.res);
            QAction* a = toolbars_[t]->addAction(tip);
            a->setToolTip(tip);
            // The button's slice of the toolbar's bitmap, button-wide.
            const Toolbar_Resource* tr = kit().resources.find_toolbar(model.id);
            const QPixmap strip = tr == nullptr ? QPixmap() : resource_pixmap(tr->bitmap);
            if (b.image > 0 && !strip.isNull()) {
              toolbars_[t]->setIconSize(QSize(tr->button_width, tr->button_height));
              a->setIcon(greyable_icon(strip.copy((b.image - 1) * tr->button_width, 0, tr->button_width,
                                                  tr->button_height)));
            }
            const int command = b.res.command;
            const int handle = handle_;
            // A press ends the button's help in the status bar, as a menu
            // item's choice does: the part shows what the command writes.
            QObject::connect(a, &QAction::triggered, a, [handle, command] {
              if (!acting()) return;
              guikit::detail::end_menu_highlight();
              act(guikit::detail::user_toolbar(handle, command));
            });
            // A greyed button has no help to show, as a greyed menu item has none.
            QObject::connect(a, &QAction::hovered, a, [a, handle, command] {
              if (acting() && handle == Main_Window && a->isEnabled())
                act(guikit::detail::user_highlight_toolbar(command));
            });
            toolbar_actions_[t].push_back(a);
          }
        }
      }
      for (std::size_t i = 0; i < model.buttons.size() && i < toolbar_actions_[t].size(); ++i) {
        const auto& b = model.buttons[i];
        if (b.res.command == 0) continue;
        QAction* a = toolbar_actions_[t][i];
        if (b.res.tooltip.empty())
          if (const QString tip = button_tip(w, b.res); tip != a->toolTip()) {
            a->setText(tip);
            a->setToolTip(tip);
          }
        // A button shares the state of its window's menu item of the same
        // command, as a press finds it: a greyed Save greys its button too.
        const guikit::detail::Menu_Item* item = nullptr;
        for (const auto& m : w.menu)
          if (m.res.command == b.res.command) item = &m;
        a->setEnabled(item != nullptr ? item->enabled : b.enabled);
        a->setCheckable(b.res.checkable);
        a->setChecked(item != nullptr ? item->checked : b.checked);
      }
    }
  }

  void sync_status(Window& w) {
    const auto& st = w.ext.status;
    // QMainWindow makes its status bar on the first call of statusBar():
    // only a window that has one calls it.
    if (!st.present) {
      if (status_ != nullptr) status_->hide();
      return;
    }
    if (status_ == nullptr) status_ = statusBar();
    status_->show();
    while (status_parts_.size() < st.parts.size()) {
      auto* l = new QLabel(this);
      statusBar()->addWidget(l, st.parts[status_parts_.size()].width < 0 ? 1 : 0);
      status_parts_.push_back(l);
    }
    // A part is its share of the window's width, and no narrower than its
    // text: a window made narrower cut "... before fitting procedur" at the
    // share. Past half the screen's width a text is cut, so that no text
    // makes the window wider than the screen.
    const int most = available_area(this).width() / 2;
    for (std::size_t i = 0; i < status_parts_.size(); ++i) {
      QLabel* l = status_parts_[i];
      QString text;
      if (i < st.parts.size()) text = qs(i == 0 && st.hint_on ? st.hint : st.parts[i].text);
      if (l->text() != text) l->setText(text);
      if (i < st.parts.size() && st.parts[i].width >= 0) {
        const int share = static_cast<int>(std::lround(w.width * st.parts[i].width / 10000.0));
        const int whole = text.isEmpty() ? 0 : l->fontMetrics().horizontalAdvance(text) + 2 * l->margin() + 2;
        l->setMinimumWidth(std::max(share, std::min(whole, most)));
      }
      l->setVisible(i < st.parts.size());
    }
  }

  int handle_;
  Client* client_;
  // The pane dialogs the window was fitted to, and their sizes then.
  QPointer<Dialog_View> fitted_[3];
  QSize fitted_size_[3];
  std::string fitted_shape_[3];  // the fields each showed then
  QElapsedTimer shown_at_;       // since the window's first showing
  std::string toolbar_fitted_;  // the top toolbar's buttons the window was fitted to
  std::string menu_shape_;
  std::vector<QAction*> menu_actions_;
  bool shortcuts_made_ = false;
  std::string toolbar_shape_[2];
  QPointer<QToolBar> toolbars_[2];
  std::vector<QAction*> toolbar_actions_[2];
  QStatusBar* status_ = nullptr;
  std::vector<QLabel*> status_parts_;
};

std::map<int, QPointer<Frame>>& frames() {
  static std::map<int, QPointer<Frame>> f;
  return f;
}

void sync_windows() {
  auto& fr = frames();
  for (auto it = fr.begin(); it != fr.end();) {
    if (it->second.isNull() || kit().windows.count(it->first) == 0) {
      delete it->second.data();
      it = fr.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [handle, w] : kit().windows) {
    auto& f = fr[handle];
    if (f.isNull()) f = new Frame(handle);
    f->sync(w);
  }
}

void sync_all() {
  Sync_Guard g;
  sync_windows();
  sync_dialogs();
}

// A dialog in a window of its own stays above the program's main window: it
// is made transient for it as it is shown (before it is mapped, when the
// window manager reads it). A click in the main window then no longer hides
// a modeless dialog behind it, out of reach of the mouse and of Escape.
class Dialogs_Above_Main : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::Show) return false;
    auto* v = dynamic_cast<Dialog_View*>(o);
    if (v == nullptr || v->role() != View_Role::Window || v->windowHandle() == nullptr) return false;
    auto it = frames().find(Main_Window);
    if (it == frames().end() || it->second.isNull() || !it->second->isVisible()) return false;
    QWindow* main = it->second->windowHandle();
    if (main != nullptr && v->windowHandle() != main && v->windowHandle()->transientParent() != main)
      v->windowHandle()->setTransientParent(main);
    return false;
  }
};

bool anything_on_screen() {
  if (!kit().windows.empty()) return true;
  for (const auto& [id, d] : kit().dialogs)
    if (d.shown) return true;
  return false;
}

// The kit's clock follows the wall clock while Qt waits, so that its
// repeating timers tick.
QElapsedTimer wall;
std::int64_t clock_seen = 0;
QTimer* tick = nullptr;

// The timers as the clock last left them. A timer started since then took
// its due time from the kit's clock, which stood still while the program ran:
// the wall time gone by may lie before its start, so that timer's due time
// moves on with it (a tick may come late on a busy machine, never early).
std::vector<std::pair<int, std::int64_t>> timers_seen;

void advance_clock() {
  const std::int64_t now = wall.elapsed();
  const std::int64_t ms = now - clock_seen;
  clock_seen = now;
  auto& timers = kit().ext.timers;
  if (ms > 0 && !timers.empty()) {
    for (auto& [n, t] : timers) {
      const std::pair<int, std::int64_t> key{n, t.due};
      if (std::find(timers_seen.begin(), timers_seen.end(), key) == timers_seen.end()) t.due += ms;
    }
    act(guikit::detail::user_clock(ms));
  }
  timers_seen.clear();
  for (const auto& [n, t] : timers) timers_seen.emplace_back(n, t.due);
}

void arm_timer() {
  if (tick == nullptr) {
    tick = new QTimer;
    tick->setSingleShot(true);
  }
  std::int64_t next = -1;
  for (const auto& [n, t] : kit().ext.timers) {
    if (t.interval <= 0) continue;
    const std::int64_t left = std::max<std::int64_t>(0, t.due - kit().ext.clock_ms);
    next = next < 0 ? left : std::min(next, left);
  }
  if (next >= 0)
    tick->start(static_cast<int>(std::min<std::int64_t>(next, 1 << 30)));
  else
    tick->stop();
}

// ---- The extensions ---------------------------------------------------------

std::vector<Qt_Extension>& extensions() {
  static std::vector<Qt_Extension> list;
  return list;
}

void after_events() {
  for (const Qt_Extension& e : extensions())
    if (e.after_events != nullptr) e.after_events();
}

// Calls after_events when the program gets control back.
struct Events_Done {
  ~Events_Done() { after_events(); }
};

// ---- The tables -----------------------------------------------------------

bool qt_wait() {
  Events_Done done;
  Backend_State& b = backend();
  show_model();
  if (!kit().queue.empty()) return true;
  if (b.options.script_answers) {
    // The script plays the user; the windows show what it does.
    const bool more = b.base.wait();
    show_model();
    return more;
  }
  for (;;) {
    advance_clock();
    if (!kit().queue.empty()) return true;
    if (!anything_on_screen()) return false;
    arm_timer();
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    {
      Sync_Guard g;
      sync_all();
    }
    if (!kit().queue.empty()) return true;
  }
}

void qt_refresh() {
  Events_Done done;
  static QElapsedTimer last;
  if (last.isValid() && last.elapsed() < 20) return;
  last.start();
  sync_all();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

int qt_box(const Box_Request& box) {
  Events_Done done;
  if (backend().options.script_answers) {
    show_model();
    return backend().base.message_box(box);
  }
  sync_all();
  const int answer = show_box(box);
  backend().base.transcript("box " + guikit::detail::quote(box.title) + " icon=" + icon_name(box.icon) +
                            " buttons=" + buttons_name(box.buttons) + " " + guikit::detail::quote(box.text) +
                            " -> " + std::to_string(answer));
  return answer;
}

bool qt_file(Chooser_Mode mode, const std::string& title, const std::string& filter, const std::string& initial,
             std::string& path) {
  Events_Done done;
  if (backend().options.script_answers) {
    show_model();
    return backend().base.choose_file(mode, title, filter, initial, path);
  }
  sync_all();
  return show_file_chooser(mode, title, filter, initial, path);
}

bool qt_files(const std::string& title, const std::string& filter, const std::string& initial,
              std::string& directory, std::vector<std::string>& names) {
  Events_Done done;
  if (backend().options.script_answers) {
    show_model();
    return backend().base.choose_files(title, filter, initial, directory, names);
  }
  sync_all();
  return show_files_chooser(title, filter, initial, directory, names);
}

bool qt_directory(const std::string& title, const std::string& initial, std::string& directory) {
  Events_Done done;
  if (backend().options.script_answers) {
    show_model();
    return backend().base.choose_directory(title, initial, directory);
  }
  sync_all();
  return show_directory_chooser(title, initial, directory);
}

bool qt_colour(int initial, int& colour) {
  Events_Done done;
  if (backend().options.script_answers) {
    show_model();
    return backend().base.choose_colour(initial, colour);
  }
  sync_all();
  return show_colour_chooser(initial, colour);
}

// A modal dialog: Qt's events until one of its push buttons closes it.
void qt_modal(int id) {
  Events_Done done;
  if (backend().options.script_answers) {
    show_model();
    backend().base.modal_dialog(id);
    return;
  }
  for (;;) {
    sync_all();
    auto it = kit().dialogs.find(id);
    if (it == kit().dialogs.end() || it->second.exit_button != 0 || !it->second.shown) return;
    QWidget* w = find_dialog_widget(id);
    if (w == nullptr || !w->isVisible()) return;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void pass_transcript(const std::string& line) { backend().base.transcript(line); }
void pass_abort() { backend().base.abort(); }
Runner_Mode pass_command_mode(const std::vector<std::string>& argv) { return backend().base.command_mode(argv); }
int pass_waited(const std::vector<std::string>& argv) { return backend().base.waited_command(argv); }

constexpr Session_Table qt_table{pass_transcript, qt_wait,      pass_abort,    qt_box,
                                 qt_file,         qt_files,     qt_directory,  qt_colour,
                                 qt_modal,        pass_command_mode, pass_waited};
constexpr Screen_Table qt_screen{qt_refresh};

}  // namespace

void start_qt(int& argc, char** argv, const Qt_Options& options) {
  Backend_State& b = backend();
  if (b.running) stop_qt();
  if (!app) {
    // Kit pixels are logical pixels; Qt scales them on high-DPI screens.
    QApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    app = new QApplication(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    app->installEventFilter(new Dialogs_Above_Main(app));
    // The keyboard focus entering a dialog's field is the kit's focus move
    // (grids report their cells themselves).
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget*, QWidget* now) {
      if (!acting()) return;
      for (QWidget* w = now; w != nullptr; w = w->parentWidget()) {
        if (w->property("qv_grid").isValid()) return;  // a grid reports its cells itself
        const QVariant dialog = w->property("qv_dialog");
        if (!dialog.isValid()) continue;
        act(guikit::detail::user_focus_field(dialog.toInt(), w->property("qv_field").toInt()));
        return;
      }
    });
  }
  b.options = options;
  b.base = kit().session;
  b.base_screen = kit().screen;
  b.running = true;
  if (!options.screen_from_kit) {
    if (QScreen* s = QGuiApplication::primaryScreen()) {
      const QRect r = s->availableGeometry();
      kit().screen_w = std::clamp(r.width(), 64, guikit::detail::max_pixel_size);
      kit().screen_h = std::clamp(r.height(), 64, guikit::detail::max_pixel_size);
    }
  }
  wall.start();
  clock_seen = 0;
  install_session(qt_table);
  install_screen(qt_screen);
  install_layout_checks(true);
  for (const Qt_Extension& e : extensions())
    if (e.start != nullptr) e.start();
}

void add_qt_extension(const Qt_Extension& extension) {
  for (const Qt_Extension& e : extensions())
    if (e.start == extension.start && e.stop == extension.stop && e.after_events == extension.after_events) return;
  extensions().push_back(extension);
}

void stop_qt() {
  Backend_State& b = backend();
  if (!b.running) return;
  for (const Qt_Extension& e : extensions())
    if (e.stop != nullptr) e.stop();
  drop_dialogs();
  for (auto& [h, f] : frames()) delete f.data();
  frames().clear();
  delete tick;
  tick = nullptr;
  QCoreApplication::processEvents();
  install_layout_checks(false);
  install_session(b.base);
  install_screen(b.base_screen);
  b.running = false;
}

bool qt_running() { return backend().running; }

void show_model() {
  if (!backend().running) return;
  Events_Done done;
  sync_all();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  Sync_Guard g;
  sync_all();
}

QWidget* window_widget(int window) {
  auto it = frames().find(window);
  return it == frames().end() ? nullptr : it->second.data();
}

QWidget* pane_widget(int window, int pane) {
  auto it = frames().find(window);
  if (it == frames().end() || it->second.isNull()) return nullptr;
  return it->second->client()->pane(pane);
}

QWidget* editor_widget(int window, int pane) {
  auto it = frames().find(window);
  if (it == frames().end() || it->second.isNull()) return nullptr;
  Pane* p = it->second->client()->pane(pane);
  return p == nullptr ? nullptr : p->editor();
}

QWidget* dialog_widget(int dialog) { return find_dialog_widget(dialog); }
QWidget* field_widget(int dialog, int field) { return find_field_widget(dialog, field); }

}  // namespace qv::guikit_qt
