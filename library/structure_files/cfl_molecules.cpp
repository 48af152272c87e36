/*
 * Fills the molecules of a crystal from one phase of a keyword file. A first pass over the phase's
 * lines counts the molecule blocks and sizes the array; a second walks the same lines with one
 * cursor, shared by the block reader and the search for a frame line. The molecule and geometry
 * modules report failures in their own error states, which are copied with file name and line
 * number into this module's state. After such a failure the array is cut to the molecules whose
 * blocks were read.
 */
#include "library/structure_files/cfl_molecules.h"

#include <algorithm>
#include <array>
#include <string>

#include "library/geometry/geometry_error.h"
#include "library/geometry/rotations.h"
#include "library/molecules/molecule_readers.h"
#include "library/molecules/orientation.h"
#include "library/structure_files/cfl_structure.h"
#include "library/structure_files/cfl_window.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

std::string number(int n) { return runtime::Format_Text("(i0)", {n}); }

// A name longer than 50 characters keeps its last 47 behind "...", so the end of a path survives:
// one of 60 characters becomes "..." plus the part from index 13. With an empty name the message
// starts at "line".
void fail_at(std::string_view file, int line, std::string_view message) {
  std::string name(runtime::Trim_Right(file));
  if (name.size() > 50) name = "..." + name.substr(name.size() - 47);
  lib::Set_Error(Structure_Files_Error_State, (name.empty() ? std::string() : name + ": ") + "line " + number(line) +
                                                  ": " + std::string(runtime::Trim_Right(message)));
}

bool opens_molecule(std::string_view line) { return detail::begins_with(line, "MOLE"); }

}  // namespace

void Read_CFL_Molecules(text::Line_Array lines, int n_lines, molecules::Molecular_Crystal_Record_Type& crystal,
                        std::optional<int> phase, std::string_view file) {
  const int n = std::clamp(n_lines, 0, lines.size());
  const int p = phase.value_or(1);
  if (p < 1 || p > Max_Phases) {
    lib::Set_Error(Structure_Files_Error_State,
                   " Phase number " + number(p) + " is outside 1 to " + number(Max_Phases));
    return;
  }
  const std::array<int, Max_Phases + 1> start = detail::phase_starts(lines, n);
  const int first = start[static_cast<std::size_t>(p - 1)];
  // If another phase follows, this is the line that opens it. It begins with PHASE_, so it cannot
  // be counted as a molecule.
  const int last = std::min(start[static_cast<std::size_t>(p)], n);

  int count = 0;
  for (int i = first; i <= last; ++i)
    if (opens_molecule(lines(i))) ++count;
  if (count == 0) return;

  for (molecules::Molecule_Record_Type& m : crystal.Molecules) molecules::Reset_Molecule(m);
  crystal.Molecules.assign(static_cast<std::size_t>(count), {});
  crystal.N_Molecules = count;

  int cursor = first;
  for (int m = 1; m <= count; ++m) {
    molecules::Molecule_Record_Type& mol = molecules::atom(crystal.Molecules, m);
    molecules::Load_Molecule_From_Lines(lines, cursor, last, mol);
    if (molecules::Molecules_Error_State.flag) {
      // The cursor can stand past the window here, so the reported line is held to the last one.
      fail_at(file, std::min(cursor, last), molecules::Molecules_Error_State.message.view());
      // Molecule m is dropped because its own block failed. The frame failures below keep it,
      // since its block was already read.
      crystal.N_Molecules = m - 1;
      crystal.Molecules.resize(static_cast<std::size_t>(m - 1));
      return;
    }
    // The optional frame line before the next block.
    for (; cursor <= last; ++cursor) {
      const std::string line = runtime::Adjust_Left(lines(cursor));
      // The cursor stays on the opening line, where the next Load_Molecule_From_Lines has to
      // begin.
      if (opens_molecule(line)) break;
      if (!detail::begins_with(line, "XYZ_FRAME")) continue;
      std::array<float, 10> r{};
      std::array<int, 10> iv{};
      int got = 0;
      // The nine characters of the keyword are cut off before the numbers are read. A tenth number
      // has room but is not used.
      text::GETNUM(line.size() > 9 ? std::string_view(line).substr(9) : std::string_view(),
                   lib::Vector_View<float>(r), lib::Vector_View<int>(iv), got);
      if (got < 9) {
        fail_at(file, cursor, "field XYZ_FRAME: nine numbers expected");
        crystal.N_Molecules = m;
        crystal.Molecules.resize(static_cast<std::size_t>(m));
        return;
      }
      const molecules::Vector3 p1{r[0], r[1], r[2]}, p2{r[3], r[4], r[5]}, p3{r[6], r[7], r[8]};
      float phi = 0.0f, theta = 0.0f, chi = 0.0f;
      // Cleared first so that a failure left from an earlier call is not taken for one of these
      // three points.
      lib::Clear_Error(geometry::Geometry_Error_State);
      geometry::get_euler_from_fract(p1, p2, p3, crystal.Crystal_Cell.Cr_Orth_cel, phi, theta, chi, nullptr, "D");
      if (geometry::Geometry_Error_State.flag) {
        fail_at(file, cursor, "field XYZ_FRAME:" + std::string(geometry::Geometry_Error_State.message.trimmed()));
        crystal.N_Molecules = m;
        crystal.Molecules.resize(static_cast<std::size_t>(m));
        return;
      }
      mol.Centre = p3;
      mol.Angles = {phi, theta, chi};
      molecules::Get_Orientation_Matrix(mol.Angles_Type.view(), phi, theta, chi, mol.Euler_Matrix);
      mol.Placed_In_Crystal = true;
      mol.Has_Euler_Matrix = true;
      // Steps past the frame line, so that the next block is read from the line after it.
      ++cursor;
      break;
    }
  }
}

}  // namespace qv::structure_files
