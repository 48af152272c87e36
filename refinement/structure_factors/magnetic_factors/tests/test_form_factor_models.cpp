// The five density models through the dispatch against the direct Fourier
// transforms of their densities (tests/data/form_factor_reference.txt from
// gen_form_factor_reference.py), every derivative slot against central
// differences, and the edge cases of the models and the dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/harmonics/spherical_harmonics.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/structure_factors/magnetic_factors/form_factor_dispatch.h"
#include "refinement/structure_factors/magnetic_factors/tests/model_atom.h"
#include "refinement/tables/job_tables.h"

using namespace qv::magnetic_factors;
using magnetic_factors_test::Set_Model_Atom;

namespace {

struct Case {
  std::string code;
  std::array<int, 6> ints{};
  float s2 = 0;
  Vector3 u{};
  std::vector<float> v;  // from slot 19
  double F1 = 0, F2 = 0;
};

int last_slot(const std::string& code) {
  return code == "DIPO" ? 25 : code == "QUAD" ? 29 : code == "HXAP" ? 33 : code == "DISP" ? 28 : 50;
}

std::vector<Case> reference() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/form_factor_reference.txt");
  std::vector<Case> out;
  for (std::string l; std::getline(in, l);) {
    if (l.empty()) continue;
    std::istringstream s(l);
    Case c;
    s >> c.code;
    for (auto& i : c.ints) s >> i;
    s >> c.s2 >> c.u[0] >> c.u[1] >> c.u[2];
    c.v.resize(static_cast<std::size_t>(last_slot(c.code) - 18));
    for (auto& x : c.v) s >> x;
    s >> c.F1 >> c.F2;
    out.push_back(c);
  }
  return out;
}

struct Result {
  float F1 = 0, F2 = 0;
  std::array<float, 65> D1{}, D2{};
};

Result evaluate(int atom, float s2, const Vector3& u) {
  Result r;
  Calc_Orbital_Form_Factor_Deriv(1, atom, s2, u, r.F1, r.F2, r.D1.data(), r.D2.data());
  return r;
}

TEST(FormFactorModels, AgreeWithDirectTransforms) {
  const auto cases = reference();
  ASSERT_EQ(cases.size(), 1000u);
  std::map<std::string, double> largest;
  for (const auto& c : cases) largest[c.code] = std::max({largest[c.code], std::fabs(c.F1), std::fabs(c.F2)});
  for (const auto& c : cases) {
    Set_Model_Atom(1, c.code, c.ints, c.v);
    const auto r = evaluate(1, c.s2, c.u);
    const double tol = 1.0e-5 * largest[c.code];
    EXPECT_NEAR(r.F1, c.F1, tol) << c.code << " s2=" << c.s2;
    EXPECT_NEAR(r.F2, c.F2, tol) << c.code << " s2=" << c.s2;
    float g1 = 0, g2 = 0;
    Calc_Orbital_Form_Factor(1, 1, c.s2, c.u, g1, g2);
    EXPECT_EQ(g1, r.F1);
    EXPECT_EQ(g2, r.F2);
  }
}

