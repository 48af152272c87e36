// The resolution file as the fitting dialogs read it, over the committed
// files of tests/data/irf: keywords and words in any case, the job word
// that is not one, ireso, the two six-number rows, a WAVE line whose values
// do not read, the 60 rows of three numbers kept, the two failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/guikit_session/harness.h"
#include "plotter/datafiles/irf_for_fitting.h"

namespace {

namespace df = qv::datafiles;
const std::string dir = std::string(QV_DATA_DIR) + "/irf/";

TEST(IrfForFitting, ConstantWavelengthFile) {
  qv::guikit_session::test::Harness h;
  int status = 1;
  df::Read_IRF_For_Fitting(dir + "cw", status);  // ".irf" appended
  ASSERT_EQ(status, 0) << h.report();
  const auto& R = df::irf_fit_data;
  EXPECT_EQ(R.title.trimmed(), "Resolution of D2B  ireso 4");
  EXPECT_EQ(R.ireso, 4);
  EXPECT_EQ(R.job, 3);
  EXPECT_EQ(R.geometry, 1);
  EXPECT_EQ(R.flags[df::Irf_WAVE], 1);
  EXPECT_EQ(R.wave[0], 1.594f);
  EXPECT_EQ(R.flags[df::Irf_ASYM], 1);
  EXPECT_EQ(R.asym[1], 0.03f);
  // Two rows of six kept, the third not stored.
  EXPECT_EQ(R.n_six, 2);
  EXPECT_EQ(R.six[0][1], -0.02f);
  EXPECT_EQ(R.six[1][5], 0.1f);
}

TEST(IrfForFitting, TimeOfFlightFileInLowerCase) {
  qv::guikit_session::test::Harness h;
  int status = 1;
  df::Read_IRF_For_Fitting(dir + "tof.irf", status);
  ASSERT_EQ(status, 0) << h.report();
  const auto& R = df::irf_fit_data;
  EXPECT_EQ(R.job, 6);
  EXPECT_EQ(R.flags[df::Irf_D2TOF], 1);
  EXPECT_EQ(R.d2tof[0], 6000.5f);
  EXPECT_EQ(R.d2tof[1], -1.5f);  // two values for TOFC
  EXPECT_EQ(R.sigma[1], 200.0f);
  EXPECT_EQ(R.alfbt[2], 0.05f);
  EXPECT_EQ(R.flags[df::Irf_ALFBE], 1);
}

TEST(IrfForFitting, WordsAndValuesThatDoNotRead) {
  qv::guikit_session::test::Harness h;
  int status = 1;
  df::Read_IRF_For_Fitting(dir + "refused.irf", status);
  ASSERT_EQ(status, 0);
  const auto& R = df::irf_fit_data;
  EXPECT_EQ(R.flags[df::Irf_JOBT], 0);  // XRAY is neither "XR " nor "XRC"
  EXPECT_EQ(R.job, 0);
  EXPECT_EQ(R.flags[df::Irf_WAVE], 0);  // neither "Cu radiation" nor a lone 1.54
  EXPECT_EQ(R.wave[0], 0.0f);

  df::Read_IRF_For_Fitting(dir + "rows.irf", status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(df::irf_fit_data.n_three, 60);
  EXPECT_EQ(df::irf_fit_data.three[59][0], 60.0f);
}

TEST(IrfForFitting, FailuresNameTheFile) {
  qv::guikit_session::test::Harness h;
  h.script().answer_box(1).expect_box("Error Message", "Error when openning the IRF File: " + dir + "none.irf");
  int status = 0;
  df::Read_IRF_For_Fitting(dir + "none", status);
  EXPECT_EQ(status, 1);
  EXPECT_TRUE(h.passed()) << h.report();
}

// A dot in a folder above the file is no extension: ".irf" is still added,
// and a name with its own extension is read as it is.
TEST(IrfForFitting, DotsInTheFoldersAreNoExtension) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(QV_TEST_OUTPUT_DIR) / "irf.v2" / "run.1";
  fs::create_directories(folder);
  fs::copy_file(dir + "cw.irf", folder / "cw.irf", fs::copy_options::overwrite_existing);
  fs::copy_file(dir + "cw.irf", folder / "cw.res", fs::copy_options::overwrite_existing);
  for (const char* name : {"cw", "cw.res"}) {
    qv::guikit_session::test::Harness h;
    int status = 1;
    df::Read_IRF_For_Fitting((folder / name).string(), status);
    EXPECT_EQ(status, 0) << name << h.report();
    EXPECT_EQ(df::irf_fit_data.ireso, 4) << name;
  }
}

}  // namespace
