/*
 * Bounds-checked reads of the mode tables: a phase or amplitude number out of range gives 0 or an
 * empty name instead of reaching an assert. The amplitudes live in the phase parameters of pattern
 * 1 and are found through Amplitude_Slot. After a reset the extents are 0, so both vector counts
 * are 0 until the next allocation.
 */
#include "refinement/tables/mode_tables.h"

#include <algorithm>
#include <cstdlib>

#include "refinement/tables/phase_line_tables.h"

namespace qv::tables {

int Vector_Count(int u) {
  if (u < 1 || u > Max_Phases || u > Mode_Tables.phase_extent) return 0;
  // A phase may count more vectors than the table was sized for: 12 against an extent of 10 gives
  // 10.
  return std::clamp(Mode_Tables(u).N_vector_modes, 0, Mode_Tables.vector_extent);
}

int Magnetic_Vector_Count(int u) {
  if (u < 1 || u > Max_Phases || u > Mode_Tables.phase_extent) return 0;
  return std::clamp(Mode_Tables(u).N_magnetic_vector_modes, 0, Mode_Tables.magnetic_extent);
}

int Amplitude_Slot(int j) { return j >= 1 && j <= Max_Mode_Amplitudes ? Further_Slot_Base + j : 0; }

float Mode_Amplitude(int u, int j) {
  const int s = Amplitude_Slot(j);
  return s == 0 || u < 1 || u > Max_Phases ? 0.0f : Phase_Parameters.Value(u, s, 1);
}

float Mode_Amplitude_Code(int u, int j) {
  const int s = Amplitude_Slot(j);
  return s == 0 || u < 1 || u > Max_Phases ? 0.0f : Phase_Parameters.Code(u, s, 1);
}

int Mode_Amplitude_Number(int u, int j) {
  const int s = Amplitude_Slot(j);
  return s == 0 || u < 1 || u > Max_Phases ? 0 : Phase_Parameters.Number(u, s, 1);
}

runtime::Fixed_Text<14> Further_Parameter_Name(int u, int j) {
  if (u < 1 || u > Max_Phases || j < 1) return {};
  if (std::abs(Phase_Tables(u).Jbt) == 6)
    return j <= Max_Mode_Amplitudes ? Mode_Tables(u).Mode_Amplitude_Names[static_cast<std::size_t>(j)]
                                    : runtime::Fixed_Text<14>{};
  // Element 0 is unused, so a list of size 7 answers j up to 6.
  const auto& tls = Phase_Line_Tables(u).TLS_Names;
  return static_cast<std::size_t>(j) < tls.size() ? tls[static_cast<std::size_t>(j)] : runtime::Fixed_Text<14>{};
}

void Reset_Mode_Tables() {
  static const Phase_Mode_Entry blank{};  // copies keep the vectors' storage
  for (auto& p : Mode_Tables.phase) p = blank;
  Mode_Tables.Allocate_Vectors(0, 0);
  Mode_Tables.Allocate_Magnetic_Vectors(0, 0);
}

}  // namespace qv::tables
