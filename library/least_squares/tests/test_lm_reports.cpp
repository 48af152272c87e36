// The listings of the fits against hand-made golden files, and the file of
// the fitted profile.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/least_squares/lm_reports.h"
#include "library/least_squares/lsq_state.h"
#include "library/least_squares/marquardt_listings.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::least_squares;

namespace {

constexpr int lun = 57;

std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/golden/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

template <class F>
std::string listing(F&& f) {
  EXPECT_EQ(runtime::Connect_Unit_To_Memory(lun), runtime::Io_Ok);
  EXPECT_EQ(f(), runtime::Io_Ok);
  std::string out = runtime::Memory_Unit_Output(lun);
  runtime::Close_Unit(lun);
  return out;
}

// Three free parameters of four (the second fixed), unit curvature, and the
// inverse that gives the correlations 70 % (the threshold itself), -95 %
// and 100.3 %.
struct Fit_State {
  LSQ_Control_Type control;
  LSQ_Parameters_Type params;
  explicit Fit_State(int n = 3) {
    control.free_params = n;
    control.corr_threshold = 70;
    params.np = 4;
    const char* names[] = {"Scale", "Fixed_bkg", "Position", "Width"};
    const float values[] = {12.5f, 3.0f, 45.25f, 0.125f}, sigmas[] = {0.5f, 0.0f, 0.001f, 0.0025f};
    const int codes[] = {1, 0, n > 1 ? 1 : 0, n > 1 ? 1 : 0};
    for (int i = 0; i < 4; ++i) {
      params.names[i] = names[i];
      params.values[i] = values[i];
      params.sigmas[i] = sigmas[i];
      params.codes[i] = static_cast<std::int16_t>(codes[i]);
    }
    Curvature_Matrix.ensure_order(n);
    Correlation_Matrix.ensure_order(n);
    const float c[3][3] = {{1.0f, 0.7f, -0.95f}, {0.7f, 1.0f, 1.003f}, {-0.95f, 1.003f, 1.0f}};
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        Curvature_Matrix(i, j) = i == j ? 1.0f : 0.25f;
        Correlation_Matrix(i, j) = c[i - 1][j - 1];
      }
    Free_Parameter_Names[0] = "Scale";
    Free_Parameter_Names[1] = "Position";
    Free_Parameter_Names[2] = "Width";
  }
};

// Five points with sum of y 90, sum |y - yc| 4 and sum w (y - yc)^2 0.3.
const std::vector<float> px = {1, 2, 3, 4, 5}, py = {10, 20, 30, 20, 10}, pc = {11, 19, 30, 21, 9},
                         pw = {0.1f, 0.05f, 1.0f / 30, 0.05f, 0.1f};

}  // namespace

TEST(Reports, LmFitAndSummaryListings) {
  {
    Fit_State s;
    EXPECT_EQ(listing([&] { return Report_LM_Fit(1.2345f, 0.0f, 5, px, py, pc, pw, lun, s.control, s.params); }),
              golden("report_lm_fit.lst"));
    // The correlations in percent replace the inverse.
    EXPECT_FLOAT_EQ(Correlation_Matrix(2, 3), 100.3f);
  }
  {
    Fit_State s;
    EXPECT_EQ(listing([&] { return Report_LM_Summary(1.2345f, lun, s.control, s.params); }),
              golden("report_lm_summary.lst"));
  }
  {
    Fit_State s(1);
    EXPECT_EQ(listing([&] { return Report_LM_Summary(1.2345f, lun, s.control, s.params); }),
              golden("report_lm_summary_one.lst"));
  }
}

TEST(Reports, LmArraysListing) {
  Curvature_Matrix.ensure_order(3);
  Correlation_Matrix.ensure_order(3);
  const float c[3][3] = {{1.0f, 0.7005f, 0.2f}, {0.7005f, 1.0f, -0.99f}, {0.2f, -0.99f, 1.0f}};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Correlation_Matrix(i, j) = c[i - 1][j - 1];
  LSQ_Control_Type control;
  control.free_params = 3;
  control.corr_threshold = 70;
  runtime::Fixed_Text<10> names[] = {"scale", "a_cell", "biso"};
  const std::vector<float> x = {1.5f, 4.2f, 0.35f}, sx = {0.01f, 0.0002f, 0.05f};
  EXPECT_EQ(listing([&] { return Report_LM_Arrays(0.98765f, lun, control, x, sx, text::Const_Text_Array(names)); }),
            golden("report_lm_arrays.lst"));
}

