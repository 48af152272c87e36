// The stand-alone G(r) operations: the Gaussian sum of a histogram on
// equidistant and uneven grids, and the sine transform of reciprocal-space
// data, against numpy's sums and an analytic transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_engine/standalone_gr.h"
#include "pdf/pdf_engine/tests/pdf_job.h"
#include "platform/runtime/clock.h"

namespace qv::pdf_engine::testing {
namespace {

// One reference case. The flat vectors dist, fw and mult hold rows x kinds values, one kind after
// the other; amp has one value per kind, and counts says how many leading rows of a kind are
// filled.
struct Histogram {
  std::vector<float> grid, dist, fw, amp, g;
  std::vector<int> mult, counts;
  int rows = 0, kinds = 0;
};

struct Reference {
  std::vector<Histogram> hist;
  std::vector<float> ft_plain, ft_modif;
};

// Consumes exactly one line, so calls must follow the line order of the file. An empty line or the
// end of the file gives an empty vector, and parsing stops at the first word that is not a T.
template <class T>
std::vector<T> read_line(std::istream& in) {
  std::string line;
  std::getline(in, line);
  std::istringstream s(line);
  std::vector<T> v;
  T x;
  while (s >> x) v.push_back(x);
  return v;
}

// Parsed on first use and then shared by the tests. A file that cannot be opened leaves the
// vectors empty, which the size assertions at the start of the tests turn into a failure.
const Reference& reference() {
  static const Reference ref = [] {
    Reference r;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/transforms_reference.txt");
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream head(line);
      std::string tag, name;
      head >> tag >> name;
      if (tag == "gauss") {
        Histogram h;
        int n = 0;
        head >> n >> h.rows >> h.kinds;
        // These seven reads must keep the order of the lines in the file: floats and integers both
        // parse as numbers, so a swap would go unnoticed here.
        h.grid = read_line<float>(in);
        h.dist = read_line<float>(in);
        h.fw = read_line<float>(in);
        h.amp = read_line<float>(in);
        h.mult = read_line<int>(in);
        h.counts = read_line<int>(in);
        h.g = read_line<float>(in);
        r.hist.push_back(h);
      } else if (tag == "ft") {
        (name == "plain" ? r.ft_plain : r.ft_modif) = read_line<float>(in);
      }
    }
    return r;
  }();
  return ref;
}

// Resets the whole pattern and phase state, so switches such as use_modif, use_qmax and debug must
// be set after this call. The sizes are taken from r before it is moved away.
void set_grid(std::vector<float> r) {
  Work_Pattern = {};
  Work_Phase = {};
  Work_Pattern.npts = static_cast<int>(r.size());
  Work_Pattern.gcalc.assign(r.size(), 0.0f);
  Work_Pattern.r = std::move(r);
}

// The views point into h without copying it. counts is a separate argument, apart from the
// histogram's own arrays.
void add_all(const Histogram& h, std::vector<int> counts) {
  Add_All_Gaussians(lib::Matrix_View<const float>(h.dist, h.rows, h.kinds),
                    lib::Matrix_View<const float>(h.fw, h.rows, h.kinds), h.amp,
                    lib::Matrix_View<const int>(h.mult, h.rows, h.kinds), counts);
}

// Gives 0 for an empty vector. A NaN element is passed over, because std::max keeps its first
// argument when the comparison is false.
float largest(const std::vector<float>& v) {
  float m = 0;
  for (float x : v) m = std::max(m, std::fabs(x));
  return m;
}

TEST(GaussianSums, MatchNumpyOnEvenAndUnevenGrids) {
  const Reference& ref = reference();
  ASSERT_EQ(ref.hist.size(), 2u);
  for (const Histogram& h : ref.hist) {
    ASSERT_EQ(h.g.size(), h.grid.size());
    set_grid(h.grid);
    add_all(h, h.counts);  // kind 3 holds 0 entries, kind 2 half of its rows
    const float scale = largest(h.g);
    // The tolerance is mostly a fraction of the highest peak, since a purely relative one would be
    // near zero on the flanks.
    for (std::size_t k = 0; k < h.g.size(); ++k)
      ASSERT_NEAR(Work_Pattern.gcalc[k], h.g[k], 1e-6f * scale + 1e-6f * std::fabs(h.g[k])) << k;
  }
}

// The windows found by bisection: the span of one peak, the tails of peaks
// beyond either end, and the sums only added to.
TEST(GaussianSums, WindowsByBisection) {
  std::vector<float> grid(1000);
  for (int k = 0; k < 1000; ++k) grid[static_cast<std::size_t>(k)] = 0.01f * static_cast<float>(k + 1);
  struct Case {
    float d, h;
    int first, last;  // 1-based points touched
  };
  // Point k lies at 0.01 k, so the first peak's points 150 to 250 span r = 1.50 to 2.50, about
  // five widths either side of 2.003. Peaks at -3 and 14 lie off the grid 0.01 to 10, and their
  // window shrinks to the nearest end point.
  const Case cases[] = {{2.003f, 0.1f, 150, 250}, {-3.0f, 0.1f, 1, 1}, {14.0f, 0.2f, 1000, 1000}};
  for (const Case& c : cases) {
    set_grid(grid);
    // Starting from 1 instead of 0 shows that the sum is added to what is there; an overwrite
    // would leave -1 after the subtraction below.
    Work_Pattern.gcalc.assign(1000, 1.0f);
    const std::vector<float> dist{c.d}, fw{c.h}, amp{2.0f};
    const std::vector<int> mult{3}, n{1};
    Add_All_Gaussians(lib::Matrix_View<const float>(dist, 1, 1), lib::Matrix_View<const float>(fw, 1, 1), amp,
                      lib::Matrix_View<const int>(mult, 1, 1), n);
    for (int k = 1; k <= 1000; ++k) {
      const float got = Work_Pattern.gcalc[static_cast<std::size_t>(k - 1)] - 1.0f;
      if (k < c.first || k > c.last) {
        ASSERT_EQ(got, 0.0f) << c.d << " " << k;
      } else {
        const double x = grid[static_cast<std::size_t>(k - 1)] - c.d;
        // 6 is amplitude 2 times multiplicity 3. The exponent makes h the full width at half
        // height: at x = h / 2 it is -2.7725887 / 4 = -0.693, a factor of 0.5.
        const double want = 6.0 * 0.93943727 / c.h * std::exp(-2.7725887 * x * x / (c.h * c.h));
        ASSERT_NEAR(got, want, 1e-5 * 6.0 / c.h + 1e-5 * want) << c.d << " " << k;
      }
    }
  }
}

// Counts beyond the arrays, widths without a peak, and grids that are not
// ascending or not numbers stay inside the arrays and end.
TEST(GaussianSums, BadInputStaysInside) {
  // The count of 50 exceeds the two rows, so the sum has to stop at the rows that exist. Neither
  // width, 0 or NaN, describes a peak.
  const std::vector<float> dist{2.0f, 3.0f}, fw{0.0f, std::nanf("")}, amp{1.0f};
  const std::vector<int> mult{1, 1}, n{50};
  set_grid({1.0f, 2.0f, 3.0f});
  Add_All_Gaussians(lib::Matrix_View<const float>(dist, 2, 1), lib::Matrix_View<const float>(fw, 2, 1), amp,
                    lib::Matrix_View<const int>(mult, 2, 1), n);
  // Exact zeros also rule out a NaN spreading from the second width, as NaN compares unequal to 0.
  EXPECT_EQ(Work_Pattern.gcalc, (std::vector<float>{0, 0, 0}));
  const std::vector<float> fw2{0.5f, 0.5f};
  // The sums on such grids are left open; what counts is that the bisection returns and the array
  // keeps its size.
  for (std::vector<float> g : {std::vector<float>{3.0f, 2.0f, 1.0f}, std::vector<float>{std::nanf(""), 1.0f, 0.5f}}) {
    set_grid(g);
    Add_All_Gaussians(lib::Matrix_View<const float>(dist, 2, 1), lib::Matrix_View<const float>(fw2, 2, 1), amp,
                      lib::Matrix_View<const int>(mult, 2, 1), n);
    EXPECT_EQ(Work_Pattern.gcalc.size(), 3u);
  }
}

TEST(GaussianSums, TimingLineOnlyWhenDebugging) {
  const std::vector<float> dist{0.05f}, fw{0.02f}, amp{1.0f};
  const std::vector<int> mult{1}, n{1};
  for (bool debug : {false, true}) {
    set_grid({0.01f, 0.02f, 0.03f, 0.04f, 0.05f});
    // Has to follow set_grid, which puts the phase back to its defaults.
    Work_Phase.debug = debug;
    std::string out;
    run_caught(
        [&] {
          Add_All_Gaussians(lib::Matrix_View<const float>(dist, 1, 1), lib::Matrix_View<const float>(fw, 1, 1), amp,
                            lib::Matrix_View<const int>(mult, 1, 1), n);
        },
        out);
    // Comparing with debug checks both directions: the line is present when debugging and absent
    // otherwise.
    EXPECT_EQ(out.find(" => CPU-time used to calculate all gaussians: ") != std::string::npos, debug) << out;
  }
}

TEST(GaussianSums, GaussianArrayReplacesItsResult) {
  // Wrong length and non-zero content on entry, so both the resizing to x and the overwriting show
  // in the result.
  std::vector<float> out(7, 5.0f);
  const std::vector<float> x{-0.1f, 0.0f, 0.2f};
  Gaussian_Array(x, 0.2f, out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1], 0.93943727f / 0.2f, 1e-6f);
  EXPECT_NEAR(out[0], 0.93943727f / 0.2f * 0.5f, 1e-6f);  // half height at half width
}

