// The check: the good reflections, the absolute threshold, the absence test
// of every tabulated setting of the crystal system, the figures of merit,
// and the listing to the information window and to <code>.spg.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "calculators/spacegroup_check/spacegroup_check.h"
#include "library/math/math_core.h"
#include "library/math/sorting.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/settings_table.h"
#include "library/structure/cell.h"
#include "library/structure/reflections.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::spacegroup_check {

namespace {

// Decides which tabulated space-group settings of one crystal system agree with a measured
// reflection list, and reports them in ranked order. Check_Space_Groups drives a run: it reads the
// reflections, marks the good ones, turns the percentage threshold into an intensity, tests the
// table rows of the system and lists the survivors. Settings, reflections and the two result lists
// are shared objects that the stages read or fill in place, so the stages depend on their order.
// Powder survivors are ranked by how few distinct peaks they predict, single-crystal ones by how
// many absences they explain.
const std::string Rule = "   ----------------------------------------------------------------------- ";
const std::string Blank4 = "    ";
const std::string Conditions = "   Conditions: ";
const std::string File_Label = "                Input hkl-file      : ";
const std::string System_Label = "                Crystal System      : ";
const std::string Centred_Label = "                Check centred cells?: ";
const std::string Angle_Label = "                Maximum angle       : ";
const std::string Fwhm_Label = "                Number of FWHMs     : ";
const std::string Threshold_Label = "                Threshold in %      : ";
const std::string Title_Label = " => Title of the hkl file: ";
const std::string List_Label = " => List of read reflections:";
const std::string Powder_Header = "       h   k   l   Intensity       Sigma      2theta       FWHM  Good?";
const std::string Crystal_Header = "       h   k   l   Intensity       Sigma    Goodness(1: good) ";
const std::string Good_Label = " => Number of good reflections  : ";
const std::string Max_Label = "    Maximum intensity           : ";
const std::string Min_Label = "    Minimum (for observed)      : ";
const std::string Tested_Label = "    Number of Space Group tested: ";
const std::string List_Head = " => LIST OF POSSIBLE SPACE GROUPS, a total of ";
const std::string List_Tail = " groups are possible";
const std::string Dash_Rule = "     ---------------------------------------------------------------------";
const std::string Merit_Head = "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol         Merit ";
const std::string Absence_Head = "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences";
const std::string Gap19(19, ' ');
const std::string Gap10(10, ' ');

// One stream per thread, so opening, writing and closing must happen on the same thread. Null
// means that no listing is open, which Write_Output_Line and Close_Output accept.
thread_local std::unique_ptr<std::ofstream> output;

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Gives exactly n characters: resize fills a short text with blanks but also cuts a longer one,
// which keeps the listing columns in line.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

// A text of blanks alone has no first character to start from and gives an empty string; calling
// substr with npos would throw.
std::string left_adjusted(std::string_view s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string_view::npos ? std::string() : std::string(s.substr(k));
}

void info(std::string_view line, int mode = -1) {
  if (mode >= 0) messages::Add_Info_Window_Line(line, mode);
  else messages::Add_Info_Window_Line(line);
}

void both(std::string_view line) {
  info(line);
  Write_Output_Line(line);
}

// The formats use Fortran edit descriptors: "(a,f8.4)" writes a text and then a number in eight
// columns with four decimals. The items must therefore follow the format in order and kind.
std::string fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(f, items);
}

// The condition lines, to the window or the file.
std::vector<std::string> condition_lines() {
  // The threshold is still a percentage here. Check_Space_Groups later overwrites it with an
  // intensity, so these lines have to be built before that.
  const auto& s = Check_Settings;
  std::vector<std::string> out;
  out.push_back(File_Label + trimmed(s.reflection_file));
  out.push_back(System_Label + System_Name);
  out.push_back(Centred_Label + std::string(1, s.centred_letter));
  if (s.powder) {
    out.push_back(fmt("(a,f8.4)", {Angle_Label, s.max_angle}));
    out.push_back(fmt("(a,f8.4)", {Fwhm_Label, s.fwhm_factor}));
  }
  out.push_back(fmt("(a,f8.2)", {Threshold_Label, s.threshold}));
  return out;
}

