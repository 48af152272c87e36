// The reflection file (HKLFIL) and the calculated intensities of
// Reflection_List, and the index ranges of the list.
// Uses: the text module's line reading and GETNUM, the reflection records
// and generator, the structure factors of the optimisation module.
#pragma once
#include <string>
#include <vector>

namespace qv::reciprocal_input {

// Kinds of the entries read, one per line of the file.
constexpr int Entry_Without_Values = 0;  // a line of another count of numbers
constexpr int Entry_Fo_Sigma = 5;        // h k l Fo sigma
constexpr int Entry_Fo_Fc_Sigma = 6;     // h k l Fo Fc sigma

// One entry per line of the file: h k l Fo sigma(Fo), or h k l Fo Fc
// sigma(Fo); s = sin(theta)/lambda from cell 1. Lines with any other count
// of numbers (or a word that is no number) make entries with zero indices
// and values and are reported on standard output with their line number.
// A missing file ("Reflection file not found. Please check it!") or one with
// no line ("No lines could be read for <path>") fails the read and leaves
// the list as it was. `kinds` gets the kind of every entry.
bool Read_Reflection_File(const std::string& path, std::vector<int>& kinds);

// The calculated values, when the structure has atoms (Radiation_Code from
// Radiation_Text first):
//  - a file was read: entries of five numbers get |F|^2 (single-crystal
//    mode, anomalous terms for X-rays at Wavelength); six-number entries
//    keep their Fc; the list read is kept whatever its last line holds;
//  - no file was read: the list is generated from cell 1 and the group to
//    sin(theta)/lambda = 1/D_Min (so down to d = D_Min/2), with the moduli
//    |F| as calculated values.
// Without atoms nothing changes. A generated list of more than
// Max_Generated_Points refuses (" => Number of estimated reflections too
// large (N): increase d_min") and fails the read.
bool Calc_Reflection_Intensities(bool file_read, const std::vector<int>& kinds);

// Hkl_Ranges and Start_Indices from the entries Reflection_List holds (all
// zero for none), and the three further view indices set to 0.
void Set_Index_Ranges();

}  // namespace qv::reciprocal_input
