// The input files of the map programs written from phase 1 after the last
// cycle: the SHELX instruction file (Fou 2), the template of the Fourier
// program (|Fou| 3 to 6), and the inputs of the charge-flipping program
// Superflip and of the density analysis EDMA (|Fou| 7).
// Uses: the run files (kinds 17, 25, 26), the stop box, the phase, atom,
// scattering and intensity tables, the set-up's site multiplicities, the
// symmetry and cell services, the edit-format layer.
//
// Each file replaces an earlier one of its name; a failed open stops the
// run with the open's message. A phase whose first site holds no
// occupancy gets its occupancies unscaled, with a line on the listing.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::structure_exports {

// code.ins for pattern i: TITL, CELL, ZERR, LATT, SYMM, SFAC, UNIT, the
// refinement block, the atoms, HKLF 3 and END.
void Write_Shelx_Ins(int i);
// code(+suffix).inp for pattern i: the input of the Fourier program.
void Write_Fourier_Template(int i);
// code.spf and edma.input for pattern i.
void Write_Superflip_Input(int i);
void Write_EDMA_Input(int i);

// Every occurrence of `old` (without its trailing blanks) in the part of
// `text` before its trailing blanks replaced by `replacement`, left to
// right; the result cut or padded to the text's length. An `old` that is
// blank changes nothing.
void Replace_All_Substrings(runtime::Text_Ref text, std::string_view old, std::string_view replacement);

}  // namespace qv::structure_exports
