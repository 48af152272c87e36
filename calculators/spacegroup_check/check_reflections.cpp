// The reflection files (SHELX, free format, the CIF reflection loop in one
// or two lines, powder integrated intensities), the CIF item readers and the
// pre-fill of dialog 102 from a browsed file.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "library/atoms/atom_records.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/settings_table.h"
#include "library/structure/cell.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::spacegroup_check {

namespace {

std::string left_adjusted(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

bool finite(float x) { return std::isfinite(x); }

// A record source over lines from `next` on.
runtime::Record_Source source_of(const std::vector<std::string>& lines, std::size_t& next) {
  // The closure holds references to both arguments, so the lines and the counter must outlive it.
  // Each call hands over one line and advances the caller's counter; a list read that lacks values
  // can therefore go on into the following line.
  return [&lines, &next](std::string& record) {
    if (next >= lines.size()) return runtime::Io_End_Of_File;
    record = lines[next++];
    return runtime::Io_Ok;
  };
}

// Strips enclosing single quotes of a left-adjusted value.
std::string unquoted(std::string v) {
  // Trailing blanks go first, so that the closing quote is the last character. A single quote mark
  // alone is shorter than two characters and stays as it is.
  v = trimmed(v);
  if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') v = v.substr(1, v.size() - 2);
  return v;
}

// Rows count from 1 and element 0 stays unused, so a table of capacity 100 holds rows 1 to 99. The
// count t.n is set to the row just written, which means rows must be stored in ascending order
// without gaps. The maximum starts at 0 after allocate, so negative intensities never change it.
bool store(int row, int h, int k, int l, float in, float sg) {
  auto& t = Check_Reflection_Table;
  if (row >= t.capacity) return false;
  const auto r = static_cast<std::size_t>(row);
  t.h[r] = h;
  t.k[r] = k;
  t.l[r] = l;
  t.intensity[r] = in;
  t.sigma[r] = sg;
  if (in > t.max_intensity) t.max_intensity = in;
  t.n = row;
  return true;
}

// Takes h, k and l from columns 1-12, the intensity from 13-20 and sigma from 21-28. The first
// line that cannot be read, or that holds a value that is not finite, ends the list without a
// message; the rows before it remain.
void read_fixed(const std::vector<std::string>& lines, std::size_t start) {
  std::size_t i = start;
  int row = 0;
  while (i < lines.size()) {
    int h = 0, k = 0, l = 0;
    float in = 0, sg = 0;
    if (runtime::Read_Internal(lines[i++], "(3i4,2f8.2)", {h, k, l, in, sg}) != runtime::Io_Ok) break;
    if (!finite(in) || !finite(sg)) break;
    if (!store(row + 1, h, k, l, in, sg)) break;
    ++row;
  }
}

// Values are separated by list-directed rules instead of columns, and one reflection may spread
// over several lines. Reading ends quietly at the end of the lines or at the first bad record.
void read_free(const std::vector<std::string>& lines) {
  std::size_t next = 0;
  const auto src = source_of(lines, next);
  int row = 0;
  for (;;) {
    int h = 0, k = 0, l = 0;
    float in = 0, sg = 0;
    if (runtime::List_Read(src, {h, k, l, in, sg}) != runtime::Io_Ok) break;
    if (!finite(in) || !finite(sg)) break;
    if (!store(row + 1, h, k, l, in, sg)) break;
    ++row;
  }
}

void read_cif(const std::vector<std::string>& lines) {
  bool two_line = false;
  // Without a reflection loop the index equals the number of lines, so the loop below does not run
  // and the table stays empty.
  std::size_t i = static_cast<std::size_t>(Locate_Cif_Reflection_Loop(lines, two_line));
  // The columns are the same in both forms: indices in 1-4, 5-9 and 10-14, then two fields of
  // nine. The decimals matter for a number written without a point, where Fortran's f9.2 takes the
  // last two digits as decimals and f9.5 the last five.
  const char* fmt = two_line ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
  int row = 0;
  while (i < lines.size()) {
    int h = 0, k = 0, l = 0;
    float in = 0, sg = 0;
    if (runtime::Read_Internal(lines[i++], fmt, {h, k, l, in, sg}) != runtime::Io_Ok) break;
    if (two_line) {
      if (i >= lines.size()) break;  // the second line is missing: not counted
      ++i;
    }
    // The reflection 0 0 0 ends the list and is tested before store, so it is not counted.
    if (h == 0 && k == 0 && l == 0) break;
    if (!finite(in) || !finite(sg)) break;
    if (!store(row + 1, h, k, l, in, sg)) break;
    ++row;
  }
}

// False when the run ends.
bool read_powder(const std::vector<std::string>& lines, const std::string& name) {
  // The first line is the title, the next record the number of reflections, and the records after
  // it the reflections. Only a missing or too small count stops the run; a bad reflection record
  // merely ends the table at the row before it.
  auto& s = Check_Settings;
  auto& t = Check_Reflection_Table;
  if (lines.empty()) {
    messages::Show_Error("Error reading the number of reflections in file " + name);
    return false;
  }
  s.title = cut(lines[0], 80);
  // Starts at the second line, as the title has been taken from the first.
  std::size_t next = 1;
  const auto src = source_of(lines, next);
  int n = 0;
  if (runtime::List_Read(src, {n}) != runtime::Io_Ok) {
    messages::Show_Error("Error reading the number of reflections in file " + name);
    return false;
  }
  if (n < 5) {
    messages::Show_Error("The number of reflections read " + runtime::Format_Text("(i2)", {n}) + " is too low!");
    return false;
  }
  t.n = 0;
  for (int e = 1; e <= n; ++e) {
    // Bounds the loop by the allocated rows, since the count in the file may be larger than the
    // number of records that follow.
    if (e >= t.capacity) break;  // no more records than lines
    const auto r = static_cast<std::size_t>(e);
    int m = 0;
    // Reads straight into row e. If the read fails, part of the row may be filled, but t.n still
    // stands at e - 1 and the row does not count. The fourth value is read to keep the others in
    // step and is then dropped.
    const int io = runtime::List_Read(src, {t.h[r], t.k[r], t.l[r], m, t.intensity[r], t.sigma[r],
                                            t.two_theta[r], t.fwhm[r]});
    const bool ok = io == runtime::Io_Ok && finite(t.intensity[r]) && finite(t.sigma[r]) &&
                    finite(t.two_theta[r]) && finite(t.fwhm[r]);
    // Taken before the row is accepted, so the row that ends the loop can still raise the maximum.
    if (finite(t.intensity[r]) && t.intensity[r] > t.max_intensity) t.max_intensity = t.intensity[r];
    if (!ok) break;
    // The limit is widened by the peak width: with a maximum angle of 40, a factor of 2 and a
    // width of 0.5, a peak at 41.0 is kept and one at 41.2 ends the reading. Later rows are not
    // looked at, which relies on ascending angles.
    if (t.two_theta[r] > s.max_angle + s.fwhm_factor * t.fwhm[r]) break;
    t.n = e;
  }
  return true;
}

}  // namespace

// One row per line plus the unused row 0, and at least 100: 10 lines give 100 rows, 250 lines give
// 251.
int Table_Capacity(int lines) { return std::max(lines + 1, 100); }

// Resets every column to zero as well as sizing it, so nothing from a former file remains. All
// columns get the same length, which lets capacity stand as the bound for each of them.
void Check_Reflection_Table_Type::allocate(int rows) {
  capacity = rows;
  n = 0;
  max_intensity = 0.0f;
  const auto z = static_cast<std::size_t>(rows);
  h.assign(z, 0);
  k.assign(z, 0);
  l.assign(z, 0);
  intensity.assign(z, 0.0f);
  sigma.assign(z, 0.0f);
  two_theta.assign(z, 0.0f);
  fwhm.assign(z, 0.0f);
  good.assign(z, 0);
}

// Assigning a fresh object gives the storage of the columns back, which clearing the vectors would
// not do.
void Check_Reflection_Table_Type::free() { *this = Check_Reflection_Table_Type{}; }

// Opened in binary mode and stripped of a trailing carriage return, so files with either kind of
// line end give the same lines. An empty file succeeds with no lines. The lines are cleared first,
// so a failure never leaves those of an earlier file.
bool Read_Text_Lines(const std::string& path, std::vector<std::string>& lines) {
  lines.clear();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  // Reaching the end of the file sets the eof and fail bits in the normal course; only bad tells
  // of a real read error.
  return !in.bad();
}

// Completes the file name, sizes the table by the number of lines, creates the output file and
// then picks the reader. The fixed, free and CIF readers report nothing, so true does not mean
// that reflections were found; t.n tells how many there are.
bool Read_Check_Reflections() {
  auto& s = Check_Settings;
  // Changes the setting itself: "quartz" becomes "quartz.hkl", while a name with a dot anywhere is
  // left alone.
  if (!s.cif_file && s.reflection_file.find('.') == std::string::npos) s.reflection_file += ".hkl";
  const std::string name = trimmed(s.reflection_file);
  std::vector<std::string> lines;
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec) || !Read_Text_Lines(name, lines)) {
    messages::Show_Error("Sorry, not found the reflection file " + name);
    return false;
  }
  Check_Reflection_Table.allocate(Table_Capacity(static_cast<int>(lines.size())));
  if (!Create_Output_File()) return false;
  // Powder data goes before the format code, which is then not consulted.
  if (s.powder) return read_powder(lines, name);
  if (s.format_code == 0) read_fixed(lines, 0);
  else if (s.format_code == 1) read_free(lines);
  else read_cif(lines);
  return true;
}