// The data of the transform as the script forms them.
std::vector<float> ft_data(int nq, double dq, double q0 = 0.0) {
  // Two columns in one vector: the nq values of Q first, then the nq values of D(Q).
  std::vector<float> d(static_cast<std::size_t>(2 * nq));
  for (int i = 0; i < nq; ++i) {
    // Q is rounded to float before D is computed from it, so both columns describe the same point.
    // A q0 of -dq puts the first point at Q = 0, where sin(2.5 Q) / Q takes its limit 2.5.
    const float qf = static_cast<float>(q0 + (i + 1) * dq);
    const double q = qf;
    d[static_cast<std::size_t>(i)] = qf;
    d[static_cast<std::size_t>(nq + i)] =
        q == 0.0 ? 2.5f : static_cast<float>(std::exp(-q * q * 0.01 / 2) * std::sin(q * 2.5) / q);
  }
  return d;
}

std::vector<float> grid_001(int n) {
  std::vector<float> r(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) r[static_cast<std::size_t>(k)] = static_cast<float>((k + 1) * 0.01);
  return r;
}

// Runs one of the two forms of the transform on d and returns what it printed. The grid and
// switches come from Work_Pattern, so set_grid goes first, and the result is left in
// Work_Pattern.gobs.
std::string transform(const std::vector<float>& d, int nq, bool matmul) {
  std::string out;
  run_caught(
      [&] {
        const lib::Matrix_View<const float> v(d, nq, 2);
        if (matmul)
          Fourier_Transform_Data_Matmul(v);
        else
          Fourier_Transform_Data(v);
      },
      out);
  return out;
}

