// The isosurface and the molecule model: the records of a spherical density
// in a triclinic cell lie on its sphere, the mouse turns and zooms them, the
// level and limits dialogs, the bond list and the lines it draws, the depth
// colours, and the bond lists refused line by line.
#include "fourier/tests/map_fixture.h"
#include "library/density_maps/isosurface.h"
#include "platform/guikit/graphics.h"

using namespace fourier_test;
namespace gk = qv::guikit;

class MapIsosurface : public Map_Fixture {
 protected:
  // A Gaussian of width s about the cell's centre in a triclinic cell; the
  // level at distance R.
  float triclinic_sphere(int n, double s, double R) {
    set_map({6, 7, 8, 80, 95, 105}, {n, n, n}, [](int, int, int) { return 0.0f; });
    const auto& m = fr::Model.Cell.Cr_Orth_cel;
    set_map({6, 7, 8, 80, 95, 105}, {n, n, n}, [&](int i, int j, int k) {
      const double f[3] = {double(i) / n - 0.5, double(j) / n - 0.5, double(k) / n - 0.5};
      double r2 = 0;
      for (int r = 1; r <= 3; ++r) {
        double x = 0;
        for (int q = 1; q <= 3; ++q) x += m(r, q) * f[q - 1];
        r2 += x * x;
      }
      return static_cast<float>(std::exp(-r2 / (2 * s * s)));
    });
    const float level = static_cast<float>(std::exp(-R * R / (2 * s * s)));
    fr::Map_View.Iso_Sigma_Level = (level - fr::Density.Rho_Mean) / fr::Density.Rho_Sigma;
    return level;
  }
  static fr::Point3 record(int r) { return {fr::Surface_Value(1, r), fr::Surface_Value(2, r), fr::Surface_Value(3, r)}; }
  static double norm(const fr::Point3& p) { return std::sqrt(double{p[0]} * p[0] + double{p[1]} * p[1] + double{p[2]} * p[2]); }
  static void write_enl(const fs::path& p, const std::string& text) { write(p, text); }
};

TEST_F(MapIsosurface, RecordsOfASphereLieOnIt) {
  const int n = 20;
  const double R = 0.3 * 6.0;  // 0.3 N steps of the shortest axis
  const float level = triclinic_sphere(n, 1.0, R);
  fr::Build_Isosurface();
  // The count is the library's for the level.
  std::vector<float> pts(4 * static_cast<std::size_t>(qv::density_maps::Max_Points));
  std::array<float, 1> lv{level * 1.0f};
  lv[0] = fr::Map_View.Iso_Sigma_Level * fr::Density.Rho_Sigma + fr::Density.Rho_Mean;
  std::array<int, 1> counts{};
  qv::density_maps::Calc_Isosurface_Mesh(
      qv::density_maps::Map_View<const float>(fr::Density.Rho, n, n, n), {n, n, n}, 1, qv::lib::Vector_View<const float>(lv),
      "TT", qv::lib::Vector_View<int>(counts), qv::lib::Matrix_View<float>(pts.data(), 4, qv::density_maps::Max_Points));
  ASSERT_GT(counts[0], 100);
  ASSERT_EQ(fr::Surface_Vertex_Count, counts[0]);
  // Centred on the records' mean (the sphere's centre), each at R within one
  // grid step (the longest cell edge over N).
  const double step = 8.0 / n;
  for (int r = 1; r <= fr::Surface_Vertex_Count; ++r) ASSERT_NEAR(norm(record(r)), R, step) << "record " << r;
  // The picture box: the records' extent and a fifth of it on each side.
  const auto& b = fr::Oblique_Box;
  EXPECT_LT(b.Box_X_Min, -R);
  EXPECT_GT(b.Box_X_Max, R);
  EXPECT_TRUE(std::isfinite(b.Box_X_Min) && std::isfinite(b.Box_Y_Max));

  // A drag with button 1 across a tenth of the box turns by 4.5 degrees
  // about Y, keeping every distance.
  std::vector<fr::Point3> before;
  for (int r = 1; r <= fr::Surface_Vertex_Count; ++r) before.push_back(record(r));
  fr::Mouse_Button = 1;
  fr::Map_View.Last_Pointer_X = 0;
  fr::Map_View.Last_Pointer_Y = 0;
  gk::Message m;
  m.kind = gk::Message_Kind::Mouse_Move;
  m.gx = 0.1 * (b.Box_X_Max - b.Box_X_Min);
  m.gy = 0;
  fr::Track_Isosurface_Pointer(m);
  const double deg = 3.14159265358979323846 / 180;
  for (int r = 1; r <= fr::Surface_Vertex_Count; r += 37) {
    const auto& p = before[static_cast<std::size_t>(r - 1)];
    const fr::Point3 q = record(r);
    EXPECT_NEAR(norm(q), norm(p), 1e-5 * std::max(1.0, norm(p)));
    const double a0 = std::atan2(double{p[2]}, double{p[0]}), a1 = std::atan2(double{q[2]}, double{q[0]});
    EXPECT_NEAR(std::remainder(a1 - a0, 2 * 3.14159265358979323846), 4.5 * deg, 1e-4) << r;
    EXPECT_FLOAT_EQ(q[1], p[1]);
  }
  EXPECT_NEAR(std::atan2(fr::Molecule.Model_Rotation[0][2], fr::Molecule.Model_Rotation[0][0]), 4.5 * deg, 1e-6);
  // Button 3 upwards zooms by 1.05 a message.
  fr::Mouse_Button = 3;
  fr::Map_View.Last_Pointer_X = 0;
  fr::Map_View.Last_Pointer_Y = 0;
  m.gx = 0;
  m.gy = 0.01;
  const double d0 = norm(record(1));
  fr::Track_Isosurface_Pointer(m);
  EXPECT_NEAR(norm(record(1)), 1.05 * d0, 1e-5 * d0);
  fr::Mouse_Button = 0;
}

