// The current file: names split into code and type, the status bar, the
// command line, the typed and general choosers, the working directory, the
// File menu's type items, Edit Results and the file-change test.
#include "launcher/launcher_shell/tests/launcher_fixture.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/arguments.h"

using namespace launcher_test;
namespace gk = qv::guikit;

// The code ends at the last dot, so "LaMnO3_1.5K.pcr" keeps its first dot in the code. A name
// without a dot is all code, and ".pcr" has an empty code with the type "pcr". The type is cut to
// five characters: "abcdefg" gives "abcde". The second argument of Split_File_Name turns only the
// type to capitals, which is why each name is split twice here.
TEST(FileNames, CodeUpToTheLastDot) {
  const struct {
    const char* name;
    const char* code;
    const char* type;        // as the command line keeps it
    const char* upper_type;  // as the choosers give it
  } cases[] = {
      {"LaMnO3_1.5K.pcr", "LaMnO3_1.5K", "pcr", "PCR"},
      {"abc.x.pcr", "abc.x", "pcr", "PCR"},
      {"abc", "abc", "", ""},
      {"abc.tpcr", "abc", "tpcr", "TPCR"},
      {"abc.abcdefg", "abc", "abcde", "ABCDE"},
      {"ab c.Pc_1", "ab c", "Pc_1", "PC_1"},
      {".pcr", "", "pcr", "PCR"},
  };
  for (const auto& c : cases) {
    const auto p = ls::Split_File_Name(c.name, false);
    EXPECT_EQ(p.code, c.code) << c.name;
    EXPECT_EQ(p.type, c.type) << c.name;
    EXPECT_EQ(ls::Split_File_Name(c.name, true).type, c.upper_type) << c.name;
  }
}

// The status bar takes 75 characters of a directory. Up to that length the text is unchanged;
// beyond it the result is the first 5 characters, "..." and the last 67, which is 75 again. For
// the 76-character name 4 characters give way to 3 dots, hence substr(9); for the 80-character one
// 8 are dropped, hence substr(13).
TEST(FileNames, StatusBarDirectoryShortenedPast75) {
  const std::string d75 = "/" + std::string(73, 'a') + "/";
  ASSERT_EQ(d75.size(), 75u);
  EXPECT_EQ(ls::Shortened_Directory(d75), d75);
  const std::string d76 = "/abcd" + std::string(70, 'x') + "/";
  ASSERT_EQ(d76.size(), 76u);
  EXPECT_EQ(ls::Shortened_Directory(d76), "/abcd..." + d76.substr(9));
  EXPECT_EQ(ls::Shortened_Directory(d76).size(), 75u);
  const std::string d80 = "/0123" + std::string(74, 'y') + "/";
  EXPECT_EQ(ls::Shortened_Directory(d80), "/0123..." + d80.substr(13));
}

class CurrentFile : public Launcher {
 protected:
  // Puts "toolbar" in the place of argv[0], so that the strings a test gives count from argument 1
  // on, as in a real start.
  void args(std::vector<std::string> a) {
    a.insert(a.begin(), "toolbar");
    std::vector<const char*> p;
    for (const auto& s : a) p.push_back(s.c_str());
    argv_store = a;
    qv::runtime::Set_Command_Arguments(static_cast<int>(p.size()), p.data());
  }
  std::vector<std::string> argv_store;
};

