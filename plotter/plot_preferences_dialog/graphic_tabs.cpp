// The tabs 111, 112, 114, 113, 117 and 125 of the preferences dialog: fill,
// read-back at "Apply" and swatches.
#include <algorithm>
#include <string>

#include "platform/runtime/stop.h"
#include "plotter/plot_preferences_dialog/dialog_support.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_preferences_dialog/working_copy.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::plot_preferences_dialog {

namespace ps = plot_state;

namespace {

// Fills the palette swatches beyond the working granularity, so a stored colour that is out of use
// is not shown.
constexpr int Grey = ps::Rgb(192, 192, 192);

Pref_Working_Copy_Type& wc() { return Pref_Working_Copy; }

// Tab 111: placement (or format), font, style, size of each text item.
struct Text_Row {
  // Control numbers of one text item, not values. The same row drives both put_row and get_row, so
  // the fill and the read-back cannot address different fields.
  int placement, font, style, size;
};
constexpr Text_Row Title_Row{1080, 1079, 1081, 1088}, Label_X_Row{1085, 1086, 1087, 1296},
    Label_Y_Row{1091, 1092, 1093, 1298}, Legend_Row{1302, 1303, 1295, 1297}, Scale_X_Row{1098, 1294, 1099, 1100},
    Scale_Y_Row{1103, 1104, 1105, 1304};

template <class Item>
void put_row(const Text_Row& r, const Item& t) {
  // The test is made at compile time, so one template serves items with and without a placement
  // member. An ordinary if would not compile for an item that lacks it.
  if constexpr (requires { t.placement; }) put_code(r.placement, t.placement);
  put_code(r.font, t.font);
  put_code(r.style, t.style);
  put_spin(r.size, t.size);
}

template <class Item>
void get_row(const Text_Row& r, Item& t) {
  // Mirrors put_row: an item without a placement member leaves that control unread, and the three
  // other values are taken from the same row.
  if constexpr (requires { t.placement; }) t.placement = get_code(r.placement, t.placement);
  t.font = get_code(r.font, t.font);
  t.style = get_code(r.style, t.style);
  t.size = get_spin(r.size, t.size);
}

// Swatches of the palette: 1-4 always, each further group of four when the
// granularity is above 4, 8, 12 and 16.
void paint_contour() {
  const auto& w = wc();
  swatch(1273, w.contour_background);
  swatch(1274, w.contour_foreground);
  swatch(1275, w.contour_min_z);
  swatch(1276, w.contour_max_z);
  for (int k = 1; k <= ps::Max_Custom_Colours; ++k) {
    // The integer division puts k into groups of four. With granularity 8, k = 8 gives 4 * (7 / 4)
    // = 4 and 8 > 4 shows the colour, while k = 9 gives 4 * (8 / 4) = 8 and 8 > 8 fails, so that
    // swatch turns grey.
    const bool used = k <= 4 || w.granularity > 4 * ((k - 1) / 4);
    swatch(1443 + k, used ? w.custom_colours[static_cast<std::size_t>(k - 1)] : Grey);
  }
}

}  // namespace

// ---- 111 ------------------------------------------------------------------------

void PutFieldSubD_Pref_Graph2D() {
  // Titles and text rows come straight from the stored preferences because they have no working
  // copy. The colours of this tab do, and Show_Colours_Graph2D paints them.
  const auto& g = ps::Plot_Preferences.graph2d;
  select_page(Tab_Graph2D);
  put_text(1301, g.title_single.trimmed());
  put_text(1283, g.title_multi.trimmed());
  put_row(Title_Row, g.title);
  put_row(Label_X_Row, g.label_x);
  put_row(Label_Y_Row, g.label_y);
  put_row(Legend_Row, g.legend);
  put_row(Scale_X_Row, g.scale_x);
  put_row(Scale_Y_Row, g.scale_y);
  // Comes after the rows are filled and while the tab page is still selected, since select_main
  // ends the access to its fields.
  enable(Scale_X_Row.placement, false);
  enable(Scale_Y_Row.placement, false);
  select_main();
}

