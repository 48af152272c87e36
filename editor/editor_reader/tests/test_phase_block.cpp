// The phase block: scale, profile and cell lines with the cell constraints
// and the metric, the integrated-intensity scale factors and the
// x-Lambda/2 line, shift and size lines, special reflections, propagation
// vectors with the chirality test, the layer coordinates, and the reading
// errors of the block.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "editor/editor_reader/tests/phase_support.h"

namespace {

namespace em = qv::editor_model;
using editor_reader_test::Outcome;
using editor_reader_test::Phase_Fixture;

// Header, atoms and block of phase i at the file's position.
Outcome read_phase_through_block(Phase_Fixture& f, int i) {
  // The three reading steps have to run in file order, since each one goes on from where the last
  // stopped. A failed header ends the helper here with its own messages.
  Outcome o = f.read_next(i);
  if (o.code != 0) return o;
  const int jbt = std::abs(em::Phase_Tables.Jbt(i));
  // Atom lines are passed over for Jbt 3 of either sign, and for Jbt 2 of either sign when the
  // phase has no atoms. Asking for them then would take the scale lines as atoms.
  if (jbt != 3 && (jbt != 2 || em::Phase_Tables.Nat(i) != 0)) qv::editor_reader::Editor_Read_Atom_Lines(i, f.nat());
  // An error among the atoms is kept in a global code, and the block is not read on top of it.
  if (qv::text::FindFMT_Error_Code == 0) qv::editor_reader::Editor_Read_Phase_Block(i);
  o.code = qv::text::FindFMT_Error_Code;
  // The outcome still holds what the header step returned, so code and messages are taken again
  // from the global state. Message lines count from 1.
  o.lines.clear();
  for (int k = 1; k <= qv::text::FindFMT_Message_Lines.count; ++k)
    o.lines.emplace_back(qv::text::FindFMT_Message_Lines.line(k).trimmed());
  return o;
}

// Value and code of one phase parameter, with the phase first and the pattern last; pattern 1 is
// the default.
float v(int i, int slot, int n = 1) { return em::Phase_Pattern_Tables.Phase_Param_Value(i, slot, n); }
float c(int i, int slot, int n = 1) { return em::Phase_Pattern_Tables.Phase_Param_Code(i, slot, n); }

// Nat Dis Mom Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth ATZ Nvk Npr More, then the
// More line Jvi Jdi Hel Sol Mom Ter Brind RMua RMub RMuc Jtyp Nsp_Ref Ph_Shift
// N_Domains.
std::string phase_lines(const std::string& line, const std::string& more = "") {
  // `more` belongs with a `line` whose last number is 1; if the two disagree, the reader takes the
  // following line for something else. The space group line is left to the caller.
  return "Phase\n" + line + "\n" + (more.empty() ? "" : more + "\n");
}

const std::string Fe_Atom = "Fe   FE   0.00000  0.00000  0.00000  0.50000  1.00000   0   0   0   0\n"
                            "          0.00     0.00     0.00     0.00     0.00\n";

TEST(PhaseBlock, CubicCellGivesTheMetricAndTiedCodes) {
  Phase_Fixture f;
  // The b, c and angle codes are deliberately different from a's 21, so that a constraint that was
  // not applied shows up below.
  f.write_phase(phase_lines("1 0 0 0.0 0.0 1.0 0 0 0 0 0 0.0 0 5 0") + "P m -3 m\n" + Fe_Atom +
                "  1.0 0.0 0.0 0.0 0.0 0.0 0\n  11.0 0.0 0.0 0.0 0.0 0.0\n"
                "  0.01 -0.002 0.003 0.0 0.0 0.0 0.0 0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                "  4.0 4.0 4.0 90.0 90.0 90.0  # Cell Info\n  21.0 31.0 41.0 51.0 61.0 71.0\n"
                "  0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0\n");
  const Outcome o = read_phase_through_block(f, 1);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_FLOAT_EQ(v(1, 17), 1.0e-5f);  // Npr 5 raises Shape1
  // Slots 6 to 8 hold the squared reciprocal axes, here 1 / 4^2 = 1/16, and not the cell edges,
  // which are kept in Cell_Params.
  for (int s = 6; s <= 8; ++s) EXPECT_FLOAT_EQ(v(1, s), 1.0f / 16.0f) << s;
  for (int s = 9; s <= 11; ++s) EXPECT_NEAR(v(1, s), 0.0f, 1e-9f) << s;
  // In a cubic cell b and c take the code of a, so 31 and 41 become 21. The angles are fixed, so
  // 51, 61 and 71 become 0.
  EXPECT_FLOAT_EQ(c(1, 7), 21.0f);
  EXPECT_FLOAT_EQ(c(1, 8), 21.0f);
  for (int s = 9; s <= 11; ++s) EXPECT_EQ(c(1, s), 0.0f) << s;
  EXPECT_EQ(em::Phase_Tables.Cell_Info(1).trimmed(), "# Cell Info");
  for (int k = 1; k <= 3; ++k) EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, k, 1), 4.0f);
  EXPECT_TRUE(em::Phase_Tables.Phase_Cell_Stored(1));
  // Component 4 of axis 1 (Pr = 0 0 1): 1/c^2.
  EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Pref_Direction(1, 4, 1), 1.0f / 16.0f);
}

