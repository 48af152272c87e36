// The space group and the data block Read_CIF_Structure takes: the symbols
// as ICSD, spglib, pymatgen and the newer tables write them (origin
// suffixes S and Z, R symbols on rhombohedral cells, e glides, subscript
// screw axes, '?' names), the Hall symbol or the number taken when the
// symbol builds no group, and the first block with a structure when no
// block is asked for. The reference groups are cctbx's
// (tests/data/gen_cif_groups.py, cif_groups_reference.txt).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/control_phase.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

struct Reference {
  std::string id, written, cell, atom;
  int number = 0, order = 0, mult = 0;
  std::vector<std::string> ops;
};

std::vector<Reference> references() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cif_groups_reference.txt");
  std::vector<Reference> out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("case ", 0) == 0) {
      std::vector<std::string> f;
      std::istringstream s(line.substr(5));
      for (std::string part; std::getline(s, part, '|');) f.push_back(part);
      Reference r;
      r.id = f.at(0), r.written = f.at(1), r.cell = f.at(3), r.atom = f.at(4);
      std::istringstream(f.at(5)) >> r.number >> r.order >> r.mult;
      out.push_back(r);
    } else if (line.rfind("op ", 0) == 0) {
      out.back().ops.push_back(line.substr(3));
    }
  }
  return out;
}

const Reference& reference(const std::string& id) {
  static const std::vector<Reference> all = references();
  for (const Reference& r : all)
    if (r.id == id) return r;
  ADD_FAILURE() << "no reference case " << id;
  return all.front();
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream s(text);
  for (std::string l; std::getline(s, l);) lines.push_back(l);
  return lines;
}

struct Read {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  std::string error;
  std::vector<std::string> notes;
};

Read read(const std::string& text, std::optional<int> block = std::nullopt) {
  Reset_Structure_Files_Error();
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  Read r;
  const std::vector<std::string> lines = split_lines(text);
  Read_CIF_Structure(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms, std::nullopt, block);
  if (Structure_Files_Error_State.flag) r.error = std::string(Structure_Files_Error_State.message.trimmed());
  r.notes = CIF_Structure_Notes;
  return r;
}

// A block of the case's cell and atom, with `group_lines` for its group.
std::string block_text(const Reference& r, const std::string& group_lines) {
  std::istringstream c(r.cell);
  std::string v[6];
  for (std::string& x : v) c >> x;
  return "data_" + r.id + "\n_cell_length_a " + v[0] + "\n_cell_length_b " + v[1] + "\n_cell_length_c " + v[2] +
         "\n_cell_angle_alpha " + v[3] + "\n_cell_angle_beta " + v[4] + "\n_cell_angle_gamma " + v[5] + "\n" +
         group_lines +
         "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
         "_atom_site_fract_z\n_atom_site_U_iso_or_equiv\nA1 Cu " +
         r.atom + " 0.01\n";
}

// The group is the case's: its number, its order, the very operators, and
// the atom's multiplicity (its occupancy m / M).
// A group in a setting the table does not hold has no number (0).
void expect_group(const Read& got, const Reference& r, const std::string& what, bool tabulated = true) {
  SCOPED_TRACE(what);
  ASSERT_EQ(got.error, "");
  EXPECT_EQ(got.group.Number, tabulated ? r.number : 0);
  ASSERT_EQ(got.group.Multiplicity, r.order);
  ASSERT_EQ(got.atoms.N_Atoms, 1);
  EXPECT_EQ(got.atoms.Atoms[0].Mult, r.mult);
  EXPECT_NEAR(got.atoms.Atoms[0].Occ, static_cast<float>(r.mult) / static_cast<float>(r.order), 1e-6);
  ASSERT_EQ(static_cast<int>(r.ops.size()), r.order);
  int missing = 0;
  std::string first;
  for (const std::string& text : r.ops) {
    symmetry::Symmetry_Operator_Type op;
    symmetry::Read_SymOp_String(text, 1, op.Rotation, &op.Translation);
    const bool found = std::any_of(got.group.Ops.begin(), got.group.Ops.begin() + got.group.Multiplicity,
                                   [&](const symmetry::Symmetry_Operator_Type& g) { return Same_Operator(op, g); });
    if (!found && missing++ == 0) first = text;
  }
  EXPECT_EQ(missing, 0) << "operators not in the group, the first " << first;
}

