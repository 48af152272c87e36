// The fit drivers: the mapping of a parameter record to free parameters and
// back, chi-square, standard deviations and correlations against numpy,
// the Tikhonov passes, the messages of each ending, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/least_squares/lm_fit_steps.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/lm_reports.h"
#include "library/least_squares/lsq_state.h"
#include "library/least_squares/tests/problems.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::least_squares;
using lib::Matrix_View;
using lib::Vector_View;

namespace {

// y = a + b t (+ c u), t = 1..m, with data y = 2 + 0.5 t + small wiggles;
// u is the column of a parameter without influence (zero) or huge, as asked.
struct Line {
  int m = 10;
  enum Extra { None, Zero_Column, Huge_Column } extra = None;
  float wiggle = 0.1f;
  int calls_with_1 = 0, stop_on_first = 0;
  float bad = 0;  // non-zero: every residual is this
  float y(int i) const { return 2.0f + 0.5f * i + wiggle * ((i % 3) - 1.0f); }
  LSQ_Model_Function model() {
    return [this](int m, int n, Vector_View<const float> x, Vector_View<float> f, Matrix_View<float> j,
                  int& iflag) {
      if (iflag == 1 && (++calls_with_1, stop_on_first > 0 && calls_with_1 >= stop_on_first)) {
        iflag = -1;
        return;
      }
      for (int i = 1; i <= m; ++i) {
        const float u = extra == Huge_Column ? 1.0e20f : 0.0f;
        if (iflag == 1) f(i) = bad != 0 ? bad : x(1) + x(2) * i + (n > 2 ? u * x(3) : 0.0f) - y(i);
        if (iflag == 2) {
          j(i, 1) = 1.0f, j(i, 2) = static_cast<float>(i);
          if (n > 2) j(i, 3) = u;
        }
      }
    };
  }
  LSQ_Residual_Function residuals() {
    LSQ_Model_Function f = model();
    return [f, this](int m, int n, Vector_View<const float> x, Vector_View<float> fv, int& iflag) {
      std::vector<float> dummy(static_cast<std::size_t>(m) * n);
      int flag = iflag == 0 ? 0 : 1;
      f(m, n, x, fv, Matrix_View<float>(dummy, m, n), flag);
      if (flag < 0) iflag = flag;
    };
  }
};

// J'J of the line in double, its normalised form with the diagonal raised
// to `ridge`, and the deviations sqrt(|inverse(i,i) / d(i)|).
std::vector<double> line_sigmas(int m, double ridge) {
  double s0 = m, s1 = 0, s2 = 0;
  for (int i = 1; i <= m; ++i) s1 += i, s2 += double(i) * i;
  const double c12 = s1 / std::sqrt(s0 * s2);
  const double det = ridge * ridge - c12 * c12;
  return {std::sqrt(ridge / det / s0), std::sqrt(ridge / det / s2)};
}

// The least-squares line through the data, in double.
std::vector<double> line_solution(const Line& l) {
  double s0 = l.m, s1 = 0, s2 = 0, sy = 0, sty = 0;
  for (int i = 1; i <= l.m; ++i) s1 += i, s2 += double(i) * i, sy += l.y(i), sty += i * double(l.y(i));
  const double det = s0 * s2 - s1 * s1;
  return {(s2 * sy - s1 * sty) / det, (s0 * sty - s1 * sy) / det};
}

LSQ_Parameters_Type record(std::initializer_list<float> values, std::initializer_list<int> codes) {
  LSQ_Parameters_Type p;
  p.np = static_cast<int>(values.size());
  int i = 0;
  for (float v : values) p.values[i++] = v;
  i = 0;
  for (int c : codes) p.codes[i++] = static_cast<std::int16_t>(c);
  for (int k = 0; k < p.np; ++k) p.names[k] = "par_" + std::to_string(k + 1);
  return p;
}

LSQ_Control_Type control_for(int n, int cycles = 100, float tol = 1e-5f) {
  LSQ_Control_Type c;
  c.free_params = n;
  c.cycles = cycles;
  c.tolerance = tol;
  c.corr_threshold = 70;
  return c;
}

}  // namespace

