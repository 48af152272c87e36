/*
 * Turns FIX, VARY and EQUAL instruction lines into refinement codes and multipliers on the
 * coefficient slots of magnetic atoms and on domain populations. Read_Magnetic_Code_Lines
 * recognises the key, cuts the line into directive pieces and hands them to the item readers,
 * which resolve labels and numbers and call the setters. A code is the position of a parameter in
 * the shared Refinable_Vector, 0 meaning not refined, and slots with the same code share one
 * parameter, each through its own multiplier. A slot must be varied before EQUAL can tie others to
 * it. Failures are reported through Refcodes_Error_State, which the setters, readers and EQUAL
 * routines reset on entry, so callers test it after each call.
 */
#include "library/refinement_codes/magnetic_codes.h"

#include <algorithm>
#include <string>

#include "library/math/sorting.h"
#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_lines.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/refinable_vector.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

namespace {

using atoms::Magnetic_Atom_List_Type;
using atoms::Magnetic_Atom_Type;
using magnetic::Magnetic_Domain_Set_Type;

constexpr int Max_Words = 30;
// Code-name indices run 1 to 3 for the real part, 4 to 6 for the imaginary part, 7 to 12 for the
// spherical forms, 13 for the phase and 14 to 22 for the coefficients. From Index_C10 on, a name
// is known but has no slot on an atom.
constexpr int Index_Phase = 13, Index_C1 = 14, Index_C9 = 22, Index_C10 = 23;
constexpr int Directive_Rxyz = 1, Directive_Ixyz = 2, Directive_Mxyz = 3;

using Word = runtime::Fixed_Text<20>;

// Converts a 1-based number to an array index. Zero would wrap to a huge value, so callers check
// for "not found" results first.
std::size_t at(int i) { return static_cast<std::size_t>(i - 1); }

// Returned by reference, so that ++count() lengthens the shared vector itself.
int& count() { return Refinable_Vector.Vector_Count; }

// Clamped to the storage really present, so a count larger than the vector, or a negative one,
// cannot lead a loop outside it.
int atom_total(const Magnetic_Atom_List_Type& list) {
  return std::clamp(list.N_Atoms, 0, static_cast<int>(list.Atoms.size()));
}

int domain_total(const Magnetic_Domain_Set_Type& d) { return std::clamp(d.Domain_Count, 0, magnetic::Max_Domains); }

// The second population row exists only with chirality; without it, row 2 is neither searched,
// numbered nor cleared of single codes.
int rows_of(const Magnetic_Domain_Set_Type& d) { return d.Chirality ? 2 : 1; }

// Setters work on set number N_Coef_Sets, so that count must itself be a valid set number. This
// test refuses a count above the maximum, where sets_of clamps it for loops.
bool has_set(const Magnetic_Atom_Type& a) { return a.N_Coef_Sets >= 1 && a.N_Coef_Sets <= atoms::Max_Coef_Sets; }

int sets_of(const Magnetic_Atom_Type& a) { return std::clamp(a.N_Coef_Sets, 0, atoms::Max_Coef_Sets); }

// The index of the magnetic code-name equal to `part` (any case); 0 when none.
int find_magnetic_code_name(std::string_view part) {
  // Callers pass the part up to and including the underscore, so for "Rx_Fe1" the text compared is
  // "RX_". An empty part gives 0, which callers take as unknown.
  const std::string want = text::Upper_Case(runtime::Trim_Right(part));
  if (want.empty()) return 0;
  for (std::size_t i = 0; i < Magnetic_Code_Names.size(); ++i)
    if (text::Upper_Case(Magnetic_Code_Names[i]) == want) return static_cast<int>(i) + 1;
  return 0;
}

std::string_view magnetic_code_name(int index) { return Magnetic_Code_Names[at(index)]; }

// The slot that code-name index 1 to 22 names in coefficient set k (1-based).
Atom_Field slot(Magnetic_Atom_Type& a, int index, int k) {
  // The result refers to the atom's own value, multiplier and code, so assigning through it
  // changes the atom. The index must already be in 1 to 22 and k a valid set.
  const std::size_t s = at(k);
  if (index <= 3) return {a.Rk[s][at(index)], a.Rk_Mult[s][at(index)], a.Rk_Code[s][at(index)]};
  if (index <= 6) return {a.Ik[s][at(index - 3)], a.Ik_Mult[s][at(index - 3)], a.Ik_Code[s][at(index - 3)]};
  // The spherical forms have their own values but share multipliers and codes with the Cartesian
  // ones. Index 7 therefore uses the same code as index 1, and once one is varied the other counts
  // as varied too.
  if (index <= 9) return {a.Rk_Spher[s][at(index - 6)], a.Rk_Mult[s][at(index - 6)], a.Rk_Code[s][at(index - 6)]};
  if (index <= 12)
    return {a.Ik_Spher[s][at(index - 9)], a.Ik_Mult[s][at(index - 9)], a.Ik_Code[s][at(index - 9)]};
  if (index == Index_Phase) return {a.Mphask[s], a.Mphask_Mult[s], a.Mphask_Code[s]};
  // Index 14 gives c = 0 and index 22 gives c = 8.
  const std::size_t c = at(index - Index_C1 + 1);
  return {a.Coef_BasF[s][c], a.Coef_BasF_Mult[s][c], a.Coef_BasF_Code[s][c]};
}

// Every code of coefficient sets 1..N_Coef_Sets of an atom, with its multiplier.
template <class F>
void each_code(Magnetic_Atom_Type& a, F f) {
  // Visits each stored code once. The spherical names add no pass of their own because they share
  // these codes; a second visit would lower the same code twice during renumbering.
  for (std::size_t s = 0; s < static_cast<std::size_t>(sets_of(a)); ++s) {
    for (std::size_t c = 0; c < 3; ++c) f(a.Rk_Code[s][c], a.Rk_Mult[s][c]);
    for (std::size_t c = 0; c < 3; ++c) f(a.Ik_Code[s][c], a.Ik_Mult[s][c]);
    f(a.Mphask_Code[s], a.Mphask_Mult[s]);
    for (std::size_t c = 0; c < static_cast<std::size_t>(atoms::Max_Coef_Sets); ++c)
      f(a.Coef_BasF_Code[s][c], a.Coef_BasF_Mult[s][c]);
  }
}

// Applies f to the code and multiplier of each population in use, the counterpart of each_code for
// domains.
template <class F>
void each_population(Magnetic_Domain_Set_Type& d, F f) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(domain_total(d)); ++i)
    for (std::size_t j = 0; j < static_cast<std::size_t>(rows_of(d)); ++j)
      f(d.Population_Codes[i][j], d.Population_Multipliers[i][j]);
}

