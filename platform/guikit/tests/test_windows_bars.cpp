// Toolbars, status bars, menus at run time, the cursor, timers, window
// options and the mouse's key-and-button state.
#include "platform/guikit/toolbars.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit/kit_state.h"
#include "platform/guikit_session/harness.h"

using namespace qv;

const guikit::Resource_Set& control_resources();

using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;

namespace {

// Opens the main window with the menu, toolbar and status bar that most tests here share. The
// result is passed back so that a test can stop at once with ASSERT_TRUE; tests that need other
// options fill in their own.
bool open_main(int width = 1000, int height = 600) {
  Main_Window_Options o;
  o.title = "Main";
  o.width = width;
  o.height = height;
  o.menu = 30010;
  o.toolbar = 30101;
  o.status_bar = true;
  return open_main_window(o);
}

}  // namespace

TEST(Toolbars, ButtonsTooltipsImagesPlacesAndRemoval) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  EXPECT_EQ(toolbar_at(Toolbar_Main), 30101);
  // Images are numbered from 1 in button order, and a separator does not use up a number.
  const struct { int command; const char* tip; int image; } buttons[] = {
      {40006, "New Data", 1},  // tooltip from the string resource
      {40182, "Shift all profiles", 2},
      {40023, "View PCR file", 3},  // its own tooltip; the separator takes no image
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(toolbar_tooltip(b.command), b.tip) << b.command;
    EXPECT_EQ(toolbar_image(b.command), b.image) << b.command;
  }
  ASSERT_TRUE(toolbar_load(30104, Toolbar_Second));
  EXPECT_EQ(toolbar_at(Toolbar_Second), 30104);
  EXPECT_TRUE(toolbar_has(40133));
  ASSERT_TRUE(toolbar_load(0, Toolbar_Second));  // toolbar 0 removes it
  EXPECT_EQ(toolbar_at(Toolbar_Second), 0);
  EXPECT_FALSE(toolbar_has(40133));
  EXPECT_TRUE(toolbar_has(40006));
  clear_error();
  // A place the kit does not have is a bad argument, while an unknown toolbar number is a bad
  // menu. The failed load into the main place leaves toolbar 30101 there.
  EXPECT_FALSE(toolbar_load(30101, 2));
  EXPECT_EQ(error_code(), Error_Bad_Argument);
  EXPECT_FALSE(toolbar_load(39999, Toolbar_Main));
  EXPECT_EQ(error_code(), Error_Bad_Menu);
  EXPECT_EQ(toolbar_at(Toolbar_Main), 30101);
  // A bitmap too narrow for its buttons: the toolbar loads without images.
  clear_error();
  // False does not mean here that no toolbar was loaded: 30105 takes its place and only its images
  // are missing. A caller has to look at the error code or at toolbar_at to tell this from a
  // refused load.
  EXPECT_FALSE(toolbar_load(30105, Toolbar_Second));
  EXPECT_EQ(error_code(), Error_Bad_Bitmap);
  EXPECT_NE(error_message().find("no 1 buttons of 24x24"), std::string::npos) << error_message();
  EXPECT_EQ(toolbar_at(Toolbar_Second), 30105);
  EXPECT_EQ(toolbar_image(40006), 1) << "the main toolbar's button keeps its image";
  EXPECT_TRUE(transcript_has("toolbar 30104 removed from place 4"));
}

