/*
 * Drives the dialog fields from both sides, through the calls a program makes and through a
 * scripted user, and checks that the two see the same values. A test builds a Harness on the
 * shared resource set and loads a dialog, which becomes the current one that the field calls work
 * on. User steps are queued with script() or load_script() and are played while next_message()
 * waits, so their effects can be read only after that call returns. Steps that cannot be done are
 * collected in the harness, while refused calls set a common error state that the tests clear
 * before they look at it.
 */
#include "platform/guikit/controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"

using namespace qv;

// Declared at global scope and not in the unnamed namespace below, where it would name a different
// function and not link to its definition.
const guikit::Resource_Set& control_resources();

using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;
namespace fs = std::filesystem;

namespace {

// Takes just the field number, so it reads from the dialog that is current at the time of the
// call.
std::string text_of(int field) {
  std::string t;
  field_get_text(field, t);
  return t;
}

// Binary mode keeps the image bytes as they are on platforms that translate line ends. The stream
// is a temporary and is closed at the end of its statement, so the file is complete when its path
// is returned.
std::string write_file(const std::string& name, const std::string& bytes) {
  const fs::path p = fs::path(QV_TEST_OUTPUT_DIR) / name;
  std::ofstream(p, std::ios::binary) << bytes;
  return p.string();
}

}  // namespace

TEST(Controls, RadioGroupsFromTheResourceAndTheScript) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(911));
  int pos = -1;
  ASSERT_TRUE(field_get_radio(1155, pos));  // any member names the group
  EXPECT_EQ(pos, 1);
  ASSERT_TRUE(field_get_radio(1161, pos));  // the second group, started by 'group'
  EXPECT_EQ(pos, 2);
  // Selecting is done by the field's own number, while reading gives its position in the group,
  // counted from 1. Field 1155 is the third member, hence the 3 below.
  ASSERT_TRUE(field_put_radio(1155));
  ASSERT_TRUE(field_get_radio(1153, pos));
  EXPECT_EQ(pos, 3);
  ASSERT_TRUE(field_get_radio(1162, pos));
  EXPECT_EQ(pos, 2) << "the other group is untouched";

  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  // These messages are off until they are asked for. Without this line next_message() would run on
  // to the push button.
  enable_messages(Message_Kind::Field_Changed, true);
  h.script().select_radio(911, 1154).expect_check(911, 1154, true).expect_check(911, 1155, false).press(911, 1);
  Message m = next_message();
  ASSERT_EQ(m.kind, Message_Kind::Field_Changed);
  EXPECT_EQ(m.window, 911);
  // value1 is the field left and value2 the field entered. When a field's content changes, both
  // name that field.
  EXPECT_EQ(m.value1, 1154);
  EXPECT_EQ(m.value2, 1154);
  m = next_message();  // the click on OK moves the focus first
  ASSERT_EQ(m.kind, Message_Kind::Field_Changed);
  EXPECT_EQ(m.value1, 1154);
  EXPECT_EQ(m.value2, 1);
  EXPECT_EQ(next_message().kind, Message_Kind::Push_Button);
  ASSERT_TRUE(field_get_radio(1153, pos));
  EXPECT_EQ(pos, 2);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("field 1154 of dialog 911 selected"));
  clear_error();
  // Follows clear_error() so that the code read next belongs to this call.
  EXPECT_FALSE(field_put_radio(1160));  // a label is no radio button
  EXPECT_EQ(error_code(), Error_Bad_Field);
}

