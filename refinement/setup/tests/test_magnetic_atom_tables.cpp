// The initial atom tables of magnetic phases, byte for byte: the five
// headings of the moment table, the table of a phase with nuclear and
// magnetic atoms (moment, beta and density lines, local axes, SASH and
// multipolar atoms) and the table of a phase with displacement waves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refinement/setup/phase_atoms.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_magnetic_groups.h"
#include "refinement/tables/phase_symmetry_tables.h"

using namespace qv;
using phase_test::Atom;

namespace {

// The tests fill the phase, atom and model tables by hand and call the listing and check routines
// directly, not through Set_Phase_Data. Whatever those routines read or write must therefore be
// prepared in the test itself, above all the occupation array.
class MagneticAtomTables : public phase_test::Phase_Fixture {
 protected:
  // The output listing from its first line that equals `first`.
  std::vector<std::string> listing_from(const std::string& first) {
    const auto all = unit_lines(7);
    std::vector<std::string> out;
    bool on = false;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (!on && all[i] == first && i > 0) {
        on = true;
        out.push_back(all[i - 1]);
      }
      if (on) out.push_back(all[i]);
    }
    return out;
  }
  // Gives the occupation array Nat + 1 zeros, because atoms count from 1 and element 0 stays
  // spare. It must run after add_phase, which sets the atom count, and before
  // List_Magnetic_Atom_Tables, after which the tests read the entries.
  void size_occupations(int p) {
    setup::Normalised_Occupation.assign(static_cast<std::size_t>(tables::Phase_Tables(p).Nat + 1), 0.0f);
  }
};

}  // namespace

// One phase without atoms is reused, and the three fields that choose the heading are changed from
// case to case. Jbt 5 and -5 share a heading, Hel tells the two Jbt -1 forms apart, and Isy -2
// replaces the moment components by basis-vector coefficients.
TEST_F(MagneticAtomTables, HeadingsByMomentDescription) {
  const int p = add_phase("P 1", {4, 4, 4, 90, 90, 90}, {}, 1);
  auto& ph = tables::Phase_Tables(p);
  const struct {
    int jbt, hel, isy;
    const char* second;
  } cases[] = {
      {5, 0, 0, " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  "},
      {-5, 0, 0, " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  "},
      {-1, 1, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr"},
      {-1, 2, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi"},
      {1, 0, 0, " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr"},
      {1, 0, -2, " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 "},
  };
  for (const auto& c : cases) {
    // A fresh, empty unit 7 for each case keeps the earlier headings out of the four lines counted
    // below.
    runtime::Connect_Unit_To_Memory(7, "");
    ph.Jbt = c.jbt;
    ph.Hel = c.hel;
    ph.Isy = c.isy;
    setup::List_Magnetic_Atom_Heading(p);
    const auto lines = unit_lines(7);
    ASSERT_EQ(lines.size(), 4u) << c.jbt;
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], c.isy == -2 ? " => Initial parameters (Ci-> Coefficients of basis vectors) ==>"
                                    : " => Initial parameters ==>");
    EXPECT_EQ(lines[2], c.second) << c.jbt << " " << c.hel;
  }
  // Unit 7 still holds the heading of the last case, the one with Isy -2, so the continuation line
  // for C4 to C9 can be checked after the loop.
  EXPECT_EQ(unit_lines(7)[3], "                              C4        C5        C6        C7        C8       C9     MagPhase");
}

