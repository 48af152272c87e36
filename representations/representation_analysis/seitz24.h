// Space-group operators in exact integer arithmetic: the 4x4 Seitz matrix
// whose translation is counted in twenty-fourths of a lattice period, its
// product and inverse, the phase that k gives to the difference of two
// translations, and complex numbers as a modulus and a phase in
// twenty-fourths of a turn, the form in which the irreps are built.
// Uses: the 3-D vector module (3x3 matrices).
#pragma once
#include <array>
#include <complex>

#include "library/math/math3d.h"

namespace qv::representation_analysis {

// {R|t}: M(1:3,1:3) = R, M(1:3,4) = 24 t, M(4,1:3) = 0, M(4,4) = 1, stored
// column by column. Products are never reduced modulo 24, so a translation
// may lie outside 0..23 (30, -12).
struct Int_Seitz_Matrix {
  std::array<int, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int& operator()(int i, int j) { return m[static_cast<std::size_t>((j - 1) * 4 + (i - 1))]; }
  int operator()(int i, int j) const { return m[static_cast<std::size_t>((j - 1) * 4 + (i - 1))]; }
  math3d::Matrix3<int> rotation() const;
  math3d::Vector3<float> translation() const;  // M(1:3,4) / 24, not reduced
  bool same_rotation(const Int_Seitz_Matrix& o) const;
  friend bool operator==(const Int_Seitz_Matrix&, const Int_Seitz_Matrix&) = default;
};

// A table of slots 0 to 49: slot 0 is never an element, slot 1 holds the
// identity, a group of order n takes slots 1..n in generation order.
constexpr int Seitz_Slots = 50;
using Seitz_Table = std::array<Int_Seitz_Matrix, Seitz_Slots>;

// The matrix of {R | t24 / 24}.
Int_Seitz_Matrix make_seitz(const math3d::Matrix3<int>& rotation, const math3d::Vector3<int>& t24);

// a b, the ordinary matrix product.
Int_Seitz_Matrix seitz_product(const Int_Seitz_Matrix& a, const Int_Seitz_Matrix& b);

// Slot l of C receives A(i) times B(j); C may be A or B.
void Seitz_Product24(const Seitz_Table& A, int i, const Seitz_Table& B, int j, Seitz_Table& C, int l);

// {R|t}^-1 = {R^-1 | -R^-1 t}, R^-1 the adjugate over the determinant (the
// rotations of space groups have determinant +1 or -1, so it is exact).
Int_Seitz_Matrix seitz_inverse(const Int_Seitz_Matrix& a);

// The phase of k.(t_a - t_b) in twenty-fourths of a turn, in [0, 24): the
// integer translation columns of the two matrices times k, reduced modulo
// 24; a value within 1e-4 below 24 gives 0. Computed in double precision.
double Translation_Phase24(const math3d::Vector3<float>& kvec, const Seitz_Table& table_a, int a,
                           const Seitz_Table& table_b, int b);
double translation_phase24(const math3d::Vector3<float>& kvec, const Int_Seitz_Matrix& a,
                           const Int_Seitz_Matrix& b);

// A phase in twenty-fourths brought into [0, 24), a value within 1e-4 below
// 24 read as 0.
double reduce_phase24(double phase);

// z as modulus |z| and phase in twenty-fourths of a turn in [0, 24) (0 for
// z = 0; a phase within 1e-4 below 24 is 0). The phase is the argument of z
// from both of its parts, so that no sign is lost for small moduli.
void Complex_To_Mod_Phase24(std::complex<double> z, float& modulus, float& phase);

// modulus exp(2 pi i phase / 24).
std::complex<double> mod_phase24_to_complex(double modulus, double phase);

}  // namespace qv::representation_analysis
