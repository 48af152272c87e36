// Fortran edit formats: the one layer through which every fixed-width text of
// the suite is written and read (listings, control files, data files).
// Uses: fixed_text.h, units.h (status codes).
//
// Output matches gfortran 12 character for character: values are written from
// their exact binary value with round-half-even on the decimal expansion, a
// field too narrow is filled with asterisks, -0.0 keeps its sign. A format is
// parsed once into an Edit_Format; the text forms below keep a small cache of
// parsed formats, so a literal format in a loop is parsed only the first time.
//
// Descriptors: Iw Iw.m Fw.d Ew.d Ew.dEe ESw.d ENw.d Gw.d Dw.d Lw A Aw nX Tc TLc
// TRc / : 'text' "text" kP SP SS S BN BZ, repeat counts, nested groups and
// reversion to the last top-level group. Widths and counts are bounded
// (at most 9999), groups nest at most 64 deep, and one statement runs a
// bounded number of steps and writes at most 64 MiB (Io_Format_Limit past
// that), so no format can make the layer hang or allocate without limit.
// I0 and F0.d give the shortest field (I0.0 of zero one blank). Gw.d chooses
// between F and E form exactly as gfortran does, its bounds rounded to the
// precision of the value; Gw.0 is E editing under the scale factor. As in
// gfortran, Iw.m with m > w is refused, and so is a scale factor followed by
// anything but a separator or an F, E, EN, ES, D or G descriptor ("2PI4").
// Not taken: Hollerith (nH), B/O/Z, Q,
// E0.d, ES0.d, EN0.d, D0.d and G0 (gfortran gives them rules of their own),
// the rounding and decimal modes, '$' and '\'.
#pragma once
#include <complex>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"

namespace qv::runtime {

struct Format_Program;  // the parsed descriptor list, private to the layer

struct Edit_Format {
  std::shared_ptr<const Format_Program> program;
  bool valid() const { return program != nullptr; }
};

// Parses "(i4,2f8.3)" (the outer parentheses are required). Returns Io_Ok or
// Io_Bad_Format, with `column` the 1-based position of the offending
// character; `fmt` is left as it was on failure.
int Parse_Edit_Format(std::string_view text, Edit_Format& fmt, int* column = nullptr);
// The parsed form of a format used over and over, to keep beside its user
// (an Edit_Format that is not valid when the text is malformed).
Edit_Format Parsed_Format(std::string_view text);

// One value to write. Converts implicitly from the types the library uses.
struct Out_Item {
  enum class Kind : std::uint8_t { Integer, Real4, Real8, Logical, Text, Complex4, Complex8 };
  Kind kind;
  std::int32_t i = 0;
  double re = 0;  // Real4 and Complex4 hold the float value exactly
  double im = 0;
  bool l = false;
  std::string_view s;

  Out_Item(int v) : kind(Kind::Integer), i(v) {}                               // NOLINT
  Out_Item(float v) : kind(Kind::Real4), re(v) {}                              // NOLINT
  Out_Item(double v) : kind(Kind::Real8), re(v) {}                             // NOLINT
  Out_Item(bool v) : kind(Kind::Logical), l(v) {}                              // NOLINT
  Out_Item(std::string_view v) : kind(Kind::Text), s(v) {}                     // NOLINT
  Out_Item(const char* v) : kind(Kind::Text), s(v) {}                          // NOLINT
  Out_Item(const std::string& v) : kind(Kind::Text), s(v) {}                   // NOLINT
  Out_Item(std::complex<float> v) : kind(Kind::Complex4), re(v.real()), im(v.imag()) {}  // NOLINT
  Out_Item(std::complex<double> v) : kind(Kind::Complex8), re(v.real()), im(v.imag()) {} // NOLINT
  template <int N>
  Out_Item(const Fixed_Text<N>& v) : kind(Kind::Text), s(v.view()) {}          // NOLINT
  Out_Item(Text_Ref v) : kind(Kind::Text), s(v.view()) {}                      // NOLINT
};

// One variable to read into. Text variables take their length from their
// capacity (Fixed_Text, Text_Ref) and follow Fortran's rules: Aw with w at
// least the length keeps the rightmost characters, a shorter w pads with
// blanks. A std::string receives the field as read: Aw gives w characters
// (blank-padded past the end of the record), A the rest of the record.
struct In_Item {
  enum class Kind : std::uint8_t { Integer, Real4, Real8, Logical, Fixed, String, Complex4 };
  Kind kind;
  void* p;
  int capacity = 0;

