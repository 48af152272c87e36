// Settling the job of a run: its file code, its directory and its data file,
// from the command line or from a chosen control file. The steps that need
// no GUI kit, shared by the windowed and the console programs; the file
// choosers are the window side's.
// Uses: the run tables (file names, sequential state, separator), the run
// services' error box, the run time's units and list-directed reads, the
// system's directory and file calls.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::run {

// The directory of the current job with its trailing separator, or blank;
// the first line of the last-directory file.
inline runtime::Fixed_Text<512> Job_Directory;

// The last directory separator of `path` divides it: `directory` gets the
// text up to and including it (blank when there is none), `name` the rest
// without trailing blanks. `path` may be the text behind `name`. Returns
// false, changing nothing, when either part would not fit its text.
bool Split_File_Path(std::string_view path, runtime::Text_Ref name, runtime::Text_Ref directory);

// A name that opens with a double quote (blanks before it aside) without
// that quote and the next one: `"my job".pcr` gives `my job.pcr`. Any other
// text as it is: a quote inside a name is part of it.
std::string Without_Quotes(std::string_view text);

enum class Job_Outcome {
  Data_Settled,  // the job and its data file are known
  Data_Needed,   // the job is known, no data file was found: ask for one
  Data_Missing,  // the data file named by the second argument does not exist
  Refused,       // an argument too long for its text (the box has said so)
};

// The data file that the last Job_From_Arguments found missing, as it was
// looked for (the job's directory in front of a relative name; a name
// without extension with the extensions tried), blank after any other
// outcome; and the error text that names it for the programs' boxes.
inline std::string Missing_Data_File;
std::string Missing_Data_Message();

// The job named by the first command-line argument, and its data file from
// the second: the code (".pcr" in any of the cases pcr, PCR, Pcr, PCr cut
// off), the job's directory made current, the control file scanned for
// NPATT and the job type (Scan_Control_File), and the data file by the
// second argument or by Search_Data_File. A relative argument is taken in
// Job_Directory, an argument beginning with "/" as it stands. An argument
// too long for the 512-character names (or an extension longer than 6) is
// refused with an error box naming the limit. The second argument is found
// when it exists, or its name with ".int" does (without an extension it is
// given ".dat"); a name without extension is then looked for with the
// extensions of Search_Data_File in their order.
// A second argument found under none of these names gives Data_Missing
// (Missing_Data_File names it): the search by the code does not stand in
// for it, in a job of one pattern or of several. A job of several patterns
// (NPATT) given its own code as the second argument, without extension,
// reads the data files its control file names; any other data file named
// is read for pattern 1. A job of several patterns or of integrated
// intensities by its control file (Multi_Pattern_Sequential) and no data
// file named is settled: the control-file reader checks its data files.
Job_Outcome Job_From_Arguments(std::string_view first, std::optional<std::string_view> second);

// Scans the first lines of File_Code + ".pcr" (unit 73): "NPATT" sets
// Multi_Pattern_Sequential; after a "!Job" line the next line's first value
// is the job type, and a type of absolute value 2 or 3 makes the code the
// data name and sets Multi_Pattern_Sequential. At most 10 lines are read
// besides that value line. A file that cannot be opened shows the box
// "! Error opening the <code>.pcr file !".
void Scan_Control_File();

// Tries File_Code + ".dat", ".uxd", ".int", "1.int", ".udf", ".csv", ".xrdml"
// and ".xys" in turn; for the first that exists, entry 1 of Data_File_Name
// becomes the code and entry 1 of Data_File_Ext the extension tried ("1.int"
// gives ".int"). Returns false when none exists.
bool Search_Data_File();

// The Load scan of the chosen control file `File_Code` (name with its
// extension): Multi_Pattern_Sequential from the NPATT lines of its head and
// the job type from the first value of its first line that neither begins
// with "!" nor starts with NPATT or W_PAT; the box "! error opening the ...
// file !", or one box "! Error reading the ... file: ... !" that names the
// line and what is wrong with it (the title or the job line missing, or a
// job line whose first value is no integer). Then File_Code is cut before its
// last point. Returns the job type (the previous scan's when none is read;
// `job_read`, when given, says whether one was).
int Scan_Chosen_Control_File(bool* job_read = nullptr);

// For a chosen .new file: the control file of the same name with the
// extension "pcr" is first kept as name + ".pcr.bak" (an older backup
// replaced), then replaced by a copy of the .new; a message names both files.
// File_Code becomes the .pcr name. The job's lock is held for the copies:
// while another program runs the job nothing is copied. Returns false, with
// an error box, when a copy fails or another program holds the job.
bool Take_New_Control_File();

// The job's lock: File_Code + ".pcr.lock" beside the control file (the job's
// directory is current), so that a second run of the same job cannot mix its
// files with those of the first. Taken by the run driver for one run and by
// a sequential series for all of its runs, released at their end, and by the
// system when the process ends in any way (a lock file left by a dead process
// is taken over). Lock_Job gives true when the lock is taken (`taken` then
// true) or already held by this process for this job; false when another run
// holds it, with `why` naming the job and the holder. A lock file that
// cannot be made (a folder without write permission) is no reason to refuse:
// `why` then holds the warning and Lock_Job gives true.
bool Lock_Job(std::string& why, bool* taken = nullptr);
void Unlock_Job();

// Set by Run_Refinement and Run_Sequential when another run held the job's
// lock and nothing was run; cleared at their start.
inline bool Job_Was_Busy = false;

}  // namespace qv::run
