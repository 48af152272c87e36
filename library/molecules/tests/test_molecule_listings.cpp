// The listings of molecules, free atoms and molecular crystals, compared
// byte for byte with texts assembled from the listing layouts by
// data/gen_listing_fixtures.py (which also holds the same records).
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/molecules/molecule_listings.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::molecules;

namespace {

// Number under which listing() connects its memory unit and which it hands to the writer.
constexpr int Unit = 71;

// Splits the fixture file into named texts. A line "=== name" opens a section, and what follows up
// to the next such line is the expected listing, byte for byte.
std::map<std::string, std::string> fixtures() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/listing_fixtures.txt");
  std::map<std::string, std::string> out;
  std::string line, current;
  while (std::getline(in, line)) {
    // Comment lines are dropped only before the first section. Later a leading # belongs to the
    // expected text and must be kept.
    if (line.rfind("#", 0) == 0 && current.empty()) continue;
    if (line.rfind("=== ", 0) == 0) {
      current = line.substr(4);
      // Creates the entry even when no text follows, so a listing expected to be empty still has a
      // key and is counted in the size check.
      out[current];
      continue;
    }
    // getline removes the line end, so it is put back here; the comparison includes line ends.
    out[current] += line + "\n";
  }
  return out;
}

// Captures what a writer prints: connect the unit to memory, let the writer run, take the text,
// close. The text is fetched while the unit is still connected, and closing it lets the next call
// use the same number.
template <class F>
std::string listing(F write) {
  runtime::Connect_Unit_To_Memory(Unit);
  write(Unit);
  std::string text = runtime::Memory_Unit_Output(Unit);
  runtime::Close_Unit(Unit);
  return text;
}

// One atom of a test molecule; xm, bm and om are the multipliers of x, biso and occ. label and
// type are bare pointers that own nothing, so their text must live until make() has used the row.
struct Atom_Row {
  const char* label;
  const char* type;
  Vector3 x;
  Int3 conn;
  float biso, occ;
  Vector3 xm;
  float bm, om;
};

// Builds a record from its rows. The arrays are sized by the number of rows, while N_Atoms can be
// set apart from it; the default of -1 takes the row count.
Molecule_Record_Type make(const char* name, const char* kind, bool placed, const char* angles_type, const char* tls,
                          const std::vector<Atom_Row>& rows, int n_atoms = -1) {
  Molecule_Record_Type m;
  Reset_Molecule(m, static_cast<int>(rows.size()));
  m.N_Atoms = n_atoms >= 0 ? n_atoms : static_cast<int>(rows.size());
  m.Molecule_Name = name;
  m.Coordinates_Type = kind;
  m.Placed_In_Crystal = placed;
  m.Angles_Type = angles_type;
  m.TLS_Type = tls;
  for (int i = 1; i <= static_cast<int>(rows.size()); ++i) {
    // atom() counts from 1 and the vector from 0.
    const Atom_Row& r = rows[static_cast<std::size_t>(i - 1)];
    atom(m.Atom_Label, i) = r.label;
    atom(m.Atom_Type, i) = r.type;
    atom(m.Atom_Coords, i) = r.x;
    atom(m.Atom_Connectivity, i) = r.conn;
    atom(m.Atom_Biso, i) = r.biso;
    atom(m.Atom_Occ, i) = r.occ;
    atom(m.Atom_Coords_Mult, i) = r.xm;
    atom(m.Atom_Biso_Mult, i) = r.bm;
    atom(m.Atom_Occ_Mult, i) = r.om;
  }
  return m;
}

Matrix3 rows3(float a, float b, float c, float d, float e, float f, float g, float h, float k) {
  return Matrix3::from_rows({{a, b, c}, {d, e, f}, {g, h, k}});
}

