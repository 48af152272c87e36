// Rotation tables: the proper rotations of the cubic and hexagonal
// holohedries with the symbols of their symmetry elements (as the
// International Tables list them), labels, Seitz and moment texts; the
// look-up of a rotation in them, and the listing line of an operator.
// Uses: the 3-D vector module (matrices), the operator writer, the
// edit-format layer and units, and this module's error state.
//
// A look-up returns a signed entry e of Rotation_Matrix_Table: +k when the
// rotation is entry k, -k when it is minus entry k (an improper operation).
// The section of Rotation_Text_Table that the symbol routines read is chosen
// by Symmetry_Hexagonal_Axes: cubic (entries 1-24) when clear, hexagonal
// (entries 25-36) when set.
#pragma once
#include <array>
#include <string_view>

#include "library/math/math3d.h"
#include "platform/runtime/fixed_text.h"

namespace qv::symmetry {

// Entries 1-24: the proper rotations of m-3m, in the order of the cubic rows
// 1-24; entries 25-36: those of 6/mmm on hexagonal axes, in the order of the
// hexagonal rows 1-12. Entries 25, 28, 31 and 34 repeat entries 1, 2, 13 and
// 14 (identity, 2 along z, along [110], along [1-10]), so a search over 1-36
// finds the cubic entry first. Element k is at index k-1.
constexpr int Num_Rotation_Entries = 36;
extern const std::array<math3d::Matrix3<int>, Num_Rotation_Entries> Rotation_Matrix_Table;

// One row of a section, texts in fixed columns:
//   Element_Symbol  14: the element right-aligned in 3, then, except for 1
//                   and -1, a blank and the location "( x,-x, 0)";
//   Label            3: " h4", "h16";
//   Seitz_Text      10 (cubic) "(-z, x,-y)" or 14 (hexagonal) "(-x+y,-x  , z)";
//   Moment_Text     19: the Seitz text with M before each letter, every term
//                   one wider; the cubic texts are 13 wide and blank-padded.
struct Rotation_Text_Row {
  std::string_view Element_Symbol;
  std::string_view Label;
  std::string_view Seitz_Text;
  std::string_view Moment_Text;
};

// Cubic row k (1-24) belongs to entry k and row 24+k to minus entry k;
// hexagonal row k (1-12) to entry 24+k and row 12+k to minus entry 24+k.
// Row k is at index k-1.
struct Rotation_Text_Sections {
  std::array<Rotation_Text_Row, 48> Cubic;
  std::array<Rotation_Text_Row, 24> Hexagonal;
};
extern const Rotation_Text_Sections Rotation_Text_Table;

// The translations a Seitz symbol can show, each with its 3-character text.
struct Seitz_Translation {
  float Value;
  std::string_view Text;
};
inline constexpr std::array<Seitz_Translation, 16> Seitz_Translation_Table{{
    {0.0f, " 0 "},   {0.5f, "1/2"},   {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"},
    {0.25f, "1/4"},  {0.75f, "3/4"},  {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"},
    {0.125f, "1/8"}, {0.375f, "3/8"}, {0.625f, "5/8"},      {0.875f, "7/8"},
    {1.0f, "1  "},   {2.0f, "2  "},   {3.0f, "3  "},        {4.0f, "4  "},
}};

// Row of Rotation_Text_Table for a signed entry e (e != 0): cubic row e or
// 24+|e| for |e| <= 24, hexagonal row |e|-24 or |e|-12 for |e| >= 25; 0 for
// e = 0 or |e| > 36.
int rotation_text_row(int e);

// The signed entry of `rotation` among entries first..last (both clipped to
// 1..36): every entry of the range is tried as it is before any is tried
// negated, so a proper match always wins. 0 when nothing matches; sets no
// error state.
int find_rotation_entry(const math3d::Matrix3<int>& rotation, int first, int last);

// find_rotation_entry with the module's error report. Clears
// Symmetry_Error_State; when nothing matches, `index` is 0 and the state holds
// " Try to re-write your S.O. using a rotational part" joined directly to
// " identical to a S.O. of the space group P m -3 m" (range 1-24),
// "... P 6/m m m" (range 25-36), or "... P m -3 m or P 6/m m m" (any other).
void Find_Rotation_Index(const math3d::Matrix3<int>& rotation, int first, int last, int& index);

// The 14-character element symbol of `rotation` in the current section,
// "  2 ( 0, 0, z)" or "-3+ (-x, x,-x)". Clears Symmetry_Error_State; a
// rotation that is not in the section sets it as Find_Rotation_Index does
// and blanks `text`.
void Get_Symm_Element_Symbol(const math3d::Matrix3<int>& rotation, runtime::Text_Ref text);

// The element symbol, " -> " and the label, 21 characters:
// "  2 ( 0, 0, z) ->  h4". Errors as Get_Symm_Element_Symbol.
void Write_Symm_Element_Symbol(const math3d::Matrix3<int>& rotation, runtime::Text_Ref text);

// The 19-character moment text of `rotation`, searched over all 36 entries:
// the cubic text for entries 1-24 (so the identity and the 2-folds along z,
// [110] and [1-10] always get theirs), the hexagonal text for 25-36 whatever
// the switch. Clears Symmetry_Error_State; a rotation in neither section
// sets it (the P m -3 m or P 6/m m m message) and blanks `text`.
void Write_Rotation_Triplet(const math3d::Matrix3<int>& rotation, runtime::Text_Ref text);

// Writes the Seitz-type symbol of row `row` of the current section (1-48
// cubic, 1-24 hexagonal) with `translation` into `text` from its first
// character: "{-x,-y, z|  0   0  1/2}", "{  -y, x-y, z|  0   0  1/3}". Each
// component within 0.0002 of a value of Seitz_Translation_Table (in
// magnitude) is written as its sign ("-" or a blank) and text; any other
// component is left out. Needs 23 characters (cubic) or 27 (hexagonal) at
// most; characters after the closing brace are left as they were, and a
// shorter text receives what fits. Does not clear Symmetry_Error_State; a
// row outside the section sets it and leaves `text` unchanged.
void Make_Seitz_Symbol(int row, const math3d::Vector3<float>& translation, runtime::Text_Ref text);

// Writes the listing line of operator `n` on the text unit `unit`:
//   "   2 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}"
// (n as I4, then the element symbol, label, triplet and Seitz symbol, each
// after " :: " and without trailing blanks) and, when `with_moment`, a
// second record with the moment text and `phase` (F12.4):
//   "      ( 2): (-Mx,-My, Mz) MPhas:       0.2500"
// Clears Symmetry_Error_State; a rotation not in the current section sets it
// (as Get_Symm_Element_Symbol) and the records are still written, with blank
// element, label, Seitz and moment texts. Returns the unit's I/O status.
int Print_SymOp_Line(int unit, int n, const math3d::Matrix3<int>& rotation,
                     const math3d::Vector3<float>& translation, float phase, bool with_moment);

}  // namespace symmetry
