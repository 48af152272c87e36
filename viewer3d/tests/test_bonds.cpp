// The bond search against a brute-force search on cctbx's orbits, checked by
// cctbx's pair_asu_table (bonds.txt by gen_bonds.py): twenty structures,
// every image of the first atom with its partners' distances; the bonds
// drawn in the default box for rutile and NaCl (Jmol's counts); the rules of
// the search (limits, the 0.01 cut, one set, one site, colours); the
// drawing's translations; the list of definitions and its defaults.
#include "viewer3d/bonds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_options.h"
#include "viewer3d/scene_reader.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

void read(const std::string& text) {
  Scene_Cell.reset();
  Scene_Box.reset();
  Read_Scene_Text(text, "t.kvs");
}

float length(const std::array<float, 6>& s) {
  return Vector_Norm(Frac_To_Cart({s[0] - s[3], s[1] - s[4], s[2] - s[5]}));
}

struct Structure {
  std::string name, scene, a, b, mode;
  float dmin = 0, dmax = 0;
  std::vector<std::pair<Vec3, std::vector<double>>> images;
  std::vector<double> half;
};

std::vector<double> numbers(std::istringstream& s) {
  std::vector<double> v;
  double d = 0;
  while (s >> d) v.push_back(d);
  return v;
}

std::vector<Structure> structures() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/bonds.txt");
  std::vector<Structure> out;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      out.emplace_back();
      s >> out.back().name;
    } else if (key == "op") {
      std::string op;
      s >> op;
      out.back().scene += "GENR " + op + "\n";
    } else if (key == "cell" || key == "atom") {
      out.back().scene += (key == "cell" ? "CELL" : "ATOM") + line.substr(key.size()) + "\n";
    } else if (key == "bond") {
      Structure& st = out.back();
      s >> st.a >> st.b >> st.dmin >> st.dmax >> st.mode;
    } else if (key == "image") {
      Vec3 p;
      std::string colon;
      s >> p[0] >> p[1] >> p[2] >> colon;
      out.back().images.emplace_back(p, numbers(s));
    } else if (key == "half:") {
      out.back().half = numbers(s);
    }
  }
  return out;
}

void expect_same(std::vector<double> mine, const std::vector<double>& ref) {
  std::sort(mine.begin(), mine.end());
  ASSERT_EQ(mine.size(), ref.size());
  for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_NEAR(mine[i], ref[i], 1e-4);
}

}  // namespace

TEST(BondSearch, AgreesWithTheBruteForceSearch) {
  const std::vector<Structure> list = structures();
  ASSERT_EQ(list.size(), 20u);
  for (const Structure& st : list) {
    SCOPED_TRACE(st.name);
    read(st.scene);
    std::vector<Scene_Atom> A, B;
    ASSERT_TRUE(Find_Atoms_By_Label(st.a, A));
    ASSERT_TRUE(Find_Atoms_By_Label(st.b, B));
    std::vector<Bond_Pair_Type> found;
    Find_Scene_Bonds(A, B, st.dmin, st.dmax, found, false);
    ASSERT_EQ(found.size(), 1u);
    const auto& segs = found[0].Segments;
    if (st.mode == "half") {
      std::vector<double> d;
      for (const auto& s : segs) d.push_back(length(s));
      expect_same(d, st.half);
      continue;
    }
    ASSERT_EQ(A[0].Equiv_Positions.size(), st.images.size());
    for (const Vec3& p : A[0].Equiv_Positions) {
      const auto ref = std::find_if(st.images.begin(), st.images.end(), [&](const auto& im) {
        float e = 0;
        for (std::size_t i = 0; i < 3; ++i) {
          const float x = p[i] - im.first[i];
          e += std::fabs(x - std::round(x));
        }
        return e < 1e-5f;
      });
      ASSERT_NE(ref, st.images.end()) << p[0] << " " << p[1] << " " << p[2];
      std::vector<double> d;
      for (const auto& s : segs)
        if (Vector_Norm({s[0] - p[0], s[1] - p[1], s[2] - p[2]}) < 1e-6f) d.push_back(length(s));
      expect_same(d, ref->second);
    }
  }
}

