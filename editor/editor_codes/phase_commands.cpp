/*
 * Gathers the refinement commands of one phase into a Phase_Command_State. The name line is read
 * first, then the command lines in table order, each sent to a handler by its first four
 * characters; flags add up over the lines, while a later multiplier replaces an earlier one.
 * Conflicts are not settled here: the phase symmetry applies FIX after VARY. Reading also changes
 * shared state, since DLIM writes Editor_Code_State.Dlim and SAME raises Maximum_Lcode and edits
 * its stored line. Maximum_Lcode must therefore hold the highest number in use beforehand, and
 * interpreting a SAME line again hands out further numbers.
 */
#include "editor/editor_codes/phase_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "editor/editor_codes/code_state.h"
#include "editor/editor_model/editor_model.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_codes {

namespace em = editor_model;

namespace {

constexpr std::size_t npos = std::string_view::npos;

const char* const list_names[N_Label_Lists] = {"xyz_", "x_", "y_", "z_", "b_"};

// The source yields the text as one record and then end of file, so a read that wants more values
// than the text holds fails instead of waiting for another line.
bool list_read(std::string_view text, std::initializer_list<runtime::In_Item> items) {
  bool given = false;
  const runtime::Record_Source source = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record.assign(text);
    return runtime::Io_Ok;
  };
  return runtime::List_Read(source, std::span<const runtime::In_Item>(items.begin(), items.size())) ==
         runtime::Io_Ok;
}

// A real read free-format from the second character after a keyword that
// ends at `end` (0-based, one past it); 1.0 when none can be read.
float multiplier_after(std::string_view line, std::size_t end) {
  float m = 1.0f;
  // The character at `end` is skipped unseen. In "VARY xyz 0.5" the keyword ends at 8 and the read
  // starts at 9, on "0.5".
  if (end + 1 >= line.size()) return 1.0f;
  if (!list_read(line.substr(end + 1), {m}) || !std::isfinite(m)) return 1.0f;
  return m;
}

// Past the end counts as a blank, so a keyword that closes the line is still taken as unprefixed.
char char_at(std::string_view s, std::size_t k) { return k < s.size() ? s[k] : ' '; }

// The six characters after a prefix, cut at the first blank.
runtime::Fixed_Text<6> label_after(std::string_view line, std::size_t from) {
  std::string_view rest = from < line.size() ? line.substr(from) : std::string_view{};
  rest = rest.substr(0, std::min<std::size_t>(6, rest.size()));
  rest = rest.substr(0, std::min(rest.find(' '), rest.size()));
  return runtime::Fixed_Text<6>(rest);
}

using Lists = std::array<std::vector<runtime::Fixed_Text<6>>, N_Label_Lists>;
using Told = std::array<bool, N_Label_Lists>;

// `told` belongs to the caller and outlives the line, which keeps the warning to one per list
// however many labels are dropped.
void add_label(int phase, std::vector<runtime::Fixed_Text<6>>& list, const runtime::Fixed_Text<6>& label,
               const char* kind, int l, bool& told) {
  if (static_cast<int>(list.size()) < Max_Command_Labels) {
    list.push_back(label);
    return;
  }
  if (told) return;
  told = true;
  em::Editor_Write_Message(runtime::Format_Text(
      "(a,i2,a,a,a,a,a)", {" => WARNING: phase ", phase, ": more than 48 labels in the ", kind, " ", list_names[l],
                           " list; the first 48 are kept"}));
}

// Every occurrence of the five prefixes feeds its list; z_ counts only after
// a blank (xyz_ holds z_ too).
void collect_labels(int phase, std::string_view line, Lists& lists, const char* kind, Told& told) {
  const std::string_view prefixes[N_Label_Lists] = {"xyz_", "x_", "y_", " z_", "b_"};
  for (int l = 0; l < N_Label_Lists; ++l) {
    const std::string_view p = prefixes[l];
    // The blank in " z_" is part of the prefix length, so the label starts right after the
    // underscore for this list too.
    for (std::size_t k = line.find(p); k != npos; k = line.find(p, k + 1))
      add_label(phase, lists[static_cast<std::size_t>(l)], label_after(line, k + p.size()), kind, l,
                told[static_cast<std::size_t>(l)]);
  }
}

bool contains(std::string_view s, std::string_view w) { return s.find(w) != npos; }

