// The notes of the viewer: what a scene file held that could not be read
// ("file:line: KEYWORD: what was expected"), each said once; the viewer
// shows them after a read.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::viewer3d {

// Adds a note unless the same text is there already. At most 200 notes are
// kept; the last says how many more there were.
void Add_Viewer_Note(std::string_view text);
const std::vector<std::string>& Viewer_Notes();
void Clear_Viewer_Notes();
// The notes as one text, a line each ("" without notes).
std::string Viewer_Notes_Text();

}  // namespace qv::viewer3d
