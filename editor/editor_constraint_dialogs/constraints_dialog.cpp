/*
 * Lists the refined parameters that share a code number and lets the user relate, rescale or
 * separate them in a tabbed dialog. Prepare_Constraint_Lists renumbers the model, sizes the page
 * tables and fills them by scanning the codewords; Edit_Constraints shows them as trees and hands
 * each button to an action on the current tab's page. Modifying, adding and deleting find a
 * codeword by decoding the parameter name in a label and write it in the model at once. OK
 * renumbers if something changed, and the lists are released when the dialog closes.
 */
#include "editor/editor_constraint_dialogs/constraints_dialog.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_codes/numbering.h"
#include "editor/editor_codes/phase_symmetry.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_names/name_decoder.h"
#include "editor/editor_names/param_names.h"
#include "editor/editor_settings/help_pages.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::editor_constraint_dialogs {

namespace em = editor_model;
namespace cc = editor_code_cells;
namespace en = editor_names;
namespace gk = guikit;

namespace {

constexpr int Constraints_Dialog = 129;
constexpr int Info_Dialog = 246;
constexpr int Tab = 1443;
constexpr int Name_Combo = 1046;
constexpr int Factor_Field = 1444;
// Number and factor share one float codeword, and codewords under 10 in magnitude are passed over
// as unnumbered, so a factor has to stay below 10.
constexpr float Factor_Limit = 10.0f;

// The position in this array is the index that page_index returns and that names_of and
// page_codewords switch on; a change of order must be made in all of them. Count tells how many
// entries of Relations are in use, not its size.
Constraint_Page Pages[4] = {{279, 1446, "glb", {}, 0},
                            {285, 1448, "xl", {}, 0},
                            {284, 1447, "par", {}, 0},
                            {281, 1445, "nvk", {}, 0}};
// Indexed by code number, so it has one entry more than there are numbers and entry 0 stays
// unused. True means the page being listed already has a relation for that number.
std::vector<bool> Listed;  // 1..n
int Refined = 0;

// The counts are clamped to the table sizes, so that loops over them stay inside the tables
// whatever count the model holds.
int patterns() { return std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns); }
int phases() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }
int nvk(int k) { return std::clamp(em::Phase_Tables.Nvk(k), 0, em::Max_Operators); }

// Only the first two letters count, in either case: "glb" and "GL" both give "gl".
std::string two_letters(std::string_view mode) {
  std::string m(mode.substr(0, std::min<std::size_t>(2, mode.size())));
  for (char& c : m) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return m;
}

// An unknown mode gives -1. The two listing functions then do nothing, while Constraint_Page_Of
// falls back to page 0.
int page_index(std::string_view mode) {
  const std::string m = two_letters(mode);
  if (m == "gl") return 0;
  if (m == "xl") return 1;
  if (m == "pa") return 2;
  if (m == "nv") return 3;
  return -1;
}

Constraint_Page* page_of_dialog(int page) {
  for (auto& p : Pages)
    if (p.Page == page) return &p;
  return nullptr;
}

