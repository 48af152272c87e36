/*
 * Checks the degree-based trigonometry, the tolerance rules and the vector and matrix predicates
 * against a reference table on disk and inline case lists. Each table row goes through evaluate,
 * which runs the double and float overloads on the same arguments, and the bit and ulp helpers
 * then judge both results. Tolerance and error state belong to the thread and outlast a single
 * call. The fixture therefore restores the tolerance after each test, while tests that look at the
 * error flag clear it themselves.
 */
#include "library/math/math_core.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace qv;

using namespace math;
using cf = std::complex<float>;

namespace {

const float nan_f = std::numeric_limits<float>::quiet_NaN();
const float inf_f = std::numeric_limits<float>::infinity();

// Distance in units in the last place; NaN against NaN is 0.
template <class T, class I>
long long ulps(T a, T b) {
  // A NaN against a number gives the largest distance, so it fails whatever bound the caller sets.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : LLONG_MAX;
  // Float bits are sign and magnitude, so negative values would sort backwards as integers.
  // Clearing the sign bit and negating puts all values on one rising line: both zeros map to 0 and
  // the smallest negative float to -1, two steps from the smallest positive one.
  auto ordered = [](T v) {
    const auto i = static_cast<long long>(std::bit_cast<I>(v));
    return i < 0 ? -(i & std::numeric_limits<I>::max()) : i;
  };
  return std::llabs(ordered(a) - ordered(b));
}
long long ulps(double a, double b) { return ulps<double, std::int64_t>(a, b); }
long long ulps(float a, float b) { return ulps<float, std::int32_t>(a, b); }

// Stricter than ==: 0.0 and -0.0 differ here, and a NaN equals only a NaN with the same bits.
bool same_bits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
// Accepts any two NaNs, because the sign and payload of a NaN result are not part of what is
// tested.
bool same(double a, double b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }
bool same(float a, float b) { return same_bits(a, b) || (std::isnan(a) && std::isnan(b)); }

// One function's result in both precisions: d from the double overload, s from the float one.
struct Forms {
  double d;
  float s;
};

// Both forms start from the same float arguments. Widening to double is exact, so a difference
// between d and s comes from the computation, not the input. Functions of one argument ignore b.
Forms evaluate(const std::string& f, float a, float b) {
  const double da = a, db = b;
  if (f == "cos") return {Cos_Degrees(da), Cos_Degrees(a)};
  if (f == "sin") return {Sin_Degrees(da), Sin_Degrees(a)};
  if (f == "tan") return {Tan_Degrees(da), Tan_Degrees(a)};
  if (f == "acos") return {Acos_Degrees(da), Acos_Degrees(a)};
  if (f == "asin") return {Asin_Degrees(da), Asin_Degrees(a)};
  if (f == "atan") return {Atan_Degrees(da), Atan_Degrees(a)};
  if (f == "atan2") return {Atan2_Degrees(da, db), Atan2_Degrees(a, b)};
  Forms r{};
  if (f == "polar") {
    Polar_Angle(da, db, r.d);
    Polar_Angle(a, b, r.s);
  } else {
    // Any name not matched above ends here; the table's own name for it is "polar_deg". The text
    // "D" asks for degrees, where the call without it gives radians.
    Polar_Angle(da, db, r.d, "D");
    Polar_Angle(a, b, r.s, "D");
  }
  return r;
}

class MathCore : public testing::Test {
 protected:
  // Runs after a failed assertion too, so a tolerance set in one test cannot reach the next.
  void TearDown() override { Reset_Math_Tolerance(); }
};

}  // namespace

