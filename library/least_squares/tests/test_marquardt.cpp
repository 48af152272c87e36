// Marquardt fitting by cycles: linear models against numpy's lstsq, a peak
// against LM_Der, the trial limits, lambda, the box rule, singular
// matrices, refusals and the listing of one whole fit.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lsq_state.h"
#include "library/least_squares/marquardt.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::least_squares;
using lib::Matrix_View;
using lib::Vector_View;

namespace {

constexpr int lun = 61;

const test_data::Reference& pieces() {
  static const test_data::Reference ref("linear_pieces.txt");
  return ref;
}

// yc = sum of a(p + 1) t^p, p = 0..degree.
Marquardt_Model_Function polynomial(int degree) {
  return [degree](int, float t, float& yc, Vector_View<const float> a, const Vector_View<float>* dyda) {
    float v = 0.0f, tp = 1.0f;
    for (int p = 0; p <= degree; ++p) {
      v += a(p + 1) * tp;
      if (dyda) (*dyda)(p + 1) = tp;
      tp *= t;
    }
    yc = v;
  };
}

LSQ_Parameters_Type free_record(int n, float start) {
  LSQ_Parameters_Type p;
  p.np = n;
  for (int k = 0; k < n; ++k) {
    p.codes[k] = static_cast<std::int16_t>(k + 1);
    p.values[k] = start;
    p.names[k] = "a" + std::to_string(k);
  }
  return p;
}

std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/golden/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

// A straight line and a parabola converge to numpy's weighted lstsq, and the
// final covariance cycle gives sqrt(diag((J'WJ)^-1)); the record form gives
// the same.
TEST(Marquardt_Fit, LinearModelsMatchLstsq) {
  for (const char* name : {"line", "quad"}) {
    SCOPED_TRACE(name);
    const std::string key = name;
    std::vector<float> t = pieces()[key + ".t"].floats(), y = pieces()[key + ".y"].floats(),
                       w = pieces()[key + ".w"].floats(), yc(t.size());
    const auto& xr = pieces()[key + ".x"].v;
    const auto& sr = pieces()[key + ".sigma"].v;
    const int n = static_cast<int>(t.size()), npar = static_cast<int>(xr.size());
    LSQ_Parameters_Type p = free_record(npar, 1.0f);
    LSQ_Control_Type c;
    c.cycles = 30;
    c.corr_threshold = 90;
    float chi2 = 0;
    runtime::Connect_Unit_To_Memory(lun);
    Marquardt_Fit_Arrays(polynomial(npar - 1), t, y, w, yc, n, c, p, lun, chi2);
    runtime::Close_Unit(lun);
    EXPECT_TRUE(c.reached);
    EXPECT_EQ(c.free_params, npar);
    for (int k = 0; k < npar; ++k) {
      EXPECT_NEAR(p.values[k], xr[k], 1e-4 * std::fabs(xr[k]) + 1e-6) << k;
      EXPECT_NEAR(p.sigmas[k], sr[k], 1e-4 * sr[k]) << k;
    }

    // The record form: the model reads the record and fills its derivatives.
    LSQ_Data_Type data;
    data.nobs = n;
    data.x = t, data.y_obs = y, data.weights = pieces()[key + ".w"].floats(), data.y_calc.assign(t.size(), 0.0f);
    const Marquardt_Record_Model_Function record_model = [npar](int, float tt, float& v, LSQ_Parameters_Type& r,
                                                                bool derivatives) {
      float s = 0.0f, tp = 1.0f;
      for (int k = 0; k < npar; ++k) {
        s += r.values[k] * tp;
        if (derivatives) r.derivatives[k] = tp;
        tp *= tt;
      }
      v = s;
    };
    LSQ_Parameters_Type q = free_record(npar, 1.0f);
    LSQ_Control_Type cq = c;
    runtime::Connect_Unit_To_Memory(lun);
    Marquardt_Fit(record_model, data, cq, q, lun, chi2);
    runtime::Close_Unit(lun);
    EXPECT_TRUE(cq.reached);
    // Its values stay those that entered the converging cycle: one step from
    // the solution of a linear model, which the first cycle already reaches.
    for (int k = 0; k < npar; ++k) EXPECT_NEAR(q.values[k], xr[k], 1e-3 * std::fabs(xr[k]) + 1e-5) << k;
  }
}

// A Gaussian on a sloping background, weights 1/y: the Marquardt fit and
// LM_Der (weighted residuals) reach the same minimum.
TEST(Marquardt_Fit, PeakReachesTheMinimumOfLM_Der) {
  const int n = 81;
  std::vector<float> t(n), y(n), w(n), yc(n);
  auto peak = [](float x, const float* a, float* d) {
    const float u = (x - a[1]) / a[2], e = std::exp(-0.5f * u * u);
    if (d) d[0] = e, d[1] = a[0] * e * u / a[2], d[2] = a[0] * e * u * u / a[2], d[3] = 1.0f, d[4] = x;
    return a[0] * e + a[3] + a[4] * x;
  };
  const float truth[5] = {500.0f, 40.0f, 1.5f, 30.0f, 0.2f};
  for (int i = 0; i < n; ++i) {
    t[i] = 30.0f + 0.25f * i;
    const float v = peak(t[i], truth, nullptr);
    y[i] = v + std::sqrt(v) * 0.8f * std::sin(1.7f * i);  // deterministic scatter
    w[i] = 1.0f / y[i];
  }
  const Marquardt_Model_Function model = [&](int, float x, float& v, Vector_View<const float> a,
                                             const Vector_View<float>* dyda) {
    float d[5];
    const float aa[5] = {a(1), a(2), a(3), a(4), a(5)};
    v = peak(x, aa, d);
    if (dyda)
      for (int j = 1; j <= 5; ++j) (*dyda)(j) = d[j - 1];
  };
  const float start[5] = {400.0f, 40.5f, 1.2f, 25.0f, 0.25f};
  LSQ_Parameters_Type p = free_record(5, 0.0f);
  for (int k = 0; k < 5; ++k) p.values[k] = start[k];
  LSQ_Control_Type c;
  c.cycles = 60;
  float chi2_m = 0;
  runtime::Connect_Unit_To_Memory(lun);
  Marquardt_Fit_Arrays(model, t, y, w, yc, n, c, p, lun, chi2_m);
  runtime::Close_Unit(lun);
  EXPECT_TRUE(c.reached);

  const LSQ_Model_Function lm = [&](int m, int, Vector_View<const float> x, Vector_View<float> f,
                                    Matrix_View<float> j, int& iflag) {
    const float a[5] = {x(1), x(2), x(3), x(4), x(5)};
    for (int i = 1; i <= m; ++i) {
      float d[5];
      const float v = peak(t[i - 1], a, d), sw = std::sqrt(w[i - 1]);
      if (iflag == 1) f(i) = sw * (v - y[i - 1]);
      if (iflag == 2)
        for (int k = 1; k <= 5; ++k) j(i, k) = sw * d[k - 1];
    }
  };
  LSQ_Parameters_Type q = free_record(5, 0.0f);
  for (int k = 0; k < 5; ++k) q.values[k] = start[k];
  LSQ_Control_Type cl;
  cl.free_params = 5;
  cl.cycles = 600;
  cl.tolerance = 1e-5f;
  float chi2_l = 0;
  LSQ_Message msg;
  LM_Der(lm, n, cl, q, chi2_l, true, msg);
  EXPECT_TRUE(cl.reached) << msg.trimmed();
  EXPECT_NEAR(chi2_m, chi2_l, 1e-4 * chi2_l);
  for (int k = 0; k < 5; ++k) EXPECT_NEAR(p.values[k], q.values[k], 1e-3 * std::fabs(q.values[k])) << k;
}

// A model whose trial values always raise chi2: from lambda 1e-19 the trial
// limit ends the cycle, 40 trials at 2000 points and 20 at 2001; from
// 0.001 with 2000 points the lambda limit comes first. Each ends with ifail
// 1, the free values unchanged and lambda a tenth of the last one used.
TEST(Marquardt_Cycle, TrialLimitsAndLambda) {
  const Marquardt_Model_Function worse = [](int, float x, float& v, Vector_View<const float> a,
                                            const Vector_View<float>* dyda) {
    if (dyda) {
      v = a(1) * x;
      (*dyda)(1) = x;
    } else {
      v = 1.0e6f;
    }
  };
  const struct { int n; float lambda; int trials; } cases[] = {{2000, 1e-19f, 40}, {2001, 1e-19f, 20}, {2000, 1e-3f, 25}};
  for (const auto& k : cases) {
    std::vector<float> x(k.n), y(k.n), w(k.n, 1.0f), yc(k.n);
    for (int i = 0; i < k.n; ++i) x[i] = 0.001f * (i + 1), y[i] = 2.0f * x[i];
    LSQ_Control_Type c;
    c.free_params = 1;
    std::vector<float> a = {1.0f}, sa(1);
    float lambda = k.lambda, chi2 = 0;
    int ifail = -1, ntrials = -1;
    Marquardt_Cycle_Arrays(worse, x, y, w, k.n, c, a, sa, lambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 1) << k.n;
    EXPECT_EQ(ntrials, k.trials) << k.n;
    EXPECT_EQ(a[0], 1.0f);
    float last = k.lambda;
    for (int t = 1; t < k.trials; ++t) last *= 10.0f;
    EXPECT_FLOAT_EQ(lambda, last / 10.0f) << k.n;
  }
  // An accepted first trial: one trial, lambda divided by 10, the step taken.
  std::vector<float> x = {1, 2, 3}, y = {2, 4, 6}, w = {1, 1, 1}, yc(3);
  LSQ_Control_Type c;
  c.free_params = 1;
  std::vector<float> a = {1.0f}, sa(1);
  float lambda = 0.001f, chi2 = 0;
  int ifail = -1, ntrials = -1;
  Marquardt_Cycle_Arrays(polynomial(0), x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, ntrials);
  // A constant fitted to 2, 4, 6 (polynomial of degree 0): 4.
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ntrials, 1);
  EXPECT_FLOAT_EQ(lambda, 1e-4f);
  EXPECT_NEAR(a[0], 4.0f, 1e-2f);
  // The final covariance call: no trial pass, chi2 at the unchanged a.
  const float a0 = a[0];
  lambda = 0.0f;
  Marquardt_Cycle_Arrays(polynomial(0), x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, ntrials);
  EXPECT_EQ(ifail, 0);
  EXPECT_EQ(ntrials, 1);
  EXPECT_EQ(a[0], a0);
  EXPECT_FLOAT_EQ(chi2, ((2 - a0) * (2 - a0) + (4 - a0) * (4 - a0) + (6 - a0) * (6 - a0)) / 2);
  EXPECT_FLOAT_EQ(sa[0], 1.0f / std::sqrt(3.0f));
}

