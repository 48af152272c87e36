// The fixed-column instrument formats: Y5R/Y83, NLS, counts per cell
// (current and old), DMC/HRPT and time-variable files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/diffraction_patterns/cell_count_files.h"
#include "library/diffraction_patterns/dmc_files.h"
#include "library/diffraction_patterns/nls_files.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"
#include "library/diffraction_patterns/time_variable_files.h"
#include "library/diffraction_patterns/y5r_files.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

using Reader = void (*)(int, Diffraction_Pattern_Type&);

// The reader gets no text argument: feed has to run first so that the text is there when the
// reader works on Unit. A failure does not show in the returned pattern, so callers look at
// Pattern_Error_State or message() before they read the next text.
Diffraction_Pattern_Type read_text(Reader reader, std::string_view text) {
  feed(text);
  Diffraction_Pattern_Type p;
  reader(Unit, p);
  return p;
}

// `text` placed at 1-based column `col` of `line`.
void put(std::string& line, int col, std::string_view text) {
  // The line grows only when the text would end past it, and the gap fills with blanks. Putting an
  // 8-character field at column 24 of a 13-character line makes it 31 long, with columns 14 to 23
  // blank. Without this, replace would throw for a start beyond the end.
  if (line.size() < static_cast<std::size_t>(col - 1 + static_cast<int>(text.size())))
    line.resize(static_cast<std::size_t>(col - 1) + text.size(), ' ');
  // As many characters go out as come in, so fields already placed further right keep their
  // columns.
  line.replace(static_cast<std::size_t>(col - 1), text.size(), text);
}

// This value is a marker for pairs and is not printed. Real negative counts, such as the -2 in the
// old-format test, go through as numbers.
constexpr int Blank = -99;  // a cell count written as blanks

