/*
 * Checks the dialog, window, menu and message routines by calling them as a program would. Each
 * test first builds a Harness from the shared resources, then loads dialogs and calls the field
 * routines, which take a field number but no dialog and so act on the current dialog. User actions
 * are queued with h.script() and take effect while next_message() or a modal dialog_show() runs,
 * so queue order is the order of events. The error state is shared too: clear_error() has to come
 * before a call whose error code is then compared.
 */
#include "platform/guikit/dialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"

using namespace qv;

// Declared outside the unnamed namespace below, so the name keeps external linkage and can bind to
// its definition.
const guikit::Resource_Set& test_resources();

using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;

namespace {

// Reads from the current dialog and drops the success flag, so a failed read shows only as a text
// mismatch in the caller.
std::string text_of(int field) {
  std::string t;
  field_get_text(field, t);
  return t;
}

}  // namespace

TEST(DialogFields, EveryKindWithRangesAndFormats) {
  Harness h(test_resources());
  ASSERT_TRUE(dialog_load(902));
  // As loaded from the resource.
  EXPECT_EQ(text_of(12), "A label");
  EXPECT_EQ(text_of(4), "3");
  EXPECT_EQ(text_of(5), "0.5000");
  bool on = false;
  ASSERT_TRUE(field_get_check(7, on));
  EXPECT_TRUE(on);

  // Each row gives the value written, the text then shown and the number read back. For example,
  // 11 written to field 4 is clamped to 10, and both the text and the read give 10.
  const struct { int field; double put; const char* shown; double read; } numbers[] = {
      {4, 7, "7", 7},          {4, 11, "10", 10},        {4, -99, "-5", -5},   // integer, range -5..10
      {6, 1000, "***", 0},     {6, 42, "42", 42},                              // "(i3)"
      {5, 0.5, "0.5000", 0.5}, {5, 1.7, "1.0000", 1},    {5, -3, "0.0000", 0}, // "(f6.4)", 0..1
      {5, 0.12345, "0.1235", 0.12345},  // the format rounds what is shown, the read gives what was written
  };
  for (const auto& c : numbers) {
    clear_error();
    // Field 5 is the only real field in the table, so the field number alone picks the int or real
    // routines; the other kind would be refused with Error_Bad_Field.
    const bool integer = c.field != 5;
    ASSERT_TRUE(integer ? field_put_int(c.field, static_cast<int>(c.put)) : field_put_real(c.field, c.put));
    EXPECT_EQ(text_of(c.field), c.shown) << c.field << " " << c.put;
    // 1000 needs four digits and "(i3)" has room for three. The read is skipped for that row, so
    // its 0 is only a filler.
    if (std::string(c.shown) == "***") continue;
    if (integer) {
      // No row expects -1, so an output left unwritten fails the comparison.
      int v = -1;
      ASSERT_TRUE(field_get_int(c.field, v));
      EXPECT_EQ(v, c.read);
    } else {
      double v = -1;
      ASSERT_TRUE(field_get_real(c.field, v));
      EXPECT_DOUBLE_EQ(v, c.read);
    }
  }
  // Typed text outside the range reads clamped, as the spinner would give it.
  ASSERT_TRUE(field_put_text(4, "  25 "));
  int v = 0;
  // Blanks around the number are ignored, and 25 comes down to the top of the range.
  ASSERT_TRUE(field_get_int(4, v));
  EXPECT_EQ(v, 10);
  double r = 0;
  ASSERT_TRUE(field_put_text(11, "1.5d2"));
  // The Fortran exponent letter d is accepted: 1.5d2 is 1.5 x 100.
  ASSERT_TRUE(field_get_real(11, r));
  EXPECT_EQ(r, 150);

  ASSERT_TRUE(field_put_text(3, "any text"));
  EXPECT_EQ(text_of(3), "any text");
  ASSERT_TRUE(field_put_check(7, false));
  ASSERT_TRUE(field_get_check(7, on));
  EXPECT_FALSE(on);
  ASSERT_TRUE(field_set_state(8, Field_State::Disabled));
  Field_State st;
  ASSERT_TRUE(field_get_state(8, st));
  EXPECT_EQ(st, Field_State::Disabled);
  EXPECT_TRUE(dialog_unload());
}

