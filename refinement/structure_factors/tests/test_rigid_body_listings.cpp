// The listings of a rigid-body phase, byte for byte against gfortran
// (tests/data/gen_rigid_body_listing.f90): banner, phase header, the centre
// of mass of a three-point group, a free atom with its Uij made betas, a
// standard group, satellites with and without a second reference atom (a
// zero distance among them), the TLS block with the eigen-analysis of T and
// of L (L against numpy, tests/data/gen_tls_eigen.py), in the last cycle so
// that the .sum listing gets the eigen-analysis too.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/sinks.h"
#include "refinement/structure_factors/rigid_body_groups.h"
#include "refinement/tables/cycle_results_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;
using namespace qv::structure_factors;

namespace {

// "L1" .. "L3" stand for the eigen lines of L, checked against numpy.
const char* const kExpectedOut[] = {
    " ",
    "        Rigid-body-constraints / TLS option  Version 2.0 (January 2005)",
    " ",
    "    Groups of atoms moved as rigid units, with translation, libration and screw tensors",
    "    ========================================================================",
    " ",
    " ",
    " ==========> Phase  1",
    " ",
    " => Mass of RBG no.:  5 is     61.9 atomic units",
    " => Fractional coordinates of the Center of Mass:   0.2000   0.7000   0.7000",
    " ",
    " Fe     0.100 0.200 0.300  Biso: 0.500",
    "==> Converting Uij factors into Betaij factors",
    " Betaij:    0.00197   0.00197   0.00197   0.00000   0.00000   0.00000",
    " ",
    " ==> Standard option : rigid-body group C  Nr  1",
    " C  : 0.500 0.500 0.500    Theta : 0.000  Phi : 0.000  Chi : 0.000",
    " Nr   X     Y     Z     Biso      D     Alpha     Rz",
    "  1 0.500 0.500 0.600   1.000   1.000   0.000   0.000",
    "  2 0.500 0.500 0.500   1.000   0.000   0.000   0.000",
    " ==> Satellite group O  Nr  2  -> reference atoms : (C1    ,C2    ) of group Nr  1",
    " O  : 0.500 0.500 0.600    Theta : 0.000  Phi : 0.000  Chi : 0.000",
    "  1 0.620 0.500 0.600   1.500 D( 1- 1) : 1.200 ( 1- 1- 2) :  90.000 RZ: 0.000",
    "  2 0.500 0.500 0.690   1.500 D( 2- 1) : 0.900 ( 2- 1- 2) : 180.000 RZ: 0.000",
    " ==> Satellite group N  Nr  3  -> reference atoms : (C1    ,C1    ) of group Nr  1",
    " N  : 0.500 0.500 0.600    Theta : 0.000  Phi : 0.000  Chi : 0.000",
    "  1 0.500 0.600 0.600   2.000 D( 1- 1) : 1.000                      RZ: 1.571",
    " **** The distance (N2    )-(C1    ) is zero ****",
    "  2 0.500 0.500 0.600   2.000 D( 2- 1) : 0.000                      RZ: 0.000",
    " ",
    " ==> Standard option : rigid-body group S  Nr  4",
    " S  : 0.200 0.200 0.200    Theta : 0.000  Phi : 0.000  Chi : 0.000",
    " ==> TLS option: coord. of centre of mass: 0.200 0.200 0.200",
    "    |0.0110 0.0000 0.0000 |    |  3.94   0.98   0.33 |    |0.0573 0.0286 -.0229 |",
    " T= |       0.0220 0.0000 | L= |         6.89  -0.66 | S= |0.0172 -.1719 0.0115 |",
    "    |              0.0330 |    |                4.92 |    |-.0057 0.0344 0.1146 |",
    " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 4(S )",
    "    Eigen Value ---->    Eigen vector(Orth. syst.)",
    "       1.1000   ----    1.00000    0.00000    0.00000",
    "       2.2000   ----    0.00000    1.00000    0.00000",
    "       3.3000   ----    0.00000    0.00000    1.00000",
    " => Diagonalization of L-tensor(degrees**2) of RBG no. 4(S )",
    "    Eigen Value ---->    Eigen vector(Orth. syst.)",
    "L1",
    "L2",
    "L3",
    " Nr   X     Y     Z     Biso      D     Alpha     Rz",
    "  1 0.300 0.200 0.200   0.800   1.000   1.571   0.000",
    "  2 0.100 0.200 0.200   0.800   1.000   1.571   3.142",
    " ",
    " ==> Standard option : rigid-body group P  Nr  5",
    " ==> Generating spherical coordinates",
    " P  : 0.200 0.700 0.700    Theta : 0.000  Phi : 0.000  Chi : 0.000",
    " Nr   X     Y     Z     Biso      D     Alpha     Rz",
    "  1 0.200 0.700 0.800   0.600   1.000   0.000   0.000",
    "  2 0.200 0.700 0.600   0.600   1.000   3.142   0.000",
};
// The summary listing takes just the two eigen-analyses of group S, framed by blank lines and a
// heading; the atoms and the T, L and S block go to the main listing alone. L1 to L3 are
// placeholders here as well, and compare() handles them the same way for both arrays.
const char* const kExpectedSum[] = {
    " ",
    " => TL-tensors of RBG defined for the refined phase(s) below:",
    " ",
    " => Diagonalization of T-tensor(100xAngstroms**2) of RBG no. 4(S )",
    "    Eigen Value ---->    Eigen vector(Orth. syst.)",
    "       1.1000   ----    1.00000    0.00000    0.00000",
    "       2.2000   ----    0.00000    1.00000    0.00000",
    "       3.3000   ----    0.00000    0.00000    1.00000",
    " => Diagonalization of L-tensor(degrees**2) of RBG no. 4(S )",
    "    Eigen Value ---->    Eigen vector(Orth. syst.)",
    "L1",
    "L2",
    "L3",
    " ",
};
// One row per eigenpair: the eigenvalue in degrees squared, then its unit vector. The three values
// add up to 15.7575, the trace of L as set up below: (0.0012 + 0.0021 + 0.0015) rad² times
// (180/pi)² = 0.0048 * 3282.8.
const double kLEigen[3][4] = {{3.458100, 0.884505, -0.318652, -0.340752}, {4.984779, 0.392051, 0.111787, 0.913126}, {7.314592, -0.252878, -0.941257, 0.223804}};

// Thrown by the exit handler that SetUp installs, so a stop inside the expansion unwinds to
// expand() instead of ending the test program.
struct Exit_Called {
  int status;
};

// One atom of the test phase in sparse form: P holds pairs of slot index and value for
// Atom_Entry::Value. Slots not named keep what a fresh Atom_Entry holds, except slot 5, which
// SetUp fills for every atom. kind is copied to Mag.
struct Atom {
  const char* label;
  const char* typ;
  int kind;
  std::vector<std::pair<int, float>> P;
};

// getline drops the newline and yields no extra element after a final one, so an empty text gives
// an empty vector. The tests that expect nothing written rely on that.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Puts the global tables into one known state: a single phase of eleven atoms, with both listings
// held in memory and the messages captured in members. Tests alter individual table entries after
// SetUp and then call expand(), which may run several times on the same tables.
class RigidBodyListing : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both sinks capture this, so they must be removed before the fixture is destroyed; TearDown
    // does it. Of a message box just the last argument, its text, is recorded.
    run_services::Set_Message_Sink({[this](std::string_view t) { window += t; },
                                    [this](run_services::Box_Kind, std::string_view, std::string_view t) {
                                      boxes.emplace_back(t);
                                    }});
    runtime::Set_Exit_Handler([](int status) { throw Exit_Called{status}; });
    ASSERT_EQ(runtime::Connect_Unit_To_Memory(Listing_Unit), 0);
    ASSERT_EQ(runtime::Connect_Unit_To_Memory(Summary_Unit), 0);
    auto& ph = tables::Phase_Tables(1);
    ph = tables::Phase_Entry{};
    ph.Jbt = 4;
    symmetry::Set_SpaceGroup("P 1", ph.Space_Group);
    auto& pm = tables::Phase_Matrix_Tables[1];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        // A cubic cell of 10 Angstroms: a fractional step of 0.1 is 1 Angstrom. Atom O1, set 1.2
        // from C1 along x, is therefore listed at 0.500 + 0.120 = 0.620. The two matrices have to
        // stay inverse to each other.
        pm.Cr_Orth[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? 10.0f : 0.0f;
        pm.Orth_Cr[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = i == j ? 0.1f : 0.0f;
      }
    auto& jc = tables::Job_Controls;
    jc.Cry = 0;
    // Current_Cycle equal to NCY makes this the last cycle, the condition for the eigen-analysis
    // to reach the summary listing as well.
    jc.Current_Cycle = 3;
    jc.NCY = 3;
    // Starts at 0 so that the first test can see the Uij conversion set it to 1.
    jc.Dum = 0;
    // Order as the listing shows it: T, then L, each as 11, 22, 33, 12, 13, 23; then S as 11, 22,
    // 33, 12, 13, 23, 21, 31, 32. L is in rad² and S in rad times Angstrom, both listed in
    // degrees: S11 = 0.001 * 57.296 = 0.0573. The 9.0 at S22 is a dummy that the expansion must
    // replace with -(0.001 + 0.002) = -0.003, listed as -.1719.
    const float T[21] = {0.011f, 0.022f, 0.033f, 0,       0,       0,       0.0012f, 0.0021f, 0.0015f, 0.0003f, 0.0001f,
                         -0.0002f, 0.001f, 9.0f,  0.002f, 0.0005f, -0.0004f, 0.0002f, 0.0003f, -0.0001f, 0.0006f};
    // The 21 values fill parameters 98 to 118 of phase 1, which puts S22 at 98 + 13 = 111, the
    // index the first test reads back.
    for (int t = 0; t < 21; ++t) tables::Phase_Parameters.Value(1, 98 + t, 1) = T[t];
    // The order matters, since satellites name their reference atoms by number in slot 16: 2.03 on
    // O1 is listed as atoms 2 and 3 (C1, C2), and 2.0 on N1 as C1 twice. N2 has no offset in slots
    // 9 to 11, so it lands on C1 and gives the zero distance. A negative slot 6 on a group's first
    // atom asks for its listing.
    const std::vector<Atom> atoms = {
        {"Fe", "FE", 0, {{1, 0.1f}, {2, 0.2f}, {3, 0.3f}, {4, 0.5f}, {6, -1}, {7, 1}, {8, -1}, {13, 0.01f}, {14, 0.01f}, {15, 0.01f}}},
        {"C1", "C", 1, {{4, 1}, {6, -1}, {12, 0.5f}, {13, 0.5f}, {14, 0.5f}, {11, 1.0f}}},
        {"C2", "C", 1, {{4, 1}}},
        {"O1", "O", 1, {{4, 1.5f}, {6, -2.01f}, {16, 2.03f}, {9, 1.2f}}},
        {"O2", "O", 1, {{4, 1.5f}, {11, 0.9f}}},
        {"N1", "N", 1, {{4, 2}, {6, -2.01f}, {16, 2.0f}, {10, 1.0f}}},
        {"N2", "N", 1, {{4, 2}}},
        {"S1", "S", 1, {{4, 0.8f}, {6, -5.01f}, {12, 0.2f}, {13, 0.2f}, {14, 0.2f}, {9, 1.0f}}},
        {"S2", "S", 1, {{4, 0.8f}, {9, -1.0f}}},
        {"P1", "P", 1, {{1, 0.2f}, {2, 0.7f}, {3, 0.8f}, {4, 0.6f}, {6, -3.01f}, {9, 0.3f}, {10, 0.7f}, {11, 0.8f},
                        {12, 0.2f}, {13, 0.7f}, {14, 0.7f}}},
        {"P2", "P", 1, {{1, 0.2f}, {2, 0.7f}, {3, 0.6f}, {4, 0.6f}}},
    };
    ph.Nat = static_cast<int>(atoms.size());
    for (int k = 1; k <= ph.Nat; ++k) {
      // Atom_Tables counts from 1 and the vector from 0, hence k - 1 below. Each entry is replaced
      // whole, so nothing an earlier test changed survives.
      auto& a = tables::Atom_Tables(k);
      a = tables::Atom_Entry{};
      const auto& s = atoms[static_cast<std::size_t>(k - 1)];
      a.Label = s.label;
      a.Typ = s.typ;
      a.Mag = s.kind;
      a.Value[5] = 1;
      for (const auto& [slot, v] : s.P) a.Value[static_cast<std::size_t>(slot)] = v;
    }
    Reset_Rigid_Body_Tables();
    // The flag is global and suppresses a second banner. It must be false at the start of each
    // test, because the expected listing begins with the banner.
    Rigid_Body_Tables.Banner_Written = false;
  }
  // Undoes the global hooks while the fixture's members still exist; the sinks would otherwise
  // keep a pointer to a destroyed object.
  void TearDown() override {
    runtime::Close_Unit(Listing_Unit);
    runtime::Close_Unit(Summary_Unit);
    runtime::Set_Exit_Handler({});
    run_services::Set_Message_Sink({});
  }
  // Expands all atoms of phase 1 and returns false when the run stopped through the exit handler.
  // Other exceptions pass through and fail the test.
  bool expand() {
    try {
      Expand_Rigid_Body_Groups(1, 1, tables::Phase_Tables(1).Nat, 0);
    } catch (const Exit_Called&) {
      return false;
    }
    return true;
  }
  std::vector<std::string> out() { return lines_of(runtime::Memory_Unit_Output(Listing_Unit)); }
  std::vector<std::string> sum() { return lines_of(runtime::Memory_Unit_Output(Summary_Unit)); }
  // Message pieces are appended without separators, so tests search it for substrings and do not
  // compare lines.
  std::string window;
  std::vector<std::string> boxes;
};

