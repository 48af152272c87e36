// The phase header: name line, command block and keywords, phase lines of
// both layouts, the space-group line, and their writer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/refinement_codes.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Phase_Pattern_Tables;
using tables::Phase_Tables;

namespace {

class PhaseHeader : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = false;
    control_file::Set_IRF_Reader({});
  }
  void TearDown() override { scratch_.reset(); }
  std::unique_ptr<Scratch_Directory> scratch_;
};

const std::string p1_group = "P 1\n";

// A phase named `name` with command lines `commands` (no block when empty),
// no atoms, type 0, symbol P 1.
std::string commands_phase(const std::string& commands, const std::string& name = "Phase one") {
  std::string s = name + "\n";
  if (!commands.empty()) s += "COMMANDS\n" + commands + "END COMMANDS\n";
  return s + phase_lines(0, 0, 0, p1_group);
}

std::string repeat_lines(const std::string& line, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line + "\n";
  return s;
}

}  // namespace

TEST_F(PhaseHeader, CommandBlockLimitsEndAndStoredLines) {
  // 20 lines are taken; a 21st is refused with the limit in (2(a,i3)).
  Reading r = read_text(phase_job(commands_phase(repeat_lines("VARY xyz", 20))));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(Phase_Tables(1).Command_Count, 20);
  r = read_text(phase_job(commands_phase(repeat_lines("VARY xyz", 21))));
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " Too many command lines for Phase:   1 # limited to:  20");

  // ENDX closes the block (three characters are compared); a "!" line inside
  // is a command line, stored and written back; MAG_ONLY in the name in any
  // case sets the switch and stays in the name.
  r = read_text(phase_job("Fe mag_only test\n  commands\n! kept\nVARY xyz\nENDX\n" + phase_lines(0, 0, 0, p1_group)));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& ph = Phase_Tables(1);
  EXPECT_EQ(ph.Command_Count, 2);
  EXPECT_EQ(ph.Command_Lines[1].trimmed(), "! kept");
  EXPECT_TRUE(ph.MAG_ONLY);
  EXPECT_EQ(ph.Name.trimmed(), "Fe mag_only test");
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "! kept"));
  EXPECT_TRUE(has_line(lines, "END COMMANDS"));
}