TEST(DialogFields, MalformedNumbersSetTheErrorStateEmptyTextDoesNot) {
  Harness h(test_resources());
  ASSERT_TRUE(dialog_load(902));
  // In a number field, blank text counts as malformed just as "abc" does. Only the text field at
  // the end of this test takes an empty string without an error.
  for (const char* typed : {"", "   ", "abc", "1.2.3", "1e", "--1", "nan", "inf"}) {
    for (const int field : {4, 5}) {
      // The write accepts any text, as conversion happens on reading. Clearing the error after it
      // makes sure the code seen below comes from the read.
      ASSERT_TRUE(field_put_text(field, typed));
      clear_error();
      int i = 77;
      double x = 77;
      const bool ok = field == 4 ? field_get_int(field, i) : field_get_real(field, x);
      EXPECT_FALSE(ok) << "'" << typed << "' in " << field;
      EXPECT_EQ(error_code(), Error_Bad_Number) << typed;
      // A failed read must leave the caller's variable alone. One of i and x is passed in each
      // round; the other keeps its 77 trivially.
      EXPECT_EQ(i, 77);
      EXPECT_EQ(x, 77);
    }
  }
  ASSERT_TRUE(field_put_text(4, "1000000000000"));  // beyond an integer: clamped, not wrapped
  int big = 0;
  EXPECT_TRUE(field_get_int(4, big));
  EXPECT_EQ(big, 10);
  clear_error();
  // Starts non-empty, so that the empty result proves the read stored something.
  std::string t = "x";
  ASSERT_TRUE(field_put_text(3, ""));
  EXPECT_TRUE(field_get_text(3, t));
  EXPECT_EQ(t, "");
  EXPECT_FALSE(error_set());
}

TEST(DialogFields, BadHandlesSetTheErrorAndChangeNothing) {
  Harness h(test_resources());
  // The rows run in order and share state, so they can't be shuffled freely. "field without
  // dialog" needs nothing loaded yet, while "unknown field" loads 902 for the field rows after it.
  // "editor without one" must come before the row that opens an editor, and "copy destroyed
  // bitmap" after the row that creates and destroys one. The lambdas capture nothing, which lets
  // them convert to plain function pointers.
  const struct { const char* what; bool (*call)(); int code; } cases[] = {
      {"unknown dialog", [] { return dialog_load(999); }, Error_Bad_Dialog},
      {"select unloaded", [] { return dialog_select(901); }, Error_Bad_Dialog},
      {"field without dialog", [] { return field_put_text(3, "x"); }, Error_Bad_Dialog},
      {"unknown field", [] { dialog_load(902); return field_put_text(99, "x"); }, Error_Bad_Field},
      {"int into a check box", [] { return field_put_int(7, 1); }, Error_Bad_Field},
      {"real from an integer field", [] { double v; return field_get_real(4, v); }, Error_Bad_Field},
      {"check a text field", [] { return field_put_check(3, true); }, Error_Bad_Field},
      {"range min above max", [] { return field_set_range(4, 5, 1); }, Error_Bad_Argument},
      {"bad format", [] { return field_set_format(5, "(f6"); }, Error_Bad_Argument},
      {"unknown window", [] { return select_window(12345); }, Error_Bad_Window},
      {"pane of unsplit window", [] { open_main_window("m", 100, 100); return select_window(0, 2); }, Error_Bad_Window},
      {"close main as child", [] { return close_child_window(0); }, Error_Bad_Window},
      {"unknown menu command", [] { return set_menu_check(1, true); }, Error_Bad_Menu},
      {"destroyed bitmap", [] { int b = create_bitmap(10, 10); destroy_bitmap(b); return select_bitmap(b); }, Error_Bad_Bitmap},
      {"copy destroyed bitmap", [] { return copy_bitmap(1); }, Error_Bad_Bitmap},
      {"editor without one", [] { return editor_append("x"); }, Error_Bad_Window},
      {"editor position", [] { editor_open("", Editor_Mode::Editable); return editor_put_text(5, "x"); }, Error_Bad_Argument},
      {"negative window size", [] { return open_child_window("c", -1, 5) != -1; }, Error_Bad_Argument},
      {"colour", [] { return set_colour(1 << 24); }, Error_Bad_Argument},
  };
  for (const auto& c : cases) {
    clear_error();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(error_code(), c.code) << c.what << ": " << error_message();
  }
  // The range and format of field 4 and 5 are as they were.
  ASSERT_TRUE(dialog_select(902));
  // 99 still stops at 10, so the refused range (5, 1) was not stored, and four decimals in field 5
  // show that its format survived "(f6".
  ASSERT_TRUE(field_put_int(4, 99));
  EXPECT_EQ(text_of(4), "10");
  EXPECT_EQ(text_of(5), "0.5000");
}

