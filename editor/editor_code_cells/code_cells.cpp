/*
 * Turns codewords into the status, colour and tick box shown in parameter grids, and reads the
 * boxes back into codewords. One walk over the model's codewords serves both the direct scan and a
 * cached table of counts per number; a change counter tells the table when it is out of date, so a
 * writer of codewords must note the change before a status is asked for. The lists of refined
 * parameters walk the same tables by themselves and take their names from installed routines. The
 * caches, counter and routines are plain shared state without locking.
 */
#include "editor/editor_code_cells/code_cells.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "library/pcr_rules/codewords.h"
#include "library/text/text_basics.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"

namespace qv::editor_code_cells {

namespace em = editor_model;

namespace {

// Colours are packed with red in the lowest byte and blue in the third, hence the factor 65536.
constexpr int Red = 255;
constexpr int Blue = 255 * 65536;
constexpr int Black = 0;

// The counts of the model, held within the model's room.
int patterns() { return std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns); }
int phases() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }
int vectors(int phase) { return std::clamp(em::Phase_Tables.Nvk(phase), 0, em::Max_Operators); }

// Sign and multiplier drop out: 21, 20.5 and -21 all give 2.
int number_of(float x) { return pcr_rules::Split_Codeword(x).n; }

// Calls f(codeword) for every codeword of the four sets.
template <class F>
void for_each_codeword(F&& f) {
  const auto& at = em::Atom_Tables;
  const auto& ph = em::Phase_Tables;
  const auto& pp = em::Phase_Pattern_Tables;
  const auto& pt = em::Pattern_Tables;
  int atom = 0;
  for (int p = 1; p <= phases(); ++p) {
    // Atoms are numbered straight through the phases: with 3 atoms in phase 1, phase 2 starts at
    // atom 4. A negative count is taken as 0, so it cannot shift the numbering.
    const int nat = std::max(0, ph.Nat(p));
    for (int j = 1; j <= nat && atom < em::Max_Atoms; ++j) {
      ++atom;
      // Walking a pointer from slot 1 relies on the slots of one atom lying next to each other in
      // memory; the global codewords of a pattern below need the same.
      const float* c = &at.Atom_Param_Code(1, atom);
      for (int k = 0; k < em::N_Atom_Slots; ++k) f(c[k]);
    }
    for (int v = 1; v <= vectors(p); ++v)
      for (int i = 1; i <= 3; ++i) f(ph.Prop_Vector_Code(v, i, p));
  }
  for (int q = 1; q <= patterns(); ++q) {
    for (int p = 1; p <= phases(); ++p)
      for (int k = 1; k <= em::N_Phase_Slots; ++k) f(pp.Phase_Param_Code(p, k, q));
    const float* g = &pt.Global_Param_Code(1, q);
    for (int k = 0; k < em::N_Global_Slots; ++k) f(g[k]);
  }
}

std::uint64_t& changes() {
  // Starts at 1 while a new table has built_at 0, so the first lookup builds the table.
  static std::uint64_t n = 1;
  return n;
}

struct Count_Table {
  std::uint64_t built_at = 0;
  std::unordered_map<int, int> counts;
};
Count_Table& table() {
  static Count_Table t;
  return t;
}

Param_Name_Routines& names() {
  static Param_Name_Routines r;
  return r;
}

std::string not_built(std::string_view routine) {
  std::string t = messages::Not_Built_Text(routine);
  // Cut to 20 characters, the longest name a parameter list holds.
  if (t.size() > 20) t.resize(20);
  return t;
}

std::string cut20(std::string s) {
  if (s.size() > 20) s.resize(20);
  return s;
}

}  // namespace

float Make_Code_Value(int n, float m) { return pcr_rules::Make_Codeword(n, m); }

void Split_Code_Value(float c, int& n, float& m) {
  const pcr_rules::Code_Parts p = pcr_rules::Split_Codeword(c);
  n = p.n;
  m = p.m;
}

