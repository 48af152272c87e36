// The modal settings dialogs scripted on the P 21/c input, with the model
// read back: the unit cells (the six-number message, a rejected cell put
// back, three cells), the space group, d_min (the box reset only when it
// decreases; zero refused), the default limits and the zone axis.
#include <cmath>
#include <fstream>
#include <map>
#include <set>

#include "library/spacegroups/symmetry_types.h"
#include "platform/guikit/dialogs.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/settings_dialogs.h"
#include "visualiser/reciprocal_shell/tests/shell_fixture.h"

namespace {

using namespace kavrel_test;

// Each test begins with p21c.cfl open in the plane view. The dialogs are modal, so a test queues
// its steps on the script first, then calls the dialog, which plays them, and then reads the model
// back. State carries over between the blocks of one test, so their order matters.
class Dialogs : public Shell {
 protected:
  // The base SetUp comes first because open() needs the harness, the main window and the copy of
  // p21c.cfl in the scratch folder. A fatal failure here makes Google Test skip the test body, so
  // no dialog runs on a missing model.
  void SetUp() override {
    Shell::SetUp();
    open("p21c.cfl");
    ASSERT_EQ(ri::Input_Status, 0);
  }
};

TEST_F(Dialogs, UnitCells) {
  // Five numbers, one short of a cell. The call still returns 0 after the error box, so the
  // rejection shows in the unchanged beta of 100.
  script().set_text(rs::Cells_Dialog, 1042, "5 6 7 90 100").press(rs::Cells_Dialog, 1)
      .expect_box("Error Message", "6 real numbers should be given for the cell parameters").answer_box(1);
  EXPECT_EQ(rs::Unit_Cells_Dialog(), 0);
  EXPECT_FLOAT_EQ(ri::Cells[0].Angles[1], 100.0f);

  // Six numbers that read well but make no cell: the angles add up to 510 degrees, and a cell
  // needs less than 360. Angles[0], 90 against the typed 170, tells the old cell from the new one.
  script().set_text(rs::Cells_Dialog, 1042, "5 6 7 170 170 170").press(rs::Cells_Dialog, 1)
      .expect_box("Error Message").answer_box(1);
  EXPECT_EQ(rs::Unit_Cells_Dialog(), 0);
  EXPECT_FLOAT_EQ(ri::Cells[0].Lengths[0], 5.0f) << "the old cell is back";
  EXPECT_FLOAT_EQ(ri::Cells[0].Angles[0], 90.0f);

  script()
      .set_text(rs::Cells_Dialog, 1042, "5.1 6 7 90 100 90")
      .check(rs::Cells_Dialog, 1044, true)
      .set_text(rs::Cells_Dialog, 1043, "4 4 4 90 90 90")
      .set_text(rs::Cells_Dialog, 1045, "3 3 8 90 90 120")
      .press(rs::Cells_Dialog, 1);
  EXPECT_EQ(rs::Unit_Cells_Dialog(), 0);
  EXPECT_EQ(ri::Cell_Count, 3);
  EXPECT_FLOAT_EQ(ri::Cells[0].Lengths[0], 5.1f);
  EXPECT_FLOAT_EQ(ri::Cells[2].Angles[2], 120.0f);
  // The status bar shows the first cell, with four decimals for lengths and two for angles; the
  // dialog's own fields use five and three.
  EXPECT_EQ(gk::status_bar_text(2), "      5.1000      6.0000      7.0000   90.00  100.00   90.00");
  // Opened again: the three cells in their fields; Cancel changes nothing.
  script()
      .expect_text(rs::Cells_Dialog, 1043, "    4.00000    4.00000    4.00000    90.000    90.000    90.000")
      .expect_text(rs::Cells_Dialog, 1045, "    3.00000    3.00000    8.00000    90.000    90.000   120.000")
      .press(rs::Cells_Dialog, 2);
  EXPECT_EQ(rs::Unit_Cells_Dialog(), -1);
  EXPECT_EQ(ri::Cell_Count, 3);
}

TEST_F(Dialogs, SpaceGroup) {
  script().expect_text(rs::Group_Dialog, 1039, "P 1 21/c 1").set_text(rs::Group_Dialog, 1039, "P 42/m n m")
      .press(rs::Group_Dialog, 1);
  EXPECT_EQ(rs::Space_Group_Dialog(), 0);
  EXPECT_EQ(ri::Viewer_Space_Group.Number, 136);
  EXPECT_EQ(ri::Viewer_Space_Group.Multiplicity, 16);
  EXPECT_EQ(gk::status_bar_text(4), "P 42/m n m");
  // Q is no lattice letter, so the symbol cannot be read. As with the cells, OK gives 0 even when
  // the entry is refused, and the group number has to be checked.
  script().set_text(rs::Group_Dialog, 1039, "Q 9").press(rs::Group_Dialog, 1).expect_box("Error Message").answer_box(1);
  EXPECT_EQ(rs::Space_Group_Dialog(), 0);
  EXPECT_EQ(ri::Viewer_Space_Group.Number, 136) << "the old group is back";
}

// Symbols in cctbx's spelling give cctbx's group: its number and its
// operators with the centring translations, modulo lattice translations
// (tests/data/group_reference.txt, from gen_group_reference.py).
TEST_F(Dialogs, SpaceGroupsAsCctbxGivesThem) {
  std::ifstream in(Data + "/group_reference.txt");
  std::string line, symbol;
  std::map<std::string, std::pair<int, std::set<std::string>>> want;
  // A "group " line holds symbol and number separated by bars; the lines after it are operators of
  // that symbol. For "group P 1|1|" the first bar is at 9, so substr(6, 3) gives "P 1".
  while (std::getline(in, line)) {
    if (line.rfind("group ", 0) == 0) {
      const std::size_t a = line.find('|'), b = line.find('|', a + 1);
      symbol = line.substr(6, a - 6);
      want[symbol].first = std::stoi(line.substr(a + 1, b - a - 1));
    } else {
      want[symbol].second.insert(line);
    }
  }
  // Without this count, an unreadable or empty reference file would leave the loop below with
  // nothing to compare, and the test would pass.
  ASSERT_EQ(want.size(), 5u);
  for (const auto& [sym, ref] : want) {
    script().set_text(rs::Group_Dialog, 1039, sym).press(rs::Group_Dialog, 1);
    ASSERT_EQ(rs::Space_Group_Dialog(), 0) << sym;
    const auto& g = ri::Viewer_Space_Group;
    EXPECT_EQ(g.Number, ref.first) << sym;
    std::set<std::string> got;
    // Pairs each operator with each centring vector. max(1, ...) keeps one pass for a group that
    // counts no lattice points, and a missing vector counts as zero. Collecting into a set makes
    // the order of the operators irrelevant.
    for (int k = 0; k < g.Multiplicity; ++k)
      for (int c = 0; c < std::max(1, g.Num_Lattice_Points); ++c) {
        const auto& op = g.Ops[static_cast<std::size_t>(k)];
        // The text must match a reference line character for character: nine rotation elements row
        // by row, then three translations, with no space at the end. Rotation counts from 1,
        // Translation from 0.
        std::string t;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) t += std::to_string(op.Rotation(i, j)) + " ";
        for (int i = 0; i < 3; ++i) {
          const float centring = c < static_cast<int>(g.Centring_Vectors.size()) ? g.Centring_Vectors[c][i] : 0.0f;
          // Rounding to whole twelfths removes float error: a third stored as 0.333333 gives
          // 3.999996, hence 4.
          const int twelfths = static_cast<int>(std::lround((op.Translation[i] + centring) * 12));
          // Brings the shift into 0 to 11. C++ keeps the sign in %, so -3 needs the added 12 to
          // become 9; 1/2 + 1/2 gives 12, hence 0.
          t += std::to_string(((twelfths % 12) + 12) % 12) + (i < 2 ? " " : "");
        }
        got.insert(t);
      }
    EXPECT_EQ(got, ref.second) << sym;
  }
}

