// G(r) of every pattern from all phases at once, optionally with the
// derivative of every calculated point with respect to every refinable
// parameter.
// Uses: the run data and its lattice translations, the pair kinds, the
// sharpened pairs, the profiles and the size envelope, the set-up's
// parameter list, the refinable vector, the crystal-system ties, the
// mixed-radix Fourier transform.
#pragma once
#include <optional>

#include "library/core/views.h"

namespace qv::pdf_engine {

// Gcalc of pattern k = scale_k sum_p xfract_p damp_k env_pk G_pk (then the
// Qmax termination where the pattern asks for it), G_pk the curve of phase
// p on the grid of pattern k as Compute_Pdf_Phases forms it (pairs over the
// job's whole range of translations, those of each pattern's acceptance
// window used). Gaussian_Count counts the accepted pairs of all patterns.
//
// With `deriv` (rows: the points of the patterns one after the other,
// pattern 1 first; columns: the codes 1 .. NP of the refinable vector; any
// strides) every column that carries a parameter is set to the exact
// derivative of the Gcalc rows with respect to the vector's entry: the sum
// over the model parameters that carry the code (each through its
// multiplier, |value| for Qdamp and Qbroad, the cell through the ties of
// its crystal system, the last phase's fraction as 1 - the others), angles
// per degree, with rho0 and the atom count of the normalisation fixed, as
// the model holds them. Rows of a filtered pattern are filtered in every
// column; other entries keep what the caller put there.
//
// Stops through Stop_With_Message, as Compute_Pdf_Phases does, for a phase
// that is not set up, a pattern without an r step, a group or an atom
// without multiplicity, a cell atom without a parent.
void Compute_Pdf_Derivatives(std::optional<lib::Matrix_View<float>> deriv = std::nullopt);

// The reduced model, pattern by pattern: Gcalc of pattern k = scale_k damp_k
// sum_p xfract_p G_pk with no sharpening and no size envelope, the pairs of
// each pattern within 0.5 angstrom of its range (at least 0.1) over
// translations rebuilt per pattern and phase, windows of +-2.12 FWHM (a pair
// whose window misses the grid adds nothing), then the Qmax termination.
// Gaussian_Count is left as it is.
//
// With `deriv` (rows: the patterns' points one after the other; columns:
// codes 1 .. NP) every column is the derivative of this model with respect
// to the vector's entry, in the conventions of Compute_Pdf_Derivatives (the
// size and sharpening entries left aside). The pair-sum columns (Qbroad,
// delta1, delta2, cell, atoms) are added into the caller's columns: the
// first phase that closes a column closes what the column held with its own
// sums, later phases add their own closed sums. The fraction (of phases
// 1 .. nph - 1), scale and Qdamp columns are assigned. With the termination
// every column 1 .. NP of a filtered pattern's rows is filtered.
void Compute_Pdf_Derivatives_By_Pattern(std::optional<lib::Matrix_View<float>> deriv = std::nullopt);

}  // namespace qv::pdf_engine
