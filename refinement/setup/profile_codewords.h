// The codewords of the profile parameters of a phase in a pattern on the
// output listing: scale factors, shape, widths, cell, orientation,
// asymmetry, strain and size of a powder pattern; scale factors, domain
// fractions and extinction of integrated intensities; the further (TLS and
// mode) parameters; the strain and size model coefficients. Confines the
// symmetry-mode amplitudes to their interval when the phase asks for it.
// (List_Profile_Codewords elsewhere.)
// Uses: the run tables, the set-up's phase state, the edit-format layer.
#pragma once

namespace qv::setup {

// Nothing is written, and nothing clamped, when phase p does not contribute
// to pattern n.
void Write_Profile_Codewords(int p, int n);

// The slots of the 24 scale factors of an integrated-intensity phase (and of
// its domain fractions, fraction k in the slot of scale factor k + 1).
int Scale_Factor_Slot(int k);

}  // namespace qv::setup
