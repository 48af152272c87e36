// What the structure writers share: value texts that fit their columns, the
// file rule of the writers that take a file name, and writing prepared lines.
// Used only inside this module.
// Uses: the text module's value texts and free units, the run time's unit
// registry, this module's error state.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::structure_files::detail {

// Value_Sigma_Text of (value, sigma), left-adjusted as that routine gives it
// (a blank in front of a non-negative value), blank-padded to `width`. When
// the text needs more than width - 1 columns it is made again with the
// deviation ten times larger (one decimal fewer) until it fits, and at last
// as the value alone, so that it is never cut and a blank always ends the
// field. A value without a deviation whose text does not read back to the
// same float is written with every figure width - 1 columns hold
// (text::Precise_Field, All_Figures; 14 without a width). Without `width`
// (0) the text is whole, without trailing blanks.
std::string value_text(float value, float sigma, int width = 0);

// Writes `lines` to the file as the CIF and SHELX writers do: a unit that
// holds the file already is closed and its number reused; otherwise unit 61,
// or a free unit when 61 is connected to another file. The file is opened
// with status "unknown", rewound, written and closed. False, with
// "<writer>: <file>: <what failed> (I/O status <n>)" in
// Structure_Files_Error_State, when the open, a write or the close fails.
bool write_file_lines(std::string_view writer, std::string_view file, const std::vector<std::string>& lines);

// Writes `lines` on an open unit. False, with "<writer>: unit <u>: write
// failed at line <k> (I/O status <n>)", at the first failing record.
bool write_unit_lines(std::string_view writer, int unit, const std::vector<std::string>& lines);

}  // namespace qv::structure_files::detail