TEST(Toolbars, ButtonsShareTheStateOfTheirMenuItems) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  ASSERT_TRUE(toolbar_load(30104, Toolbar_Second));
  EXPECT_TRUE(toolbar_checked(40105)) << "the menu item's check";
  // The state is changed from one side and read from the other, in both directions: the toolbar
  // clears the check that the menu reports, then the menu greys and checks what the toolbar
  // reports.
  ASSERT_TRUE(toolbar_set_check(40105, false));
  EXPECT_FALSE(menu_checked(40105));
  ASSERT_TRUE(set_menu_enabled(40023, false));
  EXPECT_FALSE(toolbar_enabled(40023));
  ASSERT_TRUE(set_menu_check(40105, true));
  EXPECT_TRUE(toolbar_checked(40105));
  ASSERT_TRUE(h.load_script("toolbar 0 40182\n"
                            "expect-toolbar 40182 checked enabled\n"
                            "toolbar 0 40023\n"  // greyed with its menu item
                            "expect-toolbar 40023 greyed\n"
                            "toolbar 0 40105\n"
                            "expect-menu 40105 unchecked\n"
                            "toolbar 0 40182\n"
                            "expect-toolbar 40182 unchecked\n",
                            "bar.script"));
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
  EXPECT_EQ(m.value1, 40182);
  EXPECT_EQ(next_message().value1, 40105);
  EXPECT_EQ(next_message().value1, 40182);
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("bar.script:3: toolbar 0 40023: toolbar button 40023 is greyed"),
            std::string::npos)
      << h.failures()[0];
  EXPECT_TRUE(transcript_has("toolbar button 40182 pressed -> checked"));
  EXPECT_TRUE(transcript_has("toolbar button 40182 pressed -> unchecked"));
}

TEST(StatusBar, PartsOfRelativeWidthsTextsAndMenuHelp) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main(1064, 1));
  // Seven parts (the visualiser's) and eight (the launcher's), the last taking the rest.
  const struct { std::vector<int> widths; std::vector<int> pixels; } layouts[] = {
      {{900, 5000, 720, 850, 290, 600, Status_Rest}, {95, 532, 76, 90, 30, 63, 178}},
      {{1200, 4350, 650, 1400, 410, 560, 425, Status_Rest}, {127, 462, 69, 148, 43, 59, 45, 111}},
  };
  // Widths are in ten-thousandths of the window's width, cut to whole pixels: 900 of 1064 is 95.76
  // and gives 95. The first six parts of the first layout take 886 pixels, so Status_Rest gets
  // 1064 - 886 = 178.
  for (const auto& l : layouts) {
    std::vector<int> styles(l.widths.size());
    for (std::size_t i = 0; i < styles.size(); ++i) styles[i] = static_cast<int>(i % 2);  // value parts sunken
    ASSERT_TRUE(status_bar_set_parts(l.widths, styles));
    ASSERT_EQ(status_bar_parts(), static_cast<int>(l.widths.size()));
    int sum = 0;
    for (std::size_t i = 0; i < l.pixels.size(); ++i) {
      int px = 0;
      // Parts are counted from 1 in the calls but from 0 in the vectors, hence the added one.
      ASSERT_TRUE(status_bar_part_width(static_cast<int>(i) + 1, px));
      EXPECT_EQ(px, l.pixels[i]) << "part " << i + 1;
      sum += px;
    }
    // The last part takes up what the cutting to whole pixels left over, so the parts fill the
    // window exactly.
    EXPECT_EQ(sum, 1064);
  }
  int style = -1;
  // The second layout is in force now, and its part 2 has index 1 in the styles, which gives style
  // 1.
  ASSERT_TRUE(status_bar_part_style(2, style));
  EXPECT_EQ(style, 1);
  // Each row breaks one rule. The widths 6000 and 5000 add up to 11000, above the whole of 10000;
  // the 33 parts of 100 add up to only 3300, so it is their number that is refused.
  const struct { const char* what; std::vector<int> widths, styles; } bad[] = {
      {"no parts", {}, {}},
      {"beyond the window", {6000, 5000}, {}},
      {"the rest not last", {Status_Rest, 100}, {}},
      {"a zero width", {100, 0, Status_Rest}, {}},
      {"33 parts", std::vector<int>(33, 100), {}},
      {"more styles than parts", {100, Status_Rest}, {0, 1, 0}},
  };
  for (const auto& b : bad) {
    clear_error();
    EXPECT_FALSE(status_bar_set_parts(b.widths, b.styles)) << b.what;
    EXPECT_EQ(error_code(), Error_Bad_Argument) << b.what;
  }
  EXPECT_EQ(status_bar_parts(), 8) << "refused layouts change nothing";
  ASSERT_TRUE(status_bar_put_text(1, "Working Directory:"));
  ASSERT_TRUE(status_bar_put_text(8, "27/12/2025"));
  clear_error();
  EXPECT_FALSE(status_bar_put_text(9, "x"));
  EXPECT_EQ(error_code(), Error_Bad_Argument);
  // Help for a highlighted item covers part 1 without losing the program's text, which is back
  // once a command has been chosen. Part 8 is not touched by it.
  h.script()
      .expect_status(8, "27/12/2025")
      .highlight_menu(40001)
      .expect_status(1, "File")
      .highlight_menu(40006)
      .expect_status(1, "New File")
      // A toolbar button's own status text, or its menu item's.
      .highlight_toolbar(40182)
      .expect_status(1, "Shift every profile by a constant")
      .highlight_toolbar(40006)
      .expect_status(1, "New File")
      .command(40006)
      .expect_status(1, "Working Directory:");  // the item's help leaves with the menu
  // next_message returns as soon as a step yields a message, so the check queued behind the
  // command has not run yet.
  EXPECT_EQ(next_message().value1, 40006);
  next_message();  // plays the last check
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("status 8 \"27/12/2025\""));
  EXPECT_TRUE(transcript_has("menu 40001 highlighted, help \"File\""));
  EXPECT_TRUE(transcript_has("toolbar button 40182 highlighted"));
}

