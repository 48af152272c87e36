/*
 * Computes the weighted cost of a trial parameter vector for a structure search, redoing as little
 * work as the move allows. General_Cost_Function compares the vector with the stored one, decides
 * whether one or two atoms can be refreshed or everything must be computed again, writes the
 * values into the atoms and then sums the active terms. The term functions take no model argument:
 * they read the shared run data, Cost_Setup and Observation_Data, so structure factors and
 * neighbour tables must be current before the terms that use them run. The partial paths build on
 * results left by the previous call, which is why the first call after a set-up has to be a full
 * one.
 */
#include "optimiser/structure_optimiser/cost_function.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "library/bond_valence/bv_config.h"
#include "library/geometry/coordination.h"
#include "library/geometry/rotations.h"
#include "library/optimisation_sf/strf_list.h"
#include "library/refinement_codes/apply_vector.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/spacegroups/symop_text.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "optimiser/structure_optimiser/optimiser_data.h"

namespace qv::structure_optimiser {
namespace {

namespace rc = refinement_codes;
using Vector3 = math3d::Vector3<float>;

// Held per thread and overwritten by each General_Cost_Function call; it reads Full until the
// thread has made its first call.
thread_local Cost_Path last_path = Cost_Path::Full;

// The smaller of the declared count and the vector's real size, so loops and 1-based atom numbers
// checked against it stay inside Atoms.
int atom_count() {
  const auto& a = Optimiser_Run.atoms;
  return std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size()));
}

// The atom `n` (1-based) placed by a symmetry code "_n.abc" (blank: itself).
Vector3 place(int n, const rc::Symm_Code_Text& code) {
  const auto& run = Optimiser_Run;
  // An atom number outside 1..atom_count() gives a value-initialised vector instead of reading
  // past the list.
  if (n < 1 || n > atom_count()) return Vector3{};
  const Vector3 x = run.atoms.Atoms[static_cast<std::size_t>(n - 1)].X;
  if (code.is_blank()) return x;
  int op = 0;
  Vector3 t{};
  symmetry::Parse_Site_Symm_Code(code.view(), op, t);
  Vector3 y = x;
  // Operator numbers are 1-based, so code 2 uses Ops[1]. With a number out of range the position
  // stays as it is and just the translation below is added.
  if (op >= 1 && op <= static_cast<int>(run.space_group.Ops.size()))
    y = symmetry::Apply_SymOp_To_Point(run.space_group.Ops[static_cast<std::size_t>(op - 1)], x);
  for (int i = 0; i < 3; ++i) y[i] += t[i];
  return y;
}

// Converts fractional to Cartesian coordinates. The matrix is indexed from 1 and the vectors from
// 0, hence the c[i - 1]. The torsion needs this step because its dihedral routine gets bare points
// without the cell.
Vector3 cartesian(const Vector3& x) {
  const auto& m = Optimiser_Run.cell.Cr_Orth_cel;
  Vector3 c{};
  for (int i = 1; i <= 3; ++i) c[i - 1] = m(i, 1) * x[0] + m(i, 2) * x[1] + m(i, 3) * x[2];
  return c;
}

// Looks for the moved atom by its 1-based number in the list; symmetry codes play no part, so a
// restraint to a symmetry copy of the atom counts as touched too.
bool involves(const int* atoms, int n, int moved) {
  for (int i = 0; i < n; ++i)
    if (atoms[i] == moved) return true;
  return false;
}

// The first atom is taken where it stands and the symmetry code applies to the second. Dcalc stays
// in the restraint, so later calls can sum it without recomputing it.
void update_distance(rc::Restraint_Dist_Type& r) {
  const Vector3 x1 = place(r.Atoms[0], rc::Symm_Code_Text{});
  const Vector3 x2 = place(r.Atoms[1], r.Symm_Code);
  r.Dcalc = geometry::Calc_Frac_Distance(x1, x2, Optimiser_Run.cell);
}

