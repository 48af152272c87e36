#include "library/fft/grid_3d.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "library/fft/tests/fft_reference.h"

using namespace qv;
using fft::Complex;
using fft_test::expected;
using fft_test::inputs;
using fft_test::relative_error;

namespace {

using Shape = std::array<int, 3>;

fft::Array_View<Complex, 3> view_of(std::vector<Complex>& g, const Shape& shape) {
  return fft::Contiguous_View<Complex, 3>(g.data(), shape);
}

std::string tag(const Shape& s) {
  return std::to_string(s[0]) + "x" + std::to_string(s[1]) + "x" + std::to_string(s[2]);
}

}  // namespace

// Sign +1 = ifftn * N and sign -1 = fftn / N; 8 x 32 x 16 has an axis of
// odd exponent (one radix-2 pass).
TEST(Grid3D, AgreesWithNumpy) {
  for (const Shape& s : {Shape{8, 8, 8}, Shape{8, 32, 16}, Shape{16, 8, 64}}) {
    const std::vector<Complex> x = inputs(static_cast<std::size_t>(s[0] * s[1] * s[2]));
    for (const int sign : {1, -1}) {
      std::vector<Complex> g = x;
      int flag = -1;
      fft::Transform_FFT_3D(view_of(g, s), sign, flag);
      EXPECT_EQ(flag, 0);
      const std::string name = (sign > 0 ? "grid_plus_" : "grid_minus_") + tag(s);
      EXPECT_LE(relative_error(g, expected(name)), 1e-5) << name;
    }
  }
}

// Unequal extents up to 1024: an impulse at the origin gives 1 everywhere
// with sign +1 and 1/N with sign -1; +1 then -1 gives the grid back.
TEST(Grid3D, ImpulseOnLongUnequalAxes) {
  const Shape s = {8, 32, 1024};
  const std::size_t n = 8 * 32 * 1024;
  for (const int sign : {1, -1}) {
    std::vector<Complex> g(n);
    g[0] = 1.0f;
    int flag = -1;
    fft::Transform_FFT_3D(view_of(g, s), sign, flag);
    EXPECT_EQ(flag, 0);
    const float want = sign > 0 ? 1.0f : 1.0f / static_cast<float>(n);
    double dev = 0;
    for (const Complex& z : g) dev = std::max(dev, static_cast<double>(std::abs(z - want)));
    EXPECT_LE(dev, 1e-6 * want) << sign;
  }
  std::vector<Complex> g(n);
  for (std::size_t i = 0; i < n; ++i) g[i] = {std::sin(0.001f * i), std::cos(0.37f * i)};
  const std::vector<Complex> x = g;
  int flag = -1;
  fft::Transform_FFT_3D(view_of(g, s), 1, flag);
  fft::Transform_FFT_3D(view_of(g, s), -1, flag);
  double back = 0;
  for (std::size_t i = 0; i < n; ++i) back = std::max(back, static_cast<double>(std::abs(g[i] - x[i])));
  EXPECT_LE(back, 1e-5);
}

// Density synthesis: amplitudes with F(-h) = conj F(h), sign -1, times N,
// give a real map.
TEST(Grid3D, FriedelSymmetricAmplitudesGiveARealMap) {
  const Shape s = {16, 8, 32};
  const int N = 16 * 8 * 32;
  const std::vector<Complex> r = inputs(static_cast<std::size_t>(N));
  const auto at = [&](int i, int j, int k) {
    return static_cast<std::size_t>((i % 16 + 16) % 16 + 16 * ((j % 8 + 8) % 8 + 8 * ((k % 32 + 32) % 32)));
  };
  std::vector<Complex> g(static_cast<std::size_t>(N));
  for (int k = 0; k < 32; ++k)
    for (int j = 0; j < 8; ++j)
      for (int i = 0; i < 16; ++i) g[at(i, j, k)] = 0.5f * (r[at(i, j, k)] + std::conj(r[at(-i, -j, -k)]));
  int flag = -1;
  fft::Transform_FFT_3D(view_of(g, s), -1, flag);
  EXPECT_EQ(flag, 0);
  double max_re = 0, max_im = 0;
  for (Complex& z : g) {
    z *= static_cast<float>(N);
    max_re = std::max(max_re, static_cast<double>(std::abs(z.real())));
    max_im = std::max(max_im, static_cast<double>(std::abs(z.imag())));
  }
  EXPECT_LE(max_im, 1e-5 * max_re);
}

