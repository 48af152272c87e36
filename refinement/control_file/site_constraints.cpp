/*
 * Applies the symmetry of an atom's site to its refinement codewords: components that symmetry
 * fixes get code 0, and components that it ties share one parameter number with related
 * multipliers. Both entry points split the codewords, number the unnumbered ones from lcode,
 * derive the relations from the site stabilizer and rebuild the codewords. For betas the relations
 * are read off a test matrix summed over the stabilizer; for positions they come from the
 * operators' geometric symbols, checked against the rotations, with a linear solution as fallback.
 * The relations found last stay in thread-local state for the accessors and the listings.
 */
#include "refinement/control_file/site_constraints.h"

#include <cmath>
#include <string_view>

#include "library/math/array_utilities.h"
#include "library/spacegroups/geometric_symbols.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::control_file {

namespace {

// One copy per thread, overwritten by the next call on that thread. The accessors hand out
// references to these objects, so a caller that needs the values beyond the next atom must copy
// them.
thread_local Beta_Relations last_beta;
thread_local std::array<std::string, 3> last_symbols{"  x", "  y", "  z"};

// Zero counts as positive.
float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// n held as a real and the remainder with the sign of c.
void split(float c, float& n, float& m) {
  // The sign goes to the multiplier alone, so n is never negative: c = -31.5 gives a = 31.5, n =
  // trunc(3.15) = 3 and m = -1.5.
  const float a = std::fabs(c);
  n = std::trunc(a / 10.0f);
  m = sign_of(c) * (a - 10.0f * n);
}

// Works on a copy, so the caller's coordinates keep their cell; the stabilizer search and the
// comparison with a symmetry point both use the reduced position.
symmetry::Point reduced(const std::array<float, 3>& x) {
  float w[3];
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x.data(), 3), lib::Vector_View<float>(w, 3));
  return {w[0], w[1], w[2]};
}

Site_Stabilizer stabilizer_of(const symmetry::Point& x, const symmetry::SpaceGroup_Type& spg) {
  Site_Stabilizer s;
  symmetry::Find_Site_Stabilizer(x, spg, s.order, s.ops, s.translations);
  return s;
}

// k is 1-based, as stored in the stabilizer's ops. An index outside the group's list gives
// nullptr, and the callers then skip that operator.
const symmetry::Symmetry_Operator_Type* operator_of(const symmetry::SpaceGroup_Type& spg, int k) {
  if (k < 1 || k > static_cast<int>(spg.Ops.size())) return nullptr;
  return &spg.Ops[static_cast<std::size_t>(k - 1)];
}

// ---- Betas --------------------------------------------------------------

// h(x) = x/2 truncated toward zero.
long h(long v) { return v / 2; }

// Six letters in the order 11, 22, 33, 12, 13, 23. A component with its own letter (a to f by
// position) is free, another letter names the component it follows, and '0' marks a fixed one. s5
// and s6 are the signs for components 13 and 23.
struct Beta_Case {
  const char* letters = nullptr;  // nullptr: no rule matched
  float s5 = 1.0f, s6 = 1.0f;
};

