/*
 * Writes CIF submission forms and powder-profile files, reads them back as text and compares them
 * with stored golden files or with values worked out by hand. monoclinic() supplies a fresh
 * two-atom structure, which a test may alter before the next write, and the output is searched
 * whole through slurp() or by line. The writers return false on failure and leave the reason in
 * Structure_Files_Error_State, which message() reads. The last test concerns the runtime units, a
 * table that the writers share with their callers.
 */
#include "library/structure_files/cif_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell_conversions.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"
#include "platform/runtime/units.h"

using namespace qv;
using structure_files::Structure_Files_Error_State;

namespace {

std::string message() { return std::string(Structure_Files_Error_State.message.trimmed()); }

// Binary mode keeps the line ends, so comparisons are byte for byte. A file that cannot be opened
// gives an empty string, so a missing golden file shows as a mismatch.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string golden(const std::string& name) { return slurp(std::string(QV_TEST_DATA_DIR) + "/cif/" + name); }

// Regenerates the golden files when QV_WRITE_GOLDEN is set (then compare by eye and commit).
void compare_golden(const std::string& path, const std::string& name) {
  // When the variable is set, even to an empty value, the golden file is replaced first and the
  // comparison below then passes by construction. The temporary stream closes at the end of this
  // statement, so golden() reads the complete new file.
  if (std::getenv("QV_WRITE_GOLDEN"))
    std::ofstream(std::string(QV_TEST_DATA_DIR) + "/cif/" + name, std::ios::binary) << slurp(path);
  EXPECT_EQ(slurp(path), golden(name)) << name;
}

struct Structure {
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
};

// P 1 21/c 1, beta = 105: Fe1 at the origin (m = 2 of M = 4, occupancy 0.5,
// a full site), isotropic with Biso 1.0; O1 general, anisotropic in beta.
Structure monoclinic() {
  Structure s;
  const cell::Vector3 l{7.5f, 9.2f, 10.1f}, a{90, 105, 90}, sl{0.001f, 0.002f, 0.003f}, sa{0, 0.01f, 0};
  cell::Set_Cell_Params(l, a, s.cell, "A", &sl, &sa);
  symmetry::Set_SpaceGroup("P 1 21/c 1", s.group);
  s.atoms.Atoms.resize(2);
  // The count is kept beside the vector, not derived from it, so both have to be set.
  s.atoms.N_Atoms = 2;
  for (auto& at : s.atoms.Atoms) atoms::Init_Atom_Record(at);
  auto& fe = s.atoms.Atoms[0];
  fe.Label = "Fe1";
  fe.Species = "Fe";
  fe.Chem_Symbol = "Fe";
  fe.Biso = 1.0f;
  // The sigma is divided like Biso itself: 0.02 / 78.957 = 0.00025, which appears as the (3) in
  // 0.0127(3).
  fe.Biso_Sigma = 0.02f;
  fe.Occ = 0.5f;
  fe.Mult = 2;
  auto& o = s.atoms.Atoms[1];
  o.Label = "O1";
  o.Species = "O";
  o.Chem_Symbol = "O";
  o.X = {0.1234f, 0.2345f, 0.3456f};
  o.X_Sigma = {0.0002f, 0.0003f, 0.0001f};
  o.Occ = 1.0f;
  o.Mult = 4;
  o.Thermal_Type = "aniso";
  o.U_Type = "beta";
  // The three diagonal terms come first. The values are chosen as U but stored as beta, so the
  // writer has to convert them back before it prints them.
  const cell::Tensor6 u{0.015f, 0.020f, 0.025f, 0.001f, 0.003f, -0.002f};
  o.U = cell::Change_U_To_Beta(u, s.cell);
  // Beta is a term-by-term multiple of U, so sigmas can take the same conversion as values and
  // come back as 0.001, 0.002 and 0.0005.
  o.U_Sigma = cell::Change_U_To_Beta(cell::Tensor6{0.001f, 0.001f, 0.002f, 0.0005f, 0.0005f, 0.0005f}, s.cell);
  return s;
}

std::vector<std::string> lines_of_file(const std::string& path) { return sf_test::lines_of(slurp(path)); }

}  // namespace

