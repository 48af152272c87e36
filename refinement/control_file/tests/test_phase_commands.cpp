// The phase symmetry set-up after reading and the phase commands: the scan
// of the highest number, the partner vectors, DLIM, VARY/FIX/FIX_/SAME, the
// cell codewords of each crystal system and the per-atom steps.
#include "refinement/control_file/phase_commands.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using control_file::Interpret_Phase_Commands;
using control_file::Set_Phase_Symmetry;
using tables::Atom_Tables;
using tables::Job_Controls;
using tables::Phase_Parameters;
using tables::Phase_Tables;

namespace {

class PhaseCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
    make_job(1, "P 1", true);
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    text::FindFMT_Error_Code = 0;
  }
  // One phase in `npatt` patterns with group `sg`, Aut as given, no atoms.
  void make_job(int npatt, const char* sg, bool aut) {
    tables::Reset_Job_Data();
    tables::Run_Dimensions.NPATT = npatt;
    Job_Controls.Nph = 1;
    Job_Controls.Aut_Switch = aut;
    Job_Controls.Aut = aut ? 1 : 0;
    symmetry::Set_SpaceGroup(sg, Phase_Tables(1).Space_Group);
    Phase_Tables(1).Name = "Test phase";
    window.clear();
    text::FindFMT_Error_Code = 0;
  }
  // An atom of the phase (atoms numbered from 1).
  tables::Atom_Entry& atom(int j, const char* label, const char* typ, std::array<float, 3> x, int nt = 0) {
    Phase_Tables(1).Nat = std::max(Phase_Tables(1).Nat, j);
    auto& a = Atom_Tables(j);
    a.Label = label;
    a.Typ = typ;
    a.N_t = nt;
    a.Value[1] = x[0], a.Value[2] = x[1], a.Value[3] = x[2];
    a.Value[4] = 0.5f;
    return a;
  }
  void commands(std::initializer_list<const char*> lines) {
    auto& ph = Phase_Tables(1);
    ph.Command_Count = 0;
    for (const char* l : lines) ph.Command_Lines[static_cast<std::size_t>(++ph.Command_Count)] = l;
  }
  static float* cell_codes(int n = 1) { return &Phase_Parameters.Code(1, 6, n); }
  std::string window;
};

TEST_F(PhaseCommands, AutOffOnlyScansJoinsVectorsAndReadsNameLineDlim) {
  make_job(2, "P 4/m m m", false);
  auto& ph = Phase_Tables(1);
  ph.Name = "Phase DLIM 2 1.5 VARY xyz cell";
  ph.Nvk = 1;
  ph.Nvk_Opposites = "Y";
  auto& pl = tables::Phase_Line_Tables(1);
  pl.Vk[1] = {0.5f, 0.0f, 0.25f};
  pl.Vk_Code[1] = {1.0f, 0.0f, -0.5f};
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 5;
  cell_codes()[0] = 0.5f;
  auto& a = atom(1, "Fe", "FE", {0, 0, 0});
  a.Code[1] = 11.0f;
  a.Code[2] = 21.0f;
  Phase_Parameters.Code(1, 20, 2) = 91.0f;
  commands({"VARY b", "DLIM 1 0.7"});
  Set_Phase_Symmetry();
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 9);
  EXPECT_EQ(ph.Nvk, 2);
  EXPECT_TRUE(pl.Vectors_Doubled);
  EXPECT_EQ(pl.Vk[2], (std::array<float, 3>{-0.5f, -0.0f, -0.25f}));
  EXPECT_EQ(pl.Vk_Code[1], (std::array<float, 3>{1.0f, 0.0f, -0.5f}));
  EXPECT_EQ(pl.Vk_Code[2], (std::array<float, 3>{-1.0f, -0.0f, 0.5f}));
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 2).dlim, 1.5f);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).dlim, 0.0f);  // command lines not read
  EXPECT_EQ(cell_codes()[0], 0.5f);
  EXPECT_EQ(a.Code[1], 11.0f);  // no site constraint
  EXPECT_EQ(a.Code[4], 0.0f);
  EXPECT_EQ(math::Math_Tolerance, 1.0e-5f);
  // A second run in the same reading is refused, never renumbered.
  Set_Phase_Symmetry();
  EXPECT_EQ(text::FindFMT_Error_Code, 100);
  EXPECT_EQ(ph.Nvk, 2);
}