// Classifies the summed test matrix by exact integer comparison, first by which diagonal terms
// agree, then by the off-diagonal ones. A general position falls through to the end: 17000, 13000,
// 11000, 7000, 3000, 5000 has no equal diagonal terms, no zeros, and 7000 is neither 8500 nor
// 6500, so letters stays null.
Beta_Case beta_case(const std::array<long, 6>& ib) {
  const long b11 = ib[0], b22 = ib[1], b33 = ib[2], b12 = ib[3], b13 = ib[4], b23 = ib[5];
  if (b11 == b22 && b22 == b33) {
    if (b12 == b13 && b13 == b23) return {b12 == 0 ? "aaa000" : "aaaddd"};
    if (b12 == b13) {
      if (b23 == -b12) return {"aaaddd", 1.0f, -1.0f};
      return {};
    }
    if (b12 == -b13) {
      if (b12 == -b23) return {"aaaddd", -1.0f, -1.0f};
      if (b12 == b23) return {"aaaddd", -1.0f, 1.0f};
      return {};
    }
    return {};
  }
  // In this and the next two blocks the zero tests must come before the equality tests. Two zero
  // components are also equal, and would otherwise be given a shared free letter instead of '0'.
  if (b11 == b22) {
    if (b13 == 0 && b23 == 0) {
      if (b12 == 0) return {"aac000"};
      if (b12 == h(b11)) return {"aaca00"};
      return {"aacd00"};
    }
    if (b13 == b23) return {"aacdee"};
    if (b13 == -b23) return {"aacdee", 1.0f, -1.0f};
    return {};
  }
  if (b33 == b11) {
    if (b23 == 0 && b12 == 0) return {b13 == 0 ? "aba000" : "aba0e0"};
    if (b23 == b12) return {"abaded"};
    if (b23 == -b12) return {"abaded", 1.0f, -1.0f};
    return {};
  }
  if (b33 == b22) {
    if (b13 == 0 && b12 == 0) return {b23 == 0 ? "abb000" : "abb00f"};
    if (b13 == b12) return {"abbddf"};
    if (b13 == -b12) return {"abbddf", -1.0f, 1.0f};
    return {};
  }
  // From here on the three diagonal terms are not tied to one another, so what remains are zeros
  // and the halving relations of 12, 13 and 23.
  if (b12 == 0 && b13 == 0) return {b23 == 0 ? "abc000" : "abc00f"};
  if (b13 == 0 && b23 == 0) {
    if (b12 == h(b11)) return {"abca00"};
    if (b12 == h(b22)) return {"abcb00"};
    return {"abcd00"};
  }
  if (b12 == 0 && b23 == 0) return {"abc0e0"};
  if (b12 == h(b11)) {
    if (b13 == 0) return {"abca0f"};
    if (b12 == h(b22)) {
      if (b23 == 0) return {"abcbe0"};
      if (b13 == h(b23)) return {"abcbff"};
      if (b23 == h(b13)) return {"abcaee"};
      return {};
    }
    if (b23 == h(b13)) return {"abcaee"};
    return {};
  }
  if (b12 == h(b22)) {
    if (b23 == 0) return {"abcbe0"};
    if (b13 == h(b23)) return {"abcbff"};
    return {};
  }
  return {};
}

// The structural multiplier of component k under a pattern: 0 for a fixed
// component, 0.5 for beta12 = beta11/2 or beta22/2 and beta13 = beta23/2 or
// beta23 = beta13/2, the signs s5 and s6 on beta13 and beta23 where the
// pattern ties them to another component with a sign.
float structural_multiplier(const std::string& p, int k, const Beta_Case& c) {
  const char l = p[static_cast<std::size_t>(k)];
  if (l == '0') return 0.0f;
  if (k == 3 && (l == 'a' || l == 'b')) return 0.5f;
  if (k == 4 && l == 'f') return 0.5f;
  // Letter 'e' on component 23 has two meanings. In "abcaee" it is half of 13, while in "aacdee"
  // it equals 13 up to the sign s6; the 'd' in fourth place tells them apart.
  if (k == 5 && l == 'e' && p[4] == 'e' && p[3] != 'd') return 0.5f;
  if (k == 4 && l != 'e') return c.s5;
  if (k == 5 && l != 'f') return c.s6;
  return 1.0f;
}

// Reads the letters, multipliers and matrix from last_beta, so it must run after they are filled
// and with the codes already rebuilt.
void list_betas(int ipr, const std::array<float, 6>& codes) {
  const Beta_Relations& r = last_beta;
  runtime::Write_Record(ipr, runtime::Format_Text("(a,6f10.4)", {"     Codes on Betas       : ", codes[0], codes[1],
                                                                 codes[2], codes[3], codes[4], codes[5]}));
  std::string letters;
  for (char l : r.letters) letters += std::string(1, l) + " ";
  const auto& m = r.multipliers;
  runtime::Write_Record(ipr, runtime::Format_Text("(a,a,6f7.3)", {"     Codes and multipliers:  ", letters, m[0], m[1],
                                                                  m[2], m[3], m[4], m[5]}));
  runtime::Write_Record(ipr, "     Beta_TOT matrix:  ");
  for (const auto& row : r.total)
    runtime::Write_Record(ipr, runtime::Format_Text("(a,3f12.4)", {"                      ", row[0], row[1], row[2]}));
}