// The angle is the one at the second atom: u and v both start there and run to the first and
// third. They remain fractional differences, and the metric passed with them accounts for the
// cell. Symm_Codes[0] belongs to atom 2 and Symm_Codes[1] to atom 3.
void update_angle(rc::Restraint_Angle_Type& r) {
  const Vector3 x1 = place(r.Atoms[0], rc::Symm_Code_Text{});
  const Vector3 x2 = place(r.Atoms[1], r.Symm_Codes[0]);
  const Vector3 x3 = place(r.Atoms[2], r.Symm_Codes[1]);
  const float u[3] = {x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  const float v[3] = {x3[0] - x2[0], x3[1] - x2[1], x3[2] - x2[2]};
  r.Ang_calc = geometry::Calc_Vector_Angle_Metric(std::span<const float>(u), std::span<const float>(v),
                                                  Optimiser_Run.cell.GD.view());
}

// Symm_Codes is shifted by one against Atoms, as the first atom has no code. All four points are
// made Cartesian before the dihedral angle is taken.
void update_torsion(rc::Restraint_Torsion_Type& r) {
  const Vector3 p1 = cartesian(place(r.Atoms[0], rc::Symm_Code_Text{}));
  const Vector3 p2 = cartesian(place(r.Atoms[1], r.Symm_Codes[0]));
  const Vector3 p3 = cartesian(place(r.Atoms[2], r.Symm_Codes[1]));
  const Vector3 p4 = cartesian(place(r.Atoms[3], r.Symm_Codes[2]));
  r.Ang_calc = geometry::Calc_Dihedral_Angle(p1, p2, p3, p4);
}

template <class R>
float restraint_sum(const std::vector<R>& list, int count, float R::*obs, float R::*calc) {
  // Sums ((obs - calc) / sigma) squared in double and narrows once at the end. For example, obs
  // 2.0, calc 2.1 and sigma 0.05 add (0.1 / 0.05)^2 = 4. The stored calc values are used as they
  // are, so they must have been updated beforehand.
  double c = 0.0;
  const int n = std::min<int>(count, static_cast<int>(list.size()));
  for (int i = 0; i < n; ++i) {
    const R& r = list[static_cast<std::size_t>(i)];
    const double d = static_cast<double>(r.*obs) - static_cast<double>(r.*calc);
    c += d * d / (static_cast<double>(r.Sigma) * r.Sigma);
  }
  return static_cast<float>(c);
}

// The structure factors of the reflection list for the model as it stands.
void full_structure_factors() {
  auto& run = Optimiser_Run;
  // A wavelength of zero or less counts as not given and is passed on as an empty optional.
  const float w = Cost_Setup.cost_wavelength;
  optimisation_sf::Calc_Strf_List(run.atoms, run.space_group, run.reflections, run.radiation.view(),
                                  w > 0.0f ? std::optional<float>(w) : std::nullopt);
}

// Brings the stored structure factors up to date for the listed atoms alone. The atoms must
// already hold their new values, and the reflection list must still carry the results for the
// model of the previous call. The mode is "CO" for moved coordinates and "TH" for a changed Biso.
void refresh_structure_factors(const int* atoms, int count, const char* mode) {
  auto& run = Optimiser_Run;
  optimisation_sf::Refresh_Strf_List(run.reflections, run.atoms, run.space_group,
                                     lib::Vector_View<const int>(atoms, count), count, mode, run.radiation.view());
}

// Caps NRef by the size of the list; the 1-based reflection numbers in groups and profile points
// are checked against this count.
int reflection_count() {
  const auto& r = Optimiser_Run.reflections;
  return std::min<int>(r.NRef, static_cast<int>(r.Ref.size()));
}

// What the move of one parameter touches: the one atom whose fields carry
// the code, and whether they are coordinates or Biso; Full otherwise.
Cost_Path classify(int code, int& atom) {
  // A code is the 1-based index of a parameter in the vector. If code 5 stands on x and y of atom
  // 2 alone, the result is Coordinates with atom = 2; if it also stands on atom 4, the result is
  // Full.
  const auto& at = Optimiser_Run.atoms;
  atom = 0;
  bool coord = false, biso = false, other = false;
  for (int i = 0; i < atom_count(); ++i) {
    const auto& a = at.Atoms[static_cast<std::size_t>(i)];
    bool here = false;
    for (int k = 0; k < 3; ++k)
      if (a.X_Code[k] == code) here = coord = true;
    if (a.Biso_Code == code) here = biso = true;
    if (a.Occ_Code == code) here = other = true;
    for (int k = 0; k < 6; ++k)
      if (a.U_Code[k] == code) here = other = true;
    if (!here) continue;
    if (atom != 0) return Cost_Path::Full;  // tied across atoms
    atom = i + 1;
  }
  // A code found on no atom, on an occupancy or U field, or on both a coordinate and Biso has no
  // partial refresh, so it falls back to Full.
  if (atom == 0 || other || (coord && biso)) return Cost_Path::Full;
  return coord ? Cost_Path::Coordinates : Cost_Path::Thermal;
}

// The atoms a call refreshes instead of computing everything again: those
// of the one or two moved parameters (a rejected trial put back and the next
// trial), each with what changed in it. An atom appears once.
struct Refresh_Plan {
  // Slots 0..count-1 are in use, and the arrays run in parallel: slot k of the flags and of old_x
  // describes atom[k].
  int count = 0;
  std::array<int, 2> atom{};
  std::array<bool, 2> coordinates{}, thermal{};
  std::array<Vector3, 2> old_x{};  // the positions of the previous call

  // Merges a move into the slot of its atom or opens a new one. Moves of x and y of atom 3 share
  // one slot; x of atom 3 and Biso of atom 7 take two. A third distinct atom gives false, which
  // the caller turns into a full computation.
  bool add(int a, Cost_Path p) {
    int k = 0;
    while (k < count && atom[static_cast<std::size_t>(k)] != a) ++k;
    if (k == count) {
      if (count == 2) return false;
      atom[static_cast<std::size_t>(count++)] = a;
    }
    (p == Cost_Path::Coordinates ? coordinates : thermal)[static_cast<std::size_t>(k)] = true;
    return true;
  }
  // The atoms whose flag is set, in plan order.
  int select(const std::array<bool, 2>& flag, std::array<int, 2>& out) const {
    // Packs the matching atoms to the front of out and returns how many there are; entries beyond
    // that number are left untouched.
    int n = 0;
    for (int k = 0; k < count; ++k)
      if (flag[static_cast<std::size_t>(k)]) out[static_cast<std::size_t>(n++)] = atom[static_cast<std::size_t>(k)];
    return n;
  }
};

}  // namespace

