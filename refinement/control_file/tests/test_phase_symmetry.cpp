// The space-group line and the symmetry block: groups from Hall and
// Hermann-Mauguin symbols against the cctbx reference, operators in text
// and matrix form, duplicates, generators, magnetic operators and the
// time-reversal line.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Phase_Symmetry_Tables;
using tables::Phase_Tables;

namespace {

// Feeds small phase descriptions to the control-file reader and compares the symmetry tables it
// fills with expected values. The tests build text with phase_lines and phase_job, pass it to
// read_text and check the return code before looking at phase 1 in Phase_Tables and
// Phase_Symmetry_Tables. Those tables are shared by the whole program and refilled by the next
// read, so a value needed across two reads must be copied first. Rows of the reference file drive
// the first two tests, one taking the symbols and the other the operator lists; the remaining
// tests carry their own input. Several also check the lines that written_phase gives back.
class PhaseSymmetry : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    // This setting and the IRF reader are program-wide, so each test sets them itself instead of
    // inheriting what an earlier test left.
    control_file::Read_Head_Only = false;
    control_file::Set_IRF_Reader({});
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

struct Setting {
  std::string kind, symbol, laue, ext, hm;
  int order = 0, number = 0;
  // OPS lines: lattice letter, Cen and the reduced operators.
  std::string letter;
  // A factor in the group order: operators x Cen x lattice translations must equal `order`.
  int cen = 1;
  std::vector<std::string> ops;
};

// Empty fields are kept, so "a||b" gives three fields and field positions stay fixed. An empty
// string gives no fields at all.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string f; std::getline(in, f, sep);) out.push_back(f);
  // getline reports nothing after a final separator: "a|" would give one field, and this adds the
  // empty second one.
  if (!s.empty() && s.back() == sep) out.emplace_back();
  return out;
}

// tests/data/spacegroup_cases.txt, written by gen_spacegroup_cases.py.
std::vector<Setting> settings() {
  std::ifstream in(QV_TEST_DATA_DIR "/spacegroup_cases.txt");
  std::vector<Setting> out;
  for (std::string line; std::getline(in, line);) {
    // Fields are taken by position without a size check, so a row needs at least six fields for
    // OPS and seven for the other kinds, with numbers where stoi is applied.
    const auto f = split(line, '|');
    Setting s;
    s.kind = f[0];
    s.symbol = f[1];
    // An OPS row runs kind, symbol, lattice letter, Cen, order, operators separated by ';'. It
    // carries no Laue class, so `laue` and `ext` stay empty.
    if (s.kind == "OPS") {
      s.hm = f[1];
      s.letter = f[2];
      s.cen = std::stoi(f[3]);
      s.order = std::stoi(f[4]);
      s.ops = split(f[5], ';');
    } else {
      s.order = std::stoi(f[2]);
      s.laue = f[3];
      s.ext = f[4];
      s.hm = f[5];
      s.number = std::stoi(f[6]);
    }
    out.push_back(s);
  }
  return out;
}

// The Laue number of a setting in the classes of Find_Laue_Class_Number: the
// reference's "-3" and "-3m" are split by the rhombohedral axes ("R") and,
// for -3m, by the position of the 1 in the Hermann-Mauguin symbol.
int expected_laue(const std::string& laue, const std::string& ext, const std::string& hm) {
  if (laue == "-1") return 1;
  if (laue == "2/m") return 2;
  if (laue == "mmm") return 3;
  if (laue == "4/m") return 4;
  if (laue == "4/mmm") return 5;
  if (laue == "-3") return ext == "R" ? 6 : 8;
  if (laue == "-3m") {
    if (ext == "R") return 7;
    const auto w = split(hm, ' ');
    if (w[0] == "R") return 9;
    // "P 3 1 m" splits into P, 3, 1, m with the 1 third, giving 10; "P 3 m 1" has m there and
    // gives 9. Symbols with fewer parts also give 9.
    return w.size() == 4 && w[2] == "1" ? 10 : 9;
  }
  if (laue == "6/m") return 11;
  if (laue == "6/mmm") return 12;
  if (laue == "m-3") return 13;
  // Whatever matches none of the strings above ends here, so an unknown class is taken as 14 and
  // not reported.
  return 14;
}

std::string first_error(const Reading& r) { return r.lines.empty() ? std::string() : r.lines[0]; }

