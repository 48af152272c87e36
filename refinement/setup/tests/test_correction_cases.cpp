// The cases of the intensity correction and of the temperature file, as the
// set-up's observed-data step applies them. The correction file numbers the
// functions 1 = exponential form, 2 = polynomial.
#include <cmath>
#include <string>

#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/setup/observed_step.h"

using namespace qv;
using obs_test::Obs_Fixture;

namespace {

class Corrections : public Obs_Fixture {
 protected:
  void SetUp() override {
    Obs_Fixture::SetUp();
    observed_data::Reset_Pattern_Reader();
    observed_data::Pattern_Data = observed_data::Pattern_Data_Type{};
    auto& p = tables::Pattern_Tables(1);
    p.Job = 0;
    write_file("run12.dat", " 10 1 11\n 100 400\n");
    use_file(1, "run12.dat", 0);
  }
  void TearDown() override {
    setup::Temperature_From_File = false;
    Obs_Fixture::TearDown();
  }
  static float y(int i) { return dimensions::Refinement_Arrays.Y(i, 1); }
  static float var(int i) { return dimensions::Refinement_Arrays.VAR(i, 1); }
  static void correction(int function, std::initializer_list<float> c, std::initializer_list<float> s) {
    auto& p = tables::Pattern_Tables(1);
    p.Cor = 2;
    p.Cor_Kind = 2;
    p.Cor_Function = function;
    p.Cor_Count = static_cast<int>(c.size());
    int k = 1;
    for (float v : c) p.Cor_Coeff[static_cast<std::size_t>(k++)] = v;
    k = 1;
    for (float v : s) p.Cor_Sigma[static_cast<std::size_t>(k++)] = v;
  }
};

TEST_F(Corrections, FunctionCases) {
  // Polynomial with one coefficient 2: intensities halved, variances
  // VAR/4 + Y^2 s1^2/16.
  correction(2, {2.0f}, {0.5f});
  setup::Observed_Data_Step(1);
  EXPECT_FLOAT_EQ(y(1), 50.0f);
  EXPECT_FLOAT_EQ(var(1), 100.0f / 4.0f + 100.0f * 100.0f * 0.25f / 16.0f);
  // Exponential form: three coefficients use no pair; five use (c4, c5);
  // four use the pair with c5 as it stands.
  const double x = 11.0;
  const double e = std::exp(-3.0 / (x * x)) / std::pow(x, 5);
  correction(1, {1.5f, 30000.0f, 3.0f}, {0, 0, 0});
  setup::Observed_Data_Step(1);
  EXPECT_NEAR(y(2), 400.0 / (1.5 + 30000.0 * e), 1e-4);
  correction(1, {1.5f, 30000.0f, 3.0f, 0.4f, 0.01f}, {0, 0, 0, 0, 0});
  setup::Observed_Data_Step(1);
  EXPECT_NEAR(y(2), 400.0 / (1.5 + 30000.0 * e + 0.4 * std::exp(-0.01 * x * x)), 1e-4);
  // Any other function leaves the data as read.
  correction(0, {2.0f}, {0.5f});
  setup::Observed_Data_Step(1);
  EXPECT_FLOAT_EQ(y(2), 400.0f);
  EXPECT_FLOAT_EQ(var(2), 400.0f);
}

TEST_F(Corrections, TemperatureFileCases) {
  setup::Temperature_From_File = true;
  tables::Sequential_Mode = 1;  // the file of a series
  setup::Temperature_File_Name = "temps.txt";
  // The first line naming the file has no TSAMP: skipped; the next is used;
  // the name matches inside a longer one.
  write_file("temps.txt", "run12.dat 17:00 no temperature\nxrun12.dat TSAMP    295.0\n");
  setup::Observed_Data_Step(1);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 295.0f);
  EXPECT_TRUE(has_line(listing(), " => Trying to read temperature in the external file: temps.txt"));
  // No line names the file: the temperature is kept.
  write_file("temps.txt", "other.dat TSAMP 10\n");
  setup::Observed_Data_Step(1);
  EXPECT_FLOAT_EQ(observed_data::Pattern_Data(1).Sample_Temperature, 295.0f);
  EXPECT_TRUE(has_line(listing(), " => Unable to read the temperature of pattern   1:  temps.txt"));
}

}  // namespace
