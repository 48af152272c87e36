/*
 * Turns the instruction lines of an atom list into refinement codes and restraints.
 * Read_Atom_Code_Lines picks a routine by the four-character key of each line; FIX and VARY lines
 * are first cut into pieces at their directive words, and Read_Atom_Code_Items resolves each piece
 * into atoms, code-names and limits for Fill_Atom_Codes. These routines return no status: failures
 * travel through Refcodes_Error_State, which Read_Atom_Code_Items and Fill_Atom_Codes clear at
 * entry, so it must be tested right after a call and before the next one.
 */
#include "library/refinement_codes/atom_code_lines.h"

#include <algorithm>
#include <string>

#include "library/refinement_codes/atom_codes.h"
#include "library/refinement_codes/code_lines.h"
#include "library/refinement_codes/code_names.h"
#include "library/refinement_codes/equal_relations.h"
#include "library/refinement_codes/refcodes_error.h"
#include "library/refinement_codes/restraints.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

namespace {

constexpr int Max_Item_Words = 30;

using Word = runtime::Fixed_Text<20>;

struct Numbers {
  std::array<float, 5> values{};
  std::array<int, 5> ivalues{};
  int count = 0;
};

// The count decides what a word is: exactly one number makes it a number, anything else makes it a
// label.
Numbers numbers_of(std::string_view s) {
  Numbers n;
  text::GETNUM(s, n.values, n.ivalues, n.count);
  return n;
}

// Bounds, step and condition from up to four numbers.
struct Limits {
  float lower = 0.0f, upper = 0.0f, step = 0.0f;
  int condition = 0;
};

// A single number sets both bounds, so 0.3 gives lower = upper = 0.3. With "0 5 0.1" the bounds
// are 0 and 5, the step 0.1 and the condition stays 0. The condition is taken from the integer
// reading of the fourth number.
Limits limits_of(const float* v, const int* iv, int count) {
  Limits l;
  if (count >= 1) l.lower = l.upper = v[0];
  if (count >= 2) l.upper = v[1];
  if (count >= 3) l.step = v[2];
  if (count >= 4) l.condition = iv[3];
  return l;
}

// Fill_Atom_Codes for every atom of the list, up to the first that fails.
void fill_every_atom(int directive, std::string_view key, const Limits& l, atoms::Atom_Site_List_Type& atoms,
                     const symmetry::SpaceGroup_Type& group) {
  const int n = atoms::atom_count(atoms);
  for (int i = 1; i <= n; ++i) {
    Fill_Atom_Codes(directive, key, i, 0, l.lower, l.upper, l.step, l.condition, atoms, group);
    // Leaving at once keeps the message: the next Fill_Atom_Codes would clear it at entry.
    if (Refcodes_Error_State.flag) return;
  }
}

// The first atom whose label equals `label` (both upper-cased, blank-padded); 0 when none.
int atom_labelled(std::string_view label, const atoms::Atom_Site_List_Type& atoms) {
  // With duplicate labels the first atom in the list wins; the result is 1-based, which leaves 0
  // free for no match.
  const std::string want = text::Upper_Case(label);
  const int n = atoms::atom_count(atoms);
  for (int i = 1; i <= n; ++i)
    if (runtime::Text_Equal(text::Upper_Case(atoms.Atoms[static_cast<std::size_t>(i - 1)].Label.view()), want))
      return i;
  return 0;
}

// Keys are four characters long, so "FIX O1" arrives as "fix " with its blank and "Fixed" as
// "fixe".
bool is_fix_key(std::string_view key) { return key == "fix " || key == "fixe"; }

}  // namespace

