// The map window's commands and dialogs, played by script: entering and
// leaving, the command table, layers and their ends, the animation of a
// plane, the layer-sum, limits and plane dialogs with their messages, the
// reset, the level, colour and style dialogs, and the pointer read-out.
#include "fourier/tests/map_fixture.h"
#include "platform/guikit/graphics.h"
#include "platform/images/image.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"

using namespace fourier_test;
namespace gk = qv::guikit;

namespace {

// The pace of Simulation Show: a tick of its timer between two layers.
std::string show_ticks(int n) {
  std::string t;
  for (int k = 0; k < n; ++k) t += "timer 7\n";
  return t;
}

}  // namespace

class MapCommands : public Map_Fixture {
 protected:
  void show(const std::string& steps) {
    script(steps);
    fr::Show_Density_Map();
  }
};

// Every button of the three toolbars has its picture: the strips hold a
// slice for each (the kit loads a toolbar without images otherwise).
TEST_F(MapCommands, ToolbarButtonsShowTheirPictures) {
  const struct {
    int toolbar, first, last, slices;
  } bars[] = {{fr::Main_Toolbar, 40025, 40024, 8}, {fr::Map_Toolbar_1, 40072, 40033, 17},
              {fr::Map_Toolbar_2, 40035, 40003, 7}};
  for (const auto& b : bars) {
    SCOPED_TRACE(b.toolbar);
    ASSERT_TRUE(gk::toolbar_load(b.toolbar));
    EXPECT_EQ(gk::toolbar_image(b.first), 1);
    EXPECT_EQ(gk::toolbar_image(b.last), b.slices);
  }
  ASSERT_TRUE(gk::toolbar_load(fr::Main_Toolbar));
}

TEST_F(MapCommands, EnteringTwiceKeepsTheViewButNotTheBackground) {
  load_rutile();
  auto& v = fr::Map_View;
  show("toolbar 0 40074\ntoolbar 0 40034\ntoolbar 0 40036\ntoolbar 0 40036\n"
       "toolbar 0 40002\nanswer-colour 0 0 255\n"
       // the main menu greyed while the map is shown
       "expect-menu 40001 greyed\nexpect-menu 40011 greyed\nexpect-menu 40021 greyed\nexpect-menu 40023 greyed\n"
       "expect-menu 40022 greyed\nexpect-menu 40024 enabled\n"
       "toolbar 0 40033\n");
  EXPECT_TRUE(gk::menu_enabled(fr::Menu_File));
  EXPECT_TRUE(gk::menu_enabled(fr::Menu_Help));
  EXPECT_TRUE(gk::menu_enabled(fr::Menu_Plot));
  EXPECT_EQ(v.Draw_Mode, 2);
  EXPECT_EQ(v.View_Axis, 2);
  EXPECT_EQ(v.Layer_Index[0], 3);
  EXPECT_EQ(v.Background_Colour, 255 * 65536);
  EXPECT_TRUE(fr::Settings_Modified);
  EXPECT_EQ(gk::window_title(gk::Main_Window), "VLumeria Program");
  EXPECT_EQ(gk::toolbar_at(gk::Toolbar_Main), fr::Main_Toolbar);
  passed();
  show("expect-toolbar 40074 checked\nexpect-toolbar 40072 unchecked\ntoolbar 0 40033\n");
  EXPECT_EQ(v.Draw_Mode, 2);
  EXPECT_EQ(v.View_Axis, 2);
  EXPECT_EQ(v.Layer_Index[0], 3);
  EXPECT_EQ(v.Background_Colour, 0);
  EXPECT_EQ(fr::Palette[0], 0);
  EXPECT_EQ(fr::Palette[120], 0xFFFFFF);
  passed();
}

// Quit of the main menu while the map is shown leaves the map window and
// runs the exit sequence, with its question about changed settings.
TEST_F(MapCommands, QuitFromTheMapWindowEndsTheProgram) {
  load_rutile();
  fr::Settings_Modified = true;
  show("command 40024\nanswer-box no\n");
  EXPECT_TRUE(fr::Program_Ending);
  EXPECT_FALSE(gk::window_exists(gk::Main_Window));
  EXPECT_TRUE(box_has("Do you want to save the present settings?"));
  passed();
}

