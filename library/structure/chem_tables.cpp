/*
 * Fills the element, X-ray, anomalous-dispersion and magnetic tables by copying constant rows
 * field by field, and answers key look-ups by scanning from row 1, so the first match wins. Keys
 * are brought to the width of the stored symbol before comparison: upper case for elements, lower
 * case for X-ray and anomalous entries, unchanged for magnetic ones. Element look-ups build their
 * table when it is absent; the other key scans find nothing until the matching Set_ routine has
 * run. A repeated Set_ rewrites the records in place, while a Free_ releases the storage and
 * leaves earlier row pointers dangling.
 */
#include "library/structure/chem_tables.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "library/text/text_basics.h"
#include "library/structure/data/chem_tables_rows.h"

namespace qv::chem_tables {

// The fill loops dereference row(i) without a null check and index the constant rows by the same
// counter. Equal counts keep both in range and leave no record at its defaults.
static_assert(Element_Table.capacity() == data::n_elements);
static_assert(Xray_FF_Table.capacity() == data::n_xray_ff);
static_assert(Anomalous_Table.capacity() == data::n_anomalous);
static_assert(MagFF_J0_Table.capacity() == data::n_magff_j0);
static_assert(MagFF_J2_Table.capacity() == data::n_magff_j2);
static_assert(MagFF_J4_Table.capacity() == data::n_magff_j4);
static_assert(MagFF_J6_Table.capacity() == data::n_magff_j6);

namespace {

constexpr float default_covalent_radius = 1.4f;  // angstrom, for a symbol no record holds

// <j0> rows 59..97 have their <j6> row 58 places earlier.
constexpr int first_j6_row = 59;
// Also the size of the <j2> and <j4> tables; the last <j6> row is 97 - 58 = 39, the size of that
// table.
constexpr int last_ion_row = 97;

bool is_upper_letter(char c) { return c >= 'A' && c <= 'Z'; }

// The first two characters of a text, blank-padded.
std::string first_two(std::string_view s) {
  std::string key(s.substr(0, 2));
  key.resize(2, ' ');
  return key;
}

// The text as a key of n characters, blank-padded; nothing when it holds
// anything but blanks beyond n, since such a text names no tabulated key.
std::optional<std::string> key_of_width(std::string_view s, std::size_t n) {
  // For n = 4, "fe+03" is refused because '3' stands at index 4, while "fe" followed by any number
  // of blanks passes.
  if (s.size() > n && s.find_first_not_of(' ', n) != std::string_view::npos) return std::nullopt;
  std::string key(s.substr(0, n));
  key.resize(n, ' ');
  return key;
}

// The row of `table` whose Symb equals the name as a key of `width`
// characters, lower-cased; 0 when none does or the table is absent.
template <class Table>
int find_lower_case_key(const Table& table, std::string_view name, std::size_t width) {
  const std::optional<std::string> key = key_of_width(name, width);
  if (!key) return 0;
  const std::string lower = text::Lower_Case(*key);
  // An absent table has size 0, so the loop is skipped; within 1..size() row(i) is not null.
  for (int i = 1; i <= table.size(); ++i)
    if (table.row(i)->Symb.view() == lower) return i;
  return 0;
}

// Element look-up key: upper case, the second character blanked when it is
// no letter and `blank_non_letter` asks for it.
const Element_Data_Type* find_element(std::string_view symbol, bool blank_non_letter) {
  // Leading blanks are not dropped here, unlike in Extract_Chem_Symbol: " C" stays " C" and does
  // not become "C ". The result points into Element_Table, so it must be used before
  // Free_Element_Table runs; the callers here read one field at once.
  std::string key = text::Upper_Case(first_two(symbol));
  if (blank_non_letter && !is_upper_letter(key[1])) key[1] = ' ';
  if (!Element_Table.allocated()) Set_Element_Table();
  for (const Element_Data_Type& e : Element_Table)
    if (e.Symbol.view() == key) return &e;
  return nullptr;
}

// N is deduced from both arguments, so a record array and a data row of different lengths do not
// compile.
template <std::size_t N>
void copy_array(std::array<float, N>& to, const float (&from)[N]) {
  std::copy(std::begin(from), std::end(from), to.begin());
}

template <class Table>
void set_magff(Table& table, const data::MagFF_Row* rows) {
  // The pointer `rows` carries no length; the loop relies on the capacity assertions above to stay
  // inside the data.
  for (int r = 1; r <= table.capacity(); ++r) {
    Magnetic_FF_Coeff_Type& m = *table.row(r);
    m.Symbol = rows[r - 1].key;
    copy_array(m.Coeff, rows[r - 1].coeff);
  }
}

}  // namespace

// ---------------------------------------------------------------- elements

void Set_Element_Table() {
  // Must come before the loop, since row(i) is null while the table is absent.
  Element_Table.allocate();
  for (int i = 1; i <= data::n_elements; ++i) {
    const data::Element_Row& r = data::element_rows[i - 1];
    Element_Data_Type& e = *Element_Table.row(i);
    e.Symbol = r.symbol;
    e.Name = r.name;
    e.Atomic_Number = r.z;
    e.Atomic_Weight = r.weight;
    e.Covalent_Radius = r.covalent;
    e.Waals_Radius = r.waals;
    e.Atomic_Volume = r.volume;
    // copy_array takes float arrays only, so the integer states are copied directly and without
    // its length check: a data row may hold at most five.
    std::copy(std::begin(r.states), std::end(r.states), e.Oxidation_States.begin());
    copy_array(e.Ionic_Radii, r.radii);
    e.Scattering_Length = r.b;
    e.Incoherent_Xs = r.incoherent;
    e.Absorption_Xs = r.absorption;
  }
}

void Free_Element_Table() { Element_Table.release(); }

float Find_Atomic_Weight(std::string_view symbol) {
  const Element_Data_Type* e = find_element(symbol, false);
  return e ? e->Atomic_Weight : 0.0f;
}

float Find_Atomic_Volume(std::string_view symbol) {
  const Element_Data_Type* e = find_element(symbol, false);
  return e ? e->Atomic_Volume : 0.0f;
}

float Find_Covalent_Radius(std::string_view symbol) {
  const Element_Data_Type* e = find_element(symbol, true);
  return e ? e->Covalent_Radius : default_covalent_radius;
}

float Find_Scattering_Length(std::string_view symbol) {
  const Element_Data_Type* e = find_element(symbol, true);
  return e ? e->Scattering_Length : 0.0f;
}

float Find_Incoherent_Xs(std::string_view symbol) {
  const Element_Data_Type* e = find_element(symbol, true);
  return e ? e->Incoherent_Xs : 0.0f;
}

float Find_Absorption_Xs(std::string_view symbol) {
  const Element_Data_Type* e = find_element(symbol, true);
  return e ? e->Absorption_Xs : 0.0f;
}

float Find_Ionic_Radius(std::string_view symbol, int state) {
  const Element_Data_Type* e = find_element(symbol, true);
  if (!e) return 0.0f;
  // State 0 matches the first empty slot, whose radius is 0, so it gives the same result as no
  // match.
  for (std::size_t k = 0; k < e->Oxidation_States.size(); ++k)
    if (e->Oxidation_States[k] == state) return e->Ionic_Radii[k];
  return 0.0f;
}

void Extract_Chem_Symbol(std::string_view label, runtime::Text_Ref symbol) {
  const std::size_t lead = label.find_first_not_of(' ');
  // A blank or empty label has no first non-blank; the empty view then gives a pair of two blanks.
  std::string pair = first_two(lead == std::string_view::npos ? std::string_view() : label.substr(lead));
  // Tests the second character alone. "  O2-" is first trimmed to "O2-", cut to "O2", and becomes
  // "O " here.
  if (std::string_view("1234567890+-.").find(pair[1]) != std::string_view::npos) pair[1] = ' ';
  // Raising both letters and then lowering the second gives one form for any input case: "fe" and
  // "FE" both end as "Fe".
  pair = text::Upper_Case(pair);
  pair[1] = text::Lower_Case(pair.substr(1, 1))[0];
  symbol.assign(pair);
}

// The look-up reads the symbol back after it was stored, so the capacity matters: "Fe1" stored in
// one character is cut to "F", and z becomes 9 (fluorine), not 26. Callers need to set z
// beforehand to recognise a label that names no element.
void Extract_Chem_Symbol(std::string_view label, runtime::Text_Ref symbol, int& z) {
  Extract_Chem_Symbol(label, symbol);
  // The key is what the caller receives: a one-character symbol gives "F ".
  if (const Element_Data_Type* e = find_element(symbol.view(), false)) z = e->Atomic_Number;
}

// ---------------------------------------------------------- X-ray factors

void Set_Xray_FF_Table() {
  Xray_FF_Table.allocate();
  for (int i = 1; i <= data::n_xray_ff; ++i) {
    const data::Xray_FF_Row& r = data::xray_ff_rows[i - 1];
    Xray_FF_Coeff_Type& x = *Xray_FF_Table.row(i);
    x.Symb = r.key;
    x.Z = r.z;
    copy_array(x.A, r.a);
    copy_array(x.B, r.b);
    x.C = r.c;
  }
}

void Free_Xray_FF_Table() { Xray_FF_Table.release(); }

int find_xray_ff_entry(std::string_view species) { return find_lower_case_key(Xray_FF_Table, species, 4); }

// --------------------------------------------------- anomalous dispersion

void Set_Anomalous_Table() {
  Anomalous_Table.allocate();
  for (int i = 1; i <= data::n_anomalous; ++i) {
    const data::Anomalous_Row& r = data::anomalous_rows[i - 1];
    Anomalous_Disp_Type& a = *Anomalous_Table.row(i);
    a.Symb = r.key;
    copy_array(a.F_Prime, r.fp);
    copy_array(a.F_Double_Prime, r.fpp);
  }
}

void Free_Anomalous_Table() { Anomalous_Table.release(); }

// Reads the constant rows, not Anomalous_Table, so the answer does not depend on whether the table
// is present. The range test must come first, as it guards the index.
bool anomalous_entry_sourced(int n) { return n >= 1 && n <= data::n_anomalous && data::anomalous_rows[n - 1].sourced; }

// With width 2, "Fe1" or "Fe+3" gives 0, whereas the element look-ups cut such text to its first
// two characters.
int find_anomalous_entry(std::string_view symbol) { return find_lower_case_key(Anomalous_Table, symbol, 2); }

int anomalous_column_for_refinement(double lambda1) {
  // Just below the K-alpha1 lines of Cr, Fe, Cu and Mo, angstrom.
  constexpr double edge[4] = {2.28962, 1.93597, 1.54051, 0.70926};
  // The edges must stay in descending order, because the first one below the sum wins. For 1.54059
  // the sum is 1.64059, which passes over 2.28962 and 1.93597 and takes column 3; for 0.55942 the
  // sum 0.65942 lies below all four, giving 5.
  for (int k = 1; k <= 4; ++k)
    if (edge[k - 1] < lambda1 + 0.1) return k;
  return 5;  // also for NaN: no comparison holds
}

// Can differ from the refinement choice: for 1.78919 the distance to column 2 is 0.14712 and to
// column 3 is 0.2486, so this gives 2, while anomalous_column_for_refinement gives 3.
int anomalous_column_nearest(double lambda) {
  int best = 1;
  double best_d = std::fabs(static_cast<double>(Xray_Target_Table.row(1)->Kalpha1) - lambda);
  // Stops at 5 although the target table has 7 rows, since rows 6 and 7 have no column in
  // Anomalous_Table.
  for (int k = 2; k <= 5; ++k) {
    const double d = std::fabs(static_cast<double>(Xray_Target_Table.row(k)->Kalpha1) - lambda);
    if (d < best_d) {  // strict: a tie keeps the smaller column; NaN keeps 1
      best = k;
      best_d = d;
    }
  }
  return best;
}

// ------------------------------------------------ magnetic form factors

void Set_MagFF_Tables() {
  // All four are allocated before any is filled, because set_magff dereferences their rows.
  MagFF_J0_Table.allocate();
  MagFF_J2_Table.allocate();
  MagFF_J4_Table.allocate();
  MagFF_J6_Table.allocate();
  set_magff(MagFF_J0_Table, data::magff_j0_rows);
  set_magff(MagFF_J2_Table, data::magff_j2_rows);
  set_magff(MagFF_J4_Table, data::magff_j4_rows);
  set_magff(MagFF_J6_Table, data::magff_j6_rows);
}

void Free_MagFF_Tables() {
  MagFF_J0_Table.release();
  MagFF_J2_Table.release();
  MagFF_J4_Table.release();
  MagFF_J6_Table.release();
}

MagFF_Rows find_magff_rows(std::string_view key) {
  MagFF_Rows rows;
  const std::optional<std::string> k = key_of_width(key, 4);
  if (!k) return rows;
  for (int r = 1; r <= MagFF_J0_Table.size(); ++r) {
    // The comparison covers all four characters and keeps case, so "mfe3" does not match "MFE3".
    if (MagFF_J0_Table.row(r)->Symbol.view() != *k) continue;
    rows.j0 = r;
    if (r <= last_ion_row && MagFF_J2_Table.row(r) && MagFF_J4_Table.row(r)) rows.j2 = rows.j4 = r;
    // Row 59 maps to <j6> row 1 and row 97 to row 39. A match at row 60 gives j2 = j4 = 60 and j6
    // = 2; one at row 101 sets j0 alone.
    if (r >= first_j6_row && r <= last_ion_row && MagFF_J6_Table.row(r - (first_j6_row - 1)))
      rows.j6 = r - (first_j6_row - 1);
    return rows;
  }
  return rows;
}

}  // namespace chem_tables
