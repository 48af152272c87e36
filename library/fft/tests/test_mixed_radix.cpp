#include "library/fft/mixed_radix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "library/fft/tests/allocation_hook.h"
#include "library/fft/tests/fft_reference.h"
#include "platform/runtime/stop.h"

using namespace qv;
using fft::Complex;
using fft_test::expected;
using fft_test::inputs;
using fft_test::relative_error;

namespace {

const int numpy_lengths[] = {99, 100, 128, 210, 243, 625, 999, 1000, 1024, 1999, 4093, 4096};

bool is_prime(int n) {
  for (int d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return n >= 2;
}

double max_abs(const std::vector<Complex>& v) {
  double m = 0;
  for (const Complex& z : v) m = std::max(m, static_cast<double>(std::abs(z)));
  return m;
}

double max_distance(const std::vector<Complex>& a, const std::vector<Complex>& b) {
  double m = 0;
  for (std::size_t i = 0; i < a.size(); ++i) m = std::max(m, static_cast<double>(std::abs(a[i] - b[i])));
  return m;
}

std::string scientific(double v) {
  std::ostringstream s;
  s << std::scientific << std::setprecision(2) << v;
  return s.str();
}

struct Stop_Called {
  int status;
};

}  // namespace

// Forward = fft(x)/sqrt(n), inverse = ifft(x)*sqrt(n), within 1e-5 of the
// largest output, for every length 2..64 and a set of smooth, odd, prime and
// power-of-two lengths; the worst case of each class goes to the test log.
TEST(MixedRadix, AgreesWithNumpy) {
  std::vector<int> lengths;
  for (int n = 2; n <= 64; ++n) lengths.push_back(n);
  lengths.insert(lengths.end(), std::begin(numpy_lengths), std::end(numpy_lengths));
  double worst_small = 0, worst_prime = 0, worst_pow2 = 0, worst_other = 0;
  for (int n : lengths) {
    const std::vector<Complex> x = inputs(static_cast<std::size_t>(n));
    for (const bool inverse : {false, true}) {
      const std::vector<Complex> y = fft::Transform_FFT(x, std::nullopt, inverse);
      ASSERT_EQ(y.size(), x.size());
      const double err = relative_error(y, expected((inverse ? "mixed_inv_" : "mixed_fwd_") + std::to_string(n)));
      EXPECT_LE(err, 1e-5) << "n = " << n << (inverse ? " inverse" : " forward");
      double& worst = n <= 64 ? worst_small : is_prime(n) ? worst_prime : (n & (n - 1)) == 0 ? worst_pow2 : worst_other;
      worst = std::max(worst, err);
    }
  }
  RecordProperty("worst_2_to_64", scientific(worst_small));
  RecordProperty("worst_primes_1999_4093", scientific(worst_prime));
  RecordProperty("worst_powers_of_two", scientific(worst_pow2));
  RecordProperty("worst_composite", scientific(worst_other));
}

// The 6 x 10 x 7 array over axis lists (1,2,3), (2), (3,1) and (2,2): a
// repeated axis is transformed and scaled twice. Both the copying form and
// the in-place form.
TEST(MixedRadix, RankThreeAxisListsAgreeWithNumpy) {
  const std::array<int, 3> shape = {6, 10, 7};
  fft::Complex_Array<3> x;
  x.shape = shape;
  x.data = inputs(420);
  const std::vector<std::vector<int>> lists = {{1, 2, 3}, {2}, {3, 1}, {2, 2}};
  const std::vector<std::string> tags = {"1,2,3", "2", "3,1", "2,2"};
  for (std::size_t c = 0; c < lists.size(); ++c)
    for (const bool inverse : {false, true}) {
      const std::string name = (inverse ? "nd_inv_" : "nd_fwd_") + tags[c];
      const fft::Complex_Array<3> y = fft::Transform_FFT<3>(x.view(), lists[c], inverse);
      EXPECT_EQ(y.shape, shape);
      EXPECT_LE(relative_error(y.data, expected(name)), 1e-5) << name;
      std::vector<Complex> z = x.data;
      int status = -1;
      fft::Transform_FFT_ND(z, shape, lists[c], inverse, &status);
      EXPECT_EQ(status, 0);
      EXPECT_LE(relative_error(z, expected(name)), 1e-5) << name << " in place";
    }
}

// Any constant stride: a strided section (also running backwards) is
// transformed as its own vector, and the elements between stay untouched.
TEST(MixedRadix, TransformsInPlaceAtAnyStride) {
  const int n = 60;
  const std::vector<Complex> x = inputs(n);
  const std::vector<Complex> want = fft::Transform_FFT(x);
  for (const int stride : {3, -2}) {
    const Complex filler(7.0f, -7.0f);
    std::vector<Complex> buffer(static_cast<std::size_t>(n * std::abs(stride)), filler);
    Complex* first = stride > 0 ? buffer.data() : buffer.data() + buffer.size() - 1;
    lib::Vector_View<Complex> v(first, n, stride);
    for (int i = 1; i <= n; ++i) v(i) = x[static_cast<std::size_t>(i - 1)];
    const int shape[] = {n};
    int status = -1;
    fft::Transform_FFT_ND(v, shape, std::nullopt, false, &status);
    EXPECT_EQ(status, 0);
    std::vector<Complex> got(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) got[static_cast<std::size_t>(i - 1)] = v(i);
    EXPECT_LE(max_distance(got, want), 1e-6 * max_abs(want)) << "stride " << stride;
    int touched_between = 0;
    for (const Complex& z : buffer) touched_between += z == filler;
    EXPECT_EQ(touched_between, n * (std::abs(stride) - 1)) << "stride " << stride;
  }
}

// A unit impulse gives 1/sqrt(n) everywhere; forward then inverse gives the
// input back within 1e-5 of its largest element.
TEST(MixedRadix, ImpulseAndRoundTrip) {
  for (const int n : {2, 7, 11, 36, 48, 97, 210, 625, 2047, 4093, 9999}) {
    std::vector<Complex> impulse(static_cast<std::size_t>(n));
    impulse[0] = 1.0f;
    const std::vector<Complex> y = fft::Transform_FFT(impulse);
    const float c = 1.0f / std::sqrt(static_cast<float>(n));
    double dev = 0;
    for (const Complex& z : y) dev = std::max(dev, static_cast<double>(std::abs(z - c)));
    EXPECT_LE(dev, 1e-6) << "n = " << n;

    std::vector<Complex> x(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = {std::sin(0.37f * i) + 0.1f, std::cos(1.3f * i * i)};
    const std::vector<Complex> back = fft::Transform_FFT(fft::Transform_FFT(x), std::nullopt, true);
    EXPECT_LE(max_distance(back, x), 1e-5 * max_abs(x)) << "n = " << n;
  }
}

// The common scale sqrt(1/h): an extent-1 axis enters h with 1 and changes
// nothing else; an empty axis list transforms nothing and scales by 1; a
// two-dimensional array along axis 2 alone transforms each row.
TEST(MixedRadix, ScaleAndAxisSelection) {
  const std::vector<Complex> x = inputs(42);
  fft::Complex_Array<3> a;
  a.shape = {6, 1, 7};
  a.data = x;
  const fft::Complex_Array<3> with_unit_axis = fft::Transform_FFT<3>(a.view(), std::vector<int>{1, 2, 3});
  const fft::Complex_Array<3> without = fft::Transform_FFT<3>(a.view(), std::vector<int>{1, 3});
  EXPECT_LE(max_distance(with_unit_axis.data, without.data), 1e-7);

  const fft::Complex_Array<3> none = fft::Transform_FFT<3>(a.view(), std::vector<int>{});
  EXPECT_EQ(none.data, x);

  fft::Complex_Array<2> m;
  m.shape = {6, 7};
  m.data = x;
  const fft::Complex_Array<2> rows = fft::Transform_FFT<2>(m.view(), std::vector<int>{2});
  for (int i = 0; i < 6; ++i) {
    std::vector<Complex> row(7);
    for (int j = 0; j < 7; ++j) row[static_cast<std::size_t>(j)] = x[static_cast<std::size_t>(i + 6 * j)];
    const std::vector<Complex> want = fft::Transform_FFT(row);
    for (int j = 0; j < 7; ++j)
      EXPECT_LE(std::abs(rows.data[static_cast<std::size_t>(i + 6 * j)] - want[static_cast<std::size_t>(j)]), 1e-6);
  }
}

// Ranks 2 to 7 gather any strided view first: a transposed view gives the
// transform of the transposed array.
TEST(MixedRadix, GathersStridedViews) {
  const std::vector<Complex> x = inputs(35);
  fft::Array_View<const Complex, 2> t;
  t.data = x.data();
  t.shape = {7, 5};
  t.stride = {5, 1};  // the transpose of the 5 x 7 array
  fft::Complex_Array<2> copy;
  copy.shape = {7, 5};
  copy.data.resize(35);
  for (int i = 0; i < 7; ++i)
    for (int j = 0; j < 5; ++j) copy.data[static_cast<std::size_t>(i + 7 * j)] = x[static_cast<std::size_t>(j + 5 * i)];
  EXPECT_EQ(fft::Transform_FFT<2>(t).data, fft::Transform_FFT<2>(copy.view()).data);

  fft::Complex_Array<7> seven;
  seven.shape = {2, 1, 3, 1, 2, 1, 2};
  seven.data = inputs(24);
  const fft::Complex_Array<7> y = fft::Transform_FFT<7>(seven.view());
  const fft::Complex_Array<7> back = fft::Transform_FFT<7>(y.view(), std::nullopt, true);
  EXPECT_LE(max_distance(back.data, seven.data), 1e-6);
}

// Axes with a large prime factor (127, 131, 7 * 857) take the chirp-z
// route; along any axis of a larger array it gives what the rank-1
// transform of each line gives.
TEST(MixedRadix, LargePrimeFactorsAlongAnyAxis) {
  const std::array<int, 3> shape = {3, 131, 2};
  fft::Complex_Array<3> x;
  x.shape = shape;
  x.data = inputs(3 * 131 * 2);
  const fft::Complex_Array<3> y = fft::Transform_FFT<3>(x.view(), std::vector<int>{2}, true);
  for (int k = 0; k < 2; ++k)
    for (int i = 0; i < 3; ++i) {
      std::vector<Complex> line(131);
      for (int j = 0; j < 131; ++j) line[static_cast<std::size_t>(j)] = x.data[static_cast<std::size_t>(i + 3 * (j + 131 * k))];
      const std::vector<Complex> want = fft::Transform_FFT(line, std::nullopt, true);
      for (int j = 0; j < 131; ++j)
        EXPECT_LE(std::abs(y.data[static_cast<std::size_t>(i + 3 * (j + 131 * k))] - want[static_cast<std::size_t>(j)]), 1e-6);
    }
  const std::vector<Complex> z = inputs(5999);
  const std::vector<Complex> back = fft::Transform_FFT(fft::Transform_FFT(z), std::nullopt, true);
  EXPECT_LE(max_distance(back, z), 1e-5 * max_abs(z));
}

// Refused arguments are checked before anything is touched: a documented
// status and the array unchanged, or an empty result from Transform_FFT.
TEST(MixedRadix, RefusesBadArguments) {
  const std::vector<Complex> x = inputs(24);
  const struct {
    std::vector<int> shape;
    std::vector<int> axes;
    bool with_axes;
    int status;
  } cases[] = {
      {{}, {}, false, fft::FFT_Bad_Rank},
      {{2, 1, 1, 3, 1, 4, 1, 1}, {}, false, fft::FFT_Bad_Rank},
      {{4, 6}, {0}, true, fft::FFT_Bad_Axis},
      {{4, 6}, {1, 3}, true, fft::FFT_Bad_Axis},
      {{4, 6}, {-1}, true, fft::FFT_Bad_Axis},
      {{4, 5}, {}, false, fft::FFT_Bad_Shape},
      {{-4, -6}, {}, false, fft::FFT_Bad_Shape},
      {{24, 0}, {}, false, fft::FFT_Bad_Shape},
      {{65536, 65536, 65536, 65536, 65536}, {}, false, fft::FFT_Bad_Shape},
  };
  for (const auto& c : cases) {
    std::vector<Complex> a = x;
    int status = -1;
    const auto axes = c.with_axes ? std::optional<lib::Vector_View<const int>>(c.axes) : std::nullopt;
    fft::Transform_FFT_ND(a, c.shape, axes, false, &status);
    EXPECT_EQ(status, c.status) << "rank " << c.shape.size();
    EXPECT_EQ(a, x);
    fft::Transform_FFT_ND(a, c.shape, axes);
    EXPECT_EQ(a, x);
  }
  // Only the first k entries of a longer axis list are used.
  std::vector<Complex> a = x;
  int status = -1;
  fft::Transform_FFT_ND(a, std::vector<int>{24}, std::vector<int>{1, 9}, false, &status);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(fft::Transform_FFT(x, std::vector<int>{2}).empty());

  fft::Complex_Array<2> m;
  m.shape = {4, 6};
  m.data = x;
  EXPECT_TRUE(fft::Transform_FFT<2>(m.view(), std::vector<int>{3}).data.empty());
  auto bad = m.view();
  bad.shape = {-4, 6};
  EXPECT_TRUE(fft::Transform_FFT<2>(bad).data.empty());

  status = -1;
  a = x;
  fft::Transform_FFT_Axis(a, 24, 5, 20, false, &status);
  EXPECT_EQ(status, fft::FFT_Bad_Shape);
  EXPECT_EQ(a, x);
}

// Refused work storage: with a status it is reported and the remaining axes
// are skipped; Transform_FFT and the forms without a status stop the program
// with a message and return nothing.
TEST(MixedRadix, RefusedWorkStorage) {
  const std::array<int, 2> shape = {12, 10};
  const std::vector<Complex> x = inputs(120);
  for (const long skip : {0L, 3L}) {
    // Axis 1 obtains 4 blocks (scratch, two tables, permutation table);
    // skip = 0 refuses its first, skip = 3 its last.
    std::vector<Complex> a = x;
    int status = -1;
    fft_test::Refuse_Allocation(skip);
    fft::Transform_FFT_ND(a, shape, std::nullopt, false, &status);
    fft_test::Allow_Allocations();
    EXPECT_EQ(status, fft::FFT_Work_Storage_Refused) << "skip " << skip;
  }
  {
    // Refused on axis 2: axis 1 done, the data scaled by 1/sqrt(120).
    std::vector<Complex> a = x;
    int status = -1;
    fft_test::Refuse_Allocation(4);
    fft::Transform_FFT_ND(a, shape, std::nullopt, false, &status);
    fft_test::Allow_Allocations();
    EXPECT_EQ(status, fft::FFT_Work_Storage_Refused);
    std::vector<Complex> want = x;
    fft::Transform_FFT_ND(want, shape, std::vector<int>{1});
    for (Complex& z : want) z /= std::sqrt(10.0f);
    EXPECT_LE(max_distance(a, want), 1e-6);
  }
  int stopped = -1;
  runtime::Set_Exit_Handler([&](int status) {
    stopped = status;
    throw Stop_Called{status};
  });
  testing::internal::CaptureStderr();
  fft_test::Refuse_Allocation(1);
  EXPECT_THROW(fft::Transform_FFT(x), Stop_Called);
  fft_test::Allow_Allocations();
  const std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Transform_FFT: no memory"), std::string::npos) << message;
  EXPECT_EQ(stopped, 1);

  stopped = -1;
  std::vector<Complex> a = x;
  testing::internal::CaptureStderr();
  fft_test::Refuse_Allocation(0);
  EXPECT_THROW(fft::Transform_FFT_ND(a, shape), Stop_Called);
  fft_test::Allow_Allocations();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(stopped, 1);
  runtime::Set_Exit_Handler({});
}

// Non-finite input runs through and comes out non-finite, without a hang.
TEST(MixedRadix, NonFiniteInputPropagates) {
  for (const int n : {16, 101, 1000}) {
    std::vector<Complex> x = inputs(static_cast<std::size_t>(n));
    x[3] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    x[5] = {std::numeric_limits<float>::infinity(), 1.0f};
    const std::vector<Complex> y = fft::Transform_FFT(x);
    ASSERT_EQ(y.size(), x.size());
    int non_finite = 0;
    for (const Complex& z : y) non_finite += !std::isfinite(z.real()) || !std::isfinite(z.imag());
    EXPECT_GT(non_finite, 0) << "n = " << n;
  }
}
