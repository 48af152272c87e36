// G(r) of one crystalline phase on the grid of one pattern: the sum of one
// unit-area Gaussian per atom pair, normalised, damped, with the size
// envelope and the optional Qmax termination; then the pair keys and, for a
// phase with a pairs file, the pair histogram.
// Uses: the run data, the pair kinds, the sharpened pairs, the lattice
// translations, the index sort, the mixed-radix Fourier transform.
#pragma once
#include "pdf/pdf_run_data/pdf_pattern.h"

namespace qv::pdf_engine {

// Replaces pattern.gcalc by scale * fraction * damp * G * env of phase iph,
// with the kinds and weights of pattern ipat, and rebuilds the module data
// of the pair histogram; writes the processor-time lines " => CPU-time used
// to calculate PDF: " and, with a pairs file, " => CPU-time used to
// construct Pairs_PDF histogram: ". At r = 0 G is 0, its limit. In a
// super-cell the atoms of the asymmetric unit are placed in the super-cell's
// fractions and G is normalised by the atoms of one cell, so that the curve
// does not depend on the multipliers.
//
// Stops through Stop_With_Message, naming the pattern, phase or atom, when
// the phase or its pair kinds are not set up, the pattern has no r step, the
// group has no multiplicity, an atom of the asymmetric unit has none, or a
// cell atom has no parent in the asymmetric unit.
void Compute_Pdf_Phases(int ipat, int iph, pdf_run_data::PDF_Pattern_Type& pattern);

}  // namespace qv::pdf_engine
