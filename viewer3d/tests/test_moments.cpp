// The moment listing (goldens of four magnetic fixtures, its totals against
// the numpy moments of moments.txt, the empty scene, the translation record,
// an atom without terms) and what the moment lists draw (arrows per term or
// summed, the cells of the box, the envelope of a helix and of a sine wave).
#include "viewer3d/moment_listing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "viewer3d/magnetic_model.h"
#include "viewer3d/moment_arrows.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

std::string data(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

void read_file(const std::string& name) {
  Scene_Cell.reset();
  Scene_Box.reset();
  Read_Scene_File(data(name));
}

void read(const std::string& text) {
  Scene_Cell.reset();
  Scene_Box.reset();
  Read_Scene_Text(text, "t.kvs");
}

std::string listing() {
  std::string t;
  for (const auto& r : Magnetic_Moment_Records()) t += r + "\n";
  return t;
}

}  // namespace

TEST(MomentListing, GoldensAndTheNumpyMoments) {
  // fixture, p, T -> moment
  std::map<std::tuple<std::string, int, int, int, int>, Vec3> ref;
  {
    std::ifstream in(data("moments.txt"));
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      std::string name;
      int p, a, b, c;
      Vec3 m;
      s >> name >> p >> a >> b >> c >> m[0] >> m[1] >> m[2];
      ref[{name, p, a, b, c}] = m;
    }
  }
  for (const char* name : {"ferro", "antiferro", "c_centred", "helix"}) {
    SCOPED_TRACE(name);
    read_file(std::string("moments_") + name + ".kvs");
    const std::string text = listing();
    const std::string golden = data(std::string("listing_") + name + ".txt");
    if (std::getenv("QV_WRITE_GOLDENS") != nullptr) std::ofstream(golden, std::ios::binary) << text;
    std::ifstream in(golden, std::ios::binary);
    std::stringstream g;
    g << in.rdbuf();
    EXPECT_EQ(text, g.str());
    // Every total under its position and translation, against numpy.
    std::istringstream s(text);
    std::string line;
    int p = 0, a = 0, b = 0, c = 0, totals = 0;
    bool rule = false;
    while (std::getline(s, line)) {
      if (line.size() == 27 && line[0] == ' ') {
        ++p;  // a position record (3F9.3)
      } else if (line.size() == 110 && line.substr(30, 1) == "(") {
        std::sscanf(line.c_str() + 31, "%d,%d,%d", &a, &b, &c);
      } else if (line.find("-----") != std::string::npos && line[0] == ' ') {
        rule = true;
      } else if (rule) {
        rule = false;
        Vec3 m;
        std::sscanf(line.c_str(), "%f %f %f", &m[0], &m[1], &m[2]);
        const auto it = ref.find({name, p, a, b, c});
        ASSERT_NE(it, ref.end()) << p << " " << a << " " << b << " " << c;
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(m[i], it->second[i], 0.0005 + 1e-6) << line;
        ++totals;
      }
    }
    int expected = 0;
    for (const auto& [k, v] : ref) expected += std::get<0>(k) == name ? 1 : 0;
    EXPECT_EQ(totals, expected);
  }
}

TEST(MomentListing, EdgeCases) {
  read("CELL 5 5 5 90 90 90\n");
  EXPECT_EQ(listing(), "No moments found\n");
  // An atom without terms, in a box with the translation (-1, 0, 1), and a
  // model without propagation vectors.
  read("CELL 5 5 5 90 90 90\nSPACEG P 1\nBOX -1 -0.5 0 0.5 1 1.5\n{\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
       "MATOM Fe1 Fe 0.2 0.2 0.2\nSKP 1 1 1 0 0 0 0 0 0\n}\n");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  const std::vector<std::string> r = Magnetic_Moment_Records();
  ASSERT_GE(r.size(), 10u);
  EXPECT_EQ(r[0], " Magnetic lattice type : P");
  EXPECT_EQ(r[1], " ");
  EXPECT_EQ(r[2], " Magnetic k-vectors :");
  EXPECT_EQ(r[3], " ");
  EXPECT_EQ(r[4], " Symmetry operations :");
  EXPECT_EQ(r[5], "SYMM " + std::string("x,y,z") + std::string(75, ' '));
  EXPECT_EQ(r[6], "u,v,w,0.0" + std::string(71, ' '));
  EXPECT_EQ(r[7], " ");
  EXPECT_EQ(r[8], "Atom : Fe1       Fe");
  EXPECT_EQ(r[9], std::string(84, '-'));
  EXPECT_EQ(r[11], "    0.200    0.200    0.200");
  EXPECT_EQ(r[12], std::string(30, ' ') + "(  -1,   0,   1)" + std::string(64, ' '));
  // The term names no vector: the moment is not kept, so no term line.
  EXPECT_EQ(r[13], std::string(56, ' ') + std::string(36, '-'));
  EXPECT_EQ(r[14], std::string(56, ' ') + "    0.000    0.000    0.000    0.000");
  EXPECT_EQ(r.size(), 15u);
}

