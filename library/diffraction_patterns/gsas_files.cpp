/*
 * Reads one bank of a GSAS powder file from an open unit into a pattern record. The reader finds a
 * first BANK line near the top, walks from BANK line to BANK line until the number matches, and
 * decodes that line into a Bank_Line. The data type then picks the layout: fixed columns for STD,
 * ESD and ALT, free format for FXY and FXYE. Whatever the layout, sigma ends as a variance and
 * npts as the points really read, which may be fewer than the BANK line declares. Failures are
 * reported through Pattern_Error_State, so a caller must test it before using the record.
 */
#include "library/diffraction_patterns/gsas_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/diffraction_patterns/pattern_io.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

constexpr std::string_view No_Bank_Error = " => Error in the input GSAS-file: BANK not found!";
constexpr std::string_view Instr_Error = " Error in Intensity file, check your instr parameter!";
constexpr std::string_view Time_Map_Error = " => GSAS banks of BINTYP=TIME_MAP are not read: a time map is needed";
// The first BANK line must come within this many lines, or the search gives up; later banks may
// lie anywhere in the file.
constexpr int Header_Lines = 7;

// The decoded BANK line. The type stays STD when the line has no ninth word after BANK.
struct Bank_Line {
  int bank = 0, points = 0, records = 0;
  std::string bintyp, type = "STD";
  float coef[4] = {0, 0, 0, 0};
  double ratio = 0.0;  // coefficient 3 as written: dt/t of a logarithmic binning
};

// Decodes the words after "BANK". With number_only just the bank number is needed, so a bank that
// is being skipped may have any layout in the rest of its line. The full form needs eight words:
// number, points, records, binning and four coefficients. False may leave b partly filled.
bool read_bank_words(std::string_view line, Bank_Line& b, bool number_only) {
  const auto words = Line_Words(line.size() > 4 ? line.substr(4) : std::string_view());
  if (words.empty() || !Read_Free_Value(words[0], b.bank)) return false;
  if (number_only) return true;
  if (words.size() < 8) return false;
  if (!Read_Free_Value(words[1], b.points) || !Read_Free_Value(words[2], b.records)) return false;
  b.bintyp = std::string(words[3].substr(0, 8));
  for (int k = 0; k < 4; ++k)
    if (!Read_Free_Value(words[static_cast<std::size_t>(4 + k)], b.coef[k])) return false;
  // The same word as coef[2], read again in double precision because Gsas_Slog_Abscissa compounds
  // it over the whole bank.
  if (!Read_Free_Value(words[6], b.ratio)) return false;
  if (words.size() >= 9) b.type = std::string(words[8].substr(0, 8));
  return true;
}

// The points of an FXY or FXYE bank, as GSAS-II writes them: one a line, x
// and y, and for FXYE the standard deviation, in free format, x in the
// units of the bank's coefficients (hundredths of a degree for constant
// wavelength). Blank and comment lines are passed over; the next BANK line
// or the end of the file ends the bank. False with the error state set.
bool Read_Free_Points(Unit_Lines& lines, Diffraction_Pattern_Type& p, int n, bool esd, float divisor) {
  const std::size_t wanted = esd ? 3 : 2;
  static constexpr std::string_view names[] = {"x", "intensity", "standard deviation"};
  int read = 0;
  std::string line;
  // The count is tested first, so no line is consumed after the last wanted point.
  while (read < n && lines.next(line) == runtime::Io_Ok) {
    if (Starts_With(line, "BANK")) break;
    const auto words = Line_Words(line);
    if (words.empty() || words[0][0] == '#' || words[0][0] == '!') continue;
    float v[3] = {0, 0, 0};
    // A missing word fails just like an unreadable one, and the message names the column. npts
    // goes to 0 so that the points already stored do not pass for a pattern.
    for (std::size_t k = 0; k < wanted; ++k)
      if (k >= words.size() || !Read_Free_Value(words[k], v[k])) {
        p.npts = 0;
        Set_Pattern_Error(" Error reading the " + std::string(names[k]) + " of point " + std::to_string(read + 1) +
                              " of a GSAS " + (esd ? "FXYE" : "FXY") + " bank",
                          lines.line);
        return false;
      }
    const auto i = static_cast<std::size_t>(read);
    p.x[i] = v[0] / divisor;
    p.y[i] = v[1];
    p.sigma[i] = esd ? v[2] * v[2] : std::fabs(v[1]);
    // A finite deviation can still overflow when squared: 1e20 gives 1e40, beyond the range of a
    // float.
    if (!std::isfinite(p.sigma[i])) {
      p.npts = 0;
      Set_Pattern_Error(" The standard deviation of point " + std::to_string(read + 1) + " of a GSAS bank overflows",
                        lines.line);
      return false;
    }
    // Tested after the division and in negated form, so equal neighbours and NaN are refused too.
    if (read > 0 && !(p.x[i] > p.x[i - 1])) {
      p.npts = 0;
      Set_Pattern_Error(" The x values of a GSAS bank must increase: point " + std::to_string(read + 1), lines.line);
      return false;
    }
    ++read;
  }
  if (read == 0) {
    p.npts = 0;
    Set_Pattern_Error(Instr_Error, lines.line);
    return false;
  }
  // A bank that ends early is accepted with the points it has. The step is only their mean
  // spacing, hence constant_step is false.
  p.npts = read;
  p.constant_step = false;
  p.xmin = p.x[0];
  p.xmax = p.x[static_cast<std::size_t>(read - 1)];
  p.step = read > 1 ? (p.xmax - p.xmin) / static_cast<float>(read - 1) : 0.0f;
  return true;
}

}  // namespace

