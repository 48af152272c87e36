// The intensity-contribution file: the contributions of every written point
// against the profile of the phase (a double-precision evaluation of the
// Gaussian with its asymmetry factor, and the cycle's own phase profile for
// the pseudo-Voigt and the three time-of-flight shapes), the layout byte for
// byte, the numbering, the point list, the header counts, the name rule and
// the read-back by the control file's reader of Ipr -2.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/peaks/peak_shapes_state.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/closing_blocks.h"
#include "refinement/cycle/phase_contributions.h"
#include "refinement/cycle/point_reflections.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/sinks.h"
#include "refinement/structure_exports/profile_spr.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

constexpr double Deg = 57.29577951308232;

struct Refl {
  float pos, fwhm, ff;
  int phase = 1, nu = 1;
};

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// One pattern of `npts` points from thmin by `step`, the reflections given,
// background 10, observed = calculated = 100 at every point; each point is
// reached by the reflections within `reach` widths of it.
struct Spr_Job {
  int npts, nref;
  std::string window, dir;
  std::vector<Refl> refl;

  Spr_Job(int points, std::vector<Refl> r, int uni = 0, float thmin = 10.0f, float step = 0.01f,
          float reach = 4.0f)
      : npts(points), nref(static_cast<int>(r.size())), refl(std::move(r)) {
    tables::Reset_Job_Data();
    tables::Run_Dimensions.NPATT = 1;
    tables::Run_Dimensions.MaxPOINT = npts;
    tables::Run_Dimensions.MaxREFLX = std::max(nref, 1);
    tables::Run_Dimensions.MaxOVERL = std::max(nref, 1);
    auto& J = tables::Job_Controls;
    J.Nph = 1;
    J.Cry = 0;
    auto& P = tables::Pattern_Tables(1);
    P.Uni = uni;
    P.Npts = npts;
    P.Thmin = thmin;
    P.Step = step;
    P.Thmax = thmin + step * static_cast<float>(npts - 1);
    P.Step_Const = true;
    P.Wdt = 8.0f;
    P.Ipr = -1;
    P.Pattern_Used = true;
    for (int p = 1; p <= 2; ++p) {
      tables::Phase_Tables(p).Jbt = 2;
      auto& pn = tables::Phase_Pattern_Tables(p, 1);
      pn.Contribution = 1;
      pn.Npr = 0;
      pn.Nref = 0;
      tables::Phase_Parameters.Value(p, 1, 1) = 0.5f * static_cast<float>(p);  // scale
    }
    for (const Refl& q : refl) ++tables::Phase_Pattern_Tables(q.phase, 1).Nref;
    auto& R = dimensions::Refinement_Arrays;
    for (auto* a : {&R.TXV, &R.Y, &R.YC, &R.BK, &R.VAR}) a->allocate({npts, 1});
    const int nr = std::max(nref, 1);
    R.IREFS.allocate({nr, 1});
    for (auto* a : {&R.FF, &R.CORR, &R.HALFG, &R.HALFL, &R.GAM, &R.SL_I, &R.DL_I}) a->allocate({nr, 1});
    R.REFS.allocate({nr, 6, 1});
    for (int j = 1; j <= nref; ++j) {
      const Refl& q = refl[static_cast<std::size_t>(j - 1)];
      R.IREFS(j, 1) = reflections::Encode_Reflection_Code(q.phase, q.nu, j % 7, 1, 0);
      R.REFS(j, 1, 1) = q.fwhm;
      R.REFS(j, 2, 1) = q.pos;
      R.REFS(j, 3, 1) = 2.0f + 0.1f * static_cast<float>(j);
      // Time of flight: d exact in binary, so that the position terms add up
      // alike in any order.
      R.REFS(j, 4, 1) = uni == 1 ? 1.0f + 0.25f * static_cast<float>(j) : 1.54056f / (2.0f * std::sin(q.pos / 2.0f / 57.29578f));
      R.REFS(j, 5, 1) = 0.05f;
      R.REFS(j, 6, 1) = 0.02f;
      R.FF(j, 1) = q.ff;
      R.CORR(j, 1) = 1.0f - 0.01f * static_cast<float>(j);
      R.GAM(j, 1) = 0.3f;
      R.HALFL(j, 1) = 0.01f;
    }
    auto& pr = cycle::Point_Ranges[1];
    pr.first.assign(static_cast<std::size_t>(npts), 0);
    pr.last.assign(static_cast<std::size_t>(npts), 0);
    pr.excluded.assign(static_cast<std::size_t>(npts), 0);
    for (int i = 1; i <= npts; ++i) {
      const float x = thmin + step * static_cast<float>(i - 1);
      R.TXV(i, 1) = x;
      R.BK(i, 1) = 10.0f;
      R.Y(i, 1) = R.YC(i, 1) = 100.0f + 0.5f * static_cast<float>(i);
      R.VAR(i, 1) = 50.0f + static_cast<float>(i);
      for (int j = 1; j <= nref; ++j) {
        const Refl& q = refl[static_cast<std::size_t>(j - 1)];
        if (std::fabs(x - q.pos) > reach * q.fwhm) continue;
        auto& f = pr.first[static_cast<std::size_t>(i - 1)];
        if (f == 0) f = j;
        pr.last[static_cast<std::size_t>(i - 1)] = j;
      }
    }
    // A folder of each test's own: the tests run side by side.
    dir = std::string(QV_TEST_OUTPUT_DIR) + "/profile_spr_" +
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    P.Profile_Points_File = (dir + "/job").c_str();
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  ~Spr_Job() { run_services::Set_Message_Sink({}); }
  std::vector<std::string> write() {
    fs::remove(dir + "/job.spr");
    structure_exports::Write_Profile_Spr(1, npts);
    return lines_of(dir + "/job.spr");
  }
};

// The point records of a written file: (k, i, NRef1, NRef2) and the reals.
struct Record {
  int k = 0, i = 0, n1 = 0, n2 = 0;
  float v[7]{};
};
std::vector<Record> records_of(const std::vector<std::string>& lines) {
  std::vector<Record> out;
  for (std::size_t l = 4; l < lines.size(); ++l) {
    if (lines[l].compare(0, 24, std::string(24, ' ')) == 0) continue;
    Record r;
    EXPECT_EQ(runtime::Read_Internal(lines[l], "(4i6,7f12.3)",
                                     {r.k, r.i, r.n1, r.n2, r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], r.v[6]}),
              runtime::Io_Ok)
        << lines[l];
    out.push_back(r);
  }
  return out;
}