// Window and file take their condition lines from one vector and so agree. The file part ends with
// the heading of the reflection list, because Mark_Good_Reflections writes the rows straight after
// it; the window does not get those rows.
void write_opening() {
  const auto& s = Check_Settings;
  info(Blank4, 1);
  for (const auto& b : Banner_Lines()) info(b);
  info(Blank4);
  info(Conditions);
  const auto cond = condition_lines();
  for (const auto& c : cond) info(c);
  info(Blank4);
  const std::string title_line = Title_Label + trimmed(s.title);
  info(title_line);
  info(Blank4);

  for (const auto& b : Banner_Lines()) Write_Output_Line(b);
  Write_Output_Line(Blank4);
  Write_Output_Line(Conditions);
  for (const auto& c : cond) Write_Output_Line(c);
  Write_Output_Line(Blank4);
  Write_Output_Line(title_line);
  Write_Output_Line("");
  Write_Output_Line(List_Label);
  Write_Output_Line("");
}

// i is a 1-based reflection number and indexes the table arrays directly. Powder rows have two
// more columns, angle and width, so the flag must match the header written above them.
std::string reflection_line(int i, bool powder) {
  const auto& t = Check_Reflection_Table;
  const auto r = static_cast<std::size_t>(i);
  if (powder)
    return fmt("(a,3i4,4f12.4,i4)", {Blank4, t.h[r], t.k[r], t.l[r], t.intensity[r], t.sigma[r], t.two_theta[r],
                                     t.fwhm[r], static_cast<int>(t.good[r])});
  return fmt("(a,3i4,2f12.4,i4)",
             {Blank4, t.h[r], t.k[r], t.l[r], t.intensity[r], t.sigma[r], static_cast<int>(t.good[r])});
}

// The row pointer is used unchecked, so g.record must name an existing table row. Records in the
// two result lists do, since Test_Group_Absences skips null rows before it stores one. The merit
// is ignored for single-crystal data, where the absence count takes the last column.
std::string group_line(const Accepted_Group& g, bool powder, float merit) {
  const auto* row = sg_tables::setting_row(g.record);
  const std::string hm = Listed_Symbol(row->Spg_Symbol.view());
  const std::string hall = padded(std::string(row->Hall_Symbol.view().substr(0, 15)), 15);
  if (powder) return fmt("(i10,4a,f8.2)", {row->Spg_Number, Gap19, hm, Gap10, hall, merit});
  return fmt("(i10,4a,i8)", {row->Spg_Number, Gap19, hm, Gap10, hall, g.absences});
}

// Success is read from the shared Symmetry_Error_State, so the flag has to be looked at straight
// after the call, before another symmetry call can change it. After false, group must not be used.
bool build_group(int record, symmetry::SpaceGroup_Type& group) {
  const auto* row = sg_tables::setting_row(record);
  if (row == nullptr) return false;
  // The whole Hall symbol: its first 15 characters, which the listing
  // shows, cut the change of basis of "P 32 2c (0 0 -1)" and "P 64 2c (0 0 -1)".
  const std::string hall = trimmed(row->Hall_Symbol.view());
  symmetry::Set_SpaceGroup(hall, group, std::nullopt, std::nullopt, std::nullopt, true);
  return !symmetry::Symmetry_Error_State.flag;
}

// Cell and limit of the powder merit.
bool powder_cell(cell::Cell_Type& c, float& smax) {
  const auto& s = Check_Settings;
  cell::Set_Cell_Params({s.cell[0], s.cell[1], s.cell[2]}, {s.cell[3], s.cell[4], s.cell[5]}, c);
  // Written as a negated comparison, the volume test also turns away a value that is not a number.
  if (cell::Cell_Error_State.flag || !(c.Volume > 0.0f)) return false;
  // The maximum angle is a two-theta value, so half of it enters sin(theta)/lambda. With 40
  // degrees and a wavelength of 1.54 the limit is 0.342 / 1.54, about 0.222.
  smax = math::Sin_Degrees(s.max_angle * 0.5f) / s.wavelength;
  // A zero wavelength makes the quotient infinite or not a number, and that is reported as failure
  // here.
  return std::isfinite(smax);
}

// The largest reflection list the powder merit may build.
constexpr int Max_Powder_List = 5'000'000;

}  // namespace

