#include "library/diffraction_patterns/gsas_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

Diffraction_Pattern_Type read_text(std::string_view text, std::optional<std::string_view> tof = std::nullopt) {
  feed(text);
  Diffraction_Pattern_Type p;
  Read_Pattern_GSAS(Unit, p, tof);
  return p;
}

std::string bank_line(int bank, int n, const char* bintyp, float c1, float c2, const char* type = "") {
  char b[81];
  std::snprintf(b, sizeof b, "BANK %d %d %d %s %.2f %.2f 0 0 %s", bank, n, (n + 9) / 10, bintyp, c1, c2, type);
  return std::string(b) + "\n";
}

// Constant-wavelength STD lines of (10(I2,F6.0)): counter i%3 (0 written
// blank every fifth point), intensity 100 + 7i.
std::string std_cw_block(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    char f[16];
    if (i % 5 == 4)
      std::snprintf(f, sizeof f, "  %6d", 100 + 7 * i);
    else
      std::snprintf(f, sizeof f, "%2d%6d", i % 3, 100 + 7 * i);
    s += f;
    if (i % 10 == 9 || i == n - 1) s += "\n";
  }
  return s;
}

std::string f8_block(const std::vector<float>& v, int per_line) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char f[16];
    std::snprintf(f, sizeof f, "%8.1f", v[i]);
    s += f;
    if (static_cast<int>(i) % per_line == per_line - 1 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

}  // namespace

TEST(GsasFiles, ConstantWavelengthStdAndTheSameFileAsTimeOfFlight) {
  const std::string file = "Silicon standard\n" + bank_line(1, 25, "CONST", 1000.0f, 5.0f, "STD") + std_cw_block(25);
  Diffraction_Pattern_Type p = read_text(file);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Silicon standard");
  ASSERT_EQ(p.npts, 25);
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_FLOAT_EQ(p.xmax, 10.0f + 24 * 0.05f);
  for (int i = 0; i < 25; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float y = static_cast<float>(100 + 7 * i);
    const int counters = i % 5 == 4 ? 1 : std::max(i % 3, 1);  // blank and 0 both count as 1
    EXPECT_FLOAT_EQ(p.x[k], 10.0f + static_cast<float>(i) * 0.05f) << i;
    EXPECT_EQ(p.y[k], y) << i;
    EXPECT_FLOAT_EQ(p.sigma[k], y / static_cast<float>(counters)) << i;
  }
  EXPECT_EQ(p.ymin, 100.0f);
  EXPECT_EQ(p.ymax, 100.0f + 7 * 24);

  // Time of flight: coefficients as read, fields of eight, one counter each
  // ("  0   121" is one field of eight reading 121 with the blanks ignored).
  p = read_text(file, "TOF");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.step, 5.0f);
  EXPECT_FLOAT_EQ(p.x[3], 1015.0f);
  EXPECT_EQ(p.y[0], 100.0f);    // " 0   100"
  EXPECT_EQ(p.y[1], 1107.0f);   // " 1   107"
  EXPECT_EQ(p.sigma[1], 1107.0f);
}

