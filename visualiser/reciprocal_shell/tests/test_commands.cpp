// The commands on the committed inputs: Open of a plane input and of a
// diffractometer input, the radio items, the layer bounds, the view modes,
// Close, the close requests of the loop, and the fit of an extent that is
// zero or empty; the hard copies opened by their readers.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/guikit/menu_items.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/images/image.h"
#include "platform/os/process.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

class Commands : public Shell {};

qv::images::Image picture(const fs::path& p) {
  qv::images::Image im;
  std::string why;
  EXPECT_TRUE(qv::images::read_image_file(p.string(), im, why)) << p << ": " << why;
  return im;
}

// The share of pixels whose colours differ by more than a quarter of the
// range in any channel (1 for pictures of different sizes).
double differing(const qv::images::Image& a, const qv::images::Image& b) {
  if (a.width != b.width || a.height != b.height || a.width == 0) return 1.0;
  long bad = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const std::uint32_t p = a.pixel(x, y), q = b.pixel(x, y);
      for (int s = 0; s < 24; s += 8)
        if (std::abs(static_cast<int>((p >> s) & 255) - static_cast<int>((q >> s) & 255)) > 64) {
          ++bad;
          break;
        }
    }
  return static_cast<double>(bad) / (static_cast<double>(a.width) * a.height);
}

bool run_reader(const std::vector<std::string>& argv) {
  const auto r = qv::os::run(argv, qv::os::Run_Wait);
  EXPECT_TRUE(r.outcome == qv::os::Run_Outcome::Exited && r.exit_status == 0) << argv[0] << ": " << r.reason;
  return r.outcome == qv::os::Run_Outcome::Exited && r.exit_status == 0;
}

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

// An input with a cell and no reflection file: the 3-D view shows the
// lattice nodes made from the cell, not only the axes, and the "Observed
// reflections" toggle hides and shows them.
TEST_F(Commands, TheSpaceViewOfACellWithoutReflectionsShowsItsNodes) {
  std::ofstream(dir / "cell_only.cfl") << "TITLE no reflections\nCELL 5.0 6.0 7.0 90.0 100.0 90.0\nSPGR P 1 21/c 1\n"
                                          "D_MIN 1.45\n";
  open("cell_only.cfl");
  ASSERT_EQ(ri::Input_Status, 0);
  EXPECT_FALSE(rs::View.Show_Observed);
  const auto dots = [] {
    int n = 0;
    for (const auto& it : *gk::display_list(gk::Target_Ref::of_bitmap(rs::Window_State.Plot_Bitmap)))
      n += it.kind == gk::Item_Kind::Ellipse;
    return n;
  };
  send(40112);
  ASSERT_TRUE(rs::View.Space_Mode);
  ASSERT_GT(ri::Shown_Count, 0);
  EXPECT_TRUE(rs::View.Show_Observed);
  EXPECT_TRUE(gk::toolbar_checked(40105));
  EXPECT_GT(dots(), 20);
  send(40105);
  EXPECT_EQ(dots(), 0);
  send(40105);
  EXPECT_GT(dots(), 20);
  send(40117);
  EXPECT_TRUE(rs::View.Plane_Mode);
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
  // The chooser offered the inputs by their extension, and any file (an
  // input of another name reads as well).
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "filter=\"Reciprocal Space Visualizer File (*.cfl)|*.cfl;*.CFL|All files (*)|*|\""));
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

// The three hard copies of one plane picture, opened by their readers
// (rsvg-convert for the SVG, pdftoppm for the PDF, Ghostscript for the
// PostScript), show the window's picture. Anti-aliased edges of the dots
// and letters differ; the share of pixels that differ by more than a
// quarter of the range stays small, where a blank or shifted page would
// differ on the picture's every dot and line.
TEST_F(Commands, ExportsOpenInTheirReadersAsTheWindowsPicture) {
  open("p21c.cfl");
  const gk::Target_Ref win = gk::Target_Ref::window(gk::Main_Window);
  ASSERT_TRUE(gk::write_png(win, (dir / "window.png").string()));
  send(40008);
  send(40009);
  script().answer_file((dir / "print.pdf").string());
  send(40107);
  const qv::images::Image window = picture(dir / "window.png");
  ASSERT_GT(window.width, 100);
  const std::string w = std::to_string(window.width), h = std::to_string(window.height);
  ASSERT_TRUE(run_reader({QV_RSVG_CONVERT, "-w", w, "-h", h, "-o", (dir / "svg.png").string(), (dir / "p21c.emf").string()}));
  ASSERT_TRUE(run_reader({QV_PDFTOPPM, "-png", "-singlefile", "-scale-to-x", w, "-scale-to-y", h,
                          (dir / "print.pdf").string(), (dir / "pdf").string()}));
  ASSERT_TRUE(run_reader({QV_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                          "-sOutputFile=" + (dir / "ps.png").string(), (dir / "p21c.ps").string()}));
  const double svg_share = differing(picture(dir / "svg.png"), window);
  const double pdf_share = differing(picture(dir / "pdf.png"), window);
  // The PostScript page is the window's size in points: at 72 dpi its pixels.
  const double ps_share = differing(picture(dir / "ps.png"), window);
  std::printf("pixels differing from the window: SVG %.4f, PDF %.4f, PostScript %.4f\n", svg_share, pdf_share,
              ps_share);
  EXPECT_LT(svg_share, 0.02);
  EXPECT_LT(pdf_share, 0.08);
  EXPECT_LT(ps_share, 0.08);
  // The comparison sees a wrong picture: the window's after a layer change.
  send(40104);
  ASSERT_TRUE(gk::write_png(win, (dir / "layer1.png").string()));
  EXPECT_GT(differing(picture(dir / "layer1.png"), window), 0.0);
  EXPECT_GT(differing(picture(dir / "layer1.png"), picture(dir / "svg.png")), differing(picture(dir / "svg.png"), window));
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

// The accelerators reach the loop as their menu commands: Ctrl+O opens,
// F1 sends the help item (which does nothing). The About box shows the
// version, the date and its picture.
TEST_F(Commands, AcceleratorsAndTheAboutBox) {
  script()
      .key("Ctrl+O")
      .answer_file((dir / "p21c.cfl").string())
      .key("F1")
      .command(40005)
      .expect_shown(rs::About_Dialog)
      .expect_text(rs::About_Dialog, 1180, "02.00")
      .expect_text(rs::About_Dialog, 1181, "June - 2013")
      .press(rs::About_Dialog, 1)
      .close(gk::Main_Window);
  rs::Reciprocal_Viewer_Loop();
  EXPECT_EQ(harness->steps_left(), 0u);
  EXPECT_EQ(rs::Environment.File_Code.trimmed(), "p21c");
  // Bitmap 1001 at (10, 12), 50 x 50 dialog units, is the committed picture.
  const auto& res = rs::Viewer_Resources();
  const gk::Dialog_Resource* about = res.find_dialog(rs::About_Dialog);
  ASSERT_NE(about, nullptr);
  const gk::Field_Resource* pic = nullptr;
  for (const auto& f : about->fields)
    if (f.kind == gk::Field_Kind::Picture) pic = &f;
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->bitmap, 1001);
  EXPECT_EQ(std::vector<int>({pic->x, pic->y, pic->width, pic->height}), std::vector<int>({10, 12, 50, 50}));
  ASSERT_NE(res.find_bitmap(1001), nullptr);
  std::stringstream committed;
  committed << std::ifstream(std::string(QV_KAVREL_RESOURCES) + "/kavrel_about.png", std::ios::binary).rdbuf();
  EXPECT_EQ(res.find_bitmap(1001)->data, committed.str());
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
