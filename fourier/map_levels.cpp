/*
 * Lets the user set the contour levels, their colours and pens, and the map's background and
 * foreground colours. Edit_Map_Levels is the main dialog and opens the colour and style dialogs
 * from its own message loop, so each of them must be followed by selecting the levels dialog
 * again. Choices end up in the shared Map_View and, for colours, in Palette; changes to colours,
 * colour mode and pens also raise Settings_Modified, which changes to the level limits do not.
 */
#include "fourier/map_levels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "fourier/map_contours.h"
#include "fourier/map_isosurface.h"
#include "fourier/settings.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/windows.h"

namespace qv::fourier {

namespace {

constexpr int Swatch_First = 1222;  // swatch of user colour i: 1221 + i
// Every swatch is painted through this one palette entry, so its value lasts only until the next
// swatch.
constexpr int Scratch_Colour = 217;

struct Level_Pairs {
  float dmin, dmax;  // density units
  float smin, smax;  // multiples of sigma, as shown
};

// The step field is derived from the other three: 0 to 2 with 10 levels shows 0.2. A count below 1
// is taken as 1 to avoid dividing by zero.
void fill_level_fields(int n, float lo, float hi) {
  guikit::field_put_int(1088, n);
  guikit::field_put_real(1089, lo);
  guikit::field_put_real(1090, hi);
  guikit::field_put_real(1183, std::fabs(hi - lo) / static_cast<float>(std::max(n, 1)));
}

// Leaves the swatch selected as the drawing target, so callers select the dialog again afterwards.
void paint_swatch(int field, int packed_colour) {
  Palette[Scratch_Colour] = packed_colour;
  if (!guikit::select_drawing_field(Dialog_Level_Colours, field)) return;
  guikit::set_background_colour(Palette[Scratch_Colour]);
  guikit::clear_target();
}

}  // namespace

// Fills the palette entries of the levels from one of two fixed sets or, in mode 3, from the given
// components; a mode other than 2 or 3 means the first set. Red 255, green 128, blue 0 packs to
// 255 + 256 * 128 = 33023.
void Load_Level_Colours(int mode, const std::array<int, Max_Levels>& red, const std::array<int, Max_Levels>& green,
                        const std::array<int, Max_Levels>& blue) {
  for (std::size_t i = 0; i < Max_Levels; ++i) {
    int c = 0;
    if (mode == 2) c = packed(Level_Colour_Set_2[i]);
    else if (mode == 3) c = red[i] + 256 * green[i] + 65536 * blue[i];
    else c = packed(Level_Colour_Set_1[i]);
    Palette[Palette_First_Level + i] = c;
  }
}

// The view is changed while the dialog is open, so a copy is taken for Cancel. Both pairs of
// limits are stored in density units; sigma multiples exist only in the fields.
void Edit_Map_Levels() {
  auto& v = Map_View;
  if (v.Draw_Mode == 4) {
    Edit_Isosurface_Level();
    return;
  }
  if (!guikit::dialog_load(Dialog_Levels)) return;
  const auto kept = v;
  const float sigma = Density.Rho_Sigma;
  // Until the user has accepted limits, both pairs follow the extremes of the current map, or 0
  // for an empty one.
  if (!v.User_Level_Limits) {
    float lo = std::numeric_limits<float>::max(), hi = -std::numeric_limits<float>::max();
    for (float r : Density.Rho_Ext) lo = std::min(lo, r), hi = std::max(hi, r);
    if (Density.Rho_Ext.empty()) lo = hi = 0.0f;
    v.Density_Min = lo;
    v.Density_Max = hi;
    v.Sigma_Min = lo;
    v.Sigma_Max = hi;
  }
  // The sigma pair is kept in density units; the dialog shows multiples of sigma.
  const auto shown_sigma = [&](float t) { return sigma != 0.0f ? t / sigma : 0.0f; };
  const bool in_sigma = v.Levels_In_Sigma && sigma != 0.0f;
  guikit::field_put_radio(in_sigma ? 1180 : 1179);
  if (in_sigma) fill_level_fields(v.Num_Levels, shown_sigma(v.Sigma_Min), shown_sigma(v.Sigma_Max));
  else fill_level_fields(v.Num_Levels, v.Density_Min, v.Density_Max);
  if (v.Draw_Mode != 1) guikit::field_set_state(1244, guikit::Field_State::Disabled);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  bool ok = false;
  for (bool done = false; !done;) {
    const guikit::Message m = guikit::next_message();
    guikit::dialog_select(Dialog_Levels);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind == guikit::Message_Kind::Field_Changed && m.window == Dialog_Levels) {
      // Switching units keeps the typed number of levels but refills the limits from the stored
      // pairs, so limits typed and not yet accepted are dropped.
      int n = v.Num_Levels;
      guikit::field_get_int(1088, n);
      if (m.value2 == 1179) fill_level_fields(n, v.Density_Min, v.Density_Max);
      if (m.value2 == 1180) fill_level_fields(n, shown_sigma(v.Sigma_Min), shown_sigma(v.Sigma_Max));
      continue;
    }
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_Levels) continue;
    switch (m.value1) {
      case 1243:
        Select_Level_Colours();
        guikit::dialog_select(Dialog_Levels);
        break;
      case 1244:
        Select_Level_Styles();
        guikit::dialog_select(Dialog_Levels);
        break;
      case guikit::Button_Ok: {
        int n = v.Num_Levels, choice = 1;
        double lo = 0, hi = 0;
        guikit::field_get_radio(1179, choice);
        // This break leaves only the switch, so the dialog stays open until all the numbers can be
        // read.
        if (!guikit::field_get_int(1088, n) || !guikit::field_get_real(1089, lo) || !guikit::field_get_real(1090, hi) ||
            !std::isfinite(lo) || !std::isfinite(hi))
          break;
        if (choice == 2 && sigma == 0.0f) {
          messages::Show_Error("The map's sigma is 0: the levels cannot be given in sigma units");
          guikit::dialog_select(Dialog_Levels);
          break;
        }
        v.Num_Levels = std::clamp(n, 1, Max_Levels);
        if (choice == 2) {
          // With a sigma of 0.2, an entry of 3 is stored as 0.6.
          v.Sigma_Min = static_cast<float>(lo) * sigma;
          v.Sigma_Max = static_cast<float>(hi) * sigma;
          v.Levels_In_Sigma = true;
        } else {
          v.Density_Min = static_cast<float>(lo);
          v.Density_Max = static_cast<float>(hi);
          v.Levels_In_Sigma = false;
        }
        v.User_Level_Limits = true;
        ok = done = true;
        break;
      }
      case guikit::Button_Cancel: done = true; break;
      default: break;
    }
  }
  // Only the level fields are put back, not the whole copy, because colours and pens accepted in
  // the inner dialogs must survive Cancel here. The redraw at the end runs either way and shows
  // them.
  if (!ok) {
    v.Num_Levels = kept.Num_Levels;
    v.Levels_In_Sigma = kept.Levels_In_Sigma;
    v.User_Level_Limits = kept.User_Level_Limits;
    v.Density_Min = kept.Density_Min;
    v.Density_Max = kept.Density_Max;
    v.Sigma_Min = kept.Sigma_Min;
    v.Sigma_Max = kept.Sigma_Max;
  }
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
  guikit::dialog_select(Dialog_Levels);
  guikit::dialog_hide();
  guikit::dialog_unload();
  Draw_Map_Contours();
}

