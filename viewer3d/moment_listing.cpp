/*
 * Writes the magnetic model and the moments of its atoms as text records. Magnetic_Moment_Records
 * builds the whole listing in memory, taking each term from Term_Moment and the modulus through
 * Moment_To_Cartesian; List_Magnetic_Moments then sends the records to a unit. The translations
 * are searched as Moment_Arrows does it, so the listing covers the same places as the drawing.
 */
#include "viewer3d/moment_listing.h"

#include <cmath>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "viewer3d/magnetic_model.h"
#include "viewer3d/moment_arrows.h"
#include "viewer3d/scene_frame.h"

namespace qv::viewer3d {

namespace {

int whole(float v) { return static_cast<int>(std::trunc(std::fmax(-1.0e6f, std::fmin(1.0e6f, v)))); }

// Cuts as well as pads: a text longer than n loses its end.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string f3(const Vec3& v, const char* fmt = "(3F9.3)") { return runtime::Format_Text(fmt, {v[0], v[1], v[2]}); }

}  // namespace

std::vector<std::string> Magnetic_Moment_Records() {
  std::vector<std::string> out;
  const auto& atoms = Scene_Magnetic_Atoms();
  if (atoms.empty()) {
    out.emplace_back("No moments found");
    return out;
  }
  if (Mag_Model) out.push_back(std::string(" Magnetic lattice type : ") + Mag_Model->Mag_Lattice);
  out.emplace_back(" ");
  if (Mag_Model) {
    out.emplace_back(" Magnetic k-vectors :");
    for (const Vec3& k : Mag_Model->K_Vectors) out.push_back(f3(k, "(3F8.3)"));
  }
  out.emplace_back(" ");
  if (Mag_Model && !Mag_Model->Mag_Symm_Ops.empty() && !Mag_Model->Mag_MSym_Ops.empty()) {
    out.emplace_back(" Symmetry operations :");
    for (std::size_t s = 0; s < Mag_Model->Mag_Symm_Ops.size(); ++s) {
      out.push_back("SYMM " + padded(Mag_Model->Mag_Symm_Ops[s], 80));
      for (int m = 0; m < Mag_Model->nset; ++m) {
        const auto& parts = Mag_Model->Mag_MSym_Ops[s];
        // An operator with fewer than nset parts gets blank records for the rest, so each operator
        // takes 1 + nset records.
        out.push_back(padded(static_cast<std::size_t>(m) < parts.size() ? parts[static_cast<std::size_t>(m)] : "", 80));
      }
    }
  }
  out.emplace_back(" ");
  if (!Scene_Box) Set_Default_Box();
  const auto& b = *Scene_Box;
  for (const auto& a : atoms) {
    out.push_back("Atom : " + std::string(a.Label.view()) + std::string(a.Species.view()));
    out.push_back(std::string(84, '-'));
    out.emplace_back(
        "        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
    for (int p = 0; p < static_cast<int>(a.Equiv_Positions.size()); ++p) {
      const Vec3& e = a.Equiv_Positions[static_cast<std::size_t>(p)];
      out.push_back(f3(e));
      for (int x = whole(b.xmin) - 1; x <= whole(b.xmax) + 1; ++x)
        for (int y = whole(b.ymin) - 1; y <= whole(b.ymax) + 1; ++y)
          for (int z = whole(b.zmin) - 1; z <= whole(b.zmax) + 1; ++z) {
            const Vec3 T{static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
            if (!In_Scene_Box({e[0] + T[0], e[1] + T[1], e[2] + T[2]})) continue;
            out.push_back(std::string(30, ' ') + padded(runtime::Format_Text("(A,I4,A,I4,A,I4,A)", {"(", x, ",", y, ",", z, ")"}), 80));
            // Summed from the listed terms in components along a, b, c, without the atom's display
            // Scale.
            Vec3 sum{0, 0, 0};
            for (int j = 0; j < static_cast<int>(a.Moments.size()); ++j) {
              const auto& m = a.Moments[static_cast<std::size_t>(j)];
              const Vec3 v = Term_Moment(a, j, p, T);
              for (std::size_t i = 0; i < 3; ++i) sum[i] += v[i];
              // 46 blanks and two I5 fields put the moment at column 57, where the rule and the
              // total below also start. The rule's 36 dashes span the total's four F9.3 fields.
              out.push_back(std::string(46, ' ') + runtime::Format_Text("(2I5)", {m.K_Index, m.MSym_Index}) + f3(v));
            }
            out.push_back(std::string(56, ' ') + std::string(36, '-'));
            // The modulus has to be taken after the Cartesian step, as the axes may be oblique:
            // with 120 degrees between a and b, (1, 1, 0) has modulus 1, not 1.414.
            const float mtot = Vector_Norm(Moment_To_Cartesian(sum));
            out.push_back(std::string(56, ' ') + runtime::Format_Text("(4F9.3)", {sum[0], sum[1], sum[2], mtot}));
          }
    }
  }
  return out;
}

int List_Magnetic_Moments(int unit) {
  for (const std::string& r : Magnetic_Moment_Records()) {
    const int s = runtime::Write_Record(unit, r);
    // Stops at the first failure; records written before it stay in the unit.
    if (s != runtime::Io_Ok) return s;
  }
  return runtime::Io_Ok;
}

}  // namespace qv::viewer3d
