// The Laue phases with their generated reflection lists, the assignment of
// the observed reflections of Laue patterns (Uni 10) to them, and the
// correction factors of each observed reflection: built at set-up, written
// by the cycle and the corrections, read by the summaries. Data only.
// Uses: the run tables' limits.
#pragma once
#include <array>
#include <cstddef>
#include <vector>

#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::tables {

struct Laue_Tables_Type {
  // Per phase: 1 when it contributes to a pattern with Uni 10; its rank
  // among the flagged phases (1.., 0 when not flagged), the one column of
  // the per-phase lists that the preparation, the cycle and the summary
  // all read; the number of its generated reflections.
  std::array<int, Max_Phases + 1> Laue_Phase_Flag{}, Laue_Rank{}, Laue_Nref{};
  int N_Laue_Phases = 0;
  int Nmax = 0;  // rows of each column of the per-phase lists

  // Per generated reflection r (1..Laue_Nref) of the phase of rank L, at
  // Gen(r, L): its indices, sin θ/λ (ascending), whether an observed
  // reflection was assigned to it, its propagation vector (0), and what
  // the cycle leaves for every observed row assigned to it: F², the
  // magnetic part of F², A, B and the phase of the structure factor; and
  // the first observed row assigned to it (the row the kernels see).
  std::vector<std::array<int, 3>> Laue_Hkl;
  std::vector<float> Laue_Stl;
  std::vector<char> Laue_Measured;
  std::vector<int> Laue_Gen_Work;
  std::vector<float> Laue_Ref_Work, Laue_Mag_Work, Laue_A_Work, Laue_B_Work, Laue_Phase_Work;
  std::vector<int> Laue_Row;
  std::size_t Gen(int r, int L) const {
    return static_cast<std::size_t>(L - 1) * static_cast<std::size_t>(Nmax) + static_cast<std::size_t>(r - 1);
  }

  // The derivatives of F² of the generated reflections of the phase being
  // computed: Laue_Nref rows of Deriv_Columns (the refined parameters).
  std::vector<float> Laue_Derivatives;
  int Deriv_Columns = 0;

  // The generated reflection assigned to each observed row j (1..MaxREFLX)
  // of each Laue pattern, 0 when none (empty for other patterns).
  std::array<std::vector<int>, Max_Patterns + 1> Assigned;

  // Per observed reflection m (1..N_Laue_Refl) of the pattern last
  // computed, in the order of the cycle: wavelength, the factors and the
  // indices of its generated reflection.
  int N_Laue_Refl = 0;
  std::vector<float> Laue_Lambda, Laue_Flux, Laue_Absorption, Laue_Efficiency, Laue_Extinction;
  std::vector<std::array<int, 3>> Laue_Refl_Hkl;
};

inline Laue_Tables_Type Laue_Tables;

}  // namespace qv::tables
