// The Qt backend on an X server: what the program writes shows in the
// widgets themselves, and what a person does through Qt's events reaches
// the program as the kit's messages, in the units the headless session
// computes. Run under xvfb-run.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>
#include <cairo.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_qt/qt_dialog_view.h"
#include "platform/guikit_qt/qt_internal.h"
#include "platform/guikit_session/harness.h"

using namespace qv;
using guikit::Message_Kind;
using guikit_session::test::Harness;

namespace {

int qt_argc = 1;
char qt_name[] = "display_qt_backend";
char* qt_argv[] = {qt_name, nullptr};

const guikit::Resource_Set& resources() {
  static const guikit::Resource_Set set = [] {
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/every_control.kitrc");
    std::ostringstream s;
    s << f.rdbuf();
    guikit::Resource_Set r;
    std::string error;
    if (!guikit::read_resources(s.str(), "every_control.kitrc", r, error)) ADD_FAILURE() << error;
    return r;
  }();
  return set;
}

// A fresh kit with its scripted session, the Qt backend on top: Qt's input
// reaches the model, and boxes and choosers are answered by the script
// unless a test shows them on screen.
class Qt_Backend : public ::testing::Test {
 protected:
  void SetUp() override { start(true); }
  void TearDown() override {
    guikit_qt::stop_qt();
    harness_.reset();
  }
  void start(bool script_answers) {
    guikit_qt::stop_qt();
    harness_.reset();
    harness_ = std::make_unique<Harness>(resources());
    guikit_qt::Qt_Options o;
    o.script_answers = script_answers;
    o.screen_from_kit = true;
    guikit_qt::start_qt(qt_argc, qt_argv, o);
  }
  // The messages queued now, without waiting.
  static std::vector<guikit::Message> queued() {
    std::vector<guikit::Message> out;
    for (guikit::Message m = guikit::peek_message(); m.kind != Message_Kind::None; m = guikit::peek_message())
      out.push_back(m);
    return out;
  }
  static void open_window(int w, int h) {
    ASSERT_TRUE(guikit::open_main_window("Qt test", w, h, 30001));
    guikit_qt::show_model();
  }
  std::unique_ptr<Harness> harness_;
};

TEST_F(Qt_Backend, APanePaintsItsSurfaceAsItIs) {
  open_window(320, 200);
  guikit::select_window(guikit::Main_Window);
  guikit::set_colour(255);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::draw_rectangle(0.1, 0.1, 0.5, 0.6);
  guikit::set_colour(255 * 65536);
  guikit::draw_line(0, 0, 1, 1);
  guikit_qt::show_model();
  QWidget* pane = guikit_qt::pane_widget(guikit::Main_Window, 0);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->size(), QSize(320, 200));
  const QImage shot = pane->grab().toImage().convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(shot.size(), QSize(320, 200));
  cairo_surface_t* s = guikit::detail::find_view(guikit::Main_Window, 0)->target.surface.get();
  cairo_surface_flush(s);
  const unsigned char* data = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  int differ = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x) {
      const auto want = *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x) & 0xFFFFFF;
      if ((shot.pixel(x, y) & 0xFFFFFF) != want) ++differ;
    }
  EXPECT_EQ(differ, 0);
  // The red rectangle is there, not only white.
  EXPECT_EQ(shot.pixel(100, 100) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(Qt_Backend, MouseInputCarriesTheHeadlessPixelAndGraphicsUnits) {
  open_window(400, 300);
  guikit::split_main_window(guikit::Split::Left_Right, 0.5);
  guikit::select_window(guikit::Main_Window, 2);
  guikit::set_graphics_units(10, 0, 110, 1000);
  guikit::enable_messages(Message_Kind::Mouse_Up, true);
  guikit::enable_messages(Message_Kind::Mouse_Move, true);
  guikit_qt::show_model();
  QWidget* pane = guikit_qt::pane_widget(guikit::Main_Window, 2);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->size(), QSize(200, 300));
  QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(50, 75));
  QTest::mouseMove(pane, QPoint(120, 150));
  QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(150, 225));
  const auto got = queued();
  // What the headless session gives for the same pixels.
  guikit::detail::user_mouse(Message_Kind::Mouse_Down, 0, 2, 1, 50, 75, true);
  guikit::detail::user_mouse(Message_Kind::Mouse_Move, 0, 2, 0, 120, 150, true);
  guikit::detail::user_mouse(Message_Kind::Mouse_Up, 0, 2, 1, 150, 225, true);
  const auto want = queued();
  ASSERT_EQ(got.size(), 3u);
  ASSERT_EQ(want.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].kind, want[i].kind);
    EXPECT_EQ(got[i].pane, 2);
    EXPECT_EQ(got[i].value1, want[i].value1);
    EXPECT_EQ(got[i].px, want[i].px);
    EXPECT_EQ(got[i].py, want[i].py);
    EXPECT_DOUBLE_EQ(got[i].gx, want[i].gx);
    EXPECT_DOUBLE_EQ(got[i].gy, want[i].gy);
  }
  EXPECT_DOUBLE_EQ(got[0].gx, 35.0);  // 50 of 200 pixels across 10..110
  EXPECT_DOUBLE_EQ(got[0].gy, 750.0);  // 75 of 300 pixels down from 1000
}

TEST_F(Qt_Backend, MenuResizeAndCloseBecomeMessages) {
  open_window(300, 200);
  auto* frame = qobject_cast<QMainWindow*>(guikit_qt::window_widget(guikit::Main_Window));
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), "Qt test");
  QAction* load = nullptr;
  for (QAction* a : frame->menuBar()->actions())
    if (a->text() == "Load") load = a;
  ASSERT_NE(load, nullptr);
  load->trigger();
  // A greyed item cannot be picked.
  guikit::set_menu_enabled(40001, false);
  guikit_qt::show_model();
  EXPECT_FALSE(load->isEnabled());
  load->trigger();
  auto got = queued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, Message_Kind::Menu_Select);
  EXPECT_EQ(got[0].value1, 40001);

  frame->resize(frame->size() + QSize(60, 40));
  QTest::qWait(50);
  got = queued();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, Message_Kind::Resize);
  EXPECT_EQ(got[0].value1, 360);
  EXPECT_EQ(got[0].value2, 240);
  EXPECT_EQ(got[1].kind, Message_Kind::Expose);
  int w = 0, h = 0;
  guikit::window_client_size(guikit::Main_Window, 0, w, h);
  EXPECT_EQ(w, 360);
  EXPECT_EQ(h, 240);

  frame->close();
  got = queued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, Message_Kind::Close_Request);
  EXPECT_TRUE(guikit::window_exists(guikit::Main_Window));  // the program decides
}

