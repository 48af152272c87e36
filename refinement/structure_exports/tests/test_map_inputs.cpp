// The inputs of the map programs on small fixtures of the run tables: the
// SHELX file read back by the project's SHELX reader (cell, group, atoms),
// the template of the Fourier program and the Superflip and EDMA inputs
// line by line, and the mended faults (HKLF after the atoms, counts to the
// nearest integer, lattices SHELX has no number for, a first site without
// occupancy, long operator texts, more than 16 species). The files stay in
// the test output folder (map_inputs_output/) for
// tests/data/check_map_inputs.py, which reads them with cctbx.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/read_structure.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/setup/phase_state.h"
#include "refinement/structure_exports/map_inputs.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace se = qv::structure_exports;

namespace {

// The trailing slash matters: paths are built by plain joining, Dir + Tag + name + extension.
const std::string Dir = std::string(QV_TEST_OUTPUT_DIR) + "/map_inputs_output/";
// Each test writes its files under its own prefix: CTest runs the tests of
// this program side by side.
std::string Tag;

// A path that cannot be opened gives an empty vector, not an error, so a missing output shows up
// as a failed comparison in the caller.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}
std::string line_with(const std::vector<std::string>& v, const std::string& p) {
  for (const auto& l : v)
    if (l.rfind(p, 0) == 0) return l;
  return "<none>";
}
// Returns the size of the list when no line has the prefix, so the result is an index into v only
// after a match.
std::size_t line_index(const std::vector<std::string>& v, const std::string& p) {
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i].rfind(p, 0) == 0) return i;
  return v.size();
}
std::vector<std::string> lines_with(const std::vector<std::string>& v, const std::string& p) {
  std::vector<std::string> r;
  for (const auto& l : v)
    if (l.rfind(p, 0) == 0) r.push_back(l);
  return r;
}

// One atom as a test states it: occ is the plain site occupancy, 1 for a full site, and job turns
// it into the stored form. With nt = 2 the atom is anisotropic and beta holds 11, 22, 33, 12, 13,
// 23. The two texts are bare pointers, so their strings must live until job has run.
struct Atom_Spec {
  const char* label;
  const char* species;
  float x, y, z, b, occ;
  int nt = 0;
  std::array<float, 6> beta{};
};

// Phase 1 of a one-pattern job named `name`: its group (by symbol, or by
// generators when `gens` is given), cell and atoms (given by occupancy;
// Occ is occupancy x m / M); the species numbered in the order of first
// appearance.
void job(const std::string& name, const char* symbol, std::array<float, 6> c, std::vector<Atom_Spec> atoms,
         std::vector<std::string> gens = {}) {
  // The writers open files in this folder, so it has to exist first; an existing folder is no
  // error.
  std::filesystem::create_directories(Dir);
  // The reset comes before the settings below, so that nothing from a former fixture remains. A
  // test that wants other values must therefore set them after job, never before.
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = 1;
  tables::Job_Controls.Nph = 1;
  tables::Job_Controls.Cry = 0;
  tables::Control_File_Head.Title = "Fixture " + name;
  // Tag is read here, so a test has to set it before it calls a fixture. The writers add their
  // extension to this text, for example rt_fd3m and .ins.
  tables::Run_File_Names.File_Code() = Dir + Tag + name;
  auto& ph = tables::Phase_Tables(1);
  ph.Spg_Symbol = symbol;
  ph.Space_Group = {};
  if (gens.empty()) {
    symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
  } else {
    // The generators are copied into fixed texts of 50 characters, and g has to stay alive during
    // the call that reads them. The symbol is passed empty in this branch, so the one given to job
    // serves as the stored Spg_Symbol and no more.
    std::vector<runtime::Fixed_Text<50>> g(gens.begin(), gens.end());
    symmetry::Set_SpaceGroup("", ph.Space_Group, text::Const_Text_Array(g), static_cast<int>(g.size()), "GEN");
  }
  EXPECT_FALSE(symmetry::Symmetry_Error_State.flag) << name << symmetry::Symmetry_Error_State.message.trimmed();
  auto& S = tables::Phase_Symmetry_Tables(1);
  S.Nsym = ph.Space_Group.Num_Reduced_Ops;
  // A centrosymmetry value of 0 is raised to 1, so Cen is at least 1.
  S.Cen = std::max(1, ph.Space_Group.Centrosymmetry);
  ph.Nat = static_cast<int>(atoms.size());
  ph.Jbt = 0;
  cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[1], "A");
  auto& P = tables::Pattern_Tables(1);
  P.Lambda1 = 1.5406f;
  P.Fou = 2;
  std::vector<std::string> species;
  for (std::size_t k = 0; k < atoms.size(); ++k) {
    const auto& a = atoms[k];
    const int j = static_cast<int>(k) + 1;
    auto& e = tables::Atom_Tables(j);
    // Clears the slot first, since the lines below fill just some of its fields.
    e = {};
    e.Label = a.label;
    e.Typ = a.species;
    e.Value[1] = a.x;
    e.Value[2] = a.y;
    e.Value[3] = a.z;
    e.Value[4] = a.b;
    // The multiplicity is counted from the coordinates, so a fixture chooses a special position
    // simply by its x, y, z.
    const int m = symmetry::Count_Position_Multiplicity({a.x, a.y, a.z}, ph.Space_Group);
    // Example in F d -3 m with M = 192: Al at 0.5, 0.5, 0.5 has m = 16, so occupancy 0.75 is
    // stored as 0.75 x 16 / 192 = 0.0625. The lower bound of 1 keeps the division defined if the
    // group could not be set.
    e.Value[5] = a.occ * static_cast<float>(m) / static_cast<float>(std::max(ph.Space_Group.Multiplicity, 1));
    e.N_t = a.nt;
    // The six beta values take the places 13 to 18 of Value, in the order of Atom_Spec.
    for (std::size_t b = 0; b < 6; ++b) e.Value[13 + b] = a.beta[b];
    tables::Atom_Multiplicity[static_cast<std::size_t>(j)] = m;
    auto it = std::find(species.begin(), species.end(), std::string(a.species));
    if (it == species.end()) {
      species.push_back(a.species);
      // push_back may move the vector and so invalidates the iterator; it is taken anew at the
      // added element.
      it = species.end() - 1;
    }
    // Species numbers count from 1: atoms C, N, C get 1, 2, 1, and the name is stored again under
    // the same number for the third.
    const int t = static_cast<int>(it - species.begin()) + 1;
    tables::Scattering_Tables.Atom_Species(j, 1) = t;
    tables::Scattering_Tables(t, 1).Name = a.species;
  }
}

