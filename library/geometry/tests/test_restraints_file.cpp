#include "library/geometry/restraints_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "library/geometry/coordination.h"
#include "library/geometry/tests/structures.h"
#include "platform/runtime/units.h"

using namespace qv;
using geometry::Coordination_Tables;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each test writes its own files: CTest runs the tests of this program side by
// side, and several of them write the same structure.
std::string out_path(const std::string& name) {
  const std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  return std::string(QV_TEST_OUTPUT_DIR) + "/" + test + "_" + name;
}

// Runs the writer with a listing file, the restraints file and a CIF file;
// returns the three texts.
struct Outputs {
  std::string listing, restraints, cif;
};

Outputs run(const test::Structure& s, float dmax, float dangl, std::optional<float> dmax_rest = std::nullopt) {
  const std::string lis = out_path(s.name + ".lis"), rest = out_path(s.name + ".tpcr"), cif = out_path(s.name + ".cif");
  runtime::Open_Options w;
  w.status = runtime::File_Status::Replace;
  w.action = runtime::File_Action::Write;
  EXPECT_EQ(runtime::Open_Unit(61, lis, w), runtime::Io_Ok);
  EXPECT_EQ(runtime::Open_Unit(63, cif, w), runtime::Io_Ok);
  geometry::Write_Restraints_File(dmax, dangl, s.cell, s.sg, s.atoms, 61, 62, 63, rest, dmax_rest);
  runtime::Close_Unit(61);
  runtime::Close_Unit(63);
  EXPECT_FALSE(runtime::Unit_Is_Open(62));
  return {slurp(lis), slurp(rest), slurp(cif)};
}

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

}  // namespace

TEST(RestraintsFile, RutileMatchesTheGoldenFiles) {
  const Outputs o = run(test::rutile(), 2.5f, 2.5f);
  EXPECT_FALSE(geometry::Geometry_Error_State.flag) << geometry::Geometry_Error_State.message.view();
  const std::string dir = std::string(QV_TEST_DATA_DIR) + "/";
  EXPECT_EQ(o.restraints, slurp(dir + "rutile.tpcr"));
  EXPECT_EQ(o.listing, slurp(dir + "rutile.lis"));
  EXPECT_EQ(o.cif, slurp(dir + "rutile.cif"));
  EXPECT_NE(o.restraints.find("=> Total number of independent distances:     2\n"), std::string::npos);
  EXPECT_EQ(count_of(o.restraints, "\nDFIX "), 2);
  // The tables hold the deviations the writer computed (zero here).
  EXPECT_EQ(Coordination_Tables.Coordination_Number[0], 6);
  EXPECT_EQ(Coordination_Tables.Coordination_Number[1], 3);
}

