// The atom block: line counts of the nuclear format, SASH records, the
// range warnings, the CONN request, the digit codes of rigid-body labels,
// the coordinate conversions of groups and the writers.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "refinement/control_file/atom_lines.h"
#include "refinement/control_file/nuclear_atoms.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Atom_Tables;
using tables::Phase_Tables;

namespace {

// Gives a test its own scratch directory and small dimensions, and collects the program's messages
// in window so that warnings can be counted. The switches and the sink are global, so SetUp puts
// them in a known state whatever ran before.
class AtomLines : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = false;
    control_file::Set_IRF_Reader({});
    // The sink holds a pointer to this fixture and appends to window, so TearDown has to take it
    // out before the fixture is destroyed.
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  void TearDown() override {
    run_services::Set_Message_Sink({});
    scratch_.reset();
  }
  std::unique_ptr<Scratch_Directory> scratch_;
  std::string window;
};

// Meant for failure messages as well as checks: a reading without message lines gives an empty
// text instead of an index past the end.
std::string first_error(const Reading& r) { return r.lines.empty() ? std::string() : r.lines[0]; }

// A phase of type `jbt` with the atom lines `atoms`, `commands` in its block.
std::string atom_phase(int nat, int jbt, const std::string& atoms, const std::string& commands = "",
                       const std::string& more = "") {
  // The order is the phase name, the optional COMMANDS block, the phase line, the space group P 1
  // and the atoms; phase_lines then adds the pattern lines. An atom block with a line too few or
  // too many would therefore shift everything behind it.
  std::string s = "Atoms\n";
  if (!commands.empty()) s += "COMMANDS\n" + commands + "END\n";
  return s + phase_lines(nat, jbt, 0, "P 1\n" + atoms, more.empty() ? 0 : 1, more);
}

// The search goes on one character after each hit, so overlapping hits count too.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t k = text.find(what); k != std::string::npos; k = text.find(what, k + 1)) ++n;
  return n;
}

// Two lines here and four in form_factors. With the two lines an atom has in any case, N_t 2 makes
// 4 lines, N_t 4 makes 6, and N_t 5, which takes both blocks, makes 8.
const std::string betas = " 0.001 0.002 0.003 0 0 0\n 0 0 0 0 0 0\n";
const std::string form_factors = " 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n";

}  // namespace

