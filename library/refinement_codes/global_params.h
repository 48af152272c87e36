// Non-atomic parameters (scale factors, cell parameters, profile and
// extinction terms ...) with their refinement codes, and the GFIX and GVARY
// instruction lines that fix or free them.
// Uses: the lines of a text, the refinable vector, the text module's word
// splitter and number reader, the sorter, and this module's error state.
//
// The caller builds the list (Count, Value, Name; Code and Multiplier 0),
// sizes the vector for every parameter the lines may free, and reads the
// non-atomic lines before any atom instruction line: fixing renumbers only
// the codes of this list.
#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

constexpr int Global_Name_Length = 20;
constexpr int Global_Line_Length = 132;
constexpr int N_Non_Atomic_Code_Names = 87;
constexpr int N_Global_Directives = 8;

// One non-atomic parameter. Multiplier 1 while it is refined (also when it
// shares another parameter's entry), 0 after it was fixed.
struct Global_Param_Type {
  float Value = 0.0f;
  float Sigma = 0.0f;
  int Code = 0;  // 0: fixed; k: entry k of the refinable vector
  float Multiplier = 0.0f;
  runtime::Fixed_Text<Global_Name_Length> Name;
};

// Params[i - 1] is parameter i; parameters 1 to Count are in use. With
// several phases every name ends in "_" and the phase in two digits
// ("Cell-a_02"); the six cell parameters of a phase are consecutive, a, b,
// c, alpha, beta, gamma.
struct Global_Param_List_Type {
  int Count = 0;
  std::vector<Global_Param_Type> Params;
};

// The parameters a loop may read: min(Count, size), never negative.
int global_count(const Global_Param_List_Type& list);

// The code-names that cut a GFIX or GVARY line into items ("Scalef" ...
// "sysin_"), and the eight directive words of an item ("bkg", "cell", "uvw",
// "asize", "astrain", "extinct", "scalefs", "all"; directive k is entry k).
extern const std::array<std::string_view, N_Non_Atomic_Code_Names> Non_Atomic_Code_Names;
extern const std::array<std::string_view, N_Global_Directives> Global_Directives;

// Code 0 and multiplier 0 for parameters 1 to Count; values, sigmas and the
// vector are not touched.
void Clear_Refinement_Codes(Global_Param_List_Type& list);

// Reads lines first_line..last_line of the text (clipped to its lines).
// A line is taken left-adjusted as its first 132 characters; a line that
// is blank or begins with "!" is skipped and text after "!" is dropped. A
// line whose first five characters are "gfix " or "gvary" in any case is
// cut into items (Split_Global_Items); an item that is one directive word
// selects that word's group, any other item holds labels or numbers
// (Read_Global_Item). The crystal-system text (the phase's crystal system,
// one blank, the setting of its space group: "Monoclinic   P 1 21/c 1") is
// handed on for GVARY lines only. The reading stops at the first item that
// sets Refcodes_Error_State; Refcodes_Error_Line then holds its line, and
// what earlier items did stays done.
void Read_Global_Code_Lines(const structure_files::File_Lines_Type& text, int first_line, int last_line,
                            Global_Param_List_Type& list,
                            std::optional<std::string_view> crystal_system = std::nullopt,
                            std::optional<int> phase = std::nullopt);

// Cuts the rest of a GFIX or GVARY line into items: a code-name (upper-cased
// and blank-padded to 10 characters, so that only a name followed by that
// many blanks counts) is a cut point where it begins the text or follows a
// blank; its first such position is its cut point. The text before the
// first cut point, and each piece from one cut point to the next, is an
// item, left-adjusted, in the text's own case; with no cut point the whole
// text is the one item. The text is taken as its first 132 characters.
void Split_Global_Items(std::string_view text, int& count,
                        std::vector<runtime::Fixed_Text<Global_Line_Length>>& items);

// One item: blank (the directive's whole group), numbers only (one to four:
// bounds, step and condition for the group or, with directive 0, the item's
// own text as a name, which names nothing), or labels, each followed by up
// to four numbers (later ones are ignored). A label is upper-cased and, with
// a phase, gets "_" and the phase digits appended unless it holds them; it
// names the first parameter whose upper-cased name contains it. Failures:
//   "Maximum of 4 numbers in " + name          numbers only, and more than four
//   " NonAtomic label not found for " + item   a label that names nothing
//   "Too many words in " + item                more than 30 words
void Read_Global_Item(int directive, std::string_view key, std::string_view item, std::string_view name,
                      Global_Param_List_Type& list, std::optional<std::string_view> crystal_system = std::nullopt,
                      std::optional<int> phase = std::nullopt);

// Fixes (key "gfix") or frees (key "gvar") the parameters that the directive
// selects (0: the first parameter whose name equals `name`, any case), each
// parameter's Code read at the moment it is examined. GVARY with directive 2
// and a crystal-system text applies the crystal system's cell rules
// (Triclinic, Monoclinic with the setting's unique axis, Orthorhombic,
// Tetragonal, Trigonal, Hexagonal, Cubic; any other system does nothing):
// the angles and tied lengths it sets are set first, then the parameters it
// frees or ties are freed or tied, each only while its Code is 0, so that a
// repeated line makes no second entry. Any other key does nothing.
// Failures:
//   "No name for a parameter to be refined"                         blank name
//   "Incompatible information for this Non-atomic parameter " + name  directive 9 or more
//   " NonAtomic label not found for " + name   the cell rules find no cell parameter
//                                              (with the phase digits) or fewer than five after it
//   "The refinable vector is full: no room for " + name             no room for a new entry
void Set_Global_Codes(int directive, std::string_view key, std::string_view name, float lower, float upper,
                      float step, int condition, Global_Param_List_Type& list,
                      std::optional<std::string_view> crystal_system = std::nullopt,
                      std::optional<int> phase = std::nullopt);

// Frees parameter `index` as entry Vector_Count + 1 (value, name, bounds,
// step, condition, owner = index); Code := that entry, Multiplier := 1. With
// no room left nothing changes and the error is set ("The refinable vector
// is full: no room for " + name).
void Add_Global_To_Vector(Global_Param_List_Type& list, int index, float lower, float upper, float step,
                          int condition);

// As Add_Global_To_Vector when new_entry is true; when false the parameter
// takes Code Vector_Count (it shares the entry made last) and Multiplier 1,
// and the vector is not touched.
void Share_Global_Code(Global_Param_List_Type& list, int index, float lower, float upper, float step,
                       int condition, bool new_entry = true);

// Fixes every parameter of the list with Code n (Code 0, Multiplier 0),
// lowers every Code above n by one, and when one carried n deletes entry n
// of the vector. Codes of other containers are not renumbered.
void Fix_Global_Param(int n, Global_Param_List_Type& list);

}  // namespace qv::refinement_codes
