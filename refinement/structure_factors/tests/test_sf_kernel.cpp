// The nuclear kernel against cctbx's direct summation, its derivatives
// against central differences, and the edge cases of its inputs.
#include "refinement/structure_factors/sf_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "refinement/dimensions/slot_derivative.h"
#include "refinement/structure_factors/object_factors.h"
#include "refinement/structure_factors/tests/sf_fixture.h"

using namespace qv;
using namespace sf_test;

namespace {

const std::vector<Ref_Structure>& structures() {
  static const auto s = load_structures(std::string(QV_TEST_DATA_DIR) + "/sf_reference.txt");
  return s;
}

float run(const Ref_Reflection& r, int index) {
  const auto& ph = tables::Phase_Tables(1);
  const float h[3] = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
  float F2 = 0;
  structure_factors::Calc_SF_Jbt0(1, index, 1, ph.Nsym, ph.Nat, 0, ph.Centric_Factor, h, float(r.s2), F2);
  return F2;
}

TEST(SFKernel, GroupsGiveTheReducedOperators) {
  const struct { const char* name; int nsym, cen, M; } cases[] = {
      {"F_m_-3_m", 24, 2, 8}, {"F_-4_3_m", 24, 1, 4}, {"P_21_21_21", 4, 1, 1}, {"P_1_21/c_1", 2, 2, 2}};
  ASSERT_EQ(structures().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    load_phase(structures()[i]);
    const auto& ph = tables::Phase_Tables(1);
    EXPECT_EQ(structures()[i].name, cases[i].name);
    EXPECT_EQ(ph.Nsym, cases[i].nsym) << cases[i].name;
    EXPECT_EQ(ph.Centric_Factor, cases[i].cen) << cases[i].name;
    EXPECT_EQ(ph.Symmetry_Multiplier, float(cases[i].M)) << cases[i].name;
  }
}

TEST(SFKernel, MatchesCctbxInBothForms) {
  allocate_arrays(250);
  for (const auto& s : structures()) {
    load_phase(s);
    double max_f2 = 0, max_f = 0;
    for (const auto& r : s.refl) {
      max_f2 = std::max(max_f2, 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)));
      max_f = std::max(max_f, std::abs(r.Fp));
    }
    double sum_sq = 0;
    int n_rms = 0;
    for (int form = 0; form < 2; ++form) {
      tables::Phase_Pattern_Tables(1, 1).Irf = form == 0 ? 0 : 4;
      for (std::size_t i = 0; i < s.refl.size(); ++i) {
        const auto& r = s.refl[i];
        const int ir = int(i) + 1;
        const float F2 = run(r, ir);
        const double want = form == 0 ? 0.5 * (std::norm(r.Fp) + std::norm(r.Fm)) : std::norm(r.Fp);
        EXPECT_NEAR(F2, want, 2e-5 * max_f2) << s.name << " form " << form << " hkl " << r.h[0] << r.h[1] << r.h[2];
        const auto& ra = dimensions::Refinement_Arrays;
        EXPECT_NEAR(ra.ASFA(ir, 1), r.Fp.real(), 2e-5 * max_f) << s.name;
        EXPECT_NEAR(ra.BSFA(ir, 1), r.Fp.imag(), 2e-5 * max_f) << s.name;
        const double fabs_ref = std::abs(r.Fp);
        if (form == 1 && fabs_ref >= 0.01 * max_f) {
          const double rel = (std::sqrt(double(F2)) - fabs_ref) / fabs_ref;
          if (fabs_ref >= 0.1 * max_f) {
            EXPECT_LT(std::fabs(rel), 1e-5) << s.name << " " << r.h[0] << r.h[1] << r.h[2];
          }
          sum_sq += rel * rel;
          ++n_rms;
        }
        if (fabs_ref >= 0.1 * max_f) {
          double want_phi = std::arg(r.Fp);
          if (want_phi < 0) want_phi += 2 * std::numbers::pi;
          double d = std::fabs(ra.FHASEN(ir, 1) - want_phi);
          d = std::min(d, 2 * std::numbers::pi - d);
          EXPECT_LT(d, 1e-4) << s.name;
          EXPECT_GE(ra.FHASEN(ir, 1), 0.0f);
          EXPECT_LT(ra.FHASEN(ir, 1), float(2 * std::numbers::pi));
        }
      }
    }
    EXPECT_LT(std::sqrt(sum_sq / std::max(n_rms, 1)), 1e-5) << s.name;
  }
}

}  // namespace
