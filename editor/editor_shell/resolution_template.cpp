/*
 * Turns an IRF_Template into the text of an instrument resolution file and back. Writing puts the
 * tagged first line first, then the blocks that the resolution kind allows, and replaces the file
 * on disk in one step. Reading splits the text, sends each line to the branch for its keyword and
 * treats whatever has no known keyword as plain numbers. Keyword blocks carry an _on flag that the
 * reader sets and the writer tests, while the numeric rows go by their counts. The resolution kind
 * has to be in the template before the lines are read, because it decides how many values D2TOF
 * takes.
 */
#include "editor/editor_shell/resolution_template.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "editor/editor_settings/file_replace.h"
#include "library/core/views.h"
#include "library/messages/message_windows.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_shell {

namespace {

// Indexed by list position minus 1, and holds each profile number from 0 to 12 exactly once, so
// the two lookups below are inverses: position 5 gives profile 8, and profile 8 gives position 5.
constexpr int Profiles[13] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};

std::string f(std::string_view fmt, float v) { return runtime::Format_Text(fmt, {v}); }
std::string i4(int v) { return runtime::Format_Text("(i4)", {v}); }

// No separator is added between the numbers: the fixed width in `fmt` makes the columns, so three
// values under (f12.4) take 36 characters.
std::string values(std::string_view fmt, const float* v, int n) {
  std::string s;
  for (int k = 0; k < n; ++k) s += f(fmt, v[k]);
  return s;
}

std::string rtrim(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.remove_suffix(1);
  return std::string(s);
}

std::string upper(std::string_view s) {
  std::string u(s);
  // toupper is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char first.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// A newline ends a line rather than starting a new one, so "a\nb\n" gives two lines and an empty
// text gives none. Blank lines in between are kept as empty strings, and a carriage return before
// the newline is dropped.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t e = text.find('\n', at);
    if (e == std::string_view::npos) e = text.size();
    std::string l(text.substr(at, e - at));
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(std::move(l));
    at = e + 1;
  }
  return lines;
}

// `n` free-format reals from `text`; false unless all of them read as
// finite numbers.
bool read_reals(std::string_view text, float* v, int n) {
  // Values are read into a local array and copied out only when all are good, so a failed read
  // leaves `v` as it was. `n` may be 1 to 4, the size of this array.
  float r[4] = {};
  int code = runtime::Io_Ok;
  switch (n) {
    case 1: code = runtime::List_Read_Text(text, {r[0]}); break;
    case 2: code = runtime::List_Read_Text(text, {r[0], r[1]}); break;
    case 3: code = runtime::List_Read_Text(text, {r[0], r[1], r[2]}); break;
    default: code = runtime::List_Read_Text(text, {r[0], r[1], r[2], r[3]}); break;
  }
  if (code != runtime::Io_Ok) return false;
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(r[k])) return false;
  std::copy(r, r + n, v);
  return true;
}

// The first free-format word of `text`, upper-cased; false when none.
bool read_word(std::string_view text, std::string& word) {
  std::string w;
  if (runtime::List_Read_Text(text, {w}) != runtime::Io_Ok) return false;
  w = rtrim(w);
  if (w.empty()) return false;
  word = upper(w);
  return true;
}

// Columns count from 1, as in the file: column 5 of "JOBT NEUT" gives " NEUT". A line that ends
// before the column gives an empty view.
std::string_view from_column(std::string_view line, std::size_t column) {
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view();
}

