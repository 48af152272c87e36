// Binary files of the retrieval program: written whole under a temporary
// name beside their own and renamed over it only when complete.
// Uses: the standard library.
#pragma once
#include <string>

namespace qv::retrieval {

// Writes `bytes` to `name`; false with `why` set when the file could not be
// written (an older file of that name is then left as it was).
bool Write_Binary_File(const std::string& name, const std::string& bytes, std::string& why);

}  // namespace qv::retrieval