Cost_Path Last_Cost_Path() { return last_path; }

void F2_Agreement_Cost(float& c) {
  const auto& r = Optimiser_Run.reflections;
  const int n = reflection_count();
  // Fobs is compared with the scaled square of Fc here. The scale makes the calculated sum equal
  // the observed one: Fc of 1 and 2 give sc = 5, so observed_sum 10 gives s = 2. With Fobs 3 and 7
  // the deviations are |3 - 2| and |7 - 8|, and the cost is 100 * 2 / 10 = 20 percent.
  const double obs = Observation_Data.observed_sum;
  double sc = 0.0;
  for (int i = 0; i < n; ++i) sc += static_cast<double>(r.Ref[static_cast<std::size_t>(i)].Fc) * r.Ref[static_cast<std::size_t>(i)].Fc;
  // If the calculated sum is practically zero, the scale stays 1 and the division is avoided.
  const double s = sc > 1.0e-7 ? obs / sc : 1.0;
  double d = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto& f = r.Ref[static_cast<std::size_t>(i)];
    d += std::fabs(f.Fobs - s * f.Fc * f.Fc);
  }
  // The scale is published for readers outside the sum; each agreement term writes the same field,
  // so the last one evaluated in a call determines it.
  Cost_Setup.strf_scale = static_cast<float>(s);
  c = obs > 0.0 ? static_cast<float>(100.0 * d / obs) : 0.0f;
}

void F_Agreement_Cost(float& c) {
  const auto& r = Optimiser_Run.reflections;
  const int n = reflection_count();
  // The same measure as for the squares but linear in Fc. Fc of 2 and 3 with observed_sum 10 give
  // s = 2; Fobs of 5 and 5 then deviate by 1 each, a cost of 20 percent.
  const double obs = Observation_Data.observed_sum;
  double sc = 0.0;
  for (int i = 0; i < n; ++i) sc += r.Ref[static_cast<std::size_t>(i)].Fc;
  const double s = sc > 1.0e-7 ? obs / sc : 1.0;
  double d = 0.0;
  for (int i = 0; i < n; ++i) {
    const auto& f = r.Ref[static_cast<std::size_t>(i)];
    d += std::fabs(f.Fobs - s * f.Fc);
  }
  Cost_Setup.strf_scale = static_cast<float>(s);
  c = obs > 0.0 ? static_cast<float>(100.0 * d / obs) : 0.0f;
}

