/*
 * Checks the texts that Write_CFL and Write_CFL_Atom_Block put out, first against exact layouts
 * and then by reading them back with Read_CFL_Structure. The helper written runs a writer on the
 * test unit, records a failure if it returns false and hands back the captured text. Tests that
 * compare layouts depend on single columns, so a changed width or heading shows there. The round
 * trips instead show that the text carries enough figures and deviations to restore the data.
 */
#include "library/structure_files/cfl_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure_files/cfl_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

// The failure message expected further down names unit 77, so both have to change together.
constexpr int Unit = 77;

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// Init_Atom_Record runs first so that the values set afterwards stand. Members left alone print as
// 0.00 for spin and charge and as None for the information text.
atoms::Atom_Site_Type atom(const char* label, const char* chem, float x, float y, float z, float b, float occ) {
  atoms::Atom_Site_Type a;
  atoms::Init_Atom_Record(a);
  a.Label = label;
  a.Chem_Symbol = chem;
  a.X = {x, y, z};
  a.Biso = b;
  a.Occ = occ;
  return a;
}

// The lengths carry deviations and the angles have zero ones, which is why the cell line below
// shows parentheses after the lengths only. The equal a and b and the angle of 120 suit the
// trigonal group used with it.
cell::Cell_Type quartz_cell() {
  cell::Cell_Type c;
  const cell::Vector3 l{4.9134f, 4.9134f, 5.4052f}, a{90, 90, 120}, sl{0.0002f, 0.0002f, 0.0003f}, sa{};
  cell::Set_Cell_Params(l, a, c, "A", &sl, &sa);
  return c;
}

// Captures what the writer sends to the unit. It suits only calls that should succeed; the test of
// a closed unit calls the writer directly.
std::string written(const std::function<bool()>& write) {
  return runtime_test::Unit_Output(Unit, [&] { EXPECT_TRUE(write()) << message(); });
}

}  // namespace

TEST(CflWriter, AtomBlockLayouts) {
  atoms::Atom_Site_List_Type list;
  list.Atoms = {atom("O1", "O", 0.4135f, 0.2669f, 0.1191f, 0.5f, 1.0f),
                atom("Si1", "Si", 0.4697f, 0.0f, 0.0f, 0.4f, 0.5f)};
  // A deviation is printed with two figures in units of the last decimal, so 0.0002 makes 0.4135
  // appear as 0.41350(20).
  list.Atoms[0].X_Sigma = {0.0002f, 0.0002f, 0.0001f};
  list.N_Atoms = 2;
  const std::string out = written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit); });
  const std::string heading =
      "!      Atom  Type     x/a           y/b           z/c           Biso          Occ           Spin    Charge    Info\n";
  // "Atom   ", the label in 5 columns, 2 blanks, the symbol, 3 blanks, 5 x 14, 2F8.2, 3 blanks, "# ".
  const std::string o1 = "Atom      O1  O     0.41350(20)   0.26690(20)   0.11910(10)   0.50000       1.00000       "
                         "   0.00    0.00   # None                                    \n";
  const std::string si1 = "Atom     Si1  Si    0.46970       0.00000       0.00000       0.40000       0.50000       "
                          "   0.00    0.00   # None                                    \n";
  EXPECT_EQ(out, heading + o1 + si1);

  // A label of 12 characters: 9 blank columns after "!     ", a field of 13.
  list.Atoms[1].Label = "Si1_extended";
  const std::string out12 = written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit); });
  // The longest label sets the label field for every line: with 12 characters the heading moves
  // right and O1 is padded to 13 columns as well.
  EXPECT_EQ(out12.substr(0, 20), "!              Atom ");
  EXPECT_NE(out12.find("\nAtom    Si1_extended  Si    0.46970"), std::string::npos) << out12;
  EXPECT_NE(out12.find("\nAtom              O1  O     0.41350(20)"), std::string::npos) << out12;

  list = {};
  // An empty list is not a failure: the writer succeeds and leaves a single notice line.
  EXPECT_EQ(written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit); }), "!  No atoms ...\n");
}

