// Copying a phase: the two refusals, the place of the copied atoms, and the
// copy written back by the control-file writer as its source.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/dimensions/copy_phase.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

class CopyPhase : public ::testing::Test {
 protected:
  std::vector<std::string> messages;
  void SetUp() override {
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Atom_Tables = tables::Atom_Tables_Type{};
    run_services::Set_Message_Sink({[this](std::string_view t) { messages.emplace_back(t); }, {}});
  }
  void TearDown() override { run_services::Set_Message_Sink({}); }
  void phases(const std::vector<int>& nat) {
    tables::Phase_Tables = tables::Phase_Tables_Type{};
    tables::Job_Controls.Nph = static_cast<int>(nat.size());
    int k = 0;
    for (std::size_t p = 0; p < nat.size(); ++p) {
      tables::Phase_Tables(static_cast<int>(p) + 1).Nat = nat[p];
      for (int i = 1; i <= nat[p]; ++i) tables::Atom_Tables(++k).Label = "P" + std::to_string(p + 1) + "_" + std::to_string(i);
    }
  }
};

TEST_F(CopyPhase, RefusalsChangeNothing) {
  phases(std::vector<int>(16, 1));
  EXPECT_FALSE(dimensions::Copy_Phase(3));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("Error copying the Phase. You already have the maximum number of phases allowed!"), std::string::npos);

  // 800 atoms in all: a phase of 31 does not fit, one of 30 does.
  messages.clear();
  phases({769, 31});
  EXPECT_FALSE(dimensions::Copy_Phase(2));
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].find("The maximum number of atoms allowed was superada!"), std::string::npos);
  EXPECT_EQ(tables::Phase_Tables(3).Nat, 0);
  messages.clear();
  phases({770, 30});
  EXPECT_TRUE(dimensions::Copy_Phase(2));
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(tables::Phase_Tables(3).Nat, 30);
  EXPECT_EQ(tables::Atom_Tables(830).Label.trimmed(), "P2_30");
  EXPECT_FALSE(dimensions::Copy_Phase(0));
  EXPECT_FALSE(dimensions::Copy_Phase(3));  // not yet a phase of the job
}

TEST_F(CopyPhase, AtomsGoBehindTheLastPhase) {
  phases({2, 3});
  ASSERT_TRUE(dimensions::Copy_Phase(2));
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(tables::Atom_Tables(5 + i).Label.trimmed(), "P2_" + std::to_string(i));
  ASSERT_TRUE(dimensions::Copy_Phase(1));  // still Nph 2: the slot of phase 3 again
  EXPECT_EQ(tables::Atom_Tables(6).Label.trimmed(), "P1_1");
  EXPECT_EQ(tables::Atom_Tables(7).Label.trimmed(), "P1_2");
}

// The lines of phase block `p` of a written control file, from its name line
// to the line before the next phase (or the closing lines), without the
// heading that carries the phase number.
std::vector<std::string> phase_block(const std::vector<std::string>& lines, int p) {
  std::vector<std::string> block;
  int seen = 0;
  bool in = false;
  for (const auto& l : lines) {
    if (l.rfind("!  Data for PHASE number:", 0) == 0) {
      in = ++seen == p;
      continue;
    }
    if (in && l.rfind("!  2Th1/TOF1", 0) == 0) break;
    if (in) block.push_back(l);
  }
  // The rule before the next phase's heading belongs to that phase.
  if (!block.empty() && block.back().rfind("!-----", 0) == 0) block.pop_back();
  return block;
}

TEST_F(CopyPhase, TheCopyIsWrittenAsItsSource) {
  using namespace control_file::testing;
  Scratch_Directory dir(test_name());
  small_dimensions();
  const std::string src = read_file(std::string(QV_CONTROL_FILE_DATA) + "/phases/phase_nuclear.pcr");
  ASSERT_FALSE(src.empty());
  write_file("job.dat", "1\n");
  ASSERT_EQ(read_text(src).code, 0);
  const int nph = tables::Job_Controls.Nph;
  ASSERT_TRUE(dimensions::Copy_Phase(1));
  tables::Job_Controls.Nph = nph + 1;
  control_file::Control_File_Lines out;
  control_file::Compose_Control_File(out);
  const auto a = phase_block(out.records, 1), b = phase_block(out.records, nph + 1);
  ASSERT_GT(a.size(), 10u);
  ASSERT_EQ(a.size(), b.size());
  // Line for line, but for the record number (Spc) of a SASH atom: the copy's
  // records follow the job's, as a reading of the file numbers them.
  const int sash = tables::Job_Controls.SASH_Count / 2;
  int k = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() > 75 && a[i].substr(7, 4) == "SASH") {
      ++k;
      EXPECT_EQ(b[i].substr(0, 75), a[i].substr(0, 75));
      EXPECT_EQ(std::stoi(b[i].substr(75)), std::stoi(a[i].substr(75)) + sash) << a[i];
    } else {
      EXPECT_EQ(a[i], b[i]) << i;
    }
  }
  EXPECT_EQ(k, 2);
  // The copy shares the refined-parameter numbers of its source.
  for (int s = 1; s <= tables::N_Phase_Slots; ++s)
    ASSERT_EQ(tables::Phase_Parameters.Number(nph + 1, s, 1), tables::Phase_Parameters.Number(1, s, 1)) << s;
}

}  // namespace
