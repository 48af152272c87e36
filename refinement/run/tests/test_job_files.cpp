#include "refinement/run/job_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using run_services_test::Recording_Sink;
namespace fs = std::filesystem;

namespace {

class JobFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) /
           ("job_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Directory_Separator = "/";
    run::Job_Directory = dir_.string() + "/";
  }
  void TearDown() override {
    fs::current_path(home_);
    fs::remove_all(dir_);
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    run::Job_Directory.blank();
  }
  static void write(const fs::path& p, const std::string& text = "x\n") { std::ofstream(p, std::ios::binary) << text; }
  static std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string code() { return std::string(tables::Run_File_Names.File_Code().trimmed()); }
  static std::string data() { return std::string(tables::Run_File_Names.Data_File_Name[1].trimmed()); }
  static std::string ext() { return std::string(tables::Run_File_Names.Data_File_Ext[1].trimmed()); }
  fs::path home_, dir_;
};

}  // namespace

TEST_F(JobFiles, SplitFilePath) {
  runtime::Fixed_Text<20> name, dir;
  EXPECT_TRUE(run::Split_File_Path("/a/b/job.pcr  ", name, dir));
  EXPECT_EQ(name.trimmed(), "job.pcr");
  EXPECT_EQ(dir.trimmed(), "/a/b/");
  EXPECT_TRUE(run::Split_File_Path("job.pcr", name, dir));
  EXPECT_EQ(name.trimmed(), "job.pcr");
  EXPECT_TRUE(dir.is_blank());
  // The path may be the name's own text.
  runtime::Fixed_Text<20> same("d/x y.dat");
  EXPECT_TRUE(run::Split_File_Path(same.view(), same, dir));
  EXPECT_EQ(same.trimmed(), "x y.dat");
  EXPECT_EQ(dir.trimmed(), "d/");
  // Too long for its text: refused, nothing changed.
  EXPECT_FALSE(run::Split_File_Path("/dir/" + std::string(30, 'n'), name, dir));
  EXPECT_EQ(name.trimmed(), "job.pcr");
  EXPECT_EQ(run::Without_Quotes("\"my job\".pcr"), "my job.pcr");
  EXPECT_EQ(run::Without_Quotes("  \"my job\""), "my job");
  EXPECT_EQ(run::Without_Quotes("a\"b"), "a\"b");  // a quote inside a name is part of it
  EXPECT_EQ(run::Without_Quotes("\"ab"), "\"ab");
  EXPECT_EQ(run::Without_Quotes("job"), "job");
}

TEST_F(JobFiles, CodeFromTheFirstArgument) {
  write("scan.dat");
  const struct {
    const char* arg;
    const char* code;
  } cases[] = {
      {"job.PCR", "job"}, {"job.Pcr", "job"}, {"job.PCr", "job"}, {"job.pcr", "job"},
      {"job.pCR", "job.pCR"}, {"job.pcrx", "job.pcrx"}, {"\"job.pcr\"", "job"}, {"job", "job"},
  };
  for (const auto& c : cases) {
    Recording_Sink sink;
    run::Job_Directory = dir_.string() + "/";
    run::Job_From_Arguments(c.arg, "scan.dat");
    EXPECT_EQ(code(), c.code) << c.arg;
    // No control file here: the box names the file looked for.
    ASSERT_EQ(sink.boxes.size(), 1u) << c.arg;
    EXPECT_EQ(sink.boxes[0].title, "Error Message");
    EXPECT_EQ(sink.boxes[0].text, "! Error opening the " + std::string(c.code) + ".pcr file !");
  }
}

