/*
 * Turns atom lists into summary values and builds the list of a super-cell from the arrays of one
 * cell. The formula and the density weight each atom by occupancy times m and only read their
 * list. The replication also writes shared state: it rebuilds the operator table of the run data
 * along with the new list, so the table's earlier contents are lost.
 */
#include "pdf/pdf_engine/atom_utilities.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "library/structure/chem_tables.h"
#include "platform/runtime/edit_format.h"

namespace qv::pdf_engine {

void Build_Formula_String(const atoms::Atom_Site_List_Type& atoms, int m, std::string& formula) {
  // The stated count may exceed the records held, so the smaller of the two bounds the loop.
  const int n = std::min(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
  std::vector<std::string> symbols;
  std::vector<float> sums;
  for (int i = 0; i < n; ++i) {
    const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const std::string sym(a.Chem_Symbol.view());
    const float w = a.Occ * static_cast<float>(m);
    const auto at = std::find(symbols.begin(), symbols.end(), sym);
    if (at == symbols.end()) {
      symbols.push_back(sym);
      sums.push_back(w);
    } else {
      sums[static_cast<std::size_t>(at - symbols.begin())] += w;
    }
  }
  formula.clear();
  for (std::size_t g = 0; g < symbols.size(); ++g) {
    std::string field = runtime::Format_Text("(f10.3)", {sums[g]});
    field.erase(0, field.find_first_not_of(' '));
    std::string sym = symbols[g];
    // If the symbol is all blanks, the search returns npos and npos + 1 wraps to 0, so the text is
    // emptied without a special case.
    sym.erase(sym.find_last_not_of(' ') + 1);
    sym.erase(0, sym.find_first_not_of(' '));
    formula += sym;
    formula += field.substr(0, field.find_last_not_of(' ') + 1);
  }
}

void Atom_List_Density(const atoms::Atom_Site_List_Type& atoms, int m, float volume, float& numdens, float& density) {
  numdens = 0;
  density = 0;
  const int n = std::min(atoms.N_Atoms, static_cast<int>(atoms.Atoms.size()));
  // Written as a negated comparison so that a NaN volume is turned away too.
  if (n < 1 || !(volume > 0.0f)) return;
  float sw = 0, swa = 0;
  for (int i = 0; i < n; ++i) {
    const auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
    const float w = a.Occ * static_cast<float>(m);
    sw += w;
    swa += w * chem_tables::Find_Atomic_Weight(a.Chem_Symbol.view());
  }
  // 1.66058 takes atomic mass units per cubic angstrom to g/cm^3.
  density = 1.66058f * swa / volume;
  numdens = sw / volume;
}

int Replicate_Supercell_Atoms(int phase, const Cell_Atom_Arrays& cell, int n, const pdf_run_data::PDF_Phase_Type& ph,
                              atoms::Atom_Site_List_Type& out) {
  out = {};
  const int na = ph.supcel[0], nb = ph.supcel[1], nc = ph.supcel[2];
  // A negative n is raised to 0 first, since converted directly it would become a huge unsigned
  // size.
  const auto fits = [n](std::size_t size) { return size >= static_cast<std::size_t>(std::max(n, 0)); };
  if (n < 1 || na < 1 || nb < 1 || nc < 1 || !fits(cell.label.size()) || !fits(cell.symbol.size()) ||
      !fits(cell.species.size()) || !fits(cell.thermal.size()) || !fits(cell.occ.size()) || !fits(cell.biso.size()) ||
      !fits(cell.x.size()) || !fits(cell.u.size()) || !fits(cell.tag.size()))
    return 0;
  // Widened before multiplying, so that the product can be compared with the limit before it is
  // narrowed to int.
  const long long total = static_cast<long long>(n) * na * nb * nc;
  if (total > 100000000LL) return 0;
  atoms::Allocate_Atom_List(static_cast<int>(total), out);
  auto& run = pdf_run_data::Pdf_Run_Data;
  auto& tags = run.op_index;
  tags.rows = static_cast<int>(total);
  // Wide enough for column `phase` even when it lies beyond the phases of the run.
  tags.cols = std::max({run.nphase, phase, 1});
  tags.v.assign(static_cast<std::size_t>(tags.rows) * static_cast<std::size_t>(tags.cols), 0);
  int count = 0;
  for (int i = 0; i < na; ++i)
    for (int j = 0; j < nb; ++j)
      for (int k = 0; k < nc; ++k)
        for (int v = 0; v < n; ++v) {
          atoms::Atom_Site_Type& a = out.Atoms[static_cast<std::size_t>(count)];
          // Raised before use because the table's rows count from 1 while the atoms count from 0.
          ++count;
          const auto uv = static_cast<std::size_t>(v);
          std::string base = cell.label[uv];
          base.erase(base.find_last_not_of(' ') + 1);
          // 13 characters, the underscore and three two-digit indices make 20. Zn1 in cell 1, 0, 2
          // becomes Zn1_010002.
          if (base.size() > 13) base.resize(13);
          a.Label = runtime::Format_Text("(a,3i2.2)", {base + "_", i, j, k});
          a.Chem_Symbol = cell.symbol[uv];
          a.Species = cell.species[uv];
          a.Thermal_Type = cell.thermal[uv];
          // Fractions of the super-cell: with na = 2, x = 0.25 in cell i = 1 becomes 1.25 / 2 =
          // 0.625.
          a.X = {(static_cast<float>(i) + cell.x[uv][0]) / static_cast<float>(na),
                 (static_cast<float>(j) + cell.x[uv][1]) / static_cast<float>(nb),
                 (static_cast<float>(k) + cell.x[uv][2]) / static_cast<float>(nc)};
          a.Biso = cell.biso[uv];
          for (int c = 0; c < 6; ++c) a.U[static_cast<std::size_t>(c)] = cell.u[uv][static_cast<std::size_t>(c)];
          a.Occ = cell.occ[uv];
          a.Mult = 1;
          if (phase >= 1) tags(count, phase) = cell.tag[uv];
        }
  out.N_Atoms = count;
  return count;
}

}  // namespace qv::pdf_engine
