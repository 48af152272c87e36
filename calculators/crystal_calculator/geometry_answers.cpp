/*
 * Reads one typed line into checked numbers and shows the refusals that end in a pause. Ask_Ints
 * and Ask_Reals share the template ask, which fills the caller's values only when the whole line
 * was good, so the Line result has to be looked at before the values. Ask_Face_Search runs its
 * steps in a fixed order, distance, tolerance, plane basis, then size bound, because the later
 * ones use the distance and the basis and work on Geometry_Cell.
 */
#include "calculators/crystal_calculator/geometry_answers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "calculators/crystal_calculator/plane_lattice.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::crystal_calculator::geometry_answers {

namespace {

template <class T>
Line ask(std::string_view prompt, T* values, int n) {
  const std::string answer = Ask_Text(prompt, 80);
  if (runtime::Trimmed_Length(answer) == 0) return Line::Blank;
  std::vector<T> read(static_cast<std::size_t>(n));
  // Each value starts at a marker because a list-directed read leaves an item untouched where the
  // answer has a null value: "1,,3" keeps the marker in second place and ends as Bad.
  for (T& v : read) {
    if constexpr (std::is_same_v<T, int>)
      v = std::numeric_limits<int>::min();
    else
      v = std::numeric_limits<T>::quiet_NaN();
  }
  std::vector<runtime::In_Item> items;
  for (T& v : read) items.emplace_back(v);
  bool given = false;
  // The answer is offered once and then the end of the file, so "1 2" for three numbers fails the
  // read instead of waiting for another line.
  const runtime::Record_Source source = [&](std::string& record) {
    if (given) return runtime::Io_End_Of_File;
    given = true;
    record = answer;
    return runtime::Io_Ok;
  };
  if (runtime::List_Read(source, items) != runtime::Io_Ok) return Line::Bad;
  for (const T& v : read) {
    if constexpr (std::is_same_v<T, int>) {
      if (v == std::numeric_limits<int>::min()) return Line::Bad;
    } else if (!std::isfinite(v)) {
      return Line::Bad;
    }
  }
  for (int i = 0; i < n; ++i) values[i] = read[static_cast<std::size_t>(i)];
  return Line::Read;
}

}  // namespace

Line Ask_Ints(std::string_view prompt, int* values, int n) { return ask(prompt, values, n); }
Line Ask_Reals(std::string_view prompt, float* values, int n) { return ask(prompt, values, n); }

void Write_Lines(std::initializer_list<std::string_view> lines) {
  for (const std::string_view l : lines) Write_Line(l);
}

void Refuse(std::string_view message) {
  Write_Line(message);
  Pause();
}

Face_Search Ask_Face_Search(const std::array<int, 3>& hkl, std::string_view mode, float& dmax, float& tol,
                            cell::Zone_Basis_Type& zone) {
  const Line a = Ask_Reals(" => Enter the maximun distance in angstrom for n_uvw (<cr> for exit): ", &dmax, 1);
  if (a == Line::Blank) return Face_Search::Leave;
  if (a == Line::Bad || !(dmax > 0.0f)) {
    Refuse(" -> Error in n_max ... retry!");
    return Face_Search::Again;
  }
  double t = 1.0;
  const auto k = Ask_Keyboard_Real(" => Angular tolerance in degrees (<cr> for exit): ", t);
  if (k == Keyboard_Answer::Ended) return Face_Search::Leave;
  // The tolerance has a floor: a typed 0.2 becomes 1, while 5 stays 5.
  tol = std::max(1.0f, k == Keyboard_Answer::Read ? static_cast<float>(t) : 1.0f);
  bool ok = false;
  cell::Find_Zone_Plane_Basis(dmax, hkl, Geometry_Cell, zone, ok, mode);
  if (!ok) {
    Write_Line(" => Problem in getting the basis in the direct plane perpendicular to [" +
               runtime::Format_Text("(3i3)", {hkl[0], hkl[1], hkl[2]}) + "]*");
    Pause();
    return Face_Search::Again;
  }
  // The count needs the basis just found and comes before a caller starts its search. On this
  // refusal dmax, tol and zone are already filled, so only Read tells that they may be used
  // together.
  if (Plane_Lattice_Candidates(zone.Basis_1, zone.Basis_2, dmax, Geometry_Cell, true) > Max_Search) {
    Refuse(" -> Too many lattice vectors within n_max: give a shorter distance ... retry!");
    return Face_Search::Again;
  }
  return Face_Search::Read;
}

bool Cell_Given_Or_Refuse() {
  if (Geometry_Cell_Given) return true;
  Refuse(" -> The unit cell must be given first !");
  return false;
}

}  // namespace qv::crystal_calculator::geometry_answers