// ---- Positions ----------------------------------------------------------

std::string right_adjusted3(std::string_view s) {
  std::string t(s.substr(0, std::min<std::size_t>(3, s.size())));
  t.resize(3, ' ');
  const std::size_t end = t.find_last_not_of(' ');
  if (end == std::string::npos) return "   ";
  return std::string(2 - end, ' ') + t.substr(0, end + 1);
}

bool contains(std::string_view s, std::string_view what) { return s.find(what) != std::string_view::npos; }

// One location component of a symbol reduced to its code: translations
// removed, a trailing "2" (of "1/2") or "-" dropped, left-adjusted. Empty
// when the component fixes the coordinate.
std::string component_code(std::string c) {
  // Digits other than 2, signs other than minus, and slashes turn into blanks. "x-1/2" becomes "x-
  // 2"; dropping the final 2 and then the minus that is now last leaves "x", while in "2x" the 2
  // is not last and stays as a factor.
  for (char& ch : c)
    if (ch != ' ' && ch != 'x' && ch != 'y' && ch != 'z' && ch != '-' && ch != '2') ch = ' ';
  if (c.find_first_of("xyz") == std::string::npos) return {};
  auto last = [&] { return c.find_last_not_of(' '); };
  // The 2 has to go before the minus is tested, because the minus of "-1/2" becomes the last
  // character only then.
  if (c.find('2') == last()) c[last()] = ' ';
  if (c.find('-') == last()) c[last()] = ' ';
  const std::size_t first = c.find_first_not_of(' ');
  return c.substr(first);
}

// The three location components of a geometric symbol (the element, its
// intrinsic translation in parentheses, a blank, then "c1,c2,c3").
std::array<std::string, 3> location_components(std::string_view loc) {
  // Positions are 1-based as in the symbol's layout; 0 means absent.
  auto index_after = [&](std::size_t from, char ch) -> std::size_t {
    if (from >= loc.size()) return 0;
    const std::size_t k = loc.find(ch, from);
    return k == std::string_view::npos ? 0 : k - from + 1;
  };
  // The search for the blank and the commas starts after the closing parenthesis, since the
  // intrinsic translation contains commas of its own. Without parentheses it starts at the front:
  // "m x,x,z" has its blank at 2 and commas at 4 and 6, which gives "x", "x" and "z".
  const std::size_t close = loc.find(')');
  const std::size_t p = close == std::string_view::npos ? 0 : close + 1;
  std::size_t b = p + index_after(p, ' ');
  std::size_t c1 = p + index_after(p, ',');
  std::size_t c2 = c1 + index_after(c1, ',');
  if (b == 0) b = 1;
  if (c1 == 0) c1 = 1;
  if (c2 == 0) c2 = 1;
  auto part = [&](std::size_t from, std::size_t to) -> std::string {  // 1-based, inclusive
    if (to < from || from > loc.size()) return {};
    return std::string(loc.substr(from - 1, std::min(to, loc.size()) - from + 1));
  };
  return {part(b + 1, c1 - 1), part(c1 + 1, c2 - 1), part(c2 + 1, loc.size())};
}

// ---- Checking the symbol rule against the stabilizer ---------------------

using Rot = std::array<std::array<int, 3>, 3>;

