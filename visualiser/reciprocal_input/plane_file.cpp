/*
 * Turns the plane file into Electron_Planes, scaled and sorted. Read_Plane_File_Step opens the
 * unit and hands it to Read_Electron_Plane_File, whose loop takes the settings itself and passes
 * each block to read_block. Both pull lines through one Plane_Reader, so the line number in
 * messages runs on across them. Lengths are multiplied by Camera_Constant and sorted only once
 * reading is over. A bad setting or plane is reported and reading goes on; a file that is missing
 * or cannot be opened fails the step.
 */
#include "visualiser/reciprocal_input/plane_file.h"

#include <climits>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "library/core/views.h"
#include "library/math/sorting.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "visualiser/reciprocal_input/reader_support.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"

namespace qv::reciprocal_input {
namespace {

constexpr std::size_t Plane_Line_Length = 132;
constexpr int Plane_Unit = 26;

struct Plane_Reader {
  int unit;
  std::string file;
  int line_number = 0;

  // Counts a record only when one was read, so line_number names the line last returned. Text
  // beyond column 132 is dropped, the end of a long label included.
  bool next(std::string& line) {
    if (runtime::Read_Record(unit, line) != runtime::Io_Ok) return false;
    ++line_number;
    if (line.size() > Plane_Line_Length) line.resize(Plane_Line_Length);
    return true;
  }
};

std::string left_adjusted(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return std::string(runtime::Trim_Right(s));
}

// A real setting read in free format; false when it does not read.
bool read_real(std::string_view value, float& x) {
  // NaN stands for a value the read left untouched. x is written only on success, so a failure
  // leaves it alone and the caller puts in the default.
  float v = NAN;
  if (runtime::List_Read_Text(value, {v}) != runtime::Io_Ok || !std::isfinite(v)) return false;
  x = v;
  return true;
}

bool read_int(std::string_view value, int& x) {
  int v = INT_MIN;
  if (runtime::List_Read_Text(value, {v}) != runtime::Io_Ok || v == INT_MIN) return false;
  x = v;
  return true;
}

void setting_error(const Plane_Reader& r, std::string_view key, std::string_view line) {
  Write_Output_Line(" => Error reading " + std::string(key) + ", line-> " + std::string(runtime::Trim_Right(line)) +
                    Place_Text(r.file, r.line_number));
}

// u1 u2 angle [reference angle [letter]] from `numbers`.
bool read_plane_numbers(std::string_view numbers, float& carried, float& u1, float& u2, float& angle, float& ref,
                        char& letter) {
  // The longest form is tried first: four numbers and a letter, then four numbers, then three. The
  // variables go back to NaN before each new try, so nothing left by a failed read passes the
  // finite test. With three numbers the reference angle is the carried one plus 10: the start of
  // -10 gives 0, 10, 20, and after a line with 35 the next gets 45.
  float a = NAN, b = NAN, c = NAN, d = NAN;
  runtime::Fixed_Text<1> l;
  if (runtime::List_Read_Text(numbers, {a, b, c, d, l}) == runtime::Io_Ok && All_Finite({a, b, c, d}) &&
      !l.is_blank()) {
    letter = l(1);
  } else {
    a = b = c = d = NAN;
    if (runtime::List_Read_Text(numbers, {a, b, c, d}) == runtime::Io_Ok && All_Finite({a, b, c, d})) {
      letter = 'P';
    } else {
      a = b = c = NAN;
      if (runtime::List_Read_Text(numbers, {a, b, c}) != runtime::Io_Ok || !All_Finite({a, b, c})) return false;
      letter = 'P';
      d = carried + 10.0f;
    }
  }
  // Carried even if read_block then refuses the plane for its lengths, so a skipped plane still
  // uses up its step of 10.
  carried = d;
  u1 = a, u2 = b, angle = c, ref = d;
  return true;
}

// Plane lines from the line after reciprocal_bases; false at the end of the file.
bool read_block(Plane_Reader& r) {
  float carried = -10.0f;
  int held = 0;
  std::string line;
  while (held < Max_Planes) {
    // Goes up only when a plane is stored; after a refused line the next one gets the same number
    // and slot.
    const int n = held + 1;
    if (!r.next(line)) {
      Plane_Count = held;
      return false;
    }
    std::string_view numbers = line;
    runtime::Fixed_Text<80> label;
    if (const auto bang = line.find('!'); bang != std::string::npos) {
      label = runtime::Trim_Right(std::string_view(line).substr(bang + 1));
      numbers = std::string_view(line).substr(0, bang);
    } else {
      label = runtime::Format_Text("(a,i3)", {" Input plane number: ", n});
    }
    float u1 = 0, u2 = 0, angle = 0, ref = 0;
    char letter = 'P';
    if (!read_plane_numbers(numbers, carried, u1, u2, angle, ref, letter)) {
      // A line that does not read closes the block. It is reported only if it starts like a
      // number, since a keyword or a blank line is an ordinary end.
      const std::string s = left_adjusted(line);
      if (!s.empty() && (std::isdigit(static_cast<unsigned char>(s[0])) || s[0] == '.' || s[0] == '-' || s[0] == '+'))
        Write_Output_Line(" => Plane line not read, the block ends" + Place_Text(r.file, r.line_number));
      Plane_Count = held;
      // The closing line is already consumed, so the caller goes on with the one after it.
      return true;
    }
    if (!(u1 > 0) || !(u2 > 0)) {
      Write_Output_Line(" => Plane " + std::to_string(n) + ": basis lengths must be positive" +
                        Place_Text(r.file, r.line_number));
      continue;
    }
    // Finite but huge lengths overflow the plane's lengths and every drawing
    // made from them: no reciprocal basis is longer than this.
    constexpr float Longest_Basis = 1.0e6f;
    if (u1 > Longest_Basis || u2 > Longest_Basis) {
      Write_Output_Line(" => Plane " + std::to_string(n) + ": basis lengths must be at most 1.0E+06" +
                        Place_Text(r.file, r.line_number));
      continue;
    }
    Electron_Plane_Record& p = Electron_Planes[static_cast<std::size_t>(n - 1)];
    switch (letter) {
      case 'C':
      case 'c':
        // The centred net is described by 2 u1 and the vector (u1, u2), with u1 and u2 taken at
        // right angles, so the angle on the line is not used. Lengths 3 and 4 become 6 and 5 with
        // an angle of 53.13 degrees, and the letter becomes P to match.
        p.U1_Length = 2.0f * u1;
        p.U2_Length = std::sqrt(u1 * u1 + u2 * u2);
        p.Angle = static_cast<float>(std::atan(static_cast<double>(u2) / u1) * 180.0 / M_PI);
        letter = 'P';
        break;
      case 'L':
      case 'l':
        p.U1_Length = 2.0f * u1;
        p.U2_Length = u2;
        p.Angle = angle;
        letter = 'P';
        break;
      case 'P':
      case 'p':
        p.U1_Length = u1, p.U2_Length = u2, p.Angle = angle;
        break;
      default:
        p.U1_Length = u1, p.U2_Length = u2, p.Angle = angle;
        Write_Output_Line(" => Plane " + std::to_string(n) + ": centring letter " + std::string(1, letter) +
                          " not known, taken as primitive" + Place_Text(r.file, r.line_number));
        break;
    }
    p.Reference_Angle = ref;
    p.Centring = letter;
    Plane_Labels[static_cast<std::size_t>(n - 1)] = label;
    held = n;
    Plane_Count = n;
  }
  // Reached when all Max_Planes places are filled; further plane lines go to the caller, where
  // they match no keyword and are passed over.
  return true;
}

void sort_planes() {
  const int n = Plane_Count;
  if (n <= 0) return;
  std::vector<float> u1(static_cast<std::size_t>(n));
  std::vector<int> order(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) u1[static_cast<std::size_t>(i)] = Electron_Planes[static_cast<std::size_t>(i)].U1_Length;
  // order holds plane numbers counted from 1, hence the - 1 at each use.
  math::SORT(lib::Vector_View<const float>(u1), n, lib::Vector_View<int>(order));
  // The leading run of equal u1, by u2.
  int run = 1;
  while (run < n && std::fabs(u1[static_cast<std::size_t>(order[static_cast<std::size_t>(run)] - 1)] -
                              u1[static_cast<std::size_t>(order[static_cast<std::size_t>(run - 1)] - 1)]) <= 1.0e-5f)
    ++run;
  if (run > 1) {
    std::vector<float> u2(static_cast<std::size_t>(run));
    std::vector<int> sub(static_cast<std::size_t>(run));
    for (int i = 0; i < run; ++i)
      u2[static_cast<std::size_t>(i)] =
          Electron_Planes[static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1)].U2_Length;
    math::SORT(lib::Vector_View<const float>(u2), run, lib::Vector_View<int>(sub));
    std::vector<int> lead(order.begin(), order.begin() + run);
    // sub numbers places within the run, not planes, so it is looked up through lead. With order
    // 2, 3, 1, a run of 2 and sub 2, 1, order becomes 3, 2, 1.
    for (int i = 0; i < run; ++i)
      order[static_cast<std::size_t>(i)] = lead[static_cast<std::size_t>(sub[static_cast<std::size_t>(i)] - 1)];
  }
  // Copies are needed because moving records in place would overwrite ones still to be fetched.
  // The labels move along to stay with their planes.
  const auto planes = Electron_Planes;
  const auto labels = Plane_Labels;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(order[static_cast<std::size_t>(i)] - 1);
    Electron_Planes[static_cast<std::size_t>(i)] = planes[k];
    Electron_Planes[static_cast<std::size_t>(i)].Shown = true;
    Plane_Labels[static_cast<std::size_t>(i)] = labels[k];
  }
}

}  // namespace

