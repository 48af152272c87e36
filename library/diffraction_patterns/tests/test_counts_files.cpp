/*
 * Holds the counts-file writer and the Read_Pattern_H71 reader to one text format. The writer
 * tests compare exact lines of a scratch file; the reader tests feed short texts through a memory
 * unit, and the round trip joins both by writing a range and reading it back. The sigma array
 * holds variances while the file holds standard deviations, so the expected values move between
 * squares and roots. Both directions report through the one Pattern_Error_State, which a later
 * read replaces, so it has to be examined before the next call.
 */
#include "library/diffraction_patterns/counts_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// The unit stays connected to the memory text after the read; feed closes it before it connects
// the next one.
Diffraction_Pattern_Type read_text(std::string_view text) {
  feed(text);
  Diffraction_Pattern_Type p;
  Read_Pattern_H71(Unit, p);
  return p;
}

Diffraction_Pattern_Type read_file(const std::string& path) {
  open_for_reading(path);
  Diffraction_Pattern_Type p;
  Read_Pattern_H71(Unit, p);
  // Releases the file, since the round trip writes the same path again on its second pass.
  runtime::Close_Unit(Unit);
  return p;
}

// A 2theta pattern of n points from 10 at step 0.1 with variances.
Diffraction_Pattern_Type pattern(int n) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, n);
  p.title = "Nickel, 4.2 K";
  p.kind = "neutrons_cw";
  p.scat_var = "2theta";
  p.wave[0] = 2.52f;
  p.step = 0.1f;
  p.t_sample = 4.2f;
  p.t_setting = 4.0f;
  // The two monitors differ on purpose: their ratio, 100000/49876 or about 2.005, shows in a
  // variance that the reader has scaled.
  p.norm_monitor = 100000.0f;
  p.monitor = 49876.0f;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.x[k] = 10.0f + 0.1f * static_cast<float>(i);
    p.y[k] = 200.0f + 37.123f * static_cast<float>(i % 7);
    // A variance of 1.5 y can be told apart from plain y and from y times the monitor ratio.
    p.sigma[k] = p.y[k] * 1.5f;
  }
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  // This is the value at i % 7 = 6, or 422.738, so it is the true maximum only for n of 7 or more.
  p.ymax = 200.0f + 37.123f * 6.0f;
  return p;
}

// The text must end in a newline: the scan steps past each one it finds and stops when that
// reaches the end, so "a\nb\n" gives two entries and no empty third.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t k = text.find('\n', from);
    out.push_back(text.substr(from, k - from));
    from = k + 1;
  }
  return out;
}

}  // namespace

TEST(CountsFiles, WriterLayout) {
  Diffraction_Pattern_Type p = pattern(10);
  const std::string file = scratch("layout.cnt");
  Write_Pattern_Counts(file, p, std::nullopt, std::nullopt, std::nullopt, true);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  const std::vector<std::string> l = lines_of(file_text(file));
  // Five header lines, then 10 intensities at 8 a line (two lines) and 10 deviations in the same
  // way (two more).
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[0], "Nickel, 4.2 K");
  EXPECT_EQ(l[1], "neutrons_cw 2theta, Wavelength (angstroms):    2.52000");
  EXPECT_EQ(l[2], "! Npoints TSample  TSetting Variance    Norm-Monitor           Monitor");
  EXPECT_EQ(l[3], "    10      4.200     4.000    1          100000.0           49876.0");
  EXPECT_EQ(l[4], "    10.00000     0.10000    10.90000");
  EXPECT_EQ(l[5].size(), 8u * 14u);
  EXPECT_EQ(l[5].substr(0, 28), "        200.00        237.12");
  EXPECT_EQ(l[6].size(), 2u * 14u);
  EXPECT_EQ(l[7].substr(0, 14), "         17.32");  // sqrt(300)
}

