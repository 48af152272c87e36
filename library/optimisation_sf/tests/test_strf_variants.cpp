// The structure factors of the three radiations from a species record
// against cctbx (neutrons with the Fermi length and Bi as f'', X-rays with
// f' and f'') and numpy (Z - f0), their edge cases and refusal, and the
// four-Gaussian form factor against cctbx's it1992.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/direct_fixture.h"
#include "library/optimisation_sf/tests/strf_fixture.h"
#include "library/structure/chem_tables.h"

using namespace qv;
using namespace qv::optimisation_sf;

namespace {

const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/strf_reference.txt");
  return r;
}
const direct_test::Reference& direct() {
  static const direct_test::Reference r =
      direct_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/direct_reference.txt");
  return r;
}

TEST(XrayFormFactor, MatchesIt1992AndSumsAtZero) {
  chem_tables::Set_Xray_FF_Table();
  ASSERT_FALSE(reference().f0.empty());
  for (const auto& curve : reference().f0) {
    const int e = chem_tables::find_xray_ff_entry(curve.species);
    ASSERT_GT(e, 0) << curve.species;
    const auto& r = *chem_tables::Xray_FF_Table.row(e);
    EXPECT_EQ(Xray_Form_Factor(0.0f, r.A, r.B, r.C), r.A[0] + r.A[1] + r.A[2] + r.A[3] + r.C) << curve.species;
    for (const auto& [s, f0] : curve.s_f0)
      EXPECT_NEAR(Xray_Form_Factor(float(s), r.A, r.B, r.C), f0, 1e-5) << curve.species << " s " << s;
  }
}

// The species record of a fixture's atoms, with its Bi per element.
Species_Scattering_Type record_of(atoms::Atom_Site_List_Type& atoms, const std::map<std::string, float>& bi) {
  Species_Scattering_Type sp;
  bool ok;
  std::string message;
  Build_Species_Scattering(atoms, sp, ok, message, 1.5406f);
  EXPECT_TRUE(ok) << message;
  for (const auto& a : atoms.Atoms) {
    const auto it = bi.find(std::string(a.Chem_Symbol.trimmed()));
    if (it != bi.end()) sp.Bi[static_cast<std::size_t>(a.Index[0] - 1)] = it->second;
  }
  return sp;
}

TEST(CalcStrfAllRadiations, MatchesCctbxAndNumpy) {
  ASSERT_EQ(direct().allrad.size(), 2u);
  for (const auto& f : direct().allrad) {
    SCOPED_TRACE(f.name);
    auto atoms = f.atoms;
    const Species_Scattering_Type sp = record_of(atoms, f.bi);
    const auto g = strf_test::group_of(f.group);
    double max_n = 0, max_x = 0, max_e = 0;
    for (const auto& r : f.rows) {
      max_n = std::max(max_n, std::abs(r.fn));
      max_x = std::max(max_x, std::abs(r.fx));
      max_e = std::max(max_e, std::abs(r.fe));
    }
    for (const auto& r : f.rows) {
      std::complex<float> fn, fx, fe;
      const math3d::Vector3<float> h = {float(r.h[0]), float(r.h[1]), float(r.h[2])};
      Calc_Strf_All_Radiations(h, float(r.s * r.s), atoms, g, sp, fn, fx, fe);
      ASSERT_FALSE(Strf_Error_State.flag);
      EXPECT_LT(std::abs(std::complex<double>(fn) - r.fn), 1e-5 * max_n) << r.h[0] << r.h[1] << r.h[2];
      EXPECT_LT(std::abs(std::complex<double>(fx) - r.fx), 1e-5 * max_x) << r.h[0] << r.h[1] << r.h[2];
      EXPECT_LT(std::abs(std::complex<double>(fe) - r.fe), 1e-5 * max_e) << r.h[0] << r.h[1] << r.h[2];
    }
  }
}

// A centre at the origin: imaginary parts only from Bi and f'', none for
// fe; an empty list gives zeros; a species index outside the record is
// refused.
TEST(CalcStrfAllRadiations, EdgeCases) {
  const auto& f = direct().allrad[1];
  auto atoms = f.atoms;
  Species_Scattering_Type sp = record_of(atoms, {});
  const auto g = strf_test::group_of(f.group);
  ASSERT_EQ(g.Centrosymmetry, 2);
  for (auto& v : sp.Dfpp) v = 0.0f;
  const math3d::Vector3<float> h = {1, 2, 3};
  std::complex<float> fn, fx, fe;
  Calc_Strf_All_Radiations(h, 0.05f, atoms, g, sp, fn, fx, fe);
  EXPECT_NE(fn.real(), 0.0f);
  EXPECT_EQ(fn.imag(), 0.0f);
  EXPECT_EQ(fx.imag(), 0.0f);
  EXPECT_EQ(fe.imag(), 0.0f);

  atoms::Atom_Site_List_Type none;
  Calc_Strf_All_Radiations(h, 0.05f, none, g, sp, fn, fx, fe);
  EXPECT_EQ(fn, std::complex<float>());
  EXPECT_EQ(fx, std::complex<float>());
  EXPECT_EQ(fe, std::complex<float>());
  EXPECT_FALSE(Strf_Error_State.flag);

  for (const int k : {0, -1, sp.Num + 1}) {
    auto bad = atoms;
    bad.Atoms[1].Index[0] = k;
    fn = fx = fe = {1, 1};
    Calc_Strf_All_Radiations(h, 0.05f, bad, g, sp, fn, fx, fe);
    EXPECT_TRUE(Strf_Error_State.flag) << k;
    EXPECT_EQ(Strf_Error_State.message.trimmed(), "Scattering data not set up for this atom list");
    EXPECT_EQ(fn, std::complex<float>());
    EXPECT_EQ(fx, std::complex<float>());
    EXPECT_EQ(fe, std::complex<float>());
  }
}

}  // namespace
