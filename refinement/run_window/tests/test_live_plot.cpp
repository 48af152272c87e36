// The live plot in the headless kit: the limits, the ticks read back from the
// display list against positions computed here, labels and titles, the
// snapshots of three synthetic patterns, the rescaling rules and the
// degenerate inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/windows.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/sinks.h"
#include "refinement/run_services/tests/recording_sink.h"
#include "refinement/run_window/plot_state.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/pattern_statistics.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
using dimensions::Refinement_Arrays;
using run_window::Plot_Limits;
using run_services_test::Recording_Sink;

namespace {

// Colours keep red in the low byte, green in the next and blue in the third: 32768 is 128 * 256,
// so green 128 alone, and 16777215 is 255 in all three.
constexpr int Green = 32768, White = 16777215;

// pos and v go into columns 2 and 4 of REFS; v is the quantity that the expected TOF and energy
// shifts are computed from.
struct Reflection {
  int phase;
  float pos, v;
};

// A pattern of n points from x0 to x1 with intensities y(x), calculated
// values yc(x), the plot range of the points and the reflections given.
struct Pattern {
  int n = 0;
  float x0 = 10, x1 = 150;
  std::function<float(float)> y = [](float) { return 100.0f; };
  std::function<float(float)> yc = [](float) { return 100.0f; };
  std::vector<std::pair<float, float>> excluded;
  std::vector<Reflection> reflections;
  int uni = 0, nph = 1;
};

// Rebuilds the tables and arrays from nothing for pattern 1. The order matters: the old arrays go
// first, and Run_Dimensions must be set before the allocation that follows it. Tests put in their
// own table values after this call, since it resets the job data.
void load(const Pattern& p) {
  dimensions::Free_Refinement_Arrays();
  tables::Reset_Job_Data();
  // The lower bounds keep the arrays from having no elements: a pattern without points still gets
  // 2 places and one without reflections 1, while 141 points get 142.
  tables::Run_Dimensions = {std::max(p.n + 1, 2), std::max(static_cast<int>(p.reflections.size()), 1), 2, 2, 1};
  dimensions::Allocate_Refinement_Arrays();
  auto& e = tables::Pattern_Tables(1);
  e.Npts = p.n;
  e.Uni = p.uni;
  e.Plot_Xmin = p.x0;
  e.Plot_Xmax = p.x1;
  e.Nex = static_cast<int>(p.excluded.size());
  for (std::size_t r = 0; r < p.excluded.size(); ++r) {
    // The region tables count from 1, the vector from 0.
    e.LowT[r + 1] = p.excluded[r].first;
    e.HighT[r + 1] = p.excluded[r].second;
  }
  for (int i = 1; i <= p.n; ++i) {
    // Both end points are hit exactly: 141 points from 10 to 150 stand one degree apart. A single
    // point is placed at x0, as the division by n - 1 would be by zero.
    const float x = p.n == 1 ? p.x0 : p.x0 + (p.x1 - p.x0) * static_cast<float>(i - 1) / static_cast<float>(p.n - 1);
    Refinement_Arrays.TXV(i, 1) = x;
    Refinement_Arrays.Y(i, 1) = p.y(x);
    Refinement_Arrays.YC(i, 1) = p.yc(x);
  }
  tables::Job_Controls.Nph = p.nph;
  for (int k = 1; k <= tables::Max_Phases; ++k) tables::Phase_Pattern_Tables(k, 1).Nref = 0;
  // All reflections are counted under phase 1, whatever phase they carry in IREFS; a test that
  // wants them split between phases sets Nref again.
  tables::Phase_Pattern_Tables(1, 1).Nref = static_cast<int>(p.reflections.size());
  for (std::size_t j = 0; j < p.reflections.size(); ++j) {
    const int jj = static_cast<int>(j) + 1;
    // The phase sits above the low 27 bits, as 134217728 is 2 to the power 27, and the 5 occupies
    // the bits below. Phase 2 gives 268435461. Phases up to 15 fit into a 32-bit int; 16 would
    // overflow.
    Refinement_Arrays.IREFS(jj, 1) = p.reflections[j].phase * 134217728 + 5;
    Refinement_Arrays.REFS(jj, 2, 1) = p.reflections[j].pos;
    Refinement_Arrays.REFS(jj, 4, 1) = p.reflections[j].v;
  }
  tables::Run_File_Names.Data_File_Name[1] = "scan5";
  tables::Run_File_Names.Data_File_Ext[1] = ".dat";
}

// Gives each test an open main window with a plot pane and the live plot installed as the plot
// sink. The plot's state and the job tables are globals that outlive a test, so SetUp puts the
// former at their starting values and TearDown clears the latter.
class LivePlot : public ::testing::Test {
 protected:
  void SetUp() override {
    guikit::open_main_window("Quorvane Program", 1600, 600);
    // Half of 1600 by 600 leaves a plot pane of 800 by 600, the size the snapshot test expects.
    guikit::split_main_window(guikit::Split::Left_Right, 0.5);
    run_window::Plot_Pane = 2;
    run_window::Plot_Bitmap = 0;
    // With this false the first update computes the limits itself, even without a rescale request.
    run_window::Plot_Initialised = false;
    run_window::Plot_Rescale_Request = false;
    run_window::Install_Live_Plot();
  }
  void TearDown() override {
    run_services::Set_Plot_Sink({});
    dimensions::Free_Refinement_Arrays();
    tables::Reset_Job_Data();
    tables::Reset_Run_File_Names();
    tables::Reset_Run_State();
    // Set back by hand because LabelsAndTitles writes it; a temperature left over would appear in
    // the titles of later tests.
    observed_data::Pattern_Data(1).Sample_Temperature = 0.0f;
  }
  // Returns the kit's own list, not a copy, so a caller that compares before and after a drawing
  // has to copy it first.
  const guikit::Display_List& pane_list() const {
    return *guikit::display_list(guikit::Target_Ref::window(guikit::Main_Window, 2));
  }
  // The pixel column and row of a point in presentation units.
  static void pixel_of(double x, double y, double& px, double& py) {
    // Both conversions use the areas and units in force at the time, so this is called after the
    // update that set them. A failed assertion leaves only this function; px and py then keep the
    // caller's values.
    double gx = 0, gy = 0;
    ASSERT_TRUE(guikit::presentation_to_graphics(x, y, gx, gy));
    ASSERT_TRUE(guikit::graphics_to_pixels(gx, gy, px, py));
  }
  // The pointers lead into the pane's live list, so they are to be used before anything more is
  // drawn.
  std::vector<const guikit::Draw_Item*> items(guikit::Item_Kind kind, int colour) const {
    std::vector<const guikit::Draw_Item*> out;
    for (const auto& it : pane_list()) {
      if (it.kind == kind && static_cast<int>(it.colour) == colour) out.push_back(&it);
    }
    return out;
  }
  bool has_text(const std::string& text) const {
    for (const auto& it : pane_list()) {
      // The whole string must match; a label that is only part of a longer text does not count.
      if (it.kind == guikit::Item_Kind::Text && it.text == text) return true;
    }
    return false;
  }
  // As a member, the headless kit is there before SetUp opens the window and still there during
  // TearDown.
  guikit_session::test::Harness harness_;
};

TEST_F(LivePlot, ScalesOfTheFullRange) {
  struct Case {
    const char* what;
    Pattern p;
    int cry;
    float x_min, x_max, y_min, y_max;
  };
  Pattern base;
  base.n = 141;  // one point per degree
  Pattern regions = base, reversed = base, high = base, negative = base, peak = base, intensities = base;
  // The lower limit moves up region by region in table order: 10 lies in 0..15 and becomes 15,
  // which lies in 14..20 and becomes 20.
  regions.excluded = {{0, 15}, {14, 20}};
  // In this order 10 is outside 14..20, then 0..15 moves it to 15. The first region is not looked
  // at again, so 15 stays although it lies inside.
  reversed.excluded = {{14, 20}, {0, 15}};
  // The upper limit moves the other way: 150 lies in 140..160 and falls back to 140.
  high.excluded = {{140, 160}};
  // The points at 10 and 11 are at -50, yet the expected lower limit is 0: negative intensities do
  // not pull it down.
  negative.y = [](float x) { return x < 12 ? -50.0f : 100.0f; };
  // The only high point, at 60, lies in the excluded region 55..65, so the upper limit has to stay
  // at 100.
  peak.y = [](float x) { return x == 60.0f ? 5000.0f : 100.0f; };
  peak.excluded = {{55, 65}};
  // For an intensity job the limits are widened by 0.02 on both sides, 0.1 to 0.08 and 0.8 to
  // 0.82, and the vertical axis starts at 0 although all the values are 100.
  intensities.x0 = 0.1f;
  intensities.x1 = 0.8f;
  intensities.n = 8;
  const Case cases[] = {
      {"regions in order", regions, 0, 20, 150, 100, 100},
      {"regions reversed", reversed, 0, 15, 150, 100, 100},
      {"X_Max in a region", high, 0, 10, 140, 100, 100},
      {"negative intensities", negative, 0, 10, 150, 0, 100},
      {"largest point excluded", peak, 0, 10, 150, 100, 100},
      {"intensity job", intensities, 1, 0.08f, 0.82f, 0, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.p);
    tables::Job_Controls.Cry = c.cry;
    run_window::Compute_Plot_Scales();
    EXPECT_FLOAT_EQ(Plot_Limits.X_Min, c.x_min);
    EXPECT_FLOAT_EQ(Plot_Limits.X_Max, c.x_max);
    EXPECT_FLOAT_EQ(Plot_Limits.Y_Min, c.y_min);
    EXPECT_FLOAT_EQ(Plot_Limits.Y_Max, c.y_max);
    // The margin is 8 % of the height: 8 for limits 0 and 100, and 0 where a constant pattern
    // makes both limits 100.
    EXPECT_FLOAT_EQ(Plot_Limits.Margin, 0.08f * (c.y_max - c.y_min));
  }
}

// Computes the tick positions independently of the plot and compares them in pixels with the green
// lines in the display list.
TEST_F(LivePlot, TicksStandWhereTheShiftsPutThem) {
  struct Case {
    const char* what;
    int uni, npr;
    bool geometry;
    int nph;
    std::function<double(double pos, double v)> where;
  };
  const float zero = 0.05f, sycos = 0.02f, sysin = -0.03f, zph = 0.01f, cph = 0.004f, sph = 0.006f, dtt2 = -0.5f;
  // The geometry flag chooses between the cosine of the full angle and of half of it. With the
  // full angle, a reflection at 40 moves by 0.05 + 0.024 * 0.766 - 0.024 * 0.643 + 0.01, to about
  // 40.063.
  const auto two_theta = [=](bool geometry) {
    return [=](double pos, double) {
      const double t = pos / 57.2958;
      const double c = geometry ? std::cos(t) : std::cos(0.5 * pos / 57.2958);
      return pos + zero + (sycos + cph) * c + (sysin + sph) * std::sin(t) + zph;
    };
  };
  // For the reflection at 40 with v = 1.2 the TOF case gives 40.05 - 0.5 * 1.44 = 39.33 and the
  // energy case 40.05 - 0.5 / 1.44, about 39.70. With Npr 10 the position is taken as it is.
  const Case cases[] = {
      {"2theta, cos t", 0, 7, true, 2, two_theta(true)},
      {"2theta, cos t/2", 0, 7, false, 2, two_theta(false)},
      {"TOF, Npr 10", 1, 10, false, 2, [](double pos, double) { return pos; }},
      {"TOF", 1, 9, false, 2, [=](double pos, double v) { return pos + zero + dtt2 * v * v; }},
      {"energy", 2, 7, false, 2, [=](double pos, double v) { return pos + zero + dtt2 / (v * v); }},
      {"five phases", 0, 7, true, 5, two_theta(true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pattern p;
    p.n = 141;
    p.uni = c.uni;
    p.nph = c.nph;
    // The slope gives the plot a height: 110 to 250 makes a margin of 11.2. Constant intensities
    // would make the margin 0 and all ticks would shrink to points.
    p.y = [](float x) { return 100.0f + x; };
    // pos = X_Min gets no tick; phase 3 is outside a two-phase job.
    p.reflections = {{1, 10.0f, 1.5f}, {1, 40.0f, 1.2f}, {2, 90.0f, 2.0f}, {9, 100.0f, 1.0f}, {2, 150.0f, 1.0f}};
    load(p);
    // Plot_Initialised stays true after the first case, so without this request the later ones
    // would be drawn with the limits already there.
    run_window::Plot_Rescale_Request = true;
    tables::Pattern_Tables(1).Job_Ilo_Switch = c.geometry;
    tables::Global_Parameters.Value(1, 1) = zero;
    tables::Global_Parameters.Value(2, 1) = sycos;
    // The third global parameter has two uses: the sine shift for 2theta and the v-dependent shift
    // for the other two units.
    tables::Global_Parameters.Value(3, 1) = c.uni == 0 ? sysin : dtt2;
    // Both phases get the same shifts, so the expected position does not depend on the phase; only
    // the row does.
    for (int k = 1; k <= 2; ++k) {
      tables::Phase_Parameters.Value(k, 95, 1) = zph;
      tables::Phase_Parameters.Value(k, 96, 1) = cph;
      tables::Phase_Parameters.Value(k, 97, 1) = sph;
      tables::Phase_Pattern_Tables(k, 1).Npr = c.npr;
    }
    tables::Phase_Pattern_Tables(1, 1).Nref = 5;
    run_window::Update_Plot(1);
    const auto ticks = items(guikit::Item_Kind::Polyline, Green);
    ASSERT_EQ(ticks.size(), 2u);  // 40 and 90; 10 is X_Min, 150 X_Max, phase 3 none
    // The row step is the margin divided by at least 4: with two phases 11.2 / 4 = 2.8, with five
    // 11.2 / 6, about 1.87.
    const float s = Plot_Limits.Margin / std::max(4.0f, c.nph + 1.0f);
    const Reflection expect[2] = {{1, 40.0f, 1.2f}, {2, 90.0f, 2.0f}};
    for (int t = 0; t < 2; ++t) {
      double px = 0, py_top = 0, py_bottom = 0;
      const double x = c.where(expect[t].pos, expect[t].v);
      pixel_of(x, Plot_Limits.Y_Min - expect[t].phase * s, px, py_top);
      // A tick is two steps long: phase 1 covers steps 1 to 3 below Y_Min and phase 2 steps 2 to
      // 4, so neighbouring rows overlap by one step.
      pixel_of(x, Plot_Limits.Y_Min - (expect[t].phase + 2) * s, px, py_bottom);
      ASSERT_EQ(ticks[t]->points.size(), 2u);
      EXPECT_NEAR(ticks[t]->points[0].x, px, 0.01);
      EXPECT_NEAR(ticks[t]->points[1].x, px, 0.01);
      EXPECT_NEAR(ticks[t]->points[0].y, py_top, 0.01);
      EXPECT_NEAR(ticks[t]->points[1].y, py_bottom, 0.01);
    }
  }
}

TEST_F(LivePlot, LabelsAndTitles) {
  struct Case {
    int uni, cry;
    float temperature;
    int cycle;
    float chi2;
    const char* data;
    const char* x_label;
    const char* y_label;
    const char* title;
  };
  // The rows cover the switches of the title. A temperature of 300 is shown, but 0 and 1e-6 are
  // left out. Chi2 of 1234 changes to exponent form and fills its field, so the file name follows
  // without a gap. Cry 3 shows function evaluations in place of cycle and Chi2.
  const Case cases[] = {
      {0, 0, 300.0f, 5, 1.23f, "scan5.dat", "2Theta", "Intensity (arb. units)",
       "Temperature:   300.00    Cycle:  5     Chi2:  1.23    scan5.dat"},
      {1, 0, 0.0f, 12, 1234.0f, "job.dat", "TOF (usec)", "Intensity (arb. units)",
       "Cycle: 12     Chi2: 0.123E+04job.dat"},
      {2, 0, 1e-6f, 12, 1234.0f, "job.dat", "Energy (KeV)", " ", "Cycle: 12     Chi2: 0.123E+04job.dat"},
      {0, 3, 300.0f, 4321, 1.0f, "scan.xy", "sin(Theta)/Lambda", "Intensity (arb. units)",
       "Function evaluations:       4321           scan.xy"},
      {0, 1, 0.0f, 1, 2.0f, "i.int", "sin(Theta)/Lambda", "Intensity (arb. units)", "Cycle:  1     Chi2:  2.00    i.int"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Pattern p;
    p.n = 20;
    p.uni = c.uni;
    load(p);
    const std::string data = c.data;
    // The split is at the last point, and the extension keeps it: scan5.dat becomes scan5 and
    // .dat.
    tables::Run_File_Names.Data_File_Name[1] = data.substr(0, data.rfind('.'));
    tables::Run_File_Names.Data_File_Ext[1] = data.substr(data.rfind('.'));
    tables::Job_Controls.Cry = c.cry;
    tables::Job_Controls.Current_Cycle = c.cycle;
    tables::Pattern_Statistics[1].A.Chi2 = c.chi2;
    observed_data::Pattern_Data(1).Sample_Temperature = c.temperature;
    run_window::Plot_Rescale_Request = true;
    run_window::Update_Plot(c.cycle);
    EXPECT_EQ(run_window::Plot_Title.trimmed(), c.title);
    EXPECT_TRUE(has_text(c.title));
    EXPECT_TRUE(has_text(c.x_label));
    EXPECT_TRUE(has_text(c.y_label));
  }
  // A title beyond 120 characters is cut.
  tables::Job_Controls.Cry = 0;
  // The name alone is longer than the limit. No rescale is requested here, as the title is made
  // anew by an update that keeps its limits.
  tables::Run_File_Names.Data_File_Name[1] = std::string(200, 'n');
  run_window::Update_Plot(1);
  EXPECT_EQ(run_window::Plot_Title.trimmed().size(), 120u);
}

// The synthetic pattern of the snapshots: two phases, 4000 points from 10 to
// 150 degrees, Gaussian peaks on a sloping background, YC a little off, two
// excluded regions.
Pattern synthetic(int uni) {
  Pattern p;
  p.n = 4000;
  p.uni = uni;
  p.nph = 2;
  // Nine peaks of height 1000 and four of 600 stand on a background that falls from 288 at 10
  // degrees to 120 at 150. The scale acts on the peaks only.
  const auto peaks = [](float x, float scale) {
    double s = 0;
    for (double c : {25.0, 38.0, 52.0, 67.0, 81.0, 96.0, 112.0, 127.0, 141.0}) {
      s += scale * 1000.0 * std::exp(-0.5 * std::pow((x - c) / 0.4, 2));
    }
    for (double c : {31.0, 58.0, 88.0, 119.0}) s += scale * 600.0 * std::exp(-0.5 * std::pow((x - c) / 0.3, 2));
    return static_cast<float>(s + 300.0 - 1.2 * x);
  };
  p.y = [=](float x) { return peaks(x, 1.0f); };
  // At 25 degrees the observed value is 1270 and this one 800; with the background of 270 added
  // back the calculated curve reaches 1070.
  p.yc = [=](float x) { return peaks(x, 0.8f) - static_cast<float>(300.0 - 1.2 * x); };  // YC without background
  p.excluded = {{20, 24}, {100, 104}};
  // The nine reflections of phase 1 come first and the four of phase 2 after them, which the phase
  // counts set by the snapshot test rely on.
  for (double c : {25.0, 38.0, 52.0, 67.0, 81.0, 96.0, 112.0, 127.0, 141.0}) p.reflections.push_back({1, float(c), 1.5f});
  for (double c : {31.0, 58.0, 88.0, 119.0}) p.reflections.push_back({2, float(c), 1.5f});
  return p;
}

TEST_F(LivePlot, SnapshotsAndPixelProbes) {
  struct Case {
    const char* file;
    int uni, cry;
  };
  for (const Case& c : {Case{"live_plot_profile.png", 0, 0}, Case{"live_plot_intensity.png", 0, 1},
                        Case{"live_plot_tof.png", 1, 0}}) {
    SCOPED_TRACE(c.file);
    load(synthetic(c.uni));
    // load counted all 13 reflections under phase 1; here they are divided 9 and 4, in the order
    // synthetic appended them.
    tables::Phase_Pattern_Tables(1, 1).Nref = 9;
    tables::Phase_Pattern_Tables(2, 1).Nref = 4;
    for (int j = 1; j <= 13; ++j) tables::Phase_Pattern_Tables(j <= 9 ? 1 : 2, 1).Npr = 7;
    tables::Job_Controls.Cry = c.cry;
    tables::Job_Controls.Current_Cycle = 3;
    tables::Pattern_Statistics[1].A.Chi2 = 1.87f;
    // The background the full plot adds back during a run.
    for (int i = 1; i <= 4000; ++i) Refinement_Arrays.BK(i, 1) = 300.0f - 1.2f * Refinement_Arrays.TXV(i, 1);
    run_window::Plot_Rescale_Request = true;
    run_window::Update_Plot(3);
    const auto pane = guikit::Target_Ref::window(guikit::Main_Window, 2);
    // The bitmap's number is read after the update, because before the first drawing it is still
    // 0.
    const auto bitmap = guikit::Target_Ref::of_bitmap(run_window::Plot_Bitmap);
    int w = 0, h = 0;
    ASSERT_TRUE(guikit::target_size(pane, w, h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/" + c.file;
    // The picture is written for looking at; the test checks that writing succeeds and probes
    // single pixels, but compares it with no stored image.
    ASSERT_TRUE(guikit::write_png(pane, path));
    std::printf("snapshot: %s\n", path.c_str());
    // Whether a pixel within two of the point's has the colour: drawing is
    // antialiased, so a line's own colour may be shared between two pixels.
    const auto near = [&](double x, double y, const std::function<bool(int r, int g, int b)>& is) {
      double px = 0, py = 0;
      pixel_of(x, y, px, py);
      for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
          std::uint32_t c = 0;
          // Near an edge some of the 25 pixels may lie outside the pane; those are passed over.
          if (!guikit::target_pixel(pane, static_cast<int>(px) + dx, static_cast<int>(py) + dy, c)) continue;
          if (is(static_cast<int>(c & 255), static_cast<int>((c >> 8) & 255), static_cast<int>(c >> 16))) return true;
        }
      }
      return false;
    };
    const auto red = [](int r, int g, int b) { return r > g + 60 && r > b + 60; };
    // Compares channels instead of asking for the exact colour: green 128 mixed half and half with
    // white still leads red and blue by about 64, above the 40 needed.
    const auto green = [](int r, int g, int b) { return g > r + 40 && g > b + 40; };
    const auto black = [](int r, int g, int b) { return r < 100 && g < 100 && b < 100; };
    const auto white = [](int r, int g, int b) { return r == 255 && g == 255 && b == 255; };
    const auto& L = Plot_Limits;
    // Red at the marker of the strongest observed point (the calculated curve is 20 % lower there).
    int top = 1;
    // On a tie the first point stays. The highest lies at about 25 degrees, as the equal peaks
    // further right stand on a lower background.
    for (int i = 1; i <= 4000; ++i) {
      if (Refinement_Arrays.Y(i, 1) > Refinement_Arrays.Y(top, 1)) top = i;
    }
    EXPECT_TRUE(near(Refinement_Arrays.TXV(top, 1), Refinement_Arrays.Y(top, 1), red));
    // Black on the frame: its left edge, half-way up.
    EXPECT_TRUE(near(L.X_Min, 0.5 * (L.Y_Min - 3.0 * L.Margin + L.Y_Max + L.Margin), black));
    if (c.cry == 0 && c.uni == 0) {
      // White through each excluded band, from the bottom of the plot to its top.
      for (double band : {22.0, 102.0}) {
        for (double f : {0.02, 0.25, 0.5, 0.75, 0.98}) {
          // f runs over the full frame height, which is the intensity range plus three margins
          // below and one above. The probes at 22 and 102 are the middles of the two excluded
          // regions.
          const double y = L.Y_Min - 3.0 * L.Margin + f * (L.Y_Max - L.Y_Min + 4.0 * L.Margin);
          EXPECT_TRUE(near(band, y, white)) << band << " at " << f;
          double px = 0, py = 0;
          // The probe above accepts white within two pixels; this one wants the pixel itself to be
          // exactly white, so a curve crossing the band would be caught.
          pixel_of(band, y, px, py);
          std::uint32_t colour = 0;
          guikit::target_pixel(pane, static_cast<int>(px), static_cast<int>(py), colour);
          EXPECT_EQ(static_cast<int>(colour), White) << band << " at " << f;
        }
      }
      // Green at two tick columns, in the middle of their rows.
      const float s = L.Margin / 4.0f;
      // Two phases give a step of a quarter margin. The tick at 52 belongs to phase 1, whose
      // middle is 2 steps down; the one at 88 to phase 2, with its middle at 3.
      EXPECT_TRUE(near(52.0, L.Y_Min - 2.0f * s, green));
      EXPECT_TRUE(near(88.0, L.Y_Min - 3.0f * s, green));
    }
    // An expose copies the bitmap into the pane: the two are equal bit for bit.
    guikit::select_window(guikit::Main_Window, 2);
    ASSERT_TRUE(guikit::copy_bitmap(run_window::Plot_Bitmap));
    int differing = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint32_t a = 0, b = 0;
        guikit::target_pixel(pane, x, y, a);
        guikit::target_pixel(bitmap, x, y, b);
        differing += a != b ? 1 : 0;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(LivePlot, RescalingRules) {
  Pattern p;
  p.n = 50;
  load(p);
  // The first update computes the limits.
  run_window::Update_Plot(1);
  EXPECT_TRUE(run_window::Plot_Initialised);
  EXPECT_FLOAT_EQ(Plot_Limits.Y_Max, 100.0f);
  const int first = run_window::Plot_Bitmap;
  EXPECT_GT(first, 0);
  // Later updates of the run keep them while the data change.
  for (int i = 1; i <= 50; ++i) Refinement_Arrays.Y(i, 1) = 400.0f;
  run_window::Update_Plot(2);
  EXPECT_FLOAT_EQ(Plot_Limits.Y_Max, 100.0f);
  // Update_Plot(0) draws nothing.
  const int drawn = run_window::Plot_Bitmap;
  // A copy, since the reference from pane_list would follow any new drawing and the sizes would
  // agree regardless.
  const guikit::Display_List before = pane_list();
  run_window::Update_Plot(0);
  EXPECT_EQ(run_window::Plot_Bitmap, drawn);
  EXPECT_EQ(pane_list().size(), before.size());
  // A rescale request makes the next update recompute.
  run_window::Plot_Rescale_Request = true;
  run_window::Update_Plot(3);
  EXPECT_FLOAT_EQ(Plot_Limits.Y_Max, 400.0f);
  EXPECT_FALSE(run_window::Plot_Rescale_Request);
  // A zoom between runs gives way at the first update of the next run (the
  // end of every run asks for a rescale).
  Plot_Limits = {20.0f, 30.0f, 0.0f, 50.0f, 4.0f};
  run_window::Plot_Rescale_Request = true;
  // Goes through the run's own entry this time, and so also checks that SetUp's sink leads to the
  // live plot.
  run_services::Update_Plot(1);
  EXPECT_FLOAT_EQ(Plot_Limits.X_Min, 10.0f);
  EXPECT_FLOAT_EQ(Plot_Limits.Y_Max, 400.0f);
}

TEST_F(LivePlot, WithoutAPlotSinkNothingIsDrawn) {
  Pattern p;
  p.n = 50;
  load(p);
  // Takes away the sink that SetUp installed, as in a run without a window.
  run_services::Set_Plot_Sink({});
  run_services::Update_Plot(1);
  EXPECT_EQ(run_window::Plot_Bitmap, 0);
  EXPECT_FALSE(run_window::Plot_Initialised);
  EXPECT_TRUE(pane_list().empty());
}

TEST_F(LivePlot, DegenerateInputsDrawFrameAxesAndTitle) {
  struct Case {
    const char* what;
    Pattern p;
    int plot_pattern;
  };
  Pattern none;  // no points
  Pattern outside;
  outside.n = 20;
  outside.x0 = 200;
  outside.x1 = 250;  // the plot range 200..250 set below holds no point
  Pattern flat;
  flat.n = 20;
  // All intensities 0 leave a range of no height, where scaling could divide by zero.
  flat.y = [](float) { return 0.0f; };
  Pattern bigger = flat;
  const Case cases[] = {{"no points", none, 1}, {"range without points", outside, 1}, {"flat", flat, 1},
                        {"pattern to plot above NPATT", bigger, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    load(c.p);
    if (std::string(c.what) == "range without points") {
      // load spreads the points over 200..250; moving them to 1..20 leaves the plot range empty
      // while the point count stays 20.
      for (int i = 1; i <= 20; ++i) Refinement_Arrays.TXV(i, 1) = static_cast<float>(i);
    }
    tables::Job_Controls.Plot_Pattern = c.plot_pattern;
    // Made anew in each pass, so the text searched below comes from this case alone.
    Recording_Sink sink;
    run_window::Plot_Rescale_Request = true;
    run_window::Update_Plot(1);
    bool frame = false, title = false;
    for (const auto& it : pane_list()) {
      for (const auto& pt : it.points) {
        // A division by an empty range would show up as an infinite or undefined coordinate
        // somewhere in the list.
        ASSERT_TRUE(std::isfinite(pt.x) && std::isfinite(pt.y)) << static_cast<int>(it.kind);
      }
      frame = frame || (it.kind == guikit::Item_Kind::Rectangle && it.colour == 0);
      title = title || (it.kind == guikit::Item_Kind::Text && it.text == std::string(run_window::Plot_Title.trimmed()));
    }
    EXPECT_TRUE(frame);
    EXPECT_TRUE(title);
    // An out-of-range pattern number gives a message, but the frame and title are still required
    // above.
    if (c.plot_pattern > 1) {
      EXPECT_NE(sink.window.find("The pattern to plot,   7, is not one of the  1 patterns"), std::string::npos)
          << sink.window;
    }
  }
}

}  // namespace