TEST_F(Dialogs, ResolutionAndBox) {
  // A box that matches neither 1/2.0 nor the file's d_min of 1.45, so a reset would show. The
  // steps depend on each other: 1.45 is raised to 2.0, then lowered to 0.5, which gives limits of
  // 1/0.5 = 2.
  ri::View_Limits = {-1, -1, -1, 1, 1, 1};
  // Raised: the box stays.
  script().set_real(rs::Resolution_Values_Dialog, 1040, 2.0).press(rs::Resolution_Values_Dialog, 1);
  EXPECT_EQ(rs::Resolution_Dialog(), 0);
  EXPECT_FLOAT_EQ(ri::D_Min, 2.0f);
  EXPECT_EQ(ri::View_Limits, (std::array<float, 6>{-1, -1, -1, 1, 1, 1}));
  // Lowered: the box follows 1/d_min.
  script().set_real(rs::Resolution_Values_Dialog, 1040, 0.5).press(rs::Resolution_Values_Dialog, 1);
  EXPECT_EQ(rs::Resolution_Dialog(), 0);
  EXPECT_EQ(ri::View_Limits, (std::array<float, 6>{-2, -2, -2, 2, 2, 2}));
  // Zero is refused and the old value kept.
  script().set_real(rs::Resolution_Values_Dialog, 1040, 0.0).press(rs::Resolution_Values_Dialog, 1)
      .expect_box("Error Message", rs::D_Min_Refusal).answer_box(1);
  EXPECT_EQ(rs::Resolution_Dialog(), 0);
  EXPECT_FLOAT_EQ(ri::D_Min, 0.5f);
  // A real field holding text does not read: the value stays.
  script().set_text(rs::Resolution_Values_Dialog, 1040, "abc").set_real(rs::Resolution_Values_Dialog, 1041, 0.71)
      .press(rs::Resolution_Values_Dialog, 1);
  EXPECT_EQ(rs::Resolution_Dialog(), 0);
  EXPECT_FLOAT_EQ(ri::D_Min, 0.5f);
  // The two fields are taken independently: the unreadable d_min does not stop the wavelength
  // beside it.
  EXPECT_FLOAT_EQ(ri::Wavelength, 0.71f);
  // Default limits with d_min 0.5.
  ri::View_Limits = {0, 0, 0, 0, 0, 0};
  script().check(rs::Box_Dialog, 1064, true).press(rs::Box_Dialog, 1);
  EXPECT_EQ(rs::Limits_Dialog(), 0);
  EXPECT_EQ(ri::View_Limits, (std::array<float, 6>{-2, -2, -2, 2, 2, 2}));
  // Typed limits.
  script().set_cell(rs::Box_Dialog, 1063, 2, 3, "1.5").press(rs::Box_Dialog, 1);
  EXPECT_EQ(rs::Limits_Dialog(), 0);
  // Column 2, row 3 of the grid is the upper limit of the third axis; the array holds three lower
  // limits, then three upper ones, so it lands at index 5.
  EXPECT_FLOAT_EQ(ri::View_Limits[5], 1.5f);
}

