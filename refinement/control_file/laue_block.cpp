/*
 * Reads and writes the block that holds the counts, intensity files, spectrum, absorption and
 * detector data of one pattern. The switches on the first line decide which later lines follow, so
 * the reader takes every section in file order and stops at the first failure. Coefficients and
 * their codewords share one slot number in the global parameter tables: detector 1 to 12,
 * absorption 13 to 40, spectrum from 41. The VARY and FIX keywords change codewords only after all
 * coefficients are in, and the writer sends out the same sections in the same order.
 */
#include "refinement/control_file/laue_block.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/job_tables.h"

namespace qv::control_file::detail {

using tables::Global_Parameters;
using tables::Pattern_Tables;

namespace {

// Point i of the histogram lives in global slot 40 + i, so 260 points end exactly at slot 300, the
// last one.
constexpr int Max_Histogram_Points = tables::N_Global_Slots - 40;  // 260

// Only the first character is tested, so callers left-adjust the record first; an empty record
// does not count as a comment.
bool comment_record(const std::string& r) { return !r.empty() && (r[0] == '!' || r[0] == '#'); }

// The number after `key` in `line`, read free-format; false when the key is
// absent or no number follows.
bool keyword_number(std::string_view line, std::string_view key, int& value) {
  // The first occurrence of the key counts. For "flux_12,abs_4" and key "flux_" the rest is
  // "12,abs_4"; the comma becomes a blank and 12 is read.
  const auto at = line.find(key);
  if (at == std::string_view::npos) return false;
  std::string rest(line.substr(at + key.size()));
  for (char& ch : rest)
    if (ch == ',' || ch == '/') ch = ' ';
  // The number goes through a local, so a failed read leaves the caller's variable as it was.
  int v = 0;
  if (!list_read(rest, {v})) return false;
  value = v;
  return true;
}

float& code(int k, int n) { return Global_Parameters.Code(k, n); }
float& value(int k, int n) { return Global_Parameters.Value(k, n); }

// The numbers pass through a buffer of six, so count must not exceed 6, and a line that fails
// leaves the global slots unchanged.
bool read_row(int first, int count, int n) {
  float v[6] = {};
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(v[i]);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), std::span<const runtime::In_Item>(items)))
    return false;
  for (int i = 0; i < count; ++i) value(first + i, n) = v[i];
  return true;
}

// Same path as read_row, but into the codewords of the same slots.
bool read_codes(int first, int count, int n) {
  float v[6] = {};
  std::vector<runtime::In_Item> items;
  for (int i = 0; i < count; ++i) items.emplace_back(v[i]);
  if (!read_data_line(std::string(static_cast<std::size_t>(count), 'f'), std::span<const runtime::In_Item>(items)))
    return false;
  for (int i = 0; i < count; ++i) code(first + i, n) = v[i];
  return true;
}

}  // namespace

