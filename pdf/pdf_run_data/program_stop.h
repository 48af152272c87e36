// The PDF program's one way to end on a fatal error, and the two code
// unpackers of its program module.
// Uses: the run time's units and stop path.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv::pdf_run_data {

// On standard output: an empty line, " => " and the message without its
// trailing blanks, " => Program terminated! ", an empty line and
// " => Press <enter> to finish "; then one line is read from standard input
// (its end ends the wait) and the program ends with exit status 1, so that
// a caller can tell a failed run from a good one.
[[noreturn]] void Stop_With_Message(std::string_view message);

// Bits 0-9, 10-19, 20-39 and 40-53 of the code, each unsigned.
std::array<std::int64_t, 4> Unpack_Code(std::int64_t code);

// Row i holds the four fields of codes[i]; the fields of the last element
// are also left in Last_Unpacked.
std::vector<std::array<std::int64_t, 4>> Unpack_Codes(const std::vector<std::int64_t>& codes);
inline thread_local std::array<std::int64_t, 4> Last_Unpacked{};

}  // namespace qv::pdf_run_data
