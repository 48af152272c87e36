// The instrument file of the magnetic templates.
#include "converters/magnetic_template/instrument_file.h"

#include <cmath>
#include <fstream>
#include <string_view>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic_template {

namespace {

// Reads the instrument file into one Instrument_Values, starting from the defaults and passing
// each line in file order to apply_line, which picks the keyword and sets its fields. Numbers are
// read into locals and stored only when the whole list reads and, for reals, finite accepts it.
bool finite(std::initializer_list<float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

void apply_line(std::string_view raw, Instrument_Values& iv) {
  // Only spaces are skipped here and at the keyword's end, so a tab stays part of the keyword,
  // which then matches none. "  LAMBDA 1.54" gives the keyword "lambda" and the values " 1.54".
  const std::size_t first = raw.find_first_not_of(' ');
  if (first == std::string_view::npos) return;
  const std::string line = text::Lower_Case(raw.substr(first));
  const std::size_t blank = line.find(' ');
  const std::string keyword = line.substr(0, blank);
  const std::string values = blank == std::string::npos ? std::string() : line.substr(blank);
  const Instrument_Values defaults;
  if (keyword == "lambda") {
    float l = 0.0f;
    if (runtime::List_Read_Text(values, {l}) == runtime::Io_Ok && finite({l}))
      iv.Lambda = l;
    else
      iv.Lambda = defaults.Lambda;
  } else if (keyword == "thrange") {
    float a = 0.0f, b = 0.0f, c = 0.0f;
    // The three change together, so a bad third number cannot leave a new Thmin beside an old
    // Thmax. "thrange 5 0.05 120" sets Thmin 5, Step 0.05 and Thmax 120.
    if (runtime::List_Read_Text(values, {a, b, c}) == runtime::Io_Ok && finite({a, b, c})) {
      iv.Thmin = a, iv.Step = b, iv.Thmax = c;
    } else {
      iv.Thmin = defaults.Thmin, iv.Step = defaults.Step, iv.Thmax = defaults.Thmax;
    }
  } else if (keyword == "uvwxy") {
    float u = 0.0f, v = 0.0f, w = 0.0f, x = 0.0f, y = 0.0f;
    if (runtime::List_Read_Text(values, {u, v, w, x, y}) == runtime::Io_Ok && finite({u, v, w, x, y})) {
      iv.U = u, iv.V = v, iv.W = w, iv.X = x, iv.Y = y;
    } else {
      iv.U = defaults.U, iv.V = defaults.V, iv.W = defaults.W, iv.X = defaults.X, iv.Y = defaults.Y;
    }
  } else if (keyword == "instrm") {
    int i = 0;
    iv.Instrm = runtime::List_Read_Text(values, {i}) == runtime::Io_Ok ? i : defaults.Instrm;
  }
}

}  // namespace

Instrument_Values Read_Instrument_File(const std::string& file) {
  Instrument_Values iv;
  if (!runtime::File_Exists(file)) return iv;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (in && std::getline(in, line)) {
    // getline removes only the line feed, and a carriage return left by a CRLF file would cling to
    // the keyword or last value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    apply_line(line, iv);
  }
  return iv;
}

}  // namespace qv::magnetic_template
