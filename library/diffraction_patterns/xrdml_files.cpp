#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view Prefix = " Error reading a profile XRDML-DATA file: end of file while trying to read ";
// A scan's counts: "intensities" in the files of the first versions of the
// format, "counts" in those the diffractometers' software writes since
// (version 1.5 on); a file holds one kind.
constexpr std::string_view Intensities_Tag = "<intensities unit=\"counts\">";
constexpr std::string_view Intensities_End = "</intensities>";
constexpr std::string_view Counts_Tag = "<counts unit=\"counts\">";
constexpr std::string_view Counts_End = "</counts>";

void fail(std::string_view what, int line) { Set_Pattern_Error(std::string(Prefix) + std::string(what), line); }

// The text between `open` and `close` on one line; false without the closing tag.
bool between(std::string_view line, std::string_view open, std::string_view close, std::string_view& text) {
  const std::size_t a = line.find(open);
  if (a == std::string_view::npos) return false;
  const std::size_t from = a + open.size();
  const std::size_t b = line.find(close, from);
  if (b == std::string_view::npos) return false;
  text = line.substr(from, b - from);
  return true;
}

// Reads lines until one holds `tag`; false at the end of the file.
bool find_line(Unit_Lines& lines, std::string& line, std::string_view tag) {
  while (lines.next(line) == runtime::Io_Ok)
    if (line.find(tag) != std::string::npos) return true;
  return false;
}

bool value_of(std::string_view line, std::string_view open, std::string_view close, float& v) {
  std::string_view text;
  return between(line, open, close, text) && Read_Free_Value(text, v);
}

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A scan's attenuation factors, one a point, before its counts: the counts
// taken behind the automatic attenuator are to be multiplied by them.
constexpr std::string_view Factors_Tag = "<beamAttenuationFactors>";
constexpr std::string_view Factors_End = "</beamAttenuationFactors>";

// The first n factors of `text`, each a finite number above 0; false when
// there are fewer or one is not.
bool read_factors(std::string_view text, int n, std::vector<float>& f) {
  f.assign(static_cast<std::size_t>(n), 1.0f);
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < text.size() && blank(text[i])) ++i;
    std::size_t j = i;
    while (j < text.size() && !blank(text[j])) ++j;
    float v = 0.0f;
    if (i == j || !Read_Free_Value(text.substr(i, j - i), v) || !(v > 0.0f)) return false;
    f[static_cast<std::size_t>(k)] = v;
    i = j;
  }
  return true;
}

// Adds the first n integers of `text`, each times its factor, to y, and
// their variances (the count times the factor squared) to var; false when
// there are fewer or one is no integer.
bool add_counts(std::string_view text, int n, std::vector<float>& y, std::vector<float>& var,
                const std::vector<float>& factor) {
  std::size_t i = 0;
  for (int k = 0; k < n; ++k) {
    while (i < text.size() && (blank(text[i]) || text[i] == ',')) ++i;
    if (i == text.size()) return false;
    std::size_t j = i;
    while (j < text.size() && !blank(text[j]) && text[j] != ',') ++j;
    std::string_view word = text.substr(i, j - i);
    if (!word.empty() && word[0] == '+') word.remove_prefix(1);
    long long c = 0;
    const auto r = std::from_chars(word.data(), word.data() + word.size(), c);
    if (word.empty() || r.ec != std::errc() || r.ptr != word.data() + word.size() || c < INT32_MIN || c > INT32_MAX)
      return false;
    const float f = factor.empty() ? 1.0f : factor[static_cast<std::size_t>(k)];
    y[static_cast<std::size_t>(k)] += f * static_cast<float>(c);
    var[static_cast<std::size_t>(k)] += f * f * std::fabs(static_cast<float>(c));
    i = j;
  }
  return true;
}

// The number of blank-separated words of a left-adjusted text: 1 when it
// is shorter than two characters.
int count_words(const std::string& text) {
  int n = 1;
  if (text.size() >= 2)
    for (std::size_t i = 1; i < text.size(); ++i)
      if (!blank(text[i]) && blank(text[i - 1])) ++n;
  return n;
}

void fail_scan(std::string_view what, int line) {
  Set_Pattern_Error(" Error reading a profile XRDML-DATA file: " + std::string(what), line);
}

