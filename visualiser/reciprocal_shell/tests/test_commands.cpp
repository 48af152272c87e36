// The commands on the committed inputs: Open of a plane input and of a
// diffractometer input, the radio items, the layer bounds, the view modes,
// Close, the close requests of the loop, and the fit of an extent that is
// zero or empty.
#include <fstream>
#include <sstream>

#include "platform/guikit/menu_items.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

class Commands : public Shell {};

TEST_F(Commands, OpenPlaneInputViewsAndClose) {
  open("p21c.cfl");
  ASSERT_EQ(ri::Input_Status, 0);
  EXPECT_EQ(rs::Environment.File_Code.trimmed(), "p21c");
  EXPECT_EQ(gk::toolbar_at(gk::Toolbar_Second), rs::Plane_Toolbar);
  for (int c : {40010, 40107, 40117, 40112}) EXPECT_TRUE(gk::menu_enabled(c) || gk::toolbar_enabled(c)) << c;
  for (int c : {40117, 40102, 40105, 40013}) EXPECT_TRUE(gk::toolbar_has(c) ? gk::toolbar_checked(c) : gk::menu_checked(c)) << c;
  EXPECT_FALSE(gk::menu_enabled(40023));
  EXPECT_EQ(gk::status_bar_text(2), "      5.0000      6.0000      7.0000   90.00  100.00   90.00");
  EXPECT_EQ(gk::status_bar_text(4), "P 1 21/c 1");
  EXPECT_TRUE(rs::View.Plane_Mode);
  EXPECT_TRUE(rs::View.Show_Observed);
  EXPECT_EQ(rs::View.View_Axis, 3);
  // The layers follow the reflection file: l from -1 to 2, starting at 0.
  EXPECT_EQ(rs::Layer_Min(3), -1);
  EXPECT_EQ(rs::Layer_Max(3), 2);
  EXPECT_EQ(rs::Layer(3), 0);

  // "View in c*" again: nothing, not even a redraw.
  mark();
  send(40102);
  EXPECT_TRUE(marked());

  // Up to the last layer and once more: the layer stays, the plot is redrawn.
  send(40104);
  send(40104);
  EXPECT_EQ(rs::Layer(3), 2);
  mark();
  send(40104);
  EXPECT_EQ(rs::Layer(3), 2);
  EXPECT_FALSE(marked());
  send(40110);
  EXPECT_EQ(rs::Layer(3), 1);

  // Along a*: the direction radio moves.
  send(40114);
  EXPECT_EQ(rs::View.View_Axis, 1);
  EXPECT_TRUE(gk::toolbar_checked(40114));
  EXPECT_FALSE(gk::toolbar_checked(40102));

  // To 3-D and back.
  send(40112);
  EXPECT_TRUE(rs::View.Space_Mode);
  EXPECT_FALSE(rs::View.Plane_Mode);
  EXPECT_EQ(gk::toolbar_at(gk::Toolbar_Second), rs::Space_Toolbar);
  EXPECT_TRUE(rs::View.Rotate_XY);
  EXPECT_TRUE(gk::toolbar_checked(40118));
  EXPECT_NE(rs::Window_State.Plot_Bitmap, 0);
  send(40119);
  EXPECT_TRUE(rs::View.Zoom);
  EXPECT_FALSE(rs::View.Rotate_XY);
  EXPECT_FALSE(gk::toolbar_checked(40118));
  send(40117);
  EXPECT_TRUE(rs::View.Plane_Mode);
  EXPECT_EQ(rs::Window_State.Plot_Bitmap, 0);
  EXPECT_EQ(gk::toolbar_at(gk::Toolbar_Second), rs::Plane_Toolbar);

  send(40010);
  EXPECT_FALSE(rs::View.Plane_Mode);
  EXPECT_FALSE(rs::View.Space_Mode);
  EXPECT_EQ(rs::View.View_Axis, 0);
  EXPECT_EQ(gk::toolbar_at(gk::Toolbar_Second), 0);
  EXPECT_TRUE(rs::Environment.File_Code.is_blank());
  for (int c : {40010, 40107}) EXPECT_FALSE(gk::menu_enabled(c)) << c;
  for (int c : {40117, 40112}) EXPECT_FALSE(gk::toolbar_enabled(c) || gk::toolbar_checked(c)) << c;
  for (int part : {2, 4, 6}) EXPECT_EQ(gk::status_bar_text(part), " ") << part;
  EXPECT_EQ(rs::View.Circle_Table[1].Colour, rs::Packed(0, 128, 255));
}

