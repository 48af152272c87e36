// The lines of a phase per pattern: the cell constraints and metric against
// cctbx, the isotropic-to-beta conversion, the writer's header texts against
// a second transcription, the line rules of the reader, the propagation
// vectors and the chirality look-ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/kvectors/propagation_group.h"
#include "library/structure/cell.h"
#include "refinement/control_file/cell_constraints.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Phase_Line_Tables;
using tables::Phase_Parameters;

namespace {

const std::string data_dir = QV_TEST_DATA_DIR;

// The reader, the constraint code and the writer under test meet in global tables and flags, so a
// test sees whatever was last read or set. The scratch directory is made anew for each test under
// the test's own name and removed again in TearDown.
class PatternLines : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    // A global switch that outlives a test, so it is put back here in case an earlier test left it
    // on; the tests below need the phase lines read too.
    control_file::Read_Head_Only = false;
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

// The order of arguments differs from that of the table: here slot, pattern, phase, there phase,
// slot, pattern. v(108, 1, 2) is slot 108 of phase 2 in pattern 1.
float v(int slot, int n = 1, int ph = 1) { return Phase_Parameters.Value(ph, slot, n); }
float c(int slot, int n = 1, int ph = 1) { return Phase_Parameters.Code(ph, slot, n); }

// Rows of numbers; blank lines and those starting with # are skipped, and a row ends at the first
// word that is no number. A file that cannot be opened gives no rows and no error, so the caller
// has to check the row count.
std::vector<std::vector<double>> table(const std::string& name) {
  std::ifstream in(data_dir + "/" + name);
  std::vector<std::vector<double>> rows;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> row;
    for (double x; s >> x;) row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

// The absolute 1e-9 keeps the tolerance above zero for an expected 0, such as D, E and F of a cell
// with right angles. For an expected 0.01 the allowance is 1e-8 + 1e-9 = 1.1e-8.
void expect_rel(double got, double want, const std::string& what) {
  EXPECT_NEAR(got, want, 1e-6 * std::fabs(want) + 1e-9) << what;
}

// The single-layout phase lines with the More line, then the space-group line.
struct Phase_Spec {
  // With these defaults the reader expects profile_lines, cell_lines and po_lines after the head.
  // With irf 4 it takes groups of scale factors or domain fractions, extinction lines and an
  // x-Lambda/2 line instead, so a test that sets irf must change its block as well.
  int jbt = 0, irf = 0, str = 0, furth = 0, nvk = 0, npr = 7, sol = 0, nsp = 0, ph_shift = 0, nd = 0;
  std::string group = "P 1";
  std::string commands;
};
// The commands are put in front of END COMMANDS as they are, so each must bring its own line end.
// The text closes with the line of the space group, and the pattern lines can be appended
// directly.
std::string phase_head(const Phase_Spec& p, const std::string& name = "Phase") {
  std::ostringstream s;
  s << name << "\n";
  if (!p.commands.empty()) s << "COMMANDS\n" << p.commands << "END COMMANDS\n";
  s << " 0 0 0 0.0 0.0 1.0 " << p.jbt << " " << p.irf << " 0 " << p.str << " " << p.furth << " 0.0 " << p.nvk << " "
    << p.npr << " 1\n";
  s << " 0 0 0 " << p.sol << " 0 0 1.0 0.0 0.0 0.0 0 " << p.nsp << " " << p.ph_shift << " " << p.nd << "\n";
  return s.str() + p.group + "\n";
}

// Scale and profile lines of the profile case with Strain-Model `sm_strain`
// and Size-Model `sm_size`.
std::string profile_lines(int strain_model = 0, int size_model = 0, const std::string& shape = "0.5") {
  // The three half widths 0.01 -0.01 0.01 are not zero because a phase with all of them 0 and no
  // resolution file is refused. The codewords 11.0 on the shape and 21.0 two places later let a
  // case tell a codeword that was kept from one that was reset to 0.
  return " 1.0 " + shape + " 0 0 0 0 " + std::to_string(strain_model) + "\n 0 11.0 0 21.0 0 0\n 0.01 -0.01 0.01 0 0 0 0 " +
         std::to_string(size_model) + "\n 0 0 0 0 0 0 0\n";
}
const std::string cell_lines = " 5.43 5.43 5.43 90 90 90\n 0 0 0 0 0 0\n";
const std::string po_lines = " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

// The number of phases is the third value of the job line and nor the seventh; nor decides how a
// block of preferred orientation axes after po_lines is read.
std::string job_with_nor(int nor, const std::string& phases, int nph = 1) {
  const std::string job = " 0 7 " + std::to_string(nph) + " 0 0 0 " + std::to_string(nor) + " 0 0 0 0 0 0 0 0 0 0 0 0";
  return single_job(job, polynomial_block + phases);
}

// Meant for failure messages, which are also built when the reader printed nothing, hence the
// guard against an empty list.
std::string first_error(const Reading& r) { return r.lines.empty() ? "" : r.lines[0]; }

// Composes from what the global tables hold at this moment, so a successful read has to come
// first. Reading the joined result again makes the round trip used by several tests.
std::vector<std::string> composed() {
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  return out.records;
}
std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

}  // namespace

TEST_F(PatternLines, MetricOfEachLaueClassAgainstCctbx) {
  const auto rows = table("cell_metrics.txt");
  // Also guards the access to rows[13] further down, and stops the test when the table could not
  // be opened.
  ASSERT_EQ(rows.size(), 14u);
  for (const auto& r : rows) {
    const int laue = static_cast<int>(r[0]);
    const std::string id = "Laue " + std::to_string(laue);
    // Class and setting are put straight into the tables, without a reader. Setting b1 makes b the
    // unique axis for the monoclinic row; the flag is cleared so that each row counts as the first
    // cell of phase 1.
    tables::Phase_Symmetry_Tables(1).Laue_Class_Number = laue;
    tables::Phase_Tables(1).Space_Group.Setting_Choice = "b1";
    tables::Cell_Stored_Flag[1] = false;
    for (int i = 0; i < 6; ++i) tables::Working_Cell.Cell[static_cast<std::size_t>(i)] = static_cast<float>(r[1 + i]);
    ASSERT_TRUE(control_file::Apply_Cell_Constraints(1, 1)) << id;
    // The cells of the table already obey the constraints of their class, so applying these must
    // hand them back unchanged.
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(tables::Working_Cell.Cell[static_cast<std::size_t>(i)], static_cast<float>(r[1 + i])) << id;
    // The mixed terms run D = [1][2], E = [0][2], F = [0][1], the same order as slots 9, 10 and
    // 11. Swapping two of them would go unnoticed for a cell with right angles but not for the
    // oblique ones.
    const auto& q = tables::Working_Cell.Q;
    expect_rel(q[0][0], r[7], id + " A");
    expect_rel(q[1][1], r[8], id + " B");
    expect_rel(q[2][2], r[9], id + " C");
    expect_rel(q[1][2], r[10], id + " D");
    expect_rel(q[0][2], r[11], id + " E");
    expect_rel(q[0][1], r[12], id + " F");
  }
  // Read from a file: slots 6 to 11 hold A..F and Pattern_Cell the cell; a
  // cube of 10 gives 0.01 and 0.
  for (const auto& [group, row] : {std::pair{"P 1 2/m 1", 1}, {"P m -3 m", 13}}) {
    const auto& r = rows[static_cast<std::size_t>(row)];
    Phase_Spec p;
    p.group = group;
    std::ostringstream cell;
    cell << " " << r[1] << " " << r[2] << " " << r[3] << " " << r[4] << " " << r[5] << " " << r[6] << "\n 0 0 0 0 0 0\n";
    // The same numbers once more, this time with the class found from the space group by the
    // reader and the metric taken from the parameter slots.
    const Reading rd = read_text(phase_job(phase_head(p) + profile_lines() + cell.str() + po_lines));
    ASSERT_EQ(rd.code, 0) << first_error(rd);
    for (int i = 0; i < 6; ++i) {
      expect_rel(v(6 + i), r[7 + static_cast<std::size_t>(i)], std::string(group) + " slot " + std::to_string(6 + i));
      EXPECT_FLOAT_EQ(Phase_Line_Tables(1, 1).Pattern_Cell[static_cast<std::size_t>(i)], static_cast<float>(r[1 + i]));
    }
  }
  // The tables still hold the last job of the loop, the cube, so the order of the two pairs above
  // matters: A = 1 / 10² = 0.01, and D is 0 for right angles.
  EXPECT_NEAR(v(6), 0.01f, 1e-9);
  EXPECT_NEAR(v(9), 0.0f, 1e-9);
}

TEST_F(PatternLines, ConstraintCasesAndABadCell) {
  using tables::Working_Cell;
  auto& code = Phase_Parameters;
  // Gives slots 6 to 11 the distinct codewords 11, 21, 31, 41, 51 and 61, so that one copied from
  // another slot can be told from one left alone. It has to run before each call, because the
  // constraints overwrite them.
  auto set_codes = [&] {
    for (int s = 6; s <= 11; ++s) code.Code(1, s, 1) = static_cast<float>(10 * (s - 5) + 1);
  };
  // 6/mmm with a 4, c 6 and zero angles: a = b, 90, 90, 120; B and F take
  // A's codeword, D and E are fixed, C keeps its own.
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 12;
  tables::Cell_Stored_Flag[1] = false;
  // b and the three angles are left at 0 to show that they are filled in from a and the class and
  // not merely checked.
  Working_Cell.Cell = {4, 0, 6, 0, 0, 0};
  set_codes();
  ASSERT_TRUE(control_file::Apply_Cell_Constraints(1, 1));
  EXPECT_EQ(Working_Cell.Cell, (std::array<float, 6>{4, 4, 6, 90, 90, 120}));
  EXPECT_EQ(c(7), 11.0f);
  EXPECT_EQ(c(11), 11.0f);
  EXPECT_EQ(c(8), 31.0f);
  EXPECT_EQ(c(9), 0.0f);
  EXPECT_EQ(c(10), 0.0f);
  // With the flag cleared this first cell became the cell of the phase, which the next step needs
  // as its starting point.
  EXPECT_FLOAT_EQ(tables::Phase_Cell[1].Lengths[0], 4.0f);
  // A second pattern with another cell leaves the phase's cell alone.
  Working_Cell.Cell = {5, 5, 7, 90, 90, 120};
  ASSERT_TRUE(control_file::Apply_Cell_Constraints(1, 2));
  EXPECT_FLOAT_EQ(tables::Phase_Cell[1].Lengths[0], 4.0f);
  // 2/m: "-b1" is unique axis b; a blank setting changes nothing.
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 2;
  tables::Phase_Tables(1).Space_Group.Setting_Choice = "-b1";
  // None of the three angles is 90, so the result shows which are forced: alpha and gamma become
  // 90 and beta keeps its 100. In step with this, D and F lose their codewords while E keeps 10 *
  // (10 - 5) + 1 = 51.
  Working_Cell.Cell = {5, 6, 7, 80, 100, 110};
  set_codes();
  ASSERT_TRUE(control_file::Apply_Cell_Constraints(1, 1));
  EXPECT_EQ(Working_Cell.Cell, (std::array<float, 6>{5, 6, 7, 90, 100, 90}));
  EXPECT_EQ(c(9), 0.0f);
  EXPECT_EQ(c(11), 0.0f);
  EXPECT_EQ(c(10), 51.0f);
  tables::Phase_Tables(1).Space_Group.Setting_Choice.blank();
  Working_Cell.Cell = {5, 6, 7, 80, 100, 110};
  set_codes();
  ASSERT_TRUE(control_file::Apply_Cell_Constraints(1, 1));
  EXPECT_EQ(Working_Cell.Cell, (std::array<float, 6>{5, 6, 7, 80, 100, 110}));
  for (int s = 6; s <= 11; ++s) EXPECT_EQ(c(s), static_cast<float>(10 * (s - 5) + 1));

  // A cell that forms no cell is refused with the phase and the pattern;
  // through the reader, nothing after it is read.
  Phase_Spec p;
  // A gamma of 190 degrees cannot close a cell. The single output line checked below shows that
  // the reader stopped there and did not go on to complain about later lines.
  const Reading r = read_text(phase_job(phase_head(p) + profile_lines() + " 5 5 5 90 90 190\n 0 0 0 0 0 0\n" + po_lines));
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_NE(r.lines[0].find("Bad cell parameters"), std::string::npos);
  EXPECT_NE(r.lines[0].find("for phase  1 and pattern  1"), std::string::npos) << r.lines[0];
}

TEST_F(PatternLines, HexagonalCellOfAMagneticPhaseGetsCode10) {
  Phase_Spec p;
  p.jbt = 1;
  // The group is P 1, so class 10 does not come from the space group line but from the shape of
  // the cell, a = b with gamma 120, in a phase with Jbt 1.
  const Reading r = read_text(
      phase_job(phase_head(p) + profile_lines() + " 5 5 6 90 90 120\n 0 0 0 0 0 21.0\n" + po_lines));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(tables::Phase_Symmetry_Tables(1).Laue_Class_Number, 10);
}

// Every comment line (and vector line) of one block for each shift, size and
// strain model, against the texts transcribed in pattern_line_headers.txt.
TEST_F(PatternLines, HeaderTextsMatchTheTranscription) {
  // A line in square brackets opens a case and the lines after it are its expected texts. Each
  // text stands between two delimiter characters, which are cut off so that blanks at either end
  // still count in the comparison. A case without any text never enters the map and would be
  // missing from the 83.
  std::ifstream in(data_dir + "/pattern_line_headers.txt");
  std::map<std::string, std::vector<std::string>> cases;
  std::string name;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      name = line.substr(1, line.size() - 2);
      continue;
    }
    cases[name].push_back(line.substr(1, line.size() - 2));
  }
  ASSERT_EQ(cases.size(), 83u);
  for (const auto& [id, expected] : cases) {
    // Everything is reset for each case, since a model left over from the case before would add
    // lines of its own.
    tables::Reset_Job_Data();
    tables::Run_Dimensions.NPATT = 1;
    tables::Pattern_Tables(1).Uni = 0;
    auto& pp = tables::Phase_Pattern_Tables(1, 1);
    pp.Contribution = 1;
    pp.Npr = 5;
    auto& ph = tables::Phase_Tables(1);
    auto& pl = Phase_Line_Tables(1);
    // Lines that name a vector are compared whole, so both directions get a fixed value.
    pl.Platelet_Vector = pl.Axial_Strain_Vector = {0, 0, 1};
    std::istringstream s(id);
    std::string kind;
    int a = 0, b = 0;
    // The id is a kind and a number, as in "mods" or "sm" with the model. In the other form a
    // second word and number follow, the first number being Str and the last one the strain model.
    s >> kind >> a;
    if (kind == "mods") {
      ph.Sol = 1;
      pl.ModS = a;
    } else if (kind == "sm") {
      pl.Size_Model = a;
    } else {
      std::string word;
      s >> word >> b;
      ph.Str = a;
      pl.Strain_Model = b;
    }
    control_file::Control_File_Lines out;
    control_file::Write_Phase_Pattern_Lines(out, 1);
    // Lines with plain values are left out; the transcription covers only the comment lines and
    // those that name a vector.
    std::vector<std::string> got;
    for (const auto& l : out.records)
      if ((!l.empty() && l[0] == '!') || l.find("vector") != std::string::npos) got.push_back(l);
    EXPECT_EQ(got, expected) << id;
  }
}

