// Sums, averages and differences: numpy's float32 results exactly, the
// variances combined, every refusal, and dialogs 141 and 139 played by the
// headless kit.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "plotter/pattern_operations/efficiency_correction.h"
#include "plotter/pattern_operations/offset_scale.h"
#include "plotter/pattern_operations/operation_support.h"
#include "plotter/pattern_operations/profile_arithmetic.h"
#include "plotter/pattern_operations/profile_operations.h"
#include "plotter/pattern_operations/tests/pattern_fixture.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_engine/plot_remake.h"

namespace {

namespace po = qv::pattern_operations;
namespace ps = qv::plot_state;
using pattern_test::add_profile;
using pattern_test::Commands;
using pattern_test::grid;

// Columns x y1 y2 y3 v1 v2 v3 sum avg diff vsum vavg vdiff of profiles.txt.
std::vector<std::vector<float>> read_profiles() {
  // A missing file leaves all thirteen columns empty rather than ending the test: ASSERT_ macros
  // return without a value, so a function returning a vector can only use EXPECT_. The size
  // assertion in the first test is what stops it from indexing empty columns.
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/profiles.txt");
  EXPECT_TRUE(in) << "profiles.txt";
  std::vector<std::vector<float>> col(13);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::string v;
    // Tokens are dealt to the columns in file order, so a data line must hold exactly thirteen of
    // them, and a new column needs both the count and the order above changed.
    for (auto& c : col) {
      s >> v;
      // strtof rounds the decimal text once, straight to float. Reading a double and narrowing it
      // could round twice and miss the expected value by one step, which the exact comparisons
      // would report.
      c.push_back(std::strtof(v.c_str(), nullptr));
    }
  }
  return col;
}

// Expects an empty list, so that the profiles land in slots 1, 2 and 3, the numbers the tests pass
// to the commands. All three take column 0 as X, which makes their grids equal; columns 4 to 6 go
// in as variances.
void load_three(const std::vector<std::vector<float>>& c) {
  add_profile("one.dat", "DATA", c[0], c[1], c[4]);
  add_profile("two.dat", "DATA", c[0], c[2], c[5]);
  add_profile("three.dat", "DATA", c[0], c[3], c[6]);
}

TEST_F(Commands, SumAverageAndDifferenceEqualNumpyExactly) {
  const auto c = read_profiles();
  // Guards the column indexing that follows, and pins the 50 points that other tests write out as
  // a literal length.
  ASSERT_EQ(c[0].size(), 50u);
  load_three(c);
  bool error = false;
  std::string message;
  // The first argument chooses the operation, 0 for the sum and 1 for the average; the list holds
  // slot numbers counted from 1.
  po::Sum_Average_Selected(0, {1, 2, 3}, error, message);
  ASSERT_FALSE(error) << message;
  po::Sum_Average_Selected(1, {1, 2, 3}, error, message);
  ASSERT_FALSE(error) << message;
  po::Difference_Of(1, 2, error, message);
  ASSERT_FALSE(error) << message;
  // Every accepted command appends one profile, so the sum, average and difference sit in slots 4,
  // 5 and 6 in the order of the calls. The rows below rely on that order.
  ASSERT_EQ(ps::nperfiles, 6);
  struct Row {
    int slot;
    // Column numbers in profiles.txt, not slots: the sum in slot 4 is checked against column 7 for
    // its intensities and column 10 for its variances.
    int y, var;
    const char* type;
    const char* name;
    std::string title;
  };
  const Row rows[] = {{4, 7, 10, "SUMM", "<summation>", "Summation of profiles "},
                      {5, 8, 11, "AVER", "<Average>", "Average of profiles "},
                      {6, 9, 12, "DIFF", "<difference>", "Difference of profiles: one.dat - two.dat"}};
  for (const Row& r : rows) {
    const auto& p = ps::Profile_Pattern(r.slot);
    // Vector equality compares float by float with no tolerance, so a change in the order of
    // additions, or in the precision of the running total, can fail here even when the result is
    // numerically close.
    EXPECT_EQ(p.y, c[static_cast<std::size_t>(r.y)]) << r.type;
    EXPECT_EQ(p.sigma, c[static_cast<std::size_t>(r.var)]) << r.type;
    EXPECT_TRUE(p.has_sigma && p.sigma_is_variance);
    EXPECT_EQ(p.x, c[0]);
    // The range must come from the new intensities, not be carried over from one of the operands.
    EXPECT_EQ(p.ymin, *std::min_element(p.y.begin(), p.y.end()));
    EXPECT_EQ(p.ymax, *std::max_element(p.y.begin(), p.y.end()));
    EXPECT_EQ(std::string(ps::Profile_Info(r.slot).origin.trimmed()), r.type);
    EXPECT_EQ(std::string(ps::Profile_Info(r.slot).profile_file.trimmed()), r.name);
    // The sum and average titles end in a blank, which the trimmed title loses; the expected text
    // is trimmed the same way before the two are compared.
    EXPECT_EQ(std::string(p.title.trimmed()), std::string(qv::runtime::Trim_Right(r.title)));
  }
  // A perturbed reference fails.
  auto wrong = c[7];
  // Moves one of the 50 points by a single float step, the smallest change possible, to show that
  // the comparison above would notice it.
  wrong[20] = std::nextafter(wrong[20], 1e30f);
  EXPECT_NE(ps::Profile_Pattern(4).y, wrong);
}