TEST_F(JobFiles, AFullPathNamesTheJobDirectory) {
  fs::create_directories(dir_ / "abs" / "dir");
  write(dir_ / "abs" / "dir" / "job.pcr", "COMM\n");
  write(dir_ / "abs" / "dir" / "job.dat");
  Recording_Sink sink;
  const std::string full = (dir_ / "abs" / "dir" / "job.pcr").string();
  EXPECT_EQ(run::Job_From_Arguments(full, std::nullopt), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(run::Job_Directory.trimmed(), (dir_ / "abs" / "dir").string() + "/");
  EXPECT_EQ(fs::current_path(), dir_ / "abs" / "dir");
  EXPECT_EQ(code(), "job");
  EXPECT_EQ(data(), "job");
  EXPECT_EQ(ext(), ".dat");
  EXPECT_TRUE(sink.boxes.empty());
  // A relative argument is taken in the job directory.
  fs::create_directories(dir_ / "sub");
  write(dir_ / "sub" / "other.pcr", "COMM\n");
  run::Job_Directory = dir_.string() + "/";
  run::Job_From_Arguments("sub/other.pcr", std::nullopt);
  EXPECT_EQ(run::Job_Directory.trimmed(), (dir_ / "sub").string() + "/");
  EXPECT_EQ(code(), "other");
}

TEST_F(JobFiles, DataFileFromTheSecondArgumentOrTheSearch) {
  write("job.pcr", "COMM a job\n! comment\n");
  Recording_Sink sink;
  // Given, and present (or its .int is): no search.
  write("scan.xrdml");
  EXPECT_EQ(run::Job_From_Arguments("job", "scan.xrdml"), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(data(), "scan");
  EXPECT_EQ(ext(), ".xrdml");
  // Found as its .int, the name is that of the file read, with a given
  // extension or without one (it was other.dat, a file that is not there,
  // in the listings and the rewritten control file).
  write("other.int");
  for (const char* given : {"  \"other\"", "other", "other.dat"}) {
    EXPECT_EQ(run::Job_From_Arguments("job", given), run::Job_Outcome::Data_Settled) << given;
    EXPECT_EQ(data(), "other") << given;
    EXPECT_EQ(ext(), ".int") << given;
  }
  // Beside other.dat, other.dat is the file.
  write("other.dat");
  EXPECT_EQ(run::Job_From_Arguments("job", "other"), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(ext(), ".dat");
  fs::remove("other.dat");
  // Given but missing, with or without an extension: missing, named as it
  // was looked for; no file of the code stands in for it.
  write("job1.int");
  write("job.dat");
  const std::string here = std::string(run::Job_Directory.trimmed());
  const struct {
    const char* arg;
    std::string told;
  } missing[] = {
      {"missing.dat", here + "missing.dat"},
      {"missing.xys", here + "missing.xys"},
      {"missing", here + "missing (tried .dat, .uxd, .int, 1.int, .udf, .csv, .xrdml, .xys)"},
      {"/no/such/dir/scan.int", "/no/such/dir/scan.int"},
  };
  for (const auto& m : missing) {
    EXPECT_EQ(run::Job_From_Arguments("job", m.arg), run::Job_Outcome::Data_Missing) << m.arg;
    EXPECT_EQ(run::Missing_Data_File, m.told);
    EXPECT_EQ(run::Missing_Data_Message(),
              "! The data file named on the command line does not exist: " + m.told + " !");
  }
  // Without an extension the name is looked for as the code is: the code
  // itself (the launcher's "CODE CODE") finds job.dat; scan2, neither
  // scan2.dat nor scan2.int, is found as scan2.xys.
  EXPECT_EQ(run::Job_From_Arguments("job", "job"), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(data(), "job");
  EXPECT_EQ(ext(), ".dat");
  EXPECT_TRUE(run::Missing_Data_File.empty());
  write("scan2.xys");
  EXPECT_EQ(run::Job_From_Arguments("job", "scan2"), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(data(), "scan2");
  EXPECT_EQ(ext(), ".xys");
  fs::remove("job.dat");
  // No data named: the search by the code.
  EXPECT_EQ(run::Job_From_Arguments("job", std::nullopt), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(data(), "job");
  EXPECT_EQ(ext(), ".int");
  // The search's order: .dat before .uxd before 1.int.
  write("job.uxd");
  EXPECT_EQ(run::Job_From_Arguments("job", std::nullopt), run::Job_Outcome::Data_Settled);
  EXPECT_EQ(ext(), ".uxd");
  // Nothing at all: the caller must ask.
  fs::remove("job.uxd");
  fs::remove("job1.int");
  EXPECT_EQ(run::Job_From_Arguments("job", std::nullopt), run::Job_Outcome::Data_Needed);
  EXPECT_TRUE(sink.boxes.empty());
  // Too long: refused with a box naming the limit.
  EXPECT_EQ(run::Job_From_Arguments("job", "scan." + std::string(7, 'x')), run::Job_Outcome::Refused);
  EXPECT_EQ(run::Job_From_Arguments(std::string(600, 'j'), std::nullopt), run::Job_Outcome::Refused);
  ASSERT_EQ(sink.boxes.size(), 2u);
  EXPECT_NE(sink.boxes[0].text.find("longer than 6"), std::string::npos);
  EXPECT_NE(sink.boxes[1].text.find("longer than 512"), std::string::npos);
}

TEST_F(JobFiles, ControlFileScanSettlesMultiPatternJobs) {
  Recording_Sink sink;
  const struct {
    const char* pcr;
    bool multi;
    const char* data;
  } cases[] = {
      {"COMM\nNPATT 2 1 1\n", true, ""},
      {"COMM\n! Job Npr\n!Job Npr Nph\n   3  5 1\n", true, "job"},
      {"COMM\n!Job Npr\n  -2 5\n", true, "job"},
      {"COMM\n!Job Npr\n   0 5\n", false, ""},
      {"COMM\n!Job\nxyz\n", false, ""},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\nNPATT 2\n", false, ""},  // beyond ten lines
      {"\x01\x02\xff", false, ""},
  };
  for (const auto& c : cases) {
    tables::Reset_Run_File_Names();
    write("job.pcr", c.pcr);
    write("job.dat");
    run::Job_From_Arguments("job", std::nullopt);
    EXPECT_EQ(tables::Multi_Pattern_Sequential, c.multi) << c.pcr;
    if (c.multi) EXPECT_EQ(data(), c.data) << c.pcr;
    else EXPECT_EQ(data(), "job") << c.pcr;  // found by the search
  }
  EXPECT_TRUE(sink.boxes.empty());
}

// A pattern calculation (Job 2 or 3) reads no data file: a data name given
// on the command line names its outputs, and it is no fault that no such
// file exists (the CIF example calculates calc.pcr as "zq2k calc calc.dat").
TEST_F(JobFiles, APatternCalculationNeedsNoDataFile) {
  Recording_Sink sink;
  for (const char* job : {"   2  7 1\n", "  -3  5 1\n"}) {
    write("calc.pcr", std::string("COMM a calculation\n!Job Npr Nph\n") + job);
    for (const char* arg : {"calc.dat", "calc", "other.xys"}) {
      tables::Reset_Run_File_Names();
      EXPECT_EQ(run::Job_From_Arguments("calc", arg), run::Job_Outcome::Data_Settled) << job << arg;
      EXPECT_TRUE(run::Missing_Data_File.empty()) << job << arg;
    }
  }
  EXPECT_TRUE(sink.boxes.empty());
}

// A job of several patterns names its data files in the control file: its
// code as the data argument (the launcher's "CODE CODE lprompt") reads
// them, also when a file CODE.dat lies beside it; another file named is read
// for pattern 1; a file named that is not there is refused before the run,
// as for a job of one pattern.
TEST_F(JobFiles, DataArgumentOfAJobOfSeveralPatterns) {
  Recording_Sink sink;
  write("two.pcr", "COMM two patterns\nNPATT 2 1 1\n");
  write("other.xys");
  const std::string here = std::string(run::Job_Directory.trimmed());
  const struct {
    const char* arg;
    bool code_dat;  // two.dat lies beside the job
    run::Job_Outcome outcome;
    bool from_command_line;
    const char* data;
    std::string missing;
  } cases[] = {
      {"two", false, run::Job_Outcome::Data_Settled, false, "", ""},
      {"two", true, run::Job_Outcome::Data_Settled, false, "", ""},
      {"\"two\"", false, run::Job_Outcome::Data_Settled, false, "", ""},
      {"two.dat", true, run::Job_Outcome::Data_Settled, true, "two", ""},
      {"other.xys", false, run::Job_Outcome::Data_Settled, true, "other", ""},
      {"two.dat", false, run::Job_Outcome::Data_Missing, true, "two", here + "two.dat"},
      {"nosuch", false, run::Job_Outcome::Data_Missing, true, "nosuch",
       here + "nosuch (tried .dat, .uxd, .int, 1.int, .udf, .csv, .xrdml, .xys)"},
  };
  for (const auto& c : cases) {
    tables::Reset_Run_File_Names();
    fs::remove("two.dat");
    if (c.code_dat) write("two.dat");
    EXPECT_EQ(run::Job_From_Arguments("two", c.arg), c.outcome) << c.arg;
    EXPECT_TRUE(tables::Multi_Pattern_Sequential) << c.arg;
    EXPECT_EQ(tables::Data_File_From_Command_Line, c.from_command_line) << c.arg;
    EXPECT_EQ(data(), c.data) << c.arg;
    EXPECT_EQ(run::Missing_Data_File, c.missing) << c.arg;
  }
  EXPECT_TRUE(sink.boxes.empty());
}

TEST_F(JobFiles, ChosenControlFileScan) {
  const std::string head = "! Error reading the job.pcr file: ";
  const struct {
    const char* file;
    int job;
    bool multi;
    std::string box;  // blank: none
  } cases[] = {
      {"COMM title\n! comment\n  0  5  1\n", 0, false, ""},
      {"COMM title\nNPATT 2 1 1\nW_PAT 1 1\n!Job\n  2 5\n", 2, true, ""},
      // No job line: the previous type stays.
      {"COMM title\n! comment\n", 2, false,
       head + "line 3: the file ends before its job line (the first line after the title that is no comment, NPATT or "
              "W_PAT line) !"},
      {"", 2, false, head + "line 1, its title: the file ends !"},
      {"COMM\n\x01\xff\n", 2, false, head + "line 2, its job line \"??\": the first value is not the job type (an integer) !"},
      {"junk\nhello world\n", 2, false,
       head + "line 2, its job line \"hello world\": the first value is not the job type (an integer) !"},
      {"COMM\n  -3 1\n", -3, false, ""},
  };
  for (const auto& c : cases) {
    Recording_Sink sink;
    write("job.pcr", c.file);
    tables::Run_File_Names.File_Code() = "job.pcr";
    EXPECT_EQ(run::Scan_Chosen_Control_File(), c.job) << c.file;
    EXPECT_EQ(tables::Multi_Pattern_Sequential, c.multi) << c.file;
    if (c.box.empty()) {
      EXPECT_TRUE(sink.boxes.empty()) << c.file;
    } else {
      ASSERT_EQ(sink.boxes.size(), 1u) << c.file;
      EXPECT_EQ(sink.boxes[0].text, c.box);
    }
    EXPECT_EQ(code(), "job");
  }
  Recording_Sink sink;
  tables::Run_File_Names.File_Code() = "none.pcr";
  run::Scan_Chosen_Control_File();
  ASSERT_EQ(sink.boxes.size(), 1u);
  EXPECT_EQ(sink.boxes[0].text, "! error opening the none.pcr file !");
}

TEST_F(JobFiles, LoadingANewFileKeepsTheOldControlFile) {
  write("job.pcr", "old control file\n");
  write("job.pcr.bak", "older backup\n");
  write("job.new", "refined control file\n");
  Recording_Sink sink;
  tables::Run_File_Names.File_Code() = "job.new";
  EXPECT_TRUE(run::Take_New_Control_File());
  EXPECT_EQ(slurp("job.pcr.bak"), "old control file\n");
  EXPECT_EQ(slurp("job.pcr"), "refined control file\n");
  EXPECT_EQ(code(), "job.pcr");
  EXPECT_EQ(sink.window, " => job.pcr kept as job.pcr.bak, then replaced by a copy of job.new\r\n");
  run::Scan_Chosen_Control_File();
  EXPECT_EQ(code(), "job");
  // A .pcr choice is left alone.
  tables::Run_File_Names.File_Code() = "job.pcr";
  EXPECT_TRUE(run::Take_New_Control_File());
  EXPECT_EQ(slurp("job.pcr.bak"), "old control file\n");
}