// LM_Der_Arrays multiplies the deviations by sqrt(chi2) only above 1 (the
// fits' tests check that against numpy): the listing's last line says which.
TEST(Reports, LmArraysSaysWhetherDeviationsWereScaled) {
  const struct {
    float chi2;
    bool scaled;
  } cases[] = {{0.25f, false}, {0.98765f, false}, {1.0f, false}, {1.0001f, true}, {4.0f, true}};
  LSQ_Control_Type control;
  control.free_params = 1;
  control.corr_threshold = 70;
  runtime::Fixed_Text<10> names[] = {"scale"};
  const std::vector<float> x = {1.5f}, sx = {0.01f};
  for (const auto& c : cases) {
    Curvature_Matrix.ensure_order(1);
    Correlation_Matrix.ensure_order(1);
    Correlation_Matrix(1, 1) = 1.0f;
    const std::string out =
        listing([&] { return Report_LM_Arrays(c.chi2, lun, control, x, sx, text::Const_Text_Array(names)); });
    const bool says_scaled = out.find("have been mutiplied by SQRT(Chi2)") != std::string::npos;
    const bool says_unscaled = out.find("have been left unscaled") != std::string::npos;
    EXPECT_EQ(says_scaled, c.scaled) << c.chi2 << "\n" << out;
    EXPECT_EQ(says_unscaled, !c.scaled) << c.chi2 << "\n" << out;
  }
}

TEST(Reports, MarquardtListings) {
  LSQ_Parameters_Type p;
  p.np = 3;
  const char* names[] = {"Scale", "Bkg", "Width_of_a_very_long_parameter_name"};
  const float values[] = {10.0f, 2.0f, 0.5f}, shifts[] = {0.25f, 0.0f, -0.01f}, sigmas[] = {0.1f, 0.0f, 0.0f};
  for (int i = 0; i < 3; ++i) {
    p.names[i] = names[i];
    p.values[i] = values[i];
    p.sigmas[i] = sigmas[i];
    p.codes[i] = static_cast<std::int16_t>(i == 1 ? 0 : 1);
    Parameter_Shifts[i] = shifts[i];
    Parameter_Values[i] = values[i] + shifts[i];
  }
  Free_Parameter_Names[0] = names[0];
  Free_Parameter_Names[1] = names[2];
  EXPECT_EQ(listing([&] { return Write_Marquardt_Cycle(3, lun, 1.5f, p); }), golden("write_marquardt_cycle.lst"));

  // After the final cycle: alpha with diagonal 4 and 9, S giving a
  // covariance of 0.5 between unit variances.
  p.names[2] = "Width";
  Free_Parameter_Names[1] = "Width";
  p.values[0] = 10.25f, p.values[2] = 0.49f, p.sigmas[2] = 0.002f;
  Curvature_Matrix.ensure_order(2);
  Correlation_Matrix.ensure_order(2);
  Curvature_Matrix(1, 1) = 4, Curvature_Matrix(2, 2) = 9;
  Correlation_Matrix(1, 1) = 4, Correlation_Matrix(1, 2) = 3, Correlation_Matrix(2, 1) = 3,
  Correlation_Matrix(2, 2) = 9;
  LSQ_Control_Type control;
  control.free_params = 2;
  control.corr_threshold = 40;
  const std::vector<float> y = {5, 5, 5, 5}, yc = {4, 6, 5, 5}, w = {1, 1, 1, 1};
  EXPECT_EQ(listing([&] { return Report_Marquardt_Fit(0.66667f, 12.3456f, 4, y, yc, w, lun, control, p); }),
            golden("report_marquardt_fit.lst"));
}

