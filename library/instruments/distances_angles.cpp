/*
 * Lists the neighbours of each atom and the angles between them, and fills the shared coordination
 * tables in the same pass. Reduced operators and centring vectors are first paired into
 * generators, and the images of the atoms under them are computed once, before the loop over
 * atoms. The search around an atom then hands each neighbour to a callback, which stores it both
 * in the tables and in a local row. Printing and the angle loop read only that row, so it must be
 * complete before either starts.
 */
#include "library/instruments/distances_angles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "library/geometry/coordination.h"
#include "library/geometry/neighbour_search.h"
#include "library/math/math_core.h"
#include "library/text/fraction_text.h"
#include "platform/runtime/edit_format.h"

namespace qv::instruments {

namespace {

using Vector3 = math3d::Vector3<float>;

// One neighbour of the current atom; its position and distance are kept so that the angles need no
// second search.
struct Found {
  int atom = 0;   // 1-based
  int op = 0;     // 1-based
  Vector3 x{};    // image position
  Vector3 t{};    // lattice translation plus centring vector
  float d = 0.0f;
};

// The matrix is indexed from 1 and the vectors from 0. Callers pass differences of fractional
// positions, so the result is a bond vector from the central atom.
Vector3 cartesian(const cell::Cell_Type& cell, const Vector3& e) {
  const auto& m = cell.Cr_Orth_cel;
  Vector3 r{};
  for (int i = 1; i <= 3; ++i) r[i - 1] = m(i, 1) * e[0] + m(i, 2) * e[1] + m(i, 3) * e[2];
  return r;
}

}  // namespace

void List_Distances_And_Angles(float dmax, float angle_limit, const cell::Cell_Type& cell,
                               const symmetry::SpaceGroup_Type& sg, const atoms::Atom_Site_List_Type& atoms,
                               std::optional<int> unit) {
  using geometry::Coordination_Tables;
  geometry::Reset_Geometry_Error();
  int max_coord = 0;
  geometry::Allocate_Coordination_Tables(atoms, sg.Multiplicity, dmax, max_coord);
  if (geometry::Geometry_Error_State.flag) return;
  const int lun = unit ? *unit : 6;
  const int n = atoms::atom_count(atoms);
  const int n_ops = static_cast<int>(sg.Ops.size());
  // With 4 reduced operators and a Centrosymmetry other than 1 this gives 8, cut to the number of
  // operators present so that k stays a valid operator number.
  const int n_prim = std::min(n_ops, sg.Num_Reduced_Ops * (sg.Centrosymmetry != 1 ? 2 : 1));
  std::vector<Vector3> centrings = sg.Centring_Vectors;
  // Without a zero vector here an empty list would yield no generators, and so no images to
  // search.
  if (centrings.empty()) centrings.push_back(Vector3{});
  std::vector<geometry::detail::Image_Generator> gens;
  for (int k = 1; k <= n_prim; ++k)
    for (const Vector3& c : centrings) gens.push_back({k, c});
  std::vector<Vector3> xs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) xs[i] = atoms.Atoms[i].X;
  // The callback's g indexes gens, so gens must keep this order once the images are built.
  const std::vector<Vector3> images = geometry::detail::all_images(xs, sg, gens);
  // One step more than the plain search: the centring vector adds to the
  // operator's own translation.
  std::array<int, 3> box{};
  for (int m = 0; m < 3; ++m) box[m] = geometry::detail::box_extent(static_cast<double>(dmax) / cell.Lengths[m]) + 2;

  runtime::Write_Formatted(lun, "(/,a)", {" => Distances and angles (provisional layout)"});
  runtime::Write_Formatted(lun, "(a,f8.4,a,f8.4)", {"    Distance limit:", dmax, "   angle limit:", angle_limit});
  std::vector<Vector3> found_positions;
  std::vector<Found> row;
  for (int i = 1; i <= n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[i - 1];
    row.clear();
    const bool ok = geometry::detail::search_around(
        a.X, cell, n, static_cast<int>(gens.size()), images, box, dmax, found_positions,
        [&](int j, int g, const std::array<int, 3>& t, const Vector3& xt, float d) {
          // Refusing before the push keeps k within 1..max_coord for the table writes below.
          if (static_cast<int>(row.size()) >= max_coord) return false;
          const Vector3& c = gens[g].shift;
          // A cell step of (1, 0, 0) with centring (0.5, 0.5, 0) is stored as (1.5, 0.5, 0).
          row.push_back({j + 1, gens[g].op, xt,
                         {static_cast<float>(t[0]) + c[0], static_cast<float>(t[1]) + c[1],
                          static_cast<float>(t[2]) + c[2]},
                         d});
          const int k = static_cast<int>(row.size());
          Coordination_Tables.Neighbour_Index(k, i) = j + 1;
          Coordination_Tables.Neighbour_Distance(k, i) = d;
          Coordination_Tables.Neighbour_Translation(k, i) = row.back().t;
          return true;
        });
    // Atoms handled earlier are already listed and keep their table entries.
    if (!ok) {
      lib::Set_Error(geometry::Geometry_Error_State,
                     " => Too many distances around atom: " + geometry::Short_Name(a.Label.view()));
      return;
    }
    Coordination_Tables.Coordination_Number[i - 1] = static_cast<int>(row.size());
    runtime::Write_Formatted(lun, "(/,a,a,a,3f9.5)", {"    Atom: ", a.Label, "  at", a.X[0], a.X[1], a.X[2]});
    for (const Found& f : row) {
      runtime::Fixed_Text<40> tt;
      text::Fraction_Vector_Text(f.t, tt);
      const std::string op_text =
          f.op <= static_cast<int>(sg.Op_Texts.size()) ? std::string(sg.Op_Texts[f.op - 1].trimmed()) : "";
      runtime::Write_Formatted(lun, "(a,a,f9.4,a,a,a,a)",
                               {"      ", atoms.Atoms[f.atom - 1].Label, f.d, "   ", op_text, "  + ",
                                std::string(tt.trimmed())});
    }
    // Written as a negation so that a NaN limit also skips the angles.
    if (!(angle_limit > 0.001f)) continue;
    for (std::size_t j = 0; j < row.size(); ++j) {
      if (row[j].d > angle_limit) continue;
      const Vector3 u = cartesian(cell, {row[j].x[0] - a.X[0], row[j].x[1] - a.X[1], row[j].x[2] - a.X[2]});
      // Starting at j + 1 takes each pair once: 4 neighbours within the limit give 6 angles.
      for (std::size_t k = j + 1; k < row.size(); ++k) {
        if (row[k].d > angle_limit) continue;
        const Vector3 v = cartesian(cell, {row[k].x[0] - a.X[0], row[k].x[1] - a.X[1], row[k].x[2] - a.X[2]});
        // The search distances serve as the vector lengths: u = (2, 0, 0) and v = (0, 2, 0) give 0
        // / 4 = 0, an angle of 90 degrees.
        const float c = (u[0] * v[0] + u[1] * v[1] + u[2] * v[2]) / (row[j].d * row[k].d);
        runtime::Write_Formatted(lun, "(a,a,a,a,a,a,f9.3)",
                                 {"      ", atoms.Atoms[row[j].atom - 1].Label.view().substr(0, 8), "-",
                                  a.Label.view().substr(0, 8), "-", atoms.Atoms[row[k].atom - 1].Label.view().substr(0, 8),
                                  math::Acos_Degrees(c)});
      }
    }
  }
}

}  // namespace qv::instruments