TEST_F(PhaseCommands, PartnerVectorsUnderAut) {
  auto& ph = Phase_Tables(1);
  ph.Nvk = 2;
  ph.Nvk_Opposites = "Y";
  auto& pl = tables::Phase_Line_Tables(1);
  pl.Vk[1] = {0.1f, 0.2f, 0.3f};
  pl.Vk_Code[1] = {1.0f, 0.00005f, -0.5f};
  pl.Vk_Code[2] = {41.0f, 0.0f, 0.0f};
  tables::Global_Parameters.Code(1, 1) = 31.0f;
  Set_Phase_Symmetry();
  // The scan found 4; L = 5, 6 for the two unnumbered codewords.
  EXPECT_EQ(pl.Vk_Code[1], (std::array<float, 3>{51.0f, 0.00005f, -60.5f}));
  EXPECT_EQ(pl.Vk_Code[3], (std::array<float, 3>{-51.0f, -0.00005f, 60.5f}));
  EXPECT_EQ(pl.Vk_Code[4], (std::array<float, 3>{-41.0f, -0.0f, -0.0f}));
  EXPECT_EQ(pl.Vk[3], (std::array<float, 3>{-0.1f, -0.2f, -0.3f}));
  EXPECT_EQ(ph.Nvk, 4);
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 6);
}

TEST_F(PhaseCommands, CellCodewordsByCrystalSystem) {
  const struct {
    int laue;
    const char* setting;
    std::array<float, 6> in, want;
  } cases[] = {
      // L is one above the highest number of the job (here of the cell).
      {1, "", {0.5f, 21, 0, 31, 0, 0}, {41, 21, 0, 31, 0, 0}},
      {2, "-c1", {41, 51, 61, 71, 81, 91}, {41, 51, 61, 0, 0, 91}},
      {2, "b1", {41, 51, 61, 71, 81, 91}, {41, 51, 61, 0, 81, 0}},
      {2, "a1", {41, 51, 61, 71, 81, 91}, {41, 51, 61, 71, 0, 0}},
      {3, "", {-3.0f, 51, 61, 71, 81, 91}, {101, 51, 61, 0, 0, 0}},
      {5, "", {41, 51, 61, 71, 81, 91}, {41, 41, 61, 0, 0, 0}},
      {7, "", {41, 51, 61, 0.5f, 81, 91}, {41, 41, 41, 101, 101, 101}},
      {12, "", {41, 51, 61, 71, 81, 91}, {41, 41, 61, 0, 0, 41}},
      {9, "", {0, 51, 61, 71, 81, 91}, {0, 0, 61, 0, 0, 0}},
      {14, "", {41, 51, 61, 71, 81, 91}, {41, 41, 41, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    make_job(1, "P 1", true);
    tables::Phase_Symmetry_Tables(1).Laue_Class_Number = c.laue;
    Phase_Tables(1).Space_Group.Setting_Choice = c.setting;
    std::copy(c.in.begin(), c.in.end(), cell_codes());
    tables::Global_Parameters.Code(1, 1) = 1.0f;  // keeps 0 the highest number in use
    Set_Phase_Symmetry();
    std::array<float, 6> got;
    std::copy(cell_codes(), cell_codes() + 6, got.begin());
    EXPECT_EQ(got, c.want) << c.laue << " " << c.setting;
  }
  // The work cell follows: hexagonal angles 90, 90, 120 and b = a.
  auto& w = tables::Working_Cell.Cell;
  make_job(1, "P 1", true);
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 10;
  w = {4.0f, 4.1f, 6.0f, 91.0f, 92.0f, 119.0f};
  Set_Phase_Symmetry();
  EXPECT_EQ(w, (std::array<float, 6>{4.0f, 4.0f, 6.0f, 90.0f, 90.0f, 120.0f}));
  // VARY cell with FIX cell: all six fixed; VARY cell alone frees them, the
  // length a numbered (10L + 1).
  make_job(2, "P 1", true);
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 1;
  Phase_Tables(1).Name = "Phase VARY cell FIX cell";
  std::fill(cell_codes(2), cell_codes(2) + 6, 1.0f);
  Set_Phase_Symmetry();
  EXPECT_EQ(cell_codes(1)[0], 0.0f);
  EXPECT_EQ(cell_codes(2)[5], 0.0f);
  make_job(2, "P 1", true);
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 1;
  commands({"VARY cell"});
  Set_Phase_Symmetry();
  EXPECT_EQ(cell_codes(1)[0], 11.0f);
  EXPECT_EQ(cell_codes(1)[1], 1.0f);
  EXPECT_EQ(cell_codes(2)[0], 21.0f);
}

TEST_F(PhaseCommands, DlimWordsAndTheirMessages) {
  make_job(2, "P 1", false);
  Phase_Tables(1).Name = "Phase DLIM 1 1.2 DLIM 2 0.9";
  Set_Phase_Symmetry();
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).dlim, 1.2f);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 2).dlim, 0.9f);
  EXPECT_NE(window.find(" => Values of n_pat and dlim:   1   1.200"), std::string::npos) << window;
  EXPECT_NE(window.find("Values of n_pat and dlim:   2   0.900"), std::string::npos);
  EXPECT_EQ(window.find("W A R N I N G"), std::string::npos);
  for (const char* name : {"Phase DLIM 1 x", "Phase DLIM 3 0.5", "Phase DLIM 0 0.5", "Phase DLIM", "Phase DLIM 1 NaN"}) {
    make_job(2, "P 1", false);
    Phase_Tables(1).Name = name;
    Set_Phase_Symmetry();
    EXPECT_NE(window.find("Values of n_pat and dlim:"), std::string::npos) << name;
    EXPECT_NE(window.find(" => W A R N I N G: Dlim not applied!"), std::string::npos) << name;
    for (int n = 1; n <= 2; ++n) EXPECT_EQ(tables::Phase_Pattern_Tables(1, n).dlim, 0.0f) << name;
  }
  // Command lines under Aut: every DLIM of the line.
  make_job(2, "P 1", true);
  commands({"  DLIM 2 0.8 DLIM 1 0.6", "dlim 1 0.3"});
  Set_Phase_Symmetry();
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 1).dlim, 0.6f);
  EXPECT_EQ(tables::Phase_Pattern_Tables(1, 2).dlim, 0.8f);
}

