// The magnetic-group database loaded from the committed file: numbers,
// types and parents against spglib's database (tests/data/
// database_reference.txt), the capacities, the point operators against the
// library's table; the tables against the groups they claim (spglib's
// operator sets after the committed changes of setting, the operators as
// the general position, the Wyckoff orbits, the OG description of type-4
// groups), each check shown failing on a perturbed input; the loader's
// edge cases, where it finds the file, and its messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "library/magnetic/magnetic_database.h"
#include "library/magnetic/tests/database_fixture.h"
#include "library/spacegroups/magnetic_op_text.h"
#include "library/spacegroups/symop_text.h"

using namespace qv;
using namespace qv::magnetic;
using I3 = math3d::Matrix3<int>;

namespace {

// ---- Exact fractions ------------------------------------------------------------

struct Q {
  // Kept in lowest terms with a positive denominator, so that equal values have equal members and
  // == can compare them directly. Zero is 0/1.
  long long n = 0;
  long long d = 1;
  Q() = default;
  // `den` must not be 0. Q(6, -4) first becomes -6/4, then the common divisor 2 gives -3/2; Q(0,
  // 24) becomes 0/1 because gcd(0, 24) is 24.
  Q(long long num, long long den = 1) : n(num), d(den) {  // NOLINT: integers convert
    if (d < 0) n = -n, d = -d;
    const long long g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1) n /= g, d /= g;
  }
  friend Q operator+(Q a, Q b) { return Q(a.n * b.d + b.n * a.d, a.d * b.d); }
  friend Q operator-(Q a, Q b) { return Q(a.n * b.d - b.n * a.d, a.d * b.d); }
  friend Q operator*(Q a, Q b) { return Q(a.n * b.n, a.d * b.d); }
  friend bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
  // Cross-multiplying keeps the order only because both denominators are positive.
  friend bool operator<(Q a, Q b) { return a.n * b.d < b.n * a.d; }
};
using QV = std::array<Q, 3>;

Q mod1(Q x) {
  // Integer division cuts toward zero, so a negative value that is not whole needs one step down
  // to reach the floor. For -1/4, f goes from 0 to -1 and the result is 3/4; for -2, f * d equals
  // n, no step is taken and the result is 0.
  long long f = x.n / x.d;
  if (x.n < 0 && f * x.d != x.n) --f;
  return x - Q(f);
}
QV mod1(const QV& v) { return {mod1(v[0]), mod1(v[1]), mod1(v[2])}; }
QV add(const QV& a, const QV& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
// The matrix acts on a column vector. Matrix indices count from 1 and vector indices from 0, hence
// the `i - 1`.
QV times(const I3& m, const QV& v) {
  QV w;
  for (int i = 1; i <= 3; ++i) w[i - 1] = Q(m(i, 1)) * v[0] + Q(m(i, 2)) * v[1] + Q(m(i, 3)) * v[2];
  return w;
}
QV scaled(const QV& v, Q s) { return {v[0] * s, v[1] * s, v[2] * s}; }
I3 mul(const I3& a, const I3& b) {
  I3 c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = a(i, 1) * b(1, j) + a(i, 2) * b(2, j) + a(i, 3) * b(3, j);
  return c;
}
I3 scaled(const I3& a, int s) {
  I3 c;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) c(i, j) = s * a(i, j);
  return c;
}
I3 minus_identity(I3 a) {
  for (int i = 1; i <= 3; ++i) a(i, i) -= 1;
  return a;
}
int det(const I3& a) { return math3d::Determinant_3x3_Int(a); }
// The transposed cofactors: a adj(a) = det(a) I.
I3 adjugate(const I3& a) {
  I3 b;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      // Rows and columns run cyclically (1 gives 2,3; 2 gives 3,1; 3 gives 1,2), which builds the
      // cofactor signs in, so no alternating sign appears. Rows depend on j and columns on i, and
      // that swap is the transposition.
      const int r1 = j % 3 + 1, r2 = (j + 1) % 3 + 1, c1 = i % 3 + 1, c2 = (i + 1) % 3 + 1;
      b(i, j) = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
    }
  return b;
}

// Orderings for the sets: element by element.
std::array<int, 9> elements(const I3& a) {
  // Relies on the matrix being nine ints in a row in memory. Whether they lie by rows or by
  // columns does not matter, as the result only orders and compares matrices.
  std::array<int, 9> e;
  std::memcpy(e.data(), &a, sizeof(e));
  return e;
}
// Orders by numerator and then denominator, not by size: 1/2 comes before 1/4. That is enough for
// sets and for choosing one representative, because each value has a single form in lowest terms.
std::array<long long, 6> elements(const QV& v) {
  return {v[0].n, v[0].d, v[1].n, v[1].d, v[2].n, v[2].d};
}

// An operator of a magnetic group: rotation, translation, time inversion.
struct Op {
  // The set order compares translations literally, so 5/4 and 1/4 would be two operators. Bring
  // `t` into a common form with `mod1` or `reduced` before a set comparison.
  I3 w;
  QV t;
  int theta = 1;
  friend bool operator<(const Op& a, const Op& b) {
    return std::make_tuple(elements(a.w), elements(a.t), a.theta) < std::make_tuple(elements(b.w), elements(b.t), b.theta);
  }
  friend bool operator==(const Op& a, const Op& b) { return !(a < b) && !(b < a); }
};
using Op_Set = std::set<Op>;

// ---- The database through the accessors ----------------------------------------------

QV fraction(int a, int b, int c, int d) { return {Q(a, d), Q(b, d), Q(c, d)}; }

// One position of a Wyckoff site: the point is m (x,y,z) + t and its moment is mm applied to the
// moment parameters.
struct Position {
  QV t;
  I3 m;
  I3 mm;
  friend bool operator<(const Position& a, const Position& b) {
    return std::make_tuple(elements(a.m), elements(a.t), elements(a.mm)) <
           std::make_tuple(elements(b.m), elements(b.t), elements(b.mm));
  }
  friend bool operator==(const Position& a, const Position& b) { return !(a < b) && !(b < a); }
};

