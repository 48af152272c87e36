// The drivers of the library on the NIST and MGH problems at the peak
// fitters' tolerance (1e-5), one line per problem, start and driver:
//   <problem> <start> <driver> <status> <iterations> <calls 1> <calls 2> <cost> <microseconds>
// status is the engine's, read from the driver's message for LM_Der and
// LM_Der_Numerical; calls are counted by the model (LM_Der's include its
// own call for the initial chi-square); cost is the sum of squares in double
// at the result; the time is that of one fit. compare_minpack.py prints
// these beside scipy's MINPACK.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "library/least_squares/lm_engine.h"
#include "library/least_squares/lm_fits.h"
#include "library/least_squares/tests/problems.h"

using namespace qv;
using namespace qv::least_squares;

namespace {

int status_of(std::string_view message, int n_calls2) {
  auto has = [&](const char* s) { return message.find(s) != std::string_view::npos; };
  if (has("sum of squares and the difference")) return 3;
  if (has("sum of squares is at most")) return 1;
  if (has("between x and the solution")) return 2;
  if (has("orthogonal")) return 4;
  if (has("Number of calls")) return 5;
  if (has("No further reduction")) return 6;
  if (has("No further improvement")) return 7;
  return n_calls2 > 0 ? 0 : -1;
}

struct Counted {
  int c1 = 0, c2 = 0;
};

}  // namespace

int main() {
  const test_data::Reference ref("minpack_reference.txt");
  for (const std::string& name : test::problem_names()) {
    const test::Problem p = test::load_problem(ref, name);
    for (std::size_t k = 0; k < p.starts.size(); ++k) {
      for (const char* driver : {"LM_Der", "LM_Der_Numerical", "LM_Fit_Simple"}) {
        const std::string d = driver;
        Counted counts;
        const Model_Function_Of<float> base = test::model_of<float>(p);
        const Residual_Function_Of<float> base_r = test::residual_of<float>(p);
        const LSQ_Model_Function model = [&](int m, int n, lib::Vector_View<const float> x, lib::Vector_View<float> f,
                                             lib::Matrix_View<float> j, int& iflag) {
          counts.c1 += iflag == 1, counts.c2 += iflag == 2;
          base(m, n, x, f, j, iflag);
        };
        const LSQ_Residual_Function residuals = [&](int m, int n, lib::Vector_View<const float> x,
                                                    lib::Vector_View<float> f, int& iflag) {
          counts.c1 += iflag == 1, counts.c2 += iflag == 2;
          base_r(m, n, x, f, iflag);
        };
        std::vector<float> x;
        int status = 0, runs = 0;
        const auto t0 = std::chrono::steady_clock::now();
        double elapsed = 0;
        do {  // repeat the fit for a measurable time; the counts are those of one fit
          counts = Counted();
          x.assign(p.starts[k].begin(), p.starts[k].end());
          if (d == "LM_Fit_Simple") {
            std::vector<float> fvec(p.m), fjac(static_cast<std::size_t>(p.m) * p.n);
            std::vector<int> ipvt(p.n);
            LM_Fit_Simple<float>(model, p.m, p.n, x, fvec, lib::Matrix_View<float>(fjac, p.m, p.n), 1e-5f, 0, status,
                                 ipvt);
          } else {
            LSQ_Control_Type c;
            c.free_params = p.n;
            c.tolerance = 1e-5f;
            c.cycles = (d == "LM_Der" ? 100 : 200) * (p.n + 1);
            LSQ_Parameters_Type params;
            params.np = p.n;
            for (int j = 0; j < p.n; ++j) params.values[j] = x[j], params.codes[j] = 1;
            float chi2 = 0;
            LSQ_Message msg;
            if (d == "LM_Der")
              LM_Der(model, p.m, c, params, chi2, true, msg);
            else
              LM_Der_Numerical(residuals, p.m, c, params, chi2, msg);
            for (int j = 0; j < p.n; ++j) x[j] = params.values[j];
            status = status_of(msg.view(), counts.c2);
          }
          ++runs;
          elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        } while (elapsed < 0.02);
        const int iterations = d == "LM_Der_Numerical" ? counts.c2 / p.n : counts.c2;
        const double cost = test::rss_at<double>(p, std::vector<double>(x.begin(), x.end()));
        std::printf("%s %zu %s %d %d %d %d %.9g %.3f\n", name.c_str(), k + 1, driver, status, iterations, counts.c1,
                    counts.c2, cost, 1e6 * elapsed / runs);
      }
    }
  }
  return 0;
}