TEST_F(Commands, VariancesOnlyWhenEveryProfileCarriesThem) {
  const auto c = read_profiles();
  load_three(c);
  ps::Profile_Pattern(2).sigma.clear();
  // The flag and the vector are changed together, so slot 2 consistently carries no variances
  // while slots 1 and 3 keep theirs.
  ps::Profile_Pattern(2).has_sigma = false;
  bool error = false;
  std::string message;
  po::Sum_Average_Selected(0, {1, 2}, error, message);
  po::Difference_Of(3, 2, error, message);
  po::Difference_Of(1, 3, error, message);
  // Stands in for checking the error after each of the three calls: one refusal would leave fewer
  // than six profiles. Slot 4 is 1 + 2, slot 5 is 3 - 2 and slot 6 is 1 - 3, so only slot 6 has
  // variances on both sides.
  ASSERT_EQ(ps::nperfiles, 6);
  EXPECT_FALSE(ps::Profile_Pattern(4).has_sigma);
  EXPECT_TRUE(ps::Profile_Pattern(4).sigma.empty());
  EXPECT_FALSE(ps::Profile_Pattern(5).has_sigma);
  ASSERT_TRUE(ps::Profile_Pattern(6).has_sigma);
  // Variances add even though the intensities are subtracted.
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(6).sigma[0], c[4][0] + c[6][0]);
  // Standard deviations (as the calculated-profile reader keeps them) are
  // squared before they are combined.
  ps::Profile_Pattern(3).sigma = std::vector<float>(50, 2.0f);
  // With the flag off, the 2.0 stored at each point is a standard deviation and counts as a
  // variance of 4.
  ps::Profile_Pattern(3).sigma_is_variance = false;
  po::Sum_Average_Selected(1, {1, 3}, error, message);
  // The average of two profiles divides the summed variance by 2 squared. If column 4 held 8, the
  // result would be (8 + 4) / 4 = 3; adding the 2.0 without squaring it would give 2.5.
  EXPECT_FLOAT_EQ(ps::Profile_Pattern(7).sigma[5], (c[4][5] + 4.0f) / 4.0f);
}

TEST_F(Commands, TwoCopiesAverageToTheProfileItself) {
  const auto c = read_profiles();
  add_profile("one.dat", "DATA", c[0], c[1], c[4]);
  add_profile("copy.dat", "DATA", c[0], c[1], c[4]);
  bool error = false;
  std::string message;
  po::Sum_Average_Selected(1, {1, 2}, error, message);
  ASSERT_FALSE(error);
  // Exact equality is fair here: doubling a float and halving it again loses nothing short of
  // overflow, so any difference would come from the command and not from rounding.
  EXPECT_EQ(ps::Profile_Pattern(3).y, c[1]);
  EXPECT_EQ(ps::Profile_Pattern(3).ymin, *std::min_element(c[1].begin(), c[1].end()));
  // A difference of a profile with itself: zeros.
  po::Difference_Of(1, 1, error, message);
  // Subtracting a finite value from itself gives exactly zero. Naming the same slot twice is
  // therefore a valid request, and the range collapses to 0 at both ends.
  EXPECT_EQ(ps::Profile_Pattern(4).y, std::vector<float>(50, 0.0f));
  EXPECT_EQ(ps::Profile_Pattern(4).ymin, 0.0f);
  EXPECT_EQ(ps::Profile_Pattern(4).ymax, 0.0f);
  EXPECT_EQ(std::string(ps::Profile_Pattern(4).title.trimmed()), "Difference of profiles: one.dat - one.dat");
}

// Intensities of mixed sizes and signs, so that adding them in another
// order gives another float sum.
std::vector<float> mixed_values(std::mt19937& rng, std::size_t n) {
  std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
  // Magnitudes run from 1/16 to just under 2^25, while a float carries 24 significant bits. Small
  // terms are rounded away beside large ones: 2^24 + 1/16 stays 2^24, so when a large value
  // cancels matters to the total.
  std::uniform_int_distribution<int> exponent(-4, 24), sign(0, 1);
  std::vector<float> y(n);
  // The standard fixes the generator's sequence but not how the distributions use it, so the
  // values may differ between libraries. The tests therefore work out their expected sums from the
  // stored profiles instead of writing them down.
  for (float& v : y) v = (sign(rng) ? -1.0f : 1.0f) * std::ldexp(mantissa(rng), exponent(rng));
  return y;
}

