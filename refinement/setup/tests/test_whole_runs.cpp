// Whole runs one after another in one process, as the windowed program and
// a sequential series make them, through the real run driver and every real
// stage: what the data of one run gave its patterns (the sample temperature
// above all, and a data file the reader held) does not reach the next run.
// The job: the tiny rutile job (refinement/run/tests/tiny_job.h) with the
// profile file and the distance file; its data with or without a TEMP line.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run/engine_stages.h"
#include "refinement/run/job_files.h"
#include "refinement/run/run_refinement.h"
#include "refinement/run/sequential.h"
#include "refinement/run/tests/tiny_job.h"
#include "refinement/run/tests/whole_runs.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/stop_request.h"
#include "refinement/run_services/tests/scratch_dir.h"
#include "refinement/setup/observed_step.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;
using run_services_test::slurp;
using run_services_test::write;

namespace {

using run_test::Exit_Called;

// The tiny rutile job with the profile file (Prf 3) and the distance file
// of the phase (Jdi 3).
std::string control_file() {
  run_test::Tiny_Job j;
  j.distances = true;
  j.title = "Rutile, one run after another";
  return run_test::Tiny_Control_File(j);
}

// Its data, with `temp_line` (say "TEMP  250.0") as the third heading line
// when not empty.
std::string ramp_data(const std::string& temp_line = "") { return run_test::Ramp_Data(1.0, temp_line); }

std::string first_line(const fs::path& p) {
  std::istringstream in(slurp(p));
  std::string l;
  std::getline(in, l);
  return l;
}

// The temperature after "TEMP:" on the first line of a profile file.
std::string prf_temperature(const fs::path& p) {
  const std::string l = first_line(p);
  const std::size_t k = l.find("TEMP:");
  return k == std::string::npos ? "no TEMP: in " + l : l.substr(k);
}

// The PARVAL line of the distance file of phase 1 of `code`.
std::string parval_line(const std::string& code) {
  const fs::path p = code + "_1.dis";
  if (!fs::exists(p)) return "no file " + p.string();
  std::istringstream in(slurp(p));
  for (std::string l; std::getline(in, l);)
    if (l.find("PARVAL") != std::string::npos) return l;
  return "no PARVAL line in " + p.string();
}

class WholeRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.enter("runs_");
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    tables::Reset_Job_Controls();
    setup::Temperature_From_File = false;
    setup::Temperature_File_Name.blank();
    run_services::Message_Unit = 6;
    run_test::Start_Whole_Runs(dir_, window_, boxes_);
    run::Set_Sequential_Options_Source({});
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    run::Set_Sequential_Options_Source({});
    setup::Temperature_From_File = false;
    setup::Temperature_File_Name.blank();
    tables::Sequential_Mode = 0;
    runtime::Reset_All_Units();
    scratch_.leave();
  }
  // The job `code` on `data`, as the console program runs one; the exit
  // status when it ended the program, -1 when it returned.
  int run(const std::string& code, const std::string& data) {
    write(code + ".pcr", control_file());
    try {
      if (run::Job_From_Arguments(code, data) == run::Job_Outcome::Refused) return -2;
      run::Run_Refinement(1);
    } catch (const Exit_Called& e) {
      return e.status;
    }
    return -1;
  }
  run_services_test::Scratch_Dir scratch_;
  fs::path dir_;
  std::string window_, boxes_;
};

