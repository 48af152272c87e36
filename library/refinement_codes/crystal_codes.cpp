/*
 * Turns FIX, VARY and EQUAL instructions into parameter codes on the fields of a molecular
 * crystal. A line is cut into directive pieces, a piece into items, and each item reaches
 * Fill_Molecular_Crystal_Codes, which finds the atom or molecules meant and frees or fixes their
 * fields. Atoms go by one crystal number: the free atoms first, then the atoms of each molecule in
 * turn. A code is a position in the shared refinable vector, so Remove_Molecular_Crystal_Code
 * renumbers the whole crystal when an entry goes. Failures travel through the module's error
 * state.
 */
#include "library/refinement_codes/crystal_codes.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <vector>

#include "library/refinement_codes/atom_code_lines.h"
#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_lines.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/molecule_fields.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

namespace {

using namespace detail;
using molecules::Molecular_Crystal_Record_Type;

constexpr int Max_Words = 30;
// A selection is one int: a positive value is a molecule number, and these two values stand for
// the cases without one.
constexpr int Every_Molecule = 0, Free_Atoms_Only = -1;

using Word = runtime::Fixed_Text<20>;

int free_count(const Molecular_Crystal_Record_Type& x) {
  return std::clamp(x.N_Free_Atoms, 0, static_cast<int>(x.Free_Atoms.size()));
}

int molecule_count(const Molecular_Crystal_Record_Type& x) {
  return std::clamp(x.N_Molecules, 0, static_cast<int>(x.Molecules.size()));
}

Molecule_Record_Type& molecule_of(Molecular_Crystal_Record_Type& x, int m) { return x.Molecules[at(m)]; }

// The crystal atom number of atom j of molecule m.
int crystal_number(Molecular_Crystal_Record_Type& x, int m, int j) {
  // With 4 free atoms and molecules of 10 and 6 atoms, atom 3 of molecule 2 is 4 + 10 + 3 = 17.
  int n = free_count(x);
  for (int i = 1; i < m; ++i) n += molecule_atom_count(molecule_of(x, i));
  return n + j;
}

// Where a crystal atom number points: a free atom, atom j of molecule m, or nothing.
struct Located {
  atoms::Atom_Site_Type* free = nullptr;
  int molecule = 0;
  int j = 0;
};

// Undoes crystal_number: in the same crystal, number 17 leaves 13 after the free atoms and 3 after
// molecule 1, hence atom 3 of molecule 2. The number must be at least 1, because it indexes the
// free atoms directly. Past the last atom the result keeps its null pointer and molecule 0.
Located locate(Molecular_Crystal_Record_Type& x, int number) {
  Located l;
  const int nf = free_count(x);
  if (number <= nf) {
    l.free = &x.Free_Atoms[at(number)];
    return l;
  }
  int rest = number - nf;
  const int nm = molecule_count(x);
  for (int m = 1; m <= nm; ++m) {
    const int n = molecule_atom_count(molecule_of(x, m));
    if (rest <= n) {
      l.molecule = m;
      l.j = rest;
      return l;
    }
    rest -= n;
  }
  return l;
}

// The molecules a centre or orientation step acts on.
struct Chosen {
  // The default range is empty, so loops from first to last do nothing for a selection without a
  // molecule.
  int first = 1, last = 0;
};

Chosen chosen(const Molecular_Crystal_Record_Type& x, int selected) {
  if (selected == Every_Molecule) return {1, molecule_count(x)};
  if (selected >= 1 && selected <= molecule_count(x)) return {selected, selected};
  return {};
}

void option_not_defined() { set_refcodes_error("Option Not defined"); }

void fix_code(Molecular_Crystal_Record_Type& x, int& code) {
  if (code != 0) Remove_Molecular_Crystal_Code(code, x);
}

// Directive_All passes this test and is_molecule_step as well, so one item with it reaches both
// the atom and the molecules.
bool is_atom_step(int directive, int index) {
  if (directive >= Directive_Xyz && directive <= Directive_All) return true;
  return directive == No_Directive && index >= 1 && index <= Index_Bns;
}

bool is_molecule_step(int directive, int index) {
  if (directive == Directive_All || directive == Directive_Cent || directive == Directive_Orie) return true;
  return directive == No_Directive && index >= Index_Xc && index < Index_Th_L;
}

// FIX of the selected fields of a free atom.
void fix_free_atom(Molecular_Crystal_Record_Type& x, atoms::Atom_Site_Type& a, int directive, int index) {
  // Each call reads the code afresh, since the removal before it may have lowered it. With codes
  // 5, 6 and 7 on x, y and z, removing 5 turns the others into 5 and 6, so y is then removed as 5,
  // and z after it as 5 too.
  auto fix = [&](int f) { fix_code(x, atom_field(a, f).code); };
  auto coefficients = [&] {
    for (int f = Index_B11; f < Index_B11 + 6; ++f) fix(f);
  };
  switch (directive) {
    case Directive_Xyz:
      for (int f = 1; f <= 3; ++f) fix(f);
      return;
    case Directive_Occ: fix(Index_Occ); return;
    case Directive_Biso: fix(Index_Biso); return;
    case Directive_Bani: coefficients(); return;
    case Directive_All:
      for (int f = 1; f <= 3; ++f) fix(f);
      fix(Index_Occ);
      fix(Index_Biso);
      coefficients();
      return;
    default: break;
  }
  if (index == Index_Bns)
    coefficients();
  else
    fix(index);
}

// VARY of a free atom: what Fill_Atom_Codes does for an atom of a list, on
// the crystal's free atoms and group (the array is lent, not copied).
void vary_free_atom(Molecular_Crystal_Record_Type& x, int number, int directive, int index, const Item& it) {
  atoms::Atom_Site_List_Type list;
  // The count is taken before the swap, because free_count would give 0 for the emptied array.
  // While the array is lent, nothing may look up free atoms through the crystal. The crystal
  // number serves as the list number because free atoms are numbered first.
  list.N_Atoms = free_count(x);
  list.Atoms.swap(x.Free_Atoms);
  Fill_Atom_Codes(directive, "var", number, index, it.lower, it.upper, it.step, it.condition, list, x.Space_Group);
  list.Atoms.swap(x.Free_Atoms);
}

// FIX or VARY of the selected fields of atom j of molecule m.
bool molecule_atom_step(Molecular_Crystal_Record_Type& x, int m, int j, bool vary, int directive, int index,
                        const Item& it, int number) {
  Molecule_Record_Type& mol = molecule_of(x, m);
  // Anisotropic coefficients are not offered for an atom of a molecule, so "bani" and code-names 6
  // to 12 are refused before any field is touched.
  if (directive == Directive_Bani || (directive == No_Directive && index >= Index_B11)) {
    option_not_defined();
    return false;
  }
  auto one = [&](int f) {
    if (!vary) {
      fix_code(x, molecule_field(mol, f, j).code);
      return true;
    }
    if (f <= 3) return vary_coordinate(mol, j, f - 1, it, x.Space_Group, number);
    return vary_plain(molecule_field(mol, f, j), field_name(code_name(f), mol.Atom_Label[at(j)].view()).view(), it,
                      it.condition, number);
  };
  switch (directive) {
    case Directive_Xyz: return one(1) && one(2) && one(3);
    case Directive_Occ: return one(Index_Occ);
    case Directive_Biso: return one(Index_Biso);
    case Directive_All: return one(1) && one(2) && one(3) && one(Index_Occ) && one(Index_Biso);
    default: return one(index);
  }
}

// The name of a centre or orientation entry of molecule m: the code-name,
// the tail and the molecule's number, written in full.
std::string molecule_entry_name(int index, std::string_view tail, int m) {
  // Code-name 13 for molecule 2 gives "Xc_entre_Mol2". The caller cuts the name to 20 characters:
  // "Theta_Orient_Mol" takes 16, which leaves room for a number of four digits.
  return std::string(code_name(index)) + std::string(tail) + std::to_string(m);
}

bool vary_molecule_field(Molecular_Crystal_Record_Type& x, int m, int index, std::string_view tail, const Item& it) {
  // Field position 0 means the molecule itself and not one of its atoms, and the owner -m keeps
  // molecules apart from atom numbers, which are positive.
  return vary_plain(molecule_field(molecule_of(x, m), index, 0), field_name(molecule_entry_name(index, tail, m), "").view(),
                    it, it.condition, -m);
}

bool molecule_steps(Molecular_Crystal_Record_Type& x, bool vary, int directive, int index, const Item& it,
                    int selected) {
  if (selected == Free_Atoms_Only) {
    option_not_defined();
    return false;
  }
  const Chosen c = chosen(x, selected);
  auto group = [&](int first_index, std::string_view tail) {
    for (int m = c.first; m <= c.last; ++m)
      for (int k = 0; k < 3; ++k) {
        if (!vary) {
          fix_code(x, molecule_field(molecule_of(x, m), first_index + k, 0).code);
        } else if (!vary_molecule_field(x, m, first_index + k, tail, it)) {
          return false;
        }
      }
    return true;
  };
  switch (directive) {
    case Directive_Cent: return group(Index_Xc, "entre_Mol");
    case Directive_Orie: return group(Index_Theta, "Orient_Mol");
    case Directive_All: return group(Index_Xc, "entre_Mol") && group(Index_Theta, "Orient_Mol");
    default: break;
  }
  // A single centre code-name is named by the way it was selected: for molecule 2, "Xc_Mol2" when
  // every molecule is chosen but "Xc_entre_Mol2" when molecule 2 is. Orientation names have one
  // form.
  const std::string_view tail =
      index < Index_Theta ? (selected == Every_Molecule ? "Mol" : "entre_Mol") : std::string_view("Orient_Mol");
  for (int m = c.first; m <= c.last; ++m) {
    if (!vary)
      fix_code(x, molecule_field(molecule_of(x, m), index, 0).code);
    else if (!vary_molecule_field(x, m, index, tail, it))
      return false;
  }
  return true;
}

// The first atom of the selection whose label equals `label`; the last
// molecule holding it for every molecule; 0 when none.
int selected_atom_labelled(std::string_view label, Molecular_Crystal_Record_Type& x, int selected) {
  if (selected == Free_Atoms_Only) {
    const std::string want = text::Upper_Case(label);
    for (int i = 1; i <= free_count(x); ++i)
      if (runtime::Text_Equal(text::Upper_Case(x.Free_Atoms[at(i)].Label.view()), want)) return i;
    return 0;
  }
  const Chosen c = chosen(x, selected);
  int found = 0;
  for (int m = c.first; m <= c.last; ++m)
    if (const int j = molecule_atom_labelled(label, molecule_of(x, m)); j > 0) found = crystal_number(x, m, j);
  return found;
}

// Every crystal atom number of the selection, in order.
template <class F>
void each_selected_atom(Molecular_Crystal_Record_Type& x, int selected, F f) {
  if (selected == Free_Atoms_Only) {
    for (int i = 1; i <= free_count(x); ++i) f(i);
    return;
  }
  const Chosen c = chosen(x, selected);
  for (int m = c.first; m <= c.last; ++m)
    for (int j = 1; j <= molecule_atom_count(molecule_of(x, m)); ++j) f(crystal_number(x, m, j));
}

// The selector of a FIX or VARY line or of an EQUAL word, from the text
// after "MOL": blank, or anything but a whole number, chooses every
// molecule; a whole number n molecule n (false when no molecule has it).
bool selector_of(std::string_view after, const Molecular_Crystal_Record_Type& x, int& selected) {
  const std::string t(runtime::Trim_Right(runtime::Adjust_Left(after)));
  selected = Every_Molecule;
  if (t.empty()) return true;
  std::size_t digits = t[0] == '+' || t[0] == '-' ? 1 : 0;
  if (digits == t.size() || t.find_first_not_of("0123456789", digits) != std::string::npos) return true;
  long long n = 0;
  // std::from_chars takes a minus but not a plus, so a plus is stepped over. "-3" is read as -3
  // and refused by the range test, as is 0; a number too large for long long fails through the
  // error code. The test comes before the narrowing to int.
  const char* first = t.data() + (t[0] == '+' ? 1 : 0);
  const auto r = std::from_chars(first, t.data() + t.size(), n);
  if (r.ec != std::errc() || n < 1 || n > molecule_count(x)) return false;
  selected = static_cast<int>(n);
  return true;
}

// What one EQUAL word names.
struct Named {
  int index = 0;
  int free_atom = 0;  // free atom number, or 0
  int molecule = 0;   // molecule of the atom found among the molecules, or 0
  int j = 0;          // its position there
  // Stays at this value when the word holds no "MOL", which is how the EQUAL code tells that a
  // centre or orientation has no molecule.
  int selected = Free_Atoms_Only;
  bool selector_valid = true;
};

// Reads a word both as code-name plus atom label and as code-name plus molecule selector, and
// leaves the choice to the caller. "Xc_Mol2" gives index 13 and selector 2; "X_O1" gives index 1
// and the atom O1. A free atom has precedence over a molecule's atom, and among molecules the last
// one holding the label wins.
Named named_by(std::string_view word, Molecular_Crystal_Record_Type& x) {
  Named n;
  std::size_t from = 0;
  n.index = molecule_code_name_of(word, from);
  const std::string_view label = word.substr(std::min(from, word.size()));
  n.free_atom = selected_atom_labelled(label, x, Free_Atoms_Only);
  if (n.free_atom == 0) {
    for (int m = 1; m <= molecule_count(x); ++m)
      if (const int j = molecule_atom_labelled(label, molecule_of(x, m)); j > 0) {
        n.molecule = m;
        n.j = j;
      }
  }
  const std::string upper = text::Upper_Case(runtime::Fixed_Text<20>(word).view());
  if (const std::size_t p = upper.find("MOL"); p != std::string::npos) {
    const runtime::Fixed_Text<5> after(runtime::Adjust_Left(std::string_view(upper).substr(p + 3)));
    n.selector_valid = selector_of(after.view(), x, n.selected);
  }
  return n;
}

bool one_number(std::string_view word, float& value) {
  const Numbers n = numbers_of(word);
  value = n.values[0];
  return n.count == 1;
}

// Keys are compared at four characters, so "FIX" arrives with its trailing blank and a longer word
// such as "FIXED" as "fixe".
bool is_fix_key(std::string_view key) { return key == "fix " || key == "fixe"; }

}  // namespace