// Lines without a keyword are told apart only by how many numbers they hold: 1 is the point count,
// 3 a row of the half-width table, 6 a U-V-W row. Any other count is ignored, and rows beyond the
// array limits are dropped.
void number_line(std::string_view line, IRF_Template& t) {
  float v[10] = {};
  int iv[10] = {};
  int n = 0;
  text::GETNUM(line, lib::Vector_View<float>(v), lib::Vector_View<int>(iv), n);
  // The error flag is shared by the text routines, so it is copied and then reset before any
  // return; otherwise a later call could see this line's error.
  const bool bad = text::Text_Error_State.flag;
  text::Reset_Text_Error();
  if (bad) return;
  for (int k = 0; k < n; ++k)
    if (!std::isfinite(v[k])) return;
  if (n == 1) {
    t.points = std::clamp(iv[0], 0, Max_IRF_Points);
  } else if (n == 3) {
    if (t.table_rows < Max_IRF_Points) {
      std::copy(v, v + 3, t.table[t.table_rows]);
      ++t.table_rows;
    }
  } else if (n == 6) {
    if (t.uvw_rows < Max_IRF_Rows) {
      std::copy(v, v + 6, t.uvw[t.uvw_rows]);
      ++t.uvw_rows;
    }
  }
}

// `key` is the upper-cased start of the line, at most five characters, while `line` keeps its own
// case. Each branch sets its _on flag only when its values could be read, so a damaged line counts
// as absent and the fields keep their defaults.
void keyword_line(const std::string& key, std::string_view line, IRF_Template& t) {
  const std::string_view after4 = from_column(line, 5), after5 = from_column(line, 6);
  std::string word;
  if (key == "JOBT") {
    if (!read_word(after4, word)) return;
    const char* kinds[] = {"XR", "CRX", "NEUT", "NEUC", "TOF", "TOFC"};
    // An unknown word leaves 0 here with jobt_on still set; the writer then prints the JOBT
    // heading without a JOBT line.
    t.jobt = 0;
    for (int k = 0; k < 6; ++k)
      if (word == kinds[k]) t.jobt = k + 1;
    if (word == "XRC") t.jobt = 2;  // as templates wrote it before
    t.jobt_on = true;
  } else if (key == "PROF") {
    // All four values must read and the shapes be finite before anything is stored, so the profile
    // number and its shapes always come from the same line.
    int p = 0;
    float s[3] = {};
    if (runtime::List_Read_Text(after4, {p, s[0], s[1], s[2]}) != runtime::Io_Ok) return;
    if (!std::isfinite(s[0]) || !std::isfinite(s[1]) || !std::isfinite(s[2])) return;
    t.profile = p;
    std::copy(s, s + 3, t.shape);
    t.prof_on = true;
  } else if (key == "THRG" || key == "TOFRG") {
    // Both keywords fill the same range; only the column where the values start differs, as TOFRG
    // is one letter longer.
    if (read_reals(key == "THRG" ? after4 : after5, t.range, 3)) t.range_on = true;
  } else if (key == "WAVE") {
    if (read_reals(after4, t.wave, 3)) t.wave_on = true;
  } else if (key == "GEOM") {
    if (!read_word(after4, word)) return;
    t.geom_on = true;
    t.geometry = 0;
    t.geom_value = 0.0f;
    // Column where the number after the geometry word starts; 0 means that the word takes none.
    // "GEOM SYNC " is ten characters, so its value starts in column 11, and "GEOM PSD " puts it in
    // column 10. If the number is missing the geometry is kept with value 0.
    std::size_t value_column = 0;
    if (word == "BRAG") t.geometry = 1;
    else if (word == "DEBY") t.geometry = 2;
    else if (word == "SYNC") t.geometry = 3, value_column = 11;
    else if (word.rfind("PSD", 0) == 0) t.geometry = 4, value_column = 10;
    else if (word == "TRMB") t.geometry = 5;
    else if (word == "TRMF") t.geometry = 6, value_column = 11;
    if (value_column > 0) {
      float g = 0.0f;
      if (read_reals(from_column(line, value_column), &g, 1)) t.geom_value = g;
    }
  } else if (key == "CTHM") {
    if (read_reals(after4, &t.cthm, 1)) t.cthm_on = true;
  } else if (key == "RKK") {
    if (read_reals(from_column(line, 4), &t.rkk, 1)) t.rkk_on = true;
  } else if (key == "ASYM") {
    if (read_reals(after4, t.asym, 2)) t.asym_on = true;
  } else if (key == "D2TOF") {
    // Resolution kind 5 has two values here and the others one, matching what the writer prints.
    if (read_reals(after5, t.d2tof, t.ireso == 5 ? 2 : 1)) t.d2tof_on = true;
  } else if (key == "TWOTH") {
    if (read_reals(after5, &t.twoth, 1)) t.twoth_on = true;
  } else if (key == "D2TOT") {
    if (read_reals(after5, t.d2tot, 4)) t.d2tot_on = true;
  } else if (key == "ALFBE") {
    if (read_reals(after5, t.alfbe, 4)) t.alfbe_on = true;
  } else if (key == "ALFBT") {
    if (read_reals(after5, t.alfbt, 4)) t.alfbt_on = true;
  } else if (key == "SIGMA") {
    if (read_reals(after5, t.sigma, 3)) t.sigma_on = true;
  } else if (key == "GAMMA") {
    if (read_reals(after5, t.gamma, 3)) t.gamma_on = true;
  } else {
    number_line(line, t);
  }
}