// The first atom whose label equals the whole text (any case); 0 when none.
int magnetic_atom_labelled(std::string_view label, const Magnetic_Atom_List_Type& list) {
  const std::string want = text::Upper_Case(label);
  for (int i = 1; i <= atom_total(list); ++i)
    if (runtime::Text_Equal(text::Upper_Case(list.Atoms[at(i)].Label.view()), want)) return i;
  return 0;
}

struct Numbers {
  std::array<float, 5> values{};
  std::array<int, 5> ivalues{};
  int count = 0;
};

// A count other than 1 is how the readers tell a label from a number.
Numbers numbers_of(std::string_view s) {
  Numbers n;
  text::GETNUM(s, n.values, n.ivalues, n.count);
  return n;
}

// The value is written even when the result is false, so it may be used only after a true result.
bool one_number(std::string_view word, float& value) {
  const Numbers n = numbers_of(word);
  value = n.values[0];
  return n.count == 1;
}

// Keys are compared as four characters, hence the blank after the three-letter form.
bool is_fix_key(std::string_view key) { return key == "fix " || key == "fixe"; }

void no_set(const Magnetic_Atom_Type& a) { set_refcodes_error("No coefficient set for magnetic atom ", a.Label.view()); }

// FIX of one slot: its parameter, if any, leaves the atoms.
void fix_slot(Magnetic_Atom_List_Type& list, Magnetic_Atom_Type& a, int index) {
  // The code is copied before removal, which clears every slot sharing it, not just this one. A
  // slot with code 0 is left alone.
  const int c = slot(a, index, a.N_Coef_Sets).code;
  if (c != 0) Remove_Magnetic_Code(c, list);
}

// The vector entry data that stay the same while one call varies several slots of an atom.
struct Item {
  int atom;
  float lower, upper, step;
  int condition;
};

