/*
 * Checks the distances and angles of soft restraints, their gradients, and what soft and linear
 * restraints add to the normal equations. The inputs travel through global tables: a test writes
 * the cell, the atoms and the restraint rows of phase 1, then calls the Calc_ functions for one
 * row or the Apply_ functions for a whole set. Expected values come from a data file, from central
 * differences or from closed formulas. The Apply_ functions add to VX and RJAC, so a test that
 * calls them repeatedly clears whichever of the two it checks again.
 */
#include "refinement/cycle/restraints.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "refinement/cycle/tests/capture.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/restraint_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::cycle;
using V3 = Restraint_Vector;

namespace {

// One monoclinic and one hexagonal cell, so that an oblique angle occurs both as beta and as gamma
// and a wrong cosine term shows up in the distances.
const std::array<std::array<float, 6>, 2> cells = {{{5.1f, 6.2f, 7.3f, 90.0f, 103.4f, 90.0f},
                                                    {4.9f, 4.9f, 5.4f, 90.0f, 90.0f, 120.0f}}};
// General positions with no coordinate at 0 or 1/2, so that symmetry images do not fall on the
// atoms themselves.
const V3 XI{0.12, 0.23, 0.34}, XJ{0.31, -0.17, 0.08}, XK{-0.05, 0.41, 0.27};

// One line of the reference file: cell counts from 1, code applies to the second atom, code3 to
// the third, and angle is in degrees.
struct Geometry_Row {
  int cell, code, code3;
  double d, angle;
};

// Returns the rows and hands the value of the line that starts with "inversion" back through the
// argument. A file that cannot be opened yields no rows and leaves the argument as it was, so the
// caller has to check the count.
std::vector<Geometry_Row> reference(double& inversion) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/refinement/cycle/tests/data/restraint_geometry.txt");
  std::vector<Geometry_Row> rows;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    if (line.rfind("inversion", 0) == 0) {
      std::string w;
      s >> w >> inversion;
      continue;
    }
    Geometry_Row r{};
    s >> r.cell >> r.code >> r.code3 >> r.d >> r.angle;
    rows.push_back(r);
  }
  return rows;
}

class Restraints : public ::testing::Test {
 protected:
  // The arrays are freed before the dimensions change and allocated after it. The third dimension
  // allows 12 parameters; the tests here use numbers up to 6.
  void SetUp() override {
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {10, 4, 12, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    for (auto& s : tables::Soft_Constraints) s = {};
    tables::Job_Controls.Nph = 1;
  }
  // Gives the standard dimensions back, so that tests of other suites in the same process do not
  // inherit the tiny sizes.
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    for (auto& s : tables::Soft_Constraints) s = {};
    tables::Reset_Job_Data();
  }
  static void set_cell(const std::array<float, 6>& c) { tables::Phase_Line_Tables(1, 1).Pattern_Cell = c; }
  // Leaves phase 1 with exactly one distance row and returns it for further filling. The next call
  // replaces that row, so a reference must not be kept across calls.
  static tables::Distance_Restraint& distance(int code, std::array<float, 3> t) {
    auto& d = tables::Soft_Constraints[1].Distances;
    d.assign(1, {});
    d[0].Code = code;
    d[0].T = t;
    return d[0];
  }
  // The same for one angle row. Codes and translations exist for the second and third atoms only;
  // the first is taken as it stands.
  static tables::Angle_Restraint& angle(int c2, std::array<float, 3> t2, int c3, std::array<float, 3> t3) {
    auto& a = tables::Soft_Constraints[1].Angles;
    a.assign(1, {});
    a[0].Code2 = c2;
    a[0].T2 = t2;
    a[0].Code3 = c3;
    a[0].T3 = t3;
    return a[0];
  }
};

