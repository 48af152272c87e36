/*
 * Runs the quick-view window, in which the user picks a directory, leafs through its profile
 * files, zooms with the mouse and sends a profile to the main window. Open_Quick_View_Window()
 * must store the window handle first; ihand_winqvprf() then passes each message to a handler. The
 * handlers share Quick_View: choosing a directory fills the list of readable files, browsing reads
 * one entry into the shown profile, and a transfer copies that profile to the main list. Drawings
 * go to a kept bitmap, from which an uncovered window is restored.
 */
#include "plotter/quick_view/quick_view_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/system.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/os/directories.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "plotter/datafiles/prf_reader.h"
#include "plotter/plot_engine/engine_support.h"
#include "plotter/plot_engine/plot_remake.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/quick_view/quick_view_drawing.h"
#include "plotter/quick_view/quick_view_state.h"
#include "plotter/scattering_variables/xspace.h"

namespace qv::quick_view {

namespace ps = plot_state;
using guikit::Message_Kind;

namespace {

constexpr int Cmd_Directory = 40127, Cmd_Previous = 40103, Cmd_Next = 40131, Cmd_Transfer = 40126,
              Cmd_Close = 40114;
constexpr int Dialog_Progress = 120, Field_Progress = 1221;
// The widths the state keeps: a candidate name and the path read.
constexpr std::size_t Name_Length = 200, Path_Length = 250;
// These units and the fractions 0.15 and 0.7 in plot_units() must agree with the drawing code, or
// the mouse readout and the zoom would miss the curve.
constexpr double W = 1200, H = 800;
constexpr int Yellow = ps::Rgb(255, 255, 0);

int window() { return ps::QuickView_Window; }

void status(int part, std::string_view text) { guikit::window_status_bar_put_text(window(), part, text); }
void button(int command, bool enabled) { guikit::window_toolbar_set_enabled(window(), command, enabled); }

std::string trim_left(std::string s) {
  // For a text of blanks alone the search finds nothing and returns the largest position, so the
  // whole text is erased.
  s.erase(0, s.find_first_not_of(' '));
  return s;
}
// The format pads the number to a fixed width, and the leading blanks are dropped here: 300 gives
// "300.00".
std::string fixed(std::string_view fmt, float v) { return trim_left(runtime::Format_Text(fmt, {v})); }
std::string integer(int v) { return std::to_string(v); }

std::string separator() { return std::string(1, guikit::directory_separator()); }

std::string file_path(const std::string& name) {
  return std::string(Quick_View.directory.trimmed()) + separator() + name;
}

// Reads entry k of the valid list into the quick-view profile.
bool read_entry(int k, std::string& message) {
  auto& s = Quick_View;
  // k counts from 1 and must lie in 1..n; no check is made here. The path is recorded before the
  // read, so browse() can print it even when the read fails.
  const std::string path = file_path(s.valid[static_cast<std::size_t>(k - 1)]);
  s.path = path;
  int failed = 0;
  datafiles::Read_PRF_File(path, s.pattern, s.info, failed, message);
  return failed == 0;
}

// The full view of the profile shown: its X range, and its Y range with the
// lower limit moved down by 0.2 of it.
View full_view() {
  // For ymin = 100 and ymax = 5100 the view starts at -900. That leaves room for the difference
  // curve, whose base line lies at -600.
  const auto& p = Quick_View.pattern;
  return View{p.xmin, p.xmax, p.ymin - 0.2f * (p.ymax - p.ymin), p.ymax};
}

void draw(const View& v) { Draw_Quick_View(v.xmin, v.xmax, v.ymin, v.ymax); }

void show_entry_status() {
  auto& s = Quick_View;
  // The temperatures run parallel to the valid names, so current must be at least 1 here. Entry 3
  // of 12 is shown as "( 3 / 12 )".
  status(1, std::string(s.info.profile_dir.trimmed()) + separator() + std::string(s.info.profile_file.trimmed()) +
                s.temperatures[static_cast<std::size_t>(s.current - 1)]);
  s.index_text = integer(s.current);
  status(2, "( " + s.index_text + " / " + s.total_text + " )");
}

// Window units of a mouse position in the window's pixels.
void window_units(const guikit::Message& msg, double& gx, double& gy) {
  // Pixel rows count downwards and window units upwards, so y is turned over. In a 400 x 300
  // window the pixel (100, 75) becomes (300, 600). A size of 0 is raised to 1 to avoid dividing by
  // zero.
  int w = 1, h = 1;
  guikit::window_client_size(window(), 0, w, h);
  gx = W * msg.px / std::max(w, 1);
  gy = H * (std::max(h, 1) - msg.py) / std::max(h, 1);
}

// Plot units of window units, by the current view over the plot area.
void plot_units(double gx, double gy, double& x, double& y) {
  // This is the reverse of the scaling used for drawing: gx = 600 is the middle of the plot area
  // and gives the middle of the X range. Positions in the margins give values beyond the view,
  // which the caller has to expect.
  const View& v = Quick_View.view;
  x = v.xmin + (gx - 0.15 * W) / (0.7 * W) * (v.xmax - v.xmin);
  y = v.ymin + (gy - 0.15 * H) / (0.7 * H) * (v.ymax - v.ymin);
}

// Exclusive-or drawing restores the pixels when the same rectangle is drawn a second time. So the
// band's corners must not change between drawing and erasing, and the bitmap stays untouched
// because the window itself is the target.
void band_rectangle() {
  const auto& s = Quick_View;
  guikit::select_window(window());
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, W, H);
  guikit::set_xor_mode(true);
  guikit::set_colour(Yellow);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::draw_rectangle(s.band_x0, s.band_y0, s.band_x1, s.band_y1);
  guikit::set_xor_mode(false);
}

// ---- Command 40127 ------------------------------------------------------------

void choose_directory() {
  auto& s = Quick_View;
  std::string dir(s.directory.trimmed());
  // Cancelling leaves the list and the shown profile as they were. After this point the old list
  // is given up.
  if (!guikit::choose_directory(0, "Select Directory to Search", dir, dir)) return;
  s.directory = dir;
  // With n at 0, browsing and zooming are ignored, so the early returns below leave no half-valid
  // list in use.
  s.n = 0;
  s.path = "";
  s.refused.clear();

  const std::string d(s.directory.trimmed());
  const std::vector<std::string> prf = os::list_directory(d + "/*.prf");
  const std::vector<std::string> qkx = os::list_directory(d + "/*.qkx");
  const std::size_t count = prf.size() + qkx.size();
  if (count == 0) {
    messages::Show_Error("No PRF/QKX file in the selected directory ");
    return;
  }
  if (count > static_cast<std::size_t>(Max_Quick_View_Files)) {
    // The message names the limit that is applied.
    messages::Show_Error("Too many PRF/QKX (> 2000) files in the selected directory ");
    return;
  }
  s.valid.clear();
  s.temperatures.clear();
  // The .prf names come first and the .qkx names after them, which is also the order of the
  // entries while leafing.
  s.candidates = prf;
  s.candidates.insert(s.candidates.end(), qkx.begin(), qkx.end());

  guikit::dialog_load(Dialog_Progress);
  guikit::field_set_range(Field_Progress, 1, static_cast<double>(count));
  // A modeless dialog lets the loop go on while the progress is shown.
  guikit::dialog_show(guikit::Dialog_Mode::Modeless);
  for (std::size_t h = 0; h < count; ++h) {
    guikit::dialog_select(Dialog_Progress);
    guikit::field_put_int(Field_Progress, static_cast<int>(h + 1));
    const std::string& name = s.candidates[h];
    const std::string path = file_path(name);
    // The flag starts as failed, so a name that is too long for the test below is refused without
    // a call to the reader.
    int failed = -1;
    std::string message;
    // A name longer than the list keeps, or a path longer than the reader
    // takes, would name another file: refused as unreadable.
    if (name.size() <= Name_Length && path.size() <= Path_Length) {
      s.path = path;
      datafiles::Read_PRF_File(path, s.pattern, s.info, failed, message);
    }
    if (failed != 0) {
      // The list stops growing once it reaches 250 characters, and the name that crosses the limit
      // is cut, so the last one shown may be incomplete.
      if (s.refused.size() < Refused_List_Length) s.refused += "\r" + name;
      if (s.refused.size() > Refused_List_Length) s.refused.resize(Refused_List_Length);
      continue;
    }
    // The name, the count and the temperature text are added together. Entry k therefore finds
    // both its name and its temperature at index k - 1.
    s.valid.push_back(name);
    ++s.n;
    std::printf("%6d %s\n", s.n, name.c_str());
    const float t = s.pattern.t_sample;
    s.temperatures.push_back("   Temperature: " + fixed("(F10.2)", t) + " K -- " + fixed("(F10.2)", t - 273.16f) + " C");
  }
  std::fflush(stdout);
  guikit::dialog_select(Dialog_Progress);
  guikit::dialog_unload();
  // The window is made current again after the dialog, and its last picture is copied back in case
  // the dialog covered it.
  guikit::select_window(window());
  if (ps::QuickView_Bitmap != 0) guikit::copy_bitmap(ps::QuickView_Bitmap);

  if (static_cast<std::size_t>(s.n) != count) {
    // The heading takes 21 of the 250 characters, so at most 229 characters of the refused list
    // are shown.
    std::string text = "Unkown format files:\r" + s.refused;
    if (text.size() > Refused_List_Length) text.resize(Refused_List_Length);
    guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Information, 1, text, "Attention");
  }
  s.total_text = integer(s.n);
  if (s.n == 0) {
    button(Cmd_Previous, false);
    button(Cmd_Next, false);
    messages::Show_Error("No valid PRF file in the selected directory");
    return;
  }
  s.current = 1;
  // Entry 1 has nothing before it, and a next entry exists only when more than one file was
  // accepted.
  button(Cmd_Previous, false);
  button(Cmd_Next, s.n > 1);
  button(Cmd_Transfer, true);
  std::string message;
  // The scan used the same profile record for each file and left a later one in it, so the first
  // entry is read again before it is shown.
  if (!read_entry(1, message)) {
    // The file was readable a moment ago; it vanished or changed since.
    messages::Show_Error(message);
    return;
  }
  show_entry_status();
  s.home = s.requested = full_view();
  draw(s.home);
  guikit::enable_messages(Message_Kind::Mouse_Move, true);
  guikit::enable_messages(Message_Kind::Mouse_Down, true);
  // Button releases are wanted only while a band is being dragged; mouse_down() turns them on and
  // mouse_up() turns them off again.
  guikit::enable_messages(Message_Kind::Mouse_Up, false);
}

