// The structure-factor module's data: the per-reflection work tables of a
// fixed reflection list, the species scattering arrays of the current atom
// list, the ready flag and the error state, and the reading of radiation
// codes that every routine of the module shares.
// Uses: the module error state, the reflection, atom and space-group records.
//
// All of it is thread_local module state: one set of tables per thread (one
// per program in practice); a second reflection list replaces the first.
// Reals are single precision, indices of the one-based accessors start at 1,
// and in every two-index table the first index runs fastest, so that one
// reflection is one contiguous column over atoms or operators.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/reflections.h"

namespace qv::optimisation_sf {

// ---- Error state and ready flag --------------------------------------------

// No reset routine: every routine that can fail clears the flag on entry (the
// message stays until the next failure replaces it); callers test the flag
// after the call and print the message.
inline thread_local lib::Module_Error_State Strf_Error_State;

// False at start; set by a successful Alloc_Strf_Tables or
// Set_Scattering_Tables and never cleared. Calc_Strf_List reads it together
// with the tables' own record of what they were built for.
inline thread_local bool Strf_Tables_Ready = false;

// ---- Radiation codes --------------------------------------------------------

enum class Radiation { Xrays, Electrons, Neutrons, Unknown };

// The one reading of a radiation code in this module: absent means X-rays;
// otherwise the text is adjusted to the left, its first three characters
// (blank-filled) are turned to upper case and "XRA" gives X-rays, "ELE"
// electrons, "NUC" and "NEU" neutrons ("xrays", " Xra", "neutrons", "nuc");
// anything else, a blank text included, is Unknown.
Radiation read_radiation_code(std::optional<std::string_view> radiation);

// The same, and for an unknown code sets Strf_Error_State to
// "Unknown radiation code: " followed by the text without its leading and
// trailing blanks, and returns false.
bool accept_radiation_code(std::optional<std::string_view> radiation, Radiation& code);

// ---- Counts ------------------------------------------------------------------

// What the lists hold: NRef cut to the records present, the reduced operators
// cut to the operators present, each 0 when negative.
int reflection_count(const reflections::Hkl_Reflection_List_Type& list);
inline int reduced_op_count(const symmetry::SpaceGroup_Type& group) {
  return lib::cut_count(group.Num_Reduced_Ops, group.Ops.size());
}
// The operators the structure-factor sums run over, the first ones of Ops:
// the reduced set, and for a centre of symmetry away from the origin
// (centric code 0) also its images under that centre (operators n_op + 1 ..
// 2 n_op of Ops), which the symmetry multiplier does not stand for (it is 2
// only for a centre at the origin, where the images' sines cancel).
inline int sum_op_count(const symmetry::SpaceGroup_Type& group) {
  const int n = reduced_op_count(group);
  return group.Centrosymmetry == 0 ? lib::cut_count(2 * n, group.Ops.size()) : n;
}

// ---- Work tables ---------------------------------------------------------------

// The per-reflection work tables of one reflection list, atom list and space
// group (n_at atoms, n_ref reflections, n_op = sum_op_count operators).
struct Strf_Work_Tables_Type {
  int N_At = 0, N_Ref = 0, N_Op = 0;
  // All eight tables are allocated with the extents above (Alloc_Strf_Tables
  // went through its allocations), and Build_Reflection_Tables filled them
  // without an error.
  bool Allocated = false;
  bool Built = false;
  // The radiation Build_Reflection_Tables filled the scattering tables for.
  Radiation Built_For = Radiation::Unknown;

  std::vector<float> AF0;              // N_At x N_Ref: f0(s) + f' (X-rays) or the electron factor, times m
  std::vector<float> AFP;              // N_At: f' (X-rays, inside AF0) or the Fermi length times m (neutrons)
  std::vector<float> AFPP;             // N_At: f'' times m
  std::vector<reflections::Hkl> HR;    // N_Op x N_Ref: h R_q, the indices as a row vector times the rotation
  std::vector<float> HTR;              // N_Op x N_Ref: h . t_q in cycles, single precision
  std::vector<float> TOCC;             // N_At x N_Ref: occ exp(-B s^2)
  std::vector<float> Aj_h;             // N_At x N_Ref: sum over q of T cos 2 pi (HR . x + h . t)
  std::vector<float> Bj_h;             // N_At x N_Ref: the same with sin; zero for a centre at the origin

  // Element (j, r) of an atom table and (q, r) of an operator table, 1-based.
  std::size_t at(int j, int r) const {
    return static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(N_At) * static_cast<std::size_t>(r - 1);
  }
  std::size_t op_at(int q, int r) const {
    return static_cast<std::size_t>(q - 1) + static_cast<std::size_t>(N_Op) * static_cast<std::size_t>(r - 1);
  }

  // What the vector loops read besides the tables, allocated with them and
  // filled with HR and HTR; not for callers. Op_Planes holds for operator q
  // four planes of N_Ref8 lanes (N_Ref rounded up to eight, the padding
  // zero): h'_1, h'_2, h'_3 of HR and h . t as exact fixed-point turns
  // (2^32 a turn), plane p of operator q at (4 (q - 1) + p) N_Ref8.
  int N_Ref8 = 0;
  std::vector<std::uint32_t> Op_Planes;
  // Per-call copies of the atoms in lanes (N_At rounded up to eight) and of
  // s^2, sized with the tables so that no call allocates.
  int N_At8 = 0;
  std::vector<std::uint32_t> X_Turns, Y_Turns, Z_Turns;
  std::vector<float> Occ, Biso;
  std::vector<float> Betas;            // six planes of N_At8: b11 b22 b33 b12 b13 b23, 0 unless "aniso"
  std::vector<unsigned char> Aniso_Block;  // per eight atoms: some atom is "aniso"
  std::vector<float> S2;               // N_Ref8: s^2 of each reflection
  std::vector<float> G_Lanes;          // N_At8: AFPP (X-rays) or AFP (neutrons) of the final sums, padding zero
};

inline thread_local Strf_Work_Tables_Type Strf_Work_Tables;

// True when the tables were allocated for exactly these lists' counts.
bool strf_tables_fit(const reflections::Hkl_Reflection_List_Type& reflections,
                     const atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group);

// ---- Species scattering arrays of the atom list (direct path) -----------------

// Filled by Set_Scattering_Tables and Set_Species_Xray_Coefficients for the
// atom list they were given; they keep their contents until the next set-up
// replaces them.
inline thread_local std::vector<int> Atom_Species;  // n_at: species 1..Num_Species of each atom; 0 not valid
inline thread_local int Num_Species = 0;
inline thread_local std::vector<std::array<float, 4>> Species_A;  // per species a1..a4
inline thread_local std::vector<std::array<float, 4>> Species_B;  // per species b1..b4, angstrom^2
inline thread_local std::vector<float> Species_C;                 // per species c
inline thread_local std::vector<float> Species_Z;                 // per species the atomic number

// The per-atom terms of the direct path, kept apart from the tables' AFP and
// AFPP so that neither set-up changes what the other one left: for X-rays
// with a wavelength f' and f'' of each atom, for neutrons the Fermi length
// (10^-12 cm) in Atom_AFP, no symmetry multiplier; zero otherwise.
inline thread_local std::vector<float> Atom_AFP;
inline thread_local std::vector<float> Atom_AFPP;
// The radiation these terms and the species were set up for: Unknown until
// a set-up succeeds and again after one that failed.
inline thread_local Radiation Atom_Scattering_For = Radiation::Unknown;

// "X-rays", "electrons", "neutrons" or "no radiation", for the messages.
std::string_view radiation_name(Radiation code);

}  // namespace qv::optimisation_sf
