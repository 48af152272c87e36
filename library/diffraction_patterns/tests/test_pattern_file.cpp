// The pattern-file reader's dispatch, and the multi-bank ISIS files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/diffraction_patterns/multi_patterns.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// The header asks for 10.0 to 15.0 in steps of 0.5, which is (15 - 10) / 0.5 + 1 = 11 points, and
// 11 intensities from 100 to 110 follow.
std::string free_format_file() {
  std::string s = "Free pattern\n 10.0 0.5 15.0\n";
  for (int i = 0; i < 11; ++i) s += " " + std::to_string(100 + i);
  return s + "\n";
}

// The fourth line has fixed columns: each replacement is exactly as long as the span it replaces,
// so the later fields stay in place and the line remains 112 characters long. The point count is
// right-aligned in four columns, so n may have at most four digits. Data cells are ten characters
// wide, ten to a line; n = 12 gives one full line and one with two cells.
std::string y5r_file(int n) {
  std::string l4(112, ' ');
  l4.replace(0, 13, "       1000.0");
  l4.replace(23, 8, "   10000");
  l4.replace(76, 9, "      100");
  std::string s = "x\nY5R title\nsecond\n" + l4 + "\n" + std::string(4 - std::to_string(n).size(), ' ') +
                  std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) s += i % 10 == 9 ? " 1     400\n" : " 1     400";
  return s + "\nend\n";
}

// The range 10.0 to 11.0 at 0.1 needs 11 points. They are packed as eight-character cells, ten on
// the first data line and one on the second.
std::string old_cells_file() {
  std::string s = "10.0 0.1 11.0\n";
  for (int i = 0; i < 11; ++i) s += i == 9 ? " 1   400\n" : " 1   400";
  return s + "\n";
}

// The banks are numbered 1 and 3, so a selection by bank number gives another result than one by
// position. They start at 1000 and 2000, which tells a test which bank was read.
std::string gsas_two_banks() {
  std::string s = "GSAS file\nBANK 1 10 1 CONST 1000.0 5.0 0 0 STD\n";
  for (int i = 0; i < 10; ++i) s += "     " + std::to_string(100 + i);
  s += "\nBANK 3 10 1 CONST 2000.0 5.0 0 0 STD\n";
  for (int i = 0; i < 10; ++i) s += "     " + std::to_string(300 + i);
  return s + "\n";
}

// Eleven intensities between 10 and 11 degrees correspond to a step of 0.1.
std::string xrdml_file() {
  return "<kAlpha1 unit=\"Angstrom\">1.54</kAlpha1>\n<kAlpha2 unit=\"Angstrom\">1.544</kAlpha2>\n"
         "<kBeta unit=\"Angstrom\">1.39</kBeta>\n<ratioKAlpha2KAlpha1>0.5</ratioKAlpha2KAlpha1>\n"
         "<positions axis=\"2Theta\" unit=\"deg\">\n<startPosition>10</startPosition>\n<endPosition>11</endPosition>\n"
         "<intensities unit=\"counts\">1 2 3 4 5 6 7 8 9 10 11</intensities>\n";
}

// The third abscissa, 200, is too large for a scattering angle in degrees, and makes the XYSIGMA
// reader label the axis TOF.
std::string xy_file() { return "XY title\n! comment\n 10.0 5.0 1.0\n 10.1 6.0 1.0\n 200.0 7.0 1.0\n"; }

}  // namespace

