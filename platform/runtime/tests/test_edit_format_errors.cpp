// Edit formats on bad input: malformed and hostile formats, items that do not
// suit their descriptors, bad fields, internal records too short, and the
// places where the layer is stricter than gfortran on purpose.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <complex>
#include <cstdint>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/format_program.h"
#include "platform/runtime/units.h"

using namespace qv;

using namespace runtime;

TEST(EditFormatErrors, MalformedFormatsNameTheColumn) {
  const struct {
    const char* fmt;
    int column;
  } cases[] = {
      {"f6.1", 1},      {"(f6.1", 6},     {"(q6.1)", 2},    {"(f6)", 4},       {"(f.1)", 3},
      {"(i4,)", 5},     {"(,i4)", 2},     {"(i4,,i4)", 5},  {"(4habc)", 3},    {"(0f6.1)", 2},
      {"(t0)", 3},      {"('abc)", 2},    {"(i99999)", 3},  {"(f6.1))", 7},    {"(e0.3)", 3},
      {"(g0)", 3},      {"(l0)", 3},      {"(a0)", 3},      {"(-i4)", 2},      {"(p)", 2},
      {"(bx)", 2},      {"(10000x)", 2},  {"(2t5)", 3},     {"(i4.)", 5},      {"(tl)", 4},
      {"(d12.3e2)", 9}, {"(b8)", 2},      {"(z8)", 2},      {"()x", 3},        {"", 1},
  };
  for (const auto& c : cases) {
    Edit_Format fmt;
    int column = -1;
    EXPECT_EQ(Parse_Edit_Format(c.fmt, fmt, &column), Io_Bad_Format) << c.fmt;
    EXPECT_EQ(column, c.column) << c.fmt;
    EXPECT_FALSE(fmt.valid()) << c.fmt;
    // The text forms give a status (or "") and never throw or crash.
    std::vector<std::string> recs;
    EXPECT_EQ(Format_Records(c.fmt, std::vector<Out_Item>{1}, recs), Io_Bad_Format) << c.fmt;
    EXPECT_TRUE(recs.empty());
    EXPECT_EQ(Format_Text(c.fmt, {1}), "") << c.fmt;
    int i = 7;
    EXPECT_EQ(Read_Internal("1", c.fmt, {i}), Io_Bad_Format) << c.fmt;
    EXPECT_EQ(i, 7);
  }
  // Blanks are not significant and the case does not matter.
  EXPECT_EQ(Format_Text("  ( 2 X , I 3 , F 6 . 2 )  ", {5, 1.5f}), "    5  1.50");
  EXPECT_EQ(Format_Text("(1pe10.2)", {1.5f}), "  1.50E+00");
}

TEST(EditFormatErrors, GroupsNestSixtyFourDeep) {
  auto nested = [](int depth) {
    return std::string(static_cast<std::size_t>(depth) + 1, '(') + "i2" +
           std::string(static_cast<std::size_t>(depth) + 1, ')');
  };
  EXPECT_EQ(Format_Text(nested(64), {7}), " 7");
  Edit_Format fmt;
  int column = 0;
  EXPECT_EQ(Parse_Edit_Format(nested(65), fmt, &column), Io_Bad_Format);
  EXPECT_EQ(column, 66);
}