struct Read_Back {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};
// The last argument fixes the format, so the file is read as SHELX whatever its extension.
Read_Back read_shx(const std::string& path) {
  Read_Back r;
  structure_files::Read_Structure_File(path, r.cell, r.group, r.atoms, "shx");
  return r;
}

// The operators of a group as a set of (rotation, translation mod 1) keys.
std::set<std::vector<int>> op_set(const symmetry::SpaceGroup_Type& g) {
  // A set makes the comparison independent of the order in which two groups list their operators.
  // It also merges duplicates, which is why the round trip compares the multiplicities as well.
  std::set<std::vector<int>> s;
  for (int k = 0; k < g.Multiplicity && k < static_cast<int>(g.Ops.size()); ++k) {
    const auto& o = g.Ops[static_cast<std::size_t>(k)];
    std::vector<int> key;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) key.push_back(o.Rotation(i, j));
    for (int d = 0; d < 3; ++d) {
      const float t = o.Translation[static_cast<std::size_t>(d)];
      // Translations become whole 24ths, which hold halves, thirds, quarters, sixths and eighths
      // exactly: 1/3 gives 8 and -1/2 gives 12. The small shift inside floor takes a value such as
      // 0.99999 to 0 instead of almost 1, and the final remainder folds a rounded 24 back to 0.
      key.push_back(static_cast<int>(std::lround(24.0 * (t - std::floor(t + 1.0e-4f)))) % 24);
    }
    s.insert(key);
  }
  return s;
}

const std::array<float, 6> Ortho{5.1f, 6.2f, 7.3f, 90, 90, 90};
const std::array<float, 6> Cubic{8.4f, 8.4f, 8.4f, 90, 90, 90};
// Six different values, so that swapped axes or angles would show in the cell comparison.
const std::array<float, 6> Triclinic{5.0f, 6.0f, 7.0f, 80, 95, 100};

// The four fixture phases of the round trip.
void p212121() {
  // A group without inversion centre, with one anisotropic atom and one isotropic atom at half
  // occupancy, both on general positions (m = M = 4).
  job("p212121", "P 21 21 21", Ortho,
      {{"Fe1", "FE", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 2, {0.004f, 0.003f, 0.002f, 0.0005f, -0.0003f, 0.0002f}},
       {"O1", "O", 0.31f, 0.12f, 0.83f, 0.8f, 0.5f}});
}
// Special positions in a centred group of 192 operators: the multiplicities are 8, 16 and 32, so
// the full Mg site is stored as 8/192 and the full O site as 32/192.
void fd3m() {
  job("fd3m", "F d -3 m", Cubic,
      {{"Mg", "MG", 0.125f, 0.125f, 0.125f, 0.3f, 1.0f},
       {"Al", "AL", 0.5f, 0.5f, 0.5f, 0.4f, 0.75f},
       {"O", "O", 0.2625f, 0.2625f, 0.2625f, 0.5f, 1.0f}});
}
// Carbon appears on both sides of the nitrogen, so the writers have to gather the atoms of a
// species that are not neighbours in the list.
void p1bar() {
  job("p1bar", "P -1", Triclinic,
      {{"C1", "C", 0.1f, 0.2f, 0.3f, 1.0f, 1.0f}, {"N1", "N", 0.4f, 0.1f, 0.7f, 1.1f, 1.0f},
       {"C2", "C", 0.6f, 0.6f, 0.1f, 1.2f, 1.0f}});
}
// A lattice of thirds along a and b: no conventional letter names it.
void thirds() {
  // The two generators give three lattice translations times the inversion, 6 operators in all.
  job("thirds", "Z -1", Triclinic, {{"Si", "SI", 0.1f, 0.2f, 0.3f, 0.6f, 1.0f}},
      {"x+1/3,y+2/3,z", "-x,-y,-z"});
}

