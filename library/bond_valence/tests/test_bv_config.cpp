// Configurations, pair parameters, the sum report and the cost functions.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "library/bond_valence/bond_valence.h"
#include "library/geometry/coordination.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/chem_tables.h"
#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"

// A counting allocator: the cost functions must not allocate per call.
#include "cmake/heap_request_counter.h"

using namespace qv;
using namespace qv::bond_valence;

namespace {

// The record is initialised first and then overwritten, so fields not set here keep the initial
// values. Mult defaults to 1 instead of the record's own 0, because a zero multiplicity is refused
// once a general multiplicity is given.
atoms::Atom_Site_Type atom(const char* label, const char* sym, float charge, int mult = 1, float occ = 1.0f) {
  atoms::Atom_Site_Type a;
  atoms::Init_Atom_Record(a);
  a.Label = label;
  a.Chem_Symbol = sym;
  a.Charge = charge;
  a.Mult = mult;
  a.Occ = occ;
  return a;
}

// The result holds atoms but no species yet. Set_Config_Species has to run on it before
// parameters, sums or costs, since those work from the species number in Index[0].
BV_Config_Type config_of(std::initializer_list<atoms::Atom_Site_Type> list) {
  BV_Config_Type c;
  Allocate_BV_Config(static_cast<int>(list.size()), c);
  int i = 0;
  for (const auto& a : list) c.Atoms[static_cast<std::size_t>(i++)] = a;
  return c;
}

// Coordination tables from (atom, neighbour, distance, sigma) rows.
struct Bond {
  // Atom numbers count from 1. A row describes the bond as seen from atom i alone, so a contact
  // that both atoms should feel needs a second row with i and k exchanged.
  int i, k;
  float d, sd;
};
// Replaces the global coordination tables that Calc_BVS and the cost functions read, so a later
// call discards the earlier neighbours. An atom may have at most 12 rows, the size allocated
// below, and atoms without a row end with coordination number 0.
void set_neighbours(int n_atoms, std::initializer_list<Bond> bonds) {
  auto& t = geometry::Coordination_Tables;
  t.Coord_Atoms = n_atoms;
  t.Max_Coordination = 12;
  t.Coordination_Number.assign(static_cast<std::size_t>(n_atoms), 0);
  t.Neighbour_Index.allocate(12, n_atoms, 0);
  t.Neighbour_Distance.allocate(12, n_atoms, 0.0f);
  t.Neighbour_Distance_Sigma.allocate(12, n_atoms, 0.0f);
  for (const Bond& b : bonds) {
    // The counter is raised before use, giving neighbour slots that start at 1 to match the table
    // indices, while the counter vector itself starts at 0. The third row for atom 1 raises
    // element 0 to 3 and fills slot (3, 1).
    const int j = ++t.Coordination_Number[static_cast<std::size_t>(b.i - 1)];
    t.Neighbour_Index(j, b.i) = b.k;
    t.Neighbour_Distance(j, b.i) = b.d;
    t.Neighbour_Distance_Sigma(j, b.i) = b.sd;
  }
}

// A file that cannot be opened gives an empty string, not an error.
std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(BVConfig, SpeciesCountsOrderAndIndices) {
  Reset_BV_Error();
  BV_Config_Type c = config_of({atom("Fe1", "Fe", 3.0f), atom("O1", "O", -2.0f), atom("Fe2", "Fe", 2.6f)});
  Set_Config_Species(c);
  ASSERT_FALSE(BV_Error_State.flag);
  EXPECT_EQ(c.Num_Species, 2);
  EXPECT_EQ(c.Num_Cations, 1);
  EXPECT_EQ(c.Num_Anions, 1);
  EXPECT_EQ(c.Species[0].view(), "FE+3");
  // Names have a fixed width, so a one-letter symbol leaves a trailing blank that the comparison
  // must include.
  EXPECT_EQ(c.Species[1].view(), "O-2 ");
  EXPECT_EQ(c.Atoms[0].Index[0], 1);
  EXPECT_EQ(c.Atoms[1].Index[0], 2);
  EXPECT_EQ(c.Atoms[2].Index[0], 1);
  EXPECT_FLOAT_EQ(c.Species_Radius[1], 1.40f);

  // The input is deliberately out of order and in mixed case. Symbols are put in upper case and
  // each charge group is sorted by name: BA, CA, TI, then F, O. The charge -2.5 rounds away from
  // zero to -3.
  BV_Config_Type d = config_of({atom("Ti", "Ti", 4), atom("Ba", "BA", 2), atom("Ca", "ca", 2), atom("F", "F", -1),
                                atom("O", "O", -2.5f)});
  Set_Config_Species(d);
  ASSERT_EQ(d.Num_Species, 5);
  const char* want[] = {"BA+2", "CA+2", "TI+4", "F-1 ", "O-3 "};
  for (int s = 0; s < 5; ++s) EXPECT_EQ(d.Species[static_cast<std::size_t>(s)].view(), want[s]);
  EXPECT_FLOAT_EQ(d.Species_Radius[3], 1.19f);
  EXPECT_EQ(d.Species_Radius[4], 0.0f);  // not one of the 14 anions: no radius

  BV_Config_Type e = config_of({atom("Fe6", "Fe", 6), atom("O", "O", -2)});
  Set_Config_Species(e);
  EXPECT_FLOAT_EQ(e.Species_Radius[0], 0.8f);  // no ionic radius for Fe6+

  // A configuration without atoms is a valid input and leaves the species count at 0.
  BV_Config_Type empty;
  Set_Config_Species(empty);
  EXPECT_EQ(empty.Num_Species, 0);
}

// With a general multiplicity M the site occupancy is Occ x M / Mult, kept in Free_Var[0]. Atom A
// has 0.5 x 8 / 4 = 1, and N_Atoms_UCell adds Mult times site occupancy: 4 x 1 + 8 x 1 = 12.
TEST(BVConfig, SiteOccupancies) {
  // The option takes a pointer, with null meaning that no multiplicity is given, so the value
  // needs a named variable.
  const int m8 = 8;
  BV_Config_Type c = config_of({atom("A", "Fe", 3, 4, 0.5f), atom("B", "O", -2, 8, 1.0f)});
  Set_Config_Species(c, {.general_multiplicity = &m8});
  EXPECT_FLOAT_EQ(c.Atoms[0].Free_Var[0], 1.0f);
  EXPECT_FLOAT_EQ(c.Atoms[1].Free_Var[0], 1.0f);
  EXPECT_FLOAT_EQ(c.N_Atoms_UCell, 12.0f);
  // Atom 1 half occupied: the others keep their own site occupancy.
  BV_Config_Type h = config_of({atom("A", "Fe", 3, 8, 0.5f), atom("B", "O", -2, 8, 1.0f)});
  // Here 0.5 x 8 / 8 = 0.5 shows a site that really is half filled, and the cell holds 8 x 0.5 + 8
  // x 1 = 12 atoms.
  Set_Config_Species(h, {.general_multiplicity = &m8});
  EXPECT_FLOAT_EQ(h.Atoms[0].Free_Var[0], 0.5f);
  EXPECT_FLOAT_EQ(h.Atoms[1].Free_Var[0], 1.0f);
  EXPECT_FLOAT_EQ(h.N_Atoms_UCell, 12.0f);
  // Normalising divides by the first atom's occupancy: 0.5 / 0.5 = 1 and 1 / 0.5 = 2. Values above
  // 1 are therefore legitimate in this mode.
  Set_Config_Species(h, {.general_multiplicity = &m8, .normalise_to_first = true});
  EXPECT_FLOAT_EQ(h.Atoms[0].Free_Var[0], 1.0f);
  EXPECT_FLOAT_EQ(h.Atoms[1].Free_Var[0], 2.0f);
  // Without a general multiplicity: the plain occupancies.
  BV_Config_Type p = config_of({atom("A", "Fe", 3, 4, 0.5f), atom("B", "O", -2, 6, 1.0f)});
  // Occ is used unscaled, so the cell count is 4 x 0.5 + 6 x 1 = 8.
  Set_Config_Species(p);
  EXPECT_FLOAT_EQ(p.N_Atoms_UCell, 8.0f);
  // Multiplicity 0 (the record default) is refused, naming the atom.
  Reset_BV_Error();
  BV_Config_Type z = config_of({atom("Fe1", "Fe", 3, 0, 1.0f)});
  // Mult is the divisor of the conversion, which is why zero has to be caught before the
  // occupancies are formed.
  Set_Config_Species(z, {.general_multiplicity = &m8});
  EXPECT_TRUE(BV_Error_State.flag);
  EXPECT_NE(BV_Error_State.message.view().find("Fe1"), std::string_view::npos);
}

TEST(BVConfig, SpeciesErrors) {
  Reset_BV_Error();
  // A charge of 0.4 rounds to 0, which leaves X1 without a sign to build a species name from. Fe1
  // comes first and is acceptable, so the message has to pick out the second atom.
  BV_Config_Type c = config_of({atom("Fe1", "Fe", 3), atom("X1", "Na", 0.4f)});
  Set_Config_Species(c);
  ASSERT_TRUE(BV_Error_State.flag);
  EXPECT_EQ(BV_Error_State.message.trimmed(), " The Atom X1                  has not charge");
  Reset_BV_Error();
  // A charge of two digits is refused; the species names in these tests carry a sign and a single
  // digit.
  BV_Config_Type big = config_of({atom("U1", "U", 10)});
  Set_Config_Species(big);
  EXPECT_TRUE(BV_Error_State.flag);
  Reset_BV_Error();
  BV_Config_Type many;
  // All 51 symbols differ and share the charge +1, so each atom needs a species of its own. The
  // message must name SM, the last one, which shows that the first 50 fitted.
  Allocate_BV_Config(51, many);
  const char* syms[] = {"H", "LI", "BE", "B", "C", "N", "NA", "MG", "AL", "SI", "P", "S", "K", "CA", "SC", "TI",
                        "V", "CR", "MN", "FE", "CO", "NI", "CU", "ZN", "GA", "GE", "AS", "SE", "RB", "SR", "Y",
                        "ZR", "NB", "MO", "TC", "RU", "RH", "PD", "AG", "CD", "IN", "SN", "SB", "TE", "CS", "BA",
                        "LA", "CE", "PR", "ND", "SM"};
  for (int i = 0; i < 51; ++i) many.Atoms[static_cast<std::size_t>(i)] = atom(syms[i], syms[i], 1);
  Set_Config_Species(many);
  ASSERT_TRUE(BV_Error_State.flag);
  EXPECT_NE(BV_Error_State.message.view().find("SM"), std::string_view::npos);
}

// Pair tables are indexed by species number, not by atom number. O1 is atom 2 but species 3,
// because F-1 sorts before O-2, so FE+3/O-2 is the pair (1, 3). Both index orders must give the
// same values.
TEST(BVConfig, PairParameters) {
  Reset_BV_Error();
  BV_Config_Type c = config_of({atom("Fe1", "Fe", 3), atom("O1", "O", -2), atom("F1", "F", -1)});
  Set_Config_Species(c);
  Set_Config_BV_Params(c);
  ASSERT_FALSE(BV_Error_State.flag);
  EXPECT_FLOAT_EQ(BV_Pair_D0(1, 3), 1.759f);  // FE+3 / O-2 (anions sorted: F-1, O-2)
  EXPECT_FLOAT_EQ(BV_Pair_D0(3, 1), 1.759f);
  EXPECT_FLOAT_EQ(BV_Pair_B0(1, 3), 0.37f);
  EXPECT_EQ(BV_Pair_Refnum(3, 1), 1);
  // Pairs that are not cation with anion keep D0 = 0, while B0 holds the default 0.37. A test for
  // missing parameters therefore has to look at D0, not at B0.
  EXPECT_EQ(BV_Pair_D0(1, 1), 0.0f);
  EXPECT_FLOAT_EQ(BV_Pair_B0(2, 2), 0.37f);
  // The large source table is released once the pair values have been copied out.
  EXPECT_FALSE(BV_Param_Table.allocated());
  // Softness: FE+3/O-2 from the softness table; FE+3/F-1, which it lacks,
  // falls back to the ordinary table.
  Set_Config_BV_Params(c, nullptr, true);
  // The second call overwrites the pair tables of the first: the same pair moves from 1.759 / 0.37
  // to 1.7084 / 0.42, and the reference number tells which table supplied it.
  EXPECT_FLOAT_EQ(BV_Pair_D0(1, 3), 1.7084f);
  EXPECT_FLOAT_EQ(BV_Pair_B0(1, 3), 0.42f);
  EXPECT_EQ(BV_Pair_Refnum(1, 3), 33);
  EXPECT_FLOAT_EQ(BV_Pair_D0(1, 2), 1.679f);
  EXPECT_EQ(BV_Pair_Refnum(1, 2), 1);
  // A pair no table holds is flagged in the pair listing.
  BV_Config_Type n = config_of({atom("Ag1", "Ag", 1), atom("N1", "N", -3)});
  // Both ions have radii and are accepted as species, so what is missing is the pair alone. It is
  // listed with d0 = 0.000 and the default B0.
  Set_Config_Species(n);
  Set_Config_BV_Params(n);
  EXPECT_FALSE(BV_Pair_Has_Params(1, 2));
  std::vector<std::string> lines;
  // With a null unit the text goes to the vector alone, one element per line.
  Write_BV_Pair_Listing(n, nullptr, &lines);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "   Type  1: AG+1 with type  2: N-3  d0= 0.000    B0= 0.370   => Reference: Unknown");
  EXPECT_NE(lines[1].find("Warning"), std::string::npos);
  EXPECT_EQ(lines[2], "   Cation (Eff. radius): AG+1( 1.260)      Anion  (Eff. radius): N-3 ( 1.710)");
}