// The lattice vectors as the file lists them, unreduced, from the OG or the BNS tables. The
// accessors count components, vectors and groups from 1.
std::vector<QV> lattice(int g, bool og) {
  std::vector<QV> v;
  const int n = og ? OG_Lattice_Count(g) : BNS_Lattice_Count(g);
  for (int k = 1; k <= n; ++k) {
    if (og)
      v.push_back(fraction(OG_Lattice_Vector(1, k, g), OG_Lattice_Vector(2, k, g), OG_Lattice_Vector(3, k, g),
                           OG_Lattice_Denominator(k, g)));
    else
      v.push_back(fraction(BNS_Lattice_Vector(1, k, g), BNS_Lattice_Vector(2, k, g), BNS_Lattice_Vector(3, k, g),
                           BNS_Lattice_Denominator(k, g)));
  }
  return v;
}

// The zero vector and the non-integral lattice vectors, modulo 1.
std::vector<QV> centrings(const std::vector<QV>& lattice) {
  // Starting with the zero vector makes every whole-cell vector a duplicate that is dropped. From
  // (1,0,0), (0,1,0), (0,0,1) and (1/2,1/2,0) two entries remain, so the size is the number of
  // lattice points in the cell.
  std::vector<QV> c{QV{}};
  for (const QV& v : lattice)
    if (std::find(c.begin(), c.end(), mod1(v)) == c.end()) c.push_back(mod1(v));
  return c;
}

// t modulo the lattice: the least of t + c modulo 1.
QV reduced(const QV& t, const std::vector<QV>& cents) {
  // With centrings 0 and (1/2,1/2,0), the translation (1/2,1/2,1/4) gives the candidates
  // (1/2,1/2,1/4) and (0,0,1/4), and the second is the least. Equivalent translations end at the
  // same vector as long as the centrings are closed under addition modulo 1.
  QV best = mod1(t);
  for (const QV& c : cents) {
    const QV x = mod1(add(t, c));
    if (elements(x) < elements(best)) best = x;
  }
  return best;
}

// Reads site `s` of group `g` in either setting; translations are left as listed, not reduced.
// Site 1 is the general position, which `general_position` builds on.
std::vector<Position> positions(int g, int s, bool og) {
  std::vector<Position> v;
  for (int j = 1; j <= Wyckoff_Position_Count(s, g); ++j) {
    Position p;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        p.m(r, c) = og ? OG_Wyckoff_XYZ(r, c, j, s, g) : BNS_Wyckoff_XYZ(r, c, j, s, g);
        p.mm(r, c) = og ? OG_Wyckoff_Moment(r, c, j, s, g) : BNS_Wyckoff_Moment(r, c, j, s, g);
      }
    p.t = og ? fraction(OG_Wyckoff_Offset(1, j, s, g), OG_Wyckoff_Offset(2, j, s, g), OG_Wyckoff_Offset(3, j, s, g),
                        OG_Wyckoff_Denominator(j, s, g))
             : fraction(BNS_Wyckoff_Offset(1, j, s, g), BNS_Wyckoff_Offset(2, j, s, g),
                        BNS_Wyckoff_Offset(3, j, s, g), BNS_Wyckoff_Denominator(j, s, g));
    v.push_back(p);
  }
  return v;
}

// The two tables number their operators separately, so the same k means different matrices; the
// caller must pass the flag that belongs to the group.
I3 point_matrix(int k, bool hexagonal) {
  I3 m;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) m(r, c) = hexagonal ? Hex_Point_Operator_Matrix(r, c, k) : Point_Operator_Matrix(r, c, k);
  return m;
}

// The first part of the BNS number is the space-group number, and 143 to 194 are the trigonal and
// hexagonal groups. "62.441" gives 62, so the cubic-type table applies.
bool hexagonal(int g) { return BNS_Number_Parts(1, g) >= 143 && BNS_Number_Parts(1, g) <= 194; }

// The listed operators of a setting, as they are.
std::vector<Op> listed_operators(int g, bool og) {
  // Neither centrings nor reductions are applied here; the checks that compare sets do that
  // themselves.
  std::vector<Op> ops;
  for (int k = 1; k <= Operator_Count(g); ++k) {
    Op op;
    if (og) {
      op.w = point_matrix(OG_Op_Point_Index(k, g), hexagonal(g));
      op.t = fraction(OG_Op_Translation(1, k, g), OG_Op_Translation(2, k, g), OG_Op_Translation(3, k, g),
                      OG_Op_Translation_Denominator(k, g));
      op.theta = OG_Op_Time_Inversion(k, g);
    } else {
      op.w = point_matrix(BNS_Op_Point_Index(k, g), hexagonal(g));
      op.t = fraction(BNS_Op_Translation(1, k, g), BNS_Op_Translation(2, k, g), BNS_Op_Translation(3, k, g),
                      BNS_Op_Translation_Denominator(k, g));
      op.theta = BNS_Op_Time_Inversion(k, g);
    }
    ops.push_back(op);
  }
  return ops;
}

// The time inversion that a moment matrix shows for rotation W: +1 for
// det(W) W, -1 for -det(W) W, 0 otherwise.
int theta_of(const I3& w, const I3& mm) {
  if (mm == scaled(w, det(w))) return 1;
  if (mm == scaled(w, -det(w))) return -1;
  return 0;
}

// The general position of the BNS setting as operators, each with the time
// inversion of its moment matrix (both for the zero moments of a grey group).
std::vector<Op> general_position(int g) {
  std::vector<Op> ops;
  for (const Position& p : positions(g, 1, false)) {
    const int th = theta_of(p.m, p.mm);
    // In a grey group each operation occurs with and without time reversal, so no moment survives
    // and the listed matrix is zero. One position then stands for two operators. Any other 0 is
    // passed on as theta 0, which `spglib_problem` reports.
    if (th == 0 && Group_Type(g) == 2 && p.mm == I3{}) {
      ops.push_back({p.m, p.t, 1});
      ops.push_back({p.m, p.t, -1});
    } else {
      ops.push_back({p.m, p.t, th});
    }
  }
  return ops;
}

