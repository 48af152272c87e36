// The Wyckoff check: special orbits derived from the operators of the 230
// first settings against the tables (and, through the committed listing,
// against cctbx's site symmetry), the reading and normalising of symbolic
// positions, "Wyckoff_Positions.inf", and the two screens.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_state.h"
#include "calculators/crystal_calculator/tests/calculator_session.h"
#include "calculators/crystal_calculator/wyckoff_info.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {
namespace {

using test::Run_Screen;
using test::Lines_Of;
using test::Session;

namespace fs = std::filesystem;
using math3d::Vector3;

Session run(void (*screen)(), const std::string& answers) { return Run_Screen(screen, answers); }

std::string read_file(const fs::path& name) {
  std::ifstream in(name);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs in a fresh folder of its own (the screens read and write in the
// working directory).
class InFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) / ("wyckoff_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  fs::path old_, dir_;
};

// The derived orbits of a group, one line each: multiplicity and the first
// position, after a line naming the group by number and Hall symbol.
std::string listing(int number, const symmetry::SpaceGroup_Type& g, const symmetry::Wyckoff_Info_Type& d) {
  std::string out = "group " + std::to_string(number) + " " + std::string(g.Hall_Symbol.trimmed()) + "\n";
  for (int o = 0; o < d.Num_Orbits; ++o) {
    const auto& orbit = d.Orbits[static_cast<std::size_t>(o)];
    out += std::to_string(orbit.Multiplicity) + " " + std::string(orbit.Positions[0].trimmed()) + "\n";
  }
  return out;
}

// Every first setting: as many special orbits derived as the tables list,
// each a multiple of the lattice points, and the same listing as the
// committed one, whose every position check_wyckoff_cctbx.py found special
// with cctbx's site symmetry and of the multiplicity derived.
TEST(WyckoffCheck, TheOrbitsOfEveryFirstSettingAreTheTablesCount) {
  sg_tables::Fill_Setting_Table();
  const auto start = std::chrono::steady_clock::now();
  std::string all;
  for (int n = 1; n <= 230; ++n) {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(std::to_string(n), g);
    ASSERT_FALSE(symmetry::Symmetry_Error_State.flag) << n;
    symmetry::Wyckoff_Info_Type d;
    ASSERT_TRUE(Derive_Wyckoff_Positions(g, d)) << n;
    EXPECT_EQ(d.Num_Orbits, g.Wyckoff.Num_Orbits) << "group " << n << " " << g.HM_Symbol.trimmed();
    for (int o = 0; o < d.Num_Orbits; ++o)
      EXPECT_EQ(d.Orbits[static_cast<std::size_t>(o)].Multiplicity % g.Num_Lattice_Points, 0) << n;
    all += listing(n, g, d);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("230 groups derived in %.3f s\n", seconds);
  if (const char* out = std::getenv("QV_WYCKOFF_LISTING_OUT")) std::ofstream(out) << all;
  EXPECT_EQ(all, read_file(fs::path(QV_TEST_DATA_DIR) / "wyckoff_derived.txt"));
}

TEST(WyckoffCheck, SymbolicPositionsAreReadAndNormalised) {
  const struct {
    const char* text;
    Vector3<float> t, c;
    Vector3<int> v;
  } reads[] = {
      {"x,1/4,z", {0, 0.25f, 0}, {1, 0, 1}, {1, 0, 3}},
      {"-x+1/2,2x,z", {0.5f, 0, 0}, {-1, 2, 1}, {1, 1, 3}},
      {"0,0,0", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
      {"x-y,-y,0", {0, 0, 0}, {-1, -1, 0}, {2, 2, 0}},  // a later column replaces an earlier one
  };
  for (const auto& r : reads) {
    Vector3<float> t, c;
    Vector3<int> v;
    Read_Symbolic_Position(r.text, t, c, v);
    EXPECT_EQ(t, r.t) << r.text;
    EXPECT_EQ(c, r.c) << r.text;
    EXPECT_EQ(v, r.v) << r.text;
  }
  // Normalising keeps the point set: one variable named after its own
  // coordinate; a line through (0, 1/2, 0) along (2, 1, 0) becomes
  // 2x,x+1/2,0; signs and scales made the smallest whole numbers.
  const struct {
    Vector3<float> p, c;
    Vector3<int> v;
    Vector3<float> p_want, c_want;
    Vector3<int> v_want;
  } norms[] = {
      {{0.25f, 0, 0.5f}, {0, 1, 0}, {0, 3, 0}, {0.25f, 0, 0.5f}, {0, 1, 0}, {0, 2, 0}},
      {{0, 0.5f, 0}, {2, 1, 0}, {1, 1, 0}, {0, 0.5f, 0}, {2, 1, 0}, {1, 1, 0}},
      {{0, 0.5f, 0}, {1, 0.5f, 0}, {1, 1, 0}, {0, 0.5f, 0}, {2, 1, 0}, {1, 1, 0}},
      {{0.5f, 0.25f, 0}, {-1, -1, 1}, {3, 3, 3}, {0, 0.75f, 0.5f}, {1, 1, -1}, {1, 1, 1}},
  };
  for (const auto& n : norms) {
    Vector3<float> p = n.p, c = n.c;
    Vector3<int> v = n.v;
    Normalise_Free_Variables(p, c, v);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(p[i], n.p_want[i], 1e-6) << i;
      EXPECT_NEAR(c[i], n.c_want[i], 1e-6) << i;
    }
    EXPECT_EQ(v, n.v_want);
  }
}

TEST_F(InFolder, CountsThatAgreeLeaveTheFileEmptyAndTheLogUntouched) {
  Session s = run(+[] {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup("P 1", g);
    Write_Wyckoff_Info(g);
    symmetry::Set_SpaceGroup("P 21/c", g);
    Write_Wyckoff_Info(g);
  }, "");
  ASSERT_TRUE(fs::exists(Wyckoff_Check_File));
  EXPECT_EQ(fs::file_size(Wyckoff_Check_File), 0u);
  EXPECT_EQ(s.log, "");
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind(std::string(Wyckoff_Check_File) + ".", 0), 0u) << e.path();
}

// A folder in the file's place: the screen names the file with the
// system's reason, the folder stays and nothing is left beside it.
TEST_F(InFolder, AFolderInTheFilesPlaceIsNamedAndStays) {
  fs::create_directories(fs::path(Wyckoff_Check_File) / "inside");
  Session s = run(+[] {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup("P 1", g);
    Write_Wyckoff_Info(g);
  }, "");
  EXPECT_NE(s.console.find(" => The file " + std::string(Wyckoff_Check_File) + " cannot be written: Is a directory"),
            std::string::npos)
      << s.console;
  EXPECT_TRUE(fs::is_directory(fs::path(Wyckoff_Check_File) / "inside"));
  for (const auto& e : fs::directory_iterator("."))
    EXPECT_NE(e.path().filename().string().rfind(std::string(Wyckoff_Check_File) + ".", 0), 0u) << e.path();
}

TEST_F(InFolder, ADifferentCountWritesBothListingsTabulatedFirst) {
  Session s = run(+[] {
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup("P 21/c", g);
    g.Wyckoff.Num_Orbits = 2;  // a table that lost two of its four orbits
    Write_Wyckoff_Info(g);
  }, "");
  const std::string file = read_file(Wyckoff_Check_File);
  const std::string title = " => Special Wyckoff Positions for P 21/c";
  const std::size_t first = file.find(title), second = file.find(title, first + 1);
  ASSERT_NE(first, std::string::npos) << file;
  ASSERT_NE(second, std::string::npos) << file;
  // The tabulated listing (two orbits, letters a and b) before the derived
  // one (four).
  const std::string tab = file.substr(first, second - first), der = file.substr(second);
  EXPECT_EQ(tab.find("       c "), std::string::npos);
  EXPECT_NE(der.find("       d "), std::string::npos);
  EXPECT_EQ(s.log, file);
}

TEST_F(InFolder, TheGroupFileTakesOnlySpgrLinesAndIsNeverCreated) {
  Session missing = run(Show_Wyckoff_Info_File, "");
  EXPECT_NE(missing.console.find(" The file ITGEN.SPG is not present or some problems are present\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Wyckoff_Groups_File));
  std::ofstream(std::string(Wyckoff_Groups_File)) << "SPGR       P 21/c\n"
                                                  << "spgr       P 1\n"
                                                  << "comment line\n"
                                                  << "SPGR       P m -3 m\n";
  Session s = run(Show_Wyckoff_Info_File, "\n");
  EXPECT_NE(s.console.find(" Grupo Espacial: P 21/c" + std::string(34, ' ') + "\n"), std::string::npos) << s.console;
  EXPECT_NE(s.console.find(" Grupo Espacial: P m -3 m"), std::string::npos);
  EXPECT_EQ(s.console.find(" Grupo Espacial: P 1 "), std::string::npos);
  EXPECT_NE(s.log.find("             Wyckoff Information \n         ===========================\n"),
            std::string::npos);
  EXPECT_NE(s.console.find(" => Press <enter> to continue ..."), std::string::npos);
}

TEST_F(InFolder, TheScreenAsksAgainAfterARefusalAndLeavesOnABlankAnswer) {
  Session s = run(Show_Wyckoff_Info, "X 99 q\n\nP 21/c\n\n");
  EXPECT_NE(s.console.find("             Wyckoff Information \n        ===========================\n"),
            std::string::npos);
  // The refusal's message, a pause, the screen again; then P 21/c checked.
  const std::size_t prompt = s.console.find(" Space Group (HM/Hall/Num): ");
  ASSERT_NE(prompt, std::string::npos);
  EXPECT_NE(s.console.find(" Space Group (HM/Hall/Num): ", prompt + 1), std::string::npos);
  EXPECT_TRUE(fs::exists(Wyckoff_Check_File));
  Session blank = run(Show_Wyckoff_Info, "\n");
  EXPECT_EQ(blank.console.find(" => Press <enter> to continue ..."), std::string::npos);
}

}  // namespace
}  // namespace qv::crystal_calculator
