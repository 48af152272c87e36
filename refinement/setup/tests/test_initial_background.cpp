// The starting background of each model against numpy and scipy values
// (data/gen_background.py), against the cycle's own background of the same
// coefficients, the additional profiles, and the variance correction from a
// file against numpy.interp.
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "refinement/cycle/background.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/setup/initial_background.h"
#include "refinement/setup/stage_entries.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

// Compares the starting background and the file-based variance correction with reference values.
// For the background models, load reads a Reference, pattern() puts its abscissas into the tables
// of pattern 1, and coefficients() or points() stores the parameters from row 14 of
// Global_Parameters on. Set_Starting_Background then fills BK, which matches() or bk() reads. The
// variance tests reuse pattern() and write their own corr_var.wgt. All of this is global state, so
// pattern() has to run before the parameters and the call under test.
struct Reference {
  std::vector<double> params, x, y;
};

// The first line holds the model parameters, however many there are; after it come pairs of x and
// y up to the end of the file.
Reference load(const std::string& name) {
  Reference r;
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::string line;
  std::getline(f, line);
  // Reading the parameters from a stream of this one line ends them at the line break, so the file
  // needs no count and the first x is not taken for a parameter.
  std::stringstream s(line);
  for (double v; s >> v;) r.params.push_back(v);
  for (double a, b; f >> a >> b;) {
    r.x.push_back(a);
    r.y.push_back(b);
  }
  return r;
}

// BK of pattern 1 equals `want` within `rel` of the largest value.
bool matches(const std::vector<double>& want, double rel, int* where = nullptr) {
  // One absolute tolerance for the whole curve, taken from its largest magnitude: with a maximum
  // of 500 and rel = 2e-6 it is 0.001. Points near zero are therefore not held to a relative error
  // of their own.
  double scale = 0.0;
  for (double v : want) scale = std::max(scale, std::fabs(v));
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The reference counts from 0 and BK from 1; the position handed back through where is the one
    // of BK.
    if (std::fabs(dimensions::Refinement_Arrays.BK(static_cast<int>(i) + 1, 1) - want[i]) > rel * scale) {
      if (where) *where = static_cast<int>(i) + 1;
      return false;
    }
  }
  return true;
}

class Background : public Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
    tables::Global_Parameters = tables::Global_Parameters_Type{};
    // The profiles are global too, and those read by one test must not reach the background of the
    // next.
    for (auto& v : tables::Bkg_Profiles) v.clear();
  }
  // Pattern 1 with the reference's abscissas, constant step when they are.
  void pattern(const Reference& r, int signed_nba, int uni = 0) {
    auto& p = tables::Pattern_Tables(1);
    auto& d = observed_data::Pattern_Data(1);
    const int n = static_cast<int>(r.x.size());
    d.NPTS = n;
    d.Constant_Step = 1;
    // The tables hold single precision, which limits how closely the double-precision references
    // can be met.
    for (int i = 1; i <= n; ++i) dimensions::Refinement_Arrays.TXV(i, 1) = static_cast<float>(r.x[static_cast<std::size_t>(i - 1)]);
    p.Thmin = static_cast<float>(r.x.front());
    p.Thmax = static_cast<float>(r.x.back());
    // n points have n - 1 intervals: 10 to 11.5 in four points gives a step of 0.5. At least two
    // points are needed.
    p.Step = (p.Thmax - p.Thmin) / static_cast<float>(n - 1);
    // The model number is stored as magnitude and sign: -4 becomes Nba 4 with Background_Sign -1,
    // while 0 and positive numbers get the sign +1.
    p.Nba = std::abs(signed_nba);
    p.Background_Sign = signed_nba < 0 ? -1 : 1;
    p.Uni = uni;
    p.Bkpos = 40.0f;
    // Also what the cycle reads.
    p.Npts = n;
    p.Step_Const = true;
    p.Job = 2;  // a pattern calculation: the cycle does not clip
  }
  // b[from] goes to row 14 of pattern 1 and the rest to the rows after it; rows beyond the last
  // value keep what they held.
  static void coefficients(const std::vector<double>& b, std::size_t from = 0) {
    for (std::size_t k = from; k < b.size(); ++k)
      tables::Global_Parameters.Value(14 + static_cast<int>(k - from), 1) = static_cast<float>(b[k]);
  }
  // Interpolated models: positions then heights.
  static void points(const std::vector<double>& ph) {
    // The first half of the list holds positions, the second half heights: with 12 values, ph[0]
    // and ph[6] make up point 1. Positions are stored from index 1, heights from row 14.
    const std::size_t m = ph.size() / 2;
    for (std::size_t i = 0; i < m; ++i) {
      tables::Pattern_Tables(1).Background_Position[i + 1] = static_cast<float>(ph[i]);
      tables::Global_Parameters.Value(14 + static_cast<int>(i), 1) = static_cast<float>(ph[m + i]);
    }
  }
  // Gathers messages and boxes so that a failing check can show what the program reported.
  std::string joined() const {
    std::string s;
    for (const auto& m : messages) s += m;
    for (const auto& m : boxes) s += m;
    return s;
  }
  // The length follows NPTS of the pattern data, so the result fits whichever pattern was set
  // last.
  std::vector<float> bk() const {
    std::vector<float> v;
    for (int i = 1; i <= observed_data::Pattern_Data(1).NPTS; ++i) v.push_back(dimensions::Refinement_Arrays.BK(i, 1));
    return v;
  }
};