// ---- The reference ---------------------------------------------------------------------

struct Ref_Group {
  std::string bns, og;
  int type = 0, number = 0;
  Op_Set ops;
};

const std::vector<Ref_Group>& reference() {
  // Read once, on first use, and kept for the life of the program, so references to its elements
  // stay valid across tests.
  static const std::vector<Ref_Group> all = [] {
    std::vector<Ref_Group> v;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/database_reference.txt");
    // A non-fatal check, because the fatal kind returns without a value and cannot stand in a
    // function that returns one.
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
      std::istringstream s(line);
      std::string head;
      s >> head;
      if (head == "#") continue;
      if (head == "group") {
        // Opens a new group; the operator lines that follow belong to it until the next "group"
        // line.
        Ref_Group r;
        int uni = 0, n = 0;
        s >> uni >> r.bns >> r.og >> r.type >> r.number >> n;
        v.push_back(r);
        continue;
      }
      Op op;
      // The first word of an operator line is the rotation as nine signs, row by row: character 5
      // goes to element (2,3), '+' and '-' give 1 and -1, and other characters give 0.
      for (int k = 0; k < 9; ++k) op.w(k / 3 + 1, k % 3 + 1) = head[k] == '-' ? -1 : head[k] == '+' ? 1 : 0;
      int a = 0, b = 0, c = 0, tr = 0;
      s >> a >> b >> c >> tr;
      op.t = fraction(a, b, c, 24);
      // The file marks time reversal with 1, while the operators here carry it as theta -1. The
      // translations before it are in 24ths.
      op.theta = tr == 1 ? -1 : 1;
      v.back().ops.insert(op);
    }
    return v;
  }();
  return all;
}

// The axes P and the origin shift p of the formula in `spglib_problem`. P must have determinant 1
// or -1 for the inverse used there.
struct Change {
  I3 p;
  QV shift;
};

// The committed changes of setting into spglib's, group by group.
const std::vector<std::optional<Change>>& changes() {
  static const std::vector<std::optional<Change>> all = [] {
    std::vector<std::optional<Change>> v;
    std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/setting_transformations.txt");
    EXPECT_TRUE(in);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      int g = 0;
      std::string bns, first;
      s >> g >> bns >> first;
      if (first == "none") {
        // An empty entry keeps the list in step with the groups, so entry g - 1 still belongs to
        // group g.
        v.emplace_back();
        continue;
      }
      Change c;
      // `first` was taken as a word to test for "none", so it is put back in front of the rest of
      // the line. `tellg` gives a usable place only while text remains, which is why the "none"
      // lines leave the loop earlier.
      std::istringstream all_numbers(first + " " + s.str().substr(static_cast<std::size_t>(s.tellg())));
      for (int k = 0; k < 9; ++k) all_numbers >> c.p(k / 3 + 1, k % 3 + 1);
      for (Q& x : c.shift) {
        int e = 0;
        all_numbers >> e;
        // Shifts are whole eighths of a cell: 2 means 1/4.
        x = Q(e, 8);
      }
      v.push_back(c);
    }
    return v;
  }();
  return all;
}

// ---- The checks -------------------------------------------------------------------------
// Each returns what it finds wrong, empty when all is well.

// The general position with the centrings, after W' = P^-1 W P,
// w' = P^-1 (w + (W - I) p), against spglib's set.
std::string spglib_problem(int g, const Op_Set& ref, const Change& change) {
  // The adjugate keeps the inverse in integers, so that no rounding enters the comparison.
  const I3 p_adj = adjugate(change.p);
  const int d = det(change.p);
  Op_Set mine;
  for (const Op& op : general_position(g)) {
    if (op.theta == 0) return "a moment matrix that is neither det(W) W nor -det(W) W";
    // The general position leaves the centrings out while spglib's sets include them, so each
    // operator is combined with each centring vector.
    for (const QV& c : centrings(lattice(g, false))) {
      Op o;
      o.w = scaled(mul(p_adj, mul(op.w, change.p)), d);  // det = +-1: P^-1 = d adj(P)
      o.t = mod1(scaled(times(p_adj, add(add(op.t, c), times(minus_identity(op.w), change.shift))), Q(d)));
      o.theta = op.theta;
      mine.insert(o);
    }
  }
  if (mine == ref) return {};
  // Both sizes are given so that a reader can tell missing operators from equal numbers of
  // differing ones.
  return std::to_string(mine.size()) + " operators, spglib " + std::to_string(ref.size()) + ", not the same set";
}

// The listed operators are the general position (modulo the lattice).
std::string operators_problem(int g, const std::vector<Op>& listed) {
  // The two lists may give one operation with translations that differ by a centring, so both are
  // reduced over the same vectors before they are compared.
  const auto cents = centrings(lattice(g, false));
  Op_Set a, b;
  for (const Op& op : listed) a.insert({op.w, reduced(op.t, cents), op.theta});
  for (const Op& op : general_position(g)) b.insert({op.w, reduced(op.t, cents), op.theta});
  return a == b ? std::string() : "the operators are not the general position";
}