TEST_F(Commands, OpenDiffractometerInputGoesToTheSpaceView) {
  open("bisecting.cfl");
  ASSERT_EQ(ri::Input_Status, 0);
  EXPECT_TRUE(rs::View.Space_Mode);
  EXPECT_FALSE(rs::View.Plane_Mode);
  EXPECT_EQ(gk::toolbar_at(gk::Toolbar_Second), rs::Space_Toolbar);
  EXPECT_FALSE(gk::toolbar_enabled(40117));
  EXPECT_TRUE(gk::toolbar_enabled(40112) && gk::toolbar_checked(40112));
  EXPECT_EQ(ri::Shown_Count, 4);
  EXPECT_NE(rs::Window_State.Plot_Bitmap, 0);
}

TEST_F(Commands, CancelledOpenChangesNothing) {
  open("p21c.cfl");
  mark();
  script().cancel_file();
  send(40007);
  EXPECT_TRUE(rs::Environment.File_Code.is_blank());
  EXPECT_EQ(ri::Input_Status, -1);
  EXPECT_TRUE(marked()) << "the picture stays";
  EXPECT_TRUE(rs::View.Plane_Mode);
}

TEST_F(Commands, ExportsTakeTheFileCode) {
  open("p21c.cfl");
  send(40008);
  send(40009);
  std::stringstream ps, svg;
  ps << std::ifstream(dir / "p21c.ps").rdbuf();
  svg << std::ifstream(dir / "p21c.emf").rdbuf();
  EXPECT_EQ(ps.str().rfind("%!PS", 0), 0u);
  std::size_t pages = 0;
  for (std::size_t p = ps.str().find("%%Page:"); p != std::string::npos; p = ps.str().find("%%Page:", p + 1)) ++pages;
  EXPECT_EQ(pages, 1u);
  EXPECT_EQ(svg.str().rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.str().find("<svg"), std::string::npos);
  // Right after Close the name is only the extension.
  send(40010);
  send(40008);
  EXPECT_TRUE(fs::exists(dir / ".ps"));
}

// The loop: an editor window's close request closes that window alone
// (the steps after it are still played); the main window's ends the loop.
TEST_F(Commands, EditorWindowClosesAlone) {
  script()
      .command(40007)
      .answer_file((dir / "p21c.cfl").string())
      .command(40115)
      .close(gk::First_Child_Window)
      .command(40010)
      .close(gk::Main_Window);
  rs::Reciprocal_Viewer_Loop();
  EXPECT_EQ(harness->steps_left(), 0u);
  EXPECT_FALSE(gk::window_exists(gk::First_Child_Window));
  EXPECT_TRUE(rs::Environment.File_Code.is_blank()) << "Close ran after the editor closed";
}

TEST_F(Commands, ExitCommandEndsTheLoop) {
  script().command(40113).command(40010);
  rs::Reciprocal_Viewer_Loop();
  EXPECT_EQ(harness->steps_left(), 1u);
}

// A zero or empty extent takes -1/D_Min to 1/D_Min on that axis.
TEST_F(Commands, FitOfAZeroOrEmptyExtent) {
  int w = 0, h = 0;
  gk::window_client_size(gk::Main_Window, 0, w, h);
  rs::View.Plane_Mode = true;
  ri::D_Min = 0.5f;
  struct Case {
    const char* what;
    std::vector<std::array<float, 3>> nodes;
    std::array<float, 4> limits;
  } cases[] = {
      {"no reflection", {}, {-2, 2, -2, 2}},
      {"one reflection", {{0.3f, 0.4f, 0}}, {-2, 2, -2, 2}},
      {"a line along x", {{-1, 0, 0}, {1, 0, 0}}, {-1, 1, -2, 2}},
  };
  for (const Case& c : cases) {
    ri::Node_Coordinates.assign(c.nodes.begin(), c.nodes.end());
    ri::Node_List.NRef = static_cast<int>(c.nodes.size());
    ri::Node_List.Ref.assign(c.nodes.size(), {});
    rs::Prepare_View_Frame();
    EXPECT_EQ(rs::View.Plot_Limits, c.limits) << c.what;
    const float s = std::min(0.9f * w / (c.limits[1] - c.limits[0]), 0.9f * h / (c.limits[3] - c.limits[2]));
    EXPECT_FLOAT_EQ(rs::View.Plot_Scale, s) << c.what;
  }
}

}  // namespace