// Groups of a cell count (width cw) and an intensity (width yw), ten a line.
std::string pairs(const std::vector<std::pair<int, float>>& v, int cw, int yw, const char* yfmt = "%*.0f") {
  // The widths are minimums for snprintf: a number wider than its field would push the rest of the
  // line to the right. With widths 2 and 6, ten pairs take 80 characters plus the newline, which
  // is why tests cut this text at multiples of 81.
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char f[40];
    // With a width of 2, Blank gives two spaces while a count of 0 gives " 0", so a test can check
    // both spellings.
    if (v[i].first == Blank)
      std::snprintf(f, sizeof f, "%*s", cw, "");
    else
      std::snprintf(f, sizeof f, "%*d", cw, v[i].first);
    s += f;
    // A yfmt from the caller must take an int width and then a double, in that order, as "%*.0f"
    // does.
    std::snprintf(f, sizeof f, yfmt, yw, static_cast<double>(v[i].second));
    s += f;
    // The last pair also ends its line, but a total that is a multiple of ten adds no empty line:
    // 23 pairs give lines of 10, 10 and 3.
    if (i % 10 == 9 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

// The format must print one double at a fixed width. With "%8.1f" or "%8.2f" and ten a line, a
// full line is 81 characters including its newline.
std::string fields(const std::vector<float>& v, const char* fmt, int per_line) {
  std::string s;
  for (std::size_t i = 0; i < v.size(); ++i) {
    char f[40];
    std::snprintf(f, sizeof f, fmt, static_cast<double>(v[i]));
    s += f;
    if (static_cast<int>(i) % per_line == per_line - 1 || i + 1 == v.size()) s += "\n";
  }
  return s;
}

// The values come in as strings so that a test chooses whether the decimal point is written. The
// start columns 1, 24, 77, 86 and 104 are part of the format under test; the two temperatures are
// the same for all callers.
std::string y5r_scan_line(const char* monitor, const char* xmin, const char* step) {
  std::string l;
  put(l, 1, monitor);
  put(l, 24, xmin);
  put(l, 77, step);
  put(l, 86, "   4.000");
  put(l, 104, "   4.200");
  return l + "\n";
}

}  // namespace

TEST(Y5rFiles, ColumnsImpliedDecimalsCellsAndTheTrailingValue) {
  std::vector<std::pair<int, float>> v;
  // Even points get 1 cell and odd points 2, except point 4 (blank) and point 5 (zero). The
  // intensities rise by 10 from 300, so an expected value can be worked out from its index: point
  // 22 is 300 + 220 = 520.
  for (int i = 0; i < 23; ++i) v.emplace_back(i == 4 ? Blank : (i == 5 ? 0 : 1 + i % 2), 300.0f + 10.0f * static_cast<float>(i));
  v[7].second = -40.0f;
  const std::string head = "ignored\nNickel powder   \n4.2 K\n" + y5r_scan_line("     123456.0", "   12345", "       50");
  const std::string file = head + "  23\n" + pairs(v, 2, 8) + "   end\n";
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Y5R_Y83, file);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Nickel powder 4.2 K");
  EXPECT_FLOAT_EQ(p.monitor, 123456.0f);
  // A field without a decimal point has three implied decimals: 12345 reads as 12.345, and 50 in
  // the step field as 0.05.
  EXPECT_FLOAT_EQ(p.xmin, 12.345f);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_FLOAT_EQ(p.t_setting, 4.0f);
  EXPECT_FLOAT_EQ(p.t_sample, 4.2f);
  ASSERT_EQ(p.npts, 23);  // three lines, the last of three pairs
  EXPECT_FLOAT_EQ(p.xmax, 12.345f + 22 * 0.05f);
  EXPECT_EQ(p.y[22], 520.0f);
  // sigma holds the variance, not the deviation: the intensity over its number of cells, here 310
  // / 2 = 155.
  EXPECT_FLOAT_EQ(p.sigma[1], 310.0f / 2.0f);
  EXPECT_FLOAT_EQ(p.sigma[4], 340.0f);  // blank cell count
  EXPECT_FLOAT_EQ(p.sigma[5], 350.0f);  // zero cell count
  EXPECT_FLOAT_EQ(p.sigma[7], 20.0f);   // |-40| over 2 cells
  EXPECT_EQ(p.ymin, -40.0f);

  const struct {
    std::string file;
    const char* want;
  } failures[] = {
      {"a\nb\n", " Error in  Intensity file, check your instr parameter! (line 3)"},
      {"a\nb\nc\n", " Error in Intensity file, check your instr parameter! (line 4)"},
      {head + "   x\n", " Error in Intensity file, check your instr parameter! (line 5)"},
      {head + "   0\n", " Error in Intensity file, Number of points negative or zero! (line 5)"},
      {head + "9999\n" + pairs(v, 2, 8), " Error in Intensity file, Number of points negative or zero! (line 5)"},
      {head + "  23\n" + pairs(v, 2, 8), " Error in Intensity file, check your instr parameter! (line 9)"},
      {head + "  33\n" + pairs(v, 2, 8), " Error in  Intensity file, check your instr parameter! (line 9)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Y5R_Y83, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

TEST(NlsFiles, TitleCommentsHeaderAndPairsOfLines) {
  std::vector<float> y, s;
  // The first two deviations are 0 and -3, neither usable as a standard deviation; the checks
  // below expect a variance of 1 for both. The rest are 2.5, which gives 6.25.
  for (int i = 0; i < 13; ++i) {
    y.push_back(100.0f + static_cast<float>(i));
    s.push_back(i == 0 ? 0.0f : (i == 1 ? -3.0f : 2.5f));
  }
  // The layout alternates a line of intensities with a line of the deviations for the same points:
  // ten and ten, then three and three.
  std::string data = fields({y.begin(), y.begin() + 10}, "%8.1f", 10) + fields({s.begin(), s.begin() + 10}, "%8.2f", 10) +
                     fields({y.begin() + 10, y.end()}, "%8.1f", 10) + fields({s.begin() + 10, s.end()}, "%8.2f", 10);
  Diffraction_Pattern_Type p =
      read_text(Read_Pattern_NLS, "  ! Corundum\n! comment\n   5.00  0.02  5.24\n" + data);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "! Corundum");
  // The added 1.5 is one for the end point and a half against rounding: a quotient of 11.9999
  // still gives 13, where adding 1 would give 12.
  ASSERT_EQ(p.npts, 13);  // INT(12 + 1.5), the last three from a short pair
  EXPECT_FLOAT_EQ(p.sigma[0], 1.0f);
  EXPECT_FLOAT_EQ(p.sigma[1], 1.0f);
  EXPECT_FLOAT_EQ(p.sigma[12], 6.25f);
  EXPECT_EQ(p.y[12], 112.0f);
  EXPECT_FLOAT_EQ(p.x[12], 5.24f);
  // The first line may be title and header at once.
  p = read_text(Read_Pattern_NLS, "5.0, 0.02, 5.18\n" + data);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "5.0, 0.02, 5.18");
  // The range 5.0 to 5.18 at 0.02 has 9 steps, so 10 points: the first pair of lines is enough and
  // the second pair is left unread.
  EXPECT_EQ(p.npts, 10);

  const struct {
    std::string file;
    const char* want;
  } failures[] = {
      {"! only comments\n", " Error in  Intensity file, check your instr parameter! (line 2)"},
      {"! t\n\n" + data, " Error in  Intensity file, check your instr parameter! (line 2)"},
      {"! t\n5.0 0.02 4.0\n" + data, " Error in Intensity file, Number of points negative or zero! (line 2)"},
      {"! t\n5.0 0 6.0\n" + data, " Error in Intensity file, Number of points negative or zero! (line 2)"},
      {"! t\n5.0 0.02 5.24\n" + fields({y.begin(), y.begin() + 10}, "%8.1f", 10), " Error in (NLS) Intensity file, check your instr parameter!2 (line 4)"},
      {"! t\n5.0 0.02 5.24\n" + data.substr(0, 162), " Error in (NLS) Intensity file, check your instr parameter!1 (line 5)"},
      {"! t\n5.0 0.02 5.24\n     NaN\n", " Error in (NLS) Intensity file, check your instr parameter!1 (line 3)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_NLS, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

TEST(CellCountFiles, CurrentFormatMarkerMonitorsAndVariances) {
  // A step of 0.05: 200 full lines and the marker give 1990 points.
  std::vector<std::pair<int, float>> v;
  // The cell counts run 0, 1, 2, 3, so the first four points cover a zero count and the division
  // by one, two and three cells.
  for (int i = 0; i < 2000; ++i) v.emplace_back(i % 4, static_cast<float>(200 + i % 50));
  v[3].second = -30.0f;
  // The fourth line holds the two monitors. Their ratio 2000 / 1000 is the factor c = 2 that
  // multiplies the variances checked below.
  const std::string head = "Nickel\n                   0.050\n   10.00\n   2000.   1000.\n";
  // The intensity of -1000 in the first pair ends the data. An ordinary negative intensity does
  // not, as the -30 at point 3 shows.
  const std::string marker = " 0 -1000 0     0\n";
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Cell_Counts, head + pairs(v, 2, 6) + marker);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, "Nickel");
  // The last full line before the marker is not counted: 200 lines give 10 x 199 = 1990 points. In
  // the same way three lines give 20, and a single line gives none and is refused.
  ASSERT_EQ(p.npts, 1990);
  EXPECT_FLOAT_EQ(p.step, 0.05f);
  EXPECT_FLOAT_EQ(p.xmin, 10.0f);
  EXPECT_FLOAT_EQ(p.xmax, 10.0f + 1989 * 0.05f);
  EXPECT_FLOAT_EQ(p.monitor, 2000.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 2.0f * 200.0f);      // c = 2, cell count 0 as 1
  EXPECT_FLOAT_EQ(p.sigma[2], 2.0f * 202.0f / 2);  // two cells
  EXPECT_FLOAT_EQ(p.sigma[3], 2.0f * 30.0f / 3);   // |y|
  // M2 = 0: c = 1; step 12.345 written without its point has implied decimals.
  p = read_text(Read_Pattern_Cell_Counts,
                "t\n                     500\n   10.00\n    500.      0.\n" + pairs(v, 2, 6).substr(0, 81 * 3) + marker);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  // The step field holds 500 without a point, which reads as 0.500.
  EXPECT_FLOAT_EQ(p.step, 0.5f);
  EXPECT_EQ(p.npts, 20);
  EXPECT_FLOAT_EQ(p.sigma[1], 201.0f);

  const struct {
    std::string file;
    const char* want;
  } failures[] = {
      {"t\n                   0.000\n   10.00\n      1.      1.\n",
       " Error in Intensity file, Number of points negative or zero! (line 2)"},
      {head + pairs(v, 2, 6).substr(0, 81) + marker,
       " Error in Intensity file, Number of points negative or zero! (line 6)"},
      {head + marker, " Error in Intensity file, Number of points negative or zero! (line 5)"},
      {head + pairs(v, 2, 6).substr(0, 81 * 5), " Error in Intensity file, check your instr parameter! (line 10)"},
      {head + " 1   1x\n", " Error in Intensity file, check your instr parameter! (line 5)"},
      {"t\n                   abc\n", " Error in Intensity file, check your instr parameter! (line 2)"},
      {"t\n", " Error in Intensity file, check your instr parameter! (line 2)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_Cell_Counts, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

TEST(CellCountFiles, OldFormatHeaderAndPoints) {
  std::vector<std::pair<int, float>> v;
  // This format has no end marker; the header range alone fixes how many points are read, so the
  // block must hold all 101.
  for (int i = 0; i < 101; ++i) v.emplace_back(i == 5 ? 0 : 2, 100.0f + static_cast<float>(i));
  v[5].second = 250.0f;
  v[7].first = -2;  // a negative cell count counts as one cell: the variance stays positive
  // The three header numbers may be spread over two lines and separated by commas, as here, or
  // stand on one line with blanks, as in the reads further down.
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Cell_Counts_Old, "10.0, 0.1,\n 20.0\n" + pairs(v, 2, 6));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.title, " No title: data format -> old Y5K");
  ASSERT_EQ(p.npts, 101);  // INT(100 + 1.5)
  EXPECT_FLOAT_EQ(p.xmax, 20.0f);
  EXPECT_FLOAT_EQ(p.x[100], 10.0f + 100 * 0.1f);
  EXPECT_FLOAT_EQ(p.sigma[5], 250.0f);
  // Point 6 has 106 over 2 cells, 53. Its neighbours at 5 and 7 have counts of 0 and -2 and keep
  // their whole intensity.
  EXPECT_FLOAT_EQ(p.sigma[6], 53.0f);
  EXPECT_FLOAT_EQ(p.sigma[7], 107.0f);
  read_text(Read_Pattern_Cell_Counts_Old, "10.0 0.1 20.0\n" + pairs(v, 2, 6).substr(0, 81 * 10));
  EXPECT_EQ(message(), " Error in Intensity file, check your instr parameter! (line 12)");
  read_text(Read_Pattern_Cell_Counts_Old, "10.0 -0.1 20.0\n" + pairs(v, 2, 6));
  EXPECT_EQ(message(), " Error in Intensity file, Number of points negative or zero! (line 1)");
  read_text(Read_Pattern_Cell_Counts_Old, "10.0 abc\n");
  EXPECT_EQ(message(), " Error in Intensity file, check your instr parameter! (line 1)");
}

TEST(DmcFiles, RangeIntensitiesAndTheSigmaTest) {
  std::vector<float> y, s;
  for (int i = 0; i < 25; ++i) {
    y.push_back(1000.0f + 3.0f * static_cast<float>(i));
    s.push_back(30.0f + static_cast<float>(i));
  }
  // A negative intensity checks that a file without a sigma block takes the absolute value as its
  // variance.
  y[2] = -8.0f;
  const std::string head = "Y2O3 1.5 K\nfree line\n 10.0 0.1 12.4\n";
  Diffraction_Pattern_Type p = read_text(Read_Pattern_DMC, head + fields(y, "%8.1f", 10));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 25);
  EXPECT_FLOAT_EQ(p.sigma[0], 1000.0f);
  EXPECT_FLOAT_EQ(p.sigma[2], 8.0f);  // the variance of a negative intensity stays positive
  p = read_text(Read_Pattern_DMC, head + fields(y, "%8.1f", 10) + fields(s, "%8.2f", 10));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  // A sigma block holds standard deviations, which are squared: the last is 30 + 24 = 54, so 2916
  // replaces the 1072 taken from the intensity.
  EXPECT_FLOAT_EQ(p.sigma[24], 54.0f * 54.0f);
  // A text after the intensities is no sigma line.
  p = read_text(Read_Pattern_DMC, head + fields(y, "%8.1f", 10) + "end of data\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_FLOAT_EQ(p.sigma[24], 1072.0f);
  // The file ends inside the intensities: the points read, no invented zeros.
  p = read_text(Read_Pattern_DMC, head + fields({y.begin(), y.begin() + 21}, "%8.1f", 10));
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  // The header announces 25 points, but the count follows the values present, and xmax with it: 10
  // + 20 x 0.1 = 12.0 instead of 12.4.
  EXPECT_EQ(p.npts, 21);
  EXPECT_FLOAT_EQ(p.xmax, 12.0f);
  EXPECT_EQ(p.ymax, 1060.0f);
  // 5 to 165 at 0.05: 3201 points.
  std::vector<float> many(3201, 5.0f);
  p = read_text(Read_Pattern_DMC, "t\nf\n5.0,0.05,165.0\n" + fields(many, "%8.1f", 10));
  EXPECT_EQ(p.npts, 3201);

  const std::string long_head = std::string(60, 'T') + "\nfree line\n 10.0 0.1 12.4\n";
  // Too few points has its own message: 10 to 28 at 1.0 gives 19. A step of 1e-6 up to 100 would
  // ask for about a hundred million points and is refused at the header. Unlike a short intensity
  // block, a short sigma block is an error and not a shorter pattern.
  const struct {
    std::string file;
    const char* want;
  } failures[] = {
      {"", " Error in Intensity file (first line), check your instr parameter! (line 1)"},
      {"t\n", " Error in Intensity file (second line), check your instr parameter! (line 2)"},
      {"t\nf\n10.0 x\n", " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter! (line 3)"},
      {"t\nf\n10.0 0.0 12.0\n", " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter! (line 3)"},
      {"t\nf\n10.0 1.0 28.0\n" + fields(y, "%8.1f", 10), " Number of points too low! check your instr parameter! (line 3)"},
      {"t\nf\n0 1e-6 100\n" + fields(y, "%8.1f", 10),
       " Error reading 2theta_min,step,2theta_max (third line), check your instr parameter! (line 3)"},
      {long_head + "   100.0     abc\n", " Error in Intensity file (intensities), check your instr parameter! (line 4)"},
      {long_head + "     NaN\n", " Error in Intensity file (intensities), check your instr parameter! (line 4)"},
      {long_head, " Error in Intensity file (intensities), check your instr parameter! (line 4)"},
      {head + fields(y, "%8.1f", 10) + fields({s.begin(), s.begin() + 12}, "%8.2f", 10),
       " Error in Intensity file (sigmas), check your instr parameter! (line 9)"},
      // Blank lines before a short block do not make it whole: the file ends at line 10.
      {head + fields(y, "%8.1f", 10) + "\n" + fields({s.begin(), s.begin() + 12}, "%8.2f", 10),
       " Error in Intensity file (sigmas), check your instr parameter! (line 10)"},
  };
  for (const auto& c : failures) {
    read_text(Read_Pattern_DMC, c.file);
    EXPECT_EQ(message(), c.want);
  }
}

// Blank lines after the intensities are no sigma line (a blank line reads
// as ten zeros): followed by the end of the file they leave the variances
// the intensities; followed by a block of standard deviations they are
// passed over and the block is read as written. Before, the first kind was
// refused with "(sigmas)" and the second gave points 1-10 a variance of 0
// and every later point the sigma of the point ten before it.
TEST(DmcFiles, BlankLinesAfterTheIntensities) {
  std::vector<float> y, s;
  for (int i = 0; i < 25; ++i) {
    y.push_back(1000.0f + 3.0f * static_cast<float>(i));
    s.push_back(30.0f + static_cast<float>(i));
  }
  const std::string head = "Y2O3 1.5 K\nfree line\n 10.0 0.1 12.4\n";
  const std::string ys = fields(y, "%8.1f", 10), ss = fields(s, "%8.2f", 10);
  // Where no sigmas follow, the expected variances are the intensities themselves, 1000 + 3i;
  // where a sigma block follows, they are the squares of 30 + i.
  const struct {
    const char* what;
    std::string file;
    int npts;
    float v1, v11, v_last;  // the variances of points 1, 11 and npts
  } cases[] = {
      {"a blank line", head + ys + "\n", 25, 1000.0f, 1030.0f, 1072.0f},
      {"blanks and a tab", head + ys + "     \t  \n", 25, 1000.0f, 1030.0f, 1072.0f},
      {"a carriage return alone, then a blank line", head + ys + "\r\n\n", 25, 1000.0f, 1030.0f, 1072.0f},
      // 21 values: the last line holds one, and its nine empty fields are no points.
      {"a short last line, then a blank line", head + fields({y.begin(), y.begin() + 21}, "%8.1f", 10) + "\n", 21,
       1000.0f, 1030.0f, 1060.0f},
      {"a blank line before the sigmas", head + ys + "\n" + ss, 25, 30.0f * 30.0f, 40.0f * 40.0f, 54.0f * 54.0f},
      {"two blank lines before the sigmas", head + ys + "  \r\n\n" + ss, 25, 30.0f * 30.0f, 40.0f * 40.0f,
       54.0f * 54.0f},
  };
  for (const auto& c : cases) {
    // The cases share the same check lines, so this name is what tells in a failure report which
    // one went wrong.
    SCOPED_TRACE(c.what);
    const Diffraction_Pattern_Type p = read_text(Read_Pattern_DMC, c.file);
    EXPECT_FALSE(Pattern_Error_State.flag) << message();
    EXPECT_EQ(p.npts, c.npts);
    // This must be an ASSERT: the checks below index up to npts - 1, and a shorter sigma would be
    // read past its end.
    ASSERT_GE(p.sigma.size(), static_cast<std::size_t>(c.npts));
    EXPECT_FLOAT_EQ(p.sigma[0], c.v1);
    // Point 11 is the first on the second data line, so a block read one line out of step shows
    // here: 40 squared is 1600, where the line before would give 900.
    EXPECT_FLOAT_EQ(p.sigma[10], c.v11);
    EXPECT_FLOAT_EQ(p.sigma[static_cast<std::size_t>(c.npts - 1)], c.v_last);
    EXPECT_FLOAT_EQ(p.xmax, 10.0f + 0.1f * static_cast<float>(c.npts - 1));
  }
}

TEST(TimeVariableFiles, NormalisedToTheMeanTime) {
  const std::string head = "Quartz\na\nb\nc\n";
  Diffraction_Pattern_Type p = read_text(Read_Pattern_Time_Variable, head + "10.0 0.02 10.02\n   1.0       100   3.0       300\n");
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  ASSERT_EQ(p.npts, 2);
  // Counts 100 in 1 s and 300 in 3 s brought to 2 s: 200 each, with the
  // variances of the counts so scaled, 100 x 2^2 and 300 x (2/3)^2.
  EXPECT_FLOAT_EQ(p.y[0], 200.0f);
  EXPECT_FLOAT_EQ(p.y[1], 200.0f);
  EXPECT_FLOAT_EQ(p.sigma[0], 400.0f);
  // The variance scales with the square of the time factor: 300 x 4 / 9 = 133.3, while the count
  // itself scales by 2 / 3 to 200.
  EXPECT_FLOAT_EQ(p.sigma[1], 400.0f / 3.0f);
  EXPECT_EQ(p.title, "Quartz");
  // 501 points, equal times leave the counts; a negative count keeps a positive variance.
  std::vector<std::pair<int, float>> v;
  std::string data;
  for (int i = 0; i < 501; ++i) {
    char f[24];
    // A pair takes 16 characters, so five fill an 80-column line. All times are 2.0, which makes
    // the factor 1 and leaves the counts as written.
    std::snprintf(f, sizeof f, "%6.1f%10.0f", 2.0, i == 7 ? -12.0 : 50.0 + i);
    data += f;
    if (i % 5 == 4 || i == 500) data += "\n";
  }
  p = read_text(Read_Pattern_Time_Variable, head + "10.0 0.02 20.0\n" + data);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(p.npts, 501);
  EXPECT_FLOAT_EQ(p.y[500], 550.0f);
  EXPECT_FLOAT_EQ(p.sigma[7], 12.0f);

  const struct {
    std::string file;
    const char* want;
  } failures[] = {
      {"Quartz\na\n", " Error in  Intensity file, check your instr parameter! (line 3)"},
      {head + "10 0 20\n", " Error in  Intensity file, check your instr parameter! (line 5)"},
      {head + "20 0.1 10\n", " Error in  Intensity file, check your instr parameter! (line 5)"},
      {head + "10.0 0.02 10.02\n   1.0       100\n", " Zero time in *.DAT  (line 6)"},  // the missing pair reads as zeros
      {head + "10.0 0.02 10.12\n" + std::string(80, '1') + "\n", " Error in  Intensity file, check your instr parameter! (line 7)"},
      {head + "10.0 0.02 10.02\n   1.0       100   0.0       300\n", " Zero time in *.DAT  (line 6)"},
  };
  for (const auto& c : failures) {
    // The pattern is kept because the check after the loop looks at the result of the last case; a
    // zero-time case has to stay last in the table.
    p = read_text(Read_Pattern_Time_Variable, c.file);
    EXPECT_EQ(message(), c.want);
  }
  // Scaled to the mean of 1 s and 0 s, this count would have become 50.
  EXPECT_EQ(p.y[0], 100.0f);  // nothing normalised after a zero time
}
