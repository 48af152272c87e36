// The sequential summary (.seq) and the selection dialog 175, played by
// script.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "plotter/generic_graphics/tests/gg_fixture.h"

namespace {

using namespace qv::generic_graphics;
using gg_test::box_said;
using gg_test::data_file;
namespace fs = std::filesystem;

constexpr int D = Dialog_Selection;

int read_seq(const std::string& path, bool read_file = true) {
  int error = -7;
  Read_Sequential_Summary(path, read_file, error);
  return error;
}

// The reference values of tests/data/seq_values.txt: [block][quantity].
std::map<std::pair<int, int>, std::pair<float, float>> reference(const char* name = "seq_values.txt") {
  std::map<std::pair<int, int>, std::pair<float, float>> out;
  std::ifstream in(data_file(name));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    int j = 0, r = 0;
    double v = 0, s = 0;
    w >> j >> r >> v >> s;
    out[{j, r}] = {static_cast<float>(v), static_cast<float>(s)};
  }
  return out;
}

// A summary of three blocks with NUMPAR parameters, into the output folder.
std::string write_summary(const std::string& name, int numpar, int nphase = 1) {
  const fs::path p = fs::path(QV_TEST_OUTPUT_DIR) / name;
  fs::create_directories(p.parent_path());
  std::ofstream f(p);
  for (int j = 1; j <= 3; ++j) {
    f << "NEW_REFINEMENT       run" << j << ".dat\nNUMPAR " << numpar << "\nN_PATT 1\nNPHASE " << nphase
      << "\nPARVAL " << j << " 0.0000 1.0 1\nGLOBAL_CHI_2 " << 1.5 * j << "\n";
    for (int ph = 1; ph <= nphase; ++ph)
      f << ph << " R_Bragg(%): 3.5 0.1\n" << ph << " Unit_Cell_Volume: 60.0 0.2\n" << ph << " Weight_Fraction: 100 0\n";
    for (int q = 1; q <= numpar; ++q) f << q << " Par_" << q << " " << j * 10 + q << " 0.5\n";
  }
  return p.string();
}

class Seq : public gg_test::Generic {};

TEST_F(Seq, NamesOffsetsAndValuesOfEachBlock) {
  auto& s = h->script();
  s.expect_shown(D).expect_rows(D, Grid_X, 8).expect_cell(D, Grid_X, 2, 3, "R_Bragg(%)")
      .expect_cell(D, Grid_Y, 2, 6, "Scale_ph1").expect_cell(D, Grid_X, 1, 1, "1");
  s.check_cell(D, Grid_Y, 1, 2, true).check_cell(D, Grid_Y, 1, 6, true).check_cell(D, Grid_Y, 3, 6, true)
      .check_cell(D, Grid_Y, 5, 6, true).check_cell(D, Grid_Y, 1, 4, true).press(D, 1);
  ASSERT_EQ(read_seq(data_file("series.seq")), 0) << h->report();
  const auto& sel = Seq_Selection;
  EXPECT_EQ(sel.nblocks, 3);
  EXPECT_EQ(sel.nnames, 8);
  EXPECT_EQ(sel.names[0].trimmed(), "Temperature/File Order");
  EXPECT_EQ(sel.names[1].trimmed(), "Global Chi**2");
  EXPECT_EQ(sel.names[4].trimmed(), "Weight_Fraction");
  EXPECT_EQ(sel.names[7].trimmed(), "Cell_c_ph1");
  // NPHASE 2, NUMPAR 3: parameter 1 lies twelve lines below each block's start.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(sel.block_first[static_cast<std::size_t>(j)], 1 + 15 * j);

  const auto& g = Generic_Graph_Data;
  const auto ref = reference();
  ASSERT_EQ(g.n_plots, 3);
  EXPECT_EQ(g.title.trimmed(), "series_1.dat");
  const int rows[3] = {2, 4, 6};
  for (int j = 1; j <= 3; ++j) {
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(g.X(j, k), ref.at({j, 1}).first) << j;
      EXPECT_EQ(g.Y(j, k), ref.at({j, rows[k - 1]}).first) << j << " " << k;
      EXPECT_EQ(g.S(j, k), ref.at({j, rows[k - 1]}).second) << j << " " << k;
    }
  }
  EXPECT_EQ(g.plots[2].label.trimmed(), "Scale_ph1");
  EXPECT_TRUE(g.plots[2].error_bars);
  EXPECT_TRUE(g.plots[2].show_legend);
  EXPECT_FALSE(g.plots[0].error_bars);
  EXPECT_EQ(g.plots[39].n_points, 3);
  EXPECT_TRUE(h->passed()) << h->report();
}

