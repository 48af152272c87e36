// The settings dialog 157 and the window 156 of the reflection generator,
// by script: the messages of the dialog, the sliders with their tied rows,
// the Fine boxes, Change, a refused Start, a fixed row and Close.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_session/harness.h"
#include "plotter/hkl_generator/hkl_generator.h"
#include "plotter/plot_engine/resources.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/plot_mode.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/plot_state/state_reset.h"

namespace ps = qv::plot_state;
namespace hg = qv::hkl_generator;
namespace gk = qv::guikit;
using qv::guikit_session::test::Harness;

namespace {

// The handler redraws the plot as well as using its own dialogs, so the generator's dialogs are
// appended to a copy of the plot engine's set. The static keeps the merged set alive for every
// fixture.
const gk::Resource_Set& resources() {
  static const gk::Resource_Set set = [] {
    gk::Resource_Set s = plot_engine_resources();
    const auto& o = hkl_generator_resources();
    s.dialogs.insert(s.dialogs.end(), o.dialogs.begin(), o.dialogs.end());
    return s;
  }();
  return set;
}

// A flat profile of 2000 points from 10 to just under 110, matching the window set in the fixture.
// Heights play no part in these tests.
void profile1(const char* var, float c1, float c2 = 0) {
  auto& p = ps::Profile_Pattern(1);
  p = ps::Diffraction_Pattern_Type{};
  p.scat_var = var;
  p.npts = 2000;
  p.has_x = p.has_y = true;
  for (int i = 0; i < 2000; ++i) {
    p.x.push_back(10.0f + 0.05f * static_cast<float>(i));
    p.y.push_back(1.0f);
  }
  p.wave[0] = c1;
  p.wave[1] = c2;
  ps::nperfiles = 1;
}

struct Window : ::testing::Test {
  Harness h{resources()};
  void SetUp() override {
    ps::Reset_Plot_State();
    gk::open_main_window("Serapont-2006", 1200, 800, 0);
    ps::Present_XSpace = "2theta";
    profile1("2theta", 1.5406f);
    ps::Plot_Limits.x_min = 10.0f;
    ps::Plot_Limits.x_max = 110.0f;
  }
  void TearDown() override { ps::Reset_Plot_State(); }
  // Returns the refusal text or "accepted", so that a table row can state its outcome as one
  // string.
  std::string change() {
    bool error = false;
    std::string message;
    hg::HKLGen_Change(error, message);
    return error ? message : std::string("accepted");
  }
  // The window opened on the group, as the root window's command does.
  void open(const char* group, std::array<float, 6> cell) {
    // The script has to be queued before HKLGen_Change runs, because it answers the settings
    // dialog while that call is in progress.
    h.script().expect_shown(157).set_text(157, 1424, group).press(157, 1);
    ASSERT_EQ(change(), "accepted") << h.report();
    // Replaces the cell after the group is accepted, so a test can hand in values that break the
    // system's rule and watch HKLGen_Show_Setup correct them. HKLGen_Put_Cell comes after it to
    // show the corrected cell.
    ps::HKLGen_State.hklgen_cell = cell;
    ASSERT_TRUE(gk::dialog_load(156));
    hg::HKLGen_Init_Window();
    hg::HKLGen_Show_Setup();
    hg::HKLGen_Put_Cell();
    gk::dialog_show(gk::Dialog_Mode::Modeless);
    ps::HKLGen_State.hklgen_active = true;
    // A non-zero mode, so that the return to 0 on Close can be observed.
    ps::Mouse_Action_Mode = 4;
  }
  // Calls the handler directly with a hand-made message; no event loop takes part.
  static void button(int b) {
    gk::Message m;
    m.kind = gk::Message_Kind::Push_Button;
    m.window = 156;
    m.value1 = b;
    hg::HKLGen_Window_Handler(m);
  }
  static void changed(int field) {
    gk::Message m;
    m.kind = gk::Message_Kind::Field_Changed;
    m.window = 156;
    // Both values carry the field, because the handler ignores a Field_Changed message in which
    // they differ.
    m.value1 = m.value2 = field;
    hg::HKLGen_Window_Handler(m);
  }
  // Moving a slider takes two steps: the handler reads the position from the field, so it must be
  // stored before the message is sent.
  static void slide(int slider, int p) {
    gk::dialog_select(156);
    gk::field_put_int(slider, p);
    changed(slider);
  }
  static int slider(int field) {
    // The odd starting value makes a failed read stand out from a real slider position.
    int p = -999;
    gk::dialog_select(156);
    gk::field_get_int(field, p);
    return p;
  }
  static std::string text(int field) {
    std::string t;
    gk::dialog_select(156);
    gk::field_get_text(field, t);
    return t;
  }
  static gk::Field_State state(int field) {
    // Hidden is a state that no test here expects, so a failed query cannot pass for a match.
    gk::Field_State s = gk::Field_State::Hidden;
    gk::dialog_select(156);
    gk::field_get_state(field, s);
    return s;
  }
  const std::array<float, 6>& cell() const { return ps::HKLGen_State.hklgen_cell; }
};

}  // namespace