namespace {

// The number (1-based) of the directive word `word` is, in any case; 0 when none.
int directive_number(std::string_view word, std::span<const std::string_view> words) {
  // Directive words have at most four letters, so a longer word cannot match. The listed words are
  // blank-padded ("xyz ") and are trimmed before comparing, while the whole word must agree.
  if (word.empty() || word.size() > 4) return 0;
  const std::string key = text::Lower_Case(word);
  for (std::size_t k = 0; k < words.size(); ++k)
    if (key == runtime::Trim_Right(words[k])) return static_cast<int>(k) + 1;
  return 0;
}

// The first blank-delimited word of a text.
std::string_view first_word(std::string_view text) {
  const std::size_t from = text.find_first_not_of(' ');
  if (from == std::string_view::npos) return {};
  const std::size_t to = text.find(' ', from);
  return text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
}

}  // namespace

int directive_of(std::string_view piece) { return directive_number(first_word(piece), Atom_Directives); }

int directive_of(std::string_view piece, std::span<const std::string_view> words) {
  return directive_number(first_word(piece), words);
}

void Split_At_Directive_Words(std::string_view text, std::span<const std::string_view> words, int& count,
                              std::vector<Instruction_Text>& pieces) {
  pieces.clear();
  count = 0;
  // Positions are collected first and the text is copied afterwards. "O1 0.1 xyz O2 occ Fe1" has
  // cuts at 7 and 14 and gives "O1 0.1 ", "xyz O2 " and "occ Fe1".
  std::vector<std::size_t> cuts;  // where each directive word begins
  for (std::size_t p = text.find_first_not_of(' '); p != std::string_view::npos;) {
    std::size_t end = text.find(' ', p);
    if (end == std::string_view::npos) end = text.size();
    if (directive_number(text.substr(p, end - p), words) > 0) cuts.push_back(p);
    p = text.find_first_not_of(' ', end);
  }
  auto piece = [&](std::size_t from, std::size_t to) {
    pieces.emplace_back(text.substr(from, to - from));
    ++count;
  };
  // Even an empty text yields one piece, so a keyword standing alone still reaches
  // Read_Atom_Code_Items.
  if (cuts.empty()) {
    piece(0, text.size());
    return;
  }
  if (runtime::Trimmed_Length(text.substr(0, cuts.front())) > 0) piece(0, cuts.front());
  for (std::size_t i = 0; i < cuts.size(); ++i) piece(cuts[i], i + 1 < cuts.size() ? cuts[i + 1] : text.size());
}

void Split_Directives(std::string_view text, int& count, std::vector<Instruction_Text>& pieces) {
  Split_At_Directive_Words(text, Atom_Directives, count, pieces);
}

void Read_Atom_Code_Items(int directive, std::string_view key, std::string_view piece,
                          atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group) {
  Reset_Refcodes_Error();
  // "FIX all" ends here: once its directive word is cut off, nothing is left, which selects every
  // atom with zero limits.
  if (runtime::Trimmed_Length(piece) == 0) {
    fill_every_atom(directive, key, Limits{}, atoms, group);
    return;
  }
  // One slot above the limit lets a piece of 31 words be told from one of 30. The check below must
  // precede the loop over the words, because the number array has only 30 places.
  std::array<Word, Max_Item_Words + 1> words;
  int nw = 0;
  text::Split_Into_Words(piece, words, nw);
  if (nw > Max_Item_Words) {
    set_refcodes_error("Too many words in ", piece);
    return;
  }
  std::array<Numbers, Max_Item_Words> number;
  bool any_label = false;
  for (int k = 0; k < nw; ++k) {
    number[static_cast<std::size_t>(k)] = numbers_of(words[static_cast<std::size_t>(k)].view());
    any_label = any_label || number[static_cast<std::size_t>(k)].count != 1;
  }
  auto is_label = [&](int k) { return number[static_cast<std::size_t>(k)].count != 1; };

  // Without a label the numbers apply to every atom. The piece is read again as a whole to get its
  // numbers in one array; a count outside 1 to 4 is refused.
  if (!any_label) {
    const Numbers all = numbers_of(piece);
    if (all.count < 1 || all.count > 4) {
      set_refcodes_error("Only numbers in ", piece);
      return;
    }
    fill_every_atom(directive, key, limits_of(all.values.data(), all.ivalues.data(), all.count), atoms, group);
    return;
  }

  for (int k = 0; k < nw; ++k) {
    if (!is_label(k)) continue;  // numbers before the first label are ignored
    const std::string_view word = words[static_cast<std::size_t>(k)].trimmed();
    int index = 0;
    std::string_view label = word;
    // The split is at the first underscore, which stays with the code-name: "Y_O1" gives "Y_" and
    // the label "O1". A word without an underscore keeps index 0, and then the directive alone
    // says what is meant.
    if (const std::size_t u = word.find('_'); u != std::string_view::npos) {
      index = find_code_name(word.substr(0, u + 1));
      if (index == 0) {
        set_refcodes_error("Code-name not found for ", word);
        return;
      }
      label = word.substr(u + 1);
    }
    const int atom = atom_labelled(label, atoms);
    if (atom == 0) {
      set_refcodes_error(" Atom label not found for ", piece);
      return;
    }
    float v[4] = {};
    int iv[4] = {};
    int count = 0;
    // The numbers up to the next label belong to this one. Those after the fourth are passed over
    // without an error.
    for (int j = k + 1; j < nw && !is_label(j); ++j)
      if (count < 4) {
        v[count] = number[static_cast<std::size_t>(j)].values[0];
        iv[count] = number[static_cast<std::size_t>(j)].ivalues[0];
        ++count;
      }
    const Limits l = limits_of(v, iv, count);
    Fill_Atom_Codes(directive, key, atom, index, l.lower, l.upper, l.step, l.condition, atoms, group);
    if (Refcodes_Error_State.flag) return;
  }
}

