// The propagation vectors and the cell of a phase in a pattern after a
// cycle: the vectors moved by the shift rule (their sigma without the
// multiplier), the direct cell constants with their standard deviations from
// the refined metric, the stored cell, the volume record, the phase's cell
// record and matrix tables rebuilt; and their listings.
// Uses: the run tables, the run arrays, the cell sigmas of the cycle, the
// cell record, the shift rule, the run messages and edit formats.
#pragma once
#include <array>

namespace qv::results {

constexpr int Max_Listed_Vectors = 24;

struct Cell_Results_Type {
  std::array<float, 6> cell{}, sigma{};  // a, b, c, alpha, beta, gamma and their sigmas
  float volume = 0.0f, volume_variance = 0.0f;
  // Shift and sigma of each component of vectors 1..24.
  std::array<std::array<float, 3>, Max_Listed_Vectors + 1> vector_shift{}, vector_sigma{};
};
inline Cell_Results_Type Cell_Results;

// Angles within 2e-5 of 90 become exactly 90, then those within 2e-5 of
// 120 exactly 120 (elements 3 to 5 of a, b, c, alpha, beta, gamma).
void Snap_Cell_Angles(std::array<float, 6>& cell);

// Vectors 1..Nvk (at most 24) of phase i in pattern n.
void Update_Propagation_Vectors(int n, int i);
// The cell of phase i in pattern n. Angles within 2e-5 of 90 (then of 120)
// are set to exactly that. The volume variance is g'Sg, g the gradient of V
// with respect to the six metric parameters and S their covariance, so that
// refined angles and shared lengths count (a cubic cell gives
// sigma(V)/V = 3 sigma(a)/a). A cell that can no longer be formed is
// reported naming the phase and marks the cycle failed.
void Update_Cell(int n, int i);
// The main-listing lines of the vectors (a vector above Nvk/2 equivalent to
// its opposite is not listed).
void Write_Vector_Listing(int i);
// The summary's cell and vectors, with CELL, SIGM, NNVK and VECK records in
// the archive when Rpa > 0.
void Write_Cell_Summary(int n, int i);

}  // namespace qv::results
