// What the model window writes and starts: the .w3d file under the names
// the extension rule gives, read back through the kit's reader; the print
// into a PostScript file with the corner title; the web site started by
// argument vector.
#include "plotter/model3d/model_output.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "model_fixture.h"
#include "platform/guikit_gl/model3d.h"
#include "platform/guikit_gl/w3d_file.h"
#include "platform/os/process.h"
#include "plotter/plot_state/plot_preferences.h"

using namespace model_test;
namespace gl = qv::guikit_gl;

namespace {

std::string out(const std::string& name) { return (fs::path(QV_TEST_OUTPUT_DIR) / name).string(); }

// Binary mode keeps the bytes as written. A file that cannot be opened gives an empty text, so the
// checks on its contents fail instead of the reading.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Has to equal the window's notice letter for letter, since expect_box compares against it.
const char* Save_Notice =
    "This option saves the image to the disk as a file with extension .w3d. The file can be visualized with the "
    "utility: 3DView. From 3Dview you can change the orientation and save the image in various formats";

}  // namespace

TEST_F(Model_Test, TheModelFileTakesTheExtensionOnItsOwnName) {
  const struct { const char* chosen; const char* file; } cases[] = {
      {"scan.dat", "scan.w3d"},           {"scan", "scan.w3d"},
      {"a.b.c", "a.b.w3d"},               {"old.v2/scan", "old.v2/scan.w3d"},
      {"old.v2/scan.dat", "old.v2/scan.w3d"}, {"/data/run 7/x.y.z  ", "/data/run 7/x.y.w3d"},
      {"c:\\old.v2\\scan", "c:\\old.v2\\scan.w3d"}, {"scan.", "scan.w3d"},
  };
  for (const auto& c : cases) EXPECT_EQ(m3::W3D_File_Name(c.chosen), c.file) << c.chosen;
  // Guards the constant itself against a slip where its two pieces join.
  EXPECT_EQ(std::string(Save_Notice).size(), 204u);
}

TEST_F(Model_Test, SavedModelsReadBackWithTheVerticesOfTheFormulas) {
  reference_grid();
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "w3d";
  // Files left by an earlier run would satisfy the existence checks below and bring up the
  // question about replacing them.
  fs::remove_all(dir);
  fs::create_directories(dir / "old.v2");
  const std::string chosen[] = {(dir / "scan.dat").string(), (dir / "a.b.c").string(), (dir / "old.v2" / "scan").string()};
  const std::string written[] = {(dir / "scan.w3d").string(), (dir / "a.b.w3d").string(),
                                 (dir / "old.v2" / "scan.w3d").string()};
  // The handle is foretold, as the whole script is written before run opens the window.
  const int w = W();
  for (const auto& c : chosen)
    script().command_in(w, m3::Cmd_Save_W3D).expect_box("Information", Save_Notice).answer_box(1).answer_file(c);
  // A cancelled chooser writes nothing; a missing folder is named.
  script().command_in(w, m3::Cmd_Save_W3D).answer_box(1).cancel_file();
  // The folder none is never made, so the writing must fail; the box has to name the .w3d file,
  // not the .dat name that was chosen.
  const std::string lost = (dir / "none" / "m.dat").string();
  script().command_in(w, m3::Cmd_Save_W3D).answer_box(1).answer_file(lost).expect_box("Error Message").answer_box(1);
  script().close(w);
  run();
  // A copy, because each load_model_file below replaces the current model.
  const gl::Model3D built = gl::current_model();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has((dir / "none" / "m.w3d").string())) << "the failed file is named";
  EXPECT_FALSE(fs::exists(dir / "none"));
  // Opening the window smooths the grid once, so the vertices are compared with the smoothed
  // reference.
  const auto& want = reference().opened;
  for (const auto& file : written) {
    ASSERT_TRUE(fs::exists(file)) << file;
    ASSERT_TRUE(gl::load_model_file(file)) << file << ": " << qv::guikit::error_message();
    const gl::Model3D& md = gl::current_model();
    // An exact comparison: the file has to carry each value without loss.
    EXPECT_TRUE(md == built) << file;
    // The 12 x 6 surface vertices come first, and the loop below reads 72 of them without a check
    // of its own.
    ASSERT_GE(md.vertex_count(), 72);
    double e = 0;
    for (int k = 0; k < 72; ++k)
      e = std::max({e, std::abs(md.x[k] - want[3 * k]), std::abs(md.y[k] - want[3 * k + 1]), std::abs(md.z[k] - want[3 * k + 2])});
    EXPECT_LT(e, 1e-6) << file;
    EXPECT_EQ(md.materials[1], 160 + 256 * 50 + 65536 * 192);
    // The surface has 11 x 5 = 55 facets and the two rods 2 x 19 x 8 = 304.
    EXPECT_EQ(md.facet_count(), 55 + 304);
  }
  int beside = 0;
  // Counts names that go on after the extension, such as scan.w3d.tmp; scan.w3d itself has no
  // second dot and is not counted.
  for (const auto& e : fs::directory_iterator(dir)) beside += e.path().filename().string().find(".w3d.") != std::string::npos;
  EXPECT_EQ(beside, 0) << "no temporary file is left";
}