TEST_F(Background, ModelsAgainstNumpyAndScipy) {
  struct Case {
    const char* file;
    int nba, uni;
    bool interpolated;
    double rel;
  };
  const Case cases[] = {
      {"background_polynomial.txt", 0, 0, false, 2e-6}, {"background_polynomial.txt", -3, 0, false, 2e-6},
      {"background_cosine.txt", -4, 0, false, 2e-6},    {"background_cosine_tof.txt", -4, 1, false, 2e-6},
      {"background_chebyshev.txt", -5, 0, false, 2e-6}, {"background_spline.txt", -8, 0, true, 2e-6},
      {"background_linear.txt", 6, 0, true, 2e-6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " Nba " + std::to_string(c.nba));
    const Reference r = load(c.file);
    pattern(r, c.nba, c.uni);
    if (c.interpolated) {
      points(r.params);
    } else {
      coefficients(r.params);
    }
    setup::Set_Starting_Background(1);
    int where = 0;
    EXPECT_TRUE(matches(r.y, c.rel, &where)) << "first difference at point " << where;
    // The comparison sees a change of one reference value.
    std::vector<double> bad = r.y;
    // The added 1e-3 changes the value even if the middle point is zero, where the relative part
    // alone would do nothing.
    bad[bad.size() / 2] += 1e-4 * std::fabs(bad[bad.size() / 2]) + 1e-3;
    EXPECT_FALSE(matches(bad, c.rel));
  }
  // The appended point of the interpolated models is kept for the cycles.
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(1).Bkg_Extension_Pos, 125.0f);
}

TEST_F(Background, SameAsTheCycleWhereBothDefineTheModel) {
  struct Case {
    const char* file;
    int nba, uni;
    bool interpolated;
  };
  for (const Case c : {Case{"background_polynomial.txt", 0, 0, false}, Case{"background_cosine.txt", -4, 0, false},
                       Case{"background_cosine_tof.txt", -4, 1, false},
                       Case{"background_chebyshev.txt", -5, 0, false}}) {
    SCOPED_TRACE(c.file);
    const Reference r = load(c.file);
    pattern(r, c.nba, c.uni);
    coefficients(r.params);
    setup::Set_Starting_Background(1);
    // Copied before the cycle runs, so the comparison does not depend on whether Calc_Background
    // changes BK.
    const std::vector<float> ours = bk();
    tables::Pattern_Tables(1).Bkg_Analytic = true;
    cycle::Calc_Background(1);
    for (int i = 1; i <= static_cast<int>(ours.size()); ++i)
      ASSERT_NEAR(cycle::Get_Background_Point(i, 1), ours[static_cast<std::size_t>(i - 1)],
                  1e-6 * std::max(1.0f, std::fabs(ours[static_cast<std::size_t>(i - 1)])))
          << i;
  }
  // The broken line: the cycle does not copy BK(NPTS - 1) into BK(NPTS), so
  // the two agree on every point but the last.
  const Reference r = load("background_linear.txt");
  pattern(r, 6);
  points(r.params);
  setup::Set_Starting_Background(1);
  const std::vector<float> ours = bk();
  // Set for the broken line only; the models in the loop above are compared without it.
  tables::Pattern_Tables(1).Background_Refined = true;
  tables::Pattern_Tables(1).Bkg_Analytic = true;
  cycle::Calc_Background(1);
  for (int i = 1; i < static_cast<int>(ours.size()); ++i)
    ASSERT_NEAR(cycle::Get_Background_Point(i, 1), ours[static_cast<std::size_t>(i - 1)], 1e-6 * ours[0]) << i;
}

