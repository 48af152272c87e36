// The preparation of Laue reflections against cctbx (laue_assignment.txt,
// gen_laue_assignment.py): the generated list of each group equals
// miller.build_set between the limits as a set of equivalence classes, every
// observation is assigned to the class cctbx matches it to (or to none), and
// the histogram counts follow the bin rule; then the lower index among two
// equivalents in the window, the histogram file's layout and the refusal of a
// Lambda_norm outside the range.
#include "refinement/integrated_intensities/laue_reflections.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/edit_format.h"
#include "library/structure/cell.h"
#include "refinement/integrated_intensities/tests/intensity_fixture.h"
#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/tables/laue_tables.h"

using namespace qv;

namespace {

// One row of the reference. `cls` is a position in `Group::classes`, or -1 where no class matches,
// and is compared as such with the tested assignment. A nonzero `sat` marks a satellite.
struct Observed {
  int h, k, l, sat;
  float s, lambda;
  int cls;
};

struct Group {
  std::string symbol;
  float cell[6];
  float smin, smax;
  // Each inner vector holds the equivalent indices of one class, read from one text line. The
  // position of a class is the number that `Observed::cls` refers to.
  std::vector<std::vector<std::array<int, 3>>> classes;
  std::vector<Observed> observed;
  std::vector<int> histogram;
};

// Each line starts with a keyword, and everything after a "group" line fills the last group
// pushed, so "group" has to come first in the data. Unknown keywords are skipped. A file that does
// not open gives an empty vector, which the caller's check of three groups turns into a failure.
std::vector<Group> read_groups() {
  std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/laue_assignment.txt");
  std::vector<Group> out;
  std::string line;
  while (std::getline(f, line)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "group") {
      out.push_back({});
      // Position 6 is just past "group" and one blank. Taking the rest of the line keeps the
      // blanks inside a symbol such as "P 4/m m m", which `>>` would cut at the first one.
      out.back().symbol = line.substr(6);
    } else if (key == "cell") {
      for (float& v : out.back().cell) in >> v;
    } else if (key == "window") {
      in >> out.back().smin >> out.back().smax;
    } else if (key == "classes") {
      int n = 0;
      in >> n;
      for (int i = 0; i < n; ++i) {
        // The class lines come from the same stream as the outer loop, so that loop resumes at the
        // first keyword after the block.
        std::getline(f, line);
        std::istringstream c(line);
        std::vector<std::array<int, 3>> eq;
        std::array<int, 3> h;
        while (c >> h[0] >> h[1] >> h[2]) eq.push_back(h);
        out.back().classes.push_back(eq);
      }
    } else if (key == "observed") {
      int n = 0;
      in >> n;
      for (int i = 0; i < n; ++i) {
        std::getline(f, line);
        std::istringstream c(line);
        Observed o;
        c >> o.h >> o.k >> o.l >> o.sat >> o.s >> o.lambda >> o.cls;
        out.back().observed.push_back(o);
      }
    } else if (key == "histogram") {
      int v;
      while (in >> v) out.back().histogram.push_back(v);
    }
  }
  return out;
}

// Highest reflection index of the jobs. Observation i is stored at MaxR - i, so 0 sits at 80 and 2
// at 78, and the tests look results up by the same formula. A group may therefore not hold more
// than 80 observations.
constexpr int MaxR = 80;