TEST(BondSearch, BondsDrawnInTheDefaultBox) {
  // The numbers of bonds Jmol shows with both ends in the packed box.
  struct Case {
    const char* scene;
    std::size_t bonds;
  };
  const Case cases[] = {
      {"CELL 4.594 4.594 2.959 90 90 90\nSPACEG P 42/m n m\nATOM Ti Ti 0 0 0\nATOM O O 0.3048 0.3048 0\n"
       "CONN Ti O 1.90 2.00\n",
       14},
      {"CELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na Na 0 0 0\nATOM Cl Cl 0.5 0.5 0.5\nCONN Na Cl 2.7 2.9\n", 54},
      // Species as a structure file writes them, symbols as a person types them.
      {"CELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na NA 0 0 0\nATOM Cl CL 0.5 0.5 0.5\nCONN Na Cl 2.7 2.9\n", 54},
      {"CELL 5.64 5.64 5.64 90 90 90\nSPACEG F m -3 m\nATOM Na Na 0 0 0\nATOM Cl Cl 0.5 0.5 0.5\nCONN NA cl 2.7 2.9\n", 54},
  };
  for (const Case& c : cases) {
    read(c.scene);
    ASSERT_EQ(Scene_Bond_Defs().size(), 1u);
    EXPECT_EQ(Bond_Halves(Scene_Bond_Defs()[0]).size(), 2 * c.bonds) << c.scene;
  }
}

TEST(BondSearch, RulesOfTheSearch) {
  // A cubic cell of 8 angstrom, positions that give distances exactly.
  read("CELL 8 8 8 90 90 90\nATOM A1 C 0.25 0.25 0.25\nATOM B1 N 0.5 0.25 0.25\nATOM O1 O 0.5 0.5 0.5\n"
       "ATOM O2 O 0.5 0.5 0.75\nATOM X1 C 0.75 0.75 0.75\nATOM X2 N 0.75 0.75 0.75\n");
  std::vector<Scene_Atom> a, b, o, x1, x2;
  Find_Atoms_By_Label("A1", a);
  Find_Atoms_By_Label("B1", b);
  Find_Atoms_By_Species("O", o);
  Find_Atoms_By_Label("X1", x1);
  Find_Atoms_By_Label("X2", x2);
  std::vector<Bond_Pair_Type> r;
  // Both limits count: A1-B1 is 2 angstrom.
  for (auto [dmin, dmax, n] : {std::tuple{2.0f, 3.0f, 1u}, std::tuple{1.0f, 2.0f, 1u}, std::tuple{2.01f, 3.0f, 0u}}) {
    Find_Scene_Bonds(a, b, dmin, dmax, r, false);
    ASSERT_EQ(r.size(), 1u);
    const auto& s = r[0].Segments;
    const bool none = s.size() == 1 && s[0] == std::array<float, 6>{};
    EXPECT_TRUE(n == 0 ? none : s.size() == n && !none) << dmin;
  }
  // One species with itself: pairs j <= i, so O1-O2 once (and each O with
  // itself, which finds nothing below 8 angstrom but the 0.01 cut).
  Find_Scene_Bonds(o, o, 0.0f, 2.5f, r, true);
  ASSERT_EQ(r.size(), 3u);  // (1,1), (2,1), (2,2)
  EXPECT_EQ(r[1].Segments.size(), 1u);
  EXPECT_NEAR(length(r[1].Segments[0]), 2.0f, 1e-5f);
  EXPECT_EQ(r[0].Segments[0], (std::array<float, 6>{}));  // never an atom with itself at 0
  // An image and its own translate: found for t and -t.
  Find_Scene_Bonds(a, a, 7.9f, 8.1f, r, false);
  EXPECT_EQ(r[0].Segments.size(), 6u);
  // Two labels on one site (a mixed site): only m2 <= m1, and the zero
  // distance is never a bond.
  Find_Scene_Bonds(x1, x2, 0.0f, 8.5f, r, false);
  EXPECT_EQ(r[0].Segments.size(), 6u);
  // Colours: the atoms' without a colour, the definition's with one.
  Find_Scene_Bonds(a, b, 1.0f, 3.0f, r, false);
  EXPECT_EQ(r[0].Colour_1, a[0].Colour);
  EXPECT_EQ(r[0].Colour_2, b[0].Colour);
  Find_Scene_Bonds(a, b, 1.0f, 3.0f, r, false, Rgba{1, 0, 0, 1});
  EXPECT_EQ(r[0].Colour_1, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(r[0].Colour_2, (Rgba{1, 0, 0, 1}));
  // A bond that needs two cells of reach is not found.
  read("CELL 1 10 10 90 90 90\nATOM A1 C 0.1 0.1 0.1\nATOM B1 N 0.2 0.1 0.1\n");
  Find_Atoms_By_Label("A1", a);
  Find_Atoms_By_Label("B1", b);
  Find_Scene_Bonds(a, b, 1.5f, 1.95f, r, false);
  EXPECT_EQ(r[0].Segments.size(), 1u);
  EXPECT_EQ(r[0].Segments[0], (std::array<float, 6>{}));
}

TEST(BondSearch, DrawnWhereBothEndsLieInTheBox) {
  read("CELL 10 10 10 90 90 90\nATOM A1 C 0.9 0 0\nATOM B1 N 0.1 0 0\nBOND A1 B1 1.9 2.1\n");
  ASSERT_EQ(Scene_Bond_Defs().size(), 1u);
  // The bond from (0.9, 0, 0) to (1.1, 0, 0) and its copy from (-0.1, 0, 0)
  // to (0.1, 0, 0), at y and z of 0 and 1; the copy reaching 1.2 is not.
  std::vector<float> starts;
  for (const Bond_Half& h : Bond_Halves(Scene_Bond_Defs()[0])) starts.push_back(h.start[0]);
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end(), [](float p, float q) { return std::fabs(p - q) < 1e-3f; }),
               starts.end());
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_NEAR(starts[0], -1, 1e-3);  // (-0.1 .. 0.1): first half from -1 angstrom
  EXPECT_NEAR(starts[1], 0, 1e-3);   // its second half
  EXPECT_NEAR(starts[2], 9, 1e-3);
  EXPECT_NEAR(starts[3], 10, 1e-3);
  EXPECT_EQ(Bond_Halves(Scene_Bond_Defs()[0]).size(), 2u * 2 * 4);
}