void Fill_Molecular_Crystal_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower,
                                  float upper, float step, int condition, Molecular_Crystal_Record_Type& crystal,
                                  int selected_molecule) {
  Reset_Refcodes_Error();
  if (atom_number < 1) {
    set_refcodes_error("Number of atom no defined");
    return;
  }
  const bool vary = key == "var";
  // An unknown key, directive or code-name index ends the call with the error state clear; leaving
  // out both directive and code-name is reported.
  if (!vary && key != "fix") return;
  if (directive < 0 || directive > Directive_Ther) return;
  if (directive == No_Directive && (code_index < 0 || code_index > N_Code_Names)) return;
  if (directive == No_Directive && code_index == 0) {
    option_not_defined();
    return;
  }
  const Item it{lower, upper, step, condition};
  // A directive, when given, decides in both tests, and the index counts only without one. The
  // atom step goes first and its failure keeps the molecule step from running. An atom number past
  // the end finds nothing and raises no error of its own.
  if (is_atom_step(directive, code_index)) {
    const Located l = locate(crystal, atom_number);
    if (l.free != nullptr) {
      if (vary)
        vary_free_atom(crystal, atom_number, directive, code_index, it);
      else
        fix_free_atom(crystal, *l.free, directive, code_index);
      if (Refcodes_Error_State.flag) return;
    } else if (l.molecule > 0) {
      if (!molecule_atom_step(crystal, l.molecule, l.j, vary, directive, code_index, it, atom_number)) return;
    }
  }
  if (is_molecule_step(directive, code_index)) molecule_steps(crystal, vary, directive, code_index, it, selected_molecule);
}