void Group_Agreement_Cost(float& c) {
  const auto& r = Optimiser_Run.reflections;
  const auto& groups = Optimiser_Run.observation_groups;
  const int n = reflection_count();
  const double obs = Observation_Data.observed_sum;
  double sc = 0.0;
  // The scale comes from the whole reflection list, including reflections that belong to no group.
  for (int i = 0; i < n; ++i) sc += r.Ref[static_cast<std::size_t>(i)].Fc;
  const double s = sc > 1.0e-7 ? obs / sc : 1.0;
  double d = 0.0;
  const int ng = std::min<int>(groups.N_Groups, static_cast<int>(groups.Groups.size()));
  for (int g = 0; g < ng; ++g) {
    const auto& grp = groups.Groups[static_cast<std::size_t>(g)];
    double sg = 0.0;
    // Members are 1-based reflection numbers; those outside the list are skipped. Their Fc are
    // added before the comparison, so a group contributes one deviation for its sum, not one per
    // reflection.
    for (int m = 0; m < grp.count && m < static_cast<int>(grp.index.size()); ++m) {
      const int k = grp.index[static_cast<std::size_t>(m)];
      if (k >= 1 && k <= n) sg += r.Ref[static_cast<std::size_t>(k - 1)].Fc;
    }
    d += std::fabs(grp.Gobs - s * sg);
  }
  Cost_Setup.strf_scale = static_cast<float>(s);
  c = obs > 0.0 ? static_cast<float>(100.0 * d / obs) : 0.0f;
}

namespace {

// One kind of restraint: every restraint recomputed (all) or those naming
// one of the moved atoms, then the weighted sum of the kind.
template <class R>
float restraint_cost(std::vector<R>& list, int count, int atoms_per, void (*update)(R&), float R::*obs,
                     float R::*calc, bool all, std::span<const int> moved) {
  // Untouched restraints keep the calculated value of an earlier call, and the sum still runs over
  // the whole list. With all false, every restraint must therefore have been computed once before.
  // An empty moved list updates nothing and just sums the stored values again.
  for (int i = 0; i < std::min<int>(count, static_cast<int>(list.size())); ++i) {
    R& r = list[static_cast<std::size_t>(i)];
    bool touched = all;
    for (const int m : moved) touched = touched || involves(r.Atoms.data(), atoms_per, m);
    if (touched) update(r);
  }
  return restraint_sum(list, count, obs, calc);
}

float distance_cost(bool all, std::span<const int> moved) {
  // The literal 2 is the number of entries of Atoms to search for a moved atom; angles pass 3 and
  // torsions 4.
  return restraint_cost(rc::Dist_Restraints, rc::Num_Dist_Restraints, 2, update_distance,
                        &rc::Restraint_Dist_Type::Dobs, &rc::Restraint_Dist_Type::Dcalc, all, moved);
}
float angle_cost(bool all, std::span<const int> moved) {
  return restraint_cost(rc::Angle_Restraints, rc::Num_Angle_Restraints, 3, update_angle,
                        &rc::Restraint_Angle_Type::Ang_obs, &rc::Restraint_Angle_Type::Ang_calc, all, moved);
}
float torsion_cost(bool all, std::span<const int> moved) {
  return restraint_cost(rc::Torsion_Restraints, rc::Num_Torsion_Restraints, 4, update_torsion,
                        &rc::Restraint_Torsion_Type::Ang_obs, &rc::Restraint_Torsion_Type::Ang_calc, all, moved);
}

}  // namespace

void Distance_Restraint_Cost(float& c) { c = distance_cost(true, {}); }
// The span covers the by-value parameter, which lives until the call ends. This variant relies on
// the distances that an earlier full evaluation stored in the restraints.
void Distance_Restraint_Cost_Moved(int moved_atom, float& c) { c = distance_cost(false, {&moved_atom, 1}); }
void Angle_Restraint_Cost(float& c) { c = angle_cost(true, {}); }
void Angle_Restraint_Cost_Moved(int moved_atom, float& c) { c = angle_cost(false, {&moved_atom, 1}); }
void Torsion_Restraint_Cost(float& c) { c = torsion_cost(true, {}); }
void Torsion_Restraint_Cost_Moved(int moved_atom, float& c) { c = torsion_cost(false, {&moved_atom, 1}); }

