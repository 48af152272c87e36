/*
 * Works out which radiation a CIF data block describes and which one or two wavelengths go with
 * it. Written wavelengths are read first and ranked by weight, then the radiation type is
 * interpreted, then the probe item, which overrides the type. Only if no wavelength was written
 * and an X-ray tube is known do the K-alpha lines come from the target table. Malformed numbers
 * stop the reader through Structure_Files_Error_State, while unclear or conflicting wording just
 * adds a note to the result.
 */
#include "library/structure_files/cif_radiation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "library/structure/chem_tables.h"
#include "library/structure_files/cif_items.h"
#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/structure_files_error.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

// Upper bound for a written wavelength. It also turns infinity away.
constexpr float Longest_Wavelength = 100.0f;  // angstrom

// Returns false so that a reader can record the message and leave in one statement.
bool fail(std::string_view message) {
  lib::Set_Error(Structure_Files_Error_State, message);
  return false;
}

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

std::string line_of(int line) { return "line " + number(line); }

// The type in lower case without blanks, quotes, backslashes and tildes:
// "Mo K\a" and "MoK\a" give "moka", "Cu K\a~1~" "cuka1".
std::string squeezed(std::string_view s) {
  // Hyphens are kept, because the tests on the result look for "x-ray" as well as "xray".
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\\' && c != '~' && c != '\'' && c != '"')
      out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  return out;
}

// What a radiation type names. `anode` receives the tube's row of the
// target table ("MO"), `alpha1` whether only K-alpha1 is meant.
CIF_Probe type_probe(const std::string& t, std::string& anode, bool& alpha1) {
  // Expects text already passed through squeezed(). Both outputs are reset first, so they hold no
  // leftovers when no tube is recognised.
  anode.clear();
  alpha1 = false;
  if (t.find("neutron") != std::string::npos) return CIF_Probe::Neutron;
  if (t.find("electron") != std::string::npos) return CIF_Probe::Electron;
  for (const auto& row : chem_tables::Xray_Target_Table.rows) {
    std::string a(row.Symb);
    for (char& c : a) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The symbol must open the text and be followed at once by 'k': "moka" matches "mo", but
    // "cobalt" does not match "co", as its third letter is 'b'.
    if (t.size() > a.size() && t.compare(0, a.size(), a) == 0 && t[a.size()] == 'k') {
      anode = std::string(row.Symb);
      const std::string line = t.substr(a.size() + 1);
      // For "cuka1" the rest is "a1", which means K-alpha1 alone; for "moka" it is "a", which
      // leaves the doublet.
      alpha1 = line.find("a1") != std::string::npos || line.find("alpha1") != std::string::npos;
      return CIF_Probe::Xray;
    }
  }
  // X-rays without a tube: the anode stays empty, so no wavelength can be filled in from the table
  // later.
  if (t.find("x-ray") != std::string::npos || t.find("xray") != std::string::npos ||
      t.find("synchrotron") != std::string::npos || t == "x")
    return CIF_Probe::Xray;
  return CIF_Probe::Unknown;
}

// Compares the whole squeezed text, unlike type_probe, which also finds words inside a longer one.
CIF_Probe probe_of(const std::string& t) {
  if (t == "x-ray" || t == "xray") return CIF_Probe::Xray;
  if (t == "neutron") return CIF_Probe::Neutron;
  if (t == "electron") return CIF_Probe::Electron;
  return CIF_Probe::Unknown;
}

const char* probe_name(CIF_Probe p) {
  switch (p) {
    case CIF_Probe::Xray: return "X-rays";
    case CIF_Probe::Neutron: return "neutrons";
    case CIF_Probe::Electron: return "electrons";
    default: return "no radiation";
  }
}

}  // namespace

bool Read_CIF_Radiation(text::Line_Array lines, int n_lines, CIF_Radiation& r, std::optional<int> block) {
  // Lines count from 1, and the clamp keeps a count that is negative or too large within the lines
  // held.
  return Read_CIF_Radiation(cif::Parse_CIF(lines, 1, std::clamp(n_lines, 0, lines.size())), r, block);
}