// The count of rows where the computed distance or angle misses the
// reference by more than 1e-5.
int geometry_misses(const std::vector<Geometry_Row>& rows) {
  int misses = 0;
  for (const auto& r : rows) {
    // The file counts cells from 1, the array from 0.
    tables::Phase_Line_Tables(1, 1).Pattern_Cell = cells[static_cast<std::size_t>(r.cell - 1)];
    auto& d = tables::Soft_Constraints[1].Distances;
    d.assign(1, {});
    d[0].Code = r.code;
    // These translations belong to the reference: changing them here without new reference values
    // makes the rows miss.
    d[0].T = {0.0f, 1.0f, -1.0f};
    auto& a = tables::Soft_Constraints[1].Angles;
    a.assign(1, {});
    a[0].Code2 = r.code;
    a[0].T2 = {0.0f, 1.0f, -1.0f};
    a[0].Code3 = r.code3;
    a[0].T3 = {1.0f, 0.0f, 0.0f};
    double dist = 0, ang = 0;
    bool defined = false;
    V3 g1, g2, g3;
    Calc_Restraint_Distance(XI, XJ, dist, g1, g2, 1, 1);
    Calc_Restraint_Angle(XI, XJ, XK, ang, g1, g2, g3, defined, 1, 1);
    // An angle reported as undefined counts as a miss even if its number happens to agree.
    if (std::fabs(dist - r.d) > 1e-5 || std::fabs(ang - r.angle) > 1e-5 || !defined) ++misses;
  }
  return misses;
}

}  // namespace

TEST_F(Restraints, DistancesAndAnglesWithEveryCodeEqualCctbx) {
  double inversion = 0;
  auto rows = reference(inversion);
  // Without this check an empty reference would pass with 0 misses. 144 equals 2 cells times 72
  // codes, 1 to 36 with either sign.
  ASSERT_EQ(rows.size(), 144u);
  EXPECT_EQ(geometry_misses(rows), 0);
  // The comparison fails on a reference moved by 1e-4.
  for (auto& r : rows) r.d += 1e-4;
  // Only the distance was moved, by ten times the tolerance, so each row has to fail on the
  // distance alone.
  EXPECT_EQ(geometry_misses(rows), 144);
  // An atom restrained to its inversion image: d = 2 L(x).
  set_cell(cells[0]);
  distance(-1, {0, 0, 0});
  double d = 0;
  V3 gi, gj;
  Calc_Restraint_Distance(XI, XI, d, gi, gj, 1, 1);
  EXPECT_NEAR(d, inversion, 1e-6);
}

// Compares all 36 matrices element by element. The local table is indexed by the code itself, from
// 1, with elements from 0; the library's table is the other way round. The sign of a code is no
// part of the table, which is why -36 is valid while 0 and 37 are not.
TEST_F(Restraints, PointRotationTableIsTheSymmetryModulesTable) {
  const auto& table = Point_Rotation_Table();
  for (int m = 1; m <= 36; ++m) {
    const auto& lib = symmetry::Rotation_Matrix_Table[static_cast<std::size_t>(m - 1)];
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        EXPECT_EQ(table[static_cast<std::size_t>(m)][i - 1][j - 1], lib(i, j)) << m;
      }
  }
  EXPECT_FALSE(Valid_Symmetry_Code(0));
  EXPECT_FALSE(Valid_Symmetry_Code(37));
  EXPECT_TRUE(Valid_Symmetry_Code(-36));
}

// Moves one coordinate of one atom at a time by 1e-6 either way and compares the slope with the
// returned gradient. The codes include the identity, the inversion and higher rotations of both
// signs.
TEST_F(Restraints, GradientsAgreeWithCentralDifferences) {
  const double h = 1e-6;
  for (int c = 0; c < 2; ++c) {
    set_cell(cells[static_cast<std::size_t>(c)]);
    for (int code : {1, -1, 7, -13, 27, -30, 36}) {
      distance(code, {0.0f, 1.0f, -1.0f});
      // The third atom gets the opposite sign, so that each angle mixes a proper operation with an
      // improper one.
      angle(code, {0.0f, 1.0f, -1.0f}, -code, {1.0f, 0.0f, 0.0f});
      double d = 0, a = 0;
      bool defined = false;
      V3 gi, gj, ai, aj, ak;
      Calc_Restraint_Distance(XI, XJ, d, gi, gj, 1, 1);
      Calc_Restraint_Angle(XI, XJ, XK, a, ai, aj, ak, defined, 1, 1);
      ASSERT_TRUE(defined);
      for (int atom = 0; atom < 3; ++atom) {
        for (int q = 0; q < 3; ++q) {
          // Fresh copies for each coordinate, so that exactly one number differs from the start
          // values.
          V3 p[3] = {XI, XJ, XK}, m[3] = {XI, XJ, XK};
          p[atom][static_cast<std::size_t>(q)] += h;
          m[atom][static_cast<std::size_t>(q)] -= h;
          double dp, dm, ap, am;
          V3 x1, x2, x3;
          bool ok;
          Calc_Restraint_Distance(p[0], p[1], dp, x1, x2, 1, 1);
          Calc_Restraint_Distance(m[0], m[1], dm, x1, x2, 1, 1);
          Calc_Restraint_Angle(p[0], p[1], p[2], ap, x1, x2, x3, ok, 1, 1);
          Calc_Restraint_Angle(m[0], m[1], m[2], am, x1, x2, x3, ok, 1, 1);
          // The distance gradients are those of half the square, that is d times the slope of d.
          // With d = 3 and a slope of 2 the squares differ by 24h, and dividing by 4h gives 6 = 3
          // * 2.
          const double num_d = (dp * dp - dm * dm) / (4 * h);  // of d^2/2
          const double num_a = (ap - am) / (2 * h);
          const auto s = static_cast<std::size_t>(q);
          // The third atom takes no part in the distance, so there is no gradient to compare for
          // it.
          if (atom < 2) {
            EXPECT_NEAR((atom == 0 ? gi : gj)[s], num_d, 1e-5 * std::max(1.0, std::fabs(num_d))) << code;
          }
          const double an = (atom == 0 ? ai : atom == 1 ? aj : ak)[s];
          // The tolerance is relative for slopes above 1 and absolute below, which keeps small
          // slopes from failing on rounding.
          EXPECT_NEAR(an, num_a, 1e-4 * std::max(1.0, std::fabs(num_a))) << code << " atom " << atom;
        }
      }
    }
  }
}

