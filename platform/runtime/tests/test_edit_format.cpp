// Edit formats against gfortran: every case of tests/data/edit_cases.txt
// (written by gen_edit_cases.f90) must come out byte for byte.
#include <gtest/gtest.h>

#include <bit>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

using namespace qv;

using namespace runtime;

namespace {

// A case runs from its '@' line to the next one, and the letter after '@' tells the tests how to
// read the body: expected output for a write, input records for a read.
struct Block {
  std::string head;               // the '@' line
  std::vector<std::string> body;  // records written, or input records
  std::string result;             // "@= ..." of a read case
  // Counted from 1 in the table file, so that a failure message leads straight to the case.
  int line = 0;
};

std::vector<Block> load_table() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/edit_cases.txt");
  std::vector<Block> blocks;
  std::string s;
  int n = 0;
  bool ended = false;
  while (std::getline(in, s)) {
    ++n;
    // The end mark shows that the file is whole; without it a shortened table would just give
    // fewer cases and still pass.
    if (s == "@END") {
      ended = true;
      break;
    }
    // This test has to come before the one for a plain '@', or a result line would open a new
    // case. Dropping three characters turns "@= OK I:5" into "OK I:5".
    if (s.rfind("@=", 0) == 0) {
      blocks.back().result = s.substr(3);
    } else if (!s.empty() && s[0] == '@') {
      blocks.push_back({s, {}, {}, n});
    } else {
      // The line is kept as it stands, blanks and empty lines included, because an empty record is
      // a valid record and the comparison is exact.
      blocks.back().body.push_back(s);
    }
  }
  // EXPECT and not ASSERT, since a fatal assertion can be used only in a function returning void.
  // The cases read so far are still returned.
  EXPECT_TRUE(ended) << "edit_cases.txt is cut short";
  return blocks;
}

// Splits at white space, a run of blanks counting as one break; an empty text gives no words.
std::vector<std::string> words(std::string_view s) {
  std::vector<std::string> w;
  std::istringstream is{std::string(s)};
  for (std::string t; is >> t;) w.push_back(t);
  return w;
}

// Sixteen digits fill the result exactly. A text that does not start with a hexadecimal number
// makes std::stoull throw.
std::uint64_t hex(std::string_view h) { return std::stoull(std::string(h), nullptr, 16); }

// Two digits make one character, so "6162" gives "ab". Texts are held this way in the table so
// that blanks inside them do not break the splitting into words.
std::string unhex(std::string_view h) {
  std::string s;
  for (std::size_t i = 0; i + 1 < h.size(); i += 2) s += static_cast<char>(hex(h.substr(i, 2)));
  return s;
}

// Hexadecimal digits as gfortran's Zw.w writes them: upper case, zero-filled.
std::string upper_hex(std::uint64_t v, int digits) {
  // Starts with zeros and fills in digits from the right until the value is used up: 0x1F in 4
  // digits gives "001F". Digits beyond the width are dropped on the left.
  std::string s(static_cast<std::size_t>(digits), '0');
  for (int k = digits - 1; k >= 0 && v; --k, v >>= 4) s[static_cast<std::size_t>(k)] = "0123456789ABCDEF"[v & 15];
  return s;
}

// Values travel as bit patterns, not decimals, so that no conversion under test takes part in
// building the inputs. The narrowing keeps the low 32 bits.
float f32(std::uint64_t bits) { return std::bit_cast<float>(static_cast<std::uint32_t>(bits)); }
double f64(std::uint64_t bits) { return std::bit_cast<double>(bits); }

// Items of a write case; the texts live in `store`.
std::vector<Out_Item> out_items(std::string_view spec, std::deque<std::string>& store) {
  // The store is a deque because adding at its end leaves the earlier strings where they are, and
  // the views in the items stay good. In a vector, growth would move them. The caller must keep
  // the store until the items have been used.
  std::vector<Out_Item> items;
  for (const std::string& t : words(spec)) {
    // Splits at the first colon: "R4:3FC00000" becomes kind "R4" and value "3FC00000", which is
    // 1.5f. A C4 value is 16 digits, the real part in the first eight and the imaginary part in
    // the rest.
    const std::size_t c = t.find(':');
    const std::string k = t.substr(0, c), v = t.substr(c + 1);
    if (k == "I") items.emplace_back(std::stoi(v));
    else if (k == "R4") items.emplace_back(f32(hex(v)));
    else if (k == "R8") items.emplace_back(f64(hex(v)));
    else if (k == "L") items.emplace_back(v == "T");
    else if (k == "A") items.emplace_back(std::string_view(store.emplace_back(unhex(v))));
    else if (k == "C4") items.emplace_back(std::complex<float>(f32(hex(v.substr(0, 8))), f32(hex(v.substr(8)))));
    else ADD_FAILURE() << "unknown item " << t;
  }
  return items;
}