// Three atoms that take different paths through one table: Fe1 with a moment and betas, O1 with
// neither, and Cu1 with a density model. Cu1 has Mag 1 as well but gets form-factor rows and no
// moment line.
TEST_F(MagneticAtomTables, NuclearAndMagneticAtomsWithDensityDescriptions) {
  const int p = add_phase("P -1", {5, 6, 7, 90, 100, 90},
                          {{"Fe1", "FE3", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 3},
                           {"O1", "O", 0.5f, 0.5f, 0.5f, 0.7f, 0.5f, 0},
                           {"Cu1", "DIPO", 0.25f, 0.0f, 0.0f, 0.3f, 1.0f, 5}},
                          10);
  auto& fe = tables::Atom_Tables(1);
  // Slots 1 to 5 of Value hold x, y, z, B and occupation, 6 to 12 the seven moment parameters and
  // 13 to 18 the betas. Slots 6, 8 and 12 thus show up as the first, third and seventh number of
  // the Mag Par line.
  fe.Mag = 1;
  fe.Value[6] = 1.5f;
  fe.Value[8] = 2.0f;
  fe.Value[12] = 0.25f;
  fe.Value[13] = 0.001f;
  fe.Value[14] = 0.002f;
  fe.Value[15] = 0.003f;
  // Code runs parallel to Value: slot 1 prints 11.00 under x, and slot 8 prints 21.00 under the
  // third moment parameter.
  fe.Code[1] = 11.0f;
  fe.Code[8] = 21.0f;
  auto& cu = tables::Atom_Tables(3);
  cu.Mag = 1;
  // Spc is the index of the model record, so Cu1, the third atom, reads Orbital_Model_Records(1).
  cu.Spc = 1;
  // Fills slots 19 to 25 with 1 to 7, the first Formf row. Slots 26 to 32 are left at zero and
  // must still be printed as the second row.
  for (int i = 0; i < 7; ++i) cu.Value[static_cast<std::size_t>(19 + i)] = static_cast<float>(i + 1);
  // The record is cleared first so that nothing set by another test is listed. Only the angle is
  // given afterwards; the axis 0 0 1 in the expected text is the record's own default.
  tables::Orbital_Model_Records(1) = {};
  tables::Orbital_Model_Records(1).Radial_Ints[0] = 4;
  tables::Orbital_Model_Records(1).Frame_Angle = 30.0f;
  size_occupations(p);
  setup::List_Magnetic_Atom_Tables(p);
  const std::vector<std::string> expected = {
      "",
      " => Initial parameters ==>",
      " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult",
      " Fe1    FE3       1   0    0.10000   0.20000   0.30000   0.50000   1.00000       3    0    2",
      "                 Codes:      11.00      0.00      0.00      0.00      0.00",
      "                Mag Par    1.50000   0.00000   2.00000   0.00000   0.00000   0.00000   0.25000",
      "                 Codes:       0.00      0.00     21.00      0.00      0.00      0.00      0.00",
      "                 Betas:    0.00100   0.00200   0.00300   0.00000   0.00000   0.00000",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00",
      " O1     O         0   0    0.50000   0.50000   0.50000   0.70000   0.50000       0    0    1",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00",
      " Cu1    DIPO      1   0    0.25000   0.00000   0.00000   0.30000   1.00000       5    1    2",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00",
      "                 Betas:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00",
      "                 Formf:    1.00000   2.00000   3.00000   4.00000   5.00000   6.00000   7.00000",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Formf:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Codes:    0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000",
      "   Scattering density from a p-orbital (l=1) ",
      "   List of 6+1 coefficients read:",
      "       Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff",
      "   Radial Model (n):  4",
      "   Rotation to local cartesian axes: ",
      "                -> Angle:  30.0000    -> Axis:   0.0000  0.0000  1.0000",
  };
  // Comparing the whole listing also catches a line too many, such as a moment or beta line for
  // O1.
  EXPECT_EQ(unit_lines(7), expected);
  // Inversion takes (1/2, 1/2, 1/2) to a point one whole cell away, so O1 has multiplicity 1 where
  // a general position of P -1 has 2.
  EXPECT_EQ(tables::Atom_Multiplicity[2], 1);
  EXPECT_FLOAT_EQ(setup::Normalised_Occupation[2], 1.0f);  // 0.5 x 2 / 1
  // Fe1 lies in a general position, so its occupation is unchanged: 1.0 x 2 / 2.
  EXPECT_FLOAT_EQ(setup::Normalised_Occupation[1], 1.0f);
}