TEST_F(Window, SettingsDialogMessages) {
  struct Row {
    const char* name;
    const char* xspace;
    const char* var;
    float c1, c2;
    std::string steps;  // after expect-shown 157
    const char* expect;
  };
  // Constants are entered in 1421 for the wavelength and in 1422 and 1435 for dtt1 and dtt2. The
  // d-space rows set none of them and are judged by the group alone.
  const Row rows[] = {
      {"nothing loaded", "----", "2theta", 0, 0, "", "xspace not permitted for this operation"},
      {"cancel", "2theta", "2theta", 1.5406f, 0, "press 157 2", "Cancelled"},
      {"wavelength 0", "2theta", "2theta", 1.5406f, 0, "set-real 157 1421 0\npress 157 1", "Bad wavelength"},
      {"wavelength letters", "2theta", "2theta", 1.5406f, 0, "set-text 157 1421 \"abc\"\npress 157 1", "Bad wavelength"},
      {"dtt 0 0", "TOF", "TOF", 0, 0, "set-real 157 1422 0\nset-real 157 1435 0\npress 157 1",
       "Error: if dtt2=0 then dtt1 must be > 0"},
      {"dtt1 0, dtt2 5", "TOF", "TOF", 0, 0, "set-real 157 1422 0\nset-real 157 1435 5\npress 157 1", "accepted"},
      {"empty group", "2theta", "2theta", 1.5406f, 0, "set-text 157 1424 \"   \"\npress 157 1", "Empty SPGR field"},
      {"bad group", "2theta", "2theta", 1.5406f, 0, "set-text 157 1424 \"X y z\"\npress 157 1",
       "Bad SPGR, unknow CrystalSys"},
      {"long group", "d-space", "2theta", 1.5406f, 0,
       "set-text 157 1424 \"" + std::string(300, 'Q') + "\"\npress 157 1", "Bad SPGR, unknow CrystalSys"},
      {"d-space keeps constants", "d-space", "2theta", 1.5406f, 0, "set-text 157 1424 \"F m -3 m\"\npress 157 1",
       "accepted"},
  };
  for (const Row& r : rows) {
    // Restored for each row, since an accepted row stores its own symbol and would change the
    // starting text of the next one.
    ps::HKLGen_State.hklgen_spg = "P b m n";
    ps::Present_XSpace = r.xspace;
    profile1(r.var, r.c1, r.c2);
    // The row without steps is refused before the dialog opens, so its script must not expect
    // dialog 157.
    const std::string script = std::string(r.steps.empty() ? "" : "expect-shown 157\n") + r.steps + "\n";
    ASSERT_TRUE(h.load_script(script)) << r.name;
    EXPECT_EQ(change(), r.expect) << r.name << "\n" << h.report();
    // The returned text alone is not enough: this also checks that the scripted steps and
    // expectations were met.
    EXPECT_TRUE(h.passed()) << r.name << "\n" << h.report();
  }
  // The constants are written even when the group is then refused.
  ps::Present_XSpace = "2theta";
  ps::HKLGen_State.hklgen_spg = "P b m n";
  h.script().expect_shown(157).expect_state(157, 1021, "disabled").set_real(157, 1421, 0.7).set_text(157, 1424, "").press(157, 1);
  EXPECT_EQ(change(), "Empty SPGR field");
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).wave[0], 0.7f);
  // The refused group leaves the stored symbol alone, unlike the wavelength checked just before.
  EXPECT_EQ(ps::HKLGen_State.hklgen_spg.trimmed(), "P b m n");
  // An accepted group: its symbol and system.
  h.script().expect_shown(157).expect_text(157, 1424, "P b m n").set_text(157, 1424, "F m -3 m").press(157, 1);
  EXPECT_EQ(change(), "accepted");
  EXPECT_EQ(ps::HKLGen_State.hklgen_system.trimmed(), "Cubic");
  EXPECT_EQ(ps::HKLGen_State.hklgen_spg.trimmed(), "F m -3 m");
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Window, CubicSliderMovesTheWholeCell) {
  // b, c and the angles are deliberately wrong for a cubic cell; only a may survive.
  open("F m -3 m", {4.0f, 9.0f, 9.0f, 80, 80, 80});
  EXPECT_EQ(cell(), (std::array<float, 6>{4, 4, 4, 90, 90, 90})) << "the setup fixes the cubic values";
  EXPECT_EQ(state(1425), gk::Field_State::Read_Only);
  EXPECT_EQ(state(1423), gk::Field_State::Enabled);
  EXPECT_EQ(state(1426), gk::Field_State::Disabled);
  button(1437);
  ASSERT_GT(ps::HKLGen_Reflection_List.hklgen_count, 0);
  EXPECT_EQ(state(1426), gk::Field_State::Enabled);
  EXPECT_EQ(state(1428), gk::Field_State::Read_Only) << "b's slider is not enabled";
  EXPECT_EQ(state(1437), gk::Field_State::Disabled);
  EXPECT_EQ(state(1438), gk::Field_State::Enabled);
  slide(1426, 50);
  // Written as the same float expression as in the handler, so exact equality is justified: 1.25 *
  // 4 = 5.
  const float a = (50.0f / 200.0f + 1.0f) * 4.0f;
  EXPECT_EQ(cell()[0], a);
  EXPECT_EQ(cell()[1], a);
  EXPECT_EQ(cell()[2], a);
  // The sliders of b and c must follow as well as the values, although neither can be moved by the
  // user.
  EXPECT_EQ(slider(1428), 50);
  EXPECT_EQ(slider(1430), 50);
  // The generation followed the new cell: the first reflection (111) moved.
  const double d111 = a / std::sqrt(3.0);
  // With a = 5 the spacing is 2.887 and the position about 30.95 degrees; at the starting a = 4 it
  // was about 38.97, so a stale list would fail.
  EXPECT_NEAR(ps::HKLGen_Reflection_List.hklgen_refl[0].position, 2 * std::asin(1.5406 / (2 * d111)) * 180 / M_PI, 1e-3);
  // A fixed row's slider still regenerates (the list is rebuilt).
  ps::HKLGen_Reflection_List.hklgen_refl[0].position = -1.0f;
  // Row c is not free, so position -30 must not scale the cell; the marker -1 set above disappears
  // only if the list is generated again.
  slide(1430, -30);
  EXPECT_EQ(cell()[2], a) << "c is fixed in the cubic system";
  EXPECT_GT(ps::HKLGen_Reflection_List.hklgen_refl[0].position, 0.0f);
  // Close: mouse-action mode 0, the list kept.
  const int count = ps::HKLGen_Reflection_List.hklgen_count;
  // Takes the Cancel branch of the handler, which unloads the dialog and resets the mode but does
  // not clear the list.
  button(2);
  EXPECT_EQ(ps::Mouse_Action_Mode, 0);
  EXPECT_FALSE(ps::HKLGen_State.hklgen_active);
  EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_count, count);
  EXPECT_FALSE(gk::dialog_shown(156));
}