TEST_F(Background, PolynomialAbscissaIsNotFloored) {
  // The cycle floors the polynomial's abscissa at 0.1; the starting
  // background does not: at x = 0.05 with b11 = 1 (1/x), 20 against 10.
  Reference r{{}, {0.05, 0.55}, {}};
  pattern(r, 0);
  // The other coefficients stay as SetUp left them, so this single term makes up the whole
  // background: 1 / 0.05 = 20 here, and 1 / 0.1 = 10 with the floor.
  tables::Global_Parameters.Value(14 + 9, 1) = 1.0f;
  setup::Set_Starting_Background(1);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.BK(1, 1), 20.0f);
  tables::Pattern_Tables(1).Bkg_Analytic = true;
  cycle::Calc_Background(1);
  EXPECT_FLOAT_EQ(cycle::Get_Background_Point(1, 1), 10.0f);
}

TEST_F(Background, BoundsOf277SplinePointsAndAFirstPointBeyondThePattern) {
  Reference r;
  // The abscissas run from 10 to 109.75, so the spline positions below, 10.4 to 93.2, lie inside
  // the pattern.
  for (int i = 0; i < 400; ++i) r.x.push_back(10.0 + 0.25 * i);
  pattern(r, -277);
  for (int i = 1; i <= 277; ++i) {
    tables::Pattern_Tables(1).Background_Position[static_cast<std::size_t>(i)] = 10.1f + 0.3f * static_cast<float>(i);
    // The 277 heights fill rows 14 to 290, right up to row 291, where the scale factors of the
    // additional profiles begin. The remainder makes them jump between 100 and 106, a harder case
    // for the spline than a smooth curve.
    tables::Global_Parameters.Value(13 + i, 1) = 100.0f + static_cast<float>(i % 7);
  }
  setup::Set_Starting_Background(1);  // 278 spline points with the appended one
  for (float v : bk()) EXPECT_TRUE(std::isfinite(v));
  // Every point below the first background position takes its height.
  pattern(r, 4);
  for (int i = 1; i <= 4; ++i) {
    // Positions 201 to 204 all lie beyond the last abscissa.
    tables::Pattern_Tables(1).Background_Position[static_cast<std::size_t>(i)] = 200.0f + static_cast<float>(i);
    tables::Global_Parameters.Value(13 + i, 1) = 55.0f;
  }
  // A marker in the element after the last of the 400 points; it must survive, which shows that
  // the fill stops at NPTS.
  dimensions::Refinement_Arrays.BK(401, 1) = -1.0f;
  setup::Set_Starting_Background(1);
  for (float v : bk()) EXPECT_FLOAT_EQ(v, 55.0f);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.BK(401, 1), -1.0f);
}

