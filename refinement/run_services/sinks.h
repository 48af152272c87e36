// Where the run's window output goes. The engine links no GUI kit: the program
// installs, at start, one message sink (append text to the text window; show a
// box and wait for OK) and, when it has a live plot, one plot sink. The
// windowed program installs the window sinks, the console program its own
// message sink and no plot sink, a test a recording sink.
// Uses: nothing beyond the standard library.
#pragma once
#include <functional>
#include <string_view>

namespace qv::run_services {

// The two boxes of the run: one OK button each.
enum class Box_Kind {
  Stop_Warning,   // stop icon, title "Stop/Warning Box"
  Error_Message,  // exclamation icon, title "Error Message" or the caller's
};

struct Message_Sink {
  // Appends `text` at the end of the text window's text. The text is one or
  // more whole lines, each ending in CR LF; the sink adds nothing.
  std::function<void(std::string_view text)> append_text;
  // Shows a modal box and returns once the user has pressed OK.
  std::function<void(Box_Kind kind, std::string_view title, std::string_view text)> show_box;
  // Called with each line of the reason of a stop (Write_Stop_Reason) just
  // before its box, after the line has gone to the text: for a program whose
  // boxes are shown apart from the text (the console's standard error), so
  // that the box comes with its reason.
  std::function<void(std::string_view line)> stop_reason = {};
};

struct Plot_Sink {
  // Brings the live plot up to date; n is the caller's count (the cycle
  // number of the least-squares cycles), and n > 0 asks for a drawing.
  std::function<void(int n)> update_plot;
};

// Installs a sink; an empty member falls back to the default for that member.
// Without a message sink, window text goes to standard output (each line
// without its CR LF), boxes to standard error as "title: text", answered at
// once, and the lines of a stop's reason to standard error before its box;
// a sink that shows boxes but has no stop reason drops them (they are in
// its text). Without a plot sink Update_Plot does nothing.
void Set_Message_Sink(Message_Sink sink);
void Set_Plot_Sink(Plot_Sink sink);

// Used by the message routines of this folder.
void Sink_Append_Text(std::string_view text);
void Sink_Show_Box(Box_Kind kind, std::string_view title, std::string_view text);
void Sink_Stop_Reason(std::string_view line);

// Called by every engine after a cycle (or a count of its own).
void Update_Plot(int n);

}  // namespace qv::run_services
