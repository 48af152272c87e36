#include "plotter/datafiles/pattern_opening.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "library/diffraction_patterns/multi_patterns.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "plotter/datafiles/recent_files.h"
#include "plotter/plot_engine/plot_modes.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::datafiles {

namespace ps = plot_state;
namespace dp = diffraction_patterns;

namespace {

constexpr char NUL = '\0';
constexpr char CR = '\r';
constexpr std::string_view Capacity_Message = "The maximum number of profiles has been attained!";

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

std::string module_message() { return trim(dp::Pattern_Error_State.message.view()); }

enum class Admitted { Yes, Refused_By_Check, Failed_Test };

// The line of the file that holds point k of a column file: the k-th line
// that starts with two numbers (after the bank-th line that begins "BANK"
// in an ISIS file); 0 when there is none.
int point_line(const std::string& path, int k, int bank = 0) {
  std::ifstream in(path);
  int line_no = 0, points = 0, banks = 0;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (bank > 0) {
      if (line.compare(0, 4, "BANK") == 0 && ++banks > bank) return 0;
      if (banks < bank) continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    dp::Separators_As_Blanks(line);
    std::istringstream words(line);
    std::string a, b;
    if (!(words >> a >> b)) continue;
    char* end = nullptr;
    std::strtof(a.c_str(), &end);
    if (end == a.c_str() || (*end != '\0' && *end != ',')) continue;
    std::strtof(b.c_str(), &end);
    if (end == b.c_str()) continue;
    if (++points == k) return line_no;
  }
  return 0;
}

// "at point k", with its line when the file is a column file or a bank of
// an ISIS file.
std::string where(const std::string& full, int code, int k, int bank = 0) {
  std::string w = " at point " + std::to_string(k);
  const int line = code == Format_XYSIGMA                ? point_line(full, k)
                   : code == Format_ISIS && bank > 0 ? point_line(full, k, bank)
                                                     : 0;
  if (line > 0) w += " (line " + std::to_string(line) + ")";
  return w;
}

}  // namespace

std::string Point_Fault(const ps::Diffraction_Pattern_Type& p, const std::string& path, int code, int bank) {
  const int npts = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  for (int i = 0; i < npts; ++i)
    if (!std::isfinite(p.x[static_cast<std::size_t>(i)]) || !std::isfinite(p.y[static_cast<std::size_t>(i)]))
      return "a value that is not a number" + where(path, code, i + 1, bank);
  if (!p.has_sigma) return "";
  const std::string what = p.sigma_is_variance ? "a variance" : "a standard deviation";
  for (int i = 0; i < std::min<int>(npts, static_cast<int>(p.sigma.size())); ++i) {
    const float s = p.sigma[static_cast<std::size_t>(i)];
    if (!std::isfinite(s)) return what + " that is not a number" + where(path, code, i + 1, bank);
    if (s < 0.0f) return what + " that is negative" + where(path, code, i + 1, bank);
  }
  return "";
}

