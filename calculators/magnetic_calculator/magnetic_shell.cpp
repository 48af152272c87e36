/*
 * Runs the calculator window: it opens the window, loads the database and turns each push button
 * into a command until Exit or a close request. A command reads its fields, checks them, builds a
 * listing in Output_Text and, where the output file is served, appends that text. Go! fills
 * Current_Group, from which the operator and orbit listings later work, so their results depend on
 * the last group found. The output file is polled after each message and before the button is
 * acted on, so a box just ticked already counts for that command.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "calculators/cell_metrics_listing/cell_fields.h"
#include "calculators/cell_metrics_listing/cell_metrics_listing.h"
#include "calculators/cell_metrics_listing/output_text.h"
#include "calculators/magnetic_calculator/magnetic_calculator.h"
#include "library/magnetic/magnetic_database.h"
#include "library/messages/message_windows.h"
#include "library/structure/cell_settings.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

// Declared outside the namespace on purpose: Magnetic_Resources calls it with a leading "::",
// which looks in the global namespace.
const qv::guikit::Resource_Set& moltheo_resources();

namespace qv::magnetic_calculator {

namespace {

// Returns exactly `length` characters, cut or filled with blanks. Callers rely on this: an empty
// field comes back as blanks for blank() to recognise, and a fixed number of leading characters
// can be compared.
std::string field_text(int field, std::size_t length) {
  std::string t;
  guikit::dialog_select(Main_Dialog);
  guikit::field_get_text(field, t);
  t.resize(length, ' ');
  return t;
}

// Only the space counts as blank, and an empty text is blank too.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

void show_text_error() { messages::Show_Error(text::Text_Error_State.message.trimmed()); }

// Compares element by element with a tolerance of 1.0e-5, as the matrix comes from text as floats:
// 1.000005 on the diagonal passes, 1.00002 does not.
bool near_identity(const math3d::Matrix3<float>& m) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (std::fabs(m(i, j) - (i == j ? 1.0f : 0.0f)) > 1.0e-5f) return false;
  return true;
}

}  // namespace

const guikit::Resource_Set& Magnetic_Resources() { return ::moltheo_resources(); }

Setting_Kind Classify_Setting(std::string_view text, math3d::Matrix3<float>& matrix, math3d::Vector3<float>& origin,
                              bool matrix_only) {
  text::Row3 o{};
  // The reader reports through Text_Error_State, which is tested before its origin is used; on
  // Unreadable the caller's origin keeps its old value.
  text::Get_Transformation_From_Text(runtime::Trim_Right(text), matrix, o);
  if (text::Text_Error_State.flag) return Setting_Kind::Unreadable;
  origin = {o[0], o[1], o[2]};
  const bool zero_origin = std::fabs(o[0]) <= 1.0e-5f && std::fabs(o[1]) <= 1.0e-5f && std::fabs(o[2]) <= 1.0e-5f;
  // "a,b,c;0,0,1/2" has the identity matrix but a shift of 0.5, so it is Other, yet Standard when
  // matrix_only is set.
  return near_identity(matrix) && (matrix_only || zero_origin) ? Setting_Kind::Standard : Setting_Kind::Other;
}

// ---- The output file -------------------------------------------------------------

void Poll_Output_File() {
  guikit::dialog_select(Main_Dialog);
  bool ticked = false;
  guikit::field_get_check(F_Write_File, ticked);
  if (ticked && Header_Pending) {
    // Cleared before the file is opened, so that a failed opening is reported once and not again
    // after every message.
    Header_Pending = false;
    int unit = 0;
    text::Get_Free_Unit(unit);
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    if (unit <= 0 || runtime::Open_Unit(unit, Output_File_Name, o) != runtime::Io_Ok) {
      messages::Show_Error("The file " + std::string(Output_File_Name) + " cannot be written");
      return;
    }
    Output_Unit = unit;
    Write_To_File = true;
    const std::string rule = "  " + std::string(45, '-');
    runtime::Write_Record(unit, rule);
    runtime::Write_Record(unit, "        Output of the program Moltheo");
    runtime::Write_Record(unit, "     (Version: 1.0, December 2016, the Quorvane developers)");
    runtime::Write_Record(unit, rule);
    runtime::Write_Record(unit, "");
    // Brings the header out to the file at once, as the unit stays open while the program runs.
    runtime::Flush_Unit(unit);
  } else if (!ticked && Write_To_File) {
    // Header_Pending stays false, so ticking the box again does not reopen the file, which would
    // empty it of the listings already written.
    runtime::Close_Unit(Output_Unit);
    Output_Unit = -1;
    Write_To_File = false;
  }
}

void Append_Output_To_File() {
  if (!Write_To_File) return;
  runtime::Write_Record(Output_Unit, trimmed(Output_Text));
  runtime::Flush_Unit(Output_Unit);
}

void Reset_Module_Data() {
  // The unit must be closed while its number is still known, before the lines below forget it. The
  // loaded database is not touched.
  if (Write_To_File) runtime::Close_Unit(Output_Unit);
  Output_Unit = -1;
  Write_To_File = false;
  Header_Pending = true;
  Output_Text.clear();
  Current_Group = {};
  Lookup_Group = {};
  Current_Cell = {};
}

// ---- Commands ----------------------------------------------------------------------

int Group_Of_Number_Text(std::string_view text) {
  const std::string t = trimmed(runtime::Adjust_Left(text));
  const std::size_t dot = t.find('.');
  // Accepts digits and dots only, with no dot at either end and no two together. An empty text has
  // no dot and leaves at the first test, before back() would read a character that is not there.
  if (dot == std::string::npos || dot == 0 || t.find_first_not_of("0123456789.") != std::string::npos ||
      t.back() == '.' || t.find("..") != std::string::npos) {
    return 0;
  }
  // The number of dots picks the notation: "195.1.1529" has two and is compared with the OG
  // numbers, "195.1" has one and is compared with the BNS numbers. The comparison is by text, so
  // "195.01" is not taken for "195.1".
  const bool og = std::count(t.begin(), t.end(), '.') == 2;
  if (!og && std::count(t.begin(), t.end(), '.') != 1) return 0;
  for (int g = 1; g <= magnetic::Magnetic_Groups_Count; ++g) {
    if ((og ? magnetic::OG_Number(g) : magnetic::BNS_Number(g)).trimmed() == t) return g;
  }
  return 0;
}

void Go_Command() {
  const std::string group = field_text(F_Group, 40);
  if (blank(group)) {
    messages::Show_Error("The symbol or the number of a group must be given");
    return;
  }
  std::string setting = text::Remove_Blanks(field_text(F_Setting, 90));
  // An identity setting with no origin shift is the standard one, however
  // it is written; a shifted origin ("a,b,c;0,0,1/2") is applied. A text
  // the reader rejects goes to the look-up, which reports it.
  math3d::Matrix3<float> m;
  math3d::Vector3<float> o{};
  // Brings all spellings of the identity to one text, so that the look-up sees the same setting
  // for each of them.
  if (!setting.empty() && Classify_Setting(setting, m, o) == Setting_Kind::Standard) setting = "a,b,c;0,0,0";
  // Classify_Setting may have left an error for a text it could not read; it is cleared here
  // because the look-up makes its own report.
  lib::Clear_Error(text::Text_Error_State);
  const std::string symbol = trimmed(runtime::Adjust_Left(group));
  if (magnetic::Magnetic_Database_Allocated)
    magnetic::Set_Magnetic_Group_From_Loaded_Database(symbol, setting, Lookup_Group);
  else
    magnetic::Set_Magnetic_Group_From_Database(symbol, setting, Lookup_Group, std::nullopt, std::nullopt, true);
  // A BNS number ("195.1") or an OG number ("195.1.1529"), as the group list
  // shows them, names the group of that number.
  if (magnetic::Magnetic_Error_State.flag && magnetic::Magnetic_Database_Allocated) {
    // Reached only after the plain look-up failed. The serial number found is looked up as text,
    // in the same setting, and the error state is tested again below.
    if (const int serial = Group_Of_Number_Text(symbol); serial > 0) {
      magnetic::Set_Magnetic_Group_From_Loaded_Database(std::to_string(serial), setting, Lookup_Group);
    }
  }
  // The look-up works on Lookup_Group and is copied over only on success, so a failure leaves
  // Current_Group as it was; the call after this then shows that earlier group again.
  if (magnetic::Magnetic_Error_State.flag)
    messages::Show_Error(magnetic::Magnetic_Error_State.message.trimmed());
  else
    Current_Group = Lookup_Group;
  Show_General_Information();
  Append_Output_To_File();
}

void Full_Info_Command() {
  guikit::dialog_select(Main_Dialog);
  int number = 0;
  guikit::field_get_int(F_Number, number);
  // The number serves as an index into the database from here on, so it is checked before anything
  // is opened.
  if (number < 1 || number > magnetic::Magnetic_Groups_Count) {
    messages::Show_Error("Bad Magnetic Space Group Number");
    return;
  }
  bool og = false;
  guikit::field_get_check(F_Full_Info_OG, og);
  const std::string setting = field_text(F_Setting, 90);
  // The text as typed: the standard setting is one that begins with
  // "a,b,c;0,0,0" and reads as the identity with no origin shift, so that
  // "a,b,c;0,0,0.5" is a setting of its own and "a,b,c; 0,0,0" asks for the
  // entry transformed to the identity.
  math3d::Matrix3<float> m;
  math3d::Vector3<float> o{};
  bool standard = false;
  if (setting.compare(0, 11, "a,b,c;0,0,0") == 0 || blank(setting)) {
    // A blank field is standard without being read. Otherwise "a,b,c;0,0,0" and "a,b,c;0,0,0.5"
    // both get here, since the prefix is the same, and only the first reads as Standard.
    standard = blank(setting) || Classify_Setting(setting, m, o) == Setting_Kind::Standard;
    if (!standard && text::Text_Error_State.flag) {
      show_text_error();
      return;
    }
  }
  // Reads the settings that are not standard and fills m and o for the call below. A text such as
  // "a,b,c; 0,0,0" comes back as Standard here but still goes on with its matrix and origin.
  if (!standard && Classify_Setting(setting, m, o) == Setting_Kind::Unreadable) {
    show_text_error();
    return;
  }
  int unit = 0;
  text::Get_Free_Unit(unit);
  runtime::Open_Options opts;
  // A scratch file lasts only until its unit is closed, which is why the listing is made from it
  // before Close_Unit.
  opts.status = runtime::File_Status::Scratch;
  if (unit <= 0 || runtime::Open_Unit(unit, "", opts) != runtime::Io_Ok) {
    messages::Show_Error("No scratch file can be made for the full information");
    return;
  }
  std::optional<std::string_view> description;
  if (og) description = "OG";
  // Without a matrix and an origin the entry is written in its standard setting; otherwise both
  // are handed over.
  if (standard)
    magnetic::write_magnetic_data(number, unit, std::nullopt, std::nullopt, true, description);
  else
    magnetic::write_magnetic_data(number, unit, m, o, true, description);
  Show_Full_Information(number, unit);
  runtime::Close_Unit(unit);
  Append_Output_To_File();
}

bool Read_Six_Reals(std::string_view text, float (&values)[6]) {
  // Read into a local array and copied only when all six numbers are there and finite, so a
  // failure leaves the caller's values unchanged.
  float v[6] = {};
  if (runtime::List_Read_Text(text, {v[0], v[1], v[2], v[3], v[4], v[5]}) != runtime::Io_Ok) return false;
  for (float x : v)
    if (!std::isfinite(x)) return false;
  for (int i = 0; i < 6; ++i) values[i] = v[i];
  return true;
}

void Metrics_Command() {
  const std::string axes = field_text(F_Axes, 40);
  if (blank(axes)) {
    messages::Show_Error("The unit cell parameters must be given");
    return;
  }
  const std::string angles = field_text(F_Angles, 40);
  cell::Cell_Type c;
  // Read into a local cell, so that Current_Cell keeps its last contents when the fields cannot be
  // read.
  if (!cell_metrics_listing::Read_Cell_Fields(axes, angles, c)) return;
  Current_Cell = c;
  std::string setting = field_text(F_Setting, 90);
  if (blank(setting)) {
    setting = "a,b,c;0,0,0";
    // Writes the assumed setting back, so the field shows what the listing was made with.
    guikit::field_put_text(F_Setting, setting);
  }
  setting = text::Remove_Blanks(setting);
  // The origin shift plays no part for the cell: the matrix alone decides.
  math3d::Matrix3<float> m;
  math3d::Vector3<float> o{};
  switch (Classify_Setting(setting, m, o, true)) {
    case Setting_Kind::Standard: break;
    // Only the message is shown; the cell is then listed with the axes and angles as given.
    case Setting_Kind::Unreadable: show_text_error(); break;
    case Setting_Kind::Other: {
      cell::Cell_Type changed;
      // The changed cell is built apart and taken over only without an error, so a matrix that
      // cannot be applied leaves the entered cell to be listed.
      cell::Change_Cell_Setting(Current_Cell, m, changed);
      if (cell::Cell_Error_State.flag)
        messages::Show_Error(cell::Cell_Error_State.message.trimmed());
      else
        Current_Cell = changed;
      break;
    }
  }
  guikit::dialog_select(Main_Dialog);
  Output_Text.clear();
  Output_Text = cell_metrics_listing::Cell_Metrics_Text(Current_Cell);
  cell_metrics_listing::Show_Output(Output_Text, F_Output, Cut_Note);
  Append_Output_To_File();
}

void List_Groups_Command() {
  if (!guikit::dialog_load(Selection_Dialog)) return;
  // Modal: the choices are read after the dialog was left. They and the button that closed it must
  // be read before dialog_unload, and dialog 102 has to be selected again afterwards.
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  int system = 1;
  int type = 1;
  guikit::field_get_radio(F_First_System, system);
  guikit::field_get_radio(F_First_Type, type);
  // Cancel, Escape or the window's close leave the output as it was.
  const bool chosen = guikit::dialog_exit_button() == guikit::Button_Ok;
  guikit::dialog_unload();
  guikit::dialog_select(Main_Dialog);
  if (chosen) List_Magnetic_Groups_By_Type(system, type);
}

bool Magnetic_Symmetry_Dialog(int button) {
  switch (button) {
    case F_Go: Go_Command(); break;
    case F_Symbol_Operators:
      List_Symmetry_Operators();
      Append_Output_To_File();
      break;
    case F_Full_Info: Full_Info_Command(); break;
    case F_Orbit:
      // A field that could not be read gives false; Output_Text then still holds the listing
      // before it, which must not be appended a second time.
      if (List_Atom_Orbit()) Append_Output_To_File();
      break;
    case F_Metrics: Metrics_Command(); break;
    case F_List_Groups: List_Groups_Command(); break;
    case F_Family_BNS:
    case F_Family_OG: {
      const std::string symbol = field_text(F_Group, 40);
      if (blank(symbol)) {
        messages::Show_Error("The symbol of a Crystallographic Space Group must be given!");
        break;
      }
      // One field serves both buttons; the button alone decides which notation the family is
      // searched in.
      List_Magnetic_Family(symbol, button == F_Family_OG);
      if (button == F_Family_OG) Append_Output_To_File();
      break;
    }
    // False ends the message loop in Magnetic_Symmetry_Main, and the closing steps there still
    // run.
    case F_Exit: return false;
    default: break;
  }
  return true;
}

int Magnetic_Symmetry_Main() {
  guikit::Main_Window_Options w;
  w.title = "Magnetic Symmetry Calculator";
  w.x = 20;
  w.y = 125;
  w.content_dialog = Main_Dialog;
  // The window comes before the database, so that a failed load can be shown over it; that path
  // must then close the window itself.
  if (!guikit::open_main_window(w)) return 1;
  magnetic::Load_Magnetic_Database_Text();
  if (magnetic::Magnetic_Database_Error_State.flag) {
    messages::Show_Error(magnetic::Magnetic_Database_Error_State.message.trimmed());
    guikit::close_main_window();
    return 1;
  }
  // Lets a change in a field, such as ticking the file box, come through the loop as a message of
  // its own. The switch ignores it, but Poll_Output_File has run by then.
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  for (bool running = true; running;) {
    const guikit::Message msg = guikit::next_message();
    Poll_Output_File();
    switch (msg.kind) {
      case guikit::Message_Kind::Push_Button: running = Magnetic_Symmetry_Dialog(msg.value1); break;
      case guikit::Message_Kind::Close_Request: running = false; break;
      default: break;
    }
  }
  // Exit and the close request both end here, so the output file is closed in one place, before
  // the window and the database go.
  if (Write_To_File) runtime::Close_Unit(Output_Unit);
  Write_To_File = false;
  Output_Unit = -1;
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::close_main_window();
  magnetic::Free_Magnetic_Database();
  return 0;
}

}  // namespace qv::magnetic_calculator