// Weighting 1 replaces each weight by 1/yc, except where yc is 0.
TEST(Marquardt_Cycle, WeightingByTheCalculatedValues) {
  std::vector<float> x = {0, 1, 2}, y = {1, 2, 3}, w = {5, 5, 5}, yc(3);
  LSQ_Control_Type c;
  c.free_params = 1;
  c.weighting = 1;
  std::vector<float> a = {2.0f}, sa(1);
  float lambda = 0.001f, chi2 = 0;
  int ifail = 0, ntrials = 0;
  const Marquardt_Model_Function slope = [](int, float xx, float& v, Vector_View<const float> aa,
                                            const Vector_View<float>* dyda) {
    v = aa(1) * xx;
    if (dyda) (*dyda)(1) = xx;
  };
  Marquardt_Cycle_Arrays(slope, x, y, w, 3, c, a, sa, lambda, yc, chi2, ifail, ntrials);
  EXPECT_EQ(w, (std::vector<float>{5.0f, 0.5f, 0.25f}));
}

// Singular matrices: a parameter without influence is named before any
// trial; two parameters of the same influence make the scaled matrix
// singular, and with no diagonal element of the result below 1e-20 the
// smallest one names the parameter (never an index outside the free ones).
TEST(Marquardt_Cycle, SingularMatricesNameTheirParameter) {
  std::vector<float> x = {1, 2, 3, 4}, y = {2, 4, 6, 8}, w = {1, 1, 1, 1}, yc(4);
  LSQ_Control_Type c;
  c.free_params = 2;
  Free_Parameter_Names[0] = "slope";
  Free_Parameter_Names[1] = "twin";
  const Marquardt_Model_Function dead = [](int, float xx, float& v, Vector_View<const float> a,
                                           const Vector_View<float>* dyda) {
    v = a(1) * xx;
    if (dyda) (*dyda)(1) = xx, (*dyda)(2) = 0.0f;
  };
  const Marquardt_Model_Function twins = [](int, float xx, float& v, Vector_View<const float> a,
                                            const Vector_View<float>* dyda) {
    v = (a(1) + a(2)) * xx;
    if (dyda) (*dyda)(1) = xx, (*dyda)(2) = xx;
  };
  const struct { const Marquardt_Model_Function* model; float lambda; const char* message; } cases[] = {
      {&dead, 0.001f, " => Singular matrix!!, problem with parameter no.:    2 -> twin"},
      {&twins, 0.0f, " => Singular matrix!!, problem with parameter no.:    2 -> twin"},
  };
  for (const auto& k : cases) {
    Reset_LSQ_Error();
    std::vector<float> a = {1.0f, 1.0f}, sa = {-1.0f, -1.0f};
    float lambda = k.lambda, chi2 = -5.0f;
    int ifail = 0, ntrials = -1;
    Marquardt_Cycle_Arrays(*k.model, x, y, w, 4, c, a, sa, lambda, yc, chi2, ifail, ntrials);
    EXPECT_EQ(ifail, 2);
    EXPECT_EQ(ntrials, 0);
    EXPECT_EQ(lambda, k.lambda);
    EXPECT_EQ(chi2, -5.0f);
    EXPECT_EQ(sa[0], -1.0f);
    EXPECT_TRUE(LSQ_Error_State.flag);
    EXPECT_EQ(LSQ_Error_State.message.trimmed(), k.message);
  }
}

