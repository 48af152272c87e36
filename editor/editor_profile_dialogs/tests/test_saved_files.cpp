// Jobs saved after the dialogs, read back by the refinement program's
// reader: phases with a Laue-class shift model, quartic strain and
// harmonic size terms, size rules, two preferred-orientation axes, a
// time-of-flight profile and an integrated-intensity contribution, each
// built on the example job by the editor and saved by its writer. OK
// without a change saves a file whose tables equal the original's; one
// change in a dialog shows as exactly that change.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "editor/editor_codes/stages.h"
#include "editor/editor_codes/tests/two_programs.h"
#include "editor/editor_profile_dialogs/editor_profile_dialogs.h"
#include "editor/editor_writer/write_control_file.h"
#include "platform/guikit_session/harness.h"
#include "refinement/control_file/tests/table_dump.h"

using namespace two_programs;
namespace em = qv::editor_model;
namespace pd = qv::editor_profile_dialogs;
namespace dump = qv::control_file::testing;

namespace {

float& V(int k) { return em::Phase_Pattern_Tables.Phase_Param_Value(1, k, 1); }
float& C(int k) { return em::Phase_Pattern_Tables.Phase_Param_Code(1, k, 1); }

// The shell's load: the editor's reader, the Nba signs, the numbering and
// the codeword rebuild.
bool load(const fs::path& pcr) {
  const Outcome o = with_editor(pcr);
  if (!o.read || o.code != 0) return false;
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
  std::string why;
  return qv::editor_codes::Make_Codewords_Stage(why);
}

// The shell's save: phase symmetry, numbering, the writer.
bool save(const fs::path& pcr, std::string& why) {
  em::Job_Controls.Pcr = 1;
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = std::abs(em::Pattern_Tables.Nba(p));
  bool ok = qv::editor_codes::Phase_Symmetry_Stage(false, why);
  if (ok) qv::editor_writer::Editor_Clear_Unwritten_Codewords();
  ok = ok && qv::editor_codes::Save_Codes_Stage(why) && qv::editor_writer::Editor_Write_Control_File(pcr.string(), why);
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
  return ok;
}

bool refinement_dump(const fs::path& pcr, dump::Table_Dump& d) {
  const Outcome o = with_refinement(pcr);
  if (!o.read || o.code != 0) return false;
  d = dump::dump_tables();
  return true;
}

// The keys whose values differ.
std::set<std::string> changed_keys(const dump::Table_Dump& a, const dump::Table_Dump& b) {
  std::set<std::string> keys;
  std::istringstream in(dump::differences(a, b));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon != std::string::npos) keys.insert(line.substr(2, colon - 2));
  }
  return keys;
}

struct Case {
  const char* name;
  std::function<void()> build;  // the phase's models, on the loaded example
  std::function<void()> dialog;
  const char* ok;               // the OK button of the dialog
  const char* change;           // one change before OK
  std::set<std::string> changed;
};

void shift_strain_size() {
  auto& ph = em::Phase_Tables;
  ph.More(1) = 1;  // Sol is an item of the More line
  ph.Sol(1) = 1;
  ph.ModS(1) = 103;
  V(38) = 0.01f;
  V(39) = -0.02f;
  V(40) = 0.03f;
  for (int k : {64, 65, 66, 70, 71, 72, 73, 74, 75}) V(k) = 0.001f * static_cast<float>(k);
  ph.Str(1) = 1;
  ph.Strain_Model(1) = 5;
  for (int k = 18; k <= 21; ++k) V(k) = 0.002f * static_cast<float>(k);
  ph.Size_Model(1) = 21;
  for (int k = 51; k <= 58; ++k) V(k) = 0.003f * static_cast<float>(k);
}

void size_rules() {
  auto& ph = em::Phase_Tables;
  ph.Size_Model(1) = -3;
  const float rules[3][5] = {{1, 0, 0, 2, 0}, {0, 1, 0, 2, 1}, {1, 1, 1, 3, 0}};
  for (int r = 1; r <= 3; ++r) {
    for (int c = 1; c <= 5; ++c) ph.Size_Conditions(c, r, 1) = rules[r - 1][c - 1];
    V(50 + r) = 0.1f * static_cast<float>(r);
  }
}

void two_axes() {
  auto& pp = em::Phase_Pattern_Tables;
  em::Pattern_Tables.Nor(1) = 2;
  pp.naxes(1, 1) = 2;
  pp.Pref_Axes(1, 3, 1, 1) = 1.0f;
  pp.Pref_Axes(1, 1, 2, 1) = 1.0f;
  pp.Pref_Axes(1, 2, 2, 1) = 1.0f;
  V(85) = 0.9f;
  V(86) = 0.6f;
  V(87) = 1.1f;
  V(88) = 0.4f;
}

void time_of_flight() {
  em::Pattern_Tables.Uni(1) = 1;
  em::Phase_Pattern_Tables.Npr(1, 1) = 10;
  for (int k : {34, 46, 47, 48, 49, 50, 41, 42, 60, 61, 62, 63}) V(k) = 0.01f * static_cast<float>(k);
}

void integrated() {
  em::Phase_Pattern_Tables.Irf(1, 1) = 4;
  for (int k : {3, 4, 5, 12, 13, 14, 15}) V(k) = 0.5f;
  V(1) = 0.0234f;
}

}  // namespace

