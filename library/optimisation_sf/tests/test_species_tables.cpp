// Species scattering tables: the coefficients against the tree's X-ray table
// and cctbx's it1992 form factors, the anomalous column of a wavelength, the
// Fermi lengths, the edge cases of the set-up, and the three listings
// against golden files.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/optimisation_sf/tests/strf_fixture.h"
#include "library/structure/chem_tables.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::optimisation_sf;

namespace {

// The reference file is parsed on the first call and kept in a function-local static, so later
// calls get the same object. It is const because tests hold references into it, such as `curves`.
const strf_test::Reference& reference() {
  static const strf_test::Reference r = strf_test::load_reference(std::string(QV_TEST_DATA_DIR) + "/strf_reference.txt");
  return r;
}

// Atoms given as "species chem" pairs.
atoms::Atom_Site_List_Type atoms_of(std::initializer_list<std::pair<const char*, const char*>> list) {
  atoms::Atom_Site_List_Type a;
  // The list is sized before the loop, which writes Atoms[i] by index and never appends.
  atoms::Allocate_Atom_List(static_cast<int>(list.size()), a);
  int i = 0;
  for (const auto& [sp, chem] : list) {
    // The label is the chemical symbol and the 1-based position, so repeated elements stay
    // distinct: the second O of {Fe+3, O, fe+3, O, Ga} becomes O4.
    a.Atoms[std::size_t(i)].Label = std::string(chem) + std::to_string(i + 1);
    // Species and Chem_Symbol are given apart because the tests look them up apart: X-ray
    // coefficients by species ("Fe+3"), anomalous terms and Fermi lengths by chemical symbol
    // ("Fe").
    a.Atoms[std::size_t(i)].Species = sp;
    a.Atoms[std::size_t(i)].Chem_Symbol = chem;
    a.Atoms[std::size_t(i)].Occ = 1.0f;
    ++i;
  }
  return a;
}

// A file that cannot be opened gives an empty string, so a missing golden file shows up as a
// failed comparison against "" and not as an error here.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What `write` puts on a memory unit.
template <class F>
std::string listing(F write) {
  constexpr int unit = 71;
  runtime::Connect_Unit_To_Memory(unit);
  write(unit);
  // The text is taken into a string before the unit is closed, so the result outlives the unit and
  // the next call can connect the same number again.
  std::string out = runtime::Memory_Unit_Output(unit);
  runtime::Close_Unit(unit);
  return out;
}

// One atom is made per reference curve, so species k of the set-up has to be curve k. The
// coefficients are compared exactly with the table row, then the form factor computed from them is
// compared with the reference values.
TEST(SpeciesTables, CoefficientsAreTheTablesAndGiveCctbxFormFactors) {
  const auto& curves = reference().f0;
  atoms::Atom_Site_List_Type a;
  atoms::Allocate_Atom_List(static_cast<int>(curves.size()), a);
  for (std::size_t i = 0; i < curves.size(); ++i) {
    a.Atoms[i].Species = curves[i].species;
    // The symbol is the species cut at its charge sign: "Fe+3" gives "Fe". A neutral species has
    // no sign, find_first_of returns npos, and substr keeps the whole name.
    a.Atoms[i].Chem_Symbol = curves[i].species.substr(0, curves[i].species.find_first_of("+-"));
  }
  Set_Scattering_Tables(a);
  ASSERT_FALSE(Strf_Error_State.flag) << Strf_Error_State.message.trimmed();
  ASSERT_EQ(Num_Species, static_cast<int>(curves.size()));
  chem_tables::Set_Xray_FF_Table();
  for (std::size_t k = 0; k < curves.size(); ++k) {
    // Atom_Species holds 1-based species numbers while the Species_ arrays are indexed from 0,
    // hence k + 1 for atom k.
    ASSERT_EQ(Atom_Species[k], static_cast<int>(k) + 1);
    const auto& rec = *chem_tables::Xray_FF_Table.row(chem_tables::find_xray_ff_entry(curves[k].species));
    EXPECT_EQ(Species_A[k], rec.A) << curves[k].species;
    EXPECT_EQ(Species_B[k], rec.B) << curves[k].species;
    EXPECT_EQ(Species_C[k], rec.C) << curves[k].species;
    EXPECT_EQ(Species_Z[k], float(rec.Z)) << curves[k].species;
    double worst = 0;
    for (const auto& [s, want] : curves[k].s_f0) {
      double f = Species_C[k];
      // f0(s) = C + sum of A_j exp(-B_j s^2) over four Gaussians. The sum runs in double, so that
      // rounding of the sum itself stays far below the 1e-5 allowed.
      for (int j = 0; j < 4; ++j) f += double(Species_A[k][std::size_t(j)]) * std::exp(-double(Species_B[k][std::size_t(j)]) * s * s);
      worst = std::max(worst, std::fabs(f - want));
    }
    EXPECT_LT(worst, 1e-5) << curves[k].species << " against it1992 " << curves[k].type;
  }
  chem_tables::Free_Xray_FF_Table();
}

TEST(SpeciesTables, AnomalousColumnAndTermsFermiLengths) {
  // Column 0 means that no column applies. The numbers fall as the wavelength grows, from 5 at 0.5
  // to 1 at 2.5. The odd inputs mark the ends of the accepted range: -999 still gets column 5,
  // while -1001, 2000 and NaN get none.
  const struct {
    float lambda;
    int column;
  } columns[] = {{1.0f, 4},     {1.5406f, 3}, {2.1f, 2},  {0.5f, 5},    {2.5f, 1},
                 {2000.0f, 0},  {-999.0f, 5}, {-1001.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto& c : columns) EXPECT_EQ(anomalous_column(c.lambda), c.column) << c.lambda;

  const auto a = atoms_of({{"Fe+3", "Fe"}, {"O", "O"}, {"Ga", "Ga"}, {"D", "D"}});
  chem_tables::Set_Anomalous_Table();
  for (const auto& [lambda, column] : {std::pair{1.5406f, 3}, std::pair{0.7f, 4}}) {
    Set_Scattering_Tables(a, "XRA", lambda);
    // Only the first three atoms have an anomalous entry to compare with; the fourth, D, is
    // checked after the loop.
    for (int i = 0; i < 3; ++i) {
      const auto& rec =
          *chem_tables::Anomalous_Table.row(chem_tables::find_anomalous_entry(a.Atoms[std::size_t(i)].Chem_Symbol.view()));
      // The column number is 1-based: column 3, for 1.5406, reads F_Prime[2].
      EXPECT_EQ(Atom_AFP[std::size_t(i)], rec.F_Prime[std::size_t(column - 1)]) << i;
      EXPECT_EQ(Atom_AFPP[std::size_t(i)], rec.F_Double_Prime[std::size_t(column - 1)]) << i;
    }
    EXPECT_EQ(Atom_AFP[3], 0.0f);  // D: no entry of the anomalous table
  }
  chem_tables::Free_Anomalous_Table();

  const auto n = atoms_of({{"Fe", "Fe"}, {"O", "O"}, {"H", "H"}, {"O-2", "O"}});
  // For neutrons Atom_AFP carries the Fermi length instead of f', found by chemical symbol, so O
  // and O-2 get the same value. Atom_AFPP must still be sized to the list and filled with zeros.
  Set_Scattering_Tables(n, "NUC");
  ASSERT_FALSE(Strf_Error_State.flag);
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(Atom_AFP[std::size_t(i)], chem_tables::Find_Scattering_Length(n.Atoms[std::size_t(i)].Chem_Symbol.view()));
  EXPECT_EQ(Atom_AFPP, std::vector<float>(4, 0.0f));
}

TEST(SpeciesTables, EdgeCases) {
  struct Case {
    const char* what;
    atoms::Atom_Site_List_Type atoms;
    std::optional<std::string_view> radiation;
    std::optional<float> wavelength;
    const char* message;  // "" for success
    // A negative number leaves the species count unchecked, as in the neutrons row. Rows with a
    // message never reach this check.
    int species;          // Num_Species after success
    // Neutron rows count as true here, since the Fermi length sits in the array that otherwise
    // holds f'.
    bool anomalous;       // some f' set
  };
  const Case cases[] = {
      {"empty list", {}, std::nullopt, 1.5406f, "", 0, false},
      {"xra after a blank", atoms_of({{"Fe", "Fe"}}), " xra", 1.5406f, "", 1, true},
      {"Xrays", atoms_of({{"Fe", "Fe"}}), "Xrays", std::nullopt, "", 1, false},
      {"neutrons", atoms_of({{"Fe", "Fe"}}), "neutrons", std::nullopt, "", -1, true},
      {"Fe+3 and fe+3 one species, Fe another", atoms_of({{"Fe+3", "Fe"}, {"fe+3", "Fe"}, {"Fe", "Fe"}}), "XRA",
       1.5406f, "", 2, true},
      {"O, Xx, Fe", atoms_of({{"O", "O"}, {"Xx", "Xx"}, {"Fe", "Fe"}}), "XRA", std::nullopt,
       "The Species xx   was not found", 0, false},
      {"Zz without a Fermi length", atoms_of({{"O", "O"}, {"Zz", "Zz"}}), "NUC", std::nullopt,
       "The Fermi Length of Species ZZ   was not found", 0, false},
      {"ELE with a wavelength", atoms_of({{"Fe", "Fe"}}), "ELE", 1.5406f, "", 1, false},
      {"a wavelength near no line", atoms_of({{"Fe", "Fe"}}), "XRA", 2000.0f, "", 1, false},
      {"an unknown code", atoms_of({{"Fe", "Fe"}}), "  gamma ", std::nullopt, "Unknown radiation code: gamma", 0,
       false},
  };
  for (const Case& c : cases) {
    // Both globals outlive a call. They are set to values that a successful set-up must overwrite,
    // so a check cannot pass on what the previous row left behind.
    Strf_Tables_Ready = false;
    Num_Species = -7;
    Set_Scattering_Tables(c.atoms, c.radiation, c.wavelength);
    EXPECT_EQ(Strf_Error_State.flag, *c.message != '\0') << c.what;
    EXPECT_EQ(Strf_Tables_Ready, *c.message == '\0') << c.what;
    if (*c.message) {
      EXPECT_EQ(Strf_Error_State.message.trimmed(), c.message) << c.what;
      continue;
    }
    const std::size_t n = c.atoms.Atoms.size();
    EXPECT_EQ(Atom_AFP.size(), n) << c.what;
    EXPECT_EQ(Atom_AFPP.size(), n) << c.what;
    if (c.species >= 0) {
      EXPECT_EQ(Num_Species, c.species) << c.what;
    }
    bool any = false;
    for (float v : Atom_AFP) any = any || v != 0.0f;
    EXPECT_EQ(any, c.anomalous) << c.what;
  }
  // Fe+3 and Fe are two species, both with the terms of the element entry fe.
  Set_Scattering_Tables(atoms_of({{"Fe+3", "Fe"}, {"Fe", "Fe"}}), "XRA", 1.5406f);
  EXPECT_EQ(Atom_Species, (std::vector<int>{1, 2}));
  // The anomalous terms go by element and not by charge, so two species numbers can share one f'
  // and f''.
  EXPECT_EQ(Atom_AFP[0], Atom_AFP[1]);
  EXPECT_EQ(Atom_AFPP[0], Atom_AFPP[1]);
  // A failed lookup leaves the species of the last set-up and no valid atom species.
  Set_Scattering_Tables(atoms_of({{"Xx", "Xx"}, {"O", "O"}}), "XRA");
  // The 2 is the count from the Fe+3 and Fe set-up just above, so these two blocks must keep their
  // order.
  EXPECT_EQ(Num_Species, 2);
  // O is a known species and still gets 0, because the lookup of Xx before it failed. As species
  // numbers start at 1, 0 can never be taken for a valid one.
  EXPECT_EQ(Atom_Species, (std::vector<int>{0, 0}));
}

TEST(SpeciesTables, ListingsMatchTheirGoldenFiles) {
  // Five atoms but three species: fe+3 is the same species as Fe+3, and O occurs twice. The
  // listings therefore differ if atoms are counted in place of species.
  const auto a = atoms_of({{"Fe+3", "Fe"}, {"O", "O"}, {"fe+3", "Fe"}, {"O", "O"}, {"Ga", "Ga"}});
  const std::string dir = QV_TEST_DATA_DIR;
  // The comparison is character for character, blanks and line ends included, so any change of
  // format needs a new golden file.
  EXPECT_EQ(listing([&](int u) { Set_Scattering_Tables(a, "XRA", 1.5406f, u); }), read_file(dir + "/xray_listing.out"));
  EXPECT_EQ(listing([&](int u) { Set_Scattering_Tables(a, "XRA", std::nullopt, u); }),
            read_file(dir + "/xray_listing_no_lambda.out"));
  EXPECT_EQ(listing([&](int u) { Set_Scattering_Tables(a, "ELE", 1.5406f, u); }), read_file(dir + "/electron_listing.out"));
  EXPECT_EQ(listing([&](int u) { Set_Scattering_Tables(a, "NUC", std::nullopt, u); }), read_file(dir + "/fermi_listing.out"));
  // A wavelength that selects no column: the notice alone; failures write nothing.
  const std::string far = listing([&](int u) { Set_Scattering_Tables(a, "XRA", 2000.0f, u); });
  // The notice is matched exactly as the library writes it, trailing blanks included.
  EXPECT_NE(far.find("  Missed lambda, anomalous dipersion corrections not applied   \n"), std::string::npos);
  EXPECT_EQ(far.find("The default wavelength"), std::string::npos);
  EXPECT_EQ(listing([&](int u) { Set_Scattering_Tables(atoms_of({{"Xx", "Xx"}}), "XRA", 1.5406f, u); }), "");
  EXPECT_EQ(listing([&](int u) { Set_Scattering_Tables(atoms_of({{"Zz", "Zz"}}), "NUC", std::nullopt, u); }), "");
  // No atoms: the heads and 0 species.
  const std::string none = listing([&](int u) { Set_Scattering_Tables({}, "XRA", 1.5406f, u); });
  EXPECT_NE(none.find("   Number of chemically different species:   0\n"), std::string::npos);
}

}  // namespace
