/*
 * Turns a Hermann-Mauguin symbol into its reduced operators by rule. Decode_HM_Symbol splits the
 * text into items by symmetry direction, picks the crystal system from where 3, 4 and 6 stand,
 * checks the items, then hands them to one builder per system, which fills a Decoded with
 * operators and the inversion state. The builders write a few generators and multiply out the rest
 * with followed_by, so translations may leave the unit interval until
 * Reduce_Generator_Translations runs last. Items and errors are also published through the
 * module's thread-local state, which the next decoding on the same thread overwrites.
 */
#include "library/spacegroups/hm_symbol.h"

#include <algorithm>
#include <cmath>

#include "library/math/array_utilities.h"
#include "library/text/text_basics.h"
#include "library/core/views.h"
#include "library/spacegroups/hall_symbol.h"
#include "library/spacegroups/seitz_twelfths.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/vocabulary.h"

namespace qv::symmetry {

namespace {

using M3 = math3d::Matrix3<int>;
using V3 = math3d::Vector3<float>;

// The largest set built here: a cubic symbol with three directions gives 12 operators and doubles
// them to 24. Decoded::ops and the caller's arrays both depend on this bound.
constexpr int Max_Ops = 24;
constexpr float Tol = 0.0002f;  // sums of translations against 0, 1/2 and 1

// The values leave Decode_HM_Symbol as the system number, and value minus one indexes
// Crystal_Family_Letters, so the order is part of the interface.
enum System : int { Triclinic = 1, Monoclinic, Orthorhombic, Tetragonal, Trigonal, Hexagonal, Cubic };

// The rotations the symbols are built from.
constexpr M3 Two_X = twelfths::rotation_of("x,-y,-z");
constexpr M3 Two_Y = twelfths::rotation_of("-x,y,-z");
constexpr M3 Two_Z = twelfths::rotation_of("-x,-y,z");
constexpr M3 Mirror_X = twelfths::rotation_of("-x,y,z");
constexpr M3 Mirror_Y = twelfths::rotation_of("x,-y,z");
constexpr M3 Mirror_Z = twelfths::rotation_of("x,y,-z");
constexpr M3 Four_Z = twelfths::rotation_of("-y,x,z");
constexpr M3 Minus_Four_Z = twelfths::rotation_of("y,-x,-z");
constexpr M3 Two_XY = twelfths::rotation_of("y,x,-z");     // about a+b
constexpr M3 Two_XmY = twelfths::rotation_of("-y,-x,-z");  // about a-b
constexpr M3 Mirror_XY = twelfths::rotation_of("-y,-x,z");  // normal a+b
constexpr M3 Mirror_XmY = twelfths::rotation_of("y,x,z");   // normal a-b
constexpr M3 Three_Z = twelfths::rotation_of("-y,x-y,z");
constexpr M3 Three_Z2 = twelfths::rotation_of("-x+y,-x,z");
constexpr M3 Six_Z = twelfths::rotation_of("x-y,x,z");
constexpr M3 Three_Body = twelfths::rotation_of("y,z,x");
constexpr M3 Three_Body2 = twelfths::rotation_of("z,x,y");

struct Op {
  M3 r = M3::identity();
  V3 t{0.0f, 0.0f, 0.0f};
};

// R followed by G: rotation G R, translation G t_R + t_G.
Op followed_by(const Op& r, const Op& g) {
  const Symmetry_Operator_Type c = SymOp_Product({g.r, g.t}, {r.r, r.t});
  return {c.Rotation, c.Translation};
}

bool near(float a, float b) { return std::fabs(a - b) <= Tol; }

// Cyclic steps over directions 1..3: next_dir gives 2, 3, 1 and prev_dir gives 3, 1, 2 for d = 1,
// 2, 3.
int next_dir(int d) { return d % 3 + 1; }
int prev_dir(int d) { return (d + 1) % 3 + 1; }

bool is_rotation_char(char c) { return c >= '1' && c <= '6'; }
bool is_plane_letter(char c) {
  return c == 'A' || c == 'B' || c == 'C' || c == 'D' || c == 'M' || c == 'N';
}

// Item s (1..4) of direction d (1..3) of a 3 x 4 column-major array.
struct Items {
  // Columns are stored first, as in HM_Symbol_Items, while access stays 1-based as (direction,
  // item).
  char c[4][3];
  char operator()(int d, int s) const { return c[s - 1][d - 1]; }
  char& operator()(int d, int s) { return c[s - 1][d - 1]; }
};

const char CR = '\r';

// Checks 1 to 4; false with Symmetry_Error_State set at the first failure.
bool check_items(const Items& it) {
  // Character checks run over the whole array first, so the later loops can assume that the items
  // come from HM_Item_Characters. A 5 in second place passes unless it follows "-", which lets the
  // screw 65 through.
  for (int d = 1; d <= 3; ++d)
    for (int s = 1; s <= 4; ++s) {
      const char c = it(d, s);
      if (HM_Item_Characters.find(c) == std::string_view::npos) {
        lib::Set_Error(Symmetry_Error_State, std::string(" The symbol: ") + c + " is not allowed");
        return false;
      }
      // "-5" is a fivefold rotoinversion, no less fivefold than "5".
      if (c == '5' && (s == 1 || (s == 2 && it(d, 1) == '-'))) {
        lib::Set_Error(Symmetry_Error_State, " The fivefold axis is not allowed");
        return false;
      }
    }
  for (int d = 1; d <= 3; ++d)
    for (int s = 1; s <= 3; ++s) {
      const char c = it(d, s);
      // Blanks pad short directions and so repeat freely; other characters are compared with the
      // items after them in the same direction, not just with the neighbour.
      if (c == ' ') continue;
      bool repeated = false;
      for (int q = s + 1; q <= 4; ++q) repeated = repeated || it(d, q) == c;
      if (repeated) {
        lib::Set_Error(Symmetry_Error_State,
                       std::string(" The symbol: ") + c + " has been repeated within the same symmetry direction");
        return false;
      }
      // s stops at 3 so that s + 1 stays inside the four items. The slash of "21/c" stands between
      // 1 and C, so neither adjacency rule applies to it.
      const char n = it(d, s + 1);
      if (is_rotation_char(c) && is_plane_letter(n)) {
        lib::Set_Error(Symmetry_Error_State, std::string(" A rotation axis cannot be immediately followed by a plane") +
                                                 CR + " within the same symmetry direction");
        return false;
      }
      if (is_plane_letter(c) && is_rotation_char(n)) {
        lib::Set_Error(Symmetry_Error_State,
                       std::string(" A mirror plane cannot be immediately followed by a rotation axis") + CR +
                           " within the same symmetry direction");
        return false;
      }
    }
  for (int d = 1; d <= 3; ++d) {
    int planes = 0;
    for (int s = 1; s <= 4; ++s) planes += is_plane_letter(it(d, s));
    if (planes > 1) {
      lib::Set_Error(Symmetry_Error_State, " There is more than one plane within the same symmetry direction");
      return false;
    }
  }
  for (int d = 1; d <= 3; ++d) {
    int rotations = 0;
    for (int s = 1; s <= 4; ++s) rotations += is_rotation_char(it(d, s));
    const char a = it(d, 1), b = it(d, 2);
    // A plain character comparison covers two cases. In "12" the first digit is the smaller, and
    // "-" sorts below the digits, so "-42" is refused as well; "-3" holds a single rotation
    // character and passes.
    if (rotations >= 2 && static_cast<unsigned char>(a) < static_cast<unsigned char>(b)) {
      lib::Set_Error(Symmetry_Error_State, std::string(" Screw axis: ") + a + " " + b + " not allowed");
      return false;
    }
  }
  return true;
}

// ---- translations of the operators, per crystal system --------------------

// Letter and screw rules of direction d on translation t.
void letter_rule(const Items& it, int d, V3& t) {
  // Components are set, not added, so a letter and a screw that both name the same component still
  // give one half. N in direction 1 sets y and z. M and D change nothing here; the builders that
  // use D handle it themselves.
  for (int s = 1; s <= 4; ++s) {
    switch (it(d, s)) {
      case 'A': t[0] = 0.5f; break;
      case 'B': t[1] = 0.5f; break;
      case 'C': t[2] = 0.5f; break;
      case 'N':
        for (int k = 1; k <= 3; ++k)
          if (k != d) t[static_cast<std::size_t>(k - 1)] = 0.5f;
        break;
      default: break;
    }
  }
}

void screw_rule(const Items& it, int d, V3& t) {
  if (it(d, 1) == '2' && it(d, 2) == '1') t[static_cast<std::size_t>(d - 1)] = 0.5f;
}

// Starts as the identity alone without a centre, which is already the complete answer for "P 1".
// The parser clears inversion as soon as it meets a slash, so a builder may receive it as 0.
struct Decoded {
  Op ops[Max_Ops];
  int n = 1;
  int inversion = 1;  // 0: a centre of symmetry at the origin
};

// Expects the rewritten items, with the unique direction standing apart from the 1s. Axis and
// plane of that direction share one operator: "P 21/c" takes Two_Y, y = 1/2 from the screw and z =
// 1/2 from the letter, giving -x,y+1/2,-z+1/2. The slash has already recorded the centre.
void monoclinic(const Items& it, Decoded& g) {
  g.n = 2;
  int u = 0;
  if (it(3, 1) != '1') {
    u = 3;
  } else if (it(2, 1) != '1') {
    u = 2;
  } else if (it(1, 1) != '1') {
    u = 1;
  }
  Op& op = g.ops[1];
  if (u == 0) {
    op.r = M3::identity();
  } else {
    static constexpr M3 twofold[3] = {Two_X, Two_Y, Two_Z};
    static constexpr M3 mirror[3] = {Mirror_X, Mirror_Y, Mirror_Z};
    op.r = it(u, 1) == '2' ? twofold[u - 1] : mirror[u - 1];
  }
  for (int d = 1; d <= 3; ++d) {
    screw_rule(it, d, op.t);
    letter_rule(it, d, op.t);
  }
}

void orthorhombic(const Items& it, char lattice, Decoded& g) {
  g.n = 4;
  static constexpr M3 twofold[3] = {Two_X, Two_Y, Two_Z};
  static constexpr M3 mirror[3] = {Mirror_X, Mirror_Y, Mirror_Z};
  // Without a 2 in first place the symbol is of the mmm kind, hence centric. Its mirrors are then
  // stored as the two-folds along their normals, since a mirror times the inversion is that
  // two-fold and a half translation equals its own negative modulo 1.
  const bool some_two = it(1, 1) == '2' || it(2, 1) == '2' || it(3, 1) == '2';
  for (int d = 1; d <= 3; ++d)
    g.ops[d].r = (!some_two || it(d, 1) == '2') ? twofold[d - 1] : mirror[d - 1];
  if (!some_two) g.inversion = 0;

  // Letters, screws and d-glides.
  bool d_glide = false;
  for (int d = 1; d <= 3; ++d) {
    V3& t = g.ops[d].t;
    screw_rule(it, d, t);
    letter_rule(it, d, t);
    // "F d d d" gets quarters only in the plane of the glide, (0,1/4,1/4) for direction 1. "F d d
    // 2", which has no centre, gets (1/4,1/4,1/4) for both glide operators. The function returns
    // after this because the half-translation sums below don't fit quarters.
    for (int s = 1; s <= 4; ++s) {
      if (it(d, s) != 'D') continue;
      d_glide = true;
      for (int k = 1; k <= 3; ++k)
        if ((g.inversion == 1 && some_two) || k != d) t[static_cast<std::size_t>(k - 1)] = 0.25f;
    }
  }
  if (d_glide) return;
  // Both indices are 1-based and k counts the identity, so the operator of direction d is t(d + 1,
  // ...).
  auto t = [&](int k, int c) -> float& { return g.ops[k - 1].t[static_cast<std::size_t>(c - 1)]; };

  if (g.inversion == 0) {
    // The origin on the centre: sums of the glide components, then a
    // quarter shift for the centred lattices with mirrors.
    auto wrap = [](float v) { return near(v, 1.0f) ? 0.0f : v; };
    // The product of two of the two-folds must be the third, which fixes the component along each
    // axis from the other two operators. For "P n m a" the letters give (0,1/2,1/2), (0,0,0) and
    // (1/2,0,0); the sums complete them to (1/2,1/2,1/2), (0,1/2,0) and (1/2,0,1/2). A half left
    // by a 21 on these components is replaced.
    t(2, 1) = wrap(t(3, 1) + t(4, 1));
    t(3, 2) = wrap(t(4, 2) + t(2, 2));
    t(4, 3) = wrap(t(2, 3) + t(3, 3));
    if (lattice == 'P' || lattice == 'F') return;
    int flags[4] = {0, 0, 0, 0};
    for (int d = 1; d <= 3; ++d)
      for (int s = 1; s <= 4; ++s)
        if (it(d, s) == 'M') flags[d] = 1;
    const int m = flags[1] + flags[2] + flags[3];
    V3 shift{0.25f, 0.25f, 0.25f};
    bool apply_shift = false;
    if (lattice == 'I' || lattice == 'R') {
      apply_shift = lattice == 'I' ? m == 2 : (m == 1 || m == 2);
    } else {
      // The direction of the centred face takes no shift along itself. In "C m c a" only direction
      // 1 has an M and direction 3 has none, so the shift is (1/4,1/4,0); in "C m c m" direction 3
      // has an M and nothing moves.
      const int dir = lattice == 'A' ? 1 : lattice == 'B' ? 2 : 3;
      if ((m == 1 || m == 2) && flags[dir] == 0) {
        apply_shift = true;
        shift[static_cast<std::size_t>(dir - 1)] = 0.0f;
      }
    }
    if (!apply_shift) return;
    for (int k = 2; k <= 4; ++k) {
      // Moving the origin by s changes a translation by s - R s. With s = (1/4,1/4,0), the
      // two-fold along x gains (0,1/2,0). The folding below leaves an exact 1 in place, which the
      // final reduction brings to 0.
      const V3 rs = Apply_SymOp_To_Point({g.ops[k - 1].r, {}}, shift);
      for (int c = 1; c <= 3; ++c) {
        float v = t(k, c) + (shift[static_cast<std::size_t>(c - 1)] - rs[static_cast<std::size_t>(c - 1)]);
        if (v > 1.0f) v -= 1.0f;
        if (v < 0.0f) v += 1.0f;
        t(k, c) = v;
      }
    }
    return;
  }

  const bool all_rotations = it(1, 1) == '2' && it(2, 1) == '2' && it(3, 1) == '2';
  if (all_rotations) {
    // 222: the screws decide where the axes meet.
    float sigma[4] = {0.0f, t(2, 1), t(3, 2), t(4, 3)};
    const float total = sigma[1] + sigma[2] + sigma[3];
    if (near(total, 1.5f)) {
      for (int d = 1; d <= 3; ++d) t(d + 1, next_dir(d)) = 0.5f;
    } else if (near(total, 1.0f)) {
      // d ends as the direction without a screw. For "P 21 21 2" it is 3, and operators 2 and 3
      // both become (1/2,1/2,0).
      int d = 1;
      for (int k = 1; k <= 3; ++k)
        if (near(sigma[k], 0.0f)) d = k;
      t(next_dir(d) + 1, prev_dir(d)) = 0.5f;
      t(prev_dir(d) + 1, next_dir(d)) = 0.5f;
    } else if (near(total, 0.5f)) {
      // Here d is the only screw direction. For "P 2 2 21" it is 3, and operator 3 gains z = 1/2
      // to match operator 4.
      int d = 1;
      for (int k = 1; k <= 3; ++k)
        if (!near(sigma[k], 0.0f)) d = k;
      t(prev_dir(d) + 1, d) = 0.5f;
    }
    return;
  }

  // mm2: components whose sum over the three operators is a half.
  int r = 0;
  for (int d = 1; d <= 3; ++d)
    if (it(d, 1) == '2') r = d;
  const bool m_then_n = (it(1, 1) == 'M' && it(2, 1) == 'N') || (it(2, 1) == 'M' && it(3, 1) == 'N') ||
                        (it(3, 1) == 'M' && it(1, 1) == 'N');
  // The three operators multiply to the identity, so each component must sum to a whole number. "P
  // n a 21" starts with x and y sums of 1/2; setting both plane operators to 1/2 there gives
  // (1/2,1/2,1/2) and (1/2,1/2,0) beside the axis (0,0,1/2).
  float sums[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  for (int i = 1; i <= 3; ++i) sums[i] = t(2, i) + t(3, i) + t(4, i);
  for (int i = 1; i <= 3; ++i) {
    if (near(sums[i], 0.0f) || near(sums[i], 1.0f)) continue;
    if (m_then_n) {
      // An M followed cyclically by an N leaves the mirror through the origin, and another
      // operator takes the half. In "P m n 21" the x sum is 1/2 and the axis operator becomes
      // (1/2,0,1/2).
      t(prev_dir(i) + 1, i) = 0.5f;
    } else {
      for (int d = 1; d <= 3; ++d)
        if (d != r) t(d + 1, i) = 0.5f;
    }
  }
}

// Operators 1 to 4 are the powers of a four-fold or -4 along z; three directions add a second
// generator that doubles them to 8. Most of the work is choosing the x and y translation of the
// four-fold so that the axes and the centre fit together.
void tetragonal(const Items& it, char lattice, int n_dirs, Decoded& g) {
  g.n = n_dirs == 3 ? 8 : 4;
  const bool bar = it(1, 1) == '-';
  Op& op2 = g.ops[1];
  op2.r = bar ? Minus_Four_Z : Four_Z;
  const char c2 = it(1, 2);
  if (!bar) {
    V3& t = op2.t;
    // The position of N depends on the screw digit: "4/n" has it as item 3, "42/n" as item 4.
    const bool a = it(1, 3) == 'N';
    const bool b = it(1, 4) == 'N';
    const bool centred_i = lattice == 'I';
    if (c2 == '1') t[2] = 0.25f;
    if (c2 == '2') t[2] = 0.5f;
    if (c2 == '3') t[2] = 0.75f;
    int line = 1;
    if (a) {
      t[0] = 0.5f;
      line = b ? 4 : 5;
    } else if (b) {
      if (n_dirs == 3) t[0] = 0.5f;
      line = 4;
    } else {
      line = 5;
    }
    // Each state moves to a higher number or finishes, so the loop ends. "I 41" passes 5, 6, 7 and
    // 8 and gets (0,1/2,1/4). "I 41/a m d" goes from 5 to 7 and stops with (1/4,3/4,1/4), while "I
    // 41/a", with one direction, swaps x and y to (3/4,1/4,1/4). "P 42/n" passes 4, 6 and 8 and
    // gets (0,1/2,1/2).
    for (bool done = false; !done;) {
      switch (line) {
        case 4:
          line = n_dirs != 1 ? 5 : 6;
          break;
        case 5:
          if (c2 == '1')
            line = (g.inversion == 1 && centred_i) ? 6 : 7;
          else
            line = 8;
          break;
        case 6:
          t[1] = 0.5f;
          line = c2 == '1' ? 7 : 8;
          break;
        case 7:
          if (g.inversion == 0 && centred_i) {
            t[0] = 0.25f;
            t[1] = 0.75f;
            if (n_dirs == 1) {
              t[0] = 0.75f;
              t[1] = 0.25f;
            }
            done = true;
          } else {
            line = 8;
          }
          break;
        default:  // 8
          if (it(2, 2) == '1' || (!b && it(2, 1) == 'N' && it(3, 1) == 'M')) {
            t[0] = 0.5f;
            t[1] = 0.5f;
          }
          done = true;
          break;
      }
    }
  }
  // Square and cube of operator 2; op2 refers to g.ops[1], so its translation has to be final by
  // now. For "P 41" the z parts become 1/4, 1/2 and 3/4.
  g.ops[2] = followed_by(g.ops[1], op2);
  g.ops[3] = followed_by(g.ops[2], op2);
  if (g.n == 4) return;

  Op gen;
  auto from_direction_2 = [&] {
    switch (it(2, 1)) {
      case 'C': gen.t = {0.0f, 0.0f, 0.5f}; break;
      case 'N': gen.t = {0.5f, 0.5f, 0.5f}; break;
      case 'B': gen.t = {0.5f, 0.5f, 0.0f}; break;
      default: break;
    }
  };
  if (g.inversion == 0) {
    gen.r = Mirror_X;
    from_direction_2();
    // Added rather than set, because the letter may already have put a half on x. "P 4/n b m"
    // reaches x = 1, which the final reduction turns into 0, leaving (0,1/2,0).
    if (it(1, 3) == 'N' || it(1, 4) == 'N') gen.t[0] += 0.5f;
  } else if (it(2, 1) == '2' && it(3, 1) == '2') {
    gen.r = Two_XY;
    // Only symbols such as "P 41 2 2" need a height on the diagonal two-fold: 3/4 for 41, 1/4 for
    // 43. With a 21 in direction 2 the shift already given to the four-fold makes it unnecessary.
    if (it(2, 2) == ' ' && lattice != 'I' && c2 != ' ') {
      if (c2 == '1') gen.t[2] = 0.75f;
      if (c2 == '2') gen.t[2] = 0.5f;
      if (c2 == '3') gen.t[2] = 0.25f;
    }
  } else if (it(2, 1) == '2') {
    gen.r = Two_X;
    if (it(3, 1) == 'C') gen.t[2] = 0.5f;
    if (it(3, 1) == 'D') {
      gen.t[2] = 0.25f;
      gen.t[1] = 0.5f;
    }
    if (it(2, 2) == '1') {
      gen.t[0] = 0.5f;
      gen.t[1] = 0.5f;
    }
  } else {
    gen.r = Mirror_X;
    from_direction_2();
  }
  // The second generator is not a power of operator 2, so multiplying the first four by it gives
  // four new operators in the same order.
  for (int k = 0; k < 4; ++k) g.ops[4 + k] = followed_by(g.ops[k], gen);
}

// The second generator of the trigonal and hexagonal symbols with two or
// three directions, with its translation (tau: the screw of operator 2).
Op hexagonal_generator(const Items& it, float tau) {
  Op gen;
  if (it(2, 1) == '1') {
    if (it(3, 1) == '2') {
      gen.r = Two_XmY;
      // Twice the screw height, folded back by one turn: tau = 1/3 gives 2/3 for "P 31 1 2", and
      // tau = 2/3 gives 4/3, then 1/3, for "P 32 1 2".
      float z = 2.0f * tau;
      if (z > 1.0f + Tol) z -= 1.0f;
      gen.t[2] = z;
    } else {
      gen.r = Mirror_XmY;
      if (it(3, 1) == 'C') gen.t[2] = 0.5f;
    }
  } else if (it(2, 1) == '2') {
    gen.r = Two_XY;
    // A 31 or 32 with the two-fold in direction 2 keeps it at height 0, while the six-fold screws
    // need 2 tau: "P 61 2 2" gives y,x,-z+1/3.
    const bool threefold_screw = it(1, 1) == '3' && (it(1, 2) == '1' || it(1, 2) == '2');
    gen.t[2] = threefold_screw ? 0.0f : 2.0f * tau;
  } else {
    gen.r = Mirror_XY;
    if (it(2, 1) == 'C') gen.t[2] = 0.5f;
  }
  return gen;
}

void trigonal(const Items& it, int n_dirs, Decoded& g) {
  g.n = n_dirs == 1 ? 3 : 6;
  // -3 is the plain three-fold combined with a centre at the origin, so the rotation stays Three_Z
  // and only the inversion state changes.
  if (it(1, 1) == '-' && it(1, 2) == '3') g.inversion = 0;
  Op& op2 = g.ops[1];
  op2.r = Three_Z;
  if (it(1, 2) == '1') op2.t[2] = 1.0f / 3.0f;
  if (it(1, 2) == '2') op2.t[2] = 2.0f / 3.0f;
  g.ops[2] = followed_by(op2, op2);
  if (g.n == 3) return;
  const Op gen = hexagonal_generator(it, op2.t[2]);
  for (int k = 0; k < 3; ++k) g.ops[3 + k] = followed_by(g.ops[k], gen);
}

void hexagonal(const Items& it, int n_dirs, Decoded& g) {
  g.n = n_dirs == 1 ? 6 : 12;
  if (it(1, 1) == '-') {
    g.ops[1].r = Three_Z;
    g.ops[2].r = Three_Z2;
    // -6 is built as a three-fold with a mirror across it. A c glide in either further direction
    // lifts that mirror to -z+1/2, as in "P -6 c 2".
    const bool c_glide = it(2, 1) == 'C' || it(3, 1) == 'C';
    const Op mirror{Mirror_Z, {0.0f, 0.0f, c_glide ? 0.5f : 0.0f}};
    for (int k = 0; k < 3; ++k) g.ops[3 + k] = followed_by(g.ops[k], mirror);
  } else {
    Op& op2 = g.ops[1];
    op2.r = Six_Z;
    const char k = it(1, 2);
    // The screw digit counts sixths of the cell along z, so 63 gives 3/6. A slash or blank in this
    // place leaves the translation at 0.
    if (k >= '1' && k <= '5') op2.t[2] = static_cast<float>(k - '0') / 6.0f;
    for (int p = 2; p < 6; ++p) g.ops[p] = followed_by(g.ops[p - 1], op2);
  }
  if (g.n == 6) return;
  const Op gen = hexagonal_generator(it, g.ops[1].t[2]);
  for (int k = 0; k < 6; ++k) g.ops[6 + k] = followed_by(g.ops[k], gen);
}

void cubic(const Items& it, char lattice, int n_dirs, Decoded& g) {
  g.n = n_dirs == 3 ? 24 : 12;
  const char first = it(1, 1);
  // A plane letter in front, as in "F d -3 m", makes the group centric. After 2, 4 or - the state
  // set by the parser stands, so "2/m" in front remains centric.
  if (first != '2' && first != '4' && first != '-') g.inversion = 0;
  g.ops[1].r = Two_X;
  g.ops[2].r = Two_Y;
  g.ops[3].r = Two_Z;
  const float glide = first == 'N' ? 0.5f : first == 'D' ? 0.25f : 0.0f;
  if (glide > 0.0f)
    for (int k = 1; k <= 3; ++k)
      for (int c = 1; c <= 3; ++c)
        if (c != k) g.ops[k].t[static_cast<std::size_t>(c - 1)] = glide;
  const char c2 = it(1, 2);
  const char c3 = it(3, 1);
  // These symbols need screw two-folds that do not intersect: "P 21 3" and "P a -3" get
  // x+1/2,-y+1/2,-z as operator 2. The F lattice keeps the plain axes.
  if (lattice != 'F' && (first == 'A' || c3 == 'D' || c2 == '1' || c2 == '3')) {
    g.ops[1].t[0] = g.ops[1].t[1] = 0.5f;
    g.ops[2].t[1] = g.ops[2].t[2] = 0.5f;
    g.ops[3].t[0] = g.ops[3].t[2] = 0.5f;
  }
  Op t1, t2;
  t1.r = Three_Body;
  t2.r = Three_Body2;
  // Each of the four operators is followed by both body-diagonal rotations, so 4, 8 and 12
  // operators are reached with the two-folds first.
  for (int k = 0; k < 4; ++k) {
    g.ops[4 + k] = followed_by(g.ops[k], t1);
    g.ops[8 + k] = followed_by(g.ops[k], t2);
  }
  if (g.n == 12) return;
  Op gen;
  gen.r = c3 == '2' ? Two_XY : Mirror_XmY;
  V3& t = gen.t;
  // The quarter rules come after the half rules and overwrite them. "P 41 3 2" ends with
  // (3/4,1/4,1/4), and "P 43 3 2" and "I 41 3 2" with (1/4,3/4,3/4).
  const bool quarter = c3 == 'D' || c2 == '1' || c2 == '3';
  if (c3 == 'C') t[2] = 0.5f;
  if (c3 == 'N' || c2 == '2') t[0] = t[1] = 0.5f;
  if (quarter) t[0] = t[1] = 0.25f;
  if (c3 == 'N' || c2 == '2') t[2] = 0.5f;
  if (quarter) {
    t[2] = 0.25f;
    if (c2 == '1' && lattice == 'P') t[0] = 0.75f;
    if ((c2 == '1' && lattice == 'I') || (c2 == '3' && lattice == 'P')) t[1] = t[2] = 0.75f;
  }
  for (int k = 0; k < 12; ++k) g.ops[12 + k] = followed_by(g.ops[k], gen);
}

}  // namespace

void Check_HM_Symbol(lib::Matrix_View<const char> items) {
  Reset_Symmetry_Error();
  if (items.rows() < 3 || items.cols() < 4) {
    lib::Set_Error(Symmetry_Error_State, " HM symbol: the items must form a 3 x 4 array");
    return;
  }
  Items it;
  for (int d = 1; d <= 3; ++d)
    for (int s = 1; s <= 4; ++s) it(d, s) = items(d, s);
  // The returned flag isn't needed: callers read the outcome from Symmetry_Error_State.
  check_items(it);
}

void Reduce_Generator_Translations(int n, int inversion_state, std::span<math3d::Vector3<float>> translations,
                                   int* centring_code) {
  const int m = lib::cut_count(n, translations.size());
  for (int k = 0; k < m; ++k) {
    math3d::Vector3<float>& t = translations[static_cast<std::size_t>(k)];
    math::Reduce_Modulo_Lattice(t, t);  // element by element: in place is safe
  }
  // State 0, a centre at the origin, becomes code 2, and state 1 becomes code 1.
  if (centring_code != nullptr) *centring_code = 2 - inversion_state;
}

void Decode_HM_Symbol(int& system, int& centring_code, int& lattice_type, int& n_ops,
                      std::span<math3d::Matrix3<int>> rotations,
                      std::span<math3d::Vector3<float>> translations, runtime::Text_Ref lattice_symbol,
                      std::string_view symbol) {
  Reset_Symmetry_Error();
  // Set before the first test, so that early returns leave one operator and lattice type 0.
  n_ops = 1;
  lattice_type = 0;
  if (rotations.size() < static_cast<std::size_t>(Max_Ops) || translations.size() < static_cast<std::size_t>(Max_Ops)) {
    lib::Set_Error(Symmetry_Error_State, " HM symbol: the operator arrays hold fewer than 24 operators");
    return;
  }
  for (int k = 0; k < Max_Ops; ++k) {
    rotations[static_cast<std::size_t>(k)] = k == 0 ? M3::identity() : M3{};
    translations[static_cast<std::size_t>(k)] = {0.0f, 0.0f, 0.0f};
  }
  Items it;
  for (int d = 1; d <= 3; ++d)
    for (int s = 1; s <= 4; ++s) it(d, s) = ' ';
  Decoded g;

  HM_Symbol_Work = runtime::Adjust_Left(symbol);
  text::Upper_Case_In_Place(HM_Symbol_Work.ref());
  const int length = HM_Symbol_Work.trimmed_length();
  auto sync_items = [&] {
    for (int d = 1; d <= 3; ++d)
      for (int s = 1; s <= 4; ++s) HM_Symbol_Items[s - 1][d - 1] = it(d, s);
  };
  // Publishes blanks first, so that items of an earlier symbol don't remain visible.
  sync_items();

  // The lattice letter, then groups of items separated by blanks. A symbol
  // of a lattice letter alone (or blank) names no group.
  const char letter = length > 0 ? HM_Symbol_Work(1) : ' ';
  const std::size_t li = HM_Lattice_Letters.find(letter);
  int n_dirs = 0;
  if (letter != ' ' && li != std::string_view::npos) {
    int item = 0;
    bool open = false;
    for (int q = 2; q <= length; ++q) {
      const char c = HM_Symbol_Work(q);
      if (c == ' ') {
        item = 0;
        open = false;
        continue;
      }
      if (!open) {
        // Both counters stop at their limits to stay inside the array: further groups keep writing
        // to direction 3, and a fifth character replaces item 4.
        n_dirs = std::min(n_dirs + 1, 3);
        open = true;
      }
      item = std::min(item + 1, 4);
      it(n_dirs, item) = c;
      if (c == '/') g.inversion = 0;
    }
  }
  if (letter == ' ' || li == std::string_view::npos || n_dirs == 0) {
    lib::Set_Error(Symmetry_Error_State, " Wrong space-group symbol: " + std::string(symbol));
    sync_items();
    return;
  }
  // Runs parallel to HM_Lattice_Letters, so a change to one needs the same change in the other.
  static constexpr int lattice_types[7] = {1, 2, 3, 4, 7, 5, 6};  // P A B C F I R
  lattice_type = lattice_types[li];

  // Crystal system.
  int sys = 0;
  // Tested before direction 1 is scanned, because "P 4 3 2" would otherwise be taken as
  // tetragonal. Inside the loop the first match counts: "63" is hexagonal through its 6 before the
  // 3 is seen, and "F d -3 m" is cubic through item 2 of direction 2.
  if (it(2, 1) == '3') sys = Cubic;
  for (int s = 1; s <= 4 && sys == 0; ++s) {
    if (it(1, s) == '3') {
      sys = Trigonal;
    } else if (it(1, s) == '6') {
      sys = Hexagonal;
    } else if (it(1, s) == '4') {
      sys = Tetragonal;
    } else if (s < 4 && it(2, s + 1) == '3') {
      sys = Cubic;
    }
  }
  if (sys == 0) {
    if (n_dirs < 2) {
      if (it(1, 1) == '1' || it(1, 1) == '-') {
        sys = Triclinic;
      } else {
        // "P 21/c" is "P 1 21/c 1".
        sys = Monoclinic;
        for (int s = 1; s <= 4; ++s) {
          // Direction 2 has to be copied before direction 1 is overwritten with "1".
          it(2, s) = it(1, s);
          it(1, s) = it(3, s) = s == 1 ? '1' : ' ';
        }
      }
    } else {
      // "P 1 1 1" has no unique direction: it is P 1.
      if (it(1, 1) == '1' && it(2, 1) == '1' && it(3, 1) == '1')
        sys = Triclinic;
      else
        sys = (it(1, 1) == '1' || it(2, 1) == '1') ? Monoclinic : Orthorhombic;
    }
  }
  sync_items();
  system = sys;
  lattice_symbol.assign(sys == Hexagonal ? std::string("hP")
                                         : std::string{Crystal_Family_Letters[static_cast<std::size_t>(sys - 1)], letter});

  lib::Clear_Error(Symmetry_Error_State);
  if (!check_items(it)) return;

  // Comes after the item checks, so a refused symbol leaves the current lattice as it was.
  Set_Lattice_Centring(std::string_view(&letter, 1));
  if (Symmetry_Error_State.flag) return;

  switch (sys) {
    case Triclinic:
      if (it(1, 1) == '-') g.inversion = 0;
      break;
    case Monoclinic: monoclinic(it, g); break;
    case Orthorhombic: orthorhombic(it, letter, g); break;
    case Tetragonal: tetragonal(it, letter, n_dirs, g); break;
    case Trigonal: trigonal(it, n_dirs, g); break;
    case Hexagonal: hexagonal(it, n_dirs, g); break;
    default: cubic(it, letter, n_dirs, g); break;
  }
  n_ops = g.n;
  for (int k = 0; k < g.n; ++k) {
    rotations[static_cast<std::size_t>(k)] = g.ops[k].r;
    translations[static_cast<std::size_t>(k)] = g.ops[k].t;
  }
  // Runs on the copied output, since the products above can carry translations to 1 or beyond; it
  // also turns the inversion state into the centring code.
  Reduce_Generator_Translations(g.n, g.inversion, translations, &centring_code);
}

}  // namespace symmetry
