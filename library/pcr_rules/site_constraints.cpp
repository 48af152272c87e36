/*
 * Applies site symmetry to the codewords of one atom: each codeword is split into a parameter
 * number and a multiplier, the library's refinement codes tie or fix the components, and the
 * results are packed back into codewords. Both public routines first refuse unusable input, and
 * they list the outcome only when ipr is above 0. The relations and symbols of the latest call
 * stay in thread-local storage, which the listings and the two accessors read, so a caller must
 * fetch them on the same thread before the next call.
 */
#include "library/pcr_rules/site_constraints.h"

#include <cmath>
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pcr_rules {

namespace {

// The accessors hand out references to these objects, so a reference kept across another call on
// the thread shows that later call's values.
thread_local Beta_Relations last_beta;
thread_local std::array<std::string, 3> last_symbols{"  x", "  y", "  z"};

float sign_of(float v) { return v < 0.0f ? -1.0f : 1.0f; }

// The parameter number of a codeword and its multiplier, with the sign of c.
void split(float c, int& n, float& m) {
  // For c = -21.5 the magnitude 21.5 gives tens 2, so n = 2 and m = -1.5; for c = 0.5 it gives n =
  // 0 and m = 0.5. The cast to int relies on refused() having bounded the codeword first.
  const float a = std::fabs(c);
  const float tens = std::trunc(a / 10.0f);
  n = static_cast<int>(tens);
  m = sign_of(c) * (a - 10.0f * tens);
}

// The sign comes from the multiplier alone: n = 2 with m = -0.5 gives -20.5. |m| has to stay below
// 10, or it carries into the number when the codeword is split again.
float codeword(int n, float m) { return sign_of(m) * (10.0f * static_cast<float>(std::abs(n)) + std::fabs(m)); }

// Letters, multipliers and the tensor are taken from last_beta, so it must already hold the
// relations that belong to these codes.
void list_betas(int ipr, const std::array<float, 6>& codes) {
  const Beta_Relations& r = last_beta;
  runtime::Write_Record(ipr, runtime::Format_Text("(a,6f10.4)", {"     Codes on Betas       : ", codes[0], codes[1],
                                                                 codes[2], codes[3], codes[4], codes[5]}));
  std::string letters;
  for (char l : r.letters) letters += std::string(1, l) + " ";
  const auto& m = r.multipliers;
  runtime::Write_Record(ipr, runtime::Format_Text("(a,a,6f7.3)", {"     Codes and multipliers:  ", letters, m[0], m[1],
                                                                  m[2], m[3], m[4], m[5]}));
  runtime::Write_Record(ipr, "     Beta_TOT matrix:  ");
  for (const auto& row : r.total)
    runtime::Write_Record(ipr, runtime::Format_Text("(a,3f12.4)", {"                      ", row[0], row[1], row[2]}));
}

void list_positions(int ipr, const refinement_codes::Atompos_Relations& rel, const std::array<float, 3>& codes) {
  runtime::Write_Record(ipr, "");
  runtime::Write_Record(ipr, runtime::Format_Text("(a,3f10.5)", {" => Atom Position:", rel.x[0], rel.x[1], rel.x[2]}));
  if (rel.order > 1) runtime::Write_Record(ipr, " => List of symmetry element of the stabilizer without identity:");
  for (const auto& step : rel.steps) {
    std::string line = runtime::Format_Text("(a,i2,a)", {"     Operator ", step.element, ": "});
    // Columns count from 1: column 20 pads the line to 19 characters before appending. A line
    // already past the column is not cut, and the text follows on directly.
    auto at_column = [&](std::size_t col, std::string_view s) {
      if (line.size() < col - 1) line.resize(col - 1, ' ');
      line += s;
    };
    at_column(20, runtime::Trim_Right(step.op_text));
    at_column(55, runtime::Trim_Right(step.symbol));
    at_column(90, "  ssymb:");
    for (const auto& s : step.strings) line += "  " + s;
    runtime::Write_Record(ipr, line);
  }
  runtime::Write_Record(ipr, runtime::Format_Text("(a,3f10.4)", {"     Codes positions: ", codes[0], codes[1], codes[2]}));
  const auto& sym = last_symbols;
  runtime::Write_Record(ipr, "     Codes   string : ( " + sym[0] + sym[1] + sym[2] + " )");
}

// Inputs the relations cannot be formed from: a non-finite coordinate or
// codeword, a codeword whose number fits no int, or a stabilizer of more
// elements than any point group has. The codewords are then left as they
// are, with a line on the unit when one is given.
template <std::size_t N>
bool refused(const std::array<float, 3>& x, const std::array<float, N>& codes, const Site_Stabilizer* stabilizer,
             int ipr) {
  // Each test overwrites the reason, so when several fail the last one is listed.
  const char* why = nullptr;
  for (float v : x)
    if (!std::isfinite(v)) why = "a coordinate is not a number";
  // Dividing by 10 turns the bound 2.0e10 into a parameter number of 2.0e9, which still fits a
  // 32-bit int.
  for (float c : codes)
    if (!std::isfinite(c) || std::fabs(c) >= 2.0e10f) why = "a codeword is not a number or too large";
  if (stabilizer && (stabilizer->order < 0 || stabilizer->order > refinement_codes::Max_Stabilizer_Order))
    why = "the stabilizer has more than 48 elements";
  if (why && ipr > 0) runtime::Write_Record(ipr, std::string(" => Site constraints not applied: ") + why);
  return why != nullptr;
}

}  // namespace

const Beta_Relations& Last_Beta_Relations() { return last_beta; }
const std::array<std::string, 3>& Last_Code_Symbols() { return last_symbols; }

void get_atombet_ctr(const std::array<float, 3>& x, std::array<float, 6>& betas, const symmetry::SpaceGroup_Type& spg,
                     int& lcode, std::array<float, 6>& codes, const Site_Stabilizer* stabilizer, int ipr) {
  // Cleared before the input is tested, so a refused call leaves default relations and not those
  // of an earlier atom.
  last_beta = Beta_Relations{};
  if (refused(x, codes, stabilizer, ipr)) return;
  std::array<int, 6> n{};
  std::array<float, 6> m{};
  // Magnitudes are summed so that codewords of opposite sign, such as 11 and -11, cannot cancel
  // and pass for no codes at all.
  float sum = 0.0f;
  for (std::size_t k = 0; k < 6; ++k) {
    split(codes[k], n[k], m[k]);
    sum += std::fabs(codes[k]);
  }
  last_beta = Beta_Relations{};
  if (sum < 0.01f) return;
  // The library works on a copy because the multipliers as read are needed again below, to tell
  // which components were flagged.
  std::array<float, 6> mult = m;
  refinement_codes::Constrain_Atombet_Codes(x, betas, spg, lcode, n, mult, stabilizer);
  last_beta = refinement_codes::Last_Atombet_Relations();
  // The multiplier as read decides whether a component is refined, and the constrained one goes
  // into the codeword. A component read as 0 therefore stays 0 even when its letter ties it to a
  // refined one.
  for (std::size_t k = 0; k < 6; ++k)
    codes[k] = std::fabs(m[k]) < 0.01f || last_beta.letters[k] == '0' ? 0.0f : codeword(n[k], mult[k]);
  if (ipr > 0) list_betas(ipr, codes);
}

void Get_atompos_ctr(const std::array<float, 3>& x, const symmetry::SpaceGroup_Type& spg, int& lcode,
                     std::array<float, 3>& codes, const Site_Stabilizer* stabilizer, int ipr) {
  if (refused(x, codes, stabilizer, ipr)) {
    // Back to the starting symbols, so the last atom's are not reported for a refused one.
    last_symbols = {"  x", "  y", "  z"};
    return;
  }
  std::array<int, 3> n{};
  std::array<float, 3> m{};
  for (std::size_t k = 0; k < 3; ++k) split(codes[k], n[k], m[k]);
  refinement_codes::Constrain_Atompos_Codes(x, spg, lcode, n, m, stabilizer);
  // Must be stored before the listing below, which prints last_symbols.
  last_symbols = refinement_codes::Last_Atompos_Strings();
  // The multiplier tested here is the one left after the constraint call, while the beta routine
  // tests the one read in.
  for (std::size_t k = 0; k < 3; ++k) codes[k] = std::fabs(m[k]) < 0.001f ? 0.0f : codeword(n[k], m[k]);
  if (ipr > 0) list_positions(ipr, refinement_codes::Last_Atompos_Relations(), codes);
}

}  // namespace qv::pcr_rules
