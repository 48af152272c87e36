// The rules every atoms dialog of the editor shares: the atom numbering of a
// phase (its atoms follow those of the phases before it), the title and the
// yellow count spinner, the row labels "Atom #  1", the value cells with
// their refine boxes read back into the model, the restyling of the
// refine and fix buttons, the cells of a grid row kept while rows are laid
// out again, and the change of a phase's atom count, which moves the atoms
// of the later phases with every item of their slots and refuses a job of
// more than 830 atoms.
// Uses: the editor's model, the refinement-code cells, the kit's dialogs and
// grids, the message windows.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit/kit_types.h"

namespace qv::editor_atom_dialogs {

// Called with the dialog's number each time an atoms dialog waits for its
// next message (the dialog then shows what the last message left); empty
// by default. A test looks at the dialog through it.
inline std::function<void(int dialog)> Atom_Dialog_Probe;

namespace detail {

constexpr int Count_Spinner = 1356;
constexpr int Yellow = 255 + 256 * 255;
constexpr const char* Value_Format = "(f10.5)";

// The sum of Nat over the phases before `phase`; the atoms of the job, the
// sum over phases 1 to Nph.
int Phase_Offset(int phase);
int Job_Atom_Total();

// "Atom #" and the number in three places.
std::string Atom_Row_Label(int j);
// `head` followed by "Phase " and the phase number right-justified in the
// first two places of four.
std::string Phase_Title(std::string_view head, int phase);
// Yellow background, range 0 to 500.
void Set_Up_Count_Spinner(int spinner);

// The next message of the dialog, kept as the shell's last message (the
// refine-box routine reads it); the probe is called first.
guikit::Message Next_Message(int dialog);

// The count of a spinner (0 when unreadable), within 0 and `hi`.
int Spinner_Count(int spinner, int hi = 500);

// Cells read back: a failed read (an empty or non-numeric cell) leaves the
// target as it was and sets the input-error flag, which stays set until it
// is cleared (a block of cells is read, then the flag tested).
inline bool Input_Failed = false;
void Clear_Input_Error();
bool Input_Error_Set();
void Read_Value(int grid, int column, int row, float& value);
void Read_Int(int grid, int column, int row, int& value);
std::string Cell_Text(int grid, int column, int row);
// The value of a cell and its codeword from the box to its right.
void Read_Param(int grid, int value_column, int row, float& value, float& code);
// The value cell shown with the status of the model's codeword.
void Show_Param(int grid, int value_column, int row, float value, float code,
                std::string_view format = Value_Format);
// Every readable value of the given columns in rows 1 to `rows` put back
// with `status` ("refin" or "fixed"); unreadable cells are skipped.
void Restyle_Values(int grid, const std::vector<int>& columns, int rows, std::string_view status,
                    std::string_view format = Value_Format);
void Restyle_Cell(int grid, int column, int row, std::string_view status, std::string_view format = Value_Format);
// Value columns 1, 3, ..., up to the grid's column count.
std::vector<int> Odd_Columns(int grid);
bool Grid_Enabled(int grid);
void Enable_Grid(int grid, bool on);

// What one grid row shows, taken whole so that it can be put back in
// another row after the rows were laid out again.
struct Row_Cells {
  struct Cell {
    bool has_real = false;
    double real = 0;
    std::string text;
    bool checked = false;
    int text_colour = -1, back_colour = -1;
  };
  std::vector<Cell> cells;
};
Row_Cells Take_Row(int grid, int row, int columns);
void Put_Row(int grid, int row, const Row_Cells& cells);

// A phase the atoms dialogs can show: a phase slot whose atoms lie within
// the job's 830 and number at most `most` (the 500 rows of a grid); else
// the error box, and the dialog does not open.
bool Phase_Fits_Grids(int phase, int most = 500);
int Phase_Atom_Count(int phase);

// The phase's atom count becomes `new_nat`: refused with the error box
// (nothing changed) when the job would hold more than 830 atoms, the phases
// being defined 1 to Nph. Otherwise the atoms of the later phases move with
// every item of their slots, the slots that came free at the end and the
// new slots of the phase are cleared, Nat is stored and the change noted
// for the codeword counts.
bool Atom_Total_Fits(int phase, int new_nat);
void Change_Phase_Atom_Count(int phase, int new_nat);

// Every item of one atom slot (values, codewords, numbers, label, kinds,
// the dependent vectors), taken whole and put back in another slot.
struct Atom_Slot_Image {
  std::vector<std::vector<std::byte>> items;
};
Atom_Slot_Image Take_Atom_Slot(int slot);
void Put_Atom_Slot(int slot, const Atom_Slot_Image& image);

// A click in the refine box (c, r): the value to its left shown again with
// the box's status when it reads.
void Refine_Box(int grid, int c, int r);

// The message of a refused count.
std::string Too_Many_Atoms_Text(int total);

}  // namespace detail
}  // namespace qv::editor_atom_dialogs
