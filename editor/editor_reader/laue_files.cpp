// The Laue block of a pattern: control line, reflection-file names, VARY and
// FIX lines, incident spectrum, absorption and detector efficiency, and the
// keywords eff_, flux_, abs_ and multiphase.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "editor/editor_model/dynamic_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_reader/pattern_block.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_reader/reader_io.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;
using editor_model::Pattern_Tables;

namespace {

// Flux points of a tabulated spectrum fit slots 41 to 300.
constexpr int Max_Flux_Points = editor_model::N_Global_Slots - 40;
// The two sets fill slots 17 to 28 and 29 to 40.
constexpr int Abs_Coefficients = 12;

bool comment_line(const std::string& r) { return !r.empty() && (r[0] == '!' || r[0] == '#'); }

// The integer after `key` in `line` (free format, ended by a blank or a
// comma); false when the key is absent or no integer follows.
bool keyword_number(std::string_view line, std::string_view key, int& value) {
  // Only the first occurrence of the key is tried. For "eff_ 5, zero" the blanks are skipped and
  // the text is cut at the comma, which leaves "5". The caller's value changes only on success.
  const auto at = line.find(key);
  if (at == std::string_view::npos) return false;
  std::string_view rest = line.substr(at + key.size());
  const auto b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  rest = rest.substr(b);
  rest = rest.substr(0, rest.find_first_of(", "));
  int v = 0;
  if (!list_read(rest, {v})) return false;
  value = v;
  return true;
}

// Both helpers return references into the shared table, so assigning to the result changes the
// slot itself.
float& code(int k, int n) { return Pattern_Tables.Global_Param_Code(k, n); }
float& value(int k, int n) { return Pattern_Tables.Global_Param_Value(k, n); }

// `count` reals (at most 6) of one line into the values (or codes) of the
// slots from `first`.
bool read_slots(int first, int count, int n, bool codes) {
  // The line is read whole into a local array first, so a line that fails leaves every slot as it
  // was.
  float v[6] = {};
  std::vector<runtime::In_Item> items(v, v + count);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), items)) return false;
  for (int i = 0; i < count; ++i) (codes ? code(first + i, n) : value(first + i, n)) = v[i];
  return true;
}

// Room for `rows` names in every pattern's column, the names already held
// kept.
void size_name_table(int rows) {
  auto& t = editor_model::Laue_File_Names;
  // The table only grows. Patterns are read one after another, and one that needs fewer rows must
  // not disturb the names of those before it.
  if (t.exists() && t.extent(1) >= rows) return;
  std::vector<editor_model::Text<80>> kept;
  const int old_rows = t.exists() ? t.extent(1) : 0;
  // The copy out and the copy back run in the same order, pattern first and then row, because kept
  // is a flat list with no indices of its own.
  for (int p = 1; p <= editor_model::Max_Patterns; ++p)
    for (int r = 1; r <= old_rows; ++r) kept.push_back(t(r, p));
  editor_model::Create_Laue_File_Names(std::max(rows, old_rows));
  std::size_t k = 0;
  for (int p = 1; p <= editor_model::Max_Patterns; ++p)
    for (int r = 1; r <= old_rows; ++r) t(r, p) = kept[k++];
  editor_model::Job_Controls.Laue_Names_Created = true;
}

bool read_file_names(int n) {
  auto& p = Pattern_Tables;
  // The loop has no step of its own: k moves on only when a name is stored, so comment lines do
  // not use up one of the Laue_Sets places.
  for (int k = 1; k <= p.Laue_Sets(n);) {
    std::string rec;
    if (read_record(rec) != runtime::Io_Ok) {
      store_error({format_line("(a,i3)", {" Error reading the names of Laue reflections files of pattern ", n})});
      return false;
    }
    // A name is cut to the 80 characters that a table entry holds before its leading blanks are
    // removed.
    rec = left_adjusted(std::string_view(rec).substr(0, std::min<std::size_t>(rec.size(), 80)));
    if (comment_line(rec)) continue;
    if (!runtime::File_Exists(rec)) {
      store_error({" The LAUE reflection file: " + rec + format_line("(a,i3)", {" does not exist! -> Pattern#", n})});
      return false;
    }
    editor_model::Laue_File_Names(k++, n) = rec;
  }
  return true;
}

