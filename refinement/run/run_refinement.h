// One refinement run of the current job: the control file and the listings
// opened, the start stamped, the control file read and the job set up, the
// engine chosen by Cry, the final output, the run time and the end stamps.
// Uses: the run tables, the run services, the free-format reader's error
// store, the control-file reader, the set-up, the cycles, the searches and
// the final output.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace qv::run {

// The whole run, from the control file to the end stamps. Never returns an error: a control file or listing
// that cannot be opened, or a reader or set-up failure, ends the program
// through the stop box (stop flag 1); a least-squares run that diverges skips
// the final output and still ends with the run time and the end stamps.
// `plot_request` is passed on to the control-file reader (1 for runs from
// the main program, absent in sequential runs).
void Run_Refinement(std::optional<int> plot_request = std::nullopt);

// The cycles' error of the last Run_Refinement: 0 when the run went on to its
// final output, otherwise the code the cycles returned (divergence, a
// singular matrix). The console program turns it into its exit status.
inline int Last_LSQ_Error = 0;

// The program's banner in the message output (a blank line, two lines of
// stars, the title lines and the platform line chosen by Platform_Tag and
// OS_Tag, a blank line), as Start_Refinement_Run writes it before a run.
void Write_Window_Banner();

// " => START Date:" or " => END   Date:" with "dd/mm/yyyy  Time => hh:mm:ss.sss",
// from the texts of Write_Date_Time ("yyyymmdd", "hhmmss.sss").
std::string Stamp_Line(std::string_view head, std::string_view date, std::string_view time);

}  // namespace qv::run
