// Write_Final_Output: the order and gates of its steps (the exporters of
// other stages record their calls), the rewrite decision of the control
// file, and a failed save that leaves the control file as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"
#include "refinement/results/final_output.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/structure_exports/scene_file.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using qv::test::Final_Job;

namespace {

// Runs the final output on small made-up jobs and checks which steps ran, in what order, and what
// became of the control file. Control_File gives a test its own folder and opens job.pcr on unit
// 1, while Full_Job adds a job of several patterns and two phases on top of it. The steps are
// followed through a global hook that appends each call as text to a shared trace, so a test calls
// record before the run and clears the hook after it. Switches in the global tables are changed
// between building the job and running the output.
std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The folder is named after the running test, so tests do not meet each other's files. It is wiped
// on construction, because the decision table builds many of these in one test, and a .new file
// left by one combination would spoil the check of the next. The path in code is built from dir,
// so dir must stay declared first.
struct Control_File {
  std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/final_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  std::string code = dir + "/job";
  Control_File() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tables::Run_File_Names.File_Code() = code.c_str();
    reopen();
  }
  void reopen() {
    // The stream is a temporary that is closed at the end of this statement, so the text is on
    // disk before the unit opens the file, which must already exist for status Old.
    std::ofstream(code + ".pcr") << "COMM original control file\n";
    runtime::Open_Unit(1, code + ".pcr", {runtime::File_Status::Old, runtime::File_Action::Read});
  }
  bool exists(const std::string& ext) const { return std::filesystem::exists(code + ext); }
  bool original() const { return file_text(code + ".pcr") == "COMM original control file\n"; }
};

std::vector<std::string> trace;
// Empties the trace and installs the hook. The hook stays installed until a test assigns an empty
// one, and until then further runs would keep adding to the trace.
void record() {
  trace.clear();
  results::Final_Output_Trace = [](const std::string& s) { trace.push_back(s); };
}

// Position of the first call whose text matches in full, arguments included, or -1 if there is
// none. Tests use -1 to show that a step was skipped.
std::ptrdiff_t at(const std::string& call) {
  const auto it = std::find(trace.begin(), trace.end(), call);
  return it == trace.end() ? -1 : it - trace.begin();
}

