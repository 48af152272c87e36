// A Shubnikov group from its symbol: a Hermann-Mauguin symbol in which a
// prime after a generator marks that it carries time inversion
// ("P 21/m' 21/m' 2/m"), turned into the space group without primes and the
// time inversion of each operator; and its listing.
// Uses: the space-group builder and the geometric symbols of the symmetry
// module, the magnetic-structure model (reset), the fraction texts.
#pragma once
#include <array>
#include <string_view>

#include "library/magnetic/magnetic.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::magnetic {

struct Magnetic_Model_Type;  // magnetic_model.h

constexpr int Max_Shubnikov_Operators = 192;

struct Shubnikov_Group_Type {
  // The symbol received, left-adjusted, lower case from its first blank on.
  runtime::Fixed_Text<30> Shubnikov_Symbol;
  symmetry::SpaceGroup_Type Space_Group;  // the symbol without primes and lattice subscript
  // Per operator of Space_Group: -1 where a primed generator was assigned
  // (products of generators are not marked), else +1.
  std::array<int, Max_Shubnikov_Operators> Time_Inversion{};
};

// Builds `group` from `symbol` (cut at 30 characters) and resets `model`.
// Every prime is recorded with its generator (the text back to a blank or a
// slash: "21/m'" gives m, "-3'" gives -3) and its term (the blanks before
// it); a lattice subscript ("P_c") is dropped before Set_SpaceGroup. A
// generator "-1" goes to the operator after the reduced ones; each other
// generator, in the order of the primes, to the first operator (from the
// second on) whose geometric symbol matches it by the rules of the crystal
// system, one generator per operator. Reports nothing: a symbol that
// Set_SpaceGroup refuses leaves Space_Group as that leaves it (and its
// message in Symmetry_Error_State), and a prime that matches no operator
// marks nothing.
void Set_Shubnikov_Group_From_Symbol(std::string_view symbol, Shubnikov_Group_Type& group,
                                     Magnetic_Model_Type& model);

// The space-group information block of the group, with the Shubnikov
// symbol, its centring vectors two to a 100-character line and every
// operator with its geometric symbol. Writes on `unit` (standard output,
// unit 6, by default) and returns the status of the first write that
// failed, or Io_Ok.
int Print_Shubnikov_Group(const Shubnikov_Group_Type& group, int unit = 6);

}  // namespace qv::magnetic