// Kind 4, the table of half-widths, belongs to neither of these groups, so the writer gives it a
// branch of its own and prints no JOBT for it.
bool is_constant_wavelength(int ireso) { return ireso == -1 || (ireso >= 1 && ireso <= 3); }
bool is_time_of_flight(int ireso) { return ireso == 5 || ireso == 6; }

}  // namespace

int Profile_Of_List_Position(int position) { return position >= 1 && position <= 13 ? Profiles[position - 1] : 0; }

int List_Position_Of_Profile(int profile) {
  for (int k = 0; k < 13; ++k)
    if (Profiles[k] == profile) return k + 1;
  return 0;
}

std::string Resolution_First_Line(std::string_view title, int ireso) {
  // The title is cut to 150 characters before the tag is looked for, and everything from "ireso"
  // onwards is dropped, so writing a template that was just read does not add a second tag.
  std::string head = rtrim(title.substr(0, std::min(title.size(), IRF_Title_Length)));
  const std::size_t tag = head.find("ireso");
  if (tag != std::string::npos) head = rtrim(std::string_view(head).substr(0, tag));
  const std::string number = i4(ireso);
  // The 7 is the length of " ireso ". With a four-character number the title keeps 150 - 11 = 139
  // characters.
  const std::size_t room = IRF_Title_Length - (7 + number.size());
  if (head.size() > room) head = rtrim(std::string_view(head).substr(0, room));
  return head.empty() ? "ireso " + number : head + " ireso " + number;
}

