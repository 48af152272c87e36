// The electron-diffraction plane file: its settings (camera_constant,
// reciprocal_length_tolerance, angular_tolerance, max_unindexed) and its
// blocks of measured reciprocal planes (reciprocal_bases ...
// end_reciprocal_bases), read into Electron_Planes with their labels, and
// the listing of the planes.
// Uses: the run time's units and free-format reads, the sort of the
// mathematics module.
#pragma once
#include <string>

namespace qv::reciprocal_input {

// Reads the file open on `unit` from its current record to its end (or to
// end_reciprocal_bases) into the planes, Plane_Count, Plane_Labels and the
// four settings; messages about values that do not read go to standard
// output and name the file and line. Then the lengths of planes
// 1..Plane_Count are multiplied by Camera_Constant and the planes sorted by
// u1 (the leading run of equal u1 by u2), each shown.
//
// Refused and reported (" => Plane n: ..."), the plane skipped: lengths u1 or
// u2 not above 0 or not finite (NaN and Inf are no values anywhere). A
// camera constant not above 0 does not read. A centring letter other than
// P, C or L keeps the plane's lengths and angle as read, with its letter,
// and is reported as taken for primitive.
void Read_Electron_Plane_File(int unit);

// The ELDFIL step of the input: a missing file fails the read ("Electron
// diffraction file not found. Please check it!"); otherwise the file is read
// on unit 26, the planes are listed on standard output, and Electron_Mode
// and Geometry_Code 5 are set. False when the read of the input must stop.
bool Read_Plane_File_Step(const std::string& path);

}  // namespace qv::reciprocal_input
