/*
 * Reads the visualiser's input file into the shared reciprocal data. The structure reader supplies
 * cell 1, the group, the atoms and the file's lines; find_key then searches those lines for each
 * keyword, and small readers turn the text after it into numbers or paths. Steps run in a fixed
 * order because later ones use values set earlier. A step that fails reports it and returns false,
 * which ends the read and leaves the values already stored in place.
 */
#include "visualiser/reciprocal_input/input_file.h"

#include <string>
#include <vector>

#include "library/structure/cell.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/key_search.h"
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"
#include "visualiser/reciprocal_input/observation_files.h"
#include "visualiser/reciprocal_input/plane_file.h"
#include "visualiser/reciprocal_input/reader_support.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_input/reflection_file.h"

namespace qv::reciprocal_input {
namespace {

using structure_files::File_Lines_Type;

// The result of one keyword search. line counts from 1, and found may be true with an empty rest
// when the keyword stands alone.
struct Key_Hit {
  bool found = false;
  int line = 0;
  std::string rest;  // in the case of the file
};

// True when the line holds the keyword anywhere, in upper or lower case. Blank lines and lines
// whose first character after spaces is '!' do not count: "  ! CELL" gives false.
bool line_holds(std::string_view line, std::string_view key) {
  std::size_t i = 0;
  while (i < line.size() && line[i] == ' ') ++i;
  if (i == line.size() || line[i] == '!') return false;
  return text::Lower_Case(line).find(text::Lower_Case(key)) != std::string::npos;
}

// The first line from `start` on that holds the keyword, by the library's
// key search.
Key_Hit find_key(const File_Lines_Type& file, int start, std::string_view key) {
  const int n = structure_files::usable_lines(file);
  Key_Hit hit;
  if (start > n) return hit;
  int first = start;
  text::Find_Key_Text(text::Line_Array(file.Lines), first, n, key, hit.rest);
  // The search moves first to the line it finds. A bare keyword on the start line leaves first
  // unmoved and rest empty, just like a miss, so only then does line_holds have to look at the
  // line itself.
  if (!hit.rest.empty() || first != start || line_holds(file.Lines[static_cast<std::size_t>(start - 1)].view(), key)) {
    hit.found = true;
    hit.line = first;
  }
  return hit;
}

// The numbers after a keyword; a word that is no number fails the read.
bool key_numbers(const Key_Hit& hit, std::string_view what, Line_Numbers& numbers) {
  numbers = Split_Numbers(hit.rest);
  if (!numbers.ok) {
    Report_Failure("Error reading " + std::string(what) + ": " + numbers.error +
                   Place_Text(Input_File_Path.view(), hit.line));
    return false;
  }
  return true;
}

// Counts the CELL lines and stores those from the second on. It stops at Max_Cells, so later CELL
// lines are not read.
bool read_cells(const File_Lines_Type& file) {
  Cell_Count = 0;
  const int n = structure_files::usable_lines(file);
  int start = 1;
  while (true) {
    const Key_Hit hit = find_key(file, start, "CELL");
    if (!hit.found) break;
    Line_Numbers v;
    if (!key_numbers(hit, "the Cell Parameters", v)) return false;
    if (v.count != 6) {
      Report_Failure("The number of items for defining the Cell Parameters is wrong" +
                     Place_Text(Input_File_Path.view(), hit.line));
      return false;
    }
    ++Cell_Count;
    // Cell 1 was already set by Read_Structure_File; its line is only counted here and checked for
    // six numbers.
    if (Cell_Count >= 2) {
      cell::Set_Cell_Params({v.values[0], v.values[1], v.values[2]}, {v.values[3], v.values[4], v.values[5]},
                            Cells[static_cast<std::size_t>(Cell_Count - 1)]);
      if (cell::Cell_Error_State.flag) {
        Report_Failure("Error in the Cell Parameters:" +
                       std::string(runtime::Trim_Right(cell::Cell_Error_State.message.view())) +
                       Place_Text(Input_File_Path.view(), hit.line));
        return false;
      }
    }
    if (hit.line >= n || Cell_Count >= Max_Cells) break;
    start = hit.line + 1;
  }
  return true;
}

bool read_resolution(const File_Lines_Type& file) {
  D_Max = 50.0f;
  D_Min = 1.0f;
  // D_MIN goes before DMIN, and the second is tried only when the first is absent or has no number
  // after it. With neither, the default of 1 stands.
  for (const char* key : {"D_MIN", "DMIN"}) {
    const Key_Hit hit = find_key(file, 1, key);
    if (!hit.found) continue;
    Line_Numbers v;
    if (!key_numbers(hit, key, v)) return false;
    if (v.count < 1) continue;
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!(v.values[0] > 0)) {
      Report_Failure(std::string("Error reading ") + key + ": d_min must be above zero" +
                     Place_Text(Input_File_Path.view(), hit.line));
      return false;
    }
    D_Min = v.values[0];
    break;
  }
  // The view reaches as far as the finest spacing: a d_min of 0.8 gives limits of +-1.25 on each
  // axis.
  const float s = 1.0f / D_Min;
  View_Limits = {-s, -s, -s, s, s, s};
  return true;
}

bool read_wavelength(const File_Lines_Type& file) {
  Wavelength = 1.54056f;
  float value = 0;
  // Doubles as the sign that a value was found: lines count from 1, so 0 means none. "WAVE 0"
  // therefore fails the check below instead of falling back to the default.
  int line = 0;
  const Key_Hit wave = find_key(file, 1, "WAVE");
  Line_Numbers v;
  if (wave.found) {
    if (!key_numbers(wave, "the Wavelength", v)) return false;
    if (v.count >= 2) {
      Report_Failure("Error reading the Wavelength" + Place_Text(Input_File_Path.view(), wave.line));
      return false;
    }
    if (v.count == 1) value = v.values[0], line = wave.line;
  }
  // LAMBDA is used only when WAVE gave no number. Unlike WAVE it accepts further numbers and takes
  // the first.
  if (line == 0) {
    const Key_Hit lambda = find_key(file, 1, "LAMBDA");
    if (lambda.found) {
      if (!key_numbers(lambda, "the Wavelength", v)) return false;
      if (v.count >= 1) value = v.values[0], line = lambda.line;
    }
  }
  if (line == 0) return true;
  if (!(value > 0)) {
    Report_Failure("Error reading the Wavelength: it must be above zero" + Place_Text(Input_File_Path.view(), line));
    return false;
  }
  Wavelength = value;
  return true;
}

// DETSAMP and DIFGEOM: exactly one number; none changes nothing.
bool read_single_number(const File_Lines_Type& file, std::string_view key, std::string_view message,
                        float* real, int* integer) {
  const Key_Hit hit = find_key(file, 1, key);
  if (!hit.found) return true;
  Line_Numbers v;
  // key_numbers puts "Error reading " in front itself, so that prefix is cut off here; message
  // must begin with it.
  if (!key_numbers(hit, message.substr(std::string_view("Error reading ").size()), v)) return false;
  if (v.count >= 2) {
    Report_Failure(std::string(message) + Place_Text(Input_File_Path.view(), hit.line));
    return false;
  }
  // Callers pass one target and null for the other, and set the default beforehand, since a
  // missing keyword or number leaves the target as it was.
  if (v.count == 1) {
    if (real) *real = v.values[0];
    if (integer) *integer = v.ints[0];
  }
  return true;
}

// A missing keyword gives an empty path, which callers take as a step to skip.
std::string path_after(const File_Lines_Type& file, std::string_view key) {
  const Key_Hit hit = find_key(file, 1, key);
  return hit.found ? Path_Argument(hit.rest) : std::string();
}

void read_input() {
  const std::string path(runtime::Trim_Right(Input_File_Path.view()));
  if (path.empty()) {
    Input_Status = -1;
    return;
  }

  // The structure: cell 1, the group and the atoms, and the lines of the
  // file for every search below.
  File_Lines_Type file;
  // This must come first: it fills file, which all the keyword searches below go through. An error
  // in the structure part is printed but does not end the read.
  structure_files::Read_Structure_File(path, Cells[0], Viewer_Space_Group, Viewer_Atoms, "cfl", std::nullopt,
                                       nullptr, &file);
  if (structure_files::Structure_Files_Error_State.flag)
    Write_Output_Line(" => Structure part of " + path + ":" +
                      std::string(runtime::Trim_Right(structure_files::Structure_Files_Error_State.message.view())));

  Viewer_Title.blank();
  if (const Key_Hit t = find_key(file, 1, "TITLE"); t.found) Viewer_Title = t.rest;

  if (!read_cells(file)) return;
  // Every node, spot and axis is placed from cell 1: a file without one is
  // no input of this program.
  if (Cell_Count == 0) {
    Report_Failure("The file gives no cell: a CELL line with a, b, c, alpha, beta and gamma is needed" +
                   Place_Text(Input_File_Path.view()));
    return;
  }

  // The LAUE line counts only when the structure gave no Laue class of its own.
  if (Viewer_Space_Group.Laue_Class.is_blank()) {
    Laue_Text.blank();
    if (const Key_Hit t = find_key(file, 1, "LAUE"); t.found) Laue_Text = t.rest;
  }

  Radiation_Text.blank();
  if (const Key_Hit t = find_key(file, 1, "RADIATION"); t.found) {
    std::string_view r = t.rest;
    while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
    Radiation_Text = text::Lower_Case(r);
  }

  if (!read_resolution(file)) return;
  if (!read_wavelength(file)) return;

  Read_Detector_Block(file);

  // Reflections, read or generated, with their calculated intensities.
  std::vector<int> kinds;
  bool file_read = false;
  if (const std::string hkl = path_after(file, "HKLFIL"); !hkl.empty()) {
    if (!Read_Reflection_File(hkl, kinds)) return;
    file_read = true;
  }
  // Runs with or without a reflection file; without HKLFIL, file_read is false and kinds is empty.
  if (!Calc_Reflection_Intensities(file_read, kinds)) return;

  if (const std::string spots = path_after(file, "REFFIL"); !spots.empty())
    if (!Read_Observed_Spot_File(spots)) return;

  Detector_Distance = 0;
  if (!read_single_number(file, "DETSAMP", "Error reading the Distance between Detector and Sample",
                          &Detector_Distance, nullptr))
    return;
  // The code is set before ANGFIL is read, because the layout of the angle file depends on it. It
  // stays -1 when there is no DIFGEOM number.
  Geometry_Code = -1;
  if (!read_single_number(file, "DIFGEOM", "Error reading the Diffractometer Geometry", nullptr, &Geometry_Code))
    return;

  if (const std::string planes = path_after(file, "ELDFIL"); !planes.empty())
    if (!Read_Plane_File_Step(planes)) return;

  if (const std::string angles = path_after(file, "ANGFIL"); !angles.empty())
    if (!Read_Angle_File(angles)) return;
}

}  // namespace

void Read_Reciprocal_Input() {
  // The status and both mode flags are cleared before read_input, so an earlier read does not show
  // through and a failure reported during this one is kept.
  Input_Status = 0;
  Angles_Loaded = false;
  Electron_Mode = false;
  Write_Output_Line("");
  Write_Output_Line("-------------------------------------------------");
  Write_Output_Line("-----  Output screen of the program KavRel  -----");
  Write_Output_Line("-------------------------------------------------");
  Write_Output_Line("");
  read_input();
}

}  // namespace qv::reciprocal_input
