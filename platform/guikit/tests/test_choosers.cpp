// The choosers of several files, of a directory and of a colour, their
// script answers and transcript lines, and the help viewer.
#include "platform/guikit/choosers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/guikit/guikit.h"
#include "platform/guikit_session/harness.h"
#include "platform/os/files.h"

using namespace qv;
using namespace guikit;
using namespace guikit_session;
using guikit_session::test::Harness;
using guikit_session::test::transcript_has;
namespace fs = std::filesystem;

namespace {

// Puts a directory first on PATH for the life of the object.
struct Path_Prefix {
  std::string old;
  // An unset PATH and an empty one are both kept as "", so the destructor then leaves PATH set but
  // empty.
  explicit Path_Prefix(const std::string& dir) {
    const char* p = std::getenv("PATH");
    old = p != nullptr ? p : "";
    // The colon is left out when there was no old PATH, because an empty entry in PATH stands for
    // the current directory.
    const std::string now = dir + (old.empty() ? "" : ":" + old);
    setenv("PATH", now.c_str(), 1);
  }
  ~Path_Prefix() { setenv("PATH", old.c_str(), 1); }
};

// Keeps the working directory across a test that changes it.
struct Keep_Directory {
  // The directory is read when the object is made, so it has to be declared before the first
  // chooser that runs with Chooser_Change_Directory. Without it the later tests in this process
  // would start in the folder chosen here.
  std::string dir = os::current_directory();
  ~Keep_Directory() { os::change_directory(dir); }
};

}  // namespace

