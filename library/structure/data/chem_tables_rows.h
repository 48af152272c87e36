// Constant rows of the chemical and scattering tables, as the generators in
// this folder write them; the Set_ routines copy them into the module tables.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::chem_tables::data {

constexpr int n_elements = 108;
constexpr int n_xray_ff = 214;
constexpr int n_anomalous = 98;
constexpr int n_magff_j0 = 119;
constexpr int n_magff_j2 = 97;
constexpr int n_magff_j4 = 97;
constexpr int n_magff_j6 = 39;

// Symbols and names are written as they read, without padding.
struct Element_Row {
  const char* symbol;
  const char* name;
  int z;
  float weight;    // g/mol
  float covalent;  // angstrom
  float waals;     // angstrom
  float volume;    // cm3/mol
  int states[5];   // filled slots first, 0 in empty slots
  float radii[5];  // angstrom, slot by slot
  float b;         // 10^-12 cm
  float incoherent, absorption;  // barn
};

struct Xray_FF_Row {
  const char* key;
  int z;
  float a[4], b[4], c;
};

// F_Prime then F_Double_Prime, columns Cr, Fe, Cu, Mo, Ag K-alpha.
struct Anomalous_Row {
  const char* key;
  float fp[5], fpp[5];
  bool sourced;  // false: no source value for this element, all zeros
};

struct MagFF_Row {
  const char* key;
  float coeff[7];  // A, a, B, b, C, c, D
};

extern const Element_Row element_rows[n_elements];
extern const Xray_FF_Row xray_ff_rows[n_xray_ff];
extern const Anomalous_Row anomalous_rows[n_anomalous];
extern const MagFF_Row magff_j0_rows[n_magff_j0];
extern const MagFF_Row magff_j2_rows[n_magff_j2];
extern const MagFF_Row magff_j4_rows[n_magff_j4];
extern const MagFF_Row magff_j6_rows[n_magff_j6];

}  // namespace chem_tables::data
