// The input file of the representation analysis and its reader: a keyword
// file (TITLE, SHORT_OUTPUT, SPGR, GEN, the irreps blocks, KVEC, BASIR,
// ATOM, SUBL) read whole into the run state, interpreted line by line; the
// KVEC line runs the irreps step, ATOM and SUBL lines make the sites; the
// first part of the listing.
// Uses: the run state, the irreps blocks, the little group, the irreps
// listing, the sites, the propagation-vector group, the text basics, the IT
// generators, the tolerance of the mathematics core.
//
//   TITLE Hematite                      keyword, then its text from column 6
//   SPGR  R -3 c                        the symbol in columns 6-25
//   GEN   -x,y,z;x,-y,-z                or the generators in columns 6-125
//   KVEC  0.5 0 0  X                    k read from column 6; the label is the
//                                       last two characters of the line
//   BASIR AXIAL CEL                     AXI: axial vectors; CEL: sites in the cell
//   ATOM  Fe Fe  0.1 0.2 0.3            label, species, x, y, z
//   SUBL  Fe   2                        label and count, then the positions
//   At   0.1 0.2 0.3                    from column 5
//   At   0.6 0.7 0.3
// Keywords are compared in upper case, whole ("KVEC0.5" is none); lines
// beginning "!" or "#" are comments; lines are left-adjusted first.
#pragma once
#include <string>
#include <string_view>

#include "representations/representation_analysis/irreps_run_state.h"

namespace qv::representation_analysis {

// The most lines an input file may have, as for the structure files the
// other console programs read: a real input has tens of them, and a file of
// millions is none (it is refused before more of it is held).
constexpr int Max_Input_Lines = 1000000;

// Whether `line` (left-adjusted) begins with a keyword of the input file:
// TITLE, SHORT_OUTPUT, SPGR, GEN, LITTLE_GROUP, FULL_GROUP_IR,
// EXTENDED_LITTLE_GROUP, KVEC, BASIR, ATOM or SUBL, in any case.
bool Is_Input_Keyword_Line(std::string_view line);

// Reads at most n_lines records of Input_Unit into st.Input_Lines (each
// left-adjusted) and closes the unit. False, with st.Input_Lines empty and
// the refusal said on the console and in the listing (Report_Failure), for
// a line longer than Input_Line_Length characters, a file that is not text
// (a NUL byte, or no line end in its first megabyte), a file of more than
// Max_Input_Lines lines, and a file without a keyword line (an empty file,
// a file of another kind):
//   " => Error reading the input file: <file>: line <n> is longer than 2530 characters"
//   " => Error reading the input file: <file> is not a text file: ..."
//   " => Error reading the input file: <file> has more than 1000000 lines: it is not read"
//   " => Error reading the input file: <file> is empty"
//   " => Error reading the input file: <file> holds no keyword line (TITLE, SPGR, GEN, KVEC, ...)"
bool Load_Irreps_Input(Irreps_Run_State& st, int n_lines);

// The banner that opens the listing.
void Write_Listing_Banner();

// The banner, Load_Irreps_Input and Interpret_Irreps_Input. False when the
// run must stop: a fault of the file, named by Input_Error or the refusal,
// or a step that failed and said so.
bool Read_Irreps_Input(Irreps_Run_State& st, int n_lines);

// The lines already in st.Input_Lines interpreted, writing the listing.
bool Interpret_Irreps_Input(Irreps_Run_State& st);

// The label of split site s of an ATOM line: the label cut so that the
// number s fits beside it in 5 characters ("Fe" and 2 give "Fe2", "Mn"
// and 12 "Mn12", "Fe123" and 3 "Fe123" cut to "Fe12" and "3": "Fe123").
std::string Split_Site_Label(std::string_view label, int s);

}  // namespace qv::representation_analysis