// Spc leads to a different table for each atom type: Co1 (MULT) with Spc 2 reads
// Orbital_Model_Records(2), while Ni1 (SASH) with Spc 1 reads SASH_Records[1].
TEST_F(MagneticAtomTables, MultipolarAtomFromReferenceAtomsAndSash) {
  const int p = add_phase("P 1", {4, 4, 4, 90, 90, 90},
                          {{"Co1", "MULT", 0, 0, 0, 0.3f, 1.0f, 4}, {"Ni1", "SASH", 0.5f, 0.5f, 0.5f, 0.3f, 1.0f, 4}}, 10);
  auto& co = tables::Atom_Tables(1);
  co.Spc = 2;
  auto& rec = tables::Orbital_Model_Records(2);
  rec = {};
  rec.Frame_By_Atoms = true;
  // The trailing blanks are deliberate test input: the line expected below ends right after O3.
  rec.Frame_Atoms_Line = "Co1 O1 O2 O3   ";
  rec.Radial_Ints = {4, 4, 3, 4, 5, 6};
  tables::Atom_Tables(2).Spc = 1;
  tables::SASH_Records[1] = {};
  tables::SASH_Records[1].Type = "klj";
  // Entries count from 1, so N = 1 makes Entries[1] the only one listed. Its first two numbers, 2
  // and 1, are the l and j of the Klj line.
  tables::SASH_Records[1].N = 1;
  tables::SASH_Records[1].Entries[1] = {2, 1, 0};
  size_occupations(p);
  setup::List_Magnetic_Atom_Tables(p);
  const auto lines = unit_lines(7);
  int formf = 0;
  // rfind with position 0 tests whether the line starts with the text; each match adds 1 to the
  // count.
  for (const auto& l : lines) formf += l.rfind("                 Formf: ", 0) == 0;
  EXPECT_EQ(formf, 7);  // five pairs for MULT, two for SASH
  // Matches complete lines, so a change of spacing or an extra character in the listing fails the
  // test too.
  auto has = [&](const std::string& s) {
    for (const auto& l : lines)
      if (l == s) return true;
    return false;
  };
  EXPECT_TRUE(has("   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):  4  4  3  4  5  6"));
  EXPECT_TRUE(has("   Local cartesian axes obtained from the following info: "));
  EXPECT_TRUE(has("   -> V1 V2  Atoms 1->4 : Co1 O1 O2 O3"));
  EXPECT_TRUE(has("    Indices of Klj (l,j):   2  1"));
  // The SASH atom has its harmonic block and no local-axes lines of its own.
  int axes = 0;
  // The search is case-sensitive: it counts the heading for axes taken from atoms, with its
  // capital L, and not the lower-case wording that goes with a rotation angle or a transformation
  // matrix.
  for (const auto& l : lines) axes += l.find("Local cartesian axes") != std::string::npos;
  EXPECT_EQ(axes, 1);
}

// Mn1 has N_t 3 like Fe1 in the nuclear and magnetic table, but here the moment line is followed
// by one depla row per wave and no betas.
TEST_F(MagneticAtomTables, DisplacementWaveTable) {
  const int p = add_phase("P -1", {5, 6, 7, 90, 100, 90}, {{"Mn1", "MN3", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f, 3}}, 15);
  auto& a = tables::Atom_Tables(1);
  a.Mag = 1;
  a.Vek = 2;
  // Nki is the number of waves and so of depla rows; Vek appears in the Ikv column.
  a.Nki = 2;
  a.Value[6] = 1;
  a.Value[7] = 2;
  a.Value[8] = 3;
  for (int u = 1; u <= 2; ++u) {
    // Wave u occupies seven slots from 7u + 12: 19 to 25 for the first and 26 to 32 for the
    // second. For u = 2 and i = 3, slot 29 gets 0.02 + 0.003 = 0.023, the fourth number of the
    // second row.
    for (int i = 0; i < 7; ++i) a.Value[static_cast<std::size_t>(7 * u + 12 + i)] = 0.01f * static_cast<float>(u) + 0.001f * static_cast<float>(i);
    // Dep and Dvek, also counted from 1, close each depla row: 1 and 2 for the first wave, 2 and 3
    // for the second. Giving them different values shows an exchange of the two.
    a.Dep[static_cast<std::size_t>(u)] = u;
    a.Dvek[static_cast<std::size_t>(u)] = u + 1;
  }
  size_occupations(p);
  setup::List_Magnetic_Atom_Tables(p);
  const std::vector<std::string> expected = {
      "",
      " => Initial parameters ==>",
      " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ",
      " Mn1    MN3       1   2    0.10000   0.20000   0.30000   0.50000   1.00000   3   2    2",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00",
      "                Mag Par    1.00000   2.00000   3.00000   0.00000   0.00000   0.00000   0.00000",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00",
      "                 depla:    0.01000   0.01100   0.01200   0.01300   0.01400   0.01500   0.01600   1   2",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00",
      "                 depla:    0.02000   0.02100   0.02200   0.02300   0.02400   0.02500   0.02600   2   3",
      "                 Codes:       0.00      0.00      0.00      0.00      0.00      0.00      0.00",
  };
  EXPECT_EQ(unit_lines(7), expected);
}

