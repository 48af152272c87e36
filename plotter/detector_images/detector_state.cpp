/*
 * Keeps the 20-value settings records of the drawing areas and the year list in the one global
 * Detector2D_State. Areas and indexes count from 1 and are shifted to 0 here; those out of range
 * read as 0 and are skipped on writing.
 */
#include "plotter/detector_images/detector_state.h"

#include <algorithm>
#include <string>

namespace qv::detector_images {

void Reset_Detector2D_State() { Detector2D_State = Detector2D_State_Type{}; }

float Get_Area(int p, int index) {
  if (p < 1 || p > 3 || index < 1 || index > 20) return 0;
  return Detector2D_State.Area_Settings[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(index - 1)];
}

void Set_Area(int p, std::initializer_list<Area_Value> values) {
  if (p < 1 || p > 3) return;
  auto& a = Detector2D_State.Area_Settings[static_cast<std::size_t>(p - 1)];
  for (const auto& v : values)
    if (v.index >= 1 && v.index <= 20) a[static_cast<std::size_t>(v.index - 1)] = v.value;
}

void Reset_Area(int p) {
  if (p < 1 || p > 3) return;
  auto& a = Detector2D_State.Area_Settings[static_cast<std::size_t>(p - 1)];
  // Index 1 (k = 0) becomes 0 and index 2 (k = 1) becomes 1.
  for (std::size_t k = 0; k < a.size(); ++k) a[k] = k % 2 == 0 ? 0.0f : 1.0f;
}

void Build_Year_List(int year) {
  auto& s = Detector2D_State;
  for (auto& y : s.Year_List) y = "";
  s.Year_List[0] = "----";
  int n = 1;
  // The size of the list also bounds the loop. Year 1975 gives "----" and three years, so N_Years
  // is 4.
  for (int y = 1973; y <= year && n < static_cast<int>(s.Year_List.size()); ++y, ++n)
    s.Year_List[static_cast<std::size_t>(n)] = std::to_string(y);
  s.N_Years = n;
}

}  // namespace qv::detector_images
