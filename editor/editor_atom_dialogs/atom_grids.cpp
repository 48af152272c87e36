/*
 * Turns phase numbers into slots of the job-wide atom tables and carries values between grid cells
 * and those tables. A phase's first slot is not stored anywhere here: it is summed from the counts
 * each time, so a new count shifts the later phases at once and their slots must be moved to
 * match. Cell reads are judged by the kit's error code, while the shared Input_Failed flag gathers
 * failures over a whole block of reads. A count is changed by asking Atom_Total_Fits first and
 * calling Change_Phase_Atom_Count next; the phase's own atoms are written after that.
 */
#include "editor/editor_atom_dialogs/atom_grids.h"

#include <algorithm>

#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_settings/shell_state.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"

namespace qv::editor_atom_dialogs::detail {

namespace em = editor_model;
namespace gk = guikit;
namespace cc = editor_code_cells;

namespace {
int defined_phases() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }
// A negative count is taken as zero, so offsets never fall from one phase to the next.
int nat_of(int phase) { return std::max(em::Phase_Tables.Nat(phase), 0); }
}  // namespace

// With counts 1, 500 and 329, phase 3 gets 1 + 500 = 501, so its first atom sits in slot 502;
// phase 1 gets 0. The loop also stops at Max_Phases, which lets a caller pass Max_Phases + 1.
int Phase_Offset(int phase) {
  int sum = 0;
  for (int p = 1; p < phase && p <= em::Max_Phases; ++p) sum += nat_of(p);
  return sum;
}

// The offset of the phase after the last defined one is the sum of them all; counts left in phases
// beyond Nph do not enter.
int Job_Atom_Total() { return Phase_Offset(defined_phases() + 1); }

std::string Atom_Row_Label(int j) { return "Atom #" + runtime::Format_Text("(i3)", {j}); }

std::string Phase_Title(std::string_view head, int phase) {
  return std::string(head) + "Phase " + runtime::Format_Text("(i2)", {phase}) + "  ";
}

void Set_Up_Count_Spinner(int spinner) {
  gk::field_set_colours(spinner, -1, Yellow);
  gk::field_set_range(spinner, 0, 500);
}

gk::Message Next_Message(int dialog) {
  if (Atom_Dialog_Probe) Atom_Dialog_Probe(dialog);
  const gk::Message m = gk::next_message();
  editor_settings::Editor_Shell_State.Last_Message = m;
  return m;
}

int Spinner_Count(int spinner, int hi) {
  int n = 0;
  gk::field_get_int(spinner, n);
  gk::clear_error();
  return std::clamp(n, 0, hi);
}

void Clear_Input_Error() {
  Input_Failed = false;
  gk::clear_error();
}

bool Input_Error_Set() { return Input_Failed; }

// The error code is cleared first so that an earlier failure is not blamed on this cell. A good
// read does not reset Input_Failed, so one bad cell is still known at the end of the block.
void Read_Value(int grid, int column, int row, float& value) {
  double v = 0;
  gk::clear_error();
  gk::grid_get_real(grid, column, row, v);
  if (gk::error_code() == gk::Error_None) value = static_cast<float>(v);
  else Input_Failed = true;
  gk::clear_error();
}

void Read_Int(int grid, int column, int row, int& value) {
  int v = 0;
  gk::clear_error();
  gk::grid_get_int(grid, column, row, v);
  if (gk::error_code() == gk::Error_None) value = v;
  else Input_Failed = true;
  gk::clear_error();
}

std::string Cell_Text(int grid, int column, int row) {
  std::string s;
  gk::grid_get_text(grid, column, row, s);
  return s;
}

// The box is read whether or not the value was, so a failed value does not hold back its codeword.
void Read_Param(int grid, int value_column, int row, float& value, float& code) {
  Read_Value(grid, value_column, row, value);
  cc::Get_Grid_Refine_Flag(grid, value_column + 1, row, code);
}

void Show_Param(int grid, int value_column, int row, float value, float code, std::string_view format) {
  cc::Put_Grid_Param_Cell(grid, value_column, row, value, cc::Code_Status(code), format);
}

// The status is changed by putting the cell's own value again, which takes it through float.
void Restyle_Cell(int grid, int column, int row, std::string_view status, std::string_view format) {
  double v = 0;
  gk::clear_error();
  gk::grid_get_real(grid, column, row, v);
  if (gk::error_code() == gk::Error_None) cc::Put_Grid_Param_Cell(grid, column, row, static_cast<float>(v), status, format);
  gk::clear_error();
}

void Restyle_Values(int grid, const std::vector<int>& columns, int rows, std::string_view status,
                    std::string_view format) {
  for (int r = 1; r <= rows; ++r)
    for (int c : columns) Restyle_Cell(grid, c, r, status, format);
}

