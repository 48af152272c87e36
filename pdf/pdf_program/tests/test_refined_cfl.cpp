// The refined job file: its layout (a golden file) and the round trip of a
// job through it, which gives back the same run data.
#include <unistd.h>

#include <cmath>

#include "library/structure_files/cif_writer.h"
#include "pdf/pdf_program/read_pdf_cfl.h"
#include "pdf/pdf_program/refined_cfl.h"
#include "pdf/pdf_program/tests/pdf_test_support.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/file_replace.h"

namespace qv::pdf_program::testing {
namespace {

namespace prd = pdf_run_data;

std::string data_file(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class RefinedCfl : public Pdf_Test {
 protected:
  void SetUp() override {
    Pdf_Test::SetUp();
    runtime::Set_Clock_Source([] { return runtime::Date_Time{2026, 3, 7, 9, 5, 0, 0}; });
    write("r.dat", "DFIX 1.95 0.01 Fe1 O1\n");
  }
  void TearDown() override {
    runtime::Set_Clock_Source({});
    Pdf_Test::TearDown();
  }
  prd::Pdf_Run_Data_Type read_job(const std::string& code) {
    prd::Reset_Pdf_Run_Data();
    bool ok = false;
    EXPECT_EQ(run([&] { Read_Pdf_Cfl(code, "CFL", ok); }), -1) << console;
    EXPECT_TRUE(ok) << console;
    return prd::Pdf_Run_Data;
  }
};

void expect_same_job(const prd::Pdf_Run_Data_Type& a, const prd::Pdf_Run_Data_Type& b) {
  ASSERT_EQ(a.npatt, b.npatt);
  ASSERT_EQ(a.nphase, b.nphase);
  for (std::size_t i = 0; i < a.patterns.size(); ++i) {
    const auto &p = a.patterns[i], &q = b.patterns[i];
    EXPECT_EQ(p.title, q.title.view()) << i;
    EXPECT_EQ(p.file_name, q.file_name.view()) << i;
    EXPECT_EQ(p.file_format, q.file_format.view()) << i;
    EXPECT_EQ(p.radiation, q.radiation) << i;
    EXPECT_EQ(p.use_modif, q.use_modif) << i;
    EXPECT_EQ(p.modif, q.modif) << i;
    EXPECT_FLOAT_EQ(p.rmin, q.rmin) << i;
    EXPECT_FLOAT_EQ(p.step, q.step) << i;
    EXPECT_FLOAT_EQ(p.rmax, q.rmax) << i;
    EXPECT_EQ(p.npts, q.npts) << i;
    EXPECT_FLOAT_EQ(p.scalef, q.scalef) << i;
    EXPECT_FLOAT_EQ(p.qdamp, q.qdamp) << i;
    EXPECT_FLOAT_EQ(p.qbroad, q.qbroad) << i;
    EXPECT_NEAR(p.weight, q.weight, 0.005) << i;  // written with two decimals
    EXPECT_EQ(a.pattern_active[i], b.pattern_active[i]) << i;
  }
  EXPECT_EQ(a.global_iterations, b.global_iterations);
  EXPECT_EQ(a.no_write_sigma, b.no_write_sigma);
  EXPECT_EQ(a.nkvs_cmd, b.nkvs_cmd);
  EXPECT_EQ(a.kvs_cmd[0], b.kvs_cmd[0].view());
  for (std::size_t f = 0; f < a.phases.size(); ++f) {
    const auto &p = a.phases[f], &q = b.phases[f];
    EXPECT_EQ(p.title, q.title.view()) << f;
    // Write_CFL keeps five decimals of the occupancies (m/M), so a built
    // formula may move in its last place.
    EXPECT_EQ(p.supcel, q.supcel) << f;
    EXPECT_NEAR(p.xfract, q.xfract, 1e-5) << f;
    EXPECT_FLOAT_EQ(p.delta1, q.delta1) << f;
    EXPECT_FLOAT_EQ(p.delta2, q.delta2) << f;
    EXPECT_EQ(p.size_order, q.size_order) << f;
    EXPECT_FLOAT_EQ(p.size, q.size) << f;
    EXPECT_FLOAT_EQ(p.sharpf, q.sharpf) << f;
    EXPECT_EQ(a.restr_given[f], b.restr_given[f]) << f;
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(a.cells[f].Lengths[static_cast<std::size_t>(k)], b.cells[f].Lengths[static_cast<std::size_t>(k)], 1e-4) << f;
      EXPECT_NEAR(a.cells[f].Angles[static_cast<std::size_t>(k)], b.cells[f].Angles[static_cast<std::size_t>(k)], 1e-4) << f;
    }
    ASSERT_EQ(a.asym_atoms[f].N_Atoms, b.asym_atoms[f].N_Atoms) << f;
    for (int m = 0; m < a.asym_atoms[f].N_Atoms; ++m) {
      const auto &x = a.asym_atoms[f].Atoms[static_cast<std::size_t>(m)], &y = b.asym_atoms[f].Atoms[static_cast<std::size_t>(m)];
      EXPECT_NEAR(x.Occ, y.Occ, 5e-5) << f << " " << m;
      EXPECT_NEAR(x.Biso, y.Biso, 1e-5) << f << " " << m;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(x.X[static_cast<std::size_t>(k)], y.X[static_cast<std::size_t>(k)], 1e-5);
    }
    EXPECT_EQ(a.cell_atoms[f].N_Atoms, b.cell_atoms[f].N_Atoms) << f;
  }
}

TEST_F(RefinedCfl, ReadsBackToTheSameJob) {
  write("job.cfl", data_file("roundtrip.cfl"));
  const prd::Pdf_Run_Data_Type first = read_job("job");
  ASSERT_EQ(run([] { Write_Refined_Cfl("job_new.cfl", 12.3456f); }), -1) << console;
  EXPECT_EQ(read("job_new.cfl"), data_file("roundtrip_new.golden"));
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  const prd::Pdf_Run_Data_Type second = read_job("job_new");
  expect_same_job(first, second);
  // And once more, from the written file over itself (code x_new).
  ASSERT_EQ(run([] { Write_Refined_Cfl("job_new.cfl"); }), -1) << console;
  const prd::Pdf_Run_Data_Type third = read_job("job_new");
  expect_same_job(first, third);
}

TEST_F(RefinedCfl, ValuesWithSigmasSurviveTheRoundTrip) {
  std::string job = data_file("roundtrip.cfl");
  job.replace(job.find("NO_WRITE_SIGMA\n"), 15, "");
  write("job.cfl", job);
  prd::Pdf_Run_Data_Type first = read_job("job");
  ASSERT_EQ(run([] { Write_Refined_Cfl("job_new.cfl"); }), -1) << console;
  const std::string text = read("job_new.cfl");
  EXPECT_NE(text.find("SCALE_FACTOR    0.980(20)\n"), std::string::npos) << text;
  EXPECT_NE(text.find("DAMP    0.0100(5)\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("! => Current Chi2"), std::string::npos);  // no chi2 given
  const prd::Pdf_Run_Data_Type second = read_job("job_new");
  expect_same_job(first, second);
  EXPECT_FLOAT_EQ(second.patterns[0].scalef_sigma, 0.02f);
}

// The CIF of phase 1 as the driver writes it (structural data only, block
// phase_01); data/check_phase_cif.py reads the golden file with gemmi.
TEST_F(RefinedCfl, TheCifOfPhaseOne) {
  write("job.cfl", data_file("roundtrip.cfl"));
  const prd::Pdf_Run_Data_Type job = read_job("job");
  // SUPCEL 2 2 1: the atoms are given in the cell of 5.035 A, not 10.07 A.
  EXPECT_FLOAT_EQ(job.cells[0].Lengths[0], 10.07f);
  ASSERT_TRUE(structure_files::Write_CIF_Submission_Form("job.cif", 2, "phase_01", Unit_Cell_Of_Phase(1),
                                                         job.groups[0], job.asym_atoms[0]));
  EXPECT_EQ(read("job.cif"), data_file("phase_01.cif.golden"));
}

// A full disk at the file's start or part-way, and a folder where no file
// can be made: the old file stays byte for byte, no temporary is left,
// standard error names the file by its own name and the run ends with 1.
TEST_F(RefinedCfl, AFailedWriteLeavesTheOldFile) {
  write("job.cfl", data_file("roundtrip.cfl"));
  read_job("job");
  const struct {
    const char* failing;  // the full disk; "" for a folder without write permission
    const char* said;
  } cases[] = {{"keep_new.cfl", " => Error writing the file: keep_new.cfl (it is left as it was)"},
               {"keep_new.cfl:100", " => Error writing the file: keep_new.cfl (it is left as it was)"},
               {"", " => Error opening the file: keep_new.cfl"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(*c.failing ? c.failing : "read-only folder");
    fs::permissions(dir, fs::perms::owner_all);
    write("keep_new.cfl", "old contents\n");
    if (*c.failing) {
      runtime::Fail_Writes_Of(c.failing);
    } else {
      fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
      if (::access(dir.c_str(), W_OK) == 0) continue;  // root writes there all the same
    }
    runtime::Connect_Unit_To_Memory(0);
    console.clear();
    EXPECT_EQ(run([] { Write_Refined_Cfl("keep_new.cfl"); }), 1);
    runtime::Fail_Writes_Of("");
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_EQ(runtime::Memory_Unit_Output(0),
              c.failing[0] != '\0' ? " => Error writing file keep_new.cfl: it could not be written whole, the file is left as it was\n"
                                  : " => Error writing file keep_new.cfl: it cannot be created, the file is left as it was\n");
    EXPECT_EQ(read("keep_new.cfl"), "old contents\n");
    EXPECT_TRUE(said(c.said)) << console;
    for (const auto& e : fs::directory_iterator(dir))
      EXPECT_NE(e.path().extension(), ".tmp") << "temporary left: " << e.path();
  }
}

}  // namespace
}  // namespace qv::pdf_program::testing
