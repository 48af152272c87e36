/*
 * Takes a magnetic group given as a plain list of operators and works out its structure, then
 * stores the list again in a fixed order. The operators are sorted, the identity is put first,
 * pure translations and inversions are set apart, and operators that follow from others are marked
 * until a reduced set remains. The full list is rebuilt from that set as inversions, anti-centring
 * copies and centring copies, and the texts are written last from the final matrices. The number
 * of operators is checked before and after the rebuilding, and a mismatch sets
 * Magnetic_Error_State and ends the work with the group partly changed.
 */
#include "library/magnetic/magnetic_cif_group.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "library/magnetic/magnetic_group_common.h"
#include "library/math/math_core.h"
#include "library/math/sorting.h"
#include "platform/runtime/edit_format.h"

namespace qv::magnetic {

namespace {

using detail::I3;
using detail::V3;

// Bound on key_of below which a translation counts as zero.
constexpr float Key_Limit = 0.0001f;

bool integral(const V3& v) { return math::Is_Integer_Vector(lib::Vector_View<const float>(v.data(), 3)); }

// Close to zero only if all three components are. A shift by a whole cell, such as (1,0,0), has
// key 1 and is not taken for the origin.
float key_of(const symmetry::Symmetry_Operator_Type& op) {
  return std::fabs(op.Translation[0]) + std::fabs(op.Translation[1]) + std::fabs(op.Translation[2]);
}

int phase_of(const Magnetic_Operator_Type& m) { return static_cast<int>(std::lround(m.Phase)); }

V3 difference(const V3& a, const V3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
V3 sum(const V3& a, const V3& b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }

// One operator of the group with everything that goes with it.
struct Entry {
  // The group holds these four in parallel arrays. Moving them as one value keeps operator, moment
  // matrix and texts of one index together.
  symmetry::Symmetry_Operator_Type op;
  Magnetic_Operator_Type mag;
  runtime::Fixed_Text<40> text;
  runtime::Fixed_Text<40> moment_text;
};

// Returns copies, so the place they came from may be overwritten at once, as the swaps below do.
Entry entry_of(const Magnetic_Space_Group_Type& g, std::size_t i) {
  return {g.Operators[i], g.Magnetic_Operators[i], g.Operator_Text[i], g.Moment_Operator_Text[i]};
}

void store(Magnetic_Space_Group_Type& g, std::size_t i, const Entry& e) {
  g.Operators[i] = e.op;
  g.Magnetic_Operators[i] = e.mag;
  g.Operator_Text[i] = e.text;
  g.Moment_Operator_Text[i] = e.moment_text;
}

// A whole-cell vector passes even when the table is empty, so operators that differ by lattice
// cells only are recognised without any centring.
bool passes(const V3& v, const std::vector<V3>& table) {
  int pos = 0;
  return Test_Centring_Translation(v, table, static_cast<int>(table.size()), pos);
}

}  // namespace

bool Test_Centring_Translation(const math3d::Vector3<float>& v, std::span<const math3d::Vector3<float>> list,
                               int count, int& position) {
  // Position 0 together with true means a whole-cell vector; otherwise true comes with the 1-based
  // place in the list. For v = (1.5,0.5,0) and the entry (0.5,0.5,0) the difference (1,0,0) is
  // integral, so that entry matches.
  position = 0;
  if (integral(v)) return true;
  const int n = std::min(count, static_cast<int>(list.size()));
  for (int i = 1; i <= n; ++i) {
    if (integral(difference(v, list[static_cast<std::size_t>(i - 1)]))) {
      position = i;
      return true;
    }
  }
  return false;
}

void Complete_Magnetic_CIF_Group(Magnetic_Space_Group_Type& g) {
  const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.Operators.size()));
  // Starting value, raised further down: 3 for any time-reversed operator, 4 for anti-centrings, 2
  // if one of those is a whole-cell shift. The later assignments override the earlier, so their
  // order matters.
  g.Group_Type = 1;
  if (n < 1 || g.Magnetic_Operators.size() < static_cast<std::size_t>(n) ||
      g.Operator_Text.size() < static_cast<std::size_t>(n) ||
      g.Moment_Operator_Text.size() < static_cast<std::size_t>(n)) {
    lib::Set_Error(Magnetic_Error_State, "The identity operator is not provided in the mCIF file");
    return;
  }
  const auto un = static_cast<std::size_t>(n);

  // Sort by the sum of the magnitudes of the translations.
  {
    std::vector<float> keys(un);
    for (std::size_t i = 0; i < un; ++i) keys[i] = key_of(g.Operators[i]);
    std::vector<int> index(un);
    // SORT delivers 1-based indices, hence the -1 below. The entries are gathered in a second list
    // first, since storing them directly would overwrite ones still to be moved. The reduction
    // keeps the first operator of each related pair, so this order decides which one stays.
    math::SORT(lib::Vector_View<const float>(keys), n, lib::Vector_View<int>(index));
    std::vector<Entry> sorted;
    sorted.reserve(un);
    for (std::size_t i = 0; i < un; ++i) sorted.push_back(entry_of(g, static_cast<std::size_t>(index[i] - 1)));
    for (std::size_t i = 0; i < un; ++i) store(g, i, sorted[i]);
  }