TEST(GsasFiles, BankSearchAndDataBlockForms) {
  std::vector<float> a(12), b(30);
  for (int i = 0; i < 12; ++i) a[static_cast<std::size_t>(i)] = 10.0f + static_cast<float>(i);
  std::vector<float> esd;
  for (int i = 0; i < 15; ++i) {
    esd.push_back(400.0f + static_cast<float>(i));
    esd.push_back(2.0f + 0.5f * static_cast<float>(i));
  }
  const std::string two_banks = "TOF two banks\nInstrument parameter file: x.prm\n" +
                                bank_line(1, 12, "CONST", 1000.0f, 4.0f, "STD") + f8_block(a, 10) +
                                bank_line(2, 15, "CONST", 2000.0f, 8.0f, "ESD") + f8_block(esd, 10);
  // GSASTOF2 asks for bank 2: bank 1 is skipped, its ESD pairs are read.
  Diffraction_Pattern_Type p = read_text(two_banks, "TOF2");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 15);
  EXPECT_FLOAT_EQ(p.xmin, 2000.0f);
  EXPECT_FLOAT_EQ(p.xmax, 2000.0f + 14 * 8.0f);
  EXPECT_EQ(p.y[14], 414.0f);
  EXPECT_FLOAT_EQ(p.sigma[14], 9.0f * 9.0f);
  p = read_text(two_banks, "TOF1");
  EXPECT_EQ(p.npts, 12);
  EXPECT_EQ(p.y[11], 21.0f);
  p = read_text(two_banks, "TOF3");
  EXPECT_EQ(message(), " Error in Intensity file, BANK number:  3 not found!");

  // ALT RALF, 100 points: 99 remain, each scaled by 1000 over its bin width.
  std::string ralf = "RALF bank\n" + bank_line(1, 100, "RALF", 32000.0f, 64.0f, "ALT");
  std::vector<float> x(100), y(100), s(100);
  for (int i = 0; i < 100; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x[k] = 32000.0f + 32.0f * static_cast<float>(2 * i + (i * i) % 3);  // uneven bins
    y[k] = 50.0f + static_cast<float>(i);
    s[k] = 1.0f + static_cast<float>(i % 4);
  }
  for (int i = 0; i < 100; ++i) {
    const auto k = static_cast<std::size_t>(i);
    char f[32];
    std::snprintf(f, sizeof f, "%8.0f%7.1f%5.1f", x[k], y[k], s[k]);
    ralf += f;
    if (i % 4 == 3) ralf += "\n";
  }
  p = read_text(ralf, "TOF");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 99);
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.step, 2.0f);
  for (int i : {0, 1, 2, 50, 98}) {
    const auto k = static_cast<std::size_t>(i);
    const float d = x[k + 1] / 32.0f - x[k] / 32.0f;
    EXPECT_FLOAT_EQ(p.x[k], x[k] / 32.0f) << i;
    EXPECT_FLOAT_EQ(p.y[k], y[k] * 1000.0f / d) << i;
    EXPECT_FLOAT_EQ(p.sigma[k], (s[k] * 1000.0f / d) * (s[k] * 1000.0f / d)) << i;
  }
  EXPECT_FLOAT_EQ(p.xmax, x[98] / 32.0f);

  // ALT CONST: abscissae over 32, squared deviations, the coefficients as read.
  p = read_text("ALT const\n" + bank_line(1, 2, "CONST", 3200.0f, 32.0f, "ALT") +
                "    3200  100.0  3.0    3232  200.0  4.0\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.xmin, 3200.0f);
  EXPECT_FLOAT_EQ(p.x[1], 101.0f);
  EXPECT_FLOAT_EQ(p.xmax, 101.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 16.0f);
}

TEST(GsasFiles, ShortBlocksKeepOnlyThePointsRead) {
  // 25 points announced, 13 present, the last line cut by an unreadable field.
  std::string block = std_cw_block(10) + " 1   500 1   501 1   50x\n";
  Diffraction_Pattern_Type p = read_text("short\n" + bank_line(1, 25, "CONST", 1000.0f, 5.0f) + block);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 12);
  EXPECT_FLOAT_EQ(p.xmax, 10.0f + 11 * 0.05f);
  EXPECT_EQ(p.ymax, 501.0f);
  // A bank of which nothing can be read is no pattern.
  p = read_text("empty\n" + bank_line(1, 3, "CONST", 1000.0f, 5.0f));
  EXPECT_EQ(message(), " Error in Intensity file, check your instr parameter! (line 2)");
  EXPECT_EQ(p.npts, 0);
  // A NaN ends the block like an unreadable field.
  p = read_text("nan\n" + bank_line(1, 3, "CONST", 1000.0f, 5.0f, "STD") + "    12.0     NaN    14.0\n", "TOF");
  EXPECT_EQ(p.npts, 1);
}

TEST(GsasFiles, FailuresGiveTheirMessages) {
  const std::string data = " 1   100 1   101\n";
  const struct {
    std::string file;
    const char* tof;
    const char* want;
  } cases[] = {
      {"1\n2\n3\n4\n5\n6\n7\n" + bank_line(1, 2, "CONST", 1000, 5) + data, nullptr,
       " => Error in the input GSAS-file: BANK not found! (line 7)"},
      {"t\n", nullptr, " => Error in the input GSAS-file: BANK not found! (line 1)"},
      {"t\n" + bank_line(1, 2, "RALF", 1000, 5, "STD") + data, nullptr,
       " => Only BINTYP=CONST or SLOG is allowed for STD data (line 2)"},
      {"t\n" + bank_line(1, 2, "RALF", 1000, 5, "ESD") + data, nullptr,
       " => Only BINTYP=CONST or SLOG is allowed for ESD data (line 2)"},
      {"t\n" + bank_line(1, 2, "LOG6", 1000, 5, "ALT") + data, nullptr,
       " =>  Only BINTYP=RALF or CONST is allowed for ALT data (line 2)"},
      {"t\nBANK 1 2 1 CONST 1000 5 0\n" + data, nullptr,
       " Error in Intensity file, check your instr parameter! (line 2)"},
      {"t\nBANK 1 x 1 CONST 1000 5 0 0\n" + data, nullptr,
       " Error in Intensity file, check your instr parameter! (line 2)"},
      {"t\n" + bank_line(1, 0, "CONST", 1000, 5) + data, nullptr,
       " Error in Intensity file, check your instr parameter! (line 2)"},
      {"t\n" + bank_line(1, 2000000000, "CONST", 1000, 5) + data, nullptr,
       " Error in Intensity file, check your instr parameter! (line 2)"},
      {"t\nBANK 1 3 1 CONST 1000 1e999 0 0\n" + data, nullptr,
       " Error in Intensity file, check your instr parameter! (line 2)"},
      {"t\n" + bank_line(1, 2, "RALF", 32000, 32, "ALT") + "    3200  100.0  3.0    3200  200.0  4.0\n", "TOF",
       " Error in Intensity file, check your instr parameter! (line 2)"},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = read_text(c.file, c.tof ? std::optional<std::string_view>(c.tof) : std::nullopt);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.want;
    EXPECT_EQ(message(), c.want);
  }
}

