// The microstructure file of a phase (.mic, unit 29): the commented header
// that explains the quantities, one line per listed reflection, and for
// Npr 7 phases the average apparent size and maximum strain with their
// spread over the reflection directions. The reflection lines are written by
// the pattern-file stage through Microstructure_Line_Writer; until that
// writer is installed no .mic file is written and the main listing says so.
// Uses: the run tables, the run services (files, date stamp, messages, stop
// box), the edit formats.
#pragma once
#include <functional>

namespace qv::results {

// The sums of one phase: apparent sizes and maximum strains with their
// squares, and the counts of reflections that gave each.
struct Microstructure_Sums {
  double size = 0, size2 = 0, strain = 0, strain2 = 0;
  int size_count = 0, strain_count = 0;
};

// Writes the line of reflection j (phase k, pattern i) and adds its size and
// strain to the sums; sets size_flag (strain_flag) to 1 when the reflection
// gave no size (strain).
using Microstructure_Line_Writer_Type =
    std::function<void(int i, int k, int j, Microstructure_Sums& sums, int& size_flag, int& strain_flag)>;
inline Microstructure_Line_Writer_Type Microstructure_Line_Writer;

// The sums of the phase being written (reset by each header).
const Microstructure_Sums& Current_Microstructure_Sums();

// The .mic file of phase k in pattern i, at its places in the phase pass of
// the final output: the header (the file opened), the line of each listed
// reflection j, the closing averages (the file closed).
void Write_Microstructure_Header(int i, int k);
void Write_Microstructure_Line(int i, int k, int j);
void Write_Microstructure_Closing(int i, int k);

}  // namespace qv::results
