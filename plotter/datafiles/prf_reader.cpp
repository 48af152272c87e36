/*
 * Loads a calculated-profile file whole into memory, examines its first two lines and hands it to
 * one of five readers that fill a pattern record and its file information. The readers work
 * through one Reading, which ties the line cursor, both records and the failure text together.
 * Formatted, list-directed and plain line reads move the same cursor, so a failure can name the
 * line reached. The allocation helpers have to run before array elements are handed out as read
 * targets, and x has to be filled before set_y_range leaves out excluded regions.
 */
#include "plotter/datafiles/prf_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/prf_reading.h"
#include "plotter/plot_state/configuration.h"

namespace qv::datafiles {

namespace ps = plot_state;

namespace prf {

// Success means that the loop ended at the end of the file; a read error part way gives false even
// though some lines are already stored. An empty file loads successfully, and the first get then
// fails.
bool Line_Source::load(std::string_view path) {
  int u = -1;
  text::Get_Free_Unit(u);
  if (u < 0) return false;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(u, path, o) != runtime::Io_Ok) return false;
  std::string line;
  int status = runtime::Io_Ok;
  while ((status = runtime::Read_Record(u, line)) == runtime::Io_Ok) {
    // The added 1 stands for the line end. get counts the same way, so remaining_bytes falls to 0
    // when the last line is taken.
    bytes += static_cast<std::int64_t>(line.size()) + 1;
    lines.push_back(std::move(line));
    line.clear();
  }
  runtime::Close_Unit(u);
  return status == runtime::Io_End_Of_File;
}

bool Line_Source::get(std::string& line) {
  if (taken >= lines.size()) {
    hit_end = true;
    line.clear();
    return false;
  }
  hit_end = false;
  line = lines[taken];
  bytes_taken += static_cast<std::int64_t>(line.size()) + 1;
  ++taken;
  return true;
}

// The returned function holds a pointer to this object, which must outlive it. Each record it
// delivers advances `taken`, so a read that spans several lines leaves the cursor after the last
// one used.
runtime::Record_Source Line_Source::source() {
  return [this](std::string& record) { return get(record) ? runtime::Io_Ok : runtime::Io_End_Of_File; };
}

bool Reading::fail_at(std::string_view what, std::size_t line) {
  message = std::string(what) + " in line " + std::to_string(line) + " of " + in.name;
  return false;
}

bool Reading::fail(std::string_view what) { return fail_at(what, in.hit_end ? in.lines.size() + 1 : in.taken); }

// Integer items pass unchecked; the pointer is cast according to the item's kind, so that kind
// must match the variable behind it.
bool all_finite(std::span<const runtime::In_Item> items) {
  for (const auto& it : items) {
    if (it.kind == runtime::In_Item::Kind::Real4 && !std::isfinite(*static_cast<const float*>(it.p))) return false;
    if (it.kind == runtime::In_Item::Kind::Real8 && !std::isfinite(*static_cast<const double*>(it.p))) return false;
  }
  return true;
}

bool all_finite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool Reading::read(const runtime::Edit_Format& f, std::span<const runtime::In_Item> items) {
  in.hit_end = false;
  return runtime::Format_Read(f, in.source(), items) == runtime::Io_Ok && all_finite(items);
}

bool Reading::read_list(std::span<const runtime::In_Item> items) {
  in.hit_end = false;
  return runtime::List_Read(in.source(), items) == runtime::Io_Ok && all_finite(items);
}

// The returned reference stays valid after the lock is released, because map nodes do not move
// when others are added and no entry is erased here. The lock covers the search and the insertion
// together, so two threads cannot both add the same text.
const runtime::Edit_Format& format(std::string_view text) {
  static std::mutex guard;
  static std::map<std::string, runtime::Edit_Format, std::less<>> made;
  const std::lock_guard<std::mutex> lock(guard);
  auto it = made.find(text);
  if (it == made.end()) {
    runtime::Edit_Format f;
    runtime::Parse_Edit_Format(text, f);
    it = made.emplace(std::string(text), f).first;
  }
  return it->second;
}

// A negative npts is treated as 0. Background and sigma are left untouched when not asked for;
// sigma, when asked for, is marked as holding standard deviations and not variances.
void allocate_points(ps::Diffraction_Pattern_Type& p, int npts, bool background, bool sigma) {
  const auto n = static_cast<std::size_t>(std::max(npts, 0));
  p.npts = std::max(npts, 0);
  p.x.assign(n, 0.0f);
  p.y.assign(n, 0.0f);
  p.y_calc.assign(n, 0.0f);
  p.has_x = p.has_y = p.has_y_calc = true;
  if (background) {
    p.y_back.assign(n, 0.0f);
    p.has_y_back = true;
  }
  if (sigma) {
    p.sigma.assign(n, 0.0f);
    p.has_sigma = true;
    p.sigma_is_variance = false;
  }
}

void allocate_reflections(ps::Profile_Info_Type& info, int n) {
  const auto m = static_cast<std::size_t>(std::max(n, 0));
  info.n_refl = std::max(n, 0);
  info.refl_code.assign(m, 0);
  info.refl_kvec.assign(m, 0);
  info.refl_phase.assign(m, 0);
  info.refl_pos.assign(m, 0.0f);
  info.refl_label.assign(m, runtime::Fixed_Text<80>());
  info.has_refl_code = info.has_refl_kvec = info.has_refl_phase = info.has_refl_pos = info.has_refl_label = true;
}

// ymin covers all n points, even excluded ones, while ymax with `excluded` skips them. With one
// region from 20 to 30, a peak of 900 at x = 25 does not raise ymax. The region limits count as
// inside, and they are compared with p.x, so both must already carry the same position correction.
// With n = 0 both results are 0.
void set_y_range(ps::Diffraction_Pattern_Type& p, const ps::Profile_Info_Type& info, int n, bool excluded) {
  float lo = 0.0f, hi = 0.0f;
  bool first = true;
  float top = 0.0f;
  const int nex = std::clamp(info.n_excl, 0, ps::Max_Excluded_Regions);
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    const float a = p.y[k], b = p.y_calc[k];
    if (first) {
      lo = std::min(a, b);
      hi = std::max(a, b);
      first = false;
    } else {
      lo = std::min({lo, a, b});
      hi = std::max({hi, a, b});
    }
    if (excluded) {
      bool out = true;
      for (int e = 0; e < nex && out; ++e)
        if (info.excl_low[static_cast<std::size_t>(e)] <= p.x[k] && p.x[k] <= info.excl_high[static_cast<std::size_t>(e)])
          out = false;
      if (out) top = std::max({top, a, b});
    }
  }
  p.ymin = lo;
  p.ymax = excluded ? top : hi;
}