TEST(EditFormatErrors, ItemsThatDoNotSuitTheirDescriptors) {
  const struct {
    const char* fmt;
    std::vector<Out_Item> items;
  } cases[] = {
      {"(i4)", {1.5f}},      {"(f6.2)", {1}},          {"(e10.3)", {true}},  {"(a)", {3}},
      {"(l2)", {1}},         {"(i4)", {"12"}},         {"(2x)", {1}},        {"()", {1}},
      {"(i4,(2x))", {1, 2}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> recs{"kept"};
    EXPECT_EQ(Format_Records(c.fmt, c.items, recs), Io_Format_Item_Mismatch) << c.fmt;
    EXPECT_EQ(recs, std::vector<std::string>{"kept"}) << c.fmt;
  }
  int i = 0;
  float f = 0;
  bool l = false;
  char a[4];
  EXPECT_EQ(Read_Internal("1", "(i1)", {f}), Io_Format_Item_Mismatch);
  EXPECT_EQ(Read_Internal("1", "(f1.0)", {i}), Io_Format_Item_Mismatch);
  EXPECT_EQ(Read_Internal("T", "(l1)", {i}), Io_Format_Item_Mismatch);
  EXPECT_EQ(Read_Internal("ab", "(a2)", {l}), Io_Format_Item_Mismatch);
  EXPECT_EQ(Read_Internal("12", "(i2)", {Text_Ref(a, 4)}), Io_Format_Item_Mismatch);
}

TEST(EditFormatErrors, ScaleFactorsOutsideTheirRange) {
  // kP under Ew.d needs -d < k < d + 2; Gw.0 of a real has no form.
  for (const char* fmt : {"(6p,e12.4)", "(-4p,e12.4)", "(e12.0)", "(g12.0)", "(2p,d9.0)"}) {
    std::vector<std::string> recs;
    EXPECT_EQ(Format_Records(fmt, std::vector<Out_Item>{1.5f}, recs), Io_Bad_Format) << fmt;
  }
  EXPECT_EQ(Format_Text("(5p,e12.4)", {-1234.5678f}), " -12346.E-01");
  EXPECT_EQ(Format_Text("(1p,e12.0)", {12345.0f}), "      1.E+04");
  EXPECT_EQ(Format_Text("(6p,f8.1)", {1.5f}), "********");  // F takes any k
  EXPECT_EQ(Format_Text("(6p,f10.1)", {1.5f}), " 1500000.0");
}

// Formats built to spin or to fill memory stop with Io_Format_Limit, fast.
TEST(EditFormatErrors, HostileFormatsStopWithinBounds) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> recs;
  EXPECT_EQ(Format_Records("(9999(9999(9999(9999x))))", {}, recs), Io_Format_Limit);
  EXPECT_EQ(Format_Records("(9999(9999(9999(tl1))))", {}, recs), Io_Format_Limit);
  EXPECT_EQ(Format_Records("(9999(9999(9999/)))", {}, recs), Io_Format_Limit);
  EXPECT_EQ(Format_Records("(9999(9999(tr9999,'a')))", {}, recs), Io_Format_Limit);
  EXPECT_EQ(Format_Records("(i1,9999(9999(9999x)))", std::vector<Out_Item>{1}, recs), Io_Format_Limit);
  EXPECT_TRUE(recs.empty());
  int i = 0;
  EXPECT_EQ(Read_Internal("1", "(i1,9999(9999(9999x)))", {i}), Io_Format_Limit);
  // Reversion does not spin either: each pass needs a new record.
  std::vector<int> many(100000, 3);
  std::vector<Out_Item> items(many.begin(), many.end());
  ASSERT_EQ(Format_Records("(20(i2))", items, recs), Io_Ok);
  EXPECT_EQ(recs.size(), 5000u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// Mended fault: each record slot kept the capacity of the largest record it
// ever held, so calls writing k empty records and then a large one kept a
// large buffer in every slot (a fuzzing run ran out of memory). What stays
// between statements is now bounded, whichever writer ran; ordinary lines
// keep their buffers.
TEST(EditFormatErrors, LargeStatementsLeaveNoLargeBuffersBehind) {
  const std::string big(std::size_t{4} << 20, 'x');  // 4 MiB
  std::size_t worst = 0;
  for (int k = 0; k < 20; ++k) {
    const std::string fmt = "(" + std::string(static_cast<std::size_t>(k), '/') + "A)";
    std::vector<std::string> recs;
    ASSERT_EQ(Format_Records(fmt, {std::string_view(big)}, recs), Io_Ok);
    ASSERT_EQ(recs.size(), static_cast<std::size_t>(k + 1));
    EXPECT_EQ(recs.back().size(), big.size());
    worst = std::max(worst, Write_Buffers_Retained());
  }
  EXPECT_EQ(Format_Text("(A)", {std::string_view(big)}).size(), big.size());
  worst = std::max(worst, Write_Buffers_Retained());
  Fixed_Text<10> dest;
  EXPECT_EQ(Write_Internal(dest, "(A)", {std::string_view(big)}), Io_Record_Overflow);
  worst = std::max(worst, Write_Buffers_Retained());
  std::vector<std::string> recs;
  ASSERT_EQ(Format_Records("(3000(/))", {}, recs), Io_Ok);  // many slots
  worst = std::max(worst, Write_Buffers_Retained());
  EXPECT_LT(worst, std::size_t{1} << 20);
  // A listing line reuses what the last one left.
  ASSERT_EQ(Format_Text("(A,I6,F10.4)", {"a line", 12, 3.5f}).size(), 22u);
  const std::size_t kept = Write_Buffers_Retained();
  for (int i = 0; i < 100; ++i) Format_Text("(A,I6,F10.4)", {"a line", i, 3.5f});
  EXPECT_EQ(Write_Buffers_Retained(), kept);
}

TEST(EditFormatErrors, InternalWriteIntoAShortVariable) {
  char buf[5];
  Text_Ref dest(buf, 5);
  dest.assign("#####");
  EXPECT_EQ(Write_Internal(dest, "(i7)", {12345}), Io_Record_Overflow);
  EXPECT_EQ(dest.view(), "  123");
  EXPECT_EQ(Write_Internal(dest, "(i2,/,i2)", {1, 2}), Io_Record_Overflow);
  EXPECT_EQ(dest.view(), " 1   ");
  EXPECT_EQ(Write_Internal(dest, "(i2)", {1, 2}), Io_Record_Overflow);  // reversion: a second record
  dest.assign("#####");
  EXPECT_EQ(Write_Internal(dest, "(i2", {1}), Io_Bad_Format);
  EXPECT_EQ(Write_Internal(dest, "(f4.1)", {1}), Io_Format_Item_Mismatch);
  EXPECT_EQ(dest.view(), "#####");
  EXPECT_EQ(Write_Internal(dest, "(i3)", {42}), Io_Ok);
  EXPECT_EQ(dest.view(), " 42  ");
}

TEST(EditFormatErrors, BadInputFieldsGiveTheirStatus) {
  const struct {
    const char* text;
    const char* fmt;
    char kind;  // i, f, l
    int want;
  } cases[] = {
      {"12a", "(i3)", 'i', Io_Bad_Integer},          {"1.0", "(i3)", 'i', Io_Bad_Integer},
      {"1e2", "(i3)", 'i', Io_Bad_Integer},          {"-", "(i3)", 'i', Io_Bad_Integer},
      // A sign with no digit is no integer in an internal read, as in
      // gfortran's (a file's record with " - " reads 0: the gfortran table).
      {" - ", "(i3)", 'i', Io_Bad_Integer},          {" + ", "(i3)", 'i', Io_Bad_Integer},
      {"2147483648", "(i10)", 'i', Io_Bad_Integer},  {"-2147483649", "(i11)", 'i', Io_Bad_Integer},
      {"99999999999999999999", "(i20)", 'i', Io_Bad_Integer},
      {"x", "(f3.0)", 'f', Io_Bad_Real},             {"1.2.3", "(f5.0)", 'f', Io_Bad_Real},
      {"1.5e", "(f4.0)", 'f', Io_Bad_Real},          {"1e+", "(f3.0)", 'f', Io_Bad_Real},
      {"1e10000", "(f7.0)", 'f', Io_Bad_Real},       {"0e20000", "(f7.0)", 'f', Io_Bad_Real},
      {"x", "(l1)", 'l', Io_Bad_Logical},            {"", "(l3)", 'l', Io_Bad_Logical},
      {".", "(l1)", 'l', Io_Bad_Logical},
      // gfortran reads these silently as 0 or -0; here they are errors
      {"e5", "(f2.0)", 'f', Io_Bad_Real},            {"--1", "(f3.0)", 'f', Io_Bad_Real},
      {"1-  ", "(f4.0)", 'f', Io_Bad_Real},
  };
  for (const auto& c : cases) {
    int i = -9;
    float f = -9;
    bool l = true;
    int st = c.kind == 'i' ? Read_Internal(c.text, c.fmt, {i})
             : c.kind == 'f' ? Read_Internal(c.text, c.fmt, {f})
                             : Read_Internal(c.text, c.fmt, {l});
    EXPECT_EQ(st, c.want) << c.fmt << " [" << c.text << "]";
    EXPECT_EQ(i, -9);
    EXPECT_EQ(f, -9.0f);
    EXPECT_TRUE(l);
  }
  // Items before the failing one keep their new values.
  int a = 0, b = 5;
  EXPECT_EQ(Read_Internal("12 ab", "(i2,i3)", {a, b}), Io_Bad_Integer);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 5);
  // Texts in an input format, and I0 or F0.d, have no input form.
  EXPECT_EQ(Read_Internal("abc1", "('abc',i1)", {a}), Io_Bad_Format);
  EXPECT_EQ(Read_Internal("1", "(i0)", {a}), Io_Bad_Format);
  float f = 0;
  EXPECT_EQ(Read_Internal("1", "(f0.2)", {f}), Io_Bad_Format);
  // A failure of the record source is passed on as it is.
  const Record_Source failing = [](std::string&) { return Io_Read_Failed; };
  Edit_Format fmt;
  ASSERT_EQ(Parse_Edit_Format("(i3)", fmt), Io_Ok);
  EXPECT_EQ(Format_Read(fmt, failing, {a}), Io_Read_Failed);
  EXPECT_EQ(List_Read(failing, {a}), Io_Read_Failed);
  // End of the records in the middle of the items.
  EXPECT_EQ(Read_Internal("  1", "(i3,/,i3)", {a, b}), Io_End_Of_File);
  EXPECT_EQ(a, 1);
}

TEST(EditFormatErrors, ListItemsOfTheWrongType) {
  const struct {
    const char* text;
    char kind;  // i, f, c (complex), a (text), l
  } cases[] = {
      {"abc", 'i'},   {"1.5", 'i'},   {"'12'", 'i'},  {"0*5", 'i'},     {"99999999999", 'i'},
      {"1e2", 'i'},   {"(1,2)", 'f'}, {"'1.5'", 'f'}, {"+", 'f'},       {"e5", 'f'},
      {"1e10000", 'f'}, {"1,2", 'c'}, {"(1 2)", 'c'}, {"(,2)", 'c'},    {"(1,x)", 'c'},
      {"'ab'c", 'a'}, {"x", 'l'},     {"'T'", 'l'},   {"1", 'l'},
  };
  for (const auto& c : cases) {
    int i = -9;
    float f = -9;
    std::complex<float> z(-9, -9);
    std::string s = "keep";
    bool l = true;
    int st = c.kind == 'i'   ? List_Read_Text(c.text, {i})
             : c.kind == 'f' ? List_Read_Text(c.text, {f})
             : c.kind == 'c' ? List_Read_Text(c.text, {z})
             : c.kind == 'a' ? List_Read_Text(c.text, {s})
                             : List_Read_Text(c.text, {l});
    EXPECT_EQ(st, Io_Bad_List_Item) << "[" << c.text << "]";
    EXPECT_EQ(i, -9);
    EXPECT_EQ(f, -9.0f);
    EXPECT_EQ(z, std::complex<float>(-9, -9));
    EXPECT_EQ(s, "keep");
    EXPECT_TRUE(l);
  }
  // Running out of records: the items read so far keep their values.
  int a = 0, b = 0, c = 7;
  EXPECT_EQ(List_Read_Text("1 2", {a, b, c}), Io_End_Of_File);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 7);
  std::string s;
  EXPECT_EQ(List_Read_Text("'never closed", {s}), Io_End_Of_File);
}