// A person makes a split window nearly as tall as the screen (taller than
// the room the kit leaves for a title bar): the size is kept, the model and
// both panes follow it, and later showings leave it as it is (the client
// area used to shrink at every showing until it was a pixel high).
TEST_F(Qt_Backend, APersonsResizeIsKeptByLaterShowings) {
  open_window(400, 300);
  guikit::split_main_window(guikit::Split::Top_Bottom, 0.1);
  guikit_qt::show_model();
  auto* frame = qobject_cast<QMainWindow*>(guikit_qt::window_widget(guikit::Main_Window));
  ASSERT_NE(frame, nullptr);
  const QRect room = frame->screen()->availableGeometry();
  const int tall = room.height() - 20;
  frame->resize(500, tall);
  QTest::qWait(50);
  guikit_qt::show_model();
  QWidget* client = frame->centralWidget();
  const QSize settled = client->size();
  EXPECT_EQ(frame->height(), tall);
  for (int i = 0; i < 5; ++i) {
    QTest::qWait(20);
    guikit_qt::show_model();
  }
  EXPECT_EQ(frame->height(), tall);
  EXPECT_EQ(client->size(), settled);
  const guikit::detail::Window* model = guikit::detail::find_window(guikit::Main_Window);
  ASSERT_NE(model, nullptr);
  EXPECT_EQ(QSize(model->width, model->height), settled);
  QWidget* lower = guikit_qt::pane_widget(guikit::Main_Window, 2);
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->geometry().bottom(), settled.height() - 1);
  EXPECT_GT(lower->height(), settled.height() / 2);
}

// A dialog in a window of its own is transient for the main window, so
// that a window manager keeps it above the main window when a person clicks
// there (a modeless dialog used to fall behind it, out of reach).
TEST_F(Qt_Backend, ADialogOfItsOwnStaysAboveTheMainWindow) {
  open_window(300, 200);
  ASSERT_TRUE(guikit::dialog_load(500));
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
  guikit_qt::show_model();
  QWidget* d = guikit_qt::dialog_widget(500);
  QWidget* frame = guikit_qt::window_widget(guikit::Main_Window);
  ASSERT_NE(d, nullptr);
  ASSERT_NE(frame, nullptr);
  ASSERT_TRUE(d->isWindow());
  ASSERT_NE(d->windowHandle(), nullptr);
  EXPECT_EQ(d->windowHandle()->transientParent(), frame->windowHandle());
  // Shown again after a hide: still above it.
  guikit::dialog_select(500);
  guikit::dialog_hide();
  guikit_qt::show_model();
  guikit::dialog_select(500);
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
  guikit_qt::show_model();
  EXPECT_EQ(guikit_qt::dialog_widget(500)->windowHandle()->transientParent(), frame->windowHandle());
}

// The resources' accelerators, typed anywhere in the main window, send
// their commands; a greyed item's key sends nothing.
TEST_F(Qt_Backend, AcceleratorKeysBecomeTheirCommands) {
  open_window(300, 200);
  QWidget* frame = guikit_qt::window_widget(guikit::Main_Window);
  ASSERT_NE(frame, nullptr);
  frame->activateWindow();
  QTest::qWaitForWindowActive(frame);
  QTest::keyClick(frame, Qt::Key_L, Qt::ControlModifier);
  QTest::keyClick(frame, Qt::Key_F5);
  QTest::keyClick(frame, Qt::Key_F6);
  auto got = queued();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, Message_Kind::Menu_Select);
  EXPECT_EQ(got[0].value1, 40001);
  EXPECT_EQ(got[1].value1, 40005);
  guikit::set_menu_enabled(40001, false);
  guikit_qt::show_model();
  QTest::keyClick(frame, Qt::Key_L, Qt::ControlModifier);
  EXPECT_TRUE(queued().empty());
}

TEST_F(Qt_Backend, TheEditorShowsTheTextAsItGrows) {
  open_window(300, 200);
  guikit::select_window(guikit::Main_Window);
  ASSERT_TRUE(guikit::editor_open("", guikit::Editor_Mode::Read_Only));
  guikit::editor_append("first line\n");
  guikit_qt::show_model();
  auto* e = qobject_cast<QPlainTextEdit*>(guikit_qt::editor_widget(guikit::Main_Window, 0));
  ASSERT_NE(e, nullptr);
  EXPECT_TRUE(e->isReadOnly());
  guikit::editor_append("second line\n");
  guikit::editor_put_text(1, ">");
  guikit_qt::show_model();
  EXPECT_EQ(e->toPlainText(), ">first line\nsecond line\n");
}

// A listing pane of the refinement window's size on a 1280-pixel screen
// (0.7 of it, split in half): the end of a long line, the chi2 value, lies
// inside the pane with nothing to scroll across. A read-only pane that does
// not wrap shows the same line cut (the reason for the listing mode).
TEST_F(Qt_Backend, AListingPaneShowsTheEndOfALongLine) {
  const std::string line =
      "=> Rp:  3.89     Rwp:  5.16     Rexp:    5.12\n"
      "   => Global user-weigthed Chi2 (Bragg contrib.):   1.00028    \n"
      "=> R-Factors:   2.65      4.00     Chi2:  1.01     DW-Stat.:  0.1812   Patt#:  1\n";
  struct Case {
    guikit::Editor_Mode mode;
    bool shown_whole;
  };
  for (const Case c : {Case{guikit::Editor_Mode::Listing, true}, Case{guikit::Editor_Mode::Read_Only, false}}) {
    SCOPED_TRACE(c.shown_whole ? "listing" : "read-only");
    open_window(896, 560);
    guikit::split_main_window(guikit::Split::Left_Right, 0.5);
    guikit::select_window(guikit::Main_Window, 1);
    ASSERT_TRUE(guikit::editor_open("", c.mode));
    guikit::editor_append(line);
    guikit_qt::show_model();
    QTest::qWait(50);
    auto* e = qobject_cast<QPlainTextEdit*>(guikit_qt::editor_widget(guikit::Main_Window, 1));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_LE(e->width(), 448);
    const QString text = e->toPlainText();
    const auto shown = [&](const char* end) {
      QTextCursor at(e->document());
      at.setPosition(static_cast<int>(text.indexOf(QString::fromLatin1(end)) + std::strlen(end)));
      const QRect r = e->cursorRect(at);
      return e->viewport()->rect().contains(r.center());
    };
    // The chi2 lines' ends; the longest one runs past a pane that does not wrap.
    if (c.shown_whole) EXPECT_TRUE(shown("1.00028"));
    EXPECT_EQ(shown("Patt#:  1"), c.shown_whole);
    EXPECT_EQ(e->horizontalScrollBar()->maximum() == 0, c.shown_whole);
    ASSERT_TRUE(guikit::close_main_window());
    guikit_qt::show_model();
  }
}

