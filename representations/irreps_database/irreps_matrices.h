// Operator and irrep matrices taken out of the loaded irreps database: the
// stored operators d·{R|t}, the decoded stored matrices, the matrix of a pure
// translation, the matrix of any operator of the group through its coset
// representative, the multiplication-table self-test, the unitary matrix of
// the complex form, and the small integer and matrix operations beneath them.
//
// Real matrices are column-major with leading dimension nr: element (r, c),
// 1-based, is at [(c - 1) * nr + (r - 1)]. Every failure sets
// Irreps_Database_Error_State with its message and returns false.
#pragma once
#include <array>
#include <complex>
#include <span>

#include "representations/irreps_database/irreps_database.h"

namespace qv::irreps_database {

// M[i][j], 0-based row i and column j: d times the augmented matrix of {R|t}.
using Op_Matrix = std::array<std::array<int, 4>, 4>;
// (nx, ny, nz, den), standing for (nx, ny, nz) / den.
using Rational_Vector = std::array<int, 4>;

bool pir_data_unpack_operatormatrix(int irnumber, int opnumber, Op_Matrix& M);
// Writes D(1..dim, 1..dim) only; D holds at least nr * dim values.
bool irr_data_unpack_irmatrix_pointoperator(int irnumber, int opnumber, std::span<double> D, int nr);
// T(1..nr, 1..nr): zero, with the translation blocks; T holds nr * nr values.
bool pir_data_get_irmatrix_translation(int irnumber, const std::array<double, 3>& p, const Rational_Vector& tvector,
                                       std::span<double> T, int nr);
// D(1..nr, 1..nr): zero, with T·S in its leading dim x dim part.
bool pir_data_get_irmatrix(int irnumber, const std::array<double, 3>& p, const Op_Matrix& M, std::span<double> D,
                           int nr);
bool pir_data_test_multiplication_table(int irnumber);
// U and Uh hold N * N values each (column-major, leading dimension N).
bool pir_data_get_unitarymatrix(int irnumber, std::span<std::complex<double>> U,
                                std::span<std::complex<double>> Uh, int N);

// Divides all components by the largest common divisor found counting down
// from the smallest non-zero magnitude; all zeros are left as they are.
void reduce_integer_vector(std::span<int> v);
void rational_vector_sum(const Rational_Vector& a, const Rational_Vector& b, Rational_Vector& c);
void rational_vector_difference(const Rational_Vector& a, const Rational_Vector& b, Rational_Vector& c);
// R[i][j], 0-based.
void rational_vector_transform(const std::array<std::array<int, 3>, 3>& R, const Rational_Vector& v,
                               Rational_Vector& w);
void operator_matrix_product(const Op_Matrix& A, const Op_Matrix& B, Op_Matrix& C);

// C(1..m, 1..n) = A(1..m, 1..k) B(1..k, 1..n), through a temporary, so C may
// be A or B.
void real_matrix_product(const double* A, const double* B, double* C, int m, int k, int n, int lda, int ldb,
                         int ldc);
void complex_matrix_product(const std::complex<double>* A, const std::complex<double>* B, std::complex<double>* C,
                            int m, int k, int n, int lda, int ldb, int ldc);

}  // namespace qv::irreps_database
