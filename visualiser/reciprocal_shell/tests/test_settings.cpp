// The settings file kavr.set and the command-line argument: what the reader
// takes from each kind of line, the file the writer leaves, and the
// directory of the argument.
#include <fstream>
#include <sstream>

#include "platform/os/files.h"
#include "platform/runtime/arguments.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

// Checks how the viewer keeps its last directory in kavr.set and how it takes a file from the
// command line, on files under the fixture's dir, where home/.zqs holds the settings. The outcome
// shows in the working directory of the process and in rs::Environment. Both outlast a single
// call, so tests that read more than once put them back in between. The last test looks at the
// status bar and the start screen instead.
class Settings : public Shell {
 protected:
  // Binary mode keeps the zero byte and the \r\n of the cases as they are. The stream is a
  // temporary, so the file is closed before the reader opens it.
  void write_settings(const std::string& text) {
    fs::create_directories(dir / "home" / ".zqs");
    std::ofstream(dir / "home" / ".zqs" / "kavr.set", std::ios::binary) << text;
  }
};

// Without a file the read still records the working directory as Start_Directory, and it does not
// create .zqs.
TEST_F(Settings, NoFileChangesNothing) {
  fs::create_directories(dir / "a");
  fs::current_path(dir / "a");
  rs::Read_Viewer_Settings();
  EXPECT_EQ(fs::current_path(), dir / "a");
  EXPECT_EQ(rs::Environment.Start_Directory, (dir / "a").string());
  EXPECT_FALSE(fs::exists(dir / "home" / ".zqs"));
  EXPECT_EQ(rs::Settings_Path(true), (dir / "home" / ".zqs" / "kavr.set").string());
}