// The keys have to equal the section names of the fixture file, because the first test looks up
// the expected text by key.
std::map<std::string, Molecule_Record_Type> records() {
  std::map<std::string, Molecule_Record_Type> out;
  Molecule_Record_Type w = make("Water", "C", true, "E", "TLS",
                                {{"O1", "O", {0, 0, 0}, {0, 0, 0}, 1.25f, 1.0f, {0, 0, 0}, 0, 0},
                                 {"H1", "H", {0.96f, 0, 0}, {1, 0, 0}, 2.5f, 1.0f, {0, 0, 0}, 0, -2.0e-5f},
                                 {"ZE1", "ZE", {3, 6, 9}, {1, 2, 0}, 0.5f, 0.5f, {1, 1, 1}, 1, 0}});
  w.Centre = {0.25f, 0.5f, 0.125f};
  w.Centre_Mult = {1, 0, 0};
  w.Angles = {10, 20, 30};
  w.Angles_Mult = {0, 0, 1};
  w.T_Tensor = {0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f};
  w.T_Tensor_Mult = {1, 0, 0, 0, 0, 0};
  w.L_Tensor = {1.5f, 2.5f, 3.5f, -0.5f, 0.25f, 0.125f};
  w.L_Tensor_Mult = {0, 1, 0, 0, 0, 0};
  w.S_Tensor = rows3(1, 2, 3, 4, 5, 6, 7, 8, 9);
  w.S_Tensor_Mult = rows3(1, 0, 0, 0, 1, 0, 0, 0, 1);
  // Set independently of the angles above: rows 2 and 3 have a squared length of 0.25 + 0.5625 =
  // 0.8125, so this is no rotation matrix and cannot have been derived from them.
  w.Euler_Matrix = rows3(1, 0, 0, 0, 0.5f, -0.75f, 0, 0.75f, 0.5f);
  out["placed_cartesian_tls"] = w;

  // Lower-case kind, a tensor word on a molecule that is not placed, and a coordinate of 1.0e7
  // that is far wider than its neighbours.
  out["unplaced_lower_c"] = make("Benzene ring", "c", false, " ", "TLS",
                                 {{"C1", "C", {1, 0, 0}, {0, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0},
                                  {"DU1", "DU", {3, 0, 0}, {1, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0},
                                  {"ZE1", "ZE", {2, 3, 1.0e7f}, {1, 2, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0}});

  Molecule_Record_Type z = make("Zm", "Z", true, "P", "tls",
                                {{"N1", "N", {1.5f, 109.5f, 180}, {0, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0}});
  z.Angles = {-30, 90, 0};
  z.Euler_Matrix = rows3(0.5f, 0.25f, 0.125f, 0, 1, 0, 0, 0, 1);
  out["placed_zmatrix_lower_tls"] = z;

  out["unplaced_spherical"] =
      make("  Sph", "S", false, " ", "   ", {{"S1", "S", {2, 45, -90}, {0, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0}});

  // Lower-case angle type and atom type, and a tensor word that ends in a blank where the others
  // have their S.
  Molecule_Record_Type f = make("Frac", "F", true, "e", "TL ",
                                {{"Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {0, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0},
                                 {"ze2", "ze", {0.3f, 0.4f, 0.5f}, {1, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0}});
  f.Centre = {0.5f, 0.5f, 0.5f};
  f.T_Tensor = {0.1f, 0.2f, 0.3f, 0, 0, 0};
  f.L_Tensor = {1, 1, 1, 0, 0, 0};
  f.Euler_Matrix = Matrix3::identity();
  out["placed_fractional_tl"] = f;

  // Empty rows give a record with zero atoms; this one also has a blank name and a kind that is
  // none of C, F, S or Z.
  out["unknown_kind_no_atoms"] = make("", "Q", false, " ", "   ", {});
  out["cartesian_no_atoms"] = make("Empty", "C", false, " ", "   ", {});

  std::vector<Atom_Row> many;
  std::vector<std::string> labels;
  // All labels are stored before any row points into them. Filling both vectors in one loop would
  // let labels reallocate, which moves the strings and can leave earlier c_str() pointers
  // dangling.
  for (int i = 1; i <= 1000; ++i) labels.push_back("A" + std::to_string(i));
  for (int i = 1; i <= 1000; ++i)
    many.push_back({labels[static_cast<std::size_t>(i - 1)].c_str(), "C", {static_cast<float>(i % 7), 0.5f, -1.0f},
                    {0, 0, 0}, 0.5f, 1.0f, {0, 0, 0}, 0, 0});
  // labels lives until this function returns, so the pointers in the rows are still valid while
  // make() reads them.
  out["thousand_atoms"] = make("Big", "C", false, " ", "   ", many);
  return out;
}

std::vector<atoms::Atom_Site_Type> free_atoms() {
  std::vector<atoms::Atom_Site_Type> a(2);
  a[0].Label = "O1";
  a[0].Chem_Symbol = "O";
  a[0].X = {0.1f, 0.2f, 0.3f};
  a[0].Occ = 1.0f;
  // Twenty characters, against two in the first label.
  a[1].Label = "Ca123456789012345678";
  a[1].Chem_Symbol = "Ca";
  a[1].X = {0.5f, 0.5f, 0.5f};
  a[1].Occ = 0.5f;
  a[1].Biso = 1.25f;
  return a;
}

}  // namespace

TEST(Molecule_Listings, every_case_matches_its_layout_text) {
  const auto expected = fixtures();
  const auto mols = records();
  // The two extra sections are the free-atom listings checked at the end. Equal counts, with each
  // name looked up below, mean that no section of the file goes unused.
  ASSERT_EQ(expected.size(), mols.size() + 2);
  for (const auto& [name, mol] : mols) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(expected.count(name));
    EXPECT_EQ(listing([&](int u) { Print_Molecule(mol, u); }), expected.at(name));
  }
  EXPECT_EQ(listing([](int u) { Print_Free_Atoms(free_atoms(), 2, u); }), expected.at("free_atoms_2"));
  // The count argument is 0 although the vector holds two atoms, so the expected text depends on
  // the count and not on the size of the vector.
  EXPECT_EQ(listing([](int u) { Print_Free_Atoms(free_atoms(), 0, u); }), expected.at("free_atoms_0"));
}

TEST(Molecule_Listings, a_perturbed_record_no_longer_matches) {
  // The comparison is sharp: one multiplier of -2e-5 turned into -1e-5
  // drops the refinement line of atom H1.
  const auto expected = fixtures();
  // A copy taken from a temporary map, so changing it leaves the other tests' records alone.
  Molecule_Record_Type w = records().at("placed_cartesian_tls");
  atom(w.Atom_Occ_Mult, 2) = -1.0e-5f;
  EXPECT_NE(listing([&](int u) { Print_Molecule(w, u); }), expected.at("placed_cartesian_tls"));
}

TEST(Molecule_Listings, the_crystal_frames_the_cell_group_atoms_and_molecules) {
  const auto expected = fixtures();
  Molecular_Crystal_Record_Type crystal;
  // Cell and group texts come from their own printing routines, not from the fixtures. This test
  // therefore checks the frame and the order of the parts, not the contents of these two.
  const std::string cell_text = listing([&](int u) { cell::Print_Cell_Metrics(crystal.Crystal_Cell, u); });
  const std::string group_text = listing([&](int u) { symmetry::Print_SpaceGroup_Info(crystal.Space_Group, u); });
  const std::string head = "\n\n      Molecular Crystal Information  \n      ----------------------------- \n \n";
  // A crystal with nothing in it: the title, the cell and the group only.
  EXPECT_EQ(listing([&](int u) { Print_Molecular_Crystal(crystal, u); }),
            head + cell_text + " \n \n" + group_text + " \n");

  // The counts given here match the two free atoms and the two molecules assigned next.
  Reset_Molecular_Crystal(crystal, 2, 2);
  crystal.Free_Atoms = free_atoms();
  const auto mols = records();
  crystal.Molecules = {mols.at("unplaced_spherical"), mols.at("placed_zmatrix_lower_tls")};
  // Each part ends with one blank-and-newline line and the next begins with another, which is why
  // two stand between neighbours and one after the last. The molecules appear in the order of the
  // vector, not in the key order of the map.
  EXPECT_EQ(listing([&](int u) { Print_Molecular_Crystal(crystal, u); }),
            head + cell_text + " \n \n" + group_text + " \n" + " \n" + expected.at("free_atoms_2") + " \n" + " \n" +
                expected.at("unplaced_spherical") + " \n" + " \n" + expected.at("placed_zmatrix_lower_tls") + " \n");
}
