#include "library/diffraction_patterns/xydata_files.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "library/math/splines.h"
#include "library/text/findfmt.h"
#include "library/text/precise_field.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view Count_Error = " Error in Intensity/Profile file, Number of points negative or zero!";
constexpr std::string_view Header_Error = " Error reading a profile DATA file of XYSigma format";
constexpr std::string_view Inter_Error = " Error reading";
constexpr std::string_view Data_Line_Error = " Error reading X,Y, Sigma Ycalc in profile DATA file";
constexpr std::string_view Value_Error = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view Pdf_Marker = "#L r(A)";
// Spline end slopes above 1e30 select natural ends.
constexpr float Natural_End = 0.99e33f;

std::string_view without_leading_blanks(std::string_view s) {
  const std::size_t k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string_view() : s.substr(k);
}

// The text after `keyword` in `line` (from `skip` characters past its end),
// left-adjusted; nullopt when the keyword is not in the line.
std::optional<std::string_view> after_keyword(std::string_view line, std::string_view keyword, std::size_t skip = 0) {
  const std::size_t k = line.find(keyword);
  if (k == std::string_view::npos) return std::nullopt;
  const std::size_t from = k + keyword.size() + skip;
  return without_leading_blanks(from < line.size() ? line.substr(from) : std::string_view());
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool is_comment_or_blank(std::string_view s) {
  const std::string_view t = without_leading_blanks(s);
  return t.empty() || t[0] == '!' || t[0] == '#';
}

// The caller's header text: lines appended with a NUL after each, cut at its length.
struct Header_Text {
  std::optional<runtime::Text_Ref> text;
  int used = 0;

  void append(std::string_view line) {
    if (!text) return;
    const std::string_view t = runtime::Trim_Right(line);
    for (char c : t) put(c);
    put('\0');
  }
  void put(char c) {
    if (used < text->capacity()) (*text)(++used) = c;
  }
};

// The TITLE, "Scattering variable:", Legend_X and Legend_Y keywords of a
// header line; with `first_only`, only the first that applies (free header).
// Returns whether one applied.
bool apply_text_keywords(std::string_view line, Diffraction_Pattern_Type& p, bool first_only) {
  bool any = false;
  if (auto t = after_keyword(line, "TITLE")) {
    p.title = *t;
    any = true;
    if (first_only) return true;
  }
  if (auto t = after_keyword(line, "Scattering variable:")) {
    p.scat_var = *t;
    any = true;
    if (first_only) return true;
  }
  // The character right after Legend_X (a colon or a blank) is skipped.
  if (auto t = after_keyword(line, "Legend_X", 1)) {
    p.x_legend = *t;
    any = true;
    if (first_only) return true;
  }
  if (auto t = after_keyword(line, "Legend_Y", 1)) {
    p.y_legend = *t;
    any = true;
  }
  return any;
}

struct Inter_Values {
  float mult_x = 1.0f;
  float mult_y = 1.0f;
  int interpol = 0;
  float step_in = 0.0f;
};

bool resamples(int interpol) { return interpol != 0 && interpol != 2; }

// "INTER  1.0  1.0  1  0.05 <- ..." through FindFMT with "5ffif".
bool read_inter_line(const std::string& line, int line_number, Inter_Values& v) {
  std::string work = runtime::Adjust_Left(line);
  runtime::Fixed_Text<180> format;
  text::Reset_FindFMT(line_number - 1);
  text::FindFMT(0, work, "5ffif", format);
  if (text::FindFMT_Error_Code != 0) return false;
  runtime::Fixed_Text<5> word;
  float mx = 0, my = 0, step_in = 0;
  int interpol = 0;
  if (runtime::Read_Internal(work, format.trimmed(), {word, mx, my, interpol, step_in}) != runtime::Io_Ok)
    return false;
  if (!std::isfinite(mx) || !std::isfinite(my) || !std::isfinite(step_in)) return false;
  // A StepIn of 0 or less gives no grid to resample onto.
  if (resamples(interpol) && !(step_in > 0.0f)) return false;
  v.mult_x = mx > 0.0f ? mx : 1.0f;
  v.mult_y = my > 0.0f ? my : 1.0f;
  v.interpol = interpol;
  v.step_in = step_in;
  return true;
}

// "TEMP  295.0 ...": the temperature from columns 5 to 80, 0 when unreadable.
void read_temp_line(std::string_view line, Diffraction_Pattern_Type& p) {
  float t = 0.0f;
  const std::string_view field = line.size() > 4 ? line.substr(4, 76) : std::string_view();
  if (runtime::List_Read_Text(field, {t}) != runtime::Io_Ok || !std::isfinite(t)) t = 0.0f;
  p.t_sample = t;
  p.t_setting = t;
}

// Resamples y and sigma of the first `n` points onto npts points from xmin
// at `step`, through natural cubic splines over the abscissae as read.
void resample(Diffraction_Pattern_Type& p, int n) {
  lib::Vector_View<const float> x = p.x;
  std::vector<float> y2(static_cast<std::size_t>(n));
  std::vector<float> values(static_cast<std::size_t>(p.npts));
  for (std::vector<float>* column : {&p.y, &p.sigma}) {
    lib::Vector_View<const float> yv = *column;
    math::Spline_Second_Derivatives(x, yv, n, Natural_End, Natural_End, y2);
    for (int i = 1; i <= p.npts; ++i) {
      float v = 0.0f;
      math::Spline_Interpolate(x, yv, y2, n, p.xmin + static_cast<float>(i - 1) * p.step, v);
      values[static_cast<std::size_t>(i - 1)] = v;
    }
    const bool is_sigma = column == &p.sigma;
    for (int i = 0; i < p.npts; ++i)
      (*column)[static_cast<std::size_t>(i)] = is_sigma ? std::fabs(values[static_cast<std::size_t>(i)])
                                                        : values[static_cast<std::size_t>(i)];
  }
  for (int i = 1; i <= p.npts; ++i)
    p.x[static_cast<std::size_t>(i - 1)] = p.xmin + static_cast<float>(i - 1) * p.step;
  p.xmax = p.xmin + static_cast<float>(p.npts - 1) * p.step;
}

void set_y_extremes(Diffraction_Pattern_Type& p) {
  p.ymin = Largest_Real;
  p.ymax = -Largest_Real;
  for (int i = 0; i < p.npts; ++i) {
    p.ymin = std::min(p.ymin, p.y[static_cast<std::size_t>(i)]);
    p.ymax = std::max(p.ymax, p.y[static_cast<std::size_t>(i)]);
  }
}

// Whether each of the first n abscissae is below the one before it.
bool falls_throughout(const std::vector<float>& x, int n) {
  for (int i = 1; i < n; ++i)
    if (!(x[static_cast<std::size_t>(i)] < x[static_cast<std::size_t>(i - 1)])) return false;
  return true;
}

// The variances of a sigma column as the file gives them, in the file's
// own units. A column that gives no point a standard deviation above 0 (a
// file of two columns, or of zeros) is no column: the variances are |y|. A
// point whose variance is below 1e-6 gets 1.0: one count, when the file is
// in counts. The floor is taken relative to the file's own variances (1e-6
// of their median, when that is below 1): a pattern divided by a monitor
// has standard deviations of 1e-4 and less, and those are its weights, not
// missing ones.
void stand_in_for_missing_sigmas(Diffraction_Pattern_Type& p, int n) {
  std::vector<float> positive;
  for (int i = 0; i < n; ++i)
    if (p.sigma[static_cast<std::size_t>(i)] > 0.0f) positive.push_back(p.sigma[static_cast<std::size_t>(i)]);
  if (positive.empty()) {
    for (int i = 0; i < n; ++i) p.sigma[static_cast<std::size_t>(i)] = std::fabs(p.y[static_cast<std::size_t>(i)]);
    return;
  }
  const auto middle = positive.begin() + static_cast<std::ptrdiff_t>(positive.size() / 2);
  std::nth_element(positive.begin(), middle, positive.end());
  const float floor = 1e-6f * std::min(1.0f, *middle);
  for (int i = 0; i < n; ++i) {
    float& v = p.sigma[static_cast<std::size_t>(i)];
    if (v < floor) v = 1.0f;
  }
  p.sigma_given = true;
}

// A line of numbers parted by semicolons, as spreadsheets write them where
// the comma is the decimal mark ("10,0000;1234", "10.0000;1234"): each
// field a number, a comma in it taken as its decimal point, with no other
// point beside it; one empty field may close the line. The fields parted
// by blanks, true; false and the line as it was for any other line.
bool semicolons_as_blanks(std::string& line) {
  std::string out;
  std::size_t at = 0;
  int fields = 0;
  while (at <= line.size()) {
    const std::size_t end = std::min(line.find(';', at), line.size());
    std::string field = line.substr(at, end - at);
    const std::size_t lead = field.find_first_not_of(" \t");
    if (lead == std::string::npos) {
      if (end == line.size() && fields >= 2) break;  // "...;" at the line's end
      return false;
    }
    field = field.substr(lead, field.find_last_not_of(" \t") - lead + 1);
    const std::size_t comma = field.find(',');
    if (comma != std::string::npos) {
      if (field.find_first_of(".,", comma + 1) != std::string::npos || field.find('.') < comma) return false;
      field[comma] = '.';
    }
    char* stop = nullptr;
    std::strtof(field.c_str(), &stop);
    if (field.empty() || stop != field.c_str() + field.size()) return false;
    out += (fields++ > 0 ? " " : "") + field;
    at = end + 1;
  }
  if (fields < 2) return false;
  line = out;
  return true;
}

// A line of numbers parted by blanks or tabs whose decimal mark is the
// comma, as programs write them where the comma is the decimal mark
// ("30,0000<tab>57"): two fields or more, each a number of digits with at
// most one comma between digits (and an exponent), one of them with a
// comma, and no point anywhere. Its commas made points, true; false and
// the line as it was for any other line.
bool decimal_commas(std::string& line) {
  if (line.find_first_of(".;") != std::string::npos) return false;
  std::istringstream words(line);
  int fields = 0;
  bool comma = false;
  for (std::string w; words >> w; ++fields) {
    std::size_t k = w[0] == '-' || w[0] == '+' ? 1 : 0;
    auto digits = [&] {
      const std::size_t from = k;
      while (k < w.size() && std::isdigit(static_cast<unsigned char>(w[k]))) ++k;
      return k > from;
    };
    if (!digits()) return false;
    if (k < w.size() && w[k] == ',') {
      ++k;
      if (!digits()) return false;
      comma = true;
    }
    if (k < w.size() && (w[k] == 'e' || w[k] == 'E')) {
      ++k;
      if (k < w.size() && (w[k] == '-' || w[k] == '+')) ++k;
      if (!digits()) return false;
    }
    if (k != w.size()) return false;
  }
  if (fields < 2 || !comma) return false;
  for (char& c : line)
    if (c == ',') c = '.';
  return true;
}

}  // namespace

