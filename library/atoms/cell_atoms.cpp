/*
 * Expands the atoms of an asymmetric unit to their symmetry images, merges atoms with density
 * peaks, and moves atoms between lists and cell atom sets. The three expansions share one scheme:
 * an atom's own position opens a table, operators 2 on are applied to it, and each reduced image
 * joins the table only when no entry matches it. They differ in the test for a match.
 * Build_Cell_Atom_Set and Atom_List_To_Cell_Atom_Set write into arrays that must already be large
 * enough, as Allocate_Cell_Atom_Set makes them, and report a shortage through Atoms_Error_State.
 */
#include "library/atoms/cell_atoms.h"

#include <cmath>
#include <new>
#include <string>

#include "library/math/array_utilities.h"
#include "library/math/math_core.h"
#include "library/spacegroups/lattice.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/symop_algebra.h"
#include "library/structure/cell_conversions.h"
#include "platform/runtime/edit_format.h"

namespace qv::atoms {

namespace {

Vector3 reduced(const Vector3& x) {
  Vector3 r{};
  math::Reduce_Modulo_Lattice(lib::Vector_View<const float>(x), lib::Vector_View<float>(r));
  return r;
}

// Operator numbers count from 1, hence the index op - 1. The range is not checked here: callers
// keep op within 1..k, with k limited by operators_held().
Vector3 image_of(const symmetry::SpaceGroup_Type& sg, int op, const Vector3& x) {
  return symmetry::Apply_SymOp_To_Point(sg.Ops[static_cast<std::size_t>(op - 1)], x);
}

// a - b taken to its nearest lattice image, component by component.
Vector3 nearest_difference(const Vector3& a, const Vector3& b) {
  Vector3 d{};
  for (int m = 0; m < 3; ++m) {
    const float t = a[m] - b[m];
    // Each component ends within -0.5..0.5, so points on either side of a cell face come out
    // close: 0.98 against 0.02 gives t = 0.96, nearbyint 1 and d = -0.04.
    d[m] = t - std::nearbyint(t);
  }
  return d;
}

// True when a and b differ by a whole lattice vector (Math_Tolerance).
bool same_modulo_integers(const Vector3& a, const Vector3& b) {
  const Vector3 d{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return math::Is_Integer_Vector(lib::Vector_View<const float>(d));
}

// A fractional difference has no length of its own in an oblique cell; the cell's matrix makes it
// Cartesian first, so the result can be held against a limit in angstrom.
float cartesian_length(const cell::Cell_Type& cell, const Vector3& d) {
  return math3d::Transformed_Length(cell.Cr_Orth_cel, d);
}

int operators_held(const symmetry::SpaceGroup_Type& sg, int k) {
  const int n = static_cast<int>(sg.Ops.size());
  // If the record announces more operators than it holds, the smaller number keeps op - 1 inside
  // Ops. A result of 1 or less leaves the loops that start at operator 2 unrun.
  return k < n ? k : n;
}

void write_line(int unit, std::string_view text) { runtime::Write_Formatted(unit, "(a)", {text}); }

void write_cell_header(int unit, bool conventional) {
  write_line(unit, "");
  if (conventional) {
    write_line(unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    write_line(unit, "     =============================================== ");
  } else {
    write_line(unit, "     LIST OF ATOMS CONTAINED IN A PRIMITIVE CELL ");
    write_line(unit, "     =========================================== ");
  }
  write_line(unit, "");
}

}  // namespace

runtime::Fixed_Text<20> Image_Label(std::string_view label, int number) {
  // Without the trim, the padding of a fixed-width label would stand between the name and the
  // underscore.
  std::string s(runtime::Trim_Right(label));
  s += '_';
  s += std::to_string(number);
  return runtime::Fixed_Text<20>(s);
}

int Operators_Used(const symmetry::SpaceGroup_Type& sg, bool conventional) {
  // With 4 reduced operators and code 2 the primitive count is 8; a C-centred group of that kind
  // has multiplicity 16 for the conventional cell. Callers walk operators 1..k, so the primitive
  // choice relies on the first k entries of Ops being the ones it needs.
  int k = conventional ? sg.Multiplicity : sg.Num_Reduced_Ops * (sg.Centrosymmetry != 1 ? 2 : 1);
  return operators_held(sg, k);
}

void Expand_Atoms_To_Cell(const symmetry::SpaceGroup_Type& sg, const Atom_Site_List_Type& src,
                          Atom_Site_List_Type& result, bool conventional) {
  // The result is emptied before src is read, so the two must be different lists.
  result = Atom_Site_List_Type{};
  const int k_ops = Operators_Used(sg, conventional);
  const int n = atom_count(src);
  // In the conventional cell images are one position when they differ by a
  // whole lattice vector; in the primitive cell also by a centring vector.
  const std::span<const std::array<float, 3>> lattice(sg.Centring_Vectors.data(), sg.Centring_Vectors.size());
  auto same = [&](const Vector3& a, const Vector3& b) {
    if (conventional || lattice.empty()) return same_modulo_integers(a, b);
    // In a body-centred group (0, 0, 0) and (0.5, 0.5, 0.5) match here and give one atom, while
    // the integer test above keeps them as two.
    return symmetry::Test_Lattice_Translation(Vector3{a[0] - b[0], a[1] - b[1], a[2] - b[2]}, lattice);
  };
  try {
    std::vector<Atom_Site_Type> work;
    // Upper bound: one record per atom and operator. The source position is stored even when k_ops
    // is 0, hence at least 1 per atom.
    work.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(k_ops, 1)));
    std::vector<Vector3> table;
    for (int i = 0; i < n; ++i) {
      const Atom_Site_Type& a = src.Atoms[static_cast<std::size_t>(i)];
      if (!a.Active) continue;
      // Index of this atom's image 1 in work. Table and work grow together from here, so table[e]
      // is the position of work[j0 + e]; a push to one without the other would credit occupancies
      // to the wrong image.
      const std::size_t j0 = work.size();
      const Vector3 x0 = reduced(a.X);
      work.push_back(a);
      work.back().X = x0;
      table.assign(1, x0);
      for (int op = 2; op <= k_ops; ++op) {
        const Vector3 x = reduced(image_of(sg, op, x0));
        std::size_t e = 0;
        while (e < table.size() && !same(table[e], x)) ++e;
        if (e < table.size()) {
          // Occupancies add up over coinciding images. With 8 operators and Occ 0.25, an atom with
          // two distinct images is met four times at each, and both end at 1.0. The source Occ
          // therefore acts as the share of one operator.
          work[j0 + e].Occ += a.Occ;
          continue;
        }
        table.push_back(x);
        work.push_back(a);
        Atom_Site_Type& im = work.back();
        // The table already contains x at this point, so the first new image is numbered 2.
        im.Label = Image_Label(a.Label.view(), static_cast<int>(table.size()));
        im.X = x;
        im.Active = true;
        im.Mult = 1;
      }
    }
    // The count is taken before the move, which leaves work without its elements.
    result.N_Atoms = static_cast<int>(work.size());
    result.Atoms = std::move(work);
  } catch (const std::bad_alloc&) {
    result = Atom_Site_List_Type{};
  }
}

void Build_Cell_Atom_Set(int unit, bool listing, bool conventional, const symmetry::SpaceGroup_Type& sg,
                         Atom_Site_List_Type& atoms, Cell_Atom_Set_Type& set) {
  const int k_ops = Operators_Used(sg, conventional);
  if (listing) write_cell_header(unit, conventional);
  // The shortest of the four arrays that store() fills decides, so one test on c covers them all.
  const std::size_t room = std::min({set.Labels.size(), set.Xyz.size(), set.Charges.size(), set.Moments.size()});
  const std::span<const std::array<float, 3>> lattice(sg.Centring_Vectors.data(), sg.Centring_Vectors.size());
  std::size_t c = 0;
  std::vector<Vector3> table;
  const int n = atom_count(atoms);
  for (int i = 0; i < n; ++i) {
    Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const Vector3 x0 = a.X;
    table.assign(1, x0);
    // Appends one image at c, or returns false and writes nothing when the set is full. The label
    // number is the table's size, so a position must be in the table before it is stored.
    auto store = [&](const Vector3& x) {
      if (c >= room) return false;
      set.Labels[c] = Image_Label(a.Label.view(), static_cast<int>(table.size()));
      set.Xyz[c] = x;
      set.Charges[c] = a.Charge;
      set.Moments[c] = a.Moment;
      ++c;
      return true;
    };
    bool ok = store(x0);
    for (int op = 2; ok && op <= k_ops; ++op) {
      const Vector3 x = reduced(image_of(sg, op, x0));
      bool seen = false;
      for (const Vector3& t : table) {
        const Vector3 d{t[0] - x[0], t[1] - x[1], t[2] - x[2]};
        if (lattice.empty() ? math::Is_Integer_Vector(lib::Vector_View<const float>(d))
                            : symmetry::Test_Lattice_Translation(d, lattice)) {
          seen = true;
          break;
        }
      }
      if (seen) continue;
      table.push_back(x);
      ok = store(x);
    }
    if (!ok) {
      // Atoms completed earlier keep their images and their new Mult; this atom may be stored in
      // part, and its Mult and those of later atoms are not updated.
      set.N_Atoms = static_cast<int>(c);
      lib::Set_Error(Atoms_Error_State, " Build_Cell_Atom_Set: the cell atom set holds " + std::to_string(room) +
                                            " atoms, too few for the images of " + std::string(a.Label.trimmed()));
      return;
    }
    a.Mult = static_cast<int>(table.size());
    if (listing) {
      runtime::Write_Formatted(unit, "(/,a,a5)", {" => Equivalent positions of atom: ", a.Label});
      for (std::size_t e = 0; e < table.size(); ++e) {
        // The atom's images are the last table.size() entries stored: with c = 12 and 4 images, s
        // runs from 8 to 11.
        const std::size_t s = c - table.size() + e;
        runtime::Write_Formatted(unit, "(a,a5,a,3f10.5,a,f6.3,a,f6.3)",
                                 {"       ", set.Labels[s], "  ", set.Xyz[s][0], set.Xyz[s][1], set.Xyz[s][2],
                                  "   M = ", set.Moments[s], " Q = ", set.Charges[s]});
      }
    }
  }
  set.N_Atoms = static_cast<int>(c);
  if (listing) {
    write_line(unit, "");
    write_line(unit, "");
  }
}

void Set_Atom_Orbits(const symmetry::SpaceGroup_Type& sg, const cell::Cell_Type& cell,
                     const Atom_Site_List_Type& atoms, Atom_Orbit_List_Type& orbits, const int* unit) {
  orbits = Atom_Orbit_List_Type{};
  const int n = atom_count(atoms);
  orbits.N_Atoms = n;
  // Inactive atoms get an orbit too, so Orbits[i] belongs to atom i of the list.
  orbits.Orbits.resize(static_cast<std::size_t>(n));
  if (unit) {
    write_line(*unit, "");
    write_line(*unit, "     LIST OF ATOMS INSIDE THE CONVENTIONAL UNIT CELL ");
    write_line(*unit, "     =============================================== ");
    write_line(*unit, "");
  }
  const int k_ops = operators_held(sg, sg.Multiplicity);
  for (int i = 0; i < n; ++i) {
    const Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    Atom_Orbit_Type& orb = orbits.Orbits[static_cast<std::size_t>(i)];
    orb.Chem_Symbol = a.Chem_Symbol;
    const Vector3 x0 = reduced(a.X);
    orb.Positions.assign(1, x0);
    for (int op = 2; op <= k_ops; ++op) {
      const Vector3 x = reduced(image_of(sg, op, x0));
      bool seen = false;
      for (const Vector3& t : orb.Positions) {
        const Vector3 d = nearest_difference(x, t);
        // The wrapped difference joins images across a cell face: 0.9995 and 0.0004 differ by
        // -0.0009 and count as one. Images apart by a centring vector stay separate, since only
        // whole translations are removed.
        if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 0.002f) {
          seen = true;
          break;
        }
      }
      if (!seen) orb.Positions.push_back(x);
    }
    orb.N_Images = static_cast<int>(orb.Positions.size());
    orb.Labels.resize(orb.Positions.size());
    for (std::size_t e = 0; e < orb.Positions.size(); ++e)
      orb.Labels[e] = Image_Label(a.Label.view(), static_cast<int>(e + 1));
    if (unit) {
      runtime::Write_Formatted(*unit, "(/,a,a)", {" => Equivalent positions of atom: ", a.Label});
      write_line(*unit,
                 "                                    x         y         z          Xc        Yc        Zc");
      for (std::size_t e = 0; e < orb.Positions.size(); ++e) {
        const Vector3& x = orb.Positions[e];
        const Vector3 xc = cell::Make_Cartesian_Vector("d", x, cell);
        runtime::Write_Formatted(*unit, "(a,a,a,3f10.5,a,3f10.5)",
                                 {"       ", orb.Labels[e], "  ", x[0], x[1], x[2], "  ", xc[0], xc[1], xc[2]});
      }
    }
  }
  if (unit) {
    write_line(*unit, "");
    write_line(*unit, "");
  }
}

