// Golden listings of the phase stage: a nuclear phase with special positions
// in two patterns (.out, .sum and .sym), and a layered phase. The golden
// files were written by this stage and read line by line against the layouts
// they follow; QV_REGEN_GOLDEN=1 in the environment writes them again.
#include <cstdlib>
#include <fstream>
#include <string>

#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"

using namespace qv;
using phase_test::Atom;

namespace {

// Lists one phase through the whole phase stage and compares the captured text of units 7, 8 and 3
// with stored .out, .sum and .sym files. Each test fills the global tables, calls phase_stage once
// and then calls check for each unit. The tables must be complete before phase_stage, because the
// listings are made straight from them.
class PhaseGolden : public phase_test::Phase_Fixture {
 protected:
  // The phase stage of phase p as Setup_Run drives it, without reflections.
  void phase_stage(int p) {
    setup::List_Phase_Header(p);
    for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n) setup::List_Phase_Pattern_Lines(p, n);
    setup::Set_Phase_Data(p);
    setup::List_Site_Occupancy(p);
    for (int n = 1; n <= tables::Run_Dimensions.NPATT; ++n) setup::List_Phase_Profile(p, n);
  }
  void check(const std::string& name, const std::string& text) {
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/golden/" + name;
    const char* regen = std::getenv("QV_REGEN_GOLDEN");
    // The temporary stream closes at the end of this statement, so the read below sees the new
    // file. A regenerating run therefore compares the text with itself.
    if (regen != nullptr && std::string(regen) == "1") std::ofstream(path, std::ios::binary) << text;
    const std::string golden = obs_test::slurp(path);
    // A fatal assertion leaves check alone, so the calls for the other units still run.
    ASSERT_FALSE(golden.empty()) << path;
    const auto a = obs_test::split_lines(text), b = obs_test::split_lines(golden);
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) ASSERT_EQ(a[i], b[i]) << name << " line " << i + 1;
    EXPECT_EQ(a.size(), b.size()) << name;
  }
};

TEST_F(PhaseGolden, NuclearPhaseWithSpecialPositionsInTwoPatterns) {
  set_dimensions(4000, 2);
  tables::Job_Controls.Sym = 1;
  tables::Job_Controls.Aut = 1;
  // The last number of each atom is its site's share of the 36 general positions: 12/36 = 0.33333
  // for Al and 18/36 = 0.5 for O.
  const int p = add_phase("R -3 c", {4.7589f, 4.7589f, 12.991f, 90, 90, 120},
                          {{"Al", "AL", 0, 0, 0.35216f, 0.3f, 0.33333f}, {"O", "O", 0.30624f, 0, 0.25f, 0.4f, 0.5f}});
  auto& ph = tables::Phase_Tables(p);
  ph.Name = "Corundum";
  auto& o = tables::Atom_Tables(2);
  o.Code[1] = 31.0f;
  for (int n = 1; n <= 2; ++n) {
    tables::Pattern_Tables(n).Job = n == 1 ? 0 : 1;
    tables::Pattern_Tables(n).Npr = 7;
    auto& pn = tables::Phase_Pattern_Tables(p, n);
    // In pattern 2 the phase's Npr of 5 differs from the pattern's 7.
    pn.Npr = n == 1 ? 7 : 5;
    pn.Jtyp = 0;
    pn.Pr = {0, 0, 1};
    tables::Phase_Parameters.Value(p, 1, n) = 1.5e-3f;
    tables::Phase_Parameters.Value(p, 3, n) = 0.01f;
    tables::Phase_Parameters.Value(p, 4, n) = -0.005f;
    tables::Phase_Parameters.Value(p, 5, n) = 0.002f;
    tables::Phase_Parameters.Value(p, 17, n) = 0.5f;
    tables::Phase_Parameters.Code(p, 1, n) = 11.0f;
  }
  auto& pl = tables::Phase_Line_Tables(p);
  pl.ModS = -2;
  pl.Shift_Conditions[1] = {0, 0, 1, 2, 0};
  pl.Shift_Conditions[2] = {0, 0, 0, 1, 0};
  phase_stage(p);
  check("nuclear_two_patterns.out", unit_text(7));
  check("nuclear_two_patterns.sum", unit_text(8));
  check("nuclear_two_patterns.sym", unit_text(3));
}

TEST_F(PhaseGolden, LayeredPhase) {
  const int p = add_phase("P -3 m 1", {3.25f, 3.25f, 5.2f, 90, 90, 120},
                          {{"Zn", "ZN", 1.0f / 3, 2.0f / 3, 0.0f, 0.5f, 0.16667f}, {"S", "S", 1.0f / 3, 2.0f / 3, 1.95f, 0.5f, 0.16667f}});
  // With layer axis 3 the third coordinate is given as a length, and the stage replaces it by the
  // fraction of c: 1.95 / 5.2 = 0.375.
  tables::Phase_Tables(p).Layer_Axis = 3;
  tables::Pattern_Tables(1).Int_Pattern = true;
  phase_stage(p);
  EXPECT_TRUE(tables::Phase_Tables(p).Layer_Coordinates_Fractional);
  EXPECT_FLOAT_EQ(tables::Atom_Tables(2).Value[3], 1.95f / 5.2f);
  check("layered.out", unit_text(7));
  check("layered.sum", unit_text(8));
}

}  // namespace
