// Command 40104: a refinement of the current job, waited for, then the
// programs the run-after flags ask for, then the File menu's type items.
// Uses: the settings, the current file, the program starts, the file types,
// the kit's chooser.
//
// The two builds by the first letter of Refinement_Program ("w" or "W" the
// windowed one):
//   windowed   wzq2k abc                  wzq2k abc abc.xy
//   console    <Prefix words> <Quorvane_Dir>zq2k abc abc lprompt
//              <Prefix words> <Quorvane_Dir>zq2k abc abc.xy lprompt
#pragma once
#include <string>
#include <string_view>

namespace qv::launcher_shell {

// The data-file extensions of a job, in the order they are tested.
inline constexpr const char* Data_Extensions[] = {".dat", ".xys", ".uxd", ".udf", ".csv", ".xrdml", ".int"};

// The scan of a control file's first five lines (each as its first 20
// characters): "NPATT" (several patterns) or "!Job" followed by a line whose
// first integer J has |J| > 1 (integrated intensities) say that the job
// names its own data. The end of the file, or a line that does not read,
// ends the scan with "no".
bool Control_File_Names_Its_Data(std::string_view text);

bool Is_Windowed_Refinement(std::string_view program);

void Run_Refinement_Program();

}  // namespace qv::launcher_shell