// The line counts are tested indirectly: a second atom O2 follows the one under test, and its
// label and its 0.5 land in the table only if the reader took exactly the right number of lines
// for the first.
TEST_F(AtomLines, LinesPerNtAndSash) {
  // N_t 2: 4 lines; 4: 6; 5: 8; 1 or 3: 2 (the atom after them is read right).
  const std::string next = "O2 O 0.1 0.1 0.1 0.5 1 0 0 0 0\n 0 0 0 0 0\n";
  const struct {
    // The sign matters: -2 takes no extra lines where 2 takes the betas, and -5 takes the form
    // factors without the betas.
    int n_t;
    std::string lines;
  } cases[] = {{2, betas}, {4, form_factors}, {5, form_factors + betas}, {1, ""}, {3, ""}, {-2, ""}, {-5, form_factors}};
  for (const auto& c : cases) {
    const std::string atom = "Fe Fe 0.1 0.2 0.3 0.5 1 0 0 " + std::to_string(c.n_t) + " 0\n 0 0 0 0 0\n" + c.lines;
    Reading r = read_text(phase_job(atom_phase(2, 0, atom + next)));
    ASSERT_EQ(r.code, 0) << c.n_t << ": " << first_error(r);
    EXPECT_EQ(Atom_Tables(2).Label.trimmed(), "O2") << c.n_t;
    EXPECT_FLOAT_EQ(Atom_Tables(2).Value[4], 0.5f) << c.n_t;
  }
  // A zero SASH matrix becomes the identity; an entry 0.5 off the diagonal is
  // kept beside it. YLMP is taken in capitals.
  const std::string sash = "S1 SASH 0.1 0.2 0.3 0.5 1 0 0 4 0\n 0 0 0 0 0\n" + form_factors;
  // After the type come the number of entries and the nine matrix values, then the entries. The
  // ylmp entries have three integers, so 1 0 1 2 2 1 makes two of them; the klj entry has two and
  // its third place stays 0.
  Reading r = read_text(phase_job(atom_phase(2, 0,
                                             sash + "YLMP 2 0 0 0 0 0 0 0 0 0\n 1 0 1 2 2 1\n" + sash +
                                                 "klj 1 0 0.5 0 0 0 0 0 0 0\n 3 4\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  const auto& s1 = tables::SASH_Records[1];
  const auto& s2 = tables::SASH_Records[2];
  EXPECT_EQ(s1.Type.trimmed(), "ylmp");
  EXPECT_EQ(s1.Matrix, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  // The given matrix is zero but for 0.5 in its second place; the missing diagonal is filled with
  // ones and the 0.5 stays.
  EXPECT_EQ(s2.Matrix, (std::array<float, 9>{1, 0.5f, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(s1.Entries[2], (std::array<int, 3>{2, 2, 1}));
  EXPECT_EQ(s2.Entries[1], (std::array<int, 3>{3, 4, 0}));
  // The second SASH atom points to the second record; the records count from 1.
  EXPECT_EQ(Atom_Tables(2).Spc, 2);
  // A shortened type name is refused; ylm is not taken for ylmp.
  r = read_text(phase_job(atom_phase(1, 0, sash + "ylm 1 0 0 0 0 0 0 0 0 0\n 1 1 1\n")));
  EXPECT_EQ(r.code, 100);
  ASSERT_EQ(r.lines.size(), 1u);
  EXPECT_EQ(r.lines[0], " Error in the type of SASH! allowed types: ylmp or klj !");
  // One entry above the limit of 12. The count itself is refused, since a single entry line
  // follows it.
  r = read_text(phase_job(atom_phase(1, 0, sash + "ylmp 13 0 0 0 0 0 0 0 0 0\n 1 1 1\n")));
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(first_error(r), " Too many SASH entries:    13 of atom S1 in Phase:   1 # limited to:  12");
}

// The second atom line asks for codes 11 to 51, yet with phase type -2 the whole Code array must
// come back as 0.
TEST_F(AtomLines, ProfileMatchingPhasesRefineNoAtomParameter) {
  Reading r = read_text(phase_job(atom_phase(1, -2, "Fe Fe 0.1 0.2 0.3 0.5 1 0 0 0 0\n 11 21 31 41 51\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  for (float c : Atom_Tables(1).Code) EXPECT_EQ(c, 0.0f);
}

// The limits are tested from both sides. 1.25 and -1.3 both pass 1.2 in size and give two
// warnings, while LAYER_A 2 silences them; a temperature factor of -0.9 passes and -1.1 is
// reported. A warning does not stop the reading, so the code stays 0.
TEST_F(AtomLines, RangeWarnings) {
  const struct {
    std::string atom, commands;
    int coordidate, biso, occ;
  } cases[] = {
      {"Fe Fe 1.25 0.2 -1.3 0.5 1", "", 2, 0, 0},
      {"Fe Fe 1.25 0.2 -1.3 0.5 1", "LAYER_A 2\n", 0, 0, 0},
      {"Fe Fe 0.1 0.2 0.3 -0.9 1", "", 0, 0, 0},
      {"Fe Fe 0.1 0.2 0.3 -1.1 1", "", 0, 1, 0},
      {"Fe Fe 0.1 0.2 0.3 0.5 -0.5", "", 0, 0, 1},
  };
  for (const auto& c : cases) {
    // The sink appends, so without this the warnings of earlier cases would be counted again.
    window.clear();
    Reading r = read_text(phase_job(atom_phase(1, 0, c.atom + " 0 0 0 0\n 0 0 0 0 0\n", c.commands)));
    ASSERT_EQ(r.code, 0) << c.atom << ": " << first_error(r);
    EXPECT_EQ(count(window, " => Warning!!, Fractional coordidate of atom Fe     exceeds 1.2!"), c.coordidate) << c.atom;
    EXPECT_EQ(count(window, " => Warning!!, Isotropic temperature factor of atom Fe     is strongly negative !"), c.biso);
    EXPECT_EQ(count(window, " => Warning!!, Occupation factor of atom Fe     is negative !"), c.occ) << c.atom;
  }
}

// A request is known by the word conn in any case, and that word is kept as typed. The symbols get
// a capital and their charges become blanks of the same width: fe+3 turns into Fe and two blanks,
// so the rest of the line keeps its place. A comment without the word is left alone.
TEST_F(AtomLines, CommentAndConnRequest) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"# conn fe+3 o-2 2.2", "# conn Fe   O   2.2"},
      {"# CONN o+2 fe", "# CONN O   Fe"},
      {"# Conn s fe 2.5", "# Conn S Fe 2.5"},
      {"# no request fe+3", "# no request fe+3"},
  };
  for (const auto& c : cases) {
    runtime::Fixed_Text<80> t(c.in);
    control_file::Normalise_Conn_Request(t);
    EXPECT_EQ(t.trimmed(), c.out) << c.in;
  }
  // The same request at the end of an atom line shows that the reader itself applies the
  // conversion.
  Reading r = read_text(phase_job(atom_phase(1, 0, "Fe Fe 0.1 0.2 0.3 0.5 1 0 0 0 0 # conn fe+3 o-2 2.2\n 0 0 0 0 0\n")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  EXPECT_EQ(Atom_Tables(1).Atom_Comment.trimmed(), "# conn Fe   O   2.2");
}

TEST(RigidBody, ConversionsAgainstNumpy) {
  // tests/data/rigid_body_conversions.txt, from gen_rigid_body_conversions.py.
  std::ifstream in(QV_TEST_DATA_DIR "/rigid_body_conversions.txt");
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    std::istringstream s(line);
    int kind = 0;
    std::string unit;
    std::array<float, 3> v{};
    std::array<double, 3> want{};
    // One case per line: the kind, the unit with D for degrees, three input values and the three
    // expected ones.
    s >> kind >> unit >> v[0] >> v[1] >> v[2] >> want[0] >> want[1] >> want[2];
    control_file::Convert_Rigid_Body_Coordinates(kind, unit == "D", v);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)], 2e-4) << line;
  }
  // This also catches a data file that was not found: the loop would then run zero times and check
  // nothing.
  EXPECT_EQ(n, 36);
}

TEST_F(AtomLines, RigidBodyGroups) {
  // KIND -1 with DEG 1: (2, 90, 0) spherical becomes KIND 1, (2, 0, 0); with
  // DEG -1 from radians the same, and DEG 1.
  for (const char* deg_kind : {"1 -1", "-1 -1"}) {
    // 1.5707964 is 90 degrees in radians, so both inputs describe the same point.
    const std::string s9 = std::string(deg_kind) == "1 -1" ? "2 90 0" : "2 1.5707964 0";
    const std::string head = "C1 C 0.1 0.2 0.3 0.5 1 0 0 0 0\n 0 0 0 0 0 0 0 0\n " + s9 + " 0 0 0 0 0 " + deg_kind +
                             "\n 0 0 0 0 0 0 0\n";
    Reading r = read_text(phase_job(atom_phase(1, 4, head)));
    ASSERT_EQ(r.code, 0) << first_error(r);
    const auto& a = Atom_Tables(1);
    EXPECT_EQ(a.Mag, 1) << deg_kind;
    EXPECT_EQ(a.Vek, 1) << deg_kind;
    // Slots 9 to 11 are the first three values of the atom's third line.
    EXPECT_NEAR(a.Value[9], 2.0f, 1e-5);
    EXPECT_NEAR(a.Value[10], 0.0f, 1e-5);
    EXPECT_NEAR(a.Value[11], 0.0f, 1e-5);
  }
  // A group member before any group head.
  Reading r = read_text(phase_job(atom_phase(1, 4, "C2 C 0.1 0.2 0.3 0.5 1 1 2 3 0\n 0 0 0 0 0\n 1 2 3\n 0 0 0\n")));
  // C2 carries label number 1 as a member, and no atom before it has opened that group.
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(first_error(r), " The group atom C2 comes before the first atom of its group (label number 1). Phase:   1");
}

TEST_F(AtomLines, TransformationLinesWithoutAtoms) {
  // Nat 0 with Jdi -2: the reader reads the three lines, and the writer
  // writes them, so the lines after them are read right.
  Reading r = read_text(phase_job(atom_phase(0, 0, " 0 1 0 0.5\n 1 0 0 0\n 0 0 -1 0.25\n", "",
                                             "   0  -2   0   0   0   0  1.0  0.0  0.0  0.0    0   0   0   0")));
  ASSERT_EQ(r.code, 0) << first_error(r);
  const auto& ph = Phase_Tables(1);
  // The third line is 0 0 -1 0.25: its first three numbers are the last matrix row and the fourth
  // is the origin shift.
  EXPECT_FLOAT_EQ(ph.Cell_Transform_Matrix[2][2], -1.0f);
  EXPECT_FLOAT_EQ(ph.Cell_Transform_Origin[2], 0.25f);
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "! Transpose of IT convention : (a',b',c')t = M . (a, b, c)t"));
  EXPECT_TRUE(has_line(lines, "   0.0   0.0  -1.0   0.2500"));
}

TEST_F(AtomLines, DegreeGroupsWrittenTwiceGiveTheSameLines) {
  // DEG 1: the table holds degrees after reading, and writing leaves it as
  // it is; once the calculations hold radians (the flag), a copy is written
  // in degrees and the table keeps its radians.
  const std::string head = "C1 C 0.1 0.2 0.3 0.5 1 0.0 30.0 45.0 0\n 0 0 0 0 0 0 0 0\n 1.5 90.0 45.0 0 0 0 10.0 0 1 0\n"
                           " 0 0 0 0 0 0 0\n";
  Reading r = read_text(phase_job(atom_phase(1, 4, head)));
  ASSERT_EQ(r.code, 0) << first_error(r);
  const auto first = written_phase(1);
  EXPECT_EQ(written_phase(1), first);
  EXPECT_TRUE(has_line(first, "      1.50000   90.000   45.000  0.00000  0.00000  0.00000   10.000    0.000     1     0"));
  auto& a = Atom_Tables(1);
  // Slots 7 and 8 are the 30 and 45 of the first line, slots 10, 11 and 15 the 90, 45 and 10 of
  // the third. The factor is pi / 180, and the flag set next must change together with the values,
  // since it tells the writer which unit the table holds.
  for (int slot : {7, 8, 10, 11, 15}) a.Value[static_cast<std::size_t>(slot)] *= 0.017453292519943295f;
  Phase_Tables(1).Rigid_Angles_In_Radians = true;
  EXPECT_EQ(written_phase(1), first);
  EXPECT_EQ(written_phase(1), first);
  // Still pi / 2 after two writings: the conversion was done on a copy.
  EXPECT_NEAR(a.Value[10], 1.5707964f, 1e-6);
  // An annealing job: the angular limits the set-up turned into radians go
  // back to degrees with the atoms, once; other limits stay.
  auto& R = dimensions::Refinement_Arrays;
  auto& jc = tables::Job_Controls;
  jc.Cry = 3, jc.Nre = 2;
  R.ILI(1) = 3, R.ILI(2) = 4;
  R.NAMPAR(3) = "ThRGB_C1", R.NAMPAR(4) = "Biso_C1";
  R.VLIM1(3) = 0.0f, R.VLIM2(3) = 3.1415927f, R.DVX(1) = 0.17453292f, R.VL_Ch(1) = 1;
  R.VLIM1(4) = 0.5f, R.VLIM2(4) = 3.0f, R.DVX(2) = 0.2f, R.VL_Ch(2) = 0;
  EXPECT_EQ(written_phase(1), first);
  EXPECT_NEAR(R.VLIM2(3), 180.0f, 1e-4);
  EXPECT_NEAR(R.DVX(1), 10.0f, 1e-5);
  // The mark is cleared with the conversion. Without that, the next writing would turn 180 into
  // about 10313.
  EXPECT_EQ(R.VL_Ch(1), 0);
  EXPECT_EQ(R.VLIM2(4), 3.0f);
  written_phase(1);
  EXPECT_NEAR(R.VLIM2(3), 180.0f, 1e-4);
  // The job controls are global, so the annealing settings are taken back for the tests that
  // follow.
  jc.Cry = 0, jc.Nre = 0;
}

TEST_F(AtomLines, JobCapacities) {
  // More than 830 atoms in the job, and more than 25 SASH atoms.
  Reading r = read_text(phase_job(atom_phase(831, 0, "")));
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(first_error(r), " Too many atoms:   831 up to Phase:   1 # limited to:  830");
  std::string atoms;
  // The first 25 atoms fill the SASH records and S26 is the one named in the message.
  for (int k = 1; k <= 26; ++k)
    atoms += "S" + std::to_string(k) + " SASH 0.1 0.2 0.3 0.5 1 0 0 4 0\n 0 0 0 0 0\n" + form_factors +
             "klj 1 0 0 0 0 0 0 0 0 0\n 1 1\n";
  r = read_text(phase_job(atom_phase(26, 0, atoms)));
  EXPECT_EQ(r.code, 100);
  EXPECT_EQ(first_error(r), " Too many SASH atoms: S26 of Phase:   1 # limited to:  25");
}
