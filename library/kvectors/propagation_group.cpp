/*
 * Decides when two k-vectors differ by a reciprocal-lattice vector and builds on that the little
 * group G_k, the star and the coset table of k. Set_Propagation_Group fills the record that
 * Check_K_Equivalent and Set_Little_Group_SpaceGroup read, so it has to run before them. Operators
 * are passed around as numerals, counted from 1, into the lists of the parent group, with numeral
 * 1 taken as the identity. The record carries its own copy of the parent, so the numerals stay
 * valid with it.
 */
#include "library/kvectors/propagation_group.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/text/text_basics.h"

namespace qv::kvectors {

namespace {

using symmetry::SpaceGroup_Type;

// The first non-blank character of a lattice text, or a blank.
char lattice_letter(std::string_view lattice) {
  const std::size_t i = lattice.find_first_not_of(' ');
  return i == std::string_view::npos ? ' ' : lattice[i];
}

// The remainder of a negative odd number is -1, so the test is against 0 and not against 1.
bool even(long long v) { return v % 2 == 0; }

// d is a reciprocal-lattice vector of the lattice `letter`.
bool lattice_vector(const K_Vector& d, char letter) {
  if (!math::Is_Integer_Vector(lib::Vector_View<const float>(d.data(), 3))) return false;
  // Integral within the tolerance and inside the int range (Is_Integer_Value).
  const long long h = std::lround(d[0]), k = std::lround(d[1]), l = std::lround(d[2]);
  // A centring allows only some integer vectors: for I, (1, 1, 0) has the even sum 2 and passes,
  // while (1, 0, 0) does not.
  switch (letter) {
    case 'P': case 'p': return true;
    case 'A': case 'a': return even(k + l);
    case 'B': case 'b': return even(h + l);
    case 'C': case 'c': return even(h + k);
    case 'I': case 'i': return even(h + k + l);
    // Fits the R centring (2/3, 1/3, 1/3) added further down: (1, 0, 1) gives -1 + 0 + 1 = 0 and
    // passes, (1, 0, 0) gives -1 and fails.
    case 'R': case 'r': return (-h + k + l) % 3 == 0;
    case 'F': case 'f': return even(h + k) && even(h + l) && even(k + l);
    // With an unknown letter even the zero vector is refused, so a k-vector is then not equivalent
    // to itself.
    default: return false;
  }
}

K_Vector minus(const K_Vector& a, const K_Vector& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
K_Vector negated(const K_Vector& a) { return {-a[0], -a[1], -a[2]}; }

// Takes the smaller of the stored list and the multiplicity, and 0 for a negative multiplicity, so
// a numeral up to this number can index Ops.
int n_ops_held(const SpaceGroup_Type& g) {
  return static_cast<int>(std::min(g.Ops.size(), static_cast<std::size_t>(std::max(g.Multiplicity, 0))));
}

// k.R of operator `numeral` (1-based) of the group.
K_Vector image(const K_Vector& k, const SpaceGroup_Type& g, int numeral) {
  return reflections::Transform_Hkl_R(k, g.Ops[static_cast<std::size_t>(numeral - 1)].Rotation);
}

}  // namespace

bool Check_K_Lattice_Equivalent(const K_Vector& k1, const K_Vector& k2, std::string_view lattice) {
  return lattice_vector(minus(k1, k2), lattice_letter(lattice));
}

bool Check_K_Equal_Minus_K(const K_Vector& k, std::string_view lattice) {
  // k and -k differ by 2k. For k = (1/2, 0, 0) that is (1, 0, 0), a lattice vector for P but not
  // for I.
  return lattice_vector({2.0f * k[0], 2.0f * k[1], 2.0f * k[2]}, lattice_letter(lattice));
}

bool Check_K_Equivalent(const K_Vector& k1, const K_Vector& k2, const Propagation_Vector_Group_Type& group,
                        std::optional<bool> minus_k) {
  const SpaceGroup_Type& g = group.Parent_Group;
  const int n_ops = n_ops_held(g);
  const int ngk = std::min(group.Ngk, Max_Numerals);
  // -k is tried only when the caller asks for it, the parent's Centrosymmetry is not 2 and k was
  // found equivalent to -k.
  const bool also_minus = minus_k.value_or(false) && g.Centrosymmetry != 2 && group.K_Equiv_Minus_K;
  for (int i = 1; i <= ngk; ++i) {
    const int numeral = group.Op_Numerals[static_cast<std::size_t>(i - 1)];
    // Unfilled or foreign numerals are passed over, since image() indexes Ops without a check.
    if (numeral < 1 || numeral > n_ops) continue;
    const K_Vector v = image(k1, g, numeral);
    // The image is compared with k2 itself by Hkl_Equal_R; a difference by a lattice vector is not
    // taken up here.
    if (reflections::Hkl_Equal_R(k2, v)) return true;
    if (also_minus && reflections::Hkl_Equal_R(k2, negated(v))) return true;
  }
  return false;
}

void Set_Propagation_Group(const K_Vector& k, const SpaceGroup_Type& group, Propagation_Vector_Group_Type& result,
                           std::optional<bool> extension) {
  // The record is cleared before the parent is copied, so neither `group` nor `k` may refer to a
  // part of `result`.
  result = Propagation_Vector_Group_Type{};
  result.Parent_Group = group;
  const SpaceGroup_Type& g = result.Parent_Group;
  const std::string_view letter = g.Bravais_Letter.view();
  const auto equivalent = [&](const K_Vector& a, const K_Vector& b) { return Check_K_Lattice_Equivalent(a, b, letter); };

  // The identity is entered by hand: it opens G_k, the first coset and, with k itself, the star.
  // The scan below therefore starts at operator 2.
  result.Ngk = 1;
  result.Op_Numerals[0] = 1;
  result.Coset_Ops[0][0] = 1;
  result.Nk = 1;
  result.Star_Arms[0] = k;
  result.K_Equiv_Minus_K = true;

  // Scanned operators: the reduced set, with its inversion partners for a
  // centric parent; never more than the array holds or than 48.
  const int n_ops = n_ops_held(g);
  const int r = std::max(g.Num_Reduced_Ops, 0);
  const K_Vector mk = negated(k);
  int n = 0;
  // With Centrosymmetry 1 the reduced operators are scanned alone, and -k is in the star only if
  // one of them makes it. Otherwise the inversion is in the group, -k is in the star from the
  // start and twice as many operators are scanned.
  if (g.Centrosymmetry == 1) {
    result.Minus_K_In_Star = false;
    for (int i = 2; i <= std::min(r, n_ops); ++i)
      if (equivalent(image(k, g, i), mk)) result.Minus_K_In_Star = true;
    result.K_Equiv_Minus_K = Check_K_Equal_Minus_K(k, letter);
    n = r;
  } else {
    result.Minus_K_In_Star = true;
    // Operator r + 1 is taken as the inversion partner of the identity. If the group does not hold
    // that many operators, -k is used directly.
    result.K_Equiv_Minus_K = equivalent(r + 1 <= n_ops ? image(k, g, r + 1) : mk, k);
    n = 2 * r;
  }
  n = std::min({n, n_ops, Max_Arms});

  std::array<int, Max_Arms> rows{};  // rows filled in each arm's column
  rows.fill(1);
  // If operators 2, 3 and 4 take k to -k, -k and k, with k not equivalent to -k, operator 2 opens
  // arm 2, operator 3 joins its column at row 2 and operator 4 enters G_k. That gives Ngk = 2, Nk
  // = 2 and the columns 1, 4 and 2, 3.
  for (int i = 2; i <= n; ++i) {
    const K_Vector v = image(k, g, i);
    if (equivalent(v, k)) {
      ++result.Ngk;
      result.Op_Numerals[static_cast<std::size_t>(result.Ngk - 1)] = i;
      result.Coset_Ops[0][static_cast<std::size_t>(result.Ngk - 1)] = i;
      rows[0] = result.Ngk;
      continue;
    }
    int arm = 0;
    for (int a = 1; a <= result.Nk; ++a)
      if (equivalent(v, result.Star_Arms[static_cast<std::size_t>(a - 1)])) {
        arm = a;
        break;
      }
    if (arm > 0) {
      // The count starts at 1 because the operator that opened the arm already fills the first row
      // of its column.
      int& c = rows[static_cast<std::size_t>(arm - 1)];
      ++c;
      result.Coset_Ops[static_cast<std::size_t>(arm - 1)][static_cast<std::size_t>(c - 1)] = i;
    } else {
      ++result.Nk;
      result.Star_Arms[static_cast<std::size_t>(result.Nk - 1)] = v;
      result.Coset_Ops[static_cast<std::size_t>(result.Nk - 1)][0] = i;
    }
  }

  if (extension && !result.K_Equiv_Minus_K && result.Minus_K_In_Star && result.Nk >= 2) {
    for (int a = 2; a <= result.Nk; ++a) {
      if (!equivalent(result.Star_Arms[static_cast<std::size_t>(a - 1)], mk)) continue;
      const auto& column = result.Coset_Ops[static_cast<std::size_t>(a - 1)];
      // The operators that take k to -k go behind those of G_k, and Ngk keeps counting G_k alone.
      // In the example above Op_Numerals becomes 1, 4, 2, 3 with Ngk still 2. A zero ends the
      // column.
      int pos = result.Ngk;
      for (int row = 0; row < Max_Coset_Rows && column[static_cast<std::size_t>(row)] != 0 && pos < Max_Numerals; ++row)
        result.Op_Numerals[static_cast<std::size_t>(pos++)] = column[static_cast<std::size_t>(row)];
      break;
    }
  }
}

void Set_Little_Group_SpaceGroup(const Propagation_Vector_Group_Type& group, SpaceGroup_Type& result,
                                 std::optional<bool> extension) {
  result = SpaceGroup_Type{};
  const SpaceGroup_Type& g = group.Parent_Group;
  // The generators are taken from the texts, so a numeral must lie within that list as well as
  // within Ops; add() drops the others.
  const int n_ops = std::min(n_ops_held(g), static_cast<int>(g.Op_Texts.size()));
  std::vector<runtime::Fixed_Text<symmetry::Op_Text_Length>> texts;
  const auto add = [&](int numeral) {
    if (numeral >= 1 && numeral <= n_ops) texts.push_back(g.Op_Texts[static_cast<std::size_t>(numeral - 1)]);
  };
  // Every operator of G_k after the identity: the closure makes the group,
  // and a redundant generator does no harm. (Stopping at the first improper
  // numeral would lose every mirror and glide of a G_k without inversion.)
  const int ngk = std::clamp(group.Ngk, 0, Max_Numerals);
  for (int i = 2; i <= ngk; ++i) add(group.Op_Numerals[static_cast<std::size_t>(i - 1)]);
  // An extended G_k has its second half in places Ngk + 1 to 2 Ngk. If those places were never
  // filled they hold 0, which add() drops.
  if (extension && !group.K_Equiv_Minus_K)
    for (int i = ngk + 1; i <= std::min(2 * ngk, Max_Numerals); ++i) add(group.Op_Numerals[static_cast<std::size_t>(i - 1)]);
  const auto centring = [&](const char* t) { texts.emplace_back(t); };
  // The numerals name no centring translations, so these are added as generators. One is enough
  // except for F, where the two given combine to the third, (0, 1/2, 1/2). For R, applying it
  // twice gives (1/3, 2/3, 2/3).
  switch (g.Bravais_Letter.view()[0]) {
    case 'A': centring("x,y+1/2,z+1/2"); break;
    case 'B': centring("x+1/2,y,z+1/2"); break;
    case 'C': centring("x+1/2,y+1/2,z"); break;
    case 'I': centring("x+1/2,y+1/2,z+1/2"); break;
    case 'F':
      centring("x+1/2,y+1/2,z");
      centring("x+1/2,y,z+1/2");
      break;
    case 'R': centring("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }
  // The symbol is left empty because "GEN" builds the group from the texts as generators.
  symmetry::Set_SpaceGroup("", result, text::Const_Text_Array(texts), static_cast<int>(texts.size()), "GEN");
}

}  // namespace qv::kvectors
