#include "library/text/text_basics.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <climits>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"

using namespace qv;

using runtime::Fixed_Text;
using text::Text_Error_State;

namespace {

std::string message() { return std::string(Text_Error_State.message.trimmed()); }

}  // namespace

TEST(TextBasics, CaseConversionTouchesOnlyAsciiLetters) {
  const struct { std::string in, upper, lower; } cases[] = {
      {"abc xyz", "ABC XYZ", "abc xyz"},
      {"H2O", "H2O", "h2o"},
      {"Fe\t'o'  ", "FE\t'O'  ", "fe\t'o'  "},
      {"\xe9t\xc9", "\xe9T\xc9", "\xe9t\xc9"},  // Latin-1 letters are copied unchanged
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text::Upper_Case(c.in), c.upper) << c.in;
    EXPECT_EQ(text::Lower_Case(c.in), c.lower) << c.in;
    std::string s = c.in;
    text::Upper_Case_In_Place(s);
    EXPECT_EQ(s, c.upper);
    Fixed_Text<10> f(c.in);
    text::Lower_Case_In_Place(f.ref());
    EXPECT_EQ(f, c.lower);
  }
}

TEST(TextBasics, RemoveBlanksPacksToTheTrimmedLength) {
  const struct { std::string in, want; } cases[] = {
      {"  a b  c   ", "abc     "},  // 8 = trimmed length of the input
      {"a\tb c", "a\tbc "},         // a tab is not a blank
      {"    ", ""},
      {"xyz", "xyz"},
  };
  for (const auto& c : cases) EXPECT_EQ(text::Remove_Blanks(c.in), c.want) << '"' << c.in << '"';
}

TEST(TextBasics, EqualTextSetsIgnoresOrderAndRepeats) {
  Fixed_Text<4> fe_o[] = {"Fe", "O"}, o_fe[] = {"O", "Fe"}, fe_fe[] = {"Fe", "Fe"},
                fe_o_x[] = {"Fe", "O", "X"}, fe_x[] = {"Fe", "X"};
  Fixed_Text<2> short_fe_o[] = {"Fe", "O"};
  const struct {
    text::Const_Text_Array a;
    int na;
    text::Const_Text_Array b;
    int nb;
    bool want;
  } cases[] = {
      {fe_o, 2, o_fe, 2, true},
      {fe_fe, 2, fe_o, 2, true},  // every element of the first occurs in the second
      {fe_o, 2, fe_fe, 2, false},
      {fe_o, 2, fe_o_x, 3, false},  // counts differ
      {fe_o, 2, fe_o_x, 2, true},   // only the first two of the second set count
      {fe_o, 2, fe_x, 2, false},
      {fe_o, 0, fe_x, 0, true},
      {fe_o, -1, fe_x, -1, true},
      {fe_o, 2, short_fe_o, 2, false},  // element lengths differ
      {fe_o, 7, o_fe, 7, true},         // a count beyond the arrays reads only their elements
  };
  for (const auto& c : cases)
    EXPECT_EQ(text::Equal_Text_Sets(c.a, c.na, c.b, c.nb), c.want)
        << c.a(1) << "," << c.a(2) << " / " << c.b(1) << "," << c.b(2) << " n=" << c.na << "," << c.nb;
}

TEST(TextBasics, CutFirstWordTakesTheWordOffTheLine) {
  const struct {
    std::string line;  // its size is the declared length
    int word_capacity;
    std::string word, line_after;
    int word_length, rest_length;
  } cases[] = {
      {"   alpha  beta gamma", 8, "alpha", "beta gamma", 5, 10},
      {"alpha", 8, "alpha", "", 5, 0},  // no blank after the word
      {"x", 8, "x", "", 1, 0},          // declared length 1
      {"     ", 8, "", "", 0, 0},
      {"", 8, "", "", 0, 0},
      {"longword rest", 4, "long", "rest", 8, 4},  // cut to the word argument
      {" a\tb  c ", 8, "a\tb", "c", 3, 1},         // a tab does not delimit
  };
  for (const auto& c : cases) {
    std::string line = c.line;
    Fixed_Text<8> word("garbage");
    runtime::Text_Ref w(word.data(), c.word_capacity);
    int rest = -1, n = -1;
    text::Cut_First_Word(line, &rest, w, &n);
    EXPECT_EQ(line.size(), c.line.size()) << c.line;
    EXPECT_EQ(runtime::Trim_Right(line), c.line_after) << c.line;
    EXPECT_EQ(w.trimmed(), c.word) << c.line;
    EXPECT_EQ(n, c.word_length) << c.line;
    EXPECT_EQ(rest, c.rest_length) << c.line;
  }
  // Every output is optional.
  Fixed_Text<20> line("  one two");
  text::Cut_First_Word(line.ref());
  EXPECT_EQ(line, "two");
}