TEST(ShelxIns, ReadsBackWithItsCellGroupAndAtoms) {
  Tag = "rt_";
  for (auto fixture : {p212121, fd3m, p1bar, thirds}) {
    fixture();
    // File_Code is a text of fixed width; its trailing blanks must go before an extension is
    // added.
    const std::string name(runtime::Trim_Right(tables::Run_File_Names.File_Code().view()));
    se::Write_Shelx_Ins(1);
    const auto lines = lines_of(name + ".ins");
    ASSERT_FALSE(lines.empty()) << name;
    // HKLF ends the file for SHELX: the atoms come before it.
    ASSERT_GE(lines.size(), 2u);
    // The last two lines are compared with their trailing blanks, so "END  " has to match in full.
    EXPECT_EQ(lines[lines.size() - 2], "HKLF 3") << name;
    EXPECT_EQ(lines.back(), "END  ") << name;
    const auto r = read_shx(name + ".ins");
    const auto& g = tables::Phase_Tables(1).Space_Group;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(r.cell.Lengths[k], tables::Phase_Cell[1].Lengths[k], 1e-4) << name;
      EXPECT_NEAR(r.cell.Angles[k], tables::Phase_Cell[1].Angles[k], 1e-4) << name;
    }
    // The group read back was rebuilt from LATT and SYMM alone, so equal multiplicity and equal
    // operator sets show that these lines describe the whole group.
    EXPECT_EQ(r.group.Multiplicity, g.Multiplicity) << name;
    EXPECT_EQ(op_set(r.group), op_set(g)) << name;
    // An assertion that ends the test, because the loop below uses the count to index both atom
    // lists.
    ASSERT_EQ(r.atoms.N_Atoms, tables::Phase_Tables(1).Nat) << name;
    // The writer scales the occupancies so that the first atom is full, and f is that factor, m1 /
    // (M x Occ1). For Mg in fd3m it is 8 / (192 x 8/192) = 1; a first atom at half occupancy would
    // give 2.
    const float f = static_cast<float>(tables::Atom_Multiplicity[1]) /
                    (static_cast<float>(g.Multiplicity) * tables::Atom_Tables(1).Value[5]);
    for (int j = 1; j <= r.atoms.N_Atoms; ++j) {
      const auto& a = tables::Atom_Tables(j);
      const auto& b = r.atoms.Atoms[static_cast<std::size_t>(j - 1)];
      for (std::size_t d = 0; d < 3; ++d) EXPECT_NEAR(b.X[d], a.Value[1 + d], 1e-5) << name << j;
      EXPECT_NEAR(b.Occ, a.Value[5] * f, 1e-5) << name << j;
      if (a.N_t == 2) {
        // Both sides are brought to U before they are compared, the stored beta with the job's
        // cell and the read one with the cell from the file. The tolerance allows for the five
        // decimals of U in the file.
        const auto u = cell::Change_Beta_To_U({a.Value[13], a.Value[14], a.Value[15], a.Value[16], a.Value[17],
                                               a.Value[18]}, tables::Phase_Cell[1]);
        const auto beta = cell::Change_Beta_To_U(b.U, r.cell);  // the reader keeps beta
        for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(beta[k], u[k], 2e-5) << name << k;
      } else {
        // The file holds U = B / (8 pi^2) with five decimals. Half a unit in the last place,
        // 0.000005 x 78.96, is about 0.0004 in B, hence the tolerance of 5e-4.
        EXPECT_NEAR(b.Biso, a.Value[4], 5e-4) << name << j;
      }
    }
  }
}

