// The pattern record and the two readers of observed G(r): the header forms,
// comment lines, the range cut, the grid of the points kept, the sigma rules
// and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pdf/pdf_run_data/pdf_pattern.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_run_data {
namespace {

namespace fs = std::filesystem;

// G(r) = sin(r) on r = r0 + k dr; `cols` 2, 3 or 4 numbers a line.
std::string data_lines(int n, double r0, double dr, int cols) {
  std::ostringstream s;
  for (int k = 0; k < n; ++k) {
    const double r = r0 + k * dr;
    s << runtime::Format_Text("(f9.4,f12.6)", {r, std::sin(r)});
    if (cols == 3) s << runtime::Format_Text("(f10.5)", {0.01 + 0.001 * k});
    if (cols == 4) s << runtime::Format_Text("(2f10.5)", {0.5, 0.02});
    s << "\n";
  }
  return s.str();
}

class PatternReaders : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::current_path() / ("scratch_pattern_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    runtime::Connect_Unit_To_Memory(6);
  }
  void TearDown() override {
    runtime::Reset_All_Units();
    fs::remove_all(dir);
  }
  std::string file(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    std::ofstream(p) << text;
    return p.string();
  }
  std::string console() { return runtime::Memory_Unit_Output(6); }
  fs::path dir;
};

TEST_F(PatternReaders, PdfguiHeaderFormsAndEveryDataLine) {
  const struct {
    const char* header;
    int cols;
  } cases[] = {{"##### start data", 4}, {"#### start data", 2}, {"# start data", 2}};
  for (const auto& c : cases) {
    PDF_Pattern_Type p;
    p.file_name = file("a.gr", std::string("[PDF]\nfree text\n") + c.header + "\n#L r G dr dG\n" +
                                   data_lines(40, 1.0, 0.05, c.cols));
    bool ok = false;
    Read_Gr_Pdfgui(p, 0.0f, 100.0f, ok);
    ASSERT_TRUE(ok) << c.header << console();
    // Every data line is read: none of the last four or six is dropped.
    EXPECT_EQ(p.npts, 40) << c.header;
    EXPECT_FLOAT_EQ(p.rmin, 1.0f);
    EXPECT_NEAR(p.rmax, 2.95f, 1e-5);
    EXPECT_NEAR(p.step, 0.05f, 1e-6);  // (r(N) - r(1)) / (N - 1)
    if (c.cols == 4) {
      EXPECT_FLOAT_EQ(p.sigma[0], 0.02f);
    } else {
      // 0.05 (G - base), base = Gmin - 0.01 (Gmax - Gmin) over the work
      // column, whose entry for the "#L" line was never read and holds 0.
      float gmin = 0.0f, gmax = 0.0f;
      for (float g : p.gobs) gmin = std::min(gmin, g), gmax = std::max(gmax, g);
      const float base = gmin - 0.01f * (gmax - gmin);
      EXPECT_NEAR(p.sigma[5], 0.05f * (p.gobs[5] - base), 1e-6);
    }
  }
}

TEST_F(PatternReaders, PdfguiWithoutHeaderSkipsCommentsAndCutsTheRange) {
  std::string text = "# a comment line\n" + data_lines(10, 1.0, 0.1, 2) + "# inside the data\n" +
                     data_lines(20, 2.0, 0.1, 2);
  PDF_Pattern_Type p;
  p.file_name = file("b.gr", text);
  bool ok = false;
  Read_Gr_Pdfgui(p, 1.5f, 3.0f, ok);
  ASSERT_TRUE(ok) << console();
  EXPECT_NE(console().find("Warning: There is no end in the header!!!"), std::string::npos);
  EXPECT_EQ(p.npts, 16);  // 1.5 .. 3.0 in steps of 0.1, the comment line passed over
  EXPECT_NEAR(p.rmin, 1.5f, 1e-5);
  EXPECT_NEAR(p.rmax, 3.0f, 1e-5);
  EXPECT_NEAR(p.step, 0.1f, 1e-6);
}

TEST_F(PatternReaders, ColumnsNeedThirtyLinesAfterTheFirst) {
  for (int n : {30, 31}) {
    PDF_Pattern_Type p;
    p.file_name = file("c.dat", "! header\n" + data_lines(n, 1.0, 0.01, 3));
    bool ok = false;
    Read_Gr_Columns(p, ok);
    EXPECT_EQ(ok, n == 31) << n;  // 29 and 30 lines follow the first data line
    if (ok) {
      EXPECT_EQ(p.npts, 31);
      EXPECT_NEAR(p.sigma[30], 0.04f, 1e-6);
      EXPECT_EQ(p.r.size(), 31u);
    }
  }
  EXPECT_NE(console().find("fewer than 30 lines follow the first data line"), std::string::npos);
}