TEST(RewriteDecision, Table) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // With an initial chi-square of 1.0 the limit is 1.2: 1.19 lies below it, 1.2 is exactly on it
  // and counts as too high, and NaN fails any comparison.
  for (int pcr : {0, 1, 2})
    for (float final_chi2 : {1.19f, 1.2f, nan})
      for (int seq : {0, 1})
        for (int cry : {0, 3})
          for (bool calc : {false, true}) {
            // Job, folder and listings are built anew for each of the 72 combinations, since a
            // redirected save changes Pcr and leaves files behind.
            Final_Job job(20, {});
            Control_File cf;
            test::Listing_Files files;
            tables::Job_Controls.Pcr = pcr;
            tables::Job_Controls.Cry = cry;
            tables::Sequential_Mode = seq;
            bool saved = false;
            const auto outcome = results::Rewrite_Control_File(!calc, 1.0f, final_chi2, saved);
            // Unit 1 is closed before the files are examined and before the next combination wipes
            // the folder and opens the unit again.
            runtime::Close_Unit(1);
            // The comparison has to be written this way round: 1.2 > NaN is false, so a NaN
            // chi-square leads to the redirected save, whereas a test for final >= 1.2 would let
            // it through as normal.
            const bool normal = cry >= 2 || calc || pcr == 2 || 1.2f > final_chi2 || seq == 1;
            const std::string row = std::to_string(pcr) + " " + std::to_string(final_chi2) + " " +
                                    std::to_string(seq) + " " + std::to_string(cry) + " " + std::to_string(calc);
            // Pcr 0 wins over all the other switches: nothing is written, neither job.pcr nor
            // job.new.
            if (pcr == 0) {
              EXPECT_EQ(outcome, results::Rewrite_Outcome::Nothing) << row;
              EXPECT_TRUE(cf.original()) << row;
              EXPECT_FALSE(cf.exists(".new")) << row;
              continue;
            }
            EXPECT_TRUE(saved) << row;
            const bool warn = job.window.find("W A R N I N G!") != std::string::npos;
            if (normal) {
              EXPECT_EQ(outcome, results::Rewrite_Outcome::Normal) << row;
              EXPECT_EQ(tables::Job_Controls.Pcr, pcr) << row;
              // With Pcr 1 the control file itself is rewritten; with Pcr 2 it stays as it was and
              // the new text goes to job.new.
              EXPECT_EQ(cf.original(), pcr == 2) << row;
              EXPECT_EQ(cf.exists(".new"), pcr == 2) << row;
              EXPECT_FALSE(warn) << row;
              EXPECT_TRUE(results::Control_File_Kept_Lines.empty()) << row;
            } else {
              EXPECT_EQ(outcome, results::Rewrite_Outcome::Redirected_New) << row;
              // Only Pcr 1 gets here, since Pcr 2 already counts as normal. The redirected save
              // switches Pcr to 2, and the change stays visible to whatever reads it afterwards.
              EXPECT_EQ(tables::Job_Controls.Pcr, 2) << row;
              EXPECT_TRUE(cf.original()) << row;
              EXPECT_TRUE(cf.exists(".new")) << row;
              // The window drops the blanks around each line. Both chi-squares
              // are given, and kept for the windowed program's box.
              const std::string numbers = " => final(Chi2) = " + std::string(std::isnan(final_chi2) ? "NaN" : "1.2000") +
                                          ", initial(Chi2) = 1.0000 (the Chi2 recorded in the PCR file), "
                                          "1.2*initial(Chi2) = 1.2000";
              EXPECT_NE(job.window.find(" => W A R N I N G!\r\n => Current parameters not saved to the current PCR "
                                        "file: final(Chi2) > 1.2*initial(Chi2)\r\n" + numbers +
                                        "\r\n => Current parameters are saved in a file of extension NEW\r\n"),
                        std::string::npos)
                  << row << job.window;
              ASSERT_EQ(results::Control_File_Kept_Lines.size(), 4u) << row;
              // The kept line lacks the arrow at its start and has one more character at its end
              // than the line in the window, so both differences are evened out before comparing.
              EXPECT_EQ(" =>" + results::Control_File_Kept_Lines[2].substr(0, results::Control_File_Kept_Lines[2].size() - 1),
                        numbers)
                  << row;
              // Both listings hold the four lines after an empty one.
              for (int unit : {7, 8}) {
                const auto out = files.lines(unit);
                ASSERT_EQ(out.size(), 5u) << row << " unit " << unit;
                EXPECT_EQ(out[0], "") << row;
                EXPECT_EQ(out[1], " W A R N I N G!") << row;
                // The listings print the same numbers without the arrow, so its three characters
                // are cut off the expected text.
                EXPECT_EQ(out[3], numbers.substr(3)) << row;
                EXPECT_EQ(out[4], " Current parameters are saved in a file of extension NEW") << row;
              }
            }
          }
  // The mode is global, and a value of 1 would make every later save count as normal, so it is put
  // back to 0.
  tables::Sequential_Mode = 0;
}

TEST(RewriteDecision, InitialChi2) {
  tables::Reset_Job_Data();
  // A very large recorded value is still taken as it stands and does not fall back to the initial
  // chi-square of this run.
  tables::Control_File_Head.Previous_Chi2 = 1.0e8f;  // no comment line in the file
  tables::Job_Controls.Chi2_Initial = 3.0f;
  EXPECT_FLOAT_EQ(results::Initial_Chi2(), 1.0e8f);
  // A recorded value close to zero counts as not given, so the 3.0 set above is returned; the 2.5
  // below is used as it is.
  tables::Control_File_Head.Previous_Chi2 = 5.0e-5f;
  EXPECT_FLOAT_EQ(results::Initial_Chi2(), 3.0f);
  tables::Control_File_Head.Previous_Chi2 = 2.5f;
  EXPECT_FLOAT_EQ(results::Initial_Chi2(), 2.5f);
}

