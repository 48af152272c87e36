// The annealing conditions: read from the SIM_ANN lines of an input text and
// listed.
// Uses: the text module's case conversion, the structure files' line record,
// the run time's list-directed reads and edit formats, this module's records.
#pragma once
#include "library/structure_files/file_lines.h"
#include "optimiser/annealing/anneal_types.h"

namespace qv::annealing {

// Sets `conditions` to the defaults, then reads them from the lines after the
// first one whose columns 1-7 are "SIM_ANN" (as written, no case folding).
// Every later line is upper-cased and cut to 80 columns, and its columns 1-7
// name the keyword:
//   COSTNAM  the name, columns 8 up to a "!" (case as written), cut to 60
//   THRESHO  threshold, columns 10-80 (unreadable: 25.0)
//   TEMPARM  T_ini anneal num_temps, columns 8-80
//   ALGOR_T  nalgor num_conf nm_cycl num_therm accept, columns 8-80, all five
//   SEEDVAL  seed, columns 8-80 (unreadable: 0)
//   INITCON  a text not beginning with RAN starts from the given values
// An unreadable TEMPARM or ALGOR_T line (too few values, a value of the wrong
// kind, a value that is not finite) ends the scan. Succeeds once a TEMPARM and
// an ALGOR_T line have both been read; otherwise sets Anneal_Error_State to
//   " => No Simulated Annealing conditions in input file "
//   " => Unable to set Simulated Annealing conditions (Error in line: TemParM ...)"
//   " => Unable to set Simulated Annealing conditions (Error in line: Algor_T ...)"
// and leaves in `conditions` what was read before the failure.
void Set_Anneal_Conditions(const structure_files::File_Lines_Type& lines, Anneal_Conditions_Type& conditions);

// The conditions listing, appended to the open text unit.
void Write_Anneal_Conditions(int unit, const Anneal_Conditions_Type& conditions);

}  // namespace qv::annealing
