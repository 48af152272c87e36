/*
 * Runs the reflections menu, whose table ties each answer to the function that carries it out.
 * Options [2], [3], [4] and [6] share one pass loop, reflection_option, and supply only the body
 * that works on an accepted reflection; [1] and [5] have loops of their own. Distinct_Equivalents
 * feeds both [2] and [4]. Option [5] first generates a list in memory, then writes it to a file.
 * The reflection generators report failure through the shared Reflections_Error_State, so it is
 * cleared before each run and tested right after it.
 */
#include "calculators/crystal_calculator/reflections_menu.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/calculator_state.h"
#include "library/core/module_error_state.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "library/structure/reflection_listings.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::crystal_calculator {

namespace {

using reflections::Hkl;

constexpr std::array<std::string_view, 9> menu_head = {
    " ",
    "     GENERAL CRYSTALLOGRAPHY CALCULATOR ",
    " ",
    "     Reflections Menu ",
    " ========================",
    " ",
    " ",
    " [0] Back...",
    " ",
};

constexpr std::array<Menu_Entry, 6> menu_entries = {{
    {"1", " [1] Asymmetric Unit in Reciprocal Space", Asu_Reciprocal_Space},
    {"2", " [2] Change an arbitrary reflection to the Asymmetric Unit", Reflection_To_Asu},
    {"3", " [3] Systematic Absence of Reflections", Systematic_Absence},
    {"4", " [4] List of Equivalent Reflections", Equivalent_Reflections},
    {"5", " [5] List of unique reflections within a range of S or D (output to a File)", Unique_Reflections_File},
    {"6", " [6] Multiplicity of reflections", Reflection_Multiplicity},
}};

// Lives at namespace scope, so it outlasts a single call of Reflections_Menu.
runtime::Fixed_Text<2> menu_answer;

constexpr std::string_view banner = "     GENERAL CRYSTALLOGRAPHY CALCULATOR ";

// Clears the screen at the start of a pass, so a message printed just before a pass restarts needs
// a Pause to be seen.
void opening(std::string_view banner_line, std::string_view title, std::string_view rule) {
  Clear_Screen();
  Write_Line(" ");
  Write_Line(banner_line);
  Write_Line(" ");
  Write_Line(title);
  Write_Line(rule);
  Write_Line(" ");
  Write_Line(" ");
}

std::string rule_line(int blanks, int signs) { return std::string(blanks, ' ') + std::string(signs, '='); }

// Shown again on each pass, because opening has just cleared the line written by the pass before.
void show_group(const symmetry::SpaceGroup_Type& group) {
  Write_Line("");
  Write_Line("  Space Group: " + std::string(group.HM_Symbol.trimmed()));
}

// Four columns an index, sign included. With the typed limit of 499, an image index such as -h-k
// reaches -998 at most and fills them exactly; 500 would allow -1000, which is too wide.
std::string hkl_text(const Hkl& h) { return runtime::Format_Text("(3I4)", {h[0], h[1], h[2]}); }

bool within_typed_range(const Hkl& h) {
  return std::all_of(h.begin(), h.end(), [](int v) { return std::abs(v) <= Max_Typed_Index; });
}

// Indices too large for the listings are refused before any routine sees
// them; the pass starts again after the pause.
bool refuse_large_indices(const Hkl& h) {
  if (within_typed_range(h)) return false;
  Write_Line(" => Miller indices must lie between -" + std::to_string(Max_Typed_Index) + " and " +
             std::to_string(Max_Typed_Index) + " ... retry!");
  Pause();
  return true;
}

// The shifted phases lie in [0, 360) for a phase above -3600, and the typed
// one fits its 8 columns: a phase beyond +-3600 degrees is refused the same
// way.
constexpr double Max_Typed_Phase = 3600.0;

bool refuse_large_phase(double phase) {
  // The lower bound is exclusive and the upper one inclusive: -3600 is refused, 3600 accepted. A
  // NaN fails both comparisons and is refused too.
  if (phase > -Max_Typed_Phase && phase <= Max_Typed_Phase) return false;
  Write_Line(" => The phase must lie above -3600 and at most 3600 degrees ... retry!");
  Pause();
  return true;
}

// The group of an option of rows [2]-[6], kept while the option runs.
struct Option_Group {
  symmetry::SpaceGroup_Type group;
  bool to_ask = true;
};

// One pass's group step; false when the option leaves (blank answer) and
// `again` when the pass starts again (a refused symbol).
enum class Pass { Leave, Again, Go };

Pass ask_group_once(Option_Group& g, std::string_view prompt) {
  // to_ask is lowered only after an accepted symbol, so a refused one is asked for again on the
  // next pass, while later passes keep the group without asking.
  if (!g.to_ask) return Pass::Go;
  const Group_Answer a = Ask_Space_Group(g.group, prompt);
  if (a == Group_Answer::Leave) return Pass::Leave;
  if (a == Group_Answer::Refused) return Pass::Again;
  g.to_ask = false;
  return Pass::Go;
}

// The three indices and the phase of options [2] and [4]; false when the
// input ended.
bool ask_hkl_phase(std::string_view prompt, Hkl& h, double& phase) {
  std::array<int, 3> ints{};
  std::array<double, 1> reals{};
  if (!Ask_Values(prompt, ints, reals)) return false;
  h = Hkl{ints[0], ints[1], ints[2]};
  phase = reals[0];
  return true;
}

bool ask_hkl(std::string_view prompt, Hkl& h) {
  std::array<int, 3> ints{};
  if (!Ask_Values(prompt, ints, {})) return false;
  h = Hkl{ints[0], ints[1], ints[2]};
  return true;
}

// Only the indices count, so in the options with a phase an answer of 0 0 0 45 leaves as well.
bool is_zero(const Hkl& h) { return h[0] == 0 && h[1] == 0 && h[2] == 0; }

// The pass loop of the options that ask a reflection (and its phase): the
// opening, the group once, its line, the reflection and `blank_lines` empty
// lines; 0 0 0 leaves, indices (or a phase) too large are refused and the
// pass starts again; `body` does the rest of the pass with the group, the
// reflection and its phase.
template <class Body>
void reflection_option(std::string_view title, const std::string& rule, std::string_view group_prompt,
                       std::string_view prompt, bool with_phase, int blank_lines, Body body) {
  Option_Group g;
  for (;;) {
    opening(banner, title, rule);
    const Pass p = ask_group_once(g, group_prompt);
    if (p == Pass::Leave) return;
    if (p == Pass::Again) continue;
    show_group(g.group);
    Hkl h{};
    double phase = 0.0;
    // Without a phase question, phase stays 0 and the body receives that value.
    if (!(with_phase ? ask_hkl_phase(prompt, h, phase) : ask_hkl(prompt, h))) return;
    for (int k = 0; k < blank_lines; ++k) Write_Line("");
    if (is_zero(h)) return;
    // The short circuit lets one refusal at most print and pause, even when both the indices and
    // the phase are out of range.
    if (refuse_large_indices(h) || (with_phase && refuse_large_phase(phase))) continue;
    body(g.group, h, static_cast<float>(phase));
  }
}

}  // namespace