// Collects the rotation parts without the identity, which is entry 1. The order passed in must not
// exceed the size of st.ops, as the entries are indexed directly; Get_atompos_ctr clamps it first.
std::vector<Rot> rotations_of(const symmetry::SpaceGroup_Type& spg, const Site_Stabilizer& st, int order) {
  std::vector<Rot> rots;
  for (int s = 2; s <= order; ++s) {
    const auto* op = operator_of(spg, st.ops[static_cast<std::size_t>(s - 1)]);
    if (!op) continue;
    Rot r;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = op->Rotation(i + 1, j + 1);
    rots.push_back(r);
  }
  return rots;
}

// The relations of the three codes symbols on numbers n and multipliers m.
void apply_symbol_relations(const std::array<std::string, 3>& sym, std::array<float, 3>& n, std::array<float, 3>& m) {
  // Fixed coordinates are cleared first, so that the relations below start from codes that are
  // already zero where the site allows no shift.
  for (std::size_t k = 0; k < 3; ++k)
    if (sym[k] == "  0") n[k] = m[k] = 0.0f;
  if (contains(sym[0], "a")) {
    for (std::size_t k = 1; k < 3; ++k) {
      // "-a" is tested before "a" because it contains it. The factor sits on either side: "  a", "
      // 2a" gives y twice the multiplier of x, while " 2a", "  a" gives y half of it.
      if (contains(sym[k], "-a")) {
        n[k] = n[0];
        m[k] = -m[0];
      } else if (contains(sym[k], "a")) {
        n[k] = n[0];
        m[k] = m[0];
        if (contains(sym[k], "2"))
          m[k] = 2.0f * m[0];
        else if (contains(sym[0], "2"))
          m[k] = 0.5f * m[0];
      }
    }
  } else if (contains(sym[1], "b") && contains(sym[2], "b")) {
    n[2] = n[1];
    if (sym[1] == sym[2])
      m[2] = m[1];
    else if ((sym[1] == "  b" && sym[2] == " -b") || (sym[1] == " -b" && sym[2] == "  b"))
      m[2] = -m[1];
  }
}

int fixed_dimension(const std::vector<Rot>& rots);

// True when the symbols give one displacement per free parameter of the
// site, each left in place by every rotation of the stabilizer.
bool symbol_relations_hold(const std::array<std::string, 3>& sym, const std::vector<Rot>& rots) {
  // Gives the coordinates trial numbers 1, 2, 3 with multiplier 1, so that after the relations
  // each surviving number spans one displacement. For x,x,z these are (1,1,0) and (0,0,1).
  std::array<float, 3> n{1, 2, 3}, m{1, 1, 1};
  apply_symbol_relations(sym, n, m);
  int count = 0;
  for (int p = 1; p <= 3; ++p) {
    std::array<float, 3> v{};
    bool used = false;
    for (std::size_t k = 0; k < 3; ++k)
      if (n[k] == static_cast<float>(p) && m[k] != 0.0f) {
        v[k] = m[k];
        used = true;
      }
    if (!used) continue;
    ++count;
    for (const Rot& r : rots)
      for (std::size_t i = 0; i < 3; ++i) {
        float s = 0.0f;
        for (std::size_t j = 0; j < 3; ++j) s += static_cast<float>(r[i][j]) * v[j];
        if (std::fabs(s - v[i]) > 1e-4f) return false;
      }
  }
  // Invariance alone would also accept symbols that fix too much, so the count must match the
  // dimension of the fixed space. A single mirror has rank 1, hence 2 free parameters.
  return count == fixed_dimension(rots);
}

// The rows of R - I over the stabilizer reduced to echelon form with the
// columns taken z, y, x, so that a later coordinate follows an earlier one
// (y = x, z = -y, y = x/2 for 2x,x,z); rank in `rank`.
struct Echelon {
  std::vector<std::array<double, 3>> rows;  // columns in the order z, y, x
  std::array<int, 3> pivot_row{-1, -1, -1};  // by column (z, y, x)
  int rank = 0;
};

