// The observed-data reader: the built formats on small committed files, the
// common tail, the point limit and the failures.
#include <cmath>
#include <fstream>
#include <functional>

#include "platform/runtime/edit_format.h"
#include <string>

#include "refinement/dimensions/dimension_file.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

class PatternData : public Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    observed_data::Reset_Pattern_Reader();
    observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
  }
  static int npts(int n = 1) { return observed_data::Pattern_Data(n).NPTS; }
  static float txv(int i, int n = 1) { return dimensions::Refinement_Arrays.TXV(i, n); }
  static float y(int i, int n = 1) { return dimensions::Refinement_Arrays.Y(i, n); }
  static float var(int i, int n = 1) { return dimensions::Refinement_Arrays.VAR(i, n); }
};

TEST_F(PatternData, StepScanFormats) {
  struct Case {
    const char* file;
    int ins;
    int npts;
    float thmin, step;
    float extra;  // the abscissa beyond the last point
  };
  const Case cases[] = {
      {"code0_1801.dat", 0, 1801, 10.0f, 0.05f, 100.05f},
      {"code0_small.dat", 0, 4, 10.0f, 0.1f, 10.4f},
      {"code8_small.dat", 8, 3, 10.0f, 0.1f, 10.3f},
      {"code7.dat", 7, 2, 10.0f, 0.1f, 10.2f},
      {"code11.dat", 11, 3, 10.0f, 0.1f, 10.3f},
      {"code11.dat", -11, 3, 10.0f, 0.1f, 10.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " Ins " + std::to_string(c.ins));
    observed_data::Reset_Pattern_Reader();
    use_fixture(1, c.file, c.ins);
    observed_data::Read_Pattern_Data(1);
    EXPECT_EQ(npts(), c.npts);
    EXPECT_FLOAT_EQ(tables::Pattern_Tables(1).Thmin, c.thmin);
    EXPECT_NEAR(tables::Pattern_Tables(1).Step, c.step, 1e-5f);
    EXPECT_NEAR(txv(c.npts + 1), c.extra, 1e-3f);
    EXPECT_EQ(dimensions::Refinement_Arrays.IWW(4000, 1), 1);  // beyond NPTS too
  }
}

TEST_F(PatternData, VariancesOfTheStepScanFormats) {
  use_fixture(1, "code7.dat", 7);
  observed_data::Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(var(1), 2.0f);  // half the square of 2.0
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 0);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 300.0f);

  use_fixture(1, "code8_small.dat", 8);
  observed_data::Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(var(2), 400.0f);  // standard deviations squared
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 12.5f);
  EXPECT_NEAR(tables::Pattern_Tables(1).Count_Normalisation, (1.0 + 1.0 + 1.0) / 3.0, 1e-6);

  // Code 11: T = 4/3, Y = c T/t and Var = Y T/t under counting statistics.
  use_fixture(1, "code11.dat", 11);
  observed_data::Read_Pattern_Data(1);
  const float e_y[] = {133.3333f, 200.0f, 133.3333f};
  const float e_v[] = {177.7778f, 133.3333f, 177.7778f};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NEAR(y(i), e_y[i - 1], 1e-3f);
    EXPECT_NEAR(var(i), e_v[i - 1], 1e-3f);
    EXPECT_EQ(dimensions::Refinement_Arrays.BK(i, 1), 0.0f);
  }
  EXPECT_TRUE(has_line(listing(), " => Variable time data collection, Normalizing Time:     1.3333"));
}

TEST_F(PatternData, BankLineAndDattLine) {
  tables::Job_Controls.Rpa = 1;
  use_fixture(1, "code0_bank.dat", 0);
  observed_data::Read_Pattern_Data(1);
  EXPECT_EQ(npts(), 5);
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(1).Thmin, 1000.0f);
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(1).Thmax, 1020.0f);
  EXPECT_EQ(runtime::Memory_Unit_Output(2), "DATT        0   2        0.00\n");
}