namespace {
runtime::Fixed_Text<80> written(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Fixed_Text<80> t;
  runtime::Write_Internal(t, format(fmt), items);
  return t;
}
}  // namespace

// For h k l = 1 0 -2, phase 1 and wavelength 1 the format gives " (  1  0 -2) ph: 1  Lambda:  1".
runtime::Fixed_Text<80> plain_label(int h, int k, int l, int phase, int wavelength) {
  return written("(A,3I3,A,I2,A,I2)", {" (", h, k, l, ") ph:", phase, "  Lambda: ", wavelength});
}

// v must point to three components. The two layouts differ in the number of blanks before
// "Lambda".
runtime::Fixed_Text<80> vector_label(int h, int k, int l, int phase, const float* v, int wavelength,
                                     bool fixed_column) {
  return written("(A,3I3,A,I2,A,3F7.4,A,I2)", {" (", h, k, l, ") ph:", phase, ", nvk[", v[0], v[1], v[2],
                                               fixed_column ? "]    Lambda: " : "]  Lambda: ", wavelength});
}

runtime::Fixed_Text<80> contribution_label(int h, int k, int l, int phase, int contribution) {
  static constexpr std::string_view table[3] = {"  Nuc.   ", "   Mag.  ", "Nuc.+Mag."};
  // Trimming on the right keeps the leading blanks of the table entry, so contribution 1 ends in "
  // ->    Mag."; the clamp keeps the table index within 0..2.
  const std::string tail = " -> " + std::string(runtime::Trim_Right(table[std::clamp(contribution, 0, 2)]));
  return written("(A,3I3,A,I2,A)", {" (", h, k, l, ") ph:", phase, tail});
}

