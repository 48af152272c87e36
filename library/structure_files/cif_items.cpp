/*
 * Finds single CIF items by tag and turns them into numbers or strings. Each public reader parses
 * the window first..last into a fresh document, looks its tag up and moves `first` there even when
 * the value turns out unusable. As the window starts at `first`, a later reader given the moved
 * position no longer sees tags above it. The detail functions do the shared lookups on a
 * CIF_Scope, so they serve a whole document or one block. They keep no state of their own, but the
 * number readers report through the text module's shared error state.
 */
#include "library/structure_files/cif_items.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <string>

#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_files {

namespace detail {

// A set block wins over a set document. With neither, the column is empty, which callers take as a
// tag not found.
cif::Column CIF_Scope::find(std::string_view tag) const {
  if (block) return cif::find_column(*block, tag);
  if (doc) return cif::find_first(*doc, tag);
  return {};
}

// On false neither output is written, so callers keep whatever default they hold. A text field is
// refused even when it contains a plain number.
bool one_value(const cif::Value& v, float& value, float& sigma) {
  if (v.is_null() || v.quote == ';') return false;
  // A CIF number may carry a '+' sign ("+0.25", "+.5(2)"), which the text
  // service's number reader refuses; it is dropped when a digit, or a point
  // and a digit, follows ("+", "++1", "+-1", "+." and "+e1" stay refused).
  std::string_view t = v.text;
  // The bound check lets the test look past the end of a short text, and the cast is needed
  // because isdigit is undefined for negative char values.
  const auto digit = [&](std::size_t k) { return k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])); };
  if (!t.empty() && t[0] == '+' && (digit(1) || (t.size() > 1 && t[1] == '.' && digit(2)))) t.remove_prefix(1);
  std::array<float, 2> vals{}, sigs{};
  int n = 0;
  text::Parse_Values_Sigmas(t, vals, sigs, n);
  // The flag is shared by the text readers, so it is tested straight after the call. Two slots are
  // offered although one number is wanted, and only a count of exactly 1 passes.
  if (n != 1 || text::Text_Error_State.flag) return false;
  value = vals[0];
  sigma = sigs[0];
  return true;
}

int read_cif_cell(const CIF_Scope& scope, float cell[6], float sigmas[6]) {
  static constexpr const char* tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  int line = 0;
  for (int k = 0; k < 6; ++k) {
    const cif::Column c = scope.find(tags[k]);
    if (!c) continue;
    // Taken before the value is tried, and in the order of the tag table, not of the file: gamma's
    // line wins whenever gamma is present, wherever it stands.
    line = c.line;
    float v = 0, s = 0;
    if (one_value(c[0], v, s)) {
      cell[k] = v;
      sigmas[k] = s;
    }
  }
  return line;
}

