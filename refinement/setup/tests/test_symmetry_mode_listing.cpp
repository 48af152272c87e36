// The symmetry-mode tables of the phase listing, byte for byte: a label
// that differs from the atom's only by case warns; a phase without vector
// modes; a Jbt 6 phase lists no magnetic tables.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/units.h"
#include "refinement/run_services/sinks.h"
#include "refinement/setup/phase_state.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Runs the mode listing on a small one-atom phase and captures both of its outputs: the text on
// unit 7 and the messages sent to the sink. one_phase fills the global tables and must come first;
// a test may then add polarisation vectors before calling listing. The sink appends to the
// caller's string, so messages of successive listings accumulate there.
std::string listing(int p, std::string& window) {
  run_services::Set_Message_Sink({[&](std::string_view t) { window += std::string(t) + "|"; }, {}});
  runtime::Connect_Unit_To_Memory(7);
  setup::List_Symmetry_Modes(p);
  std::string out = runtime::Memory_Unit_Output(7);
  runtime::Close_Unit(7);
  // The sink holds a reference to the caller's string and must be dropped before that string goes
  // out of scope.
  run_services::Set_Message_Sink({});
  return out;
}

void one_phase(int jbt, int vectors) {
  tables::Job_Controls.Nph = 1;
  // The tables are global, so modes left by an earlier test or an earlier call have to be cleared
  // first.
  tables::Reset_Mode_Tables();
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = jbt;
  ph.Nat = 1;
  tables::Atom_Tables(1).Label = "Fe1";
  // Room for the vectors is made before the tests assign them by index, as in
  // Polarisation_Vectors(2, 1).
  tables::Mode_Tables.Allocate_Vectors(vectors, 1);
  auto& m = tables::Mode_Tables(1);
  m.N_vector_modes = vectors;
  m.Mode_Count = 1;
  m.N_Magnetic_Amplitudes = 1;
  m.max_amplitude_given = true;
  // With max_amplitude_given set, this bound is expected back as Bound_Nuclear in Mode_Limits.
  m.max_amplitude = 0.5f;
  m.Mode_Amplitude_Names[1] = "GM1";
  // Both kinds of amplitude share one name array: the magnetic name follows the Mode_Count
  // ordinary ones, here at 1 + 1 = 2.
  m.Mode_Amplitude_Names[2] = "mGM1";
  // This value and the code below belong to GM1 and print as 0.250000 and 11.0000. Nothing is set
  // here for mGM1, whose row is expected with zeros.
  tables::Phase_Parameters.Value(1, 98, 1) = 0.25f;
  tables::Phase_Parameters.Code(1, 98, 1) = 11.0f;
}

TEST(SymmetryModeListing, LabelDifferingByCaseWarns) {
  one_phase(6, 2);
  auto& v1 = tables::Mode_Tables.Polarisation_Vectors(1, 1);
  // The coefficient comes before the components in the initialiser but is printed after them, in
  // the last column.
  v1 = {1, "Fe1", "GM1+", 1.0f, {0.1f, 0.0f, 0.0f}};
  auto& v2 = tables::Mode_Tables.Polarisation_Vectors(2, 1);
  // Labels are compared with case, so FE1 does not match atom Fe1. The vector still appears in the
  // main table and is then repeated, without its coefficient, under the warning.
  v2 = {1, "FE1", "GM1+", 0.5f, {0.0f, 0.2f, 0.0f}};
  std::string window;
  const std::string out = listing(1, window);
  EXPECT_EQ(out,
            "\n ==>  Polarisation Vectors of Symmetry Modes for each atom \n"
            "      Number of vector modes:    2\n"
            "\n NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff\n"
            "       1        Fe1           GM1+            0.100000  0.000000  0.000000    1.000000\n"
            "       1        FE1           GM1+            0.000000  0.200000  0.000000    0.500000\n"
            "\n  W A R N I N G! The following polarisation vector contribution not applied \n"
            "       1        FE1           GM1+            0.000000  0.200000  0.000000\n"
            "  The atom label FE1    is not in the asymmetric unit! \n"
            "\n ==>   Amplitudes of Symmetry Modes  \n"
            "       Number of independent modes:    1\n"
            "\n   Amplitude_Name         Amplitude_value      Refinement_code     \n"
            "      GM1                    0.250000             11.0000\n");
  // The sink gets the heading and the reason in one message, whereas the listing puts the rejected
  // vector between them.
  EXPECT_NE(window.find("W A R N I N G! The atom label FE1    is not in the asymmetric unit!"), std::string::npos);
  // The listing also fills Mode_Limits. For Jbt 6 the magnetic limit stays off, although one_phase
  // gives a magnetic amplitude.
  const auto& lim = setup::Mode_Limits[1];
  EXPECT_TRUE(lim.Limit_Nuclear);
  EXPECT_FALSE(lim.Limit_Magnetic);
  EXPECT_FLOAT_EQ(lim.Bound_Nuclear, 0.5f);
}

TEST(SymmetryModeListing, NoVectorsAndMagneticTablesOfJbtMinusSix) {
  one_phase(6, 0);
  std::string window;
  const std::string plain = listing(1, window);
  // The added 6 is the length of "Coeff\n", so the comparison includes the column heading and ends
  // there, before the amplitudes.
  EXPECT_EQ(plain.substr(0, plain.find("Coeff\n") + 6),
            "\n ==>  Polarisation Vectors of Symmetry Modes for each atom \n"
            "      Number of vector modes:    0\n"
            "\n NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff\n");
  // one_phase sets a magnetic amplitude count of 1 for both phases, so it is Jbt that decides
  // whether magnetic tables appear.
  EXPECT_EQ(plain.find("Magnetic"), std::string::npos);
  one_phase(-6, 0);
  const std::string magnetic = listing(1, window);
  EXPECT_NE(magnetic.find(" ==>  Basis Vectors of Magnetic Symmetry Modes for each atom \n"
                          "      Number of magnetic vector modes:    0\n"),
            std::string::npos);
  EXPECT_NE(magnetic.find(" ==>   Amplitudes of Magnetic Symmetry Modes  \n       Number of independent modes:    1\n"
                          "\n   Amplitude_Name         Amplitude_value      Refinement_code     \n"
                          "      mGM1                   0.000000              0.0000\n"),
            std::string::npos);
  // Both listings appended to this string, so its being empty shows that neither sent a message;
  // without vectors there is no label to reject.
  EXPECT_TRUE(window.empty());
}

}  // namespace