// The point-by-point sums of the intensities (or the variances) of the
// slots in `order`, added one profile after another as the command
// prescribes; a profile shorter than the first adds to its own points only.
std::vector<float> added_in_order(const std::vector<int>& order, bool variances) {
  // Gives the number that enters the sum at a point. A standard deviation is squared here one
  // point at a time, so slots of both kinds can be mixed in one selection.
  const auto value = [variances](const ps::Diffraction_Pattern_Type& p, std::size_t i) {
    if (!variances) return p.y[i];
    return p.sigma_is_variance ? p.sigma[i] : p.sigma[i] * p.sigma[i];
  };
  // read() gives constant access. Calling the list with a slot number hands out a profile that can
  // be written, and some tests below depend on the list still knowing which grids are equal.
  const auto& first = ps::Profile_Pattern.read(order[0]);
  // The first slot in the order fixes the length of the result, which is why reordering a
  // selection may change more than the rounding.
  std::vector<float> s(first.y.size());
  for (std::size_t i = 0; i < s.size(); ++i) s[i] = value(first, i);
  for (std::size_t j = 1; j < order.size(); ++j) {
    const auto& q = ps::Profile_Pattern.read(order[j]);
    // The limit comes from the intensities even when variances are summed: a profile with 32
    // intensities and 37 variances adds 32 of either. The total stays a float at each step, since
    // accumulating in double would round differently.
    for (std::size_t i = 0; i < std::min(s.size(), q.y.size()); ++i) s[i] = s[i] + value(q, i);
  }
  return s;
}

TEST_F(Commands, ManyProfilesAddInTheOrderOfTheSelection) {
  // 2 to 11 profiles of 37 points: every way the profiles after the first
  // split into fours and a remainder, with one profile (slot 6) shorter
  // and one (slot 4) keeping standard deviations.
  std::mt19937 rng(125);
  // 37 is not a multiple of 4 or 8, so a loop taking several points at a time has some left over
  // at the end.
  const std::size_t n = 37;
  // Slot 6 gets 32 intensities but the full grid of 37 X values, so it passes the grid comparison
  // and is short only when adding.
  for (int k = 1; k <= 11; ++k)
    add_profile("p.dat", "DATA", grid(static_cast<int>(n)), mixed_values(rng, k == 6 ? n - 5 : n), mixed_values(rng, n));
  ps::Profile_Pattern(4).sigma_is_variance = false;  // standard deviations
  // With m profiles, m - 1 follow the first: m = 5 gives one full four, m = 8 a four and three
  // more, m = 11 two fours and two more.
  for (int m = 2; m <= 11; ++m) {
    std::vector<int> selection;
    for (int k = 1; k <= m; ++k) selection.push_back(k);
    // Both references are taken before the command runs, so they rest on the input slots alone.
    const auto want_y = added_in_order(selection, false);
    const auto want_var = added_in_order(selection, true);
    bool error = true;
    std::string message;
    po::Sum_Average_Selected(0, selection, error, message);
    ASSERT_FALSE(error) << m << ": " << message;
    const auto& p = ps::Profile_Pattern(ps::nperfiles);
    EXPECT_EQ(p.y, want_y) << m << " profiles";
    EXPECT_EQ(p.sigma, want_var) << m << " profiles";
    // Drops the result just appended. The next round writes slot 12 again, and the inputs in slots
    // 1 to 11 stay untouched.
    ps::nperfiles = 11;
  }
  // The data tell the orders apart: the selection reversed sums otherwise.
  EXPECT_NE(added_in_order({1, 2, 3, 4, 5, 6, 7, 8, 9}, false), added_in_order({1, 9, 8, 7, 6, 5, 4, 3, 2}, false));
}