// One or two arguments name a file by the first of them; three name none. Working_Dir, with its
// closing "/", and the directory of the process have to agree after each call, because the job's
// files are looked for from there.
TEST_F(CurrentFile, CommandLine) {
  const fs::path jobs = dir / "data" / "u" / "jobs";
  fs::create_directories(jobs);
  const std::string path = (jobs / "abc.pcr").string();
  const struct {
    const char* what;
    std::vector<std::string> args;
    std::string wd, code, type;
  } cases[] = {
      {"a path", {path}, jobs.string() + "/", "abc", "pcr"},
      {"two arguments: the second changes nothing", {path, "ignored"}, jobs.string() + "/", "abc", "pcr"},
      {"three arguments: no file", {path, "b", "c"}, work().string() + "/", "", ""},
      {"a bare name with two dots", {"abc.x.pcr"}, work().string() + "/", "abc.x", "pcr"},
      {"none", {}, work().string() + "/", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the process directory is put back between cases. Working_Dir, the code and the type
    // keep what the case before left, so the three-argument case, which follows two that set "abc"
    // in the jobs folder, also shows that the call resets them itself.
    fs::current_path(work());
    args(c.args);
    ls::Take_Command_Line_File();
    EXPECT_EQ(ls::Working_Dir.trimmed(), c.wd);
    EXPECT_EQ(fs::current_path().string() + "/", c.wd);
    EXPECT_EQ(ls::Current_Code.trimmed(), c.code);
    EXPECT_EQ(ls::Current_Type.trimmed(), c.type);
    ls::Show_Current_File();
    EXPECT_EQ(gk::status_bar_text(2), ls::Shortened_Directory(c.wd));
    EXPECT_EQ(gk::status_bar_text(4), c.code);
    EXPECT_EQ(gk::status_bar_text(6), c.type);
  }
  // A directory that does not exist: said, and the process stays where it is.
  fs::current_path(work());
  // The box opens while Take_Command_Line_File runs, so its answer has to be loaded beforehand.
  ASSERT_TRUE(h->load_script("expect-box \"Error Message\"\nanswer-box ok\n"));
  args({"/no/such/dir/abc.pcr"});
  ls::Take_Command_Line_File();
  EXPECT_EQ(fs::current_path(), work());
  EXPECT_EQ(ls::Working_Dir.trimmed(), work().string() + "/");
  EXPECT_TRUE(ls::Current_Code.is_blank());
  passed();
}

// Parts count from 1: the odd ones hold labels in style 0, the even ones their values in style 1.
// The empty strings in labels only fill the even places, which the loop in steps of two skips.
TEST_F(CurrentFile, StatusBarParts) {
  EXPECT_EQ(gk::status_bar_parts(), 8);
  const char* labels[] = {"Working Directory:", "", "Code File:", "", "Type:", "", "Date:"};
  for (int p = 1; p <= 7; p += 2) EXPECT_EQ(gk::status_bar_text(p), labels[p - 1]);
  for (int p = 1; p <= 8; ++p) {
    // The start value -1 is no expected style, so a call that returned true without setting it
    // would fail the comparison.
    int style = -1;
    ASSERT_TRUE(gk::status_bar_part_style(p, style));
    EXPECT_EQ(style, p % 2 == 0 ? 1 : 0) << p;
  }
  // The date differs from day to day, so only its shape is tested: ten characters with "/" after
  // the second and the fifth.
  const std::string date = gk::status_bar_text(8);
  ASSERT_EQ(date.size(), 10u) << date;
  EXPECT_EQ(date[2], '/');
  EXPECT_EQ(date[5], '/');
}

TEST_F(CurrentFile, TypedAndGeneralChoosers) {
  // The space in the folder name and the extra dot in the file name check that the chosen path is
  // split at its last separator and its last dot.
  const fs::path jobs = dir / "jobs dir";
  fs::create_directories(jobs);
  const std::string chosen = (jobs / "LaMnO3_1.5K.pcr").string();
  // The four answers are used up in order: the first by the typed chooser 40018, the other three
  // by the general chooser 40005, which is run three times.
  ASSERT_TRUE(h->load_script("answer-file \"" + chosen + "\"\nanswer-file \"" + chosen +
                             "\"\nanswer-file cancel\nanswer-file \"no-separator.pcr\"\n"));
  ls::Launcher_Command(40018);  // the typed PCR chooser
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "chooser open \"Select Quorvane Suite Files\" filter=\"Input Control File|*.pcr|\""));
  EXPECT_EQ(ls::Current_Code.trimmed(), "LaMnO3_1.5K");
  EXPECT_EQ(ls::Current_Type.trimmed(), "PCR");
  EXPECT_EQ(ls::Working_Dir.trimmed(), jobs.string() + "/");
  EXPECT_EQ(fs::current_path(), jobs);
  EXPECT_EQ(gk::status_bar_text(4), "LaMnO3_1.5K");
  EXPECT_EQ(gk::status_bar_text(6), "PCR");
  EXPECT_FALSE(fs::exists(dir / "home" / ".zqs" / "ziv.set"));  // the typed choosers save nothing
  // The code is blanked and the process moved back to the work folder, so that the code found
  // after 40005 comes from that chooser and not from the typed one before it.
  ls::Current_Code.blank();
  fs::current_path(work());
  ls::Launcher_Command(40005);  // the general chooser, which saves the settings
  EXPECT_EQ(ls::Current_Code.trimmed(), "LaMnO3_1.5K");
  EXPECT_EQ(ls::Current_Type.trimmed(), "PCR");
  EXPECT_NE(read(dir / "home" / ".zqs" / "ziv.set").find("LastDirectory = " + jobs.string() + "\n"),
            std::string::npos);
  // Cancelled, and a name without a directory: nothing changes.
  ls::Launcher_Command(40005);
  ls::Launcher_Command(40005);
  EXPECT_EQ(ls::Current_Code.trimmed(), "LaMnO3_1.5K");
  EXPECT_EQ(ls::Working_Dir.trimmed(), jobs.string() + "/");
  passed();
}

