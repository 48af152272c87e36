#include "library/diffraction_patterns/xydata_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "library/core/tests/reference_data.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"
#include "platform/runtime/edit_format.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

Diffraction_Pattern_Type read_text(std::string_view text, bool gr = false) {
  feed(text);
  Diffraction_Pattern_Type p;
  Read_Pattern_XYSigma(Unit, p, gr);
  return p;
}

// Data lines "x y sd" for x = x0, x0 + dx, ...
std::string points(int n, float x0 = 10.0f, float dx = 0.1f) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += std::to_string(x0 + dx * static_cast<float>(i)) + " " + std::to_string(100 + i) + " 10\n";
  return s;
}

std::vector<float> first(const std::vector<float>& v, std::size_t n) { return {v.begin(), v.begin() + n}; }

// Header lines, each followed by a NUL, as the reader gives them.
std::string nul_joined(std::initializer_list<const char*> lines) {
  std::string s;
  for (const char* l : lines) s += std::string(l) + '\0';
  return s;
}

}  // namespace

TEST(XYDataFiles, ShippedExampleReadsWhole) {
  open_for_reading(std::string(QV_SOURCE_DIR) + "/examples/rutile/rutile.dat");
  Diffraction_Pattern_Type p;
  Read_Pattern_XYSigma(Unit, p);
  runtime::Close_Unit(Unit);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 2801);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 150.0f);
  EXPECT_EQ(p.title, "Rutile TiO2, neutrons 1.5 A, simulated counts");
  // First and last lines: "10.0000 212 14.560", "150.0000 287 16.941".
  EXPECT_FLOAT_EQ(p.y[0], 212.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 14.560f * 14.560f);
  EXPECT_FLOAT_EQ(p.y[2800], 287.0f);
  EXPECT_FLOAT_EQ(p.sigma[2800], 16.941f * 16.941f);
  EXPECT_NEAR(p.step, 0.05f, 1e-5f);
  EXPECT_FALSE(p.constant_step);  // no INTER line
}

TEST(XYDataFiles, XydataHeaderKeywordsAndExtraCommentLines) {
  const std::string text =
      "XYDATA first line\n"
      "TITLE   Silicon standard\n"
      "# Legend_X: 2theta (degrees)\n"  // an extra header line: six lines after line 1
      "Scattering variable:   2theta\n"
      "# Legend_Y  Counts\n"
      "TEMP  295.5 ignored\n"
      "INTER 2.0 3.0 0 0.0 <- internal multipliers for X, Y-Sigma, Interpol, StepIn\n"
      "free text line\n" +
      points(3);
  feed(text);
  Diffraction_Pattern_Type p;
  p.constant_step = true;
  runtime::Fixed_Text<400> header;
  Read_Pattern_XYSigma(Unit, p, false, header.ref());
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Silicon standard");
  EXPECT_EQ(p.scat_var, "2theta");
  EXPECT_EQ(p.x_legend, "2theta (degrees)");
  EXPECT_EQ(p.y_legend, "Counts");
  EXPECT_FLOAT_EQ(p.t_sample, 295.5f);
  EXPECT_FLOAT_EQ(p.t_setting, 295.5f);
  EXPECT_FALSE(p.constant_step);  // Interpol 0
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.x[0], 20.0f);
  EXPECT_FLOAT_EQ(p.y[1], 303.0f);
  EXPECT_FLOAT_EQ(p.sigma[2], 900.0f);  // (10 * 3)^2
  EXPECT_FLOAT_EQ(p.y_calc[0], 0.0f);
  EXPECT_NEAR(p.step, 0.2f, 1e-6f);
  // Six header lines after line 1, each followed by a NUL.
  const std::string want = nul_joined({"TITLE   Silicon standard", "# Legend_X: 2theta (degrees)", "Scattering variable:   2theta",
                        "# Legend_Y  Counts", "TEMP  295.5 ignored",
                        "INTER 2.0 3.0 0 0.0 <- internal multipliers for X, Y-Sigma, Interpol, StepIn",
                        "free text line"});
  EXPECT_EQ(header.trimmed(), want);

  // A header text too short keeps what fits.
  feed(text);
  runtime::Fixed_Text<10> short_header;
  Read_Pattern_XYSigma(Unit, p, false, short_header.ref());
  EXPECT_EQ(short_header.view(), "TITLE   Si");
}

