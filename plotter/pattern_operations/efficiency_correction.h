// The efficiency correction of every loaded profile from an efficiency
// file, and the multiply-Y / shift-X grid whose running totals are saved as
// such a file. The two commands (Apply_Efficiency_Correction,
// Multiply_Shift_Normalize) are declared with the others in
// profile_operations.h.
// Uses: the run time's units and list-directed reads, the plotter's profile
// list.
//
// An efficiency file holds one point a line: the point number j, the
// additive correction of x(j) and the efficiency that divides y(j), in free
// format (blanks or commas; anything after the third value is ignored),
// lines in any order, a later line for a point replacing an earlier one,
// blank lines skipped. A point number outside 1..npmax, a value that cannot
// be read or is not finite, or a line with fewer than three values refuses
// the whole file with a message naming the file, the line and the field.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "plotter/plot_state/profile_list.h"

namespace qv::pattern_operations {

// The table of one correction: add(j) and eff(j) at [j - 1].
struct Efficiency_Table {
  std::vector<float> add;  // 0 for a point no line names
  std::vector<float> eff;  // 1 for a point no line names
};

// Reads the records of an efficiency file named `file_name` (for the
// messages) into a table of npmax points (npmax >= 1). False with the
// message when the file is refused; the table is then as at the start.
// Efficiencies below 0.0001 are kept as read: the correction takes them as 1.
bool Read_Efficiency_Records(const runtime::Record_Source& next, std::string_view file_name, int npmax,
                             Efficiency_Table& table, std::string& message);

// The same from a file: "ERROR opening the file <name>" when it cannot be opened.
bool Read_Efficiency_File(std::string_view path, int npmax, Efficiency_Table& table, std::string& message);

// Corrects points 1..npts of every loaded profile: x(j) += add(j),
// y(j) /= e(j) and the variances /= e(j)^2, e(j) = eff(j) or 1 when eff(j)
// is below 0.0001; then xmin, xmax, ymin and ymax follow the points.
void Apply_Efficiency_Table(const Efficiency_Table& table);

// The running totals of the multiply-shift grid, per list position, for
// the whole run: the sum of the X shifts and the product of the Y
// multipliers applied there. They stay with the position when the list
// changes.
inline plot_state::Slot_Array<float, plot_state::Max_Profiles> Total_Shift{0.0f};
inline plot_state::Slot_Array<float, plot_state::Max_Profiles> Total_Multiplier{1.0f};

// Applies shift s and multiplier m to slot k: x, xmin, xmax and the
// excluded regions += s; y, ymin and ymax *= m (ymin and ymax exchanged
// when m < 0); variances *= m^2 (standard deviations *= |m|); the totals of
// position k follow.
void Shift_Multiply_Profile(int k, float s, float m);

// The lines of the save file: every position 1..nperfiles as "(i5,2f14.5)"
// of k, Total_Shift(k) and 1/Total_Multiplier(k).
std::vector<std::string> Shift_Multiplier_Lines();

}  // namespace qv::pattern_operations
