// The structure, profile and magnetic CIF files and the VESTA scenes on small
// fixtures of the run tables: the forms of the blocks, the records the
// crystallographer reads, and the mended faults (quotes, empty loops, rows
// with a missing value, block names, pattern 0, no phase, the profile file
// closed, the time-of-flight d-spacing, the names the scene imports). The
// files are left in the test output folder (cif_fixture_output/) for
// tests/data/check_cif_files.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/setup/phase_state.h"
#include "refinement/structure_exports/cif_files.h"
#include "refinement/structure_factors/modes/magnetic_mode_kernel.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/magnetic_moment_table.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace se = qv::structure_exports;

namespace {

// These are the global run arrays, shared by every test here. A test allocates the arrays its
// writer reads and fills them by element before the call.
auto& R = dimensions::Refinement_Arrays;
// The path ends in a slash, so file names are appended directly. rutile_job creates the folder, so
// it has to run before a test writes here.
const std::string Dir = std::string(QV_TEST_OUTPUT_DIR) + "/cif_fixture_output/";

// getline takes off only the line end. Trailing blanks stay in the strings, and the whole-line
// checks compare them too. A file that cannot be opened gives an empty vector.
std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> v;
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}
// The whole line must match, so an expected text has to carry the padding and final blank of its
// record, as in "data_Rutile ".
bool has(const std::vector<std::string>& v, const std::string& line) {
  return std::find(v.begin(), v.end(), line) != v.end();
}
// rfind with position 0 can match only at the start of a line, so this is a prefix test and not a
// search within the line.
bool has_prefix(const std::vector<std::string>& v, const std::string& p) {
  return std::any_of(v.begin(), v.end(), [&](const std::string& l) { return l.rfind(p, 0) == 0; });
}
std::string line_with(const std::vector<std::string>& v, const std::string& p) {
  for (const auto& l : v)
    if (l.rfind(p, 0) == 0) return l;
  return "<none>";
}
// Counts whole equal lines, so "data_rutile_data_2" does not count as "data_rutile_data".
int count_of(const std::vector<std::string>& v, const std::string& line) {
  return static_cast<int>(std::count(v.begin(), v.end(), line));
}

// One atom as the run tables hold it. occ is not the fraction of the site filled but that fraction
// times mult over the number of operators: 0.125 on a site of 2 among 16 operators is a full site.
// species is the row of the pattern's scattering table.
struct Atom_Spec {
  const char* label;
  const char* typ;
  float x, y, z, b, occ;
  int nt, mult, species;
};

// Phase p: name, group, cell, atoms; the species of the atoms in pattern 1.
void phase(int p, const char* name, const char* group, std::array<float, 6> c, int laue,
           std::vector<Atom_Spec> atoms, int offset) {
  auto& ph = tables::Phase_Tables(p);
  ph.Name = name;
  symmetry::Set_SpaceGroup(group, ph.Space_Group);
  ph.Nat = static_cast<int>(atoms.size());
  tables::Phase_Symmetry_Tables(p).Laue_Class_Number = laue;
  // The cell has to be set before the loop below, which copies its computed Volume into the volume
  // records.
  cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, tables::Phase_Cell[static_cast<std::size_t>(p)], "A");
  // Slots 1 to 3 get the same cell and volume, so a test may write any of the three patterns
  // without filling more.
  for (int n = 1; n <= 3; ++n) {
    tables::Cycle_Cell_Tables.Stored_Cell(p, n) = c;
    tables::Cycle_Cell_Tables.Volume_Record(p, n) = {tables::Phase_Cell[static_cast<std::size_t>(p)].Volume, 1.0e-4f, 0};
  }
  setup::Phase_Setup[static_cast<std::size_t>(p)].First_Site_Factor = 1.0f;
  // Atoms of all phases share one running list. offset is the number of atoms in the phases
  // before: the rutile phase fills 1 and 2, so a second phase passes 2 and fills 3 onwards. A
  // wrong offset overwrites another phase's atoms.
  int j = offset;
  for (const auto& a : atoms) {
    ++j;
    auto& e = tables::Atom_Tables(j);
    e.Label = a.label;
    e.Typ = a.typ;
    // Value slots 1 to 3 are the coordinates, 4 is B and 5 the occupancy. Number uses the same
    // slots for the refined parameter numbers.
    e.Value[1] = a.x;
    e.Value[2] = a.y;
    e.Value[3] = a.z;
    e.Value[4] = a.b;
    e.Value[5] = a.occ;
    e.N_t = a.nt;
    tables::Atom_Multiplicity[static_cast<std::size_t>(j)] = a.mult;
    for (int n = 1; n <= 3; ++n) tables::Scattering_Tables.Atom_Species(j, n) = a.species;
  }
}