std::string hm_line(const std::string& symbol) { return "_symmetry_space_group_name_H-M '" + symbol + "'\n"; }

}  // namespace

// Each symbol alone (no operator loop) builds the group its writer meant:
// ICSD's S origin choice 1 and Z origin choice 2; an R symbol without a
// suffix on rhombohedral axes for a rhombohedral cell (within the rounding
// the cell is written with), on hexagonal ones otherwise; the e-glide names
// and the subscript screw axes as their usual spellings.
TEST(CifGroups, SymbolsAsWrittenBuildTheGroupMeant) {
  for (const char* id : {"fd3m_S", "fd3m_Z", "pnnn_S", "pnnn_Z", "pnnn_S1", "r3m_rh", "r3m_rh_round", "r3m_not_rh",
                         "r3m_hex", "r3c_cubic", "r3m_rh_colonH", "cmce", "cmce_spaced", "cmme", "aem2", "aea2", "ccce",
                         "ccce_1", "p21c_sub", "p63mmc_sub"}) {
    const Reference& r = reference(id);
    expect_group(read(block_text(r, hm_line(r.written))), r, std::string(id) + " '" + r.written + "'");
  }
}

// A symbol of a group of two origin choices, with no choice and no
// operators, is read in origin choice 2, with a note that says so; a
// symbol with its choice, or operators, leave no note.
TEST(CifGroups, APlainSymbolOfTwoOriginsSaysTheOriginTaken) {
  for (const auto& [id, plain] : {std::pair{"fd3m_Z", "F d -3 m"}, std::pair{"pnnn_Z", "P n n n"}}) {
    const Reference& r = reference(id);
    const Read got = read(block_text(r, hm_line(plain)));
    expect_group(got, r, plain);
    ASSERT_EQ(got.notes.size(), 1u) << plain;
    EXPECT_EQ(got.notes[0], std::string("The symbol '") + plain +
                                "' of line 8 names no origin choice: origin choice 2 taken (the centre of symmetry at "
                                "the origin); a file of the other gives its operators or the symbol with \":1\"");
    EXPECT_TRUE(read(block_text(r, hm_line(r.written))).notes.empty()) << r.written;
  }
  const Reference& one = reference("fd3m_S");
  std::string loop = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (const std::string& op : one.ops) loop += "'" + op + "'\n";
  EXPECT_TRUE(read(block_text(one, hm_line("F d -3 m") + loop)).notes.empty());
  EXPECT_TRUE(read(block_text(reference("p21c_sub"), hm_line("P 21/c"))).notes.empty());
}

// An operator loop keeps its precedence over the symbol: origin-choice-1
// operators under a symbol that says Z stay origin choice 1; and the
// operators with the S symbol that names them give that group.
TEST(CifGroups, OperatorsBeatTheSymbol) {
  const Reference& one = reference("fd3m_S");
  std::string loop = "loop_\n_symmetry_equiv_pos_as_xyz\n";
  for (const std::string& op : one.ops) loop += "'" + op + "'\n";
  expect_group(read(block_text(one, hm_line("F d -3 m Z") + loop)), one, "Z symbol, origin-1 operators");
  expect_group(read(block_text(one, hm_line("F d -3 m S") + loop)), one, "S symbol, origin-1 operators");
}

// A name given as '?' or '.' counts as absent: the _alt name is read, not
// the number's standard setting.
TEST(CifGroups, UnknownNameGivesWayToTheAltName) {
  const Reference& p21n = reference("p21c_sub");  // the cell and atom of the monoclinic case
  Reference want = reference("hall_p21n");
  want.cell = p21n.cell;
  for (const char* unknown : {"?", ".", "'?'"}) {
    const std::string group = std::string("_symmetry_space_group_name_H-M ") + unknown +
                              "\n_space_group_name_H-M_alt 'P 21/n'\n_symmetry_Int_Tables_number 14\n";
    expect_group(read(block_text(want, group)), want, std::string("H-M ") + unknown);
  }
  // The other way round: the _alt name unknown, the old one read.
  expect_group(read(block_text(want, "_space_group_name_H-M_alt ?\n_symmetry_space_group_name_H-M 'P 21/n'\n")), want,
               "alt ?");
}

