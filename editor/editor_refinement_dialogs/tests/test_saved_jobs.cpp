// Jobs loaded, edited in the refinement dialogs, saved and read back by
// the refinement program: the rutile job run with its zero and one
// background coefficient fixed and 3 cycles, propagation vectors with -k,
// and background points imported from a file.
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "editor/editor_refinement_dialogs/tests/dialog_fixture.h"
#include "editor/editor_atom_dialogs/tests/saved_job.h"

using namespace refinement_test;
namespace fs = std::filesystem;

namespace {

const fs::path Source(QV_SOURCE_DIR);
auto& pt() { return em::Pattern_Tables; }

class Saved : public Dialogs {
 protected:
  // The editor's load of `pcr`, its data file the .dat beside it.
  static bool load(const fs::path& pcr, std::string& why) {
    if (!saved_job::load(pcr, why)) return false;
    fs::path dat = pcr;
    dat.replace_extension(".dat");
    if (fs::exists(dat)) em::Pattern_Tables.Data_File_Ext(1) = ".dat";
    return true;
  }
  fs::path fresh(const std::string& name) {
    const fs::path dir = fs::current_path() / "scratch_saved_jobs" / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
  }
  // The number of the last least-squares cycle of a listing.
  static int last_cycle(const std::string& out) {
    const std::regex cycles(R"(=> CYCLE No\.:\s+(\d+))");
    int last = 0;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), cycles); it != std::sregex_iterator(); ++it)
      last = std::stoi((*it)[1]);
    return last;
  }
  // The slots of a `pcr_tool codes` listing: where -> (number, multiplier
  // as written).
  static std::map<std::string, std::pair<int, std::string>> coded_slots(const std::string& listing) {
    std::map<std::string, std::pair<int, std::string>> slots;
    const std::regex line(R"((.*\S)\s+n\s+(-?\d+)\s+m\s+(\S+))");
    std::istringstream in(listing);
    std::smatch mt;
    for (std::string l; std::getline(in, l);)
      if (std::regex_match(l, mt, line)) slots[mt[1]] = {std::stoi(mt[2]), mt[3]};
    return slots;
  }
  static std::string codes_listing(const fs::path& pcr) {
    const fs::path out = pcr.parent_path() / "codes.txt";
    EXPECT_EQ(saved_job::run_to_file({QV_PCR_TOOL, "codes", pcr.string()}, out, pcr.parent_path()), 0);
    return saved_job::slurp(out);
  }
};

}  // namespace

