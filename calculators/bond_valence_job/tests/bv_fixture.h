// What the front end's tests share: a scratch folder entered as the current
// directory, the job and the environment reset, a headless kit with the
// program's resources, the program run on a script (with an optional
// command-line job), and reading and writing small files.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "calculators/bond_valence_job/bond_valence_dialog.h"
#include "calculators/bond_valence_job/bond_valence_job.h"
#include "calculators/bond_valence_job/bond_valence_run.h"
#include "calculators/bond_valence_job/bond_valence_shell.h"
#include "calculators/bond_valence_job/cif_import.h"
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/session.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/units.h"

namespace bv_test {

namespace fs = std::filesystem;
namespace bj = qv::bond_valence_job;
using qv::guikit_session::Script;

// Binary mode keeps carriage returns, so tests compare exact bytes. A missing file reads as empty
// text, the same as an empty file.
inline std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces what was there. The folder must exist already, since a failed open is not reported; the
// text is on disk once the stream closes at return.
inline void write_file(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// A small rutile job: its group by symbol, two atoms.
inline const char* Rutile_Structure =
    "Title Rutile TiO2\n"
    "Cell   4.5940   4.5940   2.9590   90.000   90.000   90.000\n"
    "Spgr  P 42/m n m\n"
    "Atom Ti  Ti+4  0.00000  0.00000  0.00000  0.40  0.125\n"
    "Atom O   O-2   0.30480  0.30480  0.00000  0.50  0.250\n";

// The instruction fields and the three tables of the job, one a line.
inline std::string job_summary() {
  // Texts are trimmed so that padding does not matter in a comparison. The switches run together
  // in the order distances, restraints, soft: "switches=101" has the first and last set.
  const auto& j = bj::Bond_Valence_Job;
  std::ostringstream s;
  s << "title=" << j.Title.trimmed() << "\nsymbol=" << j.Space_Group_Symbol.trimmed() << "\nops=" << j.Operator_List
    << "\ncell=" << j.Cell_Text.trimmed() << "\ndmax=" << j.Dmax_Text.trimmed() << "\ntol=" << j.Tolerance_Text.trimmed()
    << "\nrestda=" << j.Restraint_Limits.trimmed() << "\nrfile=" << j.Restraints_File.trimmed()
    << "\nmap=" << j.Map_Kind << ":" << j.Map_Parameters.trimmed() << "\nperc=" << j.Percolation << ":"
    << j.Percolation_Energy.trimmed() << "\nswitches=" << j.Distances << j.Restraints << j.Soft
    << "\nascii=" << j.Ascii_Map << "\n";
  // The count sets the number of rows shown, so table entries beyond it stay out of the summary.
  for (int i = 0; i < j.N_Atoms; ++i) s << "atom=" << j.Atom_Texts[i].trimmed() << "\n";
  for (int i = 0; i < j.N_Params; ++i) s << "bvparm=" << j.Param_Texts[i].trimmed() << "\n";
  for (int i = 0; i < j.N_Commands; ++i) s << "kvs=" << j.Command_Texts[i].trimmed() << "\n";
  return s.str();
}

// Gives each test its own folder, job and kit. The current directory and the environment variables
// belong to the whole process, so tests built on this cannot run side by side in one process.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    // The job and the environment outlive a test, so values left by the one before are replaced by
    // defaults.
    bj::Bond_Valence_Job = bj::Bond_Valence_Job_Type{};
    bj::Bond_Valence_Environment = bj::Bond_Valence_Environment_Type{};
    qv::runtime::Reset_All_Units();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch_") + info->test_suite_name() + "_" + info->name();
    // Parameterised tests have slashes in their names, which would make nested folders: suite
    // "A/B" with test "Run/0" becomes "scratch_A_B_Run_0".
    for (char& c : name)
      if (c == '/') c = '_';
    top = fs::current_path();
    dir = top / name;
    // Clears what an earlier run left. TearDown does not delete the folder, so its files can be
    // looked at after a failure.
    fs::remove_all(dir);
    fs::create_directories(dir / "home");
    fs::current_path(dir);
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    old_home = getenv("HOME") ? getenv("HOME") : "";
    old_path = getenv("PATH") ? getenv("PATH") : "";
    // The settings file is looked up under HOME, so a test reads the one it wrote itself and not
    // the user's.
    setenv("HOME", (dir / "home").c_str(), 1);
    unsetenv("QUORVANE");
    unsetenv("BV_FAKE_STATUS");
    set_arguments({});
    h = std::make_unique<qv::guikit_session::test::Harness>(bj::Bond_Valence_Resources());
  }
  void TearDown() override {
    // The harness goes first, while the scratch folder is still current and the units are not yet
    // reset.
    h.reset();
    qv::runtime::Reset_All_Units();
    fs::current_path(top);
    setenv("HOME", old_home.c_str(), 1);
    setenv("PATH", old_path.c_str(), 1);
    unsetenv("BV_FAKE_RECORD");
    unsetenv("BV_FAKE_STATUS");
    set_arguments({});
  }
  static void set_arguments(const std::vector<std::string>& args) {
    // Both are static because raw pointers are handed over, and these must stay valid after the
    // call returns.
    static std::vector<std::string> held;
    static std::vector<const char*> ptrs;
    held = {"gvark_nel"};
    held.insert(held.end(), args.begin(), args.end());
    ptrs.clear();
    // Pointers are taken only once held is complete, as a growing vector may move its strings. The
    // program name is entry 0, so the first of args is argument 1.
    for (const auto& a : held) ptrs.push_back(a.c_str());
    qv::runtime::Set_Command_Arguments(static_cast<int>(ptrs.size()), ptrs.data());
  }
  Script& script() { return h->script(); }
  int run() {
    // An aborted script becomes a test failure with its report; -1 is a value that
    // Bond_Valence_Main does not return.
    try {
      return bj::Bond_Valence_Main();
    } catch (const qv::guikit_session::test::Script_Aborted& a) {
      ADD_FAILURE() << "the session aborted:\n" << a.report;
      return -1;
    }
  }
  void passed() {
    EXPECT_TRUE(h->passed()) << h->report();
    // Checked separately because a program that ends early can leave steps that were never played.
    EXPECT_EQ(h->steps_left(), 0u) << "steps of the script were not played\n" << h->report();
  }
  // Fakes of outside programs on PATH (under these names), recording into record.txt.
  void put_fakes(const std::vector<std::string>& names) {
    fs::create_directories(dir / "bin");
    for (const auto& n : names) fs::copy_file(QV_FAKE_PROGRAM, dir / "bin" / n, fs::copy_options::overwrite_existing);
    // PATH holds nothing but this folder, so a program that was not faked is not found there and
    // its failed start can be tested.
    setenv("PATH", (dir / "bin").c_str(), 1);
    setenv("BV_FAKE_RECORD", (dir / "record.txt").c_str(), 1);
    h->set_runner(qv::guikit::Runner_Mode::Spawn);
  }
  std::string record() { return read_file(dir / "record.txt"); }

  std::unique_ptr<qv::guikit_session::test::Harness> h;
  fs::path top, dir;
  std::string old_home, old_path;
};

}  // namespace bv_test
