// Formatted records of the set-up listings with item lists built at run time.
// Uses: the edit-format layer.
#pragma once
#include <string_view>
#include <vector>

#include "platform/runtime/edit_format.h"

namespace qv::setup {

constexpr int Out_Unit = 7, Sum_Unit = 8, Sym_Unit = 3;

// One formatted write of `items` with the edit format `fmt` on `unit`.
void Put(int unit, std::string_view fmt, const std::vector<runtime::Out_Item>& items);
// The same on both the output and the summary listing.
void Put_Both(std::string_view fmt, const std::vector<runtime::Out_Item>& items);

// "name(a)" or "name(a,b)" to the stage trace of Setup_Run.
void Trace_Entry(const char* name, int a);
void Trace_Entry(const char* name, int a, int b);

}  // namespace qv::setup
