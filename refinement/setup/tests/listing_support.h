// What the listing tests of the set-up share: the observed-data fixture (a
// scratch directory, memory listings, the stop path as an exception), the
// job-level stages run in their order, the summary listing, the golden files.
#pragma once
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/runtime/units.h"
#include "refinement/observed_data/tests/obs_support.h"
#include "refinement/setup/pattern_description.h"
#include "refinement/setup/setup_run.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/linear_restraints.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

namespace listing_test {

using namespace qv;

class Listing_Fixture : public obs_test::Obs_Fixture {
 protected:
  std::vector<std::string> trace;
  void SetUp() override {
    Obs_Fixture::SetUp();
    tables::Control_File_Head = tables::Control_File_Head_Type{};
    tables::Global_Parameters = tables::Global_Parameters_Type{};
    tables::Scattering_Tables = tables::Scattering_Tables_Type{};
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Phase_Pattern_Tables = tables::Phase_Pattern_Tables_Type{};
    tables::Phase_Parameters = tables::Phase_Parameters_Type{};
    tables::Phase_Line_Tables = tables::Phase_Line_Tables_Type{};
    tables::Atom_Tables = tables::Atom_Tables_Type{};
    tables::Linear_Restraints = {};
    for (auto& w : tables::Histogram_Wavelengths) w.clear();
    setup::Numerical_Profile = setup::Numerical_Profile_Type{};
    tables::Run_File_Names.File_Code() = "job";
    setup::Set_Stage_Trace([this](std::string_view s) { trace.emplace_back(s); });
  }
  void TearDown() override {
    setup::Set_Stage_Trace({});
    Obs_Fixture::TearDown();
  }
  static void name_pattern(int n, const std::string& name, const std::string& ext) {
    tables::Run_File_Names.Data_File_Name[static_cast<std::size_t>(n)] = name;
    tables::Run_File_Names.Data_File_Ext[static_cast<std::size_t>(n)] = ext;
  }
  // The listings from the data-file lines to the job options, then the
  // banner (with the Laue block) of every pattern, without the observed data.
  static void run_listing_stages() {
    const int npatt = tables::Run_Dimensions.NPATT;
    for (int n = 1; n <= npatt; ++n) setup::List_Data_File_Line(n);
    setup::Write_Summary_Title();
    for (int n = 1; n <= npatt; ++n) setup::List_Pattern_Conditions(n);
    setup::List_Job_Options();
    for (int n = 1; n <= npatt; ++n) {
      const auto& p = tables::Pattern_Tables(n);
      if (p.Int_Pattern && p.Uni != 10) continue;
      setup::List_Pattern_Banner(n);
      if (p.Uni == 10) setup::List_Laue_Pattern(n);
    }
  }
  static std::string out_text() { return runtime::Memory_Unit_Output(7); }
  static std::string sum_text() { return runtime::Memory_Unit_Output(8); }
  static std::vector<std::string> summary() { return obs_test::split_lines(sum_text()); }
  // Compares with tests/data/golden/<name>; QV_WRITE_GOLDEN=1 rewrites the
  // file instead (then read it through by hand before committing it).
  static void expect_golden(const std::string& name, const std::string& text) {
    const std::string path = std::string(QV_TEST_DATA_DIR) + "/golden/" + name;
    if (std::getenv("QV_WRITE_GOLDEN")) std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(obs_test::slurp(path), text) << "golden file " << name;
  }
  // Every text of tests/data/quoted_texts/<name> (one a line; a line may end
  // in blanks, kept) must be a line of `text`, or the start of one when the
  // entry ends in "...".
  static void expect_quoted_lines(const std::string& name, const std::string& text) {
    const auto lines = obs_test::split_lines(text);
    std::ifstream f(std::string(QV_TEST_DATA_DIR) + "/quoted_texts/" + name);
    int n = 0;
    for (std::string q; std::getline(f, q);) {
      if (q.empty() || q[0] == '#') continue;
      ++n;
      const bool prefix = q.size() >= 3 && q.compare(q.size() - 3, 3, "...") == 0;
      if (prefix) q.resize(q.size() - 3);
      bool found = false;
      for (const auto& l : lines) found = found || (prefix ? l.rfind(q, 0) == 0 : l == q);
      EXPECT_TRUE(found) << name << ": no line \"" << q << "\"";
    }
    EXPECT_GT(n, 0) << name;
  }
};

}  // namespace listing_test
