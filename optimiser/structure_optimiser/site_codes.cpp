#include "optimiser/structure_optimiser/site_codes.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/refinement_codes/restraints.h"
#include "library/spacegroups/orbits.h"
#include "optimiser/structure_optimiser/cost_setup.h"
#include "optimiser/structure_optimiser/optimiser_data.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_optimiser {
namespace {

namespace rc = refinement_codes;
using Point = symmetry::Point;

constexpr char letter[3] = {'x', 'y', 'z'};

int atom_count() {
  const auto& a = Optimiser_Run.atoms;
  return std::min<int>(a.N_Atoms, static_cast<int>(a.Atoms.size()));
}

int site_order(const Point& x) {
  int order = 0;
  std::vector<int> ops;
  std::vector<Point> translations;
  symmetry::Find_Site_Stabilizer(x, Optimiser_Run.space_group, order, ops, translations);
  return order;
}

// A point that only the identity fixes, away from every plane and axis of
// rational coordinates a special position can lie on.
std::optional<Point> general_point() {
  for (const Point& p : {Point{0.1371f, 0.2913f, 0.4187f}, Point{0.3119f, 0.0683f, 0.1547f},
                         Point{0.0419f, 0.3761f, 0.2293f}})
    if (site_order(p) == 1) return p;
  return std::nullopt;
}

// What a reading appends to: the vector, the restraint lists and the count
// of constraint relations (EQUAL lines), put back
// before the second reading so that both start alike.
struct Reading_Start {
  int vector = rc::Refinable_Vector.Vector_Count;
  int dist = rc::Num_Dist_Restraints, angle = rc::Num_Angle_Restraints, torsion = rc::Num_Torsion_Restraints;
  int relations = rc::Num_Constraint_Relations;
  void restore() const {
    rc::Refinable_Vector.Vector_Count = vector;
    rc::Num_Constraint_Relations = relations;
    rc::Num_Dist_Restraints = dist;
    rc::Num_Angle_Restraints = angle;
    rc::Num_Torsion_Restraints = torsion;
    rc::Reset_Refcodes_Error();
  }
};

// The factor of a tie as the site writes it: "" for 1, "-" for -1, "2" ...
std::string factor(float f) {
  if (std::fabs(f - 1.0f) < 1e-4f) return "";
  if (std::fabs(f + 1.0f) < 1e-4f) return "-";
  const std::string t = runtime::Adjust_Left(runtime::Format_Text("(g12.4)", {f}));
  return std::string(runtime::Trim_Right(t));
}

// An atom taken off its site: the multiplicity of a general position, in the
// atom list and in the bond-valence copy, whose site occupancy (occupancy
// times the general multiplicity over the multiplicity) follows.
void count_as_general(int atom) {
  const int m = Optimiser_Run.space_group.Multiplicity;
  const auto k = static_cast<std::size_t>(atom - 1);
  Optimiser_Run.atoms.Atoms[k].Mult = m;
  auto& bv = Cost_Setup.bv_config.Atoms;
  if (k >= bv.size() || bv[k].Mult < 1 || m < 1) return;
  const float f = static_cast<float>(bv[k].Mult) / static_cast<float>(m);
  bv[k].Free_Var[0] *= f;
  bv[k].Free_Var[1] *= f;
  bv[k].Mult = m;
}

}  // namespace

