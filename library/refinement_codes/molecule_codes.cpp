/*
 * Turns FIX, VARY and EQUAL lines into refinement codes and multipliers of one molecule: its
 * atoms' coordinates, occupancies and Biso, and its centre and orientation angles. A FIX or VARY
 * line is cut into directive pieces, a piece into items, and an item ends in Fill_Molecule_Codes,
 * which fixes or frees the fields of one atom or of the molecule; an EQUAL line ties fields to a
 * father's code. Fixing a field, or tying one that had its own parameter, goes through
 * Remove_Molecule_Code, which renumbers the codes above the removed one, so a code number read
 * before such a call may be stale after it. Refcodes_Error_State is shared and is reset on entry
 * by the reading, filling and EQUAL functions, so the flag has to be tested before the next of
 * those calls.
 */
#include "library/refinement_codes/molecule_codes.h"

#include <algorithm>
#include <array>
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
#include "library/refinement_codes/site_constraints.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

namespace {

using namespace detail;

constexpr int Max_Words = 30;

using Word = runtime::Fixed_Text<20>;

// The code-name of an EQUAL word and the atom named by the whole text after
// it.
struct Named {
  int index = 0;
  int atom = 0;
};

// Index or atom is 0 when nothing matches, and the callers turn that into their messages. The
// std::min keeps substr from throwing should the code-name end past the word.
Named named_by(std::string_view word, const Molecule_Record_Type& m) {
  std::size_t from = 0;
  Named n;
  n.index = molecule_code_name_of(word, from);
  n.atom = molecule_atom_labelled(word.substr(std::min(from, word.size())), m);
  return n;
}

// Keys are compared at four characters, so FIX carries a trailing blank and FIXED is cut to
// "fixe".
bool is_fix_key(std::string_view key) { return key == "fix " || key == "fixe"; }

// Indices 1 to 3 are the coordinates, handed on as axes 0 to 2 together with the space group; the
// other atom fields need no group. A false result makes the loops in vary_item stop.
bool vary_atom_field(Molecule_Record_Type& m, int index, int j, const Item& it,
                     const symmetry::SpaceGroup_Type& group) {
  if (index <= 3) return vary_coordinate(m, j, index - 1, it, group, j);
  return vary_plain(molecule_field(m, index, j), field_name(code_name(index), m.Atom_Label[at(j)].view()).view(),
                    it, it.condition, j);
}

// Centre value or angle (code-name index 13 to 18) with the name's tail.
bool vary_group_field(Molecule_Record_Type& m, int index, std::string_view tail, const Item& it, int condition) {
  // Both zeros stand where an atom number would go: centre and angles belong to the whole
  // molecule.
  return vary_plain(molecule_field(m, index, 0), field_name(code_name(index), tail).view(), it, condition, 0);
}

// A code of 0 means fixed and must not reach Remove_Molecule_Code, where it would match every
// other fixed field. Removal works on the number, so fixing one field also fixes those tied to it
// by EQUAL.
void fix_code(Molecule_Record_Type& m, int& code) {
  if (code != 0) Remove_Molecule_Code(code, m);
}

void fix_atom_field(Molecule_Record_Type& m, int index, int j) { fix_code(m, molecule_field(m, index, j).code); }

void fix_centre(Molecule_Record_Type& m) {
  for (std::size_t k = 0; k < 3; ++k) fix_code(m, m.Centre_Code[k]);
}

void fix_angles(Molecule_Record_Type& m) {
  for (std::size_t k = 0; k < 3; ++k) fix_code(m, m.Angles_Code[k]);
}

void option_not_defined() { set_refcodes_error("Option not defined"); }

// A directive wins over the code-name index, which is looked at only when there is no directive.
// The directive for everything repeats centre and angles for each atom; from the second atom on
// their codes are already 0 and nothing happens.
void fix_item(int directive, int j, int index, Molecule_Record_Type& m) {
  switch (directive) {
    case Directive_Xyz:
      for (int k = 1; k <= 3; ++k) fix_atom_field(m, k, j);
      return;
    case Directive_Occ: fix_atom_field(m, Index_Occ, j); return;
    case Directive_Biso: fix_atom_field(m, Index_Biso, j); return;
    case Directive_Bani: option_not_defined(); return;
    case Directive_All:
      for (int k = 1; k <= 3; ++k) fix_atom_field(m, k, j);
      fix_atom_field(m, Index_Occ, j);
      fix_atom_field(m, Index_Biso, j);
      fix_centre(m);
      fix_angles(m);
      return;
    case Directive_Cent: fix_centre(m); return;
    case Directive_Orie: fix_angles(m); return;
    case Directive_Ther: return;
    default: break;
  }
  // Index 0 means that the item had neither directive nor code-name, as a bare label does; the
  // range B11 to Bns is refused for molecules.
  if (index == 0 || (index >= Index_B11 && index <= Index_Bns)) {
    option_not_defined();
    return;
  }
  if (index <= Index_Occ) {
    fix_atom_field(m, index, j);
  } else if (index < Index_Th_L) {
    fix_code(m, molecule_field(m, index, j).code);
  }
}

// Follows the same choice of fields as fix_item. Where several fields are freed, the first one to
// return false ends the item, and the fields freed before it keep their codes.
void vary_item(int directive, int j, int index, const Item& it, Molecule_Record_Type& m,
               const symmetry::SpaceGroup_Type& group) {
  switch (directive) {
    case Directive_Xyz:
      for (int k = 1; k <= 3; ++k)
        if (!vary_atom_field(m, k, j, it, group)) return;
      return;
    case Directive_Occ: vary_atom_field(m, Index_Occ, j, it, group); return;
    case Directive_Biso: vary_atom_field(m, Index_Biso, j, it, group); return;
    case Directive_Bani: option_not_defined(); return;
    case Directive_All:
      for (int k = 1; k <= 3; ++k)
        if (!vary_atom_field(m, k, j, it, group)) return;
      if (!vary_atom_field(m, Index_Occ, j, it, group) || !vary_atom_field(m, Index_Biso, j, it, group)) return;
      for (int k = 0; k < 3; ++k)
        if (!vary_group_field(m, Index_Xc + k, "entre_Mol", it, it.condition)) return;
      // Angles get condition 0 here and when named by a code-name, whereas the orientation
      // directive passes on the item's own condition.
      for (int k = 0; k < 3; ++k)
        if (!vary_group_field(m, Index_Theta + k, "Orient_Mol", it, 0)) return;
      return;
    case Directive_Cent:
      for (int k = 0; k < 3; ++k)
        if (!vary_group_field(m, Index_Xc + k, "Mol", it, it.condition)) return;
      return;
    case Directive_Orie:
      for (int k = 0; k < 3; ++k)
        if (!vary_group_field(m, Index_Theta + k, "Mol", it, it.condition)) return;
      return;
    case Directive_Ther: return;
    default: break;
  }
  if (index == 0 || (index >= Index_B11 && index <= Index_Bns)) {
    option_not_defined();
    return;
  }
  if (index <= Index_Occ) {
    vary_atom_field(m, index, j, it, group);
  } else if (index < Index_Theta) {
    vary_group_field(m, index, "Mol", it, it.condition);
  } else if (index < Index_Th_L) {
    vary_group_field(m, index, "Mol", it, 0);
  }
}

// The flag is tested after each atom because the next Fill_Molecule_Codes call would reset it. A
// molecule without atoms gives no error and changes nothing, centre and angles included.
void fill_every_atom(int directive, std::string_view key, const Limits& l, Molecule_Record_Type& m,
                     const symmetry::SpaceGroup_Type& group) {
  const int n = molecule_atom_count(m);
  for (int j = 1; j <= n; ++j) {
    Fill_Molecule_Codes(directive, key, j, 0, l.lower, l.upper, l.step, l.condition, m, group);
    if (Refcodes_Error_State.flag) return;
  }
}

// The value is written even when the result is false, so it may be used only after true.
bool one_number(std::string_view word, float& value) {
  const Numbers n = numbers_of(word);
  value = n.values[0];
  return n.count == 1;
}

}  // namespace

