// Buffer files: written from the list and read back, the header with its
// title, bare names beside the buffer file, the end of the list at a blank
// line, and the tests of every pattern read.
#include "plotter/datafiles/buffer_files.h"

#include "datafiles_fixture.h"
#include "plotter/datafiles/pattern_opening.h"
#include "plotter/datafiles/prf_opening.h"
#include "plotter/plot_state/plot_preferences.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

using Buffer = Files_Test;

std::string title() { return std::string(ps::Plot_Preferences.graph2d.title_multi.trimmed()); }

TEST_F(Buffer, WrittenListReadsBackInOrder) {
  h.script().answer_files(dir.string(), {"a.dat", "b.dat", "c.dat"}).select_radio(104, 1002).press(104, 1);
  df::Open_Pattern_Files("");
  ASSERT_EQ(ps::nperfiles, 3);
  ps::Profile_Info(2).origin = "PRF";  // not an observed pattern: not listed
  h.script().answer_file(at("set.buf"));
  df::Write_Buffer_File();
  EXPECT_EQ(read_file(dir / "set.buf"), at("c.dat") + "\n" + at("a.dat") + "\n");
  // An existing file, the overwrite refused: left as it was.
  h.script().answer_file(at("set.buf")).expect_box("Over Write BUF file?").answer_box(2);
  ps::Profile_Info(2).origin = "DATA";
  df::Write_Buffer_File();
  EXPECT_EQ(read_file(dir / "set.buf"), at("c.dat") + "\n" + at("a.dat") + "\n");

  ps::Reset_Plot_State();
  testing::internal::CaptureStdout();
  h.script().expect_shown(104).select_radio(104, 1002).press(104, 1);
  df::Read_Buffer_File(at("set.buf"));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, " Reading file: " + at("c.dat") + "\n Reading file: " + at("a.dat") + "\n");
  ASSERT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(file(1), "c.dat");
  EXPECT_EQ(file(2), "a.dat");
  EXPECT_EQ(std::string(ps::Profile_Info(1).origin.trimmed()), "DATA");
  EXPECT_FALSE(ps::Profile_Pattern(1).has_sigma);  // "DATA" mode
  EXPECT_TRUE(ps::Uniform_Profiles);
  // The buffer file entered the recent list, the patterns did not.
  EXPECT_EQ(std::string(ps::Plotter_Configuration.Recent_Files[0].trimmed()), at("set.buf"));
  EXPECT_EQ(std::string(ps::Plotter_Configuration.Recent_Files[1].trimmed()), "-");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Buffer, HeaderTitleBareNamesAndBlankLine) {
  write_file(dir / "h.buf", "! comment\n  # another\nCOMMENT=The first title\nTITLE:" + std::string(60, 'T') +
                                "\nb.dat\n! not a comment here\n\na.dat\n");
  df::Buffer_List list;
  ASSERT_TRUE(df::Read_Buffer_List(at("h.buf"), list));
  EXPECT_EQ(list.title, std::string(50, 'T'));
  EXPECT_EQ(list.files, (std::vector<std::string>{"b.dat", "! not a comment here"}));
  write_file(dir / "h.buf", "COMMENT The title\nb.dat\n");
  h.script().select_radio(104, 1002).press(104, 1);
  df::Read_Buffer_File(at("h.buf"));
  EXPECT_EQ(title(), "The title");
  ASSERT_EQ(ps::nperfiles, 1);
  // A bare name is looked for beside the buffer file and keeps no directory.
  EXPECT_EQ(std::string(ps::Profile_Info(1).profile_dir.trimmed()), "");
  // A blank first line: nothing is loaded.
  write_file(dir / "blank.buf", "\na.dat\n");
  h.script().select_radio(104, 1002).press(104, 1);
  df::Read_Buffer_File(at("blank.buf"));
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_FALSE(ps::Uniform_Profiles);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Buffer, NamesWithoutFolderAreReadFromTheBufferFilesFolder) {
  // A buffer named without a folder (a recent entry or a command-line
  // argument) lies in the current folder, and so do its bare names; a line
  // that starts with the separator (what the writer gives a profile of no
  // folder) is bare as well. A buffer in a relative folder reads them there.
  fs::create_directories(dir / "sub");
  fs::copy_file(dir / "b.dat", dir / "sub" / "b.dat");
  write_file(dir / "set.buf", "a.dat\n/b.dat\n");
  write_file(dir / "sub" / "set.buf", "b.dat\n");
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  const struct {
    std::string buffer;
    std::string read;  // what the reader reports
    int profiles;
    bool recent;  // opened as a recent entry
  } cases[] = {
      {"set.buf", " Reading file: a.dat\n Reading file: b.dat\n", 2, false},
      {"set.buf", " Reading file: a.dat\n Reading file: b.dat\n", 2, true},
      {"sub/set.buf", " Reading file: sub/b.dat\n", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.buffer + (c.recent ? " as a recent entry" : ""));
    ps::Reset_Plot_State();
    testing::internal::CaptureStdout();
    h.script().expect_shown(104).select_radio(104, 1002).press(104, 1);
    if (c.recent)
      df::Open_Recent_File(c.buffer);
    else
      df::Read_Buffer_File(c.buffer);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.read);
    EXPECT_EQ(ps::nperfiles, c.profiles);
    EXPECT_EQ(std::string(ps::Profile_Info(1).profile_dir.trimmed()), "");
  }
  fs::current_path(before);
  EXPECT_EQ(file(1), "b.dat");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Buffer, EveryPatternIsTested) {
  // A falling pattern is dropped alone, with the opener's message; reading
  // goes on. A file that cannot be read ends the reading, the profiles
  // before it stay.
  write_file(dir / "t.buf", at("calc.xy") + "\n" + at("falling.xy") + "\ncalc.xy\n" + at("missing.xy") + "\ncalc.xy\n");
  testing::internal::CaptureStdout();
  h.script()
      .select_radio(104, 1010)
      .press(104, 1)
      .expect_box("Error Message", "ERROR Opening file: falling.xy\rxmin value >= xmax value")
      .answer_box(1)
      .answer_box(1);
  df::Read_Buffer_File(at("t.buf"));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("ERROR Opening file: missing.xy")) << h.report();
  ASSERT_EQ(ps::nperfiles, 2);
  EXPECT_EQ(file(1), "calc.xy");
  EXPECT_EQ(file(2), "calc.xy");
  EXPECT_EQ(df::Format_Code, 9);
  EXPECT_TRUE(ps::Uniform_Profiles);
  // A missing buffer file: asked, Cancel ends.
  h.script().expect_box("File doesn't exist", "File doesn't exist...").answer_box(2);
  df::Read_Buffer_File(at("none.buf"));
  EXPECT_EQ(ps::nperfiles, 2);
}

// A pattern whose abscissa is not finite (a free-format file whose range
// rounds to a last point past the single-precision range) is refused as the
// pattern opener refuses it, naming the point; reading goes on. It was taken
// in: an infinite point in the plot and the fit.
TEST_F(Buffer, APatternThatIsNotFiniteIsRefused) {
  std::string counts;
  for (int i = 0; i < 18; ++i) counts += " " + std::to_string(100 + i);
  write_file(dir / "big.dat", "10.0 2.0606E37 3.40E38\n" + counts + "\n");
  write_file(dir / "t.buf", at("big.dat") + "\n" + at("a.dat") + "\n");
  testing::internal::CaptureStdout();
  h.script()
      .select_radio(104, 1002)
      .press(104, 1)
      .expect_box("Error Message", "ERROR Opening file: big.dat\ra value that is not a number at point 18")
      .answer_box(1);
  df::Read_Buffer_File(at("t.buf"));
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
}

}  // namespace
