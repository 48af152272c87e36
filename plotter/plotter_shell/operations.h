// The operations of the plotter's neighbouring parts that the shell's
// commands reach through one table: the program installs the real ones
// (Install_Plotter_Operations), a test installs recorders in their place.
// The other parts' routines that the shell's tests drive for real (the file
// writers, the x-space conversions, most dialogs of the pattern operations,
// the windows' handlers) are called directly.
// Uses: the plotter's profile records.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "plotter/plot_state/profile_list.h"

namespace qv::plotter_shell {

using Plain_Operation = std::function<void()>;
// Sets the error flag (false on success) and the message ("Cancelled" when
// the user left the dialog).
using Reported_Operation = std::function<void(bool& error, std::string& message)>;
using Selection_Operation =
    std::function<void(bool& selection, std::vector<int>& selected, bool& error, std::string& message)>;

struct Plotter_Operations {};

// The table the shell calls; empty until installed.
inline Plotter_Operations Operations;
inline bool Operations_Installed = false;

// The real operations of the neighbouring parts.
Plotter_Operations Real_Operations();
// Installs a table (the real one by default).
void Install_Plotter_Operations(const Plotter_Operations& table = Real_Operations());

}  // namespace qv::plotter_shell
