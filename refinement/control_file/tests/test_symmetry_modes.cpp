// The symmetry-mode block of a Jbt 6 phase and the Fourier-term atoms of a
// Jbt 15 phase: what the reader stores, the selection forms and how they are
// written back, and the refusals. The round trips of every selection form
// are the phase fixtures modes_*.pcr and fourier_terms.pcr (pcr_tool).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "library/text/findfmt.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/symmetry_modes.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/tests/phase_support.h"
#include "refinement/run_services/sinks.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::control_file::testing;
using tables::Atom_Tables;
using tables::Mode_Tables;
using tables::Phase_Tables;

namespace {

// Feeds control-file text to the reader and checks three things: the shared phase, atom and mode
// tables it fills, the text written back from those tables, and the lines stored when input is
// refused. Small builders make the numbered vector and amplitude lines, and mode_phase,
// magnetic_mode_phase and fourier_phase wrap them into phases for phase_job. read_text returns
// code 0 for a job that was taken, and only then are the table contents compared. The tables are
// global and addressed by phase number from 1, so each read must come before the checks on it.
class SymmetryModes : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<Scratch_Directory>(test_name());
    small_dimensions();
    control_file::Read_Head_Only = false;
    control_file::Set_IRF_Reader({});
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; }, {}});
  }
  void TearDown() override {
    // The sink set in SetUp captures this fixture and appends to window, so it has to be replaced
    // before the fixture is destroyed.
    run_services::Set_Message_Sink({});
    scratch_.reset();
  }
  std::unique_ptr<Scratch_Directory> scratch_;
  std::string window;
};

// Each atom takes two lines, its values and then five more numbers. The labels Fe1 and O1 are the
// ones the vector lines of the tests name.
const std::string two_atoms =
    "Fe1 FE 0.0 0.0 0.0 0.3 1.0 0 0 0 0\n 0 0 0 0 0\nO1 O 0.5 0.5 0.5 0.4 1.0 0 0 0 0\n 0 0 0 0 0\n";

// The number on the keyword line equals the number of vector lines that follow: vectors(2) gives
// "V_MODES 2", then lines starting with 1 and 2. Tests that need a wrong count write the block by
// hand.
std::string vectors(int count) {
  std::string s = "V_MODES " + std::to_string(count) + "\n";
  for (int i = 1; i <= count; ++i) s += " " + std::to_string(i) + " Fe1 GM1+ 0.1 0.0 0.0 1.0\n";
  return s;
}

// A Jbt 6 phase: two atoms, `modes` after them.
std::string mode_phase(const std::string& modes) {
  return "Modes\n" + phase_lines(2, 6, 0, "P 1\n" + two_atoms + modes);
}

// n has to equal the count on the A_MODES line before it, since the reader takes one line per
// amplitude: amplitude_lines(2) names A1 and A2, both with value 0.0.
std::string amplitude_lines(int n) {
  std::string s;
  for (int j = 1; j <= n; ++j) s += " A" + std::to_string(j) + " 0.0 0.0\n";
  return s;
}

// Mode_Selection is used from index 1, so entry 0 is skipped: selection(1, 3) returns entries 1, 2
// and 3 of phase 1.
std::vector<int> selection(int u, int n) {
  const auto& sel = Mode_Tables(u).Mode_Selection;
  return std::vector<int>(sel.begin() + 1, sel.begin() + 1 + n);
}

