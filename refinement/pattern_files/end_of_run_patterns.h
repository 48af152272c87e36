// The pattern files of the final output that are not written in this
// build and the listing it closes with: the spin-density map, which the item
// that asks for it refuses (it writes nothing), and the listing of the array
// dimensions of the run.
// Uses: the run dimensions and array memory, the edit formats.
#pragma once

namespace qv::pattern_files {

// The spin-density map of phase k from pattern i (its nat atoms after
// `offset`).
void Write_Spin_Density_File(int i, int k, int offset, int nat);
// The array dimensions of the run, at the end of the listing on `unit`: the
// four dynamic dimensions, the approximate memory of the run's tables and
// arrays, and the fixed dimensions of the release.
void Write_Array_Dimensions(int unit);

}  // namespace qv::pattern_files
