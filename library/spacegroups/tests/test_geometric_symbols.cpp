// Geometric symbols: the worked table byte for byte, and for all 7388
// operators of the 530 settings the screw or glide part against cctbx's
// intrinsic part, the sense against cctbx's, and every written location
// (axis, plane, inversion point) checked in its fixed-point equation with
// exact fractions. Also the location writer and the generator check.
#include "library/spacegroups/geometric_symbols.h"

#include <gtest/gtest.h>

#include <numeric>
#include <sstream>
#include <string>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "symbol_reference.h"

using namespace qv;

namespace qv::symmetry {
namespace {

// Runs the text form and returns its symbol without the trailing padding of the fixed-length
// buffer. A blank symbol therefore comes back as the empty string that the table expects for
// 2x,y,z.
std::string symbol_of(std::string_view triplet) {
  runtime::Fixed_Text<60> s;
  Make_Text_SymOp_Symbol(triplet, s);
  return std::string(s.trimmed());
}

// Each row can be checked by hand. For z+1/2,x+1/2,y the mean of the translation along the 3-fold
// axis gives the screw part (1/3,1/3,1/3), which leaves the shift (1/6,1/6,-1/3). The point
// 0,1/6,-1/6 goes to -1/6,0,1/6 under the rotation, and the shift brings it back, so the axis is
// x,x+1/6,x-1/6.
TEST(GeometricSymbols, WorkedTable) {
  const struct {
    const char* op;
    const char* symbol;
  } cases[] = {
      {"x,y,z", "1"},
      {"x+1/2,y+1/2,z", "t (1/2,1/2,0)"},
      {"-x,-y,-z", "-1 0,0,0"},
      {"-x+1/2,-y+1/2,-z+1/2", "-1 1/4,1/4,1/4"},
      {"-x,-y,z", "2 0,0,z"},
      {"-x,y+1/2,-z+1/2", "2 (0,1/2,0) 0,y,1/4"},
      {"-x+1/2,-y,z", "2 1/4,0,z"},
      {"-x,-y,z-1/2", "2 (0,0,-1/2) 0,0,z"},
      {"y,x,-z", "2 x,x,0"},
      {"-x+y,y,-z", "2 x,2x,0"},
      {"-z,-y,-x", "2 x,0,-x"},
      {"-y,x,z+1/4", "4+ (0,0,1/4) 0,0,z"},
      {"y,-x,z+3/4", "4- (0,0,3/4) 0,0,z"},
      {"-y+1/2,x,z+1/4", "4+ (0,0,1/4) 1/4,1/4,z"},
      {"z,x,y", "3+ x,x,x"},
      {"z,-x,-y", "3- x,-x,x"},
      {"z+1/2,x+1/2,y", "3+ (1/3,1/3,1/3) x,x+1/6,x-1/6"},
      {"-y,x-y,z+1/3", "3+ (0,0,1/3) 0,0,z"},
      {"x-y,x,z+1/6", "6+ (0,0,1/6) 0,0,z"},
      {"y,-x+y,z+1/3", "6- (0,0,1/3) 0,0,z"},
      {"-z,-x,-y", "-3+ x,x,x; 0,0,0"},
      {"y,-x,-z", "-4+ 0,0,z; 0,0,0"},
      {"-y,x,-z", "-4- 0,0,z; 0,0,0"},
      {"y,-x+1/2,-z+1/4", "-4+ 1/4,1/4,z; 1/4,1/4,1/8"},
      {"-x+y,-x,-z+1/4", "-6+ 0,0,z; 0,0,1/8"},
      {"x,-y,z", "m x,0,z"},
      {"x,x-y,z", "m 2x,x,2z"},
      {"x,-y,z+1/2", "c x,0,z"},
      {"x+1/2,y,-z+1/2", "a x,y,1/4"},
      {"z,y+1/2,x", "b x,y,x"},
      {"x+1/2,-y,z+1/2", "n (1/2,0,1/2) x,0,z"},
      {"y+1/2,x+1/2,z+1/2", "n (1/2,1/2,1/2) x,x,z"},
      {"x+1/4,-y+1/4,z+1/4", "d (1/4,0,1/4) x,1/8,z"},
      {"y+1/2,x,z", "d (1/4,1/4,0) x,x-1/4,z"},
      {"x+3/4,y+1/4,-z+1/4", "g (3/4,1/4,0) x,y,1/8"},
      {"x+1/3,-y,z", "g (1/3,0,0) x,0,z"},
      {"x-1/2,-y,z", "g (-1/2,0,0) x,0,z"},
      {"x+0.1234,y,z", "t (0.1234,0,0)"},
      // The identity with a translation summing to 0.0006 or less.
      {"x+0.0002,y+0.0002,z+0.0001", "1"},
      // Not crystallographic: blank.
      {"2x,y,z", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(symbol_of(c.op), c.symbol) << c.op;
}

TEST(GeometricSymbols, RecordAndTextFormsAndTheirErrorState) {
  Symmetry_Operator_Type op;
  Read_SymOp_String("-x,y+1/2,-z+1/2", 1, op.Rotation, &op.Translation);
  runtime::Fixed_Text<30> s;
  // The error is set beforehand so that the next check proves the call clears an old error. A call
  // that merely raised none would leave the flag up.
  lib::Set_Error(Symmetry_Error_State, "stale");
  Make_SymOp_Symbol(op, s);
  EXPECT_EQ(s.trimmed(), "2 (0,1/2,0) 0,y,1/4");
  EXPECT_FALSE(Symmetry_Error_State.flag);
  // A text that does not read: no error left, and the zero rotation the
  // reader leaves gives a blank symbol.
  Make_Text_SymOp_Symbol("q,y,z", s);
  EXPECT_FALSE(Symmetry_Error_State.flag);
  EXPECT_TRUE(s.is_blank());
  // Cut at the caller's length.
  runtime::Fixed_Text<6> shorter;
  Make_Text_SymOp_Symbol("-x,y+1/2,-z+1/2", shorter);
  // The buffer is full, with no padding to strip, so view() is compared: six characters of "2
  // (0,1/2,0) 0,y,1/4".
  EXPECT_EQ(shorter.view(), "2 (0,1");
  // The trace and determinant of a 6-fold, entries far from any rotation:
  // its powers wrap rather than overflow.
  Make_Geometric_Symbol(math3d::Matrix3<int>::from_rows({{0, 1, 0}, {0, 0, 1}, {1, -100000, 2}}), {0.1f, 0.0f, 0.0f},
                        s);
  // The matrix has trace 0+0+2 = 2 and determinant 1, as a 6-fold has, which sends it down the
  // rotation path. Its symbol means nothing, so the error flag alone is checked.
  EXPECT_FALSE(Symmetry_Error_State.flag);
}

// ---- exact checks against cctbx ---------------------------------------------

struct Q {  // a fraction n/d, d > 0
  long n = 0, d = 1;
  // Brings the fraction to lowest terms with a positive denominator, so that equal values have
  // equal fields: Q(6, -24) becomes -6/24 and then -1/4.
  Q(long n_ = 0, long d_ = 1) : n(n_), d(d_) {
    if (d < 0) n = -n, d = -d;
    // gcd takes the magnitude of n. For n = 0 it returns d, so zero becomes 0/1 whatever its
    // denominator was.
    const long g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1) n /= g, d /= g;
  }
  // Results go through the constructor and are reduced again: 1/4 + 1/4 is built as 8/16 and
  // stored as 1/2. This also keeps the numbers small over repeated sums.
  friend Q operator+(Q a, Q b) { return Q(a.n * b.d + b.n * a.d, a.d * b.d); }
  friend Q operator-(Q a, Q b) { return Q(a.n * b.d - b.n * a.d, a.d * b.d); }
  friend Q operator*(long k, Q a) { return Q(k * a.n, a.d); }
  // Comparing the fields is enough because the constructor keeps a single form for each value.
  // Nothing is taken modulo 1, so 1/2 and -1/2 differ.
  friend bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
};
using QV = std::array<Q, 3>;

struct Location {  // x = M p + c, p the parameters x, y, z
  // Stored row by row: entry 3*i+j is the coefficient of parameter j in coordinate i. The text
  // x,x+1/6,x-1/6 gives 1,0,0 in all three rows and c = (0,1/6,-1/6).
  std::array<int, 9> m{};
  QV c;
};

// Splits the text into coefficients and exact constants. If it does not parse, loc keeps its old
// value and the result is false.
bool read_location(const std::string& text, Location& loc) {
  const auto a = sg_test::read_affine(text);
  if (!a) return false;
  loc.m = a->m;
  for (int i = 0; i < 3; ++i) loc.c[static_cast<std::size_t>(i)] = Q(a->num[static_cast<std::size_t>(i)], a->den[static_cast<std::size_t>(i)]);
  return true;
}

bool read_vector(const std::string& text, QV& v) {  // "(1/2,0,-1/4)"
  Location loc;
  // The size is tested first because front() and back() need a character to look at.
  if (text.size() < 2 || text.front() != '(' || text.back() != ')') return false;
  if (!read_location(text.substr(1, text.size() - 2), loc)) return false;
  // A vector must be constant. The location reader would also accept (x,0,0), so any coefficient
  // left in the matrix part is refused here.
  if (loc.m != std::array<int, 9>{}) return false;
  v = loc.c;
  return true;
}

// Applies the rotation w, stored by rows, to v without rounding. The sums start from the default
// Q, which is 0/1.
QV times(const std::array<int, 9>& w, const QV& v) {
  QV r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)] = r[static_cast<std::size_t>(i)] + w[static_cast<std::size_t>(3 * i + j)] * v[static_cast<std::size_t>(j)];
  return r;
}

// Matrix product a b with both factors stored by rows. The order matters: fixed_by needs W times
// M, not M times W.
std::array<int, 9> mul(const std::array<int, 9>& a, const std::array<int, 9>& b) {
  std::array<int, 9> c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) c[static_cast<std::size_t>(3 * i + j)] += a[static_cast<std::size_t>(3 * i + k)] * b[static_cast<std::size_t>(3 * k + j)];
  return c;
}