bool Resolution_Template_Text(const IRF_Template& t, std::string& text, std::string& why) {
  // `why` is set only on refusal, and `text` only on success. A kind outside -1 and 1 to 6 gives
  // just the first line.
  const int ir = t.ireso;
  if (t.jobt_on && ((is_constant_wavelength(ir) && (t.jobt == 5 || t.jobt == 6)) ||
                    (is_time_of_flight(ir) && t.jobt >= 1 && t.jobt <= 4))) {
    why = "JOBT and IRESO are incompatibles!";
    return false;
  }
  std::ostringstream o;
  o << Resolution_First_Line(t.title, ir) << "\n";
  if (is_constant_wavelength(ir) || is_time_of_flight(ir)) {
    if (t.jobt_on) {
      o << "!       JOBT\n";
      // The X-ray calculation is "CRX", the word both resolution readers take
      // for Job 2 ("XRC" would read as "XR", a refinement).
      const char* kinds[] = {"XR", "CRX", "NEUT", "NEUC", "TOF", "TOFC"};
      if (t.jobt >= 1 && t.jobt <= 6) o << "JOBT " << kinds[t.jobt - 1] << "\n";
    }
  }
  if (is_constant_wavelength(ir)) {
    if (t.prof_on) {
      const float zero[3] = {};
      o << "!      Profile      Shape_1     Shape_2     Shape_3\n";
      // Profile 7 is written with three zero shapes, whatever the template holds.
      o << "PROF " << runtime::Format_Text("(i6)", {t.profile}) << "   "
        << values("(f12.4)", t.profile == 7 ? zero : t.shape, 3) << "\n";
    }
    if (t.wave_on) o << "!         Lambda_1    Lambda_2    Ratio\nWAVE " << values("(f12.4)", t.wave, 3) << "\n";
    if (t.geom_on) {
      o << "!   Geometry Type\n";
      switch (t.geometry) {
        case 1: o << "GEOM BRAG\n"; break;
        case 2: o << "GEOM DEBY\n"; break;
        case 3: o << "GEOM SYNC " << f("(f12.4)", t.geom_value) << "\n"; break;
        case 4: o << "GEOM PSD " << f("(f12.4)", t.geom_value) << "\n"; break;
        case 5: o << "GEOM TRMB\n"; break;
        case 6: o << "GEOM TRMF " << f("(f12.4)", t.geom_value) << "\n"; break;
        default: break;
      }
    }
    if (t.range_on) o << "!         Th_min       Step        Th_max\nTHRG " << values("(f12.4)", t.range, 3) << "\n";
    if (t.cthm_on) o << "!       Cos(TwoThetaMonochromator)^2\nCTHM " << f("(f12.4)", t.cthm) << "\n";
    if (t.rkk_on) o << "!     Polarization factor\nRKK " << f("(f12.4)", t.rkk) << "\n";
    if (t.asym_on) o << "!         S_L         S_D\nASYM " << values("(f12.4)", t.asym, 2) << "\n";
    // The count is a plain public field, so it is clamped before it is used to index the rows.
    const int rows = std::clamp(t.uvw_rows, 0, Max_IRF_Rows);
    if (rows > 0) {
      o << (ir == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst\n"
                     : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst\n");
      for (int r = 0; r < rows; ++r) o << values("(f12.5)", t.uvw[r], 6) << "\n";
    }
  } else if (ir == 4) {
    // The point count, not table_rows, decides how many rows are written; rows that were never
    // filled come out as zeros, the array's initial value.
    const int points = std::clamp(t.points, 0, Max_IRF_Points);
    // The column heading goes before the count: the refinement program's
    // reader takes every line after the count as numbers of the rows.
    o << "!   Points\n!     2-Theta     Gaussian-HW   Lorentzian-HW\n" << i4(points) << "\n";
    for (int p = 0; p < points; ++p)
      o << f("(f15.4)", t.table[p][0]) << f("(f15.6)", t.table[p][1]) << f("(f15.6)", t.table[p][2]) << "\n";
  } else if (is_time_of_flight(ir)) {
    if (t.twoth_on) o << "!     TwoThetaBank\nTWOTH " << f("(f14.5)", t.twoth) << "\n";
    if (t.range_on) o << "!         Tof_min       Step        Tof_max\nTOFRG " << values("(f12.4)", t.range, 3) << "\n";
    if (t.d2tof_on) {
      if (ir == 5) o << "!      Dtt1_i         Dtt2_i\nD2TOF " << values("(f14.5)", t.d2tof, 2) << "\n";
      else o << "!      Dtt1_i\nD2TOF " << f("(f14.5)", t.d2tof[0]) << "\n";
    }
    if (t.sigma_on) o << "!      Sig2_i        Sig1_i        Sig0_i\nSIGMA " << values("(f14.5)", t.sigma, 3) << "\n";
    if (t.gamma_on)
      o << "!      Gamma2_i      Gamma1_i      Gamma0_i\nGAMMA " << values("(f14.5)", t.gamma, 3) << "\n";
    if (t.d2tot_on)
      o << "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i\nD2TOT " << values("(f14.5)", t.d2tot, 4)
        << "\n";
    if (t.alfbe_on)
      o << "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i\nALFBE " << values("(f14.5)", t.alfbe, 4)
        << "\n";
    if (t.alfbt_on)
      o << "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i\nALFBT " << values("(f14.5)", t.alfbt, 4)
        << "\n";
  }
  text = o.str();
  return true;
}

bool Write_Resolution_Template(std::string_view name, const IRF_Template& t) {
  std::string body, why;
  // The text is built first, so a refused template never touches the file. Either step leaves its
  // reason in `why`, which the one message box shows.
  if (!Resolution_Template_Text(t, body, why) ||
      !editor_settings::Replace_File_Contents(std::string(name) + ".irf", body, why)) {
    messages::Show_Error(why);
    return false;
  }
  return true;
}

bool Parse_Resolution_Template(std::string_view text, int ireso, IRF_Template& t) {
  const std::vector<std::string> lines = split_lines(text);
  if (lines.empty()) return false;
  // Filled apart from `t` and assigned at the end, so nothing from an earlier template survives in
  // fields that this file does not give.
  IRF_Template r;
  r.ireso = ireso;
  // The title keeps any ireso tag it has; the resolution kind is taken from the argument, not from
  // this line.
  r.title = rtrim(std::string_view(lines[0]).substr(0, std::min(lines[0].size(), IRF_Title_Length)));
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // An empty line stops at the first test, so line[0] is read only when there is a character.
    // Comment marks count only in the first column.
    if (line.find_first_not_of(' ') == std::string::npos || line[0] == '!' || line[0] == '#') continue;
    // Five characters are enough for the longest keyword. "RKK 0.5" gives "RKK 0" and is then cut
    // at the blank to "RKK"; a line starting with a blank gives an empty key and is read as
    // numbers.
    std::string key = line.substr(0, std::min<std::size_t>(5, line.size()));
    const std::size_t blank = key.find(' ');
    if (blank != std::string::npos) key.resize(blank);
    keyword_line(upper(key), line, r);
  }
  t = r;
  return true;
}