std::vector<int> Odd_Columns(int grid) {
  int n = 0;
  gk::grid_columns(grid, n);
  std::vector<int> c;
  // Stopping below n leaves a column to the right of each value for its box: 12 columns give 1, 3,
  // 5, 7, 9 and 11.
  for (int k = 1; k < n; k += 2) c.push_back(k);
  return c;
}

bool Grid_Enabled(int grid) {
  gk::Field_State s = gk::Field_State::Disabled;
  gk::field_get_state(grid, s);
  return s == gk::Field_State::Enabled;
}

void Enable_Grid(int grid, bool on) {
  gk::field_set_state(grid, on ? gk::Field_State::Enabled : gk::Field_State::Disabled);
}

// The kind of a column is not asked for, so each cell is read as text, number, tick and colours
// alike.
Row_Cells Take_Row(int grid, int row, int columns) {
  Row_Cells r;
  r.cells.resize(static_cast<std::size_t>(std::max(columns, 0)));
  for (int c = 1; c <= columns; ++c) {
    auto& cell = r.cells[static_cast<std::size_t>(c - 1)];
    gk::grid_get_text(grid, c, row, cell.text);
    // Cleared here so that a failed text read does not hide a readable number.
    gk::clear_error();
    double v = 0;
    if (gk::grid_get_real(grid, c, row, v) && gk::error_code() == gk::Error_None) {
      cell.has_real = true;
      cell.real = v;
    }
    gk::clear_error();
    gk::grid_get_check(grid, c, row, cell.checked);
    gk::grid_get_cell_colours(grid, c, row, cell.text_colour, cell.back_colour);
    gk::clear_error();
  }
  return r;
}

void Put_Row(int grid, int row, const Row_Cells& cells) {
  int columns = 0;
  gk::grid_columns(grid, columns);
  // The row may return to a grid laid out with another number of columns, so the shorter of the
  // two ends the copy.
  for (int c = 1; c <= columns && c <= static_cast<int>(cells.cells.size()); ++c) {
    const auto& cell = cells.cells[static_cast<std::size_t>(c - 1)];
    // Reals go back as values (the edit format shows them only), the
    // rest as the text they showed; boxes by their tick.
    gk::clear_error();
    if (cell.has_real) gk::grid_put_real(grid, c, row, cell.real);
    // A number the grid refuses falls back to the text the cell showed.
    if (!cell.has_real || gk::error_code() != gk::Error_None) {
      gk::clear_error();
      gk::grid_put_text(grid, c, row, cell.text);
    }
    gk::clear_error();
    gk::grid_put_check(grid, c, row, cell.checked);
    gk::grid_set_cell_colours(grid, c, row, cell.text_colour, cell.back_colour);
    gk::clear_error();
  }
}

namespace {
// The atom items with where one atom's elements lie: `outer` runs of
// `inner` elements, the runs `extent` x `inner` elements apart.
struct Atom_Run {
  const em::Model_Item* item;
  std::size_t inner, outer, extent;
};
// Built at first use and kept, so the items must keep their addresses and extents; the base
// address is asked for again on each copy.
const std::vector<Atom_Run>& atom_runs() {
  static const std::vector<Atom_Run> runs = [] {
    std::vector<Atom_Run> r;
    for (const auto& item : em::Model_Items()) {
      if (item.atom_dim < 0 || !item.flat()) continue;
      const em::Item_Layout l = item.layout();
      const int d = item.atom_dim == em::Last_Dim ? l.rank - 1 : item.atom_dim;
      std::size_t inner = 1, outer = 1;
      // The first extent varies fastest. For extents 7, 830 and 6 with the atoms in the middle,
      // inner is 7, outer 6 and extent 830; slot 3 of the second run then starts at element (830 +
      // 2) * 7 = 5824.
      for (int k = 0; k < d; ++k) inner *= static_cast<std::size_t>(l.extents[static_cast<std::size_t>(k)]);
      for (int k = d + 1; k < l.rank; ++k) outer *= static_cast<std::size_t>(l.extents[static_cast<std::size_t>(k)]);
      r.push_back({&item, inner, outer, static_cast<std::size_t>(l.extents[static_cast<std::size_t>(d)])});
    }
    return r;
  }();
  return runs;
}
}  // namespace

// Slots count from 1 and must lie within the tables. The image has one block of bytes per entry of
// atom_runs, in that order, with the runs of an item packed end to end.
Atom_Slot_Image Take_Atom_Slot(int slot) {
  Atom_Slot_Image img;
  for (const auto& run : atom_runs()) {
    const em::Item_Layout l = run.item->layout();
    const std::size_t bytes = run.inner * l.element_bytes;
    std::vector<std::byte> v(run.outer * bytes);
    for (std::size_t o = 0; o < run.outer; ++o) {
      const std::byte* from = l.base + ((o * run.extent + static_cast<std::size_t>(slot - 1)) * run.inner) * l.element_bytes;
      std::copy(from, from + bytes, v.begin() + static_cast<std::ptrdiff_t>(o * bytes));
    }
    img.items.push_back(std::move(v));
  }
  return img;
}