TEST(XYDataFiles, HeaderLinesAreCountedWhateverTheyHold) {
  // Three header lines: the first two data lines complete the five.
  const Diffraction_Pattern_Type p = read_text("XYDATA\nTITLE short\nTEMP 10\nINTER 1 1 0 0\n" + points(5));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.y[0], 102.0f);
}

TEST(XYDataFiles, VariancesFromTheColumns) {
  // Two columns: variance |y|. Three columns, one sd 0: that variance 1.0.
  Diffraction_Pattern_Type p = read_text("two columns\n1 -4\n2 9\n3 16\n");
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(first(p.sigma, 3), (std::vector<float>{4, 9, 16}));
  EXPECT_FLOAT_EQ(p.ymin, -4.0f);
  EXPECT_FLOAT_EQ(p.ymax, 16.0f);
  EXPECT_FALSE(p.sigma_given);
  p = read_text("three columns\n1 4 2\n2 9 0\n3 16 4 7.5\n");
  EXPECT_EQ(first(p.sigma, 3), (std::vector<float>{4, 1, 16}));
  EXPECT_FLOAT_EQ(p.y_calc[2], 7.5f);
  // A sigma column that is sqrt(y) exactly gives the variances y, as two
  // columns do: the record says they are the file's own.
  EXPECT_TRUE(p.sigma_given);
  p = read_text("sqrt(y)\n1 4 2\n2 9 3\n3 16 4\n");
  EXPECT_EQ(first(p.sigma, 3), (std::vector<float>{4, 9, 16}));
  EXPECT_TRUE(p.sigma_given);
  // A pattern divided by a monitor of 10^5 counts: standard deviations of
  // 10^-4 are its own, though their variances sum to less than 1e-6; a
  // point of it with none (0) gets 1.0, as in counts, and weighs nothing.
  p = read_text("per monitor\n1 0.0004 0.0002\n2 0.0009 0.0003\n3 0.0016 0\n4 0.0025 0.0005\n");
  ASSERT_EQ(p.npts, 4);
  EXPECT_TRUE(p.sigma_given);
  EXPECT_FLOAT_EQ(p.sigma[0], 4e-8f);
  EXPECT_FLOAT_EQ(p.sigma[1], 9e-8f);
  EXPECT_FLOAT_EQ(p.sigma[2], 1.0f);
  EXPECT_FLOAT_EQ(p.sigma[3], 2.5e-7f);
  // A column of zeros is none.
  p = read_text("zeros\n1 4 0\n2 -9 0\n");
  EXPECT_EQ(first(p.sigma, 2), (std::vector<float>{4, 9}));
  EXPECT_FALSE(p.sigma_given);
}

TEST(XYDataFiles, ZeroLineEndsTheDataFromTheEleventhPoint) {
  std::string fifth = "title\n" + points(4) + "0 0 0\n" + points(10, 20.0f);
  Diffraction_Pattern_Type p = read_text(fifth);
  EXPECT_EQ(p.npts, 15);
  EXPECT_FLOAT_EQ(p.x[4], 0.0f);
  std::string twelfth = "title\n" + points(11) + "0.0 0.0 0.0\n" + points(5, 30.0f);
  p = read_text(twelfth);
  EXPECT_EQ(p.npts, 11);
  EXPECT_NEAR(p.xmax, 11.0f, 1e-5f);
  // Signed as read: a negative intensity also ends the data.
  p = read_text("title\n" + points(11) + "0 -5 0\n" + points(2, 30.0f));
  EXPECT_EQ(p.npts, 11);
}