TEST(DialogModel, MouseMessagesWaitUntilSwitchedOnAndPollsDoNotBlock) {
  Harness h(test_resources());
  ASSERT_TRUE(open_main_window("Main", 400, 300, 30001));
  EXPECT_EQ(peek_message().kind, Message_Kind::None);
  EXPECT_EQ(static_cast<int>(peek_message().kind), -1);
  h.script()
      .mouse_down(0, 0, 1, 0.25, 0.5)
      .mouse_move(0, 0, 0.5, 0.5)
      .mouse_up(0, 0, 1, 0.5, 0.5)
      .command(40001);
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Down);
  EXPECT_EQ(m.value1, 1);
  EXPECT_DOUBLE_EQ(m.gx, 0.25);
  // 0.25 of 400 is 100 and 0.5 of 300 is 150. Halfway up reads the same from either end; the
  // direction of y shows only in the pixel move below.
  EXPECT_EQ(m.px, 100);
  EXPECT_EQ(m.py, 150);
  m = next_message();  // move and up were held back
  EXPECT_EQ(m.kind, Message_Kind::Menu_Select);
  EXPECT_EQ(m.value1, 40001);

  // The move and release passed over earlier are not delivered late: the next move received is the
  // new one.
  enable_messages(Message_Kind::Mouse_Up, true);
  enable_messages(Message_Kind::Mouse_Move, true);
  h.script().mouse_move_px(0, 0, 40, 30).mouse_up(0, 0, 3, 0.1, 0.9).resize(0, 200, 100);
  m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Move);
  EXPECT_DOUBLE_EQ(m.gx, 0.1);
  // Pixels count down from the top and gy counts up from the bottom: 1 - 30/300 is 0.9.
  EXPECT_DOUBLE_EQ(m.gy, 0.9);
  m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Mouse_Up);
  EXPECT_EQ(m.value1, 3);
  m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Resize);
  EXPECT_EQ(m.value1, 200);
  // A single resize step gives two messages, Resize and then Expose.
  EXPECT_EQ(next_message().kind, Message_Kind::Expose);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(DialogModel, ModalDialogFromSemiModelessReturnsToIt) {
  Harness h(test_resources());
  ASSERT_TRUE(dialog_load(901));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  // The first press is taken by next_message(). The next three steps are used up inside the modal
  // dialog_show(), and the last press is left for the message loop afterwards.
  h.script()
      .press(901, 1002)
      .press(901, 1002)  // pressed while the modal dialog is up: fails
      .set_text(903, 3, "sure")
      .press(903, 1)
      .press(901, 2);
  Message m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Push_Button);
  EXPECT_EQ(m.window, 901);
  EXPECT_EQ(m.value1, 1002);
  ASSERT_TRUE(dialog_load(903));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Modal));  // returns once a button is pressed
  EXPECT_EQ(dialog_exit_button(), 1);
  EXPECT_EQ(text_of(3), "sure");
  EXPECT_FALSE(dialog_shown(903));
  // Unloading 903 makes the dialog loaded before it current again.
  ASSERT_TRUE(dialog_unload());
  EXPECT_EQ(current_dialog(), 901);
  EXPECT_TRUE(dialog_shown(901));
  m = next_message();
  EXPECT_EQ(m.window, 901);
  EXPECT_EQ(m.value1, 2);
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  // The failure names the source file that queued the step.
  EXPECT_NE(h.failures()[0].find("test_dialogs.cpp"), std::string::npos) << h.failures()[0];
  EXPECT_NE(h.failures()[0].find("behind modal dialog 903"), std::string::npos) << h.failures()[0];
}

TEST(DialogModel, MenuChecksAndGreyedItems) {
  Harness h(test_resources());
  ASSERT_TRUE(open_main_window("Quorvane Program", 0, 0, 30001));
  int w = 0, ht = 0;
  ASSERT_TRUE(window_client_size(0, 0, w, ht));
  // Sizes of 0 leave the choice to the library, here two thirds of 1280, which is 853 in integer
  // arithmetic.
  EXPECT_EQ(w, 1280 * 2 / 3);
  EXPECT_TRUE(menu_checked(40006));
  EXPECT_FALSE(menu_checked(40005));
  EXPECT_EQ(menu_help(40001), "Load PCR File");
  ASSERT_TRUE(set_menu_check(40006, false));
  ASSERT_TRUE(set_menu_check(40005, true));
  EXPECT_TRUE(menu_checked(40005));
  EXPECT_FALSE(menu_enabled(40009));
  h.script().command(40009).command(40003);
  // The refused step gives no message, only a failure, so this one call goes on to the next
  // command.
  EXPECT_EQ(next_message().value1, 40003);  // the greyed item could not be picked
  ASSERT_EQ(h.failures().size(), 1u);
  EXPECT_NE(h.failures()[0].find("greyed"), std::string::npos);
  ASSERT_TRUE(set_menu_enabled(40009, true));
  h.script().command(40009);
  EXPECT_EQ(next_message().value1, 40009);
  EXPECT_EQ(operating_system(), Operating_System::Linux);
  EXPECT_EQ(directory_separator(), '/');
}