std::vector<Phased_Reflection> Distinct_Equivalents(const Hkl& h, float phase, const symmetry::SpaceGroup_Type& group) {
  std::vector<Phased_Reflection> list;
  // The floor of 1 keeps a zero or negative Multiplicity from turning into a huge unsigned size.
  // It is a reservation only; the list grows as needed.
  list.reserve(static_cast<std::size_t>(std::max(group.Multiplicity, 1)));
  list.push_back({h, phase});
  // Starts at 1 because the typed reflection, already in the list, stands for the first operator.
  for (std::size_t i = 1; i < group.Ops.size(); ++i) {
    Phased_Reflection e;
    reflections::Apply_SymOp_To_Hkl(h, phase, group.Ops[i], e.h, e.phase);
    // Only the indices are compared. Operators that differ by a centring translation alone share a
    // rotation and give the same image, so the later one is dropped together with its phase.
    const bool seen =
        std::any_of(list.begin(), list.end(), [&](const Phased_Reflection& f) { return f.h == e.h; });
    if (!seen) list.push_back(e);
  }
  return list;
}

void Reflections_Menu() { Run_Menu(menu_head, menu_entries, menu_answer); }

void Asu_Reciprocal_Space() {
  for (;;) {
    opening(banner, "     Asymmetric Unit in Reciprocal Space", rule_line(1, 43));
    symmetry::SpaceGroup_Type group;
    const Group_Answer a = Ask_Space_Group(group, Arrow_Space_Group_Prompt);
    if (a == Group_Answer::Leave) return;
    if (a == Group_Answer::Refused) continue;
    reflections::Print_Hkl_Asu_Rule(group);
    Write_Line("");
    Pause();
    // Reflections are asked for the same group until a blank answer, which returns to the group
    // question of the outer loop; a blank answer there leaves the option.
    for (;;) {
      const std::string answer = Ask_Text(" Enter a reflection [3 integers] <cr> -> stops: ", 20);
      if (runtime::Trimmed_Length(answer) == 0) break;
      std::array<int, 3> v{};
      // An answer that does not read as integers gets no message; the prompt simply comes again.
      if (runtime::List_Read_Text(answer, {v[0], v[1], v[2]}) != runtime::Io_Ok) continue;
      const Hkl h{v[0], v[1], v[2]};
      if (!within_typed_range(h)) {
        Write_Line(" => Miller indices must lie between -" + std::to_string(Max_Typed_Index) + " and " +
                   std::to_string(Max_Typed_Index) + " ... retry!");
        // No pause is needed here, since this inner loop never clears the screen.
        continue;
      }
      const Hkl r = reflections::Reduce_Hkl_To_Asu(h, group);
      Write_Line(" Input reflection: " + hkl_text(h) + "   Equivalent reflection in A.U.: " + hkl_text(r));
    }
  }
}

