// A save of the editor is a fixed point, and the refinement program reads
// the constraints it wrote: every control file of the refinement's test
// data, of the code fixtures and the example job is loaded as the shell
// loads it (read with the phase symmetry, numbered, codewords rebuilt, Nba
// signs given back) and saved as the shell saves it (signs, halved -k
// counts, phase symmetry, numbering, the writer). Loading and saving the
// saved file again gives it byte for byte. The refinement's reader with its
// numbering reads the saved file into the same constraints: the same slots
// are refined, with the same multipliers, and two slots share a number in
// one program exactly when they share one in the other.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <vector>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "editor/editor_codes/tests/two_programs.h"
#include "editor/editor_shell/tests/saved_job_compare.h"
#include "editor/editor_codes/stages.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/read_control_file.h"
#include "editor/editor_shell/control_file.h"
#include "editor/editor_settings/settings_file.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/editor_main.h"
#include "platform/guikit_session/harness.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/tests/table_dump.h"
#include "refinement/control_file/write_control_file.h"

const qv::guikit::Resource_Set& vigol_resources();

using namespace two_programs;
using namespace saved_job_compare;
namespace em = qv::editor_model;

namespace {

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shell's load of `pcr` (read, numbering, codewords, Nba signs); false
// when the reader or the numbering refuses the file. `split` receives the
// listing of the numbering, before the codewords are rebuilt.
bool shell_load(const fs::path& pcr, std::string* split = nullptr) {
  em::Job_Controls.File_Code = pcr.stem().string();
  em::Editor_Reset_Job_Data();
  qv::editor_codes::Editor_Code_State = {};
  em::Pattern_Tables.Data_File_Code(1) = "";
  qv::text::FindFMT_Error_Code = 0;
  qv::text::FindFMT_Message_Lines.count = 0;
  if (!open_on_unit_1(pcr)) return false;
  // The shell's reader: with the codes' phase symmetry.
  if (!qv::editor_reader::Installed_Reader_Services().Set_Phase_Symmetry)
    qv::editor_reader::Install_Reader_Services({{}, qv::editor_codes::Reader_Phase_Symmetry});
  qv::editor_reader::Editor_Read_Control_File();
  qv::runtime::Close_Unit(1);
  if (em::Editor_Error_State.Flag || qv::text::FindFMT_Error_Code != 0) {
    std::cout << pcr.filename().string() << ": " << em::Editor_Error_State.Message.trimmed();
    for (int i = 1; i <= qv::text::FindFMT_Message_Lines.count; ++i)
      std::cout << " | " << qv::text::FindFMT_Message_Lines.line(i).trimmed();
    std::cout << "\n";
    em::Editor_Error_State.Flag = false;
    return false;
  }
  for (int p = 1; p <= em::Run_Dimensions.NPATT; ++p)
    if (em::Pattern_Tables.Nba_Sign(p) == -1) em::Pattern_Tables.Nba(p) = -std::abs(em::Pattern_Tables.Nba(p));
  std::string why;
  if (!qv::editor_codes::Assign_Codes_Stage(why) || qv::text::FindFMT_Error_Code != 0) return false;
  if (split) *split = editor_codes_test::editor_code_listing();
  return qv::editor_codes::Make_Codewords_Stage(why) && qv::text::FindFMT_Error_Code == 0;
}

// The lines of two texts that differ, numbered.
std::string line_differences(const std::string& a, const std::string& b) {
  const auto la = lines_of(a), lb = lines_of(b);
  std::ostringstream d;
  for (std::size_t k = 0; k < std::max(la.size(), lb.size()); ++k) {
    const std::string x = k < la.size() ? la[k] : "(none)", y = k < lb.size() ? lb[k] : "(none)";
    if (x != y) d << "line " << k + 1 << ":\n  " << x << "\n  " << y << "\n";
  }
  return d.str();
}

// The refinement's reading of a file with its numbering (its reader runs
// its phase symmetry); an empty listing when it refuses the file. The
// set-up's rebuild and second numbering are left out as the editor's load
// leaves its own: a rebuild with Aut off zeroes the codewords that hold a
// multiplier without a number in both programs.
std::string refinement_codes(const fs::path& pcr) {
  const Outcome r = with_refinement(pcr);
  return r.read && r.code == 0 ? r.listing : std::string();
}

// The refinement's reading of a file with the set-up's code stage (split,
// rebuild, split again), as its roundtrip with codes runs it; false when it
// refuses the file or its codes.
bool refinement_code_stage(const fs::path& pcr) {
  const Outcome r = with_refinement(pcr);
  if (!r.read || r.code != 0) return false;
  control_file::Make_Atom_Codewords();
  control_file::Assign_Refinement_Codes();
  return text::FindFMT_Error_Code == 0;
}

bool refinement_write(const fs::path& pcr) {
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  return control_file::Write_Lines_To_File(out, pcr.string(), "cannot open " + pcr.string()).empty();
}

TEST(SaveWithCodes, IsAFixedPointThatTheRefinementReadsAlike) {
  int saved = 0;
  for_each_scratch_copy([&](const fs::path& copy, const std::string& name) {
    SCOPED_TRACE(name);
    if (!shell_load(copy)) {
      std::cout << "not loaded by the editor: " << name << "\n";
      return;
    }
    // The shell saves over the job's own file.
    std::string why;
    if (!qv::editor_shell::Write_Prepared_Control_File(copy.string(), why)) {
      std::cout << "not saved: " << name << ": " << why << "\n";
      return;
    }
    const std::string first = contents(copy);
    std::string split;
    ASSERT_TRUE(shell_load(copy, &split)) << "the saved file does not load";
    ASSERT_TRUE(qv::editor_shell::Write_Prepared_Control_File(copy.string(), why)) << why;
    EXPECT_EQ(line_differences(first, contents(copy)), "") << "the second save differs from the first";
    const std::string listing = refinement_codes(copy);
    ASSERT_FALSE(listing.empty()) << "the refinement refuses the saved file";
    EXPECT_EQ(constraint_differences(parse(split), parse(listing)), "");
    ++saved;
  }, "save_fixed_point_");
  std::cout << saved << " files saved\n";
  EXPECT_GT(saved, 10);
}

// The editor's save of f and the refinement's own save of f (its reading
// with the code stage, written back), each read by the refinement with its
// code stage: equal values, and the same constraints up to a renaming of the
// numbers.
TEST(SaveWithCodes, BothProgramsSavesGiveTheRefinementTheSameJob) {
  int compared = 0;
  for_each_scratch_copy([&](const fs::path& copy, const std::string& name) {
    SCOPED_TRACE(name);
    const fs::path theirs = copy.parent_path() / "refinement";
    fs::create_directories(theirs);
    if (!refinement_code_stage(copy)) {
      std::cout << "not numbered by the refinement: " << name << "\n";
      return;
    }
    ASSERT_TRUE(refinement_write(theirs / copy.filename()));
    if (!shell_load(copy)) return;
    std::string why;
    if (!qv::editor_shell::Write_Prepared_Control_File(copy.string(), why)) return;
    ASSERT_TRUE(refinement_code_stage(copy)) << "the refinement refuses the editor's save";
    auto editor_values = values_only(control_file::testing::dump_tables());
    const Codes editor = parse(refinement_listing());
    ASSERT_TRUE(refinement_code_stage(theirs / copy.filename())) << "the refinement refuses its own save";
    auto refinement_values = values_only(control_file::testing::dump_tables());
    const Codes refinement = parse(refinement_listing());
    if (name == "pl_multi.pcr")
      // The editor's model keeps Pr1-Pr3 and the first March-Dollase axis of
      // a phase in one place: the editor writes the axis as Pr1-Pr3.
      for (auto* d : {&editor_values, &refinement_values})
        for (const char* k : {"phase1.pattern1.Pr1", "phase1.pattern1.Pr2", "phase1.pattern1.Pr3"}) d->erase(k);
    EXPECT_EQ(control_file::testing::differences(editor_values, refinement_values), "");
    EXPECT_EQ(constraint_differences(editor, refinement), "");
    ++compared;
  }, "save_both_");
  std::cout << compared << " files compared\n";
  EXPECT_GT(compared, 10);
}

// The saves of the code fixtures keep the constraints that their files
// hold: a slot tied by the commands stays tied to its partner.
TEST(SaveWithCodes, TiedSlotsStayTied) {
  const fs::path src(QV_SOURCE_DIR);
  const fs::path home = fs::current_path();
  const fs::path scratch = home / "save_codes_commands";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  for (const char* f : {"codes_commands.pcr", "codes_commands.dat"})
    fs::copy_file(src / "editor/editor_codes/tests/data" / f, scratch / f);
  fs::current_path(scratch);
  std::string split;
  ASSERT_TRUE(shell_load(scratch / "codes_commands.pcr", &split));
  const Codes loaded = parse(split);
  std::string why;
  ASSERT_TRUE(qv::editor_shell::Write_Prepared_Control_File((scratch / "codes_commands.pcr").string(), why)) << why;
  const std::string listing = refinement_codes(scratch / "codes_commands.pcr");
  fs::current_path(home);
  fs::remove_all(scratch);
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(constraint_differences(loaded, parse(listing)), "");
  // Some number is shared by two slots (the SAME and VARY commands tie them).
  std::map<int, int> uses;
  for (const auto& [where, v] : loaded.slots)
    if (v.first != 0) ++uses[v.first];
  bool shared = false;
  for (const auto& [n, k] : uses) shared = shared || k > 1;
  EXPECT_TRUE(shared);
}


// The whole program on each job: ViGOL started on the file, Save, Exit, as a
// user would, with the editor's own reader, codes and writer. The
// refinement's reader finds in the saved file the tables it finds in the
// file given: the same values, and the same constraints up to a renaming of
// the parameter numbers. What a save changes by design: Pcr is written 1.
TEST(SaveWithCodes, ShellLoadAndSaveKeepTheRefinementsTables) {
  const char* old_home = std::getenv("HOME");
  const std::string kept_home = old_home ? old_home : "";
  int compared = 0;
  for_each_scratch_copy([&](const fs::path& copy, const std::string& name) {
    SCOPED_TRACE(name);
    // Both files through the refinement's reading with its code stage, as a
    // run takes them (a file's flags become numbers there).
    if (!refinement_code_stage(copy)) {
      std::cout << "not read by the refinement: " << name << "\n";
      return;
    }
    auto given_values = values_only(control_file::testing::dump_tables());
    const Codes given_codes = parse(refinement_listing());
    if (!shell_load(copy)) {
      std::cout << "not loaded by the editor: " << name << "\n";
      return;
    }
    const fs::path home = copy.parent_path() / "home";
    fs::create_directories(home / ".zqs");
    setenv("HOME", home.c_str(), 1);
    qv::editor_settings::Reset_Editor_Shell_State();
    qv::editor_settings::Editor_Settings = qv::editor_settings::Editor_Settings_Type{};
    {
      qv::guikit_session::test::Harness h(vigol_resources());
      const std::string job = copy.filename().string();
      const char* argv[] = {"ViGOL", job.c_str()};
      qv::runtime::Set_Command_Arguments(2, argv);
      ASSERT_TRUE(h.load_script("command 40008\ncommand 40005\n")) << h.report();
      EXPECT_EQ(qv::editor_shell::Control_File_Editor_Main(), 0);
      EXPECT_TRUE(h.passed()) << h.report();
    }
    ASSERT_TRUE(refinement_code_stage(copy)) << "the refinement refuses the saved file";
    auto saved_values = values_only(control_file::testing::dump_tables());
    const Codes saved_codes = parse(refinement_listing());
    EXPECT_EQ(std::get<long>(saved_values.at("Pcr")), 1);
    for (auto* d : {&given_values, &saved_values}) d->erase("Pcr");
    if (name == "pl_multi.pcr")
      // Pr1-Pr3 and the first March-Dollase axis share one place in the
      // editor's model (see BothProgramsSavesGiveTheRefinementTheSameJob).
      for (auto* d : {&given_values, &saved_values})
        for (const char* k : {"phase1.pattern1.Pr1", "phase1.pattern1.Pr2", "phase1.pattern1.Pr3"}) d->erase(k);
    EXPECT_EQ(control_file::testing::differences(given_values, saved_values), "");
    EXPECT_EQ(constraint_differences(given_codes, saved_codes), "");
    ++compared;
  }, "shell_round_trip_");
  if (old_home) setenv("HOME", kept_home.c_str(), 1);
  std::cout << compared << " files compared\n";
  EXPECT_GT(compared, 10);
}

// Pcr 2 (a run writes a new file) still saves over the job's own file, with
// Pcr 1; nothing else is written beside it.
TEST(SaveWithCodes, ShellSaveOfPcrTwoWritesTheJobWithPcrOne) {
  const fs::path src(QV_SOURCE_DIR);
  const fs::path dir = fs::current_path() / "shell_save_pcr2";
  fs::remove_all(dir);
  fs::create_directories(dir / "home" / ".zqs");
  std::ifstream in(src / "examples/rutile/rutile.pcr");
  std::ofstream out(dir / "rutile.pcr");
  bool next = false, changed = false;
  for (std::string l; std::getline(in, l);) {
    if (next) {
      std::istringstream s(l);
      std::vector<int> v;
      for (int x; s >> x;) v.push_back(x);
      ASSERT_GE(v.size(), 5u);
      v[4] = 2;
      l.clear();
      for (int x : v) l += qv::runtime::Format_Text("(i4)", {x});
      changed = true;
    }
    next = l.rfind("!Ipr Ppl Ioc Mat Pcr", 0) == 0;
    out << l << "\n";
  }
  out.close();
  ASSERT_TRUE(changed);
  fs::copy_file(src / "examples/rutile/rutile.dat", dir / "rutile.dat");
  const fs::path home = fs::current_path();
  fs::current_path(dir);
  const char* old_home = std::getenv("HOME");
  const std::string kept_home = old_home ? old_home : "";
  setenv("HOME", (dir / "home").c_str(), 1);
  const Outcome given = with_refinement(dir / "rutile.pcr");
  ASSERT_TRUE(given.read);
  auto given_values = values_only(control_file::testing::dump_tables());
  EXPECT_EQ(std::get<long>(given_values.at("Pcr")), 2);
  qv::editor_settings::Reset_Editor_Shell_State();
  qv::editor_settings::Editor_Settings = qv::editor_settings::Editor_Settings_Type{};
  {
    qv::guikit_session::test::Harness h(vigol_resources());
    const char* argv[] = {"ViGOL", "rutile.pcr"};
    qv::runtime::Set_Command_Arguments(2, argv);
    ASSERT_TRUE(h.load_script("command 40008\ncommand 40005\n")) << h.report();
    EXPECT_EQ(qv::editor_shell::Control_File_Editor_Main(), 0);
    EXPECT_TRUE(h.passed()) << h.report();
  }
  const Outcome saved = with_refinement(dir / "rutile.pcr");
  ASSERT_TRUE(saved.read);
  auto saved_values = values_only(control_file::testing::dump_tables());
  EXPECT_EQ(std::get<long>(saved_values.at("Pcr")), 1);
  for (auto* d : {&given_values, &saved_values}) d->erase("Pcr");
  EXPECT_EQ(control_file::testing::differences(given_values, saved_values), "");
  std::vector<std::string> pcr_files;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pcr") pcr_files.push_back(e.path().filename().string());
  EXPECT_EQ(pcr_files, std::vector<std::string>{"rutile.pcr"});
  if (old_home) setenv("HOME", kept_home.c_str(), 1);
  fs::current_path(home);
  fs::remove_all(dir);
}

}  // namespace