// The variables of a read case, set as the generator sets them before reading.
struct Variables {
  // The kinds in the order of the specification; text() walks this list to find which container
  // holds the next value.
  std::vector<std::string> kinds;
  // Deques, so that the variables the items refer to stay in place while more are added;
  // deque<bool> also holds real bool objects, which vector<bool> does not. A copy of this struct
  // would have items that still refer to the original's variables.
  std::deque<int> i;
  std::deque<float> r4;
  std::deque<double> r8;
  std::deque<bool> l;
  std::deque<std::string> a;
  std::deque<std::complex<float>> c;
  std::vector<In_Item> items;

  explicit Variables(std::string_view spec) {
    // The kinds are written without separators, so the position moves on by the length of the kind
    // just found: "IR4A10" gives I, R4 and A10.
    for (std::size_t p = 0; p < spec.size();) {
      std::string k;
      // The longer names are tried before the single letter, or "R4" would be taken as "R" and the
      // digit left over as a kind of its own.
      if (spec.compare(p, 2, "R4") == 0 || spec.compare(p, 2, "R8") == 0 || spec.compare(p, 2, "C4") == 0 ||
          spec.compare(p, 2, "A5") == 0 || spec.compare(p, 2, "A6") == 0) {
        k = spec.substr(p, 2);
        if (spec.compare(p, 3, "A10") == 0) k = "A10";
      } else if (spec.compare(p, 3, "A10") == 0) {
        k = "A10";
      } else {
        k = spec.substr(p, 1);
      }
      p += k.size();
      kinds.push_back(k);
      // The preset value shows which variables the read left alone: an untouched integer comes out
      // of text() as "I:-9".
      if (k == "I") items.emplace_back(i.emplace_back(-9));
      else if (k == "R4") items.emplace_back(r4.emplace_back(-9.0f));
      else if (k == "R8") items.emplace_back(r8.emplace_back(-9.0));
      else if (k == "L") items.emplace_back(l.emplace_back(false));
      else if (k == "C4") items.emplace_back(c.emplace_back(-9.0f, -9.0f));
      else {
        // The number in the kind is the length of the text: "A5" starts as "#####". The item
        // refers to this string, which therefore has its full length before the read.
        std::string& s = a.emplace_back(std::string(std::stoul(k.substr(1)), '#'));
        items.emplace_back(Text_Ref(s));
      }
    }
  }

  // The values as the generator prints them.
  std::string text() const {
    std::string out;
    std::size_t ni = 0, n4 = 0, n8 = 0, nl = 0, na = 0, nc = 0;
    for (const std::string& k : kinds) {
      if (!out.empty()) out += ' ';
      if (k == "I") {
        out += "I:" + std::to_string(i[ni++]);
      } else if (k == "R4") {
        // The bits are printed rather than a decimal, so that 0 and -0, or two neighbouring
        // values, cannot look the same.
        out += "R4:" + upper_hex(std::bit_cast<std::uint32_t>(r4[n4++]), 8);
      } else if (k == "R8") {
        out += "R8:" + upper_hex(std::bit_cast<std::uint64_t>(r8[n8++]), 16);
      } else if (k == "L") {
        out += l[nl++] ? "L:T" : "L:F";
      } else if (k == "C4") {
        const auto& z = c[nc++];
        out += "C4:" + upper_hex(std::bit_cast<std::uint32_t>(z.real()), 8) +
               upper_hex(std::bit_cast<std::uint32_t>(z.imag()), 8);
      } else {
        out += "A:";
        for (const char ch : a[na++]) out += upper_hex(static_cast<unsigned char>(ch), 2);
      }
    }
    return out;
  }
};

std::string normalise(std::string_view s) {  // one blank between words
  std::string out;
  for (const std::string& w : words(s)) out += (out.empty() ? "" : " ") + w;
  return out;
}

