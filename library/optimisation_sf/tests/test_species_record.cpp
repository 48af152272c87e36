// The species scattering record: its allocation, the additional scattering
// lines read into it (every accepted form, each failure with its message and
// line), and the record built for an atom list (one species per element,
// the coefficients of the first atom's species, the additional values on
// top), with its listing against a golden file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/optimisation_sf/optimisation_sf.h"
#include "library/structure/chem_tables.h"
#include "platform/runtime/units.h"

using namespace qv;
using namespace qv::optimisation_sf;

namespace {

// Presents strings as the lines of a file. N_Lines is set from the same vector, so it agrees with
// the number of entries in Lines.
structure_files::File_Lines_Type lines_of(const std::vector<std::string>& text) {
  structure_files::File_Lines_Type f;
  f.N_Lines = static_cast<int>(text.size());
  for (const auto& t : text) f.Lines.emplace_back(t);
  return f;
}

struct Read_Result {
  Species_Scattering_Type record;
  bool ok = false;
  std::string message;
  int line = -1;
};

Read_Result read(const std::vector<std::string>& text) {
  Read_Result r;
  r.record.Num = 99;  // rebuilt from scratch by every call
  Read_Additional_Scattering(lines_of(text), r.record, r.ok, r.message, &r.line);
  return r;
}

// Keywords match in either case and after leading blanks, values may be separated by blanks or
// commas, and text after the needed values is ignored. Symbols keep their case and are cut to four
// characters, then padded to six: "Abcdefg" becomes "Abcd  ". In the last case only "B_O" counts,
// since "BX" and "DELTA" lack the underscore of a keyword.
TEST(ReadAdditionalScattering, AcceptedLines) {
  const struct {
    std::vector<std::string> text;
    const char* symbol;
    float br, bi, dfp, dfpp;
  } cases[] = {
      {{"B_Xx 1.2 0.0"}, "Xx    ", 1.2f, 0.0f, 0, 0},
      {{"b_Xx 1.2 0.0"}, "Xx    ", 1.2f, 0.0f, 0, 0},
      {{"    B_Xx   1.2   0.0"}, "Xx    ", 1.2f, 0.0f, 0, 0},
      {{"B_Xx 1.2,0.0"}, "Xx    ", 1.2f, 0.0f, 0, 0},
      {{"B_Xx 1.2, -0.3, 7 extra words"}, "Xx    ", 1.2f, -0.3f, 0, 0},
      {{"B_Abcdefg 1 2"}, "Abcd  ", 1.0f, 2.0f, 0, 0},
      {{"Delt_fe+3 -1.1 3.2"}, "fe+3  ", 0, 0, -1.1f, 3.2f},
      {{"! a comment", "", "BX 1 2", "B_O 0.58 0.01", "DELTA 3"}, "O     ", 0.58f, 0.01f, 0, 0},
  };
  for (const auto& c : cases) {
    const Read_Result r = read(c.text);
    ASSERT_TRUE(r.ok) << c.text[0] << ": " << r.message;
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.line, 0);
    ASSERT_EQ(r.record.Num, 1) << c.text[0];
    EXPECT_EQ(r.record.Symb[0].view(), c.symbol) << c.text[0];
    // The coefficient entry holds the same symbol in four characters, so "fe+3  " appears there as
    // "fe+3".
    EXPECT_EQ(r.record.Xcoef[0].Symb.view(), std::string(c.symbol).substr(0, 4)) << c.text[0];
    EXPECT_FLOAT_EQ(r.record.Br[0], c.br) << c.text[0];
    EXPECT_FLOAT_EQ(r.record.Bi[0], c.bi) << c.text[0];
    EXPECT_FLOAT_EQ(r.record.Dfp[0], c.dfp) << c.text[0];
    EXPECT_FLOAT_EQ(r.record.Dfpp[0], c.dfpp) << c.text[0];
    // The reader does not look up the element, so the atomic number stays 0.
    EXPECT_EQ(r.record.Xcoef[0].Z, 0);
  }
}

