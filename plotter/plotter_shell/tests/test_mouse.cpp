// The mouse on the main plot: read-out, zoom and click, the spectral lines,
// the pointed profile, the pan, the excluded-region band, the scalings and
// the offset, and the reflection read-out with the clipboard.
#include <cmath>

#include "platform/guikit/dialogs.h"
#include "platform/guikit/display_list.h"
#include "platform/guikit/graphics.h"
#include "platform/runtime/edit_format.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/hklgen_tables.h"
#include "plotter/plot_state/plot_preferences.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plotter_shell/message_state.h"
#include "plotter/plotter_shell/mouse.h"
#include "plotter/plotter_shell/mouse_support.h"
#include "plotter/plotter_shell/tests/shell_fixture.h"
#include "plotter/plotter_shell/win_root.h"

using namespace shell_test;
namespace guikit = qv::guikit;
namespace pe = qv::plot_engine;

class Mouse : public Shell {
 protected:
  // The window shown set and drawn, so that the graph last drawn has it.
  void window(float x0, float x1, float y0, float y1) {
    auto& L = ps::Plot_Limits;
    L.x_min = x0;
    L.x_max = x1;
    L.y_min = y0;
    L.y_max = y1;
    pe::Plot_Redraw();
  }
  struct G {
    double x, y;
  };
  static G g(float x, float y) { return {sh::graphics_x(x), sh::graphics_y(y)}; }
  qv::guikit_session::Script& s() { return h->script(); }
  void down(G p, int button = 1) { s().mouse_down(0, 0, button, p.x, p.y); }
  void move(G p) { s().mouse_move(0, 0, p.x, p.y); }
  void up(G p) { s().mouse_up(0, 0, 1, p.x, p.y); }
  // The library's question box keeps its title at 80 characters.
  static std::string padded(std::string t) {
    t.resize(80, ' ');
    return t;
  }
  static std::string x_text(float x) {
    return " X= " + std::string(qv::runtime::Trim_Right(qv::runtime::Format_Text("(f12.4)", {x})));
  }
};

TEST_F(Mouse, ZoomDragClickAndTheReadOut) {
  start(1, "");
  window(0, 60, 0, 200);
  const auto& L = ps::Plot_Limits;
  // Outside the graph the read-out is blanked; on its edge it is shown.
  move(g(30, 150));
  s().expect_status(3, x_text(30.0f));
  move({100, 400});
  s().expect_status(2, " ").expect_status(3, " ").expect_status(4, " ");
  move({180, 400});
  s().expect_status(3, x_text(0.0f));
  // A drag from (10, 100) to (20, 5).
  down(g(10, 100));
  move(g(15, 50));
  up(g(20, 5));
  loop();
  EXPECT_NEAR(L.x_min, 10, 1e-3);
  EXPECT_NEAR(L.x_max, 20, 1e-3);
  EXPECT_NEAR(L.y_min, 5, 1e-3);
  EXPECT_NEAR(L.y_max, 100, 1e-3);
  EXPECT_NEAR(L.graph_x_min, 10, 1e-3) << "drawn at once";
}

TEST_F(Mouse, ADragOfAtMost0002IsAClick) {
  start(1, "");
  window(29.99f, 30.01f, 0, 200);  // 0.002 is a tenth of the window
  const auto& L = ps::Plot_Limits;
  const float gx0 = L.graph_x_min, gx1 = L.graph_x_max;
  down(g(30.0f, 150));
  up(g(30.0019f, 20));
  loop();
  EXPECT_FLOAT_EQ(L.x_min, gx0);
  EXPECT_FLOAT_EQ(L.x_max, gx1);
  EXPECT_TRUE(ps::Mode_Is("single"));
}