TEST(BVConfig, PairParameterErrorsAndUserLines) {
  Reset_BV_Error();
  BV_Config_Type none;
  // Species must be set first; an empty species list is an error here, although Set_Config_Species
  // itself accepts a configuration without atoms.
  Set_Config_BV_Params(none);
  EXPECT_EQ(BV_Error_State.message.trimmed(), " The number of different species is zero, tables cannot be set");
  Reset_BV_Error();
  // Lookup uses the whole name including the charge, so chlorine with charge -2 is unknown even
  // though the element is a common anion.
  BV_Config_Type cl = config_of({atom("Fe1", "Fe", 3), atom("Cl1", "Cl", -2)});
  Set_Config_Species(cl);
  Set_Config_BV_Params(cl);
  EXPECT_EQ(BV_Error_State.message.trimmed(), " Anion not found on the internal list: CL-2");
  Reset_BV_Error();
  // ES+2 becomes species 1, F-1 species 2 and O-2 species 3. The same configuration is first
  // refused and then accepted once user lines supply its pairs.
  BV_Config_Type xx = config_of({atom("Xx1", "Es", 2), atom("O1", "O", -2), atom("F1", "F", -1)});
  Set_Config_Species(xx);
  Set_Config_BV_Params(xx);
  EXPECT_EQ(BV_Error_State.message.trimmed(), " Cation not found on the internal list: ES+2");
  Reset_BV_Error();
  // The lines cover three allowances: an empty line is skipped, case does not matter, and B0 may
  // be left out.
  const std::vector<std::string> ok{"", "es+2 o-2 1.759 0.37", "ES+2 F-1 1.5"};
  Set_Config_BV_Params(xx, &ok);
  ASSERT_FALSE(BV_Error_State.flag);
  EXPECT_FLOAT_EQ(BV_Pair_D0(1, 3), 1.759f);
  EXPECT_FLOAT_EQ(BV_Pair_D0(3, 1), 1.759f);
  EXPECT_FLOAT_EQ(BV_Pair_B0(3, 1), 0.37f);
  // Reference number 0 marks values that came from the user and not from a literature table.
  EXPECT_EQ(BV_Pair_Refnum(1, 3), 0);
  EXPECT_FLOAT_EQ(BV_Pair_D0(1, 2), 1.5f);
  EXPECT_FLOAT_EQ(BV_Pair_B0(1, 2), 0.37f);  // three words: the default B0
  struct Case {
    const char* line;
    const char* message;
  };
  // One case each for two anions with no cation, a line without any value, and an anion that the
  // configuration does not contain.
  const Case bad[] = {{"O-2 F-1 1.2 0.37", "One of the given cations is not found in the atom list"},
                      {"ES+2 O-2", "Cation-Anion D0,b parameters must be provided"},
                      {"ES+2 CL-1 1.2", "The given Cation or Anion cannot be found in the atom list"}};
  for (const Case& b : bad) {
    // The error state is global, so it is cleared for each line; otherwise a line that raised
    // nothing could be judged by the previous message.
    Reset_BV_Error();
    Set_User_BV_Params(xx, {b.line});
    EXPECT_EQ(BV_Error_State.message.trimmed(), b.message) << b.line;
  }
  Reset_BV_Error();
  // The number is parsed before anything is stored, so a word that is not a number leaves the pair
  // at its earlier 1.759.
  Set_User_BV_Params(xx, {"ES+2 O-2 abc 0.37"});
  EXPECT_TRUE(BV_Error_State.flag);
  EXPECT_FLOAT_EQ(BV_Pair_D0(1, 3), 1.759f);  // unchanged
}