TEST(DataTransform, AnalyticPeakAndNumpySums) {
  const Reference& ref = reference();
  // The data reach Q = 40, where the damping has fallen to exp(-8), about 3e-4. Cutting off there
  // hardly disturbs the comparison with the continuous transform.
  const std::vector<float> d = ft_data(4000, 0.01);
  for (bool modif : {false, true}) {
    const std::vector<float>& want = modif ? ref.ft_modif : ref.ft_plain;
    ASSERT_EQ(want.size(), 1000u);
    std::vector<float> first;
    // The plain loop must run first: its result is kept in first, which the matmul pass indexes.
    for (bool matmul : {false, true}) {
      set_grid(grid_001(1000));
      Work_Pattern.use_modif = modif;
      // Set in the plain case too, so that case also shows that the parameters have no effect
      // while use_modif is off.
      Work_Pattern.modif = {0.95f, 10.0f, 3.0f};
      const std::string out = transform(d, 4000, matmul);
      EXPECT_EQ(out.find(" => Fourier transforming the data... please be patient!\n"), 0u) << out;
      EXPECT_NE(out.find(" => CPU-time used to calculate FT: "), std::string::npos) << out;
      const std::vector<float>& g = Work_Pattern.gobs;
      ASSERT_EQ(g.size(), 1000u);
      const float scale = largest(want);
      for (std::size_t k = 0; k < g.size(); ++k) ASSERT_NEAR(g[k], want[k], 1e-5f * scale) << modif << " " << k;
      if (!modif) {
        // sigma 0.1, r0 2.5: the pair of Gaussians of the continuous transform.
        const double norm = 1.0 / (0.1 * std::sqrt(2.0 * 3.141592653589793));
        for (std::size_t k = 0; k < g.size(); ++k) {
          const double r = Work_Pattern.r[k];
          // The product sin(2.5 Q) sin(Q r) splits into cosines of r - 2.5 and r + 2.5, hence the
          // second, negative Gaussian. The divisor 0.02 is twice sigma squared.
          const double a = norm * (std::exp(-(r - 2.5) * (r - 2.5) / 0.02) - std::exp(-(r + 2.5) * (r + 2.5) / 0.02));
          ASSERT_NEAR(g[k], a, 1e-4 * norm) << k;
        }
      }
      if (matmul) {
        // Tighter than the 1e-5 allowed against the reference, as both forms sum the same data.
        for (std::size_t k = 0; k < g.size(); ++k) ASSERT_NEAR(g[k], first[k], 1e-6f * scale) << k;
      } else {
        first = g;
      }
    }
  }
}

