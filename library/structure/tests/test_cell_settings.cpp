/*
 * Checks conversions between crystal cell settings, the choice of a primitive cell, the search for
 * a matrix linking two cells, and the basis of a lattice plane. Input cells are built through
 * Set_Cell_Params and passed to the routine under test, and the output is compared with tabulated
 * values or a geometric identity. Change_Cell_Setting doubles as the yardstick for the search,
 * because matrices found by it are applied again or compared with a full enumeration. Failure of
 * that routine shows in the shared Cell_Error_State, which the tests read straight after the call.
 */
#include "library/structure/cell_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

using namespace qv;
using cell::Cell_Type;
using cell::Matrix3;

namespace {

Cell_Type make(float a, float b, float c, float al, float be, float ga, std::string_view frame = {}) {
  Cell_Type cell;
  cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cell, frame);
  return cell;
}

// Lengths get a relative tolerance and angles an absolute one: with ltol 2e-6 an edge of 5 may be
// off by 1e-5, while the angle bound is the same at 60 and at 120 degrees. want holds three
// lengths, then three angles, hence k + 3.
void expect_params(const Cell_Type& c, const std::array<double, 6>& want, double ltol, double atol,
                   const std::string& what) {
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(c.Lengths[k], want[k], ltol * want[k]) << what << " length " << k;
    EXPECT_NEAR(c.Angles[k], want[k + 3], atol) << what << " angle " << k;
  }
}

}  // namespace

TEST(ChangeCellSetting, MatchesNumpyInBothConventions) {
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/structure/tests/data/cell_settings_ref.txt");
  ASSERT_TRUE(in);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string code, bar;
    std::array<float, 6> p{};
    float m[3][3];
    std::array<double, 6> want{};
    // The order is convention, cell, matrix, expected cell, and each read into bar swallows one
    // separator token. The matrix is stored by rows whichever convention the line names.
    s >> code >> bar;
    for (float& x : p) s >> x;
    s >> bar;
    for (auto& r : m)
      for (float& x : r) s >> x;
    s >> bar;
    for (double& x : want) s >> x;
    ASSERT_TRUE(s) << line;
    const Cell_Type old = make(p[0], p[1], p[2], p[3], p[4], p[5]);
    Cell_Type got;
    cell::Change_Cell_Setting(old, Matrix3::from_rows(m), got, code == "it" ? "it" : "");
    ASSERT_FALSE(cell::Cell_Error_State.flag) << line;
    expect_params(got, want, 2e-6, 2e-3, line);
    ++n;
  }
  EXPECT_EQ(n, 24);
}