bool vary_slot(Magnetic_Atom_Type& a, int index, const Item& it) {
  Atom_Field f = slot(a, index, a.N_Coef_Sets);
  // A slot already refined keeps its number, bounds and multiplier, so repeating VARY adds no
  // second entry.
  if (f.code != 0) return true;
  // The entry is written one place past the end, and only on success do the count and slot follow.
  // With 5 parameters, entry 6 is filled, then the count and the code become 6; on failure both
  // stay as they were.
  if (!set_vector_entry(count() + 1, f.value, field_name(magnetic_code_name(index), a.Label.view()).view(), it.lower,
                        it.upper, it.step, it.condition, it.atom))
    return false;
  f.multiplier = 1.0f;
  f.code = ++count();
  return true;
}

// The slots of directives 1 to 3: real part 1 to 3, imaginary part 4 to 6.
std::pair<int, int> directive_slots(int directive) {
  if (directive == Directive_Rxyz) return {1, 3};
  if (directive == Directive_Ixyz) return {4, 6};
  return {1, 6};
}

// The population (domain, row) named by an EQUAL word; {0, 0} when none.
std::pair<int, int> population_of(std::string_view word, const Magnetic_Domain_Set_Type& d) {
  // Keeps the text up to the first lower-case "d" and at most eight characters after it. With the
  // "d" in second place that is ten characters, the width of a domain label. Callers make sure a
  // "d" is present.
  const std::size_t p = word.find('d');
  const std::string want = text::Upper_Case(runtime::Trim_Right(word.substr(0, std::min(word.size(), p + 1 + 8))));
  for (int i = 1; i <= domain_total(d); ++i)
    for (int j = 1; j <= rows_of(d); ++j)
      if (runtime::Text_Equal(text::Upper_Case(d.Domain_Labels[at(i)][at(j)].view()), want)) return {i, j};
  return {0, 0};
}

// References into the domain set, so assignments through them, and renumbering by a removal, are
// seen on both sides.
struct Population {
  int& code;
  float& multiplier;
};

Population population(Magnetic_Domain_Set_Type& d, int i, int j) {
  return {d.Population_Codes[at(i)][at(j)], d.Population_Multipliers[at(i)][at(j)]};
}

}  // namespace

int magnetic_directive_of(std::string_view piece) { return directive_of(piece, Magnetic_Directives); }

void Split_Magnetic_Directives(std::string_view text, int& count, std::vector<Instruction_Text>& pieces) {
  Split_At_Directive_Words(text, Magnetic_Directives, count, pieces);
}

// Applies "var" or "fix" to one atom, either to the slots of a directive or, with No_Directive, to
// the one slot named by code_index. Another key, or a code_index out of range, returns with no
// error set.
void Set_Magnetic_Atom_Codes(int directive, std::string_view key, int atom_number, int code_index, float lower,
                             float upper, float step, int condition, Magnetic_Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  if (atom_number < 1 || atom_number > atom_total(atoms)) {
    set_refcodes_error("Number of atom no defined");
    return;
  }
  const bool vary = key == "var";
  if (!vary && key != "fix") return;
  if (directive < 0 || (directive == No_Directive && (code_index < 0 || code_index > N_Magnetic_Code_Names)))
    return;
  Magnetic_Atom_Type& a = atoms.Atoms[at(atom_number)];
  // Must precede any use of slot, which indexes the arrays with N_Coef_Sets.
  if (!has_set(a)) {
    no_set(a);
    return;
  }
  const Item it{atom_number, lower, upper, step, condition};
  if (directive >= Directive_Magd) {
    set_refcodes_error(vary ? "Option Not defined by this type of variables"
                            : "Incompatible information for this type of variable ");
    return;
  }
  if (directive == No_Directive) {
    // Without a directive, a bare atom label does not say what to refine, so index 0 is an error.
    if (code_index == 0) {
      set_refcodes_error("Option not defined");
    } else if (code_index >= Index_C10) {
      set_refcodes_error(vary ? "Option Not defined by this type of variables"
                              : "Option not defined for this type of variable ");
    } else if (vary) {
      vary_slot(a, code_index, it);
    } else {
      fix_slot(atoms, a, code_index);
    }
    return;
  }
  const auto [first, last] = directive_slots(directive);
  // Each pass reads the slot's code afresh, because a removal renumbers the rest. With codes 4, 5,
  // 6 on x, y, z, fixing x leaves 4 and 5 on the others, and the next two passes each remove
  // number 4. When varying fails, the slots already varied stay so.
  for (int index = first; index <= last; ++index) {
    if (!vary)
      fix_slot(atoms, a, index);
    else if (!vary_slot(a, index, it))
      return;
  }
}

