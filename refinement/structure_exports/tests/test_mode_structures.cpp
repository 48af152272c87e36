// The structures from symmetry modes: the complete structure of the .cfl
// file and the listing against numpy's evaluation of the displacement law
// (tests/data/gen_mode_structures.py) (positions, displacements, their lengths from the cell
// metric, the sigmas from the amplitudes' sigmas), the .cfl file read back
// by the structure reader, the scene files by the output codes -1 to 3, the
// arrow block with its scale (1.2 when nothing moves), the global
// amplitudes of the representations, the moment lines of a Shubnikov phase
// without moments, and the derived moment operators.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/text/value_sigma.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "platform/runtime/edit_format.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/structure_exports/mode_structures.h"
#include "refinement/structure_exports/tests/listing_files.h"
#include "refinement/structure_exports/tests/scene_fixture.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Mode k's record: atom, representation, coefficient, vector.
struct Rec {
  int nm;
  const char* atm;
  const char* irrep;
  float coeff, vx, vy, vz;
};

// One monoclinic phase with a Ti atom of six-character label and an O atom;
// three modes, the third without any record; modes 1 and 2 refined as
// parameters 1 and 2.
class ModeStructures : public test::Scene_Tables {
 protected:
  const std::vector<Rec> recs = {{1, "Ti1abc", "GM1+", 1.0f, 0.10f, 0.0f, 0.0f},
                                 {2, "Ti1abc", "GM2-", 0.5f, 0.0f, 0.20f, 0.0f},
                                 {2, "O1", "GM2-", 1.0f, 0.0f, 0.0f, 0.10f},
                                 {1, "O1", "GM1+", -1.0f, 0.05f, 0.05f, 0.0f}};
  const float amp[3] = {0.3f, -0.2f, 0.0f}, sig[2] = {0.013f, 0.023f};
  std::string dir;

  void SetUp() override {
    Scene_Tables::SetUp();
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = {200, 20, 8, 4, 1};
    dimensions::Allocate_Refinement_Arrays();
    dir = std::string(QV_TEST_OUTPUT_DIR) + "/modes_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    fs::create_directories(dir);
    tables::Run_File_Names.File_Code() = (dir + "/job").c_str();
    auto& ph = phase(1, "Distorted perovskite", "P 1 21/c 1", {5.0f, 6.0f, 7.0f, 90, 100, 90}, "", 6);
    symmetry::Set_SpaceGroup("P 1 21/c 1", ph.Space_Group);
    ph.Jdi = 3;
    ph.Max_dst_Distance = 3.0f;
    ph.BV_Tolerance = 15.0f;
    atom(1, {"Ti1abc", "TI", 0.10f, 0.20f, 0.30f, "# COLOR RED BOND Ti1abc O1 1.5 2.2"});
    atom(1, {"O1", "O", 0.40f, 0.10f, 0.25f});
    for (int i = 1; i <= 2; ++i) tables::Atom_Tables(i).Value[4] = 0.5f, tables::Atom_Tables(i).Value[5] = 0.5f;
    tables::Mode_Tables.Allocate_Vectors(static_cast<int>(recs.size()), 1);
    auto& m = tables::Mode_Tables(1);
    m.N_vector_modes = static_cast<int>(recs.size());
    m.Mode_Count = 3;
    for (std::size_t r = 0; r < recs.size(); ++r) {
      auto& v = tables::Mode_Tables.Polarisation_Vectors(static_cast<int>(r) + 1, 1);
      v.Nm = recs[r].nm;
      v.Atm = recs[r].atm;
      v.Irrep = recs[r].irrep;
      v.Coeff = recs[r].coeff;
      v.V = {recs[r].vx, recs[r].vy, recs[r].vz};
    }
    auto& R = dimensions::Refinement_Arrays;
    for (int k = 1; k <= 3; ++k) {
      m.Mode_Amplitude_Names[static_cast<std::size_t>(k)] = ("A" + std::to_string(k)).c_str();
      tables::Phase_Parameters.Value(1, tables::Amplitude_Slot(k), 1) = amp[k - 1];
      if (k <= 2) {
        tables::Phase_Parameters.Number(1, tables::Amplitude_Slot(k), 1) = k;
        R.VALX(k) = amp[k - 1];
        R.SVALX(k) = sig[k - 1];
      }
    }
  }
  void TearDown() override {
    dimensions::Free_Refinement_Arrays();
    tables::Run_Dimensions = tables::Standard_Dimensions;
    Scene_Tables::TearDown();
  }
  void codes(std::initializer_list<int> c) {
    int k = 1;
    for (int v : c) tables::Mode_Tables(1).Mode_Selection[static_cast<std::size_t>(k++)] = v;
  }
  std::string file(const std::string& suffix) const { return dir + "/job_1" + suffix; }