// Every site is the orbit of its first position; multiplicities in the BNS
// cell are positions x centrings. `images` counts the images checked.
std::string orbit_problem(int g, bool og, long& images, const std::vector<Position>* replaced_site_1 = nullptr) {
  // The reduction must use the lattice of the setting being checked. `images` is only added to, so
  // one counter can run over many calls.
  const auto cents = centrings(lattice(g, og));
  std::vector<Op> ops;
  if (og) {
    for (const Op& op : listed_operators(g, true)) ops.push_back(op);
  } else {
    ops = general_position(g);
  }
  const bool grey = Group_Type(g) == 2;
  for (int s = 1; s <= Wyckoff_Site_Count(g); ++s) {
    // The replacement lets a test feed in an altered general position while the operators still
    // come from the database.
    std::vector<Position> pos = s == 1 && replaced_site_1 != nullptr ? *replaced_site_1 : positions(g, s, og);
    std::set<Position> listed, reached;
    for (Position p : pos) {
      p.t = reduced(p.t, cents);
      listed.insert(p);
    }
    // For 4 positions in a cell with 2 centrings the multiplicity must be 8. The OG setting is
    // exempt, since the listed number refers to the BNS cell.
    if (!og && Wyckoff_Multiplicity(s, g) != static_cast<int>(pos.size() * cents.size()))
      return "site " + std::to_string(s) + ": multiplicity is not positions x centrings";
    // Needs at least one listed position in the site.
    const Position& first = pos.front();
    for (const Op& op : ops) {
      // For a grey group `general_position` already holds both time inversions, so only the OG
      // list has to try both here.
      for (int th : grey && og ? std::vector<int>{1, -1} : std::vector<int>{op.theta}) {
        Position image;
        // Applying (W | w) to m x + t gives the matrix W m and the translation W t + w. The moment
        // matrix takes theta det(W) W, as moments are axial and change sign under time reversal.
        image.m = mul(op.w, first.m);
        image.mm = mul(scaled(op.w, th * det(op.w)), first.mm);
        image.t = reduced(add(times(op.w, first.t), op.t), cents);
        ++images;
        if (!listed.count(image)) return "site " + std::to_string(s) + ": an image is not listed";
        reached.insert(image);
      }
    }
    // Since each image was found in the list, a difference here means a listed position that no
    // operator produces. Two separate orbits merged into one site would pass the first check and
    // fail this one.
    if (reached != listed) return "site " + std::to_string(s) + ": a listed position is not reached";
  }
  return {};
}

// Type 4: the OG operators carried into the BNS cell, W' = T^-1 W T,
// w' = T^-1 (w + (W - I) o), are the BNS operators modulo the BNS lattice.
std::string og_problem(int g, const std::vector<Op>& og_ops) {
  // T is the matrix between the two settings and `o` the shift of origin. Unlike the change of
  // setting in `spglib_problem`, its determinant need not be 1 or -1, so the division by it is
  // explicit.
  I3 t;
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) t(r, c) = BNS_OG_Matrix(r, c, g);
  const QV o = fraction(BNS_OG_Origin(1, g), BNS_OG_Origin(2, g), BNS_OG_Origin(3, g), BNS_OG_Origin_Denominator(g));
  const I3 t_adj = adjugate(t);
  const int d = det(t);
  // Must come before the remainder and the division by `d` below.
  if (d == 0) return "singular BNS-OG matrix";
  const auto cents = centrings(lattice(g, false));
  Op_Set want, got;
  for (const Op& op : listed_operators(g, false)) want.insert({op.w, reduced(op.t, cents), op.theta});
  for (const Op& op : og_ops) {
    // This is d times T^-1 W T, so each element must be a multiple of d. With d = 2 an element 2
    // becomes 1, while an element 1 would mean a rotation that does not fit the BNS cell.
    const I3 w = mul(t_adj, mul(op.w, t));
    I3 w2;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        if (w(r, c) % d != 0) return "T^-1 W T is not integral";
        w2(r, c) = w(r, c) / d;
      }
    // `Q(1, d)` moves the sign to the numerator, so a negative determinant works as well.
    const QV x = scaled(times(t_adj, add(op.t, times(minus_identity(op.w), o))), Q(1, d));
    got.insert({w2, reduced(x, cents), op.theta});
  }
  return want == got ? std::string() : "the OG operators carried into the BNS cell differ";
}

// The tests of this fixture share one loaded database and only read it. It is freed after the last
// of them, so that the loader tests do not inherit it.
class Database : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = db_fixture::load_committed(); }
  static void TearDownTestSuite() { Free_Magnetic_Database(); }
  // A fatal failure here keeps the test body from running, so that no accessor is called without a
  // database.
  void SetUp() override { ASSERT_TRUE(loaded_); }
  static bool loaded_;
};
bool Database::loaded_ = false;

std::string number_text(int a, int b) { return std::to_string(a) + "." + std::to_string(b); }

// The group of a BNS number.
int group_of(std::string_view bns) {
  // A plain search through all groups. When nothing matches it records a failure and returns 1,
  // which is still a valid group number for the caller's next accessors.
  for (int g = 1; g <= Magnetic_Groups_Count; ++g)
    if (BNS_Number(g) == bns) return g;
  ADD_FAILURE() << "no group " << bns;
  return 1;
}

}  // namespace

// ---- The file against spglib ---------------------------------------------------------

TEST_F(Database, NumbersTypesAndParentsAreSpglibs) {
  const auto& ref = reference();
  ASSERT_EQ(ref.size(), static_cast<std::size_t>(Magnetic_Groups_Count));
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    const Ref_Group& r = ref[static_cast<std::size_t>(g - 1)];
    SCOPED_TRACE("group " + std::to_string(g) + " (BNS " + r.bns + ")");
    // The number is stored both as text and as separate integers, and each form is checked against
    // the reference, since one could be wrong without the other.
    EXPECT_EQ(BNS_Number(g).trimmed(), r.bns);
    EXPECT_EQ(number_text(BNS_Number_Parts(1, g), BNS_Number_Parts(2, g)), r.bns);
    EXPECT_EQ(OG_Number(g).trimmed(), r.og);
    EXPECT_EQ(number_text(OG_Number_Parts(1, g), OG_Number_Parts(2, g)) + "." + std::to_string(OG_Number_Parts(3, g)),
              r.og);
    EXPECT_EQ(Group_Type(g), r.type);
    EXPECT_EQ(BNS_Number_Parts(1, g), r.number);
  }
}