// Reads one piece in one of three forms: empty, for all atoms with zero bounds; numbers only, for
// all atoms with those bounds; or labels, each followed by its own numbers.
void Read_Magnetic_Code_Items(int directive, std::string_view key, std::string_view piece,
                              Magnetic_Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  auto every_atom = [&](float lower, float upper, float step, int condition) {
    for (int i = 1; i <= atom_total(atoms); ++i) {
      Set_Magnetic_Atom_Codes(directive, key, i, 0, lower, upper, step, condition, atoms);
      // The next setter call would reset the error, so the loop must stop here. An atom without a
      // coefficient set thus ends the pass, with earlier atoms already changed.
      if (Refcodes_Error_State.flag) return;
    }
  };
  if (runtime::Trimmed_Length(piece) == 0) {
    every_atom(0, 0, 0, 0);
    return;
  }
  std::array<Word, Max_Words + 1> words;
  int nw = 0;
  text::Split_Into_Words(piece, words, nw);
  // Must come before the loop below, as number has only Max_Words places.
  if (nw > Max_Words) {
    set_refcodes_error("Too many words in ", piece);
    return;
  }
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
    const float lower = all.values[0];
    // The numbers are lower bound, upper bound, step and condition. "0 2 0.01 1" sets all four;
    // "0.5" alone makes both bounds 0.5, with step and condition 0.
    every_atom(lower, all.count >= 2 ? all.values[1] : lower, all.count >= 3 ? all.values[2] : 0.0f,
               all.count >= 4 ? all.ivalues[3] : 0);
    return;
  }
  for (int k = 0; k < nw; ++k) {
    if (!is_label(k)) continue;  // numbers before the first label are ignored
    const std::string_view word = words[static_cast<std::size_t>(k)].trimmed();
    int index = 0;
    std::string_view label = word;
    // "Rx_Fe1" splits at the first underscore into a code-name and the label "Fe1". A word without
    // one is all label and keeps index 0, which works only with a directive. When a directive is
    // given, the code-name is still checked but the directive chooses the slots.
    if (const std::size_t u = word.find('_'); u != std::string_view::npos) {
      index = find_magnetic_code_name(word.substr(0, u + 1));
      if (index == 0) {
        set_refcodes_error("Code-name not found for ", word);
        return;
      }
      label = word.substr(u + 1);
    }
    const int atom = magnetic_atom_labelled(label, atoms);
    if (atom == 0) {
      set_refcodes_error(" Atom label not found for ", piece);
      return;
    }
    float v[4] = {};
    int iv[4] = {};
    int n = 0;
    // Collects the numbers up to the next label. In "Fe1 0 2 Fe2", Fe1 gets bounds 0 and 2 and Fe2
    // gets zeros. Numbers after the fourth are passed over.
    for (int j = k + 1; j < nw && !is_label(j); ++j)
      if (n < 4) {
        v[n] = number[static_cast<std::size_t>(j)].values[0];
        iv[n] = number[static_cast<std::size_t>(j)].ivalues[0];
        ++n;
      }
    const float upper = n >= 2 ? v[1] : v[0];
    Set_Magnetic_Atom_Codes(directive, key, atom, index, v[0], upper, n >= 3 ? v[2] : 0.0f, n >= 4 ? iv[3] : 0,
                            atoms);
    if (Refcodes_Error_State.flag) return;
  }
}

// Takes parameter n off all magnetic slots and closes the gap in their numbering: removing 4 from
// codes 3, 4, 4, 5 leaves 3, 0, 0, 4. The number is taken by value because callers pass a slot's
// own code, which is cleared during the walk.
void Remove_Magnetic_Code(int n, Magnetic_Atom_List_Type& atoms) {
  // Code 0 marks unrefined slots, so going on with n = 0 would match those and lower all the
  // others.
  if (n < 1) return;
  bool found = false;
  const int total = atom_total(atoms);
  for (int i = 1; i <= total; ++i)
    each_code(atoms.Atoms[at(i)], [&](int& code, float& mult) {
      if (code == n) {
        code = 0;
        mult = 0.0f;
        found = true;
      }
    });
  for (int i = 1; i <= total; ++i)
    each_code(atoms.Atoms[at(i)], [&](int& code, float&) {
      if (code > n) --code;
    });
  // The vector entry is dropped once however many slots shared it.
  if (found) Remove_Vector_Param(n);
}

