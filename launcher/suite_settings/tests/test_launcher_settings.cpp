// ziv.set: the per-system defaults, the reader's rules on the cases that
// differ from a naive reading, a written file read back whole, the last
// directory, and the writing beside the old file.
#include "launcher/suite_settings/launcher_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"

namespace fs = std::filesystem;
using namespace qv::suite_settings;

namespace {

// Binary mode keeps the bytes as they are, for exact comparison. A file that cannot be opened
// reads as an empty string.
std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& p, const std::string& text) {
  fs::create_directories(p.parent_path());
  // The unnamed stream closes at the end of this statement, so the text is in the file before the
  // next call reads it.
  std::ofstream(p, std::ios::binary) << text;
}

// Takes the system tag and separator from the defaults of Settings_Environment and fixes both
// directories, so the reader tests do not depend on the environment of the machine they run on.
Launcher_Settings_Record linux_defaults() {
  Launcher_Settings_Record s;
  Settings_Environment env;
  env.home = "/home/u";
  env.quorvane = "/opt/q";
  Set_Launcher_Defaults(s, env);
  return s;
}

// Gives each test its own scratch tree with HOME and QUORVANE pointing into it, so that
// Init_Launcher_Defaults and Write_Suite_Settings work on a ziv.set of the test and not on the
// user's. The working directory moves there too, because loading may change it and saving records
// it. The global Launcher_Settings is not reset between tests; each one calls
// Init_Launcher_Defaults for that.
class SettingsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    top = fs::current_path();
    dir = top / (std::string("scratch_settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // TearDown leaves the tree on disk, so what an earlier run left is removed here; otherwise an
    // old ziv.set would be read as this test's.
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "work");
    // Copied into a string because the setenv below may invalidate the pointer getenv returned.
    old_home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", (dir / "home").c_str(), 1);
    setenv("QUORVANE", (dir / "q").c_str(), 1);
    fs::current_path(dir / "work");
  }
  void TearDown() override {
    fs::current_path(top);
    setenv("HOME", old_home.c_str(), 1);
    unsetenv("QUORVANE");
  }
  // The path Settings_File_Name builds from HOME on Linux and Mac. SetUp does not create .zqs, so
  // a test starts without a settings file.
  fs::path settings() const { return dir / "home" / ".zqs" / "ziv.set"; }
  fs::path top, dir;
  std::string old_home;
};

}  // namespace

TEST(SettingsDefaults, PerSystem) {
  const struct {
    const char* os;
    char sep;
    const char* browser;
    const char* prefix;
    const char* terminal;
    const char* manager;
    const char* editor;
    const char* file;
    const char* help;
  } cases[] = {
      {"LINU", '/', "firefox", "xterm -geometry 140 -bg black -fg green -e", "xterm", "gnome-open", "",
       "/home/u/.zqs/ziv.set", "/opt/q/Html/"},
      {"MACO", '/', "open", "xterm -geometry 140 -bg white -fg black -e", "", "", "open -e", "/home/u/.zqs/ziv.set",
       "/opt/q/Html/"},
      {"WIND", '\\', "C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe", "cmd /t:0e /c", "cmd.exe",
       "explorer.exe", "", "C:\\Q\\ziv.set", "C:\\Q\\Help\\"},
  };
  for (const auto& c : cases) {
    Settings_Environment env;
    env.os_tag = c.os;
    env.separator = c.sep;
    env.home = "/home/u";
    // Given without a final separator, so the expected "/opt/q/Html/" and "C:\Q\Help\" also show
    // that one is added.
    env.quorvane = c.sep == '\\' ? "C:\\Q" : "/opt/q";
    Launcher_Settings_Record s;
    Set_Launcher_Defaults(s, env);
    EXPECT_EQ(s.Browser.trimmed(), c.browser) << c.os;
    EXPECT_EQ(s.Prefix.trimmed(), c.prefix) << c.os;
    // The same on all three systems, as only Prefix is replaced outside Windows.
    EXPECT_EQ(s.Keep_Prefix.trimmed(), "cmd /t:0e /k") << c.os;
    EXPECT_EQ(s.Terminal.trimmed(), c.terminal) << c.os;
    EXPECT_EQ(s.File_Manager.trimmed(), c.manager) << c.os;
    EXPECT_EQ(s.Editor.trimmed(), c.editor) << c.os;
    EXPECT_EQ(s.Settings_File.trimmed(), c.file) << c.os;
    EXPECT_EQ(s.Help_Dir.trimmed(), c.help) << c.os;
    EXPECT_EQ(s.Behaviour.trimmed(), "Expose");
    EXPECT_EQ(s.Refinement_Program.trimmed(), "wzq2k");
  }
  // Windows without QUORVANE: ziv.set in the directory the launcher starts from.
  Settings_Environment env;
  // env.quorvane stays empty, so no separator is put in front and both names come out bare.
  env.os_tag = "WIND";
  env.separator = '\\';
  Launcher_Settings_Record s;
  Set_Launcher_Defaults(s, env);
  EXPECT_EQ(s.Settings_File.trimmed(), "ziv.set");
  EXPECT_EQ(s.Dim_File.trimmed(), "quorvane.dim");
}