// The eigen lines of L: the pairs of numpy, each vector up to its sign.
void check_l_lines(const std::vector<std::string>& got, std::size_t first) {
  // Three lines must set three flags, so each eigenpair has to appear exactly once, in whatever
  // order.
  bool seen[3] = {false, false, false};
  for (std::size_t k = 0; k < 3; ++k) {
    const std::string& l = got[first + k];
    // Fixed columns: 3 blanks, 10 for the value, 7 for the dashes, then three times a blank and 10
    // digits, 3 + 10 + 7 + 33 = 53. Checked first because substr throws when its start lies beyond
    // the end.
    ASSERT_EQ(l.size(), 53u) << l;
    EXPECT_EQ(l.substr(0, 3), "   ");
    EXPECT_EQ(l.substr(13, 7), "   ----");
    const double value = std::stod(l.substr(3, 10));
    const double v[3] = {std::stod(l.substr(21, 10)), std::stod(l.substr(32, 10)), std::stod(l.substr(43, 10))};
    int match = -1;
    // The tolerance allows for the four printed decimals. The reference values lie more than 1.5
    // apart, so at most one can match.
    for (int e = 0; e < 3; ++e)
      if (std::abs(value - kLEigen[e][0]) < 2e-4) match = e;
    ASSERT_GE(match, 0) << l;
    seen[match] = true;
    // Two unit vectors along the same line have a dot product of 1 or -1; the absolute value
    // accepts either sign.
    const double dot = v[0] * kLEigen[match][1] + v[1] * kLEigen[match][2] + v[2] * kLEigen[match][3];
    EXPECT_NEAR(std::abs(dot), 1.0, 2e-5) << l;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// The length assertion returns before any indexing, so a missing or extra line is reported as a
// count and not as a string of shifted mismatches. It also guarantees that the two lines after an
// L1 exist.
void compare(const std::vector<std::string>& got, const char* const* want, std::size_t n) {
  ASSERT_EQ(got.size(), n);
  for (std::size_t i = 0; i < n; ++i) {
    if (std::string(want[i]) == "L1") check_l_lines(got, i);
    // Skips the three placeholders, since the call at L1 has already checked all of them. The
    // tests run left to right, so a one-character entry is never read past its terminator.
    if (want[i][0] == 'L' && (want[i][1] == '1' || want[i][1] == '2' || want[i][1] == '3') && want[i][2] == 0) continue;
    EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  }
}

}  // namespace

TEST_F(RigidBodyListing, AllOptionsListedByteForByteInTheLastCycle) {
  ASSERT_TRUE(expand());
  compare(out(), kExpectedOut, sizeof(kExpectedOut) / sizeof(kExpectedOut[0]));
  compare(sum(), kExpectedSum, sizeof(kExpectedSum) / sizeof(kExpectedSum[0]));
  // S22 = -(S11 + S33) written back; Uij converted once, Dum set.
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 111, 1), -0.003f);
  EXPECT_EQ(tables::Job_Controls.Dum, 1);
  // Slot 7 of the iron atom was 1 and is cleared once its Uij are betas, which keeps a later cycle
  // from converting them again. The listed beta is 2 * pi² * 0.01 * 0.1² = 0.00197.
  EXPECT_EQ(tables::Atom_Tables(1).Value[7], 0.0f);
  // The text output has its own TLS formats.
  EXPECT_NE(window.find(" ==> TLS option: coord. of centre of mass:  0.200  0.200  0.200"), std::string::npos);
  // (the window drops the leading blanks of texts it prefixes)
  EXPECT_NE(window.find(" => T=|       0.0220 0.0000 | L=|         6.89  -0.66 | S=|0.0172 -.1719 0.0115 |"),
            std::string::npos);
  EXPECT_EQ(window.find(" *** PB of distance in the main chain ***"), std::string::npos);  // D12 = 1
}