const cc::Param_List& names_of(int index) {
  switch (index) {
    case 0: return cc::Global_Param_List;
    case 1: return cc::Atom_Param_List;
    case 2: return cc::Profile_Param_List;
    default: return cc::Pvk_Param_List;
  }
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// The name belonging to refined parameter number `n`; empty when the name table is not allocated
// or `n` is outside it.
std::string nampar(int n) {
  if (!em::Refinement_Arrays.NAMPAR.allocated() || n < 1 || n > em::Refinement_Arrays.NAMPAR.extent(1)) return {};
  return std::string(em::Refinement_Arrays.NAMPAR(n).trimmed());
}

// The place of a decoded parameter's codeword in the model; null when none.
float* codeword_of(const en::Param_Ref& r) {
  // The indices come from decoded text, so each is checked against its table's bounds before an
  // address is taken. The pointer leads into the model: writing through it changes the codeword
  // itself.
  switch (r.kind) {
    case 1:
      if (r.pattern < 1 || r.pattern > em::Max_Patterns || r.slot < 1 || r.slot > em::N_Global_Slots) return nullptr;
      return &em::Pattern_Tables.Global_Param_Code(r.slot, r.pattern);
    case 2:
      if (r.atom < 1 || r.atom > em::Max_Atoms || r.slot < 1 || r.slot > em::N_Atom_Slots) return nullptr;
      return &em::Atom_Tables.Atom_Param_Code(r.slot, r.atom);
    case 3:
      if (r.phase < 1 || r.phase > em::Max_Phases || r.pattern < 1 || r.pattern > em::Max_Patterns || r.slot < 1 ||
          r.slot > em::N_Phase_Slots)
        return nullptr;
      return &em::Phase_Pattern_Tables.Phase_Param_Code(r.phase, r.slot, r.pattern);
    case 4:
      if (r.phase < 1 || r.phase > em::Max_Phases || r.vector < 1 || r.vector > em::Max_Operators || r.slot < 1 ||
          r.slot > 3)
        return nullptr;
      return &em::Phase_Tables.Prop_Vector_Code(r.vector, r.slot, r.phase);
    default: return nullptr;
  }
}

// The codeword named by the text before "Factor:"; null when the name does
// not decode.
float* codeword_named(std::string_view text) {
  // Without "Factor:" the search gives npos and the whole text is taken as the name, so tree
  // labels and bare names from the combo both work here.
  const std::size_t f = text.find("Factor:");
  const std::string name = trimmed(text.substr(0, f));
  en::Param_Ref ref;
  int status = 1;
  en::Editor_Constraint_Param_Name(name, ref, status);
  return status == 0 ? codeword_of(ref) : nullptr;
}

// The codes numbered again from the codewords (the -k vector counts
// halved first: the phase symmetry doubles them).
void renumber() {
  // For example, a "Y" phase with 4 stored vectors is set to 2 and comes back as 4. Without the
  // halving it would become 8, and grow again at each renumbering.
  for (int k = 1; k <= phases(); ++k)
    if (em::Phase_Tables.Nvk_Negative(k).trimmed() == "Y") em::Phase_Tables.Nvk(k) /= 2;
  editor_codes::Editor_Set_Phase_Symmetry(0);
  editor_codes::Editor_Assign_Refinement_Codes();
  editor_codes::Editor_Make_Atom_Codewords();
  cc::Note_Codewords_Changed();
}

// Calls `visit(codeword, name)` for each codeword of relation members'
// order: per pattern the profile then the global codewords, per phase its
// atoms then its vectors.
template <class F>
void each_codeword(F&& visit) {
  // The name passed to `visit` lies in this reused buffer, so a visitor that wants to keep it must
  // copy it.
  runtime::Fixed_Text<20> name;
  for (int p = 1; p <= patterns(); ++p) {
    for (int k = 1; k <= phases(); ++k)
      for (int i = 1; i <= em::N_Phase_Slots; ++i) {
        const float c = em::Phase_Pattern_Tables.Phase_Param_Code(k, i, p);
        // Passed over before the name is built, so that names are made only for numbered
        // codewords.
        if (std::fabs(c) < 10.0f) continue;
        name.blank();
        en::Editor_Profile_Param_Name(k, i, p, name.ref());
        visit(c, name.trimmed());
      }
    for (int i = 1; i <= em::N_Global_Slots; ++i) {
      const float c = em::Pattern_Tables.Global_Param_Code(i, p);
      if (std::fabs(c) < 10.0f) continue;
      name.blank();
      en::Editor_Global_Param_Name(i, p, name.ref());
      visit(c, name.trimmed());
    }
  }
  int before = 0;
  for (int k = 1; k <= phases(); ++k) {
    // Phases with 3 and 2 atoms cover table entries 1 to 3 and 4 to 5. The clamp to the room left
    // keeps a too large count from running past the end of the table.
    const int nat = std::clamp(em::Phase_Tables.Nat(k), 0, em::Max_Atoms - before);
    for (int a = before + 1; a <= before + nat; ++a)
      for (int i = 1; i <= em::N_Atom_Slots; ++i) {
        const float c = em::Atom_Tables.Atom_Param_Code(i, a);
        if (std::fabs(c) < 10.0f) continue;
        name.blank();
        en::Editor_Atom_Param_Name(a, i, k, name.ref());
        visit(c, name.trimmed());
      }
    before += nat;
    for (int v = 1; v <= nvk(k); ++v)
      for (int j = 1; j <= 3; ++j) {
        const float c = em::Phase_Tables.Prop_Vector_Code(v, j, k);
        if (std::fabs(c) < 10.0f) continue;
        name.blank();
        en::Editor_Pvk_Param_Name(k, v, j, name.ref());
        visit(c, name.trimmed());
      }
  }
}

// The codewords of one page in its scan order.
template <class F>
void page_codewords(int index, F&& visit) {
  // Unlike each_codeword this passes on unnumbered codewords as well and builds no names; the
  // visitor has to sort them out.
  if (index == 0) {
    for (int p = 1; p <= patterns(); ++p)
      for (int i = 1; i <= em::N_Global_Slots; ++i) visit(em::Pattern_Tables.Global_Param_Code(i, p));
  } else if (index == 1) {
    int before = 0;
    for (int k = 1; k <= phases(); ++k) {
      const int nat = std::clamp(em::Phase_Tables.Nat(k), 0, em::Max_Atoms - before);
      for (int a = before + 1; a <= before + nat; ++a)
        for (int i = 1; i <= em::N_Atom_Slots; ++i) visit(em::Atom_Tables.Atom_Param_Code(i, a));
      before += nat;
    }
  } else if (index == 2) {
    for (int p = 1; p <= patterns(); ++p)
      for (int k = 1; k <= phases(); ++k)
        for (int i = 1; i <= em::N_Phase_Slots; ++i) visit(em::Phase_Pattern_Tables.Phase_Param_Code(k, i, p));
  } else {
    for (int k = 1; k <= phases(); ++k)
      for (int v = 1; v <= nvk(k); ++v)
        for (int j = 1; j <= 3; ++j) visit(em::Phase_Tables.Prop_Vector_Code(v, j, k));
  }
}

// A relation's tree id is its number `r`, and its members use the ids stored with it. The parent
// goes in before its members because they are attached to it by id. Clearing the tree also loses
// which nodes were expanded.
void fill_tree(const Constraint_Page& pg) {
  gk::dialog_select(pg.Page);
  gk::tree_clear(pg.Tree);
  for (int r = 1; r <= pg.Count; ++r) {
    const Constraint_Relation_Type& rel = pg.Relations[static_cast<std::size_t>(r - 1)];
    gk::tree_insert(pg.Tree, r, 0, r == 1 ? gk::Tree_First : r - 1, rel.Label);
    for (int k = 1; k <= rel.Member_Count; ++k)
      gk::tree_insert(pg.Tree, rel.Member_Ids[k - 1], r, gk::Tree_Last, rel.Member_Labels[k - 1]);
  }
}

// Both message loops fetch through here, so the shell state always holds the message being
// handled.
gk::Message next() {
  const gk::Message m = gk::next_message();
  editor_settings::Editor_Shell_State.Last_Message = m;
  return m;
}

// The multiplier of the codeword of a listed name; 1.0 when it does not
// decode.
float factor_of_name(std::string_view name) {
  const float* c = codeword_named(name);
  if (c == nullptr) return 1.0f;
  int n = 0;
  float m = 1.0f;
  cc::Split_Code_Value(*c, n, m);
  return m;
}

// Dialog 246: the page's names (entry `selected`, the combo disabled when
// `fixed`) and the factor; false on Cancel. `name` and `factor` are what OK
// read; a factor of 10 or more in magnitude is refused.
bool parameter_information(const cc::Param_List& list, int selected, bool fixed, float factor, std::string& name,
                           float& chosen) {
  gk::dialog_load(Info_Dialog);
  // Only the first Count names are offered, even if the vector is longer; a negative count is
  // taken as zero.
  std::vector<std::string> options(list.Names.begin(), list.Names.begin() + std::min<std::size_t>(list.Names.size(),
                                                                                                       static_cast<std::size_t>(std::max(list.Count, 0))));
  gk::field_put_options(Name_Combo, options, options.empty() ? 0 : std::clamp(selected, 1, static_cast<int>(options.size())));
  if (fixed) gk::field_set_state(Name_Combo, gk::Field_State::Disabled);
  gk::field_put_real(Factor_Field, factor);
  gk::dialog_show(gk::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  for (;;) {
    const gk::Message m = next();
    if (m.window != Info_Dialog) continue;
    // Picking another name replaces the factor field with that parameter's present multiplier,
    // discarding what was typed.
    if (m.kind == gk::Message_Kind::Field_Changed && m.value1 == Name_Combo && !fixed) {
      std::string n;
      gk::field_get_text(Name_Combo, n);
      gk::field_put_real(Factor_Field, factor_of_name(n));
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.value1 == gk::Button_Cancel) break;
    if (m.value1 != gk::Button_Ok) continue;
    double f = 0.0;
    // 9.5 and -9.5 pass; 10, a NaN or unreadable text is refused, and the dialog stays open for
    // another try.
    if (!gk::field_get_real(Factor_Field, f) || !std::isfinite(f) || std::fabs(f) >= Factor_Limit) {
      gk::clear_error();
      messages::Show_Error("The factor must be a number smaller than 10 in magnitude");
      gk::dialog_select(Info_Dialog);
      continue;
    }
    // The caller's `name` and `chosen` are written only after the factor has passed, so Cancel
    // leaves them as they were.
    gk::field_get_text(Name_Combo, name);
    name = trimmed(name);
    chosen = static_cast<float>(f);
    ok = true;
    break;
  }
  gk::dialog_select(Info_Dialog);
  gk::dialog_unload();
  gk::dialog_select(Constraints_Dialog);
  return ok;
}

bool Changed = false;

void new_relation(Constraint_Page& pg, int index) {
  // Relations was sized to Refined entries, so at this count there is no free entry left to index.
  if (pg.Count >= Refined) {
    messages::Show_Error("Exceed limits on List Constraints");
    return;
  }
  const cc::Param_List& list = names_of(index);
  const float first = list.Names.empty() ? 1.0f : factor_of_name(list.Names[0]);
  std::string name;
  float f = 1.0f;
  if (!parameter_information(list, 1, false, first, name, f)) return;
  const int r = ++pg.Count;
  const std::string text = Constraint_Label(name, f, r > 1000 ? 28 : 30, true);
  Constraint_Relation_Type& rel = pg.Relations[static_cast<std::size_t>(r - 1)];
  // The entry is reset so that the new relation starts without members.
  rel = Constraint_Relation_Type{};
  rel.Number = r;
  rel.Label = text.substr(0, Relation_Label_Length);
  gk::dialog_select(pg.Page);
  gk::tree_insert(pg.Tree, r, 0, r == 1 ? gk::Tree_First : r - 1, text);
  Changed = true;
}

void modify(Constraint_Page& pg, int index) {
  gk::dialog_select(pg.Page);
  int id = -1;
  std::string text;
  // No selection ends quietly here, whereas adding and deleting report it.
  if (!gk::tree_get_selected(pg.Tree, id, text) || id < 0) {
    gk::clear_error();
    return;
  }
  float* c = codeword_named(text);
  if (c == nullptr) return;
  int n = 0;
  float m = 1.0f;
  cc::Split_Code_Value(*c, n, m);
  const cc::Param_List& list = names_of(index);
  int selected = 1;
  for (int k = 0; k < static_cast<int>(list.Names.size()) && k < list.Count; ++k)
    if (!trimmed(list.Names[static_cast<std::size_t>(k)]).empty() &&
        text.find(trimmed(list.Names[static_cast<std::size_t>(k)])) != std::string::npos) {
      selected = k + 1;
      break;
    }
  std::string name;
  // The combo is fixed, so only the factor can change. The number `n` split off above is written
  // back with it, which keeps the parameter in its relation.
  float f = m;
  if (!parameter_information(list, selected, true, m, name, f)) return;
  const std::string label =
      Constraint_Label(text.substr(0, text.find("Factor:")), f, id <= 1000 ? 30 : 28, true);
  gk::dialog_select(pg.Page);
  gk::tree_set_text(pg.Tree, id, label);
  *c = cc::Make_Code_Value(n, f);
  // The stored label follows, so a later refill shows the new factor.
  if (id >= 1 && id <= pg.Count) {
    pg.Relations[static_cast<std::size_t>(id - 1)].Label = label.substr(0, Relation_Label_Length);
  } else if (id > 1000) {
    // Member ids are 1000 times the relation number plus the member's place: 3002 is member 2 of
    // relation 3.
    const int r = id / 1000, k = id % 1000;
    if (r >= 1 && r <= pg.Count && k >= 1 && k <= Max_Relation_Members)
      pg.Relations[static_cast<std::size_t>(r - 1)].Member_Labels[k - 1] = label.substr(0, Relation_Label_Length);
  }
  cc::Note_Codewords_Changed();
  Changed = true;
}

void delete_constraint(Constraint_Page& pg) {
  gk::dialog_select(pg.Page);
  int id = -1;
  std::string text;
  if (!gk::tree_get_selected(pg.Tree, id, text)) gk::clear_error();
  // Id 3002 gives relation 3 and member 2; id 3 gives relation 3 and member 0, the relation
  // itself. With nothing selected the id stays -1 and becomes 0, which is reported as no parent.
  const int e = id > 1000 ? id / 1000 : std::max(id, 0);
  const int b = id > 1000 ? id % 1000 : 0;
  if (e == 0 || e > pg.Count) {
    messages::Show_Error("Not found the Parent");
    return;
  }
  // Read now, because fill_tree below clears the tree and the state with it.
  bool expanded = false;
  gk::tree_get_expanded(pg.Tree, e, expanded);
  gk::clear_error();
  // Refined alone from now on: a number of its own (a bare 1.0 is numbered
  // only under automatic numbering, and would fix the parameter otherwise).
  if (float* c = codeword_named(text)) {
    // If the highest number in use is 40, the parameter gets 41, which no other codeword holds.
    int highest = 0;
    editor_codes::Editor_Highest_Code_Number(highest);
    *c = cc::Make_Code_Value(highest + 1, 1.0f);
  }
  Constraint_Relation_Type& rel = pg.Relations[static_cast<std::size_t>(e - 1)];
  // Ids follow the place, not the parameter, so only labels move up. Deleting member 2 of 3 puts
  // the third label in place 2 and clears place 3. Removing a sole member takes the whole relation
  // away, since a relation needs one.
  if (b != 0 && rel.Member_Count >= 2 && b <= rel.Member_Count) {
    for (int k = b; k < rel.Member_Count; ++k) rel.Member_Labels[k - 1] = rel.Member_Labels[k];
    rel.Member_Labels[rel.Member_Count - 1].clear();
    rel.Member_Ids[rel.Member_Count - 1] = 0;
    --rel.Member_Count;
  } else {
    pg.Relations.erase(pg.Relations.begin() + (e - 1));
    // An empty entry is added at the end for the one erased, so the vector keeps the size that
    // new_relation relies on.
    pg.Relations.emplace_back();
    --pg.Count;
    // Relations behind the gap move down by one, and their numbers and member ids must follow: old
    // relation 4 becomes 3, and its member id 4001 becomes 3001.
    for (int r = e; r <= pg.Count; ++r) {
      Constraint_Relation_Type& q = pg.Relations[static_cast<std::size_t>(r - 1)];
      q.Number = r;
      for (int k = 1; k <= q.Member_Count; ++k) q.Member_Ids[k - 1] = 1000 * r + k;
    }
  }
  fill_tree(pg);
  if (b != 0 && e <= pg.Count) gk::tree_set_expanded(pg.Tree, e, expanded);
  cc::Note_Codewords_Changed();
  Changed = true;
}

void add_constraint(Constraint_Page& pg, int index) {
  gk::dialog_select(pg.Page);
  int id = -1;
  std::string text;
  if (!gk::tree_get_selected(pg.Tree, id, text)) gk::clear_error();
  // A selected member stands for its relation, so the new parameter can be added from either node.
  const int r = id > 1000 ? id / 1000 : std::max(id, 0);
  if (r == 0 || r > pg.Count) {
    messages::Show_Error("Not found the Parent");
    return;
  }
  Constraint_Relation_Type& rel = pg.Relations[static_cast<std::size_t>(r - 1)];
  // The member arrays have a fixed length, so a full relation is refused before the dialog opens.
  if (rel.Member_Count >= Max_Relation_Members) {
    messages::Show_Error("The relation already holds " + std::to_string(Max_Relation_Members) +
                         " parameters: no more can be added to it");
    return;
  }
  int n = 0;
  float m = 1.0f;
  // The relation's number is taken from the codeword its label names; the new member will be given
  // this number.
  if (const float* c = codeword_named(rel.Label)) cc::Split_Code_Value(*c, n, m);
  const cc::Param_List& list = names_of(index);
  const float first = list.Names.empty() ? 1.0f : factor_of_name(list.Names[0]);
  std::string name;
  float f = 1.0f;
  if (!parameter_information(list, 1, false, first, name, f)) return;
  float* member = codeword_named(name);
  const std::string label = Constraint_Label(name, f, 28, true);
  const int k = ++rel.Member_Count;
  rel.Member_Ids[k - 1] = 1000 * r + k;
  rel.Member_Labels[k - 1] = label.substr(0, Relation_Label_Length);
  gk::dialog_select(pg.Page);
  gk::tree_insert(pg.Tree, rel.Member_Ids[k - 1], r, gk::Tree_Last, rel.Member_Labels[k - 1]);
  // The member takes the relation's number with its own factor: for number 12 and factor 0.5 its
  // codeword becomes the one for 12 and 0.5, replacing what it held.
  if (member != nullptr) *member = cc::Make_Code_Value(n, f);
  cc::Note_Codewords_Changed();
  Changed = true;
}

void release() {
  for (auto& p : Pages) {
    p.Relations.clear();
    p.Count = 0;
  }
  Listed.clear();
  cc::Free_Param_Lists();
}

}  // namespace

// The name is cut or padded to `column` - 1 characters so that "Factor:" starts at `column`,
// counted from 1. For column 28 that is 27 characters, then "Factor:" and the factor in 12 places
// with 4 decimals. `column` must be at least 1.
std::string Constraint_Label(std::string_view name, float factor, int column, bool blank) {
  std::string s(name.substr(0, std::min(name.size(), static_cast<std::size_t>(column - 1))));
  s.resize(static_cast<std::size_t>(column - 1), ' ');
  return s + (blank ? "Factor: " : "Factor:") + runtime::Format_Text("(f12.4)", {factor});
}

Constraint_Page& Constraint_Page_Of(std::string_view mode) { return Pages[std::max(page_index(mode), 0)]; }

// Fills in the labels only; number, count and ids are set by List_Constraint_Relations before it
// calls this. The parameter that NAMPAR names for the number heads the relation and is left out.
// Members are sought in all tables, not just those of the page.
void List_Relation_Members(std::string_view mode, int r, int number) {
  const int index = page_index(mode);
  if (index < 0) return;
  Constraint_Page& pg = Pages[index];
  if (r < 1 || r > static_cast<int>(pg.Relations.size())) return;
  Constraint_Relation_Type& rel = pg.Relations[static_cast<std::size_t>(r - 1)];
  const std::string own = nampar(number);
  int slot = 0;
  each_codeword([&](float c, std::string_view name) {
    int n = 0;
    float m = 0.0f;
    cc::Split_Code_Value(c, n, m);
    if (n == 0 || n != number || trimmed(name) == own) return;
    // Matches beyond the capacity are dropped, but the scan still runs to its end.
    if (slot >= Max_Relation_Members) return;
    rel.Member_Labels[slot] = Constraint_Label(name, m, 28, false).substr(0, Relation_Label_Length);
    ++slot;
  });
}

void List_Constraint_Relations(std::string_view mode) {
  const int index = page_index(mode);
  if (index < 0) return;
  Constraint_Page& pg = Pages[index];
  // Cleared for each page, so a number shared by an atom and a global parameter can get a relation
  // on both pages.
  std::fill(Listed.begin(), Listed.end(), false);
  pg.Count = 0;
  page_codewords(index, [&](float c) {
    // A codeword with no sharers makes no relation, and neither does one with more than a relation
    // can hold.
    const int s = cc::Count_Code_Sharers(c);
    if (s < 1 || s > Max_Relation_Members) return;
    int n = 0;
    float m = 0.0f;
    cc::Split_Code_Value(c, n, m);
    // The first codeword met with a number makes its relation; later ones with the same number are
    // passed over. The upper bound also keeps the index inside Listed.
    if (n < 1 || n >= static_cast<int>(Listed.size()) || Listed[static_cast<std::size_t>(n)]) return;
    if (pg.Count >= static_cast<int>(pg.Relations.size())) return;
    const int r = ++pg.Count;
    Constraint_Relation_Type& rel = pg.Relations[static_cast<std::size_t>(r - 1)];
    rel = Constraint_Relation_Type{};
    rel.Number = r;
    rel.Label = Constraint_Label(nampar(n), m, 30, false).substr(0, Relation_Label_Length);
    rel.Member_Count = s;
    for (int k = 1; k <= s; ++k) rel.Member_Ids[k - 1] = 1000 * r + k;
    List_Relation_Members(mode, r, n);
    Listed[static_cast<std::size_t>(n)] = true;
  });
}

int Prepare_Constraint_Lists() {
  // The order matters: numbers must be current before the highest is taken, names are built for
  // that many numbers, and the tables must have their size before the relations are listed.
  renumber();
  Changed = false;
  int highest = 0;
  editor_codes::Editor_Highest_Code_Number(highest);
  en::Editor_Build_Param_Names(highest);
  Refined = highest;
  // Without refined parameters the tables are not set up, and the caller must not open the dialog.
  if (Refined < 1) return 0;
  for (auto& p : Pages) {
    p.Relations.assign(static_cast<std::size_t>(Refined), Constraint_Relation_Type{});
    p.Count = 0;
  }
  Listed.assign(static_cast<std::size_t>(Refined) + 1, false);
  for (const char* mode : {"glb", "xl", "par", "nvk"}) cc::Build_Param_List(mode);
  for (const char* mode : {"glb", "xl", "par", "nvk"}) List_Constraint_Relations(mode);
  return Refined;
}

void Release_Constraint_Lists() { release(); }

void Edit_Constraints() {
  if (Prepare_Constraint_Lists() < 1) {
    messages::Show_Error("Nor refinable parameters were found!");
    return;
  }

  gk::dialog_load(Constraints_Dialog);
  bool vectors = false;
  for (int k = 1; k <= phases(); ++k) vectors = vectors || em::Phase_Tables.Nvk(k) != 0;
  // 281 is the page of Pages[3], the propagation vectors; it is disabled, and its tree left
  // unfilled, when no phase has a vector.
  if (!vectors) gk::tab_set_enabled(Tab, 281, false);
  for (int i = 0; i < 3; ++i) fill_tree(Pages[i]);
  if (vectors) fill_tree(Pages[3]);
  gk::dialog_select(Constraints_Dialog);
  gk::dialog_show(gk::Dialog_Mode::Semi_Modeless);
  for (;;) {
    const gk::Message m = next();
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    if (m.window != Constraints_Dialog) continue;
    const int b = m.value1;
    int page = 0;
    gk::dialog_select(Constraints_Dialog);
    gk::tab_get(Tab, page);
    Constraint_Page* pg = page_of_dialog(page);
    // The pointer lies in Pages, so the difference is the page's index, which also picks its name
    // list.
    const int index = pg == nullptr ? -1 : static_cast<int>(pg - Pages);
    if (b == 1449 && pg) new_relation(*pg, index);
    else if (b == 1454 && pg) add_constraint(*pg, index);
    else if (b == 1455 && pg) delete_constraint(*pg);
    else if (b == 1453 && pg) modify(*pg, index);
    else if (b == 9) editor_settings::Show_Help_Page("dialog_constraints.htm");
    else if (b == gk::Button_Ok) {
      // The edits are already in the codewords; this only makes the numbers follow them, and is
      // skipped when nothing was changed. Cancel leaves without it.
      if (Changed) renumber();
      break;
    } else if (b == gk::Button_Cancel) {
      break;
    }
    // The actions select a page of the tab, so the outer dialog is made current again before the
    // next message.
    gk::dialog_select(Constraints_Dialog);
  }
  gk::dialog_select(Constraints_Dialog);
  gk::dialog_unload();
  release();
}

}  // namespace qv::editor_constraint_dialogs