const std::array<std::string, 7>& Banner_Lines() {
  static const std::array<std::string, 7> lines = {
      Rule,
      "     PROGRAM TARVO_LEMIS: attempt to select the possible space groups from ",
      "                          an experimental Powder Diffraction Pattern       ",
      "                          or a single crystal list of structure factors    ",
      Rule,
      padded("                 Version 0.01, built on the Talvex crystallographic library", 75),
      Rule};
  return lines;
}

// Keeps the lattice letter as it is and lowers the rest: "P N M A" becomes "P n m a" followed by
// five blanks, 12 characters in all. Callers that put the symbol inside a sentence trim it again.
std::string Listed_Symbol(std::string_view hm) {
  std::string s = padded(left_adjusted(hm), 12);
  return s.substr(0, 1) + text::Lower_Case(s.substr(1));
}

// An earlier listing of the same code is overwritten. Binary mode keeps each line end a single
// '\n' on every platform. On failure the stream is dropped, so Output_Open answers false and later
// writes do nothing.
bool Create_Output_File() {
  const std::string name = trimmed(Check_Settings.code) + ".spg";
  output = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
  if (!*output) {
    output.reset();
    messages::Show_Error("The output file " + name + " cannot be written");
    return false;
  }
  return true;
}

void Write_Output_Line(std::string_view line) {
  if (output) *output << line << '\n';
}

bool Output_Open() { return output != nullptr; }

// The stream state is checked after close, because buffered text may be written only then and a
// full disk would not show earlier. With no stream open nothing happens, so early exits can call
// this too.
void Close_Output() {
  if (output) {
    output->close();
    if (!*output)
      messages::Show_Error("The output file " + trimmed(Check_Settings.code) + ".spg could not be written completely");
  }
  output.reset();
}

// Maps a system letter to an inclusive block of rows, so the bounds must follow the order of the
// settings table. 'O' gives 163 to 409, which is 247 settings. An unknown letter gives first 1 and
// last 0, so a loop over the range runs zero times, and name stays untouched.
bool System_Range(char letter, int& first, int& last, std::string& name) {
  struct Range {
    char letter;
    int first, last;
    const char* name;
  };
  static constexpr Range ranges[] = {{'M', 15, 162, "Monoclinic  "}, {'O', 163, 409, "Orthorhombic"},
                                     {'T', 410, 494, "Tetragonal  "}, {'R', 495, 526, "Trigonal    "},
                                     {'H', 527, 553, "Hexagonal   "}, {'C', 554, 612, "Cubic       "}};
  for (const auto& r : ranges)
    if (r.letter == letter) {
      first = r.first;
      last = r.last;
      name = r.name;
      return true;
    }
  first = 1;
  last = 0;
  return false;
}

// Returns how many reflections were flagged and writes each examined row to the file once its flag
// is settled. For powder data good means well separated from both neighbours; for a single crystal
// it means clearly above the error.
int Mark_Good_Reflections() {
  const auto& s = Check_Settings;
  auto& t = Check_Reflection_Table;
  int c = 0;
  if (s.powder) {
    // The first peak has no left neighbour to be compared with, so it counts as good without a
    // test.
    t.good[1] = 1;
    c = 1;
    Write_Output_Line(Powder_Header);
    Write_Output_Line(reflection_line(1, true));
    // The test reads the rows r - 1 and r + 1, hence the start at 2 and the stop before the last
    // reflection. It relies on the rows standing in rising two-theta.
    for (int j = 2; j <= t.n - 1; ++j) {
      const auto r = static_cast<std::size_t>(j);
      // The needed gap is the mean width of the three peaks times the factor. Three widths of 0.2
      // and a factor of 1.5 give 0.3: a peak at 20.0 is good with neighbours at 19.6 and 20.4, but
      // not with one at 20.2.
      const float w = (t.fwhm[r - 1] + t.fwhm[r] + t.fwhm[r + 1]) * s.fwhm_factor / 3.0f;
      if (t.two_theta[r] - w > t.two_theta[r - 1] && t.two_theta[r + 1] - w > t.two_theta[r]) {
        t.good[r] = 1;
        ++c;
      }
      Write_Output_Line(reflection_line(j, true));
    }
    return c;
  }
  // Single crystal: the n-sigma test alone decides, reflection 1 included.
  Write_Output_Line(Crystal_Header);
  for (int i = 1; i <= t.n; ++i) {
    const auto r = static_cast<std::size_t>(i);
    // With n_sigma 3 and a sigma of 5, an intensity of 16 passes and one of 15 does not.
    if (s.n_sigma * t.sigma[r] < t.intensity[r]) {
      t.good[r] = 1;
      ++c;
    }
    Write_Output_Line(reflection_line(i, false));
  }
  return c;
}