TEST_F(PatternData, TailPicksPointsAndTakesTheMaximumOverThePoints) {
  // Stale values beyond NPTS do not count in the maximum.
  dimensions::Refinement_Arrays.Y(3000, 1) = 1.0e9f;
  dimensions::Refinement_Arrays.YC(17, 1) = 5.0f;
  tables::Pattern_Tables(1).Ste = 3;
  use_fixture(1, "code0_1000.dat", 0);
  observed_data::Read_Pattern_Data(1);
  EXPECT_EQ(npts(), 333);
  EXPECT_NEAR(tables::Pattern_Tables(1).Step, 0.03f, 1e-6f);
  EXPECT_FLOAT_EQ(y(2), 4.0f);
  EXPECT_FLOAT_EQ(y(333), 997.0f);
  EXPECT_NEAR(tables::Pattern_Tables(1).Thmax, 1.0f + 332 * 0.03f, 1e-4f);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Max_Intensity, 997.0f);
  EXPECT_EQ(dimensions::Refinement_Arrays.YC(17, 1), 0.0f);
}

TEST_F(PatternData, TwoPatternsShareOneFile) {
  set_dimensions(4000, 2);
  use_fixture(1, "code0_two.dat", 0);
  use_file(2, "code0_two.dat", 0);
  observed_data::Read_Pattern_Data(1);
  EXPECT_EQ(npts(1), 3);
  EXPECT_TRUE(runtime::Unit_Is_Open(observed_data::Data_Unit));
  observed_data::Read_Pattern_Data(2);
  EXPECT_EQ(npts(2), 2);
  EXPECT_FLOAT_EQ(y(1, 2), 7.0f);
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(2).Thmin, 20.0f);
  EXPECT_FALSE(runtime::Unit_Is_Open(observed_data::Data_Unit));  // the last pattern closes it
}

TEST_F(PatternData, XYSigmaInterpolationMatchesScipy) {
  use_fixture(1, "xy_spline.dat", 10);
  observed_data::Read_Pattern_Data(1);
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/xy_spline_expected.txt");
  int i = 0;
  for (double x, ey, ev; f >> x >> ey >> ev;) {
    ++i;
    EXPECT_NEAR(txv(i), x, 1e-4);
    EXPECT_NEAR(y(i), ey, 1e-5 * ey) << i;
    EXPECT_NEAR(var(i), ev, 1e-5 * ev) << i;
  }
  EXPECT_EQ(npts(), i);
  EXPECT_EQ(i, 41);
  EXPECT_EQ(observed_data::Pattern_Data(1).Constant_Step, 1);
}

// A file of bare points read as XYSIGMA loses its first six lines to the
// comments: when they hold numbers, the message window says which, with the
// file's name; comment lines of text (a TSAMP line among them) say nothing.
// A header that opens a "/* ... */" block (other programs' .xye files) is
// comments to the block's end, however long, and the points follow it.
TEST_F(PatternData, XYSigmaWithoutHeadingSaysWhichPointsWereTakenAsComments) {
  std::string points;
  for (int i = 0; i < 9; ++i) points += std::to_string(10 + i) + ".0 " + std::to_string(50 + i) + ".0 5.0\n";
  const struct {
    std::string text, says;
    int npts;
  } cases[] = {
      {points, " => bare.dat: no XYDATA heading, so lines 1 to 6 are comments; lines 1, 2, 3, 4, 5, 6 hold numbers "
               "and are not taken as data points", 3},
      {"title\nc2\nc3\nc4\nc5\n" + points, " => bare.dat: no XYDATA heading, so lines 1 to 6 are comments; "
                                               "line 6 holds numbers and is not taken as data points", 8},
      {"title\nc2\nsample TSAMP 295.5\nc4\nc5\nc6\n" + points, "", 9},
      {"/*\n# written by another program\n# columns: x, y, e\n*/\n" + points, "", 9},
      {"/*\n# a\n# b\n# c\n# d\n# e\n# f\n# g\n*/\n" + points, "", 9},
      {"  /* one line */\n" + points, "", 9},
      {"/*\n*/\n2theta  counts  sigma\n" + points, "", 9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    messages.clear();
    write_file("bare.dat", c.text);
    use_file(1, "bare.dat", 10);
    observed_data::Read_Pattern_Data(1);
    EXPECT_EQ(npts(), c.npts);
    bool said = false;
    for (const auto& m : messages) {
      EXPECT_EQ(m.find("no XYDATA heading") != std::string::npos, !c.says.empty()) << m;
      said = said || m.substr(0, m.find_last_not_of("\r\n") + 1) == c.says;
    }
    EXPECT_EQ(said, !c.says.empty());
  }
}

TEST_F(PatternData, XYSigmaHeadingsFactorsFloorsAndWindow) {
  use_fixture(1, "xy_tsamp3.dat", 10);
  observed_data::Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 295.5f);
  EXPECT_NEAR(tables::Pattern_Tables(1).Step, 0.25f, 1e-6f);  // (10.5 - 10.0)/2, from zero
  EXPECT_EQ(npts(), 3);

  observed_data::Pattern_Data(1).Sample_Temperature = 0.0f;
  use_fixture(1, "xy_tsamp1.dat", 10);
  observed_data::Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 0.0f);  // line 1 is not looked at

  use_fixture(1, "xy_factors.dat", 10);
  observed_data::Read_Pattern_Data(1);
  EXPECT_TRUE(has_line(listing(), " -> Input X-values multiplied internally by    1.00000"));
  EXPECT_TRUE(has_line(listing(), " -> Input Y & Sigma-values multiplied internally by    1.00000"));
  EXPECT_FLOAT_EQ(y(2), 60.0f);

  use_fixture(1, "xy_nosigma.dat", 10);
  observed_data::Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(var(2), 60.0f);
  EXPECT_FLOAT_EQ(tables::Pattern_Tables(1).Count_Normalisation, 1.0f);

  use_fixture(1, "xy_zero.dat", 10);
  observed_data::Read_Pattern_Data(1);
  EXPECT_FLOAT_EQ(y(1), 1.0e-5f);
  EXPECT_FLOAT_EQ(var(1), 1.0f);

  tables::IRF_Tables(1).Tof_Min_i = 1000.0f;
  tables::IRF_Tables(1).Tof_Max_i = 20000.0f;
  use_fixture(1, "xy_window.dat", 10);
  observed_data::Read_Pattern_Data(1);
  EXPECT_EQ(npts(), 3);
  EXPECT_FLOAT_EQ(txv(1), 1000.0f);
  EXPECT_FLOAT_EQ(txv(3), 20000.0f);
}