// Fe+3 with six O-2 at 2.000(1): the hand-derived case.
TEST(BVSums, HandCaseListingAndSummary) {
  // Each bond has s = exp((1.759 - 2.0) / 0.37) = 0.521, and six of them sum to 3.128, which is
  // 0.128 or 4.268 % above the charge 3. The predicted distance inverts the formula for 3 / 6 =
  // 0.5: 1.759 - 0.37 ln 0.5 = 2.0155.
  Reset_BV_Error();
  // Multiplicity 3 for O balances the bonds: one Fe with six contacts against three O with two
  // each.
  BV_Config_Type c = config_of({atom("Fe1", "Fe", 3), atom("O1", "O", -2, 3)});
  Set_Config_Species(c);
  Set_Config_BV_Params(c);
  // The sigma 0.001 leads to three printed errors: 0.521 x 0.001 / 0.37 = 0.0014 per bond, that
  // times the root of 6 = 0.003 for the sum, and 0.001 over the root of 6 = 0.0004 for the average
  // distance.
  set_neighbours(2, {{1, 2, 2.0f, 0.001f}, {1, 2, 2.0f, 0.001f}, {1, 2, 2.0f, 0.001f}, {1, 2, 2.0f, 0.001f},
                     {1, 2, 2.0f, 0.001f}, {1, 2, 2.0f, 0.001f}, {2, 1, 2.0f, 0.001f}, {2, 1, 2.0f, 0.001f}});
  const int unit = 77;
  const std::string code = "hand";
  BVS_Indices gi;
  // The code string sets the name of the summary file, here hand_sum.bvs, which is compared with
  // the stored copy at the end.
  const std::string out = runtime_test::Unit_Output(unit, [&] { Calc_BVS(c, &unit, nullptr, nullptr, &code, &gi); });
  ASSERT_FALSE(BV_Error_State.flag) << BV_Error_State.message.trimmed();
  for (const char* want :
       {" (Fe1 )-(O1  ) :  2.0000(  10)   0.521(  1)\n", " Coordination number:     6      Eff.Coor. number:  6.00",
        " Average distance  :  2.0000(   4)  Distortion:     0.000 xE-04\n",
        " Predicted distance:  2.0155        Single bond-valence S= 0.500\n",
        "                                         Sums:    3.128(  3)\n",
        " Deviation from the Valence Sum Rule (r1,%dev):   0.128   4.268\n",
        " Deviation from the Equal Valence Rule    (r2):   0.000\n",
        "   Type  1: FE+3 with type  2: O-2  d0= 1.759    B0= 0.370   => Reference: Brown and Altermatt"}) {
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  }
  // O: two bonds, V = 1.042; indices over Fe (mult 1) and O (mult 3).
  const float r1fe = 6 * std::exp(-0.241f / 0.37f) - 3, r1o = 2 * std::exp(-0.241f / 0.37f) - 2;
  // GII_Old is a root mean square over the listed atoms without multiplicities. The deviations
  // 0.128 and -0.957 give about 68.3.
  EXPECT_NEAR(gi.GII_Old, 100 * std::sqrt((r1fe * r1fe + r1o * r1o) / 2), 1e-3);
  // GII_a is a mean absolute deviation weighted by multiplicity. With bond valence s the sum is
  // (6s - 3) + 3(2 - 2s) = 3, so the index is 100 x 3 / 4 = 75.
  EXPECT_NEAR(gi.GII_a, 100 * (std::fabs(r1fe) + 3 * std::fabs(r1o)) / 4, 1e-3);
  const std::string golden = slurp(std::string(QV_TEST_DATA_DIR) + "/hand_sum.bvs");
  EXPECT_EQ(slurp("hand_sum.bvs"), golden);
}