// One case per line rule: the text after the phase's space-group line, and
// what reading it must give.
TEST_F(PatternLines, LineRules) {
  // nor goes into the job line and block follows the head of the phase. The check looks at the
  // global tables or at the reader's output, and so must run before the next case is read.
  struct Case {
    const char* what;
    Phase_Spec phase;
    int nor;
    std::string block;
    int code;
    std::function<void(const Reading&)> check;
  };
  Phase_Spec npr2, npr5, plain, integrated, domains3, sol, tls, mag;
  npr2.npr = 2;
  npr5.npr = 5;
  integrated.irf = 4;
  domains3 = integrated;
  domains3.nd = 7;
  sol.sol = 1;
  tls.jbt = 4;
  tls.furth = 3;
  tls.nsp = 1;
  const std::string x_lambda = " 0.5 0 0 0 0\n 0 0 0 0 0\n";
  // The codeword 0.0005 is not zero and yet counts as none: Ext_Model stays 0 with it, while the
  // 11.0 of a later case sets it to 1.
  const std::string ext = " 0.1 0 0 0 0 0 0 0\n 0.0005 0 0 0 0 0 0\n";
  const std::vector<Case> cases = {
      {"Npr 2: Shape1 and the codewords of 17 to 20 become 0", npr2, 0, profile_lines() + cell_lines + " 0 0 0 0 0 0\n 0 0 0 0 0 0\n", 0,
       [](const Reading&) {
         // The block gives shape 0.5 with codeword 11.0 and a codeword 21.0 for slot 19, so the
         // zeros here are the reader's work and not the input's.
         EXPECT_EQ(v(17), 0.0f);
         EXPECT_EQ(c(17), 0.0f);
         EXPECT_EQ(c(19), 0.0f);
       }},
      {"Npr 5: Shape1 at least 1e-5", npr5, 0, profile_lines(0, 0, "0.0") + cell_lines + " 0 0 0 0 0 0\n 0 0 0 0 0 0\n", 0,
       [](const Reading&) { EXPECT_FLOAT_EQ(v(17), 1.0e-5f); }},
      {"Npr 7: Shape1 0, its codeword kept", plain, 0, profile_lines() + cell_lines + po_lines, 0,
       [](const Reading&) {
         // Unlike Npr 2, only the value 0.5 is dropped; the 11.0 stays.
         EXPECT_EQ(v(17), 0.0f);
         EXPECT_EQ(c(17), 11.0f);
       }},
      {"all half widths 0 with Res 0", plain, 0, " 1 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n", 100,
       [](const Reading& r) {
         ASSERT_EQ(r.lines.size(), 2u);
         EXPECT_EQ(r.lines[0], " Zero half-width parameters for phase 1 and NO resolution-file provided!");
         EXPECT_EQ(r.lines[1], " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..");
       }},
      {"Num_ScaleFact 8: two pairs; Ext1 codeword 0.0005 keeps Ext-Model 0", integrated, 0,
       " 1 2 3 4 5 6 8\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0\n" + ext + cell_lines + x_lambda, 0,
       [](const Reading&) {
         // Factors come in groups of six, so a count of 8 needs two pairs of lines. The second
         // group is stored whole, 7 in slot 20 up to 12 in slot 25, although the count ends at the
         // eighth.
         EXPECT_EQ(Phase_Line_Tables(1, 1).Num_ScaleFact, 8);
         EXPECT_EQ(v(20), 7.0f);
         EXPECT_EQ(v(25), 12.0f);
         EXPECT_EQ(Phase_Line_Tables(1).Ext_Model, 0);
       }},
      {"24 scale factors keep slots 36 to 38 against the x-Lambda/2 line", integrated, 0,
       " 1 2 3 4 5 6 24\n 0 0 0 0 0 0\n 7 8 9 10 11 12\n 0 0 0 0 0 0\n 13 14 15 16 17 18\n 0 0 0 0 0 0\n"
       " 19 20 21 22 23 24\n 0 0 0 0 0 0\n" + ext + cell_lines + " 0.5 9 9 9 0.25\n 0 1 1 1 1\n", 0,
       [](const Reading&) {
         // The later x-Lambda/2 line covers slots 35 to 39. Its 9 9 9 and their codewords 1 must
         // not reach 36 to 38, where factors 22 to 24 already sit; its first and last values still
         // go to 35 and 39.
         EXPECT_EQ(v(36), 22.0f);
         EXPECT_EQ(v(38), 24.0f);
         EXPECT_EQ(c(37), 0.0f);
         EXPECT_EQ(v(35), 0.5f);
         EXPECT_EQ(v(39), 0.25f);
       }},
      {"an Ext1 codeword gives Ext-Model 1; cell codewords 0", integrated, 0,
       " 1 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.1 0 0 0 0 0 0 0\n 11.0 0 0 0 0 0 0\n 5.43 5.43 5.43 90 90 90\n 11.0 0 0 0 0 0\n" + x_lambda, 0,
       [](const Reading&) {
         EXPECT_EQ(Phase_Line_Tables(1).Ext_Model, 1);
         // The codeword 11.0 given for a is dropped, as a phase with Irf 4 does not refine its
         // cell here.
         EXPECT_EQ(c(6), 0.0f);
       }},
      {"7 domains: Dom6 and Dom7 in slots 20 and 21, 22 to 25 zero", domains3, 0,
       " 2 0.1 0.1 0.1 0.1 0.1\n 0 0 0 0 0 0\n 0.1 0.4\n 0\n" + ext + cell_lines + x_lambda, 0,
       [](const Reading&) {
         // Five fractions of 0.1 on the first line and 0.1 and 0.4 on the second add up to 1. The
         // second line holds just two numbers, and the rest of its group of six must read as 0.
         EXPECT_FLOAT_EQ(v(21), 0.4f);
         EXPECT_EQ(v(22), 0.0f);
         EXPECT_EQ(v(25), 0.0f);
       }},
      {"naxes 6", plain, 2, profile_lines() + cell_lines + po_lines + " 6 0\n", -2,
       [](const Reading& r) {
         ASSERT_EQ(r.lines.size(), 1u);
         EXPECT_EQ(r.lines[0], "  Maximum 5 preferred orientation directions");
       }},
      {"Nor 3: 20 steps; the last fraction's codeword 0", plain, 3,
       profile_lines() + cell_lines + po_lines + " 2 0\n 1 0 0 0.0 0 0.6 31.0\n 0 0 1 0.9 0 0.4 41.0\n", 0,
       [](const Reading&) {
         // The line " 2 0" gives two axes and 0 steps, and 0 becomes the default of 20. Of the two
         // fractions the first keeps its 31.0, while the 41.0 of the last is dropped.
         EXPECT_EQ(Phase_Line_Tables(1, 1).N_Int_steps, 20);
         EXPECT_EQ(v(85), 1.0f);  // MD-r below 1e-5
         EXPECT_EQ(c(86), 31.0f);
         EXPECT_EQ(c(88), 0.0f);
       }},
      {"ModS -3: slots 64 to 66", sol, 0,
       profile_lines() + cell_lines + po_lines + " 0 0 0 -3\n 0 0 0\n 1 0 0 2 0 0.1 11.0\n 0 1 0 2 0 0.2 0\n 0 0 1 2 1\n", 0,
       [](const Reading&) {
         // The third condition line stops after five numbers, so its value in slot 66 is 0, and
         // the fifth of them is the 1 found in Shift_Conditions[3][4].
         EXPECT_FLOAT_EQ(v(64), 0.1f);
         EXPECT_EQ(c(64), 11.0f);
         EXPECT_FLOAT_EQ(v(65), 0.2f);
         EXPECT_EQ(v(66), 0.0f);
         EXPECT_EQ(Phase_Line_Tables(1).Shift_Conditions[3][4], 1);
       }},
      {"ModS -11", sol, 0, profile_lines() + cell_lines + po_lines + " 0 0 0 -11\n 0 0 0\n", 100,
       [](const Reading& r) {
         // No condition lines follow in the block: the count alone is refused, before any of them
         // is asked for.
         ASSERT_EQ(r.lines.size(), 1u);
         EXPECT_EQ(r.lines[0], " Too many shift conditions!");
       }},
      {"SM -3: three conditions, one with a zero direction", plain, 0,
       profile_lines(0, -3) + cell_lines + po_lines + " 1 0 0 0 0 0 0 0 0.1 0\n 0 1 0 1 0 0 0 0 0.2 0\n 0 0 1 0 1 0 0 0 0.3 0\n", 0,
       [](const Reading&) {
         EXPECT_EQ(Phase_Line_Tables(1).Size_Condition_Zero_Count, 1);
         EXPECT_FLOAT_EQ(v(53), 0.3f);
       }},
      {"SM 16: the short second group leaves 58 and 59 at 0", plain, 0,
       profile_lines(0, 16) + cell_lines + po_lines + " 1 2 3 4 5 6\n 0 0 0 0 0 0\n 7\n 0\n", 0,
       [](const Reading&) {
         EXPECT_EQ(v(57), 7.0f);
         EXPECT_EQ(v(58), 0.0f);
         EXPECT_EQ(v(59), 0.0f);
       }},
      {"Furth 3 with Jbt 4: slots 98 to 100, the special reflection at 101", tls, 0,
       profile_lines() + cell_lines + po_lines + "T11 0.1 0\nT22 0.2 0\nL33 0.3 0\n 1 0 0 0 0.5 0 0 0 0 0 0 0 0 0\n", 0,
       [](const Reading&) {
         // The three named lines fill slots 98 to 100, which moves the base of the special
         // reflections from 97 to 100; the first value of the reflection then lands in 100 + 1 =
         // 101.
         EXPECT_FLOAT_EQ(v(100), 0.3f);
         EXPECT_EQ(Phase_Line_Tables(1).TLS_Names[3].trimmed(), "L33");
         EXPECT_EQ(tables::Phase_Tables(1).Special_Reflection_Base, 100);
         EXPECT_FLOAT_EQ(v(101), 0.5f);
         EXPECT_EQ(tables::Special_Reflection_Indices(1, 1, 1, 1), 1);
       }},
  };
  for (const auto& k : cases) {
    const Reading r = read_text(job_with_nor(k.nor, phase_head(k.phase) + k.block));
    // An unexpected code does not end the loop. The check of that case is skipped, as the tables
    // would not hold what it looks for, and the other cases still run.
    EXPECT_EQ(r.code, k.code) << k.what << ": " << first_error(r);
    if (r.code == k.code) {
      SCOPED_TRACE(k.what);
      k.check(r);
    }
  }
}