// ---- Commands 40103 and 40131 -------------------------------------------------

void browse(int step) {
  auto& s = Quick_View;
  if (s.n < 1) return;
  // At either end the clamp gives the current entry again and the function returns without reading
  // the file a second time.
  const int next = std::clamp(s.current + step, 1, s.n);
  if (next == s.current) return;
  // The position moves before the file is read. An unreadable file therefore does not block the
  // way: an error is shown and the next step goes on from there.
  s.current = next;
  if (step < 0) {
    // After a step back there is surely a next entry, so only the other button needs a test. The
    // forward branch mirrors this.
    button(Cmd_Next, true);
    button(Cmd_Previous, s.current > 1);
  } else {
    button(Cmd_Previous, true);
    button(Cmd_Next, s.current < s.n);
  }
  std::string message;
  const bool ok = read_entry(s.current, message);
  if (step > 0) {
    std::printf("%6d %s\n", s.current, std::string(s.path.trimmed()).c_str());
    std::fflush(stdout);
  }
  if (!ok) {
    messages::Show_Error(message);
    return;
  }
  show_entry_status();
  // The zoom stays while leafing; the right button gives the new full view.
  s.home = full_view();
  // The limits are passed by value, so the drawing can record them in s.view again without harm to
  // its own input.
  draw(s.view);
  // A later resize redraws the requested view, so it has to follow the zoom that was kept.
  s.requested = s.view;
}