// What the structure factors cannot hold is refused at set-up, naming the
// phase (and the atom).
TEST_F(MagneticAtomTables, PhasesTheKernelsCannotHoldAreRefused) {
  struct Case {
    int ops, nbas, mag, sets_before;
    const char* what;
  };
  // Each case lies just one above a limit: 385 operators against 384, 13 basis functions against
  // 12, and set 8 + 2 = 10 against 9.
  const Case cases[] = {
      {385, 0, 1, 0, "its group has 385 operators, more than the 384 the structure factors hold"},
      {0, 13, 1, 0, "N_Bas = 13 basis functions, at most 12 are held"},
      {0, 2, 2, 8, "atom Fe1: Mag =   2 is representation set 10 of the job, at most 9 are held"},
  };
  for (const auto& c : cases) {
    reset_phases();
    int p = 1;
    // The representation sets are counted over the whole job. A first phase without atoms uses up
    // eight of them, so that Mag 2 in the second phase becomes set 10.
    if (c.sets_before > 0) {
      add_phase("P 1", {4, 4, 4, 90, 90, 90}, {}, 1);
      tables::Phase_Tables(1).Isy = -2;
      tables::Phase_Symmetry_Tables(1).MagMat = c.sets_before;
      p = 2;
    }
    add_phase("P 1", {4, 4, 4, 90, 90, 90}, {{"Fe1", "MFE3", 0, 0, 0, 0, 1, 1}}, c.ops > 0 ? 10 : 1);
    auto& ph = tables::Phase_Tables(p);
    // Atom_Tables is indexed over all phases; the phase's first atom sits one past its offset.
    tables::Atom_Tables(setup::First_Atom_Offset(p) + 1).Mag = c.mag;
    if (c.ops > 0) {
      // With Isy 2 the operator count comes from the phase's magnetic group. Only its Multiplicity
      // is filled in, which is enough to trigger the refusal.
      ph.Isy = 2;
      magnetic::Magnetic_Space_Group_Type g;
      g.Multiplicity = c.ops;
      tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)] = g;
    } else {
      ph.Isy = -2;
      tables::Phase_Symmetry_Tables(p).N_Bas = c.nbas;
      // Two sets in the phase keep Mag 1 and 2 within its own range, so the refusal is about N_Bas
      // or the job-wide count and not about an unknown set.
      tables::Phase_Symmetry_Tables(p).MagMat = 2;
    }
    const std::string box = stop_text([&] { setup::Check_Phase_Atoms(p); });
    // Drops the oversized group before the next case, which may use the same phase number.
    tables::Phase_Magnetic_Groups[static_cast<std::size_t>(p)].reset();
    EXPECT_NE(box.find(" => Phase  " + std::to_string(p)), std::string::npos) << box;
    EXPECT_NE(box.find(c.what), std::string::npos) << box;
  }
}