TEST(CflWriter, AnisotropicLines) {
  const cell::Cell_Type c = quartz_cell();
  atoms::Atom_Site_List_Type list;
  list.Atoms = {atom("Si1", "Si", 0.4697f, 0.0f, 0.0f, 0.4f, 0.5f)};
  list.N_Atoms = 1;
  atoms::Atom_Site_Type& a = list.Atoms[0];
  a.Thermal_Type = "aniso";
  a.U_Type = "beta";
  a.U = {0.0071f, 0.0058f, 0.0046f, 0.0029f, -0.0001f, -0.0002f};
  a.U_Sigma = {0.0002f, 0.0002f, 0.0001f, 0.0001f, 0.0001f, 0.0001f};
  // Without a cell only the Beta line can be written, since converting to U needs the reciprocal
  // lengths.
  const std::string bare = written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit); });
  EXPECT_NE(bare.find("\nBeta    0.00710(20)   0.00580(20)   0.00460(10)   0.00290(10)  -0.00010(10)  -0.00020(10)  \n"),
            std::string::npos)
      << bare;
  EXPECT_EQ(bare.find("!U_ij"), std::string::npos);
  const std::string with = written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit, &c); });
  // U11 = beta11 / (2 pi^2 a*^2): a* = 1/(a sin 120) = 0.235019, so 0.0071 -> 0.006511.
  EXPECT_NE(with.find("\n!U_ij   0.00651(18)   0.00532(18)"), std::string::npos) << with;
  a.U_Type = "b_ij";
  const std::string none = written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit, &c); });
  // Two line breaks are the heading and the atom line: an anisotropic atom whose type is b_ij gets
  // neither a Beta nor a U_ij line.
  EXPECT_EQ(std::count(none.begin(), none.end(), '\n'), 2) << none;
}

// Write, read back with the keyword reader, write again: the same bytes.
TEST(CflWriter, WritesWhatReadsBackTheSame) {
  cell::Cell_Type c = quartz_cell();
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 32 2 1", g);
  atoms::Atom_Site_List_Type list;
  list.Atoms = {atom("Si1", "Si", 0.4697f, 0.0f, 0.0f, 0.4f, 0.5f),
                atom("O1", "O", 0.4135f, 0.2669f, 0.1191f, 0.5f, 1.0f)};
  list.N_Atoms = 2;
  list.Atoms[0].Thermal_Type = "aniso";
  list.Atoms[0].U_Type = "beta";
  list.Atoms[0].U = {0.0071f, 0.0058f, 0.0046f, 0.0029f, -0.0001f, -0.0002f};
  list.Atoms[1].X_Sigma = {0.0002f, 0.0002f, 0.0001f};
  // Charges and deviations are set here so that the byte comparison also covers them: if the
  // reader dropped one, the second text would differ.
  list.Atoms[1].Charge = -2.0f;
  const std::string first =
      written([&] { return structure_files::Write_CFL(Unit, c, g, list, std::string_view("Quartz low")); });
  EXPECT_EQ(first.substr(0, 18), "TITLE Quartz low\n!");
  EXPECT_NE(first.find("\nCell  4.91340(20)     4.91340(20)     5.4052(3)       90.0000         90.0000         120.000        \n"),
            std::string::npos)
      << first;
  // The group number is on a line starting with "!", while the Spgr line carries the symbol.
  EXPECT_NE(first.find("\n!     Space Group # 154\nSpgr  P 32 2 1"), std::string::npos) << first;

  const std::vector<std::string> lines = sf_test::lines_of(first);
  cell::Cell_Type c2;
  symmetry::SpaceGroup_Type g2;
  atoms::Atom_Site_List_Type l2;
  structure_files::Read_CFL_Structure(lines, static_cast<int>(lines.size()), c2, g2, l2);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(l2.N_Atoms, 2);
  const std::string second =
      written([&] { return structure_files::Write_CFL(Unit, c2, g2, l2, std::string_view("Quartz low")); });
  // One comparison covers cell, group, atoms and number formats, as any loss in reading changes
  // the second text.
  EXPECT_EQ(second, first);
}