TEST_F(Mouse, SpectralLineOfKAlpha2) {
  const double want = 2.0 * std::asin((1.5444 / 1.5406) * std::sin(20.0 * M_PI / 180.0)) * 180.0 / M_PI;
  EXPECT_NEAR(sh::TwoTheta_At_Wavelength(40.0f, 1.5406f, 1.5444f), want, 2e-4);
  start(1, "");
  ps::Profile_Pattern(1).wave = {1.5406f, 1.5444f, 1.0025f, 1.3922f, 0.0f};
  window(30, 50, 0, 1200);
  sh::Run_Command(40220);
  sh::Run_Command(40217);  // K-alpha2 only
  down(g(40, 600));
  // The window's picture at the end of the script, before it closes.
  play();
  std::vector<double> at;
  for (const auto& it : *guikit::display_list(guikit::Target_Ref::window(guikit::Main_Window)))
    if (it.kind == guikit::Item_Kind::Polyline && it.colour == static_cast<std::uint32_t>(ps::Rgb(255, 0, 255)))
      at.push_back(it.points[0].x);
  loop();
  ASSERT_EQ(at.size(), 1u);
  // 800 pixels across 1200 units; 30..50 over the frame 180..1020.
  EXPECT_NEAR(at[0], (180 + (want - 30) / 20 * 840) * 800.0 / 1200.0, 0.5);
  EXPECT_NEAR(ps::Plot_Limits.x_min, 30, 1e-4) << "no zoom with the lines on";
}

TEST_F(Mouse, PointedProfileInMultiMode) {
  start(2, "");  // profile 1 at 100 + peak, profile 2 at 200 + peak
  window(0, 60, 0, 1500);
  down(g(20, 190));
  up(g(20, 190));
  s().expect_status(2, "Pointed Pattern    2");
  down(g(55, 190));
  up(g(55, 190));
  s().expect_status(2, "Pointed Pattern    0");
  loop();
  EXPECT_EQ(sh::Search_Pointed_Profile(20, 105), 1);
}

TEST_F(Mouse, PanAtHalfSpeed) {
  start(1, "");
  window(0, 60, 0, 200);
  sh::Run_Command(40105);
  EXPECT_EQ(ps::MoveMode, 1);
  down(g(20, 100));
  move(g(30, 100));
  loop();
  EXPECT_NEAR(ps::Plot_Limits.x_min, -5, 1e-3);
  EXPECT_NEAR(ps::Plot_Limits.x_max, 55, 1e-3);
}

TEST_F(Mouse, ExcludedRegionBand) {
  const struct {
    const char* name;
    float x0, x1;  // the window
    double press_gx;
    float release;
    float low, high;
  } cases[] = {
      {"left of the frame at a positive abscissa", 10, 50, 100, 20, 10, 20},
      {"left of the frame at a negative abscissa", -20, 40, 100, 20, 0, 20},
      {"dragged right to left", 10, 50, -1, 15, 15, 30},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    fresh();
    start(1, "");
    window(k.x0, k.x1, 0, 1200);
    sh::Run_Command(40110);
    const G press = k.press_gx > 0 ? G{k.press_gx, 400} : g(30, 400);
    down(press);
    move(g(25, 400));
    move(g(k.release, 400));  // the band ends where the last move put it
    up(g(k.release, 400));
    loop();
    const auto& info = ps::Profile_Info(1);
    ASSERT_EQ(info.n_excl, 1);
    EXPECT_NEAR(info.excl_low[0], k.low, 1e-3);
    EXPECT_NEAR(info.excl_high[0], k.high, 1e-3);
    EXPECT_EQ(ps::MoveMode, 0);
  }
}

// With two profiles the band goes to the dialog of chosen profiles, its
// limits filled in.
TEST_F(Mouse, ExcludedRegionBandOfSeveralProfiles) {
  start(2, "");
  window(10, 50, 0, 1500);
  sh::Run_Command(40110);
  down(g(20, 400));
  move(g(30, 400));
  up(g(30, 400));
  s().expect_shown(121).expect_text(121, 1225, "20.0000").expect_text(121, 1224, "30.0000")
      .check_cell(121, 1228, 3, 2, true).press(121, 1);
  loop();
  EXPECT_EQ(ps::Profile_Info(1).n_excl, 0);
  ASSERT_EQ(ps::Profile_Info(2).n_excl, 1);
  EXPECT_NEAR(ps::Profile_Info(2).excl_low[0], 20, 1e-3);
  EXPECT_NEAR(ps::Profile_Info(2).excl_high[0], 30, 1e-3);
  EXPECT_EQ(ps::MoveMode, 0);
}

