// Item readers of the library's keyword structure file (.cfl): one
// instruction each, read from one line or found in a window of lines.
//   cell  5.4307(2) 5.4307(2) 5.4307(2) 90 90 90
//   atom  Fe1  Fe3+  0.125 0.125 0.125 0.35 1.0  # comment
//   u_ij  0.010 0.010 0.012 0 0 0         (b_ij, beta: same layout)
//   wave  1.5406 1.5444 0.5
//   rngsl 0.0 0.8
//   spgr  F m -3 m                         (or spaceg; subg for a subgroup)
//   trans a-b,a+b,c;0,0,1/2                (or twelve numbers)
// Uses: the text module's keyword searches, words and numbers, setting
// texts; the cell record and Set_Cell_Params; the atom records; this
// module's error state.
//
// A window is lines first..last of the array, both included, cut to the
// array. Window searches take the first line that holds the keyword
// (blank lines and lines beginning with "!" are passed over); TITLE and CMDL
// lines, which are free text, are never taken for an instruction. No reader
// moves the caller's window.
//
// Every reader clears Structure_Files_Error_State on entry and sets it on
// failure with the messages given below; outputs keep what was stored before
// the failure.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/math/math3d.h"
#include "library/structure/cell.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

// The charge a species word carries ("Fe3+", "O2-", "Cl-1", "Na+"): the sign
// found ("+" first, else "-") and the digit beside it; 0 without a sign.
// Only the first 5 characters count.
float Species_Charge(std::string_view species);

using Cell_Values = std::array<float, 6>;  // a, b, c, alpha, beta, gamma

// Labels and positions of the ATOM lines of a window. The caller sizes the
// three arrays with room for every ATOM line; N_Points are filled.
struct Labelled_Point_List_Type {
  int N_Points = 0;
  std::vector<runtime::Fixed_Text<12>> Name;
  std::vector<int> Code;
  std::vector<math3d::Vector3<float>> X;  // fractional
};

// "CELL a b c alpha beta gamma": the first word, by its first four
// characters in any case (CELLS passes), then exactly six numbers. `line`
// is modified (the keyword is cut off). Failures: " Error reading the CELL
// keyword", " Error reading the Cell Parameters" (values left as they were).
void Read_CFL_Cell_Line(std::string& line, Cell_Values& values);

// One atom from "ATOM label species x y z [Biso [Occ [Moment [Charge]]]] [# text]";
// each number may carry its deviation, 0.2512(3). The atom is reset first.
//   label      the second word, up to 20 characters;
//   species    the third word as written, up to 4 characters ("Fe3+");
//   chemical   its first letter in upper case and, unless its second
//              character is a digit or a sign, the second in lower case;
//   charge     the seventh number, or else read from the species: the
//              sign's position gives where the digit stands (Fe3+ +3,
//              O2- -2, Cl-1 -1, O-2 -2, Fe+3 +3, Na+ and H+ 0);
//   Info       what follows the first "#", up to 40 characters.
// `line` is modified (words are cut off). Failures:
//   " Error reading the ATOM keyword"
//   "Error reading parameters of atom:" + label in 20 columns   (no number)
//   "Error reading Coordinates of atom:" + label in 20 columns  (one or two)
//   "Error reading atom O1: field Occ: 'O.5' is not a number"
//        (three numbers or more, then a word among the first seven that does
//        not read as a number, or a number that is not finite: the field it
//        stands in, x y z Biso Occ Moment Charge, is named)
void Read_CFL_Atom_Line(std::string& line, atoms::Atom_Site_Type& atom);

// The six values 11 22 33 12 13 23 (with deviations) of a U_IJ, B_IJ or
// BETA line after its keyword, stored unchanged; `kind` ("u_ij", "b_ij" or
// "beta") becomes the atom's U_Type whatever the outcome, and Thermal_Type
// becomes "aniso" when six values were read. Failure (not exactly six):
//   "  Error reading the anisotropic thermal parameters of atom:" + label in 20 columns
void Read_CFL_Aniso_Line(std::string_view line, atoms::Atom_Site_Type& atom, std::string_view kind);

