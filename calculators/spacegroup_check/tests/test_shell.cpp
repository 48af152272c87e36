// The shell in a scripted headless session: the defaults, the command line,
// Browse, the change of data kind, Run twice, Help and Exit.
#include <chrono>
#include <cstdlib>
#include <thread>

#include "check_fixture.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit_session/session.h"
#include "platform/runtime/arguments.h"

namespace check_test {
namespace {

struct Path_Prefix {
  std::string old;
  explicit Path_Prefix(const std::string& dir) {
    const char* p = std::getenv("PATH");
    old = p != nullptr ? p : "";
    setenv("PATH", (dir + ":" + old).c_str(), 1);
  }
  ~Path_Prefix() { setenv("PATH", old.c_str(), 1); }
};

void arguments(std::vector<std::string> a) {
  std::vector<const char*> argv;
  for (const auto& s : a) argv.push_back(s.c_str());
  qv::runtime::Set_Command_Arguments(static_cast<int>(argv.size()), argv.data());
}

TEST_F(Checker, CommandLineNamesTheKeywordFileAndTheCode) {
  struct Case {
    const char* argument;
    const char* code;
    const char* keyword_file;
    bool moves;
  };
  std::filesystem::create_directories("dir");
  const Case cases[] = {{"dir/abc", "abc", "abc.cfl", true}, {"abc.x.cfl", "abc", "abc.x.cfl", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    std::filesystem::current_path(dir);
    arguments({"tarvo_lemis", c.argument});
    sc::Read_Check_Command_Line();
    EXPECT_EQ(sc::Check_Settings.code, c.code);
    EXPECT_EQ(sc::Check_Settings.keyword_file, c.keyword_file);
    EXPECT_EQ(std::filesystem::current_path(), c.moves ? dir / "dir" : dir);
    if (c.moves) {
      EXPECT_EQ(sc::Check_Settings.working_directory, "dir/");
    }
  }
  arguments({"tarvo_lemis"});
}

TEST_F(Checker, ScriptedSession) {
  // The files the session browses and runs on, and the help file.
  write_file("C:\\Data\\MyPhase.HKL", "   1   0   0   12.50    1.00\n");
  std::filesystem::create_directories("sub");
  std::string cubic;
  for (const char* l : {"   1   1   0  800.00   10.00", "   1   1   1  600.00   10.00", "   2   1   0  900.00   10.00",
                        "   2   1   1  700.00   10.00", "   1   0   0    1.00    1.00", "   3   2   1 1000.00   10.00",
                        "   0   1   2  500.00   10.00"})
    cubic += std::string(l) + "\n";
  write_file("sub/Cubic.hkl", cubic);
  std::filesystem::create_directories("install/Html");
  write_file("install/Html/tarvo_lemis.html", "<html></html>");
  const std::string install = (dir / "install").string();
  setenv("QUORVANE", install.c_str(), 1);
  arguments({"tarvo_lemis"});
  Path_Prefix fake(QV_FAKE_BIN);
  h->set_runner(qv::guikit::Runner_Mode::Spawn);

  auto& s = script();
  // The defaults.
  s.expect_shown(102)
      .expect_option(102, 1005, {1})
      .expect_check(102, 1006, true)
      .expect_option(102, 1024, {1})
      .expect_text(102, 1027, "3.00")
      .expect_text(102, 1012, "3.00")
      .expect_text(102, 1022, "0.0000")
      .expect_state(102, 1027, "enabled")
      .expect_state(102, 1010, "disabled");
  // The change of data kind switches the field states only.
  s.choose_option(102, 1024, 4)
      .expect_state(102, 1026, "disabled")
      .expect_state(102, 1027, "disabled")
      .expect_state(102, 1009, "enabled")
      .expect_state(102, 1015, "enabled")
      .expect_text(102, 1010, "0.0000")
      .choose_option(102, 1024, 1)
      .expect_state(102, 1027, "enabled")
      .expect_state(102, 1011, "disabled");
  // Browse: a C-style path, then a POSIX one; the code from the name.
  s.press(102, 1003).answer_file("C:\\Data\\MyPhase.HKL");
  s.expect_text(102, 1002, "C:\\Data\\MyPhase.HKL").expect_text(102, 1008, "myphase");
  s.set_text(102, 1008, "").press(102, 1003).answer_file((dir / "sub/Cubic.hkl").string());
  s.expect_text(102, 1008, "cubic").expect_option(102, 1024, {1});
  // Run with a cell of five numbers, then six; a second run with the
  // centred box off.
  s.set_text(102, 1020, "5 5 5 90 90").choose_option(102, 1005, 6).press(102, 1028);
  s.expect_box("Error Message", "Bad Cell Parameters!").answer_box(1);
  s.set_text(102, 1020, "5 5 5 90 90 90").press(102, 1028);
  s.check(102, 1006, false).press(102, 1028);
  // Help, then Exit.
  s.press(102, 9).press(102, 1029);

  EXPECT_EQ(sc::Space_Group_Check_Main(), 0);
  unsetenv("QUORVANE");
  const std::string info = info_text();
  const auto first = info.find("Check centred cells?: Y");
  ASSERT_NE(first, std::string::npos) << info;
  EXPECT_NE(info.find("Check centred cells?: N", first), std::string::npos);
  // Run reads the whole browsed path from its field.
  EXPECT_NE(info.find("Input hkl-file      : " + (dir / "sub/Cubic.hkl").string()), std::string::npos) << info;
  EXPECT_TRUE(info.ends_with("\r\n\r\n Program finished OK!\r\n\r\n")) << info.substr(info.size() - 80);
  // The second run tested no centred setting: its list has P groups only.
  const std::string spg = read_file((dir / "sub/cubic.spg").string());
  EXPECT_NE(spg.find("Check centred cells?: N"), std::string::npos) << spg;
  EXPECT_EQ(spg.find("   I "), std::string::npos);
  // The chooser moved the process to the file's folder.
  EXPECT_EQ(std::filesystem::current_path(), dir / "sub");
  // The viewer got the help file: it runs on its own, so its record may
  // still be being written (up to 5 s on a loaded machine).
  const std::string viewed = "xdg-open\n" + install + "/Html/tarvo_lemis.html\n";
  for (int i = 0; i < 500 && read_file("viewer.log") != viewed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(read_file("viewer.log"), viewed);
}

TEST_F(Checker, AKeywordFileErrorIsNamedAndTheFormOpens) {
  struct Case {
    const char* text;
    const char* title;
    const char* message;
  };
  const Case cases[] = {
      {"TITL my job\nSYST Q\n", "Error Message", "Illegal crystal system: Q\r\nKeyword file: bad.cfl"},
      {"TITL my job\nSYST\n", "Error Message", "Crystallographic system was undefined!\r\nKeyword file: bad.cfl"},
      {"TITL my job\nTHRE x\n", "Error Message", "Error reading the value of THRE in line 2 of file bad.cfl"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sc::Check_Settings = {};
    write_file("bad.cfl", c.text);
    arguments({"tarvo_lemis", "bad.cfl"});
    box(c.title, c.message);
    // The form, with what the file gave, until Exit.
    script().expect_shown(102).expect_text(102, 1018, "my job").press(102, 1029);
    EXPECT_EQ(sc::Space_Group_Check_Main(), 0);
  }
  arguments({"tarvo_lemis"});
}

// The results window closed by the user, and a file with too few good
// reflections: the form stays with its fields, and runs again; the program
// ends by Exit only.
TEST_F(Checker, TheResultsWindowAndAPoorFileLeaveTheFormOpen) {
  write_file("few.hkl", "   1   0   0  100.00    1.00\n   2   0   0  100.00    1.00\n   3   0   0  100.00    1.00\n"
                        "   4   0   0  100.00    1.00\n   5   0   0    3.00    1.00\n");
  std::string cubic;
  for (const char* l : {"   1   1   0  800.00   10.00", "   1   1   1  600.00   10.00", "   2   1   0  900.00   10.00",
                        "   2   1   1  700.00   10.00", "   1   0   0    1.00    1.00", "   3   2   1 1000.00   10.00",
                        "   0   1   2  500.00   10.00"})
    cubic += std::string(l) + "\n";
  write_file("cubic.hkl", cubic);
  arguments({"tarvo_lemis"});
  auto& s = script();
  s.set_text(102, 1008, "few").set_text(102, 1020, "5 5 5 90 90 90").choose_option(102, 1005, 6);
  s.set_text(102, 1002, "few.hkl").press(102, 1028);
  // The error box, OK alone, keeps the form, and the run can be made again.
  const std::string few = "Too few GOOD reflections! \r\nHumm..., re-measure your crystal!\r\nReflection file: few.hkl";
  s.expect_box("Error Message", few).answer_box(1);
  s.expect_shown(102).expect_text(102, 1020, "5 5 5 90 90 90").expect_option(102, 1005, {6});
  s.press(102, 1028).expect_box("Error Message", few).answer_box(1);
  s.expect_shown(102).expect_text(102, 1002, "few.hkl");
  s.set_text(102, 1008, "cubic").set_text(102, 1002, "cubic.hkl").press(102, 1028);
  s.close(60001);  // the results window, opened by the first run
  s.expect_shown(102).press(102, 1028).press(102, 1029);
  EXPECT_EQ(sc::Space_Group_Check_Main(), 0);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("box \"Error Message\" icon=exclamation buttons=ok \"Too few GOOD"));
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("window 60001 closed"));
  // The second run on the file opened the window again.
  EXPECT_NE(info_text().find("Input hkl-file      : cubic.hkl"), std::string::npos) << info_text();
  EXPECT_NE(read_file("cubic.spg").find("P 21 3"), std::string::npos);
}

TEST_F(Checker, KeywordFileFillsTheDialog) {
  write_file("pw.cfl", "TITL powder job\nPOWD\nHKL_ 3\nANGM 70\nCELL 5.43 5.43 5.43 90 90 90\nLAMB 1.5406\nSYST c\n");
  arguments({"tarvo_lemis", "pw"});
  script()
      .expect_option(102, 1024, {4})
      .expect_option(102, 1005, {6})
      .expect_text(102, 1018, "powder job")
      .expect_text(102, 1020, "  5.4300  5.4300  5.4300  90.000  90.000  90.000")
      .expect_text(102, 1010, "70.0000")
      .expect_state(102, 1027, "disabled")
      .close(0);
  EXPECT_EQ(sc::Space_Group_Check_Main(), 0);
  arguments({"tarvo_lemis"});
}

}  // namespace
}  // namespace check_test
