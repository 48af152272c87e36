/*
 * Builds a SHELX instruction file as a list of lines in memory and passes the whole list to
 * write_file_lines in one call. The order of the pushes is the order of the file: cell, lattice
 * and symmetry, then the element totals, then the job block chosen by mode. One pass over the
 * atoms gathers the element table and each atom's SFAC number, and the mode 2 atom lines depend on
 * that pass. A group with its inversion centre off the origin ends early with a short file and
 * false.
 */
#include "library/structure_files/shx_template.h"

#include <cmath>
#include <string>
#include <vector>

#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/writer_support.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::structure_files {

namespace {

int lattice_size(char letter) {
  switch (letter) {
    case 'I': return 2;
    case 'R': return 3;
    case 'F': return 4;
    case 'A': return 5;
    case 'B': return 6;
    case 'C': return 7;
    default: return 1;
  }
}

// A total within 1.0e-4 of a whole number is printed as an integer, which hides float rounding in
// the occupancies: 8.00003 gives "8", while 2.5 gives "2.500".
std::string count_text(double v) {
  if (std::fabs(v - std::round(v)) < 1.0e-4) return runtime::Format_Text("(i0)", {static_cast<int>(std::lround(v))});
  return runtime::Format_Text("(f0.3)", {v});
}

}  // namespace

bool Write_SHX_Template(std::string_view file, int mode, std::string_view title, float wavelength, int z,
                        const cell::Cell_Type& cell, const symmetry::SpaceGroup_Type& group,
                        const atoms::Atom_Site_List_Type& atoms) {
  std::vector<std::string> out;
  out.push_back("TITL " + std::string(runtime::Trim_Right(title)));
  out.push_back(runtime::Format_Text("(a,f8.5,3f9.4,3f8.3)", {"CELL ", wavelength, cell.Lengths[0], cell.Lengths[1],
                                                               cell.Lengths[2], cell.Angles[0], cell.Angles[1],
                                                               cell.Angles[2]}));
  out.push_back(runtime::Format_Text("(a,i3,a,3f8.4,3f7.3)",
                                     {"ZERR ", z, "     ", cell.Length_Std[0], cell.Length_Std[1], cell.Length_Std[2],
                                      cell.Angle_Std[0], cell.Angle_Std[1], cell.Angle_Std[2]}));
  if (group.Centrosymmetry == 0) {
    out.emplace_back(" ERROR: Origin not at -1 ");
    // The message is set only after a successful write, so that it does not replace the one that
    // reports a failed write. The result is false either way.
    if (detail::write_file_lines("Write_SHX_Template", file, out))
      lib::Set_Error(Structure_Files_Error_State,
                     "Write_SHX_Template: " + std::string(runtime::Trim_Right(file)) +
                         ": the inversion centre is not at the origin, which LATT cannot express");
    return false;
  }
  // Code 0 has already returned, so 1 is the one code that gives a minus: an acentric F lattice
  // becomes "LATT -4", a centric one "LATT  4".
  const int sign = group.Centrosymmetry == 1 ? -1 : 1;
  out.push_back(runtime::Format_Text("(a,i2)", {"LATT ", sign * lattice_size(group.Bravais_Letter(1))}));
  // The smaller of the two counts keeps the index k - 1 inside Op_Texts. The loop starts at 2
  // because SHELX takes x,y,z as given.
  const int n_red = std::min<int>(group.Num_Reduced_Ops, static_cast<int>(group.Op_Texts.size()));
  for (int k = 2; k <= n_red; ++k)
    out.push_back("SYMM " + text::Upper_Case(group.Op_Texts[static_cast<std::size_t>(k - 1)].view()));

  // Scattering factors: the distinct chemical symbols in atom order, and the
  // atoms of each in the cell (occupancy M per atom, the library's convention).
  std::vector<std::string> symbols;
  std::vector<double> unit;
  const int n = atoms::atom_count(atoms);
  std::vector<int> sfac(static_cast<std::size_t>(n), 0);
  const double big_m = group.Multiplicity > 0 ? group.Multiplicity : 1;
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const std::string sym(runtime::Trim_Right(runtime::Adjust_Left(a.Chem_Symbol.view())));
    if (sym.empty()) continue;
    // The search ignores case and the first spelling met is kept, so "FE" after "Fe" joins the
    // same entry.
    std::size_t k = 0;
    while (k < symbols.size() && text::Upper_Case(symbols[k]) != text::Upper_Case(sym)) ++k;
    if (k == symbols.size()) {
      symbols.push_back(sym);
      unit.push_back(0.0);
    }
    // SFAC numbers count from 1; an atom with a blank symbol was passed over above and keeps 0.
    sfac[static_cast<std::size_t>(i)] = static_cast<int>(k) + 1;
    // With a multiplicity of 8, an atom of occupancy 0.5 adds 4 to its element.
    unit[k] += static_cast<double>(a.Occ) * big_m;
  }
  std::string sfac_line = "SFAC ", unit_line = "UNIT ";
  for (std::size_t k = 0; k < symbols.size(); ++k) {
    sfac_line += (k ? " " : "") + symbols[k];
    unit_line += (k ? " " : "") + count_text(unit[k]);
  }
  out.push_back(sfac_line);
  out.push_back(unit_line);

  switch (mode) {
    case 0: out.emplace_back("PATT "); break;
    case 1: out.emplace_back("TREF "); break;
    case 2:
      for (const char* l : {"L.S. 10", "FVAR 1.0", "WGHT 0.2", "FMAP 2"}) out.emplace_back(l);
      for (int i = 0; i < n; ++i) {
        const atoms::Atom_Site_Type& a = atoms.Atoms[static_cast<std::size_t>(i)];
        // SHELX reads a value with 10 added as held fixed in the refinement, so occupancy 0.5 is
        // written as 10.50000.
        out.push_back(runtime::Format_Text("(a4,i3,4f11.5)", {a.Label, sfac[static_cast<std::size_t>(i)], a.X[0], a.X[1],
                                                              a.X[2], a.Occ + 10.0f}));
      }
      break;
    default: break;
  }
  out.emplace_back("HKLF 4");
  out.emplace_back("END ");
  return detail::write_file_lines("Write_SHX_Template", file, out);
}

}  // namespace qv::structure_files