TEST_F(SymmetryModes, SelectionForms) {
  using V = std::vector<int>;
  // After the amplitude count n, a single n gives all 1 and a single -n gives all 0. A shorter
  // list starts with its own length: in "10 3 2 -5 7" three numbers follow the 3, so entries 2 and
  // 7 become 1, entry 5 becomes 0 and the rest stay -1. With no list, ten amplitudes give -1
  // throughout, written as -3. For three amplitudes -3 is also minus the count, and there zeros
  // are expected.
  const struct {
    std::string line;
    int n;
    V expected;
    // The comparison is exact, blanks included. Explicit values take two columns each, so -1 fills
    // its field and neighbours touch, as in "-1-1 1-1". The reader has to take such text too,
    // which the "-1-1-1" case checks.
    std::string written;  // after "A_MODES " + I4 + 4 blanks
  } cases[] = {
      {"A_MODES 10", 10, V(10, -1), "-3"},
      {"A_MODES 3", 3, V(3, 0), "   -3"},
      {"A_MODES 10 10", 10, V(10, 1), "   10"},
      {"A_MODES 10 -10", 10, V(10, 0), "  -10"},
      {"A_MODES 10 1 0 1 1 0 0 1 1 1 1", 10, V{1, 0, 1, 1, 0, 0, 1, 1, 1, 1}, " 1 0 1 1 0 0 1 1 1 1"},
      {"A_MODES 10 0 0 0 0 0 0 0 0 0 0", 10, V(10, -1), "-3"},
      {"A_MODES 10 3 2 -5 7", 10, V{-1, 1, -1, -1, 0, -1, 1, -1, -1, -1}, "    3    2   -5    7"},
      {"A_MODES 10 2", 10, V{2, 0, 0, 0, 0, 0, 0, 0, 0, 0}, " 2"},
      {"A_MODES 10 2 1 0 1", 10, V{2, 1, 0, 1, 0, 0, 0, 0, 0, 0}, " 2  1  0  1"},
      // Lists of one or two amplitudes and all -1 of three amplitudes go
      // back as explicit values.
      {"A_MODES 10 -1 -1 1 -1 -1 -1 -1 -1 -1 -1", 10, V{-1, -1, 1, -1, -1, -1, -1, -1, -1, -1},
       "-1-1 1-1-1-1-1-1-1-1"},
      {"A_MODES 3 -1-1-1", 3, V(3, -1), "-1-1-1"},
      {"A_MODES 2 1 1", 2, V(2, 1), " 1 1"},
  };
  for (const auto& c : cases) {
    const Reading r = read_text(phase_job(mode_phase(vectors(1) + c.line + "\n" + amplitude_lines(c.n))));
    ASSERT_EQ(r.code, 0) << c.line << (r.lines.empty() ? "" : r.lines[0]);
    EXPECT_EQ(selection(1, c.n), c.expected) << c.line;
    control_file::Control_File_Lines out;
    EXPECT_EQ(control_file::Selection_Text(out, Mode_Tables(1).Mode_Selection, c.n), c.written) << c.line;
    EXPECT_EQ(Phase_Tables(1).Furth, c.n);
    // Both figures follow the number of amplitudes and not their selection: "A_MODES 10 -10" sets
    // the ten entries to 0 and still gives Furth 10 and a base of 107.
    EXPECT_EQ(Phase_Tables(1).Special_Reflection_Base, 97 + c.n);
  }
}

