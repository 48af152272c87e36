// What the keyword-file readers share: the copy of a window their searches
// run over, the recognition of instructions at the start of a line, the
// first-failure record of the window readers and the pass over ATOM lines.
// Used only inside this module.
// Uses: the text module's line arrays, the atom records, this module's error state.
#pragma once
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/structure_files/cfl_structure.h"
#include "library/text/key_search.h"

namespace qv::structure_files::detail {

// Lines first..last of `lines` (cut to 1..size), with every TITLE and CMDL
// line blanked, so that a title holding "cell" or "wavelength" is not taken
// for the instruction. With `cut_at_bang` each line ends before its first "!".
// Searched as lines 1..size() of the copy.
std::vector<std::string> item_window(text::Line_Array lines, int first, int last, bool cut_at_bang = false);

// True when the line, left-adjusted, begins with `prefix` in any case
// (`prefix` given in upper case).
bool begins_with(std::string_view line, std::string_view prefix);

// The table of phase starts of a file's lines 1..n: entry p - 1 is the first
// line of phase p (a line beginning "PHASE_" within its first 132
// characters), entry p its last; entries past the phases found hold n.
std::array<int, Max_Phases + 1> phase_starts(text::Line_Array lines, int n);

// The first failure of a window reader, kept while the per-line readers
// clear and set the state: record() after each line read, finish() at the end.
class First_Failure {
 public:
  void record(int line);                        // takes the state's message, if set
  void record(int line, std::string_view message);
  void finish() const;                          // the state: the first failure, or clear
  bool failed() const { return failed_; }

 private:
  bool failed_ = false;
  std::string message_;
};

// Reads the ATOM lines of the window first..last (`array_end` is the last
// line of the array, so the line after an atom exists when below it), each
// with its anisotropic line when `aniso`. `store(k, atom)` receives atom
// k = 1, 2, ... while k <= room; later atoms are refused with
// " Too many ATOM lines: the <what> holds <room>". Returns the number stored.
int read_atom_lines(text::Line_Array lines, int array_end, int first, int last, bool aniso, int room,
                    std::string_view what, const std::function<void(int, const atoms::Atom_Site_Type&)>& store);

}  // namespace qv::structure_files::detail