bool read_cif_cell_checked(const CIF_Scope& scope, float cell[6], float sigmas[6], std::string& why,
                           std::vector<std::string>* notes) {
  static constexpr const char* tags[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                          "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  for (int k = 0; k < 6; ++k) {
    const bool length = k < 3;
    const cif::Column c = scope.find(tags[k]);
    if (!c) {
      // cell[k] is not written here or for a '?' angle below, so the caller must pass the array in
      // with 90 already in its three angle places.
      if (!length) continue;  // the dictionary's default, 90 degrees
      why = std::string("No ") + tags[k] + " in the data block: the cell is missing";
      return false;
    }
    const cif::Value& v = c[0];
    const std::string at = "Line " + std::to_string(v.line) + ": " + std::string(c.tag());
    // A loop of values: which one is the cell's cannot be told.
    if (c.size() > 1) {
      why = "Line " + std::to_string(c.line) + ": " + std::string(c.tag()) + " is given " + std::to_string(c.size()) +
            " values (a loop): a cell parameter takes one";
      return false;
    }
    // A null angle splits in two: '?' or '.' is noted and passed over, while a tag with no value
    // at all falls through to the refusal, as a null length does.
    if (v.is_null()) {
      // An angle the file leaves unknown keeps the dictionary's 90 degrees;
      // an unknown length leaves no cell.
      if (!length && !v.missing) {
        if (notes)
          notes->push_back(at + " is '" + std::string(v.text) + (v.text == "?" ? "' (unknown)" : "' (not applicable)") +
                           ": 90 degrees taken");
        continue;
      }
      why = at + (v.missing ? std::string(" has no value") : " is '" + std::string(v.text) + "'") +
            (v.missing ? "" : v.text == "?" ? " (unknown)" : " (not applicable)") + ": the cell is missing";
      return false;
    }
    float x = 0, s = 0;
    // The finite test matters for lengths, where infinity would pass the "above 0" check.
    const bool number = one_value(v, x, s) && std::isfinite(x);
    // The message quotes at most 30 characters of the first line. Without a line break find gives
    // npos, and the minimum is then 30.
    const std::string shown(v.text.substr(0, std::min<std::size_t>(v.text.find('\n'), 30)));
    if (!number || !(x > 0.0f) || (!length && !(x < 180.0f))) {
      why = at + ": '" + shown + "' is not " +
            (length ? "a cell length (a number of angstroms above 0)"
                    : "a cell angle (a number of degrees above 0 and below 180)");
      return false;
    }
    // The cell takes an angle below 1e-5 degrees for one not given, 90.
    if (!length && x < Least_Cell_Angle) {
      why = at + ": '" + shown + "' is not a cell angle: below 1e-5 degrees it would be read as 90";
      return false;
    }
    // Values are stored as they pass, so a refusal at gamma leaves the first five already
    // replaced.
    cell[k] = x;
    sigmas[k] = s;
  }
  return true;
}

// The older tag is preferred, but an unusable value under it lets the second one answer.
std::string read_cif_hall(const CIF_Scope& scope, int* line) {
  for (const char* tag : {"_symmetry_space_group_name_Hall", "_space_group_name_Hall"}) {
    const cif::Column c = scope.find(tag);
    if (!c) continue;
    // Set before the value is judged, so the line is known even if the result is blank. It stays
    // untouched when neither tag exists.
    if (line) *line = c.line;
    const cif::Value& v = c[0];
    const std::string s = runtime::Adjust_Left(v.text);
    if (v.is_null() || v.quote == ';' || s.empty() || s == "#") continue;
    return std::string(runtime::Trim_Right(s));
  }
  return {};
}

cif::Column read_cif_symops(const CIF_Scope& scope, std::vector<std::string>& ops, int max_ops) {
  ops.clear();
  cif::Column c = scope.find("_symmetry_equiv_pos_as_xyz");
  // The second tag is tried only when the first is absent. A first column holding nothing but
  // unusable values does not fall back.
  if (!c) c = scope.find("_space_group_symop_operation_xyz");
  if (!c) return c;
  // The limit counts operators kept, not rows read, so skipped rows do not use it up.
  for (int r = 0; r < c.size() && static_cast<int>(ops.size()) < max_ops; ++r) {
    const cif::Value& v = c[r];
    const std::string s = runtime::Adjust_Left(v.text);
    if (v.is_null() || s.empty() || s[0] == '#' || s[0] == '?') continue;
    ops.emplace_back(runtime::Trim_Right(s));
  }
  // The column is returned even if no operator was kept, so the caller can still tell where the
  // tag stood.
  return c;
}

}  // namespace detail

namespace {

// A text value: a text field's first line that is not blank, left-adjusted;
// other values as written. "?" in a text field and "#" give blank.
std::string text_value(const cif::Value& v) {
  std::string s;
  if (v.missing) return s;
  if (v.quote == ';') {
    // `<=` lets an empty text run once. On the last line e is the text size, so p becomes size + 1
    // and the loop ends.
    std::size_t p = 0;
    while (p <= v.text.size()) {
      const std::size_t e = std::min(v.text.find('\n', p), v.text.size());
      s = runtime::Adjust_Left(v.text.substr(p, e - p));
      if (!runtime::Trim_Right(s).empty()) break;
      p = e + 1;
    }
    s = std::string(runtime::Trim_Right(s));
    if (s == "?") s.clear();
  } else {
    s = v.text;
  }
  if (runtime::Trim_Right(runtime::Adjust_Left(s)) == "#") s.clear();
  return s;
}

cif::Document parse(text::Line_Array lines, int first, int last) { return cif::Parse_CIF(lines, first, last); }

}  // namespace

