// Reading the ten layouts: ends of data, index rules, two-theta and the
// replacements of intensities and sigmas, one case a row.
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <functional>

#include "reduction/reflection_input.h"
#include "reduction/tests/reduction_checks.h"

using namespace reduction_checks;

namespace {

// Formats one record as printf does and adds the line feed. Text beyond 255 characters would be
// cut, far more than the widest record here needs. The arguments must match the format exactly: an
// int passed for an f field is undefined behaviour, hence literals such as 1.0 in the calls.
std::string fmt_line(const char* f, ...) {
  char b[256];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(b, sizeof b, f, ap);
  va_end(ap);
  return std::string(b) + "\n";
}

// Layout 4 / 9 style record: numor, indices, I, sigma, four angles.
std::string l4(int n, int h, int k, int l, double i, double s, double tt) {
  // The last three angles are fixed at 1, 2 and 3; a test can look for them to see that the
  // columns were read in the right places.
  return fmt_line("%6d%4d%4d%4d%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, i, s, tt, 1.0, 2.0, 3.0);
}
// Layout 2's first line (its second line is never read); layout 6's short numor.
std::string l2(int n, double h, double k, double l, double i, double s, double gamma, double nu, double phi) {
  // Three angles follow the sigma instead of four, since this layout has no two-theta of its own;
  // the program works it out from the cell and wavelength.
  return fmt_line("%6d%7.3f%7.3f%7.3f%10.2f%10.2f%8.2f%8.2f%8.2f", n, h, k, l, i, s, gamma, nu, phi);
}
// The numor has four columns here and not six, so a numor of 1234 fills its field completely.
std::string l6(int n, double h, double k, double l, double i, double s, double tt) {
  return fmt_line("%4d%6.2f%6.2f%6.2f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, i, s, tt, 1.0, 2.0, 3.0);
}
// Ten columns and four decimals an index, for layout 9, which can keep fractional indices.
std::string l9(int n, double h, double k, double l, double i, double s, double tt) {
  return fmt_line("%6d%10.4f%10.4f%10.4f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", n, h, k, l, i, s, tt, 1.0, 2.0, 3.0);
}

// No HKL_T here: every case supplies its layout in its own keyword lines, which are appended to
// this text.
const char* head = "layouts\nFile: r.dat\nCode: r\nSPGR P 1\n";

// One run of the reading table: the keyword lines added to head, the text of r.dat, and the checks
// made on the finished run. check is called only after the run has ended with status 0.
struct Case {
  const char* name;
  std::string keys;  // keyword lines
  std::string data;
  std::function<void(const Program_Run&)> check;
};

const qv::reduction::Reflection_Table& T(const Program_Run& r) { return *r.run->table; }

// The stored row whose numor (or, without numors, intensity) is `key`.
int row_with_inten(const Program_Run& r, float inten) {
  // Rows are looked up by intensity and not by their place in the file, so a test does not depend
  // on how the table is ordered. Rows count from 1, so 0 can mean not found. The tolerance of 1e-3
  // does not separate the replacement values 0.001 and 0.0001; the sigma checked next, 0.004 or
  // 0.01, does.
  for (int i = 1; i <= r.run->s.n_refl; ++i)
    if (std::fabs(T(r).inten[i] - inten) < 1e-3f) return i;
  return 0;
}

}  // namespace

TEST(Layouts, ReadingTable) {
  // Shared by the layouts whose two-theta has to be calculated. The three axes differ, so a mix-up
  // of the indices would change the angle.
  const std::string cell = "CELL 5 6 7 90 90 90\nWAVE 1.0\n";
  // Every case leaves at least three reflections after removals and end records, because fewer
  // would stop the run at the count check. Rows carry different intensities so that row_with_inten
  // can find them again.
  const Case cases[] = {
      {"l0_zero_ends", "HKL_T 0\n" + cell,
       fmt_line("%4d%4d%4d%8.2f%8.2f", 1, 0, 0, 10.0, 1.0) + fmt_line("%4d%4d%4d%8.2f%8.2f", 0, 1, 0, 11.0, 1.0) +
           fmt_line("%4d%4d%4d%8.2f%8.2f", 0, 0, 1, 12.0, 1.0) + fmt_line("%4d%4d%4d%8.2f%8.2f", 0, 0, 0, 0.0, 0.0) +
           fmt_line("%4d%4d%4d%8.2f%8.2f", 1, 1, 1, 13.0, 1.0),
       [](const Program_Run& r) { EXPECT_EQ(r.run->s.n_refl, 3); }},
      {"l4_numor0_ends", "HKL_T 4\n", l4(1, 1, 0, 0, 10, 1, 5) + l4(2, 0, 1, 0, 11, 1, 6) + l4(3, 0, 0, 1, 12, 1, 7) +
                                           l4(0, 1, 1, 1, 13, 1, 8) + l4(5, 1, 1, 0, 14, 1, 9),
       [](const Program_Run& r) { EXPECT_EQ(r.run->s.n_refl, 3); }},
      // A SHELX file's end line 0 0 0 ends the free format's data too.
      {"l1_two_lines", "HKL_T 1\n" + cell, "1 0 0 10 1\n0 1\n0 11 1\n0 0 1 12 1\n   0   0   0    0.00    0.00   0\n1 1 1 13 1\n",
       [](const Program_Run& r) {
         // The second reflection is spread over two lines, "0 1" and "0 11 1", and must still be
         // read as one record. The row 1 1 1 after the end line would make four.
         ASSERT_EQ(r.run->s.n_refl, 3);
         const int i = row_with_inten(r, 11);
         EXPECT_EQ(T(r).hkl[i], (qv::reduction::Vec3{0, 1, 0}));
       }},
      {"l1_near_integer_and_removed", "HKL_T 1\nEPSIL 0.01\n" + cell,
       "1.005 2 3 10 1\n1.5 2 3 11 1\n1 0 0 12 1\n0 1 0 13 1\n",
       [](const Program_Run& r) {
         // With EPSIL 0.01 the index 1.005 is 0.005 from 1 and is stored as exactly 1, while 1.5
         // is too far from any integer and is removed with a message. Four rows are given so that
         // three remain.
         ASSERT_EQ(r.run->s.n_refl, 3);
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 10)], (qv::reduction::Vec3{1, 2, 3}));
         EXPECT_NE(r.console.find(" => Removed reflection (non-integer):    1.500   2.000   3.000"), std::string::npos);
       }},
      {"l1_trans_halves", "HKL_T 1\nTRANS 2 0 0 0 2 0 0 0 2\n" + cell, "0.5 1 1.5 10 1\n0.5 0.25 0 11 1\n1 0 0 12 1\n0 1 0 13 1\n",
       [](const Program_Run& r) {
         ASSERT_EQ(r.run->s.n_refl, 3);  // 0.5 0.25 0 stays non-integral after M: removed
         // The matrix is applied before the test for integers: 0.5 1 1.5 becomes 1 2 3 and is
         // kept, though it would have been removed as read.
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 10)], (qv::reduction::Vec3{1, 2, 3}));
       }},
      // Every second line would read as a reflection of intensity 500 if it
      // were not skipped, the removed one's included; the last reflection has
      // no second line and still counts.
      {"l2_two_lines", "HKL_T 2\n" + cell,
       l2(1, 1, 0, 0, 10, 1, 11, 12, 13) + l2(99, 0, 0, 1, 500, 1, 0, 0, 0) + l2(2, 1.5, 0, 0, 11, 1, 0, 0, 0) +
           l2(98, 0, 0, 1, 500, 1, 0, 0, 0) + l2(3, 0, 1, 0, -5, 0, 0, 0, 0) + l2(97, 0, 0, 1, 500, 1, 0, 0, 0) +
           l2(4, 1, 1, 0, 14, 1, 0, 0, 0),
       [](const Program_Run& r) {
         ASSERT_EQ(r.run->s.n_refl, 3);
         EXPECT_EQ(row_with_inten(r, 500), 0);
         EXPECT_NE(r.console.find(" => Removed reflection (non-integer):    1.500   0.000   0.000"), std::string::npos);
         const int i = row_with_inten(r, 10);
         EXPECT_EQ(T(r).numor[i], 1);
         // The three angles of the record go to angle2, angle3 and angle4, because angle1 is
         // reserved for the calculated two-theta.
         EXPECT_EQ(T(r).angle2[i], 11.0f);  // gamma, nu, phi
         EXPECT_EQ(T(r).angle3[i], 12.0f);
         EXPECT_EQ(T(r).angle4[i], 13.0f);
         EXPECT_NEAR(T(r).angle1[i], 11.4783f, 1e-4);                       // 2 asin(lambda / 2a)
         EXPECT_NEAR(T(r).angle1[row_with_inten(r, 14)], 14.9589f, 1e-4);   // (1 1 0) in 5 x 6 x 7
         // The row read as -5 with sigma 0 is stored as 0.001 with sigma 0.004, so later weights
         // do not divide by zero.
         EXPECT_FLOAT_EQ(T(r).sigma[row_with_inten(r, 0.001f)], 0.004f);
       }},
      {"l6_short_numor", "HKL_T 6\n",
       l6(1234, 1, 0, 0, 10, 1, 21.5) + l6(2, 0.5, 0, 0, 11, 1, 22) + l6(3, 0, 1, 0, -5, 0, 22.5) +
           l6(4, 0, 0, 1, 12, 1, 23.5),
       [](const Program_Run& r) {
         ASSERT_EQ(r.run->s.n_refl, 3);
         EXPECT_NE(r.console.find(" => Removed reflection (non-integer):    0.500   0.000   0.000"), std::string::npos);
         const int i = row_with_inten(r, 10);
         // Read with six columns the numor would swallow part of the first index, so the numor and
         // the indices are checked together.
         EXPECT_EQ(T(r).numor[i], 1234);
         EXPECT_EQ(T(r).hkl[i], (qv::reduction::Vec3{1, 0, 0}));
         EXPECT_FLOAT_EQ(T(r).angle1[i], 21.5f);  // no cell: read two-theta kept
         EXPECT_FLOAT_EQ(T(r).angle4[i], 3.0f);
         EXPECT_FLOAT_EQ(T(r).sigma[row_with_inten(r, 0.001f)], 0.004f);
       }},
      {"l9_trans_keeps_real", "HKL_T 9\nTRANS 2 0 0 0 2 0 0 0 2\n",
       l9(1, 0.5, 0.25, 0, 10, 1, 5) + l9(2, 1, 0, 0, 11, 1, 6) + l9(3, 0, 1, 0, 12, 1, 7),
       [](const Program_Run& r) {
         ASSERT_EQ(r.run->s.n_refl, 3);
         // 0.5 0.25 0 becomes 1 0.5 0, and the half index stays. In layout 1 the same row is
         // removed, so the test for integers must not be applied here.
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 10)], (qv::reduction::Vec3{1, 0.5f, 0}));
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 11)], (qv::reduction::Vec3{2, 0, 0}));
       }},
      {"l9_kvec_satellites", "HKL_T 9\nKVEC 0.5 0 0\nTRANS 0 1 0 1 0 0 0 0 -1\n",
       l9(1, 1.5, 0, 0, 10, 1, 5) + l9(2, 1, 2, 3, 11, 1, 6) + l9(3, 0.5, 1, 0, 12, 1, 7),
       [](const Program_Run& r) {
         EXPECT_TRUE(r.run->s.real_indices);
         // Once a propagation vector is given, a row with fractional indices is taken as a
         // satellite and is not transformed; the matrix would have made it 0 1.5 0. The integral
         // row 1 2 3 does go through it and gives 2 1 -3.
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 10)], (qv::reduction::Vec3{1.5f, 0, 0}));  // kept as read
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 11)], (qv::reduction::Vec3{2, 1, -3}));   // transformed
       }},
      {"l5_fixed", "HKL_T 5\n",
       fmt_line("%6d%6.2f%6.2f%6.2f%8.0f%4.0f%8.2f%8.2f%8.2f%8.2f", 1, 1.0, 0.0, 0.0, 100.0, 5.0, 10.0, 0.0, 0.0, 0.0) +
           fmt_line("%6d%6.2f%6.2f%6.2f%8.0f%4.0f%8.2f%8.2f%8.2f%8.2f", 2, 0.0, 1.0, 0.0, 200.0, 6.0, 11.0, 0.0, 0.0, 0.0) +
           fmt_line("%6d%6.2f%6.2f%6.2f%8.0f%4.0f%8.2f%8.2f%8.2f%8.2f", 3, 0.0, 0.0, 1.0, 300.0, 7.0, 12.0, 0.0, 0.0, 0.0),
       [](const Program_Run& r) {
         ASSERT_EQ(r.run->s.n_refl, 3);
         // Indices six columns wide put the first decimal point in column 10, which selects the
         // fixed format with its four-column sigma. A wrong width would show in this value.
         EXPECT_EQ(T(r).sigma[row_with_inten(r, 200)], 6.0f);
       }},
      {"l5_built", "HKL_T 5\n",
       fmt_line("%6d%8.3f%8.3f%8.3f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", 1, 1.0, 0.0, 0.0, 100.0, 5.0, 10.0, 0.0, 0.0, 0.0) +
           fmt_line("%6d%8.3f%8.3f%8.3f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", 2, 0.0, 1.0, 0.0, 200.0, 6.0, 11.0, 0.0, 0.0, 0.0) +
           fmt_line("%6d%8.3f%8.3f%8.3f%10.2f%10.2f%8.2f%8.2f%8.2f%8.2f", 3, 0.0, 0.0, 1.0, 300.0, 7.0, 12.0, 0.0, 0.0, 0.0),
       [](const Program_Run& r) {
         // The first decimal points stand in columns 11 and 19, so an index is 8 columns wide, and
         // three digits follow the point: 3f8.3. The fields after the indices keep fixed widths.
         EXPECT_EQ(r.run->s.run_format, "(i6,3f8.3,2f10.2,4f8.2)");
         EXPECT_NE(r.console.find(" => Will use format (i6,3f8.3,2f10.2,4f8.2)"), std::string::npos);
         ASSERT_EQ(r.run->s.n_refl, 3);
         EXPECT_EQ(T(r).hkl[row_with_inten(r, 300)], (qv::reduction::Vec3{0, 0, 1}));
       }},
      {"l3_wavelength", "HKL_T 3\nWAVE 1.5\n",
       "title\n(3i4,2f14.4,i5,4f8.2)\n  0.70000   0   0\n" +
           fmt_line("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f", 1, 0, 0, 10.0, 1.0, 1, 33.0, 0.0, 0.0, 0.0) +
           fmt_line("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f", 0, 1, 0, 11.0, 1.0, 1, 34.0, 0.0, 0.0, 0.0) +
           fmt_line("%4d%4d%4d%14.4f%14.4f%5d%8.2f%8.2f%8.2f%8.2f", 0, 0, 1, 12.0, 1.0, 1, 35.0, 0.0, 0.0, 0.0),
       [](const Program_Run& r) {
         // The third header line holds the wavelength of the data, 0.7, and it takes precedence
         // over WAVE 1.5 from the control file.
         EXPECT_FLOAT_EQ(r.run->s.wavelength, 0.7f);
         EXPECT_FLOAT_EQ(T(r).angle1[row_with_inten(r, 10)], 33.0f);  // no cell: read two-theta kept
       }},
      {"l7_header_copied", "HKL_T 7\nCELL 5 6 7 90 90 90\n",
       "# SXD run\n! comment\n(3i4,2f10.2,i4,f8.4,f8.2,2f8.4)\nline after the format\n" +
           fmt_line("%4d%4d%4d%10.2f%10.2f%4d%8.4f%8.2f%8.4f%8.4f", 1, 0, 0, 10.0, 1.0, 1, 1.0, 30.0, 0.1, 0.2) +
           fmt_line("%4d%4d%4d%10.2f%10.2f%4d%8.4f%8.2f%8.4f%8.4f", 0, 1, 0, -5.0, 0.0, 1, 1.2, 31.0, 0.1, 0.2) +
           fmt_line("%4d%4d%4d%10.2f%10.2f%4d%8.4f%8.2f%8.4f%8.4f", 0, 0, 1, 12.0, 1.0, 1, 1.4, 32.0, 0.1, 0.2),
       [](const Program_Run& r) {
         const auto lines = r.lines("r.int");
         // An ASSERT, since the lines below index up to lines[3] and a shorter file would be read
         // past its end.
         ASSERT_GE(lines.size(), 4u);
         EXPECT_EQ(lines[0], "# SXD run");
         EXPECT_EQ(lines[2], "(3i4,2f10.2,i4,f8.4,f8.2,2f8.4)");
         EXPECT_EQ(lines[3], "line after the format");
         // Layout 7 replaces -5 and 0 by 0.0001 and 0.01, smaller and larger than the 0.001 and
         // 0.004 of layouts 2, 4 and 6.
         const int i = row_with_inten(r, 0.0001f);
         ASSERT_GT(i, 0);
         EXPECT_FLOAT_EQ(T(r).sigma[i], 0.01f);
         // In this layout angle1 holds sin(theta)/lambda and not two-theta. For 0 0 1 it is 1/(2c)
         // with c = 7, whatever the wavelength of 1.4 in the record.
         EXPECT_NEAR(T(r).angle1[row_with_inten(r, 12)], 0.5f / 7.0f, 1e-6);  // sin(theta)/lambda
       }},
      {"beyond_sphere_180", "HKL_T 0\nCELL 2 2 2 90 90 90\nWAVE 1.0\n",
       fmt_line("%4d%4d%4d%8.2f%8.2f", 5, 0, 0, 10.0, 1.0) + fmt_line("%4d%4d%4d%8.2f%8.2f", 1, 0, 0, -5.0, 0.0) +
           fmt_line("%4d%4d%4d%8.2f%8.2f", 0, 1, 0, 12.0, 1.0),
       [](const Program_Run& r) {
         // For 5 0 0 with a = 2 and wavelength 1 the sine would be 5 / (2 * 2) = 1.25, which no
         // angle has. The row is kept with two-theta 180 and the run goes on.
         EXPECT_FLOAT_EQ(T(r).angle1[row_with_inten(r, 10)], 180.0f);
         const int i = row_with_inten(r, 0.0001f);  // -5 and 0 in layouts 0 and 1
         ASSERT_GT(i, 0);
         EXPECT_FLOAT_EQ(T(r).sigma[i], 0.01f);
       }},
      {"l4_negative_and_zero", "HKL_T 4\n", l4(1, 1, 0, 0, -5, 0, 5) + l4(2, 0, 1, 0, 11, 1, 6) + l4(3, 0, 0, 1, 12, 1, 7),
       [](const Program_Run& r) {
         const int i = row_with_inten(r, 0.001f);
         ASSERT_GT(i, 0);
         EXPECT_FLOAT_EQ(T(r).sigma[i], 0.004f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Run r = run_program(std::string("layout_") + c.name,
                                      {{"r.red", head + c.keys}, {"r.dat", c.data}}, "r");
    // A failed ASSERT leaves the whole test, so the cases after a stopped one do not run;
    // SCOPED_TRACE names the case that failed.
    ASSERT_EQ(r.status, 0) << r.console;
    c.check(r);
  }
}

TEST(Layouts, TooFewReflectionsAndUnknownCodesStop) {
  const std::string two = l4(1, 1, 0, 0, 10, 1, 5) + l4(2, 0, 1, 0, 11, 1, 6);
  // Two reflections stop the run and three are enough. An unknown layout code, 10 or -1, ends with
  // the same message even though the data holds three rows.
  const struct {
    const char* name;
    std::string keys, data;
    int status;
    // The default serves the four cases that do not give a last line themselves: there the last
    // line read is still the HKL_T keyword.
    const char* last = " => Last read line: HKL_T";
  } cases[] = {
      {"two", "HKL_T 4\n", two, 1},
      {"three", "HKL_T 4\n", two + l4(3, 0, 0, 1, 12, 1, 7), 0},
      {"code10", "HKL_T 10\n", two + l4(3, 0, 0, 1, 12, 1, 7), 1},
      {"code_minus1", "HKL_T -1\n", two + l4(3, 0, 0, 1, 12, 1, 7), 1},
      // Layout 2 reads through its edit format, which the buffer then holds.
      {"l2_two", "HKL_T 2\nCELL 5 6 7 90 90 90\nWAVE 1.0\n",
       l2(1, 1, 0, 0, 10, 1, 0, 0, 0) + "\n" + l2(2, 0, 1, 0, 11, 1, 0, 0, 0), 1,
       " => Last read line: (i6,3f7.3,2f10.2,3f8.2)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Program_Run r = run_program(std::string("count_") + c.name, {{"r.red", head + c.keys}, {"r.dat", c.data}}, "r");
    EXPECT_EQ(r.status, c.status);
    if (c.status != 0) {
      EXPECT_NE(r.console.find(" => The number of reflections is TOO LOW! ... there is a problem!"), std::string::npos);
      EXPECT_NE(r.console.find(c.last), std::string::npos) << r.console;
      EXPECT_FALSE(r.exists("r.int"));
    }
  }
}

// A SHELX file (3i4,2f8.2,i4) whose intensity of 10000 or more touches a
// negative l reads in its own layout; read in free format the touching
// fields make one index, integral when the intensity ends in .00, beyond
// the limiting sphere: it keeps two-theta 180, and the console now says so
// with the line, where it said nothing.
TEST(Layouts, AReflectionBeyondTheLimitingSphereIsSaid) {
  const std::string cell = "CELL 5 6 7 90 90 90\nWAVE 1.0\n";
  std::string shelx;
  // 10430.00 takes all eight columns of its field, so the third row contains -410430.00 without a
  // gap. Free format then reads l = -410430, intensity 4 and sigma 1, a complete record that
  // nothing else would reject.
  for (const auto& [h, k, l, i] : {std::array<double, 4>{1, 0, 0, 120.5}, {0, 1, 0, 99.25}, {1, 1, -4, 10430.0},
                                   {0, 0, 2, 55.5}})
    shelx += fmt_line("%4d%4d%4d%8.2f%8.2f%4d", int(h), int(k), int(l), i, 4.0, 1);
  shelx += fmt_line("%4d%4d%4d%8.2f%8.2f%4d", 0, 0, 0, 0.0, 0.0, 0);
  const char* said = "limiting sphere";
  const Program_Run own = run_program("sphere_shelx", {{"r.red", head + std::string("HKL_T 0\n") + cell},
                                                       {"r.dat", shelx}}, "r");
  ASSERT_EQ(own.status, 0) << own.console;
  EXPECT_EQ(own.run->s.n_refl, 4);
  // Read by its columns the same file has l = -4 and an intensity of 10430, so there must be no
  // warning.
  EXPECT_EQ(own.console.find(said), std::string::npos) << own.console;
  const Program_Run free = run_program("sphere_free", {{"r.red", head + std::string("HKL_T 1\n") + cell},
                                                       {"r.dat", shelx}}, "r");
  ASSERT_EQ(free.status, 0) << free.console;
  EXPECT_NE(free.console.find(" => Warning: r.dat, line 3: the indices  1.000E+00  1.000E+00 -4.104E+05 lie beyond the"
                              " limiting sphere at the wavelength   1.0000: two-theta 180 is taken; are the cell, the"
                              " wavelength and the layout (HKL_T 1) the file's?"),
            std::string::npos)
      << free.console;
  // The first and the last occurrence are at the same place, so the text appears exactly once; the
  // other reflections must not cause a warning of their own.
  EXPECT_EQ(free.console.find(said), free.console.rfind(said)) << "one line said, once";
}

TEST(Layouts, Layout5FormatsBuiltOrRefused) {
  // Starts as false, so the check below shows that the function sets it when it has built a
  // format.
  bool built = false;
  EXPECT_EQ(qv::reduction::Layout5_Format("     1   1.000   0.000   0.000", built), "(i6,3f8.3,2f10.2,4f8.2)");
  EXPECT_TRUE(built);
  // An empty text is the refusal. Two decimal points are needed, since the width of an index comes
  // from the distance between them and a single point leaves it unknown.
  EXPECT_EQ(qv::reduction::Layout5_Format("     1 1 0 0  100  5", built), "");      // no decimal point
  EXPECT_EQ(qv::reduction::Layout5_Format("     1   1.000   0   0", built), "");    // only one
  EXPECT_EQ(qv::reduction::Layout5_Format("1.5                    2.5", built), ""); // decimals beyond one digit
}
