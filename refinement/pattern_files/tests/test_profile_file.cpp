// The calculated-profile file: scale rule, layouts 3, -3 and 1 against
// committed files and against the run arrays read back field by field.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/pattern_files/profile_file.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

auto& R = dimensions::Refinement_Arrays;

// Pattern 1 with npts points from 10 degrees in steps of 0.05, the phases'
// reflections spread over the range; the values follow the formulas that
// tests/data/read_prf.py recomputes.
void make_job(int npts, int nph, int nref_per_phase, float ymax_scale = 1.0f) {
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Job_Controls.Nph = nph;
  tables::Control_File_Head.Title = "COMMENT Silicon standard, profile file test";
  tables::Phase_Cell[1].Lengths = {5.43102f, 5.43102f, 5.43102f};
  tables::Phase_Cell[1].Angles = {90.0f, 90.0f, 90.0f};
  tables::Phase_Tables(1).Spg_Symbol = "F d -3 m";
  observed_data::Pattern_Data(1).Sample_Temperature = 295.5f;
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 0;
  P.Npr = 7;
  P.Npts = npts;
  P.Thmin = 10.0f;
  P.Step = 0.05f;
  P.Thmax = 10.0f + 0.05f * static_cast<float>(npts - 1);
  P.Lambda1 = 1.54056f;
  P.Lambda2 = 1.54439f;
  P.Nex = 1;
  P.LowT[1] = 10.30f;
  P.HighT[1] = 10.40f;
  P.Prf = 3;
  tables::Global_Parameters.Value(1, 1) = 0.01f;
  tables::Global_Parameters.Value(2, 1) = 0.002f;
  tables::Global_Parameters.Value(3, 1) = -0.001f;
  const int nref = nph * nref_per_phase;
  R.TXV.allocate({npts + 1, 1});
  R.Y.allocate({npts + 1, 1});
  R.YC.allocate({npts + 1, 1});
  R.BK.allocate({npts + 1, 1});
  R.IREFS.allocate({std::max(nref, 1), 1});
  R.IHKL.allocate({std::max(nref, 1), 1});
  R.REFS.allocate({std::max(nref, 1), 6, 1});
  for (int i = 1; i <= npts; ++i) {
    const float x = 10.0f + 0.05f * static_cast<float>(i - 1);
    R.TXV(i, 1) = x;
    R.BK(i, 1) = 20.0f + 0.1f * static_cast<float>(i);
    R.Y(i, 1) = ymax_scale * (R.BK(i, 1) + 60.0f + 15.0f * std::sin(0.3f * static_cast<float>(i)));
    R.YC(i, 1) = ymax_scale * (R.BK(i, 1) + 60.0f + 14.0f * std::sin(0.3f * static_cast<float>(i)));
  }
  int r = 0;
  for (int p = 1; p <= nph; ++p) {
    tables::Phase_Pattern_Tables(p, 1).Nref = nref_per_phase;
    for (int j = 1; j <= nref_per_phase; ++j) {
      ++r;
      R.IREFS(r, 1) = reflections::Encode_Reflection_Code(p, 1, j, 1 - p, p % 3);
      R.REFS(r, 2, 1) = 10.1f + 0.037f * static_cast<float>(r);
      R.REFS(r, 4, 1) = 5.0f / static_cast<float>(r);
    }
  }
}

// Unit 17 on a scratch file; the lines read back after the close.
struct Prf_File {
  std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".prf";
  Prf_File() { runtime::Open_Unit(pattern_files::Profile_Unit, path, {runtime::File_Status::Replace, runtime::File_Action::Write}); }
  std::vector<std::string> lines() {
    runtime::Close_Unit(pattern_files::Profile_Unit);
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  std::string text() {
    std::string s;
    for (const auto& l : lines()) s += l + "\n";
    return s;
  }
};

std::vector<std::string> split_tabs(const std::string& s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == '\t') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  out.push_back(cur);
  return out;
}