void Parse_CIF_Cell(text::Line_Array lines, int& first, int last, lib::Vector_View<float> cell,
                    std::optional<lib::Vector_View<float>> sigmas) {
  float c[6] = {1, 1, 1, 90, 90, 90}, s[6] = {};
  const cif::Document doc = parse(lines, first, last);
  const int line = detail::read_cif_cell({&doc, nullptr}, c, s);
  // 0 means that none of the six tags was found, and the position then stays.
  if (line > 0) first = line;
  // The views count from 1 and the local arrays from 0. A view of three elements receives just the
  // lengths.
  for (int k = 1; k <= std::min(6, cell.size()); ++k) cell(k) = c[k - 1];
  if (sigmas)
    for (int k = 1; k <= std::min(6, sigmas->size()); ++k) (*sigmas)(k) = s[k - 1];
}

void Parse_CIF_Name(text::Line_Array lines, int& first, int last, std::string& name) {
  name.clear();
  const cif::Document doc = parse(lines, first, last);
  // The common name comes first. If it is missing or blank the systematic one is tried, and the
  // position has by then moved to the common tag and moves again if the second is found.
  for (const char* tag : {"_chemical_name_common", "_chemical_name_systematic"}) {
    const cif::Column c = cif::find_first(doc, tag);
    if (!c) continue;
    first = c.line;
    const cif::Value& v = c[0];
    if (v.missing || runtime::Trim_Right(v.text).empty()) continue;
    name = text_value(v);
    return;
  }
}

void Parse_CIF_Formula(text::Line_Array lines, int& first, int last, int& n_elements,
                       std::vector<std::string>& symbols, std::vector<float>* counts) {
  n_elements = 0;
  symbols.clear();
  if (counts) counts->clear();
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = cif::find_first(doc, "_chemical_formula_sum");
  if (!c) return;
  first = c.line;
  const cif::Value& v = c[0];
  if (v.is_null()) return;
  std::string s(v.text);
  // A formula folded over several lines must still split into words, and the loop below knows just
  // blanks and tabs as separators.
  std::replace(s.begin(), s.end(), '\n', ' ');
  if (!runtime::Adjust_Left(s).empty() && runtime::Adjust_Left(s)[0] == '?') return;
  std::size_t p = 0;
  while (p < s.size()) {
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) ++p;
    std::size_t e = p;
    while (e < s.size() && s[e] != ' ' && s[e] != '\t') ++e;
    // Trailing blanks leave an empty word, which ends the loop.
    if (e == p) break;
    const std::string word = s.substr(p, e - p);
    p = e;
    // C6 -> C 6; Fe2 -> Fe 2; O -> O 1; Cl0.5 -> Cl 0.5
    const std::size_t n_sym = word.size() > 1 && std::isalpha(static_cast<unsigned char>(word[1])) ? 2 : 1;
    float count = 1.0f;
    if (word.size() > n_sym) {
      std::array<float, 2> vals{};
      std::array<int, 2> ivals{};
      int n = 0;
      text::GETNUM(word.substr(n_sym), vals, ivals, n);
      // Anything behind the symbol that is not one clean number leaves the count at 1. The symbol
      // is still stored, so symbols and counts stay the same length.
      if (n == 1 && !text::Text_Error_State.flag) count = vals[0];
    }
    symbols.push_back(word.substr(0, n_sym));
    if (counts) counts->push_back(count);
  }
  n_elements = static_cast<int>(symbols.size());
}