// The metric terms of every crystal system against the committed cctbx
// values of the refinement's tests (gen_cell_metrics.py): the terms give
// 1/d^2 of 50 reflections within 1e-6 relative.
TEST(PhaseBlock, MetricOfEveryCrystalSystem) {
  std::ifstream in(QV_TEST_DATA_DIR "/../../../../refinement/control_file/tests/data/cell_metrics.txt");
  ASSERT_TRUE(in.good());
  // Indexed by Laue class, 1 to 14, with an unused entry in front. Both the test's rows and the
  // reader's own class number refer to this order.
  const char* symbols[15] = {"", "P -1", "P 1 2/m 1", "P m m m", "P 4/m", "P 4/m m m", "R -3", "R -3 m", "P -3",
                             "P -3 m 1", "P -3 1 m", "P 6/m", "P 6/m m m", "P m -3", "P m -3 m"};
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    int laue = 0;
    double cell[6], want[6];
    s >> laue;
    for (double& x : cell) s >> x;
    for (double& x : want) s >> x;
    // Rows of other classes have no symbol in the table and are passed over.
    if (laue < 1 || laue > 14) continue;
    // Rhombohedral classes in rhombohedral axes.
    const std::string symbol = laue == 6 || laue == 7 ? std::string(symbols[laue]) + ":R" : symbols[laue];
    std::ostringstream text;
    text << phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 5 0") << symbol << "\n"
         << "  1.0 0.0 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0\n  0.01 0.0 0.0 0.0 0.0 0.0 0.0 0\n  0 0 0 0 0 0 0\n";
    // The stream writes six significant digits by default, so the cells in the data file must fit
    // in that for the reader to see the same numbers as the reference.
    for (double x : cell) text << " " << x;
    text << "\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
    Phase_Fixture f;
    f.write_phase(text.str());
    const Outcome o = read_phase_through_block(f, 1);
    ASSERT_EQ(o.code, 0) << line << ": " << (o.lines.empty() ? "" : o.lines[0]);
    // Confirms that the symbol led to the intended class; otherwise the metric could be compared
    // under the wrong constraints.
    ASSERT_EQ(em::Phase_Tables.Laue(1), laue) << symbol;
    // Five values of h, five of k and two of l make 50 triples. The triple 0 0 0 is passed over,
    // as both sides are 0 there.
    for (int h = -2, n = 0; h <= 2; ++h)
      for (int k = -2; k <= 2; ++k)
        for (int l = 0; l <= 1 && n < 50; ++l, ++n) {
          if (h == 0 && k == 0 && l == 0) continue;
          auto q = [&](const auto& m) {
            // The cross terms are used as they are stored, without a factor of 2, so the factor
            // has to be part of slots 9 to 11. The order is k*l, h*l, h*k.
            return m[0] * h * h + m[1] * k * k + m[2] * l * l + m[3] * k * l + m[4] * h * l + m[5] * h * k;
          };
          const double got = q(std::array<double, 6>{v(1, 6), v(1, 7), v(1, 8), v(1, 9), v(1, 10), v(1, 11)});
          const double ref = q(want);
          EXPECT_NEAR(got, ref, 1e-6 * std::fabs(ref)) << line << " hkl " << h << k << l;
        }
    ++rows;
  }
  // Guards against a short or empty data file, with which the loop would otherwise check too
  // little and still pass.
  EXPECT_EQ(rows, 14);
}

