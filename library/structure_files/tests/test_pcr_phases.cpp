/*
 * Builds control files with two phases in memory, in a single-pattern and a multi-pattern layout,
 * and checks what the PCR reader and the phase listings make of them. phase() produces one block,
 * and the constants join blocks under the two kinds of header; the failure cases are small edits
 * of the single-pattern text. read() clears the error state, runs the reader on the lines and
 * hands back whatever was filled, so a caller looks at the error state before it relies on the
 * result. Phase_Start_Table is shared state that a read leaves behind and that the first test
 * inspects.
 */
#include "library/structure_files/pcr_phases.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

struct Read {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

// The reset makes sure that a flag seen afterwards comes from this call. The structure starts from
// its defaults and is returned on failure too, so tests can see how far the reader got.
Read read(const std::string& text, int phase = 1) {
  Reset_Structure_Files_Error();
  const auto lines = sf_test::lines_of(text);
  Read r;
  Read_PCR_Phase(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms, std::nullopt, phase);
  return r;
}

// A block has ten lines up to the atom heading, then the atom lines, then four more; the name is
// its fourth line. Every block says "PHASE number:   1", so the reader has to find the second
// phase by the order of the headers, not by the number written there.
std::string phase(const std::string& name, const std::string& symbol, int nat, const std::string& atom_lines,
                  const std::string& cell) {
  return "!-------------------------------------------------------------------------------\n"
         "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
         "!-------------------------------------------------------------------------------\n" +
         name + "\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n   " +
         std::to_string(nat) + "   0   0 0.0 0.0 1.0   0   0   0   0   0           0.000   0   5   0\n!\n" +
         symbol + "                  <--Space group symbol\n"
         "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n" +
         atom_lines +
         "!-------> Profile Parameters for Pattern #  1\n"
         "!     a          b         c        alpha      beta       gamma      #Cell Info\n" +
         cell + "\n     0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n";
}

// Each atom line is followed by a line of codes. Fe1 has N_t 2 and so carries two further lines,
// its betas and their codes; O1 has N_t 0 and carries none. With the comment between them this
// makes seven lines.
const std::string fe_o =
    "Fe1    FE+3   0.00000  0.00000  0.00000  0.50000   0.50000   0   0   2    0\n"
    "                  0.00     0.00     0.00     0.00      0.00\n"
    "     0.00100  0.00200  0.00300  0.00010  0.00020  0.00030\n"
    "        0.00     0.00     0.00     0.00     0.00     0.00\n"
    "! a comment between atoms\n"
    "O1     O-2    0.25000  0.25000  0.12500  0.70000   0.25000   0   0   0    0\n"
    "                  0.00     0.00     0.00     0.00      0.00\n";

const std::string si = "Si     SI     0.12500  0.12500  0.12500  0.41000   1.00000   0   0   0    0\n"
                       "                  0.00     0.00     0.00     0.00      0.00\n";

// In this layout the phase count is the third number of the first line of values.
const std::string single =
    "COMM two phases\n"
    "! Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
    "   0   5   2   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n" +
    phase("Iron oxide", "P n m a", 2, fe_o, "   5.43090   6.00000   7.00000  90.000000  90.000000  90.000000   #a comment") +
    phase("Silicon", "F d -3 m", 1, si, "   5.43090   5.43090   5.43090  90.000000  90.000000  90.000000");

// After an NPATT line the phase count is the first number of its line, and the header is one line
// longer than in the single-pattern text.
const std::string multi =
    "COMM multi-pattern\n"
    "NPATT   2   1   1\n"
    "!Nph Dum Ias Nre Cry Opt Aut\n"
    "   2   0   0   0   0   0   1\n" +
    phase("Iron oxide", "P n m a", 2, fe_o, "   5.43090   6.00000   7.00000  90.000000  90.000000  90.000000") +
    phase("Silicon", "F d -3 m", 1, si, "   5.43090   5.43090   5.43090  90.000000  90.000000  90.000000");

}  // namespace

