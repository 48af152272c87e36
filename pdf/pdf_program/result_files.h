// The PDF program's plain-text result files: the pair list of a phase, the
// calculated G(r) of a pattern (an XYDATA file, "_cmp_gr.dat") and the
// profile file of observed and calculated G(r) (".prf").
// Uses: the run data, the engine's pair records and the program stop.
//
// Each line is built in a buffer column by column: a field placed inside an
// earlier one overwrites the characters it covers (the pair label shows its
// first eight characters under the bi field, and r shows one decimal less
// under the G field), and the line ends at its last written character.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "pdf/pdf_engine/pdf_engine.h"
#include "pdf/pdf_run_data/pdf_pattern.h"

namespace qv::pdf_program {

// Writes `text` into `line` from column `column` (1-based), padding with
// blanks and overwriting what was there.
void Place_Field(std::string& line, int column, std::string_view text);

// Kinds, distances and amplitudes of the pairs of (pattern, phase); the
// file defaults to the phase's pairs_file. A file that cannot be opened
// stops the program.
void Write_Pairs_List(int pattern_index, int phase_index, const pdf_engine::Pairs_PDF_Type& pairs,
                      std::optional<std::string_view> name = std::nullopt);

// Line 2 quotes the pattern's title. Without a name: the file_name before
// its last "." followed by "_gr.dat".
void Write_Gcalc_File(const pdf_run_data::PDF_Pattern_Type& pattern,
                      std::optional<std::string_view> name = std::nullopt);

// ".prf" is appended to the name unless it holds ".prf" already.
void Write_Pdf_Prf(const pdf_run_data::PDF_Pattern_Type& pattern, std::string_view name);

}  // namespace qv::pdf_program