TEST(Choosers, SeveralFilesComeAsTheDirectoryAndTheNames) {
  Harness h;
  Keep_Directory keep;
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "chooser dir";
  fs::create_directories(dir);
  // The answers are used in order, one per chooser below: two names in a directory, a single path,
  // then a cancel. The directory is given with a slash at its end and comes back in s.directory
  // without it.
  h.script()
      .answer_files(dir.string() + "/", {"a 1.dat", "b.dat"})
      .answer_file(dir.string() + "/one.xy")
      .cancel_files();
  File_Selection s;
  ASSERT_TRUE(choose_files(Chooser_Change_Directory, "Pattern files|*.dat;*.xy|", "Open Pattern Files", "", s));
  EXPECT_EQ(s.directory, dir.string());
  EXPECT_EQ(s.names, (std::vector<std::string>{"a 1.dat", "b.dat"}));
  // The length 14 is needed because the literal holds NUL bytes, at which a plain C string would
  // end: 1 + 7 for the first name and 1 + 5 for the second.
  EXPECT_EQ(selection_text(s), dir.string() + std::string("\0a 1.dat\0b.dat", 14));
  // Both sides have to be resolved paths, or a symbolic link in the output directory would make
  // equal folders compare as different.
  EXPECT_EQ(fs::path(os::current_directory()), fs::canonical(dir)) << "the chosen directory became current";
  ASSERT_TRUE(choose_files(0, "Pattern files|*.dat;*.xy|", "Open Pattern Files", "", s));
  EXPECT_EQ(s.names, std::vector<std::string>{"one.xy"});
  EXPECT_EQ(selection_text(s), dir.string() + "/one.xy") << "one file: its path";
  // The malformed filter does not stop the chooser. It sets the error code and opens with "All
  // files|*|", as the transcript line below shows, so the false result comes from the scripted
  // cancel.
  EXPECT_FALSE(choose_files(0, "bad filter", "Open", "", s));
  EXPECT_EQ(error_code(), Error_Bad_Filter);
  EXPECT_EQ(s.names, std::vector<std::string>{"one.xy"}) << "a cancelled chooser changes nothing";
  EXPECT_TRUE(transcript_has("chooser open several \"Open Pattern Files\" filter=\"Pattern files|*.dat;*.xy|\" initial=\"\" -> \"" +
                             dir.string() + "/\" \"a 1.dat\" \"b.dat\""));
  EXPECT_TRUE(transcript_has("chooser open several \"Open\" filter=\"All files|*|\" initial=\"\" -> cancel"));
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST(Choosers, DirectoryAndColourFromTheScriptText) {
  Harness h;
  Keep_Directory keep;
  const std::string tmp = QV_TEST_OUTPUT_DIR;
  // The two ways of writing a colour give the same kind of number, red + 256 green + 65536 blue.
  // So 16711680 is full blue, and 0 128 255 becomes 32768 + 16711680 = 16744448, the initial value
  // that the third colour chooser reports.
  ASSERT_TRUE(h.load_script("answer-dir \"" + tmp + "/\"\n"
                            "answer-dir cancel\n"
                            "answer-colour 16711680\n"
                            "answer-colour 0 128 255   # red green blue\n"
                            "answer-colour cancel\n",
                            "choosers.script"));
  std::string d = "none";
  ASSERT_TRUE(choose_directory(Chooser_Change_Directory, "Select Working Directory", "/tmp", d));
  EXPECT_EQ(d, tmp);
  EXPECT_EQ(fs::path(os::current_directory()), fs::canonical(tmp));
  EXPECT_FALSE(choose_directory(0, "Select Working Directory", "", d));
  EXPECT_EQ(d, tmp);
  int c = 7;
  ASSERT_TRUE(choose_colour(255, c));
  EXPECT_EQ(c, 16711680);
  // One variable serves as the initial colour and as the result. The cancelled call after it must
  // therefore leave the colour chosen here in place.
  ASSERT_TRUE(choose_colour(c, c));
  EXPECT_EQ(c, 0 + 256 * 128 + 65536 * 255);
  EXPECT_FALSE(choose_colour(c, c));
  EXPECT_EQ(c, 0 + 256 * 128 + 65536 * 255);
  EXPECT_TRUE(transcript_has("chooser directory \"Select Working Directory\" initial=\"/tmp\" -> \"" + tmp + "/\""));
  EXPECT_TRUE(transcript_has("chooser colour initial=255 -> 16711680"));
  EXPECT_TRUE(transcript_has("chooser colour initial=16744448 -> cancel"));
  // This has to be asked before the unanswered chooser below, which adds a failure to the harness
  // on purpose.
  EXPECT_TRUE(h.passed()) << h.report();
  // A chooser the script does not answer fails its step.
  EXPECT_FALSE(choose_colour(0, c));
  ASSERT_EQ(h.failures().size(), 1u);
  EXPECT_NE(h.failures()[0].find("colour chooser was not answered"), std::string::npos);
}

TEST(Choosers, MalformedAnswersAreReportedWithTheirLine) {
  // Fields are counted after the step's keyword, so in answer-files "dir" a.dat the unquoted name
  // is field 2. 16777216 is 2^24, one more than three full colour bytes can hold.
  const struct { const char* text; const char* says; } cases[] = {
      {"answer-dir", "answer-dir: field 1: expected a quoted text"},
      {"answer-dir \"a\" \"b\"", "unexpected 'b'"},
      {"answer-files \"dir\"", "expected the chosen names after the directory"},
      {"answer-files \"dir\" a.dat", "field 2: expected a quoted text"},
      {"answer-colour 16777216", "expected a colour 0 to 16777215"},
      {"answer-colour 0 256 0", "field 2: expected a component 0 to 255"},
      {"answer-colour red", "expected a colour"},
  };
  for (const auto& c : cases) {
    Script s;
    std::string error;
    EXPECT_FALSE(read_script(std::string("\n") + c.text + "\n", "t.script", s, error)) << c.text;
    EXPECT_TRUE(error.starts_with("t.script:2: ")) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
  }
  // The steps print as they are read.
  Script s;
  std::string error;
  ASSERT_TRUE(read_script("answer-files \"d\" \"a\" \"b c\"\nanswer-dir cancel\nanswer-colour 0 0 1\n", "t", s, error)) << error;
  ASSERT_EQ(s.steps().size(), 3u);
  EXPECT_EQ(step_text(s.steps()[0]), "answer-files \"d\" \"a\" \"b c\"");
  EXPECT_EQ(step_text(s.steps()[1]), "answer-dir cancel");
  // The components 0 0 1 are printed as the one number they make, 1 * 65536, so a printed step
  // need not repeat the words it was read from.
  EXPECT_EQ(step_text(s.steps()[2]), "answer-colour 65536");
  EXPECT_TRUE(is_answer(s.steps()[2].kind));
}

TEST(Choosers, HelpOpensWithTheDesktopViewer) {
  Harness h;
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "help";
  // Files left by an earlier run would spoil the test: none.html must not exist, and the Html
  // folder also serves below as a PATH without a viewer.
  fs::remove_all(dir);
  fs::create_directories(dir / "Html");
  const std::string help = (dir / "Html" / "fourier.html").string();
  std::ofstream(help) << "<html></html>";
  h.script().expect_box("Help", "The help file " + (dir / "Html" / "none.html").string() + " was not found.").answer_box(1);
  EXPECT_FALSE(show_help_file((dir / "Html" / "none.html").string()));
  EXPECT_EQ(error_code(), Error_File);
  {
    // The object is here for its destructor. The next line replaces the whole PATH, and leaving
    // the block brings back the value saved before both changes.
    Path_Prefix keep_path((dir / "Html").string());
    setenv("PATH", (dir / "Html").string().c_str(), 1);  // only a folder without a viewer
    h.script().answer_box(1);
    EXPECT_FALSE(show_help_file(help));
    EXPECT_EQ(error_code(), Error_Command_Failed);
    EXPECT_NE(error_message().find("No help viewer was found"), std::string::npos);
  }
  {
    Path_Prefix fake(QV_FAKE_BIN);
    // The two refusals above left their error behind, and the message printed on a failure here
    // should belong to this call.
    clear_error();
    ASSERT_TRUE(show_help_file(help, "levels")) << error_message();
    // The topic is joined to the path with '#'. Until the runner is switched to Spawn the command
    // is written to the transcript as "recorded", so this call leaves no viewer.log to wait for.
    EXPECT_TRUE(transcript_has("command [\"xdg-open\" \"" + help + "#levels\"]"));
    EXPECT_TRUE(transcript_has("wait=no -> recorded"));
    // Started for real, the viewer gets the file.
    h.set_runner(Runner_Mode::Spawn);
    // A log from an earlier run would hold the same path and end the wait below before the new
    // viewer had written anything.
    fs::remove("viewer.log");
    ASSERT_TRUE(show_help_file(help));
    // The viewer runs on its own: its record may still be being written
    // (up to 5 s on a loaded machine).
    std::string line;
    // 250 rounds of 20 ms make the 5 s. The log is opened anew in each round because it may not
    // exist yet, and a half-written path differs from help, so the loop goes on.
    for (int i = 0; i < 250 && line != help; ++i) {
      usleep(20000);
      std::ifstream log("viewer.log");
      line.clear();
      std::getline(log, line);
    }
    EXPECT_EQ(line, help);
  }
  EXPECT_TRUE(h.passed()) << h.report();
}

// A save chooser whose program writes the chosen name's stem with ".pcr":
// the file of that name is asked about by its name when the chooser was
// given another (a bare name, another extension), No shows the chooser
// again with the name, and a name the chooser itself was given, or one that
// is new, is taken without a question.
TEST(Choosers, ASaveChooserAsksAboutTheFileTheProgramWrites) {
  Harness h;
  Keep_Directory keep;
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "save chooser";
  fs::remove_all(dir);
  fs::create_directories(dir);
  // Each file holds its own name as its text, so the loop at the end can tell if one of them was
  // overwritten.
  for (const char* f : {"mnf2.pcr", "other.dat", "other.pcr", "rutile.pcr"}) std::ofstream(dir / f) << f;
  const auto pcr = [](const std::string& c) { return fs::path(c).replace_extension(".pcr").string(); };
  const std::string d = dir.string() + "/";
  // The first call uses four of these steps: mnf2, the box, its No and then fresh. The second
  // takes other.dat with the box and its Yes, the third rutile.pcr without a box, and the fourth
  // the cancel.
  h.script()
      .answer_file(d + "mnf2")
      .expect_box("Quorvane Files (PCR)", d + "mnf2.pcr already exists. Do you want to replace it?")
      .answer_box(2)
      .answer_file(d + "fresh")
      .answer_file(d + "other.dat")
      .expect_box("Quorvane Files (PCR)", d + "other.pcr already exists. Do you want to replace it?")
      .answer_box(1)
      .answer_file(d + "rutile.pcr")
      .cancel_file();
  const auto choose = [&](std::string& chosen, std::string& target) {
    return choose_save_file(Chooser_Change_Directory, "Quorvane Input File|*.pcr|", "Quorvane Files (PCR)", "",
                            pcr, chosen, target);
  };
  std::string chosen, target;
  ASSERT_TRUE(choose(chosen, target));
  EXPECT_EQ(chosen, d + "fresh");
  EXPECT_EQ(target, d + "fresh.pcr");
  // The second chooser starts from the name as it was chosen, mnf2, and not from the mnf2.pcr that
  // the question was about.
  EXPECT_TRUE(transcript_has("initial=\"" + d + "mnf2\" -> \"" + d + "fresh\"")) << "No: the chooser again, the name offered";
  ASSERT_TRUE(choose(chosen, target));
  EXPECT_EQ(target, d + "other.pcr");
  ASSERT_TRUE(choose(chosen, target));
  EXPECT_EQ(target, d + "rutile.pcr");
  EXPECT_FALSE(choose(chosen, target));
  EXPECT_EQ(target, d + "rutile.pcr") << "a cancel changes nothing";
  EXPECT_TRUE(h.passed()) << h.report();
  // A box that was expected but not shown would leave its steps in the script, so zero steps left
  // proves that both questions were asked.
  EXPECT_EQ(h.steps_left(), 0u) << h.report();
  for (const char* f : {"mnf2.pcr", "other.dat", "other.pcr", "rutile.pcr"}) {
    std::ifstream in(dir / f);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, f) << "the chooser writes nothing";
  }
}
