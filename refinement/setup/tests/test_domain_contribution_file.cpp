// The head of the domain-contribution file: byte for byte for two domains,
// a label line as long as twelve domains need, one head per phase and run
// (a second pattern adds nothing, a second phase adds its own head), and a
// new run replacing the file.
#include <gtest/gtest.h>

#include <string>

#include "refinement/setup/phase_header.h"
#include "refinement/setup/tests/phase_support.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;

namespace {

// Checks the text that the set-up writes at the head of job_mdom.hkl. A test adds phases, gives
// each a set of magnetic domains with domains(), writes the heads and compares what file() reads
// back. Which heads have been written is remembered between calls, so the fixture starts the file
// anew before and after each test.
class DomainContributionFile : public phase_test::Phase_Fixture {
 protected:
  void SetUp() override {
    Phase_Fixture::SetUp();
    // The file code is the first part of the name that file() opens, so it is set before any head
    // is written.
    tables::Run_File_Names.File_Code() = "job";
    setup::Start_Domain_Contribution_File();
  }
  void TearDown() override {
    setup::Start_Domain_Contribution_File();
    Phase_Fixture::TearDown();
  }
  // Phase p with nd domains in set `set`.
  static void domains(int p, int set, int nd, bool chirality) {
    tables::Phase_Tables(p).Domain_Set_Index = set;
    auto& s = tables::Magnetic_Domain_Sets[static_cast<std::size_t>(set)];
    s = {};
    s.nd = nd;
    s.Chirality = chirality;
    for (int d = 1; d <= nd; ++d) {
      // Even domains reverse y and odd ones keep the identity, so neighbouring matrices differ in
      // print and a domain written twice would show.
      s.Rotation[static_cast<std::size_t>(d)] = {{{1, 0, 0}, {0, d % 2 == 0 ? -1 : 1, 0}, {0, 0, 1}}};
      // Equal populations adding up to 1, with code 0: two domains print 0.5000 each.
      s.Population[static_cast<std::size_t>(d)] = {1.0f / static_cast<float>(nd), 0.0f};
    }
  }
  static std::string file() {
    // Text still held in the unit's buffer would be absent from the file on disk.
    runtime::Flush_Unit(setup::Domain_File_Unit);
    return obs_test::slurp("job_mdom.hkl");
  }
};

}  // namespace

TEST_F(DomainContributionFile, TwoDomainsWithoutChirality) {
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 1);
  domains(1, 1, 2, false);
  setup::Write_Domain_Contribution_Head(1);
  const std::string rule = "  " + std::string(85, '=');
  const std::string expected =
      " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase: 1\n"
      " => Calculations displayed only for the first cycle\n"
      "      Matrix of Magnetic Domain #: 1 -> Population:       0.5000  Code:      0.0000\n"
      "                       1   0   0\n                       0   1   0\n                       0   0   1\n"
      "      Matrix of Magnetic Domain #: 2 -> Population:       0.5000  Code:      0.0000\n"
      "                       1   0   0\n                       0  -1   0\n                       0   0   1\n"
      "   \n" + rule + "\n  = h      k      l      F2mag                  F2-for each domain                    =\n" + rule +
      "\n" + std::string(31, ' ') + "      D: 1      D: 2\n";
  EXPECT_EQ(file(), expected);
}

TEST_F(DomainContributionFile, TwelveDomainsWithChiralityOnOneLongLine) {
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 1);
  domains(1, 1, 12, true);
  setup::Write_Domain_Contribution_Head(1);
  const std::string text = file();
  std::string labels(31, ' ');
  // Each label is ten characters wide; a two-digit number takes the place of the blank after the
  // colon. The line is thus 31 + 12 x 10 + 12 x 10 = 271 characters long.
  for (int d = 1; d <= 12; ++d) labels += (d < 10 ? "      D: " : "      D:") + std::to_string(d);
  for (int d = 1; d <= 12; ++d) labels += (d < 10 ? "     Ch: " : "     Ch:") + std::to_string(d);
  EXPECT_EQ(labels.size(), 271u);
  // The line breaks on both sides make sure that the labels are not wrapped.
  EXPECT_NE(text.find("\n" + labels + "\n"), std::string::npos) << text;
}

TEST_F(DomainContributionFile, OneHeadPerPhaseAndRun) {
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 1);
  add_phase("P 1", {5, 6, 7, 90, 90, 90}, {}, 1);
  domains(1, 1, 2, false);
  // A different set and number of domains, so the two phases share no domain data.
  domains(2, 2, 3, false);
  const std::string head1 = "Magnetic Domains for phase: 1\n", head2 = "Magnetic Domains for phase: 2\n";
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  setup::Write_Domain_Contribution_Head(1);
  setup::Write_Domain_Contribution_Head(1);  // the phase in a second pattern
  setup::Write_Domain_Contribution_Head(2);
  std::string text = file();
  EXPECT_EQ(count(text, head1), 1);
  EXPECT_EQ(count(text, head2), 1);
  EXPECT_LT(text.find(head1), text.find(head2));
  // A new run replaces the file.
  setup::Start_Domain_Contribution_File();
  // Only phase 2 is written after the restart. No head of phase 1 shows that the old text is gone,
  // and one head of phase 2 shows that its earlier writing has been forgotten.
  setup::Write_Domain_Contribution_Head(2);
  text = file();
  EXPECT_EQ(count(text, head1), 0);
  EXPECT_EQ(count(text, head2), 1);
}