// The Gaussian of unit area with the Berar-Baldinozzi factor, in double.
double gaussian_contribution(double x, double T, double H, double lpm, double corr, const double a[4],
                             double eta = 0.0) {
  const double z = (x - T) / H;
  const double omega = (1.0 - eta) * 0.9394372786996513 * std::exp(-2.772588722239781 * z * z) / H +
                       eta * 0.6366197723675814 / (H * (1.0 + 4.0 * z * z));
  const double Fa = 2.0 * z * std::exp(-z * z), Fb = Fa * (4.0 * z * z - 3.0);
  double A = 1.0 - (a[0] * Fa + a[1] * Fb) / std::tan(T / 2.0 / Deg) - (a[2] * Fa + a[3] * Fb) / std::tan(T / Deg);
  if (A <= 0.0) A = 1.0e-4;
  return omega * A * lpm * corr;
}

}  // namespace

// At every written point the contributions times the scale and FF sum to
// the phase's profile at that point: for constant wavelength a
// double-precision Gaussian and pseudo-Voigt with and without the asymmetry
// factor, for time of flight the cycle's own phase profile of the three
// shapes. The reference perturbed by 1e-4 is caught.
TEST(ProfileSpr, ContributionsSumToTheProfileOfThePhase) {
  struct Case {
    const char* what;
    int uni, npr;
    bool asym;
  } cases[] = {
      {"Gaussian", 0, 0, false},         {"Gaussian with asymmetry", 0, 0, true}, {"pseudo-Voigt, asymmetry", 0, 5, true}, {"pseudo-Voigt", 0, 5, false},
      {"time of flight, profile 9", 1, 9, false}, {"profile 10", 1, 10, false},   {"profile 13", 1, 13, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const bool tof = c.uni == 1;
    std::vector<Refl> refl = tof ? std::vector<Refl>{{10030.0f, 9.0f, 50.0f}, {10052.0f, 11.0f, 80.0f},
                                                     {10058.0f, 8.0f, 30.0f}, {10140.0f, 10.0f, 60.0f}}
                                 : std::vector<Refl>{{10.60f, 0.12f, 50.0f}, {10.80f, 0.15f, 80.0f},
                                                     {10.85f, 0.10f, 30.0f}, {11.40f, 0.20f, 60.0f}};
    Spr_Job job(200, refl, c.uni, tof ? 10000.0f : 10.0f, tof ? 1.0f : 0.01f);
    auto& P = tables::Pattern_Tables(1);
    auto& pn = tables::Phase_Pattern_Tables(1, 1);
    pn.Npr = c.npr;
    const double a[4] = {0.03, 0.01, 0.02, -0.005};
    if (c.asym) {
      P.AsyLim = 90.0f;
      tables::Phase_Parameters.Value(1, 14, 1) = 0.03f;
      tables::Phase_Parameters.Value(1, 35, 1) = 0.01f;
      tables::Phase_Parameters.Value(1, 36, 1) = 0.02f;
      tables::Phase_Parameters.Value(1, 37, 1) = -0.005f;
    }
    if (c.npr == 5) tables::Phase_Parameters.Value(1, 17, 1) = 0.3f;  // η = GAM
    if (tof) {
      P.Total_Dtt2 = P.Dtt2eff = -0.5f;
      tables::IRF_Tables(1).Zero_i = 1.5f;
      tables::IRF_Tables(1).Beta1_i = 30.0f;
      tables::Global_Parameters.Value(1, 1) = 2.0f;
      tables::Global_Parameters.Value(9, 1) = 1.8f;
      peaks::Peak_Shapes.Tof_Lorentz_Active = true;
    }
    const auto phase = cycle::Calc_Phase_Contribution(1, 1, false);
    const auto lines = job.write();
    const auto recs = records_of(lines);
    ASSERT_GE(recs.size(), 3u);
    const auto& R = dimensions::Refinement_Arrays;
    const float scale = tables::Phase_Parameters.Value(1, 1, 1);
    for (const auto& r : recs) {
      ASSERT_GE(r.n2, r.n1);
      double sum = 0.0, hand = 0.0;
      for (int j = r.n1; j <= r.n2; ++j) {  // one phase, one wavelength: the numbers are the list's
        float cj = 0.0f;
        if (tof)
          structure_exports::Calc_Tof_Point_Contribution(r.i, j, 1, cj);
        else
          structure_exports::Calc_Cw_Point_Contribution(r.i, j, 1, cj);
        sum += static_cast<double>(scale) * cj * R.FF(j, 1);
        const double none[4] = {0, 0, 0, 0};
        hand += scale * R.FF(j, 1) *
                gaussian_contribution(R.TXV(r.i, 1), R.REFS(j, 2, 1), R.REFS(j, 1, 1), R.REFS(j, 3, 1), R.CORR(j, 1),
                                      c.asym ? a : none, c.npr == 5 ? 0.3 : 0.0);
      }
      const double ref = c.npr <= 5 ? hand : phase[static_cast<std::size_t>(r.i - 1)];
      EXPECT_NEAR(sum, ref, 1.0e-5 * std::fabs(ref)) << "point " << r.i;
      EXPECT_GT(std::fabs(sum - 1.0001 * ref), 1.0e-5 * std::fabs(ref)) << "perturbed, point " << r.i;
      // The fifth field is the same sum at its printed precision, or for a
      // single time-of-flight phase the net observed intensity.
      EXPECT_NEAR(r.v[0], tof ? R.Y(r.i, 1) - 10.0f : sum, 1.0e-3);
      EXPECT_NEAR(r.v[2], tof ? R.YC(r.i, 1) : R.Y(r.i, 1) - 10.0f, 1.0e-3);
      EXPECT_NEAR(r.v[5], R.REFS(r.n1, 2, 1), tof ? 1.0e-3 : 5.0e-4);
    }
  }
}

// The whole file of a fixture byte for byte: four taken reflections (the
// second phase's and a second wavelength's are passed over), the last
// listed point not written, the overlapping ranges, Neff of the last written
// point, the point no reflection reaches writing the previous N1 and N1 - 1.
TEST(ProfileSpr, LayoutOfASmallPattern) {
  Spr_Job job(60,
              {{10.10f, 0.05f, 40.0f}, {10.12f, 0.05f, 20.0f, 1, 2}, {10.15f, 0.05f, 10.0f},
               {10.20f, 0.05f, 30.0f, 2}, {10.30f, 0.05f, 60.0f}, {10.40f, 0.05f, 50.0f}},
              0, 10.0f, 0.01f, 0.9f);
  tables::Job_Controls.Nph = 2;
  tables::Phase_Tables(2).Jbt = 0;
  auto& pr = cycle::Point_Ranges[1];
  pr.first[30] = pr.last[30] = 4;  // point 31 (10.30) reached by the second phase alone
  const auto got = job.write();
  const std::vector<std::string> want = {
      "! Npoi  Neff x-unit",
      "     3     4     0",
      "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      2theta     2theta1     2theta2",
      "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions",
      "     1    11     1     1     781.236      61.000      95.500      10.000      10.100      10.100      10.100",
      "                             39.0618",
      "     2    16     2     2     209.588      66.000      98.000      10.000      10.150      10.120      10.120",
      "                             41.9177",
      "     3    31     2     1       0.000      81.000     105.500      10.000      10.300      10.120      10.100",
  };
  ASSERT_EQ(got.size(), want.size()) << job.window;
  for (std::size_t l = 0; l < want.size(); ++l) EXPECT_EQ(got[l], want[l]) << l;
}

// Eleven contributions give a line of eight and one of three, eight give
// one line, none gives no line; the block lines read back as the control
// file's reader of Ipr -2 reads them.
TEST(ProfileSpr, BlocksOfEightAndTheReadBack) {
  for (int m : {11, 8}) {
    SCOPED_TRACE(m);
    std::vector<Refl> refl;
    for (int j = 0; j < m + 1; ++j) refl.push_back({10.2f + 0.02f * static_cast<float>(j), 0.5f, 10.0f + j});
    Spr_Job job(100, refl, 0, 10.0f, 0.01f, 100.0f);
    const auto got = job.write();
    // m + 1 listed points, m written, each reached by all m + 1 reflections.
    ASSERT_EQ(got.size(), 4u + static_cast<std::size_t>(m) * (1u + (m + 1 + 7) / 8)) << job.window;
    const auto recs = records_of(got);
    ASSERT_EQ(recs.size(), static_cast<std::size_t>(m));
    EXPECT_EQ(recs[0].n1, 1);
    EXPECT_EQ(recs[0].n2, m + 1);
    tables::Job_Controls.Num_Ref = 0;
    tables::Pattern_Tables(1).Profile_Points_File = (job.dir + "/job").c_str();
    control_file::Read_Profile_Points_File(1);
    ASSERT_EQ(control_file::Profile_Intensity_Count, m) << job.window;
    const auto& e = control_file::Profile_Intensity_Entries[0];
    ASSERT_EQ(e.Count, m + 1);
    for (int j = 1; j <= m + 1; ++j) {
      float c = 0;
      structure_exports::Calc_Cw_Point_Contribution(recs[0].i, j, 1, c);
      EXPECT_NEAR(e.Weights[static_cast<std::size_t>(j - 1)], c, 5.0e-5f) << j;
    }
    EXPECT_NEAR(e.V1, recs[0].v[0], 1e-3f);
  }
  // None: the only point reached is excluded, so its record has no line.
  Spr_Job job(100, {{10.2f, 0.05f, 10.0f}, {10.4f, 0.05f, 10.0f}});
  cycle::Point_Ranges[1].excluded[20] = 1;
  const auto got = job.write();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[4].substr(0, 24), "     1    21     0    -1");
}

