// Our readers against the refinement program's own pattern readers, two
// readers written apart: the same reference files read by Read_Pattern_Data
// with the matching instrument code give the same abscissae and
// intensities wherever both define the same values.
//
// The variances agree too (the time-variable files through the one rule
// of both, the variance of the scaled counts c (T/t)^2, and the "_CPS"
// rates of UXD files through r / step time).
// Differences, by design of each:
//   DMC        code 8 needs the standard deviations (a file without them
//              stops it); ours takes |y| then. The file compared has them.
//   NLS        code 4 reads all intensities, then all deviations; ours reads
//              pairs of lines of ten. The layouts agree for ten points or
//              fewer, the case compared here. Code 4 takes line 1 as the
//              title whatever it holds, ours only skips it when it begins
//              with "!". Code 4 also floors intensities below 1e-5 at 1.
//   GSAS       consecutive patterns naming one file take consecutive banks in
//              the refinement; ours takes the bank of its mode (GSASTOF2).
//   UXD        the refinement takes the abscissae from "_2THETA"/"_START" and
//              the step, as ours.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_file.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"

using namespace qv;

namespace {

class Cross_Check : public obs_test::Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    observed_data::Reset_Pattern_Reader();
    observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
  }
  void TearDown() override {
    observed_data::Reset_Pattern_Reader();
    Obs_Fixture::TearDown();
  }
  // Both readers on the reference file `name`: pattern n of the refinement
  // with instrument code `ins`, ours with `mode`.
  void compare(const std::string& name, int ins, const std::string& mode, int job = 0, int n = 1,
               bool same_variances = true) {
    const std::string path = pattern_test::data_file("readers/" + name);
    if (!std::filesystem::exists(name)) std::filesystem::copy_file(path, name);
    use_file(n, name, ins);
    tables::Pattern_Tables(n).Job = job;
    const std::string box = stop_text([n] { observed_data::Read_Pattern_Data(n); });
    ASSERT_TRUE(box.empty()) << name << " stopped the refinement reader: " << box;
    diffraction_patterns::Diffraction_Pattern_Type p;
    diffraction_patterns::Read_Pattern_File(path, p, mode);
    ASSERT_FALSE(diffraction_patterns::Pattern_Error_State.flag) << name << ": " << pattern_test::message();
    ASSERT_EQ(observed_data::Pattern_Data(n).NPTS, p.npts) << name;
    for (int i = 1; i <= p.npts; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      EXPECT_NEAR(dimensions::Refinement_Arrays.TXV(i, n), p.x[k], 1e-5f * std::max(1.0f, std::fabs(p.x[k])))
          << name << " point " << i;
      EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.Y(i, n), p.y[k]) << name << " point " << i;
      if (same_variances) {
        EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.VAR(i, n), p.sigma[k]) << name << " point " << i;
      }
    }
  }
};

}  // namespace

TEST_F(Cross_Check, SocabimUxd) {
  for (const char* f :
       {"uxd_counts_blank.uxd", "uxd_counts_semicolon.uxd", "uxd_2thetacounts_blank.uxd", "uxd_2thetacounts_tab.uxd",
        "uxd_2thetacounts_no_range.uxd"})
    compare(f, 9, "SOCABIM");
  compare("uxd_cps_tab.uxd", 9, "SOCABIM");
}

TEST_F(Cross_Check, PanalyticalFormats) {
  for (const char* f : {"panalytical.csv", "panalytical.jcp", "philips.udf", "xrdml_one.xrdml", "xrdml_three.xrdml",
                        "xrdml_list.xrdml"})
    compare(f, 13, "PANALYTICAL");
}

TEST_F(Cross_Check, GsasBanks) {
  compare("gsas_cw.gsa", 12, "GSAS");
  compare("gsas_ralf.gsa", 12, "GSASTOF", -1);
  compare("gsas_ralf_implied.gsa", 12, "GSASTOF", -1);  // F7.4, F5.4 without a decimal point
  compare("gsas2_cw.fxye", 12, "GSAS");
}

TEST_F(Cross_Check, GsasSecondBankIsTheSecondPattern) {
  set_dimensions(4000, 2);
  const std::string name = "gsas_tof_bank2.gsa";
  std::filesystem::copy_file(pattern_test::data_file("readers/" + name), name);
  use_file(1, name, 12);
  use_file(2, name, 12);  // the file stays open for the second pattern
  tables::Pattern_Tables(1).Job = -1;
  ASSERT_TRUE(stop_text([] { observed_data::Read_Pattern_Data(1); }).empty());
  compare(name, 12, "GSASTOF2", -1, 2);
}

TEST_F(Cross_Check, DmcTimeVariableAndNls) {
  compare("dmc_sigma.dat", 8, "DMC");
  compare("time_variable.dat", 11, "TIMEVARIABLE");
  // Ten points: one line of intensities and one of deviations in both layouts.
  const std::string nls = std::filesystem::current_path().string() + "/nls10.dat";
  pattern_test::write_file(nls, "! NLS ten points\n  5.00  0.05  5.45\n     101     102     103     104     105"
                                "     106     107     108     109     110\n     1.5     2.5     3.5     4.5     5.5"
                                "     6.5     7.5     8.5     9.5    10.5\n");
  use_file(1, "nls10.dat", 4);
  ASSERT_TRUE(stop_text([] { observed_data::Read_Pattern_Data(1); }).empty());
  diffraction_patterns::Diffraction_Pattern_Type p;
  diffraction_patterns::Read_Pattern_File(nls, p, "NLS");
  ASSERT_FALSE(diffraction_patterns::Pattern_Error_State.flag) << pattern_test::message();
  ASSERT_EQ(observed_data::Pattern_Data(1).NPTS, p.npts);
  for (int i = 1; i <= p.npts; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.TXV(i, 1), p.x[k]);
    EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.Y(i, 1), p.y[k]);
    EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.VAR(i, 1), p.sigma[k]);
  }
}
