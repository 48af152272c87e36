// Cell content, ATZ and density of a phase against periodictable masses and
// cctbx volumes, and the listing cases of the occupation convention.
#include <cmath>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "platform/runtime/edit_format.h"
#include "library/structure/chem_tables.h"
#include "refinement/setup/cell_content.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/setup/tests/phase_support.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using phase_test::Atom;

namespace {

// Runs the phase set-up on small crystal structures and checks the atom masses, ATZ, density and
// cell content it produces. A test puts a phase in the tables with add_phase and passes its number
// to run, which computes the phase and returns the text of unit 7. Results are then read from that
// text, from Phase_Tables and from Phase_Setup, all of them global. The tests that loop over cases
// therefore call reset_phases before each new phase.
class CellContent : public phase_test::Phase_Fixture {
 protected:
  // Atom tables and cell content of phase p; the output listing.
  std::string run(int p) {
    // Set_Phase_Data has to come first, because the occupancy listing is made from the atom tables
    // of the phase.
    setup::Set_Phase_Data(p);
    setup::List_Site_Occupancy(p);
    return unit_text(7);
  }
};

// The tolerance scales with the reference b, so the arguments are not interchangeable: with b =
// 200 and tol = 1e-4 a difference of 0.02 still passes. A reference of 0 accepts only an exact 0,
// and a NaN in a gives false.
bool near_rel(double a, double b, double tol) { return std::fabs(a - b) <= tol * std::fabs(b); }

TEST_F(CellContent, MassAtzAndDensityAgreeWithPeriodictableAndCctbx) {
  const auto rows = phase_test::reference_rows("content");
  // Stops here when the reference file gives another number of rows; with no rows the loop below
  // would pass without testing anything.
  ASSERT_EQ(rows.size(), 3u);
  for (const auto& row : rows) {
    reset_phases();
    const auto c = phase_test::numbers(row[3]);
    std::vector<Atom> atoms;
    // Atoms are separated by semicolons and their fields by commas. The 0.5 is a fixed value put
    // between the coordinates and the occupation, so the sixth field f[5] lands in the seventh
    // member, the occupation.
    for (const auto& a : phase_test::split(row[4], ';')) {
      const auto f = phase_test::split(a, ',');
      atoms.push_back({f[0], f[1], std::stof(f[2]), std::stof(f[3]), std::stof(f[4]), 0.5f, std::stof(f[5])});
    }
    const int p = add_phase(row[2], {c[0], c[1], c[2], c[3], c[4], c[5]}, atoms);
    const std::string out = run(p);
    float mass = 0, atz = 0;
    // Called again only to get the cell mass through its reference argument. The atz it returns is
    // not compared; the check below takes the ATZ that run left in Phase_Tables.
    setup::Write_Atom_Masses(p, mass, atz, false);
    const double mass_ref = std::stod(row[5]), atz_ref = std::stod(row[6]), rho_ref = std::stod(row[7]);
    const double vol_ref = std::stod(row[8]);
    EXPECT_TRUE(near_rel(mass, mass_ref, 1e-4)) << row[1] << " " << mass << " " << mass_ref;
    EXPECT_TRUE(near_rel(tables::Phase_Tables(p).ATZ, atz_ref, 1e-4)) << row[1] << " " << tables::Phase_Tables(p).ATZ;
    EXPECT_TRUE(near_rel(tables::Phase_Cell[static_cast<std::size_t>(p)].Volume, vol_ref, 1e-5)) << row[1];
    // 1.66058 turns atomic mass units per cubic angstrom into g/cm3: a cell of mass 100 and volume
    // 100 has a density of 1.66058.
    const double rho = 1.66058 * mass / tables::Phase_Cell[static_cast<std::size_t>(p)].Volume;
    EXPECT_TRUE(near_rel(rho, rho_ref, 1e-4)) << row[1];
    EXPECT_FALSE(near_rel(rho, rho_ref * 1.001, 1e-4));  // the comparison sees a perturbed reference
    // The density is formatted here with the same three decimals, so the listing has to agree with
    // the value computed from mass and volume down to its last printed digit.
    EXPECT_NE(out.find(runtime::Format_Text("(a,f8.3,a)", {" => The density (volumic mass) of the compound is: ",
                                                           static_cast<float>(rho), " g/cm3"})),
              std::string::npos) << out;
  }
}

TEST_F(CellContent, ListingOfAOneAtomPhase) {
  // One Fe on 2a of P 21/c given as a full site: Occ = m/M = 0.5.
  const int p = add_phase("P 21/c", {5.1f, 6.2f, 7.3f, 90, 101.5f, 90}, {{"Fe1", "FE", 0, 0, 0, 0.3f, 0.5f}});
  const std::string out = run(p);
  const float w = chem_tables::Find_Atomic_Weight("FE");
  // The general position of P 21/c has multiplicity 4, so an occupation of 0.5 gives 0.5 x 4 = 2
  // Fe per cell and an ATZ of twice the atomic weight. The site itself is full, hence 100 %.
  const std::string expected =
      "\n => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED \n"
      "    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION\n"
      "  (If this is not the case, change the order of atoms to obtain correct values for the content of the unit cell)\n"
      "    The given occupation factors have been obtained mutiplying m/M by   1.0000\n" +
      runtime::Format_Text("(5a,f10.4)", {"      -> Atom: ", "FE  ", ",  Chemical element: ", "FE", "  Atomic Mass: ", w}) +
      "\n" + runtime::Format_Text("(a,f10.2)", {" => The suggested value of ATZ is", 2.0f * w}) + "\n" +
      "    This value will be used for quantitative analysis and ouput to the PCR/NEW file\n"
      " => The chemical content of the unit cell is: \n"
      "       2.0000 FE     \n"
      " => The normalized site occupation numbers in % are: \n"
      "     100.0000 Fe1      \n";
  EXPECT_NE(out.find(expected), std::string::npos) << out;
  // The factor is the given occupation of the first site over its m/M, here 0.5 / 0.5 = 1.
  EXPECT_FLOAT_EQ(setup::Phase_Setup[1].First_Site_Factor, 1.0f);
  EXPECT_NE(unit_text(8).find(" => The density (volumic mass) of phase 1 is: "), std::string::npos);
  // The tolerance is global, so a value left changed by the set-up would carry over into later
  // comparisons.
  EXPECT_FLOAT_EQ(math::Math_Tolerance, 1.0e-5f);  // restored
}

TEST_F(CellContent, FirstSiteSharedBelowOneThousandth) {
  // dx is the shift of Mn from Fe along x, f the factor expected. At 0.0009 the two atoms count as
  // one site and their occupations add up, 0.3 + 0.7 = 1; at 0.001 Fe stands alone and gives 0.3.
  struct Case {
    float dx;
    float f;
  };
  // Occ 0.3 and 0.7 on general positions of P 21/c (M = m = 4).
  for (const Case c : {Case{0.0009f, 1.0f}, Case{0.001f, 0.3f}}) {
    // Needed in each pass because the factor is read from the fixed entry Phase_Setup[1].
    reset_phases();
    const int p = add_phase("P 21/c", {5, 6, 7, 90, 100, 90},
                            {{"Fe1", "FE", 0.1f, 0.2f, 0.3f, 0.3f, 0.3f}, {"Mn1", "MN", 0.1f + c.dx, 0.2f, 0.3f, 0.3f, 0.7f}});
    const std::string out = run(p);
    EXPECT_NEAR(setup::Phase_Setup[1].First_Site_Factor, c.f, 1e-5f) << c.dx;
    // With a factor of 1 the occupations stand as given: 0.3 x 4 = 1.2 Fe and 0.7 x 4 = 2.8 Mn.
    if (c.f == 1.0f) {
      EXPECT_NE(out.find("       1.2000 FE   +   2.8000 MN     \n"), std::string::npos) << out;
    } else {
      EXPECT_NE(out.find("    The phase contains sites partially occupied\n"), std::string::npos) << out;
    }
  }
}

TEST_F(CellContent, GivenOrComputedAtz) {
  struct Case {
    float given;
    int sequential;
    bool kept;
  };
  // A given ATZ counts from 2.0 upwards; 1.99 is replaced by the computed one. In sequential mode
  // even 250 is replaced.
  for (const Case c : {Case{1.99f, 0, false}, Case{2.0f, 0, true}, Case{250.0f, 1, false}}) {
    reset_phases();
    tables::Sequential_Mode = c.sequential;
    const int p = add_phase("P 21/c", {5, 6, 7, 90, 100, 90}, {{"O1", "O", 0.1f, 0.2f, 0.3f, 0.3f, 1.0f}});
    // Set between add_phase and run, since run decides whether this value is kept or overwritten.
    tables::Phase_Tables(p).ATZ = c.given;
    const std::string out = run(p);
    const float computed = 4.0f * chem_tables::Find_Atomic_Weight("O");
    if (c.kept) {
      EXPECT_FLOAT_EQ(tables::Phase_Tables(p).ATZ, c.given);
      EXPECT_NE(out.find(runtime::Format_Text("(2(a,f14.2))", {" => The given value of ATZ is", c.given,
                                                                 " the program has calculated: ", computed}) +
                         "\n    The value of ATZ given in the input PCR file will be used for quantitative analysis\n"),
                std::string::npos) << out;
    } else {
      EXPECT_FLOAT_EQ(tables::Phase_Tables(p).ATZ, computed);
      EXPECT_NE(out.find(" => The suggested value of ATZ is"), std::string::npos);
    }
  }
}

TEST_F(CellContent, MoreThanTenAtomsWrapAfterTheTenth) {
  std::vector<Atom> atoms;
  // The x coordinates are 0.01 apart, well above the 0.001 below which the first two atoms would
  // be merged into one site.
  for (int i = 1; i <= 12; ++i)
    atoms.push_back({"O" + std::to_string(i), "O", 0.01f * static_cast<float>(i), 0.2f, 0.3f, 0.5f, 1.0f});
  const int p = add_phase("P 21/c", {5, 6, 7, 90, 100, 90}, atoms);
  const auto out = run(p);
  // The tenth entry keeps its plus sign at the end of the line, and the next line starts with the
  // same five blanks.
  const std::string line1 = "     " + [] {
    std::string s;
    for (int i = 0; i < 10; ++i) s += "  4.0000 O    + ";
    return s;
  }();
  EXPECT_NE(out.find("\n" + line1 + "\n     " + "  4.0000 O    + " + "  4.0000 O      \n"), std::string::npos) << out;
  const std::string occ = " => The normalized site occupation numbers in % are: \n";
  const auto at = out.find(occ);
  // The substr below adds to this position, so it must be a real one.
  ASSERT_NE(at, std::string::npos);
  const auto lines = obs_test::split_lines(out.substr(at + occ.size()));
  EXPECT_EQ(lines[0].substr(0, 18), "     100.0000 O1  ");
  EXPECT_EQ(lines[1], "     100.0000 O11    :      100.0000 O12      ");
}

// A first site with occupation 0 would give a normalising factor of 0, and dividing by it would
// spread infinities or NaN. Li then adds nothing, and the ATZ comes from the four O atoms alone.
TEST_F(CellContent, EmptyFirstSiteWarnsAndKeepsEveryValueFinite) {
  const int p = add_phase("P 21/c", {5, 6, 7, 90, 100, 90},
                          {{"Li1", "LI", 0, 0, 0, 0.5f, 0.0f}, {"O1", "O", 0.1f, 0.2f, 0.3f, 0.5f, 1.0f}});
  const auto out = run(p);
  EXPECT_NE(out.find(" => WARNING: the first site of phase  1 has occupation 0: occupations not normalised, ATZ from "
                     "the occupations as given\n"),
            std::string::npos) << out;
  ASSERT_FALSE(messages.empty());
  EXPECT_TRUE(std::isfinite(tables::Phase_Tables(p).ATZ));
  EXPECT_FLOAT_EQ(tables::Phase_Tables(p).ATZ, 4.0f * chem_tables::Find_Atomic_Weight("O"));
  EXPECT_EQ(out.find("NaN"), std::string::npos);
  // Asterisks are what a Fortran-style edit descriptor prints when a number does not fit its
  // field.
  EXPECT_EQ(out.find("*****"), std::string::npos);
}

TEST_F(CellContent, ChemicalSymbolsOfTheMassTable) {
  const int p = add_phase("P 1", {5, 6, 7, 90, 90, 90},
                          {{"Fe1", "MFE3", 0, 0, 0, 0, 1, 1}, {"O1", "SASH", 0.1f, 0, 0, 0, 1, 4}, {"O2", "O-2", 0.2f, 0, 0, 0, 1, 0}});
  (void)p;
  // The symbol is padded to two characters, so oxygen is compared with its trailing blank. SASH
  // shows that it cannot always be cut out of the label, as FE can from MFE3.
  EXPECT_EQ(setup::Atom_Mass_Symbol(1), "FE");
  EXPECT_EQ(setup::Atom_Mass_Symbol(2), "O ");
  EXPECT_EQ(setup::Atom_Mass_Symbol(3), "O ");
}

}  // namespace