TEST_F(PhaseHeader, ContentGridAndLayerKeywords) {
  struct Case {
    const char* line;
    int species;
    int z1, count1, z2, count2;
  } cases[] = {
      {"CONTENT Fe 2 O 3", 2, 26, 2, 8, 3},
      {"CONTENT Fe 2 O 0 Co 1", 1, 26, 2, 0, 0},
      // Parsed from column 8 as written: "NT Fe 2 ..." does not read.
      {"  CONTENT Fe 2 O 3", 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    Reading r = read_text(phase_job(commands_phase(std::string(c.line) + "\n")));
    ASSERT_EQ(r.code, 0) << c.line;
    const auto& cc = tables::Cell_Content;
    EXPECT_EQ(cc.N_Species, c.species) << c.line;
    EXPECT_EQ(Phase_Tables(1).Content_Given, c.species > 0) << c.line;
    if (c.species >= 1) {
      EXPECT_EQ(cc.Z[1], c.z1) << c.line;
    }
    if (c.species >= 1) {
      EXPECT_EQ(cc.Count[1], c.count1) << c.line;
    }
    if (c.species >= 2) {
      EXPECT_EQ(cc.Z[2], c.z2) << c.line;
    }
    if (c.species >= 2) {
      EXPECT_EQ(cc.Count[2], c.count2) << c.line;
    }
    EXPECT_EQ(Phase_Tables(1).Command_Count, 1) << c.line;
  }
  Reading r = read_text(phase_job(commands_phase("nn_grid 10 20 30\nLAYER_B 4\n")));
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(Phase_Tables(1).NN_GRID[2], 30);
  EXPECT_EQ(Phase_Tables(1).Layer_Axis, 2);
  EXPECT_EQ(Phase_Tables(1).Layer_Order, 4);

  const struct {
    const char* line;
    const char* message;
  } errors[] = {
      {"NN_GRID 10 x", " Error reading the grid for density map in phase number:   1"},
      {"LAYER_C", " Error reading the order of the supercell in layered structure. Phase:   1"},
      {"MAGDOM -u,-v,-w,0.0 0.5 0.0", " Error reading population of magnetic domains. Phase:   1"},
  };
  for (const auto& e : errors) {
    r = read_text(phase_job(commands_phase(std::string(e.line) + "\n")));
    EXPECT_EQ(r.code, 100) << e.line;
    ASSERT_EQ(r.lines.size(), 1u) << e.line;
    EXPECT_EQ(r.lines[0], e.message);
  }
}

TEST_F(PhaseHeader, MagneticDomainSetsReadAndWritten) {
  // A phase value of 0.25 switches the set to chirality from that line on;
  // from there on the domain lines are written in the two-population layout
  // (the lines before it are read with one population and written so), and
  // the last domain's code is 0.00.
  const std::string domains =
      "MAGDOM  u,v,w,0.0 : 0.5 11.0\n"
      "MAGDOM  -u,-v,-w,0.25 : 0.3 0.1 21.0 31.0 TWIN\n"
      "MAGDOMT -x,y+1/2,-z : 0.2 0.2 41.0 51.0\n";
  Reading r = read_text(phase_job(commands_phase(domains)));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  ASSERT_EQ(Phase_Tables(1).Domain_Set_Index, 1);
  const auto& set = tables::Magnetic_Domain_Sets[1];
  EXPECT_EQ(set.nd, 3);
  EXPECT_TRUE(set.Chirality);
  EXPECT_TRUE(set.Twin);
  EXPECT_TRUE(set.Translation);
  EXPECT_FLOAT_EQ(set.Population[2][1], 0.1f);
  EXPECT_FLOAT_EQ(set.Population_Code[3][1], 51.0f);
  EXPECT_EQ(set.Rotation[2][0][0], -1);
  EXPECT_FLOAT_EQ(set.Translation_Vector[3][1], 0.5f);
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "MAGDOM  u,v,w,0.0 :   0.50000   11.00    TWIN"));
  EXPECT_TRUE(has_line(lines, "MAGDOM  -u,-v,-w,0.25 :   0.30000   0.10000   21.00   31.00    TWIN"));
  EXPECT_TRUE(has_line(lines, "MAGDOMT -x,y+1/2,-z :   0.20000   0.20000   41.00    0.00    TWIN"));

  // A fourth phase with domains keeps its MAGDOM lines as text only.
  std::string four;
  for (int n = 1; n <= 4; ++n) four += commands_phase("MAGDOM u,v,w,0.0 : 1.0 0.0\n", "Phase " + std::to_string(n));
  r = read_text(phase_job(four, 4));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(Phase_Tables(3).Domain_Set_Index, 3);
  EXPECT_EQ(Phase_Tables(4).Domain_Set_Index, 0);
  EXPECT_EQ(Phase_Tables(4).Command_Lines[1].trimmed(), "MAGDOM u,v,w,0.0 : 1.0 0.0");
  EXPECT_TRUE(has_line(written_phase(4), "MAGDOM u,v,w,0.0 : 1.0 0.0"));
}

