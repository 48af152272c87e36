// What the preferences dialog's tests share: a fresh kit with the main
// window and the dialog's resources, a scratch folder holding HOME and the
// working directory, the dialog run on a script, and a record with every
// field the dialog edits moved off its default.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/stop.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_preferences_dialog/plot_preferences_dialog.h"
#include "plotter/plot_preferences_dialog/resources.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"
#include "plotter/quick_view/resources.h"

namespace prefs_test {

namespace fs = std::filesystem;
namespace ps = qv::plot_state;
namespace gk = qv::guikit;
namespace pd = qv::plot_preferences_dialog;

// Thrown by the exit handler that SetUp installs, so that a stop of the program unwinds into the
// test, where EXPECT_THROW can catch it, instead of ending the test process. It carries the exit
// status.
struct Stopped {
  int status;
};

// Built on the first call and kept for the rest of the process, so each harness, including those
// made by fresh(), gets the same set.
inline const gk::Resource_Set& resources() {
  static const gk::Resource_Set set = [] {
    gk::Resource_Set s = plot_engine_resources();
    // Only dialogs and toolbars are taken over from these two sets; another kind of resource added
    // to them would need its own insert here.
    for (const gk::Resource_Set* own : {&plot_preferences_dialog_resources(), &quick_view_resources()}) {
      s.dialogs.insert(s.dialogs.end(), own->dialogs.begin(), own->dialogs.end());
      s.toolbars.insert(s.toolbars.end(), own->toolbars.begin(), own->toolbars.end());
    }
    return s;
  }();
  return set;
}

// Every field the dialog edits set to a listed value other than its
// default; `k` shifts the colours so that two scrambles differ.
inline void scramble(ps::Plot_Preferences_Type& p, int k) {
  // With k = 1 the first colour comes from c = 1001 and is Rgb(233, 143, 248); with k = 2 it comes
  // from 2001 and is Rgb(209, 29, 244).
  int c = 1000 * k;
  // Each call steps the shared counter, so neighbouring fields get different colours and a mix-up
  // between two of them shows. The order of the assignments decides the values: a colour added in
  // the middle shifts those after it.
  const auto colour = [&c] {
    ++c;
    return ps::Rgb(c % 256, (c / 7) % 256, c % 251);
  };
  // With k = 1 a slot gets style 2, width 3, marker 4 and size 8; with k = 2 it gets 3, 4, 5 and
  // 9.
  for (auto& s : p.profile_styles) {
    s.line_colour = colour();
    s.marker_colour = colour();
    s.line_style = 1 + k % 3;
    s.line_width = 2 + k % 3;
    s.marker_type = 3 + k % 5;
    s.marker_size = 7 + k;
    s.match_colour = false;
  }
  auto& g = p.graph2d;
  g.title_single = "single " + std::to_string(k);
  g.title_multi = "multi " + std::to_string(k);
  g.frame_background = colour();
  g.frame_foreground = colour();
  for (ps::Text_Prefs* t : {&g.title, &g.label_x, &g.label_y}) {
    t->colour = colour();
    t->placement = k % 2 == 1 ? 2 : 4;
    t->font = 2 + k % 2;
    t->style = 4 + k % 4;
    t->size = 20 + k;
  }
  for (ps::Scale_Prefs* t : {&g.scale_x, &g.scale_y}) {
    t->colour = colour();
    t->font = 3 + k % 2;
    t->style = 2 + k % 3;
    t->size = 13 + k;
  }
  g.legend.placement = 1 + k % 2;
  g.legend.font = 2 + k % 2;
  g.legend.style = 5 + k % 3;
  g.legend.size = 11 + k;
  auto& r = p.prf;
  for (ps::Curve_Prefs* cv : {&r.ycalc, &r.ydif}) {
    cv->colour = colour();
    cv->line_style = 1 + k % 3;
    cv->line_width = 2 + k % 4;
    cv->marker_type = 4 + k % 5;
    cv->marker_size = 9 + k;
  }
  r.reflections_colour = colour();
  r.reflections_width = 3 + k % 3;
  r.live_reflections = k % 2 == 1;
  r.show_excluded = k % 2 == 0;
  r.excluded_colour = colour();
  // The same for each k, as is match_colour above, so two scrambles cannot be told apart by it.
  // With the match off, the excluded colour does not follow the frame foreground.
  r.excluded_match_foreground = false;
  r.ignore_excluded_at_sides = k % 2 == 1;
  r.hide_negative = k % 2 == 0;
  auto& ct = p.contour2d;
  ct.title = "contour " + std::to_string(k);
  ct.background = colour();
  ct.foreground = colour();
  ct.min_z_colour = colour();
  ct.max_z_colour = colour();
  ct.graph_type = 2 + k % 4;
  // Stays a multiple of 4, as the dialog's list needs: k = 1 gives 8, k = 3 gives 16 and k = 4
  // gives 4.
  ct.granularity = 4 * (1 + k % 4);
  ct.n_levels = 10 + k;
  for (int& cc : ct.custom_colours) cc = colour();
  p.graph3d.title = "3d " + std::to_string(k);
  p.graph3d.background = colour();
  auto& s = p.surface3d;
  s.title = "surface " + std::to_string(k);
  s.background = colour();
  s.lattice_colour = colour();
  s.min_z_colour = colour();
  s.max_z_colour = colour();
  s.graph_type = 2 + k % 3;
  p.quickview.background = colour();
  p.quickview.foreground = colour();
  // The flags use_internal_editor and always_save_context are left alone, as is main_window; a
  // test that needs them moved sets them itself.
  auto& e = p.environment;
  e.Install_Dir = "/opt/quorvane" + std::to_string(k);
  e.refinement_program = "zq2k" + std::to_string(k);
  e.editor_program = "editor" + std::to_string(k);
  e.browser_program = "browser" + std::to_string(k);
  e.pdf_reader = "pdf" + std::to_string(k);
  e.cif_viewer = "cif" + std::to_string(k);
  e.ps_viewer = "ps" + std::to_string(k);
  e.compression_program = "unzip" + std::to_string(k);
  e.console_prefix = "xterm -e " + std::to_string(k);
}

// Each test gets its own scratch folder, a reset plot state and a running kit. Plot state is
// global, so it is reset both before and after a test.
class Prefs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fontconfig reads its configuration under HOME once; it does so here,
    // before HOME moves into the scratch folder.
    static const bool fonts = [] {
      // This harness lives only inside the lambda: it is gone before the test's own one is made.
      qv::guikit_session::test::Harness once;
      const int b = gk::create_bitmap(40, 20);
      gk::select_bitmap(b);
      gk::draw_text(1, 1, "A");
      return true;
    }();
    (void)fonts;
    ps::Reset_Plot_State();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::current_path() / (std::string("scratch_prefs_") + info->name());
    // Files left by an earlier run of the same test would otherwise be found as saved preferences.
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::create_directories(dir / "work");
    // Must be read before the move into the work folder below, since TearDown goes back to it;
    // otherwise the next test's folder would be nested in this one.
    top = fs::current_path();
    setenv("HOME", (dir / "home").c_str(), 1);
    fs::current_path(dir / "work");
    h = std::make_unique<qv::guikit_session::test::Harness>(resources());
    gk::open_main_window("Serapont-2006", 800, 500);
    qv::runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  }
  void TearDown() override {
    qv::runtime::Set_Exit_Handler({});
    h.reset();
    fs::current_path(top);
    ps::Reset_Plot_State();
  }
  // A new kit and session for another run in the same test.
  void fresh() {
    // The old harness has to end before the new one is built; assigning directly would have both
    // alive for a moment. The plot state is kept, so a test can see what outlived the dialog.
    h.reset();
    h = std::make_unique<qv::guikit_session::test::Harness>(resources());
    gk::open_main_window("Serapont-2006", 800, 500);
  }
  // The dialog on a script; `pass` false when the script is meant to fail.
  void run(const std::string& script, bool pass = true) {
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(h->load_script(script)) << h->report();
    pd::Edit_Preferences();
    // With `pass` false the caller looks at the failures itself.
    if (pass) EXPECT_TRUE(h->passed()) << h->report();
  }
  // The dialog loaded and filled, without its loop, for checks of what it
  // holds between messages.
  void load() {
    // The caller ends with dialog_unload, as no loop runs here to close the dialog.
    ASSERT_TRUE(gk::dialog_load(pd::Dialog_Preferences));
    pd::PutFieldSubD_Pref();
  }
  static gk::Message changed(int page, int field) {
    gk::Message m;
    m.kind = gk::Message_Kind::Field_Changed;
    m.window = page;
    m.value1 = m.value2 = field;
    return m;
  }
  static gk::Message pressed(int page, int button) {
    gk::Message m;
    m.kind = gk::Message_Kind::Push_Button;
    m.window = page;
    m.value1 = button;
    return m;
  }
  // Field calls act on the selected dialog, so the page is selected first and the main dialog
  // again afterwards.
  static int back_colour(int page, int field) {
    gk::dialog_select(page);
    int text = 0, back = 0;
    gk::field_get_colours(field, text, back);
    gk::dialog_select(pd::Dialog_Preferences);
    return back;
  }
  static gk::Field_State state(int page, int field) {
    gk::dialog_select(page);
    gk::Field_State s{};
    gk::field_get_state(field, s);
    gk::dialog_select(pd::Dialog_Preferences);
    return s;
  }
  fs::path top, dir;
  // Held by pointer so that fresh() and TearDown can end it at a chosen moment.
  std::unique_ptr<qv::guikit_session::test::Harness> h;
};

}  // namespace prefs_test