TEST(BVSums, NonCoordinatedZeroOccupancyAndBadInput) {
  Reset_BV_Error();
  BV_Config_Type c = config_of({atom("Fe1", "Fe", 3), atom("O1", "O", -2, 1, 0.0f), atom("Na1", "Na", 1)});
  Set_Config_Species(c);
  Set_Config_BV_Params(c);
  // Only Fe1 gets a neighbour, and that neighbour has occupancy 0. O1 and Na1 have none, so
  // averages over zero bonds must be skipped with a warning instead of printing NaN or Inf.
  set_neighbours(3, {{1, 2, 2.0f, 0.0f}});
  const int unit = 78;
  const std::string out = runtime_test::Unit_Output(unit, [&] { Calc_BVS(c, &unit); });
  EXPECT_FALSE(BV_Error_State.flag);
  EXPECT_NE(out.find(" => Warning!! atom: O1                   is non-coordinated"), std::string::npos);
  EXPECT_NE(out.find("occupancy 0"), std::string::npos);
  EXPECT_EQ(out.find("NaN"), std::string::npos);
  EXPECT_EQ(out.find("Inf"), std::string::npos);
  // No occupied site: indices 0.00 with a warning.
  BV_Config_Type z = config_of({atom("Fe1", "Fe", 3, 1, 0.0f), atom("O1", "O", -2, 1, 0.0f)});
  // With both occupancies 0 the atom count of the cell is 0. It is the divisor of the indices, so
  // they are set to 0 and a warning is printed.
  Set_Config_Species(z);
  Set_Config_BV_Params(z);
  set_neighbours(2, {{1, 2, 2.0f, 0.0f}, {2, 1, 2.0f, 0.0f}});
  BVS_Indices gi;
  const std::string zo = runtime_test::Unit_Output(unit, [&] { Calc_BVS(z, &unit, nullptr, nullptr, nullptr, &gi); });
  EXPECT_EQ(gi.GII_a, 0.0f);
  EXPECT_NE(zo.find("N_Atoms_UCell is 0"), std::string::npos);
  // Without a code string the summary goes to summary.bvs.
  EXPECT_NE(slurp("summary.bvs").find("/N_Atoms_UCell =   0.00 /100"), std::string::npos);
  // A neighbour without species index is refused.
  z.Atoms[1].Index[0] = 0;
  // Species numbers start at 1, so 0 means that none was assigned and cannot be used to address
  // the pair tables.
  Calc_BVS(z);
  EXPECT_TRUE(BV_Error_State.flag);
  // An unwritable summary file.
  z.Atoms[1].Index[0] = 2;
  // The index was restored so that this call gets as far as opening the file. The error state is
  // not cleared in between, so the new message has to replace the one left by the refusal.
  const std::string code = "/nonexistent-dir/x";
  Calc_BVS(z, nullptr, nullptr, nullptr, &code);
  EXPECT_EQ(BV_Error_State.message.trimmed(), "Error opening the file: /nonexistent-dir/x_sum.bvs");
}