// The committed file, or a fresh copy when QV_REGEN_PRF is set.
void expect_golden(const std::string& text, const std::string& name) {
  const std::string path = std::string(QV_TEST_DATA_DIR) + "/" + name;
  if (std::getenv("QV_REGEN_PRF")) {
    std::ofstream(path) << text;
    return;
  }
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(text, ss.str()) << name;
}

TEST(PrfScale, TableOfMaxima) {
  struct Case {
    float ymax, s, y;
    int d, t;
  } cases[] = {
      {99.0f, 1.0f, 99.0f, 4, 6},
      {999999.9f, 1.0f, 999999.9f, 0, 62499},
      {1.0e6f, 0.1f, 1.0e5f, 0, 6250},
      {5.0e7f, 0.01f, 5.0e5f, 0, 31250},   // one scale for data, offset and marks
      {2.0e9f, 1.0e-4f, 2.0e5f, 0, 12500},
  };
  for (const auto& c : cases) {
    const auto r = pattern_files::Prf_Intensity_Scale(c.ymax);
    EXPECT_FLOAT_EQ(r.s, c.s) << c.ymax;
    EXPECT_NEAR(r.y, c.y, c.y * 1e-6f) << c.ymax;
    EXPECT_EQ(r.decimals, c.d) << c.ymax;
    EXPECT_EQ(r.mark_step, c.t) << c.ymax;
  }
}

TEST(PrfFile, FirstLineDropsComm) {
  make_job(10, 1, 2);
  const std::string l = pattern_files::Prf_First_Line();
  EXPECT_EQ(l.substr(0, 3), "ENT");
  EXPECT_EQ(l, "ENT Silicon standard, profile file test    CELL:    5.43102   5.43102   5.43102   90.0000   90.0000"
               "   90.0000   SPGR: F d -3 m               TEMP:    295.50");
}

TEST(PrfFile, LayoutThreeGoldenAndReadBack) {
  make_job(20, 2, 3);
  Prf_File f;
  pattern_files::Write_Prf_Format3(1, 6, 0, 20.1f, 96.0f);
  const auto lines = f.lines();
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  expect_golden(all, "layout3.prf");
  ASSERT_EQ(lines.size(), 5u + 20u + 6u);
  EXPECT_EQ(lines[1], "  2     20     1.54056     1.54439     0.01000     0.00200    -0.00100    0");
  EXPECT_EQ(lines[2], "     3     3     0     0     1");
  EXPECT_EQ(lines[3], "      10.30000      10.40000");
  EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  EXPECT_EQ(all.find('*'), std::string::npos);
  // Points: y = 96 < 100, four decimals, difference shifted by y/4 and zero
  // inside the excluded region.
  for (int i = 1; i <= 20; ++i) {
    const auto c = split_tabs(lines[static_cast<std::size_t>(4 + i)]);
    ASSERT_EQ(c.size(), 5u);
    EXPECT_NEAR(std::stod(c[0]), R.TXV(i, 1), 5e-5);
    EXPECT_NEAR(std::stod(c[1]), R.Y(i, 1), 5e-5);
    EXPECT_NEAR(std::stod(c[2]), R.YC(i, 1), 5e-5);
    const float x = R.TXV(i, 1);
    const double df = (x >= 10.30f && x <= 10.40f) ? -24.0 : R.Y(i, 1) - R.YC(i, 1) - 24.0;
    EXPECT_NEAR(std::stod(c[3]), df, 6e-5) << i;
    EXPECT_NEAR(std::stod(c[4]), R.BK(i, 1) - 20.1 / 4.0, 6e-5);
  }
  // Reflections: mark t (1 - phase) with t = int(96/16) = 6, position with
  // the zero and the cos theta, sin 2theta shifts.
  const auto r5 = split_tabs(lines[25 + 4]);
  ASSERT_EQ(r5.size(), 8u);
  const double tth = (10.1 + 0.037 * 5) / 57.2958;
  EXPECT_NEAR(std::stod(r5[0]), 10.1 + 0.037 * 5 + 0.01 + 0.002 * std::cos(tth / 2) - 0.001 * std::sin(tth), 6e-5);
  EXPECT_EQ(std::stoi(r5[5]), -6);
  EXPECT_EQ(r5[6], "(  2 -1  2)");
  EXPECT_EQ(r5[7], "  0  1");
}

