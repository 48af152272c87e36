// Raw files of the multi-detector instruments: one profile per detector,
// x and y against numpy's values, the efficiency rule, the x-space check
// that drops the whole file, and the files that are refused.
#include "plotter/datafiles/raw_data_files.h"

#include "datafiles_fixture.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

using Raw = Files_Test;

// Two profiles are in the list before the open, so detector d becomes profile 2 + d: 3 for the
// first, 52 for the last.
TEST_F(Raw, DetectorsAgainstNumpy) {
  ps::nperfiles = 2;  // profiles already in the list
  ps::Present_XSpace = "2theta";
  h.script().expect_shown(158).select_radio(158, 1525).press(158, 1);
  df::Open_Raw_Data_File(at("raw.8p5"));
  EXPECT_TRUE(h.passed()) << h.report();
  ASSERT_EQ(ps::nperfiles, 52);
  EXPECT_TRUE(ps::Raw_Data_Opened);
  const auto& p1 = ps::Profile_Pattern(3);
  EXPECT_EQ(std::string(p1.title.trimmed()), "Detector No.      1 of raw.8p5");
  EXPECT_EQ(std::string(ps::Profile_Pattern(52).title.trimmed()), "Detector No.     50 of raw.8p5");
  EXPECT_EQ(p1.npts, 100);  // the blank line is no point
  EXPECT_EQ(p1.wave[0], 1.594f);
  EXPECT_EQ(p1.t_sample, 295.0f);
  EXPECT_EQ(std::string(ps::Profile_Info(3).origin.trimmed()), "RAW");
  EXPECT_EQ(file(3), "raw.8p5");
  EXPECT_EQ(std::string(ps::Profile_Info(3).profile_dir.trimmed()), dir.string());
  EXPECT_FALSE(p1.has_sigma || p1.has_y_calc);
  std::ifstream in(std::string(QV_DATA_DIR) + "/raw_8p5_reference.txt");
  std::string head;
  std::getline(in, head);
  int d = 0, j = 0, checked = 0;
  float x = 0, y = 0;
  // d and j count from 1 in the reference, hence j - 1 as the index. The floats must be exactly
  // equal, so even a reordered calculation can fail here.
  while (in >> d >> j >> x >> y) {
    const auto& p = ps::Profile_Pattern(2 + d);
    EXPECT_EQ(p.x[static_cast<std::size_t>(j - 1)], x) << d << " " << j;
    EXPECT_EQ(p.y[static_cast<std::size_t>(j - 1)], y) << d << " " << j;
    ++checked;
  }
  // A reference file that could not be opened would end the loop at once with nothing compared;
  // the count of 400 turns that into a failure.
  EXPECT_EQ(checked, 400);
  EXPECT_EQ(ps::Profile_Pattern(3).xmin, *std::min_element(p1.x.begin(), p1.x.end()));
}

TEST_F(Raw, DetectorCountsAndTheCorrection) {
  // The file's own name tells, not a folder's: "runs.h79/raw.8p5" has 50.
  const std::pair<const char*, int> names[] = {{"raw.8p5", 50},          {"raw.h79", 70},           {"raw.8p5o", 20},
                                               {"x.H79", 50},            {"runs.h79/raw.8p5", 50},  {"a.8p5o/raw.h79", 70},
                                               {"b.h79/c.8p5o/raw", 50}};
  // A name with neither ending gets 50 as well: "x.H79" because upper case does not match, and the
  // last "raw" because only its folders carry an ending.
  for (const auto& [n, count] : names) EXPECT_EQ(df::Raw_Detector_Count(n), count) << n;
  h.script().select_radio(158, 1526).press(158, 1);
  df::Open_Raw_Data_File(at("raw.h79"));
  ASSERT_EQ(ps::nperfiles, 70) << h.report();
  EXPECT_FALSE(ps::Raw_Data_Opened);
  // Without the correction the raw counts stay.
  std::ifstream in(at("raw.h79"));
  std::string line;
  // Twelve header lines come before the data, so the thirteenth line read is the first scan point:
  // its angle, then the count of detector 1.
  for (int i = 0; i < 13; ++i) std::getline(in, line);
  std::istringstream first(line);
  float angle = 0, c1 = 0;
  first >> angle >> c1;
  EXPECT_EQ(ps::Profile_Pattern(1).y[0], c1);
  // Selections of several files are refused.
  h.script().expect_box("Error Message", "Trying to select more than one file!").answer_box(1);
  // A null character parts the names of a multiple selection. It is built as a one-character
  // string because appending the literal "\0" would add nothing.
  df::Open_Raw_Data_File(at("raw.8p5") + std::string(1, '\0') + "raw.h79");
  EXPECT_EQ(ps::nperfiles, 70);
  EXPECT_TRUE(h.passed()) << h.report();
}