const std::vector<Block>& table() {
  // Loaded at the first call and shared by the tests after that, so a failure found while loading
  // is reported in whichever test asks for the table first.
  static const std::vector<Block> t = load_table();
  return t;
}

}  // namespace

TEST(EditFormatTable, WritesAsGfortran) {
  int n = 0;
  for (const Block& b : table()) {
    if (b.head.rfind("@W ", 0) != 0) continue;
    ++n;
    // The first " |" ends the items; they hold no such pair, as texts are in hexadecimal, so a bar
    // inside the format does no harm. In "@W I:42 |(I5)" it is at 7, giving the items "I:42" and
    // the format "(I5)".
    const std::size_t bar = b.head.find(" |");
    const std::string fmt = b.head.substr(bar + 2);
    std::deque<std::string> store;
    const std::vector<Out_Item> items = out_items(b.head.substr(3, bar - 3), store);
    std::vector<std::string> recs;
    const int st = Format_Records(fmt, items, recs);
    // A wrong status ends the test, while a wrong text below is only noted, so that one run can
    // list many differing cases.
    ASSERT_EQ(st, Io_Ok) << "line " << b.line << ": " << b.head;
    EXPECT_EQ(recs, b.body) << "line " << b.line << ": " << b.head << "\n  got  [" << (recs.empty() ? "" : recs[0])
                            << "]\n  want [" << (b.body.empty() ? "" : b.body[0]) << "]";
  }
  EXPECT_GT(n, 1000);  // the table was read
}

// Formats that gfortran refuses when the write runs are refused here too
// (at parsing, or for the scale factor of Ew.0 and Gw.0 at the write).
TEST(EditFormatTable, RefusedFormatsAsGfortran) {
  int n = 0;
  for (const Block& b : table()) {
    if (b.head.rfind("@X ", 0) != 0) continue;
    ++n;
    const std::size_t bar = b.head.find(" |");
    const std::string fmt = b.head.substr(bar + 2);
    std::deque<std::string> store;
    const std::vector<Out_Item> items = out_items(b.head.substr(3, bar - 3), store);
    std::vector<std::string> recs;
    // A refusal has to leave no records behind, including one that comes at the write, after the
    // format has been parsed.
    EXPECT_EQ(Format_Records(fmt, items, recs), Io_Bad_Format) << "line " << b.line << ": " << b.head;
    EXPECT_TRUE(recs.empty()) << b.head;
  }
  EXPECT_GT(n, 5);
}

TEST(EditFormatTable, ListDirectedOutputAsGfortran) {
  for (const Block& b : table()) {
    if (b.head.rfind("@O ", 0) != 0) continue;
    std::deque<std::string> store;
    const std::vector<Out_Item> items = out_items(b.head.substr(3), store);
    std::string rec;
    ASSERT_EQ(List_Directed_Record(items, rec), Io_Ok) << b.head;
    ASSERT_EQ(b.body.size(), 1u) << b.head;
    EXPECT_EQ(rec, b.body[0]) << "line " << b.line << ": " << b.head;
    // A single real must come out the same through the direct text function. The cast to float
    // asks for the single precision form; the Real8 check below passes the value as it is.
    if (items.size() == 1 && items[0].kind == Out_Item::Kind::Real4) {
      EXPECT_EQ(List_Directed_Text(static_cast<float>(items[0].re)), b.body[0]) << b.head;
    }
    if (items.size() == 1 && items[0].kind == Out_Item::Kind::Real8) {
      EXPECT_EQ(List_Directed_Text(items[0].re), b.body[0]) << b.head;
    }
  }
}

