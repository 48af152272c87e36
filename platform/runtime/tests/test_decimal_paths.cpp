// The fast decimal path of the real fields against the exact expansion:
// every value of a large table of random and awkward values, under every
// descriptor, width, decimals and scale factor the suite writes with (and
// more), gives the same characters both ways.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/runtime/format_decimal.h"
#include "platform/runtime/format_fields.h"

using namespace qv::runtime;

namespace {

// Random mantissas over the magnitudes the fast path takes and beyond it;
// decimals and their ties; neighbours of powers of ten and of the rounding
// bounds 10^k - 0.5 * 10^-d; the limits of the integer path; subnormals,
// zeros, infinities and NaN. Each value also as the float nearest it.
std::vector<double> table() {
  std::vector<double> v = {0.0, -0.0, 0.125, 2.5, 0.5, 1.5, -2.5, 0.375, 1e-5, 5e-5, 0.05, 0.15,
                           0.25, 2.675, 1.005, 9.995, 99.995, 999.9995, 0.0099999, 123456.785,
                           std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                           5e-324 * 7, 2.2e-308, 1e300, -1e300, 1e22, 1e23, 9.999999999999999e22,
                           9007199254740992.0, 9007199254740993.0, 18446744073709551616.0,
                           18446744073709549568.0, 1.8446744073709552e17, 1.8446744073709552e18};
  std::mt19937_64 rng(20261229);
  auto unit = [&] { return std::uniform_real_distribution<double>(0.0, 1.0)(rng); };
  // Powers of ten and the rounding bounds, with their neighbours.
  for (int k = -24; k <= 24; ++k) {
    const double p = std::pow(10.0, k);
    for (int d = 0; d <= 8; ++d) {
      const double b = p - 0.5 * std::pow(10.0, -d);
      for (const double x : {p, b}) {
        v.push_back(x);
        v.push_back(std::nextafter(x, 0.0));
        v.push_back(std::nextafter(x, 1e308));
      }
    }
  }
  // Short decimals and exact ties (k + 1/2) / 10^j, which binary holds only
  // for small j: 0.125, 2.5, 0.0625 ...
  for (int j = 0; j <= 6; ++j) {
    for (int n = 0; n < 80; ++n) {
      const double k = std::floor(unit() * 1e6);
      v.push_back((k + 0.5) / std::pow(10.0, j));
      v.push_back(k / std::pow(10.0, j));
      v.push_back((2 * k + 1) / std::ldexp(1.0, j + 1));
    }
  }
  // Random mantissas, 2^-100 .. 2^80, either sign.
  for (int n = 0; n < 1500; ++n) {
    double x = std::ldexp(1.0 + unit(), static_cast<int>(unit() * 180) - 100);
    if (n % 3 == 0) x = -x;
    v.push_back(x);
  }
  // Random bit patterns: every exponent, subnormals included.
  for (int n = 0; n < 150; ++n) {
    const double x = std::bit_cast<double>(rng());
    if (!std::isnan(x)) v.push_back(x);
  }
  const std::size_t doubles = v.size();
  for (std::size_t i = 0; i < doubles; ++i) v.push_back(static_cast<float>(v[i]));
  return v;
}

std::string fixed(double x, int w, int d, int k, Decimal_Path p) {
  std::string s;
  Put_Fixed(s, x, w, d, k, false, p);
  return s;
}

}  // namespace

TEST(DecimalPaths, FixedFieldsMatchTheExactExpansion) {
  const std::vector<double> values = table();
  const int scales[] = {0, -1, -3, 1, 2};
  for (const double x : values) {
    for (const int d : {0, 1, 2, 3, 4, 5, 6, 7, 9, 12, 16, 19, 21, 22, 23, 25}) {
      for (const int k : scales) {
        for (const int w : {0, d + 2, 12}) {
          const std::string want = fixed(x, w, d, k, Decimal_Path::Exact);
          ASSERT_EQ(fixed(x, w, d, k, Decimal_Path::Fast), want)
              << "F" << w << "." << d << " " << k << "P of " << std::hexfloat << x;
        }
      }
    }
    // SP and a width that only just fits or overflows.
    for (const int w : {3, 5, 8}) {
      std::string a, b;
      Put_Fixed(a, x, w, 3, 0, true, Decimal_Path::Fast);
      Put_Fixed(b, x, w, 3, 0, true, Decimal_Path::Exact);
      ASSERT_EQ(a, b) << "SP,F" << w << ".3 of " << std::hexfloat << x;
    }
  }
}