TEST_F(MapIsosurface, LevelAndLimitsDialogs) {
  triclinic_sphere(16, 1.0, 1.5);
  auto& v = fr::Map_View;
  v.Iso_Sigma_Level = 1.5f;
  script("toolbar 0 40076\n"
         "toolbar 0 40076\n"                                // a second time does nothing
         "toolbar 0 40047\nset-real 120 1256 1.50005\npress 120 1\n"
         "toolbar 0 40047\nset-real 120 1256 1.55\npress 120 1\n"
         "toolbar 0 40035\nset-real 121 1261 0.5\nset-real 121 1262 0.5\nset-real 121 1263 0.5\nset-real 121 1260 3\npress 121 1\n"
         "expect-toolbar 40034 greyed\n"
         "toolbar 0 40072\n"
         "expect-toolbar 40034 enabled\n"
         "toolbar 0 40033\n");
  fr::Show_Density_Map();
  // The limits dialog set the box about the centre, the section mode cleared it.
  EXPECT_FLOAT_EQ(v.Iso_Sigma_Level, 1.55f);
  EXPECT_EQ(v.Draw_Mode, 1);
  EXPECT_FALSE(v.Iso_Box_Fixed);
  passed();
  // The mesh box of the limits dialog: centre (0, 0, 0), 3 angstrom, a = 10.
  qv::cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, fr::Model.Cell);
  const auto box = fr::Isosurface_Limits_Box({0, 0, 0}, 3.0f);
  EXPECT_FLOAT_EQ(box[0], -0.15f);
  EXPECT_FLOAT_EQ(box[1], 0.15f);
}

TEST_F(MapIsosurface, LevelChangesRebuildOnlyWhenTheyMatter) {
  triclinic_sphere(16, 1.0, 1.5);
  auto& v = fr::Map_View;
  v.Draw_Mode = 4;
  v.Iso_Sigma_Level = 1.5f;
  fr::Build_Isosurface();
  const int n15 = fr::Surface_Vertex_Count;
  fr::Surface_Vertex_Count = 7;  // a rebuild would change it
  script("set-real 120 1256 1.50005\npress 120 1\n");
  fr::Edit_Isosurface_Level();
  EXPECT_EQ(fr::Surface_Vertex_Count, 7);
  EXPECT_FLOAT_EQ(v.Iso_Sigma_Level, 1.5f);
  script("set-real 120 1256 1.55\npress 120 1\n");
  fr::Edit_Isosurface_Level();
  EXPECT_FLOAT_EQ(v.Iso_Sigma_Level, 1.55f);
  EXPECT_GT(fr::Surface_Vertex_Count, 7);
  EXPECT_NE(fr::Surface_Vertex_Count, n15);
  // A level that cuts nothing says so and keeps a finite picture box.
  script("set-real 120 1256 900\npress 120 1\nanswer-box ok\n");
  fr::Edit_Isosurface_Level();
  EXPECT_EQ(fr::Surface_Vertex_Count, 0);
  EXPECT_TRUE(box_has("no isosurface at this level"));
  EXPECT_TRUE(std::isfinite(fr::Oblique_Box.Box_X_Min) && std::isfinite(fr::Oblique_Box.Box_Y_Max));
  passed();
}