void Separators_As_Blanks(std::string& line) {
  const std::size_t lead = line.find_first_not_of(" \t");
  if (lead != std::string::npos && line[lead] != ';' && line.find(';') != std::string::npos &&
      semicolons_as_blanks(line))
    return;
  if (line.find(',') == std::string::npos || decimal_commas(line)) return;
  std::size_t k = 0;
  bool after_comma = true;  // no comma may start the line
  bool pointed = false, first = true;
  while (k < line.size()) {
    const char c = line[k];
    if (c == ' ' || c == '\t') {
      ++k;
      continue;
    }
    if (c == ',') {
      if (after_comma) return;
      after_comma = true;
      ++k;
      continue;
    }
    const std::size_t end = line.find_first_of(" \t,", k);
    const std::string token = line.substr(k, end == std::string::npos ? std::string::npos : end - k);
    char* stop = nullptr;
    std::strtof(token.c_str(), &stop);
    if (stop != token.c_str() + token.size() || (!first && !after_comma)) return;
    pointed = pointed || token.find_first_of(".eE") != std::string::npos;
    after_comma = first = false;
    k = end == std::string::npos ? line.size() : end;
  }
  if (after_comma || !pointed) return;  // nor end it
  for (char& c : line)
    if (c == ',') c = ' ';
}

