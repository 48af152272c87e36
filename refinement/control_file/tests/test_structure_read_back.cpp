// A phase written by the control-file writer and read back by the library's
// control-file phase reader: the same cell, group and atoms, for seeded
// random structures of every crystal family.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/structure_files/pcr_phases.h"
#include "library/structure_files/structure_files_error.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/control_file/write_control_file.h"
#include "refinement/run_services/sinks.h"

using namespace qv;
using namespace qv::control_file::testing;

namespace {

// Draws random phases for six space groups, writes each as control-file text, loads it with the
// job reader, has Write_Control_File put it back into job.pcr, and reads that file with the
// library's phase reader. The numbers drawn in memory are the expected ones, so writer and library
// reader must both agree with them. random_structure draws, job_of makes the text, and the single
// test runs the chain. State is kept in globals, so the fixture sets them before the test and the
// loop clears the library's error state each time.
class StructureReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = false;
    control_file::Set_IRF_Reader({});
    run_services::Set_Message_Sink({[](std::string_view) {}, {}});
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    scratch_.reset();
  }
  std::unique_ptr<Scratch_Directory> scratch_;
};

struct Atom {
  std::string label, type;
  float x, y, z, biso, occ;
};

struct Structure {
  std::string symbol;
  float a, b, c, alpha, beta, gamma;
  std::vector<Atom> atoms;
};

// Fixed notation keeps exponents out of the job text: 0.00001 with 5 decimals gives "0.00001",
// where a default stream would print 1e-05.
std::string fixed(float v, int decimals) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(decimals);
  s << v;
  return s.str();
}

// The symbol fixes which cell constants are free; the rest follow the family.
Structure random_structure(std::mt19937& rng, const std::string& symbol, char family) {
  // Angles from 70 to 120 degrees can close a triclinic cell: the largest, 120, is less than 70 +
  // 70, and the sum stays under 360 short of the extreme where the three are 120.
  std::uniform_real_distribution<float> len(3.0f, 15.0f), ang(70.0f, 120.0f), frac(0.0f, 1.0f), b(0.1f, 2.0f),
      occ(0.1f, 1.0f);
  std::uniform_int_distribution<int> n(1, 4);
  // With step 1e-4 a length of 7.123456 becomes 7.1235. Unrounded values would lose digits in the
  // text and use up the tolerances of the comparison.
  auto r = [](float v, float step) { return std::round(v / step) * step; };  // values the writer's widths keep
  Structure s{symbol, r(len(rng), 1e-4f), r(len(rng), 1e-4f), r(len(rng), 1e-4f), 90, 90, 90, {}};
  switch (family) {
    case 'a': s.alpha = r(ang(rng), 1e-3f); s.beta = r(ang(rng), 1e-3f); s.gamma = r(ang(rng), 1e-3f); break;
    case 'm': s.beta = r(ang(rng), 1e-3f); break;
    case 'o': break;
    case 't': s.b = s.a; break;
    case 'h': s.b = s.a; s.gamma = 120; break;
    case 'c': s.b = s.c = s.a; break;
  }
  const char* types[] = {"FE", "O", "SI", "MN", "CA"};
  const int na = n(rng);
  for (int i = 0; i < na; ++i) {
    // Labels run A1, B2, C3, D4, so they differ within a phase. The string "ABCD" limits the atom
    // count to the 4 that n can draw.
    s.atoms.push_back({std::string(1, "ABCD"[i]) + std::to_string(i + 1), types[i], r(frac(rng), 1e-5f),
                       r(frac(rng), 1e-5f), r(frac(rng), 1e-5f), r(b(rng), 1e-5f), r(occ(rng), 1e-5f)});
  }
  return s;
}

