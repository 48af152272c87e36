// The refinement codes of atoms that start on a special position. The code
// readers tie or fix the coordinates that the site of an atom's starting
// position constrains. With a random start that position is no more than a
// placeholder, so the coordinates the VARY lines ask for are all varied;
// with a given start the site's constraints stay and the run says which of
// the coordinates asked for they took out of the search. An atom that a
// random start takes off its site counts as a general position from then
// on (its multiplicity, and the site occupancy of the bond-valence copy),
// with its occupancy as written.
// Uses: the run data, the cost set-up's bond-valence copy of the atoms, the
// refinable vector, the restraint and constraint lists, the site stabilizer
// of the symmetry module, the run time's edit formats.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <vector>

namespace qv::structure_optimiser {

// An atom that starts on a special position and whose VARY lines ask for
// coordinates the site constrains (or, with a random start, for coordinates
// that the site would tie others to).
struct Special_Site_Note {
  int atom = 0;   // 1-based
  int order = 0;  // order of the site's stabilizer
  std::array<bool, 3> asked{};  // x, y, z asked for by the VARY lines
  // For x, y, z: what the site makes of a coordinate asked for ("fixed",
  // "= x", "= -x", "= 2x", ...); blank when it keeps a parameter of its own
  // or was not asked for.
  std::array<std::string, 3> constraint;
};

// Reads the refinement codes of the job through `read` (which clears every
// code of Optimiser_Run.atoms, reads the code lines of the job into them,
// the refinable vector and the restraint lists, and, when its argument is
// true, reports a failure on the console). Without an atom on a special
// position that is one reading. Otherwise the codes are also read with
// those atoms moved to a general point (what the lines ask for), silently,
// and the reading that stays is
//   random_start: the general one, the atoms put back where they start and
//     the values of their coordinates in the refinable vector with them;
//     the atoms that leave their sites get the general multiplicity;
//   given start:  the one at the starting positions.
// Returns the atoms whose coordinates asked for the site constrains.
std::vector<Special_Site_Note> Read_Codes_At_Special_Sites(bool random_start,
                                                           const std::function<void(bool report)>& read);

// The lines that tell the user about `note` (for the listing and the console).
std::vector<std::string> Special_Site_Lines(const Special_Site_Note& note, bool random_start);

}  // namespace qv::structure_optimiser