TEST(MomentArrows, ArrowsEnvelopesAndCells) {
  // An atom at the origin: the 8 corners of the default box.
  read("CELL 4 4 4 90 90 90\nSPACEG P 1\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0\n"
       "SKP 1 1 1 0 0 0 0 0 0 COLOR 1 0 0 1\nSKP 1 1 0 2 0 0 0 0 0 COLOR 0 1 0 1\n}\n");
  ASSERT_EQ(Scene_Magnetic_Atoms().size(), 1u);
  std::vector<Moment_Arrow> a = Moment_Arrows(Scene_Magnetic_Atoms()[0]);
  EXPECT_EQ(a.size(), 16u);  // two terms at 8 corners, each in its colour
  EXPECT_EQ(a[0].colour, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(a[1].colour, (Rgba{0, 1, 0, 1}));
  // GROUP: one arrow, the sum, in the first term's colour.
  read("CELL 4 4 4 90 90 90\nSPACEG P 1\n{\nK 0 0 0\nSYMM x,y,z\nMSYM u,v,w,0.0\nMATOM Fe1 Fe 0 0 0 GROUP\n"
       "SKP 1 1 1 0 0 0 0 0 0 COLOR 1 0 0 1\nSKP 1 1 0 2 0 0 0 0 0 COLOR 0 1 0 1\n}\n");
  a = Moment_Arrows(Scene_Magnetic_Atoms()[0]);
  ASSERT_EQ(a.size(), 8u);
  EXPECT_EQ(a[0].colour, (Rgba{1, 0, 0, 1}));
  EXPECT_NEAR(a[0].moment[0], 1, 1e-6);
  EXPECT_NEAR(a[0].moment[1], 2, 1e-6);
  // A box that holds none of the positions: no arrow.
  Set_Scene_Box(0.2f, 0.8f, 0.2f, 0.8f, 0.2f, 0.8f);
  EXPECT_TRUE(Moment_Arrows(Scene_Magnetic_Atoms()[0]).empty());
  // A helix (Rk along a, Ik along b), Scale 2: the envelope is a circle of
  // radius 0.5 x 2 x 1, 201 points, the last on the first; a sine wave
  // (Ik = 0) lies on a segment of half length 0.5 x 2 x |Rk|.
  for (auto [ik, radius] : {std::tuple{1.0f, 1.0f}, std::tuple{0.0f, 0.0f}}) {
    read("CELL 5 5 5 90 90 90\nSPACEG P 1\n{\nK 0 0 0.2\nSYMM x,y,z\nMSYM u,v,w,0\n"
         "MATOM Fe1 Fe 0 0 0 SCALE 2 GROUP ENVELOP\nSKP 1 1 1 0 0 0 " + std::to_string(ik) + " 0 0\n}\n");
    const std::vector<Vec3> e = Envelope_Points(Scene_Magnetic_Atoms()[0], 0);
    ASSERT_EQ(e.size(), 201u);
    float rmax = 0, rmin = 10;
    for (const Vec3& p : e) {
      rmax = std::max(rmax, Vector_Norm(p));
      rmin = std::min(rmin, Vector_Norm(p));
      EXPECT_NEAR(p[2], 0, 1e-6);
    }
    EXPECT_NEAR(rmax, 1.0f, 1e-5);
    if (radius > 0) {
      EXPECT_NEAR(rmin, 1.0f, 1e-5);
    } else {
      for (const Vec3& p : e) EXPECT_NEAR(p[1], 0, 1e-6);
    }
    EXPECT_NEAR(Vector_Norm({e[200][0] - e[0][0], e[200][1] - e[0][1], 0}), 0, 1e-5);
  }
}
