// The console and output-file lines the three steps of the run share.
// Uses: the run time's units and edit formats.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::rigid_bodies::lines {

constexpr int Console_In = 5, Console_Out = 6;

inline void console(std::string_view text) { runtime::Write_Record(Console_Out, text); }
// A free-format console line: one blank, the text and the number.
inline void console_list(std::string_view text, int k) { runtime::Write_List(Console_Out, {text, k}); }
inline void console_list(std::string_view text) { runtime::Write_List(Console_Out, {text}); }

template <int N>
std::string trimmed(const runtime::Fixed_Text<N>& t) {
  return std::string(t.trimmed());
}

}  // namespace qv::rigid_bodies::lines
