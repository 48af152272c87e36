// What the tests that compare two saves of one job share: the refinement
// program's tables without their codewords and numbers, and its listings of
// the split codes compared as constraints (the same slots refined with the
// same multipliers, the numbers related one to one, the same count).
#pragma once
#include <cctype>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor/editor_codes/tests/two_programs.h"
#include "refinement/control_file/tests/table_dump.h"

namespace saved_job_compare {

// The refinement's tables without their codewords and numbers (the numbers
// may be renamed; the constraints are compared from the listings).
inline qv::control_file::testing::Table_Dump values_only(qv::control_file::testing::Table_Dump d) {
  for (auto it = d.begin(); it != d.end();) {
    const std::string& k = it->first;
    const std::size_t dot = k.rfind('.');
    std::string last = k.substr(dot == std::string::npos ? 0 : dot + 1);
    while (!last.empty() && std::isdigit(static_cast<unsigned char>(last.back()))) last.pop_back();
    const bool code = last == "c" || last == "code" || last == "gcode" || k.find(".Vk_Code") != std::string::npos ||
                      k == "Number_Of_Refined_Parameters";
    it = code ? d.erase(it) : std::next(it);
  }
  return d;
}

// A listing as slot -> (number, multiplier text), with its two count lines.
struct Codes {
  std::map<std::string, std::pair<int, std::string>> slots;
  std::vector<std::string> counts;
};

inline Codes parse(const std::string& listing) {
  Codes c;
  for (const std::string& l : two_programs::lines_of(listing)) {
    const std::size_t n = l.rfind("  n");
    const std::size_t m = l.rfind("  m");
    if (n == std::string::npos || m == std::string::npos || m < n) {
      c.counts.push_back(l);
      continue;
    }
    c.slots[l.substr(0, n)] = {std::stoi(l.substr(n + 3, m - n - 3)), l.substr(m + 3)};
  }
  return c;
}

// The two numberings describe the same constraints: the same slots with the
// same multipliers, the numbers related one to one.
inline std::string constraint_differences(const Codes& e, const Codes& r) {
  std::ostringstream d;
  std::map<int, int> e_to_r, r_to_e;
  for (const auto& [where, v] : e.slots) {
    const auto it = r.slots.find(where);
    if (it == r.slots.end()) {
      d << "only the editor: " << where << "\n";
      continue;
    }
    if (v.second != it->second.second) d << where << ": multiplier " << v.second << " / " << it->second.second << "\n";
    const int a = v.first, b = it->second.first;
    if ((a == 0) != (b == 0)) d << where << ": number " << a << " / " << b << "\n";
    if (a == 0 || b == 0) continue;
    const auto [ea, new_a] = e_to_r.emplace(a, b);
    const auto [rb, new_b] = r_to_e.emplace(b, a);
    if (ea->second != b || rb->second != a)
      d << where << ": number " << a << " / " << b << " groups other slots than before\n";
  }
  for (const auto& [where, v] : r.slots)
    if (!e.slots.count(where)) d << "only the refinement: " << where << "\n";
  // Maximum_Lcode is a number like the others (the refinement's set-up
  // numbers twice and closes the gaps that the commands leave); the count of
  // refined parameters must agree.
  auto refined = [](const Codes& c) {
    for (const auto& l : c.counts)
      if (l.rfind("Number_Of_Refined_Parameters", 0) == 0) return l;
    return std::string();
  };
  if (refined(e) != refined(r)) d << "counts: " << refined(e) << " / " << refined(r) << "\n";
  return d.str();
}

}  // namespace saved_job_compare
