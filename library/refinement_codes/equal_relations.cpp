#include "library/refinement_codes/equal_relations.h"

#include <array>
#include <string>

#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_lines.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

namespace {

constexpr int Index_B11 = 6, Index_Bns = 12, First_Molecule_Index = 13;


// The first atom whose label equals the whole text after the first "_" of
// the word (both upper-cased, blank-padded); 0 when none.
int atom_of(std::string_view word, const atoms::Atom_Site_List_Type& atoms) {
  const std::size_t u = word.find('_');
  const std::string want = text::Upper_Case(word.substr(u + 1));
  const int n = atoms::atom_count(atoms);
  for (int i = 1; i <= n; ++i)
    if (runtime::Text_Equal(text::Upper_Case(atoms.Atoms[static_cast<std::size_t>(i - 1)].Label.view()), want))
      return i;
  return 0;
}

// The code-name index of the word's text up to and including its first "_".
int index_of(std::string_view word) { return find_code_name(word.substr(0, word.find('_') + 1)); }

// The word as one number: true when it reads as exactly one.
bool one_number(std::string_view word, float& value) {
  std::array<float, 5> values{};
  std::array<int, 5> ivalues{};
  int n = 0;
  text::GETNUM(word, values, ivalues, n);
  value = values[0];
  return n == 1;
}

// The child field takes the father field's code with the factor; a child
// parameter of its own is freed first (which may lower the father's code).
void tie(Atom_Field child, atoms::Atom_Site_List_Type& atoms, int father_atom, int father_index, float factor) {
  auto father_code = [&] {
    return atom_field(atoms.Atoms[static_cast<std::size_t>(father_atom - 1)], father_index).code;
  };
  const int c0 = child.code;
  if (c0 != father_code()) {
    if (c0 > 0) Remove_Atom_Code(c0, atoms);
    child.code = father_code();
  }
  child.multiplier = factor;
}

}  // namespace

void Equal_Atom_Codes(std::string_view line, atoms::Atom_Site_List_Type& atoms) {
  Reset_Refcodes_Error();
  Equal_Words words;
  int nw = 0;
  if (!Split_Equal_Words(line, words, nw)) return;

  const std::string_view w = words[0].trimmed();
  if (w.find('_') == std::string_view::npos) {
    set_refcodes_error("The name ", w, " does not fit any known code-name of Talvex ");
    return;
  }
  const int father = atom_of(w, atoms);
  if (father == 0) {
    set_refcodes_error(" Atom label not found for ", line);
    return;
  }
  const int j = index_of(w);
  if (j == 0) {
    set_refcodes_error("Code-name not found for parameter name: ", w);
    return;
  }
  if (j >= First_Molecule_Index) {
    set_refcodes_error("Incompatible Code-name for parameter name: ", w);
    return;
  }
  atoms::Atom_Site_Type& fa = atoms.Atoms[static_cast<std::size_t>(father - 1)];
  // A "Bns_" father names no single parameter: the multiplier of its first
  // coefficient and no code.
  const int h = j == Index_Bns ? 0 : atom_field(fa, j).code;
  const float m = j == Index_Bns ? fa.U_Mult[0] : atom_field(fa, j).multiplier;
  if (h == 0) {
    set_refcodes_error("No refinable parameter was selected for ", w);
    return;
  }

  for (int k = 2; k <= nw;) {
    const std::string_view c = words[static_cast<std::size_t>(k - 1)].trimmed();
    if (c.find('_') == std::string_view::npos) {
      set_refcodes_error("No Talvex code-name was found for ", c);
      return;
    }
    const int child = atom_of(c, atoms);
    if (child == 0) {
      set_refcodes_error(" Atom label not found for ", c);
      return;
    }
    const int ci = index_of(c);
    if (ci == 0) {
      set_refcodes_error("Code-name not found for ", c);
      return;
    }
    float factor = m;
    if (float v = 0.0f; k < nw && one_number(words[static_cast<std::size_t>(k)].view(), v)) {
      factor = v;
      k += 2;
    } else {
      k += 1;
    }
    if (ci >= First_Molecule_Index) {
      set_refcodes_error("Incompatible Code-name for parameter name: ", c);
      return;
    }
    atoms::Atom_Site_Type& ca = atoms.Atoms[static_cast<std::size_t>(child - 1)];
    if (ci == Index_Bns) {
      for (int l = 0; l < 6; ++l) tie(atom_field(ca, Index_B11 + l), atoms, father, Index_B11 + l, factor);
      Num_Constraint_Relations += 6;
    } else {
      tie(atom_field(ca, ci), atoms, father, j, factor);
      Num_Constraint_Relations += 1;
    }
  }
}

}  // namespace qv::refinement_codes
