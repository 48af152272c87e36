// General reflection conditions of a space group found by trial: each
// condition has a set of trial reflections (indices -6..6) that break its
// rule, and it holds when the group's own operators make every one of them
// systematically absent. Three families, each with its listing: integral
// (centring), zonal (glide planes) and serial (screw axes); every condition
// is one of 58 numbered 80-character texts.
// Uses: the absence test of this module, the space-group record, the
// space-group library's table holder and the edit-format layer.
//
// Which tests are made depends only on the group's Crystal_System (compared
// by its leading characters with "Monoclinic", "Orthorhombic", "Tetragonal"
// and "Cubic"), the first letter of Lattice_Symbol ('h': the hexagonal
// family, trigonal groups included) and the first three characters of
// Laue_Class ("6/m" for 6/m and 6/mmm). A text that matches none of them
// gives fewer tests; nothing here sets an error.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/spacegroups/symmetry_types.h"

namespace qv::reflections {

constexpr int Num_Condition_Texts = 58;
constexpr int Condition_Text_Length = 80;

// Fills the text table once (safe from several threads); later calls do
// nothing. The entry points below call it themselves.
void Init_Condition_Texts();
bool Condition_Texts_Ready();

// Text n (1..58), 80 characters blank-padded; "" for n outside 1..58 or
// before Init_Condition_Texts.
std::string_view Reflection_Condition_Texts(int n);

enum class Condition_Family { Integral, Zonal, Serial };

// The numbers of the texts that a family's tests write for `group`, in
// ascending order (a test that decides two or four texts gives all of
// them), and the number of absence tests made.
struct Condition_Search {
  std::vector<int> numbers;
  int num_tests = 0;
};
Condition_Search Search_Reflection_Conditions(const symmetry::SpaceGroup_Type& group, Condition_Family family);

// The listing lines of one family: " ", the title, the rule, " " (each a
// list-directed record: one blank before the text), then one line
// "     #nn: " + text per condition found, or the family's "no ... condition"
// line. Lines keep their trailing blanks.
std::vector<std::string> Condition_Listing(const symmetry::SpaceGroup_Type& group, Condition_Family family);

// Make the family's tests and, when `unit` is given, write its listing there
// (one record per line). Fill the text table first (Print_Reflection_
// Conditions and Find_Reflection_Conditions do); the tests are made either
// way. Write errors stop the listing and are returned as the I/O status.
int Print_Integral_Conditions(const symmetry::SpaceGroup_Type& group, std::optional<int> unit = std::nullopt);
int Print_Zonal_Conditions(const symmetry::SpaceGroup_Type& group, std::optional<int> unit = std::nullopt);
int Print_Serial_Conditions(const symmetry::SpaceGroup_Type& group, std::optional<int> unit = std::nullopt);

// The three listings in that order.
int Print_Reflection_Conditions(const symmetry::SpaceGroup_Type& group, std::optional<int> unit = std::nullopt);

// The three listings as lines without their trailing blanks: `lines` is
// resized to the listing (15 to 57 lines) and n_lines is its size. Works in
// memory; no file is made or touched.
void Find_Reflection_Conditions(const symmetry::SpaceGroup_Type& group, int& n_lines,
                                std::vector<std::string>& lines);

namespace detail {
extern const char* const condition_text_literals[Num_Condition_Texts];
}

}  // namespace qv::reflections