// The counts and the point list: excluded regions and positions above Thmax
// numbered but not listed, Uni 2 with the two head lines alone, fewer than
// two listed points giving Neff 0 and a record before any contribution
// writing 0.0 positions.
TEST(ProfileSpr, PointListAndCounts) {
  {
    Spr_Job job(100,
                {{10.2f, 0.05f, 10.0f}, {10.5f, 0.05f, 10.0f}, {10.7f, 0.05f, 10.0f}, {10.9f, 0.05f, 10.0f},
                 {12.0f, 0.05f, 10.0f}},
                0, 10.0f, 0.01f, 1.0f);
    auto& P = tables::Pattern_Tables(1);
    P.Nex = 1;
    P.LowT[1] = 10.45f;
    P.HighT[1] = 10.55f;
    const auto recs = records_of(job.write());
    ASSERT_EQ(recs.size(), 2u);  // 10.2 and 10.7 (10.9 is the last listed); 10.5 excluded, 12.0 above Thmax
    EXPECT_EQ(recs[0].i, 21);
    EXPECT_EQ(recs[1].i, 71);
    EXPECT_EQ(recs[1].n1, 3);  // the excluded reflection keeps its number
    P.Uni = 2;
    EXPECT_EQ(job.write(), (std::vector<std::string>{"! Npoi  Neff x-unit", "     2     3     2"}));
  }
  {
    Spr_Job job(100, {{10.2f, 0.05f, 10.0f}});
    EXPECT_EQ(job.write(), (std::vector<std::string>{
                               "! Npoi  Neff x-unit", "     0     0     0",
                               "!    N   (i)  NRef1  NRef2   yobs(i)   sigma2(i)     ycal(i)    backg(i)      "
                               "2theta     2theta1     2theta2",
                               "!            jLPC_x_Omega(i)(Nref1:Nref2)   ->       Blocks of eight contributions"}));
  }
  {
    // Two points listed; the first, excluded, writes N1 = 0 and 0.0 for the
    // positions it has none for.
    Spr_Job job(100, {{10.2f, 0.05f, 10.0f}, {10.4f, 0.05f, 10.0f}});
    cycle::Point_Ranges[1].excluded[20] = 1;
    const auto recs = records_of(job.write());
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].n1, 0);
    EXPECT_EQ(recs[0].v[5], 0.0f);
    EXPECT_EQ(recs[0].v[6], 0.0f);
  }
}

