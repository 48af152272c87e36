// The listing lines of the searches: a layout applied to a list of items,
// written to the main listing (.out, unit 7) and the summary (.sum, unit 8)
// when they are open, or turned into a text for the message window.
// Uses: the run time's edit formats and units, the run's messages.
#pragma once
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/run_messages.h"

namespace qv::searches::detail {

constexpr int Out_Unit = 7, Sum_Unit = 8;

// The records of the layout (one per line; "" for a failed format).
inline std::vector<std::string> Records(std::string_view fmt, std::span<const runtime::Out_Item> items) {
  std::vector<std::string> r;
  if (runtime::Format_Records(fmt, items, r) != runtime::Io_Ok) r.clear();
  return r;
}
inline std::string Line(std::string_view fmt, std::span<const runtime::Out_Item> items) {
  auto r = Records(fmt, items);
  return r.empty() ? std::string() : r.front();
}
inline std::string Line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  return Line(fmt, std::span<const runtime::Out_Item>(items.begin(), items.size()));
}

inline void Put(int unit, std::string_view fmt, std::span<const runtime::Out_Item> items) {
  if (!runtime::Unit_Is_Open(unit)) return;
  for (const auto& r : Records(fmt, items)) runtime::Write_Record(unit, r);
}
inline void Put(int unit, std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  Put(unit, fmt, std::span<const runtime::Out_Item>(items.begin(), items.size()));
}
// To both listings.
inline void Put_Listings(std::string_view fmt, std::span<const runtime::Out_Item> items) {
  Put(Out_Unit, fmt, items);
  Put(Sum_Unit, fmt, items);
}
inline void Put_Listings(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  Put_Listings(fmt, std::span<const runtime::Out_Item>(items.begin(), items.size()));
}

// Writes out what the listings, the message output and the search's own
// files (`units`, those open) hold so far: a search killed later keeps
// every block written before.
inline void Flush_Listings(std::initializer_list<int> units = {}) {
  for (int u : {Out_Unit, Sum_Unit})
    if (runtime::Unit_Is_Open(u)) runtime::Flush_Unit(u);
  for (int u : units)
    if (runtime::Unit_Is_Open(u)) runtime::Flush_Unit(u);
  run_services::Flush_Messages();
}

}  // namespace qv::searches::detail