TEST(BVSums, BondValence) {
  float s = 0, ss = 0;
  // The error follows from the derivative of the exponential: s x sigma / b = 0.521 x 0.001 /
  // 0.37, about 0.0014.
  Calc_Bond_Valence(1.759f, 0.37f, 2.0f, 0.001f, s, ss);
  EXPECT_NEAR(s, std::exp(-0.241 / 0.37), 1e-6);
  EXPECT_NEAR(ss, s * 0.001 / 0.37, 1e-9);
}

TEST(BVCosts, DeviationsRepulsionAndLimits) {
  Reset_BV_Error();
  // The charge -1.4 gives species CL-1 for the lookup, but the deviation is taken from the
  // unrounded 1.4.
  BV_Config_Type c = config_of({atom("Na1", "Na", 1.0f), atom("Cl1", "Cl", -1.4f)});
  Set_Config_Species(c);
  Set_Config_BV_Params(c);
  // D0 is chosen so that a bond of 2.0 has valence exactly 1.1. Both index orders are written
  // because each atom reads the pair from its own side.
  BV_Pair_D0(1, 2) = BV_Pair_D0(2, 1) = 2.0f + 0.37f * std::log(1.1f);
  BV_Pair_B0(1, 2) = BV_Pair_B0(2, 1) = 0.37f;
  set_neighbours(2, {{1, 2, 2.0f, 0.0f}, {2, 1, 2.0f, 0.0f}});
  // The repulsion starts at -1 so that the check for 0 proves it was written.
  float cost = 0, rep = -1;
  // The last argument selects the root mean square. The deviations are 1.1 - 1.0 = 0.1 and 1.1 -
  // 1.4 = -0.3, giving 100 x sqrt((0.01 + 0.09) / 2) = 22.36.
  Calc_BVS_Cost(c, cost, &rep, true);
  EXPECT_NEAR(cost, 22.36f, 0.01f);
  EXPECT_EQ(rep, 0.0f);
  Calc_BVS_Cost(c, cost);
  // The default is the mean absolute deviation: 100 x (0.1 + 0.3) / 2 = 20.
  EXPECT_NEAR(cost, 20.0f, 1e-4f);
  EXPECT_FLOAT_EQ(c.Atoms[0].Free_Var[2], 1.0f);
  // No allocation per call.
  const long before = qv_test::Heap_Requests.load();
  // Both functions run in the counted section, and Calc_BVS_Cost has already run before it, so a
  // one-time allocation on its first use would not be counted.
  for (int k = 0; k < 100; ++k) {
    Calc_BVS_Cost(c, cost, &rep, true);
    Calc_BVS_Cost_Repulsion(c, cost, rep);
  }
  EXPECT_EQ(qv_test::Heap_Requests.load(), before);
  // An excluded atom changes neither sum of Calc_BVS_Cost.
  c.Atoms[1].Free_Var[4] = 1.0f;
  // A non-zero Free_Var[4] marks the atom as excluded. Its 0.3 leaves the sum but the divisor
  // stays 2, so the cost is 100 x 0.1 / 2 = 5.
  Calc_BVS_Cost(c, cost);
  EXPECT_NEAR(cost, 100.0f * 0.1f / 2.0f, 1e-4f);
  // This variant does not look at the exclusion mark, so the cost is back at 20.
  Calc_BVS_Cost_Repulsion(c, cost, rep);
  EXPECT_NEAR(cost, 20.0f, 1e-4f);
  c.Atoms[1].Free_Var[4] = 0.0f;
  // Bond limit: a counter-ion exactly at R (1 + del) counts; just beyond does not.
  const float r = c.Species_Radius[0] + c.Species_Radius[1];
  // The limit is 1.2 times the sum of the two radii. Atom 2 has no row now, so Free_Var[2] of atom
  // 1 is the value to watch.
  set_neighbours(2, {{1, 2, r * 1.2f, 0.0f}});
  Calc_BVS_Cost(c, cost);
  EXPECT_GT(c.Atoms[0].Free_Var[2], 0.5f);
  // The next float above the limit is the smallest possible excess. With the bond dropped both
  // valence sums are 0, and the cost is 100 x (1.0 + 1.4) / 2 = 120.
  set_neighbours(2, {{1, 2, std::nextafter(r * 1.2f, 10.0f), 0.0f}});
  Calc_BVS_Cost(c, cost);
  EXPECT_EQ(c.Atoms[0].Free_Var[2], 0.0f);
  EXPECT_NEAR(cost, 100.0f * (1.0f + 1.4f) / 2.0f, 1e-3f);
}

