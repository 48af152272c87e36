// What generating and reading the reflection list of a phase share: the
// slots of the items they read, the resolution-model terms of the widths,
// the point nearest a position, and the stops.
// Uses: the run tables and arrays, the run's messages and stop box, the
// library's bisection, the edit formats.
#pragma once
#include <string>

namespace qv::reflection_lists {

namespace list_slots {
// Global items of a pattern.
constexpr int Zero_G = 1, SyCos_G = 2, SySin_G = 3, Zerot_G = 4, Xcross_G = 7, Width_G = 8, Tof2Theta_G = 9;
// Phase items of a phase in a pattern.
constexpr int Scale_S = 1, U_S = 3, V_S = 4, W_S = 5, Cell_S = 6, X_S = 15, Y_S = 16, LorStr_S = 33, GauSiz_S = 34;
constexpr int Alph0_S = 14, Beta0_S = 35, Alph1_S = 36, Beta1_S = 37, Shp1_S = 41, Shp2_S = 42;
constexpr int U2_S = 43, Ur_S = 46, Vr_S = 47, Wr_S = 48, LStr_S = 49;
constexpr int Alph0t_S = 60, Beta0t_S = 61, Alph1t_S = 62, Beta1t_S = 63;
}  // namespace list_slots

// The Gaussian variances, Lorentzian widths and exponential rise and decay
// terms of phase p in pattern n: the phase items plus those of the pattern's
// resolution file.
struct Profile_Terms {
  float sig2, sig1, sig0, gam2, gam1, gam0;
  float alph0, beta0, alph1, beta1, alph0t, beta0t, alph1t, beta1t;
};
Profile_Terms Profile_Terms_Of(int p, int n);

// sqrt(v), 0 for v <= 0.
float Root_Or_Zero(float v);

// The point of pattern n at position x, kept within 1 .. Npts (1 for a
// pattern without points): directly for constant steps, by bisection
// otherwise.
int Nearest_Point(int n, float x);

// Writes the line on the listing and in the message window, then stops the
// run through the stop box.
[[noreturn]] void Stop_With_Line(const std::string& line);

// The stop for a starting intensity of phase p in pattern n, reflection
// (h, k, l), that cannot be found.
[[noreturn]] void Stop_Zero_Starting_Intensity(int p, int n, int h, int k, int l);

}  // namespace qv::reflection_lists
