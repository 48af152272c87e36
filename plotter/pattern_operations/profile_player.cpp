/*
 * Steps through the loaded profiles by changing their shared shown flags and redrawing the plot.
 * Play_Profiles saves the flags and drawing styles, runs the dialog's message loop and puts both
 * back at the end. Timer ticks and the step button share one path, Player::advance, which chooses
 * the next profile, sets the flags and calls show.
 */
#include "plotter/pattern_operations/profile_player.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/timer.h"
#include "platform/runtime/edit_format.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_preferences.h"

namespace qv::pattern_operations {

namespace ps = plot_state;

namespace {

constexpr int Dialog = 147;
constexpr int Button_Play = 1348, Button_Pause = 1349, Button_Stop = 1350, Button_Step = 1354, Button_Exit = 1351;
constexpr int Track_Speed = 1347;
constexpr int Check_Repeat = 1353, Check_Reverse = 1355, Check_Keep = 1734;
constexpr int Text_Profile = 1315, Text_Title = 1352, Text_Temperature = 1735;
constexpr int Progress = 1221;
constexpr int Timer = 1;

// State of one run of the dialog. c stays within 1 to n, and the defaults agree with what
// Play_Profiles puts into the controls: speed position 10 means 1000 milliseconds.
struct Player {
  int n = 0;
  int c = 1;
  int interval = 1000;
  bool playing = false, repeat = true, reverse = false, keep = false;
  bool first_display = true;

  void select_only(int k) {
    for (int j = 1; j <= n; ++j) ps::Profile_Shown(j) = false;
    ps::Profile_Shown(k) = true;
  }
  void show() {
    guikit::field_put_int(Progress, c);
    guikit::field_put_text(Text_Profile, Profile_Name(c));
    guikit::field_put_text(Text_Title, ps::Profile_Pattern.read(c).title.trimmed());
    const float t = ps::Profile_Pattern.read(c).t_sample;
    if (t > 0.0001f) guikit::field_put_text(Text_Temperature, Player_Temperature_Text(t, first_display));
    first_display = false;
    plot_engine::Plot_Redraw();
    // Selected again because the redraw may leave another window current, and the callers go on
    // using this dialog's fields.
    guikit::dialog_select(Dialog);
  }
  // Play and Step are available only while stopped, so a manual step cannot mix with the timer's.
  void controls(bool stopped) {
    const auto s = stopped ? guikit::Field_State::Enabled : guikit::Field_State::Disabled;
    guikit::field_set_state(Button_Play, s);
    guikit::field_set_state(Button_Step, s);
  }
  void stop_playing() {
    playing = false;
    controls(true);
    guikit::timer_stop(Timer);
  }
  // With three profiles, forward play runs 1, 2, 3 and with repeat back to 1; reverse runs 3, 2, 1
  // and back to 3. At the end without repeat, a tick stops the play, while a manual step just
  // shows the same profile again.
  void advance(bool tick) {
    const int last = reverse ? 1 : n, wrap = reverse ? n : 1;
    if (c != last) {
      c += reverse ? -1 : 1;
    } else if (repeat) {
      c = wrap;
      // Cleared even when keep is on, so a new round starts with a single profile instead of the
      // whole pile.
      for (int j = 1; j <= n; ++j) ps::Profile_Shown(j) = false;
    } else if (tick) {
      stop_playing();
    }
    if (!keep) for (int j = 1; j <= n; ++j) ps::Profile_Shown(j) = false;
    ps::Profile_Shown(c) = true;
    show();
  }
};

}  // namespace

std::string Player_Temperature_Text(float kelvin, bool first) {
  return runtime::Format_Text("(f8.2)", {kelvin}) + (first ? " K   " : " K    ") +
         runtime::Format_Text("(f8.2)", {kelvin - 273.16f}) + " C";
}

// The lower bound of 1 prevents a division by zero: positions 0 and 1 both give 10000, and
// position 3 gives 3333.
int Player_Interval(int position) { return 10000 / std::max(position, 1); }

void Play_Profiles() {
  const int n = ps::Loaded_Profiles();
  if (n == 0) return;
  std::vector<bool> saved_shown(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) saved_shown[static_cast<std::size_t>(k)] = ps::Profile_Shown(k);
  auto& styles = ps::Plot_Preferences.profile_styles;
  const auto saved_styles = styles;
  // For the duration of the player all styles equal the first, so a profile looks the same
  // whichever slot it occupies.
  std::fill(styles.begin() + 1, styles.end(), styles[0]);

  if (guikit::dialog_load(Dialog)) {
    guikit::field_set_range(Progress, 1, n);
    guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
    // The speed track and the check boxes report through this kind of message, so it must be on
    // during the loop; it is switched off again before unloading.
    guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
    Player p;
    p.n = n;
    p.select_only(1);
    guikit::field_put_int(Track_Speed, 10);
    guikit::field_put_check(Check_Repeat, true);
    guikit::field_put_check(Check_Reverse, false);
    guikit::field_put_check(Check_Keep, false);
    p.show();
    for (;;) {
      const guikit::Message m = Next_Dialog_Message(plot_engine::Refresh_Plot_Window);
      guikit::dialog_select(Dialog);
      if (m.kind == guikit::Message_Kind::Close_Request) break;
      // Handled ahead of the window test, as a tick need not carry this dialog's number. A tick
      // still queued after a pause is dropped because playing is false.
      if (m.kind == guikit::Message_Kind::Timer && m.value1 == Timer) {
        if (p.playing) p.advance(true);
        continue;
      }
      if (m.window != Dialog) continue;
      if (m.kind == guikit::Message_Kind::Field_Changed) {
        if (m.value1 == Track_Speed && m.value2 == Track_Speed) {
          int position = 10;
          guikit::field_get_int(Track_Speed, position);
          p.interval = Player_Interval(position);
          // Restarted so that a new speed takes effect during play; when stopped, the interval
          // simply waits for the next Play.
          if (p.playing) guikit::timer_start(Timer, p.interval);
        }
        guikit::field_get_check(Check_Repeat, p.repeat);
        guikit::field_get_check(Check_Reverse, p.reverse);
        guikit::field_get_check(Check_Keep, p.keep);
        continue;
      }
      if (m.kind != guikit::Message_Kind::Push_Button) continue;
      if (m.value1 == Button_Exit || m.value1 == guikit::Button_Cancel) break;
      if (m.value1 == Button_Play) {
        p.playing = true;
        p.controls(false);
        guikit::timer_start(Timer, p.interval);
      } else if (m.value1 == Button_Pause) {
        // Pause keeps the current profile, so Play goes on from there, whereas Stop goes back to
        // the first.
        p.stop_playing();
      } else if (m.value1 == Button_Stop) {
        p.stop_playing();
        p.c = 1;
        if (!p.keep) p.select_only(1);
        // Needed when keep is on: the other profiles stay visible and the first is added to them.
        ps::Profile_Shown(1) = true;
        p.show();
      } else if (m.value1 == Button_Step) {
        p.advance(false);
      }
    }
    guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
    guikit::timer_stop(Timer);
    guikit::dialog_select(Dialog);
    guikit::dialog_unload();
  }
  // Outside the block above, so the restore also runs when the dialog could not be loaded.
  for (int k = 1; k <= n; ++k) ps::Profile_Shown(k) = saved_shown[static_cast<std::size_t>(k)];
  styles = saved_styles;
}

}  // namespace qv::pattern_operations