TEST(EditFormatTable, ReadsAsGfortran) {
  for (const Block& b : table()) {
    // An "@R" case has a format after the bar; an "@L" case is list-directed and may have no bar,
    // which is why npos is handled when the words are cut out.
    const bool formatted = b.head.rfind("@R ", 0) == 0;
    if (!formatted && b.head.rfind("@L ", 0) != 0) continue;
    const std::size_t bar = b.head.find(" |");
    const std::vector<std::string> w = words(b.head.substr(3, bar == std::string::npos ? std::string::npos : bar - 3));
    ASSERT_EQ(w.size(), 2u) << b.head;
    // The second word lists the kinds of the variables to read into; the first is not used here.
    Variables vars(w[1]);
    std::size_t next = 0;
    // Hands out the body one record at a time and reports the end of the file once all are taken,
    // so a read that wants too many records sees the same end as on a real file.
    const Record_Source src = [&](std::string& r) {
      if (next >= b.body.size()) return Io_End_Of_File;
      r = b.body[next++];
      return Io_Ok;
    };
    int st;
    if (formatted) {
      Edit_Format fmt;
      ASSERT_EQ(Parse_Edit_Format(b.head.substr(bar + 2), fmt), Io_Ok) << b.head;
      st = Format_Read(fmt, src, vars.items);
    } else {
      st = List_Read(src, vars.items);
    }
    // The first word is the outcome; after "OK" come the values in the form that text() builds.
    const std::vector<std::string> res = words(b.result);
    ASSERT_FALSE(res.empty()) << "line " << b.line;
    const std::string& want = res[0];
    const std::string where = "line " + std::to_string(b.line) + ": " + b.head + " [" +
                              (b.body.empty() ? "" : b.body[0]) + "]";
    if (want == "OK") {
      ASSERT_EQ(st, Io_Ok) << where;
      EXPECT_EQ(vars.text(), normalise(b.result.substr(3))) << where;
    } else if (want == "EOF") {
      EXPECT_EQ(st, Io_End_Of_File) << where;
    } else {
      // For a failed read the table does not say which error is meant, so any of the four
      // conversion errors will do, but not the end of the file or a format error.
      EXPECT_TRUE(st == Io_Bad_Integer || st == Io_Bad_Real || st == Io_Bad_Logical ||
                  st == Io_Bad_List_Item)
          << where << " status " << st;
    }
  }
}

// The texts the library's callers rely on: the real-field and value-with-sigma
// writers, and the free-format line reader's formats.
TEST(EditFormat, CasesTheCallersRelyOn) {
  // The float nearest 3.14159 is about 3.14159012, hence the 01 at the end of the seven decimals.
  EXPECT_EQ(Format_Text("(F10.7)", {3.14159f}), " 3.1415901");
  EXPECT_EQ(Format_Text("(F8.4)", {-2.5f}), " -2.5000");
  EXPECT_EQ(Format_Text("(E8.2)", {12345678.0f}), "0.12E+08");
  EXPECT_EQ(Format_Text("(E10.4)", {2.0e10f}), "0.2000E+11");
  EXPECT_EQ(List_Directed_Text(1.5f), "   1.50000000    ");
  int i = 0, j = 0, k = 0;
  float f = 0;
  char a[3];
  // The fields are "12", "  3.5", one skipped blank and "abc". The array has no room for a
  // terminator, so its string is built with an explicit length.
  EXPECT_EQ(Read_Internal("12  3.5 abc", "(i2,f5.0,tr1,a3)", {i, f, Text_Ref(a, 3)}), Io_Ok);
  EXPECT_EQ(i, 12);
  EXPECT_EQ(f, 3.5f);
  EXPECT_EQ(std::string(a, 3), "abc");
  // I4 takes "   2". The last I1 lies past the end of the record, which reads as blanks and gives
  // 0.
  EXPECT_EQ(Read_Internal("1   2", "(i1,i4,i1)", {i, j, k}), Io_Ok);
  EXPECT_EQ(i, 1);
  EXPECT_EQ(j, 2);
  EXPECT_EQ(k, 0);
}