bool Read_Laue_Block(int n) {
  auto& p = Pattern_Tables(n);
  // Counts and switches.
  if (!read_data_line("iiiifff", {p.Laue_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax, p.Step}))
    return false;
  // A zero, tiny or negative step is replaced by 0.01.
  if (p.Step <= 1.0e-6f) p.Step = 0.01f;
  // Tested before the count is cast to an unsigned size below, where -1 would become a huge
  // length.
  if (p.Laue_Sets < 0) {
    store_error({format_line("(a,i3)", {" A negative number of intensity files -> Pattern#", n})});
    return false;
  }
  // The intensity files, as many as this pattern has.
  auto& names = tables::Laue_File_Names[static_cast<std::size_t>(n)];
  names.assign(static_cast<std::size_t>(p.Laue_Sets), {});
  // The index moves on only when a name is accepted, so comment records between the names do not
  // use up the count. With two sets, a "!" record followed by two names fills both entries.
  for (int i = 0; i < p.Laue_Sets;) {
    std::string rec;
    const int st = read_record(rec);
    if (st != runtime::Io_Ok) {
      store_error({format_line("(a,i3)", {" Error reading the names of Laue reflections files of pattern ", n})});
      return false;
    }
    rec = left_adjusted(rec);
    if (rec.size() > 80) rec.resize(80);
    if (comment_record(rec)) continue;
    // The test uses the name after the cut to 80 characters, the same text that is then stored.
    if (!runtime::File_Exists(rec)) {
      store_error({" The LAUE reflection file: " + rec + format_line("(a,i3)", {" does not exist! -> Pattern#", n})});
      return false;
    }
    names[static_cast<std::size_t>(i++)] = rec;
  }
  // VARY and FIX.
  Read_Vary_Fix_Lines(n);
  // Cleared here because only the Chebyshev and histogram cases set a wavelength range; the other
  // cases leave it at 0.
  p.Lambda_min = p.Lambda_max = 0.0f;
  // The incident spectrum.
  if (p.Inc_Spect == 1) {
    if (!read_data_line("fff", {p.Lambda_min, p.Lambda_max, p.Lambda_norm})) return false;
    // Ten rows of six fill slots 41 to 100; the last row starts at 41 + 54 = 95. No codewords
    // follow them in the file.
    for (int r = 0; r < 10; ++r)
      if (!read_row(41 + 6 * r, 6, n)) return false;
  } else if (p.Inc_Spect == 2) {
    // Records without the keyword are passed over until one has it; a failed read ends the search
    // with an error.
    for (;;) {
      std::string rec;
      if (read_record(rec) != runtime::Io_Ok) {
        store_error({format_line("(a,i3)",
                                 {" Error reading the name of Flux vs. wavelength histogram file of pattern ", n})});
        return false;
      }
      rec = left_adjusted(rec);
      if (comment_record(rec)) continue;
      const auto at = rec.find("W_HISTOGRAM");
      if (at == std::string::npos) continue;
      // The keyword is 11 characters long; what follows it on the record is the file name.
      std::string name = left_adjusted(rec.substr(at + 11));
      if (name.size() > 80) name.resize(80);
      if (!runtime::File_Exists(name)) {
        store_error({" The F(L) histogram file: " + name + format_line("(a,i3)", {" does not exist! -> Pattern#", n})});
        return false;
      }
      p.Histogram_File = name;
      break;
    }
  } else if (p.Inc_Spect != 0) {
    // Any other value of the switch is itself the number of points, so 25 means that 25 lines
    // follow.
    const int N = p.Inc_Spect;
    if (N > Max_Histogram_Points) {
      store_error({format_line("(a,i5,a,i3)", {" Too many histogram points (", N,
                                               ", at most 260 fit the global parameters) -> Pattern#", n})});
      return false;
    }
    // Wavelengths go to the background positions, fluxes and codes to the global slots. The limits
    // come from the first and last line, so the points must be given in ascending wavelength; a
    // single point sets both limits.
    for (int i = 1; i <= N; ++i) {
      float wl = 0, flux = 0, c = 0;
      if (!read_data_line("fff", {wl, flux, c})) return false;
      p.Background_Position[static_cast<std::size_t>(i)] = wl;
      value(40 + i, n) = flux;
      code(40 + i, n) = c;
      if (i == 1) p.Lambda_min = wl;
      if (i == N) p.Lambda_max = wl;
    }
  }
  // Absorption.
  if (p.Abs_Model == 1) {
    // Model 1 has four values with codes in slots 13 to 16, then 24 coefficients without codes in
    // slots 17 to 40. Model 2 below uses slots 13 to 18, all with codes.
    if (!read_row(13, 4, n) || !read_codes(13, 4, n)) return false;
    for (int r = 0; r < 4; ++r)
      if (!read_row(17 + 6 * r, 6, n)) return false;
  } else if (p.Abs_Model == 2) {
    if (!read_row(13, 6, n) || !read_codes(13, 6, n)) return false;
  }
  // Detector efficiency.
  if (p.Det_Eff == 1 && (!read_row(1, 6, n) || !read_row(7, 6, n))) return false;
  // VARY keywords.
  int k = 0;
  // Runs after the coefficient lines, since the codewords read there would otherwise overwrite
  // what the keywords set.
  if (p.Vary_Given) {
    const std::string_view v = p.Vary_Line.view();
    if (keyword_number(v, "eff_", k) && k >= 1)
      for (int s = 1; s <= std::min(k, 11); ++s) free_code(code(s, n));
    if (keyword_number(v, "flux_", k) && k >= 1)
      for (int s = 41; s <= 40 + std::min(k, Max_Histogram_Points); ++s) free_code(code(s, n));
    // Both directions are freed together: abs_4 sets the codes of slots 17 to 20 (horizontal) and
    // 29 to 32 (vertical) to 1.
    if (keyword_number(v, "abs_", k) && k >= 1)
      for (int s = 0; s < std::min(k, 12); ++s) code(17 + s, n) = code(29 + s, n) = 1.0f;
    if (contains(v, "multiphase")) p.Laue_Multiphase = true;
  }
  // FIX keywords.
  if (p.Fix_Given) {
    // FIX counts from n upwards, while VARY counts up to n. As FIX runs last, VARY flux_10 with
    // FIX flux_5 leaves slots 41 to 44 free and zeroes the codes from 45 on.
    const std::string_view f = p.Fix_Line.view();
    if (keyword_number(f, "flux_", k) && k >= 1)
      for (int s = 40 + k; s <= tables::N_Global_Slots; ++s) code(s, n) = 0.0f;
    // abs_3 zeroes slots 19 to 28 and 31 to 40; an n above 12 leaves both loops empty.
    if (keyword_number(f, "abs_", k) && k >= 1) {
      for (int s = 16 + k; s <= 28; ++s) code(s, n) = 0.0f;
      for (int s = 28 + k; s <= 40; ++s) code(s, n) = 0.0f;
    }
  }
  return true;
}