// Two time-of-flight phases: the calculated sum comes fifth.
TEST(ProfileSpr, TimeOfFlightWithTwoPhasesWritesTheSumFirst) {
  Spr_Job job(200, {{10050.0f, 10.0f, 50.0f}, {10100.0f, 10.0f, 50.0f}, {10150.0f, 10.0f, 50.0f}}, 1, 10000.0f,
              1.0f);
  tables::Job_Controls.Nph = 2;
  tables::Phase_Tables(2).Jbt = 0;
  tables::Phase_Pattern_Tables(1, 1).Npr = 10;
  const auto recs = records_of(job.write());
  ASSERT_EQ(recs.size(), 2u);
  double sum = 0;
  for (int j = recs[0].n1; j <= recs[0].n2; ++j) {
    float c = 0;
    structure_exports::Calc_Tof_Point_Contribution(recs[0].i, j, 1, c);
    sum += 0.5 * 50.0 * c;
  }
  EXPECT_GT(sum, 0.1);
  EXPECT_NEAR(recs[0].v[0], sum, 1e-3);
  EXPECT_NEAR(recs[0].v[2], dimensions::Refinement_Arrays.Y(recs[0].i, 1) - 10.0f, 1e-3f);
}

// The name rule, and a file that cannot be opened: one line naming it, and
// the run goes on.
TEST(ProfileSpr, NamesAndAFileThatCannotBeOpened) {
  Spr_Job job(20, {{10.05f, 0.05f, 10.0f}});
  auto& P = tables::Pattern_Tables(1);
  const struct {
    const char* name;
    const char* file;
  } names[] = {{"abc", "abc.spr"}, {"abc.dat", "abc.dat"}, {"./runs.2/abc", "./runs.2/abc.spr"},
               {"runs/abc.x", "runs/abc.x"}};
  for (const auto& c : names) {
    P.Profile_Points_File = c.name;
    EXPECT_EQ(structure_exports::Profile_Spr_File_Name(1), c.file);
  }
  P.Profile_Points_File = (job.dir + "/absent/job").c_str();
  structure_exports::Write_Profile_Spr(1, 20);
  EXPECT_NE(job.window.find(" => The intensity-contribution file " + job.dir +
                            "/absent/job.spr could not be opened: it is skipped"),
            std::string::npos)
      << job.window;
}