// Keeps a setting if no good reflection that it forbids is stronger than s.threshold, which must
// already be an intensity and not the percentage. Both result lists are emptied first, so nothing
// carries over from the run before.
void Test_Group_Absences(int first, int last) {
  const auto& s = Check_Settings;
  const auto& t = Check_Reflection_Table;
  Accepted_Group_List.clear();
  Other_Setting_List.clear();
  symmetry::SpaceGroup_Type group;
  for (int i = first; i <= last; ++i) {
    const auto* row = sg_tables::setting_row(i);
    if (row == nullptr) continue;
    // A setting of a number already accepted is tested too, for the note
    // under the list; the list itself keeps the first setting of its number.
    const bool shadowed = std::any_of(Accepted_Group_List.begin(), Accepted_Group_List.end(), [&](const auto& g) {
      return sg_tables::setting_row(g.record)->Spg_Number == row->Spg_Number;
    });
    const std::string hm = left_adjusted(row->Spg_Symbol.view());
    if (!(hm.starts_with('P') || s.centred)) continue;
    if (!build_group(i, group)) continue;
    int a = 0;
    bool rejected = false;
    for (int j = 1; j <= t.n && !rejected; ++j) {
      const auto r = static_cast<std::size_t>(j);
      // The intensity of an overlapped powder peak cannot be assigned to one reflection, so it
      // speaks neither for nor against a group.
      if (s.powder && t.good[r] != 1) continue;
      if (!reflections::Check_Hkl_Absent({t.h[r], t.k[r], t.l[r]}, group)) continue;
      const float in = t.intensity[r];
      // In single-crystal data a forbidden reflection that failed the sigma test counts as seen to
      // be absent, whatever the threshold says.
      if (!s.powder && t.good[r] == 0) {
        ++a;
        continue;
      }
      // With a threshold of 60, a forbidden good reflection of intensity 20 is one more explained
      // absence, while one of 75 rejects the setting and ends the reflection loop.
      if (s.threshold > in) ++a;
      if (in > s.threshold) rejected = true;
    }
    if (rejected) continue;
    if (shadowed) {
      if (static_cast<int>(Other_Setting_List.size()) < Max_Accepted_Groups) Other_Setting_List.push_back({i, a, 0});
      continue;
    }
    // A full list ends the whole scan, so further rows are not tried even as other settings of a
    // listed number.
    if (static_cast<int>(Accepted_Group_List.size()) >= Max_Accepted_Groups) break;
    Accepted_Group_List.push_back({i, a, 0});
  }
}

// Predicts how many separate lines the group would show up to smax. It returns at least 1, also
// when the cell or the group cannot be built, so callers can divide by the result.
int Count_Distinct_Peaks(int record, float smax) {
  cell::Cell_Type c;
  float unused = 0;
  if (!powder_cell(c, unused)) return 1;
  symmetry::SpaceGroup_Type group;
  if (!build_group(record, group)) return 1;
  // The estimate goes 0.1 beyond the real limit to leave room in the list, and std::min then caps
  // it at Max_Powder_List.
  const int max = reflections::Estimate_Max_Reflections(smax + 0.1f, c.Volume, std::nullopt, group.Multiplicity);
  reflections::Hkl_Reflection_List_Type list;
  reflections::Gen_Hkl_Reflection_List(c, group, true, 0.01f, smax, "s", std::min(max, Max_Powder_List), list);
  int d = 1;
  // Neighbours closer than 0.0001 in S share one peak, which needs a list sorted by S. Values
  // 0.1000, 0.10005 and 0.1003 give two peaks. Starting d at 1 covers the first entry.
  for (int i = 1; i < list.NRef; ++i)
    if (list.Ref[static_cast<std::size_t>(i)].S - list.Ref[static_cast<std::size_t>(i - 1)].S >= 0.0001f) ++d;
  return d;
}