int Scan_Code_Count(int number) {
  // Number 0 means that no parameter is attached, so such codewords are not counted as sharing
  // anything.
  if (number == 0) return 0;
  int n = 0;
  for_each_codeword([&](float x) {
    if (number_of(x) == number) ++n;
  });
  return n;
}

// Only the counter moves here. A thousand changes in a row cost one rebuild, at the next lookup.
void Note_Codewords_Changed() { ++changes(); }
std::uint64_t Codeword_Change_Count() { return changes(); }

int Table_Code_Count(int number) {
  if (number == 0) return 0;
  Count_Table& t = table();
  // The table is emptied before the scan, or the old counts would be added to. It takes the
  // counter's value once it is full.
  if (t.built_at != changes()) {
    t.counts.clear();
    for_each_codeword([&](float x) {
      const int k = number_of(x);
      if (k != 0) ++t.counts[k];
    });
    t.built_at = changes();
  }
  // Looked up with find, because indexing would insert an entry for every unknown number asked
  // about.
  const auto it = t.counts.find(number);
  return it == t.counts.end() ? 0 : it->second;
}

std::string Code_Status(float c) {
  const float a = std::fabs(c);
  // Written as a negation so that a NaN also counts as fixed.
  if (!(a > 0.001f)) return "fixed";
  // Plain 1 and -1 are settled here without touching the count table.
  if (std::fabs(1.0f - a) <= 0.001f) return "refin";
  const int t = number_of(c);
  if (t == 0) return "refin";
  // The codeword asked about is expected to be in the model and is counted itself, so sharing
  // starts at 2. With 21 and 20.5 stored, both are "refco".
  return Table_Code_Count(t) >= 2 ? "refco" : "refin";
}

int Count_Code_Sharers(float c) {
  const int t = number_of(c);
  if (t == 0) return -1;
  // The 1 taken off is the codeword itself: a number held by two codewords gives 1.
  return Table_Code_Count(t) - 1;
}

void Put_Grid_Param_Cell(int grid, int column, int row, float value, std::string_view status,
                         std::string_view format) {
  // A status outside these three words leaves the colour alone but still ticks the box below.
  if (status == "refco") guikit::grid_set_cell_colours(grid, column, row, Red, -1);
  else if (status == "refin") guikit::grid_set_cell_colours(grid, column, row, Blue, -1);
  else if (status == "fixed") guikit::grid_set_cell_colours(grid, column, row, Black, -1);
  guikit::grid_put_real(grid, column, row, value, format);
  guikit::grid_put_check(grid, column + 1, row, status != "fixed");
}

void Get_Grid_Refine_Flag(int grid, int column, int row, float& code) {
  bool checked = false;
  guikit::grid_get_check(grid, column, row, checked);
  const float before = code;
  if (!checked) code = 0.0f;
  else if (std::fabs(code) < 0.001f) code = 1.0f;
  // Only a real change is noted, so reading back a grid nobody touched does not force a new count.
  if (code != before) Note_Codewords_Changed();
}

void Update_Grid_Code_Cell(int k, std::string_view format) {
  const guikit::Message& m = editor_settings::Editor_Shell_State.Last_Message;
  if (m.kind != guikit::Message_Kind::Field_Changed || m.value1 != m.value2) return;
  const int grid = m.value1;
  const int column = m.fields[0], row = m.fields[1];
  if (column != m.fields[2] || row != m.fields[3]) return;
  // With k = 2 a click in column 4 is taken and one in column 3 is not. The value is read from the
  // column to the left, so column 1 can never be a box.
  if (k <= 0 || column < 2 || column % k != 0) return;
  // The working codeword is only ever 0 or 1 here.
  float code = 0.0f;
  bool checked = false;
  guikit::grid_get_check(grid, column, row, checked);
  code = checked ? 1.0f : 0.0f;
  Work_Code = code;
  // Clears older errors, so that the check below sees only whether this value could be read.
  guikit::clear_error();
  double value = 0.0;
  guikit::grid_get_real(grid, column - 1, row, value);
  if (guikit::error_code() != guikit::Error_None) return;
  Work_Value = static_cast<float>(value);
  // Work_Code is 0 or 1 here, so the status is "fixed" or "refin", never "refco".
  Work_Status = Code_Status(Work_Code);
  Put_Grid_Param_Cell(grid, column - 1, row, Work_Value, Work_Status, format);
}