TEST(RestraintsFile, HexagonalAxesOfferAnglesAtTheCentralAtom) {
  test::Structure s = test::zno();
  s.atoms.Atoms[0].Label = "Zn1a";  // longer than the four characters the CIF loops used to cut
  s.atoms.Atoms[0].X_Sigma = {0.0001f, 0.0001f, 0};
  s.atoms.Atoms[1].X_Sigma = {0, 0, 0.0004f};
  const Outputs o = run(s, 2.5f, 2.5f);
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  std::vector<float> zn;
  for (int k = 1; k <= Coordination_Tables.Coordination_Number[0]; ++k) {
    zn.push_back(Coordination_Tables.Neighbour_Distance(k, 1));
    EXPECT_GT(Coordination_Tables.Neighbour_Distance_Sigma(k, 1), 0.0f);
  }
  std::sort(zn.begin(), zn.end());
  ASSERT_EQ(zn.size(), 4u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(zn[k], 1.9745f, 1e-4);
  EXPECT_NEAR(zn[3], 1.9884f, 1e-4);
  // Help line C (the identity is 25 on hexagonal axes) and AFIX case C, whose
  // text starts with the neighbour's name.
  EXPECT_NE(o.restraints.find("O      Zn1a     O     25"), std::string::npos) << o.restraints;
  EXPECT_NE(o.restraints.find("\nAFIX   108.145    0.129   O  Zn1a   O_2.554\n"), std::string::npos);
  // The CIF loops carry whole labels.
  EXPECT_NE(o.cif.find("\nZn1a  O     1.98"), std::string::npos) << o.cif;
  EXPECT_NE(o.cif.find("  O  Zn1a   O "), std::string::npos) << o.cif;
  EXPECT_EQ(o.cif.find("Zn1 "), std::string::npos);
}

TEST(RestraintsFile, LimitsAndTheTablesAlone) {
  // Dmax_Rest below Dmax: the long distance stays out of the restraints only.
  const Outputs o = run(test::rutile(), 2.5f, 0.0f, 1.96f);
  EXPECT_NE(o.restraints.find("=> Total number of independent distances:     1\n"), std::string::npos);
  EXPECT_EQ(o.restraints.find("Help for possible angle"), std::string::npos);
  EXPECT_NE(o.restraints.find("=> Total number of possible angle restraints:     0\n"), std::string::npos);
  EXPECT_NE(o.cif.find("1.98025"), std::string::npos);
  EXPECT_EQ(o.cif.find("_geom_angle"), std::string::npos);

  // No unit at all: only the tables, with their deviations.
  test::Structure s = test::rutile();
  s.atoms.Atoms[1].X_Sigma = {0.0002f, 0.0002f, 0};
  geometry::Deallocate_Coordination_Tables();
  geometry::Write_Restraints_File(2.5f, 2.5f, s.cell, s.sg, s.atoms);
  EXPECT_FALSE(geometry::Geometry_Error_State.flag);
  ASSERT_EQ(Coordination_Tables.Coordination_Number[0], 6);
  EXPECT_GT(Coordination_Tables.Neighbour_Distance_Sigma(1, 1), 0.0f);
}

TEST(RestraintsFile, FailuresAreReportedAndTheFileClosed) {
  // A restraints file that cannot be opened: the error names it, the tables
  // are filled all the same.
  const test::Structure s = test::rutile();
  const std::string bad = std::string(QV_TEST_OUTPUT_DIR) + "/no_such_dir/job.tpcr";  // never created
  geometry::Write_Restraints_File(2.5f, 2.5f, s.cell, s.sg, s.atoms, std::nullopt, 64, std::nullopt, bad);
  EXPECT_TRUE(geometry::Geometry_Error_State.flag);
  EXPECT_NE(geometry::Geometry_Error_State.message.view().find("no_such_dir/job.tpcr"), std::string::npos);
  EXPECT_FALSE(runtime::Unit_Is_Open(64));
  EXPECT_EQ(Coordination_Tables.Coordination_Number[0], 6);

  // Too many distances: the error, and the file closed as it stands.
  // (A cell of 0.5 angstrom edges holds more neighbours within 3 angstroms
  // than the tables' (dmax / 0.4)^3 entries.)
  const test::Structure n =
      test::make_structure("dense", "P 1", {0.5f, 0.5f, 0.5f}, {90, 90, 90}, 3.0f, {{"Na", 0, 0, 0}});
  const std::string path = out_path("dense_overflow.tpcr");
  geometry::Write_Restraints_File(3.0f, 0.0f, n.cell, n.sg, n.atoms, std::nullopt, 65, std::nullopt, path);
  EXPECT_EQ(geometry::Geometry_Error_State.message.trimmed(), " => Too many distances around atom:  Na");
  EXPECT_FALSE(runtime::Unit_Is_Open(65));
  EXPECT_EQ(slurp(path).find("Total number"), std::string::npos);
}

TEST(RestraintsFile, ListsGrowPastTheOldCaps) {
  // 60 random atoms in P 1 at 8.2 angstrom: well over 3500 distinct distances
  // and 1500 CIF bonds; every one is kept.
  test::Structure s = test::make_structure("many", "P 1", {9, 10, 11}, {90, 90, 90}, 8.2f, {});
  atoms::Allocate_Atom_List(60, s.atoms);
  std::uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  for (int i = 0; i < 60; ++i) {
    s.atoms.Atoms[i].Label = "C" + std::to_string(i + 1);
    s.atoms.Atoms[i].X = {next(), next(), next()};
  }
  const Outputs o = run(s, 8.2f, 0.0f);
  ASSERT_FALSE(geometry::Geometry_Error_State.flag);
  const std::string key = "=> Total number of independent distances: ";
  const std::size_t p = o.restraints.find(key);
  ASSERT_NE(p, std::string::npos);
  const int r = std::stoi(o.restraints.substr(p + key.size(), 5));
  EXPECT_GT(r, 3500);
  EXPECT_EQ(count_of(o.restraints, "\nDFIX "), r);
  int bonds = 0;
  for (int i = 0; i < 60; ++i) bonds += Coordination_Tables.Coordination_Number[i];
  EXPECT_GT(bonds, 1500);
  EXPECT_EQ(count_of(o.cif, " ?\n"), bonds);
}
