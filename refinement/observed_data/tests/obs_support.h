// What the observed-data tests share: a scratch directory per test, the run
// arrays allocated for small dimensions, the listing, .rpa and message lines
// captured, and the stop path turned into an exception.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/allocation.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_reset.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace obs_test {

using namespace qv;

// Thrown by the exit handler that SetUp installs and caught in stop_text; a stop raised outside
// stop_text leaves the test body as an exception.
struct Stopped {
  int status;
};

inline std::string slurp(const std::string& path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Blank lines inside the text are kept, but a final newline adds no extra entry: "a\r\n\nb\n"
// gives "a", "", "b".
inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream s(text);
  for (std::string l; std::getline(s, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

class Obs_Fixture : public ::testing::Test {
 protected:
  std::filesystem::path home_;
  std::vector<std::string> messages, boxes;

  void SetUp() override {
    home_ = std::filesystem::current_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep the directories of different tests apart; clearing the
    // directory first drops what an earlier run left there.
    const auto dir = home_ / (std::string("scratch_") + info->test_suite_name() + "_" + info->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    tables::Reset_Run_State();
    tables::Reset_Run_Error();
    tables::Reset_Run_File_Names();
    tables::Pattern_Tables = tables::Pattern_Tables_Type{};
    tables::IRF_Tables = tables::IRF_Tables_Type{};
    tables::Job_Controls = tables::Job_Controls_Type{};
    tables::Job_Controls.Rpa = 0;
    set_dimensions(4000, 1);
    runtime::Connect_Unit_To_Memory(7, "");
    runtime::Connect_Unit_To_Memory(8, "");
    runtime::Connect_Unit_To_Memory(2, "");
    // Both callbacks hold `this`, so TearDown has to replace the sink before the fixture is
    // destroyed.
    run_services::Set_Message_Sink({[this](std::string_view t) { messages.emplace_back(t); },
                                    [this](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      boxes.emplace_back(t);
                                    }});
    // Throwing, rather than returning, unwinds out of the code under test at the point of the
    // stop, so nothing after it runs.
    runtime::Set_Exit_Handler([](int status) { throw Stopped{status}; });
  }
  void TearDown() override {
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
    runtime::Close_Unit(7);
    runtime::Close_Unit(8);
    runtime::Close_Unit(2);
    // Without this the next SetUp would take the scratch directory as its home_ and nest its own
    // inside it.
    std::filesystem::current_path(home_);
  }
  // A test may call this again after SetUp for other sizes: the old arrays are freed first, and
  // what they held is lost.
  void set_dimensions(int maxpoint, int npatt) {
    tables::Run_Dimensions.MaxPOINT = maxpoint;
    tables::Run_Dimensions.MaxREFLX = 50;
    tables::Run_Dimensions.MaxPARAM = 20;
    tables::Run_Dimensions.MaxOVERL = 20;
    tables::Run_Dimensions.NPATT = npatt;
    dimensions::Free_Refinement_Arrays();
    dimensions::Allocate_Refinement_Arrays();
  }
  // A fixture file copied into the scratch directory as the data file of
  // pattern n.
  static void use_fixture(int n, const std::string& name, int ins) {
    // The destination is relative, so it lands in the scratch directory only once SetUp has
    // changed to it.
    std::filesystem::copy_file(std::string(QV_TEST_DATA_DIR) + "/" + name, name,
                               std::filesystem::copy_options::overwrite_existing);
    use_file(n, name, ins);
  }
  static void use_file(int n, const std::string& name, int ins) {
    // The split is at the last dot, which stays with the extension: "a.b.dat" gives "a.b" and
    // ".dat". A name without a dot makes substr throw std::out_of_range.
    const auto dot = name.rfind('.');
    tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)] = name.substr(0, dot);
    tables::Run_File_Names.Data_File_Ext[static_cast<std::size_t>(n)] = name.substr(dot);
    tables::Pattern_Tables(n).Ins = ins;
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // reader opens the file.
  static void write_file(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  static std::vector<std::string> listing() { return split_lines(runtime::Memory_Unit_Output(7)); }
  // Whole lines are compared, leading and trailing blanks included.
  static bool has_line(const std::vector<std::string>& lines, const std::string& l) {
    for (const auto& x : lines)
      if (x == l) return true;
    return false;
  }
  // The text of the stop box when `f` stops the program, "" when it returns.
  template <class F>
  std::string stop_text(F&& f) {
    // Boxes from earlier calls must not be taken for this one's; `messages` is left to accumulate.
    boxes.clear();
    try {
      f();
    } catch (const Stopped&) {
      // The last box counts when several were shown; "<no box>" tells a stop without a box from a
      // normal return.
      return boxes.empty() ? std::string("<no box>") : boxes.back();
    }
    return "";
  }
};

}  // namespace obs_test
