/*
 * Scans a unit for the ATOM line, takes the atom count from it and fills the caller's vector from
 * the lines that follow. Records pass through next_line into one fixed line, which is consumed
 * from the left: label, chemical word, then the numbers. A single Numbers buffer is refilled for
 * each line, so its values are copied out before the next read. A failure sets
 * Molecules_Error_State and returns at once, leaving the atoms stored so far.
 */
#include "library/molecules/free_atoms.h"

#include <algorithm>
#include <array>
#include <string>

#include "library/molecules/molecule_records.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::molecules {

namespace {

constexpr int Line_Length = 80;
using Line = runtime::Fixed_Text<Line_Length>;

// The next record as an 80-character line, left-adjusted; false at the end
// of the file or on a read error.
bool next_line(int unit, std::string& record, Line& line) {
  if (runtime::Read_Record(unit, record) != runtime::Io_Ok) return false;
  line = runtime::Adjust_Left(std::string_view(record).substr(0, Line_Length));
  return true;
}

struct Numbers {
  std::array<float, 6> r{};
  std::array<int, 6> i{};
  int n = 0;
  // GETNUM with `places` places (five for the data, six for code lines so
  // that a sixth number is seen and refused).
  void read(std::string_view s, int places) {
    text::GETNUM(s, lib::Vector_View<float>(r.data(), places), lib::Vector_View<int>(i.data(), places), n);
  }
};

}  // namespace

void Load_Free_Atoms(int unit, std::vector<atoms::Atom_Site_Type>& atoms, int& n) {
  Reset_Molecules_Error();
  n = 0;
  std::string record;
  Line line;
  do {
    if (!next_line(unit, record, line)) {
      lib::Set_Error(Molecules_Error_State, "Atoms Information not found in file! ");
      return;
    }
  } while (text::Upper_Case(line.view().substr(0, 4)) != "ATOM");

  text::Cut_First_Word(line.ref());
  Numbers num;
  num.read(line.view(), 5);
  if (num.n != 1) {
    lib::Set_Error(Molecules_Error_State, "Number of Free atoms not found in file! ");
    return;
  }
  n = num.i[0];
  // A count such as 0 or -3 is no error: the vector is emptied and n keeps the number as read.
  if (n < 1) {
    atoms.clear();
    return;
  }

  for (int i = 1; i <= n; ++i) {
    if (!next_line(unit, record, line)) {
      lib::Set_Error(Molecules_Error_State, "Free atoms Information was incomplete ");
      return;
    }
    // The array grows with the lines read, never ahead of them.
    if (atoms.size() < static_cast<std::size_t>(i)) {
      atoms.emplace_back();
      atoms::Init_Atom_Record(atoms.back());
    }
    runtime::Fixed_Text<6> label;
    runtime::Fixed_Text<4> chem;
    text::Cut_First_Word(line.ref(), nullptr, label.ref());
    text::Cut_First_Word(line.ref(), nullptr, chem.ref());
    std::string rest = text::Upper_Case(line.view());
    const std::size_t vary_at = rest.find("VARY");
    const bool vary = vary_at != std::string::npos;
    // VARY and what follows it go before the numbers are read, so they cannot be counted among
    // them.
    if (vary) rest.resize(vary_at);
    num.read(rest, 5);
    std::array<float, 5> v{};
    for (std::size_t k = 0; k < 5; ++k) v[k] = num.r[k];
    // With three numbers the last two tests both apply: 0.1 0.2 0.3 becomes 0.1 0.2 0.3 0 1.
    if (num.n <= 2) v = {0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    if (num.n == 3) v[3] = 0.0f;
    if (num.n <= 4) v[4] = 1.0f;

    // Taken after emplace_back, since growth of the vector may move its elements and leave an
    // earlier reference dangling.
    atoms::Atom_Site_Type& a = atoms[static_cast<std::size_t>(i - 1)];
    a.Label = label.view();
    a.Chem_Symbol = chem.view().substr(0, 2);
    a.X = {v[0], v[1], v[2]};
    a.Biso = v[3];
    a.Occ = v[4];

    if (!vary) continue;
    do {
      if (!next_line(unit, record, line)) {
        lib::Set_Error(Molecules_Error_State, "Error reading the refinement codes of free atoms ");
        return;
      }
    } while (line(1) == '!');
    num.read(line.view(), 6);
    if (num.n != 3 && num.n != 5) {
      lib::Set_Error(Molecules_Error_State, "Error reading the refinement codes of free atoms  ");
      return;
    }
    a.X_Mult = {num.r[0], num.r[1], num.r[2]};
    if (num.n == 5) {
      a.Biso_Mult = num.r[3];
      a.Occ_Mult = num.r[4];
    }
  }
  // Drops surplus elements when the caller's vector came in longer than n; the error returns above
  // do not reach this.
  atoms.resize(static_cast<std::size_t>(n));
}

}  // namespace qv::molecules