// The summary the refinement program wrote for a series of three
// refinements of the rutile example: every quantity as a curve, each value
// and sigma as numpy read them from the same words.
TEST_F(Seq, RefinementProgramsOwnSummary) {
  auto& s = h->script();
  s.expect_shown(D).expect_rows(D, Grid_Y, 19).expect_cell(D, Grid_Y, 2, 6, "Zero_pat1");
  for (int r = 1; r <= 19; ++r) s.check_cell(D, Grid_Y, 1, r, true);
  s.press(D, 1);
  ASSERT_EQ(read_seq(data_file("rutile_series.seq")), 0) << h->report();
  EXPECT_EQ(Seq_Selection.nblocks, 3);
  EXPECT_EQ(Seq_Selection.nnames, 14 + 5);
  const auto ref = reference("rutile_series_values.txt");
  const auto& g = Generic_Graph_Data;
  ASSERT_EQ(g.n_plots, 19);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(g.X(j, 1), ref.at({j, 1}).first);
    for (int r = 1; r <= 19; ++r) {
      EXPECT_EQ(g.Y(j, r), ref.at({j, r}).first) << j << " " << r;
      EXPECT_EQ(g.S(j, r), ref.at({j, r}).second) << j << " " << r;
    }
  }
  EXPECT_TRUE(h->passed()) << h->report();
}

// The same summary against the listings (.sum) of three single runs of the
// same files, each started from the control file the series used for it:
// every value and sigma of each block agrees to the digits the listing
// prints. The file order (quantity 1) is the series' own count.
TEST_F(Seq, SummaryAgreesWithTheSingleRunsListings) {
  auto& s = h->script();
  s.expect_shown(D);
  for (int r = 1; r <= 19; ++r) s.check_cell(D, Grid_Y, 1, r, true);
  s.press(D, 1);
  ASSERT_EQ(read_seq(data_file("rutile_series.seq")), 0) << h->report();
  std::ifstream in(data_file("rutile_single_values.txt"));
  std::string line;
  int compared = 0;
  const auto& g = Generic_Graph_Data;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    int j = 0, r = 0;
    double v = 0, e = 0, hv = 0, he = 0;
    ASSERT_TRUE(w >> j >> r >> v >> e >> hv >> he) << line;
    // Half a unit of the listing's last digit, and the summary's own rounding.
    EXPECT_NEAR(g.Y(j, r), v, hv + 1e-6 * std::abs(v)) << j << " " << r;
    EXPECT_NEAR(g.S(j, r), e, he + 1e-6 * std::abs(e)) << j << " " << r;
    ++compared;
  }
  EXPECT_EQ(compared, 3 * 18);
  EXPECT_TRUE(h->passed()) << h->report();
}

// At most one X quantity, whatever order the cells are clicked in; the
// one left is the abscissa of every plot.
TEST_F(Seq, OneXQuantity) {
  auto& s = h->script();
  s.expect_shown(D).check_cell(D, Grid_X, 1, 3, true).expect_cell(D, Grid_X, 1, 1, "0")
      .check_cell(D, Grid_X, 1, 7, true).expect_cell(D, Grid_X, 1, 3, "0").expect_cell(D, Grid_X, 1, 7, "1")
      .check_cell(D, Grid_Y, 1, 2, true).press(D, 1);
  ASSERT_EQ(read_seq(data_file("series.seq")), 0) << h->report();
  const auto ref = reference();
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(Generic_Graph_Data.X(j, 1), ref.at({j, 7}).first);
  EXPECT_TRUE(h->passed()) << h->report();
}

// No X quantity checked at OK: the default, quantity 1.
TEST_F(Seq, NoXTakesQuantityOne) {
  h->script().expect_shown(D).check_cell(D, Grid_X, 1, 1, false).check_cell(D, Grid_Y, 1, 2, true).press(D, 1);
  ASSERT_EQ(read_seq(data_file("series.seq")), 0) << h->report();
  EXPECT_EQ(Generic_Graph_Data.X(2, 1), 300.0f);
  EXPECT_EQ(Seq_Selection.X[0], 1);
}

