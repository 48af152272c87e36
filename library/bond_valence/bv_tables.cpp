/*
 * Fills the bond-valence tables from constant rows and answers lookups of anion keys and reference
 * texts. Each Set_ routine allocates its table before writing, then copies row i - 1 into record
 * i, because the rows count from 0 and the records from 1. A table therefore has to be set before
 * its records are read, and set again after its Free_ routine. The per-anion columns of the
 * bond-valence and softness tables hold one entry for each position of the anion list.
 */
#include "library/bond_valence/bv_tables.h"

#include "library/bond_valence/data/bv_table_rows.h"

namespace qv::bond_valence {

// Keys shorter than four characters carry a trailing blank, since the lookup compares all four.
// The radii below follow the same order, so a change to one list needs the same change in the
// other.
const std::array<Ion_Key, N_BV_Anions> BV_Anion_List = {
    Ion_Key("O-2 "), Ion_Key("F-1 "), Ion_Key("CL-1"), Ion_Key("BR-1"), Ion_Key("I-1 "),
    Ion_Key("S-2 "), Ion_Key("SE-2"), Ion_Key("TE-2"), Ion_Key("N-3 "), Ion_Key("P-3 "),
    Ion_Key("AS-3"), Ion_Key("H-1 "), Ion_Key("O-1 "), Ion_Key("SE-1")};

const std::array<float, N_BV_Anions> BV_Anion_Radius = {1.40f, 1.19f, 1.67f, 1.95f, 2.16f, 1.84f, 1.98f,
                                                        2.21f, 1.71f, 2.12f, 2.22f, 2.08f, 1.35f, 1.80f};

// The result counts from 1 and 0 means not found, so subtract 1 before indexing an array: "CL-1"
// gives 3, whose radius is element 2, 1.67. Case matters, and "O-2" without its blank gives 0.
int BV_Anion_Index(std::string_view key) {
  if (key.size() != 4) return 0;
  for (int k = 0; k < N_BV_Anions; ++k) {
    if (BV_Anion_List[static_cast<std::size_t>(k)].view() == key) return k + 1;
  }
  return 0;
}

std::string_view BV_Reference(int r) {
  // An out-of-range number falls back to row 0 instead of reading outside the array.
  if (r < 0 || r >= N_References) r = 0;
  return runtime::Trim_Right(data::reference_rows[r]);
}

void Set_BV_Param_Table() {
  BV_Param_Table.allocate();
  for (int i = 1; i <= N_BV_Records; ++i) {
    const data::BV_Row& s = data::bv_rows[i - 1];
    BV_Param_Type& t = *BV_Param_Table.row(i);
    t.Symb.assign(s.symb);
    for (int k = 0; k < N_BV_Anions; ++k) {
      t.R0[static_cast<std::size_t>(k)] = s.r0[k];
      t.B[static_cast<std::size_t>(k)] = s.b[k];
      t.Refnum[static_cast<std::size_t>(k)] = s.refnum[k];
    }
  }
}
void Free_BV_Param_Table() { BV_Param_Table.release(); }

void Set_Soft_BV_Table() {
  Soft_BV_Table.allocate();
  for (int i = 1; i <= N_Soft_Records; ++i) {
    const data::Soft_Row& s = data::soft_rows[i - 1];
    Soft_BV_Param_Type& t = *Soft_BV_Table.row(i);
    t.Symb.assign(s.symb);
    for (int k = 0; k < N_BV_Anions; ++k) {
      const auto u = static_cast<std::size_t>(k);
      t.R0[u] = s.r0[k];
      t.B[u] = s.b[k];
      t.Nc[u] = s.nc[k];
      t.Rcut[u] = s.rcut[k];
      t.Refnum[u] = s.refnum[k];
    }
  }
}
void Free_Soft_BV_Table() { Soft_BV_Table.release(); }

void Set_Ion_Property_Table() {
  Ion_Property_Table.allocate();
  for (int i = 1; i <= N_Ion_Property_Records; ++i) {
    const data::Ion_Property_Row& s = data::ion_property_rows[i - 1];
    Ion_Property_Type& t = *Ion_Property_Table.row(i);
    t.Z = s.z;
    t.Symb.assign(s.symb);
    t.Charge = s.charge;
    t.Common_Ox = s.common_ox;
    t.Mass = s.mass;
    t.Princ_Qn = s.princ_qn;
    t.Group = s.group;
    t.Block = s.block;
    t.Radius = s.radius;
    t.Softness = s.softness;
  }
}
void Free_Ion_Property_Table() { Ion_Property_Table.release(); }

void Set_Ion_Param_Table() {
  Ion_Param_Table.allocate();
  for (int i = 1; i <= N_Ion_Param_Records; ++i) {
    const data::Ion_Param_Row& s = data::ion_param_rows[i - 1];
    Ion_Param_Type& t = *Ion_Param_Table.row(i);
    t.Symb.assign(s.symb);
    t.Nc = s.nc;
    t.R0 = s.r0;
    t.Rcut = s.rcut;
    t.D0 = s.d0;
    t.Rmin = s.rmin;
    t.Alpha = s.alpha;
    t.Refnum = s.refnum;
    // The numbers above are copied even when held is 0, so Held is what tells a record with values
    // from one with a key alone.
    t.Held = s.held != 0;
  }
}
void Free_Ion_Param_Table() { Ion_Param_Table.release(); }

}  // namespace qv::bond_valence