// ---- Command 40126 ------------------------------------------------------------

void transfer() {
  auto& s = Quick_View;
  if (!(ps::Mode_Is("single") || ps::Mode_Is("none") || ps::Mode_Is_Multi())) {
    guikit::message_box(guikit::Box_Buttons::Ok, guikit::Box_Icon::Stop, 1,
                        "Unable to add profile to main\rwindow in mode 2D contour, 3D, 3D Surf\ror fitting", "Warning");
    return;
  }
  // A new slot needs room in the list; refused before anything changes.
  if (!ps::PRF_Loaded && ps::nperfiles >= ps::Max_Profiles) {
    messages::Show_Error("The maximum number of profiles has been attained!");
    return;
  }
  // The check runs with the main window current, and the quick view is selected again before an
  // error is shown. It comes before either copy, so a refused profile does not reach the main
  // list.
  guikit::select_window(guikit::Main_Window);
  bool failed = true;
  std::string message;
  scattering_variables::Check_New_Profile_XSpace(s.pattern, s.info, failed, message);
  guikit::select_window(window());
  if (failed) {
    if (message.size() > 200) message.resize(200);
    messages::Show_Error(message);
    return;
  }
  if (ps::PRF_Loaded) {
    // While a PRF profile is marked as loaded its slot must lie in 1..nperfiles. The program stops
    // here rather than overwrite a slot outside the list.
    if (ps::ProfilePRFactive < 1 || ps::ProfilePRFactive > ps::nperfiles)
      runtime::Program_Stop(1, "Fault /kserp_win_qvprf/ihand_winqvprf/20");
    const std::string text = "The main window contain a PRF profile:\r" +
                             std::string(ps::Profile_Info(ps::ProfilePRFactive).profile_file.trimmed()) +
                             "\r\rDo you want overwrite this profile?";
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Exclamation, 2, text, "Warning");
    // Any answer other than Yes ends the transfer before the loaded profile is replaced.
    if (guikit::message_box_answer() != guikit::Answer_Yes) return;
    ps::Copy_Profile_Pattern(s.pattern, ps::Profile_Pattern(ps::ProfilePRFactive));
    ps::Copy_Profile_Info(s.info, ps::Profile_Info(ps::ProfilePRFactive));
  } else {
    ps::PRF_Loaded = true;
    // The count is raised first because slots are numbered from 1: with 3 profiles loaded the new
    // one goes to slot 4.
    ++ps::nperfiles;
    ps::Copy_Profile_Pattern(s.pattern, ps::Profile_Pattern(ps::nperfiles));
    ps::Copy_Profile_Info(s.info, ps::Profile_Info(ps::nperfiles));
  }
  // The remake draws the main plot, so that window must be current. The quick view is selected
  // again afterwards only if it still exists.
  guikit::select_window(guikit::Main_Window);
  plot_engine::Plot_ReMake();
  if (guikit::window_exists(window())) guikit::select_window(window());
}