TEST(RewriteDecision, FailedSaveLeavesTheFileAndSaysSo) {
  Final_Job job(20, {});
  Control_File cf;
  test::Listing_Files files;
  // The disk is full: the new text cannot be written.
  runtime::Fail_Writes_Of("job.pcr");  // the last component of the name
  tables::Job_Controls.Pcr = 1;
  // Starts as true, so the check below proves that the call itself reported the failure.
  bool saved = true;
  // The final chi-square 1.0 is well under 1.2 * 10, so the save is not redirected and the attempt
  // really goes to job.pcr, the name whose writes fail.
  results::Rewrite_Control_File(true, 10.0f, 1.0f, saved);
  runtime::Fail_Writes_Of("");
  runtime::Close_Unit(1);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(results::Control_File_Save_Failed);
  EXPECT_TRUE(cf.original());
  EXPECT_NE(job.window.find("The refined values were NOT saved: " + cf.code + ".pcr could not be written"),
            std::string::npos);
  for (int unit : {7, 8}) {
    const auto out = files.lines(unit);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out[1], " => The refined values were NOT saved: " + cf.code + ".pcr could not be written");
    EXPECT_EQ(out[2], " => The previous " + cf.code + ".pcr (if any) is left as it was");
  }
}

// Two patterns (or more: copies of the first), two phases, every switch on.
struct Full_Job {
  Final_Job job{60, {{10.20f, 0.05f, 400.0f, 1, 0, 0}, {10.30f, 0.05f, 300.0f, 1, 1, 0}}};
  Control_File cf;
  test::Listing_Files files;
  // Final_Job builds a single pattern. The constructor widens the pattern arrays to npatt columns,
  // copies pattern 1 into each, and then sets the switches that make the steps of the final output
  // run.
  explicit Full_Job(int npatt = 2) {
    auto& J = tables::Job_Controls;
    J.Nph = 2;
    J.Pcr = 1;
    J.Mat = 1;
    J.Rpa = 1;
    tables::Run_Dimensions.NPATT = npatt;
    // A recorded 10 against a current 1.0 keeps the chi-square under the limit of 12, so the
    // control file is rewritten in place and not redirected to .new.
    tables::Control_File_Head.Previous_Chi2 = 10.0f;
    J.Chi2_Current = 1.0f;
    parameters();
    for (int n = 2; n <= npatt; ++n) tables::Pattern_Tables(n) = tables::Pattern_Tables(1);
    auto& R = dimensions::Refinement_Arrays;
    for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) {
      // The values are copied out before the array is allocated with its new shape, and every
      // column is then filled from column 1 of that copy.
      auto copy = *a;
      a->allocate({60, npatt});
      for (int i = 1; i <= 60; ++i)
        for (int n = 1; n <= npatt; ++n) (*a)(i, n) = copy(i, 1);
    }
    for (auto* a : {&R.IREFS, &R.IHKL, &R.MLT, &R.ICOD}) {
      auto copy = *a;
      a->allocate({2, npatt});
      for (int r = 1; r <= 2; ++r)
        for (int n = 1; n <= npatt; ++n) (*a)(r, n) = copy(r, 1);
    }
    // The second reflection gets a code of its own in every pattern, to go with the one reflection
    // counted for each of the two phases below.
    for (int n = 1; n <= npatt; ++n) R.IREFS(2, n) = reflections::Encode_Reflection_Code(2, 1, 1, 1, 0);
    for (auto* a : {&R.FF, &R.CORR, &R.HALFG, &R.HALFL, &R.GAM, &R.SL_I, &R.DL_I, &R.ASFA, &R.BSFA, &R.FOBS,
                    &R.SIGM, &R.FHASEN}) {
      auto copy = *a;
      a->allocate({2, npatt});
      for (int r = 1; r <= 2; ++r)
        for (int n = 1; n <= npatt; ++n) (*a)(r, n) = copy(r, 1);
    }
    auto refs = R.REFS;
    R.REFS.allocate({2, 6, npatt});
    for (int r = 1; r <= 2; ++r)
      for (int m = 1; m <= 6; ++m)
        for (int n = 1; n <= npatt; ++n) R.REFS(r, m, n) = refs(r, m, 1);
    for (int n = 2; n <= npatt; ++n) cycle::Point_Ranges[static_cast<std::size_t>(n)] = cycle::Point_Ranges[1];
    for (int n = 1; n <= npatt; ++n) {
      auto& P = tables::Pattern_Tables(n);
      P.Ppl = 2;
      // Pattern 1 is the resonant one and the others are plain, so the anomalous step has no pair
      // to work on until a test sets Anm to 1 in pattern 2.
      P.Anm = n == 1 ? -1 : 0;
      P.Fou = 1;
      P.Hkl = 1;
      P.Prf = 3;
      P.Ipr = 2;
      P.Ana = 1;
      P.Res = 0;
      P.Uni = 0;
      for (int k = 1; k <= 2; ++k) {
        auto& pn = tables::Phase_Pattern_Tables(k, n);
        pn.Contribution = 1;
        pn.Npr = 0;
        pn.Nref = 1;
        tables::Phase_Parameters.Value(k, 1, n) = 0.5f;
      }
    }
    // Phase 2 is copied first and changed afterwards. The domains are given to phase 1 only after
    // the copy, so phase 2 does not inherit them, and Jbt 6 stays with phase 2; the trace expects
    // domain scenes for phase 1 and mode structures for phase 2.
    tables::Phase_Tables(2) = tables::Phase_Tables(1);
    tables::Phase_Tables(2).Jbt = 6;
    tables::Phase_Tables(1).N_Domains = 2;
  }
  // Sets up two refined parameters with a unit diagonal. It shows up in the trace as a correlation
  // listing and a parameter table.
  void parameters() {
    auto& R = dimensions::Refinement_Arrays;
    R.RJAC.allocate({2, 2});
    R.NAMPAR.allocate({2});
    R.VX.allocate({2});
    R.VALX.allocate({3}, 0);
    R.SVALX.allocate({3}, 0);
    R.RJAC(1, 1) = R.RJAC(2, 2) = 1.0f;
    tables::Job_Controls.Number_Of_Refined_Parameters = 2;
  }
};

