#include "calculators/crystal_calculator/geometry_answers.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "calculators/crystal_calculator/calculator_console.h"
#include "calculators/crystal_calculator/geometry_menu.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"

namespace qv::crystal_calculator::geometry_answers {

namespace {

template <class T>
Line ask(std::string_view prompt, T* values, int n) {
  const std::string answer = Ask_Text(prompt, 80);
  if (runtime::Trimmed_Length(answer) == 0) return Line::Blank;
  std::vector<T> read(static_cast<std::size_t>(n));
  for (T& v : read) {
    if constexpr (std::is_same_v<T, int>)
      v = std::numeric_limits<int>::min();
    else
      v = std::numeric_limits<T>::quiet_NaN();
  }
  std::vector<runtime::In_Item> items;
  for (T& v : read) items.emplace_back(v);
  bool given = false;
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

void Refuse(std::string_view message) {
  Write_Line(message);
  Pause();
}

bool Cell_Given_Or_Refuse() {
  if (Geometry_Cell_Given) return true;
  Refuse(" -> The unit cell must be given first !");
  return false;
}

}  // namespace qv::crystal_calculator::geometry_answers