// The main road: NCY 3 in the hub, Zero's box cleared in the instrument
// dialog and the third background coefficient's in the background dialog,
// OK, save, run.
TEST_F(Saved, RutileWithZeroAndOneBackgroundTermFixed) {
  const fs::path dir = fresh("rutile");
  for (const char* f : {"rutile.pcr", "rutile.dat"}) fs::copy_file(Source / "examples/rutile" / f, dir / f);
  const fs::path pcr = dir / "rutile.pcr";
  std::string why;
  ASSERT_TRUE(load(pcr, why)) << why;
  const std::string before = codes_listing(pcr);
  play(R"S(
expect-text 104 1045 "30"
set-int 104 1045 3
press 124 1127
expect-cell 131 1415 2 1 "1"
check-cell 131 1415 2 1 off
press 131 1
press 124 1125
expect-shown 128
expect-cell 128 1042 6 1 "1"
check-cell 128 1042 6 1 off
press 128 1
press 104 1
)S",
       [] { rd::Edit_Refinement(); });
  EXPECT_EQ(em::Job_Controls.NCY, 3);
  EXPECT_EQ(gc(1), 0.0f);
  EXPECT_EQ(gc(16), 0.0f);
  EXPECT_EQ(gc(14), 21.0f);
  EXPECT_FALSE(em::Job_Controls.Aut);  // the save closes the holes all the same
  ASSERT_TRUE(saved_job::save(pcr, why)) << why;
  const std::string after = codes_listing(pcr);
  // 14 parameters before, 12 after: Zero and the third coefficient gone,
  // the other codewords as they were.
  EXPECT_NE(before.find("Number_Of_Refined_Parameters    14"), std::string::npos) << before;
  EXPECT_NE(after.find("Number_Of_Refined_Parameters    12"), std::string::npos) << after;
  for (const char* gone : {"global pattern  1 slot   1 ", "global pattern  1 slot  16 "}) {
    EXPECT_NE(before.find(gone), std::string::npos) << gone;
    EXPECT_EQ(after.find(gone), std::string::npos) << gone;
  }
  // Every other slot keeps its multiplier, and slots that shared a number
  // still share one (the numbers themselves close up).
  auto b = coded_slots(before), a = coded_slots(after);
  ASSERT_FALSE(b.empty()) << before;
  b.erase("global pattern  1 slot   1");
  b.erase("global pattern  1 slot  16");
  ASSERT_EQ(a.size(), b.size()) << after;
  std::map<int, int> renumbered;
  for (const auto& [where, was] : b) {
    ASSERT_EQ(a.count(where), 1u) << where;
    const auto& [n, m] = a.at(where);
    EXPECT_EQ(m, was.second) << where;
    EXPECT_EQ(renumbered.emplace(was.first, n).first->second, n) << where << ": shared number " << was.first << " split";
  }
  std::set<int> numbers;
  for (const auto& [was, now] : renumbered) numbers.insert(now);
  EXPECT_EQ(renumbered.size(), 12u);
  EXPECT_EQ(numbers.size(), 12u);
  const std::string saved = saved_job::slurp(pcr);
  EXPECT_TRUE(std::regex_search(saved, std::regex(R"(\n\s*3\s+0\.05\s)"))) << saved;
  const fs::path log = dir / "run.txt";
  ASSERT_EQ(saved_job::run_to_file({QV_ZQ2K, "rutile", "rutile.dat", "zq2k.log"}, log, dir), 0) << saved_job::slurp(log);
  const std::string out = saved_job::slurp(dir / "rutile.out");
  EXPECT_NE(out.find("Number of Least-Squares parameters varied:    12"), std::string::npos) << out.substr(0, 4000);
  EXPECT_EQ(last_cycle(out), 3);
  // The rewritten job keeps the zero where it started.
  const std::string rewritten = saved_job::slurp(pcr);
  const std::regex zero(R"(\n\s+0\.00000\s+0\.0\s)");
  EXPECT_TRUE(std::regex_search(rewritten, zero)) << rewritten;
  // The same job saved with NCY 30 fails the cycle check: the check sees
  // the count the dialog stored, not one the run would reach anyway.
  const fs::path dir30 = fresh("rutile_ncy30");
  fs::copy_file(dir / "rutile.dat", dir30 / "rutile.dat");
  em::Job_Controls.NCY = 30;
  ASSERT_TRUE(saved_job::save(dir30 / "rutile.pcr", why)) << why;
  ASSERT_EQ(saved_job::run_to_file({QV_ZQ2K, "rutile", "rutile.dat", "zq2k.log"}, dir30 / "run.txt", dir30), 0)
      << saved_job::slurp(dir30 / "run.txt");
  EXPECT_GT(last_cycle(saved_job::slurp(dir30 / "rutile.out")), 3);
}

