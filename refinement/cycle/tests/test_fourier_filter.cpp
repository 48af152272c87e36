/*
 * Compares the real and complex FFT routines with stored numpy spectra, then the Fourier filter
 * with a slow direct calculation done in double. Fixed formulas generate the FFT input, so the
 * stored spectra are valid only for exactly those sequences. The filter tests transform the
 * filtered output again to look at its spectrum, and so depend on the packing and sign that the
 * FFT tests establish. Fourier_Filter overwrites its argument, which is why the comparisons keep a
 * copy of the input.
 */
#include "refinement/cycle/fourier_filter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/fft/real_fft.h"
#include "refinement/cycle/tests/capture.h"

using namespace qv;
using qv::test::Capture;
using qv::test::Program_Stopped;

namespace {

// The reference file holds spectra of this formula, so changing it invalidates the file. The j*j/n
// term depends on n, so a shorter sequence is not a prefix of a longer one.
std::vector<float> real_sequence(int n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double d = j;
    x[static_cast<std::size_t>(j)] = static_cast<float>(std::sin(0.3 * d + 0.1 * d * d / n) + 0.25 * std::cos(2.7 * d));
  }
  return x;
}
std::vector<float> imag_sequence(int n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) x[static_cast<std::size_t>(j)] = static_cast<float>(std::cos(0.7 * j) - 0.5 * std::sin(1.3 * j));
  return x;
}

struct Reference {
  std::map<int, std::pair<double, double>> max;                 // n -> max |rfft|, max |fft|
  std::map<int, std::vector<std::tuple<int, double, double>>> r, c;  // n -> (k, re, im)
};

// Lines starting with m carry the two maxima of a length, those with r an element of the real
// transform, and any other kind goes to the complex table. A file that fails to open gives an
// empty Reference, not an abort.
Reference read_reference() {
  Reference ref;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/fft_reference.txt");
  EXPECT_TRUE(in) << "fft_reference.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string kind;
    int n = 0;
    s >> kind >> n;
    if (kind == "m") {
      double a, b;
      s >> a >> b;
      ref.max[n] = {a, b};
    } else {
      int k;
      double re, im;
      s >> k >> re >> im;
      (kind == "r" ? ref.r : ref.c)[n].emplace_back(k, re, im);
    }
  }
  return ref;
}

// Element k of the packed real transform as a complex value.
std::complex<double> packed(const std::vector<float>& y, int n, int k) {
  // Elements 0 and n/2 of a real sequence's transform have no imaginary part, so they share the
  // first pair. For n = 8, element 4 is y[1] and element 3 is y[6], y[7].
  if (k == 0) return {y[0], 0.0};
  if (k == n / 2) return {y[1], 0.0};
  return {y[static_cast<std::size_t>(2 * k)], y[static_cast<std::size_t>(2 * k + 1)]};
}

}  // namespace

