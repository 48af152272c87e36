// The mode amplitudes and TLS parameters after their move: the bounds, the
// headings and lines of both listings, the nullification note.
#include <gtest/gtest.h>

#include <string>

#include "platform/runtime/tests/unit_output.h"
#include "platform/runtime/units.h"
#include "refinement/results/further_parameters.h"
#include "refinement/results/shift_rule.h"
#include "refinement/tables/mode_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"

using namespace qv;

namespace {

// Runs the routine that bounds and lists the further parameters of a phase, and compares the full
// text of both listings, here called out (unit 7) and sum (unit 8). The tests fill the global
// phase, mode and cycle tables by hand, with names, values, shifts and sigmas under matching
// indices, and then call run for a pattern and a phase. Bounded values are read back from the
// parameter table, since the routine changes them in place.
struct Listings {
  std::string out, sum;
};

Listings run(int n, int i) {
  const auto out =
      runtime_test::Unit_Outputs({7, 8}, [&] { results::Bound_And_List_Further_Parameters(n, i, true, true); });
  return {out[0], out[1]};
}

// Amplitude e of phase 1 is parameter 97 + e, so the first one is 98; shift and sigma use the same
// index. The value is stored for pattern 1, even when the listing is asked for pattern 2.
void amplitude(int e, const char* name, float a, float shift, float sigma) {
  tables::Mode_Tables(1).Mode_Amplitude_Names[static_cast<std::size_t>(e)] = name;
  tables::Phase_Parameters.Value(1, 97 + e, 1) = a;
  results::Cycle_Results_State.Profile_Shift[static_cast<std::size_t>(97 + e)] = shift;
  results::Cycle_Results_State.Profile_Sigma[static_cast<std::size_t>(97 + e)] = sigma;
}

TEST(FurtherParameters, ModeAmplitudesBoundedAndMarked) {
  tables::Reset_Mode_Tables();
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = -6;
  // Five amplitudes in all: the 3 structural ones come first, and the 2 magnetic ones follow as
  // numbers 4 and 5.
  ph.Furth = 5;
  auto& m = tables::Mode_Tables(1);
  m.Mode_Count = 3;
  m.N_Magnetic_Amplitudes = 2;
  m.max_amplitude_given = true;
  m.max_amplitude = 0.5f;
  // The q in these notes agrees with twice the sigma over the value: 2 * 0.03 / 0.05 = 1.2 is
  // marked, while 2 * 0.02 / 0.05 = 0.8 is not.
  amplitude(1, "GM1_1", 0.05f, 0.001f, 0.03f);   // q = 1.2: marked
  amplitude(2, "GM1_2", -0.7f, -0.1f, 0.01f);    // bounded to -0.5
  amplitude(3, "GM4_1", 0.08f, 0.0f, 0.5f);      // never marked
  amplitude(4, "mGM2_1", 0.05f, 0.0f, 0.02f);    // q = 0.8: not marked
  amplitude(5, "mGM2_2", -0.9f, 0.0f, 0.1f);     // no MA_MODES bound
  const Listings l = run(2, 1);
  // The bound keeps the sign, so -0.7 becomes -0.5 in the table as well as in both listings.
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 99, 1), -0.5f);
  EXPECT_FLOAT_EQ(tables::Phase_Parameters.Value(1, 102, 1), -0.9f);
  EXPECT_EQ(l.out,
            "\n\n => Amplitudes of symmetry modes ==>\n"
            "        Name             Value         Shift         Sigma\n"
            "    GM1_1               0.050000      0.001000      0.030000\n"
            "    GM1_2              -0.500000     -0.100000      0.010000\n"
            "    GM4_1               0.080000      0.000000      0.500000\n"
            "\n => Amplitudes of magnetic symmetry modes ==>\n\n"
            "    mGM2_1              0.050000      0.000000      0.020000\n"
            "    mGM2_2             -0.900000      0.000000      0.100000\n");
  // The summary leaves out the shift column, and it alone carries the note on nullification.
  EXPECT_EQ(l.sum,
            "\n => Amplitudes of symmetry modes  ==>\n"
            "          Name            Value         Sigma\n"
            "     GM1_1               0.050000      0.030000 => Amplitude candidate to be nullified\n"
            "     GM1_2              -0.500000      0.010000\n"
            "     GM4_1               0.080000      0.500000\n"
            "\n => Amplitudes of magnetic symmetry modes ==>\n\n"
            "     mGM2_1              0.050000      0.020000\n"
            "     mGM2_2             -0.900000      0.100000\n"
            "\n \n");
}

TEST(FurtherParameters, TinyAmplitudeAndNoStructuralModes) {
  tables::Reset_Mode_Tables();
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 6;
  ph.Furth = 2;
  // The sigma is 200 times the value, yet no note is expected: an amplitude this close to zero is
  // not proposed again.
  amplitude(1, "A1", 5.0e-5f, 0.0f, 0.01f);
  amplitude(2, "A2", 0.01f, 0.0f, 0.001f);
  const Listings l = run(1, 1);
  // No structural modes are set, so both amplitudes count as magnetic, but the structural heading
  // is still printed with no lines under it.
  EXPECT_EQ(l.sum,
            "\n => Amplitudes of symmetry modes  ==>\n"
            "          Name            Value         Sigma\n"
            "\n => Amplitudes of magnetic symmetry modes ==>\n\n"
            "     A1                  0.000050      0.010000\n"
            "     A2                  0.010000      0.001000\n"
            "\n \n");
}

TEST(FurtherParameters, TlsParametersOfTheirPattern) {
  tables::Reset_Mode_Tables();
  auto& ph = tables::Phase_Tables(1);
  ph.Jbt = 4;
  ph.Furth = 1;
  auto& names = tables::Phase_Line_Tables(1).TLS_Names;
  names.assign(2, {});
  names[1] = "T11";
  // TLS values are read from the column of their own pattern, here 2, unlike the mode amplitudes,
  // which come from pattern 1.
  tables::Phase_Parameters.Value(1, 98, 2) = 0.02f;
  results::Cycle_Results_State.Profile_Sigma[98] = 0.05f;
  results::Cycle_Results_State.Profile_Shift[98] = 0.001f;
  const Listings l = run(2, 1);
  EXPECT_EQ(l.out,
            "\n\n => TLS parameters ==>\n     Name            Value         Shift         Sigma\n"
            "    T11                 0.020000      0.001000      0.050000\n");
  // The note is for mode amplitudes and TLS terms alike.
  EXPECT_EQ(l.sum,
            "\n => TLS parameters  ==>\n        Name               Value         Sigma\n"
            "     T11                 0.020000      0.050000 => Amplitude candidate to be nullified\n\n \n");
}

}  // namespace