TEST_F(PatternData, FailuresStopWithThePartTexts) {
  struct Case {
    std::string text;
    int ins;
    std::string box;
  };
  const Case cases[] = {
      {" 10 0.1 10.3\n 1 2 3\n", -1, " Invalid INSTR parameter"},
      {" 10 0.1 10.3\n 1 2 3\n", 15, " Invalid INSTR parameter"},
      {"! only a comment\n", 0, " End of file *.DAT"},
      {"a\nb\nc\nd\ne\nf\ng\nh\n", 0, " Error on Intensity file, check your instr parameter!"},
      {" 10 0.1 10.3\n 1 nan 3\n", 0, " Error on Intensity file, check your instr parameter!"},
      {" 10 0.1 10.3\n 1 2\n", 0, " Error on Intensity file, check your instr parameter!"},
      {"h1\nh2\nh3\nh4\n 10 0.1 10.2\n     1       100     0       300     1       100\n", 11, " Zero time in *.DAT"},
      {"c\nc\nc\nc\nc\nc\n10 1 1\n10 2 1\n", 10, " => Abscissae do not increase in pattern#  1 at point     2 of file bad.dat"},
      {"c\nc\nc\nc\nc\nc\n10 1 1\n11 inf 1\n", 10, " Program interrupted"},
      {" 10 0.1 10.3\n", 3, " Error on Intensity file, check your instr parameter!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text + " Ins " + std::to_string(c.ins));
    observed_data::Reset_Pattern_Reader();
    write_file("bad.dat", c.text);
    use_file(1, "bad.dat", c.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box);
  }
  observed_data::Reset_Pattern_Reader();
  use_file(1, "missing.dat", 0);
  EXPECT_NE(stop_text([] { observed_data::Read_Pattern_Data(1); }).find("missing"), std::string::npos);
}

// A data file that gives fewer points than a refinement needs is refused,
// naming the file, the format and the line: a file of x, y, sigma lines
// read as Ins 0 (its first line taken as the range 10, 212, 14.56: one
// point), one point of any format. Before, the run went on with that point
// and stopped on a singular matrix naming a parameter.
TEST_F(PatternData, FewerPointsThanARefinementNeedsAreRefused) {
  const std::string intensity = " Error on Intensity file, check your instr parameter!";
  const std::string xys = "XYDATA\nc\nc\nc\nc\nc\n   10.0000       212    14.560\n   10.0500       240    15.492\n";
  struct Case {
    const char* what;
    std::string text;
    int ins;
    std::string box, message;
  };
  const Case cases[] = {
      {"x, y, sigma lines read as Ins 0", xys, 0, intensity,
       " => few.dat: line 7: the range line of Ins 0 (Thmin, Step, Thmax: 10.00000, 212.00000, 14.56000) gives 1 "
       "point(s), where a refinement needs at least 2: a file of lines of x, y and sigma is read as Ins 10"},
      {"x, y, sigma lines of single counts read as Ins 0", "   10.0000         1     1.000\n   10.0500         1     1.000\n",
       0, " No points in the data file few.dat of pattern 1",
       " => few.dat: line 1: the range line of Ins 0 (Thmin, Step, Thmax: 10.00000, 1.00000, 1.00000) gives 0 "
       "point(s)"},
      {"one point of Ins 10", "XYDATA\nc\nc\nc\nc\nc\n   10.0000       212    14.560\n", 10, intensity,
       " => few.dat: line 7: the file read as Ins 10 gives 1 point, where a refinement needs at least 2"},
      {"one point of Ins 8", "t\nt\n 10 0.1 10\n     100\n      10\n", 8, intensity,
       " => few.dat: line 3: the file read as Ins 8 gives 1 point, where a refinement needs at least 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    observed_data::Reset_Pattern_Reader();
    messages.clear();
    write_file("few.dat", c.text);
    use_file(1, "few.dat", c.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box);
    std::string all;
    for (const auto& m : messages) all += m + "\n";
    EXPECT_NE(all.find(c.message), std::string::npos) << all;
  }
  // Two points are a pattern.
  observed_data::Reset_Pattern_Reader();
  write_file("two.dat", xys);
  use_file(1, "two.dat", 10);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "");
  EXPECT_EQ(npts(), 2);
}

// Mended faults (found by fuzzing): with a constant step the tail does not
// look at the abscissae, so decreasing ones read "successfully" as one
// point, or their negative point count overflowed the int it became
// (-6.6e31 with a step of 1e-30). Every mode now refuses them at the line,
// and an interpolation switch other than 0, 1 or 2.
TEST_F(PatternData, XYSigmaAbscissaeMustIncreaseInEveryMode) {
  const struct {
    const char* inter;  // the INTER line, "" for none
    const char* data;
    const char* message;  // the message line naming the file, line and field
    const char* box;
  } cases[] = {
      {"INTER 1.0 1.0 1 0.05", "10 1 1\n9 2 1\n",
       " => bad.dat: line 8: field 1 (abscissa): 9.00000 does not increase on 10.00000",
       " => Abscissae do not increase in pattern#  1 at point     2 of file bad.dat"},
      {"INTER 1.0 1.0 2 0.05", "10 1 1\n10.05 2 1\n10.05 3 1\n",
       " => bad.dat: line 9: field 1 (abscissa): 10.05000 does not increase on 10.05000",
       " => Abscissae do not increase in pattern#  1 at point     3 of file bad.dat"},
      {"INTER 1.0 1.0 1 1e-30", "1e8 1 1\n-1e8 2 1\n",
       " => bad.dat: line 8: field 1 (abscissa): -100000000.00000 does not increase on 100000000.00000",
       " => Abscissae do not increase in pattern#  1 at point     2 of file bad.dat"},
      {"", "10 1 1\n9 2 1\n", " => bad.dat: line 8: field 1 (abscissa): 9.00000 does not increase on 10.00000",
       " => Abscissae do not increase in pattern#  1 at point     2 of file bad.dat"},
      {"INTER 1.0 1.0 3 0.05", "10 1 1\n11 2 1\n",
       " => bad.dat: line 3: field 4 (interpolation switch): 3 is none of 0, 1 and 2", " Program interrupted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.inter) + " / " + c.data);
    observed_data::Reset_Pattern_Reader();
    write_file("bad.dat", std::string("XYDATA\ntitle\n") + c.inter + "\nc\nc\nc\n" + c.data);
    use_file(1, "bad.dat", 10);
    messages.clear();
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), c.box);
    std::string joined;
    for (const auto& m : messages) joined += m + "\n";
    EXPECT_NE(joined.find(c.message), std::string::npos) << joined;
  }
  // Increasing abscissae on a constant step read as before.
  observed_data::Reset_Pattern_Reader();
  write_file("good.dat", "XYDATA\ntitle\nINTER 1.0 1.0 2 0.05\nc\nc\nc\n10 1 1\n10.05 2 1\n10.1 3 1\n");
  use_file(1, "good.dat", 10);
  EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "");
  EXPECT_EQ(npts(), 3);
}

