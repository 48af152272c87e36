// The working symmetry of every phase as the control file gives it: the
// distinct operators (a signed index into the rotation table and a
// translation), the magnetic and displacement matrices of each operator,
// the time-reversal signs, the basis functions of irreducible
// representations and the multiplicity factors; and the job's SASH records.
// Filled by the phase readers of the control file, reset with the job.
// Uses: the run tables' limits.
#pragma once
#include <array>
#include <cassert>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"

namespace qv::tables {

constexpr int Max_Phase_Operators = 384;
constexpr int Max_Operator_Matrices = 8;    // magnetic or displacement matrices per operator
constexpr int Max_Basis_Functions = 12;
constexpr int Max_Representations = 9;      // irreducible representations of the whole job
constexpr int Max_Time_Reversal = 25;       // values on the time-reversal line
constexpr int Max_SASH_Records = 25;
constexpr int Max_SASH_Entries = 12;

// The symmetry of one phase. Operator m (1..Nsym) is Rotation_Index(m), the
// signed position of its rotation in the rotation table (negative: the
// inversion applied), with Translation(m).
struct Phase_Symmetry_Entry {
  int Nsym = 0;
  int Cen = 1;     // 2: centrosymmetric, the inversion not listed
  // 1..14 in the order of Find_Laue_Class_Number (Cell_Constraint_Code
  // elsewhere); the cell constraints follow it.
  int Laue_Class_Number = 0;
  int MagMat = 0;  // magnetic matrices per operator; Ireps in the representation form
  int DepMat = 0;  // displacement matrices per operator (|Jbt| 15)
  int N_Bas = 0;
  std::array<int, Max_Basis_Functions + 1> Bas_Indicator{};  // 0 real, 1 imaginary
  int Num_Lattice_Translations = 1;
  int Multiplicity_Int = 1;       // (Cen L)^2, or L^2 with magnetic matrices
  float Multiplicity_Real = 1.0f; // Cen L, or L
  bool Operators_Fixed = false;   // the text operators are the complete list (mode FIX)
  std::array<int, Max_Phase_Operators + 1> Rotation_Index{};
  std::array<std::array<float, 3>, Max_Phase_Operators + 1> Translation{};
  // Per operator and matrix 1..8: signed rotation-table index (1..36) and phase.
  std::array<std::array<int, Max_Operator_Matrices + 1>, Max_Phase_Operators + 1> Mag_Index{}, Dep_Index{};
  std::array<std::array<float, Max_Operator_Matrices + 1>, Max_Phase_Operators + 1> Mag_Phase{}, Dep_Phase{};
  std::array<int, Max_Time_Reversal + 1> Time_Reversal{};
};

// Basis functions of one representation: per operator and basis function
// three reals, real and imaginary parts.
struct Representation_Basis {
  std::vector<std::array<float, 3>> Real, Imag;  // (operator, function) at (m-1)*12 + (f-1)
  Representation_Basis()
      : Real(Max_Phase_Operators * Max_Basis_Functions), Imag(Max_Phase_Operators * Max_Basis_Functions) {}
  std::array<float, 3>& real(int m, int f) { return Real[at(m, f)]; }
  std::array<float, 3>& imag(int m, int f) { return Imag[at(m, f)]; }
  static std::size_t at(int m, int f) {
    assert(m >= 1 && m <= Max_Phase_Operators && f >= 1 && f <= Max_Basis_Functions);
    return static_cast<std::size_t>(m - 1) * Max_Basis_Functions + static_cast<std::size_t>(f - 1);
  }
};

struct Phase_Symmetry_Tables_Type {
  std::vector<Phase_Symmetry_Entry> entry_;
  Phase_Symmetry_Tables_Type() : entry_(Max_Phases + 1) {}
  Phase_Symmetry_Entry& operator()(int n) {
    assert(n >= 1 && n <= Max_Phases);
    return entry_[static_cast<std::size_t>(n)];
  }
  // Representations are numbered over the job: those of a phase follow
  // those of the phases before it.
  int Irreps_Total = 0;
  std::vector<Representation_Basis> Basis{Max_Representations + 1};
};

// One SASH atom: its type ("ylmp" or "klj"), n entries of three (ylmp) or
// two (klj) integers, and a 3x3 matrix filled three values at a time.
struct SASH_Record {
  runtime::Fixed_Text<4> Type;
  int N = 0;
  std::array<std::array<int, 3>, Max_SASH_Entries + 1> Entries{};
  std::array<float, 9> Matrix{};  // in reading order
};

inline Phase_Symmetry_Tables_Type Phase_Symmetry_Tables;
inline std::array<SASH_Record, Max_SASH_Records + 1> SASH_Records;
// Some phase of the job has domains (N_Domains not 0).
inline bool Phase_Domains_Present = false;

// Everything above to its state before a control file is read.
void Reset_Phase_Symmetry_Tables();

}  // namespace qv::tables
