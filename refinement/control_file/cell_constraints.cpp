#include "refinement/control_file/cell_constraints.h"

#include <string_view>

#include "library/structure/cell.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::control_file {

namespace {

// Slots of the metric coefficients.
constexpr int A = 6, B = 7, C = 8, D = 9, E = 10, F = 11;

// The unique axis of a monoclinic setting: 'a', 'b', 'c' or ' '.
char unique_axis(std::string_view setting) {
  std::size_t k = 0;
  while (k < setting.size() && setting[k] == ' ') ++k;
  if (k < setting.size() && setting[k] == '-') ++k;
  if (k >= setting.size()) return ' ';
  const char c = setting[k];
  return c == 'b' || c == 'c' || c == 'a' ? c : ' ';
}

}  // namespace

bool Apply_Cell_Constraints(int phase, int pattern) {
  auto& w = tables::Working_Cell.Cell;  // a, b, c, alpha, beta, gamma
  auto code = [&](int slot) -> float& { return tables::Phase_Parameters.Code(phase, slot, pattern); };
  auto fix = [&](std::initializer_list<int> slots) {
    for (int s : slots) code(s) = 0.0f;
  };
  switch (tables::Phase_Symmetry_Tables(phase).Laue_Class_Number) {
    case 2:
      switch (unique_axis(tables::Phase_Tables(phase).Space_Group.Setting_Choice.view())) {
        case 'b': w[3] = w[5] = 90.0f; fix({D, F}); break;
        case 'c': w[3] = w[4] = 90.0f; fix({D, E}); break;
        case 'a': w[4] = w[5] = 90.0f; fix({E, F}); break;
        default: break;
      }
      break;
    case 3:
      w[3] = w[4] = w[5] = 90.0f;
      fix({D, E, F});
      break;
    case 4:
    case 5:
      w[1] = w[0];
      w[3] = w[4] = w[5] = 90.0f;
      code(B) = code(A);
      fix({D, E, F});
      break;
    case 6:
    case 7:
      w[1] = w[2] = w[0];
      w[4] = w[5] = w[3];
      code(B) = code(C) = code(A);
      code(E) = code(F) = code(D);
      break;
    case 8: case 9: case 10: case 11: case 12:
      w[1] = w[0];
      w[3] = w[4] = 90.0f;
      w[5] = 120.0f;
      code(B) = code(F) = code(A);  // F = 2 a* b* cos(gamma*) = A here
      fix({D, E});
      break;
    case 13:
    case 14:
      w[1] = w[2] = w[0];
      w[3] = w[4] = w[5] = 90.0f;
      code(B) = code(C) = code(A);
      fix({D, E, F});
      break;
    default:
      break;
  }
  cell::Cell_Type c;
  cell::Set_Cell_Params({w[0], w[1], w[2]}, {w[3], w[4], w[5]}, c, "A");
  // A rejected cell leaves a zero metric, which the reflection stages would
  // divide by and the writer would write back as a cell of zeros.
  if (cell::Cell_Error_State.flag || !(c.Volume > 0.0f)) {
    detail::store_error({detail::format_line(
        "(a,6f10.4,a,i3,a,i3)",
        {" Bad cell parameters", w[0], w[1], w[2], w[3], w[4], w[5], " for phase", phase, " and pattern", pattern})});
    return false;
  }
  auto& q = tables::Working_Cell.Q;
  q[0][0] = c.GR(1, 1);
  q[1][1] = c.GR(2, 2);
  q[2][2] = c.GR(3, 3);
  q[1][2] = 2.0f * c.GR(2, 3);  // D
  q[0][2] = 2.0f * c.GR(1, 3);  // E
  q[0][1] = 2.0f * c.GR(1, 2);  // F
  if (!tables::Cell_Stored_Flag[static_cast<std::size_t>(phase)]) {
    tables::Phase_Cell[static_cast<std::size_t>(phase)] = c;
    tables::Cell_Stored_Flag[static_cast<std::size_t>(phase)] = true;
  }
  return true;
}

void Set_Phase_Metrics(int phase, float b, float code_b, std::array<float, 6>& betas, std::array<float, 6>& codes) {
  const auto& s = tables::Phase_Cell[static_cast<std::size_t>(phase)].Orth_Cr_cel;
  const float l = 0.25f * b;
  auto dot = [&](int i, int j) { return s(i, 1) * s(j, 1) + s(i, 2) * s(j, 2) + s(i, 3) * s(j, 3); };
  betas = {l * dot(1, 1), l * dot(2, 2), l * dot(3, 3), l * dot(1, 2), l * dot(1, 3), l * dot(2, 3)};
  if (code_b > 1.0e-5f || code_b < -1.0e-5f)
    codes = {code_b, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  else
    codes.fill(0.0f);
}

}  // namespace qv::control_file