TEST_F(Mouse, ScalingXWithItsReferenceAndTheConfirmation) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    fresh();
    start(2, "");
    ps::Profile_Info(1).n_excl = 1;
    ps::Profile_Info(1).excl_low[0] = 12;
    ps::Profile_Info(1).excl_high[0] = 14;
    window(0, 60, 0, 1500);
    s().expect_shown(154).check_cell(154, 1416, 3, 1, true).press(154, 1);  // the first profile, by the mouse
    sh::Run_Command(40124);
    ASSERT_EQ(ps::MoveMode, 5);
    move(g(20, 700));
    down(g(20, 700));
    up(g(20, 700));  // the reference
    down(g(20, 700));
    move(g(30, 700));
    up(g(30, 700));
    s().expect_box(padded("Confirmation")).answer_box(yes ? guikit::Answer_Yes : guikit::Answer_No);
    loop();
    const float f = yes ? 1.5f : 1.0f;
    EXPECT_NEAR(ps::Profile_Pattern(1).x[0], 10 * f, 1e-3);
    EXPECT_NEAR(ps::Profile_Pattern(1).xmax, 50 * f, 2e-3);
    EXPECT_NEAR(ps::Profile_Info(1).excl_low[0], 12 * f, 1e-3);
    EXPECT_NEAR(ps::Profile_Info(1).excl_high[0], 14 * f, 1e-3);
    EXPECT_FLOAT_EQ(ps::Profile_Pattern(2).x[0], 10) << "not chosen";
    EXPECT_EQ(ps::MoveMode, 0);
  }
  EXPECT_EQ(transcript_count("X' = 1.5000X0.0000"), 1) << qv::guikit_session::transcript_text();
}

TEST_F(Mouse, AScalingReferenceAtZeroIsRefused) {
  start(1, "");
  window(-30, 30, 0, 1500);
  s().expect_shown(154).check_cell(154, 1416, 3, 1, true).press(154, 1);
  sh::Run_Command(40124);
  ASSERT_EQ(ps::MoveMode, 5);
  move(g(0, 700));
  down(g(0, 700));
  up(g(0, 700));
  s().expect_box("Error Message", "Error selecting X ref. Try again!").answer_box(1);
  loop();
  EXPECT_EQ(ps::MoveMode, 5) << "still choosing the reference";
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(1).x[0], 10);
}

TEST_F(Mouse, OffsetAlign) {
  start(1, "");
  window(0, 60, 0, 1500);
  s().expect_shown(105).check_cell(105, 1340, 3, 1, true).press(105, 1);
  sh::Run_Command(40149);
  ASSERT_EQ(ps::MoveMode, 3);
  const float y0 = ps::Profile_Pattern(1).y[0];
  move(g(10, 100));
  down(g(10, 100));
  move(g(12, 150));
  up(g(12, 150));
  s().expect_box(padded("Confirmation")).answer_box(guikit::Answer_Yes);
  loop();
  EXPECT_NEAR(ps::Profile_Pattern(1).x[0], 12, 2e-3);
  EXPECT_NEAR(ps::Profile_Pattern(1).y[0], y0 + 50, 0.2);
}