bool read_spectrum(int n) {
  auto& p = Pattern_Tables;
  // Cleared first because only some kinds set the limits: a histogram file or a negative count
  // leaves both at 0.
  p.Lambda_min(n) = p.Lambda_max(n) = 0.0f;
  const int kind = p.Inc_Spect(n);
  if (kind == 0 || kind < 0) return true;  // a negative count reads no table
  if (kind == 1) {
    if (!read_data_line("fff", {p.Lambda_min(n), p.Lambda_max(n), p.Lambda_norm(n)})) return false;
    // Ten lines of six values fill slots 41 to 100. Their codes are not on these lines; the flux_
    // keyword sets them.
    for (int r = 0; r < 10; ++r)
      if (!read_slots(41 + 6 * r, 6, n, false)) return false;
    return true;
  }
  if (kind == 2) {
    // Records are passed over until one holds W_HISTOGRAM, so the loop ends with that record, an
    // error or the end of the file.
    for (;;) {
      std::string rec;
      if (read_record(rec) != runtime::Io_Ok) {
        store_error({format_line(
            "(a,i3)", {" Error reading the name of Flux vs. wavelength histogram file of pattern", n})});
        return false;
      }
      rec = left_adjusted(std::string_view(rec).substr(0, std::min<std::size_t>(rec.size(), 80)));
      if (comment_line(rec)) continue;
      const auto at = rec.find("W_HISTOGRAM");
      if (at == std::string::npos) continue;
      // The keyword is 11 characters long, and the file name is what follows it.
      const std::string name = left_adjusted(std::string_view(rec).substr(at + 11));
      if (!runtime::File_Exists(name)) {
        store_error({" The F(L) histogram file: " + name + format_line("(a,i3)", {" does not exist! -> Pattern#", n})});
        return false;
      }
      p.Flux_Histogram_File(n) = name;
      return true;
    }
  }
  // From 3 upwards, kind is the number of points. The bound must be checked before the loop, since
  // point 260 already lands in slot 300, the last one.
  if (kind > Max_Flux_Points) {
    store_error({format_line("(a,i8,a,i3)", {" Too many points of the tabulated incident spectrum:", kind,
                                             " (at most 260) -> Pattern#", n})});
    return false;
  }
  for (int i = 1; i <= kind; ++i)
    if (!read_data_line("fff", {p.Bck_Pos(i, n), value(40 + i, n), code(40 + i, n)})) return false;
  // The limits are the first and last points as written; nothing here sorts the wavelengths.
  p.Lambda_min(n) = p.Bck_Pos(1, n);
  p.Lambda_max(n) = p.Bck_Pos(kind, n);
  return true;
}

bool read_absorption_and_efficiency(int n) {
  auto& p = Pattern_Tables;
  if (p.Abs_Model(n) == 1) {
    // Slots 13 to 16 have a line of values and then a line of codes. The four lines after them
    // give values alone for slots 17 to 40, whose codes are left to the abs_ keyword.
    if (!read_slots(13, 4, n, false) || !read_slots(13, 4, n, true)) return false;
    for (int r = 0; r < 4; ++r)
      if (!read_slots(17 + 6 * r, 6, n, false)) return false;
  } else if (p.Abs_Model(n) == 2) {
    if (!read_slots(13, 6, n, false) || !read_slots(13, 6, n, true)) return false;
  }
  // Two lines of six values fill slots 1 to 12, again without codes.
  if (p.Det_Eff(n) == 1 && (!read_slots(1, 6, n, false) || !read_slots(7, 6, n, false))) return false;
  return true;
}

// VARY is applied before FIX, so a slot named by both ends up fixed.
void apply_keywords(int n) {
  auto& p = Pattern_Tables;
  int m = 0;
  if (p.Has_Vary_Line(n)) {
    const std::string_view v = p.Vary_Line(n).view();
    if (keyword_number(v, "eff_", m))
      for (int j = 1; j <= std::min(m, 11); ++j) free_code(code(j, n));
    if (keyword_number(v, "flux_", m))
      for (int j = 1; j <= std::min(m, Max_Flux_Points); ++j) free_code(code(40 + j, n));
    // Each absorption set has 12 coefficients: a larger count frees no slot
    // of another coefficient.
    if (keyword_number(v, "abs_", m))
      for (int j = 1; j <= std::min(m, Abs_Coefficients); ++j) code(16 + j, n) = code(28 + j, n) = 1.0f;
    if (contains(v, "multiphase")) p.Laue_Multiphase(n) = true;
  }
  if (p.Has_Fix_Line(n)) {
    const std::string_view f = p.Fix_Line(n).view();
    // VARY counts from the first point, but FIX starts at point m and runs to the end: flux_ 20
    // frees slots 41 to 60 under VARY and clears 60 to 300 under FIX. A number outside 1 to 260
    // changes nothing here.
    if (keyword_number(f, "flux_", m) && m >= 1 && m <= Max_Flux_Points)
      for (int s = 40 + m; s <= editor_model::N_Global_Slots; ++s) code(s, n) = 0.0f;
    if (keyword_number(f, "abs_", m) && m >= 1 && m <= Abs_Coefficients) {
      // Both sets are fixed from coefficient m on: abs_ 5 clears slots 21 to 28 and 33 to 40.
      for (int s = 16 + m; s <= 28; ++s) code(s, n) = 0.0f;
      for (int s = 28 + m; s <= 40; ++s) code(s, n) = 0.0f;
    }
  }
}

}  // namespace

// Returns nothing, so the caller must look at FindFMT_Error_Code. The steps follow the order of
// the lines in the file.
void Editor_Read_Laue_Files(int n) {
  auto& p = Pattern_Tables;
  if (!read_data_line("iiiifff", {p.Laue_Sets(n), p.Inc_Spect(n), p.Abs_Model(n), p.Det_Eff(n), p.Thmin(n),
                                  p.Thmax(n), p.Delta_SinT_Lamb(n)}))
    return;
  if (p.Delta_SinT_Lamb(n) <= 1.0e-6f) p.Delta_SinT_Lamb(n) = 0.01f;
  // A negative count is refused before it can size the name table; zero is accepted and reads no
  // names.
  if (p.Laue_Sets(n) < 0) {
    store_error({format_line("(a,i8,a,i3)", {" A negative number of Laue reflection files:", p.Laue_Sets(n),
                                             " -> Pattern#", n})});
    return;
  }
  size_name_table(p.Laue_Sets(n));
  if (!read_file_names(n)) return;
  Editor_Read_Vary_Line(n);
  if (!read_spectrum(n)) return;
  if (!read_absorption_and_efficiency(n)) return;
  // Applied last although the VARY and FIX lines were read earlier: the spectrum and absorption
  // lines write codes of their own, which would otherwise overwrite the keywords' effect.
  apply_keywords(n);
}

}  // namespace qv::editor_reader