  // The identity first: rotation I, no translation and no time reversal.
  const I3 identity = I3::identity();
  const I3 minus_one = detail::minus_identity();
  auto is_identity = [&](std::size_t i) {
    return g.Operators[i].Rotation == identity && key_of(g.Operators[i]) < Key_Limit &&
           phase_of(g.Magnetic_Operators[i]) > 0;
  };
  if (!is_identity(0)) {
    std::size_t found = 0;
    for (std::size_t i = 1; i < un && found == 0; ++i)
      if (is_identity(i)) found = i;
    if (found == 0) {
      lib::Set_Error(Magnetic_Error_State, "The identity operator is not provided in the mCIF file");
      return;
    }
    // The operator from the first place moves to where the identity was found, so none is lost
    // when the first place is overwritten.
    store(g, found, entry_of(g, 0));
  }
  // Written even if the identity was already first, so that a translation just under the limit
  // becomes exactly zero.
  store(g, 0, {{identity, V3{}}, {identity, 1.0f}, "x,y,z", "mx,my,mz"});

  // The time-reversed inversion at the origin second.
  for (std::size_t i = 1; i < un; ++i) {
    if (g.Operators[i].Rotation == minus_one && key_of(g.Operators[i]) < Key_Limit &&
        g.Magnetic_Operators[i].Phase < 0.0f) {
      if (i != 1) store(g, i, entry_of(g, 1));
      store(g, 1, {{minus_one, V3{}}, {minus_one, -1.0f}, "-x,-y,-z", "-mx,-my,-mz"});
      break;
    }
  }
  Magnetic_Error_State.flag = false;

  // Pure translations: centrings (no time reversal) and anti-centrings.
  std::vector<bool> marked(un, false);
  std::vector<V3> centrings, anticentrings;
  for (std::size_t j = 1; j < un; ++j) {
    if (phase_of(g.Magnetic_Operators[j]) < 0) g.Group_Type = 3;
    // The loop starts at 1, so the identity itself is neither listed nor marked. The translations
    // found here are the tables for every comparison modulo the lattice below.
    if (g.Operators[j].Rotation == identity) {
      (phase_of(g.Magnetic_Operators[j]) == 1 ? centrings : anticentrings).push_back(g.Operators[j].Translation);
      marked[j] = true;
    }
  }
  // The stored list begins with the zero vector, the local one does not: a body-centred group has
  // one local entry and Centring_Count 2.
  g.Centring_Vectors.assign(1, V3{});
  g.Centring_Vectors.insert(g.Centring_Vectors.end(), centrings.begin(), centrings.end());
  g.Centring_Count = static_cast<int>(g.Centring_Vectors.size());
  if (!anticentrings.empty()) {
    g.Group_Type = 4;
    g.Anticentring_Vectors = anticentrings;
    g.Anticentring_Count = static_cast<int>(anticentrings.size());
    // Time reversal alone among them: a grey group.
    for (const V3& a : anticentrings)
      if (integral(a)) g.Group_Type = 2;
  }

  // Inversions: with time reversal (list B) and without (list A).
  std::vector<std::size_t> list_a, list_b;
  for (std::size_t j = 1; j < un; ++j) {
    if (!(g.Operators[j].Rotation == minus_one)) continue;
    (phase_of(g.Magnetic_Operators[j]) == 1 ? list_a : list_b).push_back(j);
  }
  bool centric_origin = false;
  // Index 0 is the identity, so first_a = 0 can stand for none. `inversion` has a meaning only
  // when centric_origin is true.
  std::size_t inversion = 0, first_a = 0;
  if (!list_a.empty()) {
    for (std::size_t j : list_a) {
      if (key_of(g.Operators[j]) < Key_Limit) {
        inversion = j;
        marked[j] = true;
        centric_origin = true;
        break;
      }
    }
    if (!centric_origin) first_a = list_a.front();
  }
  for (std::size_t j : list_b) {
    // The time-reversed inversion at the origin is not marked here; whether it can be dropped is
    // left to the reduction.
    if (key_of(g.Operators[j]) < Key_Limit) continue;
    if (passes(g.Operators[j].Translation, centrings) || passes(g.Operators[j].Translation, anticentrings))
      marked[j] = true;
  }

