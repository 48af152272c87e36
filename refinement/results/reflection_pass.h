// The phase pass of the final output: for each reflection of a phase in a
// pattern the observed integrated intensity apportioned from the observed
// counts, its standard deviation and the moduli, the Bragg R, RF and
// chi-square sums of the phase; and the reflection files written from
// them: the reflection list of .out in its ten layouts, the Fourier file
// (unit 9), the reflection file (unit 10), the intensity file of
// profile-matching phases (unit 16) and the .sav file (unit 11).
// Uses: the run tables and arrays, the cycle stage's background, profile
// values, Pearson VII constants and point ranges, the library's bisection,
// the run services (files, messages, stop box), the edit formats.
#pragma once

namespace qv::results {

// The values of one reflection, as the listings show them.
struct Reflection_Values {
  int j = 0;                 // entry in the pattern's list
  int code = 0, h = 0, k = 0, l = 0, ivk = 0, nucmag = 0, mult = 0;
  float kh = 0, kk = 0, kl = 0;  // indices plus the propagation vector
  float H = 0, HwR = 0;      // FWHM (left and right for the split profile)
  float eta = 0, etaR = 0, HwG = 0, HwL = 0, gauss_variance = 0;
  float tth = 0;             // position before the shifts (time of flight, energy: the full position)
  float P = 0;               // position with every shift
  float r3 = 0;              // REFS(j,3): multiplicity, Lorentz and related factors
  float d = 0, alpha = 0, beta = 0, corr = 0, ff = 0;
  float Sc = 0, Ir = 0, V = 0, f = 1;
  float icalc_full = 0;      // scale x REFS3 x FF x CORR
  float icalc = 0;           // within the window (Icalc')
  float iobs = 0, sigma = 0, imag = 0;
  float fobs = 0, fcalc = 0, sfobs = 0;
  float intensity_error = 0; // the error term of the Fourier quantities
  float blend = 0, blend_error = 0;
  bool in_range = false;     // not above Thmax nor in an excluded region
};

// Per phase: the sums of Iobs, |Iobs - Icalc|, Fobs, |Fobs - Fcalc|, the
// chi-square of the intensities and the listed count.
struct Phase_Sums {
  float iobs = 0, diff = 0, fobs = 0, fdiff = 0, chi2 = 0;
  int listed = 0;
};

// The values of reflection j (phase k, pattern i). in_range is false for a
// reflection above Thmax or inside an excluded region widened by the
// pattern's width multiplier.
Reflection_Values Calc_Reflection_Intensity(int i, int k, int j);

// The whole pass of phase k in pattern i: headers, every reflection with
// its lines, the stores to FOBS, SIGM and BSFA, the sums and the phase's
// entries of the summary tables. Returns the sums. Units 9, 10 and 11 are
// written when the final output opened them (Fou, Hkl other than 0 and 10,
// Rpa 2).
Phase_Sums Write_Phase_Reflections(int i, int k);

// The banner of phase k in pattern i on .out.
void Write_Phase_Banner(int i, int k);

// The number of compact entries the last pass of a profile-matching phase
// made (|Jvi| 11 or 12).
int Compact_Entry_Count();

}  // namespace qv::results