TEST(FourierTransforms, EqualNumpyForEveryPowerOfTwoUpTo4096) {
  const Reference ref = read_reference();
  // Eleven lengths are the powers from 2^2 = 4 to 2^12 = 4096. Without this stop an empty
  // reference would skip the loop and pass.
  ASSERT_EQ(ref.max.size(), 11u);
  for (const auto& [n, mx] : ref.max) {
    SCOPED_TRACE("n = " + std::to_string(n));
    // Real transform, + sign: the conjugate of numpy's rfft.
    std::vector<float> y = real_sequence(n);
    fft::Real_FFT(y, n, 1);
    for (const auto& [k, re, im] : ref.r.at(n)) {
      const std::complex<double> v = packed(y, n, k);
      // The tolerance scales with the largest magnitude of the spectrum, because elements near
      // zero still carry rounding error from the large ones.
      EXPECT_NEAR(v.real(), re, 1e-5 * mx.first) << "k " << k;
      EXPECT_NEAR(v.imag(), -im, 1e-5 * mx.first) << "k " << k;
    }
    // Complex transform, - sign: numpy's fft itself.
    const std::vector<float> xr = real_sequence(n), xi = imag_sequence(n);
    std::vector<float> z(static_cast<std::size_t>(2 * n));
    for (int j = 0; j < n; ++j) {
      z[static_cast<std::size_t>(2 * j)] = xr[static_cast<std::size_t>(j)];
      z[static_cast<std::size_t>(2 * j + 1)] = xi[static_cast<std::size_t>(j)];
    }
    std::vector<float> zc = z;
    for (int j = 0; j < n; ++j) zc[static_cast<std::size_t>(2 * j + 1)] = -zc[static_cast<std::size_t>(2 * j + 1)];
    fft::Complex_FFT(z, n, -1);
    fft::Complex_FFT(zc, n, 1);  // + sign on the conjugate: the conjugate of numpy's
    for (const auto& [k, re, im] : ref.c.at(n)) {
      EXPECT_NEAR(z[static_cast<std::size_t>(2 * k)], re, 1e-5 * mx.second) << "k " << k;
      EXPECT_NEAR(z[static_cast<std::size_t>(2 * k + 1)], im, 1e-5 * mx.second) << "k " << k;
      EXPECT_NEAR(zc[static_cast<std::size_t>(2 * k)], re, 1e-5 * mx.second) << "k " << k;
      EXPECT_NEAR(zc[static_cast<std::size_t>(2 * k + 1)], -im, 1e-5 * mx.second) << "k " << k;
    }
  }
}

// Neither direction normalises: for n = 8 the round trip returns 4 times the data. A filter factor
// of 1/M therefore leaves M/2 * 1/M = 1/2 of the input.
TEST(FourierTransforms, ForwardThenInverseGivesHalfNTimesTheData) {
  for (int n : {4, 8, 64, 1024, 4096}) {
    const std::vector<float> x = real_sequence(n);
    std::vector<float> y = x;
    fft::Real_FFT(y, n, 1);
    fft::Real_FFT(y, n, -1);
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(y[static_cast<std::size_t>(j)], 0.5 * n * x[static_cast<std::size_t>(j)], 2e-5 * n) << n << " " << j;
  }
}

namespace {

// The filter by a second method: a direct transform in double of the first
// M values, the factors, and the direct inverse, halved.
std::vector<double> direct_filter(const std::vector<float>& in, int m, float pts) {
  const int M = m / 2;
  const double c = (static_cast<double>(pts) / m) * (static_cast<double>(pts) / m);
  std::vector<std::complex<double>> F(static_cast<std::size_t>(M / 2 + 1));
  for (int k = 0; k <= M / 2; ++k)
    for (int j = 0; j < M; ++j)
      F[static_cast<std::size_t>(k)] += static_cast<double>(in[static_cast<std::size_t>(j)]) *
                                        std::polar(1.0, 2.0 * M_PI * j * k / M);
  F[0] /= M;
  bool dead = false;
  for (int k = 1; k < M / 2; ++k) {
    // The parabola falls to zero at k = m/pts. With m = 256 and pts = 10, k = 25 keeps 1 - 0.954 =
    // 0.046 (over M) and k = 26 gives a negative value, clamped to 0.
    const double f = std::max(0.0, (1.0 - c * k * k) / M);
    if (dead || f <= 1e-8) dead = true;
    F[static_cast<std::size_t>(k)] *= dead && f <= 1e-8 ? 0.0 : f;
  }
  F[static_cast<std::size_t>(M / 2)] *= std::max(0.0, (1.0 - pts * pts / 4.0) / M);
  std::vector<double> out(static_cast<std::size_t>(M));
  for (int j = 0; j < M; ++j) {
    // Elements k and M-k are conjugates for real data, so the inner pairs count twice through
    // their real part, while the mean and Nyquist terms enter once.
    double s = F[0].real() + F[static_cast<std::size_t>(M / 2)].real() * std::cos(M_PI * j);
    for (int k = 1; k < M / 2; ++k) s += 2.0 * (F[static_cast<std::size_t>(k)] * std::polar(1.0, -2.0 * M_PI * j * k / M)).real();
    out[static_cast<std::size_t>(j)] = 0.5 * s;
  }
  return out;
}

}  // namespace