// The smallest of N_Atoms and the array sizes, so that atom numbers 1 to the result are valid in
// all the arrays: N_Atoms 5 with 4 labels gives 4. A negative N_Atoms is raised to 0 first, since
// as an unsigned size it would become huge.
int molecule_atom_count(const Molecule_Record_Type& m) {
  std::size_t n = static_cast<std::size_t>(std::max(m.N_Atoms, 0));
  for (const std::size_t s :
       {m.Atom_Label.size(), m.Atom_Coords.size(), m.Atom_Coords_Mult.size(), m.Atom_Coords_Code.size(),
        m.Atom_Biso.size(), m.Atom_Biso_Mult.size(), m.Atom_Biso_Code.size(), m.Atom_Occ.size(),
        m.Atom_Occ_Mult.size(), m.Atom_Occ_Code.size()})
    n = std::min(n, s);
  return static_cast<int>(n);
}

// The key here is the short form "fix" or "var", not the four-character one of the lines; another
// key changes nothing. The atom number must be valid even for centre and angle items, which do not
// use it.
void Fill_Molecule_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower,
                         float upper, float step, int condition, Molecule_Record_Type& molecule,
                         const symmetry::SpaceGroup_Type& group) {
  Reset_Refcodes_Error();
  if (atom_number < 1 || atom_number > molecule_atom_count(molecule)) {
    set_refcodes_error("Number of atom no defined");
    return;
  }
  if (directive < 0 || directive > Directive_Ther) return;
  if (directive == No_Directive && (code_index < 0 || code_index > N_Code_Names)) return;
  const Item it{lower, upper, step, condition};
  if (key == "fix") fix_item(directive, atom_number, code_index, molecule);
  if (key == "var") vary_item(directive, atom_number, code_index, it, molecule, group);
}