// Reals read in free format and under F and E descriptors round once, as
// the C library's conversions do: short decimals (taken by one exact
// operation) and long ones alike, in single and double precision, with
// leading and trailing zeros, exponents and signs.
TEST(EditFormat, RealsRoundOnceLikeTheCLibrary) {
  // A fixed seed makes each run check the same numbers. It must not be zero, as shifts and
  // exclusive ors would then give zero for ever.
  std::uint64_t state = 88172645463325252ull;
  const auto next = [&] {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return state;
  };
  int checked = 0;
  for (int n = 0; n < 200000; ++n) {
    const int digits = 1 + static_cast<int>(next() % 19);
    std::string mant;
    for (int i = 0; i < digits; ++i) mant += static_cast<char>('0' + next() % 10);
    // The point may fall before the first digit or after the last, so forms such as ".123" and
    // "123." are covered too.
    const int point = static_cast<int>(next() % (digits + 1));
    std::string text = (next() % 3 == 0 ? "-" : "") + mant.substr(0, point) + "." + mant.substr(point);
    if (next() % 2 == 0) text += "e" + std::to_string(static_cast<int>(next() % 61) - 30);
    // The sign is dropped before the zeros go in front, since "00-1.5" would be no number: "-1.5"
    // becomes "001.5".
    if (next() % 5 == 0) text = "00" + text.substr(text[0] == '-' ? 1 : 0);
    float f = 0;
    double g = 0;
    ASSERT_EQ(qv::runtime::List_Read_Text(text, {f}), qv::runtime::Io_Ok) << text;
    ASSERT_EQ(qv::runtime::List_Read_Text(text, {g}), qv::runtime::Io_Ok) << text;
    const float wf = std::strtof(text.c_str(), nullptr);
    const double wg = std::strtod(text.c_str(), nullptr);
    // Compared as bits, so that the sign of a zero counts and no tolerance hides a last-place
    // error.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(wf)) << text;
    ASSERT_EQ(std::bit_cast<std::uint64_t>(g), std::bit_cast<std::uint64_t>(wg)) << text;
    // The same right-adjusted in an F field (leading blanks) and, under BN,
    // followed by blanks.
    if (n % 4 == 0) {
      // The longest text has 26 characters (two zeros, 19 digits, the point and an exponent such
      // as "e-30"), so the subtraction from 40 cannot wrap.
      const std::string right = std::string(40 - text.size(), ' ') + text;
      const std::string left = text + std::string(40 - text.size(), ' ');
      ASSERT_EQ(qv::runtime::Read_Internal(right, "(F40.0)", {g}), qv::runtime::Io_Ok) << text;
      ASSERT_EQ(std::bit_cast<std::uint64_t>(g), std::bit_cast<std::uint64_t>(wg)) << text;
      ASSERT_EQ(qv::runtime::Read_Internal(left, "(BN,F40.0)", {f}), qv::runtime::Io_Ok) << text;
      ASSERT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(wf)) << text;
    }
    ++checked;
  }
  // Under F with an implied decimal point and a scale factor.
  float f = 0;
  // With no point in the field, the last two digits are the fraction: 12345 reads as 123.45.
  ASSERT_EQ(qv::runtime::Read_Internal("12345", "(F5.2)", {f}), qv::runtime::Io_Ok);
  EXPECT_EQ(f, 123.45f);
  // On input, a scale factor of 2 divides a field without an exponent by 100, so 1.5 reads as
  // 0.015.
  ASSERT_EQ(qv::runtime::Read_Internal("  1.5", "(2P,F5.0)", {f}), qv::runtime::Io_Ok);
  EXPECT_EQ(f, 0.015f);
  EXPECT_EQ(checked, 200000);
}

// Single precision through the exact double: a decimal on the midpoint of
// two floats rounds to the even one, one a little off it to the nearer one,
// also where the double nearest it is the midpoint.
TEST(EditFormat, SingleMidpointsRoundAsTheCLibrary) {
  // 16777217 is 2^24 + 1, halfway between the floats 16777216 and 16777218, and goes to the first,
  // whose significand is even. 16777219 goes up to 16777220 by the same rule.
  for (const char* text : {"16777217", "16777219", "-16777217", "33554434", "33554438", "8388609.5", "-8388610.5",
                           "16777217.000001", "16777216.999999", "0.1", "1e22", "3.4028234e22", "1.17549435",
                           // The double nearest these is a midpoint, the decimal is not.
                           "0.00000100774281008853", "-0.0000014616595649386", "0.00000144060908269239"}) {
    float f = 0;
    ASSERT_EQ(List_Read_Text(text, {f}), Io_Ok) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(std::strtof(text, nullptr))) << text;
    // The field is wider than any of these texts, and with d = 0 a text without a point keeps its
    // value, so the result must match the list-directed one.
    ASSERT_EQ(Read_Internal(text, "(F30.0)", {f}), Io_Ok) << text;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(f), std::bit_cast<std::uint32_t>(std::strtof(text, nullptr))) << text;
  }
}

