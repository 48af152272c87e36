// Lattice symmetry of a cell in the manner of Le Page (J. Appl. Cryst. 15
// (1982) 255-259): its two-fold axes, as pairs of a short direct row and a
// reciprocal row parallel within a tolerance; the crystal system, centring
// and conventional cell that their number and mutual angles give; and the
// crystal family named from six cell parameters alone.
// Uses: the cell record (Set_Cell_Params), the degree arc cosine, the
// co-primality, colinearity and sorting routines of the mathematics module,
// the run time's edit formats.
#pragma once
#include <array>
#include <string>

#include "library/structure/cell.h"

namespace qv::cell {

constexpr int Max_Twofold_Axes = 12;

// The two-fold axes of a lattice, in increasing Axis_Length.
struct Twofold_List_Type {
  int Count = 0;
  float Tolerance = 3.0f;                                   // degrees
  std::array<Vector3, Max_Twofold_Axes> Cart_Axes{};        // u a + v b + w c, Cartesian
  std::array<std::array<int, 3>, Max_Twofold_Axes> Direct_Axes{};  // [u v w]
  std::array<std::array<int, 3>, Max_Twofold_Axes> Recip_Axes{};   // (h k l) parallel to it
  std::array<int, Max_Twofold_Axes> Axis_Dot{};             // |u h + v k + w l|: 1 or 2
  std::array<float, Max_Twofold_Axes> Axis_Angle{};         // degrees between the two rows
  std::array<float, Max_Twofold_Axes> Axis_Length{};        // angstroms
  Vector3 Vec_A{}, Vec_B{}, Vec_C{};                        // columns of Cr_Orth_cel
};

// Direct rows u 2..0, v and w 2..-2, and reciprocal rows alike, co-prime,
// with |u h + v k + w l| of 1 or 2 and an angle atan(|t x tau| / |t . tau|)
// within `tol` degrees; one axis per direction, at most 12. A tolerance
// outside (0, 90) finds nothing (Count 0).
void Get_Twofold_Axes(const Cell_Type& cell, float tol, Twofold_List_Type& list);

// The conventional cell of the lattice whose axes `list` holds (Count 1, 3,
// 5, 7 or 9), with the integer matrix whose rows are the conventional
// vectors on the cell's a, b, c, and a text naming lattice and centring
// ("Cubic, F-centred cell"). ok false, with a text such as
// "Wrong number of two-fold axes!   0" or "Error in monoclinic cell", when
// the axes give no cell. `message` is blanked on entry, so a path that names
// no centring leaves it empty. ltol (angstroms) bounds length differences.
void Get_Conventional_Cell(const Twofold_List_Type& list, Cell_Type& cell, std::array<std::array<int, 3>, 3>& m,
                           std::string& message, bool& ok, float ltol = 0.2f);

// Family, symbol and system from a, b, c, alpha, beta, gamma, equal within
// 1.0e-4 (angstroms, degrees): "Hexagonal", "h", "Trigonal" for a = b = c and
// three equal angles other than 90. The two equal angles of a monoclinic or
// hexagonal cell must be 90 (any unique axis); other combinations set
// Cell_Error_State to " Error obtaining Crystal Familiy" and leave the
// three texts empty.
void Get_Crystal_Family(const std::array<float, 6>& par, std::string& family, std::string& symbol,
                        std::string& system);

}  // namespace qv::cell
