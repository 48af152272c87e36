// The atom lines: the nuclear format with betas, form factors and SASH
// records across phases, the Jbt -2 codes, the magnetic and Jbt 10 formats
// with their local frames, the rigid-body groups and their coordinate
// conversions, the CONN request, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "editor/editor_reader/tests/phase_support.h"

namespace {

namespace em = qv::editor_model;
using editor_reader_test::Outcome;
using editor_reader_test::Phase_Fixture;

// Reads phase i at the file's current position: first its header, whose atom count f keeps in
// nat(), then its atom lines. Phases of one file must therefore be read in order, 1 before 2. The
// returned line_number is still the one taken after the header, since only code and lines are
// renewed here.
Outcome read_atoms(Phase_Fixture& f, int i) {
  Outcome o = f.read_next(i);
  // A refused header is returned with its own messages; nat() is not to be used as an atom count
  // then.
  if (o.code != 0) return o;
  qv::editor_reader::Editor_Read_Atom_Lines(i, f.nat());
  o.code = qv::text::FindFMT_Error_Code;
  // read_next has already copied the message lines, so they are dropped before copying again;
  // otherwise the header's lines would stand in front of those of the atoms.
  o.lines.clear();
  for (int k = 1; k <= qv::text::FindFMT_Message_Lines.count; ++k)
    o.lines.emplace_back(qv::text::FindFMT_Message_Lines.line(k).trimmed());
  return o;
}
// The first message line, or an empty string when there is none, so that a failing check can print
// it without indexing an empty vector.
std::string first(const Outcome& o) { return o.lines.empty() ? "" : o.lines[0]; }
// The table takes the slot first and the atom second; v and c turn this round to (atom, slot).
// Atom numbers run on across phases: after a phase of three atoms, the first atom of phase 2 is k
// = 4.
float v(int k, int s) { return em::Atom_Tables.Atom_Param_Value(s, k); }
float c(int k, int s) { return em::Atom_Tables.Atom_Param_Code(s, k); }

// The text of one phase: title, counts line with nat first and jbt seventh, space group, atom
// lines. nat is written as given and not compared with `atoms`, so a case can announce 831 atoms
// and supply none.
std::string phase(int nat, int jbt, const std::string& atoms, const std::string& group = "P 1") {
  return "Phase\n" + std::to_string(nat) + " 0 0 0.0 0.0 0.0 " + std::to_string(jbt) +
         " 0 0 0 0 0.0 0 0 0\n" + group + "\n" + atoms;
}

// Fourteen form factors as two pairs of lines, seven values and then their seven codes. Value n
// lands in slot 18 + n: 7 in slot 25, 14 in slot 32. The codes 11 and 21 belong to the first and
// the last value.
const std::string Pairs = " 1 2 3 4 5 6 7\n 11 0 0 0 0 0 0\n 8 9 10 11 12 13 14\n 0 0 0 0 0 0 21\n";

TEST(AtomLines, NuclearFormatsAndSashRecordsAcrossPhases) {
  Phase_Fixture f;
  // Both phases go into one file, and the second has a single atom, S2, which becomes atom 4.
  // Atoms 2 and 4 have SASH records; atom 3 has N_t 5, form factors followed by betas.
  f.write_phase(
      phase(3, 0,
            "O1   O    0.1 0.2 0.3 0.5 1.0 0 0 2 0  # conn fe+3 o-2 2.2\n 11 21 31 41 51\n"
            " 0.01 0.02 0.03 0.001 0.002 0.003\n 61 71 81 0 0 0\n"
            "S1   SASH 0.0 0.0 0.0 0.5 1.0 0 0 4 0\n 0 0 0 0 0\n" + Pairs +
            "YLMP 2 0 0 0 0 0 0 0 0 0\n 1 0 1 2 2 -1\n"
            "C1   C    0.7 0.2 0.3 0.5 1.0 0 0 5 0\n 0 0 0 0 0\n" + Pairs + " 0.01 0 0 0 0 0\n 0 0 0 0 0 0\n") +
      phase(1, -2, "S2   SASH 0.5 0.5 1.3 0.5 -0.5 0 0 -4 0\n 11 11 11 11 11\n" + Pairs +
                       "klj 3 1.0 0.5 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n 1 2 3 4 5 6\n"));
  // Set after write_phase, because that call resets the model.
  em::Job_Controls.Nph = 2;
  Outcome o = read_atoms(f, 1);
  ASSERT_EQ(o.code, 0) << first(o);
  o = read_atoms(f, 2);
  ASSERT_EQ(o.code, 0) << first(o);
  auto& at = em::Atom_Tables;
  // The six betas of N_t 2 fill slots 13 to 18, so the third code, 81, is found in slot 15.
  EXPECT_FLOAT_EQ(v(1, 13), 0.01f);
  EXPECT_FLOAT_EQ(c(1, 15), 81.0f);
  // The species of the conn request are rewritten: fe+3 becomes Fe and o-2 becomes O, without
  // their charges, while the distance 2.2 stays as typed.
  EXPECT_EQ(at.Atom_Comment(1).trimmed(), "# conn Fe   O   2.2");
  EXPECT_FLOAT_EQ(v(2, 25), 7.0f);
  EXPECT_FLOAT_EQ(c(2, 19), 11.0f);
  EXPECT_FLOAT_EQ(v(2, 32), 14.0f);
  EXPECT_FLOAT_EQ(v(3, 13), 0.01f);  // N_t 5: form factors, then betas
  EXPECT_FLOAT_EQ(v(3, 26), 8.0f);
  // SASH records are numbered through the whole job, not per phase. Spc of an atom holds its
  // record number: atom 2 has record 1, and atom 4, in phase 2, has record 2.
  ASSERT_EQ(em::Job_Controls.N_Sash, 2);
  const auto& r1 = em::Job_Tables.Sash_Table(1);
  EXPECT_EQ(r1.Name.trimmed(), "ylmp");
  EXPECT_EQ(r1.Matrix[0][0], 1.0f);  // all zeros: the identity
  EXPECT_EQ(r1.Matrix[2][2], 1.0f);
  // A ylmp term takes three numbers, so "1 0 1 2 2 -1" is two terms and -1 is the third number of
  // the second.
  EXPECT_EQ(r1.Terms[1][2], -1);
  EXPECT_EQ(at.Spc(2), 1);
  const auto& r2 = em::Job_Tables.Sash_Table(2);
  EXPECT_EQ(r2.Name.trimmed(), "klj");
  EXPECT_EQ(r2.Matrix[0][1], 0.5f);  // a sum of 1.5 is kept
  EXPECT_EQ(r2.Matrix[1][1], 0.0f);
  // A klj term takes two numbers: "1 2 3 4 5 6" gives (1,2), (3,4) and (5,6). The third place of
  // each term stays 0, as checked on the next line.
  EXPECT_EQ(r2.Terms[2][0], 5);
  EXPECT_EQ(r2.Terms[2][2], 0);
  EXPECT_EQ(at.Spc(4), 2);
  // Jbt -2: every codeword 0.
  for (int s = 1; s <= em::N_Atom_Slots; ++s) EXPECT_EQ(c(4, s), 0.0f) << s;
}

TEST(AtomLines, MagneticAndJbt10Formats) {
  Phase_Fixture f;
  f.write_phase(
      "Phase\n3 0 0 0.0 0.0 0.0 10 0 0 0 0 0.0 1 0 0\nP 1\n"
      "Fe   MFE3  1  1 0.0 0.0 0.0 0.5 1.0 1 0\n 0 0 0 0 0\n 1 2 3 0 0 0 0\n 0 0 0 0 0 0 0\n"
      "M1   MULT  0  0 0.1 0.1 0.1 0.5 1.0 4 0\n 0 0 0 0 0\n" + Pairs + Pairs + " 1 2 3 4 5 6 7\n 0 0 0 0 0 0 0\n"
      " 1 2 3 4 5 6\n 30.0 0.0 0.0 0.0\n"
      "D1   DIPO  0  0 0.1 0.1 0.1 0.5 1.0 4 0\n 0 0 0 0 0\n" + Pairs + " 2 1\n 1 2 Fe M1 D1 Fe\n");
  const Outcome o = read_atoms(f, 1);
  ASSERT_EQ(o.code, 0) << first(o);
  // The seven values of the magnetic atom's third line begin at slot 6, so the 3 is in slot 8.
  EXPECT_FLOAT_EQ(v(1, 8), 3.0f);
  // Fe names propagation vector 1 in the second number after its type, and the header declares one
  // vector; reading the atom marks that vector as used.
  EXPECT_EQ(em::Phase_Tables.Used_Kvec_Flags(1, 1), 1);
  // Five pairs hold 35 values, which continue the form factor slots: 18 + 35 = 53 takes the last
  // 7.
  EXPECT_FLOAT_EQ(v(2, 53), 7.0f);  // MULT: five pairs
  // MULT and DIPO each add a local frame record, the first given by an angle and an axis, the
  // second by a line of atom names. As with SASH, Spc gives the atom's record number.
  ASSERT_EQ(em::Job_Controls.N_Radial, 2);
  const auto& angle = em::Job_Tables.Radial_Table(1);
  EXPECT_EQ(angle.Frame_By_Atoms, 0);
  EXPECT_FLOAT_EQ(angle.Angle, 30.0f);
  EXPECT_EQ(angle.Axis[2], 1.0f);  // three zeros: the c axis
  const auto& atoms = em::Job_Tables.Radial_Table(2);
  EXPECT_EQ(atoms.Frame_By_Atoms, 1);
  EXPECT_EQ(atoms.Frame_Line.trimmed(), "1 2 Fe M1 D1 Fe");
  EXPECT_EQ(em::Atom_Tables.Spc(3), 2);
}

// The worked case and the committed numpy conversions of the refinement's
// tests (gen_rigid_body_conversions.py), each as the head of a group.
TEST(AtomLines, RigidBodyConversions) {
  {
    // The point (1, 1, 0) becomes a distance of sqrt(2) = 1.41421, a polar angle of 90 degrees
    // from z and an azimuth of 45, in slots 9 to 11. Only the head C1 carries the two closing
    // numbers -1 and -10; C2 leaves them out and must still be converted like its head.
    Phase_Fixture f;
    f.write_phase(phase(2, 4, "C1 C 0.1 0.2 0.3 0.5 1 0 0 0 0\n 0 0 0 0 0 0 0 0\n 1 1 0 0 0 0 0 0 -1 -10\n"
                              " 0 0 0 0 0 0 0\nC2 C 0 0 0 0.5 1 0 0 0 0\n 0 0 0 0 0 0 0 0\n 1 1 0 0 0 0 0 0\n"
                              " 0 0 0 0 0 0 0\n"));
    const Outcome o = read_atoms(f, 1);
    ASSERT_EQ(o.code, 0) << first(o);
    for (int k = 1; k <= 2; ++k) {
      EXPECT_NEAR(v(k, 9), 1.41421f, 1e-5) << k;
      EXPECT_NEAR(v(k, 10), 90.0f, 1e-4) << k;
      EXPECT_NEAR(v(k, 11), 45.0f, 1e-4) << k;
      EXPECT_EQ(em::Atom_Tables.Vek(k), 1) << k;
      EXPECT_EQ(em::Atom_Tables.Mag(k), 0) << k;
    }
  }
  // Each line holds the kind, the unit, three input coordinates and the three expected ones. The
  // ASSERT matters because a file that does not open would simply give a loop without passes.
  std::ifstream in(QV_TEST_DATA_DIR "/../../../../refinement/control_file/tests/data/rigid_body_conversions.txt");
  ASSERT_TRUE(in.good());
  int n = 0;
  for (std::string line; std::getline(in, line); ++n) {
    std::istringstream s(line);
    int kind = 0;
    std::string unit;
    double x[3], want[3];
    s >> kind >> unit >> x[0] >> x[1] >> x[2] >> want[0] >> want[1] >> want[2];
    std::ostringstream head;
    // Nine significant digits keep the inputs exact to float precision; the stream's default of
    // six would round them before the reader sees them and could exceed the tolerance.
    head.precision(9);
    head << "C1 C 0.1 0.2 0.3 0.5 1 0 0 0 0\n 0 0 0 0 0 0 0 0\n " << x[0] << " " << x[1] << " " << x[2]
         << " 0 0 0 0 0 " << (unit == "D" ? 1 : 0) << " " << kind << "\n 0 0 0 0 0 0 0\n";
    Phase_Fixture f;
    f.write_phase(phase(1, 4, head.str()));
    const Outcome o = read_atoms(f, 1);
    ASSERT_EQ(o.code, 0) << line << ": " << first(o);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(v(1, 9 + i), want[i], 2e-4) << line;
  }
  // Guards against a shortened data file, whose remaining lines would all pass.
  EXPECT_EQ(n, 36);
}

TEST(AtomLines, Refusals) {
  // Each row is a phase text and a part of the message expected for it. Numbers in the messages
  // stand in fixed-width fields, so the runs of blanks count. Where a text stops early, as with
  // 831 atoms and no atom line, the refusal has to come before the absent lines are needed.
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } cases[] = {
      {"a member before a head", phase(1, 4, "C2 C 0 0 0 0.5 1 0 0 0 0\n"),
       "The group atom C2 comes before the first atom of its group"},
      {"a SASH type", phase(1, 0, "S1 SASH 0 0 0 0.5 1 0 0 4 0\n 0 0 0 0 0\n" + Pairs + "abc 1 0 0 0 0 0 0 0 0 0\n"),
       "Error in the type of SASH! allowed types: ylmp or klj !"},
      {"13 SASH terms", phase(1, 0, "S1 SASH 0 0 0 0.5 1 0 0 4 0\n 0 0 0 0 0\n" + Pairs + "klj 13 0 0 0 0 0 0 0 0 0\n"),
       "Too many SASH entries:    13"},
      {"831 atoms", phase(831, 0, ""), "Too many atoms:   831 up to Phase:   1 # limited to:  830"},
      {"a vector outside the phase's",
       "Phase\n1 0 0 0.0 0.0 0.0 1 0 0 0 0 0.0 1 0 0\nP 1\nFe MFE3 1 3 0 0 0 0.5 1 0 0 0\n 0 0 0 0 0 0 0 0\n"
       " 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0\n",
       "Propagation vector       3 of atom Fe outside the vectors of Phase:   1"},
      {"seven Fourier components",
       "Phase\n1 0 0 0.0 0.0 0.0 15 0 0 0 0 0.0 1 0 0\nP 1\nFe MFE3 1 1 0 0 0 0.5 1 0 7\n",
       "has     7 Fourier terms"},
      {"a Fourier term's vector outside the phase's, without a shift matrix",
       "Phase\n1 0 0 0.0 0.0 0.0 15 0 0 0 0 0.0 1 0 0\nP 1\nFe MFE3 1 1 0 0 0 0.5 1 0 1\n 0 0 0 0 0\n"
       " 0.1 0 0 0 0 0 0 0 5\n 0 0 0 0 0 0 0\n",
       "Fourier term 1 has Dvek     5 outside 0 .. Nvk =  1"},
  };
  // A new fixture per case gives a fresh directory and a reset model, so no case sees the tables
  // of the one before.
  for (const auto& k : cases) {
    Phase_Fixture f;
    f.write_phase(k.text);
    const Outcome o = read_atoms(f, 1);
    EXPECT_EQ(o.code, 100) << k.what;
    EXPECT_NE(first(o).find(k.message), std::string::npos) << k.what << ": " << first(o);
  }
}