TEST(TextBasics, SplitIntoWordsHonoursQuotesAndCapacity) {
  const struct {
    std::string line;
    int capacity;
    std::vector<std::string> words;
    std::string message;
  } cases[] = {
      {"a \"b c\" d", 5, {"a", "b c", "d"}, ""},
      {"  a   b  ", 5, {"a", "b"}, ""},
      {"", 5, {}, ""},
      {"a \"b c", 5, {"a"}, "Non balanced quotes!"},
      {"a b c", 2, {"a", "b"}, "Dimension of DIRE exceeded"},
      {"a b", 2, {"a", "b"}, ""},
      // An empty quoted word is a blank word; the words after it are kept.
      {"a \"\" d", 5, {"a", "", "d"}, ""},
      {"a \"   \" d", 5, {"a", "", "d"}, ""},
      {"\"  x y  \"z", 5, {"  x y", "z"}, ""},  // inner leading blanks kept; no blank needed after
      {"abcdefghij k", 5, {"abcdef", "k"}, ""},  // cut to the element length
      {"a\tb c", 5, {"a\tb", "c"}, ""},
  };
  for (const auto& c : cases) {
    lib::Set_Error(Text_Error_State, "stale");
    std::vector<Fixed_Text<6>> words(static_cast<std::size_t>(c.capacity), Fixed_Text<6>("?"));
    int count = -1;
    text::Split_Into_Words(c.line, words, count);
    EXPECT_EQ(Text_Error_State.flag, !c.message.empty()) << c.line;
    EXPECT_EQ(message(), c.message) << c.line;
    ASSERT_EQ(count, static_cast<int>(c.words.size())) << c.line;
    for (int i = 0; i < count; ++i) EXPECT_EQ(words[static_cast<std::size_t>(i)].view(),
                                              Fixed_Text<6>(c.words[static_cast<std::size_t>(i)]).view())
                                        << c.line << " word " << i + 1;
  }
}

TEST(TextBasics, GetnumReadsEveryNumberOfTheLine) {
  const std::string cannot = "The variable cannot be computed as a number in GETNUM";
  const std::string limits = "Limits of digit variable exceeded in GETNUM";
  const struct {
    std::string line;
    std::vector<float> values;
    std::vector<int> ints;
    std::string message;
  } cases[] = {
      {"1 -2.5 3e2 4.0E-1 7", {1.0f, -2.5f, 300.0f, 0.4f, 7.0f}, {1, -2, 3, 4, 7}, ""},
      {"1.0E+05", {100000.0f}, {1}, ""},
      {"12.7 -0.5 1.5E2", {12.7f, -0.5f, 150.0f}, {12, 0, 1}, ""},
      {"1,2", {}, {}, cannot},  // a comma does not separate numbers
      {"12 x", {12.0f}, {12}, cannot},
      {"1--2", {}, {}, limits},
      {"", {}, {}, ""},
      {"+5", {}, {}, cannot},  // a '+' only after the exponent letter
      {"1d5", {}, {}, cannot},
      {"1\t2", {}, {}, cannot},  // nor does a tab
      {"1E5-3", {}, {}, limits},
      {"1E2.5", {}, {}, limits},
      {"1E+-5", {}, {}, limits},
      {"- E5 . 1e 1E- 1.2.3", {-0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.23f}, {0, 0, 0, 1, 1, 1}, ""},
      // The integer companion saturates at the int range.
      {"99999999999 -2147483648 -99999999999.5",
       {1e11f, -2147483648.0f, -1e11f},
       {INT_MAX, INT_MIN, INT_MIN},
       ""},
      // Values beyond single precision are refused, tiny ones round to 0.
      {"2 1E39", {2.0f}, {2}, limits},
      {"3.4028236e38", {}, {}, limits},
      {"340282346638528859811704183484516925440", {3.4028234664e38f}, {INT_MAX}, ""},
      {"0.001E40 1E-50 -1e-46 1.4e-45", {1e37f, 0.0f, -0.0f, 1.4e-45f}, {0, 1, -1, 1}, ""},
      {"0E99999999999999 1" + std::string(100, '0') + "E-100", {0.0f, 1.0f}, {0, INT_MAX}, ""},
  };
  for (const auto& c : cases) {
    lib::Set_Error(Text_Error_State, "stale");
    std::vector<float> v(8, -9.0f);
    std::vector<int> iv(8, -9);
    int count = -1;
    text::GETNUM(c.line, v, iv, count);
    EXPECT_EQ(message(), c.message) << c.line;
    EXPECT_EQ(Text_Error_State.flag, !c.message.empty()) << c.line;
    ASSERT_EQ(count, static_cast<int>(c.values.size())) << c.line;
    for (std::size_t k = 0; k < v.size(); ++k) {
      const float want_v = k < c.values.size() ? c.values[k] : 0.0f;
      const int want_i = k < c.ints.size() ? c.ints[k] : 0;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(v[k]), std::bit_cast<std::uint32_t>(want_v))
          << c.line << " value " << k + 1 << ": " << v[k] << " != " << want_v;
      EXPECT_EQ(iv[k], want_i) << c.line << " integer " << k + 1;
    }
  }
}

