// Program stop: flush and close every unit, then end the process.
// Uses: units.h.
#pragma once
#include <functional>
#include <string_view>

namespace qv::runtime {

// Writes `message` (when not empty) to standard error as its own line, flushes
// and closes every unit (each file keeps every record written), then calls the
// exit handler with `status`. The default handler is std::exit. Should an
// injected handler return, the process ends with std::_Exit(status).
[[noreturn]] void Program_Stop(int status = 0, std::string_view message = {});

// Tests install a handler that records the status and throws, so that the
// stop path can be checked without ending the test program. An empty
// function puts the default back.
void Set_Exit_Handler(std::function<void(int status)> handler);

}  // namespace runtime
