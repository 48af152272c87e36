// The calculated-intensity file of a calculation (Cry 4) read back by the
// intensity reader: the same reflections, values to the written decimals
// and codes, without and with propagation vectors (the format line
// announcing what the lines carry) and with the orientation matrix of a
// flipping-ratio phase (whose rows outside 0 < q < 1 are left out); a
// nuclear phase keeps every row whatever its q.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/simulated_int_file.h"
#include "refinement/reflection_lists/int_data.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;

namespace {

// Also the position of the first integrated reflection: rows are stored from the top of the arrays
// downwards.
constexpr int Maxr = 50;

// One row as put into the arrays and as expected back. The vector number ivk is 0 for a reflection
// without propagation vector; corr and q go into the file but are not compared after the read.
struct Written {
  int h, k, l, ivk;
  float fobs, corr, q;
};

// Fixture for a round trip: rows() fills the arrays, round_trip() writes the file, reads it back
// and compares, and text() gives the written file for checks on its exact layout. The tables are
// global, so rows() has to come before round_trip().
class SimulatedInt : public ::testing::Test {
 protected:
  std::string base;
  void SetUp() override {
    base = ::testing::TempDir() + "qv_simint_" + std::to_string(::getpid());
    tables::Reset_Job_Data();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {1000, Maxr, 4, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
    tables::Job_Controls.UB_Given = false;
    tables::Job_Controls.Nph = 1;
    tables::Job_Controls.Cry = 4;
    // Expected again as the first line of the written file.
    tables::Control_File_Head.Title = "COMM calculated intensities";
    // The writer derives _job.int from this code, while the reader is given its input as
    // _job1.hkl; round_trip() bridges the two names.
    tables::Run_File_Names.File_Code() = base + "_job";
    auto& ph = tables::Phase_Tables(1);
    symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
    cell::Set_Cell_Params({5.0f, 6.0f, 7.0f}, {90.0f, 100.0f, 90.0f}, tables::Phase_Cell[1]);
    auto& pn = tables::Phase_Pattern_Tables(1, 1);
    pn.Irf = 4;
    pn.Jtyp = 1;
    tables::Integrated_Intensity_Tables(1, 1).Lambda = 0.8405f;
  }
  void TearDown() override {
    // Both the written file and the copy made for the reader are removed.
    for (const char* s : {"_job.int", "_job1.hkl"}) std::remove((base + s).c_str());
    tables::Integrated_Intensity_Tables = tables::Integrated_Intensity_Tables_Type{};
    tables::Job_Controls.UB_Given = false;
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    tables::Reset_Job_Data();
  }
  // Stores the first row at Maxr and the following ones below it, so three rows occupy 50, 49 and
  // 48. Int_Refl_Count must match, as it tells how many rows counted down from Maxr are filled.
  static void rows(const std::vector<Written>& w) {
    auto& R = dimensions::Refinement_Arrays;
    for (std::size_t i = 0; i < w.size(); ++i) {
      const int r = Maxr - static_cast<int>(i);
      R.IREFS(r, 1) = reflections::Encode_Reflection_Code(1, 1, w[i].h, w[i].k, w[i].l);
      R.IHKL(r, 1) = w[i].ivk;
      R.FOBS(r, 1) = w[i].fobs;
      R.CORR(r, 1) = w[i].corr;
      R.GAM(r, 1) = w[i].q;
    }
    tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count = static_cast<int>(w.size());
  }
  // Writes the file, reads it back as the phase's intensity file and
  // compares the rows with `expect`.
  void round_trip(const std::vector<Written>& expect) {
    integrated_intensities::Write_Simulated_Int_File(1, 1);
    {
      // The inner block closes both streams, so the copy is complete on disk before Read_Int_Data
      // opens it.
      std::ifstream in(base + "_job.int");
      std::ofstream out(base + "_job1.hkl");
      out << in.rdbuf();
    }
    auto& R = dimensions::Refinement_Arrays;
    // Overwrites the intensities and codes left by rows(), so values that match afterwards must
    // come from the file.
    for (int r = 1; r <= Maxr; ++r) R.FOBS(r, 1) = -7.0f, R.IREFS(r, 1) = 0;
    tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count = 0;
    reflection_lists::Read_Int_Data(1, 1);
    // Stops here on a wrong count, since the loop below would otherwise compare rows that were not
    // read.
    ASSERT_EQ(tables::Integrated_Intensity_Tables(1, 1).Int_Refl_Count, static_cast<int>(expect.size()));
    for (std::size_t i = 0; i < expect.size(); ++i) {
      const int r = Maxr - static_cast<int>(i);
      const auto c = reflections::Decode_Reflection_Code(R.IREFS(r, 1));
      EXPECT_EQ(c.h, expect[i].h) << i;
      EXPECT_EQ(c.k, expect[i].k) << i;
      EXPECT_EQ(c.l, expect[i].l) << i;
      EXPECT_EQ(R.IHKL(r, 1), expect[i].ivk) << i;
      // The file has four decimals, so rounding alone can shift a value by 5e-5. The tolerance
      // grows with larger intensities: for 123.4567 it is about 0.006.
      EXPECT_NEAR(R.FOBS(r, 1), expect[i].fobs, 5e-5f * std::max(1.0f, std::fabs(expect[i].fobs))) << i;
      // rows() sets no sigma; the 0.1 comes from the file, where the writer puts it on the
      // reflection line.
      EXPECT_NEAR(R.SIGM(r, 1), 0.1f, 1e-6f) << i;
      EXPECT_EQ(R.ICOD(r, 1), 1) << i;
    }
  }
  // Reads the writer's own output, not the copy made for the reader.
  std::string text() {
    std::ifstream in(base + "_job.int");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

}  // namespace

TEST_F(SimulatedInt, NuclearPhaseKeepsEveryRow) {
  // All three q values are 0, outside 0 < q < 1, and yet the three rows must survive because this
  // is not a flipping-ratio phase.
  const std::vector<Written> w = {{1, 0, 0, 0, 123.4567f, 0.98f, 0.0f}, {0, 2, 0, 0, 45.25f, 1.0f, 0.0f},
                                  {1, 1, -1, 0, 7.5f, 0.9f, 0.0f}};
  rows(w);
  round_trip(w);
  const std::string t = text();
  // The inner find locates the end of the first line and the outer one the end of the second, so
  // the substring is exactly the title and the format line, newlines included.
  EXPECT_EQ(t.substr(0, t.find('\n', t.find('\n') + 1) + 1),
            "COMM calculated intensities\n(3i4,2f13.4,i3,4f8.4)\n");
  EXPECT_NE(t.find("!  Lambda  Itypdata  iPow \n  0.8405       0       0\n"), std::string::npos);
  EXPECT_NE(t.find("   1   0   0     123.4567       0.1000  1  0.9800  0.0000\n"), std::string::npos);
}

TEST_F(SimulatedInt, PropagationVectorsAnnounceTheirColumns) {
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 2;
  auto& vk = tables::Phase_Line_Tables(1).Vk;
  vk[1] = {0.5f, 0.0f, 0.0f};
  vk[2] = {0.0f, 0.0f, 0.25f};
  // The first two rows share the indices 1 0 0 and differ in the vector number alone, so the
  // number must survive the round trip to tell them apart.
  const std::vector<Written> w = {{1, 0, 0, 0, 100.0f, 1.0f, 0.3f}, {1, 0, 0, 1, 12.5f, 1.0f, 0.0f},
                                  {0, 1, 1, 2, 3.25f, 0.95f, 0.7f}};
  rows(w);
  round_trip(w);
  const std::string t = text();
  // The fourth integer of 4i4 is the vector number, which the format without vectors, 3i4, lacks.
  EXPECT_NE(t.find("(4i4,2f13.4,i3,2f14.4,4x,3f9.4)\n"), std::string::npos);
  // The vector count comes first, then each vector with its number, in the order of Vk.
  EXPECT_NE(t.find("    2\n    1   0.50000   0.00000   0.00000\n    2   0.00000   0.00000   0.25000\n"),
            std::string::npos);
}

TEST_F(SimulatedInt, FlippingRatiosWithTheOrientationMatrix) {
  auto& J = tables::Job_Controls;
  J.UB_Given = true;
  J.UB_matrix = {{{0.1f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}, {0.0f, 0.0f, 0.15f}}};
  J.Polarp = 0.95f;
  J.Polarm = 0.9f;
  // Marks the data as flipping ratios; this is what makes the writer apply the 0 < q < 1
  // condition.
  tables::Integrated_Intensity_Tables(1, 1).Itypdata = 2;
  const std::vector<Written> w = {{1, 0, 0, 0, 1.25f, 1.0f, 0.5f}, {0, 0, 2, 0, 0.95f, 1.0f, 0.0f},
                                  {1, 1, 0, 0, 0.75f, 1.0f, 0.6f}};
  rows(w);
  // The middle row has q = 0 and is left out. The remaining rows close up: 1 1 0, stored at 48
  // before writing, comes back at 49.
  round_trip({w[0], w[2]});
  const std::string t = text();
  // The 1 after the two polarisations announces the orientation matrix, whose first row follows on
  // the next line.
  EXPECT_NE(t.find("!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat \n  0.8405       2       0   0.95000   0.90000    1\n"
                   "   0.1000   0.0000   0.0000\n"),
            std::string::npos);
}
