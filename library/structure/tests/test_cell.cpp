/*
 * Checks the unit-cell routines against a table of reference values, against cells worked out by
 * hand and against input they must refuse, then the binary form and the printed listing of the
 * record. The helpers at the top load the table, compare matrices with a tolerance scaled to their
 * size, and fill a record with marker values so that a test can tell a field that was written from
 * one left alone. The calculations report failure through Cell_Error_State, which belongs to the
 * calling thread and outlives the call. Set_Cell_Params clears it on entry, so the tests call
 * Reset_Cell_Error before they check the flag after other routines. The file tests close a unit
 * before they look at its bytes or open it again.
 */
#include "library/structure/cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;

using namespace cell;

namespace {

// One row of tests/data/cells.txt (gen_cells.py: cctbx uctbx.unit_cell, and
// the uncertainties package for sigma(V)).
struct Ref_Cell {
  // The family name serves as a label in failure messages. recip holds three lengths and then
  // three angles; orth and frac are read row by row, so element (i,j) is at 3(i-1)+(j-1).
  std::string family;
  Vector3 len, ang, len_std, ang_std;
  double recip[6], volume, sigma, g[6], gr[6], orth[9], frac[9];  // cctbx orders
};

// Blank lines and lines starting with # are skipped. A file that cannot be opened gives an empty
// vector and no error here, so the caller has to check the number of rows.
std::vector<Ref_Cell> reference_cells() {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/cells.txt");
  std::vector<Ref_Cell> out;
  std::string line;
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Ref_Cell r;
    s >> r.family;
    // The order of the columns is fixed by these loops: lengths, angles, deviations of the
    // lengths, deviations of the angles, three numbers each.
    for (Vector3* v : {&r.len, &r.ang, &r.len_std, &r.ang_std})
      for (float& x : *v) s >> x;
    for (double& x : r.recip) s >> x;
    s >> r.volume >> r.sigma;
    for (double* a : {r.g, r.gr}) for (int i = 0; i < 6; ++i) s >> a[i];
    for (double* a : {r.orth, r.frac}) for (int i = 0; i < 9; ++i) s >> a[i];
    // A failed extraction leaves the stream failed for all later ones, so one test after the last
    // field covers the whole row. The row is still kept, with the message showing its text.
    EXPECT_FALSE(s.fail()) << line;
    out.push_back(r);
  }
  return out;
}

// cctbx's (11, 22, 33, 12, 13, 23) as a matrix element.
double sym6(const double* g, int i, int j) {
  // Indices count from 1. Off the diagonal only the sum i + j matters, which makes the lookup
  // symmetric: (1,3) and (3,1) both sum to 4 and give g[4].
  if (i == j) return g[i - 1];
  const int k = i + j;  // 3: (1,2), 4: (1,3), 5: (2,3)
  return g[k];
}

// |m(i,j) - ref(i,j)| <= tol sqrt(ref(i,i) ref(j,j)): relative to the
// lengths the element is made of, so that zero elements are judged too.
void expect_metric(const Matrix3& m, const double* ref, double tol, const std::string& what) {
  // For a cubic cell of edge 4 the diagonal is 16, so with tol 1e-5 a zero off the diagonal may be
  // out by 1.6e-4; a purely relative test would allow it nothing.
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(m(i, j), sym6(ref, i, j), tol * std::sqrt(sym6(ref, i, i) * sym6(ref, j, j)))
          << what << " (" << i << "," << j << ")";
}

// Rows of x times columns of y. The sum runs in double and is rounded to float once, so the
// product adds next to nothing to the error being judged.
Matrix3 product(const Matrix3& x, const Matrix3& y) {
  Matrix3 p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      for (int k = 1; k <= 3; ++k) s += static_cast<double>(x(i, k)) * y(k, j);
      p(i, j) = static_cast<float>(s);
    }
  return p;
}

// Elements are copied unchanged, so results can be compared with EXPECT_EQ and need no tolerance.
Matrix3 transpose(const Matrix3& m) {
  Matrix3 t;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) t(i, j) = m(j, i);
  return t;
}

// Walks the storage directly, since the largest magnitude does not depend on whether rows or
// columns come first.
double max_abs(const Matrix3& m) {
  double x = 0;
  for (const auto& c : m.e)
    for (float v : c) x = std::max(x, static_cast<double>(std::fabs(v)));
  return x;
}

// The tolerance is absolute, which suits a matrix whose expected entries are 0 and 1.
void expect_identity(const Matrix3& m, double tol, const std::string& what) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), i == j ? 1.0 : 0.0, tol) << what << " (" << i << "," << j << ")";
}

// One allowance for the whole matrix, taken from the largest wanted element, so elements that
// should be zero are judged by the same measure as the large ones.
void expect_close(const Matrix3& m, const Matrix3& want, double tol, const std::string& what) {
  const double scale = max_abs(want);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), want(i, j), tol * scale) << what << " (" << i << "," << j << ")";
}

// Infinities fail as well as NaN. The walk relies on the record holding nothing but floats ahead
// of Frame_Code; a field of another type put there would be read as a float too.
bool no_nan_anywhere(const Cell_Type& c) {
  const auto* p = reinterpret_cast<const unsigned char*>(&c);
  // Every float of the record, reserved words included, in declaration order.
  for (std::size_t k = 0; k + sizeof(float) <= offsetof(Cell_Type, Frame_Code); k += sizeof(float)) {
    float x;
    // Copying the bytes into a real float avoids reading the record through a pointer of the wrong
    // type.
    std::memcpy(&x, p + k, sizeof x);
    if (!std::isfinite(x)) return false;
  }
  return true;
}