// Fixed and free parameters, and free-parameter numbers with multipliers 1
// and -0.5: the refined values, their deviations (from the
// normalised J'J with 1.00001 on its diagonal) and sigma 0 for fixed ones.
TEST(LM_Der, CodeMappingsGiveTheValuesAndDeviations) {
  const std::vector<double> s = line_sigmas(10, 1.00001);
  Line line;
  {  // a fixed passenger between the two free parameters
    LSQ_Parameters_Type p = record({1.0f, 7.0f, 1.0f}, {1, 0, 1});
    LSQ_Control_Type c = control_for(2);
    float chi2 = 0;
    LSQ_Message msg;
    LM_Der(line.model(), 10, c, p, chi2, true, msg);
    EXPECT_TRUE(c.reached) << msg.trimmed();
    EXPECT_EQ(p.values[1], 7.0f);
    EXPECT_EQ(p.sigmas[1], 0.0f);
    EXPECT_NEAR(p.sigmas[0], s[0], 1e-5 * s[0]);
    EXPECT_NEAR(p.sigmas[2], s[1], 1e-5 * s[1]);
    EXPECT_EQ(Free_Parameter_Names[0], "par_1");
    EXPECT_EQ(Free_Parameter_Names[1], "par_3");
  }
  {  // codes as free-parameter numbers: p3 follows b with multiplier -0.5
    LSQ_Parameters_Type p = record({1.0f, 1.0f, 4.0f, 3.0f}, {1, 2, 2, 0});
    p.code_is_index = true;
    p.multipliers[2] = -0.5f;
    LSQ_Control_Type c = control_for(2);
    float chi2 = 0;
    LSQ_Message msg;
    LM_Der(line.model(), 10, c, p, chi2, true, msg);
    const float shift = p.values[1] - 1.0f;
    const std::vector<double> ab = line_solution(line);
    EXPECT_NEAR(p.values[0], ab[0], 1e-5);
    EXPECT_NEAR(p.values[1], ab[1], 1e-6);
    EXPECT_FLOAT_EQ(p.values[2], 4.0f - 0.5f * shift);
    EXPECT_FLOAT_EQ(p.sigmas[2], -0.5f * p.sigmas[1]);
    EXPECT_NEAR(p.sigmas[1], s[1], 1e-5 * s[1]);
    EXPECT_EQ(p.values[3], 3.0f);
    EXPECT_EQ(p.sigmas[3], 0.0f);
  }
}

// chi2 = |f|^2 / max(1, m - n), or |f| itself from 1e15 on; the model is
// evaluated twice at the start with iflag 1; the residuals come back.
TEST(LM_Der, ChiSquareAndResiduals) {
  const struct { int m; float wiggle; } cases[] = {{2, 0.0f}, {5, 0.3f}};
  for (const auto& k : cases) {
    Line line;
    line.m = k.m;
    line.wiggle = k.wiggle;
    LSQ_Parameters_Type p = record({1.0f, 1.0f}, {1, 1});
    LSQ_Control_Type c = control_for(2);
    float chi2 = 0;
    LSQ_Message msg;
    std::vector<float> res(k.m);
    LM_Der(line.model(), k.m, c, p, chi2, true, msg, Vector_View<float>(res));
    double ss = 0;
    for (float r : res) ss += double(r) * r;
    EXPECT_NEAR(chi2, ss / std::max(1, k.m - 2), 1e-5 * ss + 1e-12) << k.m;
  }
  Line line;
  line.bad = 1.0e15f;  // |f| = 1e15 sqrt(10) everywhere
  LSQ_Parameters_Type p = record({1.0f, 1.0f}, {1, 1});
  LSQ_Control_Type c = control_for(2, 5);
  float chi2 = 0;
  LSQ_Message msg;
  LM_Der(line.model(), 10, c, p, chi2, true, msg);
  EXPECT_FLOAT_EQ(chi2, 1.0e15f * std::sqrt(10.0f));
  const std::string m = std::string(msg.trimmed());
  EXPECT_EQ(m.substr(0, 13), "Initial Chi2:") << m;
  EXPECT_EQ(m.substr(13, 12), " 0.31623E+16") << m;
  Line counted;
  LSQ_Control_Type c2 = control_for(2, 1);  // the engine's start, then one trial
  LSQ_Parameters_Type p2 = record({1.0f, 1.0f}, {1, 1});
  LM_Der(counted.model(), 10, c2, p2, chi2, true, msg);
  EXPECT_EQ(counted.calls_with_1, 3);
}