TEST(PatternFile, ModeTableDispatch) {
  const std::string dir = scratch("dispatch");
  std::filesystem::create_directories(dir);
  const auto file = [&](const std::string& name, const std::string& text) {
    write_file(dir + "/" + name, text);
    return dir + "/" + name;
  };
  // The same contents are stored under several extensions because the dispatch also looks at the
  // file name. An .XrDmL file is accepted in mixed case, whereas .gr and .GR are treated
  // differently: only the lower-case one is read as G(r).
  const std::string ff = file("a.dat", free_format_file()), y5r = file("b.y5r", y5r_file(12)),
                    gsas = file("c.gsa", gsas_two_banks()), xr = file("d.XrDmL", xrdml_file()),
                    txt = file("e.txt", xrdml_file()), xy = file("f.xy", xy_file()), gr = file("g.gr", xy_file()),
                    GR = file("h.GR", xy_file()), bad_y5r = file("i.y5r", "x\ny\n"), old = file("j.dat", old_cells_file());
  // Modes match without regard to case, but the instrument text repeats the mode as the caller
  // spelled it. A missing mode, and ISIS in this single-pattern reader, end in free format. The
  // GSAS file is read in three ways: gsastof takes the first bank from 1000, GSASTOF3 takes the
  // bank numbered 3 from 2000, and GSAS takes 1000 as hundredths of a degree, hence 10.0.
  const struct {
    std::string file;
    std::optional<std::string_view> mode;
    const char* instrument;
    const char* kind;
    const char* scat_var;
    int npts;
    float x1;
  } cases[] = {
      {ff, std::nullopt, "  0  - Free format  ", "unknown", "2theta", 11, 10.0f},
      {ff, "FreeFormat", "  0  - Free format  ", "unknown", "2theta", 11, 10.0f},
      {ff, "ISIS", "  0  - Free format  ", "unknown", "2theta", 11, 10.0f},
      {ff, "XYSIGMA-ABCDE", "  0  - Free format  ", "unknown", "2theta", 11, 10.0f},  // 12 characters compared
      {y5r, "y5r", "  3  - y5r", "neutrons_cw", "2theta", 12, 10.0f},
      {gsas, "gsastof", " 12  - gsastof", "neutrons_tof", "TOF", 10, 1000.0f},
      {gsas, "GSASTOF3", " 12  - GSASTOF3", "neutrons_tof", "TOF", 10, 2000.0f},
      {gsas, "GSAS", " 12  - GSAS", "constant_wavelength", "2theta", 10, 10.0f},
      {xr, "PANALYTICAL", " 13  - PANALYTICAL", "xrays_cw", "2theta", 11, 10.0f},
      {xy, "XYSIGMA", " 10  - XYSIGMA", "unknown", "TOF", 3, 10.0f},  // the last abscissa above 180
      {GR, "xysigma", " 10  - xysigma", "unknown", "TOF", 3, 10.0f},
      {old, "OLDY5K", "  1  - OLDY5K", "neutrons_cw", "2theta", 11, 10.0f},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p;
    Read_Pattern_File(c.file, p, c.mode);
    const std::string what = c.file + " " + std::string(c.mode.value_or("(none)"));
    ASSERT_FALSE(Pattern_Error_State.flag) << what << ": " << message();
    EXPECT_EQ(p.instrument, c.instrument) << what;
    EXPECT_EQ(p.kind, c.kind) << what;
    EXPECT_EQ(p.scat_var, c.scat_var) << what;
    EXPECT_EQ(p.npts, c.npts) << what;
    EXPECT_FLOAT_EQ(p.x[0], c.x1) << what;
    // The unit has to be free again after each read, since the following row opens another file.
    EXPECT_FALSE(runtime::Unit_Is_Open(1)) << what;
  }
  // The G(r) variant leaves kind and instrument; its own texts.
  Diffraction_Pattern_Type p;
  // Marker texts distinguish fields the reader leaves alone from fields it sets to blank.
  p.kind = "before";
  p.instrument = "before";
  Read_Pattern_File(gr, p, "XYSIGMA");
  EXPECT_EQ(p.kind, "before");
  EXPECT_EQ(p.instrument, "before");
  EXPECT_EQ(p.scat_var, "Distance");
  // A PANALYTICAL file of another extension: no reader, no error, the row's texts.
  p = Diffraction_Pattern_Type{};
  Read_Pattern_File(txt, p, "PANALYTICAL");
  EXPECT_FALSE(Pattern_Error_State.flag);
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.instrument, " 13  - PANALYTICAL");
  // A failing Y5R read still gets its texts, and the file is closed.
  p = Diffraction_Pattern_Type{};
  Read_Pattern_File(bad_y5r, p, "Y5R");
  // The file has only two lines, so the read fails on the third, and that is the line the message
  // reports.
  EXPECT_EQ(message(), " Error in  Intensity file, check your instr parameter! (line 3)");
  EXPECT_EQ(p.kind, "neutrons_cw");
  EXPECT_EQ(p.instrument, "  3  - Y5R");
  EXPECT_EQ(runtime::Unit_Of_File(bad_y5r), -1);
  // A failing free-format read sets no texts.
  p = Diffraction_Pattern_Type{};
  Read_Pattern_File(bad_y5r, p);
  EXPECT_TRUE(Pattern_Error_State.flag);
  EXPECT_TRUE(p.instrument.is_blank());
  // The sigma request: 400 counts from one cell give 20.
  p = Diffraction_Pattern_Type{};
  Read_Pattern_File(old, p, "OLDY5K");
  EXPECT_FLOAT_EQ(p.sigma[0], 400.0f);
  // With the request the square root replaces the variance, and sigma_is_variance has to turn
  // false with it, otherwise later code would take 20 for a variance. The pattern is deliberately
  // reused, so the second read must overwrite the first.
  Read_Pattern_File(old, p, "OLDY5K", std::nullopt, true);
  EXPECT_FLOAT_EQ(p.sigma[0], 20.0f);
  EXPECT_FALSE(p.sigma_is_variance);
}

