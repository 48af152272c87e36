/*
 * Writes the geometric symbol of a symmetry operator (W, t): its kind, its sense, its screw or
 * glide part and the place of its element. The order code of W selects the branch. For rotations
 * and reflections the part of t along the element is split off first, and what remains gives a
 * linear system whose solution is the axis or plane, printed by location. A separate path,
 * validate, checks a generator text by its matrix alone and names the possible kinds from
 * determinant and trace. Both paths clear Symmetry_Error_State when they start.
 */
#include "library/spacegroups/geometric_symbols.h"

#include <cmath>
#include <string>

#include "library/text/fraction_text.h"
#include "library/text/matrix_text.h"
#include "library/math/small_systems.h"
#include "library/text/text_basics.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"

namespace qv::symmetry {
namespace {

using M3i = math3d::Matrix3<int>;
using V3f = math3d::Vector3<float>;
using V3i = math3d::Vector3<int>;

constexpr float Component_Tolerance = 0.0002f;
// Bounds the sum of three absolute components, hence three times the tolerance of one.
constexpr float Identity_Tolerance = 0.0006f;

// The fraction texts carry a leading plus, which is wanted between two terms but not at the start
// of a coordinate.
std::string drop_plus(std::string s) {
  if (!s.empty() && s[0] == '+') s.erase(0, 1);
  return s;
}

// Coordinate i reads coeff[i] times the parameter named by free[i] (1, 2, 3 for x, y, z), plus
// point[i]. Point (1/4, 0, 0) with coeff (0, 0, 1) and free (0, 0, 3) gives "1/4,0,z".
std::string location(const V3f& point, const V3f& coeff, const V3i& free) {
  // Coefficients written with a half are doubled (all three), so that a
  // line reads "2x,x,2z" rather than "x,x/2,z".
  V3f c = coeff;
  // Scaling all the coefficients together only rescales the free parameters, so the element stays
  // the same. The loop reads coeff, not the copy it changes, and doubles at most once.
  for (float v : coeff)
    if (text::fraction_string(v).find("1/2") != std::string::npos) {
      for (float& w : c) w *= 2.0f;
      break;
    }
  std::string out;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) out += ", ";
    if (std::fabs(c[i]) <= Component_Tolerance) {
      out += drop_plus(text::fraction_string(point[i]));
      continue;
    }
    std::string k = text::fraction_string(c[i]);
    // A coefficient of 1 is left out and -1 leaves its sign alone: "x", "-x".
    if (std::fabs(std::fabs(c[i]) - 1.0f) <= Component_Tolerance) {
      if (k == "+1") k.clear();
      else if (k == "-1") k = "-";
    } else {
      k = drop_plus(k);
    }
    out += k;
    if (free[i] >= 1 && free[i] <= 3) out += "xyz"[free[i] - 1];
    if (point[i] != 0.0f) out += text::fraction_string(point[i]);
  }
  return text::without_blanks(out);
}

std::string fixed_location(const V3f& point) { return location(point, V3f{}, V3i{}); }

// A fixed point obeys W x + t = x, that is (W - I) x = -t. This is why the right-hand sides given
// to solve are negated.
M3i minus_identity(M3i w) {
  for (int i = 1; i <= 3; ++i) w(i, i) -= 1;
  return w;
}

V3f times(const M3i& w, const V3f& v) {
  V3f r{};
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) r[i - 1] += static_cast<float>(w(i, j)) * v[j - 1];
  return r;
}

bool any_above(const V3f& v, float tol) {
  return std::fabs(v[0]) > tol || std::fabs(v[1]) > tol || std::fabs(v[2]) > tol;
}

// The solution set of a system: x0 is the point with all parameters at 0, ts the coefficient of
// each coordinate, and ip the parameter it depends on, 0 for none.
struct Solution {
  V3f x0{}, ts{};
  V3i ip{};
};