TEST_F(PatternReaders, ColumnsEndAtABlankLineAndKeepTheRange) {
  // r from 0 with PDF_RANGE 1.5 .. 2.0: the points kept start at 1.5 and the
  // grid starts there, so no engine window is shifted.
  PDF_Pattern_Type p;
  p.file_name = file("d.dat", data_lines(300, 0.0, 0.01, 3) + "\n");
  p.rmin = 1.5f;
  p.rmax = 2.0f;
  bool ok = false;
  Read_Gr_Columns(p, ok);
  ASSERT_TRUE(ok) << console();
  EXPECT_EQ(p.npts, 51);
  EXPECT_NEAR(p.r[0], 1.5f, 1e-6);
  EXPECT_NEAR(p.step, 0.01f, 1e-7);
  // Two columns: sigma = sqrt(G - base).
  PDF_Pattern_Type q;
  q.file_name = file("e.dat", data_lines(40, 1.0, 0.02, 2));
  Read_Gr_Columns(q, ok);
  ASSERT_TRUE(ok);
  float gmin = 1e9f, gmax = -1e9f;
  for (float g : q.gobs) gmin = std::min(gmin, g), gmax = std::max(gmax, g);
  EXPECT_NEAR(q.sigma[3], std::sqrt(q.gobs[3] - (gmin - 0.01f * (gmax - gmin))), 1e-6);
}

TEST_F(PatternReaders, RefusesWhatTheEngineCannotPlace) {
  bool ok = true;
  {  // no point in the range
    PDF_Pattern_Type p;
    p.file_name = file("f.gr", "#### start data\n" + data_lines(20, 1.0, 0.1, 2));
    Read_Gr_Pdfgui(p, 10.0f, 20.0f, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(console().find(" => No point of " + (dir / "f.gr").string() + " lies in the range 10.0000 - 20.0000"),
              std::string::npos);
  }
  {  // a point off the grid: line 14 of the file
    std::string text = "# start data\n" + data_lines(12, 1.0, 0.1, 2) + "   2.2500   0.5\n" + data_lines(10, 2.3, 0.1, 2);
    PDF_Pattern_Type p;
    p.file_name = file("g.gr", text);
    Read_Gr_Pdfgui(p, 0.0f, 50.0f, ok);
    EXPECT_FALSE(ok);
    EXPECT_NE(console().find("g.gr: line 14: r = 2.25000 is off the grid"), std::string::npos) << console();
  }
}

TEST_F(PatternReaders, ZeroSigmasAndNonNumbers) {
  // Equal G in two columns gives sigma 0: every point takes 1, and says so.
  std::string text;
  for (int k = 0; k < 40; ++k) text += runtime::Format_Text("(f8.3,a)", {1.0f + 0.01f * k, "  2.0\n"});
  PDF_Pattern_Type p;
  p.file_name = file("h.dat", text);
  bool ok = false;
  Read_Gr_Columns(p, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(p.sigma[7], 1.0f);
  EXPECT_NE(console().find(" => 40 points of "), std::string::npos);
  // NaN ends the data at its line, with the line and the field named.
  PDF_Pattern_Type q;
  q.file_name = file("i.gr", "#### start data\n" + data_lines(20, 1.0, 0.1, 2) + "  3.0  NaN\n" + data_lines(5, 3.1, 0.1, 2));
  Read_Gr_Pdfgui(q, 0.0f, 50.0f, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(q.npts, 20);
  EXPECT_NE(console().find("i.gr: line 22: field 2 is not a number"), std::string::npos) << console();
}

TEST(DataLines, WholeNumbersOnly) {
  const struct {
    const char* line;
    bool ok;
    int field;  // the first field that failed
  } cases[] = {{"1.5 2.0", true, 0},  {"1.5,2.0", true, 0},   {" 1.5 , -2.5d-1 9", true, 0}, {"1.5", false, 2},
               {"1.5,,2.0", false, 2}, {"1.5 /", false, 2},   {"2*1.5", false, 1},           {"1.5 NaN", false, 2},
               {"1.5 inf", false, 2},  {"1.5 0x10", false, 2}, {"1.5 2.0abc", false, 2},     {"1e39 1", false, 1}};
  for (const auto& c : cases) {
    float v[2] = {-1, -1};
    int field = 0;
    EXPECT_EQ(Read_Data_Numbers(c.line, 2, v, &field), c.ok) << c.line;
    if (c.ok) {
      EXPECT_FLOAT_EQ(v[0], 1.5f) << c.line;
    } else {
      EXPECT_EQ(field, c.field) << c.line;
    }
  }
}

TEST_F(PatternReaders, AllocationRefusesAnEmptyPattern) {
  PDF_Pattern_Type p;
  Allocate_PDF_Pattern(p, 3);
  Allocate_PDF_Pattern(p, 0);
  EXPECT_EQ(p.npts, 0);
  EXPECT_EQ(p.r.size(), 3u);
  EXPECT_EQ(console(), "Attempt to allocate PDF_Pattern with 0-dimension \n");
}

}  // namespace
}  // namespace qv::pdf_run_data
