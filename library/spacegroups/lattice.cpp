/*
 * Sets the module's current lattice from a letter, finds the letter that fits a set of centring
 * vectors, and tests whether a vector is a lattice translation. Both Make_Centring_Vectors forms
 * go through set_lattice, which writes Parsed_Letter and Current_Lattice; Test_Lattice_Translation
 * reads Current_Lattice only for the letter Z, so that lattice must be set first.
 * Find_Lattice_Symbol completes the vectors by addition and compares within a tolerance, whereas
 * Lattice_Letter_From_Vectors and Get_Lattice_Type_Letter round to twelfths and compare integers
 * without completing anything. Errors go to Symmetry_Error_State, which set_lattice clears on
 * entry and Find_Lattice_Symbol does not.
 */
#include "library/spacegroups/lattice.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_error.h"

namespace qv::symmetry {

namespace {

using Vec3 = std::array<float, 3>;


char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Accepts either case and returns a pointer into the constant table, or nullptr for a letter
// without a row, Z and X being handled by set_lattice itself.
const Conventional_Centring* find_centring(char letter) {
  for (const Conventional_Centring& c : Conventional_Centrings)
    if (c.Letter == upper(letter)) return &c;
  return nullptr;
}

// Sum of |a_k - b_k|, component 1 first, in single precision.
float distance(const Vec3& a, const Vec3& b) {
  return std::fabs(a[0] - b[0]) + std::fabs(a[1] - b[1]) + std::fabs(a[2] - b[2]);
}

float abs_sum(const Vec3& v) { return std::fabs(v[0]) + std::fabs(v[1]) + std::fabs(v[2]); }

bool is_finite(const Vec3& v) {
  return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The largest nint(1/v_k) over the components with |v_k| > 0.0006, a smaller
// component counting 0: how many multiples of v the completion tries.
// |1/v_k| < 1667 here, so the rounding stays in range.
int multiplier_bound(const Vec3& v) {
  int m = 0;
  for (int k = 0; k < 3; ++k) {
    const int b = std::fabs(v[k]) > Centring_Tolerance ? static_cast<int>(std::lround(1.0f / v[k])) : 0;
    // The first component sets m even when negative, so the result is below zero only when all
    // three components are below -0.0006. Example: (1/3, 2/3, 2/3) gives 3, 2, 2 and so 3.
    if (k == 0 || b > m) m = b;
  }
  return m;
}

bool matches(const Vec3& v, const Vec3& t) { return distance(v, t) < Centring_Tolerance; }

// The vector in twelfths of the cell edges, nearest integers with halves away
// from zero; false for a component that is not a finite number or lies far
// outside any cell (it matches no reference then).
bool to_twelfths(const Vec3& v, std::array<int, 3>& w) {
  for (int k = 0; k < 3; ++k) {
    const float x = 12.0f * v[k];
    // Written as a negated "less than" so that NaN fails too; it also keeps lround in range. Signs
    // are kept and nothing is reduced into the cell: 0.3333 gives 4, but -0.5 gives -6, which does
    // not equal 6.
    if (!(std::fabs(x) < 1.0e6f)) return false;
    w[k] = static_cast<int>(std::lround(x));
  }
  return true;
}

// Index 0..5 of the Centring_Twelfths row (A, B, C, I, R, R) that w equals;
// -1 for none.
int reference_index(const std::array<int, 3>& w) {
  for (std::size_t r = 0; r < Centring_Twelfths.size(); ++r)
    if (math::Equal_Int_Vectors(w, Centring_Twelfths[r].Twelfths, 3)) return static_cast<int>(r);
  return -1;
}

// flags: A, B, C, I, R.
char letter_of_flags(const std::array<bool, 5>& f) {
  // Two face centrings imply the third, as (0,1/2,1/2) + (1/2,0,1/2) is (1/2,1/2,0) modulo the
  // cell, so two flags suffice for F. Otherwise the last flag set in the order A, B, C, I, R wins.
  if (static_cast<int>(f[0]) + static_cast<int>(f[1]) + static_cast<int>(f[2]) >= 2) return 'F';
  char c = 'P';
  static constexpr char letters[5] = {'A', 'B', 'C', 'I', 'R'};
  for (int k = 0; k < 5; ++k)
    if (f[static_cast<std::size_t>(k)]) c = letters[k];
  return c;
}

void set_lattice(std::string_view symbol, bool given, int n, std::span<const Vec3> vectors) {
  lib::Clear_Error(Symmetry_Error_State);
  // Takes the first character that is neither a blank nor a minus sign, so "-P 2ybc" gives P. When
  // there is none, Parsed_Letter keeps its earlier value and that letter is used.
  for (char c : runtime::Trim_Right(symbol))
    if (c != ' ' && c != '-') {
      Parsed_Letter(1) = c;
      break;
    }
  Lattice_Centring_Type& lat = Current_Lattice;
  // The lattice is reduced to the origin before the letter is judged, so after an error it holds
  // one point, while Lattice_Code keeps its previous value.
  lat.Num_Lattice_Points = 1;
  lat.Centring_Vectors[0] = {0.0f, 0.0f, 0.0f};
  const char letter = Parsed_Letter(1);

  if (const Conventional_Centring* c = find_centring(letter)) {
    lat.Lattice_Letter(1) = c->Letter;
    lat.Lattice_Code = c->Lattice_Code;
    lat.Num_Lattice_Points = c->Num_Lattice_Points;
    // Point 0 is the origin, which the table's vectors leave out, hence the shift by one. Vectors
    // passed by the caller are ignored for a conventional letter.
    for (int k = 1; k < c->Num_Lattice_Points; ++k)
      lat.Centring_Vectors[static_cast<std::size_t>(k)] = c->Vectors[static_cast<std::size_t>(k - 1)];
    return;
  }
  if (upper(letter) == 'Z' || upper(letter) == 'X') {
    if (!given) {
      lib::Set_Error(Symmetry_Error_State, "Unconventional Lattice Symbol Z needs centring vectors");
    } else {
      n = lib::cut_count(n, vectors.size());
      // The origin takes one place, so at most 191 vectors fit.
      if (n + 1 > Max_Lattice_Points) {
        lib::Set_Error(Symmetry_Error_State,
                       " Too many centring vectors: a lattice holds at most 192 points");
      } else {
        lat.Lattice_Letter(1) = 'Z';
        lat.Lattice_Code = Lattice_Z;
        lat.Num_Lattice_Points = n + 1;
        std::copy_n(vectors.begin(), n, lat.Centring_Vectors.begin() + 1);
        return;
      }
    }
  } else {
    lib::Set_Error(Symmetry_Error_State, std::string("Wrong Lattice Symbol ") + letter);
  }
  // Reached only after an error: the letter is stored as it was read, without change of case.
  lat.Lattice_Letter(1) = letter;
}

}  // namespace

void Make_Centring_Vectors(std::string_view symbol) { set_lattice(symbol, false, 0, {}); }

void Make_Centring_Vectors(std::string_view symbol, int n, std::span<const Vec3> vectors) {
  set_lattice(symbol, true, n, vectors);
}

// On success n and vectors hold the completed set without the origin. An empty set, or one of null
// vectors only, gives P.
void Find_Lattice_Symbol(int& n, std::span<Vec3> vectors, runtime::Text_Ref symbol) {
  symbol.assign("P");
  const int cap = lib::cut_count(Max_Lattice_Points, vectors.size());
  n = lib::cut_count(n, static_cast<std::size_t>(cap));
  if (n == 0) return;
  auto fail = [&](const std::string& message) {
    lib::Set_Error(Symmetry_Error_State, message);
    symbol.assign("Z");
  };
  for (int k = 0; k < n; ++k)
    if (!is_finite(vectors[static_cast<std::size_t>(k)]))
      return fail(" Centring vector with a component that is not a finite number");

  // Repeats of a vector whose plain component sum reaches the tolerance are
  // zeroed, then every (near-)null vector is dropped.
  std::array<Vec3, Max_Lattice_Points> work;
  std::copy_n(vectors.begin(), n, work.begin());
  for (int i = 0; i + 1 < n; ++i) {
    const Vec3& vi = work[static_cast<std::size_t>(i)];
    // Also passes over entries that an earlier turn has zeroed.
    if (vi[0] + vi[1] + vi[2] < Centring_Tolerance) continue;
    for (int j = i + 1; j < n; ++j)
      if (distance(work[static_cast<std::size_t>(j)], vi) < Centring_Tolerance)
        work[static_cast<std::size_t>(j)] = {0.0f, 0.0f, 0.0f};
  }
  const int given = n;
  n = 0;
  for (int k = 0; k < given; ++k)
    if (abs_sum(work[static_cast<std::size_t>(k)]) >= Centring_Tolerance)
      vectors[static_cast<std::size_t>(n++)] = work[static_cast<std::size_t>(k)];
  if (n == 0) return;

  // Completion: every combination i*v_p + j*v_q, reduced into the cell, that
  // is new is appended, pass after pass, until a pass adds nothing.
  for (bool added = true; added;) {
    // Each further pass needs a newly added vector and the count cannot exceed cap, so the loop
    // ends. Example: (1/2,1/2,0) and (0,1/2,1/2) add (1/2,0,1/2) in the first pass, the second
    // adds nothing, and the letter is F.
    added = false;
    const int n_pass = n;
    for (int p = 0; p < n_pass; ++p) {
      const Vec3 vp = vectors[static_cast<std::size_t>(p)];
      const int mp = multiplier_bound(vp);
      if (mp < 0) continue;
      const int n_turn = n;
      for (int q = p; q < n_turn; ++q) {
        const Vec3 vq = vectors[static_cast<std::size_t>(q)];
        const int mq = multiplier_bound(vq);
        if (mq < 0) continue;
        for (int i = 0; i <= mp; ++i)
          for (int j = 0; j <= mq; ++j) {
            Vec3 u;
            for (int k = 0; k < 3; ++k)
              u[static_cast<std::size_t>(k)] = static_cast<float>(i) * vp[static_cast<std::size_t>(k)] +
                                               static_cast<float>(j) * vq[static_cast<std::size_t>(k)];
            math::Reduce_Modulo_Lattice(u, u);
            if (!is_finite(u)) return fail(" Centring vector with a component that is not a finite number");
            if (abs_sum(u) < Centring_Tolerance) continue;
            // matches() does not wrap round the cell, so a component rounded to just below 1
            // instead of 0 would make a known vector look new.
            if (u[0] > 0.9994f || u[1] > 0.9994f || u[2] > 0.9994f) continue;
            bool known = false;
            for (int k = 0; k < n && !known; ++k) known = matches(vectors[static_cast<std::size_t>(k)], u);
            if (known) continue;
            // Tested only for a vector that is really new, so a set that exactly fills the span
            // still succeeds. On failure the vectors appended so far remain.
            if (n == cap)
              return fail(" Too many centring vectors: the completed set needs more than " +
                          std::to_string(cap));
            vectors[static_cast<std::size_t>(n++)] = u;
            added = true;
          }
      }
    }
  }

  const auto& A = Conventional_Centrings[Lattice_A - 1].Vectors[0];
  const auto& B = Conventional_Centrings[Lattice_B - 1].Vectors[0];
  const auto& C = Conventional_Centrings[Lattice_C - 1].Vectors[0];
  const auto& I = Conventional_Centrings[Lattice_I - 1].Vectors[0];
  const auto& R1 = Conventional_Centrings[Lattice_R - 1].Vectors[0];
  const auto& R2 = Conventional_Centrings[Lattice_R - 1].Vectors[1];
  auto is_half_face = [&](const Vec3& v) { return matches(v, A) || matches(v, B) || matches(v, C); };
  auto is_third = [&](const Vec3& v) { return matches(v, R1) || matches(v, R2); };
  // The count is taken after completion: (0,0,1/4) grows to three vectors, with 1/4, 1/2 and 3/4
  // along the third axis, none a face centring, and stays Z.
  char letter = 'Z';
  if (n == 1) {
    const Vec3& v = vectors[0];
    letter = matches(v, I) ? 'I' : matches(v, A) ? 'A' : matches(v, B) ? 'B' : matches(v, C) ? 'C' : 'Z';
  } else if (n == 2) {
    if (is_third(vectors[0]) && is_third(vectors[1])) letter = 'R';
  } else if (n == 3) {
    if (is_half_face(vectors[0]) && is_half_face(vectors[1]) && is_half_face(vectors[2])) letter = 'F';
  }
  symbol.assign(std::string_view(&letter, 1));
}

bool Test_Lattice_Translation(const Vec3& v, std::string_view letter) {
  // An integer vector is a translation of any lattice, so this holds even for an unknown letter,
  // and the loops below can leave out the origin.
  if (math::Is_Integer_Vector(v)) return true;
  auto off_by = [&v](const Vec3& c) {
    const Vec3 d{v[0] - c[0], v[1] - c[1], v[2] - c[2]};
    return math::Is_Integer_Vector(d);
  };
  const std::string_view l = runtime::Trim_Right(letter);
  if (l.size() != 1) return false;
  if (l[0] == 'Z') {
    const int n = std::min(Current_Lattice.Num_Lattice_Points, Max_Lattice_Points);
    for (int k = 1; k < n; ++k)
      if (off_by(Current_Lattice.Centring_Vectors[static_cast<std::size_t>(k)])) return true;
    return false;
  }
  const Conventional_Centring* c = find_centring(l[0]);
  if (c == nullptr) return false;
  for (int k = 1; k < c->Num_Lattice_Points; ++k)
    if (off_by(c->Vectors[static_cast<std::size_t>(k - 1)])) return true;
  return false;
}

// The vector itself is tested last, so the origin need not be among lattice_points and an empty
// span leaves the plain integer test.
bool Test_Lattice_Translation(const Vec3& v, std::span<const Vec3> lattice_points) {
  for (const Vec3& c : lattice_points) {
    const Vec3 d{v[0] - c[0], v[1] - c[1], v[2] - c[2]};
    if (math::Is_Integer_Vector(d)) return true;
  }
  return math::Is_Integer_Vector(v);
}

void Lattice_Letter_From_Vectors(int n, std::span<const Vec3> vectors, runtime::Text_Ref text) {
  n = lib::cut_count(n, vectors.size());
  std::array<bool, 5> flags{};
  for (int k = 0; k < n; ++k) {
    std::array<int, 3> w;
    if (!to_twelfths(vectors[static_cast<std::size_t>(k)], w)) continue;
    const int r = reference_index(w);
    // Rows 4 and 5 are the two R vectors and share one flag, so either of them alone gives R.
    if (r >= 0) flags[static_cast<std::size_t>(std::min(r, 4))] = true;
  }
  const char c = letter_of_flags(flags);
  text.assign(std::string_view(&c, 1));
}

void Get_Lattice_Type_Letter(int n, std::span<const Vec3> vectors, runtime::Text_Ref letter) {
  // Tested before n is cut to the span, so a count above 3 gives Z however many vectors are
  // passed. With no vectors the answer is P.
  if (n > 3) return letter.assign("Z");
  n = lib::cut_count(n, vectors.size());
  std::array<bool, 5> flags{};
  for (int k = 0; k < n; ++k) {
    std::array<int, 3> w;
    const int r = to_twelfths(vectors[static_cast<std::size_t>(k)], w) ? reference_index(w) : -1;
    if (r < 0) return letter.assign("Z");
    flags[static_cast<std::size_t>(std::min(r, 4))] = true;
  }
  const char c = letter_of_flags(flags);
  letter.assign(std::string_view(&c, 1));
}

}  // namespace symmetry
