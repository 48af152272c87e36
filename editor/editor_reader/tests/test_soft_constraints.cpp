// The soft restraints of a phase: the lines, the sigma floors, and the atom
// numbers of the labels they name (numbered across the phases).
#include <gtest/gtest.h>

#include "editor/editor_reader/tests/reader_support.h"

namespace em = qv::editor_model;
using editor_reader_test::Reader_Fixture;

namespace {

auto& Ph = em::Phase_Tables;

// Reads the restraints of phase 2 (phase 1 holds 5 atoms) from `lines`.
int read_restraints(Reader_Fixture& f, const std::vector<std::string>& labels2, int dis, int ang, int mom,
                    const std::string& lines) {
  em::Editor_Reset_Job_Data();
  Ph.Nat(1) = 5;
  for (int a = 1; a <= 5; ++a) em::Atom_Tables.Atom_Label(a) = "O1";
  Ph.Nat(2) = static_cast<int>(labels2.size());
  for (std::size_t a = 0; a < labels2.size(); ++a) em::Atom_Tables.Atom_Label(6 + static_cast<int>(a)) = labels2[a];
  Ph.Dis(2) = dis;
  Ph.Ang(2) = ang;
  Ph.Mom(2) = mom;
  f.file("r.txt", lines);
  qv::runtime::Open_Options opt;
  opt.status = qv::runtime::File_Status::Old;
  qv::runtime::Open_Unit(1, (f.dir() / "r.txt").string(), opt);
  qv::text::Reset_FindFMT();
  qv::text::FindFMT_Error_Code = 0;
  qv::editor_reader::Editor_Read_Soft_Constraints(2);
  qv::runtime::Close_Unit(1);
  return qv::text::FindFMT_Error_Code;
}

TEST(SoftConstraints, LabelsFloorsAndNumbering) {
  Reader_Fixture f;
  ASSERT_EQ(read_restraints(f, {"O1a", "O1", "Fe1_b", "fe1", "O1"}, 3, 1, 1,
                            "O1 fe1 2 0 0 1 2.0 0.0\n"
                            "O1 O1 1 0 0 0 2.5 0.01\n"
                            "Fe1_b Zn 1 0 0 0 2.5 0.01\n"
                            "O1 Fe1_b O1a 1 2 0 0 0 0 0 0 109.5 0.0\n"
                            "Fe1_b 4.5 0.0\n"),
            0);
  const auto& d1 = Ph.Distance_Restraints(1, 2);
  EXPECT_EQ(d1.Atom1_Index, 7);  // O1, not O1a; complete before the second O1
  EXPECT_EQ(d1.Atom2_Index, 9);
  EXPECT_FLOAT_EQ(d1.Sigma, 1.0e-5f);
  const auto& d2 = Ph.Distance_Restraints(2, 2);
  EXPECT_EQ(d2.Atom1_Index, 7);  // both ends at the first match
  EXPECT_EQ(d2.Atom2_Index, 7);
  const auto& d3 = Ph.Distance_Restraints(3, 2);
  EXPECT_EQ(d3.Atom1_Index, 8);  // labels of up to six characters, as the atoms'
  EXPECT_EQ(d3.Atom2_Index, 0);
  const auto& a = Ph.Angle_Restraints(1, 2);
  EXPECT_EQ(a.Atom1_Index, 7);
  EXPECT_EQ(a.Atom2_Index, 8);
  EXPECT_EQ(a.Atom3_Index, 6);
  EXPECT_FLOAT_EQ(a.Sigma, 1.0e-4f);
  EXPECT_FLOAT_EQ(a.Angle, 109.5f);
  EXPECT_EQ(Ph.Moment_Restraints(1, 2).Atom.trimmed(), "Fe1_b");
  EXPECT_FLOAT_EQ(Ph.Moment_Restraints(1, 2).Sigma, 0.0f);
}

TEST(SoftConstraints, CountsAboveTheTablesAreRefused) {
  Reader_Fixture f;
  EXPECT_EQ(read_restraints(f, {"O1"}, 501, 0, 0, ""), 100);
  EXPECT_EQ(qv::text::FindFMT_Message_Lines.line(1).trimmed(),
            " Too many soft distance restraints of phase  2:     501 (at most 500)");
  EXPECT_EQ(read_restraints(f, {"O1"}, 1, 0, 0, "O1\n"), 0);
  EXPECT_LT(read_restraints(f, {"O1"}, 2, 0, 0, "O1 O1 1 0 0 0 2 0.1\n"), 0);  // the file ends
}

}  // namespace
