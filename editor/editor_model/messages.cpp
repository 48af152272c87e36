/*
 * Hands warning lines to an optional recorder and otherwise drops them. The variant with a number
 * bypasses the recorder and writes to Message_Unit.
 */
#include "editor/editor_model/messages.h"

#include <string>
#include <utility>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_model {

namespace {
std::function<void(std::string_view)>& recorder() {
  static std::function<void(std::string_view)> r;
  return r;
}
}  // namespace

void Editor_Write_Message(std::string_view text) {
  if (recorder()) recorder()(text);
}

void Set_Editor_Message_Recorder(std::function<void(std::string_view)> r) { recorder() = std::move(r); }

void Editor_Write_Message_Int(std::string_view text, std::int32_t ivalue, float rvalue, int form) {
  // The size tests keep empty and one-character texts from being read past their end.
  const bool indented = (text.size() > 0 && text[0] == '=') || (text.size() > 1 && text[1] == '=');
  std::string line = indented ? "   " : " =>";
  line += runtime::Trim_Right(text);
  switch (form) {
    case 1: line += runtime::Format_Text("(i8)", {static_cast<int>(ivalue)}); break;
    case 2: line += runtime::Format_Text("(f16.4)", {rvalue}); break;
    // With 12 and 1.5 this appends 12 right-aligned in 8 columns, "and ", then 1.5000
    // right-aligned in 16.
    case 3: line += runtime::Format_Text("(i8,a,f16.4)", {static_cast<int>(ivalue), "and ", rvalue}); break;
    default: break;
  }
  runtime::Write_Record(Message_Unit, line);
}

void Editor_Clear_String(runtime::Text_Ref s) { s.blank(); }

}  // namespace qv::editor_model