void Read_Pattern_XYSigma(int unit, Diffraction_Pattern_Type& p, bool pair_distribution,
                          std::optional<runtime::Text_Ref> header) {
  Reset_Pattern_Error();
  p.t_sample = 0.0f;
  p.t_setting = 0.0f;
  p.monitor = 0.0f;
  p.scat_var.blank();
  if (header) header->blank();
  Header_Text head{header};
  Inter_Values inter;

  // Counting pass: the lines of the file, or those after the last "#L r(A)".
  // A G(r) file ends its header also at its last column-label line ("#L
  // r($\AA$)  G($\AA^{-2}$)", as PDFgetX3 writes it after its settings) or
  // at "#### start data".
  Unit_Lines lines{unit, 180};
  std::string line;
  int count = 0, pdf_header = 0;
  while (lines.next(line) == runtime::Io_Ok) {
    ++count;
    if (line.find(Pdf_Marker) != std::string::npos ||
        (pair_distribution && (starts_with(runtime::Adjust_Left(line), "#L ") ||
                               line.find("#### start data") != std::string::npos))) {
      pdf_header = lines.line;
      count = 0;
    }
  }
  p.npts = count;
  if (count < 1) {
    Set_Pattern_Error(Count_Error);
    return;
  }
  runtime::Rewind_Unit(unit);
  lines.line = 0;

  // The first data line of a free header, already taken from the file.
  std::optional<std::string> pending;
  // Whether a line starts with two numbers, in whatever separators the
  // data lines may have.
  auto holds_numbers = [](std::string_view l) {
    std::string parted(l);
    Separators_As_Blanks(parted);
    return Starts_With_Two_Numbers(parted);
  };
  if (pair_distribution) {
    const int n_header = std::max(pdf_header, 1);
    for (int i = 0; i < n_header; ++i) {
      if (lines.next(line) != runtime::Io_Ok) {
        Set_Pattern_Error(Header_Error, lines.line + 1);
        return;
      }
      if (auto t = after_keyword(line, "title=")) p.title = *t;
      head.append(line);
    }
    p.scat_var = "Distance";
    p.x_legend = "Distance R(Angstroms)";
    p.y_legend = "G(R)x1000";
  } else {
    if (lines.next(line) != runtime::Io_Ok) {
      Set_Pattern_Error(Header_Error, 1);
      return;
    }
    p.title = line;
    const std::string first_adjusted = runtime::Adjust_Left(line);
    if (!starts_with(line, "XYDATA") && holds_numbers(runtime::Trim_Right(first_adjusted))) {
      // A first line of numbers is the first point of a file without a
      // header (a plain "x y" file), not its title.
      p.title = "";
      pending = line;
    } else if (starts_with(line, "XYDATA")) {
      // Five header lines, taken as they stand; '#' lines are extra ones.
      for (int counted = 0; counted < 5;) {
        if (lines.next(line) != runtime::Io_Ok) {
          Set_Pattern_Error(Header_Error, lines.line + 1);
          return;
        }
        head.append(line);
        if (line.empty() || line[0] != '#') ++counted;
        apply_text_keywords(line, p, false);
        if (starts_with(line, "INTER") && !read_inter_line(line, lines.line, inter)) {
          Set_Pattern_Error(Inter_Error, lines.line);
          return;
        }
        if (starts_with(line, "TEMP")) read_temp_line(line, p);
      }
    } else {
      for (;;) {
        if (lines.next(line) != runtime::Io_Ok) {
          Set_Pattern_Error(Header_Error, lines.line + 1);
          return;
        }
        const std::string adjusted = runtime::Adjust_Left(line);
        const std::string_view l = runtime::Trim_Right(adjusted);
        if (apply_text_keywords(l, p, true) || (!l.empty() && (l[0] == '!' || l[0] == '#'))) {
          head.append(l);
        } else if (holds_numbers(l)) {
          pending = line;
          break;
        } else {
          head.append(l);
        }
      }
    }
    if (inter.interpol == 0) p.constant_step = false;
    if (inter.interpol == 1 || inter.interpol == 2) p.constant_step = true;
  }

  const int lines_counted = count;
  Allocate_Pattern_Arrays(p, lines_counted);
  if (Pattern_Error_State.flag) return;

  // Data lines, at most as many as the lines counted.
  text::Reset_FindFMT(lines.line - (pending ? 1 : 0));
  runtime::Fixed_Text<180> format;
  std::string work;
  int n = 0;
  float spacing_sum = 0.0f;
  // The next line that is neither blank nor a comment: Io_Ok, the end of
  // the file, or a read failure.
  auto next_data_line = [&](std::string& s) {
    for (;;) {
      if (pending) {
        s = std::move(*pending);
        pending.reset();
      } else {
        const int status = lines.next(s);
        if (status != runtime::Io_Ok) return status;
      }
      if (!is_comment_or_blank(s)) return runtime::Io_Ok;
      text::Advance_FindFMT_Line(1);
    }
  };
  for (int pass = 0; pass < lines_counted; ++pass) {
    const int status = next_data_line(work);
    if (status == runtime::Io_End_Of_File) break;
    if (status != runtime::Io_Ok) {
      Set_Pattern_Error(Data_Line_Error, lines.line + 1);
      return;
    }
    work = runtime::Adjust_Left(work);
    Separators_As_Blanks(work);
    text::FindFMT(0, work, "ffff", format);
    if (text::FindFMT_Error_Code != 0) {
      Set_Pattern_Error(Data_Line_Error, lines.line);
      return;
    }
    ++n;
    const auto k = static_cast<std::size_t>(n - 1);
    float xv = 0, yv = 0, sd = 0, last = 0, unused = 0;
    const int read = pair_distribution
                           ? runtime::Read_Internal(work, format.trimmed(), {xv, yv, unused, sd})
                           : runtime::Read_Internal(work, format.trimmed(), {xv, yv, sd, last});
    if (read != runtime::Io_Ok || !std::isfinite(xv) || !std::isfinite(yv) || !std::isfinite(sd) ||
        !std::isfinite(last)) {
      Set_Pattern_Error(Value_Error, lines.line);
      return;
    }
    // From the eleventh point on, a line of zeros ends the data.
    if (n >= 11 && std::fabs(xv) < 1e-6f && yv < 1e-6f && sd < 1e-6f) {
      --n;
      break;
    }
    const float v = (sd * inter.mult_y) * (sd * inter.mult_y);
    p.x[k] = xv * inter.mult_x;
    p.y[k] = yv * inter.mult_y;
    if (!pair_distribution) p.y_calc[k] = last * inter.mult_y;
    if (!std::isfinite(p.x[k]) || !std::isfinite(p.y[k]) || !std::isfinite(p.y_calc[k]) || !std::isfinite(v)) {
      Set_Pattern_Error(Value_Error, lines.line);
      return;
    }
    p.sigma[k] = v;
    if (n >= 2) spacing_sum += p.x[k] - p.x[k - 1];
  }
  stand_in_for_missing_sigmas(p, n);
  // A scan written from its last abscissa to its first (taken from high
  // angle to low, as a diffractometer may scan) is the same points in
  // increasing order.
  if (n >= 2 && falls_throughout(p.x, n)) {
    for (auto* v : {&p.x, &p.y, &p.sigma, &p.y_calc})
      if (v->size() >= static_cast<std::size_t>(n)) std::reverse(v->begin(), v->begin() + n);
    spacing_sum = -spacing_sum;
  }

  p.npts = n;
  if (n >= 1) {
    p.xmin = p.x[0];
    p.xmax = p.x[static_cast<std::size_t>(n - 1)];
  }
  // The step of a pattern of fewer than two points is 0.
  p.step = n >= 2 ? spacing_sum / static_cast<float>(n - 1) : 0.0f;

  if (!pair_distribution && resamples(inter.interpol) && n >= 2) {
    // A spline through the points needs them in increasing order.
    for (int i = 1; i < n; ++i)
      if (!(p.x[static_cast<std::size_t>(i)] > p.x[static_cast<std::size_t>(i - 1)])) {
        Set_Pattern_Error(Value_Error);
        return;
      }
    // The new count is compared as a real, so that a tiny StepIn cannot overflow it.
    const float m = (p.xmax - p.xmin) / inter.step_in + 1.05f;
    if (m >= 1.0f && m <= static_cast<float>(lines_counted)) {
      p.step = inter.step_in;
      p.npts = static_cast<int>(m);
    }
    resample(p, n);
    for (int i = 0; i < p.npts; ++i)
      if (!std::isfinite(p.y[static_cast<std::size_t>(i)]) || !std::isfinite(p.sigma[static_cast<std::size_t>(i)]) ||
          !std::isfinite(p.x[static_cast<std::size_t>(i)])) {
        Set_Pattern_Error(Value_Error);
        return;
      }
  }
  set_y_extremes(p);
}

