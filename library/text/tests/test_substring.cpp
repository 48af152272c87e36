/*
 * Counts, cuts and replaces substrings, and takes file names, folders and extensions out of paths,
 * checked on literal cases and on random strings. Texts are treated as blank-padded, so trailing
 * blanks often carry no meaning, and results written to a Fixed_Text are cut to its length. The
 * last test runs all the routines on short random strings, where reaching the end matters as much
 * as the few properties checked.
 */
#include "library/text/substring.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace qv;

using runtime::Fixed_Text;

TEST(Substring, CountAndCut) {
  // Counting resumes after the end of a match, so "aba" occurs once in "ababa". A search text of
  // blanks only counts as 0.
  const struct { const char* text; const char* sub; int count; } counts[] = {
      {"abcabcab", "ab", 3}, {"xxx", "x", 3}, {"aaa", "b", 0}, {"aaaa", "aa", 2}, {"ababa", "aba", 1},
      {"a b a   ", "a  ", 2},  // trailing blanks of both are dropped
      {"abc", "   ", 0},
  };
  for (const auto& c : counts) EXPECT_EQ(text::Count_Occurrences(c.text, c.sub), c.count) << c.text << "/" << c.sub;

  // The last occurrence and all that follows become blanks: cutting "run1" from "run1.pcr" leaves
  // eight blanks. An absent or empty search text changes nothing.
  const struct { const char* text; const char* sub; const char* want; } cuts[] = {
      {"data.dat.bak   ", ".", "data.dat    "},  // the result keeps the trimmed length, 12
      {"data.dat.bak", "z", "data.dat.bak"},
      {"run1.pcr", "run1", "        "},
      {"a.b", "", "a.b"},
  };
  for (const auto& c : cuts) EXPECT_EQ(text::Cut_At_Last_Occurrence(c.text, c.sub), c.want) << c.text;
}

TEST(Substring, FileNameParts) {
  // Without a separator both routines return the whole path. The folder routine is given no
  // separator and handles both kinds of slash; a file directly under "/" has an empty folder.
  const struct { const char* path; const char* sep; const char* after; const char* folder; } paths[] = {
      {"C:\\work\\run1.pcr", "\\", "run1.pcr", "C:\\work"},
      {"run1.pcr", "\\", "run1.pcr", "run1.pcr"},
      {"/home/me/data/run1.pcr", "/", "run1.pcr", "/home/me/data"},
      {"C:\\work/sub\\x.dat", "\\", "x.dat", "C:\\work/sub"},
      {"/run1.pcr", "/", "run1.pcr", ""},
  };
  for (const auto& p : paths) {
    Fixed_Text<40> after, folder;
    text::Take_After_Last_Occurrence(p.path, p.sep, after);
    text::Get_Folder_Of_Path(p.path, folder);
    EXPECT_EQ(after, p.after) << p.path;
    EXPECT_EQ(folder, p.folder) << p.path;
  }
  // A separator of several characters is skipped whole; results are cut to
  // the length of the result.
  Fixed_Text<40> r;
  text::Take_After_Last_Occurrence("a::b::cd", "::", r);
  EXPECT_EQ(r, "cd");
  Fixed_Text<4> short_result;
  text::Get_Folder_Of_Path("C:\\work\\run1.pcr", short_result);
  EXPECT_EQ(short_result.view(), "C:\\w");

  // The last dot of the whole text counts, even one in a folder name, so "dir.d/file" gives
  // ".d/file".
  const struct { const char* name; bool dot; const char* want; } ext[] = {
      {"run1.pcr", true, ".pcr"}, {"run1.pcr", false, "pcr"}, {"run1", true, ""}, {"a.b.c", true, ".c"},
      {"dir.d/file", true, ".d/file"},
  };
  for (const auto& e : ext) {
    // The initial text must be gone afterwards, also when the name has no dot and the result is
    // blank.
    Fixed_Text<10> out("junk");
    text::Get_Name_Extension(e.name, out, e.dot);
    EXPECT_EQ(out, e.want) << e.name;
  }
}

TEST(Substring, ReplaceAll) {
  const struct { const char* text; const char* old_text; const char* new_text; const char* want; } cases[] = {
      {"Fe1 Fe2", "Fe", "Mn", "Mn1 Mn2"},
      {"a b", "b", "bb", "a bb"},
      {"abc", "q", "qq", "abc"},
      {"aabb", "ab", "", ""},         // each pass rescans: the removal makes a new 'ab'
      {"x_y_z", "_", "__", "x__y__z"},
      {"O1 O2 O3", "O", "Ox", "Ox1 Ox2 Ox3"},
      {"abcdefghij", "c", "CCCCCC", "abCCCCCCdefghi"},  // cut to the 14 characters of the text
  };
  for (const auto& c : cases) {
    Fixed_Text<14> t(c.text);
    // Starting with a non-blank warning shows that the call clears it; it stays blank even when
    // the result is cut.
    Fixed_Text<80> warning("x");
    text::Replace_All_Occurrences(t, c.old_text, c.new_text, warning);
    EXPECT_EQ(t, c.want) << c.text;
    EXPECT_TRUE(warning.is_blank()) << c.text;
  }
  // Stretches between occurrences longer than 1024 characters are kept whole.
  const std::string long_piece(1500, 'k');
  std::string s = "a" + long_piece + "a" + long_piece + "a";
  // Replacement happens in place and cannot grow past the length of the text. The result needs
  // 3009 characters, 6 more than the 3003 present, so blanks are added first.
  s.resize(3200, ' ');
  Fixed_Text<80> warning;
  text::Replace_All_Occurrences(runtime::Text_Ref(s), "a", "[a]", warning);
  EXPECT_EQ(runtime::Trim_Right(s), "[a]" + long_piece + "[a]" + long_piece + "[a]");
  EXPECT_TRUE(warning.is_blank());
  // A blank old text fills the padding and stops at the capacity.
  Fixed_Text<8> blanks("a b");
  text::Replace_All_Occurrences(blanks, " ", "_", warning);
  EXPECT_EQ(blanks, "a_b_____");
}

TEST(Substring, JunkNeverBreaksTheRoutines) {
  std::mt19937 rng(2110);
  const std::string alphabet = "ab. \\/";
  // Lengths run from 0 to max - 1. Texts of up to 19 characters exceed the 12 and 16 of the
  // results below, so cutting is exercised too.
  auto junk = [&](std::size_t max) {
    std::string s(rng() % max, ' ');
    for (char& c : s) c = alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int n = 0; n < 3000; ++n) {
    const std::string t = junk(20), a = junk(4), b = junk(5);
    EXPECT_GE(text::Count_Occurrences(t, a), 0);
    // The result has the trimmed length of the input whether or not the search text occurs.
    EXPECT_EQ(text::Cut_At_Last_Occurrence(t, a).size(), static_cast<std::size_t>(runtime::Trimmed_Length(t)));
    Fixed_Text<12> r, w;
    text::Take_After_Last_Occurrence(t, a, r);
    text::Get_Folder_Of_Path(t, r);
    text::Get_Name_Extension(t, r, rng() % 2);
    Fixed_Text<16> x(t);
    text::Replace_All_Occurrences(x, a, b, w);
  }
}