void Reflection_To_Asu() {
  reflection_option("     Put Reflections in the Asymmetric Unit", rule_line(1, 46), Arrow_Space_Group_Prompt,
                    "  Reflection hkl and phase (0 0 0 0 for exit): ", true, 2,
                    [](const symmetry::SpaceGroup_Type& group, const Hkl& h, float phase) {
                      for (const Phased_Reflection& e : Distinct_Equivalents(h, phase, group)) {
                        const Hkl a = reflections::Get_Asu_Hkl(e.h, group);
                        const Hkl mate{-e.h[0], -e.h[1], -e.h[2]};
                        // The phase belongs to e.h itself. The Friedel mate carries the opposite
                        // phase, so a result equal to the mate is passed over and not printed with
                        // the wrong sign; a zero result is passed over as well.
                        if (is_zero(a) || a == mate) continue;
                        Write_Line(" Reflection in asymmetric unit: " + hkl_text(a) +
                                   runtime::Format_Text("(F8.1)", {e.phase}));
                      }
                      Write_Line("");
                      Pause();
                    });
}

void Systematic_Absence() {
  reflection_option("     Systematic Absence of Reflections", rule_line(2, 39), Arrow_Space_Group_Prompt,
                    "  Reflection hkl (0 0 0 for exit): ", false, 1,
                    [](const symmetry::SpaceGroup_Type& group, const Hkl& h, float) {
                      Write_Line(reflections::Check_Hkl_Absent(h, group) ? " This reflexion IS a Systematic Absence"
                                                                         : " This reflexion IS NOT a Systematic Absence");
                      Write_Line("");
                      Pause();
                    });
}

void Equivalent_Reflections() {
  reflection_option("     List of equivalent reflections ", rule_line(1, 38), Arrow_Space_Group_Prompt,
                    "  Reflection hkl and phase (0 0 0 0 for exit): ", true, 1,
                    [](const symmetry::SpaceGroup_Type& group, const Hkl& h, float phase) {
                      const std::vector<Phased_Reflection> list = Distinct_Equivalents(h, phase, group);
                      const auto entry = [](const Phased_Reflection& e) {
                        return hkl_text(e.h) + runtime::Format_Text("(F8.1)", {e.phase});
                      };
                      int lines = 0;
                      // Two entries a line; an odd count leaves the last line with one. Five
                      // equivalents take three lines.
                      for (std::size_t j = 0; j < list.size(); j += 2) {
                        std::string line = "     " + entry(list[j]);
                        if (j + 1 < list.size()) line += "          " + entry(list[j + 1]);
                        Write_Line(line);
                        if (++lines % 12 == 0) {
                          Write_Line("");
                          Pause();
                          Write_Line("");
                        }
                      }
                      Write_Line("");
                      Pause();
                    });
}