TEST_F(Saved, PropagationVectorsReadBackByTheRefinement) {
  const fs::path dir = fresh("vectors");
  fs::copy_file(Source / "editor/editor_refinement_dialogs/tests/data/rutile_vectors.pcr", dir / "job.pcr");
  fs::copy_file(Source / "examples/rutile/rutile.dat", dir / "job.dat");
  const fs::path pcr = dir / "job.pcr";
  const saved_job::Dump original = saved_job::dump(pcr, QV_PCR_TOOL);
  ASSERT_EQ(original.count("<failed>"), 0u) << original.at("<failed>");
  std::string why;
  ASSERT_TRUE(load(pcr, why)) << why;
  play("expect-text 170 1347 \"2\"\nexpect-check 170 1348 on\npress 170 1\n", [] { rd::Edit_Propagation_Vectors(1); });
  ASSERT_TRUE(saved_job::save(pcr, why)) << why;
  const saved_job::Dump unchanged = saved_job::dump(pcr, QV_PCR_TOOL);
  // The refinement counts k and -k: Nvk -2 in the file is -4 in its tables.
  EXPECT_EQ(original.at("phase1.Nvk"), "-4");
  std::vector<std::string> d = saved_job::differences(original, unchanged);
  // The save names the data file by its path.
  std::erase_if(d, [](const std::string& s) { return s.rfind("pattern1.data: ", 0) == 0; });
  EXPECT_TRUE(d.empty()) << ::testing::PrintToString(d);
  EXPECT_TRUE(std::regex_search(saved_job::slurp(pcr), std::regex(R"(\s-2\s+0\n)")));
  ASSERT_TRUE(load(pcr, why)) << why;
  play(R"S(
set-int 170 1347 3
set-cell 170 1349 1 3 "0.5"
set-cell 170 1349 3 3 "0.5"
set-cell 170 1349 5 3 "0"
press 170 1
)S",
       [] { rd::Edit_Propagation_Vectors(1); });
  ASSERT_TRUE(saved_job::save(pcr, why)) << why;
  const saved_job::Dump three = saved_job::dump(pcr, QV_PCR_TOOL);
  EXPECT_EQ(three.at("phase1.Nvk"), "-6");
  EXPECT_EQ(three.at("phase1.Vk1.1"), "0.5");
  EXPECT_EQ(three.at("phase1.Vk2.3"), "0.5");
  EXPECT_EQ(three.at("phase1.Vk3.1"), "0.5");
  EXPECT_EQ(three.at("phase1.Vk3.2"), "0.5");
  EXPECT_TRUE(std::regex_search(saved_job::slurp(pcr), std::regex(R"(\s-3\s+0\n)")));
}

TEST_F(Saved, BackgroundPointsImportedAndSaved) {
  const fs::path dir = fresh("points");
  for (const char* f : {"rutile.pcr", "rutile.dat"}) fs::copy_file(Source / "examples/rutile" / f, dir / f);
  const fs::path pcr = dir / "rutile.pcr";
  std::string why;
  ASSERT_TRUE(load(pcr, why)) << why;
  // Three points as the plotter writes them, header lines and all (its
  // own test keeps this file what its writer makes).
  fs::copy_file(Source / "editor/editor_refinement_dialogs/tests/data/rutile_plotter.bgr", dir / "rutile.bgr");
  pt().Nba(1) = 2;  // points now; the dialog takes the count from the file
  pt().Nba_Sign(1) = 1;
  play("press 127 1506\nanswer-file \"" + (dir / "rutile.bgr").string() + "\"\npress 127 1\n",
       [] { rd::Edit_Background_Points(1); });
  ASSERT_EQ(pt().Nba(1), 3);
  ASSERT_TRUE(saved_job::save(pcr, why)) << why;
  const saved_job::Dump d = saved_job::dump(pcr, QV_PCR_TOOL);
  ASSERT_EQ(d.count("<failed>"), 0u) << d.at("<failed>");
  EXPECT_EQ(d.at("pattern1.Nba"), "3");
  const char* positions[] = {"12.5", "80", "148.75"};
  const char* heights[] = {"250.25", "240.5", "230.125"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.at("pattern1.bkpos" + std::to_string(i + 1)), positions[i]);
    EXPECT_EQ(d.at("pattern1.g" + std::to_string(14 + i)), heights[i]);
    EXPECT_EQ(d.count("pattern1.gcode" + std::to_string(14 + i)), 0u);  // imported with codeword 0
  }
}