TEST(Controls, ListsComboBoxesAndListBoxes) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(912));
  EXPECT_EQ(text_of(1413), "None");
  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  ASSERT_TRUE(h.load_script("choose-option 912 1413 3\n"
                            "expect-text 912 1413 \"Quartic\"\n"
                            "set-text 912 1046 \"a1_y\"\n"
                            "expect-option 912 1046 2\n"
                            "set-text 912 1046 \"custom text\"\n"  // cut at the combo's 8 characters
                            "expect-text 912 1046 \"custom t\"\n"
                            "expect-option 912 1046 0\n"
                            "select-options 912 1051 1 3\n"
                            "expect-option 912 1051 1 3\n"
                            "expect-text 912 1051 \"P1|P3\"\n"
                            "choose-option 912 1413 9\n"
                            "select-options 912 1050 1 2\n"
                            "press 912 1\n",
                            "lists.script"));
  // Plays the script by fetching messages and dropping them until the press on the last script
  // line arrives.
  while (next_message().kind != Message_Kind::Push_Button) {
  }
  // The count is asserted because the lines below index both failures.
  ASSERT_EQ(h.failures().size(), 2u) << h.report();
  EXPECT_NE(h.failures()[0].find("lists.script:11: choose-option 912 1413 9: field 1413 has no option 9 (it has 3)"),
            std::string::npos)
      << h.failures()[0];
  EXPECT_NE(h.failures()[1].find("list box 1050 takes one option"), std::string::npos) << h.failures()[1];

  EXPECT_TRUE(transcript_has("field 1413 of dialog 912 := \"Quartic\""));
  EXPECT_TRUE(transcript_has("field 1051 of dialog 912 := \"P1|P3\""));
  int i = -1;
  ASSERT_TRUE(field_get_option(1413, i));
  EXPECT_EQ(i, 3);
  std::vector<int> sel;
  ASSERT_TRUE(field_get_selection(1051, sel));
  EXPECT_EQ(sel, (std::vector<int>{1, 3}));
  // The program's side: options put with one selected; indices outside refused.
  ASSERT_TRUE(field_put_options(1050, {"G41", "D20", "D1B", "E9"}, 2));
  EXPECT_EQ(text_of(1050), "D20");
  ASSERT_TRUE(field_put_text(1050, "E9"));  // a list's text selects its option
  ASSERT_TRUE(field_get_option(1050, i));
  EXPECT_EQ(i, 4);
  // The lambdas capture nothing and so convert to plain function pointers, which lets one table
  // hold them. They work on dialog 912, which must still be the current one when the loop runs
  // them.
  const struct { const char* what; bool (*call)(); } refused[] = {
      {"option beyond the list", [] { return field_put_option(1413, 4); }},
      {"negative option", [] { return field_put_option(1413, -1); }},
      {"selected beyond new options", [] { return field_put_options(1413, {"x"}, 2); }},
      {"selection beyond the list box", [] { return field_put_selection(1051, {2, 5}); }},
      {"two in a single list box", [] { return field_put_selection(1050, {1, 2}); }},
      {"a text that is no option", [] { return field_put_text(1413, "Cubic"); }},
  };
  for (const auto& c : refused) {
    // Without this the code left by one refused call would hide that the next one had set none.
    clear_error();
    EXPECT_FALSE(c.call()) << c.what;
    EXPECT_EQ(error_code(), Error_Bad_Argument) << c.what;
  }
  ASSERT_TRUE(field_get_option(1413, i));
  EXPECT_EQ(i, 3) << "a refused call changes nothing";
  ASSERT_TRUE(field_get_selection(1051, sel));
  EXPECT_EQ(sel, (std::vector<int>{1, 3}));
}