// The Qmax rule, the first step weighting every point, a point at Q = 0 with
// the modification, and data too short for a step.
TEST(DataTransform, QmaxStepAndEdges) {
  struct Case {
    float qmax_in, qmax_out;
  };
  // A Qmax of 0 is replaced by the last Q of the data, 20 x 0.1 = 2; a given 0.1 is kept although
  // the data go further.
  for (const Case c : {Case{0.0f, 2.0f}, Case{0.1f, 0.1f}}) {
    set_grid(grid_001(10));
    Work_Pattern.use_qmax = true;
    Work_Pattern.qmax = c.qmax_in;
    const std::vector<float> d = ft_data(20, 0.1);
    transform(d, 20, false);
    EXPECT_EQ(Work_Pattern.qmax, c.qmax_out);
  }
  {
    // Q = 1, 2, 4: the weights are Q D(Q) dQ with dQ = 1 throughout.
    set_grid({0.5f, 1.0f});
    // Q times D is 1 at all three points. The last gap is 2, but the step comes from the first, so
    // sin(4 r) enters with weight 1 like the others.
    const std::vector<float> d{1.0f, 2.0f, 4.0f, 1.0f, 0.5f, 0.25f};
    transform(d, 3, false);
    for (int k = 0; k < 2; ++k) {
      const double r = Work_Pattern.r[static_cast<std::size_t>(k)];
      const double want = 2.0 / 3.141592653589793 * (std::sin(r) + std::sin(2 * r) + std::sin(4 * r));
      EXPECT_NEAR(Work_Pattern.gobs[static_cast<std::size_t>(k)], want, 1e-6) << k;
    }
  }
  {
    // A point at Q = 0: the modification takes its limit there and the
    // point adds nothing (its weight holds Q).
    set_grid(grid_001(50));
    Work_Pattern.use_modif = true;
    // Q runs 0, 0.01, ... 3.99; the second run below has the same points without the 0.
    const std::vector<float> d = ft_data(400, 0.01, -0.01);
    ASSERT_EQ(d[0], 0.0f);
    transform(d, 400, false);
    for (float v : Work_Pattern.gobs) ASSERT_TRUE(std::isfinite(v));
    // Copied now because the next set_grid clears gobs.
    const std::vector<float> with_zero = Work_Pattern.gobs;
    set_grid(grid_001(50));
    Work_Pattern.use_modif = true;
    const std::vector<float> d2 = ft_data(399, 0.01);
    transform(d2, 399, false);
    for (std::size_t k = 0; k < 50; ++k) EXPECT_NEAR(with_zero[k], Work_Pattern.gobs[k], 1e-6f) << k;
  }
  {
    set_grid(grid_001(5));
    // A marker value: the refused transform must leave an earlier result in place.
    Work_Pattern.gobs = {7.0f};
    const std::vector<float> d{1.0f, 1.0f};
    EXPECT_EQ(transform(d, 1, false), " => At least two data points are needed for the transform\n");
    EXPECT_EQ(Work_Pattern.gobs, std::vector<float>{7.0f});
    // With no points at all the matmul form prints nothing, not even the message given for a
    // single point.
    EXPECT_EQ(transform(d, 0, true), "");
  }
}

TEST(DataTransform, OuterProduct) {
  std::vector<float> out(6, 0.0f);
  const std::vector<float> x{1, 2, 3, 4, 5, 6}, y{10, 100};
  // The stride of 2 picks 1, 3, 5 out of x. The result is stored by columns: those three times 10,
  // then times 100.
  Outer_Product(lib::Matrix_View<float>(out, 3, 2), lib::Vector_View<const float>(x.data(), 3, 2), y);
  EXPECT_EQ(out, (std::vector<float>{10, 30, 50, 100, 300, 500}));
}

}  // namespace
}  // namespace qv::pdf_engine::testing
