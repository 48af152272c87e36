// The normal equations of a least-squares cycle: their listings, completion
// of the symmetric matrix and the diagonal test, the Gauss-Jordan inversion
// that gives the inverse and the solution at once, the scaling of the inverse
// to the covariance matrix, and the damping of oscillating shifts.
// Uses: the run time's edit formats (listing unit 7) and the run's messages
// and stop box.
//
// Matrices are single precision, column-major, element (i, j) at
// a[(i-1) + (j-1)*lda], i, j = 1..n; only the inversion works in double.
#pragma once
#include <span>
#include <string_view>
#include <vector>

namespace qv::cycle {

constexpr float Diagonal_Limit = 1.0e-30f;  // smallest acceptable diagonal element
constexpr double Pivot_Limit = 1.0e-40;     // smallest pivot of the inversion

// The row format of the matrix listings: "(   g10.3,g14.3)" with n written
// (i3) into characters 2 to 4, so n = 7 gives "(  7g10.3,g14.3)". With 1000
// or more parameters the count takes as many digits as it needs.
std::string Matrix_Row_Format(int n);

// Listings to unit 7 (and the headers of the full listings to unit 6 too).
// `before_restraints` picks " => LSQ matrix and vector before applying
// restraints and inversion at cycle:" rather than " => LSQ matrix and vector
// before inversion at cycle:".
void Write_Matrix_Listing(const float* a, int lda, const float* b, int n, int cycle,
                          bool before_restraints);
void Write_Diagonal_Listing(const float* a, int lda, int n, int cycle);

// Copies the upper triangle into the lower one.
void Complete_Symmetric_Matrix(float* a, int lda, int n);

// The first parameter i whose diagonal element is below 1.0e-30 or not a
// number, or whose normal-vector element is not finite; 0 when there is none.
// The caller reports it with Report_Singular_Diagonal.
int First_Singular_Diagonal(const float* a, int lda, const float* b, int n);

// The listing line, the message and the stop box (stop flag clear) of a
// singular diagonal at parameter i named `name`.
void Report_Singular_Diagonal(int i, std::string_view name);

// On return a holds the inverse of the a it was given and b the solution of
// a x = b; cond = ||A||inf * ||A^-1||inf (1 for n = 1, 0 for n < 1). Rows are
// equilibrated by their largest element; pivots are chosen by column among
// the rows not yet used. A pivot below 1.0e-40 (or not a number) is a
// singular matrix: listing line, message and the stop box with the stop flag
// set, which ends the program; should the stop return, a and b are left as
// they were and cond is 0.
void Invert_LSQ_Matrix(float* a, int lda, float* b, int n, float& cond);

// Multiplies the leading n x n block by max(1, chi2).
void Scale_Covariance(float* a, int lda, int n, float chi2);

// The damping of the shifts against the remembered ones: a shift that keeps
// the sign of the remembered one, or is below 0.75 of it in size, stands and
// is remembered; any other is halved and the remembered one kept. A zero
// shift counts as positive. A remembered shift of zero (none yet, as in the
// first cycle) has no direction to oscillate against: the shift stands and
// is remembered whatever its sign, so a parameter approaching its minimum
// from above is not slowed down cycle after cycle.
void Damp_Shifts(std::span<float> shifts, std::span<float> remembered);

}  // namespace qv::cycle