TEST(CountsFiles, RoundTripWithAndWithoutDeviations) {
  const std::string file = scratch("round_trip.cnt");
  for (bool with_sigma : {true, false}) {
    Diffraction_Pattern_Type p = pattern(21);
    // The limits fall between points: 10.5 (index 5) is the first one inside and 11.5 (index 15)
    // the last, which makes 11 points.
    Write_Pattern_Counts(file, p, std::nullopt, 10.45f, 11.55f, with_sigma);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    const Diffraction_Pattern_Type q = read_file(file);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    ASSERT_EQ(q.npts, 11);  // points 6 to 16
    EXPECT_EQ(q.title, "Nickel, 4.2 K");
    EXPECT_NEAR(q.xmin, 10.5f, 1e-5f);
    EXPECT_NEAR(q.xmax, 11.5f, 1e-5f);
    EXPECT_FLOAT_EQ(q.step, 0.1f);
    EXPECT_FLOAT_EQ(q.t_sample, 4.2f);
    EXPECT_FLOAT_EQ(q.t_setting, 4.0f);
    EXPECT_FLOAT_EQ(q.monitor, 100000.0f);  // the Norm-Monitor
    for (int i = 0; i < 11; ++i) {
      // Index 0 of the record read back is index 5 of the one written.
      const auto k = static_cast<std::size_t>(i), j = static_cast<std::size_t>(i + 5);
      // Rounding to two decimals moves a value by up to 0.005; the rest of the tolerance is for
      // float error.
      EXPECT_NEAR(q.y[k], p.y[j], 0.0051f) << i;  // two decimals
      EXPECT_NEAR(q.x[k], p.x[j], 1e-5f) << i;
      // s^2 from the written deviations, or y times Norm-Monitor/Monitor.
      const float want = with_sigma ? std::pow(std::round(std::sqrt(p.sigma[j]) * 100.0f) / 100.0f, 2.0f)
                                    : q.y[k] * (100000.0f / 49876.0f);
      // The variance does not survive exactly. At y = 385.615 it is 578.4225, its root is written
      // as 24.05, and that squares to 578.4025, so a comparison with p.sigma itself would fail at
      // this tolerance.
      EXPECT_NEAR(q.sigma[k], want, 1e-3f) << i;
    }
  }
}

// Without written deviations the variance is |y| times Norm-Monitor/Monitor. The factor falls back
// to 1 when the Monitor is 0 or 1 or the Norm-Monitor is 1; the plain ratio would there be a
// division by zero, 100000 or 0.00002.
TEST(CountsFiles, VarianceFactor) {
  const struct {
    const char* monitors;
    float factor;
  } cases[] = {{"100000 50000", 2.0f}, {"100000 0", 1.0f}, {"100000 1", 1.0f}, {"1 50000", 1.0f}};
  for (const auto& c : cases) {
    const Diffraction_Pattern_Type p =
        read_text(std::string("t\n\n\n11 1 1 0 ") + c.monitors + "\n1 1 11\n10 20 30 40 50 60 70 80 90 100 -110\n");
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_FLOAT_EQ(p.sigma[2], 30.0f * c.factor) << c.monitors;
    EXPECT_FLOAT_EQ(p.sigma[10], 110.0f * c.factor) << c.monitors;  // a negative count keeps a positive variance
  }
}

