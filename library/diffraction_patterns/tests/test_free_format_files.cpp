/*
 * Checks the free-format reader and writer, whose file is optional text and comment lines, a range
 * line "start step end title" and then the intensities. The reader tests build such a text, pass
 * it through a memory unit and look at the record or at the exact message; the writer tests
 * compare lines of scratch files, and the last test sends a written file back through the reader.
 * The number of intensities has to agree with the range, so the texts pair the two, such as "10 1
 * 20" with 11 values. Success or failure is read from the shared Pattern_Error_State, which the
 * next read replaces.
 */
#include "library/diffraction_patterns/free_format_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// Gives a fresh record to each read, so a field the file does not set shows its default. A test
// that needs a preset field has to call feed and the reader itself.
Diffraction_Pattern_Type read_text(std::string_view text) {
  feed(text);
  Diffraction_Pattern_Type p;
  Read_Pattern_FreeFormat(Unit, p);
  return p;
}

// n intensities 1, 2, 3, ... ten to a line.
std::string counts(int n, int first = 1) {
  std::string s;
  // The last value also ends its line, so n = 11 gives a line of ten and a line of one, and text
  // can be appended as a new line.
  for (int i = 0; i < n; ++i) s += std::to_string(first + i) + ((i % 10 == 9 || i == n - 1) ? "\n" : " ");
  return s;
}

// A constant-step pattern of n points from x0, intensities y(i).
Diffraction_Pattern_Type pattern(int n, float x0, float step, std::vector<float> y = {}) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, n);
  p.step = step;
  for (int i = 0; i < n; ++i) {
    p.x[static_cast<std::size_t>(i)] = x0 + step * static_cast<float>(i);
    // Without y the intensities are 100, 101, 102 and so on, so a written value tells its index. A
    // y that is given must hold at least n values.
    p.y[static_cast<std::size_t>(i)] = y.empty() ? 100.0f + static_cast<float>(i) : y[static_cast<std::size_t>(i)];
  }
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  return p;
}

// The text must end in a newline; the one that ends the last line adds no empty entry.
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

TEST(FreeFormatFiles, HeaderKeywordsAndRange) {
  // Keywords are found in "!" and in "#" comments, with or without a colon, and one line can fill
  // two fields: the Legend_Y line also gives the scattering variable. The range asks for (100 -
  // 10)/0.05 + 1 = 1801 points.
  const Diffraction_Pattern_Type p =
      read_text("Quartz, 295 K\n"
                "! Legend_X: 2theta (degrees)\n"
                "# Legend_Y Counts   Scattering variable:   2Theta\n"
                "!  TSAMP 12.5 K\n"
                "10.0 0.05 100.0\n" +
                counts(1801));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Quartz, 295 K");
  EXPECT_EQ(p.x_legend, "2theta (degrees)");
  EXPECT_EQ(p.y_legend, "Counts   Scattering variable:   2Theta");
  EXPECT_EQ(p.scat_var, "2Theta");
  EXPECT_FLOAT_EQ(p.t_sample, 12.5f);
  ASSERT_EQ(p.npts, 1801);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 100.0f);
  EXPECT_FLOAT_EQ(p.x[1800], 10.0f + 0.05f * 1800.0f);
  EXPECT_FLOAT_EQ(p.y[1800], 1801.0f);
  // sigma holds the variance, which for plain counts is the intensity itself: the tenth value is
  // 10.
  EXPECT_FLOAT_EQ(p.sigma[9], 10.0f);
  EXPECT_FLOAT_EQ(p.ymin, 1.0f);
  EXPECT_FLOAT_EQ(p.ymax, 1801.0f);
  EXPECT_EQ(p.t_setting, 0.0f);
}

TEST(FreeFormatFiles, TitleRules) {
  const struct {
    std::string head;
    const char* title;
  } cases[] = {
      {"10 1 20  Trailing title  \n", " Trailing title"},    // from the second character after the end
      {"first text\n10 1 20 range title\n", "first text"},    // a text line came first
      {"! TITLE: from a comment\n10 1 20 range title\n", " from a comment"},
      {"! Title:  kept blanks\n10 1 20\n", " kept blanks"},
      {"10 1 20\n", "unchanged"},                            // no title in the file
  };
  for (const auto& c : cases) {
    feed(c.head + counts(11));
    Diffraction_Pattern_Type p;
    // Set before the read, so the last case can show that a file without a title leaves the field
    // alone.
    p.title = "unchanged";
    Read_Pattern_FreeFormat(Unit, p);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.head << message();
    EXPECT_EQ(p.title, c.title) << c.head;
  }
}