TEST_F(PhaseHeader, PhaseLinesInBothLayouts) {
  // Single layout: a Jtyp of 5 is replaced by the pattern's Job (0) and
  // written back as that Job; Pr (0, 0, 0) becomes (0, 0, 1).
  const std::string more = "   0   0   0   0   0   0  1.0  0.0  0.0  0.0    5   0   0   0";
  Reading r = read_text(phase_job("Single\n   0   0   0 0.0 0.0 0.0   0   0   0   0   0   0.0   0   0   1\n" + more +
                                  "\nP 1\n" + pattern_block));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(Phase_Pattern_Tables(1, 1).Jtyp, 0);
  EXPECT_FLOAT_EQ(Phase_Pattern_Tables(1, 1).Pr[2], 1.0f);
  EXPECT_EQ(Phase_Pattern_Tables(1, 1).Npr, 7);  // Npr 0 takes the pattern's
  EXPECT_TRUE(has_line(written_phase(1), "   0   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0"));

  // Multi layout: contributions 1 0 1 read two pairs of lines and are
  // written in 2-column fields.
  const std::string multi = "Multi\n   0   0   0   0   0   0   0   0.0   0   0\n 1 0 1\n"
                            "   0   0   0   0   0\n 0.0 0.0 0.0 1.0 0.0 0.0 0.0\n"
                            "   0   0   0   0   0\n 1.0 0.0 0.0 1.0 0.0 0.0 0.0\nP 1\n" + pattern_block + pattern_block;
  r = read_text(three_pattern_job(multi));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(Phase_Pattern_Tables(1, 2).Contribution, 0);
  EXPECT_FLOAT_EQ(Phase_Pattern_Tables(1, 3).Pr[0], 1.0f);
  EXPECT_FLOAT_EQ(Phase_Pattern_Tables(1, 1).Pr[2], 1.0f);
  EXPECT_TRUE(has_line(written_phase(1), " 1 0 1"));

  // |Jbt| 2 with Irf 0 in a pattern of Job 2 is a calculation without atoms.
  r = read_text(phase_job("Calc\n   0   0   0 0.0 0.0 1.0   2   0   0   0   0   0.0   0   0   0\nP 1\n" + pattern_block));
  EXPECT_EQ(r.code, 0);  // Job 0: observed data
  const std::string calc_job = single_job(" 2 7 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", polynomial_block +
                                          "Calc\n   0   0   0 0.0 0.0 1.0  -2   0   0   0   0   0.0   0   0   0\nP 1\n");
  r = read_text(calc_job);
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 2u);
  EXPECT_EQ(r.lines[0], "  ERROR: You are trying to perform a calculation of intensities without atoms for phase  1");
}

TEST_F(PhaseHeader, ModePhaseNameGetsFixXyz) {
  // The header is read; the phase is then refused at its atom block.
  Reading r = read_text(phase_job("Modes VARY xyz\n" + phase_lines(0, 6, 0, p1_group)));
  ASSERT_EQ(r.code, 100);
  const std::string name(Phase_Tables(1).Name.trimmed());
  EXPECT_EQ(name.find("VARY"), std::string::npos);
  EXPECT_EQ(name.substr(31), "FIX xyz");
  EXPECT_EQ(name.substr(0, 5), "Modes");
}

TEST_F(PhaseHeader, SpaceGroupLineForms) {
  struct Case {
    const char* line;
    const char* symbol;
    int kind, number;
  } cases[] = {
      {"P 21/c                    <--Space group symbol", "P 21/c", 0, 14},
      {"P  21/c  <--Space group symbol", "P 21/c", 0, 14},
      {"  P   n   m   a", "P n m a", 0, 62},
      {"hall -P 2ybc", "-P 2ybc", 1, 14},
  };
  for (const auto& c : cases) {
    Reading r = read_text(phase_job("Group\n" + phase_lines(0, 0, 0, std::string(c.line) + "\n")));
    ASSERT_EQ(r.code, 0) << c.line << (r.lines.empty() ? "" : r.lines[0]);
    EXPECT_EQ(Phase_Tables(1).Spg_Symbol.trimmed(), c.symbol) << c.line;
    EXPECT_EQ(Phase_Tables(1).Spg_Symbol_Kind, c.kind) << c.line;
    EXPECT_EQ(Phase_Tables(1).Space_Group.Number, c.number) << c.line;
  }
  EXPECT_TRUE(has_line(written_phase(1), "HALL -P 2ybc"));
  Reading r = read_text(phase_job("Group\n" + phase_lines(0, 0, 0, "P 21/q\n")));
  EXPECT_EQ(r.code, 100);
  ASSERT_GE(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " Wrong space group symbol: P 21/q of phase  1");
}

