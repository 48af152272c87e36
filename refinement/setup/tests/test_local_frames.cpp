// Local-axes rotations against scipy, frames from four atoms, cell limits
// against cctbx's reciprocal metric, and the cell volume of each pattern.
#include <cmath>
#include <string>
#include <vector>

#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/local_frames.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"

using namespace qv;
using phase_test::Atom;

namespace {

class LocalFrames : public phase_test::Phase_Fixture {};

TEST_F(LocalFrames, RotationByMinusPhiAboutTheAxisAgreesWithScipy) {
  const auto rows = phase_test::reference_rows("axes");
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows) {
    const auto c = phase_test::numbers(row[1]);
    const auto u = phase_test::numbers(row[2]);
    const float phi = std::stof(row[3]);
    const auto r = phase_test::numbers(row[4]);
    cell::Cell_Type cell;
    cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell, "A");
    const auto m = setup::Local_Axes_Rotation(phi, {u[0], u[1], u[2]}, cell);
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) EXPECT_NEAR(m(i, j), r[static_cast<std::size_t>(3 * (i - 1) + j - 1)], 2e-6) << row[1] << " " << i << j;
    // The comparison sees the rotation by +phi.
    const auto wrong = setup::Local_Axes_Rotation(-phi, {u[0], u[1], u[2]}, cell);
    double diff = 0;
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) diff += std::fabs(wrong(i, j) - r[static_cast<std::size_t>(3 * (i - 1) + j - 1)]);
    EXPECT_GT(diff, 1e-3);
  }
}