TEST(CifWriter, GoldenForms) {
  const Structure s = monoclinic();
  for (int form : {0, 1, 2}) {
    const std::string name = "monoclinic_form" + std::to_string(form) + ".cif";
    const std::string path = sf_test::out_path(name);
    ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, form, "My  title", s.cell, s.group, s.atoms))
        << message();
    compare_golden(path, name);
    const std::string text = slurp(path);
    EXPECT_NE(text.find("\ndata_My_title\n"), std::string::npos) << form;
    // Both sides are booleans: the line must be present in forms 0 and 1 and absent in form 2.
    EXPECT_EQ(text.find("\n# abcdefghij") == std::string::npos, form == 2) << form;
  }
  // The ids probe a number field three columns wide: 0 is written as "?", 7 is right-aligned, and
  // 1234 needs four digits and turns into three asterisks.
  for (int id : {0, 7, 1234}) {
    const std::string name = "profile_" + std::to_string(id) + ".cif";
    const std::string path = sf_test::out_path(name);
    ASSERT_TRUE(structure_files::Write_CIF_Powder_Profile(path, id)) << message();
    compare_golden(path, name);
  }
  // These checks read the golden files, not the output, so a regenerated golden file with a wrong
  // id field still fails.
  EXPECT_NE(golden("profile_0.cif").find("\n_pd_block_id      ?\n"), std::string::npos);
  EXPECT_NE(golden("profile_7.cif").find("\n_pd_block_id         7\n"), std::string::npos);
  EXPECT_NE(golden("profile_1234.cif").find("\n_pd_block_id       ***\n"), std::string::npos);
}

TEST(CifWriter, ComputedLines) {
  Structure s = monoclinic();
  const std::string path = sf_test::out_path("core.cif");
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 2, "  My title", s.cell, s.group, s.atoms)) << message();
  const std::vector<std::string> lines = lines_of_file(path);
  // Returns the first line that starts with head, or an empty string if there is none. O1 starts a
  // row in both atom loops, so the short head " O1 " reaches the coordinate row and only a longer
  // head reaches the anisotropic one.
  auto find = [&](std::string_view head) -> std::string {
    for (const std::string& l : lines)
      if (l.rfind(head, 0) == 0) return l;
    return "";
  };
  EXPECT_EQ(find("data_"), "data_My_title");
  EXPECT_EQ(find("_symmetry_space_group_name_H-M"), "_symmetry_space_group_name_H-M       'P 1 21/c 1'");
  // A sigma whose leading digit is 1 keeps two digits, so 0.01 gives 105.000(10); others keep one,
  // as 0.002 does in 0.025(2) below.
  EXPECT_EQ(find("_cell_angle_beta"), "_cell_angle_beta                     105.000(10)");
  // Volume ends in column 45.
  EXPECT_EQ(find("_cell_volume").size(), 45u);
  // Fe1: Biso 1.0 is U 1/78.95683520871486 = 0.012665148, occupancy 0.5 x 4/2 = 1.
  EXPECT_EQ(find(" Fe1 "), " Fe1  0.00000  0.00000  0.00000  0.0127(3)  1.00000 Uiso Fe");
  // O1: U_eq is Calc_Ueq (monoclinic, not the mean of the diagonal).
  const cell::Tensor6 u{0.015f, 0.020f, 0.025f, 0.001f, 0.003f, -0.002f};
  const float ueq = cell::Calc_Ueq(u, s.cell);
  // cctbx: u_star_as_u_iso(u_cif_as_u_star(uc, u)) = 0.020402487; the diagonal mean is 0.02.
  EXPECT_NEAR(ueq, 0.020402487, 1e-6);
  const std::string o1 = find(" O1 ");
  EXPECT_NE(o1.find(" 0.0204(15)  1.00000 Uani O"), std::string::npos) << o1;
  EXPECT_NE(find(" O1  0.0150(10)  0.0200(10)  0.025(2)  0.0010(5)  0.0030(5) -0.0020(5)  O"), "");

  // Other thermal and U types write "?", never a short row.
  s.atoms.Atoms[0].Thermal_Type = "none";
  s.atoms.Atoms[1].U_Type = "b_ij";
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 2, "", s.cell, s.group, s.atoms)) << message();
  const std::string text = slurp(path);
  EXPECT_NE(text.find("\ndata_?\n"), std::string::npos);
  EXPECT_NE(text.find("\n Fe1  0.00000  0.00000  0.00000 ?  1.00000 . Fe\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n O1 ? ? ? ? ? ?  O\n"), std::string::npos) << text;

  // Relative occupancies only on request: Fe1 is then the reference.
  s = monoclinic();
  // Fe1 now has 0.25 x 4/2 = 0.5 and O1 has 1 x 4/4 = 1. Divided by the Fe1 value they become 1
  // and 2.
  s.atoms.Atoms[0].Occ = 0.25f;
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 2, "x", s.cell, s.group, s.atoms, true)) << message();
  EXPECT_NE(slurp(path).find(" 1.00000 Uiso Fe\n"), std::string::npos);
  EXPECT_NE(slurp(path).find(" 2.00000 Uani O\n"), std::string::npos);

  // Multiplicity 0 is taken from the position; the group without operators gives no Inf or NaN.
  s = monoclinic();
  s.atoms.Atoms[0].Mult = 0;
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 2, "x", s.cell, s.group, s.atoms)) << message();
  EXPECT_NE(slurp(path).find(" 1.00000 Uiso Fe\n"), std::string::npos);
  // Fe1 still has multiplicity 0 here, so there is neither a stored value nor an operator from
  // which to derive one.
  s.group = symmetry::SpaceGroup_Type{};
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 2, "x", s.cell, s.group, s.atoms)) << message();
  EXPECT_EQ(slurp(path).find("NaN"), std::string::npos);
  EXPECT_EQ(slurp(path).find("INF"), std::string::npos);

  // A loop without rows is not CIF (gemmi and iotbx reject one): an empty
  // list gets the section heading alone, a group without operators no
  // operator loop.
  s = monoclinic();
  s.atoms = {};
  // Only the count is cleared and the operators stay in the group, so this also shows that the
  // writer goes by Multiplicity.
  s.group.Multiplicity = 0;
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 0, "x", s.cell, s.group, s.atoms)) << message();
  EXPECT_NE(slurp(path).find("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS\n \n \n# Note:"), std::string::npos);
  EXPECT_EQ(slurp(path).find("    _atom_site_label\n"), std::string::npos);
  EXPECT_EQ(slurp(path).find("_symmetry_equiv_pos_as_xyz"), std::string::npos);

  // Labels with blanks are quoted.
  s = monoclinic();
  // Blanks separate values in a CIF loop, so an unquoted "Fe 1" would add a column and shift the
  // rest of the row.
  s.atoms.Atoms[0].Label = "Fe 1";
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(path, 2, "x", s.cell, s.group, s.atoms)) << message();
  EXPECT_NE(slurp(path).find("\n 'Fe 1'  0.00000"), std::string::npos);
}

