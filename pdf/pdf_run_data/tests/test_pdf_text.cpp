// The text helpers and the number readers and writers.
#include <gtest/gtest.h>

#include <string>

#include "pdf/pdf_run_data/pdf_text.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

// Blanks fill s up to n characters because the helpers edit a text of fixed length in place; a
// longer s would be cut.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

TEST(PdfText, InPlaceHelpersKeepTheLength) {
  struct Case {
    void (*op)(std::string&);
    const char* in;
    const char* want;
  } cases[] = {
      {Pdf_Compact_Blanks, " \ta  b", "a b"},
      {Pdf_Compact_Blanks, "\x01x\t\ty", "x y"},
      {Pdf_Remove_Blanks, " a b\tc", "abc"},
      {Pdf_Keep_Letters, " Fe2+ O3", "FeO"},
      {Pdf_Remove_Escapes, "  a\\(b\\\\c\\", "a(b\\c"},
      {Pdf_Strip_Zeros, "1.50000", "1.5"},
      {Pdf_Strip_Zeros, "2.00000", "2.0"},
      {Pdf_Strip_Zeros, "1.2500E+03", "1.25E+03"},
      {Pdf_Strip_Zeros, "100", "1"},
      {Pdf_Strip_Zeros, "0000", "0000"},
  };
  for (const Case& c : cases) {
    // Sixteen places leave blanks behind every input, so the comparison also shows that places
    // freed by an edit are refilled with blanks.
    std::string t = padded(c.in, 16);
    c.op(t);
    EXPECT_EQ(t, padded(c.want, 16)) << c.in;
  }
}

TEST(PdfText, DeletesShiftsAndInserts) {
  std::string t = padded("gvary size sharpf", 24);
  // Only the word goes: the blanks on both sides of it stay, so two stand together afterwards.
  Pdf_Delete_First(t, "size");
  EXPECT_EQ(t, padded("gvary  sharpf", 24));
  t = padded("aabb", 8);
  Pdf_Delete_All(t, "ab");  // "aabb" -> "ab" -> ""
  EXPECT_EQ(t, padded("", 8));
  t = padded("abc", 6);
  Pdf_Delete_All(t, "  ");  // a blank substring removes nothing and ends
  EXPECT_EQ(t, padded("abc", 6));
  t = "abcdef";
  Pdf_Shift_Text(t, 2);
  EXPECT_EQ(t, "  abcd");
  // Characters pushed off an end are lost: the shift back by 3 drops the two blanks and the a, and
  // e and f do not return.
  Pdf_Shift_Text(t, -3);
  EXPECT_EQ(t, "bcd   ");
  Pdf_Shift_Text(t, 9);
  EXPECT_EQ(t, "      ");
  t = padded("abef", 6);
  // Positions count from 1, and the trailing blanks of the inserted text are not inserted;
  // otherwise they would push "ef" out of the six places.
  Pdf_Insert_Text(t, "cd  ", 3);
  EXPECT_EQ(t, "abcdef");
}

TEST(PdfText, CaseChangesSpareQuotedParts) {
  EXPECT_EQ(Pdf_Upper_Case("gvary 'abc' x \"y\" z  "), "GVARY 'abc' X \"y\" Z");
  EXPECT_EQ(Pdf_Lower_Case("GVARY 'ABC"), "gvary 'ABC");  // an unclosed quote protects the rest
}

TEST(PdfText, SplitsAndCutsWithEscapes) {
  std::vector<std::string> items;
  int n = 0;
  Pdf_Split_Items("Ca3(PO4)2", "()", items, n);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(items, (std::vector<std::string>{"Ca3", "PO4", "2"}));
  // The escaped comma stays in its item without the backslash, and the comma and blank side by
  // side make no empty item.
  Pdf_Split_Items("a\\,b, c", ", ", items, n);
  EXPECT_EQ(items, (std::vector<std::string>{"a,b", "c"}));
  std::string t = padded("one , two", 12), w;
  char sep = 0;
  // The blanks around the comma go with it, sep reports the comma and not the blank before it, and
  // the rest moves to the front.
  Pdf_Cut_Word(t, " ,", w, &sep);
  EXPECT_EQ(w, "one");
  EXPECT_EQ(sep, ',');
  EXPECT_EQ(t, padded("two", 12));
}