// The list of 2-theta positions on `line`; false, with the error set, when
// it has no closing tag on the line or a position does not read or does not
// increase.
bool read_list(std::string_view line, int at, std::vector<float>& x) {
  std::string_view text;
  if (!between(line, Xrdml_List_Tag, Xrdml_List_End, text)) {
    fail_scan("listPositions without </listPositions> on its line", at);
    return false;
  }
  Position_List_Fault f;
  if (Read_Position_List(text, x, f)) return true;
  fail_scan("listPositions field " + std::to_string(f.field) + " '" + f.text + "' " +
                (f.kind == 'i' ? "does not increase" : "is not a number"),
            at);
  return false;
}

}  // namespace

bool Read_Position_List(std::string_view text, std::vector<float>& positions, Position_List_Fault& fault) {
  positions.clear();
  std::size_t i = 0;
  for (int k = 1;; ++k) {
    while (i < text.size() && blank(text[i])) ++i;
    if (i == text.size()) return true;
    std::size_t j = i;
    while (j < text.size() && !blank(text[j])) ++j;
    const std::string_view word = text.substr(i, j - i);
    const char* from = word.data() + (word[0] == '+' ? 1 : 0);
    float v = 0.0f;
    const auto r = std::from_chars(from, word.data() + word.size(), v);
    const bool number = r.ec == std::errc() && r.ptr == word.data() + word.size() && std::isfinite(v);
    if (!number || (!positions.empty() && !(v > positions.back()))) {
      fault.field = k;
      fault.text = std::string(word.substr(0, 40));
      fault.kind = number ? 'i' : 'n';
      return false;
    }
    positions.push_back(v);
    i = j;
  }
}