TEST_F(Commands, LongProfilesAddInOrderAcrossBlocksOfPoints) {
  // 40000 points: seven profiles, one (slot 5) ending halfway. Then a grid
  // point moved near the end, or just past where the short profile's
  // intensities end, refuses the sum.
  std::mt19937 rng(4021);
  const int n = 40000;
  // Slot 5 has 20001 intensities, indices 0 to 20000, on a full grid of 40000. Point 20001 is thus
  // the first one it has no intensity for.
  for (int k = 1; k <= 7; ++k)
    add_profile("long.dat", "DATA", grid(n), mixed_values(rng, k == 5 ? 20001 : n));
  const std::vector<int> selection = {1, 2, 3, 4, 5, 6, 7};
  bool error = true;
  std::string message;
  po::Sum_Average_Selected(0, selection, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(8).y, added_in_order(selection, false));
  // The last pair moves X in slot 5 itself, at a point where that profile has no intensity: the
  // whole grid must be compared, not just the stretch that gets added.
  for (const auto& [slot, point] : {std::pair{7, n - 2}, std::pair{3, 20001}, std::pair{5, 39999}}) {
    // Removes the result of the accepted sum, so that an unchanged count of 7 afterwards shows
    // nothing was appended.
    ps::nperfiles = 7;
    auto& x = ps::Profile_Pattern(slot).x[static_cast<std::size_t>(point)];
    const float kept = x;
    x = x + 1.0f;
    po::Sum_Average_Selected(0, selection, error, message);
    EXPECT_TRUE(error) << "slot " << slot << " point " << point;
    EXPECT_EQ(ps::nperfiles, 7);
    // Puts the point back through the same reference, so each pair is tried with a single point
    // out of place.
    x = kept;
  }
}

TEST_F(Commands, AGridDifferenceAnywhereRefusesTheSum) {
  // Nine profiles: the eight after the first go in two fours. A point moved
  // in any of them, at the first or the last point, refuses; -0 equals 0.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const int n = 13;
  // Slots 2 and 5 open and close the first four, slots 6 and 9 the second. The NaN in slot 1
  // spoils the grid the others are compared with, and the last row writes 10.0 to a first point as
  // the case that must be accepted.
  struct Row {
    int slot, point;
    float x;
    bool refused;
  } const rows[] = {
      {2, 0, 10.01f, true}, {5, 12, 10.61f, true}, {6, 0, nan, true}, {9, 12, 10.59f, true},
      {9, 6, nan, true},    {1, 3, nan, true},     {7, 0, 10.0f, false},
  };
  for (const Row& r : rows) {
    // Starts each row from a fresh list. Otherwise the point moved by one row would still refuse
    // the next, and the accepted row could not succeed.
    ps::nperfiles = 0;
    for (int k = 1; k <= 9; ++k) add_profile("p.dat", "DATA", grid(n), std::vector<float>(n, 1.0f));
    ps::Profile_Pattern(r.slot).x[static_cast<std::size_t>(r.point)] = r.x;
    bool error = false;
    std::string message;
    po::Sum_Average_Selected(0, {1, 2, 3, 4, 5, 6, 7, 8, 9}, error, message);
    EXPECT_EQ(error, r.refused) << "slot " << r.slot << " point " << r.point;
    EXPECT_EQ(ps::nperfiles, r.refused ? 9 : 10) << "slot " << r.slot;
    if (r.refused) {
      EXPECT_EQ(message, "ERROR: The points of selected profiles are at different positions ");
    }
  }
  // Signed zeros on the grid compare equal.
  ps::nperfiles = 0;
  for (int k = 1; k <= 6; ++k) add_profile("z.dat", "DATA", {0.0f, 1.0f}, {1.0f, 2.0f});
  // The two zeros differ in their sign bit yet compare equal as floats. Comparing the grids as raw
  // bytes would refuse this sum.
  ps::Profile_Pattern(4).x[0] = -0.0f;
  bool error = true;
  std::string message;
  po::Sum_Average_Selected(0, {1, 2, 3, 4, 5, 6}, error, message);
  EXPECT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern(7).y, (std::vector<float>{6.0f, 12.0f}));
}

// Tests match the whole text, the trailing blank included, so this constant and the command's
// message have to change together.
constexpr const char* Sum_Grid_Message = "ERROR: The points of selected profiles are at different positions ";
constexpr const char* Difference_Grid_Message = "X arrays of each profiles are diferents";

