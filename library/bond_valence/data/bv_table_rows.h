// Constant rows of the bond-valence tables, written by gen_bv_tables.py into
// bv_tables.cpp; the Set_ routines copy them into the module tables.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::bond_valence::data {

constexpr int n_anions = 14;
constexpr int n_references = 36;
constexpr int n_bv = 247;
constexpr int n_soft = 168;
constexpr int n_ion_property = 183;
constexpr int n_ion_param = 132;

struct BV_Row {
  const char* symb;
  float r0[n_anions];
  float b[n_anions];
  int refnum[n_anions];
};

struct Soft_Row {
  const char* symb;
  float r0[n_anions];
  float b[n_anions];
  float nc[n_anions];
  float rcut[n_anions];
  int refnum[n_anions];
};

struct Ion_Property_Row {
  int z;
  const char* symb;
  int charge;
  int common_ox;
  float mass;
  int princ_qn;
  int group;
  int block;
  float radius;
  float softness;
};

struct Ion_Param_Row {
  const char* symb;
  float nc, r0, rcut, d0, rmin, alpha;
  int refnum;
  int held;  // 0: the record keeps its key and no values
};

extern const char* const reference_rows[n_references];
extern const BV_Row bv_rows[n_bv];
extern const Soft_Row soft_rows[n_soft];
extern const Ion_Property_Row ion_property_rows[n_ion_property];
extern const Ion_Param_Row ion_param_rows[n_ion_param];

}  // namespace qv::bond_valence::data
