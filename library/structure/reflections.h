// Reflections: the reflection records and lists, the tests that every
// reflection generator and intensity reader asks (absence, equivalence,
// multiplicity, sin(theta)/lambda), the asymmetric units of reciprocal space,
// the generators of nuclear and magnetic reflection lists, index
// transformations, equivalent reflections and the list-size estimate.
// Uses: the cell record (GR, Lengths, Cr_Orth_cel), the symmetry records, the
// magnetic space-group record, SORT and the lower-case text routine.
//
// Conventions:
// - Miller indices are row vectors: the image of h under rotation R is h.R,
//   component j = h R(1,j) + k R(2,j) + l R(3,j); the phase product h.t is
//   computed in single precision. Integer products wrap modulo 2^32 (never
//   undefined behaviour); indices beyond a few thousand mean nothing here.
// - Real indices compare, and phase products count as integers, within
//   Hkl_Tolerance; rounding to the nearest integer takes halves away from 0.
// - s is sin(theta)/lambda = 1/(2d), in 1/angstrom. Reals are single precision.
// - Operator counts are read from the records but never beyond the stored
//   arrays: a count larger than the array is cut to it.
// - The per-reflection tests and the class routines allocate nothing; the
//   generators allocate their scratch space and outputs.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "library/magnetic/magnetic.h"
#include "library/math/math3d.h"
#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"

