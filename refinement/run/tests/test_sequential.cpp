// Sequential refinement, each run through the run driver on the run's
// fakes: they record each run (code, data file, extension, count) and write
// the files a run leaves besides its listings (the profile file and
// per-phase outputs).
#include "refinement/run/sequential.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/results/final_output.h"
#include "refinement/run/int_format.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/tests/fake_stages.h"
#include "refinement/run_services/run_messages.h"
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

struct Recorded_Run {
  std::string code, data, ext;
  int count = 0;
};

struct Fake_Run {
  std::vector<Recorded_Run> runs;
  int phases = 1;
  // Called inside the fake run after the files are written.
  std::function<void()> during;
};

Fake_Run& fake() {
  static Fake_Run f;
  return f;
}

// Each run of the series goes through the real run driver with the run's
// fakes in its stage table: the reading records the run (code, data file,
// extension, count) and sets the job's size, the final output writes the
// files a run leaves besides the listings (the profile file and per-phase
// outputs).
void record_run() {
  auto& names = tables::Run_File_Names;
  Recorded_Run r{std::string(names.File_Code().trimmed()), std::string(names.Data_File_Name[1].trimmed()),
                 std::string(names.Data_File_Ext[1].trimmed()), tables::Job_Controls.Sequential_Count};
  fake().runs.push_back(r);
  tables::Job_Controls.Nph = fake().phases;
  tables::Run_Dimensions.NPATT = 1;
}

void write_run_files() {
  const Recorded_Run& r = fake().runs.back();
  tables::Pattern_Statistics[1].A.Chi2 = 1.5f + static_cast<float>(fake().runs.size());
  run_services::Write_Message(" => run of " + r.data);  // to the log: Message_Unit is 34
  write(r.code + ".prf", "from " + r.data);
  for (int ph = 1; ph <= fake().phases; ++ph) {
    const std::string p = std::to_string(ph);
    write(r.code + p + ".hkl", "hkl " + p + " of " + r.data);
    write(r.code + p + ".mic", "mic");
    write(r.code + "_strain_" + p + ".str", "str");
    write(r.code + "_size_" + p + ".siz", "siz");
    write(r.code + "_" + p + ".dis", "dis");
  }
  if (fake().during) fake().during();
}

}  // namespace

namespace {

class Sequential : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.enter("seq_");
    fake() = {};
    run_test::Reset_Fakes();
    run_test::fakes().read = record_run;
    run_test::fakes().final_output = write_run_files;
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    tables::Sequential_Mode = 1;
    setup::Temperature_From_File = false;
    setup::Temperature_File_Name.blank();
    results::Keep_Calc_Patterns = false;
    run_services::Message_Unit = 6;
    run::Set_Sequential_Options_Source({});
    write("job.pcr", "the starting control file\n");
  }
  void TearDown() override {
    runtime::Close_Unit(34);
    run::Set_Sequential_Options_Source({});
    scratch_.leave();
  }
  static void touch(const std::string& name) { write(name, "data of " + name); }
  std::vector<std::string> run_data() const {
    std::vector<std::string> v;
    for (const auto& r : fake().runs) v.push_back(r.data + r.ext);
    return v;
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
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
    fake() = {};
    Recording_Sink sink;
    run::Run_Sequential(c.command);
    EXPECT_EQ(run_data(), c.runs);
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
  EXPECT_TRUE(fake().runs.empty());
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "Abnormal end... Illegal format of data files' names!: scan05.dat");
  EXPECT_NE(sink.window.find("\r\n  Initial file name: scan5.dat\r\n"), std::string::npos) << sink.window;
}

TEST_F(Sequential, CommandTextFields) {
  for (const char* f : {"scan1.xy", "scan2.xy", "scan3.xy"}) touch(f);
  {
    Recording_Sink sink;
    run::Run_Sequential("job scan.xy 1 3 y n y n n");
    ASSERT_EQ(fake().runs.size(), 3u);
    EXPECT_EQ(fake().runs[0].ext, ".xy");
    EXPECT_EQ(fake().runs[0].count, 0);
    EXPECT_EQ(tables::Sequential_Save_Options, (std::array<bool, 5>{true, false, true, false, false}));
    EXPECT_FALSE(setup::Temperature_From_File);
    EXPECT_FALSE(results::Keep_Calc_Patterns);
    // PRF and MIC/STR/SIZ copies under the data file's name, no HKL or DIS.
    EXPECT_EQ(slurp("scan2.prf"), "from scan2");
    EXPECT_TRUE(fs::exists("scan3_1.mic") && fs::exists("scan3_strain_1.str") && fs::exists("scan3_size_1.siz"));
    EXPECT_FALSE(fs::exists("scan1_1.hkl") || fs::exists("scan1_1.dis"));
    // The listings go after each run.
    EXPECT_FALSE(fs::exists("job.out") || fs::exists("job.sum"));
  }
  for (const char* f : {"scan1.dat", "scan2.dat", "scan3.dat"}) touch(f);
  fake() = {};
  {
    Recording_Sink sink;
    run::Run_Sequential("job scan 1 3 yyyyy 100 -temp t.dat");
    ASSERT_EQ(fake().runs.size(), 3u);
    EXPECT_EQ(fake().runs[0].count, 100);
    EXPECT_EQ(tables::Job_Controls.Sequential_Count, 103);
    EXPECT_TRUE(results::Keep_Calc_Patterns);
    EXPECT_TRUE(setup::Temperature_From_File);
    EXPECT_EQ(setup::Temperature_File_Name.trimmed(), "t.dat");
    EXPECT_NE(sink.window.find(" => Number of processed files:       3"), std::string::npos);
    EXPECT_NE(sink.window.find(" => Normal end...Details in job.log file"), std::string::npos);
  }
  // A later series without -temp takes the temperature from the control file again.
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1");
  EXPECT_FALSE(setup::Temperature_From_File);
  // -temp right after the numbers is not read as five option characters.
  run::Run_Sequential("job scan 1 1 -temp  temps.dat");
  EXPECT_EQ(tables::Sequential_Save_Options, (std::array<bool, 5>{}));
  EXPECT_TRUE(setup::Temperature_From_File);
  EXPECT_EQ(setup::Temperature_File_Name.trimmed(), "temps.dat");
}