// One Laue pattern of phase 1 in `symbol` with the rows of `obs`.
void laue_job(const std::string& symbol, const float* cell, float smin, float smax, const std::vector<Observed>& obs) {
  ii_test::Fresh(MaxR, 8);
  ii_test::Phase(1);
  tables::Run_Dimensions.NPATT = 1;
  auto& ph = tables::Phase_Tables(1);
  symmetry::Set_SpaceGroup(symbol, ph.Space_Group);
  // A failed ASSERT leaves only this function, not the test that called it.
  ASSERT_GT(ph.Space_Group.Multiplicity, 0) << symbol;
  cell::Set_Cell_Params({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, tables::Phase_Cell[1]);
  auto& P = tables::Pattern_Tables(1);
  P.Uni = 10;
  P.Thmin = smin;
  P.Thmax = smax;
  P.Step = 0.002f;
  P.Lambda_min = 0.8f;
  P.Lambda_max = 3.2f;
  P.Lambda_norm = 2.0f;
  std::vector<ii_test::Row> rows;
  for (const auto& o : obs) rows.push_back({o.h, o.k, o.l, 100.0f, 10.0f, 1, 1, o.sat});
  ii_test::Rows(1, rows, MaxR);
  auto& R = dimensions::Refinement_Arrays;
  for (std::size_t i = 0; i < obs.size(); ++i) {
    // The s and wavelength must land on the same index that the row's indices h k l received.
    const int j = MaxR - static_cast<int>(i);
    R.REFS(j, 4, 1) = obs[i].s;
    R.REFS(j, 5, 1) = obs[i].lambda;
    R.Code_ph(j, 1) = 1;
  }
}

// The class of indices h in the reference, -1 when none holds it.
int class_of(const Group& g, const std::array<int, 3>& h) {
  for (std::size_t c = 0; c < g.classes.size(); ++c)
    for (const auto& e : g.classes[c])
      if (e == h) return static_cast<int>(c);
  return -1;
}

std::vector<std::string> file_lines(const std::string& name) {
  std::ifstream f(name);
  std::vector<std::string> out;
  std::string l;
  while (std::getline(f, l)) out.push_back(l);
  return out;
}

}  // namespace

TEST(LaueReflections, ListsAssignmentsAndHistogramEqualCctbx) {
  ii_test::Scratch_Work scratch;
  const auto groups = read_groups();
  // Without this check an unreadable reference would give no groups and the loop below would pass
  // without testing anything.
  ASSERT_EQ(groups.size(), 3u);
  for (const auto& g : groups) {
    laue_job(g.symbol, g.cell, g.smin, g.smax, g.observed);
    run_services_test::Recording_Sink sink;
    integrated_intensities::Prepare_Laue_Reflections();
    const auto& L = tables::Laue_Tables;
    ASSERT_EQ(L.N_Laue_Phases, 1) << g.symbol;
    ASSERT_EQ(L.Laue_Rank[1], 1);
    // One generated reflection per class, every class once.
    const int nref = L.Laue_Nref[1];
    EXPECT_EQ(nref, static_cast<int>(g.classes.size())) << g.symbol;
    // Equal sizes alone could hide one class generated twice and another missed; counting the hits
    // per class shows both.
    std::vector<int> hits(g.classes.size(), 0);
    // Generated reflections are numbered from 1 because 0 in `Assigned` means none, hence the
    // extra element; slot 0 stays unused.
    std::vector<int> class_of_gen(static_cast<std::size_t>(nref) + 1, -1);
    for (int r = 1; r <= nref; ++r) {
      // `Gen` turns the number r within the phase of rank 1 into a position in the flat lists
      // shared by `Laue_Hkl`, `Laue_Stl` and `Laue_Measured`.
      const int c = class_of(g, L.Laue_Hkl[L.Gen(r, 1)]);
      // Fatal, because c is used as a vector index just below.
      ASSERT_GE(c, 0) << g.symbol << " generated " << r;
      ++hits[static_cast<std::size_t>(c)];
      class_of_gen[static_cast<std::size_t>(r)] = c;
      if (r > 1) {
        // The list ascends in s. Equality is allowed, since different classes can share one s.
        EXPECT_LE(L.Laue_Stl[L.Gen(r - 1, 1)], L.Laue_Stl[L.Gen(r, 1)]);
      }
    }
    for (std::size_t c = 0; c < hits.size(); ++c) EXPECT_EQ(hits[c], 1) << g.symbol << " class " << c;
    // The assignments.
    const auto& KR = L.Assigned[1];
    int assigned = 0;
    for (std::size_t i = 0; i < g.observed.size(); ++i) {
      const auto& o = g.observed[i];
      const int r = KR[static_cast<std::size_t>(MaxR - static_cast<int>(i))];
      // Comparing classes instead of reflection numbers keeps the check independent of which
      // equivalent was generated and of the order of the list.
      const int got = r == 0 ? -1 : class_of_gen[static_cast<std::size_t>(r)];
      EXPECT_EQ(got, o.cls) << g.symbol << " " << o.h << " " << o.k << " " << o.l;
      if (r != 0) {
        ++assigned;
        EXPECT_TRUE(L.Laue_Measured[L.Gen(r, 1)]);
      }
    }
    // The counts and the histogram file.
    int unassigned = 0;
    // Satellites without a class are left out: a row with sat 1 and cls -1 adds 0, one with sat 0
    // and cls -1 adds 1.
    for (const auto& o : g.observed) unassigned += o.sat == 0 && o.cls < 0;
    EXPECT_NE(sink.window.find(runtime::Format_Text("(a,i5)", {" => Unasigned    reflections: ", unassigned})),
              std::string::npos)
        << sink.window;
    EXPECT_NE(sink.window.find(runtime::Format_Text("(a,i5)", {" => Asigned      reflections: ", assigned})),
              std::string::npos);
    int measured = 0;
    for (int r = 1; r <= nref; ++r) measured += L.Laue_Measured[L.Gen(r, 1)] ? 1 : 0;
    // Holds only while no two observations share a generated reflection. The next check relies on
    // it when it takes nref - assigned as the number not measured.
    EXPECT_EQ(assigned, measured) << "distinct observations in this fixture";
    EXPECT_NE(sink.window.find(runtime::Format_Text("(a,i5)", {" => Non measured reflections: ", nref - assigned})),
              std::string::npos);
    const auto lines = file_lines("exp_wavelength_histogram.dat");
    // One header line and ten lines of ten counts, 100 bins in all.
    ASSERT_EQ(lines.size(), 11u);
    // The step is the range over 99, not 100: (3.2 - 0.8) / 99 = 0.02424. Lambda_max then lies 99
    // steps above Lambda_min and falls in bin 100.
    EXPECT_EQ(lines[0], "     0.80000     0.02424     3.20000  !  Histogram of observed wavelengths");
    std::vector<int> counts;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      // Ten fields of eight characters. Checked first, because cutting fields from a shorter line
      // could make `substr` or `stoi` throw.
      ASSERT_EQ(lines[i].size(), 80u);
      for (int b = 0; b < 10; ++b) counts.push_back(std::stoi(lines[i].substr(static_cast<std::size_t>(b) * 8, 8)));
    }
    EXPECT_EQ(counts, g.histogram) << g.symbol;
    EXPECT_EQ(counts.front(), g.histogram.front());  // lambda = Lambda_min in bin 1
    EXPECT_GE(counts.back(), 1);                     // lambda = Lambda_max in bin 100
    // The correction lists cover every row of the pattern, at 1.0.
    ASSERT_EQ(L.N_Laue_Refl, static_cast<int>(g.observed.size()));
    EXPECT_EQ(L.Laue_Flux.size(), g.observed.size());
    ii_test::Release();
  }
}