// True when every point of `loc` satisfies w x + shift = x.
bool fixed_by(const std::array<int, 9>& w, const QV& shift, const Location& loc) {
  // W(Mp + c) + shift = Mp + c must hold for all parameters p, which splits into W M = M here and
  // W c + shift = c below. Example: for -x,y+1/2,-z+1/2 without its screw part the shift is
  // (0,0,1/2), and c = (0,0,1/4) gives -1/4 + 1/2 = 1/4 in z.
  if (mul(w, loc.m) != loc.m) return false;
  const QV image = times(w, loc.c);
  for (int i = 0; i < 3; ++i)
    if (!(image[static_cast<std::size_t>(i)] + shift[static_cast<std::size_t>(i)] == loc.c[static_cast<std::size_t>(i)])) return false;
  return true;
}

// Counts the parameters that appear in some coordinate, that is the nonzero columns of M: 0 for a
// point, 1 for a line, 2 for a plane. In 2x,x,2z the columns of x and z are filled, which gives 2.
int n_parameters(const Location& loc) {
  int n = 0;
  for (int j = 0; j < 3; ++j)
    if (loc.m[static_cast<std::size_t>(j)] || loc.m[static_cast<std::size_t>(3 + j)] || loc.m[static_cast<std::size_t>(6 + j)]) ++n;
  return n;
}

