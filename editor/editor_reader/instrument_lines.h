// The per-pattern lines between the output lines and the pattern block:
// wavelength, TOF and energy lines with their VARY and FIX lines (Laue
// patterns through Editor_Read_Laue_Files), the cycles and range lines,
// background points and excluded regions, additional scattering factors.
// Parts of Editor_Read_Control_File; not for other stages.
// Uses: the editor's model, the reader's line access.
#pragma once

namespace qv::editor_reader::detail {

// Each gives false with FindFMT_Error_Code set when the reading must stop.
bool read_instrument_lines();
bool read_cycle_lines();
bool read_background_lines();
bool read_scattering_factors();

}  // namespace qv::editor_reader::detail
