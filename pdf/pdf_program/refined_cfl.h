// The refined job file: the patterns, phases and fitting directives of the
// job read, each refined number replaced by its current value (and, unless
// NO_WRITE_SIGMA, its standard deviation), so that the file reads back to
// the same job.
// Uses: the run data, the structure-file writer, value texts, the text
// helpers and the program stop.
#pragma once
#include <optional>
#include <string_view>

#include "library/structure/cell.h"

namespace qv::pdf_program {

// Written to a temporary file beside `name` that replaces it once complete,
// so that a failed write never destroys the input it may replace (code
// x_new); a file that cannot be written is named on standard error. Lines that the reader takes only inside a pattern block
// (RADIATION, MODIF) stay in the pattern section, DEBUG in its phase; with
// SUPCEL n1 n2 n3 the cell written is the super-cell's divided by n1, n2, n3,
// and PDF_RANGE is written with five decimals. A file that cannot be opened
// or written stops the program.
void Write_Refined_Cfl(std::string_view name, std::optional<float> chi2 = std::nullopt);

// The cell in which the atoms of phase c (1-based) are given: its cell with
// the SUPCEL multipliers divided out (standard deviations too). The reader
// keeps the super-cell's cell for the engine; the structure files want this.
cell::Cell_Type Unit_Cell_Of_Phase(int c);

}  // namespace qv::pdf_program
