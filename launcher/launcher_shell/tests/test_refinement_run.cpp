// The refinement run: the control file's scan, the data-file chooser, the
// windowed and console argument vectors, the wait, the run-after programs in
// their order, a failed run in the status bar, and the console and windowed
// vectors run by the real refinement programs on the rutile example.
#include "launcher/launcher_shell/tests/launcher_fixture.h"
#include "platform/guikit/statusbar.h"

using namespace launcher_test;

TEST(ControlFileScan, JobsThatNameTheirOwnData) {
  const std::string pad(24, ' ');
  const struct {
    const char* what;
    std::string text;
    bool yes;
  } cases[] = {
      {"NPATT in the first 20 characters", "COMM x\nNPATT 2 1 1\n", true},
      {"NPATT in column 25 is not seen", "COMM x\n" + pad + "NPATT 2 1 1\n", false},
      {"!Job then 2", "COMM x\n!Job Npr Nph\n   2   5   1\n", true},
      {"!Job then -3", "!Job\n  -3 0\n", true},
      {"!Job then 0", "!Job\n   0   5\n", false},
      {"!Job then 1", "!Job\n   1   5\n", false},
      {"!Job then -1", "!Job\n  -1   5\n", false},
      {"!Job then a line that does not read", "!Job\n  x\n", false},
      {"the line after !Job does not count among the five",
       "a\n!Job\n 0\nb\nc\nNPATT 1\n", true},
      {"NPATT on a sixth line", "a\nb\nc\nd\ne\nNPATT 1\n", false},
      {"a control file of two lines", "COMM x\n!Job\n", false},
      {"an empty file", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ls::Control_File_Names_Its_Data(c.text), c.yes) << c.what;
}

TEST(RefinementBuilds, ByTheFirstLetter) {
  EXPECT_TRUE(ls::Is_Windowed_Refinement("wzq2k"));
  EXPECT_TRUE(ls::Is_Windowed_Refinement("Wzq2k"));
  EXPECT_FALSE(ls::Is_Windowed_Refinement("zq2k"));
  EXPECT_FALSE(ls::Is_Windowed_Refinement(""));
}

class RefinementRun : public Launcher {
 protected:
  void fresh(std::initializer_list<const char*> files) {
    for (const auto& e : fs::directory_iterator(work())) fs::remove_all(e.path());
    touch(files);
  }
  // The order of the starts as the runner took them.
  static std::vector<std::string> started_order() {
    std::vector<std::string> out;
    for (const auto& l : qv::guikit_session::transcript())
      if (l.rfind("command [", 0) == 0) out.push_back(l.substr(8, l.find(" dir=") - 8));
    return out;
  }
};

TEST_F(RefinementRun, WindowedBuild) {
  const struct {
    const char* what;
    std::string code;
    std::vector<const char*> files;
    std::string steps;
    std::vector<Argv> want;
    bool waited;
    bool code_kept;
  } rows[] = {
      // The program is the file found for its name (here on PATH).
      {"no job", "", {}, "", {{bin("wzq2k")}}, false, false},
      {"no control file: the code is cleared", "abc", {"abc.dat"}, "", {{bin("wzq2k")}}, false, false},
      {"abc.xrdml beside it: no chooser", "abc", {"abc.pcr", "abc.xrdml"}, "", {{bin("wzq2k"), "abc"}}, true, true},
      {"the chooser answered", "abc", {"abc.pcr", "abc.acq"}, "answer-file \"/data/other dir/run 7.acq\"\n",
       {{bin("wzq2k"), "abc", "run 7.acq"}}, true, true},
      {"the chooser cancelled", "abc", {"abc.pcr"}, "answer-file cancel\n", {}, false, true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fresh({});
    for (const char* f : r.files) touch({f});
    ls::Current_Code.blank();
    if (!r.code.empty()) job(r.code);
    const Outcome o = run(40104, r.want.size(), r.steps);
    ASSERT_EQ(o.starts.size(), r.want.size());
    for (std::size_t i = 0; i < r.want.size(); ++i) {
      EXPECT_EQ(joined(o.starts[i].argv), joined(r.want[i]));
      EXPECT_EQ(o.starts[i].waited, r.waited);
      EXPECT_EQ(o.starts[i].cwd, work().string());
    }
    EXPECT_EQ(ls::Current_Code.is_blank(), !r.code_kept);
    EXPECT_TRUE(o.boxes.empty());
    passed();
  }
  EXPECT_EQ(ls::Selected_Data_File.trimmed(), "run 7.acq");
  // "Wzq2k" is the windowed build too.
  ss::Launcher_Settings.Refinement_Program = "Wzq2k";
  fresh({"abc.pcr", "abc.dat"});
  job("abc");
  const Outcome o = run(40104, 1);
  ASSERT_EQ(o.starts.size(), 1u);
  EXPECT_EQ(joined(o.starts[0].argv), joined({bin("Wzq2k"), "abc"}));
}

TEST_F(RefinementRun, ConsoleBuild) {
  ss::Launcher_Settings.r_zq2k = true;
  ss::Launcher_Settings.Refinement_Program = "zq2k";
  const struct {
    const char* what;
    std::string code;
    std::vector<const char*> files;
    std::string steps;
    std::vector<Argv> want;
    bool waited;
  } rows[] = {
      {"no job", "", {}, "", {console("zq2k")}, false},
      {"no control file: plain", "abc", {}, "", {{q("zq2k")}}, false},
      {"a data file of the job", "abc", {"abc.pcr", "abc.int"}, "", {console("zq2k", {"abc", "abc", "lprompt"})}, true},
      {"a multi-pattern job", "abc", {}, "", {console("zq2k", {"abc", "abc", "lprompt"})}, true},
      {"the chosen data file", "abc", {"abc.pcr"}, "answer-file \"/d/x.xy\"\n", {console("zq2k", {"abc", "x.xy", "lprompt"})},
       true},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    fresh({});
    for (const char* f : r.files) touch({f});
    if (std::string(r.what) == "a multi-pattern job") write(work() / "abc.pcr", "COMM two patterns\nNPATT 2 1 1\n");
    ls::Current_Code.blank();
    if (!r.code.empty()) job(r.code);
    const Outcome o = run(40104, r.want.size(), r.steps);
    ASSERT_EQ(o.starts.size(), r.want.size());
    for (std::size_t i = 0; i < r.want.size(); ++i) {
      EXPECT_EQ(joined(o.starts[i].argv), joined(r.want[i]));
      EXPECT_EQ(o.starts[i].waited, r.waited);
    }
    passed();
  }
  // A waited run that fails says so in the status bar.
  setenv("FAKE_EXIT", "3", 1);
  fresh({"abc.pcr", "abc.dat"});
  job("abc");
  run(40104, 1);
  EXPECT_EQ(qv::guikit::status_bar_text(8), "zq2k ended with status 3");
}

TEST_F(RefinementRun, RunAfterProgramsInTheirOrder) {
  auto& s = ss::Launcher_Settings;
  s.r_fourier = s.r_s2006 = s.r_srp = s.r_kvs = s.r_vesta = true;
  fresh({"abc.pcr", "abc.dat", "abc_1.inp", "abc_2.inp", "abc_4.inp", "abc.prf", "abc.kvs", "abc.cif"});
  job("abc");
  const Outcome o = run(40104, 7);
  ASSERT_EQ(o.starts.size(), 7u);
  const std::string vesta = bin("VESTA");
  const std::vector<Argv> want = {{bin("wzq2k"), "abc"},         {bin("fourier"), "abc_1.inp"},
                                  {bin("fourier"), "abc_2.inp"},  {bin("Serapont-2006"), "abc.prf"},
                                  {bin("serapont"), "abc.prf"},  {bin("zq_studio"), "abc.kvs"},
                                  {vesta, "abc.cif"}};
  const auto order = started_order();
  ASSERT_GE(order.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    std::string t = "[";
    for (std::size_t k = 0; k < want[i].size(); ++k) t += (k ? " \"" : "\"") + want[i][k] + "\"";
    EXPECT_EQ(order[order.size() - want.size() + i], t + "]");
  }
  // The refinement and the two Fourier runs are waited for; the viewers not.
  for (const auto& st : o.starts) {
    const bool waited = st.argv[0] == bin("wzq2k") || st.argv[0] == bin("fourier");
    EXPECT_EQ(st.waited, waited) << joined(st.argv);
  }
  // The plain Fourier input alone; no result file: nothing, no message.
  s.r_s2006 = s.r_srp = s.r_kvs = s.r_vesta = false;
  fresh({"abc.pcr", "abc.dat", "abc.inp", "abc_1.inp"});
  const Outcome one = run(40104, 2);
  ASSERT_EQ(one.starts.size(), 2u);
  EXPECT_EQ(joined(one.starts[1].argv), joined({bin("fourier"), "abc.inp"}));
  // The plotter after the run with no file of its own (the data in a .uxd
  // file, which it does not take): nothing, no message.
  s.r_fourier = false;
  s.r_s2006 = true;
  fresh({"abc.pcr", "abc.uxd"});
  const Outcome none = run(40104, 2);
  EXPECT_EQ(none.starts.size(), 1u);
  EXPECT_TRUE(none.boxes.empty());
  // VESTA asked for after the run, its setting blank: the box names the
  // setting when the job has a file for it, and nothing is said otherwise.
  s.r_s2006 = false;
  s.r_vesta = true;
  s.VESTA.blank();
  fresh({"abc.pcr", "abc.uxd", "abc.cif"});
  const Outcome blank = run(40104, 2, "answer-box ok\n");
  EXPECT_EQ(blank.starts.size(), 1u);
  ASSERT_EQ(blank.boxes.size(), 1u);
  EXPECT_NE(blank.boxes[0].find("the setting VESTA names no program"), std::string::npos) << blank.boxes[0];
  fresh({"abc.pcr", "abc.uxd"});
  EXPECT_TRUE(run(40104, 1).boxes.empty());
  passed();
}

// The console vector without the prefix runs the real console program on a
// copy of the rutile example, waited for, to its final output.
TEST_F(RefinementRun, ConsoleVectorRunsTheRealProgram) {
  fs::remove(dir / "q" / "zq2k");
  fs::copy_file(QV_ZQ2K, dir / "q" / "zq2k");
  fs::copy_file(fs::path(QV_RUTILE) / "rutile.pcr", work() / "rutile.pcr");
  fs::copy_file(fs::path(QV_RUTILE) / "rutile.dat", work() / "rutile.dat");
  auto& s = ss::Launcher_Settings;
  s.r_zq2k = true;
  s.Refinement_Program = "zq2k";
  s.Prefix.blank();
  job("rutile");
  ASSERT_TRUE(h->load_script(""));
  ls::Launcher_Command(40104);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has(
      "command [\"" + q("zq2k") + "\" \"rutile\" \"rutile\" \"lprompt\"] dir=\"" + work().string() +
      "\" wait=yes -> exit 0"))
      << h->report();
  for (const char* f : {"rutile.out", "rutile.sum", "rutile.prf"}) EXPECT_TRUE(fs::exists(work() / f)) << f;
  EXPECT_NE(read(work() / "rutile.out").find("Rwp"), std::string::npos);
  EXPECT_EQ(qv::guikit::status_bar_text(8).find("ended"), std::string::npos);
  passed();
}

// A job of two patterns names its own data files (its NPATT line): the
// console vector "CODE CODE lprompt" refines them with the real console
// program, also with a file CODE.dat beside them, which is no pattern of the
// job (zq2k read it for pattern 1, or stopped when it was not there).
TEST_F(RefinementRun, ConsoleVectorRefinesAJobOfTwoPatternsOnItsOwnData) {
  fs::remove(dir / "q" / "zq2k");
  fs::copy_file(QV_ZQ2K, dir / "q" / "zq2k");
  auto& s = ss::Launcher_Settings;
  s.r_zq2k = true;
  s.Refinement_Program = "zq2k";
  s.Prefix.blank();
  for (const bool code_dat : {false, true}) {
    SCOPED_TRACE(code_dat ? "two_patterns.dat beside the job" : "the job's files alone");
    fresh({});
    fs::copy_file(QV_TWO_PATTERNS, work() / "two_patterns.pcr");
    for (const char* f : {"two_patterns_1.dat", "two_patterns_2.dat"})
      fs::copy_file(fs::path(QV_RUTILE) / "rutile.dat", work() / f);
    if (code_dat) touch({"two_patterns.dat"});
    job("two_patterns");
    ASSERT_TRUE(h->load_script(""));
    ls::Launcher_Command(40104);
    EXPECT_TRUE(qv::guikit_session::test::transcript_has(
        "command [\"" + q("zq2k") + "\" \"two_patterns\" \"two_patterns\" \"lprompt\"] dir=\"" + work().string() +
        "\" wait=yes -> exit 0"))
        << h->report();
    for (const char* f : {"two_patterns.out", "two_patterns_1.prf", "two_patterns_2.prf"})
      EXPECT_TRUE(fs::exists(work() / f)) << f;
    const std::string out = read(work() / "two_patterns.out");
    EXPECT_NE(out.find("Rwp"), std::string::npos);
    EXPECT_EQ(out.find("two_patterns.dat"), std::string::npos);
    EXPECT_EQ(qv::guikit::status_bar_text(8).find("ended"), std::string::npos);
  }
  passed();
}

// The windowed vector runs the real windowed program, headless, on a copy
// of the rutile example, waited for, to its final output.
TEST_F(RefinementRun, WindowedVectorRunsTheRealProgramHeadless) {
  fs::remove(dir / "bin" / "wzq2k");
  fs::copy_file(QV_WZQ2K, dir / "bin" / "wzq2k");
  fs::copy_file(fs::path(QV_RUTILE) / "rutile.pcr", work() / "rutile.pcr");
  fs::copy_file(fs::path(QV_RUTILE) / "rutile.dat", work() / "rutile.dat");
  const char* display = getenv("DISPLAY");
  const std::string old_display = display ? display : "";
  const char* leaks = getenv("LSAN_OPTIONS");
  const std::string old_leaks = leaks ? leaks : "";
  setenv("GUIKIT_BACKEND", "headless", 1);
  unsetenv("DISPLAY");
  setenv("LSAN_OPTIONS", (std::string("suppressions=") + QV_QT_LEAKS).c_str(), 1);
  ss::Launcher_Settings.Refinement_Program = "wzq2k";
  job("rutile");
  ASSERT_TRUE(h->load_script(""));
  ls::Launcher_Command(40104);
  unsetenv("GUIKIT_BACKEND");
  if (display) setenv("DISPLAY", old_display.c_str(), 1);
  if (leaks) setenv("LSAN_OPTIONS", old_leaks.c_str(), 1);
  else unsetenv("LSAN_OPTIONS");
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("command [\"" + bin("wzq2k") + "\" \"rutile\"] dir=\"" + work().string() +
                                                       "\" wait=yes -> exit 0"))
      << h->report();
  for (const char* f : {"rutile.out", "rutile.sum", "rutile.prf"}) EXPECT_TRUE(fs::exists(work() / f)) << f;
  EXPECT_NE(read(work() / "rutile.out").find("Rwp"), std::string::npos);
  EXPECT_EQ(qv::guikit::status_bar_text(8).find("ended"), std::string::npos);
  passed();
}