namespace {

// A profile that passed the reader: its tests, the info record and the
// x-space check; a profile that is not admitted is dropped from the list.
// `bank` is its bank in an ISIS file (from 1), 0 for a file of one pattern.
Admitted admit(int n, const std::string& name, const std::string& dir, const std::string& full, int code, int bank) {
  auto& p = ps::Profile_Pattern(n);
  std::string why;
  // A single point, and abscissae that do not increase, make no pattern to
  // plot or fit; the reader takes both.
  const int npts = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  if (npts == 1) why = "one point only" + where(full, code, 1);
  if (why.empty() && !Pattern_Is_Usable(p, why)) {
    const bool none = why == "npts<1";
    messages::Show_Error(std::string(bank > 0 && none ? "ERROR in file: " : "ERROR Opening file: ") + name + CR + why);
    ps::nperfiles = n - 1;
    return Admitted::Failed_Test;
  }
  for (int i = 1; i < npts && why.empty(); ++i)
    if (!(p.x[static_cast<std::size_t>(i)] > p.x[static_cast<std::size_t>(i - 1)]))
      why = "the abscissa does not increase" + where(full, code, i + 1);
  if (why.empty()) why = Point_Fault(p, full, code, bank);
  if (!why.empty()) {
    messages::Show_Error("ERROR Opening file: " + name + CR + why);
    ps::nperfiles = n - 1;
    return Admitted::Failed_Test;
  }
  if (p.npts != static_cast<int>(p.x.size())) ps::Trim_Profile_Arrays(p);
  const std::string keyword(Format_Keywords[static_cast<std::size_t>(code - 1)]);
  bool rietv = false;
  if (bank == 0 && n <= 20 && p.has_y_calc) {
    // y_calc(2..10), only the points that exist.
    float sum = 0.0f;
    for (int i = 2; i <= std::min({10, p.npts, static_cast<int>(p.y_calc.size())}); ++i)
      sum += p.y_calc[static_cast<std::size_t>(i - 1)];
    rietv = sum > 0.0001f;
  }
  Set_File_Profile_Info(ps::Profile_Info(n), name, dir, rietv ? "RIETV" : "DATA", keyword);
  if (rietv) ps::Profile_Calc_Shown(n) = true;
  bool failed = true;
  std::string message;
  scattering_variables::Check_New_Profile_XSpace(p, ps::Profile_Info(n), failed, message);
  if (failed) {
    messages::Show_Error(trim(message.substr(0, 200)));
    ps::nperfiles = n - 1;
    return Admitted::Refused_By_Check;
  }
  Add_Recent_File(Whole_File_Name(full));
  plot_engine::Update_Recent_Files_Menu();
  return Admitted::Yes;
}

}  // namespace

Selection Split_Selection(std::string_view text, char sep, std::string_view current_dir) {
  std::string buffer(text.substr(0, std::min<std::size_t>(text.size(), 600)));
  // Trailing blanks and NULs: the kit's form of several files may end in NULs.
  for (;;) {
    const std::size_t end = static_cast<std::size_t>(runtime::Trimmed_Length(buffer));
    buffer.resize(end);
    if (end == 0 || buffer.back() != NUL) break;
    buffer.pop_back();
  }
  Selection s;
  const std::size_t first_nul = buffer.find(NUL);
  if (first_nul != std::string::npos) buffer = buffer.substr(0, first_nul) + sep + buffer.substr(first_nul + 1);
  const std::size_t last_sep = buffer.rfind(sep);
  std::string names;
  if (last_sep != std::string::npos) {
    s.directory = buffer.substr(0, last_sep);
    names = buffer.substr(last_sep + 1);
  } else {
    s.directory = std::string(current_dir);
    names = buffer;
  }
  // The extension of the last name: from the last "." to the NUL after it.
  const std::string list = std::string(1, NUL) + names;
  const std::size_t dot = list.rfind('.');
  if (dot != std::string::npos) {
    std::string e = list.substr(dot);
    e = e.substr(0, e.find(NUL));
    s.extension = text::Upper_Case(e.substr(0, std::min<std::size_t>(e.size(), 10)));
  }
  std::size_t start = 0;
  while (start <= names.size()) {
    const std::size_t end = std::min(names.find(NUL, start), names.size());
    const std::string n = trim(names.substr(start, end - start));
    const std::size_t lead = n.find_first_not_of(' ');
    if (lead != std::string::npos) s.names.push_back(n.substr(lead));
    start = end + 1;
  }
  return s;
}

int Format_From_Extension(std::string_view e) {
  if (e == ".CSV" || e == ".UDF" || e == ".JCP" || e == ".XRDML") return 12;
  if (e == ".XY" || e == ".XYS" || e == ".XYE") return 9;
  if (e == ".UXD") return 8;
  if (e == ".SIM") return 1;
  return 0;
}

