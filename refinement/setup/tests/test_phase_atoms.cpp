// The atom tables of the phase stage against cctbx: site multiplicities,
// normalised occupations, and the site-symmetry blocks of the symmetry file
// (stabiliser orders and orbits); the refusals of atoms the set-up cannot
// take.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "refinement/setup/phase_atoms.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"
#include "refinement/tables/cycle_results_tables.h"

using namespace qv;
using phase_test::Atom;

namespace {

using Point = std::array<double, 3>;

// Two orbits are the same when every point of each has a point of the other
// equal modulo whole cells (1e-4, the listing writes five decimals).
bool same_orbit(const std::vector<Point>& a, const std::vector<Point>& b) {
  // Unequal sizes settle the answer at once, and the two-way search below relies on equal sizes.
  if (a.size() != b.size()) return false;
  auto in = [](const Point& x, const std::vector<Point>& set) {
    for (const auto& y : set) {
      bool eq = true;
      for (int i = 0; i < 3; ++i) {
        const double d = x[static_cast<std::size_t>(i)] - y[static_cast<std::size_t>(i)];
        // Subtracting the nearest integer removes whole cells: 0.99999 against 0 gives d =
        // 0.99999, which rounds to 1 and leaves 0.00001, within the tolerance.
        eq = eq && std::fabs(d - std::round(d)) < 1e-4;
      }
      if (eq) return true;
    }
    return false;
  };
  for (const auto& x : a)
    if (!in(x, b)) return false;
  // One direction is not enough even with equal sizes: {p, p} lies wholly within {p, q}, but q has
  // no partner in the first set.
  for (const auto& x : b)
    if (!in(x, a)) return false;
  return true;
}

// What one atom's block in the symmetry file says, reduced to the three facts that can be compared
// with the reference: stabiliser order, the general-position remark and the orbit points.
struct Site_Block {
  int operators = 0;  // stabiliser order from the listing
  bool general = false;
  std::vector<Point> orbit;
};

// The site blocks of the symmetry file, in atom order.
std::vector<Site_Block> site_blocks(const std::vector<std::string>& lines) {
  std::vector<Site_Block> blocks;
  bool in_orbit = false;
  for (const auto& l : lines) {
    if (l.rfind("  -> Information on Atom: ", 0) == 0) {
      blocks.emplace_back();
      // The listing numbers its operators from 2 and leaves out the identity, so the count starts
      // at 1. An atom in a general position, with no operator lines, ends with order 1.
      blocks.back().operators = 1;
      // Orbit lines are accepted only after the orbit heading of the same atom, so each new atom
      // switches them off again.
      in_orbit = false;
    } else if (blocks.empty()) {
      // Text ahead of the first atom belongs to no block, and back() must not be called on an
      // empty vector.
      continue;
    } else if (l.rfind("     Operator ", 0) == 0) {
      ++blocks.back().operators;
    } else if (l.find("general position (no constraints") != std::string::npos) {
      blocks.back().general = true;
    } else if (l.rfind("     --> Complete orbit of the atom: ", 0) == 0) {
      in_orbit = true;
    } else if (in_orbit && l.size() >= 46 && l.find('(') != std::string::npos) {
      // The coordinates are three fields of nine characters, in columns 19 to 45 counted from 0,
      // hence the minimum length of 46. Cutting them out keeps the copy number in brackets and the
      // operator symbol, such as x,y,z, away from the parser.
      const auto v = phase_test::numbers(l.substr(19, 27));
      if (v.size() == 3) blocks.back().orbit.push_back({v[0], v[1], v[2]});
    }
  }
  return blocks;
}

class PhaseAtoms : public phase_test::Phase_Fixture {};

TEST_F(PhaseAtoms, MultiplicitiesOccupationsAndSiteBlocksAgreeWithCctbx) {
  // The reference sites grouped by space group, one phase per group.
  std::map<std::string, std::vector<std::vector<std::string>>> by_group;
  // The map sorts its keys, so this vector keeps the groups in the order in which the reference
  // file first names them.
  std::vector<std::string> order;
  for (auto& row : phase_test::reference_rows("site")) {
    // The test must come before the push_back below, because by_group[...] creates the key.
    if (!by_group.count(row[1])) order.push_back(row[1]);
    by_group[row[1]].push_back(row);
  }
  ASSERT_EQ(order.size(), 5u);
  tables::Job_Controls.Sym = 1;
  int checked = 0;
  for (const auto& group : order) {
    reset_phases();
    const auto& rows = by_group[group];
    std::vector<Atom> atoms;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto x = phase_test::numbers(rows[i][2]);
      atoms.push_back({"A" + std::to_string(i + 1), "FE", x[0], x[1], x[2], 0.5f, 0.7f});
    }
    tables::Job_Controls.Sym = 1;
    const int p = add_phase(group, {5, 6, 7, 90, 90, 90}, atoms);
    // The multiplicity of a general position, the numerator of the normalised occupation checked
    // below.
    const int big_m = tables::Phase_Tables(p).Space_Group.Multiplicity;
    setup::Set_Phase_Data(p);
    const auto blocks = site_blocks(unit_lines(3));
    // Blocks and reference rows are paired by position from here on, so a missing or additional
    // block has to stop the test.
    ASSERT_EQ(blocks.size(), rows.size()) << group;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // Columns 3 and 4 of a reference row are the site multiplicity and the stabiliser order;
      // column 5 is the orbit, with its points separated by semicolons.
      const int m = std::stoi(rows[i][3]), order_ref = std::stoi(rows[i][4]);
      std::vector<Point> ref;
      for (const auto& pt : phase_test::split(rows[i][5], ';')) {
        const auto v = phase_test::numbers(pt);
        ref.push_back({v[0], v[1], v[2]});
      }
      const int k = static_cast<int>(i) + 1;
      EXPECT_EQ(tables::Atom_Multiplicity[static_cast<std::size_t>(k)], m) << group << " " << rows[i][2];
      // Occupation times general over site multiplicity: with 8 and 2, for example, 0.7 becomes
      // 0.7 x 8 / 2 = 2.8.
      EXPECT_FLOAT_EQ(setup::Normalised_Occupation[static_cast<std::size_t>(k)], 0.7f * static_cast<float>(big_m) / static_cast<float>(m));
      EXPECT_EQ(blocks[i].operators, order_ref) << group << " " << rows[i][2];
      EXPECT_EQ(blocks[i].general, order_ref == 1);
      EXPECT_TRUE(same_orbit(blocks[i].orbit, ref)) << group << " " << rows[i][2];
      ++checked;
      // The comparison sees a perturbed reference.
      auto bad = ref;
      // The shift is a hundred times the tolerance of same_orbit, so a comparison that accepts
      // everything would fail here.
      bad.back()[0] += 0.01;
      EXPECT_FALSE(same_orbit(blocks[i].orbit, bad));
    }
  }
  // The total over all groups shows that no reference site was left out of the loops.
  EXPECT_EQ(checked, 22);
}