TEST_F(PhaseCommands, CommandWords) {
  using control_file::List_b;
  using control_file::List_x;
  using control_file::List_xyz;
  using control_file::List_z;
  commands({"vary xyz", "VARY XYZ"});
  auto s = Interpret_Phase_Commands(1);
  EXPECT_FALSE(s.Vary_xyz);
  commands({"VARY xyz_O1 xyz"});
  s = Interpret_Phase_Commands(1);
  EXPECT_FALSE(s.Vary_xyz);
  EXPECT_TRUE(s.in_vary(List_xyz, "O1"));
  commands({"VARY xyz xyz_O1 0.5"});
  s = Interpret_Phase_Commands(1);
  EXPECT_TRUE(s.Vary_xyz);
  EXPECT_EQ(s.Xyz_Multiplier, 1.0f);  // "xyz_O1" is no number
  commands({"VARY x_Nb1"});
  s = Interpret_Phase_Commands(1);
  EXPECT_TRUE(s.Vary_b);
  EXPECT_TRUE(s.in_vary(List_x, "Nb1"));
  commands({"VARY mxmymz 0.5"});
  s = Interpret_Phase_Commands(1);
  EXPECT_TRUE(s.Vary_mxmymz);
  EXPECT_EQ(s.Moment_Multiplier, 0.5f);
  commands({"VARY mxmymz", "VARY xyz 0.25"});
  s = Interpret_Phase_Commands(1);
  EXPECT_EQ(s.Moment_Multiplier, 1.0f);
  EXPECT_EQ(s.Xyz_Multiplier, 0.25f);
  commands({"VARY xyz NaN", "VARY mxmymz -Infinity"});
  s = Interpret_Phase_Commands(1);
  EXPECT_EQ(s.Xyz_Multiplier, 1.0f);
  EXPECT_EQ(s.Moment_Multiplier, 1.0f);
  commands({"VARY xyz_Fe12345 xyz_Fe1234 z_O3 xyz_Ab z_O4"});
  s = Interpret_Phase_Commands(1);
  EXPECT_EQ(s.Vary_Labels[List_xyz].size(), 3u);
  EXPECT_TRUE(s.in_vary(List_xyz, "Fe1234"));
  EXPECT_TRUE(s.in_vary(List_z, "O3"));
  EXPECT_TRUE(s.in_vary(List_z, "O4"));
  EXPECT_EQ(s.Vary_Labels[List_z].size(), 2u);  // z_ inside xyz_ does not count
  commands({"FIX xyz b_Fe1 cell", "FIX mxmymz"});
  s = Interpret_Phase_Commands(1);
  EXPECT_TRUE(s.Fix_xyz);
  EXPECT_FALSE(s.Fix_b);  // the first b is followed by "_"
  EXPECT_TRUE(s.Fix_cell);
  EXPECT_FALSE(s.Fix_mxmymz);
  EXPECT_TRUE(s.in_fix(List_b, "Fe1"));
}

