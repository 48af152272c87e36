/*
 * Feeds short count series with isolated spikes to the noisy-point correction and checks the
 * corrected intensities, the number of corrections and the text report. The correction looks at a
 * window of five points and works along the pattern in place, so an earlier repair affects later
 * windows. When the report is requested it goes to NoisyPoints.inf in the working directory, which
 * is why those tests change folder before the call.
 */
#include "library/diffraction_patterns/noisy_points.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/diffraction_patterns/tests/pattern_test_support.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

// sigma starts as a copy of the counts, which lets a test detect whether a correction touched it.
// The abscissae are not filled in.
Diffraction_Pattern_Type counts(std::vector<float> y) {
  Diffraction_Pattern_Type p;
  Allocate_Pattern_Arrays(p, static_cast<int>(y.size()));
  p.y = y;
  p.sigma = y;
  return p;
}

// The report is written in the working directory: each test that writes one
// works in a folder of its own, since the tests run side by side.
void enter_folder(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) / name;
  std::filesystem::create_directories(dir);
  // The working directory belongs to the whole process and is not restored, so a later test in the
  // same process starts in this folder unless it enters its own.
  std::filesystem::current_path(dir);
}

}  // namespace

TEST(NoisyPoints, WindowCases) {
  const struct {
    const char* what;
    std::vector<float> y, want;
    int count;
  } cases[] = {
      {"a spike", {100, 100, 400, 100, 100}, {100, 100, 100, 100, 100}, 1},
      {"a steady rise", {100, 110, 121, 133, 146}, {100, 110, 121, 133, 146}, 0},
      {"a zero in the window", {100, 0, 400, 100, 100}, {100, 0, 400, 100, 100}, 0},
      {"a negative count", {100, 100, 400, 100, -1}, {100, 100, 400, 100, -1}, 0},
      {"two adjacent spikes", {100, 400, 400, 100, 100}, {100, 400, 400, 100, 100}, 0},
      {"four points", {100, 100, 400, 100}, {100, 100, 400, 100}, 0},
      // The corrected centre is seen by the next window: 400 becomes 100, so
      // the spike at point 4 stands alone too.
      {"spikes two apart", {100, 100, 400, 100, 400, 100, 100}, {100, 100, 100, 100, 100, 100, 100}, 2},
  };
  for (const auto& c : cases) {
    Diffraction_Pattern_Type p = counts(c.y);
    // Starting from -1 shows that the count is really written, also in the rows that expect 0.
    int count = -1;
    Correct_Noisy_Points(p, count);
    EXPECT_FALSE(Pattern_Error_State.flag) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    EXPECT_EQ(p.y, c.want) << c.what;
    EXPECT_EQ(p.sigma, c.y) << c.what;  // only y changes
  }
}

TEST(NoisyPoints, ReportFileMatchesItsGoldenCopy) {
  Diffraction_Pattern_Type p = counts({100, 100, 400, 100, 100, 90, 95, 500, 90, 95, 100});
  p.title = "Golden pattern";
  enter_folder("noisy_golden");
  int count = 0;
  Correct_Noisy_Points(p, count, true);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(count, 2);
  EXPECT_EQ(file_text("NoisyPoints.inf"), file_text(data_file("noisy_points_golden.inf")));
}

TEST(NoisyPoints, Summaries) {
  enter_folder("noisy_summaries");
  const std::string title = " => Analysis of Noisy points of Pattern ";
  const struct {
    int spikes;
    const char* last;
  } cases[] = {
      {0, " => No noisy points were found for this Pattern!"},
      {1, " => Only one noisy point was found for this Pattern!"},
      {1000, " => A *** noisy points were found for this Pattern!"},
  };
  for (const auto& c : cases) {
    // Spikes stand at indices 2, 4, up to 2 * spikes, and the three extra points leave two normal
    // ones at either end. With one spike this is the five-point series 100 100 400 100 100.
    std::vector<float> y(static_cast<std::size_t>(2 * c.spikes + 3), 100.0f);
    for (int s = 0; s < c.spikes; ++s) y[static_cast<std::size_t>(2 * s + 2)] = 400.0f;
    Diffraction_Pattern_Type p = counts(y);
    int count = 0;
    Correct_Noisy_Points(p, count, true);
    // A count of 1000 has four digits; the summary line then shows three asterisks, while the
    // returned count stays exact.
    EXPECT_EQ(count, c.spikes);
    const std::string text = file_text("NoisyPoints.inf");
    EXPECT_EQ(text.substr(0, title.size()), title);
    // The 2 covers the newline before the last line and the one after it.
    EXPECT_EQ(text.substr(text.size() - std::string(c.last).size() - 2), std::string("\n") + c.last + "\n");
  }
}

TEST(NoisyPoints, EmptyPatternIsRefusedAndWritesNothing) {
  enter_folder("noisy_empty");
  // The folder outlives a test run, so a report from an earlier run would make the final existence
  // check fail.
  std::filesystem::remove("NoisyPoints.inf");
  Diffraction_Pattern_Type p;
  // A nonzero start shows that the refusal resets the count.
  int count = 7;
  Correct_Noisy_Points(p, count, true);
  EXPECT_TRUE(Pattern_Error_State.flag);
  EXPECT_EQ(message(), "No Pattern points are defined");
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists("NoisyPoints.inf"));
}
