// The front end's command line, help path and run: the code taken from an
// argument or a chosen file, the help file, and the run of TolUvern by its
// argument vector, with a failed run and a run that writes no listing told
// apart from one that did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "representations/irreps_frontend/front_end_commands.h"

namespace qv::irreps_frontend {
namespace {

namespace fs = std::filesystem;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FrontEndCommands, CodesFromTheCommandLineAndTheFileDialog) {
  struct Case {
    const char* argument;
    const char* path_code;
    const char* file_code;
    const char* chosen_path;  // the same name chosen in the file dialog
  };
  const Case cases[] = {
      {"abc.smb", "abc", "abc", "abc"},
      {"../work/abc.smb", "../work/abc", "abc", "../work/abc"},
      {"abc", "", "", "abc"},
      // A dot in a folder is no extension: the argument names no .smb file.
      {"/data/run.2/abc", "", "", "/data/run.2/abc"},
      {"/data/run.2/abc.smb", "/data/run.2/abc", "abc", "/data/run.2/abc"},
      {"  ", "", "", ""},
  };
  for (const Case& c : cases) {
    std::string p, f;
    Read_Command_Line_Code(c.argument, '/', p, f);
    EXPECT_EQ(p, c.path_code) << c.argument;
    EXPECT_EQ(f, c.file_code) << c.argument;
    Code_Of_Chosen_File(c.argument, '/', p, f);
    EXPECT_EQ(p, c.chosen_path) << c.argument;
  }
  EXPECT_EQ(Help_File_Path("/opt/quorvane  ", '/'), "/opt/quorvane/Html/toluvern.html");
  EXPECT_EQ(Help_File_Path("   ", '/'), "");
  Irreps_Dialog_Store s;
  s.path_code = "dir/abc";
  EXPECT_EQ(Run_Code(s), "dir/abc");
  s.file_code = "abc";
  EXPECT_EQ(Run_Code(s), "abc");
}

TEST(FrontEndCommands, RunStartsTolUvernByItsArgumentVector) {
  // TolUvern is the suite's: a stand-in in the installation folder.
  const fs::path suite = fs::current_path() / "scratch_suite";
  fs::create_directories(suite);
  std::ofstream(suite / "TolUvern") << "#!/bin/sh\n";
  fs::permissions(suite / "TolUvern", fs::perms::owner_all);
  ::setenv("QUORVANE", suite.c_str(), 1);
  const std::string program = (suite / "TolUvern").string();
  Harness h;
  h.set_runner(guikit::Runner_Mode::Record);
  h.script().expect_run({program, "a b"}, 0);
  Irreps_Dialog_Store s;
  s.file_code = "a b";
  const Run_Outcome_Text r = Run_Irreps_Program(s);
  ::unsetenv("QUORVANE");
  EXPECT_TRUE(transcript_has("command [\"" + program + "\" \"a b\"]")) << h.report();
  EXPECT_FALSE(r.listing_written);  // the recorded run wrote nothing
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0], "No listing a b.bsr was written by this run");
  EXPECT_TRUE(h.passed()) << h.report();
}

// A fake TolUvern first on PATH records its arguments and directory, writes
// the listing unless told not to, and ends with the status it is told.
TEST(FrontEndCommands, RunOutcomesOfAFakeProgram) {
  const fs::path bin = fs::current_path() / "scratch_fake_bin";
  const fs::path work = fs::current_path() / "scratch_work";
  fs::create_directories(bin);
  fs::create_directories(work);
  {
    std::ofstream f(bin / "TolUvern");
    f << "#!/bin/sh\n"
         "printf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"$FAKE_RECORD\"\n"
         "[ -z \"$FAKE_NO_LISTING\" ] && printf 'listing of %s\\n' \"$1\" > \"$1.bsr\"\n"
         "[ -n \"$FAKE_REASON\" ] && printf '\\n%s\\n' \"$FAKE_REASON\" >&2\n"
         "exit ${FAKE_STATUS:-0}\n";
  }
  fs::permissions(bin / "TolUvern", fs::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);
  ::setenv("FAKE_RECORD", (work / "record.txt").c_str(), 1);
  const fs::path here = fs::current_path();
  fs::current_path(work);
  Harness h;
  h.set_runner(guikit::Runner_Mode::Spawn);
  Irreps_Dialog_Store s;
  s.file_code = "abc";
  Run_Outcome_Text r = Run_Irreps_Program(s);
  EXPECT_TRUE(r.listing_written);
  EXPECT_TRUE(r.messages.empty());
  EXPECT_EQ(read_text("record.txt"), "1\nabc\n" + work.string() + "\n");
  EXPECT_EQ(read_text("abc.bsr"), "listing of abc\n");
  // a run that fails after an earlier run's listing: that listing is no result
  ::setenv("FAKE_NO_LISTING", "1", 1);
  ::setenv("FAKE_STATUS", "3", 1);
  r = Run_Irreps_Program(s);
  EXPECT_FALSE(r.listing_written);
  EXPECT_EQ(r.messages, (std::vector<std::string>{"The program TolUvern ended with the exit status 3",
                                                  "No listing abc.bsr was written by this run"}));
  // a refused run leaves the earlier listing: its reason, from standard
  // error, is told with the status
  ::setenv("FAKE_STATUS", "1", 1);
  ::setenv("FAKE_REASON", " => Input error: abc.smb, line 3, keyword KVEC: three numbers expected", 1);
  r = Run_Irreps_Program(s);
  EXPECT_FALSE(r.listing_written);
  EXPECT_EQ(r.messages, (std::vector<std::string>{
                            "The program TolUvern ended with the exit status 1: Input error: abc.smb, line 3, "
                            "keyword KVEC: three numbers expected",
                            "No listing abc.bsr was written by this run"}));
  ::unsetenv("FAKE_REASON");
  // a code with a blank stays one argument
  ::unsetenv("FAKE_NO_LISTING");
  ::unsetenv("FAKE_STATUS");
  s.file_code = "a b";
  r = Run_Irreps_Program(s);
  EXPECT_TRUE(r.listing_written);
  EXPECT_EQ(read_text("record.txt"), "1\na b\n" + work.string() + "\n");
  // a program that is not there
  r = Run_Irreps_Program(s, "no-such-tolu-program");
  EXPECT_FALSE(r.listing_written);
  ASSERT_FALSE(r.messages.empty());
  EXPECT_EQ(r.messages[0].rfind("The program no-such-tolu-program cannot be started: no-such-tolu-program is not "
                                "beside this program (",
                                0),
            0u)
      << r.messages[0];
  fs::current_path(here);
  ::setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
}  // namespace qv::irreps_frontend