TEST_F(PatternData, PointLimitOfEveryFormat) {
  // MaxPOINT 100 from the dimensions file of the working directory, the run
  // arrays allocated for it: 99 points fit (one row stays for the extra
  // abscissa), 100 do not (under the sanitizers: no access out of range).
  write_file("quorvane.dim",
             "MaxPOINT = 100 ! points\nMaxREFLX = 50 ! reflections\nMaxPARAM = 20 ! parameters\n"
             "MaxOVERL = 20 ! overlaps\n");
  dimensions::Read_Dimension_File();
  ASSERT_EQ(tables::Run_Dimensions.MaxPOINT, 100);
  tables::Run_Dimensions.NPATT = 1;
  dimensions::Free_Refinement_Arrays();
  dimensions::Allocate_Refinement_Arrays();
  ASSERT_EQ(dimensions::Refinement_Arrays.TXV.extent(1), 100);
  auto step_scan = [](int n) {
    std::string t = " 1 1 " + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) t += " 5";
    return t + "\n";
  };
  auto xy = [](int n) {
    std::string t = "c\nc\nc\nc\nc\nc\n";
    for (int i = 1; i <= n; ++i) t += std::to_string(i) + " 5 1\n";
    return t;
  };
  auto code7 = [](int n) {
    std::string t = runtime::Format_Text("(i5,1x,f5.0,1x,a)", {n, 0.0f, "t"}) + "\n";
    for (int i = 1; i <= n; ++i)
      t += runtime::Format_Text("(f7.2,1x,f8.1,1x,f5.1)", {float(i), 5.0f, 1.0f}) + (i % 5 == 0 ? "\n" : "");
    return t + "\n";
  };
  auto code8 = [](int n) {
    std::string t = "t\nt\n 1 1 " + std::to_string(n) + "\n";
    for (int k = 0; k < 2; ++k) {
      for (int i = 1; i <= n; ++i) t += runtime::Format_Text("(f8.0)", {5.0f}) + (i % 10 == 0 ? "\n" : "");
      t += "\n";
    }
    return t;
  };
  auto code11 = [](int n) {
    std::string t = "h\nh\nh\nh\n 1 1 " + std::to_string(n) + "\n";
    for (int i = 1; i <= n; ++i) t += runtime::Format_Text("(f6.0,f10.0)", {1.0f, 5.0f}) + (i % 5 == 0 ? "\n" : "");
    return t + "\n";
  };
  struct Format {
    int ins;
    std::function<std::string(int)> make;
  };
  const Format formats[] = {{0, step_scan}, {7, code7}, {8, code8}, {10, xy}, {11, code11}};
  for (const Format& f : formats) {
    SCOPED_TRACE("Ins " + std::to_string(f.ins));
    observed_data::Reset_Pattern_Reader();
    write_file("lim.dat", f.make(99));
    use_file(1, "lim.dat", f.ins);
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), "");
    EXPECT_EQ(npts(), 99);
    observed_data::Reset_Pattern_Reader();
    write_file("lim.dat", f.make(100));
    messages.clear();
    EXPECT_EQ(stop_text([] { observed_data::Read_Pattern_Data(1); }), " Too many points");
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages.back().find(" => Program can handle 99 points, 100 points were input"), std::string::npos)
        << messages.back();
  }
  // One point left by the point reduction: the extra abscissa is the point
  // plus the step.
  observed_data::Reset_Pattern_Reader();
  write_file("one.dat", " 5 0.5 6\n 7 8 9\n");
  use_file(1, "one.dat", 0);
  tables::Pattern_Tables(1).Ste = 3;
  observed_data::Read_Pattern_Data(1);
  tables::Pattern_Tables(1).Ste = 0;
  EXPECT_EQ(npts(), 1);
  EXPECT_FLOAT_EQ(txv(2), 6.5f);
  // No point at all stops, naming the file.
  observed_data::Reset_Pattern_Reader();
  write_file("none.dat", "c\nc\nc\nc\nc\nc\n");
  use_file(1, "none.dat", 10);
  EXPECT_NE(stop_text([] { observed_data::Read_Pattern_Data(1); }).find("none.dat"), std::string::npos);
}

}  // namespace