// A chosen name whose .w3d file exists and is not the name the chooser saw
// (scan.dat for scan.w3d): the question names scan.w3d; No keeps it and
// gives the chooser back, Yes replaces it.
TEST_F(Model_Test, AModelFileOfAnotherNameIsReplacedOnlyAfterAQuestion) {
  reference_grid();
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "w3d_asked";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // The unnamed stream closes at the end of the statement, so the line is on the disk before the
  // window runs.
  std::ofstream(dir / "scan.w3d") << "another model\n";
  const std::string question = (dir / "scan.w3d").string() + " already exists. Do you want to replace it?";
  int w = W();
  script().command_in(w, m3::Cmd_Save_W3D).answer_box(1).answer_file((dir / "scan.dat").string());
  // Button 2 is No. It leads back to the chooser, which is why the script must still cancel it.
  script().expect_box("Save 3D model file", question).answer_box(2).cancel_file();
  script().close(w);
  run();
  std::ifstream kept(dir / "scan.w3d");
  std::string line;
  std::getline(kept, line);
  EXPECT_EQ(line, "another model");
  // The kit does not reuse handles, so the second window needs a fresh one.
  w = W();
  script().command_in(w, m3::Cmd_Save_W3D).answer_box(1).answer_file((dir / "scan.dat").string());
  script().expect_box("Save 3D model file", question).answer_box(1);
  script().close(w);
  run();
  EXPECT_TRUE(gl::load_model_file((dir / "scan.w3d").string())) << qv::guikit::error_message();
}

TEST_F(Model_Test, ThePrintIsAPostScriptFileWithTheCornerTitle) {
  two_peak_grid(20, 6);
  const std::string ps_file = out("model.ps");
  // Without this an old print could pass for the new one.
  fs::remove(ps_file);
  const int w = W();
  script()
      .command_in(w, m3::Cmd_Print)
      .answer_file(ps_file)
      .command_in(w, m3::Cmd_Print)
      .cancel_file()
      .expect_box("Error Message", "Incorrect Filename ")
      .answer_box(1)
      .close(w);
  run();
  // Both texts must stand in the same transcript line. Two matches, one for each Cmd_Print, show
  // that choosing model.ps the first time does not change the name proposed the second time.
  int proposed = 0;
  for (const auto& line : qv::guikit_session::transcript())
    proposed += line.find("chooser save \"Hard copy options\"") != std::string::npos &&
                line.find("initial=\"filename.ps\"") != std::string::npos;
  EXPECT_EQ(proposed, 2);
  const std::string ps = slurp(ps_file);
  ASSERT_TRUE(ps.starts_with("%!PS")) << ps.substr(0, 20);
  // The corner title as text on the page, read by Ghostscript.
  const std::string gs = qv::os::find_program("gs");
  // The skip comes after the checks on the file itself, so those still count where Ghostscript is
  // absent.
  if (gs.empty()) GTEST_SKIP() << "Ghostscript is not installed: the page's text is not read";
  const std::string text_file = out("model_ps.txt");
  // The txtwrite device writes the page's text instead of an image; -dBATCH and -dNOPAUSE keep
  // Ghostscript from waiting for input.
  const auto r = qv::os::run({gs, "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=txtwrite", "-sOutputFile=" + text_file, ps_file},
                             qv::os::Run_Wait);
  ASSERT_TRUE(r.outcome == qv::os::Run_Outcome::Exited && r.exit_status == 0);
  EXPECT_NE(slurp(text_file).find("Serapont-2006 Version: 0.50"), std::string::npos) << slurp(text_file);
}

// The box comes up before any chooser: the script answers no file.
TEST_F(Model_Test, AnUnknownSystemPrintsNothing) {
  two_peak_grid(20, 6);
  ps::Plotter_Configuration.OS_Code = "UNKN";
  const int w = W();
  script().command_in(w, m3::Cmd_Print).expect_box("Error Message", "Error detecting the Operating System").answer_box(1).close(w);
  run();
}

TEST_F(Model_Test, TheWebSiteIsStartedByArgumentVector) {
  two_peak_grid(20, 6);
  auto& browser = ps::Plot_Preferences.environment.browser_program;
  // The characters ; & and $( ) would split the address or run a command if a shell read it.
  m3::Model3D_State.Program_Web_Address = "https://example.org/a;b&c=$(touch x)";
  // The quotes keep Fire fox together as one argument, so the vector has four words.
  browser = "open -a \"Fire fox\"";
  const int w = W();
  script().command_in(w, m3::Cmd_Web_Site).close(w);
  run();
  // Each word one argument: nothing of the address is read by a shell.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"open\" \"-a\" \"Fire fox\" \"https://example.org/a;b&c=$(touch x)\""));
  browser = "";
  script().command_in(W(), m3::Cmd_Web_Site).expect_box("Error Message").answer_box(1).close(W());
  run();
}

TEST_F(Model_Test, ABrowserThatDoesNotStartIsNamed) {
  two_peak_grid(20, 6);
  ps::Plot_Preferences.environment.browser_program = "/no/such/browser --new";
  harness->set_runner(qv::guikit::Runner_Mode::Spawn);
  const int w = W();
  script().command_in(w, m3::Cmd_Web_Site).expect_box("Error Message").answer_box(1).close(w);
  run();
  // The message quotes the program alone, without its --new argument.
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("'/no/such/browser' could not be started"));
}
