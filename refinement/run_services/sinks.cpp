#include "refinement/run_services/sinks.h"

#include <cstdio>
#include <string>

#include "platform/runtime/units.h"

namespace qv::run_services {

namespace {
Message_Sink& message_sink() {
  static Message_Sink s;
  return s;
}
Plot_Sink& plot_sink() {
  static Plot_Sink s;
  return s;
}

// Standard output, one record per line, through unit 6 so that it stays in
// order with whatever else the program writes there.
void default_append(std::string_view text) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    runtime::Write_Record(6, line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

void default_box(Box_Kind, std::string_view title, std::string_view text) {
  runtime::Flush_Unit(6);
  std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
               static_cast<int>(text.size()), text.data());
  std::fflush(stderr);
}

void default_reason(std::string_view line) {
  runtime::Flush_Unit(6);
  std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(stderr);
}
}  // namespace

void Set_Message_Sink(Message_Sink sink) { message_sink() = std::move(sink); }
void Set_Plot_Sink(Plot_Sink sink) { plot_sink() = std::move(sink); }

void Sink_Append_Text(std::string_view text) {
  if (message_sink().append_text) {
    message_sink().append_text(text);
  } else {
    default_append(text);
  }
}

void Sink_Show_Box(Box_Kind kind, std::string_view title, std::string_view text) {
  if (message_sink().show_box) {
    message_sink().show_box(kind, title, text);
  } else {
    default_box(kind, title, text);
  }
}

void Sink_Stop_Reason(std::string_view line) {
  // The reason goes where the box goes: with the default box to standard
  // error; a sink that shows its boxes itself has the reason in its text.
  if (message_sink().stop_reason) {
    message_sink().stop_reason(line);
  } else if (!message_sink().show_box) {
    default_reason(line);
  }
}

void Update_Plot(int n) {
  if (plot_sink().update_plot) plot_sink().update_plot(n);
}

}  // namespace qv::run_services