  // The displacement law in double precision for atom `label`, the records
  // that `take` selects; with the sigmas of the refined amplitudes.
  template <class Take>
  std::array<double, 3> law(const char* label, const double x0[3], Take take, double s[3] = nullptr) const {
    std::array<double, 3> r{x0[0], x0[1], x0[2]};
    double s2[3] = {0, 0, 0};
    for (const auto& q : recs) {
      if (std::string(q.atm) != label || !take(q)) continue;
      const double v[3] = {q.vx, q.vy, q.vz};
      for (int c = 0; c < 3; ++c) {
        r[c] += double(q.coeff) * v[c] * amp[q.nm - 1];
        s2[c] += std::pow(double(q.coeff) * v[c] * sig[q.nm - 1], 2);
      }
    }
    if (s)
      for (int c = 0; c < 3; ++c) s[c] = std::sqrt(s2[c]);
    return r;
  }
  // |d| in Å with the monoclinic metric (a 5, b 6, c 7, β 100°).
  static double length(const double d[3]) {
    const double a = 5, b = 6, c = 7, cb = std::cos(100.0 * M_PI / 180.0);
    return std::sqrt(a * a * d[0] * d[0] + b * b * d[1] * d[1] + c * c * d[2] * d[2] + 2 * a * c * cb * d[0] * d[2]);
  }
};

const double X0[2][3] = {{0.10, 0.20, 0.30}, {0.40, 0.10, 0.25}};
const char* Labels[2] = {"Ti1abc", "O1"};

