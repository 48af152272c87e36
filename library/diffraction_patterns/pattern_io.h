// What the pattern readers and writers share: lines taken from a unit with
// their count, the bound that the size of a file sets on the points it can
// hold, the point range and excluded-points rule of the writers, and the
// writing of a file that replaces its old version only once complete.
// Uses: the run time's units and edit formats, this module's record and
// error state.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "platform/runtime/edit_format.h"

namespace qv::diffraction_patterns {

// The lines of a unit as a reader takes them: each record cut to `width`
// characters (the formats use only the first 80, 132 or 180), and the number
// of records taken so far, for the " (line N)" of the messages.
struct Unit_Lines {
  int unit = 0;
  int width = 180;
  int line = 0;  // records taken, comment and blank lines included

  // Reads the next record into `s`; returns the unit's I/O status (0,
  // runtime::Io_End_Of_File or a positive code). Only a record read counts.
  int next(std::string& s);
  // A source for the run time's list-directed and formatted reads that counts
  // the records it hands out. Records are not cut: a free-format list of
  // values may stand on a line of any length.
  runtime::Record_Source source();
};

// The most points a file on `unit` can hold: its size in bytes over the
// shortest text of a point (one digit and one separator), plus one. A count
// announced in a header is checked against it before anything is allocated,
// so that the memory a reader takes stays bounded by the file. For a unit
// without a named regular file (a memory unit) the records are counted by
// reading them; the unit is then rewound and `lines_taken` records are read
// again, which leaves it where it was. Gives 0 when the size cannot be had.
std::int64_t Max_Points_In_File(int unit, int lines_taken);

// ---- Writers -------------------------------------------------------------------------

// The points a writer takes: i1 the first point with x(i) >= xmin (1 when
// xmin is absent or no point qualifies), i2 the last point with x(i) <= xmax
// (npts when xmax is absent or no point qualifies).
void Select_Point_Range(const Diffraction_Pattern_Type& pattern, std::optional<float> xmin,
                        std::optional<float> xmax, int& i1, int& i2);

// The checks every writer makes before it creates a file: the pattern holds
// x and y (and sigma, when `needs_sigma`) for its npts points, the mask (when
// given) has a flag for every point, and the range i1..i2 holds a point.
// On failure sets Pattern_Error_State, naming the file, and returns false:
//   " The excluded-points mask has 8 flags for the 10 points of the pattern: <file>"
//   " No point of the pattern lies in the range to write: <file>"
//   " The pattern has no x, y or sigma for its 10 points: <file>"
bool Check_Pattern_To_Write(const Diffraction_Pattern_Type& pattern,
                            const std::optional<lib::Vector_View<const bool>>& mask, int i1, int i2,
                            bool needs_sigma, std::string_view file);

// Replaces in the record the intensity of every flagged point i = i1+1 ..
// i2-1, in increasing order, by the mean of its neighbours: the first
// unflagged point below i (searched down to point 1) and the first unflagged
// point above it (up to i2). A flagged point without an unflagged neighbour
// on one side keeps its intensity. The ends of the range are never replaced.
void Replace_Excluded_Points(Diffraction_Pattern_Type& pattern, lib::Vector_View<const bool> mask, int i1,
                             int i2);

// A file written beside its target under a temporary name and renamed over
// the target only when it is complete and closed: until then an old file of
// that name stays as it was. Errors go to Pattern_Error_State, naming the
// target:
//   " Error opening the file: <name> for writing!"   (open)
//   " Error writing the file: <name>"                (a write, the close or the rename)
class Pattern_File_Writer {
 public:
  Pattern_File_Writer() = default;
  Pattern_File_Writer(const Pattern_File_Writer&) = delete;
  Pattern_File_Writer& operator=(const Pattern_File_Writer&) = delete;
  ~Pattern_File_Writer();  // an unfinished file is removed

  // Creates the temporary file; false (with the error set) on failure.
  bool open(std::string_view target);
  // Records written with edit formats; the first failure is kept.
  runtime::Record_Writer& out() { return out_; }
  // Closes the file and renames it over the target; false (with the error
  // set, the temporary file removed) when anything failed.
  bool finish();

 private:
  void abandon();

  std::string target_;
  std::string temp_;
  runtime::Record_Writer out_{-1};
  bool open_ = false;
};

}  // namespace qv::diffraction_patterns
