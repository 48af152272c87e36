// The magnetic-structure model record: its reset, the model built from a
// magnetic space group in both modes, and the form-factor codes of ions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/magnetic/magnetic_model.h"
#include "library/text/text_basics.h"

using namespace qv;
using magnetic::Magnetic_Model_Type;

// Checks what a reset of the magnetic model clears and keeps, how a model is filled from a
// magnetic space group, and which form-factor codes ion labels give. The helper group_of supplies
// a valid group of two operators, and the refusal cases each spoil a copy of it. The mode text, in
// upper or lower case, chooses between the magnetic cell (MC) and the crystal cell (CC). Refusals
// are reported through the global error state, which is reset before the calls whose flag is
// checked.
TEST(MagneticModel, ResetKeepsTheArrays) {
  Magnetic_Model_Type m;
  m.Operators.resize(3);
  m.Operators[2].Translation = {0.5f, 0, 0};
  m.Magnetic_Operators.assign(3, std::vector<magnetic::Magnetic_Operator_Type>(2));
  m.Reduced_Count = m.Multiplicity = 3;
  m.Magnetic_Set_Count = 2;
  m.Centring_Vectors[0] = {1, 1, 1};
  m.Basis_Functions(12, 48, 4)[2] = {1.0f, 2.0f};
  m.Irrep_Id[3] = "x";
  magnetic::Reset_Magnetic_Model(m);
  // The operator arrays keep their size and contents while the counts drop to zero, so after a
  // reset the array sizes do not tell how much of the model is in use.
  EXPECT_EQ(m.Operators.size(), 3u);
  EXPECT_EQ(m.Operators[2].Translation[0], 0.5f);
  EXPECT_EQ(m.Magnetic_Operators.size(), 3u);
  EXPECT_EQ(m.Reduced_Count + m.Multiplicity + m.Magnetic_Set_Count, 0);
  // The name has a fixed width of 31 characters, here 13 letters and 18 blanks.
  EXPECT_EQ(m.Model_Name.view(), "Unnamed Model" + std::string(18, ' '));
  EXPECT_EQ(m.Moment_Frame.view(), "Crystal_Frame  ");
  EXPECT_EQ(m.Lattice_Symbol.view(), "P");
  EXPECT_EQ(m.Centre_Code, 1);
  EXPECT_EQ(m.Magnetic_Centre_Code, 1);
  // One centring with a zero vector describes a primitive lattice, so this count resets to 1 and
  // not to 0.
  EXPECT_EQ(m.Centring_Count, 1);
  EXPECT_EQ(m.Centring_Vectors[0], (math3d::Vector3<float>{0, 0, 0}));
  EXPECT_EQ(m.Basis_Functions(12, 48, 4)[2], std::complex<float>{});
  EXPECT_TRUE(m.Irrep_Id[3].is_blank());
  magnetic::Magnetic_Domain_Set_Type d;
  EXPECT_EQ(d.Domain_Count, 0);
  EXPECT_EQ(d.Population_Codes[23][1], 0);
  EXPECT_EQ(d.Population_Multipliers[0][0], 0.0f);
  EXPECT_EQ(d.Population_Sigmas[5][1], 0.0f);
}