TEST_F(PatternLines, DomainFractionsAsWritten) {
  // The last fraction is written as 1 minus the others; one domain gives 1.0.
  Phase_Spec p;
  p.irf = 4;
  const std::string tail = " 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n" + cell_lines + " 0.5 0 0 0 0\n 0 0 0 0 0\n";
  // The last fraction given is not the one expected back: the lone 0.3 returns as 1.0, and the 0.9
  // after 0.5 and 0.3 returns as 1 - 0.5 - 0.3 = 0.2.
  for (const auto& [nd, line, want] :
       {std::tuple{1, " 2 0.3\n 0\n", 1.0f}, {3, " 2 0.5 0.3 0.9\n 0 0 0\n", 0.2f}}) {
    p.nd = nd;
    Reading r = read_text(phase_job(phase_head(p) + line + tail));
    ASSERT_EQ(r.code, 0) << first_error(r);
    // Reads the text composed from the tables of the first read, so the value checked below has
    // passed through the writer.
    r = read_text(joined(composed()));
    ASSERT_EQ(r.code, 0) << first_error(r);
    EXPECT_FLOAT_EQ(v(1 + nd), want) << nd;
  }
  // Str 1 with model 14 writes two coefficients; the reader's group of five
  // reads 20 to 22 back as 0.
  Phase_Spec s;
  s.str = 1;
  Reading r = read_text(phase_job(phase_head(s) + profile_lines(14) + cell_lines + po_lines + " 1 2 3 4 5\n 0 0 0 0 0\n 0 0\n"));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(v(20), 3.0f);
  r = read_text(joined(composed()));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(v(19), 2.0f);
  EXPECT_EQ(v(20), 0.0f);
  EXPECT_EQ(v(22), 0.0f);
}