// The table (tests/data/gen_degree_functions.py) computes both forms with the
// C library's functions and numpy's float32 rounding, and the exact value with
// mpmath: results must match the first bit for bit and stay within two ulps
// of the exact one.
TEST_F(MathCore, DegreeFunctionsMatchTheReferenceTable) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/degree_functions.txt");
  ASSERT_TRUE(in) << "degree_functions.txt";
  std::map<std::string, int> rows;
  int failures = 0;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::vector<std::string> w;
    for (std::string t; fields >> t;) w.push_back(t);
    ASSERT_TRUE(w.size() == 5 || w.size() == 6) << line;
    const bool two = w.size() == 6;
    const float a = std::strtof(w[1].c_str(), nullptr);
    const float b = two ? std::strtof(w[2].c_str(), nullptr) : 0.0f;
    // The three results are counted from the end of the row, since a second argument shifts them:
    // the double result is field 2 of five but field 3 of six.
    const double want_d = std::strtod(w[w.size() - 3].c_str(), nullptr);
    const float want_s = std::strtof(w[w.size() - 2].c_str(), nullptr);
    const double exact = std::strtod(w[w.size() - 1].c_str(), nullptr);
    const Forms got = evaluate(w[0], a, b);
    ++rows[w[0]];
    // The exact value is rounded to float before the single result is measured, so that distance
    // is in float ulps. Where the exact value is NaN there is no distance to bound, and the
    // comparison with the expected results decides alone.
    const bool ok = same(got.d, want_d) && same(got.s, want_s) &&
                    (std::isnan(exact) || (ulps(got.d, exact) <= 2 && ulps(got.s, static_cast<float>(exact)) <= 2));
    // Every bad row raises the count, but only the first ten are printed. The check after the loop
    // still fails on the total.
    if (!ok && ++failures <= 10) {
      ADD_FAILURE() << line << "\n  got double " << got.d << ", single " << got.s;
    }
  }
  EXPECT_EQ(failures, 0);
  // Guards against a shortened table, which would otherwise pass with few or no rows. A name that
  // never occurred is inserted by the map with count 0 and fails here.
  for (const char* f : {"cos", "sin", "tan", "acos", "asin", "atan", "atan2", "polar", "polar_deg"}) {
    EXPECT_GE(rows[f], 1000) << f;
  }
}

TEST_F(MathCore, DegreeFunctionEdgeCases) {
  // Arguments outside [-1, 1] are expected to act like the nearer end: 1.0000001 gives the angle
  // of 1, which is 0, and -1.5 gives 180.
  const struct {
    const char* what;
    float got;
    float want;
  } single[] = {
      {"Acos_Degrees(1)", Acos_Degrees(1.0f), 0.0f},
      {"Acos_Degrees(-1)", Acos_Degrees(-1.0f), 180.0f},
      {"Acos_Degrees(1.0000001)", Acos_Degrees(1.0000001f), 0.0f},
      {"Acos_Degrees(-1.5)", Acos_Degrees(-1.5f), 180.0f},
      {"Asin_Degrees(2)", Asin_Degrees(2.0f), 90.0f},
      {"Asin_Degrees(-2)", Asin_Degrees(-2.0f), -90.0f},
      {"Atan2_Degrees(1,-1)", Atan2_Degrees(1.0f, -1.0f), 135.0f},
      // cos of 1.5707963267948966 in double, rounded once: not 0
      {"Cos_Degrees(90)", Cos_Degrees(90.0f), 6.123234e-17f},
      {"Sin_Degrees(30)", Sin_Degrees(30.0f), 0.5f},
  };
  for (const auto& c : single) EXPECT_EQ(c.got, c.want) << c.what;
  EXPECT_EQ(Cos_Degrees(90.0), 6.123233995736766e-17);
  // The excess of 1e-10 exists only in double; as a float the argument would round to exactly 1
  // and not test the range limit.
  EXPECT_EQ(Acos_Degrees(1.0000000001), 0.0);
  EXPECT_EQ(Asin_Degrees(-1.0000000001), -90.0);
  EXPECT_EQ(Atan2_Degrees(1.0, -1.0), 135.0);
  // NaN is no sine: refused through the error state, never a quiet angle.
  Reset_Math_Error();
  EXPECT_TRUE(std::isnan(Asin_Degrees(std::nanf(""))));
  EXPECT_TRUE(Math_Error_State.flag);
  // Cleared between the two calls, so the next check shows that the double overload raises the
  // flag itself.
  Reset_Math_Error();
  EXPECT_TRUE(std::isnan(Asin_Degrees(std::nan(""))));
  EXPECT_TRUE(Math_Error_State.flag);
  Reset_Math_Error();

  // Components within the tolerance count as zero: (5e-6, 5e-6) gives 0 rather than 45, and y = 1
  // with x = 5e-6 gives exactly 90 rather than about 89.9997. A y of -0.0 with negative x gives
  // 180, where std::atan2 would give the angle -180.
  const struct {
    float y, x;
    float want_deg;
  } polar[] = {{5e-6f, 5e-6f, 0.0f}, {1.0f, 5e-6f, 90.0f},  {-1.0f, 0.0f, -90.0f},
               {0.0f, -1.0f, 180.0f}, {-0.0f, -1.0f, 180.0f}, {-1.0f, -1.0f, -135.0f}};
  for (const auto& p : polar) {
    // No expected angle is -1, so an output left unwritten shows up as a failure.
    float a = -1.0f;
    double ad = -1.0;
    Polar_Angle(p.y, p.x, a, "D");
    // The lower-case "d" must select degrees just as "D" does.
    Polar_Angle(static_cast<double>(p.y), static_cast<double>(p.x), ad, "d");
    EXPECT_EQ(a, p.want_deg) << p.y << ", " << p.x;
    EXPECT_NEAR(ad, p.want_deg, 1e-12) << p.y << ", " << p.x;
  }
  float r = 0.0f;
  Polar_Angle(0.0f, -1.0f, r);
  EXPECT_EQ(r, 3.14159274f);  // radians without the text
}

