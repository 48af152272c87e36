#include "editor/editor_model/dimension_file.h"

#include <array>
#include <string>
#include <string_view>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/messages.h"
#include "platform/os/environment.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_model {

namespace {
constexpr std::string_view File_Name = "quorvane.dim";

struct Dimension_Line {
  int Run_Dimensions_Type::*field;
  int standard;
  std::string_view warning;
  std::string_view adopted;
};

// One blank after MaxPOINT, two after the others.
const std::array<Dimension_Line, 4> lines{{
    {&Run_Dimensions_Type::MaxPOINT, Standard_Dimensions.MaxPOINT,
     "=>       WARNING: error reading MaxPOINT in file quorvane.dim",
     "                  Standard value MaxPOINT = 70000 adopted"},
    {&Run_Dimensions_Type::MaxREFLX, Standard_Dimensions.MaxREFLX,
     "=>       WARNING: error reading MaxREFLX  in file quorvane.dim",
     "                  Standard value MaxREFLX = 20000 adopted"},
    {&Run_Dimensions_Type::MaxPARAM, Standard_Dimensions.MaxPARAM,
     "=>       WARNING: error reading MaxPARAM  in file quorvane.dim",
     "                  Standard value MaxPARAM = 500 adopted"},
    {&Run_Dimensions_Type::MaxOVERL, Standard_Dimensions.MaxOVERL,
     "=>       WARNING: error reading MaxOVERL  in file quorvane.dim",
     "                  Standard value MaxOVERL = 2024 adopted"},
}};

void set_standard_dimensions() {
  for (const auto& l : lines) Run_Dimensions.*l.field = l.standard;
}

// The value of one line, 0 when it cannot be read: the text between the
// first "=" and the first "!" of the first 80 characters ("!" before "="
// leaves nothing), or from the start to the "!" when there is no "=".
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
  }
  if (runtime::Trim_Right(field).empty()) return 0;
  int v = 0;  // a null value or a "/" leaves 0, which is refused
  if (runtime::List_Read_Text(field, {v}) != runtime::Io_Ok) return 0;
  return v > 0 ? v : 0;
}

std::string separator_for(std::string_view tag) {
  if (tag == "WIN") return "\\";
  if (tag == "LIN" || tag == "SOL" || tag == "MAC") return "/";
  return "";
}

// quorvane.dim in the working directory, else in $QUORVANE, or "". The
// directory is taken whole: a name cut at a fixed length could name another
// file.
std::string find_dimension_file() {
  if (runtime::File_Exists(File_Name)) return std::string(File_Name);
  std::string dir(runtime::Trim_Right(os::environment_text("QUORVANE")));
  if (dir.empty()) return "";
  const std::string sep = separator_for(Operating_System_Tag.trimmed());
  if (!sep.empty() && dir.back() != sep[0]) dir += sep;
  dir += File_Name;
  return runtime::File_Exists(dir) ? dir : "";
}
}  // namespace

void Editor_Read_Dimension_Unit(int unit) {
  for (const auto& l : lines) {
    std::string record;
    const int v = runtime::Read_Record(unit, record) == runtime::Io_Ok ? dimension_value(record) : 0;
    if (v > 0) {
      Run_Dimensions.*l.field = v;
    } else {
      Editor_Write_Message(l.warning);
      Editor_Write_Message(l.adopted);
      Run_Dimensions.*l.field = l.standard;
    }
  }
}

void Editor_Read_Dimension_File() {
  const std::string path = find_dimension_file();
  if (path.empty()) {
    set_standard_dimensions();
    return;
  }
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(Dimension_File_Unit, path, o) != runtime::Io_Ok) {
    Editor_Write_Message("=>       WARNING: error opening file quorvane.dim");
    Editor_Write_Message("                  Standard dimensions are adopted");
    runtime::Close_Unit(Dimension_File_Unit);
    set_standard_dimensions();
    return;
  }
  Editor_Read_Dimension_Unit(Dimension_File_Unit);
  runtime::Close_Unit(Dimension_File_Unit);
}

}  // namespace qv::editor_model