// The last line gets its newline too, so another block can be appended directly.
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// The symbol in its 20 columns.
std::string a20(const std::string& s) { return runtime::Fixed_Text<20>(s).str(); }

}  // namespace

TEST_F(PhaseSymmetry, GroupsFromSymbolsAgainstTheReference) {
  int checked = 0;
  for (const Setting& s : settings()) {
    if (s.kind == "OPS") continue;
    const std::string line = s.kind == "HALL" ? "HALL " + s.symbol : s.symbol;
    const std::string id = s.kind + " " + s.symbol;
    Reading r = read_text(phase_job("Group\n" + phase_lines(0, 0, 0, line + "\n")));
    // A failed read ends the test, because the tables would not describe this setting; the EXPECT
    // checks below let the remaining settings run.
    ASSERT_EQ(r.code, 0) << id << ": " << first_error(r);
    const auto& g = Phase_Tables(1).Space_Group;
    const auto& sym = Phase_Symmetry_Tables(1);
    EXPECT_EQ(g.Multiplicity, s.order) << id;
    // For P m m m this is 4 x 2 x 1 = 8. Multiplicity_Real leaves Nsym out and is 2 x 1 = 2.
    EXPECT_EQ(sym.Nsym * sym.Cen * sym.Num_Lattice_Translations, s.order) << id;
    EXPECT_EQ(sym.Multiplicity_Real, static_cast<float>(sym.Cen * sym.Num_Lattice_Translations)) << id;
    EXPECT_EQ(sym.Laue_Class_Number, expected_laue(s.laue, s.ext, s.hm)) << id << " " << s.laue;
    // Written back and read again: the same group, "HALL " kept, the
    // symbol comment cut.
    const auto lines = written_phase(1);
    if (s.kind == "HALL")
      EXPECT_TRUE(has_line(lines, "HALL " + s.symbol)) << id;
    else
      EXPECT_TRUE(has_line(lines, a20(s.symbol) + "     <--Space group symbol")) << id;
    // A copy, not a reference: `g` refers to the global table that the next read refills, and the
    // comparison would then set the new operators against themselves.
    const auto ops = g.Ops;
    r = read_text(phase_job(joined(lines) + pattern_block));
    ASSERT_EQ(r.code, 0) << id << " written: " << first_error(r);
    EXPECT_EQ(Phase_Tables(1).Spg_Symbol_Kind, s.kind == "HALL" ? 1 : 0) << id;
    EXPECT_TRUE(Phase_Tables(1).Space_Group.Ops == ops) << id;
    ++checked;
  }
  // The exact count makes a missing or shortened reference file fail, where the loop alone would
  // pass with few or no checks.
  EXPECT_EQ(checked, 530 + 230);
}

TEST_F(PhaseSymmetry, OperatorListsInTextAndMatrixForm) {
  int checked = 0;
  for (const Setting& s : settings()) {
    if (s.kind != "OPS") continue;
    // The Laue number only chooses the rotation table (hexagonal for 8-12).
    const bool hexagonal = s.hm == "R -3" || s.hm == "R -3 m" || s.hm == "P 31 2 1" || s.hm == "P 63/m m c" ||
                           s.hm == "P -6 2 c";
    const int laue = hexagonal ? 8 : 1;
    // Operator count, Cen, Laue number and the number of magnetic matrices, here 0. Four operators
    // with Cen 2 on hexagonal axes give " 4 2 8 0".
    const std::string header = " " + std::to_string(s.ops.size()) + " " + std::to_string(s.cen) + " " +
                               std::to_string(laue) + " 0\n";
    std::string text_block = header, matrix_block = header;
    for (const auto& op : s.ops) {
      text_block += "SYMM " + op + "\n";
      math3d::Matrix3<int> r;
      math3d::Vector3<float> t{};
      // The matrix block is derived from the same text, so both forms describe the same operators.
      // The matrix counts from 1 and the vector from 0, hence the i - 1 below; a translation of
      // 1/3 is written as 0.333333.
      symmetry::Read_SymOp_String(op, 1, r, &t);
      for (int i = 1; i <= 3; ++i)
        matrix_block += runtime::Format_Text("(3i4,f12.6)", {r(i, 1), r(i, 2), r(i, 3), t[static_cast<std::size_t>(i - 1)]});
      matrix_block += "\n";
    }
    // Isy -1 reads the SYMM text, Isy 1 the matrices; the expected tables are the same.
    for (int isy : {-1, 1}) {
      const std::string id = s.hm + " Isy " + std::to_string(isy);
      Reading r = read_text(phase_job("Ops\n" + phase_lines(0, 0, isy, s.hm + "\n" + (isy == 1 ? matrix_block : text_block))));
      ASSERT_EQ(r.code, 0) << id << ": " << first_error(r);
      const auto& sym = Phase_Symmetry_Tables(1);
      EXPECT_EQ(Phase_Tables(1).Space_Group.Multiplicity, s.order) << id;
      EXPECT_EQ(sym.Nsym, static_cast<int>(s.ops.size())) << id;
      EXPECT_EQ(sym.Nsym * sym.Cen * sym.Num_Lattice_Translations, s.order) << id;
      // Listed operators are kept as given. The GEN lines of the next test, which are expanded
      // into a group, expect false.
      EXPECT_TRUE(sym.Operators_Fixed) << id;
      // A third kind, beside 0 for Hermann-Mauguin and 1 for Hall symbols.
      EXPECT_EQ(Phase_Tables(1).Spg_Symbol_Kind, 2) << id;
    }
    ++checked;
  }
  // A lower bound, so operator lists can be added to the data without changing the test, while an
  // empty file still fails.
  EXPECT_GE(checked, 15);
}

