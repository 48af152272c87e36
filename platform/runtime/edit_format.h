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
// (at most 9999), so no format can make the layer allocate without limit.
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

namespace runtime {

struct Format_Program;  // the parsed descriptor list, private to the layer

struct Edit_Format {
  std::shared_ptr<const Format_Program> program;
  bool valid() const { return program != nullptr; }
};

// Parses "(i4,2f8.3)" (the outer parentheses are required). Returns Io_Ok or
// Io_Bad_Format, with `column` the 1-based position of the offending
// character; `fmt` is left as it was on failure.
int Parse_Edit_Format(std::string_view text, Edit_Format& fmt, int* column = nullptr);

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
// capacity (Fixed_Text, Text_Ref); a std::string receives the field as read.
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
// Io_Bad_Format or Io_Format_Item_Mismatch (nothing is appended then).
int Format_Records(const Edit_Format& fmt, std::span<const Out_Item> items,
                   std::vector<std::string>& records);
int Format_Records(std::string_view fmt, std::span<const Out_Item> items,
                   std::vector<std::string>& records);

// The first record of the output, for the many one-line writes:
// Format_Text("(F10.7)", {3.14159f}) == " 3.1415901". Gives "" on a bad format.
std::string Format_Text(std::string_view fmt, std::initializer_list<Out_Item> items);
std::string Format_Text(const Edit_Format& fmt, std::span<const Out_Item> items);

// Internal write into a fixed-length variable: one record, blank-padded; a
// record longer than the variable gives Io_Record_Overflow and leaves the
// first capacity() characters written.
int Write_Internal(Text_Ref dest, std::string_view fmt, std::initializer_list<Out_Item> items);

// ---- Reading --------------------------------------------------------------

// Formatted read. Blanks in numeric fields are ignored (BN) unless the format
// says BZ; a blank field reads as 0; an explicit decimal point overrides d;
// E, D or a bare sign introduces the exponent; short records are padded with
// blanks. Returns Io_Ok, Io_End_Of_File, Io_Bad_Integer, Io_Bad_Real,
// Io_Bad_Logical, Io_Bad_Format or Io_Format_Item_Mismatch. Items before the
// failing one keep their new values.
int Format_Read(const Edit_Format& fmt, const Record_Source& source, std::span<const In_Item> items);
// Internal read from one text (one record per line).
int Read_Internal(std::string_view text, std::string_view fmt, std::initializer_list<In_Item> items);
int Read_Internal(std::string_view text, const Edit_Format& fmt, std::span<const In_Item> items);

// List-directed read: items separated by blanks or commas, r*v repeats, null
// items (",," or r*) leave their variable unchanged, '/' ends the list, texts
// quoted or bare, logicals as T/F/.TRUE./.FALSE., continuation over records.
int List_Read(const Record_Source& source, std::span<const In_Item> items);
int List_Read_Text(std::string_view text, std::initializer_list<In_Item> items);

// ---- List-directed output ---------------------------------------------------

// One value in gfortran's list-directed layout, including its leading blank:
// List_Directed_Text(1.5f) == "   1.50000000    ".
std::string List_Directed_Text(int v);
std::string List_Directed_Text(float v);
std::string List_Directed_Text(double v);
std::string List_Directed_Text(bool v);
std::string List_Directed_Text(std::string_view v);

// ---- Units ----------------------------------------------------------------

int Write_Formatted(int unit, std::string_view fmt, std::initializer_list<Out_Item> items);
int Write_Formatted(int unit, const Edit_Format& fmt, std::span<const Out_Item> items);
int Read_Formatted(int unit, std::string_view fmt, std::initializer_list<In_Item> items);
int Read_Formatted(int unit, const Edit_Format& fmt, std::span<const In_Item> items);
int Read_List(int unit, std::span<const In_Item> items);
int Read_List(int unit, std::initializer_list<In_Item> items);
// gfortran's list-directed write of the items as one record ("print *, ...").
int Write_List(int unit, std::span<const Out_Item> items);

}  // namespace runtime