TEST(Controls, SpinnersTrackBarsProgressAndRealsAsWritten) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(913));
  int v = 0;
  ASSERT_TRUE(field_get_int(1356, v));
  EXPECT_EQ(v, 3);
  int text = 0, back = 0;
  ASSERT_TRUE(field_get_colours(1356, text, back));
  // Red in the lowest byte and green in the next give 65535, the yellow.
  EXPECT_EQ(back, 255 + 256 * 255) << "the yellow of a spinner that sizes a grid";
  // A real field shows its format and gives back what the program wrote.
  ASSERT_TRUE(field_put_real(1444, 0.12345));
  EXPECT_EQ(text_of(1444), "0.123");
  double r = 0;
  ASSERT_TRUE(field_get_real(1444, r));
  EXPECT_EQ(r, 0.12345);
  ASSERT_TRUE(field_put_real(1201, 1.234));
  EXPECT_EQ(text_of(1201), "1.23");
  ASSERT_TRUE(field_get_real(1201, r));
  EXPECT_EQ(r, 1.234);
  ASSERT_TRUE(field_put_int(1006, 50));  // a progress bar stops at its range
  ASSERT_TRUE(field_get_int(1006, v));
  EXPECT_EQ(v, 40);

  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  // The spinner goes from 3 by two steps to 5, and 999 is cut to its upper end, 500. Three steps
  // down from 1.234 give 0.484, shown as 0.48. The track bar stops at 2, 4 and so on, and 41,
  // halfway between two stops, goes to the upper one.
  h.script()
      .spin(913, 1356, 2)
      .expect_text(913, 1356, "5")
      .set_int(913, 1356, 999)  // typed beyond the range: clamped
      .expect_text(913, 1356, "500")
      .spin(913, 1201, -3)  // 1.234 less three steps of 0.25
      .expect_text(913, 1201, "0.48")
      .track(913, 1005, 41)  // steps of 2 from 2: the nearest stop is 42
      .expect_text(913, 1005, "42")
      .set_text(913, 1444, "2.5")
      .press(913, 1);
  EXPECT_EQ(next_message().kind, Message_Kind::Push_Button);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("field 1005 of dialog 913 := \"42\""));
  ASSERT_TRUE(field_get_real(1444, r));
  EXPECT_EQ(r, 2.5) << "the user's edit replaces the written value";
  ASSERT_TRUE(field_get_real(1201, r));
  // After the user's spin the value is what the field shows, 0.48, and no longer the 0.484 that
  // the arithmetic gave.
  EXPECT_DOUBLE_EQ(r, 0.48);
  ASSERT_TRUE(field_get_int(1005, v));
  EXPECT_EQ(v, 42);

  // A failed numeric read: the error state names the field and what it held,
  // and the value keeps its old value.
  h.script().set_text(913, 1444, "1.2.3").set_text(913, 1445, "12x").press(913, 1);
  EXPECT_EQ(next_message().kind, Message_Kind::Push_Button);
  clear_error();
  // A value that neither field holds, so that a failed read which wrote 0 or the part before the
  // bad character would be seen.
  r = -7;
  EXPECT_FALSE(field_get_real(1444, r));
  EXPECT_EQ(r, -7);
  EXPECT_EQ(error_code(), Error_Bad_Number);
  EXPECT_EQ(input_error().dialog, 913);
  EXPECT_EQ(input_error().field, 1444);
  EXPECT_EQ(input_error().text, "1.2.3");
  v = -7;
  EXPECT_FALSE(field_get_int(1445, v));
  EXPECT_EQ(v, -7);
  // The record keeps the latest failed read: the second failure replaces what the first left
  // there, and clear_error() empties it.
  EXPECT_EQ(input_error().field, 1445);
  EXPECT_EQ(input_error().text, "12x");
  clear_error();
  EXPECT_EQ(input_error().field, 0);
  EXPECT_FALSE(field_set_step(1356, 0.5));  // integer spinners step by whole numbers
  EXPECT_EQ(error_code(), Error_Bad_Argument);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Controls, PicturesBitmapButtonsAndFonts) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(914));
  // The picture of bitmap resource 2: pixel (x, y) is red 30 x, green 40 y, blue 200.
  const int pic = field_picture(1287);
  ASSERT_NE(pic, 0);
  int w = 0, ht = 0;
  ASSERT_TRUE(target_size(Target_Ref::of_bitmap(pic), w, ht));
  EXPECT_EQ(w, 8);
  EXPECT_EQ(ht, 6);
  std::uint32_t c = 0;
  ASSERT_TRUE(target_pixel(Target_Ref::of_bitmap(pic), 3, 2, c));
  // At x = 3 and y = 2 the rule gives red 90, green 80 and blue 200, packed with red in the lowest
  // byte.
  EXPECT_EQ(c, 90u + 256u * 80 + 65536u * 200);
  EXPECT_EQ(field_image(1136), 1);
  Field_Font font;
  ASSERT_TRUE(field_get_font(1001, font));
  EXPECT_EQ(font.name, "MS Sans Serif");
  EXPECT_EQ(font.size, 18);
  EXPECT_TRUE(font.bold);
  EXPECT_FALSE(font.italic);
  int text = 0, back = 0;
  ASSERT_TRUE(field_get_colours(1001, text, back));
  EXPECT_EQ(text, 255);
  EXPECT_EQ(back, -1);

  // A picture from a file; every file that cannot be read leaves the field
  // empty with the error state set.
  const std::string png = control_resources().find_bitmap(2)->data;
  ASSERT_TRUE(field_load_picture(1288, write_file("good.png", png))) << error_message();
  ASSERT_NE(field_picture(1288), 0);
  std::string huge = png;  // the header claims 20000 x 6 pixels
  // Bytes 16 to 19 of a PNG hold its width with the highest byte first, and 0x4e20 is 20000.
  huge[16] = 0, huge[17] = 0, huge[18] = 0x4e, huge[19] = 0x20;
  const struct { const char* what; std::string path; } bad[] = {
      {"missing", (fs::path(QV_TEST_OUTPUT_DIR) / "no-such.png").string()},
      {"truncated", write_file("truncated.png", png.substr(0, 40))},
      {"not an image", write_file("text.png", "P3 2 2 255\n")},
      {"beyond the maximum size", write_file("huge.png", huge)},
      {"empty", write_file("empty.png", "")},
  };
  for (const auto& b : bad) {
    // A good picture is loaded again before each bad file, so the 0 at the end of the round proves
    // that the failed load emptied the field and that it was not empty already.
    ASSERT_TRUE(field_load_picture(1288, write_file("good.png", png)));
    clear_error();
    EXPECT_FALSE(field_load_picture(1288, b.path)) << b.what;
    EXPECT_EQ(error_code(), Error_File) << b.what;
    EXPECT_NE(error_message().find("1288"), std::string::npos) << error_message();
    EXPECT_EQ(field_picture(1288), 0) << b.what;
  }
  clear_error();
  // An unknown bitmap does more than fail: the button loses the image 1 it had. This differs from
  // the refused list calls, which leave the field as it was.
  EXPECT_FALSE(field_put_image(1136, 99));
  EXPECT_EQ(error_code(), Error_Bad_Bitmap);
  EXPECT_EQ(field_image(1136), 0);
  // Drawing into a picture field: a bitmap of its placed size.
  ASSERT_TRUE(field_select_drawing(1288));
  ASSERT_TRUE(target_size(Target_Ref::of_bitmap(field_picture(1288)), w, ht));
  EXPECT_EQ(w, 40);
  EXPECT_EQ(ht, 30);
  // Unloading frees the pictures' bitmaps.
  const int held = field_picture(1288);
  ASSERT_TRUE(dialog_unload());
  EXPECT_FALSE(target_size(Target_Ref::of_bitmap(held), w, ht));
}