// The direction in which the parameter of a line grows.
std::array<int, 3> line_direction(const Location& loc) {
  // Takes the first nonzero column of M. For x,-x,x that is (1,-1,1), the way the point moves as x
  // grows. The callers have checked that there is one parameter, so there is no second column to
  // choose from.
  for (int j = 0; j < 3; ++j) {
    const std::array<int, 3> d{loc.m[static_cast<std::size_t>(j)], loc.m[static_cast<std::size_t>(3 + j)], loc.m[static_cast<std::size_t>(6 + j)]};
    if (d != std::array<int, 3>{}) return d;
  }
  // A point has no direction. The zero vector makes parallel_sign return 0, which the callers
  // treat as a mismatch.
  return {};
}

// d = lambda ev; the sign of lambda (0 when not parallel).
int parallel_sign(const std::array<int, 3>& d, const std::array<int, 3>& ev) {
  // The three values are the cross product of d and ev, which vanishes when the two are parallel.
  // Lengths need not agree, so (2,2,0) matches (1,1,0).
  const long cx = static_cast<long>(d[1]) * ev[2] - static_cast<long>(d[2]) * ev[1];
  const long cy = static_cast<long>(d[2]) * ev[0] - static_cast<long>(d[0]) * ev[2];
  const long cz = static_cast<long>(d[0]) * ev[1] - static_cast<long>(d[1]) * ev[0];
  if (cx || cy || cz) return 0;
  const long dot = static_cast<long>(d[0]) * ev[0] + static_cast<long>(d[1]) * ev[1] + static_cast<long>(d[2]) * ev[2];
  // For parallel vectors the sign of the dot product is the sign of lambda. A zero vector passes
  // the cross product test and ends here with 0.
  return dot > 0 ? 1 : (dot < 0 ? -1 : 0);
}