// Every slot of every model: the analytic derivative against a central
// difference extrapolated from steps h and h/2.
TEST(FormFactorModels, DerivativesAreCentralDifferences) {
  const auto cases = reference();
  std::map<std::string, int> done;
  for (const auto& c : cases) {
    if (++done[c.code] > 40 || c.s2 < 1.0e-3f) continue;
    Set_Model_Atom(1, c.code, c.ints, c.v);
    const auto r = evaluate(1, c.s2, c.u);
    const float scale = std::max({std::fabs(r.F1), std::fabs(r.F2), 1.0e-3f});
    for (int k = 19; k <= last_slot(c.code); ++k) {
      auto& x = qv::tables::Atom_Tables(1).Value[static_cast<std::size_t>(k)];
      const float x0 = x;
      const bool phase = (c.code != "MULT") && k >= 22 && k % 2 == 0 && k < last_slot(c.code) &&
                         !(c.code == "DISP" && k == 28);
      const float h = phase ? 0.5f : std::max(1.0e-2f * std::fabs(x0), 1.0e-2f);
      auto at = [&](float dx) {
        x = x0 + dx;
        const auto e = evaluate(1, c.s2, c.u);
        x = x0;
        return std::pair<double, double>{e.F1, e.F2};
      };
      auto cd = [&](float dx) {
        const auto p = at(dx), m = at(-dx);
        return std::pair<double, double>{(p.first - m.first) / (2.0 * dx), (p.second - m.second) / (2.0 * dx)};
      };
      const auto a = cd(h), b = cd(0.5f * h);
      const double n1 = (4 * b.first - a.first) / 3, n2 = (4 * b.second - a.second) / 3;
      const auto kk = static_cast<std::size_t>(k);
      EXPECT_NEAR(r.D1[kk], n1, 1.0e-3 * std::fabs(n1) + 2.0e-4 * scale) << c.code << " slot " << k;
      EXPECT_NEAR(r.D2[kk], n2, 1.0e-3 * std::fabs(n2) + 2.0e-4 * scale) << c.code << " slot " << k;
    }
  }
}

// The tabulated radial functions of slot 2 of pattern 1: <j0> = 0.8 at
// s2 = 0 (A + B + C + D), each higher order s2 times its sum.
void set_tabulated_slot() {
  auto& e = qv::tables::Scattering_Tables(2, 1);
  e.Coeff.fill(0.0f);
  for (int o = 0; o < 4; ++o) {
    const float base = 0.2f - 0.05f * o;
    for (int i = 0; i < 4; ++i) e.Coeff[static_cast<std::size_t>(7 * o + 1 + 2 * i)] = base;
    for (int i = 0; i < 3; ++i) e.Coeff[static_cast<std::size_t>(7 * o + 2 + 2 * i)] = 1.0f + i;
  }
  qv::tables::Scattering_Tables.Atom_Mag_Species(1, 1) = -2;
}

