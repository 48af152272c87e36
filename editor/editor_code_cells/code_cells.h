// Refinement codewords in the editor: the arithmetic (the shared rule of
// library/pcr_rules: number trunc(|c|/10), multiplier the signed rest), the
// status word of a codeword ("fixed", "refin", "refco"), the count of the
// model's codewords that share a number, the grid cell of a value with its
// refine check box, and the lists of refined parameters with their names.
// Uses: the editor's model, the kit's grids, the shell state (the current
// field-changed message), the shared codeword rule.
//
// The status of a numbered codeword asks how many codewords of the model
// carry its number. The answer comes from a count of every number, built
// by one scan of the four codeword sets and rebuilt after each change noted
// by Note_Codewords_Changed (Get_Grid_Refine_Flag notes its own changes;
// whoever else writes codewords, or changes NPATT, Nph, Nat or Nvk, notes
// it too). Scan_Code_Count answers the same question by the scan itself.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::editor_code_cells {

// The working registers shared by the dialogs.
inline float Work_Code = 0.0f;
inline float Work_Value = 0.0f;
inline std::string Work_Status;

// sign(m) x (10 N + |m|), a multiplier of zero positive.
float Make_Code_Value(int n, float m);
// N = trunc(|c| / 10), m = c - 10 N sign(c): 19.5 gives (1, 9.5), 21.0
// gives (2, 1.0), -31.5 gives (3, -1.5).
void Split_Code_Value(float c, int& n, float& m);
// "fixed" for |c| <= 0.001, "refin" within 0.001 of 1 or with number 0 or
// when no other codeword of the model has its number, "refco" otherwise.
std::string Code_Status(float c);
// How many other codewords of the model carry the number of c; -1 when that
// number is 0 (and when no codeword has it).
int Count_Code_Sharers(float c);

// The model's codewords whose number is non-zero and equal to `number`, by
// a scan of the four sets (atoms and propagation vectors of phases 1..Nph,
// the phase-and-pattern and global codewords of patterns 1..NPATT).
int Scan_Code_Count(int number);
// The same from the count table (rebuilt first when a change was noted).
int Table_Code_Count(int number);
void Note_Codewords_Changed();
std::uint64_t Codeword_Change_Count();

// Grid cells, on the current dialog. Colour red for "refco", blue for
// "refin", black for "fixed"; the value written with `format`; the box in
// column c + 1 ticked unless "fixed".
void Put_Grid_Param_Cell(int grid, int column, int row, float value, std::string_view status,
                         std::string_view format);
// The box at (column, row): unticked gives 0; ticked gives 1 for a codeword
// below 0.001 in size and keeps any other (its number and multiplier).
void Get_Grid_Refine_Flag(int grid, int column, int row, float& code);
// A click in a box of the grid of the last field-changed message: only when
// the cell left and the cell entered are one cell whose column is a multiple
// of K, the value beside it is shown again with the box's status.
void Update_Grid_Code_Cell(int k, std::string_view format);

// The lists of refined parameters: "gl" (global), "xl" (atoms), "pa"
// (phase and pattern), "nv" (propagation vectors).
struct Param_List {
  int Count = 0;
  bool Allocated = false;
  std::vector<std::string> Names;  // 20 characters at most
};
inline Param_List Global_Param_List, Atom_Param_List, Profile_Param_List, Pvk_Param_List;
// The mode by its first two characters in any case ("GL", "glb"); another
// mode does nothing. A count of 0 leaves the old list as it was.
void Build_Param_List(std::string_view mode);
void Free_Param_Lists();

// The names of parameters, installed by the program from the control-file
// writer's naming routines; until then each name is the refusal of the
// routine that is not built.
struct Param_Name_Routines {
  std::function<std::string(int index, int pattern)> Global;
  std::function<std::string(int atom, int index, int phase)> Atom;
  std::function<std::string(int phase, int index, int pattern)> Profile;
  std::function<std::string(int phase, int vector, int component)> Pvk;
};
void Install_Param_Name_Routines(Param_Name_Routines routines);

}  // namespace qv::editor_code_cells
