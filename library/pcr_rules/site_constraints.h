// Site-symmetry constraints on the codewords of one atom: its position codes
// (x, y, z) and its anisotropic displacement codes (beta11 beta22 beta33
// beta12 beta13 beta23), from the stabilizer of its site. Fixed components
// get codeword 0, tied components the number of the component they follow
// with the multiplier of the relation, and components flagged for
// refinement without a number take new numbers above lcode. A codeword is
// sign(m) (10 n + |m|): parameter n with multiplier m, n = 0 asking for a
// number when |m| is large enough. The relations themselves are those of the
// library's refinement codes (library/refinement_codes/site_constraints.h).
// Uses: the space-group record, the library's site constraints, the run
// time's units.
#pragma once
#include <array>
#include <string>

#include "library/refinement_codes/site_constraints.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::pcr_rules {

// The stabilizer of a site as Find_Site_Stabilizer gives it: `order`
// operator numbers (the identity first) with the whole-cell translation of
// each.
using Site_Stabilizer = refinement_codes::Site_Stabilizer;

// The relations found by the last get_atombet_ctr call (for listings and
// tests): the six letters ("a".."f" the component followed, "0" fixed), the
// structural multipliers, the test-tensor sum and nint(1000 T) in the order
// 11 22 33 12 13 23.
using Beta_Relations = refinement_codes::Atombet_Relations;

// The beta relations of a site, from the sum T of R B R^t over the
// stabilizer of the test tensor B (17, 13, 11, 7, 3, 5). Betas and codes in
// the order beta11 beta22 beta33 beta12 beta13 beta23. Without a
// stabilizer it is found at the reduced position. With ipr > 0 the codes,
// relations and T are listed on that unit. Codes whose magnitudes sum below
// 0.01 leave everything unchanged; a component whose own multiplier is below
// 0.01 ends with codeword 0 even when it follows another.
void get_atombet_ctr(const std::array<float, 3>& x, std::array<float, 6>& betas, const symmetry::SpaceGroup_Type& spg,
                     int& lcode, std::array<float, 6>& codes, const Site_Stabilizer* stabilizer = nullptr,
                     int ipr = 0);
// The relations of the last call.
const Beta_Relations& Last_Beta_Relations();

// The position relations of a site, from the geometric symbols of its
// stabilizer's operators; the position itself is not changed. Where the
// relations of the symbols are not those of the site (not invariant under
// every rotation of the stabilizer, or fewer or more free parameters than
// its fixed subspace has: x,y,y with x free, or x,-x,0 when the mirror
// x,y,0 is met before the 2-fold axis), the relations of the fixed subspace
// are taken instead, a later coordinate following an earlier one (y = x,
// z = -y, y = x/2). With ipr > 0 the stabilizer and the codes are listed on
// that unit.
void Get_atompos_ctr(const std::array<float, 3>& x, const symmetry::SpaceGroup_Type& spg, int& lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer* stabilizer = nullptr, int ipr = 0);
// Both routines leave the codewords as they are, with a line on ipr when it
// is given, for a non-finite coordinate or codeword, a codeword whose number
// fits no int, or a stabilizer of more than 48 elements; operator numbers
// outside the group are passed over.
// The three code symbols of the last call ("  a", " -a", " 2b", "  0" ...).
const std::array<std::string, 3>& Last_Code_Symbols();

}  // namespace qv::pcr_rules
