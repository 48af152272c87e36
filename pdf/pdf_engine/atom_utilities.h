// Small atom-list services of the engine, which the PDF program itself does
// not call: the chemical formula of a list, its density and number density,
// and the atoms of a super-cell replicated from the arrays of one cell.
// Uses: the atom records and their allocation, the element table, the run
// data's phase record and operator table, the edit-format layer.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/atoms/atom_records.h"
#include "pdf/pdf_run_data/run_data.h"

namespace qv::pdf_engine {

// The sums of occupancy * m per chemical symbol (exact comparison, in the
// order of first occurrence), each written F10.3 and left-adjusted after its
// symbol: "Fe4.000O6.000". An empty list gives an empty text.
void Build_Formula_String(const atoms::Atom_Site_List_Type& atoms, int m, std::string& formula);

// numdens = sum w / V and density = 1.66058 sum w A / V (g/cm^3) with
// w = occupancy * m and A the atomic weight of the symbol (0 when the
// element table has none); 0 and 0 for an empty list or a volume that is
// not positive.
void Atom_List_Density(const atoms::Atom_Site_List_Type& atoms, int m, float volume, float& numdens, float& density);

// The cell atoms of one cell, as parallel arrays.
struct Cell_Atom_Arrays {
  std::vector<std::string> label, symbol, species, thermal;
  std::vector<float> occ, biso;
  std::vector<std::array<float, 3>> x;
  std::vector<std::array<float, 6>> u;
  std::vector<int> tag;
};

// Replaces `out` by the n atoms of the cell repeated over the super-cell
// na x nb x nc of the phase record (cells outermost, i then j then k):
// positions (i + x) / na ..., labels trim(label) // "_" and the cell indices
// as (3i2.2) ("**" from 100 on), the label cut to 13 characters so that the
// suffix fits; multiplicity 1. Run data op_index is rebuilt with the
// super-cell's atoms and the phases, and takes each new atom's tag in
// column `phase`. Returns the atom count. Arrays shorter than n, or
// multipliers below 1, give an empty list.
int Replicate_Supercell_Atoms(int phase, const Cell_Atom_Arrays& cell, int n, const pdf_run_data::PDF_Phase_Type& ph,
                              atoms::Atom_Site_List_Type& out);

}  // namespace qv::pdf_engine