// A run whose data give 250 K, then one whose data give none, then the
// first again: each shows its own temperature in its profile file, its
// distance file and the pattern's items; the data file of the second run
// gives no run number either.
TEST_F(WholeRuns, EachRunShowsTheTemperatureOfItsOwnData) {
  write("warm.dat", ramp_data("TEMP  250.0"));
  write("plain.dat", ramp_data());
  struct Case {
    std::string code, data, temp, parval;
    int run_number;
  };
  const std::vector<Case> cases = {
      {"warm", "warm.dat", "TEMP:    250.00", "  250.000", 1},
      {"plain", "plain.dat", "TEMP:      0.00", "    0.000", 0},
      {"again", "warm.dat", "TEMP:    250.00", "  250.000", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_EQ(run(c.code, c.data), -1) << boxes_;
    ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
    EXPECT_EQ(prf_temperature(c.code + ".prf"), c.temp);
    const std::string parval = parval_line(c.code);
    EXPECT_TRUE(parval.starts_with(" => PARVAL (Numfile/Temperature): ")) << parval;
    EXPECT_TRUE(parval.ends_with(c.parval)) << parval;
    EXPECT_EQ(observed_data::Pattern_Data(1).Run_Number, c.run_number);
    EXPECT_EQ(observed_data::Pattern_Data(1).NPTS, 101);
  }
}

// A job of two patterns read from one file stops after its first pattern
// was read (the reader kept the file for the second; the stop closed every
// unit): the next job reads its own data file, not the one the reader held.
TEST_F(WholeRuns, AStopBetweenTwoPatternsOfOneFileLeavesNothingForTheNextJob) {
  write("warm.dat", ramp_data("TEMP  250.0"));
  write("plain.dat", ramp_data());
  ASSERT_EQ(run("warm", "warm.dat"), -1) << boxes_;
  auto& names = tables::Run_File_Names;
  tables::Run_Dimensions.NPATT = 2;
  names.Data_File_Name[2] = names.Data_File_Name[1];
  names.Data_File_Ext[2] = names.Data_File_Ext[1];
  observed_data::Read_Pattern_Data(1);
  int status = 0;
  try {
    runtime::Program_Stop(1);
  } catch (const Exit_Called& e) {
    status = e.status;
  }
  ASSERT_EQ(status, 1);

  ASSERT_EQ(run("plain", "plain.dat"), -1) << boxes_;
  ASSERT_EQ(run::Last_LSQ_Error, 0) << boxes_;
  EXPECT_EQ(observed_data::Pattern_Data(1).NPTS, 101);
  EXPECT_EQ(prf_temperature("plain.prf"), "TEMP:      0.00");
}

// A series with a temperature file: each run takes the temperature the file
// gives for its data file (the copies of its profile and distance files show
// it); a later run outside sequential mode whose data give none shows none,
// though the file gives one for its data file.
TEST_F(WholeRuns, ASeriesTemperatureStaysInItsOwnRuns) {
  write("seq.pcr", control_file());
  write("scan1.dat", ramp_data());
  write("scan2.dat", ramp_data());
  write("temps.txt", "scan1.dat TSAMP 11.5\nscan2.dat TSAMP 12.25\nplain.dat TSAMP 99.0\n");
  tables::Sequential_Mode = 1;
  try {
    run::Run_Sequential("seq scan 1 2 yynyn -temp temps.txt");
  } catch (const Exit_Called& e) {
    FAIL() << "the series ended the program with status " << e.status << "\n" << boxes_;
  }
  ASSERT_EQ(run::Last_Sequential_Outcome.runs, 2) << boxes_ << slurp("seq.log");
  ASSERT_EQ(run::Last_Sequential_Outcome.worst_lsq_error, 0) << slurp("seq.log");
  EXPECT_EQ(prf_temperature("scan1.prf"), "TEMP:     11.50");
  EXPECT_EQ(prf_temperature("scan2.prf"), "TEMP:     12.25");
  EXPECT_TRUE(parval_line("scan1").ends_with("   11.500")) << parval_line("scan1");
  EXPECT_TRUE(parval_line("scan2").ends_with("   12.250")) << parval_line("scan2");
  runtime::Close_Unit(34);

  // Back in normal mode, the series' temperature file (still named, with a
  // line for plain.dat) is not read: the run keeps what its data give.
  ASSERT_TRUE(setup::Temperature_From_File);
  tables::Sequential_Mode = 0;
  write("plain.dat", ramp_data());
  ASSERT_EQ(run("plain", "plain.dat"), -1) << boxes_;
  EXPECT_EQ(prf_temperature("plain.prf"), "TEMP:      0.00");
  EXPECT_EQ(slurp("plain.out").find("temperature in the external file"), std::string::npos);
  EXPECT_TRUE(parval_line("plain").ends_with("    0.000")) << parval_line("plain");
}

}  // namespace
