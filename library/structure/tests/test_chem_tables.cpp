/*
 * Checks tables of element data, X-ray and magnetic form factors and anomalous dispersion, both
 * the records and the searches over them. The tables are shared global state which Set_ routines
 * fill and Free_ routines drop, so tests that read rows directly set their tables first. The
 * element look-ups build their table on demand, whereas the other searches return 0 until their
 * table has been set. A species key leads to an X-ray row, whose Z is in turn the row number in
 * the anomalous table; a magnetic key leads to separate rows for j0, j2, j4 and j6.
 */
#include "library/structure/chem_tables.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <set>
#include <string>

using namespace qv;

using namespace chem_tables;

namespace {

// Every table present, whatever an earlier test left.
void set_all() {
  Set_Element_Table();
  Set_Xray_FF_Table();
  Set_Anomalous_Table();
  Set_MagFF_Tables();
}

void free_all() {
  Free_Element_Table();
  Free_Xray_FF_Table();
  Free_Anomalous_Table();
  Free_MagFF_Tables();
}

std::string extract(std::string_view label, int width = 2) {
  // The '#' filling stays visible in the result wherever the routine leaves a character unwritten,
  // padding blanks included.
  std::string sym(static_cast<std::size_t>(width), '#');
  Extract_Chem_Symbol(label, runtime::Text_Ref(sym));
  return sym;
}

// ------------------------------------------------------------- elements

TEST(ElementLookups, ByFieldAndSecondCharacterRule) {
  // The look-ups treat a second character that is no letter in two ways. Weight and volume keep
  // it, so "C1" and "F1" match no record; covalent radius and the neutron fields blank it, so "B5"
  // finds boron. A missing record gives 1.4 for the covalent radius but 0 elsewhere, where it
  // cannot be told from a stored zero.
  const struct {
    float (*find)(std::string_view);
    const char* name;
    const char* symbol;
    float want;
  } cases[] = {
      {Find_Covalent_Radius, "covalent", "XX", 1.4f},   // no record: the default
      {Find_Covalent_Radius, "covalent", "YB", 0.0f},   // found, holds no radius
      {Find_Covalent_Radius, "covalent", "C1", 0.77f},  // digit blanked: carbon
      {Find_Covalent_Radius, "covalent", "c ", 0.77f},
      {Find_Covalent_Radius, "covalent", "O-2", 0.73f},
      {Find_Atomic_Weight, "weight", "C1", 0.0f},  // digit stays in the key
      {Find_Atomic_Weight, "weight", "fe", 55.847f},
      {Find_Atomic_Weight, "weight", "ZE", 0.0f},
      {Find_Atomic_Weight, "weight", "D ", 2.0141f},  // deuterium's mass
      {Find_Atomic_Volume, "volume", "Fe", 7.1f},
      {Find_Atomic_Volume, "volume", "F1", 0.0f},
      {Find_Scattering_Length, "b", "H ", -0.3739f},
      {Find_Scattering_Length, "b", "D ", 0.6671f},
      {Find_Scattering_Length, "b", "BS", 0.665f},
      {Find_Scattering_Length, "b", "Sm", 0.08f},  // 0.80 fm
      {Find_Scattering_Length, "b", "PO", 0.0f},
      {Find_Scattering_Length, "b", "XX", 0.0f},
      {Find_Scattering_Length, "b", "Fe+3", 0.945f},
      {Find_Incoherent_Xs, "incoherent", "h1", 80.26f},
      {Find_Incoherent_Xs, "incoherent", "Cr", 1.837f},
      {Find_Absorption_Xs, "absorption", "Bi", 0.034f},
      {Find_Absorption_Xs, "absorption", "B5", 767.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(c.find(c.symbol), c.want) << c.name << " '" << c.symbol << "'";
}

TEST(ElementLookups, IonicRadiusOfTheMatchingSlot) {
  // The state comes from the second argument alone; the "+3" in "Fe+3" is not read. A result of 0
  // has several causes: no such element ("XX"), a state that is not listed (iron 4), a listed
  // state without a radius (nitrogen 2), or state 0, which marks an empty slot.
  const struct {
    const char* symbol;
    int state;
    float want;
  } cases[] = {
      {"C ", 2, 2.6f},  {"C ", -4, 0.15f}, {"SI", -1, 2.71f}, {"SI", -4, 0.0f},  // read as stored
      {"MN", 7, 0.46f}, {"N ", -3, 1.71f}, {"N ", 2, 0.0f},   // listed, no radius
      {"FE", 4, 0.0f},  {"FE", 0, 0.0f},   {"H ", -1, 2.08f}, {"Fe+3", 3, 0.64f},
      {"XX", 1, 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(Find_Ionic_Radius(c.symbol, c.state), c.want) << c.symbol << " " << c.state;
}

TEST(ElementLookups, ShortAndOddTexts) {
  // Shorter than two characters: blank-padded, never read past the end.
  EXPECT_EQ(Find_Covalent_Radius("C"), 0.77f);
  EXPECT_EQ(Find_Atomic_Weight("C"), 12.011f);
  EXPECT_EQ(Find_Covalent_Radius(""), 1.4f);
  // The explicit length keeps the NUL inside the view; built from a plain C string, the view would
  // end after "H" and test only the padding.
  EXPECT_EQ(Find_Scattering_Length(std::string_view("H\0", 2)), -0.3739f);  // NUL is no letter
  // Only the first two characters count.
  EXPECT_EQ(Find_Atomic_Weight("Fe2O3"), 55.847f);
  // Non-ASCII bytes are kept in the key and match nothing.
  EXPECT_EQ(Find_Atomic_Weight("\xC3\xA9"), 0.0f);
  EXPECT_EQ(Find_Covalent_Radius("O\xC3"), 0.73f);  // a second byte that is no letter is blanked
}

TEST(ExtractChemSymbol, LabelsToSymbolsAndAtomicNumbers) {
  // Leading blanks are skipped, then the first character is raised and the second lowered. A
  // digit, sign, period or missing second character becomes a blank, but an underscore stays, so
  // "C_1" matches no element. The first character is not checked for being a letter: "1H" gives
  // "1h". The number comes from the record's Atomic_Number and not from its position, so "Bs2"
  // gives 5 although its row is 106.
  const struct {
    const char* label;
    const char* symbol;
    int z;  // -1: left as it was
  } cases[] = {
      {"Fe1", "Fe", 26}, {"O1", "O ", 8},  {"  Cl2", "Cl", 17}, {"CA1", "Ca", 20}, {"c", "C ", 6},
      {"O2-", "O ", 8},  {"X1", "X ", -1}, {"C_1", "C_", -1},   {"", "  ", -1},    {"    ", "  ", -1},
      {"1H", "1h", -1},  {"Ow", "Ow", -1}, {"D1", "D ", 1},     {"Bs2", "Bs", 5},  {"Zn.5", "Zn", 30},
      {"Mn+", "Mn", 25}, {"N.", "N ", 7},  {"\xC3\xA9", "\xC3\xA9", -1},
  };
  for (const auto& c : cases) {
    std::string sym(2, '#');
    int z = -1;
    Extract_Chem_Symbol(c.label, runtime::Text_Ref(sym), z);
    EXPECT_EQ(sym, c.symbol) << "'" << c.label << "'";
    EXPECT_EQ(z, c.z) << "'" << c.label << "'";
  }
}

TEST(ExtractChemSymbol, ResultWidthAndTableUse) {
  EXPECT_EQ(extract("Fe1", 4), "Fe  ");
  EXPECT_EQ(extract("Fe1", 1), "F");
  EXPECT_EQ(extract("Fe1", 0), "");
  // The atomic number belongs to what the caller receives.
  std::string one(1, ' ');
  int z = 0;
  Extract_Chem_Symbol("Fe1", runtime::Text_Ref(one), z);
  // The label names iron, 26, but a one-character result cuts the symbol to "F", and the number
  // has to agree with that.
  EXPECT_EQ(z, 9);  // "F"
  // Without the atomic number the table is not touched.
  Free_Element_Table();
  EXPECT_EQ(extract("Fe1"), "Fe");
  EXPECT_FALSE(Element_Table.allocated());
  // The assignment inside the argument widens the string to two characters before the reference is
  // formed, so the whole symbol "Fe" fits this time.
  Extract_Chem_Symbol("Fe1", runtime::Text_Ref(one = "  "), z);
  EXPECT_TRUE(Element_Table.allocated());
  EXPECT_EQ(z, 26);
}

TEST(ElementTable, RecordInvariants) {
  Set_Element_Table();
  ASSERT_EQ(Element_Table.size(), 108);
  std::set<std::string> seen;
  int zero_radius_states = 0;
  for (int i = 1; i <= 108; ++i) {
    const Element_Data_Type& e = *Element_Table.row(i);
    // Up to row 105 the row number is the atomic number. Rows 106 to 108 are the special entries,
    // which repeat the numbers 5 and 1, so a search by atomic number must not run into them.
    if (i <= 105) {
      EXPECT_EQ(e.Atomic_Number, i);
    }
    // Symbols are the search key; with a duplicate, the record returned would depend on the search
    // order.
    EXPECT_TRUE(seen.insert(e.Symbol.str()).second) << "symbol twice: " << e.Symbol.str();
    std::set<int> states;
    bool empty = false;
    for (int k = 0; k < 5; ++k) {
      const int s = e.Oxidation_States[k];
      // State 0 marks an unused slot. Filled slots come first and without gaps, because a scan
      // that stops at the first 0 would miss a state stored behind it.
      if (s == 0) {
        empty = true;
        EXPECT_EQ(e.Ionic_Radii[k], 0.0f) << i << " slot " << k + 1;
      } else {
        EXPECT_FALSE(empty) << i << ": filled slot " << k + 1 << " after an empty one";
        EXPECT_TRUE(states.insert(s).second) << i << ": state " << s << " twice";
        if (e.Ionic_Radii[k] == 0.0f) ++zero_radius_states;
      }
    }
  }
  // This pins the number of states listed without a radius, such as nitrogen 2. Filling in or
  // losing a single radius changes the count.
  EXPECT_EQ(zero_radius_states, 81);
  // The special entries copy their parent element, except for what belongs
  // to the isotope (weight and neutron fields, checked below).
  const Element_Data_Type &b = *Element_Table.row(5), &bs = *Element_Table.row(106);
  const Element_Data_Type &h = *Element_Table.row(1), &d = *Element_Table.row(108);
  const Element_Data_Type& ze = *Element_Table.row(107);
  EXPECT_EQ(bs.Atomic_Number, 5);
  EXPECT_EQ(bs.Oxidation_States, b.Oxidation_States);
  EXPECT_EQ(bs.Covalent_Radius, b.Covalent_Radius);
  EXPECT_EQ(d.Atomic_Number, 1);
  EXPECT_EQ(d.Covalent_Radius, h.Covalent_Radius);
  EXPECT_EQ(d.Ionic_Radii, h.Ionic_Radii);
  EXPECT_EQ(ze.Atomic_Number, 1);
  // This entry mixes its parents: the atomic number is hydrogen's, the volume is boron's.
  EXPECT_EQ(ze.Atomic_Volume, b.Atomic_Volume);
  EXPECT_EQ(ze.Scattering_Length, 0.0f);
}

TEST(ElementTable, NeutronFieldsFromTheSources) {
  Set_Element_Table();
  // Neutron News 1992 through cctbx, in 10^-12 cm; isotope-only elements from
  // periodictable's isotope records; PU (Pu-238) in neither: zeros.
  const struct {
    // rec is a row number, equal to the atomic number except for the special rows 106 and 108.
    int rec;
    float b, incoherent, absorption;
  } cases[] = {
      {6, 0.6646f, 0.001f, 0.0035f},   {43, 0.68f, 0.5f, 20.0f},   {61, 1.26f, 1.3f, 168.4f},
      {64, 0.65f, 151.0f, 49700.0f},   {88, 1.0f, 0.0f, 12.8f},    {91, 0.91f, 0.1f, 200.6f},
      {93, 1.055f, 0.5f, 175.9f},      {94, 0.0f, 0.0f, 0.0f},     {95, 0.83f, 0.3f, 75.3f},
      {96, 0.95f, 0.0f, 16.2f},        {92, 0.8417f, 0.005f, 7.57f},
      // Mended: boron-11 carried natural boron's cross-sections (1.7 b and
      // 767 b, boron-10 being the absorber) and deuterium zeros; periodictable's
      // B-11 and H-2 records.
      {106, 0.665f, 0.21f, 0.0055f},   {108, 0.6671f, 2.05f, 0.000519f},
  };
  for (const auto& c : cases) {
    const Element_Data_Type& e = *Element_Table.row(c.rec);
    EXPECT_EQ(e.Scattering_Length, c.b) << c.rec;
    EXPECT_EQ(e.Incoherent_Xs, c.incoherent) << c.rec;
    EXPECT_EQ(e.Absorption_Xs, c.absorption) << c.rec;
  }
  // Boron-11's weight is the isotope's (periodictable B-11), not boron's 10.81.
  EXPECT_EQ(Find_Atomic_Weight("BS"), 11.009306f);
  EXPECT_EQ(Find_Absorption_Xs("Bs1"), 0.0055f);
  // Zeros stand for absent data in these records, so a caller cannot read them as a measured zero.
  for (const char* s : {"PO", "AT", "RN", "FR", "AC", "BK", "CF", "ES", "FM", "MD", "NO", "LR", "KU", "HA"}) {
    EXPECT_EQ(Find_Scattering_Length(s), 0.0f) << s;
    EXPECT_EQ(Find_Incoherent_Xs(s), 0.0f) << s;
    EXPECT_EQ(Find_Absorption_Xs(s), 0.0f) << s;
  }
}

// ---------------------------------------------------------- life cycle

TEST(TableLifeCycle, SetTwiceAllocatesOnceAndRewrites) {
  set_all();
  // The row pointers are taken before the second set_all on purpose: they remain usable only
  // because setting a table that is already present keeps its storage.
  const Element_Data_Type* e = Element_Table.row(26);
  const Xray_FF_Coeff_Type* x = Xray_FF_Table.row(54);
  const Anomalous_Disp_Type* a = Anomalous_Table.row(26);
  const Magnetic_FF_Coeff_Type* m = MagFF_J6_Table.row(39);
  // One field in each of four tables is spoiled, so a second set that merely returned early would
  // leave the junk in place and fail below.
  Element_Table.row(26)->Atomic_Weight = -1.0f;
  Xray_FF_Table.row(54)->Symb = "junk";
  Anomalous_Table.row(26)->F_Prime[2] = 99.0f;
  MagFF_J6_Table.row(39)->Coeff[0] = 99.0f;
  set_all();
  // Same storage, every record written again.
  EXPECT_EQ(Element_Table.row(26), e);
  EXPECT_EQ(Xray_FF_Table.row(54), x);
  EXPECT_EQ(Anomalous_Table.row(26), a);
  EXPECT_EQ(MagFF_J6_Table.row(39), m);
  EXPECT_EQ(e->Atomic_Weight, 55.847f);
  EXPECT_EQ(x->Symb.view(), "fe+3");
  EXPECT_EQ(a->F_Prime[2], -1.179f);
  EXPECT_EQ(m->Coeff[0], -0.0224f);
}

TEST(TableLifeCycle, FreeMakesAbsentAndLookUpsRebuild) {
  set_all();
  free_all();
  free_all();  // freeing absent tables does nothing
  EXPECT_FALSE(Element_Table.allocated());
  EXPECT_FALSE(Xray_FF_Table.allocated());
  EXPECT_FALSE(Anomalous_Table.allocated());
  EXPECT_FALSE(MagFF_J0_Table.allocated() || MagFF_J2_Table.allocated() || MagFF_J4_Table.allocated() ||
               MagFF_J6_Table.allocated());
  EXPECT_EQ(Element_Table.size(), 0);
  // Equal begin and end make a range loop over an absent table run zero times.
  EXPECT_EQ(Element_Table.begin(), Element_Table.end());
  // The element look-ups build their table; the others stay absent.
  EXPECT_EQ(Find_Atomic_Weight("FE"), 55.847f);
  EXPECT_EQ(Element_Table.size(), 108);
  Set_MagFF_Tables();
  // The sum is 119 rows for j0, 97 each for j2 and j4, and 39 for j6.
  EXPECT_EQ(MagFF_J0_Table.size() + MagFF_J2_Table.size() + MagFF_J4_Table.size() + MagFF_J6_Table.size(), 352);
}

TEST(TableLifeCycle, AbsentTablesAndBadIndicesFindNothing) {
  free_all();
  // Unlike the element look-ups, these searches do not build their table; 0 is no valid row, and
  // row(0) gives a null pointer as well.
  EXPECT_EQ(find_xray_ff_entry("fe"), 0);
  EXPECT_EQ(find_anomalous_entry("fe"), 0);
  EXPECT_EQ(find_magff_rows("MFE3").j0, 0);
  EXPECT_EQ(Xray_FF_Table.row(1), nullptr);
  EXPECT_EQ(Anomalous_Table.row(26), nullptr);
  EXPECT_EQ(MagFF_J0_Table.row(27), nullptr);
  set_all();
  // The extreme values matter for the bounds check itself: computing i - 1 for INT_MIN before
  // comparing would overflow.
  for (int i : {0, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(Element_Table.row(i), nullptr) << i;
    EXPECT_EQ(Xray_FF_Table.row(i), nullptr) << i;
    EXPECT_EQ(Anomalous_Table.row(i), nullptr) << i;
    EXPECT_EQ(MagFF_J0_Table.row(i), nullptr) << i;
    EXPECT_EQ(Xray_Target_Table.row(i), nullptr) << i;
    EXPECT_FALSE(anomalous_entry_sourced(i)) << i;
  }
  EXPECT_EQ(Element_Table.row(109), nullptr);
  EXPECT_NE(Element_Table.row(108), nullptr);
  EXPECT_EQ(Xray_FF_Table.row(215), nullptr);
  EXPECT_EQ(Anomalous_Table.row(99), nullptr);
  EXPECT_EQ(MagFF_J6_Table.row(40), nullptr);
  EXPECT_EQ(Xray_Target_Table.row(8), nullptr);
}

// ------------------------------------------------------------- X-ray

TEST(XrayFF, KeySearch) {
  Set_Xray_FF_Table();
  // Case and trailing blanks are ignored, but the sign must precede a single digit: "fe+3" is row
  // 54, while "fe3+" and "fe+03" find nothing. An overlong key is not cut to four characters, or
  // "fe+3x" would pass as "fe+3".
  const struct {
    const char* species;
    int want;
  } cases[] = {
      {"FE+3", 54}, {"fe", 52}, {"fe  ", 52}, {"Fe  ", 52}, {"fe3+", 0},  {"fe+03", 0}, {"d", 214},
      {"h", 1},     {"o-2", 212}, {"O-1 ", 13}, {"ze", 213}, {"CV", 10},  {"siv", 24},  {"fe+3  ", 54},
      {"", 0},      {"    ", 0},  {"fe+3x", 0}, {"\xC3\xA9", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(find_xray_ff_entry(c.species), c.want) << "'" << c.species << "'";
}

TEST(XrayFF, Invariants) {
  Set_Xray_FF_Table();
  ASSERT_EQ(Xray_FF_Table.size(), 214);
  std::set<std::string> keys, negative, three_term;
  for (int i = 1; i <= 214; ++i) {
    const Xray_FF_Coeff_Type& x = *Xray_FF_Table.row(i);
    EXPECT_TRUE(keys.insert(x.Symb.str()).second) << x.Symb.str();
    // Negative coefficients are legitimate in these fits. Counting the species that have one
    // exposes a minus sign dropped from or added to a species' only negative value.
    bool neg = x.C < 0;
    for (int k = 0; k < 4; ++k) neg = neg || x.A[k] < 0 || x.B[k] < 0;
    if (neg) negative.insert(x.Symb.str());
    if (i <= 211 && x.A[3] == 0 && x.B[3] == 0) three_term.insert(x.Symb.str());
    if (i > 211) continue;
    // f(0) is the number of electrons, Z minus the charge.
    const std::string k(x.Symb.trimmed());
    // The charge is read from the key. For "fe+3" the sign is at position 2, so q = 3 and f(0)
    // should be near 26 - 3 = 23; for "o-1" q = -1 gives 8 + 1 = 9. A key without a sign, such as
    // "siv", counts as neutral.
    const std::size_t p = k.find_first_of("+-");
    const int q = p == std::string::npos ? 0 : (k[p] == '-' ? -1 : 1) * (k[p + 1] - '0');
    // At zero scattering angle each Gaussian equals its amplitude, so f(0) is the sum of the A
    // values plus C and the B values drop out.
    const double f0 = double(x.A[0]) + x.A[1] + x.A[2] + x.A[3] + x.C;
    EXPECT_LT(std::fabs(f0 - (x.Z - q)), 0.06) << k;
  }
  EXPECT_EQ(negative.size(), 25u);
  for (const char* s : {"b   ", "n   ", "cl  ", "o-1 ", "sr+2", "y+3 ", "ca+2"}) EXPECT_EQ(negative.count(s), 1u) << s;
  EXPECT_EQ(three_term, (std::set<std::string>{"mo+6", "pd+2", "ag+2", "cd+2", "in+3", "sb+5"}));
  const auto f0 = [](int i) {
    const Xray_FF_Coeff_Type& x = *Xray_FF_Table.row(i);
    return x.A[0] + x.A[1] + x.A[2] + x.A[3] + x.C;
  };
  EXPECT_NEAR(f0(1), 0.999953f, 1e-6f);
  EXPECT_NEAR(f0(52), 25.9904f, 1e-4f);
  // Row 213 sums to zero, which is why the electron count above is checked only up to row 211.
  EXPECT_EQ(f0(213), 0.0f);
  // Z of the ions and of the extra entries follows from the element.
  EXPECT_EQ(Xray_FF_Table.row(find_xray_ff_entry("u+6"))->Z, 92);
  EXPECT_EQ(Xray_FF_Table.row(212)->Z, 8);
  EXPECT_EQ(Xray_FF_Table.row(214)->Z, 1);
  EXPECT_EQ(Xray_FF_Table.row(214)->A, Xray_FF_Table.row(1)->A);
}

// -------------------------------------------------------- anomalous

TEST(Anomalous, FetchByZAndBySymbol) {
  Set_Anomalous_Table();
  Set_Xray_FF_Table();
  // This is the chain a caller follows: "fe+3" finds X-ray row 54, its Z is 26, and row 26 of the
  // anomalous table is iron. Charge plays no part in the second step, so all ions of an element
  // share one record.
  const Anomalous_Disp_Type* fe = Anomalous_Table.row(Xray_FF_Table.row(find_xray_ff_entry("fe+3"))->Z);
  ASSERT_NE(fe, nullptr);
  EXPECT_EQ(fe->Symb.view(), "fe");
  // Columns are numbered from 1 and array elements from 0, so column 3, Cu K-alpha, is element 2.
  EXPECT_EQ(fe->F_Prime[3 - 1], -1.179f);
  EXPECT_EQ(fe->F_Double_Prime[3 - 1], 3.204f);
  for (int z : {98, 1}) {  // cf takes "ze"; d and ze of the X-ray table take h
    const Anomalous_Disp_Type* a = Anomalous_Table.row(z);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(a->F_Prime[k] == 0 && a->F_Double_Prime[k] == 0) << z;
  }
  // The whole symbol has to match apart from case and trailing blanks: "Fe1" finds nothing
  // although the element look-ups accept such labels for some fields. Row 98 is stored under "ze",
  // so "cf" is not found.
  const struct {
    const char* symbol;
    int want;
  } cases[] = {{"u", 92}, {"U ", 92}, {"Fe", 26}, {"d ", 0}, {"D", 0}, {"ze", 98}, {"Fe1", 0}, {"", 0}, {"bk", 97}, {"cf", 0}};
  for (const auto& c : cases) EXPECT_EQ(find_anomalous_entry(c.symbol), c.want) << "'" << c.symbol << "'";
  // Heavy atoms carry real corrections: Pb at Cu K-alpha has f'' near 8.5.
  EXPECT_NEAR(Anomalous_Table.row(82)->F_Double_Prime[2], 8.5f, 0.3f);
}

TEST(Anomalous, UnsourcedEntriesAreExactlyTheUncoveredElements) {
  Set_Anomalous_Table();
  const std::set<int> unsourced = {84, 85, 86, 87, 88, 89, 90, 91, 93, 94, 95, 96};  // Po..Pa, Np..Cm
  for (int n = 1; n <= 98; ++n) {
    EXPECT_EQ(anomalous_entry_sourced(n), unsourced.count(n) == 0) << n;
    const Anomalous_Disp_Type& a = *Anomalous_Table.row(n);
    // Zero corrections here mean that no values are available, so anomalous_entry_sourced has to
    // be asked before a zero is taken as physical.
    if (!anomalous_entry_sourced(n)) {
      for (int k = 0; k < 5; ++k) EXPECT_TRUE(a.F_Prime[k] == 0 && a.F_Double_Prime[k] == 0) << n;
    } else if (n >= 3 && n <= 97) {
      EXPECT_GT(a.F_Double_Prime[0], 0.0f) << n;  // absorption at Cr K-alpha never vanishes
    }
  }
}

TEST(Anomalous, ColumnRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    // The two rules differ between the tabulated wavelengths. 1.79 is closer to Fe K-alpha1
    // (1.936) than to Cu (1.541), so nearest gives 2, while the refinement rule still gives 3. For
    // infinite input all distances are infinite and for NaN no comparison holds, so nearest ends
    // at column 1; the refinement rule sends NaN to column 5.
    double lambda;
    int refinement, nearest;
  } cases[] = {
      {1.5406, 3, 3}, {1.79, 3, 2}, {1.85, 2, 2}, {2.5, 1, 1},  {0.7107, 4, 4}, {0.61, 4, 5},
      {0.6, 5, 5},    {0.0, 5, 5},  {-1.0, 5, 5}, {inf, 1, 1},  {-inf, 5, 1},   {nan, 5, 1},
      // Half-way between Cu and Mo K-alpha1 (as float32): the smaller column.
      {(double(1.54059f) + double(0.70932f)) / 2, 4, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(anomalous_column_for_refinement(c.lambda), c.refinement) << c.lambda;
    EXPECT_EQ(anomalous_column_nearest(c.lambda), c.nearest) << c.lambda;
  }
}

// --------------------------------------------------------- magnetic

TEST(MagFF, RowSearch) {
  Set_MagFF_Tables();
  const struct {
    // Keys are case-sensitive here, unlike the X-ray ones, and need their leading M or J; only
    // trailing blanks are ignored. Rows of j0, j2 and j4 coincide up to 97, and j6 begins at j0
    // row 59, so MHO3 in row 73 has j6 row 73 - 58 = 15. Later j0 rows have no partner and give 0
    // for the rest.
    const char* key;
    int j0, j2, j4, j6;
  } cases[] = {
      {"MFE3", 27, 27, 27, 0}, {"MCE2", 59, 59, 59, 1}, {"MHO3", 73, 73, 73, 15}, {"MPR3", 97, 97, 97, 39},
      {"MSC0", 1, 1, 1, 0},    {"MPD1", 58, 58, 58, 0}, {"MO1 ", 98, 0, 0, 0},    {"MO1", 98, 0, 0, 0},
      {"JHO2", 111, 0, 0, 0},  {"JO1 ", 119, 0, 0, 0},  {"MXX1", 99, 0, 0, 0},    {"MV0", 8, 8, 8, 0},
      {"FE3 ", 0, 0, 0, 0},    {"mfe3", 0, 0, 0, 0},    {"JSM3", 0, 0, 0, 0},     {"JEU2", 0, 0, 0, 0},
      {"MFE3 ", 27, 27, 27, 0}, {"MFE30", 0, 0, 0, 0},  {"", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const MagFF_Rows r = find_magff_rows(c.key);
    EXPECT_EQ(r.j0, c.j0) << "'" << c.key << "'";
    EXPECT_EQ(r.j2, c.j2) << "'" << c.key << "'";
    EXPECT_EQ(r.j4, c.j4) << "'" << c.key << "'";
    EXPECT_EQ(r.j6, c.j6) << "'" << c.key << "'";
  }
}

TEST(MagFF, RowsLineUpAndSumToOne) {
  Set_MagFF_Tables();
  for (int r = 1; r <= 97; ++r) {
    // The j0 symbol carries a prefix letter that the other tables lack: "MFE3" loses its first
    // character and gains a blank, giving "FE3 ". A shifted row in one table would pair
    // coefficients of different ions.
    const std::string ion = std::string(MagFF_J0_Table.row(r)->Symbol.view().substr(1)) + " ";
    EXPECT_EQ(MagFF_J2_Table.row(r)->Symbol.view(), ion) << r;
    EXPECT_EQ(MagFF_J4_Table.row(r)->Symbol.view(), ion) << r;
    if (r >= 59) {
      EXPECT_EQ(MagFF_J6_Table.row(r - 58)->Symbol.view(), ion) << r;
    }
  }
  for (int r = 1; r <= 119; ++r) {
    const Magnetic_FF_Coeff_Type& m = *MagFF_J0_Table.row(r);
    // The even elements are the amplitudes and the constant. At zero scattering angle the
    // exponentials are 1, so their sum is the value there, normally 1.
    const double s0 = double(m.Coeff[0]) + m.Coeff[2] + m.Coeff[4] + m.Coeff[6];
    const std::string k = m.Symbol.str();
    // The exceptions are pinned to their stored sums within 1e-6, while regular rows may deviate
    // from 1 by 0.0025, the rounding left in the fitted coefficients.
    const double want = k == "MXX1" || k == "MXX2" ? 0.0 : k == "JND2" ? 1.013817 : k == "JDY3" ? 1.131665 : 1.0;
    EXPECT_NEAR(s0, want, want == 1.0 ? 0.0025 : 1e-6) << k;
  }
  // The search returns row 111 for this doubled key, and equal coefficients make it irrelevant
  // which copy is used.
  EXPECT_EQ(MagFF_J0_Table.row(111)->Coeff, MagFF_J0_Table.row(112)->Coeff);  // JHO2 twice
  EXPECT_EQ(MagFF_J0_Table.row(119)->Coeff, MagFF_J0_Table.row(98)->Coeff);   // JO1 = MO1
  EXPECT_EQ(MagFF_J2_Table.row(37)->Coeff, MagFF_J2_Table.row(38)->Coeff);    // NI3 = NI4
}

}  // namespace