TEST(ShelxIns, HeaderLinesByTheirRules) {
  Tag = "hd_";
  p212121();
  se::Write_Shelx_Ins(1);
  auto l = lines_of(Dir + Tag + "p212121.ins");
  EXPECT_EQ(l[0], "TITL Fixture p212121");
  // The first number is the wavelength, here Lambda1 of the pattern because Cry and Irf do not ask
  // for another one.
  EXPECT_EQ(l[1], "CELL   1.5406    5.1000    6.2000    7.3000   90.0000   90.0000   90.0000");
  EXPECT_EQ(l[2], "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000");
  // A negative number tells SHELX that the group has no inversion centre; 1 is the primitive
  // lattice.
  EXPECT_EQ(l[3], "LATT  -1");
  // Four operators less the identity, which SHELX takes as given.
  EXPECT_EQ(lines_with(l, "SYMM ").size(), 3u);
  EXPECT_EQ(line_with(l, "SFAC"), "SFAC  FE  O");
  // One general site each: 4 atoms of each in the cell.
  EXPECT_EQ(line_with(l, "UNIT"), "UNIT    4   2");
  // The first atom is full: the second at half occupancy.
  // The anisotropic pair: the first line within SHELX's 80 characters.
  EXPECT_EQ(line_with(l, "Fe1"), "Fe1     1     0.10000    0.20000    0.30000   11.00000    0.00527    0.00584 = ");
  // The continuation holds U33, U23, U13, U12, so the mixed terms run opposite to the stored beta
  // order 12, 13, 23. Example: U12 = 0.0005 x 5.1 x 6.2 / (2 pi^2) = 0.00080, the last number.
  EXPECT_EQ(l[line_index(l, "Fe1") + 1], "               0.00540     0.00046    -0.00057     0.00080");
  // SHELX reads an added 10 as "keep this value fixed", so 10.50000 is a fixed occupancy of 0.5.
  // The last column is U = 0.8 / 78.96 = 0.01013.
  EXPECT_EQ(line_with(l, "O1 "), "O1      2      0.31000     0.12000     0.83000    10.50000     0.01013");

  // COMM in capitals is dropped, in lower case kept.
  tables::Control_File_Head.Title = "COMMThe title";
  se::Write_Shelx_Ins(1);
  EXPECT_EQ(lines_of(Dir + Tag + "p212121.ins")[0], "TITL The title");
  tables::Control_File_Head.Title = "comm title";
  se::Write_Shelx_Ins(1);
  EXPECT_EQ(lines_of(Dir + Tag + "p212121.ins")[0], "TITL comm title");
  // Cry 4 and |Irf| 4 take the intensity file's wavelength.
  tables::Integrated_Intensity_Tables(1, 1).Lambda = 0.8f;
  tables::Job_Controls.Cry = 4;
  se::Write_Shelx_Ins(1);
  EXPECT_EQ(lines_of(Dir + Tag + "p212121.ins")[1].substr(0, 13), "CELL   0.8000");
  // Cry goes back to 0 so that the next check depends on Irf alone; the wavelength 0.8 stays in
  // the table for it.
  tables::Job_Controls.Cry = 0;
  tables::Phase_Pattern_Tables(1, 1).Irf = -4;
  se::Write_Shelx_Ins(1);
  EXPECT_EQ(lines_of(Dir + Tag + "p212121.ins")[1].substr(0, 13), "CELL   0.8000");
  // |Jbt| 4 writes every atom isotropic.
  tables::Phase_Tables(1).Jbt = -4;
  se::Write_Shelx_Ins(1);
  // Fe1 still has N_t = 2 here, so Jbt outranks the atom's own setting. Column 58 is where U
  // starts on an isotropic line: 0.5 / 78.96 = 0.00633.
  EXPECT_EQ(line_with(lines_of(Dir + Tag + "p212121.ins"), "Fe1").substr(58), "     0.00633");
  tables::Phase_Tables(1).Jbt = 0;
  // First atom at half occupancy on a general site: 0.25 writes 10.50000.
  tables::Atom_Tables(1).Value[5] = 0.5f;
  tables::Atom_Tables(2).Value[5] = 0.25f;
  tables::Atom_Tables(1).N_t = 0;
  se::Write_Shelx_Ins(1);
  l = lines_of(Dir + Tag + "p212121.ins");
  EXPECT_EQ(line_with(l, "O1 ").substr(46, 12), "    10.50000");
  // The cell counts use the stored occupancies without the scaling to a full first atom: 4 x 0.5 =
  // 2 and 4 x 0.25 = 1, although the atom line above shows 0.5 for O1.
  EXPECT_EQ(line_with(l, "UNIT"), "UNIT    2   1");

  // P -1: LATT 1, no SYMM line.
  p1bar();
  se::Write_Shelx_Ins(1);
  l = lines_of(Dir + Tag + "p1bar.ins");
  EXPECT_EQ(l[3], "LATT   1");
  // The positive LATT number already implies the inversion, so no operator is left to list.
  EXPECT_TRUE(lines_with(l, "SYMM").empty());
  EXPECT_EQ(line_with(l, "SFAC"), "SFAC  C  N");
  // Two carbon sites and one nitrogen site, each doubled by the inversion: 4 and 2.
  EXPECT_EQ(line_with(l, "UNIT"), "UNIT    4   2");
  // A lattice without a SHELX number: LATT 1 and every centring copy.
  thirds();
  se::Write_Shelx_Ins(1);
  l = lines_of(Dir + Tag + "thirds.ins");
  EXPECT_EQ(l[3], "LATT   1");
  // Of the 6 operators the identity and the inversion are implied; the two translations by thirds
  // remain, with their inverted copies implied too.
  EXPECT_EQ(lines_with(l, "SYMM").size(), 2u);
  EXPECT_EQ(line_with(l, "UNIT"), "UNIT    6");
  // F d -3 m: LATT 4 and the 8 + 16 + 32 atoms.
  fd3m();
  se::Write_Shelx_Ins(1);
  l = lines_of(Dir + Tag + "fd3m.ins");
  EXPECT_EQ(l[3], "LATT   4");
  // The aluminium count is 16 x 0.75 = 12.
  EXPECT_EQ(line_with(l, "UNIT"), "UNIT    8  12  32");
  // The written occupancy includes the site symmetry: 0.75 x 16 / 192 = 0.0625, plus the 10 that
  // fixes it.
  EXPECT_EQ(line_with(l, "Al ").substr(46, 12), "    10.06250");
}

