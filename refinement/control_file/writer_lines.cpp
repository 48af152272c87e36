#include "refinement/control_file/writer_lines.h"

#include <cmath>

#include "library/text/precise_field.h"
#include "platform/runtime/edit_format.h"
#include "refinement/run_services/run_messages.h"

namespace qv::control_file {

namespace {

bool overflowed(std::string_view field) { return field.empty() || field.find('*') != std::string_view::npos; }

std::string descriptor(char kind, int w, int d) {
  std::string fmt = "(";
  fmt += kind;
  fmt += std::to_string(w);
  // A negative d leaves out the decimals, as integers need: "(I5)" against "(F9.5)".
  if (d >= 0) fmt += "." + std::to_string(d);
  return fmt + ")";
}

template <class T>
std::string field(Control_File_Lines& lines, char kind, T value, int w, int d) {
  std::string text = runtime::Format_Text(descriptor(kind, w, d), {value});
  if (!overflowed(text)) return text;
  // Example: 123456 in F9.5 first fits at width 12 and returns as " 123456.00000", 13 characters
  // with the blank that parts it from its neighbour.
  for (int wide = w + 1; wide <= 40; ++wide) {
    text = runtime::Format_Text(descriptor(kind, wide, d), {value});
    if (!overflowed(text)) {
      ++lines.widened;
      run_services::Write_Message(" W A R N I N G: a value too wide for its field (" + descriptor(kind, w, d) +
                                  ") is written in a wider one: " + text);
      return " " + text;
    }
  }
  return text;
}

}  // namespace

std::string F(Control_File_Lines& lines, float value, int w, int d) { return field(lines, 'F', value, w, d); }

std::string D(Control_File_Lines& lines, float value, int w, int d) {
  if (!std::isfinite(value)) return F(lines, value, w, d);
  std::string text = runtime::Format_Text(descriptor('F', w, d), {value});
  // The leading blank is required so that the number cannot run into the field before it.
  if (!overflowed(text) && text[0] == ' ' && text::Keeps_Figures(text, value)) return text;
  text = text::Precise_Field_Widened(value, w, d);
  return text.empty() ? F(lines, value, w, d) : text;
}

std::string Atom_Slot_Field(Control_File_Lines& lines, float value, int slot, int w, int d) {
  return slot == 4 || (slot >= 13 && slot <= 18) ? D(lines, value, w, d) : F(lines, value, w, d);
}
std::string I(Control_File_Lines& lines, int value, int w) { return field(lines, 'I', value, w, -1); }
std::string G(Control_File_Lines& lines, float value, int w, int d) { return field(lines, 'G', value, w, d); }

}  // namespace qv::control_file
