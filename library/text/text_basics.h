// Text basics: case conversion, blanks, sets of texts, free units, words and
// the numbers of a line, with the text module's error state.
// Uses: the shared error state, array views, and the run time's fixed-length text,
// unit registry and edit formats.
//
// Texts are fixed-length and blank-padded: a blank is the space (code 32)
// alone, so a tab is an ordinary character everywhere in this file, and the
// trimmed length is the position of the last non-blank character.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "library/core/module_error_state.h"
#include "library/core/views.h"
#include "platform/runtime/fixed_text.h"

namespace qv::text {

inline thread_local lib::Module_Error_State Text_Error_State;
void Reset_Text_Error();

// A caller-owned array of fixed-length texts (the word lists of the readers):
// size() elements of length() characters each, back to back. Element i
// (1-based) is a Text_Ref, so whatever is stored in it is cut or blank-padded
// to the element length. C is char, or const char for arrays only read.
// Views never allocate and never own.
template <class C>
class Text_Array_View {
  static_assert(std::is_same_v<std::remove_const_t<C>, char>);
  static constexpr bool is_const = std::is_const_v<C>;
  using Element = std::conditional_t<is_const, std::string_view, runtime::Text_Ref>;

 public:
  Text_Array_View(C* data, int size, int length) : p_(data), n_(size), len_(length) {
    assert(size >= 0 && length >= 0);
  }
  template <int N, std::size_t M>
  Text_Array_View(runtime::Fixed_Text<N> (&a)[M])  // NOLINT: arrays convert freely
    requires(!is_const)
      : Text_Array_View(bytes_of(a), static_cast<int>(M), N) {}
  template <int N, std::size_t M>
  Text_Array_View(const runtime::Fixed_Text<N> (&a)[M])  // NOLINT
    requires(is_const)
      : Text_Array_View(bytes_of(a), static_cast<int>(M), N) {}
  template <int N, std::size_t M>
  Text_Array_View(std::array<runtime::Fixed_Text<N>, M>& a)  // NOLINT
    requires(!is_const)
      : Text_Array_View(bytes_of(a.data()), static_cast<int>(M), N) {}
  template <int N, std::size_t M>
  Text_Array_View(const std::array<runtime::Fixed_Text<N>, M>& a)  // NOLINT
    requires(is_const)
      : Text_Array_View(bytes_of(a.data()), static_cast<int>(M), N) {}
  template <int N>
  Text_Array_View(std::vector<runtime::Fixed_Text<N>>& v)  // NOLINT
    requires(!is_const)
      : Text_Array_View(bytes_of(v.data()), static_cast<int>(v.size()), N) {}
  template <int N>
  Text_Array_View(const std::vector<runtime::Fixed_Text<N>>& v)  // NOLINT
    requires(is_const)
      : Text_Array_View(bytes_of(v.data()), static_cast<int>(v.size()), N) {}
  // An array of char converts to an array of const char.
  Text_Array_View(const Text_Array_View<char>& o)  // NOLINT
    requires(is_const)
      : p_(o.data()), n_(o.size()), len_(o.length()) {}

  int size() const { return n_; }
  int length() const { return len_; }
  C* data() const { return p_; }

  Element operator()(int i) const {
    assert(i >= 1 && i <= n_);
    C* e = p_ + static_cast<std::ptrdiff_t>(i - 1) * len_;
    if constexpr (is_const)
      return std::string_view(e, static_cast<std::size_t>(len_));
    else
      return runtime::Text_Ref(e, len_);
  }

 private:
  // Fixed_Text<N> is exactly its N characters, so an array of them is one
  // run of characters.
  template <class T>
  static C* bytes_of(T* a) {
    static_assert(sizeof(T) == static_cast<std::size_t>(std::remove_const_t<T>::capacity()));
    return reinterpret_cast<C*>(a);
  }

  C* p_;
  int n_;
  int len_;
};

using Text_Array = Text_Array_View<char>;
using Const_Text_Array = Text_Array_View<const char>;

// Only the 26 ASCII letters change; every other byte is copied as it is.
std::string Upper_Case(std::string_view s);
std::string Lower_Case(std::string_view s);
void Upper_Case_In_Place(std::string& s);
void Lower_Case_In_Place(std::string& s);
void Upper_Case_In_Place(runtime::Text_Ref s);
void Lower_Case_In_Place(runtime::Text_Ref s);

// The non-blank characters of `s` packed to the front, in order; the result
// is as long as the trimmed length of `s`: "  a b  c   " gives "abc     ".
std::string Remove_Blanks(std::string_view s);
// The same characters without the padding: "  a b  c   " gives "abc".
std::string without_blanks(std::string_view s);

// True when the first n1 elements of `a` and the first n2 of `b` are the same
// set of texts (order and repeats ignored, trailing blanks ignored). False when
// the counts or the element lengths differ; true for two counts of 0 or less.
// A count larger than its array reads only the array's own elements.
bool Equal_Text_Sets(Const_Text_Array a, int n1, Const_Text_Array b, int n2);

// The lowest unit in 1..499 not connected to a file, or -1 when all are.
void Get_Free_Unit(int& unit);

// Takes the first blank-delimited word off `line` (whose capacity is its
// declared length): the line is left-adjusted and loses the word and the
// blanks after it. `word` receives the word cut or blank-padded to its own
// capacity; `word_length` the word's full length; `rest_length` the trimmed
// length of what stays on the line. An all-blank line gives a blank word and
// both lengths 0. Absent outputs are simply not written.
void Cut_First_Word(runtime::Text_Ref line, int* rest_length = nullptr,
                    std::optional<runtime::Text_Ref> word = std::nullopt, int* word_length = nullptr);
// The same for a std::string used as a fixed-length variable (its size is its
// declared length and does not change).
void Cut_First_Word(std::string& line, int* rest_length = nullptr,
                    std::optional<runtime::Text_Ref> word = std::nullopt, int* word_length = nullptr);

// Splits `line` into blank-delimited words; a word that begins with a double
// quote runs to the next double quote and is stored without the quotes, inner
// blanks kept (a b "c d" e -> 'a', 'b', 'c d', 'e'); "" stores a blank word.
// Words are stored from element 1 on; `count` is the number stored.
// On failure sets Text_Error_State (cleared on entry) and keeps the words found
// so far: "Non balanced quotes!" for an opening quote without its closing one,
// "Dimension of DIRE exceeded" when the line has more words than `words` holds
// (count is then words.size()).
void Split_Into_Words(std::string_view line, Text_Array words, int& count);

// Reads every blank-delimited number of `line` into values(1..count), single
// precision, nearest to the decimal text, and ivalues(1..count), the signed
// digits before the decimal point ('-12.7E3' gives -12700.0 and -12; the
// integer saturates at the int range). A word may hold digits, '.', '-', and
// 'E' or 'e' with an optional sign after it; a leading '+' is not a number.
// Both arrays are zeroed on entry; the capacity is the smaller of their sizes.
// On failure sets Text_Error_State (cleared on entry) and keeps the numbers
// read so far:
//   "The variable cannot be computed as a number in GETNUM": a word holds
//     another character ('1,2', 'x');
//   "Limits of digit variable exceeded in GETNUM": a sign inside the mantissa
//     ('1--2'), a non-digit in the exponent, or a value beyond the single-
//     precision range ('1E39');
//   "Too many numbers in GETNUM: the arrays hold <n>": one more number than
//     the arrays hold (count is then n).
void GETNUM(std::string_view line, lib::Vector_View<float> values, lib::Vector_View<int> ivalues,
            int& count);

}  // namespace text