namespace {

// Format_XYSIGMA when the first data lines of the file are columns of
// numbers (the rules of Format_From_Contents); with `column_titles`, lines
// of words may stand before the first of them, as the row of column titles
// of a spreadsheet's export, but not a line that opens a section ("["), as
// the header of HighScore's csv export does.
int columns_format(std::string_view path, bool column_titles) {
  std::ifstream in{std::string(path)};
  if (!in) return 0;
  int rows = 0, looked = 0;
  float last_x = 0.0f;
  for (std::string line; rows < 20 && looked < 200 && std::getline(in, line); ++looked) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t lead = line.find_first_not_of(" \t");
    if (lead == std::string::npos || line[lead] == '#' || line[lead] == '!') continue;
    if (column_titles && line[lead] == '[') return 0;
    // The suite's own pattern files begin with the XYDATA keyword line.
    if (!column_titles && rows == 0 && line.compare(lead, 6, "XYDATA") == 0) return Format_XYSIGMA;
    // Two to four numbers separated by blanks, tabs, commas or semicolons, and
    // nothing else.
    dp::Separators_As_Blanks(line);
    std::istringstream words(line);
    std::vector<float> v;
    bool numbers = true;
    for (std::string w; numbers && words >> w;) {
      char* end = nullptr;
      const float f = std::strtof(w.c_str(), &end);
      numbers = end != w.c_str() && *end == '\0' && std::isfinite(f);
      v.push_back(f);
    }
    if (!numbers && column_titles && rows == 0) continue;
    if (!numbers || v.size() < 2 || v.size() > 4 || (rows > 0 && !(v[0] > last_x))) return 0;
    last_x = v[0];
    ++rows;
  }
  return rows >= 3 ? Format_XYSIGMA : 0;
}

}  // namespace

int Format_From_Contents(std::string_view path) { return columns_format(path, false); }

bool Lines_End_In_CR_Alone(std::string_view path) {
  std::ifstream in{std::string(path), std::ios::binary};
  std::string head(65536, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<std::size_t>(in.gcount()));
  return head.find('\n') == std::string::npos && head.find('\r') != std::string::npos;
}

bool Csv_Holds_Columns(std::string_view path) { return columns_format(path, true) == Format_XYSIGMA; }

bool Ask_Format(int& format_code, int preselect, bool* ok_without_format) {
  if (ok_without_format != nullptr) *ok_without_format = false;
  if (!guikit::dialog_load(Dialog_Format)) return false;
  if (preselect >= 1 && preselect <= 14) guikit::field_put_radio(Radio_First_Format + preselect - 1);
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  int position = 0;
  guikit::field_get_radio(Radio_First_Format, position);
  const bool pressed_ok = guikit::dialog_exit_button() == guikit::Button_Ok;
  const bool ok = pressed_ok && position >= 1 && position <= 14;
  guikit::dialog_unload();
  if (ok) format_code = position;
  if (ok_without_format != nullptr) *ok_without_format = pressed_ok && !ok;
  return ok;
}

bool Pattern_Is_Usable(const ps::Diffraction_Pattern_Type& p, std::string& why) {
  if (!(p.xmin < p.xmax)) why = "xmin value >= xmax value";
  else if (p.npts <= 0 || static_cast<int>(p.x.size()) < p.npts || static_cast<int>(p.y.size()) < p.npts)
    why = "npts<1";
  else if (!(p.x[0] < p.x[static_cast<std::size_t>(p.npts - 1)])) why = "x(1)>=x(npts)";
  else return true;
  return false;
}

void Set_File_Profile_Info(ps::Profile_Info_Type& info, std::string_view file, std::string_view dir,
                           std::string_view origin, std::string_view description) {
  ps::Reset_Profile_Info(info);
  info.profile_file = file;
  info.profile_dir = dir;
  info.origin = origin;
  info.description = description;
  info.has_refl_code = info.has_refl_phase = info.has_refl_pos = info.has_refl_label = true;
}