TEST_F(RigidBodyListing, LaterCyclesAndPositiveOptions) {
  ASSERT_TRUE(expand());
  // The next cycle: the three-point group is a standard group now (no
  // report, no generating line), the betas stay, the Uij notice is gone;
  // not the last cycle, so nothing goes to the .sum listing.
  tables::Job_Controls.Current_Cycle = 1;
  tables::Job_Controls.NCY = 3;
  // Closing and reconnecting both units discards the first cycle's text, so what is read next
  // comes from the second expansion alone.
  runtime::Close_Unit(Listing_Unit);
  runtime::Close_Unit(Summary_Unit);
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  runtime::Connect_Unit_To_Memory(Summary_Unit);
  ASSERT_TRUE(expand());
  const auto o = out();
  auto has = [&](const std::string& s) {
    for (const auto& l : o)
      if (l.find(s) != std::string::npos) return true;
    return false;
  };
  EXPECT_FALSE(has("Mass of RBG"));
  EXPECT_FALSE(has("Generating spherical coordinates"));
  EXPECT_FALSE(has("Converting Uij"));
  EXPECT_TRUE(has(" Betaij:    0.00197   0.00197   0.00197   0.00000   0.00000   0.00000"));
  EXPECT_TRUE(has(" ==> Standard option : rigid-body group P  Nr  5"));
  EXPECT_TRUE(sum().empty());
  // Atom 10 is P1, whose -3.01 was rewritten to -1 in the first expansion; that is why its group
  // now appears as a standard one.
  EXPECT_EQ(tables::Atom_Tables(10).Value[6], -1.0f);
  // Positive options and P6 >= 0 list nothing but the banner (already out).
  for (int J = 1; J <= tables::Phase_Tables(1).Nat; ++J) {
    auto& P = tables::Atom_Tables(J).Value;
    // Slots 6 and 8 carry the listing request in their sign. Taking the absolute value keeps the
    // options and silences the output.
    P[6] = std::fabs(P[6]);
    P[8] = std::fabs(P[8]);
  }
  runtime::Close_Unit(Listing_Unit);
  runtime::Connect_Unit_To_Memory(Listing_Unit);
  ASSERT_TRUE(expand());
  EXPECT_TRUE(out().empty());
}

