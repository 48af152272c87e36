// The code stages in the forms the control-file reader and the editor's
// shell install them: the reader's phase-symmetry service after a reading,
// and the shell's numbering, rebuild and phase symmetry, each false with the
// stored message lines (joined) when the numbering refuses the codes.
// Uses: the numbering and the phase symmetry of this folder, FindFMT's error
// store.
#pragma once
#include <string>

namespace qv::editor_codes {

// The reader's service: the code state of the job before cleared (the
// reading has filled a reset model), then the phase symmetry, the debug file
// with `debug`.
void Reader_Phase_Symmetry(bool debug);

bool Assign_Codes_Stage(std::string& why);
// The numbering of a save (Editor_Number_Codes_For_Save).
bool Save_Codes_Stage(std::string& why);
bool Make_Codewords_Stage(std::string& why);
bool Phase_Symmetry_Stage(bool debug, std::string& why);

}  // namespace qv::editor_codes
