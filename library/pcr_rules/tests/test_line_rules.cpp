// The presence rules of the lines of a phase block, decided from the values
// of the file alone.
#include <gtest/gtest.h>

#include <string>

#include "library/pcr_rules/line_rules.h"

namespace qv {
namespace {

TEST(LineRules, PresenceOfTheLinesOfAPhaseBlock) {
  // Irf Cry Npr Uni Nor: integrated, second profile line, March-Dollase.
  const struct {
    int irf, cry, npr, uni, nor;
    bool integrated, second, march;
  } cases[] = {
      {0, 0, 7, 0, 0, false, false, false}, {4, 0, 7, 0, 2, true, false, false},
      {-4, 0, 11, 1, 3, true, false, false}, {0, 4, 7, 0, 2, true, false, false},
      {0, 4, 11, 0, 0, true, true, false},  {2, 0, 11, 0, 2, false, true, true},
      {0, 0, 7, 1, 3, false, true, true},   {0, 0, 5, 0, 1, false, false, false},
      {3, 0, 7, 0, 4, false, false, false},
  };
  for (const auto& c : cases) {
    const std::string id = "Irf " + std::to_string(c.irf) + " Cry " + std::to_string(c.cry) + " Npr " +
                           std::to_string(c.npr) + " Uni " + std::to_string(c.uni) + " Nor " + std::to_string(c.nor);
    EXPECT_EQ(pcr_rules::Integrated_Case(c.irf, c.cry), c.integrated) << id;
    EXPECT_EQ(pcr_rules::Second_Profile_Line(c.irf, c.npr, c.uni), c.second) << id;
    EXPECT_EQ(pcr_rules::March_Dollase_Block(c.irf, c.cry, c.nor), c.march) << id;
  }
  EXPECT_TRUE(pcr_rules::Shift_Lines(1));
  EXPECT_FALSE(pcr_rules::Shift_Lines(0));
  EXPECT_FALSE(pcr_rules::Shift_Lines(-1));
  for (int str : {-1, 0, 1, 4}) EXPECT_TRUE(pcr_rules::Size_Lines(str)) << str;
  for (int str : {2, 3, 5}) EXPECT_FALSE(pcr_rules::Size_Lines(str)) << str;
  EXPECT_TRUE(pcr_rules::Lorentzian_Strain_Line(1, 7));
  EXPECT_TRUE(pcr_rules::Lorentzian_Strain_Line(-2, 11));
  EXPECT_FALSE(pcr_rules::Lorentzian_Strain_Line(0, 11));
  EXPECT_FALSE(pcr_rules::Lorentzian_Strain_Line(3, 6));
  EXPECT_TRUE(pcr_rules::TLS_Lines(2, 4));
  EXPECT_TRUE(pcr_rules::TLS_Lines(-1, -4));
  EXPECT_FALSE(pcr_rules::TLS_Lines(0, 4));
  EXPECT_FALSE(pcr_rules::TLS_Lines(2, 1));
}

// The closing lines of the atom block and the lines of an atom.
TEST(LineRules, AtomBlockAndAtomLines) {
  const struct {
    int jbt, nat, jdi;
    bool atoms, transformation, modes;
  } cases[] = {
      {0, 3, 0, true, false, false},   {3, 2, 2, false, false, false}, {-3, 0, 0, false, false, false},
      {2, 0, 2, false, false, false},  {-2, 1, 2, true, true, false},  {6, 0, 0, true, false, true},
      {-6, 4, -2, true, true, true},   {1, 0, 2, true, true, false},   {10, 5, 1, true, false, false},
  };
  for (const auto& c : cases) {
    const std::string id = "Jbt " + std::to_string(c.jbt) + " Nat " + std::to_string(c.nat);
    EXPECT_EQ(pcr_rules::Atom_Block_Present(c.jbt, c.nat), c.atoms) << id;
    EXPECT_EQ(pcr_rules::Transformation_Lines_Present(c.jbt, c.nat, c.jdi), c.transformation) << id;
    EXPECT_EQ(pcr_rules::Symmetry_Mode_Lines_Present(c.jbt, c.nat), c.modes) << id;
  }
  EXPECT_TRUE(pcr_rules::Time_Reversal_Line_Present(10, 0, 1));
  EXPECT_TRUE(pcr_rules::Time_Reversal_Line_Present(-15, 0, 1));
  EXPECT_FALSE(pcr_rules::Time_Reversal_Line_Present(10, 1, 1));
  EXPECT_FALSE(pcr_rules::Time_Reversal_Line_Present(10, 0, 0));
  EXPECT_FALSE(pcr_rules::Time_Reversal_Line_Present(-6, 0, 1));
  // N_t: betas for 2 and 5 only (-2 and -5 are converted from B first);
  // form factors for |N_t| 4 and 5.
  for (int n_t = -5; n_t <= 5; ++n_t) {
    EXPECT_EQ(pcr_rules::Betas_Lines_Present(n_t), n_t == 2 || n_t == 5) << n_t;
    EXPECT_EQ(pcr_rules::Form_Factor_Lines_Present(n_t), n_t == 4 || n_t == 5 || n_t == -4 || n_t == -5) << n_t;
  }
}

// Background points: Nba 2 to 5 read positive, or |Nba| 6 and more; the
// sign is that of the file whether Nba is held with it or without.
// Phases of a magnetic space group: no symmetry block after the space-group
// line (Jbt -6 always, |Jbt| 10 with Isy 2).
TEST(LineRules, MagneticGroupPhases) {
  const struct {
    int jbt, isy;
    bool group;
  } cases[] = {{10, 2, true}, {-10, 2, true}, {-6, 2, true}, {-6, 0, true}, {6, 2, false},
               {10, 0, false}, {15, 2, false}, {1, 2, false}, {0, 0, false}};
  for (const auto& c : cases)
    EXPECT_EQ(pcr_rules::Magnetic_Group_Phase(c.jbt, c.isy), c.group) << "Jbt " << c.jbt << " Isy " << c.isy;
}

// A one-pattern job read without an NPATT line keeps that layout when its
// title says so, when the other layout has no line for its range (integrated
// intensities of Uni 0, 1, 2), or when that layout would name a data file
// that is not there.
TEST(LineRules, SingleLayoutKept) {
  const struct {
    const char* title;
    bool int_pattern;
    int uni;
    bool data, kept;
  } cases[] = {
      {"COMM a job", false, 0, true, true},   {"A refinement", false, 0, true, false},
      {"A refinement", false, 0, false, true}, {"F2 of a crystal", true, 0, true, true},
      {"Laue", true, 10, true, false},        {"Time of flight", true, 1, true, true},
      {"Energy", true, 2, true, true},        {"comm lower case", false, 0, true, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pcr_rules::Single_Layout_Kept(c.title, c.int_pattern, c.uni, c.data), c.kept) << c.title;
}

// The plot-range line: asked for by the output switches, or kept because a
// reader without it would take pattern 1 over its scan range.
TEST(LineRules, PlotLinePresent) {
  const struct {
    int rpa, ls2, pattern;
    float x1, x2;
    bool present;
  } cases[] = {
      {0, 0, 1, 10.0f, 150.0f, false}, {2, 0, 1, 10.0f, 150.0f, true},  {0, 4, 1, 10.0f, 150.0f, true},
      {0, -4, 1, 10.0f, 150.0f, true}, {0, 0, 2, 10.0f, 150.0f, false},  {0, 0, 1, 20.0f, 150.0f, true},
      {0, 0, 1, 10.0f, 120.0f, true},  {-1, 3, 1, 10.0f, 150.0f, false}, {0, 3, 2, 0.0f, 0.0f, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(pcr_rules::Plot_Line_Present(c.rpa, c.ls2, c.pattern, c.x1, c.x2, 10.0f, 150.0f), c.present)
        << c.rpa << " " << c.ls2 << " " << c.pattern << " " << c.x1 << " " << c.x2;
}

TEST(LineRules, BackgroundPoints) {
  const struct {
    int nba, sign;
    bool present;
  } cases[] = {{2, 1, true}, {5, 1, true}, {1, 1, false}, {0, 1, false}, {-2, -1, false}, {2, -1, false},
               {-5, -1, false}, {-6, -1, true}, {6, -1, true}, {-40, -1, true}, {6, 1, true}};
  for (const auto& c : cases)
    EXPECT_EQ(pcr_rules::Background_Points_Present(c.nba, c.sign), c.present) << c.nba << " " << c.sign;
}

TEST(LineRules, ModelsThatCarryLines) {
  for (int m : {-102, 101, 107, 114}) EXPECT_TRUE(pcr_rules::Laue_Shift_Model(m)) << m;
  for (int m : {-101, 100, 115, 1, -1, 0}) EXPECT_FALSE(pcr_rules::Laue_Shift_Model(m)) << m;
  for (int sm : {1, -1, -2, -9, 15, -15, 22, -22}) EXPECT_TRUE(pcr_rules::Size_Model_Has_Lines(sm)) << sm;
  for (int sm : {0, 2, 9, -10, 14, 23, 30}) EXPECT_FALSE(pcr_rules::Size_Model_Has_Lines(sm)) << sm;
}

// The coefficient groups: the counts the writer writes and the reader
// reads, and the free symmetric-tensor coefficients of each Laue class
// (quadratic 6, 4, 3, 2, 2, ..., 1; quartic 15, 9, 6, 4, 4, 3, ..., 2).
TEST(LineRules, CoefficientGroups) {
  const struct {
    int mods, quadratic, quartic;
  } shifts[] = {{101, 6, 15}, {102, 4, 9}, {-102, 4, 9}, {103, 3, 6}, {104, 2, 4}, {105, 2, 4}, {106, 2, 4},
                {107, 2, 4}, {108, 2, 3}, {109, 2, 3}, {110, 2, 3}, {111, 2, 3}, {112, 2, 3}, {113, 1, 2},
                {114, 1, 2}};
  for (const auto& s : shifts) {
    const auto g = pcr_rules::Laue_Shift_Groups(s.mods);
    EXPECT_EQ(g.n[0], s.quadratic) << s.mods;
    EXPECT_EQ(g.n[1] + g.n[2] + g.n[3], s.quartic) << s.mods;
    EXPECT_EQ(g.width[0], 12);
    EXPECT_EQ(g.value_d[0], 5);
  }
  EXPECT_EQ(pcr_rules::Laue_Shift_Groups(0).n, (std::array<int, 4>{}));
  // Quartic strain: the same 15, 9, ..., 2 coefficients, read as written.
  const struct {
    int model, quartic;
  } strains[] = {{1, 15}, {2, 9}, {-2, 9}, {3, 6}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 3}, {12, 3}, {13, 2}};
  for (const auto& s : strains) {
    const auto g = pcr_rules::Strain_Groups(s.model, 1);
    EXPECT_EQ(g.n[0] + g.n[1] + g.n[2] + g.n[3], s.quartic) << s.model;
    const auto r = pcr_rules::Strain_Read_Counts(s.model, 1);
    if (s.model < 13) {
      EXPECT_EQ(r[0] + r[1] + r[2] + r[3], s.quartic) << s.model;
    }
  }
  EXPECT_EQ(pcr_rules::Size_Harmonic_Groups(-15).n, (std::array<int, 4>{6, 3, 0, 0}));
  EXPECT_EQ(pcr_rules::Size_Harmonic_Groups(17).n, (std::array<int, 4>{5, 0, 0, 0}));
  EXPECT_EQ(pcr_rules::Size_Harmonic_Groups(23).n, (std::array<int, 4>{}));
}

// The operator lines of the text form: "SYMM" or "GEN" in the first five
// columns after the leading blanks, either case; any other word, a keyword
// run into its operator, or a longer word is no operator line.
TEST(LineRules, OperatorLineKeywords) {
  using K = pcr_rules::Operator_Keyword;
  const struct {
    const char* line;
    K kind;
  } cases[] = {
      {"SYMM x,y,z", K::Symm},       {"   symm -x,-y,z", K::Symm},   {"SYMM", K::Symm},
      {"GEN  x,y,z", K::Gen},        {"gen  -x,y+1/2,-z", K::Gen},  {"XSYMM x,y,z", K::None},
      {"SYM  x,y,z", K::None},       {"SYMMx,y,z", K::None},        {"SYMMETRY x", K::None},
      {"GENER x,y,z", K::None},      {"MSYM u,v,w,0.0", K::None},   {"", K::None},
      {"     ", K::None},
  };
  for (const auto& c : cases) EXPECT_EQ(pcr_rules::Operator_Line_Keyword(c.line), c.kind) << '"' << c.line << '"';
}

// A phase of type 6: "VARY xyz" blanked, "FIX xyz" at column 32 after a name
// of up to 30 characters, else from the second column after the name, cut
// at the end of the name line; a name holding "FIX xyz" keeps it.
TEST(LineRules, FixedPositionsPhaseName) {
  const auto marked = [](std::string name, std::size_t width) {
    name.resize(width, ' ');
    pcr_rules::Mark_Fixed_Positions_Name(name);
    return name;
  };
  const std::string n30(30, 'a'), n31(31, 'b'), n40(40, 'c');
  EXPECT_EQ(marked("Spinel", 48), "Spinel" + std::string(25, ' ') + "FIX xyz" + std::string(10, ' '));
  EXPECT_EQ(marked(n30, 48), n30 + " FIX xyz" + std::string(10, ' '));
  EXPECT_EQ(marked(n31, 48), n31 + " FIX xyz" + std::string(9, ' '));
  EXPECT_EQ(marked(n40, 44), n40 + " FIX");
  EXPECT_EQ(marked("Spinel VARY xyz", 40), "Spinel" + std::string(25, ' ') + "FIX xyz" + std::string(2, ' '));
  EXPECT_EQ(marked("Spinel FIX xyz", 20), "Spinel FIX xyz      ");
  EXPECT_EQ(marked(n40, 40), n40);
}

}  // namespace
}  // namespace qv