TEST(PatternFile, NamesPathsAndOpenFailures) {
  const std::string dir = scratch("names");
  std::filesystem::create_directories(dir);
  write_file(dir + "/a.dat", free_format_file());
  const std::string here = "names_here.dat";
  // This file goes into the working directory itself because a bare name has to yield the path
  // "./"; it is removed after the loop.
  write_file(here, free_format_file());
  const struct {
    std::string name;
    const char* file_name;
    std::string file_path;
  } cases[] = {
      {dir + "/a.dat  ", "a.dat", dir + "/"},
      {here, "names_here.dat", "./"},
      {"./" + here, "names_here.dat", "./"},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p;
    Read_Pattern_File(c.name, p);
    ASSERT_FALSE(Pattern_Error_State.flag) << c.name << message();
    EXPECT_EQ(p.file_name, c.file_name);
    EXPECT_EQ(p.file_path, c.file_path);
  }
  std::filesystem::remove(here);
  // A name with backslashes (a Windows path on a Linux file system: the file
  // itself is named so).
  const std::string windows = "C:\\data\\run\\w.dat";
  write_file(windows, free_format_file());
  Diffraction_Pattern_Type p;
  Read_Pattern_File(windows, p);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.file_name, "w.dat");
  EXPECT_EQ(p.file_path, "C:\\data\\run\\");
  std::filesystem::remove(windows);

  p = Diffraction_Pattern_Type{};
  p.title = "untouched";
  // The existence of the file is tested before the mode is acted on, so the pattern keeps its
  // title and gets no file name. The message quotes the name without its trailing blank.
  Read_Pattern_File(dir + "/missing.dat ", p, "DMC");
  EXPECT_EQ(message(), " The file " + dir + "/missing.dat doesn't exist");
  EXPECT_EQ(p.title, "untouched");
  EXPECT_TRUE(p.file_name.is_blank());
  // A directory passes the existence test but cannot be opened as a file, which leads to the
  // second message.
  Read_Pattern_File(dir, p, "XYSIGMA");
  EXPECT_EQ(message(), " Error opening the file: " + dir);
  EXPECT_EQ(p.title, "untouched");
}