TEST_F(Database, CountsLieWithinCapacity) {
  std::set<int> serials;
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    SCOPED_TRACE("group " + std::to_string(g));
    serials.insert(OG_Number_Parts(3, g));
    EXPECT_GE(Operator_Count(g), 1);
    EXPECT_LE(Operator_Count(g), Max_Database_Operators);
    EXPECT_LE(BNS_Lattice_Count(g), Max_Database_Lattice_Vectors);
    EXPECT_LE(OG_Lattice_Count(g), Max_Database_Lattice_Vectors);
    // OG lattice vectors belong to type 4 alone, and a type 4 group without any is wrong as well;
    // comparing the two conditions covers both directions.
    EXPECT_EQ(OG_Lattice_Count(g) > 0, Group_Type(g) == 4);
    EXPECT_GE(Wyckoff_Site_Count(g), 1);
    EXPECT_LE(Wyckoff_Site_Count(g), Max_Wyckoff_Sites);
    for (int s = 1; s <= Wyckoff_Site_Count(g); ++s) EXPECT_LE(Wyckoff_Position_Count(s, g), Max_Wyckoff_Positions);
  }
  // the serial (Litvin) numbers by which a group is found: each once
  EXPECT_EQ(serials.size(), static_cast<std::size_t>(Magnetic_Groups_Count));
  // Together with the size check this proves that the serials are exactly 1 to the group count:
  // that many different integers between these ends leave no gap.
  EXPECT_EQ(*serials.begin(), 1);
  EXPECT_EQ(*serials.rbegin(), Magnetic_Groups_Count);
}

TEST_F(Database, PointOperatorsAreTheLibrarysTable) {
  const auto& table = symmetry::Magnetic_Point_Ops;
  for (int hex = 0; hex <= 1; ++hex) {
    // The accessors count operators from 1 and the library's table from 0, hence `i - 1` for the
    // row.
    const int n = hex ? Hex_Point_Operators_Count : Point_Operators_Count;
    for (int i = 1; i <= n; ++i) {
      const auto& row = hex ? table.Hexagonal[static_cast<std::size_t>(i - 1)] : table.Cubic[static_cast<std::size_t>(i - 1)];
      SCOPED_TRACE((hex ? "hexagonal " : "cubic ") + std::to_string(i));
      EXPECT_EQ((hex ? Hex_Point_Operator_Symbol(i) : Point_Operator_Symbol(i)).trimmed(), row.Symbol);
      EXPECT_EQ((hex ? Hex_Point_Operator_Text(i) : Point_Operator_Text(i)).trimmed(), row.Operation);
      // and the matrix is what the triplet says
      I3 m;
      // Links the three columns: symbol and text equal the library's, and the stored matrix must
      // be the one that the text describes.
      symmetry::Read_SymOp_String(row.Operation, 1, m);
      EXPECT_EQ(point_matrix(i, hex == 1), m);
    }
  }
}

// ---- The tables describe the groups they claim ------------------------------------------

TEST_F(Database, GeneralPositionsAreSpglibsOperatorSets) {
  const auto& ref = reference();
  const auto& ch = changes();
  ASSERT_EQ(ch.size(), static_cast<std::size_t>(Magnetic_Groups_Count));
  std::vector<std::string> unmatched;
  int identity = 0;
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    const auto& c = ch[static_cast<std::size_t>(g - 1)];
    if (!c) {
      unmatched.push_back(std::string(BNS_Number(g).trimmed()));
      continue;
    }
    // Adds 1 for a group whose axes and origin already agree with spglib's. With 1421 of these and
    // 2 without a change, 228 of the 1651 groups need a real one.
    identity += c->p == I3::identity() && c->shift == QV{};
    EXPECT_EQ(spglib_problem(g, ref[static_cast<std::size_t>(g - 1)].ops, *c), "")
        << "group " << g << " (BNS " << BNS_Number(g).trimmed() << ")";
  }
  // Fixes the number, so that an edit of the committed changes that still passes group by group
  // does not go unnoticed.
  EXPECT_EQ(identity, 1421);
  // The groups whose description no axis permutation and origin shift in
  // eighths carries into spglib's; the data are not changed to fit.
  EXPECT_EQ(unmatched, (std::vector<std::string>{"37.184", "37.186"}));

  // The comparison fails on a perturbed reference: one time reversal flipped.
  const int g = group_of("62.441");
  Op_Set flipped = ref[static_cast<std::size_t>(g - 1)].ops;
  // Elements of a set cannot be altered in place because their order depends on them, so the
  // operator is copied, erased, changed and inserted again.
  Op victim = *std::next(flipped.begin());
  flipped.erase(victim);
  victim.theta = -victim.theta;
  flipped.insert(victim);
  EXPECT_NE(spglib_problem(g, flipped, *ch[static_cast<std::size_t>(g - 1)]), "");
}

TEST_F(Database, OperatorsAreTheGeneralPosition) {
  for (int g = 1; g <= Magnetic_Groups_Count; ++g)
    EXPECT_EQ(operators_problem(g, listed_operators(g, false)), "") << "group " << g;
  // one time inversion changed: refused
  auto ops = listed_operators(7, false);
  // A single wrong sign must be enough to make the sets differ; otherwise the loop above would
  // prove little.
  ops.back().theta = -ops.back().theta;
  EXPECT_NE(operators_problem(7, ops), "");
}

TEST_F(Database, WyckoffSitesAreOrbitsOfTheirFirstPosition) {
  // One counter for both settings, so the total below covers the BNS and the OG checks together.
  long images = 0;
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    EXPECT_EQ(orbit_problem(g, false, images), "") << "group " << g << " (BNS)";
    if (Group_Type(g) == 4) {
      EXPECT_EQ(orbit_problem(g, true, images), "") << "group " << g << " (OG)";
    }
  }
  // one image for each operator (each time inversion of a grey group's) and site
  EXPECT_EQ(images, 347779);
  // a general position with one moment matrix negated is no orbit
  const int g = group_of("62.441");
  auto site = positions(g, 1, false);
  // Rotation and translation stay as listed, so only the moment part of the comparison can detect
  // the change.
  site.back().mm = scaled(site.back().mm, -1);
  long ignored = 0;
  EXPECT_NE(orbit_problem(g, false, ignored, &site), "");
}

