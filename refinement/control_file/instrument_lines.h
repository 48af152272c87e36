// The second block of the head of the control file, in file order: the
// instrument line of every pattern with its VARY and FIX lines, the cycle
// line with the scan ranges, background points, excluded regions and
// additional scattering factors. Each step returns false once the error
// store is set. Internal to this folder.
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

}  // namespace qv::control_file::detail