TEST_F(Mouse, ReflectionSearchCaptureCapAndComparison) {
  auto& L = ps::Plot_Limits;
  L.x_min = 20;
  L.x_max = 60;  // 40 wide: +-0.8 for PRF reflections, +-0.4 for generated ones
  L.y_min = 0;
  L.y_max = 1000;
  L.nphases_prf = 1;
  L.tick_band_bottom = -100;
  L.tick_top[0] = 20;
  L.tick_bottom[0] = 0;
  ps::nperfiles = 1;
  ps::ProfilePRFactive = 1;
  auto& info = ps::Profile_Info(1);
  info.refl_pos = {39.19f, 39.21f, 40.79f, 40.81f};
  info.n_refl = 4;
  info.refl_label.resize(4);
  sh::Readout_List found;
  bool show = false, refresh = false;
  sh::Search_PRF_Refl(40, -90, found, show, refresh);
  EXPECT_EQ(found.count, 2);
  EXPECT_EQ(found.list[0], 2);
  EXPECT_EQ(found.list[1], 3);
  EXPECT_TRUE(show);
  sh::Search_PRF_Refl(40, -90, found, show, refresh);
  EXPECT_FALSE(show) << "the same list is not drawn again";
  info.refl_pos = {39.5f, 40.5f};
  info.n_refl = 2;
  sh::Search_PRF_Refl(40, -90, found, show, refresh);
  EXPECT_EQ(found.count, 2);
  EXPECT_TRUE(show);
  sh::Search_PRF_Refl(39.6f, -90, found, show, refresh);  // the second leaves the end
  EXPECT_EQ(found.count, 1);
  EXPECT_FALSE(show) << "the remaining entry is unchanged";
  sh::Search_PRF_Refl(40, -70, found, show, refresh);  // above the tick row
  EXPECT_EQ(found.count, 0);
  EXPECT_TRUE(refresh) << "the box is wiped once";
  sh::Search_PRF_Refl(40, -70, found, show, refresh);
  EXPECT_FALSE(refresh);
  info.refl_pos.assign(40, 40.0f);
  info.n_refl = 40;
  sh::Search_PRF_Refl(40, -90, found, show, refresh);
  EXPECT_EQ(found.count, sh::Max_Readout);
  EXPECT_EQ(found.list[27], 28);

  auto& gen = ps::HKLGen_Reflection_List;
  gen.hklgen_refl.resize(3);
  gen.hklgen_refl[0] = {39.59f, 500, {}};
  gen.hklgen_refl[1] = {40.39f, 500, {}};
  gen.hklgen_refl[2] = {40.2f, 100, {}};  // its stick is below the cursor
  gen.hklgen_count = 3;
  sh::Search_HKLGen_Refl(40, 300, found, show, refresh);
  EXPECT_EQ(found.count, 1);
  EXPECT_EQ(found.list[0], 2);
  EXPECT_EQ(sh::Readout_State.current_prf.count, 0) << "the generator's list is kept apart";
}

TEST_F(Mouse, ClipboardBlocksNewestFirst) {
  start(1, "");
  ps::ProfilePRFactive = 1;
  auto& info = ps::Profile_Info(1);
  info.refl_pos = {27.4463f, 36.0853f};
  info.refl_label.resize(2);
  info.refl_label[0] = " ( 1 1 0)";
  info.refl_label[1] = " ( 1 0 1)";
  info.n_refl = 2;
  sh::Append_Reflection_Lines(2, {1, 2});
  sh::Append_Reflection_Lines(1, {2});
  EXPECT_TRUE(ps::Plotter_Configuration.Clipboard_Loaded);
  guikit::dialog_select(128);
  std::string text;
  guikit::field_get_text(1264, text);
  EXPECT_EQ(text,
            "   1)    36.0853 ( 1 0 1)\r\n---------\r\n"
            "   2)    36.0853 ( 1 0 1)\r\n   1)    27.4463 ( 1 1 0)\r\n---------\r\n");
  // Its Close button unloads it.
  s().press(128, 1267);
  loop();
  EXPECT_FALSE(ps::Plotter_Configuration.Clipboard_Loaded);
}

TEST_F(Mouse, MoveOverATickNamesTheReflectionAndAClickCopiesIt) {
  start(0, "");
  make_profile(1, 201, 20.0f, 0.1f, [](float x) { return 100.0f + 5000.0f / (1.0f + 20 * (x - 27.4463f) * (x - 27.4463f)); },
               "rutile.prf");
  auto& info = ps::Profile_Info(1);
  info.origin = "PRF";
  info.n_phases = 1;
  info.n_refl = 2;
  info.refl_pos = {27.4463f, 36.0853f};
  info.refl_phase = {1, 1};
  info.refl_code = {1, 1};
  info.refl_label.resize(2);
  info.refl_label[0] = "  1  1  0  rutile";
  info.refl_label[1] = "  1  0  1  rutile";
  info.has_refl_pos = info.has_refl_phase = info.has_refl_code = info.has_refl_label = true;
  ps::nperfiles = 1;
  ps::Plot_Preferences.prf.live_reflections = true;
  pe::Plot_ReMake();
  ps::PRF_Loaded = true;
  const auto& L = ps::Plot_Limits;
  ASSERT_EQ(ps::ProfilePRFactive, 1);
  ASSERT_GE(L.nphases_prf, 1);
  const float band = L.tick_band_bottom + 0.5f * (L.tick_top[0] + L.tick_bottom[0]);
  move(g(27.45f, band));
  s().expect_status(3, x_text(27.45f));
  down(g(27.45f, band));
  up(g(27.45f, band));
  play();
  std::string clip;
  guikit::dialog_select(128);
  guikit::field_get_text(1264, clip);
  loop();
  EXPECT_EQ(clip, "   1)    27.4463  1  1  0  rutile\r\n---------\r\n");
  EXPECT_EQ(transcript_count("dialog 128 shown modeless"), 1) << qv::guikit_session::transcript_text();
}

