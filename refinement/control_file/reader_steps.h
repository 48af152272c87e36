// The steps of the reader, one per block of the head of the control file,
// in file order; each returns false once the error store (or
// Run_Error_State) is set. Internal to this folder.
// Uses: nothing beyond the standard library.
#pragma once

namespace qv::control_file::detail {

// Instrument line of every pattern with its VARY and FIX lines.
bool read_instrument_lines();
// Cycle line or lines with the scan ranges.
bool read_cycle_lines();
// Background points, excluded regions and the backgd keywords (Cry 0).
bool read_background_lines();
// Additional scattering factors of every pattern whose Nsc is not 0.
bool read_scattering_factors();

// The rule that both sides share: the background points of a pattern carry
// a codeword (third field) whenever they are read.
bool background_points_present(int pattern);

}  // namespace qv::control_file::detail
