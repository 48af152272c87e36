// The cost-function commands of the optimiser's input and the two summaries
// of the cost terms: which of the twelve terms are on and with what weights,
// the anti-bump relations, the neighbour distance limit, the radiation and
// wavelength of the structure factors, the expected coordination numbers,
// and the bond-valence configuration the bond-valence terms work on.
// Uses: the run data (atoms, cell, group), the bond-valence configuration
// and the coordination tables, the text module's case conversion, the run
// time's list-directed reads and edit formats.
//
// Terms (index: keyword of an `opti` line):
//   0 f2obs-f2cal  1 fobs-fcal  2 dis-restr  3 ang-restr  4 tor-restr
//   5 bond-valence  6 bvs_coulomb (two weights: 5 and 6)  7 fofc-powder
//   8 coordination  9 anti_bump  10 powder_profile  11 powder_wprofile
#pragma once
#include <array>
#include <string_view>
#include <vector>

#include "library/bond_valence/bv_config.h"
#include "library/structure_files/file_lines.h"
#include "optimiser/structure_optimiser/optimiser_data.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_optimiser {

constexpr int N_Cost_Terms = 12;
// The largest `dmax` taken (angstrom); a larger, zero or negative value
// leaves the limit as it was.
constexpr float Max_Dmax = 10.0f;

// The keywords of the terms in an `opti` line, in term order.
extern const std::array<std::string_view, N_Cost_Terms> Cost_Term_Keywords;

// (dmin / d)^power for every pair of atoms of the two species (and of two
// atoms of either species) closer than dmax.
struct Anti_Bump_Relation {
  runtime::Fixed_Text<2> species1, species2;  // chemical symbols as written
  float dmin = 0.0f;
  int power = 0;
};

struct Cost_Setup_Type {
  std::array<int, N_Cost_Terms> term_active{};   // 1: on
  std::array<float, N_Cost_Terms> term_weight{}; // summing to 1 after the commands are read
  std::array<float, N_Cost_Terms> term_cost{};   // values of the last evaluation
  float dmax = 3.2f;                             // angstrom, limit of the neighbour tables
  float coord_norm = 0.0f;                       // 100 / sum of expected coordination numbers
  int max_coor = 0;                              // capacity of the neighbour tables
  float cost_wavelength = 0.0f;                  // `wave`; 0 when not given
  // Tolerance in percent for the bond-valence species. Its own field: the
  // weights of "bvs_coulomb" never change it. 20, the configuration's
  // default, unless a `tol ` line gives another.
  float bv_tolerance = 20.0f;
  int anti_bump_count = 0;
  std::vector<Anti_Bump_Relation> anti_bump;
  bond_valence::BV_Config_Type bv_config;        // copy of the atom list for terms 5, 6, 8, 9
  int moved_atom = 0;                            // first atom refreshed by the last call that refreshed
  float strf_scale = 1.0f;                       // observed over calculated, left by the terms
  bool primed = false;                           // a full evaluation has filled every table
};
inline thread_local Cost_Setup_Type Cost_Setup;

// The cost module's error state (132 characters).
inline thread_local Text_Error_State<132> Cost_Error_State;

// Reads the commands of `lines` into Cost_Setup (reset first) and sets the
// radiation of the run (Optimiser_Run.radiation, "NUC" unless a `radi` line
// says otherwise):
//   "damin " lines (first six characters after the leading blanks, any case),
//   read from column 7 of the line as written: species1 species2 dmin power;
//   a line that does not read is dropped with the console line
//   " => Warning: some anti-bump relations are badly written! ";
//   then every other line, left-adjusted, lower-cased and cut at "!", by its
//   first four characters: opti, coor (values from column 13), dmax, tol ,
//   radi, wave.
// Then the weights are normalised; term 8 with expected coordination numbers
// that sum to 0 or less is switched off with a console line; with term 5, 6
// or 9 on, the bond-valence configuration and the neighbour tables are set up.
// Failures set Cost_Error_State:
//   " Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars"
//   the bond-valence module's message (species without charge, missing pair)
//   the geometry module's message (neighbour tables too large)
void Readn_Set_CostFunctPars(const structure_files::File_Lines_Type& lines);

// The summaries, appended to the open text unit.
void Write_Cost_Setup(int unit);
void Write_Final_Costs(int unit);

}  // namespace qv::structure_optimiser