TEST_F(Window, FineBoxesOfBetaAndGamma) {
  open("P 1 21/c 1", {5.2f, 7.3f, 8.1f, 90, 100, 90});
  // Overwritten after the setup and before Start, because Start decides from the system which
  // sliders and Fine boxes are enabled.
  ps::HKLGen_State.hklgen_system = "Triclinic";  // every row free, gamma's box usable
  button(1437);
  ASSERT_EQ(state(1511), gk::Field_State::Enabled);
  slide(1434, 20);
  // 20 / 200 + 1 = 1.1, so beta goes from 100 to about 110.
  const float beta1 = (20.0f / 200.0f + 1.0f) * 100.0f;
  EXPECT_EQ(cell()[4], beta1);
  // Fine on beta: re-centred on beta1, +-5 %.
  gk::field_put_check(1511, true);
  // The box is set first and the message sent second, as the handler reads the tick from the
  // field. It then takes beta1 as the new base.
  changed(1511);
  EXPECT_EQ(slider(1434), 0);
  EXPECT_EQ(text(1518), "-5%");
  EXPECT_EQ(text(1520), "+5%");
  slide(1434, 100);
  // The fine divisor of an angle is 2000: position 100 adds 5 % to 110 and gives about 115.5. Had
  // the base stayed at 100, the result would be 105.
  EXPECT_EQ(cell()[4], (100.0f / 2000.0f + 1.0f) * beta1);
  // Fine on gamma leaves beta's divisor.
  gk::field_put_check(1512, true);
  changed(1512);
  // Each row has its own divisor, so ticking one box must not touch another row.
  EXPECT_EQ(ps::HKLGen_State.hklgen_divisor[4], 2000.0f);
  EXPECT_EQ(ps::HKLGen_State.hklgen_divisor[5], 2000.0f);
  // Unticking: +-50 % around beta as it stands.
  const float beta2 = cell()[4];
  gk::dialog_select(156);
  gk::field_put_check(1511, false);
  changed(1511);
  EXPECT_EQ(text(1518), "-50%");
  slide(1434, -100);
  // The base is now beta2, about 115.5, and position -100 with divisor 200 halves it to about
  // 57.75.
  EXPECT_EQ(cell()[4], (-100.0f / 200.0f + 1.0f) * beta2);
}

