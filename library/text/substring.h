// Substrings and file names: counting, cutting at and replacing substrings,
// and the folder and extension of a file name.
// Uses: the run time's fixed-length text.
//
// Texts are fixed-length and blank-padded; results written into a Text_Ref
// are cut to its capacity or blank-padded to it. None of these routines
// touches Text_Error_State.
#pragma once
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::text {

// Non-overlapping occurrences of the trimmed substring in the trimmed text,
// counted from the left: 'aaaa' holds 'aa' twice, 'ababa' holds 'aba' once.
// A blank substring gives 0.
int Count_Occurrences(std::string_view text, std::string_view substring);

// The text before the last occurrence of the trimmed substring, blank-padded
// to the trimmed length of the text; the trimmed text itself when there is
// none: ('data.dat.bak', '.') gives 'data.dat'.
std::string Cut_At_Last_Occurrence(std::string_view text, std::string_view substring);

// What follows the last occurrence of the trimmed separator; the whole text
// when there is none: ('C:\work\run1.pcr', '\') gives 'run1.pcr'. A separator
// of several characters is skipped whole.
void Take_After_Last_Occurrence(std::string_view text, std::string_view separator, runtime::Text_Ref result);

// The path before its last separator, "\" or "/"; the whole path when it has
// none: 'C:\work\run1.pcr' gives 'C:\work', '/data/run1.pcr' gives '/data'.
void Get_Folder_Of_Path(std::string_view path, runtime::Text_Ref result);

// From the last "." of the name on, with the dot or without it; blank when
// the name has no dot: 'run1.pcr' gives '.pcr' (or 'pcr'), 'a.b.c' gives '.c'.
void Get_Name_Extension(std::string_view name, runtime::Text_Ref result, bool with_dot = true);

// Every occurrence of `old_text` in `text` replaced by `new_text` (both as
// given, trailing blanks included), the result cut to the text's capacity.
// When the new text does not hold the old one, each pass replaces the first
// occurrence of the current text, so that occurrences made by a replacement
// are replaced too ('aabb', 'ab' -> '' gives ''). When it does, the
// occurrences of the trimmed old text in the trimmed text are replaced once,
// from left to right ('a b', 'b' -> 'bb' gives 'a bb'). `warning` is blanked;
// it is set only when the passes do not come to an end (a text that a
// replacement keeps remaking), which stops them:
// " => Warning! ... replacements stopped: the text keeps changing".
void Replace_All_Occurrences(runtime::Text_Ref text, std::string_view old_text, std::string_view new_text,
                             runtime::Text_Ref warning);

}  // namespace text
