// The files written from a profile and from the background points: the
// free-format resampling against scipy's spline, the decimals of its field,
// the XYDATA points against numpy, the files read back by the pattern
// module, and the writes that fail after the file was opened.
#include "plotter/datafiles/export_files.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "datafiles_fixture.h"
#include "library/diffraction_patterns/pattern_file.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/point_tables.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;
namespace dp = qv::diffraction_patterns;

// Builds a pattern from parallel x and y, which must be equally long and not empty, since the
// limits are dereferenced straight from min_element and max_element. The limits come from the
// data, so x need not be sorted. Sigma is filled with y, so each point carries its own count
// there.
ps::Diffraction_Pattern_Type profile(const std::vector<float>& x, const std::vector<float>& y) {
  ps::Diffraction_Pattern_Type p;
  p.title = "export test";
  p.scat_var = "2theta";
  p.x = x;
  p.y = y;
  p.sigma = y;
  p.has_x = p.has_y = p.has_sigma = true;
  p.npts = static_cast<int>(x.size());
  p.xmin = *std::min_element(x.begin(), x.end());
  p.xmax = *std::max_element(x.begin(), x.end());
  return p;
}

ps::Diffraction_Pattern_Type spline_profile() {
  std::ifstream in(std::string(QV_DATA_DIR) + "/spline_profile.txt");
  std::vector<float> x, y;
  float a = 0, b = 0;
  // Reading ends at the first pair that does not parse, so any text in the file would cut the
  // profile short at that place.
  while (in >> a >> b) {
    x.push_back(a);
    y.push_back(b);
  }
  return profile(x, y);
}

// Flattens the lines from index "from" on into one list. Each line is read until a token fails to
// parse as a number, and the numbers must be set apart by blanks: two neighbouring fields filled
// to their full width would run together.
std::vector<double> numbers(const std::vector<std::string>& lines, std::size_t from) {
  std::vector<double> v;
  for (std::size_t i = from; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    double d = 0;
    while (s >> d) v.push_back(d);
  }
  return v;
}

// Values farther than 1e-4 of the largest from the reference.
int spline_mismatches(const std::vector<double>& got, const std::vector<double>& want, double perturb) {
  // The tolerance is absolute and shared by the whole curve: with a largest value of 1000 each
  // point may be off by 0.1, however small the point itself is.
  const double largest = *std::max_element(want.begin(), want.end());
  int bad = 0;
  // The condition is a negated "<=" so that a NaN counts as a mismatch; a plain ">" would let it
  // through. got is indexed by the size of want, so the caller has to check first that the sizes
  // agree.
  for (std::size_t i = 0; i < want.size(); ++i)
    if (!(std::fabs(got[i] - want[i] * (1 + perturb)) <= 1e-4 * largest)) ++bad;
  return bad;
}

TEST(FreeFormat, ResampledLikeScipysSpline) {
  const auto p = spline_profile();
  std::vector<std::string> lines;
  std::string message;
  ASSERT_TRUE(df::Free_Format_Lines(p, lines, message)) << message;
  std::ifstream in(std::string(QV_DATA_DIR) + "/spline_reference.txt");
  std::vector<double> want;
  for (double d = 0; in >> d;) want.push_back(d);
  const auto got = numbers(lines, 1);
  ASSERT_EQ(got.size(), want.size());
  ASSERT_EQ(want.size(), 60u);
  EXPECT_EQ(spline_mismatches(got, want, 0), 0);
  // At the largest value the shift is 1e-3 of it, ten times the tolerance, so at least that point
  // must be counted.
  EXPECT_GT(spline_mismatches(got, want, 1e-3), 0);  // the comparison sees a reference moved by 1e-3
  // 60 values: six lines of ten.
  EXPECT_EQ(lines.size(), 7u);
}