void Read_Molecular_Crystal_Code_Items(int directive, std::string_view key, std::string_view piece,
                                       Molecular_Crystal_Record_Type& crystal, int selected_molecule) {
  Reset_Refcodes_Error();
  // Every atom of the selection, going on after a failure; the first
  // failure is the one reported.
  auto every_atom = [&](const Limits& l) {
    // Each call of Fill_Molecular_Crystal_Codes resets the error state, so a success after a
    // failure would wipe it out; the first message is kept aside and set again at the end. If
    // atoms 1 and 3 fail, atom 2 is still handled and the message of atom 1 is reported.
    std::string first;
    each_selected_atom(crystal, selected_molecule, [&](int number) {
      Fill_Molecular_Crystal_Codes(directive, key, number, 0, l.lower, l.upper, l.step, l.condition, crystal,
                                   selected_molecule);
      if (Refcodes_Error_State.flag && first.empty()) first = Refcodes_Error_State.message.trimmed();
    });
    if (!first.empty()) set_refcodes_error(first);
  };
  if (runtime::Trimmed_Length(piece) == 0) {
    every_atom(Limits{});
    return;
  }
  std::array<Word, Max_Words + 1> words;
  int nw = 0;
  text::Split_Into_Words(piece, words, nw);
  if (nw > Max_Words) {
    set_refcodes_error("Too many words in ", piece);
    return;
  }
  // One slot fewer than words is enough, since more than 30 words were refused above. A word that
  // does not read as exactly one number counts as a label.
  std::array<Numbers, Max_Words> number;
  bool any_label = false;
  for (int k = 0; k < nw; ++k) {
    number[static_cast<std::size_t>(k)] = numbers_of(words[static_cast<std::size_t>(k)].view());
    any_label = any_label || number[static_cast<std::size_t>(k)].count != 1;
  }
  auto is_label = [&](int k) { return number[static_cast<std::size_t>(k)].count != 1; };
  if (!any_label) {
    const Numbers all = numbers_of(piece);
    if (all.count < 1 || all.count > 4) {
      set_refcodes_error("Only numbers in ", piece);
      return;
    }
    every_atom(limits_of(all.values.data(), all.ivalues.data(), all.count));
    return;
  }
  for (int k = 0; k < nw; ++k) {
    if (!is_label(k)) continue;  // numbers before the first label are ignored
    const std::string_view word = words[static_cast<std::size_t>(k)].trimmed();
    int index = 0;
    std::string_view label = word;
    // An underscore marks a code-name in front of the label, as in "X_O1"; a bare label leaves
    // index 0 and so relies on the directive.
    if (word.find('_') != std::string_view::npos) {
      std::size_t from = 0;
      index = molecule_code_name_of(word, from);
      if (index == 0) {
        set_refcodes_error("Code-name not found for ", word);
        return;
      }
      label = word.substr(from);
    }
    const int atom =
        selected_atom_labelled(label, crystal, selected_molecule);
    if (atom == 0) {
      set_refcodes_error(" Atom label not found for ", piece);
      return;
    }
    float v[4] = {};
    int iv[4] = {};
    int n = 0;
    // Takes the numbers up to the next label and ignores those after the fourth. In "X_O1 0 1 0.1
    // Y_C2" atom O1 gets three and C2 none; the outer loop then passes over the numbers, as they
    // are not labels.
    for (int j = k + 1; j < nw && !is_label(j); ++j)
      if (n < 4) {
        v[n] = number[static_cast<std::size_t>(j)].values[0];
        iv[n] = number[static_cast<std::size_t>(j)].ivalues[0];
        ++n;
      }
    const Limits l = limits_of(v, iv, n);
    Fill_Molecular_Crystal_Codes(directive, key, atom, index, l.lower, l.upper, l.step, l.condition, crystal,
                                 selected_molecule);
    if (Refcodes_Error_State.flag) return;
  }
}

