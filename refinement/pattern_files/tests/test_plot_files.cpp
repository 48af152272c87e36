// The files for plotting programs: the Grace project (tick steps, layout,
// excluded points, Bragg rows, names), the IGOR text file (observed and
// calculated patterns, 0, 1 and 10 excluded regions, ten phases with names
// of their own) and the plot-file pairs of options 4, 5 and 6 (layouts,
// names of a job of twelve patterns, run arrays left as they were, units
// closed). The layouts are compared with committed copies, which
// tests/data/check_pattern_files.py reads back independently.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pattern_fixture.h"
#include "platform/runtime/units.h"
#include "refinement/pattern_files/grace_project.h"
#include "refinement/pattern_files/igor_waves.h"
#include "refinement/pattern_files/plot_pairs.h"
#include "refinement/pattern_files/profile_file.h"
#include "refinement/tables/pattern_statistics.h"

using namespace qv;
using pattern_test::Job;
using pattern_test::Pattern_Spec;

namespace {

// Each test builds a job, lets a writer turn its tables and run arrays into a text file named
// after the job code, then compares that file with a committed copy or looks up single lines in
// it. The tick-step test is the exception, as it calls a pure calculation on a table of cases. The
// jobs, tables, run arrays and numbered units are shared global state, so a Job must exist before
// a test adjusts its tables, and the adjustments must come before the writer runs. The reflection
// count passed to a writer has to agree with the job: 6 reflections in each of 3 phases give 18.
TEST(GraceProject, TickStepsFollowYmaxAndTheRange) {
  const struct {
    int uni;
    float ymax, ymin, x1, xn;
    int decimals, y_start, y_step, x_step;
  } cases[] = {
      {0, 999.9f, -250.0f, 10.0f, 120.0f, 4, 100, 200, 10},
      {0, 1000.0f, -250.0f, 10.0f, 120.0f, 3, 1000, 1000, 10},
      {0, 5000.0f, -1250.0f, 10.0f, 120.0f, 3, 1000, 1000, 10},  // 6.25 rounds to 6
      {0, 9000.0f, -2250.0f, 10.0f, 120.0f, 3, 1000, 2000, 10},  // 11.25 rounds to 11
      {1, 5000.0f, -1250.0f, 1000.0f, 21000.0f, 3, 1000, 1000, 4000},  // 40, 20, 10 steps
      {2, 2.0e6f, -5.0e5f, 10.0f, 60.0f, 0, 1000000, 1000000, 10},
  };
  for (const auto& c : cases) {
    const auto g = pattern_files::Grace_Tick_Steps(c.uni, c.ymax, c.ymin, c.x1, c.xn);
    EXPECT_EQ(g.decimals, c.decimals) << c.ymax;
    // In these rows y_start is the largest power of ten not above ymax: 999.9 gives 100, 1000
    // gives 1000 and 2.0e6 gives 1000000. The first two rows sit on either side of such a change,
    // where the decimals also drop from 4 to 3.
    EXPECT_EQ(g.y_start, c.y_start) << c.ymax;
    EXPECT_EQ(g.y_step, c.y_step) << c.ymax;
    EXPECT_EQ(g.x_step, c.x_step) << c.ymax;
  }
}

TEST(GraceProject, LayoutsOfAngleAndTimeOfFlightPatterns) {
  {
    Job job({{80, 0, 10.0f, 0.05f, 1.0f, 6}}, 3);
    auto& P = tables::Pattern_Tables(1);
    P.Nex = 1;
    P.LowT[1] = 10.5f;  // points 11 to 21, both limits in the region
    P.HighT[1] = 11.0f;
    tables::Global_Parameters.Value(1, 1) = 0.01f;
    tables::Global_Parameters.Value(2, 1) = 0.002f;
    pattern_files::Write_Grace_Project(1, 18, 1000.0f, 80);
    pattern_test::expect_golden(job, job.code + ".agr", "grace_angle.agr");
    const auto lines = pattern_test::file_lines(job.code + ".agr");
    // The date and time are constants, so the writer must see a fixed clock here; the real one
    // would break this line on every run.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "@timestamp def  \"    Date: 27/12/2026  Time: 19:50:36.123\" "),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "@    title \" Test pattern of the writers \" "), lines.end());
  }
  {
    // A time-of-flight span of 20 000 microseconds, a job of twelve patterns.
    Job job({{100, 1, 1000.0f, 202.0202f, 40.0f, 4}, {10}, {10}, {10}, {10}, {10}, {10}, {10}, {10}, {10}, {10},
             {100, 1, 1000.0f, 202.0202f, 40.0f, 4}});
    tables::Control_File_Head.Title = "comm keeps its lower-case letters";
    pattern_files::Write_Grace_Project(12, 4, 5000.0f, 100);
    pattern_test::expect_golden(job, job.code + "_12.agr", "grace_tof.agr");
    // No reflections are passed for this pattern, and its file must still appear, with the pattern
    // number in the name.
    pattern_files::Write_Grace_Project(3, 0, 5000.0f, 10);
    EXPECT_TRUE(std::filesystem::exists(job.code + "_3.agr"));
  }
}

TEST(GraceProject, BraggRowsStepDownByTheTickOfThePhase) {
  Job job({{40, 0, 10.0f, 0.05f, 1.0f, 1}}, 3);
  pattern_files::Write_Grace_Project(1, 3, 1000.0f, 40);
  const auto lines = pattern_test::file_lines(job.code + ".agr");
  const auto at = std::find(lines.begin(), lines.end(), "@target G0.S3");
  ASSERT_NE(at, lines.end());
  // The target line, one line after it and three rows, one for each phase's single reflection,
  // must end the file. Stopping here on a mismatch also keeps at[2] to at[4] within the vector.
  ASSERT_EQ(lines.end() - at, 5);
  // b = int(1000 / 16) = 62: phases 1, 2, 3 at 0, -62, -124.
  EXPECT_EQ(at[2].substr(12), "         0");
  EXPECT_EQ(at[3].substr(12), "       -62");
  EXPECT_EQ(at[4].substr(12), "      -124");
}

// The Igor writer expects its unit to be open already and closes it itself, so the caller opens it
// and must not close it. Replace discards what an earlier case left under the same name.
void write_igor(Job& job, int n, int nref, int nph, int npts) {
  runtime::Open_Unit(pattern_files::Profile_Unit, job.code + ".prf",
                     {runtime::File_Status::Replace, runtime::File_Action::Write});
  pattern_files::Write_Igor_Waves(n, nref, nph, npts);
}

TEST(IgorWaves, ObservedAndCalculatedPatterns) {
  struct Case {
    int job_kind, nex, nph, dum;
    const char* golden;
  } cases[] = {
      {0, 0, 1, 0, "igor_obs_0.prf"},
      {-1, 1, 2, 0, "igor_tof_1.prf"},
      {0, 10, 10, 0, "igor_obs_10.prf"},
      {2, 1, 1, 1, "igor_calc_noise.prf"},
      {2, 0, 1, 0, "igor_calc.prf"},
  };
  for (const auto& c : cases) {
    Job job({{60, c.job_kind < 0 ? 1 : 0, 10.0f, 0.05f, 1.0f, 2}}, c.nph);
    auto& P = tables::Pattern_Tables(1);
    P.Job = c.job_kind;
    P.Nex = c.nex;
    for (int e = 1; e <= c.nex; ++e) {
      // Region e runs from 10 + 0.25e to 10.1 + 0.25e: the first is 10.25 to 10.35, the tenth 12.5
      // to 12.6. They never touch, and all lie inside the 60 points, which end at 12.95.
      P.LowT[static_cast<std::size_t>(e)] = 10.0f + 0.25f * static_cast<float>(e);
      P.HighT[static_cast<std::size_t>(e)] = 10.1f + 0.25f * static_cast<float>(e);
    }
    tables::Job_Controls.Dum = c.dum;
    tables::Pattern_Statistics[1].A.Chi2 = 1.234f;
    write_igor(job, 1, 2 * c.nph, c.nph, 60);
    EXPECT_FALSE(runtime::Unit_Is_Open(pattern_files::Profile_Unit));
    pattern_test::expect_golden(job, job.code + ".prf", c.golden);
  }
}

TEST(IgorWaves, TenPhasesHaveWavesOfTheirOwn) {
  Job job({{30, 0, 10.0f, 0.05f, 1.0f, 1}}, 10);
  write_igor(job, 1, 10, 10, 30);
  const auto lines = pattern_test::file_lines(job.code + ".prf");
  std::vector<std::string> waves;
  for (const auto& l : lines)
    if (l.rfind("WAVES     Phase", 0) == 0) waves.push_back(l);
  // The entries at 8 and 9 are read next, so a wrong count has to stop the test. They cover the
  // step from one-digit to two-digit phase numbers.
  ASSERT_EQ(waves.size(), 10u);
  EXPECT_EQ(waves[8], "WAVES     Phase9, tik9");
  EXPECT_EQ(waves[9], "WAVES     Phase10, tik10");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "X Append tik10 vs Phase10"), lines.end());
}