// Run before any file is read, this turns away a wavelength or cell that gives no usable limit,
// and a cell so large that the estimated reflection list reaches Max_Powder_List.
bool Powder_Merit_Possible() {
  const auto& s = Check_Settings;
  if (!(s.wavelength > 0.0f)) return false;
  cell::Cell_Type c;
  float smax = 0;
  if (!powder_cell(c, smax)) return false;
  const int n = reflections::Estimate_Max_Reflections(smax + 0.1f, c.Volume);
  return n < Max_Powder_List;
}

namespace {

// Under the list, for each listed number with other settings that the
// absences allow: those settings (as the list writes them) and the one that
// fits best, ranked as the list ranks: the most absences explained (single
// crystal) or the fewest distinct peaks (powder, merit dmax / peaks); a tie
// keeps the listed setting.
void Write_Other_Settings(int dmax) {
  const bool powder = Check_Settings.powder;
  const auto number = [](const Accepted_Group& g) { return sg_tables::setting_row(g.record)->Spg_Number; };
  const auto better = [&](const Accepted_Group& a, const Accepted_Group& b) {
    return powder ? a.peaks < b.peaks : a.absences > b.absences;
  };
  // dmax is the largest peak count among the listed groups, not among the other settings. With
  // dmax 120, a setting of 60 peaks gets 2.00 and one of 150 gets 0.80.
  const auto merit = [&](const Accepted_Group& g) {
    return powder && g.peaks > 0 ? static_cast<float>(dmax) / static_cast<float>(g.peaks) : 0.0f;
  };
  // Another name of the same setting (P m 3 beside P m -3) is no other setting.
  const auto hall = [](const Accepted_Group& g) {
    return std::string(runtime::Trim_Right(sg_tables::setting_row(g.record)->Hall_Symbol.view()));
  };
  bool first = true;
  for (const auto& listed : Accepted_Group_List) {
    // best points into the two result lists, so neither may grow or shrink while this loop runs.
    const Accepted_Group* best = &listed;
    bool any = false;
    std::vector<std::string> seen{hall(listed)};
    for (const auto& o : Other_Setting_List) {
      if (number(o) != number(listed)) continue;
      if (std::find(seen.begin(), seen.end(), hall(o)) != seen.end()) continue;
      seen.push_back(hall(o));
      // The heading waits for the first setting that is really printed; without one, the function
      // writes nothing.
      if (first) {
        both("");
        both(" => One setting per space-group number is listed above; the other settings checked that the");
        both("    absences allow:");
        first = false;
      }
      if (!any) both(fmt("(a,i3,a)", {"    Space group No. ", number(listed), ":"}));
      any = true;
      both(group_line(o, powder, merit(o)));
      if (better(o, *best)) best = &o;
    }
    if (any)
      both(fmt("(a,i3,2a)", {"    Best fit of No. ", number(listed), ": ",
                             trimmed(Listed_Symbol(sg_tables::setting_row(best->record)->Spg_Symbol.view()))}));
  }
}

}  // namespace