void Write_Pattern_XYSigma(std::string_view file_name, const Diffraction_Pattern_Type& p,
                           std::optional<lib::Vector_View<const bool>> mask, std::optional<float> xmin,
                           std::optional<float> xmax) {
  Reset_Pattern_Error();
  const std::string name(runtime::Trim_Right(file_name));
  int i1 = 1, i2 = 0;
  Select_Point_Range(p, xmin, xmax, i1, i2);
  if (!Check_Pattern_To_Write(p, mask, i1, i2, true, name)) return;

  // The excluded points of the range, and the point lines written.
  int c = i2 - i1 + 1;
  std::string excluded;
  if (mask) {
    for (int i = i1; i <= i2; ++i) {
      if (!(*mask)(i)) continue;
      --c;
      const std::string field = runtime::Format_Text("(i6)", {i});
      if (excluded.size() + field.size() <= 256) excluded += field;
    }
  }

  Pattern_File_Writer file;
  if (!file.open(name)) return;
  runtime::Record_Writer& out = file.out();
  out.line("XYDATA");
  out.line("TITLE " + std::string(p.title.trimmed()));
  out.line("COND: " + std::string(p.kind.trimmed()) + "-" + std::string(p.scat_var.trimmed()) + "-" +
           std::string(p.instrument.trimmed()));
  const std::string var = text::Upper_Case(p.scat_var.view());
  if (var.find("THET") != std::string::npos)
    out.formatted("(a,3f9.5)", {"FILE: " + name + "   Wavelengths: ", p.wave[0], p.wave[1], p.wave[2]});
  else if (var.find("TOF") != std::string::npos)
    out.formatted("(a,2f9.5)", {"FILE: " + name + "   TOF Dtt1, Dtt2: ", p.wave[0], p.wave[1]});
  else
    out.line("FILE: " + name);
  out.formatted("(a,2f10.3)", {"TEMP", p.t_sample, p.t_setting});
  const int interpol = p.constant_step ? 2 : 0;
  const float step_in = p.constant_step ? p.step : 0.0f;
  out.formatted("(a,2f8.4,i3,f8.5,a)",
                {"INTER ", 1.0f, 1.0f, interpol, step_in, " <- internal multipliers for X, Y-Sigma, Interpol, StepIn"});
  out.formatted("(a,f12.2,i8)", {"! MONITOR & N POINTS ", p.monitor, c});
  out.line("! Scatt. Var., Profile Intensity, Standard Deviation ");
  if (mask) out.line("! Excluded points (absent in the file):" + std::string(runtime::Trim_Right(excluded)));
  out.formatted("(a,a10,a)", {"!     ", p.scat_var.view().substr(0, 10), "        Y          Sigma "});

  // Each value in F14.5 while that keeps four figures of it: a pattern in
  // small units keeps its intensities and deviations.
  for (int i = i1; i <= i2; ++i) {
    if (mask && (*mask)(i)) continue;
    const auto k = static_cast<std::size_t>(i - 1);
    const float s = p.sigma_is_variance ? std::sqrt(p.sigma[k]) : p.sigma[k];
    out.line(text::Data_Field(p.x[k], 14, 5) + text::Data_Field(p.y[k], 14, 5) + text::Data_Field(s, 14, 5));
  }
  file.finish();
}

}  // namespace qv::diffraction_patterns