TEST(PcrPhases, BothLayoutsBothPhases) {
  for (const std::string* text : {&single, &multi}) {
    const Read r1 = read(*text, 1);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    EXPECT_EQ(r1.group.HM_Symbol.trimmed(), "P n m a");
    EXPECT_FLOAT_EQ(r1.cell.Lengths[1], 6.0f);  // the cell line with a "#" comment gives six numbers
    ASSERT_EQ(r1.atoms.N_Atoms, 2);
    const auto& fe = r1.atoms.Atoms[0];
    EXPECT_EQ(fe.Label.trimmed(), "Fe1");
    // The species "FE+3" in the file loses its charge and takes the usual case.
    EXPECT_EQ(fe.Chem_Symbol.view(), "Fe");
    EXPECT_EQ(fe.Thermal_Type.view(), "aniso");
    EXPECT_EQ(fe.U_Type.view(), "beta");
    EXPECT_FLOAT_EQ(fe.U[0], 0.001f);
    EXPECT_FLOAT_EQ(fe.U[5], 0.0003f);
    EXPECT_FLOAT_EQ(fe.Occ, 0.5f);  // as read
    // The file gives no multiplicity; it follows from the position. The origin of P n m a lies on
    // an inversion centre, so the 8 operators give 8/2 = 4 sites.
    EXPECT_EQ(fe.Mult, 4);
    const auto& o = r1.atoms.Atoms[1];
    EXPECT_EQ(o.Label.trimmed(), "O1");  // the betas and codes lines are no atoms
    // view() keeps the padding of the two-character field, hence the blank after O.
    EXPECT_EQ(o.Chem_Symbol.view(), "O ");
    EXPECT_FLOAT_EQ(o.Biso, 0.7f);
    EXPECT_FLOAT_EQ(o.X[2], 0.125f);
    EXPECT_EQ(o.Thermal_Type.view(), "isotr");
    EXPECT_EQ(o.Mult, 4);  // on the mirror at y = 1/4 (4c)
    EXPECT_EQ(Phase_Start_Table[0], text == &single ? 7 : 8);  // the name line of phase 1

    const Read r2 = read(*text, 2);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
    EXPECT_EQ(r2.group.Number, 227);
    ASSERT_EQ(r2.atoms.N_Atoms, 1);
    // The group has 192 operators and 24 of them leave (1/8, 1/8, 1/8) in place: 192/24 = 8.
    EXPECT_EQ(r2.atoms.Atoms[0].Mult, 8);
    EXPECT_FLOAT_EQ(r2.cell.Lengths[1], 5.4309f);
    // The entry after the last phase holds the number of the last line, not one past it: 40 for
    // the single-pattern text and 41 for the other.
    EXPECT_EQ(Phase_Start_Table[2], static_cast<int>(sf_test::lines_of(*text).size()));
  }
}

TEST(PcrPhases, Failures) {
  std::string short_atoms = single;
  // The search text runs on to "0.0" so that it matches the atom count of phase 1 and not the
  // phase count in the header, which is also a 2.
  short_atoms.replace(short_atoms.find("   2   0   0 0.0"), 4, "   3");
  std::string no_cell = single;
  // The 30 characters of three lengths shrink to two lengths, which leaves five numbers where the
  // cell needs six.
  no_cell.replace(no_cell.find("   5.43090   6.00000   7.00000"), 30, "   5.43090   6.00000");
  std::string blank_symbol = single;
  blank_symbol.replace(blank_symbol.find("P n m a"), 7, "       ");
  std::string bad_symbol = single;
  bad_symbol.replace(bad_symbol.find("P n m a"), 7, "P 21/q ");
  std::string one_header = single;
  // rfind reaches the header of phase 2. The file still announces two phases, but only one header
  // can be recognised.
  one_header.replace(one_header.rfind("Data for PHASE"), 4, "Date");
  const struct {
    std::string text;
    int phase;
    const char* message;  // nullptr: the symmetry reader's own
    // Atoms found before the failure are kept, so the short list leaves 2; the other cases leave
    // none.
    int n_atoms;
  } cases[] = {
      {short_atoms, 1, " => 2 atom lines found, the phase announces 3 atoms", 2},
      {no_cell, 1, " => Problems reading Cell Parameters on PCR file", 0},
      {blank_symbol, 1, " => Problems reading Space group on PCR file", 0},
      {bad_symbol, 1, nullptr, 0},
      {one_header, 1, " Locating Phases failed in this PCR. Please, check it!", 0},
      {"COMM nothing\n! only comments\n", 1, " No Phase information was found in this PCR file. Please, check it!", 0},
      {single, 3, " Phase 3 asked for, the control file has 2", 0},
      {single, 21, " Phase number 21 is outside 1 to 20", 0},
      {single, 0, " Phase number 0 is outside 1 to 20", 0},
  };
  for (const auto& c : cases) {
    const Read r = read(c.text, c.phase);
    EXPECT_TRUE(Structure_Files_Error_State.flag) << c.phase;
    if (c.message)
      EXPECT_EQ(message(), c.message);
    else
      EXPECT_FALSE(message().empty());
    EXPECT_EQ(r.atoms.N_Atoms, c.n_atoms) << message();
  }
  // 21 phases are refused by number.
  std::string many = "COMM many\n   0   5  21   0\n";
  // The header announces 21 and there really are 21 blocks, so the counts agree and only the limit
  // of 20 can cause the refusal.
  for (int k = 0; k < 21; ++k) many += phase("P" + std::to_string(k), "P 1", 1, si, "  4 4 4 90 90 90");
  read(many, 1);
  EXPECT_EQ(message(), " The control file has 21 phases, at most 20 can be read");
}