TEST_F(PatternLines, CellCheckOfTheHklFile) {
  // Line 2 of the FILE_HKL file; slots 5.43 5.43 5.43 90 90 90.
  struct Check {
    const char* line;
    float a;
  } checks[] = {
      {"Space group: P 1 ; CELL: 5.44 5.44 5.44 90 90 90", 5.43f},  // sum 0.03
      {"Space group: P 1 ; CELL: 9.0 5.44 5.44 90 90 90", 5.43f},   // sum 3.59
      {"Space group: P 1 ; CELL: 9.93 5.43 5.43 90 90 90", 9.93f},  // sum 4.5
      {"Space group: P 1 ; CELL:5.44 5.44 5.44 90 90 90", 5.43f},   // no blank after the colon
      {"Space group: P 1 ; no cell here", 5.43f},
  };
  for (const auto& k : checks) {
    // The file has to exist before the job that names it is read, and it is written over for each
    // case.
    write_file("ref.hkl", std::string("title\n") + k.line + "\n 1 0 0 10.0 1.0\n");
    Phase_Spec p;
    p.jbt = 3;
    p.commands = "FILE_HKL 1 ref.hkl\n";
    const Reading r = read_text(phase_job(phase_head(p) + profile_lines() + cell_lines + po_lines));
    ASSERT_EQ(r.code, 0) << k.line << ": " << first_error(r);
    EXPECT_FLOAT_EQ(Phase_Line_Tables(1, 1).Pattern_Cell[0], k.a) << k.line;
  }
}

