/*
 * Looks up an integer rotation matrix in the rotation table and turns the hit into printable
 * symbols. A lookup yields a signed entry: the magnitude is the table position, a minus sign means
 * the matrix is the negative of that entry, and 0 means not found. The signed entry then becomes a
 * 1-based row of the cubic or the hexagonal text table, from which the writers take their texts.
 * Symmetry_Hexagonal_Axes selects the section for most writers, so it must be set before they are
 * called. Failed lookups are reported through the shared Symmetry_Error_State.
 */
#include "library/spacegroups/rotation_tables.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/spacegroups/symop_text.h"
#include "platform/runtime/edit_format.h"

namespace qv::symmetry {
namespace {

constexpr std::string_view Not_Found_Head = " Try to re-write your S.O. using a rotational part";
constexpr std::string_view Not_Found_Cubic = " identical to a S.O. of the space group P m -3 m";
constexpr std::string_view Not_Found_Hexagonal = " identical to a S.O. of the space group P 6/m m m";
constexpr std::string_view Not_Found_Either =
    " identical to a S.O. of the space group P m -3 m or P 6/m m m";

bool equal_signed(const math3d::Matrix3<int>& a, const math3d::Matrix3<int>& b, int sign) {
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (a.e[j][i] != sign * b.e[j][i]) return false;
  return true;
}

// Signed entry in first..last, 0 when none; on failure the error names the
// group whose operators the range holds. A range reaching beyond the table
// searches the entries that exist, and the message names the range as asked.
int search(const math3d::Matrix3<int>& rotation, int first, int last) {
  if (const int e = find_rotation_entry(rotation, first, last)) return e;
  std::string_view tail = Not_Found_Either;
  if (first == 1 && last == 24) tail = Not_Found_Cubic;
  if (first == 25 && last == 36) tail = Not_Found_Hexagonal;
  lib::Set_Error(Symmetry_Error_State, std::string(Not_Found_Head) + std::string(tail));
  return 0;
}

// The section's entry range as the switch selects it.
int search_current_section(const math3d::Matrix3<int>& rotation) {
  return Symmetry_Hexagonal_Axes ? search(rotation, 25, 36) : search(rotation, 1, 24);
}

// Null for entry 0, so callers can pass a failed search straight in and test the pointer.
const Rotation_Text_Row* row_of_entry(int e) {
  const int row = rotation_text_row(e);
  if (row == 0) return nullptr;
  if (std::abs(e) <= 24) return &Rotation_Text_Table.Cubic[static_cast<std::size_t>(row - 1)];
  return &Rotation_Text_Table.Hexagonal[static_cast<std::size_t>(row - 1)];
}

// The Seitz-type symbol of a row of the current section, or "" when the
// row is outside it.
std::string seitz_symbol(int row, const math3d::Vector3<float>& t) {
  // Rows count within the section, so the same number names different operators under the two
  // settings of the switch. Row 30 is valid for cubic axes and gives an empty result for hexagonal
  // ones.
  const bool hexagonal = Symmetry_Hexagonal_Axes;
  const int n_rows = hexagonal ? 24 : 48;
  if (row < 1 || row > n_rows) return {};
  const std::string_view seitz = hexagonal
                                     ? Rotation_Text_Table.Hexagonal[static_cast<std::size_t>(row - 1)].Seitz_Text
                                     : Rotation_Text_Table.Cubic[static_cast<std::size_t>(row - 1)].Seitz_Text;
  // The parentheses of the Seitz text are dropped.
  std::string s = "{" + std::string(seitz.substr(1, seitz.size() - 2)) + "|";
  for (float ti : t) {
    for (const Seitz_Translation& v : Seitz_Translation_Table) {
      // Magnitudes are compared within 0.0002 and the sign is written separately, so -0.5 matches
      // a table value of 0.5 behind a minus. A component that matches no value adds nothing to the
      // symbol.
      if (std::fabs(v.Value - std::fabs(ti)) < 0.0002f) {
        s += ti < 0.0f ? '-' : ' ';
        s += v.Text;
        break;
      }
    }
  }
  s += '}';
  return s;
}

}  // namespace

int find_rotation_entry(const math3d::Matrix3<int>& rotation, int first, int last) {
  const int lo = std::max(first, 1);
  const int hi = std::min(last, Num_Rotation_Entries);
  // The whole range is tried with sign 1 before any negated entry, so a direct match at a high
  // position wins over a negated match at a lower one. A range that is empty after clamping gives
  // 0.
  for (int sign : {1, -1})
    for (int k = lo; k <= hi; ++k)
      if (equal_signed(rotation, Rotation_Matrix_Table[static_cast<std::size_t>(k - 1)], sign))
        return sign * k;
  return 0;
}

// Each section stores its direct rotations first and their negatives after them: 24 and 24 cubic,
// 12 and 12 hexagonal. Entry -3 gives cubic row 27, entry 25 hexagonal row 1, entry -25 hexagonal
// row 13.
int rotation_text_row(int e) {
  const int a = std::abs(e);
  if (a == 0 || a > Num_Rotation_Entries) return 0;
  if (a <= 24) return e > 0 ? e : 24 + a;
  return e > 0 ? a - 24 : a - 12;
}

void Find_Rotation_Index(const math3d::Matrix3<int>& rotation, int first, int last, int& index) {
  lib::Clear_Error(Symmetry_Error_State);
  index = search(rotation, first, last);
}

void Get_Symm_Element_Symbol(const math3d::Matrix3<int>& rotation, runtime::Text_Ref text) {
  lib::Clear_Error(Symmetry_Error_State);
  const Rotation_Text_Row* row = row_of_entry(search_current_section(rotation));
  text.assign(row ? row->Element_Symbol : std::string_view());
}

void Write_Symm_Element_Symbol(const math3d::Matrix3<int>& rotation, runtime::Text_Ref text) {
  lib::Clear_Error(Symmetry_Error_State);
  const Rotation_Text_Row* row = row_of_entry(search_current_section(rotation));
  text.assign(row ? std::string(row->Element_Symbol) + " -> " + std::string(row->Label) : std::string());
}

// Searches both sections whatever the switch says; row_of_entry picks the text table from the
// entry found.
void Write_Rotation_Triplet(const math3d::Matrix3<int>& rotation, runtime::Text_Ref text) {
  lib::Clear_Error(Symmetry_Error_State);
  const Rotation_Text_Row* row = row_of_entry(search(rotation, 1, Num_Rotation_Entries));
  text.assign(row ? row->Moment_Text : std::string_view());
}

void Make_Seitz_Symbol(int row, const math3d::Vector3<float>& translation, runtime::Text_Ref text) {
  const std::string s = seitz_symbol(row, translation);
  // A valid row yields at least the braces, so an empty string can only mean a row outside the
  // section. The caller's text is then left untouched.
  if (s.empty()) {
    lib::Set_Error(Symmetry_Error_State,
                   "Make_Seitz_Symbol: row " + std::to_string(row) + " is not a row of the " +
                       (Symmetry_Hexagonal_Axes ? "hexagonal" : "cubic") + " rotation table");
    return;
  }
  // Copies without blank padding: characters beyond the symbol keep their former content, and a
  // longer symbol is cut at the capacity.
  const int n = std::min(static_cast<int>(s.size()), text.capacity());
  std::copy_n(s.data(), n, text.data());
}

int Print_SymOp_Line(int unit, int n, const math3d::Matrix3<int>& rotation,
                     const math3d::Vector3<float>& translation, float phase, bool with_moment) {
  lib::Clear_Error(Symmetry_Error_State);
  const int e = search_current_section(rotation);
  // An unknown rotation still prints its line, with the symbol, label and Seitz fields empty.
  const Rotation_Text_Row* row = row_of_entry(e);
  runtime::Fixed_Text<35> triplet;
  Write_SymOp_Triplet(rotation, translation, triplet);
  const std::string seitz = row ? seitz_symbol(rotation_text_row(e), translation) : std::string();
  const std::string_view symbol = row ? runtime::Trim_Right(row->Element_Symbol) : std::string_view();
  const std::string_view label = row ? runtime::Trim_Right(row->Label) : std::string_view();
  int status = runtime::Write_Formatted(
      unit, "(i4,8a)",
      {n, " :: ", symbol, " :: ", label, " :: ", triplet.trimmed(), " :: ", std::string_view(seitz)});
  // The moment line is written only after the first line succeeded, so the returned status is that
  // of the last write attempted.
  if (status != runtime::Io_Ok || !with_moment) return status;
  // The cubic moment texts are 13 wide, the hexagonal ones 19.
  std::string_view moment;
  if (row) moment = Symmetry_Hexagonal_Axes ? row->Moment_Text : row->Moment_Text.substr(0, 13);
  return runtime::Write_Formatted(unit, "(a,i2,a,a,a,f12.4)",
                                  {"      (", n, "): ", moment, " MPhas: ", phase});
}

}  // namespace symmetry