TEST(PhaseBlock, NineteenScaleFactorsKeepTheirSlotsBesideXLambda) {
  Phase_Fixture f;
  f.write_phase(phase_lines("0 0 0 0.0 0.0 0.0 3 4 0 0 0 0.0 0 0 0") + "P 1\n");
  // Cry has to be 4 before the phase is read, because the reader takes it from the global job
  // controls.
  em::Job_Controls.Cry = 4;
  std::string block = "  1 2 3 4 5 6 19\n  10 20 30 40 50 60\n";
  // 19 factors need four rows of six. The first came with the scale line, and these three carry 7
  // to 24, so each factor's value equals its number and a wrong slot is easy to see.
  for (int g = 1; g <= 3; ++g) {
    std::ostringstream l;
    for (int k = 1; k <= 6; ++k) l << " " << 6 * g + k;
    block += l.str() + "\n  0 0 0 0 0 0\n";
  }
  block += "  0 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n  5 6 7 90 90 90\n  0 0 0 0 0 0\n"
           "  0.5 91 92 93 94\n  0 0 0 0 0\n";
  // Appends to the file that write_phase has made. The temporary stream is closed at the end of
  // the statement, so the text is on disk before the read.
  std::ofstream(f.dir() / "phases.pcr", std::ios::app) << block;
  const Outcome o = read_phase_through_block(f, 1);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(em::Phase_Pattern_Tables.Num_ScaleFact(1, 1), 19);
  // Sc19..Sc24 in slots 32, 33, 34, 36, 37, 38; x-Lambda/2 in 35.
  for (auto [slot, want] : {std::pair{32, 19.0f}, {33, 20.0f}, {34, 21.0f}, {36, 22.0f}, {37, 23.0f}, {38, 24.0f},
                            {35, 0.5f}, {20, 7.0f}, {31, 18.0f}})
    EXPECT_FLOAT_EQ(v(1, slot), want) << slot;
  EXPECT_FLOAT_EQ(v(1, 39), 94.0f);
  EXPECT_EQ(c(1, 1), 10.0f);
}

// A magnetic phase with shift lines and chiral fractions: Shift2 stays in
// slot 39, the chiral fraction goes to its own slot; Irf 0 becomes -1.
TEST(PhaseBlock, ChiralFractionLeavesShiftTwo) {
  Phase_Fixture f;
  // Sol 1 on the More line brings the shift lines, and Nvk -1 the propagation vector with its
  // codes. The line that mentions Chiral is what makes the reader take the pair after it as value
  // and code.
  f.write_phase(phase_lines("0 0 0 0.0 0.0 0.0 1 0 0 0 0 0.0 -1 0 1", "0 0 0 1 0 0 0.0 0.0 0.0 0.0 0 0 0 0") +
                "P -1\n  1 0 0 0 0 0 0\n  0 0 0 0 0 0\n  0.01 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n"
                "  5 6 7 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n"
                "  0.1 0.2 0.3 0\n  0 0 0\n"
                "  0.1 0.0 0.0\n  0 0 0\n! Chiral fractions\n  0.75 31.0\n");
  const Outcome o = read_phase_through_block(f, 1);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_FLOAT_EQ(v(1, 39), 0.2f);
  EXPECT_FLOAT_EQ(v(1, em::Chiral_Fraction_Slot), 0.75f);
  EXPECT_FLOAT_EQ(c(1, em::Chiral_Fraction_Slot), 31.0f);
  EXPECT_TRUE(em::Phase_Tables.Kvec_Chiral(1));
  EXPECT_EQ(em::Phase_Pattern_Tables.Irf(1, 1), -1);
}

TEST(PhaseBlock, LineWithoutChiralIsGivenBack) {
  Phase_Fixture f;
  f.write_phase(phase_lines("0 0 0 0.0 0.0 0.0 1 0 0 0 0 0.0 -1 0 0") +
                "P -1\n  1 0 0 0 0 0 0\n  0 0 0 0 0 0\n  0.01 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n"
                "  5 6 7 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n"
                "  0.1 0.0 0.0\n  0 0 0\nnext reader\n");
  const Outcome o = read_phase_through_block(f, 1);
  ASSERT_EQ(o.code, 0);
  EXPECT_FALSE(em::Phase_Tables.Kvec_Chiral(1));
  std::string rec;
  // Reading the next record from the same unit shows that the looked-at line is still there,
  // whole, for the next reader.
  ASSERT_EQ(qv::runtime::Read_Record(1, rec), qv::runtime::Io_Ok);
  EXPECT_EQ(rec, "next reader");
}

