/*
 * Loads a peak-fitting job from a text file into the plotter's shared tables and saves a fitted
 * job back in the same layout. Reading is a single pass in file order: title, a heading that
 * decides the variant, the conditions line, wavelengths or the d coefficient, global parameters,
 * background points, peaks, with counts read early governing the later loops. Saving takes refined
 * numbers from Fit_Vector, which must still be laid out for the job in the tables: globals first,
 * then background heights, then one group per active peak. Both writers build the text in memory
 * and pick an unused file name before anything reaches the disk.
 */
#include "plotter/peak_fitting/pik_file.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "plotter/peak_fitting/fit_state.h"
#include "plotter/plot_state/point_tables.h"

namespace qv::peak_fitting {

namespace ps = plot_state;

namespace {

constexpr std::size_t Pik_Line_Length = 150;

// The file's lines in order, with the number of the last line taken.
struct Pik_Reader {
  std::ifstream in;
  int line_no = 0;
  // The next line as it stands (cut to 150 characters); false at the end.
  bool raw(std::string& line) {
    if (!std::getline(in, line)) return false;
    // Counts "!" lines and blank lines too, so the number in an error box is the line a text
    // editor shows.
    ++line_no;
    // The stream is opened in binary mode, so a file with CR LF line ends leaves a carriage return
    // here that would otherwise stay in the title.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > Pik_Line_Length) line.resize(Pik_Line_Length);
    return true;
  }
  // The next data line: leading blanks removed, "!" lines skipped.
  bool data(std::string& line) {
    while (raw(line)) {
      // Only blanks are stripped, not tabs. A line of nothing but blanks becomes empty and is
      // still handed back as data, so an empty first line counts as an empty title instead of
      // being skipped.
      const std::size_t first = line.find_first_not_of(' ');
      line = first == std::string::npos ? std::string() : line.substr(first);
      if (!line.empty() && line[0] == '!') continue;
      return true;
    }
    // Several error messages append this string; clearing it keeps an earlier line from being
    // shown as the offending one when the file ends too soon.
    line.clear();
    return false;
  }
};

bool finite_all(std::initializer_list<float> v) {
  for (float x : v)
    if (!std::isfinite(x)) return false;
  return true;
}

// A value and its flag on one line.
bool read_value_flag(const std::string& line, float& v, int& flag) {
  return runtime::List_Read_Text(line, {v, flag}) == runtime::Io_Ok && std::isfinite(v);
}

// Pads to four digits with the sign kept outside the padding: 200 gives "0200", -5 gives "-0005",
// 12345 stays as it is. The negation is done in long long because the lowest int has no positive
// counterpart.
std::string number_text(int v) {
  std::string digits = std::to_string(v < 0 ? -static_cast<long long>(v) : v);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  return v < 0 ? "-" + digits : digits;
}

// Cuts towards zero. Converting a float outside the int range is undefined in C++, so larger
// values stop at 2000000000 either way, and NaN or infinity gives 0.
int truncated(float v) {
  if (!std::isfinite(v)) return 0;
  const double t = std::trunc(static_cast<double>(v));
  return t > 2e9 ? 2000000000 : (t < -2e9 ? -2000000000 : static_cast<int>(t));
}

// Same limits as truncated(), but rounding: 2.5 gives 3 and -2.5 gives -3.
int nearest(float v) {
  if (!std::isfinite(v)) return 0;
  const double r = std::round(static_cast<double>(v));  // halves away from zero
  return r > 2e9 ? 2000000000 : (r < -2e9 ? -2000000000 : static_cast<int>(r));
}

// The values and codes of a peak's line: an active peak's from its group of
// the fit vector (first entry `next`, which moves on), an inactive one's
// from the table.
struct Peak_Line {
  // Constant wavelength uses the first four slots (position, intensity, width shift, eta shift);
  // time of flight puts alpha and beta before eta and uses all six. Unused slots stay zero.
  float v[6];
  int code[6];
};
// `next` counts from 1. With nine globals and three background points it starts at 13, so the
// first active constant-wavelength peak takes values[12] to values[15] and leaves `next` at 17. An
// inactive peak has no group in the vector and must not move it, hence the peaks have to be passed
// in table order, each exactly once.
Peak_Line peak_line(const ps::Fit_Peak_Record& r, int& next, bool tof) {
  Peak_Line p{};
  const int n = tof ? 6 : 4;
  if (r.Active > 0) {
    for (int j = 0; j < n; ++j) {
      const auto at = static_cast<std::size_t>(next - 1 + j);
      p.v[j] = Fit_Vector.values[at];
      p.code[j] = Fit_Vector.codes[at];
    }
    next += n;
  } else if (tof) {
    const float t[6] = {r.Position, r.Intensity, r.Shift_Width, r.Shift_Alpha, r.Shift_Beta, r.Shift_Eta};
    for (int j = 0; j < 6; ++j) {
      p.v[j] = t[j];
      p.code[j] = r.Flags[static_cast<std::size_t>(j)];
    }
  } else {
    // The flags are packed by file column, not by field: here Flags[3] belongs to Shift_Eta, while
    // in the time-of-flight branch Flags[3] belongs to Shift_Alpha and Flags[5] to Shift_Eta.
    const float t[4] = {r.Position, r.Intensity, r.Shift_Width, r.Shift_Eta};
    for (int j = 0; j < 4; ++j) {
      p.v[j] = t[j];
      p.code[j] = r.Flags[static_cast<std::size_t>(j)];
    }
  }
  return p;
}

// Entries are numbered from 1, as in the writers' loops, so i = 1 is values[0]; i = 0 would wrap
// round to a huge index.
float value_at(int i) { return Fit_Vector.values[static_cast<std::size_t>(i - 1)]; }
int code_at(int i) { return Fit_Vector.codes[static_cast<std::size_t>(i - 1)]; }

}  // namespace

void Read_PIK_File(std::string_view file, bool& error) {
  auto& T = ps::Peak_Mark_Table;
  auto& B = ps::Background_Point_List;
  const std::string name(runtime::Trim_Right(file));
  error = false;
  Pik_Reader rd;
  // Returns void, so a failing step can report and leave the reader in one `return fail(...)`. The
  // line number is added only once a line has been read, which leaves it out when the file does
  // not open.
  auto fail = [&](const std::string& message) {
    error = true;
    std::string where = " => File: " + name;
    if (rd.line_no > 0) where += ", line " + std::to_string(rd.line_no);
    messages::Show_Error(message + "\n" + where);
  };
  rd.in.open(name, std::ios::binary);
  if (!rd.in) return fail("ERROR opening the file: " + name);

  std::string line;
  if (!rd.data(line)) return fail("  => Error in pik input file at reading TITLE !");
  T.Pik_Title = std::string_view(line);
  std::string second;
  // Taken with raw() because the heading is itself a "!" line, which data() would skip. The line
  // after the title is used up whichever variant it announces; without "Ang_init" the file is read
  // as time of flight.
  const bool cw = rd.raw(second) && second.find("Ang_init") != std::string::npos;

  float x_init = 0, x_fin = 0, percent = 0;
  int n_bac = 0, n_peak = 0, ncyc = 0, inte = 0, inst = 0, jobt = 0, weight = 0, corr = 0, constr = 0;
  // Twelve values in the order the writers put them. Negative counts are refused here; the upper
  // limits are tested further down, after the wavelength or d2tof line.
  if (!rd.data(line) ||
      runtime::List_Read_Text(line, {x_init, x_fin, n_bac, n_peak, ncyc, inte, inst, jobt, weight, corr, constr,
                                     percent}) != runtime::Io_Ok ||
      !finite_all({x_init, x_fin, percent}) || n_peak < 0 || n_bac < 0)
    return fail(" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");
  T.Fitting_Range.x_lo = x_init;
  T.Fitting_Range.x_hi = x_fin;
  T.N_Background = n_bac;
  // A count larger than the table is not stored, so T.count keeps its old value until the file is
  // refused below.
  T.count = n_peak <= ps::Max_Table_Points ? n_peak : T.count;
  T.Pik_Inte = inte;
  T.Pik_Inst = inst;
  T.Pik_Jobt = jobt;
  Fit_Conditions.cycles = ncyc;
  Fit_Conditions.weighting = weight;
  // Anything below 1 selects the default: 0 becomes 50, while 30 stays 30.
  Fit_Conditions.corr_threshold = corr < 1 ? 50 : corr;
  if (constr != 0) Fit_Conditions.constrained = true;
  Fit_Conditions.percent = percent;

  if (cw) {
    float l1 = 0, l2 = 0;
    if (!rd.data(line) || runtime::List_Read_Text(line, {l1, l2}) != runtime::Io_Ok || !finite_all({l1, l2}))
      return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
    T.Lambda1 = l1;
    T.Lambda2 = l2;
  } else {
    float d2tof = 0;
    if (!rd.data(line) || runtime::List_Read_Text(line, {d2tof}) != runtime::Io_Ok || !std::isfinite(d2tof))
      return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
    T.D2tof = d2tof;
  }
  // From here on both counts index fixed-size tables, so these tests must stay ahead of the loops.
  // Two background points are the least that can give the window a separate first and last point.
  if (n_bac > Max_File_Background) return fail(" => Error: too many background parameters ! ");
  if (n_bac < 2) return fail(" => Error: less than two background points ! ");
  if (n_peak > ps::Max_Table_Points) return fail(" => Error: too many peaks ! ");

  // These three lines precede the six shared ones only in the constant-wavelength variant, which
  // makes nine globals there, in the same order as the labels in Write_CW_PIK_File.
  if (cw) {
    if (!rd.data(line) || !read_value_flag(line, T.Ka2_Ratio, T.Ka2_Ratio_Flag))
      return fail(" => Error at reading Ka2/Ka1 ratio: " + std::string(runtime::Trim_Right(line)));
    if (!rd.data(line) || !read_value_flag(line, T.Asym_SL, T.Asym_SL_Flag))
      return fail(" => Error at reading asymmetry parameter: " + std::string(runtime::Trim_Right(line)));
    if (!rd.data(line) || !read_value_flag(line, T.Asym_DL, T.Asym_DL_Flag))
      return fail(" => Error at reading asymmetry parameter: " + std::string(runtime::Trim_Right(line)));
  }
  // The same six slots serve both variants with different meanings: U, V, W, Z, Eta0, X for
  // constant wavelength, and Global-Alpha, Global-Beta, Sig-2, Sig-1, Sig-0, Eta for time of
  // flight.
  for (int k = 0; k < 6; ++k) {
    if (!rd.data(line) || !read_value_flag(line, T.Profile_Globals[static_cast<std::size_t>(k)],
                                           T.Profile_Global_Flags[static_cast<std::size_t>(k)]))
      return fail(" => Error at reading global parameter: " + std::string(runtime::Trim_Right(line)));
  }
  for (int i = 0; i < n_bac; ++i) {
    auto& p = B.point[static_cast<std::size_t>(i)];
    if (!rd.data(line) ||
        runtime::List_Read_Text(line, {p.x, p.y, T.Background_Flags[static_cast<std::size_t>(i)]}) != runtime::Io_Ok ||
        !finite_all({p.x, p.y}))
      return fail(" => Error at reading background parameter: " + std::string(runtime::Trim_Right(line)));
  }
  // The window is only ever widened to take in the end points: a range of 21 to 34 with background
  // from 20 to 35 becomes 20 to 35, while a wider range stays. Only the first and last points are
  // looked at, so this relies on the file listing them in ascending x.
  auto& W = T.Fitting_Range;
  W.x_lo = std::min(W.x_lo, B.point[0].x);
  W.x_hi = std::max(W.x_hi, B.point[static_cast<std::size_t>(n_bac - 1)].x);
  // The dialogs take the window's heights for the end points when they
  // rebuild the background line.
  W.y_lo = B.point[0].y;
  W.y_hi = B.point[static_cast<std::size_t>(n_bac - 1)].y;
  B.count = n_bac;

  for (int k = 0; k < n_peak; ++k) {
    auto& r = T.record[static_cast<std::size_t>(k)];
    auto& f = r.Flags;
    r.clicked = false;
    int rc;
    if (cw) {
      rc = rd.data(line) ? runtime::List_Read_Text(line, {r.Position, r.Intensity, r.Shift_Width, r.Shift_Eta,
                                                          f[0], f[1], f[2], f[3]})
                         : runtime::Io_End_Of_File;
    } else {
      rc = rd.data(line) ? runtime::List_Read_Text(line, {r.Position, r.Intensity, r.Shift_Width, r.Shift_Alpha,
                                                          r.Shift_Beta, r.Shift_Eta, f[0], f[1], f[2], f[3], f[4],
                                                          f[5]})
                         : runtime::Io_End_Of_File;
    }
    if (rc != runtime::Io_Ok ||
        !finite_all({r.Position, r.Intensity, r.Shift_Width, r.Shift_Alpha, r.Shift_Beta, r.Shift_Eta}))
      return fail(" => Error at reading peak parameter: " + std::string(runtime::Trim_Right(line)));
    // Every peak of a file comes in active, even with all its flags 0; the flags are kept
    // separately in the record.
    r.Active = 1;
    r.width_flag = false;  // the file's intensity is an area, not a clicked top
    r.start_is_area = true;
  }
  // The peak marks follow the job, so that the plot shows its peaks.
  auto& marks = ps::Selected_Peak_List;
  // Done only after every peak line has been read, so a refused file leaves the old marks alone.
  // The background points and their count are already in place when the marks' heights are asked
  // for.
  marks.count = n_peak;
  for (int k = 0; k < n_peak; ++k) {
    const auto& r = T.record[static_cast<std::size_t>(k)];
    auto& mk = marks.peak[static_cast<std::size_t>(k)];
    mk.position = r.Position;
    mk.intensity = r.Intensity;
    mk.background = ps::Background_Line_At(r.Position);
  }
  T.Pik_Loaded = true;
}

namespace {

// stem-XXXX-YYYY: the constant-wavelength peak file's name without ".pik".
std::string cw_pik_stem(std::string_view code) {
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  const float last_x = nb > 0 ? B.point[static_cast<std::size_t>(nb - 1)].x : T.Fitting_Range.x_hi;
  const float scale = last_x <= 180.0f ? 10.0f : 1.0f;
  return Code_Stem(code) + "-" + number_text(truncated(T.Fitting_Range.x_lo * scale)) + "-" +
         number_text(truncated(T.Fitting_Range.x_hi * scale));
}

}  // namespace

// Gives the plain name whether or not such a file exists. After a second fit over the same window
// it still names the first file, not the numbered one.
std::string CW_Pik_File_Name(std::string_view code) { return cw_pik_stem(code) + ".pik"; }

namespace {

// The value v in a field of w characters with d decimals, always with a
// blank before it so that the reader's list-directed read parts the
// fields: the fixed form when it fits and keeps three significant digits
// at least, else the exponent form with w - 8 digits, which the reader
// reads as well (a fixed field would overflow into stars that no reader
// takes back, or round a small value to nothing).
std::string field(float v, int w, int d) {
  const std::string fmt = "(f" + std::to_string(w) + "." + std::to_string(d) + ")";
  std::string t = runtime::Format_Text(fmt, {v});
  // The limit is 10^(2-d): with four decimals, 0.0123 keeps three digits in fixed form, but 0.005
  // lies below 0.01 and is written as 5.000000E-03 in a field of 14. Zero is exempt, since fixed
  // form loses nothing.
  const bool small = v != 0.0f && std::fabs(v) < std::pow(10.0f, 2 - d);
  // A first character other than a blank means the number fills the field and could run into its
  // neighbour. In (f14.4), nine digits before the point take all 14 places, so such a value goes
  // to exponent form.
  if (!small && t.size() == static_cast<std::size_t>(w) && t[0] == ' ' && t.find('*') == std::string::npos)
    return t;
  t = runtime::Format_Text("(es" + std::to_string(w) + "." + std::to_string(std::max(w - 8, 1)) + ")", {v});
  if (t.empty() || t[0] != ' ') t.insert(0, " ");
  return t;
}

// The name `stem`.pik, or stem_NN.pik (01, 02, ...) while that name
// exists: a fit's peak file never takes the place of an earlier one, which
// may be the job the user started from. "" when all 99 names are taken.
std::string free_pik_name(const std::string& stem) {
  std::string name = stem + ".pik";
  // Tries the plain name, then _01 up to _99; k reaches 100 only when _99 exists as well. The name
  // is looked up, not reserved, so two calls with no write between them give the same answer.
  for (int k = 1; runtime::File_Exists(name); ++k) {
    if (k > 99) return "";
    name = stem + "_" + runtime::Format_Text("(i2.2)", {k}) + ".pik";
  }
  return name;
}

}  // namespace

// Background abscissae come from the point list but their heights from the fit vector, which holds
// no abscissae. The layout has to stay in step with Read_PIK_File: same order of items, and a "!"
// in front of each line the reader should pass over.
bool Write_CW_PIK_File(float chi2, std::string_view code, std::string_view title) {
  using runtime::Format_Text;
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  const int np = std::clamp(T.count, 0, ps::Max_Table_Points);
  std::vector<std::string> out;
  out.emplace_back(runtime::Trim_Right(title));
  // Must remain directly below the title and contain "Ang_init", since the reader recognises the
  // variant by it.
  out.emplace_back(
      "! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent");
  // The three zeros stand where the reader takes inte, inst and jobt. The percentage is saved as a
  // whole number, so 12.5 comes back as 13.
  out.push_back(Format_Text("(2f10.4,13i6)", {T.Fitting_Range.x_lo, T.Fitting_Range.x_hi, nb, np,
                                              Fit_Conditions.cycles, 0, 0, 0, Fit_Conditions.weighting,
                                              Fit_Conditions.corr_threshold, Fit_Conditions.constrained ? 1 : 0,
                                              nearest(Fit_Conditions.percent)}));
  // The words after the numbers are for people; the reader asks this line for two values only.
  out.push_back(Format_Text("(2f12.6,a)", {T.Lambda1, T.Lambda2, "  <=  Lambda1 & Lambda2"}));
  out.emplace_back("!  Global Profile Parameters:");
  // Label order is the order of the first nine vector entries and of the reader's items; moving
  // one means moving all three.
  static const char* const labels[CW_Globals] = {
      " <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ", " <= Asymmetry-2(D_L)     &    '  ",
      " <= Parameter  U         &    '  ", " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
      " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ", " <= Parameter  X         &    '  "};
  for (int i = 1; i <= CW_Globals; ++i)
    out.push_back(field(value_at(i), 14, 6) + Format_Text("(4x,i2,5x,a)", {code_at(i), labels[i - 1]}));
  out.emplace_back("!  Background Parameters:");
  out.emplace_back("!     2Theta        Background   Flag ");
  for (int i = 1; i <= nb; ++i)
    out.push_back(field(B.point[static_cast<std::size_t>(i - 1)].x, 14, 4) + field(value_at(CW_Globals + i), 14, 4) +
                  Format_Text("(i6)", {code_at(CW_Globals + i)}));
  out.emplace_back("!  Reflection Parameters:");
  out.emplace_back("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  // First entry after the globals and background heights: 9 + 3 + 1 = 13 for three points.
  // peak_line() advances it from peak to peak.
  int next = CW_Globals + nb + 1;
  for (int k = 0; k < np; ++k) {
    const Peak_Line p = peak_line(T.record[static_cast<std::size_t>(k)], next, false);
    out.push_back(field(p.v[0], 14, 6) + field(p.v[1], 14, 3) + field(p.v[2], 14, 6) + field(p.v[3], 14, 6) +
                  Format_Text("(4i3)", {p.code[0], p.code[1], p.code[2], p.code[3]}));
  }
  // The "!" makes this a remark, so the statistic can follow the last peak without being taken for
  // data.
  out.push_back("!  Chi2 = " + field(chi2, 14, 6));
  const std::string stem = cw_pik_stem(code), name = free_pik_name(stem);
  if (name.empty()) {
    messages::Show_Error("ERROR writing the file: every name " + stem + "_NN.pik is taken");
    return false;
  }
  return Write_Text_File(name, out);
}

// Ask before writing to learn the name Write_CW_PIK_File will use; once that file exists, the same
// call gives the next free one.
std::string CW_New_Pik_File_Name(std::string_view code) { return free_pik_name(cw_pik_stem(code)); }

// The window takes no part in this name, so all time-of-flight fits of one code share a single
// number series.
std::string TOF_Pik_File_Name(std::string_view code) { return free_pik_name(Code_Stem(code)); }

// Differs from the constant-wavelength writer in its heading, which must not contain "Ang_init",
// in having one d coefficient instead of two wavelengths, and in its six globals and six values
// per peak.
bool Write_TOF_PIK_File(float chi2, std::string_view code, std::string_view title) {
  using runtime::Format_Text;
  const auto& T = ps::Peak_Mark_Table;
  const auto& B = ps::Background_Point_List;
  const int nb = std::clamp(T.N_Background, 0, ps::Max_Table_Points);
  const int np = std::clamp(T.count, 0, ps::Max_Table_Points);
  const std::string name = TOF_Pik_File_Name(code);
  if (name.empty()) {
    messages::Show_Error("ERROR writing the file: every name " + Code_Stem(code) + "_NN.pik is taken");
    return false;
  }
  std::vector<std::string> out;
  out.emplace_back(runtime::Trim_Right(title));
  out.emplace_back(
      "!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ");
  out.push_back(Format_Text("(2f15.4,10i6)", {T.Fitting_Range.x_lo, T.Fitting_Range.x_hi, nb, np,
                                              Fit_Conditions.cycles, 0, 0, 0, Fit_Conditions.weighting,
                                              Fit_Conditions.corr_threshold, Fit_Conditions.constrained ? 1 : 0,
                                              nearest(Fit_Conditions.percent)}));
  out.push_back(Format_Text("(f14.6,a)", {T.D2tof, "  <=  d to T.O.F. coefficient"}));
  out.emplace_back("!  Global Profile Parameters:");
  static const char* const labels[TOF_Globals] = {" <= Global-Alpha &  Flag ", " <= Global-Beta  &       ",
                                                  " <= Sig-2        &       ", " <= Sig-1        &       ",
                                                  " <= Sig-0        &       ", " <= Eta          &       "};
  for (int i = 1; i <= TOF_Globals; ++i)
    out.push_back(field(value_at(i), 14, 4) + Format_Text("(4x,i2,5x,a)", {code_at(i), labels[i - 1]}));
  out.emplace_back("!  Background Parameters:");
  out.emplace_back("!       TOF        Background   Flag ");
  for (int i = 1; i <= nb; ++i)
    out.push_back(field(B.point[static_cast<std::size_t>(i - 1)].x, 14, 4) + field(value_at(TOF_Globals + i), 14, 4) +
                  Format_Text("(i6)", {code_at(TOF_Globals + i)}));
  out.emplace_back("!  Reflection Parameters:");
  out.emplace_back(
      "!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags");
  // With six globals and three background points the first peak group starts at entry 10, and each
  // active peak moves it on by six.
  int next = TOF_Globals + nb + 1;
  for (int k = 0; k < np; ++k) {
    const Peak_Line p = peak_line(T.record[static_cast<std::size_t>(k)], next, true);
    std::string line;
    // All six columns have four decimals, so a shift below 0.01 goes out in exponent form and
    // keeps its digits on the way back in.
    for (int q = 0; q < 6; ++q) line += field(p.v[q], 14, 4);
    out.push_back(line + Format_Text("(2x,6i2)", {p.code[0], p.code[1], p.code[2], p.code[3], p.code[4], p.code[5]}));
  }
  out.push_back(Format_Text("(a,g14.6)", {"!  Chi2 = ", chi2}));
  return Write_Text_File(name, out);
}

}  // namespace qv::peak_fitting