void Read_Pattern_Panalytical_XRDML(int unit, Diffraction_Pattern_Type& p) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  // Lines of any length: a whole scan of counts stands on one line.
  Unit_Lines lines{unit, 1 << 30};
  std::string line;
  int intensities = 0, counts = 0;
  while (lines.next(line) == runtime::Io_Ok) {
    if (line.find("</xrdMeasurement>") != std::string::npos) break;
    if (line.find(Intensities_Tag) != std::string::npos) ++intensities;
    if (line.find(Counts_Tag) != std::string::npos) ++counts;
  }
  const bool newer = intensities == 0 && counts > 0;
  const std::string_view scan_tag = newer ? Counts_Tag : Intensities_Tag;
  const std::string_view scan_end = newer ? Counts_End : Intensities_End;
  const int scans = newer ? counts : intensities;
  runtime::Rewind_Unit(unit);
  lines.line = 0;

  // The four wavelength lines, one after the other.
  for (bool done = false; !done;) {
    float v = 0.0f;
    if (!find_line(lines, line, "<kAlpha1 unit=\"Angstrom\">")) return fail("Wavelength", lines.line + 1);
    if (!value_of(line, "<kAlpha1 unit=\"Angstrom\">", "</kAlpha1>", v)) return fail("Wavelength", lines.line);
    p.wave[0] = v;
    const struct {
      std::string_view open, close;
      std::size_t slot;
    } next[] = {{"<kAlpha2 unit=\"Angstrom\">", "</kAlpha2>", 1},
                {"<kBeta unit=\"Angstrom\">", "</kBeta>", 3},
                {"<ratioKAlpha2KAlpha1>", "</ratioKAlpha2KAlpha1>", 2}};
    done = true;
    for (const auto& t : next) {
      if (lines.next(line) != runtime::Io_Ok) return fail("Wavelength", lines.line + 1);
      if (line.find(t.open) == std::string::npos) {
        done = false;
        break;
      }
      if (!value_of(line, t.open, t.close, v)) return fail("Wavelength", lines.line);
      p.wave[t.slot] = v;
    }
  }
  if (!find_line(lines, line, Xrdml_Two_Theta_Tag)) return fail("positions axis=\"2Theta\" ", lines.line + 1);
  float v = 0.0f;
  // The start within the 2-theta positions, or the list of the positions of
  // a scan of no constant step: the start of the next axis is not taken.
  std::vector<float> list;
  bool listed = false, start = false;
  while (!start && !listed && lines.next(line) == runtime::Io_Ok) {
    listed = line.find(Xrdml_List_Tag) != std::string::npos;
    if (!listed && line.find("</positions>") != std::string::npos) return fail("2Theta_min", lines.line);
    start = !listed && line.find("<startPosition>") != std::string::npos;
  }
  if (listed) {
    if (!read_list(line, lines.line, list)) return;
    if (list.empty()) return fail_scan("listPositions holds no position", lines.line);
    p.xmin = list.front();
    p.xmax = list.back();
  } else {
    if (!start) return fail("2Theta_min", lines.line + 1);
    if (!value_of(line, "<startPosition>", "</startPosition>", v)) return fail("2Theta_min", lines.line);
    p.xmin = v;
    if (!find_line(lines, line, "<endPosition>")) return fail("<endPosition>", lines.line + 1);
    if (!value_of(line, "<endPosition>", "</endPosition>", v)) return fail("<endPosition>", lines.line);
    p.xmax = v;
  }

  std::vector<std::string> texts, factor_texts;
  std::vector<int> text_line, factor_line;
  std::vector<float> own;
  for (int s = 0; s < std::max(scans, 1); ++s) {
    // The scan's attenuation factors, when it has them, stand before its
    // counts; so does the 2-theta axis of a later scan, which must be the
    // first one's when that is a list (the counts of scans on other
    // positions are not to be summed) or when it is a list itself.
    factor_texts.emplace_back();
    factor_line.push_back(0);
    bool found = false, axis = false;
    while (!found && lines.next(line) == runtime::Io_Ok) {
      found = line.find(scan_tag) != std::string::npos;
      if (found) break;
      if (s > 0 && line.find(Xrdml_Two_Theta_Tag) != std::string::npos) axis = true;
      if (axis) {
        const bool own_list = line.find(Xrdml_List_Tag) != std::string::npos;
        if (own_list && listed && !read_list(line, lines.line, own)) return;
        if ((own_list && (!listed || own != list)) || (line.find("<startPosition>") != std::string::npos && listed))
          return fail_scan("scan " + std::to_string(s + 1) + ": its 2Theta positions are not the first scan's",
                           lines.line);
        if (line.find("</positions>") != std::string::npos) axis = false;
      }
      std::string_view f;
      if (between(line, Factors_Tag, Factors_End, f)) {
        factor_texts.back() = std::string(f);
        factor_line.back() = lines.line;
      } else if (line.find(Factors_Tag) != std::string::npos) {
        return fail("beamAttenuationFactors", lines.line);
      }
    }
    if (!found) return fail(R"(<intensities unit="counts">)", lines.line + 1);
    std::string_view text;
    if (!between(line, scan_tag, scan_end, text)) return fail(R"("counts")", lines.line);
    // The counts kept in the line itself, left-adjusted: a scan of 10^5
    // counts is not copied again.
    const std::size_t from = static_cast<std::size_t>(text.data() - line.data());
    const std::size_t lead = std::min(text.find_first_not_of(' '), text.size());
    line.resize(from + text.size());
    line.erase(0, from + lead);
    texts.push_back(std::move(line));
    line = std::string();
    text_line.push_back(lines.line);
    // One count for each listed position.
    const int words = listed ? count_words(texts.back()) : 0;
    if (listed && words != static_cast<int>(list.size()))
      return fail_scan(std::to_string(list.size()) + " 2Theta positions for " + std::to_string(words) + " counts",
                       lines.line);
  }
  // The points: the words of the first scan.
  const int n = count_words(texts[0]);
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;
  p.step = n > 1 ? (p.xmax - p.xmin) / static_cast<float>(n - 1) : 0.0f;
  std::vector<float> factor;
  for (std::size_t s = 0; s < texts.size(); ++s) {
    factor.clear();
    if (factor_line[s] > 0 && !read_factors(factor_texts[s], n, factor))
      return fail("beamAttenuationFactors", factor_line[s]);
    if (!add_counts(texts[s], n, p.y, p.sigma, factor)) return fail(R"("counts")", text_line[s]);
  }
  for (int i = 0; i < n; ++i)
    p.x[static_cast<std::size_t>(i)] =
        listed ? list[static_cast<std::size_t>(i)] : p.xmin + static_cast<float>(i) * p.step;
  if (listed) p.constant_step = false;
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