bool Read_Resolution_Template(std::string_view name, int ireso, IRF_Template& t) {
  const std::string file = std::string(name) + ".irf";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    messages::Show_Error("The resolution file " + file + " does not exist or cannot be read");
    return false;
  }
  std::ostringstream all;
  all << in.rdbuf();
  // An empty file opens well but yields no lines, so it is reported here.
  if (!Parse_Resolution_Template(all.str(), ireso, t)) {
    messages::Show_Error("Error reading IRF File! ");
    return false;
  }
  return true;
}

int IRF_Resolution_Of_Line(std::string_view line) {
  // Only the first 150 characters count, the same limit that the writer keeps to.
  line = line.substr(0, std::min(line.size(), IRF_Title_Length));
  const std::size_t at = line.find("ireso");
  if (at == std::string_view::npos) return 0;
  std::string rest(line.substr(at));
  // Removes the tag itself, so that "ireso    5" leaves just the number. Exactly one number must
  // follow; none, several or an unreadable one give 0.
  text::Cut_First_Word(rest);
  float v[10] = {};
  int iv[10] = {};
  int n = 0;
  text::GETNUM(rest, lib::Vector_View<float>(v), lib::Vector_View<int>(iv), n);
  const bool bad = text::Text_Error_State.flag;
  text::Reset_Text_Error();
  return !bad && n == 1 ? iv[0] : 0;
}

int Get_IRF_Resolution_Type(std::string_view file) {
  std::ifstream in(std::string(file), std::ios::binary);
  if (!in) {
    messages::Show_Error("The resolution file " + std::string(file) + " does not exist or cannot be read");
    return 0;
  }
  std::string line;
  if (!std::getline(in, line)) return 0;
  // The file is opened in binary mode, so a carriage return stays at the end of the line and is
  // removed by hand.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return IRF_Resolution_Of_Line(line);
}

}  // namespace qv::editor_shell
