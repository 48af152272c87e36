/*
 * Fills the thread's shared neighbour tables, one column per atom. The tables are allocated first,
 * then filled by a full search, after which single atoms can be moved and their surroundings
 * searched again. Both searches check the table sizes, build one setup from the current positions
 * and write through the same row routine, so a row comes out alike whichever of them asked for it.
 * The first error ends a search, and rows not yet reached keep their old contents.
 */
#include "library/geometry/coordination.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>

#include "library/geometry/neighbour_search.h"

namespace qv::geometry {

namespace {

// Limit on the entries of one table (rows times atoms), not on bytes; five tables of that size are
// allocated.
constexpr long long max_table_entries = 1LL << 28;

std::vector<Vector3> positions(const atoms::Atom_Site_List_Type& atoms) {
  const int n = atoms::atom_count(atoms);
  std::vector<Vector3> xs(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) xs[i] = atoms.Atoms[static_cast<std::size_t>(i)].X;
  return xs;
}

// The position in the list is 0-based, while op carries the 1-based number that goes into the
// tables. A multiplicity beyond the operators held is cut to them, and a negative one gives an
// empty list.
std::vector<detail::Image_Generator> operator_generators(const symmetry::SpaceGroup_Type& sg) {
  const int m = std::min(sg.Multiplicity, static_cast<int>(sg.Ops.size()));
  std::vector<detail::Image_Generator> gens(static_cast<std::size_t>(std::max(m, 0)));
  for (int k = 0; k < m; ++k) gens[k].op = k + 1;
  return gens;
}

// What the rows of one search share. The images are computed once from the positions, so a setup
// is out of date as soon as an atom moves; found is working storage handed to each row search.
struct Search_Setup {
  std::vector<Vector3> xs;
  std::vector<detail::Image_Generator> gens;
  std::vector<Vector3> images;
  std::array<int, 3> box{};
  std::vector<Vector3> found;
};

Search_Setup make_setup(float dmax, const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& sg,
                        const atoms::Atom_Site_List_Type& atoms) {
  Search_Setup s;
  s.xs = positions(atoms);
  s.gens = operator_generators(sg);
  s.images = detail::all_images(s.xs, sg, s.gens);
  for (int m = 0; m < 3; ++m) s.box[m] = detail::box_extent(static_cast<double>(dmax) / cell.Lengths[m]) + 1;
  return s;
}

// Must pass before any row is written, since search_row checks entries against max_coordination
// and not against the size of the tables. A smaller max_coordination than the allocated one is
// accepted.
bool tables_fit(int n, int max_coordination) {
  auto& t = Coordination_Tables;
  if (n > t.Coord_Atoms || max_coordination > t.Max_Coordination ||
      static_cast<int>(t.Coordination_Number.size()) < n) {
    lib::Set_Error(Geometry_Error_State,
                   " => Coordination tables sized for " + std::to_string(t.Coord_Atoms) + " atoms and " +
                       std::to_string(t.Max_Coordination) + " neighbours");
    return false;
  }
  return true;
}

// The row of atom i (0-based) written from scratch; false after an overflow.
bool search_row(int i, int max_coordination, float dmax, const cell::Cell_Type& cell,
                const atoms::Atom_Site_List_Type& atoms, Search_Setup& s) {
  auto& t = Coordination_Tables;
  const int col = i + 1;
  int count = 0;
  const bool ok = detail::search_around(
      s.xs[i], cell, static_cast<int>(s.xs.size()), static_cast<int>(s.gens.size()), s.images, s.box, dmax, s.found,
      [&](int j, int g, const std::array<int, 3>& tr, const Vector3&, float d) {
        // Tested before the entry is written, so a row with exactly max_coordination neighbours
        // still succeeds and the next one stops the search.
        if (count >= max_coordination) return false;
        ++count;
        t.Neighbour_Distance(count, col) = d;
        t.Neighbour_Index(count, col) = j + 1;
        t.Neighbour_Operator(count, col) = s.gens[g].op;
        t.Neighbour_Translation(count, col) = {static_cast<float>(tr[0]), static_cast<float>(tr[1]),
                                               static_cast<float>(tr[2])};
        return true;
      });
  if (!ok) {
    lib::Set_Error(Geometry_Error_State, " => Too many distances around atom: " +
                                             Short_Name(atoms.Atoms[static_cast<std::size_t>(i)].Label.view()));
    return false;
  }
  // Set only after the whole row is in. After an overflow the count keeps its earlier value
  // although entries were already overwritten, so the row must not be read.
  t.Coordination_Number[i] = count;
  return true;
}

}  // namespace

// "C" becomes "  C   ", "Fe1" becomes " Fe1  ", and six characters stay as they are. A blank label
// gives six blanks.
std::string Short_Name(std::string_view label) {
  std::string s(label.substr(0, 6));
  s.resize(6, ' ');
  const int n = runtime::Trimmed_Length(s);
  if (n == 1) s = "  " + s;
  else if (n >= 2 && n <= 5) s = " " + s;
  s.resize(6);
  return s;
}

void Allocate_Coordination_Tables(const atoms::Atom_Site_List_Type& atoms, int multiplicity, float dmax,
                                  int& max_coordination) {
  Deallocate_Coordination_Tables();
  const int n = std::max(atoms.N_Atoms, 0);
  const long long nm = static_cast<long long>(n) * std::max(multiplicity, 0);
  const float r = dmax / 0.4f;
  const float cube = r * r * r;
  // The size is compared before the cast, because converting a float outside the integer range is
  // undefined. A negative or NaN dmax fails both tests and gives 0. For dmax 3.2 the radius is 8
  // and the ball 512, so 100 atoms of multiplicity 4 (400 images) get 512 entries each.
  const long long ball = cube >= static_cast<float>(INT_MAX) ? INT_MAX
                         : cube > 0.0f                       ? static_cast<long long>(cube)
                                                             : 0;
  const long long mc = std::max(nm, ball);
  // The first test also protects the second: with mc within int, the product cannot overflow long
  // long.
  if (mc > INT_MAX || mc * std::max(n, 1) > max_table_entries) {
    lib::Set_Error(Geometry_Error_State, " => Coordination tables of " + std::to_string(mc) + " x " +
                                             std::to_string(n) + " entries are too large");
    max_coordination = 0;
    return;
  }
  auto& t = Coordination_Tables;
  try {
    t.Coord_Atoms = n;
    t.Max_Coordination = static_cast<int>(mc);
    t.Coordination_Number.assign(static_cast<std::size_t>(n), 0);
    t.Neighbour_Index.allocate(t.Max_Coordination, n);
    t.Neighbour_Operator.allocate(t.Max_Coordination, n);
    t.Neighbour_Distance.allocate(t.Max_Coordination, n);
    t.Neighbour_Distance_Sigma.allocate(t.Max_Coordination, n);
    t.Neighbour_Translation.allocate(t.Max_Coordination, n);
  } catch (const std::bad_alloc&) {
    // The sizes were set before the allocations, so the whole record is reset; otherwise
    // tables_fit would accept tables that do not exist.
    Deallocate_Coordination_Tables();
    lib::Set_Error(Geometry_Error_State, " => No room for the coordination tables");
    max_coordination = 0;
    return;
  }
  max_coordination = t.Max_Coordination;
}

void Deallocate_Coordination_Tables() { Coordination_Tables = Coordination_Tables_Type{}; }

void Set_Coordination_Table(int max_coordination, float dmax, const cell::Cell_Type& cell,
                            const symmetry::SpaceGroup_Type& sg, const atoms::Atom_Site_List_Type& atoms) {
  // This also clears an error left by Allocate_Coordination_Tables, which has to be looked at
  // before this call.
  Reset_Geometry_Error();
  const int n = atoms::atom_count(atoms);
  if (!tables_fit(n, max_coordination)) return;
  Search_Setup s = make_setup(dmax, cell, sg, atoms);
  for (int i = 0; i < n; ++i)
    if (!search_row(i, max_coordination, dmax, cell, atoms, s)) return;
}

void Set_Partial_Coordination_Table(int atom_index, int max_coordination, float dmax, const cell::Cell_Type& cell,
                                    const symmetry::SpaceGroup_Type& sg, const atoms::Atom_Site_List_Type& atoms) {
  Reset_Geometry_Error();
  const int n = atoms::atom_count(atoms);
  if (atom_index < 1 || atom_index > n) {
    lib::Set_Error(Geometry_Error_State, " => Set_Partial_Coordination_Table: atom " + std::to_string(atom_index) +
                                             " is not in the list of " + std::to_string(n) + " atoms");
    return;
  }
  if (!tables_fit(n, max_coordination)) return;
  auto& t = Coordination_Tables;
  const int ia = atom_index;
  // One element more than the atoms, because the flags are indexed by 1-based atom numbers.
  std::vector<char> old_flag(static_cast<std::size_t>(n) + 1, 0), new_flag(static_cast<std::size_t>(n) + 1, 0);
  auto mark = [&](std::vector<char>& flag) {
    const int cn = std::min(t.Coordination_Number[ia - 1], t.Max_Coordination);
    for (int k = 1; k <= cn; ++k) {
      const int j = t.Neighbour_Index(k, ia);
      if (j >= 1 && j <= n) flag[j] = 1;
    }
  };
  old_flag[ia] = 1;
  // The old neighbours have to be collected now: the search of the moved atom's row overwrites
  // them.
  mark(old_flag);
  Search_Setup s = make_setup(dmax, cell, sg, atoms);
  if (!search_row(ia - 1, max_coordination, dmax, cell, atoms, s)) return;
  old_flag[ia] = 0;
  new_flag[ia] = 0;
  mark(new_flag);
  // Distances are mutual, so only atoms that had or now have the moved atom within dmax can
  // change. If its neighbours were 2 and 3 and are now 3 and 5, rows 2, 3 and 5 are searched
  // again: 2 loses the atom, 3 gets a new distance and 5 gains it.
  for (int j = 1; j <= n; ++j)
    if (old_flag[j] || new_flag[j])
      if (!search_row(j - 1, max_coordination, dmax, cell, atoms, s)) return;
}

}  // namespace qv::geometry
