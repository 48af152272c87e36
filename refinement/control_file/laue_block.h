// The block of a Uni 10 pattern (single-crystal or Laue intensities) in
// place of its wavelength line: set counts and model switches, the intensity
// files (each checked to exist), the VARY and FIX lines with their keywords
// (eff_n, flux_n, abs_n, multiphase), the incident spectrum (Chebyshev,
// W_HISTOGRAM file or histogram points), the absorption and the detector
// efficiency coefficients in global slots 1 to 100 (histogram fluxes to
// 40 + N). Internal to this folder.
// Uses: the reader's access and the writer's lines, the run tables.
#pragma once
#include "refinement/control_file/writer_lines.h"

namespace qv::control_file::detail {

// The block of pattern n. False once the error store is set (code 100 and
// the line naming what failed and the pattern, or FindFMT's own).
bool Read_Laue_Block(int n);

// The block of pattern n as the reader takes it back.
void Write_Laue_Block(Control_File_Lines& out, int n);

}  // namespace qv::control_file::detail