void Parse_CIF_Hall(text::Line_Array lines, int& first, int last, std::string& hall) {
  const cif::Document doc = parse(lines, first, last);
  int line = 0;
  hall = detail::read_cif_hall({&doc, nullptr}, &line);
  // The helper leaves `line` at 0 when neither tag is there, and the position must then not move.
  if (line > 0) first = line;
}

void Parse_CIF_Wavelength(text::Line_Array lines, int& first, int last, float& wavelength) {
  wavelength = 0.71073f;
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = cif::find_first(doc, "_diffrn_radiation_wavelength");
  if (!c) return;
  first = c.line;
  // For a loop of wavelengths just the first row is looked at, and a null there keeps the default.
  if (c[0].is_null()) return;
  std::array<float, 2> vals{};
  std::array<int, 2> ivals{};
  int n = 0;
  text::GETNUM(c[0].text, vals, ivals, n);
  if (n == 1 && !text::Text_Error_State.flag) wavelength = vals[0];
}

void Parse_CIF_Pressure(text::Line_Array lines, int& first, int last, float& pressure, float& sigma) {
  pressure = 0.0f;
  sigma = 1.0e-5f;
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = cif::find_first(doc, "_diffrn_ambient_pressure");
  if (!c) return;
  first = c.line;
  float v = 0, s = 0;
  if (!detail::one_value(c[0], v, s)) return;
  // Value and deviation are scaled alike from kPa to GPa and replaced together, so the default
  // deviation does not survive beside a value that was read.
  pressure = v * 1.0e-6f;
  sigma = s * 1.0e-6f;
}

void Parse_CIF_Temperature(text::Line_Array lines, int& first, int last, float& temperature, float& sigma) {
  temperature = 298.0f;
  sigma = 1.0f;
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = cif::find_first(doc, "_diffrn_ambient_temperature");
  if (!c) return;
  first = c.line;
  float v = 0, s = 0;
  // Leaving here keeps both defaults, 298.0 and 1.0, as a pair.
  if (!detail::one_value(c[0], v, s)) return;
  temperature = v;
  sigma = s;
}

void Parse_CIF_Symops(text::Line_Array lines, int& first, int last, int& n_ops, std::vector<std::string>& ops,
                      int max_ops) {
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = detail::read_cif_symops({&doc, nullptr}, ops, std::max(max_ops, 0));
  n_ops = static_cast<int>(ops.size());
  if (!c) return;
  int end = c.line;
  // Runs over every row, including those skipped or beyond max_ops, so the search for a blank line
  // starts below the whole column.
  for (int r = 0; r < c.size(); ++r) end = std::max(end, c[r].line);
  first = c.line;
  const int stop = std::min(last, lines.size());
  for (int i = end + 1; i <= stop; ++i)
    if (runtime::Trim_Right(lines(i)).find_first_not_of(" \t\r") == std::string_view::npos) {
      first = i + 1;
      break;
    }
}

void Parse_CIF_Title(text::Line_Array lines, int& first, int last, std::string& title) {
  title.clear();
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = cif::find_first(doc, "_publ_section_title");
  if (!c) return;
  first = c.line;
  // The position has already moved, so a title that comes out blank still marks where its tag
  // stands.
  title = text_value(c[0]);
}

void Parse_CIF_Z(text::Line_Array lines, int& first, int last, int& z) {
  z = 0;
  const cif::Document doc = parse(lines, first, last);
  const cif::Column c = cif::find_first(doc, "_cell_formula_units_Z");
  if (!c) return;
  first = c.line;
  if (c[0].is_null()) return;
  std::array<float, 2> vals{};
  std::array<int, 2> ivals{};
  int n = 0;
  text::GETNUM(c[0].text, vals, ivals, n);
  // The integer reading is used here, where the wavelength takes the real one. Without exactly one
  // number z stays 0.
  if (n == 1 && !text::Text_Error_State.flag) z = ivals[0];
}

}  // namespace qv::structure_files