TEST(FreeFormat, GridLayoutAndDecimals) {
  std::vector<std::string> lines;
  std::string message;
  ASSERT_TRUE(df::Free_Format_Lines(profile({10, 11, 13}, {5, 6, 7}), lines, message));
  // The input steps are 1 and 2, while the output has one even step over the same number of
  // points: (13 - 10) / (3 - 1) = 1.5.
  EXPECT_EQ(lines[0], "      10.000000       1.500000      13.000000  export test");
  // The field is eight wide and the decimals shrink as the value grows: four at 99.4, three
  // already at 99.6, two at 1234.5, one at 54321 and none, with the point kept, from the millions.
  // A negative value gets a single decimal.
  const struct {
    float y;
    const char* field;
  } rows[] = {{99.4f, " 99.4000"}, {99.6f, "  99.600"}, {1234.5f, " 1234.50"}, {54321.0f, " 54321.0"},
              {-5.0f, "    -5.0"}, {2.0e6f, "2000000."}, {9999999.0f, "9999999."}};
  // Both points have the same y, so the curve is flat and the first field shows that value itself,
  // undisturbed by the interpolation.
  for (const auto& r : rows) {
    ASSERT_TRUE(df::Free_Format_Lines(profile({1, 2}, {r.y, r.y}), lines, message)) << r.y << message;
    EXPECT_EQ(lines[1].substr(0, 8), r.field) << r.y;
  }
  // Eleven values: ten and one.
  std::vector<float> x(11), y(11, 1.0f);
  for (int i = 0; i < 11; ++i) x[static_cast<std::size_t>(i)] = static_cast<float>(i);
  ASSERT_TRUE(df::Free_Format_Lines(profile(x, y), lines, message));
  // The vector is reused from the calls above, so a count of three also requires that a call
  // replaces the old lines instead of adding to them.
  ASSERT_EQ(lines.size(), 3u);
  // Ten fields of eight characters; the last row is not padded to that width.
  EXPECT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[2].size(), 8u);
  // Too large for the field, or one point: refused with the reason.
  EXPECT_FALSE(df::Free_Format_Lines(profile({1, 2}, {2.0e7f, 2.0e7f}), lines, message));
  EXPECT_NE(message.find("20000000"), std::string::npos) << message;
  EXPECT_FALSE(df::Free_Format_Lines(profile({1}, {1}), lines, message));
  EXPECT_EQ(message, "Number of Points to Save was Wrong!");
}

TEST(XYData, PointsAgainstNumpy) {
  auto p = spline_profile();
  p.title = "spline";
  const auto lines = df::XYS_Lines(p, "x.xys", 25.0f, 30.0f, 0.5f, 10.0f);
  // Must be fatal, because the lines below index the six header lines and start a range at the
  // seventh.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "XYDATA");
  EXPECT_EQ(lines[1], "TITLE: spline");
  EXPECT_EQ(lines[3], "! File name: x.xys");
  EXPECT_EQ(lines[5], "! 2theta     Intensity");
  std::ifstream in(std::string(QV_DATA_DIR) + "/xys_reference.txt");
  std::vector<std::string> want;
  for (std::string l; std::getline(in, l);) want.push_back(l);
  // Compared as text, so the spacing and the decimals have to match as well as the values.
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 6, lines.end()), want);
  // The limits are inclusive; beyond every point only the header is left.
  EXPECT_EQ(df::XYS_Lines(p, "x", p.x[3], p.x[5], 0, 0).size(), 9u);
  EXPECT_EQ(df::XYS_Lines(p, "x", 1e6f, 2e6f, 0, 0).size(), 6u);
}

using Export = Files_Test;

// Puts the pattern into slot 1 of the shared plot state, where the write commands look for it;
// slots count from 1. The whole pattern is assigned, so a test that changes a field such as
// instrument or profile_file has to do so after this call.
void load_profile(const ps::Diffraction_Pattern_Type& p) {
  ps::nperfiles = 1;
  ps::Profile_Pattern(1) = p;
  ps::Profile_Info(1).profile_file = "source.dat";
  ps::Profile_Info(1).profile_dir = "/data";
}

TEST_F(Export, FilesReadBackByThePatternModule) {
  std::vector<float> x, y;
  for (int i = 0; i < 30; ++i) {
    x.push_back(10.0f + 0.1f * static_cast<float>(i));
    y.push_back(100.0f + 3.0f * static_cast<float>(i * i % 17));
  }
  load_profile(profile(x, y));
  ps::Reset_Display_Flags();
  // Answers are queued before the command runs, because it asks for the file name while running.
  // The name has no extension, so out.dat appears only if the command adds it.
  h.script().answer_file(at("out"));
  df::Write_DAT_File();
  ASSERT_TRUE(fs::exists(dir / "out.dat")) << h.report();
  ps::Diffraction_Pattern_Type back;
  dp::Read_Pattern_File(at("out.dat"), back, "FreeFormat");
  ASSERT_FALSE(dp::Pattern_Error_State.flag) << dp::Pattern_Error_State.message.view();
  ASSERT_EQ(back.npts, 30);
  // x is already evenly spaced, so the resampling to 30 points falls on the same positions and the
  // values can be compared one by one.
  for (int i = 0; i < 30; ++i) EXPECT_NEAR(back.y[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)], 1e-3);

  h.script().expect_shown(183).set_real(183, 1685, 1.0).set_real(183, 1686, -5.0).press(183, 1).answer_file(at("out"));
  df::Write_XYS_File();
  ASSERT_TRUE(fs::exists(dir / "out.xys")) << h.report();
  dp::Read_Pattern_File(at("out.xys"), back, "XYSIGMA");
  ASSERT_FALSE(dp::Pattern_Error_State.flag) << dp::Pattern_Error_State.message.view();
  ASSERT_EQ(back.npts, 30);
  // The dialog's 1.0 and -5.0 act as slope and intercept of a line taken off the data. At x = 10.4
  // the line is 5.4, and y = 100 + 3 * 16 = 148 becomes 142.6.
  EXPECT_NEAR(back.y[4], y[4] - (x[4] - 5.0f), 1e-3);
  // A full stop in a directory name is no extension: ".dat" is still added.
  fs::create_directories(dir / "run.2");
  h.script().answer_file(at("run.2/out"));
  df::Write_DAT_File();
  EXPECT_TRUE(fs::exists(dir / "run.2" / "out.dat")) << h.report();
  // Cancel in dialog 183: nothing written.
  h.script().press(183, 2);
  // The export above left this file; unless it is removed, the check after the cancel would prove
  // nothing.
  fs::remove(dir / "out.xys");
  df::Write_XYS_File();
  EXPECT_FALSE(fs::exists(dir / "out.xys"));
  // No profile shown: nothing to export.
  ps::Profile_Shown(1) = false;
  h.script().expect_box("Error Message", "No profile is shown: nothing to export").answer_box(1);
  df::Write_DAT_File();
  EXPECT_TRUE(h.passed()) << h.report();
}