  In_Item(int& v) : kind(Kind::Integer), p(&v) {}                  // NOLINT
  In_Item(float& v) : kind(Kind::Real4), p(&v) {}                  // NOLINT
  In_Item(double& v) : kind(Kind::Real8), p(&v) {}                 // NOLINT
  In_Item(bool& v) : kind(Kind::Logical), p(&v) {}                 // NOLINT
  In_Item(std::string& v) : kind(Kind::String), p(&v) {}           // NOLINT
  In_Item(std::complex<float>& v) : kind(Kind::Complex4), p(&v) {} // NOLINT
  In_Item(Text_Ref v) : kind(Kind::Fixed), p(v.data()), capacity(v.capacity()) {}  // NOLINT
  template <int N>
  In_Item(Fixed_Text<N>& v) : kind(Kind::Fixed), p(v.data()), capacity(N) {}       // NOLINT
};

// Supplies the next input record; returns an I/O status (Io_End_Of_File at the end).
using Record_Source = std::function<int(std::string& record)>;

// ---- Writing --------------------------------------------------------------

// Writes the items under the format. Each '/' and each reversion starts a new
// record; the records are appended to `records`. Returns Io_Ok,
// Io_Bad_Format (also for a scale factor that does not suit Ew.d or Gw.0),
// Io_Format_Item_Mismatch (an item that does not suit its descriptor,
// or values left over with no data descriptor to revert to) or
// Io_Format_Limit; nothing is appended then. Writing stops at the first data
// descriptor (or ':') met with no items left.
int Format_Records(const Edit_Format& fmt, std::span<const Out_Item> items,
                   std::vector<std::string>& records);
int Format_Records(std::string_view fmt, std::span<const Out_Item> items,
                   std::vector<std::string>& records);

// The first record of the output, for the many one-line writes:
// Format_Text("(F10.7)", {3.14159f}) == " 3.1415901". Gives "" on any failure.
std::string Format_Text(std::string_view fmt, std::initializer_list<Out_Item> items);
std::string Format_Text(const Edit_Format& fmt, std::span<const Out_Item> items);

// Internal write into a fixed-length variable: one record, blank-padded; a
// record longer than the variable gives Io_Record_Overflow and leaves the
// first capacity() characters written. A second record (a '/' or a
// reversion) also gives Io_Record_Overflow, with the first one written. On
// any other failure `dest` is left as it was.
int Write_Internal(Text_Ref dest, std::string_view fmt, std::initializer_list<Out_Item> items);
int Write_Internal(Text_Ref dest, const Edit_Format& fmt, std::span<const Out_Item> items);

// ---- Reading --------------------------------------------------------------

// Formatted read. Blanks in numeric fields are ignored (BN) unless the format
// says BZ; a blank field reads as 0; an explicit decimal point overrides d;
// E, D or a bare sign introduces the exponent; short records are padded with
// blanks (the padding never counts as zeros, even under BZ); a comma ends a
// numeric or logical field early ('1,5' under F8.0 reads 1, and the next
// field starts after the comma). Infinity and NaN are read as gfortran
// writes them, "-NaN" with its sign bit. A sign alone ("-", " - ") is no
// integer: Io_Bad_Integer, as the standard has it and gfortran's internal
// reads give (its external reads take " - " as 0). Returns Io_Ok, Io_End_Of_File, Io_Bad_Integer (also for a
// value outside the 32-bit range), Io_Bad_Real, Io_Bad_Logical,
// Io_Bad_Format (a quoted text in an input format too), Io_Format_Limit or
// Io_Format_Item_Mismatch. Items before the failing one keep their new values.
int Format_Read(const Edit_Format& fmt, const Record_Source& source, std::span<const In_Item> items);
// Internal read from one text (one record per line).
int Read_Internal(std::string_view text, std::string_view fmt, std::initializer_list<In_Item> items);
int Read_Internal(std::string_view text, const Edit_Format& fmt, std::span<const In_Item> items);

// List-directed read: items separated by blanks or commas, r*v repeats, null
// items (",," or r*) leave their variable unchanged, '/' ends the list, texts
// quoted or bare, logicals as T/F/.TRUE./.FALSE., complex as (re,im),
// continuation over records (a quoted text may run on; the line end is not
// part of it); a record end before the first value joins a comma after it
// (an empty record, then ",5": 5, as gfortran reads it). What follows the last item on its record is skipped. Returns
// Io_Ok, Io_End_Of_File (items read so far keep their values) or
// Io_Bad_List_Item for an item that does not suit its variable ('1.5' or
// 'abc' for an integer, a zero repeat count, an integer outside 32 bits).
int List_Read(const Record_Source& source, std::span<const In_Item> items);
int List_Read_Text(std::string_view text, std::initializer_list<In_Item> items);

// ---- List-directed output ---------------------------------------------------

// One value in gfortran's list-directed layout, including its leading blank:
// List_Directed_Text(1.5f) == "   1.50000000    ". Integers take 11
// characters, single reals 16 (9 significant digits), double reals 25 (17),
// each after the blank; reals use F form from 0.1 up to 10^digits and
// exponent form outside.
std::string List_Directed_Text(int v);
std::string List_Directed_Text(float v);
std::string List_Directed_Text(double v);
std::string List_Directed_Text(bool v);
std::string List_Directed_Text(std::string_view v);

// The whole record of a list-directed write of the items: a blank in front,
// one blank between items except between two texts. Complex items are not
// taken (Io_Format_Item_Mismatch, `record` left empty).
int List_Directed_Record(std::span<const Out_Item> items, std::string& record);

// ---- Units ----------------------------------------------------------------
// The same operations on connected units (units.h). Writes go out only when
// the whole statement succeeded; reads take records with Read_Record, so a
// statement that fails leaves the unit after the records it took.

int Write_Formatted(int unit, std::string_view fmt, std::initializer_list<Out_Item> items);
int Write_Formatted(int unit, const Edit_Format& fmt, std::span<const Out_Item> items);
int Read_Formatted(int unit, std::string_view fmt, std::initializer_list<In_Item> items);
int Read_Formatted(int unit, const Edit_Format& fmt, std::span<const In_Item> items);
int Read_List(int unit, std::span<const In_Item> items);
int Read_List(int unit, std::initializer_list<In_Item> items);
// gfortran's list-directed write of the items as one record ("print *, ...").
int Write_List(int unit, std::span<const Out_Item> items);

// The same with the items written in braces: Write_Formatted(6, fmt, {i, x}).
namespace detail {
template <class T>
std::span<const T> items_of(std::initializer_list<T> items) {
  return {items.begin(), items.size()};
}
}  // namespace detail
inline int Format_Records(const Edit_Format& fmt, std::initializer_list<Out_Item> items,
                          std::vector<std::string>& records) {
  return Format_Records(fmt, detail::items_of(items), records);
}
inline int Format_Records(std::string_view fmt, std::initializer_list<Out_Item> items,
                          std::vector<std::string>& records) {
  return Format_Records(fmt, detail::items_of(items), records);
}
inline std::string Format_Text(const Edit_Format& fmt, std::initializer_list<Out_Item> items) {
  return Format_Text(fmt, detail::items_of(items));
}
inline int Write_Internal(Text_Ref dest, const Edit_Format& fmt, std::initializer_list<Out_Item> items) {
  return Write_Internal(dest, fmt, detail::items_of(items));
}
inline int Format_Read(const Edit_Format& fmt, const Record_Source& source,
                       std::initializer_list<In_Item> items) {
  return Format_Read(fmt, source, detail::items_of(items));
}
inline int Read_Internal(std::string_view text, const Edit_Format& fmt, std::initializer_list<In_Item> items) {
  return Read_Internal(text, fmt, detail::items_of(items));
}
inline int List_Read(const Record_Source& source, std::initializer_list<In_Item> items) {
  return List_Read(source, detail::items_of(items));
}
inline int List_Directed_Record(std::initializer_list<Out_Item> items, std::string& record) {
  return List_Directed_Record(detail::items_of(items), record);
}
inline int Write_Formatted(int unit, const Edit_Format& fmt, std::initializer_list<Out_Item> items) {
  return Write_Formatted(unit, fmt, detail::items_of(items));
}
inline int Read_Formatted(int unit, const Edit_Format& fmt, std::initializer_list<In_Item> items) {
  return Read_Formatted(unit, fmt, detail::items_of(items));
}
inline int Write_List(int unit, std::initializer_list<Out_Item> items) {
  return Write_List(unit, detail::items_of(items));
}

// Writes records on one unit until a write fails; `status` keeps the first
// failure, so a listing of many lines checks once at its end.
struct Record_Writer {
  int unit;
  int status = Io_Ok;
  void line(std::string_view text) { formatted("(a)", {text}); }
  void formatted(std::string_view fmt, std::initializer_list<Out_Item> items) {
    if (status == Io_Ok) status = Write_Formatted(unit, fmt, items);
  }
  void formatted(const Edit_Format& fmt, std::span<const Out_Item> items) {
    if (status == Io_Ok) status = Write_Formatted(unit, fmt, items);
  }
};

}  // namespace runtime