TEST(FourierFilter, HundredPointsWithWindowTenMatchTheDirectFilter) {
  // 100 points passed as n = 200 with pts = 10: int(220) -> m = 256, M = 128;
  // the pairs from j = 26 on (j >= 25.6) are zero.
  std::vector<float> y(256, 0.0f);
  for (int i = 0; i < 100; ++i) y[static_cast<std::size_t>(i)] = 50.0f + 20.0f * std::sin(0.2f * i) + ((i * 37) % 11) - 5.0f;
  const std::vector<float> in = y;
  const std::vector<double> want = direct_filter(in, 256, 10.0f);
  cycle::Fourier_Filter(y, 200, 10.0f, 0, 256);
  for (int j = 0; j < 128; ++j) EXPECT_NEAR(y[static_cast<std::size_t>(j)], want[static_cast<std::size_t>(j)], 2e-4) << j;
  // The filtered half spectrum has nothing from pair 26 on.
  std::vector<float> spec(y.begin(), y.begin() + 128);
  fft::Real_FFT(spec, 128, 1);
  float high = 0.0f, low = 0.0f;
  // Both loops skip pair 0, which holds the mean and Nyquist values and not one complex element.
  for (int k = 26; k < 64; ++k) high = std::max(high, std::abs(std::complex<float>(spec[2 * k], spec[2 * k + 1])));
  for (int k = 1; k < 5; ++k) low = std::max(low, std::abs(std::complex<float>(spec[2 * k], spec[2 * k + 1])));
  EXPECT_LT(high, 1e-5f * low);
}

TEST(FourierFilter, ZeroWindowHalvesTheDataAndWideWindowsDropNyquist) {
  std::vector<float> y(64, 0.0f);
  // The alternating values give a strong Nyquist element, -32.8 for these 16 points, so its
  // removal below is a real change.
  for (int i = 0; i < 16; ++i) y[static_cast<std::size_t>(i)] = (i % 2 ? 3.0f : -1.0f) + 0.1f * i;
  const std::vector<float> in = y;
  cycle::Fourier_Filter(y, 32, 0.0f, 0, 64);  // m = 32, M = 16
  for (int j = 0; j < 16; ++j) EXPECT_NEAR(y[static_cast<std::size_t>(j)], 0.5f * in[static_cast<std::size_t>(j)], 1e-5f) << j;
  std::vector<float> z = in;
  cycle::Fourier_Filter(z, 32, 2.0f, 0, 64);  // m = 64 (int(36)), M = 32: Nyquist removed
  std::vector<float> spec(z.begin(), z.begin() + 32);
  fft::Real_FFT(spec, 32, 1);
  EXPECT_NEAR(spec[1], 0.0f, 1e-5f);
}

TEST(FourierFilter, LengthEqualToCapacityIsAcceptedOneMoreDoublingStops) {
  // The buffer has 512 values although the capacity passed is 256, so the limit under test is the
  // nmax argument and not the vector's size.
  std::vector<float> y(512, 1.0f);
  std::fill(y.begin() + 100, y.end(), 0.0f);
  cycle::Fourier_Filter(y, 200, 10.0f, 0, 256);  // m = 256 = nmax
  EXPECT_NEAR(y[50], 0.5f, 0.05f);
  Capture cap;
  // The initial -1 tells a call that returned normally from one that stopped with status 1.
  int status = -1;
  try {
    cycle::Fourier_Filter(y, 200, 30.0f, 0, 256);  // int(260) -> m = 512
  } catch (const Program_Stopped& s) {
    status = s.status;
  }
  EXPECT_EQ(status, 1);
  ASSERT_EQ(cap.boxes.size(), 1u);
  EXPECT_EQ(cap.boxes[0], "=> Too many points for Fourier filtering!");
}