TEST_F(PhaseCommands, NameLineParts) {
  const struct {
    const char* name;
    bool vary_xyz, vary_b, fix_xyz, fix_b, fix_mxmymz;
  } cases[] = {
      {"Phase FIX xyz VARY b", false, false, true, true, false},
      {"Phase VARY xyz b FIX mxmymz", true, true, false, false, true},
      {"FIXED phase b", false, false, false, true, false},
      {"Plain phase", false, false, false, false, false},
      {"Oxide VARY b", false, true, false, false, false},
  };
  for (const auto& c : cases) {
    Phase_Tables(1).Name = c.name;
    const auto s = Interpret_Phase_Commands(1);
    EXPECT_EQ(s.Vary_xyz, c.vary_xyz) << c.name;
    EXPECT_EQ(s.Vary_b, c.vary_b) << c.name;
    EXPECT_EQ(s.Fix_xyz, c.fix_xyz) << c.name;
    EXPECT_EQ(s.Fix_b, c.fix_b) << c.name;
    EXPECT_EQ(s.Fix_mxmymz, c.fix_mxmymz) << c.name;
  }
  Phase_Tables(1).Name = "Phase VARY xyz 0.5 mxmymz 2.0";
  const auto s = Interpret_Phase_Commands(1);
  EXPECT_EQ(s.Xyz_Multiplier, 0.5f);
  EXPECT_EQ(s.Moment_Multiplier, 2.0f);
}

TEST_F(PhaseCommands, SameAndFixSpecies) {
  Job_Controls.Maximum_Lcode = 7;
  // The keyword runs to column 9 (SAME) and 7 (FIX_).
  commands({"SAME_BISO Fe -0.5 Mn 0.3 Co", "FIX_SPC Fe   Ni"});
  const auto s = Interpret_Phase_Commands(1);
  EXPECT_EQ(s.Same_Numbers, (std::vector<int>{8, 9}));
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 9);
  EXPECT_EQ(std::string(Phase_Tables(1).Command_Lines[1].trimmed()), "SAME_BISO Fe  0.5 Mn 0.3 Co");
  ASSERT_EQ(s.Fix_Species.size(), 2u);
  EXPECT_TRUE(s.Fix_Species[1] == "Ni");

  // The atom steps: FIX_ zeroes all 64 codewords; SAME shares Biso and sets
  // it from a negative value; an unreadable value only shares.
  make_job(1, "P 1", true);
  auto& fe = atom(1, "Fe1", "Fe", {0.1f, 0.2f, 0.3f});
  auto& mn = atom(2, "Mn1", "Mn", {0.3f, 0.2f, 0.1f});
  auto& co = atom(3, "Co1", "Co", {0.6f, 0.2f, 0.1f});
  auto& ni = atom(4, "Ni1", "Ni", {0.7f, 0.2f, 0.1f});
  auto& zn = atom(5, "Zn1", "Zn", {0.8f, 0.2f, 0.1f});
  for (std::size_t k = 1; k <= 64; ++k) ni.Code[k] = 1.0f;
  fe.Code[4] = 0.0f;
  commands({"SAME_BISO Fe -0.8 Mn 0.3 Co x Zn -NaN", "FIX_SPC Ni"});
  Set_Phase_Symmetry();
  EXPECT_EQ(fe.Code[4], 11.0f);
  EXPECT_EQ(fe.Value[4], 0.8f);
  EXPECT_EQ(mn.Code[4], 21.0f);
  EXPECT_EQ(mn.Value[4], 0.5f);
  EXPECT_EQ(co.Code[4], 31.0f);
  EXPECT_EQ(co.Value[4], 0.5f);
  EXPECT_EQ(zn.Code[4], 41.0f);
  EXPECT_EQ(zn.Value[4], 0.5f);
  for (std::size_t k = 1; k <= 64; ++k) EXPECT_EQ(ni.Code[k], 0.0f) << k;
}

TEST_F(PhaseCommands, LabelListsStopAt48WithOneMessage) {
  // Lists grow over the lines of the phase.
  std::string l[3] = {"VARY", "VARY", "VARY"};
  for (int k = 1; k <= 50; ++k) l[(k - 1) / 17] += " x_A" + std::to_string(k);
  commands({l[0].c_str(), l[1].c_str(), l[2].c_str(), "VARY x_B1"});
  const auto s = Interpret_Phase_Commands(1);
  EXPECT_EQ(s.Vary_Labels[control_file::List_x].size(), 48u);
  EXPECT_TRUE(s.in_vary(control_file::List_x, "A48"));
  EXPECT_FALSE(s.in_vary(control_file::List_x, "A49"));
  const std::string msg = "phase  1: more than 48 labels in the VARY x_ list";
  EXPECT_NE(window.find(msg), std::string::npos) << window;
  EXPECT_EQ(window.find(msg), window.rfind(msg));
}