TEST(FreeFormatFiles, SampleTemperature) {
  const struct {
    const char* line;
    float t;
  } cases[] = {
      {"TSAMP 300\n", 0.0f},          // a text line of two words
      {"TSAMP 300 K\n", 300.0f},      // three words
      {"! TSAMP 250\n", 250.0f},      // a comment line
      {"! TSAMP=250\n", 0.0f},        // the read fails
  };
  for (const auto& c : cases) {
    const Diffraction_Pattern_Type p = read_text(std::string(c.line) + "10 1 20\n" + counts(11));
    // A temperature that cannot be read is not a failure: "TSAMP=250" leaves t_sample at 0 and the
    // flag clear.
    ASSERT_FALSE(Pattern_Error_State.flag) << c.line << message();
    EXPECT_FLOAT_EQ(p.t_sample, c.t) << c.line;
  }
}

TEST(FreeFormatFiles, BankLineTakesThePlaceOfTheRange) {
  // Start and step in columns 47-90.
  std::string bank = "BANK 1 20 3 CONST";
  // Pads the line to 46 characters so that the start value appended next begins in column 47.
  bank.resize(46, ' ');
  bank += "1000.0 5.0 0 0";
  const Diffraction_Pattern_Type p = read_text("title\n" + bank + "\n" + counts(20));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 20);
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.step, 5.0f);
  // The end comes from the start, the step and the points: 1000 + 19 * 5 = 1095.
  EXPECT_FLOAT_EQ(p.xmax, 1095.0f);
  EXPECT_EQ(p.scat_var, "TOF");  // the end lies above 180
}

TEST(FreeFormatFiles, NegativeIntensityKeepsAPositiveVariance) {
  // The -5 goes in front of the first line of ten, so that line holds all 11 values the range asks
  // for.
  const Diffraction_Pattern_Type p = read_text("t\n10 1 20\n-5 " + counts(10));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.y[0], -5.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 5.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 1.0f);
}

TEST(FreeFormatFiles, FailuresNameTheLine) {
  const std::string eight = "a\nb\nc\nd\ne\nf\ng\nh\n10 1 20\n";
  const std::string seven_and_comments = "a\n!x\nb\n!y\nc\nd\ne\nf\ng\n10 1 20\n" + counts(11);
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"title\n! only comments\n", " End of file *.dat (line 3)"},
      {"title\n10 0 20\n", " Error in Intensity file, Step value was zero! (line 2)"},
      {"title\n10 -1 20\n", " Error in Intensity file, Step value was zero! (line 2)"},
      {eight, " Error on Intensity file, Number of Comment lines was exceeded ( > 7) ! (line 8)"},
      {"t\n10.0 0.05 10.4\n" + counts(9),
       " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! (line 2)"},
      {"t\n20 1 10\n" + counts(11), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! (line 2)"},
      {"t\n1 5 2\n" + counts(11), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! (line 2)"},
      {"t\nBANK x\n" + counts(11), " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! (line 2)"},
      // More points than the file can hold: refused before anything is allocated.
      {"t\n10 1.1e-6 180\n1 2 3\n", " Error in Intensity file, Problems reading 2Theta_ini, Step, 2Theta_end ! (line 2)"},
      {"t\n10 1 40\n" + counts(20), " Error in Intensity file, Number of intensities values is wrong!!"},
      {"t\n10 1 20\n" + counts(5) + "1 2 x 4 5 6\n", " Error in Intensity file, Number of intensities values is wrong!! (line 4)"},
      {"t\n10 1 20\n" + counts(10) + "NaN\n", " Error in Intensity file, Number of intensities values is wrong!!"},
      {"t\n10 1 20\n" + counts(10) + "1e999\n", " Error in Intensity file, Number of intensities values is wrong!!"},
  };
  for (const auto& c : cases) {
    const Diffraction_Pattern_Type p = read_text(c.text);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.text.substr(0, 40);
    EXPECT_EQ(message(), c.message) << c.text.substr(0, 40);
  }
  // Comment lines do not count among the seven text lines.
  read_text(seven_and_comments);
  // A clear flag here also shows that the reader drops the error left by the last failing case.
  EXPECT_FALSE(Pattern_Error_State.flag) << message();
  // The step error comes before any allocation.
  const Diffraction_Pattern_Type p = read_text("title\n10 0 20\n");
  EXPECT_FALSE(p.has_y);
}

