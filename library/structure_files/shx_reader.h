// SHELX instruction and result files (.ins, .res) held as lines: the card
// readers and the whole structure.
//   TITL  Fe2SiO4 in P 1 21/c 1
//   CELL  0.71073  4.8195  10.4788  6.0873  90.000  90.000  90.000
//   ZERR  4  0.0005  0.0010  0.0006  0.000  0.000  0.000
//   LATT  1                     (sign: centric; 1..7: P I R F A B C)
//   SYMM  -X, 1/2+Y, 1/2-Z
//   SFAC  FE SI O
//   UNIT  8 4 16
//   FVAR  1.0 0.5
//   FE1   1  0.0 0.0 0.0  10.5  0.0051  0.0060 =
//           0.0053  0.0003 -0.0001  0.0002
//   O1    3  0.7657 0.0917 0.2230  11.0  0.0063
//   HKLF  4
// Uses: the text module's words and numbers, Set_SpaceGroup and
// Count_Position_Multiplicity, Set_Cell_Params and the displacement
// conversions, the atom lists, this module's error state.
//
// A card is the first word of its line, compared by its first four
// characters in any case; a line that is blank or begins with "!" is passed
// over, and only the first 80 characters of a line are read, a tab as a
// blank. A card's text ends at "!" and goes on over the lines that follow a
// last "=" ("SFAC C H N O =" / "   FE CL"); TITL and REM are free text. A window is
// lines first..min(last, size); a card reader that finds its card sets
// `first` to that line and leaves it unchanged otherwise.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/text/key_search.h"

