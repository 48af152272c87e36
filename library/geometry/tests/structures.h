// Small structures shared by the geometry and instruments tests, and the
// reader of the committed brute-force neighbour distances.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"

namespace qv::test {

// Bundles what a neighbour search takes; dmax is the cut-off, in the unit of the cell edges. The
// name is also the key into reference_neighbours, so it has to match the data file.
struct Structure {
  std::string name;
  symmetry::SpaceGroup_Type sg;
  cell::Cell_Type cell;
  atoms::Atom_Site_List_Type atoms;
  float dmax = 0;
};

struct Site {
  const char* label;
  float x, y, z;
};

// "HAL" makes the symbol be read as a Hall symbol. A symbol that fails is reported by a non-fatal
// EXPECT, so the structure is still returned. The site list may be empty when the caller allocates
// and fills the atoms itself.
inline Structure make_structure(const char* name, const char* hall, const cell::Vector3& l, const cell::Vector3& a,
                                float dmax, std::initializer_list<Site> sites) {
  Structure s;
  s.name = name;
  symmetry::Set_SpaceGroup(hall, s.sg, std::nullopt, std::nullopt, "HAL");
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << hall;
  cell::Set_Cell_Params(l, a, s.cell);
  atoms::Allocate_Atom_List(static_cast<int>(sites.size()), s.atoms);
  int i = 0;
  for (const Site& st : sites) {
    s.atoms.Atoms[i].Label = st.label;
    s.atoms.Atoms[i].X = {st.x, st.y, st.z};
    ++i;
  }
  s.dmax = dmax;
  return s;
}

// The cut-off of 4.0 takes in two shells round an atom, at 5.64 / 2 = 2.82 and 5.64 / sqrt(2) =
// 3.988, and stops before the third at 5.64 x sqrt(3) / 2 = 4.884.
inline Structure nacl() {
  return make_structure("NaCl", "-F 4 2 3", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, 4.0f,
                        {{"Na", 0, 0, 0}, {"Cl", 0.5f, 0.5f, 0.5f}});
}
inline Structure rutile() {
  return make_structure("rutile", "-P 4n 2n", {4.594f, 4.594f, 2.959f}, {90, 90, 90}, 2.5f,
                        {{"Ti", 0, 0, 0}, {"O", 0.3048f, 0.3048f, 0}});
}
inline Structure zno() {
  return make_structure("ZnO", "P 6c -2c", {3.2498f, 3.2498f, 5.2066f}, {90, 90, 120}, 2.5f,
                        {{"Zn", 1.0f / 3, 2.0f / 3, 0}, {"O", 1.0f / 3, 2.0f / 3, 0.3819f}});
}

// structure name -> per atom the sorted distances.
inline std::map<std::string, std::vector<std::vector<float>>> reference_neighbours() {
  std::map<std::string, std::vector<std::vector<float>>> ref;
  std::ifstream in(std::string(QV_SOURCE_DIR) + "/library/geometry/tests/data/neighbours_ref.txt");
  EXPECT_TRUE(in) << "neighbours_ref.txt";
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name, bar;
    int atom = 0, count = 0;
    s >> name >> bar >> atom >> bar >> count >> bar;
    std::vector<float> d(static_cast<std::size_t>(count));
    for (float& x : d) s >> x;
    auto& rows = ref[name];
    // Atom numbers count from 1, so atom 2 gives two rows and fills rows[1]. The lines of one
    // structure must come in ascending atom order, since a resize to a smaller number drops the
    // rows beyond it.
    rows.resize(static_cast<std::size_t>(atom));
    rows[atom - 1] = d;
  }
  return ref;
}

}  // namespace qv::test
