// The magnetic model: moments of every generated position and cell against
// a numpy evaluation of five structures, the shift of a stored position into
// the cell, the centring factors, the vector list and its guards.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>

#include "viewer3d/magnetic_model.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"

using namespace qv::viewer3d;

namespace {

std::string data(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

}  // namespace

// Compares in both directions: each position found in the box must have a row in moments.txt, and
// the final count shows that no row was left over. Rows are keyed by position, counted from 1, and
// cell translation.
TEST(MagneticModel, MomentsAgreeWithNumpy) {
  using Key = std::tuple<int, int, int, int>;
  std::map<std::string, std::map<Key, Vec3>> want;
  std::ifstream in(data("moments.txt"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string name;
    int p, t1, t2, t3;
    Vec3 m;
    s >> name >> p >> t1 >> t2 >> t3 >> m[0] >> m[1] >> m[2];
    want[name][{p, t1, t2, t3}] = m;
  }
  ASSERT_EQ(want.size(), 5u);
  for (const auto& [name, moments] : want) {
    SCOPED_TRACE(name);
    // The scene is global and outlives each file, so the cell of the structure before is dropped
    // before the next one is read.
    Scene_Cell.reset();
    Read_Scene_File(data("moments_" + name + ".kvs"));
    // Any note left by the reader means the file was not taken in cleanly, and comparing moments
    // would then tell little.
    ASSERT_EQ(Viewer_Notes_Text(), "");
    ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
    const auto& atom = Scene_Magnetic_Atoms()[0];
    const auto& b = *Scene_Box;
    std::size_t seen = 0;
    for (int p = 0; p < static_cast<int>(atom.Equiv_Positions.size()); ++p)
      for (int x = static_cast<int>(b.xmin) - 1; x <= static_cast<int>(b.xmax) + 1; ++x)
        for (int y = static_cast<int>(b.ymin) - 1; y <= static_cast<int>(b.ymax) + 1; ++y)
          for (int z = static_cast<int>(b.zmin) - 1; z <= static_cast<int>(b.zmax) + 1; ++z) {
            const Vec3 T{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
            const Vec3& e = atom.Equiv_Positions[static_cast<std::size_t>(p)];
            if (!In_Scene_Box({e[0] + T[0], e[1] + T[1], e[2] + T[2]})) continue;
            // The table counts positions from 1, Total_Moment from 0.
            const auto it = moments.find({p + 1, x, y, z});
            ASSERT_NE(it, moments.end()) << "position " << p + 1 << " cell " << x << " " << y << " " << z;
            const Vec3 m = Total_Moment(atom, p, T);
            for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m[i], it->second[i], 1e-5) << p + 1 << " " << x << y << z;
            ++seen;
          }
    // Each hit was found under a key of its own, so equal counts mean equal sets.
    EXPECT_EQ(seen, moments.size());
  }
}

TEST(MagneticModel, StoredPositionAndCentringFactors) {
  Set_Magnetic_Model('P', {{0.5f, 0.25f, 0}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1);
  Clear_Magnetic_Atoms();
  // The position lies outside the cell: 1.25 is stored as 0.25 and -0.5 as 0.5, a shift of (-1, 1,
  // 0). The phase has to follow, 0.1 - 0.5 + 0.25 = -0.15, or the moments would change with the
  // cell the user happened to name.
  Add_Magnetic_Atom("Fe1", "Fe", {1.25f, -0.5f, 0}, {{1, 1, {1, 0, 0}, {0, 0, 0}, 0.1f, {1, 0, 0, 1}}}, 1, false,
                    false);
  const auto& a = Scene_Magnetic_Atoms().at(0);
  EXPECT_EQ(a.Position, (Vec3{0.25f, 0.5f, 0}));
  // The phase grows by k . (stored - given) = (0.5, 0.25, 0) . (-1, 1, 0).
  EXPECT_NEAR(a.Moments[0].Phase, 0.1f - 0.5f + 0.25f, 1e-6);

  // C lattice, four operators: eight positions, 5 to 8 shifted by the
  // centring, whose factor for k = (1, 0, 0) is -1.
  Set_Magnetic_Model('C', {{1, 0, 0}}, {"x,y,z", "-x,y,-z", "-x,-y,-z", "x,-y,z"},
                     {{"u,v,w,0.0"}, {"u,v,w,0.0"}, {"u,v,w,0.0"}, {"u,v,w,0.0"}}, 1);
  Clear_Magnetic_Atoms();
  Add_Magnetic_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, {{1, 1, {1, 0, 0}, {0, 0, 0}, 0, {1, 0, 0, 1}}}, 1, false, false);
  const auto& c = Scene_Magnetic_Atoms().at(0);
  ASSERT_EQ(c.Equiv_Positions.size(), 8u);
  for (int p = 0; p < 8; ++p) {
    // The C centring moves a position by (0.5, 0.5, 0), so k . t is 0.5, half a turn, which flips
    // the sign. Position 5, index 4, is the first one moved: (0.1, 0.2) becomes (0.6, 0.7).
    const std::complex<float> f = c.Moments[0].Fourier_Coeffs[static_cast<std::size_t>(p)][0];
    EXPECT_NEAR(f.real(), p < 4 ? 1 : -1, 1e-5) << p;
    EXPECT_NEAR(f.imag(), 0, 1e-5) << p;
  }
  EXPECT_NEAR(c.Equiv_Positions[4][0], 0.6f, 1e-6);
  EXPECT_NEAR(c.Equiv_Positions[4][1], 0.7f, 1e-6);

  // Without the envelope flag the edge flag is dropped.
  Magnetic_Atom_Options o;
  o.edge = true;
  Add_Magnetic_Atom("Fe2", "Fe", {0, 0, 0}, {{1, 1, {1, 0, 0}, {0, 0, 0}, 0, {1, 0, 0, 1}}}, 1, false, false, o);
  EXPECT_FALSE(Scene_Magnetic_Atoms().back().Edge);
  o.envelope = true;
  Add_Magnetic_Atom("Fe3", "Fe", {0, 0, 0}, {{1, 1, {1, 0, 0}, {0, 0, 0}, 0, {0.2f, 0.4f, 0.6f, 1}}}, 1, false, false, o);
  const auto& e = Scene_Magnetic_Atoms().back();
  EXPECT_TRUE(e.Edge);
  // Red, green and blue come from the term's colour; the opacity is 0.5, not the term's 1.
  EXPECT_EQ(e.Envelope_Colour, (Rgba{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(e.List_Count, 2 * 8 + 1);
  // Atoms are deleted by number; 9 is past the three present and must change nothing.
  Delete_Magnetic_Atom(9);
  EXPECT_EQ(Scene_Magnetic_Atoms().size(), 3u);
  Delete_Magnetic_Atom(2);
  EXPECT_EQ(Scene_Magnetic_Atoms().size(), 2u);
}

TEST(MagneticModel, VectorListAndTermsOutsideIt) {
  Set_Magnetic_Model('P', {{0, 0, 0.5f}}, {"x,y,z"}, {{"u,v,w,0.0"}}, 1);
  Clear_Magnetic_Atoms();
  Add_Magnetic_Atom("Fe1", "Fe", {0, 0, 0}, {{1, 1, {0, 0, 2}, {0, 0, 0}, 0, {1, 0, 0, 1}}}, 1, false, false);
  const auto& a = Scene_Magnetic_Atoms()[0];
  // Half a turn per cell along c: k . T = 0.5 turns the stored 2 into -2.
  EXPECT_NEAR(Total_Moment(a, 0, {0, 0, 1})[2], -2, 1e-5);
  Append_K_Vector({0.5f, 0, 0});
  EXPECT_EQ(Mag_Model->K_Vectors.size(), 2u);
  // Vectors are numbered from 1 and two are held, so 3 and 0 both fall outside and must leave the
  // list at its size.
  Replace_K_Vector(3, {1, 1, 1});
  Remove_K_Vector(0);
  EXPECT_EQ(Mag_Model->K_Vectors.size(), 2u);
  Remove_K_Vector(1);
  // The term's vector is now (0.5, 0, 0): the current vectors give k . T.
  EXPECT_NEAR(Total_Moment(a, 0, {1, 0, 0})[2], -2, 1e-5);
  Remove_K_Vector(1);
  EXPECT_TRUE(Mag_Model->K_Vectors.empty());
  // A term whose vector is gone contributes nothing.
  EXPECT_EQ(Total_Moment(a, 0, {0, 0, 0}), (Vec3{0, 0, 0}));
  // The atom has one term and one position, so 5 and 7 are out of range; the answer expected is a
  // zero vector.
  EXPECT_EQ(Term_Moment(a, 5, 0, {0, 0, 0}), (Vec3{0, 0, 0}));
  EXPECT_EQ(Term_Moment(a, 0, 7, {0, 0, 0}), (Vec3{0, 0, 0}));
  // Atoms and model are global, so they are emptied for whichever test runs next.
  Clear_Magnetic_Atoms();
  Clear_Magnetic_Model();
}