// A cell with every field set to values no routine computes.
Cell_Type marked_cell() {
  // Each float becomes 1000 plus its byte offset: the first is 1000, the second 1004, and so on.
  // All differ, so a field that was skipped or filled from its neighbour can be told apart.
  Cell_Type c;
  auto* p = reinterpret_cast<unsigned char*>(&c);
  for (std::size_t k = 0; k + sizeof(float) <= offsetof(Cell_Type, Frame_Code); k += sizeof(float)) {
    const float x = 1000.0f + static_cast<float>(k);
    std::memcpy(p + k, &x, sizeof x);
  }
  // None of the tests passes this character as a frame code, so it shows whether the code was
  // stored.
  c.Frame_Code = '#';
  return c;
}

// Every field equal, bit for bit (padding left out).
bool same_fields(const Cell_Type& x, const Cell_Type& y) {
  // The byte comparison takes in the reserved words and tells -0 from 0. Frame_Code is compared on
  // its own because the bytes after it may be padding with no defined value.
  return std::memcmp(&x, &y, offsetof(Cell_Type, Frame_Code)) == 0 && x.Frame_Code == y.Frame_Code;
}

std::string out_path(const char* name) { return std::string(QV_TEST_OUTPUT_DIR) + "/" + name; }

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty string,
// which the size checks then catch.
std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Stream access writes no record marks, so the file holds the bytes of the cell alone and offsets
// can be counted from its start.
runtime::Open_Options stream_options(runtime::File_Status status, runtime::File_Action action) {
  runtime::Open_Options o;
  o.status = status;
  o.action = action;
  o.form = runtime::File_Form::Unformatted;
  o.access = runtime::File_Access::Stream;
  return o;
}

}  // namespace

// ------------------------------------------------------------------ metrics

TEST(CellMetrics, MatchCctbxForEveryFamily) {
  const auto cells = reference_cells();
  // Without this a missing or empty table would let the loop run zero times and the test pass.
  ASSERT_GE(cells.size(), 30u);
  for (const Ref_Cell& r : cells) {
    // Identifies the row in messages; the family alone would not, as several rows may share it.
    const std::string id = r.family + " " + std::to_string(r.len[0]) + " " + std::to_string(r.ang[0]) + " " +
                           std::to_string(r.ang[1]) + " " + std::to_string(r.ang[2]);
    Cell_Type c;
    // Frame 'A' is asked for because the reference matrices have x along a. The deviations go in
    // here as well, since Calc_Volume_Sigma further down reads them from the record.
    Set_Cell_Params(r.len, r.ang, c, "A", &r.len_std, &r.ang_std);
    ASSERT_FALSE(Cell_Error_State.flag) << id;
    EXPECT_EQ(c.Frame_Code, 'A');
    for (int i = 0; i < 3; ++i) {
      // A relative 1e-5 is about eighty times the float epsilon of 1.2e-7: room for rounding
      // through the trigonometry, but not for a wrong formula.
      EXPECT_NEAR(c.Recip_Lengths[i], r.recip[i], 1e-5 * r.recip[i]) << id << " recip length " << i;
      EXPECT_NEAR(c.Recip_Angles[i], r.recip[i + 3], 1e-5 * r.recip[i + 3]) << id << " recip angle " << i;
    }
    EXPECT_NEAR(c.Volume, r.volume, 1e-5 * r.volume) << id;
    EXPECT_NEAR(c.Recip_Volume, 1.0 / r.volume, 1e-5 / r.volume) << id;
    expect_metric(c.GD, r.g, 1e-5, id + " GD");
    expect_metric(c.GR, r.gr, 1e-5, id + " GR");
    // The 'A' frame is cctbx's orthogonalisation; judged per column against
    // the length of the cell vector it holds.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(c.Cr_Orth_cel(i, j), r.orth[3 * (i - 1) + (j - 1)], 1e-5 * r.len[j - 1])
            << id << " Cr_Orth_cel (" << i << "," << j << ")";
    // Rows of the inverse are the reciprocal vectors.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j)
        EXPECT_NEAR(c.Orth_Cr_cel(i, j), r.frac[3 * (i - 1) + (j - 1)], 1e-5 * r.recip[i - 1])
            << id << " Orth_Cr_cel (" << i << "," << j << ")";
    // The two matrices were each compared with the table; their product also shows that they
    // belong together as inverses.
    expect_identity(product(c.Orth_Cr_cel, c.Cr_Orth_cel), 1e-5, id + " Orth_Cr.Cr_Orth");
    // Busing-Levy B: upper triangular, B(3,3) = 1/c, and B^T B = GR since
    // |Hc|^2 = H.GR.H.
    EXPECT_EQ(c.BL_M(2, 1), 0.0f);
    EXPECT_EQ(c.BL_M(3, 1), 0.0f);
    EXPECT_EQ(c.BL_M(3, 2), 0.0f);
    EXPECT_NEAR(c.BL_M(3, 3), 1.0 / r.len[2], 1e-6 / r.len[2]) << id;
    expect_metric(product(transpose(c.BL_M), c.BL_M), r.gr, 1e-5, id + " BL_M^T BL_M");
    expect_identity(product(c.BL_Minv, c.BL_M), 1e-5, id + " BL_Minv.BL_M");

    // The bare-parameter routines agree with the record.
    Vector3 rl, ra;
    float v = 0, rv = 0;
    // The comparisons that follow are exact on purpose. A change in the order of arithmetic in
    // only one of the two paths can alter the last bit and will fail here.
    Calc_Reciprocal_Cell(r.len, r.ang, rl, ra, v, rv);
    EXPECT_EQ(rl, c.Recip_Lengths) << id;
    EXPECT_EQ(ra, c.Recip_Angles) << id;
    EXPECT_EQ(v, c.Volume) << id;
    EXPECT_EQ(rv, c.Recip_Volume) << id;
    EXPECT_EQ(Calc_Metric_Tensor(r.len, r.ang), c.GD) << id;
    Matrix3 m;
    // Lower-case "a" must select the same axes as the "A" used for the record.
    Make_Orthogonal_Frame(r.len, r.ang, m, "a");
    EXPECT_EQ(m, c.Cr_Orth_cel) << id;

    // Volume deviation: both forms against linear propagation.
    float vs = 0, sig = 0;
    // The bare form takes the deviations as arguments, while Calc_Volume_Sigma uses those stored
    // in c. Both have to reach the same reference value.
    Calc_Volume_And_Sigma(r.len, r.ang, r.len_std, r.ang_std, vs, sig);
    EXPECT_NEAR(vs, r.volume, 1e-5 * r.volume) << id;
    EXPECT_NEAR(sig, r.sigma, 1e-5 * r.sigma) << id;
    EXPECT_NEAR(Calc_Volume_Sigma(c), r.sigma, 1e-5 * r.sigma) << id;
    EXPECT_FALSE(Cell_Error_State.flag) << id;

    // The z-along-c frame: c on z, b in the yz-plane, the same metric; its
    // B matrix is the transposed inverse, and equals the explicit one.
    Cell_Type z;
    // With no frame code given, the stored code must come out as 'C'. The deviations are left out
    // too, as nothing checked on z depends on them.
    Set_Cell_Params(r.len, r.ang, z);
    ASSERT_FALSE(Cell_Error_State.flag) << id;
    EXPECT_EQ(z.Frame_Code, 'C');
    EXPECT_EQ(z.Cr_Orth_cel(1, 3), 0.0f);
    EXPECT_EQ(z.Cr_Orth_cel(2, 3), 0.0f);
    // Exact, because the third column is the c edge itself, with no trigonometry applied to it.
    EXPECT_EQ(z.Cr_Orth_cel(3, 3), r.len[2]);
    EXPECT_EQ(z.Cr_Orth_cel(1, 2), 0.0f);
    expect_metric(product(transpose(z.Cr_Orth_cel), z.Cr_Orth_cel), r.g, 1e-5, id + " C frame metric");
    EXPECT_EQ(z.BL_M, transpose(z.Orth_Cr_cel)) << id;
    EXPECT_EQ(z.BL_Minv, transpose(z.Cr_Orth_cel)) << id;
    // The two B matrices are reached by different routes, one as a transposed inverse, so the
    // allowance is ten times wider than elsewhere.
    expect_close(z.BL_M, c.BL_M, 1e-4, id + " B in both frames");
    // The metric tensors and the volume do not depend on how the axes are placed, so changing the
    // frame must not alter a single bit.
    EXPECT_EQ(z.GD, c.GD) << id;
    EXPECT_EQ(z.GR, c.GR) << id;
    EXPECT_EQ(z.Volume, c.Volume) << id;
  }
}