TEST(SettingsReader, LinesThatAreEasyToMisread) {
  Launcher_Settings_Record s = linux_defaults();
  // All lines go through one call over the Linux defaults, so a field that no line sets must still
  // show its default afterwards.
  Read_Suite_Settings_Text(
      "! r_fourier in a comment sets nothing\n"
      "r_kvs\n"
      "r_vesta = F\n"
      "editor = lower-case key\n"
      "Editor=\n"
      "  Browser =   \n"
      "VESTA = /opt/VESTA/VESTA !keeps the bang\n"
      "PSViewer\n"
      "Behaviour = onTopAndMoreThanTen\n"
      "  Tools Defined = \"/opt/my tool\" -v Text= My Tool\n"
      "Tools Defined = plain-tool\n"
      "Tools no equals sign\n"
      "Tools Defined = third Text= 3\n"
      "Tools Defined = fourth Text= 4\n"
      "LastDirectory = /no/separator\r\n",
      s);
  EXPECT_FALSE(s.r_fourier);
  EXPECT_TRUE(s.r_kvs);
  EXPECT_FALSE(s.r_s2006 || s.r_srp || s.r_zq2k);
  EXPECT_TRUE(s.r_vesta);                       // whatever follows the key
  EXPECT_EQ(s.Editor.trimmed(), "");            // a blank Editor clears it...
  EXPECT_EQ(s.Browser.trimmed(), "firefox");    // ...a blank Browser keeps the default
  EXPECT_EQ(s.VESTA.trimmed(), "/opt/VESTA/VESTA !keeps the bang");
  EXPECT_EQ(s.PSViewer.trimmed(), "PSViewer");  // no "=": the whole line
  // The field holds ten characters: "onTopAndMoreThanTen" is cut after "onTopAndMo".
  EXPECT_EQ(s.Behaviour.trimmed(), "onTopAndMo");
  // Five lines begin with "Tools". The one without "=" takes no slot, so "third" gets the last of
  // the three and "fourth" is dropped.
  ASSERT_EQ(s.Tools_Count, 3);
  EXPECT_EQ(s.User_Tools[0].Command.trimmed(), "\"/opt/my tool\" -v");
  EXPECT_EQ(s.User_Tools[0].Label.trimmed(), "My Tool");
  EXPECT_EQ(s.User_Tools[1].Command.trimmed(), "plain-tool");
  // Without "Text=" the command serves as the label too.
  EXPECT_EQ(s.User_Tools[1].Label.trimmed(), "plain-tool");
  EXPECT_EQ(s.User_Tools[2].Label.trimmed(), "3");
  // This line ended in "\r\n": the carriage return has to go before the separator is added, or it
  // would sit inside the path.
  EXPECT_EQ(s.LastDirectory.trimmed(), "/no/separator/");
}