// Returns the zero-based index of the first line after the loop's tags: with the sigma tag at
// index 40 and two more tags at 41 and 42, the result is 43. Tags must start in the first column.
// If the sigma tag does not occur, the result is the number of lines.
int Locate_Cif_Reflection_Loop(const std::vector<std::string>& lines, bool& two_line) {
  two_line = false;
  std::size_t count = 0;
  bool found = false;
  for (; count < lines.size();) {
    const std::string l = cut(lines[count], 128);
    ++count;
    if (l.compare(0, 22, "_refln_F_squared_sigma") == 0 && l.size() >= 22) {
      found = true;
      break;
    }
  }
  if (!found) return static_cast<int>(count);
  // The first line that does not begin with an underscore is taken as data. Just the tags after
  // sigma are searched for the cosine items that make each reflection take two lines.
  for (; count < lines.size(); ++count) {
    const std::string l = cut(lines[count], 128);
    if (l.empty() || l[0] != '_') break;
    const std::string t = trimmed(l);
    if (t == "_refln_nonius_diffracted_cos_cstar" || t == "_nonius_refln_diffracted_cos_cstar") two_line = true;
  }
  return static_cast<int>(count);
}

// Knows two names, "symmetry" and "wave", in any case. For these the value is cleared first, so an
// empty result means not given; for another name the value is left untouched.
void Read_Cif_Named_Item(const std::vector<std::string>& lines, std::string_view name, std::string& value) {
  const std::string n = trimmed(left_adjusted(text::Lower_Case(name)));
  if (n == "symmetry") {
    value.clear();
    for (const auto& raw : lines) {
      const std::string l = left_adjusted(cut(raw, 256));
      if (l.compare(0, 22, "_symmetry_cell_setting") != 0 || l.size() < 22) continue;
      const std::string rest = left_adjusted(l.substr(22));
      if (blank(rest) || rest[0] == '?') return;
      value = cut(unquoted(rest), 64);
      return;
    }
  } else if (n == "wave") {
    value.clear();
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string l = left_adjusted(cut(lines[i], 256));
      if (l.size() < 28 || l.compare(0, 28, "_diffrn_radiation_wavelength") != 0) continue;
      const std::string rest = left_adjusted(l.substr(28));
      if (!blank(rest) && rest[0] != '?') {
        value = cut(unquoted(rest), 64);
        return;
      }
      if (i + 1 >= lines.size()) return;
      // The loop form has no value beside the tag. If the next line is the matching id tag, the
      // line after it holds the data and its first word is the wavelength: "0.71073 1" gives
      // "0.71073".
      const std::string next = trimmed(text::Lower_Case(left_adjusted(cut(lines[i + 1], 64))));
      if (next != "_diffrn_radiation_wavelength_id" || i + 2 >= lines.size()) return;
      std::string word;
      if (runtime::List_Read_Text(lines[i + 2], {word}) == runtime::Io_Ok) value = cut(word, 64);
      return;
    }
  }
}