TEST(FinalOutput, OrderAndGates) {
  Full_Job f;
  record();
  results::Write_Final_Output(16);
  results::Final_Output_Trace = {};
  // Steps that must appear in this order; other calls may stand between them. Reflections, Bragg
  // block and profile file are finished for pattern 1 before pattern 2 begins, while the
  // refinement analysis waits until both are done.
  const std::vector<std::string> order = {
      "Write_Point_Pattern_File(1,2,0.000000)",
      "Write_Point_Pattern_File(2,2,0.000000)",
      "Write_Atom_Masses(1)",
      "Write_Control_File(1)",
      "Write_Mode_Structures(2,0)",
      "Write_Domain_Scene_Files(1)",
      "Write_Correlation_Listing",
      "Write_Phase_Reflections(1,1)",
      "Write_Phase_Reflections(1,2)",
      "Write_Bragg_Block(1)",
      "Write_Prf_Format3(1)",
      "Write_Phase_Reflections(2,1)",
      "Write_Bragg_Block(2)",
      "Write_Prf_Format3(2)",
      "Write_Refinement_Analysis(1,2,2)",
      "Write_Refinement_Analysis(2,2,2)",
      "Write_Parameter_Table",
      "Write_Phase_Contributions(1,1,F)",
      "Write_Phase_Contributions(2,2,F)",
      "Write_Array_Dimensions(7)"};
  std::ptrdiff_t last = -1;
  for (const auto& c : order) {
    const auto i = at(c);
    // One check covers both faults: a call out of order has a smaller index, and a missing one
    // gives -1, which is never greater than last.
    EXPECT_GT(i, last) << c;
    // Taking the maximum keeps the last good position when a call is missing, so the calls after
    // it are still compared with a real one.
    last = std::max(last, i);
  }
  // A resonant pattern alone: nothing of the anomalous step.
  EXPECT_EQ(std::count_if(trace.begin(), trace.end(), [](const std::string& s) { return s.find("Anomalous") != std::string::npos; }), 0);
  EXPECT_EQ(at("Write_Sequential_File"), -1);
  // The profile file and the control file were written; .rpa closed with its rule.
  EXPECT_TRUE(f.cf.exists("_1.prf") || f.cf.exists(".prf"));
  EXPECT_FALSE(f.cf.original());
}