TEST_F(MapIsosurface, BondListDrawsEachLinkOnce) {
  set_map({5, 6, 7, 90, 90, 90}, {4, 4, 4}, [](int, int, int) { return 0.0f; });
  auto& list = fr::Model.Atom_List;
  list = {};
  for (const fr::Point3 x : {fr::Point3{0.1f, 0.1f, 0.1f}, fr::Point3{0.3f, 0.2f, 0.5f}, fr::Point3{0.6f, 0.7f, 0.2f}}) {
    qv::atoms::Atom_Site_Type a;
    a.X = {x[0], x[1], x[2]};
    list.Atoms.push_back(a);
    ++list.N_Atoms;
  }
  fr::Model.Work_Dir = work().string();
  fr::Model.File_Code = "mol";
  write(work() / "mol.enl", "! atom, operator, links\n1 1 1 2\n2 1 1 1\n3 1 0\n");
  fr::Read_Bond_List();
  ASSERT_TRUE(fr::Map_View.Model_Loaded);
  ASSERT_EQ(fr::Molecule.Model_Count, 3);
  // Centred: the mean of the three points is the origin.
  double sx = 0;
  for (const auto& p : fr::Molecule.Model_Cart) sx += p[0];
  EXPECT_NEAR(sx, 0.0, 1e-5);
  fr::Take_View_Bitmap();
  fr::Draw_Isosurface();
  int lines = 0;
  for (const auto& it : *gk::display_list(gk::Target_Ref::of_bitmap(fr::View_Bitmap)))
    if (it.kind == gk::Item_Kind::Polyline) ++lines;
  EXPECT_EQ(lines, 1);
}

TEST_F(MapIsosurface, BondListLinesBeyondTheTablesAreRefused) {
  set_map({5, 6, 7, 90, 90, 90}, {4, 4, 4}, [](int, int, int) { return 0.0f; });
  auto& list = fr::Model.Atom_List;
  list = {};
  for (int k = 0; k < 2; ++k) {
    qv::atoms::Atom_Site_Type a;
    a.X = {0.1f * k, 0.2f, 0.3f};
    list.Atoms.push_back(a);
    ++list.N_Atoms;
  }
  fr::Model.Work_Dir = work().string();
  fr::Model.File_Code = "bad";
  struct Case { std::string text, line, why; };
  const Case cases[] = {
      {"1 1 1 2\n2 1 1 1\n", "line 2", "more entries"},
      {"!\n1 1 11 2 2 2 2 2 2 2 2 2 2 2\n2 1 0\n", "line 2", "11 links"},
      {"!\n0 1 0\n2 1 0\n", "line 2", "atom 0"},
      {"!\n1000000 1 0\n2 1 0\n", "line 2", "atom 1000000"},
      {"!\n1 0 0\n2 1 0\n", "line 2", "operator 0"},
      {"!\n1 1000000 0\n2 1 0\n", "line 2", "operator 1000000"},
      {"!\n1 1 1 5\n2 1 0\n", "line 2", "linked entry 5"},
      {"!\n1 1 2 2\n2 1 0\n", "line 2", "gives 1"},
      {"!\n1 1 0\n" + std::string("2 1 10") + std::string(" 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1") + "\n", "line 3", "Too many numbers"},
      {"!\n1 1 0\n\x01\xff\xfe 2\n", "line 3", ""},
  };
  for (const Case& c : cases) {
    // The model of a good list stays as it was.
    write(work() / "bad.enl", "!\n1 1 1 2\n2 1 0\n");
    fr::Read_Bond_List();
    ASSERT_EQ(fr::Molecule.Model_Count, 2);
    write(work() / "bad.enl", c.text);
    script("answer-box ok\n");
    fr::Read_Bond_List();
    EXPECT_TRUE(box_has("bad.enl, " + c.line)) << c.text;
    if (!c.why.empty()) {
      EXPECT_TRUE(box_has(c.why)) << c.text;
    }
    EXPECT_EQ(fr::Molecule.Model_Count, 2) << c.text;
    EXPECT_EQ(fr::Molecule.Model_Links[0][2], 2) << c.text;
    passed();
  }
}

TEST_F(MapIsosurface, DepthColours) {
  EXPECT_EQ(fr::Depth_Colour(0, 0, 1), 95);
  EXPECT_EQ(fr::Depth_Colour(1, 0, 1), 83);
  EXPECT_EQ(fr::Depth_Colour(0.5f, 0, 1), 89);
  EXPECT_LE(fr::Depth_Colour(-5, 0, 1), 95);
  EXPECT_EQ(fr::Depth_Colour(2, 2, 2), 95);  // a flat surface
}