// The messages of the endings, as LM_Der writes them.
TEST(LM_Der, MessagesOfTheEndings) {
  Line line;
  LSQ_Parameters_Type p = record({1.0f, 1.0f}, {1, 1});
  LSQ_Control_Type c = control_for(2, 1);
  float chi2 = 0;
  LSQ_Message msg;
  LM_Der(line.model(), 10, c, p, chi2, true, msg);
  EXPECT_FALSE(c.reached);
  EXPECT_EQ(msg.trimmed(), "Convergence NOT reached: Number of calls to model function with iflag=1 has reached      1");
  p = record({1.0f, 1.0f}, {1, 1});
  c = control_for(2, 100, 1e-4f);
  LM_Der(line.model(), 10, c, p, chi2, true, msg);
  EXPECT_TRUE(c.reached);
  const std::string m(msg.trimmed());
  // chi2 at the start (1, 1): the residuals 0.5 i - 1 - wiggle square to
  // 51.61, over m - n = 8.
  EXPECT_EQ(m, "Initial Chi2:  6.4513         Convergence reached: The relative error between x and the solution "
               "is at most  0.10000E-03");
  // Improper input: the routine's own message, nothing changed.
  p = record({1.0f, 1.0f}, {1, 1});
  c = control_for(2, 100, -1.0f);
  LM_Der(line.model(), 10, c, p, chi2, true, msg);
  EXPECT_EQ(msg.trimmed(),
            "Improper input parameters in LM-optimization (n,m,tol): nb of free (refined) parameters:     2, number "
            "of observations:    10, tolerance: -1.0000000");
  EXPECT_EQ(chi2, 1.0e35f);
}

// At the certified NIST solutions: LM_Der's deviations against numpy's from
// the same ridged normalised matrix, LM_Der_Arrays' against
// sqrt(diag((J'J)^-1)) times sqrt(max(chi2, 1)), and the correlations of
// Report_LM_Fit against numpy's correlation matrix in percent.
TEST(LM_Der, DeviationsAndCorrelationsAgainstNumpy) {
  const test_data::Reference ref("minpack_reference.txt");
  for (const char* name : {"Misra1a", "DanWood", "BoxBOD", "Rat42", "MGH09", "Rat43"}) {
    SCOPED_TRACE(name);
    const test::Problem pr = test::load_problem(ref, name);
    const int n = pr.n, m = pr.m;
    LSQ_Parameters_Type p;
    p.np = n;
    for (int j = 0; j < n; ++j) p.values[j] = static_cast<float>(pr.solution[j]), p.codes[j] = 1;
    LSQ_Control_Type c = control_for(n, 100 * (n + 1));
    float chi2 = 0;
    LSQ_Message msg;
    LM_Der(test::model_of<float, double>(pr), m, c, p, chi2, true, msg);
    const auto& sr = ref[std::string(name) + ".sigma_ridge"].v;
    for (int j = 0; j < n; ++j) EXPECT_NEAR(p.sigmas[j], sr[j], 1e-3 * sr[j]) << j + 1;
    runtime::Connect_Unit_To_Memory(41);
    std::vector<float> dummy(m);
    EXPECT_EQ(Report_LM_Fit(chi2, 0.0f, m, dummy, dummy, dummy, dummy, 41, c, p), runtime::Io_Ok);
    runtime::Close_Unit(41);
    const auto& corr = ref[std::string(name) + ".corr"];
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) EXPECT_NEAR(Correlation_Matrix(i, j), 100 * corr(i, j), 0.5) << i << "," << j;

    std::vector<float> x(pr.solution.begin(), pr.solution.end()), sx(n);
    c = control_for(n, 100 * (n + 1));
    LM_Der_Arrays(test::model_of<float, double>(pr), m, c, x, sx, chi2, true, msg);
    const double scale = std::sqrt(std::max(pr.rss / (m - n), 1.0));
    const auto& s = ref[std::string(name) + ".sigma"].v;
    for (int j = 0; j < n; ++j) EXPECT_NEAR(sx[j], s[j] * scale, 1e-3 * s[j] * scale) << j + 1;
  }
}

