// The Constraints Definitions dialog (129): the relations of refined
// parameters that share a parameter number, page by page (global, atom,
// profile and propagation-vector codewords), with New, Modify, Delete and
// Add on the model's codewords, and the numbering recomputed on OK after a
// change.
// Uses: the editor's model, code cells (codeword arithmetic, sharers, name
// lists), names and their decoding, the code numbering and phase symmetry,
// the kit's dialogs, tabs and trees, the message windows.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace qv::editor_constraint_dialogs {

constexpr int Max_Relation_Members = 50;
constexpr std::size_t Relation_Label_Length = 50;

struct Constraint_Relation_Type {
  int Number = 0;
  std::string Label;  // up to 50 characters
  int Member_Count = 0;
  int Member_Ids[Max_Relation_Members] = {};
  std::string Member_Labels[Max_Relation_Members];
};

// One page of the dialog: its mode word, its relations and its names.
struct Constraint_Page {
  int Page = 0, Tree = 0;
  const char* Mode = "";
  std::vector<Constraint_Relation_Type> Relations;  // capacity: refined parameters
  int Count = 0;
};

// "Factor:" and the 12-character value with 4 decimals, the name in front
// cut or padded so that "Factor:" starts at `column` (1-based); `blank`
// puts one blank between "Factor:" and the value.
std::string Constraint_Label(std::string_view name, float factor, int column, bool blank);

// The relations of the page that the mode's first two letters name.
void List_Constraint_Relations(std::string_view mode);
// The members of relation `r` (number N) of that page.
void List_Relation_Members(std::string_view mode, int r, int number);
// The page of a mode ("gl", "xl", "pa", "nv"), for the tests.
Constraint_Page& Constraint_Page_Of(std::string_view mode);

// The opening's preparation: the codes numbered, the names of the refined
// parameters, the four name lists and relation lists; the number of refined
// parameters (0: nothing to show). Release_Constraint_Lists frees them.
int Prepare_Constraint_Lists();
void Release_Constraint_Lists();

void Edit_Constraints();

}  // namespace qv::editor_constraint_dialogs
