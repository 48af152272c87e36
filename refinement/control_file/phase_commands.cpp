/*
 * Gathers the refinement requests of one phase into a Phase_Command_State, first from the words of
 * its name line and then from its stored command lines in order. Each command line is dispatched
 * on its first four characters to a small handler that sets flags, multipliers or label lists. Two
 * handlers reach outside that state: DLIM writes the phase's pattern table at once, while SAME
 * raises the job's Maximum_Lcode and edits the stored line. Interpreting a phase twice would
 * therefore hand out fresh numbers and lose the minus signs, so it has to run once for each
 * reading.
 */
#include "refinement/control_file/phase_commands.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "refinement/control_file/reader_io.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file {

namespace {

constexpr std::size_t npos = std::string_view::npos;

const char* const list_names[N_Label_Lists] = {"xyz_", "x_", "y_", "z_", "b_"};

// One real read free-format from the second character after a keyword that
// ends at `end` (0-based, one past the keyword); 1.0 when none can be read.
float multiplier_after(std::string_view line, std::size_t end) {
  float m = 1.0f;
  // In "VARY xyz 0.5 b" the keyword ends at 8, so the read starts at 9 and gives 0.5; the
  // character at `end` itself is skipped unseen. A keyword that closes the line leaves nothing to
  // read and gives 1.0.
  if (end + 1 >= line.size()) return 1.0f;
  if (!detail::list_read(line.substr(end + 1), {m}) || !std::isfinite(m)) return 1.0f;
  return m;
}

char char_at(std::string_view s, std::size_t k) { return k < s.size() ? s[k] : ' '; }

// The text after a prefix, up to its first blank, at most 6 characters.
runtime::Fixed_Text<6> label_after(std::string_view line, std::size_t from) {
  std::string_view rest = from < line.size() ? line.substr(from) : std::string_view{};
  rest = rest.substr(0, std::min(rest.find(' '), rest.size()));
  return runtime::Fixed_Text<6>(rest.substr(0, std::min<std::size_t>(6, rest.size())));
}

struct List_Limits {
  std::array<bool, N_Label_Lists> vary_told{}, fix_told{};
};

// Duplicate labels are stored again and use up room in the list. `told` belongs to one list of one
// phase, so the overflow is reported once however many labels follow. The 48 in the message is
// literal text and has to change together with Max_Command_Labels.
void add_label(int phase, std::vector<runtime::Fixed_Text<6>>& list, const runtime::Fixed_Text<6>& label,
               const char* kind, Label_List l, bool& told) {
  if (static_cast<int>(list.size()) < Max_Command_Labels) {
    list.push_back(label);
    return;
  }
  if (told) return;
  told = true;
  run_services::Write_Message(runtime::Format_Text(
      "(a,i2,a,a,a,a,a)", {"WARNING: phase ", phase, ": more than 48 labels in the ", kind, " ", list_names[l],
                           " list; the first 48 are kept, the others ignored"}));
}

// Every occurrence of the five prefixes feeds its list; the z_ prefix counts
// only after a blank (xyz_ holds z_ too).
void collect_labels(int phase, std::string_view line, std::array<std::vector<runtime::Fixed_Text<6>>, N_Label_Lists>& lists,
                    const char* kind, std::array<bool, N_Label_Lists>& told) {
  const std::string_view prefixes[N_Label_Lists] = {"xyz_", "x_", "y_", " z_", "b_"};
  for (int l = 0; l < N_Label_Lists; ++l) {
    const std::string_view p = prefixes[l];
    // "VARY xyz_O1 x_Nb1" puts O1 in the xyz_ list and Nb1 in the x_ list; "x_" cannot match
    // inside "xyz_" because a y follows the x.
    for (std::size_t k = line.find(p); k != npos; k = line.find(p, k + 1))
      add_label(phase, lists[static_cast<std::size_t>(l)], label_after(line, k + p.size()), kind,
                static_cast<Label_List>(l), told[static_cast<std::size_t>(l)]);
  }
}

bool contains(std::string_view s, std::string_view w) { return s.find(w) != npos; }

// The keyword at its first occurrence, when the character after it is not
// "_": its position, or npos.
std::size_t first_unprefixed(std::string_view line, std::string_view key) {
  const std::size_t k = line.find(key);
  if (k == npos || char_at(line, k + key.size()) == '_') return npos;
  return k;
}

void name_line(int phase, Phase_Command_State& s) {
  const std::string line(tables::Phase_Tables(phase).Name.view());
  const std::size_t v = line.find("VARY"), f = line.find("FIX");
  if (v != npos) {
    // Up to and including the F of FIX: a VARY after FIX has an empty part.
    std::string_view part;
    if (f == npos)
      part = std::string_view(line).substr(v);
    else if (f >= v)
      part = std::string_view(line).substr(v, f - v + 1);
    if (const std::size_t k = part.find("xyz"); k != npos) {
      s.Vary_xyz = true;
      // k counts from VARY but the number is read from the whole line, hence the added v. In
      // "Nb2O5 VARY xyz 0.5 FIX cell" v is 6 and k is 5, so the read starts at 15 and gives 0.5.
      s.Xyz_Multiplier = multiplier_after(line, v + k + 3);
    }
    if (const std::size_t k = part.find("mxmymz"); k != npos) {
      s.Vary_mxmymz = true;
      s.Moment_Multiplier = multiplier_after(line, v + k + 6);
    }
    if (contains(part, "b")) s.Vary_b = true;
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

void vary_line(int phase, std::string_view line, Phase_Command_State& s, List_Limits& told) {
  if (const std::size_t k = first_unprefixed(line, "xyz"); k != npos) {
    s.Vary_xyz = true;
    s.Xyz_Multiplier = multiplier_after(line, k + 3);
  }
  if (const std::size_t k = first_unprefixed(line, "mxmymz"); k != npos) {
    s.Vary_mxmymz = true;
    s.Moment_Multiplier = multiplier_after(line, k + 6);
  }
  if (first_unprefixed(line, "b") != npos) s.Vary_b = true;
  if (contains(line, "cell")) s.Vary_cell = true;
  collect_labels(phase, line, s.Vary_Labels, "VARY", told.vary_told);
}

void fix_line(int phase, std::string_view line, Phase_Command_State& s, List_Limits& told) {
  if (first_unprefixed(line, "xyz") != npos) s.Fix_xyz = true;
  if (first_unprefixed(line, "b") != npos) s.Fix_b = true;
  if (contains(line, "cell")) s.Fix_cell = true;
  collect_labels(phase, line, s.Fix_Labels, "FIX", told.fix_told);
}

template <int N, std::size_t M>
int split_words(std::string_view text, std::array<runtime::Fixed_Text<N>, M>& words) {
  int n = 0;
  text::Split_Into_Words(text, words, n);
  return std::clamp(n, 0, static_cast<int>(M));
}

void fix_species_line(std::string_view line, Phase_Command_State& s) {
  std::array<runtime::Fixed_Text<12>, Max_Fix_Species> words;
  const int n = split_words(line.size() > 7 ? line.substr(7) : std::string_view{}, words);
  // A further FIX_ line of the phase replaces the species of the earlier one; it does not add to
  // them.
  s.Fix_Species.clear();
  for (int k = 0; k < n; ++k)
    s.Fix_Species.emplace_back(words[static_cast<std::size_t>(k)].view().substr(0, 4));
}

void same_line(int phase, int c, std::string_view line, Phase_Command_State& s) {
  std::array<runtime::Fixed_Text<12>, Max_Same_Words> words;
  const int n = split_words(line.size() > 9 ? line.substr(9) : std::string_view{}, words);
  s.Same_Words.assign(words.begin(), words.begin() + n);
  s.Same_Numbers.clear();
  auto& lcode = tables::Job_Controls.Maximum_Lcode;
  const int pairs = n / 2;
  // Each pair gets a new parameter number: with Maximum_Lcode at 12, two pairs get 13 and 14 and
  // the maximum moves to 14. An odd last word forms no pair and gets no number.
  for (int j = 1; j <= pairs; ++j) s.Same_Numbers.push_back(lcode + j);
  lcode += pairs;
  auto& stored = tables::Phase_Tables(phase).Command_Lines[static_cast<std::size_t>(c)];
  // `line` is a copy taken before this edit, so Same_Words keeps the signs that are blanked here
  // in the stored text.
  const int len = stored.trimmed_length();
  for (int k = 1; k <= len; ++k)
    if (stored(k) == '-') stored(k) = ' ';
}

}  // namespace

bool Phase_Command_State::in_vary(Label_List l, const runtime::Fixed_Text<6>& label) const {
  const auto& v = Vary_Labels[static_cast<std::size_t>(l)];
  return std::find(v.begin(), v.end(), label) != v.end();
}
bool Phase_Command_State::in_fix(Label_List l, const runtime::Fixed_Text<6>& label) const {
  const auto& v = Fix_Labels[static_cast<std::size_t>(l)];
  return std::find(v.begin(), v.end(), label) != v.end();
}

void Apply_Dlim_Words(int phase, std::string_view line) {
  for (std::size_t k = line.find("DLIM"); k != npos; k = line.find("DLIM", k + 1)) {
    int n_pat = 0;
    float dlim = 0.0f;
    const std::size_t from = k + 5;
    const bool read = from < line.size() && detail::list_read(line.substr(from), {n_pat, dlim});
    // Written ahead of the checks, so a refused pair is still shown with its values.
    run_services::Write_Message(
        runtime::Trim_Right(runtime::Format_Text("(a,i3,f8.3)", {" Values of n_pat and dlim: ", n_pat, dlim})));
    // The pattern number indexes the table below, so it is held to the job's pattern count and to
    // the table's size. A refused word does not stop the search for the next DLIM.
    if (!read || !std::isfinite(dlim) || n_pat < 1 ||
        n_pat > std::min(tables::Run_Dimensions.NPATT, tables::Max_Patterns)) {
      run_services::Write_Message(" => W A R N I N G: Dlim not applied!");
      continue;
    }
    tables::Phase_Pattern_Tables(phase, n_pat).dlim = dlim;
  }
}

Phase_Command_State Interpret_Phase_Commands(int phase) {
  Phase_Command_State s;
  name_line(phase, s);
  auto& ph = tables::Phase_Tables(phase);
  // Lives across all command lines, because the label lists also go on growing from one VARY or
  // FIX line to the next.
  List_Limits told;
  const int count = std::clamp(ph.Command_Count, 0, tables::Max_Command_Lines);
  for (int c = 1; c <= count; ++c) {
    std::string line = detail::left_adjusted(ph.Command_Lines[static_cast<std::size_t>(c)].view());
    // The padding lets a bare "FIX" match the key "FIX ", whose blank is what separates it from
    // FIX_.
    line.resize(132, ' ');
    const std::string_view key = std::string_view(line).substr(0, 4);
    if (key == "DLIM")
      Apply_Dlim_Words(phase, runtime::Trim_Right(line));
    else if (key == "VARY")
      vary_line(phase, line, s, told);
    else if (key == "FIX_")
      fix_species_line(line, s);
    else if (key == "SAME")
      same_line(phase, c, line, s);
    else if (key == "FIX ")
      fix_line(phase, line, s, told);
  }
  return s;
}

}  // namespace qv::control_file