TEST(XYDataFiles, FreeHeaderRules) {
  runtime::Fixed_Text<200> header;
  feed("quartz scan\n"            // line 1: the title
       "  Legend_Y=Counts\n"
       "1.5\n"                    // one number: free text
       "! a comment\n"
       "  TITLE  Quartz\n"
       "10.0 100\n"
       "10.1 120\n");
  Diffraction_Pattern_Type p;
  Read_Pattern_XYSigma(Unit, p, false, header.ref());
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Quartz");
  EXPECT_EQ(p.y_legend, "Counts");
  ASSERT_EQ(p.npts, 2);
  EXPECT_FLOAT_EQ(p.x[0], 10.0f);
  EXPECT_EQ(header.trimmed(), nul_joined({"Legend_Y=Counts", "1.5", "! a comment", "TITLE  Quartz"}));
  // A first line of numbers is the first point of a file without a header
  // (a plain "x y" export), not its title.
  p = read_text("10.0 100\n10.1 120\n10.2 90\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.x[0], 10.0f);
  EXPECT_FLOAT_EQ(p.y[0], 100.0f);
  EXPECT_EQ(p.title.trimmed(), "");

  // Without a TITLE line, the whole first line is the title.
  p = read_text("   Counts of sample 3   \n10 1\n");
  EXPECT_EQ(p.title, "   Counts of sample 3");

  // A line that a list-directed read ends before two numbers (a slash, null
  // items) holds none: a header in a comment block, "/*" to "*/", as other
  // programs write their .xye files, is title and free text, and a lone
  // number before a slash is no point either.
  for (const char* text : {"/*\n# 2theta  I  esd\n*/\n10.0 100 10\n10.1 120 11\n",
                           "scan\n/\n5 /\n,,\n10.0 100 10\n10.1 120 11\n"}) {
    p = read_text(text);
    ASSERT_FALSE(Pattern_Error_State.flag) << text << message();
    ASSERT_EQ(p.npts, 2) << text;
    EXPECT_FLOAT_EQ(p.x[0], 10.0f) << text;
    EXPECT_FLOAT_EQ(p.sigma[1], 121.0f) << text;
  }
}

// Numbers parted by commas, as a mineral database writes its patterns (a
// header of "##" lines) and a spreadsheet saves them: read as blanks. A line
// of both a decimal comma and a decimal point stays an error.
TEST(XYDataFiles, CommaSeparatedLines) {
  Diffraction_Pattern_Type p = read_text("##NAMES=Quartz\n##RRUFFID=R040031\n5.0000, 15.37\n5.0100, 15.42\n"
                                         "5.0200,15.50\n##END=\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(first(p.x, 3), (std::vector<float>{5.0f, 5.01f, 5.02f}));
  EXPECT_EQ(first(p.y, 3), (std::vector<float>{15.37f, 15.42f, 15.5f}));
  EXPECT_FALSE(p.sigma_given);
  p = read_text("1.000000e+01,3.2e+02,1.8e+01\n1.005e+01,3.3e+02,1.9e+01\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 2);
  EXPECT_FLOAT_EQ(p.y[1], 330.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 361.0f);
  EXPECT_TRUE(p.sigma_given);
  p = read_text("10.0000,394\n10.0200,402\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(first(p.y, 2), (std::vector<float>{394, 402}));
  for (const char* text : {"t\n10,05 12.3\n", "t\n10.1 2,5\n", "t\n10.0, 123.4,\n", "t\n10,5,123\n"}) {
    p = read_text(text);
    EXPECT_TRUE(Pattern_Error_State.flag) << text;
    EXPECT_EQ(message(), " Error reading X,Y, Sigma Ycalc in profile DATA file (line 2)") << text;
  }
  // Two commas together are a null item, no data line.
  p = read_text("t\n10.0,,123.4\n");
  EXPECT_EQ(message(), " Error reading a profile DATA file of XYSigma format (line 3)");
}

// Numbers parted by semicolons, as a spreadsheet saves them where the
// comma is the decimal mark, under a row of column titles: each comma of a
// number is its decimal point. They were refused: the header ran to the end
// of the file. A field with a comma and a point, or an empty one inside the
// line, stays an error; a line that starts with a semicolon is a comment.
TEST(XYDataFiles, SemicolonSeparatedLines) {
  for (const char* text : {"2Theta;Intensity\r\n10,0000;394\r\n10,0200;402,5\r\n10,0400;399\r\n",
                           "; exported\n10.0000;394\n10.0200 ; 402.5;\n10.0400;399\n",
                           "10,0000;394;19,85\n10,0200;402,5;20,06\n10,0400;399;19,97\n"}) {
    Diffraction_Pattern_Type p = read_text(text);
    ASSERT_FALSE(Pattern_Error_State.flag) << text << message();
    ASSERT_EQ(p.npts, 3) << text;
    EXPECT_EQ(first(p.x, 3), (std::vector<float>{10.0f, 10.02f, 10.04f})) << text;
    EXPECT_EQ(first(p.y, 3), (std::vector<float>{394, 402.5f, 399})) << text;
  }
  EXPECT_FLOAT_EQ(read_text("10,0000;394;19,85\n10,0200;402,5;20,06\n").sigma[1], 20.06f * 20.06f);
  for (const char* text : {"t\n10,000.5;394\n", "t\n10.0;;394\n", "t\n10,0,0;394\n"}) {
    read_text(text);
    EXPECT_TRUE(Pattern_Error_State.flag) << text;
  }
  const struct { const char* in; const char* out; } lines[] = {
      {"10,5;123", "10.5 123"}, {" 10.5 ; 123 ;", "10.5 123"}, {"1e+01;2,5E+02", "1e+01 2.5E+02"},
      {"; 10;20", "; 10;20"},   {"10,5;x", "10,5;x"},            {"10.5,123.0", "10.5 123.0"},
      {"10;", "10;"},           {"10,05 123,4", "10.05 123.4"},  {"30,0000\t57", "30.0000\t57"},
      {"-1,5E-02 7", "-1.5E-02 7"}, {"10,05 12.3", "10,05 12.3"},  {"10,5,123", "10,5,123"},
      {"10, 5", "10, 5"},         {"1,2,3 4", "1,2,3 4"},
  };
  for (const auto& l : lines) {
    std::string s = l.in;
    Separators_As_Blanks(s);
    EXPECT_EQ(s, l.out) << l.in;
  }
}

// Numbers parted by blanks or tabs whose decimal mark is the comma, as
// programs write them where the comma is the decimal mark, under a row of
// column titles: each comma a decimal point. They were refused at the first
// point.
TEST(XYDataFiles, DecimalCommaLines) {
  Diffraction_Pattern_Type p = read_text("2Theta\tIntensity\r\n10,0000\t394\r\n10,0200\t402,5\r\n10,0400\t399\r\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(first(p.x, 3), (std::vector<float>{10.0f, 10.02f, 10.04f}));
  EXPECT_EQ(first(p.y, 3), (std::vector<float>{394, 402.5f, 399}));
  p = read_text("10,0000 394 19,85\n10,0200 402,5 20,06\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.sigma[1], 20.06f * 20.06f);
}

// A scan written from high angle to low reads as the same points in
// increasing order (it was refused: "xmin value >= xmax value"); points
// that fall and then rise are kept as the file gives them, for the
// plotter's checks to refuse.
TEST(XYDataFiles, FallingAbscissaeAreTurned) {
  Diffraction_Pattern_Type p = read_text("# reverse scan\n20.04 130 11\n20.02 99 10\n20.00 101 10.5\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_EQ(first(p.x, 3), (std::vector<float>{20.0f, 20.02f, 20.04f}));
  EXPECT_EQ(first(p.y, 3), (std::vector<float>{101, 99, 130}));
  EXPECT_FLOAT_EQ(p.sigma[0], 10.5f * 10.5f);
  EXPECT_FLOAT_EQ(p.xmin, 20.0f);
  EXPECT_FLOAT_EQ(p.xmax, 20.04f);
  EXPECT_NEAR(p.step, 0.02f, 1e-6f);
  p = read_text("20.04 130\n20.00 101\n20.02 99\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(first(p.x, 3), (std::vector<float>{20.04f, 20.0f, 20.02f}));
}

TEST(XYDataFiles, InterLineMultipliersAndModes) {
  const struct {
    const char* inter;
    bool constant_before, constant_after;
    float mult_x, mult_y;
  } cases[] = {
      {"INTER -1 0 0 0", true, false, 1, 1},          // multipliers of 0 or less become 1
      {"INTER 2 0.5 2 0.1", false, true, 2, 0.5f},    // Interpol 2: constant step, points kept
      {"INTER 1 1", true, false, 1, 1},               // missing values read as 0
  };
  for (const auto& c : cases) {
    feed(std::string("XYDATA\nT\nT\nT\nT\n") + c.inter + "\n" + points(3));
    Diffraction_Pattern_Type p;
    p.constant_step = c.constant_before;
    Read_Pattern_XYSigma(Unit, p);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.inter << ": " << message();
    EXPECT_EQ(p.constant_step, c.constant_after) << c.inter;
    ASSERT_EQ(p.npts, 3) << c.inter;
    EXPECT_FLOAT_EQ(p.x[0], 10.0f * c.mult_x) << c.inter;
    EXPECT_FLOAT_EQ(p.y[2], 102.0f * c.mult_y) << c.inter;
    EXPECT_FLOAT_EQ(p.sigma[0], 100.0f * c.mult_y * c.mult_y) << c.inter;
  }
}

TEST(XYDataFiles, ResamplingOntoTheStepIn) {
  // 101 points from 10 to 20 under INTER 1 1 1 0.05: with 250 lines in the
  // file the 201 new points fit; with 150 lines they do not, and the points
  // are resampled at their own mean spacing.
  const test_data::Reference ref("xydata_resampling.txt");
  const auto big = ref["resampled_y"].floats();
  const auto big_sigma = ref["resampled_sigma"].floats();
  const auto small = ref["kept_y"].floats();
  for (const char* name : {"resample_250_lines.xy", "resample_150_lines.xy"}) {
    open_for_reading(data_file(name));
    Diffraction_Pattern_Type p;
    Read_Pattern_XYSigma(Unit, p);
    runtime::Close_Unit(Unit);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_TRUE(p.constant_step);
    const bool fits = std::string(name).find("250") != std::string::npos;
    const std::vector<float>& want = fits ? big : small;
    ASSERT_EQ(p.npts, static_cast<int>(want.size())) << name;
    EXPECT_NEAR(p.step, fits ? 0.05f : 0.1f, 1e-6f) << name;
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_NEAR(p.xmax, 20.0f, 2e-5f) << name;
    for (int i = 0; i < p.npts; ++i) {
      const auto k = static_cast<std::size_t>(i);
      EXPECT_NEAR(p.y[k], want[k], 1e-5f * std::fabs(want[k])) << name << " point " << i + 1;
      EXPECT_FLOAT_EQ(p.x[k], p.xmin + static_cast<float>(i) * p.step) << name;
      if (fits) {
        EXPECT_NEAR(p.sigma[k], big_sigma[k], 1e-5f * big_sigma[k]) << name << " point " << i + 1;
      }
    }
  }
}

TEST(XYDataFiles, PairDistributionVariant) {
  const std::string four =
      "# PDF from a simulation\n"
      "# title= Nickel G(r)\n"
      "#L r(A)  G(r)  dr  dG(r)\n"
      "1.00 0.5 0.01 0.2\n"
      "1.01 0.7 0.01 0.3\n"
      "1.02 -0.4 0.01 0.1\n";
  feed(four);
  Diffraction_Pattern_Type p;
  p.constant_step = true;
  runtime::Fixed_Text<200> header;
  Read_Pattern_XYSigma(Unit, p, true, header.ref());
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Nickel G(r)");
  EXPECT_EQ(p.scat_var, "Distance");
  EXPECT_EQ(p.x_legend, "Distance R(Angstroms)");
  EXPECT_EQ(p.y_legend, "G(R)x1000");
  EXPECT_TRUE(p.constant_step);  // never touched by this variant
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.sigma[0], 0.2f * 0.2f);
  EXPECT_FLOAT_EQ(p.sigma[1], 0.3f * 0.3f);
  EXPECT_FLOAT_EQ(p.y[2], -0.4f);
  EXPECT_EQ(header.trimmed(), nul_joined({"# PDF from a simulation", "# title= Nickel G(r)", "#L r(A)  G(r)  dr  dG(r)"}));

  // Two columns: the variance is |G(r)|. Without "#L r(A)" only line 1 is header.
  p = read_text("title= two columns\n1.0 0.5\n1.1 -0.25\n", true);
  ASSERT_EQ(p.npts, 2);
  EXPECT_EQ(p.title, "two columns");
  EXPECT_EQ(first(p.sigma, 2), (std::vector<float>{0.5f, 0.25f}));

  // PDFgetX3's layout: its settings, "#### start data" and a column-label
  // line that names r in TeX, then r and G(r). Before, the settings were
  // read as data: " Error reading X,Y, Sigma Ycalc in profile DATA file".
  for (const char* start : {"#### start data\n#S 1\n#L r($\\AA$)  G($\\AA^{-2}$)\n", "#### start data\n"}) {
    SCOPED_TRACE(start);
    p = read_text(std::string("[DEFAULT]\n\nversion = 2.1.1\n\n# input and output specifications\n"
                              "dataformat = QA\ninputfile = ni.chi\noutputtype = gr\nqmax = 24\nrstep = 0.01\n\n") +
                      start + "0 0\n0.01 0.0251\n0.02 -0.05\n",
                  true);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    ASSERT_EQ(p.npts, 3);
    EXPECT_EQ(first(p.y, 3), (std::vector<float>{0.0f, 0.0251f, -0.05f}));
    EXPECT_FLOAT_EQ(p.xmax, 0.02f);
  }
}

TEST(XYDataFiles, FailuresNameTheLine) {
  const std::string data11 = points(11);
  const std::string longline(1000000, '7');
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", " Error in Intensity/Profile file, Number of points negative or zero!"},
      {"XYDATA\nTITLE a\nTEMP 1\n", " Error reading a profile DATA file of XYSigma format (line 4)"},
      {"only a title\n! and a comment\n", " Error reading a profile DATA file of XYSigma format (line 3)"},
      {"XYDATA\nT\nT\nT\nINTER1 1 0 0\nT\n" + data11, " Error reading (line 5)"},
      {"XYDATA\nT\nT\nT\nINTER 1 1 1 0.0\nT\n" + data11, " Error reading (line 5)"},
      {"XYDATA\nT\nT\nT\nINTER 1 1 3 -0.1\nT\n" + data11, " Error reading (line 5)"},
      {"XYDATA\nT\nT\nT\nINTER 1e999 1 0 0\nT\n" + data11, " Error reading (line 5)"},
      {"title\n10 1 1\n\n! c\n10.1 2,5\n", " Error reading X,Y, Sigma Ycalc in profile DATA file (line 5)"},
      {"title\n10 1 1\n10.1 2 nan\n", " Error reading X,Y, Sigma Ycalc in profile DATA file (line 3)"},
      {"title\n10 1 1\n10.1 1e999 1\n", " Error in Intensity file, check your instr parameter! (line 3)"},
      {"title\n10 1 1\n10.1 1 1e30\n", " Error in Intensity file, check your instr parameter! (line 3)"},
      // Splines through abscissae that do not increase.
      {"XYDATA\nT\nT\nT\nT\nINTER 1 1 1 0.1\n10 1 1\n12 2 1\n11 3 1\n", " Error in Intensity file, check your instr parameter!"},
      {std::string("title\n10 1 1\n10.1 2\0 1\n", 24), " Error reading X,Y, Sigma Ycalc in profile DATA file (line 3)"},
      {"title\n10 1 1\n" + longline + "x\n", " Error in Intensity file, check your instr parameter! (line 3)"},
  };
  for (const auto& c : cases) {
    const Diffraction_Pattern_Type p = read_text(c.text);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.text.substr(0, 60);
    EXPECT_EQ(message(), c.message) << c.text.substr(0, 60);
  }
}

TEST(XYDataFiles, BinaryFileIsRefused) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 131 + 7) % 256);
  read_text(bytes);
  EXPECT_TRUE(Pattern_Error_State.flag);
}

namespace {

// A pattern of n points from x0 at `step`, with variances.
Diffraction_Pattern_Type written_pattern(int n, float x0, float step, const char* scat_var) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, n);
  p.title = "Garnet, 300 K";
  p.kind = "neutrons_cw";
  p.scat_var = scat_var;
  p.instrument = "D2B";
  p.wave = {1.594f, 1.6f, 0.5f, 0, 0};
  p.t_sample = 300.25f;
  p.t_setting = 299.0f;
  p.monitor = 12345.67f;
  p.step = step;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    p.x[k] = x0 + step * static_cast<float>(i);
    p.y[k] = 1000.0f + 250.0f * std::sin(0.3f * static_cast<float>(i));
    p.sigma[k] = p.y[k] * 0.97f;
  }
  p.xmin = p.x.front();
  p.xmax = p.x.back();
  return p;
}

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

// The five decimals of (3F14.5).
float written(float v) { return std::stof(runtime::Format_Text("(f14.5)", {v})); }

}  // namespace