// Every ATOM line of the window (recognised after left adjustment), each
// with its U_IJ, B_IJ or BETA line when the next line of the array is one;
// an anisotropic line is never taken for an atom. A failing ATOM line is
// skipped and a failing anisotropic line drops its atom; the other atoms are
// read. The list keeps its room (Allocate_Atom_List beforehand) and gets
// N_Atoms = the atoms stored. On failure the state holds the first failing
// line's message without its trailing blanks, followed by " at line <n>"
// (n counts lines of the array: "Error reading Coordinates of atom:O2 at line 5");
// a window with more ATOM lines than the list has room for gives
// " Too many ATOM lines: the atom list holds <room> at line <n>".
void Read_CFL_Atoms(text::Line_Array lines, int first, int last, atoms::Atom_Site_List_Type& atoms);

// The same pass without anisotropic lines: name (the label in 12 columns),
// code 0 and position of every ATOM line read. Failures as Read_CFL_Atoms,
// with " Too many ATOM lines: the point list holds <room> at line <n>".
void Read_CFL_Atom_Points(text::Line_Array lines, int first, int last, Labelled_Point_List_Type& points);

// The six plain numbers of the first cell line. Failure (not exactly six):
// " Bad Cell Parameters..." (values left as they were).
void Read_CFL_Cell_Values(text::Line_Array lines, int first, int last, Cell_Values& values);

// The cell of the first cell line, with deviations, built by Set_Cell_Params
// in the Cartesian frame `frame` ("A", x along a, when absent). Failures:
// not exactly six numbers: " Bad Cell Parameters...", the cell untouched;
// six that make no cell (a length not above 0, an angle of 180 or more,
// angles no metric allows, a value not finite), which Set_Cell_Params
// refuses through Cell_Error_State:
//   "<file>: line 7: field cell: 'cell 5 5 5 130 130 130' makes no cell: the angles allow no metric"
// (the file name and its ": " left out when `file` is empty; the line
// counted in `lines`), the cell as Set_Cell_Params leaves it.
void Read_CFL_Cell(text::Line_Array lines, int first, int last, cell::Cell_Type& cell,
                   std::optional<std::string_view> frame = std::nullopt, std::string_view file = {});

// "wave l1 [l2 [ratio]]": none gives 1.54056, 1.54056, 0; one l1, l1, 0; two
// l1, l2, 0.5; three as given. More than three numbers give 1.54056 and 0
// and leave `lambda2` as it was. Never fails.
void Read_CFL_Wavelength(text::Line_Array lines, int first, int last, float& lambda1, float& lambda2,
                         float& ratio);

// "rngsl [lower] upper" in sin(theta)/lambda: none gives 0 and 1, one 0 and
// the value, two the values; more than two leave both as they were. Never fails.
void Read_CFL_Stl_Range(text::Line_Array lines, int first, int last, float& lower, float& upper);

// The rest of the first "spgr" line ("subg" when `subgroup` is given,
// whatever its value), else of the first "spaceg" line, cut to the length
// of `symbol`. Failure (both blank): " Problems reading the Space Group
// symbol/number".
void Read_CFL_SpaceGroup_Symbol(text::Line_Array lines, int first, int last, runtime::Text_Ref symbol,
                                std::optional<bool> subgroup = std::nullopt);

// "trans" with twelve numbers (the matrix by rows, then the origin) or a
// setting text (a-b,a+b,c;0,0,1/2); lines beginning with "#" are passed
// over, and what follows "!" is a comment. Failures:
//   " Bad matrix/origin setting..."                       nothing after trans
//   " Bad matrix/origin setting in string: <text> -> <text-module message>"
void Read_CFL_Transformation(text::Line_Array lines, int first, int last, math3d::Matrix3<float>& matrix,
                             math3d::Vector3<float>& origin);

}  // namespace qv::structure_files