void Merge_Atoms_And_Peaks(const cell::Cell_Type& cell, const Atom_Site_List_Type& atoms, int n_peaks,
                           const std::vector<std::array<float, 4>>& peaks, const symmetry::SpaceGroup_Type& sg,
                           Atom_Site_List_Type& result) {
  result = Atom_Site_List_Type{};
  const int np = lib::cut_count(n_peaks, peaks.size());
  const int na = atom_count(atoms);
  const int k_ops = operators_held(sg, sg.Multiplicity);
  // For each atom the number of its peak, counted from 1, with 0 for none; used[] holds the
  // reverse view, by peak index from 0.
  std::vector<int> match(static_cast<std::size_t>(na), 0);
  std::vector<bool> used(static_cast<std::size_t>(np), false);
  for (int a = 0; a < na; ++a) {
    const Vector3 xa = reduced(atoms.Atoms[static_cast<std::size_t>(a)].X);
    for (int p = 0; p < np; ++p) {
      const Vector3 xp{peaks[p][0], peaks[p][1], peaks[p][2]};
      // Operator 1 is included here, because the peak's own position has not been compared
      // beforehand as it is in the expansions.
      for (int op = 1; op <= k_ops; ++op) {
        const Vector3 x = reduced(image_of(sg, op, xp));
        if (cartesian_length(cell, nearest_difference(x, xa)) <= 0.25f) {
          match[static_cast<std::size_t>(a)] = p + 1;
          break;
        }
      }
    }
  }
  // Several atoms may share a peak. Marking peaks first and counting the unmarked ones afterwards
  // counts a shared peak once.
  for (int m : match)
    if (m > 0) used[static_cast<std::size_t>(m - 1)] = true;
  int n_free_peaks = 0;
  for (bool u : used) n_free_peaks += u ? 0 : 1;
  // Each atom takes one place and each free peak another, which is exactly what the three loops
  // below fill through r. Without atoms no peak is used, so np is the same sum.
  Allocate_Atom_List(na == 0 ? np : na + n_free_peaks, result);
  std::size_t r = 0;
  for (int a = 0; a < na; ++a)
    if (match[static_cast<std::size_t>(a)] > 0) {
      result.Atoms[r] = atoms.Atoms[static_cast<std::size_t>(a)];
      result.Atoms[r].Chem_Symbol = runtime::Format_Text("(i2)", {match[static_cast<std::size_t>(a)]});
      ++r;
    }
  for (int a = 0; a < na; ++a)
    if (match[static_cast<std::size_t>(a)] == 0) result.Atoms[r++] = atoms.Atoms[static_cast<std::size_t>(a)];
  for (int p = 0; p < np; ++p) {
    if (used[static_cast<std::size_t>(p)]) continue;
    // r moves on before the label is built, so the number counts from 1: a peak stored at index 5
    // is labelled Pk_6.
    Atom_Site_Type& pk = result.Atoms[r++];
    pk.Label = "Pk_" + std::to_string(r);
    pk.Chem_Symbol = "**";
    pk.X = {peaks[p][0], peaks[p][1], peaks[p][2]};
    pk.Occ = peaks[p][3];
    pk.Active = true;
    pk.Mult = symmetry::Count_Position_Multiplicity(pk.X, sg);
  }
}

