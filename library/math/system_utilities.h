// Two system services: whether a directory exists, and the suite's date and
// time stamp on an output unit or in a text.
// Uses: the run time's clock, edit formats, units and fixed-length text.
#pragma once
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::math {

// True when a directory of that name exists. Trailing blanks are ignored and
// a trailing separator, "/" or "\", is accepted; a name that exists only with
// its "\" read as "/" (a Windows-style setting) counts too. A blank name is
// false without asking the file system. No error is reported.
bool Directory_Present(std::string_view name);

// The stamp from the clock (runtime::Set_Clock_Source makes it testable):
// on a unit, an empty line and then " => Date: dd/mm/yyyy  Time: hh:mm:ss.sss";
// in a text, "#   Date: dd/mm/yyyy  Time: hh:mm:ss.sss" (40 characters) cut
// to the text's length or padded with blanks. Without either argument the
// clock is only read. Write failures are not reported.
void Write_Time_Stamp();
void Write_Time_Stamp(int unit);
void Write_Time_Stamp(runtime::Text_Ref text);
void Write_Time_Stamp(int unit, runtime::Text_Ref text);

}  // namespace math
