// The output text of the symmetry calculators: one listing built line by
// line, lines ended by carriage return and line feed, shown in a read-only
// multi-line field of the current dialog.
// Uses: the GUI kit's dialog fields.
//
// A listing is always built whole. The field shows at most
// Output_Field_Capacity characters of it: a longer text is cut at the end of
// its last line that fits, and a closing line says where it was cut.
#pragma once
#include <string>
#include <string_view>

namespace qv::cell_metrics_listing {

// What the output field of the calculators holds.
inline constexpr std::size_t Output_Field_Capacity = 65500;

// The field of the output box in both calculators' main dialog.
inline constexpr int Output_Field = 1036;

// text = text trimmed of trailing blanks, then `line` trimmed of trailing
// blanks, then carriage return and line feed.
void Append_Line(std::string& text, std::string_view line);

// The text trimmed of trailing blanks.
std::string Trimmed(std::string_view text);

// What the field shows of `text`: the trimmed text when it fits; else its
// first lines up to the last line end that leaves room for the closing line
// " ... (listing cut at 65500 characters" + `cut_note` + ")".
std::string Field_View(std::string_view text, std::string_view cut_note = {});

// Puts Field_View(text, cut_note) into `field` of the current dialog.
void Show_Output(std::string_view text, int field = Output_Field, std::string_view cut_note = {});

}  // namespace qv::cell_metrics_listing
