// Time-of-flight powder peak shapes at one point Δt = t - t0, with optional
// derivative records: back-to-back exponentials (rise α, decay β) convoluted
// with a pseudo-Voigt or with a Gaussian, and the Ikeda-Carpenter moderator
// pulse convoluted with a pseudo-Voigt. Each has unit area in the time unit.
// Inputs and outputs single precision, all arithmetic double.
// Uses: erfc and E1 (erfc_e1.h), the peak-shape module state.
//
// Peak_Shapes.Tof_Lorentz_Active: when false, Tof_Exp_Pv_Peak and
// Tof_Moderator_Peak return the Gaussian part alone and ignore eta.
//
// Record positions (1-based), filled when the record is not empty; entries
// past its extent are not written:
//   Tof_Exp_Pv_Peak (6):    ∂/∂α ∂/∂β ∂/∂Δt ∂/∂σ² ∂/∂H ∂/∂eta
//   Tof_Moderator_Peak (7): ∂/∂α ∂/∂β ∂/∂Δt ∂/∂σ² ∂/∂H ∂/∂eta ∂/∂κ
//   Tof_Exp_Gauss_Peak (5): ∂/∂α ∂/∂β ∂/∂Δt ∂/∂σ² ∂/∂H
// H is the FWHM and σ² = H²/(8 ln 2).
//
// Bad input: no error state. H (or σ²) not positive and finite, α or β not
// positive and finite, κ·λ² not positive, or a non-finite Δt, λ factor, κ or
// (with the Lorentzian on) eta, gives value 0 and a zero record; so do an H
// whose square underflows in single precision (below about 1e-19) and a
// result too large for single precision.
#pragma once
#include "library/core/views.h"

namespace qv::peaks {

void Tof_Exp_Pv_Peak(float dt, float alpha, float beta, float h, float eta, float& value,
                     lib::Vector_View<float> record = {});

// Fast decay α, slow (storage) decay β, storage fraction
// R = exp(-81.799/(κ·λ²)) with the wavelength λ = a·b.
void Tof_Moderator_Peak(float dt, float a, float alpha, float beta, float h, float eta, float kappa, float b,
                        float& value, lib::Vector_View<float> record = {});

void Tof_Exp_Gauss_Peak(float dt, float alpha, float beta, float sigma2, float& value,
                        lib::Vector_View<float> record = {});

}  // namespace peaks
