// The one table of the symmetry modes of |Jbt| 6 phases: the polarisation
// vectors of every phase (structural and magnetic), the selection of the
// amplitudes, their names and bounds, and the amplitudes themselves, which
// are phase parameters of pattern 1 in slots 97 + j (the magnetic ones after
// the structural ones). Filled by the control-file reader; read by the
// set-up listing, the structure-factor kernels and the cycle results.
// Uses: the run time's fixed-length texts and the run tables' limits.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::tables {

// Amplitudes of one phase, structural and magnetic together: slots 98..1800.
constexpr int Max_Mode_Amplitudes = N_Phase_Slots - Further_Slot_Base;

// One V_MODES or M_MODES line: the amplitude (mode) number, the atom label
// it moves, the irreducible representation, the coefficient and the vector
// (fractional displacements, or moment components along the cell axes).
struct Mode_Vector_Record {
  int Nm = 0;
  runtime::Fixed_Text<6> Atm;
  runtime::Fixed_Text<12> Irrep;
  float Coeff = 0.0f;
  std::array<float, 3> V{};
};

// The modes of one phase.
struct Phase_Mode_Entry {
  int N_vector_modes = 0;           // V_MODES count
  int N_magnetic_vector_modes = 0;  // M_MODES count (Jbt -6)
  int Mode_Count = 0;               // A_MODES count: the structural amplitudes
  int N_Magnetic_Amplitudes = 0;    // MA_MODES count; Furth = Mode_Count + this
  // Per amplitude 1..Max_Mode_Amplitudes (element 0 unused): 1, 0 or -1,
  // or the switch 2 or -2 kept in element 1.
  std::vector<int> Mode_Selection = std::vector<int>(Max_Mode_Amplitudes + 1, 0);
  // The Max_Amplitude lines of A_MODES and MA_MODES.
  float max_amplitude = 2.0f, max_magnetic_amplitude = 2.0f;
  bool max_amplitude_given = false, max_magnetic_amplitude_given = false;
  // Per amplitude 1..Furth (element 0 unused).
  std::vector<runtime::Fixed_Text<14>> Mode_Amplitude_Names =
      std::vector<runtime::Fixed_Text<14>>(Max_Mode_Amplitudes + 1);
  // Some magnetic amplitude has a value and a codeword above 0.001 in size.
  bool Magnetic_Amplitudes_Active = false;
};

struct Mode_Tables_Type {
  std::array<Phase_Mode_Entry, Max_Phases + 1> phase;
  // Polarisation_Vectors(i, u): i = 1..vector_extent (N_vector_modes of
  // phase 1 when it was read), u = 1..phase_extent (Nph then); the same for
  // the magnetic vectors. Allocated by phase 1's block of each reading.
  int vector_extent = 0, magnetic_extent = 0, phase_extent = 0;
  std::vector<Mode_Vector_Record> vectors_, magnetic_;

  Phase_Mode_Entry& operator()(int u) {
    assert(u >= 1 && u <= Max_Phases);
    return phase[static_cast<std::size_t>(u)];
  }
  const Phase_Mode_Entry& operator()(int u) const {
    assert(u >= 1 && u <= Max_Phases);
    return phase[static_cast<std::size_t>(u)];
  }
  bool Has_Vector(int i, int u) const { return i >= 1 && i <= vector_extent && u >= 1 && u <= phase_extent; }
  bool Has_Magnetic_Vector(int i, int u) const {
    return i >= 1 && i <= magnetic_extent && u >= 1 && u <= phase_extent;
  }
  Mode_Vector_Record& Polarisation_Vectors(int i, int u) {
    assert(Has_Vector(i, u));
    return vectors_[static_cast<std::size_t>((u - 1) * vector_extent + (i - 1))];
  }
  const Mode_Vector_Record& Polarisation_Vectors(int i, int u) const {
    assert(Has_Vector(i, u));
    return vectors_[static_cast<std::size_t>((u - 1) * vector_extent + (i - 1))];
  }
  Mode_Vector_Record& Magnetic_Polarisation_Vectors(int i, int u) {
    assert(Has_Magnetic_Vector(i, u));
    return magnetic_[static_cast<std::size_t>((u - 1) * magnetic_extent + (i - 1))];
  }
  const Mode_Vector_Record& Magnetic_Polarisation_Vectors(int i, int u) const {
    assert(Has_Magnetic_Vector(i, u));
    return magnetic_[static_cast<std::size_t>((u - 1) * magnetic_extent + (i - 1))];
  }
  // (Re)allocates the vector tables with the given extents, every record blank.
  void Allocate_Vectors(int vectors, int phases) {
    vector_extent = std::max(vectors, 0);
    phase_extent = std::max(phases, 0);
    vectors_.assign(static_cast<std::size_t>(vector_extent) * static_cast<std::size_t>(phase_extent), {});
  }
  void Allocate_Magnetic_Vectors(int vectors, int phases) {
    magnetic_extent = std::max(vectors, 0);
    phase_extent = std::max(phases, 0);
    magnetic_.assign(static_cast<std::size_t>(magnetic_extent) * static_cast<std::size_t>(phase_extent), {});
  }
};

inline Mode_Tables_Type Mode_Tables;

// The vectors of phase u that the reader filled: min(N_vector_modes(u), the
// allocated extent); the same for the magnetic vectors.
int Vector_Count(int u);
int Magnetic_Vector_Count(int u);

// Amplitude j (1..Furth) of phase u: its slot 97 + j of pattern 1, value,
// codeword and refined-parameter number. j outside 1..Max_Mode_Amplitudes
// gives slot 0 (and the accessors 0).
int Amplitude_Slot(int j);
float Mode_Amplitude(int u, int j);
float Mode_Amplitude_Code(int u, int j);
int Mode_Amplitude_Number(int u, int j);

// Every phase's modes cleared and the vector tables freed.
void Reset_Mode_Tables();

}  // namespace qv::tables