// Blocks are matched to items by position alone, so the image must come from Take_Atom_Slot.
void Put_Atom_Slot(int slot, const Atom_Slot_Image& image) {
  const auto& runs = atom_runs();
  for (std::size_t i = 0; i < runs.size() && i < image.items.size(); ++i) {
    const auto& run = runs[i];
    const em::Item_Layout l = run.item->layout();
    const std::size_t bytes = run.inner * l.element_bytes;
    for (std::size_t o = 0; o < run.outer; ++o) {
      std::byte* to = l.base + ((o * run.extent + static_cast<std::size_t>(slot - 1)) * run.inner) * l.element_bytes;
      const auto from = image.items[i].begin() + static_cast<std::ptrdiff_t>(o * bytes);
      std::copy(from, from + static_cast<std::ptrdiff_t>(bytes), to);
    }
  }
}

// Needs a box column, c at least 2, with its value in c - 1. The codeword and value pass through
// the shared Work_Code and Work_Value, replacing what they held.
void Refine_Box(int grid, int c, int r) {
  cc::Get_Grid_Refine_Flag(grid, c, r, cc::Work_Code);
  double v = 0;
  gk::clear_error();
  gk::grid_get_real(grid, c - 1, r, v);
  if (gk::error_code() == gk::Error_None) {
    cc::Work_Value = static_cast<float>(v);
    cc::Put_Grid_Param_Cell(grid, c - 1, r, cc::Work_Value, cc::Code_Status(cc::Work_Code), Value_Format);
  }
  gk::clear_error();
}

int Phase_Atom_Count(int phase) { return phase >= 1 && phase <= em::Max_Phases ? nat_of(phase) : 0; }

bool Phase_Fits_Grids(int phase, int most) {
  // Tested first because nat_of looks the phase up in the table; this refusal shows no box.
  if (phase < 1 || phase > em::Max_Phases) return false;
  const int nat = nat_of(phase);
  if (nat <= most && Phase_Offset(phase) + nat <= em::Max_Atoms) return true;
  messages::Show_Error("Phase " + std::to_string(phase) + " holds " + std::to_string(nat) +
                       " atoms: an atoms dialog shows at most " + std::to_string(most) +
                       " rows a grid, within 830 atoms of the job. The phase is left as it is.");
  return false;
}

std::string Too_Many_Atoms_Text(int total) {
  return "The job would hold " + std::to_string(total) + " atoms: at most " + std::to_string(em::Max_Atoms) +
         " atoms fit all phases together. Nothing is stored.";
}

// The phase's own count is exchanged for the new one: with 1, 500 and 329 atoms, raising phase 1
// to 2 gives 830 - 1 + 2 = 831, one too many. A phase beyond Nph is not in the total, so nothing
// is taken off for it.
bool Atom_Total_Fits(int phase, int new_nat) {
  const int total = Job_Atom_Total() - (phase <= defined_phases() ? nat_of(phase) : 0) + std::max(new_nat, 0);
  if (total <= em::Max_Atoms && new_nat >= 0) return true;
  messages::Show_Error(Too_Many_Atoms_Text(total));
  return false;
}

// The limit is not tested here, so Atom_Total_Fits must have agreed before. Offset, old count and
// total all follow from the old Nat, which is why the new one is stored last.
void Change_Phase_Atom_Count(int phase, int new_nat) {
  const int offset = Phase_Offset(phase);
  const int old_nat = nat_of(phase);
  new_nat = std::max(new_nat, 0);
  if (new_nat != old_nat) {
    // The atoms of the phases after this one, as they stand.
    const int after = std::max(Job_Atom_Total() - offset - old_nat, 0);
    // The destination comes first. Moving precedes clearing because the slots a phase grows into
    // still hold the next phase's atoms. With counts 1, 500 and 329 and phase 1 dropping to 0, 829
    // atoms go from slot 2 to slot 1.
    if (phase <= defined_phases() && after > 0)
      em::Move_Slots(em::Slot_Kind::Atom, offset + new_nat + 1, offset + old_nat + 1, after);
    if (new_nat > old_nat) {
      for (int s = offset + old_nat + 1; s <= offset + new_nat; ++s) em::Clear_Slot(em::Slot_Kind::Atom, s);
    } else {
      const int end_before = offset + old_nat + after;
      // In that example end_before is 0 + 1 + 829 = 830 and slot 830 alone is cleared; it would
      // otherwise keep a second copy of the last atom.
      for (int s = offset + new_nat + after + 1; s <= end_before && s <= em::Max_Atoms; ++s)
        em::Clear_Slot(em::Slot_Kind::Atom, s);
    }
  }
  em::Phase_Tables.Nat(phase) = new_nat;
  cc::Note_Codewords_Changed();
}

}  // namespace qv::editor_atom_dialogs::detail