TEST(EditFormatErrors, LongRecordsAreReadWhole) {
  std::string line(256000, 'x');
  line[255999] = 'y';
  std::string whole;
  ASSERT_EQ(Read_Internal(line, "(a)", {whole}), Io_Ok);
  EXPECT_EQ(whole, line);
  std::string tail5;
  ASSERT_EQ(Read_Internal(line, "(25(tr9999),tr6020,a5)", {tail5}), Io_Ok);
  EXPECT_EQ(tail5, "xxxxy");
  // 32000 numbers on one record, list-directed and under a format
  std::string nums;
  for (int k = 0; k < 32000; ++k) nums += std::to_string(k % 1000) + " ";
  std::vector<int> v(32000, -1);
  std::vector<In_Item> items(v.begin(), v.end());
  const Record_Source one = [&, done = false](std::string& r) mutable {
    if (done) return Io_End_Of_File;
    done = true;
    r = nums;
    return Io_Ok;
  };
  ASSERT_EQ(List_Read(one, items), Io_Ok);
  EXPECT_EQ(v[31999], 999);
  EXPECT_EQ(v[12345], 345);
}

// The std::string and fixed-length text rules of A on input.
TEST(EditFormatErrors, TextFieldsOnInput) {
  std::string s = "old";
  ASSERT_EQ(Read_Internal("abc", "(a5)", {s}), Io_Ok);
  EXPECT_EQ(s, "abc  ");  // Aw: w characters, padded past the record
  ASSERT_EQ(Read_Internal("abcdef", "(2x,a)", {s}), Io_Ok);
  EXPECT_EQ(s, "cdef");   // A: the rest of the record
  runtime::Fixed_Text<5> t;
  ASSERT_EQ(Read_Internal("abcdefgh", "(a8)", {t}), Io_Ok);
  EXPECT_EQ(t.view(), "defgh");
  ASSERT_EQ(Read_Internal("ab", "(a)", {t}), Io_Ok);
  EXPECT_EQ(t.view(), "ab   ");
}

