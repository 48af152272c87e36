// The state of the quick-view window (module kserp_win_qvprf): the files of
// the directory read last, the profile shown, and its views.
// Uses: the plotter's profile records, the run time's fixed-length texts.
#pragma once
#include <string>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::quick_view {

// .prf and .qkx files together.
constexpr int Max_Quick_View_Files = 2000;
// The refused list and the "Attention" box keep to this many characters.
constexpr std::size_t Refused_List_Length = 250;

// A view of the profile shown: xmin, xmax, ymin, ymax.
struct View {
  float xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

struct Quick_View_State {
  // The open flag and the window's handle are plot_state::QuickView_Open and
  // plot_state::QuickView_Window; the bitmap plot_state::QuickView_Bitmap.
  runtime::Fixed_Text<250> directory;
  std::vector<std::string> candidates;  // .prf names, then .qkx names
  std::vector<std::string> valid;       // valid[k - 1] is entry k
  std::vector<std::string> temperatures;
  int n = 0;
  int current = 0;
  std::string index_text, total_text;
  std::string refused;  // each name after a carriage return, cut at 250
  runtime::Fixed_Text<250> path;
  plot_state::Diffraction_Pattern_Type pattern;
  plot_state::Profile_Info_Type info;
  View home, view, requested;
  bool band = false;
  double band_x0 = 0, band_y0 = 0, band_x1 = 0, band_y1 = 0;  // window units
};

inline Quick_View_State Quick_View;

// Back to the state of a program that never opened the window (tests).
void Reset_Quick_View_State();

}  // namespace qv::quick_view