// Pictures, bitmap buttons and toolbar images come from PNG, BMP and JPEG
// files alike: bitmap 3 is picture.png again as a BMP, bitmap 4 three flat
// JPEG blocks (make_test_images.py).
TEST(Controls, PicturesAndBitmapsReadBmpAndJpegFiles) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(914));
  struct Probe { int x, y; std::uint32_t colour; int tolerance; };
  const auto rgb = [](int r, int g, int b) { return static_cast<std::uint32_t>(r + 256 * g + 65536 * b); };
  // The first pixel and the last of the 8 x 6 picture are both probed. An image read upside down
  // would have green 200 at (0, 0), and swapped channels would show at (3, 2). No tolerance is
  // needed, as the BMP stores its pixels without loss.
  const std::vector<Probe> bmp_probes = {{3, 2, rgb(90, 80, 200), 0}, {7, 5, rgb(210, 200, 200), 0}, {0, 0, rgb(0, 0, 200), 0}};
  // Block centres, away from the block edges where JPEG rings most.
  const std::vector<Probe> jpeg_probes = {
      {8, 8, rgb(200, 40, 40), 3}, {24, 8, rgb(40, 160, 60), 3}, {40, 8, rgb(50, 70, 210), 3}};
  // Channels are compared one at a time. As whole numbers, a difference of 1 in green would
  // already count as 256.
  const auto near = [](std::uint32_t a, std::uint32_t b, int tol) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tol) return false;
    return true;
  };
  // An ASSERT in here ends the lambda and not the test, so the checks after a failed one still
  // run.
  const auto check = [&](int bitmap, int width, int height, const std::vector<Probe>& probes, const char* what) {
    int w = 0, ht = 0;
    ASSERT_TRUE(target_size(Target_Ref::of_bitmap(bitmap), w, ht)) << what;
    EXPECT_EQ(w, width) << what;
    EXPECT_EQ(ht, height) << what;
    for (const auto& p : probes) {
      std::uint32_t c = 0;
      ASSERT_TRUE(target_pixel(Target_Ref::of_bitmap(bitmap), p.x, p.y, c)) << what;
      EXPECT_TRUE(near(c, p.colour, p.tolerance)) << what << " (" << p.x << ", " << p.y << "): " << c;
    }
  };
  check(field_picture(1289), 8, 6, bmp_probes, "bitmap resource of a BMP file");
  check(field_picture(1290), 48, 16, jpeg_probes, "bitmap resource of a JPEG file");
  EXPECT_EQ(field_image(1137), 4) << "a button shows the JPEG bitmap";
  // The probes are held by reference, so the two vectors above must live as long as this table.
  const struct { const char* name; int bitmap; int width, height; const std::vector<Probe>& probes; } files[] = {
      {"picture.bmp", 3, 8, 6, bmp_probes},
      {"swatches.jpg", 4, 48, 16, jpeg_probes},
  };
  for (const auto& f : files) {
    // The bytes come from the same resources that the fields above showed, so the two ways of
    // loading are held to the same pixels.
    const std::string path = write_file(f.name, control_resources().find_bitmap(f.bitmap)->data);
    ASSERT_TRUE(field_load_picture(1288, path)) << f.name << ": " << error_message();
    check(field_picture(1288), f.width, f.height, f.probes, f.name);
  }
  // A BMP header claiming 20000 x 6 pixels is refused before anything is
  // decoded, and leaves the field empty.
  std::string huge = control_resources().find_bitmap(3)->data;
  // A BMP keeps its width from byte 18 with the lowest byte first, the reverse of a PNG. The two
  // upper bytes are already 0 for a picture 8 wide, so 0x20, 0x4e reads as 20000.
  huge[18] = 0x20, huge[19] = 0x4e;
  clear_error();
  EXPECT_FALSE(field_load_picture(1288, write_file("huge.bmp", huge)));
  EXPECT_EQ(error_code(), Error_File);
  EXPECT_NE(error_message().find("20000 x 6 pixels is larger than 16384"), std::string::npos) << error_message();
  EXPECT_EQ(field_picture(1288), 0);
  // A toolbar takes its button images from a JPEG strip.
  Main_Window_Options o;
  o.width = 600;
  o.height = 400;
  o.menu = 30010;
  o.toolbar = 30106;
  clear_error();
  ASSERT_TRUE(open_main_window(o)) << error_message();
  // The button's place in the strip is found only if the strip could be decoded. The transcript
  // must also lack the note of a toolbar left without images.
  EXPECT_EQ(toolbar_image(40182), 2);
  EXPECT_FALSE(transcript_has("without images"));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Controls, FieldChangedMessagesCarryTheFieldsAndStopWhenSwitchedOff) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(913));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Semi_Modeless));
  // The steps are played once with the messages off and again with them on. The first round leaves
  // the focus on button 1, where the expected list below starts.
  h.script().set_int(913, 1356, 7).set_text(913, 1444, "1.5").focus(913, 1445).press(913, 1);
  EXPECT_EQ(next_message().kind, Message_Kind::Push_Button) << "off by default";
  enable_messages(Message_Kind::Field_Changed, true);
  h.script().set_int(913, 1356, 7).set_text(913, 1444, "1.5").focus(913, 1445).press(913, 1);
  // Each change comes after the move of the focus into the field; the move
  // names the field left, 1 being the button pressed last.
  std::vector<Message> got;
  // The limit of 20 ends the loop if the push button message does not come.
  do got.push_back(next_message());
  while (got.back().kind != Message_Kind::Push_Button && got.size() < 20);
  // Three edits or moves and the final press give six messages: into 1356, its change, on to 1444,
  // its change, on to 1445, then to the button. The second round types the values the fields
  // already hold, and the change is reported all the same.
  const struct { int left, entered; } want[] = {{1, 1356},    {1356, 1356}, {1356, 1444},
                                               {1444, 1444}, {1444, 1445}, {1445, 1}};
  ASSERT_EQ(got.size(), std::size(want) + 1) << h.report();  // and the push button
  for (std::size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(got[i].kind, Message_Kind::Field_Changed) << i;
    EXPECT_EQ(got[i].window, 913);
    EXPECT_EQ(got[i].value1, want[i].left) << i;
    EXPECT_EQ(got[i].value2, want[i].entered) << i;
  }
  EXPECT_EQ(got.back().kind, Message_Kind::Push_Button);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Controls, ContentDialogDefaultButtonLengthAndHeight) {
  Harness h(control_resources());
  Main_Window_Options o;
  o.title = "TolUvern Gui Interface";
  o.x = 15;
  o.y = 15;
  // The dialog is named in the window's options and becomes current without a dialog_load() of its
  // own.
  o.content_dialog = 950;
  o.status_bar = true;
  ASSERT_TRUE(open_main_window(o));
  EXPECT_EQ(window_dialog(Main_Window, 0), 950);
  EXPECT_EQ(current_dialog(), 950);
  EXPECT_EQ(dialog_default_button(), 1003);
  // The length limit cuts ABC to AB. Enter presses the dialog's default button, so the message
  // carries 1003 although no step names that button.
  h.script()
      .set_text(950, 1012, "ABC")
      .expect_text(950, 1012, "AB")
      .set_text(950, 1416, "in sight")
      .enter(950);
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Push_Button);
  EXPECT_EQ(m.window, 950);
  EXPECT_EQ(m.value1, 1003);
  // Has to stand before the height is changed, since the steps after it are meant to fail and
  // failures add up over the whole test.
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(transcript_has("dialog 950 shown in window 0 pane 0 \"Form\""));
  // Half the height: the lower part is out of sight and out of reach.
  ASSERT_TRUE(dialog_set_size(400, 70));
  // A field below the visible height keeps its state "enabled" but cannot be edited, so out of
  // sight is not the same as hidden. The step on 1012, higher up, still works, and Enter ends the
  // wait.
  h.script().set_text(950, 1416, "hidden now").expect_state(950, 1416, "enabled").set_text(950, 1012, "x").enter(950);
  next_message();
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("field 1416 lies below the dialog's height 70"), std::string::npos)
      << h.failures()[0];
  EXPECT_EQ(text_of(1416), "in sight");
  ASSERT_TRUE(field_set_state(1012, Field_State::Hidden));
  h.script().set_text(950, 1012, "y").expect_state(950, 1012, "hidden").enter(950);
  next_message();
  // The count is 2 because the failure from the smaller height is still in the list.
  ASSERT_EQ(h.failures().size(), 2u) << h.report();
  EXPECT_NE(h.failures()[1].find("field 1012 is hidden"), std::string::npos);
}

