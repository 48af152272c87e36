/*
 * Gives the keyword-file readers their common ground: where a phase begins and ends, whether a
 * line opens with a keyword, and which of several failures is reported. The ATOM pass joins these:
 * it recognises lines with begins_with, hands them to the item readers and collects failures in a
 * First_Failure. That record is needed because the item readers share one error state, where a
 * later line would wipe out an earlier message.
 */
#include "library/structure_files/cfl_window.h"

#include <algorithm>

#include "library/structure_files/cfl_items.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::structure_files::detail {

std::array<int, Max_Phases + 1> phase_starts(text::Line_Array lines, int n) {
  std::array<int, Max_Phases + 1> start;
  // With n = 50 and PHASE_ lines at 1 and 20 the table is 1, 20, 50, 50 and so on: phase 1 is 1 to
  // 20 and phase 2 is 20 to 50. The first PHASE_ line replaces the 1 set below, so lines above it
  // belong to no phase.
  start.fill(n);
  start[0] = 1;
  std::size_t k = 0;
  for (int i = 1; i <= n && k < start.size(); ++i)
    if (begins_with(lines(i).substr(0, std::min<std::size_t>(lines(i).size(), 132)), "PHASE_")) start[k++] = i;
  return start;
}

bool begins_with(std::string_view line, std::string_view prefix) {
  // Skips blanks but not tabs, so a keyword after a tab is not recognised. A blank line matches
  // just the empty prefix.
  const std::size_t k = line.find_first_not_of(' ');
  if (k == std::string_view::npos) return prefix.empty();
  const std::string_view s = line.substr(k);
  if (s.size() < prefix.size()) return false;
  return text::Upper_Case(s.substr(0, prefix.size())) == prefix;
}

std::vector<std::string> item_window(text::Line_Array lines, int first, int last, bool cut_at_bang) {
  std::vector<std::string> window;
  const int from = std::max(first, 1), to = std::min(last, lines.size());
  if (to >= from) window.reserve(static_cast<std::size_t>(to - from + 1));
  for (int i = from; i <= to; ++i) {
    const std::string_view line = lines(i);
    if (begins_with(line, "TITLE") || begins_with(line, "CMDL")) {
      // An empty line is kept in place of the skipped one, so line j of the copy stays line from +
      // j - 1 of the file.
      window.emplace_back();
      continue;
    }
    std::string copy(line);
    // Without a "!" find gives npos, and substr then keeps the whole line.
    if (cut_at_bang) copy = copy.substr(0, copy.find('!'));
    window.push_back(std::move(copy));
  }
  return window;
}

void First_Failure::record(int line) {
  if (Structure_Files_Error_State.flag) record(line, Structure_Files_Error_State.message.trimmed());
}

void First_Failure::record(int line, std::string_view message) {
  if (failed_) return;
  failed_ = true;
  message_ = std::string(runtime::Trim_Right(message)) + " at line " + runtime::Format_Text("(i0)", {line});
}

// Replaces whatever the last line read left in the state, so a good last line cannot hide an
// earlier failure.
void First_Failure::finish() const {
  if (failed_)
    lib::Set_Error(Structure_Files_Error_State, message_);
  else
    Reset_Structure_Files_Error();
}

int read_atom_lines(text::Line_Array lines, int array_end, int first, int last, bool aniso, int room,
                    std::string_view what, const std::function<void(int, const atoms::Atom_Site_Type&)>& store) {
  array_end = std::min(array_end, lines.size());
  const int from = std::max(first, 1), to = std::min(last, array_end);
  First_Failure failure;
  int count = 0;
  for (int i = from; i <= to; ++i) {
    if (!begins_with(lines(i), "ATOM")) continue;
    std::string work = runtime::Adjust_Left(lines(i));
    atoms::Atom_Site_Type atom;
    Read_CFL_Atom_Line(work, atom);
    if (Structure_Files_Error_State.flag) {
      failure.record(i);
      // The atom is skipped but the pass goes on, so good atoms after a bad line are still stored.
      continue;
    }
    // Compared with the end of the array, not of the window, so an atom on the window's last line
    // still finds its tensor.
    if (aniso && i < array_end) {
      const std::string_view next = lines(i + 1);
      const char* kind = begins_with(next, "U_IJ")   ? "u_ij"
                         : begins_with(next, "B_IJ") ? "b_ij"
                         : begins_with(next, "BETA") ? "beta"
                                                     : nullptr;
      if (kind) {
        Read_CFL_Aniso_Line(runtime::Adjust_Left(next), atom, kind);
        if (Structure_Files_Error_State.flag) {
          failure.record(i + 1);
          // An atom whose tensor line fails is dropped whole: it is neither counted nor stored.
          continue;
        }
      }
    }
    if (count >= room) {
      failure.record(i, " Too many ATOM lines: the " + std::string(what) + " holds " +
                            runtime::Format_Text("(i0)", {room}));
      continue;
    }
    ++count;
    store(count, atom);
  }
  failure.finish();
  return count;
}

}  // namespace qv::structure_files::detail