// A one-phase rutile job, neutrons at 1.5943 A, from 10 degrees with a zero
// of -0.05; b and x(O) refined.
void rutile_job(int npatt = 1) {
  // The reset comes first so that the values set below stand. Tests that change the fixture do so
  // after calling rutile_job.
  tables::Reset_Job_Data();
  tables::Run_Dimensions.NPATT = npatt;
  tables::Job_Controls.Nph = 1;
  tables::Job_Controls.Cry = 0;
  tables::Control_File_Head.Title = "COMMENT LINE";
  tables::Run_File_Names.File_Code() = Dir + "job";
  phase(1, "Rutile TiO2", "P 42/m n m", {4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, 5,
        {{"Ti", "TI", 0, 0, 0, 0.45f, 0.125f, 0, 2, 1}, {"O", "O", 0.3048f, 0.3048f, 0, 0.6f, 0.25f, 0, 4, 2}}, 0);
  // Three patterns are filled whatever npatt is, so that cases with two or three patterns find
  // complete tables.
  for (int n = 1; n <= 3; ++n) {
    auto& P = tables::Pattern_Tables(n);
    P.Job = 1;
    P.Uni = 0;
    P.Lambda1 = 1.5943f;
    P.Thmin = 10.0f;
    P.Step = 0.05f;
    P.Thmax = 150.0f;
    // This agrees with the range and step: (150 - 10) / 0.05 + 1 = 2801.
    P.Npts = 2801;
    tables::Global_Parameters.Value(1, n) = -0.05f;
    tables::Phase_Pattern_Tables(1, n).Jtyp = 1;
    auto& s1 = tables::Scattering_Tables(1, n);
    s1.Name = "TI";
    s1.Real1 = -0.3438f;
    auto& s2 = tables::Scattering_Tables(2, n);
    s2.Name = "O";
    s2.Real1 = 0.5803f;
    // Element 0 is a filler. The printed form-factor record starts at element 1, so oxygen reads
    // 3.04850, 13.27710, 2.28680.
    s2.Coeff = {0, 3.0485f, 13.2771f, 2.2868f, 5.7011f, 1.5463f, 0.3239f, 0.867f, 32.9089f, 0.2508f};
    s1.Coeff = {0, 9.7595f, 7.8508f, 8.6708f, 0.5f, 1.2f, 35.6f, 1.1f, 116.1f, 1.28f};
    tables::Pattern_Statistics[static_cast<std::size_t>(n)].A.Rp = 5.25f;
  }
  // VALX holds the refined values and SVALX their sigmas, both indexed by parameter number. Eight
  // places cover the numbers 1 to 4 that the tests hand out.
  R.VALX.allocate({8}, 0);
  R.SVALX.allocate({8}, 0);
  // Slots 6 to 8 are a, b, c and 9 to 11 the angles. a and b share parameter 1, so both print with
  // its sigma, 4.59370(11). c has no number and prints bare.
  tables::Phase_Parameters.Number(1, 6, 1) = 1;
  tables::Phase_Parameters.Number(1, 7, 1) = 1;
  R.VALX(1) = 4.5937f;
  R.SVALX(1) = 0.00011f;
  // Only x of oxygen is numbered. y has the same value but prints as 0.30480 without a sigma,
  // which shows that sigmas follow the numbers and not the values.
  tables::Atom_Tables(2).Number[1] = 2;
  R.VALX(2) = 0.3048f;
  R.SVALX(2) = 0.0004f;
  std::filesystem::create_directories(Dir);
}

TEST(StructureCif, PowderNeutronBlockHoldsTheRefinedStructure) {
  rutile_job();
  se::Write_Structure_CIF(1, 0, Dir + "rutile_cw.cif");
  const auto v = lines_of(Dir + "rutile_cw.cif");
  EXPECT_TRUE(has(v, "; 'ENT LINE'"));                 // COMM taken off in a one-pattern job
  EXPECT_TRUE(has(v, "data_Rutile "));                  // the first word and its blank
  EXPECT_TRUE(has(v, "_diffrn_radiation_wavelength           1.59430"));
  EXPECT_TRUE(has(v, "_pd_meas_2theta_range_min         10.00000"));
  // The corrected start is the measured one less the zero: 10.00 - (-0.05) = 10.05. The measured
  // minimum above stays at 10.00.
  EXPECT_TRUE(has(v, "_pd_proc_2theta_range_min" + std::string(15, ' ') + "10.0500"));
  EXPECT_TRUE(has(v, "_pd_meas_number_of_points         2801"));
  EXPECT_TRUE(has(v, "_cell_length_a                       4.59370(11)"));
  EXPECT_TRUE(has(v, "_cell_length_b                       4.59370(11)"));  // its own number
  // c is not refined, so no bracket follows it.
  EXPECT_TRUE(has(v, "_cell_length_c                       2.95870"));
  EXPECT_TRUE(has(v, "TI    -0.34380 V.F._Sears_Neutron_News_3_26_(1992)"));
  // occupancy 0.125 on a site of 2 in 16 operators is one per site; U = B/8pi^2.
  EXPECT_TRUE(has(v, " Ti  0.00000  0.00000  0.00000  0.00570  1.00000 Uiso Ti    ")) << line_with(v, " Ti");
  // Occupancy 0.25 x 16 / 4 = 1, and U = 0.6 / 78.957 = 0.0076. The refined x takes its sigma
  // 0.0004 as (4).
  EXPECT_TRUE(has(v, " O  0.3048(4)  0.30480  0.00000  0.00760  1.00000 Uiso O     ")) << line_with(v, " O ");
  EXPECT_EQ(count_of(v, "'x,y,z'"), 1);
  EXPECT_TRUE(has(v, "'-y+1/2,x+1/2,z+1/2'"));
  EXPECT_TRUE(has(v, "# 6. POWDER SPECIMEN AND CRYSTAL DATA"));
  EXPECT_FALSE(has_prefix(v, "loop_\n    _atom_site_aniso_label"));
  // The trailer must be the very last line and ends in a blank, which the length check below also
  // counts.
  EXPECT_EQ(v.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
  EXPECT_EQ(v.back().size(), 35u);
}

TEST(StructureCif, RadiationAndFormRecordsByKind) {
  // One row for each kind of radiation or experiment. The fields are copied into the job and
  // pattern tables, and npatt is both the number of patterns and the pattern written.
  struct Case {
    const char* file;
    int jtyp, ilo, uni, cry, intf, npatt;
    // The present texts must equal whole lines. The absent texts are prefixes, so a forbidden item
    // is caught whatever value follows it.
    std::vector<std::string> present, absent;
  } cases[] = {
      {"lab_xray.cif", 0, 0, 0, 0, 0, 1, {"_diffrn_radiation_type     'X-ray' ", "_pd_proc_wavelength                    1.594300"},
       {"_diffrn_radiation_wavelength      "}},
      {"synchrotron.cif", 2, 3, 0, 0, 0, 1,
       {"_diffrn_source          'Synchrotron' ", "_diffrn_radiation_type  ?  # Put here the name of the beam-line and site ",
        "_diffrn_radiation_wavelength           1.59430"}, {}},
      {"electrons.cif", 4, 0, 0, 0, 0, 1, {"_diffrn_radiation_type           'Electrons' "}, {}},
      {"tof.cif", 1, 0, 1, 0, 0, 1,
       {"_diffrn_source           'spallation source'", "_pd_meas_2theta_fixed             0.0000"},
       {"_pd_proc_2theta_range_min          ", "_diffrn_radiation_wavelength      "}},
      {"single_crystal.cif", 1, 0, 0, 1, 0, 1,
       {"# 6. CRYSTAL DATA", "_computing_data_reduction            'VENOKAL (Tlvx-v.1)'"},
       {"_pd_proc_ls_prof_R_factor          ", "_pd_meas_number_of_points         "}},
      {"integrated_powder.cif", 1, 0, 0, 0, 1, 1, {"# 6. CRYSTAL DATA"}, {"_pd_meas_2theta_range_min         "}},
      // Two patterns: the title from its fifth character whatever it holds.
      {"second_of_two.cif", 1, 0, 0, 0, 0, 2, {"; 'ENT LINE'"}, {}},
  };
  for (const auto& c : cases) {
    // The job is rebuilt for each row, so that no setting of the row before carries over.
    rutile_job(c.npatt);
    // Both titles leave "ENT LINE" after their first four characters. With one pattern the text
    // dropped is COMM; with two, any four characters go, here "Titl".
    tables::Control_File_Head.Title = c.npatt > 1 ? "TitlENT LINE" : "COMMENT LINE";
    tables::Job_Controls.Cry = c.cry;
    auto& P = tables::Pattern_Tables(c.npatt);
    P.Ilo = c.ilo;
    P.Uni = c.uni;
    P.Int = c.intf;
    tables::Phase_Pattern_Tables(1, c.npatt).Jtyp = c.jtyp;
    se::Write_Structure_CIF(1, c.npatt, Dir + c.file);
    const auto v = lines_of(Dir + c.file);
    for (const auto& l : c.present) EXPECT_TRUE(has(v, l)) << c.file << ": " << l;
    for (const auto& l : c.absent) EXPECT_FALSE(has_prefix(v, l)) << c.file << ": " << l;
    // For Jtyp 0 and 2 the oxygen record holds the form-factor coefficients, where the neutron
    // cases print the scattering length.
    if (c.jtyp == 0 || c.jtyp == 2)
      EXPECT_TRUE(has_prefix(v, "O      3.04850  13.27710   2.28680")) << c.file;
  }
}

TEST(StructureCif, BlocksOfSeveralPhasesAndTheirSpecialAtoms) {
  rutile_job();
  // Set after rutile_job, which puts Nph back to 1.
  tables::Job_Controls.Nph = 3;
  // A hexagonal phase with a refined a (its angles carry numbers too), MULT
  // atoms labelled Co1 and O12, an N_t 5 atom and an anisotropic one.
  phase(2, "Rutile second", "P 63/m m c", {3.1f, 3.1f, 5.0f, 90, 90, 120}, 12,
        {{"Co1", "MULT", 1.0f / 3, 2.0f / 3, 0.25f, 0.5f, 1.0f / 12, 0, 2, 1},
         {"O12", "MULT", 0, 0, 0, 0.5f, 1.0f / 12, 5, 2, 2},
         {"Fe1", "FE", 0, 0, 0.5f, 0.5f, 1.0f / 12, 2, 2, 0},
         {"Xx1", "O", 0, 0, 0.1f, 0.5f, 1.0f / 12, 7, 2, 2}},
        2);
  tables::Phase_Tables(2).Atom_Term_Level = 1;
  // Atoms 3 to 6 are those of phase 2. All four get anisotropic terms, so N_t alone decides which
  // of them enters the anisotropic loop.
  for (int j = 3; j <= 6; ++j) {
    tables::Atom_Tables(j).Value[13] = 0.01f;
    tables::Atom_Tables(j).Value[14] = 0.01f;
    tables::Atom_Tables(j).Value[15] = 0.004f;
  }
  // Only a has a number, yet b is expected with the same value and sigma. The 3.1002 comes from
  // VALX(3), not from the 3.1 of the cell.
  tables::Phase_Parameters.Number(2, 6, 1) = 3;
  // The three angles share parameter 4, with value 91.0 and sigma 0.5. The block must still show
  // 90 and 120 with no bracket, so a number on a hexagonal angle is not used.
  for (int s = 9; s <= 11; ++s) tables::Phase_Parameters.Number(2, s, 1) = 4;
  R.VALX(3) = 3.1002f;
  R.SVALX(3) = 0.0003f;
  R.VALX(4) = 91.0f;
  R.SVALX(4) = 0.5f;
  // The offset 6 is the 2 rutile atoms plus the 4 of phase 2. The name of blanks has no first word
  // to build a block name from.
  phase(3, "  ", "P 1", {3, 4, 5, 90, 90, 90}, 1, {}, 6);  // no name, no atoms
  tables::Phase_Pattern_Tables(2, 1).Jtyp = 1;
  tables::Phase_Pattern_Tables(3, 1).Jtyp = 1;
  // The first argument is how many phases to write: one call gives all three blocks in one file.
  se::Write_Structure_CIF(3, 1, Dir + "three_phases.cif");
  const auto v = lines_of(Dir + "three_phases.cif");
  EXPECT_TRUE(has(v, "data_Rutile "));
  EXPECT_TRUE(has(v, "data_Rutile_2"));  // the repeated word gets the phase number
  EXPECT_TRUE(has(v, "data_phase_3"));   // no word: the phase number
  // Each block lists its own species: O in both the first and the second.
  EXPECT_EQ(std::count_if(v.begin(), v.end(), [](const std::string& l) { return l.rfind("O      0.58030", 0) == 0; }), 2);
  EXPECT_TRUE(has(v, "_cell_length_a                       3.1002(3)"));
  EXPECT_TRUE(has(v, "_cell_length_b                       3.1002(3)"));
  EXPECT_TRUE(has(v, "_cell_angle_alpha                    90.0000"));
  EXPECT_TRUE(has(v, "_cell_angle_gamma                    120.000"));
  // The type MULT names no element, so Co is taken from the label Co1 without its digit. The
  // numbers are U = 0.5 / 78.957 = 0.00633 and occupancy (1/12) x 24 / 2 = 1.
  EXPECT_TRUE(has_prefix(v, " Co1  0.33333  0.66667  0.25000  0.00633  1.00000 Uiso Co    "));
  EXPECT_TRUE(has_prefix(v, " O12 ")) ;
  // The N_t 5 atom is marked Uani in the site loop although it has no row in the anisotropic loop,
  // as the counts below check.
  EXPECT_TRUE(line_with(v, " O12 ").find(" Uani O     ") != std::string::npos) << line_with(v, " O12 ");
  // N_t 7 gives no displacement value. A "?" must stand in its place, or the row would be one
  // value short and the loop would shift.
  EXPECT_TRUE(line_with(v, " Xx1 ").find(" ? ") != std::string::npos) << line_with(v, " Xx1 ");  // a value in its place
  // The anisotropic loop: Fe1 (N_t 2) only, not the N_t 5 atom.
  EXPECT_TRUE(has_prefix(v, " Fe1  0.0"));
  int fe = 0, o12 = 0;
  for (const auto& l : v) {
    fe += l.rfind(" Fe1 ", 0) == 0;
    o12 += l.rfind(" O12 ", 0) == 0;
  }
  EXPECT_EQ(fe, 2);  // Fe1 in both loops, O12 in the site loop only
  EXPECT_EQ(o12, 1);
  // The third phase writes no loops without rows.
  int site_loops = 0;
  // Counts the heading of the site loop, which comes once for each phase with atoms: phases 1 and
  // 2.
  for (const auto& l : v) site_loops += l == "    _atom_site_label";
  EXPECT_EQ(site_loops, 2);
}

TEST(StructureCif, NoPhaseGivesTheGlobalBlockAndTheTrailer) {
  rutile_job();
  se::Write_Structure_CIF(0, 1, Dir + "no_phase.cif");
  const auto v = lines_of(Dir + "no_phase.cif");
  EXPECT_TRUE(has(v, " data_global"));
  // The global block name starts with a blank, so this prefix finds phase blocks only.
  EXPECT_FALSE(has_prefix(v, "data_"));
  EXPECT_EQ(v.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

TEST(CifFiles, AFileThatCannotBeOpenedStopsTheRunNamingIt) {
  rutile_job();
  const std::string bad = Dir + "no/such/dir/x.cif";
  // Outcome_Of runs the call and reports how it ended: the status, the text of the message box and
  // the text sent to the window. The structure CIF stops the run with status 1 and names the file
  // in the box.
  const auto got = run_services_test::Outcome_Of([&] { se::Write_Structure_CIF(1, 1, bad); });
  EXPECT_EQ(got.status, 1);
  EXPECT_NE(got.box.find(bad), std::string::npos) << got.box;
  const auto vesta = run_services_test::Outcome_Of([&] {
    // The scene takes its path from File_Code and not from an argument, so the unreachable folder
    // is put there. The next rutile_job sets it again.
    tables::Run_File_Names.File_Code() = Dir + "no/such/dir/job";
    se::Write_Vesta_Scene_All();
  });
  EXPECT_EQ(vesta.status, 0);  // the run goes on
  EXPECT_NE(vesta.window.find("no/such/dir/job.vesta"), std::string::npos) << vesta.window;
}

// ---- The profile CIF ----

void profile_job(int uni, int npts) {
  // Builds on the rutile job, so patterns 2 and 3 stay filled, but the point arrays below have
  // room for pattern 1 only. In these tests uni is 0 for angles, 1 for time of flight and 2 for
  // energy.
  rutile_job();
  auto& P = tables::Pattern_Tables(1);
  P.Uni = uni;
  P.Npts = npts;
  // The profile block takes its name from this entry: "data_rutile_data".
  tables::Run_File_Names.Data_File_Name[1] = "rutile_data";
  R.TXV.allocate({npts, 1});
  R.Y.allocate({npts, 1});
  R.VAR.allocate({npts, 1});
  R.YC.allocate({npts, 1});
  R.BK.allocate({npts, 1});
  for (int i = 1; i <= npts; ++i) {
    // Point i lies at 9 + 0.5(i - 1), so point 2 is at 9.5 and point 8 at 12.5.
    R.TXV(i, 1) = 9.0f + 0.5f * static_cast<float>(i - 1);
    R.Y(i, 1) = 100.0f + static_cast<float>(i);
    // The variance equals the intensity, so the printed sigma is its root: at point 2, 102 with
    // sqrt(102) = 10.1 gives 102(10).
    R.VAR(i, 1) = 100.0f + static_cast<float>(i);
    R.YC(i, 1) = 99.0f + static_cast<float>(i);
    R.BK(i, 1) = 10.0f;
  }
}

TEST(ProfileCif, PointsSkipExcludedRegionsAndReflectionsDecodeTheirCodes) {
  profile_job(0, 10);
  auto& P = tables::Pattern_Tables(1);
  // Both ends of the region are excluded: points 3 to 7, from 10.0 to 12.0, go out. Of the ten
  // points 1, 2, 8, 9 and 10 remain, the 5 expected below.
  P.Nex = 1;
  P.LowT[1] = 10.0f;
  P.HighT[1] = 12.0f;
  // Takes away the fixture's zero of -0.05, so the written abscissae equal TXV.
  tables::Global_Parameters.Value(1, 1) = 0.0f;
  P.Thmin = 9.0f;
  // The range now holds the reflections at 30.0 and 45.31, far beyond the last point at 13.5.
  P.Thmax = 60.0f;
  // A cubic phase 1 (a = 4) and a phase 10 with a propagation vector.
  phase(1, "Cubic", "P m -3 m", {4, 4, 4, 90, 90, 90}, 14, {}, 0);
  phase(10, "Modulated", "P m -3 m", {4, 4, 4, 90, 90, 90}, 14, {}, 0);
  tables::Phase_Tables(10).Nvk = 1;
  tables::Phase_Line_Tables(10).Vk[1] = {0.5f, 0, 0};
  // The reflection list runs phase after phase: rows 1 and 2 belong to phase 1, row 3 to phase 10.
  tables::Phase_Pattern_Tables(1, 1).Nref = 2;
  tables::Phase_Pattern_Tables(10, 1).Nref = 1;
  R.IREFS.allocate({3, 1});
  R.REFS.allocate({3, 6, 1});
  R.MLT.allocate({3, 1});
  R.FOBS.allocate({3, 1});
  R.FF.allocate({3, 1});
  R.FHASEN.allocate({3, 1});
  R.IHKL.allocate({3, 1});
  // Packs phase and indices into one int. Each index is shifted by 128 into its own byte, so it
  // must lie in -128 to 127. Phases up to 8 are stored positive, later ones as the negative of q -
  // 8. For example code(1, 2, 0, 0) = 134217728 + 8552576 = 142770304, and phase 10 with 1 0 0
  // gives -(268435456 + 8487040) = -276922496.
  auto code = [](int q, int h, int k, int l) {
    const int a = ((h + 128) << 16) + ((k + 128) << 8) + (l + 128);
    return q <= 8 ? q * (1 << 27) + a : -((q - 8) * (1 << 27) + a);
  };
  R.IREFS(1, 1) = code(1, 2, 0, 0);
  // Column 2 of REFS is the position of the reflection, the value compared with the excluded
  // region.
  R.REFS(1, 2, 1) = 45.31f;
  R.IREFS(2, 1) = code(1, 1, 0, 0);
  R.REFS(2, 2, 1) = 11.0f;  // inside the excluded region: skipped
  R.IREFS(3, 1) = code(10, 1, 0, 0);
  R.REFS(3, 2, 1) = 30.0f;
  // Ties this reflection to propagation vector 1: h = 1 + 0.5 = 1.5, so the row prints 1.50 0.00
  // 0.00 and d = 4 / 1.5 = 2.66667.
  R.IHKL(3, 1) = 1;
  for (int r = 1; r <= 3; ++r) {
    R.MLT(r, 1) = 6;
    R.FOBS(r, 1) = 12.5f;
    R.FF(r, 1) = 12.25f;
  }
  // Block names already given are remembered from call to call. They are forgotten here so that an
  // earlier test cannot turn data_rutile_data into data_rutile_data_2.
  se::Reset_Profile_CIF_Names();
  se::Write_Profile_CIF(Dir + "profile.cif", 1);
  EXPECT_EQ(runtime::Unit_Of_File(Dir + "profile.cif"), -1);  // closed at the end of the call
  const auto v = lines_of(Dir + "profile.cif");
  EXPECT_TRUE(has(v, "data_rutile_data"));
  EXPECT_TRUE(has(v, "# Powder diffraction pattern number   1"));
  EXPECT_TRUE(has(v, "_diffrn_radiation_probe                neutrons "));
  // Points at 9, 9.5, then 12.5 (10.0 to 12.0 skipped, numbers keep counting).
  EXPECT_TRUE(has_prefix(v, "     2     9.5000     102(10)"));
  EXPECT_FALSE(has_prefix(v, "     3 "));
  EXPECT_FALSE(has_prefix(v, "     7 "));
  EXPECT_TRUE(has_prefix(v, "     8    12.5000"));
  // A point record has a fixed length of 132 characters, trailing blanks included.
  EXPECT_EQ(line_with(v, "     8    12.5000").size(), 132u);
  EXPECT_TRUE(has(v, "_pd_proc_number_of_points      5"));
  // The 6 is the multiplicity, the 1 the phase, and d = 4 / 2 = 2 for the 2 0 0 reflection of the
  // cubic cell.
  EXPECT_TRUE(has(v, "   2   0   0  6  1  o         12.5000       12.2500    0.00   2.00000"));
  EXPECT_FALSE(has_prefix(v, "   1   0   0  6  1"));
  EXPECT_TRUE(has(v, "   1.50   0.00   0.00  6 10  o         12.5000       12.2500    0.00   2.66667"));
  // Written again in the same run: appended.
  se::Write_Profile_CIF(Dir + "profile.cif", 1);
  EXPECT_EQ(count_of(lines_of(Dir + "profile.cif"), "data_rutile_data"), 1);
  EXPECT_EQ(count_of(lines_of(Dir + "profile.cif"), "data_rutile_data_2"), 1);  // a block name of its own
  // Pattern 0 reads pattern 1 and keeps its own texts.
  se::Write_Profile_CIF(Dir + "profile_p0.cif", 0);
  const auto w = lines_of(Dir + "profile_p0.cif");
  EXPECT_TRUE(has(w, "data_profile"));
  EXPECT_TRUE(has(w, "# Powder diffraction pattern number   0"));
  EXPECT_TRUE(has(w, "_pd_proc_number_of_points      5"));
}

TEST(ProfileCif, TimeOfFlightAndEnergyAbscissae) {
  profile_job(1, 3);
  auto& P = tables::Pattern_Tables(1);
  tables::Global_Parameters.Value(1, 1) = 5.0f;
  tables::IRF_Tables(1).Zero_i = 1.0f;  // t0
  P.Total_Dtt1 = 1000.0f;
  P.Total_Dtt2 = 0.0f;
  // The zero 5 and t0 = 1 are both taken off before d is solved: (2006 - 5 - 1) / 1000 = 2.
  R.TXV(1, 1) = 2006.0f;  // d = 2
  P.Total_Dtt2 = 0.0f;
  se::Write_Profile_CIF(Dir + "tof.cif", 1);
  auto v = lines_of(Dir + "tof.cif");
  EXPECT_EQ(count_of(v, "_pd_proc_d_spacing "), 1);  // the loop's name, no bare item
  EXPECT_FALSE(has_prefix(v, "_diffrn_radiation_wavelength"));
  EXPECT_TRUE(has_prefix(v, "     1     2.0000"));
  // With Dtt2: 1000 d + 10 d^2 = 2000 at d = 1.96152.
  P.Total_Dtt2 = 10.0f;
  se::Reset_Profile_CIF_Names();
  se::Write_Profile_CIF(Dir + "tof.cif", 1);
  v = lines_of(Dir + "tof.cif");
  EXPECT_TRUE(has_prefix(v, "     1     1.9615")) << line_with(v, "     1 ");
  // Energy dispersive: the whole energy, then the intensity part.
  profile_job(2, 2);
  tables::Global_Parameters.Value(1, 1) = 0.0f;
  R.TXV(1, 1) = 123.456f;
  se::Write_Profile_CIF(Dir + "energy.cif", 1);
  v = lines_of(Dir + "energy.cif");
  // The energy is printed multiplied by 1000, 123.456 as 123456.0000. This wider number needs its
  // own layout, or it would run into the intensity 101(10).
  EXPECT_TRUE(has_prefix(v, "     1       123456.0000  101(10)")) << line_with(v, "     1 ");
}

// ---- The magnetic CIF ----

// A centrosymmetric group of 4 reduced operators with two centrings (16
// operators in all): operators 1-4, their inverses 5-8, then the centred
// copies 9-16; one time inversion of exactly 0.
magnetic::Magnetic_Space_Group_Type centred_group() {
  magnetic::Magnetic_Space_Group_Type g;
  g.BNS_Number = "65.489";
  g.BNS_Symbol = "C m' m' m";
  g.Parent_Number = 65;
  g.Parent_Symbol = "C m m m";
  g.Transform_From_Parent = "a,b,c;0,0,0";
  g.Transform_To_Standard = "a,b,c;0,0,0";
  // The counts have to agree with the lists filled below: 4 reduced operators x 2 for the centre x
  // 2 centrings = 16.
  g.Centring_Count = 2;
  g.Centre_Code = 2;
  g.Reduced_Count = 4;
  g.Multiplicity = 16;
  // The operators are diagonal, so three signs give each rotation. The inverse is made below by
  // multiplying them by -1.
  const int rot[4][3] = {{1, 1, 1}, {-1, -1, 1}, {-1, 1, -1}, {1, -1, -1}};
  // The texts follow the order of the operators, first index for the inversion and second for the
  // reduced operator. Changing one table without the other would pair a rotation with the wrong
  // text.
  const char* xyz[2][4] = {{"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"}, {"-x,-y,-z", "x,y,-z", "x,-y,z", "-x,y,z"}};
  const char* centred[2][4] = {{"x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z", "-x+1/2,y+1/2,-z", "x+1/2,-y+1/2,-z"},
                               {"-x+1/2,-y+1/2,-z", "x+1/2,y+1/2,-z", "x+1/2,-y+1/2,z", "-x+1/2,y+1/2,z"}};
  // The inverse and the centred copies take the value of their reduced operator. The 0 therefore
  // stands on operators 4 and 8, and both must print as -1.
  const float theta[4] = {1, 1, -1, 0};
  for (int c = 0; c < 2; ++c)
    for (int inv = 0; inv < 2; ++inv)
      for (int i = 0; i < 4; ++i) {
        symmetry::Symmetry_Operator_Type op;
        const int s = inv ? -1 : 1;
        op.Rotation = math3d::Matrix3<int>::from_rows(
            {{s * rot[i][0], 0, 0}, {0, s * rot[i][1], 0}, {0, 0, s * rot[i][2]}});
        const std::string t = c == 0 ? xyz[inv][i] : centred[inv][i];
        // The centred copies carry the shift in Translation as well as in their text.
        if (c == 1) op.Translation = {0.5f, 0.5f, 0};
        g.Operators.push_back(op);
        g.Operator_Text.emplace_back(t);
        magnetic::Magnetic_Operator_Type m;
        m.Phase = theta[i];
        // Operators, Operator_Text and Magnetic_Operators are parallel lists, so each pass must
        // add one entry to all three.
        g.Magnetic_Operators.push_back(m);
      }
  return g;
}

TEST(MagneticCif, OperationsCentringsSitesAndMoments) {
  rutile_job();
  auto& ph = tables::Phase_Tables(1);
  phase(1, "Dy phase", "C m m m", {5, 6, 7, 90, 90, 90}, 3,
        {{"Dy1", "JDY3", 0, 0, 0, 0.3f, 0.24975f, 1, 4, 1}, {"O1", "O", 0, 0.5f, 0.5f, 0.5f, 0.25f, 0, 4, 2}}, 0);
  ph.Jbt = 10;
  ph.Isy = 2;
  auto& dy = tables::Atom_Tables(1);
  // Value slots 6 to 8 hold the moment components. Only slot 8 is numbered, so -2.25(3) is the one
  // component printed with a sigma.
  dy.Value[6] = 1.5f;
  dy.Value[7] = 0.0f;
  dy.Value[8] = -2.25f;
  dy.Number[8] = 3;
  R.VALX(3) = -2.25f;
  R.SVALX(3) = 0.03f;
  const auto g = centred_group();
  ASSERT_TRUE(modes::Set_Phase_Magnetic_Group(1, &g));
  se::Write_Phase_MCIF(Dir + "centred.mcif", 1, 1);
  const auto v = lines_of(Dir + "centred.mcif");
  EXPECT_TRUE(has(v, "data_Dy"));
  // The blanks of the symbol "C m' m' m" are taken out when it is written.
  EXPECT_TRUE(has(v, "_space_group.magn_name_BNS   Cm'm'm"));
  EXPECT_TRUE(has(v, "_parent_space_group_name_H-M  \"Cmmm\""));
  EXPECT_TRUE(has(v, "   8  -x,y,z,-1"));  // reduced 4, centric: 8 operations
  EXPECT_TRUE(has(v, "   4  x,-y,-z,-1"));  // a time inversion of exactly 0
  // Operators 9 to 16 are not listed, as they follow from the first eight and the centring loop,
  // whose second entry is checked below.
  EXPECT_FALSE(has_prefix(v, "   9  "));
  EXPECT_TRUE(has(v, "    _space_group_symop_magn_centering.xyz"));
  EXPECT_TRUE(has(v, "   2  x+1/2,y+1/2,z,+1"));
  EXPECT_TRUE(has_prefix(v, " Dy1 Dy  0.00000  0.00000  0.00000"));
  EXPECT_NE(line_with(v, " Dy1 Dy").find(" 1.00000 Uiso"), std::string::npos) << line_with(v, " Dy1 Dy");  // 0.9995 is 1
  EXPECT_TRUE(has(v, " Dy1  1.50000  0.00000 -2.25(3)"));
  EXPECT_FALSE(has_prefix(v, " O1  ") && has(v, " O1  0.00000  0.50000  0.50000 "));  // no moment row for O
  // A group with no centring gives no centring loop; a phase without a group none at all.
  auto acentric = g;
  // The operator lists of the copy keep their 16 entries; only the counts change, to 4 x 1 x 1 =
  // 4. The writer has to go by the counts.
  acentric.Centring_Count = 1;
  acentric.Centre_Code = 1;
  acentric.Multiplicity = 4;
  ASSERT_TRUE(modes::Set_Phase_Magnetic_Group(1, &acentric));
  se::Write_Phase_MCIF(Dir + "acentric.mcif", 1, 1);
  EXPECT_FALSE(has(lines_of(Dir + "acentric.mcif"), "    _space_group_symop_magn_centering.xyz"));
  // A null pointer takes the group off the phase. The writer then reports the file name in the
  // window.
  ASSERT_TRUE(modes::Set_Phase_Magnetic_Group(1, nullptr));
  const auto none = run_services_test::Outcome_Of([] { se::Write_Phase_MCIF(Dir + "none.mcif", 1, 1); });
  EXPECT_NE(none.window.find("none.mcif"), std::string::npos) << none.window;
}

// ---- The VESTA scenes ----

TEST(VestaScene, NamesBoxBondsAndPolyhedra) {
  struct Case {
    // Phase 0 writes the scene of the whole job, which imports a .cif. A phase above 0 goes into
    // the scene and .mcif names: 12 gives job12.vesta and job12.mcif. The grid and structure names
    // carry a pattern number only when there are several patterns.
    int npatt, ptp, itypd, phase, rpa;
    const char* file;
    const char* structure;
    const char* grid;
  } cases[] = {
      {1, 1, 0, 0, -1, "job.vesta", "job.cif", "job.pgrid"},
      {1, 1, 0, 12, -1, "job12.vesta", "job12.mcif", "job.pgrid"},
      {3, 2, 0, 0, -1, "job.vesta", "job_2.cif", "job_2.pgrid"},
      {3, 12, 0, 0, -1, "job.vesta", "job_3.cif", "job_3.pgrid"},  // the pattern to plot within the job
      {3, 2, 2, 0, -1, "job.vesta", "job_2.cif", "job_dens.pgrid"},
      {1, 1, 0, 0, -4, "job.vesta", "data1.cif", "job.pgrid"},
      {3, 2, 0, 2, -4, "job2.vesta", "job2.mcif", "job_2.pgrid"},
  };
  for (const auto& c : cases) {
    rutile_job(c.npatt);
    // The code has no folder here, so the names inside the scene come out bare. For the same
    // reason the test moves into Dir before writing.
    tables::Run_File_Names.File_Code() = "job";
    for (int i = 1; i <= 3; ++i) tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(i)] = "data" + std::to_string(i);
    tables::Job_Controls.Plot_Pattern = c.ptp;
    tables::Job_Controls.itypd = c.itypd;
    tables::Job_Controls.Rpa = c.rpa;
    tables::Phase_Line_Tables(1).Cell_Info = "# box -0.5 1.5 -0.5 1.5 0 1";
    // The word conn is accepted in any letter case, as this and the next remark show. The part
    // after it is copied into the bond line, and "poly Ti" also asks for polyhedra.
    tables::Atom_Tables(1).Atom_Comment = "# Conn Ti O 0.0 2.5  poly Ti";
    tables::Atom_Tables(2).Atom_Comment = "# CONN fe O 0.0 2.2";
    const std::string cwd = std::filesystem::current_path();
    std::filesystem::current_path(Dir);
    if (c.phase > 0) se::Write_Vesta_Scene("p", c.phase);
    else se::Write_Vesta_Scene_All();
    const auto v = lines_of(c.file);
    // The old folder is restored before the checks, because a failing ASSERT leaves the test at
    // once and would strand the later tests in Dir.
    std::filesystem::current_path(cwd);
    // Guards the fixed line positions read below, the highest of which is 18.
    ASSERT_GE(v.size(), 24u) << c.file;
    EXPECT_EQ(v[8], c.structure);
    EXPECT_EQ(v[11], std::string("+1.000000E+000 ") + c.grid);
    // The text after "box" is copied as it stands and padded to 75 characters: 22 of its own and
    // 53 blanks.
    EXPECT_EQ(v[14], " -0.5 1.5 -0.5 1.5 0 1" + std::string(53, ' '));
    EXPECT_EQ(v[17], "  1  Ti  O   0.0 2.5  poly Ti  0  1  1  0  1");
    EXPECT_EQ(v[18], "  2  fe  O   0.0 2.2  0  1  0  0  1");  // fe is not the polyhedron's Ti
    EXPECT_EQ(v.back(), "POLYS  1");
  }
  // No remarks: the fixed box and no bond line.
  rutile_job();
  // With the folder in the code the scene can be written without changing the current folder.
  tables::Run_File_Names.File_Code() = Dir + "plain";
  se::Write_Vesta_Scene_All();
  const auto v = lines_of(Dir + "plain.vesta");
  EXPECT_EQ(v[14], "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  EXPECT_EQ(v[17], "  0 0 0 0");
  EXPECT_EQ(v.back(), "POLYS  0");
}

}  // namespace

namespace {

// The group BNS 12.63 of the spglib database (tests/data/gen_mcif_group.py)
// on a Jbt 10 phase with two magnetic atoms, one moment component refined;
// tests/data/check_cif_files.py compares the file with the database.
TEST(MagneticCif, DatabaseGroupInItsStandardSetting) {
  rutile_job();
  // The data file holds seven header values, then for each operator nine rotation elements row by
  // row, the operator text and its time inversion.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/mcif_group_12.63.txt");
  magnetic::Magnetic_Space_Group_Type g;
  std::string bns;
  int parent = 0, cen_code = 0;
  in >> bns >> parent >> g.Reduced_Count >> g.Centring_Count >> g.Anticentring_Count >> cen_code >> g.Multiplicity;
  // Stops here on a missing or damaged header, before Multiplicity is used as the loop count.
  ASSERT_TRUE(in.good());
  g.BNS_Number = bns;
  g.BNS_Symbol = "C_c 2/m";
  g.Parent_Number = parent;
  g.Parent_Symbol = "C 1 2/m 1";
  g.Transform_From_Parent = "a,b,2c;0,0,0";
  g.Transform_To_Standard = "a,b,c;0,0,0";
  g.Centre_Code = cen_code;
  for (int i = 0; i < g.Multiplicity; ++i) {
    int r[9];
    std::string text;
    int theta = 0;
    for (int& x : r) in >> x;
    in >> text >> theta;
    symmetry::Symmetry_Operator_Type op;
    // Only the rotation is filled. The translation of these operators is present in Operator_Text
    // alone.
    op.Rotation = math3d::Matrix3<int>::from_rows({{r[0], r[1], r[2]}, {r[3], r[4], r[5]}, {r[6], r[7], r[8]}});
    g.Operators.push_back(op);
    g.Operator_Text.emplace_back(text);
    magnetic::Magnetic_Operator_Type m;
    m.Phase = static_cast<float>(theta);
    g.Magnetic_Operators.push_back(m);
  }
  // good() is false also when the last number runs into the end of the file, so the data file must
  // end with a line break.
  ASSERT_TRUE(in.good());
  phase(1, "Mn2 test", "C 1 2/m 1", {6.1f, 4.2f, 9.8f, 90, 101.5f, 90}, 2,
        {{"Mn1", "MMN2", 0, 0, 0, 0.4f, 0.25f, 1, 4, 1}, {"Mn2", "MMN2", 0.25f, 0.25f, 0.5f, 0.4f, 0.5f, 1, 8, 1},
         {"O1", "O", 0.1f, 0, 0.3f, 0.6f, 0.5f, 0, 8, 2}},
        0);
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 10;
  ph.Isy = 2;
  auto& a1 = tables::Atom_Tables(1);
  a1.Value[6] = 3.1f;
  a1.Value[7] = 0.0f;
  a1.Value[8] = -1.2f;
  // Only the first component of Mn1 is numbered: with sigma 0.04 it prints as 3.10(4), and the
  // others have no bracket.
  a1.Number[6] = 3;
  R.VALX(3) = 3.1f;
  R.SVALX(3) = 0.04f;
  auto& a2 = tables::Atom_Tables(2);
  a2.Value[6] = 0.0f;
  a2.Value[7] = 2.5f;
  a2.Value[8] = 0.0f;
  ASSERT_TRUE(modes::Set_Phase_Magnetic_Group(1, &g));
  se::Write_Phase_MCIF(Dir + "mcif_12.63.mcif", 1, 1);
  const auto v = lines_of(Dir + "mcif_12.63.mcif");
  EXPECT_TRUE(has(v, "   4  x+1/2,-y+1/2,z,+1"));
  EXPECT_TRUE(has(v, "   2  x+1/2,y+1/2,z,+1"));  // the centring
  // The anti-centrings continue the numbering of the centring loop after its two plain entries and
  // carry -1.
  EXPECT_TRUE(has(v, "   3  x,y,z+1/2,-1"));      // the anti-centrings
  EXPECT_TRUE(has(v, "   4  x+1/2,y+1/2,z+1/2,-1"));
  EXPECT_TRUE(has(v, " Mn1  3.10(4)  0.00000 -1.2000"));
  EXPECT_TRUE(has(v, " Mn2  0.00000  2.50000  0.00000"));
  EXPECT_TRUE(has_prefix(v, " Mn1 Mn "));
  ASSERT_TRUE(modes::Set_Phase_Magnetic_Group(1, nullptr));
}

}  // namespace

namespace {

// The instrument and specimen template of the profile CIF, record by record,
// against its transcription (tests/data/profile_cif_template.txt): each a
// 92-character record; the one record that had no blank before its "?"
// gains it.
TEST(ProfileCif, TemplateRecordsEqualTheirTranscription) {
  profile_job(0, 2);
  se::Reset_Profile_CIF_Names();
  se::Write_Profile_CIF(Dir + "template.cif", 1);
  const auto v = lines_of(Dir + "template.cif");
  const auto t = lines_of(std::string(QV_TEST_DATA_DIR) + "/profile_cif_template.txt");
  ASSERT_EQ(t.size(), 90u);
  // The block id line is the anchor: the template must start on the very next line.
  const auto first = std::find(v.begin(), v.end(), "_pd_block_id    rutile_data");
  ASSERT_NE(first, v.end());
  // The anchor and the 90 records make 91 lines, so the loop cannot read past the end of the file.
  ASSERT_GE(v.end() - first, 91);
  for (std::size_t i = 0; i < t.size(); ++i) {
    const std::string& got = *(first + 1 + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(got.size(), 92u) << i;
    const std::string want = t[i] == "_diffrn_measurement_device_type?" ? "_diffrn_measurement_device_type ?" : t[i];
    // The transcription is compared without padding. For a blank record find_last_not_of gives
    // npos, and npos + 1 = 0 yields the empty string expected.
    EXPECT_EQ(got.substr(0, got.find_last_not_of(' ') + 1), want) << "record " << i + 1;
  }
}

}  // namespace

namespace {

// The global block of the structure CIF, record by record, against its
// transcription (tests/data/structure_cif_global_block.txt); the three
// records marked there are the settings and the title.
TEST(StructureCif, GlobalBlockRecordsEqualTheirTranscription) {
  rutile_job();
  // This title does not begin with COMM, so in a job of one pattern it has to come out whole.
  tables::Control_File_Head.Title = "Rutile TiO2";
  se::Write_Structure_CIF(1, 1, Dir + "global_block.cif");
  const auto v = lines_of(Dir + "global_block.cif");
  const auto t = lines_of(std::string(QV_TEST_DATA_DIR) + "/structure_cif_global_block.txt");
  ASSERT_EQ(t.size(), 147u);
  ASSERT_GT(v.size(), t.size());
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The three marked records depend on the settings and the title, so they are built from the
    // values in force; all others are compared as text.
    if (t[i] == "<DICTIONARY>")
      EXPECT_EQ(v[i], "# See the document: cif_core.dic (URL: " + se::Cif_Settings.Dictionary_Address + ") for details. ");
    else if (t[i] == "<CONTACT>")
      EXPECT_EQ(v[i], "#           " + se::Cif_Settings.Contact);
    else if (t[i] == "<TITLE>")
      EXPECT_EQ(v[i], "; 'Rutile TiO2'");
    else
      EXPECT_EQ(v[i], t[i]) << "record " << i + 1;
  }
  // The 147 records take indexes 0 to 146. One line separates them from the phase block, which
  // therefore starts at index 148.
  EXPECT_EQ(v[t.size() + 1], "data_Rutile ");
}

}  // namespace

namespace {

// A phase described by symmetry modes: the uncertainty of a coordinate comes
// from the refined amplitudes of the modes that move the atom.
TEST(StructureCif, ModePhaseCoordinatesTakeTheAmplitudeSigmas) {
  rutile_job();
  tables::Phase_Tables(1).Jbt = 6;
  // Takes away the atom's own parameter number, so a sigma on x can come only from the modes.
  tables::Atom_Tables(2).Number[1] = 0;
  auto& M = tables::Mode_Tables;
  M.Allocate_Vectors(2, 1);
  M(1).N_vector_modes = 2;
  auto& v1 = M.Polarisation_Vectors(1, 1);
  v1.Nm = 1;
  v1.Atm = "O";
  // The move of the atom is Coeff times V times the amplitude. With parameter 2, whose sigma is
  // 0.0004, x and y get 0.5 x 1 x 0.0004 = 0.0002, printed as 0.30480(20). V is 0 along z, so z
  // has no sigma.
  v1.Coeff = 0.5f;
  v1.V = {1.0f, 1.0f, 0.0f};
  auto& v2 = M.Polarisation_Vectors(2, 1);
  v2.Nm = 2;  // an unrefined amplitude adds nothing
  v2.Atm = "O";
  v2.Coeff = 1.0f;
  v2.V = {1.0f, 0.0f, 0.0f};
  // Only amplitude 1 gets a parameter number. If the second mode counted as well, the sigma of x
  // would differ from that of y.
  tables::Phase_Parameters.Number(1, tables::Amplitude_Slot(1), 1) = 2;
  se::Write_Structure_CIF(1, 1, Dir + "modes.cif");
  const auto v = lines_of(Dir + "modes.cif");
  EXPECT_TRUE(has_prefix(v, " O  0.30480(20)  0.30480(20)  0.00000 ")) << line_with(v, " O ");
  // The mode vectors are given back, so that later tests do not find them in the shared table.
  M.Allocate_Vectors(0, 0);
}

}  // namespace