TEST(SettingsReader, ValuesAreCutToTheirFieldsAndLinesTo250) {
  Launcher_Settings_Record s = linux_defaults();
  const std::string long_label(40, 'L');
  const std::string long_command(120, 'c');
  std::string long_editor = "Editor = " + std::string(300, 'e');
  // The tool line is 16 + 120 + 7 + 40 = 183 characters long, under the limit of 250, so its two
  // values are cut by their fields alone, to 80 and 20.
  Read_Suite_Settings_Text("Tools Defined = " + long_command + " Text= " + long_label + "\n" + long_editor + "\n", s);
  EXPECT_EQ(s.User_Tools[0].Command.trimmed().size(), 80u);
  EXPECT_EQ(s.User_Tools[0].Label.trimmed().size(), 20u);
  // "Editor = " takes 9 of the 250 characters, which leaves 241 of the 300; the field itself would
  // hold 512.
  EXPECT_EQ(s.Editor.trimmed().size(), 250u - 9u);  // the line's first 250 characters
}

TEST_F(SettingsFile, WrittenFileRestoresEveryField) {
  qv::guikit_session::test::Harness h;
  // No file exists yet, so this gives the plain defaults and, needed for the save below, a
  // Settings_File under the scratch HOME.
  Init_Launcher_Defaults();
  auto& s = Launcher_Settings;
  s.Editor = "gedit -s";
  s.VESTA = "/opt/VESTA/VESTA";
  s.Dysnomia = "/opt/dys/Dysnomia";
  s.Browser = "chromium";
  s.PDFViewer = "evince";
  s.PSViewer = "gv";
  s.Behaviour = "onTop";
  s.Prefix = "konsole -e";
  s.Web_Host = "www.example.org";
  // Only the flag is set here and Refinement_Program stays "wzq2k"; the "zq2k" expected after
  // reading back must come from the r_zq2k line.
  s.r_kvs = s.r_fourier = s.r_zq2k = true;
  s.Tools_Count = 2;
  // The label comes first in User_Tool, the reverse of the order in the file.
  s.User_Tools[0] = {"Plot", "/opt/tools/plot it"};
  s.User_Tools[1] = {"Quoted", "\"/opt/x y/z\" -a"};
  ASSERT_TRUE(Write_Suite_Settings(" "));
  // A copy, because s refers to the global record, which is reset and read again below.
  const Launcher_Settings_Record written = s;
  const std::string text = read(settings());
  // The three flags that are set stand on consecutive lines in the writer's order, which shows
  // that the unset ones between them left no line.
  EXPECT_NE(text.find("\nr_fourier     !Run Fourier after Quorvane\nr_kvs         !Run ZQ_Studio after Quorvane\n"
                      "r_zq2k        !Run zq2k (Quorvane console) instead of wzq2k\n \n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  Tools Defined = /opt/tools/plot it Text= Plot\n"), std::string::npos) << text;
  EXPECT_NE(text.find("! Last Working Directory\n  LastDirectory = " + (dir / "work").string() + "\n \n"),
            std::string::npos)
      << text;
  s = Launcher_Settings_Record{};
  Init_Launcher_Defaults();
  // The pairs in the list must share one type, so only the 512-character fields fit here;
  // Behaviour and Web_Host have other widths and are compared on their own.
  for (auto [a, b] : {std::pair{&written.Editor, &s.Editor}, {&written.VESTA, &s.VESTA}, {&written.Dysnomia, &s.Dysnomia},
                      {&written.Browser, &s.Browser}, {&written.PDFViewer, &s.PDFViewer},
                      {&written.PSViewer, &s.PSViewer}, {&written.Prefix, &s.Prefix}})
    EXPECT_EQ(a->trimmed(), b->trimmed());
  EXPECT_EQ(s.Behaviour.trimmed(), "onTop");
  EXPECT_EQ(s.Web_Host.trimmed(), "www.example.org");
  EXPECT_TRUE(s.r_kvs && s.r_fourier && s.r_zq2k);
  EXPECT_FALSE(s.r_s2006 || s.r_srp || s.r_vesta);
  EXPECT_EQ(s.Refinement_Program.trimmed(), "zq2k");
  ASSERT_EQ(s.Tools_Count, 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s.User_Tools[i].Command.trimmed(), written.User_Tools[i].Command.trimmed());
    EXPECT_EQ(s.User_Tools[i].Label.trimmed(), written.User_Tools[i].Label.trimmed());
  }
  // The file holds the directory without a final separator, as checked above; the reader adds it.
  EXPECT_EQ(s.LastDirectory.trimmed(), (dir / "work").string() + "/");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(SettingsFile, DefaultFileHasTheLinesInOrder) {
  Init_Launcher_Defaults();
  Launcher_Settings.LastDirectory.blank();
  // Formatting the record directly skips the step in Write_Suite_Settings that fills in the
  // working directory, so the expected text can be a constant. With no hosts and no tools their
  // sections are missing altogether. The browser and prefix are those of Linux.
  EXPECT_EQ(Suite_Settings_Text(Launcher_Settings),
            "! Behaviour of programs after running Quorvane from the Toolbar\n"
            " \n! External ASCII Editor for the Toolbar\n  Editor = \n"
            " \n! Executable VESTA program\n  VESTA = \n"
            " \n! Executable Dysnomia program\n  Dysnomia = \n"
            " \n! Browser program version\n  Browser = firefox\n"
            " \n! PDF Viewer program\n  PDFViewer = \n"
            " \n! PS Viewer program version\n  PSViewer = \n"
            " \n! Behaviour of the toolbar (Always on Top - onTop, or Expose)\n  Behaviour = Expose\n"
            " \n! Prefix for launching console programs\n  Prefix = xterm -geometry 140 -bg black -fg green -e\n"
            " \n! Last Working Directory\n  LastDirectory = \n \n");
}

