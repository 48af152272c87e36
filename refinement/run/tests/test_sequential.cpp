// Sequential refinement, each run a whole real run of a tiny job (rutile
// against a ramp of counts, tiny_job.h). What each run did is read from what
// it leaves: the log (the data file each run read, the control file), the
// profile, reflection and distance files and their copies, the listings.
#include "refinement/run/sequential.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/results/final_output.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/int_format.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/tests/tiny_job.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/setup/observed_step.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;
using run_services_test::Recording_Sink;
using run_services_test::slurp;
using run_services_test::write;

namespace {

// The texts that follow `head` on the lines of `text` that start with it.
std::vector<std::string> after(const std::string& text, const std::string& head) {
  std::vector<std::string> v;
  for (std::size_t at = text.find("\n" + head); at != std::string::npos; at = text.find("\n" + head, at + 1)) {
    const std::size_t b = at + 1 + head.size();
    v.push_back(text.substr(b, text.find('\n', b) - b));
  }
  return v;
}

// The data files the runs of the last series read, in order (their log).
std::vector<std::string> runs_read(const std::string& code = "job") {
  return after(slurp(code + ".log"), " => Reading intensity file of pattern  1  ");
}

// The "PARVAL" line of a distance file: the run's number in the series
// (counted from 1) and the sample's temperature.
std::string parval(const std::string& dis) {
  const std::vector<std::string> v = after(slurp(dis), " => PARVAL (Numfile/Temperature): ");
  return v.empty() ? std::string("(none)") : v[0];
}

// The observed count at 11 degrees in a profile file (the ramp times its
// factor gives 10 * factor there); -1 when there is none.
double observed_at_11(const std::string& prf) {
  const std::string t = slurp(prf);
  const std::size_t at = t.find("\n     11.0000\t");
  return at == std::string::npos ? -1.0 : std::stod(t.substr(at + 14));
}

class Sequential : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.enter("seq_");
    run::Install_Engine_Stages();
    run_services::Stop_Request_Check_On = false;
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    tables::Sequential_Mode = 1;
    tables::Platform_Tag = "UNIX";
    tables::OS_Tag = "LIN";
    tables::Directory_Separator = "/";
    setup::Temperature_From_File = false;
    setup::Temperature_File_Name.blank();
    results::Keep_Calc_Patterns = false;
    run_services::Message_Unit = 6;
    run::Set_Sequential_Options_Source({});
    start_ = run_test::Tiny_Control_File({});
    write("job.pcr", start_);
  }
  void TearDown() override {
    runtime::Close_Unit(34);
    runtime::Reset_All_Units();
    run::Set_Sequential_Options_Source({});
    scratch_.leave();
  }
  // Data file `name`: the ramp of counts times `factor`.
  static void touch(const std::string& name, double factor = 1.0) { write(name, run_test::Ramp_Data(factor)); }
  // The job of the series from here on.
  void use_job(const run_test::Tiny_Job& j) {
    start_ = run_test::Tiny_Control_File(j);
    write("job.pcr", start_);
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
  std::string start_;  // the starting control file
};

