// The standard files of a refinement job, opened by kind: the kind fixes the
// unit, how the name is built from the file code, the pattern and the phase,
// the open status and action, and for inputs the alternative names tried in
// turn. Callers read or write the unit and close it themselves.
// Uses: the run tables (file names, error state, dimensions) and the run
// time's units.
//
// kind  unit  name                                   status, action
//  -12   12   code+sfx.bac, else data.bac             unknown, readwrite
//    1    1   code.pcr                                old, read
//    2  7, 8  code.out on 7, then code.sum on 8       replace, write
//    3    3   code.sym                                replace, write
//    4    2   code.rpa                                appended when it exists
//    5    4   observed data: data+ext, .dat, .uxd ... old, read
//    6   15   reflections or intensities (search)     old, read
//    7    9   code+sfx.msf with an option, else .fou  replace, readwrite
//    8   10   code+sfx.hkl                            replace, write
//    9   11   code.sav                                as kind 4
//   10   16   code+ph+sfx.hkl, or hkl_out+ph+sfx.hkl   replace, write
//   11   17   code+sfx.prf; phase -k: code+sfx+k.prf   replace, write
//   12   12   background points (search)              old, read
//   13   13   the pattern's resolution file           old, read
//   14   14   code.sim                                replace, write
//   15   18   code+ph.sch                             replace, write
//   17   21   pattern 0: code.ins, else code+sfx.inp   replace, write
//   18   22   code+ph.atm                             replace, write
//   19   23   code+ph+sfx.sub                         replace, write
//   20   24   code.shp, else global.shp               old, read
//   21   25   code+sfx.cor, else cor+sfx.cor          old, read
//   22   26   code+ph(+sfx from pattern 2)_cltr.int    replace, write
//   24   29   code+ph+sfx.mic                         replace, write
//   25   31   code.spf                                replace, write
//   26   32   edma.input                              replace, write
// 1000  none  turns the pattern suffixes on for the rest of the run
// sfx is "_" and the pattern number once the suffixes are on, else blank.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::run_services {

// False at every run start (Reset_Run_Files); kind 1000 sets it.
inline bool Pattern_Suffix_On = false;
// Rebuilt on every open: blank, or "_" and the pattern number.
inline runtime::Fixed_Text<4> Pattern_Suffix;
// The unit of the kind being opened, set before its first try.
inline int Run_Unit = 0;

// The state of this file at the start of a run: suffixes off. The run driver
// calls it before it opens the run's first file.
void Reset_Run_Files();

// Opens the file of `kind` for `pattern` (0 for job-wide files, 1 to 80) and
// `phase` (0 to 16; for kind 11 also -16 to -1, a per-phase profile file);
// `option` matters only by its presence (kind 7 writes .msf). Names are
// opened as they stand, blanks and all. On failure Run_Error_Flag is set and
// Run_Error_Text holds the message: the kind's own text, or for a pattern or
// phase out of range, a name longer than 512 characters or a kind that does
// not exist, a message naming the value. Nothing is closed on failure.
void Open_Run_File(int kind, int pattern, int phase,
                   std::optional<std::string_view> option = std::nullopt);

// The name that Open_Run_File gives an output file of kind 8 (.hkl), 10
// (per-phase .hkl), 11 (.prf) or 24 (.mic) for `pattern` and `phase`, with
// the pattern suffix on or off as `suffix_on` says, without opening anything
// or changing Pattern_Suffix. Blank for any other kind or a number out of
// range. Sequential mode names the files a run wrote by it.
std::string Output_File_Name(int kind, int pattern, int phase, bool suffix_on);

// " => Error opening file: " + Current_File_Name + " Unit:" + unit (I2) into
// Run_Error_Text, with the flag set.
void Report_Open_Error(int unit);

}  // namespace qv::run_services