// Applies "var" or "fix" to a single population. Only Directive_Magd acts on it; Directive_Rxyz
// returns without an error and any other directive sets one.
void Set_Domain_Codes(int directive, std::string_view key, int domain, int row, float lower, float upper, float step,
                      int condition, Magnetic_Domain_Set_Type& domains) {
  Reset_Refcodes_Error();
  if (domain < 1 || domain > domain_total(domains) || row < 1 || row > rows_of(domains)) {
    set_refcodes_error("Number of domains no defined");
    return;
  }
  const bool vary = key == "var";
  if (!vary && key != "fix") return;
  if (directive == Directive_Rxyz) return;
  if (directive != Directive_Magd) {
    set_refcodes_error("Option not defined");
    return;
  }
  Population p = population(domains, domain, row);
  if (!vary) {
    // Also frees the other populations tied to the same parameter.
    if (p.code != 0) Remove_Domain_Code(p.code, domains);
    return;
  }
  // As with atom slots, a population already refined keeps its entry.
  if (p.code != 0) return;
  const runtime::Fixed_Text<10>& label = domains.Domain_Labels[at(domain)][at(row)];
  // The label serves as the parameter name, and the owner is given as 0 where an atom slot gives
  // its atom number. The code and count change only after the entry has been accepted.
  if (!set_vector_entry(count() + 1, domains.Populations[at(domain)][at(row)], label.trimmed(), lower, upper, step,
                        condition, 0))
    return;
  p.multiplier = 1.0f;
  p.code = ++count();
}

void Read_Domain_Code_Items(int directive, std::string_view key, std::string_view piece,
                            Magnetic_Domain_Set_Type& domains) {
  Reset_Refcodes_Error();
  // An empty piece takes in all populations, with bounds, step and condition 0, unlike named ones,
  // which get 0 to 1.
  if (runtime::Trimmed_Length(piece) == 0) {
    for (int i = 1; i <= domain_total(domains); ++i)
      for (int j = 1; j <= rows_of(domains); ++j) {
        Set_Domain_Codes(directive, key, i, j, 0, 0, 0, 0, domains);
        if (Refcodes_Error_State.flag) return;
      }
    return;
  }
  std::array<Word, Max_Words + 1> words;
  int nw = 0;
  text::Split_Into_Words(piece, words, nw);
  if (nw > Max_Words) {
    set_refcodes_error("Too many words in ", piece);
    return;
  }
  // Looks up the words for each population rather than the reverse, so a label carried by two
  // populations selects both, and a word matching none is passed over without an error. A repeated
  // word does no harm: the second call finds the work done.
  for (int i = 1; i <= domain_total(domains); ++i)
    for (int j = 1; j <= rows_of(domains); ++j)
      for (int k = 0; k < nw; ++k) {
        const std::string want = text::Upper_Case(words[static_cast<std::size_t>(k)].view());
        if (!runtime::Text_Equal(text::Upper_Case(domains.Domain_Labels[at(i)][at(j)].view()), want)) continue;
        // A population named by label is varied between 0 and 1 with step 0.01 and condition 1;
        // numbers on the line do not alter this.
        Set_Domain_Codes(directive, key, i, j, 0.0f, 1.0f, 0.01f, 1, domains);
        if (Refcodes_Error_State.flag) return;
      }
}

void Read_Magnetic_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                              Magnetic_Atom_List_Type& atoms, Magnetic_Domain_Set_Type& domains) {
  Reset_Refcodes_Error();
  if (last_line < first_line) return;
  const int last = std::min(last_line, structure_files::usable_lines(text));
  std::vector<Instruction_Text> pieces;
  // Carries the last directive of a FIX or VARY line over to later EQUAL lines, which have none of
  // their own. It decides whether their words are read as domain or atom names.
  int remembered = No_Directive;
  for (int i = std::max(first_line, 1); i <= last; ++i) {
    std::string line, key;
    if (!Code_Instruction(text.Lines[at(i)].view(), Instruction_Length, 4, line, key)) continue;
    if (is_fix_key(key) || key == "vary") {
      text::Cut_First_Word(line);
      int n = 0;
      Split_Magnetic_Directives(line, n, pieces);
      for (Instruction_Text& piece : pieces) {
        const int directive = magnetic_directive_of(piece.view());
        // The directive word is removed so that the item readers do not take it for a label.
        if (directive != No_Directive) text::Cut_First_Word(piece.ref());
        const std::string_view k = is_fix_key(key) ? "fix" : "var";
        if (directive == Directive_Magd)
          Read_Domain_Code_Items(directive, k, piece.view(), domains);
        else
          Read_Magnetic_Code_Items(directive, k, piece.view(), atoms);
        remembered = directive;
        if (Refcodes_Error_State.flag) {
          // Reading stops at the first failing piece, with the 1-based line number recorded;
          // changes from earlier pieces remain.
          Refcodes_Error_Line = i;
          return;
        }
      }
      continue;
    }
    if (key == "equa") {
      text::Cut_First_Word(line);
      if (remembered == Directive_Magd)
        Equal_Domain_Codes(line, domains);
      else
        Equal_Magnetic_Atom_Codes(line, atoms);
      if (Refcodes_Error_State.flag) Refcodes_Error_Line = i;
    }
  }
}