void Read_Atom_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                          atoms::Atom_Site_List_Type& atoms, const symmetry::SpaceGroup_Type& group) {
  Reset_Refcodes_Error();
  if (last_line < first_line) return;
  const int last = std::min(last_line, structure_files::usable_lines(text));
  std::vector<Instruction_Text> pieces;
  // Line numbers are 1-based; raising the start to 1 keeps the index i - 1 from going below zero.
  for (int i = std::max(first_line, 1); i <= last; ++i) {
    std::string line, key;
    if (!Code_Instruction(text.Lines[static_cast<std::size_t>(i - 1)].view(), Instruction_Length, 4, line, key)) continue;

    if (is_fix_key(key) || key == "vary") {
      text::Cut_First_Word(line);
      int count = 0;
      Split_Directives(line, count, pieces);
      for (Instruction_Text& piece : pieces) {
        const int directive = directive_of(piece.view());
        // The first word is removed only when it is a directive. Otherwise it is already an item,
        // such as the label in "VARY Y_O1", and has to stay in the piece.
        if (directive != No_Directive) text::Cut_First_Word(piece.ref());
        Read_Atom_Code_Items(directive, is_fix_key(key) ? "fix" : "var", piece.view(), atoms, group);
        if (Refcodes_Error_State.flag) {
          Refcodes_Error_Line = i;
          return;
        }
      }
      continue;
    }
    if (key == "equa") {
      text::Cut_First_Word(line);
      Equal_Atom_Codes(line, atoms);
      if (Refcodes_Error_State.flag) Refcodes_Error_Line = i;
      continue;
    }
    void (*setter)(std::string_view, const atoms::Atom_Site_List_Type&) = nullptr;
    if (key == "afix") setter = Set_Afix_Restraint;
    if (key == "dfix") setter = Set_Dfix_Restraint;
    if (key == "tfix") setter = Set_Tfix_Restraint;
    if (setter) {
      text::Cut_First_Word(line);
      // An EQUAL line may have left the flag set without stopping the reading, so the flag cannot
      // tell whether this setter failed. A changed serial number can.
      const int before = refcodes_error_serial();
      setter(line, atoms);
      if (refcodes_error_serial() != before) Refcodes_Error_Line = i;
    }
    // "aequ", "dequ", "flat", "tequ" and every other key: nothing to do.
  }
}

}  // namespace qv::refinement_codes