void Open_Pattern_Files(std::string_view name) {
  const char sep = ps::Plotter_Configuration.Dir_Sep;
  const int at_entry = ps::nperfiles;
  std::string text(name);
  if (runtime::Trimmed_Length(text) == 0) {
    guikit::File_Selection chosen;
    if (!guikit::choose_files(0,
                              "Input Data File |*.dat;*.xy;*.xys;*.xye;*.gr;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;"
                              "*.gsa;*.gss;*.sim|",
                              "Select data files to open", "", chosen))
      return;
    text = guikit::selection_text(chosen);
  }
  Selection s = Split_Selection(text, sep, os::current_directory());
  // A name with no file is reported before anything is asked of the user.
  std::erase_if(s.names, [&](const std::string& file) {
    const std::string full = trim(s.directory) + sep + file;
    if (os::file_info(full).exists) return false;
    messages::Show_Error("The file " + full + " does not exist: it is not opened");
    return true;
  });
  if (s.names.empty()) return;
  const int code = Format_From_Extension(s.extension);
  const std::string last_name = trim(s.directory) + sep + s.names.back();
  if (code != 0) {
    Format_Code = code;
  } else {
    const int guessed = Format_From_Contents(last_name);
    bool ok_without_format = false;
    if (!Ask_Format(Format_Code, guessed, &ok_without_format)) {
      // OK with no format chosen: said, naming the file, not passed over.
      if (ok_without_format)
        messages::Show_Error("No format was chosen for the file " + last_name + ": it is not opened" + CR +
                             (guessed == 0 ? "Its contents match none of the formats the plotter recognises by itself; "
                                             "choose the one it is written in"
                                           : "Choose the format it is written in"));
      return;
    }
  }
  const std::string dir = trim(s.directory);

  for (auto it = s.names.rbegin(); it != s.names.rend(); ++it) {
    const std::string& file = *it;
    const std::string full = dir + sep + file;
    if (ps::nperfiles + 1 > ps::Max_Profiles) {
      messages::Show_Error(Capacity_Message);
      break;
    }
    // A .csv of columns alone, as spreadsheets and plotting programs export
    // a pattern, is read as the columns it holds, file by file; HighScore's
    // export opens with its header's sections.
    if (s.extension == ".CSV") Format_Code = Csv_Holds_Columns(full) ? Format_XYSIGMA : Format_PANALYTICAL;
    const std::string keyword(Format_Keywords[static_cast<std::size_t>(Format_Code - 1)]);
    if (Format_Code != Format_ISIS) {
      const int n = ++ps::nperfiles;
      ps::Profile_Pattern(n) = ps::Diffraction_Pattern_Type{};
      dp::Read_Pattern_File(full, ps::Profile_Pattern(n), keyword);
      if (dp::Pattern_Error_State.flag) {
        std::string hint;
        if (Format_Code != Format_XYSIGMA && Format_From_Contents(full) == Format_XYSIGMA)
          hint = std::string(1, CR) + "The file holds columns of x and y: it reads as \"XYSIGMA (Inst. 10)\"";
        else if (Lines_End_In_CR_Alone(full))
          hint = std::string(1, CR) +
                 "Its lines end in a carriage return alone (CR, as old Macintosh programs wrote them), which "
                 "reads as one line: save it with the line ends LF or CR LF";
        messages::Show_Error("ERROR in file: " + file + CR + module_message() + hint);
        ps::nperfiles = n - 1;
        return;
      }
      // A failed test ends the opening; a refusal of the check drops the
      // profile alone.
      if (admit(n, file, dir, full, Format_Code, 0) == Admitted::Failed_Test) return;
      continue;
    }
    // Banks of an ISIS file: each bank tests the capacity.
    std::array<ps::Diffraction_Pattern_Type, 7> banks{};
    int nbanks = 7;
    dp::Read_Multi_Patterns(full, banks, nbanks, "ISIS");
    if (dp::Pattern_Error_State.flag) {
      messages::Show_Error("ERROR in file: " + file + CR + module_message());
      continue;
    }
    bool full_list = false;
    for (int i = 0; i < std::clamp(nbanks, 0, 7); ++i) {
      if (ps::nperfiles + 1 > ps::Max_Profiles) {
        messages::Show_Error(Capacity_Message);
        full_list = true;
        break;
      }
      const int n = ++ps::nperfiles;
      ps::Profile_Pattern(n) = std::move(banks[static_cast<std::size_t>(i)]);
      ps::Profile_Pattern(n).file_name = file;
      admit(n, file, dir, full, Format_Code, i + 1);
    }
    if (full_list) break;
  }
  if (ps::nperfiles > 0)
    dp::Set_Pattern_Arrays_Mode(ps::Profile_Pattern(ps::nperfiles), ps::nperfiles <= 20 ? "RIETV" : "DATA");
  ps::Uniform_Profiles = at_entry == 0 && ps::nperfiles >= 2;
}

}  // namespace qv::datafiles