// A symbol that builds no group gives way to the Hall symbol, then to the
// number, with a note that says so; without either it is refused as before.
TEST(CifGroups, UnreadSymbolFallsBackToHallThenNumber) {
  Reference hall = reference("hall_p21n");
  const std::string bad = "_symmetry_space_group_name_H-M 'Q 9 q'\n";
  Read got = read(block_text(hall, bad + "_space_group_name_Hall '-P 2yn'\n_space_group_IT_number 14\n"));
  expect_group(got, hall, "Hall taken");
  ASSERT_EQ(got.notes.size(), 1u);
  EXPECT_EQ(got.notes[0], "The symbol 'Q 9 q' of line 8 builds no space group: the Hall symbol '-P 2yn' of line 9 taken");

  const Reference& number = reference("p21c_sub");
  got = read(block_text(number, bad + "_space_group_name_Hall 'Q q'\n_symmetry_Int_Tables_number 14\n"));
  expect_group(got, number, "number taken");
  ASSERT_EQ(got.notes.size(), 1u);
  EXPECT_EQ(got.notes[0], "The symbol 'Q 9 q' of line 8 builds no space group: the space-group number 14 of line 10 taken");

  got = read(block_text(number, bad));
  EXPECT_EQ(got.error.rfind(" => No space group from the symbol 'Q 9 q' of line 8", 0), 0u) << got.error;
  EXPECT_EQ(got.atoms.N_Atoms, 0);
  EXPECT_EQ(got.group.Multiplicity, 0);
}

// A Hall symbol with a change of basis alone names the group: the
// operators of the symbol before the parenthesis in the new basis, the
// lattice of the new cell (C 2 on its primitive cell) and a centre moved
// off the origin. One that gives no group gives way to the number.
TEST(CifGroups, HallSymbolWithChangeOfBasis) {
  const struct {
    const char* id;
    bool tabulated;
  } cases[] = {{"hall_cob_p21n", true}, {"hall_cob_shift", false}, {"hall_cob_i2", true}, {"hall_cob_c2", false}};
  for (const auto& c : cases) {
    const Reference& r = reference(c.id);
    const Read got = read(block_text(r, "_space_group_name_Hall '" + r.written + "'\n"));
    expect_group(got, r, std::string(c.id) + " '" + r.written + "'", c.tabulated);
    EXPECT_TRUE(got.notes.empty());
  }
  const Reference& number = reference("p21c_sub");
  const Read got = read(block_text(number, "_space_group_name_Hall 'P 2y (x+y,-x+y,z)'\n_symmetry_Int_Tables_number 14\n"));
  expect_group(got, number, "number taken");
  ASSERT_EQ(got.notes.size(), 1u);
  EXPECT_EQ(got.notes[0], "The Hall symbol 'P 2y (x+y,-x+y,z)' of line 8 builds no space group: the space-group "
                          "number 14 of line 9 taken");
}

// With no block asked for, the first block that holds a cell and atom
// sites is read (a GSAS-II project's publication block comes first), with a
// note naming it; asked for block 1, the publication block is refused as
// before, and so is a file where no block holds a structure.
TEST(CifGroups, DefaultBlockIsTheFirstWithAStructure) {
  const Reference& r = reference("p21c_sub");
  const std::string publ = "data_paper_publ\n_publ_contact_author_name 'A. Author'\n_cell_measurement_temperature 295\n";
  const std::string text = publ + block_text(r, hm_line(r.written));
  Read got = read(text);
  expect_group(got, r, "phase block");
  EXPECT_NEAR(got.cell.Lengths[1], 6.2, 1e-5);
  ASSERT_EQ(got.notes.size(), 1u);
  EXPECT_EQ(got.notes[0], "Line 4: block 2, data_p21c_sub, is read: the first that holds a cell and atom sites");

  got = read(text, 1);
  EXPECT_EQ(got.error, " => No _cell_length_a in the data block: the cell is missing");
  EXPECT_TRUE(got.notes.empty());
  expect_group(read(text, 2), r, "block 2 asked for");

  // The structure first: read as before, without a note.
  got = read(block_text(r, hm_line(r.written)) + publ);
  expect_group(got, r, "structure first");
  EXPECT_TRUE(got.notes.empty());

  got = read(publ + "data_other\n_cell_length_a 5\n");
  EXPECT_EQ(got.error, " => No _cell_length_a in the data block: the cell is missing");
}