// The spin-density map: every phase when |Fou| of pattern 1 is 6, the
// flipping-ratio phases when it is 4, from pattern 1 only.
TEST(FinalOutput, SpinDensityMapsByFouAndKindOfData) {
  const struct {
    int fou;
    int itypdata1, itypdata2;
    std::vector<std::string> calls;
  } cases[] = {
      {6, 0, 0, {"Write_Spin_Density_File(1,1,", "Write_Spin_Density_File(1,2,"}},
      {-4, 2, 0, {"Write_Spin_Density_File(1,1,"}},
      {4, 0, 2, {"Write_Spin_Density_File(1,2,"}},
      {4, 0, 0, {}},
  };
  for (const auto& c : cases) {
    Full_Job f;
    // Both patterns get the switch, so a map wrongly written for pattern 2 would turn up in the
    // trace.
    for (int n = 1; n <= 2; ++n) tables::Pattern_Tables(n).Fou = c.fou;
    tables::Integrated_Intensity_Tables(1, 1).Itypdata = c.itypdata1;
    tables::Integrated_Intensity_Tables(2, 1).Itypdata = c.itypdata2;
    record();
    results::Write_Final_Output(16);
    results::Final_Output_Trace = {};
    std::vector<std::string> got;
    // The first 28 characters hold the name, the pattern, the phase and a comma, for example
    // Write_Spin_Density_File(1,2, and leave the remaining arguments out of the comparison.
    for (const auto& t : trace)
      if (t.rfind("Write_Spin_Density_File(", 0) == 0) got.push_back(t.substr(0, 28));
    EXPECT_EQ(got, c.calls) << c.fou;
    tables::Integrated_Intensity_Tables(1, 1).Itypdata = tables::Integrated_Intensity_Tables(2, 1).Itypdata = 0;
  }
}

// The scene files: a magnetic phase marked in an earlier phase's name goes
// into that phase's file; a file that cannot be opened is skipped, and so
// is the block that would be appended to it.
TEST(FinalOutput, SceneFilesOpenedAppendedAndSkipped) {
  for (const bool opens : {true, false}) {
    Full_Job f;
    // The text magph2 in the name of phase 1 sends the magnetic phase 2 into the scene file of
    // phase 1, so no file is opened for phase 2 in either case.
    tables::Phase_Tables(1).Name = "host magph2 ";
    tables::Phase_Tables(2).Jbt = 1;
    tables::Phase_Tables(2).N_Domains = 0;
    record();
    // A folder in the place of the scene file: it cannot be opened.
    const std::string scene = structure_exports::Phase_Scene_File_Name(1);
    if (!opens) std::filesystem::create_directory(scene);
    results::Write_Final_Output(16);
    if (!opens) std::filesystem::remove_all(scene);
    results::Final_Output_Trace = {};
    const int nat1 = tables::Phase_Tables(1).Nat;
    // The attempt to open is traced even when it fails; what drops out then is the writing of both
    // blocks.
    EXPECT_NE(at("Open_Phase_Scene_File(1)"), -1);
    EXPECT_EQ(at("Open_Phase_Scene_File(2)"), -1);
    const auto w1 = at("Write_Phase_Scene_File(1,0,131,0)");
    // The second block follows the atoms of phase 1, so its second argument is their number, and
    // its last argument is 1 where the first block has 0.
    const auto w2 = at("Write_Phase_Scene_File(2," + std::to_string(nat1) + ",131,1)");
    if (opens) {
      EXPECT_NE(w1, -1);
      EXPECT_GT(w2, w1);
    } else {
      EXPECT_EQ(w1, -1);
      EXPECT_EQ(w2, -1);
    }
  }
}