TEST_F(MathCore, ToleranceRulesSetAndReset) {
  // The limit is inclusive: 1.0e-5 itself is negligible, and the sign does not matter. A
  // negligible value also counts as an integer, being that close to 0.
  const struct {
    float x;
    bool negligible, integer;
  } cases[] = {
      {1.0e-5f, true, true},   {1.1e-5f, false, false},  {-1.0e-5f, true, true},
      {2.000009f, false, true}, {2.00001f, false, false},  // 1.0014e-5 from 2 in float
      {2.5f, false, false},    {-3.0f, false, true},     {0.0f, true, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Is_Negligible(c.x), c.negligible) << c.x;
    EXPECT_EQ(Is_Integer_Value(c.x), c.integer) << c.x;
  }
  EXPECT_TRUE(Is_Negligible_Complex(cf(6.0e-6f, 7.9e-6f)));  // modulus 9.92e-6
  // Each component alone is below 1e-5, so this fails only because the modulus is what gets
  // compared.
  EXPECT_FALSE(Is_Negligible_Complex(cf(6.0e-6f, 8.1e-6f)));  // 1.008e-5

  EXPECT_FALSE(Is_Integer_Value(2.05f));
  // 2.05 lies 0.05 from 2: outside the default tolerance, inside 0.1. Asking the same question
  // before, during and after the change shows that the current setting is used on each call.
  Set_Math_Tolerance(0.1f);
  EXPECT_TRUE(Is_Integer_Value(2.05f));
  EXPECT_TRUE(Is_Negligible(0.1f));
  Reset_Math_Tolerance();
  EXPECT_FALSE(Is_Integer_Value(2.05f));
  EXPECT_EQ(Math_Tolerance, 1.0e-5f);
  Set_Math_Tolerance(-1.0f);  // accepted; nothing is then negligible
  // Even 0 fails, as no absolute value is at or below -1.
  EXPECT_FALSE(Is_Negligible(0.0f));
}

TEST_F(MathCore, StateIsPerThreadAndResets) {
  lib::Set_Error(Math_Error_State, "Debye: argument out of range");
  Set_Math_Tolerance(0.5f);
  // Both start at the opposite of what is expected, so the checks pass only if the thread really
  // wrote them.
  bool other_flag = true;
  float other_tol = 0.0f;
  // The lambda writes to locals by reference; join makes sure those writes are finished before
  // they are read below.
  std::thread([&] {
    other_flag = Math_Error_State.flag;
    other_tol = Math_Tolerance;
  }).join();
  EXPECT_FALSE(other_flag);
  EXPECT_EQ(other_tol, 1.0e-5f);
  Reset_Math_Error();
  EXPECT_FALSE(Math_Error_State.flag);
  // The message has a fixed width, so a cleared one is 150 blanks, not an empty string.
  EXPECT_EQ(Math_Error_State.message.view(), std::string(150, ' '));
}

