#include "refinement/run_services/run_messages.h"

#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "refinement/run_services/sinks.h"

namespace qv::run_services {

namespace {
constexpr int Text_Window = 6;
constexpr std::string_view Line_End = "\r\n";

// The '=' rule of both writers: a text whose first or second character is
// '=' carries its own marker. A one-character text is tested at its first.
bool marked(std::string_view t) { return (!t.empty() && t[0] == '=') || (t.size() > 1 && t[1] == '='); }

void to_window(std::string_view line) {
  std::string out(line);
  out += Line_End;
  Sink_Append_Text(out);
}

// The text window's form of a message line: a blank text gives an empty line,
// '=' texts stand as they are, any other gets " => " in front of the text
// without its leading blanks.
std::string window_form(std::string_view t) {
  if (t.empty()) return {};
  if (marked(t)) return std::string(t);
  return std::string(" => ").append(t.substr(t.find_first_not_of(' ')));
}

// The reason of the next stop box, in the window's form.
std::vector<std::string> stop_reasons;

// The line to its destination: the window with its line end, or a record of
// the message unit. A failed write to a file unit is the run time's concern.
void put_line(std::string_view line) {
  if (Message_Unit == Text_Window) {
    to_window(line);
  } else {
    runtime::Write_Record(Message_Unit, line);
  }
}
}  // namespace

void Write_Message(std::string_view text) {
  const std::string_view t = runtime::Trim_Right(text);
  if (Message_Unit != Text_Window) {
    if (t.empty()) {
      put_line("  ");
    } else if (marked(t)) {
      put_line(t);
    } else {
      put_line(std::string(" => ").append(t));
    }
    return;
  }
  put_line(window_form(t));
}

void Write_Stop_Reason(std::string_view text) {
  Write_Message(text);
  stop_reasons.push_back(window_form(runtime::Trim_Right(text)));
}

void Write_Message_Int(std::string_view text, int number, float value, int kind) {
  std::string line = marked(text) ? "   " : " =>";
  line += runtime::Trim_Right(text);
  switch (kind) {
    case 1: line += runtime::Format_Text("(i8)", {number}); break;
    case 2: line += runtime::Format_Text("(g14.6)", {value}); break;
    case 3: line += runtime::Format_Text("(i8,a,g14.6)", {number, "and ", value}); break;
    default: break;
  }
  put_line(runtime::Trim_Right(line));
}

void Flush_Messages() {
  if (Message_Unit != Text_Window && runtime::Unit_Is_Open(Message_Unit)) runtime::Flush_Unit(Message_Unit);
  runtime::Flush_Unit(Text_Window);
}

void Append_Text_Line(std::string_view text) { to_window(runtime::Trim_Right(text)); }

void Clear_String(runtime::Text_Ref text, int) { text.blank(); }

void Stop_Warning_Box(std::string_view text, int stop) {
  std::vector<std::string> reasons;
  reasons.swap(stop_reasons);
  for (const std::string& line : reasons) Sink_Stop_Reason(line);
  Sink_Show_Box(Box_Kind::Stop_Warning, "Stop/Warning Box", runtime::Trim_Right(text));
  if (stop != 0) runtime::Program_Stop(1);
}

void Stop_Missing_Stage(std::string_view entry) {
  Stop_Warning_Box(" => Program fault: the stage " + std::string(entry) + " was not installed before the run", 1);
}

void Error_Message_Box(std::string_view text, std::optional<std::string_view> title) {
  std::string_view shown = "Error Message";
  if (title) {
    shown = runtime::Trim_Right(*title);
    if (shown.size() > 80) shown = shown.substr(0, 80);
  }
  Sink_Show_Box(Box_Kind::Error_Message, shown, runtime::Trim_Right(text));
}

}  // namespace qv::run_services
