// The stop-request file quorvane.tmp, read between the cycles of a run: a
// finish request makes the current cycle the last, a stop request shows a
// box. The program only reads the file, never writes or deletes it, so a
// request stays in force until someone changes the file.
// Uses: the run tables (job controls, directory separator), the run time's
// units, the environment, and the message boxes of this folder.
#pragma once

namespace qv::run_services {

// On in the windowed program; the console program turns it off at start, so
// that Check_Stop_Request does nothing there.
inline bool Stop_Request_Check_On = true;

// Reads the first line of $QUORVANE/quorvane.tmp (QUORVANE set and not
// blank) or of ./quorvane.tmp (on unit 66, closed again), left-adjusted and
// compared exactly without its trailing blanks:
//   "QUORVANE FINISH REQUIRED"  `cycle` becomes NCY + 1;
//   "QUORVANE STOP REQUIRED"    the box "QUORVANE INTERRUPTED" (stop flag 0);
//   anything else, or no readable file: nothing.
void Check_Stop_Request(int& cycle);

}  // namespace qv::run_services