void Read_Molecular_Crystal_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                                       Molecular_Crystal_Record_Type& crystal) {
  Reset_Refcodes_Error();
  if (last_line < first_line) return;
  const int last = std::min(last_line, structure_files::usable_lines(text));
  std::vector<Instruction_Text> pieces;
  for (int i = std::max(first_line, 1); i <= last; ++i) {
    std::string line, key;
    if (!Code_Instruction(text.Lines[at(i)].view(), Instruction_Length, 4, line, key)) continue;
    if (is_fix_key(key) || key == "vary") {
      text::Cut_First_Word(line);
      // A FIX or VARY line acts on the free atoms unless its first word after the key begins with
      // "MOL". That word is then cut off, so that the directives are sought in the rest.
      int selected = Free_Atoms_Only;
      if (text::Upper_Case(std::string_view(line).substr(0, 3)) == "MOL") {
        const std::string_view word = std::string_view(line).substr(0, line.find(' '));
        if (!selector_of(word.substr(3), crystal, selected)) {
          set_refcodes_error("Molecule number not valid: ", word);
          Refcodes_Error_Line = i;
          return;
        }
        text::Cut_First_Word(line);
      }
      int n = 0;
      Split_Directives(line, n, pieces);
      for (Instruction_Text& piece : pieces) {
        const int directive = directive_of(piece.view());
        if (directive != No_Directive) text::Cut_First_Word(piece.ref());
        Read_Molecular_Crystal_Code_Items(directive, is_fix_key(key) ? "fix" : "var", piece.view(), crystal,
                                          selected);
        if (Refcodes_Error_State.flag) {
          Refcodes_Error_Line = i;
          return;
        }
      }
      continue;
    }
    if (key == "equa") {
      text::Cut_First_Word(line);
      Equal_Molecular_Crystal_Codes(line, crystal);
      if (Refcodes_Error_State.flag) Refcodes_Error_Line = i;
    }
  }
}