TEST(ChangeCellSetting, FrameConventionsAndBadMatrices) {
  Cell_Type old;
  const cell::Vector3 ls{0.01f, 0.02f, 0.03f}, as{0.1f, 0.2f, 0.3f};
  // Frame A and non-zero deviations make inheritance visible: even the identity matrix must give a
  // cell with frame C and a zero Length_Std.
  cell::Set_Cell_Params({5, 6, 7}, {80, 95, 100}, old, "A", &ls, &as);
  Cell_Type c;
  cell::Change_Cell_Setting(old, Matrix3::identity(), c);
  EXPECT_EQ(c.Frame_Code, 'C');
  EXPECT_EQ(c.Length_Std[0], 0.0f);
  EXPECT_NEAR(c.Angles[1], 95.0f, 1e-4);
  // A symmetric swap gives the same in both conventions; a non-symmetric
  // matrix does not.
  const Matrix3 swap = Matrix3::from_rows({{0, 1, 0}, {1, 0, 0}, {0, 0, -1}});
  Cell_Type d, e;
  cell::Change_Cell_Setting(old, swap, d);
  cell::Change_Cell_Setting(old, swap, e, "IT");
  // b' = a and c' = -c: alpha' = 180 - beta, beta' = 180 - alpha.
  EXPECT_NEAR(d.Angles[0], 85.0f, 1e-4);
  EXPECT_NEAR(d.Angles[1], 100.0f, 1e-4);
  EXPECT_EQ(d.Angles, e.Angles);
  // Row 1 is (1, 1, 0) but column 1 is (1, 0, 0), so one convention makes the first axis a + b and
  // the other keeps a. With a = 5, b = 6 and gamma = 100 the lengths are sqrt(61 + 60 cos 100) =
  // 7.11 and 5.
  const Matrix3 shear = Matrix3::from_rows({{1, 1, 0}, {0, 1, 0}, {0, 0, 1}});
  cell::Change_Cell_Setting(old, shear, d);
  cell::Change_Cell_Setting(old, shear, e, "it");
  EXPECT_NE(d.Lengths[0], e.Lengths[0]);
  // A code whose first two characters are not exactly "it"/"IT" keeps the default.
  cell::Change_Cell_Setting(old, shear, e, "iT");
  EXPECT_EQ(d.Lengths, e.Lengths);
  // Singular matrix: error, the output untouched (no NaN cell).
  const Cell_Type before = e;
  cell::Change_Cell_Setting(old, Matrix3::from_rows({{1, 0, 0}, {1, 0, 0}, {0, 0, 1}}), e);
  EXPECT_TRUE(cell::Cell_Error_State.flag);
  EXPECT_EQ(cell::Cell_Error_State.message.trimmed(), " Bad cell parameters");
  EXPECT_EQ(e.Lengths, before.Lengths);
  // Ordered comparisons with NaN are false, so a rejection written only as "determinant too small"
  // would let this matrix through.
  cell::Change_Cell_Setting(old, Matrix3::from_rows({{1, 0, 0}, {0, 1, 0}, {0, 0, NAN}}), e);
  EXPECT_TRUE(cell::Cell_Error_State.flag);
  EXPECT_EQ(e.Lengths, before.Lengths);
}

TEST(GetPrimitiveCell, CentringTable) {
  // Frame A marks the input: a cell handed back unchanged still says A, one rebuilt through a
  // centring matrix says C.
  const Cell_Type fcc = make(4, 4, 4, 90, 90, 90, "A");
  for (const char* code : {"F", " f"}) {
    Cell_Type p;
    Matrix3 m;
    cell::Get_Primitive_Cell(code, fcc, p, m);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(p.Lengths[k], 4.0 / std::sqrt(2.0), 1e-5) << code;
      EXPECT_NEAR(p.Angles[k], 60.0, 1e-3) << code;
    }
    EXPECT_EQ(m, Matrix3::from_rows({{0.5f, 0, 0.5f}, {0.5f, 0.5f, 0}, {0, 0.5f, 0.5f}}));
    EXPECT_EQ(p.Frame_Code, 'C');
  }
  for (const char* code : {"P", "x"}) {
    Cell_Type p;
    Matrix3 m;
    cell::Get_Primitive_Cell(code, fcc, p, m);
    EXPECT_EQ(p.Frame_Code, 'A') << code;
    EXPECT_EQ(p.Cr_Orth_cel, fcc.Cr_Orth_cel);
    EXPECT_EQ(m, Matrix3::identity());
  }
  // Each centring halves (thirds for R) the volume.
  const Cell_Type hex = make(5, 5, 14, 90, 90, 120);
  const Cell_Type ortho = make(4, 5, 6, 90, 90, 90);
  for (const auto& [code, c, ratio] : {std::tuple{"A", ortho, 2.0}, std::tuple{"B", ortho, 2.0},
                                       std::tuple{"C", ortho, 2.0}, std::tuple{"I", ortho, 2.0},
                                       std::tuple{"F", ortho, 4.0}, std::tuple{"R", hex, 3.0}}) {
    Cell_Type p;
    Matrix3 m;
    cell::Get_Primitive_Cell(code, c, p, m);
    EXPECT_NEAR(p.Volume * ratio, c.Volume, 1e-3 * c.Volume) << code;
    EXPECT_FLOAT_EQ(m(1, 1), code[0] == 'R' ? 0.6666667f : (code[0] == 'A' || code[0] == 'I' ? 1.0f : 0.5f));
  }
  Cell_Type p;
  Matrix3 m;
  cell::Get_Primitive_Cell("R", hex, p, m);
  EXPECT_FLOAT_EQ(m(2, 1), -0.33333334f);
  EXPECT_NEAR(p.Lengths[0], p.Lengths[2], 1e-4);
  EXPECT_NEAR(p.Angles[0], p.Angles[1], 1e-3);
}