// Parsed once: the same text gives the same program, and more formats than
// the cache holds, or one longer than it keeps, still work.
TEST(EditFormatErrors, FormatsAreParsedOnce) {
  Edit_Format a, b;
  ASSERT_EQ(Parse_Edit_Format("(i4,f8.3)", a), Io_Ok);
  ASSERT_EQ(Parse_Edit_Format("(i4,f8.3)", b), Io_Ok);
  EXPECT_EQ(a.program.get(), b.program.get());
  for (int w = 1; w <= 100; ++w) {
    const std::string fmt = "(i" + std::to_string(w) + ")";
    ASSERT_EQ(Format_Text(fmt, {7}), std::string(static_cast<std::size_t>(w - 1), ' ') + "7") << fmt;
  }
  std::string wide = "(";
  for (int k = 0; k < 400; ++k) wide += "i1,";
  wide.back() = ')';
  std::vector<int> ones(400, 1);
  std::vector<Out_Item> items(ones.begin(), ones.end());
  std::vector<std::string> recs;
  ASSERT_EQ(Format_Records(wide, items, recs), Io_Ok);
  EXPECT_EQ(recs, std::vector<std::string>{std::string(400, '1')});
}

// The cache and the record buffers belong to each thread.
TEST(EditFormatErrors, ThreadsDoNotShareState) {
  auto work = [](int seed, bool* ok) {
    *ok = true;
    for (int k = 0; k < 2000; ++k) {
      const int v = seed * 100000 + k;
      const std::string fmt = "(i" + std::to_string(8 + k % 5) + ")";
      const std::string got = Format_Text(fmt, {v});
      std::string want = std::to_string(v);
      want.insert(0, static_cast<std::size_t>(8 + k % 5) - want.size(), ' ');
      if (got != want) *ok = false;
    }
  };
  bool ok1 = false, ok2 = false;
  std::thread t1(work, 1, &ok1), t2(work, 2, &ok2);
  t1.join();
  t2.join();
  EXPECT_TRUE(ok1);
  EXPECT_TRUE(ok2);
}

