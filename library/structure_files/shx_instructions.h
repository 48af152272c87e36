// The instruction names of SHELX files, which are never atom labels.
// Used only inside this module.
#pragma once
#include <string_view>

namespace qv::structure_files::detail {

// True when the first four characters of `word`, in upper case, name a
// SHELX instruction ("CELL", "cell", "L.S.", "HKLF").
bool is_shx_instruction(std::string_view word);

}  // namespace qv::structure_files::detail
