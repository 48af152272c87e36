// The error state of the refinement-code module, and the number of the
// instruction line whose item failed.
// Uses: the shared error state.
//
// Every routine of the module that can fail resets the state at its start
// (the restraint setters excepted) and on failure sets the flag and the
// message: the routine's literal text followed at once by the offending
// word, piece or line without its trailing blanks (and, for a few messages,
// a closing text), cut to 150 characters. The routine then returns at once,
// leaving in place what it had already changed; the caller tests the flag.
#pragma once
#include <string_view>

#include "library/core/module_error_state.h"

namespace qv::refinement_codes {

inline thread_local lib::Module_Error_State Refcodes_Error_State;

// The line of the caller's text (numbered as in its File_Lines_Type) whose
// instruction set Refcodes_Error_State during Read_Atom_Code_Lines; 0 when
// the state is clear or was set by a routine called on its own. Lets the
// calling programs name the file and the line beside the message.
inline thread_local int Refcodes_Error_Line = 0;

// Flag false, message blank, Refcodes_Error_Line 0.
void Reset_Refcodes_Error();

// Sets the flag and the message what + trimmed(text) + tail (cut to 150).
void set_refcodes_error(std::string_view what, std::string_view text = {}, std::string_view tail = {});

// Counts the messages set on this thread, so that a reader can tell whether
// a routine that does not reset the state (the restraint setters) failed.
int refcodes_error_serial();

}  // namespace qv::refinement_codes