TEST_F(CurrentFile, WorkingDirectoryAndClearing) {
  const fs::path other = dir / "other";
  fs::create_directories(other);
  job("abc");
  ASSERT_TRUE(h->load_script("answer-dir cancel\n"));
  ls::Launcher_Command(40043);
  // This has to be tested before the next choice, which does save and so creates the file.
  EXPECT_FALSE(fs::exists(dir / "home" / ".zqs" / "ziv.set"));  // cancelled: no save
  ASSERT_TRUE(h->load_script("answer-dir \"" + other.string() + "\"\n"));
  ls::Launcher_Command(40043);
  EXPECT_EQ(ls::Working_Dir.trimmed(), other.string() + "/");
  EXPECT_EQ(fs::current_path(), other);
  EXPECT_EQ(ls::Current_Code.trimmed(), "abc");  // the code stays
  EXPECT_EQ(gk::status_bar_text(2), ls::Shortened_Directory(other.string() + "/"));
  EXPECT_NE(read(dir / "home" / ".zqs" / "ziv.set").find("LastDirectory = " + other.string() + "\n"),
            std::string::npos);
  // A chosen directory that cannot be entered leaves everything as it was.
  ASSERT_TRUE(h->load_script("answer-dir \"" + (dir / "gone").string() + "\"\nexpect-box \"Error Message\"\n"
                             "answer-box ok\n"));
  ls::Launcher_Command(40043);
  EXPECT_EQ(ls::Working_Dir.trimmed(), other.string() + "/");
  EXPECT_EQ(fs::current_path(), other);
  ls::Launcher_Command(40055);
  EXPECT_TRUE(ls::Current_Code.is_blank());
  EXPECT_TRUE(ls::Current_Type.is_blank());
  EXPECT_EQ(ls::Current_File_Name.trimmed(), "abc.PCR");  // kept for the editor
  EXPECT_EQ(gk::status_bar_text(4), "");
  EXPECT_EQ(gk::status_bar_text(6), "");
  passed();
}

// A type item is enabled when the directory holds at least one file whose text after the last dot
// is exactly that extension, in the same case. So "x.y.out" counts as out and ".dat" as dat, while
// "UPPER.CIF" and the folder "dir.cif" leave cif greyed.
TEST_F(CurrentFile, TypeItemsFollowTheDirectory) {
  ls::Update_File_Menu();
  for (const auto& r : ls::File_Types) EXPECT_FALSE(gk::menu_enabled(r.command)) << r.ext;
  touch({"a.pcr", "b.pcr", "a.cfl", "x.y.out", "lone.xy", "q.sup", "c.kup", "UPPER.CIF", "a.tpcr", "noext", ".dat"});
  // Near misses of table extensions: longer, shorter, a prefix of a longer one.
  touch({"a.pcrx", "b.tpc", "c.mcifs", "d.hk", "e.", "f.smbb"});
  fs::create_directories(work() / "dir.cif");  // a directory is no file
  ls::Update_File_Menu();
  const std::vector<std::string> on = {"pcr", "cfl", "out", "sup", "tpcr", "dat"};
  // The whole table is walked, not just the expected names, so an item wrongly enabled by one of
  // the near misses fails too.
  for (const auto& r : ls::File_Types) {
    const bool want = std::find(on.begin(), on.end(), r.ext) != on.end();
    EXPECT_EQ(gk::menu_enabled(r.command), want) << r.ext;
  }
  EXPECT_FALSE(gk::menu_enabled(40059));  // a lone .xy leaves XY greyed
  touch({"d.xys"});
  ls::Update_File_Menu();
  EXPECT_TRUE(gk::menu_enabled(40059));
  // The counts stand in the order of File_Types. Index 24 is pcr, which the last check of this
  // test confirms; a row added before it shifts both numbers. The count is 2, from a.pcr and
  // b.pcr: a.tpcr ends in the same letters but is a type of its own.
  const auto counts = ls::Count_File_Types(".");
  EXPECT_EQ(counts[24], 2);  // pcr
  EXPECT_EQ(std::string(ls::File_Types[24].ext), "pcr");
}