// Two phases with special reflections: phase 2's three reflections follow
// phase 1's two, from slot 97 + 5(2 + k) - 4 on.
TEST(PhaseBlock, SpecialReflectionsOfTwoPhases) {
  Phase_Fixture f;
  const std::string block = "  1 0 0 0 0 0 0\n  0 0 0 0 0 0\n  0.01 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n"
                            "  5 6 7 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
  // Writes n reflections 1 0 l with l counting up from `first`. Parameter p has the value 10 * l +
  // p and the code p, so 25 can only be the fifth parameter of the reflection with l = 2.
  auto reflections = [](int n, int first) {
    std::string s;
    for (int k = 0; k < n; ++k) {
      std::ostringstream l;
      l << " 1 0 " << first + k << " 0";
      for (int p = 1; p <= 5; ++p) l << " " << (first + k) * 10 + p << " " << p;
      s += l.str() + "\n";
    }
    return s;
  };
  f.write_phase(phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 1", "0 0 0 0 0 0 0.0 0.0 0.0 0.0 0 2 0 0") +
                "P 1\n" + block + reflections(2, 1) +
                phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 1", "0 0 0 0 0 0 0.0 0.0 0.0 0.0 0 3 0 0") +
                "P 1\n" + block + reflections(3, 3));
  // Both phases are read in order from one file, and phase 2's slots start after the reflections
  // counted for phase 1.
  em::Job_Controls.Nph = 2;
  Outcome o = read_phase_through_block(f, 1);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  o = read_phase_through_block(f, 2);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_FLOAT_EQ(v(1, 98), 11.0f);
  EXPECT_FLOAT_EQ(v(1, 107), 25.0f);
  // Phase 2 begins at 97 + 5 * (2 + 1) - 4 = 108 with the value 31. Its third reflection starts at
  // 118 and ends at 122 with 55.
  EXPECT_FLOAT_EQ(v(2, 108), 31.0f);
  EXPECT_FLOAT_EQ(c(2, 108), 1.0f);
  EXPECT_FLOAT_EQ(v(2, 122), 55.0f);
  // Slot 98 belongs to a reflection of phase 1, so it stays 0 in phase 2.
  EXPECT_EQ(v(2, 98), 0.0f);
  ASSERT_TRUE(em::Spec_Ref_Hkl.exists());
  EXPECT_GE(em::Spec_Ref_Hkl.extent(2), 200);
  // Third index of the third reflection of phase 2 in pattern 1, the l of 5.
  EXPECT_EQ(em::Spec_Ref_Hkl(3, 3, 2, 1), 5);
}

// A layered phase holds fractions along the layer axis.
TEST(PhaseBlock, LayerCoordinatesBecomeFractions) {
  Phase_Fixture f;
  // The atom's z of 3.5 is divided by the c edge of 7 to give 0.5, while x stays at 0.1. The cell
  // line comes after the atoms, so the division has to wait for the phase block.
  f.write_phase("Layered\nCOMMANDS\nLAYER_C 1\nEND COMMANDS\n1 0 0 0.0 0.0 0.0 0 0 0 0 0 0.0 0 0 0\nP 1\n"
                "Fe   FE   0.10000  0.20000  3.50000  0.50000  1.00000   0   0   0   0\n"
                "          0.00     0.00     0.00     0.00     0.00\n"
                "  1 0 0 0 0 0 0\n  0 0 0 0 0 0\n  0.01 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n"
                "  5 6 7 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n");
  const Outcome o = read_phase_through_block(f, 1);
  ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_TRUE(em::Phase_Tables.Layer_Coordinates_Fractional(1));
  EXPECT_FLOAT_EQ(em::Atom_Tables.Atom_Param_Value(3, 1), 0.5f);
  EXPECT_FLOAT_EQ(em::Atom_Tables.Atom_Param_Value(1, 1), 0.1f);
}

