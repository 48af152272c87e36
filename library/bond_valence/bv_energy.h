// Bond-valence energies: the Morse-type pair parameters of a configuration
// (softness route or oxide ion-parameter route, with user lines), the
// energy landscape of a mobile ion and the bond-valence sum map of a test
// ion on a grid over the cell, each written as a text map and a binary grid.
// Uses: the configuration and pair tables of bv_config.h, the fixed tables,
// atom lists and their expansion to the cell, the cell record, the
// space-group record, the grid export of the structure-file module, the run
// time's units and edit formats.
//
// The energy pair tables are module state (per thread), Num_Species x
// Num_Species, 1-based; BV_Pair_Refnum is shared with Set_Config_BV_Params,
// the later call deciding its contents.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/table_2d.h"
#include "library/bond_valence/bv_config.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::bond_valence {

inline thread_local atoms::Table_2D<float> BVEL_Pair_Nc;
inline thread_local atoms::Table_2D<float> BVEL_Pair_R0;
inline thread_local atoms::Table_2D<float> BVEL_Pair_Rcut;
inline thread_local atoms::Table_2D<float> BVEL_Pair_D0;
inline thread_local atoms::Table_2D<float> BVEL_Pair_Rmin;
inline thread_local atoms::Table_2D<float> BVEL_Pair_Alpha;

// With `soft`, from the softness and ion-property tables for any of the 14
// anions; without, from the ion-parameter table (oxide anion only). `given`
// (may be null): user lines "cation anion Nc R0 Rcut D0 Rmin Alpha", applied
// when a cation is missing from the chosen table.
void Set_Config_BVEL_Params(const BV_Config_Type& config, const std::vector<std::string>* given = nullptr,
                            bool soft = false);
void Set_User_BVEL_Params(const BV_Config_Type& config, const std::vector<std::string>& given);

struct BVEL_Map_Options {
  const float* delta = nullptr;  // energy window above the minimum, eV
  float* vol = nullptr;          // volume within the window, cubic angstroms
  float* emin = nullptr;         // minimum energy, eV
  int* npix = nullptr;           // points within the window
  const bool* outp = nullptr;    // write the text map: false the point list, true the DENSITY_MAP block
  std::vector<float>* map = nullptr;  // a copy of the grid, first index fastest
};

// Energy of the test ion `ion` at every grid point; files code + "_bvel.pgrid"
// and, with outp, code + ".map". Failures set BV_Error_State.
void Compute_BVEL_Map(const BV_Config_Type& config, const symmetry::SpaceGroup_Type& sg, const cell::Cell_Type& cell,
                      std::string_view code, int nx, int ny, int nz, std::string_view ion, float dmax,
                      const BVEL_Map_Options& options = {});

// Bond-valence sum of the test ion at every grid point; files code + ".map"
// and code + "_bvs.pgrid". With `delta`, the points within the valence
// window and free of close like ions are kept and counted into `vol`.
void Compute_BVS_Map(const BV_Config_Type& config, const symmetry::SpaceGroup_Type& sg, const cell::Cell_Type& cell,
                     std::string_view code, int nx, int ny, int nz, std::string_view ion, float dmax,
                     const float* delta = nullptr, float* vol = nullptr, std::vector<float>* map = nullptr);

}  // namespace qv::bond_valence
