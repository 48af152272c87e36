// The control file of the current job: New, Open, Load, Reload, Save, Save
// As and Close, the write preparation, and the check after every message
// for a file rewritten by another program. The editor's reader (with the
// phase symmetry of the editor's codes) and writer read and write it.
// Uses: the model, the shell state and settings, the kit's choosers and
// boxes, the message windows.
//
// New, Open and Exit ask before they drop a job that was changed in memory
// ("Yes" saves first, "No" drops it, "Cancel" leaves everything as it was).
#pragma once
#include <string>
#include <string_view>

namespace qv::editor_shell {

void New_Control_File();
void Open_Control_File();
void Load_Control_File();
void Reload_Control_File();
// True when the file was written.
bool Save_Control_File();
void Save_Control_File_As();
// Close and Run: the save they make first, left out for a job that is
// unchanged and whose file is read-only (the file is the job then); false
// when a save that was needed did not happen (the reason was shown).
bool Save_Unless_Read_Only_And_Unchanged();
void Close_Control_File();
void Check_Control_File_Changed();

// Pcr 1, Nba made absolute where its file sign is -1, the -k vector counts
// halved, then the phase symmetry, the codewords the file would not carry
// cleared, the numbering of a save (no hole in the numbers, whatever Aut
// says) and the writer on `path`. The model is given its signs back afterwards. False with the
// reason when a stage refuses or the write fails (the file untouched).
bool Write_Prepared_Control_File(std::string_view path, std::string& why);

// Before a job in memory is dropped: true to go on (nothing changed, "No",
// or "Yes" and saved), false to stay ("Cancel", or a save that did not
// happen).
bool Confirm_Discard_Job();

// A chosen or given job name that fits the model's file name (512
// characters with ".pcr"); otherwise an error box naming it and false.
bool Job_Name_Fits(std::string_view job);

// The job-control flag that the code numbering reads and clears: set by
// New, Close, Load and Reload.
inline bool Code_Numbering_Flag = false;

}  // namespace qv::editor_shell
