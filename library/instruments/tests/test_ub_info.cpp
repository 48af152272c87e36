// The cells of a UB matrix against cctbx, the stored inverse, and the
// listing against its hand-checked golden file.
#include "library/instruments/ub_info.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "library/core/tests/reference_data.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/numor_records.h"
#include "platform/runtime/units.h"

namespace qv::instruments {
namespace {

using math3d::Matrix3;

// The reference numbers are rounded to single precision here because the routines under test take
// float matrices; the tolerances below allow for that.
Matrix3<float> ub_of(const test_data::Block& b) {
  Matrix3<float> m;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) m(i, j) = static_cast<float>(b(i, j));
  return m;
}

// If the file cannot be opened the text is empty, and the comparison with the listing reports it.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/listings/" + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(UBInfo, CellsOfFiveLatticesInTwoOrientationsMatchCctbx) {
  const test_data::Reference ref("geometry_reference.txt");
  // The keys join lattice and orientation: lattice 3 in orientation 2 is read from "ub_3_2",
  // "direct_3_2" and "reciprocal_3_2".
  for (int c = 1; c <= 5; ++c)
    for (int o = 1; o <= 2; ++o) {
      const std::string key = std::to_string(c) + "_" + std::to_string(o);
      std::array<float, 6> direct{}, recip{};
      // No unit is given, so the two cells are the only result.
      Write_UB_Info(ub_of(ref["ub_" + key]), std::nullopt, &direct, &recip);
      ASSERT_FALSE(Numor_Error_State.flag);
      const auto& d = ref["direct_" + key];
      const auto& r = ref["reciprocal_" + key];
      for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(direct[k], d.v[k], 1e-4) << key;
        EXPECT_NEAR(direct[k + 3], d.v[k + 3], 1e-3) << key;
        // Reciprocal lengths are small numbers, about 0.18 for an axis of 5.4 angstrom, so they
        // get a tighter bound than the direct lengths. Angles are in degrees and share one bound.
        EXPECT_NEAR(recip[k], r.v[k], 1e-5) << key;
        EXPECT_NEAR(recip[k + 3], r.v[k + 3], 1e-3) << key;
      }
    }
}

TEST(UBInfo, CurrentUBKeepsItsInverseAndRefusesASingularMatrix) {
  const test_data::Reference ref("geometry_reference.txt");
  for (const char* key : {"ub_1_1", "ub_2_2", "ub_4_1"}) {
    const Matrix3<float> ub = ub_of(ref[key]);
    Update_Current_UB(1.54f, ub);
    ASSERT_FALSE(Numor_Error_State.flag) << key;
    EXPECT_EQ(Current_Instrm.wave, 1.54f);
    EXPECT_EQ(Current_Instrm.ub, ub);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) {
        double s = 0;
        // The sum is formed in double, so the bound of 1e-6 measures the stored matrices and not
        // the rounding of this check.
        for (int k = 1; k <= 3; ++k) s += double(Current_Instrm.ub(i, k)) * Current_Instrm.ub_inverse(k, j);
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-6) << key;
      }
  }
  // With a setting matrix the product UB S is stored: here S swaps a and b.
  const Matrix3<float> ub = ub_of(ref["ub_3_1"]);
  // Column j of S says which columns of UB make the new column j: column 1 is (0, 1, 0) and takes
  // b*, column 3 is (0, 0, -1) and turns c* round. The determinant of S is +1, so the handedness
  // stays.
  const auto swap = Matrix3<float>::from_rows({{0, 1, 0}, {1, 0, 0}, {0, 0, -1}});
  Update_Current_UB(1.0f, ub, swap);
  ASSERT_FALSE(Numor_Error_State.flag);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_FLOAT_EQ(Current_Instrm.ub(i, 1), ub(i, 2));
    EXPECT_FLOAT_EQ(Current_Instrm.ub(i, 2), ub(i, 1));
    EXPECT_FLOAT_EQ(Current_Instrm.ub(i, 3), -ub(i, 3));
  }
  // Refusals leave what was stored.
  const Instrm_Geometry_Type before = Current_Instrm;
  // The second row is twice the first, so the determinant is zero although no row or column is.
  auto rank2 = Matrix3<float>::from_rows({{0.1f, 0.2f, 0.3f}, {0.2f, 0.4f, 0.6f}, {0.0f, 0.1f, 0.5f}});
  Update_Current_UB(1.0f, rank2);
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Singular UB or Setting Matrix");
  // Here UB itself is regular and the zero setting matrix alone makes the product singular.
  Update_Current_UB(1.0f, ub, Matrix3<float>{});
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Singular UB or Setting Matrix");
  Update_Current_UB(0.0f, ub);
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Update_Current_UB: the wavelength must be positive");
  EXPECT_EQ(Current_Instrm.ub, before.ub);
  EXPECT_EQ(Current_Instrm.wave, before.wave);

  // Filled with ones so that the zeros expected below must have been written by the refusal.
  std::array<float, 6> cell{1, 1, 1, 1, 1, 1};
  Write_UB_Info(rank2, std::nullopt, &cell);
  EXPECT_EQ(Numor_Error_State.message.trimmed(), "Write_UB_Info: the UB matrix is singular");
  EXPECT_EQ(cell, (std::array<float, 6>{}));
}

TEST(UBInfo, ListingEqualsItsGoldenFileAndNoUnitWritesNothing) {
  const test_data::Reference ref("geometry_reference.txt");
  constexpr int unit = 31;
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(unit), runtime::Io_Ok);
  // Both listings go to the same unit one after the other, and the golden file holds them in this
  // order.
  Write_UB_Info(ub_of(ref["ub_5_1"]), unit);
  Write_UB_Info(ub_of(ref["ub_1_2"]), unit);
  EXPECT_EQ(runtime::Memory_Unit_Output(unit), golden("ub_info.txt"));
  runtime::Close_Unit(unit);

  // Unit 6 is connected to show that a call without a unit does not fall back on the console.
  ASSERT_EQ(runtime::Connect_Unit_To_Memory(6), runtime::Io_Ok);
  Write_UB_Info(ub_of(ref["ub_5_1"]));
  EXPECT_EQ(runtime::Memory_Unit_Output(6), "");
  runtime::Close_Unit(6);
}

}  // namespace
}  // namespace qv::instruments