void Allocate_Cell_Atom_Set(int n_asym, int multiplicity, float dmax, Cell_Atom_Set_Type& set) {
  // Negative counts become 0, and the product is formed in 64 bits so that the cap at INT_MAX acts
  // before any overflow.
  const long long nn = static_cast<long long>(std::max(n_asym, 0)) * std::max(multiplicity, 0);
  const int n = static_cast<int>(std::min<long long>(nn, INT_MAX));
  const float r = dmax / 1.1f;
  // For dmax = 5.5, r is 5 and 0.74048 x 125 = 92.56 rounds to 93. With 4 atoms and multiplicity
  // 8, n is 32 and m stays 93; a short or negative dmax would leave m = 32.
  const double mm = std::round(static_cast<double>(0.74048f * r * r * r));
  // The clamp has to precede the cast, as converting a double outside the range of int is
  // undefined.
  int m = static_cast<int>(std::clamp(mm, 0.0, static_cast<double>(INT_MAX)));
  if (m < n) m = n;
  const auto un = static_cast<std::size_t>(n);
  set.N_Atoms = n;
  set.Labels.assign(un, runtime::Fixed_Text<20>{});
  set.Xyz.assign(un, Vector3{});
  set.Charges.assign(un, 0.0f);
  set.Moments.assign(un, 0.0f);
  set.Free_Vars.assign(un, std::array<float, 10>{});
  set.Coord_Num.assign(un, 0);
  set.Neighbours.allocate(m, n);
  set.Distances.allocate(m, n);
  set.Translations.allocate(m, n);
  set.Dist_List.assign(static_cast<std::size_t>(m) * un, 0.0f);
  set.Dist_Pairs.assign(static_cast<std::size_t>(m) * un, runtime::Fixed_Text<20>{});
}