// Fe1 is given outside the unit cell, at x = 1.25, and is in a general position; O1 sits on the
// inversion centre at the origin. The two atoms bring out both forms of the site block.
TEST_F(PhaseAtoms, SiteBlockLayoutForSpecialAndGeneralPositions) {
  tables::Job_Controls.Sym = 1;
  tables::Job_Controls.Aut = 0;
  const int p = add_phase("P 21/c", {5.1f, 6.2f, 7.3f, 90, 101.5f, 90},
                          {{"Fe1", "FE", 1.25f, 0.5f, 0.5f, 0.3f, 1.0f}, {"O1", "O", 0.0f, 0.0f, 0.0f, 0.5f, 0.5f}});
  setup::Set_Phase_Data(p);
  const std::string sym = unit_text(3);
  // Given as read, the orbit built from 0.25.
  EXPECT_NE(sym.find("\n  -> Information on Atom: Fe1    at position:    1.25000   0.50000   0.50000  Multiplicity:   4\n"
                     "     The above atom is in a general position (no constraints in atom positions)\n"
                     "\n     --> Complete orbit of the atom: Fe1   \n\n"
                     "         Fe1(  1)    0.25000  0.50000  0.50000    x,y,z\n"),
            std::string::npos) << sym;
  // A centre of symmetry: its operator and symbol, no code lines with Aut 0.
  EXPECT_NE(sym.find("     List of symmetry operators and symmetry elements of the site point group:\n"
                     "     Operator  2:  -x,-y,-z                      -1 0,0,0  \n"),
            std::string::npos) << sym;
  EXPECT_EQ(sym.find("Codes for atom coordinates"), std::string::npos);
  // The atom row in the main listing ends with the multiplicity, 4 for Fe1, and also keeps x as
  // read.
  const auto out = unit_text(7);
  EXPECT_NE(out.find("\n Fe1    FE                 1.25000   0.50000   0.50000   0.30000   1.00000"
                     "           0    0    0    4\n                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000\n"),
            std::string::npos) << out;
}