TEST(CountsFiles, FreeFormatReading) {
  // Lines 2 and 3 never examined, comments before the run values, lists over
  // several lines, commas, a zero deviation.
  const Diffraction_Pattern_Type p = read_text(
      "title\n! line 2\n99 1 1 0 1 1\n! comment\n   ! indented comment\n  3, 1.5, 2.5, 1, 0, 0\n"
      "5.0\n0.5 6.0\n1 2\n3\n2 0 1e-4\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.t_sample, 1.5f);
  // The range is itself split over two lines, "5.0" and "0.5 6.0": start 5, step 0.5, so the third
  // point lies at 6.
  EXPECT_FLOAT_EQ(p.x[2], 6.0f);
  EXPECT_EQ(p.y, (std::vector<float>{1, 2, 3}));
  // The deviation 2 gives the variance 4. Both 0 and 1e-4 (square 1e-8) give 1, so a tiny variance
  // is replaced as well as a zero one.
  EXPECT_EQ(p.sigma, (std::vector<float>{4, 1, 1}));
  EXPECT_FLOAT_EQ(p.ymax, 3.0f);
}

TEST(CountsFiles, FailuresNameTheLine) {
  const char* instr = " Error in Intensity file, check your instr parameter!";
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"title\nline 2\n", std::string(instr) + "  (line 3)"},
      {"t\n2\n3\n! only comments\n", std::string(instr) + "  (line 5)"},
      {"t\n2\n3\n\n5 1 1 0 1 1\n", std::string(instr) + "  (line 4)"},  // a blank line is the run values
      {"t\n2\n3\n5 1 1\n", std::string(instr) + "  (line 4)"},
      {"t\n2\n3\n1.5 1 1 0 1 1\n", std::string(instr) + "  (line 4)"},
      {"t\n2\n3\n0 1 1 0 1 1\n", " Error in Intensity file, Number of points negative or zero! (line 4)"},
      {"t\n2\n3\n100000000 1 1 0 1 1\n1 1 2\n", " Error in Intensity file, Number of points negative or zero! (line 4)"},
      {"t\n2\n3\n3 1 1 0 1 1\n1 1\n", std::string(instr) + "  (line 5)"},
      {"t\n2\n3\n3 1 1 0 1 1\n1 1 3\n1 2 x\n", std::string(instr) + "  (line 6)"},
      {"t\n2\n3\n3 1 1 1 1 1\n1 1 3\n1 2 3\n4 5\n", std::string(instr) + "  (line 7)"},
      {"t\n2\n3\n3 1 1 0 1 1\n1 1 3\n1 NaN 3\n", std::string(instr) + "  (line 6)"},
      {"t\n2\n3\n3 nan 1 0 1 1\n", std::string(instr) + "  (line 4)"},
      {"t\n2\n3\n3 1 1 1 1 1\n1 1 3\n1 2 3\n4 5e20 6\n", std::string(instr)},  // its square overflows
  };
  for (const auto& c : cases) {
    read_text(c.text);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.text;
    EXPECT_EQ(message(), c.message) << c.text;
  }
}

TEST(CountsFiles, HighCountsWarnButWriteTheWholeFile) {
  Diffraction_Pattern_Type p = pattern(11);
  p.y[3] = 2.0e9f;
  // ymax is a stored field, so raising the point alone would leave it at 422.738.
  p.ymax = 2.0e9f;
  const std::string file = scratch("high.cnt");
  Write_Pattern_Counts(file, p);
  // Here the flag is a warning and not a refusal: the file is complete and reads back below.
  EXPECT_TRUE(Pattern_Error_State.flag);
  EXPECT_EQ(message(), " Too high counts ... format error in the file: " + file + " at writing!");
  const std::vector<std::string> l = lines_of(file_text(file));
  ASSERT_GE(l.size(), 4u);
  // The warning takes the place where the run values stand in a normal file and moves them down
  // one line.
  EXPECT_EQ(l[3], "!  Warning! Maximum number of counts above the allowed format     2000000000.0");
  // The reader skips the warning like any comment.
  const Diffraction_Pattern_Type q = read_file(file);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(q.npts, 11);
  EXPECT_FLOAT_EQ(q.y[3], 2.0e9f);
}

TEST(CountsFiles, MaskedPointsAndRange) {
  Diffraction_Pattern_Type p = pattern(10);
  bool mask[10] = {true, false, false, false, true, false, false, false, false, true};
  // Copied before the call, because the writer changes the record's own intensities at masked
  // points. The names count points from 1, the indices from 0.
  const float y4 = p.y[3], y6 = p.y[5], y1 = p.y[0];
  const std::string file = scratch("masked.cnt");
  Write_Pattern_Counts(file, p, lib::Vector_View<const bool>(mask, 10));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.y[4], (y4 + y6) / 2.0f);
  EXPECT_FLOAT_EQ(p.y[0], y1);
  const Diffraction_Pattern_Type q = read_file(file);
  EXPECT_NEAR(q.y[4], (y4 + y6) / 2.0f, 0.005f);

  // xmin above every abscissa: the range starts at point 1.
  Write_Pattern_Counts(file, p, std::nullopt, 100.0f);
  // The pattern ends at 10.9, so no point meets the lower limit, and without an upper limit all 10
  // points are written.
  EXPECT_EQ(read_file(file).npts, 10);
}
