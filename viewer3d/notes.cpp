/*
 * Keeps a separate, bounded list of distinct notes for each thread.
 */
#include "viewer3d/notes.h"

#include <algorithm>

namespace qv::viewer3d {

namespace {
constexpr std::size_t max_notes = 200;
thread_local std::vector<std::string> notes;
thread_local long dropped = 0;
}  // namespace

void Add_Viewer_Note(std::string_view text) {
  if (std::find(notes.begin(), notes.end(), text) != notes.end()) return;
  if (notes.size() < max_notes) {
    notes.emplace_back(text);
    return;
  }
  ++dropped;
  // The count takes the last slot, so the note it displaces is counted too: the 201st distinct
  // text gives "... and 2 more notes".
  notes.back() = "... and " + std::to_string(dropped + 1) + " more notes";
}

const std::vector<std::string>& Viewer_Notes() { return notes; }

void Clear_Viewer_Notes() {
  notes.clear();
  dropped = 0;
}

std::string Viewer_Notes_Text() {
  std::string t;
  for (const auto& n : notes) t += n + "\n";
  return t;
}

}  // namespace qv::viewer3d