TEST(Menus, CaptionsInsertedItemsAndGreyedPopups) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  ASSERT_TRUE(set_menu_caption(40043, "Tool A"));
  ASSERT_TRUE(insert_menu_item(40043, 40145, "Tool B"));
  ASSERT_TRUE(insert_menu_item(40001, 40150, "After File"));  // after the whole popup
  EXPECT_EQ(menu_caption(40043), "Tool A");
  clear_error();
  // A command may stand in the menu once, so a second 40145 is refused. The insertion after 49999
  // fails because there is no such item to follow.
  EXPECT_FALSE(insert_menu_item(40043, 40145, "again"));
  EXPECT_EQ(error_code(), Error_Bad_Menu);
  EXPECT_FALSE(insert_menu_item(49999, 40146, "x"));
  ASSERT_TRUE(set_menu_enabled(40002, false));  // greys the popup and everything in it
  h.script()
      .expect_menu(40043, {"enabled"}, "Tool A")
      .expect_menu(40145, {"enabled", "unchecked"}, "Tool B")
      .expect_menu(40002, {"greyed"})
      .command(40023)  // inside the greyed popup
      .command(40145)
      .command(40150);
  // Command 40023 was queued first but sends nothing from inside the greyed popup, so the first
  // message is that of 40145.
  EXPECT_EQ(next_message().value1, 40145);
  EXPECT_EQ(next_message().value1, 40150);
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("menu command 40023 is greyed"), std::string::npos) << h.failures()[0];
  // Greying the popup does not write to its items. An item can therefore report itself enabled and
  // still be refused, because its popup must be enabled too.
  EXPECT_TRUE(menu_enabled(40023)) << "the item keeps its own state";
}

TEST(Cursor, ShapesByCodeAndTheirCheck) {
  Harness h(control_resources());
  // An unknown code, such as 2 or -1, returns false but still sets the shape to Arrow, so the
  // result can be used without a check.
  const struct { int code; Cursor_Shape shape; bool known; } codes[] = {
      {0, Cursor_Shape::Arrow, true}, {1, Cursor_Shape::Busy, true},  {3, Cursor_Shape::Crosshair, true},
      {6, Cursor_Shape::Move, true},  {2, Cursor_Shape::Arrow, false}, {-1, Cursor_Shape::Arrow, false},
  };
  for (const auto& c : codes) {
    Cursor_Shape s = Cursor_Shape::Move;
    EXPECT_EQ(cursor_from_code(c.code, s), c.known) << c.code;
    EXPECT_EQ(s, c.shape) << c.code;
  }
  ASSERT_TRUE(open_main());
  set_cursor(Cursor_Shape::Busy);
  // The command between the two checks splits the run. The first next_message stops at the
  // command, the program then changes the cursor, and the second next_message plays the crosshair
  // check against the new shape.
  h.script().expect_cursor("busy").command(40006).expect_cursor("crosshair");
  EXPECT_EQ(next_message().value1, 40006);
  set_cursor(Cursor_Shape::Crosshair);
  next_message();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("cursor busy"));
}