// Each matching line is an entry of its own; XCOEFF_ gives the nine
// coefficients in the order a1..a4, b1..b4, c and nothing else.
TEST(ReadAdditionalScattering, OneEntryPerLine) {
  const Read_Result r = read({"B_Fe 0.945 0.0", "XCOEFF_Fe 1 2 3 4 5 6 7 8 9", "delt_Fe -1.2 3.4"});
  ASSERT_TRUE(r.ok) << r.message;
  ASSERT_EQ(r.record.Num, 3);
  EXPECT_FLOAT_EQ(r.record.Br[0], 0.945f);
  // A scattering-length line leaves the coefficients of its entry at zero.
  EXPECT_EQ(r.record.Xcoef[0].A, (std::array<float, 4>{}));
  const auto& x = r.record.Xcoef[1];
  EXPECT_EQ(x.Symb.view(), "Fe  ");
  EXPECT_EQ(x.A, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(x.B, (std::array<float, 4>{5, 6, 7, 8}));
  EXPECT_EQ(x.C, 9.0f);
  EXPECT_EQ(x.Z, 0);
  // The values a line does not give must be zero, because Build_Species_Scattering takes an
  // additional value of zero as not given and keeps the tabulated one.
  EXPECT_EQ(r.record.Br[1], 0.0f);
  EXPECT_EQ(r.record.Bi[1], 0.0f);
  EXPECT_EQ(r.record.Dfp[1], 0.0f);
  EXPECT_EQ(r.record.Dfpp[1], 0.0f);
  EXPECT_FLOAT_EQ(r.record.Dfpp[2], 3.4f);
}

TEST(ReadAdditionalScattering, Failures) {
  std::vector<std::string> twenty, twenty_one;
  for (int i = 0; i < 20; ++i) twenty.push_back("B_S" + std::to_string(i) + " 0.28 0");
  twenty_one = twenty;
  twenty_one.push_back("delt_S 0.3 0.5");
  {
    const Read_Result r = read(twenty);
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(r.record.Num, 20);
  }
  // With its prefix this line has 142 characters, and the message is expected to quote only the
  // first 132.
  const std::string no_blank = "B_" + std::string(140, 'x');
  // Messages quote the line without its outer blanks but with the inner ones kept, and line
  // numbers count from 1. In the second case the faulty line is the second, so 2 is expected
  // although the line before it was read correctly.
  const struct {
    std::vector<std::string> text;
    std::string message;
    int line;
  } cases[] = {
      {{"B_Xx 1.2"}, "Error reading scattering length on line containing: B_Xx 1.2", 1},
      {{"B_O 0.58 0", "   b_Xx   1.2  "}, "Error reading scattering length on line containing: b_Xx   1.2", 2},
      {{"B_Xx 1.2 abc"}, "Error reading scattering length on line containing: B_Xx 1.2 abc", 1},
      {{"B_Xx"}, "Error reading scattering length on line containing: B_Xx", 1},
      {{"DELT_Fe 1"}, "Error reading anomalous scattering terms on line containing: DELT_Fe 1", 1},
      {{"XCOEFF_Fe 1 2 3 4 5 6 7 8"},
       "Error reading X-ray scattering coefficients on line containing: XCOEFF_Fe 1 2 3 4 5 6 7 8", 1},
      // No blank in the first 132 characters: no field of values.
      {{no_blank}, "Error reading scattering length on line containing: " + no_blank.substr(0, 132), 1},
      {twenty_one, "The number of additional scattering factors is limited to  20 !!!", 21},
  };
  for (const auto& c : cases) {
    const Read_Result r = read(c.text);
    EXPECT_FALSE(r.ok) << c.message;
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(r.line, c.line) << c.message;
    // A failure leaves an empty record, not a partial one: entries accepted before the faulty line
    // are dropped, as is the count of 99 set before the call.
    EXPECT_EQ(r.record.Num, 0) << c.message;
    EXPECT_TRUE(r.record.Symb.empty() && r.record.Xcoef.empty()) << c.message;
  }
}

TEST(ReadAdditionalScattering, NoMatchingLine) {
  for (const auto& text : {std::vector<std::string>{}, std::vector<std::string>{"Title", "  C 0.1 0.2 0.3"}}) {
    const Read_Result r = read(text);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.message, "");
    EXPECT_EQ(r.record.Num, 0);
    EXPECT_TRUE(r.record.Br.empty());
  }
}

