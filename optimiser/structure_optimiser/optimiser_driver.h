// Trevalon's main sequence: the file code, the banner and the listing, the
// structure and its refinement codes, the cost commands, the observations,
// the annealing conditions and state, the annealing itself, the result
// structures and the reports.
// Uses: every other file of this folder, the annealing module, the
// structure files, the refinement codes, the structure factors, the listings
// of cells, groups and atoms, the bond-valence report.
//
// Exit statuses: 0 after a normal end, 1 after every error, 4 when the
// console input ends at the prompt or the answer is blank.
#pragma once
#include <string_view>

namespace qv::structure_optimiser {

constexpr int Status_Done = 0;
constexpr int Status_Failed = 1;
constexpr int Status_No_Code = 4;

// The whole run; never returns.
[[noreturn]] void Structure_Optimiser_Main();

// A blank line and " => Press <Enter> to finish ..." on the console; one
// line is read (its end ends the wait) and the program ends with `status`.
[[noreturn]] void Wait_Enter_And_Stop(int status);

// The banner, on the console (unit 6) or the listing.
void Write_Optimiser_Banner(int unit);

// The file code of an argument or an answer: trailing blanks and a ".cfl"
// that ends it cut off; a ".cfl" elsewhere is part of the code.
std::string_view cut_file_code(std::string_view text);

}  // namespace qv::structure_optimiser
