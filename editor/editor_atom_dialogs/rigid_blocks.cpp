/*
 * Sorts a phase's atoms by the number in their labels, shows them in three grids, and on OK turns
 * the grid rows back into a new sequence of atoms. One State object lives as long as the dialog.
 * It keeps the atom numbers and block codewords found at opening, and the OK steps match these
 * with grid rows by position, not by name. A message loop keeps the block rows and the block-atom
 * rows in step while the user edits. OK runs plan, the check of the total, move_atoms and
 * read_back in that order, because moving whole atoms after reading the grids would overwrite the
 * values just read.
 */
#include "editor/editor_atom_dialogs/rigid_blocks.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "editor/editor_atom_dialogs/atom_grids.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/atom_tables.h"
#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_atom_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;
using namespace detail;

namespace {

constexpr int Dialog = 167;
constexpr int Free_Spinner = 1411;
constexpr int Free_Grid = 1361;
constexpr int Block_Spinner = 1409;
constexpr int Block_Grid = 1407;
constexpr int Zmatrix_Box = 1311;
constexpr int Internal_Grid = 1408;

// Slots of a block's six values (X, Y, Z, Theta, Phi, Chi) in each of its
// atoms, and where block-atom values stand in grid 1408 (column, slot).
constexpr int Block_Slots[6] = {12, 13, 14, 7, 8, 15};
// Slots 4 and 5 are the ones the free-atom grid shows in its columns 9 and 11, so both kinds of
// atom keep these two values in the same place. The odd column after each value is its refinement
// box.
constexpr int Internal_Cells[5][2] = {{2, 9}, {4, 10}, {6, 11}, {8, 4}, {10, 5}};

// Both helpers return references into the model's tables, so assigning through them, or handing
// them to a reader, changes the model. They take the atom first and the slot second, the reverse
// of the table's own order.
float& value(int a, int s) { return em::Atom_Tables.Atom_Param_Value(s, a); }
float& code(int a, int s) { return em::Atom_Tables.Atom_Param_Code(s, a); }

std::string block_label(int i) { return "#" + std::to_string(i); }

// Cuts at the first "1" and drops trailing blanks: "CP1" gives "CP". A label without a "1" would
// come back whole, since substr accepts npos as a length.
std::string block_name_of(std::string_view label) {
  std::string l(label);
  const std::size_t one = l.find('1');
  l = l.substr(0, one);
  while (!l.empty() && l.back() == ' ') l.pop_back();
  return l;
}

// Two views of the blocks live side by side: counts follows the grid while the user edits, whereas
// free_atoms, block_atoms and block_codes are filled by sort_atoms and then stay as they were at
// opening.
struct State {
  int phase = 0, offset = 0;
  // Index i belongs to row i + 1 of grid 1407. The sum of the entries is the number of rows wanted
  // in grid 1408.
  std::vector<int> counts;  // the working table: atoms of each block
  bool zmatrix = false;     // the layout grid 1408 has
  // The phase's atoms as the dialog opened, by what they are.
  std::vector<int> free_atoms;                // atom numbers of the job
  std::vector<std::vector<int>> block_atoms;  // per block, its atoms in order
  std::vector<std::array<float, 6>> block_codes;  // per block, the codewords of its head
};

// A change in the number of blocks zeroes the whole table, not just the new entries, so the caller
// has to fill it again: block_recount from the grid, put_grids from the atoms found at opening.
void rebuild_tables(State& st, int n) {
  if (static_cast<int>(st.counts.size()) != n) st.counts.assign(static_cast<std::size_t>(std::max(n, 0)), 0);
}

// Refills counts from column 2 of the block grid and returns their sum. The error state is cleared
// before each row so that a failure belongs to that row alone. An unreadable cell counts as 0 and
// numbers are held to 0..500, the same rule that plan and read_back apply.
int read_counts(State& st) {
  int total = 0;
  for (std::size_t i = 0; i < st.counts.size(); ++i) {
    int c = 0;
    gk::clear_error();
    if (gk::grid_get_int(Block_Grid, 2, static_cast<int>(i) + 1, c) && gk::error_code() == gk::Error_None)
      st.counts[i] = std::clamp(c, 0, 500);
    else
      st.counts[i] = 0;
    total += st.counts[i];
  }
  gk::clear_error();
  return total;
}

// Rows of grid 1408 run block after block, and each carries the label of its block: counts of 2
// and 3 give #1, #1, #2, #2, #2.
void label_internal_rows(const State& st) {
  int r = 0;
  for (std::size_t i = 0; i < st.counts.size(); ++i)
    for (int m = 0; m < st.counts[i]; ++m) gk::grid_set_row_label(Internal_Grid, ++r, block_label(static_cast<int>(i) + 1));
}

// st.zmatrix records the layout the grid really has, which can differ from the check box while the
// grid is disabled. OK passes this flag, not the box, to read_back, so the columns are read as
// they were laid out.
void set_internal_layout(State& st, bool zmatrix) {
  if (zmatrix == st.zmatrix) return;
  st.zmatrix = zmatrix;
  const auto head = [](int c, const char* h) { gk::grid_set_column_header(Internal_Grid, c, h); };
  if (zmatrix) {
    gk::grid_set_columns(Internal_Grid, 10);
    head(2, "Distance");
    head(4, "Angle");
    head(6, "Torsion");
    head(8, "N1");
    head(9, "N2");
    head(10, "N3");
  } else {
    gk::grid_set_columns(Internal_Grid, 11);
    head(2, "R");
    head(4, "Theta");
    head(6, "Phi");
    head(8, "B");
    head(9, "");
    head(10, "Occ");
  }
  gk::clear_error();
}

// Block recount: the counts of the block rows and the rows of grid 1408.
void block_recount(State& st) {
  const int n = Spinner_Count(Block_Spinner);
  rebuild_tables(st, n);
  const int total = read_counts(st);
  Enable_Grid(Internal_Grid, total > 0);
  if (total > 0) {
    gk::grid_set_rows(Internal_Grid, total);
    label_internal_rows(st);
  }
  gk::clear_error();
}

int rows_of(int grid) {
  int n = 0;
  gk::grid_rows(grid, n);
  return n;
}

bool zmatrix_checked() {
  bool on = false;
  gk::field_get_check(Zmatrix_Box, on);
  return on;
}

// ---- Opening ------------------------------------------------------------------

// False (after the error box) when a block atom comes before any block.
bool sort_atoms(State& st, int nat) {
  // Membership follows the order of the atoms. Labels Na, CP1, CP2, Cl, CP3 give the free atoms Na
  // and Cl and one block of three, since a free atom in between does not close the block. Numbers
  // above 1 are not checked for gaps or repeats; read_back numbers the atoms anew by position.
  for (int j = 1; j <= nat; ++j) {
    const int a = st.offset + j;
    const int number = Rigid_Block_Number(em::Atom_Tables.Atom_Label(a).trimmed());
    if (number == 0) {
      st.free_atoms.push_back(a);
    } else if (number == 1) {
      st.block_atoms.push_back({a});
      // The head's codewords stand for the whole block. They are copied here because OK moves
      // atoms between slots before read_back needs them.
      std::array<float, 6> c{};
      for (int k = 0; k < 6; ++k) c[static_cast<std::size_t>(k)] = code(a, Block_Slots[k]);
      st.block_codes.push_back(c);
    } else if (st.block_atoms.empty()) {
      messages::Show_Error("Bad Format for Rigid Body");
      return false;
    } else {
      st.block_atoms.back().push_back(a);
    }
  }
  return true;
}

void put_grids(State& st, int nat) {
  const auto& at = em::Atom_Tables;
  const int f = static_cast<int>(st.free_atoms.size());
  const int b = static_cast<int>(st.block_atoms.size());
  if (nat == 0) {
    for (int g : {Free_Grid, Block_Grid, Internal_Grid, Zmatrix_Box}) Enable_Grid(g, false);
  }
  // Sizes counts to the blocks found, so the loop below can store by index.
  rebuild_tables(st, b);
  if (f >= 1) {
    gk::field_put_int(Free_Spinner, f);
    gk::grid_set_rows(Free_Grid, f);
    for (int r = 1; r <= f; ++r) {
      const int a = st.free_atoms[static_cast<std::size_t>(r - 1)];
      gk::grid_set_row_label(Free_Grid, r, Atom_Row_Label(r));
      gk::grid_put_text(Free_Grid, 1, r, at.Atom_Label(a).trimmed());
      gk::grid_put_text(Free_Grid, 2, r, at.Typ(a).trimmed());
      // Values 1 to 5 go to columns 3, 5, 7, 9 and 11, since columns 1 and 2 hold the label and
      // the type.
      for (int k = 1; k <= 5; ++k) Show_Param(Free_Grid, 2 * k + 1, r, value(a, k), code(a, k));
    }
  } else {
    Enable_Grid(Free_Grid, false);
  }
  if (b >= 1) {
    gk::field_put_int(Block_Spinner, b);
    gk::grid_set_rows(Block_Grid, b);
    int total = 0;
    for (int i = 1; i <= b; ++i) {
      const auto& atoms = st.block_atoms[static_cast<std::size_t>(i - 1)];
      const int head = atoms.front();
      st.counts[static_cast<std::size_t>(i - 1)] = static_cast<int>(atoms.size());
      total += static_cast<int>(atoms.size());
      gk::grid_set_row_label(Block_Grid, i, block_label(i));
      gk::grid_put_text(Block_Grid, 1, i, block_name_of(at.Atom_Label(head).view()));
      gk::grid_put_int(Block_Grid, 2, i, static_cast<int>(atoms.size()));
      // Only the head atom's six values are shown. On OK they are written to the atoms of the
      // block, so differing values in the others do not survive.
      for (int k = 1; k <= 6; ++k) Show_Param(Block_Grid, 2 * k + 1, i, value(head, Block_Slots[k - 1]), code(head, Block_Slots[k - 1]));
    }
    gk::grid_set_rows(Internal_Grid, total);
    label_internal_rows(st);
    int r = 0;
    for (const auto& atoms : st.block_atoms)
      for (int a : atoms) {
        ++r;
        gk::grid_put_text(Internal_Grid, 1, r, at.Typ(a).trimmed());
        for (const auto& cell : Internal_Cells) Show_Param(Internal_Grid, cell[0], r, value(a, cell[1]), code(a, cell[1]));
      }
  } else {
    for (int g : {Block_Spinner, Block_Grid, Internal_Grid, Zmatrix_Box}) Enable_Grid(g, false);
  }
  gk::clear_error();
}

// ---- OK -----------------------------------------------------------------------

// The atoms as OK rebuilds them: each new atom and the old atom whose
// other items it carries (0 for an atom new in the dialog).
struct Plan {
  // Equals sources.size(). Entry j - 1 of sources describes the atom that goes to slot offset + j.
  int total = 0;
  std::vector<int> sources;
};

// Works from the grids and the opening lists without touching the model, so the total can still be
// refused. With free atoms 11 and 12 and a block of 13, 14 and 15, raising the free count to 3
// gives the sources 11, 12, 0, 13, 14, 15. Lowering a count drops the atoms at the end of that
// list.
Plan plan(const State& st) {
  Plan p;
  const int f = Spinner_Count(Free_Spinner);
  for (int j = 1; j <= f; ++j)
    p.sources.push_back(j <= static_cast<int>(st.free_atoms.size()) ? st.free_atoms[static_cast<std::size_t>(j - 1)] : 0);
  const int b = Spinner_Count(Block_Spinner);
  for (int i = 1; i <= b; ++i) {
    int n = 0;
    gk::clear_error();
    gk::grid_get_int(Block_Grid, 2, i, n);
    if (gk::error_code() != gk::Error_None) n = 0;
    n = std::clamp(n, 0, 500);
    const std::vector<int>* old =
        i <= static_cast<int>(st.block_atoms.size()) ? &st.block_atoms[static_cast<std::size_t>(i - 1)] : nullptr;
    for (int m = 1; m <= n; ++m)
      p.sources.push_back(old != nullptr && m <= static_cast<int>(old->size()) ? (*old)[static_cast<std::size_t>(m - 1)] : 0);
  }
  gk::clear_error();
  p.total = static_cast<int>(p.sources.size());
  return p;
}

// The other items of every atom to its new slot, before the dialog's
// items are written.
void move_atoms(const State& st, const Plan& p) {
  // Every source is copied out before a slot changes, because a new place may be the old place of
  // an atom still to be moved. New atoms get an empty image merely to keep the indexes aligned
  // with sources.
  std::vector<Atom_Slot_Image> images;
  images.reserve(p.sources.size());
  for (int src : p.sources) images.push_back(src > 0 ? Take_Atom_Slot(src) : Atom_Slot_Image{});
  // The count changes after the copies are taken and before the slots are filled, so the loop
  // below writes into the phase's new range.
  Change_Phase_Atom_Count(st.phase, p.total);
  for (int j = 1; j <= p.total; ++j) {
    const int a = st.offset + j;
    if (p.sources[static_cast<std::size_t>(j - 1)] > 0) Put_Atom_Slot(a, images[static_cast<std::size_t>(j - 1)]);
    else em::Clear_Slot(em::Slot_Kind::Atom, a);
  }
}

// Writes the grid contents over the atoms that move_atoms has placed. It walks the free rows, then
// the blocks, with the same counts as plan, so both agree on which slot belongs to which row.
void read_back(const State& st, bool zmatrix) {
  auto& at = em::Atom_Tables;
  const int f = Spinner_Count(Free_Spinner);
  for (int j = 1; j <= f; ++j) {
    const int a = st.offset + j;
    Clear_Input_Error();
    at.Atom_Label(a) = Cell_Text(Free_Grid, 1, j);
    at.Typ(a) = Cell_Text(Free_Grid, 2, j);
    for (int k = 1; k <= 5; ++k) Read_Param(Free_Grid, 2 * k + 1, j, value(a, k), code(a, k));
    if (Input_Error_Set()) {
      messages::Show_Error("Some Cells are undefined in free atoms area");
      // The remaining free atoms keep what move_atoms gave them. The blocks are still read, as
      // their slots start after f whatever happened here.
      break;
    }
  }
  const int b = Spinner_Count(Block_Spinner);
  // nat is the position in the phase and r the row in grid 1408. They differ by f, because free
  // atoms have no row there.
  int nat = f, r = 0;
  for (int i = 1; i <= b; ++i) {
    int n = 0;
    gk::clear_error();
    gk::grid_get_int(Block_Grid, 2, i, n);
    if (gk::error_code() != gk::Error_None) n = 0;
    n = std::clamp(n, 0, 500);
    std::string name = Cell_Text(Block_Grid, 1, i);
    // For a blank cell find_first_not_of gives npos; the min turns that into the full length, so
    // the name becomes empty.
    name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
    name = name.substr(0, 3);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    bool failed = false;
    for (int m = 1; m <= n; ++m) {
      // r and nat advance even for skipped atoms; otherwise the next block would read the wrong
      // rows and write to the wrong slots.
      ++r;
      const int a = st.offset + (++nat);
      if (failed) continue;
      Clear_Input_Error();
      // The number is right-justified in three places and then stripped of blanks: atom 7 of block
      // CP becomes "CP7", atom 12 "CP12". The limit of 500 atoms keeps it within three digits.
      std::string number = runtime::Format_Text("(i3)", {m});
      number.erase(0, std::min(number.find_first_not_of(' '), number.size()));
      at.Atom_Label(a) = name + number;
      at.Typ(a) = Cell_Text(Internal_Grid, 1, r);
      for (const auto& cell : Internal_Cells) {
        // Biso and occupancy have no columns in the Z-matrix layout.
        if (zmatrix && cell[0] >= 8) continue;
        Read_Param(Internal_Grid, cell[0], r, value(a, cell[1]), code(a, cell[1]));
      }
      // The block's six values and codewords, the same in each of its atoms.
      for (int k = 1; k <= 6; ++k) {
        const int s = Block_Slots[k - 1];
        // Starts from the head's saved codeword rather than the atom's own, so that an atom added
        // to the block is treated like the old ones. Blocks added in the dialog start from 0.
        float c = i <= static_cast<int>(st.block_atoms.size()) ? st.block_codes[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)] : 0.0f;
        Read_Param(Block_Grid, 2 * k + 1, i, value(a, s), c);
        code(a, s) = c;
      }
      if (Input_Error_Set()) {
        messages::Show_Error("Some Cells are undefined in ridig blocks area");
        failed = true;  // the rest of this block is not read
      }
    }
  }
  Clear_Input_Error();
}

}  // namespace

