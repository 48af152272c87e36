// Writing the job back as a control file that Read_Control_File reads to the
// same tables: the target, the layout of the head, the preparation of the
// tables, every block in the reader's order, the live-plot lines.
// Uses: the run tables, the run services (messages), the run time's units
// and edit formats, the pattern and phase writers of this folder.
#pragma once
#include <string>
#include <string_view>

#include "refinement/control_file/writer_lines.h"

namespace qv::control_file {

// Pcr 1: the control file itself (the file open on unit 1, else code.pcr);
// any other Pcr: code.new. The file is written under a temporary name beside
// the target, every write and the close checked, then put in the target's
// place, so that a failed write keeps the old file. On failure:
// FindFMT_Error_Code 100 and one stored line ("Error opening file: " + code +
// ".new" for the .new file, a read-only target, or the write or close that
// failed), also written with Write_Message; nothing of the target changes.
void Write_Control_File();

// The records of the whole file, with the preparation of the tables (Nba
// with its sign, Ratio and muR negative again, Opt and Aut, the codewords
// rebuilt when Codes_Split is set, the sequential name advance).
void Compose_Control_File(Control_File_Lines& out);

// Writes the records to `target`, which the new text replaces only when
// complete (runtime's Open_Replacing_Unit: mode kept, a link's file rewritten,
// synced; a read-only file kept). Gives "" on success, else the line to report.
std::string Write_Lines_To_File(const Control_File_Lines& out, std::string_view target,
                                std::string_view open_failure_line);

// The next existing file of a numbered series: name_007 becomes name_008
// when name_008 + ext exists (the nearest higher number of the same digit
// count); unchanged when none exists. A name without "_" and digits, or with
// more than 9 digits, is returned unchanged with a warning.
std::string Advance_Sequence_Name(std::string_view name, std::string_view ext);

}  // namespace qv::control_file