TEST(Timers, TicksAtTheirIntervalsOnTheSessionClock) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  ASSERT_TRUE(timer_start(1, 30));
  ASSERT_TRUE(timer_start(2, 50));
  // Only script steps move this clock, so the times below are exact and do not depend on how fast
  // the test runs.
  h.script().clock(100);
  // Due at 30, 60, 90 and 50, 100: one message each while one waits unread.
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Timer);
  EXPECT_EQ(m.value1, 1);
  EXPECT_EQ(next_message().value1, 2);
  EXPECT_EQ(kit_clock_ms(), 100);
  // A timer step moves the clock on to the next tick of that timer. From 100, timer 1 is next due
  // at 120. Timer 2 is next due at 150, where timer 1 has its tick as well, so that step gives two
  // messages.
  h.script().timer(1).timer(2);
  EXPECT_EQ(next_message().value1, 1);
  EXPECT_EQ(kit_clock_ms(), 120);
  m = next_message();  // at 150 both fall due, timer 1 first
  EXPECT_EQ(m.value1, 1);
  EXPECT_EQ(next_message().value1, 2);
  EXPECT_EQ(kit_clock_ms(), 150);
  ASSERT_TRUE(timer_stop(1));
  EXPECT_FALSE(timer_running(1));
  // The clock goes from 150 to 1150, in which timer 2 falls due 20 times. Its ticks still make a
  // single message, since the first of them waits unread, and the command comes next. The stopped
  // timer 1 sends nothing.
  h.script().clock(1000).command(40006);
  m = next_message();
  EXPECT_EQ(m.value1, 2);
  EXPECT_EQ(next_message().value1, 40006);
  enable_messages(Message_Kind::Timer, false);
  // The timer step stands behind the command, so its failure can only appear after the next call.
  // That is why the failures are counted as 0 first and as 1 after it.
  h.script().clock(1000).command(40006).timer(1);
  EXPECT_EQ(next_message().value1, 40006) << "no timer message while switched off";
  ASSERT_EQ(h.failures().size(), 0u) << h.report();
  next_message();
  ASSERT_EQ(h.failures().size(), 1u);
  EXPECT_NE(h.failures()[0].find("timer 1 does not run"), std::string::npos);
  EXPECT_TRUE(transcript_has("timer 1 at 30 ms"));
  EXPECT_TRUE(transcript_has("timer 2 at 150 ms"));
  clear_error();
  // An interval must be positive; zero is refused as a bad argument.
  EXPECT_FALSE(timer_start(3, 0));
  EXPECT_EQ(error_code(), Error_Bad_Argument);
}

