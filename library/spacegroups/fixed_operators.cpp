/*
 * Reads the lattice, the centre of symmetry and the crystal family off a complete operator list.
 * The pure translations are gathered in a per-thread table and, unless the caller names a lattice,
 * sorted into centring flags in twelfths. Make_Centring_Vectors then rebuilds Current_Lattice from
 * them. This has to come before the search for the centre, which compares the translations of the
 * inversions with the centring vectors just built. The family is taken last, from the rotations
 * alone.
 */
#include "library/spacegroups/fixed_operators.h"

#include <algorithm>
#include <array>
#include <string>

#include "library/math/math_core.h"
#include "library/spacegroups/crystal_family.h"
#include "library/spacegroups/interpreter_text.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/seitz_twelfths.h"
#include "library/spacegroups/symmetry_error.h"

namespace qv::symmetry {

namespace {

using interpreter_text::number;

// The pure translations of the list, in the order of the operators; only
// the entries written by the current call are handed on.
thread_local std::array<math3d::Vector3<float>, Lattice_Work_Capacity> Lattice_Work_Table{};

bool is_identity(const math3d::Matrix3<int>& r) { return r == math3d::Matrix3<int>::identity(); }

bool is_inversion(const math3d::Matrix3<int>& r) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (r(i, j) != (i == j ? -1 : 0)) return false;
  return true;
}

}  // namespace

void Centring_Flags::raise(const std::array<int, 3>& t) {
  char flag = 'Z';
  // The first row equal to t decides. Nothing is reduced here, so (18, 6, 0) is not equal to a row
  // (6, 6, 0).
  for (const Centring_Twelfths_Row& row : Centring_Twelfths)
    if (math::Equal_Int_Vectors(t, row.Twelfths, 3)) {
      flag = row.Flag;
      break;
    }
  switch (flag) {
    case 'A': a = true; break;
    case 'B': b = true; break;
    case 'C': c = true; break;
    case 'I': i = true; break;
    case 'R': r = true; break;
    default: z = true; break;
  }
}

// r and z stay as they are. A list that raises A, B and Z therefore still ends as Z, because the
// loop over the flags reaches z after f.
void Centring_Flags::merge_faces() {
  if (static_cast<int>(a) + static_cast<int>(b) + static_cast<int>(c) >= 2) {
    f = true;
    a = b = c = i = false;
  }
}