// The first line that begins with the tag decides. If its value is blank or "?", the search ends
// there with found false, and the caller's value stays as it was.
void Read_Cif_Item_Value(const std::vector<std::string>& lines, std::string_view tag, std::string& value,
                         bool& found) {
  found = false;
  const std::string t = trimmed(tag);
  if (t.empty()) return;
  for (const auto& raw : lines) {
    const std::string l = left_adjusted(cut(raw, 256));
    if (l.compare(0, t.size(), t) != 0) continue;
    const std::string rest = left_adjusted(l.substr(t.size()));
    if (blank(rest) || rest[0] == '?') return;
    value = unquoted(rest);
    found = true;
    return;
  }
}

// Read as a word first so that a standard uncertainty can be cut off: "0.71073(2)" becomes
// "0.71073" before it is read as a number. On failure the caller's value is unchanged.
bool Read_Cif_Real(std::string_view text, float& value) {
  std::string word;
  if (runtime::List_Read_Text(text, {word}) != runtime::Io_Ok) return false;
  const auto paren = word.find('(');
  if (paren != std::string::npos) word.resize(paren);
  float x = 0;
  if (word.empty() || runtime::List_Read_Text(word, {x}) != runtime::Io_Ok || !finite(x)) return false;
  value = x;
  return true;
}