// A toolbar's buttons show their slices of its bitmap, and a click is the
// command's message.
TEST_F(Qt_Backend, ToolbarButtonsShowTheirSlicesOfTheBitmap) {
  guikit::Resource_Set set = resources();
  QImage strip(32, 16, QImage::Format_RGB32);
  strip.fill(Qt::red);
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 32; ++x) strip.setPixel(x, y, qRgb(0, 0, 255));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(strip.save(&buffer, "PNG"));
  guikit::Bitmap_Resource b;
  b.id = 7;
  b.file = "strip.png";
  b.data.assign(png.constData(), static_cast<std::size_t>(png.size()));
  set.bitmaps.push_back(b);
  guikit::Toolbar_Resource t;
  t.id = 30102;
  t.bitmap = 7;
  t.buttons = {{40001, "Load", false, false, true, "Load a job"}, {0, "", false, false, true},
               {40005, "Sequential", true, false, true}};
  set.toolbars.push_back(t);
  guikit_qt::stop_qt();
  harness_.reset();
  harness_ = std::make_unique<Harness>(set);
  guikit_qt::Qt_Options o;
  o.script_answers = true;
  o.screen_from_kit = true;
  guikit_qt::start_qt(qt_argc, qt_argv, o);
  guikit::Main_Window_Options w;
  w.title = "Toolbar";
  w.width = 300;
  w.height = 200;
  w.menu = 30001;  // Load (40001) and Sequential (40005), as the buttons
  w.toolbar = 30102;
  w.status_bar = true;
  ASSERT_TRUE(guikit::open_main_window(w));
  guikit_qt::show_model();
  auto* bar = guikit_qt::window_widget(guikit::Main_Window)->findChild<QToolBar*>();
  ASSERT_NE(bar, nullptr);
  std::vector<QAction*> buttons;
  for (QAction* a : bar->actions())
    if (!a->isSeparator()) buttons.push_back(a);
  ASSERT_EQ(buttons.size(), 2u);
  const QImage first = buttons[0]->icon().pixmap(16, 16).toImage();
  const QImage second = buttons[1]->icon().pixmap(16, 16).toImage();
  EXPECT_EQ(first.pixel(8, 8) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(second.pixel(8, 8) & 0xFFFFFF, 0x0000FFu);
  EXPECT_TRUE(buttons[1]->isCheckable());
  // A button looks as its command's menu item is: greyed with it, live again
  // with it.
  EXPECT_TRUE(buttons[0]->isEnabled());
  guikit::set_menu_enabled(40001, false);
  guikit_qt::show_model();
  EXPECT_FALSE(buttons[0]->isEnabled());
  EXPECT_TRUE(buttons[1]->isEnabled());
  // Greyed, a picture shows in grey at a third of its strength, whatever
  // its colours (a grey one would look live with the colour taken away).
  const QImage greyed = buttons[0]->icon().pixmap(16, 16, QIcon::Disabled).toImage();
  const QRgb g = greyed.pixel(8, 8);
  EXPECT_EQ(qRed(g), qGreen(g));
  EXPECT_EQ(qGreen(g), qBlue(g));
  EXPECT_LE(qAlpha(g), 255 / 3);
  // ... and the pointer resting on it shows no help.
  QWidget* greyed_load = bar->widgetForAction(buttons[0]);
  ASSERT_NE(greyed_load, nullptr);
  QTest::mouseMove(greyed_load, greyed_load->rect().center());
  QTest::qWait(50);
  EXPECT_EQ(guikit::status_bar_text(1), "");
  QTest::mouseMove(guikit_qt::window_widget(guikit::Main_Window), QPoint(150, 150));
  QTest::qWait(50);
  guikit::set_menu_enabled(40001, true);
  guikit_qt::show_model();
  EXPECT_TRUE(buttons[0]->isEnabled());
  buttons[1]->trigger();
  const auto got = queued();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].kind, Message_Kind::Menu_Select);
  EXPECT_EQ(got[0].value1, 40005);
  // The pointer resting on a button shows its status text.
  QWidget* load = bar->widgetForAction(buttons[0]);
  ASSERT_NE(load, nullptr);
  QTest::mouseMove(load, load->rect().center());
  QTest::qWait(50);
  EXPECT_EQ(guikit::status_bar_text(1), "Load a job");
  // Its press ends the help: the part shows what the program writes there,
  // the pointer still on the button.
  ASSERT_TRUE(guikit::status_bar_put_text(1, "Layer Z: 3/ 11"));
  QTest::mouseClick(load, Qt::LeftButton, {}, load->rect().center());
  QTest::qWait(50);
  EXPECT_EQ(guikit::status_bar_text(1), "Layer Z: 3/ 11");
}