void Analyse_Fixed_Operators(int& family, int& centring_code, int& lattice_code, int n,
                             std::span<const math3d::Matrix3<int>> rotations,
                             std::span<const math3d::Vector3<float>> translations,
                             runtime::Text_Ref lattice_symbol, math3d::Vector3<float>& centre,
                             runtime::Text_Ref letter, std::string_view given_lattice) {
  // The outputs get their starting values first, so that the early returns below leave them
  // defined.
  family = 0;
  centring_code = 1;
  lattice_code = 0;
  centre = {0.0f, 0.0f, 0.0f};
  lattice_symbol.blank();
  char l = given_lattice.empty() ? ' ' : given_lattice[0];
  auto store_letter = [&] {
    if (letter.capacity() >= 1) letter(1) = l;
  };
  // Stored now for the early returns; the final letter replaces it once the lattice is known.
  store_letter();
  if (n < 0) n = 0;
  const std::size_t size = std::min(rotations.size(), translations.size());
  if (static_cast<std::size_t>(n) > size) {
    // The size is capped at 2^30 so that it fits an int.
    lib::Set_Error(Symmetry_Error_State, " Fixed operators: " + number(n) + " operators given, the arrays hold " +
                                             number(static_cast<int>(std::min<std::size_t>(size, 1u << 30))));
    return;
  }

  // Every translation in twelfths, checked once.
  auto twelfths_of = [&](int k, std::array<int, 3>& t) {
    for (int c = 0; c < 3; ++c)
      if (!twelfths::to_twelfths(translations[static_cast<std::size_t>(k)][static_cast<std::size_t>(c)],
                                 t[static_cast<std::size_t>(c)])) {
        lib::Set_Error(Symmetry_Error_State,
                       " Fixed operators: translation of operator " + number(k + 1) + " is out of range");
        return false;
      }
    return true;
  };

  int n_vectors = 0;
  auto collect = [&](int k) {
    if (n_vectors == Lattice_Work_Capacity) {
      lib::Set_Error(Symmetry_Error_State, " Fixed operators: more than 192 pure translations");
      return false;
    }
    Lattice_Work_Table[static_cast<std::size_t>(n_vectors++)] = translations[static_cast<std::size_t>(k)];
    return true;
  };

  if (l != ' ') {
    // A named lattice: every pure translation is a centring vector as it is.
    if (n < 2) {
      l = 'P';
      lattice_code = 1;
    } else {
      for (int k = 1; k < n; ++k)
        if (is_identity(rotations[static_cast<std::size_t>(k)]) && !collect(k)) return;
      l = n_vectors > 0 ? 'Z' : 'P';
      lattice_code = n_vectors > 0 ? 8 : 1;
    }
  } else {
    // Classification of the non-null pure translations.
    Centring_Flags raised;
    for (int k = 0; k < n; ++k) {
      if (!is_identity(rotations[static_cast<std::size_t>(k)])) continue;
      std::array<int, 3> t{};
      if (!twelfths_of(k, t)) return;
      // Only an exact null is dropped. A whole cell step such as (12, 0, 0) is kept as a vector
      // and raises a flag like the others.
      if (t[0] == 0 && t[1] == 0 && t[2] == 0) continue;
      if (!collect(k)) return;
      raised.raise(t);
    }
    l = 'P';
    lattice_code = 1;
    raised.merge_faces();
    const bool flags[7] = {raised.a, raised.b, raised.c, raised.i, raised.r, raised.f, raised.z};
    // There is no break, so a later flag overwrites an earlier one: with i and r raised, k = 3
    // gives code 5 and k = 4 then gives 6. The letter index k + 1 is the code less one, as in the
    // lattice symbol at the end.
    for (int k = 0; k < 7; ++k)
      if (flags[k]) {
        lattice_code = k + 2;
        l = Lattice_Code_Letters[static_cast<std::size_t>(k + 1)];
      }
  }
  store_letter();

  // Make_Centring_Vectors clears the error state; an earlier failure of the
  // caller's (an unreadable operator text) must survive it.
  const lib::Module_Error_State before = Symmetry_Error_State;
  Make_Centring_Vectors(std::string_view(&l, 1), n_vectors,
                        std::span<const math3d::Vector3<float>>(Lattice_Work_Table.data(),
                                                                static_cast<std::size_t>(n_vectors)));
  if (Symmetry_Error_State.flag) return;
  if (before.flag) Symmetry_Error_State = before;

  // Centre: -1 at the origin wherever the list has it, also as an inversion
  // whose translation is a centring vector; otherwise the last inversion
  // places the centre.
  auto lattice_point = [](std::array<int, 3> t) {
    // Both sides are reduced, so a translation of 18 twelfths matches a vector component of 6.
    for (int& v : t) v = twelfths::mod12(v);
    const Lattice_Centring_Type& lat = Current_Lattice;
    const int n_points = std::clamp(lat.Num_Lattice_Points, 1, Max_Lattice_Points);
    for (int j = 0; j < n_points; ++j) {
      bool same = true;
      for (int c = 0; c < 3; ++c) {
        int v = 0;
        // A vector component that does not convert counts as a mismatch and sets no message here.
        same = same && twelfths::to_twelfths(lat.Centring_Vectors[static_cast<std::size_t>(j)][static_cast<std::size_t>(c)], v) &&
               twelfths::mod12(v) == t[static_cast<std::size_t>(c)];
      }
      if (same) return true;
    }
    return false;
  };
  for (int k = 0; k < n; ++k) {
    if (!is_inversion(rotations[static_cast<std::size_t>(k)])) continue;
    std::array<int, 3> t{};
    if (!twelfths_of(k, t)) return;
    if (lattice_point(t)) {
      centring_code = 2;
    } else if (centring_code != 2) {
      // The fixed point of x' = -x + t is t / 2, so a translation (1/2, 0, 0) puts the centre at
      // (1/4, 0, 0). The test above keeps a code 2 already found from being lowered to 0.
      centring_code = 0;
      const math3d::Vector3<float>& v = translations[static_cast<std::size_t>(k)];
      centre = {0.5f * v[0], 0.5f * v[1], 0.5f * v[2]};
    }
  }
  // An inversion off the origin may have set the centre before another gave code 2.
  if (centring_code == 2) centre = {0.0f, 0.0f, 0.0f};

  int code = 0;
  runtime::Fixed_Text<1> family_letter;
  // Taking the first n is valid because n was compared with the size above. The error state is not
  // tested afterwards, so the symbol is written in either case.
  Get_Crystal_Family(n, rotations.first(static_cast<std::size_t>(n)), code, family_letter);
  family = code;
  lattice_symbol.assign(std::string{family_letter(1), Lattice_Code_Letters[static_cast<std::size_t>(lattice_code - 1)]});
}

}  // namespace symmetry