// ---- Command 40114 and the close request --------------------------------------

void close(bool request) {
  // Mouse messages are turned off only for a close request while the main window has no plot.
  // Command 40114 passes false and leaves them as they are.
  if (request && ps::Mode_Is("none")) {
    guikit::enable_messages(Message_Kind::Mouse_Move, false);
    guikit::enable_messages(Message_Kind::Mouse_Up, false);
    guikit::enable_messages(Message_Kind::Mouse_Down, false);
  }
  // The handle is kept in a local because the shared one is reset below. The main window is
  // selected before the child closes, so the current window is not one that has gone.
  const int h = window();
  guikit::select_window(guikit::Main_Window);
  // This reverses the disabling done when the main window's command opened the quick view.
  plot_engine::set_command_state(40030, true);
  ps::QuickView_Open = false;
  guikit::close_child_window(h);
  ps::QuickView_Window = -1;
  // A drag cut short by closing must not carry on in a window opened later.
  Quick_View.band = false;
}

// ---- Mouse --------------------------------------------------------------------

void mouse_down(const guikit::Message& msg) {
  auto& s = Quick_View;
  if (s.n < 1) return;
  if (msg.value1 == 1) {
    guikit::enable_messages(Message_Kind::Mouse_Up, true);
    s.band = true;
    // The band starts with both corners on the same point and is drawn at once, so that the first
    // mouse move has a rectangle to erase.
    window_units(msg, s.band_x0, s.band_y0);
    s.band_x1 = s.band_x0;
    s.band_y1 = s.band_y0;
    band_rectangle();
  } else if (msg.value1 == 3) {
    // The right button goes back to the full view of the profile shown now, which browse() renews
    // for each entry it reads.
    s.requested = s.home;
    draw(s.requested);
  }
}

void mouse_up(const guikit::Message& msg) {
  auto& s = Quick_View;
  // A release without a drag begun in this window is ignored.
  if (msg.value1 != 1 || !s.band) return;
  s.band = false;
  guikit::enable_messages(Message_Kind::Mouse_Up, false);
  // The band is erased with the corners it was last drawn with. The release position is taken
  // separately below, since the two may differ.
  band_rectangle();
  double gx = 0, gy = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  window_units(msg, gx, gy);
  plot_units(s.band_x0, s.band_y0, x1, y1);
  plot_units(gx, gy, x2, y2);
  // A drag of 0.02 or less in X counts as a plain click and redraws the present view: 30.00 to
  // 30.01 changes nothing, while 30 to 35 becomes the new X range. Ordering the corners lets the
  // user drag in any direction.
  if (std::abs(x1 - x2) > 0.02)
    s.requested = View{static_cast<float>(std::min(x1, x2)), static_cast<float>(std::max(x1, x2)),
                       static_cast<float>(std::min(y1, y2)), static_cast<float>(std::max(y1, y2))};
  else
    s.requested = s.view;
  draw(s.requested);
}

