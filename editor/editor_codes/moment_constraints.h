// The constraints that the magnetic symmetry of a site puts on the three
// moment components of an atom and on their codewords. The test moment
// (17, 7, 5) is summed over the moment parts (time reversal and det
// included) of the site's magnetic stabilizer; components that the sum shows
// zero are fixed at 0, components with equal, opposite or integer-ratio sums
// share the number of the component they follow with that factor, and every
// refined codeword is rebuilt as s(q)(10 N + |q|) with the factor q of the
// relation (the codeword's own sign is not kept: -21.0 on a free component
// becomes 21.0). A component flagged for refinement without a number (|m| >
// 0.01) first takes the number max_code + 1.
// Uses: the magnetic-group record, the stabilizer record of the shared site rules, the operator algebra of the symmetry
// module, the reduction modulo the lattice, the run time's units.
#pragma once
#include <array>
#include <string>

#include "library/magnetic/magnetic.h"
#include "library/pcr_rules/site_constraints.h"

namespace qv::editor_codes {

// Codes whose magnitudes sum below 0.01 leave moment and codes untouched.
// Without a stabilizer (null) it is searched in `mgroup` at the reduced
// position. With unit > 0 the stabilizer, the codes and the sum are listed
// there. Operator numbers outside the group are passed over; a grey group's
// stabilizer may pass 48 entries and is taken whole. A non-finite position, moment or codeword leaves all as it
// was.
void Editor_Get_Moment_Constraints(const std::array<float, 3>& x, std::array<float, 3>& moment,
                                   const magnetic::Magnetic_Space_Group_Type& mgroup, int& max_code,
                                   std::array<float, 3>& codes, const pcr_rules::Site_Stabilizer* stabilizer = nullptr,
                                   int unit = 0);

// The marks of the last call ("a", "-b", " 2a", "0" ...), its factors and
// the nearest integers of 1000 times the sum: for listings and tests.
struct Moment_Relations {
  std::array<std::string, 3> marks;
  std::array<float, 3> factors{};
  std::array<int, 3> pattern{};
};
const Moment_Relations& Last_Moment_Relations();

}  // namespace qv::editor_codes
