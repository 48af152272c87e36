#include "library/fft/split_radix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "library/fft/tests/fft_reference.h"

using namespace qv;
using fft::Complex;
using fft_test::expected;
using fft_test::inputs;
using fft_test::relative_error;

// Forward = numpy fft, inverse ("INV") = numpy ifft, 2^1 to 2^12, in place
// and into a copy.
TEST(SplitRadix, AgreesWithNumpy) {
  for (int k = 1; k <= 12; ++k) {
    const int n = 1 << k;
    const std::vector<Complex> x = inputs(static_cast<std::size_t>(n));
    for (const bool inverse : {false, true}) {
      const std::string name = (inverse ? "pow2_inv_" : "pow2_fwd_") + std::to_string(n);
      const auto option = inverse ? std::optional<std::string_view>("INV") : std::nullopt;
      std::vector<Complex> y = x;
      int status = -1;
      fft::Transform_FFT_Pow2(y, option, &status);
      EXPECT_EQ(status, 0);
      EXPECT_LE(relative_error(y, expected(name)), 1e-5) << name;
      EXPECT_EQ(fft::Get_FFT_Pow2(x, option), y) << name;
    }
  }
}

// At 2^16 and 2^20: an impulse gives 1 everywhere, exp(2 pi i 5j/n) gives n
// at bin 5 and below 1e-5 n elsewhere, and forward then inverse returns the
// input within 1e-5.
TEST(SplitRadix, LongTransforms) {
  for (const int n : {1 << 16, 1 << 20}) {
    std::vector<Complex> v(static_cast<std::size_t>(n));
    v[0] = 1.0f;
    fft::Transform_FFT_Pow2(v);
    double dev = 0;
    for (const Complex& z : v) dev = std::max(dev, static_cast<double>(std::abs(z - 1.0f)));
    EXPECT_LE(dev, 1e-6) << n;

    for (int j = 0; j < n; ++j) {
      const double a = 2.0 * std::numbers::pi * static_cast<double>((5LL * j) % n) / n;
      v[static_cast<std::size_t>(j)] = Complex(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
    }
    const std::vector<Complex> x = v;
    fft::Transform_FFT_Pow2(v);
    EXPECT_NEAR(v[5].real(), n, 1e-5 * n);
    EXPECT_NEAR(v[5].imag(), 0, 1e-5 * n);
    double leak = 0;
    for (int j = 0; j < n; ++j)
      if (j != 5) leak = std::max(leak, static_cast<double>(std::abs(v[static_cast<std::size_t>(j)])));
    EXPECT_LE(leak, 1e-5 * n) << n;

    fft::Transform_FFT_Pow2(v, "INV");
    double back = 0;
    for (int j = 0; j < n; ++j)
      back = std::max(back, static_cast<double>(std::abs(v[static_cast<std::size_t>(j)] - x[static_cast<std::size_t>(j)])));
    EXPECT_LE(back, 1e-5) << n;
  }
}

// Length 2 by hand, and the option text: "INV" with trailing blanks selects
// the inverse; lower case, leading blanks or a longer word do not.
TEST(SplitRadix, LengthTwoAndOptionText) {
  const std::vector<Complex> x = {{1.0f, 2.0f}, {3.0f, -5.0f}};
  const std::vector<Complex> sum_diff = {{4.0f, -3.0f}, {-2.0f, 7.0f}};
  const std::vector<Complex> half = {{2.0f, -1.5f}, {-1.0f, 3.5f}};
  const struct {
    std::optional<std::string_view> option;
    bool inverse;
  } cases[] = {{std::nullopt, false}, {"INV", true}, {"INV   ", true}, {"inv", false},
               {" INV", false},       {"INVERSE", false}, {"", false}};
  for (const auto& c : cases) {
    std::vector<Complex> y = x;
    fft::Transform_FFT_Pow2(y, c.option);
    EXPECT_EQ(y, c.inverse ? half : sum_diff) << "'" << c.option.value_or("(none)") << "'";
  }
}

// Lengths other than 2^1..2^20: status 1 and the vector unchanged (also
// without a status); Get_FFT_Pow2 gives an empty vector.
TEST(SplitRadix, RefusesOtherLengths) {
  for (const int n : {0, 1, 3, 6, 1000, 2097152}) {
    std::vector<Complex> v(static_cast<std::size_t>(n), Complex(1.0f, -2.0f));
    const std::vector<Complex> x = v;
    int status = -1;
    fft::Transform_FFT_Pow2(v, std::nullopt, &status);
    EXPECT_EQ(status, 1) << n;
    EXPECT_EQ(v, x) << n;
    fft::Transform_FFT_Pow2(v, "INV");
    EXPECT_EQ(v, x) << n;
    EXPECT_TRUE(fft::Get_FFT_Pow2(x).empty()) << n;
  }
}

// Any constant stride, forwards or backwards; elements between stay put.
TEST(SplitRadix, TransformsAtAnyStride) {
  const std::vector<Complex> x = inputs(64);
  const std::vector<Complex> want = fft::Get_FFT_Pow2(x);
  for (const int stride : {2, -3}) {
    const Complex filler(9.0f, 9.0f);
    std::vector<Complex> buffer(64 * static_cast<std::size_t>(std::abs(stride)), filler);
    lib::Vector_View<Complex> v(stride > 0 ? buffer.data() : buffer.data() + buffer.size() - 1, 64, stride);
    for (int i = 1; i <= 64; ++i) v(i) = x[static_cast<std::size_t>(i - 1)];
    fft::Transform_FFT_Pow2(v);
    for (int i = 1; i <= 64; ++i) EXPECT_EQ(v(i), want[static_cast<std::size_t>(i - 1)]) << stride;
    long fillers = 0;
    for (const Complex& z : buffer) fillers += z == filler;
    EXPECT_EQ(fillers, 64 * (std::abs(stride) - 1));
  }
}

TEST(SplitRadix, NonFiniteInputPropagates) {
  std::vector<Complex> v = inputs(256);
  v[7] = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
  fft::Transform_FFT_Pow2(v);
  int non_finite = 0;
  for (const Complex& z : v) non_finite += !std::isfinite(z.real()) || !std::isfinite(z.imag());
  EXPECT_GT(non_finite, 0);
}
