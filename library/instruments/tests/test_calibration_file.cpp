// The calibration file: angles, efficiencies with the default 1.0 and the
// reversed cells of even detectors, the active cells, and the refusals.
#include "library/instruments/calibration_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "library/instruments/tests/numor_test_support.h"

namespace qv::instruments {
namespace {

using ::testing::HasSubstr;
using test::data_file;

TEST(CalibrationFile, ReadsAnglesEfficienciesAndActiveCells) {
  Detector_Calibration_Type c;
  Read_Calibration_File(data_file("cal_y5r.dat"), "y5r", c);
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  EXPECT_EQ(c.instrument.trimmed(), "Y5R");
  EXPECT_EQ(c.n_detectors, 10);
  EXPECT_EQ(c.n_cells, 3);
  ASSERT_EQ(c.angles.size(), 10u);
  EXPECT_EQ(c.angles[0], -5.0f);
  EXPECT_EQ(c.angles[9], -0.5f);  // the list continues over a second line
  // Detector 1 as written; detector 2 (even) reversed; 7 as written; others 1.0.
  EXPECT_EQ(c.cell_efficiency(1, 1), 0.9f);
  EXPECT_EQ(c.cell_efficiency(3, 1), -1.0f);
  EXPECT_EQ(c.cell_efficiency(1, 2), 1.4f);
  EXPECT_EQ(c.cell_efficiency(3, 2), 1.2f);
  EXPECT_EQ(c.cell_efficiency(2, 7), 0.6f);
  EXPECT_EQ(c.cell_efficiency(2, 5), 1.0f);
  EXPECT_FALSE(c.cell_active(3, 1));
  EXPECT_TRUE(c.cell_active(2, 1));
  EXPECT_TRUE(c.cell_active(1, 10));

  Read_Calibration_File(data_file("cal_y8r.dat"), "Y8R", c);
  ASSERT_FALSE(Numor_Error_State.flag) << Numor_Error_State.message.trimmed();
  EXPECT_EQ(c.efficiency.size(), 128u * 128u);
  EXPECT_EQ(c.angles[127], 63.5f);
  EXPECT_EQ(c.cell_efficiency(1, 1), 1.0f);
  EXPECT_EQ(c.cell_efficiency(128, 1), 1.127f);
  EXPECT_EQ(c.cell_efficiency(1, 2), 2.127f);  // even detector: the file's last cell first
  EXPECT_EQ(c.cell_efficiency(128, 2), 2.0f);
}

TEST(CalibrationFile, RefusalsNameTheInstrumentTheFileAndTheLine) {
  const struct {
    const char* file;
    const char* code;
    const char* want;
  } cases[] = {
      {"bad_cal_short.dat", "Y5R", "bad_cal_short.dat: line 6: EFFICIENCY 2: value 2 of 3 does not read as a number: 'x'"},
      {"bad_cal_ends.dat", "Y5R", "bad_cal_ends.dat: line 4: the file ends inside the values of ANGLES (8 of 10)"},
      {"bad_cal_instrument.dat", "Y5R", "bad_cal_instrument.dat: line 1: the file is a calibration of 'Y5K', not of Y5R"},
      {"bad_cal_order.dat", "Y5R", "bad_cal_order.dat: line 2: ANGLES: DETECTORS and CELLS must come first"},
      {"bad_cal_y8r_size.dat", "Y8R", "bad_cal_y8r_size.dat: a Y8R calibration has 128 detectors of 128 cells, not 2 of 4"},
      {"bad_cal_huge.dat", "Y5R", "bad_cal_huge.dat: line 4: DETECTORS x CELLS: more than 4194304 cells"},
      {"cal_y5r.dat", "Y3K", "no calibration is read for this instrument"},
  };
  for (const auto& c : cases) {
    Detector_Calibration_Type cal;
    Read_Calibration_File(data_file(c.file), c.code, cal);
    EXPECT_TRUE(Numor_Error_State.flag) << c.file;
    const std::string m(Numor_Error_State.message.trimmed());
    EXPECT_THAT(m, HasSubstr(" Problems reading Calibration File for " + std::string(c.code) + " Instrument: "));
    EXPECT_THAT(m, HasSubstr(c.want));
    EXPECT_EQ(cal.n_detectors, 0);
    EXPECT_TRUE(cal.efficiency.empty());
  }
}

// The efficiencies of one-cell detectors are the detector's table cell by
// cell: a file that gives some of them and then ends (cut in a copy) would
// calibrate part of the detector, and is refused at its last line. Every
// cell given, none given (angles only), or detectors of several cells of
// which only some are listed read as before.
TEST(CalibrationFile, OneCellDetectorsCutShortAreRefused) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "cut_calibrations";
  std::filesystem::create_directories(dir);
  auto file = [](int detectors, int cells, int listed) {
    std::string t = "QV_CALIBRATION Y5R\nDETECTORS " + std::to_string(detectors) + "\nCELLS " +
                    std::to_string(cells) + "\nANGLES";
    for (int d = 0; d < detectors; ++d) t += " " + std::to_string(0.1 * d);
    t += "\n";
    for (int d = 1; d <= listed; ++d) {
      t += "EFFICIENCY " + std::to_string(d);
      for (int c = 0; c < cells; ++c) t += " 0.95";
      t += "\n";
    }
    return t;
  };
  const struct {
    const char* what;
    std::string text;
    const char* want;  // nullptr: read
  } cases[] = {
      {"six cells, four given", file(6, 1, 4), "cut.cal: line 8: EFFICIENCY: 4 of 6 cells given, not cell 5: the file is cut short"},
      {"six cells, one given", file(6, 1, 1), "cut.cal: line 5: EFFICIENCY: 1 of 6 cells given, not cell 2: the file is cut short"},
      {"six cells, all given", file(6, 1, 6), nullptr},
      {"six cells, none given", file(6, 1, 0), nullptr},
      {"six detectors of three cells, two given", file(6, 3, 2), nullptr},
      {"a gap in the middle", file(6, 1, 6).replace(file(6, 1, 6).find("EFFICIENCY 3 0.95\n"), 18, ""),
       "cut.cal: line 9: EFFICIENCY: 5 of 6 cells given, not cell 3: the file is cut short"},
  };
  for (const auto& c : cases) {
    const std::string path = (dir / "cut.cal").string();
    std::ofstream(path) << c.text;
    Detector_Calibration_Type cal;
    Read_Calibration_File(path, "Y5R", cal);
    if (c.want == nullptr) {
      EXPECT_FALSE(Numor_Error_State.flag) << c.what << ": " << Numor_Error_State.message.trimmed();
      EXPECT_EQ(cal.n_detectors, 6) << c.what;
      continue;
    }
    EXPECT_TRUE(Numor_Error_State.flag) << c.what;
    EXPECT_EQ(Numor_Error_State.message.trimmed(),
              " Problems reading Calibration File for Y5R Instrument: " + std::string(c.want))
        << c.what;
    EXPECT_TRUE(cal.efficiency.empty()) << c.what;
  }
  std::filesystem::remove_all(dir);
}

// A file deep in a tree makes the message longer than its 150 characters:
// the name is shortened (to its last component, then to "..." and the end of
// that), never the reason.
TEST(CalibrationFile, ALongNameIsShortenedAndTheReasonKeptWhole) {
  const std::string prefix = " Problems reading Calibration File for Y5R Instrument: ";
  const std::string reason = ": line 1: not the expected file (its first word must be QV_CALIBRATION)";
  const std::filesystem::path top = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "long_names";
  const std::string deep = (top / std::string(120, 'd')).string();
  std::filesystem::create_directories(deep);
  const struct {
    std::string file, text, want;  // `want`: the message after the prefix
  } cases[] = {
      {deep + "/short.cal", "hello\n", "short.cal" + reason},
      {deep + "/" + std::string(90, 'c') + "_end.cal", "hello\n", "..." + std::string(13, 'c') + "_end.cal" + reason},
      {deep + "/lines.cal", "QV_CALIBRATION Y5R\n" + std::string(1048577, '1') + "\n",
       "lines.cal: line 2 is longer than 1048576 characters"},
  };
  for (const auto& c : cases) {
    std::ofstream(c.file) << c.text;
    Detector_Calibration_Type cal;
    Read_Calibration_File(c.file, "Y5R", cal);
    EXPECT_TRUE(Numor_Error_State.flag) << c.file;
    EXPECT_EQ(Numor_Error_State.message.trimmed(), prefix + c.want);
  }
  std::filesystem::remove_all(top);
}

}  // namespace
}  // namespace qv::instruments