TEST(CellMetrics, HandDerivedCells) {
  const float r3 = std::sqrt(3.0f);
  // Unit cube, no code: everything the identity, B included.
  Cell_Type u;
  Set_Cell_Params({1, 1, 1}, {90, 90, 90}, u);
  ASSERT_FALSE(Cell_Error_State.flag);
  EXPECT_EQ(u.Volume, 1.0f);
  EXPECT_EQ(u.Recip_Volume, 1.0f);
  // Floats just above 1 are 1.2e-7 apart and just below it 6e-8, so a tolerance of 1e-7 accepts 1
  // itself and the one value next below.
  for (const Matrix3* m : {&u.GD, &u.GR, &u.Cr_Orth_cel, &u.Orth_Cr_cel, &u.BL_M, &u.BL_Minv})
    expect_identity(*m, 1e-7, "unit cube");

  // Hexagonal, a = 3, c = 5: column 2 of the 'A' frame is (-a/2, a sqrt3/2, 0);
  // a* = 2/(a sqrt3), gamma* = 60, V = a^2 c sqrt3/2.
  struct {
    // Expected rules: the first character decides and is stored in the case given, an empty code
    // is stored as 'C', and a letter other than A or a, such as Z, is kept but gets the z-along-c
    // axes.
    const char* code;
    char stored;
    bool x_along_a;
  } const frames[] = {{"A", 'A', true}, {"a", 'a', true}, {"Axyz", 'A', true}, {"", 'C', false},
                      {"C", 'C', false}, {"c", 'c', false}, {"Z", 'Z', false}};
  for (const auto& f : frames) {
    Cell_Type h;
    Set_Cell_Params({3, 3, 5}, {90, 90, 120}, h, f.code);
    ASSERT_FALSE(Cell_Error_State.flag) << f.code;
    EXPECT_EQ(h.Frame_Code, f.stored) << f.code;
    // 9 * 5 * 1.73205 / 2 = 38.971. Floats of that size are about 4e-6 apart, so 2e-5 allows some
    // five steps.
    EXPECT_NEAR(h.Volume, 9 * 5 * r3 / 2, 2e-5) << f.code;
    EXPECT_NEAR(h.Recip_Lengths[0], 2 / (3 * r3), 1e-7) << f.code;
    EXPECT_NEAR(h.Recip_Lengths[2], 0.2, 1e-7) << f.code;
    EXPECT_NEAR(h.Recip_Angles[2], 60, 1e-5) << f.code;
    // a*^2 = 4/(3 * 9) = 4/27, times cos 60 = 0.5, gives 0.0741.
    EXPECT_NEAR(h.GR(1, 2), (4.0 / 27) * 0.5, 1e-7) << f.code;
    // a b cos(gamma) = 3 * 3 * (-0.5) = -4.5.
    EXPECT_NEAR(h.GD(1, 2), -4.5, 1e-6) << f.code;
    if (f.x_along_a) {
      EXPECT_NEAR(h.Cr_Orth_cel(1, 2), -1.5, 1e-6) << f.code;
      EXPECT_NEAR(h.Cr_Orth_cel(2, 2), 1.5 * r3, 1e-6) << f.code;
      EXPECT_NEAR(h.Cr_Orth_cel(3, 2), 0, 1e-6) << f.code;
      EXPECT_NEAR(h.Cr_Orth_cel(3, 3), 5, 1e-6) << f.code;
    } else {
      // The third column is the c edge, which lies wholly on z, so its first two elements must be
      // exact zeros.
      EXPECT_EQ(h.Cr_Orth_cel(1, 3), 0.0f) << f.code;
      EXPECT_EQ(h.Cr_Orth_cel(2, 3), 0.0f) << f.code;
      EXPECT_EQ(h.Cr_Orth_cel(3, 3), 5.0f) << f.code;
      EXPECT_NEAR(h.Cr_Orth_cel(2, 2), 3, 1e-6) << f.code;  // b on y
      // With b on y, the x part of a is a sin(gamma) = 3 * 0.8660 = 2.598.
      EXPECT_NEAR(h.Cr_Orth_cel(1, 1), 1.5 * r3, 1e-6) << f.code;
    }
    // B: (a*, b* cos gamma*, 0; 0, b* sin gamma*, 0; 0, 0, 1/c) in every frame.
    EXPECT_NEAR(h.BL_M(1, 1), 2 / (3 * r3), 1e-6) << f.code;
    EXPECT_NEAR(h.BL_M(1, 2), 1 / (3 * r3), 1e-6) << f.code;
    EXPECT_NEAR(h.BL_M(2, 2), 1.0 / 3, 1e-6) << f.code;
    EXPECT_NEAR(h.BL_M(3, 3), 0.2, 1e-6) << f.code;
    expect_identity(product(h.BL_M, h.BL_Minv), 1e-6, f.code);
  }

  // Angles below 1e-5 (0, negative ones) are taken as 90: the same cell.
  Cell_Type o, z;
  // The reference cell, with 90 given outright. The comparisons with it are exact because the
  // replaced angles should go through the same arithmetic.
  Set_Cell_Params({2, 3, 4}, {90, 90, 90}, o, "A");
  const Vector3 small[] = {{0, 0, 0}, {-30, 90, 0}, {9.0e-6f, 1.0e-6f, -0.0f}};
  for (const Vector3& an : small) {
    Set_Cell_Params({2, 3, 4}, an, z, "A");
    EXPECT_FALSE(Cell_Error_State.flag) << an[0];
    // The record has to hold the replaced value, not the one passed in, or rebuilding from its own
    // fields would start from other angles.
    EXPECT_EQ(z.Angles, (Vector3{90, 90, 90})) << an[0];
    EXPECT_EQ(z.Volume, o.Volume) << an[0];
    EXPECT_EQ(z.Cr_Orth_cel, o.Cr_Orth_cel) << an[0];
    EXPECT_EQ(z.BL_M, o.BL_M) << an[0];
  }
  // Rebuilt from its own fields (the usual refresh after a change), the
  // record is unchanged.
  const Vector3 ls{0.01f, 0.02f, 0.03f}, as{0.1f, 0.2f, 0.3f};
  Set_Cell_Params({5.1f, 6.2f, 7.3f}, {80, 95, 105}, o, "A", &ls, &as);
  z = o;
  // Inputs and output are the same object here. Set_Cell_Params must therefore finish with its
  // arguments, deviations included, before it clears or overwrites the fields they refer to.
  Set_Cell_Params(z.Lengths, z.Angles, z, "A", &z.Length_Std, &z.Angle_Std);
  EXPECT_EQ(std::memcmp(&z, &o, offsetof(Cell_Type, Frame_Code)), 0);

  // 1.0e-5 itself is kept (and makes a very flat, but valid, cell).
  Set_Cell_Params({2, 3, 4}, {90, 90, 1.0e-5f}, z, "A");
  // The limit is strict: 9.0e-6 above was turned into 90, while 1.0e-5 stays as given.
  EXPECT_EQ(z.Angles[2], 1.0e-5f);
}