// A displacement v stays in place when (R - I)v = 0 for every rotation. Gauss-Jordan elimination
// clears each pivot column above and below, so a pivot row refers to free coordinates only. An
// empty list of rotations gives rank 0, with all three coordinates free.
Echelon echelon_of(const std::vector<Rot>& rots) {
  Echelon e;
  for (const Rot& r : rots)
    for (std::size_t i = 0; i < 3; ++i) {
      std::array<double, 3> row{};
      for (std::size_t c = 0; c < 3; ++c) {
        const std::size_t j = 2 - c;
        row[c] = static_cast<double>(r[i][j]) - (i == j ? 1.0 : 0.0);
      }
      e.rows.push_back(row);
    }
  std::size_t top = 0;
  for (std::size_t c = 0; c < 3 && top < e.rows.size(); ++c) {
    std::size_t best = top;
    for (std::size_t i = top; i < e.rows.size(); ++i)
      if (std::fabs(e.rows[i][c]) > std::fabs(e.rows[best][c])) best = i;
    // A column without a usable pivot belongs to a free coordinate; its pivot_row stays -1 and top
    // does not advance.
    if (std::fabs(e.rows[best][c]) < 1e-9) continue;
    std::swap(e.rows[top], e.rows[best]);
    const double p = e.rows[top][c];
    for (double& v : e.rows[top]) v /= p;
    for (std::size_t i = 0; i < e.rows.size(); ++i) {
      if (i == top) continue;
      const double f = e.rows[i][c];
      if (f != 0.0)
        for (std::size_t k = 0; k < 3; ++k) e.rows[i][k] -= f * e.rows[top][k];
    }
    e.pivot_row[c] = static_cast<int>(top);
    ++top;
  }
  e.rank = static_cast<int>(top);
  return e;
}

int fixed_dimension(const std::vector<Rot>& rots) { return 3 - echelon_of(rots).rank; }

struct Relations {
  std::array<int, 3> follows{0, 1, 2};  // the free coordinate followed, -1 fixed
  std::array<float, 3> factor{1, 1, 1};
};

// Turns each pivot row into "coordinate k equals factor times a free coordinate". For a mirror
// taking y to x - y, the row (z, y, x) is (0, -2, 1), normalised to (0, 1, -0.5), which yields y =
// 0.5x. A pivot row with no further term means that the coordinate is fixed.
Relations relations_of(const std::vector<Rot>& rots) {
  const Echelon e = echelon_of(rots);
  Relations r;
  for (std::size_t c = 0; c < 3; ++c) {
    const std::size_t k = 2 - c;  // the coordinate of column c
    if (e.pivot_row[c] < 0) continue;  // free
    const auto& row = e.rows[static_cast<std::size_t>(e.pivot_row[c])];
    r.follows[k] = -1;
    for (std::size_t c2 = c + 1; c2 < 3; ++c2)
      if (std::fabs(row[c2]) > 1e-9) {
        r.follows[k] = static_cast<int>(2 - c2);
        r.factor[k] = static_cast<float>(-row[c2]);
        break;
      }
  }
  return r;
}

// Symbols in the layout of the rule for the listing: "  0", the own letter
// of a free coordinate (" 2a" when another follows it with the factor 1/2),
// or the letter followed with the factor: "  a", " -a", " 2a".
std::array<std::string, 3> symbols_of(const Relations& r) {
  std::array<std::string, 3> s;
  for (std::size_t k = 0; k < 3; ++k) {
    const int f = r.follows[k];
    if (f < 0) {
      s[k] = "  0";
      continue;
    }
    const char l = static_cast<char>('a' + f);
    const float c = r.factor[k];
    s[k] = std::string(c == 2.0f ? " 2" : c < 0.0f ? " -" : "  ") + l;
  }
  // A factor of 1/2 is shown on the coordinate that is followed, so this pass must come after the
  // first one has written the own letters: y = 0.5x turns "  a", "  a" into " 2a", "  a".
  for (std::size_t k = 0; k < 3; ++k)
    if (r.follows[k] >= 0 && std::fabs(r.factor[k]) == 0.5f)
      s[static_cast<std::size_t>(r.follows[k])] = std::string(" 2") + static_cast<char>('a' + r.follows[k]);
  return s;
}