TEST(Windows, PlaceSizeOnTopAndTheMouseKeyState) {
  Harness h(control_resources());
  Main_Window_Options o;
  o.title = "Quorvane Suite ToolBar";
  o.x = 10;
  o.y = 10;
  o.width = 1064;
  o.height = 1;  // only title, menu, toolbar and status bar
  o.always_on_top = true;
  ASSERT_TRUE(open_main_window(o));
  int x = 0, y = 0, w = 0, ht = 0;
  ASSERT_TRUE(window_position(Main_Window, x, y));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 10);
  ASSERT_TRUE(window_client_size(Main_Window, 0, w, ht));
  EXPECT_EQ(w, 1064);
  EXPECT_EQ(ht, 1);
  EXPECT_TRUE(window_always_on_top(Main_Window));
  EXPECT_TRUE(transcript_has("window 0 always on top"));
  ASSERT_TRUE(set_window_title(Main_Window, "Renamed"));
  EXPECT_EQ(window_title(Main_Window), "Renamed");
  ASSERT_TRUE(window_set_size(Main_Window, 400, 300));
  // Opening again starts from the new options alone, so neither the size set above nor the on-top
  // state carries over. The sizes are cut to whole pixels: 1024 is 80 % of 1280, and 80 % of 1024
  // is 819.2, which gives 819.
  Main_Window_Options d;  // the kit's default size: 80 % of the screen
  ASSERT_TRUE(open_main_window(d));
  ASSERT_TRUE(window_client_size(Main_Window, 0, w, ht));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(ht, 819);
  EXPECT_FALSE(window_always_on_top(Main_Window));

  enable_messages(Message_Kind::Mouse_Move, true);
  enable_messages(Message_Kind::Mouse_Up, true);
  ASSERT_TRUE(h.load_script("mouse-down 0 0 1 0.2 0.2\n"
                            "mouse-move 0 0 0.3 0.3 ctrl\n"
                            "mouse-move 0 0 0.3 0.3 ctrl shift\n"
                            "mouse-down 0 0 3 0.3 0.3\n"
                            "mouse-up 0 0 1 0.3 0.3\n"
                            "mouse-move 0 0 0.4 0.4\n",
                            "mouse.script"));
  // The state of a move is a sum: 1 for button 1, 2 for shift, 4 for ctrl, 8 for button 2 and 16
  // for button 3. With button 1 held, ctrl gives 1 + 4 = 5, and shift makes it 7. After button 3
  // goes down and button 1 up, 16 is left. Presses and releases carry 0 here.
  const struct { Message_Kind kind; int state; } want[] = {
      {Message_Kind::Mouse_Down, 0}, {Message_Kind::Mouse_Move, 5}, {Message_Kind::Mouse_Move, 7},
      {Message_Kind::Mouse_Down, 0}, {Message_Kind::Mouse_Up, 0},   {Message_Kind::Mouse_Move, 16},
  };
  for (const auto& wm : want) {
    const Message m = next_message();
    EXPECT_EQ(m.kind, wm.kind);
    EXPECT_EQ(m.value2, wm.state);
  }
  // Mouse-down messages switched off; the button still counts as held.
  enable_messages(Message_Kind::Mouse_Down, false);
  h.script().mouse_down(0, 0, 2, 0.5, 0.5).mouse_move_keys(0, 0, 0.5, 0.5, 0);
  const Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Move);
  // Button 3 is still held from the script before, which gives the 16; the press of button 2,
  // which sent no message, adds the 8.
  EXPECT_EQ(m.value2, 16 + 8);
  EXPECT_TRUE(h.passed()) << h.report();
}

// A quick click as a screen gives it: press and release both come before
// the program has taken the press, on which it turns release messages on.
// The release waits for that and follows; one with no press waiting, or
// whose press the program took without asking for releases, is not given.
TEST(Windows, AQuickClicksReleaseWaitsForThePressToBeTaken) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  // Hands a mouse event straight to the kit without a script step, so that press and release can
  // both arrive before the program reads anything. The x given here comes back as the message's
  // px.
  const auto user = [](Message_Kind k, double x) { return detail::user_mouse(k, Main_Window, 0, 1, x, 100, true, 0); };
  enable_messages(Message_Kind::Mouse_Up, false);
  ASSERT_EQ(user(Message_Kind::Mouse_Down, 100), "");
  ASSERT_EQ(user(Message_Kind::Mouse_Up, 101), "");
  // peek_message takes the message off the queue and returns kind None when there is nothing to
  // give, so each call below sees the next state of the queue.
  Message m = peek_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Down);
  EXPECT_EQ(peek_message().kind, Message_Kind::None) << "no release before the program asks for it";
  // Turning releases on after the press was taken brings out the one held back, with its own
  // position 101 and not the position of the press.
  enable_messages(Message_Kind::Mouse_Up, true);
  m = peek_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Up);
  EXPECT_EQ(m.px, 101);
  enable_messages(Message_Kind::Mouse_Up, false);
  // This release comes while releases are off and no press is waiting, so it is dropped at once;
  // turning them on afterwards does not bring it back.
  user(Message_Kind::Mouse_Up, 102);
  enable_messages(Message_Kind::Mouse_Up, true);
  EXPECT_EQ(peek_message().kind, Message_Kind::None) << "a release with no press waiting";
  enable_messages(Message_Kind::Mouse_Up, false);
  user(Message_Kind::Mouse_Down, 100);
  user(Message_Kind::Mouse_Up, 100);
  EXPECT_EQ(peek_message().kind, Message_Kind::Mouse_Down);  // taken without asking for releases
  // The release of the click at 100 is still held when this press arrives, and the press discards
  // it. Releases are turned on only afterwards, so the queue gives the press at 200 and then
  // nothing.
  user(Message_Kind::Mouse_Down, 200);
  enable_messages(Message_Kind::Mouse_Up, true);
  m = peek_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Down);
  EXPECT_EQ(m.px, 200);
  EXPECT_EQ(peek_message().kind, Message_Kind::None) << "the first click's release is forgotten at the next press";
}

