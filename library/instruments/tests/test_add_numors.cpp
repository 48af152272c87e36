// Adding numors into a pattern: the list errors and the title, the numors
// that disagree, and the synthetic numors of tests/data/gen_powder_numors.py
// (Y5R, Y83, Y5K, Y1K counted from a known pattern) added back to it within
// their sigmas, with efficiencies, dead cells, normalisation, permuted
// wiring, merged detectors and the refusals of what cannot be added.
#include "library/instruments/add_numors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/instruments/calibration_file.h"
#include "library/instruments/numor_files.h"
#include "library/text/text_basics.h"

namespace qv::instruments {
namespace {

using diffraction_patterns::Diffraction_Pattern_Type;

// Checks Add_Numors_To_Pattern with two kinds of input: small hand-built numors for the list
// errors and disagreements, and numors read from files whose true intensity is known. read_numors
// and read_calibration load the files, the call fills a pattern, and chi_square compares its
// points with model(), so a mean near 1 shows that values and variances are both right. Errors
// come back through the shared Numor_Error_State, and a later call that succeeds clears it, so a
// test must look at it before it is overwritten.
std::string message() { return std::string(Numor_Error_State.message.trimmed()); }

// A one-frame numor of four cells.
Numor_Powder_Type numor(int number, const char* code, float wave = 1.28f, float angle = 10.0f) {
  Numor_Powder_Type r;
  r.numor = number;
  r.instrument = code;
  r.title = "Sample at 300 K";
  r.wave = wave;
  r.monitor = 1.0e5f;
  r.time = 60.0f;
  r.scan_values = {angle, 0.05f, 1.0f};
  r.n_frames = 1;
  r.n_values = 4;
  r.n_counts = 4;
  // A frame's values come before its counts in a separate array: the second is the monitor, the
  // third the time and the fourth the angle. The tests below change them by index, so this order
  // matters.
  r.frames = {0.5f, 1.0e5f, 60.0f, angle};
  r.counts = {10, 20, 30, 40};
  return r;
}

// A pattern holding points and a title, so that the reset shows.
Diffraction_Pattern_Type used_pattern() {
  Diffraction_Pattern_Type p;
  p.title = "old pattern";
  p.xmin = 1;
  p.xmax = 100;
  diffraction_patterns::Allocate_Pattern_Arrays(p, 10);
  return p;
}

TEST(AddNumors, ListErrorsAndTheTitle) {
  std::vector<Numor_Powder_Type> list = {numor(12, "Y8R"), numor(13, "Y8R"), numor(15, "Y8R"), numor(16, "Y8R")};
  // Numors 12 and 15 are active, 13 and 16 are not, so the title checked below must run from 12 to
  // 15 and not to the last entry of the list.
  bool active[] = {true, false, true, false};
  bool none[] = {false, false, false, false};
  Diffraction_Pattern_Type p = used_pattern();

  Add_Numors_To_Pattern(list, 0, active, p);
  EXPECT_EQ(message(), " Number of Numors in the List was zero!");
  // The pattern came in with points and a title. Finding it empty here shows that it is reset even
  // when the list is refused.
  EXPECT_EQ(p.npts, 0);
  EXPECT_FALSE(p.has_x);
  EXPECT_TRUE(p.x.empty());
  EXPECT_TRUE(p.title.is_blank());

  Add_Numors_To_Pattern(list, 4, none, p);
  EXPECT_EQ(message(), " Number of active Numors in the List was zero!");

  list[0].instrument.blank();
  Add_Numors_To_Pattern(list, 4, active, p);
  EXPECT_EQ(message(), " The Instrument name for the first active numor was empty!");
  list[0].instrument = "Y8R";

  // Y8R: the title alone, no points, no error.
  p = used_pattern();
  Add_Numors_To_Pattern(list, 4, active, p);
  EXPECT_FALSE(Numor_Error_State.flag) << message();
  // The two numbers stand right-aligned in eight columns, hence six blanks before 12 and four
  // before 1001 in the later tests.
  EXPECT_EQ(p.title.trimmed(), "Sample at 300 K Numors added from      12 to      15");
  EXPECT_EQ(p.npts, 0);
  EXPECT_TRUE(p.y.empty());
  EXPECT_EQ(p.xmin, 0.0f);
  EXPECT_EQ(p.xmax, 0.0f);

  // A blank title leaves the rule alone; an instrument without a reader too.
  list[0].title.blank();
  list[0].instrument = "MERV";
  // The count 2 limits the call to the first two entries, of which numor 12 alone is active, so it
  // is both the first and the last number in the title.
  Add_Numors_To_Pattern(list, 2, active, p);
  EXPECT_FALSE(Numor_Error_State.flag);
  EXPECT_EQ(p.title.trimmed(), " Numors added from      12 to      12");
}

TEST(AddNumors, AnErrorLeftInThePatternModuleDoesNotRefuseTheNumors) {
  // A failed allocation elsewhere leaves the pattern module's error set.
  Diffraction_Pattern_Type empty;
  diffraction_patterns::Allocate_Pattern_Arrays(empty, 0);
  // This guards the test itself: were the pattern module's flag not set here, the check below
  // would pass without proving anything.
  ASSERT_TRUE(diffraction_patterns::Pattern_Error_State.flag);
  const std::vector<Numor_Powder_Type> list = {numor(12, "Y5R")};
  const bool active[] = {true};
  Diffraction_Pattern_Type p;
  Add_Numors_To_Pattern(list, 1, active, p);
  EXPECT_FALSE(Numor_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 4);
}

TEST(AddNumors, NumorsThatDisagreeAreRefusedNamingTheFirstThatDiffers) {
  bool all[] = {true, true, true};
  // Each row changes one property of good numors, so a refusal can have one cause only. The
  // lambdas capture nothing, which lets them convert to plain function pointers.
  const struct {
    const char* code;
    void (*change)(Numor_Powder_Type&);
    const char* message;
  } cases[] = {
      {"Y5R", [](Numor_Powder_Type& r) { r.wave = 1.2802f; },
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {"Y5K", [](Numor_Powder_Type& r) { r.wave = 1.29f; },
       "Impossible to add the numors selected. Not all Numors have the same Wavelength!"},
      {"Y83", [](Numor_Powder_Type& r) { r.frames[3] = 10.5f; },
       "Impossible to add the numors selected. Not all Numors have the same initial Angle!"},
      {"Y5R", [](Numor_Powder_Type& r) { r.instrument = "Y83"; },
       "Impossible to add the numors selected. Numor 2 is of instrument Y83; numor 1 of Y5R"},
      {"Y1K",
       [](Numor_Powder_Type& r) {
         // The cell count and the array shrink together, so the numor stays consistent in itself
         // and differs from numor 1 just in its number of cells.
         r.n_counts = 3;
         r.counts.resize(3);
       },
       "Impossible to add the numors selected. Numor 2 has 3 cells a frame; numor 1 has 4"},
      {"Y5K", [](Numor_Powder_Type& r) { r.scan_values[1] = 0.1f; },
       "Impossible to add the numors selected. Numor 2 steps by 0.1000 degrees; numor 1 by 0.0500"},
  };
  for (const auto& c : cases) {
    std::vector<Numor_Powder_Type> list = {numor(1, c.code), numor(2, c.code), numor(3, c.code)};
    // Numors 2 and 3 get the same change, so both disagree with numor 1. The messages that give a
    // number must then say 2, the first that differs.
    c.change(list[1]);
    c.change(list[2]);
    Diffraction_Pattern_Type p = used_pattern();
    Add_Numors_To_Pattern(list, 3, all, p);
    EXPECT_EQ(message(), c.message) << c.code;
    // The title is already set when the numors are compared, so it stays after a refusal while the
    // points do not.
    EXPECT_EQ(p.title.trimmed(), "Sample at 300 K Numors added from       1 to       3");
    EXPECT_EQ(p.npts, 0);
    EXPECT_TRUE(p.x.empty());
  }
  // Within the tolerances they are added.
  std::vector<Numor_Powder_Type> list = {numor(1, "y5r"), numor(2, "Y5R", 1.28005f, 10.0005f)};
  Diffraction_Pattern_Type p;
  Add_Numors_To_Pattern(list, 2, all, p);
  EXPECT_FALSE(Numor_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 4);
}

// ---- The synthetic numors --------------------------------------------------

std::string powder_file(const std::string& name) { return std::string(QV_TEST_DATA_DIR) + "/powder/" + name; }

// The known pattern: a flat background plus Gaussian peaks, with the monitor and time at which its
// intensities hold.
struct Model {
  double monitor = 0, time = 0, background = 0;
  std::vector<std::array<double, 3>> peaks;
  double operator()(double x) const {
    double y = background;
    // A peak is its centre, height and full width at half maximum. At half a width from the centre
    // the square is 1/4, the exponent is -log 2, and the peak adds half its height.
    for (const auto& p : peaks) y += p[1] * std::exp(-4.0 * std::log(2.0) * std::pow((x - p[0]) / p[2], 2));
    return y;
  }
};

const Model& model() {
  // The static local makes the file be read once, on the first call; the tests then share the one
  // constant model.
  static const Model m = [] {
    Model m;
    std::ifstream in(powder_file("model.txt"));
    for (std::string line; std::getline(in, line);) {
      std::istringstream s(line);
      std::string key;
      s >> key;
      if (key == "monitor") s >> m.monitor;
      if (key == "time") s >> m.time;
      if (key == "background") s >> m.background;
      if (key == "peak") {
        std::array<double, 3> p{};
        s >> p[0] >> p[1] >> p[2];
        m.peaks.push_back(p);
      }
    }
    return m;
  }();
  return m;
}

std::vector<Numor_Powder_Type> read_numors(const std::string& code, std::initializer_list<int> numbers) {
  std::vector<Numor_Powder_Type> list;
  for (int n : numbers) {
    char name[32];
    // Code Y5R and number 1001 give the name y5r_001001. The lower-case temporary lives until the
    // end of this statement, long enough for snprintf.
    std::snprintf(name, sizeof name, "%s_%06d", text::Lower_Case(code).c_str(), n);
    list.emplace_back();
    Read_Powder_Numor(powder_file(name), code, list.back());
    // An EXPECT is used because the fatal ASSERT macros need a function that returns void.
    EXPECT_FALSE(Numor_Error_State.flag) << message();
  }
  return list;
}

Detector_Calibration_Type read_calibration(const std::string& name, const std::string& code) {
  Detector_Calibration_Type cal;
  Read_Calibration_File(powder_file(name), code, cal);
  EXPECT_FALSE(Numor_Error_State.flag) << message();
  return cal;
}

// The mean of ((y - scale I(x)) / sigma)^2 over the points.
double chi_square(const Diffraction_Pattern_Type& p, double scale) {
  double sum = 0;
  for (int i = 0; i < p.npts; ++i) {
    const double d = p.y[static_cast<std::size_t>(i)] - scale * model()(p.x[static_cast<std::size_t>(i)]);
    // The sigma array holds variances, not standard deviations, so the squared difference is
    // divided by it once. Squaring it again would make the mean meaningless.
    sum += d * d / p.sigma[static_cast<std::size_t>(i)];
  }
  return sum / p.npts;
}

bool has_point_near(const Diffraction_Pattern_Type& p, double x) {
  for (int i = 0; i < p.npts; ++i)
    if (std::fabs(p.x[static_cast<std::size_t>(i)] - x) < 0.01) return true;
  return false;
}

// A run of true flags to pass as the active list. A std::vector<bool> would not do, since it packs
// its elements and has no bool array to point to. The view handed out does not own the flags, so
// the object must outlive the call that uses it.
struct Flags {
  std::unique_ptr<bool[]> v;
  int n;
  explicit Flags(std::size_t count) : v(new bool[count]), n(static_cast<int>(count)) {
    for (std::size_t i = 0; i < count; ++i) v[i] = true;
  }
  operator lib::Vector_View<const bool>() const { return {v.get(), n}; }
};

TEST(AddNumors, Y5RNumorsAloneAndAddedGiveTheKnownPatternWithoutTheirDeadCells) {
  const auto list = read_numors("Y5R", {1001, 1002, 1003});
  const auto cal = read_calibration("cal_y5r_synth.dat", "Y5R");
  const Flags one(1), three(3);
  // Normalising to the monitor of the model brings the points to the model's own scale, which is
  // why chi_square is called with scale 1.
  const float m0 = static_cast<float>(model().monitor);

  Diffraction_Pattern_Type p;
  Add_Numors_To_Pattern(list, 1, one, p, m0, std::nullopt, &cal);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  // Two positions half a cell apart: a grid of 0.05 degrees from 20 to
  // 39.95, less the points of cells 57 (inactive) and 120 (efficiency 0)
  // in both positions.
  EXPECT_EQ(p.npts, 400 - 4);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  // The four missing points leave gaps, so the pattern cannot claim a constant step although its
  // step is still 0.05.
  EXPECT_FALSE(p.constant_step);
  EXPECT_FLOAT_EQ(p.xmin, 20.0f);
  EXPECT_FLOAT_EQ(p.xmax, 39.95f);
  // Cell 57 stands at 20 + 56 x 0.1 = 25.6 degrees and cell 120 at 20 + 119 x 0.1 = 31.9; the
  // second position adds 0.05 to each. The point at 25.55, from cell 56, must survive.
  for (double x : {25.6, 25.65, 31.9, 31.95}) EXPECT_FALSE(has_point_near(p, x)) << x;
  EXPECT_TRUE(has_point_near(p, 25.55));
  EXPECT_EQ(std::string(p.scat_var.trimmed()), "2theta");
  EXPECT_FLOAT_EQ(p.wave[0], 1.54f);
  EXPECT_EQ(p.title.trimmed(), "Synthetic Y5R, two positions Numors added from    1001 to    1001");
  const double chi_one = chi_square(p, 1.0);
  // For counting noise the mean over 396 points should scatter about 1 by roughly sqrt(2 / 396) =
  // 0.07, so these limits leave nearly three times that on either side.
  EXPECT_GT(chi_one, 0.8);
  EXPECT_LT(chi_one, 1.2);

  Diffraction_Pattern_Type sum;
  Add_Numors_To_Pattern(list, 3, three, sum, m0, std::nullopt, &cal);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  EXPECT_EQ(sum.npts, 400 - 4);
  EXPECT_EQ(sum.title.trimmed(), "Synthetic Y5R, two positions Numors added from    1001 to    1003");
  const double chi_sum = chi_square(sum, 1.0);
  EXPECT_GT(chi_sum, 0.8);
  EXPECT_LT(chi_sum, 1.2);
  // Three numors: variances about a third of one numor's.
  double ratio = 0;
  for (int i = 0; i < p.npts; ++i) ratio += sum.sigma[static_cast<std::size_t>(i)] / p.sigma[static_cast<std::size_t>(i)];
  EXPECT_NEAR(ratio / p.npts, 1.0 / 3.0, 0.03);

  // One numor holding the summed counts and monitors gives the same points
  // and sigmas: adding keeps the statistics of the summed counts.
  Numor_Powder_Type merged = list[0];
  for (std::size_t k = 1; k < list.size(); ++k) {
    for (std::size_t i = 0; i < merged.counts.size(); ++i) merged.counts[i] += list[k].counts[i];
    // Values 2 and 3, monitor and time, are summed along with the counts; the angle is left as it
    // was, since a sum of angles would move the points. With four values a frame, value 3 of frame
    // 2 is at index 4 + 3 - 1 = 6.
    for (int f = 1; f <= merged.n_frames; ++f)
      for (int v : {2, 3}) merged.frames[static_cast<std::size_t>((f - 1) * merged.n_values + v - 1)] += list[k].frame_value(v, f);
  }
  Diffraction_Pattern_Type alone;
  // The braces make a view of one element straight from the address of the numor, without a
  // vector.
  Add_Numors_To_Pattern({&merged, 1}, 1, one, alone, m0, std::nullopt, &cal);
  ASSERT_EQ(alone.npts, sum.npts);
  for (int i = 0; i < sum.npts; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    EXPECT_FLOAT_EQ(alone.x[k], sum.x[k]);
    // The tolerance is relative because the two ways add their floats in a different order and may
    // round differently.
    EXPECT_NEAR(alone.y[k], sum.y[k], 2e-6 * sum.y[k]);
    EXPECT_NEAR(alone.sigma[k], sum.sigma[k], 2e-6 * sum.sigma[k]);
  }

  // Raw counts stay raw: without calibration or normalisation the points
  // are the counts of the cells (two numors: their sum), the variances too.
  Diffraction_Pattern_Type raw;
  const Flags two(2);
  Add_Numors_To_Pattern(list, 2, two, raw);
  ASSERT_EQ(raw.npts, 400);
  // Without the calibration, cells 57 and 120 give points like the others, so the grid has no
  // gaps.
  EXPECT_TRUE(raw.constant_step);
  for (int cell : {1, 57, 200})
    for (int f : {1, 2}) {
      // The two positions interleave on the grid, so cell and frame give the point directly: cell
      // 57 in frame 2 is point 2 x 56 + 1 = 113, at 20 + 5.6 + 0.05 = 25.65 degrees.
      const std::size_t k = static_cast<std::size_t>(2 * (cell - 1) + (f - 1));
      const float c = list[0].count(cell, f) + list[1].count(cell, f);
      EXPECT_FLOAT_EQ(raw.x[k], 20.0f + 0.1f * static_cast<float>(cell - 1) + 0.05f * static_cast<float>(f - 1));
      EXPECT_FLOAT_EQ(raw.y[k], c) << cell << " " << f;
      // A count of zero gets variance 1, so a division by the variance, as in chi_square, stays
      // defined.
      EXPECT_FLOAT_EQ(raw.sigma[k], c == 0 ? 1.0f : c);
    }
}

TEST(AddNumors, MonitorAndTimeNormalisationScaleAndTheWiringFollowsTheCalibration) {
  // Two Y83 numors of 60 and 90 seconds, cells wired out of order.
  const auto list = read_numors("Y83", {1101, 1102});
  const auto cal = read_calibration("cal_y83_synth.dat", "Y83");
  const Flags two(2);
  const Model& m = model();
  // A positive norm is a monitor and a negative one a time; 0 stands in this table for no
  // normalisation and is turned into nullopt in the call. The scale is what the model must be
  // multiplied by: half the model's time gives 0.5.
  const struct {
    float norm;
    double scale;
  } cases[] = {
      {static_cast<float>(m.monitor), 1.0},
      {static_cast<float>(2 * m.monitor), 2.0},
      {-static_cast<float>(m.time), 1.0},
      {-static_cast<float>(m.time / 2), 0.5},
      {0.0f, (60.0 + 90.0) / m.time},  // raw: the summed counts of 150 seconds
  };
  for (const auto& c : cases) {
    // The wiring can be followed in two ways, by the angle flag or by the last argument. Each pass
    // gives one and leaves the other unset, and both must yield the same pattern.
    for (bool angles : {false, true}) {
      Diffraction_Pattern_Type p;
      Add_Numors_To_Pattern(list, 2, two, p, c.norm == 0 ? std::nullopt : std::optional<float>(c.norm), std::nullopt,
                            &cal, angles ? std::optional<bool>(true) : std::nullopt,
                            angles ? std::nullopt : std::optional<bool>(true));
      ASSERT_FALSE(Numor_Error_State.flag) << message();
      ASSERT_EQ(p.npts, 150);
      EXPECT_FLOAT_EQ(p.xmin, 25.0f);
      EXPECT_FLOAT_EQ(p.step, 0.1f);
      const double chi = chi_square(p, c.scale);
      EXPECT_GT(chi, 0.75) << c.norm << " angles " << angles;
      EXPECT_LT(chi, 1.25) << c.norm << " angles " << angles;
    }
  }
  // Without the calibration's order the cells land in the wrong places.
  Diffraction_Pattern_Type p;
  Add_Numors_To_Pattern(list, 2, two, p, static_cast<float>(m.monitor), std::nullopt, &cal);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  // The points still exist and no error is raised; just the comparison with the model shows that
  // the counts sit at wrong angles.
  EXPECT_GT(chi_square(p, 1.0), 50.0);
}

TEST(AddNumors, Y5KDetectorsMergeWhereTheyOverlap) {
  const auto list = read_numors("Y5K", {1201, 1202});
  const auto cal = read_calibration("cal_y5k_synth.dat", "Y5K");
  const Flags two(2);
  Diffraction_Pattern_Type p;
  Add_Numors_To_Pattern(list, 2, two, p, static_cast<float>(model().monitor), std::nullopt, &cal);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  // 40 steps of 0.05 from 20 degrees seen by 6 detectors 1.25 apart.
  ASSERT_EQ(p.npts, 165);
  EXPECT_TRUE(p.constant_step);
  EXPECT_FLOAT_EQ(p.xmax, 28.2f);
  int merged = 0;
  for (int i = 0; i < p.npts; ++i) merged += p.n_contrib[static_cast<std::size_t>(i)] == 4;
  EXPECT_EQ(merged, 5 * 15);  // each of the five overlaps: 15 steps, 2 detectors x 2 numors
  const double chi = chi_square(p, 1.0);
  EXPECT_GT(chi, 0.75);
  EXPECT_LT(chi, 1.25);
  // Where detector 4 (efficiency 0.7) alone counts, 24.45 to 25 degrees,
  // the pattern reads true with its efficiency and 0.7 of it without.
  Diffraction_Pattern_Type nominal;
  Add_Numors_To_Pattern(list, 2, two, nominal, static_cast<float>(model().monitor));
  ASSERT_EQ(nominal.npts, 165);
  for (const auto* q : {&p, &nominal}) {
    double ratio = 0;
    int n = 0;
    for (int i = 0; i < q->npts; ++i) {
      const double x = q->x[static_cast<std::size_t>(i)];
      // Detector 3 ends at 24.45 and detector 5 starts at 25, so detector 4 is alone on the ten
      // points from 24.5 to 24.95. The limits fall between grid points, where rounding of x cannot
      // change which are taken.
      if (x < 24.47 || x > 24.98) continue;
      ratio += q->y[static_cast<std::size_t>(i)] / model()(x);
      ++n;
    }
    EXPECT_EQ(n, 10);
    EXPECT_NEAR(ratio / n, q == &p ? 1.0 : 0.7, 0.1);
  }
}

TEST(AddNumors, Y1KDetectorAloneOrAllMerged) {
  const auto list = read_numors("Y1K", {1301});
  const auto cal = read_calibration("cal_y1k_synth.dat", "Y1K");
  const Flags one(1);
  const float m0 = static_cast<float>(model().monitor);
  Diffraction_Pattern_Type d2;
  // The argument after the norm picks a detector, counted from 1; nullopt merges them.
  Add_Numors_To_Pattern(list, 1, one, d2, m0, 2, &cal);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  // The scan of detector 2 alone, at its own offset: on the grid.
  ASSERT_EQ(d2.npts, 60);
  EXPECT_TRUE(d2.constant_step);
  // Sixty points of 0.05 span 59 x 0.05 = 2.95 degrees, from 25.02 to 27.97. The start keeps the
  // detector's offset and is not moved to a multiple of the step.
  EXPECT_NEAR(d2.xmin, 25.02f, 1e-4);
  EXPECT_NEAR(d2.xmax, 27.97f, 1e-4);
  EXPECT_GT(chi_square(d2, 1.0), 0.6);
  EXPECT_LT(chi_square(d2, 1.0), 1.4);

  Diffraction_Pattern_Type all, d1;
  Add_Numors_To_Pattern(list, 1, one, all, m0, std::nullopt, &cal);
  Add_Numors_To_Pattern(list, 1, one, d1, m0, 1, &cal);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  // Detectors 1 and 3 on the grid (60 points each), detector 2 0.4 of a
  // step off it, shared between 61 points; gaps between the detectors.
  EXPECT_EQ(all.npts, 60 + 61 + 60);
  EXPECT_FALSE(all.constant_step);
  // The points rise in angle and detector 1 comes first, so the first 60 merged points must equal
  // those of detector 1 alone.
  for (int i = 0; i < d1.npts; ++i) {
    EXPECT_FLOAT_EQ(all.x[static_cast<std::size_t>(i)], d1.x[static_cast<std::size_t>(i)]);
    EXPECT_FLOAT_EQ(all.y[static_cast<std::size_t>(i)], d1.y[static_cast<std::size_t>(i)]);
  }

  Add_Numors_To_Pattern(list, 1, one, all, m0, 4, &cal);
  EXPECT_EQ(message(), "Add_Numors_To_Pattern: detector 4 asked; the numors hold 3 detectors");
}

TEST(AddNumors, CountsAndCalibrationsThatCannotBeAddedAreRefused) {
  const auto y5r = read_numors("Y5R", {1001});
  // The rows below rely on 200 cells a frame: counts[200 + 6] is cell 7 of frame 2. A file of
  // another size would put the bad value elsewhere.
  ASSERT_EQ(y5r[0].n_counts, 200);
  const auto cal = read_calibration("cal_y5r_synth.dat", "Y5R");
  Detector_Calibration_Type modules;  // 10 detectors of 3 cells
  Read_Calibration_File(std::string(QV_TEST_DATA_DIR) + "/numors/cal_y5r.dat", "Y5R", modules);
  ASSERT_FALSE(Numor_Error_State.flag) << message();
  Detector_Calibration_Type dead = cal;
  // A copy of the good calibration with no cell active, so the refusal can come from nothing but
  // the dead cells.
  dead.active.assign(dead.active.size(), false);
  const Flags one(1);
  // Frame values are indexed by four a frame, so frames[4 + 1] is the monitor of frame 2. In the
  // last row that frame starts at 1000000 degrees and its cell 200 lies 19.9 further, which makes
  // about ten million steps of 0.1.
  const struct {
    const char* name;
    void (*change)(Numor_Powder_Type&);
    std::optional<float> norm;
    const Detector_Calibration_Type* cal;
    bool angles;
    const char* message;
  } cases[] = {
      {"calibration of other cells", nullptr, std::nullopt, &modules, false,
       "Add_Numors_To_Pattern: the calibration holds 30 cells (10 detectors of 3); numor 1001 has 200 cells a frame"},
      {"negative count", [](Numor_Powder_Type& r) { r.counts[200 + 6] = -3; }, std::nullopt, nullptr, false,
       "Add_Numors_To_Pattern: numor 1001, frame 2, cell 7: the count -3 is negative"},
      {"count not a number", [](Numor_Powder_Type& r) { r.counts[12] = std::numeric_limits<float>::quiet_NaN(); },
       std::nullopt, nullptr, false, "Add_Numors_To_Pattern: numor 1001, frame 1, cell 13: the count is not a number"},
      {"angle not a number", [](Numor_Powder_Type& r) { r.frames[4 + 3] = std::numeric_limits<float>::infinity(); },
       std::nullopt, nullptr, false, "Add_Numors_To_Pattern: numor 1001, frame 2: the angle is not a number"},
      {"no monitor", [](Numor_Powder_Type& r) { r.frames[4 + 1] = 0; }, 1.0e4f, nullptr, false,
       "Add_Numors_To_Pattern: numor 1001, frame 2: no monitor to normalise to (0.000)"},
      {"no time", [](Numor_Powder_Type& r) { r.frames[2] = -1; }, -60.0f, nullptr, false,
       "Add_Numors_To_Pattern: numor 1001, frame 1: no counting time to normalise to (-1.000)"},
      {"no frame",
       [](Numor_Powder_Type& r) {
         // The arrays are emptied with the frame count, so that the numor agrees with itself and
         // the missing frames are what is refused.
         r.n_frames = 0;
         r.frames.clear();
         r.counts.clear();
       },
       std::nullopt, nullptr, false, "Add_Numors_To_Pattern: numor 1001 holds no frame to add"},
      {"every cell dead", nullptr, std::nullopt, &dead, false,
       "Add_Numors_To_Pattern: every cell is dead: no count to add"},
      {"too many points", [](Numor_Powder_Type& r) { r.frames[4 + 3] = 1.0e6f; }, std::nullopt, nullptr, false,
       "Add_Numors_To_Pattern: the numors span 20.000 to 1000019.900 degrees in steps of 0.100000: more than "
       "2000000 points"},
  };
  for (const auto& c : cases) {
    // Each row starts from a new copy, so one row's damage cannot reach the next. Rows whose fault
    // lies in the calibration have no change to apply.
    Numor_Powder_Type r = y5r[0];
    if (c.change) c.change(r);
    Diffraction_Pattern_Type p = used_pattern();
    Add_Numors_To_Pattern({&r, 1}, 1, one, p, c.norm, std::nullopt, c.cal,
                          c.angles ? std::optional<bool>(true) : std::nullopt);
    EXPECT_EQ(message(), c.message) << c.name;
    EXPECT_EQ(p.npts, 0) << c.name;
    EXPECT_TRUE(p.x.empty()) << c.name;
  }
  // The angle flag needs an angle for every cell.
  Numor_Powder_Type r = y5r[0];
  // The numor is cut to fit the calibration, 10 detectors of 3 cells, with 30 x 2 frames = 60
  // counts. The size check then passes and the angle flag is what remains to be refused.
  r.n_counts = 30;
  r.counts.assign(60, 5.0f);
  Diffraction_Pattern_Type p;
  Add_Numors_To_Pattern({&r, 1}, 1, one, p, std::nullopt, std::nullopt, &modules, true);
  EXPECT_EQ(message(),
            "Add_Numors_To_Pattern: the angle flag needs one cell a detector; the calibration has 10 detectors of 3");
  // Without the flag the same calibration's efficiencies apply, and its
  // inactive cell (detector 1, cell 3) leaves its two points out.
  Add_Numors_To_Pattern({&r, 1}, 1, one, p, std::nullopt, std::nullopt, &modules);
  EXPECT_FALSE(Numor_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 60 - 2);
}

}  // namespace
}  // namespace qv::instruments