TEST(PlotPairs, OptionsFourFiveAndSix) {
  for (int prf : {4, 5, 6}) {
    Job job({{60, 0, 10.0f, 0.05f, 1.0f, 3}}, 2);
    auto& P = tables::Pattern_Tables(1);
    auto& R = dimensions::Refinement_Arrays;
    P.Prf = prf;
    P.Nex = 1;
    P.LowT[1] = 10.5f;
    P.HighT[1] = 10.8f;
    tables::Global_Parameters.Value(1, 1) = 0.02f;
    // The copies are taken after the job is filled and before the writer runs. The pointer range
    // works because the points of one pattern lie next to each other in the array.
    const std::vector<float> y(&R.Y(1, 1), &R.Y(1, 1) + 60), yc(&R.YC(1, 1), &R.YC(1, 1) + 60);
    pattern_files::Write_Plot_Pl_Files(1, 6, 20.0f, 150.0f);
    const std::string p = std::to_string(prf);
    pattern_test::expect_golden(job, job.code + ".pl1", "plot" + p + ".pl1");
    pattern_test::expect_golden(job, job.code + ".pl2", "plot" + p + ".pl2");
    // The observations stay as they were; both units are closed.
    for (int i = 1; i <= 60; ++i) {
      // The comparison is exact on purpose: values scaled and then scaled back could differ in the
      // last bit and would fail here.
      ASSERT_EQ(R.Y(i, 1), y[static_cast<std::size_t>(i - 1)]) << prf;
      ASSERT_EQ(R.YC(i, 1), yc[static_cast<std::size_t>(i - 1)]) << prf;
    }
    for (int u : {1, 2, 20}) EXPECT_FALSE(runtime::Unit_Is_Open(u)) << u;
  }
}

TEST(PlotPairs, NamesAndOptionFourWithoutRange) {
  std::vector<Pattern_Spec> specs(12, Pattern_Spec{20, 0, 10.0f, 0.05f, 1.0f, 1});
  Job job(specs);
  for (int n : {3, 12}) {
    tables::Pattern_Tables(n).Prf = 5;
    pattern_files::Write_Plot_Pl_Files(n, 1, 20.0f, 150.0f);
  }
  for (const char* f : {"_3.pl1", "_3.pl2", "_12.pl1", "_12.pl2"})
    EXPECT_TRUE(std::filesystem::exists(job.code + f)) << f;
  tables::Pattern_Tables(1).Prf = 4;
  // The last two arguments are equal, so option 4 has no range and must not create a file. The
  // loop above wrote only patterns 3 and 12, so it cannot have left a _1.pl1 behind.
  pattern_files::Write_Plot_Pl_Files(1, 1, 150.0f, 150.0f);
  EXPECT_FALSE(std::filesystem::exists(job.code + "_1.pl1"));
}

}  // namespace