// The box rule at 10 %: a parameter that moves from 2.0 to 2.3 is put back
// with "-*" after its name and the message; one that moves to 2.2 stays.
TEST(Marquardt_Fit, BoxRuleRestoresDivergentParameters) {
  for (const float target : {2.3f, 2.2f}) {
    std::vector<float> x = {1, 2, 3, 4, 5}, y(5, target), w(5, 1.0f), yc(5);
    LSQ_Parameters_Type p = free_record(1, 2.0f);
    p.names[0] = "level";
    LSQ_Control_Type c;
    c.cycles = 2;
    c.constrained = true;
    c.percent = 10.0f;
    float chi2 = 0;
    runtime::Connect_Unit_To_Memory(lun);
    Marquardt_Fit_Arrays(polynomial(0), x, y, w, yc, 5, c, p, lun, chi2);
    const std::string out = runtime::Memory_Unit_Output(lun);
    runtime::Close_Unit(lun);
    const bool restored = target > 2.25f;
    EXPECT_EQ(out.find(" => Some parameters have been restored to their initial value \n"
                       "    because of local divergence (change > 10%)\n"
                       "    Look at the above list for parameters having a '*'\n") != std::string::npos,
              restored)
        << out;
    if (restored) {
      EXPECT_EQ(p.values[0], 2.0f);
      EXPECT_NE(out.find(" level-*-*     1"), std::string::npos) << out;  // restored in both cycles
    } else {
      EXPECT_NEAR(p.values[0], 2.2f, 1e-3f);
    }
  }
}

