// The little group G_k of a propagation vector and its irreps: the space
// group built from its symbol or generators, its generators and coset
// representatives with respect to the lattice translations in exact
// integer arithmetic, G_k picked out of them, its generators chosen in a
// fixed order of preference and G_k regenerated from them, then its irreps
// (gk_irreps.h) handed to the run state; all of it listed.
// Uses: the run state, the Seitz matrices and irreps of this folder, the
// space-group builder, listing, operator texts and symbols, the edit-format
// layer.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "library/math/math3d.h"
#include "representations/representation_analysis/irreps_run_state.h"
#include "representations/representation_analysis/seitz24.h"

namespace qv::representation_analysis {

constexpr int Max_Generator_Texts = 8;

// The positions (from 1) of every `c` in `text`, in increasing order, and
// their number.
void Find_Char_Positions(std::string_view text, char c, std::vector<int>& positions, int& count);

// (H, K, L) is a vector of the reciprocal lattice of the centred lattice
// named by the upper-case two-character lattice symbol ("OC", "HR", "CF"):
// A, B, C, then the symbol HR, then F, then I; any other, none.
bool Is_Reciprocal_Lattice_Vector(std::string_view lattice2, long h, long k, long l);

// k.R - k is integral within 1e-4 in every component (k a row vector) and
// a vector of that reciprocal lattice: {R|t} belongs to G_k.
bool Leaves_K_Invariant(const Int_Seitz_Matrix& s, const math3d::Vector3<float>& kvec, std::string_view lattice2);

// Builds st.SpG: from the generators separated by ";" in spg_text (mode
// "gen") when generators_given, else from `symbol` with the International
// Tables generators (mode "ITC") when it is given, else from spg_text read
// as a symbol with the Hall request. Lists the group on `unit`, then its
// generators (operators 2..Num_gen+1, and the inversion of a centric
// group) with " GEN(h): " lines; returns them in spg_gen, translations in
// twenty-fourths. Fails (Report_Failure: console and listing) when the
// group is not built, when more than 8 generator texts are given, or when a
// translation is no whole twenty-fourth of the cell.
bool Get_Space_Group_Generators(Irreps_Run_State& st, int unit, std::string_view spg_text, bool generators_given,
                                std::optional<std::string_view> symbol, std::vector<Int_Seitz_Matrix>& spg_gen);

// Extends the group in dest slots 1..start-1 (H) by the element in source
// slot s (g): appends the blocks gH, g^2 H, ... (each in the order of H, its
// first element a power of g) until a power of g has the rotation of an
// element already listed; next (in/out) is the first free slot. Elements
// are compared by their rotations alone. source and dest may be one table.
// Fails, with the reason in Irreps_Error_State, when the closure would pass
// 48 elements (the rotations make no crystallographic point group).
bool Extend_Coset_Group(const Seitz_Table& source, int s, Seitz_Table& dest, int& next, int start);

// The coset representatives of the space group with respect to its lattice
// translations: Get_Space_Group_Generators, the closure of the generators
// staged in the top slots (generator i in slot 49 - i), and their listing.
bool Make_Space_Group_Cosets(Irreps_Run_State& st, int unit, std::string_view spg_text, bool generators_given,
                             std::optional<std::string_view> symbol, Seitz_Table& spg_coset_reps,
                             int& n_spg_cosets);

// The whole calculation for k: cosets, G_k, its generators and irreps, the
// listing on `unit`, and the hand-over to the run state (n_ops, n_irreps,
// irrep_dim, op_rot, op_trans not reduced, op_name "SYMM_K(nn)",
// irrep_mod, irrep_phase in fractions of a turn). False after a failure
// that was reported.
bool Calc_Little_Group_Irreps(Irreps_Run_State& st, int unit, const math3d::Vector3<float>& kvec,
                              std::string_view k_label, std::string_view spg_text, bool generators_given,
                              std::optional<std::string_view> symbol = std::nullopt);

}  // namespace qv::representation_analysis
