// The pieces of the engines against linear algebra: the pivoted QR
// factorisation against scipy, the Levenberg-Marquardt step against the
// damped normal equations, the stand-alone QR solve against the step's own
// solver, and the forward-difference Jacobian against the analytic one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/least_squares/lm_engine.h"
#include "library/least_squares/lm_parameter.h"
#include "library/least_squares/qr_factor.h"
#include "library/least_squares/qr_factor_impl.h"
#include "library/least_squares/tests/problems.h"

using namespace qv;
using namespace qv::least_squares;
using lib::Matrix_View;
using lib::Vector_View;

namespace {

const test_data::Reference& pieces() {
  static const test_data::Reference ref("linear_pieces.txt");
  return ref;
}

struct Factored {
  int m, n;
  std::vector<float> a, rdiag, acnorm;
  std::vector<int> ipvt;
};

Factored factor(const test_data::Block& b, bool pivot = true) {
  Factored f{b.rows, b.cols, b.floats(), std::vector<float>(b.cols), std::vector<float>(b.cols),
             std::vector<int>(b.cols, -7)};
  QR_Factorize<float>(f.m, f.n, Matrix_View<float>(f.a, f.m, f.n), pivot, f.ipvt, f.rdiag, f.acnorm);
  return f;
}

// R(i, j) of a factorisation: rdiag on the diagonal, a above it.
float r_of(const Factored& f, int i, int j) {
  if (i == j) return f.rdiag[j - 1];
  return i < j ? f.a[(i - 1) + static_cast<std::size_t>(j - 1) * f.m] : 0.0f;
}

// Q'f as the engines form it, with R's diagonal put back into a.
std::vector<float> apply_qt(Factored& f, std::vector<float> v) {
  std::vector<float> qtb(f.n);
  auto A = [&](int i, int j) -> float& { return f.a[(i - 1) + static_cast<std::size_t>(j - 1) * f.m]; };
  for (int j = 1; j <= f.n; ++j) {
    if (A(j, j) != 0.0f) {
      float s = 0.0f;
      for (int i = j; i <= f.m; ++i) s += A(i, j) * v[i - 1];
      const float t = -s / A(j, j);
      for (int i = j; i <= f.m; ++i) v[i - 1] += A(i, j) * t;
    }
    A(j, j) = f.rdiag[j - 1];
    qtb[j - 1] = v[j - 1];
  }
  return qtb;
}

}  // namespace

TEST(QR_Factorize, SamePermutationAndRAsScipy) {
  for (int k : {1, 2, 3}) {
    const std::string key = "qr" + std::to_string(k);
    SCOPED_TRACE(key);
    const Factored f = factor(pieces()[key + ".a"]);
    const auto& p = pieces()[key + ".ipvt"].v;
    const auto& r = pieces()[key + ".r"];
    for (int j = 1; j <= std::min(f.m, f.n); ++j) EXPECT_EQ(f.ipvt[j - 1], static_cast<int>(p[j - 1])) << j;
    for (int j = 1; j <= f.n; ++j) {
      double cmax = 0;
      for (int i = 1; i <= r.rows; ++i) cmax = std::max(cmax, std::fabs(r(i, j)));
      for (int i = 1; i <= std::min(j, r.rows); ++i)
        EXPECT_NEAR(std::fabs(r_of(f, i, j)), std::fabs(r(i, j)), 1e-5 * cmax) << i << "," << j;
    }
    // acnorm: the norms of the columns as given.
    const auto& a = pieces()[key + ".a"];
    for (int j = 1; j <= f.n; ++j) {
      double s = 0;
      for (int i = 1; i <= f.m; ++i) s += a(i, j) * a(i, j);
      EXPECT_NEAR(f.acnorm[j - 1], std::sqrt(s), 1e-6 * std::sqrt(s));
    }
  }
}