TEST(PhaseBlock, ReadingErrors) {
  // Sound pieces of a block, joined so that each case goes wrong in one place and the earlier
  // lines read without error.
  const std::string scale = "  1 0 0 0 0 0 0\n  0 0 0 0 0 0\n";
  const std::string widths = "  0.01 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n";
  const std::string cell = "  5 6 7 90 90 90\n  0 0 0 0 0 0\n";
  const std::string orient = "  0 0 0 0 0 0\n  0 0 0 0 0 0\n";
  // `nor` is the setting for preferred orientation and `code` the expected error code, which is -2
  // for some refusals and 100 for others. In the single vector case k = 0.1 0 0 differs from -k by
  // 0.2, which is no whole number, so the two are not equivalent. In the shift case the -11 asks
  // for eleven conditions.
  const struct {
    const char* what;
    std::string text;
    int nor, code;
    const char* message;
  } cases[] = {
      {"zero half-widths", phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 0") + "P 1\n" + scale +
                               "  0 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n",
       0, 100, "Zero half-width parameters for phase 1 and NO resolution-file provided!"},
      {"six directions", phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 0") + "P 1\n" + scale + widths + cell +
                             orient + "  6 0\n",
       2, -2, "Maximum 5 preferred orientation directions"},
      {"single chiral vector", phase_lines("0 0 0 0.0 0.0 0.0 1 0 0 0 0 0.0 1 0 0") + "P -1\n" + scale + widths +
                                   cell + orient + "  0.1 0 0\n  0 0 0\n",
       0, -2, "K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!"},
      {"eleven shift conditions",
       phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 1", "0 0 0 1 0 0 0.0 0.0 0.0 0.0 0 0 0 0") + "P 1\n" + scale +
           widths + cell + orient + "  0 0 0 -11\n  0 0 0\n",
       0, 100, "Too many shift conditions!"},
      {"size model 23", phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 0") + "P 1\n" + scale +
                            "  0.01 0 0 0 0 0 0 23\n  0 0 0 0 0 0 0\n",
       0, 100, "Size-Model    23 is no size model -> Phase#  1"},
      {"a cell of zeros", phase_lines("0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 0") + "P 1\n" + scale + widths +
                              "  0 0 0 0 0 0\n  0 0 0 0 0 0\n" + orient,
       0, 100, "Bad cell parameters"},
  };
  for (const auto& k : cases) {
    Phase_Fixture f;
    f.write_phase(k.text);
    // Set in each case, 0 included, so that the 2 of one case does not carry over into the next.
    em::Pattern_Tables.Nor(1) = k.nor;
    const Outcome o = read_phase_through_block(f, 1);
    EXPECT_EQ(o.code, k.code) << k.what;
    ASSERT_FALSE(o.lines.empty()) << k.what;
    // Only part of the line is compared, so text around the message does not matter.
    EXPECT_NE(o.lines[0].find(k.message), std::string::npos) << k.what << ": " << o.lines[0];
  }
}

// The FILE_HKL cell check: the file's cell replaces the cell line's when
// the six differences add up to more than 4.
TEST(PhaseBlock, CellOfTheReflectionFile) {
  // Against the cell line of 4 4 4, edges of 6 differ by 2 + 2 + 2 = 6, above 4, and the file's
  // cell wins. Edges of 5 differ by 3 in total, and the cell line stays. The angles are equal and
  // add nothing.
  for (auto [file_cell, want] : {std::pair{"6.0 6.0 6.0 90 90 90", 6.0f}, {"5.0 5.0 5.0 90 90 90", 4.0f}}) {
    Phase_Fixture f;
    f.file("cell.hkl", std::string("title\nSPGR: P 1 ; CELL: ") + file_cell + "\n");
    f.write_phase("Phase\nCOMMANDS\nFILE_HKL cell.hkl\nEND COMMANDS\n0 0 0 0.0 0.0 0.0 3 0 0 0 0 0.0 0 0 0\nP 1\n"
                  "  1 0 0 0 0 0 0\n  0 0 0 0 0 0\n  0.01 0 0 0 0 0 0 0\n  0 0 0 0 0 0 0\n"
                  "  4 4 4 90 90 90\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n  0 0 0 0 0 0\n");
    const Outcome o = read_phase_through_block(f, 1);
    ASSERT_EQ(o.code, 0) << (o.lines.empty() ? "" : o.lines[0]);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Cell_Params(1, 1, 1), want) << file_cell;
  }
}

}  // namespace