TEST(XYDataWriter, HeaderLines) {
  const struct {
    const char* scat_var;
    const char* line4;
  } cases[] = {
      {"2theta", "FILE: %   Wavelengths:   1.59400  1.60000  0.50000"},
      {"TOF", "FILE: %   TOF Dtt1, Dtt2:   1.59400  1.60000"},
      {"", "FILE: %"},
  };
  const std::string file = scratch("header.xy");
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = written_pattern(10, 10.0f, 0.05f, c.scat_var);
    p.constant_step = std::string(c.scat_var) == "2theta";
    Write_Pattern_XYSigma(file + "  ", p);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    const std::vector<std::string> l = lines_of(file_text(file));
    ASSERT_EQ(l.size(), 19u) << c.scat_var;
    EXPECT_EQ(l[0], "XYDATA");
    EXPECT_EQ(l[1], "TITLE Garnet, 300 K");
    EXPECT_EQ(l[2], "COND: neutrons_cw-" + std::string(c.scat_var) + "-D2B");
    std::string want4 = c.line4;
    want4.replace(want4.find('%'), 1, file);
    EXPECT_EQ(l[3], want4);
    EXPECT_EQ(l[4], "TEMP   300.250   299.000");
    EXPECT_EQ(l[5], p.constant_step
                        ? "INTER   1.0000  1.0000  2 0.05000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn"
                        : "INTER   1.0000  1.0000  0 0.00000 <- internal multipliers for X, Y-Sigma, Interpol, StepIn");
    EXPECT_EQ(l[6], "! MONITOR & N POINTS     12345.67      10");
    EXPECT_EQ(l[7], "! Scatt. Var., Profile Intensity, Standard Deviation ");
    EXPECT_EQ(l[8], "!     " + (std::string(c.scat_var) + "          ").substr(0, 10) + "        Y          Sigma ");
    EXPECT_EQ(l[9], runtime::Format_Text("(3f14.5)", {p.x[0], p.y[0], std::sqrt(p.sigma[0])}));
  }
}