// Num keeps the count as given, even a negative one, while the arrays get max(n, 0) entries: for n
// = -2, Num is -2 and the arrays are empty.
TEST(AllocSpeciesScattering, CountKeptArraysSized) {
  for (const int n : {3, 0, -2}) {
    Species_Scattering_Type r;
    // A first allocation with a value in it shows that the second one starts afresh: for n = 3,
    // Br[0] must be 0 again and not 1.
    Alloc_Species_Scattering(5, r);
    r.Br[0] = 1.0f;
    Alloc_Species_Scattering(n, r);
    EXPECT_EQ(r.Num, n);
    const auto m = static_cast<std::size_t>(std::max(n, 0));
    EXPECT_EQ(r.Symb.size(), m);
    EXPECT_EQ(r.Xcoef.size(), m);
    EXPECT_EQ(r.Dfpp.size(), m);
    for (std::size_t k = 0; k < m; ++k) {
      EXPECT_EQ(r.Symb[k].view(), "      ");
      EXPECT_EQ(r.Br[k], 0.0f);
      EXPECT_EQ(r.Xcoef[k].Z, 0);
      EXPECT_EQ(r.Xcoef[k].C, 0.0f);
    }
  }
}

// Atoms given as "species chem" pairs.
atoms::Atom_Site_List_Type atoms_of(std::initializer_list<std::pair<const char*, const char*>> list) {
  atoms::Atom_Site_List_Type a;
  atoms::Allocate_Atom_List(static_cast<int>(list.size()), a);
  int i = 0;
  for (const auto& [sp, chem] : list) {
    auto& x = a.Atoms[static_cast<std::size_t>(i++)];
    // The index expression above has already advanced i, so labels count from 1 and the first iron
    // atom is "Fe1" if it leads the list.
    x.Label = std::string(chem) + std::to_string(i);
    x.Species = sp;
    x.Chem_Symbol = chem;
    x.Occ = 1.0f;
  }
  return a;
}

// The table is set up before it is searched. The row is dereferenced without a test, so the symbol
// must be one the table holds.
const chem_tables::Xray_FF_Coeff_Type& xray_record(const char* symbol) {
  chem_tables::Set_Xray_FF_Table();
  return *chem_tables::Xray_FF_Table.row(chem_tables::find_xray_ff_entry(symbol));
}