TEST(CellMetrics, StandardDeviationsAndReservedWords) {
  const Vector3 ls{0.01f, 0.02f, 0.03f}, as{0.1f, 0.2f, 0.3f};
  // Starting from marked fields makes it visible whether the reserved words were left alone or
  // cleared.
  Cell_Type c = marked_cell();
  Set_Cell_Params({4, 5, 6}, {90, 100, 90}, c, "A", &ls, &as);
  EXPECT_EQ(c.Length_Std, ls);
  EXPECT_EQ(c.Angle_Std, as);
  EXPECT_EQ(c.reserved[0], marked_cell().reserved[0]);  // left as they were
  EXPECT_EQ(c.reserved[5], marked_cell().reserved[5]);
  // Runs with neither deviation, with the lengths' only, and with the angles' only. Both must be
  // given to count: if either is missing, both are stored as zeros and the reserved words are
  // cleared as well.
  for (int which = 0; which < 3; ++which) {
    c = marked_cell();
    Set_Cell_Params({4, 5, 6}, {90, 100, 90}, c, "A", which == 1 ? &ls : nullptr, which == 2 ? &as : nullptr);
    EXPECT_EQ(c.Length_Std, (Vector3{})) << which;
    EXPECT_EQ(c.Angle_Std, (Vector3{})) << which;
    EXPECT_EQ(c.reserved, (std::array<float, 6>{})) << which;
  }
}