// The complete structure: the .cfl positions and sigmas and the listing's
// displacements and lengths equal the double-precision law; the .cfl file
// reads back with the same cell and atoms; the atoms hold the final
// positions afterwards; per-mode files by the codes 1, 0 and -1.
TEST_F(ModeStructures, CompleteStructureAgainstTheLawAndItsReadBack) {
  codes({1, 0, -1});
  test::Listing_Files listing;
  structure_exports::Write_Mode_Structures(1, 2);
  cell::Cell_Type c;
  symmetry::SpaceGroup_Type g;
  atoms::Atom_Site_List_Type a;
  structure_files::Read_Structure_File(file(".cfl"), c, g, a, "CFL");
  ASSERT_FALSE(structure_files::Structure_Files_Error_State.flag)
      << structure_files::Structure_Files_Error_State.message.trimmed();
  ASSERT_EQ(a.N_Atoms, 2);
  EXPECT_NEAR(c.Lengths[1], 6.0f, 1e-5f);
  EXPECT_NEAR(c.Angles[1], 100.0f, 1e-4f);
  EXPECT_EQ(g.Multiplicity, 4);
  const auto out = listing.lines(7);
  const auto head = std::find(out.begin(), out.end(), " => Final Complete Structure with contribution of all modes ");
  ASSERT_NE(head, out.end());
  // numpy's evaluation (tests/data/gen_mode_structures.py): label, x, y, z,
  // their sigmas, dx, dy, dz, Dist.
  std::ifstream ref(std::string(QV_TEST_DATA_DIR) + "/mode_structures.txt");
  for (int i = 0; i < 2; ++i) {
    std::string label;
    double r[3], s[3], d[3], dist = 0;
    ref >> label >> r[0] >> r[1] >> r[2] >> s[0] >> s[1] >> s[2] >> d[0] >> d[1] >> d[2] >> dist;
    ASSERT_TRUE(ref) << "mode_structures.txt";
    ASSERT_EQ(label, Labels[i]);
    // The C++ evaluation of the law used by the other tests agrees.
    const auto law_r = law(Labels[i], X0[i], [](const Rec&) { return true; });
    EXPECT_EQ(std::string(a.Atoms[static_cast<std::size_t>(i)].Label.trimmed()), Labels[i]);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(law_r[k], r[k], 1e-7);  // the fixture's values in single precision
      EXPECT_NEAR(a.Atoms[static_cast<std::size_t>(i)].X[k], r[k], 1e-5) << Labels[i] << k;
      // One digit of sigma (two when it begins with 1), at its own precision.
      const double sk = a.Atoms[static_cast<std::size_t>(i)].X_Sigma[k];
      if (s[k] > 0) EXPECT_NEAR(sk, s[k], 0.15 * s[k] + 1e-6) << Labels[i] << k;
      EXPECT_NEAR(tables::Atom_Tables(i + 1).Value[k + 1], r[k], 1e-6) << "stored, " << Labels[i];
    }
    // The listing line: displacements and Dist from column 88 (after TR5).
    const std::string& l = *(head + 2 + i);
    ASSERT_GE(l.size(), 5u + 87u + 42u) << l;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(l.substr(5 + 87 + 10 * k, 10)), d[k], 6e-6) << l;
    EXPECT_NEAR(std::stod(l.substr(5 + 87 + 30, 12)), dist, 6e-6) << l;
    EXPECT_NEAR(length(d), dist, 1e-8);
    // A perturbed reference is caught.
    EXPECT_GT(std::fabs(std::stod(l.substr(5 + 87 + 30, 12)) - 1.001 * dist), 6e-6);
  }
  EXPECT_TRUE(fs::exists(file("_mode_1.kvs")));
  EXPECT_TRUE(fs::exists(file("_mode_2.kvs")));
  EXPECT_FALSE(fs::exists(file("_mode_3.kvs")));
  // Jdi 3: the distance instructions.
  const auto cfl = lines_of(file(".cfl"));
  EXPECT_NE(std::find(cfl.begin(), cfl.end(), "DISTANCE "), cfl.end());
  EXPECT_EQ(cfl.back(), "TOL   15.0000");
}

