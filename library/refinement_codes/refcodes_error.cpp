/*
 * Clears and sets the module's error state, building a message from three parts and counting it as
 * it is set.
 */
#include "library/refinement_codes/refcodes_error.h"

#include <string>

#include "platform/runtime/fixed_text.h"

namespace qv::refinement_codes {

namespace {
// Reset_Refcodes_Error leaves this count alone, so comparing it before and after a call reveals a
// new message.
thread_local int error_serial = 0;
}

void Reset_Refcodes_Error() {
  lib::Clear_Error(Refcodes_Error_State);
  Refcodes_Error_Line = 0;
}

void set_refcodes_error(std::string_view what, std::string_view text, std::string_view tail) {
  std::string message(what);
  message += runtime::Trim_Right(text);
  message += tail;
  lib::Set_Error(Refcodes_Error_State, message);
  ++error_serial;
}

int refcodes_error_serial() { return error_serial; }

}  // namespace qv::refinement_codes
