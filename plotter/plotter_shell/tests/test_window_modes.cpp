// The main window after a window with a loop of its own has closed: the
// 2-D detectors' window gives the plot mode back that it found (also after
// its panel's preferences wrote a mode text of their own), so that the
// commands that remake the plot (generic graphics, a recent file) go on
// working and the plot is remade; the panel still answers after its
// preferences.
#include <fstream>

#include "platform/guikit/kit_state.h"
#include "platform/guikit/kit_types.h"
#include "platform/runtime/edit_format.h"
#include "plotter/plot_engine/plot_graph2d.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plotter_shell/mouse_support.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"
#include "plotter/plotter_shell/win_root.h"

using namespace shell_test;
namespace guikit = qv::guikit;
namespace pe = qv::plot_engine;

namespace {

class WindowModes : public Shell {
 protected:
  // Started with `n` profiles and the real windows of the plotter.
  void start_real(int n) {
    start(n, "");
    sh::Install_Plotter_Operations(sh::Real_Operations());
  }
  static int next_window() { return guikit::detail::kit().next_child; }
  // The 2-D detectors' window opened by its menu command and closed by its
  // close box; with `preferences` its panel's preferences are opened and
  // cancelled first.
  void detector_window(bool preferences = false) {
    const int w = next_window();
    h->script().expect_shown(165);
    if (preferences) h->script().press(165, 1597).expect_shown(115).press(115, guikit::Button_Cancel);
    h->script().close(w).expect_box("Information Message", " Leaving 2D mode").answer_box(1);
    sh::Run_Command(40169);
    EXPECT_FALSE(guikit::window_exists(w));
    EXPECT_TRUE(h->passed()) << h->report();
  }
  // A mouse move over x = 30 of the plot, read out in the status bar.
  void read_out_at_30() {
    const std::string x(qv::runtime::Trim_Right(qv::runtime::Format_Text("(f12.4)", {30.0f})));
    h->script().mouse_move(0, 0, sh::graphics_x(30), sh::graphics_y(150)).expect_status(3, " X= " + x);
  }
  // Generic graphics opened by its menu command and closed by its close box.
  void generic_window() {
    const int w = next_window();
    h->script().close(w);
    sh::Run_Command(40179);
    EXPECT_FALSE(guikit::window_exists(w));
    EXPECT_TRUE(h->passed()) << h->report();
  }
};

}  // namespace

TEST_F(WindowModes, TheTwoDWindowGivesBackTheModeItFound) {
  const struct {
    int profiles;
    bool preferences;
    const char* mode;
  } cases[] = {
      {0, false, "none"},  {1, false, "single"}, {3, false, "multi"},
      {0, true, "none"},   {1, true, "single"},  {3, true, "multi"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.profiles) + (c.preferences ? " profiles, preferences" : " profiles"));
    fresh();
    start_real(c.profiles);
    ASSERT_TRUE(ps::Mode_Is(c.mode));
    const int before = pe::Plot_Bitmap;
    try {
      detector_window(c.preferences);
      EXPECT_TRUE(ps::Mode_Is(c.mode)) << ps::Plot_Mode.trimmed();
      EXPECT_TRUE(ps::Detector2D_Active);
      EXPECT_EQ(ps::nperfiles, c.profiles) << "the profiles stay loaded";
      EXPECT_NE(pe::Plot_Bitmap, before) << "the main window's picture is drawn anew";
      // Generic graphics then remakes the plot in that mode.
      const int shown = pe::Plot_Bitmap;
      generic_window();
      EXPECT_TRUE(ps::Mode_Is(c.mode)) << ps::Plot_Mode.trimmed();
      EXPECT_NE(pe::Plot_Bitmap, shown) << "remade";
      // The main window's mouse read-out goes on over the profiles.
      if (c.profiles > 0) read_out_at_30();
      loop();
    } catch (const Stopped& s) {
      ADD_FAILURE() << "the program stopped with status " << s.status;
    }
  }
}

// A tool in use stays in use: the calculation mode with its tool and marks.
TEST_F(WindowModes, TheTwoDWindowKeepsTheToolInUse) {
  start_real(1);
  pe::Set_Mouse_Mode(2);
  ps::Selected_Peak_List.count = 2;
  try {
    detector_window();
  } catch (const Stopped& s) {
    ADD_FAILURE() << "the program stopped with status " << s.status;
  }
  EXPECT_TRUE(ps::Mode_Is("calculation"));
  EXPECT_EQ(ps::Mouse_Action_Mode, 2);
  EXPECT_EQ(ps::Selected_Peak_List.count, 2);
  read_out_at_30();
  loop();
}

// The panel's lists still answer after its preferences: the instrument
// chosen is taken (the instruments' data root does not exist here, which
// the choice says).
TEST_F(WindowModes, ThePanelAnswersAfterItsPreferences) {
  start_real(1);
  const int w = next_window();
  h->script()
      .expect_shown(165)
      .press(165, 1597)
      .expect_shown(115)
      .press(115, guikit::Button_Cancel)
      .choose_option(165, 1577, 3)
      .expect_box("Error Message")
      .answer_box(1)
      .close(w)
      .expect_box("Information Message", " Leaving 2D mode")
      .answer_box(1);
  try {
    sh::Run_Command(40169);
  } catch (const Stopped& s) {
    ADD_FAILURE() << "the program stopped with status " << s.status;
  }
  EXPECT_TRUE(h->passed()) << h->report();
  EXPECT_TRUE(ps::Mode_Is("single"));
}

// A recent file opened after the 2-D window: the profile is added and the
// plot remade in the mode of two profiles.
TEST_F(WindowModes, ARecentFileAfterTheTwoDWindowIsAddedAndRemade) {
  start_real(1);
  {
    std::ofstream f(dir / "work" / "r.xy");
    for (int i = 0; i < 10; ++i) f << 10 + 0.5 * i << " " << (i == 5 ? 900 : 100) << "\n";
  }
  ps::Plotter_Configuration.Recent_Files[0] = (dir / "work" / "r.xy").string();
  try {
    detector_window();
    const int shown = pe::Plot_Bitmap;
    sh::Run_Command(40038);
    EXPECT_TRUE(h->passed()) << h->report();
    EXPECT_EQ(ps::nperfiles, 2);
    EXPECT_TRUE(ps::Mode_Is("multi")) << ps::Plot_Mode.trimmed();
    EXPECT_NE(pe::Plot_Bitmap, shown) << "remade";
    EXPECT_FLOAT_EQ(ps::Plot_Limits.x_data_min, 10.0f);
    EXPECT_FLOAT_EQ(ps::Plot_Limits.x_data_max, 50.0f);
  } catch (const Stopped& s) {
    ADD_FAILURE() << "the program stopped with status " << s.status;
  }
}
