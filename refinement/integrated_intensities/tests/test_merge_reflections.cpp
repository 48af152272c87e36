// Merging of equivalent reflections: groups and weighted means against cctbx
// merge_equivalents() (tests/data/gen_merge.py), the agreement factors and
// the average σ against numpy, the rewritten reflection file and the
// data-reduction file; σ <= 0, an empty file, the Friedel switch set at each
// call, the merged file of a magnetic phase with its names and format.
#include "refinement/integrated_intensities/merge_reflections.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "library/structure/cell.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

using namespace qv;
namespace ii = qv::integrated_intensities;

namespace {

// The tests open the reflection file on this number, hand it to Merge_Reflections and close it
// themselves afterwards, so all three calls must use the same unit.
constexpr int Unit = 61;

std::vector<std::string> lines_of(const std::string& path) {
  std::vector<std::string> v;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Keeps each test's job files under one base name, which the code under test builds its own file
// names from. The process number in that name keeps test programs running at the same time from
// overwriting each other's files.
class Merge : public ::testing::Test {
 protected:
  std::string base;
  std::vector<std::string> messages;
  void SetUp() override {
    base = ::testing::TempDir() + "qv_merge_" + std::to_string(::getpid());
    tables::Reset_Job_Data();
    tables::Run_File_Names.File_Code() = base;
    // The lambda holds a pointer to this fixture, so the sink must be replaced before the fixture
    // is destroyed; TearDown does this first.
    run_services::Set_Message_Sink({[this](std::string_view t) { messages.emplace_back(t); }, {}});
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    // Not every test writes every file: std::remove just returns an error for a missing one, and
    // the result is ignored.
    for (const char* s : {".fou", ".mrg", ".fou.merged"}) std::remove((base + s).c_str());
  }
  void phase(const char* sg, std::array<float, 3> abc, std::array<float, 3> ang) {
    symmetry::Set_SpaceGroup(sg, tables::Phase_Tables(1).Space_Group);
    cell::Set_Cell_Params(abc, ang, tables::Phase_Cell[1]);
  }
  // The fixture copied to the job's Fourier file and opened on Unit.
  std::string open_fourier(const std::string& fixture) {
    const std::string path = base + ".fou";
    // Merging rewrites its input in place, so the work is done on a copy and the fixture stays as
    // it was. Overwriting is needed because the cases of one test use the same path in turn.
    std::filesystem::copy_file(std::string(QV_TEST_DATA_DIR) + "/" + fixture, path,
                               std::filesystem::copy_options::overwrite_existing);
    runtime::Open_Unit(Unit, path, {runtime::File_Status::Old, runtime::File_Action::Read_Write});
    return path;
  }
};

// Reference values in the order of the text file: after a leading word come the number of groups,
// the two agreement factors, the average σ, and then one mean per input record, not one per group.
struct Expected {
  int groups = 0;
  double rint = 0, rw = 0, avg = 0;
  std::vector<double> means;
};

// A file that cannot be read leaves the defaults and no means, which the size check in the caller
// then reports for a non-empty record file.
Expected expected(const std::string& name) {
  std::ifstream in(std::string(QV_TEST_DATA_DIR) + "/" + name);
  Expected e;
  std::string word;
  in >> word >> e.groups >> e.rint >> e.rw >> e.avg;
  for (double m; in >> m;) e.means.push_back(m);
  return e;
}

std::vector<ii::Merge_Record> records_of(const std::string& name) {
  std::vector<ii::Merge_Record> v;
  for (const auto& l : lines_of(std::string(QV_TEST_DATA_DIR) + "/" + name)) {
    ii::Merge_Record r;
    // The observed value is the third real field, after the calculated one and the phase; the
    // order of this list must follow the columns of the file.
    runtime::Read_Internal(l, "(3i4,5f14.6)", {r.hkl[0], r.hkl[1], r.hkl[2], r.Fcalc, r.Phase, r.Fobs, r.Sigma, r.s});
    v.push_back(r);
  }
  return v;
}

// The tolerance is relative, so a reference of 0 demands exact equality. A NaN result makes the
// comparison false and therefore fails the check.
bool rel(double got, double want, double tol = 1e-5) { return std::fabs(got - want) <= tol * std::fabs(want); }

// Each case is merged twice: from records in memory, where the groups can be inspected, and
// through the file, where the rewritten lines and the summary are read back. Job is set before
// both, as it decides whether Friedel mates count as equivalent.
TEST_F(Merge, GroupsAndMeansEqualCctbx) {
  struct Case {
    const char* name;
    const char* sg;
    std::array<float, 3> abc, ang;
    int job;
  } cases[] = {{"merge_p212121_xray", "P 21 21 21", {5.1f, 6.2f, 7.3f}, {90, 90, 90}, 0},
               {"merge_p21c_neutron", "P 1 21/c 1", {5.0f, 6.0f, 7.0f}, {90, 100, 90}, 1},
               {"merge_fm3m_neutron", "F m -3 m", {8, 8, 8}, {90, 90, 90}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    phase(c.sg, c.abc, c.ang);
    tables::Pattern_Tables(1).Job = c.job;
    const std::string name(c.name);
    const Expected e = expected(name + "_expected.txt");
    const auto recs = records_of(name + ".fou");
    ASSERT_EQ(recs.size(), e.means.size());
    // The mean that cctbx gives the group of each record.
    std::map<std::array<int, 3>, double> want;
    // Records with the same indices share one entry. Nothing is lost, as they belong to the same
    // group and so have the same reference mean.
    for (std::size_t i = 0; i < recs.size(); ++i) want[recs[i].hkl] = e.means[i];
    const auto m = ii::Merge_Equivalent_Records(recs, ii::Equivalence_Test(tables::Phase_Tables(1).Space_Group,
                                                                           c.job != 0));
    EXPECT_EQ(static_cast<int>(m.groups.size()), e.groups);
    // Ini and Fin are positions counted from 1 in the sorted list, hence the k - 1. The range can
    // also enclose members of other groups; only those whose marker equals Ini belong to this one.
    for (const auto& g : m.groups)
      for (int k = g.Ini; k <= g.Fin; ++k)
        if (m.marker[static_cast<std::size_t>(k - 1)] == g.Ini) {
          EXPECT_TRUE(rel(g.Mean, want.at(m.sorted[static_cast<std::size_t>(k - 1)].hkl))) << g.Mean;
        }
    EXPECT_TRUE(rel(m.R_Internal, e.rint)) << m.R_Internal << " " << e.rint;
    EXPECT_TRUE(rel(m.R_Weighted, e.rw)) << m.R_Weighted << " " << e.rw;
    EXPECT_TRUE(rel(m.Average_Sigma, e.avg)) << m.Average_Sigma << " " << e.avg;
    // Shows that the tolerance can tell values apart: the reference is moved by 1e-4, ten times
    // the 1e-5 allowed, so a match here would mean the comparison accepts too much.
    EXPECT_FALSE(rel(m.R_Internal, e.rint * (1 + 1e-4)));  // a perturbed reference fails

    // The file path: one record per group, the summary in the .mrg file.
    const std::string path = open_fourier(name + ".fou");
    ii::Merge_Reflections(Unit, 1);
    // Merge_Reflections leaves the unit open for its caller. It is closed before the file is read
    // back through a separate stream.
    runtime::Close_Unit(Unit);
    const auto out = lines_of(path);
    ASSERT_EQ(static_cast<int>(out.size()), e.groups);
    for (const auto& l : out) {
      std::array<int, 3> h{};
      float mean = 0, fc = 0, ph = 0;
      // The rewritten record has another layout than the input: the mean comes first after the
      // indices, then the calculated value and the phase, and there is no σ.
      ASSERT_EQ(runtime::Read_Internal(l, "(3i4,2f14.8,f12.4)", {h[0], h[1], h[2], mean, fc, ph}), runtime::Io_Ok);
      // at() throws for indices that are not in the input, so this also requires that each group
      // is represented by the indices of one of its records.
      EXPECT_TRUE(rel(mean, want.at(h))) << l;
    }
    const auto mrg = lines_of(base + ".mrg");
    // The summary lines are counted from the end of the file. The size is unsigned, so without
    // this check a short file would make size() - 5 wrap round to a huge index.
    ASSERT_GE(mrg.size(), 6u);
    EXPECT_EQ(mrg[0], " DATA REDUCTION FILE ");
    EXPECT_EQ(mrg[mrg.size() - 5], runtime::Format_Text("(a,i6)", {" => Number of valid independent   reflections: ",
                                                                    e.groups}));
    EXPECT_EQ(mrg[mrg.size() - 3], runtime::Format_Text("(a,f6.2)", {" => R-internal for equivalent reflections (%): ",
                                                                      static_cast<float>(e.rint)}));
  }
}

// Equivalents adjacent after sorting: σ_g = max(mean σ of the members,
// spread); another group's reflection between them stays out of it.
TEST_F(Merge, SigmaOfAGroupCountsItsMembersOnly) {
  // The inversion centre of P -1 relates (1 0 0) to (-1 0 0), so the two merge although the
  // Friedel argument is false throughout this test.
  phase("P -1", {5, 5, 5}, {90, 90, 90});
  auto rec = [](int h, int k, int l, float fo, float sg) {
    ii::Merge_Record r;
    r.hkl = {h, k, l}, r.Fobs = fo, r.Sigma = sg, r.s = 0.1f;
    return r;
  };
  const auto& G = tables::Phase_Tables(1).Space_Group;
  auto m = ii::Merge_Equivalent_Records({rec(1, 0, 0, 100, 2), rec(-1, 0, 0, 104, 2)}, ii::Equivalence_Test(G, false));
  ASSERT_EQ(m.groups.size(), 1u);
  EXPECT_FLOAT_EQ(m.groups[0].Mean, 102.0f);
  EXPECT_FLOAT_EQ(m.groups[0].Sigma, 2.0f);  // max(2, spread 2)
  m = ii::Merge_Equivalent_Records({rec(1, 0, 0, 100, 1), rec(0, 1, 0, 500, 50), rec(-1, 0, 0, 101, 1)},
                                   ii::Equivalence_Test(G, false));
  ASSERT_EQ(m.groups.size(), 2u);
  // The 500 with σ 50 lies between the two members in the input. Counted in, it would raise the
  // mean σ to (1 + 50 + 1) / 3 = 17.3; left out, the members 100 and 101 have mean σ 1 and a
  // smaller spread, so σ stays 1.
  EXPECT_EQ(m.groups[0].NEqv, 2);
  EXPECT_FLOAT_EQ(m.groups[0].Sigma, 1.0f);
  // σ 0 takes the smallest positive σ of the set; none gives 1.
  m = ii::Merge_Equivalent_Records({rec(1, 0, 0, 100, 0), rec(-1, 0, 0, 100, 4), rec(0, 1, 0, 10, -1)},
                                   ii::Equivalence_Test(G, false));
  // Both the 0 and the -1 count as replaced. The only positive σ is 4, so the two equivalents
  // enter with 4 and 4 and, having equal intensities, no spread.
  EXPECT_EQ(m.Sigma_Replaced, 2);
  EXPECT_FLOAT_EQ(m.groups[0].Sigma, 4.0f);
  // A σ of 0 that reached a division would show up here as infinity or NaN.
  EXPECT_TRUE(std::isfinite(m.R_Weighted));
  m = ii::Merge_Equivalent_Records({rec(1, 0, 0, 100, 0)}, ii::Equivalence_Test(G, false));
  EXPECT_FLOAT_EQ(m.groups[0].Sigma, 1.0f);
  // With no records the sums are empty; the results must be plain zeros and not the NaN of 0 / 0,
  // which would fail both comparisons.
  m = ii::Merge_Equivalent_Records({}, ii::Equivalence_Test(G, false));
  EXPECT_EQ(m.Average_Sigma, 0.0f);
  EXPECT_EQ(m.R_Internal, 0.0f);
}

// In P 1 no symmetry operator relates (1 2 3) to (-1 -2 -3), so only the Friedel switch can merge
// them. The order 0, 1, 0 matters: the last pass fails if the setting of the second one is kept.
TEST_F(Merge, FriedelSwitchFollowsEachCall) {
  phase("P 1", {5, 5, 5}, {90, 90, 90});
  const std::string two = "   1   2   3    100.000000      0.000000     50.000000      1.000000      0.100000\n"
                          "  -1  -2  -3    100.000000      0.000000     52.000000      1.000000      0.100000\n";
  for (int job : {0, 1, 0}) {
    tables::Pattern_Tables(1).Job = job;
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is opened again. Each pass writes it anew because the merge has replaced its
    // content.
    std::ofstream(base + ".fou") << two;
    runtime::Open_Unit(Unit, base + ".fou", {runtime::File_Status::Old, runtime::File_Action::Read_Write});
    ii::Merge_Reflections(Unit, 1);
    runtime::Close_Unit(Unit);
    EXPECT_EQ(lines_of(base + ".fou").size(), job == 0 ? 2u : 1u) << job;
  }
}

// The third real field cannot be read as a number. An ordinary merge of one record would also
// leave one line, so it is the message, with path and line number, that shows the record was
// rejected.
TEST_F(Merge, ADamagedRecordLeavesTheFile) {
  phase("P 1", {5, 5, 5}, {90, 90, 90});
  std::ofstream(base + ".fou") << "   1   2   3    100.000000      0.000000     xx.000000      1.000000      0.100000\n";
  runtime::Open_Unit(Unit, base + ".fou", {runtime::File_Status::Old, runtime::File_Action::Read_Write});
  ii::Merge_Reflections(Unit, 1);
  runtime::Close_Unit(Unit);
  EXPECT_EQ(lines_of(base + ".fou").size(), 1u);
  ASSERT_FALSE(messages.empty());
  EXPECT_NE(messages.back().find(base + ".fou, line 1 does not match"), std::string::npos);
}

TEST_F(Merge, MergedFileOfAMagneticPhaseNamesAndFormat) {
  // The arrays are freed before the sizes change and allocated afterwards. The sizes must cover
  // slot 20 and pattern 10, which are used below.
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = {10, 20, 4, 4, 10};
  dimensions::Allocate_Refinement_Arrays();
  const int n = 10, c = 12;
  auto& ph = tables::Phase_Tables(c);
  ph.Nvk = 1;
  tables::Phase_Line_Tables(c).Vk[1] = {0, 0, 0.5f};
  tables::Control_File_Head.Title = "merged test";
  auto& t = tables::Integrated_Intensity_Tables(c, n);
  t.Int_Refl_Count = 3, t.Lambda = 2.4f;
  tables::Phase_Parameters.Value(c, 2, n) = 2.0f;  // code 1 scales by slot 2
  auto& R = dimensions::Refinement_Arrays;
  // The three intensities occupy the last slots, from 20 downwards. The first two are (0 0 1) and
  // (0 0 -1), which merge to (10 + 12) / 2 = 11; the third, (1 0 1), stays alone. With the scale
  // of 2 their calculated values are 2 x 5 = 10 and 2 x 8 = 16.
  const int js[] = {20, 19, 18};
  const float fobs[] = {10, 12, 30}, ff[] = {5, 5, 8};
  for (int i = 0; i < 3; ++i) {
    const int j = js[i];
    R.IREFS(j, n) = reflections::Encode_Reflection_Code(c, 1, i == 2 ? 1 : 0, 0, i == 1 ? -1 : 1);
    R.IHKL(j, n) = 1, R.FOBS(j, n) = fobs[i], R.SIGM(j, n) = 1, R.REFS(j, 4, n) = 0.2f, R.ICOD(j, n) = 1;
    R.FF(j, n) = ff[i], R.CORR(j, n) = 1;
  }
  // An agreement factor cannot be negative, so -1 would reveal that the call did not set it.
  float rf = -1;
  ii::Write_Merged_Int(n, c, rf);
  const auto merged = lines_of(base + "_12_10_merged.int");
  ASSERT_EQ(merged.size(), 8u);
  EXPECT_EQ(merged[0], "merged test");
  EXPECT_EQ(merged[1], "(4i4,2f13.4,i3,f8.2,f8.4,3f8.2)");
  // The first record follows six header lines. Its last column is the third index with the
  // propagation vector added, 1 + 0.5 = 1.50.
  EXPECT_EQ(merged[6], "   0   0   1   1      11.0000       1.0000  1   10.00  0.2000    0.00    0.00    1.50");
  // Means 11 (Fcalc 10) and 30 (Fcalc 16): RF = 100 (1 + 14) / 41.
  EXPECT_NEAR(rf, 100.0f * 15.0f / 41.0f, 1e-4);
  EXPECT_TRUE(std::filesystem::exists(base + "_12_10.mrg"));
  // TearDown does not know these two names, as they carry the phase and pattern numbers, so they
  // are removed here.
  std::remove((base + "_12_10_merged.int").c_str());
  std::remove((base + "_12_10.mrg").c_str());
  dimensions::Free_Refinement_Arrays();
  tables::Run_Dimensions = tables::Standard_Dimensions;
}

}  // namespace
