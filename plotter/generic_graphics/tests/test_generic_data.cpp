// The keyword data file (.gdf) and the reader's dispatch by extension.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "library/core/views.h"
#include "library/text/text_basics.h"
#include "plotter/generic_graphics/tests/gg_fixture.h"

namespace {

using namespace qv::generic_graphics;
using gg_test::box_said;
using gg_test::data_file;

int read_file(const std::string& name) {
  int error = -7;
  Read_By_Extension(data_file(name), true, error);
  return error;
}

class Gdf : public gg_test::Generic {};

TEST_F(Gdf, ReadsTypesLabelsOptionsAndUnequalBlocks) {
  ASSERT_EQ(read_file("basic.gdf"), 0) << h->report();
  const auto& g = Generic_Graph_Data;
  EXPECT_EQ(g.plot_type.view(), "scatt");
  EXPECT_EQ(g.title.trimmed(), "Cu powder series");
  EXPECT_EQ(g.legend_x.trimmed(), "Temperature (K)");
  EXPECT_EQ(g.legend_y.trimmed(), "Cell volume");
  ASSERT_EQ(g.n_plots, 2);
  EXPECT_EQ(g.max_points, 10);
  const Generic_Plot& a = g.plots[0];
  const Generic_Plot& b = g.plots[1];
  EXPECT_EQ(a.label.trimmed(), "Sample A");
  EXPECT_EQ(b.label.trimmed(), "B");  // "{/Sample B": the word that begins with "{/" is dropped
  EXPECT_EQ(a.n_points, 3);
  EXPECT_EQ(b.n_points, 10);
  // "errbar" and "legend on" set theirs; "markers" (seven letters) sets nothing.
  EXPECT_TRUE(a.error_bars);
  EXPECT_TRUE(a.show_legend);
  EXPECT_FALSE(a.markers);
  EXPECT_FALSE(a.scatter);
  // "Scatter" sets scatter and markers.
  EXPECT_TRUE(b.scatter);
  EXPECT_TRUE(b.markers);
  EXPECT_FALSE(b.error_bars);
  // Rows 4 to 10 of the shorter plot are zeros.
  for (int i = 4; i <= 10; ++i) EXPECT_EQ(g.X(i, 1), 0.0f) << i;
  // A one-number line: y and sigma 0; two numbers: sigma 0.
  EXPECT_EQ(g.X(10, 2), 7.25f);
  EXPECT_EQ(g.Y(10, 2), 0.0f);
  EXPECT_EQ(g.S(2, 2), 0.0f);
  EXPECT_TRUE(h->passed()) << h->report();
}

// Every number of the data lines equals numpy's float32 parse of the line.
TEST_F(Gdf, NumbersEqualNumpysParse) {
  std::ifstream ref(data_file("gdf_numbers.txt"));
  std::string line, current;
  int checked = 0;
  while (std::getline(ref, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string file;
    int b = 0, r = 0;
    double x = 0, y = 0, s = 0;
    in >> file >> b >> r >> x >> y >> s;
    if (file != current) {
      Reset_Generic_Graph_Data();  // a file without PLOT_TYPE keeps the last one's
      ASSERT_EQ(read_file(file), 0) << file << h->report();
      current = file;
    }
    const auto& g = Generic_Graph_Data;
    EXPECT_EQ(g.X(r, b), static_cast<float>(x)) << line;
    EXPECT_EQ(g.Y(r, b), static_cast<float>(y)) << line;
    EXPECT_EQ(g.S(r, b), static_cast<float>(s)) << line;
    ++checked;
  }
  EXPECT_GT(checked, 0);
}

// Data lines give what the library's GETNUM gives for them, in every form
// of word it takes or stops at.
TEST_F(Gdf, DataLinesAsGetnumReadsThem) {
  const char* lines[] = {"1 2 3",     "-.5 5. 1e-2",   "1E+05 -0 7",  "1.5 1--2 3", "2 1E39 4",
                         "3 +1 2",    "4 5 6 7 8",     "5 6 7   ",   "6 1e5e3",    "7 0.1 x",
                         "8 1e-50 2", "9 -1.25E-3 .7", "10 1e 2"};
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/getnum_forms.gdf";
  {
    std::ofstream f(path);
    f << "N_PLOTS 1\n{/ a\nN_POINTS " << std::size(lines) << "\n";
    for (const char* l : lines) f << l << "\n";
    f << "/}\n";
  }
  int error = 0;
  Read_Generic_Data_File(path, error);
  ASSERT_EQ(error, 0) << h->report();
  for (int i = 1; i <= static_cast<int>(std::size(lines)); ++i) {
    std::array<float, 3> v{};
    std::array<int, 3> iv{};
    int n = 0;
    qv::text::GETNUM(lines[i - 1], qv::lib::Vector_View<float>(v), qv::lib::Vector_View<int>(iv), n);
    EXPECT_EQ(Generic_Graph_Data.X(i, 1), v[0]) << lines[i - 1];
    EXPECT_EQ(Generic_Graph_Data.Y(i, 1), n >= 2 ? v[1] : 0.0f) << lines[i - 1];
    EXPECT_EQ(Generic_Graph_Data.S(i, 1), n >= 3 ? v[2] : 0.0f) << lines[i - 1];
  }
}

TEST_F(Gdf, TypeKeptWhenAbsentAndStoredAsGiven) {
  Generic_Graph_Data.plot_type = "histo";
  ASSERT_EQ(read_file("notype.gdf"), 0);
  EXPECT_EQ(Generic_Graph_Data.plot_type.view(), "histo");
  ASSERT_EQ(read_file("lines.gdf"), 0);
  EXPECT_EQ(Generic_Graph_Data.plot_type.view(), "lines");
}

// An earlier file's options, labels and counts do not carry over.
TEST_F(Gdf, EarlierFileLeavesNoOptions) {
  ASSERT_EQ(read_file("basic.gdf"), 0);
  ASSERT_EQ(read_file("notype.gdf"), 0);
  const auto& g = Generic_Graph_Data;
  EXPECT_FALSE(g.plots[0].error_bars);
  EXPECT_FALSE(g.plots[0].show_legend);
  EXPECT_FALSE(g.plots[1].scatter);
  EXPECT_EQ(g.plots[1].n_points, 0);
  EXPECT_TRUE(g.plots[1].label.is_blank());
}

TEST_F(Gdf, PieLabelsAndSecondNumberAsValue) {
  ASSERT_EQ(read_file("pie.gdf"), 0) << h->report();
  const auto& g = Generic_Graph_Data;
  EXPECT_EQ(g.plot_type.view(), "piech");
  EXPECT_EQ(g.plots[0].n_points, 4);
  EXPECT_EQ(g.plots[0].label.trimmed(), "Fe");
  EXPECT_EQ(g.plots[2].label.trimmed(), "Cu");
  EXPECT_EQ(g.Y(3, 1), 60.5f);
  EXPECT_EQ(g.S(3, 1), 0.0f);
  // The second plot's lines do not replace the slices' labels.
  EXPECT_EQ(g.plots[1].label.trimmed(), "Ni");
}

TEST_F(Gdf, RefusedFilesGiveTheirMessages) {
  const struct {
    const char* file;
    const char* message;
  } cases[] = {
      {"three_blocks.gdf", "Plot information incompatible with the number of curves!"},
      {"missing_close.gdf", "Plot information incompatible with the number of curves!"},
      {"past_file.gdf", "Plot information incompatible with the number of curves!"},
      {"too_many_blocks.gdf", "Plot information incompatible with the number of curves!"},
      {"pie_many.gdf", "Plot information incompatible with the number of curves!"},
      {"not_a_number.gdf", "Error reading data!"},
      {"pie_word.gdf", "Error reading data!"},
      {"past_block.gdf", "Error reading data!"},
      {"huge_count.gdf", "Error reading data!"},
      {"count_moves.gdf", "Error reading data!"},
      {"no_plots.gdf", "Number of plots to draw is zero!"},
      {"two_counts.gdf", "Error reading the number of Plots!"},
      {"missing.gdf", "No lines could be read"},
      {"notes.txt", "Incompatible format for Graphics representation!"},
  };
  for (const auto& c : cases) {
    h->script().answer_box(1);
    EXPECT_EQ(read_file(c.file), 1) << c.file;
    EXPECT_TRUE(box_said(c.message)) << c.file << "\n" << h->report();
  }
  EXPECT_TRUE(h->passed()) << h->report();
}

// The refusal of too many blocks keeps nothing of the file; other errors
// keep what was stored before them.
TEST_F(Gdf, TooManyBlocksKeepsNothing) {
  ASSERT_EQ(read_file("basic.gdf"), 0);
  h->script().answer_box(1);
  EXPECT_EQ(read_file("too_many_blocks.gdf"), 1);
  EXPECT_EQ(Generic_Graph_Data.title.trimmed(), "Cu powder series");
  EXPECT_EQ(Generic_Graph_Data.n_plots, 2);
  EXPECT_EQ(Generic_Graph_Data.plot_type.view(), "scatt");
}

// The error box names the file and the line of the fault.
TEST_F(Gdf, MessageNamesFileAndLine) {
  h->script().answer_box(1);
  EXPECT_EQ(read_file("not_a_number.gdf"), 1);
  EXPECT_TRUE(qv::guikit_session::test::transcript_has("not_a_number.gdf: line 5")) << h->report();
}

TEST_F(Gdf, UpperCaseExtensionIsRead) {
  const std::filesystem::path dir = std::filesystem::path(QV_TEST_OUTPUT_DIR) / "gdf_upper";
  std::filesystem::create_directories(dir);
  std::filesystem::copy_file(data_file("notype.gdf"), dir / "PLAIN.GDF",
                             std::filesystem::copy_options::overwrite_existing);
  int error = -1;
  Read_By_Extension((dir / "PLAIN.GDF").string(), true, error);
  EXPECT_EQ(error, 0) << h->report();
  EXPECT_EQ(Generic_Graph_Data.plots[0].n_points, 3);
}

TEST_F(Gdf, OpenChooserCancelAndChoice) {
  h->script().cancel_file().answer_file(data_file("notype.gdf"));
  int error = -1;
  Open_Generic_Data_File(error);
  EXPECT_EQ(error, 1);
  Open_Generic_Data_File(error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(Generic_Graph_Data.file_name.trimmed(), data_file("notype.gdf"));
  EXPECT_TRUE(h->passed()) << h->report();
}

}  // namespace