// The control file of a one-pattern job holding the structure as phase 1.
std::string job_of(const Structure& s) {
  std::string atoms;
  for (const Atom& a : s.atoms) {
    atoms += a.label + " " + a.type + " " + fixed(a.x, 5) + " " + fixed(a.y, 5) + " " + fixed(a.z, 5) + " " +
             fixed(a.biso, 5) + " " + fixed(a.occ, 5) + " 0 0 0 0\n 0 0 0 0 0\n";
  }
  std::string phase = "Random structure\n " + std::to_string(s.atoms.size()) +
                      " 0 0 0.0 0.0 1.0 0 0 0 0 0 0.0 0 7 0\n" + s.symbol + "\n" + atoms;
  phase += " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.01 -0.01 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n";
  // The decimals match the rounding steps of random_structure: 4 for lengths, 3 for angles, and 5
  // for the atom values above.
  phase += " " + fixed(s.a, 4) + " " + fixed(s.b, 4) + " " + fixed(s.c, 4) + " " + fixed(s.alpha, 3) + " " +
           fixed(s.beta, 3) + " " + fixed(s.gamma, 3) + "\n";
  phase += " 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";
  return phase_job(phase);
}

TEST_F(StructureReadBack, WrittenPhaseReadsBackWithTheSameCellGroupAndAtoms) {
  const struct {
    const char* symbol;
    char family;
    int number;
  } groups[] = {{"P -1", 'a', 2},     {"P 1 21/c 1", 'm', 14}, {"P n m a", 'o', 62},
                {"I 4/m m m", 't', 139}, {"P 63/m m c", 'h', 194}, {"F d -3 m", 'c', 227}};
  // One generator with a fixed seed feeds the 18 structures in turn, so adding a group or a draw
  // changes every structure after it.
  std::mt19937 rng(20261219);
  for (int round = 0; round < 3; ++round) {
    for (const auto& g : groups) {
      const Structure s = random_structure(rng, g.symbol, g.family);
      SCOPED_TRACE(std::string(g.symbol) + ", round " + std::to_string(round));
      write_file("job.pcr", "");
      const Reading r = read_text(job_of(s));
      ASSERT_EQ(r.code, 0) << (r.lines.empty() ? std::string() : r.lines[0]);
      control_file::Write_Control_File();
      ASSERT_EQ(text::FindFMT_Error_Code, 0);
      std::vector<std::string> lines;
      {
        std::istringstream in(read_file("job.pcr"));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
      }
      ASSERT_FALSE(lines.empty());

      // The error state outlives a call, so a failure from an earlier read would otherwise show up
      // in the check below.
      structure_files::Reset_Structure_Files_Error();
      cell::Cell_Type cell;
      symmetry::SpaceGroup_Type group;
      atoms::Atom_Site_List_Type list;
      structure_files::Read_PCR_Phase(lines, static_cast<int>(lines.size()), cell, group, list);
      ASSERT_FALSE(structure_files::Structure_Files_Error_State.flag)
          << structure_files::Structure_Files_Error_State.message.trimmed();
      // The group is compared by number, which does not depend on how the symbol is spelled or
      // spaced.
      EXPECT_EQ(group.Number, g.number);
      const float lengths[] = {s.a, s.b, s.c}, angles[] = {s.alpha, s.beta, s.gamma};
      for (int i = 0; i < 3; ++i) {
        // Each tolerance is one unit of the last decimal that job_of writes for that quantity.
        EXPECT_NEAR(cell.Lengths[i], lengths[i], 1e-4) << i;
        EXPECT_NEAR(cell.Angles[i], angles[i], 1e-3) << i;
      }
      // This has to stop the test on a mismatch, because the loop below indexes list.Atoms by the
      // expected count and order.
      ASSERT_EQ(list.N_Atoms, static_cast<int>(s.atoms.size()));
      for (std::size_t k = 0; k < s.atoms.size(); ++k) {
        const auto& got = list.Atoms[k];
        const Atom& want = s.atoms[k];
        EXPECT_EQ(got.Label.trimmed(), want.label);
        EXPECT_NEAR(got.X[0], want.x, 1e-5) << want.label;
        EXPECT_NEAR(got.X[1], want.y, 1e-5) << want.label;
        EXPECT_NEAR(got.X[2], want.z, 1e-5) << want.label;
        EXPECT_NEAR(got.Biso, want.biso, 1e-5) << want.label;
        EXPECT_NEAR(got.Occ, want.occ, 1e-5) << want.label;
      }
    }
  }
}

}  // namespace