// A piece has three forms: blank, for all atoms with default limits; numbers only, for all atoms
// with those limits; or labels, each followed by its own numbers. Without a directive the first
// two end in "Option not defined", as no code-name is given.
void Read_Molecule_Code_Items(int directive, std::string_view key, std::string_view piece,
                              Molecule_Record_Type& molecule, const symmetry::SpaceGroup_Type& group) {
  Reset_Refcodes_Error();
  if (runtime::Trimmed_Length(piece) == 0) {
    fill_every_atom(directive, key, Limits{}, molecule, group);
    return;
  }
  std::array<Word, Max_Words + 1> words;
  int nw = 0;
  text::Split_Into_Words(piece, words, nw);
  if (nw > Max_Words) {
    set_refcodes_error("Too many words in ", piece);
    return;
  }
  // This array has no spare slot, unlike the word array, so the test on the word count has to come
  // before it is filled. A word that does not read as exactly one number counts as a label.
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
    fill_every_atom(directive, key, limits_of(all.values.data(), all.ivalues.data(), all.count), molecule, group);
    return;
  }
  for (int k = 0; k < nw; ++k) {
    if (!is_label(k)) continue;  // numbers before the first label are ignored
    const std::string_view word = words[static_cast<std::size_t>(k)].trimmed();
    int index = 0;
    std::string_view label = word;
    // An underscore makes the part before it a code-name, so an atom label that itself contains
    // one can be given only after a code-name.
    if (word.find('_') != std::string_view::npos) {
      std::size_t from = 0;
      index = molecule_code_name_of(word, from);
      if (index == 0) {
        set_refcodes_error("Code-name not found for ", word);
        return;
      }
      label = word.substr(from);
    }
    const int atom = molecule_atom_labelled(label, molecule);
    if (atom == 0) {
      set_refcodes_error(" Atom label not found for ", piece);
      return;
    }
    float v[4] = {};
    int iv[4] = {};
    int n = 0;
    // Takes the numbers up to the next label and drops those after the fourth. In "Fe1 0 1 0.01 1
    // O2" Fe1 gets four numbers and O2 none.
    for (int j = k + 1; j < nw && !is_label(j); ++j)
      if (n < 4) {
        v[n] = number[static_cast<std::size_t>(j)].values[0];
        iv[n] = number[static_cast<std::size_t>(j)].ivalues[0];
        ++n;
      }
    const Limits l = limits_of(v, iv, n);
    Fill_Molecule_Codes(directive, key, atom, index, l.lower, l.upper, l.step, l.condition, molecule, group);
    if (Refcodes_Error_State.flag) return;
  }
}

// Line numbers count from 1 and the range is clipped to the usable lines. The error state is reset
// before the test for an empty range, so an old error does not survive such a call.
void Read_Molecule_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                              Molecule_Record_Type& molecule, const symmetry::SpaceGroup_Type& group) {
  Reset_Refcodes_Error();
  if (last_line < first_line) return;
  const int last = std::min(last_line, structure_files::usable_lines(text));
  std::vector<Instruction_Text> pieces;
  for (int i = std::max(first_line, 1); i <= last; ++i) {
    std::string line, key;
    if (!Code_Instruction(text.Lines[at(i)].view(), Instruction_Length, 4, line, key)) continue;
    if (is_fix_key(key) || key == "vary") {
      text::Cut_First_Word(line);
      int n = 0;
      Split_Directives(line, n, pieces);
      for (Instruction_Text& piece : pieces) {
        const int directive = directive_of(piece.view());
        // The directive word is cut off, as it would otherwise be read as an atom label.
        if (directive != No_Directive) text::Cut_First_Word(piece.ref());
        Read_Molecule_Code_Items(directive, is_fix_key(key) ? "fix" : "var", piece.view(), molecule, group);
        if (Refcodes_Error_State.flag) {
          Refcodes_Error_Line = i;
          return;
        }
      }
      continue;
    }
    if (key == "equa") {
      text::Cut_First_Word(line);
      Equal_Molecule_Codes(line, molecule);
      // Unlike a FIX or VARY failure, this does not end the reading, and a later item or EQUAL
      // line resets the flag.
      if (Refcodes_Error_State.flag) Refcodes_Error_Line = i;
    }
  }
}