namespace {

// Compares the first three letters with their case, so "Orthorhombic" gives 2 and "orthorhombic"
// gives 0. The result is the option number of the system field, with 0 for no match.
int entry_from_system_name(std::string_view name) {
  const std::string three = cut(left_adjusted(name), 3);
  static constexpr std::string_view names[] = {"Mon", "Ort", "Tet", "Rho", "Hex", "Cub"};
  for (int i = 0; i < 6; ++i)
    if (three == names[i]) return i + 1;
  return 0;
}

// The first number of a text, as the kit's INextReal finds it.
bool next_real(std::string_view text, float& value) {
  // Each run of number characters is tried in turn, and one that is no number is skipped: in "--
  // 0.7107" the "--" fails and 0.7107 is returned. An exponent letter may continue a run but not
  // start one.
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = text.find_first_of("0123456789.+-", i);
    if (b == std::string_view::npos) return false;
    auto e = text.find_first_not_of("0123456789.+-eEdD", b);
    if (e == std::string_view::npos) e = text.size();
    float x = 0;
    if (runtime::List_Read_Text(text.substr(b, e - b), {x}) == runtime::Io_Ok && finite(x)) {
      value = x;
      return true;
    }
    i = e;
  }
  return false;
}

void put_real_as(int field, float value, std::string_view format) {
  guikit::field_set_format(field, format);
  guikit::field_put_real(field, value);
}

}  // namespace