namespace qv::reflections {

using Hkl = math3d::Vector3<int>;      // h, k, l (0-based: [0] is h)
using Hkl_R = math3d::Vector3<float>;  // real indices: propagation vectors, satellites

// Tolerance of real-index comparisons and of the integer test of h.t.
constexpr float Hkl_Tolerance = 2.0e-4f;

// One reflection: 14 words in this order (a stored layout).
struct Hkl_Reflection_Type {
  Hkl H{};
  int Mult = 0;
  float Fobs = 0.0f;   // observed structure-factor modulus
  float Fc = 0.0f;     // calculated modulus
  float SFobs = 0.0f;  // standard deviation of Fobs
  float S = 0.0f;      // sin(theta)/lambda; set by whoever fills the record
  float Spare = 0.0f;  // not used by this module
  float Phase = 0.0f;  // of the calculated structure factor, degrees
  float F_Real = 0.0f;
  float F_Imag = 0.0f;
  float Aux_Real = 0.0f;  // free for the list's user
  float Aux_Imag = 0.0f;
};
static_assert(sizeof(Hkl_Reflection_Type) == 14 * 4);

// The short record the generators fill (6 words).
struct Hkl_Entry_Type {
  Hkl H{};
  int Mult = 0;
  float S = 0.0f;
  int Kind = 0;  // 0 nuclear only, 1 magnetic only, 2 both; set only by Gen_Magnetic_Reflections
};
static_assert(sizeof(Hkl_Entry_Type) == 6 * 4);

// NRef reflections in Ref; Ref[i - 1] is reflection i. Empty Ref: not allocated.
struct Hkl_Reflection_List_Type {
  int NRef = 0;
  std::vector<Hkl_Reflection_Type> Ref;
};

// Set only by the generators (a full output array, an index box that cannot
// be scanned, a bad loop order) and by the asymmetric-unit routines for a group
// whose Laue class they cannot place; the other routines never touch it.
inline thread_local lib::Module_Error_State Reflections_Error_State;
void Reset_Reflections_Error();

// ---- Records and lists --------------------------------------------------------

// Frees Ref and sets NRef = n. For n > 0 Ref gets n zeroed elements; for
// n <= 0 (0 is also the value for "no count") the list keeps that count and
// has no array.
void Init_Reflection_List(Hkl_Reflection_List_Type& list, int n = 0);

bool Hkl_Equal(const Hkl& a, const Hkl& b);
bool Hkl_Equal_R(const Hkl_R& a, const Hkl_R& b);  // every |a_i - b_i| <= 2.0e-4

// s = 0.5 sqrt(h GR h^T), from the diagonal and upper triangle of cell.GR.
float Calc_SinTh_Lda(const Hkl& h, const cell::Cell_Type& cell);
float Calc_SinTh_Lda_R(const Hkl_R& h, const cell::Cell_Type& cell);

// ---- Absence tests (true = absent) ----------------------------------------------

// Over all Multiplicity operators: absent when an operator with h.R = h has
// h.t farther than 2.0e-4 from an integer. No operators: present.
bool Check_Hkl_Absent(const Hkl& h, const symmetry::SpaceGroup_Type& group);
bool Check_Hkl_Absent_R(const Hkl_R& h, const symmetry::SpaceGroup_Type& group);
// The same over every operator of the magnetic group (centring and
// anti-centring copies included); time inversion plays no part.
bool Check_Hkl_Absent_Mag(const Hkl& h, const magnetic::Magnetic_Space_Group_Type& group);
// One centring translation t: absent when NINT(2 h.t) is odd; never absent
// with fewer than 2 lattice points n. Serves halves and thirds alike.
bool Check_Lattice_Absence(const Hkl& h, const math3d::Vector3<float>& t, int n);

// ---- Equivalence and multiplicity -------------------------------------------------

// h2 = h1.R for a reduced operator, or for an inversion copy when the group
// is centric (code 0 or 2); with friedel also h2 = -h1.R.
bool Check_Hkl_Equivalent(const Hkl& h1, const Hkl& h2, const symmetry::SpaceGroup_Type& group,
                          bool friedel = false);
bool Check_Hkl_Equivalent_R(const Hkl_R& h1, const Hkl_R& h2,
                            const symmetry::SpaceGroup_Type& group, bool friedel = false);
// Over the reduced operators; Friedel mates always count as equivalent.
bool Check_Hkl_Equivalent_Mag(const Hkl& h1, const Hkl& h2,
                              const magnetic::Magnetic_Space_Group_Type& group);

// The number of distinct images of h under the reduced operators, images
// related by inversion counted once (the Friedel pairs {g, -g} among the
// images), doubled when friedel is true or the group is centric (code 0 or
// 2). Doubled, it is the number of reflections equivalent to h under the Laue
// class (cctbx's multiplicity with Friedel mates merged). With friedel false
// in an acentric group it is half of that for every h alike, so that over a
// list holding one reflection per Laue-class family (as every list of
// Gen_Unique_Reflections and the sorted generators does, whatever friedel
// says) Mult sums to half the sphere and keeps the weights of the families
// in proportion. It is not the number of distinct images h.R (cctbx's count
// without merging, 2 for h0l and for hkl in P 1 2 1), which such a list would
// weight wrongly: for hkl the other two members of the family are the mate's
// images, for h0l they are the reflection's own. At least 1 (2 when
// doubled); (0,0,0) gives 1.
int Count_Hkl_Multiplicity(const Hkl& h, const symmetry::SpaceGroup_Type& group, bool friedel);
int Count_Hkl_Multiplicity_R(const Hkl_R& h, const symmetry::SpaceGroup_Type& group, bool friedel);
// Always doubled, but (0,0,0) gives 1.
int Count_Hkl_Multiplicity_Mag(const Hkl& h, const magnetic::Magnetic_Space_Group_Type& group);

// ---- Asymmetric units of reciprocal space ----------------------------------------

// h or -h (the Friedel-normalised one) when it lies in the asymmetric unit of
// the group's Laue class, else (0,0,0). The class comes from the IT number,
// or, for a number outside 1..230, from the stored Laue-class text (any of
// the library's texts: "-3 R", "-3m1", "m3m", ...) with the monoclinic axis
// taken from the group's 2-fold. On rhombohedral axes (a 3-fold along
// [111]) the trigonal rule is applied to the obverse hexagonal indices
// (h-k, k-l, h+k+l) and, for class -3m, only the member with non-negative
// hexagonal indices is accepted, so that exactly one member of each family
// passes. An unknown class gives (0,0,0) and sets Reflections_Error_State.
Hkl Get_Asu_Hkl(const Hkl& h, const symmetry::SpaceGroup_Type& group);

// The representative of h's family that Gen_Unique_Reflections keeps: the
// first image h.R_i (reduced operators) that Get_Asu_Hkl accepts, and in class
// -3m the accepted image with h, k, l >= 0. With no reduced operator, h.
Hkl Reduce_Hkl_To_Asu(const Hkl& h, const symmetry::SpaceGroup_Type& group);

// The class routines. Texts are left-adjusted and lower-cased; the symbol
// fields are 5 characters ("4/m", "4/mmm", "6/m", "6/mmm") or 4 ("-3", "-3m",
// "-31m", "m-3", "m-3m"); an unknown or blank symbol gives (0,0,0). The
// monoclinic axis is one character: blank or empty means b, 'a', 'b' and 'c'
// select the rule, anything else gives (0,0,0).
Hkl Asu_Hkl_Triclinic(const Hkl& h);
Hkl Asu_Hkl_Monoclinic(const Hkl& h, std::string_view axis = {});
Hkl Asu_Hkl_Orthorhombic(const Hkl& h);
Hkl Asu_Hkl_Tetragonal(const Hkl& h, std::string_view laue);
Hkl Asu_Hkl_Trigonal(const Hkl& h, std::string_view laue);
Hkl Asu_Hkl_Hexagonal(const Hkl& h, std::string_view laue);
Hkl Asu_Hkl_Cubic(const Hkl& h, std::string_view laue);

// ---- Reflection lists -----------------------------------------------------------
//
// The asymmetric-unit generators take the smaller limit as s_min and the
// larger as s_max; the sorted ones read the limits as d-spacings (angstrom)
// when `kind` begins with 'r' or 'R'. A reflection is kept when
// s_min <= s <= s_max, it is not absent, and it is the representative of its
// family; it is stored with Mult = Count_Hkl_Multiplicity(h, group, friedel).
// These lists hold one reflection per family whatever friedel says.
//
// Failure contract of every generator: when the output holds fewer places
// than there are reflections, it is filled with the reflections of lowest s,
// n equals its size, and Reflections_Error_State names the generator and the
// counts. An index box that cannot be scanned (limits or cell lengths that
// are not finite, or more than 1e9 index triples) gives n = 0 and sets the
// state. Empty shells give n = 0 and no error.

// In loop order (h outermost, l innermost, each ascending); every element of
// `entries` is cleared first.
void Gen_Unique_Reflections(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                            bool friedel, float limit1, float limit2, int& n,
                            lib::Vector_View<Hkl_Entry_Type> entries);

// Sorted by increasing s (equal s in any order), or in loop order when
// no_sort is true. Gen_Reflection_List clears every element first;
// Gen_Reflection_Array writes only H, Mult and S of the elements it fills;
// Gen_Hkl_Reflection_List rebuilds the list with exactly n elements (at most
// max_count), every other field zero.
void Gen_Reflection_List(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                         bool friedel, float limit1, float limit2, std::string_view kind, int& n,
                         lib::Vector_View<Hkl_Entry_Type> entries, bool no_sort = false);
void Gen_Reflection_Array(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                          bool friedel, float limit1, float limit2, std::string_view kind, int& n,
                          lib::Vector_View<Hkl_Reflection_Type> reflections, bool no_sort = false);
void Gen_Hkl_Reflection_List(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                             bool friedel, float limit1, float limit2, std::string_view kind,
                             int max_count, Hkl_Reflection_List_Type& list, bool no_sort = false);

// Every non-absent reflection with s_min <= s <= s_max (limits as given), a
// reflection and its Friedel mate separately, Mult counted with friedel false.
// `order` names the index positions (1 = h, 2 = k, 3 = l) from the innermost
// loop outwards (default 3, 2, 1: h outermost); it must be a permutation of
// 1, 2, 3, otherwise n = 0 and the error state is set. `box` holds
// (h_min, k_min, l_min, h_max, k_max, l_max), default +-h_max... from the cell
// and s_max; a box reaching past the cell's box is cut to it (nothing of the
// shell lies outside).
void Gen_Entries_In_Range(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                          float s_min, float s_max, int& n,
                          lib::Vector_View<Hkl_Entry_Type> entries,
                          const std::optional<std::array<int, 3>>& order = std::nullopt,
                          const std::optional<std::array<int, 6>>& box = std::nullopt);
void Gen_Reflections_In_Range(const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                              float s_min, float s_max, int& n, Hkl_Reflection_List_Type& list,
                              const std::optional<std::array<int, 3>>& order = std::nullopt,
                              const std::optional<std::array<int, 6>>& box = std::nullopt);

// ---- Magnetic reflections ---------------------------------------------------------

// True when h carries no magnetic intensity. Grey groups (type 2): always.
// Other types 1, 3 and 4: absent when |sum exp(2 pi i h.t_i) trace(M_i)| <
// 1e-3 over every operator with h.R_i = h (centring and anti-centring copies
// included), M_i the moment matrix; no operators: absent. A type outside
// 1..4: present.
bool Test_Magnetic_Absence(const Hkl& h, const magnetic::Magnetic_Space_Group_Type& group);

// One reflection per family with 0 < s <= s_max, sorted by s, tagged by Kind;
// families absent for both nuclear and magnetic scattering are dropped.
// `entries` is rebuilt with exactly n elements (none for an empty shell).
// An index box that cannot be scanned gives n = 0 and sets the error state.
void Gen_Magnetic_Reflections(const cell::Cell_Type& cell,
                              const magnetic::Magnetic_Space_Group_Type& group, float s_max, int& n,
                              std::vector<Hkl_Entry_Type>& entries);

// ---- Index transformations, equivalents, estimate ---------------------------------

// h.M, M stored by columns (M(i, j) row i, column j).
Hkl Transform_Hkl(const Hkl& h, const math3d::Matrix3<int>& m);
Hkl_R Transform_Hkl_R(const Hkl_R& h, const math3d::Matrix3<int>& m);

// image = h.R; image_phase = MOD(phase - 360 h.t + 3600, 360), degrees, in
// double precision rounded once.
void Apply_SymOp_To_Hkl(const Hkl& h, float phase, const symmetry::Symmetry_Operator_Type& op,
                        Hkl& image, float& image_phase);
void Apply_SymOp_To_Hkl_R(const Hkl_R& h, float phase, const symmetry::Symmetry_Operator_Type& op,
                          Hkl_R& image, float& image_phase);

// The Cartesian unit vector along the reciprocal vector h (Cr_Orth_cel GR h);
// (0,0,0) for h = (0,0,0).
math3d::Vector3<float> Make_Hkl_Unit_Vector(const Hkl_R& h, const cell::Cell_Type& cell);
math3d::Vector3<float> Make_Hkl_Unit_Vector_Int(const Hkl& h, const cell::Cell_Type& cell);

// The distinct images of h under the reduced operators (h first); when
// friedel is true or the group is centric (code 0 or 2), images related by
// inversion are merged and the negatives of all of them follow. `list` is
// resized to 2 max(r, 1) triples, those past n zero.
void Get_Equivalent_Hkls(const Hkl& h, const symmetry::SpaceGroup_Type& group, bool friedel, int& n,
                         std::vector<Hkl>& list);
void Get_Equivalent_Hkls_R(const Hkl_R& h, const symmetry::SpaceGroup_Type& group, bool friedel,
                           int& n, std::vector<Hkl_R>& list);

// The number of reciprocal-lattice points in the shell s_min..s_max of a
// cell of the given volume (cubic angstroms), 5 % enlarged on the outside:
// INT((8 s_max^3 1.05 - 8 s_min^3) 4 pi V / 3); with a multiplicity m
// (below 2 counting as 1) (2 N) / m. Never negative, at most INT_MAX.
int Estimate_Max_Reflections(float s_max, float volume, std::optional<float> s_min = std::nullopt,
                             std::optional<int> multiplicity = std::nullopt);

}  // namespace reflections
