// One phase of a refinement control file read as a crystal structure, and
// the listing of the phases of a control file (or of the blocks of a CIF
// file). Only the marker lines the control-file writer puts in are read:
//   !Nph ...            (multi-pattern files, with an "NPATT " line) the
//                       number of phases on the line below
//   ... Data for PHASE number: 1 ...   the next line names the phase
//   !Nat Dis ...        the number of atoms on the line below
//   P n m a   <--Space group symbol
//   !Atom Typ  X Y Z Biso Occ In Fin N_t Spc /Codes
//   ... a b c alpha beta gamma ...     the cell on the next line that is
//                                      not a comment
// Uses: the text module's GETNUM and file reading, Set_SpaceGroup,
// Count_Position_Multiplicity, Set_Cell_Params, the atom lists, the CIF block
// listing of this module and its error state.
#pragma once
#include <array>
#include <optional>
#include <string_view>

#include "library/atoms/atom_records.h"
#include "library/core/views.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

constexpr int Max_PCR_Phases = 20;

// Entry k (1-based: Phase_Start_Table[k - 1]) is the first line of phase k;
// entries after the last phase hold the number of lines. Phase k is read in
// lines entry k to entry k + 1. Rebuilt by every Read_PCR_Phase.
inline thread_local std::array<int, Max_PCR_Phases + 1> Phase_Start_Table{};

// Phase `phase` (1 when absent) of lines 1..n_lines. Steps, each failure
// leaving its message in Structure_Files_Error_State (not cleared here):
//   the group and atoms reset (the cell is not);
//   the phase number: " Phase number <p> is outside 1 to 20";
//   the number of phases: " No Phase information was found in this PCR
//     file. Please, check it! ", " The control file has <n> phases, at most
//     20 can be read", " Phase <p> asked for, the control file has <n>";
//   the phase starts: " Locating Phases failed in this PCR. Please, check it!";
//   the cell, from the first line after the "alpha ... gamma" line that is
//     not a comment, cut at "#": " => Problems reading Cell Parameters on
//     PCR file " unless it holds six numbers; without such a line the cell
//     is left as it is;
//   the group from the text before "<--Space": " => Problems reading Space
//     group on PCR file " when blank, or Set_SpaceGroup's own message;
//   the atoms announced below "!Nat", read below the "!Atom ... Typ" line,
//     every other line being the codes of the atom above: label, species
//     (chemical symbol), x, y, z, multiplicity, Biso, occupancy as read;
//     with N_t (the eighth number) 2, the six betas of the line two below.
//     " => <k> atom lines found, the phase announces <n> atoms" when fewer
//     are found (the list holds the k atoms read), " => Anisotropic
//     parameters of atom <label> not found at line <l>".
void Read_PCR_Phase(text::Line_Array lines, int n_lines, cell::Cell_Type& cell, symmetry::SpaceGroup_Type& group,
                    atoms::Atom_Site_List_Type& atoms, std::optional<std::string_view> frame = std::nullopt,
                    std::optional<int> phase = std::nullopt);

// The phases of a control file: names (the line after each "Data for PHASE"
// header, left-adjusted, from the first 80 characters of the line, cut to
// the elements' length) and line ranges (row 1 first line, row 2 last line).
// Clears Structure_Files_Error_State. Failures: "No lines were readen for
// <file> !!", the phase messages of Read_PCR_Phase (what was found so far is
// listed), "List_PCR_Phases: <n> phases, room for <m>: <file>" (n_phases
// is then n and the first m are listed).
void List_PCR_Phases(std::string_view file, int& n_phases, text::Text_Array names, lib::Matrix_View<int> ranges);

// The blocks of a CIF file (List_CIF_Blocks) or the phases of a control file
// (List_PCR_Phases), by the first three letters, in any case, of the text
// after the last "." of the file's name. Clears Structure_Files_Error_State.
// Failures: "No extension was found in the name of the file!",
// "Extension for this file not valid!", and those of the two listings.
void List_Structure_Blocks(std::string_view file, int& n_blocks, text::Text_Array names,
                           lib::Matrix_View<int> ranges);

}  // namespace qv::structure_files
