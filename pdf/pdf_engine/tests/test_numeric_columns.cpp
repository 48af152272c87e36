// The column reader: line classes, columns by separator, rows in file
// order with blank and comment lines skipped wherever they stand, fields
// that do not read, the warnings; and numpy.loadtxt's values bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "pdf/pdf_engine/tests/pdf_job.h"

namespace qv::pdf_engine::testing {
namespace {

using Rows = std::vector<std::vector<float>>;

struct Result {
  Rows data;
  std::array<int, 2> dims{};
  bool ok = false;
  int status = -1;
  std::string console;
};

Result read_text(const std::string& name, const std::string& text, std::optional<char> sep = std::nullopt,
                 std::optional<char> comment = std::nullopt) {
  {
    std::ofstream f(name, std::ios::binary);
    f << text;
  }
  Result r;
  r.status = run_caught([&] { Read_Numeric_Columns(name, r.data, sep, comment, r.dims, &r.ok); }, r.console);
  return r;
}

const std::string Finished = "  => Finished reading the file '";

TEST(NumericColumns, LineClassesColumnsAndRows) {
  const struct {
    const char* what;
    std::string text;
    std::optional<char> sep, comment;
    Rows rows;
  } cases[] = {
      {"a header and two rows", "# r G\n1.0 2.0\n3.0 4.0\n", {}, {}, {{1, 2}, {3, 4}}},
      {"column names are a comment", "r G sigma\n1 2 3\n", {}, {}, {{1, 2, 3}}},
      {"signs, digits and points open data", "-1 2\n+3 4\n.5 6\n7 8\n", {}, {}, {{-1, 2}, {3, 4}, {0.5f, 6}, {7, 8}}},
      {"blanks and tabs are one separator", "   1 \t  2\t\t3\n", {}, {}, {{1, 2, 3}}},
      {"commas", "1,2,3\n4, 5 ,6\n", ',', {}, {{1, 2, 3}, {4, 5, 6}}},
      {"a comma at the end opens no field", "1,2,\n", ',', {}, {{1, 2}}},
      {"a short row repeats its last field", "1 2 3\n4 5\n", {}, {}, {{1, 2, 3}, {4, 5, 5}}},
      {"a long row loses its extra fields", "1 2\n3 4 5\n", {}, {}, {{1, 2}, {3, 4}}},
      {"trailing blank lines", "1 2\n3 4\n\n  \n", {}, {}, {{1, 2}, {3, 4}}},
      // A blank or comment line inside the data is skipped, not a row.
      {"a blank line within the data", "1 2\n\n3 4\n5 6\n", {}, {}, {{1, 2}, {3, 4}, {5, 6}}},
      {"a comment within the data", "1 2\n# note\n3 4\nabc\n5 6\n", {}, {}, {{1, 2}, {3, 4}, {5, 6}}},
      {"an extra comment character", "% header\n1 2\n", {}, '%', {{1, 2}}},
      {"the other comment characters", "_a\n;b\n!c\n#d\n1\n", {}, {}, {{1}}},
      {"CR LF line ends", "# h\r\n1 2\r\n3 4\r\n", {}, {}, {{1, 2}, {3, 4}}},
  };
  for (const auto& c : cases) {
    const Result r = read_text("cols.dat", c.text, c.sep, c.comment);
    EXPECT_EQ(r.status, -1) << c.what;
    EXPECT_TRUE(r.ok) << c.what << "\n" << r.console;
    EXPECT_EQ(r.data, c.rows) << c.what;
    EXPECT_EQ(r.dims, (std::array<int, 2>{static_cast<int>(c.rows.size()), static_cast<int>(c.rows.at(0).size())}))
        << c.what;
    EXPECT_EQ(r.console, Finished + "cols.dat'\n") << c.what;
  }
}

TEST(NumericColumns, WarningsAndValuesThatDoNotRead) {
  const struct {
    const char* what;
    std::string text;
    std::optional<char> sep;
    std::string warning;
  } cases[] = {
      {"a field that is no number", "1 2\n3 x4\n", {}, "\n   Warning: cannot read column 2 of line 2 of the file bad.dat\n\n"},
      {"an empty field", "1,,3\n", ',', "\n   Warning: cannot read column 2 of line 1 of the file bad.dat\n\n"},
      {"a line that is neither", "1 2\n* 4\n", {}, "\n   Warning: cannot read column 1 of line 2 of the file bad.dat\n\n"},
      {"no data line", "# only\n\n", {}, "\n   Warning: didn''t read everything!!!\n\n"},
      {"an empty file", "", {}, "\n   Warning: didn''t read everything!!!\n\n"},
  };
  for (const auto& c : cases) {
    const Result r = read_text("bad.dat", c.text, c.sep);
    EXPECT_EQ(r.status, -1) << c.what;
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_NE(r.console.find(c.warning), std::string::npos) << c.what << "\n" << r.console;
    EXPECT_EQ(r.console.find("Finished"), std::string::npos) << c.what;
  }
  // Past 10000 lines every line warns; long lines are read whole.
  std::string big;
  std::string wide;
  for (int k = 1; k <= 30; ++k) wide += "   " + std::to_string(k) + ".000000";
  big += wide + "\n";
  for (int k = 1; k < 10002; ++k) big += "1\n";
  const Result r = read_text("big.dat", big);
  EXPECT_TRUE(r.ok);
  ASSERT_EQ(r.dims, (std::array<int, 2>{10002, 30}));
  EXPECT_EQ(r.data[0][29], 30.0f);
  EXPECT_EQ(r.data[1][29], 1.0f);
  const std::string over = "\n   Warning: the file seems to have over 10000 lines !!!\n\n";
  int n = 0;
  for (std::size_t p = r.console.find(over); p != std::string::npos; p = r.console.find(over, p + 1)) ++n;
  EXPECT_EQ(n, 2);
  // A first line of many fields over many short lines would take memory
  // out of proportion to the file: refused.
  std::string fields;
  for (int k = 0; k < 20000; ++k) fields += "1 ";
  std::string many = fields + "\n";
  for (int k = 0; k < 60000; ++k) many += "1\n";
  const Result wide_file = read_text("wide.dat", many);
  EXPECT_FALSE(wide_file.ok);
  EXPECT_TRUE(wide_file.data.empty());
  EXPECT_NE(wide_file.console.find("Warning: the file wide.dat has too few fields for 60001 rows of 20000 columns"),
            std::string::npos);
  // A missing file stops the program.
  Result missing;
  missing.status = run_caught(
      [&] { Read_Numeric_Columns("no_such.dat", missing.data, std::nullopt, std::nullopt, missing.dims); },
      missing.console);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.console.find(" => Error opening the file: no_such.dat\n"), std::string::npos);
}

TEST(NumericColumns, WellFormedFilesMatchNumpyBitForBit) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/columns_reference.txt");
  std::string line;
  int files = 0;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key, name, sep;
    int rows = 0, cols = 0;
    s >> key >> name >> rows >> cols >> sep;
    ASSERT_EQ(key, "file");
    Rows data;
    std::array<int, 2> dims{};
    bool ok = false;
    std::string out;
    run_caught(
        [&] {
          Read_Numeric_Columns(std::string(QV_TEST_DATA_DIR) + "/" + name, data,
                               sep == "comma" ? std::optional<char>(',') : std::nullopt, std::nullopt, dims, &ok);
        },
        out);
    EXPECT_TRUE(ok) << name << out;
    EXPECT_EQ(dims, (std::array<int, 2>{rows, cols})) << name;
    for (int i = 0; i < rows; ++i) {
      std::getline(in, line);
      std::istringstream v(line);
      for (int j = 0; j < cols; ++j) {
        std::string hex;
        v >> hex;
        const auto bits = static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16));
        ASSERT_EQ(std::bit_cast<std::uint32_t>(data.at(static_cast<std::size_t>(i)).at(static_cast<std::size_t>(j))),
                  bits)
            << name << " row " << i + 1 << " column " << j + 1;
      }
    }
    ++files;
  }
  EXPECT_EQ(files, 3);
}

TEST(NumericColumns, TheDriversForm) {
  std::ofstream("drv.dat") << "# x\n1 2 3\n\n! note\n4 5 6\n";
  Rows data;
  int rows = 0, cols = 0;
  bool ok = false;
  std::string out;
  std::vector<int> lines{9};
  run_caught([&] { Read_Numeric_Columns("drv.dat", data, rows, cols, ok, &lines); }, out);
  EXPECT_TRUE(ok);
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(data, (Rows{{1, 2, 3}, {4, 5, 6}}));
  EXPECT_EQ(lines, (std::vector<int>{2, 5}));  // the file's lines, blank and comment lines counted
}

}  // namespace
}  // namespace qv::pdf_engine::testing