Solution solve(const M3i& a, const V3f& b) {
  Solution s;
  math3d::Solve_3x3_System(a, b, s.x0, s.ts, s.ip);
  return s;
}

std::string location(const Solution& s) { return location(s.x0, s.ts, s.ip); }

// The sense of rotation about the axis s, seen along the direction in which
// its parameter grows: the sign of det(d, v, W v + t - B) for a test point v
// off the axis (B the axis point at parameter 0, d the step to parameter
// 1). For a rotoinversion the sense is that of -W.
char sense(const M3i& w, const V3f& t, const Solution& s, bool rotoinversion) {
  V3f a{}, b = s.x0;
  for (int i = 0; i < 3; ++i) a[i] = s.ip[i] != 0 ? s.x0[i] + s.ts[i] : s.x0[i];
  V3f q{};
  // The test point starts perpendicular to a in the plain dot product of the coordinates. The
  // division is by a component just found positive.
  if (a[0] > 0.0f) {
    q[1] = 0.7f * a[1];
    q[2] = 0.5f * a[2];
    q[0] = -(q[1] * a[1] + q[2] * a[2]) / a[0];
  } else if (a[1] > 0.0f) {
    q[0] = 0.5f * a[0];
    q[2] = 0.7f * a[2];
    q[1] = -(q[0] * a[0] + q[2] * a[2]) / a[1];
  } else if (a[2] > 0.0f) {
    q[0] = 0.5f * a[0];
    q[1] = 0.7f * a[1];
    q[2] = -(q[0] * a[0] + q[1] * a[1]) / a[2];
  }
  // Without a parameter (d = 0) the determinant below is 0 whatever q is.
  if (std::fabs(q[0] - b[0]) <= Component_Tolerance) q[0] = q[0] * q[0] + 0.5f;
  if (std::fabs(q[1] - b[1]) <= Component_Tolerance) q[1] = q[1] * q[1] + 1.0f;
  if (std::fabs(q[2] - b[2]) <= Component_Tolerance) q[2] = q[2] * q[2] + 1.5f;
  const V3f image = Apply_SymOp_To_Point({w, t}, q);
  math3d::Matrix3<float> m;
  for (int j = 1; j <= 3; ++j) {
    m(1, j) = a[j - 1] - b[j - 1];
    m(2, j) = q[j - 1] - b[j - 1];
    m(3, j) = image[j - 1] - b[j - 1];
  }
  // With W taking (x, y, z) to (-y, x, z), that q has the image (-1, 0.5, 1.5). The determinant is
  // 0.5 * 0.5 + 1 * 1 = 1.25, so the sense is '+'.
  const bool positive = math3d::Determinant_3x3_Real(m) > 0.0f;
  return (positive != rotoinversion) ? '+' : '-';
}

// For x' = -x, y' = -y, z' = z + 1/2 the sum is (0, 0, 1) and the screw part (0, 0, 1/2), giving
// "2 (0,0,1/2) 0,0,z".
std::string rotation_symbol(const M3i& w, const V3f& t, int n) {
  // Screw part: (t + W t + ... + W^(n-1) t) / n.
  V3f s = t;
  M3i power = w;
  for (int k = 1; k < n; ++k) {
    const V3f wt = times(power, t);
    for (int i = 0; i < 3; ++i) s[i] += wt[i];
    // The operator product wraps where entries far from any rotation would
    // overflow.
    power = SymOp_Product({power, {}}, {w, {}}).Rotation;
  }
  V3f screw{};
  // A sum within the tolerance leaves the screw part exactly zero, which the later test against 0
  // relies on.
  if (any_above(s, Component_Tolerance))
    for (int i = 0; i < 3; ++i) screw[i] = s[i] / static_cast<float>(n);
  V3f rhs;
  // Without its screw part the operation is a plain rotation, which has fixed points; with it the
  // system would have no solution.
  for (int i = 0; i < 3; ++i) rhs[i] = -(t[i] - screw[i]);
  const Solution axis = solve(minus_identity(w), rhs);
  std::string out = std::to_string(n);
  // The full t can be used here: a screw part is parallel to the axis and adds only a multiple of
  // the first row to the determinant.
  const char sn = sense(w, t, axis, false);
  if (n != 2) out += sn;
  if (any_above(screw, 0.0f)) out += " (" + fixed_location(screw) + ")";
  return out + " " + location(axis);
}

