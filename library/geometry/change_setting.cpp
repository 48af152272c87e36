/*
 * Carries the images of each old orbit into the new cell with the inverse of P, adds the further
 * images that a larger cell holds, and splits the result into orbits of the group. One
 * representative per orbit is collected in a work list first, because the number of new atoms is
 * known only at the end. The atom list is then allocated to that size and filled, with
 * multiplicity and occupancy counted from the orbit of each representative. An optional debug file
 * follows every accepted position.
 */
#include "library/geometry/change_setting.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/geometry/geometry_error.h"
#include "library/geometry/point_lists.h"
#include "library/math/array_utilities.h"
#include "library/spacegroups/orbits.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::geometry {

namespace {

using Vector3 = math3d::Vector3<float>;

// The debug file, closed whenever the call returns.
struct Debug_File {
  // Negative means that no file is open: line then writes nothing and the destructor closes
  // nothing, so callers need no test of their own.
  int unit = -1;
  ~Debug_File() {
    if (unit >= 0) runtime::Close_Unit(unit);
  }
  void line(const std::string& name, int l, const Vector3& x, const Vector3& y) const {
    if (unit < 0) return;
    runtime::Write_Formatted(unit, "(I4,2(A,3F8.4),A)",
                             {l, "  Atom: " + name + " at (", x[0], x[1], x[2], ") trasform to (", y[0], y[1], y[2], ")"});
  }
};

// Returns P^-1 (x + t - shift), reduced modulo the lattice. With P = diag(2, 1, 1) and no shift, x
// = (0.5, 0, 0) goes to (0.25, 0, 0), and with t = (1, 0, 0) to (0.75, 0, 0): two places in the
// doubled cell.
Vector3 to_new(const math3d::Matrix3<float>& pinv, const Vector3& x, const Vector3& t, const Vector3& shift) {
  const float d[3] = {x[0] + t[0] - shift[0], x[1] + t[1] - shift[1], x[2] + t[2] - shift[2]};
  Vector3 y;
  for (int i = 1; i <= 3; ++i) y[i - 1] = pinv(i, 1) * d[0] + pinv(i, 2) * d[1] + pinv(i, 3) * d[2];
  Vector3 r;
  math::Reduce_Modulo_Lattice(y, r);
  return r;
}

struct Work_Atom {
  std::string label;
  Vector3 x{};
};

}  // namespace