TEST_F(PhaseCommands, AtomSteps) {
  make_job(1, "P 4/m m m", true);
  Phase_Tables(1).Name = "Phase VARY xyz b FIX mxmymz";
  // A site 0,0,z: only z is free; x and y fixed whatever VARY asks.
  auto& a = atom(1, "Fe1", "Fe", {0, 0, 0.3f});
  // The same site again, same N_t: a mixed site takes the first's codes.
  auto& b = atom(2, "Co1", "Co", {0, 0, 0.3004f});
  // Same site, another N_t: treated on its own (moments fixed by FIX).
  auto& c = atom(3, "Mn1", "Mn", {0, 0, 0.3f}, 1);
  c.Code[6] = 51.0f;
  // N_t 3: VARY b numbers Biso, not the betas.
  auto& d = atom(4, "Ni1", "Ni", {0.1f, 0.2f, 0.3f}, 3);
  // Labels in the FIX lists win over VARY.
  auto& e = atom(5, "O1", "O", {0.5f, 0.5f, 0.1f});
  commands({"FIX z_O1"});
  Set_Phase_Symmetry();
  // The highest number in use is 5 (Mn1's moment); numbers in the order
  // met, x, y and z each taking one before the site fixes some (the
  // refinement codes close the gaps).
  EXPECT_EQ(a.Code[4], 61.0f);
  EXPECT_EQ(a.Code[1], 0.0f);
  EXPECT_EQ(a.Code[2], 0.0f);
  EXPECT_EQ(a.Code[3], 91.0f);
  EXPECT_EQ(b.Value[3], 0.3f);
  EXPECT_EQ(b.Code[3], 91.0f);
  EXPECT_EQ(b.Code[4], 61.0f);  // its own new Biso number (10) is dropped
  EXPECT_EQ(c.Code[4], 111.0f);
  EXPECT_EQ(c.Code[6], 0.0f);
  EXPECT_EQ(c.Code[3], 141.0f);
  EXPECT_EQ(d.Code[4], 151.0f);
  EXPECT_EQ(d.Code[13], 0.0f);
  EXPECT_EQ(d.Code[1], 161.0f);
  EXPECT_EQ(d.Code[3], 181.0f);
  EXPECT_EQ(e.Code[4], 191.0f);
  EXPECT_EQ(e.Code[1], 0.0f);
  EXPECT_EQ(e.Code[3], 0.0f);
  EXPECT_EQ(Job_Controls.Maximum_Lcode, 21);
}

// Atoms on one site share one B: Mg1's code 1.00 (a multiplier, no number
// yet) is numbered before Ni1 and Co1 take it, so that the numbering makes
// one parameter of it, not one per atom (Ni1's 0.00 became a second B that
// the run refined apart); each change is said and kept for the listing.
TEST_F(PhaseCommands, SharedSiteSharesOneNumberedB) {
  struct Case {
    float given, shared;
  };
  for (const Case k : {Case{1.0f, 11.0f}, Case{-0.5f, -10.5f}, Case{21.0f, 21.0f}}) {
    make_job(1, "P -3 m 1", true);
    auto& mg = atom(1, "Mg1", "Mg", {0, 0, 0});
    mg.Code[4] = k.given;
    auto& ni = atom(2, "Ni1", "Ni", {0, 0, 0});
    auto& co = atom(3, "Co1", "Co", {0, 0, 0});
    co.Code[4] = 0.0f;
    Set_Phase_Symmetry();
    EXPECT_EQ(mg.Code[4], k.shared) << k.given;
    EXPECT_EQ(ni.Code[4], k.shared) << k.given;
    EXPECT_EQ(co.Code[4], k.shared) << k.given;
    const auto& notes = Job_Controls.Shared_Site_Notes;
    ASSERT_EQ(notes.size(), k.given == k.shared ? 2u : 3u) << k.given;
    if (k.given != k.shared)
      EXPECT_EQ(notes[0], runtime::Format_Text("(a,f8.2,a,f8.2,a)", {" => Code of Biso of Mg1:", k.given, " ->", k.shared,
                                                                      " (a parameter shared with Ni1, on its site in phase 1)"}));
    EXPECT_EQ(notes.back(), runtime::Format_Text("(a,f8.2,a,f8.2,a)", {" => Code of Biso of Co1:", 0.0f, " ->", k.shared,
                                                                        " (the code of Ni1, on the same site in phase 1)"}));
    for (const auto& n : notes) EXPECT_NE(window.find(n.substr(4)), std::string::npos) << window;
  }
}

}  // namespace
