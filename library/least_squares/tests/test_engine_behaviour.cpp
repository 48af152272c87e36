// How the engines and their easy drivers end: improper input, a model that
// stops the fit, the order of the termination tests, print calls, and
// models whose values are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "library/least_squares/lm_engine.h"

using namespace qv;
using namespace qv::least_squares;
using lib::Matrix_View;
using lib::Vector_View;

namespace {

// Calls of a model by iflag (0, 1, 2).
struct Calls {
  int by_flag[3] = {0, 0, 0};
  int total() const { return by_flag[0] + by_flag[1] + by_flag[2]; }
};

// f = (x1 - 1, 10 (x2 - x1^2)) with its Jacobian, counting calls.
LSQ_Model_Function rosenbrock(Calls& c, int stop_at_call = 0) {
  return [&c, stop_at_call](int, int, Vector_View<const float> x, Vector_View<float> f, Matrix_View<float> j,
                            int& iflag) {
    ++c.by_flag[iflag];
    if (stop_at_call > 0 && c.total() == stop_at_call) {
      iflag = -3;
      return;
    }
    if (iflag == 1) {
      f(1) = x(1) - 1.0f;
      f(2) = 10.0f * (x(2) - x(1) * x(1));
    } else if (iflag == 2) {
      j(1, 1) = 1.0f, j(1, 2) = 0.0f, j(2, 1) = -20.0f * x(1), j(2, 2) = 10.0f;
    }
  };
}

LSQ_Residual_Function rosenbrock_residuals(Calls& c, int stop_at_call = 0) {
  return [&c, stop_at_call](int, int, Vector_View<const float> x, Vector_View<float> f, int& iflag) {
    ++c.by_flag[iflag];
    if (stop_at_call > 0 && c.total() == stop_at_call) {
      iflag = -3;
      return;
    }
    if (iflag != 0) {
      f(1) = x(1) - 1.0f;
      f(2) = 10.0f * (x(2) - x(1) * x(1));
    }
  };
}

struct Outcome {
  int status = -99, nfev = -1, njev = -1;
  std::vector<float> x;
};

Outcome analytic(const LSQ_Model_Function& model, std::vector<float> x, float tol = 1e-5f, int maxfev = 300,
                 int nprint = 0, int mode = 1, float factor = 100.0f, int fjac_rows = 2) {
  Outcome o;
  std::vector<float> f(2, 7.0f), j(static_cast<std::size_t>(fjac_rows) * 2, 7.0f);
  std::vector<int> ipvt(2);
  LM_Engine<float>(model, 2, 2, x, f, Matrix_View<float>(j, fjac_rows, 2), tol, tol, 0.0f, maxfev, mode, factor,
                   nprint, o.status, o.nfev, o.njev, ipvt);
  o.x = x;
  return o;
}

Outcome numerical(const LSQ_Residual_Function& model, std::vector<float> x, float tol = 1e-5f, int maxfev = 600,
                  int nprint = 0, int mode = 1, float factor = 100.0f) {
  Outcome o;
  std::vector<float> f(2), j(4);
  std::vector<int> ipvt(2);
  LM_Engine_Numerical<float>(model, 2, 2, x, f, tol, tol, 0.0f, maxfev, 0.0f, mode, factor, nprint, o.status,
                             o.nfev, Matrix_View<float>(j, 2, 2), ipvt);
  o.njev = 0;
  o.x = x;
  return o;
}

}  // namespace

// Improper input: status 0 with no model evaluation; with nprint > 0 the
// final print call still comes. Views of the wrong extent are refused too
// (without a call: there is nothing to hand the model).
TEST(LM_Engine, ImproperInputGivesStatusZero) {
  const struct { const char* what; float tol; int maxfev; int mode; float factor; int rows; bool print; } cases[] = {
      {"negative tolerance", -1e-5f, 300, 1, 100.0f, 2, true}, {"maxfev 0", 1e-5f, 0, 1, 100.0f, 2, true},
      {"factor 0", 1e-5f, 300, 1, 0.0f, 2, true},             {"mode 2", 1e-5f, 300, 2, 100.0f, 2, true},
      {"fjac of 3 rows", 1e-5f, 300, 1, 100.0f, 3, false},
  };
  for (const auto& c : cases) {
    Calls calls;
    const Outcome o = analytic(rosenbrock(calls), {-1.2f, 1.0f}, c.tol, c.maxfev, 1, c.mode, c.factor, c.rows);
    EXPECT_EQ(o.status, 0) << c.what;
    EXPECT_EQ(o.nfev, 0) << c.what;
    EXPECT_EQ(o.njev, 0) << c.what;
    EXPECT_EQ(calls.by_flag[1] + calls.by_flag[2], 0) << c.what;
    EXPECT_EQ(calls.by_flag[0], c.print ? 1 : 0) << c.what;
    EXPECT_EQ(o.x, (std::vector<float>{-1.2f, 1.0f})) << c.what;
  }
  // n = 0 and m < n.
  Calls calls;
  std::vector<float> x = {1, 2}, f(1), j(2);
  std::vector<int> ipvt(2);
  int status = -9, nfev = -9, njev = -9;
  LM_Engine<float>(rosenbrock(calls), 1, 2, x, f, Matrix_View<float>(j, 1, 2), 1e-5f, 1e-5f, 0.0f, 10, 1, 100.0f, 0,
                   status, nfev, njev, ipvt);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(calls.total(), 0);
  Calls numcalls;
  const Outcome on = numerical(rosenbrock_residuals(numcalls), {-1.2f, 1.0f}, 1e-5f, 0, 1);
  EXPECT_EQ(on.status, 0);
  EXPECT_EQ(numcalls.by_flag[0], 1);
  EXPECT_EQ(numcalls.by_flag[1] + numcalls.by_flag[2], 0);
}