// Edits work on local copies of the colour components, and neither the view nor the level colours
// in the palette change before OK.
void Select_Level_Colours() {
  auto& v = Map_View;
  if (!guikit::dialog_load(Dialog_Level_Colours)) return;
  const int radios[3] = {1198, 1221, 1242};
  guikit::field_put_radio(radios[std::clamp(v.Level_Colour_Mode, 1, 3) - 1]);
  std::array<int, Max_Levels> red = v.Level_Red, green = v.Level_Green, blue = v.Level_Blue;
  for (int i = 0; i < Max_Levels; ++i) {
    guikit::register_drawing_field(Dialog_Level_Colours, Swatch_First + i, 10, 10);
    if (v.User_Colours_Kept) paint_swatch(Swatch_First + i, red[i] + 256 * green[i] + 65536 * blue[i]);
  }
  guikit::dialog_select(Dialog_Level_Colours);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool edited = false, ok = false;
  int mode = v.Level_Colour_Mode;
  for (bool done = false; !done;) {
    const guikit::Message m = guikit::next_message();
    guikit::dialog_select(Dialog_Level_Colours);
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != Dialog_Level_Colours) continue;
    int choice = 1;
    guikit::field_get_radio(1198, choice);
    if (m.value1 >= Swatch_First && m.value1 < Swatch_First + Max_Levels) {
      // A swatch of the user colours: the chooser on that colour.
      if (choice != 3) continue;
      const auto i = static_cast<std::size_t>(m.value1 - Swatch_First);
      int c = red[i] + 256 * green[i] + 65536 * blue[i];
      if (guikit::choose_colour(c, c)) {
        red[i] = c & 255;
        green[i] = (c >> 8) & 255;
        blue[i] = (c >> 16) & 255;
        edited = true;
        paint_swatch(m.value1, c);
        guikit::dialog_select(Dialog_Level_Colours);
      }
      continue;
    }
    if (m.value1 == guikit::Button_Ok) {
      mode = choice;
      Load_Level_Colours(mode, red, green, blue);
      ok = done = true;
    } else if (m.value1 == guikit::Button_Cancel) {
      edited = false;
      done = true;
    }
  }
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::select_window(guikit::Main_Window);
  guikit::dialog_select(Dialog_Level_Colours);
  guikit::dialog_hide();
  guikit::dialog_unload();
  if (!ok) return;
  const bool changed = mode != v.Level_Colour_Mode;
  v.Level_Colour_Mode = mode;
  // Edited colours are kept only if the user set is the one accepted; picking a fixed set after
  // editing drops them.
  if (mode == 3 && (changed || edited)) {
    v.Level_Red = red;
    v.Level_Green = green;
    v.Level_Blue = blue;
    v.User_Colours_Kept = true;
    Settings_Modified = true;
  } else if (changed) {
    Settings_Modified = true;
  }
}

