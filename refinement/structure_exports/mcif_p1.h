// The magnetic CIF of a magnetic phase spelled out in P1 (.mcif): the cell
// enlarged until the propagation vectors are commensurate, every magnetic
// atom expanded by the phase's operators, centrings and the translations of
// the enlarged cell, each image with its moment from basis functions or from
// moment components, duplicates removed, labels renumbered.
// Uses: the phase, atom and symmetry tables, the rotation table of the
// cycle stage, the library's fraction, value-sigma and time-stamp texts, the
// edit-format layer and its units, the run's messages.
#pragma once
#include <array>
#include <vector>

namespace qv::structure_exports {

// The file of phase p (its atoms follow `first` atoms): "<code><p>.mcif".
// A phase whose moments take more basis functions than its atoms carry
// coefficients for gets no file and a message naming it.
void Write_MCIF_P1(int p, int first);

// Keeps, of the images in order, those that no earlier kept image lies
// within |dx| + |dy| + |dz| <= 0.001 of (the first of a cluster is kept):
// active[i] is set for the kept ones. The images are found through a grid
// of cells 0.002 wide, so that the time grows with the number of images.
void Remove_Duplicate_Images(const std::vector<std::array<float, 3>>& positions, std::vector<char>& active);

}  // namespace qv::structure_exports