TEST(ShelxIns, CountsRoundAndTablesGrow) {
  Tag = "ct_";
  // Four general sites of one species whose occupancies give 3.9996 atoms.
  job("round", "P 1", Triclinic,
      {{"A1", "O", 0.1f, 0.1f, 0.1f, 1, 1.0f}, {"A2", "O", 0.2f, 0.2f, 0.2f, 1, 0.9999f},
       {"A3", "O", 0.3f, 0.3f, 0.3f, 1, 0.9999f}, {"A4", "O", 0.4f, 0.4f, 0.4f, 1, 0.9998f}});
  se::Write_Shelx_Ins(1);
  // The sum 1 + 0.9999 + 0.9999 + 0.9998 = 3.9996 has to become 4; cutting off the decimals would
  // give 3.
  EXPECT_EQ(line_with(lines_of(Dir + Tag + "round.ins"), "UNIT"), "UNIT    4");
  se::Write_Superflip_Input(1);
  EXPECT_EQ(line_with(lines_of(Dir + Tag + "round.spf"), "composition"), "composition   O4");
  // Twenty species: all on the SFAC and UNIT lines.
  std::vector<Atom_Spec> many;
  static std::vector<std::string> labels, names;
  // The vectors are static and keep their contents if the test is repeated in one process, so they
  // are emptied first.
  labels.clear();
  names.clear();
  for (int k = 0; k < 20; ++k) {
    labels.push_back("X" + std::to_string(k));
    names.push_back(std::string(1, static_cast<char>('A' + k)) + "E");
  }
  // The pointers are taken in a second loop, after both vectors have stopped growing. Taken in the
  // first loop, they could dangle once a push_back moved the strings.
  for (int k = 0; k < 20; ++k)
    many.push_back({labels[static_cast<std::size_t>(k)].c_str(), names[static_cast<std::size_t>(k)].c_str(),
                    0.01f * static_cast<float>(k), 0.1f, 0.2f, 1, 1.0f});
  job("many", "P 1", Triclinic, many);
  se::Write_Shelx_Ins(1);
  const auto l = lines_of(Dir + Tag + "many.ins");
  // Twenty fields of width 4, one atom for each species in P 1.
  EXPECT_EQ(line_with(l, "UNIT"), "UNIT " + [] {
    std::string s;
    for (int k = 0; k < 20; ++k) s += "   1";
    return s;
  }());
  // TE is the twentieth name ('A' + 19), so finding it shows that the list was not cut at 16.
  EXPECT_NE(line_with(l, "SFAC").find("  TE"), std::string::npos);
  EXPECT_EQ(line_with(l, "X19 "), "X19    20      0.19000     0.10000     0.20000    11.00000     0.01267");
}

TEST(ShelxIns, FirstAtomWithoutOccupancyKeepsTheOccupancies) {
  Tag = "oc_";
  p212121();
  tables::Atom_Tables(1).Value[5] = 0.0f;
  const std::string out = Dir + Tag + "listing.out";
  // The message about the first atom goes to unit 7, so the test connects that unit to a file of
  // its own. It is closed before the file is read, so that the text is complete on disk.
  runtime::Open_Unit(7, out, {runtime::File_Status::Replace, runtime::File_Action::Write});
  se::Write_Shelx_Ins(1);
  runtime::Close_Unit(7);
  const auto l = lines_of(Dir + Tag + "p212121.ins");
  // The anisotropic line has narrower columns than the isotropic one: its occupancy starts at 43
  // with width 11, against 46 and 12 for O1 below.
  EXPECT_EQ(line_with(l, "Fe1").substr(43, 11), "   10.00000");
  // With a first occupancy of 0 there is nothing to scale by, and O1 keeps its stored 0.5.
  EXPECT_EQ(line_with(l, "O1 ").substr(46, 12), "    10.50000");
  EXPECT_EQ(lines_of(out).size(), 1u);
  EXPECT_NE(lines_of(out)[0].find("no occupancy"), std::string::npos);
}

