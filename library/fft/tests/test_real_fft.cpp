// The radix-2 complex and packed real transforms against numpy.fft for
// every power of two from 2 to 2^16, and the strided form against the
// contiguous one, bit for bit.
#include "library/fft/real_fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

using namespace qv;

namespace {

// The inputs of the reference script: a 64-bit LCG seeded with n.
std::vector<float> lcg(std::uint64_t seed, int count) {
  std::vector<float> v(static_cast<std::size_t>(count));
  std::uint64_t s = seed;
  for (auto& x : v) {
    // The unsigned product wraps modulo 2^64, which is well defined; the stored references only
    // match if this sequence stays exactly as it is.
    s = s * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 24 bits, 0 to 2^24 - 1, are shifted down by 2^23 and divided by 2^23, so values lie
    // in [-1, 1): 0 gives -1 and 2^23 gives 0. Each fits a float's 24-bit significand, so the cast
    // loses nothing.
    x = static_cast<float>(static_cast<double>(static_cast<std::int64_t>(s >> 40) - (1 << 23)) / (1 << 23));
  }
  return v;
}

// `max` gives the scale that errors are measured against; `bins` maps (kind, n) to (k, re, im)
// entries, with kinds 'r', 'f' and 'i' looked up below.
struct Reference {
  std::map<int, std::tuple<double, double, double>> max;  // n -> rfft, fft, ifft*n
  std::map<std::pair<char, int>, std::vector<std::tuple<int, double, double>>> bins;
};

Reference read_reference() {
  Reference ref;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/real_fft_reference.txt");
  // This check does not stop the test: without the file the maps stay empty, and the caller's size
  // assertion ends it.
  EXPECT_TRUE(in) << "real_fft_reference.txt";
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    char kind = 0;
    int n = 0;
    s >> kind >> n;
    if (kind == 'm') {
      double a, b, c;
      s >> a >> b >> c;
      ref.max[n] = {a, b, c};
    } else {
      int k;
      double re, im;
      s >> k >> re >> im;
      ref.bins[{kind, n}].emplace_back(k, re, im);
    }
  }
  return ref;
}

// Bin k of the packed real transform. Bins 0 and n/2 are purely real and share the first two
// slots; for n = 8, bin 3 sits in y[6] and y[7].
std::complex<double> packed(const std::vector<float>& y, int n, int k) {
  if (k == 0) return {y[0], 0.0};
  if (k == n / 2) return {y[1], 0.0};
  return {y[static_cast<std::size_t>(2 * k)], y[static_cast<std::size_t>(2 * k + 1)]};
}

// Mismatches of the three transforms of length n against the reference,
// with `perturb` added to one reference value.
int mismatches(const Reference& ref, int n, double perturb) {
  const auto [mr, mf, mi] = ref.max.at(n);
  // The first n draws are the real input, the other 2n are n interleaved complex values.
  const std::vector<float> v = lcg(static_cast<std::uint64_t>(n), 3 * n);
  std::vector<float> real(v.begin(), v.begin() + n);
  fft::Real_FFT(real, n, 1);
  std::vector<float> forward(v.begin() + n, v.end()), inverse = forward;
  fft::Complex_FFT(forward, n, -1);
  // Sign 1 is unscaled, hence the comparison with ifft times n.
  fft::Complex_FFT(inverse, n, 1);
  int bad = 0;
  bool first = true;
  const auto near = [&](double got, double want, double scale) {
    // Only the first value compared is shifted.
    if (first) want += perturb * scale;
    first = false;
    // Written as a negated <= so that a NaN counts as a mismatch.
    bad += !(std::fabs(got - want) <= 1e-5 * scale);
  };
  for (const auto& [k, re, im] : ref.bins.at({'r', n})) {
    const auto z = packed(real, n, k);
    near(z.real(), re, mr);
    near(z.imag(), k == 0 || k == n / 2 ? 0.0 : -im, mr);  // the conjugate of numpy's rfft
  }
  for (const auto& [k, re, im] : ref.bins.at({'f', n})) {
    near(forward[static_cast<std::size_t>(2 * k)], re, mf);
    near(forward[static_cast<std::size_t>(2 * k + 1)], im, mf);
  }
  for (const auto& [k, re, im] : ref.bins.at({'i', n})) {
    near(inverse[static_cast<std::size_t>(2 * k)], re, mi);
    near(inverse[static_cast<std::size_t>(2 * k + 1)], im, mi);
  }
  return bad;
}

}  // namespace

TEST(RadixTwoTransforms, EqualNumpyFrom2To65536) {
  const Reference ref = read_reference();
  // One entry for each of 2^1 to 2^16; an empty map would let the loop below pass without testing
  // anything.
  ASSERT_EQ(ref.max.size(), 16u);
  for (const auto& [n, m] : ref.max) {
    EXPECT_EQ(mismatches(ref, n, 0.0), 0) << "n " << n;
    // A shift of 1e-4 of the scale is ten times the tolerance, so this shows that the comparison
    // can fail.
    EXPECT_GT(mismatches(ref, n, 1e-4), 0) << "n " << n << ": a perturbed reference must fail";
  }
}

TEST(RadixTwoTransforms, StridedRealTransformIsTheSameBitForBit) {
  for (int n : {2, 4, 8, 256, 4096}) {
    const std::vector<float> v = lcg(static_cast<std::uint64_t>(n) + 7, n);
    std::vector<float> plain = v;
    std::vector<float> spread(static_cast<std::size_t>(3 * n), -99.0f);
    for (int j = 0; j < n; ++j) spread[static_cast<std::size_t>(3 * j)] = v[static_cast<std::size_t>(j)];
    // Both arrays carry over, so sign -1 runs on the packed spectrum that sign 1 left.
    for (int sign : {1, -1}) {
      fft::Real_FFT(plain, n, sign);
      fft::Real_FFT_Strided(lib::Vector_View<float>(spread.data(), n, 3), n, sign);
      for (int j = 0; j < n; ++j) {
        ASSERT_EQ(spread[static_cast<std::size_t>(3 * j)], plain[static_cast<std::size_t>(j)]) << n << " " << j;
        ASSERT_EQ(spread[static_cast<std::size_t>(3 * j + 1)], -99.0f);
      }
    }
  }
}

TEST(RadixTwoTransforms, TwoPointsAndTheInverse) {
  std::vector<float> d = {3.0f, 5.0f};
  fft::Real_FFT(d, 2, 1);
  // 3 + 5 = 8 is bin 0 and 3 - 5 = -2 is bin n/2, in the two packed slots.
  EXPECT_EQ(d, (std::vector<float>{8.0f, -2.0f}));
  fft::Real_FFT(d, 2, -1);  // n/2 = 1 times the data
  EXPECT_EQ(d, (std::vector<float>{3.0f, 5.0f}));
  std::vector<float> one = {4.0f};
  // Length 1 leaves the value as it is.
  fft::Real_FFT(one, 1, 1);
  EXPECT_EQ(one[0], 4.0f);
}
