// The run of the pair-distribution-function program Kelmora on a CFL file
// in calculation mode and the G(r) profile it leaves.
// Uses: the plotter's configuration and preferences, the refinement run's
// runner and result reader, the axis titles of the x-space.
#pragma once
#include <string_view>

namespace qv::pattern_operations {

// Runs [terminal prefix words..., Install_Dir/Kelmora, name, "calcp"] in the
// CFL file's directory, the name without its directory, then reads name
// with ".prf" in place of its extension (a name without "." gets ".prf"
// appended) into a new last profile and sets the axis titles from it with
// the kind "PRF". failed is false when the profile was added; otherwise the
// error box has said why and the list keeps its count.
void Run_PDF_Program(std::string_view cfl_file, bool& failed);

}  // namespace qv::pattern_operations