// ---- Normal equations -------------------------------------------------------

namespace {

// An atom's coordinates with the parameter that drives each of them and its multiplier. Number 0
// means the coordinate is fixed.
struct Atom_Setup {
  V3 x;
  std::array<int, 3> number;
  std::array<float, 3> mult;
};

// Coordinates go to slots 1 to 3 of the atom's tables and are rounded to float there, while
// value_moved works on the doubles. The tolerances of the comparison have to cover that
// difference.
void set_atoms(const std::vector<Atom_Setup>& atoms) {
  tables::Phase_Tables(1).Nat = static_cast<int>(atoms.size());
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    auto& t = tables::Atom_Tables(static_cast<int>(a) + 1);
    for (int q = 0; q < 3; ++q) {
      t.Value[static_cast<std::size_t>(q + 1)] = static_cast<float>(atoms[a].x[static_cast<std::size_t>(q)]);
      t.Number[static_cast<std::size_t>(q + 1)] = atoms[a].number[static_cast<std::size_t>(q)];
      t.Code[static_cast<std::size_t>(q + 1)] = atoms[a].mult[static_cast<std::size_t>(q)];
    }
  }
}

// The calculated value of the phase's one restraint with parameter p moved
// by e (each coordinate it drives by mu e): distance or angle.
double value_moved(const std::vector<Atom_Setup>& atoms, int p, double e, bool is_angle) {
  // Room for three atoms, the most a restraint here uses. A call with p = 0 matches the fixed
  // coordinates, so it must come with e = 0 to give the unmoved value.
  V3 x[3];
  for (std::size_t a = 0; a < atoms.size(); ++a) {
    x[a] = atoms[a].x;
    for (int q = 0; q < 3; ++q)
      if (atoms[a].number[static_cast<std::size_t>(q)] == p)
        x[a][static_cast<std::size_t>(q)] += atoms[a].mult[static_cast<std::size_t>(q)] * e;
  }
  double v = 0;
  V3 g1, g2, g3;
  bool ok;
  if (is_angle) {
    Calc_Restraint_Angle(x[0], x[1], x[2], v, g1, g2, g3, ok, 1, 1);
  } else {
    Calc_Restraint_Distance(x[0], x[1], v, g1, g2, 1, 1);
  }
  return v;
}

}  // namespace