TEST_F(Sequential, LogAndCopies) {
  for (const char* f : {"scan5.dat", "scan6.dat"}) touch(f);
  fake().phases = 12;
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
  EXPECT_NE(log.find(" => run of scan5\n"), std::string::npos);  // the run's messages
  EXPECT_NE(log.find(std::string(80, '-')), std::string::npos);
  EXPECT_EQ(slurp("scan5.prf"), "from scan5");
  EXPECT_EQ(slurp("scan5_1.hkl"), "hkl 1 of scan5");
  EXPECT_EQ(slurp("scan5_10.hkl"), "hkl 10 of scan5");
  EXPECT_EQ(slurp("scan6_12.hkl"), "hkl 12 of scan6");
  EXPECT_TRUE(fs::exists("scan5_1.dis") && fs::exists("scan6_12.dis"));
  EXPECT_EQ(slurp("job_init_save.pcr"), "the starting control file\n");
  // The processing line: ": Chi2 = " from column 70 and the value in G12.3.
  const std::string line = " => ## Quorvane processing scan5.dat";
  const std::size_t at = sink.window.find(line);
  ASSERT_NE(at, std::string::npos) << sink.window;
  const std::string whole = sink.window.substr(at, sink.window.find('\r', at) - at);
  // The window line loses the six leading blanks and gains " => ".
  EXPECT_EQ(whole, line + std::string(69 - 6 + 4 - line.size(), ' ') + ": Chi2 = " + "    2.50");
}

TEST_F(Sequential, RestartKeepsTheFirstSavedStart) {
  touch("scan1.dat");
  write("job_init_save.pcr", "the original start\n");
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1");
  EXPECT_EQ(slurp("job_init_save.pcr.bak"), "the original start\n");
  EXPECT_EQ(slurp("job_init_save.pcr"), "the starting control file\n");
  const std::string log = slurp("job.log");
  EXPECT_NE(log.find("job_init_save.pcr is kept as job_init_save.pcr.bak"), std::string::npos) << log;
  // A second start from the same file leaves the .bak alone.
  write("job_init_save.pcr.bak", "kept");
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
  write("j;b$(touch_x).pcr", "start");
  touch("d;b$(touch_x)1.dat");
  {
    Recording_Sink sink;
    run::Run_Sequential("j;b$(touch_x) d;b$(touch_x) 1 1 y");
  }
  ASSERT_EQ(fake().runs.size(), 1u);
  EXPECT_EQ(slurp("d;b$(touch_x)1.prf"), "from d;b$(touch_x)1");
  EXPECT_TRUE(fs::exists("j;b$(touch_x)_init_save.pcr"));
  EXPECT_FALSE(fs::exists("touch_x") || fs::exists("j;b$(touch_x).out"));
  fake() = {};
  const std::string code = "a;b $(touch x)";
  write(code + ".pcr", "start");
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
  ASSERT_EQ(fake().runs.size(), 1u);
  EXPECT_EQ(fake().runs[0].code, code);
  EXPECT_EQ(slurp(code + "1.prf"), "from " + code + "1");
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
    EXPECT_TRUE(fake().runs.empty());
  }
  {
    Recording_Sink sink;
    run::Set_Sequential_Options_Source([](run::Sequential_Options& o) {
      o.data_code = "scan";
      o.first = o.last = 1;
    });
    run::Run_Sequential("");
    EXPECT_TRUE(sink.window.empty());
    EXPECT_TRUE(fake().runs.empty());
  }
  EXPECT_FALSE(fs::exists(".log") || fs::exists("job.log"));
  EXPECT_FALSE(fs::exists("job_init_save.pcr"));
}

TEST_F(Sequential, LogThatCannotBeOpenedRunsNothing) {
  touch("scan1.dat");
  fs::create_directory("job.log");
  Recording_Sink sink;
  run::Run_Sequential("job scan 1 1");
  EXPECT_TRUE(fake().runs.empty());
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
  EXPECT_TRUE(fake().runs.empty());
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