// A line counts when it begins with lastd in either case after leading blanks; one that begins
// with ! or with other bytes is passed over.
TEST_F(Settings, LinesOfTheFile) {
  fs::create_directories(dir / "one");
  fs::create_directories(dir / "two");
  const std::string one = (dir / "one").string(), two = (dir / "two").string();
  // The key and its = take 6 of the 80 characters, so 74 of the path remain: the slash and 73 x.
  const std::string long_dir = "/" + std::string(100, 'x');
  struct Case {
    const char* what;
    std::string text;
    fs::path where;     // the working directory after the read
    // Takes the text of the last matching line even when that directory cannot be entered; the
    // working directory then stays where an earlier line put it.
    std::string last;   // Last_Directory
  } cases[] = {
      {"leading blanks and capitals", "! comment\n\n   LASTDIRECTORY = " + one + "\n", dir / "one", one},
      {"no '=': the whole line", "lastdir " + one + "\n", dir, "lastdir " + one},
      {"cut at 80 characters", "lastd=" + long_dir + "\n", dir, ("/" + std::string(100, 'x')).substr(0, 74)},
      {"the second line wins", "lastd = " + one + "\nLastD = " + two + "\n", dir / "two", two},
      {"a directory that cannot be entered", "lastd = " + one + "\nlastd = /nonexistent-kavrel\n", dir / "one",
       "/nonexistent-kavrel"},
      {"a Windows line end", "lastd = " + two + "\r\n", dir / "two", two},
      {"binary content", std::string("\0\377\001lastd\n", 9) + "!lastd = " + one + "\n", dir, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from dir with an empty Environment, so a directory from the case before
    // cannot pass for a result of this one.
    fs::current_path(dir);
    rs::Environment = {};
    write_settings(c.text);
    rs::Read_Viewer_Settings();
    EXPECT_EQ(fs::current_path(), c.where) << c.what;
    EXPECT_EQ(rs::Environment.Last_Directory, c.last) << c.what;
  }
}

TEST_F(Settings, WrittenFileReadsBackTheDirectoryAtExit) {
  fs::create_directories(dir / "work");
  // The read comes first because it records the start directory, to which the write returns.
  rs::Read_Viewer_Settings();
  fs::current_path(dir / "work");
  // Saves the directory that is current at this moment, dir/work, and only then changes back.
  rs::Write_Viewer_Settings();
  EXPECT_EQ(fs::current_path(), dir) << "back to the start directory";
  std::ifstream in(dir / "home" / ".zqs" / "kavr.set", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  EXPECT_EQ(s.str(), "! Last Working Directory \n  LastDirectory = " + (dir / "work").string() + "\n   \n");
  EXPECT_FALSE(fs::exists(dir / "home" / ".zqs" / "kavr.set.tmp"));
  // With Environment cleared and the process back in dir, the path work can only come from the
  // file.
  rs::Environment = {};
  rs::Read_Viewer_Settings();
  EXPECT_EQ(fs::current_path(), dir / "work");
}

// The entry x keeps the directory kavr.set.tmp from being empty, so a plain remove or rename
// cannot clear it out of the way.
TEST_F(Settings, AFailedWriteKeepsTheOldFile) {
  write_settings("lastd = /kept\n");
  // The temporary file cannot be made: a directory holds its name.
  fs::create_directories(dir / "home" / ".zqs" / "kavr.set.tmp" / "x");
  rs::Read_Viewer_Settings();
  rs::Write_Viewer_Settings();
  std::ifstream in(dir / "home" / ".zqs" / "kavr.set");
  std::string first;
  std::getline(in, first);
  // A write that went through would have left its comment line first.
  EXPECT_EQ(first, "lastd = /kept");
}

TEST_F(Settings, CommandLineArgument) {
  fs::create_directories(dir / "data");
  // A named string, so the pointer in argv1 stays valid through the calls below.
  const std::string with_dir = (dir / "data" / "sample.cfl").string();
  const char* argv1[] = {"KavRel", with_dir.c_str()};
  qv::runtime::Set_Command_Arguments(2, argv1);
  rs::Read_Viewer_Command_Line();
  EXPECT_EQ(fs::current_path(), dir / "data");
  EXPECT_EQ(rs::Environment.File_Code.trimmed(), "sample.cfl");
  EXPECT_EQ(rs::Environment.Argument_Directory.trimmed(), (dir / "data").string());

  // Back in dir, so the next check shows that a bare file name moves nothing. It must also blank
  // the Argument_Directory left by the first argument.
  fs::current_path(dir);
  const char* argv2[] = {"KavRel", "sample.cfl"};
  qv::runtime::Set_Command_Arguments(2, argv2);
  rs::Read_Viewer_Command_Line();
  EXPECT_EQ(fs::current_path(), dir);
  EXPECT_EQ(rs::Environment.File_Code.trimmed(), "sample.cfl");
  EXPECT_TRUE(rs::Environment.Argument_Directory.is_blank());

  const char* argv3[] = {"KavRel"};
  // A count of 1 is the program name alone, which clears the earlier File_Code.
  qv::runtime::Set_Command_Arguments(1, argv3);
  rs::Read_Viewer_Command_Line();
  EXPECT_TRUE(rs::Environment.File_Code.is_blank());
}

TEST_F(Settings, StatusBarAndStartScreen) {
  EXPECT_EQ(gk::status_bar_parts(), 7);
  EXPECT_EQ(gk::status_bar_text(1), "Cell Parameters:");
  EXPECT_EQ(gk::status_bar_text(3), "Space group:");
  EXPECT_EQ(gk::status_bar_text(5), "HKL:");
  for (int part : {2, 4, 6}) {
    // Starts at -1 so that a style never filled in cannot match.
    int style = -1;
    EXPECT_TRUE(gk::status_bar_part_style(part, style));
    EXPECT_EQ(style, 1) << part;
  }
  rs::Draw_Start_Screen();
  std::vector<std::string> texts;
  for (const auto& it : main_list())
    if (it.kind == gk::Item_Kind::Text) {
      texts.push_back(it.text);
      EXPECT_EQ(it.colour, static_cast<std::uint32_t>(rs::Yellow));
      EXPECT_EQ(it.justify, gk::Justify::Centre);
    }
  // Comparing the whole vector also fixes the number of texts and their drawing order.
  EXPECT_EQ(texts, (std::vector<std::string>{"Reciprocal Lattice Visualizer", "02.00  June - 2013"}));
}

}  // namespace