void GetFieldSubD_Pref_Graph2D() {
  // Writes directly into the stored preferences, so it belongs to "Apply" and must not run on a
  // mere field change. The colours are left out because Put_Working_Copy delivers them.
  auto& g = ps::Plot_Preferences.graph2d;
  select_page(Tab_Graph2D);
  g.title_single = get_text(1301);
  g.title_multi = get_text(1283);
  get_row(Title_Row, g.title);
  get_row(Label_X_Row, g.label_x);
  get_row(Label_Y_Row, g.label_y);
  get_row(Legend_Row, g.legend);
  get_row(Scale_X_Row, g.scale_x);
  get_row(Scale_Y_Row, g.scale_y);
  select_main();
}

void Show_Colours_Graph2D() {
  // Paints from the working copy, so a colour that was chosen but not yet applied is already
  // visible.
  const auto& w = wc();
  select_page(Tab_Graph2D);
  swatch(1057, w.frame_background);
  swatch(1058, w.frame_foreground);
  swatch(1077, w.title_colour);
  swatch(1083, w.label_x_colour);
  swatch(1292, w.label_y_colour);
  swatch(1095, w.scale_x_colour);
  swatch(1101, w.scale_y_colour);
  select_main();
}

// ---- 117 ------------------------------------------------------------------------