// Splits at blanks. The vectors and locations of a symbol contain none, so "2 (0,1/2,0) 0,y,1/4"
// gives exactly head, screw part and location.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::istringstream in(s);
  std::string x;
  while (in >> x) w.push_back(x);
  return w;
}

// Checks one operator's symbol; returns a description of the first fault.
std::string check_symbol(const sg_test::Ref_Symbol_Op& r, const std::string& symbol) {
  const auto& w = r.op.r;
  QV t, intrinsic;
  for (int i = 0; i < 3; ++i) {
    // The reference holds translations as integers in 24ths and intrinsic parts in 12ths. As
    // fractions they compare exactly: 12/24 and 6/12 both become 1/2.
    t[static_cast<std::size_t>(i)] = Q(r.op.t[static_cast<std::size_t>(i)], 24);
    intrinsic[static_cast<std::size_t>(i)] = Q(r.intrinsic[static_cast<std::size_t>(i)], 12);
  }
  const std::vector<std::string> part = words(symbol);
  if (part.empty()) return "blank symbol";
  const std::string& head = part[0];
  QV written{};  // the screw or glide part the symbol shows
  Location loc;
  // The identity has no location to check. A bare "1" leaves the written part at zero, so it
  // passes only if the reference has no translation either.
  if (r.type == 1) {
    if (head == "1" && part.size() == 1) {
      written = QV{};
    } else if (head == "t" && part.size() == 2) {
      if (!read_vector(part[1], written)) return "unreadable translation";
    } else {
      return "not an identity symbol";
    }
    return written == intrinsic ? "" : "translation differs from cctbx";
  }
  if (r.type == -1) {
    if (head != "-1" || part.size() != 2 || !read_location(part[1], loc)) return "not an inversion symbol";
    // The inversion point must be a single point that the operator maps to itself: for -x+1/2 the
    // value 1/4 gives -1/4 + 1/2 = 1/4.
    if (n_parameters(loc) != 0 || !fixed_by(w, t, loc)) return "inversion point not fixed";
    return intrinsic == QV{} ? "" : "cctbx gives an intrinsic part";
  }
  if (r.type == -3 || r.type == -4 || r.type == -6) {
    // "-4+ 1/4,1/4,z; 1/4,1/4,1/8"
    const std::string order = std::to_string(r.type);
    // The head must be the order plus one character for the sense. The sizes are tested first, so
    // part[1] and part[2] exist further down.
    if (part.size() != 3 || head.size() != order.size() + 1 || head.substr(0, order.size()) != order)
      return "not a rotoinversion symbol";
    std::string axis = part[1];
    // The semicolon sticks to the axis word because the split is at blanks. It has to come off
    // before the location reader sees the text.
    if (axis.back() != ';') return "no ';' after the axis";
    axis.pop_back();
    Location point;
    if (!read_location(axis, loc) || !read_location(part[2], point)) return "unreadable location";
    // A rotoinversion reverses its axis, so W alone fixes just one point of it. Applied twice it
    // fixes the whole line, with translation W t + t. For y,-x+1/2,-z+1/4 this is (1/2,0,-1/4) +
    // (0,1/2,1/4) = (1/2,1/2,0), and 1/4,1/4,z satisfies -1/4 + 1/2 = 1/4.
    const auto w2 = mul(w, w);
    const QV wt = times(w, t);
    QV shift;
    for (int i = 0; i < 3; ++i) shift[static_cast<std::size_t>(i)] = wt[static_cast<std::size_t>(i)] + t[static_cast<std::size_t>(i)];
    if (n_parameters(loc) != 1 || !fixed_by(w2, shift, loc)) return "axis not fixed by W^2";
    // The point after the semicolon is tested with W itself. In the same example z = 1/8 gives
    // -1/8 + 1/4 = 1/8.
    if (n_parameters(point) != 0 || !fixed_by(w, t, point)) return "inversion point not fixed";
    // cctbx's sense is about its ev; the symbol's about the direction in
    // which the axis parameter grows.
    const int lambda = parallel_sign(line_direction(loc), r.ev);
    if (lambda == 0) return "axis not along cctbx's";
    // The sense turns over with the direction of view: where the written axis runs against ev,
    // lambda is -1 and a reference sense of + must be written as -.
    if (head.back() != (r.sense * lambda > 0 ? '+' : '-')) return "sense differs from cctbx";
    return intrinsic == QV{} ? "" : "cctbx gives an intrinsic part";
  }
  std::size_t next = 1;
  // The screw or glide vector is optional. When present it moves the location from the second word
  // to the third, and next keeps track of that.
  if (part.size() > 2 && part[1].front() == '(') {
    if (!read_vector(part[1], written)) return "unreadable screw or glide part";
    next = 2;
  }
  if (part.size() != next + 1 || !read_location(part[next], loc)) return "unreadable location";
  if (r.type == -2) {
    // The letters a, b and c stand for a glide of half a cell edge and show no vector, so it is
    // filled in here. For m the written part stays zero.
    if (head == "a") written = {Q(1, 2), Q(0), Q(0)};
    if (head == "b") written = {Q(0), Q(1, 2), Q(0)};
    if (head == "c") written = {Q(0), Q(0), Q(1, 2)};
    if (head.size() != 1 || std::string("mabcndg").find(head[0]) == std::string::npos) return "not a plane symbol";
    // The vector must be shown for n, d and g and must be absent for m, a, b and c. Both sides are
    // truth values, so a difference in either direction is a fault.
    if ((head == "n" || head == "d" || head == "g") != (next == 2)) return "glide part shown for the wrong letter";
    if (n_parameters(loc) != 2) return "plane without two parameters";
  } else {
    const std::string order = std::to_string(r.type);
    if (head.substr(0, order.size()) != order) return "wrong order";
    if (n_parameters(loc) != 1) return "axis without one parameter";
    const int lambda = parallel_sign(line_direction(loc), r.ev);
    if (lambda == 0) return "axis not along cctbx's";
    // A 2-fold carries no sign, since half a turn is the same both ways. Other orders take the
    // reference sense, turned over if the axis is written against ev.
    const std::string want = r.type == 2 ? order : order + (r.sense * lambda > 0 ? "+" : "-");
    if (head != want) return "sense differs from cctbx";
  }
  if (!(written == intrinsic)) return "screw or glide part differs from cctbx";
  QV shift;
  // Taking the intrinsic part out of the translation leaves an operator with fixed points, and the
  // written location must consist of them. For -y+1/2,x,z+1/4 the rest is (1/2,0,0), and 1/4,1/4,z
  // gives -1/4 + 1/2 = 1/4 in x and 1/4 in y.
  for (int i = 0; i < 3; ++i) shift[static_cast<std::size_t>(i)] = t[static_cast<std::size_t>(i)] - written[static_cast<std::size_t>(i)];
  if (!fixed_by(w, shift, loc)) return "location not fixed";
  return "";
}