TEST_F(MapCommands, RepaintInIsosurfaceModeAndLayersAtTheirEnds) {
  load_rutile();
  auto& v = fr::Map_View;
  show("toolbar 0 40037\n"  // at layer 1: stays
       "toolbar 0 40004\n" + show_ticks(10) +  // the animation ends at N + 1
       "toolbar 0 40036\n"
       "toolbar 0 40076\nresize 0 700 500\nsnapshot 0 0 \"iso.png\"\ntoolbar 0 40033\n");
  EXPECT_EQ(v.Layer_Index[2], 11);
  EXPECT_TRUE(v.Legends_On) << "the legend comes back after the layers";
  EXPECT_EQ(v.Draw_Mode, 4);
  EXPECT_GT(fr::Surface_Vertex_Count, 100);
  // The repaint drew the isosurface: polygons in the depth colours.
  qv::images::Image im;
  std::string why;
  ASSERT_TRUE(qv::images::read_image_file((work() / "iso.png").string(), im, why)) << why;
  EXPECT_EQ(im.width, 700);
  int depth = 0;
  for (int y = 0; y < im.height; ++y)
    for (int x = 0; x < im.width; ++x)
      for (int c = 83; c <= 95; ++c)
        if (im.pixel(x, y) == static_cast<std::uint32_t>(fr::Palette[static_cast<std::size_t>(c)])) ++depth;
  EXPECT_GT(depth, 1000);
  passed();
}

TEST_F(MapCommands, PlaneDialogAnimationAndMessages) {
  load_rutile();
  auto& v = fr::Map_View;
  show("toolbar 0 40038\n"
       "set-text 101 1095 \"0.3048 0.3048 0\"\nset-text 101 1096 \"0.5 0.5 0.5\"\nset-text 101 1097 \"0.8048 0.1952 0.5\"\n"
       "press 101 1\n"
       "toolbar 0 40038\npress 101 2\n"  // cancelled: the plane keeps its angles
       "toolbar 0 40038\nset-text 101 1097 \"0.6952 0.6952 1.0\"\npress 101 1\n"  // collinear
       "answer-box ok\n"
       "toolbar 0 40038\n"
       "set-text 101 1095 \"0 0 0.5\"\nset-text 101 1096 \"1 0 0.5\"\nset-text 101 1097 \"0 1 0.5\"\npress 101 1\n"
       "answer-box ok\n"
       "toolbar 0 40004\n" + show_ticks(20) +
       "toolbar 0 40033\n");
  EXPECT_TRUE(v.Plane_Mode);
  EXPECT_NEAR(v.Plane_Phi, 45.0f, 1e-3);
  EXPECT_NEAR(v.Plane_Theta, 130.6035f, 1e-3);
  EXPECT_TRUE(box_has("The points aren\xEF\xBF\xBDt defining a plane"));
  EXPECT_TRUE(box_has("For these points you don\xEF\xBF\xBDt need define a plane"));
  // The animation drew the plane up to P + 1.0 and put the offset back at P.
  EXPECT_NEAR(v.Plane_Offset, 1.503374f, 1e-4);
  const float p = v.Plane_Offset;
  v.Plane_Offset = p + 1.0f;
  const std::string last = fr::Section_Status_Text();
  v.Plane_Offset = p;
  bool seen = false;
  for (const auto& l : qv::guikit_session::transcript())
    if (l.find(std::string(qv::runtime::Trim_Right(last))) != std::string::npos) seen = true;
  EXPECT_TRUE(seen) << last;
  EXPECT_EQ(last.rfind("Plane ", 0), 0u);
  EXPECT_NE(last.find(" = 0"), std::string::npos);
  passed();
}

TEST_F(MapCommands, LayerSumLimitsAndReset) {
  load_rutile();
  auto& v = fr::Map_View;
  auto& d = fr::Density;
  show("toolbar 0 40048\nset-real 108 1115 -0.9\nset-real 108 1173 1.5\npress 108 1\nanswer-box ok\n"
       "toolbar 0 40048\nset-real 108 1115 0.8\nset-real 108 1173 1.3\nselect-radio 108 1099\npress 108 1\n"
       "toolbar 0 40048\npress 108 2\n"
       "toolbar 0 40035\nset-real 110 1074 0.5\nset-real 110 1075 0.5\npress 110 1\n"
       "toolbar 0 40033\n");
  EXPECT_TRUE(box_has("Interval exceedes 2 units"));
  bool sum_text = false;
  for (const auto& l : qv::guikit_session::transcript())
    if (l.find("\" Add Layers Z            0.8000 <-> 1.3000 ") != std::string::npos) sum_text = true;
  EXPECT_TRUE(sum_text);
  EXPECT_TRUE(v.Sum_Positive);
  EXPECT_FALSE(v.Add_Layers);
  EXPECT_FLOAT_EQ(d.Map_Limits[0][1], 0.5f);
  EXPECT_FLOAT_EQ(d.Grid_Step[0], 0.5f / 16);
  // The box from 0 to 0.5 is shown from the resampled grid; the reset puts
  // the whole cell back and the filters to Sum All.
  EXPECT_NE(d.Rho_Ext, std::vector<float>());
  script("toolbar 0 40044\ntoolbar 0 40033\n");
  fr::Show_Density_Map();
  EXPECT_FLOAT_EQ(d.Map_Limits[0][1], 1.0f);
  EXPECT_FLOAT_EQ(d.Grid_Step[0], 1.0f / 16);
  EXPECT_EQ(d.rho_ext(17, 1, 1), d.rho(1, 1, 1));
  EXPECT_TRUE(v.Sum_All);
  passed();
}

