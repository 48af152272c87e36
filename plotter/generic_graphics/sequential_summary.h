// The sequential summary (.seq) of the refinement program and the
// selection dialog 175 "Generic Graphics Plots", in which the user picks one
// quantity for the X axis and up to 40 for the Y axis.
// Uses: the generic graph data, the library's keyword search and words, its
// message boxes, and the kit's dialogs and grids.
//
// A block of the file begins at each line whose first seven non-blank
// characters are "new_ref"; every block has its values at fixed offsets
// from its first line s:
//   s + 4        "PARVAL", the file order (word 2) and the temperature (word 3)
//   s + 5        "GLOBAL_CHI_2" and its value (word 2)
//   s + 6 ...    three lines per phase, then one per refined parameter, each
//                "<n> <name> <value> <sigma>"
#pragma once
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "plotter/generic_graphics/generic_data.h"

namespace qv::generic_graphics {

// What a read keeps so that the dialog can be shown again without reading
// the file: the blocks, the names of the quantities and the user's choices
// (each 0 or 1, one per name), with the lines they were read from.
struct Seq_Selection_Type {
  bool kept = false;
  int nblocks = 0;
  std::vector<int> block_first, block_last;
  int nphase = 0;
  int nnames = 0;
  std::vector<runtime::Fixed_Text<50>> names;
  std::vector<int> X, Y, E, M, L;
  text::Text_Lines lines;
};
inline Seq_Selection_Type Seq_Selection;

// read_file true: reads the .seq file, builds Seq_Selection, runs the
// dialog; read_file false: the dialog again on the last read (a read when
// none is kept). error 0 when OK built the data; 1 on an error (its message
// shown) or Cancel, which leaves the data as they were. OK with no Y
// quantity acts as Cancel; with no X quantity quantity 1 serves. A value
// word that is not a number, or a block too short for the offsets, is
// "Error reading data!" and leaves the data as they were.
void Read_Sequential_Summary(std::string_view path, bool read_file, int& error);

// Frees Seq_Selection (Close and Exit of the window).
void Free_Seq_Selection();

}  // namespace qv::generic_graphics
