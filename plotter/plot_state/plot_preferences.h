// The plotter's display and environment preferences: one record, nine
// groups in the order of the sections of the preferences file, with the
// defaults that Set_Default_Graph_Prefs installs.
// Uses: the run time's fixed-length texts.
//
// Colours are packed r + 256 g + 65536 b. Codes are 1-based indices into
// the lists the dialog shows (value sets below, beside each field).
#pragma once
#include <array>

#include "platform/runtime/fixed_text.h"

namespace qv::plot_state {

constexpr int Style_Slots = 12;
constexpr int Max_Custom_Colours = 20;

constexpr int Rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Text items of the 2-D graph. placement: title and X label 1 "-none-",
// 2 "Left", 3 "Centre", 4 "Right"; Y label 1 "-none-", 2 "Top/Vert",
// 3 "Top/Rot-", 4 "Top/Rot+", 5 "Cent/Vert", 6 "Cent/Rot-", 7 "Cent/Rot+",
// 8 "Bott/Vert", 9 "Bott/Rot-", 10 "Bott/Rot+". font 1 "Courier",
// 2 "Helvetica/Arial", 3 "Times Roman", 4 "Symbol". style 1 "Normal",
// 2 "Bold", 3 "Italic", 4 "Underline", 5 "Opaque", 6 "B+I", 7 "B+I+U",
// 8 "I+U", 9 "B+U". size in thousandths of the drawing area.
struct Text_Prefs {
  int colour = 0;
  int placement = 3;
  int font = 1;
  int style = 1;
  int size = 15;
};

// The numbers of an axis scale; format is always 0 (kept and saved).
struct Scale_Prefs {
  int format = 0;
  int colour = 0;
  int font = 1;
  int style = 1;
  int size = 12;
};

// placement 1 "No leyend", 2 "In left", 3 "In right", 4 "Out right".
struct Legend_Prefs {
  int placement = 3;
  int font = 1;
  int style = 1;
  int size = 10;
};

// The calculated and difference curves of a PRF profile: line_style 0
// solid, 1 dotted, 2 dashed, 3 dot-dash (no "none"); line_width 1..5;
// marker_type as in Profile_Style.
struct Curve_Prefs {
  int colour = 0;
  int line_style = 0;
  int line_width = 1;
  int marker_type = 2;
  int marker_size = 5;
};

// One of the twelve style slots. line_style -1 none, 0 solid, 1 dotted,
// 2 dashed, 3 dot-dash, 4 dot-dot-dash; line_width 1..5 (the "Pitch");
// marker_type 1 "-none-", 2 "circle", 3..8 "custom1".."custom6".
struct Profile_Style {
  int line_colour = 0;
  int line_style = 0;
  int line_width = 1;
  int marker_colour = 0;
  int marker_type = 2;
  int marker_size = 5;
  bool match_colour = true;  // the marker colour follows the line colour
};

struct Main_Window_Prefs {
  int Window_Width = 800;
  int Window_Height = 500;
  int background = Rgb(130, 200, 130);  // of the title screen
  int foreground = Rgb(0, 0, 255);      // its texts
  bool save_recent_files = true;
};

struct Environment_Prefs {
  bool always_save_context = false;
  bool use_internal_editor = true;
  runtime::Fixed_Text<512> Install_Dir;
  runtime::Fixed_Text<200> editor_program;
  runtime::Fixed_Text<200> browser_program;
  runtime::Fixed_Text<200> pdf_reader;
  runtime::Fixed_Text<200> cif_viewer;
  runtime::Fixed_Text<200> ps_viewer;
  runtime::Fixed_Text<200> compression_program;
  runtime::Fixed_Text<30> refinement_program;
  runtime::Fixed_Text<30> console_prefix;
};

struct Graph2D_Prefs {
  runtime::Fixed_Text<50> title_single;
  runtime::Fixed_Text<50> title_multi;
  int frame_background = 0;
  int frame_foreground = 0;
  Text_Prefs title;
  Text_Prefs label_x;
  Text_Prefs label_y;
  Scale_Prefs scale_x;
  Scale_Prefs scale_y;
  Legend_Prefs legend;
};

struct PRF_Prefs {
  Curve_Prefs ycalc;
  Curve_Prefs ydif;
  int reflections_colour = 0;
  int reflections_width = 1;
  bool live_reflections = false;           // "Enable Live mode  Reflexions"
  bool show_excluded = true;               // "Show exclude regions"
  int excluded_colour = 0;
  bool excluded_match_foreground = true;   // "Match color with foreground"
  bool ignore_excluded_at_sides = false;   // "Ignore exclude region at sides"
  bool hide_negative = true;               // "Hide negative values"
};

// graph_type 1 "Line base - fine", 2 "Line base - gross", 3 "Fill base -
// granulated", 4 "Fill base - smooth", 5 "Fill custom - granulated";
// granularity 4, 8, 12, 16 or 20 (the first entries of custom_colours in
// use); n_levels 3..50.
struct Contour2D_Prefs {
  runtime::Fixed_Text<120> title;
  int background = 0;
  int foreground = 0;
  int min_z_colour = 0;
  int max_z_colour = 0;
  int graph_type = 1;
  int granularity = 20;
  int n_levels = 30;
  std::array<int, Max_Custom_Colours> custom_colours{};
};

struct Graph3D_Prefs {
  runtime::Fixed_Text<50> title;
  int background = 0;
};

// graph_type 1 "Graduated contouring, smooth shading", 2 "Uniform colour",
// 3 "Graduated colour", 4 "Variable".
struct Surface3D_Prefs {
  runtime::Fixed_Text<50> title;
  int background = 0;
  int lattice_colour = 0;
  int min_z_colour = 0;
  int max_z_colour = 0;
  int graph_type = 1;
};

struct QuickView_Prefs {
  int background = 0;
  int foreground = 0;
  int excluded_colour = 0;
  bool show_excluded = true;
};

struct Plot_Preferences_Type {
  Main_Window_Prefs main_window;
  Environment_Prefs environment;
  std::array<Profile_Style, Style_Slots> profile_styles{};  // slot s at [s - 1]
  Graph2D_Prefs graph2d;
  PRF_Prefs prf;
  Contour2D_Prefs contour2d;
  Graph3D_Prefs graph3d;
  Surface3D_Prefs surface3d;
  QuickView_Prefs quickview;
};

// The one record of the program, with every default installed.
Plot_Preferences_Type Default_Plot_Preferences();
inline Plot_Preferences_Type Plot_Preferences = Default_Plot_Preferences();

// Installs every default of the record, leaving main_window, Install_Dir,
// the program commands, refinement_program and console_prefix unchanged.
void Set_Default_Graph_Prefs();

// The style slot of the profile at position n >= 1 of the list:
// ((n - 1) mod 12) + 1, so profiles 1, 13, 25, ... share slot 1. Positions
// below 1 give slot 1.
int Style_Slot(int n);
// The style of that slot.
const Profile_Style& Slot_Style(int n);

// The graphics layer's style bits (bold 1, italic 2, underline 4, opaque 8)
// of a text style code 1..9: Normal 0, Bold 1, Italic 2, Underline 4,
// Opaque 8, B+I 3, B+I+U 7, I+U 6, B+U 5. Other codes give 0.
int Text_Style_Bits(int style);
// The graphics layer's font family of a font code 1..4: 101 Courier,
// 102 Helvetica/Arial, 103 Times Roman, 104 Symbol. Other codes give 101.
int Font_Family(int font);

}  // namespace qv::plot_state