std::vector<Special_Site_Note> Read_Codes_At_Special_Sites(bool random_start,
                                                           const std::function<void(bool report)>& read) {
  auto& atoms = Optimiser_Run.atoms.Atoms;
  const int n = atom_count();
  std::vector<int> special;  // atom numbers, with the order of each site
  std::vector<int> orders;
  for (int i = 1; i <= n; ++i) {
    const int order = site_order(atoms[static_cast<std::size_t>(i - 1)].X);
    if (order > 1) {
      special.push_back(i);
      orders.push_back(order);
    }
  }
  const std::optional<Point> general = special.empty() ? std::nullopt : general_point();
  if (!general) {
    read(true);
    return {};
  }
  std::vector<Point> start(special.size());
  for (std::size_t s = 0; s < special.size(); ++s) start[s] = atoms[static_cast<std::size_t>(special[s] - 1)].X;
  const auto place = [&](bool at_start) {
    for (std::size_t s = 0; s < special.size(); ++s)
      atoms[static_cast<std::size_t>(special[s] - 1)].X = at_start ? start[s] : *general;
  };
  // The codes of each special atom's coordinates in the two readings.
  std::vector<std::array<int, 3>> asked(special.size()), site_codes(special.size());
  std::vector<std::array<float, 3>> site_mults(special.size());
  const auto keep_asked = [&] {
    for (std::size_t s = 0; s < special.size(); ++s) asked[s] = atoms[static_cast<std::size_t>(special[s] - 1)].X_Code;
  };
  const auto keep_site = [&] {
    for (std::size_t s = 0; s < special.size(); ++s) {
      site_codes[s] = atoms[static_cast<std::size_t>(special[s] - 1)].X_Code;
      site_mults[s] = atoms[static_cast<std::size_t>(special[s] - 1)].X_Mult;
    }
  };

  const Reading_Start before;
  if (random_start) {
    read(false);  // at the starting positions: what the sites would do
    keep_site();
    before.restore();
    place(false);
    read(true);
    keep_asked();
    place(true);
    // The coordinates keep the values they start from, as a reading at the
    // starting positions gives them (multiplier 1 at a general point).
    auto& rv = rc::Refinable_Vector;
    for (const int i : special) {
      const auto& a = atoms[static_cast<std::size_t>(i - 1)];
      for (std::size_t k = 0; k < 3; ++k) {
        const int c = a.X_Code[k];
        if (c >= 1 && c <= rv.Vector_Count && rv.Vector_Owners[static_cast<std::size_t>(c - 1)] == i &&
            a.X_Mult[k] == 1.0f)
          rv.Vector_Values[static_cast<std::size_t>(c - 1)] = a.X[k];
      }
    }
  } else {
    place(false);
    read(false);  // at a general point: what the lines ask for
    keep_asked();
    before.restore();
    place(true);
    read(true);
    keep_site();
  }

  std::vector<Special_Site_Note> notes;
  for (std::size_t s = 0; s < special.size(); ++s) {
    Special_Site_Note note;
    note.atom = special[s];
    note.order = orders[s];
    bool any = false, ties_others = false;
    for (std::size_t k = 0; k < 3; ++k) {
      note.asked[k] = asked[s][k] != 0;
      // A coordinate not asked for that the site ties to one asked for.
      ties_others = ties_others || (asked[s][k] == 0 && site_codes[s][k] != 0);
      if (asked[s][k] == 0) continue;
      const int c = site_codes[s][k];
      std::string& text = note.constraint[k];
      if (c == 0) {
        text = "fixed";
      } else {
        for (std::size_t j = 0; j < k; ++j)
          if (site_codes[s][j] == c && site_mults[s][j] != 0.0f) {
            text = "= " + factor(site_mults[s][k] / site_mults[s][j]) + letter[j];
            break;
          }
      }
      any = any || !text.empty();
    }
    if (random_start && (any || ties_others)) {
      count_as_general(note.atom);
      notes.push_back(note);
    } else if (any) {
      notes.push_back(note);
    }
  }
  return notes;
}

std::vector<std::string> Special_Site_Lines(const Special_Site_Note& note, bool random_start) {
  const auto& a = Optimiser_Run.atoms.Atoms[static_cast<std::size_t>(note.atom - 1)];
  std::vector<std::string> lines;
  lines.push_back(runtime::Format_Text("(a,i0,a,3f9.5,a)",
                                       {" => " + std::string(a.Label.trimmed()) +
                                            " starts on a special position (site symmetry of order ",
                                        note.order, " at", a.X[0], a.X[1], a.X[2], ")"}));
  std::string which;
  for (std::size_t k = 0; k < 3; ++k) {
    if (random_start ? !note.asked[k] : note.constraint[k].empty()) continue;
    if (!which.empty()) which += ", ";
    which += random_start ? std::string(1, letter[k]) : letter[k] + std::string(" ") + note.constraint[k];
  }
  if (random_start)
    lines.push_back(runtime::Format_Text(
        "(a,i0,a)", {" => With the random start its coordinates are searched and the site is not kept: " + which +
                         " (a general position of multiplicity ",
                     Optimiser_Run.space_group.Multiplicity, ", its occupancy as written)"}));
  else
    lines.push_back(" => Not varied, as its site fixes or ties them: " + which +
                    " (start the atom off the site, or use INITCON RAN, to search them)");
  return lines;
}

}  // namespace qv::structure_optimiser