// A strided grid (here a transposed section of a larger buffer) is
// transformed as its values, and nothing outside the view is touched.
TEST(Grid3D, TransformsAnyStrides) {
  const Shape s = {8, 16, 8};
  const std::vector<Complex> x = inputs(8 * 16 * 8);
  std::vector<Complex> want = x;
  int flag = -1;
  fft::Transform_FFT_3D(view_of(want, s), -1, flag);

  // Element (i, j, k) at 2*(k + 9*(j + 17*i)): axis 3 fastest, gaps between.
  const Complex filler(5.0f, 5.0f);
  std::vector<Complex> buffer(2 * 9 * 17 * 8, filler);
  fft::Array_View<Complex, 3> v(buffer.data(), s, {2 * 9 * 17, 2 * 9, 2});
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 8; ++i) v.data[i * v.stride[0] + j * v.stride[1] + k * v.stride[2]] = x[i + 8 * (j + 16 * k)];
  fft::Transform_FFT_3D(v, -1, flag);
  EXPECT_EQ(flag, 0);
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 8; ++i)
        ASSERT_EQ(v.data[i * v.stride[0] + j * v.stride[1] + k * v.stride[2]], want[i + 8 * (j + 16 * k)]);
  long fillers = 0;
  for (const Complex& z : buffer) fillers += z == filler;
  EXPECT_EQ(fillers, static_cast<long>(buffer.size()) - 8 * 16 * 8);
}

// Extents other than 2^3..2^20 give flag 1 and leave the grid alone, before
// anything is read (the views below point at far fewer elements than their
// extents claim); sign 0 changes nothing; a sign of 2 or more acts as 1.
TEST(Grid3D, FlagSignZeroAndOddSigns) {
  std::vector<Complex> small = inputs(4 * 8 * 8);
  const std::vector<Complex> x = small;
  for (const Shape& s : {Shape{4, 8, 8}, Shape{8, 1, 8}, Shape{8, 8, 6}, Shape{0, 8, 8}, Shape{-8, 8, 8},
                         Shape{8, 8, 1 << 21}}) {
    for (const int sign : {1, -1, 0}) {
      int flag = -1;
      fft::Transform_FFT_3D(fft::Array_View<Complex, 3>(small.data(), s, {0, 0, 0}), sign, flag);
      EXPECT_EQ(flag, 1) << tag(s);
      EXPECT_EQ(small, x) << tag(s);
    }
  }
  const Shape s = {8, 8, 16};
  std::vector<Complex> g = inputs(8 * 8 * 16);
  const std::vector<Complex> y = g;
  int flag = -1;
  fft::Transform_FFT_3D(view_of(g, s), 0, flag);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(g, y);
  for (const int sign : {2, -7}) {
    std::vector<Complex> a = y, b = y;
    fft::Transform_FFT_3D(view_of(a, s), sign, flag);
    fft::Transform_FFT_3D(view_of(b, s), sign > 0 ? 1 : -1, flag);
    EXPECT_EQ(a, b) << sign;
  }
}

TEST(Grid3D, NonFiniteInputPropagates) {
  const Shape s = {8, 8, 8};
  std::vector<Complex> g = inputs(512);
  g[100] = {std::numeric_limits<float>::infinity(), 0.0f};
  int flag = -1;
  fft::Transform_FFT_3D(view_of(g, s), 1, flag);
  EXPECT_EQ(flag, 0);
  int non_finite = 0;
  for (const Complex& z : g) non_finite += !std::isfinite(z.real()) || !std::isfinite(z.imag());
  EXPECT_GT(non_finite, 0);
}