TEST_F(Mouse, AnActivePRFProfileOutsideTheListStops) {
  start(1, "");
  ps::Plot_Preferences.prf.live_reflections = true;
  ps::PRF_Loaded = true;
  ps::ProfilePRFactive = 0;
  sh::Current_Message = {};
  sh::Current_Message.kind = guikit::Message_Kind::Mouse_Move;
  sh::Current_Message.gx = 600;
  sh::Current_Message.gy = 400;
  EXPECT_THROW(sh::MouseMovement_Readout(), Stopped);
  loop();
}

// A pattern file of two columns from 20 to 40 degrees in steps of 0.02, its
// counts `model` with noise drawn from a fixed sequence (twelve uniforms
// less 6, a deviate of unit variance, times the square root).
void write_counts(const char* name, const std::function<double(float)>& model) {
  std::ofstream out(name);
  unsigned long long state = 2027;
  for (int i = 0; i <= 1000; ++i) {
    const float x = 20.0f + 0.02f * static_cast<float>(i);
    double z = -6.0;
    for (int k = 0; k < 12; ++k) {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      z += static_cast<double>(state >> 11) / 9007199254740992.0;
    }
    const double y = model(x);
    out << qv::runtime::Format_Text("(f8.2,i7)", {x, static_cast<int>(std::lround(y + z * std::sqrt(y)))}) << "\n";
  }
}

double gaussian(float x, float centre, double height) {
  return height * std::exp(-4.0 * std::log(2.0) * std::pow((x - centre) / 0.3, 2));
}

class FitClicks : public Mouse {
 protected:
  // The pattern `name` opened from the command line, its background and the
  // fitting job's peaks detected as the menus do it.
  void detected(const char* name, int peaks) {
    const char* argv[] = {"Serapont-2006", name};
    qv::runtime::Set_Command_Arguments(2, argv);
    ASSERT_TRUE(h->load_script(no_prefs() +
                               "command 40138\ncommand 40159\nexpect-shown 149\npress 149 1\ncommand 40139\n"
                               "command 40095\ncommand 40194\nexpect-shown 148\npress 148 1\n"))
        << h->report();
    sh::Plotter_Start_Up();
    play();
    ASSERT_EQ(ps::Peak_Mark_Table.count, peaks) << "the detection finds the pattern's peaks";
    ASSERT_EQ(ps::Selected_Peak_List.count, peaks);
  }
  // A click on the plot at (x, y), the mouse moved there first.
  void click(float x, float y) {
    move(g(x, y));
    down(g(x, y));
    up(g(x, y));
  }
};