void Coordination_Cost(float& c) {
  const auto& bv = Cost_Setup.bv_config;
  double s = 0.0;
  const int n = std::min<int>(bv.Num_Atoms, static_cast<int>(bv.Atoms.size()));
  for (int i = 0; i < n; ++i) {
    const auto& a = bv.Atoms[static_cast<std::size_t>(i)];
    // Atoms whose Free_Var[3] is below 0.001 are left out; the others add the absolute difference
    // of the two values, and coord_norm scales the sum.
    if (a.Free_Var[3] >= 0.001f) s += std::fabs(a.Free_Var[3] - a.Free_Var[2]);
  }
  c = static_cast<float>(Cost_Setup.coord_norm * s);
}

void Anti_Bump_Cost(float& c) {
  const auto& cs = Cost_Setup;
  const auto& ct = geometry::Coordination_Tables;
  const auto& at = Optimiser_Run.atoms;
  double s = 0.0;
  // The index i addresses both the atoms of bv_config and the rows of the coordination tables, so
  // the loop stops at the shortest of the three limits. The tables must already match the current
  // positions.
  const int n = std::min({cs.bv_config.Num_Atoms, static_cast<int>(cs.bv_config.Atoms.size()), ct.Coord_Atoms});
  for (int i = 1; i <= n; ++i) {
    const std::string_view si = cs.bv_config.Atoms[static_cast<std::size_t>(i - 1)].Chem_Symbol.view();
    const int nn = std::min(ct.Coordination_Number[static_cast<std::size_t>(i - 1)], ct.Max_Coordination);
    for (int j = 1; j <= nn; ++j) {
      const int k = ct.Neighbour_Index(j, i);
      if (k < 1 || k > atom_count()) continue;
      const std::string_view sk = at.Atoms[static_cast<std::size_t>(k - 1)].Chem_Symbol.view();
      const double d = ct.Neighbour_Distance(j, i);
      // A matching relation adds (dmin / d)^power, so the penalty grows as the atoms approach:
      // with dmin 3, d 2 and power 2 it is 1.5^2 = 2.25, while at d = 6 it is 0.25. If several
      // relations match a pair, each adds its own share.
      for (const Anti_Bump_Relation& r : cs.anti_bump) {
        const std::string_view a = r.species1.view(), b = r.species2.view();
        if ((si == a || si == b) && (sk == a || sk == b)) s += std::pow(static_cast<double>(r.dmin) / d, r.power);
      }
    }
  }
  c = static_cast<float>(s);
}

void Profile_Cost(float& c) {
  auto& od = Observation_Data;
  const auto& r = Optimiser_Run.reflections;
  const int nref = reflection_count();
  const int np = std::min<int>(od.npoints, static_cast<int>(od.profile_points.size()));
  // The unscaled sums are kept per point because the scale needs the total over the profile, so
  // ycal can be set only in a second pass.
  std::vector<double> sp(static_cast<std::size_t>(np), 0.0);
  double total = 0.0;
  for (int p = 0; p < np; ++p) {
    const Spr_Point_Type& pt = od.profile_points[static_cast<std::size_t>(p)];
    double s = 0.0;
    for (int k = 0; k < static_cast<int>(pt.contrib.size()); ++k) {
      // contrib[k] belongs to reflection NRef1 + k, counted from 1: NRef1 = 5 with three entries
      // covers reflections 5, 6 and 7, which are Ref[4] to Ref[6]. Numbers outside the list are
      // skipped.
      const int ir = pt.NRef1 + k;
      if (ir < 1 || ir > nref) continue;
      const double fc = r.Ref[static_cast<std::size_t>(ir - 1)].Fc;
      s += pt.contrib[static_cast<std::size_t>(k)] * fc * fc;
    }
    sp[static_cast<std::size_t>(p)] = s;
    total += s;
  }
  // A profile whose calculated sums are all zero keeps the scale 1, as the
  // structure-factor terms do.
  const double scale = total > 1.0e-7 ? od.sum_yobs / total : 1.0;
  Cost_Setup.strf_scale = static_cast<float>(scale);
  const auto& run = Optimiser_Run;
  double sum = 0.0;
  for (int p = 0; p < np; ++p) {
    Spr_Point_Type& pt = od.profile_points[static_cast<std::size_t>(p)];
    pt.ycal = static_cast<float>(scale * sp[static_cast<std::size_t>(p)]);
    const double diff = static_cast<double>(pt.yobs) - pt.ycal;
    // Without a weight the cost is the sum of absolute differences as a percentage of sum_yobs;
    // with one it is the sum of squares over variance per degree of freedom.
    if (!run.weight_given) {
      sum += std::fabs(diff);
      continue;
    }
    double v;
    if (run.weight_kind == 1) {
      v = od.mean_sigma2;
    } else if (run.weight_kind == 2) {
      // The variance grows with a mean that leans two to one towards the calculated value. For
      // yobs 100, ycal 85 and sigma2 100, m = 270 / 3 = 90 and v = 0.04 * 8100 + 100 = 424, so the
      // point adds 225 / 424, about 0.53.
      const double m = (pt.yobs + 2.0 * pt.ycal) / 3.0;
      v = 0.04 * m * m + pt.sigma2;
    } else {
      v = pt.sigma2;
    }
    if (v > 0.0) sum += diff * diff / v;  // a point without variance carries no weight
  }
  if (!run.weight_given) {
    c = od.sum_yobs != 0.0f ? static_cast<float>(100.0 * sum / od.sum_yobs) : 0.0f;
  } else {
    // With no more points than refined parameters there are no degrees of freedom left, and the
    // cost is set to 0.
    const int dof = od.npoints - refinement_codes::Refinable_Vector.Vector_Count;
    c = dof > 0 ? static_cast<float>(sum / dof) : 0.0f;
  }
}

