// Chemical and scattering tables: the element table with its look-ups by
// symbol, the X-ray form-factor table, the anomalous-dispersion table with the
// X-ray tube wavelengths, and the <j0>..<j6> magnetic form-factor tables, with
// the key scans that their users share.
// Uses: numerics (case conversion) and the run time's fixed-length text.
//
// Each table is process-wide and either absent or present with all its
// records, indexed from 1. Set_<table> makes it present when absent and
// rewrites every record on each call; Free_<table> makes it absent. No file is
// read: the records are copied from constants compiled into the library.
// Reading an absent table, or a row outside it, finds nothing (nullptr or
// row 0); it never touches released storage. Single-threaded use only:
// setting, freeing and reading must not overlap.
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"

namespace qv::chem_tables {

void Set_Element_Table();
void Free_Element_Table();
void Set_Xray_FF_Table();
void Free_Xray_FF_Table();
void Set_Anomalous_Table();
void Free_Anomalous_Table();
void Set_MagFF_Tables();
void Free_MagFF_Tables();

// A module table of N records, indexed 1..N, that is absent or present.
// Only the Set_ and Free_ routines above change its state.
template <class Record, int N>
class Table_Array {
 public:
  static constexpr int capacity() { return N; }
  bool allocated() const { return !rows_.empty(); }
  int size() const { return static_cast<int>(rows_.size()); }  // 0 when absent

  // nullptr when the table is absent or i is outside 1..N.
  const Record* row(int i) const { return allocated() && i >= 1 && i <= N ? &rows_[i - 1] : nullptr; }
  Record* row(int i) { return allocated() && i >= 1 && i <= N ? &rows_[i - 1] : nullptr; }

  // The records in order; an empty range when absent.
  const Record* begin() const { return rows_.data(); }
  const Record* end() const { return rows_.data() + rows_.size(); }

 private:
  friend void Set_Element_Table();
  friend void Free_Element_Table();
  friend void Set_Xray_FF_Table();
  friend void Free_Xray_FF_Table();
  friend void Set_Anomalous_Table();
  friend void Free_Anomalous_Table();
  friend void Set_MagFF_Tables();
  friend void Free_MagFF_Tables();

  void allocate() {
    if (!allocated()) rows_.resize(N);
  }
  void release() { std::vector<Record>().swap(rows_); }