// OK stores the entry and shows the dialog again for another level, while button 1254 stores it
// and finishes. Any other exit finishes without storing the current entry, but those stored
// earlier still apply. Numbers out of range are clamped, so level 0 sets level 1.
void Select_Level_Styles() {
  auto& v = Map_View;
  std::array<std::array<int, 2>, Max_Levels> table{};  // width, type
  if (!guikit::dialog_load(Dialog_Level_Styles)) return;
  for (;;) {
    guikit::dialog_show(guikit::Dialog_Mode::Modal);
    const int b = guikit::dialog_exit_button();
    if (b != guikit::Button_Ok && b != 1254) break;
    int level = 1, width = 1, type = 1;
    if (guikit::field_get_int(1246, level) && guikit::field_get_int(1245, width)) {
      guikit::field_get_radio(1247, type);
      level = std::clamp(level, 1, Max_Levels);
      table[static_cast<std::size_t>(level - 1)] = {std::clamp(width, 1, 5), std::clamp(type, 1, 4)};
    }
    if (b == 1254) break;
  }
  guikit::dialog_unload();
  // A zero in the table marks a level that was not entered, whose pen stays as it is.
  for (std::size_t i = 0; i < Max_Levels; ++i) {
    auto& pen = v.Level_Pen[i];
    if (table[i][0] > 0 && table[i][0] != pen.Line_Width) pen.Line_Width = table[i][0], Settings_Modified = true;
    if (table[i][1] > 0 && table[i][1] != pen.Line_Type) pen.Line_Type = table[i][1], Settings_Modified = true;
  }
}

// The view and the palette must hold the same colour, so both are set together, and only when the
// chooser is accepted.
void Select_Background_Colour() {
  auto& v = Map_View;
  int c = v.Background_Colour;
  if (!guikit::choose_colour(v.Background_Colour, c)) return;
  v.Background_Colour = c;
  Palette[Palette_Background] = c;
  Settings_Modified = true;
}

void Select_Foreground_Colour() {
  auto& v = Map_View;
  int c = v.Foreground_Colour;
  if (!guikit::choose_colour(v.Foreground_Colour, c)) return;
  v.Foreground_Colour = c;
  Palette[Palette_Foreground] = c;
  Settings_Modified = true;
}

}  // namespace qv::fourier
