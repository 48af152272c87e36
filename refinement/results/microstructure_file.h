// The microstructure file of a phase (.mic, unit 29): the file opened with
// its commented header, one line per listed reflection, and for Npr 7
// phases the average apparent size and maximum strain with their spread over
// the reflection directions; then, for a phase whose |Jvi| is 5, its size
// and strain files.
// Uses: the pattern-file stage (the header, the reflection line, the size
// and strain files), the run tables, the run services (files, messages), the
// edit formats.
#pragma once

namespace qv::results {

// The sums of one phase: apparent sizes and maximum strains with their
// squares, the counts of reflections that gave each, and the clipping limit
// of the size file: the largest running sum of sizes below 15000.
struct Microstructure_Sums {
  double size = 0, size2 = 0, strain = 0, strain2 = 0;
  int size_count = 0, strain_count = 0;
  float max_size = 0;
};

// The sums of the phase being written (reset by each header).
const Microstructure_Sums& Current_Microstructure_Sums();

// The .mic file of phase k in pattern i, at its places in the phase pass of
// the final output: the header (the file opened; a file that cannot be
// opened is reported and the phase gets no file), the line of each listed
// reflection j with its calculated and observed intensity, the closing
// averages (the file closed) and the size and strain files.
void Write_Microstructure_Header(int i, int k);
void Write_Microstructure_Line(int i, int k, int j, float icalc, float iobs);
void Write_Microstructure_Closing(int i, int k);

}  // namespace qv::results