TEST(CellMetrics, VolumeDeviationHandDerived) {
  // Cubic a = 4, sigma_a = 0.01: sigma(V) = V sigma_a / a = 0.16.
  // Monoclinic 5, 6, 7, beta = 120: V = 210 sin(beta); sigma_b = 0.02 gives
  // V/300, sigma_beta = 0.5 deg gives 210 |cos(beta)| 0.5 pi/180.
  const double vm = 210 * std::sin(120 * M_PI / 180), sb = vm * 0.02 / 6, sbeta = 105 * 0.5 * M_PI / 180;
  // Where both deviations are given, the parts add as squares: sqrt(0.6062^2 + 0.9163^2) = 1.0987.
  // In the last row the sums are 8e-6 for the lengths and 9e-6 for the angles.
  const struct {
    Vector3 len, ang, ls, as;
    double v, sigma;
  } cases[] = {
      {{4, 4, 4}, {90, 90, 90}, {0.01f, 0, 0}, {0, 0, 0}, 64, 0.16},
      {{4, 4, 4}, {90, 90, 90}, {0, 0, 0}, {1, 1, 1}, 64, 0},  // no first-order angle term at 90
      {{5, 6, 7}, {90, 120, 90}, {0, 0.02f, 0}, {0, 0, 0}, vm, sb},
      {{5, 6, 7}, {90, 120, 90}, {0, 0, 0}, {0, 0.5f, 0}, vm, sbeta},
      {{5, 6, 7}, {90, 120, 90}, {0, 0.02f, 0}, {0, 0.5f, 0}, vm, std::hypot(sb, sbeta)},
      // Both sums below 1e-5: exactly 0.
      {{5, 6, 7}, {90, 120, 90}, {4e-6f, 4e-6f, 0}, {0, 9e-6f, 0}, vm, 0},
  };
  for (const auto& c : cases) {
    // Neither result can be negative, so an output that was not written is noticed.
    float v = -1, s = -1;
    Calc_Volume_And_Sigma(c.len, c.ang, c.ls, c.as, v, s);
    EXPECT_NEAR(v, c.v, 1e-6 * c.v) << c.ls[1] << " " << c.as[1];
    // The fixed 1e-7 is for rows that expect 0, where a purely relative tolerance would shrink to
    // nothing.
    EXPECT_NEAR(s, c.sigma, 1e-6 * c.sigma + 1e-7) << c.ls[1] << " " << c.as[1];
    Cell_Type cell;
    Set_Cell_Params(c.len, c.ang, cell, "A", &c.ls, &c.as);
    EXPECT_NEAR(Calc_Volume_Sigma(cell), c.sigma, 1e-6 * c.sigma + 1e-7) << c.ls[1] << " " << c.as[1];
  }
  // The record form adds the angle terms only when the angle deviations sum
  // above 1e-5; the bare form always does.
  const Vector3 ls{2e-5f, 0, 0}, as{0, 8e-6f, 0};
  // from_a is 7.27e-4 and from_beta 1.47e-5. Adding the second as squares raises the result by 2
  // parts in 10000, well outside the relative 1e-6 allowed, so the two checks can tell whether the
  // angle term was counted.
  const double from_a = vm * 2e-5 / 5, from_beta = 105 * 8e-6 * M_PI / 180;
  Cell_Type cell;
  Set_Cell_Params({5, 6, 7}, {90, 120, 90}, cell, "A", &ls, &as);
  EXPECT_NEAR(Calc_Volume_Sigma(cell), from_a, 1e-6 * from_a);
  float v = 0, s = 0;
  Calc_Volume_And_Sigma({5, 6, 7}, {90, 120, 90}, ls, as, v, s);
  EXPECT_NEAR(s, std::hypot(from_a, from_beta), 1e-6 * from_a);
}

// ------------------------------------------------------------------ bad input

TEST(CellErrors, BadParametersAreRejectedWithNoNaNLeft) {
  const float inf = INFINITY, nan = NAN;
  // Three angles close to form a cell only if each is less than the sum of the other two and all
  // three sum to less than 360. At equality, as in 60, 60, 120, the cell is flat and its volume
  // zero. The last row has proper angles, but its volume of 1e45 is beyond the float limit of
  // 3.4e38.
  const struct {
    const char* what;
    Vector3 len, ang;
  } cases[] = {
      {"zero length", {0, 5, 6}, {90, 90, 90}},
      {"negative length", {4, -5, 6}, {90, 90, 90}},
      {"NaN length", {4, nan, 6}, {90, 90, 90}},
      {"infinite length", {4, 5, inf}, {90, 90, 90}},
      {"one angle above the sum of the others", {4, 5, 6}, {60, 60, 130}},
      {"one angle the sum of the others", {4, 5, 6}, {60, 60, 120}},
      {"angles summing above 360", {4, 5, 6}, {150, 150, 150}},
      {"angle of 180", {4, 5, 6}, {180, 90, 90}},
      {"angle beyond 180", {4, 5, 6}, {90, 200, 90}},
      {"NaN angle", {4, 5, 6}, {90, nan, 90}},
      {"volume beyond single precision", {1e15f, 1e15f, 1e15f}, {90, 90, 90}},
  };
  for (const auto& c : cases) {
    // The zeros expected after a refusal must have been written, as the record starts with none.
    Cell_Type cell = marked_cell();
    Set_Cell_Params(c.len, c.ang, cell, "A");
    ASSERT_TRUE(Cell_Error_State.flag) << c.what;
    // The message begins with a blank, which trimmed() leaves in place.
    EXPECT_EQ(Cell_Error_State.message.trimmed(), " Bad cell parameters") << c.what;
    EXPECT_TRUE(no_nan_anywhere(cell)) << c.what;
    EXPECT_EQ(cell.Frame_Code, 'A') << c.what;
    EXPECT_EQ(cell.Volume, 0.0f) << c.what;
    EXPECT_EQ(cell.Recip_Volume, 0.0f) << c.what;
    for (const Matrix3* m : {&cell.GD, &cell.GR, &cell.Cr_Orth_cel, &cell.Orth_Cr_cel, &cell.BL_M, &cell.BL_Minv})
      EXPECT_EQ(*m, Matrix3{}) << c.what;
    // Finite lengths are kept even when they caused the refusal, so -5 stays -5; a NaN or infinite
    // one is replaced by 0.
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(cell.Lengths[i], std::isfinite(c.len[i]) ? c.len[i] : 0.0f) << c.what;

    // The bare-parameter routines: the same condition, zeros, the same message.
    Reset_Cell_Error();
    // The flag was reset just before, so it can only be set again by the call that follows. The
    // sevens show that the zeros expected afterwards were really written.
    Vector3 rl{7, 7, 7}, ra{7, 7, 7};
    float v = 7, rv = 7;
    Calc_Reciprocal_Cell(c.len, c.ang, rl, ra, v, rv);
    EXPECT_TRUE(Cell_Error_State.flag) << c.what;
    EXPECT_EQ(rl, (Vector3{})) << c.what;
    EXPECT_EQ(ra, (Vector3{})) << c.what;
    EXPECT_EQ(v, 0.0f) << c.what;
    EXPECT_EQ(rv, 0.0f) << c.what;
    Reset_Cell_Error();
    float s = 7;
    v = 7;
    Calc_Volume_And_Sigma(c.len, c.ang, {0.1f, 0.1f, 0.1f}, {0.1f, 0.1f, 0.1f}, v, s);
    EXPECT_TRUE(Cell_Error_State.flag) << c.what;
    EXPECT_EQ(v, 0.0f) << c.what;
    EXPECT_EQ(s, 0.0f) << c.what;
    // The rejected record itself gives no deviation.
    cell.Length_Std = cell.Angle_Std = {0.1f, 0.1f, 0.1f};
    Reset_Cell_Error();
    EXPECT_EQ(Calc_Volume_Sigma(cell), 0.0f) << c.what;
    EXPECT_TRUE(Cell_Error_State.flag) << c.what;
  }
  // Parameters that form a cell whose metric overflows single precision.
  Cell_Type big = marked_cell();
  // V = 1e20 * 1e-20 * 1 = 1 is harmless, but a^2 = 1e40 does not fit a float. The check has to
  // look at the metric as well as the volume.
  Set_Cell_Params({1e20f, 1e-20f, 1}, {90, 90, 90}, big, "A");
  EXPECT_TRUE(Cell_Error_State.flag);
  EXPECT_TRUE(no_nan_anywhere(big));
  EXPECT_EQ(big.GD, Matrix3{});
  EXPECT_EQ(big.Volume, 0.0f);

  // The frame alone: flat or impossible angles would give roots of negative
  // numbers.
  Reset_Cell_Error();
  // Starting from the identity shows that a refused frame is cleared and not just left as it was.
  Matrix3 m = Matrix3::identity();
  Make_Orthogonal_Frame({4, 5, 6}, {60, 60, 130}, m, "A");
  EXPECT_TRUE(Cell_Error_State.flag);
  EXPECT_EQ(m, Matrix3{});
  // A non-finite deviation is refused too, by both builders.
  const Vector3 bad_std{0.01f, NAN, 0}, as{0, 0, 0};
  Cell_Type cell;
  Set_Cell_Params({4, 5, 6}, {90, 90, 90}, cell, "A", &bad_std, &as);
  EXPECT_TRUE(Cell_Error_State.flag);
  EXPECT_TRUE(no_nan_anywhere(cell));
  // Set_Cell_Params starts from a clear state.
  Set_Cell_Params({4, 5, 6}, {90, 90, 90}, cell, "A");
  EXPECT_FALSE(Cell_Error_State.flag);
  EXPECT_EQ(Cell_Error_State.message.trimmed(), "");
}

