// What the phase tests share: one-pattern and three-pattern jobs ending in
// the given phase blocks, the phase lines of a small phase, and the writer's
// lines of one phase.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "refinement/control_file/phase_blocks.h"
#include "refinement/control_file/tests/pcr_support.h"
#include "refinement/control_file/writer_lines.h"

namespace qv::control_file::testing {

// A one-pattern job in the single-pattern layout with `nph` phases given by `phases`.
inline std::string phase_job(const std::string& phases, int nph = 1) {
  const std::string job = " 0 7 " + std::to_string(nph) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0";
  return single_job(job, polynomial_block + phases);
}

// A three-pattern job (data files a.dat, b.dat, c.dat, made here) with `phases`.
inline std::string three_pattern_job(const std::string& phases, int nph = 1) {
  for (const char* f : {"a.dat", "b.dat", "c.dat"}) write_file(f, "10 0.02 150\n");
  std::string s = "Three patterns\nNPATT 3 1 1 1\nW_PAT 1 1 1\n";
  s += " " + std::to_string(nph) + " 0 0 0 0 0 0\n";
  for (int p = 0; p < 3; ++p) s += " 0 7 0 0 0 0 0 0 0 0 0 0 0 0\n";
  s += "a.dat\nb.dat\nc.dat\n 0 1 0 0 0 0\n";
  for (int p = 0; p < 3; ++p) s += " 0 0 1 0 0 0 1 0 0 0 0\n";
  for (int p = 0; p < 3; ++p) s += " 1.54056 1.54439 0.5 40 8 0.91 0 30 0 0\n";
  s += " 5 0.1 1 1 1 1\n";
  for (int p = 0; p < 3; ++p) s += " 10 0.02 150 0 0\n";
  s += "0\n";
  for (int p = 0; p < 3; ++p) s += " 0 0 0 0 0 0 0 0 0\n 100 0 0 0 0 0\n 0 0 0 0 0 0\n";
  return s + phases;
}

// The lines of a phase (Npr 7, no shifts, no size or strain lines) for one
// constant-wavelength pattern: scale, profile, cell and orientation lines.
inline const std::string pattern_block =
    " 1.0 0 0 0 0 0 0\n 0 0 0 0 0 0\n 0.01 -0.01 0.01 0 0 0 0 0\n 0 0 0 0 0 0 0\n"
    " 5 5 5 90 90 90\n 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n 0 0 0 0 0 0 0 0\n";

// The phase lines of the single layout for a phase of `nat` atoms, type
// `jbt` and symmetry input `isy`, followed by `rest` (the space-group line
// and what follows it).
inline std::string phase_lines(int nat, int jbt, int isy, const std::string& rest, int more = 0,
                               const std::string& more_line = "") {
  std::string s = " " + std::to_string(nat) + " 0 0 0.0 0.0 1.0 " + std::to_string(jbt) + " 0 " + std::to_string(isy) +
                  " 0 0 0.0 0 0 " + std::to_string(more) + "\n";
  if (more != 0) s += more_line + "\n";
  return s + rest + pattern_block;
}

// The lines Write_Phase_Header and Write_Atom_Block give for phase n.
inline std::vector<std::string> written_phase(int n) {
  Control_File_Lines out;
  Write_Phase_Header(out, n);
  Write_Atom_Block(out, n);
  return out.records;
}

// True when some line, trailing blanks removed, is `line`.
inline bool has_line(const std::vector<std::string>& lines, std::string_view line) {
  for (const auto& l : lines)
    if (runtime::Trim_Right(l) == line) return true;
  return false;
}

}  // namespace qv::control_file::testing
