// Binary files of the retrieval program, and the files it could not write:
// a binary file is written whole under a temporary name beside its own and
// put in its place only when complete; a file that could not be written
// whole is named on standard error.
// Uses: platform/runtime (units).
#pragma once
#include <string>
#include <string_view>

namespace qv::retrieval {

// Writes `bytes` to `name`; false with `why` set when the file could not be
// written (an older file of that name is then left as it was, and standard
// error names the file).
bool Write_Binary_File(const std::string& name, const std::string& bytes, std::string& why);

// Standard error names `name`, a file that could not be written whole
// (" => Error writing file NAME: WHY"), and the program's end then gives
// status 1.
void Name_Unwritten_File(const std::string& name, std::string_view why);

// Whether a file has been named so since the last Clear_Unwritten_Files.
bool Any_File_Unwritten();
void Clear_Unwritten_Files();

}  // namespace qv::retrieval
