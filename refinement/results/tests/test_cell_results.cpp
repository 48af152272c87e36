#include "refinement/results/cell_results.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "golden_jobs.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/structure_exports/tests/listing_files.h"

using namespace qv;

namespace {

auto& PP = tables::Phase_Parameters;

struct Reference {
  std::array<double, 6> metric{};
  std::array<std::array<double, 6>, 6> s{};
  std::array<double, 7> cell{};  // a b c alpha beta gamma V
  double sigma_v = 0;
};

Reference read_reference() {
  Reference r;
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cell_reference.txt");
  for (auto& x : r.metric) in >> x;
  for (auto& row : r.s)
    for (auto& x : row) in >> x;
  for (auto& x : r.cell) in >> x;
  in >> r.sigma_v;
  EXPECT_TRUE(in.good());
  return r;
}

// Slots 6 to 11 of phase 1 in pattern 1 hold A..F; `numbers` gives the
// refined-parameter number of each (0: fixed), every multiplier 1.
void set_metric(const std::array<double, 6>& m, const std::array<int, 6>& numbers) {
  for (int k = 0; k < 6; ++k) {
    PP.Value(1, 6 + k, 1) = static_cast<float>(m[static_cast<std::size_t>(k)]);
    PP.Code(1, 6 + k, 1) = numbers[static_cast<std::size_t>(k)] != 0 ? 1.0f : 0.0f;
    PP.Number(1, 6 + k, 1) = numbers[static_cast<std::size_t>(k)];
  }
}

struct Fixture {
  test::Job_Fixture job{6};
  test::Listing_Files files;
  Fixture() {
    tables::Phase_Pattern_Tables(1, 1).Contribution = 1;
    tables::Job_Controls.Nph = 1;
    tables::Job_Controls.Rpa = 1;
  }
};

}  // namespace

// Monoclinic A..F with a covariance of A, B, C and E: the cell against cctbx,
// sigma(V) against a numpy propagation of the same covariance.
TEST(CellResults, MonoclinicCellVolumeAndItsSigma) {
  Fixture f;
  const Reference ref = read_reference();
  const std::array<int, 6> numbers{1, 2, 3, 0, 4, 0};
  set_metric(ref.metric, numbers);
  auto& R = dimensions::Refinement_Arrays;
  for (int k = 0; k < 6; ++k) {
    for (int l = 0; l < 6; ++l) {
      const int nk = numbers[static_cast<std::size_t>(k)], nl = numbers[static_cast<std::size_t>(l)];
      if (nk != 0 && nl != 0) R.RJAC(nk, nl) = static_cast<float>(ref.s[static_cast<std::size_t>(k)][static_cast<std::size_t>(l)]);
    }
  }
  results::Update_Cell(1, 1);
  const auto& C = results::Cell_Results;
  for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(C.cell[k], ref.cell[k], 1e-6 * ref.cell[k]) << k;
  EXPECT_NEAR(C.volume, ref.cell[6], 1e-6 * ref.cell[6]);
  EXPECT_NEAR(std::sqrt(C.volume_variance), ref.sigma_v, 1e-4 * ref.sigma_v);
  const auto& V = tables::Cycle_Cell_Tables.Volume_Record(1, 1);
  EXPECT_EQ(V[0], C.volume);
  EXPECT_EQ(V[1], C.volume_variance);
  // The stored cell and the rebuilt record follow, in the "A" frame.
  EXPECT_EQ(tables::Cycle_Cell_Tables.Stored_Cell(1, 1)[4], C.cell[4]);
  const auto& rec = tables::Phase_Cell[1];
  EXPECT_EQ(rec.Frame_Code, 'A');
  EXPECT_NEAR(rec.Volume, ref.cell[6], 1e-5 * ref.cell[6]);
  EXPECT_EQ(rec.Angle_Std[1], C.sigma[4]);
  EXPECT_EQ(tables::Phase_Matrix_Tables[1].Cr_Orth[0][2], rec.Cr_Orth_cel(1, 3));
  EXPECT_EQ(tables::Phase_Matrix_Tables[1].Orth_Cr_Copy[2][0], rec.Orth_Cr_cel(3, 1));
  // Every refined cell slot reports its constant: beta for E.
  EXPECT_EQ(R.VALX(4), C.cell[4]);
  EXPECT_EQ(R.SVALX(4), C.sigma[4]);
}

// One parameter for the three lengths of a cubic cell: sigma(V)/V = 3 sigma(a)/a
// (a variance from the lengths' relative sigmas alone, without their
// covariance, would give sqrt(3) sigma(a)/a).
TEST(CellResults, CubicVolumeSigmaCountsTheSharedLength) {
  Fixture f;
  const double a = 4.0;
  set_metric({1.0 / (a * a), 1.0 / (a * a), 1.0 / (a * a), 0, 0, 0}, {1, 1, 1, 0, 0, 0});
  test::solution(1, 0.0f, 1.0e-10f);
  results::Update_Cell(1, 1);
  const auto& C = results::Cell_Results;
  EXPECT_NEAR(std::sqrt(C.volume_variance) / C.volume, 3.0 * C.sigma[0] / C.cell[0], 1e-5 * 3.0 * C.sigma[0] / C.cell[0]);
  EXPECT_GT(C.sigma[0], 0.0f);
}