TEST(Windows, EditorChildWindowsReportTheirCloseRequestsWithTheirHandles) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  // Both windows have the same title, so the handle is all that tells them apart. editor_open
  // takes no handle and works on the selected window, so each window is selected before its editor
  // is opened.
  const int a = open_child_window("KavRel ASCII Editor", 300, 200);
  ASSERT_TRUE(select_window(a));
  ASSERT_TRUE(editor_open("", Editor_Mode::Editable));
  const int b = open_child_window("KavRel ASCII Editor", 300, 200);
  ASSERT_TRUE(select_window(b));
  ASSERT_TRUE(editor_open("", Editor_Mode::Editable));
  h.script().close(b).close(a);
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Close_Request);
  EXPECT_EQ(m.window, b);
  // A close request only asks. The window stays until the program closes it, with the handle that
  // came in the message.
  ASSERT_TRUE(close_child_window(m.window));
  EXPECT_TRUE(editor_is_open(a, 0)) << "closing one closes that window alone";
  m = next_message();
  EXPECT_EQ(m.window, a);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Toolbars, ChildWindowsKeepTheirOwnToolbarAndStatusBar) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  const int child = open_child_window("Child", 400, 300);
  ASSERT_GE(child, First_Child_Window);
  // The child's copy of toolbar 30104 shares no state with the main
  // window's menu item 40105 or with its own toolbar.
  ASSERT_TRUE(window_toolbar_load(child, 30104));
  EXPECT_EQ(window_toolbar(child), 30104);
  // The child has no place argument: its toolbar is its own and takes neither of the main window's
  // places.
  EXPECT_EQ(toolbar_at(Toolbar_Second), 0);
  EXPECT_FALSE(toolbar_has(40133)) << "the main window's toolbars do not hold the child's buttons";
  EXPECT_EQ(window_toolbar_tooltip(child, 40133), "All left");
  ASSERT_TRUE(window_toolbar_set_enabled(child, 40133, false));
  EXPECT_FALSE(window_toolbar_enabled(child, 40133));
  clear_error();
  // Button 40006 is on the main window's toolbar but not on the child's, so the child's calls
  // treat it as unknown.
  EXPECT_FALSE(window_toolbar_set_enabled(child, 40006, true));
  EXPECT_EQ(error_code(), Error_Bad_Menu);
  // Its checkable button keeps its own check mark.
  const bool main_mark = menu_checked(40105);
  // The child's mark is first set against the main window's and then equal to it. If the two were
  // shared, menu_checked would follow the first change.
  ASSERT_TRUE(window_toolbar_set_check(child, 40105, !main_mark));
  EXPECT_EQ(window_toolbar_checked(child, 40105), !main_mark);
  EXPECT_EQ(menu_checked(40105), main_mark);
  ASSERT_TRUE(window_toolbar_set_check(child, 40105, main_mark));
  EXPECT_EQ(window_toolbar_checked(child, 40105), main_mark);
  EXPECT_FALSE(window_toolbar_set_check(child, 40006, true));
  EXPECT_EQ(error_code(), Error_Bad_Menu);
  EXPECT_FALSE(window_toolbar_checked(child, 40006));
  // Parts of the child's status bar; the main window's stay as they were.
  ASSERT_TRUE(status_bar_set_parts({5000, Status_Rest}));
  ASSERT_TRUE(status_bar_put_text(1, "main"));
  // Four parts here and two in the main window keep the bars apart: part 2 is written in the
  // child, part 1 in the main window, and each keeps its own text. Part 5 is past the child's last
  // part and is refused.
  ASSERT_TRUE(window_status_bar_set_parts(child, {2500, 2500, 2500, Status_Rest}));
  EXPECT_EQ(window_status_bar_parts(child), 4);
  ASSERT_TRUE(window_status_bar_put_text(child, 2, "( 1 / 2 )"));
  EXPECT_EQ(window_status_bar_text(child, 2), "( 1 / 2 )");
  EXPECT_EQ(status_bar_text(1), "main");
  EXPECT_FALSE(window_status_bar_put_text(child, 5, "x"));
  // The transcript puts the handle before the part number for a child window; the main window's
  // lines have the part number alone.
  EXPECT_TRUE(transcript_has("status " + std::to_string(child) + ":2 \"( 1 / 2 )\""));
  // The user presses the child's buttons: a greyed one is refused, an
  // enabled one sends its command as a message of the child window.
  h.script().toolbar(child, 40133).toolbar(child, 40105);
  enable_messages(Message_Kind::Mouse_Down, false);
  // Button 40133 was greyed through window_toolbar_set_enabled above, so its press becomes the one
  // failure and the first message is that of 40105.
  const Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
  EXPECT_EQ(m.window, child);
  EXPECT_EQ(m.value1, 40105);
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("greyed"), std::string::npos) << h.report();
  // A window without a toolbar refuses a press.
  const int plain = open_child_window("Plain", 100, 100);
  h.script().toolbar(plain, 40105);
  // Called only to play the step; the refused press shows as a second failure.
  next_message();
  EXPECT_EQ(h.failures().size(), 2u) << h.report();
}