TEST(DecimalPaths, ExponentAndGeneralFieldsMatchTheExactExpansion) {
  const std::vector<double> values = table();
  const Format_Op ops[] = {Format_Op::E, Format_Op::D, Format_Op::ES, Format_Op::EN};
  for (std::size_t i = 0; i < values.size(); i += (i % 7 == 0 ? 1 : 2)) {
    const double x = values[i];
    for (const int d : {1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 16, 17, 18, 19}) {
      for (const Format_Op op : ops) {
        for (const int k : op == Format_Op::E ? std::vector<int>{0, -1, 1, 2} : std::vector<int>{0}) {
          for (const int e : {-1, 0, 3}) {
            std::string a, b;
            const bool fa = Put_Exponent(a, op, x, d + 7, d, e, k, false, Decimal_Path::Fast);
            const bool fb = Put_Exponent(b, op, x, d + 7, d, e, k, false, Decimal_Path::Exact);
            ASSERT_EQ(fa, fb);
            ASSERT_EQ(a, b) << static_cast<int>(op) << " w" << d + 7 << "." << d << "E" << e << " " << k
                            << "P of " << std::hexfloat << x;
          }
        }
      }
      for (const bool single : {false, true}) {
        for (const int w : {d + 8, 6}) {
          std::string a, b;
          ASSERT_EQ(Put_General(a, x, w, d, -1, 0, false, single, Decimal_Path::Fast),
                    Put_General(b, x, w, d, -1, 0, false, single, Decimal_Path::Exact));
          ASSERT_EQ(a, b) << "G" << w << "." << d << (single ? " single " : " ") << std::hexfloat << x;
        }
      }
    }
    for (const bool single : {false, true}) {
      std::string a, b;
      Put_List_Real(a, single ? static_cast<float>(x) : x, single, Decimal_Path::Fast);
      Put_List_Real(b, single ? static_cast<float>(x) : x, single, Decimal_Path::Exact);
      ASSERT_EQ(a, b) << "list-directed " << std::hexfloat << x;
    }
  }
}

// Hand-checked fields on the paths' edges: exact ties to even, carries into
// a new digit, the last values the 64-bit integer holds, and values whose
// rounded digits are all zeros but keep their sign.
TEST(DecimalPaths, EdgesOfTheFastPath) {
  const struct {
    double x;
    int w, d, k;
    const char* want;
  } cases[] = {
      {0.125, 6, 2, 0, "  0.12"},     {0.375, 6, 2, 0, "  0.38"},  {2.5, 3, 0, 0, " 2."},
      {3.5, 3, 0, 0, " 4."},          {-0.0, 6, 2, 0, " -0.00"},   {-0.004, 6, 2, 0, " -0.00"},
      {9.9999, 6, 3, 0, "10.000"},    {9.9999, 5, 3, 0, "*****"},  {0.5, 0, 0, 0, "0."},
      {0.25, 0, 1, 0, ".2"},          {1.0e19, 22, 1, 0, "10000000000000000000.0"},
      {1.0e20, 24, 1, 0, " 100000000000000000000.0"},                 {0.0625, 8, 3, 1, "   0.625"},
      {1.5, 8, 3, -1, "   0.150"},    {1e-30, 8, 3, 0, "   0.000"}, {4.35, 8, 1, 0, "     4.3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fixed(c.x, c.w, c.d, c.k, Decimal_Path::Fast), c.want) << c.x;
    EXPECT_EQ(fixed(c.x, c.w, c.d, c.k, Decimal_Path::Exact), c.want) << c.x;
  }
  std::string s;
  Put_Exponent(s, Format_Op::E, 9.9996, 10, 3, -1, 0, false);
  EXPECT_EQ(s, " 0.100E+02");
  s.clear();
  Put_Exponent(s, Format_Op::EN, 999.96, 10, 1, -1, 0, false);
  EXPECT_EQ(s, "   1.0E+03");
}

// The fast path takes the values the suite writes most (so the comparisons
// above compare two paths), and refuses what its integer cannot hold.
TEST(DecimalPaths, FastPathTakesOrdinaryValues) {
  Exact_Decimal x;
  int e10 = 0;
  for (const double v : {0.0, 1234.5678, 0.001, 99999.5, 6.02e13, 1e-20, double{123.456f}})
    EXPECT_TRUE(Round_At_Place_Fast(v, 4, 0, x)) << v;
  for (const double v : {1234.5678, 0.001, 99999.5, 6.02e7, 1e-12, double{123.456f}})
    EXPECT_TRUE(Round_Significant_Fast(v, 8, x, e10)) << v;
  EXPECT_FALSE(Round_At_Place_Fast(1e19, 4, 0, x));   // 10^23 past 2^64
  EXPECT_FALSE(Round_At_Place_Fast(1.0, 23, 0, x));   // 5^23 past the table
  EXPECT_FALSE(Round_Significant_Fast(1e300, 8, x, e10));
  EXPECT_FALSE(Round_Significant_Fast(1e-300, 8, x, e10));
  ASSERT_TRUE(Round_Significant_Fast(0.00999996, 4, x, e10));
  EXPECT_EQ(e10, -2);
  EXPECT_EQ(x.n, 1);
  EXPECT_EQ(x.exp10, -1);  // 0.01: the carry raised the exponent
}