TEST(LM_Engine, ModelThatStopsInItsFirstCall) {
  Calls calls;
  const Outcome o = analytic(rosenbrock(calls, 1), {-1.2f, 1.0f}, 1e-5f, 300, 1);
  EXPECT_EQ(o.status, -3);
  EXPECT_EQ(o.nfev, 1);
  EXPECT_EQ(o.njev, 0);
  EXPECT_EQ(calls.by_flag[0], 1);  // the final print call
  EXPECT_EQ(o.x, (std::vector<float>{-1.2f, 1.0f}));
}

// A model that stops inside a difference Jacobian: the negative status, and
// x as it came (not displaced by the step of the column it stopped in).
TEST(LM_Engine_Numerical, StopInsideTheDifferenceJacobianLeavesXAsItWas) {
  for (int stop : {2, 3}) {  // first and second displaced point
    Calls calls;
    const Outcome o = numerical(rosenbrock_residuals(calls, stop), {-1.2f, 1.0f});
    EXPECT_EQ(o.status, -3) << stop;
    EXPECT_EQ(o.x, (std::vector<float>{-1.2f, 1.0f})) << stop;
    EXPECT_EQ(o.nfev, 3) << stop;  // the start and the n difference calls, counted whole
  }
}

TEST(LM_Engine, ZeroResidualsAtTheStartEndAfterOneJacobian) {
  Calls calls;
  const Outcome o = analytic(rosenbrock(calls), {1.0f, 1.0f});
  EXPECT_EQ(o.status, 4);
  EXPECT_EQ(o.nfev, 1);
  EXPECT_EQ(o.njev, 1);
  Calls numcalls;
  EXPECT_EQ(numerical(rosenbrock_residuals(numcalls), {1.0f, 1.0f}).status, 4);
}

// f = (x, 1) with J = (1, 0)': at x = 1e-9 the cosine is 1e-9, above gtol = 0
// but below epsmch. With maxfev 1 the tests after the first trial find 5
// (calls) and 8 (gradient) both true: the later one decides. The easy
// driver reports 8 as 4.
TEST(LM_Engine, TheLastTestThatHoldsDecides) {
  const LSQ_Model_Function model = [](int, int, Vector_View<const float> x, Vector_View<float> f,
                                      Matrix_View<float> j, int& iflag) {
    if (iflag == 1) f(1) = x(1), f(2) = 1.0f;
    if (iflag == 2) j(1, 1) = 1.0f, j(2, 1) = 0.0f;
  };
  std::vector<float> x = {1e-9f}, f(2), j(2);
  std::vector<int> ipvt(1);
  int status = 0, nfev = 0, njev = 0;
  LM_Engine<float>(model, 2, 1, x, f, Matrix_View<float>(j, 2, 1), 0.0f, 0.0f, 0.0f, 1, 1, 100.0f, 0, status, nfev,
                   njev, ipvt);
  EXPECT_EQ(status, 8);
  EXPECT_EQ(nfev, 2);
  x = {1e-9f};
  LM_Fit_Simple<float>(model, 2, 1, x, f, Matrix_View<float>(j, 2, 1), 0.0f, 0, status, ipvt);
  EXPECT_EQ(status, 4);
}

// Print calls with nprint 2: at iterations 1, 3, 5, ... and once at the end.
TEST(LM_Engine, PrintCallsEveryNprintIterations) {
  Calls calls;
  const Outcome o = analytic(rosenbrock(calls), {-1.2f, 1.0f}, 1e-5f, 300, 2);
  ASSERT_GT(o.njev, 2);
  EXPECT_EQ(calls.by_flag[0], (o.njev + 1) / 2 + 1);
  EXPECT_EQ(calls.by_flag[1], o.nfev);
  EXPECT_EQ(calls.by_flag[2], o.njev);
}