TEST_F(PatternLines, SpecialReflectionsFollowThoseOfEarlierPhases) {
  Phase_Spec one, two;
  one.nsp = 2;
  two.nsp = 3;
  // The running number stands both as the third index and as the first value of the line, so one
  // look at either tells which reflection was stored.
  auto refl = [](int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += " 1 1 " + std::to_string(i) + " 0 " + std::to_string(i) + " 0 0 0 0 0 0 0 0 0\n";
    return s;
  };
  const std::string body = profile_lines() + cell_lines + po_lines;
  const Reading r = read_text(phase_job(phase_head(one) + body + refl(2) + phase_head(two, "Two") + body + refl(3), 2));
  ASSERT_EQ(r.code, 0) << first_error(r);
  // A reflection takes five slots. The two of phase 1 push phase 2 to 97 + 10 + 1 = 108, even
  // though each phase has parameters of its own, and its third reflection starts ten slots later
  // at 118.
  EXPECT_EQ(v(97 + 10 + 1, 1, 2), 1.0f);  // B + 5 S + 1 for phase 2
  EXPECT_EQ(v(97 + 10 + 11, 1, 2), 3.0f);
  EXPECT_EQ(tables::Special_Reflection_Indices(3, 3, 2, 1), 3);

  // Slots past the last one are refused, naming the phase and the pattern.
  Phase_Spec many;
  // 400 reflections would need 2000 slots. The text holds no reflection lines, so the refusal must
  // come from the count.
  many.nsp = 400;
  const Reading big = read_text(phase_job(phase_head(many) + body));
  EXPECT_EQ(big.code, 100);
  ASSERT_EQ(big.lines.size(), 1u);
  EXPECT_EQ(big.lines[0], " Too many special reflections for the parameter slots -> Phase#  1 Pattern#  1");
}