// The orders -3, -4 and -6 leave a single point fixed, so the axis cannot come from W itself. The
// operator applied twice is a pure rotation about the same axis (a twofold one for -4, a threefold
// one for -3 and -6), and its fixed points are the axis. The text gives the axis first, then the
// inversion point.
std::string rotoinversion_symbol(const M3i& w, const V3f& t, int code) {
  V3f minus_t;
  for (int i = 0; i < 3; ++i) minus_t[i] = -t[i];
  const Solution centre = solve(minus_identity(w), minus_t);
  // (W, t) twice: W^2 and W t + t.
  const Symmetry_Operator_Type square = SymOp_Product({w, t}, {w, t});
  V3f rhs;
  for (int i = 0; i < 3; ++i) rhs[i] = -square.Translation[i];
  const Solution axis = solve(minus_identity(square.Rotation), rhs);
  return std::to_string(code) + sense(w, t, axis, true) + " " + location(axis) + "; " +
         fixed_location(centre.x0);
}

bool near(float a, float b) { return std::fabs(a - b) <= Component_Tolerance; }

bool matches(const V3f& g, float a, float b, float c) { return near(g[0], a) && near(g[1], b) && near(g[2], c); }

// |r| = 1/4 where the d table says "±1/4".
bool quarter(float r) { return near(std::fabs(r), 0.25f); }

// Later matches replace earlier ones and d goes before all others; 'g' stands for a glide vector
// that no test recognises.
char glide_letter(const V3f& g) {
  char letter = 'g';
  if (matches(g, 0.5f, 0, 0)) letter = 'a';
  if (matches(g, 0, 0.5f, 0)) letter = 'b';
  if (matches(g, 0, 0, 0.5f)) letter = 'c';
  if (matches(g, 0.5f, 0.5f, 0) || matches(g, 0, 0.5f, 0.5f) || matches(g, 0.5f, 0, 0.5f) ||
      matches(g, 0.5f, 0.5f, 0.5f) || matches(g, -0.5f, 0.5f, 0.5f) || matches(g, 0.5f, -0.5f, 0.5f) ||
      matches(g, 0.5f, 0.5f, -0.5f))
    letter = 'n';
  V3f r;
  for (int i = 0; i < 3; ++i) {
    // Brings each component into the range above -1/2 up to 1/2, for the d tests only: 3/4 becomes
    // -1/4. Adding 10 keeps moderately negative values positive before the truncation.
    r[i] = (g[i] + 10.0f) - std::trunc(g[i] + 10.0f);
    if (r[i] > 0.5f) r[i] -= 1.0f;
  }
  const float q = 0.25f;
  const bool d = (near(r[0], q) && quarter(r[1]) && near(r[2], 0)) ||
                 (near(r[0], 0) && near(r[1], q) && quarter(r[2])) ||
                 (quarter(r[0]) && near(r[1], 0) && near(r[2], q)) ||
                 (near(r[0], q) && near(r[1], q) && quarter(r[2])) ||
                 (quarter(r[0]) && near(r[1], q) && near(r[2], q)) ||
                 (near(r[0], q) && quarter(r[1]) && near(r[2], q)) ||
                 (near(r[0], -q) && near(r[1], q) && quarter(r[2])) ||
                 (quarter(r[0]) && near(r[1], -q) && near(r[2], q)) ||
                 (near(r[0], q) && quarter(r[1]) && near(r[2], -q));
  return d ? 'd' : letter;
}