TEST_F(PhaseSymmetry, DuplicatesGeneratorsAndMagneticOperators) {
  // An operator repeated with a centring vector: kept once in a magnetic
  // text block (the duplicate test runs with magnetic matrices), twice with Isy 2.
  const std::string text_form = " 2 1 3 1\nSYMM x,y,z\nMSYM u,v,w,0.0\nSYMM x+1/2,y+1/2,z\nMSYM u,v,w,0.0\n";
  // The C lattice contains (1/2, 1/2, 0), so the second operator equals the first modulo the
  // lattice.
  Reading r = read_text(phase_job("Dup\n" + phase_lines(0, 1, -1, "C m m m\n" + text_form)));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Phase_Symmetry_Tables(1).Nsym, 1);
  r = read_text(phase_job("Dup\n" + phase_lines(0, 1, 2, "C m m m\n 2 1 3 1\n1 x,y,z +1\n2 x+1/2,y+1/2,z +1\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Phase_Symmetry_Tables(1).Nsym, 2);

  // A first line GEN makes the lines generators.
  r = read_text(phase_job("Gen\n" + phase_lines(0, 0, -1, "P 2/m\n 2 1 2 0\nGEN  -x,y,-z\nGEN  -x,-y,-z\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  // The twofold axis and the inversion generate x,-y,z and the identity as well: four operators
  // from two lines.
  EXPECT_EQ(Phase_Tables(1).Space_Group.Multiplicity, 4);
  EXPECT_FALSE(Phase_Symmetry_Tables(1).Operators_Fixed);

  // Isy 2: a sign -1 gives -det(R) R; "mx,-my,mz" the matrix of u,-v,w.
  r = read_text(phase_job("Isy2\n" + phase_lines(0, 1, 2,
                                                 "P 2/m\n 3 1 2 1\n1 -x,-y,z -1\n2 -x,-y,-z -1\n3 x,-y,z mx,-my,mz\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  const auto& sym = Phase_Symmetry_Tables(1);
  // Expected indices come from a lookup of the matrix, so the test does not depend on the order of
  // the rotation table.
  auto index_of = [](const char* uvw) {
    math3d::Matrix3<int> m;
    float ph = 0.0f;
    symmetry::Read_Magnetic_SymOp_String(uvw, m, ph);
    return symmetry::find_rotation_entry(m, 1, 36);
  };
  // A moment is an axial vector, so det(R) enters. The twofold axis has det 1 and is reversed to
  // diag(1, 1, -1); the inversion has det -1, the two signs cancel and diag(-1, -1, -1) stays.
  EXPECT_EQ(sym.Mag_Index[1][1], index_of("u,v,-w,0"));   // -(1)(-x,-y,z)
  EXPECT_EQ(sym.Mag_Index[2][1], index_of("-u,-v,-w,0"));  // -(-1)(-x,-y,-z)
  // Here the matrix is given outright. It agrees with sign -1, since the mirror has det -1 and
  // -(-1)R is R itself.
  EXPECT_EQ(sym.Mag_Index[3][1], index_of("u,-v,w,0"));
  EXPECT_TRUE(has_line(written_phase(1), "3 x,-y,z mx,-my,mz"));
}

TEST_F(PhaseSymmetry, TimeReversalLine) {
  // P m m m keeps four operators with Cen 2: five values are needed.
  const std::string group = "P m m m              Magnetic symmetry below\n";
  // Four values belong to the operators and the fifth to the centre. The fifth is present but 0,
  // which is neither +1 nor -1.
  Reading r = read_text(phase_job("TR\n" + phase_lines(0, 10, 0, group + " 1 1 1 1 0\n")));
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0],
            " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  5 symmetry operators");
  r = read_text(phase_job("TR\n" + phase_lines(0, 10, 0, group + " 1 -1 1 1 -1\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  const auto& sym = Phase_Symmetry_Tables(1);
  EXPECT_EQ(sym.Nsym, 4);
  EXPECT_EQ(sym.MagMat, 1);
  EXPECT_EQ(sym.Mag_Index[2][1], -sym.Rotation_Index[2]);
  // Partners follow the four operators, so that of operator 2 is in slot 6. Its sign is (-1)(-1) =
  // +1, which leaves the index positive.
  EXPECT_EQ(sym.Mag_Index[2 + 4][1], sym.Rotation_Index[2]);  // centrosymmetric partner, centre sign -1
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "! Time Reversal Operations on Crystal Space Group"));
  EXPECT_TRUE(has_line(lines, "  1 -1  1  1 -1"));
}

TEST_F(PhaseSymmetry, BlockErrors) {
  // `jbt` and `isy` go into the phase line and `block` follows the symbol. In the BASR case three
  // functions need 3 x 3 = 9 numbers and the line has six.
  const struct {
    int jbt, isy;
    std::string block;
    const char* message;
  } cases[] = {
      {1, -1, " 1 1 1 9\nSYMM x,y,z\n", " Too many magnetic rotation matrices in phase  1"},
      {0, -1, " 1 1 1 0\nSYMM x,y,q\n", " Error in the symmetry operator: SYMM x,y,q  for phase:  1"},
      {1, 2, " 1 1 1 1\n1 x,y,z +1 extra words\n", " Error in Shubnikov operator: 1 x,y,z +1 extra words, for phase:  1"},
      {1, 2, " 1 1 1 1\n1 x,y,z,a\n", " Error Reading the time inversion part of the operator: 1 x,y,z,a  for phase:  1"},
      {1, -2, " 1 1 1 1 3\n 0 0 0\nSYMM x,y,z\nBASR 1 0 0 0 1 0\n",
       " Error Reading BASR! ...less Basis Functions than asked. Phase:  1"},
      {1, -2, " 1 1 1 10 1\n 0\nSYMM x,y,z\n", " Too many irreducible representations. Phase:   1"},
      {1, -2, " 1 1 1 1 13\n", " Too many basis functions:    13 in Phase:   1 # limited to:  12"},
  };
  for (const auto& c : cases) {
    Reading r = read_text(phase_job("Bad\n" + phase_lines(0, c.jbt, c.isy, "P 1\n" + c.block)));
    EXPECT_EQ(r.code, 100) << c.block;
    ASSERT_GE(r.lines.size(), 1u) << c.block;
    // Only the first message is compared; further lines may follow it.
    EXPECT_EQ(r.lines[0], c.message);
  }
  // Basis functions: Ireps -1 with N_Bas 2 reads a BASR and a BASI line per operator.
  Reading r = read_text(phase_job(
      "Irreps\n" + phase_lines(0, 1, -2, "P 1\n 1 1 1 -1 2\n 0 1\nSYMM x,y,z\nBASR 1 0 0 0 1 0\nBASI 0 0 1 0 0 0.5\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  // Each function takes three numbers, so 0.5, the sixth on the BASI line, is the third component
  // of function 2.
  EXPECT_FLOAT_EQ(Phase_Symmetry_Tables.Basis[1].imag(1, 2)[2], 0.5f);
  EXPECT_TRUE(has_line(written_phase(1), "BASI 0 0 1 0 0 0.5"));
  // The same coefficients on a Jbt -1 line are read as Jbt 1: the phase is
  // refined as one with Cartesian basis-function coefficients, not refused.
  r = read_text(phase_job("Irreps\n" + phase_lines(0, -1, -2, "P 1\n 1 1 1 -1 2\n 0 1\nSYMM x,y,z\nBASR 1 0 0 0 1 0\n"
                                                              "BASI 0 0 1 0 0 0.5\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Phase_Tables(1).Jbt, 1);
}