TEST_F(PhaseAtoms, AtomsTheSetUpCannotTakeAreRefusedByName) {
  struct Case {
    Atom atom;
    int mag, vek, in, fin;
    const char* what;
  };
  // The four numbers are Mag, Vek, In and Fin. Each case breaks one rule for a phase with one
  // propagation vector, one magnetic-matrix set and four operators; in the last, Vek 1 is valid,
  // so only Mag 3 can be refused.
  const std::vector<Case> cases = {
      {{"Fe2", "MFE3", 0, 0, 0, 0, 1}, 1, 3, 0, 0, "atom Fe2: Vek =   3 names no propagation vector of the phase (Nvk =   1)"},
      {{"Fe3", "FE", 0, 0, 0, 0, 1}, 0, 0, 0, 9, "atom Fe3: In =   0 or Fin =   9 outside the   4 operators"},
      {{"Fe4", "MFE3", 0, 0, 0, 0, 1}, 1, -2, 0, 0, "atom Fe4: Vek =  -2 names no propagation vector of the phase (Nvk =   1)"},
      {{"Fe5", "MFE3", 0, 0, 0, 0, 1}, 3, 1, 0, 0, "atom Fe5: Mag =   3 names no magnetic-matrix set of the phase (   1 sets)"},
  };
  for (const auto& c : cases) {
    reset_phases();
    // Added with 1 when the atom has a moment and with 0 for Fe3, whose operator range In to Fin
    // is the one under test.
    const int p = add_phase("P 21/c", {5, 6, 7, 90, 100, 90}, {c.atom}, c.mag != 0 ? 1 : 0);
    tables::Phase_Tables(p).Nvk = 1;
    auto& a = tables::Atom_Tables(1);
    a.Mag = c.mag;
    a.Vek = c.vek;
    a.In = c.in;
    a.Fin = c.fin;
    tables::Phase_Symmetry_Tables(p).MagMat = 1;
    // The refusal is provoked through Set_Phase_Data, the entry that sets up the whole phase, so
    // the test also shows that the atom checks are reached from there.
    const std::string box = stop_text([&] { setup::Set_Phase_Data(p); });
    EXPECT_NE(box.find(" => Phase  1, "), std::string::npos) << box;
    EXPECT_NE(box.find(c.what), std::string::npos) << box;
  }
}

}  // namespace

namespace {

// The value of N_t decides which rows follow an atom: -4 for A1, 5 for A2, and 4 with a harmonic
// record for A3.
TEST_F(PhaseAtoms, BetasFormFactorsAndHarmonicRecords) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90},
                          {{"A1", "FE", 0, 0, 0, 0, 1, -4}, {"A2", "FE", 0.5f, 0, 0, 0, 1, 5}, {"A3", "SASH", 0, 0.5f, 0, 0, 1, 4}});
  // Slots 19 to 32 get 0.5 to 7.0 in steps of 0.5, so each printed number identifies its slot: 3.5
  // ends the first row at slot 25 and 4.0 opens the second at 26.
  for (int s = 19; s <= 32; ++s) tables::Atom_Tables(1).Value[static_cast<std::size_t>(s)] = 0.5f * static_cast<float>(s - 18);
  tables::Atom_Tables(2).Value[13] = 0.001f;
  auto& a3 = tables::Atom_Tables(3);
  a3.Spc = 1;
  auto& r = tables::SASH_Records[1];
  r.Type = "klj";
  r.N = 5;
  r.Matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Entry e holds the pair (e, e + 1), so the five pairs from 1 2 to 5 6 must appear in order on a
  // single line.
  for (int e = 1; e <= 5; ++e) r.Entries[static_cast<std::size_t>(e)] = {e, e + 1, 0};
  setup::Set_Phase_Data(p);
  const auto out = unit_text(7);
  // N_t -4: two form-factor rows; N_t 5: the betas only.
  EXPECT_NE(out.find("                 Formf:    0.50000   1.00000   1.50000   2.00000   2.50000   3.00000   3.50000\n"
                     "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000\n"
                     "                 Formf:    4.00000   4.50000   5.00000   5.50000   6.00000   6.50000   7.00000\n"),
            std::string::npos) << out;
  const auto a2 = out.find(" A2     FE");
  ASSERT_NE(a2, std::string::npos);
  // Cuts out the text from A2's row up to A3's. The absence of Formf can be tested only there,
  // since A1 has such rows in the same listing.
  const auto block = out.substr(a2, out.find(" A3     SASH") - a2);
  EXPECT_NE(block.find("                 Betas:    0.00100   0.00000"), std::string::npos) << block;
  EXPECT_EQ(block.find("Formf"), std::string::npos);
  EXPECT_NE(out.find("    Symmetry Adapted Spherical Harmonics: klj    Number of coefficients:   5\n"
                     "    Transformation matrix to local cartesian axes: \n"
                     "                   1.0000    0.0000    0.0000\n"),
            std::string::npos) << out;
  EXPECT_NE(out.find("\n    Indices of Klj (l,j):   1  2    2  3    3  4    4  5    5  6\n"), std::string::npos) << out;
}

}  // namespace