TEST_F(Export, FailedWriteLeavesTheEarlierFile) {
  load_profile(profile({1, 2, 3}, {4, 5, 6}));
  const std::string target = at("keep.dat");
  write_file(target, "the earlier file\n");
  // The temporary file lands on a full device: every write fails.
  fs::create_symlink("/dev/full", df::Text_File_Writer::Temporary_Name(target));
  // The order of the script is the order of the command: the name is chosen, the overwrite
  // accepted with button 1, and only then does the write fail and name the target, not the
  // temporary file.
  h.script().answer_file(target).expect_box("Overwrite DAT file?").answer_box(1)
      .expect_box("Error Message", "Unable to write Free Format Pattern File!\r" + target).answer_box(1);
  df::Write_DAT_File();
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(read_file(target), "the earlier file\n");
  // is_symlink looks at the link itself, whereas exists would follow it to the device. The
  // temporary name must be gone after a failure.
  EXPECT_FALSE(fs::is_symlink(df::Text_File_Writer::Temporary_Name(target)));
  // The overwrite refused: untouched as well.
  h.script().answer_file(target).answer_box(2);
  df::Write_DAT_File();
  EXPECT_EQ(read_file(target), "the earlier file\n");
}

TEST_F(Export, BackgroundPoints) {
  load_profile(profile({1, 2, 3}, {4, 5, 6}));
  ps::Profile_Pattern(1).instrument = " 10  - XYSIGMA";
  bool error = false;
  std::string message;
  // The list of points is still empty, and no file answer is queued: the refusal has to come
  // before a name is asked for.
  df::Write_Background_File(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "No background points has been selected");
  auto& b = ps::Background_Point_List;
  b.count = 2;
  b.point[0] = {10.5f, 120.25f};
  b.point[1] = {20.0f, 98.0f};
  h.script().cancel_file();
  df::Write_Background_File(error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "Cancelled");
  h.script().answer_file(at("b.bgr"));
  df::Write_Background_File(error, message);
  EXPECT_FALSE(error);
  // message has two roles: the reason when error is set, and the path written when it is not.
  EXPECT_EQ(message, at("b.bgr"));
  // Both columns are 15 wide with five decimals. The instrument text is copied with its leading
  // blank, hence the two blanks after the colon.
  EXPECT_EQ(read_file(dir / "b.bgr"),
            "! Data file : /data/source.dat\n! Format    :  10  - XYSIGMA\n! Position      Background_value\n"
            "       10.50000      120.25000\n       20.00000       98.00000\n");
  h.script().answer_file(at("b.bgr")).expect_box("Over Write this file?").answer_box(2);
  df::Write_Background_File(error, message);
  EXPECT_EQ(message, "Cancelled");
  EXPECT_TRUE(h.passed()) << h.report();
}

// The editor's background-points import is tested on a file of this
// writer: the committed copy must stay what the writer makes of its points.
TEST_F(Export, BackgroundFileTheEditorImports) {
  load_profile(profile({10, 80, 150}, {1, 1, 1}));
  ps::Profile_Info(1).profile_file = "rutile.dat";
  ps::Profile_Pattern(1).instrument = " 10  - XYSIGMA";
  auto& b = ps::Background_Point_List;
  b.count = 3;
  // These values are exact in binary, so their decimal text does not depend on rounding.
  b.point[0] = {12.5f, 250.25f};
  b.point[1] = {80.0f, 240.5f};
  b.point[2] = {148.75f, 230.125f};
  // Starts as true, so the check below also shows that a successful write clears it.
  bool error = true;
  std::string message;
  h.script().answer_file(at("rutile.bgr"));
  df::Write_Background_File(error, message);
  ASSERT_FALSE(error) << message;
  // The whole text is compared, header included, so the file name, folder and instrument set above
  // have to agree with the committed copy as much as the points do.
  EXPECT_EQ(read_file(dir / "rutile.bgr"), read_file(QV_EDITOR_BGR));
  EXPECT_TRUE(h.passed()) << h.report();
}

}  // namespace