void General_Cost_Function(std::span<const float> values, float& cost) {
  auto& rv = rc::Refinable_Vector;
  Cost_Setup_Type& cs = Cost_Setup;
  auto& run = Optimiser_Run;
  // The loop is limited by the shortest of the four lengths, so a short input vector leaves the
  // remaining parameters as they were.
  const int n = std::min({rv.Vector_Count, static_cast<int>(values.size()), static_cast<int>(rv.Vector_Values.size()),
                          static_cast<int>(rv.Vector_Shifts.size())});
  int moved = 0;
  std::array<int, 2> codes{};
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float shift = values[k] - rv.Vector_Values[k];
    rv.Vector_Shifts[k] = shift;
    rv.Vector_Values[k] = values[k];
    // Shifts of 1e-5 or less are stored but do not count as moves. Just the first two codes are
    // kept, since a third move forces the full path anyway; moved itself goes on counting.
    if (std::fabs(shift) > 1.0e-5f) {
      if (moved < 2) codes[static_cast<std::size_t>(moved)] = i + 1;
      ++moved;
    }
  }
  // One or two moved parameters, each of one atom, refresh those atoms; no
  // move, more moves and the first call after the set-up compute everything.
  Refresh_Plan plan;
  bool full = !cs.primed || moved < 1 || moved > 2;
  for (int m = 0; m < moved && !full; ++m) {
    int atom = 0;
    const Cost_Path p = classify(codes[static_cast<std::size_t>(m)], atom);
    full = p == Cost_Path::Full || !plan.add(atom, p);
  }
  // A plan may be half filled when the second parameter turns out to need the full path. Emptying
  // it makes n_co and n_th zero below, so no partial list survives.
  if (full) plan.count = 0;
  cs.primed = true;
  std::array<int, 2> co{}, th{};
  const int n_co = plan.select(plan.coordinates, co), n_th = plan.select(plan.thermal, th);
  Cost_Path path = Cost_Path::Full;
  if (!full) {
    path = n_th == 0 ? Cost_Path::Coordinates : n_co == 0 ? Cost_Path::Thermal : Cost_Path::Both;
    cs.moved_atom = plan.atom[0];
    // The old positions must be saved before the vector is applied to the atoms, which overwrites
    // them; the neighbour update for two moved atoms needs them.
    for (int k = 0; k < plan.count; ++k)
      plan.old_x[static_cast<std::size_t>(k)] =
          run.atoms.Atoms[static_cast<std::size_t>(plan.atom[static_cast<std::size_t>(k)] - 1)].X;
  }
  last_path = path;
  // Values, not shifts, on both paths: the atoms then hold exactly what a
  // full recomputation from the vector gives, however many moves went before.
  rc::Apply_Vector_To_Atoms(run.atoms, "V");

  // These flags make the two lambdas below run at most once per call, however many active terms
  // ask for them. If no active term asks, the results stay at their earlier state, so a term
  // switched on later needs a full call first, with primed cleared.
  bool sf_done = false, nb_done = false;
  const auto structure_factors = [&] {
    if (sf_done) return;
    sf_done = true;
    if (full) {
      full_structure_factors();
      return;
    }
    // An atom with both kinds of change stands in both lists and is refreshed once per mode.
    if (n_th > 0) refresh_structure_factors(th.data(), n_th, "TH");
    if (n_co > 0) refresh_structure_factors(co.data(), n_co, "CO");
  };
  const auto neighbours = [&] {
    if (nb_done) return;
    nb_done = true;
    if (full) {
      geometry::Set_Coordination_Table(cs.max_coor, cs.dmax, run.cell, run.space_group, run.atoms);
      return;
    }
    // A change of Biso alone moves no atom, so the neighbour tables of the previous call still
    // hold.
    if (n_co == 0) return;
    if (n_co == 1) {
      geometry::Set_Partial_Coordination_Table(co[0], cs.max_coor, cs.dmax, run.cell, run.space_group, run.atoms);
      return;
    }
    // The partial update follows the move of one atom from the tables of the
    // previous call: the second atom stands where it stood while the rows of
    // the first are brought up to date, then it moves. (Both moved atoms are
    // coordinate atoms here, so co holds the plan's atoms in its order.)
    Vector3& second = run.atoms.Atoms[static_cast<std::size_t>(co[1] - 1)].X;
    // The new position is set aside and must be put back before the second update; otherwise the
    // model would keep the old coordinate and later terms would see a wrong structure.
    const Vector3 now = second;
    second = plan.old_x[1];
    geometry::Set_Partial_Coordination_Table(co[0], cs.max_coor, cs.dmax, run.cell, run.space_group, run.atoms);
    second = now;
    geometry::Set_Partial_Coordination_Table(co[1], cs.max_coor, cs.dmax, run.cell, run.space_group, run.atoms);
  };
  // Empty on the full path, where the flag all recomputes the restraints, and after a purely
  // thermal move, where their stored values remain valid.
  const std::span<const int> moved_atoms(co.data(), static_cast<std::size_t>(n_co));

  double total = 0.0;
  float c = 0.0f;
  const auto on = [&](int k) { return cs.term_active[static_cast<std::size_t>(k)] == 1; };
  // Stores the unweighted value per term and adds the weighted one to the total, in double so that
  // small terms are less easily lost beside large ones.
  const auto add = [&](int k, float v) {
    cs.term_cost[static_cast<std::size_t>(k)] = v;
    total += static_cast<double>(cs.term_weight[static_cast<std::size_t>(k)]) * v;
  };
  if (on(0)) {
    structure_factors();
    F2_Agreement_Cost(c);
    add(0, c);
  }
  if (on(1)) {
    structure_factors();
    F_Agreement_Cost(c);
    add(1, c);
  }
  if (on(2)) add(2, distance_cost(full, moved_atoms));
  if (on(3)) add(3, angle_cost(full, moved_atoms));
  if (on(4)) add(4, torsion_cost(full, moved_atoms));
  if (on(5)) {
    neighbours();
    bond_valence::Calc_BVS_Cost(cs.bv_config, c);
    add(5, c);
  }
  if (on(6)) {
    neighbours();
    float c5 = 0.0f, c6 = 0.0f;
    bond_valence::Calc_BVS_Cost_Repulsion(cs.bv_config, c5, c6);
    cs.term_cost[5] = c5;
    cs.term_cost[6] = c6;
    total += static_cast<double>(cs.term_weight[5]) * c5 + static_cast<double>(cs.term_weight[6]) * c6;
  }
  if (on(7)) {
    structure_factors();
    Group_Agreement_Cost(c);
    add(7, c);
  }
  if (on(8)) {
    Coordination_Cost(c);
    add(8, c);
  }
  if (on(9)) {
    neighbours();
    Anti_Bump_Cost(c);
    add(9, c);
  }
  // Terms 10 and 11 share one evaluation of the profile; each then applies its own weight to the
  // same value.
  if (on(10) || on(11)) {
    structure_factors();
    Profile_Cost(c);
    if (on(10)) add(10, c);
    if (on(11)) add(11, c);
  }
  cost = static_cast<float>(total);
}

}  // namespace qv::structure_optimiser