TEST(BVCosts, LikeChargeRepulsion) {
  BV_Config_Type c = config_of({atom("Na1", "Na", 1.0f), atom("Na2", "Na", 1.0f)});
  Set_Config_Species(c);
  Set_Config_BV_Params(c);
  const float r = 2 * c.Species_Radius[0];
  // At 0.8 of the radius sum each of the two rows adds exactly 1 to the repulsion of
  // Calc_BVS_Cost, hence the expected 2.
  const float d = 0.8f * r;
  set_neighbours(2, {{1, 2, d, 0.0f}, {2, 1, d, 0.0f}});
  float cost = 0, rep = 0;
  Calc_BVS_Cost(c, cost, &rep);
  EXPECT_NEAR(rep, 2.0f, 1e-4f);
  Calc_BVS_Cost_Repulsion(c, cost, rep);
  // This variant adds (r / d)^18 plus a Coulomb term 1 / d for each row; 1.25^18 is about 55.5.
  // The tolerance is relative because the high power magnifies rounding in d.
  EXPECT_NEAR(rep, 2 * (std::pow(1.25f, 18.0f) + 1.0f / d), 2e-5f * rep);
  // No occupied site: cost 0, no NaN.
  c.N_Atoms_UCell = 0.0f;
  // The count is forced to 0 by hand, which exercises the guard on the divisor without rebuilding
  // the configuration.
  Calc_BVS_Cost(c, cost);
  EXPECT_EQ(cost, 0.0f);
}