TEST(PdfText, MatchesBracketsOrSaysWhy) {
  int m = -1;
  // Positions count from 1; the inner pair at 4 and 6 is passed over, so 2 and 8 find each other.
  Pdf_Match_Delimiter("a(b(c)d)e", 2, m);
  EXPECT_EQ(m, 8);
  Pdf_Match_Delimiter("a(b(c)d)e", 8, m);
  EXPECT_EQ(m, 2);
  runtime::Connect_Unit_To_Memory(6);
  m = -1;
  Pdf_Match_Delimiter("a(b", 2, m);
  Pdf_Match_Delimiter("abc", 1, m);
  EXPECT_EQ(m, -1);
  EXPECT_EQ(runtime::Memory_Unit_Output(6), "( has no matching delimiter\na is not a valid delimiter\n");
  runtime::Reset_All_Units();
}

TEST(PdfText, NumberReadersGiveTheirStatus) {
  struct Case {
    const char* text;
    int status;
    long long value;
  } ints[] = {{"2.5", 0, 3}, {"-2.5", 0, -3}, {"1.0E", Number_Bad_Exponent, 7}, {"3e9", Number_Out_Of_Range, 7},
              {"abc", runtime::Io_Bad_List_Item, 7}, {" 42 ", 0, 42}};
  for (const Case& c : ints) {
    int v = 7, st = -1;
    Pdf_Read_Int(c.text, v, st);
    // Halves round away from zero. On failure v keeps its preset 7, and the bad list item is
    // checked only for being a failure, not for its code.
    EXPECT_EQ(st == 0, c.status == 0) << c.text;
    if (c.status == Number_Bad_Exponent || c.status == Number_Out_Of_Range) {
      EXPECT_EQ(st, c.status) << c.text;
    }
    EXPECT_EQ(v, c.value) << c.text;
  }
  std::int64_t l = 0;
  int st = -1;
  Pdf_Read_Long("5.0e12", l, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(l, 5000000000000LL);
  float r = 1;
  Pdf_Read_Real("1e39", r, st);
  EXPECT_EQ(st, Number_Out_Of_Range);
  EXPECT_EQ(r, 1.0f);
  double d = 0;
  Pdf_Read_Double("1.25d0", d, st);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(d, 1.25);
}

TEST(PdfText, WritersUseTheEditLayerAndRefuseBadEdits) {
  std::string t(12, ' ');
  EXPECT_EQ(Pdf_Format_Real(3.14159f, t, "F10.4"), 0);
  EXPECT_EQ(t, padded("3.1416", 12));
  // I6.4 asks for at least four digits, so 42 gains two zeros; the blanks of the field in front
  // are dropped.
  EXPECT_EQ(Pdf_Format_Int(-42, t, "I6.4"), 0);
  EXPECT_EQ(t, padded("-0042", 12));
  t = padded("keep", 12);
  EXPECT_NE(Pdf_Format_Double(1.0, t, "F10.4("), 0);  // a broken edit: a status, the text kept
  EXPECT_EQ(t, padded("keep", 12));
  runtime::Connect_Unit_To_Memory(6);
  EXPECT_EQ(Pdf_Write_Named_Real(6, "scale  ", 1.5f, "F12.6"), 0);
  EXPECT_EQ(Pdf_Write_Named_Int(6, "n", 7, "I5"), 0);
  EXPECT_EQ(runtime::Memory_Unit_Output(6), " scale = 1.5\n n = 7\n");
  runtime::Reset_All_Units();
}

}  // namespace
}  // namespace qv::pdf_run_data