// Section order must stay that of Read_Laue_Block. Chebyshev and detector codewords are not
// written, so the VARY and FIX lines are what carries their refinement state to the next reading.
void Write_Laue_Block(Control_File_Lines& out, int n) {
  const auto& p = Pattern_Tables(n);
  // Chooses between two headings only; the numbers below have the same layout in both cases.
  const bool mono = p.Inc_Spect == 0 && p.Abs_Model == 0 && p.Det_Eff == 0;
  if (mono) {
    out.line("!   Information about Monochromatic multiphasic single crystals");
    out.line("! SXtal_Sets  Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  } else {
    out.line("!   Information about Laue patterns");
    out.line("! Laue_Sets   Inc_Spect. Abs_Model  Det_Eff  SinTheta/L(min)   SinTheta/L(max)    Delta(SinT/Lamb)");
  }
  out.line(I(out, p.Laue_Sets, 10) + I(out, p.Inc_Spect, 10) + I(out, p.Abs_Model, 10) + I(out, p.Det_Eff, 10) +
           F(out, p.Thmin, 17, 5) + F(out, p.Thmax, 17, 5) + F(out, p.Step, 17, 5));
  // The reader's loop over file names skips this heading because it starts with "!".
  out.line("!   List of Intensity files:");
  for (const auto& name : tables::Laue_File_Names[static_cast<std::size_t>(n)]) out.line("     " + std::string(name.trimmed()));
  if (p.Vary_Given) {
    out.line("!");
    out.line(p.Vary_Line.trimmed());
  }
  if (p.Fix_Given) {
    out.line(p.Fix_Line.trimmed());
    out.line("!");
  }
  // Values (F12.5) or codewords (F12.2) of `count` slots from `first`.
  auto slots = [&](int first, int count, bool codewords) {
    std::string s;
    for (int k = first; k < first + count; ++k)
      s += codewords ? F(out, Global_Parameters.Code(k, n), 12, 2) : F(out, Global_Parameters.Value(k, n), 12, 5);
    out.line(s);
  };
  auto row = [&](int first, int count, const char*) { slots(first, count, false); };
  auto codes = [&](int first, int count, const char*) { slots(first, count, true); };
  if (p.Inc_Spect == 2) {
    out.line("! The incident spectrum is fixed and stored in the file below");
    out.line("W_HISTOGRAM  " + std::string(p.Histogram_File.trimmed()));
    out.line("!");
  } else if (p.Inc_Spect == 1) {
    out.line("!");
    out.line("! Chebychev coefficients for modelling the incident spectrum (up to 60 values) ");
    out.line("! Codes are hidden, for refining use: VARY flux_n (max: VARY flux_60)");
    out.line("!   Lambda_min     Lambda_max    Lambda_norm");
    out.line(F(out, p.Lambda_min, 15, 5) + F(out, p.Lambda_max, 15, 5) + F(out, p.Lambda_norm, 15, 5));
    out.line("!");
    for (int r = 0; r < 10; ++r) row(41 + 6 * r, 6, "(6f12.5)");
  } else if (p.Inc_Spect != 0) {
    out.line("!");
    out.line("! Histogram coefficients for interpolating the incident spectrum ");
    out.line("!    Wavelength         Flux             Code");
    // Wavelength, flux and code share a line, as the reader expects, under the same limit of
    // points.
    for (int i = 1; i <= std::min(p.Inc_Spect, Max_Histogram_Points); ++i)
      out.line(F(out, p.Background_Position[static_cast<std::size_t>(i)], 15, 5) +
               F(out, Global_Parameters.Value(40 + i, n), 15, 5) + F(out, Global_Parameters.Code(40 + i, n), 15, 2));
  }
  if (p.Abs_Model == 2) {
    out.line("!");
    out.line("! Absorption Coefficients for pseudo-spherical correction ");
    row(13, 6, "(6f12.5)");
    codes(13, 6, "(6f12.2)");
  } else if (p.Abs_Model == 1) {
    out.line("!");
    out.line("! Coefficients for modelling the absorption correction");
    out.line("! A, B, C, D coefficients (exponential) and codes");
    row(13, 4, "(4f12.5)");
    codes(13, 4, "(4f12.2)");
    out.line("! Absorption Chebychev coefficients for horizontal variable ");
    out.line("! Codes are hidden, for refining use: VARY abs_n (max: VARY abs_12)");
    row(17, 6, "(6f12.5)");
    row(23, 6, "(6f12.5)");
    out.line("! Absorption Chebychev coefficients for vertical variable ");
    row(29, 6, "(6f12.5)");
    row(35, 6, "(6f12.5)");
    out.line("!");
  }
  // Twelve coefficients in two rows, slots 1 to 6 and 7 to 12, matching the two rows the reader
  // takes.
  if (p.Det_Eff == 1) {
    out.line("!");
    out.line("! Detector Efficiency correction coefficients ... (codes hidden, use VARY eff_n)");
    if (p.Job == 0 || p.Job == 2) out.line("! The First coefficient is the synchrotron polarisation: rho ");
    row(1, 6, "(6f12.5)");
    row(7, 6, "(6f12.5)");
  }
}

}  // namespace qv::control_file::detail