TEST_F(LocalFrames, FrameFromFourAtoms) {
  // O1 at the origin, O2 along x, O3-O4 along y of an orthorhombic cell.
  const int p = add_phase("P m m m", {5, 6, 7, 90, 90, 90},
                          {{"O1", "O", 0, 0, 0, 0, 1}, {"O2", "O", 0.2f, 0, 0, 0, 1}, {"O3", "O", 0, 0.1f, 0, 0, 1},
                           {"O4", "O", 0, 0.3f, 0, 0, 1}, {"Fe1", "FE", 0.5f, 0.5f, 0.5f, 0, 1}});
  cell::Matrix3 r;
  setup::Set_Local_Axes_From_Atoms(0, p, "1 2 O1 O2 O3 O4", r);
  EXPECT_EQ(r, cell::Matrix3::identity());
  // Axes 3, 1: u in column 3, u x v in column 2, their product in column 1.
  setup::Set_Local_Axes_From_Atoms(0, p, "3 1 O1 O2 O3 O4", r);
  EXPECT_EQ(r, cell::Matrix3::from_rows({{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}));
  EXPECT_EQ(unit_text(7), "");
  const std::string warning =
      "\n  => WARNING! The given atom information cannot be used for calculating the rotation matrix\n"
      "     The input line is:";
  struct Case {
    const char* line;
  };
  // Equal axes; a label of no atom of the phase (after a good frame: no
  // point of the earlier call is taken); coincident atoms; collinear ones.
  for (const char* line : {"2 2 O1 O2 O3 O4", "1 2 O1 O2 O3 X9", "1 2 O1 O1 O3 O4", "1 2 O1 O2 O1 O2", "1 2 O1"}) {
    runtime::Connect_Unit_To_Memory(7, "");
    setup::Set_Local_Axes_From_Atoms(0, p, "3 1 O1 O2 O3 O4", r);
    setup::Set_Local_Axes_From_Atoms(0, p, line, r);
    EXPECT_EQ(r, cell::Matrix3::identity()) << line;
    EXPECT_EQ(unit_text(7), warning + line + " -> The rotation matrix is fixed to be the unit matrix\n\n") << line;
  }
}

TEST_F(LocalFrames, OrthonormalFrame) {
  cell::Vector3 u{2, 0, 0}, v{1, 3, 0}, w{};
  int fail = -1;
  setup::Make_Orthonormal_Frame(u, v, w, fail);
  EXPECT_EQ(fail, 0);
  EXPECT_EQ(u, (cell::Vector3{1, 0, 0}));
  EXPECT_EQ(w, (cell::Vector3{0, 0, 1}));
  EXPECT_EQ(v, (cell::Vector3{0, 1, 0}));
  cell::Vector3 z{0, 0, 0}, v2{1, 2, 3}, w2{9, 9, 9};
  setup::Make_Orthonormal_Frame(z, v2, w2, fail);
  EXPECT_EQ(fail, 1);
  EXPECT_EQ(w2, (cell::Vector3{9, 9, 9}));
}

// Limits on phase `limited` of a two-phase job (the other phase has none).
class CellLimits : public phase_test::Phase_Fixture {
 protected:
  void run_case(const std::vector<std::string>& row, int limited) {
    reset_phases();
    const auto c = phase_test::numbers(row[1]);
    const std::array<float, 6> cell{c[0], c[1], c[2], c[3], c[4], c[5]};
    add_phase("P 1", {4, 4, 4, 90, 90, 90}, {});
    add_phase("P 1", cell, {});
    if (limited == 1) std::swap(tables::Phase_Line_Tables(1, 1).Pattern_Cell, tables::Phase_Line_Tables(2, 1).Pattern_Cell);
    tables::Control_File_Head.Pattern_Use_Flags[1] = 1;
    auto& arr = dimensions::Refinement_Arrays;
    int k = 0;
    for (const auto& lim : phase_test::split(row[2], ';')) {
      const auto v = phase_test::numbers(lim);
      const int slot = static_cast<int>(v[0]);
      ++k;
      tables::Phase_Parameters.Number(limited, 5 + slot, 1) = k;
      arr.ILI(k) = k;
      arr.VLIM1(k) = v[1];
      arr.VLIM2(k) = v[2];
      slots.push_back(slot);
    }
    tables::Job_Controls.Nre = k;
  }
  std::vector<int> slots;
};

TEST_F(CellLimits, ReciprocalMetricLimitsOfTheCornerCellsAgreeWithCctbx) {
  // The last case limits alpha and gamma of a triclinic cell: D and F.
  const auto rows = phase_test::reference_rows("limits");
  ASSERT_EQ(rows.size(), 4u);
  for (const auto& row : rows)
    for (int limited : {1, 2}) {
      slots.clear();
      run_case(row, limited);
      ASSERT_TRUE(setup::Convert_Cell_Limits());
      const auto ref = phase_test::numbers(row[3]);
      auto& arr = dimensions::Refinement_Arrays;
      for (std::size_t k = 0; k < slots.size(); ++k) {
        const auto s = static_cast<std::size_t>(slots[k] - 1);
        const int par = static_cast<int>(k) + 1;
        EXPECT_NEAR(arr.VLIM1(par), ref[2 * s], 1e-7 + 1e-5 * std::fabs(ref[2 * s])) << row[2] << " slot " << slots[k];
        EXPECT_NEAR(arr.VLIM2(par), ref[2 * s + 1], 1e-7 + 1e-5 * std::fabs(ref[2 * s + 1])) << row[2] << " slot " << slots[k];
        EXPECT_LE(arr.VLIM1(par), arr.VLIM2(par));
      }
    }
  // beta limited to 95..105 with a = 5, b = 6, c = 7: E from 0.00502 to 0.01585.
  slots.clear();
  run_case(rows[1], 2);
  setup::Convert_Cell_Limits();
  EXPECT_NEAR(dimensions::Refinement_Arrays.VLIM1(1), 0.00502f, 1e-5f);
  EXPECT_NEAR(dimensions::Refinement_Arrays.VLIM2(1), 0.01585f, 1e-5f);
  EXPECT_FLOAT_EQ(setup::Phase_Setup[2].Direct_Cell_Limits[4][0], 95.0f);
  EXPECT_FLOAT_EQ(setup::Phase_Setup[2].Direct_Cell_Limits[0][1], 5.0f);  // unlimited: the phase's own a
}

TEST_F(CellLimits, NoCellLimitConvertsNothing) {
  add_phase("P 1", {4, 4, 4, 90, 90, 90}, {});
  tables::Control_File_Head.Pattern_Use_Flags[1] = 1;
  dimensions::Refinement_Arrays.ILI(1) = 3;
  tables::Job_Controls.Nre = 1;
  EXPECT_FALSE(setup::Convert_Cell_Limits());
}

}  // namespace