// A status-bar part shows its text whole in a window made narrower than
// its share gives room for.
TEST_F(Qt_Backend, AStatusPartShowsItsTextWhole) {
  guikit::Main_Window_Options w;
  w.title = "Status";
  w.width = 800;
  w.height = 300;
  w.status_bar = true;
  ASSERT_TRUE(guikit::open_main_window(w));
  ASSERT_TRUE(guikit::status_bar_set_parts({4500, 1500, guikit::Status_Rest}));
  const std::string text = "Insert or delete peaks can be done before fitting procedure";
  ASSERT_TRUE(guikit::status_bar_put_text(1, text));
  ASSERT_TRUE(guikit::status_bar_put_text(3, "calculation"));
  guikit_qt::show_model();
  QWidget* top = guikit_qt::window_widget(guikit::Main_Window);
  ASSERT_NE(top, nullptr);
  top->resize(500, 300);
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    guikit_qt::show_model();
  }
  auto* bar = top->findChild<QStatusBar*>();
  ASSERT_NE(bar, nullptr);
  const auto parts = bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
  ASSERT_GE(parts.size(), 3);
  EXPECT_EQ(guikit_qt::detail::ss(parts[0]->text()), text);
  EXPECT_GE(parts[0]->contentsRect().width(), parts[0]->fontMetrics().horizontalAdvance(parts[0]->text()));
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {0}).find("status bar part"), std::string::npos);
  // A part that cuts its text is a fault of the layout check (one planted
  // after the kit's three, 30 pixels wide).
  auto* cut = new QLabel("Insert or delete peaks", bar);
  bar->addWidget(cut);
  cut->setFixedWidth(30);
  QApplication::processEvents();
  EXPECT_NE(guikit_qt::detail::layout_faults("", {0}).find("window 0: status bar part 4: its text \"Insert or delete"),
            std::string::npos);
}

// An editable editor takes what a person types, and saves it; a dialog
// shown as a pane's content lives inside that pane.
TEST_F(Qt_Backend, TypedTextIsSavedAndContentDialogsFillTheirPane) {
  open_window(400, 300);
  guikit::split_main_window(guikit::Split::Left_Right, 0.5);
  guikit::select_window(guikit::Main_Window, 1);
  ASSERT_TRUE(guikit::editor_open("", guikit::Editor_Mode::Editable));
  guikit::editor_append("COMM rutile\n");
  ASSERT_TRUE(guikit::dialog_load(500));
  ASSERT_TRUE(guikit::window_put_dialog(guikit::Main_Window, 2, 500));
  guikit_qt::show_model();
  auto* e = qobject_cast<QPlainTextEdit*>(guikit_qt::editor_widget(guikit::Main_Window, 1));
  ASSERT_NE(e, nullptr);
  EXPECT_FALSE(e->isReadOnly());
  e->moveCursor(QTextCursor::End);
  QTest::keyClicks(e, "! refined");
  const std::string path = ::testing::TempDir() + "qt_editor_saved.pcr";
  ASSERT_TRUE(guikit::editor_save(path));
  std::ifstream f(path);
  ASSERT_TRUE(f.is_open()) << path;
  std::ostringstream saved;
  saved << f.rdbuf();
  EXPECT_EQ(saved.str(), "COMM rutile\n! refined");
  QWidget* content = guikit_qt::dialog_widget(500);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->parentWidget(), guikit_qt::pane_widget(guikit::Main_Window, 2));
  EXPECT_TRUE(content->isVisible());
}

// Unattended by a script, the wait sleeps in Qt's event loop until a kit
// message comes: here the kit's repeating timer, on the wall clock.
TEST_F(Qt_Backend, TheWaitSleepsUntilTheTimerTicks) {
  start(false);
  open_window(200, 100);
  // The clock starts before the timer: a busy machine may run the test
  // late after the start, never early.
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(guikit::timer_start(3, 40));
  const guikit::Message m = guikit::next_message();
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(m.kind, Message_Kind::Timer);
  EXPECT_EQ(m.value1, 3);
  EXPECT_GE(ms, 30.0);
  guikit::timer_stop(3);
}

// Every control family, written by the program and read back from the
// widget's own state.
TEST_F(Qt_Backend, WhatTheProgramWritesShowsInEveryControl) {
  ASSERT_TRUE(guikit::dialog_load(500));
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
  guikit::field_put_text(1001, "Phase:");
  guikit::field_put_text(1002, "Refinement");
  guikit::field_put_text(1003, "rutile");
  guikit::field_put_int(1004, 42);
  guikit::field_put_real(1005, 0.5);
  guikit::field_put_check(1006, true);
  guikit::field_put_radio(1008);
  guikit::field_put_option(1009, 3);
  guikit::field_put_text(1010, "a7");
  guikit::field_put_selection(1011, {1, 3});
  guikit::field_put_int(1012, 7);
  guikit::field_put_real(1013, -2.25);
  guikit::field_put_int(1014, 35);
  guikit::field_put_int(1015, 30);
  guikit::tree_insert(1017, 1, 0, 0, "Phase 1");
  guikit::tree_insert(1017, 2, 1, 0, "Atoms");
  guikit::tree_select(1017, 2);
  guikit::grid_put_text(1018, 1, 2, "Ti");
  guikit::grid_put_real(1018, 2, 2, 0.30479);
  guikit::grid_put_check(1018, 3, 1, true);
  guikit::tab_select(1019, 502);
  guikit::field_set_state(1004, guikit::Field_State::Disabled);
  guikit::field_set_state(1003, guikit::Field_State::Read_Only);
  guikit_qt::show_model();

  auto w = [](int field) { return guikit_qt::field_widget(500, field); };
  QWidget* top = guikit_qt::dialog_widget(500);
  ASSERT_NE(top, nullptr);
  EXPECT_TRUE(top->isVisible());
  EXPECT_EQ(top->windowTitle(), "Every control");
  EXPECT_EQ(qobject_cast<QLabel*>(w(1001))->text(), "Phase:");
  EXPECT_EQ(qobject_cast<QGroupBox*>(w(1002))->title(), "Refinement");
  auto* text = qobject_cast<QLineEdit*>(w(1003));
  EXPECT_EQ(text->text(), "rutile");
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(qobject_cast<QLineEdit*>(w(1004))->text(), "42");
  EXPECT_FALSE(w(1004)->isEnabled());
  EXPECT_EQ(qobject_cast<QLineEdit*>(w(1005))->text(), "0.500");
  EXPECT_TRUE(qobject_cast<QCheckBox*>(w(1006))->isChecked());
  EXPECT_FALSE(qobject_cast<QRadioButton*>(w(1007))->isChecked());
  EXPECT_TRUE(qobject_cast<QRadioButton*>(w(1008))->isChecked());
  EXPECT_EQ(qobject_cast<QComboBox*>(w(1009))->currentText(), "Quartic");
  EXPECT_EQ(qobject_cast<QComboBox*>(w(1010))->currentText(), "a7");
  auto* list = qobject_cast<QListWidget*>(w(1011));
  EXPECT_TRUE(list->item(0)->isSelected());
  EXPECT_FALSE(list->item(1)->isSelected());
  EXPECT_TRUE(list->item(2)->isSelected());
  EXPECT_EQ(qobject_cast<QSpinBox*>(w(1012))->value(), 7);
  EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(w(1013))->value(), -2.25);
  EXPECT_EQ(qobject_cast<QSlider*>(w(1014))->value(), 35);
  EXPECT_EQ(qobject_cast<QProgressBar*>(w(1015))->value(), 30);
  EXPECT_NE(qobject_cast<QLabel*>(w(1016)), nullptr);
  auto* tree = qobject_cast<QTreeWidget*>(w(1017));
  ASSERT_EQ(tree->topLevelItemCount(), 1);
  EXPECT_EQ(tree->topLevelItem(0)->text(0), "Phase 1");
  ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
  EXPECT_TRUE(tree->topLevelItem(0)->child(0)->isSelected());
  auto* grid = qobject_cast<QTableWidget*>(w(1018));
  ASSERT_EQ(grid->rowCount(), 2);
  ASSERT_EQ(grid->columnCount(), 4);
  EXPECT_EQ(grid->item(1, 0)->text(), "Ti");
  EXPECT_EQ(grid->item(1, 1)->text(), "0.3048");
  EXPECT_EQ(grid->item(0, 2)->checkState(), Qt::Checked);
  EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), "x");
  auto* tabs = qobject_cast<QTabWidget*>(w(1019));
  EXPECT_EQ(tabs->currentIndex(), 1);
  EXPECT_EQ(tabs->tabText(0), "First");
  EXPECT_NE(guikit_qt::field_widget(502, 1201), nullptr);  // the page's own fields
  // Placed in dialog units: the OK button lies right of and below the text field.
  EXPECT_GT(w(1)->x(), w(1003)->x());
  EXPECT_GT(w(1)->y(), w(1003)->y());
}