// Two equivalents of one observation in the window: the lower index wins;
// a satellite keeps its assignment; a reflection observed twice counts once
// as measured; the first line for 0.5 .. 2.48.
TEST(LaueReflections, LowerIndexWinsAndTheFileLayout) {
  ii_test::Scratch_Work scratch;
  const float cell[6] = {5, 5, 7, 90, 90, 90};
  // The observations land at indices 80, 79 and 78; the middle one is a satellite. The job only
  // sets up the pattern, as the Laue tables are filled by hand below.
  laue_job("P 4/m m m", cell, 0.05f, 0.6f,
           {{0, 1, 1, 0, 0.1f, 0.5f, 0}, {1, 1, 0, 1, 0.14f, 2.48f, 0}, {1, 0, -1, 0, 0.1f, 1.0f, 0}});
  // These limits make the step a round number: (2.48 - 0.5) / 99 = 0.02.
  tables::Pattern_Tables(1).Lambda_min = 0.5f;
  tables::Pattern_Tables(1).Lambda_max = 2.48f;
  auto& L = tables::Laue_Tables;
  L = {};
  L.Laue_Phase_Flag[1] = L.Laue_Rank[1] = L.N_Laue_Phases = 1;
  L.Laue_Nref[1] = L.Nmax = 3;
  // With a = b in 4/mmm, (1 0 1) and (0 1 1) are equivalent and share s = 0.1, so both qualify for
  // the observations at that s.
  L.Laue_Hkl = {{1, 0, 0}, {1, 0, 1}, {0, 1, 1}};
  L.Laue_Stl = {0.09f, 0.1f, 0.1f};
  L.Laue_Measured.assign(3, 0);
  L.Assigned[1].assign(MaxR + 1, 0);
  // A number beyond the three generated reflections, so finding it afterwards shows that the entry
  // was left alone.
  L.Assigned[1][MaxR - 1] = 7;  // the satellite's, kept
  run_services_test::Recording_Sink sink;
  integrated_intensities::Write_Wavelength_Histogram(1);
  // Reflection 2 is (1 0 1). It wins although entry 3 has exactly the observed indices (0 1 1).
  EXPECT_EQ(L.Assigned[1][MaxR], 2);
  EXPECT_EQ(L.Assigned[1][MaxR - 1], 7);
  EXPECT_EQ(L.Assigned[1][MaxR - 2], 2);
  // Positions here count from 0, so this is (0 1 1), the equivalent that lost.
  EXPECT_FALSE(L.Laue_Measured[2]);
  // Two observations of one generated reflection: two of three not measured.
  EXPECT_NE(sink.window.find(" => Asigned      reflections:     2"), std::string::npos) << sink.window;
  // Both observations went to reflection 2, so one of three is measured: 3 - 1 = 2, and 2/3 gives
  // the 66.667 % below.
  EXPECT_NE(sink.window.find(" => Non measured reflections:     2"), std::string::npos);
  EXPECT_NE(sink.window.find(" => Non measured reflections%   66.667"), std::string::npos);
  const auto lines = file_lines("exp_wavelength_histogram.dat");
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "     0.50000     0.02000     2.48000  !  Histogram of observed wavelengths");
  // Only the wavelength 0.5 falls in the first ten bins; 1.0 lies 25 steps higher and 2.48 lies
  // 99.
  EXPECT_EQ(lines[1], "       1       0       0       0       0       0       0       0       0       0");
  ii_test::Release();
}