TEST_F(Dialogs, ZoneAxis) {
  // Two indices do not make a zone axis. Here the dialog returns -1, unlike the refused cell or
  // group.
  script().set_text(rs::Zone_Dialog, 1034, "1 1").press(rs::Zone_Dialog, 1);
  EXPECT_EQ(rs::Zone_Axis_Dialog(), -1);
  script().set_text(rs::Zone_Dialog, 1034, "1 1 0").press(rs::Zone_Dialog, 1);
  // The command opens the dialog itself, which uses up the steps queued just above.
  send(40103);
  EXPECT_EQ(rs::View.View_Axis, 4);
  EXPECT_EQ(rs::Plane_Title(), "View [uvw]= 1   1   0");
  // Every node of the plane is perpendicular to [1 1 0].
  ASSERT_GT(ri::Node_List.NRef, 0);
  for (int j = 0; j < ri::Node_List.NRef; ++j) {
    const auto& hkl = ri::Node_List.Ref[static_cast<std::size_t>(j)].H;
    // The zone law hu + kv + lw = 0 becomes h + k = 0 for [1 1 0]: (1 -1 2) belongs to the plane,
    // (1 1 0) does not.
    EXPECT_EQ(hkl[0] + hkl[1], 0) << j;
  }
  // Pressed again: back to c*.
  send(40103);
  EXPECT_EQ(rs::View.View_Axis, 3);
}