void Read_Electron_Plane_File(int unit) {
  Plane_Reader r{unit, runtime::Unit_File_Name(unit)};
  std::string raw;
  while (r.next(raw)) {
    const std::string line = text::Lower_Case(left_adjusted(raw));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    const auto blank = line.find(' ');
    const std::string key = line.substr(0, blank);
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    if (key == "camera_constant") {
      float v = 0;
      // Read into v first, so a number that reads but is not above 0 does not reach
      // Camera_Constant.
      if (read_real(value, v) && v > 0) {
        Camera_Constant = v;
      } else {
        setting_error(r, key, line);
        Camera_Constant = 1.0f;
      }
    } else if (key == "reciprocal_length_tolerance") {
      if (!read_real(value, Reciprocal_Length_Tolerance)) {
        setting_error(r, key, line);
        Reciprocal_Length_Tolerance = 0.002f;
      }
    } else if (key == "angular_tolerance") {
      if (!read_real(value, Angular_Tolerance)) {
        setting_error(r, key, line);
        Angular_Tolerance = 3.0f;
      }
    } else if (key == "max_unindexed") {
      if (!read_int(value, Max_Unindexed)) {
        setting_error(r, key, line);
        Max_Unindexed = 0;
      }
    } else if (key == "end_reciprocal_bases") {
      break;
    } else if (key == "reciprocal_bases") {
      // Each block fills the planes from number 1 again; false means that the file ended inside
      // it.
      if (!read_block(r)) break;
    }
  }
  for (int i = 0; i < Plane_Count; ++i) {
    // Done after the loop because camera_constant may stand below the planes. With a constant of
    // 2, lengths 3 and 4 become 6 and 8.
    Electron_Planes[static_cast<std::size_t>(i)].U1_Length *= Camera_Constant;
    Electron_Planes[static_cast<std::size_t>(i)].U2_Length *= Camera_Constant;
  }
  sort_planes();
}

bool Read_Plane_File_Step(const std::string& path) {
  if (!runtime::File_Exists(path)) {
    Report_Failure("Electron diffraction file not found. Please check it!" + Place_Text(path));
    return false;
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Plane_Unit, path, o) != runtime::Io_Ok) {
    Report_Failure("Electron diffraction file cannot be opened" + Place_Text(path));
    return false;
  }
  Read_Electron_Plane_File(Plane_Unit);
  Write_Output_Line(" => List of processed Electron Diffraction reciprocal experimental planes");
  Write_Output_Line("   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
  for (int i = 0; i < Plane_Count; ++i) {
    const Electron_Plane_Record& p = Electron_Planes[static_cast<std::size_t>(i)];
    Write_Output_Line(runtime::Format_Text("(4f13.4,10x,a)", {p.U1_Length, p.U2_Length, p.Angle, p.Reference_Angle,
                                                               std::string_view(&p.Centring, 1)}));
  }
  Electron_Mode = true;
  // With code 5, Read_Angle_File accepts an angle file without interpreting its lines.
  Geometry_Code = 5;
  runtime::Close_Unit(Plane_Unit);
  return true;
}

}  // namespace qv::reciprocal_input