// Models whose residuals or Jacobian are not finite: every engine ends by
// its call limit (status 5), never loops for ever and never takes a NaN
// gradient for a vanishing one (status 4); the easy drivers allow 100(n+1)
// and 200(n+1) calls.
TEST(LM_Engine, NonFiniteModelsEndAtTheCallLimit) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (const float bad : {nan, inf}) {
    for (const bool in_jacobian : {false, true}) {
      Calls calls;
      const LSQ_Model_Function model = [&](int, int, Vector_View<const float> x, Vector_View<float> f,
                                           Matrix_View<float> j, int& iflag) {
        ++calls.by_flag[iflag];
        if (iflag == 1) f(1) = in_jacobian ? x(1) - 1.0f : bad, f(2) = x(2) + 1.0f;
        if (iflag == 2) j(1, 1) = in_jacobian ? bad : 1.0f, j(1, 2) = 0.0f, j(2, 1) = 0.0f, j(2, 2) = 1.0f;
      };
      std::vector<float> x = {3.0f, 4.0f}, f(2), j(4);
      std::vector<int> ipvt(2);
      int status = 0;
      LM_Fit_Simple<float>(model, 2, 2, x, f, Matrix_View<float>(j, 2, 2), 1e-5f, 0, status, ipvt);
      EXPECT_EQ(status, 5) << bad << in_jacobian;
      EXPECT_EQ(calls.by_flag[1], 300) << bad << in_jacobian;
    }
    Calls calls;
    const LSQ_Residual_Function residuals = [&](int, int, Vector_View<const float>, Vector_View<float> f, int& iflag) {
      ++calls.by_flag[iflag];
      f(1) = bad, f(2) = 1.0f;
    };
    std::vector<float> x = {3.0f, 4.0f}, f(2);
    std::vector<int> ipvt(2);
    int status = 0;
    LM_Fit_Simple_Numerical<float>(residuals, 2, 2, x, f, 1e-5f, 0, status, ipvt);
    EXPECT_EQ(status, 5) << bad;
    EXPECT_LE(calls.by_flag[1] + calls.by_flag[2], 600 + 2) << bad;
    EXPECT_GE(calls.by_flag[1] + calls.by_flag[2], 600) << bad;
  }
}

// Tolerance 0 is accepted: only the tests at machine precision (or the
// call limit) end the fit.
TEST(LM_Fit_Simple, ToleranceZeroIsAccepted) {
  Calls calls;
  std::vector<float> x = {-1.2f, 1.0f}, f(2), j(4);
  std::vector<int> ipvt(2);
  int status = -1;
  LM_Fit_Simple<float>(rosenbrock(calls), 2, 2, x, f, Matrix_View<float>(j, 2, 2), 0.0f, 0, status, ipvt);
  EXPECT_TRUE(status == 4 || (status >= 5 && status <= 7)) << status;
  EXPECT_NEAR(x[0], 1.0f, 1e-6f);
  LM_Fit_Simple<float>(rosenbrock(calls), 2, 2, x, f, Matrix_View<float>(j, 2, 2), -1.0f, 0, status, ipvt);
  EXPECT_EQ(status, 0);
}

// A parameter whose column of the Jacobian is subnormal in single precision
// (here 1e-42 times a slope): the pivot it leaves carries no digits, and its
// Gauss-Newton step would overflow. The engine treats such a pivot as zero:
// the fit ends converged on the other parameter, every value finite, within
// a few calls, where an overflowed step made every trial point NaN until the
// call limit.
TEST(LM_Engine, SubnormalPivotsCountAsZero) {
  const std::vector<float> y = {1.0f, 2.0f, 4.0f};
  for (const float scale : {1e-42f, 1e-44f}) {
    Calls calls;
    const LSQ_Model_Function model = [&](int m, int, Vector_View<const float> x, Vector_View<float> f,
                                         Matrix_View<float> j, int& iflag) {
      ++calls.by_flag[iflag];
      for (int i = 1; i <= m; ++i) {
        const float slope = scale * static_cast<float>(i);
        if (iflag == 1) f(i) = x(1) - y[i - 1] + slope * x(2);
        if (iflag == 2) j(i, 1) = 1.0f, j(i, 2) = slope;
      }
    };
    std::vector<float> x = {1.0f, 1.0f}, f(3), j(6);
    std::vector<int> ipvt(2);
    int status = 0;
    LM_Fit_Simple<float>(model, 3, 2, x, f, Matrix_View<float>(j, 3, 2), 1e-5f, 0, status, ipvt);
    EXPECT_TRUE(status >= 1 && status <= 3) << scale << " status " << status;
    EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1])) << scale;
    EXPECT_NEAR(x[0], 7.0f / 3.0f, 1e-5f) << scale;
    EXPECT_LT(calls.by_flag[1], 30) << scale;
  }
}