TEST(LaueReflections, LambdaNormOutsideTheRangeStopsNamingThePattern) {
  ii_test::Scratch_Work scratch;
  const float cell[6] = {5, 5, 7, 90, 90, 90};
  laue_job("P 4/m m m", cell, 0.05f, 0.6f, {{0, 1, 1, 0, 0.1f, 1.0f, 0}});
  auto& P = tables::Pattern_Tables(1);
  P.Inc_Spect = 1;
  // Above the Lambda_max of 3.2 that `laue_job` sets; its own value of 2.0 lies inside the range.
  P.Lambda_norm = 3.5f;
  const auto got = run_services_test::Outcome_Of([] { integrated_intensities::Prepare_Laue_Reflections(); });
  EXPECT_EQ(got.box,
            " => Pattern   1: Lambda_norm =   3.50000 lies outside Lambda_min =   0.80000 .. Lambda_max =   3.20000 (the "
            "Chebyshev models of the spectrum and efficiency need it inside)");
  ii_test::Release();
}

// A histogram file that cannot be written: one message naming it, the
// assignment done.
TEST(LaueReflections, HistogramFileThatCannotBeWritten) {
  ii_test::Scratch_Work scratch;
  const float cell[6] = {5, 5, 7, 90, 90, 90};
  // Here the list is generated from the cell, so s has to be the real one: 1/(2d) = sqrt(1/25 +
  // 1/49) / 2 = 0.12289.
  laue_job("P 4/m m m", cell, 0.05f, 0.6f, {{0, 1, 1, 0, 0.12289f, 1.0f, 0}});  // s of (0 1 1)
  // A directory of that name makes opening the file for writing fail.
  std::filesystem::create_directory("exp_wavelength_histogram.dat");
  run_services_test::Recording_Sink sink;
  integrated_intensities::Prepare_Laue_Reflections();
  EXPECT_NE(sink.window.find(" => Error opening file: exp_wavelength_histogram.dat (the histogram of observed "
                             "wavelengths is not written)"),
            std::string::npos)
      << sink.window;
  // The observation is still assigned, so the failed file does not cut the preparation short.
  EXPECT_NE(tables::Laue_Tables.Assigned[1][MaxR], 0);
  std::filesystem::remove("exp_wavelength_histogram.dat");
  ii_test::Release();
}
