// The laboratory formats: Socabim UXD, PANalytical CSV, JCP, UDF and XRDML.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/socabim_files.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

using Reader = void (*)(int, Diffraction_Pattern_Type&);

Diffraction_Pattern_Type read_text(Reader reader, std::string_view text, int npts = 0) {
  feed(text);
  Diffraction_Pattern_Type p;
  p.npts = npts;
  p.title = "kept title";
  reader(Unit, p);
  return p;
}

std::vector<float> ys(const Diffraction_Pattern_Type& p) { return {p.y.begin(), p.y.begin() + p.npts}; }

}  // namespace

TEST(SocabimFiles, KeywordsSectionsAndSeparators) {
  const std::string head = "; comment\n_2THETA=10.00\n_STEPSIZE=0.02\n_WL1=1.5406\n_WL2 =1.5444\n_WLRATIO=0.5\n"
                           "_stepsize=9\n";
  // Blank-separated counts into a record of no points: 7501 allocated first.
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Socabim, head + "_COUNTS\n 100 200 -300\n\n 400\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "kept title");
  EXPECT_EQ(ys(p), (std::vector<float>{100, 200, -300, 400}));
  EXPECT_FLOAT_EQ(p.sigma[2], 300.0f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.02f);
  EXPECT_FLOAT_EQ(p.xmax, 10.06f);
  EXPECT_FLOAT_EQ(p.x[3], 10.06f);
  EXPECT_FLOAT_EQ(p.wave[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.wave[1], 1.5444f);
  EXPECT_FLOAT_EQ(p.wave[2], 0.5f);

  const struct {
    std::string body;
    std::vector<float> want;
    float sigma0;
  } cases[] = {
      {"_STEPTIME=2.0\n_CPS\n100\n50\n", {100, 50}, 50.0f},
      {"_CPS\n100\n50\n", {100, 50}, 100.0f},  // no step time: 1 s
      {"_2THETACOUNTS\n9.00;10\n9.02;20\n", {10, 20}, 10.0f},
      {"_2THETACOUNTS\n9.00\t1\t2\t3\t4\n9.08\t5\t6\t7\t8\n", {1, 2, 3, 4, 5, 6, 7, 8}, 1.0f},
      {"_STEPTIME=4\n_2THETACPS\n9.00, 8, 12\n", {8, 12}, 2.0f},
      {"_COUNTS\n1;\n2;\n", {1, 2}, 1.0f},                 // one separator, no 2theta
      {"_COUNTS\n1;2;3;\n4;5;6\n", {1, 2, 3, 4, 5, 6}, 1.0f},  // a trailing separator is no value
      {"_COUNTS\n1 2 3\n4 x 6\n7\n", {1, 2, 3, 4}, 1.0f},  // an unreadable value ends the data
      {"_2THETACOUNTS\n9.0 1\n_END\n", {1}, 1.0f},
      {"_STEPSIZE=\n_STEPTIME=abc\n_CPS\n3\n", {3}, 3.0f},
  };
  for (const auto& c : cases) {
    p = read_text(Read_Pattern_Socabim, head + c.body);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.body << message();
    EXPECT_EQ(ys(p), c.want) << c.body;
    EXPECT_FLOAT_EQ(p.sigma[0], c.sigma0) << c.body;
    EXPECT_FLOAT_EQ(p.x[1 % p.npts], 10.0f + 0.02f * static_cast<float>(1 % p.npts)) << c.body;
  }
  // More intensities than _STEPCOUNT announced: the arrays grow.
  std::string many = "_STEPCOUNT=3\n_COUNTS\n";
  for (int i = 0; i < 50; ++i) many += std::to_string(i) + " ";
  p = read_text(Read_Pattern_Socabim, head + many + "\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 50);
  EXPECT_EQ(p.y[49], 49.0f);
  EXPECT_GE(p.x.size(), 50u);
  EXPECT_GE(p.status.size(), 50u);

  const struct {
    std::string file;
    const char* want;
  } failures[] = {
      {head, " Error on Socabim UXD Intensity file, check your mode parameter! (line 8)"},
      {"_COUNTS\n1\n", " Error in Intensity file, Number of points negative or zero! (line 1)"},
      {"_STEPSIZE=0.02\n_2THETA=170\n_COUNTS\n1\n", " Error on Socabim UXD Intensity file, check your instr parameter! (line 3)"},
      {head + "_COUNTS\n\n", " Error on Socabim UXD Intensity file, check your instr parameter! (line 10)"},
      {head + "_STEPCOUNT=100000\n_COUNTS\n1\n", " Error in Intensity file, Number of points negative or zero! (line 9)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Socabim, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

TEST(SocabimFiles, TwoThetaColumnGivesWhatTheHeaderLeavesOut) {
  // Without "_STEPSIZE" every point had failed, or stood at the step the
  // record held; without "_START" the scan began at the record's xmin.
  const struct {
    std::string file;
    float xmin, step;
    int npts;
  } cases[] = {
      {"_2THETACOUNTS\n20.0000\t5\n20.0102\t6\n20.0204\t7\n", 20.0f, 0.0102f, 3},
      {"_START=19.99\n_2THETACOUNTS\n20.0000 5\n20.0102 6\n", 19.99f, 0.0102f, 2},  // the header's start wins
      {"_STEPSIZE=0.01\n_2THETACPS\n20.00, 5, 6\n20.02, 7, 8\n", 20.0f, 0.01f, 4},   // and its step
      {"_2THETACOUNTS\n20.00 1 2 3 4\n20.08 5 6 7 8\n_END\n", 20.0f, 0.02f, 8},      // four counts a line
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = read_text(Read_Pattern_Socabim, "; no range keys\n" + c.file);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.file << message();
    EXPECT_EQ(p.npts, c.npts) << c.file;
    EXPECT_FLOAT_EQ(p.xmin, c.xmin) << c.file;
    // The angles are single reals: near 20 degrees they hold 2e-6.
    EXPECT_NEAR(p.step, c.step, 1e-6) << c.file;
    EXPECT_NEAR(p.x[1], c.xmin + c.step, 2e-6) << c.file;
    EXPECT_NEAR(p.xmax, c.xmin + static_cast<float>(c.npts - 1) * c.step, 4e-6) << c.file;
  }
  // One line of several counts gives no step.
  read_text(Read_Pattern_Socabim, "_2THETACOUNTS\n20.00 1 2 3\n");
  EXPECT_EQ(message(), " Error in Intensity file, Number of points negative or zero! (line 2)");
}

TEST(PanalyticalCsvFiles, KeysScanPointsAndShortData) {
  const std::string head =
      "Title 1,Quartz scan\nK-Alpha1 wavelength,1.5406\nK-Alpha2 wavelength,1.5444\nRatio K-Alpha2/K-Alpha1,0.5\n"
      "Data angle range,10.0000,10.0600\nScan step size,0.02\nno. of points,7\n";
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_CSV,
                                         head + "No. of points,4\n[Scan points]\nAngle,Intensity\n"
                                                "10.00,100\n10.02 200\n10.05,-300\n10.06,400\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Quartz scan");
  EXPECT_FLOAT_EQ(p.wave[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.wave[2], 0.5f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 10.06f);
  EXPECT_FLOAT_EQ(p.step, 0.02f);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(ys(p), (std::vector<float>{100, 200, -300, 400}));
  EXPECT_FLOAT_EQ(p.x[2], 10.05f);  // the file's own abscissae
  EXPECT_FLOAT_EQ(p.sigma[2], 300.0f);
  // Fewer lines than announced, or an unreadable angle or intensity: the points before it.
  for (const char* data : {"10.00,1\n10.02,2\n", "10.00,1\n10.02,2\nx,3\n10.06,4\n", "10.00,1\n10.02,2\n10.04,z\n"}) {
    p = read_text(Read_Pattern_Panalytical_CSV, head + "No. of points,4\n[Scan points]\nAngle,Intensity\n" + data +
                                                     std::string(40, ' ') + "\n");
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_EQ(ys(p), (std::vector<float>{1, 2})) << data;
  }
  read_text(Read_Pattern_Panalytical_CSV, head + "[Scan points]\n");
  EXPECT_EQ(message(), " Error reading a profile CSV-DATA file: end of file (line 9)");
  read_text(Read_Pattern_Panalytical_CSV, head + "No. of points,0\n[Scan points]\nAngle\n10,1\n");
  EXPECT_EQ(message(), " Error in (Csv)Intensity file, Number of points negative or zero! (line 10)");
  read_text(Read_Pattern_Panalytical_CSV, head + "No. of points,400000\n[Scan points]\nAngle\n10,1\n");
  EXPECT_EQ(message(), " Error in (Csv)Intensity file, Number of points negative or zero! (line 10)");
}

// Blank lines among the data lines are passed over; data that give no
// point at all are an error that names the line where they end. Before, a
// blank line right after the column headings ended the data there, and the
// file read as a pattern of no points without a word.
TEST(PanalyticalCsvFiles, BlankLinesAmongThePoints) {
  const std::string head = "Title 1,Q\nNo. of points,2\n[Scan points]\nAngle,Intensity\n";
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"a blank line after the headings", head + "\n10.00,5\n10.02,6\n"},
      {"CR LF lines, an empty one after the headings",
       "Title 1,Q\r\nNo. of points,2\r\n[Scan points]\r\nAngle,Intensity\r\n\r\n10.00,5\r\n10.02,6\r\n"},
      {"blanks and a tab between two points", head + "10.00,5\n  \t \n10.02,6\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_CSV, c.file);
    EXPECT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_EQ(ys(p), (std::vector<float>{5, 6}));
    EXPECT_FLOAT_EQ(p.x[1], 10.02f);
    EXPECT_EQ(p.ymin, 5.0f);
  }
  const std::string err = " Error reading a profile CSV-DATA file: no point read";
  const struct {
    std::string file;
    std::string want;
  } failures[] = {
      {head, err + " (line 5)"},
      {head + "\n\n", err + " (line 7)"},
      {head + "x,5\n10.02,6\n", err + " (line 5)"},
      {head + "\n[End]\n", err + " (line 6)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Panalytical_CSV, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

// Lines ended by CR CR LF (a file converted twice) read as lines; a field of
// carriage returns alone is no number and ends the points there.
// HighScore's export names its own header keys (units in brackets) and
// gives no "No. of points": the points run to the end of the data and give
// the range and the step, and its wavelength keys give the wavelengths.
// Before, the file was refused ("Number of points negative or zero!").
TEST(PanalyticalCsvFiles, HighScoreExportWithoutACount) {
  const std::string head = "[Measurement conditions]\r\nFile name,\"C:\\XRD\\s1.xrdml\"\r\n"
                           "Start position [\xc2\xb0" "2Th.],10.0000\r\nStep size [\xc2\xb0" "2Th.],0.0200\r\n"
                           "Anode material,\"Co\"\r\nK-Alpha1 [\xc3\x85],1.78901\r\nK-Alpha2 [\xc5],1.79290\r\n"
                           "K-Beta [\xc3\x85],1.62083\r\nK-A2 / K-A1 Ratio,0.50000\r\n\r\n[Scan points]\r\nAngle,Intensity\r\n"
                           "10.0000,153.00\r\n10.0200,160.00\r\n10.0400,170.50\r\n10.0600,250.00\r\n";
  for (const std::string& tail : {std::string(), std::string("\r\n"), std::string("[End]\r\n")}) {
    SCOPED_TRACE(tail);
    const Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_CSV, head + tail);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_EQ(ys(p), (std::vector<float>{153, 160, 170.5f, 250}));
    EXPECT_FLOAT_EQ(p.xmin, 10.0f);
    EXPECT_FLOAT_EQ(p.xmax, 10.06f);
    EXPECT_NEAR(p.step, 0.02f, 1e-6f);
    EXPECT_FLOAT_EQ(p.sigma[2], 170.5f);
    // Its wavelengths and their ratio, the unit's sign in UTF-8 or Latin-1;
    // before, a pattern of Co radiation kept no wavelength.
    EXPECT_FLOAT_EQ(p.wave[0], 1.78901f);
    EXPECT_FLOAT_EQ(p.wave[1], 1.79290f);
    EXPECT_FLOAT_EQ(p.wave[2], 0.5f);
  }
  // The header's range and step, when given, are kept as they are.
  const Diffraction_Pattern_Type p = read_text(
      Read_Pattern_Panalytical_CSV, "Data angle range,9.0,11.0\nScan step size,0.5\n[Scan points]\nAngle\n10,1\n10.5,2\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.xmin, 9.0f);
  EXPECT_FLOAT_EQ(p.step, 0.5f);
  EXPECT_EQ(p.npts, 2);
}

TEST(PanalyticalCsvFiles, CarriageReturnsBeforeTheLineEnd) {
  const std::string head = "Title 1,Quartz scan\r\r\nData angle range,10.0000,10.0600\r\r\nScan step size,0.02\r\r\n"
                           "No. of points,4\r\r\n[Scan points]\r\r\nAngle,Intensity\r\r\n";
  Diffraction_Pattern_Type p =
      read_text(Read_Pattern_Panalytical_CSV, head + "10.00,100\r\r\n10.02,200\r\r\n10.04,300\r\r\n10.06,400\r\r\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Quartz scan");
  EXPECT_EQ(ys(p), (std::vector<float>{100, 200, 300, 400}));
  p = read_text(Read_Pattern_Panalytical_CSV, head + "10.00,100\r\r\n10.02,200\r\r\n10.04,\r\r\r\n10.06,400\r\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(ys(p), (std::vector<float>{100, 200}));
}

TEST(JcpFiles, LabelsDataBlockAndEnd) {
  const std::string head = "##TITLE= Corundum\n##$WAVELENGTH ALPHA1=1.5406\n##$INTENSITY RATIO ALPHA2/ALPHA1=0.5\n"
                           "## FIRSTX=10.000\n## LASTX= 10.220\n## DELTAX=0.020\n## npoints=99\n## NPOINTS=12\n"
                           "## XYDATA= X++<Y..Y>\n";
  const auto row = [](const char* x, std::vector<const char*> y) {
    std::string s = x;
    s += " ";
    for (const char* v : y) s += std::string(11 - std::string(v).size(), ' ') + v;
    return s + "\n";
  };
  const std::string data = row("   10.000", {"100.000", "101.000", "102.000", "103.000", "104.000"}) +
                           row("   10.100", {"105.000", "106.000", "107.000", "108.000", "109.000"}) +
                           row("    10200", {"110.000", "111.000", "999999", "888888", "777777"});
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_JCP, head + data + "## END=\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "##TITLE= Corundum");
  EXPECT_FLOAT_EQ(p.wave[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.wave[2], 0.5f);
  EXPECT_FLOAT_EQ(p.xmax, 10.22f);
  ASSERT_EQ(p.npts, 12);  // the last line stores two points, never past npts
  EXPECT_EQ(p.y[11], 111.0f);
  EXPECT_FLOAT_EQ(p.x[11], 10.22f);  // 10200 with its three implied decimals, plus a step
  EXPECT_FLOAT_EQ(p.x[9], 10.18f);
  EXPECT_FLOAT_EQ(p.sigma[3], 103.0f);
  EXPECT_EQ(p.y.size(), 12u);
  // "## LASTX=" needs its blank; a value right after the "=" loses its first character.
  p = read_text(Read_Pattern_Panalytical_JCP, "t\n## LASTX=55.5\n## LASTX= 77.5\n## END=\n");
  EXPECT_FLOAT_EQ(p.xmax, 77.5f);
  p = read_text(Read_Pattern_Panalytical_JCP, "t\n## LASTX= 5.5\n## FIRSTX=1.5\n## END=\n");
  EXPECT_FLOAT_EQ(p.xmax, 5.5f);
  EXPECT_FLOAT_EQ(p.xmin, 1.5f);
  EXPECT_EQ(p.npts, 0);

  const std::string err = " Error reading a profile JCP-DATA file: end of file";
  const struct {
    std::string file;
    std::string want;
  } failures[] = {
      {head + data, err + " (line 13)"},
      {head + data.substr(0, 66), err + " (line 11)"},
      {"t\n## NPOINTS=0\n", err + " (line 2)"},
      {"t\n## DELTAX=abc\n", err + " (line 2)"},
      {"t\n## FIRSTX=1e999\n", err + " (line 2)"},
      {"t\n## NPOINTS=50000\n## XYDATA= X++<Y..Y>\n", err + " (line 3)"},
      {head + "   10.000     100.000    1x1.000\n", err + " (line 10)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Panalytical_JCP, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

TEST(UdfFiles, KeysPointCountAndEightValuesALine) {
  std::string head = "SampleIdent,Quartz ,/\n";
  head += "LabdaAlpha1,          1.54060,/\nLabdaAlpha2,  1.54443,/\nRatioAlpha21,0.50000,/\n";
  head += "DataAngleRange,  10.0000,  10.1800,/\nScanStepSize,    0.020,/\nRawScan\n";
  std::string data;
  for (int i = 0; i < 10; ++i) {
    char f[16];
    std::snprintf(f, sizeof f, "%8d%s", 100 + i, i % 8 == 7 || i == 9 ? "\n" : ",");
    data += f;
  }
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_UDF, head + data);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "SampleIdent,Quartz ,/");
  EXPECT_FLOAT_EQ(p.wave[0], 1.5406f);
  EXPECT_FLOAT_EQ(p.wave[1], 0.0f);  // written before column 23
  EXPECT_FLOAT_EQ(p.wave[2], 0.5f);
  ASSERT_EQ(p.npts, 10);  // INT(9 + 1.2)
  EXPECT_TRUE(p.constant_step);
  EXPECT_EQ(p.y[9], 109.0f);
  EXPECT_FLOAT_EQ(p.x[9], 10.18f);
  // The step before the range: the count from the limits held then.
  p = read_text(Read_Pattern_Panalytical_UDF, "t\nScanStepSize,    0.020,/\nDataAngleRange,  10.0000,  10.1800,/\nRawScan\n" + data);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 1);  // INT(0/0.02 + 1.2)
  EXPECT_FLOAT_EQ(p.xmax, 10.18f);

  const std::string err = " Error reading a profile UDF-DATA file: end of file";
  const struct {
    std::string file;
    std::string want;
  } failures[] = {
      {head, err + " (line 8)"},
      {head + data.substr(0, 72), err + " (line 9)"},
      {head + "     NaN\n", err + " (line 8)"},
      {"t\nDataAngleRange,  10.0000,  10.1800,/\nScanStepSize,    0.000,/\n", err + " (line 3)"},
      {"t\nDataAngleRange,  10.0000,  90.0000,/\nScanStepSize,    0.020,/\n", err + " (line 3)"},
      {"t\n", err + " (line 2)"},
      // A last line without a value is a missing line.
      {head + data.substr(0, 72) + "\n", err + " (line 9)"},
      {head + data.substr(0, 72) + "        /\n", err + " (line 9)"},
      // Only the last line may be short: two values and then eight more.
      {head + "     100,     101,\n" + data.substr(72), err + " (line 8)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Panalytical_UDF, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

// A last line that holds fewer values than the range and step give: the
// points it holds end the pattern, and the empty fields are no points.
// Before, they were points of intensity 0 and variance 0.
TEST(UdfFiles, AShortLastLineEndsThePattern) {
  const std::string head = "SampleIdent,Q ,/\nDataAngleRange,  10.0000,  10.1800,/\nScanStepSize,    0.020,/\nRawScan\n";
  const std::string full = "     100,     101,     102,     103,     104,     105,     106,     107,\n";
  const struct {
    const char* what;
    std::string last;
  } cases[] = {
      {"ended by a slash", "     108/\n"},
      {"ended by a comma", "     108,\n"},
      {"ended by a slash and CR LF", "     108/\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_UDF, head + full + c.last);
    EXPECT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_EQ(p.npts, 9);  // of the 10 that (10.18 - 10.00)/0.02 + 1.2 gives
    ASSERT_GE(p.y.size(), 9u);
    EXPECT_FLOAT_EQ(p.xmax, 10.16f);
    EXPECT_FLOAT_EQ(p.x[8], 10.16f);
    EXPECT_EQ(p.y[8], 108.0f);
    EXPECT_EQ(p.sigma[8], 108.0f);
    EXPECT_EQ(p.ymin, 100.0f);
    EXPECT_EQ(p.ymax, 108.0f);
  }
}

// The intensities are taken between their commas, whatever the width of
// their fields, as xylib reads them. Before, they were taken by column
// position: fields of ten columns gave 62, 4, 618 ... for 6234, 6185,
// 5969 ... without a word, and fields of seven were refused.
TEST(UdfFiles, FieldsOfOtherWidthsReadAlike) {
  const std::string head = "SampleIdent,Q ,/\nDataAngleRange,  10.0000,  10.1800,/\nScanStepSize,    0.020,/\nRawScan\n";
  const std::vector<float> want = {6234, 6185, 5969, 6129, 6199, 5988, 6046, 5922, 123456, 7};
  const auto scan = [&](int width, const char* sep) {
    std::string s;
    for (std::size_t i = 0; i < want.size(); ++i) {
      char f[32];
      std::snprintf(f, sizeof f, "%*d", width, static_cast<int>(want[i]));
      s += f;
      s += i + 1 == want.size() ? "/\n" : i % 8 == 7 ? "\n" : sep;
    }
    return s;
  };
  const struct {
    const char* what;
    std::string data;
  } cases[] = {
      {"eight columns and a comma", scan(8, ",")},
      {"seven columns and a comma", scan(7, ",")},
      {"ten columns and a comma", scan(10, ",")},
      {"a comma and a blank", scan(1, ", ")},
      {"blanks alone", scan(9, "")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_UDF, head + c.data);
    ASSERT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_EQ(ys(p), want);
  }
  // A field that is no number is refused, wherever it stands.
  read_text(Read_Pattern_Panalytical_UDF, head + "      6234,       6x9,\n");
  EXPECT_EQ(message(), " Error reading a profile UDF-DATA file: end of file (line 5)");
  read_text(Read_Pattern_Panalytical_UDF, head + "      6234,,      5969\n");
  EXPECT_EQ(message(), " Error reading a profile UDF-DATA file: end of file (line 5)");
}

TEST(XrdmlFiles, WavelengthsPositionsAndSummedScans) {
  const std::string waves = "  <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n  <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
                            "  <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n  <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n";
  const std::string pos = "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.00</startPosition>\n"
                          "<endPosition>10.08</endPosition>\n</positions>\n";
  const auto scan = [](const char* counts) { return std::string("<intensities unit=\"counts\">") + counts + "</intensities>\n"; };
  // A broken first group (no kAlpha2 line right after) is passed over.
  const std::string head = "<?xml version=\"1.0\"?>\n  <kAlpha1 unit=\"Angstrom\">9.9</kAlpha1>\n  <other/>\n" + waves + pos;
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Panalytical_XRDML, head + scan("  1 2 3 4 5") + scan("10 20 30 40 50 60") +
                                                                             scan("100 200 300 400 500") + "</xrdMeasurement>\n" +
                                                                             scan("x"));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "kept title");
  EXPECT_FLOAT_EQ(p.wave[0], 1.540598f);
  EXPECT_FLOAT_EQ(p.wave[1], 1.544426f);
  EXPECT_FLOAT_EQ(p.wave[2], 0.5f);
  EXPECT_FLOAT_EQ(p.wave[3], 1.39225f);
  ASSERT_EQ(p.npts, 5);
  EXPECT_NEAR(p.step, 0.02f, 1e-7);
  EXPECT_EQ(ys(p), (std::vector<float>{111, 222, 333, 444, 555}));
  EXPECT_FLOAT_EQ(p.sigma[4], 555.0f);
  EXPECT_NEAR(p.x[4], 10.08f, 1e-5);
  // The files of version 1.5 on hold each scan's counts under "counts": they
  // read as those that hold them under "intensities".
  const auto counts_scan = [](const char* c) { return std::string("<counts unit=\"counts\">") + c + "</counts>\n"; };
  p = read_text(Read_Pattern_Panalytical_XRDML, head + "<commonCountingTime unit=\"seconds\">0.40</commonCountingTime>\n" +
                                                    counts_scan("  1 2 3 4 5") + counts_scan("10 20 30 40 50 60") +
                                                    counts_scan("100 200 300 400 500") + "</xrdMeasurement>\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 5);
  EXPECT_EQ(ys(p), (std::vector<float>{111, 222, 333, 444, 555}));
  EXPECT_NEAR(p.x[4], 10.08f, 1e-5);
  // A scan's attenuation factors multiply its counts, and their squares the
  // counts' variances: counts 30 and 40 behind a factor of 22.5 are 675 and
  // 900, of variances 15187.5 and 20250. The counts were once read as
  // counted, the peak's top cut by the attenuator.
  const std::string factors = "<beamAttenuationFactors>1 1 22.5 22.5 1</beamAttenuationFactors>\n";
  p = read_text(Read_Pattern_Panalytical_XRDML, head + factors + counts_scan("100 200 30 40 500") +
                                                    "<beamAttenuationFactors>1 1 1 1 1</beamAttenuationFactors>\n" +
                                                    counts_scan("1 2 3 4 5") + "</xrdMeasurement>\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(ys(p), (std::vector<float>{101, 202, 678, 904, 505}));
  EXPECT_FLOAT_EQ(p.sigma[2], 30 * 22.5f * 22.5f + 3);
  EXPECT_FLOAT_EQ(p.sigma[3], 40 * 22.5f * 22.5f + 4);
  EXPECT_FLOAT_EQ(p.sigma[4], 505.0f);
  // One count: one point with step 0.
  p = read_text(Read_Pattern_Panalytical_XRDML, waves + pos + scan("7"));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 1);
  EXPECT_EQ(p.step, 0.0f);
  // A long line of counts is read whole.
  std::string counts;
  for (int i = 0; i < 100000; ++i) counts += " 1";
  p = read_text(Read_Pattern_Panalytical_XRDML, waves + pos + scan(counts.c_str()));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 100000);

  const std::string err = " Error reading a profile XRDML-DATA file: end of file while trying to read ";
  const struct {
    std::string file;
    std::string want;
  } failures[] = {
      {"  <kAlpha1 unit=\"Angstrom\">1.5</kAlpha1>\n", err + "Wavelength (line 2)"},
      {"  <kAlpha1 unit=\"Angstrom\">abc</kAlpha1>\n", err + "Wavelength (line 1)"},
      {waves, err + "positions axis=\"2Theta\"  (line 5)"},
      {waves + "<positions axis=\"2Theta\" unit=\"deg\">\n", err + "2Theta_min (line 6)"},
      // A 2-theta axis without a start of its own: that of the next axis is
      // not taken for it.
      {waves + "<positions axis=\"2Theta\" unit=\"deg\">\n</positions>\n"
               "<positions axis=\"Omega\" unit=\"deg\">\n<startPosition>5</startPosition>\n",
       err + "2Theta_min (line 6)"},
      {waves + "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n", err + "<endPosition> (line 7)"},
      {waves + pos, err + "<intensities unit=\"counts\"> (line 9)"},
      {waves + pos + scan("1 2 3") + scan("1 2"), err + "\"counts\" (line 10)"},
      {waves + pos + scan("1.0 2 3"), err + "\"counts\" (line 9)"},
      {waves + pos + "<intensities unit=\"counts\">1 2 3\n4 5</intensities>\n", err + "\"counts\" (line 9)"},
      {waves + pos + "<beamAttenuationFactors>1 0 1</beamAttenuationFactors>\n" + scan("1 2 3"),
       err + "beamAttenuationFactors (line 9)"},
      {waves + pos + "<beamAttenuationFactors>1 1</beamAttenuationFactors>\n" + scan("1 2 3"),
       err + "beamAttenuationFactors (line 9)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Panalytical_XRDML, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

// A scan of no constant step gives the 2-theta of every count as a list of
// positions. Such a file was refused ("end of file while trying to read
// 2Theta_min"); its points are now at the listed positions, the counts of
// its scans summed when they share the list.
TEST(XrdmlFiles, TwoThetaAxisAsAListOfPositions) {
  const std::string head = "  <kAlpha1 unit=\"Angstrom\">1.5405980</kAlpha1>\n  <kAlpha2 unit=\"Angstrom\">1.5444260</kAlpha2>\n"
                           "  <kBeta unit=\"Angstrom\">1.3922500</kBeta>\n  <ratioKAlpha2KAlpha1>0.5000</ratioKAlpha2KAlpha1>\n";
  // One scan as the diffractometers' software writes it: the 2-theta list,
  // the omega range, the attenuation factors, the counts.
  const auto scan = [](const std::string& list, const std::string& counts, const std::string& factors = "") {
    return "<scan>\n <dataPoints>\n  <positions axis=\"2Theta\" unit=\"deg\">\n   <listPositions>" + list +
           "</listPositions>\n  </positions>\n  <positions axis=\"Omega\" unit=\"deg\">\n"
           "   <startPosition>5.00</startPosition>\n   <endPosition>5.07</endPosition>\n  </positions>\n" +
           (factors.empty() ? "" : "  <beamAttenuationFactors>" + factors + "</beamAttenuationFactors>\n") +
           "  <counts unit=\"counts\">" + counts + "</counts>\n </dataPoints>\n</scan>\n";
  };
  const std::string list = "10.00 10.02 10.05 10.09 10.14";
  feed(head + scan(list, "100 200 30 40 500", "1 1 22.5 22.5 1") + scan(" " + list + " ", "1 2 3 4 5") +
       "</xrdMeasurement>\n");
  Diffraction_Pattern_Type p;
  p.constant_step = true;  // left by the pattern read before
  Read_Pattern_Panalytical_XRDML(Unit, p);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 5);
  EXPECT_FALSE(p.constant_step);
  EXPECT_EQ(std::vector<float>(p.x.begin(), p.x.begin() + 5), (std::vector<float>{10.00f, 10.02f, 10.05f, 10.09f, 10.14f}));
  EXPECT_FLOAT_EQ(p.xmin, 10.00f);
  EXPECT_FLOAT_EQ(p.xmax, 10.14f);
  EXPECT_NEAR(p.step, 0.035f, 1e-6f);  // the mean spacing
  EXPECT_EQ(ys(p), (std::vector<float>{101, 202, 678, 904, 505}));
  EXPECT_FLOAT_EQ(p.sigma[2], 30 * 22.5f * 22.5f + 3);
  // The older layout, one scan under "intensities" and no scan element.
  p = read_text(Read_Pattern_Panalytical_XRDML, head + "<positions axis=\"2Theta\" unit=\"deg\">\n<listPositions>20 20.5 "
                                                       "22</listPositions>\n</positions>\n<intensities unit=\"counts\">7 8 "
                                                       "9</intensities>\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.x[1], 20.5f);
  EXPECT_FLOAT_EQ(p.step, 1.0f);

  // Scan 1 stands on lines 5 to 16 (its list on line 8, its counts on line
  // 14), scan 2 on lines 17 to 28 (list on line 20, counts on line 26).
  const std::string err = " Error reading a profile XRDML-DATA file: ";
  const struct {
    std::string body;
    std::string want;
  } failures[] = {
      {scan("10.00 10.02 10.05", "1 2 3 4"), err + "3 2Theta positions for 4 counts (line 14)"},
      {scan(list, "1 2 3 4"), err + "5 2Theta positions for 4 counts (line 14)"},
      {scan("10.00 10.02 1O.05", "1 2 3"), err + "listPositions field 3 '1O.05' is not a number (line 8)"},
      {scan("10.00 10.02 10.02", "1 2 3"), err + "listPositions field 3 '10.02' does not increase (line 8)"},
      {scan("10.00 10.05 10.02", "1 2 3"), err + "listPositions field 3 '10.02' does not increase (line 8)"},
      {scan("", "1"), err + "listPositions holds no position (line 8)"},
      // The counts of scans on other positions are not summed.
      {scan(list, "1 2 3 4 5") + scan("10.00 10.02 10.05 10.09 10.15", "1 2 3 4 5"),
       err + "scan 2: its 2Theta positions are not the first scan's (line 20)"},
      {scan(list, "1 2 3 4 5") + scan("10.00 10.02 10.05 10.09", "1 2 3 4 5"),
       err + "scan 2: its 2Theta positions are not the first scan's (line 20)"},
      {scan(list, "1 2 3 4 5") + scan(list, "1 2 3 4 5 6"), err + "5 2Theta positions for 6 counts (line 26)"},
      {scan(list, "1 2 3 4 5") + scan("10.00 x", "1 2"), err + "listPositions field 2 'x' is not a number (line 20)"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.body);
    read_text(Read_Pattern_Panalytical_XRDML, head + c.body + "</xrdMeasurement>\n");
    EXPECT_EQ(message(), c.want);
  }
  // A scan of a range after a scan of a list, and the other way round.
  const std::string range = "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10.00</startPosition>\n"
                            "<endPosition>10.08</endPosition>\n</positions>\n<counts unit=\"counts\">1 2 3 4 5</counts>\n";
  read_text(Read_Pattern_Panalytical_XRDML, head + scan(list, "1 2 3 4 5") + range + "</xrdMeasurement>\n");
  EXPECT_EQ(message(), err + "scan 2: its 2Theta positions are not the first scan's (line 18)");
  read_text(Read_Pattern_Panalytical_XRDML, head + range + scan(list, "1 2 3 4 5") + "</xrdMeasurement>\n");
  EXPECT_EQ(message(), err + "scan 2: its 2Theta positions are not the first scan's (line 13)");
  read_text(Read_Pattern_Panalytical_XRDML,
            head + "<positions axis=\"2Theta\" unit=\"deg\">\n<listPositions>10 10.1\n</positions>\n");
  EXPECT_EQ(message(), err + "listPositions without </listPositions> on its line (line 6)");
}