TEST(BondDefinitions, ListCollectAndDefaults) {
  read("CELL 5 5 5 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.4 0 0\nBOND Fe1 O1 1.5 2.5\nBOND O1 O1 0 3\n"
       "CONN Fe O 2.5 3 COLOR 1 0 0 1\nBOND Fe1 Xx 1 2\n");
  ASSERT_EQ(Scene_Bond_Defs().size(), 4u);
  const std::vector<std::string> items = List_Bond_Defs();
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items[0], "Fe1--O1               ");
  EXPECT_EQ(items[2], "Fe--O                 ");
  EXPECT_EQ(items[4], "-New bond-            ");
  // O1 - O1 is skipped, Fe1 - Xx counts though it found nothing; CONN Fe O
  // starts at 2.5, above Max_Conn_Distance (3 after that line).
  std::vector<Bond_Pair_Type> got;
  bool found = false;
  Collect_Found_Bonds("O1", got, found);
  EXPECT_FALSE(found);
  Collect_Found_Bonds("Fe1", got, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(got.size(), 1u);
  Collect_Found_Bonds("Fe        ", got, found);
  EXPECT_TRUE(found);  // 2.5 is below 3
  Max_Conn_Distance = 2.5f;
  Collect_Found_Bonds("Fe", got, found);
  EXPECT_FALSE(found);
  // The defaults past the last definition.
  const Bond_Def_Fields d = Get_Bond_Def(5);
  EXPECT_EQ(d.Name_1.view(), "???       ");
  EXPECT_FLOAT_EQ(d.Dmin, 0);
  EXPECT_FLOAT_EQ(d.Dmax, 2);
  EXPECT_FLOAT_EQ(d.Radius, 1);
  EXPECT_TRUE(d.Is_Conn && d.Has_Colour && !d.NoDisplay);
  EXPECT_EQ(Current_Bond_Def(), 0);
  const Bond_Def_Fields c = Get_Bond_Def(3);
  EXPECT_EQ(c.Colour, (Rgba{1, 0, 0, 1}));
  EXPECT_EQ(Current_Bond_Def(), 3);
  // Removing past the end changes nothing; removing one keeps the rest.
  Remove_Bond_Def(9);
  EXPECT_EQ(Scene_Bond_Defs().size(), 4u);
  Remove_Bond_Def(1);
  EXPECT_EQ(List_Bond_Defs()[0], "O1--O1                ");
  // The list grows past 301 definitions.
  std::string many = "CELL 5 5 5 90 90 90\n";
  for (int i = 0; i < 320; ++i) many += "BOND A" + std::to_string(i) + " B 1 2\n";
  read(many);
  EXPECT_EQ(List_Bond_Defs().size(), 321u);
}
