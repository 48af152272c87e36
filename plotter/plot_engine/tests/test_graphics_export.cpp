// Export and printing of the picture, each file read back by an outside
// reader: PNG and BMP by ImageMagick, SVG by librsvg, PostScript by
// ghostscript, PDF by poppler, DXF by ezdxf and CGM by the committed
// decoder of its element headers; the format dialog, the proposed names,
// blank names, a calculation overlay in the file, and a file that cannot
// be written.
#include "plotter/plot_engine/graphics_export.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/guikit/hardcopy.h"
#include "platform/guikit_session/session.h"
#include "platform/guikit/windows.h"
#include "platform/os/process.h"
#include "plotter/plot_engine/engine_codes.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/tests/engine_fixture.h"
#include "plotter/plot_engine/tests/rutile_scene.h"
#include "plotter/plot_state/plot_state.h"

using namespace qv;
using namespace qv::plot_engine;
namespace ps = qv::plot_state;
namespace fs = std::filesystem;
using engine_test::Engine;
using guikit::Item_Kind;

namespace {

std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// Runs an outside program (by argument vector, through the capture script)
// and gives what it printed; `status` its exit status, -1 when not run.
std::string run_reader(const std::vector<std::string>& argv, int& status) {
  static int calls = 0;
  const std::string out = std::string(QV_TEST_OUTPUT_DIR) + "/" + test_name() + "_reader" + std::to_string(++calls) + ".txt";
  std::vector<std::string> cmd{QV_PYTHON, std::string(QV_TEST_DATA_DIR) + "/run_capture.py", out};
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  const auto r = os::run(cmd, os::Run_Wait);
  status = r.outcome == os::Run_Outcome::Exited ? r.exit_status : -1;
  std::ifstream f(out);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream f(path);
  for (std::string line; std::getline(f, line);) out.push_back(line);
  return out;
}

// Differing pixels under ImageMagick's compare (AE, fuzz 2 % unless
// given); -1 when it fails. Ghostscript and poppler snap thin strokes to
// whole pixels where the kit's renderer shades their edges, so their
// pictures are compared with a fuzz of 30 %.
long differing_pixels(const std::string& a, const std::string& b, const char* fuzz = "2%") {
  int status = 0;
  const std::string text = run_reader({QV_COMPARE, "-metric", "AE", "-fuzz", fuzz, a, b, "null:"}, status);
  if (status != 0 && status != 1) return -1;
  return std::atol(text.c_str());
}

// "width height colours" of an image by ImageMagick's identify.
std::string identify(const std::string& path) {
  int status = 0;
  std::string t = run_reader({QV_IDENTIFY, "-format", "%w %h %k", path}, status);
  return status == 0 ? t : "identify failed: " + t;
}

constexpr long Tolerance = static_cast<long>(0.005 * 1200 * 800);

class Export : public Engine {
 protected:
  void SetUp() override {
    Engine::SetUp();
    for (const char* tool : {QV_COMPARE, QV_IDENTIFY})
      if (std::string(tool).empty()) GTEST_SKIP() << "ImageMagick is not installed";
    dir = fs::path(QV_TEST_OUTPUT_DIR) / ("export_" + test_name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_TRUE(engine_test::draw_rutile_scene(QV_TEST_DATA_DIR));
  }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  // "Save Graphic into file..." with the radio of dialog 122 and the name
  // given to the save chooser and to the driver's options dialog.
  void save_as(int radio, const std::string& path) {
    h->script().expect_shown(Dialog_Export).select_radio(Dialog_Export, radio).press(Dialog_Export, 1).answer_file(path).answer_file(path);
    Save_Plot_File();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(h->steps_left(), 0u);
  }
  // What the picture holds on screen, drawn again.
  std::size_t on_screen(Item_Kind kind, std::size_t min_points = 0, std::size_t max_points = SIZE_MAX) {
    Plot_Redraw();
    std::size_t n = 0;
    for (const auto& it : engine_test::window_list())
      if (it.kind == kind && it.points.size() >= min_points && it.points.size() <= max_points) ++n;
    return n;
  }
  fs::path dir;
};

}  // namespace

TEST_F(Export, TheFormatDialogAndTheNames) {
  // Off Windows the metafile radio is greyed; a cancelled dialog writes nothing.
  h->script().expect_shown(Dialog_Export).expect_state(Dialog_Export, 1285, "disabled").press(Dialog_Export, 2);
  Save_Plot_File();
  ps::Plotter_Configuration.OS_Code = "WIND";
  h->script().expect_shown(Dialog_Export).expect_state(Dialog_Export, 1285, "enabled").press(Dialog_Export, 2);
  Save_Plot_File();
  ps::Plotter_Configuration.OS_Code = "LINU";
  // A cancelled save chooser writes nothing.
  h->script().expect_shown(Dialog_Export).select_radio(Dialog_Export, 1021).press(Dialog_Export, 1).cancel_file();
  Save_Plot_File();
  // A blank name from the driver's dialog: "Incorrect Filename ".
  h->script().expect_shown(Dialog_Export).select_radio(Dialog_Export, 1021).press(Dialog_Export, 1)
      .answer_file(file("a.svg")).cancel_file().expect_box("Error Message", "Incorrect Filename ").answer_box(1);
  Save_Plot_File();
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_TRUE(fs::is_empty(dir));
  // Every export proposes "filename" again.
  save_as(1021, file("first.svg"));
  save_as(1021, file("second.svg"));
  int proposed = 0;
  for (const auto& line : guikit_session::transcript())
    if (line.find("chooser save \"Exporting Graphics\"") != std::string::npos && line.find("initial=\"filename\"") != std::string::npos)
      ++proposed;
  EXPECT_EQ(proposed, 4);
  EXPECT_TRUE(fs::exists(file("first.svg")) && fs::exists(file("second.svg")));
}

TEST_F(Export, BitmapsAndVectorPicturesAgreeWithTheScreen) {
  save_as(1022, file("plot.png"));
  save_as(1022, file("plot.bmp"));
  save_as(1022, file("plot"));  // no extension: PNG
  save_as(1021, file("plot.svg"));
  save_as(1020, file("plot.ps"));
  ps::Profile_Pattern(1).npts -= 400;  // a changed picture, for the comparisons to tell apart
  save_as(1022, file("short.png"));
  ps::Profile_Pattern(1).npts += 400;
  // PNG and BMP: the window's size, many colours, the same pixels.
  for (const char* name : {"plot.png", "plot.bmp", "plot"}) {
    std::istringstream s(identify(file(name)));
    int w = 0, hgt = 0, colours = 0;
    s >> w >> hgt >> colours;
    EXPECT_EQ(w, 1200) << name;
    EXPECT_EQ(hgt, 800) << name;
    EXPECT_GT(colours, 8) << name;
  }
  {
    std::ifstream f(file("plot"), std::ios::binary);
    char magic[4] = {};
    f.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  }
  EXPECT_EQ(differing_pixels(file("plot.png"), file("plot.bmp")), 0);
  // SVG rendered by librsvg, against the bitmap.
  if (!std::string(QV_RSVG_CONVERT).empty()) {
    int status = 0;
    run_reader({QV_RSVG_CONVERT, "-b", "white", "-o", file("svg.png"), file("plot.svg")}, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(identify(file("svg.png")).substr(0, 8), "1200 800");
    // librsvg draws the glyph outlines that the SVG embeds without the
    // hinting of the kit's text: 1.5 % of the pixels, 0.9 % measured.
    const long d = differing_pixels(file("svg.png"), file("plot.png"));
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 3 * Tolerance) << "SVG against PNG";
    EXPECT_GT(differing_pixels(file("svg.png"), file("short.png")), 3 * Tolerance) << "a changed picture is seen";
  }
  // PostScript rendered by ghostscript at one pixel a point.
  if (!std::string(QV_GHOSTSCRIPT).empty()) {
    int status = 0;
    const std::string text = run_reader({QV_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72",
                                         "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-o", file("ps.png"), file("plot.ps")},
                                        status);
    ASSERT_EQ(status, 0) << text;
    EXPECT_EQ(identify(file("ps.png")).substr(0, 8), "1200 800");
    const long d = differing_pixels(file("ps.png"), file("plot.png"), "30%");
    EXPECT_GE(d, 0);
    EXPECT_LE(d, 2 * Tolerance) << "PostScript against PNG";
    EXPECT_GT(differing_pixels(file("ps.png"), file("short.png"), "30%"), 2 * Tolerance) << "a changed picture is seen";
  }
  // Only the files asked for: no temporary left beside them.
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".part" ? 100 : 1;
  EXPECT_EQ(files, 8);  // five exports, the short picture, two renders
}

TEST_F(Export, DxfEntitiesAndTheSignature) {
  save_as(1023, file("plot.dxf"));
  int status = 0;
  const std::string text = run_reader({QV_PYTHON, std::string(QV_TEST_DATA_DIR) + "/read_dxf.py", file("plot.dxf"), file("dxf.txt")}, status);
  if (status != 0 && text.find("No module named") != std::string::npos) GTEST_SKIP() << "python3-ezdxf is not installed";
  ASSERT_EQ(status, 0) << text;
  std::map<std::string, int> count;
  std::vector<std::string> texts;
  for (const auto& line : lines_of(file("dxf.txt"))) {
    std::istringstream s(line);
    std::string word, kind;
    s >> word;
    if (word == "entity") {
      int n = 0;
      s >> kind >> n;
      count[kind] = n;
    } else if (word == "text") {
      texts.push_back(line);
    }
  }
  // Every curve of three or more points an open polyline; every text a TEXT, the signature one more.
  EXPECT_EQ(count["POLYLINE_OPEN"], static_cast<int>(on_screen(Item_Kind::Polyline, 3)));
  EXPECT_EQ(count["TEXT"], static_cast<int>(on_screen(Item_Kind::Text)) + 1);
  EXPECT_GE(count["LINE"], static_cast<int>(on_screen(Item_Kind::Polyline, 2, 2)));
  bool signature = false;
  for (const auto& t : texts) signature = signature || t.find("\"Serapont-2006 Version: 0.50\"") != std::string::npos;
  EXPECT_TRUE(signature);
}

TEST_F(Export, CgmPolylinesReplayTheCurves) {
  save_as(1024, file("plot.cgm"));
  int status = 0;
  const std::string text = run_reader({QV_PYTHON, std::string(QV_TEST_DATA_DIR) + "/read_cgm.py", file("plot.cgm"), file("cgm.txt")}, status);
  ASSERT_EQ(status, 0) << text;
  // The calculated curve (black, one point per profile point) as drawn on screen.
  Plot_Redraw();
  const guikit::Draw_Item* calc = nullptr;
  const std::size_t n = static_cast<std::size_t>(ps::Profile_Pattern(1).npts);
  for (const auto& it : engine_test::window_list())
    if (it.kind == Item_Kind::Polyline && it.colour == 0 && it.points.size() == n) calc = &it;
  ASSERT_NE(calc, nullptr);
  int polylines = 0, matched = 0, signature = 0;
  for (const auto& line : lines_of(file("cgm.txt"))) {
    std::istringstream s(line);
    std::string word;
    s >> word;
    if (word == "text" && line.find("\"Serapont-2006 Version: 0.50\"") != std::string::npos) ++signature;
    if (word != "polyline") continue;
    ++polylines;
    int r, g, b;
    double width;
    std::size_t np;
    s >> r >> g >> b >> width >> np;
    if (np != n || r != 0 || g != 0 || b != 0) continue;
    std::size_t off = 0;
    for (std::size_t i = 0; i < np; ++i) {
      double x, y;
      s >> x >> y;
      if (std::abs(x - calc->points[i].x) > 1e-6 || std::abs((800 - y) - calc->points[i].y) > 1e-6) ++off;
    }
    if (off == 0) ++matched;
  }
  EXPECT_EQ(matched, 1) << "the calculated curve, point for point";
  EXPECT_EQ(polylines, static_cast<int>(on_screen(Item_Kind::Polyline)));
  EXPECT_EQ(signature, 1);
}

TEST_F(Export, ACalculationOverlayGoesIntoTheFile) {
  const auto black_strokes = [this](const std::string& path) {
    int status = 0;
    run_reader({QV_PYTHON, std::string(QV_TEST_DATA_DIR) + "/read_cgm.py", path, path + ".txt"}, status);
    EXPECT_EQ(status, 0);
    int n = 0;
    for (const auto& line : lines_of(path + ".txt")) n += line.rfind("polyline 0 0 0 2 2 ", 0) == 0 ? 1 : 0;
    return n;
  };
  save_as(1024, file("single.cgm"));
  ps::Selected_Peak_List.count = 2;
  ps::Selected_Peak_List.peak[0] = {35.0f, 9000.0f, 0.0f};
  ps::Selected_Peak_List.peak[1] = {40.0f, 15000.0f, 0.0f};
  Set_Mouse_Mode(2);
  save_as(1024, file("calculation.cgm"));
  EXPECT_EQ(black_strokes(file("calculation.cgm")) - black_strokes(file("single.cgm")), 2) << "the two peak marks";
}

TEST_F(Export, PrintingProposesFilenamePsAndWritesThePage) {
  // Linux: the PostScript file, "filename.ps" proposed at every call.
  h->script().answer_file(file("print1.ps")).answer_file(file("print2.ps"));
  Print_Plot();
  EXPECT_EQ(std::string(Print_File_Name.trimmed()), file("print1.ps"));
  Print_Plot();
  int proposed = 0;
  for (const auto& line : guikit_session::transcript())
    if (line.find("chooser save \"Hard copy options\"") != std::string::npos && line.find("initial=\"filename.ps\"") != std::string::npos)
      ++proposed;
  EXPECT_EQ(proposed, 2);
  EXPECT_TRUE(fs::exists(file("print1.ps")) && fs::exists(file("print2.ps")));
  // A blank name: "Incorrect Filename", nothing printed.
  h->script().cancel_file().expect_box("Error Message", "Incorrect Filename").answer_box(1);
  Print_Plot();
  // An operating system of none of the three.
  ps::Plotter_Configuration.OS_Code = "UNKN";
  h->script().expect_box("Error Message", "Error detecting the Operating System").answer_box(1);
  Print_Plot();
  EXPECT_TRUE(h->passed()) << h->report();
  // Windows: the printer, a PDF here, read by poppler; it shows what the PostScript file shows.
  ps::Plotter_Configuration.OS_Code = "WIND";
  h->script().answer_file(file("print.pdf"));
  Print_Plot();
  EXPECT_TRUE(h->passed()) << h->report();
  if (std::string(QV_PDFTOPPM).empty() || std::string(QV_GHOSTSCRIPT).empty()) GTEST_SKIP() << "poppler or ghostscript missing";
  int status = 0;
  run_reader({QV_PDFTOPPM, "-png", "-r", "72", "-singlefile", file("print.pdf"), file("pdf")}, status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(identify(file("pdf.png")).substr(0, 8), "1200 800");
  run_reader({QV_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-dTextAlphaBits=4",
              "-dGraphicsAlphaBits=4", "-o", file("ps.png"), file("print1.ps")},
             status);
  ASSERT_EQ(status, 0);
  const long d = differing_pixels(file("pdf.png"), file("ps.png"), "30%");
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 2 * Tolerance);
}

TEST_F(Export, AFileThatCannotBeWrittenIsNamedAndNothingIsLeft) {
  // The name of an existing directory, and a name inside a missing one.
  fs::create_directories(file("taken"));
  for (const std::string& path : {file("taken"), file("missing/plot.svg")}) {
    h->script().expect_shown(Dialog_Export).select_radio(Dialog_Export, 1021).press(Dialog_Export, 1).answer_file(path).answer_file(path)
        .expect_box("Error Message").answer_box(1);
    Save_Plot_File();
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_TRUE(guikit_session::test::transcript_has(path)) << "the box names " << path;
  }
  EXPECT_TRUE(fs::is_directory(file("taken")));
  EXPECT_TRUE(fs::is_empty(file("taken")));
  int left = 0;
  for (const auto& e : fs::directory_iterator(dir)) left += e.path().filename() != "taken" ? 1 : 0;
  EXPECT_EQ(left, 0) << "no temporary file left";
}

// The picture is written beside its file under a name of its own: a
// plot.svg.part of the user's is left as it was (it was once the temporary
// file, and went).
TEST_F(Export, AFileOfTheUsersBesideThePictureIsKept) {
  std::ofstream(file("plot.svg.part")) << "the user's\n";
  save_as(1021, file("plot.svg"));
  std::ifstream kept(file("plot.svg.part"));
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "the user's");
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 2) << "the picture and the user's file, no temporary";
}

TEST_F(Export, TheSignatureAtTheLowerRightCorner) {
  guikit::select_window(guikit::Main_Window);
  Draw_Corner_Title();
  const auto& it = engine_test::window_list().back();
  ASSERT_EQ(it.kind, Item_Kind::Text);
  EXPECT_EQ(it.text, "Serapont-2006 Version: 0.50");
  EXPECT_EQ(it.colour, static_cast<std::uint32_t>(ps::Rgb(0, 0, 255)));
  EXPECT_EQ(it.justify, guikit::Justify::Right);
  EXPECT_EQ(it.font, 101);
  EXPECT_NEAR(it.points[0].x, 1188, 1e-9);
  EXPECT_NEAR(800 - it.points[0].y, 16, 1e-9);
}