TEST(GeometricSymbols, EveryTabulatedOperatorAgainstCctbx) {
  int n_ops = 0, n_faults = 0;
  for (const auto& s : sg_test::symbol_reference()) {
    for (const auto& r : s.ops) {
      Symmetry_Operator_Type op;
      for (int i = 1; i <= 3; ++i) {
        // Rotation is indexed from 1, while the reference holds nine entries by rows from 0.
        for (int j = 1; j <= 3; ++j) op.Rotation(i, j) = r.op.r[static_cast<std::size_t>(3 * (i - 1) + j - 1)];
        // The library works from rounded floats here, while check_symbol uses the integers. A
        // fraction the library recovers wrongly therefore shows up as a fault.
        op.Translation[static_cast<std::size_t>(i - 1)] = static_cast<float>(r.op.t[static_cast<std::size_t>(i - 1)]) / 24.0f;
      }
      runtime::Fixed_Text<80> text;
      Make_SymOp_Symbol(op, text);
      const std::string fault = check_symbol(r, std::string(text.trimmed()));
      ++n_ops;
      // The counter goes up for each fault, but only the first 20 are printed, so a general
      // failure stays readable and the total is still right.
      if (!fault.empty() && ++n_faults <= 20) {
        runtime::Fixed_Text<50> triplet;
        Write_SymOp_Triplet(op.Rotation, op.Translation, triplet);
        ADD_FAILURE() << "setting " << s.index << ": " << triplet.trimmed() << " -> \"" << text.trimmed()
                      << "\": " << fault;
      }
    }
  }
  // Without this count a reference that came back empty or short would let the test pass with
  // nothing checked.
  EXPECT_EQ(n_ops, 7388);
  EXPECT_EQ(n_faults, 0);
}