TEST(MapInputs, FailedOpensStopTheRun) {
  Tag = "fo_";
  p212121();
  // Opening a file for writing does not create folders, so this path fails for the three writers
  // below. The EDMA writer is not among them, since its file name does not depend on File_Code.
  tables::Run_File_Names.File_Code() = Dir + Tag + "no_such_dir/job";
  for (auto call : {se::Write_Shelx_Ins, se::Write_Fourier_Template, se::Write_Superflip_Input}) {
    const auto got = run_services_test::Outcome_Of([&] { call(1); });
    EXPECT_EQ(got.status, 1);
    EXPECT_NE(got.box.find(" => Error opening file: "), std::string::npos) << got.box;
  }
}

// ---- Fourier template ----

TEST(FourierTemplate, WholeFileOfTwoSpeciesOnOneSite) {
  Tag = "fw_";
  // Fe and Co share one site as 0.3 + 0.7, and both must come out as given, not scaled to a full
  // first atom. Z0 lies on the inversion centre with m = 1 and M = 2: it is stored as 0.125 and
  // written as 0.25.
  job("fourier", "P -1", Triclinic,
      {{"Fe", "FE", 0.1f, 0.2f, 0.3f, 1, 0.3f}, {"Co", "CO", 0.1f, 0.2f, 0.3f, 1, 0.7f},
       {"O", "O", 0.4f, 0.4f, 0.4f, 1, 0.5f}, {"Z0", "O", 0.0f, 0.0f, 0.0f, 1, 0.25f}});
  tables::Pattern_Tables(1).Fou = 3;
  se::Write_Fourier_Template(1);
  const std::vector<std::string> want{
      "  ! Template file to be used with the program FOURIER",
      "  ! Title of the job",
      "Titl  Fixture fourier",
      "",
      "  ! Cell parameters",
      "Cell      5.0000    6.0000    7.0000   80.0000   95.0000  100.0000",
      "",
      "  ! Atoms in the asymmetric unit ",
      "Atom  Fe       0.10000   0.20000   0.30000   0.30000",
      "Atom  Co       0.10000   0.20000   0.30000   0.70000",
      "Atom  O        0.40000   0.40000   0.40000   0.50000",
      "Atom  Z0       0.00000   0.00000   0.00000   0.25000",
      "",
      "  ! Space group symbol",
      "Spgr P -1                ",
      "",
      "  ! Type of Fourier synthesis ",
      "Fourier Fobs ",
      "",
      "  ! Name of the Fourier-reflection file",
      "File  fou " + Dir + Tag + "fourier.fou",
      "",
      "  ! Format of the Fourier-reflection file",
      "Form    h k l   A  B  fo ",
      "",
      "  ! List distances",
      "List   dist  0.6  2.6",
      "",
      "  ! Standard output binary file",
      "File   bin",
      "",
      "  ! Peak search ",
      "Scan   5",
      "",
      "  ! End of file",
      "End ",
  };
  // Compares the whole file at once, so order, empty lines and trailing blanks all count.
  EXPECT_EQ(lines_of(Dir + Tag + "fourier.inp"), want);
}

TEST(FourierTemplate, LinesByFouPatternsAndPhase) {
  Tag = "fl_";
  // One row per rule. The sign of Fou parts Diff (-6) from Fobs (6), Itypdata 2 changes the file
  // extension and adds msf, the rows with |Jbt| 2 and 3 expect a Patterson map, and with 12
  // patterns the file name carries the pattern number.
  struct Case {
    int fou, itypdata, jbt, npatt, pattern;
    const char* synthesis;
    const char* file;
    const char* columns;  // "" none
  } cases[] = {
      {-6, 0, 0, 1, 1, "Fourier Diff ", "fourier.fou", "Form    h k l fo fc phase"},
      {6, 2, 0, 1, 1, "Fourier Fobs msf", "fourier.msf", "Form    h k l fo sfo"},
      {6, 0, 0, 1, 1, "Fourier Fobs ", "fourier.fou", "Form    h k l fo sfo"},
      {-4, 0, 2, 1, 1, "Fourier Patt FOSQ", "fourier.fou", "Form    h k l fo fc phase"},
      {5, 0, -3, 1, 1, "Fourier Patt FOSQ", "fourier.fou", ""},
      {3, 0, 0, 12, 3, "Fourier Fobs ", "fourier_3.fou", "Form    h k l   A  B  fo "},
      {3, 0, 0, 12, 12, "Fourier Fobs ", "fourier_12.fou", "Form    h k l   A  B  fo "},
  };
  for (const auto& c : cases) {
    // job has to run first in each round, because it resets the tables and sets one pattern and
    // Fou = 2; the settings of the case then replace those values.
    job("fourier", "P -1", Triclinic, {});
    tables::Run_Dimensions.NPATT = c.npatt;
    tables::Pattern_Tables(c.pattern).Fou = c.fou;
    tables::Integrated_Intensity_Tables(1, c.pattern).Itypdata = c.itypdata;
    tables::Phase_Tables(1).Jbt = c.jbt;
    se::Write_Fourier_Template(c.pattern);
    const auto l = lines_of(Dir + Tag + "fourier.inp");
    const auto at = std::find(l.begin(), l.end(), "  ! Type of Fourier synthesis ");
    // Ends the test if the heading is missing, since the next line reads the element after it.
    ASSERT_NE(at, l.end());
    EXPECT_EQ(*(at + 1), c.synthesis) << c.fou << c.jbt;
    EXPECT_EQ(line_with(l, "File  fou "), "File  fou " + Dir + Tag + c.file) << c.fou;
    // An empty columns text means that the Form line must be absent.
    EXPECT_EQ(line_with(l, "Form"), c.columns[0] ? c.columns : "<none>") << c.fou;
    EXPECT_EQ(line_with(l, "Scan"), "Scan   5");
    EXPECT_EQ(line_with(l, "Atom"), "<none>");
    // With no atoms the heading of the block is left out as well, not just its lines.
    EXPECT_EQ(line_with(l, "  ! Atoms"), "<none>");
  }
}