TEST_F(Commands, GridsFoundEqualAreAddedWithoutReadingThemAgain) {
  // Six profiles of 70 points, slot 4 with fewer intensities: the first sum
  // compares the grids, the second knows them equal and only adds (the
  // short profile through the loop of the ends). Both equal the sums in
  // order, and so does a sum that takes the first sum's result.
  std::mt19937 rng(7);
  const std::size_t n = 70;
  for (int k = 1; k <= 6; ++k) add_profile("p.dat", "DATA", grid(static_cast<int>(n)), mixed_values(rng, k == 4 ? 61 : n));
  const std::vector<int> selection = {1, 2, 3, 4, 5, 6};
  const auto want_y = added_in_order(selection, false);
  // Nothing is known before the first sum, although all six grids were built alike: equality is
  // established by comparing, not assumed when a profile is added.
  for (int k = 2; k <= 6; ++k) EXPECT_FALSE(ps::Profile_Pattern.grids_known_equal(1, k));
  for (int call = 1; call <= 2; ++call) {
    // Drops the previous call's result so that both calls write slot 7 from the same six inputs.
    ps::nperfiles = 6;
    bool error = true;
    std::string message;
    po::Sum_Average_Selected(0, selection, error, message);
    ASSERT_FALSE(error) << message;
    // Uses read() because Profile_Pattern(7) would hand out a writable profile, and the list
    // cannot see what is then done to it. The loop below asks about slot 7 as well.
    EXPECT_EQ(ps::Profile_Pattern.read(7).y, want_y) << "call " << call;
    for (int k = 2; k <= 7; ++k) EXPECT_TRUE(ps::Profile_Pattern.grids_known_equal(1, k)) << "call " << call;
    // What the program does between two sums reads the list without
    // forgetting the grids: the plot remade and drawn.
    qv::plot_engine::Plot_ReMake();
    qv::plot_engine::Plot_Redraw();
  }
  for (int k = 2; k <= 7; ++k) EXPECT_TRUE(ps::Profile_Pattern.grids_known_equal(1, k)) << "after the redraw";
  // Here the earlier result comes first and sets the length and the starting values. The reference
  // is computed before the call, which appends its own result as slot 8.
  const auto with_result = added_in_order({7, 2, 1}, false);
  bool error = true;
  std::string message;
  po::Sum_Average_Selected(0, {7, 2, 1}, error, message);
  ASSERT_FALSE(error) << message;
  EXPECT_EQ(ps::Profile_Pattern.read(8).y, with_result);
}

TEST_F(Commands, AGridWrittenAfterAnEqualSumRefusesTheNextOne) {
  // Slots 1 to 4 on one grid, slot 5 on another of the same length. The sum
  // of 1..4 and the difference 1 - 3 find the grids equal; then each kind
  // of writer moves slot 3's grid, and both commands refuse.
  using Writer = void (*)();
  struct Row {
    const char* writer;
    Writer write;
  } const rows[] = {
      {"a point through the list", [] { ps::Profile_Pattern(3).x[7] += 0.01f; }},
      {"the pattern replaced, as the readers load one",
       [] {
         // Slot 5 is copied to a local first, so the read is finished before slot 3 is opened for
         // writing.
         const ps::Diffraction_Pattern_Type other = ps::Profile_Pattern.read(5);
         ps::Profile_Pattern(3) = other;
       }},
      {"the grid's X shift", [] { po::Shift_Multiply_Profile(3, 0.5f, 1.0f); }},
      {"the offset command",
       [] {
         std::string message;
         EXPECT_TRUE(po::Offset_Selected({0, 0, 1}, 0.25f, 0.0f, message)) << message;  // slot 3 chosen
       }},
      {"sorting, which brings slot 5's profile to slot 3",
       [] {
         // Ascending keys 1 2 5 4 3 give the slot order 1 2 5 4 3: slot 5 has key 3 and arrives
         // third, while the former slot 3 has key 5 and goes last. No X value is edited, yet what
         // was known about slot 3 no longer holds.
         std::vector<float> key = {1, 2, 5, 4, 3};
         ps::Sort_Profile_List(1, key);
       }},
  };
  for (const Row& r : rows) {
    ps::nperfiles = 0;
    for (int k = 1; k <= 4; ++k) add_profile("p.dat", "DATA", grid(20), std::vector<float>(20, 1.0f));
    // Same number of points, different start. The refusal must therefore come from comparing the
    // points, since the lengths agree.
    add_profile("other.dat", "DATA", grid(20, 11.0f), std::vector<float>(20, 1.0f));
    bool error = true;
    std::string message;
    po::Sum_Average_Selected(0, {1, 2, 3, 4}, error, message);
    ASSERT_FALSE(error) << r.writer << ": " << message;
    po::Difference_Of(1, 3, error, message);
    ASSERT_FALSE(error) << r.writer << ": " << message;
    // Discards the accepted sum and difference in slots 6 and 7. The five inputs remain, now with
    // grids already found equal, which is the state the writer has to invalidate.
    ps::nperfiles = 5;
    r.write();
    po::Sum_Average_Selected(0, {1, 2, 3, 4}, error, message);
    // Were the earlier finding kept after the write, the sum would add without comparing and error
    // would stay false.
    EXPECT_TRUE(error) << r.writer;
    EXPECT_EQ(message, Sum_Grid_Message) << r.writer;
    // The refused sum left error true; clearing it makes the next check depend on the difference
    // alone.
    error = false;
    po::Difference_Of(1, 3, error, message);
    EXPECT_TRUE(error) << r.writer;
    EXPECT_EQ(message, Difference_Grid_Message) << r.writer;
    EXPECT_EQ(ps::nperfiles, 5) << r.writer;
  }
}