void Equal_Molecular_Crystal_Codes(std::string_view text, Molecular_Crystal_Record_Type& crystal) {
  Reset_Refcodes_Error();
  Equal_Words words;
  int nw = 0;
  if (!Split_Equal_Words(text, words, nw)) return;
  const std::string_view w = words[0].trimmed();
  if (w.find('_') == std::string_view::npos) {
    set_refcodes_error("The name ", w, " does not fit any known code-name of Talvex ");
    return;
  }
  const Named f = named_by(w, crystal);
  if (f.index == 0) {
    set_refcodes_error("Code-name not found for parameter name: ", w);
    return;
  }
  const bool father_atom = f.free_atom > 0 || f.molecule > 0;
  if (f.index <= Index_Bns && !father_atom) {
    set_refcodes_error("Incompatible option for parameter name: ", w);
    return;
  }
  // The father's field, by the kind of thing the word names.
  int father_molecule = 0;
  if (f.index >= Index_Th_L || (f.index == Index_Bns && f.free_atom > 0)) {
    set_refcodes_error("No refinable parameter was selected for ", w);
    return;
  }
  if (f.index >= Index_B11 && f.index <= Index_Bns && f.free_atom == 0) {
    set_refcodes_error("Option no valid");
    return;
  }
  if (f.index >= Index_Xc) {
    if (f.selected == Free_Atoms_Only) {
      set_refcodes_error("Option no valid");
      return;
    }
    // Choosing every molecule makes molecule 1 the father; the comparison with the count then
    // catches a crystal without molecules.
    father_molecule = f.selected == Every_Molecule ? 1 : f.selected;
    if (!f.selector_valid || father_molecule > molecule_count(crystal)) {
      set_refcodes_error("Molecule number not valid: ", w);
      return;
    }
  }
  // The father's value, multiplier and code are references into the crystal, so father.code
  // follows each renumbering caused by the ties below.
  Atom_Field father = f.index >= Index_Xc ? molecule_field(molecule_of(crystal, father_molecule), f.index, 0)
                      : f.free_atom > 0  ? atom_field(crystal.Free_Atoms[at(f.free_atom)], f.index)
                                         : molecule_field(molecule_of(crystal, f.molecule), f.index, f.j);
  if (father.code <= 0) {
    set_refcodes_error("No refinable parameter was selected for ", w);
    return;
  }
  // Copied, because tying the father's own field to itself would overwrite the multiplier that
  // later children take by default.
  const float m = father.multiplier;

  // The father's code comes in by reference because removing the child's old parameter can lower
  // it. With father 7 and child 3, the removal of 3 makes the father 6, and the child must take 6;
  // a copy would still say 7. The removal also fixes other fields that shared the child's old
  // code. A child already on the father's code just gets the factor.
  auto tie = [&](Atom_Field child, const int& father_code, float factor) {
    if (child.code > 0 && child.code != father_code) Remove_Molecular_Crystal_Code(child.code, crystal);
    child.code = father_code;
    child.multiplier = factor;
  };

  for (int k = 2; k <= nw;) {
    const std::string_view c = words[at(k)].trimmed();
    if (c.find('_') == std::string_view::npos) {
      set_refcodes_error("No Talvex code-name was found for ", c);
      return;
    }
    const Named ch = named_by(c, crystal);
    if (ch.index == 0) {
      set_refcodes_error("Code-name not found for ", c);
      return;
    }
    float factor = m;
    // at(k) counts words from 1, so the plain index k is the word after the child; k < nw makes
    // sure there is one. In "X_O1 Y_O1 0.5 Z_O1" the child Y_O1 takes 0.5 and Z_O1 the father's
    // multiplier.
    if (float v = 0.0f; k < nw && one_number(words[static_cast<std::size_t>(k)].view(), v)) {
      factor = v;
      k += 2;
    } else {
      k += 1;
    }
    const bool child_atom = ch.free_atom > 0 || ch.molecule > 0;
    if (ch.index <= Index_Bns && !child_atom) {
      set_refcodes_error("Incompatible option for parameter name: ", c);
      return;
    }
    if (ch.index >= Index_Th_L) {
      Num_Constraint_Relations += 1;
      continue;
    }
    if (ch.index >= Index_B11 && ch.index <= Index_Bns && ch.free_atom == 0) {
      set_refcodes_error("Option no valid");
      return;
    }
    if (ch.index == Index_Bns) {
      // Coefficient by coefficient to those of the father's atom, which only a free atom has.
      if (f.index >= Index_Xc || f.free_atom == 0) {
        set_refcodes_error("Option no valid");
        return;
      }
      atoms::Atom_Site_Type& fa = crystal.Free_Atoms[at(f.free_atom)];
      atoms::Atom_Site_Type& ca = crystal.Free_Atoms[at(ch.free_atom)];
      // The checks above leave a free atom on both sides, so neither number can be 0. The father's
      // code is looked up again for each coefficient, since an earlier tie may have renumbered it.
      for (int l = 0; l < 6; ++l) tie(atom_field(ca, Index_B11 + l), atom_field(fa, Index_B11 + l).code, factor);
      Num_Constraint_Relations += 6;
      continue;
    }
    if (ch.index >= Index_Xc) {
      if (ch.selected == Free_Atoms_Only) {
        set_refcodes_error("Option no valid");
        return;
      }
      if (!ch.selector_valid || (ch.selected == Every_Molecule && molecule_count(crystal) == 0)) {
        set_refcodes_error("Molecule number not valid: ", c);
        return;
      }
      if (ch.selected == Every_Molecule) {
        for (int mm = 1; mm <= molecule_count(crystal); ++mm)
          tie(molecule_field(molecule_of(crystal, mm), ch.index, 0), father.code, factor);
        Num_Constraint_Relations += molecule_count(crystal) + 1;
      } else {
        tie(molecule_field(molecule_of(crystal, ch.selected), ch.index, 0), father.code, factor);
        Num_Constraint_Relations += 1;
      }
      continue;
    }
    tie(ch.free_atom > 0 ? atom_field(crystal.Free_Atoms[at(ch.free_atom)], ch.index)
                         : molecule_field(molecule_of(crystal, ch.molecule), ch.index, ch.j),
        father.code, factor);
    Num_Constraint_Relations += 1;
  }
}

