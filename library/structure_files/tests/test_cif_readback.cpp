// The CIF writers' output against the CIF syntax check and the CIF reader.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/cif_structure.h"
#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/cif_writer.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

std::vector<std::string> file_lines(const std::string& path) {
  // Binary mode hands the line ends over as the writer left them; text mode on Windows would
  // change CR LF before the syntax check sees it.
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return sf_test::lines_of(ss.str());
}

// The texts go into a set, so two groups compare equal whatever order their operators are in.
std::set<std::string> op_texts(const symmetry::SpaceGroup_Type& g) {
  std::set<std::string> s;
  // The loop is bounded by the vector as well as by Multiplicity, so a group with fewer texts than
  // operators is not read past its end.
  for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.Op_Texts.size()); ++i)
    s.insert(std::string(g.Op_Texts[static_cast<std::size_t>(i)].trimmed()));
  return s;
}

}  // namespace

// Forms 0, 1 and 2 and the profile template pass the syntax check, and the
// structure forms read back: cell to the written digits, operators, labels,
// positions, occupancies (site occupancy back to occupancy m/M), Biso and beta.
TEST(CifWriterReadBack, SyntaxAndStructure) {
  cell::Cell_Type cell;
  const cell::Vector3 l{7.5f, 9.2f, 10.1f}, a{90, 105, 90}, sl{0.001f, 0.002f, 0.003f}, sa{0, 0.01f, 0};
  cell::Set_Cell_Params(l, a, cell, "A", &sl, &sa);
  symmetry::SpaceGroup_Type g;
  symmetry::Set_SpaceGroup("P 1 21/c 1", g);
  atoms::Atom_Site_List_Type list;
  list.Atoms.resize(2);
  list.N_Atoms = 2;
  for (auto& at : list.Atoms) atoms::Init_Atom_Record(at);
  list.Atoms[0].Label = "Fe1";
  list.Atoms[0].Species = "Fe";
  list.Atoms[0].Biso = 1.0f;
  // Multiplicity 2 out of the 4 of P 21/c makes 0.5 a fully occupied site, m/M = 2/4. O1 below is
  // at a general position, where full occupancy is 4/4 = 1.
  list.Atoms[0].Occ = 0.5f;
  list.Atoms[0].Mult = 2;
  list.Atoms[1].Label = "O1";
  list.Atoms[1].Species = "O";
  list.Atoms[1].X = {0.1234f, 0.2345f, 0.3456f};
  list.Atoms[1].Occ = 1.0f;
  list.Atoms[1].Mult = 4;
  list.Atoms[1].Thermal_Type = "aniso";
  list.Atoms[1].U_Type = "beta";
  // Beta values depend on the cell, so they are computed from U values with the same cell that is
  // written.
  list.Atoms[1].U = cell::Change_U_To_Beta({0.015f, 0.020f, 0.025f, 0.001f, 0.003f, -0.002f}, cell);

  for (int form : {0, 1, 2}) {
    const std::string path = sf_test::out_path("f" + std::to_string(form) + ".cif");
    ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, form, "My title", cell, g, list)) << message();
    const std::vector<std::string> lines = file_lines(path);
    // Check_CIF returns the departures it finds; each becomes a failure with its own text, and an
    // empty list passes.
    for (const auto& p : structure_files::cif::Check_CIF(lines, static_cast<int>(lines.size())))
      ADD_FAILURE() << "form " << form << ": " << p.text();
    cell::Cell_Type c2;
    symmetry::SpaceGroup_Type g2;
    atoms::Atom_Site_List_Type l2;
    // Cleared after the writing, so that a raised flag below belongs to the reader.
    structure_files::Reset_Structure_Files_Error();
    structure_files::Read_CIF_Structure(lines, static_cast<int>(lines.size()), c2, g2, l2);
    ASSERT_FALSE(Structure_Files_Error_State.flag) << form << ": " << message();
    for (std::size_t k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(c2.Lengths[k], cell.Lengths[k]) << form;
      EXPECT_FLOAT_EQ(c2.Angles[k], cell.Angles[k]) << form;
      // Deviations pass through a few written digits in brackets, hence a small absolute bound in
      // place of float equality.
      EXPECT_NEAR(c2.Length_Std[k], cell.Length_Std[k], 1e-7) << form;
    }
    EXPECT_EQ(op_texts(g2), op_texts(g)) << form;
    ASSERT_EQ(l2.N_Atoms, 2) << form;
    for (int i = 0; i < 2; ++i) {
      const auto& w = list.Atoms[static_cast<std::size_t>(i)];
      const auto& r = l2.Atoms[static_cast<std::size_t>(i)];
      EXPECT_EQ(r.Label.trimmed(), w.Label.trimmed()) << form;
      for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(r.X[k], w.X[k], 1e-6) << form;
      EXPECT_NEAR(r.Occ, w.Occ, 1e-6) << form << " " << w.Label.trimmed();
    }
    // The bound is half a unit in the fourth decimal of U times 8 pi^2, about 0.0039. Biso 1 is U
    // 0.01267, written as 0.0127, which reads back as about 1.0028.
    EXPECT_NEAR(l2.Atoms[0].Biso, 1.0f, 78.96f * 0.00005f) << form;  // U written as 0.0127(3)
    EXPECT_EQ(l2.Atoms[1].U_Type.trimmed(), "beta") << form;
    // The beta values return within 1e-6 although the file may hold them in another form, so
    // writing and reading must use matching conversions.
    for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(l2.Atoms[1].U[k], list.Atoms[1].U[k], 1e-6) << form;
  }
  // The profile template is checked for syntax only and not read back as a structure; the ids have
  // one and four digits.
  for (int id : {0, 7, 1234}) {
    const std::string path = sf_test::out_path("p" + std::to_string(id) + ".cif");
    ASSERT_TRUE(structure_files::Write_CIF_Powder_Profile(path, id)) << message();
    const std::vector<std::string> lines = file_lines(path);
    for (const auto& p : structure_files::cif::Check_CIF(lines, static_cast<int>(lines.size())))
      ADD_FAILURE() << "profile " << id << ": " << p.text();
  }
}