TEST(FindCellTransformation, FirstMatchInEnumerationOrder) {
  const Cell_Type cubic = make(5, 5, 5, 90, 90, 90);
  Matrix3 m;
  bool ok = false;
  cell::Find_Cell_Transformation(cubic, {5, 5, 5, 90, 90, 90}, m, ok);
  EXPECT_TRUE(ok);
  // Candidates are ordered by columns, smallest entries first. Only signed permutations keep this
  // cubic cell; (-1, 0, 0) is the earliest first column, (0, -1, 0) the earliest second one, and
  // determinant 1 then forces (0, 0, 1).
  EXPECT_EQ(m, Matrix3::from_rows({{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}));
  // A monoclinic cell onto the parameters of another of its bases.
  const Cell_Type mono = make(5, 6, 7, 90, 100, 90);
  Cell_Type other;
  cell::Change_Cell_Setting(mono, Matrix3::from_rows({{1, 0, 1}, {0, 1, 0}, {0, 0, 1}}), other);
  cell::Find_Cell_Transformation(mono, {other.Lengths[0], other.Lengths[1], other.Lengths[2], other.Angles[0],
                                        other.Angles[1], other.Angles[2]}, m, ok);
  ASSERT_TRUE(ok);
  Cell_Type back;
  // Several matrices can lead to the same parameters, so the one found is applied and its cell
  // compared, not the matrix itself.
  cell::Change_Cell_Setting(mono, m, back);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(back.Lengths[k], other.Lengths[k], 1e-3);
    EXPECT_NEAR(back.Angles[k], other.Angles[k], 0.1);
  }
  EXPECT_EQ(m(1, 1) * (m(2, 2) * m(3, 3) - m(2, 3) * m(3, 2)) - m(1, 2) * (m(2, 1) * m(3, 3) - m(2, 3) * m(3, 1)) +
                m(1, 3) * (m(2, 1) * m(3, 2) - m(2, 2) * m(3, 1)),
            1.0f);
  // Nothing within the tolerance: ok false.
  cell::Find_Cell_Transformation(cubic, {5.2f, 5, 5, 90, 90, 90}, m, ok, 0.1f);
  EXPECT_FALSE(ok);
  // The output then holds the last candidate of determinant 1 in the enumeration order.
  EXPECT_EQ(m, Matrix3::from_rows({{2, 2, 1}, {2, 1, 2}, {1, 2, -1}}));
}

TEST(FindZonePlaneBasis, CubicCases) {
  const Cell_Type c = make(5, 5, 5, 90, 90, 90);
  // Without the trailing text argument a limit of 1.0 admits (1, 0, 0), whose direct length is 5,
  // so in that form the limit does not bound direct lengths. A limit of zero or NaN finds nothing,
  // and failed searches share one fixed pair of vectors, so ok must be read before the basis.
  const struct {
    std::array<int, 3> axis;
    bool code;
    float limit;
    bool ok;
    std::array<int, 3> b1, b2;
  } cases[] = {
      {{0, 0, 1}, false, 1.0f, true, {1, 0, 0}, {0, 1, 0}},
      {{1, 1, 1}, false, 1.0f, true, {-1, 1, 0}, {0, 1, -1}},
      {{0, 0, 0}, false, 1.0f, false, {71, 121, 113}, {117, 91, -111}},
      {{0, 0, 1}, true, 12.0f, true, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, -2}, true, 12.0f, true, {1, 0, 0}, {0, 1, 0}},
      {{0, 0, 1}, false, 0.0f, false, {71, 121, 113}, {117, 91, -111}},
      {{0, 0, 1}, true, NAN, false, {71, 121, 113}, {117, 91, -111}},
  };
  for (const auto& t : cases) {
    cell::Zone_Basis_Type z;
    // Starting from the opposite of the expected value proves that the call writes ok in both
    // outcomes.
    bool ok = !t.ok;
    if (t.code) cell::Find_Zone_Plane_Basis(t.limit, t.axis, c, z, ok, "x");
    else cell::Find_Zone_Plane_Basis(t.limit, t.axis, c, z, ok);
    const std::string what = std::to_string(t.axis[0]) + std::to_string(t.axis[1]) + std::to_string(t.axis[2]);
    EXPECT_EQ(ok, t.ok) << what;
    EXPECT_EQ(z.Axis, t.axis);
    EXPECT_EQ(z.Zone_Spare, 0);
    EXPECT_EQ(z.Basis_1, t.b1) << what;
    EXPECT_EQ(z.Basis_2, t.b2) << what;
  }
  // Every vector found lies in the plane.
  cell::Zone_Basis_Type z;
  bool ok = false;
  cell::Find_Zone_Plane_Basis(0.5f, {1, 2, 3}, make(4, 5, 6, 80, 95, 100), z, ok);
  ASSERT_TRUE(ok);
  // A direction lies in the plane when its integer product with the axis is 0, whatever the cell's
  // metric: (2, -1, 0) gives 2 - 2 + 0.
  EXPECT_EQ(z.Basis_1[0] + 2 * z.Basis_1[1] + 3 * z.Basis_1[2], 0);
  EXPECT_EQ(z.Basis_2[0] + 2 * z.Basis_2[1] + 3 * z.Basis_2[2], 0);
}

