#include "editor/editor_reader/pattern_block.h"

#include <string>

#include "editor/editor_reader/atom_support.h"
#include "editor/editor_reader/reader_io.h"
#include "library/text/findfmt.h"

namespace qv::editor_reader {

namespace {

// Code 100 and one line naming the block that this build does not read, and
// the line the reading stopped after.
void refuse(const std::string& what) {
  detail::store_error({detail::format_line(
      "(a,a,a,i6)", {" The editor does not read ", what, " yet: reading stopped after line", text::FindFMT_Line_Number})});
}

}  // namespace

void Read_Symmetry_Modes(int /*i*/) { refuse("the symmetry-mode lines"); }

}  // namespace qv::editor_reader