TEST_F(MathCore, EqualityComparesTheLeadingPartOnly) {
  const int ia[] = {1, 2, 3, 4}, ib[] = {1, 2, 3, 5};
  const float ra[] = {1.0f, 2.0f, 3.0f}, rb[] = {1.000009f, 2.0f, 3.1f};
  // A count of zero or less compares nothing and gives true. A count of 9 on a view of three
  // elements stops at the view's end, so the differing fourth elements, 4 and 5, do not matter.
  const struct {
    const char* what;
    bool got, want;
  } cases[] = {
      {"int n=3", Equal_Int_Vectors(ia, ib, 3), true},
      {"int n=4", Equal_Int_Vectors(ia, ib, 4), false},
      {"int n=0", Equal_Int_Vectors(ia, ib, 0), true},
      {"int n<0", Equal_Int_Vectors(ia, ib, -2), true},
      {"real n=2 (9e-6 apart)", Equal_Real_Vectors(ra, rb, 2), true},
      {"real n=3", Equal_Real_Vectors(ra, rb, 3), false},
      {"real n=0", Equal_Real_Vectors(ra, rb, 0), true},
      {"int n past the extents", Equal_Int_Vectors(lib::Vector_View<const int>(ia, 3), ib, 9), true},
      // every other element: 1, 3 against 1, 3
      {"strided", Equal_Int_Vectors(lib::Vector_View<const int>(ia, 2, 2), lib::Vector_View<const int>(ib, 2, 2), 2),
       true},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

  // Column-major 3x3 matrices differing only at (3,3) and (1,3)+1e-5.
  int ma[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  int mb[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
  // The only difference, 1 against -1, is in the last diagonal element, which the leading 2x2
  // block leaves out.
  EXPECT_TRUE(Equal_Int_Matrices(ma, mb, 2));
  EXPECT_FALSE(Equal_Int_Matrices(ma, mb, 3));
  mb[2][2] = 1;
  mb[0][1] = 7;  // a(1,2) differs: outside the leading 1x1 block only
  EXPECT_TRUE(Equal_Int_Matrices(ma, mb, 1));
  EXPECT_FALSE(Equal_Int_Matrices(ma, mb, 2));
  mb[0][1] = 0;
  mb[1][0] = 7;  // now mb is the transpose of itself with a(1,2) = 7
  // In column order mb[1][0] is element (1,2). Transposing moves the 7 to (2,1), which is where
  // t[0][1] holds it.
  EXPECT_TRUE(Equal_Int_Matrices(lib::Matrix_View<const int>(&mb[0][0], 3, 3).transposed(), [&] {
    // Static because the returned view only refers to the array, which must outlive the lambda.
    static int t[3][3] = {{1, 7, 0}, {0, 1, 0}, {0, 0, 1}};
    return lib::Matrix_View<const int>(&t[0][0], 3, 3);
  }(), 3));

  float fa[2][2] = {{0.5f, 0.25f}, {1.0f, 2.0f}};
  float fb[2][2] = {{0.500005f, 0.25f}, {1.0f, 2.0f}};
  EXPECT_TRUE(Equal_Real_Matrices(fa, fb, 2));
  fb[1][1] = 2.001f;
  EXPECT_FALSE(Equal_Real_Matrices(fa, fb, 2));
  EXPECT_TRUE(Equal_Real_Matrices(fa, fb, 1));
}

TEST_F(MathCore, ColinearityCases) {
  const struct {
    std::vector<int> a, b;
    bool want;
  } ints[] = {
      {{0, 2, 4}, {0, 1, 2}, true},
      {{0, 2, 4}, {1, 1, 2}, false},  // first non-zero components at different places
      {{0, 0, 0}, {0, 0, 0}, true},
      {{0, 0, 0}, {0, 1, 0}, false},
      {{3, -6, 9}, {-1, 2, -3}, true},
      {{1, 2, 3}, {2, 4, 7}, false},
      {{INT_MIN, 0, 0}, {1, 0, 0}, true},  // no abs(INT_MIN)
      {{INT_MAX, INT_MIN, 0}, {-1, 1, 0}, true},
  };
  for (const auto& c : ints) {
    EXPECT_EQ(Colinear_Int(c.a, c.b, 3), c.want) << c.a[0] << " " << c.a[1] << " " << c.a[2];
  }

  // Values within the tolerance count as zero, so 1e-6 against 0 passes and 2e-5 does not. In the
  // third pair the factor 0.5 calls for 3, and 3.0001 misses it by 1e-4. A NaN in either vector
  // gives false.
  const struct {
    std::vector<float> a, b;
    bool want;
  } reals[] = {
      {{0.0f, 2.0f, 4.0f}, {0.0f, 1.0f, 2.0f}, true},
      {{1e-6f, 1.0f, 2.0f}, {0.0f, 2.0f, 4.0f}, true},  // 1e-6 counts as zero
      {{1.0f, 2.0f, 3.0001f}, {2.0f, 4.0f, 6.0f}, false},
      {{0.0f, 0.0f, 0.0f}, {1e-6f, 0.0f, 0.0f}, true},  // no component above the tolerance
      {{2e-5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
      {{nan_f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, false},
      {{1.0f, nan_f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},
      {{1.0f, 0.0f, 0.0f}, {1.0f, nan_f, 0.0f}, false},
      {{inf_f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, false},
  };
  for (const auto& c : reals) {
    EXPECT_EQ(Colinear_Real(c.a, c.b, 3), c.want) << c.a[0] << " " << c.a[1] << " " << c.a[2];
  }

  const cf i(0.0f, 1.0f);
  const std::vector<cf> b = {cf(0.0f), cf(1.0f, 2.0f), cf(-3.0f, 0.5f)};
  // Returns k times b, colinear with b by construction. The first component of b is 0 and stays 0
  // for any finite k, so the first non-zero index remains the same.
  auto times = [&](cf k) {
    std::vector<cf> a;
    for (const cf& z : b) a.push_back(k * z);
    return a;
  };
  std::vector<cf> off = times(i);
  off[2] += cf(1e-3f, 0.0f);
  std::vector<cf> bad = times(2.0f);
  // The other components are still exactly 2 b, so the NaN alone must cause the refusal.
  bad[0] = cf(nan_f, 0.0f);
  const struct {
    const char* what;
    std::vector<cf> a;
    bool want;
  } cplx[] = {
      {"(1+i) b", times(cf(1.0f, 1.0f)), true},
      {"i b", times(i), true},
      {"i b, one component off", off, false},
      {"NaN", bad, false},
      {"different first index", {cf(1.0f), cf(1.0f, 2.0f), cf(-3.0f, 0.5f)}, false},
  };
  for (const auto& c : cplx) EXPECT_EQ(Colinear_Complex(c.a, b, 3), c.want) << c.what;
  const std::vector<cf> zero(3, cf(0.0f));
  EXPECT_TRUE(Colinear_Complex(zero, zero, 3));
  EXPECT_TRUE(Colinear_Complex(off, b, 2));  // only the first two components
}

TEST_F(MathCore, NaNAndOutOfRangeValuesFailTheTests) {
  // An integer value must also fit in int. 2147483520 is the largest float below 2^31 and passes,
  // while 2^31 does not. At the lower end -2^31 is still an int, and the next float down,
  // -2147483904, is refused.
  const struct {
    float x;
    bool integer;
  } values[] = {
      {nan_f, false},        {inf_f, false},         {-inf_f, false},         {3.0e9f, false},
      {2147483520.0f, true}, {2147483648.0f, false}, {-2147483648.0f, true}, {-2147483904.0f, false},
      {-2.5f, false},        {-2.999995f, true},
  };
  for (const auto& v : values) EXPECT_EQ(Is_Integer_Value(v.x), v.integer) << v.x;
  EXPECT_FALSE(Is_Negligible(nan_f));
  EXPECT_FALSE(Is_Negligible_Complex(cf(0.0f, nan_f)));

  // The NaNs sit at the same place in a and b, yet must not count as equal; a length of 1 leaves
  // them out.
  const float a[] = {1.0f, nan_f}, b[] = {1.0f, nan_f}, c[] = {inf_f, 0.0f};
  EXPECT_FALSE(Equal_Real_Vectors(a, b, 2));
  EXPECT_TRUE(Equal_Real_Vectors(a, b, 1));
  EXPECT_FALSE(Equal_Real_Vectors(c, c, 1));  // inf - inf is no difference within the tolerance
  float m[2][2] = {{1.0f, 0.0f}, {0.0f, nan_f}};
  EXPECT_FALSE(Equal_Real_Matrices(m, m, 2));
  EXPECT_FALSE(Is_Integer_Matrix(m));
  EXPECT_FALSE(Is_Integer_Vector(a));
}

TEST_F(MathCore, IntegralityCoversTheWholeView) {
  std::vector<float> v = {1.0f, -2.0f, 3.000001f, 4.5f};
  EXPECT_FALSE(Is_Integer_Vector(v));
  EXPECT_TRUE(Is_Integer_Vector(lib::Vector_View<const float>(v.data(), 3)));
  EXPECT_TRUE(Is_Integer_Vector(lib::Vector_View<const float>(v.data(), 0)));
  // A 3x3 block of a 4x3 array, column by column: the fourth row is not in it.
  float m[3][4] = {{1, 2, 3, 0.5f}, {4, 5, 6, 0.5f}, {7, 8, 9, 0.5f}};
  // The last argument is the distance between column starts. Element (3,2) is therefore at offset
  // 2 + 4 = 6, which is m[1][2].
  const lib::Matrix_View<const float> block(&m[0][0], 3, 3, 4);
  EXPECT_TRUE(Is_Integer_Matrix(block));
  m[1][2] = 6.01f;  // element (3,2)
  // The view was made before the change and sees it, since it refers to m.
  EXPECT_FALSE(Is_Integer_Matrix(block));
  // With no rows there is no element to fail, so the answer is true, as for the empty vector.
  EXPECT_TRUE(Is_Integer_Matrix(lib::Matrix_View<const float>(&m[0][0], 0, 3)));
}
