/*
 * Computes the peak widths and asymmetry terms of single reflections from instrument resolution
 * data and compares them with values worked out from the same coefficients. The fixture fills the
 * resolution table of pattern 1 and allocates the run arrays; the functions under test write into
 * those arrays at the reflection's index, and row() reads them back. Since the arrays are shared,
 * a slot used more than once must be cleared between calls, or a model that writes nothing would
 * show the previous result. The checks of table order and of word counting look at return values
 * only.
 */
#include "refinement/integrated_intensities/profile_params.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "refinement/cycle/peak_shapes.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"
#include "library/peaks/tch_widths.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

class ProfileParams : public ::testing::Test {
 protected:
  void SetUp() override {
    tables::Reset_Job_Data();
    // The resolution table is cleared explicitly, here and in TearDown, so that no flag or point
    // set by one test reaches the next.
    tables::IRF_Tables(1) = {};
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {10, 10, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    auto& e = tables::IRF_Tables(1);
    // Wavelength 1 and 2 coefficients.
    e.U_inst = {0.01f, 0.5f}, e.V_inst = {-0.02f, 0.6f}, e.W_inst = {0.03f, 0.7f};
    e.X_inst = {0.1f, 0.8f}, e.Y_inst = {0.2f, 0.9f}, e.Z_inst = {0.0f, 1.0f};
    // A three-point table: positions 10, 20, 30.
    e.Irf_Npoints = 3;
    const float pos[] = {10, 20, 30}, hg[] = {0.1f, 0.2f, 0.4f}, hl[] = {0.01f, 0.03f, 0.05f};
    const float sl[] = {0.001f, 0.002f, 0.006f}, dl[] = {0.01f, 0.02f, 0.03f};
    // The table columns are used from index 1, the local arrays from 0.
    for (int u = 1; u <= 3; ++u) {
      e.Tab_Pos[u] = pos[u - 1], e.Tab_HG[u] = hg[u - 1], e.Tab_HL[u] = hl[u - 1];
      e.Tab_SL[u] = sl[u - 1], e.Tab_DL[u] = dl[u - 1];
      // These columns are multiples of the others with different factors, so a value taken from
      // the wrong column gives a different result.
      e.Tab_Alpha[u] = 2 * hg[u - 1], e.Tab_Beta[u] = 3 * hg[u - 1], e.Tab_Shift[u] = -hl[u - 1];
    }
  }
  void TearDown() override {
    tables::IRF_Tables(1) = {};
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
};

struct Row {
  float ggi, cci, alfi, beti, sl, dl;
};

Row row(int i) {
  auto& R = dimensions::Refinement_Arrays;
  return {R.GGI(i, 1), R.CCI(i, 1), R.ALFI(i, 1), R.BETI(i, 1), R.SL_I(i, 1), R.DL_I(i, 1)};
}

}  // namespace

TEST_F(ProfileParams, ResolutionModelsTable) {
  float HG = 0, HL = 0;
  // Model -1 starts from the Gaussian width sqrt(0.0225) = 0.15 and the Lorentzian 0.2 x 40 + 0.1
  // = 8.1, which are then split into HG and HL; the table expects HG squared.
  peaks::Split_Breadth_GL(std::sqrt(0.01f * 0.25f - 0.02f * 0.5f + 0.03f), 0.2f * 40.0f + 0.1f, HG, HL);
  const float f = 0.5f;  // x = 25: halfway between points 2 and 3
  // The width is interpolated first and squared afterwards: 0.3² = 0.09, whereas interpolating the
  // squares 0.04 and 0.16 would give 0.10.
  const float g8 = 0.2f + (0.4f - 0.2f) * f;
  struct Case {
    const char* name;
    int model, wavelength;
    float x;
    bool asym;
    Row want;
  };
  const Case cases[] = {
      {"model 1", 1, 1, 40, false, {0.0225f, 0.05f + 0.2f / 0.9f, 0, 0, 0, 0}},
      {"model 1, second wavelength", 1, 2, 40, false,
       {0.5f * 0.25f + 0.6f * 0.5f + 0.7f, 0.8f * 0.5f + 0.9f / 0.9f + 1.0f, 0, 0, 0, 0}},
      {"model 1 with ASYM", 1, 1, 40, true, {0.0225f, 0.05f + 0.2f / 0.9f, 0, 0, 0.001f, 0.01f}},
      {"model 2", 2, 1, 40, false, {0.0225f, 0.1f * 1600 + 0.2f * 40, 0, 0, 0, 0}},
      {"model 3", 3, 1, 40, false, {0.01f * 1600 - 0.02f * 40 + 0.03f, 0.1f * 1600 + 0.2f * 40, 0, 0, 0, 0}},
      {"model -1", -1, 1, 40, false, {HG * HG, HL, 0, 0, 0, 0}},
      {"model 4 at x1", 4, 1, 10, true, {0.01f, 0.01f, 0, 0, 0, 0}},
      {"model 4 below x1", 4, 1, 5, false, {0.01f, 0.01f, 0, 0, 0, 0}},
      {"model 4 at xN", 4, 1, 30, false, {0.16f, 0.05f, 0, 0, 0, 0}},
      {"model 8 between x2 and x3", 8, 1, 25, false, {g8 * g8, 0.04f, 0, 0, 0.004f, 0.025f}},
      {"model 0 untouched", 0, 1, 25, true, {0, 0, 0, 0, 0, 0}},
      {"model 5 untouched", 5, 1, 25, true, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tables::Pattern_Tables(1).Res = c.model;
    // With this flag model 1 takes the asymmetry terms of the table's first point, 0.001 and 0.01.
    // Model 4 leaves them at 0 even when it is set, and model 8 interpolates them without it.
    tables::IRF_Tables(1).Irf_Has_Asym = c.asym;
    ii::Calc_Refl_Profile_Params(1, c.wavelength, 3, c.x, 0.25f, 0.5f, 0.9f);
    const Row r = row(3);
    // The tolerance is absolute up to 1 and relative above, because single precision cannot hold
    // 1e-6 on a value such as the 168 of model 2.
    EXPECT_NEAR(r.ggi, c.want.ggi, 1e-6f * std::max(1.0f, std::fabs(c.want.ggi)));
    EXPECT_NEAR(r.cci, c.want.cci, 1e-6f * std::max(1.0f, std::fabs(c.want.cci)));
    EXPECT_NEAR(r.sl, c.want.sl, 1e-7f);
    EXPECT_NEAR(r.dl, c.want.dl, 1e-7f);
    // Models 0 and 5 must write nothing; without this reset they would show the values left by the
    // case before them.
    dimensions::Refinement_Arrays.GGI(3, 1) = 0, dimensions::Refinement_Arrays.CCI(3, 1) = 0;
    dimensions::Refinement_Arrays.SL_I(3, 1) = 0, dimensions::Refinement_Arrays.DL_I(3, 1) = 0;
  }
}

TEST_F(ProfileParams, TimeOfFlightListsByTheirFlags) {
  auto& e = tables::IRF_Tables(1);
  e.Irf_Has_SigGam = true;
  e.Irf_Has_AlfBet = false;
  e.Irf_Has_Shift = true;
  // 15 lies halfway between the first two points, so the shift is -(0.01 + 0.03) / 2 = -0.02; it
  // is returned in the field that holds SL for the angular models.
  ii::Interpolate_Refl_Profile_Params(1, 2, 15.0f);
  Row r = row(2);
  EXPECT_FLOAT_EQ(r.ggi, 0.15f);  // sigma² as tabulated, not squared
  EXPECT_FLOAT_EQ(r.cci, 0.02f);
  EXPECT_EQ(r.alfi, 0.0f);
  EXPECT_FLOAT_EQ(r.sl, -0.02f);
  e.Irf_Has_SigGam = false, e.Irf_Has_AlfBet = true, e.Irf_Has_Shift = false;
  // 35 is beyond the last point, so that point's values apply: 2 x 0.4 and 3 x 0.4. Another slot
  // is used, so nothing from the first call can appear in it.
  ii::Interpolate_Refl_Profile_Params(1, 4, 35.0f);
  r = row(4);
  EXPECT_EQ(r.ggi, 0.0f);
  EXPECT_FLOAT_EQ(r.alfi, 0.8f);
  EXPECT_FLOAT_EQ(r.beti, 1.2f);
  EXPECT_EQ(r.sl, 0.0f);
}

TEST_F(ProfileParams, TablesThatDoNotAscendAreRecognised) {
  EXPECT_TRUE(ii::Resolution_Table_Ascends(1));
  // Two equal positions already count as not ascending; interpolating between them would divide by
  // a zero interval.
  tables::IRF_Tables(1).Tab_Pos[3] = 20.0f;
  EXPECT_FALSE(ii::Resolution_Table_Ascends(1));
  // A single point has no neighbour to compare with, so the equal positions still stored behind it
  // are ignored.
  tables::IRF_Tables(1).Irf_Npoints = 1;
  EXPECT_TRUE(ii::Resolution_Table_Ascends(1));
}

// Repeated, leading and trailing separators create no empty words. A text of one character counts
// as 0, while a longer single word counts as 1.
TEST(CountSeparatedWords, Cases) {
  EXPECT_EQ(ii::Count_Separated_Words("ab  cd e"), 3);
  EXPECT_EQ(ii::Count_Separated_Words("  ab  cd e   "), 3);
  EXPECT_EQ(ii::Count_Separated_Words("a"), 0);
  EXPECT_EQ(ii::Count_Separated_Words(""), 0);
  EXPECT_EQ(ii::Count_Separated_Words("   "), 0);
  EXPECT_EQ(ii::Count_Separated_Words("x,y,,z", ','), 3);
  EXPECT_EQ(ii::Count_Separated_Words("word"), 1);
}
