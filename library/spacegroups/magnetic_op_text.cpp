/*
 * Turns magnetic operators into text in two independent ways. For an explicit operator, the
 * position and moment triplets both go through triplet and fill_empty_fields, are joined in one of
 * two layouts, and the time-inversion sign comes from comparing the two matrices. For a database
 * operator, the symbol is looked up by number in Magnetic_Point_Ops. That lookup depends on
 * Symmetry_Hexagonal_Axes, which must be set for the right axes before the call, and it resets and
 * sets the shared error state.
 */
#include "library/spacegroups/magnetic_op_text.h"

#include <string>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/fraction_text.h"
#include "library/text/text_basics.h"

namespace qv::symmetry {

namespace {

// Room for any triplet the writer makes: three rows of at most three
// coefficient terms and a translation each.
constexpr int Triplet_Room = 128;

std::string triplet(const math3d::Matrix3<int>& r, const math3d::Vector3<float>& t) {
  runtime::Fixed_Text<Triplet_Room> text;
  Write_SymOp_Triplet(r, t, text);
  return std::string(text.trimmed());
}

// "0" in each empty field: ",y,z" -> "0,y,z", "x,y," -> "x,y,0", "x,,z" ->
// "x,0,z" (the first ",," only), then the blanks dropped.
std::string fill_empty_fields(std::string s) {
  // The front is filled first because the insertion shifts every later index. With both ends
  // filled, three fields can hold at most one ",,": ",,z" becomes "0,,z" and then "0,0,z".
  if (!s.empty() && s.front() == ',') s.insert(0, "0");
  const std::size_t last = s.find_last_not_of(' ');
  if (last != std::string::npos && s[last] == ',') s.insert(last + 1, "0");
  const std::size_t pair = s.find(",,");
  if (pair != std::string::npos) s.insert(pair + 1, "0");
  return text::without_blanks(s);
}

}  // namespace

void Write_Magnetic_SymOp_Text(const math3d::Matrix3<int>& rotation, const math3d::Matrix3<int>& magnetic_matrix,
                               const math3d::Vector3<float>& translation, runtime::Text_Ref text, bool form,
                               int* sign) {
  const std::string p = fill_empty_fields(triplet(rotation, translation));
  std::string u = triplet(magnetic_matrix, {0.0f, 0.0f, 0.0f});
  for (char& c : u)
    if (c >= 'x' && c <= 'z') c = static_cast<char>(c - 'x' + 'u');
  u = fill_empty_fields(u);

  const int det = math3d::Determinant_3x3_Int(rotation);
  // Moments are axial vectors, so an operator without time inversion acts on them by det(R) R. For
  // the mirror R = diag(-1,1,1), det is -1: M = diag(1,-1,-1) gives +1, and M = diag(-1,1,1) gives
  // -1.
  bool plain = true;  // M = det(R) R
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) plain = plain && det * rotation(i, j) == magnetic_matrix(i, j);
  if (sign != nullptr) *sign = plain ? 1 : -1;

  if (!form) {
    text.assign("(" + p + ";" + u + ")");
    return;
  }
  std::string v;
  for (char c : u) {
    if (c >= 'u' && c <= 'w') {
      v += 'm';
      v += static_cast<char>(c - 'u' + 'x');
    } else {
      v += c;
    }
  }
  text.assign(p + " " + v + " " + (plain ? "+1" : "-1"));
}

void Write_Point_Op_Text(int number, int time_reversal, const math3d::Vector3<float>& translation,
                         runtime::Text_Ref text) {
  Reset_Symmetry_Error();
  text.blank();
  const bool hexagonal = Symmetry_Hexagonal_Axes;
  const int count = hexagonal ? static_cast<int>(Magnetic_Point_Ops.Hexagonal.size())
                              : static_cast<int>(Magnetic_Point_Ops.Cubic.size());
  if (number < 1 || number > count) {
    lib::Set_Error(Symmetry_Error_State, " Write_Point_Op_Text: point operator " + std::to_string(number) +
                                             " is not in 1.." + std::to_string(count) +
                                             (hexagonal ? " (hexagonal axes)" : " (cubic-type axes)"));
    return;
  }
  // The same number names different operators in the two lists: 14 is "4z" on cubic-type axes and
  // "-6z" on hexagonal axes.
  const std::size_t k = static_cast<std::size_t>(number - 1);
  const std::string_view symbol = hexagonal ? Magnetic_Point_Ops.Hexagonal[k].Symbol : Magnetic_Point_Ops.Cubic[k].Symbol;
  std::string shift;
  for (float t : translation) shift += text::fraction_string(t) + ",";
  shift.pop_back();
  std::string out = text::without_blanks("(" + std::string(symbol) + "|" + shift + ")");
  // No symbol in either list contains a plus sign, so this changes only the translation part.
  for (std::size_t i = out.find('+'); i != std::string::npos; i = out.find('+')) out.erase(i, 1);
  if (time_reversal == -1) out += "'";
  text.assign(out);
}

}  // namespace qv::symmetry
