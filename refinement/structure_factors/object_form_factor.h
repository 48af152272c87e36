// The form factors of atoms that stand for objects (species index < 0):
// free atoms with refined anomalous terms ("ANOM"), spherical shells
// ("SPHS"), homogeneous and graded spheres ("SPHE"), the shaped objects with
// an orientation (up to three spheroids "ELLI", a tube "CYLI", two boxes
// "PARA"), the magnetic form-factor models (fo = 1), and the expansion in
// spherical harmonics of a "SASH" atom. Each gives the complex factor
// fo = fr + i fi that multiplies the atom's term for one operator, and its
// derivatives by atom slot.
//
// The shaped objects keep a copy of their parameters and their orientation
// once per cycle (atom numbers 1 to 100), listed on the main listing (unit 7)
// the first time each is met in a cycle; an object atom above 100 stops the
// run with " Too many form factors ". The scattering vector in the object
// frame is q' = O q, q the Cartesian reciprocal vector of the indices and O
// the object's orientation from its angles Phi, Th. and Chi (radians). The
// derivatives with respect to the weights are the partial derivatives of
// fo, those with respect to the three angles follow by the chain rule
// through q'.
// Uses: the run tables (atoms, phases, scattering data, the matrix tables of
// each phase's cell, the job controls), the library's Bessel functions and
// harmonics, the run's messages and stop box, the edit formats.
// Not re-entrant: the object cache is shared.
#pragma once
#include <array>
#include <string_view>

namespace qv::structure_factors {

// Pattern n, phase ph, species j (negative: |j| the atom's chemical species
// in the pattern), atom k, s2 = (sin theta / lambda)^2, the indices hp[3]
// rotated by the current operator; fr + i fi out. dfr and dfi (slot-indexed,
// elements 1..64, element 0 unused) may be null; when present they are
// cleared, and the derivatives are stored for the refined slots when
// derivatives are wanted (refined parameters, |Cry| < 2, the phase's
// structure not fixed).
void Calc_Object_Form_Factor(int n, int ph, int j, int k, float s2, const float hp[3], float& fr, float& fi,
                             float* dfr = nullptr, float* dfi = nullptr);

// The same arguments for an atom whose Typ is "SASH": the atom's scattering
// factor times the expansion of its model (Spc) in real ("ylmp") or cubic
// (any other type) harmonics of the direction of hp in the model's frame,
// each term with its spherical Bessel radial value at x0 * P19. The
// derivatives are stored only when both dfr and dfi are present.
void Calc_SASH_Form_Factor(int n, int ph, int j, int k, float s2, const float hp[3], float& fr, float& fi,
                           float* dfr = nullptr, float* dfi = nullptr);

// The routine the kernels call through their hook: SASH or object.
void Object_Form_Factor_Dispatch(bool sash, int n, int ph, int j, int k, float s2, const float* hp, float& fr,
                                 float& fi, float* dfr, float* dfi);

// The shape factor of one shaped object at x0 = 4 pi sin(theta)/lambda and
// the direction (theta_q, phi_q) of q' in radians. D receives (cleared at
// entry) the derivatives by (Phi, Th., Chi, P19 .. P24, w1, w2, w3) when
// `want` is not 0; q is the scattering vector before the orientation (3
// values), for the angle derivatives. Kinds without a shape leave fo at 1.
void Calc_Object_Shape_Factor(std::string_view typ, float phi, float th, float chi, float x0, float p19, float p20,
                              float p21, float p22, float p23, float p24, float e, float w1, float w2, float w3,
                              float theta_q, float phi_q, int want, const float q[3], float& fo, float D[12]);

// One box of half-lengths Lx, Ly, Lz (object frame) at x0 and (theta, phi):
// F = 16 sin a sin b sin c / Q, with its derivatives by Lx, Ly, Lz, theta,
// phi in d[0..4] (0 without `want`); 1 and no derivatives for a
// degenerate box or direction.
float Calc_Box_Factor(float x0, float Lx, float Ly, float Lz, float theta, float phi, bool want, float d[5]);

// One spheroid term of "ELLI": Phi(X) with X = R x0 sqrt(sin^2 theta +
// e^2 cos^2 theta), and its derivatives by R, e and theta.
struct Spheroid_Term {
  float value = 1, dR = 0, de = 0, dtheta = 0;
};
Spheroid_Term Calc_Spheroid_Term(float R, float x0, float e, float theta);

// The set-up of one shaped-object atom as the first call of a cycle makes
// it: its parameters copied, its orientation built and its listing written.
void Setup_Form_Factor_Object(int k, std::string_view typ);

// Clears the object cache, so that the next call of every object atom takes
// its parameters anew even in a cycle of the same number (a new job).
void Reset_Object_Form_Factors();

// The orientation O of the object frame from the angles (radians).
std::array<std::array<float, 3>, 3> Object_Orientation_Matrix(float phi, float th, float chi);

}  // namespace qv::structure_factors
