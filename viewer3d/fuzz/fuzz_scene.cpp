// Fuzz target: the scene-file reader, with no OpenGL context (nothing is
// compiled or drawn), and the writer on what it read. Checks: nothing in the
// scene is NaN or infinite; the counts and the images of the box stay within
// their limits; every note names the file (or the atom whose images it
// concerns); every line written fits the reader's 256 characters and holds
// no NaN, nor asterisks unless the file's own texts hold them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cmake/fuzz_support.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/notes.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/scene_writer.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {
bool finite3(const Vec3& v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Quaternion q{1, 0, 0, 0};
  Read_Scene_Text(fuzz::text_of(data, size), "fuzz.kvs", &q);
  for (float c : q) fuzz::require(std::isfinite(c), "the view rotation is finite");
  for (const auto& a : Scene_Atoms()) {
    fuzz::require(finite3(a.Position), "atom positions are finite");
    fuzz::require(std::isfinite(a.Radius), "atom radii are finite");
    fuzz::require(!a.Equiv_Positions.empty() && a.Equiv_Positions.size() <= 384, "1 to 384 positions an atom");
    fuzz::require(Atom_Sphere_Positions(a).size() <= static_cast<std::size_t>(Max_Atom_Images),
                  "the images of the box are bounded");
  }
  if (Scene_Cell) fuzz::require(Scene_Cell->a > 0 && std::isfinite(Scene_Cell->volume), "the cell is a cell");
  if (Scene_Box)
    fuzz::require(std::fabs(Scene_Box->xmin) <= 50 && std::fabs(Scene_Box->xmax) <= 50, "the box keeps within 50 cells");
  if (Mag_Model) {
    fuzz::require(Mag_Model->K_Vectors.size() <= 24, "at most 24 propagation vectors");
    fuzz::require(Mag_Model->Mag_Symm_Ops.size() <= 384, "at most 384 operators");
  }
  for (const auto& m : Scene_Magnetic_Atoms()) {
    fuzz::require(m.Moments.size() <= 24, "at most 24 moments an atom");
    for (const auto& t : m.Moments) fuzz::require(finite3(t.Rk) && finite3(t.Ik), "moments are finite");
  }
  for (const auto& n : Viewer_Notes())
    fuzz::require(n.starts_with("fuzz.kvs") || n.starts_with("atom ") || n.starts_with("... and"),
                  "a note names the file or the atom");
  // An asterisk is a number too large for its field, unless the file's own
  // texts (titles, labels) brought it in.
  const bool file_has_asterisk = fuzz::text_of(data, size).find('*') != std::string_view::npos;
  for (const auto& l : Scene_File_Lines(q)) {
    fuzz::require(l.size() <= 256, "a written line fits the reader");
    fuzz::require(l.find("NaN") == std::string::npos, "written numbers read");
    fuzz::require(file_has_asterisk || l.find('*') == std::string::npos, "written numbers fit their fields");
  }
  return 0;
}