void Remove_Molecular_Crystal_Code(int n, Molecular_Crystal_Record_Type& crystal) {
  if (n < 1) return;
  bool found = false;
  // Clearing comes before lowering in every record. With n = 4, codes 4 and 5 must become 0 and 4;
  // lowering first would make the 5 a 4, which the clearing would then wipe out as well.
  auto remove = [&](int& code, float& mult) {
    if (code == n) {
      code = 0;
      mult = 0.0f;
      found = true;
    }
  };
  auto lower = [&](int& code, float&) {
    if (code > n) --code;
  };
  const int nf = free_count(crystal);
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 1; i <= nf; ++i)
      for (int f = 1; f <= 11; ++f) {
        Atom_Field a = atom_field(crystal.Free_Atoms[at(i)], f);
        if (pass == 0)
          remove(a.code, a.multiplier);
        else
          lower(a.code, a.multiplier);
      }
  for (int m = 1; m <= molecule_count(crystal); ++m) {
    Molecule_Record_Type& mol = molecule_of(crystal, m);
    each_group_code(mol, remove);
    each_group_code(mol, lower);
    each_atom_code(mol, remove);
    each_atom_code(mol, lower);
  }
  // Codes above n have gone down even when no field held n; the vector entry goes only when one
  // did.
  if (found) Remove_Vector_Param(n);
}

void Clear_Refinement_Codes(Molecular_Crystal_Record_Type& crystal) {
  // The codes of the free atoms are zeroed directly instead of through
  // Remove_Molecular_Crystal_Code, so this loop renumbers nothing and leaves their vector entries
  // as they are.
  for (int i = 1; i <= free_count(crystal); ++i)
    for (int f = 1; f <= 11; ++f) {
      Atom_Field a = atom_field(crystal.Free_Atoms[at(i)], f);
      a.code = 0;
      a.multiplier = 0.0f;
    }
  for (int m = 1; m <= molecule_count(crystal); ++m) Clear_Refinement_Codes(molecule_of(crystal, m));
}

}  // namespace qv::refinement_codes