TEST(BuildSpeciesScattering, OneSpeciesPerElement) {
  // Fe1 as Fe+2 and Fe2 as Fe+3: the coefficients of fe+2 (first atom), the
  // symbol of the last; a label-like species falls back to the element; "o"
  // written in lower case and "O-" are oxygen.
  auto atoms = atoms_of({{"Fe+2", "Fe"}, {"O", "o"}, {"Fe+3", "Fe"}, {"Mnx1", "Mn"}, {"O-2", "O-"}});
  Species_Scattering_Type sp;
  bool ok = false;
  // A successful build is expected to leave the message as it was, so callers must decide by ok
  // and not by an empty message.
  std::string message = "untouched";
  Build_Species_Scattering(atoms, sp, ok, message);
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(message, "untouched");
  ASSERT_EQ(sp.Num, 3);
  // Symbol and coefficients of one entry can come from different atoms: the symbol is that of the
  // last iron atom, Fe+3, and the coefficients are those of the first, fe+2.
  EXPECT_EQ(sp.Symb[0].view(), "Fe+3  ");
  EXPECT_EQ(sp.Xcoef[0].Symb.view(), "fe+2");
  EXPECT_EQ(sp.Xcoef[0].A, xray_record("fe+2").A);
  EXPECT_EQ(sp.Xcoef[0].Z, 26);
  EXPECT_EQ(sp.Xcoef[1].Symb.view(), "o   ");
  EXPECT_EQ(sp.Symb[1].view(), "O-2   ");
  EXPECT_EQ(sp.Xcoef[2].Symb.view(), "mn  ");
  EXPECT_EQ(sp.Xcoef[2].Z, 25);
  // Species are numbered from 1 in the order their elements first appear. Fe, O, Fe, Mn, O
  // therefore give 1, 2, 1, 3, 2.
  const int index[] = {1, 2, 1, 3, 2};
  for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(atoms.Atoms[i].Index[0], index[i]) << i;
  // The build also rewrites the atoms: "o" and "O-" both end as "O ", which is what lets them
  // share one species.
  EXPECT_EQ(atoms.Atoms[1].Chem_Symbol.view(), "O ");
  EXPECT_EQ(atoms.Atoms[4].Chem_Symbol.view(), "O ");
  EXPECT_EQ(atoms.Atoms[1].Z, 8);
  EXPECT_FLOAT_EQ(sp.Br[0], chem_tables::Find_Scattering_Length("Fe"));
  EXPECT_FLOAT_EQ(sp.Br[1], chem_tables::Find_Scattering_Length("O"));
  // No wavelength: no anomalous terms.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(sp.Dfp[std::size_t(k)], 0.0f);
    EXPECT_EQ(sp.Dfpp[std::size_t(k)], 0.0f);
  }
}