TEST(SavedFiles, ReadByTheRefinementAsTheDialogsLeftThem) {
  const fs::path dir = fs::current_path() / "scratch_saved_files";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path example = fs::path(QV_SOURCE_DIR) / "examples" / "rutile";
  // The jobs run in their folder, on the example's data file.
  fs::copy_file(example / "rutile.dat", dir / "example.dat");
  fs::copy_file(example / "rutile.pcr", dir / "example.pcr");
  const fs::path top = fs::current_path();
  fs::current_path(dir);
  const Case cases[] = {
      {"shift_strain_size", shift_strain_size, [] { pd::Edit_Hkl_Shifts(1, 1); }, "press 199 1\n",
       "set-cell 261 1412 15 1 \"0.5\"\n", {"phase1.pattern1.value74"}},
      {"shift_strain_size", shift_strain_size, [] { pd::Edit_Size_Strain(1, 1); }, "press 198 1\n",
       "set-cell 269 1402 3 1 \"0.25\"\nselect-tab 198 1208 134\nset-cell 280 1391 15 1 \"0.75\"\n",
       {"phase1.pattern1.value19", "phase1.pattern1.value58"}},
      {"size_rules", size_rules, [] { pd::Edit_Size_Strain(1, 1); }, "press 198 1\n",
       "select-tab 198 1208 134\nset-cell 265 1387 6 2 \"0.125\"\n", {"phase1.pattern1.value52"}},
      {"two_axes", two_axes, [] { pd::Edit_Profile_Params(1, 1); }, "press 200 1\n",
       "select-tab 200 1441 287\nset-cell 287 1069 4 2 \"1.25\"\n", {"phase1.pattern1.value87"}},
      {"time_of_flight", time_of_flight, [] { pd::Edit_Profile_Params(1, 1); }, "press 200 1\n",
       "select-tab 200 1441 266\nset-cell 266 1384 3 1 \"0.0625\"\n", {"phase1.pattern1.value61"}},
      {"profile", [] {}, [] { pd::Edit_Profile_Params(1, 1); }, "press 200 1\n", "set-cell 143 1381 1 1 \"0.0875\"\n",
       {"phase1.pattern1.value3"}},
      {"integrated", integrated, [] { pd::Edit_Integrated_Intensities(1, 1); }, "press 194 1\n",
       "set-cell 194 1369 5 1 \"0.375\"\n", {"phase1.pattern1.value15"}},
  };
  qv::guikit_session::test::Harness h(pd::Profile_Dialog_Resources());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path base = dir / (std::string(c.name) + ".pcr");
    std::string why;
    ASSERT_TRUE(load(dir / "example.pcr"));
    c.build();
    ASSERT_TRUE(save(base, why)) << why;
    dump::Table_Dump original, unchanged, changed;
    ASSERT_TRUE(refinement_dump(base, original)) << "the refinement refuses " << base;
    for (const bool change : {false, true}) {
      ASSERT_TRUE(load(base));
      ASSERT_TRUE(h.load_script(std::string(change ? c.change : "") + c.ok)) << h.report();
      c.dialog();
      EXPECT_TRUE(h.passed()) << h.report();
      EXPECT_EQ(h.steps_left(), 0u) << h.report();
      const fs::path out = dir / (std::string(c.name) + (change ? "_changed.pcr" : "_ok.pcr"));
      ASSERT_TRUE(save(out, why)) << why;
      ASSERT_TRUE(refinement_dump(out, change ? changed : unchanged)) << "the refinement refuses " << out;
    }
    EXPECT_EQ(dump::differences(original, unchanged), "");
    EXPECT_EQ(changed_keys(original, changed), c.changed) << dump::differences(original, changed);
  }
  fs::current_path(top);
}

// The example job with the refine box of W cleared in the profile dialog
// and saved over itself; main_road.cmake then lists its codes and runs the
// refinement program on it.
TEST(MainRoad, WFixedInTheProfileDialog) {
  const fs::path dir = fs::current_path() / "scratch_main_road";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path example = fs::path(QV_SOURCE_DIR) / "examples" / "rutile";
  fs::copy_file(example / "rutile.dat", dir / "rutile.dat");
  fs::copy_file(example / "rutile.pcr", dir / "rutile.pcr");
  const fs::path top = fs::current_path();
  fs::current_path(dir);
  ASSERT_TRUE(load("rutile.pcr"));
  ASSERT_NE(C(5), 0.0f);
  qv::guikit_session::test::Harness h(pd::Profile_Dialog_Resources());
  ASSERT_TRUE(h.load_script("expect-cell 143 1381 5 1 \"0.135000\"\ncheck-cell 143 1381 6 1 off\npress 200 1\n"))
      << h.report();
  pd::Edit_Profile_Params(1, 1);
  EXPECT_TRUE(h.passed()) << h.report();
  EXPECT_EQ(C(5), 0.0f);
  // Aut stays 0, as the file has it: the save closes the hole that W's
  // number leaves.
  EXPECT_FALSE(em::Job_Controls.Aut);
  std::string why;
  EXPECT_TRUE(save("rutile.pcr", why)) << why;
  fs::current_path(top);
}
