// The structure imports, the simple calculation template and the resolution
// file template of the editor; not built yet: each entry point shows that it
// is not built and changes nothing.
// Uses: the message windows.
#pragma once
#include <string_view>

namespace qv::editor_shell {

// The CIF and SHELX choosers with their imports; true when a structure was
// taken into a new job.
bool Choose_Cif_Structure_File();
bool Choose_Shelx_Structure_File();
// kind "cif", "shelx" or "" (none).
void Make_Calculation_Template(std::string_view kind);
void Edit_Resolution_File();

}  // namespace qv::editor_shell