TEST_F(Commands, TheResultsAndCopiesKeepTheirGridsUntilWritten) {
  // The sum's and the difference's new profiles carry their first grid:
  // summed with it they are taken; a point of theirs written, refused.
  add_profile("a.dat", "DATA", grid(12), std::vector<float>(12, 1.0f));
  add_profile("b.dat", "DATA", grid(12), std::vector<float>(12, 2.0f));
  bool error = true;
  std::string message;
  po::Sum_Average_Selected(0, {1, 2}, error, message);  // slot 3
  ASSERT_FALSE(error) << message;
  po::Difference_Of(2, 1, error, message);  // slot 4
  ASSERT_FALSE(error) << message;
  po::Sum_Average_Selected(0, {1, 3, 4}, error, message);  // slot 5
  ASSERT_FALSE(error) << message;
  // Slot 3 is 1 + 2 = 3 and slot 4 is 2 - 1 = 1, so slots 1, 3 and 4 add up to 5 at every point.
  EXPECT_EQ(ps::Profile_Pattern.read(5).y, std::vector<float>(12, 5.0f));
  ps::nperfiles = 4;
  for (const int k : {3, 4}) {
    ps::Profile_Pattern(k).x[11] = -1.0f;
    po::Sum_Average_Selected(0, {1, k}, error, message);
    EXPECT_TRUE(error) << "slot " << k;
    EXPECT_EQ(message, Sum_Grid_Message) << "slot " << k;
    // The sum above compares slot k with slot 1 and this difference compares it with slot 2, so a
    // write has to cancel what was known about both partners.
    po::Difference_Of(k, 2, error, message);
    EXPECT_TRUE(error) << "slot " << k;
    EXPECT_EQ(message, Difference_Grid_Message) << "slot " << k;
  }
  // A grid holding a NaN is never equal, not even to its own copy, on any
  // call.
  ps::nperfiles = 0;
  auto with_nan = grid(12);
  // NaN is unequal to itself, so a point-by-point comparison fails even between identical copies.
  // Any shortcut that treats a copied grid as equal must leave such grids out.
  with_nan[5] = std::numeric_limits<float>::quiet_NaN();
  add_profile("nan.dat", "DATA", with_nan, std::vector<float>(12, 1.0f));
  const int copy = po::Append_Copy_Of(1);
  // The second round checks that the first one did not record the pair as equal. The two commands
  // word their refusals differently, so a message left over from the previous call would not pass.
  for (int call = 1; call <= 2; ++call) {
    po::Sum_Average_Selected(0, {1, copy}, error, message);
    EXPECT_EQ(message, Sum_Grid_Message) << "call " << call;
    po::Difference_Of(copy, 1, error, message);
    EXPECT_EQ(message, Difference_Grid_Message) << "call " << call;
  }
  EXPECT_EQ(ps::nperfiles, 2);
}

