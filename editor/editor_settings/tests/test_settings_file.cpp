// vigol.set read from small files in a HOME of the test's own, written back,
// and kept whole when a write fails.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "editor/editor_settings/file_replace.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"

namespace fs = std::filesystem;
namespace es = qv::editor_settings;

namespace {

// Binary mode keeps the bytes as they are on disk; a file that cannot be opened reads as "".
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test a HOME and a working directory under a scratch directory named after the test.
// The global settings record is not reset here, so the tests call Read_Editor_Settings before they
// look at it.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::current_path() / (std::string("scratch_settings_") + info->name());
    // What an earlier run left is removed here; TearDown leaves the directory in place, so its
    // files can be looked at after a failure.
    fs::remove_all(dir);
    fs::create_directories(dir / "home" / ".zqs");
    fs::create_directories(dir / "work");
    top = fs::current_path();
    // Write_Editor_Settings stores the working directory as the last one, so the tests need one of
    // their own; `top` is taken first so that TearDown can go back.
    fs::current_path(dir / "work");
    setenv("HOME", (dir / "home").c_str(), 1);
    // A value from the environment of the person running the tests would otherwise become the
    // installation directory.
    unsetenv("QUORVANE");
  }
  void TearDown() override {
    // The check belongs to the whole process: left set, it would make the writes of later tests
    // fail.
    es::Set_Replace_Check({});
    fs::current_path(top);
  }
  fs::path file() const { return dir / "home" / ".zqs" / "vigol.set"; }
  // The stream is a temporary, so the file is closed at the end of the statement and complete
  // before it is read.
  void write(const std::string& text) { std::ofstream(file(), std::ios::binary) << text; }
  fs::path dir, top;
};

}  // namespace