// The keyword's first occurrence when the character after it is not "_".
std::size_t first_unprefixed(std::string_view line, std::string_view key) {
  const std::size_t k = line.find(key);
  if (k == npos || char_at(line, k + key.size()) == '_') return npos;
  return k;
}

void name_line(int phase, Phase_Command_State& s) {
  const std::string line(em::Phase_Tables.Phase_Name(phase).view());
  const std::size_t v = line.find("VARY"), f = line.find("FIX");
  if (v != npos) {
    // From VARY to FIX (a FIX before VARY leaves nothing).
    std::string_view part;
    // Positions found in `part` are relative to VARY; adding v turns them back into positions of
    // the whole line, where the multiplier is read. In "Phase VARY xyz 0.5", v is 6 and k is 5, so
    // xyz ends at 14.
    if (f == npos)
      part = std::string_view(line).substr(v);
    else if (f >= v)
      part = std::string_view(line).substr(v, f - v + 1);
    if (const std::size_t k = part.find("xyz"); k != npos) {
      s.Vary_xyz = true;
      s.Xyz_Multiplier = multiplier_after(line, v + k + 3);
    }
    if (const std::size_t k = part.find("mxmymz"); k != npos) {
      s.Vary_mxmymz = true;
      s.Moment_Multiplier = multiplier_after(line, v + k + 6);
    }
    if (const std::size_t k = part.find('b'); k != npos) {
      s.Vary_b = true;
      s.B_Multiplier = multiplier_after(line, v + k + 1);
    }
    if (contains(part, "cell")) s.Vary_cell = true;
  }
  if (f != npos) {
    const std::string_view part = std::string_view(line).substr(f);
    if (contains(part, "xyz")) s.Fix_xyz = true;
    if (contains(part, "mxmymz")) s.Fix_mxmymz = true;
    if (contains(part, "b")) s.Fix_b = true;
    if (contains(part, "cell")) s.Fix_cell = true;
  }
}

// The searched words are lower case, so the keyword VARY itself cannot match. Labels are appended,
// so several VARY lines of a phase build up the same lists.
void vary_line(int phase, std::string_view line, Phase_Command_State& s, Told& told) {
  if (const std::size_t k = first_unprefixed(line, "xyz"); k != npos) {
    s.Vary_xyz = true;
    s.Xyz_Multiplier = multiplier_after(line, k + 3);
  }
  if (const std::size_t k = first_unprefixed(line, "mxmymz"); k != npos) {
    s.Vary_mxmymz = true;
    s.Moment_Multiplier = multiplier_after(line, k + 6);
  }
  if (const std::size_t k = first_unprefixed(line, "b"); k != npos) {
    s.Vary_b = true;
    s.B_Multiplier = multiplier_after(line, k + 1);
  }
  if (contains(line, "cell")) s.Vary_cell = true;
  collect_labels(phase, line, s.Vary_Labels, "VARY", told);
}

void fix_line(int phase, std::string_view line, Phase_Command_State& s, Told& told) {
  if (first_unprefixed(line, "xyz") != npos) s.Fix_xyz = true;
  if (first_unprefixed(line, "b") != npos) s.Fix_b = true;
  if (contains(line, "cell")) s.Fix_cell = true;
  collect_labels(phase, line, s.Fix_Labels, "FIX", told);
}

template <int N, std::size_t M>
int split_words(std::string_view text, std::array<runtime::Fixed_Text<N>, M>& words) {
  // The clamp keeps the count within the array, as callers use it to index and to form iterators.
  int n = 0;
  text::Split_Into_Words(text, words, n);
  return std::clamp(n, 0, static_cast<int>(M));
}

void fix_species_line(std::string_view line, Phase_Command_State& s) {
  std::array<runtime::Fixed_Text<12>, Max_Fix_Species> words;
  const int n = split_words(line.size() > 7 ? line.substr(7) : std::string_view{}, words);
  // A later FIX_ line replaces the species of an earlier one. Four characters are kept because the
  // atoms' Typ is compared at that width.
  s.Fix_Species.clear();
  for (int k = 0; k < n; ++k) s.Fix_Species.emplace_back(words[static_cast<std::size_t>(k)].view().substr(0, 4));
}

