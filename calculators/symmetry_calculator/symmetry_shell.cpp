/*
 * Runs the dialog's event loop and keeps the shown group up to date. A button builds Shown_Group
 * from a symbol or from generators; Apply_Group_Setting then computes Setting_Group, and
 * Adopt_Setting_Group copies it back only if Setting_Done is set, before Show_Group_Information
 * fills the fields. That order matters, because the adoption reads the matrix and origin stored by
 * the setting step and the Wyckoff positions still held in the old setting. The library calls
 * report failure through shared error states, which are tested right after the call.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "calculators/cell_metrics_listing/output_text.h"
#include "calculators/symmetry_calculator/symmetry_calculator.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/fraction_text.h"
#include "library/text/matrix_text.h"
#include "library/text/text_basics.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/windows.h"
#include "platform/runtime/edit_format.h"

// Declared at global scope, which is why Symmetry_Resources calls it with a leading "::".
const qv::guikit::Resource_Set& orlenza_resources();

namespace qv::symmetry_calculator {

namespace {

using cell_metrics_listing::Append_Line;

// The text of a field cut or blank-padded to `length`.
std::string field_text(int field, std::size_t length) {
  // Reads from the dialog that is currently selected, so each caller selects Main_Dialog first.
  std::string t;
  guikit::field_get_text(field, t);
  t.resize(length, ' ');
  return t;
}

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string trimmed(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

void show_symmetry_error() { messages::Show_Error(symmetry::Symmetry_Error_State.message.trimmed()); }

// Allows 1e-5 per element, so rounding in the text reader does not turn the standard setting into
// a change.
bool is_identity(const math3d::Matrix3<float>& m) {
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (std::fabs(m(i, j) - (i == j ? 1.0f : 0.0f)) > 1.0e-5f) return false;
  return true;
}

bool is_zero(const math3d::Vector3<float>& v) {
  return std::fabs(v[0]) <= 1.0e-5f && std::fabs(v[1]) <= 1.0e-5f && std::fabs(v[2]) <= 1.0e-5f;
}

// One component of a coordinate text: the linear part in x, y, z and the
// constant, the constant reduced into [0, 1).
std::string component_text(std::string_view linear, double constant) {
  // Subtracting the floor also brings negative constants into range: -0.25 becomes 0.75 and 1.5
  // becomes 0.5.
  constant -= std::floor(constant);
  // A value just below 1, such as 0.999999, is a lattice translation blurred by rounding and
  // counts as 0; without this it would be written as a fraction.
  if (std::fabs(constant - 1.0) < 1.0e-5 || std::fabs(constant) < 1.0e-5) constant = 0.0;
  std::string out(linear);
  if (constant != 0.0) {
    std::string c = text::fraction_string(static_cast<float>(constant));
    // A plus sign is needed only to join the constant to a linear part; a component that is a
    // constant alone starts without it.
    if (out.empty() && !c.empty() && c[0] == '+') c.erase(0, 1);
    out += c;
  }
  if (out.empty()) out = "0";
  return out;
}

// After a failed symbol or generator list no earlier group stays shown: the
// group, its setting, its fields, its operators and its listing are cleared.
void clear_group_results() {
  // The module data and the fields are cleared together, so a listing asked for afterwards does
  // not read a group whose fields are already empty.
  Shown_Group = {};
  Setting_Group = {};
  Setting_Done = false;
  Info_Text.clear();
  guikit::dialog_select(Main_Dialog);
  for (const int f : {F_Number, F_HM, F_Hall, F_General_Symbol, F_Crystal_System, F_Laue, F_Point_Group, F_Lattice,
                      F_Reduced_Ops, F_Multiplicity, F_Centre, F_Operators, F_Info}) {
    guikit::field_clear(f);
  }
}

void trigger_setting_then_show() {
  Apply_Group_Setting();
  // When the setting is the standard one, cannot be read or cannot be applied, the group is shown
  // as it was built.
  if (Setting_Done) Adopt_Setting_Group();
  Show_Group_Information();
}

}  // namespace

const guikit::Resource_Set& Symmetry_Resources() { return ::orlenza_resources(); }

std::string Setting_Field_Text() {
  guikit::dialog_select(Main_Dialog);
  std::string t = field_text(F_Setting, 90);
  if (blank(t)) {
    t = "a,b,c;0,0,0";
    // The default is written back to the field, so the user sees the setting that is in force.
    // This short text is returned without padding.
    guikit::field_put_text(F_Setting, t);
  }
  return t;
}

bool Read_Setting_Text(std::string_view text, math3d::Matrix3<float>& matrix, math3d::Vector3<float>& origin) {
  // The field text arrives padded to 90 characters and may have blanks inside; the reader gets it
  // without them.
  const std::string compact = text::Remove_Blanks(text);
  text::Row3 o{};
  text::Get_Transformation_From_Text(compact, matrix, o);
  if (text::Text_Error_State.flag) return false;
  // The caller's origin is assigned only after a successful reading.
  origin = {o[0], o[1], o[2]};
  return true;
}

void Apply_Group_Setting() {
  // Cleared first, so that each early return below means "no change" to the caller.
  Setting_Done = false;
  const std::string text = Setting_Field_Text();
  math3d::Matrix3<float> m;
  math3d::Vector3<float> o{};
  if (!Read_Setting_Text(text, m, o)) {
    messages::Show_Error(text::Text_Error_State.message.trimmed());
    return;
  }
  // The standard setting is the identity with no origin shift: a shifted
  // origin ("a,b,c;0,0,1/2") is a setting of its own.
  if (is_identity(m) && is_zero(o)) return;
  // Adopt_Setting_Group needs this matrix and origin later to transform the Wyckoff positions.
  // They are stored before the change is tried, so they are valid for Setting_Group only when
  // Setting_Done is true.
  Setting_Matrix = m;
  Setting_Origin = o;
  symmetry::Setting_Change_NonConv(m, o, Shown_Group, Setting_Group);
  if (symmetry::Symmetry_Error_State.flag) {
    show_symmetry_error();
    return;
  }
  Setting_Done = true;
}

bool Transform_Position_Text(std::string_view text, const math3d::Matrix3<float>& matrix,
                             const math3d::Vector3<float>& origin, std::string& out) {
  // An error left by an earlier call would otherwise be taken for a failure to read this text.
  lib::Clear_Error(symmetry::Symmetry_Error_State);
  math3d::Matrix3<int> rot;
  math3d::Vector3<float> t{};
  symmetry::Read_SymOp_String(runtime::Trim_Right(text), 1, rot, &t, false);
  if (symmetry::Symmetry_Error_State.flag) {
    // The failure is reported by the return value alone; leaving the flag set could mislead a
    // later test of the same state.
    lib::Clear_Error(symmetry::Symmetry_Error_State);
    return false;
  }
  // P has the new axes as columns: P = matrix^T; x' = P^-1 (A p + t - o).
  math3d::Matrix3<double> p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) p(i, j) = matrix(j, i);
  const math3d::Matrix3<double> pinv = math3d::Inverse_3x3_Or_Zero(p);
  // The inverse of a regular matrix has at least one nonzero element, so an all-zero result can
  // only mean that P has no inverse.
  bool singular = true;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (pinv(i, j) != 0.0) singular = false;
  if (singular) return false;
  math3d::Matrix3<float> linear;
  double constant[3] = {};
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      double s = 0;
      // Gives the linear part P^-1 A. For the new axes 2a,b,c the first row of P^-1 is (1/2, 0,
      // 0), so x becomes x/2.
      for (int k = 1; k <= 3; ++k) s += pinv(i, k) * rot(k, j);
      linear(i, j) = static_cast<float>(s);
    }
    // Gives the constant part P^-1 (t - o). With the identity and origin (1/4, 0, 0), "x,1/4,z"
    // has the constants -0.25, 0.25 and 0, which component_text reduces to 0.75, 0.25 and 0.
    for (int k = 1; k <= 3; ++k) constant[i - 1] += pinv(i, k) * (double(t[k - 1]) - origin[k - 1]);
  }
  // The matrix text is written in place through a reference, so the string must have its full
  // length beforehand.
  std::string rows(200, ' ');
  text::Get_Text_From_Matrix(linear, runtime::Text_Ref(rows), "xyz");
  const std::string joined = trimmed(rows);
  std::string parts[3];
  std::size_t start = 0;
  for (int i = 0; i < 3; ++i) {
    // The first two parts end at a comma and the third takes the rest; a text with fewer than two
    // commas is rejected.
    const std::size_t comma = i < 2 ? joined.find(',', start) : std::string::npos;
    parts[i] = joined.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos && i < 2) return false;
    start = comma + 1;
  }
  out = component_text(parts[0], constant[0]) + "," + component_text(parts[1], constant[1]) + "," +
        component_text(parts[2], constant[2]);
  // The result must fit a position entry of the Wyckoff table. For a longer one `out` is already
  // filled, so callers must go by the return value.
  return out.size() <= static_cast<std::size_t>(symmetry::Position_Text_Length);
}

// Call this only while Setting_Done is true. Group data is copied field by field because the two
// types differ, notably in their rotations; the Wyckoff table is not copied but converted from the
// one Shown_Group still holds.
void Adopt_Setting_Group() {
  const symmetry::NonConv_SpaceGroup_Type& s = Setting_Group;
  symmetry::SpaceGroup_Type& g = Shown_Group;
  g.Number = s.Number;
  g.HM_Symbol = s.HM_Symbol;
  g.Hall_Symbol = s.Hall_Symbol;
  g.Generalized_Hall = s.Generalized_Hall;
  g.Crystal_System = s.Crystal_System;
  g.Laue_Class = s.Laue_Class;
  g.Point_Group = s.Point_Group;
  g.Setting_Choice = s.Setting_Choice;
  g.Setting_Type = s.Setting_Type;
  g.Bravais_Letter = s.Bravais_Letter;
  g.Lattice_Symbol = s.Lattice_Symbol;
  g.Num_Lattice_Points = s.Num_Lattice_Points;
  g.Centring_Vectors = s.Centring_Vectors;
  g.Bravais_Text = s.Bravais_Text;
  g.Centre_Text = s.Centre_Text;
  g.Centrosymmetry = s.Centrosymmetry;
  g.Centre_Coord = s.Centre_Coord;
  g.Num_Reduced_Ops = s.Num_Reduced_Ops;
  g.Multiplicity = s.Multiplicity;
  g.Num_Generators = s.Num_Generators;
  g.Op_Texts = s.Op_Texts;
  // Sized by the multiplicity; should Setting_Group hold fewer operators, the remaining entries
  // keep their default values.
  g.Ops.assign(static_cast<std::size_t>(std::max(0, s.Multiplicity)), {});
  for (std::size_t k = 0; k < g.Ops.size() && k < s.Ops.size(); ++k) {
    // Rounding is needed because a plain cast cuts towards zero and would turn 0.99999 into 0.
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) g.Ops[k].Rotation(i, j) = static_cast<int>(std::lround(s.Ops[k].Rotation(i, j)));
    g.Ops[k].Translation = s.Ops[k].Translation;
  }
  // The special positions follow into the new setting: the representatives
  // transformed, the multiplicities scaled by the volume ratio.
  math3d::Matrix3<float> p;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) p(i, j) = Setting_Matrix(i, j);
  // The absolute value makes a left-handed choice of axes count the same. For 2a,b,c the ratio is
  // 2, so a multiplicity of 4 becomes 8; a ratio of 1/2 makes it 2.
  const double volume_ratio = std::fabs(static_cast<double>(math3d::Determinant_3x3_Real(p)));
  // Built apart from g.Wyckoff, because the loop still reads the old orbits through references
  // into it.
  symmetry::Wyckoff_Info_Type moved;
  Untransformed_Orbits.clear();
  for (int k = 1; k <= g.Wyckoff.Num_Orbits; ++k) {
    const symmetry::Wyckoff_Orbit_Type& o = g.Wyckoff.Orbits[k - 1];
    symmetry::Wyckoff_Orbit_Type n = o;
    n.Multiplicity = static_cast<int>(std::lround(o.Multiplicity * volume_ratio));
    bool ok = true;
    // One position that fails ends the loop and drops the whole orbit, so no orbit mixes positions
    // of two settings.
    for (int i = 0; i < o.Num_Positions && ok; ++i) {
      std::string t;
      ok = Transform_Position_Text(o.Positions[static_cast<std::size_t>(i)].view(), Setting_Matrix, Setting_Origin, t);
      if (ok) n.Positions[static_cast<std::size_t>(i)] = t;
    }
    if (!ok) {
      // The orbit is named by its first position in the old setting, or by "?" when that entry is
      // blank.
      Untransformed_Orbits.push_back(o.Positions[0].trimmed().empty() ? std::string("?") : trimmed(o.Positions[0].view()));
      continue;
    }
    moved.Orbits[static_cast<std::size_t>(moved.Num_Orbits++)] = n;
  }
  g.Wyckoff = moved;
}

int Selected_Operator_Count(const symmetry::SpaceGroup_Type& group) {
  guikit::dialog_select(Main_Dialog);
  // Starts as 1, the choice of the full list, in case the radio group gives no value.
  int which = 1;
  guikit::field_get_radio(F_Full_List, which);
  switch (which) {
    case 2: return group.Num_Reduced_Ops;
    // With 2 reduced operators this gives 2 when Centrosymmetry is 1 and 4 otherwise. The result
    // is not checked against the operator table; callers clamp it before indexing.
    case 3: return group.Centrosymmetry == 1 ? group.Num_Reduced_Ops : 2 * group.Num_Reduced_Ops;
    default: return group.Multiplicity;
  }
}

void Show_Group_Information() {
  // Changes no group data, so it can run again just to redraw after another radio choice. It also
  // replaces Info_Text, and with it any listing on show.
  const symmetry::SpaceGroup_Type& g = Shown_Group;
  guikit::dialog_select(Main_Dialog);
  guikit::field_put_int(F_Number, g.Number);
  guikit::field_put_text(F_HM, g.HM_Symbol.trimmed());
  guikit::field_put_text(F_Hall, g.Hall_Symbol.trimmed());
  guikit::field_put_text(F_General_Symbol, g.Generalized_Hall.trimmed());
  guikit::field_put_text(F_Crystal_System, g.Crystal_System.trimmed());
  guikit::field_put_text(F_Laue, g.Laue_Class.trimmed());
  guikit::field_put_text(F_Point_Group, g.Point_Group.trimmed());
  guikit::field_put_text(F_Lattice, g.Bravais_Letter.trimmed());
  guikit::field_put_int(F_Reduced_Ops, g.Num_Reduced_Ops);
  guikit::field_put_int(F_Multiplicity, g.Multiplicity);
  guikit::field_put_text(F_Centre, g.Centre_Text.trimmed());

  const int n = std::clamp(Selected_Operator_Count(g), 0, static_cast<int>(g.Op_Texts.size()));
  // The grid keeps at least 6 rows: a group with 4 operators fills rows 1 to 4 and leaves 5 and 6
  // blank and read-only.
  guikit::grid_set_rows(F_Operators, std::max(n, 6));
  for (int r = 1; r <= std::max(n, 6); ++r) {
    if (r <= n) {
      guikit::grid_set_row_label(F_Operators, r, runtime::Format_Text("(i3)", {r}));
      // The row may have been a read-only filler row for a group with fewer operators, so its
      // state is set each time.
      guikit::grid_set_cell_state(F_Operators, 1, r, guikit::Field_State::Enabled);
      guikit::grid_put_text(F_Operators, 1, r, g.Op_Texts[static_cast<std::size_t>(r - 1)].trimmed());
    } else {
      guikit::grid_set_row_label(F_Operators, r, " ");
      guikit::grid_put_text(F_Operators, 1, r, " ");
      guikit::grid_set_cell_state(F_Operators, 1, r, guikit::Field_State::Read_Only);
    }
  }

  Info_Text = "Setting: " + trimmed(g.Setting_Type.view()) + "\r\n\r\n";
  for (int i = 2; i <= static_cast<int>(g.Centring_Vectors.size()); ++i) {
    runtime::Fixed_Text<40> v;
    text::Compact_Fraction_Vector_Text(g.Centring_Vectors[static_cast<std::size_t>(i - 1)], v);
    Append_Line(Info_Text,
                runtime::Format_Text("(A,I3,A)", {"   Lattice centring vector # ", i - 1, "   " + trimmed(v.view())}));
  }
  cell_metrics_listing::Show_Output(Info_Text);
}

void Go_From_Symbol() {
  guikit::dialog_select(Main_Dialog);
  const std::string symbol = field_text(F_Symbol, 40);
  // A blank symbol leaves the shown group and all results as they are.
  if (blank(symbol)) return;
  const std::string shown = trimmed(runtime::Adjust_Left(symbol));
  // The builder writes straight into Shown_Group, so after a failure the previous group cannot be
  // relied on and everything is cleared.
  symmetry::Set_SpaceGroup(shown, Shown_Group);
  if (symmetry::Symmetry_Error_State.flag) {
    const std::string why = trimmed(runtime::Adjust_Left(symmetry::Symmetry_Error_State.message.trimmed()));
    clear_group_results();
    messages::Show_Error("The symbol \"" + shown + "\" is not a space group (" + why + ")");
    return;
  }
  trigger_setting_then_show();
}

void Group_From_Generators() {
  Generators_Failed = false;
  Generator_List generators;
  guikit::dialog_select(Main_Dialog);
  const std::string text = field_text(F_Generators, 512);
  if (blank(text)) {
    messages::Show_Information("You need introduce generators separed by \";\" !");
    return;
  }
  const int count = Split_Generators(text, generators);
  // The blank symbol and the word "gen" go with a build from the generator list, of which only the
  // first `count` entries are in use.
  symmetry::Set_SpaceGroup(std::string(20, ' '), Shown_Group, text::Const_Text_Array(generators), count, "gen");
  if (symmetry::Symmetry_Error_State.flag) {
    const std::string why = symmetry::Symmetry_Error_State.message.str();
    clear_group_results();
    messages::Show_Error(runtime::Trim_Right(why));
    Generators_Failed = true;
  }
}

int Split_Generators(std::string_view text, Generator_List& generators) {
  // Clears all entries, so those beyond the count hold no text from an earlier use of the array.
  for (auto& g : generators) g.blank();
  int count = 0;
  std::string rest = runtime::Adjust_Left(text);
  // The test for blanks makes a trailing ";" end the list: "x,y,z; " gives one generator, not two.
  while (count < Max_Generators && !blank(rest)) {
    const std::size_t p = rest.find(';');
    if (p == std::string::npos) {
      generators[static_cast<std::size_t>(count++)] = trimmed(rest);
      break;
    }
    // An empty piece between two separators still takes a place and is counted, so "a;;b" gives 3.
    generators[static_cast<std::size_t>(count++)] = rest.substr(0, p);
    rest = rest.substr(p + 1);
  }
  return count;
}

void Symmetry_Calculator_Dialog(int button) {
  switch (button) {
    case F_Go: Go_From_Symbol(); break;
    case F_From_Generators:
      Group_From_Generators();
      // After a failed build the results are already cleared, and showing the group would fill the
      // fields again from an empty one.
      if (!Generators_Failed) trigger_setting_then_show();
      break;
    case F_Symbol_Operators: List_Operator_Symbols(); break;
    case F_Wyckoff: List_Wyckoff_Positions(); break;
    case F_Extinctions: List_Extinction_Conditions(); break;
    case F_Orbit: List_Position_Orbit(); break;
    case F_Metrics: Metrics_Data(); break;
    default: break;
  }
}

int Symmetry_Calculator_Main() {
  guikit::Main_Window_Options o;
  o.title = "Symmetry Calculator";
  o.x = 20;
  o.y = 125;
  o.content_dialog = Main_Dialog;
  if (!guikit::open_main_window(o)) return 1;
  // Changes of the radio buttons arrive as Field_Changed messages, which are switched on here for
  // the loop and off again before the window closes.
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  Generators_Failed = false;
  for (bool running = true; running;) {
    const guikit::Message m = guikit::next_message();
    switch (m.kind) {
      case guikit::Message_Kind::Push_Button: Symmetry_Calculator_Dialog(m.value1); break;
      case guikit::Message_Kind::Field_Changed:
        // Only the three radio buttons of the operator list matter here, and only when both
        // message values name the same field. The group is not rebuilt; its information and
        // operator grid are shown again with the new selection.
        if (m.value1 == m.value2 && (m.value1 == F_Full_List || m.value1 == F_Reduced_Set || m.value1 == F_No_Centring))
          Show_Group_Information();
        break;
      case guikit::Message_Kind::Close_Request: running = false; break;
      default: break;
    }
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::close_main_window();
  return 0;
}

}  // namespace qv::symmetry_calculator