TEST_F(PhaseHeader, CapacitiesAndRefusals) {
  const struct {
    std::string phase;
    const char* message;
  } cases[] = {
      {"Nvk\n   0   0   0 0.0 0.0 1.0   1   0   0   0   0   0.0  385   0   0\nP 1\n",
       " Too many propagation vectors:   385 in Phase:   1 # limited to:  384"},
      {"Nvk\n   0   0   0 0.0 0.0 1.0   1   0   0   0   0   0.0 -193   0   0\nP 1\n",
       " Too many propagation vectors:  -193 in Phase:   1 # limited to: -192"},
      {"Hkl\nCOMMANDS\nFILE_HKL 2 x.hkl\nEND\n   0   0   0 0.0 0.0 1.0   3   0   0   0   0   0.0   0   0   0\nP 1\n",
       " The pattern number     2 of FILE_HKL is not in use. Phase:   1"},
      {"Shubnikov\n   0   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\nP 1\n",
       "Error trying to read Shubnikov Group information"},
      {"Shubnikov\n   0   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\n"
       "P_c2 number: 3.6 <--Magnetic Space Group\n Nsym Cen N_Clat N_Alat\n 2 x 0 1\n!Atom\n",
       " Error reading the counts after N_Clat: 2 x 0 1"},
      {"Shubnikov\n   0   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\n"
       "Pnmx     <--Magnetic Space Group\nTransform from standard: a,b,c;0,0,0\n!Atom\n",
       " => The BNS symbol: Pnmx is illegal!"},
  };
  for (const auto& c : cases) {
    Reading r = read_text(phase_job(c.phase));
    EXPECT_EQ(r.code, 100) << c.phase;
    ASSERT_EQ(r.lines.size(), 1u) << c.phase;
    EXPECT_EQ(r.lines[0], c.message);
  }
}

// A Jbt 10, Isy 2 phase: its group from the explicit operator lines or from
// the database (found beside the test program), its space group and
// multiplicities from it, its lines written back as read.
TEST_F(PhaseHeader, ShubnikovGroupLines) {
  const std::string head = "Shubnikov\n   0   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\n";
  const std::string explicit_block =
      "P_c2 number: 3.6 <--Magnetic Space Group\n"
      "Transform to standard: a,b,c;0,0,0 <--\n"
      " Nsym Cen N_Clat N_Alat\n"
      "  2  1  0  1\n"
      "Anti-Centring vectors\n"
      " 0.0 0.0 0.5\n"
      "SYMM x,y,z u,v,w\n"
      "SYMM -x,y,-z -u,v,-w\n";
  Reading r = read_text(phase_job(head + explicit_block + "!Atom Typ\n" + pattern_block));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& g = tables::Phase_Magnetic_Groups[1];
  ASSERT_TRUE(g.has_value());
  EXPECT_EQ(g->Multiplicity, 4);
  EXPECT_EQ(g->Group_Type, 4);
  const auto& sym = tables::Phase_Symmetry_Tables(1);
  EXPECT_EQ(sym.Cen, 1);
  EXPECT_EQ(sym.Num_Lattice_Translations, 2);
  EXPECT_EQ(sym.Multiplicity_Int, 4);
  const auto& sg = Phase_Tables(1).Space_Group;
  EXPECT_EQ(sg.Multiplicity, 4);
  EXPECT_EQ(sg.Num_Lattice_Points, 2);
  EXPECT_EQ(Phase_Tables(1).Magnetic_Group_Lines, 8);
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "P_c2 number: 3.6 <--Magnetic Space Group"));
  EXPECT_TRUE(has_line(lines, "SYMM -x,y,-z -u,v,-w"));

  unsetenv("QUORVANE");
  r = read_text(phase_job(head + "P4_2'/mnm'  <--Magnetic Space Group\nTransform from standard: a,b,c;0,0,0 <--\n"
                                 "!Atom Typ\n" + pattern_block));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  ASSERT_TRUE(tables::Phase_Magnetic_Groups[1].has_value());
  EXPECT_EQ(tables::Phase_Magnetic_Groups[1]->BNS_Number.trimmed(), "136.499");
  EXPECT_EQ(Phase_Tables(1).Space_Group.Multiplicity, 16);
  EXPECT_EQ(tables::Phase_Symmetry_Tables(1).Cen, 2);
}