TEST(QR_Factorize, TiesZeroColumnsAndNoPivoting) {
  // Columns 1 and 3 have equal norms (5), column 2 is zero, column 4 the
  // smallest: the first of the equal ones comes first, the zero column last
  // with rdiag 0.
  std::vector<float> a = {3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 1, 0, 0, 1};  // 4 x 4, column-major
  std::vector<float> rdiag(4), acnorm(4);
  std::vector<int> ipvt(4);
  QR_Factorize<float>(4, 4, Matrix_View<float>(a, 4, 4), true, ipvt, rdiag, acnorm);
  EXPECT_EQ(ipvt, (std::vector<int>{1, 3, 4, 2}));
  EXPECT_EQ(rdiag[3], 0.0f);
  EXPECT_FLOAT_EQ(std::fabs(rdiag[0]), 5.0f);

  // Without pivoting ipvt is not touched and the columns keep their order.
  std::vector<float> b = {0, 0, 0, 3, 4, 0, 0, 0, 1};  // 3 x 3, first column zero
  std::vector<int> untouched = {-1, -2, -3};
  std::vector<float> rd(3), an(3);
  QR_Factorize<float>(3, 3, Matrix_View<float>(b, 3, 3), false, untouched, rd, an);
  EXPECT_EQ(untouched, (std::vector<int>{-1, -2, -3}));
  EXPECT_EQ(rd[0], 0.0f);
  EXPECT_FLOAT_EQ(std::fabs(rd[1]), 4.0f);  // rows 2..3 of (3, 4, 0)

  // A strided (transposed) view is factorised in place as well.
  std::vector<float> t = {3, 0, 0, 4};  // 2 x 2 stored by rows: columns (3, 0) and (0, 4)
  std::vector<float> rd2(2), an2(2);
  std::vector<int> ip2(2);
  const Matrix_View<float> tv = Matrix_View<float>(t.data(), 2, 2).transposed();
  QR_Factorize<float>(2, 2, tv, true, ip2, rd2, an2);
  EXPECT_EQ(ip2, (std::vector<int>{2, 1}));
  EXPECT_FLOAT_EQ(std::fabs(rd2[0]), 4.0f);

  // Wrong extents leave everything as it was.
  std::vector<float> c = {1, 2, 3, 4};
  std::vector<float> short_rdiag(1, -1.0f);
  QR_Factorize<float>(2, 2, Matrix_View<float>(c, 2, 2), true, ipvt, short_rdiag, acnorm);
  EXPECT_EQ(c, (std::vector<float>{1, 2, 3, 4}));
  EXPECT_EQ(short_rdiag[0], -1.0f);
}

