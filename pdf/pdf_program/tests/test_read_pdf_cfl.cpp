// The job file: block scan, the keyword tables with their defaults, the
// phase set-up (displacements, occupancies, super-cell, formula, densities)
// and the failures, each naming what it could not take.
#include <cmath>

#include "library/structure_files/structure_files_error.h"
#include "pdf/pdf_program/read_pdf_cfl.h"
#include "pdf/pdf_program/tests/pdf_test_support.h"

namespace qv::pdf_program::testing {
namespace {

namespace prd = pdf_run_data;
const prd::Pdf_Run_Data_Type& Job = prd::Pdf_Run_Data;

const char* Ni_Phase =
    "Cell  3.524 3.524 3.524 90 90 90\n"
    "Spgr  F m -3 m\n"
    "Atom  Ni1  Ni  0.0 0.0 0.0 0.4 1.0\n";

class ReadPdfCfl : public Pdf_Test {
 protected:
  // -1 when the reader returned (ok in `ok`), else the exit status.
  int read_job(const std::string& text) {
    write("job.cfl", text);
    return run([&] { Read_Pdf_Cfl("job", "CFL", ok); });
  }
  std::string stored() const {
    return std::string(runtime::Trim_Right(structure_files::Structure_Files_Error_State.message.view()));
  }
  bool ok = false;
};

TEST_F(ReadPdfCfl, AFileWithoutHeadersIsOnePatternAndOnePhase) {
  ASSERT_EQ(read_job("   TITLE  Nickel powder\n" + std::string(Ni_Phase) + "GLOBAL_ITERATIONS 3\n"), -1) << console;
  ASSERT_TRUE(ok) << console;
  EXPECT_EQ(Job.npatt, 1);
  EXPECT_EQ(Job.nphase, 1);
  EXPECT_EQ(Job.patterns[0].title, "Nickel powder");
  EXPECT_EQ(Job.phases[0].title, "Nickel powder");
  EXPECT_EQ(Job.global_iterations, 3);  // the last line belongs to the block
  EXPECT_EQ(Job.phases[0].formula, "Ni4.000");
  // The first atom ends with m1/M = 4/192; the super-cell holds the 4 atoms.
  EXPECT_FLOAT_EQ(Job.asym_atoms[0].Atoms[0].Occ, 4.0f / 192.0f);
  EXPECT_EQ(Job.cell_atoms[0].N_Atoms, 4);
  EXPECT_EQ(Job.asym_atoms[0].Atoms[0].U_Type, "u_ij");
  EXPECT_NEAR(Job.asym_atoms[0].Atoms[0].U[0], 0.4 / 78.95683, 1e-7);
  EXPECT_NEAR(Job.phases[0].number_density, 4 / std::pow(3.524, 3), 1e-5);
  EXPECT_EQ(Job.phases[0].npair_kinds, 1);
}

TEST_F(ReadPdfCfl, PatternKeywordsAndTheirDefaults) {
  const std::string job =
      "PATTERN_1 3.0\n"
      "PDF_RANGE 1.0 0.02\n"
      "PDFFORMAT\n"
      "PDFGETFILE\n"
      "QMAX 3\n"
      "MODIF 1 2 x\n"
      "JUST_CALC\n"
      "PATTERN_2\n"
      "PDF_RANGE 2.0, 0.02, 30.0\n"
      "PDFFORMAT xysigma ! comment\n"
      "PDFGETFILE b.gr # comment\n"
      "RADIATION neutrons\n"
      "QMAX 3.5\n"
      "SCALE_FACTOR 0.98(2)\n"
      "PATT_NOACTIVE\n"
      "PHASE_1\n" + std::string(Ni_Phase);
  ASSERT_EQ(read_job(job), -1) << console;
  ASSERT_TRUE(ok) << console;
  ASSERT_EQ(Job.npatt, 2);
  const auto& p1 = Job.patterns[0];
  const auto& p2 = Job.patterns[1];
  EXPECT_EQ(p1.npts, 1991);  // an unreadable range: 0.1, 0.01, 20.0
  EXPECT_FLOAT_EQ(p1.step, 0.01f);
  EXPECT_EQ(p2.npts, 1401);
  EXPECT_EQ(p1.file_format, "pdfgui");
  EXPECT_EQ(p2.file_format, "xysigma");
  EXPECT_EQ(p1.file_name, "pdf_pattern.dat");
  EXPECT_EQ(p2.file_name, "b.gr");
  EXPECT_FALSE(p1.use_qmax);
  EXPECT_TRUE(p2.use_qmax);
  EXPECT_TRUE(p1.use_modif);
  EXPECT_EQ(p1.modif, (std::array<float, 3>{0.95f, 10.0f, 0.0f}));
  EXPECT_EQ(p2.radiation, 1);
  EXPECT_TRUE(said(" => Neutrons Job ...."));
  EXPECT_FLOAT_EQ(p2.scalef, 0.98f);
  EXPECT_FLOAT_EQ(p2.scalef_sigma, 0.02f);
  EXPECT_FLOAT_EQ(p1.weight, 0.75f);  // 3 and 1, normalised
  EXPECT_TRUE(Job.pattern_active[0]);
  EXPECT_FALSE(Job.pattern_active[1]);
  EXPECT_TRUE(Job.just_calc);
  EXPECT_EQ(Job.rmin_all, 0.0f);
  EXPECT_EQ(Job.rmax_all, 30.0f);
  // The b_mean of each pattern from its radiation: X-rays Z = 28, neutrons
  // b = 1.03e-12 cm, the coherent scattering length of nickel.
  EXPECT_FLOAT_EQ(Job.phases[0].b_mean[0], 28.0f);
  EXPECT_NEAR(Job.phases[0].b_mean[1], 1.03f, 1e-4);
}

TEST_F(ReadPdfCfl, PhaseKeywordsAndTheirDefaults) {
  write("r.dat", "DFIX 2.5 0.01 Ni1 Ni1_2.555\n");
  std::string kvs;
  for (int i = 1; i <= 16; ++i) kvs += "KVS_CMD  line " + std::to_string(i) + "\n";
  const std::string job =
      "PATTERN_1\nPDF_RANGE 1.5 0.01 20.0\nBROAD 0.01\n"
      "PHASE_1  2.0\n" + std::string(Ni_Phase) +
      "SUPCEL 2 2 2\n"
      "SPHSIZE 2 30\n"
      "MODEL_SHARPF exponent all_dist list\n"
      "NOREST_DIST\n"
      "RESTR_FILE r.dat ! the distances\n"
      "NOREST_ANGL\n" + kvs +
      "PHASE_2  6.0\n"
      "Cell  3.524 3.524 3.524 90 90 90\n"
      "Spgr  F m -3 m\n"
      "Atom  Ni1  Ni  0.0 0.0 0.0 0.0 1.0\n"
      "SUPCEL 2 1 1 y\n"
      "SPHSIZE 3.6 30(2)\n"
      "MODEL_SHARPF other\n"
      "DNS 0\n";
  ASSERT_EQ(read_job(job), -1) << console;
  ASSERT_TRUE(ok) << console;
  const auto& a = Job.phases[0];
  const auto& b = Job.phases[1];
  EXPECT_FLOAT_EQ(a.xfract, 0.25f);
  EXPECT_FLOAT_EQ(b.xfract, 0.75f);
  EXPECT_EQ(a.supcel, (std::array<int, 3>{1, 1, 1}));  // no flag: the line is ignored
  EXPECT_EQ(b.supcel, (std::array<int, 3>{2, 1, 1}));
  EXPECT_FLOAT_EQ(Job.cells[1].Lengths[0], 7.048f);
  EXPECT_EQ(Job.cell_atoms[1].N_Atoms, 8);
  EXPECT_TRUE(Job.write_cell_atoms);
  EXPECT_EQ(a.size_order, 5);
  EXPECT_FLOAT_EQ(a.size, 30.0f);
  EXPECT_EQ(b.size_order, 4);
  EXPECT_FLOAT_EQ(b.size_sigma, 2.0f);
  EXPECT_EQ(Job.model_sharpf[0], "EXPONENT");
  EXPECT_EQ(Job.dist_kind[0], 3);
  EXPECT_EQ(Job.model_sharpf[1], "Factor");
  EXPECT_EQ(Job.dist_kind[1], 4);
  EXPECT_TRUE(Job.write_sharp_distances);
  // NOREST_DIST before RESTR_FILE has no effect; NOREST_ANGL after it does.
  EXPECT_TRUE(Job.restr_given[0]);
  EXPECT_FALSE(Job.norest_dist[0]);
  EXPECT_TRUE(Job.norest_angl[0]);
  EXPECT_EQ(Job.restr_file[0], "r.dat");
  EXPECT_EQ(Job.restr_lines[0].N_Lines, 1);
  EXPECT_EQ(Job.nkvs_cmd, 15);
  EXPECT_EQ(Job.kvs_cmd[14], "line 16");  // the sixteenth replaces the fifteenth
  EXPECT_TRUE(said(" => Warning! Atom Ni1 has a zero or negative Biso -> changed to Biso=0.1"));
  EXPECT_FLOAT_EQ(Job.asym_atoms[1].Atoms[0].Biso, 0.1f);
  EXPECT_NEAR(Job.asym_atoms[1].Atoms[0].U[0], 0.1 / 78.95683, 1e-7);
  EXPECT_EQ(b.number_density, 0.0f);  // DNS 0
  EXPECT_FLOAT_EQ(a.rcut, 20.0f);     // BROAD > 0 and no RCUT: rmax_all
}

TEST_F(ReadPdfCfl, DensitiesOfHematite) {
  const std::string phase =
      "Cell  5.035 5.035 13.75 90 90 120\n"
      "Spgr  R -3 c\n"
      "Atom  Fe1  Fe  0.0 0.0 0.3553 0.3 0.0\n"  // occupancy 0: m/M from the reader
      "Atom  O1   O   0.3059 0.0 0.25 0.4 0.0\n";
  const double volume = 5.035 * 5.035 * 13.75 * std::sqrt(3.0) / 2;
  // Computed from the atoms: 12 Fe and 18 O in the hexagonal cell.
  ASSERT_EQ(read_job("PHASE_1\n" + phase), -1) << console;
  ASSERT_TRUE(ok) << console;
  EXPECT_EQ(Job.phases[0].formula, "Fe12.000O18.000");
  EXPECT_NEAR(Job.phases[0].number_density, 30 / volume, 1e-5);
  EXPECT_TRUE(said(" => The Mass Density of the compound is 5.27"));  // (12 x 55.845 + 18 x 15.999) 1.66058 / V
  // Given as DNS: Mbar = (2 x 55.845 + 3 x 15.999) / 5, n = 5.26 x 6.0221 / (10 Mbar).
  console.clear();
  ASSERT_EQ(read_job("PHASE_1\n" + phase + "CHEM_FORM Fe2O3\nDNS 5.26\n"), -1) << console;
  ASSERT_TRUE(ok) << console;
  EXPECT_NEAR(Job.phases[0].number_density, 5.26 * 6.0221 / (10 * (2 * 55.845 + 3 * 15.999) / 5), 2e-4);
  EXPECT_TRUE(said(" => The formula you've entered is: Fe2O3"));
}

// Rutile with 1.0 written for both sites (Ti 2a, O 4f; M = 16): the
// first atom's occupancy becomes m/M = 2/16 and the oxygen's is scaled by the
// same factor, 1/8, which halves it (its m/M is 4/16). The listing says so
// beside the formula, each occupancy as read, as used and as the chemical
// occupancy the run takes.
TEST_F(ReadPdfCfl, OccupanciesAsReadAndAsUsedAreListed) {
  const std::string rutile =
      "PHASE_1\n"
      "Cell  4.594 4.594 2.959 90 90 90\n"
      "Spgr  P 42/m n m\n"
      "Atom  Ti  Ti  0.0 0.0 0.0 0.4 1.0\n"
      "Atom  O   O   0.3048 0.3048 0.0 0.5 1.0\n";
  runtime::Connect_Unit_To_Memory(Log_Unit);
  ASSERT_EQ(read_job(rutile), -1) << console;
  ASSERT_TRUE(ok) << console;
  const std::string listing = runtime::Memory_Unit_Output(Log_Unit);
  runtime::Close_Unit(Log_Unit);
  EXPECT_EQ(Job.phases[0].formula, "Ti2.000O2.000");
  EXPECT_FLOAT_EQ(Job.asym_atoms[0].Atoms[1].Occ, 0.125f);
  const char* lines[] = {
      " => Occupancies: the first atom's is set to its multiplicity over that of the general position (m/M),",
      "    Atom        m      m/M   Occ(read)   Occ(used)   Chem.occ.",
      "    Ti          2   0.1250      1.0000      0.1250      1.0000",
      "    O           4   0.2500      1.0000      0.1250      0.5000",
      " => Formula of the phase: Ti2.000O2.000",
  };
  for (const char* l : lines) EXPECT_NE(listing.find(std::string(l) + "\n"), std::string::npos) << l << "\n" << listing;
  // Written as the convention asks (O at its m/M), the formula is TiO2.
  runtime::Connect_Unit_To_Memory(Log_Unit);
  std::string given = rutile;
  given.replace(given.rfind("1.0\n"), 4, "0.25\n");
  given.replace(given.find("0.4 1.0\n"), 8, "0.4 0.125\n");
  ASSERT_EQ(read_job(given), -1) << console;
  EXPECT_EQ(Job.phases[0].formula, "Ti2.000O4.000");
  EXPECT_NE(runtime::Memory_Unit_Output(Log_Unit).find("    O           4   0.2500      0.2500      0.2500      1.0000\n"),
            std::string::npos)
      << runtime::Memory_Unit_Output(Log_Unit);
  runtime::Close_Unit(Log_Unit);
}

TEST_F(ReadPdfCfl, FailuresNameWhatTheyCouldNotTake) {
  std::string many_phases, many_patterns;
  for (int i = 1; i <= 21; ++i) many_phases += "PHASE_" + std::to_string(i) + "\n" + Ni_Phase;
  for (int i = 1; i <= 11; ++i) many_patterns += "PATTERN_" + std::to_string(i) + "\n";
  const struct {
    std::string job;
    int status;  // -1: ok false with the stored message; 1: the program stops
    std::string text;
  } cases[] = {
      {many_phases, -1, " => Too many phases in this file"},
      {many_patterns + "PHASE_1\n" + Ni_Phase, -1, " => Too many patterns in this file"},
      {"RADIATION Q-rays\nPHASE_1\n" + std::string(Ni_Phase), -1,
       "Unknown radiation type: Q-rays (job.cfl, line 1, RADIATION)"},
      {"SCALE_FACTOR 1.0(x\nPHASE_1\n" + std::string(Ni_Phase), 1, "Line read as: SCALE_FACTOR 1.0(x (job.cfl, line 1"},
      {"PHASE_1\n" + std::string(Ni_Phase) + "SPHSIZE 30\n", 1,
       "The instruction SPHSIZE should be given as: SPHSIZE  n  D Given as: SPHSIZE 30"},
      {"PHASE_1\n" + std::string(Ni_Phase) + "RESTR_FILE none.dat\n", 1, "Restraint file: none.dat Not Found!"},
      {"PHASE_1\n" + std::string(Ni_Phase) + "CHEM_FORM NiO\n", -1,
       "Error: There is a discrepancy in the number of different chemical species.       I've found  2 in chemical formula and  1 on the list in the cfl file."},
      {"PHASE_1\nCell 3.5 3.5 3.5 90 90 90\nSpgr F m -3 m\nAtom  Nickel_one Ni 0 0 0 0.4 1\n", -1,
       "Atom label 'Nickel_one' of phase 1 of job.cfl is longer than 8 characters"},
      {"PHASE_1\nCell 3.5 3.5 3.5 90 90 90\nSpgr X y z\nAtom  Ni1 Ni 0 0 0 0.4 1\n", -1, ""},
  };
  for (const auto& c : cases) {
    console.clear();
    lib::Clear_Error(structure_files::Structure_Files_Error_State);
    const int status = read_job(c.job);
    EXPECT_EQ(status, c.status) << c.text << console;
    if (c.status == -1) {
      EXPECT_FALSE(ok) << c.text;
      EXPECT_TRUE(structure_files::Structure_Files_Error_State.flag || !console.empty()) << c.text;
      EXPECT_NE((stored() + console).find(c.text), std::string::npos) << stored() << "\n" << console;
    } else {
      EXPECT_TRUE(said(c.text)) << console;
    }
  }
}

}  // namespace
}  // namespace qv::pdf_program::testing
