/*
 * Builds listings line by line and fits them to the limited output field. Cutting happens only in
 * the view made for the field, so the caller's text stays whole.
 */
#include "calculators/cell_metrics_listing/output_text.h"

#include "platform/guikit/dialogs.h"

namespace qv::cell_metrics_listing {

std::string Trimmed(std::string_view text) {
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  return std::string(text.substr(0, n));
}

void Append_Line(std::string& text, std::string_view line) {
  // Only blanks are trimmed, so the loop stops at an earlier line end and empty lines survive.
  std::size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  text.resize(n);
  std::size_t m = line.size();
  while (m > 0 && line[m - 1] == ' ') --m;
  text.append(line.substr(0, m));
  text.append("\r\n");
}

std::string Field_View(std::string_view text, std::string_view cut_note) {
  std::string whole = Trimmed(text);
  if (whole.size() <= Output_Field_Capacity) return whole;
  const std::string closing =
      " ... (listing cut at " + std::to_string(Output_Field_Capacity) + " characters" + std::string(cut_note) + ")";
  // Without a note the closing line has 38 characters, leaving 65462. The subtraction is unsigned,
  // so cut_note must stay far shorter than the capacity.
  const std::size_t room = Output_Field_Capacity - closing.size();
  // The last line end that ends within the room.
  std::size_t keep = 0;
  // A line end at 65460 is kept, as 65460 + 2 just fits; one at 65461 is not. If none fits, keep
  // stays 0 and the closing line stands alone.
  for (std::size_t pos = whole.find("\r\n"); pos != std::string::npos && pos + 2 <= room;
       pos = whole.find("\r\n", pos + 2))
    keep = pos + 2;
  std::string view = whole.substr(0, keep);
  view += closing;
  return view;
}

void Show_Output(std::string_view text, int field, std::string_view cut_note) {
  guikit::field_put_text(field, Field_View(text, cut_note));
}

}  // namespace qv::cell_metrics_listing