// The rows share one global record, which also shows that each reading clears the last: the row
// after the ten tools expects none.
TEST_F(Settings, EdgeCasesOfTheFile) {
  std::string eleven;
  // The eleventh line ends the reading, so that row expects 10 tools and a blank last directory
  // although its text names "/data".
  for (int i = 1; i <= 11; ++i) eleven += "  Tools Defined = tool" + std::to_string(i) + " Text= T" + std::to_string(i) + "\n";
  struct Case {
    const char* what;
    std::string text;
    const char* editor;
    const char* program;
    const char* last;
    int tools;
    const char* command1;
    const char* caption1;
  } cases[] = {
      {"blanks around a value", "  Editor =   notepad.exe   \n", "notepad.exe", "", "", 0, "", ""},
      {"a tool with its caption", "  Tools Defined = view.exe Text= Viewer\n", "", "", "", 1, "view.exe", "Viewer"},
      {"a tool without a caption", "  Tools Defined = C:\\prog\\viewer_program.exe\n", "", "", "", 1,
       "C:\\prog\\viewer_program.exe", "C:\\prog\\viewer_progr"},
      {"eleven tools, then LastDirectory", eleven + "  LastDirectory = /data\n", "", "", "", 10, "tool1", "T1"},
      {"lower-case keys", "  editor = x\n  quorvane = y\n  Quorvane = zq2k\n", "", "zq2k", "", 0, "", ""},
      {"a tool line without =", "  Tools Defined\n! comment\n\n  LastDirectory = /w\n", "", "", "/w", 0, "", ""},
      {"the later line wins", "  Editor = a\n  Editor = b\n", "b", "", "", 0, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write(c.text);
    es::Read_Editor_Settings();
    const auto& s = es::Editor_Settings;
    EXPECT_EQ(s.OS_Tag, "UNIX");
    EXPECT_EQ(s.Outside_Editor, c.editor);
    EXPECT_EQ(s.Refinement_Program, c.program);
    EXPECT_EQ(s.Last_Directory, c.last);
    EXPECT_EQ(s.Tool_Count, c.tools);
    // With no tools the row's command and caption are only placeholders and are not compared.
    if (c.tools > 0) {
      EXPECT_EQ(s.Tools[0].Command_Line, c.command1);
      EXPECT_EQ(s.Tools[0].Caption, c.caption1);
    }
  }
}

TEST_F(Settings, MissingFileDefaultsAndHelpDirectory) {
  // Set before the reading, since the installation directory is fetched from the environment on
  // every call.
  setenv("QUORVANE", "/opt/qv", 1);
  es::Read_Editor_Settings();
  // SetUp makes the directory but no file, so the default for a file that cannot be opened is
  // seen, with its two trailing blanks.
  EXPECT_EQ(es::Editor_Settings.Refinement_Program, "zq2k  ");
  EXPECT_EQ(es::Editor_Settings.Help_Directory, "/opt/qv/vigol_htman/");
  unsetenv("QUORVANE");
  es::Read_Editor_Settings();
  EXPECT_EQ(es::Editor_Settings.Help_Directory, "/vigol_htman/");
  // The Windows branch: the installation directory, else the working one.
  es::Editor_Settings_Type w;
  // A record of the test's own lets the Windows path be checked on Unix without touching the
  // global one.
  w.OS_Tag = "WIND";
  w.Separator = '\\';
  EXPECT_EQ(es::Settings_File_Path(w), "vigol.set");
  w.Install_Directory = "C:\\qv";
  EXPECT_EQ(es::Settings_File_Path(w), "C:\\qv\\vigol.set");
}

TEST_F(Settings, WrittenBackLineByLineAndReadAgain) {
  // There is no "Quorvane" line, and the second tool has no caption. The written file therefore
  // shows the default program, and that tool's command line again as its caption, whole because
  // its 18 characters fit in 20.
  write("  Tools Defined = view.exe Text= Viewer\n  Tools Defined = C:\\prog\\viewer.exe\n  Browser = firefox\n");
  es::Read_Editor_Settings();
  std::string why;
  ASSERT_TRUE(es::Write_Editor_Settings(why)) << why;
  // The working directory, unless it would not fit the field (then the
  // last directory stays as it was, blank here).
  std::string here = fs::current_path().string();
  if (here.size() > 80) here.clear();
  EXPECT_EQ(slurp(file()),
            "! External ASCII Editor for ViGOL\n  Editor = \n \n! Executable Quorvane program\n  Quorvane = wzq2k\n \n"
            "! Browser for Linux version\n  Browser = firefox\n \n! Last Directory Worked\n  LastDirectory = " +
                here +
                "\n \n! External Programs\n  Tools Defined = view.exe Text= Viewer\n"
                "  Tools Defined = C:\\prog\\viewer.exe Text= C:\\prog\\viewer.exe\n \n");
  // A copy is needed, because the next reading overwrites the global record that `after` refers
  // to.
  const es::Editor_Settings_Type before = es::Editor_Settings;
  es::Read_Editor_Settings();
  const auto& after = es::Editor_Settings;
  // Compared with a literal, not with `before`, which still holds "wzq2k " with the blank that
  // writing and reading remove.
  EXPECT_EQ(after.Refinement_Program, "wzq2k");
  EXPECT_EQ(after.Browser, before.Browser);
  EXPECT_EQ(after.Last_Directory, before.Last_Directory);
  ASSERT_EQ(after.Tool_Count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(after.Tools[i].Command_Line, before.Tools[i].Command_Line);
    EXPECT_EQ(after.Tools[i].Caption, before.Tools[i].Caption);
  }
}

TEST_F(Settings, FailedWriteKeepsTheOldFile) {
  write("  Editor = kept\n");
  es::Read_Editor_Settings();
  es::Editor_Settings.Outside_Editor = "new";
  // The check is asked after the temporary file is written and closed, so the failure comes at the
  // last step before the rename.
  es::Set_Replace_Check([](std::string_view) { return false; });
  std::string why;
  EXPECT_FALSE(es::Write_Editor_Settings(why));
  EXPECT_NE(why.find("vigol.set"), std::string::npos) << why;
  // The old bytes are still there, though the record in memory already says "new".
  EXPECT_EQ(slurp(file()), "  Editor = kept\n");
  // No temporary file stays behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "home" / ".zqs")) ++entries;
  EXPECT_EQ(entries, 1);
}

// A write keeps the old file's permission bits; a folder in the file's
// place stays as it was, with no temporary file beside it.
TEST_F(Settings, AWriteKeepsTheModeAndAFolderInItsPlaceStays) {
  write("  Editor = kept\n");
  // 0640 differs from the 0644 that a new file gets under the common umask 022, so a match points
  // to copied bits.
  fs::permissions(file(), fs::perms(0640));
  es::Read_Editor_Settings();
  std::string why;
  ASSERT_TRUE(es::Write_Editor_Settings(why)) << why;
  EXPECT_EQ(fs::status(file()).permissions(), fs::perms(0640));
  fs::remove(file());
  // A plain file cannot be renamed over a directory, so here the rename itself fails, not the
  // check; "inside" shows that the directory's content is untouched.
  fs::create_directories(file() / "inside");
  EXPECT_FALSE(es::Write_Editor_Settings(why));
  EXPECT_NE(why.find("vigol.set could not be written (Is a directory); the old file is kept"), std::string::npos)
      << why;
  EXPECT_TRUE(fs::is_directory(file() / "inside"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir / "home" / ".zqs")) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(Settings, MissingDirectoryIsMade) {
  fs::remove_all(dir / "home" / ".zqs");
  // With the directory gone the reading falls back to the defaults, and only the write makes the
  // directory.
  es::Read_Editor_Settings();
  std::string why;
  ASSERT_TRUE(es::Write_Editor_Settings(why)) << why;
  EXPECT_TRUE(fs::exists(file()));
}

TEST_F(Settings, ToolLineLongerThanItsFieldIsRefused) {
  // Without its indentation the first line has 16 + 70 + 11 = 97 characters, over the limit of 80.
  // It is refused but does not end the reading, so "ok" becomes the first tool.
  write("  Tools Defined = " + std::string(70, 'x') + " Text= long\n  Tools Defined = ok\n");
  std::vector<std::string> notes;
  es::Read_Editor_Settings(notes);
  ASSERT_EQ(es::Editor_Settings.Tool_Count, 1);
  EXPECT_EQ(es::Editor_Settings.Tools[0].Command_Line, "ok");
  ASSERT_EQ(notes.size(), 1u);
  // Lines are numbered from 1, as an editor shows them.
  EXPECT_NE(notes[0].find("Line 1"), std::string::npos);
}

// Works on path texts alone, so it does without the fixture. The first two rows differ only in
// ".pcr": the dot in "v1.2" belongs to a directory and must not be taken for an extension.
TEST(PathParts, ExtensionsAreCutInTheLastComponentOnly) {
  const struct {
    const char* path;
    const char* stem;
  } cases[] = {{"/data/v1.2/rutile", "/data/v1.2/rutile"}, {"/data/v1.2/rutile.pcr", "/data/v1.2/rutile"},
               {"C:\\w\\a.b.pcr", "C:\\w\\a.b"},          {"my.job.pcr", "my.job"},
               {"../other/job.pcr", "../other/job"},       {"job", "job"}};
  for (const auto& c : cases) EXPECT_EQ(es::Without_Extension(c.path), c.stem) << c.path;
  EXPECT_EQ(es::Directory_Part("C:\\w\\a.b.pcr"), "C:\\w");
  EXPECT_EQ(es::File_Part("/d/my job.pcr"), "my job.pcr");
}