TEST_F(Database, OgOperatorsCarriedIntoTheBnsCellAreTheBnsOperators) {
  int type_4 = 0;
  for (int g = 1; g <= Magnetic_Groups_Count; ++g) {
    if (Group_Type(g) != 4) continue;
    ++type_4;
    EXPECT_EQ(og_problem(g, listed_operators(g, true)), "") << "group " << g << " (BNS " << BNS_Number(g).trimmed() << ")";
  }
  // Shows that the loop did not skip groups it should have checked.
  EXPECT_EQ(type_4, 517);
  const int g = group_of("62.456");
  auto ops = listed_operators(g, true);
  // Moves the second operator by half a cell along x in the OG setting, which must survive the
  // change into the BNS cell as a difference.
  ops[1].t[0] = ops[1].t[0] + Q(1, 2);
  EXPECT_NE(og_problem(g, ops), "");
}

// ---- The loader's edge cases and messages ------------------------------------------------

namespace {

// The committed file with line `line` (from 1) replaced by `with` (several
// lines when it holds line ends).
std::string with_line(int line, const std::string& with) {
  // The line number counts from 1, as in the loader's messages, while the vector counts from 0.
  // Text with several lines shifts the numbers of all later lines.
  auto lines = db_fixture::lines_of(db_fixture::committed_text());
  lines[static_cast<std::size_t>(line - 1)] = with;
  return db_fixture::joined(lines);
}

// Compared byte for byte, including the carriage returns; the test that uses it also checks its
// length.
const std::string Undefined =
    " => The QUORVANE environment variable is not defined! \r\n"
    "    This is needed for localizing the data base: magnetic_data.txt\r\n"
    "    that should be within the %QUORVANE%/Docs directory";

}  // namespace

TEST(DatabaseLoader, MessagesOfTheLoader) {
  const int g2 = db_fixture::group_line(2);  // "1 2 "1.2" "P11'" ..."
  // Offsets from the group's first line: +1 the type, +2 the operator count, +3 and +4 its two
  // operators. An operator line holds the point operator, three numerators, the denominator and
  // the time inversion, so "1 0 0 0 0 1" is a zero denominator.
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // after "<path>:"
  } cases[] = {
      {"a letter where an integer is due", with_line(g2 + 4, "1 0 0 0 1 x"),
       ":" + std::to_string(g2 + 4) + ": group 2 (BNS 1.2), BNS operator 2, time inversion: not an integer"},
      {"count over capacity", with_line(g2 + 2, "97"),
       ":" + std::to_string(g2 + 2) + ": group 2 (BNS 1.2), BNS operator count: count 97 exceeds the capacity of 96"},
      {"negative count", with_line(g2 + 2, "-1"),
       ":" + std::to_string(g2 + 2) + ": group 2 (BNS 1.2), BNS operator count: count -1 is negative"},
      {"zero denominator", with_line(g2 + 3, "1 0 0 0 0 1"),
       ":" + std::to_string(g2 + 3) + ": group 2 (BNS 1.2), BNS operator 1, translation denominator: denominator 0 is not positive"},
      {"time inversion 2", with_line(g2 + 4, "1 0 0 0 1 2"),
       ":" + std::to_string(g2 + 4) + ": group 2 (BNS 1.2), BNS operator 2, time inversion: time inversion 2 is neither 1 nor -1"},
      {"point operator 49", with_line(g2 + 3, "49 0 0 0 1 1"),
       ":" + std::to_string(g2 + 3) + ": group 2 (BNS 1.2), BNS operator 1, point-operator number: point operator 49 is not in 1..48 (cubic-type axes)"},
      {"type 5", with_line(g2 + 1, "5"), ":" + std::to_string(g2 + 1) + ": group 2 (BNS 1.2), group type: type 5 is not 1 to 4"},
      {"a quoted text for an integer", with_line(g2, "1 \"2\" \"1.2\" \"P11'\" 1 2 2 \"1.2.2\" \"P11'\""),
       ":" + std::to_string(g2) + ": group 2, BNS number part 2: not an integer"},
      {"the file ends inside a group", db_fixture::joined([&] {
         // Keeps the lines up to the second operator. The next value due is the lattice vector
         // count, and the message names the last line that exists.
         auto l = db_fixture::lines_of(db_fixture::committed_text());
         l.resize(static_cast<std::size_t>(g2 + 4));
         return l;
       }()),
       ":" + std::to_string(g2 + 4) + ": group 2 (BNS 1.2), BNS lattice vector count: the file ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string dir = db_fixture::install_dir("messages", c.text);
    db_fixture::load_from(dir);
    EXPECT_TRUE(Magnetic_Database_Error_State.flag);
    // The whole message is compared, so the path, the line, the group and the item must all be
    // right. A fault in the header before the BNS number is read gives "group 2" without the
    // number in brackets.
    EXPECT_EQ(db_fixture::message(), dir + "/Docs/magnetic_data.txt" + c.message);
  }
  Free_Magnetic_Database();
}

TEST(DatabaseLoader, OgCountsMustRepeatTheBnsOnes) {
  // Group 3, 1.3 P_S1: identity, type, transformation, 2 operators, 3
  // lattice vectors, 1 site of 2 positions, then the OG operator count.
  const int og_count = db_fixture::group_line(3) + 14;
  auto lines = db_fixture::lines_of(db_fixture::committed_text());
  // Confirms that the offset of 14 still lands on the OG count; if the layout moved, the test
  // stops here and does not damage some other line.
  ASSERT_EQ(lines[static_cast<std::size_t>(og_count - 1)], "2");
  lines[static_cast<std::size_t>(og_count - 1)] = "1";
  // `og_count` counts from 1, so as an index it is the line after the count, the first OG
  // operator. With it gone the OG part is consistent in itself, and only the comparison with the
  // BNS count can refuse it.
  lines.erase(lines.begin() + og_count);  // and one OG operator fewer
  const std::string dir = db_fixture::install_dir("og_count", db_fixture::joined(lines));
  db_fixture::load_from(dir);
  EXPECT_EQ(db_fixture::message(), dir + "/Docs/magnetic_data.txt:" + std::to_string(og_count) +
                                       ": group 3 (BNS 1.3), OG operator count: OG value 1 differs from the BNS value 2");
  Free_Magnetic_Database();
}