// The float factorisation on columns eight to a block (as the engines call
// it past 48 columns, in its AVX2 build where the processor has it) gives
// the plain kernel's bits
// in every output: the matrix, rdiag, acnorm and the permutation. Cases:
// shapes around the block of eight, fewer rows than columns, a leading
// dimension past m, a zero column (a step with no reflection), columns
// nearly those before them (their downdated norms taken afresh), a
// Jacobian of overlapping Lorentzian peaks, elements outside the middle
// range of the norm, no pivoting, and passes over the columns long enough
// to be cut among the thread team's threads; and a vector taken through
// the reflections with the factorisation.
TEST(QR_Factorize, TheBlockedFloatBuildGivesThePlainKernelsBits) {
  enum class Fill { Normal, ZeroColumn, NearlyDependent, Peaks, Ranges };
  struct Case {
    int m, n, extra_rows;
    bool pivot;
    Fill fill;
  };
  const Case cases[] = {
      {1, 1, 0, true, Fill::Normal},       {5, 3, 0, true, Fill::Normal},
      {40, 7, 0, true, Fill::Normal},      {40, 8, 0, true, Fill::Normal},
      {41, 9, 3, true, Fill::Normal},      {300, 33, 0, true, Fill::Normal},
      {301, 40, 5, false, Fill::Normal},   {6, 20, 0, true, Fill::Normal},
      {9, 17, 2, false, Fill::Normal},     {50, 12, 0, true, Fill::ZeroColumn},
      {50, 12, 0, false, Fill::ZeroColumn}, {200, 26, 0, true, Fill::NearlyDependent},
      {200, 26, 0, false, Fill::NearlyDependent}, {1500, 45, 0, true, Fill::Peaks},
      {700, 61, 0, true, Fill::Peaks},     {400, 57, 1, true, Fill::NearlyDependent},
      {60, 52, 0, true, Fill::Ranges},
      // Passes long enough to be cut among the team's threads.
      {32001, 130, 0, true, Fill::Normal}, {31001, 136, 2, true, Fill::Peaks},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.m << " x " << c.n << " lda +" << c.extra_rows << " pivot " << c.pivot
                                      << " fill " << static_cast<int>(c.fill));
    const int lda = c.m + c.extra_rows;
    std::mt19937 rng(static_cast<unsigned>(c.m * 131 + c.n));
    std::normal_distribution<float> normal;
    std::vector<float> a(static_cast<std::size_t>(lda) * c.n);
    for (float& v : a) v = normal(rng);
    auto A = [&](int r, int j) -> float& { return a[static_cast<std::size_t>(j) * lda + r]; };
    if (c.fill == Fill::ZeroColumn)
      for (int r = 0; r < c.m; ++r) A(r, 5) = 0.0f;
    if (c.fill == Fill::NearlyDependent)
      for (int j = 1; j < c.n; j += 2)
        for (int r = 0; r < c.m; ++r) A(r, j) = A(r, j - 1) * 3.0f + 1e-4f * A(r, j);
    if (c.fill == Fill::Ranges) {  // elements outside the norm's middle range, in the first and the last block
      A(7, 3) = 1e-25f;
      A(0, 50) = 3e18f;
      A(9, 51) = -2e-30f;
    }
    if (c.fill == Fill::Peaks)
      for (int j = 0; j < c.n; ++j)
        for (int r = 0; r < c.m; ++r) {
          const float x = (static_cast<float>(r) - 30.0f * static_cast<float>(j) - 40.0f) / 12.0f;
          A(r, j) = (j % 3 == 2 ? -x : 1.0f) / (1.0f + x * x);
        }
    const std::vector<float> original = a;
    std::vector<float> b = a;
    std::vector<float> ra(c.n), aa(c.n), wa(c.n), rb(c.n), ab(c.n), wb(c.n);
    std::vector<int> pa(c.n, -1), pb(c.n, -1);
    detail::qr_factor_kernel<float>(c.m, c.n, a.data(), lda, c.pivot, pa.data(), ra.data(), aa.data(), wa.data());
    if (c.n > 48)  // as the engines call it
      detail::qr_factor(c.m, c.n, b.data(), lda, c.pivot, pb.data(), rb.data(), ab.data(), wb.data());
    else
      detail::packed::qr_factor_blocks(c.m, c.n, b.data(), lda, c.pivot, pb.data(), rb.data(), ab.data(), wb.data());
    EXPECT_EQ(pa, pb);
    EXPECT_EQ(0, std::memcmp(ra.data(), rb.data(), ra.size() * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(aa.data(), ab.data(), aa.size() * sizeof(float)));
    int differ = 0;
    for (std::size_t i = 0; i < a.size(); ++i) differ += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    EXPECT_EQ(differ, 0);
    if (c.m < c.n) continue;
    // A vector taken through the reflections with the factorisation ends
    // as the factor's reflections taken one by one give it, in both
    // builds, and leaves the factor as it was.
    std::vector<float> f(static_cast<std::size_t>(c.m));
    for (float& v : f) v = normal(rng);
    std::vector<float> want = f;
    for (int j = 0; j < c.n; ++j) {
      if (A(j, j) == 0.0f) continue;
      float sum = 0.0f;
      for (int r = j; r < c.m; ++r) sum = sum + A(r, j) * want[static_cast<std::size_t>(r)];
      const float t = -sum / A(j, j);
      for (int r = j; r < c.m; ++r) want[static_cast<std::size_t>(r)] = want[static_cast<std::size_t>(r)] + A(r, j) * t;
    }
    for (int build = 0; build < 2; ++build) {
      SCOPED_TRACE(build == 0 ? "plain" : "blocks");
      std::vector<float> a2 = original, f2 = f;
      std::vector<float> r2(c.n), n2(c.n), w2(c.n);
      std::vector<int> p2(c.n, -1);
      if (build == 0)
        detail::qr_factor_kernel<float>(c.m, c.n, a2.data(), lda, c.pivot, p2.data(), r2.data(), n2.data(), w2.data(),
                                        f2.data());
      else
        detail::packed::qr_factor_blocks(c.m, c.n, a2.data(), lda, c.pivot, p2.data(), r2.data(), n2.data(),
                                         w2.data(), f2.data());
      EXPECT_EQ(p2, pa);
      EXPECT_EQ(0, std::memcmp(a2.data(), a.data(), a.size() * sizeof(float)));
      EXPECT_EQ(0, std::memcmp(r2.data(), ra.data(), ra.size() * sizeof(float)));
      EXPECT_EQ(0, std::memcmp(f2.data(), want.data(), want.size() * sizeof(float)));
    }
  }
}