// All four routines are replaced together; one left empty goes back to the refusal text.
void Install_Param_Name_Routines(Param_Name_Routines routines) { names() = std::move(routines); }

void Build_Param_List(std::string_view mode) {
  const std::string m = text::Lower_Case(mode);
  // A mode of one letter stays one letter and matches no list. The view points into m, which must
  // live as long as it.
  std::string_view two = std::string_view(m).substr(0, std::min<std::size_t>(2, m.size()));
  const auto& at = em::Atom_Tables;
  const auto& ph = em::Phase_Tables;
  const auto& pp = em::Phase_Pattern_Tables;
  const auto& pt = em::Pattern_Tables;
  const Param_Name_Routines& r = names();
  Param_List* list = nullptr;
  std::vector<std::string> out;
  if (two == "gl") {
    list = &Global_Param_List;
    for (int q = 1; q <= patterns(); ++q)
      for (int k = 1; k <= em::N_Global_Slots; ++k)
        if (number_of(pt.Global_Param_Code(k, q)) != 0)
          out.push_back(cut20(r.Global ? r.Global(k, q) : not_built("Editor_Global_Param_Name")));
  } else if (two == "xl") {
    list = &Atom_Param_List;
    // Counted as in the codeword walk, over phases in order, so that an atom's number agrees with
    // its row in the tables.
    int atom = 0;
    for (int p = 1; p <= phases(); ++p)
      for (int j = 1; j <= std::max(0, ph.Nat(p)) && atom < em::Max_Atoms; ++j) {
        ++atom;
        for (int k = 1; k <= em::N_Atom_Slots; ++k)
          if (number_of(at.Atom_Param_Code(k, atom)) != 0)
            out.push_back(cut20(r.Atom ? r.Atom(atom, k, p) : not_built("Editor_Atom_Param_Name")));
      }
  } else if (two == "pa") {
    list = &Profile_Param_List;
    for (int q = 1; q <= patterns(); ++q)
      for (int p = 1; p <= phases(); ++p)
        for (int k = 1; k <= em::N_Phase_Slots; ++k)
          if (number_of(pp.Phase_Param_Code(p, k, q)) != 0)
            out.push_back(cut20(r.Profile ? r.Profile(p, k, q) : not_built("Editor_Profile_Param_Name")));
  } else if (two == "nv") {
    list = &Pvk_Param_List;
    for (int p = 1; p <= phases(); ++p)
      for (int v = 1; v <= vectors(p); ++v)
        for (int i = 1; i <= 3; ++i)
          if (number_of(ph.Prop_Vector_Code(v, i, p)) != 0)
            out.push_back(cut20(r.Pvk ? r.Pvk(p, v, i) : not_built("Editor_Pvk_Param_Name")));
  } else {
    return;
  }
  // The count is stored even when it is 0, while the names stay from the last build. Readers must
  // therefore go by Count and not by the size of Names.
  list->Count = static_cast<int>(out.size());
  if (out.empty()) return;
  list->Names = std::move(out);
  list->Allocated = true;
}

void Free_Param_Lists() {
  for (Param_List* l : {&Global_Param_List, &Atom_Param_List, &Profile_Param_List, &Pvk_Param_List}) {
    l->Names.clear();
    l->Names.shrink_to_fit();
    l->Allocated = false;
  }
}

}  // namespace qv::editor_code_cells