TEST(FreeFormatFiles, WriterLayout) {
  // 25 points: the range line and three lines of 10, 10 and 5 intensities.
  Diffraction_Pattern_Type p = pattern(25, 10.0f, 0.05f);
  // Halves round away from zero: 12.5 is written as 13 and -12.5 as -13, while 12.49 gives 12.
  p.y[0] = 12.5f;
  p.y[1] = -12.5f;
  p.y[2] = 12.49f;
  p.y[3] = 123456789.0f;  // too wide for I8
  p.y[4] = 3.0e10f;       // beyond the int range
  p.title = "Sample  ";
  const std::string file = scratch("layout.dat");
  Write_Pattern_FreeFormat(file, p);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  const std::vector<std::string> lines = lines_of(file_text(file));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "      10.000000       0.050000      11.200000  Sample");
  // Ten fields of 8 columns with nothing between them. The two values that do not fit fill their
  // fields with asterisks, which run together as 16, and the fields after them keep their columns.
  EXPECT_EQ(lines[1], "      13     -13      12****************     105     106     107     108     109");
  EXPECT_EQ(lines[3], "     120     121     122     123     124");

  // Limits that select points 11 to 90 of 100.
  p = pattern(100, 1.0f, 1.0f);
  Write_Pattern_FreeFormat(file, p, std::nullopt, 10.5f, 90.0f);
  const std::vector<std::string> part = lines_of(file_text(file));
  // Points 11 to 90 are 80 intensities, so eight full lines follow the range line.
  ASSERT_EQ(part.size(), 9u);
  // The range line carries the limits of the points chosen, so the requested 10.5 appears as 11,
  // the first point at or above it.
  EXPECT_EQ(part[0].substr(0, 45), "      11.000000       1.000000      90.000000");
  EXPECT_EQ(part[1].substr(0, 8), "     110");
  EXPECT_EQ(part[8].substr(72), "     189");
}

TEST(FreeFormatFiles, MaskedPointsTakeTheMeanOfTheirNeighbours) {
  // The 999 at index 4 is an outlier between 40 and 60, so the mean of 50 cannot be mistaken for a
  // value left as it was. The other masked points are the two ends, which lack a neighbour on one
  // side.
  Diffraction_Pattern_Type p = pattern(11, 1.0f, 1.0f, {10, 20, 30, 40, 999, 60, 70, 80, 90, 100, 999});
  bool mask[11] = {true, false, false, false, true, false, false, false, false, false, true};
  const std::string file = scratch("masked.dat");
  Write_Pattern_FreeFormat(file, p, lib::Vector_View<const bool>(mask, 11));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.y[4], 50.0f);   // the record changes too
  EXPECT_FLOAT_EQ(p.y[0], 10.0f);   // the ends of the range never change
  EXPECT_FLOAT_EQ(p.y[10], 999.0f);
  // Column 32 is where the fifth field starts (4 * 8), so the file holds the mean too.
  EXPECT_EQ(lines_of(file_text(file))[1].substr(32, 8), "      50");
}

TEST(FreeFormatFiles, WrittenFileReadsBack) {
  Diffraction_Pattern_Type p = pattern(37, 5.0f, 0.02f);
  // Steps of 10.4 give fractional intensities, so the trip loses something that can be measured:
  // 1010.4 comes back as 1010.
  for (int i = 0; i < 37; ++i) p.y[static_cast<std::size_t>(i)] = 1000.0f + 10.4f * static_cast<float>(i);
  p.title = "Round trip";
  const std::string file = scratch("round_trip.dat");
  Write_Pattern_FreeFormat(file, p);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  open_for_reading(file);
  Diffraction_Pattern_Type q;
  Read_Pattern_FreeFormat(Unit, q);
  runtime::Close_Unit(Unit);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(q.npts, 37);
  EXPECT_FLOAT_EQ(q.xmin, 5.0f);
  EXPECT_FLOAT_EQ(q.step, 0.02f);
  // The end is written with six decimals, hence the tolerance of 1e-6.
  EXPECT_NEAR(q.xmax, p.x[36], 1e-6f);
  // The writer leaves two blanks after the end of the range and the reader skips just one of them,
  // so a title gains a blank on the way.
  EXPECT_EQ(q.title, " Round trip");  // one leading blank
  for (int i = 0; i < 37; ++i)
    EXPECT_FLOAT_EQ(q.y[static_cast<std::size_t>(i)], std::round(p.y[static_cast<std::size_t>(i)])) << i;
}