TEST_F(Background, AdditionalProfiles) {
  Reference r{{}, {10.0, 10.5, 11.0, 11.5}, {}};
  pattern(r, 0);
  auto& p = tables::Pattern_Tables(1);
  p.MORE = 2;
  p.Background_Profile_Count = 2;
  p.Ins = 0;
  // Without a code of its own, a profile takes the data file name, an underscore and its number.
  tables::Run_File_Names.Data_File_Name[1] = "abc";
  EXPECT_EQ(setup::Background_Profile_File(1, 1), "abc_1.bac");
  // A code replaces that default name and loses its leading blanks. Profile 2 has no code and
  // keeps the default.
  p.Background_Profile_Codes[1] = "  bk1";
  EXPECT_EQ(setup::Background_Profile_File(1, 1), "bk1.bac");
  EXPECT_EQ(setup::Background_Profile_File(1, 2), "abc_2.bac");
  write_file("bk1.bac", "title\n 1 2 3 4\n");
  // With Ins = 0 one title line is skipped and the values may be spread over several lines.
  write_file("abc_2.bac", "title\n 10 20\n 30 40\n");
  // Rows 291 and 292 scale profiles 1 and 2, and row 14 is the constant term of the polynomial.
  tables::Global_Parameters.Value(291, 1) = 2.0f;
  tables::Global_Parameters.Value(292, 1) = 0.5f;
  tables::Global_Parameters.Value(14, 1) = 100.0f;
  // Reading only stores the profiles; Set_Starting_Background adds them, so this call comes first.
  setup::Read_Background_Profiles(1);
  setup::Set_Starting_Background(1);
  // Point 1 is 100 + 2 x 1 + 0.5 x 10 = 107, point 4 is 100 + 2 x 4 + 0.5 x 40 = 128.
  const std::vector<float> want = {100 + 2 + 5, 100 + 4 + 10, 100 + 6 + 15, 100 + 8 + 20};
  EXPECT_EQ(bk(), want);
  EXPECT_TRUE(has_line(listing(), "    Background profile #1 read from file: bk1.bac"));
  EXPECT_TRUE(has_line(listing(), "      2.0000      0.5000"));
  // A short X,Y,sigma profile: one "nullified" line per missing point, 0 there.
  p.Ins = 10;
  p.Background_Profile_Count = 1;
  p.Background_Profile_Codes[1] = "xy";
  // With Ins = 10 six header lines come before the data. Two rows for four points leave points 3
  // and 4 without a value.
  write_file("xy.bac", "h1\nh2\nh3\nh4\nh5\nh6\n10.0 7\n10.5 8\n");
  // Emptied so that the count below covers this reading alone.
  messages.clear();
  setup::Read_Background_Profiles(1);
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_NE(messages[0].find(" Read background has been nullified at point:      3"), std::string::npos);
  EXPECT_NE(messages[1].find(" Read background has been nullified at point:      4"), std::string::npos);
  setup::Set_Starting_Background(1);
  // Row 291 still holds 2, so point 2 gets 100 + 2 x 8 = 116, while a nullified point keeps the
  // bare 100.
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.BK(2, 1), 100.0f + 2.0f * 8.0f);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.BK(4, 1), 100.0f);
  // A missing profile file stops.
  p.Background_Profile_Codes[1] = "none";
  EXPECT_EQ(stop_text([] { setup::Read_Background_Profiles(1); }), " Error opening additional background file: none.bac");
}

TEST_F(Background, BackgroundFile) {
  Reference r{{}, {10.0, 10.5, 11.0}, {}};
  // Nba = 1 takes the background from the file named after the data file instead of from
  // coefficients.
  pattern(r, 1);
  tables::Run_File_Names.Data_File_Name[1] = "job";
  write_file("job.bac", "title\n 5 6\n 7\n");
  // An empty text means that no stop was raised; if there was one, the collected messages are
  // shown with the failure.
  const std::string box = stop_text([] { setup::Set_Starting_Background(1); });
  EXPECT_EQ(box, "") << joined();
  EXPECT_EQ(bk(), (std::vector<float>{5, 6, 7}));
  // A value that cannot be read as a number ends in the same stop as a file that is too short.
  write_file("job.bac", "title\n 5 x 7\n");
  EXPECT_EQ(stop_text([] { setup::Set_Starting_Background(1); }), " End of file *.BAC");
  // Variable step: comment lines skipped, at most NPTS values.
  observed_data::Pattern_Data(1).Constant_Step = 0;
  // Each line now holds an abscissa and a value. The pattern has three points, so the fourth pair,
  // 11.5 8, is left out.
  write_file("job.bac", "title\n10.0 5\n ! comment\n10.5 6\n11.0 7\n11.5 8\n");
  setup::Set_Starting_Background(1);
  EXPECT_EQ(bk(), (std::vector<float>{5, 6, 7}));
}