// GSAS-II writes "CONS" for the constant binning, and its own data types
// FXYE (x, y, standard deviation) and FXY (x, y), one point a line in free
// format, x in hundredths of a degree for constant wavelength.
TEST(GsasFiles, FreeFormatBanksAndTheFourLetterBinning) {
  const std::string fxye =
      "Sample 7, 11-BM\r\nInstrument parameter file:11bmb_2027.prm\r\n"
      "BANK 1 4 4 CONS 500.000 0.500 0 0 FXYE\r\n"
      "      500.00000      4.7129e+01      2.0e+00\r\n"
      "      500.50000      5.1000e+01      3.0e+00\r\n"
      "\r\n"
      "      501.00000      -1.5e+00        0.0\r\n"
      "      501.50000      6.0e+01         8.0\r\n";
  Diffraction_Pattern_Type p = read_text(fxye);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 4);
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.xmin, 5.0f);
  EXPECT_FLOAT_EQ(p.xmax, 5.015f);
  EXPECT_NEAR(p.step, 0.005f, 1e-6f);
  EXPECT_FLOAT_EQ(p.x[2], 5.01f);
  EXPECT_FLOAT_EQ(p.y[0], 47.129f);
  EXPECT_FLOAT_EQ(p.y[2], -1.5f);
  EXPECT_FLOAT_EQ(p.sigma[1], 9.0f);
  EXPECT_FLOAT_EQ(p.sigma[3], 64.0f);
  EXPECT_FLOAT_EQ(p.ymin, -1.5f);
  EXPECT_FLOAT_EQ(p.ymax, 60.0f);

  // Time of flight: x as read; FXY takes |y| for the variance; the next bank
  // ends this one, short of its announced points.
  p = read_text("TOF\nBANK 1 5 5 SLOG 1000.0 3000.0 0.0005 0 FXY\n1000.0 12\n1000.5 -3\n"
                "BANK 2 2 2 SLOG 1000.0 3000.0 0.0005 0 FXY\n1 2\n3 4\n",
                "TOF");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 2);
  EXPECT_FLOAT_EQ(p.x[1], 1000.5f);
  EXPECT_FLOAT_EQ(p.sigma[1], 3.0f);

  // STD, ESD and ALT take "CONS" as "CONST".
  p = read_text("t\n" + bank_line(1, 2, "CONS", 1000.0f, 5.0f, "ESD") + "   100.0    10.0   121.0    11.0\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 2);
  EXPECT_FLOAT_EQ(p.xmax, 10.05f);
  EXPECT_FLOAT_EQ(p.sigma[1], 121.0f);
  p = read_text("t\n" + bank_line(1, 2, "CONS", 1000.0f, 5.0f, "STD") + " 1   100 2   101\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.sigma[1], 50.5f);

  // What does not read is said at its line; a data type of no known layout
  // is refused rather than read as zeros.
  const struct {
    std::string file;
    const char* want;
  } faults[] = {
      {"t\nBANK 1 3 3 CONS 500 1 0 0 FXYE\n500 10 3\n501 11\n", 
       " Error reading the standard deviation of point 2 of a GSAS FXYE bank (line 4)"},
      {"t\nBANK 1 3 3 CONS 500 1 0 0 FXY\n500 10\nabc 11\n", " Error reading the x of point 2 of a GSAS FXY bank (line 4)"},
      {"t\nBANK 1 3 3 CONS 500 1 0 0 FXY\n500 10\n500 11\n",
       " The x values of a GSAS bank must increase: point 2 (line 4)"},
      {"t\nBANK 1 3 3 CONS 500 1 0 0 FXYE\nBANK 2 1 1 CONS 500 1 0 0 FXYE\n",
       " Error in Intensity file, check your instr parameter! (line 3)"},
      {"t\n" + bank_line(1, 2, "CONST", 1000.0f, 5.0f, "XYZ") + " 1   100 2   101\n",
       " => Only DATTYP=STD, ESD, ALT, FXY or FXYE is allowed: DATTYP=XYZ (line 2)"},
  };
  for (const auto& c : faults) {
    p = read_text(c.file);
    EXPECT_TRUE(Pattern_Error_State.flag) << c.want;
    EXPECT_EQ(message(), c.want);
    EXPECT_EQ(p.npts, 0) << c.want;
  }
}

// A file as Mantid's SaveGSS writes it for ISIS and SNS: a title padded to 80
// columns, the parameter file, comment and monitor lines, CR LF line ends,
// then banks of different binnings. A logarithmic (SLOG) bank has its point
// i at t1 (1 + dt/t)^(i-1): with t1 = 1000 and dt/t = 0.0005 the times are
// 1000, 1000.5, 1001.00025, 1001.500750125, ...
TEST(GsasFiles, LogarithmicBinningAsMantidWritesIt) {
  const std::string head = std::string("LaB6 NIST RT 4844[V=1] 500Hz                                                  ")
                               .substr(0, 80) +
                           "\r\nInstrument parameter file: POWGEN_2011.prm\r\n"
                           "# Total flight path 63.183m, tth 90deg, DIFC 22531.2\r\n"
                           "# Data for spectrum :1\r\n"
                           "Monitor: 1234\r\n";
  const std::string bank1 = "BANK 1 4 1 CONST 900.0 2.0 0 0 STD\r\n"
                            "      10      11      12      13\r\n"
                            "# Data for spectrum :2\r\n";
  // Two lines of five (intensity, deviation) pairs, the last one short and
  // padded with blanks to 80 columns; a count below zero stays as it is.
  const std::string bank2 = "BANK 2 7 2 SLOG 1000.0 1003.0 0.0005 0 ESD\r\n"
                            "   100.0    10.0   -12.0     4.0   121.0    11.0    90.0     9.5    64.0     8.0\r\n"
                            "    49.0     7.0    36.0     6.0" + std::string(48, ' ') + "\r\n";
  Diffraction_Pattern_Type p = read_text(head + bank1 + bank2, "TOF2");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 7);
  EXPECT_EQ(p.title, "LaB6 NIST RT 4844[V=1] 500Hz");
  EXPECT_FALSE(p.constant_step);
  const double t[] = {1000.0, 1000.5, 1001.00025, 1001.500750125};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(p.x[static_cast<std::size_t>(i)], static_cast<float>(t[i])) << i;
  EXPECT_FLOAT_EQ(p.x[6], static_cast<float>(1000.0 * std::pow(1.0005, 6)));
  EXPECT_FLOAT_EQ(p.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(p.xmax, p.x[6]);
  EXPECT_FLOAT_EQ(p.y[1], -12.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 16.0f);
  EXPECT_FLOAT_EQ(p.sigma[6], 36.0f);
  EXPECT_FLOAT_EQ(p.ymin, -12.0f);

  // The same binning with counts (STD, ten a line): their own variances.
  p = read_text("t\r\nBANK 1 3 1 SLOG 2000.0 2004.0 0.001 0 STD\r\n      40      50      60\r\n", "TOF");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 3);
  EXPECT_FLOAT_EQ(p.x[1], 2002.0f);
  EXPECT_FLOAT_EQ(p.x[2], 2004.002f);
  EXPECT_FLOAT_EQ(p.sigma[2], 60.0f);

  // Logarithmic binning needs a first time and a ratio above zero; a time
  // map is not read.
  const struct {
    std::string bank;
    const char* want;
  } faults[] = {
      {"BANK 1 3 1 SLOG 0.0 2004.0 0.001 0 ESD\n", " => SLOG binning needs a first time and a ratio dt/t above 0 (line 2)"},
      {"BANK 1 3 1 SLOG 2000.0 2004.0 0 0 STD\n", " => SLOG binning needs a first time and a ratio dt/t above 0 (line 2)"},
      {"BANK 1 3 1 TIME_MAP 1 ESD\n", " => GSAS banks of BINTYP=TIME_MAP are not read: a time map is needed (line 2)"},
      {"BANK 1 3 1 LOG6 1000 1 0 0 ESD\n", " => Only BINTYP=CONST or SLOG is allowed for ESD data (line 2)"},
  };
  for (const auto& c : faults) {
    p = read_text("t\n" + c.bank + "   100.0    10.0   121.0    11.0    90.0     9.5\n", "TOF");
    EXPECT_EQ(message(), c.want);
  }
}