TEST_F(PatternLines, PropagationVectorsAndChirality) {
  Phase_Spec mag;
  mag.jbt = 1;
  mag.nvk = 1;
  const std::string body = profile_lines() + cell_lines + po_lines;
  // (1/3, 1/3, 0) given alone.
  Reading r = read_text(phase_job(phase_head(mag) + body + " 0.333333 0.333333 0\n 0 0 0\n"));
  EXPECT_EQ(r.code, -2);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], "  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!");
  // (1/2, 0, 0): no look-ahead; Irf 0 becomes -1.
  r = read_text(phase_job(phase_head(mag) + body + " 0.5 0 0\n 0 0 0\n"));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Phase_Line_Tables(1).Chiral_Fraction_Flag, 0);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).Irf, -1);

  // Nvk -1 in a three-pattern job: one "Chiral" block per pattern, in a slot
  // of its own (Shift2 in slot 39 keeps its value); written back and read
  // again.
  const std::string multi_head = "Chiral\n   0   0   0   1   0   0   0   0.0  -1   1\n 0 0 0 1 0 0 0\n 1 1 1\n";
  std::string per = "";
  for (int n = 0; n < 3; ++n) per += "   0   7   0   0   0\n 0.0 0.0 1.0 1.0 0.0 0.0 0.0\n";
  // Each pattern gets its own Shift2, 0.1, 0.2 and 0.3, and below its own chiral fraction, 0.6,
  // 0.7 and 0.8, so a mix-up between patterns or between the two slots shows.
  std::string blocks;
  for (int n = 1; n <= 3; ++n)
    blocks += profile_lines() + cell_lines + po_lines + " 0 0." + std::to_string(n) + " 0 0\n 0 0 0\n";
  std::string chiral;
  // The comment line matters here: the look-ahead recognises the block by the word Chiral in it.
  for (int n = 1; n <= 3; ++n) chiral += "! Chiral fraction + code\n 0." + std::to_string(n + 5) + " 0\n";
  // The order is fixed: head, lines per pattern, space group, one block per pattern, then the
  // vector once for the phase, and the chiral fractions last.
  const std::string text = three_pattern_job(multi_head + per + "P 1\n" + blocks + " 0.333333 0.333333 0\n 0 0 0\n" + chiral);
  r = read_text(text);
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Phase_Line_Tables(1).Chiral_Fraction_Flag, -1);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_FLOAT_EQ(v(tables::Chiral_Fraction_Slot, n), 0.5f + 0.1f * static_cast<float>(n + 0)) << n;
    EXPECT_FLOAT_EQ(v(39, n), 0.1f * static_cast<float>(n)) << n;
  }
  const std::string written = joined(composed());
  r = read_text(written);
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Phase_Line_Tables(1).Chiral_Fraction_Flag, -1);
  // Read back as Nvk -1, and joined by -k after reading.
  EXPECT_EQ(tables::Phase_Tables(1).Nvk, 2);
  EXPECT_TRUE(Phase_Line_Tables(1).Vectors_Doubled);
  EXPECT_FLOAT_EQ(v(tables::Chiral_Fraction_Slot, 3), 0.8f);
  EXPECT_FLOAT_EQ(v(39, 2), 0.2f);

  // A line without "Chiral" is read again by what follows (here the
  // live-plot lines of the head's closing).
  r = read_text(three_pattern_job(multi_head + per + "P 1\n" + blocks + " 0.333333 0.333333 0\n 0 0 0\n" +
                                  "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n 10 150 1\n"));
  ASSERT_EQ(r.code, 0) << first_error(r);
  // The phase is still named Chiral in this job, so the word in its name does not set the flag;
  // only a line after the vectors does.
  EXPECT_EQ(Phase_Line_Tables(1).Chiral_Fraction_Flag, 0);
}