// A Jbt 6 phase of one atom with its symmetry-mode block: two vectors, the
// A_MODES line, an optional max_amplitude line and the amplitudes.
std::string mode_phase(int vectors, const std::string& a_modes, const std::string& after) {
  // Writes as many vector lines as it announces. Vector j has z component j.0, which tells the
  // vectors apart: vector 2 is checked by Vz = 2.
  std::string text = "V_MODES " + std::to_string(vectors) + "\n";
  for (int j = 1; j <= vectors; ++j)
    text += " " + std::to_string(j) + " Ti1 GM4- 0.0 0.0 " + std::to_string(j) + ".0 0.7071\n";
  return phase(1, 6, "Ti1 TI 0.5 0.5 0.5 0.5 1.0 0 0 0 0\n 0 0 0 0 0\n" + text + a_modes + "\n" + after);
}

// Amplitude j gets the value "0." followed by j and the code 10 j: number 3 is 0.3 with code 30.
// The digits are joined as text, so number 12 is 0.12, not 1.2.
std::string amplitudes(int n) {
  std::string text;
  for (int j = 1; j <= n; ++j) text += " A" + std::to_string(j) + "_GM4- 0." + std::to_string(j) + " " + std::to_string(10 * j) + ".0\n";
  return text;
}

TEST(AtomLines, SymmetryModeBlock) {
  auto& ph = em::Phase_Tables;
  {
    // Vectors, all twelve selected, max_amplitude given, twelve amplitudes.
    Phase_Fixture f;
    f.write_phase(mode_phase(2, "A_MODES 12 12", "  Max_Amplitude  1.5\n" + amplitudes(12)));
    const Outcome o = read_atoms(f, 1);
    ASSERT_EQ(o.code, 0) << first(o);
    EXPECT_EQ(ph.N_vector_modes(1), 2);
    const auto& v2 = em::Vector_Mode_Table(2, 1);
    EXPECT_EQ(v2.Nm, 2);
    EXPECT_EQ(v2.Atm.trimmed(), "Ti1");
    EXPECT_EQ(v2.Irrep.trimmed(), "GM4-");
    EXPECT_FLOAT_EQ(v2.Vz, 2.0f);
    EXPECT_FLOAT_EQ(v2.Coeff, 0.7071f);
    // A second number equal to the count, "12 12", sets every flag to 1; its negative, "12 -12"
    // below, sets them to 0. Flag 13 lies beyond the count and stays 0.
    for (int k = 1; k <= 12; ++k) EXPECT_EQ(ph.Mode_Flags(k, 1), 1) << k;
    EXPECT_EQ(ph.Mode_Flags(13, 1), 0);
    EXPECT_TRUE(ph.Has_Max_Amplitude(1));
    EXPECT_FLOAT_EQ(ph.Max_Amplitude(1), 1.5f);
    EXPECT_EQ(ph.Furth(1), 12);
    // The twelve amplitudes fill slots 98 to 109, and the base is the last of them: 97 + 12 = 109.
    EXPECT_EQ(ph.Spec_Slot_Base(1), 109);
    EXPECT_EQ(ph.Mode_Amplitude_Table(12, 1).Name.trimmed(), "A12_GM4-");
    EXPECT_FLOAT_EQ(ph.Mode_Amplitude_Table(3, 1).Value, 0.3f);
    EXPECT_FLOAT_EQ(ph.Mode_Amplitude_Table(3, 1).Code, 30.0f);
    // Amplitude j is further parameter j: slot 97 + j of pattern 1.
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Value(1, 100, 1), 0.3f);
    EXPECT_FLOAT_EQ(em::Phase_Pattern_Tables.Phase_Param_Code(1, 100, 1), 30.0f);
  }
  // The selections of the A_MODES line, and a line without max_amplitude
  // read again as amplitude 1.
  const struct {
    // In the list form, "12 3 2 -5 7" has twelve amplitudes and three entries: 2 and 7 get flag 1,
    // the negative 5 gets 0, and those not listed get -1. With nothing after the count, five
    // amplitudes get -1 but three get 0.
    const char* line;
    int na;
    std::vector<int> flags;
  } selections[] = {
      {"A_MODES 12 -12", 12, std::vector<int>(12, 0)},
      {"A_MODES 12 3 2 -5 7", 12, {-1, 1, -1, -1, 0, -1, 1, -1, -1, -1, -1, -1}},
      {"A_MODES 5", 5, {-1, -1, -1, -1, -1}},
      {"A_MODES 3", 3, {0, 0, 0}},
      {"A_MODES 4 1 0 -1 1", 4, {1, 0, -1, 1}},  // |F| below 3: as read
      // Explicit values as the writers give them, two columns each: a sign
      // begins a value.
      {"A_MODES 3 -1-1-1", 3, {-1, -1, -1}},
      {"A_MODES 4 1-1 0-1", 4, {1, -1, 0, -1}},
      {"a_modes 4 1-1 0-1", 4, {1, -1, 0, -1}},  // the keyword in either case
  };
  for (const auto& k : selections) {
    Phase_Fixture f;
    // The amplitudes follow A_MODES directly, so the reader meets amplitude 1 where a bound could
    // stand. The checks of the first name and the last code show that no line was lost or shifted.
    f.write_phase(mode_phase(1, k.line, amplitudes(k.na)));
    const Outcome o = read_atoms(f, 1);
    ASSERT_EQ(o.code, 0) << k.line << ": " << first(o);
    for (int j = 1; j <= k.na; ++j) EXPECT_EQ(ph.Mode_Flags(j, 1), k.flags[static_cast<std::size_t>(j - 1)]) << k.line << " " << j;
    EXPECT_FALSE(ph.Has_Max_Amplitude(1));
    EXPECT_EQ(ph.Mode_Amplitude_Table(1, 1).Name.trimmed(), "A1_GM4-") << k.line;
    EXPECT_FLOAT_EQ(ph.Mode_Amplitude_Table(k.na, 1).Code, 10.0f * static_cast<float>(k.na)) << k.line;
  }
  // The max_amplitude bound is a number of 0 or more, or nothing (2.0), as
  // the refinement program reads it; any other word is refused naming the
  // line (0,5 was taken as 0 and nan as NaN, and written back so).
  const struct {
    const char* line;
    bool taken;
    float bound;
  } bounds[] = {
      {"MAX_AMPLITUDE 0.5", true, 0.5f}, {"max_amplitude 2.5E0 ", true, 2.5f}, {"Max_Amplitude", true, 2.0f},
      {"MAX_AMPLITUDE 0,5", false, 0},   {"MAX_AMPLITUDE nan", false, 0},      {"MAX_AMPLITUDE abc", false, 0},
      {"Max_Amplitude -1", false, 0},
  };
  for (const auto& k : bounds) {
    Phase_Fixture f;
    f.write_phase(mode_phase(1, "A_MODES 2 2", std::string(k.line) + "\n" + amplitudes(2)));
    const Outcome o = read_atoms(f, 1);
    if (k.taken) {
      ASSERT_EQ(o.code, 0) << k.line << ": " << first(o);
      EXPECT_TRUE(ph.Has_Max_Amplitude(1)) << k.line;
      EXPECT_FLOAT_EQ(ph.Max_Amplitude(1), k.bound) << k.line;
      EXPECT_FLOAT_EQ(ph.Mode_Amplitude_Table(2, 1).Value, 0.2f) << k.line;
      continue;
    }
    EXPECT_EQ(o.code, 100) << k.line;
    EXPECT_EQ(first(o), " Error reading the *.PCR at line 9: Max_Amplitude '" + std::string(k.line).substr(14) +
                            "' is not a number of 0 or more (modes of Phase: 1)")
        << k.line;
  }
  // Phase 2 with more vectors than phase 1 stops with the two allocation
  // lines; phase 2 alone with modes has no table of phase 1.
  {
    Phase_Fixture f;
    f.write_phase(mode_phase(1, "A_MODES 1 1", amplitudes(1)) + mode_phase(2, "A_MODES 1 1", amplitudes(1)));
    em::Job_Controls.Nph = 2;
    // Phase 1 has to be read first, both to bring the file to phase 2 and to set the number of
    // vectors, 1, that phase 2 exceeds with 2.
    ASSERT_EQ(read_atoms(f, 1).code, 0);
    const Outcome o = read_atoms(f, 2);
    EXPECT_EQ(o.code, 100);
    ASSERT_EQ(o.lines.size(), 2u);
    EXPECT_EQ(o.lines[0], " Allocation problem: The first phase must have the highest number of modes!");
  }
  // A Jbt -6 phase: two atoms, then `modes`.
  const auto magnetic = [](const std::string& modes) {
    return phase(2, -6, "Mn MMN2 0 0 0.0 0.0 0.0 0.4 1.0 0 0\n 0 0 0 0 0\nF F 0 0 0.3 0.3 0.0 0.6 1.0 0 0\n 0 0 0 0 0\n" +
                            modes);
  };
  const std::string v1 = "V_MODES 1\n 1 F GM1+ 0.7 0.7 0.0 1.0\n", m1 = "M_MODES 1\n 1 Mn mGM2+ 0.0 0.0 1.0 1.0\n";
  const std::string a1 = "A_MODES 1 1\n A1 0.0 0.0\n";
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } refusals[] = {
      // The counts of a Jbt -6 phase: M_MODES and MA_MODES not negative, as
      // the refinement program reads them; a count of vectors the file does
      // not hold is refused where they end, before a table is sized by it.
      {"a negative M_MODES", magnetic(v1 + "M_MODES -1\n" + a1 + "MA_MODES 0\n"),
       "Negative number of magnetic vector modes in M_MODES:      -1 of Phase:  1 at line    10"},
      {"a negative MA_MODES", magnetic(v1 + m1 + a1 + "MA_MODES -2\n"),
       "Negative number of magnetic amplitudes in MA_MODES:      -2 of Phase:  1 at line    14"},
      {"a magnetic bound that is no number", magnetic(v1 + m1 + a1 + "MA_MODES 1\nMax_Amplitude nan\n M1 0.0 0.0\n"),
       "at line 15: Max_Amplitude 'nan' is not a number of 0 or more"},
      {"more vectors than the file holds", magnetic("V_MODES 2000000000\n 1 F GM1+ 0.7 0.7 0.0 1.0\n" + m1 + a1),
       "Reading pol.vec. #      2"},
      {"more magnetic vectors than the file holds",
       magnetic(v1 + "M_MODES 2000000000\n 1 Mn mGM2+ 0.0 0.0 1.0 1.0\n" + a1 + "MA_MODES 0\n"),
       "Reading mag.vec. #      2"},
      {"no vectors", phase(1, 6, "Ti1 TI 0.5 0.5 0.5 0.5 1.0 0 0 0 0\n 0 0 0 0 0\nV_MODES 0\n"),
       "Number of vector modes equal to ZERO !"},
      {"a short vector list", phase(1, 6, "Ti1 TI 0.5 0.5 0.5 0.5 1.0 0 0 0 0\n 0 0 0 0 0\nV_MODES 2\n 1 Ti1 GM4- 0 0 1 1\n"),
       "Reading pol.vec. #      2"},
      {"a short amplitude list", mode_phase(1, "A_MODES 3 3", amplitudes(2)), "Reading amplitude #      3"},
      {"a list longer than the amplitudes", mode_phase(1, "A_MODES 6 7", amplitudes(6)),
       "A_MODES lists       7 amplitudes, more than N_amp - 1 =    5"},
      {"an amplitude outside the list", mode_phase(1, "A_MODES 6 4 1 9 2 3", amplitudes(6)),
       "A_MODES list: amplitude number       9 outside 1 ..    6"},
      {"a negative count", mode_phase(1, "A_MODES -4", ""), "Negative number of amplitudes in A_MODES:"},
      {"a value that is no integer", mode_phase(1, "A_MODES 3 1-x 1", amplitudes(3)),
       "a selection value of A_MODES is no integer, item   3: 1-x"},
      {"a sign alone", mode_phase(1, "A_MODES 3 1- 1", amplitudes(3)),
       "a selection value of A_MODES is no integer, item   3: 1-"},
      // The keywords are words of up to eight characters, as the refinement
      // program reads them, and must be the keyword.
      {"a longer A_MODES word", mode_phase(1, "A_MODESa 1 1", amplitudes(1)),
       "the word 'A_MODESa' is not the keyword A_MODES of the symmetry modes of Phase: 1"},
      {"another word", mode_phase(1, "B_MODES 1 1", amplitudes(1)),
       "the word 'B_MODES' is not the keyword A_MODES of the symmetry modes of Phase: 1"},
      {"a longer V_MODES word", phase(1, 6, "Ti1 TI 0.5 0.5 0.5 0.5 1.0 0 0 0 0\n 0 0 0 0 0\nV_MODESx 1\n"),
       "the word 'V_MODESx' is not the keyword V_MODES of the symmetry modes of Phase: 1"},
  };
  for (const auto& k : refusals) {
    Phase_Fixture f;
    f.write_phase(k.text);
    const Outcome o = read_atoms(f, 1);
    EXPECT_NE(o.code, 0) << k.what;
    bool found = false;
    // The text may stand in a later message line, so all of them are searched, unlike in Refusals,
    // where the first must hold it. The code is only required not to be 0.
    for (const auto& l : o.lines) found = found || l.find(k.message) != std::string::npos;
    EXPECT_TRUE(found) << k.what << ": " << (o.lines.empty() ? "" : o.lines.back());
  }
}

}  // namespace