// Sums, instability indices and costs of perturbed ZrO2 and Fe2O3 against
// tests/data/gen_bvs_reference.py, the neighbours found by the geometry
// module's coordination search.
TEST(BVSums, ReferenceStructures) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/bvs_reference.txt");
  std::string line;
  // The first line of the file is a header and is dropped.
  std::getline(in, line);
  int cases = 0;
  // A case is one line starting with the word case, followed by n atom lines read inside the loop
  // body. The tag check stops the test if the two ever get out of step.
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string tag, name, group;
    float a, b, c, al, be, ga;
    int n;
    double gii_a, gii_b, gii_c;
    w >> tag >> name >> a >> b >> c >> al >> be >> ga >> group >> n >> gii_a >> gii_b >> gii_c;
    ASSERT_EQ(tag, "case");
    // The group symbol is stored with underscores for blanks so that it can be read as a single
    // word; a trailing :H is cut off before the group is set.
    for (char& ch : group) ch = ch == '_' ? ' ' : ch;
    if (group.size() > 2 && group.substr(group.size() - 2) == ":H") group.resize(group.size() - 2);
    symmetry::SpaceGroup_Type sg;
    symmetry::Set_SpaceGroup(group, sg);
    cell::Cell_Type cell;
    cell::Set_Cell_Params({a, b, c}, {al, be, ga}, cell);
    atoms::Atom_Site_List_Type list;
    atoms::Allocate_Atom_List(n, list);
    std::vector<double> v_ref(static_cast<std::size_t>(n)), e_ref(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::getline(in, line);
      std::istringstream r(line);
      std::string lab, el;
      float q, x, y, z;
      int mult;
      r >> lab >> el >> q >> x >> y >> z >> mult >> v_ref[static_cast<std::size_t>(i)] >>
          e_ref[static_cast<std::size_t>(i)];
      // Occupancy in the structure-file convention: site occupancy x Mult / M.
      list.Atoms[static_cast<std::size_t>(i)] =
          atom(lab.c_str(), el.c_str(), q, mult, static_cast<float>(mult) / static_cast<float>(sg.Multiplicity));
      list.Atoms[static_cast<std::size_t>(i)].X = {x, y, z};
    }
    int maxc = 0;
    // The allocation returns the largest coordination in maxc, which the search needs next. Both
    // calls use the same 3.2 cut-off, since the tables are sized for it.
    geometry::Allocate_Coordination_Tables(list, sg.Multiplicity, 3.2f, maxc);
    geometry::Set_Coordination_Table(maxc, 3.2f, cell, sg, list);
    BV_Config_Type cfg;
    Allocate_BV_Config(n, cfg);
    for (int i = 0; i < n; ++i) cfg.Atoms[static_cast<std::size_t>(i)] = list.Atoms[static_cast<std::size_t>(i)];
    const int m = sg.Multiplicity;
    Reset_BV_Error();
    // The general multiplicity undoes the scaling of the occupancies above: (Mult / M) x M / Mult
    // = 1 for these fully occupied sites.
    Set_Config_Species(cfg, {.general_multiplicity = &m});
    Set_Config_BV_Params(cfg);
    const std::string code = "ref_" + name;
    const int unit = 79;
    // The listing is kept in memory because the summary file and the indices are what is checked.
    // The unit is closed again before the next case reuses its number.
    runtime::Connect_Unit_To_Memory(unit);
    BVS_Indices gi;
    Calc_BVS(cfg, &unit, nullptr, nullptr, &code, &gi);
    runtime::Close_Unit(unit);
    ASSERT_FALSE(BV_Error_State.flag) << name << BV_Error_State.message.trimmed();
    EXPECT_NEAR(gi.GII_a, gii_a, 1e-3) << name;
    EXPECT_NEAR(gi.GII_b, gii_b, 1e-3) << name;
    EXPECT_NEAR(gi.GII_c, gii_c, 1e-3) << name;
    // Per atom: the summary lines (V to three decimals) and the cost's E.
    std::istringstream sum(slurp(code + "_sum.bvs"));
    // Three heading lines precede the atom lines.
    std::getline(sum, line);
    std::getline(sum, line);
    std::getline(sum, line);
    for (int i = 0; i < n; ++i) {
      std::getline(sum, line);
      // The valence is cut out by counting from the end of the line, 12 characters before the last
      // 5, so the text in front of it does not matter.
      const double v = std::stod(line.substr(line.size() - 17, 12));
      // Three printed decimals can be off by 0.0005, and the tolerance adds a little for single
      // precision.
      EXPECT_NEAR(v, v_ref[static_cast<std::size_t>(i)], 5.1e-4) << name << " " << line;
    }
    float cost = 0;
    Calc_BVS_Cost(cfg, cost);
    // The costs must agree with the indices of the full report: the default with GII_a, the root
    // mean square with GII_c.
    EXPECT_NEAR(cost, gii_a, 1e-3) << name;
    Calc_BVS_Cost(cfg, cost, nullptr, true);
    EXPECT_NEAR(cost, gii_c, 1e-3) << name;
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(cfg.Atoms[static_cast<std::size_t>(i)].Free_Var[2], e_ref[static_cast<std::size_t>(i)]) << name << i;
    }
    ++cases;
  }
  // A missing or shortened reference file would otherwise end the loop early and pass without
  // checking anything.
  EXPECT_EQ(cases, 4);
}