TEST(GeometricSymbols, LocationTexts) {
  const struct {
    math3d::Vector3<float> point, coeff;
    // The number of the parameter each coordinate follows: 1 for x, 2 for y, 3 for z, 0 for a
    // constant. In the third row the coefficients 1, 0.5, 1 are doubled together to clear the
    // half, which gives 2x,x,2z.
    math3d::Vector3<int> free;
    const char* want;
  } cases[] = {
      {{0, 0, 0.25f}, {0, 1, 0}, {0, 2, 0}, "0,y,1/4"},
      {{0, 1.0f / 6, -1.0f / 6}, {1, 1, 1}, {1, 1, 1}, "x,x+1/6,x-1/6"},
      {{0, 0, 0}, {1, 0.5f, 1}, {1, 1, 3}, "2x,x,2z"},
      {{0.25f, 0.25f, 0.125f}, {0, 0, 0}, {0, 0, 0}, "1/4,1/4,1/8"},
      {{0.5f, 0, 0}, {-1, 0, 0}, {1, 0, 0}, "-x+1/2,0,0"},
      {{0, -0.5f, 0}, {0, -2, 0}, {0, 2, 0}, "0,-2y-1/2,0"},
      {{0.1234f, 0, 0}, {0, 0, 0}, {0, 0, 0}, "0.1234,0,0"},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<40> t;
    Write_Location_Text(c.point, c.coeff, c.free, t);
    EXPECT_EQ(t.trimmed(), c.want);
  }
}

TEST(GeometricSymbols, GeneratorCheck) {
  const std::string non_integer = "The matrix corresponding to a generator has non-integer values!";
  const std::string bad_det =
      "The matrix corresponding to a generator has a determinant with absolute value different of 1.0";
  const struct {
    const char* text;
    bool ok;
    // The symbol gives the kind of operator but not its screw part or place: -x,y+1/2,-z has a
    // translation of 1/2 along its axis and is still "2 or 21".
    const char* symbol;
    std::string message;
  } cases[] = {
      {"-x,y+1/2,-z", true, "2 or 21  [undet. loc.]", ""},
      {"1/2-x,y,z", true, "m or g  [undet. loc.]", ""},
      {"X,Y,Z", true, "1  [undet. loc.]", ""},
      {" -y , x-y , z+1/3", true, "3 or 31/32  [undet. loc.]", ""},
      {"-x+y,-x,-z+1/4", true, "-6  [undet. loc.]", ""},
      {"y,-x,z+3/4", true, "4 or 41,42...  [undet. loc.]", ""},
      {"x-y,x,z-1/6", true, "6 or 61,62,...  [undet. loc.]", ""},
      {"-1/2+x,y,-z", true, "m or g  [undet. loc.]", ""},
      {"2x,y,z", false, "  [undet. loc.]", bad_det},
      {"0.5x,y,z", false, "1  [undet. loc.]", non_integer},
      {"x,y", false, "  [undet. loc.]", bad_det},
      {"", false, "  [undet. loc.]", bad_det},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected answer, so a call that never sets ok fails the check.
    bool ok = !c.ok;
    runtime::Fixed_Text<40> symbol;
    Validate_Generator_Text(c.text, ok, symbol);
    EXPECT_EQ(ok, c.ok) << c.text;
    EXPECT_EQ(symbol.trimmed(), runtime::Trim_Right(c.symbol)) << c.text;
    EXPECT_EQ(symbol.view().substr(0, std::string_view(c.symbol).size()), c.symbol) << c.text;
    EXPECT_EQ(Symmetry_Error_State.flag, !c.ok) << c.text;
    // Good generators must also leave the message blank, not just the flag down. The unreadable
    // texts "x,y" and "" end with the determinant message.
    EXPECT_EQ(Symmetry_Error_State.message.trimmed(), c.message) << c.text;
    // The form without a symbol must reach the same verdict, again from the opposite starting
    // value.
    bool ok2 = !c.ok;
    Validate_Generator_Text(c.text, ok2);
    EXPECT_EQ(ok2, c.ok) << c.text;
  }
}

}  // namespace
}  // namespace symmetry