TEST(IsisFiles, BanksIntoSevenRecords) {
  const std::string dir = scratch("isis");
  std::filesystem::create_directories(dir);
  // Point i of a bank has abscissa x0 + 10 * i, intensity 0.5 + 0.1 * i and deviation 0.02, so
  // bank(3, 3, 3000) ends at 3020.
  const auto bank = [](int b, int n, float x0) {
    std::string s = "BANK " + std::to_string(b) + " " + std::to_string(n) + "\n! comment\n";
    for (int i = 0; i < n; ++i)
      s += std::to_string(x0 + 10.0f * static_cast<float>(i)) + " " + std::to_string(0.5 + 0.1 * i) + " 0.02\n";
    return s;
  };
  const std::string three = dir + "/three.isis";
  write_file(three, "HRPD test run\n" + bank(1, 5, 1000) + bank(2, 4, 2000) + "0 0 0\n" + bank(3, 3, 3000));
  std::vector<Diffraction_Pattern_Type> recs(7);
  // n works both ways: it gives the number of records available on entry and the number of banks
  // found on return. It is therefore set back to 7 before most of the later reads.
  int n = 7;
  Read_Multi_Patterns(three, recs, n, "isis");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(n, 3);
  EXPECT_EQ(recs[0].npts, 5);
  EXPECT_EQ(recs[1].npts, 4);
  EXPECT_EQ(recs[2].npts, 3);
  EXPECT_FLOAT_EQ(recs[0].y[1], 600.0f);       // 0.6 times the default factor 1000
  EXPECT_FLOAT_EQ(recs[0].sigma[1], 400.0f);   // (0.02 * 1000)^2
  EXPECT_FLOAT_EQ(recs[0].step, 10.0f);
  EXPECT_FLOAT_EQ(recs[2].xmin, 3000.0f);
  EXPECT_FLOAT_EQ(recs[2].xmax, 3020.0f);
  // The file name and descriptive texts go into all seven records, including the four for which
  // the file has no bank; those stay without intensities.
  for (const auto& r : recs) {
    EXPECT_EQ(r.file_name, "three.isis");
    EXPECT_EQ(r.kind, "neutrons_tof");
    EXPECT_EQ(r.x_legend, "TOF (micro-seconds)");
    EXPECT_EQ(r.instrument, " 14  - isis");
  }
  EXPECT_EQ(recs[2].title, "HRPD test run");
  EXPECT_FALSE(recs[3].has_y);

  // A "0 0 0" line right before the next bank ends its own bank only.
  write_file(three, "t\n" + bank(1, 3, 1000) + "0 0 0\n" + bank(2, 2, 2000));
  n = 7;
  Read_Multi_Patterns(three, recs, n, "ISIS");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(recs[0].npts, 3);
  EXPECT_EQ(recs[1].npts, 2);

  // fac_y 1.0 leaves the intensities; zero deviations give |y|.
  write_file(three, "t fac_y 1.0\nBANK 1\n1000 5 0\n1010 -6 0\n");
  n = 7;
  Read_Multi_Patterns(three, recs, n, "ISIS");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(recs[0].y[1], -6.0f);
  EXPECT_FLOAT_EQ(recs[0].sigma[1], 6.0f);

  // RALF: 1000 50 7 / 1010 60 8 / 1030 0 1 give 5000 and 3000.
  write_file(three, "t\nBANK 1 RALF\n1000 50 7\n1010 60 8\n1030 0 1\nBANK 2\n1 1 1\n2 1 1\n");
  n = 7;
  Read_Multi_Patterns(three, recs, n, "ISIS");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(recs[0].npts, 2);
  EXPECT_FLOAT_EQ(recs[0].y[0], 5000.0f);
  EXPECT_FLOAT_EQ(recs[0].y[1], 3000.0f);
  // The variance is divided by the square of the width: (7 * 1000)^2 / 10^2 = 490000.
  EXPECT_FLOAT_EQ(recs[0].sigma[0], 7000.0f * 7000.0f / 100.0f);
  // 15 is the mean of the two bin widths, 10 and 20.
  EXPECT_FLOAT_EQ(recs[0].step, 15.0f);
  EXPECT_EQ(recs[1].npts, 1);  // the RALF flag holds for every bank of the file
  // A standard file read next is standard again.
  write_file(three, "t\nBANK 1\n1000 50 7\n1010 60 8\n");
  Read_Multi_Patterns(three, recs, n, "ISIS");
  EXPECT_EQ(recs[0].npts, 2);

  const struct {
    std::string text;
    int n;
    const char* want;
  } failures[] = {
      {"t\n" + bank(1, 1, 1) + bank(2, 1, 1) + bank(3, 1, 1) + bank(4, 1, 1) + bank(5, 1, 1) + bank(6, 1, 1) +
           bank(7, 1, 1) + bank(8, 1, 1),
       7, " Error in Intensity file, wrong number of patterns !"},
      {"t\n1 2 3\n", 7, " Error in Intensity file, wrong number of patterns !"},
      {"t\nBANK 1\nBANK 2\n1 1 1\n", 7, " Error in Intensity file, wrong number of patterns !"},
      {"t\nBANK 1\n1 1 1\n", 0, " Error in Intensity file, wrong number of patterns !"},
      {"t\nBANK 1\n1 x 1\n", 7, " Error reading an ISIS profile DATA file (line 3)"},
      {"t\nBANK 1\n1 1 1\n\n2 2 2\n", 7, " Error reading an ISIS profile DATA file (line 4)"},
      {"t\nBANK 1 RALF\n1 1 1\n1 1 1\n", 7, " Error reading an ISIS profile DATA file (line 4)"},
  };
  for (const auto& c : failures) {
    write_file(three, c.text);
    std::vector<Diffraction_Pattern_Type> r(7);
    n = c.n;
    Read_Multi_Patterns(three, r, n, "ISIS");
    EXPECT_EQ(message(), c.want) << c.text;
    // A wrong number of banks is detected before anything is stored, so n and the records must be
    // as they were. Nothing is required of them after a failure inside the data.
    if (std::string(c.want).find("wrong number") != std::string::npos) {
      EXPECT_EQ(n, c.n);
      EXPECT_FALSE(r[0].has_y);
    }
  }
  // Modes that read nothing, and a wrong one.
  for (const char* m : {"gsas", "XYSIGMA"}) {
    n = 7;
    Read_Multi_Patterns(three, recs, n, m);
    EXPECT_FALSE(Pattern_Error_State.flag) << m;
  }
  Read_Multi_Patterns(three, recs, n, "XY");
  EXPECT_EQ(message(), "Invalid Mode");
  // -1 means that the file is connected to no unit, so neither the failed reads nor the rejected
  // mode left it open.
  EXPECT_EQ(runtime::Unit_Of_File(three), -1);
  Read_Multi_Patterns(dir + "/none", recs, n, "ISIS");
  EXPECT_EQ(message(), " The file " + dir + "/none doesn't exist");
  Read_Multi_Patterns(dir, recs, n, "ISIS");
  // Unlike the message of Read_Pattern_File, this one has no colon after "file".
  EXPECT_EQ(message(), " Error opening the file " + dir);
}