TEST(BuildSpeciesScattering, AnomalousTermsAndAdditionalValues) {
  auto atoms = atoms_of({{"Fe+3", "Fe"}, {"O", "O"}});
  bool ok;
  std::string message;
  // The additional lines are read first and handed to the build by pointer. Each one tests a merge
  // rule: a zero beside a value, replaced coefficients, a symbol no atom has (Xx), and a symbol
  // that differs only in case (o).
  Species_Scattering_Type add;
  Read_Additional_Scattering(lines_of({"B_O 0 0.5", "XCOEFF_Fe+3 1 2 3 4 0.1 0.2 0.3 0.4 5", "DELT_Fe+3 -2.5 0",
                                       "B_Xx 9 9", "B_o 7 7"}),
                             add, ok, message);
  // Both ok and message are used again by the build below, so the result of the read is checked
  // here.
  ASSERT_TRUE(ok) << message;
  Species_Scattering_Type sp;
  Build_Species_Scattering(atoms, sp, ok, message, 1.5406f, std::nullopt, &add);
  ASSERT_TRUE(ok) << message;
  chem_tables::Set_Anomalous_Table();
  const auto& fe = *chem_tables::Anomalous_Table.row(chem_tables::find_anomalous_entry("fe"));
  const auto& o = *chem_tables::Anomalous_Table.row(chem_tables::find_anomalous_entry("o"));
  // Cu K-alpha is column 3; an additional f' of -2.5 replaces the table's,
  // its f'' of 0 does not.
  EXPECT_EQ(sp.Dfp[0], -2.5f);
  EXPECT_EQ(sp.Dfpp[0], fe.F_Double_Prime[2]);
  // Oxygen has no DELT_ line, so it keeps the table's value for the same wavelength.
  EXPECT_EQ(sp.Dfp[1], o.F_Prime[2]);
  // An additional Br of 0 keeps the tabulated length; its Bi is taken.
  EXPECT_FLOAT_EQ(sp.Br[1], chem_tables::Find_Scattering_Length("O"));
  EXPECT_EQ(sp.Bi[1], 0.5f);
  // The coefficients replaced, the symbol and Z kept; "o" is not "O".
  EXPECT_EQ(sp.Xcoef[0].A, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(sp.Xcoef[0].C, 5.0f);
  EXPECT_EQ(sp.Xcoef[0].Symb.view(), "fe+3");
  EXPECT_EQ(sp.Xcoef[0].Z, 26);
  // No XCOEFF_ line names oxygen, so its coefficients stay those of the table.
  EXPECT_EQ(sp.Xcoef[1].A, xray_record("o").A);
}

// The two cases fail at different stages and leave different states behind. A missing scattering
// length empties the record, while missing X-ray coefficients leave it sized with the lengths
// already filled in. A caller must not use the record after either.
TEST(BuildSpeciesScattering, Failures) {
  {
    auto atoms = atoms_of({{"O", "O"}, {"Xx", "Xx"}, {"C", "C"}});
    Species_Scattering_Type sp;
    // The record starts with two entries, so Num = 0 below shows that the failure cleared it.
    Alloc_Species_Scattering(2, sp);
    bool ok = true;
    std::string message;
    Build_Species_Scattering(atoms, sp, ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "The Fermi Length of Species XX   was not found");
    EXPECT_EQ(sp.Num, 0);
    EXPECT_TRUE(sp.Br.empty());
    EXPECT_EQ(atoms.Atoms[0].Z, 8);  // rewritten before the failure
    // Atoms are handled in list order and the build stops at Xx, so the carbon after it is never
    // reached and keeps Z = 0.
    EXPECT_EQ(atoms.Atoms[2].Z, 0);
  }
  {
    // The length is found through the element Fe, but the coefficients are looked up for the
    // charged species. Unlike "Mnx1" above, "Fe+9" does not fall back to the element.
    auto atoms = atoms_of({{"O", "O"}, {"Fe+9", "Fe"}});
    Species_Scattering_Type sp;
    bool ok = true;
    std::string message;
    Build_Species_Scattering(atoms, sp, ok, message);
    EXPECT_FALSE(ok);
    EXPECT_EQ(message, "Error: X-ray scattering form factor coefficients not found for fe+9");
    EXPECT_EQ(sp.Num, 2);
    EXPECT_FLOAT_EQ(sp.Br[1], chem_tables::Find_Scattering_Length("Fe"));
    // The species index is still unset even for the oxygen atom, whose own data were found.
    EXPECT_EQ(atoms.Atoms[0].Index[0], 0);
  }
}

// Runs write with a unit connected to memory and returns the text it produced. The text is fetched
// before the unit is closed, and closing it lets the next call connect the same number again.
template <class F>
std::string listing(F write) {
  constexpr int unit = 72;
  runtime::Connect_Unit_To_Memory(unit);
  write(unit);
  std::string out = runtime::Memory_Unit_Output(unit);
  runtime::Close_Unit(unit);
  return out;
}

// A file that cannot be opened gives an empty string, which then shows up as a mismatch with the
// listing.
std::string read_file(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(BuildSpeciesScattering, Listing) {
  auto atoms = atoms_of({{"Fe+3", "Fe"}, {"O", "O"}, {"Ga", "Ga"}});
  Species_Scattering_Type sp;
  bool ok;
  std::string message;
  const std::string text =
      listing([&](int unit) { Build_Species_Scattering(atoms, sp, ok, message, 1.5406f, unit); });
  // The lambda sets ok and message by reference, so they can be checked only after listing has
  // returned.
  ASSERT_TRUE(ok) << message;
  EXPECT_EQ(text, read_file(std::string(QV_TEST_DATA_DIR) + "/species_record_listing.out"));
  const std::string none = listing([&](int unit) { Build_Species_Scattering(atoms, sp, ok, message, std::nullopt, unit); });
  // The expected text is 30 characters long including its three line breaks. The rest of the
  // listing is not compared here.
  EXPECT_EQ(none.substr(0, 30), "\n  WAVELENGTH NOT PROVIDED! \n\n");
  // Without a unit nothing is written anywhere (the record is still built).
  Build_Species_Scattering(atoms, sp, ok, message);
  EXPECT_EQ(sp.Num, 3);
}

}  // namespace