// A program busy in a handler (no wait) still shows its progress and its
// pictures: the kit refreshes the screen as they change.
TEST_F(Qt_Backend, ABusyProgramStillShowsItsProgress) {
  ASSERT_TRUE(guikit::dialog_load(500));
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
  guikit_qt::show_model();
  auto* bar = qobject_cast<QProgressBar*>(guikit_qt::field_widget(500, 1015));
  ASSERT_NE(bar, nullptr);
  for (int step = 1; step <= 3; ++step) {
    QTest::qSleep(25);  // the refresh runs at most every 20 ms
    guikit::field_put_int(1015, 10 * step);
    EXPECT_EQ(bar->value(), 10 * step);
  }
}

// A person's edits, through Qt's own key and mouse events, reach the
// program as field-changed and push-button messages, the model first.
TEST_F(Qt_Backend, EditsThroughQtEventsReachTheProgram) {
  ASSERT_TRUE(guikit::dialog_load(500));
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
  guikit::enable_messages(Message_Kind::Field_Changed, true);
  guikit_qt::show_model();
  auto w = [](int field) { return guikit_qt::field_widget(500, field); };

  // The keyboard focus moving into a field.
  QWidget* top = guikit_qt::dialog_widget(500);
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  w(1005)->setFocus();
  auto moved = queued();
  ASSERT_FALSE(moved.empty());
  EXPECT_EQ(moved.back().kind, Message_Kind::Field_Changed);
  EXPECT_EQ(moved.back().value2, 1005);

  QTest::keyClicks(w(1003), "TiO2");
  auto got = queued();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, Message_Kind::Field_Changed);
  EXPECT_EQ(got.back().window, 500);
  EXPECT_EQ(got.back().value1, 1003);
  EXPECT_EQ(got.back().value2, 1003);
  std::string text;
  guikit::dialog_select(500);
  guikit::field_get_text(1003, text);
  EXPECT_EQ(text, "TiO2");

  // A number typed into an integer field reads as that number.
  QTest::keyClicks(w(1004), "17");
  queued();
  int n = 0;
  EXPECT_TRUE(guikit::field_get_int(1004, n));
  EXPECT_EQ(n, 17);

  QTest::mouseClick(w(1006), Qt::LeftButton);
  got = queued();
  ASSERT_FALSE(got.empty());
  // Moving there from the text field says so first, then the change.
  EXPECT_EQ(got.back().value1, 1006);
  bool on = false;
  guikit::field_get_check(1006, on);
  EXPECT_TRUE(on);

  QTest::mouseClick(w(1008), Qt::LeftButton);
  queued();
  int position = 0;
  guikit::field_get_radio(1007, position);
  EXPECT_EQ(position, 2);
  guikit_qt::show_model();
  EXPECT_FALSE(qobject_cast<QRadioButton*>(w(1007))->isChecked());

  QTest::keyClick(w(1012), Qt::Key_Up);
  queued();
  guikit::field_get_int(1012, n);
  EXPECT_EQ(n, 4);

  QTest::mouseClick(w(1), Qt::LeftButton);
  got = queued();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, Message_Kind::Push_Button);
  EXPECT_EQ(got.back().window, 500);
  EXPECT_EQ(got.back().value1, 1);
}