  std::vector<Record> rows_;
};

// A constant table of N records, indexed 1..N, present from program start.
template <class Record, int N>
struct Constant_Table {
  std::array<Record, N> rows;
  static constexpr int size() { return N; }
  // nullptr when i is outside 1..N.
  constexpr const Record* row(int i) const { return i >= 1 && i <= N ? &rows[i - 1] : nullptr; }
};

// ---------------------------------------------------------------- elements

// One chemical element. Units: weight g/mol, radii angstrom, volume cm3/mol,
// scattering length 10^-12 cm (real part of the coherent length of Neutron
// News 3 (1992) 26), cross-sections barn (absorption for 2200 m/s neutrons).
struct Element_Data_Type {
  runtime::Fixed_Text<2> Symbol;  // upper case, blank-padded: "H ", "FE"
  runtime::Fixed_Text<12> Name;   // "Hydrogen"; blank for KU and HA
  int Atomic_Number = 0;
  float Atomic_Weight = 0.0f;
  float Covalent_Radius = 0.0f;  // 0 where none is known
  float Waals_Radius = 0.0f;
  float Atomic_Volume = 0.0f;
  // Slots [0..4] in the table's order, filled slots first, 0 in empty slots;
  // Ionic_Radii[k] belongs to Oxidation_States[k] (0 where none is known).
  std::array<int, 5> Oxidation_States{};
  std::array<float, 5> Ionic_Radii{};
  float Scattering_Length = 0.0f;
  float Incoherent_Xs = 0.0f;
  float Absorption_Xs = 0.0f;
};

// Record i holds Z = i for 1..105; then "BS" (boron-11, Z 5), "ZE" (a zero
// scatterer, Z 1) and "D " (deuterium, Z 1). No symbol occurs twice.
inline Table_Array<Element_Data_Type, 108> Element_Table;

// Look-ups by chemical symbol. Each reads the first two characters of the
// text (blank-padded when shorter), in any case, builds the table when it is
// absent and returns the field of the first record whose Symbol equals that
// key: 0.0 when none does (1.4 for the covalent radius). A record that holds 0
// gives 0. The weight and the volume keep a second character that is not a
// letter in the key ('C1' finds nothing); the others turn it into a blank
// ('C1', 'O-2', 'Fe+3' find C, O and FE).
float Find_Atomic_Weight(std::string_view symbol);
float Find_Atomic_Volume(std::string_view symbol);
float Find_Covalent_Radius(std::string_view symbol);
float Find_Scattering_Length(std::string_view symbol);
float Find_Incoherent_Xs(std::string_view symbol);
float Find_Absorption_Xs(std::string_view symbol);
// The ionic radius of the first slot holding `state`; 0.0 when none does
// (so always for state 0).
float Find_Ionic_Radius(std::string_view symbol, int state);

// Chemical symbol of an atom label: leading blanks dropped, the first two
// characters kept, a second character among "1234567890+-." blanked, then
// written first upper, second lower: 'Fe1' -> "Fe", 'CA1' -> "Ca", 'O2-' ->
// "O ", 'C_1' -> "C_", '1H' -> "1h". The pair is cut or blank-padded to the
// capacity of `symbol`. The form with `z` sets it to the atomic number of the
// record that the stored symbol names (building the table when absent) and
// leaves it as it was when none does.
void Extract_Chem_Symbol(std::string_view label, runtime::Text_Ref symbol);
void Extract_Chem_Symbol(std::string_view label, runtime::Text_Ref symbol, int& z);

// ---------------------------------------------------------- X-ray factors

// f(s) = sum_i A[i] exp(-B[i] s^2) + C, s = sin(theta)/lambda in 1/angstrom;
// A and C in electrons, B in angstrom^2 (International Tables Vol. C,
// Table 6.1.1.4).
struct Xray_FF_Coeff_Type {
  // Lower-case element symbol, then for an ion its charge sign first with one
  // digit, blank-padded: "fe  ", "fe+3", "h-1 "; valence forms "cv  ", "siv ".
  runtime::Fixed_Text<4> Symb;
  int Z = 0;
  std::array<float, 4> A{};
  std::array<float, 4> B{};
  float C = 0.0f;
};

// Entries 1..211 by Z (H to Cf), neutral atom, valence form, ions by
// increasing charge; then "o-2" (Z 8), "ze" (all zero, Z 1), "d" (as H, Z 1).
inline Table_Array<Xray_FF_Coeff_Type, 214> Xray_FF_Table;

// The entry whose Symb equals the species text lower-cased (letters A-Z only)
// and blank-padded to four characters: "FE+3" -> 54, "fe" -> 52. 0 when none
// does, when the table is absent, or when the text holds anything but blanks
// beyond four characters ("fe+03").
int find_xray_ff_entry(std::string_view species);

// --------------------------------------------------- anomalous dispersion

// f' and f'' in electrons; element k-1 is column k: 1 Cr, 2 Fe, 3 Cu, 4 Mo,
// 5 Ag K-alpha.
struct Anomalous_Disp_Type {
  runtime::Fixed_Text<2> Symb;  // lower case: "fe", "h "
  std::array<float, 5> F_Prime{};
  std::array<float, 5> F_Double_Prime{};
};

// Entry n holds the element of Z = n for 1..97 (H to Bk); entry 98 is "ze",
// all zeros. Callers that hold a Z fetch Anomalous_Table.row(z): Z 98 (Cf)
// gets the zeros of "ze", other Z outside 1..98 nothing.
inline Table_Array<Anomalous_Disp_Type, 98> Anomalous_Table;

// False for the entries whose element no source covers (they hold zeros and
// give no dispersion correction), and for n outside 1..98.
bool anomalous_entry_sourced(int n);

// The entry whose Symb equals the chemical symbol lower-cased and
// blank-padded to two characters ("U" -> 92); 0 when none does ("D"), when
// the table is absent, or when the text holds anything but blanks beyond two
// characters.
int find_anomalous_entry(std::string_view symbol);

// Column for a pattern's first wavelength (angstrom), as the refinement run
// chooses it: the first of 2.28962, 1.93597, 1.54051, 0.70926 below
// lambda1 + 0.1, else 5 (also for NaN).
int anomalous_column_for_refinement(double lambda1);

// Column whose Kalpha1 in Xray_Target_Table lies nearest to lambda
// (angstrom), the smaller column on a tie; 1 for NaN.
int anomalous_column_nearest(double lambda);

// X-ray tube lines, wavelengths in angstrom.
struct Xray_Target_Type {
  std::string_view Symb;  // anode, upper case, two characters: "CU"
  float Kalpha1 = 0.0f;
  float Kalpha2 = 0.0f;
  float Kbeta = 0.0f;
};

// Entries 1..5 are the columns of Anomalous_Table, in its order.
inline constexpr Constant_Table<Xray_Target_Type, 7> Xray_Target_Table{{{
    {"CR", 2.28988f, 2.29428f, 2.0848f},
    {"FE", 1.93631f, 1.94043f, 1.7565f},
    {"CU", 1.54059f, 1.54431f, 1.3922f},
    {"MO", 0.70932f, 0.7136f, 0.63225f},
    {"AG", 0.55942f, 0.5638f, 0.49708f},
    {"CO", 1.78919f, 1.79321f, 1.62083f},
    {"NI", 1.65805f, 1.66199f, 1.50017f},
}}};

// ------------------------------------------------ magnetic form factors

// Coeff = A, a, B, b, C, c, D (a, b, c in angstrom^2), s = sin(theta)/lambda:
// <j0> and "J" rows: f(s) = A e^(-a s^2) + B e^(-b s^2) + C e^(-c s^2) + D;
// <j2>, <j4>, <j6> rows: <jl>(s) = s^2 (A e^(-a s^2) + ... + D).
struct Magnetic_FF_Coeff_Type {
  runtime::Fixed_Text<4> Symbol;  // upper case, blank-padded
  std::array<float, 7> Coeff{};
};

// <j0> rows 1..97 are ions ("MFE3", "MV0 "), 98 "MO1 " (oxygen), 99-100 all
// zero ("MXX1", "MXX2"), 101..119 "J" rows of rare-earth ions and "JO1 ".
// <j2> and <j4> row r belongs to <j0> row r (r <= 97); <j6> row r - 58 to
// <j0> row r (59 <= r <= 97). The four are present or absent together.
inline Table_Array<Magnetic_FF_Coeff_Type, 119> MagFF_J0_Table;
inline Table_Array<Magnetic_FF_Coeff_Type, 97> MagFF_J2_Table;
inline Table_Array<Magnetic_FF_Coeff_Type, 97> MagFF_J4_Table;
inline Table_Array<Magnetic_FF_Coeff_Type, 39> MagFF_J6_Table;

// Row numbers in the four tables; 0 where there is none.
struct MagFF_Rows {
  int j0 = 0;
  int j2 = 0;
  int j4 = 0;
  int j6 = 0;
};

// The first <j0> row whose Symbol equals the key exactly (no case folding; a
// shorter key is blank-padded: "MV0" finds "MV0 "), with the <j2>, <j4> and
// <j6> rows that belong to it. All zero when no row matches, when the tables
// are absent, or when the key holds anything but blanks beyond four
// characters.
MagFF_Rows find_magff_rows(std::string_view key);

}  // namespace chem_tables
