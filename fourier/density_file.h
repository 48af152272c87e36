// The density-map files: the binary density file (.bin) read block by
// block into the density model, the displayed grid prepared from the
// stored one, the MAP text file converted into a binary file, and the
// section text file of the current layer.
// Uses: the program state and the map-view state; the library's cell,
// space-group and atom binary forms, the structure-file reader and the map
// statistics; the run time's units; the message windows.
//
// The binary file is a little-endian byte stream of eleven blocks: title
// (80), version (5), cell (297), space group, atoms (4 + 599 per atom),
// files (652), variables (28), grid (56), statistics (8), the densities
// (4 Nx Ny Nz, x fastest) and, when Num_Peaks is at least 1, the peaks as
// an atom list. The grid block is checked against what the file still
// holds before anything is allocated, and every density must be finite.
#pragma once
#include <cstdint>
#include <string>

#include "fourier/program_state.h"

namespace qv::fourier {

constexpr int Title_Bytes = 80;
constexpr int Version_Bytes = 5;
constexpr int Files_Block_Bytes = 652;
constexpr int Variables_Block_Bytes = 28;
constexpr int Grid_Block_Bytes = 56;
constexpr int Statistics_Block_Bytes = 8;

// Loads the whole density model from Binary_File (for an input file, after
// running the outside program on it). Input_Error on any failure.
void Read_Density_Binary();
// The pieces, on Binary_Unit opened by the caller (who closes it).
void Read_Density_Header();
void Allocate_Density_Arrays();
void Read_Density_Values();
void Read_Density_Peaks();
// Block 10 alone, each density checked to be finite (Read_Density_Values
// without the displayed grid).
void Read_Density_Block();
// Rho_Ext from Rho over Map_Limits and Grid_Step; Rho_Min, Rho_Max; Oblique_Axes.
void Prepare_Display_Grid();
// The MAP file Ascii_File into the binary file Binary_File.
void Convert_Map_To_Binary();
// The current layer of Rho_Ext as the section text file Ascii_File.
void Write_Section_Ascii();

// Bytes of the header (blocks 1 to 9) just read; the file's size as the
// header reader found it (the density block must fit in what is left).
inline std::int64_t Header_Bytes_Read = 0;
inline std::int64_t Density_File_Bytes = 0;

// The cell interval of a reduced fraction t (0..1) on an axis of n nodes:
// the lower node (1..n+1) and the offset from it, as the display grid takes
// them; exposed for the tests of the resampling.
void Display_Interval(float t, int n, int& lower, float& offset);
// t brought into [0, 1] (whole periods taken off; within 1e-4 of 0 or 1 it
// becomes 0 or 1).
float Reduce_Fraction(float t);

}  // namespace qv::fourier