TEST(TextBasics, GetnumStopsAtTheArraysCapacity) {
  std::vector<float> v(5, -9.0f);
  std::vector<int> iv(3, -9);  // the smaller array sets the capacity
  int count = -1;
  text::GETNUM("1 2 3 4 5", v, iv, count);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(message(), "Too many numbers in GETNUM: the arrays hold 3");
  EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 0, 0}));
  EXPECT_EQ(iv, (std::vector<int>{1, 2, 3}));

  text::GETNUM("1 2 3", v, iv, count);
  EXPECT_EQ(count, 3);
  EXPECT_FALSE(Text_Error_State.flag);

  // Strided sections are written only at their own elements.
  std::vector<float> big(6, -9.0f);
  std::vector<int> ibig(6, -9);
  lib::Vector_View<float> every_other(big.data(), 3, 2);
  text::GETNUM("7 8", every_other, lib::Vector_View<int>(ibig.data(), 2), count);
  EXPECT_EQ(big, (std::vector<float>{7, -9, 8, -9, 0, -9}));
  EXPECT_EQ(ibig, (std::vector<int>{7, 8, -9, -9, -9, -9}));
}

// Generated by tests/data/gen_getnum_words.py: the float32 nearest to each
// decimal word, computed with Python and numpy and checked in exact arithmetic.
TEST(TextBasics, GetnumGivesTheNearestFloatOfRandomWords) {
  std::ifstream in(QV_TEST_DATA_DIR "/getnum_words.txt");
  ASSERT_TRUE(in) << "getnum_words.txt";
  std::string word, hex;
  int want_int = 0, n = 0;
  std::string all;
  std::vector<std::uint32_t> want_bits;
  std::vector<int> want_ints;
  while (in >> word >> hex >> want_int) {
    all += word + " ";
    want_bits.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
    want_ints.push_back(want_int);
    ++n;
  }
  ASSERT_EQ(n, 2000);
  // All words on one line, as a reader of long lines would pass them.
  std::vector<float> v(static_cast<std::size_t>(n));
  std::vector<int> iv(static_cast<std::size_t>(n));
  int count = 0;
  text::GETNUM(all, v, iv, count);
  ASSERT_EQ(count, n) << message();
  std::istringstream words(all);
  for (std::size_t k = 0; k < v.size(); ++k) {
    words >> word;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v[k]), want_bits[k]) << word << " gave " << v[k];
    EXPECT_EQ(iv[k], want_ints[k]) << word;
  }
}

// Short words take a path of their own (a product or quotient of exact
// floats): against std::from_chars on 2e5 random words of one to nine
// digits, a point anywhere, exponents of -14 to 14.
TEST(TextBasics, GetnumShortWordsAreTheNearestFloatToo) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> ndig(1, 9), digit(0, 9), expo(-14, 14), coin(0, 3);
  std::vector<float> v(1);
  std::vector<int> iv(1);
  for (int n = 0; n < 200000; ++n) {
    std::string w = coin(rng) == 0 ? "-" : "";
    const int nd = ndig(rng);
    const int point = std::uniform_int_distribution<int>(0, nd)(rng);
    for (int d = 0; d < nd; ++d) {
      if (d == point) w += '.';
      w += static_cast<char>('0' + digit(rng));
    }
    if (coin(rng) != 0) w += "E" + std::to_string(expo(rng));
    float want = 0.0f;
    std::from_chars(w.data() + (w[0] == '-'), w.data() + w.size(), want);
    if (w[0] == '-') want = -want;
    int count = 0;
    text::GETNUM(w, v, iv, count);
    ASSERT_EQ(count, 1) << w;
    ASSERT_EQ(std::bit_cast<std::uint32_t>(v[0]), std::bit_cast<std::uint32_t>(want)) << w;
  }
}

TEST(TextBasics, GetFreeUnitGivesTheLowestUnconnectedUnit) {
  runtime::Reset_All_Units();
  // 5 and 6 are always connected (standard input and output).
  for (int u = 1; u <= 4; ++u) ASSERT_EQ(runtime::Connect_Unit_To_Memory(u), runtime::Io_Ok);
  int unit = 0;
  text::Get_Free_Unit(unit);
  EXPECT_EQ(unit, 7);
  runtime::Close_Unit(3);
  text::Get_Free_Unit(unit);
  EXPECT_EQ(unit, 3);
  for (int u = 1; u <= 499; ++u)
    if (!runtime::Unit_Is_Open(u)) {
      ASSERT_EQ(runtime::Connect_Unit_To_Memory(u), runtime::Io_Ok);
    }
  text::Get_Free_Unit(unit);
  EXPECT_EQ(unit, -1);
  runtime::Reset_All_Units();
}