TEST(Windows, ChildWindowsHaveTheirOwnMenuAndStatusBar) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  // The last two arguments give the child a menu and a status bar from the start.
  const int c = open_child_window("Model", 400, 300, 30010, true);
  ASSERT_GT(c, 0);
  // The child's menu is its own: a check there leaves the main window's.
  ASSERT_TRUE(set_window_menu_check(c, 40006, true));
  EXPECT_TRUE(window_menu_checked(c, 40006));
  EXPECT_FALSE(menu_checked(40006));
  // The error names the window, since the same command number can stand in several windows' menus.
  EXPECT_FALSE(set_window_menu_check(c, 49999, true));
  EXPECT_NE(error_message().find("in window " + std::to_string(c)), std::string::npos) << error_message();
  // Its status bar, apart from the main window's.
  ASSERT_TRUE(window_status_bar_set_parts(c, {4500, 1500, 1500, 1500, Status_Rest}));
  ASSERT_TRUE(window_status_bar_put_text(c, 5, "Model 3D"));
  EXPECT_EQ(window_status_bar_text(c, 5), "Model 3D");
  EXPECT_EQ(status_bar_text(5), "") << "the main window's bar is untouched";
  EXPECT_TRUE(transcript_has("status " + std::to_string(c) + ":5 \"Model 3D\""));
  const int plain = open_child_window("Plain", 100, 100);
  // This window was opened without a status bar and no parts were set for it, so there is nothing
  // to write to.
  EXPECT_FALSE(window_status_bar_put_text(plain, 1, "x"));
  // With an unknown menu no window is opened and -1 comes back, so the result has to be checked
  // before it is used as a handle.
  EXPECT_EQ(open_child_window("No menu", 100, 100, 39999, false), -1);
  // A command of the child's menu comes with the child's handle, in a
  // script as in C++.
  h.script().command_in(c, 40005);
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
  EXPECT_EQ(m.window, c);
  EXPECT_EQ(m.value1, 40005);
  Script s;
  std::string error;
  // The steps are only read and written back here, not played. The window number survives the
  // round trip, and a command without one stays without it.
  ASSERT_TRUE(read_script("command 40005 window 60001\ncommand 40006\n", "s", s, error)) << error;
  EXPECT_EQ(step_text(s.steps()[0]), "command 40005 window 60001");
  EXPECT_EQ(step_text(s.steps()[1]), "command 40006");
  // The word "window" needs a number after it. The error starts with the script's name and line,
  // here s:1:.
  EXPECT_FALSE(read_script("command 40005 window\n", "s", s, error));
  EXPECT_NE(error.find("s:1:"), std::string::npos) << error;
  EXPECT_TRUE(h.passed()) << h.report();
}