namespace qv::structure_files {

constexpr int SHX_Line_Length = 80;     // characters of a line that are read
constexpr int Max_SHX_Generators = 192; // SYMM lines and centring texts of one file

// CELL: the wavelength and a, b, c, alpha, beta, gamma when exactly seven
// numbers follow it; ZERR (searched from the CELL line on): Z and the six
// standard deviations when exactly seven follow. Missing or malformed cards
// leave zeros; a Z that is no whole number of 0 to 1e6 leaves zeros too and
// sets Structure_Files_Error_State ("Parse_SHX_Cell: line 3: ZERR field 1
// (Z): '1e35' is not a whole number of formula units").
void Parse_SHX_Cell(text::Line_Array lines, int& first, int last, std::array<float, 6>& cell,
                    std::array<float, 6>* sigmas = nullptr, float* wavelength = nullptr, int* z = nullptr);

// The symbols of the SFAC cards, all of them in order (the long form
// "SFAC C 2.31 20.84 ..." names one symbol, its first word), each as
// written; with `contents` the numbers of the first UNIT card. A file
// without SFAC gives no symbols.
void Parse_SHX_Sfac(text::Line_Array lines, int& first, int last, int& n_symbols,
                    std::vector<std::string>& symbols, std::vector<float>* contents = nullptr);

// The numbers of every FVAR card in order. Without one: one free variable, 1.0.
void Parse_SHX_Fvar(text::Line_Array lines, int& first, int last, int& n_fvar, std::vector<float>& fvar);

// The number of LATT when it is the only one; 1 otherwise. A number that is
// no lattice type, a whole number of 1 to 7 or -7 to -1 ("LATT 1e35",
// "LATT 0", "LATT 2.5"), leaves 1 and sets Structure_Files_Error_State:
//   "Parse_SHX_Latt: line 4: LATT field 1: '1e35' is no lattice type (...)"
void Parse_SHX_Latt(text::Line_Array lines, int& first, int last, int& latt);

// The operator text of every SYMM card in order ("-X, 1/2+Y, 1/2-Z");
// `first` ends on the line after the last one (unchanged without any).
void Parse_SHX_Symm(text::Line_Array lines, int& first, int last, int& n_ops, std::vector<std::string>& ops);

// The text after TITL, blank (empty) without one.
void Parse_SHX_Title(text::Line_Array lines, int& first, int last, std::string& title);

// The atoms of lines first..last. An atom line is a label (beginning with a
// letter, not a SHELX instruction) followed by the scattering-factor number
// and numbers, in one of these shapes (what follows "!" is a comment):
//   label sfac x y z                          occupancy 0, U 0
//   label sfac x y z occ
//   label sfac x y z occ U [peak]             isotropic
//   label sfac x y z occ U11 U22 =            anisotropic, the next line
//        U33 U23 U13 U12                      holding exactly four numbers
// The label keeps its first four characters; the chemical symbol is
// symbols(sfac) with its second letter in lower case; U_Type "u_ij", the six
// U values in the order 11 22 33 12 13 23, the isotropic U in U_Equiv.
// Reading stops at HKLF or END; with `q_peaks` it goes on to the end and
// also takes the difference peaks (labels Q1, Q2, ...), which are otherwise
// passed over. Lines after an instruction that ends in "=" continue it
// (not after REM or TITL); the lines of a FRAG .. FEND block are no atoms.
// Decoding of coordinates, occupancy, U and U_ij, each v with
// 10m <= |v| < 10(m+1): for m = 1, v - 10 when positive (fixed), unchanged
// when negative; for m >= 2, p = |v| - 10m times fv(m) (v > 0) or 1 - fv(m)
// (v < 0); an occupancy of exactly 10 is left as it is;
//   anisotropic: U_Equiv = Calc_Ueq, Biso = 78.95683 U_Equiv;
//   isotropic U with 0.5 <= -U <= 5 (riding): -U times the U of the nearest
//     preceding atom that is not hydrogen or deuterium (its Calc_Ueq when anisotropic,
//     its own U when isotropic), Biso = 78.95683 U; left as it is without one.
// Failures set Structure_Files_Error_State (cleared on entry) and keep the
// atoms read before the failing line:
//   "Read_SHX_Atoms: line <n>: atom <label>: SFAC number <k> outside 1..<n_symbols>"
//   "Read_SHX_Atoms: line <n>: atom <label>: occupancy <occ> names free variable <m>, FVAR defines <n_fvar>"
//     (so "coordinate 30.5", "U 41.0", "U12 -31.0")
//   "Read_SHX_Atoms: line <n>: atom <label>: field 6 (occupancy) '<occ>' names a free variable beyond the
//     <n_fvar> FVAR defines" (an m of 2e8 or more)
void Read_SHX_Atoms(text::Line_Array lines, int first, int last, int n_fvar, const std::vector<float>& fvar,
                    const std::vector<std::string>& symbols, const cell::Cell_Type& cell,
                    atoms::Atom_Site_List_Type& atoms, bool q_peaks = false);

// The cell (Set_Cell_Params in frame `frame`, "A" when absent, with the ZERR
// deviations), the group (Set_SpaceGroup in mode "gen" from the SYMM texts,
// "-X,-Y,-Z" when LATT is positive and the centring texts of |LATT|, the
// identity never added) and the atoms (Read_SHX_Atoms, then multiplicity,
// Biso from U, and anisotropic U turned into beta with U_Type "beta").
// Clears Structure_Files_Error_State on entry; the atoms and the group are
// reset, the cell only when a CELL card is read. Failures:
//   "Read_SHX_Structure: no CELL card with a wavelength and six cell parameters"
//   "Read_SHX_Structure: line <n>: CELL: <Set_Cell_Params' message>"
//   "Read_SHX_Structure: <n> SYMM cards and centring texts, at most 192"
//   "Read_SHX_Structure: space group: <Set_SpaceGroup's message>"
//   and those of Read_SHX_Atoms.
void Read_SHX_Structure(text::Line_Array lines, int n_lines, cell::Cell_Type& cell,
                        symmetry::SpaceGroup_Type& group, atoms::Atom_Site_List_Type& atoms,
                        std::optional<std::string_view> frame = std::nullopt);

}  // namespace qv::structure_files