// Mn at 2a of P4_2'/mnm' (site m'm'm): the group allows a moment along c
// only. Rx refined and Ry fixed but not zero are set to zero with their
// codes, one warning line each; Rz keeps its value and code, and the
// control file written back holds the constrained moment.
TEST_F(PhaseHeader, MomentComponentsTheMagneticGroupForbids) {
  unsetenv("QUORVANE");
  std::string window;
  run_services::Set_Message_Sink({[&](std::string_view t) { window += std::string(t) + "\n"; }, {}});
  const std::string phase =
      "MnF2\n   1   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\n"
      "P4_2'/mnm'  <--Magnetic Space Group\nTransform from standard: a,b,c;0,0,0 <--\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN2     1  0   0.00000   0.00000   0.00000   0.80000   0.12500    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "     1.50000   0.70000   4.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "      161.00      0.00    151.00      0.00      0.00      0.00      0.00\n";
  const Reading r = read_text(phase_job(phase + pattern_block));
  run_services::Set_Message_Sink({});
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& a = tables::Atom_Tables(1);
  EXPECT_EQ(a.Value[6], 0.0f);
  EXPECT_EQ(a.Code[6], 0.0f);
  EXPECT_EQ(a.Value[7], 0.0f);
  EXPECT_EQ(a.Code[7], 0.0f);
  EXPECT_EQ(a.Value[8], 4.0f);
  EXPECT_EQ(a.Code[8], 151.0f);
  EXPECT_NE(window.find(" => W A R N I N G: the magnetic group forbids the moment component Rx of atom Mn of phase 1:"
                        " its value   1.5000 and code   161.00 are set to 0"),
            std::string::npos)
      << window;
  EXPECT_NE(window.find("component Ry of atom Mn of phase 1: its value   0.7000 and code     0.00 are set to 0"),
            std::string::npos)
      << window;
  EXPECT_EQ(window.find("component Rz"), std::string::npos) << window;
  bool written = false;
  for (const auto& l : written_phase(1))
    if (l.find("<-MagPar") != std::string::npos) {
      written = true;
      std::istringstream in(l);
      float rx = -1, ry = -1, rz = -1;
      in >> rx >> ry >> rz;
      EXPECT_EQ(rx, 0.0f) << l;
      EXPECT_EQ(ry, 0.0f) << l;
      EXPECT_EQ(rz, 4.0f) << l;
    }
  EXPECT_TRUE(written);
}
// The same site numbered by hand: Rx (number 15) cleared leaves 15 unused,
// and Rz (16) closes up onto it when the codes are assigned, so the job has
// no hole; a number the user left out stays a hole for the run to report.
TEST_F(PhaseHeader, ClearedMomentCodesLeaveNoHoleInAHandNumberedJob) {
  const std::string phase =
      "MnF2\n   1   0   0 0.0 0.0 1.0  10   0   2   0   0   0.0   0   0   0\n"
      "P4_2'/mnm'  <--Magnetic Space Group\nTransform from standard: a,b,c;0,0,0 <--\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN2     1  0   0.00000   0.00000   0.00000   0.80000   0.12500    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "     1.50000   0.00000   4.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "      151.00      0.00    161.00      0.00      0.00      0.00      0.00\n";
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  const Reading r = read_text(phase_job(phase + pattern_block));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  ASSERT_FALSE(tables::Job_Controls.Aut_Switch);
  ASSERT_EQ(tables::Job_Controls.Numbers_Cleared_By_Symmetry, std::vector<int>{15});
  control_file::Assign_Refinement_Codes();
  run_services::Set_Message_Sink({});
  const auto& a = tables::Atom_Tables(1);
  EXPECT_EQ(a.Number[6], 0);
  EXPECT_EQ(a.Number[8], 15);
  control_file::Make_Atom_Codewords();
  EXPECT_EQ(a.Code[8], 151.0f);

  // Rx the top number: nothing moves, the count of refined parameters drops
  // by one, so no number above the last one used is looked for.
  std::string top = phase;
  top.replace(top.find("151.00      0.00    161.00"), 26, "161.00      0.00    151.00");
  run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  const Reading r2 = read_text(phase_job(top + pattern_block));
  ASSERT_EQ(r2.code, 0) << (r2.lines.empty() ? "" : r2.lines[0]);
  const int declared = tables::Job_Controls.Number_Of_Refined_Parameters;
  ASSERT_EQ(tables::Job_Controls.Numbers_Cleared_By_Symmetry, std::vector<int>{16});
  control_file::Assign_Refinement_Codes();
  run_services::Set_Message_Sink({});
  EXPECT_EQ(tables::Atom_Tables(1).Number[8], 15);
  if (declared >= 16) EXPECT_EQ(tables::Job_Controls.Number_Of_Refined_Parameters, declared - 1);
}