// Applied twice, a reflection leaves the translation W t + t, twice the glide vector. For z' = -z
// with t = (1/2, 0, 1/2) this is (1, 0, 0), so g = (1/2, 0, 0) and the letter is 'a'. The rest (0,
// 0, 1/2) puts the plane at z = 1/4.
std::string reflection_symbol(const M3i& w, const V3f& t) {
  const V3f s = Apply_SymOp_To_Point({w, t}, t);
  V3f g{};
  const bool glide = any_above(s, Component_Tolerance);
  if (glide)
    for (int i = 0; i < 3; ++i) g[i] = s[i] / 2.0f;
  V3f rhs;
  for (int i = 0; i < 3; ++i) rhs[i] = -(t[i] - g[i]);
  const Solution plane = solve(minus_identity(w), rhs);
  const char letter = glide ? glide_letter(g) : 'm';
  std::string out(1, letter);
  // The letters a, b and c already state their vector; for these three it has to be written out.
  if (letter == 'n' || letter == 'd' || letter == 'g') out += " (" + fixed_location(g) + ")";
  return out + " " + location(plane);
}

// Nearest integer of a finite value of moderate size; `ok` false otherwise.
int nearest(float v, bool& ok) {
  // The range is tested before the rounding, so that the conversion to int cannot overflow.
  ok = std::isfinite(v) && std::fabs(v) < 1.0e6f;
  return ok ? static_cast<int>(std::lround(v)) : 0;
}

// The constant term of one field of a generator text removed: "y+1/2" and
// "1/2+y" give "y", "1/2-x" gives "-x".
std::string drop_constant(std::string f) {
  auto has_letter = [](std::string_view s) { return s.find_first_of("xyz") != std::string_view::npos; };
  // Plus is tried before minus and the first change ends the loop, so one constant at most is
  // removed. A constant in front goes together with a plus, but a minus stays because it belongs
  // to the letter.
  for (char sign : {'+', '-'}) {
    const std::string before = f;
    const auto last = f.rfind(sign);
    if (last != std::string::npos) {
      if (!has_letter(std::string_view(f).substr(last + 1))) {
        f.erase(last);
      } else {
        const auto first = f.find(sign);
        // first >= 1 leaves a leading sign alone, as in "-x".
        if (first >= 1 && !has_letter(std::string_view(f).substr(0, first)))
          f.erase(0, sign == '+' ? first + 1 : first);
      }
    }
    if (f != before) break;
  }
  return f;
}

void validate(std::string_view gen_text, bool& ok, runtime::Text_Ref* symbol) {
  lib::Clear_Error(Symmetry_Error_State);
  ok = false;
  const auto first = gen_text.find(',');
  const auto last = gen_text.rfind(',');
  std::string_view field[3];
  if (first == std::string_view::npos) {
    field[0] = gen_text;
  } else {
    field[0] = gen_text.substr(0, first);
    // With a single comma the middle field is empty; with more than two the extra commas stay
    // inside it.
    field[1] = first == last ? std::string_view() : gen_text.substr(first + 1, last - first - 1);
    field[2] = gen_text.substr(last + 1);
  }
  math3d::Matrix3<float> m;
  for (int i = 0; i < 3; ++i) {
    const std::string f = drop_constant(text::Lower_Case(text::without_blanks(field[i])));
    text::Row3 row{};
    text::Get_Row_From_Text(f, row, "xyz");
    for (int j = 0; j < 3; ++j) m(i + 1, j + 1) = row[static_cast<std::size_t>(j)];
  }
  const float det = math3d::Determinant_3x3_Real(m);
  bool det_ok = false, trace_ok = false;
  const int idet = nearest(det, det_ok);
  const int itrace = nearest(m(1, 1) + m(2, 2) + m(3, 3), trace_ok);
  // A proper rotation has the trace 1 + 2 cos(angle), and an improper one the negative of that.
  // For "-y,x,z+1/2" the determinant and the trace are both 1, giving "4 or 41,42...". The symbol
  // is written before the checks below, so a refused text gets one too.
  if (symbol) {
    std::string_view kind;
    if (det_ok && trace_ok && idet == -1) {
      switch (itrace) {
        case -3: kind = "-1"; break;
        case -2: kind = "-6"; break;
        case -1: kind = "-4"; break;
        case 0: kind = "-3"; break;
        case 1: kind = "m or g"; break;
        default: break;
      }
    } else if (det_ok && trace_ok && idet == 1) {
      switch (itrace) {
        case -1: kind = "2 or 21"; break;
        case 0: kind = "3 or 31/32"; break;
        case 1: kind = "4 or 41,42..."; break;
        case 2: kind = "6 or 61,62,..."; break;
        case 3: kind = "1"; break;
        default: break;
      }
    }
    if (!kind.empty()) symbol->assign(kind);
    symbol->assign(std::string(symbol->trimmed()) + "  [undet. loc.]");
  }
  float off = 0.0f;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) {
      const float v = m(i, j);
      off += std::isfinite(v) ? std::fabs(v - std::nearbyint(v)) : 1.0f;
    }
  // The negated comparisons also refuse a value that is not a number. The integer test comes
  // first, so its message is the one left when both fail.
  if (!(off <= Component_Tolerance)) {
    lib::Set_Error(Symmetry_Error_State, "The matrix corresponding to a generator has non-integer values!");
  } else if (!(std::fabs(std::fabs(det) - 1.0f) <= Component_Tolerance)) {
    lib::Set_Error(Symmetry_Error_State,
                   "The matrix corresponding to a generator has a determinant with absolute value different of 1.0");
  } else {
    ok = true;
  }
}

}  // namespace