// A number typed over a spinner's value is that number, whatever the step;
// the arrow keys and Page Up still step from it.
TEST_F(Qt_Backend, ASpinnerTakesATypedNumberAndItsArrowsStep) {
  ASSERT_TRUE(guikit::dialog_load(500));
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
  guikit::enable_messages(Message_Kind::Field_Changed, true);
  guikit::field_set_step(1012, 5);
  guikit_qt::show_model();
  guikit::dialog_select(500);
  QWidget* top = guikit_qt::dialog_widget(500);
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top));
  auto type_over = [](int field, const char* text) {
    QWidget* w = guikit_qt::field_widget(500, field);
    w->setFocus();
    QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w, text);
    queued();
    guikit_qt::show_model();
  };
  auto key = [](int field, Qt::Key k) {
    QTest::keyClick(guikit_qt::field_widget(500, field), k);
    queued();
    guikit_qt::show_model();
  };
  double v = 0;
  int n = 0;
  // 0.6 over 1.5 with a step of 0.25 (not 0.5, the nearest whole clicks).
  type_over(1013, "0.6");
  ASSERT_TRUE(guikit::field_get_real(1013, v));
  EXPECT_DOUBLE_EQ(v, 0.6);
  key(1013, Qt::Key_Up);
  guikit::field_get_real(1013, v);
  EXPECT_DOUBLE_EQ(v, 0.85);
  key(1013, Qt::Key_PageDown);
  guikit::field_get_real(1013, v);
  EXPECT_DOUBLE_EQ(v, -1.65);
  EXPECT_DOUBLE_EQ(qobject_cast<QDoubleSpinBox*>(guikit_qt::field_widget(500, 1013))->value(), -1.65);
  // 7 over 3 with a step of 5 (not 8).
  type_over(1012, "7");
  ASSERT_TRUE(guikit::field_get_int(1012, n));
  EXPECT_EQ(n, 7);
  key(1012, Qt::Key_Down);
  guikit::field_get_int(1012, n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(qobject_cast<QSpinBox*>(guikit_qt::field_widget(500, 1012))->value(), 2);
}

// Shown for a person: a modal dialog waits in Qt's events for its button,
// a box gives the button pressed.
TEST_F(Qt_Backend, ModalDialogsAndBoxesWaitForAPerson) {
  start(false);
  ASSERT_TRUE(guikit::dialog_load(500));
  QTimer::singleShot(50, [] {
    QWidget* ok = guikit_qt::field_widget(500, 1);
    if (ok != nullptr) QTest::mouseClick(ok, Qt::LeftButton);
  });
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modal));
  EXPECT_EQ(guikit::dialog_exit_button(), 1);

  QTimer::singleShot(50, [] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr) box->button(QMessageBox::Yes)->click();
  });
  guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 1, "The file exists", "Overwrite?");
  EXPECT_EQ(guikit::message_box_answer(), guikit::Answer_Yes);
}

// ---- The layout on screen --------------------------------------------------

const guikit::Resource_Set& form_resources() {
  static const guikit::Resource_Set set = [] {
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/form_layout.kitrc");
    std::ostringstream s;
    s << f.rdbuf();
    guikit::Resource_Set r;
    std::string error;
    if (!guikit::read_resources(s.str(), "form_layout.kitrc", r, error)) ADD_FAILURE() << error;
    return r;
  }();
  return set;
}

class Qt_Layout : public Qt_Backend {
 protected:
  void SetUp() override {
    harness_ = std::make_unique<Harness>(form_resources());
    guikit_qt::Qt_Options o;
    o.script_answers = true;
    guikit_qt::start_qt(qt_argc, qt_argv, o);
  }
  static QWidget* show(int dialog) {
    EXPECT_TRUE(guikit::dialog_load(dialog));
    EXPECT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modeless));
    guikit_qt::show_model();
    return guikit_qt::dialog_widget(dialog);
  }
  static QRect at(QWidget* w, QWidget* top) { return QRect(w->mapTo(top, QPoint(0, 0)), w->size()); }
  static QWidget* field(int dialog, int id) { return guikit_qt::field_widget(dialog, id); }
};

// A dialog without places is a form: labels beside their fields, group
// boxes around their members, tabs as tabs, the dialog's buttons in a row
// at the bottom, right-aligned; and the layout check finds nothing.
TEST_F(Qt_Layout, ADialogWithoutPlacesIsAForm) {
  QWidget* top = show(600);
  ASSERT_NE(top, nullptr);
  for (auto [label, input] : {std::pair{1001, 1002}, {1004, 1005}, {1009, 1010}}) {
    const QRect l = at(field(600, label), top), f = at(field(600, input), top);
    EXPECT_LE(l.right(), f.left()) << label;
    EXPECT_LT(std::abs(l.center().y() - f.center().y()), 6) << label;
  }
  auto* group = qobject_cast<QGroupBox*>(field(600, 1003));
  ASSERT_NE(group, nullptr);
  for (int member : {1004, 1005, 1006, 1007, 1008}) EXPECT_TRUE(group->isAncestorOf(field(600, member))) << member;
  EXPECT_FALSE(group->isAncestorOf(field(600, 1010)));
  EXPECT_NE(qobject_cast<QTabWidget*>(field(600, 1013)), nullptr);
  // OK, Cancel, Help: one row under everything else, its last button at the right.
  const QRect ok = at(field(600, 1), top), cancel = at(field(600, 2), top), help = at(field(600, 9), top);
  EXPECT_EQ(ok.top(), help.top());
  EXPECT_LT(ok.right(), cancel.left());
  EXPECT_LT(cancel.right(), help.left());
  EXPECT_GT(help.right(), top->width() - 30);
  EXPECT_GE(ok.top(), at(field(600, 1013), top).bottom());
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {600}), "");
}

// A form taller than the screen scrolls inside its window; the window fits
// the screen and its button row stays in view.
TEST_F(Qt_Layout, ATallFormScrollsWithItsButtonsInView) {
  QWidget* top = show(610);
  ASSERT_NE(top, nullptr);
  const QRect room = top->screen()->availableGeometry();
  EXPECT_LE(top->height(), room.height());
  auto* scroll = top->findChild<QScrollArea*>();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
  QWidget* ok = field(610, 1);
  EXPECT_FALSE(scroll->isAncestorOf(ok));
  EXPECT_TRUE(top->rect().contains(at(ok, top)));
  // Resizable and maximisable.
  EXPECT_TRUE(top->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_LT(top->minimumHeight(), top->height());
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {610}), "");
}