// A peak clicked out of, or into, a job that the detection made (the
// profile-fitting tool, "Insert or delete peaks can be done before fitting
// procedure") is the job the fit's dialog shows: the dialog takes the
// job's number of peaks from the peak marks, and a click once changed the
// job alone, so that a peak taken out came back as a copy of the last one
// and a peak put in was dropped. Seven peaks on a background of 100; a
// peak clicked in where the data show none is named when the automatic
// path takes it out.
TEST_F(FitClicks, APeakClickedInADetectedJobIsTheFitsJob) {
  const float centres[7] = {22.0f, 24.5f, 27.0f, 29.5f, 32.0f, 34.5f, 37.0f};
  const auto counts = [&](float x) {
    double y = 100.0;
    for (const float c : centres) y += gaussian(x, c, 800.0);
    return y;
  };
  write_counts("seven.xy", counts);
  auto& T = ps::Peak_Mark_Table;
  // The fourth peak clicked out: six rows in the dialog, none a copy.
  detected("seven.xy", 7);
  click(T.record[3].Position, counts(T.record[3].Position));
  s().command(40150).expect_shown(170).expect_rows(170, 1625, 6).press(170, 2);
  play();
  EXPECT_EQ(T.count, 6);
  EXPECT_EQ(ps::Selected_Peak_List.count, 6);
  for (int k = 0; k < 6; ++k) EXPECT_GT(std::abs(T.record[k].Position - 29.5f), 0.1f) << k;
  loop();
  // A peak clicked in on the last one's flank: eight rows, and the fit.
  fresh();
  detected("seven.xy", 7);
  click(37.12f, counts(37.12f));
  s().command(40150).expect_shown(170).expect_rows(170, 1625, 8).press(170, 1).answer_box(1);
  play();
  EXPECT_EQ(transcript_count("\"Error Message\""), 0) << qv::guikit_session::transcript_text();
  // The data show no line there: the automatic path takes it out, and says
  // so of the peak the user asked for.
  for (int k = 0; k < T.count; ++k) EXPECT_GT(std::abs(T.record[k].Position - 37.12f), 0.06f) << k;
  EXPECT_EQ(transcript_count("The peak clicked in at   37.1200 is not in the fit: the data do not show it"), 1)
      << qv::guikit_session::transcript_text();
  EXPECT_TRUE(fs::exists("seven_pf.out"));
  EXPECT_NE(read("seven_pf.out").find(" => The peak clicked in at   37.1200 is not in the fit"), std::string::npos);
  loop();
}

// On a background that falls from 400 to 100 counts over the pattern, as a
// lab pattern's does at low angles, the line of the whole window's corners
// passes far above a weak peak in the middle: a click on it did nothing, as
// the width estimate above that line failed before the click was looked
// at. The click takes it out, and a second click puts it back with a width
// above the detected background.
TEST_F(FitClicks, AWeakPeakUnderTheWindowsCornerLineIsClickedOutAndIn) {
  const auto counts = [](float x) {
    return 100.0 + 300.0 * std::exp(-(x - 20.0) / 3.0) + gaussian(x, 24.0f, 800.0) + gaussian(x, 30.0f, 100.0) +
           gaussian(x, 36.0f, 600.0);
  };
  write_counts("falling.xy", counts);
  detected("falling.xy", 3);
  auto& T = ps::Peak_Mark_Table;
  const float weak = T.record[1].Position;
  ASSERT_NEAR(weak, 30.0f, 0.05f);
  const auto& R = T.Fitting_Range;
  ASSERT_GT(R.y_lo + (weak - R.x_lo) / (R.x_hi - R.x_lo) * (R.y_hi - R.y_lo), counts(weak))
      << "the corners' line passes above the weak peak";
  click(weak, counts(weak));
  play();
  EXPECT_EQ(T.count, 2);
  EXPECT_EQ(ps::Selected_Peak_List.count, 2);
  click(30.0f, counts(30.0f));
  play();
  ASSERT_EQ(T.count, 3);
  EXPECT_NEAR(T.record[2].width, 0.3f, 0.06f) << "the FWHM above the detected background";
  EXPECT_EQ(ps::Selected_Peak_List.count, 3);
  loop();
}

// The same in time of flight (examples/peak_fitting/tof/tof_six.xy, six
// isolated lines, each read by the detection as two tops): a peak clicked
// in at 11200 us, between two lines, is named when the automatic path takes
// it out.
TEST_F(FitClicks, ATimeOfFlightPeakClickedInWhereNoLineIsIsNamed) {
  fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/peak_fitting/tof/tof_six.xy", "tof_six.xy");
  detected("tof_six.xy", 12);
  auto& T = ps::Peak_Mark_Table;
  click(11200.0f, 140.0f);
  play();
  ASSERT_EQ(T.count, 13);
  s().command(40150).expect_shown(178).press(178, 1).answer_box(1);
  play();
  EXPECT_EQ(transcript_count("\"Error Message\""), 0) << qv::guikit_session::transcript_text();
  EXPECT_EQ(transcript_count("The peak clicked in at 11200.0000 is not in the fit: the data do not show it"), 1)
      << qv::guikit_session::transcript_text();
  loop();
}
