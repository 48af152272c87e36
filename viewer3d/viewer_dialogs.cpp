/*
 * Carries values both ways between the dialog fields and the scene, view and shape settings. The
 * Fill functions write the scene into the fields; Apply_Dialog takes a confirmed dialog and
 * Dialog_Field_Changed a single edited field, and both pass the values on to the scene's setters
 * or straight into the view state. Field calls name no dialog and act on the one selected last, so
 * a dialog is selected before its fields are used, and the handlers finish by selecting the main
 * dialog 101 again. box_at_opening keeps the limits that Cancel_Box_Dialog puts back.
 */
#include "viewer3d/viewer_dialogs.h"

#include <cmath>
#include <optional>

#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/runtime/edit_format.h"
#include "viewer3d/bonds.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/view.h"
#include "viewer3d/viewer_main.h"

namespace qv::viewer3d {

namespace {

// In the order of Set_Scene_Box: xmin, xmax, ymin, ymax, zmin, zmax. Box_Limits_Fault counts on
// each minimum standing at an even index with its maximum next to it.
constexpr int box_fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
// In the order a, b, c, alpha, beta, gamma, which apply_cell splits into two triples.
constexpr int cell_fields[6] = {1029, 1031, 1033, 1035, 1037, 1039};
// Position i in this array and in its label array belongs to component i of an Rgba, so the two
// arrays must keep the same order.
constexpr int atom_colour[4] = {1124, 1125, 1126, 1105};
constexpr int atom_colour_labels[4] = {1121, 1122, 1123, 1104};
constexpr int bond_colour[4] = {1163, 1164, 1165, 1166};
constexpr int bond_colour_labels[4] = {1159, 1160, 1161, 1162};
constexpr int specular_fields[3] = {1181, 1182, 1183};
constexpr int lamp_fields[3] = {1189, 1190, 1191};
constexpr int diffuse_fields[3] = {1196, 1197, 1198};

// Insert_Atom recognises the new-atom entry by comparing the selected text with this one, so it
// must stay equal to the text in the list; the same holds for the bond and vector entries.
const char* const new_atom = "-New atom-";
const char* const new_bond = "-New bond-";
const char* const new_vector = "-New k vector-";

std::string trimmed(std::string s) {
  const auto b = s.find_first_not_of(' ');
  // A string of blanks only has no first character to cut from and gives an empty string.
  // Otherwise "  Fe " has b = 2 and its last letter at 3, so two characters are kept.
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// Gives 0 when nothing can be read. It leaves `dialog` selected, so a caller that wants fields of
// another dialog must select that one afterwards.
int selection(int dialog, int list) {
  guikit::dialog_select(dialog);
  int i = 0;
  if (!guikit::field_get_option(list, i)) return 0;
  return i;
}

// The chosen entry's text, trimmed ("" with none).
std::string selected_text(int dialog, int list) {
  guikit::dialog_select(dialog);
  int i = 0;
  if (!guikit::field_get_option(list, i) || i < 1) return {};
  std::string t;
  guikit::field_get_text(list, t);
  return trimmed(t);
}

int entries(int dialog, int list) {
  guikit::dialog_select(dialog);
  int n = 0;
  guikit::field_option_count(list, n);
  return n;
}

// The selection as an item of the list, not its new-entry item: 1 .. n - 1.
int chosen_item(int dialog, int list) {
  const int i = selection(dialog, list);
  // The new-entry item stands last: with 4 entries, 1 to 3 are returned as they are, while 4 gives
  // 0, the same as no choice.
  return i >= 1 && i < entries(dialog, list) ? i : 0;
}

std::string text_of(int field, std::size_t n) {
  std::string t;
  guikit::field_get_text(field, t);
  // Trimmed before the cut, so leading blanks do not use up the n characters.
  t = trimmed(t);
  return t.substr(0, std::min(t.size(), n));
}

// On failure `v` keeps its old value. remember_box_at_opening relies on this to keep an earlier
// limit where a field does not read, and apply_lamp leaves that component of the lamp alone.
bool real_of(int field, float& v) {
  double d = 0;
  if (!guikit::field_get_real(field, d) || !std::isfinite(d)) return false;
  v = static_cast<float>(d);
  return true;
}

void enable(int field, bool on) {
  guikit::field_set_state(field, on ? guikit::Field_State::Enabled : guikit::Field_State::Disabled);
}

void enable_colour(const int fields[4], const int labels[4], bool on) {
  for (int i = 0; i < 4; ++i) {
    enable(fields[i], on);
    enable(labels[i], on);
  }
}

// Components show as whole hundredths with the rest cut off: 0.255 shows as 25.
void put_colour(const int fields[4], const Rgba& c) {
  for (int i = 0; i < 4; ++i) guikit::field_put_int(fields[i], static_cast<int>(c[static_cast<std::size_t>(i)] * 100));
}

// Entries are limited to 0 to 100 before the division, so 150 gives 1.0 and no component leaves
// the range 0 to 1.
Rgba get_colour(const int fields[4]) {
  Rgba c{0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    int v = 0;
    guikit::field_get_int(fields[i], v);
    c[static_cast<std::size_t>(i)] = static_cast<float>(std::clamp(v, 0, 100)) / 100;
  }
  return c;
}

void main_dialog(bool& continuous_read) {
  guikit::dialog_select(101);
  int mode = 1;
  // The id of the group's first button stands for the whole group and yields the position chosen;
  // a position outside 1 to 3 leaves the mouse mode as it was.
  if (guikit::field_get_radio(1002, mode) && mode >= 1 && mode <= 3) Viewer.Mouse_Mode = mode;
  bool on = false;
  guikit::field_get_check(1208, on);
  continuous_read = on;
  guikit::field_put_text(1006, on ? "READ CONTINUOUS" : Viewer.Scene_File_Name);
}

// The group is given either by symbol or by operators: position 1 enables 1007 and 1008 and
// disables 1011 and 1012, any other position does the reverse.
void symmetry_mode() {
  guikit::dialog_select(102);
  int m = 1;
  guikit::field_get_radio(1009, m);
  const bool by_symbol = m == 1;
  enable(1007, by_symbol);
  enable(1008, by_symbol);
  enable(1011, !by_symbol);
  enable(1012, !by_symbol);
}

void apply_symmetry() {
  // Besides setting the enabled fields, this call selects dialog 102, which the reading of field
  // 1008 below depends on.
  symmetry_mode();
  std::string symbol;
  guikit::field_get_text(1008, symbol);
  symbol = trimmed(symbol).substr(0, 80);
  // A blank symbol leaves the present group in force.
  if (symbol.empty()) return;
  Set_Scene_SpaceGroup(symbol);
  Fill_Symmetry_Dialog();
  Fill_Atom_Pages();
}

// A box with a minimum not below its maximum is refused with its reason: by a
// box on OK (the dialog stays open to mend it), in the status field while
// the limits are being changed; the box drawn stays as it was. True when
// the box was taken.
bool apply_box(bool confirmed) {
  float b[6];
  std::string why;
  if (Dialog_Box_Limits(b, &why)) {
    Set_Scene_Box(b[0], b[1], b[2], b[3], b[4], b[5]);
    // Field 1006 also carries refusals, so a box that is taken writes the usual text back over an
    // earlier one.
    if (Viewer.Continuous_Read) {
      if (guikit::dialog_select(101)) guikit::field_put_text(1006, "READ CONTINUOUS");
    } else {
      Show_File_Name();
    }
    return true;
  }
  // No reason means that the limits could not be read at all, rather than that they were out of
  // order; nothing is reported here for that case.
  if (why.empty()) return false;
  why = "Box limits refused: " + why + "; the box stays as it was";
  if (confirmed) {
    messages::Show_Error(why);
  } else if (guikit::dialog_select(101)) {
    guikit::field_put_text(1006, why);
  }
  return false;
}

// The limits the box dialog opened with: the scene's box (none when there
// was none) and what its fields showed.
struct Box_At_Opening {
  std::optional<Scene_Box_Record> box;
  float shown[6] = {-0.15f, 1.15f, -0.15f, 1.15f, -0.15f, 1.15f};
};
thread_local Box_At_Opening box_at_opening;

// The scene's box and the field values are kept apart because the fields show limits even when the
// scene has no box.
void remember_box_at_opening() {
  box_at_opening.box = Scene_Box;
  if (!guikit::dialog_select(103)) return;
  for (int i = 0; i < 6; ++i) real_of(box_fields[i], box_at_opening.shown[i]);
}

void apply_cell() {
  guikit::dialog_select(105);
  float v[6];
  // One field that does not read leaves the whole cell unchanged; a cell is never set from a part
  // of its values.
  for (int i = 0; i < 6; ++i)
    if (!real_of(cell_fields[i], v[i])) return;
  Set_Scene_Cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
}

// With `only` 0 all three components are taken, otherwise just the field with that id, so editing
// one does not apply the other two.
void apply_lamp(int only) {
  guikit::dialog_select(118);
  for (int i = 0; i < 3; ++i) {
    if (only != 0 && lamp_fields[i] != only) continue;
    float v = 0;
    if (real_of(lamp_fields[i], v)) Light_Position[static_cast<std::size_t>(i)] = v;
  }
}

void fill_graphics() {
  guikit::dialog_select(117);
  guikit::field_put_int(1171, Shapes.sphere_slices);
  guikit::field_put_int(1175, Material_Shininess);
  for (int i = 0; i < 3; ++i)
    guikit::field_put_int(specular_fields[i], static_cast<int>(Material_Specular[static_cast<std::size_t>(i)] * 100));
  guikit::dialog_select(118);
  for (int i = 0; i < 3; ++i) {
    guikit::field_put_real(lamp_fields[i], Light_Position[static_cast<std::size_t>(i)]);
    guikit::field_put_int(diffuse_fields[i], static_cast<int>(Light_Diffuse[static_cast<std::size_t>(i)] * 100));
  }
  guikit::dialog_select(120);
  guikit::field_put_int(1203, static_cast<int>(Shapes.head_radius * 100));
  // Shapes stores the shaft's length while the field shows the head's: a shaft of 0.7 shows as 30,
  // which Set_Moment_Head_Length turns back into 0.7.
  guikit::field_put_int(1202, static_cast<int>((1 - Shapes.shaft_length) * 100));
  guikit::field_put_int(1207, static_cast<int>(Shapes.shaft_radius * 100));
}

int int_of(int dialog, int field) {
  guikit::dialog_select(dialog);
  int v = 0;
  guikit::field_get_int(field, v);
  return v;
}

// Applies one edited field to the chosen atom at once, filling in just the member of Atom_Changes
// that it concerns. With no atom or the new-atom entry chosen, n is 0 and the scene is left alone;
// the display check and the radius then wait in their fields for Insert_Atom.
void atom_page_changed(int field) {
  const int n = chosen_item(107, 1069);
  // chosen_item has left dialog 107 selected, and the fields read below belong to 114.
  guikit::dialog_select(114);
  Atom_Changes ch;
  if (field == 1101) {
    bool on = false;
    guikit::field_get_check(1101, on);
    if (n > 0) {
      // The check box says shown, the scene stores hidden, hence the negation here and wherever
      // this flag is read or written.
      ch.no_display = !on;
      Set_Scene_Atom(n, ch);
    }
  } else if (field == 1103) {
    float r = 0;
    if (n > 0 && real_of(1103, r) && r >= 0) {
      ch.radius = r;
      Set_Scene_Atom(n, ch);
    }
  } else if (field == 1124 || field == 1125 || field == 1126 || field == 1105) {
    if (n > 0) {
      ch.colour = get_colour(atom_colour);
      Set_Scene_Atom(n, ch);
    }
  } else if (field == 1107) {
    enable_colour(atom_colour, atom_colour_labels, false);
    if (n > 0) {
      ch.element_colour = true;
      Set_Scene_Atom(n, ch);
    }
    // Filled again so that the colour fields show the colour the atom now has.
    Fill_Atom_Pages();
  } else if (field == 1108) {
    // Only opens the colour fields; the atom keeps its colour until one of them is edited.
    enable_colour(atom_colour, atom_colour_labels, true);
  }
}

}  // namespace

void Load_Viewer_Dialogs() {
  for (int d : {102, 103, 105, 108, 106, 107, 112, 110, 111, 117, 118, 119, 120}) guikit::dialog_load(d);
  guikit::dialog_select(101);
}

void Show_File_Name() {
  guikit::dialog_select(101);
  guikit::field_put_text(1006, Viewer.Scene_File_Name);
}

void Fill_Symmetry_Dialog() {
  if (!guikit::dialog_select(102)) return;
  // Without a group the operator grid is emptied and the other fields keep what they show.
  if (!Scene_SpaceGroup) {
    guikit::grid_set_rows(1012, 0);
    guikit::dialog_select(101);
    return;
  }
  const auto& g = *Scene_SpaceGroup;
  if (g.Multiplicity > 0 && !g.Op_Texts.empty()) {
    // The smaller of the two counts, so that the loop cannot run past the end of Op_Texts.
    const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
    guikit::grid_set_rows(1012, n);
    for (int i = 1; i <= n; ++i) {
      guikit::grid_set_row_label(1012, i, runtime::Format_Text("(I3)", {i}));
      // Grid rows count from 1 and Op_Texts from 0, so row 1 shows the text at index 0.
      guikit::grid_put_text(1012, 1, i, g.Op_Texts[static_cast<std::size_t>(i - 1)].view());
    }
    guikit::field_put_radio(1009);
    const std::string hm(g.HM_Symbol.trimmed());
    // The Hall symbol stands in when the HM symbol is blank, so that field 1008 still names the
    // group.
    guikit::field_put_text(1008, hm.empty() ? std::string(g.Hall_Symbol.trimmed()) : hm);
    guikit::field_put_text(1061, g.HM_Symbol.trimmed());
    guikit::field_put_text(1057, g.Hall_Symbol.trimmed());
    guikit::field_put_text(1059, g.Crystal_System.trimmed());
  } else {
    guikit::field_put_text(1008, "--Non valid--");
    for (int f : {1061, 1057, 1059}) guikit::field_put_text(f, "-NA-");
    guikit::grid_set_rows(1012, 1);
    guikit::grid_put_text(1012, 1, 1, "X,Y,Z");
  }
  // The operators are shown for reading; symmetry_mode enables the grid when the other button of
  // the group is chosen.
  enable(1012, false);
  guikit::dialog_select(101);
}

void Fill_Viewer_Dialogs() {
  Show_File_Name();
  Fill_Symmetry_Dialog();
  if (Scene_Cell && guikit::dialog_select(105)) {
    const float v[6] = {Scene_Cell->a, Scene_Cell->b, Scene_Cell->c,
                        Scene_Cell->alpha, Scene_Cell->beta, Scene_Cell->gamma};
    for (int i = 0; i < 6; ++i) guikit::field_put_real(cell_fields[i], v[i]);
  }
  // This must come before remember_box_at_opening below, which reads these fields back as the
  // limits shown. Without a scene box the fields keep their values.
  if (Scene_Box && guikit::dialog_select(103)) {
    const auto& b = *Scene_Box;
    const float v[6] = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    for (int i = 0; i < 6; ++i) guikit::field_put_real(box_fields[i], v[i]);
  }
  // A box dialog left open across a read gives back the new scene's box.
  if (guikit::dialog_shown(103)) remember_box_at_opening();
  Fill_Atom_List();
  Fill_Bond_List();
  Fill_Magnetic_Lattice();
  fill_graphics();
  guikit::dialog_select(101);
}

// Returns an empty string for limits in order, otherwise a sentence on the first axis at fault
// only. Equal limits count as a fault. With x from 1.15 to -0.15 the text says that x min 1.15 is
// above x max -0.15, with blanks left by the 8-character number fields.
std::string Box_Limits_Fault(const float limits[6]) {
  static const char* const axes[3] = {"x", "y", "z"};
  for (int i = 0; i < 3; ++i)
    if (limits[2 * i] >= limits[2 * i + 1])
      return std::string(axes[i]) + " min " + runtime::Format_Text("(f8.2)", {limits[2 * i]}) +
             (limits[2 * i] > limits[2 * i + 1] ? " is above " : " equals ") + axes[i] + " max " +
             runtime::Format_Text("(f8.2)", {limits[2 * i + 1]});
  return {};
}

void Open_Box_Dialog() {
  if (!guikit::dialog_select(103)) return;
  for (int f : box_fields) guikit::field_set_step(f, 0.1);
  // Only when the dialog is not yet on screen: opening it again while it is up must not replace
  // the limits that Cancel_Box_Dialog returns to.
  if (!guikit::dialog_shown(103)) remember_box_at_opening();
  guikit::dialog_select(103);
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  guikit::dialog_select(101);
}

void Cancel_Box_Dialog() {
  if (const auto& b = box_at_opening.box) {
    Set_Scene_Box(b->xmin, b->xmax, b->ymin, b->ymax, b->zmin, b->zmax);
  } else if (Scene_Box) {
    // Has to run before the reset, since the box record is to be dropped in the end while the
    // centre and size stay.
    Set_Default_Box();  // the centre and size of a scene without a box
    Scene_Box.reset();
    // The record was reset directly and not through Set_Scene_Box, so the change is flagged by
    // hand.
    Scene_Change_Flags.box = true;
  }
  if (guikit::dialog_select(103))
    for (int i = 0; i < 6; ++i) guikit::field_put_real(box_fields[i], box_at_opening.shown[i]);
  // A refusal shown while the limits changed is gone with them.
  if (Viewer.Continuous_Read) {
    if (guikit::dialog_select(101)) guikit::field_put_text(1006, "READ CONTINUOUS");
  } else {
    Show_File_Name();
  }
  guikit::dialog_select(101);
}

bool Dialog_Box_Limits(float limits[6], std::string* why) {
  if (!guikit::dialog_select(103)) return false;
  bool ok = true;
  // real_of stands before the &&, so the remaining fields are still read after one has failed.
  for (int i = 0; i < 6; ++i) ok = real_of(box_fields[i], limits[i]) && ok;
  guikit::dialog_select(101);
  // `why` is left untouched here, which is how apply_box tells unreadable fields from limits out
  // of order.
  if (!ok) return false;
  std::string fault = Box_Limits_Fault(limits);
  if (fault.empty()) return true;
  // One blank between words, whatever the field widths left.
  std::string tidy;
  for (char c : fault)
    if (c != ' ' || (!tidy.empty() && tidy.back() != ' ')) tidy += c;
  if (why != nullptr) *why = tidy;
  return false;
}

// ---- Atoms --------------------------------------------------------------------------------------

void Fill_Atom_List() {
  if (!guikit::dialog_select(107)) return;
  const std::vector<std::string> names = List_Atom_Names();
  // The new-atom entry is last, so size - 1 chooses the last real atom: with three atoms the size
  // is 4 and the third is chosen. With the new-atom entry alone this is 0, no choice.
  guikit::field_put_options(1069, names, static_cast<int>(names.size()) - 1);
  Fill_Atom_Pages();
}

void Fill_Atom_Pages() {
  const Atom_Fields a = Get_Scene_Atom(chosen_item(107, 1069));
  if (guikit::dialog_select(109)) {
    guikit::field_put_text(1080, a.Label.trimmed());
    guikit::field_put_text(1081, a.Species.trimmed());
    guikit::field_put_real(1082, a.Position[0]);
    guikit::field_put_real(1083, a.Position[1]);
    guikit::field_put_real(1084, a.Position[2]);
    guikit::field_put_int(1085, a.Equiv_Count);
  }
  if (guikit::dialog_select(114)) {
    guikit::field_put_check(1101, !a.NoDisplay);
    guikit::field_put_real(1103, a.Radius);
    put_colour(atom_colour, a.Colour);
    // The button and the state of the colour fields are set together: the four components can be
    // edited only when the atom does not use its default colour.
    guikit::field_put_radio(a.Default_Colour ? 1107 : 1108);
    enable_colour(atom_colour, atom_colour_labels, !a.Default_Colour);
  }
  guikit::dialog_select(101);
}

void Insert_Atom() {
  // Both lookups select dialog 107, so they come before the fields of 109 and 114 are read.
  const bool fresh = selected_text(107, 1069) == new_atom;
  const int n = chosen_item(107, 1069);
  guikit::dialog_select(109);
  const std::string label = text_of(1080, 10), species = text_of(1081, 2);
  float x = 0, y = 0, z = 0, r = 1;
  const bool ok = real_of(1082, x) && real_of(1083, y) && real_of(1084, z);
  guikit::dialog_select(114);
  // A negative radius is refused like one that does not read, and the scene stays as it was.
  const bool radius_ok = real_of(1103, r) && r >= 0;
  int from_table = 1;
  guikit::field_get_radio(1107, from_table);
  bool shown = false;
  guikit::field_get_check(1101, shown);
  if (!ok || !radius_ok || label.empty()) {
    guikit::dialog_select(101);
    return;  // the kit's fields said what does not read
  }
  if (fresh) {
    Add_Scene_Atom(label, species, {x, y, z}, r, !shown);
  } else if (n > 0) {
    // The display flag is not among the changes sent for an existing atom, because
    // atom_page_changed applies it as soon as the check box is touched.
    Atom_Changes ch;
    ch.label = label;
    ch.species = species;
    ch.position = Vec3{x, y, z};
    ch.radius = r;
    ch.element_colour = from_table == 1;
    Set_Scene_Atom(n, ch);
  }
  Fill_Atom_List();
}

void Delete_Atom() {
  const int n = chosen_item(107, 1069);
  if (n > 0) Delete_Scene_Atom(n);
  Fill_Atom_List();
}

// ---- Bonds --------------------------------------------------------------------------------------

void Fill_Bond_List() {
  if (!guikit::dialog_select(112)) return;
  const std::vector<std::string> items = List_Bond_Defs();
  // As in the atom list, the last real definition is chosen, since the new-bond entry ends the
  // list.
  guikit::field_put_options(1139, items, static_cast<int>(items.size()) - 1);
  Fill_Bond_Pages();
}

void Fill_Bond_Pages() {
  const Bond_Def_Fields d = Get_Bond_Def(chosen_item(112, 1139));
  if (guikit::dialog_select(115)) {
    guikit::field_put_radio(d.Is_Conn ? 1144 : 1145);
    guikit::field_put_text(1168, d.Name_1.trimmed());
    guikit::field_put_text(1169, d.Name_2.trimmed());
    guikit::field_put_real(1149, d.Dmin);
    guikit::field_put_real(1150, d.Dmax);
  }
  if (guikit::dialog_select(116)) {
    guikit::field_put_check(1154, !d.NoDisplay);
    guikit::field_put_real(1156, d.Radius);
    put_colour(bond_colour, d.Colour);
    guikit::field_put_radio(d.Has_Colour ? 1158 : 1157);
    enable_colour(bond_colour, bond_colour_labels, d.Has_Colour);
  }
  guikit::dialog_select(101);
}

void Insert_Bond_Def() {
  // The new-bond entry, or no entry chosen yet (the list then shows the
  // new-bond entry alone), takes the fields as a new definition.
  const std::string chosen = selected_text(112, 1139);
  // A definition that already exists is not altered from here: the fields are left alone and
  // nothing is added.
  if (!chosen.empty() && chosen != new_bond) {
    guikit::dialog_select(101);
    return;
  }
  guikit::dialog_select(116);
  float r = 1;
  bool shown = true;
  const bool radius_ok = real_of(1156, r) && r >= 0;
  guikit::field_get_check(1154, shown);
  guikit::dialog_select(115);
  const std::string n1 = text_of(1168, 10), n2 = text_of(1169, 10);
  float dmin = 0, dmax = 0;
  const bool ok = real_of(1149, dmin) && real_of(1150, dmax);
  int by = 1;
  guikit::field_get_radio(1144, by);
  // Checked before either kind of definition is added, so a refused entry leaves the list
  // unchanged.
  if (!ok || !radius_ok || n1.empty() || n2.empty()) {
    guikit::dialog_select(101);
    return;
  }
  // Position 1 of the group is button 1144, the one Fill_Bond_Pages sets when Is_Conn is true.
  if (by == 1)
    Add_Conn_Def(n1, n2, dmin, dmax, r, !shown);
  else
    Add_Bond_Def(n1, n2, dmin, dmax, r, !shown);
  Fill_Bond_List();
}

void Delete_Bond_Def() {
  const int n = chosen_item(112, 1139);
  if (n > 0) Remove_Bond_Def(n);
  Fill_Bond_List();
}

// ---- Magnetic phase -----------------------------------------------------------------------------

void Fill_Magnetic_Lattice() {
  if (!guikit::dialog_select(110)) return;
  // The order fixes the option numbers, position plus 1, so C is option 4. Without a model, or
  // with a letter not in this string, the choice is 0.
  const std::string letters = "PABCIRF";
  std::vector<std::string> items;
  for (char c : letters) items.emplace_back(1, c);
  int chosen = 0;
  if (Mag_Model) {
    const auto p = letters.find(Mag_Model->Mag_Lattice);
    if (p != std::string::npos) chosen = static_cast<int>(p) + 1;
  }
  guikit::field_put_options(1110, items, chosen);
  Fill_K_Vector_List();
}

void Fill_K_Vector_List() {
  if (!guikit::dialog_select(110)) return;
  std::vector<std::string> lines;
  if (Mag_Model)
    for (std::size_t i = 0; i < Mag_Model->K_Vectors.size(); ++i) {
      const Vec3& k = Mag_Model->K_Vectors[i];
      std::string l = runtime::Format_Text("(I2,A,3F7.3)", {static_cast<int>(i) + 1, "- ", k[0], k[1], k[2]});
      l.resize(80, ' ');
      lines.push_back(std::move(l));
    }
  // Standing last, it leaves the items before it numbered like the vectors: item n is K_Vectors[n
  // - 1].
  lines.emplace_back(new_vector);
  // Unlike the atom and bond lists, this one chooses the new-entry item: with two vectors the size
  // is 3, so the next insertion appends unless a vector is picked first.
  guikit::field_put_options(1113, lines, static_cast<int>(lines.size()));
  guikit::dialog_select(101);
}

void Insert_K_Vector() {
  const bool fresh = selected_text(110, 1113) == new_vector;
  const int n = chosen_item(110, 1113);
  guikit::dialog_select(110);
  float k[3];
  // All three components must read before anything is stored; the list is refilled in either case.
  if (real_of(1117, k[0]) && real_of(1118, k[1]) && real_of(1119, k[2])) {
    if (fresh)
      Append_K_Vector({k[0], k[1], k[2]});
    else if (n > 0)
      Replace_K_Vector(n, {k[0], k[1], k[2]});
  }
  Fill_K_Vector_List();
}

// False only when a magnetic atom stands in the way; with no vector chosen there is nothing to
// delete and the result is true.
bool Delete_K_Vector() {
  const int n = chosen_item(110, 1113);
  if (n <= 0 || selected_text(110, 1113) == new_vector) {
    Fill_K_Vector_List();
    return true;
  }
  for (const auto& a : Scene_Magnetic_Atoms())
    for (const auto& m : a.Moments) {
      // Vectors after the deleted one move down by one. Deleting vector 2 would make 3 the new 2,
      // so a moment that uses 3 blocks the deletion just as one that uses 2 does; a moment that
      // uses 1 is not affected.
      if (m.K_Index < n) continue;
      const std::string atom(a.Label.trimmed());
      const std::string why =
          m.K_Index == n
              ? "The k vector " + std::to_string(n) + " is used by the magnetic atom " + atom + ": it is not deleted"
              : "Deleting the k vector " + std::to_string(n) + " would renumber the k vector " +
                    std::to_string(m.K_Index) + " used by the magnetic atom " + atom + ": it is not deleted";
      messages::Show_Error(why);
      Fill_K_Vector_List();
      return false;
    }
  Remove_K_Vector(n);
  Fill_K_Vector_List();
  return true;
}

// ---- Dispatch -----------------------------------------------------------------------------------

void Apply_Dialog(int dialog, int, bool& continuous_read) {
  switch (dialog) {
    case 101:
      // The main window's own content: applied, never hidden.
      main_dialog(continuous_read);
      guikit::dialog_select(101);
      return;
    case 102: apply_symmetry(); break;
    case 103:
      if (!apply_box(true)) {
        guikit::dialog_select(101);
        return;  // the dialog stays open to mend the limits
      }
      break;
    case 105: apply_cell(); break;
    case 107: Insert_Atom(); break;
    case 112: Insert_Bond_Def(); break;
    case 118: apply_lamp(0); break;
    default: break;  // the others apply each change as it is made
  }
  // The functions called above leave another dialog selected, mostly 101, so the one to hide is
  // selected again first.
  guikit::dialog_select(dialog);
  guikit::dialog_hide();
  guikit::dialog_select(101);
}

void Dialog_Field_Changed(int dialog, int field, bool& continuous_read) {
  switch (dialog) {
    case 101:
      if (field == 1002 || field == 1003 || field == 1004 || field == 1208) main_dialog(continuous_read);
      break;
    case 102:
      if (field == 1009 || field == 1010) symmetry_mode();
      break;
    case 103:
      // The limits take effect while they are being typed; false sends a refusal to the status
      // field instead of a message box at each keystroke.
      apply_box(false);
      break;
    case 107:
    case 109:
    case 114:
      if (field == 1069)
        Fill_Atom_Pages();
      else
        atom_page_changed(field);
      break;
    case 112:
    case 115:
    case 116:
      if (field == 1139) {
        // Choosing the new-bond entry keeps what the pages show, to be
        // inserted; a definition shows its own values.
        if (chosen_item(112, 1139) > 0) Fill_Bond_Pages();
      } else if (field == 1157 || field == 1158) {
        guikit::dialog_select(116);
        enable_colour(bond_colour, bond_colour_labels, field == 1158);
      }
      break;
    case 110:
      if (field == 1113 && Mag_Model) {
        const int n = chosen_item(110, 1113);
        // The choice is also checked against the model, so that a list which no longer matches the
        // vectors cannot index past their end.
        if (n > 0 && n <= static_cast<int>(Mag_Model->K_Vectors.size())) {
          const Vec3& k = Mag_Model->K_Vectors[static_cast<std::size_t>(n - 1)];
          guikit::dialog_select(110);
          // Relies on the ids 1117, 1118 and 1119 being consecutive.
          for (int i = 0; i < 3; ++i) guikit::field_put_real(1117 + i, k[static_cast<std::size_t>(i)]);
        }
      }
      break;
    case 117:
      // Set_Graphic_Quality ignores values outside 6 to 60, so a half-typed number such as 3
      // changes nothing.
      if (field == 1171) Set_Graphic_Quality(int_of(117, 1171));
      // Limited to the range OpenGL accepts for a shininess.
      if (field == 1175) Material_Shininess = std::clamp(int_of(117, 1175), 0, 128);
      for (int i = 0; i < 3; ++i)
        if (field == specular_fields[i])
          Material_Specular[static_cast<std::size_t>(i)] = static_cast<float>(std::clamp(int_of(117, field), 0, 100)) / 100;
      break;
    case 118:
      // Passes the field's own id, so that only the edited component of the lamp's position is
      // taken.
      if (field == 1189 || field == 1190 || field == 1191) apply_lamp(field);
      for (int i = 0; i < 3; ++i)
        if (field == diffuse_fields[i])
          Light_Diffuse[static_cast<std::size_t>(i)] = static_cast<float>(std::clamp(int_of(118, field), 0, 100)) / 100;
      break;
    case 120:
      if (field == 1202) Set_Moment_Head_Length(int_of(120, 1202));
      if (field == 1203) Set_Moment_Head_Width(int_of(120, 1203));
      if (field == 1207) Set_Moment_Shaft_Radius(int_of(120, 1207));
      break;
    default:
      break;
  }
  guikit::dialog_select(101);
}

}  // namespace qv::viewer3d