// A format read one record at a time without the cursor gives what the
// cursor gives: the same values, status and records taken. BN changes
// nothing here but makes the cursor walk the second format of each pair.
TEST(EditFormat, RecordFormatsReadAsTheCursorReads) {
  struct Case {
    const char* fmt;
    std::vector<std::string> records;
    int reals;
  };
  // The item counts are chosen so that most formats are gone through more than once. "(3F5.1)"
  // with six items and a single record needs a second record and meets the end of the file, which
  // both ways of reading must report alike.
  const std::vector<Case> cases = {
      {"((F12.4,4(1X,F8.0)))", {"      5.0000\t  1234.0\t  1200.0\t    34.0\t   200.0", "      5.0100\t  1.5e3"}, 10},
      {"(F4.0,1X,F4.0)", {"1,2,3  4", " 5.5 6.25", "7"}, 5},
      {"(2(F3.0,TR1),T2,F2.0,TL3,F3.0)", {"123 456 789", "1.5 2.5 3.5", "999"}, 8},
      {"(3F5.1)", {"  1.0  2.0  3.0", "  4.0  bad  6.0", "  7.0"}, 9},
      {"(3F5.1)", {"  1.0  2.0  3.0"}, 6},
      {"(10F8.3)", {"   1.000   2.000", ""}, 12},
      {"(F6.0,I4)", {"  1.5   7", " 1e500  8"}, 4},
      // More steps than the values allow: the cursor's step limit, at once.
      {"(F5.0,100(100(100(1X))))", {"  1.0", "  2.0"}, 2},
  };
  for (const Case& c : cases) {
    for (const bool as_pairs : {false, true}) {
      // The second format is the first with its opening parenthesis replaced by "(BN,": "(3F5.1)"
      // becomes "(BN,3F5.1)".
      std::vector<std::string> fmts = {c.fmt, std::string("(BN,") + (c.fmt + 1)};
      // Both sets are made at full size before items refer to them, so nothing moves. The value -7
      // marks what a read did not reach, so the two ways must also agree on where they stopped.
      std::vector<std::vector<float>> got(2, std::vector<float>(static_cast<std::size_t>(c.reals), -7.0f));
      // One array serves both formats: the integers of format k start at k * c.reals.
      std::vector<int> ints(2 * static_cast<std::size_t>(c.reals), -7);
      int status[2], taken[2];
      for (int k = 0; k < 2; ++k) {
        Edit_Format f;
        ASSERT_EQ(Parse_Edit_Format(fmts[static_cast<std::size_t>(k)], f), Io_Ok) << fmts[static_cast<std::size_t>(k)];
        std::vector<In_Item> items;
        const bool with_int = std::string(c.fmt).find('I') != std::string::npos;
        for (int i = 0; i < c.reals; ++i) {
          // Items alternate to suit "(F6.0,I4)": even positions are reals and odd ones integers,
          // so four items are read as two such pairs.
          if (with_int && i % 2 == 1)
            items.emplace_back(ints[static_cast<std::size_t>(k * c.reals + i)]);
          else
            items.emplace_back(got[static_cast<std::size_t>(k)][static_cast<std::size_t>(i)]);
        }
        // With one item fewer the read can stop partway through a pass of the format, for example
        // after five values of "(3F5.1)" instead of six.
        if (as_pairs) items.pop_back();
        std::size_t next = 0;
        const Record_Source src = [&](std::string& r) {
          if (next >= c.records.size()) return Io_End_Of_File;
          r = c.records[next++];
          return Io_Ok;
        };
        status[k] = Format_Read(f, src, items);
        // The number of records handed out. Equal values would not reveal a reader that asks for
        // one record too many, which would upset the next read from a real file.
        taken[k] = static_cast<int>(next);
      }
      const std::string where = std::string(c.fmt) + (as_pairs ? " (one item fewer)" : "");
      EXPECT_EQ(status[0], status[1]) << where;
      EXPECT_EQ(taken[0], taken[1]) << where;
      for (int i = 0; i < c.reals; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(got[0][static_cast<std::size_t>(i)]),
                  std::bit_cast<std::uint32_t>(got[1][static_cast<std::size_t>(i)]))
            << where << " value " << i;
        // Compares the two halves of the array; slots that were not used as items still hold -7 in
        // both.
        EXPECT_EQ(ints[static_cast<std::size_t>(i)], ints[static_cast<std::size_t>(c.reals + i)]) << where;
      }
    }
  }
}