TEST(DatabaseLoader, ListDirectedFormsOfTheFile) {
  const int g1 = db_fixture::group_line(1);
  // The forms of the list-directed reader: r*v, commas, a slash that ends
  // the value group (the rest left 0), texts in apostrophes and bare, an
  // empty value (left 0), words after the last value.
  auto forms = db_fixture::lines_of(db_fixture::committed_text());
  // The matrix is read as 1, then 0 0 from the repeat, then 0 1 0 0 0, and the slash ends the
  // reading before the ninth element. The 1 after the slash is therefore not used, and element
  // (3,3) stays 0.
  forms[0] = "1 '1' 'x,y,z' 1,2*0 , 0,1,0 0 0 / 1";
  forms[static_cast<std::size_t>(g1 + 2)] = "1 0 0 0 1 1 ! a comment";  // group 1's operator
  // Nothing before the first comma is an empty value, so the vector is (0,0,0) with denominator 1.
  forms[static_cast<std::size_t>(g1 + 4)] = ",0,0,1";                   // its first lattice vector
  forms[static_cast<std::size_t>(g1 + 8)] = "1 1 a";                    // its site, the letter bare
  db_fixture::load_from(db_fixture::install_dir("forms", db_fixture::joined(forms)));
  ASSERT_FALSE(Magnetic_Database_Error_State.flag) << db_fixture::message();
  // The last group is right only if the reader was still in step after all the altered lines.
  EXPECT_EQ(BNS_Number(Magnetic_Groups_Count), "230.149");
  EXPECT_EQ(Point_Operator_Symbol(1), "1");
  EXPECT_EQ(Point_Operator_Text(1), "x,y,z");
  EXPECT_EQ(Point_Operator_Matrix(1, 1, 1), 1);
  EXPECT_EQ(Point_Operator_Matrix(1, 2, 1), 0);
  EXPECT_EQ(Point_Operator_Matrix(2, 2, 1), 1);
  EXPECT_EQ(Point_Operator_Matrix(3, 3, 1), 0);  // after the slash
  EXPECT_EQ(BNS_Op_Time_Inversion(1, 1), 1);
  EXPECT_EQ(BNS_Lattice_Vector(1, 1, 1), 0);  // the empty value
  EXPECT_EQ(BNS_Lattice_Denominator(1, 1), 1);
  EXPECT_EQ(Wyckoff_Letter(1, 1), 'a');
  Free_Magnetic_Database();
}