// n not above the free parameters (or n < 1): refused before the banner,
// with the message in the error state and on the unit.
TEST(Marquardt_Fit, RefusesTooFewObservations) {
  for (const int n : {2, 0}) {
    Reset_LSQ_Error();
    std::vector<float> x = {1, 2}, y = {1, 2}, w = {1, 1}, yc(2);
    LSQ_Parameters_Type p = free_record(2, 1.0f);
    LSQ_Control_Type c;
    c.cycles = 5;
    float chi2 = 7.0f;
    runtime::Connect_Unit_To_Memory(lun);
    Marquardt_Fit_Arrays(polynomial(1), x, y, w, yc, n, c, p, lun, chi2);
    const std::string out = runtime::Memory_Unit_Output(lun);
    runtime::Close_Unit(lun);
    const std::string why =
        " => Marquardt fit refused: number of observations not above the number of free parameters";
    EXPECT_EQ(out, why + "\n");
    EXPECT_EQ(LSQ_Error_State.message.trimmed(), why);
    EXPECT_EQ(chi2, 7.0f);
    EXPECT_EQ(p.values[0], 1.0f);
  }
}

// A cycle with no acceptable step in the first cycle: not converged (chi2old
// is still 1e30), the IFAIL line with the module message, the fixed texts
// and the diagonal of the normal matrix; then the report.
TEST(Marquardt_Fit, FailedFitListsItsDiagnosis) {
  Reset_LSQ_Error();
  std::vector<float> x = {1, 2, 3, 4}, y = {2, 4, 6, 8}, w = {1, 1, 1, 1}, yc(4);
  const Marquardt_Model_Function worse = [](int, float xx, float& v, Vector_View<const float> a,
                                            const Vector_View<float>* dyda) {
    v = dyda ? a(1) * xx : 1.0e6f;
    if (dyda) (*dyda)(1) = xx;
  };
  LSQ_Parameters_Type p = free_record(1, 1.0f);
  LSQ_Control_Type c;
  c.cycles = 3;
  float chi2 = 0;
  runtime::Fixed_Text<100> lines[4];
  const text::Text_Array progress(lines);
  runtime::Connect_Unit_To_Memory(lun);
  Marquardt_Fit_Arrays(worse, x, y, w, yc, 4, c, p, lun, chi2, &progress);
  const std::string out = runtime::Memory_Unit_Output(lun);
  runtime::Close_Unit(lun);
  EXPECT_FALSE(c.reached);
  EXPECT_EQ(lines[0].trimmed(), " => IFAIL /= 0 :   1");
  EXPECT_EQ(lines[1].trimmed(), " => Marquardt convergence not reached (F-lambda increased too much, see output file).");
  EXPECT_TRUE(lines[2].is_blank());
  EXPECT_NE(out.find("\n => Marquardt convergence not reached (F-lambda increased too much).\n"
                     "    If Chi2 is reasonably low, you may have reached the minimum\n"
                     "    within the precision of the machine.                       \n"
                     "    Otherwise, look at the output file to search for the reason \n"
                     "    of anomalous behaviour and try to start from new parameters\n\n\n"
                     " =>  Diagonal elements of LSQ-matrix before inversion\n\n"
                     "                         a0  (  1,  1)       30.000000\n"),
            std::string::npos)
      << out;
}