TEST_F(PatternLines, ModelsNoLineCanCarryAreRefused) {
  Phase_Spec p;
  Reading r = read_text(phase_job(phase_head(p) + profile_lines(0, 23) + cell_lines + po_lines));
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " Size-Model    23 is no size model -> Phase#  1");
  // Size model 1 does exist and is refused only in combination with Str 2, hence a message
  // different from the one for 23.
  p.str = 2;
  r = read_text(phase_job(phase_head(p) + profile_lines(0, 1) + cell_lines + po_lines));
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " Size-Model   1 has size lines, which a phase with Str 2 has not -> Phase#  1");
}

// Needs neither tables nor a scratch directory and so does without the fixture.
TEST(KEqualMinusK, AgreesWithTheNumpyTable) {
  // The test the chirality check asks, for each lattice letter.
  std::ifstream in(data_dir + "/k_minus_k.txt");
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string lattice;
    float k[3];
    int equivalent = 0;
    s >> lattice >> k[0] >> k[1] >> k[2] >> equivalent;
    EXPECT_EQ(kvectors::Check_K_Equal_Minus_K({k[0], k[1], k[2]}, lattice), equivalent == 1) << line;
    ++rows;
  }
  // 7 letters with 125 vectors each make 875 rows. Without this count a file that is missing or
  // cut short would pass, since the loop would simply compare less.
  EXPECT_EQ(rows, 7 * 125);
}
