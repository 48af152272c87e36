// The visualiser's input file: a keyword structure file (cell, group,
// atoms) with the keywords of the visualiser (TITLE, CELL, LAUE, RADIATION,
// D_MIN or DMIN, WAVE or LAMBDA, the psd_data block, HKLFIL, REFFIL,
// DETSAMP, DIFGEOM, ELDFIL and ANGFIL), read into the module data.
// Uses: the structure-file reader, the key search of the text module, the
// cell routines, the readers of the files the input names.
#pragma once

namespace qv::reciprocal_input {

// Reads the file at Input_File_Path. Input_Status is 0 after a good read and
// -1 after a failure, which shows its message in the error box, naming the
// file and line, and ends the read (what was read before stays). Writes the
// banner and the progress lines on standard output.
//
// Beyond the counts of numbers on the keyword lines, these are failures:
// a word on a numeric keyword line that is no number, D_MIN or DMIN not
// above 0, a wavelength not above 0, CELL parameters that make no cell, and
// a file with no CELL line.
void Read_Reciprocal_Input();

}  // namespace qv::reciprocal_input
