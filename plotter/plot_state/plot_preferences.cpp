/*
 * Supplies the default preferences and the lookups that turn slot numbers and text codes into
 * styles and graphics values. One routine installs the defaults, both into a new record at
 * start-up and into the live record on a reset, so the two cannot drift apart. The lookups accept
 * any integer and fall back to a fixed result outside their range.
 */
#include "plotter/plot_state/plot_preferences.h"

namespace qv::plot_state {

namespace {

// Line colours of slots 1..6, again for slots 7..12: red, blue, orange,
// green, magenta and cyan, each dark enough that a curve and its legend read
// on the plot's light grey (235, 235, 235) by 3:1 at least; the full yellow,
// green, magenta and cyan stand there at 1.1 to 2.6:1.
constexpr int slot_colours[6] = {Rgb(255, 0, 0), Rgb(0, 0, 255),   Rgb(204, 102, 0),
                                 Rgb(0, 140, 0), Rgb(192, 0, 192), Rgb(0, 128, 128)};

constexpr int custom_colours[Max_Custom_Colours] = {
    Rgb(0, 0, 191),     Rgb(0, 0, 251),    Rgb(23, 23, 255),  Rgb(62, 62, 255),   Rgb(31, 131, 184),
    Rgb(78, 176, 214),  Rgb(128, 128, 255), Rgb(3, 222, 222),  Rgb(103, 254, 213), Rgb(10, 245, 169),
    Rgb(10, 245, 128),  Rgb(16, 248, 33),  Rgb(135, 222, 18), Rgb(199, 247, 53),  Rgb(234, 234, 0),
    Rgb(255, 255, 0),   Rgb(255, 62, 62),  Rgb(255, 60, 60),  Rgb(255, 0, 0),     Rgb(223, 0, 0)};

// Indexed by style code - 1. Combined styles are sums of the single bits: code 7, "B+I+U", is 1 +
// 2 + 4 = 7, and code 9, "B+U", is 1 + 4 = 5.
constexpr int style_bits[9] = {0, 1, 2, 4, 8, 3, 7, 6, 5};

// The groups that Set_Default_Graph_Prefs installs, into p.
void install_graph_defaults(Plot_Preferences_Type& p) {
  for (int s = 0; s < Style_Slots; ++s) {
    Profile_Style& st = p.profile_styles[static_cast<std::size_t>(s)];
    // s counts from 0, so slot 7 has s = 6 and takes colour 0, red, as slot 1 does.
    st.line_colour = slot_colours[s % 6];
    st.line_style = 0;
    st.line_width = 1;
    // Must follow the line colour, since match_colour is set for the slot.
    st.marker_colour = st.line_colour;
    st.marker_type = 2;
    st.marker_size = 5;
    st.match_colour = true;
  }
  Graph2D_Prefs& g = p.graph2d;
  g.title_single.blank();
  g.title_multi = "Plot multi file";
  g.frame_background = Rgb(150, 200, 150);
  g.frame_foreground = Rgb(235, 235, 235);
  g.title = {Rgb(128, 0, 64), 3, 1, 1, 20};
  g.label_x = {Rgb(0, 64, 128), 3, 1, 1, 15};
  g.label_y = {Rgb(0, 64, 128), 7, 1, 1, 15};
  // Scale_Prefs begins with format, so the colour comes second here, unlike in the text items
  // above.
  g.scale_x = {0, Rgb(0, 0, 0), 1, 1, 12};
  g.scale_y = {0, Rgb(0, 0, 0), 1, 1, 12};
  g.legend = {3, 1, 1, 10};

  PRF_Prefs& f = p.prf;
  f.ycalc = {Rgb(0, 0, 0), 0, 1, 2, 5};
  f.ydif = {Rgb(0, 0, 255), 0, 1, 2, 5};
  f.reflections_colour = Rgb(0, 128, 0);
  f.reflections_width = 1;
  f.live_reflections = false;
  f.show_excluded = true;
  f.excluded_match_foreground = true;
  f.ignore_excluded_at_sides = false;
  f.hide_negative = true;
  f.excluded_colour = Rgb(192, 192, 192);

  Contour2D_Prefs& c = p.contour2d;
  c.title = "Plot 2D contour multi file";
  c.background = Rgb(214, 214, 214);
  c.foreground = Rgb(255, 255, 202);
  c.min_z_colour = Rgb(50, 50, 235);
  c.max_z_colour = Rgb(235, 50, 50);
  c.graph_type = 1;
  c.granularity = 20;
  c.n_levels = 30;
  for (int k = 0; k < Max_Custom_Colours; ++k) c.custom_colours[static_cast<std::size_t>(k)] = custom_colours[k];

  p.graph3d.title = "Plot 3D multi file";
  p.graph3d.background = Rgb(220, 200, 253);

  Surface3D_Prefs& s = p.surface3d;
  s.title = "Plot 3D surface multi file";
  s.background = Rgb(193, 193, 132);
  s.lattice_colour = Rgb(198, 255, 198);
  s.min_z_colour = Rgb(128, 0, 0);
  s.max_z_colour = Rgb(255, 255, 0);
  s.graph_type = 1;

  p.quickview = {Rgb(164, 202, 246), Rgb(255, 255, 255), Rgb(192, 192, 192), true};

  p.environment.always_save_context = false;
  p.environment.use_internal_editor = true;
}

}  // namespace

// Fills a local record and leaves the global alone, because the global's own initializer calls
// this. Members the installer skips keep their in-class initial values.
Plot_Preferences_Type Default_Plot_Preferences() {
  Plot_Preferences_Type p;
  install_graph_defaults(p);
  return p;
}

void Set_Default_Graph_Prefs() { install_graph_defaults(Plot_Preferences); }

// The early return also keeps negative remainders out. Position 12 gives 11 % 12 + 1 = 12, and
// position 13 gives 12 % 12 + 1 = 1.
int Style_Slot(int n) {
  if (n < 1) return 1;
  return ((n - 1) % Style_Slots) + 1;
}

// Refers into the live record, so later changes to the preferences show through the reference.
const Profile_Style& Slot_Style(int n) {
  return Plot_Preferences.profile_styles[static_cast<std::size_t>(Style_Slot(n) - 1)];
}

int Text_Style_Bits(int style) { return style >= 1 && style <= 9 ? style_bits[style - 1] : 0; }

int Font_Family(int font) { return font >= 1 && font <= 4 ? 100 + font : 101; }

}  // namespace qv::plot_state
