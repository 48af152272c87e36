// The Laue-class term tables of the control-file format: for the
// hkl-dependent shifts (ModS 101 to 114, -102), the strain terms in quartic
// and in spherical-harmonic form (Strain-Model 1 to 14, -2) and the size
// harmonics (Size-Model 15 to 22), the names of the terms in their order and
// the phase-and-pattern slot of each, with the three selection lists that
// the editor's dialogs show and the codes of their items. The editor's
// reader, writer, names and dialogs take their terms from here; their counts
// are those of the coefficient groups of line_rules.h.
#pragma once
#include <array>
#include <string_view>

namespace qv::pcr_rules {

// Laue class numbers L: 1 -1, 2 2/m (b unique), -2 2/m (c unique), 3 mmm,
// 4 4/m, 5 4/mmm, 6 -3 (rhombohedral axes), 7 -3m (rhombohedral axes),
// 8 -3 (hexagonal axes), 9 -3m1, 10 -31m, 11 6/m, 12 6/mmm, 13 m3, 14 m3m.
// ModS of class L is 100 + L (-102 for L -2); Strain-Model is L itself.

// The first slot of each series; the fourth-order shift terms begin at 70
// whatever the number of second-order terms.
inline constexpr int Shift_Second_First = 64;
inline constexpr int Shift_Fourth_First = 70;
inline constexpr int Strain_Terms_First = 18;
inline constexpr int Size_Terms_First = 51;
// The most terms of any class in each series.
inline constexpr int Max_Shift_Terms = 21;
inline constexpr int Max_Strain_Terms = 15;
inline constexpr int Max_Size_Terms = 9;

// The terms of one class: names in order, each with its slot. For the shift
// terms `second` of them are of second order, the rest of fourth order.
struct Laue_Terms {
  int count = 0;
  int second = 0;
  std::array<std::string_view, Max_Shift_Terms> name{};
  std::array<int, Max_Shift_Terms> slot{};
};

// An item of a selection list: its text and, unless it is the blank item,
// the model code it stands for.
struct Laue_List_Item {
  std::string_view text;
  int code = 0;
  bool has_code = false;
};

struct Laue_Term_Tables_Type {
  // ModS 101..114 or -102; any other code: no terms.
  static Laue_Terms Shift_Terms(int mods);
  // Strain-Model 1..14 or -2 in quartic form (Str 1, -1) or in
  // spherical-harmonic form (Str 4); any other code: no terms.
  static Laue_Terms Strain_Quartic_Terms(int strain_model);
  static Laue_Terms Strain_Harmonic_Terms(int strain_model);
  // Size-Model 15..22; any other code: no terms.
  static Laue_Terms Size_Terms(int size_model);

  // The lists, item 1 first: shift (15 items), strain (16, the last blank),
  // size (12, the last blank).
  static const std::array<Laue_List_Item, 15> Shift_List;
  static const std::array<Laue_List_Item, 16> Strain_List;
  static const std::array<Laue_List_Item, 12> Size_List;
  // The item that shows a stored code (the first of two items of one
  // code), 0 for a code that no item carries.
  static int Shift_Item(int mods);
  static int Strain_Item(int strain_model);
  static int Size_Item(int size_model);
  // The code of an item (1 on); false for the blank item and for items
  // outside the list.
  static bool Shift_Code(int item, int& mods);
  static bool Strain_Code(int item, int& strain_model);
  static bool Size_Code(int item, int& size_model);
};
inline constexpr Laue_Term_Tables_Type Laue_Term_Tables{};

}  // namespace qv::pcr_rules