TEST(YRange, TheFirstExtremeMetBitForBit) {
  // Against one running minimum and maximum: signed zeros (the first met is
  // kept), NaN skipped, infinities, every length around the eight lanes.
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // An empty or all-NaN input leaves the starting values, so ymin is the largest float and ymax
  // its negative. With -0 met before 0, the minimum stays -0; in the fourth case 0 comes first and
  // is kept over the later -0. Lengths are 0, 3, 9, 9, 16, 10 and 17.
  const std::vector<std::vector<float>> cases = {
      {},
      {nan, nan, nan},
      {-0.0f, 0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f},
      {3.0f, 2.0f, 1.0f, 0.0f, 5.0f, 6.0f, 7.0f, 8.0f, -0.0f},
      {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -0.0f, 1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f},
      {-1.0f, -2.0f, -0.0f, -3.0f, 0.0f, -4.0f, -5.0f, -6.0f, -7.0f, -8.0f},
      {nan, 1.0f, -inf, 2.0f, nan, inf, 0.5f, 0.25f, 9.0f, nan, -9.0f, 3.4028235e38f, 7.0f, 8.0f, 6.0f, 5.0f, 4.0f},
  };
  // Ordinary equality cannot tell 0 from -0, which is the very difference these cases look for, so
  // the bit patterns are compared.
  const auto bits = [](float v) { return std::bit_cast<std::uint32_t>(v); };
  for (const auto& y : cases) {
    float lo = 3.4028235e38f, hi = -3.4028235e38f;
    for (const float v : y) {
      // The strict comparison keeps the first of two equal values, and it is false for NaN, which
      // therefore never becomes an extreme. Using <= here would keep the last zero met instead.
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    ps::Diffraction_Pattern_Type p;
    p.y = y;
    po::Set_Y_Range(p);
    EXPECT_EQ(bits(p.ymin), bits(lo)) << y.size() << " points";
    EXPECT_EQ(bits(p.ymax), bits(hi)) << y.size() << " points";
  }
}

TEST_F(Commands, EveryRefusalLeavesTheListAlone) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  add_profile("a.dat", "DATA", grid(10), std::vector<float>(10, 1.0f));
  add_profile("b.dat", "DATA", grid(10), std::vector<float>(10, 2.0f));
  add_profile("short.dat", "DATA", grid(9), std::vector<float>(9, 3.0f));
  auto shifted = grid(10);
  // One float step at the last point only: the grids must match exactly, and the comparison must
  // run to the end.
  shifted[9] = std::nextafter(shifted[9], 100.0f);
  add_profile("shifted.dat", "DATA", shifted, std::vector<float>(10, 4.0f));
  auto with_nan = grid(10);
  with_nan[3] = nan;
  add_profile("nan.dat", "DATA", with_nan, std::vector<float>(10, 5.0f));
  add_profile("calc.prf", "PRF", grid(10), std::vector<float>(10, 6.0f));
  add_profile("list.int", "MONO", grid(10), std::vector<float>(10, 7.0f));
  struct Sum_Row {
    std::vector<int> selection;
    const char* message;
  };
  // Unequal lengths are refused in either order. The pair {5, 5} has matching lengths and is the
  // same slot twice, so its refusal can only come from the NaN in its grid.
  const Sum_Row sums[] = {
      {{}, "ERROR: No profile selected to make sum/average"},
      {{2}, "ERROR: Only one profile selected to make sum/average"},
      {{1, 3}, "ERROR: The X step size of selected profiles are not equal"},
      {{3, 1}, "ERROR: The X step size of selected profiles are not equal"},
      {{1, 4}, "ERROR: The points of selected profiles are at different positions "},
      {{5, 5}, "ERROR: The points of selected profiles are at different positions "},
      {{4, 2}, "ERROR: The points of selected profiles are at different positions "},
  };
  for (const auto& r : sums) {
    bool error = false;
    std::string message;
    po::Sum_Average_Selected(0, r.selection, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, r.message);
  }
  struct Difference_Row {
    int a, b;
    const char* message;
  };
  // The type is checked before the size: slots 7 and 3 have 10 and 9 points, yet the message is
  // the one about PRF files, which a MONO profile receives as well.
  const Difference_Row differences[] = {
      {6, 1, "Difference operation in PRF file is not permitted"},
      {1, 7, "Difference operation in PRF file is not permitted"},
      {7, 3, "Difference operation in PRF file is not permitted"},
      {1, 3, "Size of selected profiles must be the same"},
      {1, 4, "X arrays of each profiles are diferents"},
      {5, 5, "X arrays of each profiles are diferents"},
  };
  for (const auto& r : differences) {
    bool error = false;
    std::string message;
    po::Difference_Of(r.a, r.b, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, r.message) << r.a << " - " << r.b;
  }
  // None of the thirteen refused calls added a profile.
  EXPECT_EQ(ps::nperfiles, 7);
  // Non-finite intensities pass through: only their own points change.
  ps::Profile_Pattern(2).y[4] = std::numeric_limits<float>::infinity();
  bool error = true;
  std::string message;
  po::Sum_Average_Selected(0, {1, 2}, error, message);
  ASSERT_FALSE(error);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(std::isfinite(ps::Profile_Pattern(8).y[static_cast<std::size_t>(i)]), i != 4);
  // The finite points are 1 + 2 = 3, and the infinity at point 4 does not disturb the minimum.
  EXPECT_EQ(ps::Profile_Pattern(8).ymin, 3.0f);
}

