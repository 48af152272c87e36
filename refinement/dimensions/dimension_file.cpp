#include "refinement/dimensions/dimension_file.h"

#include <array>
#include <cmath>
#include <string>

#include "library/text/text_basics.h"
#include "platform/os/environment.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/run_state.h"

namespace qv::dimensions {

namespace {
constexpr std::string_view File_Name = "quorvane.dim";
constexpr float Standard_Window_Factor = 0.7f;

struct Dimension_Line {
  int tables::Run_Dimensions_Type::*field;
  int standard;
  std::string_view warning;  // the first warning line; the second names the standard value
  std::string_view adopted;
};

// Note the blanks: one after MaxPOINT, two after the others.
const std::array<Dimension_Line, 4> lines{{
    {&tables::Run_Dimensions_Type::MaxPOINT, tables::Standard_Dimensions.MaxPOINT,
     "=>       WARNING: error reading MaxPOINT in file quorvane.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&tables::Run_Dimensions_Type::MaxREFLX, tables::Standard_Dimensions.MaxREFLX,
     "=>       WARNING: error reading MaxREFLX  in file quorvane.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&tables::Run_Dimensions_Type::MaxPARAM, tables::Standard_Dimensions.MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file quorvane.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&tables::Run_Dimensions_Type::MaxOVERL, tables::Standard_Dimensions.MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file quorvane.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
}};

// Opens the existing file `path` for reading on a free unit; false when no
// unit is free or the file cannot be opened.
bool open_for_reading(const std::string& path, int& unit) {
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  return unit >= 0 && runtime::Open_Unit(unit, path, o) == runtime::Io_Ok;
}

void set_standard_dimensions() {
  for (const auto& l : lines) tables::Run_Dimensions.*l.field = l.standard;
}

// The value of one dimension line, or 0 when it cannot be read. Only the
// first 80 characters count; the value lies between the first "=" and the
// first "!", or between the start and the "!" when there is no "=".
int dimension_value(std::string_view record) {
  const std::string_view line = record.substr(0, 80);
  const std::size_t bang = line.find('!');
  if (bang == std::string_view::npos) return 0;
  const std::size_t eq = line.find('=');
  std::string_view field;
  if (eq == std::string_view::npos) {
    field = line.substr(0, bang);
  } else if (eq < bang) {
    field = line.substr(eq + 1, bang - eq - 1);
  }  // "=" only inside the comment: nothing before the "!" to read
  int v = 0;  // a null item or "/" leaves 0, which is refused below
  if (runtime::List_Read_Text(field, {v}) != runtime::Io_Ok) return 0;
  // 0 or below would give empty arrays that later stages index past.
  return v > 0 ? v : 0;
}

std::string separator_for(std::string_view os_tag) {
  if (os_tag == "WIN") return "\\";
  if (os_tag == "LIN" || os_tag == "SOL" || os_tag == "MAC") return "/";
  return "";
}

// quorvane.dim in the working directory, else in $QUORVANE, or "" when
// neither holds it.
std::string find_dimension_file() {
  if (runtime::File_Exists(File_Name)) return std::string(File_Name);
  std::string dir(runtime::Trim_Right(os::environment_text("QUORVANE")));
  if (dir.empty()) return "";
  const std::string sep = separator_for(tables::OS_Tag.trimmed());
  if (!sep.empty() && dir.back() != sep[0]) dir += sep;
  dir += File_Name;
  return runtime::File_Exists(dir) ? dir : "";
}
}  // namespace

void Read_Dimension_Unit(int unit) {
  for (const auto& l : lines) {
    std::string record;
    const int v = runtime::Read_Record(unit, record) == runtime::Io_Ok ? dimension_value(record) : 0;
    if (v > 0) {
      tables::Run_Dimensions.*l.field = v;
    } else {
      run_services::Write_Message(l.warning);
      run_services::Write_Message(l.adopted);
      tables::Run_Dimensions.*l.field = l.standard;
    }
  }
}

void Read_Dimension_File() {
  const std::string path = find_dimension_file();
  if (path.empty()) {
    set_standard_dimensions();
    return;
  }
  int unit = -1;
  if (!open_for_reading(path, unit)) {
    run_services::Write_Message("=>       WARNING: error opening file quorvane.dim");
    run_services::Write_Message("                  Standard dimensions are adopted");
    set_standard_dimensions();
    return;
  }
  Read_Dimension_Unit(unit);
  runtime::Close_Unit(unit);
}

float Read_Window_Size_Factor(std::string_view home_directory) {
  const std::string path = std::string(runtime::Trim_Right(home_directory)) + std::string(File_Name);
  if (!runtime::File_Exists(path)) return Standard_Window_Factor;
  int unit = -1;
  if (!open_for_reading(path, unit)) return Standard_Window_Factor;
  float factor = Standard_Window_Factor;
  std::string record;
  while (runtime::Read_Record(unit, record) == runtime::Io_Ok) {
    const std::string_view line = std::string_view(record).substr(0, 512);
    if (line.find("shorten") == std::string_view::npos) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) break;
    float v = 0.0f;
    const bool read = runtime::List_Read_Text(line.substr(eq + 1), {v}) == runtime::Io_Ok;
    // A factor outside (0, 1] would open a window of no size or larger than
    // the screen: treated as unreadable.
    if (read && std::isfinite(v) && v > 0.0f && v <= 1.0f) factor = v;
    break;
  }
  runtime::Close_Unit(unit);
  return factor;
}

}  // namespace qv::dimensions
