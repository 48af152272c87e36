// Brisanto's main sequence: the command line (a CIF file or a ".buf" list
// of at most 16 structure files, an optional resolution-function number
// and resolution file), the phase list, the model of a one-pattern job with
// one phase per structure, and its write as stem + ".pcr".
// Uses: the buffer-file reader and the stem rule of this folder, the phase
// import, the editor's model and writer, the run time's arguments, units,
// edit formats and stop. The closing pause (the retrieval program's
// Wait_Enter_Finish) is installed by the program.
//
// Every phase is read before anything is written, and the control file is
// written through a temporary file renamed over it only when complete, so
// that a failed write leaves the old file as it was. Replacing a file says
// so on the console. A control file that is one of the files the run reads
// (the CIF or buffer file given, or a structure file a list names: job.pcr
// in job.buf) is not written: the run ends with status 1, the file named
// on standard error and the console.
//
// A phase that cannot be read is reported and left out of the file (the
// phases read keep their order): an empty phase, without cell or space
// group, would make the file unreadable to both readers. When no phase at
// all is read (an empty list too), no file is written.
//
// Exit status: 0 when every phase was converted; 1 when some phase failed
// (the control file is still written, without those phases,
// unless none was read), or when the control file cannot be written (named
// on standard error; an earlier file of that name is left as it was) or
// would be written over a file the run reads; 2 for an unusable command
// line or a buffer file that cannot be read. Every status-2 path, the
// failed write and the refused one end through the closing pause.
#pragma once

namespace qv::structure_to_control {

constexpr int Max_Phase_Entries = 16;
constexpr int Phase_Name_Width = 256;

// Reads the command line of the process (runtime::Command_Argument); gives
// the exit status of a run that wrote its control file, and ends the
// program itself (through the pause, status 2) on every other path.
int Structure_To_Control_Main();

// The pause that ends the program on the status-2 paths: it is to write an
// empty line and " => Press <enter> to finish ", wait for one line and stop
// the program with the status. Until one is installed the program stops
// at once (runtime::Program_Stop) with that status.
using Closing_Pause = void (*)(int status);
void Install_Closing_Pause(Closing_Pause pause);

}  // namespace qv::structure_to_control