// A grid's last column stretches to the grid's width, and the grid's size
// hint stays that of its columns: a form widened by a person (or by a
// layout pass) does not make its grid ask for more room, so that a window
// sized to its form's hint shows the whole form.
TEST_F(Qt_Layout, AStretchedGridAsksOnlyForItsColumns) {
  QWidget* top = show(600);
  ASSERT_NE(top, nullptr);
  auto* grid = qobject_cast<QTableWidget*>(field(601, 1103));
  ASSERT_NE(grid, nullptr);
  auto* tabs = qobject_cast<QTabWidget*>(field(600, 1013));
  ASSERT_NE(tabs, nullptr);
  tabs->setCurrentIndex(0);
  QApplication::processEvents();
  const int hint = grid->sizeHint().width(), wide = grid->width();
  for (int step = 0; step < 3; ++step) {
    top->resize(top->width() + 200, top->height());
    QApplication::processEvents();
  }
  EXPECT_GT(grid->width(), wide + 300);
  EXPECT_EQ(grid->sizeHint().width(), hint);
  const int last = grid->columnCount() - 1;
  EXPECT_GT(grid->columnWidth(last), grid->horizontalHeader()->sectionSizeHint(last));
}

// A grid at its size hint shows all its columns: its last column, stretched,
// is never narrower than a header section, and the hint counts it so.
TEST_F(Qt_Layout, AGridAtItsHintShowsEveryColumn) {
  QWidget* top = show(690);
  ASSERT_NE(top, nullptr);
  for (int id : {1001, 1002}) {
    auto* grid = qobject_cast<QTableWidget*>(field(690, id));
    ASSERT_NE(grid, nullptr) << id;
    EXPECT_LE(grid->horizontalHeader()->length(), grid->viewport()->width()) << id;
    EXPECT_EQ(grid->horizontalScrollBar()->maximum(), 0) << id;
  }
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {690}), "");
}

// Placed controls keep their places and grow to their texts: the label is
// as wide as its text, the field right of it moved on; a grid shows three
// rows; the Tab key goes row by row.
TEST_F(Qt_Layout, PlacedControlsGrowToTheirTexts) {
  QWidget* top = show(620);
  ASSERT_NE(top, nullptr);
  auto* label = qobject_cast<QLabel*>(field(620, 1001));
  EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
  EXPECT_GE(at(field(620, 1002), top).left(), at(label, top).right());
  auto* check = qobject_cast<QCheckBox*>(field(620, 1003));
  EXPECT_GE(check->width(), check->sizeHint().width());
  auto* grid = qobject_cast<QTableWidget*>(field(620, 1005));
  EXPECT_GE(grid->viewport()->height(), 3 * grid->verticalHeader()->defaultSectionSize());
  EXPECT_GE(at(field(620, 1), top).top(), at(grid, top).bottom());
  EXPECT_EQ(field(620, 1002)->nextInFocusChain(), field(620, 1004));
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {620}), "");
}

// Return presses the default button, Escape cancels; a modal dialog with
// no Cancel button ends with Cancel too.
TEST_F(Qt_Layout, ReturnAndEscapeInEveryDialog) {
  guikit_qt::stop_qt();
  guikit_qt::Qt_Options o;  // a person at the keys
  guikit_qt::start_qt(qt_argc, qt_argv, o);
  QWidget* top = show(600);
  QTest::keyClick(field(600, 1002), Qt::Key_Return);
  auto got = queued();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, Message_Kind::Push_Button);
  EXPECT_EQ(got.back().value1, 1);
  QTest::keyClick(top, Qt::Key_Escape);
  got = queued();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, Message_Kind::Push_Button);
  EXPECT_EQ(got.back().value1, 2);
  // The mnemonic of "&Browse..." presses it; a lone "&" is shown as it is.
  EXPECT_EQ(qobject_cast<QPushButton*>(field(600, 1011))->shortcut(), QKeySequence("Alt+B"));
  EXPECT_EQ(guikit_qt::detail::shown_text(qobject_cast<QLabel*>(field(600, 1012))->text()), "X-ray & Neutron");

  // Escape on the focused radio button of a placed modal choice cancels it.
  ASSERT_TRUE(guikit::dialog_load(635));
  QTimer::singleShot(50, [] {
    if (QWidget* r = guikit_qt::field_widget(635, 1002)) {
      r->setFocus();
      QTest::keyClick(r, Qt::Key_Escape);
    }
  });
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modal));
  EXPECT_EQ(guikit::dialog_exit_button(), guikit::Button_Cancel);
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {635}), "");
  guikit::dialog_unload();

  ASSERT_TRUE(guikit::dialog_load(630));
  QTimer::singleShot(50, [] {
    if (QWidget* w = guikit_qt::dialog_widget(630)) QTest::keyClick(w, Qt::Key_Escape);
  });
  ASSERT_TRUE(guikit::dialog_show(guikit::Dialog_Mode::Modal));
  EXPECT_EQ(guikit::dialog_exit_button(), guikit::Button_Cancel);
}

// Tables after labelled fields on a tab page: each table row on a line of
// its own, the button that begins it left of its fields and on their line,
// the fields under their headers, the swatch and the field after the
// fields above them never taken into their rows; the page no wider than its
// columns.
TEST_F(Qt_Layout, TablesAfterFieldsKeepTheirRows) {
  QWidget* top = show(660);
  ASSERT_NE(top, nullptr);
  auto same_line = [](const QRect& a, const QRect& b) { return std::abs(a.center().y() - b.center().y()) < 6; };
  // The row above the tables ends with its field.
  EXPECT_FALSE(same_line(at(field(661, 1105), top), at(field(661, 1104), top)));
  // Background, swatch, Foreground, swatch: one line, left to right.
  for (int id : {1106, 1107, 1108}) {
    EXPECT_TRUE(same_line(at(field(661, id - 1), top), at(field(661, id), top))) << id;
    EXPECT_LT(at(field(661, id - 1), top).right(), at(field(661, id), top).left()) << id;
  }
  // Each row of the second table: its first field, then its lists and spinner.
  for (auto [first, last] : {std::pair{1109, 1113}, {1114, 1117}, {1118, 1122}}) {
    const QRect head = at(field(661, first), top);
    for (int id = first + 1; id <= last; ++id) {
      const QRect r = at(field(661, id), top);
      EXPECT_TRUE(same_line(head, r)) << id;
      EXPECT_LT(head.right(), r.left()) << id;
    }
  }
  // Columns: the lists of one column start at one place.
  EXPECT_EQ(at(field(661, 1111), top).left(), at(field(661, 1120), top).left());
  EXPECT_EQ(at(field(661, 1111), top).left(), at(field(661, 1115), top).left());
  EXPECT_LT(top->width(), 700);
  EXPECT_EQ(guikit_qt::detail::layout_faults("", {660}), "");
}