void same_line(int phase, int c, std::string_view line, Phase_Command_State& s) {
  std::array<runtime::Fixed_Text<12>, Max_Same_Words> words;
  const int n = split_words(line.size() > 9 ? line.substr(9) : std::string_view{}, words);
  s.Same_Words.assign(words.begin(), words.begin() + n);
  s.Same_Numbers.clear();
  auto& lcode = Editor_Code_State.Maximum_Lcode;
  // A last word without a partner gets no number. With Maximum_Lcode at 7 and four words, the two
  // pairs get 8 and 9 and Maximum_Lcode becomes 9.
  const int pairs = n / 2;
  for (int j = 1; j <= pairs; ++j) s.Same_Numbers.push_back(lcode + j);
  lcode += pairs;
  // The words were already taken from the caller's copy, so their signs survive this run. A
  // negative value sets Biso in the phase symmetry; with the sign blanked in the table, a later
  // run shares the parameter but leaves Biso as it stands.
  auto& stored = em::Phase_Tables.Phase_Commands(c, phase);
  const int len = stored.trimmed_length();
  for (int k = 1; k <= len; ++k)
    if (stored(k) == '-') stored(k) = ' ';
}

std::string left_adjusted(std::string_view text) {
  const std::size_t k = text.find_first_not_of(' ');
  if (k == npos) return {};
  return std::string(runtime::Trim_Right(text.substr(k)));
}

// The label is brought to the six-character form of the list entries before the comparison, which
// is for equality, not for a common beginning.
bool listed(const std::vector<runtime::Fixed_Text<6>>& v, std::string_view label) {
  if (v.empty()) return false;
  const runtime::Fixed_Text<6> l(label);
  return std::find(v.begin(), v.end(), l) != v.end();
}

}  // namespace

bool Phase_Command_State::in_vary(Label_List l, std::string_view label) const {
  return listed(Vary_Labels[static_cast<std::size_t>(l)], label);
}
bool Phase_Command_State::in_fix(Label_List l, std::string_view label) const {
  return listed(Fix_Labels[static_cast<std::size_t>(l)], label);
}

void Editor_Apply_Dlim_Words(int phase, std::string_view line) {
  int words = 0;
  // The count rises for refused pairs too, because `continue` still runs the loop's step. In "DLIM
  // 1 1.2 DLIM 2 0.9" the words lie at 0 and 11, so the reads start at 5 and 16.
  for (std::size_t k = line.find("DLIM"); k != npos && words < Max_Dlim_Words; k = line.find("DLIM", k + 1), ++words) {
    int n_pat = 0;
    float dlim = 0.0f;
    const std::size_t from = k + 5;
    const bool read = from < line.size() && list_read(line.substr(from), {n_pat, dlim});
    // Written before the check, so a refused pair is shown ahead of its warning; a value that was
    // not read shows its starting 0.
    em::Editor_Write_Message(
        runtime::Trim_Right(runtime::Format_Text("(a,i3,f8.3)", {" Values of n_pat and dlim: ", n_pat, dlim})));
    // n_pat indexes the Dlim row below, so it must pass this range test first. The limit of a
    // repeated pattern replaces the earlier one.
    if (!read || !std::isfinite(dlim) || n_pat < 1 ||
        n_pat > std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns)) {
      em::Editor_Write_Message(" => W A R N I N G: Dlim not applied!");
      continue;
    }
    Editor_Code_State.Dlim[static_cast<std::size_t>(phase)][static_cast<std::size_t>(n_pat)] = dlim;
  }
}

Phase_Command_State Editor_Interpret_Phase_Commands(int phase) {
  Phase_Command_State s;
  name_line(phase, s);
  // Kept outside the loop so that the overflow warning is given once per list for the phase, not
  // once per line.
  Told vary_told{}, fix_told{};
  const int count = std::clamp(em::Phase_Tables.N_Commands(phase), 0, em::Max_Command_Lines);
  for (int c = 1; c <= count; ++c) {
    std::string line = left_adjusted(em::Phase_Tables.Phase_Commands(c, phase).view());
    // The padding guarantees four characters for the key, even for an empty line, and lets a bare
    // "FIX" match "FIX ", which is distinct from "FIX_".
    line.resize(132, ' ');
    const std::string_view key = std::string_view(line).substr(0, 4);
    if (key == "DLIM")
      Editor_Apply_Dlim_Words(phase, runtime::Trim_Right(line));
    else if (key == "VARY")
      vary_line(phase, line, s, vary_told);
    else if (key == "FIX_")
      fix_species_line(line, s);
    else if (key == "SAME")
      same_line(phase, c, line, s);
    else if (key == "FIX ")
      fix_line(phase, line, s, fix_told);
  }
  return s;
}

}  // namespace qv::editor_codes
