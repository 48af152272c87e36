// The engines against MINPACK (scipy's leastsq, double precision) on the
// NIST and Moré-Garbow-Hillstrom problems: the double instances follow the
// same path, and the float library reaches the known minima.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "library/least_squares/lm_engine.h"
#include "library/least_squares/lm_engine_impl.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/tests/double_kind.h"
#include "library/least_squares/tests/problems.h"

using namespace qv;
using namespace qv::least_squares;
using test::Problem;

namespace {

const test_data::Reference& reference() {
  static const test_data::Reference ref("minpack_reference.txt");
  return ref;
}

struct Engine_Run {
  int status = 0, nfev = 0, njev = 0;
  std::vector<double> x;
};

Engine_Run run_double(const Problem& p, const std::vector<double>& start, bool analytic) {
  Engine_Run r;
  r.x = start;
  std::vector<double> fvec(p.m), fjac(static_cast<std::size_t>(p.m) * p.n);
  std::vector<int> ipvt(p.n);
  const double tol = 1.0e-10;
  if (analytic)
    LM_Engine<double>(test::model_of<double>(p), p.m, p.n, r.x, fvec, lib::Matrix_View<double>(fjac, p.m, p.n), tol,
                      tol, 0.0, 100 * (p.n + 1), 1, 100.0, 0, r.status, r.nfev, r.njev, ipvt);
  else
    LM_Engine_Numerical<double>(test::residual_of<double>(p), p.m, p.n, r.x, fvec, tol, tol, 0.0, 200 * (p.n + 1),
                                0.0, 1, 100.0, 0, r.status, r.nfev, lib::Matrix_View<double>(fjac, p.m, p.n), ipvt);
  return r;
}

}  // namespace

// Tolerance 1e-10, factor 100, gtol 0, mode 1, maxfev 100(n+1) (200(n+1)
// and epsfcn 0 without a Jacobian), as the committed MINPACK runs.
TEST(EnginesAgainstMinpack, DoubleInstancesFollowMinpack) {
  for (const std::string& name : test::problem_names()) {
    const Problem p = test::load_problem(reference(), name);
    for (std::size_t k = 0; k < p.starts.size(); ++k) {
      for (bool analytic : {true, false}) {
        const std::string key = name + ".s" + std::to_string(k + 1) + (analytic ? ".lmder" : ".lmdif");
        SCOPED_TRACE(key);
        const auto& ref = reference()[key].v;
        const Engine_Run r = run_double(p, p.starts[k], analytic);
        EXPECT_EQ(r.status, static_cast<int>(ref[0]));
        EXPECT_EQ(r.nfev, static_cast<int>(ref[1]));
        const int off = analytic ? 3 : 2;
        if (analytic) {
          EXPECT_EQ(r.njev, static_cast<int>(ref[2]));
        }
        for (int j = 0; j < p.n; ++j) EXPECT_NEAR(r.x[j], ref[off + j], 1e-8 * std::fabs(ref[off + j])) << j + 1;
      }
    }
  }
}

// The float library at the peak fitters' tolerance (1e-5), from the second
// NIST start and the MGH starts, through the easy driver and the two fits
// of a parameter record: the known minimum in RSS (1e-4 relative, 1e-6
// absolute for a minimum of 0) and in the parameters (2e-3 relative). At
// that tolerance MINPACK itself stops short of MGH09's certified
// parameters by 2.7e-3 in b2; there the bound is 1.5 times MINPACK's own
// distance. The forward-difference fit is held to the same bounds except on
// MGH09 and Meyer: a float difference step of sqrt(epsmch)|x| = 3.5e-4 |x|
// errs by 0.3 % in Meyer's exponential and stops both fits early (Meyer
// RSS 90.5, MGH09 b2 5.5e-3 off); there it must still converge and come
// within 5 % in RSS.
TEST(EnginesAgainstMinpack, FloatReachesTheMinima) {
  for (const std::string& name : test::problem_names()) {
    const Problem p = test::load_problem(reference(), name);
    const auto& s = p.starts.back();
    const auto& ref5 = reference()[name + ".tol5"].v;
    for (const char* driver : {"LM_Fit_Simple", "LM_Der", "LM_Der_Numerical"}) {
      SCOPED_TRACE(name + " " + driver);
      std::vector<float> x(s.begin(), s.end());
      const std::string d = driver;
      if (d == "LM_Fit_Simple") {
        std::vector<float> fvec(p.m), fjac(static_cast<std::size_t>(p.m) * p.n);
        std::vector<int> ipvt(p.n);
        int status = -99;
        LM_Fit_Simple<float>(test::model_of<float>(p), p.m, p.n, x, fvec, lib::Matrix_View<float>(fjac, p.m, p.n),
                             1.0e-5f, 0, status, ipvt);
        EXPECT_GE(status, 1);
        EXPECT_LE(status, 4);
      } else {
        LSQ_Control_Type control;
        control.free_params = p.n;
        control.tolerance = 1.0e-5f;
        control.cycles = (d == "LM_Der" ? 100 : 200) * (p.n + 1);
        LSQ_Parameters_Type params;
        params.np = p.n;
        for (int j = 0; j < p.n; ++j) params.values[j] = x[j], params.codes[j] = 1;
        float chi2 = 0;
        LSQ_Message message;
        if (d == "LM_Der")
          LM_Der(test::model_of<float>(p), p.m, control, params, chi2, true, message);
        else
          LM_Der_Numerical(test::residual_of<float>(p), p.m, control, params, chi2, message);
        EXPECT_TRUE(control.reached) << message.trimmed();
        for (int j = 0; j < p.n; ++j) x[j] = params.values[j];
      }
      const double rss = test::rss_at<double>(p, std::vector<double>(x.begin(), x.end()));
      if (d == "LM_Der_Numerical" && (name == "MGH09" || name == "Meyer")) {
        EXPECT_NEAR(rss, p.rss, 0.05 * p.rss);
        continue;
      }
      if (p.rss == 0)
        EXPECT_LE(rss, 1e-6);
      else
        EXPECT_NEAR(rss, p.rss, 1e-4 * p.rss);
      for (int j = 0; j < p.n; ++j) {
        const double sol = p.solution[j], scale = std::max(std::fabs(sol), p.rss == 0 ? 1.0 : 0.0);
        const double minpack = std::fabs(ref5[3 + j] - sol) / scale;
        EXPECT_NEAR(x[j], sol, std::max(2e-3, 1.5 * minpack) * scale) << "parameter " << j + 1;
      }
    }
  }
}