void Make_Geometric_Symbol(const math3d::Matrix3<int>& rotation, const math3d::Vector3<float>& translation,
                           runtime::Text_Ref text) {
  text.blank();
  lib::Clear_Error(Symmetry_Error_State);
  const V3f& t = translation;
  std::string out;
  switch (const int code = Rotation_Order_Code(rotation)) {
    case 1:
      if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= Identity_Tolerance) out = "1";
      else out = "t (" + fixed_location(t) + ")";
      break;
    case -1:
      // The inversion point of x' = -x + t is t / 2.
      out = "-1 " + fixed_location({t[0] / 2.0f, t[1] / 2.0f, t[2] / 2.0f});
      break;
    case 2:
    case 3:
    case 4:
    case 6:
      out = rotation_symbol(rotation, t, code);
      break;
    case -3:
    case -4:
    case -6:
      out = rotoinversion_symbol(rotation, t, code);
      break;
    case -2:
      out = reflection_symbol(rotation, t);
      break;
    // An order code not listed above leaves the text blank.
    default:
      break;
  }
  text.assign(out);
}

void Make_SymOp_Symbol(const Symmetry_Operator_Type& op, runtime::Text_Ref text) {
  Make_Geometric_Symbol(op.Rotation, op.Translation, text);
}

void Make_Text_SymOp_Symbol(std::string_view op_text, runtime::Text_Ref text) {
  M3i w;
  V3f t{};
  Read_SymOp_String(op_text, 1, w, &t);
  Make_Geometric_Symbol(w, t, text);
}

void Write_Location_Text(const math3d::Vector3<float>& point, const math3d::Vector3<float>& coeff,
                         const math3d::Vector3<int>& free, runtime::Text_Ref text) {
  text.assign(location(point, coeff, free));
}

void Validate_Generator_Text(std::string_view gen_text, bool& ok) { validate(gen_text, ok, nullptr); }

void Validate_Generator_Text(std::string_view gen_text, bool& ok, runtime::Text_Ref symbol) {
  validate(gen_text, ok, &symbol);
}

// The constants are dropped, so "x,y,z" and "x,y,z+1/2" give the same symbol.
void Get_Generic_SymOp_Symbol(std::string_view op_text, bool& ok, runtime::Text_Ref symbol) {
  validate(op_text, ok, &symbol);
}

}  // namespace symmetry
