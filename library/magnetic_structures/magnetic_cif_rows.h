// What the two stages of the magnetic CIF reader share: the rows of a loop
// with their file line numbers, the columns of the atom-site loop, and the
// atom stage. Internal to this folder.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/magnetic/magnetic.h"

namespace qv::magnetic_structures::detail {

// A row points into the reader's copy of the file, which outlives it.
struct Row {
  int line = 0;           // in the file, from 1
  std::string_view text;  // left-adjusted, at most 132 characters
};

// Columns of the atom-site loop, from 1, 0 when absent: each header line
// of the loop is a column, in file order; the label is column 1 unless the
// header puts it elsewhere. column[]: type, x, y, z, U, B, occupancy,
// multiplicity, Wyckoff.
struct Site_Columns {
  int label = 1;
  int column[9] = {};
};

// Columns of the moment loop, from 1: the label, the components along a, b
// and c; `count` is the number of header lines, the words each row holds.
struct Moment_Columns {
  int label = 1;
  int axis[3] = {2, 3, 4};
  int count = 4;
};

struct Atom_Rows {
  const std::vector<Row>& sites;
  const Site_Columns& columns;
  const std::vector<Row>& moments;
  const Moment_Columns& moment_columns;
  const std::vector<Row>& constraints;
  const std::vector<Row>& atom_types;
};

// The blank-separated words of a row, as views into it, in `words` (whose
// room is kept from row to row); a word that opens with a double quote runs
// to the closing one and loses the quotes; one that opens with a single
// quote runs to the next single quote followed by a blank or the end and
// loses the quotes ('x, y, z, +1'), and is bare when there is none. False,
// with `words` empty, when the double quotes do not balance.
bool split_words(std::string_view row, std::vector<std::string_view>& words);

// One value with its optional uncertainty in parentheses ("0.1234(5)"), read
// as text::Parse_Values_Sigmas reads a text of exactly one value, bit for
// bit: false unless that gives one finite value and no error. The plain
// decimal forms are read here directly; any other goes to that routine.
bool read_value_sigma(std::string_view word, float& value, float& sigma);

// The four operator arrays of the group with n entries, Multiplicity n.
void allocate(magnetic::Magnetic_Space_Group_Type& g, std::size_t n);

// The atom stage: atoms, moments, constraints, atom types, form factors.
void Read_Magnetic_CIF_Atoms(const Atom_Rows& rows, const magnetic::Magnetic_Space_Group_Type& g,
                             atoms::Magnetic_Atom_List_Type& atoms);

}  // namespace qv::magnetic_structures::detail