TEST(Controls, DialogPaneOfASplitChildWindow) {
  Harness h(control_resources());
  ASSERT_TRUE(open_main_window("Main", 400, 300));
  const int child = open_child_window("Detector", 600, 400);
  // The left pane gets a quarter of the 600 pixels, 150, and pane 2 the other 450, which the size
  // check below confirms.
  ASSERT_TRUE(split_window(child, Split::Left_Right, 0.25));
  ASSERT_TRUE(dialog_load(960));
  ASSERT_TRUE(window_put_dialog(child, 1, 960));
  int w = 0, ht = 0;
  ASSERT_TRUE(window_client_size(child, 2, w, ht));
  EXPECT_EQ(w, 450);
  // Drawing goes to the selected pane, so pane 2 is chosen before the line is drawn and pane 1 is
  // left to the dialog.
  ASSERT_TRUE(select_window(child, 2));
  ASSERT_TRUE(draw_line(0, 0, 1, 1));
  h.script().press(960, 1170).close(child);
  Message m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Push_Button);
  EXPECT_EQ(m.window, 960);
  m = next_message();
  EXPECT_EQ(m.kind, Message_Kind::Close_Request);
  EXPECT_EQ(m.window, child) << "a child window's close request names it";
  // The close step only sends a request. The window stays open until the program closes it here,
  // and its dialog goes with it.
  ASSERT_TRUE(close_child_window(child));
  EXPECT_FALSE(dialog_shown(960)) << "closing the window hides its dialog";
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Controls, ClearingFields) {
  Harness h(control_resources());
  ASSERT_TRUE(dialog_load(912));
  // Clearing a list removes its options and not just the choice among them.
  ASSERT_TRUE(field_clear(1413));
  int n = -1;
  ASSERT_TRUE(field_option_count(1413, n));
  EXPECT_EQ(n, 0);
  EXPECT_EQ(text_of(1413), "");
  // Loading makes dialog 913 current, and the field numbers below refer to it. The same happens
  // again with 911 further down.
  ASSERT_TRUE(dialog_load(913));
  ASSERT_TRUE(field_put_real(1444, 3.5));
  ASSERT_TRUE(field_clear(1444));
  double r = 9;
  clear_error();
  EXPECT_FALSE(field_get_real(1444, r)) << "a cleared real field holds no number";
  EXPECT_EQ(r, 9);
  // Moves the bar away from its lowest stop first, so that the 2 read afterwards must come from
  // the clearing.
  ASSERT_TRUE(field_put_int(1005, 60));
  ASSERT_TRUE(field_clear(1005));
  int v = 0;
  ASSERT_TRUE(field_get_int(1005, v));
  EXPECT_EQ(v, 2) << "a cleared track bar stands at the bottom of its range";
  ASSERT_TRUE(dialog_load(911));
  // One member stands for its whole group here too: clearing 1162 leaves no button selected, which
  // reads as position 0 through 1161.
  ASSERT_TRUE(field_clear(1162));
  ASSERT_TRUE(field_get_radio(1161, v));
  EXPECT_EQ(v, 0);
}