TEST(FourierTemplate, OccupanciesOfSpecialSitesAndAnEmptyFirstSite) {
  Tag = "fs_";
  fd3m();
  tables::Pattern_Tables(1).Fou = 4;
  se::Write_Fourier_Template(1);
  auto l = lines_of(Dir + Tag + "fd3m.inp");
  // The first site full; 16c at three quarters, 32e full.
  EXPECT_EQ(line_with(l, "Atom  Mg").substr(42), "   1.00000");
  // The site symmetry is divided out again: 0.0625 x 192 / 16 = 0.75. Column 42 is where the
  // occupancy field of width 10 starts.
  EXPECT_EQ(line_with(l, "Atom  Al").substr(42), "   0.75000");
  EXPECT_EQ(line_with(l, "Atom  O ").substr(42), "   1.00000");
  tables::Atom_Tables(1).Value[5] = 0.0f;
  se::Write_Fourier_Template(1);
  l = lines_of(Dir + Tag + "fd3m.inp");
  EXPECT_EQ(line_with(l, "Atom  Mg").substr(42), "   0.00000");
  // The empty first site must not disturb the others: Al keeps 0.75.
  EXPECT_EQ(line_with(l, "Atom  Al").substr(42), "   0.75000");
}

// ---- Superflip and EDMA ----

TEST(ReplaceAllSubstrings, ReplacesLeftToRightWithinTheText) {
  // The length is the fixed width of the text. Width 7 just holds "x  y  z", while width 6 loses
  // the z. Trailing blanks of the old text do not count, so "bc " finds "bc" and a blank one
  // changes nothing, but blanks in the replacement are kept.
  struct Case {
    const char* text;
    int length;
    const char* old;
    const char* replacement;
    const char* want;
  } cases[] = {
      {"-x+1/2,y,-z", 48, ",", "  ", "-x+1/2  y  -z"},
      {"x,y,z", 7, ",", "  ", "x  y  z"},
      {"x,y,z", 6, ",", "  ", "x  y  "},
      {"a,b", 8, ",", ",,", "a,,b"},  // a replacement holding the old text ends
      {"abcabc", 8, "bc ", "X", "aXaX"},
      {"abc", 5, " ", "X", "abc"},
  };
  for (const auto& c : cases) {
    std::string t(c.text);
    // Padded to its full width first, because the function works in place on a view of t and
    // cannot make it longer.
    t.resize(static_cast<std::size_t>(c.length), ' ');
    se::Replace_All_Substrings(runtime::Text_Ref(t), c.old, c.replacement);
    std::string w(c.want);
    w.resize(static_cast<std::size_t>(c.length), ' ');
    EXPECT_EQ(t, w) << c.text;
  }
}

