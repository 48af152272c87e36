/*
 * Turns DFIX, AFIX and TFIX lines into distance, angle and torsion restraints on atoms of the
 * asymmetric unit. An allocation routine first counts the groups of names in the text, sizes the
 * lists and zeroes their counters; the setters then parse single lines and append at those
 * counters. A setter expects the line without its keyword, since it reads the first word as the
 * target. The setters share read_line, steered by a Fix_Kind, and store nothing from a line it
 * refuses.
 */
#include "library/refinement_codes/restraints.h"

#include <algorithm>
#include <string>

#include "library/refinement_codes/refcodes_error.h"
#include "library/text/text_basics.h"

namespace qv::refinement_codes {

namespace {

// Applies to the counting pass alone, after leading blanks are removed; the setters read their
// line uncut, and entry makes room for what was not counted.
constexpr int Line_Length = 132;
constexpr int Max_Count_Words = 40;

// What distinguishes the three keywords.
struct Fix_Kind {
  std::string_view key;
  int group;      // names per restraint
  int max_words;  // words of a line
  float sigma_default, sigma_min;
  std::string_view bad_target, no_names, first_atom, some_names;
};

// Twenty words hold a target, a sigma and nine pairs.
constexpr Fix_Kind Dfix{"DFIX", 2, 20, 0.02f, 0.0001f, "Error in DFIX line: ", "Illegal DFIX command  ",
                        " The first atom in DFIX command must belong to the asymmetric unit: ",
                        "  Some atom names in"};
constexpr Fix_Kind Afix{"AFIX", 3, 30, 0.2f, 0.001f, "Error in AFIX line: ", "Illegal AFIX command  ",
                        " The first atom in AFIX command must belong to the asymmetric unit: ",
                        "  Some atom names in "};
constexpr Fix_Kind Tfix{"TFIX", 4, 30, 0.5f, 0.02f, "Error in TFIX line: ", "Illegal TFIX command  ",
                        " The first atom in TFIX must belong to the asymmetric unit: ", "  Some atom names in"};
constexpr std::string_view Not_Found_Tail = " not found in the asymmetric unit";

using Word = runtime::Fixed_Text<30>;

// Atom numbers start at 1, so 0 marks a name not yet found. The first name may carry no symmetry
// code, so codes[0] belongs to the second atom.
struct Group {
  std::array<int, 4> atoms{};
  std::array<Symm_Code_Text, 3> codes;
};

// True when the word gives exactly one number. The output is written in either case, so do not
// pass a variable whose old content is still needed.
bool one_number(std::string_view word, float& value) {
  std::array<float, 5> values{};
  std::array<int, 5> ivalues{};
  int n = 0;
  text::GETNUM(word, values, ivalues, n);
  value = values[0];
  return n == 1;
}

// Reads the target, the sigma and the groups of names of one line; false
// (with the message set) when the line is refused.
bool read_line(std::string_view line, const atoms::Atom_Site_List_Type& atoms, const Fix_Kind& kind, float& target,
               float& sigma, std::vector<Group>& groups) {
  std::array<Word, 31> store;
  int nw = 0;
  // The extra slot lets nw exceed max_words, which the next test relies on. The store must keep at
  // least max_words + 1 entries, so a limit above 30 needs a larger one.
  text::Split_Into_Words(line, text::Text_Array(store.data()->data(), kind.max_words + 1, Word::capacity()), nw);
  if (nw > kind.max_words) {
    set_refcodes_error("Too many words in ", line);
    return false;
  }
  auto word = [&](int k) { return store[static_cast<std::size_t>(k - 1)].trimmed(); };
  if (nw < 1 || !one_number(word(1), target)) {
    set_refcodes_error(kind.bad_target, line);
    return false;
  }
  int start = 2;
  sigma = kind.sigma_default;
  // The words "1.5 0 C1 O1" of a DFIX line give sigma 0.0001, the minimum, and names from word 3;
  // "1.5 C1 O1" keeps the default 0.02 with names from word 2. The separate s protects that
  // default when the word is no number.
  if (float s = 0.0f; nw >= 2 && one_number(word(2), s)) {
    sigma = std::max(s, kind.sigma_min);
    start = 3;
  }
  if (start > nw) {
    set_refcodes_error(kind.no_names, line);
    return false;
  }
  const int n_atoms = atoms::atom_count(atoms);
  for (int first = start; first <= nw; first += kind.group) {
    Group g;
    std::array<std::string, 4> names;
    // Smaller than the group size only for an incomplete last group: four names on an AFIX line
    // give 3, then 1, and the whole line is refused.
    const int given = std::min(kind.group, nw - first + 1);
    for (int j = 0; j < given; ++j) {
      std::string_view name = word(first + j);
      if (j == 0 && name.find('_') != std::string_view::npos) {
        set_refcodes_error(kind.first_atom, line);
        return false;
      }
      if (const std::size_t u = name.find('_'); u != std::string_view::npos) {
        // The index j - 1 is valid because an underscore in the first name has already been
        // refused.
        g.codes[static_cast<std::size_t>(j - 1)] = name.substr(u + 1);
        name = name.substr(0, u);
      }
      names[static_cast<std::size_t>(j)] = text::Upper_Case(name);
    }
    // Every name looked for in one scan, which stops once all are found.
    for (int i = 1; i <= n_atoms && given == kind.group; ++i) {
      const std::string label = text::Upper_Case(atoms.Atoms[static_cast<std::size_t>(i - 1)].Label.view());
      bool all = true;
      for (int j = 0; j < given; ++j) {
        // One atom may answer to several names of the group, as when an atom is restrained against
        // its own symmetry image.
        if (runtime::Text_Equal(label, names[static_cast<std::size_t>(j)])) g.atoms[static_cast<std::size_t>(j)] = i;
        all = all && g.atoms[static_cast<std::size_t>(j)] != 0;
      }
      if (all) break;
    }
    // An incomplete group skips the scan and fails here with the same message as an unknown label.
    // For pairs and triples the unused places of atoms stay 0 and must not be tested.
    const bool found = given == kind.group &&
                       std::none_of(g.atoms.begin(), g.atoms.begin() + kind.group, [](int a) { return a == 0; });
    if (!found) {
      set_refcodes_error(kind.some_names, line, Not_Found_Tail);
      return false;
    }
    groups.push_back(g);
  }
  return true;
}

// Entries n + 1 .. n + count of a list, growing it when the counting pass
// gave it less room.
template <class T>
T& entry(std::vector<T>& list, int k) {
  // Growing the list can move it, so a returned reference must be used before the next call.
  if (static_cast<int>(list.size()) < k) list.resize(static_cast<std::size_t>(k));
  return list[static_cast<std::size_t>(k - 1)];
}

// The number of words after the keyword when the line is a `key` line.
bool keyword_words(std::string_view line, std::string_view key, int& n) {
  std::string work = runtime::Adjust_Left(line).substr(0, Line_Length);
  // Four characters are compared, whatever their case, so a longer first word beginning with the
  // key matches too.
  if (text::Upper_Case(std::string_view(work).substr(0, 4)) != key) return false;
  text::Cut_First_Word(work);
  std::array<runtime::Fixed_Text<15>, Max_Count_Words> words;
  n = 0;
  text::Split_Into_Words(work, words, n);
  return true;
}

struct Totals {
  int dist = 0, angle = 0, torsion = 0;
};

// Adds the restraints of one text to the totals; the numbers of keyword
// lines go to the three counters when given.
void count_text(const structure_files::File_Lines_Type& text, Totals& totals, int* dist_lines, int* angle_lines,
                int* torsion_lines) {
  const int n_lines = structure_files::usable_lines(text);
  int n = 0;
  for (int i = 0; i < n_lines; ++i) {
    const std::string_view line = text.Lines[static_cast<std::size_t>(i)].view();
    if (keyword_words(line, "AFIX", n)) {
      // The division drops the target and an optional sigma: with both and two triples, 8 / 3
      // gives 2.
      totals.angle += n / 3;
      if (angle_lines) ++*angle_lines;
    } else if (keyword_words(line, "DFIX", n)) {
      // The target is taken off first so that a sigma does not complete a pair: with both and two
      // pairs, 5 / 2 gives 2, where 6 / 2 would give 3.
      totals.dist += (n - 1) / 2;  // nothing for a line without words: -1/2 is 0
      if (dist_lines) ++*dist_lines;
    } else if (keyword_words(line, "TFIX", n)) {
      totals.torsion += n / 4;
      if (torsion_lines) ++*torsion_lines;
    }
  }
}

void allocate(const Totals& totals) {
  Dist_Restraints.assign(static_cast<std::size_t>(totals.dist), Restraint_Dist_Type{});
  Angle_Restraints.assign(static_cast<std::size_t>(totals.angle), Restraint_Angle_Type{});
  Torsion_Restraints.assign(static_cast<std::size_t>(totals.torsion), Restraint_Torsion_Type{});
  Dist_Restraints.shrink_to_fit();
  Angle_Restraints.shrink_to_fit();
  Torsion_Restraints.shrink_to_fit();
  // The setters count up from here, so they fill the sized lists from the first entry.
  Num_Dist_Restraints = Num_Angle_Restraints = Num_Torsion_Restraints = 0;
}

}  // namespace

void Alloc_Restraint_Lists(const structure_files::File_Lines_Type& text) {
  Totals totals;
  count_text(text, totals, nullptr, nullptr, nullptr);
  allocate(totals);
}

void Alloc_Restraint_Lists_Phases(std::span<const structure_files::File_Lines_Type> texts,
                                  lib::Vector_View<int> dist_lines, lib::Vector_View<int> angle_lines,
                                  lib::Vector_View<int> torsion_lines) {
  // The size of dist_lines sets how many texts are counted. Where another view is shorter, its
  // line count is skipped but the restraints still enter the totals.
  const int n_phases = dist_lines.size();
  for (int p = 1; p <= dist_lines.size(); ++p) dist_lines(p) = 0;
  for (int p = 1; p <= angle_lines.size(); ++p) angle_lines(p) = 0;
  for (int p = 1; p <= torsion_lines.size(); ++p) torsion_lines(p) = 0;
  Totals totals;
  for (int p = 1; p <= n_phases && p <= static_cast<int>(texts.size()); ++p)
    count_text(texts[static_cast<std::size_t>(p - 1)], totals, &dist_lines(p),
               p <= angle_lines.size() ? &angle_lines(p) : nullptr,
               p <= torsion_lines.size() ? &torsion_lines(p) : nullptr);
  // The phases share one set of lists, so the allocation waits for the sum over the texts.
  allocate(totals);
}

void Set_Dfix_Restraint(std::string_view line, const atoms::Atom_Site_List_Type& atoms) {
  if (runtime::Trimmed_Length(line) == 0) return;
  float target = 0.0f, sigma = 0.0f;
  std::vector<Group> groups;
  if (!read_line(line, atoms, Dfix, target, sigma, groups)) return;
  // Storing starts only after the whole line has been accepted, so a bad second pair also keeps
  // the first one out.
  for (const Group& g : groups) {
    Restraint_Dist_Type& r = entry(Dist_Restraints, ++Num_Dist_Restraints);
    r = Restraint_Dist_Type{target, 0.0f, sigma, {g.atoms[0], g.atoms[1]}, g.codes[0]};
  }
}

void Set_Afix_Restraint(std::string_view line, const atoms::Atom_Site_List_Type& atoms) {
  if (runtime::Trimmed_Length(line) == 0) return;
  float target = 0.0f, sigma = 0.0f;
  std::vector<Group> groups;
  if (!read_line(line, atoms, Afix, target, sigma, groups)) return;
  for (const Group& g : groups) {
    Restraint_Angle_Type& r = entry(Angle_Restraints, ++Num_Angle_Restraints);
    // The codes go with the second and third atoms.
    r = Restraint_Angle_Type{target, 0.0f, sigma, {g.atoms[0], g.atoms[1], g.atoms[2]}, {g.codes[0], g.codes[1]}};
  }
}

void Set_Tfix_Restraint(std::string_view line, const atoms::Atom_Site_List_Type& atoms) {
  if (runtime::Trimmed_Length(line) == 0) return;
  float target = 0.0f, sigma = 0.0f;
  std::vector<Group> groups;
  if (!read_line(line, atoms, Tfix, target, sigma, groups)) return;
  for (const Group& g : groups) {
    Restraint_Torsion_Type& r = entry(Torsion_Restraints, ++Num_Torsion_Restraints);
    // The codes go with the second, third and fourth atoms.
    r = Restraint_Torsion_Type{target, 0.0f, sigma, {g.atoms[0], g.atoms[1], g.atoms[2], g.atoms[3]},
                               {g.codes[0], g.codes[1], g.codes[2]}};
  }
}

}  // namespace qv::refinement_codes
