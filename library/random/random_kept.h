// Module storage of the random deviates: the set-up values that the routines
// with `first` (and T_Deviate) keep between calls. Visible so that a caller
// or a test can see which set-up is in force; the routines themselves are the
// only writers in normal use.
// Uses: nothing beyond the standard library.
//
// `valid` is false until a set-up has succeeded; a call with `first` false
// and no valid set-up performs the set-up instead of drawing from zeros.
#pragma once

namespace qv::deviates::kept {

// Gamma_Deviate_Large_Shape, shared with Gamma_Deviate and Chi_Square_Deviate.
struct Gamma_Large_Setup {
  float b = 0;  // s - 1
  float c = 0;  // sqrt(3s - 0.75)
  bool valid = false;
};

// Gamma_Deviate_Small_Shape, shared with Gamma_Deviate and Chi_Square_Deviate.
struct Gamma_Small_Setup {
  float a = 0;   // 1 - s
  float p = 0;   // a / (a + s e^-a), the weight of the exponential tail
  float c = 0;   // 1 / s
  float uf = 0;  // below it x = a (r/p)^c underflows: the deviate is 0
  float vr = 0;  // 1 - 1.1754944e-38, which is 1 in single precision
  float d = 0;   // a ln a
  bool valid = false;
};

struct Beta_Setup {
  bool swap = false;  // bb > aa: the draw is made for (bb, aa) and mirrored
  float s1 = 0, s2 = 0, s3 = 0, s4 = 0, s5 = 0;
  bool valid = false;
};

struct T_Setup {
  int m = 0;  // degrees of freedom of the last set-up; 0 before any
  float s = 0, c = 0, a = 0, f = 0, g = 0;
};

struct Inv_Gaussian_Setup {
  float c = 0, d = 0, r = 0, f = 0;
  bool valid = false;
};

constexpr int Von_Mises_Max_Intervals = 20;

struct Von_Mises_Setup {
  float k = 0;                                // concentration of the set-up
  int nk = 0;                                 // intervals in use, 1..20
  float x[Von_Mises_Max_Intervals + 1] = {};  // bounds x(1..nk+1), radians, stored 0-based
  float p[Von_Mises_Max_Intervals] = {};      // probabilities p(1..nk), summing to 1
  bool valid = false;
};

struct Binomial_Setup {
  float p = 0, q = 0, xnp = 0;  // p = min(pp, 1 - pp)
  // xnp > 30 (BTPE)
  int m = 0;
  float ffm = 0, xnpq = 0, p1 = 0, xm = 0, xl = 0, xr = 0, c = 0, xll = 0, xlr = 0;
  float p2 = 0, p3 = 0, p4 = 0;
  // xnp <= 30 (inversion)
  float qn = 0, r = 0, g = 0;
  bool valid = false;
};

struct Binomial_Mode_Setup {
  int m = 0;     // the mode
  float pm = 0;  // its probability
  float r = 0;   // p / (1 - p)
  bool valid = false;
};

inline Gamma_Large_Setup gamma_large;
inline Gamma_Small_Setup gamma_small;
inline Beta_Setup beta;
inline T_Setup t;
inline Inv_Gaussian_Setup inv_gaussian;
inline Von_Mises_Setup von_mises;
inline Binomial_Setup binomial;
inline Binomial_Mode_Setup binomial_mode;

}  // namespace deviates::kept