TEST(CellErrors, SingularMatricesKeepTheDocumentedFields) {
  // Edges of 1e-8: V = 1e-24 makes Cr_Orth_cel singular. Everything up to the
  // frame is new, the inverse, the metric tensors and B are not updated.
  const Cell_Type old = marked_cell();
  // The untouched copy is what the fields that should not be updated are compared with.
  Cell_Type c = old;
  Set_Cell_Params({1e-8f, 1e-8f, 1e-8f}, {90, 90, 90}, c, "A");
  ASSERT_TRUE(Cell_Error_State.flag);
  EXPECT_EQ(Cell_Error_State.message.trimmed(), " Bad cell parameters");
  EXPECT_TRUE(no_nan_anywhere(c));
  EXPECT_NEAR(c.Volume, 1e-24, 1e-29);
  // Floats near 1e8 are 8 apart, so an allowance of 10 accepts the nearest value and one step to
  // either side.
  EXPECT_NEAR(c.Recip_Lengths[0], 1e8, 10);
  EXPECT_NEAR(c.Cr_Orth_cel(1, 1), 1e-8, 1e-14);
  EXPECT_EQ(c.Orth_Cr_cel, old.Orth_Cr_cel);
  EXPECT_EQ(c.GD, old.GD);
  EXPECT_EQ(c.GR, old.GR);
  EXPECT_EQ(c.BL_M, old.BL_M);
  EXPECT_EQ(c.BL_Minv, old.BL_Minv);

  // Edges of 1e7: det B = 1e-21. Every field but BL_Minv is complete.
  c = old;
  // The frame itself has determinant 1e21 and can be inverted, so the tensors and B are filled in.
  // The refusal comes at the last step, the inversion of B.
  Set_Cell_Params({1e7f, 1e7f, 1e7f}, {90, 90, 90}, c, "A");
  ASSERT_TRUE(Cell_Error_State.flag);
  EXPECT_TRUE(no_nan_anywhere(c));
  EXPECT_NEAR(c.Orth_Cr_cel(1, 1), 1e-7, 1e-13);
  EXPECT_NEAR(c.GD(1, 1), 1e14, 1e8);
  EXPECT_NEAR(c.BL_M(3, 3), 1e-7, 1e-13);
  EXPECT_EQ(c.BL_Minv, old.BL_Minv);
  // In the 'C' frame B comes from the inverse frame: no second inversion.
  Set_Cell_Params({1e7f, 1e7f, 1e7f}, {90, 90, 90}, c, "C");
  EXPECT_FALSE(Cell_Error_State.flag);
}

TEST(CellErrors, StateIsPerThread) {
  Cell_Type c;
  Set_Cell_Params({0, 1, 1}, {90, 90, 90}, c);
  ASSERT_TRUE(Cell_Error_State.flag);
  // Each starts at the opposite of what is expected, so the test fails if the thread body does not
  // run.
  bool other_flag = true, other_failed = false;
  std::thread t([&] {
    other_flag = Cell_Error_State.flag;
    Cell_Type d;
    Set_Cell_Params({-1, 1, 1}, {90, 90, 90}, d);
    other_failed = Cell_Error_State.flag;
    Reset_Cell_Error();
  });
  // The results are read only after the join, which makes the other thread's writes visible here
  // without a lock.
  t.join();
  EXPECT_FALSE(other_flag);
  EXPECT_TRUE(other_failed);
  EXPECT_TRUE(Cell_Error_State.flag);  // the other thread's reset is its own
  Reset_Cell_Error();
}

