// The wavelengths of the spectral lines that the cursor read-out marks
// (dialog 191): K-alpha1, K-alpha2 and K-beta of profile 1, chosen by anode
// from the library's X-ray target table or typed. Set_Spectral_Wavelengths
// is declared with the other commands in profile_operations.h.
// Uses: the library's X-ray target table, the plotter's profile list, the
// kit's grids and lists.
//
// The three values are stored only when all three are present, finite and
// positive; after a message the dialog stays open and profile 1 is as it
// was.
#pragma once

namespace qv::pattern_operations {

// The L-alpha1 line of tungsten, shown in row 4 and never stored.
inline constexpr float Tungsten_L_Alpha1 = 1.4763f;

// The list position (1 "User define", 2.. the table's anodes in order) that
// the dialog opens on for a K-alpha1 of lambda1.
int Anode_Position(float lambda1);

}  // namespace qv::pattern_operations