// The optional Max_Amplitude line stands between the A_MODES line and the first amplitude. Each
// amplitude line gives a name, a value and a code.
TEST_F(SymmetryModes, VectorsAmplitudesAndMaxAmplitude) {
  const Reading r = read_text(phase_job(mode_phase(
      "V_MODES 2\n 1 Fe1 GM1+ 0.1 0.0 0.0 0.5\n 2 O1 GM4- 0.0 0.2 0.3 1.0\nA_MODES 2 1 1\nMAX_AMPLITUDE 0.5\n"
      " Amp_one 0.25 11.0\n Amp_two -0.5 0.0\n")));
  ASSERT_EQ(r.code, 0);
  const auto& m = Mode_Tables(1);
  EXPECT_EQ(m.N_vector_modes, 2);
  // The vector number comes first here and the phase second, while Mode_Amplitude below takes the
  // phase first: (1, 2) is the second amplitude of phase 1, -0.5. Vectors and names count from 1,
  // but the components in V count from 0, so V[1] is the 0.2 of "0.0 0.2 0.3".
  const auto& v = Mode_Tables.Polarisation_Vectors(2, 1);
  EXPECT_EQ(v.Nm, 2);
  EXPECT_EQ(v.Atm.trimmed(), "O1");
  EXPECT_EQ(v.Irrep.trimmed(), "GM4-");
  EXPECT_FLOAT_EQ(v.V[1], 0.2f);
  EXPECT_FLOAT_EQ(v.Coeff, 1.0f);
  EXPECT_TRUE(m.max_amplitude_given);
  EXPECT_FLOAT_EQ(m.max_amplitude, 0.5f);
  EXPECT_EQ(m.Mode_Amplitude_Names[1].trimmed(), "Amp_one");
  EXPECT_FLOAT_EQ(tables::Mode_Amplitude(1, 1), 0.25f);
  EXPECT_FLOAT_EQ(tables::Mode_Amplitude_Code(1, 1), 11.0f);
  EXPECT_FLOAT_EQ(tables::Mode_Amplitude(1, 2), -0.5f);
  // 1703 is the highest amplitude number, as the refusal test shows, and a number past it yields
  // slot 0 instead of an index.
  EXPECT_EQ(tables::Amplitude_Slot(1704), 0);
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "   2  O1      GM4-            0.000000  0.200000  0.300000    1.000000"));
  // The keyword is written back in the writer's own spelling whatever case was read, and the bound
  // gets four decimals.
  EXPECT_TRUE(has_line(lines, "Max_Amplitude    0.5000"));
  EXPECT_TRUE(has_line(lines, "      Amp_one             0.250000     11.000000"));
}

// The block read alone from a file that ends where the Max_Amplitude line
// may stand: no such line, no error.
TEST_F(SymmetryModes, EndOfFileWhereMaxAmplitudeMayStand) {
  // read_text is bypassed here, so the phase count and the phase type that the block reader works
  // from are set by hand, and the error code is cleared first.
  tables::Job_Controls.Nph = 1;
  Phase_Tables(1).Jbt = 6;
  text::Reset_FindFMT();
  text::FindFMT_Error_Code = 0;
  // The text stops right after "A_MODES 0" without a line break. With no amplitudes to read, the
  // search for the optional line is what meets the end of the file.
  runtime::Connect_Unit_To_Memory(1, vectors(1) + "A_MODES 0");
  control_file::Read_Symmetry_Modes(1);
  runtime::Close_Unit(1);
  EXPECT_EQ(text::FindFMT_Error_Code, 0);
  EXPECT_FALSE(Mode_Tables(1).max_amplitude_given);
  EXPECT_EQ(Phase_Tables(1).Furth, 0);
}