TEST_F(PhaseHeader, JbtMinusSixRulesAndTimeReversalPredicate) {
  // A Jbt -6 phase with Isy 0 takes its space group from the symbol; its
  // space-group line is stored as the one magnetic-group line, so a writer
  // gives it back; and it gets no time-reversal line, which its reader never
  // reads.
  read_text(phase_job("Shubnikov\n   0   0   0 0.0 0.0 1.0  -6   0   0   0   0   0.0   0   0   0\n"
                      "P 1                  Magnetic symmetry below\n"));
  const auto& ph = Phase_Tables(1);
  EXPECT_EQ(ph.Space_Group.Number, 1);
  EXPECT_EQ(ph.Magnetic_Group_Lines, 1);
  EXPECT_EQ(ph.Mag_Symmetry_Below, 1);
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "P 1                  Magnetic symmetry below"));
  EXPECT_FALSE(has_line(lines, "! Time Reversal Operations on Crystal Space Group"));
}

TEST_F(PhaseHeader, HklFileOfAJbtThreePhase) {
  // The second line of the FILE_HKL file may name the group between a colon
  // and a semicolon; the file's name is the last word of the command.
  write_file("ref.hkl", "title\n Space group: P 21/c ; more\n 1 0 0 10.0 1.0\n");
  const std::string lines = "   0   0   0 0.0 0.0 1.0   3   0   0   0   0   0.0   0   0   0\nP 1\n" + pattern_block;
  Reading r = read_text(phase_job("Hkl\nCOMMANDS\nFILE_HKL 1 ref.hkl\nEND\n" + lines));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  EXPECT_EQ(Phase_Pattern_Tables(1, 1).Hkl_File_Name.trimmed(), "ref.hkl");
  EXPECT_EQ(Phase_Tables(1).Spg_Symbol.trimmed(), "P 21/c");
  EXPECT_EQ(Phase_Tables(1).Space_Group.Number, 14);

  // A file that cannot be opened stops the program through the stop box.
  std::string box;
  run_services::Set_Message_Sink({[](std::string_view) {}, [&](run_services::Box_Kind, std::string_view, std::string_view t) {
                                    box = std::string(t);
                                  }});
  struct Stopped {};
  runtime::Set_Exit_Handler([](int) { throw Stopped{}; });
  EXPECT_THROW(read_text(phase_job("Hkl\nCOMMANDS\nFILE_HKL 1 missing.hkl\nEND\n" + lines)), Stopped);
  runtime::Set_Exit_Handler({});
  run_services::Set_Message_Sink({});
  EXPECT_EQ(box, " => Error opening the file missing.hkl when checking space group");
}