// The pruned search returns what the plain enumeration (determinant first,
// then every candidate through Change_Cell_Setting) returns.
TEST(FindCellTransformation, SameAsThePlainEnumeration) {
  auto plain = [](const Cell_Type& c, const std::array<float, 6>& target, float tol, Matrix3& m) {
    // 5^9 = 1953125 values of k each encode nine elements from -2 to 2 as base-5 digits, e[8]
    // changing fastest. k = 0 gives nine times -2, the last k nine times 2.
    for (int k = 0; k < 1953125; ++k) {
      int e[9], r = k;
      for (int q = 8; q >= 0; --q) {
        e[q] = r % 5 - 2;
        r /= 5;
      }
      Matrix3 t;
      // Elements fill the matrix column by column, so q = 1 lands in row 2, column 1. This and the
      // digit order decide which match counts as first; a row-wise fill could return another
      // matrix.
      for (int q = 0; q < 9; ++q) t(q % 3 + 1, q / 3 + 1) = static_cast<float>(e[q]);
      const int det = e[0] * (e[4] * e[8] - e[7] * e[5]) - e[3] * (e[1] * e[8] - e[7] * e[2]) +
                      e[6] * (e[1] * e[5] - e[4] * e[2]);
      if (det != 1) continue;
      Cell_Type n;
      cell::Change_Cell_Setting(c, t, n);
      float diff = 0;
      for (int q = 0; q < 3; ++q)
        diff += std::fabs(n.Lengths[q] - target[q]) + std::fabs(n.Angles[q] - target[q + 3]);
      if (diff < tol) {
        m = t;
        return true;
      }
    }
    return false;
  };
  // The second case is reachable with axes a and a + b: the length is sqrt(16 + 16 - 16) = 4 and
  // the cosine of the new angle (16 - 8) / 16 = 0.5, hence 60 degrees.
  const struct {
    std::array<float, 6> cell, target;
    float tol;
  } cases[] = {
      {{5, 6, 7, 90, 100, 90}, {5, 6, 7, 90, 100, 90}, 0.3f},
      {{4, 4, 6, 90, 90, 120}, {4, 4, 6, 90, 90, 60}, 0.3f},
      {{4.1f, 5.3f, 6.2f, 81, 95, 102}, {5.3f, 4.1f, 6.2f, 95, 81, 78}, 0.5f},
  };
  for (const auto& c : cases) {
    const Cell_Type cl = make(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    Matrix3 want, got;
    const bool want_ok = plain(cl, c.target, c.tol, want);
    bool ok = false;
    cell::Find_Cell_Transformation(cl, c.target, got, ok, c.tol);
    EXPECT_EQ(ok, want_ok);
    // Without a match plain leaves want as constructed, while the search still writes a candidate,
    // so the matrices can be compared only after a success.
    if (want_ok) {
      EXPECT_EQ(got, want);
    }
  }
}