namespace {

// The second operator is a twofold axis along y with time reversal: diag(-1,1,-1) has determinant
// +1, and Phase -1 turns it into the moment matrix diag(1,-1,1), written u,-v,w. The argument
// changes the notation flag and the moment texts only.
magnetic::Magnetic_Space_Group_Type group_of(bool mxmymz) {
  magnetic::Magnetic_Space_Group_Type g;
  g.Multiplicity = 2;
  g.Mxmymz_Notation = mxmymz;
  g.Magnetic_Cell = true;
  g.BNS_Number = "3.3";
  g.Group_Type = 3;
  g.Parent_Symbol = "P 1 2 1";
  g.Parent_Number = 3;
  g.Transform_From_Parent = "a,b,c;0,0,0";
  g.Operators.resize(2);
  g.Operators[1].Rotation = math3d::Matrix3<int>::from_rows({{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}});
  g.Magnetic_Operators = {{math3d::Matrix3<int>::identity(), 1.0f},
                          {math3d::Matrix3<int>::from_rows({{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}), -1.0f}};
  g.Operator_Text = {"x,y,z", "-x,y,-z"};
  g.Moment_Operator_Text = {mxmymz ? "mx,my,mz" : "u,v,w", mxmymz ? "mx,-my,mz" : "u,-v,w"};
  return g;
}

}  // namespace

TEST(MagneticModel, FromAMagneticGroup) {
  for (const char* mode : {"MC", "mC", "Mc", "cc", "CC"}) {
    Magnetic_Model_Type m;
    magnetic::Reset_Magnetic_Error();
    magnetic::Set_Model_From_Magnetic_Group(group_of(true), mode, m);
    ASSERT_FALSE(magnetic::Magnetic_Error_State.flag) << mode;
    const bool cc = text::Lower_Case(mode) == "cc";
    // The title for the crystal cell is longer than the 31 characters of the name and is cut
    // there.
    EXPECT_EQ(m.Model_Name.view(), cc ? "Using the crystal cell and k-ve" : "Using the magnetic cell        ");
    EXPECT_EQ(m.Lattice_Symbol.view(), "P");
    EXPECT_EQ(m.Reduced_Count, 2);
    EXPECT_EQ(m.Multiplicity, 2);
    EXPECT_EQ(m.Magnetic_Set_Count, 1);
    EXPECT_EQ(m.Propagation_Vector_Count, 1);
    EXPECT_EQ(m.Centring_Count, 1);
    // Moments given as mx,my,mz are rewritten with u,v,w and get a phase of 0.0 appended. The
    // first index is the operator, the second the magnetic set.
    EXPECT_EQ(m.Moment_Operator_Text[1][0].trimmed(), "u,-v,w, 0.0");
    EXPECT_EQ(m.Operator_Text[1].trimmed(), "-x,y,-z");
    EXPECT_EQ(m.Magnetic_Operators[1][0].Phase, -1.0f);
    EXPECT_EQ(m.BNS_Number.trimmed(), "3.3");
    EXPECT_EQ(m.Group_Type, 3);
  }
  Magnetic_Model_Type m;
  magnetic::Set_Model_From_Magnetic_Group(group_of(false), "MC", m);
  EXPECT_EQ(m.Moment_Operator_Text[1][0].trimmed(), "u,-v,w");  // copied as it is

  struct Refusal {
    magnetic::Magnetic_Space_Group_Type g;
    const char* mode;
    const char* message;
  };
  auto no_cell = group_of(true);
  no_cell.Magnetic_Cell = false;
  auto no_parent = group_of(true);
  // Both the number and the symbol of the parent are removed, since mode CC needs the parent
  // group.
  no_parent.Parent_Number = 0;
  no_parent.Parent_Symbol.blank();
  auto bad_transform = group_of(true);
  // Two axes and one shift stand where three of each are needed, so the text cannot be read as a
  // transformation.
  bad_transform.Transform_From_Parent = "a,b;0";
  for (const auto& r : std::vector<Refusal>{
           {no_cell, "MC", " The magnetic cell in the Magnetic_Space_Group_Type is not provided! Use mode CC!"},
           {no_parent, "CC", " This option is available only if the parent group and the transformation has ben provided! Use mode MC!"},
           {bad_transform, "cc", " This option is available only if the parent group and the transformation has ben provided! Use mode MC!"}}) {
    magnetic::Reset_Magnetic_Error();
    Magnetic_Model_Type mm;
    // Filled beforehand so that the empty array below proves something: a refusal drops the
    // operators, whereas a plain reset keeps them.
    mm.Operators.resize(5);
    magnetic::Set_Model_From_Magnetic_Group(r.g, r.mode, mm);
    EXPECT_TRUE(magnetic::Magnetic_Error_State.flag);
    EXPECT_EQ(magnetic::Magnetic_Error_State.message.trimmed(), r.message);
    EXPECT_TRUE(mm.Operators.empty());
    EXPECT_EQ(mm.Model_Name.trimmed(), "Unnamed Model");
  }
  // Another mode: the model cleared, nothing said; no operators, counts 0.
  magnetic::Reset_Magnetic_Error();
  // The model still holds the operators of the earlier MC call, so finding none afterwards shows
  // that an unknown mode clears it without raising an error.
  magnetic::Set_Model_From_Magnetic_Group(group_of(true), "XX", m);
  EXPECT_FALSE(magnetic::Magnetic_Error_State.flag);
  EXPECT_TRUE(m.Operators.empty());
  auto empty = group_of(true);
  // The operator arrays still hold two entries; the count alone decides how many are taken over.
  empty.Multiplicity = 0;
  magnetic::Set_Model_From_Magnetic_Group(empty, "MC", m);
  EXPECT_TRUE(m.Operators.empty());
  EXPECT_EQ(m.Reduced_Count, 0);
}

// Labels of Ce, Sm, Ho and Nd get the prefix J, those of Fe and Mn get M. The last character is
// the charge in the label, as in Ce3+ to JCE3, or a default when only the element is given: 2 for
// Fe and Mn, 3 for Sm. There is room for one digit, so the charge in Ce10+ comes out as a star.
TEST(MagneticModel, FormFactorLabels) {
  struct Case {
    const char* label;
    const char* code;
  };
  for (const Case& c : std::vector<Case>{{"Ce3+", "JCE3"},
                                         {"Fe3+", "MFE3"},
                                         {"Fe", "MFE2"},
                                         {"Sm", "JSM3"},
                                         {"Ho3+", "JHO3"},
                                         {"Ce10+", "JCE*"},
                                         {"Mn", "MMN2"},
                                         {"Ndx", "JND3"},
                                         {"Fe+", "MF3"},
                                         {"xHo", "JXH3"}}) {
    EXPECT_EQ(magnetic::Get_Magnetic_Form_Label(c.label), c.code) << c.label;
  }
}
