/*
 * Checks by tables how a line is split into words and how a word is read as a number. split_words
 * fills a list of Tokens, each with its text and whether it was quoted, or gives a reason when it
 * fails. int_of and real_of then use that flag, so a quoted "5" stays text.
 */
#include "platform/guikit/text_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

using namespace guikit;

namespace {

// The words as one line: quoted ones in <...>, the others bare, '|' between.
std::string shown(const std::vector<Token>& words) {
  std::string s;
  for (const auto& w : words) s += (s.empty() ? "" : "|") + (w.quoted ? "<" + w.text + ">" : w.text);
  return s;
}

}  // namespace

// Resource files (strict) and scripts (lenient) part only on a backslash
// before another character and on '#' inside a word.
TEST(TextWords, StrictAndLenientSplits) {
  // A '#' that starts a word begins a comment under both rules. In the case that ends in a
  // backslash, nothing follows it to escape: strict reports the escape, while lenient keeps the
  // backslash and then finds no closing quote.
  const struct {
    const char* line;
    const char* strict;   // words, or "!" + the error
    const char* lenient;
  } cases[] = {
      {"  item 40001 \"Load\"\t# note", "item|40001|<Load>", "item|40001|<Load>"},
      {R"(check 1 "Save \"PRF\" \\ files")", R"(check|1|<Save "PRF" \ files>)",
       R"(check|1|<Save "PRF" \ files>)"},
      {R"(answer-file "C:\data")", "!bad escape in a quoted text (only \\\" and \\\\)",
       R"(answer-file|<C:\data>)"},
      {"command 40001#note", "command|40001", "command|40001#note"},
      {"\"open", "!quoted text not closed", "!quoted text not closed"},
      {R"("ends in \)", "!bad escape in a quoted text (only \\\" and \\\\)", "!quoted text not closed"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    for (const bool strict : {true, false}) {
      // The list starts with an old word to show that split_words replaces what it is given; the
      // empty line must yield no words.
      std::vector<Token> words{{"stale", false}};
      std::string why;
      const bool ok = split_words(c.line, strict, words, why);
      const std::string got = ok ? shown(words) : "!" + why;
      EXPECT_EQ(got, strict ? c.strict : c.lenient) << c.line << (strict ? " (strict)" : " (lenient)");
    }
  }
}

TEST(TextWords, NumbersAreUnquotedWholeWords) {
  const struct {
    Token t;
    bool is_int, is_real;
    double value;
  } cases[] = {
      {{"+5", false}, true, true, 5},           {{"-3", false}, true, true, -3},
      {{"0.5", false}, false, true, 0.5},       {{"1e3", false}, false, true, 1000},
      {{"5", true}, false, false, 0},           {{"5x", false}, false, false, 0},
      {{"+", false}, false, false, 0},          {{"", false}, false, false, 0},
      {{"inf", false}, false, false, 0},        {{"nan", false}, false, false, 0},
      {{"99999999999", false}, false, true, 99999999999.0},
  };
  // A whole number is read by both functions, but 99999999999 is too large for a 32-bit int and is
  // read only as a real. The words inf and nan are refused, though the C library's own number
  // parsing accepts them.
  for (const auto& c : cases) {
    int i = 0;
    double x = 0;
    EXPECT_EQ(int_of(c.t, i), c.is_int) << c.t.text;
    // The value is compared only after a successful read; nothing is required of it after a
    // refusal.
    if (c.is_int) {
      EXPECT_EQ(i, c.value) << c.t.text;
    }
    EXPECT_EQ(real_of(c.t, x), c.is_real) << c.t.text;
    if (c.is_real) {
      EXPECT_EQ(x, c.value) << c.t.text;
    }
  }
}