// The scene file of mode 1 (code 1: stored positions and the arrows) byte
// for byte, checked by hand: arrows 10·a·d for the mode alone, their scale
// 1.2 over the largest component; mode 2 (code 0) at the displaced
// positions without arrows; a mode without records and code 1 has scale 1.2.
TEST_F(ModeStructures, PerModeSceneFiles) {
  codes({1, 0, 1});
  structure_exports::Write_Mode_Structures(1, 2);
  const auto m1 = lines_of(file("_mode_1.kvs"));
  const std::vector<std::string> want_head = {
      "!Title: Structure corresponding to the single mode #  1 with amplitude A1 :   0.30000",
      "SPACEG P 1 21/c 1" + std::string(63, ' '),
      "CELL     5.00000    6.00000    7.00000    90.0000   100.0000    90.0000" + std::string(9, ' '),
      "box -0.29 1.29  -0.31 1.31 -0.25 1.25",
      // The display text: the remark after "#" up to BOND, its colour
      // name replaced; an atom without one keeps the two blanks.
      "Atom Ti1abc TI   0.10000     0.20000     0.30000   COLOR  1.00 0.00 0.00 1.00",
      "Atom O1     O    0.40000     0.10000     0.25000  ",
      "BOND Ti1abc O1 1.5 2.2" + std::string(46, ' '),
      "arrow_disp",
      "{",
      "LATTICE P",
      "K   0.0   0.0   0.0",
  };
  ASSERT_GE(m1.size(), want_head.size() + 4 * 2 + 2 * 2 + 1);
  for (std::size_t l = 0; l < want_head.size(); ++l) EXPECT_EQ(m1[l], want_head[l]) << l;
  // Four operators: SYMM and MSYM each.
  EXPECT_EQ(m1[11], "SYMM " + std::string("x,y,z") + std::string(75 - 5, ' '));
  EXPECT_EQ(runtime::Trim_Right(m1[12]), "MSYM u,v,w, 0.0");
  // Mode 1 moves Ti by (0.03, 0, 0) and O by (-0.015, -0.015, 0):
  // arrows (1.5, 0, 0) and (-0.75, -0.9, 0), scale 1.2 / 1.5 = 0.8.
  const std::size_t a = 11 + 8;
  EXPECT_EQ(m1[a], "MATOM Ti1abc TI     0.10000   0.20000   0.30000   Scale   0.8000");
  EXPECT_EQ(m1[a + 1], "SKP    1   1        1.50000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
  EXPECT_EQ(m1[a + 2], "MATOM O1     O      0.40000   0.10000   0.25000   Scale   0.8000");
  EXPECT_EQ(m1[a + 3], "SKP    1   1       -0.75000  -0.90000   0.00000  0.00000  0.00000  0.00000    0.00000");
  EXPECT_EQ(m1[a + 4], "}");
  EXPECT_EQ(m1.size(), a + 5);
  // Mode 2, code 0: displaced positions (Ti y + 0.5·0.2·(-0.2), O z - 0.02), no arrows.
  const auto m2 = lines_of(file("_mode_2.kvs"));
  ASSERT_EQ(m2.size(), 7u);
  EXPECT_EQ(m2[4], "Atom Ti1abc TI   0.10000     0.18000     0.30000   COLOR  1.00 0.00 0.00 1.00");
  EXPECT_EQ(m2[5], "Atom O1     O    0.40000     0.10000     0.23000  ");
  // Mode 3 moves nothing: the scale is 1.2, not 1.2 / 0.
  const auto m3 = lines_of(file("_mode_3.kvs"));
  ASSERT_GE(m3.size(), a + 1);
  EXPECT_EQ(m3[a], "MATOM Ti1abc TI     0.10000   0.20000   0.30000   Scale   1.2000");
}

// Code 2 of mode 1: one file per representation at the stored positions
// with arrows, the global amplitudes √Σv² with σ = √Σ(v s)² / G on the
// listing and the summary; -2 the displaced positions without arrows; 3 no
// scene file at all; Jdi 4 no distance instructions.
TEST_F(ModeStructures, RepresentationsAndOtherCodes) {
  codes({2});
  {
    test::Listing_Files listing;
    structure_exports::Write_Mode_Structures(1, 2);
    const auto sum = listing.lines(8);
    // GM1+: mode 1 alone, 0.300(13); GM2-: mode 2 alone, 0.20(2).
    const double g1 = 0.3, s1 = std::sqrt(std::pow(0.3 * 0.013, 2)) / g1;
    const double g2 = 0.2, s2 = std::sqrt(std::pow(0.2 * 0.023, 2)) / g2;
    std::string t1(40, ' '), t2(40, ' ');
    text::Value_Sigma_Text(float(g1), float(s1), runtime::Text_Ref(t1));
    text::Value_Sigma_Text(float(g2), float(s2), runtime::Text_Ref(t2));
    EXPECT_NE(std::find(sum.begin(), sum.end(),
                        "   => Global Amplitude of Representation GM1+         : " + std::string(runtime::Trim_Right(t1))),
              sum.end());
    EXPECT_NE(std::find(sum.begin(), sum.end(),
                        "   => Global Amplitude of Representation GM2-         : " + std::string(runtime::Trim_Right(t2))),
              sum.end())
        << [&] { std::string t; for (auto& l : sum) t += l + "\n"; return t; }();
  }
  const auto r1 = lines_of(file("_Irrep_GM1+.kvs"));
  ASSERT_GE(r1.size(), 5u);
  EXPECT_EQ(r1[0], "!Title: Structure corresponding to the single Irreducible representation:GM1+");
  EXPECT_NE(std::find(r1.begin(), r1.end(), "arrow_disp"), r1.end());
  EXPECT_TRUE(fs::exists(file("_Irrep_GM2-.kvs")));
  EXPECT_FALSE(fs::exists(file("_mode_1.kvs")));

  for (int c1 : {-2, 3}) {
    SetUp();
    codes({c1});
    tables::Phase_Tables(1).Jdi = 4;
    structure_exports::Write_Mode_Structures(1, 2);
    const auto cfl = lines_of(file(".cfl"));
    EXPECT_EQ(std::find(cfl.begin(), cfl.end(), "DISTANCE "), cfl.end()) << c1;
    if (c1 == 3) {
      EXPECT_FALSE(fs::exists(file("_Irrep_GM1+.kvs")));
      EXPECT_FALSE(fs::exists(file("_mode_1.kvs")));
    } else {
      const auto r = lines_of(file("_Irrep_GM1+.kvs"));
      EXPECT_EQ(std::find(r.begin(), r.end(), "arrow_disp"), r.end());
      ASSERT_GE(r.size(), 5u);
      EXPECT_EQ(r[4].substr(0, 20), "Atom Ti1abc TI   0.1");
      EXPECT_EQ(r[4].substr(17, 7), "0.13000");  // 0.10 + 0.3·0.1
    }
    // The atoms hold the final positions in every case.
    EXPECT_NEAR(tables::Atom_Tables(1).Value[1], 0.13f, 1e-6f) << c1;
  }
}

// A Shubnikov phase whose moments are all zero: the second SKP line of a
// magnetic atom is zero, not 0/0; the head lists the group's operators.
TEST_F(ModeStructures, ShubnikovPhaseWithoutMoments) {
  codes({1, -1, -1});
  auto& ph = tables::Phase_Tables(1);
  ph.Shubnikov_Phase = true;
  tables::Atom_Tables(1).N_t = 1;
  tables::Atom_Tables(1).Typ = "MTI3";
  magnetic::Magnetic_Space_Group_Type mg;
  mg.BNS_Symbol = "P2_1'/c";
  mg.Multiplicity = 1;
  mg.Operator_Text.emplace_back("x,y,z");
  mg.Moment_Operator_Text.emplace_back("u,v,w");
  tables::Phase_Magnetic_Groups[1] = mg;
  tables::Magnetic_Moment_Table(1, 1).Moment = {0, 0, 0};
  structure_exports::Write_Mode_Structures(1, 2);
  const auto m1 = lines_of(file("_mode_1.kvs"));
  ASSERT_GE(m1.size(), 4u);
  EXPECT_EQ(m1[1], "! Symmetry operators of the Shubnikov Group P2_1'/c");
  EXPECT_EQ(m1[2], "SYMM  x,y,z");
  EXPECT_EQ(m1[3], "!");
  const auto skp = std::find(m1.begin(), m1.end(),
                             "SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
  ASSERT_NE(skp, m1.end());
  EXPECT_EQ(*(skp - 1), "SKP    1   1        1.50000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000");
  EXPECT_NE(std::find(m1.begin(), m1.end(), "LATTICE  P"), m1.end());
  EXPECT_NE((skp - 2)->find("MATOM Ti1abc Ti "), std::string::npos) << *(skp - 2);
}

TEST(ModeMomentOperator, DerivedFromTheOperatorText) {
  const struct {
    const char* op;
    const char* msym;
  } cases[] = {{"-x+1/2,y,z+1/2", "-u,v,w"}, {"x-y,-y,z", "u-v,-v,w"}, {"x,y,z-1/2", "u,v,w"},
               {"-x+10,y,z", "-u0,v,w"},      {"-x,-y,-z", "-u,-v,-w"}};
  for (const auto& c : cases) EXPECT_EQ(structure_exports::Mode_Moment_Operator_Text(c.op), c.msym) << c.op;
}

}  // namespace

// Files that cannot be opened: one line each naming the file, the run goes
// on, and the atoms still take their final positions.
TEST_F(ModeStructures, FilesThatCannotBeOpenedAreSkipped) {
  codes({0, -1, -1});
  tables::Run_File_Names.File_Code() = (dir + "/absent/job").c_str();
  std::string window;
  run_services::Set_Message_Sink({[&](std::string_view t) { window += t; }, {}});
  structure_exports::Write_Mode_Structures(1, 2);
  run_services::Set_Message_Sink({});
  for (const char* f : {"_1.cfl", "_1_mode_1.kvs"})
    EXPECT_NE(window.find(" => The file " + dir + "/absent/job" + f + " could not be opened: it is skipped"),
              std::string::npos)
        << window;
  EXPECT_NEAR(tables::Atom_Tables(1).Value[1], 0.13f, 1e-6f);
}