TEST_F(Commands, AFullListIsRefusedBeforeTheDialogs) {
  for (int k = 1; k <= ps::Max_Profiles; ++k) add_profile("p.dat", "DATA", grid(4), std::vector<float>(4, 1.0f));
  for (int mode : {0, 1}) {
    bool error = false;
    std::string message;
    // No script is prepared for dialogs 141 and 139, because the full list has to be noticed
    // before either one opens.
    po::Sum_Average_Profiles(mode, error, message);
    EXPECT_TRUE(error);
    EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  }
  bool error = false;
  std::string message;
  po::Difference_Profiles(error, message);
  EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  // The command behind the dialog makes the same check itself, so a direct caller cannot go past
  // Max_Profiles either.
  po::Sum_Average_Selected(0, {1, 2}, error, message);
  EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  EXPECT_EQ(ps::nperfiles, ps::Max_Profiles);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, SumDialogGridSelectionAndItsMessages) {
  add_profile("first.dat", "DATA", grid(6), {1, 2, 3, 4, 5, 6});
  add_profile("calc.prf", "PRF", grid(6), std::vector<float>(6, 9.0f));
  add_profile("second.dat", "RAW", grid(6), {10, 20, 30, 40, 50, 60});
  add_profile("list.int", "MONO", grid(6), std::vector<float>(6, 9.0f));
  // An empty list: nothing is shown.
  {
    // Only the count is set to 0; the profiles stay in their slots and come back when it is
    // restored.
    const int n = ps::nperfiles;
    ps::nperfiles = 0;
    bool error = false;
    std::string message;
    po::Sum_Average_Profiles(0, error, message);
    po::Difference_Profiles(error, message);
    EXPECT_EQ(message, "Cancelled");
    ps::nperfiles = n;
  }
  // The script is queued first and played while the command below runs. A cell is given by column
  // and then row: column 4 holds the ticks, rows 2 and 4 are the PRF and MONO profiles, and button
  // 1332 ticks just the rows that are not read-only.
  h.script()
      .expect_shown(141)
      .expect_text(141, 1338, "Average of profiles")
      .expect_rows(141, 1331, 4)
      .expect_cell(141, 1331, 1, 3, "second.dat")
      .expect_cell(141, 1331, 2, 2, "PRF")
      .expect_cell(141, 1331, 3, 1, "6")
      .expect_cell_state(141, 1331, 4, 2, "readonly")
      .expect_cell_state(141, 1331, 4, 4, "readonly")
      .press(141, 1332)
      .expect_cell(141, 1331, 4, 1, "1")
      .expect_cell(141, 1331, 4, 2, "0")
      .expect_cell(141, 1331, 4, 3, "1")
      .expect_cell(141, 1331, 4, 4, "0")
      .press(141, 1);
  bool error = true;
  std::string message;
  po::Sum_Average_Profiles(1, error, message);
  ASSERT_FALSE(error) << message;
  ASSERT_EQ(ps::nperfiles, 5);
  // Only slots 1 and 3 enter: (1 + 10) / 2 = 5.5 up to (6 + 60) / 2 = 33. Either of the other
  // profiles, all 9s, would change every value.
  EXPECT_EQ(ps::Profile_Pattern(5).y, (std::vector<float>{5.5f, 11, 16.5f, 22, 27.5f, 33}));

  // Button 1333 clears the ticks set by 1332, so accepting the dialog reaches the refusal for an
  // empty selection.
  h.script().expect_shown(141).expect_text(141, 1338, "Sum of profiles").press(141, 1332).press(141, 1333).press(141, 1);
  po::Sum_Average_Profiles(0, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "ERROR: No profile selected to make sum/average");
  h.script().expect_shown(141).check_cell(141, 1331, 4, 3, true).check_cell(141, 1331, 4, 1, true).press(141, 1);
  po::Sum_Average_Profiles(0, error, message);
  ASSERT_FALSE(error);
  // Slots 1 and 3 again, 1 + 10 = 11 at the first point; slot 5, the average made before, is not
  // ticked and does not count.
  EXPECT_EQ(ps::Profile_Pattern(6).y, (std::vector<float>{11, 22, 33, 44, 55, 66}));
  EXPECT_EQ(std::string(ps::Profile_Info(6).profile_file.trimmed()), "<summation>");
  h.script().expect_shown(141).press(141, 2);
  po::Sum_Average_Profiles(0, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_EQ(ps::nperfiles, 6);
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Commands, DifferenceDialogItemsAndChoice) {
  for (int k = 1; k <= 11; ++k) add_profile("p" + std::to_string(k) + ".dat", "DATA", grid(3), std::vector<float>(3, static_cast<float>(k)));
  add_profile("abcdefghijklmnopqrstuvwxyz", "DATA", grid(3), {1, 2, 3});
  // The number is right-aligned in five places and the name is cut to 13 characters, so this
  // 26-letter name stops at m.
  EXPECT_EQ(po::Difference_List_Item(12), "   12. abcdefghijklm");
  EXPECT_EQ(po::Difference_List_Item(3), "    3. p3.dat");
  h.script()
      .expect_shown(139)
      .expect_option(139, 1226, {1})
      .expect_option(139, 1227, {1})
      .choose_option(139, 1226, 12)
      .choose_option(139, 1227, 2)
      .press(139, 1);
  bool error = true;
  std::string message;
  po::Difference_Profiles(error, message);
  ASSERT_FALSE(error) << message;
  ASSERT_EQ(ps::nperfiles, 13);
  // Slot 12 holds 1 2 3 and slot 2 holds 2 at every point. The signs show that the choice in 1226
  // is the one subtracted from.
  EXPECT_EQ(ps::Profile_Pattern(13).y, (std::vector<float>{-1, 0, 1}));
  // The title takes the full file name, not the shortened text of the list item.
  EXPECT_EQ(std::string(ps::Profile_Pattern(13).title.trimmed()),
            "Difference of profiles: abcdefghijklmnopqrstuvwxyz - p2.dat");
  h.script().expect_shown(139).press(139, 2);
  po::Difference_Profiles(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
