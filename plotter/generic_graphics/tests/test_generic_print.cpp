// Print and export: the names written, the files read back by outside
// readers (ghostscript, librsvg, poppler) against the window's snapshot,
// Cancel, an existing file and a file that cannot be written.
#include <filesystem>
#include <fstream>

#include "platform/guikit/windows.h"
#include "platform/os/process.h"
#include "plotter/generic_graphics/generic_print.h"
#include "plotter/generic_graphics/tests/drawing_scenes.h"
#include "plotter/generic_graphics/tests/gg_fixture.h"

namespace {

using namespace qv::generic_graphics;
namespace gk = qv::guikit;
namespace fs = std::filesystem;
using gg_test::data_file;

std::string test_name() { return ::testing::UnitTest::GetInstance()->current_test_info()->name(); }

// An outside program by argument vector, its output in a file; its status.
int run_tool(const std::vector<std::string>& argv, std::string* text = nullptr) {
  static int calls = 0;
  const std::string out = std::string(QV_TEST_OUTPUT_DIR) + "/" + test_name() + "_tool" + std::to_string(++calls) + ".txt";
  std::vector<std::string> cmd{QV_PYTHON, std::string(QV_SOURCE_DIR) + "/plotter/plot_engine/tests/data/run_capture.py", out};
  cmd.insert(cmd.end(), argv.begin(), argv.end());
  const auto r = qv::os::run(cmd, qv::os::Run_Wait);
  if (text != nullptr) {
    std::ifstream f(out);
    *text = std::string(std::istreambuf_iterator<char>(f), {});
  }
  return r.outcome == qv::os::Run_Outcome::Exited ? r.exit_status : -1;
}

long differing_pixels(const std::string& a, const std::string& b, const char* fuzz) {
  std::string text;
  const int s = run_tool({QV_COMPARE, "-metric", "AE", "-fuzz", fuzz, a, b, "null:"}, &text);
  return s == 0 || s == 1 ? std::atol(text.c_str()) : -1;
}

constexpr long Tolerance = static_cast<long>(0.005 * 1000 * 600);

class Print : public gg_test::Generic {
 protected:
  void SetUp() override {
    gg_test::Generic::SetUp();
    dir = fs::path(QV_TEST_OUTPUT_DIR) / ("print_" + test_name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // The window as the mode opens it, with the XY chart drawn.
    Generic_Window = gk::open_child_window("Generic Graphics on Serapont", 1000, 600);
    gk::select_window(Generic_Window);
    gg_test::distinct_slot_colours();
    int error = 0;
    Read_Generic_Data_File(data_file("xy.gdf"), error);
    ASSERT_EQ(error, 0);
    Draw_Generic_Graph();
    ASSERT_TRUE(gk::write_png(gk::Target_Ref::window(Generic_Window), file("window.png")));
  }
  std::string file(const std::string& name) const { return (dir / name).string(); }
  std::vector<std::string> files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename() != "window.png") out.push_back(fs::relative(e.path(), dir).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path dir;
};

TEST(ExportName, ExtensionOfTheFileNameOnly) {
  const struct {
    const char* chosen;
    const char* format;
    const char* want;
  } cases[] = {
      {"plot.emf", "ps", "plot.ps"},       {"plot", "ps", "plot.ps"},         {"work/a.b/plot", "ps", "work/a.b/plot.ps"},
      {"work/a.b/plot.x", "emf", "work/a.b/plot.svg"}, {"plot", "emf", "plot.svg"}, {"plot.ps   ", "ps", "plot.ps"},
      {"plot.", "ps", "plot.ps"},
  };
  for (const auto& c : cases) EXPECT_EQ(Export_Name(c.chosen, c.format), c.want) << c.chosen;
}

TEST_F(Print, PostScriptInADottedDirectoryRendersAsTheWindow) {
  fs::create_directories(dir / "a.b");
  h->script().answer_file(file("a.b/plot"));
  Export_Generic_Graphics("ps");
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(files(), std::vector<std::string>{"a.b/plot.ps"});
  if (std::string(QV_GHOSTSCRIPT).empty() || std::string(QV_COMPARE).empty()) GTEST_SKIP() << "ghostscript or ImageMagick missing";
  std::string text;
  ASSERT_EQ(run_tool({QV_GHOSTSCRIPT, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r72", "-dTextAlphaBits=4",
                      "-dGraphicsAlphaBits=4", "-o", file("ps.png"), file("a.b/plot.ps")}, &text), 0) << text;
  // Ghostscript snaps thin strokes to whole pixels where the kit shades
  // their edges: compared with a fuzz of 30 %.
  const long d = differing_pixels(file("ps.png"), file("window.png"), "30%");
  EXPECT_GE(d, 0);
  EXPECT_LE(d, Tolerance);  // 0.37 % measured
}

// The chart is written beside its file under a name of its own: a
// plot.svg.part of the user's is left as it was (it was once the temporary
// file, and went).
TEST_F(Print, AFileOfTheUsersBesideTheChartIsKept) {
  { std::ofstream(file("plot.svg.part")) << "the user's\n"; }
  h->script().answer_file(file("plot.emf"));
  Export_Generic_Graphics("emf");
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(files(), (std::vector<std::string>{"plot.svg", "plot.svg.part"}));
  std::ifstream f(file("plot.svg.part"));
  std::string kept;
  std::getline(f, kept);
  EXPECT_EQ(kept, "the user's");
}

TEST_F(Print, MetafileIsWrittenAsSvg) {
  h->script().answer_file(file("plot.emf"));
  Export_Generic_Graphics("emf");
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(files(), std::vector<std::string>{"plot.svg"});
  std::ifstream f(file("plot.svg"));
  std::string head(200, '\0');
  f.read(head.data(), 200);
  EXPECT_NE(head.find("<svg"), std::string::npos);
  if (std::string(QV_RSVG_CONVERT).empty() || std::string(QV_COMPARE).empty()) GTEST_SKIP() << "librsvg or ImageMagick missing";
  ASSERT_EQ(run_tool({QV_RSVG_CONVERT, "-b", "white", "-o", file("svg.png"), file("plot.svg")}), 0);
  // librsvg draws the embedded glyph outlines without the kit's hinting.
  const long d = differing_pixels(file("svg.png"), file("window.png"), "2%");
  EXPECT_GE(d, 0);
  EXPECT_LE(d, 2 * Tolerance);  // 0.56 % measured
}

TEST_F(Print, PrintWritesAPdfAndCancelWritesNothing) {
  h->script().cancel_file();
  Print_Generic_Graphics();
  EXPECT_TRUE(files().empty());
  h->script().answer_file(file("print.pdf"));
  Print_Generic_Graphics();
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_EQ(files(), std::vector<std::string>{"print.pdf"});
  if (std::string(QV_PDFTOPPM).empty() || std::string(QV_COMPARE).empty()) GTEST_SKIP() << "poppler or ImageMagick missing";
  ASSERT_EQ(run_tool({QV_PDFTOPPM, "-png", "-r", "72", "-singlefile", file("print.pdf"), file("pdf")}), 0);
  const long d = differing_pixels(file("pdf.png"), file("window.png"), "30%");
  EXPECT_GE(d, 0);
  EXPECT_LE(d, Tolerance);  // 0.31 % measured
}

// An existing file is replaced only when the user says so; a file that
// cannot be written gives a box naming it and leaves nothing behind.
TEST_F(Print, ExistingAndUnwritableFiles) {
  { std::ofstream(file("old.ps")) << "kept"; }
  h->script().answer_file(file("old.ps")).answer_box(2);
  Export_Generic_Graphics("ps");
  std::ifstream f(file("old.ps"));
  std::string text;
  std::getline(f, text);
  EXPECT_EQ(text, "kept");
  h->script().answer_file(file("old.ps")).answer_box(1);
  Export_Generic_Graphics("ps");
  EXPECT_GT(fs::file_size(file("old.ps")), 100u);

  const std::string bad = file("missing_dir/plot.ps");
  h->script().answer_file(bad).expect_box("Error Message").answer_box(1);
  Export_Generic_Graphics("ps");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("Cannot write the graphics file " + bad)) << h->report();
  EXPECT_EQ(files(), std::vector<std::string>{"old.ps"});
  // Cancel of the chooser writes nothing.
  h->script().cancel_file();
  Export_Generic_Graphics("emf");
  EXPECT_EQ(files(), std::vector<std::string>{"old.ps"});
  EXPECT_TRUE(h->passed()) << h->report();
}

// An empty window prints the frame and scales of an empty chart over 0..1.
TEST_F(Print, EmptyWindowExports) {
  Reset_Generic_Graph_Data();
  Generic_Graph_Data.size_arrays(0, 0);
  h->script().answer_file(file("empty"));
  Export_Generic_Graphics("ps");
  EXPECT_EQ(files(), std::vector<std::string>{"empty.ps"});
  EXPECT_TRUE(h->passed()) << h->report();
}

}  // namespace
