// Our readers against xylib (xyconv of Debian's libxy-bin) on the files of
// tests/data/xylib, as gen_xylib_reference.py recorded them; and our
// writers against the two files there that have their layout.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/tests/pattern_test_support.h"
#include "library/diffraction_patterns/xydata_files.h"

using namespace qv;
using namespace qv::diffraction_patterns;
using namespace qv::pattern_test;

namespace {

struct Case {
  std::string file, type, reader, points;
  int skip = 0;
  std::string columns;  // "xy", or "y" where xylib takes the abscissae otherwise
};

std::vector<Case> cases() {
  std::ifstream in(data_file("xylib/cases.txt"));
  std::vector<Case> out;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    Case c;
    s >> c.file >> c.type >> c.reader >> c.points >> c.skip >> c.columns;
    out.push_back(c);
  }
  return out;
}

// The columns xyconv wrote, one row a point.
std::vector<std::vector<double>> xylib_rows(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<double>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream s(line);
    std::vector<double> row;
    double v = 0;
    while (s >> v) row.push_back(v);
    rows.push_back(row);
  }
  return rows;
}

std::string input_path(const std::string& file) {
  return file == "rutile.dat" ? std::string(QV_SOURCE_DIR) + "/examples/rutile/rutile.dat" : data_file("xylib/" + file);
}

Diffraction_Pattern_Type read_ours(const Case& c) {
  open_for_reading(input_path(c.file));
  Diffraction_Pattern_Type p;
  if (c.reader == "free")
    Read_Pattern_FreeFormat(Unit, p);
  else
    Read_Pattern_XYSigma(Unit, p);
  runtime::Close_Unit(Unit);
  return p;
}

// xyconv prints six decimals; ours are single precision.
void expect_close(double ours, double theirs, const std::string& what) {
  EXPECT_NEAR(ours, theirs, 6e-7 + 2e-7 * std::fabs(theirs)) << what;
}

}  // namespace

TEST(XylibComparison, ReadersTakeWhatXylibTakes) {
  const std::vector<Case> all = cases();
  ASSERT_FALSE(all.empty());
  for (const Case& c : all) {
    const std::string what = c.file + " as " + c.type;
    const Diffraction_Pattern_Type p = read_ours(c);
    ASSERT_FALSE(Pattern_Error_State.flag) << what << ": " << message();
    if (c.points == "refused") continue;  // listed below
    const auto rows = xylib_rows(data_file("xylib/" + c.file + "." + c.type + ".txt"));
    ASSERT_EQ(static_cast<int>(rows.size()) - c.skip, p.npts) << what;
    for (int i = 0; i < p.npts; ++i) {
      const auto& row = rows[static_cast<std::size_t>(i + c.skip)];
      const auto k = static_cast<std::size_t>(i);
      const std::string at = what + " point " + std::to_string(i + 1);
      if (c.columns == "xy") expect_close(p.x[k], row.at(0), at);
      expect_close(p.y[k], row.at(1), at);
      // The standard deviation as written, before it became a variance.
      if (c.reader == "xysigma" && row.size() >= 3) expect_close(std::sqrt(p.sigma[k]), row[2], at);
      if (c.reader == "xysigma" && row.size() >= 4) expect_close(p.y_calc[k], row[3], at);
    }
  }
}

TEST(XylibComparison, WhereXylibDiffersWeFollowOurFormat) {
  // xylib's dbws type reads the range line in fields of eight: our writer's
  // fields of fourteen give it a step of 0 degrees. The range line is read
  // in free format, whatever the widths.
  const auto dbws = xylib_rows(data_file("xylib/ff_writer.dat.dbws.txt"));
  Case writer{"ff_writer.dat", "dbws", "free", "", 0, "y"};
  const Diffraction_Pattern_Type w = read_ours(writer);
  EXPECT_EQ(dbws.back().at(0), 10.0);
  EXPECT_FLOAT_EQ(w.step, 0.05f);
  // A first line of numbers is a point, to xylib and to us alike.
  Case first{"xy_first_numbers.xy", "text", "xysigma", "", 0, "xy"};
  const Diffraction_Pattern_Type p = read_ours(first);
  EXPECT_EQ(p.title.trimmed(), "");
  EXPECT_EQ(p.npts, 16);
  // Neither of xylib's free-format types reads a BANK line.
  Case bank{"ff_bank.dat", "riet7", "free", "", 0, "xy"};
  const Diffraction_Pattern_Type b = read_ours(bank);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(b.npts, 20);
  EXPECT_FLOAT_EQ(b.xmin, 1000.0f);
  EXPECT_FLOAT_EQ(b.step, 5.0f);
  EXPECT_FLOAT_EQ(b.y[19], 107.0f);
  // dbws refuses comment lines before the range line; riet7 reads them.
  Case keywords{"ff_keywords.dat", "riet7", "free", "", 0, "xy"};
  const Diffraction_Pattern_Type k = read_ours(keywords);
  EXPECT_EQ(k.title, "Hand-written pattern with comment keywords");  // the first text line
  EXPECT_EQ(k.x_legend, "2theta (degrees)");
  EXPECT_FLOAT_EQ(k.t_sample, 295.0f);
}

TEST(XylibComparison, WritersWriteTheCommittedLayouts) {
  // The free-format file: 45 points from 10 at step 0.05.
  Diffraction_Pattern_Type f;
  Allocate_Pattern_Arrays(f, 45);
  f.title = "Free-format writer file";
  f.step = 0.05f;
  for (int i = 0; i < 45; ++i) {
    f.x[static_cast<std::size_t>(i)] = 10.0f + 0.05f * static_cast<float>(i);
    f.y[static_cast<std::size_t>(i)] = static_cast<float>(1000 + (i * 7919) % 9000);
  }
  Write_Pattern_FreeFormat("ff_writer.dat", f);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(file_text("ff_writer.dat"), file_text(data_file("xylib/ff_writer.dat")));

  // The XYDATA file: 30 constant-step points from 20, variances in sigma.
  Diffraction_Pattern_Type x;
  Allocate_Pattern_Arrays(x, 30);
  x.title = "Writer XYDATA file";
  x.kind = "neutrons_cw";
  x.scat_var = "2theta";
  x.instrument = "D1B";
  x.wave[0] = 1.28f;
  x.t_sample = x.t_setting = 300.0f;
  x.monitor = 1000.0f;
  x.step = 0.1f;
  x.constant_step = true;
  for (int i = 0; i < 30; ++i) {
    const auto k = static_cast<std::size_t>(i);
    x.x[k] = 20.0f + 0.1f * static_cast<float>(i);
    x.y[k] = static_cast<float>(500.0 + 17 * (i % 11) + 0.25 * i);
    x.sigma[k] = x.y[k];
  }
  Write_Pattern_XYSigma("xy_writer.xy", x);
  ASSERT_FALSE(Pattern_Error_State.flag) << message();
  EXPECT_EQ(file_text("xy_writer.xy"), file_text(data_file("xylib/xy_writer.xy")));
}