bool Read_CIF_Radiation(const cif::Document& doc, CIF_Radiation& r, std::optional<int> block) {
  // Clears results and notes of an earlier call. After a failure r may be partly filled.
  r = CIF_Radiation{};
  const cif::Block* data = cif::data_block(doc, block.value_or(1));
  if (!data) return fail(" Error reading atoms");
  if (const auto clashes = cif::Alias_Clashes(*data); !clashes.empty()) return fail(" => " + clashes.front().text());

  // The wavelengths with their weights.
  const cif::Column lambda = cif::find_column(*data, "_diffrn_radiation_wavelength");
  const cif::Column weight = cif::find_column(*data, "_diffrn_radiation_wavelength_wt");
  // Weights are matched by row number, so they count only if they share the wavelengths' loop, or
  // if both items are single pairs.
  const bool weights_beside = weight && (lambda.loop ? weight.loop == lambda.loop : weight.pair != nullptr);
  // A spectral line, one wavelength with its weight, not a line of the text.
  struct Line {
    float lambda, weight;
  };
  std::vector<Line> given;
  for (int row = 0; lambda && row < lambda.size(); ++row) {
    const cif::Value& v = lambda[row];
    // The row is skipped but its number is used up, so later weights still meet their own
    // wavelengths.
    if (v.is_null()) continue;
    float value = 0, sigma = 0;
    if (!detail::one_value(v, value, sigma) || !(value > 0.0f) || !(value <= Longest_Wavelength))
      return fail(" => Line " + number(v.line) + ": " + std::string(lambda.tag()) + ": '" + std::string(v.text) +
                  "' is not a wavelength (a number of angstroms above 0)");
    float w = 1.0f;
    if (weights_beside && !weight[row].is_null()) {
      const cif::Value& wv = weight[row];
      // The weight must be above 0 because the largest one later divides the second.
      if (!detail::one_value(wv, w, sigma) || !(w > 0.0f) || !std::isfinite(w))
        return fail(" => Line " + number(wv.line) + ": " + std::string(weight.tag()) + ": '" + std::string(wv.text) +
                    "' is not a weight above 0");
    }
    // The first usable wavelength in file order, which after sorting need not be Lambda1.
    if (given.empty()) r.Wavelength_Line = v.line;
    given.push_back({value, w});
  }
  if (lambda && given.empty())
    r.Notes.push_back(line_of(lambda.line) + ": " + std::string(lambda.tag()) + " gives no value");
  // Stable, so lines of equal weight, as when no weights are given, keep the file's order.
  std::stable_sort(given.begin(), given.end(), [](const Line& a, const Line& b) { return a.weight > b.weight; });
  if (given.size() > 2)
    r.Notes.push_back(line_of(lambda.line) + ": " + number(static_cast<int>(given.size())) +
                      " wavelengths: the two of largest weight are taken");
  if (!given.empty()) {
    r.N_Wavelengths = given.size() >= 2 ? 2 : 1;
    r.Lambda1 = given[0].lambda;
    r.Lambda2 = r.N_Wavelengths == 2 ? given[1].lambda : given[0].lambda;
    // Weights 0.5 and 1.0 are sorted to 1.0 and 0.5, giving a ratio of 0.5; it cannot exceed 1. A
    // single line repeats Lambda1 in Lambda2 with ratio 0.
    r.Ratio = r.N_Wavelengths == 2 ? given[1].weight / given[0].weight : 0.0f;
    // Without weights both lines carry 1 and the ratio would come out as 1, so the usual K-alpha
    // value of one half replaces it.
    if (r.N_Wavelengths == 2 && !weights_beside) r.Ratio = 0.5f;
  }

  // The type, then the probe, which decides.
  bool alpha1 = false;
  CIF_Probe from_type = CIF_Probe::Unknown;
  if (const cif::Column type = cif::find_column(*data, "_diffrn_radiation_type"); type && !type[0].is_null()) {
    r.Type_Text = std::string(runtime::Trim_Right(runtime::Adjust_Left(type[0].text)));
    r.Type_Line = type.line;
    from_type = type_probe(squeezed(r.Type_Text), r.Anode, alpha1);
    if (from_type == CIF_Probe::Unknown)
      r.Notes.push_back(line_of(type.line) + ": " + std::string(type.tag()) + " '" + r.Type_Text +
                        "' names no radiation this suite knows");
  }
  // The type's answer stands unless a recognised probe replaces it below.
  r.Probe = from_type;
  if (const cif::Column probe = cif::find_column(*data, "_diffrn_radiation_probe"); probe && !probe[0].is_null()) {
    r.Probe_Line = probe.line;
    const std::string text(runtime::Trim_Right(runtime::Adjust_Left(probe[0].text)));
    const CIF_Probe p = probe_of(squeezed(text));
    if (p == CIF_Probe::Unknown) {
      r.Notes.push_back(line_of(probe.line) + ": " + std::string(probe.tag()) + " '" + text +
                        "' names no radiation this suite knows");
    } else {
      if (from_type != CIF_Probe::Unknown && from_type != p)
        r.Notes.push_back(line_of(probe.line) + ": the probe (" + probe_name(p) + ") and the radiation type '" +
                          r.Type_Text + "' of line " + number(r.Type_Line) + " (" + probe_name(from_type) +
                          ") differ: the probe is taken");
      r.Probe = p;
      // Type "MoKa" with probe "neutron" ends here with no anode, which keeps the tube's
      // wavelengths from being given to neutrons.
      if (p != CIF_Probe::Xray) r.Anode.clear();
    }
  }

  // A tube without a wavelength: its K-alpha lines.
  if (r.N_Wavelengths == 0 && r.Probe == CIF_Probe::Xray && !r.Anode.empty()) {
    for (const auto& row : chem_tables::Xray_Target_Table.rows) {
      if (row.Symb != r.Anode) continue;
      r.From_Anode = true;
      r.Lambda1 = row.Kalpha1;
      // Same layout as for written wavelengths: K-alpha1 alone fills both places with ratio 0 and
      // count 1.
      r.Lambda2 = alpha1 ? row.Kalpha1 : row.Kalpha2;
      r.Ratio = alpha1 ? 0.0f : 0.5f;
      r.N_Wavelengths = alpha1 ? 1 : 2;
      // No wavelength item supplied the value, so the line reported is that of the type naming the
      // tube.
      r.Wavelength_Line = r.Type_Line;
    }
  }
  // Success does not promise a result: the probe may still be Unknown and N_Wavelengths 0, so
  // callers must look at both.
  return true;
}

}  // namespace qv::structure_files