// Ties the slots named after the first word to the parameter of the first. Each may be followed by
// its own multiplier; without one it takes the multiplier of the first. Pairs handled before an
// error stay tied.
void Equal_Magnetic_Atom_Codes(std::string_view line, Magnetic_Atom_List_Type& atoms) {
  Reset_Refcodes_Error();
  Equal_Words words;
  int nw = 0;
  if (!Split_Equal_Words(line, words, nw)) return;
  auto atom_of = [&](std::string_view word) {
    return magnetic_atom_labelled(word.substr(word.find('_') + 1), atoms);
  };
  // Cuts at the first underscore and keeps it, as the code-names include it.
  auto index_of = [](std::string_view word) { return find_magnetic_code_name(word.substr(0, word.find('_') + 1)); };
  const std::string_view w = words[0].trimmed();
  if (w.find('_') == std::string_view::npos) {
    set_refcodes_error("The name ", w, " does not fit any known code-name of Talvex ");
    return;
  }
  const int father = atom_of(w);
  if (father == 0) {
    set_refcodes_error(" Atom label not found for ", line);
    return;
  }
  const int fi = index_of(w);
  if (fi == 0) {
    set_refcodes_error("Code-name not found for parameter name: ", w);
    return;
  }
  // Keeps the index within what slot can address.
  if (fi >= Index_C10) {
    set_refcodes_error("Incompatible Code-name for parameter name: ", w);
    return;
  }
  Magnetic_Atom_Type& fa = atoms.Atoms[at(father)];
  if (!has_set(fa)) {
    no_set(fa);
    return;
  }
  // The set number of the first atom is used for all the others in the line, even for atoms that
  // have more sets.
  const int k = fa.N_Coef_Sets;
  Atom_Field f = slot(fa, fi, k);
  if (f.code == 0) {
    set_refcodes_error("No refinable parameter was selected for ", w);
    return;
  }
  // Copied rather than referred to, because the line may name the same slot again with a number
  // and change its multiplier, while later words still take the original one.
  const float m = f.multiplier;
  for (int n = 2; n <= nw;) {
    const std::string_view c = words[at(n)].trimmed();
    if (c.find('_') == std::string_view::npos) {
      set_refcodes_error("No Talvex code-name was found for ", c);
      return;
    }
    const int child = atom_of(c);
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
    // Word n counts from 1, so words[n] is the word after it, and n < nw guards the last. In
    // "Rx_Fe1 Ry_Fe1 0.5 Rz_Fe1", Ry_ takes 0.5 and n goes from 2 to 4; Rz_ is last and takes the
    // first word's multiplier.
    if (float v = 0.0f; n < nw && one_number(words[static_cast<std::size_t>(n)].view(), v)) {
      factor = v;
      n += 2;
    } else {
      n += 1;
    }
    if (ci >= Index_C10) {
      set_refcodes_error("Incompatible Code-name for parameter name: ", c);
      return;
    }
    // The child's slot lies in the father's set k, which the child must have.
    Magnetic_Atom_Type& ca = atoms.Atoms[at(child)];
    // With k = 2, an atom with one set is refused, and an atom with three is tied in its second
    // set, not its last.
    if (!has_set(ca) || ca.N_Coef_Sets < k) {
      no_set(ca);
      return;
    }
    Atom_Field s = slot(ca, ci, k);
    // The slot's former parameter must go before the new code is copied, since the removal can
    // renumber the first slot. With 2 here and 5 there, the removal turns 5 into 4, and f.code,
    // being a reference, then yields 4. Slots that shared the old parameter become unrefined. An
    // equal code is kept, as removing it would destroy the parameter being shared.
    if (s.code > 0 && s.code != f.code) Remove_Magnetic_Code(s.code, atoms);
    s.code = f.code;
    s.multiplier = factor;
    Num_Constraint_Relations += 1;
  }
}