TEST(CellResults, AnglesSnapToNinetyAndOneHundredTwenty) {
  std::array<float, 6> cell{3.0f, 3.0f, 5.0f, 89.99999f, 90.00001f, 119.99999f};
  results::Snap_Cell_Angles(cell);
  EXPECT_EQ(cell[3], 90.0f);
  EXPECT_EQ(cell[4], 90.0f);
  EXPECT_EQ(cell[5], 120.0f);
  std::array<float, 6> off{3.0f, 3.0f, 5.0f, 89.9999f, 90.0f, 120.0001f};
  results::Snap_Cell_Angles(off);
  EXPECT_EQ(off[3], 89.9999f);
  EXPECT_EQ(off[5], 120.0001f);
}

// Laue 6/mmm: the parameter shared by A, B and F reports a, the one of C
// reports c; the record's angle sigmas are 0.
TEST(CellResults, HexagonalReportsAAndCOnly) {
  Fixture f;
  tables::Phase_Symmetry_Tables(1).Laue_Class_Number = 12;
  const double a = 3.2, c = 5.1, h = 4.0 / (3.0 * a * a);
  set_metric({h, h, 1.0 / (c * c), 0, 0, h}, {1, 1, 2, 0, 0, 1});
  test::solution(1, 0.0f, 1.0e-9f);
  test::solution(2, 0.0f, 4.0e-10f);
  results::Update_Cell(1, 1);
  const auto& C = results::Cell_Results;
  const auto& R = dimensions::Refinement_Arrays;
  EXPECT_NEAR(C.cell[0], a, 1e-5);
  EXPECT_NEAR(C.cell[2], c, 1e-5);
  EXPECT_EQ(C.cell[5], 120.0f);
  EXPECT_EQ(R.VALX(1), C.cell[0]);
  EXPECT_EQ(R.SVALX(1), C.sigma[0]);
  EXPECT_EQ(R.VALX(2), C.cell[2]);
  EXPECT_EQ(tables::Phase_Cell[1].Angle_Std[0], 0.0f);
  EXPECT_EQ(tables::Phase_Cell[1].Angle_Std[2], 0.0f);
}

// A wild shift that leaves no cell: reported naming the phase, the cycle failed.
TEST(CellResults, ImpossibleCellStopsTheCycles) {
  Fixture f;
  set_metric({0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0});
  results::Update_Cell(1, 1);
  EXPECT_TRUE(tables::Cycle_Results_Failed);
  EXPECT_NE(f.job.window.find("Bad cell parameters, the cycles stop: phase       1"), std::string::npos);
}

TEST(CellResults, PropagationVectorsListedAndArchived) {
  Fixture f;
  auto& L = tables::Phase_Line_Tables(1);
  auto& ph = tables::Phase_Tables(1);
  ph.Nvk = 4;
  ph.Jbt = 1;
  L.Vk[1] = {0.5f, 0.0f, 0.0f};
  L.Vk[2] = {0.0f, 0.5f, 0.0f};
  L.Vk[3] = {0.25f, 0.25f, 0.0f};
  L.Vk[4] = {0.0f, 0.0f, 0.125f};
  L.Vk_Code[1][0] = 2.0f;
  L.Vk_Number[1][0] = 1;
  test::solution(1, 0.01f, 4.0e-6f);
  tables::Vector_Equivalence[1] = {};
  tables::Vector_Equivalence[1][3] = tables::Vector_Equivalence[1][4] = 1;
  results::Update_Propagation_Vectors(1, 1);
  // Shift R m VX; sigma sqrt|RJAC| without the multiplier.
  EXPECT_FLOAT_EQ(L.Vk[1][0], 0.52f);
  EXPECT_FLOAT_EQ(results::Cell_Results.vector_sigma[1][0], 0.002f);
  EXPECT_FLOAT_EQ(dimensions::Refinement_Arrays.SVALX(1), 0.002f);
  results::Write_Vector_Listing(1);
  EXPECT_EQ(f.files.lines(7),
            (std::vector<std::string>{
                "",
                "                                   Kx     dKx     sKx       Ky     dKy     sKy       Kz     dKz     sKz",
                " => Propagation Vector  1 [K]=  0.5200  0.0200  0.0020   0.0000  0.0000  0.0000   0.0000  0.0000  "
                "0.0000  -> K non-equivalent to -K (1/2 * Fourier_C)",
                " => Propagation Vector  2 [K]=  0.0000  0.0000  0.0000   0.5000  0.0000  0.0000   0.0000  0.0000  "
                "0.0000  -> K non-equivalent to -K (1/2 * Fourier_C)",
            }));
  results::Write_Cell_Summary(1, 1);
  const auto sum = f.files.lines(8);
  EXPECT_EQ(std::count_if(sum.begin(), sum.end(), [](const std::string& l) { return l.find(" ->") == 35; }), 4);
  EXPECT_EQ(sum[16], "    3   0.25000   0.25000   0.00000 -> K equivalent to -K ");
  const auto rpa = f.files.lines(2);
  EXPECT_EQ(rpa[2], "NNVK     4");
  EXPECT_EQ(rpa[3], "VECK 1   0.52000   0.00000   0.00000");
  EXPECT_EQ(rpa[4], "SIGM    0.00200   0.00000   0.00000");
}

TEST(CellResults, NoVectorsWritesNnvkZero) {
  Fixture f;
  tables::Phase_Tables(1).Nvk = 0;
  results::Write_Cell_Summary(1, 1);
  const auto rpa = f.files.lines(2);
  ASSERT_EQ(rpa.size(), 3u);
  EXPECT_EQ(rpa[2], "NNVK     0");
  for (const auto& l : f.files.lines(8)) EXPECT_EQ(l.find("Propagation"), std::string::npos);
}
