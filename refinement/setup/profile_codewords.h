// The codewords of the profile parameters of a phase in a pattern on the
// output listing: scale factors, shape, widths, cell, orientation,
// asymmetry, strain and size of a powder pattern; scale factors, domain
// fractions and extinction of integrated intensities; the further (TLS and
// mode) parameters; the strain and size model coefficients. Confines the
// symmetry-mode amplitudes to their interval when the phase asks for it.
// (List_Profile_Codewords elsewhere.)
// Uses: the run tables, the set-up's phase state, the edit-format layer.
#pragma once
#include <functional>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::setup {

// Nothing is written, and nothing clamped, when phase p does not contribute
// to pattern n.
void Write_Profile_Codewords(int p, int n);

// The slots of the 24 scale factors of an integrated-intensity phase (and of
// its domain fractions, fraction k in the slot of scale factor k + 1).
int Scale_Factor_Slot(int k);

// The " => Scale factor : " line and the domain-fraction lines of phase p
// (with N_Domains domains) in pattern n: the values, or with `codes` the
// codewords.
void Write_Domain_Fractions(int p, int n, bool codes);

// The labels and numbers of the constant-wavelength profile block, in the
// order of its lines; at(slot) gives the number of a phase slot (the cell is
// slots 6 to 11).
std::vector<runtime::Out_Item> Constant_Wavelength_Items(const std::function<float(int)>& at);

}  // namespace qv::setup
