// The script steps of the controls, grids, windows and timers: their names,
// their reader and their printer, beside the steps of script.cpp. Internal
// to the session.
// Uses: script.h, text_words.h.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/guikit_session/script.h"
#include "platform/guikit/text_words.h"

namespace qv::guikit_session {

const char* control_step_name(Step_Kind k);  // "?" for a kind of script.cpp
bool control_step_kind(std::string_view name, Step_Kind& k);
// Reads the words after the step's name (t[0]) into `s`; false with `why`.
bool read_control_step(const std::vector<guikit::Token>& t, Step& s, std::string& why);
std::string control_step_text(const Step& s);

}  // namespace guikit_session
