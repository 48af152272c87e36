// Dialogs drawn as pictures: the size in dialog units, the places of placed
// and flowing fields, what each state shows (checks, radio selection,
// hidden, disabled, a painted picture), and the script step that writes
// one.
#include "platform/guikit/form_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "platform/images/image.h"

using namespace qv;
using namespace guikit;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;
namespace fs = std::filesystem;

namespace {

const Resource_Set& form_resources() {
  static const Resource_Set set = [] {
    Resource_Set s;
    std::string error;
    EXPECT_TRUE(read_resources(R"(
dialog 7 "Form" size 200 120
  text    1 at 10 10 80 12
  check   2 "On" at 10 30 60 12
  check   3 "Off" at 80 30 60 12
  radio   4 "A" group checked at 10 50 40 12
  radio   5 "B" at 60 50 40 12
  text    6 at 10 70 80 12
  text    7 at 100 70 80 12
  picture 8 at 110 5 40 20
end
dialog 8 "Flow"
  text 1
  text 2
end
)",
                               "form.kitrc", s, error))
        << error;
    return s;
  }();
  return set;
}

images::Image picture_of(int dialog, const std::string& name) {
  const std::string path = (fs::path(QV_TEST_OUTPUT_DIR) / name).string();
  EXPECT_TRUE(write_dialog_png(dialog, path)) << error_message();
  images::Image im;
  std::string why;
  EXPECT_TRUE(images::read_image_file(path, im, why)) << why;
  return im;
}

// Pixels of the rectangle (dialog units) darker than mid-grey, and those
// of exactly the colour.
int dark_in(const images::Image& im, int x, int y, int w, int h) {
  int n = 0;
  for (int j = static_cast<int>(y * Form_Unit_Y); j < static_cast<int>((y + h) * Form_Unit_Y); ++j)
    for (int i = static_cast<int>(x * Form_Unit_X); i < static_cast<int>((x + w) * Form_Unit_X); ++i) {
      const std::uint32_t p = im.pixel(i, j);
      if ((p & 255) < 100 && ((p >> 8) & 255) < 100 && ((p >> 16) & 255) < 100) ++n;
    }
  return n;
}
int of_colour(const images::Image& im, int x, int y, int w, int h, std::uint32_t colour) {
  int n = 0;
  for (int j = static_cast<int>(y * Form_Unit_Y); j < static_cast<int>((y + h) * Form_Unit_Y); ++j)
    for (int i = static_cast<int>(x * Form_Unit_X); i < static_cast<int>((x + w) * Form_Unit_X); ++i)
      if ((im.pixel(i, j) & 0xFFFFFF) == colour) ++n;
  return n;
}

// The pixels that dark_in and of_colour look at.
int area(int x, int y, int w, int h) {
  return (static_cast<int>((x + w) * Form_Unit_X) - static_cast<int>(x * Form_Unit_X)) *
         (static_cast<int>((y + h) * Form_Unit_Y) - static_cast<int>(y * Form_Unit_Y));
}

}  // namespace