namespace {

// The cell of option [5]: asked again, with " Bad cell parameters ", until
// Set_Cell_Params accepts it. False when the input ended.
bool ask_unique_cell(cell::Cell_Type& c) {
  for (;;) {
    std::array<double, 6> p{};
    if (!Ask_Reals(" Unit Cell Parameters ( a b c alpha beta gamma): ", p)) return false;
    const cell::Vector3 lengths{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
    const cell::Vector3 angles{static_cast<float>(p[3]), static_cast<float>(p[4]), static_cast<float>(p[5])};
    cell::Set_Cell_Params(lengths, angles, c);
    // Set_Cell_Params reports through the shared Cell_Error_State, so the flag has to be read
    // before any other cell routine runs.
    if (!cell::Cell_Error_State.flag) return true;
    Write_Line(cell::Cell_Error_State.message.view());
  }
}

// The number of unique reflections of the interval when more than the list
// holds: the generator is run on lists twice as long until they all fit, up
// to Max_Counted (0 when even that is too small).
constexpr int Max_Counted = 2560000;

int count_in_interval(const cell::Cell_Type& c, const symmetry::SpaceGroup_Type& group, float s1, float s2) {
  // The sizes run 20000, 40000 and so on up to 2560000, eight runs at most. The first is already
  // twice the list that proved too short.
  for (int size = 2 * Unique_List_Size; size <= Max_Counted; size *= 2) {
    // A scratch list for each round; only the count n leaves this function.
    std::vector<reflections::Hkl_Entry_Type> all(static_cast<std::size_t>(size));
    int n = 0;
    lib::Clear_Error(reflections::Reflections_Error_State);
    reflections::Gen_Unique_Reflections(c, group, true, s1, s2, n, lib::Vector_View<reflections::Hkl_Entry_Type>(all));
    if (!reflections::Reflections_Error_State.flag) return n;
  }
  return 0;
}

// The file's lines after the group and cell listings; the status of the
// first write that failed, or Io_Ok.
int write_reflection_lines(int unit, float s1, float s2, const std::vector<reflections::Hkl_Entry_Type>& list, int n,
                           std::string_view cut_line) {
  int status = runtime::Io_Ok;
  // Once a write fails, status keeps that first failure and the remaining lines are skipped, so
  // callers can test it once at the end.
  const auto put = [&](std::string_view line) {
    if (status == runtime::Io_Ok) status = runtime::Write_Record(unit, line);
  };
  put("");
  put(runtime::Format_Text("(A,2F8.4,A)", {" => List of reflections within: ", s1, s2, " 1/Ang"}));
  put("");
  put("");
  put("   h   k   l    m     1/d         #");
  put("   ================================");
  // Runs to n and not to the size of the list, whose entries past n do not belong to this
  // interval. An S of 0.25 is printed as 0.50000, a d-spacing of 2 angstrom.
  for (int i = 0; i < n; ++i) {
    const reflections::Hkl_Entry_Type& r = list[static_cast<std::size_t>(i)];
    // The column headed 1/d carries 1/d = 2 sin(theta)/lambda.
    put(runtime::Format_Text("(3I4,I5,F10.5,I8)", {r.H[0], r.H[1], r.H[2], r.Mult, 2.0f * r.S, i + 1}));
  }
  if (!cut_line.empty()) put(cut_line);
  return status;
}

constexpr int Unique_File_Unit = 72;

}  // namespace

bool Write_Unique_Reflection_File(const std::string& name, const symmetry::SpaceGroup_Type& group, const cell::Cell_Type& c,
                       float s1, float s2, const std::vector<reflections::Hkl_Entry_Type>& list, int n,
                       std::string_view cut_line, std::string& why) {
  const std::string temp = os::make_file_beside(name, ".part");
  if (temp.empty()) {
    why = "it cannot be created";
    return false;
  }
  runtime::Open_Options options;
  options.status = runtime::File_Status::Replace;
  options.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(Unique_File_Unit, temp, options) != runtime::Io_Ok) {
    os::delete_file(temp);
    why = "it cannot be created";
    return false;
  }
  // Each step runs only if those before it succeeded, so one status carries the first failure down
  // to the test after the close.
  int status = runtime::Write_Record(Unique_File_Unit, "    LIST OF UNIQUE REFLECTIONS");
  if (status == runtime::Io_Ok) status = runtime::Write_Record(Unique_File_Unit, " ================================");
  if (status == runtime::Io_Ok) status = symmetry::Print_SpaceGroup_Info(group, Unique_File_Unit, false);
  if (status == runtime::Io_Ok) status = cell::Print_Cell_Metrics(c, Unique_File_Unit);
  if (status == runtime::Io_Ok) status = write_reflection_lines(Unique_File_Unit, s1, s2, list, n, cut_line);
  // Closed whatever the status, which frees the unit for the next attempt. The close has its own
  // result because buffered output may fail only then.
  const int closed = runtime::Close_Unit(Unique_File_Unit);
  if (status != runtime::Io_Ok || closed != runtime::Io_Ok) {
    os::delete_file(temp);
    why = "it cannot be written";
    return false;
  }
  // Reached only with a complete, closed file, so the earlier contents of name stay in place up to
  // this point.
  if (!os::replace_file_with(name, temp)) {
    why = "it cannot be replaced";
    return false;
  }
  return true;
}