// Compares the equations with J taken from differences of the restrained value itself. Parameter 3
// has to collect two contributions: the slope along atom 1's x plus -0.5 times that along atom 2's
// y.
TEST_F(Restraints, NormalEquationsAreOmegaDeltaJAndOmegaJJt) {
  const int npar = 6;
  set_cell(cells[1]);
  // Atom 1's x and atom 2's y share parameter 3; numbers fall within atom 2;
  // atom 3's z is fixed; one coordinate has multiplier -0.5.
  const std::vector<Atom_Setup> atoms = {{XI, {3, 1, 0}, {1.0f, 1.0f, 0.0f}},
                                         {XJ, {5, 3, 2}, {1.0f, -0.5f, 1.0f}},
                                         {XK, {6, 4, 0}, {1.0f, 1.0f, 1.0f}}};
  const float W = 2.5f;
  for (bool is_angle : {false, true}) {
    set_atoms(atoms);
    auto& R = dimensions::Refinement_Arrays;
    // The restraints are added to what is there, so the distance's share must go before the angle
    // is tested.
    std::fill(R.VX.data(), R.VX.data() + R.VX.size(), 0.0f);
    std::fill(R.RJAC.data(), R.RJAC.data() + R.RJAC.size(), 0.0f);
    tables::Soft_Constraints[1] = {};
    double target = 0, sigma = 0;
    if (is_angle) {
      auto& a = angle(-27, {0, 1, 0}, 5, {1, 0, 0});
      a.I = 1, a.J = 2, a.K = 3, a.Target = 70.0f, a.Sigma = 0.5f;
      target = a.Target, sigma = a.Sigma;
      // The counts of rows sit in the phase tables, apart from the rows themselves, and both have
      // to agree. The count of the other kind is set to 0 because its list is empty in this round.
      tables::Phase_Tables.Ang(1) = 1;
      tables::Phase_Tables(1).Dis = 0;
    } else {
      auto& d = distance(-30, {1, 0, 0});
      d.I = 1, d.J = 2, d.Target = 3.0f, d.Sigma = 0.02f;
      target = d.Target, sigma = d.Sigma;
      tables::Phase_Tables(1).Dis = 1;
      tables::Phase_Tables.Ang(1) = 0;
    }
    Apply_Soft_Restraints(W, npar);
    const double v0 = value_moved(atoms, 0, 0.0, is_angle);
    std::vector<double> J(npar + 1, 0.0);
    for (int p = 1; p <= npar; ++p) J[p] = (value_moved(atoms, p, 1e-6, is_angle) - value_moved(atoms, p, -1e-6, is_angle)) / 2e-6;
    // For the distance omega is 2.5 / 0.02^2 = 6250, for the angle 2.5 / 0.5^2 = 10.
    const double omega = W / (sigma * sigma), delta = target - v0;
    for (int p = 1; p <= npar; ++p) {
      EXPECT_NEAR(R.VX(p), omega * delta * J[p], 2e-4 * std::max(1.0, std::fabs(omega * delta * J[p]))) << p;
      for (int q = 1; q <= npar; ++q) {
        // Only the upper triangle is filled. Atom 2 carries the numbers 5, 3, 2 in falling order,
        // so a pair has to be swapped into row below column before it is stored.
        const double want = q >= p ? omega * J[p] * J[q] : 0.0;
        EXPECT_NEAR(R.RJAC(p, q), want, 2e-4 * std::max(1.0, std::fabs(want))) << p << "," << q << " angle " << is_angle;
      }
    }
    const auto& s = tables::Restraint_Summaries[1];
    const auto& k = is_angle ? s.Angle : s.Distance;
    EXPECT_EQ(k.Count, 1);
    // With a single row the root mean square is just the size of its deviation, while the weighted
    // mean also carries W through omega.
    EXPECT_NEAR(k.Rms, std::fabs(delta), 1e-4);
    EXPECT_NEAR(k.Mean_Weighted, omega * delta * delta, 1e-3 * omega * delta * delta);
  }
}