// "Histogram" makes E and M unavailable, "PolyLine" gives them back; the
// rows beyond the names are out of reach.
TEST_F(Seq, PlotTypeRadiosAndUnavailableCells) {
  const std::string path = write_summary("seq/one_par.seq", 0);  // 5 names, grids of 5 rows
  auto& s = h->script();
  s.expect_shown(D).expect_rows(D, Grid_Y, 5).expect_cell_state(D, Grid_Y, 3, 2, "enabled")
      .select_radio(D, Radio_Histogram).expect_cell_state(D, Grid_Y, 3, 2, "disabled")
      .expect_cell_state(D, Grid_Y, 4, 2, "disabled").select_radio(D, Radio_Polyline)
      .expect_cell_state(D, Grid_Y, 4, 2, "enabled").select_radio(D, Radio_Polar)
      .check_cell(D, Grid_Y, 1, 2, true).press(D, 1);
  ASSERT_EQ(read_seq(path), 0) << h->report();
  EXPECT_EQ(Generic_Graph_Data.plot_type.view(), "polar");
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(Seq, FortyOneCurvesRefused) {
  const std::string path = write_summary("seq/many.seq", 40);
  auto& s = h->script();
  s.expect_shown(D);
  for (int r = 6; r <= 45; ++r) s.check_cell(D, Grid_Y, 1, r, true);
  s.check_cell(D, Grid_Y, 1, 2, true).expect_box("Information Message", "Maximum number of curves attained!")
      .answer_box(1).expect_cell(D, Grid_Y, 1, 2, "0").expect_cell(D, Grid_Y, 1, 45, "1").press(D, 1);
  ASSERT_EQ(read_seq(path), 0) << h->report();
  EXPECT_EQ(Generic_Graph_Data.n_plots, 40);
  EXPECT_EQ(Generic_Graph_Data.Y(3, 40), 70.0f);  // Par_40 of block 3: 3*10 + 40
  EXPECT_TRUE(h->passed()) << h->report();
}

// Cancel, and OK without a Y quantity, leave the data as they were.
TEST_F(Seq, CancelAndNoYLeaveTheData) {
  Generic_Graph_Data.n_plots = 0;
  Generic_Graph_Data.title = "before";
  auto& s = h->script();
  s.expect_shown(D).set_text(D, Field_Title, "changed").check_cell(D, Grid_Y, 1, 2, true).press(D, 2);
  s.expect_shown(D).set_text(D, Field_Title, "changed").press(D, 1);
  EXPECT_EQ(read_seq(data_file("series.seq")), 1);
  EXPECT_EQ(read_seq(data_file("series.seq"), false), 1);
  EXPECT_EQ(Generic_Graph_Data.n_plots, 0);
  EXPECT_EQ(Generic_Graph_Data.title.trimmed(), "before");
  EXPECT_TRUE(h->passed()) << h->report();
}

// The dialog again on the last read: the file is not read again, and the
// boxes show the last choices.
TEST_F(Seq, ReloadShowsTheDialogOnTheLastRead) {
  const std::string path = write_summary("seq/reload.seq", 2);
  auto& s = h->script();
  s.expect_shown(D).check_cell(D, Grid_Y, 1, 6, true).press(D, 1);
  s.expect_shown(D).expect_rows(D, Grid_Y, 7).expect_cell(D, Grid_Y, 1, 6, "1").expect_cell(D, Grid_Y, 2, 7, "Par_2")
      .press(D, 1);
  ASSERT_EQ(read_seq(path), 0) << h->report();
  write_summary("seq/reload.seq", 9);  // another file under the same name
  ASSERT_EQ(read_seq(path, false), 0) << h->report();
  EXPECT_EQ(Seq_Selection.nnames, 7);
  EXPECT_TRUE(h->passed()) << h->report();
}

TEST_F(Seq, RefusedSummariesGiveTheirMessages) {
  const fs::path dir = fs::path(QV_TEST_OUTPUT_DIR) / "seq";
  fs::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  };
  const struct {
    std::string path;
    const char* message;
    bool dialog;  // the fault lies in the values, found after OK
  } cases[] = {
      {write("no_blocks.seq", "NUMPAR 3\nN_PATT 1\n"), "No Sequential Blocks was found!", false},
      {write("neg_numpar.seq", "NEW_REFINEMENT a\nNUMPAR -1\nN_PATT 1\nNPHASE 1\n"),
       "Error reading the number of Parameters!", false},
      {write("no_patt.seq", "NEW_REFINEMENT a\nNUMPAR 1\nNPHASE 1\n"), "Error reading the number of Patterns!", false},
      {write("no_phase.seq", "NEW_REFINEMENT a\nNUMPAR 1\nN_PATT 1\n"), "Error reading the number of Phases!", false},
      {write("short_phase.seq", "NEW_REFINEMENT a\nNUMPAR 1\nN_PATT 1\nNPHASE 1\nPARVAL 1 0.0\nGLOBAL_CHI_2 1\n1 R: 1\n"),
       "Error reading the Phase Parameters!", false},
      {write("short_par.seq",
             "NEW_REFINEMENT a\nNUMPAR 4\nN_PATT 1\nNPHASE 1\nPARVAL 1 0.0\nGLOBAL_CHI_2 1\n1 R: 1 0\n1 V: 1 0\n1 W: 1 0\n1 P 1 0\n"),
       "Error reading the Plot Parameters!", false},
      {data_file("short_block.seq"), "Error reading data!", true},
      {data_file("bad_value.seq"), "Error reading data!", true},
  };
  for (const auto& c : cases) {
    if (c.dialog) h->script().expect_shown(D).check_cell(D, Grid_Y, 1, 6, true).check_cell(D, Grid_Y, 1, 8, true).press(D, 1);
    h->script().answer_box(1);
    Generic_Graph_Data.n_plots = 0;
    EXPECT_EQ(read_seq(c.path), 1) << c.path;
    EXPECT_TRUE(box_said(c.message)) << c.path << "\n" << h->report();
    EXPECT_EQ(Generic_Graph_Data.n_plots, 0) << c.path;
  }
  EXPECT_TRUE(h->passed()) << h->report();
}

}  // namespace