TEST_F(MapCommands, LevelDialogs) {
  load_rutile();
  auto& v = fr::Map_View;
  const float sigma = fr::Density.Rho_Sigma;
  show(// cancelled: everything as it was
       "toolbar 0 40047\nset-int 114 1088 3\npress 114 2\n"
       // sigma limits 1 and 3
       "toolbar 0 40047\nselect-radio 114 1180\nset-real 114 1089 1.0\nset-real 114 1090 3.0\npress 114 1\n"
       "toolbar 0 40047\nexpect-check 114 1180 on\nexpect-text 114 1089 \"1.000000\"\n"
       "expect-text 114 1090 \"3.000000\"\npress 114 2\n"
       // the style dialog: OK for level 3, then Cancel
       "toolbar 0 40047\npress 114 1244\nset-int 117 1246 3\nset-int 117 1245 2\nselect-radio 117 1249\npress 117 1\n"
       "press 117 2\npress 114 1\n"
       // the colours: Use Set User without editing loads the kept user colours
       "toolbar 0 40047\npress 114 1243\nselect-radio 112 1242\npress 112 1\npress 114 1\n"
       "toolbar 0 40033\n");
  EXPECT_EQ(v.Num_Levels, 20);
  EXPECT_TRUE(v.Levels_In_Sigma);
  EXPECT_TRUE(v.User_Level_Limits);
  EXPECT_FLOAT_EQ(v.Sigma_Min, 1.0f * sigma);
  EXPECT_FLOAT_EQ(v.Sigma_Max, 3.0f * sigma);
  EXPECT_EQ(v.Level_Pen[2].Line_Width, 2);
  EXPECT_EQ(v.Level_Pen[2].Line_Type, 3);
  EXPECT_EQ(v.Level_Colour_Mode, 3);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(fr::Palette[static_cast<std::size_t>(197 + i)],
              v.Level_Red[static_cast<std::size_t>(i)] + 256 * v.Level_Green[static_cast<std::size_t>(i)] +
                  65536 * v.Level_Blue[static_cast<std::size_t>(i)]);
  passed();
}

TEST_F(MapCommands, SigmaLevelsOfAFlatMapAreRefused) {
  set_map({5, 5, 5, 90, 90, 90}, {4, 4, 4}, [](int, int, int) { return 1.0f; });
  ASSERT_EQ(fr::Density.Rho_Sigma, 0.0f);
  show("toolbar 0 40047\nselect-radio 114 1180\npress 114 1\nanswer-box ok\n"
       "select-radio 114 1179\nset-real 114 1089 0.5\nset-real 114 1090 2\npress 114 1\n"
       "toolbar 0 40033\n");
  EXPECT_TRUE(box_has("sigma is 0"));
  EXPECT_FALSE(fr::Map_View.Levels_In_Sigma);
  EXPECT_FLOAT_EQ(fr::Map_View.Density_Max, 2.0f);
  for (float l : fr::Level_Values) EXPECT_TRUE(std::isfinite(l));
  passed();
}

