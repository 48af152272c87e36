// Distance, angle and torsion restraints as observations: residuals against
// hand-computed distances and angles (a symmetry code with its lattice
// digits, coincident atoms, an empty range), Jacobian rows against central
// differences (a multiplier of -1, a code shared by both atoms, the model
// put back after a trial), a zero distance, and the torsion cost.
#include <gtest/gtest.h>

#include <cmath>

#include "library/geometry/rotations.h"
#include "library/refinement_codes/restraints.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "pdf/pdf_engine/restraint_terms.h"

namespace qv::pdf_engine {
namespace {

namespace rc = refinement_codes;

struct Model {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

Model make(const char* group, std::array<float, 6> c, const std::vector<std::array<float, 3>>& x) {
  Model m;
  cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, m.cell);
  symmetry::Set_SpaceGroup(group, m.group);
  atoms::Allocate_Atom_List(static_cast<int>(x.size()), m.atoms);
  for (std::size_t i = 0; i < x.size(); ++i) {
    m.atoms.Atoms[i].Label = "A" + std::to_string(i + 1);
    m.atoms.Atoms[i].X = {x[i][0], x[i][1], x[i][2]};
  }
  return m;
}

void distances(const std::vector<rc::Restraint_Dist_Type>& d) {
  rc::Dist_Restraints = d;
  rc::Num_Dist_Restraints = static_cast<int>(d.size());
}
void angles(const std::vector<rc::Restraint_Angle_Type>& a) {
  rc::Angle_Restraints = a;
  rc::Num_Angle_Restraints = static_cast<int>(a.size());
}

rc::Restraint_Dist_Type dist(float target, float sigma, int a1, int a2, const char* code = "") {
  rc::Restraint_Dist_Type r;
  r.Dobs = target;
  r.Sigma = sigma;
  r.Atoms = {a1, a2};
  r.Symm_Code = code;
  return r;
}
rc::Restraint_Angle_Type angle(float target, float sigma, int a1, int a2, int a3, const char* c2 = "",
                               const char* c3 = "") {
  rc::Restraint_Angle_Type r;
  r.Ang_obs = target;
  r.Sigma = sigma;
  r.Atoms = {a1, a2, a3};
  r.Symm_Codes = {rc::Symm_Code_Text(c2), rc::Symm_Code_Text(c3)};
  return r;
}

TEST(RestraintTerms, DistanceResiduals) {
  // 2.0 apart against 2.1 with sigma 0.01: 10, sum 100.
  Model m = make("P 1", {10, 10, 10, 90, 90, 90}, {{0, 0, 0}, {0.2f, 0, 0}});
  distances({dist(2.1f, 0.01f, 1, 2)});
  std::vector<float> f(3, -1.0f);
  float sum = -1;
  Calc_Distance_Restraint_Terms(1, 1, 2, m.cell, m.atoms, m.group, lib::Vector_View<float>(f), &sum, std::nullopt);
  EXPECT_NEAR(f[1], 10.0f, 1e-3f);
  EXPECT_NEAR(sum, 100.0f, 0.05f);
  EXPECT_EQ(f[0], -1.0f);
  EXPECT_EQ(f[2], -1.0f);
  EXPECT_NEAR(rc::Dist_Restraints[0].Dcalc, 2.0f, 1e-6f);
  // Operator 2 of P 2 is (-x, -y, z); digits 565 add (0, 1, 0).
  Model p2 = make("P 1 2 1", {5, 6, 7, 90, 90, 90}, {{0.1f, 0.15f, 0.2f}, {0.3f, 0.25f, 0.1f}});
  ASSERT_EQ(p2.group.Ops.size(), 2u);
  distances({dist(3.0f, 0.02f, 1, 2, "_2.565")});
  Calc_Distance_Restraint_Terms(1, 1, 1, p2.cell, p2.atoms, p2.group, lib::Vector_View<float>(f), &sum, std::nullopt);
  // (-0.3, 0.25 + 1, -0.1) for P 1 2 1, whose operator 2 is (-x, y, -z).
  const double d = std::sqrt(std::pow(5 * (-0.3 - 0.1), 2) + std::pow(6 * (1.25 - 0.15), 2) + std::pow(7 * (-0.1 - 0.2), 2));
  EXPECT_NEAR(rc::Dist_Restraints[0].Dcalc, d, 1e-5);
  EXPECT_NEAR(f[0], (3.0 - d) / 0.02, 1e-3);
  // An empty range writes nothing and sums 0.
  f.assign(3, -1.0f);
  Calc_Distance_Restraint_Terms(2, 1, 1, p2.cell, p2.atoms, p2.group, lib::Vector_View<float>(f), &sum, std::nullopt);
  EXPECT_EQ(sum, 0.0f);
  EXPECT_EQ(f[0], -1.0f);
}

TEST(RestraintTerms, AngleResidualsAndCoincidentAtoms) {
  Model m = make("P 1", {10, 10, 10, 90, 90, 90}, {{0.1f, 0, 0}, {0, 0, 0}, {0, 0.1f, 0}, {0, 0, 0}});
  angles({angle(100, 0.5f, 1, 2, 3), angle(109.5f, 0.5f, 4, 2, 3)});
  std::vector<float> f(2);
  float sum = 0;
  Calc_Angle_Restraint_Terms(1, 2, 1, m.cell, m.atoms, m.group, lib::Vector_View<float>(f), &sum, std::nullopt);
  EXPECT_NEAR(rc::Angle_Restraints[0].Ang_calc, 90.0f, 1e-4f);
  EXPECT_NEAR(f[0], 20.0f, 1e-3f);
  // Atoms 4 and 2 at one place: the angle is 0, the residual target / sigma.
  EXPECT_EQ(rc::Angle_Restraints[1].Ang_calc, 0.0f);
  EXPECT_NEAR(f[1], 219.0f, 1e-3f);
  EXPECT_NEAR(sum, 400.0f + 219.0f * 219.0f, 0.1f);
}

// Central differences of the residuals of restraints first..last over
// every coordinate code.
std::vector<float> numeric_rows(Model& m, bool distance, int n, int np) {
  std::vector<float> j(static_cast<std::size_t>(n * np), 0.0f);
  for (int code = 1; code <= np; ++code) {
    const float h = 1e-3f;
    std::vector<float> fp(static_cast<std::size_t>(n)), fm(fp);
    for (int s : {1, -1}) {
      for (auto& a : m.atoms.Atoms)
        for (int c = 0; c < 3; ++c)
          if (a.X_Code[static_cast<std::size_t>(c)] == code) a.X[static_cast<std::size_t>(c)] += static_cast<float>(s) * h * a.X_Mult[static_cast<std::size_t>(c)];
      float sum;
      std::vector<float>& f = s > 0 ? fp : fm;
      if (distance)
        Calc_Distance_Restraint_Terms(1, n, 1, m.cell, m.atoms, m.group, lib::Vector_View<float>(f), &sum, std::nullopt);
      else
        Calc_Angle_Restraint_Terms(1, n, 1, m.cell, m.atoms, m.group, lib::Vector_View<float>(f), &sum, std::nullopt);
      for (auto& a : m.atoms.Atoms)
        for (int c = 0; c < 3; ++c)
          if (a.X_Code[static_cast<std::size_t>(c)] == code) a.X[static_cast<std::size_t>(c)] -= static_cast<float>(s) * h * a.X_Mult[static_cast<std::size_t>(c)];
    }
    for (int r = 0; r < n; ++r)
      j[static_cast<std::size_t>((code - 1) * n + r)] = (fp[static_cast<std::size_t>(r)] - fm[static_cast<std::size_t>(r)]) / (2 * h);
  }
  return j;
}

TEST(RestraintTerms, JacobianRowsAgainstCentralDifferences) {
  Model m = make("P 1 2 1", {5.2f, 6.1f, 7.3f, 90, 104, 90},
                 {{0.1f, 0.15f, 0.2f}, {0.3f, 0.25f, 0.1f}, {0.22f, 0.4f, 0.33f}});
  // Code 1: x of atom 1 and, with -1, x of atom 2; code 2: y of atom 2;
  // code 3: z of atom 3 with 0.5; code 4: y of atom 1.
  auto set = [&](int at, int c, int code, float mult) {
    m.atoms.Atoms[static_cast<std::size_t>(at - 1)].X_Code[static_cast<std::size_t>(c)] = code;
    m.atoms.Atoms[static_cast<std::size_t>(at - 1)].X_Mult[static_cast<std::size_t>(c)] = mult;
  };
  set(1, 0, 1, 1);
  set(2, 0, 1, -1);
  set(2, 1, 2, 1);
  set(3, 2, 3, 0.5f);
  set(1, 1, 4, 1);
  distances({dist(2.0f, 0.02f, 1, 2, "_2.565"), dist(1.5f, 0.01f, 1, 3), dist(2.5f, 0.02f, 3, 2)});
  angles({angle(100, 0.5f, 1, 2, 3, "_2.565"), angle(90, 1.0f, 2, 1, 3, "", "_2.456")});
  const int np = 4;
  for (bool distance : {true, false}) {
    const int n = distance ? 3 : 2;
    // A trial moves the atoms and stores its values; the model is then put
    // back: the Jacobian is that of the model as it stands.
    std::vector<float> f(static_cast<std::size_t>(n));
    float sum;
    for (auto& a : m.atoms.Atoms) a.X[0] += 0.05f;
    if (distance) Calc_Distance_Restraint_Terms(1, n, 1, m.cell, m.atoms, m.group, lib::Vector_View<float>(f), &sum, std::nullopt);
    else Calc_Angle_Restraint_Terms(1, n, 1, m.cell, m.atoms, m.group, lib::Vector_View<float>(f), &sum, std::nullopt);
    for (auto& a : m.atoms.Atoms) a.X[0] -= 0.05f;
    std::vector<float> jac(static_cast<std::size_t>((n + 1) * np), 9.0f);
    lib::Matrix_View<float> J(jac.data(), n + 1, np);
    if (distance) Calc_Distance_Restraint_Terms(1, n, 2, m.cell, m.atoms, m.group, std::nullopt, nullptr, J);
    else Calc_Angle_Restraint_Terms(1, n, 2, m.cell, m.atoms, m.group, std::nullopt, nullptr, J);
    const std::vector<float> num = numeric_rows(m, distance, n, np);
    for (int c = 1; c <= np; ++c) {
      EXPECT_EQ(J(1, c), 9.0f);  // a row before the range is not touched
      for (int r = 1; r <= n; ++r) {
        // The fit's rows are the derivatives of the residuals; the angle
        // rows are forward differences of a 0.01 A step.
        const float want = num[static_cast<std::size_t>((c - 1) * n + r - 1)];
        const float tol = distance ? 1e-3f * std::max(1.0f, std::fabs(want)) : 0.02f * std::max(10.0f, std::fabs(want));
        EXPECT_NEAR(J(r + 1, c), want, tol) << (distance ? "distance " : "angle ") << r << " code " << c;
      }
    }
  }
  // A zero distance gives a row of 0.
  Model z = make("P 1", {5, 5, 5, 90, 90, 90}, {{0.2f, 0.2f, 0.2f}, {0.2f, 0.2f, 0.2f}});
  z.atoms.Atoms[0].X_Code = {1, 0, 0};
  z.atoms.Atoms[0].X_Mult = {1, 0, 0};
  distances({dist(1.0f, 0.01f, 1, 2)});
  std::vector<float> jz(1, 5.0f);
  Calc_Distance_Restraint_Terms(1, 1, 1, z.cell, z.atoms, z.group, std::nullopt, nullptr, lib::Matrix_View<float>(jz.data(), 1, 1));
  EXPECT_EQ(jz[0], 0.0f);
}

TEST(RestraintTerms, TorsionCostAndAngleOfThreePoints) {
  Model m = make("P 1", {10, 10, 10, 90, 90, 90}, {{0.1f, 0, 0}, {0, 0, 0}, {0, 0, 0.1f}, {0, 0.1f, 0.1f}});
  rc::Restraint_Torsion_Type t;
  t.Ang_obs = 60;
  t.Sigma = 2;
  t.Atoms = {1, 2, 3, 4};
  rc::Torsion_Restraints = {t, t};
  rc::Torsion_Restraints[1].Atoms = {4, 3, 2, 1};
  rc::Num_Torsion_Restraints = 2;
  float sum = -1;
  Calc_Torsion_Restraint_Cost(m.cell, m.atoms, m.group, sum);
  // The dihedral of (1,0,0), 0, (0,0,1), (0,1,1): 90 degrees in magnitude,
  // the sign that Calc_Dihedral_Angle gives; the reversed chain has the same.
  const float tau = geometry::Calc_Dihedral_Angle({1, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1});
  EXPECT_NEAR(std::fabs(tau), 90.0f, 1e-4f);
  EXPECT_NEAR(rc::Torsion_Restraints[0].Ang_calc, tau, 1e-4f);
  EXPECT_NEAR(rc::Torsion_Restraints[1].Ang_calc, tau, 1e-4f);
  EXPECT_NEAR(sum, 2 * (60 - tau) * (60 - tau) / 4, 1e-2f);
  float a = -1;
  Calc_Angle_Of_Three_Points({1, 0, 0}, {0, 0, 0}, {1, 1, 0}, m.cell.GD, a);
  EXPECT_NEAR(a, 45.0f, 1e-4f);
  Calc_Angle_Of_Three_Points({0, 0, 0}, {0, 0, 0}, {1, 1, 0}, m.cell.GD, a);
  EXPECT_EQ(a, 0.0f);
}

}  // namespace
}  // namespace qv::pdf_engine
