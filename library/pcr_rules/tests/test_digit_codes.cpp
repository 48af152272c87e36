// The digit codes of atom labels and the split and rebuild of a codeword.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "library/pcr_rules/codewords.h"
#include "library/pcr_rules/digit_codes.h"

namespace qv {
namespace {

TEST(DigitCodes, ZeroCodeAndFlagOne) {
  const struct {
    const char* label;
    bool zero, one;
  } cases[] = {
      {"O", true, false},   {"Fe", true, false},  {"C0", true, false},  {"", true, false},
      {"C1", false, true},  {"Fe1", false, true}, {"C01", false, true}, {"C 1", false, true},
      {"C10", false, false}, {"C2", false, false}, {"O1A", false, false}, {"O12", false, false},
      {"X9", false, false}, {"C1 head", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pcr_rules::Is_Zero_Code(c.label), c.zero) << c.label;
    EXPECT_EQ(pcr_rules::Is_Flag_One(c.label), c.one) << c.label;
  }
}

// Labels of rigid-body groups as both programs class them: the first test
// (no digit 1-9 up to the last non-blank) and the second (the integer from
// character 2, or else 3, is 1). C01 is a group head: character 3 is "1".
TEST(DigitCodes, GroupLabels) {
  const struct {
    std::string_view label;
    bool zero, one;
  } cases[] = {
      {"C", true, false},    {"C0", true, false},    {"O1", false, true},  {"Fe2A", false, false},
      {"Fe1", false, true},  {"C01", false, true},   {"C1,2", false, true}, {"O12", false, false},
      {"O2", false, false},  {"C1A", false, false},  {" ", true, false},   {"1", false, false},
      {"C1    ", false, true}, {"  1", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pcr_rules::Is_Zero_Code(c.label), c.zero) << '"' << c.label << '"';
    EXPECT_EQ(pcr_rules::Is_Flag_One(c.label), c.one) << '"' << c.label << '"';
  }
  // A label cut out of a longer text is not read past its end.
  constexpr std::string_view line = "C11 0.1";
  EXPECT_TRUE(pcr_rules::Is_Flag_One(line.substr(0, 2)));
  EXPECT_FALSE(pcr_rules::Is_Flag_One(line.substr(0, 3)));
  EXPECT_FALSE(pcr_rules::Is_Zero_Code(line.substr(0, 2)));
}

TEST(Codewords, SplitAndRebuildOfOneCodeword) {
  const struct {
    float c;
    int n;
    float m;
  } cases[] = {
      {21.0f, 2, 1.0f},  {-21.0f, 2, -1.0f}, {20.5f, 2, 0.5f}, {25.0f, 2, 5.0f},      {20.0f, 2, 0.0f},
      {0.0f, 0, 0.0f},   {5.0f, 0, 5.0f},    {-3.5f, 0, -3.5f}, {-0.0f, 0, 0.0f},     {5009.99f, 500, 9.99f},
      {-1.5f, 0, -1.5f}, {10.0f, 1, 0.0f},   {9.99f, 0, 9.99f}, {123456.75f, 12345, 6.75f},
  };
  for (const auto& c : cases) {
    const auto p = pcr_rules::Split_Codeword(c.c);
    EXPECT_EQ(p.n, c.n) << c.c;
    EXPECT_NEAR(p.m, c.m, 2e-3f) << c.c;
  }
  // -0.0 counts as positive: its multiplier is +0.
  EXPECT_FALSE(std::signbit(pcr_rules::Split_Codeword(-0.0f).m));
  EXPECT_EQ(pcr_rules::Make_Codeword(2, -1.0f), -21.0f);
  EXPECT_EQ(pcr_rules::Make_Codeword(0, 0.5f), 0.5f);
  EXPECT_EQ(pcr_rules::Make_Codeword(12, 0.25f), 120.25f);
  // Split, rebuild, split: the identity wherever single precision holds the
  // multiplier exactly.
  for (int n : {1, 7, 99, 500, 4999})
    for (float m : {1.0f, -1.0f, 0.5f, -0.5f, 0.25f, 0.0f}) {
      const auto p = pcr_rules::Split_Codeword(pcr_rules::Make_Codeword(n, m));
      EXPECT_EQ(p.n, n);
      EXPECT_EQ(p.m, m);
    }
  // Past the range of an int the number is too large for any MaxPARAM.
  EXPECT_GT(pcr_rules::Split_Codeword(1.0e30f).n, 1000000);
  EXPECT_EQ(pcr_rules::Split_Codeword(std::nanf("")).n, 0);
}

}  // namespace
}  // namespace qv
