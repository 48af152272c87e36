// Bond-valence configurations: the record of atoms with their species,
// radii and site occupancies; the per-configuration pair tables of d0, B0
// and reference; the bond-valence sum report with its instability indices;
// and the two cost functions of the structure optimiser.
// Uses: atom lists, the element table (radii), the coordination tables of
// the geometry module, the text and sorting services, the run time's units
// and edit formats.
//
// Field names of the atom record: the species symbol is Species (the
// scattering symbol), the position X, the site multiplicity Mult, the
// occupancy Occ and Occ_Sigma, the species number Index[0] and the free
// variables Free_Var[0..]: Free_Var[0] site occupancy, [1] its deviation,
// [2] effective coordination number, [4] above 0.01 excludes the atom from
// Calc_BVS_Cost. The coordination tables' Coordination_Number and
// Neighbour_Index are the neighbour count and neighbour atom.
//
// The pair tables are module state (per thread): they describe the
// configuration last passed to Set_Config_BV_Params, and every consumer must
// be given that same configuration.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/atoms/table_2d.h"
#include "library/bond_valence/bv_tables.h"
#include "library/core/module_error_state.h"

namespace qv::bond_valence {

constexpr int Max_BV_Species = 50;

inline thread_local lib::Module_Error_State BV_Error_State;
void Reset_BV_Error();

struct BV_Config_Type {
  int Num_Atoms = 0;
  int Num_Species = 0;
  int Num_Anions = 0;
  int Num_Cations = 0;
  float Tolerance = 20.0f;     // percent on the sum of two effective radii
  float N_Atoms_UCell = 0.0f;  // sum of site occupancy x multiplicity
  std::vector<Ion_Key> Species;        // cations first, then anions, each sorted
  std::vector<float> Species_Radius;   // angstrom
  std::vector<atoms::Atom_Site_Type> Atoms;
};

// Num_Atoms = n, no species, Tolerance 20, N_Atoms_UCell 0; at least n atoms
// held (a smaller array grows), atoms 1..n at their defaults.
void Allocate_BV_Config(int n, BV_Config_Type& config);
// Releases the atoms and zeroes the four counts.
void Free_BV_Config(BV_Config_Type& config);

struct Species_Options {
  const int* general_multiplicity = nullptr;  // multiplicity of the general position
  const float* tolerance = nullptr;           // replaces Tolerance
  bool covalent = false;                      // covalent radii (with soft: the ion-property radii)
  bool soft = false;
  // Site occupancies scaled so that atom 1 has 1 (the older convention); off,
  // each atom's site occupancy is Occ x M / Mult on its own.
  bool normalise_to_first = false;
};

// Species, counts, radii, site occupancies and species numbers from the
// atoms. Failures set BV_Error_State: an atom whose charge rounds to 0
// (" The Atom " + 20-character label + "has not charge"), a charge beyond
// +-9, a multiplicity below 1 with a general multiplicity, a 51st species.
void Set_Config_Species(BV_Config_Type& config, const Species_Options& options = {});

// Radius of the first ion-property record with this key; 1.0 when none, when
// the table is absent, or when the value is below 0.01.
void Get_Ion_Radius(std::string_view key, float& radius);

// ---- Pair tables (Num_Species x Num_Species, 1-based) ----------------------
inline thread_local atoms::Table_2D<float> BV_Pair_D0;
inline thread_local atoms::Table_2D<float> BV_Pair_B0;
inline thread_local atoms::Table_2D<int> BV_Pair_Refnum;

// True when the pair (i, j) holds a d0 (from a table or a user line).
bool BV_Pair_Has_Params(int i, int j);

// Pairs from the tables (with `soft`, the softness table first; a softness
// pair without values falls back to the ordinary table's pair). `given`
// (may be null): user lines "cation anion d0 [B0]" applied when a cation is
// in neither table.
void Set_Config_BV_Params(const BV_Config_Type& config, const std::vector<std::string>* given = nullptr,
                          bool soft = false);
// Applies each user line to the pair tables; stops at the first bad one.
void Set_User_BV_Params(const BV_Config_Type& config, const std::vector<std::string>& given);

// The pair listing of the report and the sum map: per cation-anion pair the
// d0/B0 line, a warning line when the pair has no parameters, the radius
// line and an empty line; to `unit` when not null and into `lines` when not null.
void Write_BV_Pair_Listing(const BV_Config_Type& config, const int* unit, std::vector<std::string>* lines);

// ---- Sums and report --------------------------------------------------------
// s = exp((d0 - d)/b0), ss = s sd / b0.
void Calc_Bond_Valence(float d0, float b0, float d, float sd, float& s, float& ss);

struct BVS_Indices {
  float GII_Old = 0.0f, GII_a = 0.0f, GII_b = 0.0f, GII_c = 0.0f;
};

// Bond-valence sums of every atom from the coordination tables; listing on
// `unit` when it is not null; summary file code + "_sum.bvs" (or
// "summary.bvs" when `file_code` is null). `n_given` alone marks parameters
// read from outside; with `given` too they are applied first.
void Calc_BVS(BV_Config_Type& config, const int* unit = nullptr, const int* n_given = nullptr,
              const std::vector<std::string>* given = nullptr, const std::string* file_code = nullptr,
              BVS_Indices* indices = nullptr);

// ---- Costs ------------------------------------------------------------------
void Calc_BVS_Cost(BV_Config_Type& config, float& cost, float* repulsion = nullptr, bool rms = false);
void Calc_BVS_Cost_Repulsion(BV_Config_Type& config, float& cost, float& repulsion);

}  // namespace qv::bond_valence