// Computes first * (1 + ratio)^i with i from 0: first 1000, ratio 0.01 and i = 2 give 1020.1.
// log1p keeps the digits of a small ratio that forming 1 + ratio would lose.
float Gsas_Slog_Abscissa(double first, double ratio, int i) {
  return static_cast<float>(first * std::exp(i * std::log1p(ratio)));
}

void Read_Pattern_GSAS(int unit, Diffraction_Pattern_Type& p, std::optional<std::string_view> tof_type) {
  Reset_Pattern_Error();
  p.t_sample = p.t_setting = p.monitor = 0.0f;
  const bool tof = tof_type.has_value();
  int wanted = 1;
  if (tof) {
    // "TOF2" asks for bank 2. Plain "TOF", or a suffix that is not a number, asks for bank 1, as
    // does constant wavelength.
    const std::string_view t = runtime::Trim_Right(*tof_type);
    if (t.size() != 3 && !(t.size() > 3 && Read_Free_Value(t.substr(3), wanted))) wanted = 1;
  }
  // Constant-wavelength coefficients are in hundredths of a degree: 1000 and 5 give a start of 10
  // and a step of 0.05. Times are taken as written.
  const float divisor = tof ? 1.0f : 100.0f;

  Unit_Lines lines{unit, 80};
  std::string line;
  bool found = false;
  for (int k = 0; k < Header_Lines; ++k) {
    if (lines.next(line) != runtime::Io_Ok) break;
    // The first line becomes the title, even when it is itself the BANK line.
    if (k == 0) p.title = line;
    if (Starts_With(line, "BANK")) {
      found = true;
      break;
    }
  }
  if (!found) {
    Set_Pattern_Error(No_Bank_Error, lines.line);
    return;
  }
  Bank_Line b;
  // Each turn holds a BANK line in `line`. A bank number that cannot be read ends the search with
  // an error, even if the wanted bank comes later.
  for (;;) {
    if (!read_bank_words(line, b, true)) {
      Set_Pattern_Error(Instr_Error, lines.line);
      return;
    }
    if (b.bank == wanted) break;
    bool next = false;
    while (lines.next(line) == runtime::Io_Ok)
      if (Starts_With(line, "BANK")) {
        next = true;
        break;
      }
    if (!next) {
      Set_Pattern_Error(" Error in Intensity file, BANK number: " + runtime::Format_Text("(i2)", {wanted}) +
                        " not found!");
      return;
    }
  }
  // Kept because lines.line moves on with the data, while errors in the binning or type should
  // point at the BANK line.
  const int bank_line = lines.line;
  // Banks binned by a time map (IPNS, LANSCE) take their times from a table
  // of the file header, which is not read.
  if (const auto words = Line_Words(std::string_view(line).substr(4)); words.size() > 3 && words[3] == "TIME_MAP") {
    Set_Pattern_Error(Time_Map_Error, bank_line);
    return;
  }
  // The declared count is checked against what the file can hold before the arrays are allocated,
  // so a huge number in a short file cannot demand huge memory.
  if (!read_bank_words(line, b, false) || b.points <= 0 ||
      b.points > Max_Points_In_File(unit, lines.line)) {
    if (b.points > 0) p.npts = b.points;
    Set_Pattern_Error(Instr_Error, bank_line);
    return;
  }
  const int n = b.points;
  p.npts = n;
  Allocate_Pattern_Arrays(p, n);
  if (Pattern_Error_State.flag) return;

  const float start = b.coef[0] / divisor, step = b.coef[1] / divisor;
  std::vector<int> counters(static_cast<std::size_t>(n), 1);
  int read = 0;
  Block_Read r;
  // The points read: a short last line that ends the file or the bank
  // holds no points in its missing fields.
  const auto points_read = [&] {
    // Looking ahead consumes a line, so this is called once, after the block has been read. If
    // more data follows the short line, its missing fields still count as points.
    int got = r.present();
    if (!r.end_of_file && r.missing > 0) {
      std::string next;
      if (lines.next(next) != runtime::Io_Ok || Starts_With(next, "BANK")) got -= r.missing;
    }
    return got;
  };
  // A block of which nothing could be read is no pattern.
  const auto none_read = [&] {
    p.npts = 0;
    Set_Pattern_Error(Instr_Error, lines.line);
  };

  // GSAS-II and the programs after it write the constant binning as "CONS".
  const bool constant = b.bintyp == "CONST" || b.bintyp == "CONS";
  // Logarithmic binning (Mantid, ISIS, SNS): coefficient 1 is the first time,
  // 2 the last, 3 the ratio dt/t of each bin; point i lies at
  // t1 (1 + dt/t)^(i-1).
  const bool slog = b.bintyp == "SLOG";
  if (b.type == "STD" || b.type == "ESD") {
    if (!constant && !slog) {
      Set_Pattern_Error(b.type == "STD" ? " => Only BINTYP=CONST or SLOG is allowed for STD data"
                                        : " => Only BINTYP=CONST or SLOG is allowed for ESD data",
                        bank_line);
      return;
    }
    // Written as a negation so that a NaN start or ratio is refused as well.
    if (slog && !(start > 0.0f && b.ratio > 0.0)) {
      Set_Pattern_Error(" => SLOG binning needs a first time and a ratio dt/t above 0", bank_line);
      return;
    }
    const auto x_of = [&](int i) {
      return slog ? Gsas_Slog_Abscissa(start, b.ratio, i) : start + static_cast<float>(i) * step;
    };
    p.constant_step = !slog;
    p.xmin = start;
    p.step = step;
    p.xmax = x_of(n - 1);
    if (b.type == "ESD") {
      // Five pairs of intensity and deviation a line, 16 columns each; the deviation is squared at
      // once.
      r = Read_Block(lines, Module_Format("(10f8.0)"), n, 5, 2, 16,
                        [&](int i, const float* v, int) {
                          p.y[static_cast<std::size_t>(i)] = v[0];
                          p.sigma[static_cast<std::size_t>(i)] = v[1] * v[1];
                        }
                        , false);
    } else if (tof) {
      r = Read_Block(lines, Module_Format("(10f8.0)"), n, 10, 1, 8,
                        [&](int i, const float* v, int) { p.y[static_cast<std::size_t>(i)] = v[0]; }, false);
    } else {
      // Ten fields a line, each a two-column counter followed by a six-column intensity. The
      // time-of-flight form above has no counter, so its counters keep their initial 1.
      r = Read_Block(lines, Module_Format("(10(i2,f6.0))"), n, 10, 2, 8,
                        [&](int i, const float* v, int c) {
                          p.y[static_cast<std::size_t>(i)] = v[1];
                          counters[static_cast<std::size_t>(i)] = c;
                        }
                        , true);
    }
    read = points_read();
    if (read == 0) return none_read();
    p.npts = read;
    // Recomputed from the points present, since a short bank ends before x_of(n - 1).
    p.xmax = x_of(read - 1);
    // For logarithmic bins coefficient 2 is the last time, not a step, so the mean spacing
    // replaces it.
    if (slog) p.step = read > 1 ? (p.xmax - p.xmin) / static_cast<float>(read - 1) : 0.0f;
    for (int i = 0; i < read; ++i) {
      const auto k = static_cast<std::size_t>(i);
      p.x[k] = x_of(i);
      // An intensity of 400 with 4 counters gets the variance 100. A counter of 0 is taken as 1,
      // which avoids dividing by zero. ESD banks already have their variances.
      if (b.type == "STD") p.sigma[k] = std::fabs(p.y[k]) / static_cast<float>(std::max(counters[k], 1));
      if (!std::isfinite(p.x[k]) || !std::isfinite(p.sigma[k])) {
        Set_Pattern_Error(Instr_Error, bank_line);
        return;
      }
    }
  } else if (b.type == "ALT") {
    const bool ralf = b.bintyp == "RALF";
    if (!ralf && !constant) {
      Set_Pattern_Error(" =>  Only BINTYP=RALF or CONST is allowed for ALT data", bank_line);
      return;
    }
    p.constant_step = !ralf;
    // Four points a line, 20 columns each: position in 1/32 units, intensity and deviation. sigma
    // holds the plain deviation until the branches below square it.
    r = Read_Block(lines, Module_Format("(4(f8.0,f7.4,f5.4))"), n, 4, 3, 20,
                      [&](int i, const float* v, int) {
                        const auto k = static_cast<std::size_t>(i);
                        p.x[k] = v[0] / 32.0f;
                        p.y[k] = v[1];
                        p.sigma[k] = v[2];
                      }
                      , false);
    read = points_read();
    if (ralf) {
      if (read < 2) return none_read();
      // Intensities become rates per 1000 units of x, using the distance to the next point. With x
      // at 1000 and 1005 the factor is 200, so 0.5 becomes 100 and a deviation of 0.01 becomes 2,
      // variance 4. The deviation must be scaled before it is squared.
      for (int i = 0; i + 1 < read; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const float d = p.x[k + 1] - p.x[k];
        const float f = 1000.0f / d;
        p.y[k] *= f;
        const float s = p.sigma[k] * f;
        p.sigma[k] = s * s;
        if (d == 0.0f || !std::isfinite(p.y[k]) || !std::isfinite(p.sigma[k])) {
          Set_Pattern_Error(Instr_Error, bank_line);
          return;
        }
      }
      // The last point has no successor to give its width, so it is dropped and its slot cleared;
      // this is why at least two points are needed.
      p.npts = read - 1;
      p.x[static_cast<std::size_t>(read - 1)] = 0.0f;
      p.y[static_cast<std::size_t>(read - 1)] = 0.0f;
      p.sigma[static_cast<std::size_t>(read - 1)] = 0.0f;
      p.xmin = b.coef[0] / 32.0f;
      p.step = b.coef[1] / 32.0f;
    } else {
      if (read == 0) return none_read();
      p.npts = read;
      for (int i = 0; i < read; ++i) {
        const auto k = static_cast<std::size_t>(i);
        p.sigma[k] *= p.sigma[k];
        if (!std::isfinite(p.sigma[k])) {
          Set_Pattern_Error(Instr_Error, bank_line);
          return;
        }
      }
      p.xmin = b.coef[0];
      p.step = b.coef[1];
    }
    p.xmax = p.x[static_cast<std::size_t>(p.npts - 1)];
  } else if (b.type == "FXYE" || b.type == "FXY") {
    if (!Read_Free_Points(lines, p, n, b.type == "FXYE", divisor)) return;
  } else {
    // A data type of no known layout would leave a pattern of zeros.
    p.npts = 0;
    Set_Pattern_Error(" => Only DATTYP=STD, ESD, ALT, FXY or FXYE is allowed: DATTYP=" + b.type, bank_line);
    return;
  }
  // Runs last, because npts must be final: a RALF bank has just lost a point and a short bank has
  // been cut.
  Set_Intensity_Limits(p);
}

}  // namespace qv::diffraction_patterns
