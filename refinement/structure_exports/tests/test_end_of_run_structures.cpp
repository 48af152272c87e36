// The structure files of the final output that this build does not write:
// every job of a kind passes through them, and they say on the listing that
// they are not written.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/runtime/units.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

#include "refinement/run_services/tests/stop_outcome.h"
#include "refinement/structure_exports/end_of_run_structures.h"

using namespace qv::structure_exports;

namespace {

// Those every job of a kind passes through: one line each on the listing
// and in the window, and the run goes on.
TEST(EndOfRunStructures, PassedFilesSayTheyAreNotWritten) {
  const std::string path = std::string(QV_TEST_OUTPUT_DIR) + "/not_written.out";
  qv::runtime::Open_Unit(7, path, {qv::runtime::File_Status::Replace, qv::runtime::File_Action::Write});
  const std::string nw = " => Not written in this version: ";
  const struct {
    std::function<void()> call;
    std::string line;
  } cases[] = {
      {[] { Write_Mode_Structures(2, 3); }, nw + "the structures from the symmetry modes of phase 2"},
  };
  for (const auto& c : cases) {
    const auto got = run_services_test::Outcome_Of(c.call);
    EXPECT_EQ(got.status, 0) << c.line;
    EXPECT_NE(got.window.find(c.line), std::string::npos) << got.window;
  }
  qv::runtime::Close_Unit(7);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], cases[i].line);
}

TEST(EndOfRunStructures, NoPhaseItemIsRefused) {
  auto& J = qv::tables::Job_Controls;
  const int nph = J.Nph;
  J.Nph = 2;
  for (int jdi : {0, 1, -1, 2, -2, 3, 4}) {
    qv::tables::Phase_Tables(2).Jdi = jdi;
    EXPECT_EQ(Unbuilt_Structure_File_Request(), "") << jdi;
  }
  qv::tables::Phase_Tables(2).Jdi = 0;
  J.Nph = nph;
}

}  // namespace
