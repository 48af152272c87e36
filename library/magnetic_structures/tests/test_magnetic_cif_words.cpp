// The reader's own word splitting and value reading against the text
// module: the values must agree bit for bit with Parse_Values_Sigmas, on the
// forms read directly and on those handed on to it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "library/magnetic_structures/magnetic_cif_rows.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"

using namespace qv;
using magnetic_structures::detail::read_value_sigma;
using magnetic_structures::detail::split_words;

namespace {

struct Parsed {
  bool ok;
  float value, sigma;
};

Parsed by_text_module(std::string_view w) {
  float v[1] = {}, s[1] = {};
  int n = 0;
  text::Parse_Values_Sigmas(w, lib::Vector_View<float>(v), lib::Vector_View<float>(s), n);
  return {n == 1 && !text::Text_Error_State.flag && std::isfinite(v[0]) && std::isfinite(s[0]), v[0], s[0]};
}

void expect_same(const std::string& w) {
  const Parsed want = by_text_module(w);
  float v = 7.0f, s = 7.0f;
  const bool ok = read_value_sigma(w, v, s);
  ASSERT_EQ(ok, want.ok) << "'" << w << "'";
  if (!ok) return;
  EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(want.value)) << "'" << w << "' value";
  EXPECT_EQ(std::bit_cast<std::uint32_t>(s), std::bit_cast<std::uint32_t>(want.sigma)) << "'" << w << "' sigma";
}

TEST(MagneticCifWords, ValuesAgreeBitForBitWithTheTextModule) {
  // Plain forms, signs and zeros (-0.0 keeps its sign), leading and trailing
  // zeros, the digit and power limits of the direct reading and just past
  // them, and forms only the text module reads or refuses.
  const char* words[] = {
      "0.1234(5)", "-0.1234(5)", "8.1234(5)", "12", "-7", "0", "-0", "0.0000", "-0.0000(3)", ".5", "5.", "-.25(1)",
      "007.50(12)", "0.0000012", "1234567", "12345678", "1.234567", "1.2345678(9)", "0.00000000001",
      "0.000000000012", "12345678901", "1.2e3", "1.2E-3(4)", "5.(3)", "1.5(0)", "1.5(12345678)", "2.5(0.3)",
      "1.2.3", "-", ".", "(5)", "1.5(", "1.5)", "1.5(3", "1.5(3)x", "1.5(-3)", "+1.5", "1.5!", "--1", "1,5",
      "?", "abc", "", "0.333333(3)", "0.1(12345)", "99.99999(99)", "0.9999999", "-3.000000"};
  for (const char* w : words) expect_same(w);
  // A sweep of random plain decimals of 1 to 9 digits with a point anywhere
  // and uncertainties of 1 to 3 digits.
  std::mt19937 rnd(11);
  for (int k = 0; k < 20000; ++k) {
    const int n = 1 + static_cast<int>(rnd() % 9);
    std::string w = (rnd() % 3 == 0) ? "-" : "";
    const int point = static_cast<int>(rnd() % static_cast<unsigned>(n + 1));
    for (int d = 0; d < n; ++d) {
      if (d == point) w += '.';
      w += static_cast<char>('0' + rnd() % 10);
    }
    if (rnd() % 2) w += "(" + std::to_string(1 + rnd() % 999) + ")";
    expect_same(w);
    if (HasFailure()) return;
  }
}

TEST(MagneticCifWords, WordsAndQuotes) {
  std::vector<std::string_view> w{"stale"};
  ASSERT_TRUE(split_words("  Fe1  \"Fe 3+\"  0.1(2) \"\" x", w));
  ASSERT_EQ(w.size(), 5u);
  EXPECT_EQ(w[0], "Fe1");
  EXPECT_EQ(w[1], "Fe 3+");
  EXPECT_EQ(w[2], "0.1(2)");
  EXPECT_EQ(w[3], "");
  EXPECT_EQ(w[4], "x");
  EXPECT_FALSE(split_words("Fe1 \"open", w));
  EXPECT_TRUE(w.empty());
  EXPECT_TRUE(split_words("   ", w));
  EXPECT_TRUE(w.empty());
  // Single quotes as CIF closes them; an unclosed one leaves the word bare.
  const struct {
    const char* row;
    std::vector<std::string_view> want;
  } cases[] = {
      {"1 'x, y, z, +1' 'mx, my, mz'", {"1", "x, y, z, +1", "mx, my, mz"}},
      {"'O'Brien' 2", {"O'Brien", "2"}},
      {"Fe1 'open 3", {"Fe1", "'open", "3"}},
      {"'' x", {"", "x"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(split_words(c.row, w)) << c.row;
    EXPECT_EQ(w, c.want) << c.row;
  }
}

}  // namespace
