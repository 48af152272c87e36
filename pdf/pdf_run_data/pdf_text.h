// The PDF program's text helpers: blanks, case changes outside quotes,
// deleting and inserting substrings, splitting at delimiters with backslash
// escapes, bracket matching, comment-free data lines, and the number readers
// and writers with their status codes.
// Uses: the run time's units and edit formats.
//
// Texts are fixed-length: a std::string whose size is its length, padded
// with blanks; helpers "in place" keep that length. A blank is code 32, a
// tab code 9, control characters the other codes below 33.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv::pdf_run_data {

// Status of a number text with an exponent letter and no digit after it.
constexpr int Number_Bad_Exponent = 3;
// Status of a value outside the range of the result type.
constexpr int Number_Out_Of_Range = 15;

void Pdf_Compact_Blanks(std::string& text);
void Pdf_Remove_Blanks(std::string& text);
void Pdf_Keep_Letters(std::string& text);
// Items at any character of `delimiters`; a blank delimiter followed by
// another delimiter counts as one. Items keep no escapes; `items` is resized.
void Pdf_Split_Items(std::string_view text, std::string_view delimiters, std::vector<std::string>& items,
                     int& count);
// The first word off `text` (escapes kept) and, when asked, the delimiter
// that ended it (a blank when the text ran out).
void Pdf_Cut_Word(std::string& text, std::string_view delimiters, std::string& word, char* separator = nullptr);
void Pdf_Remove_Escapes(std::string& text);
// The trimmed text with the case changed outside quoted parts.
std::string Pdf_Upper_Case(std::string_view text);
std::string Pdf_Lower_Case(std::string_view text);
void Pdf_Delete_First(std::string& text, std::string_view substring);
// A blank substring removes nothing.
void Pdf_Delete_All(std::string& text, std::string_view substring);
void Pdf_Shift_Text(std::string& text, int n);
void Pdf_Insert_Text(std::string& text, std::string_view insertion, int position);
bool Pdf_Is_Letter(char c);
bool Pdf_Is_Digit(char c);
// Position (1-based) of the partner of the bracket at `position`; match is
// left alone, with a message on standard output, when there is none.
void Pdf_Match_Delimiter(std::string_view text, int position, int& match);
// The next line of the unit that is not blank once "!" comments are gone,
// left-adjusted; status 0, or the read status at an error or the end.
void Pdf_Read_Data_Line(int unit, std::string& line, int& status);
void Pdf_Strip_Zeros(std::string& text);

// Free-format reads of one number; value unchanged unless status is 0.
void Pdf_Read_Double(std::string_view text, double& value, int& status);
void Pdf_Read_Real(std::string_view text, float& value, int& status);
void Pdf_Read_Long(std::string_view text, std::int64_t& value, int& status);
void Pdf_Read_Int(std::string_view text, int& value, int& status);

// The value written with the edit "(" + edit + ")" into `text` (its size is
// its length), left-adjusted. Returns the run time's I/O status: an edit
// that the layer refuses gives its status and leaves `text` as it was.
int Pdf_Format_Double(double value, std::string& text, std::string_view edit);
int Pdf_Format_Real(float value, std::string& text, std::string_view edit);
int Pdf_Format_Int(int value, std::string& text, std::string_view edit);
int Pdf_Format_Long(std::int64_t value, std::string& text, std::string_view edit);
// One line " name = value" on the unit, the value made as above in 32
// characters with its trailing zeros stripped.
int Pdf_Write_Named_Double(int unit, std::string_view name, double value, std::string_view edit);
int Pdf_Write_Named_Real(int unit, std::string_view name, float value, std::string_view edit);
int Pdf_Write_Named_Int(int unit, std::string_view name, int value, std::string_view edit);
int Pdf_Write_Named_Long(int unit, std::string_view name, std::int64_t value, std::string_view edit);

}  // namespace qv::pdf_run_data