// ---- Variance correction ---------------------------------------------------

class Variances : public Background {
 protected:
  // The pattern and .wgt file of a reference, the variances set to 3e7.
  int prepare(const std::string& name, int uni) {
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/" + name);
    int code = 0;
    double lam = 0, zero = 0, dtt1 = 0;
    f >> code >> lam >> zero >> dtt1;
    // The written file starts with a title line, then the code of the scattering variable and the
    // multiplier; the nodes follow.
    std::string wgt = "reference nodes\n" + std::to_string(code) + " 2.0\n", line;
    // Drops the rest of the first line left behind by the extractions; otherwise it would enter
    // the file as an empty first node line.
    std::getline(f, line);
    while (std::getline(f, line) && line != "points") wgt += line + "\n";
    write_file("corr_var.wgt", wgt);
    want_.clear();
    Reference r;
    // After the word points come pairs of an abscissa and its expected correction; the abscissas
    // become the pattern.
    for (double x, c; f >> x >> c;) {
      r.x.push_back(x);
      want_.push_back(c);
    }
    pattern(r, 0, uni);
    auto& p = tables::Pattern_Tables(1);
    // Wavelength, zero shift and Dtt1 come from the reference, so that the abscissas are converted
    // to the file's scattering variable with the same constants.
    p.Lambda1 = static_cast<float>(lam);
    p.Total_Dtt1 = static_cast<float>(dtt1);
    tables::Global_Parameters.Value(1, 1) = static_cast<float>(zero);
    for (int i = 1; i <= static_cast<int>(r.x.size()); ++i) dimensions::Refinement_Arrays.VAR(i, 1) = 3.0e7f;
    return static_cast<int>(r.x.size());
  }
  std::vector<double> want_;
};

TEST_F(Variances, InterpolationAgainstNumpy) {
  struct Case {
    const char* file;
    int uni;
  };
  for (const Case c : {Case{"variance_2theta.txt", 0}, Case{"variance_tof.txt", 1}, Case{"variance_s.txt", 0},
                       Case{"variance_q.txt", 0}, Case{"variance_s_tof.txt", 1}}) {
    SCOPED_TRACE(c.file);
    const int n = prepare(c.file, c.uni);
    setup::Correct_Variances_From_File(1, n);
    int nonzero = 0;
    for (int i = 1; i <= n; ++i) {
      const double cw = want_[static_cast<std::size_t>(i - 1)];
      // A correction c turns the variance V into V / (1 + |c| / V): with c equal to V = 3e7 the
      // variance is halved to 1.5e7.
      const double v = 3.0e7 / (1.0 + std::fabs(cw) / 3.0e7);
      ASSERT_NEAR(dimensions::Refinement_Arrays.VAR(i, 1), v, 2e-6 * v) << i;
      nonzero += cw > 0.0;
    }
    // Without this, a reference made mostly of zeros would pass even if no correction were
    // applied.
    EXPECT_GT(nonzero, n / 2);
    // test_var.xy holds the correction of every point.
    std::ifstream t("test_var.xy");
    int rows = 0;
    // The columns are abscissa, old variance, correction and new variance; only the correction is
    // compared here.
    for (double x, v0, cc, v1; t >> x >> v0 >> cc >> v1; ++rows) {
      const double cw = want_[static_cast<std::size_t>(rows)];
      ASSERT_NEAR(cc, cw, 1e-5 * std::max(1.0, cw)) << rows;
    }
    EXPECT_EQ(rows, n);
  }
  EXPECT_TRUE(has_line(listing(), "    Scattering variable: Q= 2pi/d "));
  EXPECT_TRUE(has_line(listing(), "    Multiplier factor:     2.0000"));
}