TEST(PrfFile, MinusThreeSideBySideAndDowngrade) {
  make_job(1000, 1, 999);
  tables::Pattern_Tables(1).Prf = -3;
  {
    Prf_File f;
    pattern_files::Write_Prf_Format3(1, 999, 0, 20.1f, 200.0f);
    const auto lines = f.lines();
    EXPECT_EQ(tables::Pattern_Tables(1).Prf, -3);
    ASSERT_EQ(lines.size(), 5u + 1000u);
    EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tBragg\tPosr\t(hkl)\tK");
    EXPECT_EQ(split_tabs(lines[5 + 998]).size(), 9u);
    EXPECT_EQ(split_tabs(lines[5 + 999]).size(), 5u);
  }
  make_job(10, 1, 11);
  tables::Pattern_Tables(1).Prf = -3;
  Prf_File f;
  pattern_files::Write_Prf_Format3(1, 11, 0, 20.1f, 96.0f);
  const auto lines = f.lines();
  EXPECT_EQ(tables::Pattern_Tables(1).Prf, 3);
  ASSERT_EQ(lines.size(), 5u + 10u + 11u);
  EXPECT_EQ(lines[4], " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
}

TEST(PrfFile, TwelvePhasesAndPhaseElevenCode) {
  make_job(10, 12, 1);
  tables::Phase_Tables(11).Nvk = 1;
  tables::Phase_Line_Tables(11).Vk[1] = {0.5f, 0.0f, 0.25f};
  Prf_File f;
  pattern_files::Write_Prf_Format3(1, 12, 1, 20.1f, 96.0f);
  const auto lines = f.lines();
  EXPECT_EQ(lines[2], "     1     1     1     1     1     1     1     1     0     0     0     0     0     0     0     0");
  EXPECT_EQ(lines[3], "     1     1     1     1     0     0     1     0     1");
  EXPECT_EQ(lines[4], "   0.50000   0.00000   0.25000");
  // Reflection 11 belongs to phase 11: its mark is -10 t and its indices
  // are those encoded.
  const auto r11 = split_tabs(lines[lines.size() - 2]);
  EXPECT_EQ(std::stoi(r11[5]), -60);
  EXPECT_EQ(r11[6], "(  1-10  2)");
  const auto c = reflections::Decode_Reflection_Code(R.IREFS(11, 1));
  EXPECT_EQ(c.phase, 11);
}

TEST(PrfFile, LargeIntensitiesAndBadFitsHaveNoAsterisks) {
  // 2e9 counts: the four intensity columns fit (they printed as asterisks
  // when the scale was applied to the running maximum).
  make_job(20, 1, 2, 2.0e7f);
  {
    Prf_File f;
    pattern_files::Write_Prf_Format3(1, 2, 0, 20.1f * 2.0e7f, 2.0e9f);
    EXPECT_EQ(f.text().find('*'), std::string::npos);
  }
  // y = 90 with Yc - Yo = 100: the difference -124.5 needs fewer decimals
  // than the four that y asks for.
  make_job(20, 1, 2);
  R.YC(3, 1) = R.Y(3, 1) + 100.0f;
  Prf_File f;
  pattern_files::Write_Prf_Format3(1, 2, 0, 20.1f, 90.0f);
  const auto lines = f.lines();
  std::string all;
  for (const auto& l : lines) all += l;
  EXPECT_EQ(all.find('*'), std::string::npos);
  const auto c = split_tabs(lines[5 + 2]);
  EXPECT_EQ(c[3], "-122.500");
  EXPECT_NEAR(std::stod(c[1]), R.Y(3, 1), 5e-4);
}

// A million points and more: the point count of line 2 keeps a blank before
// it, so that the line's words are still the phase count, the point count
// and the constants. It ran into the phase count ("  11000000"), and the
// plotter refused the file ("Error in number of columns in line 2").
TEST(PrfFile, AMillionPointsKeepTheirCountApartFromThePhases) {
  make_job(1000000, 1, 2);
  Prf_File f;
  pattern_files::Write_Prf_Format3(1, 2, 0, 20.1f, 1.0e5f);
  const auto lines = f.lines();
  ASSERT_GT(lines.size(), 5u);
  std::istringstream words(lines[1]);
  std::vector<std::string> w;
  for (std::string x; words >> x;) w.push_back(x);
  ASSERT_EQ(w.size(), 8u) << lines[1];
  EXPECT_EQ(w[0], "1");
  EXPECT_EQ(w[1], "1000000");
  EXPECT_EQ(lines[1].substr(0, 11), "  1 1000000") << lines[1];
  // The header, the counts, the region, the titles, the points and the
  // reflections.
  EXPECT_EQ(lines.size(), 5u + 1000000u + 2u);
}

TEST(PrfFile, PositionsByUnit) {
  make_job(10, 1, 2);
  auto& P = tables::Pattern_Tables(1);
  P.Total_Dtt2 = -2.5f;
  tables::IRF_Tables(1).Zero_i = 3.0f;
  const double R2 = 10.1 + 0.037, D = 5.0;
  struct Case {
    int uni, prf;
    double expected;
  } cases[] = {
      {1, 3, R2 + 0.01 + 3.0 - 2.5 * D * D},
      {2, 3, R2 - 2.5 / (D * D)},
      {2, -3, R2 + 0.01 - 2.5 / (D * D)},
  };
  for (const auto& c : cases) {
    P.Uni = c.uni;
    P.Prf = c.prf;
    Prf_File f;
    pattern_files::Write_Prf_Format3(1, 2, 0, 20.1f, 96.0f);
    const auto lines = f.lines();
    const std::size_t at = c.prf == 3 ? lines.size() - 2 : 5;
    const auto cols = split_tabs(lines[at]);
    EXPECT_NEAR(std::stod(cols[c.prf == 3 ? 0 : 5]), c.expected, 2e-4) << c.uni << " " << c.prf;
    EXPECT_EQ(lines[4].substr(0, 7), c.uni == 1 ? " T.O.F." : " Energy");
  }
  // cos 2theta shift.
  P.Uni = 0;
  P.Prf = 3;
  P.Job_Ilo_Switch = true;
  Prf_File f;
  pattern_files::Write_Prf_Format3(1, 2, 0, 20.1f, 96.0f);
  const auto lines = f.lines();
  const double tth = R2 / 57.2958;
  EXPECT_NEAR(std::stod(split_tabs(lines[lines.size() - 2])[0]),
              R2 + 0.01 + 0.002 * std::cos(tth) - 0.001 * std::sin(tth), 6e-5);
}

TEST(PrfFile, LayoutOneGolden) {
  make_job(20, 2, 3);
  tables::Phase_Tables(2).Nvk = 1;
  tables::Phase_Line_Tables(2).Vk[1] = {0.0f, 0.0f, 0.5f};
  Prf_File f;
  pattern_files::Write_Prf_Format1(1, 1, 6, 0.01f, 96.0f);
  const auto lines = f.lines();
  std::string all;
  for (const auto& l : lines) all += l + "\n";
  expect_golden(all, "layout1.prf");
  EXPECT_EQ(lines[1], "3111   1.0000   0.0100");
  EXPECT_EQ(lines[2], "  10.950  10.000 0.05000       8       0");
  EXPECT_EQ(lines[4], "    3    3    0    1");
  // Y in f7.4 eight to a line, then YC, the codes, the positions, Nex.
  EXPECT_EQ(lines[5].size(), 63u);  // the trailing 1x writes nothing
  EXPECT_NEAR(std::stod(lines[5].substr(0, 7)), R.Y(1, 1), 5e-5);
  EXPECT_EQ(std::stoi(lines[11].substr(0, 10)), R.IREFS(1, 1));
  EXPECT_EQ(lines[13], "       1");
  EXPECT_EQ(lines[14], "   10.30   10.40");
  EXPECT_EQ(lines[15], "   0.00000   0.00000   0.50000");
  EXPECT_EQ(lines[16], "  0  0  0  0  0  0");
}

}  // namespace