runtime::Fixed_Text<80> phase_label(int h, int k, int l, int phase) {
  return written("(A,3I3,A,I2)", {" (", h, k, l, ") ph:", phase});
}

}  // namespace prf

float Prf_Position_Shift(float x, float zero, float cos_coef, float sin_coef) {
  // Without the cosine and sine terms (as most files have them) the shift is
  // `zero` itself: a signed zero added to a value that is not zero leaves it
  // as it was, so the sums need not be made (a zero shift and an x that is
  // not finite take the whole formula, for the sign of zero and the NaN).
  if (cos_coef == 0.0f && sin_coef == 0.0f && zero != 0.0f && std::isfinite(x)) return zero;
  // The argument is 2theta while the coefficients apply to theta, hence the half. With x = 60,
  // zero = 0.02, cos_coef = 0.1 and sin_coef = 0 the shift is 0.02 + 0.1 cos 30 = 0.1066. Callers
  // subtract it from x.
  const float half = x / 2.0f;
  return zero + cos_coef * math::Cos_Degrees(half) + sin_coef * math::Sin_Degrees(half);
}

float Prf_Position_Shift_Tof(float x, float zero, float cos_coef, float sin_coef, bool tof) {
  return tof ? zero : Prf_Position_Shift(x, zero, cos_coef, sin_coef);
}

// Counts the steps from a blank to a non-blank character, so the first word adds nothing: "2 1001
// 1.54" gives 2, and an empty text or a single word gives 0.
int Count_Columns(std::string_view text) {
  const std::string t = runtime::Adjust_Left(text);
  const std::string_view s = runtime::Trim_Right(t);
  int n = 0;
  for (std::size_t i = 1; i < s.size(); ++i)
    if (s[i] != ' ' && s[i - 1] == ' ') ++n;
  return n;
}

Reflection_Code Decode_Reflection_Code(std::int32_t code) {
  Reflection_Code r;
  // Division truncates toward zero, unlike a shift, so a negative code gives minus its phase
  // field: field 1 of a negated code gives p = -1 and phase 8 + 1 = 9. A magnitude below 2^27
  // gives phase 0, which Read_Fixed_Column rejects.
  int p = code / (1 << 27);
  if (p < 0) p = 8 - p;
  r.phase = p;
  // The magnitude is taken in 64 bits because the most negative 32-bit value has no positive
  // counterpart in 32 bits.
  const std::int64_t m = code < 0 ? -static_cast<std::int64_t>(code) : code;
  r.wavelength = static_cast<int>((m >> 24) % 8);
  r.h = static_cast<int>((m >> 16) & 255) - 128;
  r.k = static_cast<int>((m >> 8) & 255) - 128;
  r.l = static_cast<int>(m & 255) - 128;
  return r;
}

// Phase 2, wavelength 1 and indices 1 0 2 give 2*2^27 + 2^24 + 129*2^16 + 128*2^8 + 130 =
// 293699714. The masks wrap values outside their range without notice, so callers have to check
// the indices first, as Read_Tab_Separated does.
std::int32_t Encode_Reflection_Code(const Reflection_Code& r) {
  const int field = r.phase <= 8 ? r.phase : r.phase - 8;
  const std::int64_t m = (static_cast<std::int64_t>(field) << 27) + (static_cast<std::int64_t>(r.wavelength & 7) << 24) +
                         (static_cast<std::int64_t>((r.h + 128) & 255) << 16) +
                         (static_cast<std::int64_t>((r.k + 128) & 255) << 8) + ((r.l + 128) & 255);
  return static_cast<std::int32_t>(r.phase <= 8 ? m : -m);
}

