// The moment atom format: the line sequence by N_t and species, the local
// frames (angle and axis, or reference atoms on the second reading of the
// same line), the blocks written back for negative N_t, the generic format's
// warnings. The whole-file round trips of both formats are the
// phase_magnetic_atoms fixture's.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "refinement/control_file/atom_lines.h"
#include "refinement/control_file/magnetic_atoms.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/orbital_model_records.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Atom_Tables;

namespace {

class MagneticAtoms : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = false;
    control_file::Set_IRF_Reader({});
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    scratch_.reset();
  }
  std::unique_ptr<Scratch_Directory> scratch_;
  std::string window;
};

std::string moment_phase(int nat, const std::string& atoms) {
  return "Moments\n" + phase_lines(nat, 10, 0, "P 1\n" + atoms);
}

const std::string two_blocks = " 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n 8 9 10 11\n 0 0 0 0\n";

std::string first_error(const Reading& r) { return r.lines.empty() ? std::string() : r.lines[0]; }

}  // namespace

TEST_F(MagneticAtoms, LocalFramesByAxisOrReferenceAtoms) {
  const std::string atoms =
      "V DIPO 1 0 0.5 0 0 0.3 1 4 0\n 0 0 0 0 0\n" + two_blocks + " 2 1\n 2 3 V Cr V Cr\n"
      "Cr QUAD 1 0 0 0 0 0.3 1 4 0\n 0 0 0 0 0\n" + two_blocks + " 3\n 30 0 0 0\n";
  Reading r = read_text(phase_job(moment_phase(2, atoms)));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(tables::Job_Controls.Local_Frame_Count, 2);
  EXPECT_EQ(Atom_Tables(1).Spc, 1);
  EXPECT_EQ(Atom_Tables(2).Spc, 2);
  const auto& by_atoms = tables::Orbital_Model_Records(1);
  EXPECT_TRUE(by_atoms.Frame_By_Atoms);
  EXPECT_EQ(by_atoms.Frame_Atoms_Line.trimmed(), "2 3 V Cr V Cr");
  EXPECT_EQ(by_atoms.Radial_Ints, (std::array<int, 6>{2, 1, 0, 0, 0, 0}));
  const auto& by_axis = tables::Orbital_Model_Records(2);
  EXPECT_FALSE(by_axis.Frame_By_Atoms);
  EXPECT_FLOAT_EQ(by_axis.Frame_Angle, 30.0f);
  EXPECT_EQ(by_axis.Frame_Axis, (std::array<float, 3>{0, 0, 1}));  // a null axis is z
  EXPECT_EQ(by_axis.Radial_Ints, (std::array<int, 6>{3, 0, 0, 0, 0, 0}));
  EXPECT_FLOAT_EQ(Atom_Tables(2).Value[29], 11.0f);
  EXPECT_FLOAT_EQ(Atom_Tables(2).Value[30], 0.0f);

  const auto lines = written_phase(1);
  const std::string text = [&] {
    std::string t;
    for (const auto& l : lines) t += l + "\n";
    return t;
  }();
  EXPECT_NE(text.find("! Ia  Ip   Atom1   Atom2   Atom3   Atom4  <-- Info to calculate local Cartesian frame\n"
                      "2 3 V Cr V Cr\n"),
            std::string::npos);
  EXPECT_NE(text.find("! Angle and axis of rotation matrix to local orthogonal frame\n"
                      " 30.0000    0.0000  0.0000  1.0000\n"),
            std::string::npos);

  // A frame line that is neither four reals nor the reference-atom form.
  r = read_text(phase_job(moment_phase(1, "V DIPO 1 0 0.5 0 0 0.3 1 4 0\n 0 0 0 0 0\n" + two_blocks +
                                              " 2 1\n V Cr V Cr\n")));
  EXPECT_NE(r.code, 0);
}

TEST_F(MagneticAtoms, LineSequenceByNtAndWrittenBlocksOfNegativeNt) {
  // N_t 3 (moments, betas), -4 (no form factors), -5 (form factors without
  // the closing betas): the atom after each is read at its place.
  const std::string next = "O O 0 0 0.1 0.1 0.1 0.5 1 0 0\n 0 0 0 0 0\n";
  const struct {
    int n_t;
    std::string lines;
  } cases[] = {{0, ""},
               {1, " 1 2 3 0 0 0 0.5\n 0 0 0 0 0 0 0\n"},
               {3, " 1 2 3 0 0 0 0.5\n 0 0 0 0 0 0 0\n 0.001 0 0 0 0 0\n 0 0 0 0 0 0 0\n"},
               {-4, ""},
               {4, two_blocks},
               {-5, two_blocks},
               {5, two_blocks + " 0.001 0 0 0 0 0\n 0 0 0 0 0 0\n"}};
  for (const auto& c : cases) {
    const std::string atom = "Fe MFE3 1 0 0.1 0.2 0.3 0.5 1 " + std::to_string(c.n_t) + " 0\n 0 0 0 0 0\n" + c.lines;
    Reading r = read_text(phase_job(moment_phase(2, atom + next)));
    ASSERT_EQ(r.code, 0) << c.n_t << ": " << first_error(r);
    EXPECT_EQ(Atom_Tables(2).Label.trimmed(), "O") << c.n_t;
    EXPECT_FLOAT_EQ(Atom_Tables(2).Value[4], 0.5f) << c.n_t;
    // The writer gives back exactly the lines read: a second reading of
    // what it wrote holds the same form-factor slots.
    const float slot26 = Atom_Tables(1).Value[26];
    std::string written;
    for (const auto& l : written_phase(1)) written += l + "\n";
    const std::size_t at = written.find("P 1");
    ASSERT_NE(at, std::string::npos);
    r = read_text(phase_job("Moments\n" + phase_lines(2, 10, 0, "P 1\n" + written.substr(written.find('\n', at) + 1))));
    ASSERT_EQ(r.code, 0) << c.n_t << ": " << first_error(r);
    EXPECT_FLOAT_EQ(Atom_Tables(1).Value[26], slot26) << c.n_t;
    EXPECT_EQ(Atom_Tables(2).Label.trimmed(), "O") << c.n_t;
  }
}

TEST_F(MagneticAtoms, CoordinateWordingWithoutLayerExemption) {
  Reading r = read_text(phase_job(moment_phase(1, "Fe MFE3 1 0 1.25 0 -1.3 0.5 1 0 0\n 0 0 0 0 0\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_NE(window.find(" Warning!!, Fractional coordinate of atom Fe     exceeds 1.2!"), std::string::npos);
  EXPECT_EQ(window.find("coordidate"), std::string::npos);
}