TEST_F(Sequential, NamingSchemesAndOrder) {
  struct Case {
    std::vector<std::string> files;
    std::string command;
    std::vector<std::string> runs;
  };
  const std::vector<Case> cases = {
      {{"scan5.dat", "scan6.dat", "scan7.dat", "scan8.dat", "scan9.dat", "scan10.dat", "scan11.dat", "scan12.dat"},
       "job scan 5 12",
       {"scan5.dat", "scan6.dat", "scan7.dat", "scan8.dat", "scan9.dat", "scan10.dat", "scan11.dat", "scan12.dat"}},
      {{"scan005.dat", "scan006.dat", "scan007.dat", "scan008.dat", "scan009.dat", "scan010.dat", "scan011.dat",
        "scan012.dat"},
       "job scan 5 12",
       {"scan005.dat", "scan006.dat", "scan007.dat", "scan008.dat", "scan009.dat", "scan010.dat", "scan011.dat",
        "scan012.dat"}},
      {{"scan3.dat", "scan4.dat", "scan5.dat"}, "job scan 5 3", {"scan5.dat", "scan4.dat", "scan3.dat"}},
      {{"scan5.dat", "scan6.dat", "scan8.dat", "scan9.dat"}, "job scan 5 9",
       {"scan5.dat", "scan6.dat", "scan8.dat", "scan9.dat"}},
      {{"scan0.dat", "scan1.dat"}, "job scan 0 1", {"scan0.dat", "scan1.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (e.path().filename() != "job.pcr") fs::remove_all(e.path());
    }
    for (const auto& f : c.files) touch(f);
    Recording_Sink sink;
    run::Run_Sequential(c.command);
    EXPECT_EQ(runs_read(), c.runs);
    // One processing line per run, and the count of runs.
    std::size_t lines = 0;
    for (std::size_t at = sink.window.find("## Quorvane processing"); at != std::string::npos;
         at = sink.window.find("## Quorvane processing", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, c.runs.size());
    EXPECT_NE(sink.window.find(" => Number of processed files:" + runtime::Format_Text("(i8)", {int(c.runs.size())})),
              std::string::npos)
        << sink.window;
    EXPECT_EQ(run::Last_Sequential_Outcome.runs, static_cast<int>(c.runs.size()));
  }
}

TEST_F(Sequential, NoFileUnderAnyNamingRunsNothing) {
  Recording_Sink sink;
  run::Run_Sequential("job scan 5 12");
  EXPECT_TRUE(runs_read().empty());
  EXPECT_FALSE(fs::exists("job.out"));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "Abnormal end... Illegal format of data files' names!: scan05.dat");
  EXPECT_NE(sink.window.find("\r\n  Initial file name: scan5.dat\r\n"), std::string::npos) << sink.window;
}

TEST_F(Sequential, CommandTextFields) {
  // Each run leaves the distance file of its phase.
  use_job({.distances = true});
  for (int k = 1; k <= 3; ++k) touch("scan" + std::to_string(k) + ".xy", k);
  // The microstructure files, which only a job with a resolution file and
  // size and strain models writes, are left as such a run leaves them.
  for (const char* f : {"job1.mic", "job_strain_1.str", "job_size_1.siz"}) write(f, f);
  {
    Recording_Sink sink;
    run::Run_Sequential("job scan.xy 1 3 y n y n n");
    EXPECT_EQ(runs_read(), (std::vector<std::string>{"scan1.xy", "scan2.xy", "scan3.xy"}));
    // The series counts its runs from 0: the last run was number 3; its
    // data give no temperature.
    EXPECT_EQ(parval("job_1.dis"), "        3     0.000");
    EXPECT_EQ(tables::Job_Controls.Sequential_Count, 3);
    EXPECT_EQ(tables::Sequential_Save_Options, (std::array<bool, 5>{true, false, true, false, false}));
    EXPECT_FALSE(setup::Temperature_From_File);
    EXPECT_FALSE(results::Keep_Calc_Patterns);
    // PRF and MIC/STR/SIZ copies under the data file's name, no HKL or DIS
    // (though each run wrote its DIS).
    EXPECT_EQ(observed_at_11("scan2.prf"), 20.0);
    EXPECT_EQ(slurp("scan3.prf"), slurp("job.prf"));
    EXPECT_TRUE(fs::exists("scan3_1.mic") && fs::exists("scan3_strain_1.str") && fs::exists("scan3_size_1.siz"));
    EXPECT_TRUE(fs::exists("job_1.dis"));
    EXPECT_FALSE(fs::exists("scan1_1.hkl") || fs::exists("scan1_1.dis"));
    // The listings go after each run.
    EXPECT_FALSE(fs::exists("job.out") || fs::exists("job.sum"));
  }
  for (int k = 1; k <= 3; ++k) touch("scan" + std::to_string(k) + ".dat", k);
  write("t.dat", "scan1.dat  TSAMP 150.5\nscan2.dat  TSAMP 200\nscan3.dat  TSAMP 250\n");
  {
    Recording_Sink sink;
    run::Run_Sequential("job scan 1 3 yyyyy 100 -temp t.dat");
    EXPECT_EQ(runs_read(), (std::vector<std::string>{"scan1.dat", "scan2.dat", "scan3.dat"}));
    // The count of the command text is that of the first run; each run
    // took its temperature from the file.
    EXPECT_EQ(parval("scan1_1.dis"), "      101   150.500");
    EXPECT_EQ(parval("scan3_1.dis"), "      103   250.000");
    EXPECT_EQ(tables::Job_Controls.Sequential_Count, 103);
    EXPECT_TRUE(results::Keep_Calc_Patterns);
    EXPECT_TRUE(setup::Temperature_From_File);
    EXPECT_EQ(setup::Temperature_File_Name.trimmed(), "t.dat");
    EXPECT_NE(sink.window.find(" => Number of processed files:       3"), std::string::npos);
    EXPECT_NE(sink.window.find(" => Normal end...Details in job.log file"), std::string::npos);
  }
  // A later series without -temp takes the temperature from the control file
  // again: none here, not the 150.5 of the last series' file for scan1.dat.
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1");
  EXPECT_FALSE(setup::Temperature_From_File);
  EXPECT_EQ(parval("job_1.dis"), "        1     0.000");
  // -temp right after the numbers is not read as five option characters.
  run::Run_Sequential("job scan 1 1 -temp  temps.dat");
  EXPECT_EQ(tables::Sequential_Save_Options, (std::array<bool, 5>{}));
  EXPECT_TRUE(setup::Temperature_From_File);
  EXPECT_EQ(setup::Temperature_File_Name.trimmed(), "temps.dat");
}

TEST_F(Sequential, LogAndCopies) {
  // Twelve phases, each with its reflection and distance files.
  use_job({.phases = 12, .matching = true, .distances = true});
  touch("scan5.dat", 5);
  touch("scan6.dat", 6);
  Recording_Sink sink;
  run::Run_Sequential("job scan 5 6 yyyyy");
  const std::string log = slurp("job.log");
  const std::string stars = "        " + std::string(58, '*');
  EXPECT_EQ(log.substr(0, 2 + stars.size() + 1), "\n\n" + stars + "\n");
  EXPECT_NE(log.find("\n                     L O G   F I L E\n"), std::string::npos);
  EXPECT_NE(log.find("\n => Analysis of data files of code: scan\n    between  numbers    5 and    6\n"
                     " => The code of the starting *.pcr file is:job\n"),
            std::string::npos)
      << log;
  // The runs' messages.
  EXPECT_NE(log.find("\n => Reading intensity file of pattern  1  scan5.dat\n"), std::string::npos) << log;
  EXPECT_NE(log.find(std::string(80, '-')), std::string::npos);
  // Each copy is the file of its own run and phase.
  EXPECT_EQ(observed_at_11("scan5.prf"), 50.0);
  EXPECT_EQ(slurp("scan6.prf"), slurp("job.prf"));
  EXPECT_EQ(slurp("scan5_1.hkl").rfind(" Pattern#  1 Phase No:   1 Rutile TiO2 1 ", 0), 0u) << slurp("scan5_1.hkl");
  EXPECT_EQ(slurp("scan5_10.hkl").rfind(" Pattern#  1 Phase No:  10 Rutile TiO2 10 ", 0), 0u);
  EXPECT_EQ(slurp("scan6_12.hkl"), slurp("job12.hkl"));
  EXPECT_EQ(slurp("scan6_12.hkl").rfind(" Pattern#  1 Phase No:  12 Rutile TiO2 12 ", 0), 0u);
  EXPECT_EQ(parval("scan5_1.dis"), "        1     0.000");
  EXPECT_EQ(parval("scan6_12.dis"), "        2     0.000");
  EXPECT_EQ(slurp("job_init_save.pcr"), start_);
  // The processing line: ": Chi2 = " from column 70 and the value in G12.3.
  const std::string line = " => ## Quorvane processing scan6.dat";
  const std::size_t at = sink.window.find(line);
  ASSERT_NE(at, std::string::npos) << sink.window;
  const std::string whole = sink.window.substr(at, sink.window.find('\r', at) - at);
  // The window line loses the six leading blanks and gains " => ".
  EXPECT_EQ(whole, line + std::string(69 - 6 + 4 - line.size(), ' ') + ": Chi2 = " +
                       runtime::Format_Text("(g12.3)", {tables::Pattern_Statistics[1].A.Chi2}));
}

TEST_F(Sequential, RestartKeepsTheFirstSavedStart) {
  touch("scan1.dat");
  write("job_init_save.pcr", "the original start\n");
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1");
  EXPECT_EQ(slurp("job_init_save.pcr.bak"), "the original start\n");
  EXPECT_EQ(slurp("job_init_save.pcr"), start_);
  const std::string log = slurp("job.log");
  EXPECT_NE(log.find("job_init_save.pcr is kept as job_init_save.pcr.bak"), std::string::npos) << log;
  // A second start from the same file leaves the .bak alone (the run
  // rewrote the control file: it is put back as it was at the start).
  write("job_init_save.pcr.bak", "kept");
  write("job.pcr", start_);
  run::Run_Sequential("job scan 1 1");
  EXPECT_EQ(slurp("job_init_save.pcr.bak"), "kept");
}

TEST_F(Sequential, FailedCopyIntoReadOnlyTarget) {
  touch("scan1.dat");
  // The target is a directory: no copy can replace it, whoever runs the test.
  fs::create_directory("scan1.prf");
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1 y");
  EXPECT_EQ(run::Last_Sequential_Outcome.failed_file_ops, 1);
  const std::string log = slurp("job.log");
  EXPECT_NE(log.find(" => Copy failed: job.prf -> scan1.prf"), std::string::npos) << log;
  EXPECT_NE(sink.window.find(" => Copies or deletions that failed (each named in the log):       1"),
            std::string::npos)
      << sink.window;
}

TEST_F(Sequential, NamesWithMetacharactersAreFiles) {
  // On the command line a field holds no blank.
  write("j;b$(touch_x).pcr", start_);
  touch("d;b$(touch_x)1.dat");
  {
    Recording_Sink sink;
    run::Run_Sequential("j;b$(touch_x) d;b$(touch_x) 1 1 y");
  }
  EXPECT_EQ(runs_read("j;b$(touch_x)"), std::vector<std::string>{"d;b$(touch_x)1.dat"});
  EXPECT_EQ(slurp("d;b$(touch_x)1.prf"), slurp("j;b$(touch_x).prf"));
  EXPECT_TRUE(fs::exists("j;b$(touch_x)_init_save.pcr"));
  EXPECT_FALSE(fs::exists("touch_x") || fs::exists("j;b$(touch_x).out"));
  const std::string code = "a;b $(touch x)";
  write(code + ".pcr", start_);
  touch(code + "1.dat");
  Recording_Sink sink;
  // The dialog form takes the whole code.
  run::Set_Sequential_Options_Source([&](run::Sequential_Options& o) {
    o.code = code;
    o.data_code = code;
    o.first = o.last = 1;
    o.save = {true, false, false, false, false};
  });
  run::Run_Sequential("");
  EXPECT_EQ(runs_read(code), std::vector<std::string>{code + "1.dat"});
  EXPECT_EQ(after(slurp(code + ".log"), " => Control file *.pcr: "), std::vector<std::string>{code});
  EXPECT_EQ(slurp(code + "1.prf"), slurp(code + ".prf"));
  EXPECT_FALSE(fs::exists(code + ".out"));
  EXPECT_TRUE(fs::exists(code + ".log"));
  EXPECT_FALSE(fs::exists("x"));
}

TEST_F(Sequential, DialogFormCancelAndBlankCode) {
  touch("scan1.dat");
  {
    Recording_Sink sink;
    run::Set_Sequential_Options_Source([](run::Sequential_Options& o) { o.cancelled = true; });
    run::Run_Sequential("");
    EXPECT_EQ(sink.window, "  Sequential run of Quorvane cancelled!\r\n");
    EXPECT_EQ(run::Last_Sequential_Outcome.runs, 0);
  }
  {
    Recording_Sink sink;
    run::Set_Sequential_Options_Source([](run::Sequential_Options& o) {
      o.data_code = "scan";
      o.first = o.last = 1;
    });
    run::Run_Sequential("");
    EXPECT_TRUE(sink.window.empty());
    EXPECT_EQ(run::Last_Sequential_Outcome.runs, 0);
  }
  // No run: no listing or profile was written.
  EXPECT_FALSE(fs::exists("job.out") || fs::exists(".out") || fs::exists("job.prf"));
  EXPECT_FALSE(fs::exists(".log") || fs::exists("job.log"));
  EXPECT_FALSE(fs::exists("job_init_save.pcr"));
}

TEST_F(Sequential, LogThatCannotBeOpenedRunsNothing) {
  touch("scan1.dat");
  fs::create_directory("job.log");
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1");
  EXPECT_EQ(run::Last_Sequential_Outcome.runs, 0);
  EXPECT_FALSE(fs::exists("job.out") || fs::exists("job.prf"));
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_NE(sink.boxes[0].text.find("job.log"), std::string::npos);
}

using SequentialDeathTest = Sequential;

TEST_F(SequentialDeathTest, UnusableCommandTextsStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const std::string& text : std::vector<std::string>{"job scan x y", "job", "job scan 1", "job scan -1 3",
                                 "job " + std::string(300, 's') + " 1 2", "job scan 1 2 " + std::string(520, 'y')}) {
    SCOPED_TRACE(text.substr(0, 40));
    EXPECT_EXIT(
        run::Run_Sequential(text),
        ::testing::ExitedWithCode(1), "Quorvane stopped!");
  }
  // The stop came before the log was opened: the child (in this same
  // directory) left neither a log nor a listing.
  EXPECT_FALSE(fs::exists(dir_ / "job.log") || fs::exists(dir_ / "job.out"));
}

TEST(IntFormat, NineFormats) {
  struct Case {
    int n;
    const char* format;
    int digits;
  };
  for (const Case& c : {Case{0, "(a,i9)", 9}, {1, "(a,i1)", 1}, {9, "(a,i1)", 1}, {10, "(a,i2)", 2},
                        {99, "(a,i2)", 2}, {100, "(a,i3)", 3}, {12345, "(a,i5)", 5}, {999999, "(a,i6)", 6},
                        {1000000, "(a,i7)", 7}, {99999999, "(a,i8)", 8}, {100000000, "(a,i9)", 9},
                        {-5, "(a,i9)", 9}}) {
    runtime::Fixed_Text<10> f, g;
    int d = 0;
    run::Get_Int_Format(c.n, f, &d);
    run::Copy_Int_Format(c.n, g);
    EXPECT_EQ(f.trimmed(), c.format) << c.n;
    EXPECT_EQ(g.trimmed(), c.format) << c.n;
    EXPECT_EQ(d, c.digits) << c.n;
  }
}

}  // namespace