TEST(PcrPhases, NoCellMarkerLeavesTheCell) {
  std::string text = single;
  text.replace(text.find("alpha"), 5, "ALPHA");
  // The first replacement no longer matches the lower-case search, so the same statement now
  // changes the cell heading of phase 2.
  text.replace(text.find("alpha"), 5, "ALPHA");
  Reset_Structure_Files_Error();
  const auto lines = sf_test::lines_of(text);
  // read() is not used here because it returns a fresh structure; the preset lengths must be in
  // place before the call to show that they survive it.
  Read r;
  r.cell.Lengths = {9, 9, 9};
  Read_PCR_Phase(lines, static_cast<int>(lines.size()), r.cell, r.group, r.atoms);
  EXPECT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(r.cell.Lengths[0], 9.0f);
  EXPECT_EQ(r.atoms.N_Atoms, 2);
}

TEST(PcrPhases, Listings) {
  std::string text = single;
  // The name has 86 characters and the receiving text holds 100, so the cut at 80 comes from the
  // listing and not from the destination.
  const std::string long_name = std::string(70, 'x') + "0123456789ABCDEF";
  text.replace(text.find("Silicon"), 7, long_name);
  const std::string pcr = sf_test::write_file("two.pcr", text);
  runtime::Fixed_Text<100> names[2];
  // Each block takes one column of the 2 by 2 view, first line then last line, so the vector reads
  // first, last, first, last.
  std::vector<int> ranges(4);
  int n = 0;
  List_Structure_Blocks(pcr, n, names, lib::Matrix_View<int>(ranges, 2, 2));
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(n, 2);
  EXPECT_EQ(names[0].trimmed(), "Iron oxide");
  EXPECT_EQ(names[1].trimmed(), long_name.substr(0, 80));  // cut at 80
  EXPECT_EQ(ranges[0], 7);
  EXPECT_EQ(ranges[1], 27);
  EXPECT_EQ(ranges[2], 28);
  EXPECT_EQ(ranges[3], static_cast<int>(sf_test::lines_of(text).size()));

  runtime::Fixed_Text<100> one[1];
  std::vector<int> r1(2);
  List_PCR_Phases(pcr, n, one, lib::Matrix_View<int>(r1, 2, 1));
  // The count is the number of phases in the file, not of entries filled, so it can exceed the
  // room that the caller gave.
  EXPECT_EQ(n, 2);
  EXPECT_EQ(one[0].trimmed(), "Iron oxide");
  EXPECT_EQ(message().rfind("List_PCR_Phases: 2 phases, room for 1: ", 0), 0u) << message();

  const std::string cif = sf_test::write_file("blocks.Cif", "data_a\n_x 1\ndata_b\n_x 2\n");
  List_Structure_Blocks(cif, n, names, lib::Matrix_View<int>(ranges, 2, 2));
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(n, 2);
  EXPECT_EQ(names[1].trimmed(), "b");

  // The dot in "dir.v1" belongs to a directory and must not be taken for an extension. The count
  // is 2 from the call before, so each case also shows that it is set back to 0.
  const struct {
    const char* file;
    const char* message;
  } bad[] = {
      {"notes.txt", "Extension for this file not valid!"},
      {"noextension", "No extension was found in the name of the file!"},
      {"dir.v1/noextension", "No extension was found in the name of the file!"},
      {"missing.pcr", "No lines were readen for missing.pcr !!"},
  };
  for (const auto& b : bad) {
    List_Structure_Blocks(b.file, n, names, lib::Matrix_View<int>(ranges, 2, 2));
    EXPECT_EQ(message(), b.message) << b.file;
    EXPECT_EQ(n, 0) << b.file;
  }
}

TEST(PcrPhases, ThroughReadStructureFile) {
  const std::string path = sf_test::write_file("two.pcr", single);
  Read r;
  Read_Structure_File(path, r.cell, r.group, r.atoms, "pcr", 2);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  EXPECT_EQ(r.group.Number, 227);
  EXPECT_EQ(r.atoms.N_Atoms, 1);
}