// A profile-matching phase numbered above 8, whose reflection codes are
// negative: its reflections are found in the record pass as in the
// numbering (not left out for a phase field read unchanged).
TEST(ProfileSpr, PhaseNineIsFoundInBothPasses) {
  Spr_Job job(100, {{10.2f, 0.05f, 10.0f, 9}, {10.5f, 0.05f, 20.0f, 9}, {10.8f, 0.05f, 30.0f, 9}}, 0, 10.0f, 0.01f,
              1.0f);
  tables::Job_Controls.Nph = 9;
  for (int p = 1; p <= 9; ++p) tables::Phase_Tables(p).Jbt = p == 9 ? 2 : 0;
  auto& pn = tables::Phase_Pattern_Tables(9, 1);
  pn.Npr = 0;
  pn.Nref = 3;
  tables::Phase_Pattern_Tables(1, 1).Nref = 0;
  tables::Phase_Parameters.Value(9, 1, 1) = 0.5f;
  ASSERT_LT(dimensions::Refinement_Arrays.IREFS(1, 1), 0);
  const auto recs = records_of(job.write());
  ASSERT_EQ(recs.size(), 2u);
  for (const auto& r : recs) {
    EXPECT_EQ(r.n2, r.n1) << r.i;
    EXPECT_GT(r.v[0], 1.0f) << r.i;
  }
  EXPECT_EQ(recs[1].n1, 2);
}