  // Reduction: operators that are products of earlier ones with a
  // translation of the lattice or the inversion at the origin. The identity
  // takes part: in a grey group with an inversion the time-reversed
  // inversion (moved to position 2) is the inversion times time reversal.
  for (std::size_t cj = 0; cj + 1 < un; ++cj) {
    for (std::size_t c = cj + 1; c < un; ++c) {
      if (marked[c]) continue;
      const auto& oc = g.Operators[c];
      const auto& oj = g.Operators[cj];
      if (oc.Rotation == oj.Rotation) {
        const V3 d = difference(oc.Translation, oj.Translation);
        if (passes(d, centrings) || passes(d, anticentrings)) {
          marked[c] = true;
          continue;
        }
      }
      if (centric_origin && oc.Rotation == detail::scaled(oj.Rotation, -1)) {
        // The inversion times operator j has translation -t(j), so d must be a lattice vector.
        // With (0,0.5,0) for both operators d is (0,-1,0), which passes. Equal phases call for a
        // centring, opposite ones for an anti-centring.
        const V3 d = difference(difference(g.Operators[inversion].Translation, oc.Translation), oj.Translation);
        const bool same = phase_of(g.Magnetic_Operators[c]) == phase_of(g.Magnetic_Operators[cj]);
        if ((same && passes(d, centrings)) || (!same && passes(d, anticentrings))) marked[c] = true;
      }
    }
  }

  std::vector<Entry> reduced;
  for (std::size_t i = 0; i < un; ++i)
    if (!marked[i]) reduced.push_back(entry_of(g, i));
  const int nr = static_cast<int>(reduced.size());
  // For a centric group with one centring and 4 reduced operators this is 2 * 2 * 4 = 16. Any
  // other multiplicity shows that the reduction does not fit the list.
  const long long expected = (centric_origin ? 2LL : 1LL) *
                             static_cast<long long>(centrings.size() + anticentrings.size() + 1) * nr;
  if (expected != g.Multiplicity) {
    lib::Set_Error(Magnetic_Error_State,
                   runtime::Format_Text("(a,i4,a,i4)", {" Warning! Multip=", g.Multiplicity, " Calculated Multip: ",
                                                        static_cast<int>(expected)}));
    return;
  }

  // Rebuild in the library's order.
  std::vector<Entry> all = reduced;
  g.Reduced_Count = nr;
  if (centric_origin) {
    g.Centre_Code = 2;
    g.Centre_Text = "Centric (-1 at origin)";
    for (int k = 0; k < nr; ++k) {
      Entry e = reduced[static_cast<std::size_t>(k)];
      // Only the spatial part changes sign; det(R) R is the same for R and -R, so matrix and phase
      // of the moment are kept.
      e.op.Rotation = detail::scaled(e.op.Rotation, -1);
      const V3& t = e.op.Translation;
      e.op.Translation = detail::reduced({-t[0], -t[1], -t[2]});
      all.push_back(e);
    }
  } else if (first_a != 0) {
    g.Centre_Code = 0;
    g.Centre_Text = "Centric (-1 not at origin)";
    const V3& t = g.Operators[first_a].Translation;
    // An inversion with translation t takes x to t - x, so its fixed point is t/2: (0.5,0,0.5)
    // gives (0.25,0,0.25).
    g.Centre_Point = {0.5f * t[0], 0.5f * t[1], 0.5f * t[2]};
  } else {
    g.Centre_Code = 1;
    g.Centre_Text = "Acentric";
  }
  // Fixed before the loops, since `all` grows inside them. Both loops copy the first q entries
  // only, so no anti-centring copy is centred again.
  const std::size_t q = all.size();
  for (const V3& a : anticentrings) {
    for (std::size_t k = 0; k < q; ++k) {
      Entry e = all[k];
      e.op.Translation = detail::reduced(sum(e.op.Translation, a));
      e.mag.Rotation = detail::scaled(e.mag.Rotation, -1);
      e.mag.Phase = -e.mag.Phase;
      all.push_back(e);
    }
  }
  for (const V3& v : centrings) {
    for (std::size_t k = 0; k < q; ++k) {
      Entry e = all[k];
      e.op.Translation = detail::reduced(sum(e.op.Translation, v));
      all.push_back(e);
    }
  }
  // The list now has the length of the multiplicity checked above. It differs from un when fewer
  // operators are stored than Multiplicity says, and storing it would then run past the arrays.
  if (all.size() != un) {
    lib::Set_Error(Magnetic_Error_State,
                   runtime::Format_Text("(a,i3,a,i3)", {" => Problem! the multiplicity ", g.Multiplicity,
                                                        " has not been recovered, value of ng=",
                                                        static_cast<int>(all.size())}));
    return;
  }
  for (std::size_t i = 0; i < un; ++i) store(g, i, all[i]);

  // Texts in x,y,z and mx,my,mz form.
  for (std::size_t i = 0; i < un; ++i) {
    runtime::Fixed_Text<80> t;
    symmetry::Write_Magnetic_SymOp_Text(g.Operators[i].Rotation, g.Magnetic_Operators[i].Rotation,
                                        g.Operators[i].Translation, t, true);
    const std::string_view s = t.trimmed();
    // The text has the operator and the moment part separated by blanks. Without a blank the
    // moment text is left empty.
    const std::size_t b = s.find(' ');
    g.Operator_Text[i] = s.substr(0, b);
    std::string_view rest = b == std::string_view::npos ? std::string_view{} : s.substr(b);
    while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
    g.Moment_Operator_Text[i] = rest.substr(0, rest.find(' '));
  }
}

}  // namespace qv::magnetic