// Random damage to good formats and fields: every call returns a status.
TEST(EditFormatErrors, DamagedFormatsNeverCrash) {
  const std::vector<std::string> seeds = {
      "(i4,2f8.3,1x,a)", "(1p,e12.4e3,:,'x''y')", "(2(i2,/),t10,tl3,g10.3)", "(sp,bz,3(l2,a3))",
      "(i2,f5.0,tr1,a3)", "(es10.2,en12.3,d9.2)", "(5(i1,(i2)))"};
  const std::string alphabet = "()iIfFeEgGdDlLaAxXtTpPsSbBnNzZ0123456789.,:/'\"+- ";
  std::mt19937 rng(12345);
  const std::vector<Out_Item> out = {1, 2.5f, -3.25, true, "ab", 7, 0.0f, 1e300};
  int i = 0;
  float f = 0;
  double d = 0;
  bool l = false;
  char a[4];
  std::string s;
  for (int n = 0; n < 20000; ++n) {
    std::string fmt = seeds[rng() % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const std::size_t at = rng() % (fmt.size() + 1);
      const char c = alphabet[rng() % alphabet.size()];
      switch (rng() % 3) {
        case 0: fmt.insert(at, 1, c); break;
        case 1: if (at < fmt.size()) fmt.erase(at, 1); break;
        default: if (at < fmt.size()) fmt[at] = c; break;
      }
    }
    std::vector<std::string> recs;
    const int st = Format_Records(fmt, out, recs);
    EXPECT_TRUE(st == Io_Ok || st == Io_Bad_Format || st == Io_Format_Item_Mismatch ||
                st == Io_Format_Limit)
        << fmt << " " << st;
    const int rs = Read_Internal("12 3.5e1 T abcd 9\n-1,2 3 4", fmt, {i, f, d, l, Text_Ref(a, 4), s});
    EXPECT_TRUE(rs == Io_Ok || rs == Io_End_Of_File || rs == Io_Bad_Format || rs == Io_Bad_Integer ||
                rs == Io_Bad_Real || rs == Io_Bad_Logical || rs == Io_Format_Item_Mismatch ||
                rs == Io_Format_Limit)
        << fmt << " " << rs;
  }
}