// The listing and the progress lines of one whole fit: the straight line of
// the references from (1, 1), 10 cycles.
TEST(Marquardt_Fit, ListingOfAFixedFit) {
  std::vector<float> t = pieces()["line.t"].floats(), y = pieces()["line.y"].floats(),
                     w = pieces()["line.w"].floats(), yc(t.size());
  LSQ_Parameters_Type p = free_record(2, 1.0f);
  p.names[0] = "intercept";
  p.names[1] = "slope";
  LSQ_Control_Type c;
  c.cycles = 10;
  c.corr_threshold = 70;
  float chi2 = 0;
  runtime::Fixed_Text<120> lines[11];
  const text::Text_Array progress(lines);
  runtime::Connect_Unit_To_Memory(lun);
  Marquardt_Fit_Arrays(polynomial(1), t, y, w, yc, static_cast<int>(t.size()), c, p, lun, chi2, &progress);
  const std::string out = runtime::Memory_Unit_Output(lun);
  runtime::Close_Unit(lun);
  std::string lines_text;
  for (const auto& l : lines)
    if (!l.is_blank()) lines_text += std::string(l.trimmed()) + "\n";
  EXPECT_EQ(out, golden("marquardt_fit_line.lst"));
  EXPECT_EQ(lines_text, golden("marquardt_fit_line.progress"));
}