void mouse_move(const guikit::Message& msg) {
  auto& s = Quick_View;
  double gx = 0, gy = 0, x = 0, y = 0;
  window_units(msg, gx, gy);
  plot_units(gx, gy, x, y);
  const View& v = s.view;
  // Positions in the margins convert to values outside the view, so the readout is blanked there,
  // as it is while no file is listed.
  if (s.n > 0 && x >= v.xmin && x <= v.xmax && y >= v.ymin && y <= v.ymax) {
    status(3, "X= " + runtime::Format_Text("(f12.4)", {static_cast<float>(x)}));
    status(4, "Y= " + runtime::Format_Text("(f12.1)", {static_cast<float>(y)}));
  } else {
    status(3, " ");
    status(4, " ");
  }
  if (s.band) {
    // The first call erases the band at its old corner and the second draws it at the new one, so
    // the corner may change only between them.
    band_rectangle();
    s.band_x1 = gx;
    s.band_y1 = gy;
    band_rectangle();
  }
}

}  // namespace

void Reset_Quick_View_State() { Quick_View = Quick_View_State{}; }

void Show_Quick_View_Prompt() {
  int w = 0, h = 0;
  // The bitmap is replaced in the same way as for a profile drawing, so later expose messages can
  // restore the prompt from it.
  if (!guikit::window_client_size(window(), 0, w, h) || w < 1 || h < 1) w = h = 1;
  if (ps::QuickView_Bitmap != 0) guikit::destroy_bitmap(ps::QuickView_Bitmap);
  ps::QuickView_Bitmap = guikit::create_bitmap(w, h);
  guikit::select_bitmap(ps::QuickView_Bitmap);
  guikit::set_graphics_area(0, 0, 1, 1);
  guikit::set_graphics_units(0, 0, W, H);
  guikit::set_fill(guikit::Fill_Mode::Solid);
  guikit::set_colour(ps::Plot_Preferences.quickview.background);
  guikit::draw_rectangle(0, 0, W, H);
  guikit::set_fill(guikit::Fill_Mode::Outline);
  guikit::set_colour(0);
  guikit::set_text_font(102, 0, 0.02, 0.05);
  guikit::set_text_justify(guikit::Justify::Centre);
  guikit::draw_text(W / 2, H / 2, "Select the directory to view");
  // The justification is set back so that later texts do not come out centred.
  guikit::set_text_justify(guikit::Justify::Left);
  guikit::select_window(window());
  guikit::copy_bitmap(ps::QuickView_Bitmap);
}

void Open_Quick_View_Window() {
  const int h = guikit::open_child_window("Quick View PRF Window", 400, 300);
  if (h < 0) {
    messages::Show_Error("The quick-view window could not be opened");
    return;
  }
  // The handle is stored before the buttons are set, because button() addresses the window through
  // it. After a failed opening the old value stays.
  ps::QuickView_Window = h;
  guikit::window_toolbar_load(h, 30105);
  guikit::window_status_bar_set_parts(h, {5000, 1500, 1750, guikit::Status_Rest});
  button(Cmd_Previous, false);
  button(Cmd_Next, false);
  button(Cmd_Transfer, false);
  // Reopening starts with an empty list, but the directory is kept and is offered first in the
  // next directory dialog.
  Quick_View.n = 0;
  Quick_View.band = false;
  Show_Quick_View_Prompt();
}

void ihand_winqvprf(const guikit::Message& msg) {
  // A message that arrives after the window has closed is dropped. Otherwise the window is made
  // current first, since the handlers draw into it.
  if (!guikit::window_exists(window())) return;
  guikit::select_window(window());
  switch (msg.kind) {
    case Message_Kind::Menu_Select:
      switch (msg.value1) {
        case Cmd_Directory: choose_directory(); break;
        case Cmd_Previous: browse(-1); break;
        case Cmd_Next: browse(+1); break;
        case Cmd_Transfer: transfer(); break;
        case Cmd_Close: close(false); break;
        default: break;
      }
      break;
    case Message_Kind::Mouse_Down: mouse_down(msg); break;
    case Message_Kind::Mouse_Up: mouse_up(msg); break;
    case Message_Kind::Mouse_Move: mouse_move(msg); break;
    case Message_Kind::Expose:
      // The contents have not changed, so copying the bitmap is enough and no file or curve is
      // processed again.
      if (ps::QuickView_Bitmap != 0) guikit::copy_bitmap(ps::QuickView_Bitmap);
      break;
    case Message_Kind::Resize:
      // A new size needs a new bitmap. The requested view is drawn again, which keeps the user's
      // zoom; without a listed file the prompt is shown instead.
      if (Quick_View.n != 0) draw(Quick_View.requested);
      else Show_Quick_View_Prompt();
      break;
    case Message_Kind::Close_Request: close(true); break;
    default: break;
  }
}

}  // namespace qv::quick_view