// LM_fit.xy: replaced whole, through a unit of its own (the caller's unit
// 22 keeps what it has), with sqrt(1/w) and 0 for a zero weight.
TEST(Reports, FittedProfileFile) {
  {
    std::ofstream old("LM_fit.xy");
    old << "an older file\nwith two lines\n";
  }
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(22), runtime::Io_Ok);
  ASSERT_EQ(runtime::Write_Record(22, "the caller's line"), runtime::Io_Ok);
  Fit_State s;
  const std::vector<float> w = {4.0f, 0.0f, 1.0f, 0.25f, 1.0f};
  EXPECT_EQ(runtime::Connect_Unit_To_Memory(lun), runtime::Io_Ok);
  EXPECT_EQ(Report_LM_Fit(1.0f, 0.0f, 5, px, py, pc, w, lun, s.control, s.params, ""), runtime::Io_Ok);
  runtime::Close_Unit(lun);
  EXPECT_EQ(runtime::Memory_Unit_Output(22), "the caller's line\n");
  runtime::Close_Unit(22);
  const std::string want =
      "!        X             Y-obs          Y-calc           Sigma\n"
      "          1.0000         10.0000         11.0000          0.5000\n"
      "          2.0000         20.0000         19.0000          0.0000\n"
      "          3.0000         30.0000         30.0000          1.0000\n"
      "          4.0000         20.0000         21.0000          2.0000\n"
      "          5.0000         10.0000          9.0000          1.0000\n";
  EXPECT_EQ(file_text("LM_fit.xy"), want);
  EXPECT_FALSE(runtime::File_Exists("LM_fit.xy.new1"));
  // A named file goes where its name says (the fitters' beside the
  // pattern), and none into the working directory.
  std::remove("LM_fit.xy");
  std::filesystem::create_directories("beside");
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(lun), runtime::Io_Ok);
  EXPECT_EQ(Report_LM_Fit(1.0f, 0.0f, 5, px, py, pc, w, lun, s.control, s.params, "beside/LM_fit.xy"), runtime::Io_Ok);
  runtime::Close_Unit(lun);
  EXPECT_EQ(file_text("beside/LM_fit.xy"), want);
  EXPECT_FALSE(runtime::File_Exists("LM_fit.xy"));
  // A pattern in counts per monitor count: its values and deviations keep
  // four figures (a value F16.4 holds whole keeps its text), where F16.4
  // wrote 0.0012, 0.0023 and deviations of 0.
  const std::vector<float> sy = {1.234e-3f, 2.345e-3f, 3.0e-3f, 2.0e-3f, 1.0e-3f};
  const std::vector<float> sc = {1.1e-3f, 1.987e-3f, 3.0e-3f, 2.1e-3f, 0.9e-3f};
  const std::vector<float> sw = {1.0e10f, 0.0f, 4.0e8f, 1.0e9f, 1.0e10f};
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(lun), runtime::Io_Ok);
  EXPECT_EQ(Report_LM_Fit(1.0f, 0.0f, 5, px, sy, sc, sw, lun, s.control, s.params, "beside/LM_fit.xy"), runtime::Io_Ok);
  runtime::Close_Unit(lun);
  EXPECT_EQ(file_text("beside/LM_fit.xy"),
            "!        X             Y-obs          Y-calc           Sigma\n"
            "          1.0000        0.001234          0.0011         0.00001\n"
            "          2.0000        0.002345        0.001987          0.0000\n"
            "          3.0000          0.0030          0.0030         0.00005\n"
            "          4.0000          0.0020          0.0021      0.00003162\n"
            "          5.0000          0.0010          0.0009         0.00001\n");
  // A folder in the file's place: a write failure, the folder kept and no
  // temporary file left beside it.
  std::filesystem::remove_all("blocked");
  std::filesystem::create_directories("blocked/LM_fit.xy/inside");
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(lun), runtime::Io_Ok);
  EXPECT_EQ(Report_LM_Fit(1.0f, 0.0f, 5, px, py, pc, w, lun, s.control, s.params, "blocked/LM_fit.xy"),
            runtime::Io_Write_Failed);
  runtime::Close_Unit(lun);
  EXPECT_TRUE(std::filesystem::is_directory("blocked/LM_fit.xy/inside"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("blocked"), std::filesystem::directory_iterator()), 1);
  std::filesystem::remove_all("blocked");
}

// An all-zero profile has no R-factors: written as 0 with a line that says
// why.
TEST(Reports, RFactorsOfAZeroProfile) {
  Fit_State s;
  const std::vector<float> zero(5, 0.0f);
  const std::string out = listing([&] { return Report_LM_Fit(1.0f, 0.0f, 5, px, zero, zero, pw, lun, s.control, s.params); });
  const std::string head =
      "\n  Rfact=    0.000   Rwfact=    0.000   Rex=    0.000\n"
      " => R-factors undefined: sum of observed values is zero\n\n  Final";
  EXPECT_EQ(out.substr(0, head.size()), head);
}

// A unit that is not open gives the run time's error; a report whose n no
// fit has left, or whose arrays are short, is refused and says why.
TEST(Reports, UnitErrorsAndRefusals) {
  Fit_State s;
  EXPECT_EQ(Report_LM_Summary(1.0f, 58, s.control, s.params), runtime::Io_Not_Connected);
  Reset_LSQ_Error();
  LSQ_Control_Type big = s.control;
  big.free_params = Curvature_Matrix.order() + 1;
  EXPECT_EQ(Report_LM_Summary(1.0f, lun, big, s.params), Report_Refused);
  EXPECT_TRUE(LSQ_Error_State.flag);
  EXPECT_NE(LSQ_Error_State.message.trimmed().find("Report_LM_Summary: no fit of"), std::string::npos);
  EXPECT_EQ(Report_LM_Fit(1.0f, 0.0f, 6, px, py, pc, pw, lun, s.control, s.params), Report_Refused);
  runtime::Fixed_Text<10> names[] = {"a", "b"};
  EXPECT_EQ(Report_LM_Arrays(1.0f, lun, s.control, px, px, text::Const_Text_Array(names)), Report_Refused);
}