void PutFieldSubD_Pref_PRF() {
  // Not const, because the clamps below write the corrected values back into the working copy, and
  // "Apply" then stores the corrected ones.
  auto& w = wc();
  const auto& r = ps::Plot_Preferences.prf;
  select_page(Tab_PRF);
  bool mono = false;
  if (ps::PRF_Loaded) {
    if (ps::ProfilePRFactive == 0)
      runtime::Program_Stop(1, "Fault: /kserp_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    // The active profile serves as a 1-based index below, so it has to lie in 1 to nperfiles
    // before Profile_Info and Style_Slot are called.
    if (ps::ProfilePRFactive > ps::nperfiles || ps::ProfilePRFactive < 0)
      runtime::Program_Stop(1, "Fault: /kserp_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    const auto& info = ps::Profile_Info(ps::ProfilePRFactive);
    put_text(1241, info.profile_file.trimmed());
    put_text(1240, std::to_string(ps::Style_Slot(ps::ProfilePRFactive)));
    mono = info.origin.trimmed() == "MONO";
  } else {
    put_text(1241, "--- No file PRF loaded --");
    put_text(1240, "---");
  }
  // The style and width lists of the calculated and difference lines are disabled when the active
  // profile's origin is "MONO". Without a loaded file mono stays false and they remain enabled.
  for (const int f : {1243, 1242, 1249, 1248}) enable(f, !mono);
  // Stored values outside the lists become the nearest listed entry.
  w.ycalc_line_style = std::clamp(w.ycalc_line_style, 0, 3);
  w.ydif_line_style = std::clamp(w.ydif_line_style, 0, 3);
  w.ycalc_width = std::clamp(w.ycalc_width, 1, 5);
  w.ydif_width = std::clamp(w.ydif_width, 1, 5);
  w.reflections_width = std::clamp(w.reflections_width, 1, 5);
  // Line styles are stored from 0 and list entries count from 1, so style 0 selects entry 1 and
  // style 3 entry 4. The widths below need no shift.
  put_code(1243, w.ycalc_line_style + 1);
  put_code(1249, w.ydif_line_style + 1);
  put_code(1242, w.ycalc_width);
  put_code(1248, w.ydif_width);
  put_code(1253, w.reflections_width);
  // Marker types and sizes are shown from the stored preferences, and their edits are collected
  // only by GetFieldSubD_Pref_PRF.
  put_code(1244, r.ycalc.marker_type);
  put_code(1247, r.ydif.marker_type);
  put_spin(1194, r.ycalc.marker_size);
  put_spin(1245, r.ydif.marker_size);
  put_check(1260, w.live_reflections);
  put_check(1394, r.show_excluded);
  put_check(1395, r.ignore_excluded_at_sides);
  put_check(1397, r.hide_negative);
  put_check(1396, r.excluded_match_foreground);
  // The button for the excluded colour is usable only while that colour does not follow the frame
  // foreground. Pref_Field_Changed keeps this up when 1396 is toggled.
  enable(1398, !r.excluded_match_foreground);
  select_main();
}

void GetFieldSubD_Pref_PRF() {
  auto& r = ps::Plot_Preferences.prf;
  select_page(Tab_PRF);
  // Reads only the fields without a working copy. Line styles, widths and 1260 are missing here
  // because Pref_Field_Changed has already put them into the working copy.
  r.ycalc.marker_type = std::clamp(get_code(1244, r.ycalc.marker_type), 1, 8);
  r.ydif.marker_type = std::clamp(get_code(1247, r.ydif.marker_type), 1, 8);
  r.ycalc.marker_size = std::clamp(get_spin(1194, r.ycalc.marker_size), 1, 30);
  r.ydif.marker_size = std::clamp(get_spin(1245, r.ydif.marker_size), 1, 30);
  r.show_excluded = get_check(1394, r.show_excluded);
  r.excluded_match_foreground = get_check(1396, r.excluded_match_foreground);
  r.ignore_excluded_at_sides = get_check(1395, r.ignore_excluded_at_sides);
  r.hide_negative = get_check(1397, r.hide_negative);
  select_main();
}

void Show_Colours_PRF() {
  const auto& w = wc();
  select_page(Tab_PRF);
  swatch(1251, w.ycalc_colour);
  swatch(1250, w.ydif_colour);
  swatch(1252, w.reflections_colour);
  swatch(1399, w.excluded_colour);
  select_main();
}

// ---- 125 ------------------------------------------------------------------------

void Set_Palette_Buttons() {
  // Selects no page itself, so the caller must have the contour page selected. Buttons for k = 1
  // to 4 are never touched, as every granularity uses them. Granularity 12 enables k = 5 to 12,
  // which are buttons 1468 to 1475.
  const int g = wc().granularity;
  for (int k = 5; k <= ps::Max_Custom_Colours; ++k) enable(1463 + k, g > 4 * ((k - 1) / 4));
}

void PutFieldSubD_Pref_Contour() {
  auto& c = ps::Plot_Preferences.contour2d;
  auto& w = wc();
  select_page(Tab_Contour);
  // The number of levels has no working copy, so this clamp changes the stored preference as soon
  // as the tab is filled.
  c.n_levels = std::clamp(c.n_levels, 3, 50);
  // Rounds down to a multiple of four after clamping: 18 becomes 16, 3 becomes 4 and 25 becomes
  // 20. The list entry below and Set_Palette_Buttons rely on this.
  w.granularity = std::clamp(w.granularity, 4, 20) / 4 * 4;
  w.contour_graph_type = std::clamp(w.contour_graph_type, 1, 5);
  put_text(1286, c.title.trimmed());
  put_code(1281, w.contour_graph_type);
  put_spin(1484, c.n_levels);
  // Entry 1 stands for granularity 4 and entry 5 for 20. Pref_Field_Changed multiplies by four to
  // get back.
  put_code(1442, w.granularity / 4);
  Set_Palette_Buttons();
  select_main();
}

void Show_Colours_Contour() {
  select_page(Tab_Contour);
  paint_contour();
  select_main();
}

// ---- 112, 114, 113 -----------------------------------------------------------------

void PutFieldSubD_Pref_3D() {
  select_page(Tab_Graph3D);
  put_text(1284, ps::Plot_Preferences.graph3d.title.trimmed());
  enable(1223, false);
  select_main();
}

void Show_Colours_3D() {
  select_page(Tab_Graph3D);
  swatch(1073, wc().graph3d_background);
  select_main();
}

void PutFieldSubD_Pref_Surface() {
  auto& w = wc();
  select_page(Tab_Surface);
  // Clamped before put_code, so that the list is given an entry from 1 to 4 and the working copy
  // agrees with what is shown.
  w.surface_graph_type = std::clamp(w.surface_graph_type, 1, 4);
  put_text(1287, ps::Plot_Preferences.surface3d.title.trimmed());
  put_code(1222, w.surface_graph_type);
  select_main();
}

void Show_Colours_Surface() {
  const auto& w = wc();
  select_page(Tab_Surface);
  swatch(1061, w.surface_background);
  swatch(1062, w.lattice_colour);
  swatch(1063, w.surface_min_z);
  swatch(1064, w.surface_max_z);
  select_main();
}

void Show_Colours_QuickView() {
  select_page(Tab_QuickView);
  swatch(1069, wc().quickview_background);
  swatch(1070, wc().quickview_foreground);
  select_main();
}

}  // namespace qv::plot_preferences_dialog