// ------------------------------------------------------------------ binary form

TEST(CellBinary, LayoutAndRoundTrip) {
  const Vector3 ls{0.001f, 0.002f, 0.003f}, as{0.01f, 0.02f, 0.03f};
  Cell_Type c;
  // A cell with no equal edges or angles, so that two fields written in the wrong order cannot
  // hide behind equal values.
  Set_Cell_Params({5.1f, 6.2f, 7.3f}, {80, 95, 105}, c, "a", &ls, &as);
  ASSERT_FALSE(Cell_Error_State.flag);
  const std::string p = out_path("cell.bin");
  using runtime::File_Action;
  using runtime::File_Status;
  ASSERT_EQ(runtime::Open_Unit(31, p, stream_options(File_Status::Replace, File_Action::Write)), runtime::Io_Ok);
  EXPECT_EQ(Write_Cell_Binary(c, 31), runtime::Io_Ok);
  // Closing comes before reading the file back, so that nothing is still held in a buffer.
  ASSERT_EQ(runtime::Close_Unit(31), runtime::Io_Ok);

  const std::string bytes = slurp(p);
  // 74 floats and one character: 12 parameters and deviations, 6 reciprocal ones, six matrices of
  // 9 and 2 volumes make 74, and 74 * 4 + 1 = 297.
  ASSERT_EQ(bytes.size(), 297u);
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  // Matrices are stored column by column: GD(2,1) follows GD(1,1) at 76, and GD(1,2) starts the
  // second column at 84. The reserved words take no room, as the volumes follow BL_Minv directly.
  const struct {
    int offset;
    float want;
  } fields[] = {
      {0, c.Lengths[0]},        {8, c.Lengths[2]},       {12, c.Angles[0]},        {24, c.Length_Std[0]},
      {44, c.Angle_Std[2]},     {48, c.Recip_Lengths[0]}, {68, c.Recip_Angles[2]}, {72, c.GD(1, 1)},
      {76, c.GD(2, 1)},         {84, c.GD(1, 2)},        {104, c.GD(3, 3)},        {108, c.GR(1, 1)},
      {140, c.GR(3, 3)},
      {144, c.Cr_Orth_cel(1, 1)}, {168, c.Cr_Orth_cel(1, 3)}, {180 + 4, c.Orth_Cr_cel(2, 1)},
      {216 + 12, c.BL_M(1, 2)}, {252 + 32, c.BL_Minv(3, 3)}, {288, c.Volume},        {292, c.Recip_Volume},
  };
  for (const auto& f : fields) EXPECT_EQ(runtime::Get_Float32_LE(b + f.offset), f.want) << f.offset;
  EXPECT_EQ(bytes[296], 'a');
  EXPECT_EQ(b[0], 0x33);  // 5.1f = 0x40a33333, little-endian
  EXPECT_EQ(b[3], 0x40);

  // Read back into a record whose fields are all marked: every field but the
  // reserved words is restored, and the error state is not touched.
  Cell_Type r = marked_cell();
  // Set on purpose before reading, so that a read which clears or replaces the error state is
  // noticed.
  lib::Set_Error(Cell_Error_State, "earlier failure");
  ASSERT_EQ(runtime::Open_Unit(31, p, stream_options(File_Status::Old, File_Action::Read)), runtime::Io_Ok);
  bool ok = false;
  Read_Cell_Binary(r, 31, ok);
  EXPECT_TRUE(ok);
  Read_Cell_Binary(r, 31, ok);  // at the end of the file
  EXPECT_FALSE(ok);
  ASSERT_EQ(runtime::Close_Unit(31), runtime::Io_Ok);
  EXPECT_EQ(Cell_Error_State.message.trimmed(), "earlier failure");
  Reset_Cell_Error();
  Cell_Type want = c;
  // The file does not hold the reserved words, so r must keep its own. The comparison comes after
  // the failed second read and so also shows that this read changed nothing.
  want.reserved = marked_cell().reserved;
  EXPECT_TRUE(same_fields(r, want));
}