TEST_F(SymmetryModes, Refusals) {
  const std::string alloc1 = " Allocation problem: The first phase must have the highest number of modes! ";
  // The order of phases matters: vector counts 12, 8, 12 are refused, while 12, 12, 8 at the end
  // of this test are taken. In the list forms, "10 4 1 2 3 11" names amplitude 11 of 10, and "10
  // 12 1 2 3" announces 12 entries where at most 9 may be listed. The two cases with an x in place
  // of a number fail with code 7, and only that code is compared.
  const struct {
    std::string phases;
    int nph, code;
    std::vector<std::string> lines;  // the first stored lines, trimmed
  } cases[] = {
      {mode_phase("V_MODES 0\n"), 1, 100, {" Number of vector modes equal to ZERO !"}},
      {mode_phase(vectors(12) + "A_MODES 1 1\n A1 0 0\n") + mode_phase(vectors(8) + "A_MODES 1 1\n A1 0 0\n") +
           mode_phase(vectors(12) + "A_MODES 1 1\n A1 0 0\n"),
       3, 100, {" Allocation problem: The first phase must have the highest number of modes!",
                " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n)"}},
      {mode_phase(vectors(2) + "A_MODES 10 4 1 2 3 11\n" + amplitude_lines(10)), 1, 100,
       {" A_MODES list: amplitude number    11 outside 1 ..   10 of Phase:  1"}},
      {mode_phase(vectors(2) + "A_MODES 10 12 1 2 3\n" + amplitude_lines(10)), 1, 100,
       {" A_MODES lists   12 amplitudes, more than N_amp - 1 =    9 of Phase:  1"}},
      {mode_phase(vectors(2) + "A_MODES 1704 1704\n" + amplitude_lines(1704)), 1, 100,
       {" Too many amplitudes ! Maximum number:   1703", " => in the symmetry-mode amplitudes of Phase:  1"}},
      {mode_phase(vectors(2) + "A_MODES 3 3\n A1 0 0\n A2 0 x\n A3 0 0\n"), 1, 7, {}},
      {mode_phase("V_MODES 2\n 1 Fe1 GM1+ 0.1 0.0 0.0 1.0\n 2 Fe1 GM1+ 0.1 x 0.0 1.0\n"), 1, 7, {}},
  };
  for (const auto& c : cases) {
    const Reading r = read_text(phase_job(c.phases, c.nph));
    EXPECT_EQ(r.code, c.code) << c.phases;
    // Only the leading stored lines are compared. The size check must stop the test, because the
    // loop indexes r.lines up to the expected count.
    ASSERT_GE(r.lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(r.lines[i], c.lines[i]);
  }
  // The second phase with as many vectors as the first is accepted.
  const Reading ok = read_text(phase_job(mode_phase(vectors(12) + "A_MODES 1 1\n A1 0 0\n") +
                                             mode_phase(vectors(12) + "A_MODES 1 1\n A1 0 0\n") +
                                             mode_phase(vectors(8) + "A_MODES 1 1\n A1 0 0\n"),
                                         3));
  EXPECT_EQ(ok.code, 0);
  // Counts are kept per phase, so the third phase reports its own 8 and not the 12 of the first.
  EXPECT_EQ(tables::Vector_Count(3), 8);
}

// A Jbt -6 phase (in P 1, Isy 0): its magnetic vectors follow the nuclear
// ones and its magnetic amplitudes the nuclear amplitudes. The counts of
// M_MODES and MA_MODES may be 0, not negative (a negative MA_MODES took
// amplitudes off the nuclear ones); a count of vectors the file does not
// hold is refused where the vectors end, before anything is sized by it
// (two thousand million vectors were allocated first). The editor refuses
// the same counts with the same lines.
std::string magnetic_mode_phase(const std::string& modes) {
  // These atom lines carry two integers between the type and the coordinates, unlike those of
  // two_atoms. vectors() names Fe1 although the atoms here are Mn and F; the jobs below that end
  // with code 0 show that the reader accepts this.
  return "Magnetic modes\n" +
         phase_lines(2, -6, 0,
                     "P 1\nMn MMN2 0 0 0.0 0.0 0.0 0.4 1.0 0 0\n 0 0 0 0 0\nF F 0 0 0.3 0.3 0.0 0.6 1.0 0 0\n"
                     " 0 0 0 0 0\n" + modes);
}

// The bound of a Max_Amplitude line holds every amplitude of the run and is
// written back: a word that is not a number of 0 or more is refused, naming
// the line (0,5 read as 0 and nan as NaN set every amplitude of the
// rewritten file to 0 or NaN). The magnetic amplitudes' line the same.
TEST_F(SymmetryModes, MaxAmplitudeBound) {
  // The keyword alone gives a bound of 2.0. A comma followed by a blank ends the number, as in
  // "+.5, ! bound", but "0,5" is refused as a whole. "1d0" is the Fortran form of an exponent, and
  // 1e40 is refused because a float ends near 3.4e38.
  const struct {
    const char* line;
    bool taken;
    float bound;
  } cases[] = {
      {"MAX_AMPLITUDE 0.5", true, 0.5f},     {"max_amplitude   1.25  ", true, 1.25f},
      {"Max_Amplitude 3", true, 3.0f},       {"Max_Amplitude 5.0E-1", true, 0.5f},
      {"Max_Amplitude 1d0", true, 1.0f},     {"Max_Amplitude +.5, ! bound", true, 0.5f},
      {"Max_Amplitude", true, 2.0f},         {"Max_Amplitude 0", true, 0.0f},
      {"MAX_AMPLITUDE 0,5", false, 0},       {"MAX_AMPLITUDE nan", false, 0},
      {"Max_Amplitude inf", false, 0},       {"Max_Amplitude abc", false, 0},
      {"Max_Amplitude -0.5", false, 0},      {"Max_Amplitude 0.5.1", false, 0},
      {"Max_Amplitude 1e", false, 0},        {"Max_Amplitude 1e40", false, 0},
      {"Max_Amplitude=0.5", false, 0},       {"Max_Amplitude 0.5x", false, 0},
      {"Max_Amplitude 0.5_a_bound_given_with_a_long_tail", false, 0},
  };
  const std::string head = "Magnetic modes\n";
  const std::string v1 = vectors(1) + "M_MODES 1\n 1 Mn mGM2+ 0.0 0.0 1.0 1.0\nA_MODES 1 1\n";
  for (const auto& c : cases)
    for (const bool magnetic : {false, true}) {
      const std::string bound = std::string(c.line) + "\n";
      // The bound line goes directly after the count it belongs to: after MA_MODES 1 for the
      // magnetic amplitudes, after A_MODES 1 for the others. Each case runs in both places and
      // must set the matching field.
      const std::string modes = magnetic ? v1 + " A1 0.1 0.0\nMA_MODES 1\n" + bound + " M1 0.2 0.0\n"
                                         : v1 + bound + " A1 0.1 0.0\nMA_MODES 1\n M1 0.2 0.0\n";
      const std::string job = phase_job(magnetic_mode_phase(modes));
      const Reading r = read_text(job);
      const auto& m = Mode_Tables(1);
      const std::string what = std::string(c.line) + (magnetic ? " (magnetic)" : "");
      if (c.taken) {
        ASSERT_EQ(r.code, 0) << what << (r.lines.empty() ? "" : r.lines[0]);
        EXPECT_TRUE(magnetic ? m.max_magnetic_amplitude_given : m.max_amplitude_given) << what;
        EXPECT_FLOAT_EQ(magnetic ? m.max_magnetic_amplitude : m.max_amplitude, c.bound) << what;
        continue;
      }
      // The expected line number comes from the job text itself: the line breaks before the bound
      // line plus one. It stays right if phase_job changes the lines it puts in front.
      const int line = 1 + static_cast<int>(std::count(job.begin(), job.begin() + static_cast<std::ptrdiff_t>(job.find(bound)), '\n'));
      // A long word is cut to its first 21 characters and "...".
      std::string word = std::string(c.line).substr(13);
      // The keyword has 13 characters, so word still begins with its separating blank. That blank
      // is one of the 22 characters kept, and the long case is therefore reported as
      // "0.5_a_bound_given_wit...".
      if (word.size() > 25) word = word.substr(0, 22) + "...";
      // Only leading blanks are dropped, so "Max_Amplitude=0.5" is reported with its equals sign,
      // as '=0.5'.
      const std::size_t b = word.find_first_not_of(' ');
      EXPECT_EQ(r.code, 100) << what;
      ASSERT_EQ(r.lines.size(), 1u) << what;
      EXPECT_EQ(r.lines[0], " Error reading the *.PCR at line " + std::to_string(line) + ": Max_Amplitude '" +
                                (b == std::string::npos ? "" : word.substr(b)) +
                                "' is not a number of 0 or more (modes of Phase: 1)")
          << what;
    }
}

// Furth counts both kinds of amplitude: one from A_MODES and two from MA_MODES give 3. With a
// count of 2000000000 and one vector given, the reader takes the next keyword line for vector 2
// and stops there, so the message names # 2.
TEST_F(SymmetryModes, MagneticModeCounts) {
  const std::string v1 = vectors(1), m1 = "M_MODES 1\n 1 Mn mGM2+ 0.0 0.0 1.0 1.0\n";
  const std::string a1 = "A_MODES 1 1\n A1 0.0 0.0\n";
  const struct {
    const char* what;
    std::string modes, line;  // `line`: the line a refusal names
    int code;
    std::string first;  // the first stored line, trimmed; the last for a FindFMT failure
    int furth, magnetic_amplitudes, magnetic_vectors;
  } cases[] = {
      {"one of each", v1 + m1 + a1 + "MA_MODES 2\n MA1 0.6 21.0\n MA2 0.0 0.0\n", "", 0, "", 3, 2, 1},
      {"no magnetic vector, no magnetic amplitude", v1 + "M_MODES 0\n" + a1 + "MA_MODES 0\n", "", 0, "", 1, 0, 0},
      {"a negative M_MODES", v1 + "M_MODES -1\n" + a1 + "MA_MODES 0\n", "M_MODES -1", 100,
       " Negative number of magnetic vector modes in M_MODES:      -1 of Phase:  1 at line", 0, 0, 0},
      {"a negative MA_MODES", v1 + m1 + a1 + "MA_MODES -1\n", "MA_MODES -1", 100,
       " Negative number of magnetic amplitudes in MA_MODES:      -1 of Phase:  1 at line", 0, 0, 0},
      {"a negative A_MODES", v1 + m1 + "A_MODES -1\nMA_MODES 0\n", "A_MODES -1", 100,
       " Negative number of amplitudes in A_MODES:      -1 of Phase:  1 at line", 0, 0, 0},
      {"more vectors than the file holds", "V_MODES 2000000000\n 1 Fe1 GM1+ 0.1 0.0 0.0 1.0\n" + m1 + a1 + "MA_MODES 0\n",
       "", 7, " Is the number of given polarisation vectors correct? Reading pol.vec. #      2", 0, 0, 0},
      {"more magnetic vectors than the file holds", v1 + "M_MODES 2000000000\n 1 Mn mGM2+ 0.0 0.0 1.0 1.0\n" + a1 +
           "MA_MODES 0\n",
       "", 7, " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. #      2", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = phase_job(magnetic_mode_phase(c.modes));
    const Reading r = read_text(text);
    EXPECT_EQ(r.code, c.code);
    if (c.code == 0) {
      EXPECT_EQ(Phase_Tables(1).Furth, c.furth);
      EXPECT_EQ(Mode_Tables(1).N_Magnetic_Amplitudes, c.magnetic_amplitudes);
      EXPECT_EQ(tables::Magnetic_Vector_Count(1), c.magnetic_vectors);
      continue;
    }
    ASSERT_FALSE(r.lines.empty());
    // A code other than 100 comes from a failed read of a line. The message that names the item is
    // then the last one stored, while a refusal with code 100 has its message first.
    if (c.code != 100) {
      EXPECT_EQ(r.lines.back(), c.first);
      continue;
    }
    // The line breaks on both sides make the search match a whole line. Without them "A_MODES -1"
    // would also be found inside "MA_MODES -1".
    const std::size_t at = text.find("\n" + c.line + "\n");
    ASSERT_NE(at, std::string::npos);
    const long line = std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n') + 1;
    EXPECT_EQ(r.lines[0], c.first + runtime::Format_Text("(i6)", {static_cast<int>(line)}));
  }
}

// Each count of the block follows its keyword, a word of up to eight
// characters in either case; any other word is refused naming the line, the
// word and the keyword (the editor refuses the same words).
TEST_F(SymmetryModes, KeywordsAreCheckedWords) {
  // The whole word has to match, apart from case: "A_MODESa" with one letter too many and "A_MODE"
  // with one too few are both refused.
  const struct {
    std::string modes, line;  // `line`: the line of the word
    const char* refusal;      // nullptr: read
  } cases[] = {
      {vectors(2) + "A_MODES 1 1\n A1 0 0\n", "", nullptr},
      {vectors(2) + "a_modes 1 1\n A1 0 0\n", "", nullptr},
      {vectors(2) + "A_MODESa 1 1\n A1 0 0\n", "A_MODESa 1 1", "'A_MODESa' is not the keyword A_MODES"},
      {vectors(2) + "B_MODES 1 1\n A1 0 0\n", "B_MODES 1 1", "'B_MODES' is not the keyword A_MODES"},
      {vectors(2) + "A_MODE 1 1\n A1 0 0\n", "A_MODE 1 1", "'A_MODE' is not the keyword A_MODES"},
      {"V_MODESx 1\n 1 Fe1 GM1+ 0.1 0.0 0.0 1.0\nA_MODES 1 1\n A1 0 0\n", "V_MODESx 1",
       "'V_MODESx' is not the keyword V_MODES"},
  };
  for (const auto& c : cases) {
    const std::string text = phase_job(mode_phase(c.modes));
    const Reading r = read_text(text);
    if (c.refusal == nullptr) {
      EXPECT_EQ(r.code, 0) << c.modes;
      // The accepted cases give two vectors and one amplitude, so Mode_Count follows the A_MODES
      // line.
      EXPECT_EQ(Mode_Tables(1).Mode_Count, 1) << c.modes;
      continue;
    }
    const std::size_t at = text.find("\n" + c.line + "\n");
    ASSERT_NE(at, std::string::npos);
    const long line = std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n') + 1;
    EXPECT_EQ(r.code, 100) << c.modes;
    ASSERT_FALSE(r.lines.empty()) << c.modes;
    EXPECT_EQ(r.lines[0], " Error reading the *.PCR at line " + std::to_string(line) + ": the word " + c.refusal +
                              " of the symmetry modes of Phase: 1");
  }
}

// The same kinds of input give code 7 in the refusal test. Here the last stored line must also
// tell which item failed: "A2 0 x" is amplitude 2.
TEST_F(SymmetryModes, FindFMTFailuresNameWhatWasRead) {
  const Reading a = read_text(phase_job(mode_phase(vectors(2) + "A_MODES 3 3\n A1 0 0\n A2 0 x\n A3 0 0\n")));
  ASSERT_FALSE(a.lines.empty());
  EXPECT_EQ(a.lines.back(), " Is the number of given amplitudes correct? Reading amplitude #      2");
  const Reading v = read_text(phase_job(mode_phase("V_MODES 2\n 1 Fe1 GM1+ 0.1 0.0 0.0 1.0\n 2 Fe1 GM1+ 0.1 x 0 1\n")));
  ASSERT_FALSE(v.lines.empty());
  EXPECT_EQ(v.lines.back(), " Is the number of given polarisation vectors correct? Reading pol.vec. #      2");
}

// ---- Fourier-term atoms ------------------------------------------------------

std::string fourier_phase(const std::string& atoms, int nat, int depmat = 1) {
  // depmat goes into the header line and is the DepMat limit that the refusals quote. A positive
  // value adds a single DSYM line, which fits the default of 1 used by the tests.
  return "Modulated\n" + phase_lines(nat, 15, -1,
                                     "P 1\n 1 1 1 " + std::to_string(depmat) + " 0\nSYMM x,y,z\n" +
                                         (depmat > 0 ? "DSYM u,v,w,0.0\n" : "") + atoms);
}

TEST_F(SymmetryModes, FourierTermAtoms) {
  // Nvk 0 in these phase lines: Dvek 0 and 1 fit.
  const Reading r = read_text(phase_job(fourier_phase(
      "Fe FE 0 0 0.1 0.2 0.3 0.5 1.0 3 2\n 0 0 0 0 0\n 1 2 3 0 0 0 0\n 0 0 0 0 0 0 0\n"
      " 0.001 0.002 0.003 0 0 0\n 0 0 0 0 0 0\n"
      " 0.1 0 0 0 0.05 0 0.25 0 1\n 0 0 0 0 0 0 0\n 0 0.2 0 0 0 0 0 1 1\n 0 0 0 0 0 0 0\n",
      1)));
  ASSERT_EQ(r.code, 0) << (r.lines.empty() ? "" : r.lines[0]);
  const auto& a = Atom_Tables(1);
  EXPECT_EQ(a.Nki, 2);
  // Slots follow the order of the lines: the seven values of "1 2 3 0 0 0 0" start at 6, the next
  // six at 13, so 0.003 is in 15. Each Fourier term takes seven more, the first from 19 to 25 and
  // the second from 26, which puts its 0.2 in slot 27.
  EXPECT_FLOAT_EQ(a.Value[6], 1.0f);
  EXPECT_FLOAT_EQ(a.Value[15], 0.003f);
  EXPECT_FLOAT_EQ(a.Value[19], 0.1f);
  EXPECT_FLOAT_EQ(a.Value[25], 0.25f);
  EXPECT_FLOAT_EQ(a.Value[27], 0.2f);
  // Dep and Dvek are the last two numbers of a term line and are indexed by term from 1. The first
  // term ends in "0 1" and the second in "1 1".
  EXPECT_EQ(a.Dep[1], 0);
  EXPECT_EQ(a.Dep[2], 1);
  EXPECT_EQ(a.Dvek[2], 1);
  EXPECT_EQ(Phase_Tables(1).Fourier_Vector_In_Use[0], 1);
  EXPECT_EQ(Phase_Tables(1).Fourier_Vector_In_Use[1], 1);
}

TEST_F(SymmetryModes, FourierTermRefusals) {
  const std::string codes = " 0 0 0 0 0\n";
  const std::string ff = " 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n";
  const std::string term = " 0.1 0 0 0 0 0 0 1 1\n 0 0 0 0 0 0 0\n";
  // The last two numbers of an atom line are N_type and the number of terms. N_type 4 brings two
  // lines of seven form-factor values; counted on from slot 6 these reach slot 19, where the first
  // term starts, so it cannot be combined with terms. Dep and Dvek are tested just past their
  // limits, with 2 against 1. The five-character label Fe123 gives code 10, and its empty line
  // means that no text is compared.
  const struct {
    std::string atoms;
    int code;
    std::string line;
  } cases[] = {
      {"Fe FE 0 0 0 0 0 0.5 1.0 4 1\n" + codes + ff + term, 100,
       " Atom Fe with N_type 4 has form-factor parameters in the slots of Fourier terms -> Phase#  1"},
      {"Fe FE 0 0 0 0 0 0.5 1.0 0 7\n" + codes, 100,
       " Atom Fe has     7 Fourier terms (0 to 6 fit its parameters) -> Phase#  1"},
      {"Fe FE 0 0 0 0 0 0.5 1.0 0 1\n" + codes + " 0.1 0 0 0 0 0 0 2 1\n", 100,
       " Atom Fe: Fourier term 1 has Dep     2 outside 0 .. DepMat = 1 -> Phase#  1"},
      {"Fe FE 0 0 0 0 0 0.5 1.0 0 1\n" + codes + " 0.1 0 0 0 0 0 0 1 2\n", 100,
       " Atom Fe: Fourier term 1 has Dvek     2 outside 0 .. Nvk =  1 -> Phase#  1"},
      {"Fe123 FE 0 0 0 0 0 0.5 1.0 0 0\n" + codes, 10, ""},
  };
  for (const auto& c : cases) {
    const Reading r = read_text(phase_job(fourier_phase(c.atoms, 1)));
    EXPECT_EQ(r.code, c.code) << c.atoms;
    if (!c.line.empty()) {
      ASSERT_FALSE(r.lines.empty());
      EXPECT_EQ(r.lines[0], c.line);
    }
  }
  // N_t 4 without terms: its form-factor lines are written and read back.
  const Reading ok = read_text(phase_job(fourier_phase("Fe FE 0 0 0 0 0 0.5 1.0 4 0\n" + codes + ff, 1)));
  ASSERT_EQ(ok.code, 0);
  // N_type 4 is accepted when no terms are given, since nothing else then needs those slots. The
  // values come back in fields of ten columns with five decimals.
  const auto lines = written_phase(1);
  EXPECT_TRUE(has_line(lines, "   1.00000   2.00000   3.00000   4.00000   5.00000   6.00000   7.00000"));
}

}  // namespace