// Looks at characters 2 to 4 when the second is a digit, else at 3 and 4 when the third is. "A123"
// gives 123, "CP12" gives 12 and "C1 2" also 12, as the blank is skipped. "AB1x" gives 0 because
// of the letter, and so does a label with no digit in either place.
int Rigid_Block_Number(std::string_view label) {
  const auto digit = [&](std::size_t i) { return i < label.size() && std::isdigit(static_cast<unsigned char>(label[i])); };
  std::string_view part;
  if (digit(1)) part = label.substr(1, 3);
  else if (digit(2)) part = label.substr(2, 2);
  else return 0;
  // Read as an integer field: blanks do not count, anything else but digits
  // makes it no number.
  int n = 0;
  bool any = false;
  for (char c : part) {
    if (c == ' ') continue;
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
    n = 10 * n + (c - '0');
    any = true;
  }
  return any ? n : 0;
}

void Edit_Atoms_Rigid_Blocks(int phase) {
  if (!Phase_Fits_Grids(phase, em::Max_Atoms)) return;
  State st;
  st.phase = phase;
  st.offset = Phase_Offset(phase);
  const int nat = std::max(em::Phase_Tables.Nat(phase), 0);
  // A refusal here, or for size below, returns before the dialog is loaded and leaves the model
  // unchanged.
  if (!sort_atoms(st, nat)) return;
  // Free atoms, blocks and the atoms of a block each fill one grid.
  std::size_t largest = std::max(st.free_atoms.size(), st.block_atoms.size());
  for (const auto& b : st.block_atoms) largest = std::max(largest, b.size());
  if (largest > 500) {
    messages::Show_Error("Phase " + std::to_string(phase) + ": more than 500 rows for a grid of the dialog. The phase is left as it is.");
    return;
  }
  gk::dialog_load(Dialog);
  Set_Up_Count_Spinner(Free_Spinner);
  Set_Up_Count_Spinner(Block_Spinner);
  gk::dialog_set_title(Phase_Title("Atoms Information: ", phase));
  put_grids(st, nat);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  // Change messages are switched on after the grids have been filled, and off again before the
  // dialog is unloaded.
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    if (m.window != Dialog) continue;
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // Equal values mark a change inside a grid, with its column and row in fields 2 and 3. In
      // the free and block grids columns from 4 on go to the code-cell handler; a new atom count
      // in column 2 of the block grid resizes grid 1408.
      if (m.value1 == m.value2) {
        const int g = m.value1, c = m.fields[2], r = m.fields[3];
        if ((g == Free_Grid || g == Block_Grid) && c >= 4) cc::Update_Grid_Code_Cell(2, Value_Format);
        else if (g == Block_Grid && c == 2) block_recount(st);
        else if (g == Internal_Grid && c >= 3 && c <= 11 && c % 2 == 1) Refine_Box(g, c, r);
      }
      if (m.value2 == Free_Spinner) {
        const int n = Spinner_Count(Free_Spinner);
        Enable_Grid(Free_Grid, n > 0);
        if (n > 0) {
          gk::grid_set_rows(Free_Grid, n);
          for (int j = 1; j <= n; ++j) gk::grid_set_row_label(Free_Grid, j, Atom_Row_Label(j));
        }
      } else if (m.value2 == Block_Spinner) {
        const int n = Spinner_Count(Block_Spinner);
        if (n == 0) {
          Enable_Grid(Block_Grid, false);
          Enable_Grid(Internal_Grid, false);
        } else {
          Enable_Grid(Block_Grid, true);
          gk::grid_set_rows(Block_Grid, n);
          for (int i = 1; i <= n; ++i) gk::grid_set_row_label(Block_Grid, i, block_label(i));
          block_recount(st);
        }
      } else if (m.value2 == Zmatrix_Box) {
        // The recount comes first because it enables or disables grid 1408, and the layout is
        // switched only for an enabled grid.
        block_recount(st);
        if (Grid_Enabled(Internal_Grid)) set_internal_layout(st, zmatrix_checked());
      }
      gk::clear_error();
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    const bool z = zmatrix_checked();
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refphaatm3.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == 1269) {
      // Refines the positions: the first three values of free atoms, the six of each block and the
      // three internal coordinates.
      Restyle_Values(Free_Grid, {3, 5, 7}, rows_of(Free_Grid), "refin");
      Restyle_Values(Block_Grid, {3, 5, 7, 9, 11, 13}, rows_of(Block_Grid), "refin");
      Restyle_Values(Internal_Grid, {2, 4, 6}, rows_of(Internal_Grid), "refin");
    } else if (m.value1 == 1509) {
      Restyle_Values(Free_Grid, {9}, rows_of(Free_Grid), "refin");
      // Column 8 holds B only in the normal layout; with the Z-matrix box checked it stands for
      // N1, which is left alone.
      if (!z) Restyle_Values(Internal_Grid, {8}, rows_of(Internal_Grid), "refin");
    } else if (m.value1 == 1343) {
      Restyle_Values(Free_Grid, {3, 5, 7, 9, 11}, rows_of(Free_Grid), "fixed");
      Restyle_Values(Block_Grid, {3, 5, 7, 9, 11, 13}, rows_of(Block_Grid), "fixed");
      Restyle_Values(Internal_Grid, z ? std::vector<int>{2, 4, 6} : std::vector<int>{2, 4, 6, 8, 10},
                     rows_of(Internal_Grid), "fixed");
    } else if (m.value1 == gk::Button_Ok) {
      const Plan p = plan(st);
      // A total that does not fit keeps the dialog open with the model still untouched, so the
      // user can lower the counts and press OK again.
      if (!Atom_Total_Fits(phase, p.total)) continue;
      move_atoms(st, p);
      read_back(st, st.zmatrix);
      cc::Note_Codewords_Changed();
      break;
    }
  }
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_atom_dialogs