TEST(XYDataWriter, ExcludedPointsOfTheRange) {
  // Points 3 and 7 of 10 flagged. Without limits: eight point lines. With
  // limits selecting points 1 to 5: four lines, and the count and the list
  // name only the points of the range.
  bool mask[10] = {false, false, true, false, false, false, true, false, false, false};
  const lib::Vector_View<const bool> flags(mask, 10);
  const std::string file = scratch("masked.xy");
  const struct {
    std::optional<float> xmax;
    const char* count_line;
    const char* list;
    std::size_t point_lines;
  } cases[] = {
      {std::nullopt, "! MONITOR & N POINTS     12345.67       8", "! Excluded points (absent in the file):     3     7", 8},
      {10.2f, "! MONITOR & N POINTS     12345.67       4", "! Excluded points (absent in the file):     3", 4},
  };
  for (const auto& c : cases) {
    const Diffraction_Pattern_Type p = written_pattern(10, 10.0f, 0.05f, "2theta");
    Write_Pattern_XYSigma(file, p, flags, std::nullopt, c.xmax);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    const std::vector<std::string> l = lines_of(file_text(file));
    EXPECT_EQ(l[6], c.count_line);
    EXPECT_EQ(l[8], c.list);
    EXPECT_EQ(l.size(), 10u + c.point_lines);
    EXPECT_EQ(l[12].substr(0, 14), runtime::Format_Text("(f14.5)", {p.x[3]}));  // point 3 left out
  }
  // The list keeps at most 256 characters: 42 fields of six.
  bool all[100];
  std::fill(std::begin(all), std::end(all), true);
  const Diffraction_Pattern_Type p = written_pattern(100, 10.0f, 0.05f, "2theta");
  Write_Pattern_XYSigma(file, p, lib::Vector_View<const bool>(all, 100));
  const std::vector<std::string> l = lines_of(file_text(file));
  EXPECT_EQ(l[8].size(), std::string("! Excluded points (absent in the file):").size() + 42 * 6);
  EXPECT_EQ(l.size(), 10u);
}