TEST_F(Window, ChangeAndARefusedStart) {
  open("P b m n", {5.1f, 5.6f, 7.9f, 90, 90, 90});
  // An arbitrary count used as a marker: neither Change nor a refused Start may alter it.
  ps::HKLGen_Reflection_List.hklgen_count = 7;
  // Change: texts 1439 and 1440, not the list.
  h.script().expect_shown(157).set_text(157, 1424, "P 63/m m c").press(157, 1);
  // The handler opens the settings dialog inside this call, so the answers are queued first.
  button(1441);
  EXPECT_EQ(text(1439), "P 63/m m c");
  EXPECT_EQ(text(1440), "Hexagonal");
  // Gamma was 90; the hexagonal rule applied by HKLGen_Show_Setup after the change makes it 120.
  EXPECT_EQ(cell()[5], 120.0f);
  EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_count, 7);
  // A refused Start: the message shown, the editing state kept.
  gk::dialog_select(156);
  // Only the edit field is changed, not the stored cell, so the refusal shows that Start reads
  // what was typed.
  gk::field_put_real(1423, 0.0);
  h.script().expect_box("Error Message", "Wrong cell parameters").answer_box(1);
  button(1437);
  // The handler returns on the error before it switches any field, so the window stays in its
  // editing state and the user can correct the cell.
  EXPECT_EQ(state(1437), gk::Field_State::Enabled);
  EXPECT_EQ(state(1438), gk::Field_State::Disabled);
  EXPECT_EQ(state(1426), gk::Field_State::Disabled);
  EXPECT_EQ(ps::HKLGen_Reflection_List.hklgen_count, 7);
  // Letters in a cell field: the same message, never a crash.
  gk::field_put_text(1423, "abc");
  h.script().expect_box("Error Message", "Wrong cell parameters").answer_box(1);
  button(1437);
  // Confirms that both message boxes appeared with the expected text and were answered.
  EXPECT_TRUE(h.passed()) << h.report();
}