void Free_Cell_Atom_Set(Cell_Atom_Set_Type& set) {
  // The counts outlive the arrays, so N_Atoms is no index limit after a release.
  // Cell_Atom_Set_To_List measures the arrays themselves and refuses such a set when its count is
  // above 0.
  const int n = set.N_Atoms, nd = set.N_Dist;
  set = Cell_Atom_Set_Type{};
  set.N_Atoms = n;
  set.N_Dist = nd;
}

void Atom_List_To_Cell_Atom_Set(const Atom_Site_List_Type& atoms, Cell_Atom_Set_Type& set) {
  const int n = atom_count(atoms);
  if (static_cast<std::size_t>(n) > std::min({set.Labels.size(), set.Xyz.size(), set.Free_Vars.size()})) {
    lib::Set_Error(Atoms_Error_State, " Atom_List_To_Cell_Atom_Set: the cell atom set holds fewer than " +
                                          std::to_string(n) + " atoms");
    return;
  }
  set.N_Atoms = n;
  for (int i = 0; i < n; ++i) {
    const Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    set.Labels[i] = a.Label;
    set.Xyz[i] = a.X;
    std::copy_n(a.Free_Var.begin(), 10, set.Free_Vars[i].begin());
  }
}

void Cell_Atom_Set_To_List(const Cell_Atom_Set_Type& set, Atom_Site_List_Type& atoms) {
  const auto n = static_cast<std::size_t>(std::max(set.N_Atoms, 0));
  const std::size_t held = std::min({set.Labels.size(), set.Xyz.size(), set.Free_Vars.size(), set.Charges.size(),
                                     set.Moments.size()});
  // Both sides are measured before the first write. The list must already have its records, since
  // none are added here; records past n stay in place but are no longer counted.
  if (n > atoms.Atoms.size() || n > held) {
    lib::Set_Error(Atoms_Error_State, " Cell_Atom_Set_To_List: the atom list holds fewer than " +
                                          std::to_string(n) + " atoms");
    return;
  }
  atoms.N_Atoms = static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    Atom_Site_Type& a = atoms.Atoms[i];
    a.Label = set.Labels[i];
    a.Chem_Symbol = set.Labels[i].view().substr(0, 2);
    a.X = set.Xyz[i];
    a.Occ = 1.0f;
    a.Biso = 0.0f;
    a.Mult = 1;
    a.Z = 0;
    std::copy_n(set.Free_Vars[i].begin(), 10, a.Free_Var.begin());
    a.Charge = set.Charges[i];
    a.Moment = set.Moments[i];
  }
}

void Calc_Atom_List_Ueq(const cell::Cell_Type& cell, Atom_Site_List_Type& atoms) {
  const int n = atom_count(atoms);
  for (int i = 0; i < n; ++i) {
    Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    // The stored value does not follow later changes of U or of the cell; it has to be computed
    // again after either.
    a.U_Equiv = cell::Calc_Ueq(a.U, cell);
  }
}

}  // namespace qv::atoms