int Generate_Unique_List(const cell::Cell_Type& c, const symmetry::SpaceGroup_Type& group, float s1, float s2,
                         std::vector<reflections::Hkl_Entry_Type>& list, std::string& cut_line) {
  // Allocated on the first pass and reused by the caller afterwards. A list passed in non-empty
  // should be Unique_List_Size long, since the test for a full list below compares with that
  // constant.
  if (list.empty()) list.assign(Unique_List_Size, reflections::Hkl_Entry_Type{});
  cut_line.clear();
  int n = 0;
  lib::Clear_Error(reflections::Reflections_Error_State);
  reflections::Gen_Reflection_List(c, group, true, s1, s2, "s", n, lib::Vector_View<reflections::Hkl_Entry_Type>(list));
  if (!reflections::Reflections_Error_State.flag) return n;
  // The flag is raised for two reasons, told apart by the count: a full list means more
  // reflections than room, a shorter one means limits that cannot be scanned. This returns before
  // the counting runs, which would clear the message the caller shows.
  if (n < Unique_List_Size) return -1;  // limits the generator cannot scan
  const int total = count_in_interval(c, group, s1, s2);
  // The 10000 is spelled out in the text, so it has to change together with Unique_List_Size. A
  // total of 0 means that even the largest counting list was too short.
  cut_line = " => Only the 10000 reflections of lowest sin(theta)/lambda are listed; the interval holds " +
             (total > 0 ? std::to_string(total) : "more than " + std::to_string(Max_Counted));
  return n;
}

void Unique_Reflections_File() {
  Option_Group g;
  cell::Cell_Type c;
  std::vector<reflections::Hkl_Entry_Type> list;
  for (;;) {
    opening("         GENERAL CRYSTALLOGRAPHY CALCULATOR ", "     Output List of Unique Reflections to a file  ",
            rule_line(3, 47));
    // Group and cell are asked together, once; later passes ask only for a new interval and a file
    // name.
    if (g.to_ask) {
      const Pass p = ask_group_once(g, Arrow_Space_Group_Prompt);
      if (p == Pass::Leave) return;
      if (p == Pass::Again) continue;
      if (!ask_unique_cell(c)) return;
    }
    Write_Line("");
    std::array<double, 2> s{};
    if (!Ask_Reals(" INTERVAL in Sin_Theta/Lambda (0 0 for exit): ", s)) return;
    // Both limits must be below 1.0e-5 to leave, so an interval that starts at zero, such as 0
    // 0.5, is still accepted.
    if (s[0] < 1.0e-5 && s[1] < 1.0e-5) return;
    const float s1 = static_cast<float>(s[0]), s2 = static_cast<float>(s[1]);
    Write_Line("");
    std::string cut_line;
    const int n = Generate_Unique_List(c, g.group, s1, s2, list, cut_line);
    if (n < 0) {
      // Limits the generator cannot scan: nothing to write.
      Write_Line(" => " + std::string(reflections::Reflections_Error_State.message.trimmed()));
      Pause();
      continue;
    }
    Write_Line("");
    std::string name;
    // Repeats only the name question after a failure; the generated list is kept and not computed
    // again.
    for (;;) {
      name = std::string(runtime::Trim_Right(Ask_Text(" Name of the output file: ", 80)));
      // Tested before the name is used: once the input has ended no usable name can come, and the
      // loop would otherwise repeat its message without end.
      if (Calculator.input_ended) return;
      // Preset for a blank name, since the short circuit below then never calls the writer that
      // would fill in a reason.
      std::string why = "the name is blank";
      if (!name.empty() && Write_Unique_Reflection_File(name, g.group, c, s1, s2, list, n, cut_line, why)) break;
      Write_Line(" => The file \"" + name + "\" cannot be written: " + why + " ... retry!");
    }
    // The notice also goes into the file; here it is repeated on the screen, with a pause because
    // the next pass clears it.
    if (!cut_line.empty()) {
      Write_Line(cut_line);
      Pause();
    }
  }
}

void Reflection_Multiplicity() {
  reflection_option("        Multiplicity of Reflections", rule_line(2, 38), Space_Group_Prompt,
                    "  Reflection hkl (0 0 0 for exit): ", false, 1,
                    [](const symmetry::SpaceGroup_Type& group, const Hkl& h, float) {
                      // The last argument asks for Friedel pairs to be counted as one, the
                      // convention the option's heading in the menu declares.
                      const int m = reflections::Count_Hkl_Multiplicity(h, group, true);
                      Write_Line("      Multiplicity of reflection: " + hkl_text(h) + " : " +
                                 runtime::Format_Text("(I6)", {m}));
                      Write_Line("");
                      Pause();
                    });
}

}  // namespace qv::crystal_calculator