// Linear rows first, then a restraint on the length of a moment. The linear row asks for parameter
// 4 minus parameter 2 to be 0; with 0.3 and 0.1 it stands at 0.2, and the weight is 1 / 0.01^2 =
// 10000.
TEST_F(Restraints, LinearAndMomentRestraints) {
  auto& R = dimensions::Refinement_Arrays;
  tables::Job_Controls.NLI = 1;
  auto& lr = tables::Linear_Restraints[1];
  lr = {};
  lr.Terms = 2;
  lr.Coefficient[1] = 1.0f, lr.Parameter[1] = 4;
  lr.Coefficient[2] = -1.0f, lr.Parameter[2] = 2;
  lr.Value = 0.0f, lr.Sigma = 0.01f;
  R.VALX(4) = 0.3f, R.VALX(2) = 0.1f;
  Apply_Linear_Restraints(1.0f, 6);
  EXPECT_FLOAT_EQ(R.RJAC(4, 4), 10000.0f);
  EXPECT_FLOAT_EQ(R.RJAC(2, 2), 10000.0f);
  EXPECT_FLOAT_EQ(R.RJAC(2, 4), -10000.0f);
  EXPECT_FLOAT_EQ(R.RJAC(4, 2), 0.0f);  // the lower triangle stays clear
  EXPECT_NEAR(lr.Current, 0.2f, 1e-6);
  EXPECT_NEAR(R.VX(4), -0.2 * 10000, 1e-2);
  EXPECT_NEAR(R.VX(2), 0.2 * 10000, 1e-2);
  // Weight times the squared deviation: 10000 * 0.04 = 400.
  EXPECT_NEAR(tables::Linear_Restraint_Sum, 10000 * 0.04, 1e-3);
  // A parameter outside 1..NPAR counts nowhere; NLI 0 leaves the sum at 0.
  std::fill(R.RJAC.data(), R.RJAC.data() + R.RJAC.size(), 0.0f);
  // With 3 parameters the term of parameter 4 drops out, and the current value is -1 * 0.1 alone.
  Apply_Linear_Restraints(1.0f, 3);
  EXPECT_NEAR(lr.Current, -0.1f, 1e-6);
  EXPECT_FLOAT_EQ(R.RJAC(4, 4), 0.0f);
  // A standard deviation of 0 gives no finite weight: the row is skipped
  // with a warning.
  {
    // The capture lives only in this block, which keeps it to the one call that is expected to
    // warn.
    test::Capture cap;
    lr.Sigma = 0.0f;
    Apply_Linear_Restraints(1.0f, 6);
    EXPECT_FLOAT_EQ(R.RJAC(4, 4), 0.0f);
    EXPECT_EQ(tables::Linear_Restraint_Sum, 0.0f);
    EXPECT_NE(cap.window.find(" => Warning linear restraint:   1 not applied (standard deviation 0)!"),
              std::string::npos);
  }
  tables::Job_Controls.NLI = 0;
  Apply_Linear_Restraints(1.0f, 6);
  EXPECT_EQ(tables::Linear_Restraint_Sum, 0.0f);

  // Moment modulus of a Jbt 1 atom: |M| with the cell's cosines, derivative
  // by central differences.
  std::fill(R.VX.data(), R.VX.data() + R.VX.size(), 0.0f);
  std::fill(R.RJAC.data(), R.RJAC.data() + R.RJAC.size(), 0.0f);
  set_cell(cells[1]);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 1, ph.Nat = 2, ph.Mom = 1;
  // The row finds its atom by label, not by number. The target is 4 and the standard deviation
  // 0.1, so the weight is 100.
  tables::Soft_Constraints[1].Moments = {{runtime::Fixed_Text<6>("Fe1"), 4.0f, 0.1f}};
  auto& a = tables::Atom_Tables(2);
  a.Label = "Fe1", a.N_t = 1;
  a.Value[6] = 1.5f, a.Value[7] = 2.0f, a.Value[8] = 2.5f;
  a.Number[6] = 1, a.Number[7] = 2, a.Number[8] = 3;
  a.Code[6] = a.Code[7] = a.Code[8] = 1.0f;
  // The first atom has another label, so the search has to go past it to reach the second.
  tables::Atom_Tables(1).Label = "O1";
  Apply_Soft_Restraints(1.0f, 6);
  // In the hexagonal cell only the x-y cosine is not zero. At (1.5, 2, 2.5) the square is 2.25 + 4
  // + 6.25 - 3 = 9.5, so the modulus is about 3.08 and falls short of the target by 0.92.
  auto modulus = [](double x, double y, double z) {
    return std::sqrt(x * x + y * y + z * z + 2 * x * y * std::cos(120.0 * M_PI / 180.0));
  };
  const double m0 = modulus(1.5, 2.0, 2.5);
  const double dm[3] = {(modulus(1.5 + 1e-6, 2, 2.5) - modulus(1.5 - 1e-6, 2, 2.5)) / 2e-6,
                        (modulus(1.5, 2 + 1e-6, 2.5) - modulus(1.5, 2 - 1e-6, 2.5)) / 2e-6,
                        (modulus(1.5, 2, 2.5 + 1e-6) - modulus(1.5, 2, 2.5 - 1e-6)) / 2e-6};
  for (int p = 1; p <= 3; ++p) {
    EXPECT_NEAR(R.VX(p), 100.0 * (4.0 - m0) * dm[p - 1], 1e-3);
    EXPECT_NEAR(R.RJAC(1, p), 100.0 * dm[0] * dm[p - 1], 1e-3);
  }
  EXPECT_EQ(tables::Restraint_Summaries[1].Moment.Count, 1);
  // A label that matches no atom changes nothing.
  std::fill(R.VX.data(), R.VX.data() + R.VX.size(), 0.0f);
  tables::Soft_Constraints[1].Moments[0].Label = "Mn1";
  Apply_Soft_Restraints(1.0f, 6);
  EXPECT_EQ(R.VX(1), 0.0f);
  EXPECT_EQ(tables::Restraint_Summaries[1].Moment.Count, 0);
}