TEST(CifWriter, FailuresAreReported) {
  const Structure s = monoclinic();
  const std::string path = "form.cif";  // short: messages hold 150 characters
  // A file left by an earlier run would defeat the check below that a refused form code creates no
  // file.
  std::remove(path.c_str());
  EXPECT_FALSE(structure_files::Write_CIF_Submission_Form(path, 3, "x", s.cell, s.group, s.atoms));
  EXPECT_NE(message().find("form.cif: form code 3 is not 0, 1 or 2"), std::string::npos) << message();
  EXPECT_FALSE(runtime::File_Exists(path));

  const std::string dir = sf_test::out_path("readonly");
  ::mkdir(dir.c_str(), 0500);
  ::chmod(dir.c_str(), 0500);
  const std::string inside = dir + "/x.cif";
  std::ofstream probe(dir + "/probe");
  const bool writable = probe.good();  // root writes anywhere
  if (!writable) {
    EXPECT_FALSE(structure_files::Write_CIF_Submission_Form(inside, 2, "x", s.cell, s.group, s.atoms));
    // Only the first 40 characters of the path are compared, because a long path would be cut off
    // by the length of the message.
    EXPECT_EQ(message().rfind("Write_CIF_Submission_Form: " + inside.substr(0, 40), 0), 0u) << message();
  }
  // A missing parent directory stops root as well, so this failure is tested even where the one
  // above is skipped.
  EXPECT_FALSE(structure_files::Write_CIF_Powder_Profile(sf_test::out_path("no/such/dir/p.cif"), 1));
  EXPECT_NE(message().find("Write_CIF_Powder_Profile: "), std::string::npos) << message();
}

// The caller's file on unit 61 survives; a file open on another unit is
// rewritten on that unit.
TEST(CifWriter, UnitRule) {
  const Structure s = monoclinic();
  const std::string mine = sf_test::out_path("mine.txt");
  ASSERT_EQ(runtime::Open_Unit(61, mine, {}), runtime::Io_Ok);
  ASSERT_EQ(runtime::Write_Record(61, "kept"), runtime::Io_Ok);
  const std::string cif = sf_test::out_path("u.cif");
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form(cif, 2, "x", s.cell, s.group, s.atoms)) << message();
  EXPECT_TRUE(runtime::Unit_Is_Open(61));
  EXPECT_EQ(runtime::Unit_File_Name(61), mine);
  // The second record must follow the first, which shows that the unit kept its position as well
  // as its file.
  ASSERT_EQ(runtime::Write_Record(61, "still"), runtime::Io_Ok);
  runtime::Close_Unit(61);
  EXPECT_EQ(slurp(mine), "kept\nstill\n");

  // Here the target itself is open on a unit. The writer takes that unit over, replaces the old
  // text and leaves the unit closed.
  ASSERT_EQ(runtime::Open_Unit(40, cif, {}), runtime::Io_Ok);
  ASSERT_EQ(runtime::Write_Record(40, "old text"), runtime::Io_Ok);
  ASSERT_TRUE(structure_files::Write_CIF_Powder_Profile(cif, 0)) << message();
  EXPECT_FALSE(runtime::Unit_Is_Open(40));
  EXPECT_EQ(slurp(cif).rfind("data_profile\n", 0), 0u);
}
