/*
 * Checks three steps that meet in the shared shown-point tables: Generate_Visible_Reflections
 * fills them from electron planes, Set_Observed_Points fills them from measured angles, and
 * Find_Cells_From_Spots searches them for unit cells. The tests set shared inputs such as
 * Wavelength, D_Min, View_Limits or the plane records, run a step, and compare tables, status and
 * printed text with hand-worked values or reference rows. The tables must be filled before a cell
 * search. State lasts from call to call within a test, so some tests repeat SetUp by hand between
 * cases.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "library/structure/cell.h"
#include "library/structure/niggli.h"
#include "visualiser/reciprocal_geometry/cell_search.h"
#include "visualiser/reciprocal_geometry/observed_points.h"
#include "visualiser/reciprocal_geometry/plane_spots.h"
#include "visualiser/reciprocal_geometry/tests/fixture.h"

using namespace qv;
using namespace qv::reciprocal_geometry;
using namespace qv::reciprocal_input;

namespace {

class Spots : public geometry_test::Geometry {
 protected:
  // Plane numbers count from 1, so plane(1) is Electron_Planes[0].
  Electron_Plane_Record& plane(int i) { return Electron_Planes[static_cast<std::size_t>(i - 1)]; }
  void set_plane(int i, float u1, float u2, float angle, float ref) {
    // Clearing the whole record drops what an earlier run left in it, such as Spot_01 and Spot_10.
    plane(i) = {};
    plane(i).U1_Length = u1, plane(i).U2_Length = u2, plane(i).Angle = angle, plane(i).Reference_Angle = ref;
    plane(i).Shown = true;
  }
};

TEST_F(Spots, OnePlaneOfTwelveSpots) {
  set_plane(1, 0.5f, 0.5f, 90, 0);
  // With steps of 0.5 and a limit of 1 / 1.0, spot (i, j) stays when i*i + j*j <= 4. That gives 4
  // spots at length 0.5, 4 at 0.707 and 4 at 1, so 12 without the origin; (2, 1) gives 5 and drops
  // out.
  Generate_Visible_Reflections(Electron_Planes, 1, 1.0f);
  // The tables hold more rows than are in use, so Shown_Count, not the table size, says where the
  // spots end.
  EXPECT_EQ(Shown_Rows(), 49);
  EXPECT_EQ(Shown_Count, 12);
  // Both are row numbers counted from 1, hence indices 6 and 9 below. With the first index running
  // slowest, (-2, 0), three spots with -1, (0, -2) and (0, -1) fill rows 1 to 6, so (0, 1) is row
  // 7 and (1, 0) is row 10.
  EXPECT_EQ(plane(1).Spot_01, 7);
  EXPECT_EQ(plane(1).Spot_10, 10);
  EXPECT_FLOAT_EQ(Shown_Points[6][3], 10.0f);
  // Column 4 is the spacing: 1 / 0.5 = 2.
  EXPECT_FLOAT_EQ(Shown_Points[9][4], 2.0f);
  EXPECT_NE(output().find(" => D_min=   1.000   N_refobs=    12\n"), std::string::npos) << output();
  EXPECT_EQ(Reflection_List.NRef, 0);  // the reflection list is not touched
  // A reference angle of 90 puts the spots in the x-z plane; spots outside
  // the view limits keep a false flag.
  View_Limits = {-0.6f, -1, -1, 0.6f, 1, 1};
  set_plane(1, 0.5f, 0.5f, 90, 90);
  Generate_Visible_Reflections(Electron_Planes, 1, 1.0f);
  int outside = 0;
  for (int i = 0; i < Shown_Count; ++i) {
    EXPECT_NEAR(Shown_Points[static_cast<std::size_t>(i)][1], 0.0f, 1e-6);
    if (!Shown_Flags[static_cast<std::size_t>(i)]) ++outside;
  }
  // Only x can pass its limit: +-1 lies beyond 0.6 while +-0.5 does not. Such spots stay in the
  // table and in the count, with just their flag false.
  EXPECT_EQ(outside, 2);  // (+-2, 0)
  EXPECT_NEAR(Shown_Points[6][2], 0.5f, 1e-6);
  // No plane shown: no point.
  plane(1).Shown = false;
  Generate_Visible_Reflections(Electron_Planes, 1, 1.0f);
  EXPECT_EQ(Shown_Count, 0);
  EXPECT_EQ(plane(1).Spot_10, 0);
  EXPECT_NE(output().find("   N_refobs=     0"), std::string::npos);
}

TEST_F(Spots, RefusalsAndUnusablePlanes) {
  set_plane(1, 0.5f, 0.5f, 90, 0);
  Generate_Visible_Reflections(Electron_Planes, 1, 1.0f);
  ASSERT_EQ(Shown_Count, 12);
  // A refused d_min sets the status to -1 and leaves the 12 spots of the earlier call in place.
  // The status is cleared on each pass so that the second refusal has to set it again.
  for (const float d : {0.0f, 1e-5f}) {
    Input_Status = 0;
    Generate_Visible_Reflections(Electron_Planes, 1, d);
    EXPECT_EQ(Input_Status, -1);
    EXPECT_EQ(Shown_Count, 12);
  }
  // A zero or NaN length makes a plane unusable but is no refusal: the status stays 0 and plane 1
  // still gives its 12 spots.
  set_plane(2, 0.0f, 0.5f, 90, 0);
  set_plane(3, NAN, 0.5f, 90, 0);
  Input_Status = 0;
  Generate_Visible_Reflections(Electron_Planes, 3, 1.0f);
  EXPECT_EQ(Input_Status, 0);
  EXPECT_EQ(Shown_Count, 12);
}

class Vectors : public geometry_test::Geometry {};

TEST_F(Vectors, BisectingCaseAndFlagsBeforeTheView) {
  Geometry_Code = 0;
  Wavelength = 1.0f;
  Observed_Angles.assign(1, {});
  Observed_Angles[0].Omega = 15;
  Observation_Count = 1;
  View_Limits = {-0.6f, -0.6f, -0.6f, 0.6f, 0.6f, 0.6f};
  Set_Observed_Points(Matrix3::from_rows({{3, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
  // The vector has length 2 sin(15) / 1.0 = 0.51764, and its spacing is 1 / 0.51764 = 1.93185.
  EXPECT_NEAR(Observed_Angles[0].Z[0], -0.51764f, 1e-5);
  EXPECT_NEAR(Observed_Angles[0].Z[1], 0.0f, 1e-6);
  EXPECT_NEAR(Shown_Points[0][4], 1.93185f, 1e-5);
  EXPECT_FLOAT_EQ(Shown_Points[0][3], 100.0f);
  // The view matrix stretches x by 3: -0.51764 * 3 = -1.55292. That lies outside the limit of 0.6
  // while the unturned value lies inside, so a true flag can only come from a test made before the
  // view is applied.
  EXPECT_NEAR(Shown_Points[0][0], -1.55292f, 1e-4);  // turned by the view
  EXPECT_TRUE(Shown_Flags[0]);                       // flagged before the view
  EXPECT_EQ(Shown_Count, 1);
  EXPECT_EQ(Reflection_List.NRef, 0);
  // A count beyond the records held walks only those held.
  Observation_Count = 10;
  Set_Observed_Points();
  EXPECT_EQ(Shown_Count, 1);
}

TEST_F(Vectors, ScatteringVectorsAgainstNumpy) {
  // Row W holds the wavelength and the detector distance, row U the UB matrix row by row from
  // field 1. Each V row holds the geometry code, h k l, the angles with X and Y, and the expected
  // vector in fields 12 to 14.
  const auto w = geometry_test::reference("W")[0];
  const auto u = geometry_test::reference("U")[0];
  Wavelength = std::stof(w[1]);
  Detector_Distance = std::stof(w[2]);
  View_Limits = {-9, -9, -9, 9, 9, 9};
  int checked[5] = {};
  for (int code = 0; code <= 4; ++code) {
    SCOPED_TRACE(code);
    Geometry_Code = code;
    Observed_Angles.clear();
    std::vector<std::array<double, 3>> want;
    for (const auto& v : geometry_test::reference("V")) {
      if (std::stoi(v[1]) != code) continue;
      Observed_Angle_Record r;
      r.Gamma = std::stof(v[5]), r.Nu = std::stof(v[6]), r.Omega = std::stof(v[7]), r.Chi = std::stof(v[8]);
      r.Phi = std::stof(v[9]), r.X = std::stof(v[10]), r.Y = std::stof(v[11]);
      Observed_Angles.push_back(r);
      std::array<double, 3> z{std::stod(v[12]), std::stod(v[13]), std::stod(v[14])};
      // This checks the reference against itself: for codes 0 to 3 the expected vector must equal
      // UB h, so a bad reference row shows up apart from an error in Set_Observed_Points.
      if (code <= 3) {  // UB h
        const double h[3] = {std::stod(v[2]), std::stod(v[3]), std::stod(v[4])};
        for (int i = 0; i < 3; ++i) {
          double s = 0;
          for (int j = 0; j < 3; ++j) s += std::stod(u[static_cast<std::size_t>(1 + 3 * i + j)]) * h[j];
          EXPECT_NEAR(s, z[static_cast<std::size_t>(i)], 1e-7);
        }
      }
      want.push_back(z);
    }
    Observation_Count = static_cast<int>(Observed_Angles.size());
    Set_Observed_Points();
    ASSERT_EQ(Shown_Count, Observation_Count);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const auto& z = Observed_Angles[i].Z;
      const double q = std::sqrt(want[i][0] * want[i][0] + want[i][1] * want[i][1] + want[i][2] * want[i][2]);
      double err = 0;
      for (std::size_t k = 0; k < 3; ++k) err = std::max(err, std::fabs(z[k] - want[i][k]));
      // The error is taken relative to the vector's length, so short and long vectors meet the
      // same demand.
      EXPECT_LT(err / q, 1e-5) << i;
      if (i == 0) {  // the comparison sees a reference off by 2e-5
        double off = 0;
        // The largest component is at least q / sqrt(3), so a scale error of 2e-5 moves it by at
        // least 1.15e-5 q, just over the tolerance of 1e-5.
        for (std::size_t k = 0; k < 3; ++k) off = std::max(off, std::fabs(z[k] - want[i][k] * (1 + 2e-5)));
        EXPECT_GT(off / q, 1e-5);
      }
      EXPECT_NEAR(Shown_Points[i][4], 1.0 / q, 1e-5 / q);
      ++checked[code];
    }
  }
  // Without this count a geometry code that has no reference rows would pass unnoticed.
  for (int n : checked) EXPECT_GE(n, 40);
  // NB+2D turns no sample axis: omega does not move the point, nu turns it like gamma.
  Geometry_Code = 4;
  Observed_Angles.assign(3, {});
  Observed_Angles[0].Gamma = 30, Observed_Angles[0].X = 10, Observed_Angles[0].Y = 5;
  Observed_Angles[1] = Observed_Angles[0], Observed_Angles[1].Omega = 40;
  // Gamma 20 plus nu 10 gives the same 30 degrees as the first record, so the points must agree.
  Observed_Angles[2] = Observed_Angles[0], Observed_Angles[2].Gamma = 20, Observed_Angles[2].Nu = 10;
  Observation_Count = 3;
  Set_Observed_Points();
  for (int k = 0; k < 3; ++k) {
    EXPECT_FLOAT_EQ(Observed_Angles[1].Z[static_cast<std::size_t>(k)], Observed_Angles[0].Z[static_cast<std::size_t>(k)]);
    EXPECT_NEAR(Observed_Angles[2].Z[static_cast<std::size_t>(k)], Observed_Angles[0].Z[static_cast<std::size_t>(k)], 1e-6);
  }
}

class Cells_From_Spots : public geometry_test::Geometry {
 protected:
  // The reciprocal-lattice points UB h within 0.4 of the origin, flagged.
  void lattice_points(const double (&ub)[9], double limit = 0.4) {
    std::vector<Shown_Row> rows;
    std::vector<std::array<int, 3>> truth;
    for (int h = -6; h <= 6; ++h)
      for (int k = -6; k <= 6; ++k)
        for (int l = -6; l <= 6; ++l) {
          // The origin is no spot. An index is the dot product of a cell edge with the point, so
          // it is at most edge * limit; with 0.4 the box of +-6 misses no point while the edges
          // stay below 7 / 0.4 = 17.5.
          if (h == 0 && k == 0 && l == 0) continue;
          const double x = ub[0] * h + ub[1] * k + ub[2] * l, y = ub[3] * h + ub[4] * k + ub[5] * l,
                       z = ub[6] * h + ub[7] * k + ub[8] * l;
          if (std::sqrt(x * x + y * y + z * z) > limit) continue;
          rows.push_back({float(x), float(y), float(z), 1, 1});
          truth.push_back({h, k, l});
        }
    // The resize comes first because the flags are set by index below. true_hkl keeps the same
    // order as the rows, so entry i of both belongs to one point.
    Resize_Shown_Tables(static_cast<int>(rows.size()));
    Shown_Points = rows;
    for (std::size_t i = 0; i < rows.size(); ++i) Shown_Flags[i] = true;
    Shown_Count = static_cast<int>(rows.size());
    true_hkl = truth;
  }
  std::vector<std::array<int, 3>> true_hkl;
};

// Reads the crystal system from the printed line of cell 1, so the output must already hold that
// line. "exagonal" matches either case of the first letter, and a line with no known name is
// returned whole so that a failed comparison prints it.
std::string system_of(const std::string& out) {
  const auto p = out.find(" -> Cell #   1:");
  const std::string line = out.substr(p, out.find('\n', p) - p);
  for (const char* s : {"Cubic", "Tetragonal", "Orthorhombic", "Monoclinic", "Triclinic", "Rhombohedral", "exagonal"})
    if (line.find(s) != std::string::npos) return s == std::string("exagonal") ? "Hexagonal" : s;
  return line;
}

TEST_F(Cells_From_Spots, KnownCellsAgainstCctbx) {
  for (const auto& c : geometry_test::reference("C")) {
    SCOPED_TRACE(c[1]);
    // GoogleTest runs SetUp once per test, not once per reference row, so it is repeated here for
    // each cell.
    SetUp();
    double ub[9];
    for (int i = 0; i < 9; ++i) ub[i] = std::stod(c[static_cast<std::size_t>(9 + i)]);
    lattice_points(ub);
    // D_Min matches the radius used for the points: 1 / 0.4 = 2.5.
    D_Min = 1.0f / 0.4f;
    bool found = false;
    Find_Cells_From_Spots(found);
    ASSERT_TRUE(found) << output();
    // The best cell, reduced, is the known cell's Niggli cell.
    std::array<float, 6> best{Cells[0].Lengths[0], Cells[0].Lengths[1], Cells[0].Lengths[2],
                              Cells[0].Angles[0],  Cells[0].Angles[1],  Cells[0].Angles[2]};
    cell::Niggli_Reduce_Parameters(best);
    for (int i = 0; i < 3; ++i) {
      const double want = std::stod(c[static_cast<std::size_t>(2 + i)]);
      EXPECT_NEAR(best[static_cast<std::size_t>(i)] / want, 1.0, 5e-3) << output();
      EXPECT_GT(std::fabs(best[static_cast<std::size_t>(i)] / (want * 1.01) - 1.0), 5e-3);  // a 1 % error is seen
    }
    for (int i = 3; i < 6; ++i) {
      // A Niggli angle and its supplement describe the same cell edge pair up to sign.
      const double a = best[static_cast<std::size_t>(i)], w = std::stod(c[static_cast<std::size_t>(2 + i)]);
      // An angle of 80 against an expected 100 passes, as 180 - 80 - 100 = 0.
      EXPECT_LT(std::min(std::fabs(a - w), std::fabs(180 - a - w)), 0.5) << output();
    }
    EXPECT_EQ(system_of(output()), c[8]) << output();
    // One integer matrix of determinant +-1 takes every point's true indices to Shown_Hkl.
    std::array<std::array<int, 3>, 3> image{};
    int found_basis = 0;
    for (std::size_t i = 0; i < true_hkl.size() && found_basis < 3; ++i) {
      const auto& t = true_hkl[i];
      const int e = found_basis;
      if ((e == 0 && t == std::array<int, 3>{1, 0, 0}) || (e == 1 && t == std::array<int, 3>{0, 1, 0}) ||
          (e == 2 && t == std::array<int, 3>{0, 0, 1})) {
        image[static_cast<std::size_t>(e)] = Shown_Hkl[i];
        ++found_basis;
        // The index wraps to 0 at the loop's ++i, so the scan starts over for the next basis
        // vector. This is needed because the points are stored with h slowest: (0, 0, 1) comes
        // before (0, 1, 0), and that before (1, 0, 0).
        i = static_cast<std::size_t>(-1);
      }
    }
    ASSERT_EQ(found_basis, 3);
    const auto& m = image;  // columns: the images of (1,0,0), (0,1,0), (0,0,1)
    const int det = m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[1][0] * (m[0][1] * m[2][2] - m[2][1] * m[0][2]) +
                    m[2][0] * (m[0][1] * m[1][2] - m[1][1] * m[0][2]);
    // A determinant of +-1 means both index sets describe the same lattice; 2 would mean a cell of
    // another volume. Either sign will do, as the axes may change hand.
    EXPECT_EQ(std::abs(det), 1);
    for (std::size_t i = 0; i < true_hkl.size(); ++i) {
      const auto& t = true_hkl[i];
      for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(Shown_Hkl[i][k], m[0][k] * t[0] + m[1][k] * t[1] + m[2][k] * t[2]) << i;
    }
  }
}

TEST_F(Cells_From_Spots, ThreeSpotsTwoSpotsAndTooMany) {
  Resize_Shown_Tables(3);
  Shown_Points = {{0.1f, 0, 0, 1, 1}, {0, 0.1f, 0, 1, 1}, {0, 0, 0.1f, 1, 1}};
  Shown_Flags = {true, true, true};
  Shown_Count = 3;
  D_Min = 1;
  bool found = false;
  Find_Cells_From_Spots(found);
  ASSERT_TRUE(found) << output();
  // Three perpendicular spots at 0.1 give edges of 10 and a volume of 1000.
  EXPECT_NEAR(Cells[0].Volume, 1000.0f, 0.5f);
  // The 3 spots and the differences of their 3 pairs make 6 vectors.
  EXPECT_NE(output().find(" => Number of spot + inter-spot vectors:      6"), std::string::npos) << output();
  EXPECT_NE(output().find(" => There are      5 non-parallel vectors"), std::string::npos);
  EXPECT_NE(output().find("  RFactor:   0.0000  Cell-Type: "), std::string::npos) << output();

  SetUp();
  Resize_Shown_Tables(2);
  Shown_Points = {{0.1f, 0, 0, 1, 1}, {0, 0.1f, 0, 1, 1}};
  Shown_Flags = {true, true};
  Shown_Count = 2;
  // Two spots and their difference lie in one plane and span no volume. The flag is still true
  // from the search above, so the call itself must clear it.
  Find_Cells_From_Spots(found);
  EXPECT_FALSE(found);
  EXPECT_NE(output().find(" => A total of    0 different cells has been found"), std::string::npos) << output();

  SetUp();
  Resize_Shown_Tables(3001);
  // auto&& binds to plain references as well as to the proxy objects that a std::vector<bool>
  // yields.
  for (auto&& f : Shown_Flags) f = true;
  Shown_Count = 3001;
  Find_Cells_From_Spots(found);
  EXPECT_FALSE(found);
  EXPECT_NE(output().find(" => Too many shown points for the cell search: 3001 (at most 3000)"), std::string::npos);
}

// An F-centred cubic cell of 8.1 angstrom: the primitive cell of one of
// 4.05 angstrom (16.6 cubic angstrom) lies below the volume window of the
// search and is not found.
TEST_F(Cells_From_Spots, ZonePlanesOfAFaceCentredCubicCell) {
  // The (2 0 0) spot lies at 2 / 8.1 = 0.2469 and (1 1 1) at 0.2138. The primitive cell has a
  // volume of 8.1^3 / 4 = 132.9.
  const float a = 8.1f, l2 = 2 / a, l111 = std::sqrt(3.0f) / a;
  auto set = [](int i, float u1, float u2, float angle, float ref) {
    Electron_Plane_Record& p = Electron_Planes[static_cast<std::size_t>(i - 1)];
    p = {};
    p.U1_Length = u1, p.U2_Length = u2, p.Angle = angle, p.Reference_Angle = ref, p.Shown = true;
  };
  // Zones [011], [001] and [010], sharing u1 = (2 0 0), sorted by u1 then u2.
  set(1, l2, l111, static_cast<float>(std::acos(1 / std::sqrt(3.0)) * 180 / M_PI), -45);
  set(2, l2, l2, 90, 0);
  set(3, l2, l2, 90, 90);
  Plane_Count = 3;
  Electron_Mode = true;
  D_Min = 1.0f;
  View_Limits = {-1, -1, -1, 1, 1, 1};
  // This fills the shown points that the search below works on, so it has to run first.
  Generate_Visible_Reflections(Electron_Planes, 3, D_Min);
  bool found = false;
  Find_Cells_From_Spots(found);
  ASSERT_TRUE(found) << output();
  EXPECT_NEAR(Cells[0].Lengths[0], a, 0.04f) << output();
  EXPECT_NEAR(Cells[0].Lengths[1], a, 0.04f);
  EXPECT_NEAR(Cells[0].Lengths[2], a, 0.04f);
  EXPECT_NEAR(Cells[0].Angles[1], 90.0f, 0.5f);
  EXPECT_NE(output().find("Cubic, F-centred cell"), std::string::npos) << output();
  std::vector<std::array<int, 3>> zones;
  for (int p = 0; p < 3; ++p) {
    auto z = Plane_Zone_Axes[static_cast<std::size_t>(p)];
    // The search may choose any sign and order of axes, so zones are compared by sorted absolute
    // values: [0 -1 1] becomes {0, 1, 1}, and [001] and [010] both become {0, 0, 1}.
    for (int& x : z) x = std::abs(x);
    std::sort(z.begin(), z.end());
    zones.push_back(z);
  }
  EXPECT_EQ(zones[0], (std::array<int, 3>{0, 1, 1})) << output();
  EXPECT_EQ(zones[1], (std::array<int, 3>{0, 0, 1}));
  EXPECT_EQ(zones[2], (std::array<int, 3>{0, 0, 1}));
  EXPECT_NE(output().find("  Reciprocal plane #  1  basis indices: ("), std::string::npos);
}

}  // namespace