void list_position_header(int ipr, const symmetry::Point& x, int order) {
  runtime::Write_Record(ipr, "");
  runtime::Write_Record(ipr, runtime::Format_Text("(a,3f10.5)", {" => Atom Position:", x[0], x[1], x[2]}));
  if (order > 1) runtime::Write_Record(ipr, " => List of symmetry element of the stabilizer without identity:");
}

void list_operator(int ipr, int j, std::string_view text, std::string_view symbol,
                   const std::array<std::string, 3>& sym) {
  std::string line = runtime::Format_Text("(a,i2,a)", {"     Operator ", j, ": "});
  // Columns are 1-based. A line already past the column is not cut; the text is then appended
  // directly.
  auto at_column = [&](std::size_t col, std::string_view s) {
    if (line.size() < col - 1) line.resize(col - 1, ' ');
    line += s;
  };
  at_column(20, runtime::Trim_Right(text));
  at_column(55, runtime::Trim_Right(symbol));
  at_column(90, "  ssymb:");
  for (const auto& s : sym) line += "  " + s;
  runtime::Write_Record(ipr, line);
}

}  // namespace

const Beta_Relations& Last_Beta_Relations() { return last_beta; }
const std::array<std::string, 3>& Last_Code_Symbols() { return last_symbols; }

