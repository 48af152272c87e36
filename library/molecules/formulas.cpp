/*
 * Turns the atoms of a list, a crystal or a single molecule into an empirical formula and a
 * weight. Each entry point only gathers two-character symbols; formula_of then counts them by
 * element row and writes the text in row order. The element table is shared state that is set up
 * and freed within one call, so pointers to its rows must not outlive that call.
 */
#include "library/molecules/formulas.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/structure/chem_tables.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::molecules {

namespace {

constexpr int N_Elements = 108;

// Counts the two-character symbols given and writes the formula.
void formula_of(const std::vector<std::array<char, 2>>& symbols, runtime::Text_Ref formula, float* weight) {
  // Both results are cleared before the early return, so an empty input still leaves defined
  // values.
  formula.blank();
  if (weight) *weight = 0.0f;
  if (symbols.empty()) return;
  chem_tables::Set_Element_Table();
  // Indexed directly by element row; entry 0 stays unused.
  std::array<int, N_Elements + 1> count{};
  for (const auto& s : symbols) {
    // The blank of a one-letter symbol is part of the key: "c " becomes "C " and is compared over
    // both characters.
    const std::string key = text::Upper_Case(std::string_view(s.data(), 2));
    for (int z = 1; z <= N_Elements; ++z) {
      const chem_tables::Element_Data_Type* e = chem_tables::Element_Table.row(z);
      if (e && e->Symbol.view() == key) {
        ++count[static_cast<std::size_t>(z)];
        break;
      }
    }
  }
  float total = 0.0f;
  for (int z = 1; z <= N_Elements; ++z) {
    const int c = count[static_cast<std::size_t>(z)];
    if (c <= 0) continue;
    // Needs no null test: a count above zero means the first loop found this row.
    const chem_tables::Element_Data_Type* e = chem_tables::Element_Table.row(z);
    std::string symbol(e->Symbol.view());
    // "CL" becomes "Cl"; the blank of "C " is unaffected and is trimmed off below.
    symbol[1] = text::Lower_Case(symbol.substr(1, 1))[0];
    std::string text(formula.trimmed());
    text += runtime::Trim_Right(symbol);
    // The count 12 is written as "   12" and shifted to "12   "; the blanks left behind it go when
    // the next element starts from formula.trimmed(). So "H12" is followed directly by "C6".
    std::string n = runtime::Adjust_Left(runtime::Format_Text("(i5)", {c}));
    text += n;
    formula.assign(text);
    // Summed apart from the text, so elements cut off by a short formula still count in the
    // weight.
    total = total + static_cast<float>(c) * e->Atomic_Weight;
  }
  chem_tables::Free_Element_Table();
  if (weight) *weight = total;
}

// Pads a shorter text with blanks and drops what follows the second character.
std::array<char, 2> pair_of(std::string_view s) {
  std::array<char, 2> p{' ', ' '};
  for (std::size_t k = 0; k < 2 && k < s.size(); ++k) p[k] = s[k];
  return p;
}

}  // namespace

void Calc_Formula_Atoms(const atoms::Atom_Site_List_Type& atoms, runtime::Text_Ref formula, float* weight) {
  std::vector<std::array<char, 2>> symbols;
  const int n = atoms::atom_count(atoms);
  for (int i = 1; i <= n; ++i) symbols.push_back(pair_of(atom(atoms.Atoms, i).Chem_Symbol.view()));
  formula_of(symbols, formula, weight);
}

void Calc_Formula_Crystal(const Molecular_Crystal_Record_Type& crystal, runtime::Text_Ref formula, float* weight) {
  // The smaller of stored count and array size bounds the loops, so a count larger than its array
  // can't lead past the end.
  const int nf = std::min(crystal.N_Free_Atoms, static_cast<int>(crystal.Free_Atoms.size()));
  const int nm = std::min(crystal.N_Molecules, static_cast<int>(crystal.Molecules.size()));
  if (nf <= 0 && nm <= 0) {
    formula.blank();
    if (weight) *weight = 0.0f;
    return;
  }
  std::vector<std::array<char, 2>> symbols;
  for (int i = 1; i <= nf; ++i) symbols.push_back(pair_of(atom(crystal.Free_Atoms, i).Chem_Symbol.view()));
  for (int m = 1; m <= nm; ++m) {
    const Molecule_Record_Type& mol = atom(crystal.Molecules, m);
    const int n = std::min(mol.N_Atoms, static_cast<int>(mol.Atom_Type.size()));
    for (int i = 1; i <= n; ++i) symbols.push_back(pair_of(atom(mol.Atom_Type, i).view()));
  }
  // A crystal whose molecules hold no atom still sets up and frees the table.
  if (symbols.empty()) {
    formula.blank();
    if (weight) *weight = 0.0f;
    chem_tables::Set_Element_Table();
    chem_tables::Free_Element_Table();
    return;
  }
  formula_of(symbols, formula, weight);
}

void Calc_Formula_Molecule(const Molecule_Record_Type& mol, runtime::Text_Ref formula, float* weight) {
  std::vector<std::array<char, 2>> symbols;
  // The same bound as for a crystal's molecules; a negative N_Atoms simply gives no symbols.
  const int n = std::min(mol.N_Atoms, static_cast<int>(mol.Atom_Type.size()));
  for (int i = 1; i <= n; ++i) {
    runtime::Fixed_Text<2> s;
    chem_tables::Extract_Chem_Symbol(atom(mol.Atom_Type, i).view(), s.ref());
    symbols.push_back(pair_of(s.view()));
  }
  formula_of(symbols, formula, weight);
}

}  // namespace qv::molecules