TEST_F(SettingsFile, LastDirectoryBecomesCurrentOnlyWhenItExists) {
  fs::create_directories(dir / "jobs");
  write(settings(), "LastDirectory = " + (dir / "jobs").string() + "\n");
  Init_Launcher_Defaults();
  EXPECT_EQ(fs::current_path(), dir / "jobs");
  // Going back first matters: the second start must leave the directory alone, and "work" can be
  // told from the "jobs" of the first.
  fs::current_path(dir / "work");
  write(settings(), "LastDirectory = " + (dir / "gone").string() + "\n");
  Init_Launcher_Defaults();
  EXPECT_EQ(fs::current_path(), dir / "work");
}

TEST_F(SettingsFile, SaveMakesItsDirectoryConfirmsAndNeverCutsTheOldFile) {
  qv::guikit_session::test::Harness h;
  // The boxes are scripted in the order the two saves raise them: the confirmation of the first,
  // then the error of the second.
  h.script().expect_box("Information Message", " Preferences have been saved in " + settings().string() + " setting file")
      .answer_box(1)
      .expect_box("Error Message")
      .answer_box(1);
  Init_Launcher_Defaults();
  ASSERT_FALSE(fs::exists(dir / "home" / ".zqs"));
  // "dialog_box" is exactly 10 characters, the shortest mode that asks for the confirmation.
  ASSERT_TRUE(Write_Suite_Settings("dialog_box"));
  const std::string before = read(settings());
  // A write that cannot finish (its temporary name taken by a directory)
  // leaves the old file as it was and says so.
  fs::create_directories(settings().string() + ".new" + std::to_string(getpid()));
  // With a changed editor the new text differs from the old, so the comparison below would notice
  // a file that had been overwritten.
  Launcher_Settings.Editor = "changed";
  EXPECT_FALSE(Write_Suite_Settings(" "));
  EXPECT_EQ(read(settings()), before);
  EXPECT_TRUE(h.passed()) << h.report();
}

// A folder in the file's place: named with the system's reason; it stays,
// with nothing left beside it.
TEST_F(SettingsFile, AFolderInTheFilesPlaceIsNamedAndStays) {
  qv::guikit_session::test::Harness h;
  h.script().expect_box("Error Message").answer_box(1);
  Init_Launcher_Defaults();
  // Unlike the test before, the temporary file can be written here, and the save fails only when
  // it is to replace ziv.set. The inner folder keeps the one in its place from being empty.
  fs::create_directories(settings() / "inside");
  EXPECT_FALSE(Write_Suite_Settings(" "));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("The settings file " + settings().string() +
                                                       " could not be written (Is a directory); it is left as it was"));
  EXPECT_TRUE(fs::is_directory(settings() / "inside"));
  // The dot at the end of the prefix matches a temporary name such as "ziv.set.new123" but not the
  // folder "ziv.set" itself.
  for (const auto& e : fs::directory_iterator(settings().parent_path()))
    EXPECT_NE(e.path().filename().string().rfind("ziv.set.", 0), 0u) << e.path();
}