// A d-spacing is lambda / (2 sin theta), so a detector without a positive angle cannot be
// converted. The count has to be 1 again afterwards, not 3 with the first two detectors kept.
TEST_F(Raw, RefusedThirdProfileDropsTheFile) {
  ps::nperfiles = 1;
  ps::Present_XSpace = "d-space";
  h.script().select_radio(158, 1525).press(158, 1).expect_box("Error Message").answer_box(1);
  df::Open_Raw_Data_File(at("third_below_zero.8p5o"));
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(ps::nperfiles, 1);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("no point with 2theta > 0")) << h.report();
}

TEST_F(Raw, DamagedFilesAreRefusedWhole) {
  const std::string good = read_file(dir / "raw.8p5o");
  std::vector<std::string> lines;
  {
    std::istringstream s(good);
    for (std::string l; std::getline(s, l);) lines.push_back(l);
  }
  const auto join = [](const std::vector<std::string>& v, std::size_t n) {
    std::string t;
    for (std::size_t i = 0; i < std::min(n, v.size()); ++i) t += v[i] + "\n";
    return t;
  };
  auto short_offsets = lines;
  short_offsets[4] = "0.1 0.2 0.3";
  auto bad_lambda = lines;
  bad_lambda[1] = "lambda : x1.5";
  auto damaged = lines;
  damaged[20] = "7.000 12 13 oops";
  auto no_lambda = lines;
  no_lambda[1] = "no wavelength here";
  // With two colons on the line, the number after the first one, 1.25, is the wavelength expected,
  // not the 1.5940 after lambda.
  auto first_colon = lines;
  first_colon[1] = "Sample: 1.25 lambda : 1.5940";
  struct Row {
    std::string text;
    std::string message;  // empty: read
  };
  const Row rows[] = {
      {"", "ERROR: Reading line #1"},
      {join(lines, 6), "ERROR: Reading line #7: monitor value"},
      {join(lines, 11), "ERROR: Reading line #12: descriptors"},
      {join(short_offsets, 200), "ERROR: Reading line #5: detectors shift"},
      {join(bad_lambda, 200), "ERROR: Reading line #2: wavelength"},
      {join(damaged, 200), "ERROR: Reading line #21 of t.8p5o: the scan angle, 20 counts and the temperature expected"},
      {join(lines, 12), "ERROR: no data line after line 12 in t.8p5o"},
      {join(no_lambda, 200), ""},
      {join(first_colon, 200), ""},
  };
  for (const Row& r : rows) {
    write_file(dir / "t.8p5o", r.text);
    // Five profiles count as taken: a file of 20 detectors that is read ends at 25 with its first
    // detector in profile 6, and a refused one leaves 5.
    int count = 5;
    bool error = false;
    std::string message;
    df::Read_Raw_Data_File(at("t.8p5o"), 20, count, error, message);
    EXPECT_EQ(error, !r.message.empty()) << r.message;
    EXPECT_EQ(count, r.message.empty() ? 25 : 5) << r.message;
    if (!r.message.empty()) {
      EXPECT_EQ(message, r.message);
    } else {
      // The row is recognised by "1.25" in its text, so the base file must not contain those
      // characters, or the row without a wavelength would expect 1.25 instead of 0.
      EXPECT_EQ(ps::Profile_Pattern(6).wave[0], r.text.find("1.25") != std::string::npos ? 1.25f : 0.0f);
    }
  }
  int count = 5;
  bool error = false;
  std::string message;
  df::Read_Raw_Data_File(at("missing.8p5"), 50, count, error, message);
  EXPECT_EQ(message, "ERROR 00: File not found");
  // A file whose detectors do not all fit is refused before anything is appended.
  count = ps::Max_Profiles - 19;
  // Only 19 places are free here, one short of the 20 detectors.
  df::Read_Raw_Data_File(at("raw.8p5o"), 20, count, error, message);
  EXPECT_TRUE(error);
  EXPECT_EQ(message, "The maximum number of profiles has been attained!");
  EXPECT_EQ(count, ps::Max_Profiles - 19);
}

}  // namespace