TEST(FormFactorModels, EdgeCases) {
  const Vector3 x{1, 0, 0}, z{0, 0, 1}, d{0.6f, 0.0f, 0.8f};
  float F1 = 0, F2 = 0;
  // A pure y(1,1,+) orbital at s2 = 0: F1 = Occ <j0> whatever u.
  Set_Model_Atom(1, "DIPO", {0, 3, 0, 0, 0, 0}, {0.8f, 1, 0, 0, 0, 0, 4.0f});
  for (const auto& u : {x, z, d}) {
    Calc_Orbital_Form_Factor(1, 1, 0.0f, u, F1, F2);
    EXPECT_NEAR(F1, 0.8f * Magnetic_Length, 1.0e-6f);
    EXPECT_EQ(F2, 0.0f);
  }
  // A pure y(2,0,+) orbital depends on u only through its angle with z.
  Set_Model_Atom(1, "QUAD", {0, 4, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5.0f});
  float a = 0, b = 0;
  Calc_Orbital_Form_Factor(1, 1, 0.2f, {0.6f, 0.0f, 0.8f}, a, F2);
  Calc_Orbital_Form_Factor(1, 1, 0.2f, {0.0f, 0.6f, 0.8f}, b, F2);
  EXPECT_NEAR(a, b, 1.0e-6f);
  // A(33+) = A(33-), 90 degrees apart: the same density for every rotation
  // about the local z axis.
  Set_Model_Atom(1, "HXAP", {0, 5, 0, 0, 0, 0}, {1, 1, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6.0f});
  Calc_Orbital_Form_Factor(1, 1, 0.2f, {0.6f, 0.0f, 0.8f}, a, F2);
  Calc_Orbital_Form_Factor(1, 1, 0.2f, {0.42426407f, 0.42426407f, 0.8f}, b, F2);
  EXPECT_NEAR(a, b, 1.0e-6f);

  // Phases reduced and written back: [0, 360) for DIPO, sign kept for DISP.
  const struct {
    const char* code;
    int slot;
    float in, out;
  } phases[] = {{"DIPO", 22, -90.0f, 270.0f}, {"DIPO", 22, 360.0f, 0.0f}, {"DIPO", 24, 725.0f, 5.0f},
                {"DISP", 22, 400.0f, 40.0f},  {"DISP", 22, -400.0f, -40.0f}, {"DISP", 26, 200.0f, 200.0f},
                {"DISP", 24, -200.0f, -200.0f}};
  for (const auto& p : phases) {
    std::vector<float> v(12, 0.5f);
    v[static_cast<std::size_t>(p.slot - 19)] = p.in;
    Set_Model_Atom(1, p.code, {2, 2, 0, 0, 0, 0}, v);
    Calc_Orbital_Form_Factor(1, 1, 0.1f, d, F1, F2);
    EXPECT_FLOAT_EQ(qv::tables::Atom_Tables(1).Value[static_cast<std::size_t>(p.slot)], p.out) << p.code << p.in;
  }

  // Zero norm: the message, zero factors and cleared arrays; the run goes on.
  for (const char* code : {"DIPO", "QUAD", "HXAP", "DISP"}) {
    Set_Model_Atom(1, code, {2, 3, 0, 0, 0, 0}, {1.0f});
    qv::tables::Atom_Tables(1).Value[25] = 0.0f;
    Result r;
    r.D1.fill(3.0f);
    run_services_test::Recording_Sink sink;
    Calc_Orbital_Form_Factor_Deriv(1, 1, 0.1f, d, r.F1, r.F2, r.D1.data(), r.D2.data());
    ASSERT_EQ(sink.boxes.size(), 1u) << code;
    EXPECT_EQ(sink.boxes[0].text, "Zero norm of an orbital, nothing is calculated");
    EXPECT_NE(sink.window.find(" **** ERROR: Zero norm of an orbital, nothing is calculated"), std::string::npos);
    EXPECT_EQ(r.F1, 0.0f) << code;
    EXPECT_EQ(r.F2, 0.0f) << code;
    EXPECT_TRUE(std::all_of(r.D1.begin(), r.D1.end(), [](float v) { return v == 0.0f; })) << code;
  }

  // Selectors 0..l of the orbital models are the tabulated functions:
  // <j0>(0) = A + B + C + D and no Zeff derivative.
  set_tabulated_slot();
  const struct {
    const char* code;
    int sel, zslot;
  } tabulated[] = {{"DIPO", 1, 25}, {"QUAD", 2, 29}, {"HXAP", 3, 33}, {"DIPO", 0, 25}};
  for (const auto& t : tabulated) {
    std::vector<float> v(15, 0.0f);
    v[0] = 1.0f;
    v[1] = 1.0f;
    v[static_cast<std::size_t>(t.zslot - 19)] = 4.0f;
    Set_Model_Atom(1, t.code, {0, t.sel, 0, 0, 0, 0}, v);
    const auto r = evaluate(1, 0.0f, d);
    EXPECT_NEAR(r.F1, 0.8f * Magnetic_Length, 1.0e-6f) << t.code << t.sel;
    EXPECT_EQ(r.D1[static_cast<std::size_t>(t.zslot)], 0.0f) << t.code;
  }

  // DISP with only A(00+): the spherical F1 = Occ Jss0 and F2 = 0; s and p
  // with real coefficients: F2 changes sign with u.
  Set_Model_Atom(1, "DISP", {2, 2, 0, 0, 0, 0}, {0.7f, 0, 0, 0, 0, 0, 1.0f, 0, 3.0f, 3.0f});
  Calc_Orbital_Form_Factor(1, 1, 0.0f, d, F1, F2);
  EXPECT_NEAR(F1, 0.7f * Magnetic_Length, 1.0e-6f);
  EXPECT_EQ(F2, 0.0f);
  Set_Model_Atom(1, "DISP", {2, 2, 0, 0, 0, 0}, {1.0f, 0.3f, 0.2f, 0, 0.6f, 0, 0.5f, 0, 3.0f, 3.0f});
  Calc_Orbital_Form_Factor(1, 1, 0.1f, d, a, F2);
  float a2 = 0, F2r = 0;
  Calc_Orbital_Form_Factor(1, 1, 0.1f, {-d[0], -d[1], -d[2]}, a2, F2r);
  EXPECT_NEAR(a, a2, 1.0e-6f);
  EXPECT_NEAR(F2, -F2r, 1.0e-6f);
  EXPECT_GT(std::fabs(F2), 1.0e-3f);

  // MULT: only A(00+) gives F1 = Rs1 A(00+), A(00+) itself at s2 = 0; an
  // l = 3 population alone F1 = 0; u reversed flips F2; a zero exponent
  // leaves its slots at 0.
  std::vector<float> m(32, 0.0f);
  m[0] = 0.9f;
  m[1] = 4.0f;
  Set_Model_Atom(1, "MULT", {2, 2, 2, 2, 3, 4}, m);
  Calc_Orbital_Form_Factor(1, 1, 0.0f, d, F1, F2);
  EXPECT_NEAR(F1, 0.9f * Magnetic_Length, 1.0e-6f);
  std::fill(m.begin(), m.end(), 0.0f);
  m[33 - 19 + 2] = 1.0f;  // A(3,-1)
  m[40 - 19] = 4.0f;
  Set_Model_Atom(1, "MULT", {2, 2, 2, 2, 3, 4}, m);
  const Vector3 e{0.48f, 0.36f, 0.8f};
  const auto r3 = evaluate(1, 0.2f, e);
  EXPECT_EQ(r3.F1, 0.0f);
  // i^3 = -i: F2 has the opposite sign of the harmonic's value.
  EXPECT_LT(r3.F2 * qv::harmonics::Calc_Density_Harmonic(3, 1, -1, e), 0.0f);
  m[40 - 19] = 0.0f;
  Set_Model_Atom(1, "MULT", {2, 2, 2, 2, 3, 4}, m);
  const auto r0 = evaluate(1, 0.2f, e);
  EXPECT_EQ(r0.F2, 0.0f);
  EXPECT_EQ(r0.D2[35], 0.0f);
  EXPECT_EQ(r0.D2[40], 0.0f);

  // Codes without a model: lower case, OCTU, MPOL, a species symbol. The
  // caller's values come back scaled and both arrays zero.
  for (const char* code : {"dipo", "OCTU", "MPOL", "FE3+"}) {
    Set_Model_Atom(1, code, {2, 3, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0, 3});
    Result r;
    r.F1 = 1.0f;
    r.F2 = 2.0f;
    r.D1.fill(5.0f);
    r.D2.fill(5.0f);
    Calc_Orbital_Form_Factor_Deriv(1, 1, 0.1f, d, r.F1, r.F2, r.D1.data(), r.D2.data());
    EXPECT_FLOAT_EQ(r.F1, Magnetic_Length) << code;
    EXPECT_FLOAT_EQ(r.F2, 2.0f * Magnetic_Length) << code;
    EXPECT_TRUE(std::all_of(r.D1.begin(), r.D1.end(), [](float v) { return v == 0.0f; })) << code;
  }

  // Only D1 given: cleared, no derivatives computed.
  Set_Model_Atom(1, "DIPO", {2, 3, 0, 0, 0, 0}, {1, 1, 0.5f, 30, 0.2f, 60, 3});
  std::array<float, 65> only{};
  only.fill(4.0f);
  Calc_Orbital_Form_Factor_Deriv(1, 1, 0.1f, d, F1, F2, only.data(), nullptr);
  EXPECT_TRUE(std::all_of(only.begin(), only.end(), [](float v) { return v == 0.0f; }));

  // Slots 19..32 not refined are cleared; slot 33 (the HXAP Zeff) is not.
  std::vector<float> f(15, 0.4f);
  f[14] = 6.0f;
  Set_Model_Atom(1, "HXAP", {0, 5, 0, 0, 0, 0}, f, false);
  const auto rf = evaluate(1, 0.2f, d);
  for (int k = 19; k <= 32; ++k) EXPECT_EQ(rf.D1[static_cast<std::size_t>(k)], 0.0f) << k;
  EXPECT_NE(rf.D1[33], 0.0f);
}

}  // namespace