// Does for populations what Equal_Magnetic_Atom_Codes does for atom slots, with whole domain
// labels in place of code-name and atom label.
void Equal_Domain_Codes(std::string_view line, Magnetic_Domain_Set_Type& domains) {
  Reset_Refcodes_Error();
  Equal_Words words;
  int nw = 0;
  if (!Split_Equal_Words(line, words, nw)) return;
  const std::string_view w = words[0].trimmed();
  // Must precede population_of, which measures the label from the position of the "d".
  if (w.find('d') == std::string_view::npos) {
    set_refcodes_error("The name ", w, " does not fit any known code-name of Talvex ");
    return;
  }
  const auto [fd, fr] = population_of(w, domains);
  if (fd == 0) {
    set_refcodes_error(" Domain label not found for ", w);
    return;
  }
  Population f = population(domains, fd, fr);
  if (f.code == 0) {
    set_refcodes_error("No refinable parameter was selected for ", w);
    return;
  }
  const float m = f.multiplier;
  for (int n = 2; n <= nw;) {
    const std::string_view c = words[at(n)].trimmed();
    if (c.find('d') == std::string_view::npos) {
      set_refcodes_error("No Talvex code-name was found for ", c);
      return;
    }
    const auto [cd, cr] = population_of(c, domains);
    if (cd == 0) {
      set_refcodes_error(" Domain label not found for ", c);
      return;
    }
    float factor = m;
    // The number after a label is used up together with it, so the loop does not meet it as a
    // label.
    if (float v = 0.0f; n < nw && one_number(words[static_cast<std::size_t>(n)].view(), v)) {
      factor = v;
      n += 2;
    } else {
      n += 1;
    }
    Population p = population(domains, cd, cr);
    // Same order as for atoms: remove first, then read f.code, which the removal may have lowered.
    if (p.code > 0 && p.code != f.code) Remove_Domain_Code(p.code, domains);
    p.code = f.code;
    p.multiplier = factor;
    Num_Constraint_Relations += 1;
  }
}

// Clears and renumbers as Remove_Magnetic_Code does, but walks the populations; n is again a copy
// of a code that gets cleared.
void Remove_Domain_Code(int n, Magnetic_Domain_Set_Type& domains) {
  if (n < 1) return;
  bool found = false;
  each_population(domains, [&](int& code, float& mult) {
    if (code == n) {
      code = 0;
      mult = 0.0f;
      found = true;
    }
  });
  each_population(domains, [&](int& code, float&) {
    if (code > n) --code;
  });
  if (found) Remove_Vector_Param(n);
}

void Clear_Refinement_Codes(Magnetic_Atom_List_Type& atoms) {
  for (int i = 1; i <= atom_total(atoms); ++i) {
    Magnetic_Atom_Type& a = atoms.Atoms[at(i)];
    // Goes through all the sets the arrays can hold, not just N_Coef_Sets, so no old code
    // reappears if the number of sets is raised later. The refinable vector and its count are not
    // touched here.
    for (std::size_t s = 0; s < static_cast<std::size_t>(atoms::Max_Coef_Sets); ++s) {
      a.Rk_Code[s] = {};
      a.Rk_Mult[s] = {};
      a.Ik_Code[s] = {};
      a.Ik_Mult[s] = {};
      a.Mphask_Code[s] = 0;
      a.Mphask_Mult[s] = 0.0f;
      a.Coef_BasF_Code[s] = {};
      a.Coef_BasF_Mult[s] = {};
    }
  }
}

void Clear_Refinement_Codes(Magnetic_Domain_Set_Type& domains) {
  for (std::size_t i = 0; i < static_cast<std::size_t>(domain_total(domains)); ++i) {
    // Clears both rows whatever Chirality says, so row 2 holds no old code if chirality is
    // switched on afterwards.
    domains.Population_Codes[i] = {};
    domains.Population_Multipliers[i] = {};
  }
}

}  // namespace qv::refinement_codes