// Puts an unresolved atom, a distance of zero and a straight angle into one call. Each of them
// must give its own warning and leave the equations finite.
TEST_F(Restraints, UnresolvedAndDegenerateRowsPutNoNanInTheEquations) {
  test::Capture cap;
  auto& R = dimensions::Refinement_Arrays;
  set_cell(cells[0]);
  set_atoms({{XI, {1, 2, 3}, {1, 1, 1}}, {XI, {4, 5, 6}, {1, 1, 1}}, {XK, {0, 0, 0}, {0, 0, 0}}});
  auto& ph = tables::Phase_Tables(1);
  ph.Dis = 2;
  tables::Phase_Tables.Ang(1) = 1;
  auto& set = tables::Soft_Constraints[1];
  set.Distances.assign(2, {});
  // Atom number 0 names no atom, so this row can be neither calculated nor counted.
  set.Distances[0].I = 1, set.Distances[0].J = 0, set.Distances[0].Code = 1, set.Distances[0].Sigma = 0.01f;
  // Atom 2 sits on atom 1: d = 0.
  set.Distances[1].I = 1, set.Distances[1].J = 2, set.Distances[1].Code = 1, set.Distances[1].Target = 1.5f;
  set.Distances[1].Sigma = 0.01f;
  // The angle 1-2-3 with atoms 1 and 2 on one place: an arm of length 0;
  // the same angle with atom 3 on the line 1-2 would be 180 degrees.
  set.Angles.assign(1, {});
  // Atom 3 ends both arms and atom 1 is the vertex. Code3 = -1 turns the second end into its
  // inversion image, and without a translation that image lies opposite atom 3 once the vertex is
  // at the origin.
  set.Angles[0].I = 3, set.Angles[0].J = 1, set.Angles[0].K = 3, set.Angles[0].Code2 = 1, set.Angles[0].Code3 = -1;
  set.Angles[0].T3 = {0, 0, 0};
  set.Angles[0].Target = 90.0f, set.Angles[0].Sigma = 1.0f;
  // xk' = -xk, xj' = xi: U = xk - xi, V = -xk - xi: not collinear in general;
  // put atom 1 at the origin so that U = xk, V = -xk: 180 degrees.
  tables::Atom_Tables(1).Value[1] = tables::Atom_Tables(1).Value[2] = tables::Atom_Tables(1).Value[3] = 0.0f;
  // Atom 2 moves along with atom 1, so the second distance row still measures zero.
  tables::Atom_Tables(2).Value[1] = tables::Atom_Tables(2).Value[2] = tables::Atom_Tables(2).Value[3] = 0.0f;
  Apply_Soft_Restraints(1.0f, 6);
  // The whole storage is scanned, not just the upper triangle, since one NaN anywhere would spread
  // through a solution of the equations.
  for (std::size_t i = 0; i < R.RJAC.size(); ++i) ASSERT_TRUE(std::isfinite(R.RJAC.data()[i]));
  for (std::size_t i = 0; i < R.VX.size(); ++i) ASSERT_TRUE(std::isfinite(R.VX.data()[i]));
  EXPECT_NE(cap.window.find(" => Warning distance constraint:   1 not applied!"), std::string::npos) << cap.window;
  EXPECT_NE(cap.window.find(" => Warning distance constraint:   2 has a zero distance: no derivatives"),
            std::string::npos);
  EXPECT_NE(cap.window.find(" => Warning angle constraint:   1 at 0 or 180 degrees: no derivatives"),
            std::string::npos);
  const auto& s = tables::Restraint_Summaries[1];
  EXPECT_EQ(s.Distance.Count, 1);  // the zero distance counts, the unresolved row does not
  // The zero distance misses its target of 1.5 by the full 1.5, and as the only counted row it
  // sets the mean.
  EXPECT_NEAR(s.Distance.Rms, 1.5, 1e-6);
  EXPECT_EQ(s.Angle.Count, 1);
  // The angle is still calculated and stored; only its derivatives are left out, because the slope
  // of the arc cosine has no finite value at 180 degrees.
  EXPECT_NEAR(set.Angles[0].Calculated, 180.0f, 1e-3);
  EXPECT_EQ(R.VX(1), 0.0f);
}