TEST(CellBinary, ShortReadAndFailedWrite) {
  Cell_Type c;
  Set_Cell_Params({4, 5, 6}, {90, 90, 90}, c, "A");
  const std::string p = out_path("cell_short.bin");
  using runtime::File_Action;
  using runtime::File_Status;
  // An empty file, a part of the first float, and everything except the frame code, which is the
  // last byte.
  for (const std::size_t keep : {0u, 1u, 296u}) {
    {
      ASSERT_EQ(runtime::Open_Unit(32, p, stream_options(File_Status::Replace, File_Action::Write)), runtime::Io_Ok);
      ASSERT_EQ(Write_Cell_Binary(c, 32), runtime::Io_Ok);
      ASSERT_EQ(runtime::Close_Unit(32), runtime::Io_Ok);
      const std::string bytes = slurp(p).substr(0, keep);
      // The temporary stream is closed at the end of this statement, so the shortened file is
      // complete before the unit opens it.
      std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
    }
    Cell_Type r = marked_cell();
    Reset_Cell_Error();
    ASSERT_EQ(runtime::Open_Unit(32, p, stream_options(File_Status::Old, File_Action::Read)), runtime::Io_Ok);
    bool ok = true;
    Read_Cell_Binary(r, 32, ok);
    EXPECT_FALSE(ok) << keep;
    EXPECT_FALSE(Cell_Error_State.flag) << keep;
    // A short read must leave the record as it was. With 296 bytes every float is there, so
    // nothing may be stored until the whole form has been read.
    EXPECT_TRUE(same_fields(r, marked_cell())) << keep;
    ASSERT_EQ(runtime::Close_Unit(32), runtime::Io_Ok);
  }

  // A unit that is not connected, and one opened for reading only.
  EXPECT_NE(Write_Cell_Binary(c, 33), runtime::Io_Ok);
  // File p still exists from the last pass of the loop, which status Old needs; its contents do
  // not matter here.
  ASSERT_EQ(runtime::Open_Unit(33, p, stream_options(File_Status::Old, File_Action::Read)), runtime::Io_Ok);
  EXPECT_EQ(Write_Cell_Binary(c, 33), runtime::Io_Action_Denied);
  ASSERT_EQ(runtime::Close_Unit(33), runtime::Io_Ok);
  EXPECT_FALSE(Cell_Error_State.flag);

  // An unformatted sequential file: one record of 297 bytes.
  runtime::Open_Options seq;
  // Access and action are left at their defaults, and the same unit is then written, rewound and
  // read without being reopened.
  seq.status = File_Status::Replace;
  seq.form = runtime::File_Form::Unformatted;
  ASSERT_EQ(runtime::Open_Unit(33, p, seq), runtime::Io_Ok);
  ASSERT_EQ(Write_Cell_Binary(c, 33), runtime::Io_Ok);
  ASSERT_EQ(runtime::Rewind_Unit(33), runtime::Io_Ok);
  Cell_Type r;
  bool ok = false;
  Read_Cell_Binary(r, 33, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(r.Cr_Orth_cel, c.Cr_Orth_cel);
  ASSERT_EQ(runtime::Close_Unit(33), runtime::Io_Ok);
  // The framing of the record adds 8 bytes to the 297 that the stream form takes.
  EXPECT_EQ(slurp(p).size(), 297u + 8u);
}

// ------------------------------------------------------------------ listing

TEST(CellListing, CubicCellLineByLine) {
  Cell_Type c;
  Set_Cell_Params({4, 4, 4}, {90, 90, 90}, c, "A");
  // The status is checked inside the callback, while the text sent to unit 34 comes back as the
  // result.
  std::string out = runtime_test::Unit_Output(34, [&] { EXPECT_EQ(Print_Cell_Metrics(c, 34), runtime::Io_Ok); });
  // cos(90) is 6e-17, not 0: the off-diagonal zeros carry signs of no
  // meaning, so they are compared without them.
  for (std::size_t k = 0; (k = out.find("-0.0", k)) != std::string::npos;) out.replace(k, 4, " 0.0");
  // Each piece is 12 columns wide, which keeps the matrix rows below readable. The -0.0 above was
  // replaced by text of the same length, so the columns have not moved.
  const std::string d4 = "      4.0000", z4 = "      0.0000", q6 = "    0.250000", z6 = "    0.000000";
  // The values follow from the edge of 4: 1/4 = 0.25, 16 and 1/16 = 0.0625 on the metric
  // diagonals, and 1/64 = 0.015625 for the reciprocal volume.
  const std::string want = std::string("\n") +
      "        Metric information:\n"
      "        -------------------\n"
      "\n"
      " => Direct cell parameters:\n"
      "\n"
      "         a = " + d4 + "      b = " + d4 + "      c = " + d4 + "\n"
      "     alpha =       90.000   beta =       90.000  gamma =       90.000\n"
      "                        Direct Cell Volume =      64.0000\n"
      "\n"
      " => Reciprocal cell parameters:\n"
      "\n"
      "         a*= " + q6 + "      b*= " + q6 + "      c*= " + q6 + "\n"
      "     alpha*=       90.000   beta*=       90.000  gamma*=       90.000\n"
      "                    Reciprocal Cell Volume =   0.01562500\n"
      "\n"
      " => Direct and Reciprocal Metric Tensors:\n"
      "\n"
      "                   GD                                       GR\n"
      "     16.0000" + z4 + z4 + "      " + "    0.062500" + z6 + z6 + "\n" +
      z4 + "     16.0000" + z4 + "      " + z6 + "    0.062500" + z6 + "\n" +
      z4 + z4 + "     16.0000" + "      " + z6 + z6 + "    0.062500" + "\n"
      "\n"
      " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   \n"
      "\n"
      "     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix\n"
      "              Cr_Orth_cel                               Orth_Cr_cel  \n" +
      d4 + z4 + z4 + "      " + q6 + z6 + z6 + "\n" +
      z4 + d4 + z4 + "      " + z6 + q6 + z6 + "\n" +
      z4 + z4 + d4 + "      " + z6 + z6 + q6 + "\n"
      "\n"
      "     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix\n"
      "                BL_M                                      BL_Minv  \n" +
      q6 + z6 + z6 + "      " + d4 + z4 + z4 + "\n" +
      z6 + q6 + z6 + "      " + z4 + d4 + z4 + "\n" +
      z6 + z6 + q6 + "      " + z4 + z4 + d4 + "\n";
  EXPECT_EQ(out, want);
}

TEST(CellListing, FrameLineAndFailure) {
  const struct {
    const char* code;
    const char* line;
  } cases[] = {
      {"A", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "},
      {"a", " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   "},
      {"", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "},
      {"c", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "},
      {"X", " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   "},
  };
  for (const auto& c : cases) {
    Cell_Type cell;
    Set_Cell_Params({3, 4, 5}, {90, 100, 90}, cell, c.code);
    const std::string out =
        runtime_test::Unit_Output(35, [&] { EXPECT_EQ(Print_Cell_Metrics(cell, 35), runtime::Io_Ok); });
    // The newlines on both sides make this a match of the whole line, trailing blanks included.
    EXPECT_NE(out.find("\n" + std::string(c.line) + "\n"), std::string::npos) << c.code;
    // The frame chooses the wording of one line, not the number of lines, so the count is the same
    // for every code.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 36) << c.code;
  }
  Cell_Type cell;
  Set_Cell_Params({3, 4, 5}, {90, 100, 90}, cell);
  // Unit 36 was not opened, so printing has to report that in its status.
  EXPECT_EQ(Print_Cell_Metrics(cell, 36), runtime::Io_Not_Connected);
}
