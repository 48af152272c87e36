// Constant-wavelength powder peak shape: a pseudo-Voigt, optionally convoluted
// with the axial-divergence asymmetry of van Laar and Yelon computed by the
// quadrature of Finger, Cox and Jephcoat (J. Appl. Cryst. 27 (1994) 892).
// Angles are degrees of 2θ; S_L is source (sample) height / detector distance
// and D_L detector height / detector distance. The shape has unit area in
// degrees. Single precision throughout.
// Uses: the peak-shape module state and its quadrature tables.
//
// Bad input: no error state. A width H that is not positive and finite, or any
// non-finite argument, gives value 0 and derivatives 0; so does any peak whose
// value or derivatives would not be finite in single precision.
#pragma once
#include "library/core/views.h"

namespace qv::peaks {

// Gaussian of FWHM h at d = x - x0: g = 0.93943727/h·exp(-(1.6651093·d/h)²),
// with all three outputs 0 beyond 6 FWHM.
void Gauss_Value_Derivs(float x, float x0, float h, float& dg_dx0, float& dg_dh, float& g);
// Lorentzian of FWHM h: l = 0.63661975·h/(4d² + h²).
void Lorentz_Value_Derivs(float x, float x0, float h, float& dl_dx0, float& dl_dh, float& l);
// (1 - eta)·g + eta·l and its derivatives; ∂PV/∂eta = l - g.
void PV_Value_Derivs(float x, float x0, float eta, float h, float& dpv_dx0, float& dpv_dh,
                     float& dpv_deta, float& pv);

// F1(a): antiderivative (up to sign) of the divergence weight's
// |cos 2θ0|/sqrt(cos²a - cos²2θ0) · 1/|cos a|; a and r0 = 2θ0 in radians.
// Gives π/2 at a = r0.
float Asym_Weight_Antiderivative(float a, float r0);
// F2(a) = (ln|1 + sin a| - ln|sin a - 1|)/4, half an antiderivative of
// 1/cos a (up to sign); a in radians.
float Asym_Secant_Antiderivative(float a);

// The peak at one point 2θ = tth for a peak at tth0, with its derivatives
// with respect to tth0, h, eta and the two asymmetry inputs. use_asym false
// (or |tth0 - 90| < 0.4) gives the plain pseudo-Voigt with zero asymmetry
// derivatives. In the sum/difference form (sum_diff true, or d_l < 1e-6) the
// inputs are s_l = S_L + D_L and d_l = D_L - S_L and the last two derivatives
// are with respect to them. The derivatives are those of the value as
// computed: the quadrature's nodes and weights move with 2θ0, S and D (its
// range and the split at the inflection angle), and so ∂P/∂2θ0 carries the
// change of the divergence shape with angle beside the rigid shift.
//
// The set-up of an asymmetric peak is kept in Peak_Shapes.Asym_Setup_Cache
// and reused while tth0, s_l and d_l stay within 1e-6 of the values it was
// made for and the sum/difference mode is the same; evaluate all points of a
// peak before the next peak. Not reentrant.
void Asym_PV_Peak(float eta, float h, float s_l, float d_l, float tth, float tth0, float& dp_dtth0,
                  float& dp_dh, float& dp_deta, float& dp_ds, float& dp_dd, float& p, bool use_asym,
                  bool sum_diff);

// Asym_PV_Peak with the set-up kept in su, the caller's, for a caller that
// meets several asymmetric peaks at each point (one set-up a peak line,
// where the shared cache would be remade at every call). su is remade when
// tth0, s_l, d_l or the sum/difference mode differ in any bit from those it
// was made for; the result is then that of Asym_PV_Peak with its cache made
// for the same inputs, bit for bit.
struct Asym_Setup;
void Asym_PV_Peak_Point(Asym_Setup& su, float eta, float h, float s_l, float d_l, float tth, float tth0,
                        float& dp_dtth0, float& dp_dh, float& dp_deta, float& dp_ds, float& dp_dd, float& p,
                        bool use_asym, bool sum_diff);

// The plain pseudo-Voigt of Asym_PV_Peak in two steps, for a caller that
// meets one peak at many points: the peak's constants, then one point.
// PV_Peak_Point(Make_PV_Peak(eta, h), tth, tth0, ...) gives the bits of
// Asym_PV_Peak(eta, h, s_l, d_l, tth, tth0, ..., use_asym false, ...) with
// finite s_l and d_l, whose asymmetry derivatives are 0.
struct PV_Peak_Constants {
  float h, eta;
  float inv_h, inv_h2, h2;
  float g_norm;     // 0.93943727/h
  float l_norm_h;   // 0.63661975·h
  float l_slope_h;  // 5.092958·h
  bool usable = false;  // h positive and finite, eta finite
};
PV_Peak_Constants Make_PV_Peak(float eta, float h);
void PV_Peak_Point(const PV_Peak_Constants& pk, float tth, float tth0, float& dp_dtth0, float& dp_dh,
                   float& dp_deta, float& p);
// The Lorentzian of the same constants at one point: the bits of
// Lorentz_Value_Derivs(x, x0, pk.h, ...).
void Lorentz_Peak_Point(const PV_Peak_Constants& pk, float x, float x0, float& dl_dx0, float& dl_dh, float& l);

// The peak at every x(i) into y(i), values only, for i up to the shorter of
// the two views. Plain when |s_l| + |d_l| < 1e-5 or |tth0 - 90| < 0.4; the
// sum/difference form when d_l < 1e-5. Shares the set-up cache with
// Asym_PV_Peak. An empty x leaves y untouched.
void Asym_PV_Profile(lib::Vector_View<const float> x, lib::Vector_View<float> y, float tth0, float eta,
                     float h, float s_l, float d_l);

}  // namespace peaks