// The layout check fails on what a person would see wrong, naming the
// dialog and the controls.
TEST_F(Qt_Layout, ThePlantedFaultsFailTheCheck) {
  struct Case {
    const char* what;
    int dialog;
    void (*plant)();
    const char* fault;
  };
  const Case cases[] = {
      {"a label 10 pixels wide", 600, [] { field(600, 1001)->setFixedWidth(10); },
       "dialog 600: field 1001: its text \"Name of the phase:\" needs"},
      {"a placed label 10 pixels wide", 620, [] { field(620, 1001)->resize(10, field(620, 1001)->height()); },
       "dialog 620: field 1001: its text"},
      {"two fields on one place", 640, [] {}, "dialog 640: fields 1001 and 1003 overlap"},
      {"a field no label names", 650, [] {}, "dialog 650: field 1003 has no label"},
      {"a grid one row high", 620,
       [] {
         field(620, 1005)->setMinimumHeight(0);
         field(620, 1005)->resize(field(620, 1005)->width(), 40);
       },
       "dialog 620: field 1005: the grid shows"},
      {"a field outside its dialog", 620, [] { field(620, 1002)->move(5000, 5); }, "dialog 620: field 1002 ("},
      // A blank swatch before a list is no name (the plotter's "Graphic 2D"
      // page with its colour buttons a row away from their lists).
      {"a list named by a blank swatch", 670, [] {},
       "dialog 670: field 1002 has no label (field 1001, which names it, shows no text)"},
      {"an empty value label 3 pixels high", 670, [] { field(670, 1004)->setFixedHeight(3); },
       "dialog 670: field 1004: it shows no line of text, 3 pixels high"},
      {"a label far from its field", 620,
       [] { field(620, 1002)->move(field(620, 1002)->x(), field(620, 1002)->y() + 60); },
       "lies away from its label \"Working Directory of the job:\" (field 1001"},
      // Its last buttons cut at the window's edge, though the screen has no
      // room for them either (the plotter's fit dialog on 1280x800).
      {"a row of buttons wider than the screen", 680, [] {}, "dialog 680: the fields scroll across ("},
  };
  for (const Case& c : cases) {
    QWidget* top = show(c.dialog);
    ASSERT_NE(top, nullptr) << c.what;
    c.plant();
    const std::string faults = guikit_qt::detail::layout_faults("", {c.dialog});
    EXPECT_NE(faults.find(c.fault), std::string::npos) << c.what << "\n" << faults;
    guikit::dialog_select(c.dialog);
    guikit::dialog_unload();
    guikit_qt::show_model();
  }
  // A window past the screen's edge (one that cannot be made smaller).
  ASSERT_TRUE(guikit::open_main_window("Too large", 200, 100, 0));
  guikit_qt::show_model();
  guikit_qt::window_widget(guikit::Main_Window)->setMinimumSize(4000, 3000);
  EXPECT_NE(guikit_qt::detail::layout_faults("", {620}).find("window 0: the window ("), std::string::npos);
}

// An idle program sets no field again: a multi-line text with the kit's
// "\r\n" line ends is put once, then left alone.
TEST_F(Qt_Layout, AnUnchangedFieldIsNeverSetAgain) {
  show(610);
  guikit::dialog_select(610);
  guikit::field_put_text(1027, "first line\r\nsecond line\r\n");
  guikit_qt::show_model();
  auto* notes = qobject_cast<QPlainTextEdit*>(field(610, 1027));
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->toPlainText(), "first line\nsecond line\n");
  int changes = 0;
  QObject::connect(notes, &QPlainTextEdit::textChanged, notes, [&] { ++changes; });
  for (int i = 0; i < 20; ++i) guikit_qt::show_model();
  EXPECT_EQ(changes, 0);
  guikit::field_put_text(1027, "changed");
  guikit_qt::show_model();
  EXPECT_EQ(changes, 1);
}

// Windows open inside the screen's free area; a main window with nothing
// to show stays off the screen, and closing the program's only dialog then
// closes the main window.
TEST_F(Qt_Layout, WindowsFitTheScreenAndTheLastDialogClosesTheProgram) {
  guikit::Main_Window_Options big;
  big.title = "Large";
  big.width = 5000;
  big.height = 3000;
  big.x = 100;
  big.y = 143;
  big.status_bar = true;
  ASSERT_TRUE(guikit::open_main_window(big));
  guikit_qt::show_model();
  QWidget* w = guikit_qt::window_widget(guikit::Main_Window);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
  guikit::close_main_window();
  guikit_qt::show_model();

  guikit_qt::stop_qt();
  guikit_qt::Qt_Options o;  // a person at the window manager
  guikit_qt::start_qt(qt_argc, qt_argv, o);
  guikit::Main_Window_Options root;
  root.title = "Root";
  root.width = 1;
  root.height = 1;
  ASSERT_TRUE(guikit::open_main_window(root));
  QWidget* top = show(640);
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(guikit_qt::window_widget(guikit::Main_Window)->isVisible());
  top->close();
  const auto got = queued();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().kind, Message_Kind::Close_Request);
  EXPECT_EQ(got.back().window, guikit::Main_Window);
}

TEST(Qt_Name_Filters, TheKitsFiltersBecomeQtsNameFilters) {
  struct Case {
    const char* kit;
    QStringList qt;
  };
  const Case cases[] = {
      {"PCR files|*.pcr;*.new|", {"PCR files (*.pcr *.new)"}},
      {"Data files|*.dat; *.xys|All files|*|", {"Data files (*.dat *.xys)", "All files (*)"}},
      {"Odd|;|", {"Odd (*)"}},
      {"", {"All files (*)"}},
      // A description that lists its patterns already is not given them twice.
      {"ZqStudio Input File (*.kvs or *.cfl)|*.kvs;*.cfl|", {"ZqStudio Input File (*.kvs or *.cfl)"}},
      {"Input (*.kvs)|*.kvs;*.cfl|", {"Input (*.kvs) (*.kvs *.cfl)"}},
  };
  for (const auto& c : cases) EXPECT_EQ(guikit_qt::detail::name_filters(c.kit), c.qt) << c.kit;
}

}  // namespace
