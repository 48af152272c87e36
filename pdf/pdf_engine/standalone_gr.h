// The engine's stand-alone G(r) operations, which the PDF program itself does
// not call: the module work records they read, the Gaussian sum of a whole
// distance histogram on any ascending grid, the unit-area Gaussian as an
// array, and the direct sine transform of reciprocal-space data into the
// observed G(r) of the work pattern.
// Uses: the run data's pattern and phase records, the pair kinds, the atom
// lists and the cell, the bisection search, the eight-lane sine and
// exponential.
#pragma once
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/structure/cell.h"
#include "pdf/pdf_engine/pair_scattering.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "pdf/pdf_run_data/run_data.h"

namespace qv::pdf_engine {

// The work records of the stand-alone operations. They start at their
// types' defaults; a caller fills the ones an operation reads.
inline thread_local pdf_run_data::PDF_Pattern_Type Work_Pattern;
inline thread_local pdf_run_data::PDF_Phase_Type Work_Phase;
inline thread_local Pair_Scattering_Type Work_Pair_Scattering;
inline thread_local atoms::Atom_Site_List_Type Work_Cell_Atoms;
inline thread_local atoms::Atom_Site_List_Type Work_Asym_Atoms;
inline thread_local cell::Cell_Type Work_Cell;

// tensor(:, p) = (T11, T22, T33, T12, T13, T23) of T = GD U* GD for every kind
// p = kind(i, j), j >= i, of the atoms, U*_kl = a*_k a*_l (U_i + U_j)_kl with
// the atoms' anisotropic U (11, 22, 33, 12, 13, 23). The third argument is
// not read. Kinds outside the table are passed over.
void Set_Pair_Displacement_Tensors(const atoms::Atom_Site_List_Type& asym, const cell::Cell_Type& cell, int unused,
                                   Pair_Scattering_Type& kinds);

// Rebuilds Work_Pattern.gcalc from the distance groups of Pairs_PDF with
// the model of the main calculation, so that an unchanged model gives its
// curve again: one peak per group at the distance of its first pair, of
// weight mult m (o_i / v_i) o_j amp, v_i the occupancy multiplier the main
// calculation leaves in the asymmetric-unit atom; its width from that pair's
// two atoms (isotropic: (B_i + B_j) / 8 pi^2; otherwise along the pair with
// U_i + U_j, the cell atom's U as the cell holds it), times the width factor
// and sratio when d <= rcut; windows of +-2.12 FWHM cut at the grid. The
// asymmetric-unit positions are divided by the super-cell (Work_Phase's
// supcel) and G normalised per cell of it: G / Ncell / r - 4 pi rho0 r, times
// scale and fraction, the damping and the size envelope, then the
// termination at Qmax on the wider grid of the main calculation (the reach
// of the longest diagonal of Work_Cell). At r = 0 G is 0, its limit. A group
// whose s2 * fac is not positive adds nothing. Writes
// " => CPU-time used to update PDF: ". When the histogram cannot be read
// (keys that did not fit their fields, fewer kinds recorded or set up than
// the phase has, a group naming an atom or a translation the work records
// do not hold, no cell atoms or no r step) gcalc is left as it is and the
// line " => The pair histogram cannot be used: " with the reason is written.
void Update_Pdf_From_Pairs();

// Adds, for every kind m (column of dist) and entry i = 1..n(m), the peak
// mult(i, m) amp(m) g(r - dist(i, m)) of FWHM F(i, m) into Work_Pattern.gcalc
// at the grid points from Bisect_Locate(dist - 5F) to Bisect_Locate(dist + 5F)
// of Work_Pattern.r (held to 1..N). The grid only has to be ascending. Counts
// beyond the extents of the arrays are held to them; an entry whose width is
// not positive has no peak and adds nothing. With Work_Phase.debug the line
// " => CPU-time used to calculate all gaussians: " follows, list-directed.
void Add_All_Gaussians(lib::Matrix_View<const float> dist, lib::Matrix_View<const float> fwhm,
                       lib::Vector_View<const float> amp, lib::Matrix_View<const int> mult,
                       lib::Vector_View<const int> n);

// result(k) = g(x(k)) for FWHM H, the values of Calc_Gaussian_Profile;
// `out` is replaced by an array of the size of x.
void Gaussian_Array(lib::Vector_View<const float> x, float fwhm, std::vector<float>& out);
std::vector<float> Gaussian_Array(lib::Vector_View<const float> x, float fwhm);

// out(i, j) = x(i) y(j); out must have size(x) rows and size(y) columns.
void Outer_Product(lib::Matrix_View<float> out, lib::Vector_View<const float> x, lib::Vector_View<const float> y);

// Work_Pattern.gobs(j) = (2 / pi) sum_i Q_i D(i, 2) sin(Q_i r_j) M(Q_i, r_j) dQ
// on the grid Work_Pattern.r, Q_i = D(i, 1) and dQ = D(2, 1) - D(1, 1) (the
// first step weights every point). M = 1, or with Work_Pattern.use_modif the
// sphere transform 3 (sin A - A cos A) / A^3 of A = Q W(r),
// W(r) = (2 pi / Q_last)(1 - c0 exp(-2.7725887 (r - r0)^2 / wm)), which is 1 at
// A = 0. With use_qmax and qmax below 0.1, qmax becomes Q_last. Writes
// " => Fourier transforming the data... please be patient!" and
// " => CPU-time used to calculate FT: ". Data of one point leave gobs as it
// is, with " => At least two data points are needed for the transform";
// no data or no grid do nothing. Each sum runs over Q in order; the angles
// Q r are reduced in double precision.
void Fourier_Transform_Data(lib::Matrix_View<const float> data);
// The same result through the product tables Q r and Q W formed as
// one-column by one-row matrix products.
void Fourier_Transform_Data_Matmul(lib::Matrix_View<const float> data);

}  // namespace qv::pdf_engine