TEST(FinalOutput, SearchJobsStopAfterTheFirstPattern) {
  Full_Job f;
  tables::Job_Controls.Cry = 3;
  tables::Pattern_Tables(2).Anm = 1;
  record();
  results::Write_Final_Output(16);
  results::Final_Output_Trace = {};
  EXPECT_NE(at("Write_Anomalous_Difference(2,1,60,60)"), -1);
  // The run still lists the reflections of phase 1 in pattern 1, but skips that pattern's Bragg
  // block, profile file and analysis, and never reaches the reflections of pattern 2.
  EXPECT_NE(at("Write_Phase_Reflections(1,1)"), -1);
  EXPECT_EQ(at("Write_Phase_Reflections(2,1)"), -1);
  EXPECT_EQ(at("Write_Prf_Format3(1)"), -1);
  EXPECT_EQ(at("Write_Bragg_Block(1)"), -1);
  EXPECT_EQ(at("Write_Refinement_Analysis(1,2,2)"), -1);
}

TEST(FinalOutput, PcrZeroStillClosesTheControlFile) {
  Full_Job f;
  tables::Job_Controls.Pcr = 0;
  results::Write_Final_Output(16);
  EXPECT_TRUE(f.cf.original());
  // Nothing is saved with Pcr 0, yet unit 1, opened by Control_File, must not stay open after the
  // final output.
  EXPECT_FALSE(runtime::Unit_Is_Open(1));
}

}  // namespace

namespace {

// The VESTA file of the job imports a structure file that the final output
// writes: the real writers of the scene and the CIF files in a three-pattern
// job with Rpa -4 (files named after the data files), for each pattern to
// plot. Every pattern's structure CIF and profile CIF is written too.
TEST(FinalOutput, VestaSceneImportsAStructureFileWritten) {
  for (int plot = 1; plot <= 3; ++plot) {
    Full_Job f(3);
    tables::Job_Controls.Rpa = -4;
    tables::Job_Controls.Plot_Pattern = plot;
    for (int i = 1; i <= 3; ++i)
      tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(i)] = f.cf.code + "_data" + std::to_string(i);
    results::Write_Final_Output(16);
    std::ifstream in(f.cf.code + ".vesta");
    std::vector<std::string> v;
    for (std::string l; std::getline(in, l);) v.push_back(l);
    ASSERT_GE(v.size(), 9u) << plot;
    ASSERT_EQ(v[7], "IMPORT_STRUCTURE") << plot;
    // The pattern number appears twice, once in the data name and once as a suffix: for plot 2 the
    // import is job_data2_2.cif.
    EXPECT_EQ(v[8], f.cf.code + "_data" + std::to_string(plot) + "_" + std::to_string(plot) + ".cif");
    EXPECT_TRUE(std::filesystem::exists(v[8])) << v[8];
    for (int i = 1; i <= 3; ++i) {
      const std::string data = f.cf.code + "_data" + std::to_string(i);
      EXPECT_TRUE(std::filesystem::exists(data + "_" + std::to_string(i) + ".cif")) << plot << " " << i;
      EXPECT_TRUE(std::filesystem::exists(data + "_prof.cif")) << plot << " " << i;
    }
  }
}

}  // namespace