TEST(FormPicture, FieldsShowTheirStatesAtTheirPlaces) {
  Harness h(form_resources());
  ASSERT_TRUE(dialog_load(7));
  ASSERT_TRUE(field_put_text(1, "Fe2O3"));
  ASSERT_TRUE(field_put_check(2, true));
  ASSERT_TRUE(field_put_text(6, "greyed"));
  ASSERT_TRUE(field_set_state(6, Field_State::Disabled));
  ASSERT_TRUE(field_put_text(7, "hidden"));
  ASSERT_TRUE(field_set_state(7, Field_State::Hidden));
  // The picture field painted red by the program.
  ASSERT_TRUE(field_select_drawing(8));
  set_colour(255);
  set_fill(Fill_Mode::Solid);
  ASSERT_TRUE(draw_rectangle(0, 0, 1, 1));

  int w = 0, hgt = 0;
  ASSERT_TRUE(dialog_picture_size(7, w, hgt));
  EXPECT_EQ(w, 300);  // 200 x 1.5
  EXPECT_EQ(hgt, 210);  // 120 x 1.75
  const images::Image im = picture_of(7, "form7.png");
  ASSERT_EQ(im.width, 300);
  ASSERT_EQ(im.height, 210);
  const std::uint32_t white = 0xFFFFFF;
  // The text field: a white box holding dark letters.
  EXPECT_GT(of_colour(im, 11, 11, 78, 10, white), 500);
  EXPECT_GT(dark_in(im, 11, 11, 40, 10), 20);
  // The check mark in the checked box only (the boxes' first 8 units).
  EXPECT_GT(dark_in(im, 11, 31, 7, 10), 8);
  EXPECT_EQ(dark_in(im, 81, 31, 7, 10), 0);
  // The selected radio button has its dot; the other has none.
  EXPECT_GT(dark_in(im, 11, 51, 7, 10), 8);
  EXPECT_EQ(dark_in(im, 61, 51, 7, 10), 0);
  // The captions are drawn right of the marks.
  EXPECT_GT(dark_in(im, 19, 31, 30, 10), 10);
  // A disabled field: no white box, its text grey (not dark).
  EXPECT_EQ(of_colour(im, 11, 71, 78, 10, white), 0);
  EXPECT_EQ(dark_in(im, 11, 71, 78, 10), 0);
  int greyed = 0;  // the letters: darker than the face, never dark
  for (int j = static_cast<int>(71 * Form_Unit_Y); j < static_cast<int>(81 * Form_Unit_Y); ++j)
    for (int i = static_cast<int>(11 * Form_Unit_X); i < static_cast<int>(89 * Form_Unit_X); ++i)
      if ((im.pixel(i, j) & 255) < 200) ++greyed;
  EXPECT_GT(greyed, 20);
  // A hidden field: nothing at all where it would be.
  EXPECT_EQ(of_colour(im, 100, 70, 80, 12, 0xF0F0F0), area(100, 70, 80, 12));
  // The program's picture, its red filling the field.
  EXPECT_EQ(of_colour(im, 111, 6, 38, 18, 0x0000FF), area(111, 6, 38, 18));

  // Two fields without places, one under the other: 7 units from the top,
  // then 14 further, as the on-screen backend flows them.
  ASSERT_TRUE(dialog_load(8));
  ASSERT_TRUE(field_put_text(1, "first"));
  ASSERT_TRUE(field_put_text(2, "second"));
  const images::Image flow = picture_of(8, "form8.png");
  EXPECT_EQ(flow.width, 300);
  EXPECT_EQ(flow.height, static_cast<int>(std::lround((7 + 14 + 14 + 7) * 1.75)));
  auto first_white_row = [&](int from) {
    for (int j = from; j < flow.height; ++j)
      if ((flow.pixel(20, j) & 0xFFFFFF) == white) return j;
    return -1;
  };
  EXPECT_EQ(first_white_row(0), static_cast<int>(std::lround(7 * 1.75)) + 1);  // inside the box's frame
  EXPECT_EQ(first_white_row(34), static_cast<int>(std::lround(21 * 1.75)) + 1);
}

TEST(FormPicture, TheScriptStepWritesTheDialogAndRefusesAnUnloadedOne) {
  Harness h(form_resources());
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "form_step";
  fs::remove_all(dir);
  fs::create_directories(dir);
  ASSERT_TRUE(dialog_load(7));
  ASSERT_TRUE(dialog_show(Dialog_Mode::Modeless));
  ASSERT_TRUE(h.load_script("snapshot-form 7 \"" + (dir / "step.png").string() + "\"\n" +
                                "snapshot-form 9 \"" + (dir / "none.png").string() + "\"\n",
                            "form.script"));
  next_message();
  next_message();
  EXPECT_TRUE(fs::exists(dir / "step.png"));
  EXPECT_FALSE(fs::exists(dir / "none.png"));
  EXPECT_TRUE(transcript_has("snapshot dialog 7"));
  ASSERT_EQ(h.failures().size(), 1u) << h.report();
  EXPECT_NE(h.failures()[0].find("form.script:2: snapshot-form 9"), std::string::npos) << h.failures()[0];
  EXPECT_NE(h.failures()[0].find("no dialog 9 is loaded"), std::string::npos) << h.failures()[0];
  // The step's picture is the routine's.
  const images::Image direct = picture_of(7, "form7_direct.png");
  images::Image step;
  std::string why;
  ASSERT_TRUE(images::read_image_file((dir / "step.png").string(), step, why)) << why;
  EXPECT_EQ(step.rgb, direct.rgb);
}