TEST_F(Dialogs, ResolutionCirclesOrderAndRadius) {
  // In grid 1009 the arguments are column, then row: a tick in column 2 or 7 switches on the d
  // value in the column to its right.
  constexpr int D = rs::Circles_Dialog;
  script()
      .set_real(D, 1005, 0.0)
      .check_cell(D, 1009, 2, 2, true)
      .set_cell(D, 1009, 3, 2, "2.0")
      .check_cell(D, 1009, 2, 4, true)
      .set_cell(D, 1009, 3, 4, "3.0")
      .set_cell(D, 1009, 3, 5, "4.0")  // not checked: not taken
      .check_cell(D, 1009, 7, 1, true)
      .set_cell(D, 1009, 8, 1, "1.8")
      .press(D, 1)
      .expect_box("Error Message", rs::D_Min_Refusal)
      .answer_box(1);
  send(40012);
  EXPECT_FLOAT_EQ(ri::D_Min, 1.45f) << "d_min 0 refused";
  // The refused d_min does not hold back the circles. Ticked rows are packed to the front, the
  // left block before the right one, and each keeps its row's colour, so entry 0 has the colour of
  // row 2.
  ASSERT_EQ(rs::View.Circle_Count, 3);
  const std::array<float, 3> d{2.0f, 3.0f, 1.8f};
  const std::array<int, 3> colour{rs::Packed(0, 128, 255), rs::Packed(128, 255, 128), rs::Packed(255, 128, 0)};
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(rs::View.Circle_Table[k].D, d[k]) << k;
    EXPECT_EQ(rs::View.Circle_Table[k].Colour, colour[k]) << k;
  }
  // Drawn: the circle of d = 2 goes through the node whose d is nearest 2.
  send(40111);
  // S is the node's d, and its distance from the origin on screen is Plot_Scale / d. The expected
  // radius uses the nearest node's d rather than 2 itself: at a scale of 400, a nearest d of 1.9
  // would give 210.5, not 200.
  float best = 1e9f, radius = 0;
  for (int j = 0; j < ri::Node_List.NRef; ++j) {
    const float dj = ri::Node_List.Ref[static_cast<std::size_t>(j)].S;
    if (std::fabs(dj - 2.0f) < best) best = std::fabs(dj - 2.0f), radius = rs::View.Plot_Scale / dj;
  }
  // The circle is recognised by its colour among the other ellipses, such as the dots. The flag is
  // needed because the radius check never runs if no ellipse has that colour.
  bool found = false;
  for (const auto& it : main_list())
    if (it.kind == gk::Item_Kind::Ellipse && it.colour == static_cast<std::uint32_t>(colour[0])) {
      found = true;
      EXPECT_NEAR(it.points[1].x, radius, 1.0);
    }
  EXPECT_TRUE(found);
  // Cancel keeps the table.
  script().check_cell(D, 1009, 2, 2, false).press(D, 2);
  // Unticking row 2 would leave two circles if Cancel took the grid.
  send(40012);
  EXPECT_EQ(rs::View.Circle_Count, 3);
}

}  // namespace