// A parameter without influence makes J'J singular: the SVD pass adds tau to
// every singular value; the stored matrix is U diag(w + tau) V' of numpy's
// SVD, and the message names the tau of the pass.
TEST(LM_Der_Arrays, TikhonovPassOnAZeroColumn) {
  const test_data::Reference ref("linear_pieces.txt");
  Reset_LSQ_Error();
  Line line;
  line.extra = Line::Zero_Column;
  line.wiggle = 0.0f;
  std::vector<float> x = {1.0f, 1.0f, 3.0f}, sx(5, -1.0f);
  LSQ_Control_Type c = control_for(3, 0);
  float chi2 = 0;
  LSQ_Message msg;
  LM_Der_Arrays(line.model(), 10, c, x, sx, chi2, true, msg);
  EXPECT_EQ(c.cycles, 400);  // below 5n: raised to 100(n + 1)
  EXPECT_TRUE(LSQ_Error_State.flag);
  EXPECT_EQ(LSQ_Error_State.message.trimmed(),
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix OK! ... bigger Standard Deviations");
  const auto& reg = ref["tikhonov.reg"];
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(Curvature_Matrix(i, j), reg(i, j), 1e-4 * 385) << i << "," << j;
  const double tau = ref["tikhonov.tau"].scalar();
  const std::string m(msg.trimmed());
  ASSERT_EQ(m.substr(0, 24), "Tikhonov regularization:") << m;
  EXPECT_NEAR(std::stod(m.substr(24, 12)), tau, 1e-4 * tau) << m;
  EXPECT_EQ(x[2], 3.0f);  // no influence, no shift
  EXPECT_NEAR(sx[2], 1.0 / std::sqrt(tau), 1e-3 / std::sqrt(tau));
  EXPECT_EQ(sx[3], 0.0f);  // every element of sx is set
  EXPECT_EQ(Correlation_Matrix(3, 3), 1.0f);
  EXPECT_NEAR(Correlation_Matrix(1, 3), 0.0f, 1e-6f);
}

// A well-conditioned fit has tau 0 in G12.5; a curvature that overflows
// gets no inverse after four passes, so every deviation is 99999.9.
TEST(LM_Der_Arrays, TikhonovTermOfWellAndIllBehavedFits) {
  Line line;
  std::vector<float> x = {1.0f, 1.0f}, sx(2);
  LSQ_Control_Type c = control_for(2, 10);
  EXPECT_EQ(c.cycles, 10);  // 5n: kept
  float chi2 = 0;
  LSQ_Message msg;
  LM_Der_Arrays(line.model(), 10, c, x, sx, chi2, true, msg);
  EXPECT_EQ(c.cycles, 10);
  EXPECT_EQ(std::string(msg.view().substr(0, 36)), "Tikhonov regularization:  0.0000    ");
  Reset_LSQ_Error();
  Line huge;
  huge.extra = Line::Huge_Column;
  huge.wiggle = 0;
  std::vector<float> x3 = {2.0f, 0.5f, 0.0f}, sx3(3);
  c = control_for(3, 100);
  LM_Der_Arrays(huge.model(), 10, c, x3, sx3, chi2, true, msg);
  EXPECT_EQ(sx3, (std::vector<float>(3, 99999.9f)));
  EXPECT_EQ(LSQ_Error_State.message.trimmed(),
            "Regularization (SVD,Tikhonov) of the final Curvature Matrix unsuccessfull (no standard deviations) ...");
}

// After a successful inversion a non-positive diagonal element of the
// inverse gives its parameter correlation 0 (1 with itself), never NaN.
TEST(LM_Der_Arrays, NonPositiveInverseDiagonalCorrelatesZero) {
  Correlation_Matrix.ensure_order(3);
  const float ci[3][3] = {{4, 1, 2}, {1, -1, 0.5f}, {2, 0.5f, 9}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Correlation_Matrix(i, j) = ci[i - 1][j - 1];
  detail::normalise_inverse(3, true);
  EXPECT_FLOAT_EQ(Correlation_Matrix(1, 3), 2.0f / 6.0f);
  EXPECT_EQ(Correlation_Matrix(2, 2), 1.0f);
  EXPECT_EQ(Correlation_Matrix(1, 2), 0.0f);
  EXPECT_EQ(Correlation_Matrix(2, 3), 0.0f);
  EXPECT_FLOAT_EQ(Correlation_Matrix(1, 1), 1.0f);
  // Without an inverse the non-positive diagonal counts as 1.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Correlation_Matrix(i, j) = ci[i - 1][j - 1];
  detail::normalise_inverse(3, false);
  EXPECT_FLOAT_EQ(Correlation_Matrix(1, 2), 0.5f);
  EXPECT_FLOAT_EQ(Correlation_Matrix(2, 2), -1.0f);
}

// No Jacobian factorised (cycles 0 in LM_Der, or a model that stops in the
// engine's first call): sigmas 0, the module matrices as they were, reached
// false and the module error state says why; the message is the status
// table's (blank).
TEST(Fits, NoFactorisationGivesNoDeviations) {
  const char* why = " => No Jacobian was factorised: no standard deviations";
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    Curvature_Matrix.ensure_order(2);
    Curvature_Matrix(1, 1) = 123.0f;
    Correlation_Matrix.ensure_order(2);
    Correlation_Matrix(1, 1) = 456.0f;
    Reset_LSQ_Error();
    Line line;
    if (k != 0) line.stop_on_first = 2;  // LM_Der's own call, then the engine's
    LSQ_Parameters_Type p = record({1.0f, 1.0f}, {1, 1});
    p.sigmas[0] = 5.0f;
    LSQ_Control_Type c = control_for(2, k == 0 ? 0 : 100);
    c.reached = true;
    float chi2 = 0;
    LSQ_Message msg;
    msg = "old";
    if (k <= 1) {
      LM_Der(line.model(), 10, c, p, chi2, true, msg);
      EXPECT_EQ(p.sigmas[0], 0.0f);
    } else if (k == 2) {
      std::vector<float> x = {1, 1}, sx = {5, 5};
      LM_Der_Arrays(line.model(), 10, c, x, sx, chi2, true, msg);
      EXPECT_EQ(sx, (std::vector<float>{0, 0}));
    } else {
      line.stop_on_first = 3;  // the first displaced point of the difference Jacobian
      LM_Der_Numerical(line.residuals(), 10, c, p, chi2, msg);
      EXPECT_EQ(p.values[0], 1.0f);
      EXPECT_EQ(p.sigmas[0], 0.0f);
    }
    EXPECT_FALSE(c.reached);
    EXPECT_TRUE(msg.is_blank()) << msg.trimmed();
    EXPECT_EQ(Curvature_Matrix(1, 1), 123.0f);
    EXPECT_EQ(Correlation_Matrix(1, 1), 456.0f);
    EXPECT_TRUE(LSQ_Error_State.flag);
    EXPECT_EQ(LSQ_Error_State.message.trimmed(), why);
  }
}

// Beyond the capacity, or codes that do not define the n free parameters,
// or views too short: the improper-input message, chi2 1e35, nothing else
// changed and the model never called.
TEST(Fits, RefusesWhatTheRecordCannotHold) {
  struct Case {
    const char* what;
    int n, np;
    std::vector<int> codes;
    bool index;
  };
  const Case cases[] = {
      {"n above Max_Free_Par", 3001, 2, {1, 1}, false},
      {"np above Max_Free_Par", 2, 3001, {1, 1}, false},
      {"three non-zero codes for n = 2", 2, 3, {1, 1, 1}, false},
      {"one non-zero code for n = 2", 2, 2, {1, 0}, false},
      {"free parameter 2 never named", 2, 2, {1, 1}, true},
      {"code 3 outside 0..2", 2, 3, {1, 2, 3}, true},
      {"negative code", 2, 3, {1, 2, -1}, true},
  };
  for (const Case& k : cases) {
    for (bool numerical : {false, true}) {
      SCOPED_TRACE(std::string(k.what) + (numerical ? " (numerical)" : ""));
      Line line;
      LSQ_Parameters_Type p;
      p.np = k.np;
      p.code_is_index = k.index;
      for (std::size_t i = 0; i < k.codes.size(); ++i) p.codes[i] = static_cast<std::int16_t>(k.codes[i]);
      if (k.np > Max_Free_Par) {
        p.codes.resize(static_cast<std::size_t>(k.np), 0);
        p.values.resize(static_cast<std::size_t>(k.np), 0);
      }
      p.values[0] = 3.0f;
      LSQ_Control_Type c = control_for(k.n);
      c.reached = true;
      float chi2 = 0;
      LSQ_Message msg;
      if (numerical)
        LM_Der_Numerical(line.residuals(), 10, c, p, chi2, msg);
      else
        LM_Der(line.model(), 10, c, p, chi2, true, msg);
      EXPECT_EQ(std::string(msg.view().substr(0, 55)), "Improper input parameters in LM-optimization (n,m,tol):");
      EXPECT_EQ(chi2, 1.0e35f);
      EXPECT_FALSE(c.reached);
      EXPECT_EQ(c.cycles, 100);
      EXPECT_EQ(p.values[0], 3.0f);
      EXPECT_EQ(line.calls_with_1, 0);
    }
  }
  // The fit on arrays: n above capacity, x, sx or residuals too short.
  for (int k = 0; k < 4; ++k) {
    Line line;
    std::vector<float> x(k == 1 ? 1 : 2, 1.0f), sx(k == 2 ? 1 : 2), res(k == 3 ? 9 : 10);
    LSQ_Control_Type c = control_for(k == 0 ? 3001 : 2);
    float chi2 = 0;
    LSQ_Message msg;
    LM_Der_Arrays(line.model(), 10, c, x, sx, chi2, true, msg, Vector_View<float>(res));
    EXPECT_EQ(std::string(msg.view().substr(0, 55)), "Improper input parameters in LM-optimization (n,m,tol):") << k;
    EXPECT_EQ(line.calls_with_1, 0) << k;
    EXPECT_EQ(c.cycles, 100) << k;
  }
}

// A model with non-finite residuals ends each fit at its call limit, with
// the message of status 5 and reached false.
TEST(Fits, NonFiniteModelsEndNotConverged) {
  for (int k = 0; k < 3; ++k) {
    Line line;
    line.bad = std::numeric_limits<float>::quiet_NaN();
    LSQ_Parameters_Type p = record({1.0f, 1.0f}, {1, 1});
    LSQ_Control_Type c = control_for(2, 20);
    float chi2 = 0;
    LSQ_Message msg;
    std::vector<float> x = {1, 1}, sx(2);
    if (k == 0) LM_Der(line.model(), 10, c, p, chi2, true, msg);
    if (k == 1) LM_Der_Arrays(line.model(), 10, c, x, sx, chi2, true, msg);
    if (k == 2) LM_Der_Numerical(line.residuals(), 10, c, p, chi2, msg);
    EXPECT_FALSE(c.reached) << k;
    EXPECT_EQ(std::string(msg.view().substr(0, 60)), "Convergence NOT reached: Number of calls to model function w")
        << k;
  }
}

// The fit with numerical derivatives: cycles below 5n become 200(n + 1), the
// values and deviations of the analytic fit to the precision of the
// difference step, and the diagnostic listing on the given unit only.
TEST(LM_Der_Numerical, FollowsTheAnalyticFit) {
  Line line;
  LSQ_Parameters_Type pa = record({1.0f, 1.0f}, {1, 1}), pn = pa;
  LSQ_Control_Type ca = control_for(2), cn = control_for(2, 3);
  float chi2a = 0, chi2n = 0;
  LSQ_Message msg;
  LM_Der(line.model(), 10, ca, pa, chi2a, true, msg);
  runtime::Connect_Unit_To_Memory(43);
  EXPECT_EQ(LM_Der_Numerical(line.residuals(), 10, cn, pn, chi2n, msg, std::nullopt, 43), runtime::Io_Ok);
  const std::string listing = runtime::Memory_Unit_Output(43);
  runtime::Close_Unit(43);
  EXPECT_EQ(cn.cycles, 600);
  EXPECT_TRUE(cn.reached) << msg.trimmed();
  EXPECT_EQ(std::string(msg.view().substr(0, 13)), "Initial Chi2:");
  EXPECT_NEAR(chi2n, chi2a, 1e-4 * chi2a);
  for (int j = 0; j < 2; ++j) {
    EXPECT_NEAR(pn.values[j], pa.values[j], 1e-3 * std::fabs(pa.values[j]));
    // 1.0001 on the scaled diagonal instead of 1.00001.
    EXPECT_NEAR(pn.sigmas[j], pa.sigmas[j], 2e-2 * pa.sigmas[j]);
  }
  EXPECT_NE(listing.find("  Output pseudo-Jacobian for     2 free parameters\n\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Variances for     2 free parameters\n\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("  Maxvalue of Correl before inversion:      1.000    \n"), std::string::npos) << listing;
  // A unit that is not open: the run time's status, and no crash.
  pn = record({1.0f, 1.0f}, {1, 1});
  cn = control_for(2);
  EXPECT_EQ(LM_Der_Numerical(line.residuals(), 10, cn, pn, chi2n, msg, std::nullopt, 44), runtime::Io_Not_Connected);
}
