// Site-symmetry constraints on the refinement codes of one atom: its three
// fractional coordinates and its six anisotropic coefficients (11, 22, 33,
// 12, 13, 23). Quantities that ask for a parameter get new numbers first;
// then a quantity that the site fixes gets code 0, one that follows another
// the other's code and a multiplier (1, -1, 2 or 0.5), and the anisotropic
// routine brings the coefficient values into line as well. The same core
// serves the refinement program's codewords (refinement/control_file).
// Uses: the space-group record, the site stabilizer, operator texts and
// geometric symbols of the symmetry module, the lattice reduction of the
// math module, the run time's units and edit formats for the trace.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "library/math/math3d.h"
#include "library/spacegroups/symmetry_types.h"

namespace qv::refinement_codes {

using Point = math3d::Vector3<float>;

// The stabilizer of a site, as symmetry::Find_Site_Stabilizer gives it:
// `order` operator numbers of the space group (the identity first, which is
// never examined) with the whole-cell translation that completes each.
struct Site_Stabilizer {
  int order = 0;
  std::vector<int> ops;
  std::vector<Point> translations;
};

// No point group has more elements; a larger stabilizer is refused.
constexpr int Max_Stabilizer_Order = 48;

// One examined element of the last position call: its operator as an x,y,z
// text (with the completing translation), its geometric symbol, whether the
// atom sits at the inversion point of that rotoinversion, and the three code
// strings after it.
struct Atompos_Step {
  int element = 0;
  std::string op_text, symbol;
  bool at_inversion_point = false;
  std::array<std::string, 3> strings;
};

// What the last Constrain_Atompos_Codes call found. The code strings are
// "  0" for a fixed coordinate, or the letter of the coordinate followed
// (a = x, b = y, c = z) with "-" for the opposite sign and "2" for twice
// ("  a", " -a", " 2b"); fixed_subspace tells that the relations of the
// symbols were replaced by those of the stabilizer's fixed subspace.
struct Atompos_Relations {
  Point x{};  // the position reduced into the cell
  int order = 0;
  std::vector<Atompos_Step> steps;
  std::array<std::string, 3> strings{"  x", "  y", "  z"};
  bool fixed_subspace = false;
};

// What the last Constrain_Atombet_Codes call found: the letters of the six
// coefficients ("a".."f" the coefficient followed, its own letter when it
// is free, "0" fixed at zero), their multipliers, the trial tensor summed
// over the stabilizer (Beta_TOT) and its six entries as integers
// nint(1000 x), in the order 11 22 33 12 13 23.
struct Atombet_Relations {
  std::string letters = "abcdef";
  std::array<float, 6> multipliers{1, 1, 1, 1, 1, 1};
  std::array<std::array<float, 3>, 3> total{};
  std::array<long, 6> ib{};
};

// Coordinates. Each coordinate whose code is below 1 and whose multiplier
// exceeds 0.001 in magnitude gets the number n + 1 (n raised), in the order
// x, y, z; then the site ties or fixes them. The relations are read from the
// geometric symbols of the stabilizer's elements (the location of each
// element, a rotoinversion's inversion point fixing all three); where they
// are not invariant under every rotation of the stabilizer, or give another
// number of free coordinates than its fixed subspace has (x,y,y with x
// free, 2x,x,1/2 of hexagonal groups, x,-x,0 when a mirror comes before the
// 2-fold axis), the relations of the fixed subspace are taken instead, a
// later coordinate following an earlier one. A coordinate whose multiplier
// ends below 0.001 in magnitude gets code 0. The stabilizer is found at the
// position reduced into the cell unless the caller gives it; one of more
// than 48 elements leaves everything unchanged. With a unit, the reasoning
// is written on it. Reports nothing. A number given to a coordinate that
// the site then ties or fixes is not handed back: the caller lowers n.
void Constrain_Atompos_Codes(const Point& x, const symmetry::SpaceGroup_Type& group, int& n,
                             std::array<int, 3>& codes, std::array<float, 3>& multipliers,
                             const Site_Stabilizer* stabilizer = nullptr, std::optional<int> unit = std::nullopt);

// Anisotropic coefficients. Each coefficient whose code is below 1 and whose
// multiplier exceeds 0.01 in magnitude gets a new number (n raised); then
// the trial tensor ((17,7,3),(7,13,5),(3,5,11)) summed with R B Rt over the
// stabilizer's rotations decides the case: the letters, the multipliers
// (which replace the caller's), and the links by which a coefficient takes
// the code of the one it follows and the multiplier times its value. A
// coefficient whose letter is 0 gets value 0 and code 0, as does one whose
// multiplier is below 0.01. Stabilizer, refusal and unit as above (only the
// operator numbers of a given stabilizer are read). Reports nothing.
void Constrain_Atombet_Codes(const Point& x, std::array<float, 6>& coefficients,
                             const symmetry::SpaceGroup_Type& group, int& n, std::array<int, 6>& codes,
                             std::array<float, 6>& multipliers, const Site_Stabilizer* stabilizer = nullptr,
                             std::optional<int> unit = std::nullopt);

// The findings of the last call on this thread.
const Atompos_Relations& Last_Atompos_Relations();
// The code strings alone of the last position call (Last_Atompos_Relations
// gives them too, with the steps that led to them).
const std::array<std::string, 3>& Last_Atompos_Strings();
const Atombet_Relations& Last_Atombet_Relations();

}  // namespace qv::refinement_codes
