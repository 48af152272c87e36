// Tab 116 "Profiles Data" of the preferences dialog: the 12 style slots and
// the "All" row.
// Uses: the kit's dialog controls and colour chooser, the working copy.
#pragma once

namespace qv::plot_preferences_dialog {

// The controls of one slot row.
struct Slot_Controls {
  int line_button, line_swatch, style, pitch, marker_button, marker_swatch, marker, size, match;
};
extern const Slot_Controls Slot_Rows[12];
constexpr int All_Line_Colour = 1188, All_Style = 1189, All_Pitch = 1190, All_Marker_Colour = 1192,
              All_Marker = 1193;

// Fills the tab from the working copy (marker lists and sizes from
// Plot_Preferences' marker types and sizes as copied into it).
void PutFieldSubD_Pref_Profiles();
// On "Apply": the marker types and sizes of the twelve profile slots into
// Plot_Preferences.
void GetFieldSubD_Pref_Profiles();
// The 24 swatches from the working copy.
void Show_Colours_Profiles();
// A field-changed notification or push button of tab 116; false for
// another field.
bool Profiles_Field_Changed(int field);
bool Profiles_Button_Pressed(int button);

}  // namespace qv::plot_preferences_dialog