TEST_F(CurrentFile, EditResultsOffersTheJobsFiles) {
  ASSERT_TRUE(h->load_script(""));
  ls::Launcher_Command(40136);  // no job: nothing, no chooser
  EXPECT_FALSE(qv::guikit_session::test::transcript_has("Select Results Files"));
  job("abc");
  touch({"abc.pcr", "abc.prf"});
  ss::Launcher_Settings.Editor = "gedit";
  // The script is loaded here and not through run(), which leaves a loaded script alone when it
  // gets no steps.
  ASSERT_TRUE(h->load_script("answer-file \"" + (work() / "abc.prf").string() + "\"\n"));
  const Outcome o = run(40136, 1);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "chooser open \"Select Results Files\" filter=\"Results Files|abc*.*|\""));
  ASSERT_EQ(o.starts.size(), 1u);
  EXPECT_EQ(joined(o.starts[0].argv), joined({"gedit", (work() / "abc.prf").string()}));
  passed();
}

TEST_F(CurrentFile, KitEditorWindowOneAtATime) {
  touch({"abc.pcr"});
  // The type is given in small letters because job() would otherwise name "abc.PCR", while the
  // file written above is "abc.pcr".
  job("abc", "pcr");
  ls::Launcher_Command(40003);
  const int w = ls::Editor_Window;
  ASSERT_GT(w, 0);
  EXPECT_EQ(gk::window_title(w), "Quorvane Suite Editor");
  std::string text;
  ASSERT_TRUE(gk::editor_text(w, 0, text));
  EXPECT_EQ(text, "x\n");
  // With the editor open, a second command keeps the same window: its number in Editor_Window does
  // not change.
  ls::Launcher_Command(40003);
  EXPECT_EQ(ls::Editor_Window, w);
  // A file the editor cannot read: said, and no window is left open.
  gk::close_child_window(w);
  // The test sets -1 itself after closing the window, so the -1 expected at the end means that the
  // failed opening stored no new window number.
  ls::Editor_Window = -1;
  job("missing", "pcr");
  ASSERT_TRUE(h->load_script("expect-box \"Error Message\"\nanswer-box ok\n"));
  ls::Launcher_Command(40003);
  EXPECT_EQ(ls::Editor_Window, -1);
  passed();
}

TEST_F(CurrentFile, FileChangeTest) {
  const fs::path f = work() / "abc.pcr";
  write(f, "one\n");
  const auto t0 = fs::last_write_time(f);
  // Nothing has been looked at yet, so there is no time or size to compare with; this call only
  // stores them.
  EXPECT_FALSE(ls::Watch_File_Change(f.string()));  // the first look takes the reference
  fs::last_write_time(f, t0 - std::chrono::seconds(10));
  EXPECT_FALSE(ls::Watch_File_Change(f.string()));  // earlier: nothing
  // The first question is answered no and the second yes, yet both calls return true: the result
  // tells that a change was noticed, not what the user chose.
  ASSERT_TRUE(h->load_script("answer-box no\nanswer-box yes\n"));
  // File times are set by hand, ten seconds apart, so that the result does not depend on how fast
  // the test runs or how finely the file system keeps time.
  fs::last_write_time(f, t0 + std::chrono::seconds(10));
  EXPECT_TRUE(ls::Watch_File_Change(f.string()));  // later: the question
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("\"The file " + f.string() +
                                                       " was modified by external program\\nRe-load File?\""));
  EXPECT_FALSE(ls::Watch_File_Change(f.string()));  // the reference was kept
  // The time is put back after the write, so only the size differs, 12 bytes against 4. A test of
  // the time alone would miss this change.
  const auto t1 = fs::last_write_time(f);
  write(f, "one and two\n");
  fs::last_write_time(f, t1);
  EXPECT_TRUE(ls::Watch_File_Change(f.string()));  // the same time, another size
  EXPECT_FALSE(ls::Watch_File_Change((work() / "missing").string()));
  passed();
}

TEST_F(CurrentFile, ToolbarButtonsAndTooltips) {
  // Three buttons have no tooltip. Their presence is checked first, so an empty text stands for a
  // button without a tip and not for a missing button. The two spaces in "Run  q_velmor" are part
  // of the expected text.
  const struct {
    int command;
    const char* tip;
  } buttons[] = {{40005, "Search Input Files"}, {40104, "Run Quorvane"}, {40118, "Run  q_velmor"},
                 {40113, "Run Crystallographic Calculator"}, {40013, "Connect to the Quorvane Web"},
                 {40117, ""}, {40112, ""}, {40114, ""}};
  for (const auto& b : buttons) {
    EXPECT_TRUE(gk::toolbar_has(b.command)) << b.command;
    EXPECT_EQ(gk::toolbar_tooltip(b.command), b.tip) << b.command;
  }
  EXPECT_EQ(gk::toolbar_image(40005), 1);
  EXPECT_EQ(gk::toolbar_image(40013), 26);
}