void get_atombet_ctr(const std::array<float, 3>& x, std::array<float, 6>& betas, const symmetry::SpaceGroup_Type& spg,
                     int& lcode, std::array<float, 6>& codes, const Site_Stabilizer* stabilizer, int ipr) {
  std::array<float, 6> n{}, m{};
  float sum = 0.0f;
  for (std::size_t k = 0; k < 6; ++k) {
    split(codes[k], n[k], m[k]);
    // Numbers are handed out before symmetry is applied. A component tied or fixed later leaves
    // its number unused, so lcode can end above the count of numbers that remain in the codes.
    if (n[k] < 1.0f && std::fabs(m[k]) > 0.01f) n[k] = static_cast<float>(++lcode);
    sum += std::fabs(codes[k]);
  }
  // Reset before the early return, so that an atom without beta codes does not leave the relations
  // of the previous atom behind. In that case betas and codes are returned unchanged.
  last_beta = Beta_Relations{};
  if (sum < 0.01f) return;

  const symmetry::Point xr = reduced(x);
  Site_Stabilizer own;
  if (!stabilizer) {
    own = stabilizer_of(xr, spg);
    stabilizer = &own;
  }
  // A symmetric test matrix with six different components, so that equalities and zeros in the sum
  // come from the operators. T starts as B, which is the identity's term, and the loop therefore
  // begins with the second operator.
  const double B[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  double T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T[i][j] = B[i][j];
  for (int s = 2; s <= stabilizer->order && s <= static_cast<int>(stabilizer->ops.size()); ++s) {
    const auto* op = operator_of(spg, stabilizer->ops[static_cast<std::size_t>(s - 1)]);
    if (!op) continue;
    double R[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) R[i][j] = op->Rotation(i + 1, j + 1);
    // Adds R B R^T. The sum over the whole stabilizer is invariant under it and so shows the
    // relations any betas on this site must obey; it is not divided by the order, as only ratios,
    // signs and zeros matter.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double t = 0.0;
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) t += R[i][k] * B[k][l] * R[j][l];
        T[i][j] += t;
      }
  }
  Beta_Relations& r = last_beta;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.total[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = static_cast<float>(T[i][j]);
  const int idx[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  // Scaling and rounding allow exact integer tests in beta_case. A threefold axis along z in
  // hexagonal axes sums to 46, 46, 33, 23, 0, 0; since 23000 is half of 46000, the pattern is
  // "aaca00".
  for (std::size_t k = 0; k < 6; ++k) r.ib[k] = std::lround(1000.0 * T[idx[k][0]][idx[k][1]]);

  const Beta_Case c = beta_case(r.ib);
  std::array<float, 6> N = n;
  if (c.letters) {
    r.letters = c.letters;
    // Tied values are taken from a copy of the input, so the result does not depend on the order
    // in which components are overwritten. Numbers likewise go from n to N.
    const std::array<float, 6> in = betas;
    for (int k = 0; k < 6; ++k) {
      const auto K = static_cast<std::size_t>(k);
      const char l = r.letters[K];
      r.multipliers[K] = structural_multiplier(r.letters, k, c);
      // For '0' this index is meaningless, so that letter must be handled before j is used.
      const auto j = static_cast<std::size_t>(l - 'a');
      if (l == '0') {
        betas[K] = 0.0f;
        N[K] = 0.0f;
      } else if (j != K) {
        betas[K] = r.multipliers[K] * in[j];
        N[K] = n[j];
      }
    }
  }
  // The size of the user's multiplier is replaced by the structural one; a component the user left
  // unrefined stays 0. With "aaca00", codes 21, 31, 41, 51, 61, 71 become 21, 21, 41, 20.5, 0, 0.
  for (std::size_t k = 0; k < 6; ++k) {
    if (std::fabs(m[k]) < 0.01f || (k >= 3 && r.letters[k] == '0'))
      codes[k] = 0.0f;
    else
      codes[k] = sign_of(r.multipliers[k]) * (10.0f * std::fabs(N[k]) + std::fabs(r.multipliers[k]));
  }
  if (ipr > 0) list_betas(ipr, codes);
}

void Get_atompos_ctr(const std::array<float, 3>& x, const symmetry::SpaceGroup_Type& spg, int& lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer* stabilizer, int ipr) {
  const symmetry::Point xr = reduced(x);
  Site_Stabilizer own;
  if (!stabilizer) {
    own = stabilizer_of(xr, spg);
    stabilizer = &own;
  }
  std::array<float, 3> n{}, m{};
  for (std::size_t k = 0; k < 3; ++k) {
    split(codes[k], n[k], m[k]);
    if (n[k] == 0.0f && std::fabs(m[k]) > 0.001f) n[k] = static_cast<float>(++lcode);
  }
  auto& sym = last_symbols;
  // These starting letters are in none of the keep lists below, so the first operator replaces
  // them. Unlike the beta routine there is no early exit: the symbols are worked out even when all
  // the codes are zero.
  sym = {"  x", "  y", "  z"};
  // Clamped because the loops below index ops directly up to this order.
  const int order = std::min(stabilizer->order, static_cast<int>(stabilizer->ops.size()));
  if (ipr > 0) list_position_header(ipr, xr, order);
  if (order <= 1) {
    sym = {"  a", "  b", "  c"};
  } else {
    for (int s = 2; s <= order; ++s) {
      const auto* op = operator_of(spg, stabilizer->ops[static_cast<std::size_t>(s - 1)]);
      if (!op) continue;
      // The location in the geometric symbol depends on the full translation, so the stabilizer's
      // translation is added to the operator's own before the triplet is written.
      const auto& att = stabilizer->translations[static_cast<std::size_t>(s - 1)];
      const math3d::Vector3<float> t{op->Translation[0] + att[0], op->Translation[1] + att[1],
                                     op->Translation[2] + att[2]};
      std::string text(40, ' '), symbol(40, ' ');
      symmetry::Write_SymOp_Triplet(op->Rotation, t, runtime::Text_Ref(text));
      symmetry::Make_Text_SymOp_Symbol(runtime::Trim_Right(text), runtime::Text_Ref(symbol));
      std::string_view loc = runtime::Trim_Right(symbol);
      bool at_point = false;
      // A symbol with a semicolon also names a point. If that point is the atom's position, all
      // three coordinates are fixed; otherwise only the part before the semicolon is used for the
      // location.
      if (const std::size_t semi = loc.find(';'); semi != std::string_view::npos) {
        math3d::Matrix3<int> rot;
        math3d::Vector3<float> p{};
        symmetry::Read_SymOp_String(loc.substr(semi + 1), 1, rot, &p, false);
        if (std::fabs(xr[0] - p[0]) + std::fabs(xr[1] - p[1]) + std::fabs(xr[2] - p[2]) < 0.001f) {
          sym = {"  0", "  0", "  0"};
          at_point = true;
        } else {
          loc = loc.substr(0, semi);
        }
      }
      if (!at_point) {
        const auto comps = location_components(loc);
        // Symbols that a later operator must not overwrite, by coordinate. An operator may still
        // fix a coordinate: "x,0,z" followed by "0,y,z" gives first a, 0, c and then 0, 0, c,
        // since "  0" is in every list and a kept zero is never freed.
        static const std::string_view keep1[] = {"  0", "  a"};
        static const std::string_view keep2[] = {"  0", "  a", "  b", " -a", " 2a"};
        static const std::string_view keep3[] = {"  0", "  a", "  b", "  c", " 2a", " 2b", " -a", " -b"};
        auto kept = [&](int k) {
          auto in = [&](auto const& list) {
            for (auto v : list)
              if (sym[static_cast<std::size_t>(k)] == v) return true;
            return false;
          };
          return k == 0 ? in(keep1) : k == 1 ? in(keep2) : in(keep3);
        };
        for (int k = 0; k < 3; ++k) {
          const std::string code = component_code(comps[static_cast<std::size_t>(k)]);
          auto& s = sym[static_cast<std::size_t>(k)];
          if (code.empty())
            s = "  0";
          else if (!kept(k))
            s = right_adjusted3(code);
        }
        // Must be done before the next operator is read, because the keep lists are written with
        // a, b and c.
        for (auto& s : sym) {
          char& l = s[2];
          if (l == 'x') l = 'a';
          if (l == 'y') l = 'b';
          if (l == 'z') l = 'c';
        }
      }
      if (ipr > 0) list_operator(ipr, s, text, symbol, sym);
    }
  }

  const std::vector<Rot> rots = rotations_of(spg, *stabilizer, order);
  // The relations are tried on copies, so that the fallback starts from the user's own numbers and
  // multipliers.
  std::array<float, 3> n1 = n, m1 = m;
  apply_symbol_relations(sym, n1, m1);
  if (symbol_relations_hold(sym, rots)) {
    n = n1;
    m = m1;
  } else {
    // The symbols lost a relation (an equivalent position such as x,y,y or
    // 2x,x,1/2 of a hexagonal group): the relations of the fixed subspace.
    const Relations r = relations_of(rots);
    // A followed coordinate is free and follows itself, so this loop never changes the n and m it
    // copies from, and updating in place is independent of the order.
    for (std::size_t k = 0; k < 3; ++k) {
      const int f = r.follows[k];
      if (f < 0) {
        n[k] = m[k] = 0.0f;
      } else if (f != static_cast<int>(k)) {
        n[k] = n[static_cast<std::size_t>(f)];
        m[k] = r.factor[k] * m[static_cast<std::size_t>(f)];
      }
    }
    // Replaces the symbols that failed the check, so that the listing and Last_Code_Symbols agree
    // with the codes actually returned.
    sym = symbols_of(r);
  }
  // Unlike the betas, positions keep the size of the user's multiplier, scaled by the relation:
  // with x coded 21, y = -x becomes -21 and y = 2x becomes 22.
  for (std::size_t k = 0; k < 3; ++k)
    codes[k] = std::fabs(m[k]) < 0.001f ? 0.0f : sign_of(m[k]) * (10.0f * n[k] + std::fabs(m[k]));
  if (ipr > 0) {
    runtime::Write_Record(ipr, runtime::Format_Text("(a,3f10.4)", {"     Codes positions: ", codes[0], codes[1], codes[2]}));
    runtime::Write_Record(ipr, "     Codes   string : ( " + sym[0] + sym[1] + sym[2] + " )");
  }
}

}  // namespace qv::control_file