// The step solves the damped normal equations, with |D x| within 10 % of
// delta, or par 0 and |D x| <= 1.1 delta; par lies where numpy's
// x(par) has |D x| between 0.9 and 1.1 delta. Two of the problems have a
// zero Jacobian column (a rank-deficient R).
TEST(LM_Parameter, SolvesTheDampedSystemInsideTheRegion) {
  for (int k : {1, 2, 3, 4}) {
    const std::string key = "step" + std::to_string(k);
    SCOPED_TRACE(key);
    const auto& jb = pieces()[key + ".j"];
    Factored f = factor(jb);
    const std::vector<float> fv = pieces()[key + ".f"].floats(), d = pieces()[key + ".d"].floats();
    const float delta = static_cast<float>(pieces()[key + ".delta"].scalar());
    const std::vector<float> qtb = apply_qt(f, fv);
    if (pieces()[key + ".rank_deficient"].scalar() != 0) {
      EXPECT_EQ(f.rdiag[f.n - 1], 0.0f);
    }

    float par = 0.0f;
    std::vector<float> x(f.n), sdiag(f.n);
    LM_Parameter<float>(f.n, Matrix_View<float>(f.a, f.m, f.n), f.ipvt, d, qtb, delta, par, x, sdiag);

    double dx = 0;
    for (int j = 0; j < f.n; ++j) dx += static_cast<double>(d[j]) * x[j] * d[j] * x[j];
    dx = std::sqrt(dx);
    if (par == 0.0f) {
      EXPECT_LE(dx, 1.1 * delta * (1 + 1e-6));
      EXPECT_EQ(pieces()[key + ".par_hi"].scalar(), 0.0);
    } else {
      EXPECT_LE(std::fabs(dx - delta), 0.1 * delta * (1 + 1e-4));
      EXPECT_GE(par, pieces()[key + ".par_lo"].scalar() * (1 - 1e-4));
      EXPECT_LE(par, pieces()[key + ".par_hi"].scalar() * (1 + 1e-4));
    }
    // (J'J + par D'D) x = J'f, in double from the float inputs.
    std::vector<double> lhs(f.n, 0.0), rhs(f.n, 0.0);
    for (int a = 1; a <= f.n; ++a) {
      for (int i = 1; i <= f.m; ++i) rhs[a - 1] += jb(i, a) * fv[i - 1];
      for (int b = 1; b <= f.n; ++b) {
        double s = 0;
        for (int i = 1; i <= f.m; ++i) s += jb(i, a) * jb(i, b);
        lhs[a - 1] += s * x[b - 1];
      }
      lhs[a - 1] += static_cast<double>(par) * d[a - 1] * d[a - 1] * x[a - 1];
    }
    double err = 0, scale = 0;
    for (int a = 0; a < f.n; ++a) {
      err = std::max(err, std::fabs(lhs[a] - rhs[a]));
      scale = std::max(scale, std::fabs(rhs[a]));
    }
    EXPECT_LE(err, 1e-4 * scale);
    // With a zero column the Gauss-Newton direction has no component along it.
    if (par == 0.0f && pieces()[key + ".rank_deficient"].scalar() != 0) {
      EXPECT_EQ(x[1], 0.0f);
    }
  }
}

// QR_Solve with D = sqrt(par) diag gives the x and S of the step's last
// solve, bit for bit; with D = 0 it is the back substitution R z = Q'b.
TEST(QR_Solve, IsTheStepsOwnSolver) {
  for (int k : {1, 3}) {
    const std::string key = "step" + std::to_string(k);
    Factored f = factor(pieces()[key + ".j"]);
    const std::vector<float> d = pieces()[key + ".d"].floats();
    const std::vector<float> qtb = apply_qt(f, pieces()[key + ".f"].floats());
    const float delta = static_cast<float>(pieces()[key + ".delta"].scalar());
    std::vector<float> r1 = f.a, r2 = f.a;
    float par = 0.0f;
    std::vector<float> x1(f.n), s1(f.n), x2(f.n), s2(f.n);
    LM_Parameter<float>(f.n, Matrix_View<float>(r1, f.m, f.n), f.ipvt, d, qtb, delta, par, x1, s1);
    ASSERT_GT(par, 0.0f);
    std::vector<float> dd(f.n);
    const float t = std::sqrt(par);
    for (int j = 0; j < f.n; ++j) dd[j] = t * d[j];
    QR_Solve<float>(f.n, Matrix_View<float>(r2, f.m, f.n), f.ipvt, dd, qtb, x2, s2);
    EXPECT_EQ(std::memcmp(x1.data(), x2.data(), x1.size() * sizeof(float)), 0) << key;
    EXPECT_EQ(std::memcmp(s1.data(), s2.data(), s1.size() * sizeof(float)), 0) << key;
    EXPECT_EQ(r1, r2) << key;
  }
  // D = 0 on an upper triangular R with identity permutation: R z = b.
  std::vector<float> r = {2, 0, 1, 4};  // R = [[2, 1], [0, 4]]
  std::vector<int> ipvt = {1, 2};
  std::vector<float> zero = {0, 0}, b = {5, 8}, z(2), sd(2);
  QR_Solve<float>(2, Matrix_View<float>(r, 2, 2), ipvt, zero, b, z, sd);
  EXPECT_FLOAT_EQ(z[1], 2.0f);
  EXPECT_FLOAT_EQ(z[0], 1.5f);
  EXPECT_EQ(sd, (std::vector<float>{2, 4}));
  // A tie |r(k,k)| = |sdiag(k)| takes the tangent form: cos = sin = 1/sqrt(2).
  std::vector<float> r1x1 = {1}, one = {1}, b1 = {1}, z1(1), sd1(1);
  std::vector<int> p1 = {1};
  QR_Solve<float>(1, Matrix_View<float>(r1x1, 1, 1), p1, one, b1, z1, sd1);
  EXPECT_FLOAT_EQ(sd1[0], std::sqrt(2.0f));
  EXPECT_FLOAT_EQ(z1[0], 0.5f);
}