// The first word is the father, the rest are children, each with an optional multiplier after it.
// Children are tied one by one, so those before a failing word stay tied.
void Equal_Molecule_Codes(std::string_view text, Molecule_Record_Type& molecule) {
  Reset_Refcodes_Error();
  Equal_Words words;
  int nw = 0;
  if (!Split_Equal_Words(text, words, nw)) return;
  const std::string_view w = words[0].trimmed();
  if (w.find('_') == std::string_view::npos) {
    set_refcodes_error("The name ", w, " does not fit any known code-name of Talvex ");
    return;
  }
  const Named father = named_by(w, molecule);
  const int father_atom = father.atom, fi = father.index;
  if (fi == 0) {
    set_refcodes_error("Code-name not found for parameter name: ", w);
    return;
  }
  if (fi <= Index_Occ && father_atom == 0) {
    set_refcodes_error("Incompatible relation: ", w);
    return;
  }
  if (fi >= Index_B11 && fi <= Index_Bns) {
    set_refcodes_error("Incompatible Code-name for parameter name: ", w);
    return;
  }
  // The index test comes first, so that molecule_field is not asked for an index from Index_Th_L
  // on. A father with code 0 is fixed and has no parameter to share.
  if (fi >= Index_Th_L || molecule_field(molecule, fi, father_atom).code == 0) {
    set_refcodes_error("No refinable parameter was selected for ", w);
    return;
  }
  // Copied before the loop, so it stays the default for every child without a number of its own.
  const float m = molecule_field(molecule, fi, father_atom).multiplier;

  // k counts words from 1, so words[k] is the word after the child. With "father child1 0.5
  // child2" nw is 4: k = 2 takes child1 with 0.5 and moves to 4, then child2 takes the father's
  // multiplier and k = 5 ends the loop.
  for (int k = 2; k <= nw;) {
    const std::string_view c = words[at(k)].trimmed();
    if (c.find('_') == std::string_view::npos) {
      set_refcodes_error("No Talvex code-name was found for ", c);
      return;
    }
    const Named child_name = named_by(c, molecule);
    const int child_atom = child_name.atom, ci = child_name.index;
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
    if (ci <= Index_Occ && child_atom == 0) {
      set_refcodes_error("Incompatible relation: ", c);
      return;
    }
    if (ci >= Index_B11 && ci <= Index_Bns) {
      set_refcodes_error("Incompatible Code-name for ", c);
      return;
    }
    if (ci < Index_Th_L) {
      Atom_Field child = molecule_field(molecule, ci, child_atom);
      // A child with a parameter of its own loses it first; one that already shares the father's
      // code is spared, because removal would fix the father too.
      if (child.code != 0 && child.code != molecule_field(molecule, fi, father_atom).code)
        Remove_Molecule_Code(child.code, molecule);
      // The father's code is read again because the removal may have lowered it: with father 7 and
      // child 3, removing 3 makes the father 6, and the child must get 6.
      child.code = molecule_field(molecule, fi, father_atom).code;
      child.multiplier = factor;
    }
    Num_Constraint_Relations += 1;
  }
}

// n is a copy on purpose: callers pass the code field itself, which is set to 0 during the first
// pass. It must be above 0.
void Remove_Molecule_Code(int n, Molecule_Record_Type& molecule) {
  bool found = false;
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
  // Clearing has to come before lowering; otherwise a code n + 1 would become n and be cleared as
  // well. With n = 3, codes 2, 3, 4 become 2, 0, 3.
  each_group_code(molecule, remove);
  each_group_code(molecule, lower);
  each_atom_code(molecule, remove);
  each_atom_code(molecule, lower);
  // The vector entry goes only when a field of this molecule carried n, and once, however many
  // fields shared it.
  if (found) Remove_Vector_Param(n);
}

// Only codes and multipliers are zeroed; values stay, and no entry is taken out of the refinable
// vector here.
void Clear_Refinement_Codes(Molecule_Record_Type& molecule) {
  auto clear = [](int& code, float& mult) {
    code = 0;
    mult = 0.0f;
  };
  each_group_code(molecule, clear);
  each_atom_code(molecule, clear);
}

}  // namespace qv::refinement_codes
