/*
 * Keeps a cell and the codewords of its six metric terms consistent with the crystal system, and
 * derives the metric from the result. The rules stand in Constrain_Cell alone; the slot map, the
 * save form and Apply_Cell_Rule all call it, so a changed rule reaches them together.
 * Apply_Cell_Rule constrains first and computes the metric afterwards, reading the cell library's
 * shared error state right after the call that sets it. The conversion of B to betas needs a
 * finished cell record but none of the rules.
 */
#include "library/pcr_rules/cell_rules.h"

#include <cmath>
#include <initializer_list>

namespace qv::pcr_rules {

namespace {

// Positions of the metric terms among the six codewords.
constexpr int A = 0, B = 1, C = 2, D = 3, E = 4, F = 5;

}  // namespace

// Case matters, and blanks are skipped only before the sign: " -c" gives 'c', while "- c" and "B"
// give ' '.
char Unique_Axis(std::string_view setting) {
  std::size_t k = 0;
  while (k < setting.size() && setting[k] == ' ') ++k;
  if (k < setting.size() && setting[k] == '-') ++k;
  if (k >= setting.size()) return ' ';
  const char c = setting[k];
  return c == 'b' || c == 'c' || c == 'a' ? c : ' ';
}

// The first slot of a tied group wins: b and c are overwritten by a, and their codewords by A's.
// D, E and F belong to alpha, beta and gamma, so a right angle goes with a codeword of 0.
void Constrain_Cell(int code, std::string_view setting, std::array<float, 6>& w, std::array<float, 6>& codes) {
  auto fix = [&](std::initializer_list<int> slots) {
    for (int s : slots) codes[static_cast<std::size_t>(s)] = 0.0f;
  };
  switch (code) {
    case 2:
      switch (Unique_Axis(setting)) {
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
      codes[B] = codes[A];
      fix({D, E, F});
      break;
    case 6:
    case 7:
      // The angles are equal but not right, so D stays free and E and F follow it: (5, 6, 7, 80,
      // 90, 100) becomes (5, 5, 5, 80, 80, 80).
      w[1] = w[2] = w[0];
      w[4] = w[5] = w[3];
      codes[B] = codes[C] = codes[A];
      codes[E] = codes[F] = codes[D];
      break;
    case 8: case 9: case 10: case 11: case 12:
      w[1] = w[0];
      w[3] = w[4] = 90.0f;
      // With gamma = 120, gamma* is 60 and its cosine 0.5, so 2 a* b* cos(gamma*) is a*^2 when a*
      // = b*.
      w[5] = 120.0f;
      codes[B] = codes[F] = codes[A];  // F = 2 a* b* cos(gamma*) = A here
      fix({D, E});
      break;
    case 13:
    case 14:
      w[1] = w[2] = w[0];
      w[3] = w[4] = w[5] = 90.0f;
      codes[B] = codes[C] = codes[A];
      fix({D, E, F});
      break;
    default:
      break;
  }
}

std::array<int, 6> Cell_Code_Sources(int code, std::string_view setting) {
  std::array<float, 6> cell{1.0f, 1.0f, 1.0f, 90.0f, 90.0f, 90.0f};
  // Each slot carries its own number, from 1 because 0 marks a fixed one. Code 8 turns the probe
  // into 1 1 3 0 0 1, hence the sources 0 0 2 -1 -1 0.
  std::array<float, 6> probe{1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
  Constrain_Cell(code, setting, cell, probe);
  std::array<int, 6> source{};
  for (std::size_t k = 0; k < 6; ++k) source[k] = probe[k] == 0.0f ? -1 : static_cast<int>(probe[k]) - 1;
  return source;
}

void Tie_Cell_Codes_For_Save(int code, std::string_view setting, std::array<float, 6>& cell,
                             std::array<float, 6>& codes) {
  Constrain_Cell(code, setting, cell, codes);
  const std::array<int, 6> source = Cell_Code_Sources(code, setting);
  for (std::size_t k = 0; k < 6; ++k) {
    const int s = source[k];
    if (s < 0 || s == static_cast<int>(k)) continue;
    const float c = codes[static_cast<std::size_t>(s)];
    // For code 13, A = 1 leaves 1 0 0 0 0 0, but A = 21 leaves 21 21 21 0 0 0. A source is its own
    // source and is skipped above, so it is not cleared before its followers are looked at.
    if (c != 0.0f && std::fabs(c) < 10.0f) codes[k] = 0.0f;
  }
}

std::array<float, 6> Metric_Terms(const cell::Cell_Type& c) {
  // The factor 2 is there because each off-diagonal element occurs twice in the quadratic form.
  return {c.GR(1, 1), c.GR(2, 2), c.GR(3, 3), 2.0f * c.GR(2, 3), 2.0f * c.GR(1, 3), 2.0f * c.GR(1, 2)};
}

bool Apply_Cell_Rule(int code, std::string_view setting, std::array<float, 6>& w, std::array<float, 6>& codes,
                     cell::Cell_Type& record, std::array<float, 6>& metric) {
  Constrain_Cell(code, setting, w, codes);
  // Built in a local, so that a refusal leaves the caller's record as it was. The volume test is
  // written as a negation to reject NaN too.
  cell::Cell_Type c;
  cell::Set_Cell_Params({w[0], w[1], w[2]}, {w[3], w[4], w[5]}, c, "A");
  // A rejected cell leaves a zero metric, which the reflection stages would
  // divide by and a writer would write back as a cell of zeros.
  if (cell::Cell_Error_State.flag || !(c.Volume > 0.0f)) return false;
  record = c;
  metric = Metric_Terms(c);
  return true;
}

void Biso_To_Betas(const cell::Cell_Type& record, float b, float code_b, std::array<float, 6>& betas,
                   std::array<float, 6>& codes) {
  const auto& s = record.Orth_Cr_cel;
  const float l = 0.25f * b;
  auto dot = [&](int i, int j) { return s(i, 1) * s(j, 1) + s(i, 2) * s(j, 2) + s(i, 3) * s(j, 3); };
  // The mixed terms run 12, 13, 23, the reverse of D, E, F in Metric_Terms. With a* = 0.2 and b =
  // 1, beta11 is 0.25 * 0.04 = 0.01.
  betas = {l * dot(1, 1), l * dot(2, 2), l * dot(3, 3), l * dot(1, 2), l * dot(1, 3), l * dot(2, 3)};
  if (code_b > 1.0e-5f || code_b < -1.0e-5f)
    codes = {code_b, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  else
    codes.fill(0.0f);
}

}  // namespace qv::pcr_rules
