// The files of the editor's job opened by kind: the kind fixes the unit, how
// the name is built from the file code, the pattern and the phase, and the
// open status, action and position; a failed open sets Editor_Error_State.
// The caller reads or writes the unit and closes it.
// Uses: the model's file names, its error state and the run time's units.
//
// kind  unit  name (code = File_Code, sfx the pattern suffix, ph the phase)   status
//   -1    1   code.new                                                   old, readwrite
//    1    1   code.pcr                                                   old, readwrite
//    2  7, 8  code.out on 7, then code.sum on 8                          replace, write
//    3    3   code.sym                                                   replace, write
//    4    2   code.rpa, appended to when it exists                       write
//    5    4   data+ext, else data+.dat, .uxd, .acq, .csv, .udf, .jcp, .xrdml  old, read
//    6   15   data+ext (Int) or code+ph+sfx.hkl, data+sfx.int, hkl+ph+sfx.hkl,
//             code+ph+sfx.int in turn                                     old, readwrite
//    7    9   code+sfx.fou                                               replace, readwrite
//    8   10   code+sfx.hkl                                               replace, write
//    9   11   code.sav, appended to when it exists                       write
//   10   16   code+ph+sfx.hkl; hkl_out+ph+sfx.hkl after a kind-6 substitute  replace, write
//   11   17   code+sfx.prf; code+sfx+k.prf for phase -k, k >= 2          replace, write
//   12   12   code+sfx.bac when it exists, else data.bac when it exists  old, read
//  -12   12   code+sfx.bac, else data.bac                                unknown, readwrite
//   13   13   the pattern's IRF_File_Name                                old, read
//   14   14   code.sim                15   18   code+ph.sch              replace, write
//   16   19   code.new                17   21   code.ins (pattern 0), else code+sfx.inp
//   18   22   code+ph.atm             19   23   code+ph+sfx.sub
//   20   24   code.shp, else global.shp                                  old, read
//   21   25   code+sfx.cor, else cor+sfx.cor                             old, read
//   22   26   code+ph_cltr.int (pattern 0 or 1), else code+ph+sfx_cltr.int
//   24   29   code+ph+sfx.mic         25   31   code.spf        26   32   edma.input
// 1000    -   nothing opened: Suffix_Mode becomes true
#pragma once
#include "platform/runtime/fixed_text.h"

namespace qv::editor_model {

// Once true (kind 1000), per-pattern names carry "_" and the pattern number.
inline bool Suffix_Mode = false;
// Rebuilt at every call: "_" and the pattern number when Suffix_Mode is
// true ("_" alone for a pattern of 0 or less), else blank.
inline runtime::Fixed_Text<4> Pattern_Suffix;
// The unit of the last call's kind (8 after kind 2, 17 after kind 11).
inline int Run_Unit = 0;
// The last name tried (after a kind-6 failure, the name list of its
// message), blank-padded.
inline runtime::Fixed_Text<512> Last_File_Name;
// False at the start of kind 6, true once it tries a substitute name; kind
// 10 reads it.
inline bool Hkl_Substitute_Flag = false;

// Opens the file of `kind` for `pattern` (0: none) and `phase`. After the
// call the file is connected to the kind's unit, or Editor_Error_State is
// set (never cleared here) with the kind's message:
//  - the common " => Error opening file: <name> Unit:<unit (I2)>";
//  - kinds 5, 6, 12, -12 and 13 their own messages; an illegal kind
//    " => Illegal option nopf:<kind>";
//  - a pattern outside 1 to 7 for kinds 5 and 13, outside 0 to 7 for kinds
//    6, 12 and -12 (they read that pattern's names), a phase outside 1 to
//    16 for the kinds that name it (6, 10, 15, 18, 19, 22, 24), or below -16
//    for kind 11: " => Error opening file of kind <k>: Pattern number out of
//    range: <n>" (or "Phase number"), nothing opened;
//  - a name longer than Last_File_Name's 512 characters is not opened: the
//    common message names its first 512 characters.
// Kind 5 leaves the extension it opened (or ".xrdml") in Data_File_Ext.
void Editor_Open_Run_File(int kind, int pattern, int phase);

// The state of this file at program start: Suffix_Mode false, the rest blank.
void Reset_Run_Files();

}  // namespace qv::editor_model