// Fills the dialog from the file's contents and returns without a message if the file cannot be
// read. The wavelength, powder flag and format code go into Check_Settings too, while the cell and
// crystal system are put into the dialog fields only.
void Prefill_Check_Fields() {
  auto& s = Check_Settings;
  std::string name = trimmed(s.reflection_file);
  std::vector<std::string> lines;
  if (!Read_Text_Lines(name, lines)) return;
  guikit::dialog_select(Check_Dialog);
  if (s.cif_file) {
    // The option numbers run one ahead of the format codes: option 3 is code 2 and option 1 is
    // code 0. Option 4 stands for powder data.
    guikit::field_put_option(F_Format, 3);
    s.powder = false;
    s.format_code = 2;
    Set_Field_States(false);
    cell::Cell_Type c;
    symmetry::SpaceGroup_Type g;
    atoms::Atom_Site_List_Type a;
    structure_files::Read_Structure_File(name, c, g, a, "CIF");
    // A CIF whose text or cell the reader refuses (a loop row cut short, a
    // cell item that is no number, "?" or missing) gives no cell: it is
    // told, and the cell, the crystal system and the wavelength keep what
    // they show. A reflection file without atom sites gives its cell.
    if (!(c.Volume > 0.0f)) {
      messages::Show_Error(name + ":" + trimmed(structure_files::Structure_Files_Error_State.message.view()) +
                           "\nThe cell, the crystal system and the wavelength are not taken from it");
      structure_files::Reset_Structure_Files_Error();
      return;
    }
    guikit::field_put_text(F_Cell, runtime::Format_Text("(3(2x,f15.5),3(2x,f8.4))",
                                                        {c.Lengths[0], c.Lengths[1], c.Lengths[2], c.Angles[0], c.Angles[1], c.Angles[2]}));
    // The name from the structure reader goes first; the CIF's own cell setting item is searched
    // just when that name matches no entry.
    int entry = entry_from_system_name(g.Crystal_System.view());
    if (entry == 0) {
      std::string v;
      Read_Cif_Named_Item(lines, "symmetry", v);
      // Compared as written: "Monoclinic" is no lower-case name.
      const std::string low = trimmed(v);
      if (low == "monoclinic") entry = 1;
      else if (low == "orthorhombic") entry = 2;
      else if (low == "tetragonal") entry = 3;
      else if (low == "rhomboedric" || low == "trigonalh" || low == "trigonal" || low == "rhombohedral") entry = 4;
      else if (low == "hexagonal") entry = 5;
      else if (low == "cubic") entry = 6;
    }
    if (entry > 0) guikit::field_put_option(F_System, entry);
    std::string w;
    Read_Cif_Named_Item(lines, "wave", w);
    // Without a wavelength item both setting and field stay. If the item is there but is no
    // number, the field shows the wavelength already set.
    if (!blank(w)) {
      float x = 0;
      if (Read_Cif_Real(w, x)) s.wavelength = x;
      put_real_as(F_Lambda, s.wavelength, "(f12.5)");
    }
    return;
  }
  if (!lines.empty()) {
    const std::string first = cut(lines[0], 150);
    // The word "Pattern" within the first 150 characters, in this spelling, marks a powder file;
    // any other text file is taken as fixed format.
    if (first.find("Pattern") != std::string::npos) {
      s.powder = true;
      guikit::field_put_option(F_Format, 4);
      Set_Field_States(true);
      guikit::field_put_real(F_Angle, s.max_angle);
      guikit::field_put_real(F_Fwhm, s.fwhm_factor);
    } else {
      s.powder = false;
      guikit::field_put_option(F_Format, 1);
      s.format_code = 0;
      Set_Field_States(false);
      guikit::field_put_real(F_Nsigma, s.n_sigma);
    }
    guikit::field_put_real(F_Threshold, s.threshold);
    if (const auto p = first.find("Lambda:"); p != std::string::npos) {
      float x = 0;
      // Skips the seven characters of "Lambda:" and takes the first number after it, so a unit
      // behind the number does no harm. With no number the wavelength becomes 0 and the kit's
      // error is set.
      if (next_real(std::string_view(first).substr(p + 7), x)) {
        s.wavelength = x;
        put_real_as(F_Lambda, x, "(f12.4)");
      } else {
        s.wavelength = 0.0f;
        guikit::set_error(guikit::Error_Bad_Number, "no number after Lambda:");
      }
    }
    if (const auto p = first.find("CELL:"); p != std::string::npos)
      guikit::field_put_text(F_Cell, trimmed(left_adjusted(first.substr(p + 5))));
  }
  if (lines.size() >= 2) {
    const std::string second = cut(lines[1], 150);
    if (const auto p = second.find("SPGr:"); p != std::string::npos) {
      std::string sym = left_adjusted(second.substr(p + 5));
      // Cuts the symbol at the arrow: "SPGr: P n a 21 <-- text" leaves "P n a 21". The space group
      // serves to choose the crystal system option and is not kept.
      if (const auto a = sym.find("<-"); a != std::string::npos) sym = sym.substr(0, a);
      sym = cut(trimmed(sym), 40);
      if (!blank(sym)) {
        sg_tables::Fill_Setting_Table();
        symmetry::SpaceGroup_Type g;
        symmetry::Set_SpaceGroup(sym, g);
        const int entry = entry_from_system_name(g.Crystal_System.view());
        if (entry > 0) guikit::field_put_option(F_System, entry);
      }
    }
  }
}

}  // namespace qv::spacegroup_check