// Runs one complete check on the current Check_Settings. Once reading has been tried, each way out
// closes the output file and frees the reflection table, and a new early return must do the same.
void Check_Space_Groups() {
  auto& s = Check_Settings;
  auto& t = Check_Reflection_Table;
  if (s.powder && !Powder_Merit_Possible()) {
    messages::Show_Warning(" => Powder data need the wavelength and the cell parameters");
    s.stop_flag = 1;
    return;
  }
  if (!Read_Check_Reflections()) {
    Close_Output();
    t.free();
    return;
  }
  sg_tables::Fill_Setting_Table();
  int first = 1, last = 0;
  std::string name;
  if (System_Range(s.crystal_system, first, last, name)) System_Name = name;
  const int tested = last >= first ? last - first + 1 : 0;
  if (s.powder) t.good[1] = 1;
  write_opening();
  const int c = Mark_Good_Reflections();
  // With fewer than five good reflections the run stops before any group is tested.
  if (c < 5) {
    // The run ends, told in an error box with OK alone (a Yes/No stop box
    // asked a question whose answers did the same); the form stays with its
    // fields for another file or other settings (a smaller DFW for powder
    // data).
    std::string text = "Too few GOOD reflections! \r\n";
    if (s.powder) text += "... diminish the value of DFW, now DFW= " + fmt("(f8.4)", {s.fwhm_factor});
    else text += "Humm..., re-measure your crystal! ";
    text = trimmed(text) + "\r\nReflection file: " + trimmed(s.reflection_file);
    Close_Output();
    messages::Show_Error(text);
    t.free();
    return;
  }
  // From here on the field holds an intensity: 3 percent of a maximum of 2000 becomes 60. The
  // conversion must happen once per run, after the opening lines have printed the percentage and
  // before the groups are tested.
  s.threshold = t.max_intensity * 0.01f * s.threshold;
  Test_Group_Absences(first, last);
  const int accepted = static_cast<int>(Accepted_Group_List.size());

  info("   ");
  info(fmt("(a,i5)", {Good_Label, c}));
  info(fmt("(a,f12.4)", {Max_Label, t.max_intensity}));
  info(fmt("(a,f12.4)", {Min_Label, s.threshold}));
  info(fmt("(a,i3)", {Tested_Label, tested}));
  info("   ");
  Write_Output_Line("");
  Write_Output_Line(fmt("(a,i5)", {Good_Label, c}));
  Write_Output_Line(fmt("(a,f12.4)", {Max_Label, t.max_intensity}));
  Write_Output_Line(fmt("(a,f12.4)", {Min_Label, s.threshold}));
  Write_Output_Line(fmt("(a,i3)", {Tested_Label, tested}));
  const std::string total = fmt("(a,i3,a)", {List_Head, accepted, List_Tail});
  info("   ");
  info(total);
  Write_Output_Line("");
  Write_Output_Line(total);
  const std::string& head = s.powder ? Merit_Head : Absence_Head;
  for (const auto* l : {&Dash_Rule, &head, &Dash_Rule}) info(*l);
  for (const auto* l : {&Dash_Rule, &head, &Dash_Rule}) Write_Output_Line(*l);

  // At least one element, so that key and order are not empty when no group was accepted.
  std::vector<int> key(static_cast<std::size_t>(std::max(accepted, 1)));
  std::vector<int> order(key.size());
  int dmax = 0;
  if (s.powder && accepted > 0) {
    cell::Cell_Type cell;
    float smax = 0;
    powder_cell(cell, smax);
    // Both lists need their peak counts before Write_Other_Settings compares them.
    for (auto& g : Accepted_Group_List) g.peaks = Count_Distinct_Peaks(g.record, smax);
    for (auto& g : Other_Setting_List) g.peaks = Count_Distinct_Peaks(g.record, smax);
    for (int i = 0; i < accepted; ++i) {
      key[static_cast<std::size_t>(i)] = Accepted_Group_List[static_cast<std::size_t>(i)].peaks;
      dmax = std::max(dmax, key[static_cast<std::size_t>(i)]);
    }
    // order receives 1-based positions by rising key, hence the - 1 below. Peak counts 80, 120 and
    // 60 give the order 3, 1, 2 and merits of 2.00 (120/60 for the third), 1.50 and 1.00, so the
    // best group comes first.
    math::SORT(lib::Vector_View<const int>(key), accepted, lib::Vector_View<int>(order));
    for (int i = 0; i < accepted; ++i) {
      const auto& g = Accepted_Group_List[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
      both(group_line(g, true, static_cast<float>(dmax) / static_cast<float>(g.peaks)));
    }
  } else if (accepted > 0) {
    for (int i = 0; i < accepted; ++i)
      key[static_cast<std::size_t>(i)] = Accepted_Group_List[static_cast<std::size_t>(i)].absences;
    math::SORT(lib::Vector_View<const int>(key), accepted, lib::Vector_View<int>(order));
    // The sort is ascending but the most explained absences should come first, so the order is
    // walked backwards.
    for (int i = accepted - 1; i >= 0; --i) {
      const auto& g = Accepted_Group_List[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)];
      both(group_line(g, false, 0.0f));
    }
  }
  Write_Other_Settings(dmax);
  Close_Output();
  t.free();
}

}  // namespace qv::spacegroup_check
