// Angles, distances and rotation matrices: dihedral angles, reduction of
// angles and fractional coordinates, vector angles under a metric, distances,
// elementary, Euler and axis rotations, the decomposition of an orthogonal
// matrix into Euler angles (phi-theta-chi and omega-chi-phi), the axis and
// angle of a rotation, the rotation between two vectors, and the frame of
// three atoms.
// Uses: the cell record and its axis rotation, the degree trigonometry, the
// cross product and the geometry error state.
//
// Single precision throughout. `code` selects degrees when its first
// character is 'D' or 'd'; anything else, or none, means radians.
// Matrices are math3d::Matrix3<float>: m(i, j) is row i, column j.
#pragma once
#include <span>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/geometry/geometry_error.h"
#include "library/math/math3d.h"
#include "library/structure/cell.h"

namespace qv::geometry {

using Vector3 = math3d::Vector3<float>;
using Matrix3 = math3d::Matrix3<float>;

// Degrees, in [-180, 180]; 0 when a plane normal is shorter than 1e-5. The
// opposite sign of Torsion_and_Sigma's torsion for the same points.
float Calc_Dihedral_Angle(const Vector3& p1, const Vector3& p2, const Vector3& p3, const Vector3& p4);
// The same for the three consecutive bond vectors u, v, w.
float Calc_Dihedral_Angle_Of_Vectors(const Vector3& u, const Vector3& v, const Vector3& w);

// Into (-pi, pi] for every finite x; element by element for the array form.
float Reduce_Angle_Radians(float x);
std::vector<float> Reduce_Angle_Radians(std::span<const float> x);

// Degrees; 0 when either length is below 1e-5. With a metric g (n x n) the
// products are u.(g v).
float Calc_Vector_Angle_Metric(std::span<const float> u, std::span<const float> v);
float Calc_Vector_Angle_Metric(std::span<const float> u, std::span<const float> v, lib::Matrix_View<const float> g);
float Calc_Vector_Angle_Metric(std::span<const int> u, std::span<const int> v);
float Calc_Vector_Angle_Metric(std::span<const int> u, std::span<const int> v, lib::Matrix_View<const float> g);

// Into [0, 1) for every finite x (x - floor(x), 1 folding to 0).
float Reduce_Coordinate_Modulo_Lattice(float x);
std::vector<float> Reduce_Coordinate_Modulo_Lattice(std::span<const float> x);

// |Cr_Orth_cel (x2 - x1)| in angstroms.
float Calc_Frac_Distance(const Vector3& x1, const Vector3& x2, const cell::Cell_Type& cell);
double Calc_Frac_Distance(const math3d::Vector3<double>& x1, const math3d::Vector3<double>& x2,
                          const cell::Cell_Type& cell);

// code "C"/"c" or none: Cartesian points; "S"/"s": (r, theta, phi) with the
// angles in degrees; any other code gives 0.
float Calc_Point_Distance(const Vector3& p1, const Vector3& p2, std::string_view code = "C");

Matrix3 Make_Rotation_X(float angle, std::string_view code = {});
Matrix3 Make_Rotation_Y(float angle, std::string_view code = {});
Matrix3 Make_Rotation_Z(float angle, std::string_view code = {});
// Rz(alpha) Ry(beta) Rz(gamma).
Matrix3 Make_Euler_Matrix(float alpha, float beta, float gamma, std::string_view code = {});
// Rx(a1) Ry(a2) Rz(a3), angles always in degrees.
void Make_Rotation_XYZ(const Vector3& angles, Matrix3& m);

// M = Rz(phi) Ry(theta) Rz(chi), theta in [0, pi]. At theta = 0 or pi the
// whole turn about z goes to chi (phi = 0). A matrix whose columns are not
// orthonormal (the nine |m_i.m_j - delta_ij| summing above 5e-5) sets
// Geometry_Error_State to " Error in Get_PhiTheChi ... the input matrix is
// not orthogonal! " and leaves the outputs as they were.
void Get_PhiTheChi(const Matrix3& m, float& phi, float& theta, float& chi, std::string_view code = {});
// M = Rz(-omega) Ry(chi) Rz(-phi), chi in [0, pi]; at chi = 0 or pi the turn
// goes to phi (omega = 0). Message " Error in Get_OmegaChiPhi ... the input
// matrix is not orthogonal! ".
void Get_OmegaChiPhi(const Matrix3& m, float& omega, float& chi, float& phi, std::string_view code = {});

// Angle in degrees (0..180) and the right-handed axis, not normalised:
// (R32 - R23, R13 - R31, R21 - R12), at 180 degrees (sqrt(R11 + 1), ...)
// with the signs taken from the row of the largest diagonal element, so
// Make_Axis_Rotation_Matrix(axis, angle) gives R back.
void Get_Axis_Angle_From_Matrix(const Matrix3& r, Vector3& axis, float& angle);

// The rotation that turns a onto the direction of b (Cartesian), with its
// axis a x b (not normalised) and angle in degrees when asked for. Parallel
// vectors (or a vanishing b) give the unit matrix, axis and angle 0;
// antiparallel ones the 180-degree rotation about an axis perpendicular to a
// (returned with angle 180).
void Calc_Rotation_Between_Vectors(const Vector3& a, const Vector3& b, Matrix3& m, Vector3* axis = nullptr,
                                   float* angle = nullptr);

// The frame of three atoms: e_z along Mt (X1 - X3), e_y normal to the plane
// of the three, e_x = e_y x e_z; its columns e_x, e_y, e_z form `frame`, and
// phi, theta, chi are Get_PhiTheChi of it. Coincident or collinear points
// set Geometry_Error_State (" get_euler_from_fract: coincident or collinear
// points") and leave the outputs as they were.
void get_euler_from_fract(const Vector3& x1, const Vector3& x2, const Vector3& x3, const Matrix3& mt, float& phi,
                          float& theta, float& chi, Matrix3* frame = nullptr, std::string_view code = {});

}  // namespace qv::geometry
