/*
 * Definitions with empty bodies: both writers leave the Editor_Lines they get untouched.
 */
#include "editor/editor_writer/writer_blocks.h"
namespace qv::editor_writer::detail {
std::string check_extents() { return {}; }
}
namespace qv::editor_writer::detail {
void write_rigid_body_atoms(Editor_Lines&, int, int) {}
void write_symmetry_modes(Editor_Lines&, int) {}
}