// The loader's edge cases in one table: where the installation directory
// leads, the numbering checks, an operator count of 0, two loads in a row.
TEST(DatabaseLoader, EdgeCasesOfTheLoader) {
  const std::string committed = db_fixture::committed_install();
  const auto lines = db_fixture::lines_of(db_fixture::committed_text());
  const int g1 = db_fixture::group_line(1);
  auto no_ops = lines;  // group 1 (P1) with no operators: its empty operator group still takes a line
  // The count alone is not enough: the line of the single operator is blanked and not removed,
  // because the empty group is still read as one line.
  no_ops[static_cast<std::size_t>(g1 + 1)] = "0";
  no_ops[static_cast<std::size_t>(g1 + 2)] = "";
  const std::string renumbered_first = with_line(1, "2" + lines[0].substr(1));
  const std::string renumbered_hex = with_line(49, "7" + lines[48].substr(1));
  // An expected message means that the load must fail; an empty one means success. `check` may be
  // empty and is called only when it is set.
  struct Case {
    const char* what;
    std::string quorvane;  // the installation directory, as given
    int loads;
    std::string message;  // "" for a load
    std::function<void()> check;
  } cases[] = {
      {"trailing slash", committed + "/", 1, "", nullptr},
      {"trailing backslash: no second separator", committed + "\\", 1,
       "     Error opening the data base: " + committed + "\\Docs/magnetic_data.txt", nullptr},
      {"no separator: one is added", committed, 1, "", nullptr},
      {"a blank value is no value (the build's Docs next to the program)", "   ", 1, "", nullptr},
      {"first line numbered 2", db_fixture::install_dir("numbered", renumbered_first), 1,
       "Error in numbering of nonhexagonal point operators", nullptr},
      {"hexagonal message after 48 good lines", db_fixture::install_dir("numbered_hex", renumbered_hex), 1,
       "Error in numbering of hexagonal point operators", nullptr},
      {"operator count 0 on its own line", db_fixture::install_dir("no_ops", db_fixture::joined(no_ops)), 1, "",
       [] {
         EXPECT_EQ(Operator_Count(1), 0);
         // The correct counts after the empty operator list show that the reader did not lose its
         // place.
         EXPECT_EQ(BNS_Lattice_Count(1), 3);
         EXPECT_EQ(Wyckoff_Site_Count(1), 1);
         EXPECT_EQ(Operator_Count(2), 2);
       }},
      {"two loads in a row", committed, 2, "", [] { EXPECT_EQ(BNS_Symbol(1651), "Ia'-3'd'"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Freed before each row, so that a database left by an earlier one cannot hide a failed load.
    Free_Magnetic_Database();
    setenv("QUORVANE", c.quorvane.c_str(), 1);
    for (int k = 0; k < c.loads; ++k) Load_Magnetic_Database_Text();
    // The environment is shared by the whole process, so the variable is removed before any check
    // and does not reach the next test.
    unsetenv("QUORVANE");
    EXPECT_EQ(Magnetic_Database_Error_State.flag, !c.message.empty());
    EXPECT_EQ(db_fixture::message(), c.message);
    if (c.check) c.check();
  }
  Free_Magnetic_Database();
}

TEST(DatabaseLoader, WhereTheFileIsFound) {
  struct Case {
    const char* what;
    // The optional separates a variable that is not set from one that is set to blanks; both must
    // lead to the search next to the program.
    std::optional<std::string> quorvane;
    std::string program_dir;  // "" the running test program's own
    std::string message;      // "" for a load
  } cases[] = {
      {"unset, next to the program", std::nullopt, "", ""},
      {"unset, nothing next to the program", std::nullopt, "/", Undefined},
      {"blank, nothing next to the program", std::string(" "), "/", Undefined},
      {"set to a directory without the file", std::string("/"), "", "/Docs/magnetic_data.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Free_Magnetic_Database();
    if (c.quorvane)
      setenv("QUORVANE", c.quorvane->c_str(), 1);
    else
      unsetenv("QUORVANE");
    // Replaces the program's own directory for this one call. "/" stands for a place without the
    // data file, and clearing it afterwards restores the normal search.
    Magnetic_Database_Program_Directory = c.program_dir;
    Load_Magnetic_Database_Text();
    Magnetic_Database_Program_Directory.clear();
    unsetenv("QUORVANE");
    if (c.message.empty()) {
      EXPECT_FALSE(Magnetic_Database_Error_State.flag) << db_fixture::message();
      EXPECT_TRUE(Magnetic_Database_Allocated);
    } else {
      EXPECT_TRUE(Magnetic_Database_Error_State.flag);
      if (c.message == Undefined) {
        EXPECT_EQ(db_fixture::message(), Undefined);
        // Guards the expected text itself: a lost blank or carriage return in the constant would
        // change its length.
        EXPECT_EQ(Undefined.size(), 179u);
        EXPECT_FALSE(Magnetic_Database_Allocated);  // nothing allocated by the call
      } else {
        EXPECT_EQ(db_fixture::message(), "     Error opening the data base: " + c.message);
        EXPECT_FALSE(Magnetic_Database_Allocated);
      }
    }
  }
  // An installation's layout: programs in <prefix>/bin, the file in
  // <prefix>/share/quorvane/Docs.
  const auto prefix = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "installs" / "prefix";
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::create_directories(prefix / "share" / "quorvane" / "Docs");
  std::error_code ec;
  // A link left by an earlier run makes this call fail, and the error code keeps that from
  // throwing. If no usable link exists, the load below fails and shows it.
  std::filesystem::create_symlink(db_fixture::committed_path(), prefix / "share/quorvane/Docs/magnetic_data.txt", ec);
  // The variable is unset here, so the file can be found only by going from bin to the share
  // directory beside it.
  Magnetic_Database_Program_Directory = (prefix / "bin").string();
  Load_Magnetic_Database_Text();
  Magnetic_Database_Program_Directory.clear();
  EXPECT_FALSE(Magnetic_Database_Error_State.flag) << db_fixture::message();
  Free_Magnetic_Database();
}

TEST(DatabaseLoader, AFailedLoadKeepsTheDatabaseAndTwoLoadsAgree) {
  ASSERT_TRUE(db_fixture::load_committed());
  // Both the address and some values are recorded, because the failed load must neither replace
  // the database nor write into it.
  const Magnetic_Group_Database_Type* first = Magnetic_Group_Database();
  const int n_ops = Operator_Count(500);
  const std::string symbol(BNS_Symbol(500).trimmed());
  // a damaged file: refused, the loaded groups stay
  db_fixture::load_from(db_fixture::install_dir("damaged", with_line(db_fixture::group_line(1600) + 3, "1 2 3 x")));
  // The damage lies in group 1600, so group 500 was read before the error came up. Its unchanged
  // values show that a load does not write into the database in use until it has succeeded.
  EXPECT_TRUE(Magnetic_Database_Error_State.flag);
  EXPECT_EQ(Magnetic_Group_Database(), first);
  EXPECT_EQ(Operator_Count(500), n_ops);
  EXPECT_EQ(BNS_Symbol(500).trimmed(), symbol);
  // a second good load gives the same values and a clear state
  const Magnetic_Group_Database_Type copy = *first;
  ASSERT_TRUE(db_fixture::load_committed());
  const Magnetic_Group_Database_Type& again = *Magnetic_Group_Database();
  for (int g = 0; g < Magnetic_Groups_Count; ++g) {
    const Database_Group& a = copy.Groups[static_cast<std::size_t>(g)];
    const Database_Group& b = again.Groups[static_cast<std::size_t>(g)];
    ASSERT_EQ(a.BNS_Number, b.BNS_Number);
    ASSERT_EQ(a.Operator_Count, b.Operator_Count);
    ASSERT_EQ(a.BNS_Positions.size(), b.BNS_Positions.size());
    // An empty vector may have a null data pointer, which `memcmp` must not be given even for zero
    // bytes.
    if (!a.BNS_Positions.empty()) {
      ASSERT_EQ(std::memcmp(a.BNS_Positions.data(), b.BNS_Positions.data(),
                            a.BNS_Positions.size() * sizeof(Database_Position)),
                0);
    }
  }
  // The failed load had set the flag, so this also shows that a good load clears it.
  EXPECT_FALSE(Magnetic_Database_Error_State.flag);
  Free_Magnetic_Database();
  EXPECT_FALSE(Magnetic_Database_Allocated);
  Free_Magnetic_Database();  // freeing twice does nothing
  // Allocating twice must be as harmless as freeing twice.
  Allocate_Magnetic_Database();
  Allocate_Magnetic_Database();
  EXPECT_TRUE(Magnetic_Database_Allocated);
  EXPECT_EQ(Operator_Count(500), 0);  // allocated, nothing loaded
  Free_Magnetic_Database();
}

TEST(DatabaseLoader, EachThreadHasItsOwnDatabaseAndState) {
  ASSERT_TRUE(db_fixture::load_committed());
  // Both start at the opposite of what is expected, so a thread that did not store its results
  // would fail the checks.
  bool other_allocated = true, other_flag = false;
  std::string other_message;
  std::thread t([&] {
    other_allocated = Magnetic_Database_Allocated;
    // Removing the variable affects the whole process, whereas the database and the error state
    // read here belong to this thread. The load is made to fail so that its flag differs from the
    // one in the main thread.
    unsetenv("QUORVANE");
    Magnetic_Database_Program_Directory = "/";
    Load_Magnetic_Database_Text();
    other_flag = Magnetic_Database_Error_State.flag;
  });
  // The results are written through references to local variables, so they may be read only after
  // the join.
  t.join();
  EXPECT_FALSE(other_allocated);
  EXPECT_TRUE(other_flag);
  EXPECT_FALSE(Magnetic_Database_Error_State.flag);
  EXPECT_TRUE(Magnetic_Database_Allocated);
  Free_Magnetic_Database();
}
