// The structure-plot file in both layouts, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "refinement/cycle/schakal_file.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// Builds a two-phase job in the global tables and reads back the file written for phase 2. The
// directory carries the running test's name, so tests do not share output.
struct Sch_Job {
  std::string dir = std::string(QV_TEST_OUTPUT_DIR) + "/sch_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Must stay declared after dir, because members are initialised in declaration order and this
  // one is built from dir.
  std::string code = dir + "/job";
  // Phase 2 (after phase 1's one atom) with the atoms of `labels`.
  Sch_Job(int jvi, const char* symbol, std::initializer_list<const char*> labels) {
    tables::Reset_Job_Data();
    // Jobs built in one test share this directory, so clearing it keeps text() from reading the
    // file of an earlier job or run.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    tables::Run_File_Names.File_Code() = code.c_str();
    tables::Phase_Tables(1).Nat = 1;
    auto& ph = tables::Phase_Tables(2);
    ph.Name = "Perovskite test";
    ph.Spg_Symbol = symbol;
    ph.Jvi = jvi;
    ph.Nat = static_cast<int>(labels.size());
    // Atoms are numbered through all phases: phase 1 holds atom 1, so three labels here fill atoms
    // 2, 3 and 4, with x = 0.125, 0.25, 0.375 and z = -x.
    int a = 2;
    float x = 0.125f;
    for (const char* l : labels) {
      auto& at = tables::Atom_Tables(a++);
      at.Label = l;
      at.Value[1] = x;
      at.Value[2] = 0.5f;
      at.Value[3] = -x;
      x += 0.125f;
    }
    auto& c = tables::Phase_Cell[2];
    c.Lengths = {3.905f, 3.905f, 3.905f};
    c.Angles = {90.0f, 90.0f, 90.0f};
    auto& S = tables::Phase_Symmetry_Tables(2);
    S.Nsym = 2;
    S.Cen = 1;
    S.Rotation_Index[1] = 1;
    S.Rotation_Index[2] = -2;  // minus the twofold along z
    S.Translation[2] = {0.5f, 0.0f, 0.5f};
  }
  // A file that cannot be opened also gives an empty string, so an empty result alone does not
  // prove that the file was written.
  std::string text() const {
    std::ifstream in(code + "2.sch");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST(SchakalFile, AtomSymmAndDuplLayout) {
  Sch_Job job(1, "I m -3 m", {"Sr1", "Ti1"});
  // Replaces the 1 set by the constructor, so it has to come after the job is built and before the
  // write; it brings in the 1-X,1-Y,1-Z line.
  tables::Phase_Symmetry_Tables(2).Cen = 2;
  cycle::Write_Schakal_File(2);
  // The padding is part of the layout: the 15-character title fills 70 columns and the 8-character
  // symbol fills 20.
  EXPECT_EQ(job.text(),
            "TITL Perovskite test" + std::string(55, ' ') + "\n" +
            "Remark: I m -3 m" + std::string(12, ' ') + "\n"
            "CELL     3.9050    3.9050    3.9050   90.0000   90.0000   90.0000\n"
            "ATOM Sr1       0.12500   0.50000  -0.12500\n"
            "ATOM Ti1       0.25000   0.50000  -0.25000\n"
            "SYMM     0.000000   1   0   0    0.000000   0   1   0    0.000000   0   0   1\n"
            "SYMM     0.500000   1   0   0    0.000000   0   1   0    0.500000   0   0  -1\n"
            "DUPL  1-X,1-Y,1-Z\n"
            "DUPL 1/2+X, 1/2+Y, 1/2+Z\n"
            "BOX    0.05  0.05  0.05\n"
            "ADD\n"
            "END\n");
}

// The centring lines of each lattice.
TEST(SchakalFile, CentringLinesByLattice) {
  // Shorter centring lines carry trailing blanks up to 24 characters, the length of the 1/3+X,
  // 2/3+Y, 2/3+Z line.
  const struct {
    const char* symbol;
    std::string dupl;
  } rows[] = {
      {"P m -3 m", ""},
      {"F m -3 m", "DUPL X, 1/2+Y, 1/2+Z    \nDUPL 1/2+X, Y, 1/2+Z    \nDUPL 1/2+X, 1/2+Y, Z    \n"},
      {"R -3 c", "DUPL 1/3+X, 2/3+Y, 2/3+Z\nDUPL 2/3+X, 1/3+Y, 1/3+Z\n"},
      {"C 2/c", "DUPL 1/2+X, 1/2+Y, Z    \n"},
  };
  for (const auto& r : rows) {
    Sch_Job job(1, r.symbol, {"O1"});
    cycle::Write_Schakal_File(2);
    const std::string t = job.text();
    // The centring lines stand directly before BOX, so the slice between the two finds holds them
    // all; a primitive lattice has no DUPL and compares as empty.
    const auto from = t.find("DUPL"), to = t.find("BOX");
    ASSERT_NE(to, std::string::npos) << r.symbol;
    EXPECT_EQ(from == std::string::npos ? std::string() : t.substr(from, to - from), r.dupl) << r.symbol;
  }
}

TEST(SchakalFile, DrawingLayoutSplitsTheLabels) {
  // The labels cover one digit, two digits and none; Fe gets the number 1 with a leading blank.
  Sch_Job job(2, "F m -3 m", {"O1", "Cu12", "Fe"});
  cycle::Write_Schakal_File(2);
  EXPECT_EQ(job.text(),
            "TITL Perovskite test" + std::string(55, ' ') + "   F\n"
            "CELL     3.9050    3.9050    3.9050   90.0000   90.0000   90.0000\n"
            "SPGR F m -3 m" + std::string(12, ' ') + "\n"
            "FORM 4\nVIEW 1 0 0\nXYZR  -0.2 1.2 -0.2 1.2 -0.20 1.20\nOCTA 90 10 2.1 0.1\nTETR 109 10 1.7 0.36\n"
            "SHAD -1 \nBZRR 3.25 !Put here the correct information\nPARA 1 1 1 1 1 1 1 3.3\nEND\n"
            "O 1     0.12500   0.50000  -0.12500\n"
            "Cu 12   0.25000   0.50000  -0.25000\n"
            "Fe  1   0.37500   0.50000  -0.37500\n");
  std::string e, n;
  cycle::Split_Atom_Label("Mn", e, n);
  EXPECT_EQ(e + "|" + n, "Mn| 1");
}

TEST(SchakalFile, OtherJviGivesAnEmptyFile) {
  Sch_Job job(3, "P 1", {"O1"});
  cycle::Write_Schakal_File(2);
  // Needed beside the text check, which a missing file would pass as well.
  EXPECT_TRUE(std::filesystem::exists(job.code + "2.sch"));
  EXPECT_EQ(job.text(), "");
}