TEST(SuperflipEdma, WholeFilesOfRutile) {
  Tag = "sf_";
  job("rutile", "P 42/m n m", {4.5937f, 4.5937f, 2.9587f, 90, 90, 90},
      {{"Ti", "TI", 0, 0, 0, 0.45f, 1.0f}, {"O", "O", 0.3048f, 0.3048f, 0, 0.6f, 1.0f}});
  tables::Control_File_Head.Title = "COMMRutile";
  se::Write_Superflip_Input(1);
  se::Write_EDMA_Input(1);
  const auto s = lines_of(Dir + Tag + "rutile.spf");
  std::vector<std::string> sym{"symmetry"};
  const auto& g = tables::Phase_Tables(1).Space_Group;
  // The expected lines come from the group's own operator texts, with two blanks for a comma and
  // padding to 48 characters. The 16 operators and the two markers make the 18 lines asserted
  // below.
  for (int k = 0; k < g.Multiplicity; ++k) {
    std::string t(g.Op_Texts[static_cast<std::size_t>(k)].trimmed());
    std::string u;
    for (char ch : t) u += ch == ',' ? std::string("  ") : std::string(1, ch);
    u.resize(48, ' ');
    sym.push_back(u);
  }
  sym.push_back("endsymmetry");
  ASSERT_EQ(sym.size(), 18u);
  // A check against a literal, since the list above was built from the same texts that the writer
  // uses. The identity has to come first: 7 characters and 41 blanks.
  EXPECT_EQ(sym[1], "x  y  z" + std::string(41, ' '));
  std::vector<std::string> want{"# Superflip input file from Quorvane", "", "title Rutile", "perform CF",
                                "terminal yes", "# keywords describing the file output", "",
                                "outputfile superflip.xplor", "outputformat xplor", "",
                                "# keywords describing crystallographic data", "", "dimension 3", "realdimension 3",
                                "voxel  AUTO", "cell     4.5937    4.5937    2.9587   90.0000   90.0000   90.0000",
                                "", "# Space group  P 42/m n m", ""};
  // The same symmetry block is expected in both files, so it is built once and inserted twice.
  want.insert(want.end(), sym.begin(), sym.end());
  for (const char* t : {"", "# keywords influencing the algorithm", "", "derivesymmetry yes", "searchsymmetry average",
                        "delta AUTO", "weakratio   0.00", "biso        2.500", "randomseed  AUTO", "maxcycles 10000",
                        "normalize no", "composition   Ti2  O4", "polish yes", "coverage yes",
                        "convergencemode normal       0.80", "expandedlog no", "bestdensities 1", "repeatmode  1", "",
                        "# Reflection list, as intensities (F**2)", "", "dataformat shelx"})
    want.push_back(t);
  want.push_back("fbegin  " + Dir + Tag + "rutile.fou");
  want.push_back("endf");
  EXPECT_EQ(s, want);
  // edma.input is written in the current folder, by the program's name.
  std::vector<std::string> edma{"# EDMA input file from Quorvane", "", "title Rutile",
                                "# keywords describing the file output", "", "inputfile superflip.xplor",
                                "outputbase superflip", "export edma.ins", "centerofcharge yes",
                                "composition   Ti2  O4", "numberofatoms composition", "plimit 1.5 sigma", "",
                                "# keywords describing crystallographic data",
                                "cell     4.5937    4.5937    2.9587   90.0000   90.0000   90.0000", "",
                                "# Space group  P 42/m n m", ""};
  edma.insert(edma.end(), sym.begin(), sym.end());
  EXPECT_EQ(lines_of("edma.input"), edma);
  // Keeps a copy under this test's prefix before the empty job below overwrites edma.input.
  // Without the overwrite option a second run would throw on the existing copy.
  std::filesystem::copy_file("edma.input", Dir + Tag + "rutile_edma.input",
                             std::filesystem::copy_options::overwrite_existing);
  // No atoms: the commented example in both files (edma.input is written
  // by this test alone).
  job("empty", "P -1", Triclinic, {});
  se::Write_Superflip_Input(1);
  se::Write_EDMA_Input(1);
  EXPECT_EQ(line_with(lines_of(Dir + Tag + "empty.spf"), "#composition"), "#composition C62 H46 N14 (cell content !)");
  EXPECT_EQ(line_with(lines_of("edma.input"), "#composition"), "#composition C62 H46 N14 (cell content !)");
}

TEST(SuperflipEdma, NamesCountsCentringsAndAnEmptyPhase) {
  Tag = "sn_";
  // O, BA and TI in P 4/m m m with 12, 4 and 4 in the cell (occupancies
  // above 1 make the counts).
  job("batio", "P 4/m m m", {4.0f, 4.0f, 4.0f, 90, 90, 90},
      {{"O1", "O", 0.5f, 0.0f, 0.0f, 1, 5.0f}, {"Ba", "BA", 0, 0, 0, 1, 4.0f},
       {"Ti", "TI", 0.5f, 0.5f, 0.5f, 1, 4.0f}, {"O2", "O", 0.5f, 0.5f, 0.0f, 1, 2.0f}});
  se::Write_Superflip_Input(1);
  // Oxygen adds up over two sites that are apart in the list: 2 x 5 for O1 and 1 x 2 for O2 make
  // 12. The species BA and TI are written as Ba and Ti.
  EXPECT_EQ(line_with(lines_of(Dir + Tag + "batio.spf"), "composition"), "composition   O12  Ba4  Ti4");
  // A centred group lists every operator, centring copies included.
  fd3m();
  se::Write_Superflip_Input(1);
  auto l = lines_of(Dir + Tag + "fd3m.spf");
  const auto b = std::find(l.begin(), l.end(), "symmetry");
  const auto e = std::find(l.begin(), l.end(), "endsymmetry");
  // The distance between the markers less one is the number of lines between them: 48 operators
  // times the 4 translations of the F lattice.
  EXPECT_EQ(e - b - 1, 192);
  EXPECT_EQ(line_with(l, "composition"), "composition   Mg8  Al12  O32");
  // P -1 and the thirds lattice for the check of the groups.
  p1bar();
  se::Write_Superflip_Input(1);
  thirds();
  // Nothing is asserted on these last two files; they are written for the script that reads the
  // output folder.
  se::Write_Superflip_Input(1);
}

}  // namespace