void Read_PRF_File(std::string_view file_name, ps::Diffraction_Pattern_Type& pattern, ps::Profile_Info_Type& info,
                   int& error_flag, std::string& message, std::size_t capacity) {
  pattern = ps::Diffraction_Pattern_Type{};
  ps::Reset_Profile_Pattern(pattern);
  info = ps::Profile_Info_Type{};
  ps::Reset_Profile_Info(info);
  // Set to failure at the start, so each early return reports one; it becomes 0 only after a
  // reader has succeeded.
  error_flag = -1;
  auto give = [&](std::string text) {
    if (text.size() > capacity) text.resize(capacity);
    message = std::move(text);
  };

  const std::string name(runtime::Trim_Right(file_name));
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  const std::size_t cut = name.rfind(sep);
  std::string dir;
  // A name whose only separator is its first character is kept whole as the file name, with no
  // directory.
  if (cut == std::string::npos || cut == 0) {
    info.profile_file = name;
  } else {
    dir = name.substr(0, cut);
    info.profile_dir = dir;
    info.profile_file = name.substr(cut + 1);
  }
  if (name.empty() || !runtime::File_Exists(name)) {
    give("ERROR 00: File not found: " + name);
    return;
  }
  prf::Line_Source in;
  in.name = std::string(info.profile_file.trimmed());
  if (!in.load(name)) {
    give("Error open file: " + name);
    return;
  }
  info.origin = "PRF";
  prf::Reading r{in, pattern, info, {}, {}};

  std::string line;
  if (!in.get(line)) {
    r.fail("ERROR: Reading line 1");
    give(r.message);
    return;
  }
  if (line.size() > 256) line.resize(256);
  if (line.compare(0, 4, "IGOR") == 0) {
    r.fail("ERROR: file type IGOR");
    give(r.message);
    return;
  }
  std::string t = runtime::Adjust_Left(line);
  if (t.compare(0, 6, "Title:") == 0) t.erase(0, 6);
  pattern.title = runtime::Trim_Right(t);
  // The title has already been stored, so it keeps the "TEMP:" text: "Title:Sample TEMP: 300.5"
  // gives the title "Sample TEMP: 300.5" and a sample temperature of 300.5. A temperature that
  // cannot be read becomes 0 and does not fail the file.
  if (const std::size_t k = t.find("TEMP:"); k != std::string::npos) {
    float ts = 0.0f;
    if (runtime::List_Read_Text(std::string_view(t).substr(k + 5), {ts}) != runtime::Io_Ok || !std::isfinite(ts))
      ts = 0.0f;
    pattern.t_sample = ts;
  }
  if (!in.get(line)) {
    r.fail("ERROR: Reading line 2");
    give(r.message);
    return;
  }
  if (line.size() > 256) line.resize(256);
  // Kept before `line` may be replaced below, since Read_Tab_Separated parses its header from this
  // copy.
  r.line2 = line;
  if (const std::size_t dot = os::extension_dot(name); dot != std::string::npos && name.compare(dot, 4, ".qkx") == 0)
    line = "qkxt";
  bool ok = false;
  // A view into `line`, so it has to be made after the replacement for ".qkx" names. Text that
  // matches none of the marks goes to the tab-separated reader, which rejects it if the column
  // count does not fit.
  const std::string_view head = std::string_view(line).substr(0, 4);
  if (head == "qkxt")
    ok = prf::Read_QKX(r);
  else if (head == "3111")
    ok = prf::Read_Fixed_Column(r);
  else if (head == " Sin")
    ok = prf::Read_Intensity_List(r);
  else if (head == "# R ")
    ok = prf::Read_PDF_Profile(r, dir);
  else
    ok = prf::Read_Tab_Separated(r);
  if (ok)
    error_flag = 0;
  else
    give(r.message);
}

}  // namespace qv::datafiles