TEST_F(RigidBodyListing, SatelliteWithCoincidentReferenceAtoms) {
  // C2 on C1: D12 = 0, the main-chain line and the zero-distance lines, the
  // angle 0 and the short line; nothing is NaN.
  tables::Atom_Tables(3).Value[9] = 0;
  tables::Atom_Tables(3).Value[10] = 0;
  // The same 1.0 offset as C1 puts both atoms at 0.500 0.500 0.600, so the direction from C1 to
  // C2, needed for the satellites' angles, is undefined.
  tables::Atom_Tables(3).Value[11] = 1.0f;
  ASSERT_TRUE(expand());
  const auto o = out();
  EXPECT_NE(window.find(" *** PB of distance in the main chain ***"), std::string::npos);
  int zero_lines = 0;
  for (const auto& l : o) {
    if (l == " **** The distance (C2    )-(C1    ) is zero ****") ++zero_lines;
    EXPECT_EQ(l.find("NaN"), std::string::npos) << l;
  }
  EXPECT_EQ(zero_lines, 2);  // for O1 and for O2
  bool short_line = false;
  // Finds O1 by its line prefix; a blank angle column before RZ marks the short form, as in the
  // lines of group N.
  for (const auto& l : o)
    if (l.rfind("  1 0.620", 0) == 0) short_line = l.find("                      RZ:") != std::string::npos;
  EXPECT_TRUE(short_line);
}

TEST_F(RigidBodyListing, FreeAtomAdpTypeTwoStops) {
  tables::Atom_Tables(1).Value[7] = 2;
  EXPECT_FALSE(expand());
  // Asserted before boxes[0] is read, and it also shows that the stop raised a single box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Parameter xl(iat,15) is 1 (Uij)");
  EXPECT_NE(window.find("Error in converting atomic temperature factors"), std::string::npos);
}