// Forward differences of the NIST models at their certified solutions
// against the analytic Jacobian. x(j) + h is rounded to float, so that an
// element errs by up to sqrt(epsmch)/2 of itself; the curvature adds h/2
// |f''| and the rounding of f adds 2 eps |f| / h. Every element stays within
// sqrt(epsmch) relative plus those two terms (f'' from central differences
// of the analytic Jacobian in double).
TEST(Forward_Difference_Jacobian, MatchesTheAnalyticJacobian) {
  const test_data::Reference ref("minpack_reference.txt");
  const float eps = std::sqrt(1.1920929e-7f);
  for (const char* name : {"Misra1a", "DanWood", "BoxBOD", "Rat42", "MGH09", "Rat43"}) {
    SCOPED_TRACE(name);
    const test::Problem p = test::load_problem(ref, name);
    const int m = p.m, n = p.n;
    std::vector<float> x(p.solution.begin(), p.solution.end()), f(m), fd(static_cast<std::size_t>(m) * n);
    std::vector<double> xd(x.begin(), x.end()), fdbl(m), an(fd.size()), jp(fd.size()), jm(fd.size());
    test::evaluate<double>(p, xd.data(), fdbl.data(), an.data());
    for (int i = 0; i < m; ++i) f[i] = static_cast<float>(fdbl[i]);
    int iflag = 2;
    const std::vector<float> x0 = x;
    Forward_Difference_Jacobian<float>(test::residual_of<float, double>(p), m, n, x, f,
                                       Matrix_View<float>(fd, m, n), iflag, 0.0f);
    EXPECT_EQ(x, x0);
    EXPECT_EQ(iflag, 2);
    for (int j = 0; j < n; ++j) {
      const double h = eps * std::fabs(x[j]), dh = 1e-4 * std::fabs(xd[j]);
      std::vector<double> xp = xd, xm = xd, fp(m), fm(m);
      xp[j] += dh;
      xm[j] -= dh;
      test::evaluate<double>(p, xp.data(), fp.data(), jp.data());
      test::evaluate<double>(p, xm.data(), fm.data(), jm.data());
      for (int i = 0; i < m; ++i) {
        const double a = an[i + j * m], f2 = (jp[i + j * m] - jm[i + j * m]) / (2 * dh);
        const double bound = eps * std::fabs(a) + 0.5 * h * std::fabs(f2) + 2 * 1.1920929e-7 * std::fabs(fdbl[i]) / h;
        EXPECT_NEAR(fd[i + j * m], a, bound) << i + 1 << "," << j + 1;
      }
    }
  }
  // The step is eps |x(j)|, or eps itself for x(j) = 0: a model whose value
  // rises by 1 at the displaced point gives the element 1/h.
  for (const float x0 : {1000.0f, 0.0f}) {
    const Residual_Function_Of<float> step = [](int, int, Vector_View<const float>, Vector_View<float> fv, int&) {
      fv(1) = 1.0f;
    };
    std::vector<float> x = {x0}, f = {0}, j(1);
    int iflag = 2;
    Forward_Difference_Jacobian<float>(step, 1, 1, x, f, Matrix_View<float>(j, 1, 1), iflag, 0.0f);
    const float h = x0 == 0.0f ? 3.4526698e-4f : 3.4526698e-4f * 1000.0f;
    EXPECT_EQ(j[0], 1.0f / h) << x0;
  }
  EXPECT_EQ(std::sqrt(std::max(0.0f, 1.1920929e-7f)), 3.4526698e-4f);
}
