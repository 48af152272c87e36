// The conical kernel: the angular factor at the cone axis and across it,
// the cone half-angle, the atoms' own phases, and every derivative against
// central differences of the double form.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/structure/cell.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_factors/magnetic_sf/magnetic_kernels.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Phase 1: a cubic cell of 4 A (Cartesian and crystal axes along each
// other), two atoms with form factor 1, the cone axis along z.
void install(float phic = 30.0f) {
  auto& ph = tables::Phase_Tables(1);
  ph = tables::Phase_Entry{};
  ph.Jbt = 5;
  ph.Nvk = 1;
  ph.Nat = 2;
  cell::Cell_Type c;
  cell::Set_Cell_Params({4, 4, 4}, {90, 90, 90}, c);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[i][j] = c.Orth_Cr_cel(i + 1, j + 1);
  tables::Vector_Equivalence[1].fill(0);
  tables::Pattern_Tables(1).Nsc = 0;
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
  const float v[2][11] = {{0, 0.1f, 0.2f, 0.3f, 0.4f, 0.9f, 2.5f, phic, 0.15f, 0.0f, 0.0f},
                          {0, 0.6f, 0.55f, 0.8f, 0.2f, 1.0f, 1.5f, phic, 0.4f, 50.0f, 60.0f}};
  for (int k = 1; k <= 2; ++k) {
    auto& a = tables::Atom_Tables(k);
    a = tables::Atom_Entry{};
    a.N_t = 1;
    for (int s = 1; s <= 10; ++s) a.Value[static_cast<std::size_t>(s)] = v[k - 1][s];
    auto& e = tables::Scattering_Tables(k, 1);
    e = tables::Scattering_Entry{};
    e.Coeff[7] = 1.0f;
    tables::Scattering_Tables.Atom_Mag_Species(k, 1) = k;
  }
  magnetic_sf::Clear_Magnetic_Prepared(1);
}

}  // namespace

TEST(ConeKernel, AngularFactorAndHalfAngle) {
  install();
  const int hkl[3] = {0, 0, 1};
  // Along the axis (t = 1): satellites R = 1/2, fundamentals 0.
  const float along[3] = {0, 0, 1.2f};
  const float s2 = 1.44f / 64;
  float sat = 0, fund = 0;
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, along, s2, 1}, sat);
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, along, s2, 0}, fund);
  EXPECT_EQ(fund, 0.0f);
  // Across the axis (t = 0): R = 1/4 and 1. With the same atoms' sums the
  // satellite intensity here is half of that along the axis.
  const float across[3] = {1.2f, 0, 0};
  float sat2 = 0, fund2 = 0;
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, across, s2, 1}, sat2);
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, across, s2, 0}, fund2);
  EXPECT_NEAR(sat2, 0.5f * sat, 1e-7f);
  EXPECT_GT(fund2, 0.0f);
  // Hand value of the fundamental: sum p m e^{2 pi i hkl.x}, m = Mom cos(Phic).
  const double c30 = std::cos(30.0 * M_PI / 180);
  std::complex<double> F = 0.9 * 0.269542 * std::exp(-0.4 * s2) * 2.5 * c30 * std::exp(std::complex<double>(0, 2 * M_PI * 0.3)) +
                           1.0 * 0.269542 * std::exp(-0.2 * s2) * 1.5 * c30 * std::exp(std::complex<double>(0, 2 * M_PI * 0.8));
  EXPECT_NEAR(fund2, std::norm(F), 1e-6);
  // The atoms' phases leave a fundamental unchanged.
  tables::Atom_Tables(1).Value[8] = 0.37f;
  float fund3 = 0;
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, across, s2, 0}, fund3);
  EXPECT_FLOAT_EQ(fund3, fund2);
  // A half-angle of 0: no satellite; 90: no fundamental.
  install(0.0f);
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, across, s2, 1}, sat);
  EXPECT_EQ(sat, 0.0f);
  install(90.0f);
  magnetic_sf::Calc_SF_Jbt5({1, 1, 1, 2, 0, hkl, across, s2, 0}, fund);
  EXPECT_NEAR(fund, 0.0f, 1e-9f);
}

TEST(ConeKernel, DerivativesAgainstCentralDifferences) {
  dimensions::Refinement_Arrays.DERIV.allocate({100});
  for (int l : {0, 1}) {
    install();
    // The first atom's axis off the z axis, Occ of the second refined at 0.
    tables::Atom_Tables(1).Value[9] = 35.0f;
    tables::Atom_Tables(1).Value[10] = 50.0f;
    tables::Atom_Tables(2).Value[5] = 0.0f;
    tables::Job_Controls.Number_Of_Refined_Parameters = 1;
    for (int k = 1; k <= 2; ++k)
      for (int s = 1; s <= 10; ++s) {
        tables::Atom_Tables(k).Number[static_cast<std::size_t>(s)] = (k - 1) * 10 + s;
        tables::Atom_Tables(k).Code[static_cast<std::size_t>(s)] = s == 3 ? -2.0f : 1.0f;
      }
    const int hkl[3] = {1, 2, -1};
    const double h[3] = {1.0, 2.0, -1.0 + (l ? 0.3 : 0.0)};
    const double s2 = 0.25 * (h[0] * h[0] + h[1] * h[1] + h[2] * h[2]) / 16;
    std::vector<double> deriv(100, 0.0);
    double I0 = 0;
    magnetic_sf::Clear_Magnetic_Prepared(1);
    magnetic_sf::Calc_SF_Jbt5_Double({1, 1, 1, 2, 0, hkl, h, s2, l}, I0, deriv);
    auto value = [&]() {
      magnetic_sf::Clear_Magnetic_Prepared(1);
      tables::Job_Controls.Number_Of_Refined_Parameters = 0;
      std::vector<double> none(1);
      double I = 0;
      magnetic_sf::Calc_SF_Jbt5_Double({1, 1, 1, 2, 0, hkl, h, s2, l}, I, none);
      tables::Job_Controls.Number_Of_Refined_Parameters = 1;
      return I;
    };
    for (int k = 1; k <= 2; ++k)
      for (int s = 1; s <= 10; ++s) {
        float& v = tables::Atom_Tables(k).Value[static_cast<std::size_t>(s)];
        const float keep = v;
        v = keep + 1e-3f;
        const double up = value(), xu = v;
        v = keep - 1e-3f;
        const double dn = value(), xd = v;
        v = keep;
        const double numeric = (k == 1 || s < 9 ? (up - dn) / (xu - xd) : 0.0) *
                               tables::Atom_Tables(k).Code[static_cast<std::size_t>(s)];
        EXPECT_NEAR(deriv[static_cast<std::size_t>((k - 1) * 10 + s)], numeric, 1e-5 * std::max(1.0, std::fabs(numeric)))
            << "l " << l << " atom " << k << " slot " << s;
      }
  }
  tables::Job_Controls.Number_Of_Refined_Parameters = 0;
}