TEST(XYDataWriter, WrittenFilesReadBack) {
  const std::string file = scratch("round_trip.xy");
  bool mask[40] = {};
  mask[4] = mask[20] = true;
  const struct {
    const char* what;
    float x0, step;
    const char* scat_var;
    bool constant;
    bool masked;
    std::optional<float> xmin, xmax;
    float scale = 1.0f;
  } cases[] = {
      {"constant-step 2theta", 10.0f, 0.05f, "2theta", true, false, std::nullopt, std::nullopt},
      {"TOF, no constant step", 1000.0f, 7.5f, "TOF", false, false, std::nullopt, std::nullopt},
      {"masked, with limits", 10.0f, 0.05f, "2theta", true, true, 10.09f, 11.46f},
      // Counts per monitor count (a monitor of 10^6): intensities of 10^-3
      // and deviations of 3*10^-5 keep four figures at least, where F14.5
      // wrote them as 0.00100 and 0.00003.
      {"per monitor", 10.0f, 0.05f, "2theta", true, false, std::nullopt, std::nullopt, 1e-6f},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = written_pattern(40, c.x0, c.step, c.scat_var);
    for (float& y : p.y) y *= c.scale;
    for (float& v : p.sigma) v *= c.scale * c.scale;
    Diffraction_Pattern_Type w = p;
    w.constant_step = c.constant;
    if (c.masked)
      Write_Pattern_XYSigma(file, w, lib::Vector_View<const bool>(mask, 40), c.xmin, c.xmax);
    else
      Write_Pattern_XYSigma(file, w);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.what << ": " << message();
    open_for_reading(file);
    Diffraction_Pattern_Type q;
    q.constant_step = !c.constant;
    Read_Pattern_XYSigma(Unit, q);
    runtime::Close_Unit(Unit);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.what << ": " << message();
    EXPECT_EQ(q.title, "Garnet, 300 K") << c.what;
    EXPECT_FLOAT_EQ(q.t_sample, 300.25f) << c.what;
    EXPECT_FLOAT_EQ(q.t_setting, 300.25f) << c.what;  // the reader sets both from TEMP
    EXPECT_EQ(q.monitor, 0.0f) << c.what;              // the monitor is on a comment line
    EXPECT_TRUE(q.scat_var.is_blank()) << c.what;
    EXPECT_EQ(q.constant_step, c.constant) << c.what;
    // The points written: the range 3..30 without points 5 and 21, or all.
    std::vector<int> kept;
    for (int i = 1; i <= 40; ++i)
      if (!c.masked || (i >= 3 && i <= 30 && !mask[i - 1])) kept.push_back(i);
    ASSERT_EQ(q.npts, static_cast<int>(kept.size())) << c.what;
    for (std::size_t k = 0; k < kept.size(); ++k) {
      const auto i = static_cast<std::size_t>(kept[k] - 1);
      EXPECT_FLOAT_EQ(q.x[k], written(p.x[i])) << c.what << " " << kept[k];
      if (c.scale != 1.0f) {
        EXPECT_NEAR(q.y[k], p.y[i], 5e-4f * p.y[i]) << c.what << " " << kept[k];
        EXPECT_NEAR(q.sigma[k], p.sigma[i], 1e-3f * p.sigma[i]) << c.what << " " << kept[k];
        continue;
      }
      EXPECT_FLOAT_EQ(q.y[k], written(p.y[i])) << c.what << " " << kept[k];
      const float sd = written(std::sqrt(p.sigma[i]));
      EXPECT_FLOAT_EQ(q.sigma[k], sd * sd) << c.what << " " << kept[k];
    }
  }
}