TEST_F(Variances, NodeCountsEnergyAndRefusals) {
  Reference r{{}, {10.0, 15.0, 20.0, 25.0, 30.0, 35.0, 40.0, 45.0}, {}};
  // Each call rebuilds the pattern and sets all eight variances back to 3e7, since the correction
  // changes them in place. It returns the variance at x = 15, the second point.
  auto run = [&](const std::string& wgt, int uni = 0) {
    pattern(r, 0, uni);
    for (int i = 1; i <= 8; ++i) dimensions::Refinement_Arrays.VAR(i, 1) = 3.0e7f;
    write_file("corr_var.wgt", wgt);
    // Starts the listing afresh, so that the line checks below see this run alone.
    runtime::Connect_Unit_To_Memory(7, "");
    setup::Correct_Variances_From_File(1, 8);
    return dimensions::Refinement_Arrays.VAR(2, 1);
  };
  const std::string head = "h\n0 1.0\n";
  // Six node lines without a trailing line: six nodes, the last one used.
  EXPECT_FLOAT_EQ(run(head + "5 1\n10 1\n15 1\n20 1\n25 1\n40 3000\n", 0), 3.0e7f / (1.0f + 1.0f / 3.0e7f));
  // x = 40 lies exactly on the last node. Its value enters squared, 3000 x 3000 = 9e6, so the
  // variance drops to 3e7 / 1.3, about 2.31e7.
  EXPECT_NEAR(dimensions::Refinement_Arrays.VAR(7, 1), 3.0e7 / (1.0 + 9.0e6 / 3.0e7), 2.0);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.VAR(8, 1), 3.0e7f);  // beyond the last node
  // Five nodes are enough; four only warn.
  run(head + "5 1\n10 1\n15 1\n20 1\n45 1\n");
  // Node values of 1 change 3e7 by only about 1, which is below single precision at this size, so
  // the listing is what tells an applied correction from a refused one.
  EXPECT_FALSE(has_line(listing(), " => WARNING: corrected variances are not used!"));
  EXPECT_FLOAT_EQ(run(head + "5 1\n10 1\n15 1\n45 1\n"), 3.0e7f);
  EXPECT_TRUE(has_line(listing(), " => WARNING: too small number of points in file => corr_var.wgt"));
  // Nodes that do not increase are refused.
  EXPECT_FLOAT_EQ(run(head + "5 1\n10 1\n10 1\n20 1\n45 1\n"), 3.0e7f);
  // The repeated abscissa 10 already counts as not increasing.
  EXPECT_TRUE(has_line(listing(), " => WARNING: error reading file => corr_var.wgt"));
  // A negative value gives a positive correction.
  run(head + "5 -1000\n10 -1000\n15 -1000\n30 -1000\n45 -1000\n");
  // Squaring removes the sign: -1000 gives 1e6 and a variance of 3e7 / (1 + 1/30), about 2.903e7.
  EXPECT_NEAR(dimensions::Refinement_Arrays.VAR(2, 1), 3.0e7 / (1.0 + 1.0e6 / 3.0e7), 2.0);
  // Energy dispersive: zero corrections, variances kept, test_var2.xy empty.
  EXPECT_FLOAT_EQ(run(head + "5 1000\n10 1000\n15 1000\n30 1000\n45 1000\n", 2), 3.0e7f);
  EXPECT_EQ(obs_test::slurp("test_var2.xy"), "");
  // The other file still gets one line for each of the eight points.
  EXPECT_EQ(obs_test::split_lines(obs_test::slurp("test_var.xy")).size(), 8u);
  // Missing file and unreadable second line only warn.
  std::filesystem::remove("corr_var.wgt");
  // Calls the set-up directly, because run would write the file again.
  pattern(r, 0);
  setup::Correct_Variances_From_File(1, 8);
  EXPECT_TRUE(has_line(listing(), " => WARNING: File corr_var.wgt, for correcting variances, not found!"));
  EXPECT_FLOAT_EQ(run("h\nx y\n5 1\n"), 3.0e7f);
  EXPECT_TRUE(has_line(listing(), " => WARNING: error reading file => corr_var.wgt"));
}

}  // namespace