void Change_Setting_SG(const symmetry::SpaceGroup_Type& SpG, const atoms::Atom_Orbit_List_Type& Orbit_List,
                       const math3d::Matrix3<float>& Setting_Matrix, const Vector3& Origin_Shift,
                       atoms::Atom_Site_List_Type& New_Atoms, std::string_view Matrix_Code,
                       std::optional<std::string_view> Debug) {
  // Emptied before any check, so that the early returns below leave no atoms of an earlier call
  // behind.
  New_Atoms.Atoms.clear();
  New_Atoms.N_Atoms = 0;

  // The comparison is exact: "it" and "IT" count, while "It" falls to the transposed reading.
  const bool as_given = Matrix_Code.size() >= 2 && (Matrix_Code.substr(0, 2) == "it" || Matrix_Code.substr(0, 2) == "IT");
  math3d::Matrix3<float> p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) p(i, j) = as_given ? Setting_Matrix(i, j) : Setting_Matrix(j, i);
  math3d::Matrix3<float> pinv;
  int singular = 0;
  math3d::Inverse_3x3(p, pinv, singular);
  if (singular != 0) {
    lib::Set_Error(Geometry_Error_State, "Inversion Matrix Failed on: Change_Setting_SG");
    return;
  }

  Debug_File dbg;
  if (Debug) {
    const std::string path(Debug->empty() ? Setting_Debug_File : *Debug);
    int unit = -1;
    text::Get_Free_Unit(unit);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    if (unit < 0 || runtime::Open_Unit(unit, path, o) != runtime::Io_Ok) {
      lib::Set_Error(Geometry_Error_State, path + ": cannot open the debug file");
      return;
    }
    // Set only after a successful open, so the destructor does not close a unit that was not
    // opened here.
    dbg.unit = unit;
    runtime::Write_Formatted(unit, "(A)", {"  Debugging SIMILAR calculations  "});
    runtime::Write_Formatted(unit, "(A,/)", {"  ============================== "});
  }

  // Volume of the new cell over that of the old one. The absolute value admits matrices that
  // change the handedness of the axes.
  const float d = std::fabs(math3d::Determinant_3x3_Real(p));
  // Extra translations of a larger cell: t_l from 0 to max(n_l, 2) - 1, n_l the
  // largest |P(k, l)| of column l rounded (halves up), t1 slowest.
  std::vector<Vector3> extra;
  // The margin keeps a determinant of 1 with rounding error from counting as a larger cell. For
  // diag(3, 1, 1) the counts are 3, 2 and 2, which gives 12 combinations, less the zero one that
  // the first pass below already covers.
  if (d > 1.0001f) {
    int nl[3];
    for (int l = 1; l <= 3; ++l) {
      float mx = 0.0f;
      for (int k = 1; k <= 3; ++k) mx = std::max(mx, std::fabs(p(k, l)));
      nl[l - 1] = std::max(static_cast<int>(std::floor(mx + 0.5f)), 2);
    }
    for (int t1 = 0; t1 < nl[0]; ++t1)
      for (int t2 = 0; t2 < nl[1]; ++t2)
        for (int t3 = 0; t3 < nl[2]; ++t3)
          if (t1 || t2 || t3) extra.push_back({float(t1), float(t2), float(t3)});
  }

  const int n_orbits = std::clamp(Orbit_List.N_Atoms, 0, static_cast<int>(Orbit_List.Orbits.size()));
  int max_images = 0;
  for (int i = 0; i < n_orbits; ++i) max_images = std::max(max_images, Orbit_List.Orbits[static_cast<std::size_t>(i)].N_Images);
  // Room for twice the images expected from the volume ratio: 4 images and d = 2 give 16. It
  // bounds the second pass below, not the first.
  const int npos = static_cast<int>(2.0f * static_cast<float>(max_images) * d);
  // Multiplied as long long, since the product of two ints could overflow.
  const long long capacity = static_cast<long long>(n_orbits) * npos;
  if (capacity < 1) {
    lib::Set_Error(Geometry_Error_State, runtime::Format_Text("(A,I8,A)", {" Error allocating PL for ", npos, " values"}));
    return;
  }

  // The work atoms grow as needed: an old atom may give more images than
  // Npos when the new cell is the smaller one.
  std::vector<Work_Atom> work;
  std::vector<Vector3> pos;
  std::vector<int> orbit;
  static constexpr char letters[] = "abcdefghijklmnopqrstuvwxyz";
  for (int i = 0; i < n_orbits; ++i) {
    const atoms::Atom_Orbit_Type& ob = Orbit_List.Orbits[static_cast<std::size_t>(i)];
    const int n_img = std::clamp(ob.N_Images, 0, static_cast<int>(ob.Positions.size()));
    std::string name(ob.Labels.empty() ? std::string_view{} : ob.Labels[0].view());
    if (const auto u = name.find('_'); u != std::string::npos) name.resize(u);
    // Cut or padded to 12 characters, so that the debug columns line up; the atoms themselves take
    // the trimmed form.
    name.resize(12, ' ');
    const std::string trimmed(runtime::Trim_Right(name));

    // First pass: each old image goes over with no added translation and no duplicate test, so
    // pos[0] comes from the first image of the orbit.
    pos.clear();
    for (int m = 0; m < n_img; ++m) {
      const Vector3& x = ob.Positions[static_cast<std::size_t>(m)];
      pos.push_back(to_new(pinv, x, {0, 0, 0}, Origin_Shift));
      dbg.line(name, static_cast<int>(pos.size()), x, pos.back());
    }
    // Second pass: the translated copies. For d between 1 and 1.0001 the list extra is empty and
    // nothing is added.
    if (d > 1.0f)
      for (int m = 0; m < n_img && static_cast<int>(pos.size()) < npos; ++m) {
        const Vector3& x = ob.Positions[static_cast<std::size_t>(m)];
        for (const Vector3& t : extra) {
          if (static_cast<int>(pos.size()) >= npos) break;
          const Vector3 y = to_new(pinv, x, t, Origin_Shift);
          bool dup = false;
          // Two positions are the same when their coordinate differences sum to less than 0.002 in
          // cell fractions. Both were reduced by to_new, so they are compared within one cell.
          for (const Vector3& q : pos)
            if (std::fabs(q[0] - y[0]) + std::fabs(q[1] - y[1]) + std::fabs(q[2] - y[2]) < 0.002f) {
              dup = true;
              break;
            }
          if (dup) continue;
          pos.push_back(y);
          dbg.line(name, static_cast<int>(pos.size()), x, y);
        }
      }
    if (pos.empty()) continue;  // an orbit without images gives no atom
    work.push_back({trimmed, pos[0]});
    detail::number_orbits(SpG, pos, static_cast<int>(pos.size()), orbit);
    int r = 1, c = 0;
    // Takes a position when its orbit number exceeds the highest so far, which relies on numbers
    // that rise in order of first appearance. Numbers 1, 1, 2, 1, 3 add positions 2 and 4, and an
    // atom Fe gives Fe, Fea and Feb.
    for (std::size_t q = 1; q < pos.size(); ++q) {
      if (orbit[q] <= r) continue;
      work.push_back({trimmed + letters[c], pos[q]});
      ++r;
      c = (c + 1) % 26;
    }
  }

  int ierr = 0;
  atoms::Allocate_Atom_List(static_cast<int>(work.size()), New_Atoms, &ierr);
  if (ierr != 0) {
    if (dbg.unit >= 0)
      runtime::Write_Formatted(dbg.unit, "(A,I4,A)", {"  Error on Allocate_Atom_List for ", New_Atoms.N_Atoms, " atoms"});
    return;
  }
  const int m_ops = SpG.Multiplicity;
  for (int o = 0; o < atoms::atom_count(New_Atoms); ++o) {
    atoms::Atom_Site_Type& a = New_Atoms.Atoms[static_cast<std::size_t>(o)];
    a.Label = work[static_cast<std::size_t>(o)].label;
    a.X = work[static_cast<std::size_t>(o)].x;
    int mult = 0;
    std::vector<symmetry::Point> images;
    symmetry::Build_Orbit(a.X, SpG, mult, images);
    a.Mult = mult;
    // A site with 2 images under multiplicity 4 gets 0.5, a general position 1. The test avoids a
    // division by zero.
    a.Occ = m_ops > 0 ? static_cast<float>(mult) / static_cast<float>(m_ops) : 0.0f;
  }
}

}  // namespace qv::geometry