TEST_F(MapCommands, PointerReadOut) {
  load_rutile();
  auto& v = fr::Map_View;
  v.Layer_Index = {1, 1, 4};
  script("");
  // A new map reads out the value under the pointer and shows its levels'
  // legend without a command.
  EXPECT_TRUE(v.Pointer_On);
  EXPECT_TRUE(v.Legends_On);
  fr::Take_View_Bitmap();
  fr::Draw_Map_Contours();
  {
    // Each level's label stands in the legend.
    const auto* list = gk::display_list(gk::Target_Ref::of_bitmap(fr::View_Bitmap));
    ASSERT_NE(list, nullptr);
    int labels = 0;
    for (int k = 0; k < v.Num_Levels; ++k)
      for (const auto& it : *list)
        if (it.kind == gk::Item_Kind::Text &&
            it.text == std::string(fr::Level_Labels[static_cast<std::size_t>(k)].trimmed())) {
          ++labels;
          break;
        }
    EXPECT_EQ(labels, v.Num_Levels);
  }
  const auto& d = fr::Density;
  struct P { float x, y; };
  for (const P p : {P{0.25f, 0.5f}, P{0.1f, 0.7f}, P{0.8125f, 0.03125f}}) {
    double gx, gy;
    ASSERT_TRUE(gk::presentation_to_graphics(p.x, p.y, gx, gy));
    gk::Message m;
    m.kind = gk::Message_Kind::Mouse_Move;
    m.gx = gx;
    m.gy = gy;
    fr::Track_Map_Pointer(m);
    // The bilinear value of the layer at the point, by hand.
    const double fx = p.x * 16, fy = p.y * 16;
    const int i = static_cast<int>(fx), j = static_cast<int>(fy);
    const double u = fx - i, w = fy - j;
    const double val = (1 - u) * (1 - w) * d.rho_ext(i + 1, j + 1, 4) + u * (1 - w) * d.rho_ext(i + 2, j + 1, 4) +
                       (1 - u) * w * d.rho_ext(i + 1, j + 2, 4) + u * w * d.rho_ext(i + 2, j + 2, 4);
    const std::string want = qv::runtime::Format_Text(
        "(\"X:\",f7.3,3x,\"Y:\",f7.3,3x,\"Z:\",f7.3,3x,\"Density:\",f9.3)", {p.x, p.y, 0.3f, static_cast<float>(val)});
    EXPECT_EQ(std::string(qv::runtime::Trim_Right(gk::status_bar_text(1))), want);
  }
  // Outside the section the layer's text comes back.
  gk::Message m;
  m.kind = gk::Message_Kind::Mouse_Move;
  m.gx = 0.01;
  m.gy = 0.01;
  fr::Track_Map_Pointer(m);
  EXPECT_EQ(gk::status_bar_text(1).substr(0, 10), " Layer Z: ");
  // Mode 3 turns with button 1: right and up, then a pure vertical drag.
  fr::Toggle_Map_Pointer();
  fr::Set_Draw_Mode_3D();
  fr::Mouse_Button = 1;
  v.Last_Pointer_X = 0.5f;
  v.Last_Pointer_Y = 0.5f;
  m.gx = 0.6;
  m.gy = 0.6;
  fr::Track_Map_Pointer(m);
  EXPECT_FLOAT_EQ(v.Surface_Azimuth, -89.0f);
  EXPECT_FLOAT_EQ(v.Surface_Elevation, 23.25f);
  m.gx = 0.6;
  m.gy = 0.4;
  fr::Track_Map_Pointer(m);
  EXPECT_FLOAT_EQ(v.Surface_Azimuth, -90.0f);
  EXPECT_FLOAT_EQ(v.Surface_Elevation, 22.5f);
  fr::Mouse_Button = 0;
}

TEST_F(MapCommands, DialogRangesBoundTheirValues) {
  load_rutile();
  auto& v = fr::Map_View;
  show("toolbar 0 40047\nset-int 114 1088 25\npress 114 1\n"
       "toolbar 0 40047\npress 114 1244\nset-int 117 1246 30\nset-int 117 1245 9\npress 117 1254\npress 114 1\n"
       // Sums and limits beyond the fields' ranges read as the bounds.
       "toolbar 0 40048\nset-real 108 1115 -3\nset-real 108 1173 5\npress 108 1\n"
       "answer-box ok\n"
       "toolbar 0 40035\nset-real 110 1071 -20\nset-real 110 1074 20\npress 110 1\n"
       "toolbar 0 40033\n");
  EXPECT_EQ(v.Num_Levels, 20);
  EXPECT_EQ(v.Level_Pen[19].Line_Width, 5);
  // From -1 and To 1.999: the signs differ and the upper end exceeds 1.
  EXPECT_FLOAT_EQ(v.Sum_From, -1.0f);
  EXPECT_FLOAT_EQ(v.Sum_To, 1.999f);
  EXPECT_TRUE(box_has("Interval exceedes 2 units"));
  EXPECT_FLOAT_EQ(fr::Density.Map_Limits[0][0], -10.0f);
  EXPECT_FLOAT_EQ(fr::Density.Map_Limits[0][1], 10.0f);
  for (float t : {v.Plane_Offset, v.Plane_Phi, v.Plane_Theta, fr::Oblique_Box.Box_X_Min, fr::Section_Frame.H_Step})
    EXPECT_TRUE(std::isfinite(t));
  passed();
}

// The title screen's texts stand out from its background: blue on the
// white page, a light blue on a map's black (blue on black was unreadable).
TEST(TitleScreen, TextsContrastWithTheBackground) {
  EXPECT_EQ(fr::Title_Colour(0xFFFFFF), 255 * 65536);
  const int on_black = fr::Title_Colour(0);
  const int r = on_black & 255, g = (on_black >> 8) & 255, b = (on_black >> 16) & 255;
  EXPECT_GT(0.299 * r + 0.587 * g + 0.114 * b, 150);
}