// A key step sends its accelerator's command as the menu item would; a
// greyed item's key, an unknown key and a key behind a modal dialog send
// nothing and fail with the step's line.
TEST(Menus, AcceleratorsSendTheirCommandsUnderTheMenusRules) {
  // Static, so the set is built once and outlives the Harness that is given it. The checks inside
  // are EXPECT_TRUE because ASSERT_TRUE returns no value and cannot be used in a lambda that
  // returns the set.
  static const Resource_Set set = [] {
    Resource_Set s;
    std::string error;
    EXPECT_TRUE(read_resources("menu 30001\n popup 1 \"File\"\n  item 40007 \"Open\"\n  item 40010 \"Close\"\n end\n"
                               " item 40006 \"Help\"\nend\n"
                               "accelerator \"Ctrl+O\" 40007\naccelerator \"F1\" 40006\n"
                               "accelerator \"Ctrl+W\" 40010\n",
                               "keys.kitrc", s, error))
        << error;
    return s;
  }();
  Harness h(set);
  Main_Window_Options o;
  o.menu = 30001;
  ASSERT_TRUE(open_main_window(o));
  ASSERT_TRUE(set_menu_enabled(40010, false));
  ASSERT_TRUE(h.load_script("key \"ctrl+o\"\n"
                            "key \"Ctrl+W\"\n"
                            "key \"F2\"\n"
                            "key \"F1\"\n",
                            "keys.script"));
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
  EXPECT_EQ(m.window, Main_Window);
  EXPECT_EQ(m.value1, 40007);
  EXPECT_EQ(next_message().value1, 40006);
  ASSERT_EQ(h.failures().size(), 2u) << h.report();
  // A failure reads as script name and line, then the step as written, then the reason.
  EXPECT_NE(h.failures()[0].find("keys.script:2: key \"Ctrl+W\": accelerator \"Ctrl+W\": menu command 40010 is greyed"),
            std::string::npos)
      << h.failures()[0];
  EXPECT_NE(h.failures()[1].find("keys.script:3: key \"F2\": no accelerator \"F2\""), std::string::npos)
      << h.failures()[1];
  EXPECT_TRUE(transcript_has("accelerator Ctrl+O sends command 40007"));
}

// A child window's own menu and toolbar: their commands arrive as
// messages of that window, by the script's builder and by its text form;
// the main window and unknown menus are refused.
TEST(Menus, ChildWindowMenu) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main());
  const int child = open_child_window("Child", 300, 200);
  ASSERT_GT(child, 0);
  // The main window gets its menu through its options when it is opened, and this call does not
  // accept it. Menu 4242 fails because the resources have none with that number.
  EXPECT_FALSE(set_window_menu(Main_Window, 30010));
  EXPECT_FALSE(set_window_menu(child, 4242));
  clear_error();
  ASSERT_TRUE(set_window_menu(child, 30010));
  Script text;
  std::string error;
  ASSERT_TRUE(read_script("command 40006 window " + std::to_string(child) + "\ncommand 40006\n", "s", text, error)) << error;
  EXPECT_EQ(step_text(text.steps()[0]), "command 40006 window " + std::to_string(child));
  EXPECT_EQ(step_text(text.steps()[1]), "command 40006");
  h.script().command_in(child, 40006);
  // Steps read from text are added behind the one from the builder, so three commands run in
  // order. The first two name the child; the last names no window and goes to the main window,
  // which is the order of handles in the loop below.
  for (const auto& s : text.steps()) h.script().add(s);
  for (const int want : {child, child, Main_Window}) {
    const Message m = next_message();
    EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
    EXPECT_EQ(m.window, want);
    EXPECT_EQ(m.value1, 40006);
  }
  // Its own toolbar: the buttons send commands of the child window, with
  // their tooltips; the main window's toolbar is another.
  EXPECT_TRUE(window_toolbar_load(child, 30101));
  EXPECT_EQ(window_toolbar_tooltip(child, 40023), "View PCR file");
  EXPECT_TRUE(transcript_has("toolbar 30101 at place 1 of window " + std::to_string(child)));
  h.script().toolbar(child, 40023);
  const Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
  EXPECT_EQ(m.window, child);
  EXPECT_EQ(m.value1, 40023);
  const int bare = open_child_window("Bare", 100, 100);
  // The press is refused and sends nothing. The close step behind it gives next_message a message
  // to return, and by then the failure is recorded.
  h.script().toolbar(bare, 40023).close(bare);
  next_message();
  ASSERT_EQ(h.failures().size(), 1u);
  EXPECT_NE(h.failures()[0].find("window " + std::to_string(bare) + " has no toolbar"), std::string::npos) << h.report();
}
