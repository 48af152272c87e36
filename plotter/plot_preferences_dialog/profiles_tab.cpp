/*
 * Handles the twelve profile style slots and the controls that set all slots at once. Slot_Rows
 * ties each slot to its controls, so the same loops fill, read and search them. Line styles,
 * pitches, colours and match flags are edited in the working copy, while marker types and sizes
 * are read from the controls at "Apply". Throughout, a slot with its match flag set keeps its
 * marker colour equal to its line colour.
 */
#include "plotter/plot_preferences_dialog/profiles_tab.h"

#include <algorithm>

#include "plotter/plot_preferences_dialog/dialog_support.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_preferences_dialog/working_copy.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_preferences_dialog {

namespace ps = plot_state;

// line colour button / swatch, style, pitch, marker colour button / swatch,
// marker, size, match.
const Slot_Controls Slot_Rows[12] = {
    {1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114}, {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
    {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120}, {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
    {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128}, {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
    {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141}, {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
    {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159}, {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
    {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177}, {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186},
};

namespace {

// Lengths of the lists in a slot's row. The lists for all slots have one more entry in front,
// which stands for no choice, so their codes run one higher.
constexpr int N_Styles = 6, N_Pitches = 5, N_Markers = 8;
// The spins' range.
constexpr int Size_Lo = 1, Size_Hi = 30;

// Returns a reference into the working copy, so edits through it wait for "Apply". The index k
// must be 0 to 11.
ps::Profile_Style& slot(int k) { return Pref_Working_Copy.profile_styles[static_cast<std::size_t>(k)]; }

// A stored value outside its list becomes the nearest listed entry.
void clamp_slot(ps::Profile_Style& s) {
  s.line_style = std::clamp(s.line_style, -1, 4);
  s.line_width = std::clamp(s.line_width, 1, N_Pitches);
  s.marker_type = std::clamp(s.marker_type, 1, N_Markers);
  s.marker_size = std::clamp(s.marker_size, Size_Lo, Size_Hi);
}

void put_style(int k) {
  const Slot_Controls& c = Slot_Rows[k];
  // Style -1 is entry 1 and style 4 is entry 6. A slot with style -1 has its pitch list disabled.
  put_code(c.style, slot(k).line_style + 2);
  put_code(c.pitch, slot(k).line_width);
  enable(c.pitch, slot(k).line_style != -1);
}

void put_match(int k) {
  const Slot_Controls& c = Slot_Rows[k];
  ps::Profile_Style& s = slot(k);
  put_check(c.match, s.match_colour);
  enable(c.marker_button, !s.match_colour);
  // Also repairs a stored slot whose flag is set but whose two colours differ.
  if (s.match_colour) s.marker_colour = s.line_colour;
}

// Paints the swatches from inside the page.
void paint() {
  // Needs the profiles page to be selected already; Show_Colours_Profiles is the form for callers
  // outside it.
  for (int k = 0; k < 12; ++k) {
    swatch(Slot_Rows[k].line_swatch, slot(k).line_colour);
    swatch(Slot_Rows[k].marker_swatch, slot(k).marker_colour);
  }
}

}  // namespace

void PutFieldSubD_Pref_Profiles() {
  select_page(Tab_Profiles);
  for (int k = 0; k < 12; ++k) {
    // Comes first because the calls below turn these values into list entries, which must exist.
    clamp_slot(slot(k));
    put_style(k);
    put_match(k);
    put_code(Slot_Rows[k].marker, slot(k).marker_type);
    put_spin(Slot_Rows[k].size, slot(k).marker_size);
  }
  put_code(All_Style, 1);
  put_code(All_Pitch, 1);
  put_code(All_Marker, 1);
  select_main();
}

void GetFieldSubD_Pref_Profiles() {
  select_page(Tab_Profiles);
  for (int k = 0; k < 12; ++k) {
    // Refers to the stored preferences, not to the working copy. It has to run after
    // Put_Working_Copy, since a marker or size changed in a single row is not recorded by
    // Profiles_Field_Changed and is found only in the control.
    ps::Profile_Style& s = ps::Plot_Preferences.profile_styles[static_cast<std::size_t>(k)];
    s.marker_type = std::clamp(get_code(Slot_Rows[k].marker, s.marker_type), 1, N_Markers);
    s.marker_size = std::clamp(get_spin(Slot_Rows[k].size, s.marker_size), Size_Lo, Size_Hi);
  }
  select_main();
}

void Show_Colours_Profiles() {
  select_page(Tab_Profiles);
  paint();
  select_main();
}

bool Profiles_Field_Changed(int field) {
  for (int k = 0; k < 12; ++k) {
    const Slot_Controls& c = Slot_Rows[k];
    ps::Profile_Style& s = slot(k);
    if (field == c.style) {
      const int e = std::clamp(get_code(c.style, s.line_style + 2), 1, N_Styles);
      // Entry 1 gives -1 and disables the pitch, entry 2 gives 0 and entry 6 gives 4.
      s.line_style = e - 2;
      enable(c.pitch, e != 1);
      return true;
    }
    if (field == c.pitch) {
      s.line_width = std::clamp(get_code(c.pitch, s.line_width), 1, N_Pitches);
      return true;
    }
    if (field == c.match) {
      s.match_colour = get_check(c.match, s.match_colour);
      enable(c.marker_button, !s.match_colour);
      // Unticking leaves the marker with the line colour, as its earlier colour is not kept.
      if (s.match_colour) s.marker_colour = s.line_colour;
      // The caller has already selected this page, so painting needs no selection of its own.
      paint();
      return true;
    }
  }
  if (field == All_Style) {
    const int e = get_code(All_Style, 1);
    // Entry 1 changes nothing, so setting the list back to it below could not alter the slots even
    // if that were reported as a change.
    if (e <= 1 || e > N_Styles + 1) return true;
    for (int k = 0; k < 12; ++k) {
      // One more is subtracted than for a single row because of the extra first entry: 2 gives -1
      // and 7 gives 4.
      slot(k).line_style = e - 3;
      put_style(k);
    }
    put_code(All_Style, 1);
    enable(All_Pitch, e != 2);
    return true;
  }
  if (field == All_Pitch) {
    const int e = get_code(All_Pitch, 1);
    if (e <= 1 || e > N_Pitches + 1) return true;
    for (int k = 0; k < 12; ++k) {
      // Entry 2 gives width 1 and entry 6 gives 5. Slots whose pitch list is disabled receive the
      // width as well.
      slot(k).line_width = e - 1;
      put_code(Slot_Rows[k].pitch, e - 1);
    }
    put_code(All_Pitch, 1);
    return true;
  }
  if (field == All_Marker) {
    const int e = get_code(All_Marker, 1);
    if (e <= 1 || e > N_Markers + 1) return true;
    for (int k = 0; k < 12; ++k) {
      slot(k).marker_type = e - 1;
      put_code(Slot_Rows[k].marker, e - 1);
    }
    put_code(All_Marker, 1);
    return true;
  }
  return false;
}

bool Profiles_Button_Pressed(int button) {
  bool ours = false, changed = false;
  for (int k = 0; k < 12 && !ours; ++k) {
    const Slot_Controls& c = Slot_Rows[k];
    ps::Profile_Style& s = slot(k);
    if (button == c.line_button) {
      ours = true;
      // The marker follows only if a colour was really chosen and the slot's match flag is set.
      if ((changed = choose(s.line_colour)) && s.match_colour) s.marker_colour = s.line_colour;
    } else if (button == c.marker_button) {
      ours = true;
      changed = choose(s.marker_colour);
    }
  }
  if (button == All_Line_Colour || button == All_Marker_Colour) {
    ours = true;
    // The chooser starts from the first slot's colour and works on a local variable, so without a
    // choice no slot is altered.
    int colour = button == All_Line_Colour ? slot(0).line_colour : slot(0).marker_colour;
    if ((changed = choose(colour))) {
      for (int k = 0; k < 12; ++k) {
        ps::Profile_Style& s = slot(k);
        // A new line colour also reaches the markers of matched slots, while a new marker colour
        // skips those slots so that their two colours stay equal.
        if (button == All_Line_Colour) {
          s.line_colour = colour;
          if (s.match_colour) s.marker_colour = colour;
        } else if (!s.match_colour) {
          s.marker_colour = colour;
        }
      }
    }
  }
  // Uses the routine that selects the page, because Pref_Button_Pressed, unlike the field handler,
  // has not done so.
  if (changed) Show_Colours_Profiles();
  return ours;
}

}  // namespace qv::plot_preferences_dialog
