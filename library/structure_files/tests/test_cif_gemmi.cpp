// Every block gemmi wrote for the random structures of gen_cif_gemmi.py is
// read through Read_Structure_File and agrees with the values the script
// took from the reference and from cctbx.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/symop_text.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;
using namespace qv::structure_files;

namespace {

constexpr int Styles = 5;  // Simple Aligned PreferPairs NoBlankLines Indent35

// One "atom" line of the reference. A nonzero aniso marks an atom whose six beta values are
// compared with Atom_Site_Type::U, index by index.
struct Want_Atom {
  double x[3], b, occ;
  int mult, aniso;
  double beta[6];
  std::string label;
};

// One structure of the reference, shared by its blocks in all the styles; cell holds the three
// lengths, then the three angles.
struct Want {
  std::string name;
  double cell[6];
  std::vector<std::string> ops;
  std::vector<Want_Atom> atoms;
};

// The keyword at the start of a line decides how the rest is read. The "cell", "op" and "atom"
// lines go to the last structure begun, so a "structure" line must come before them. A file that
// can't be opened gives an empty list.
std::vector<Want> expected() {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/cif_gemmi_expected.txt");
  std::vector<Want> out;
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") {
      out.emplace_back();
      s >> out.back().name;
    } else if (key == "cell") {
      for (double& v : out.back().cell) s >> v;
    } else if (key == "op") {
      std::string op;
      s >> op;
      out.back().ops.push_back(op);
    } else if (key == "atom") {
      Want_Atom a;
      for (double& v : a.x) s >> v;
      s >> a.b >> a.occ >> a.mult >> a.aniso;
      // The six numbers are read for isotropic atoms too: a line without them puts the stream in a
      // failed state and the label stays empty.
      for (double& v : a.beta) s >> v;
      // Drops the one separator after the last number, so that getline takes the rest of the line
      // as the label, inner blanks included.
      s.get();
      std::getline(s, a.label);
      out.back().atoms.push_back(a);
    }
  }
  return out;
}

double frac(double t) { return t - std::floor(t + 1e-6); }

// Both operator sets hold the same (R, t mod 1).
bool same_operators(const std::vector<std::string>& ref, const symmetry::SpaceGroup_Type& g, std::string& why) {
  // With equal orders and no duplicate in the reference, finding each reference operator is
  // enough; no search the other way is needed.
  if (static_cast<int>(ref.size()) != g.Multiplicity) {
    why = "order " + std::to_string(g.Multiplicity) + ", reference " + std::to_string(ref.size());
    return false;
  }
  for (const std::string& text : ref) {
    math3d::Matrix3<int> r;
    math3d::Vector3<float> t{};
    symmetry::Read_SymOp_String(text, 1, r, &t);
    bool found = false;
    for (const auto& op : g.Ops) {
      if (!(op.Rotation == r)) continue;
      bool same_t = true;
      for (int k = 0; k < 3; ++k) {
        const double d = frac(static_cast<double>(op.Translation[k]) - t[k]);
        // Translations equal modulo 1 may differ by a little less than 1: 0.99999 against 0 gives
        // d = 0.99999, which is accepted, while 0.5 against 0 is not.
        same_t = same_t && (d < 1e-4 || d > 1 - 1e-4);
      }
      if (same_t) {
        found = true;
        break;
      }
    }
    if (!found) {
      why = "no operator " + text;
      return false;
    }
  }
  return true;
}

}  // namespace

TEST(CifGemmi, EveryBlockOfEveryStyleIsRead) {
  const std::vector<Want> want = expected();
  // Without this an empty reference would skip the loop and the test would pass with nothing
  // compared.
  ASSERT_GE(want.size(), 24u);
  File_Lines_Type record;
  // Loaded once; each read below gets the same record and picks its block by number.
  Load_File_Lines(std::string(QV_TEST_DATA_DIR) + "/cif_gemmi.cif", record);
  ASSERT_FALSE(Structure_Files_Error_State.flag) << Structure_Files_Error_State.message.trimmed();
  for (std::size_t i = 0; i < want.size(); ++i) {
    const Want& w = want[i];
    for (int style = 0; style < Styles; ++style) {
      // Blocks count from 1, the styles of one structure side by side: the second structure (i =
      // 1) in its first style is block 1 * 5 + 0 + 1 = 6.
      const int block = static_cast<int>(i) * Styles + style + 1;
      const std::string where = w.name + " style " + std::to_string(style + 1);
      cell::Cell_Type cell;
      symmetry::SpaceGroup_Type group;
      atoms::Atom_Site_List_Type atoms;
      Read_Structure_File("unused.cif", cell, group, atoms, "cif", block, nullptr, &record);
      ASSERT_FALSE(Structure_Files_Error_State.flag) << where << ": " << Structure_Files_Error_State.message.trimmed();
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(cell.Lengths[k], w.cell[k], 1e-6 * w.cell[k]) << where;
        EXPECT_NEAR(cell.Angles[k], w.cell[k + 3], 1e-6 * w.cell[k + 3]) << where;
      }
      std::string why;
      EXPECT_TRUE(same_operators(w.ops, group, why)) << where << ": " << why;
      // Atoms are compared by position, so the count must agree before the loop indexes them.
      ASSERT_EQ(atoms.N_Atoms, static_cast<int>(w.atoms.size())) << where;
      for (std::size_t k = 0; k < w.atoms.size(); ++k) {
        const Want_Atom& wa = w.atoms[k];
        const atoms::Atom_Site_Type& a = atoms.Atoms[k];
        const std::string at = where + " atom " + wa.label;
        EXPECT_EQ(a.Label.trimmed(), wa.label) << at;
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.X[c], wa.x[c], 1e-6) << at;
        EXPECT_EQ(a.Mult, wa.mult) << at;
        EXPECT_NEAR(a.Occ, wa.occ, 1e-6) << at;
        // The tolerance is relative, so a reference b of 0 asks for exactly 0.
        EXPECT_NEAR(a.Biso, wa.b, 1e-5 * wa.b) << at;
        EXPECT_EQ(a.Thermal_Type.view(), wa.aniso ? "aniso" : "isotr") << at;
        if (wa.aniso) {
          EXPECT_EQ(a.U_Type.view(), "beta") << at;
          // The added 1e-9 leaves room for rounding where the reference beta is 0.
          for (int c = 0; c < 6; ++c) EXPECT_NEAR(a.U[c], wa.beta[c], 1e-5 * std::abs(wa.beta[c]) + 1e-9) << at << c;
        }
      }
    }
  }
}