TEST(CflWriter, UnconnectedUnitIsAFailure) {
  atoms::Atom_Site_List_Type list;
  runtime::Close_Unit(Unit);
  EXPECT_FALSE(structure_files::Write_CFL_Atom_Block(list, Unit));
  EXPECT_NE(message().find("Write_CFL_Atom_Block: unit 77: write failed at line 1"), std::string::npos) << message();
}

// Value texts too long for their 14 columns lose decimals, never their
// parenthesis, and a blank always ends the field; a 20-character label fits.
TEST(CflWriter, LongValuesKeepTheirFields) {
  atoms::Atom_Site_List_Type list;
  list.Atoms = {atom("Abcdefghijklmnopqrst", "O", -0.1234567f, 12345.678f, 0.5f, 12345.678f, 1.0f)};
  list.Atoms[0].X_Sigma = {0.0000012f, 0.00012f, 0.0f};
  list.Atoms[0].Biso_Sigma = 123456.0f;
  list.N_Atoms = 1;
  const std::string out = written([&] { return structure_files::Write_CFL_Atom_Block(list, Unit); });
  const std::vector<std::string> lines = sf_test::lines_of(out);
  // One heading and one atom line, so lines[1] below is the atom.
  ASSERT_EQ(lines.size(), 2u);
  const std::string& l = lines[1];
  EXPECT_EQ(l.rfind("Atom    Abcdefghijklmnopqrst  O    ", 0), 0u) << l;
  // The value fields begin after "Atom   " (7), the label field of 20 + 1, two blanks, the symbol
  // (2) and three blanks, at offset 35. The five fields of 14 then start at 35, 49, 63, 77 and 91.
  const std::size_t start = 7 + 21 + 2 + 2 + 3;
  for (int k = 0; k < 5; ++k) {
    const std::string field = l.substr(start + 14 * static_cast<std::size_t>(k), 14);
    EXPECT_EQ(field.back(), ' ') << k << ": '" << field << "'";
    const std::size_t open = field.find('(');
    if (open != std::string::npos) {
      EXPECT_NE(field.find(')'), std::string::npos) << field;
    }
    // Stars are what a Fortran style format prints when a number does not fit its width.
    EXPECT_EQ(field.find('*'), std::string::npos) << field;
  }
  EXPECT_NE(l.find("-0.123457(12)  12345.68(12)"), std::string::npos) << l;
}

// Values without deviations keep their figures: betas of a long axis and
// an occupancy 1/24, read back to the same floats.
TEST(CflWriter, ValuesWithoutDeviationsKeepTheirFigures) {
  cell::Cell_Type c = quartz_cell();
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 32 2 1", g);
  atoms::Atom_Site_List_Type list;
  // 1/24 is 0.041666..., so five decimals would give 0.04167 and a different float after reading.
  list.Atoms = {atom("Si1", "Si", 0.4697f, 0.0f, 0.0f, 0.4f, 1.0f / 24.0f)};
  list.N_Atoms = 1;
  list.Atoms[0].Thermal_Type = "aniso";
  list.Atoms[0].U_Type = "beta";
  // With five decimals 3.3333e-6 would be printed as zero, so values this small need more places
  // than the usual layout has.
  list.Atoms[0].U = {1.5234e-4f, 2.0001e-4f, 3.3333e-6f, -1.25e-5f, 0.0f, 7.1234e-5f};
  const std::string text = written([&] { return structure_files::Write_CFL(Unit, c, g, list); });
  const std::vector<std::string> lines = sf_test::lines_of(text);
  cell::Cell_Type c2;
  symmetry::SpaceGroup_Type g2;
  atoms::Atom_Site_List_Type l2;
  structure_files::Read_CFL_Structure(lines, static_cast<int>(lines.size()), c2, g2, l2);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << message();
  ASSERT_EQ(l2.N_Atoms, 1);
  // Exact equality on purpose: the text must hold enough figures to give back the same floats, not
  // merely close ones.
  EXPECT_EQ(l2.Atoms[0].U, list.Atoms[0].U) << text;
  EXPECT_EQ(l2.Atoms[0].Occ, list.Atoms[0].Occ) << text;
}
