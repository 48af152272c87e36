// Fixed-length, blank-padded text, as the file formats and the library's
// messages define it: a capacity fixed when the text is made, contents cut or
// padded with blanks on assignment, comparisons that ignore trailing blanks.
// Uses: nothing beyond the standard library.
//
// Fixed_Text<N> owns N characters. Text_Ref is a non-owning view of someone
// else's fixed-length text: a routine that must "cut to the length of the
// result argument" takes a Text_Ref and learns the capacity from it.
// Any byte may be stored, NUL included; only the blank (code 32) pads.
#pragma once
#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

namespace qv::runtime {

// Position of the last non-blank character (0 for an all-blank text).
inline int Trimmed_Length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return static_cast<int>(n);
}

inline std::string_view Trim_Right(std::string_view s) {
  return s.substr(0, static_cast<std::size_t>(Trimmed_Length(s)));
}

// Equality with the shorter text padded with blanks: "ab" == "ab  ".
inline bool Text_Equal(std::string_view a, std::string_view b) {
  return Trim_Right(a) == Trim_Right(b);
}

// Ordering with blank padding, byte by byte as unsigned characters.
inline int Text_Compare(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char ca = i < a.size() ? static_cast<unsigned char>(a[i]) : ' ';
    const unsigned char cb = i < b.size() ? static_cast<unsigned char>(b[i]) : ' ';
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

// Leading blanks moved to the end, length kept.
inline std::string Adjust_Left(std::string_view s) {
  std::size_t k = 0;
  while (k < s.size() && s[k] == ' ') ++k;
  std::string out(s.substr(k));
  out.append(k, ' ');
  return out;
}

class Text_Ref {
 public:
  Text_Ref(char* data, int capacity) : p_(data), n_(capacity) { assert(capacity >= 0); }
  // A std::string used as a fixed-length variable: its current size is the capacity.
  explicit Text_Ref(std::string& s) : p_(s.data()), n_(static_cast<int>(s.size())) {}

  int capacity() const { return n_; }
  char* data() const { return p_; }
  std::string_view view() const { return {p_, static_cast<std::size_t>(n_)}; }
  std::string_view trimmed() const { return Trim_Right(view()); }
  int trimmed_length() const { return Trimmed_Length(view()); }

  // Cut at the capacity, or blank-padded up to it.
  void assign(std::string_view s) const {
    const std::size_t n = std::min(s.size(), static_cast<std::size_t>(n_));
    std::copy_n(s.data(), n, p_);
    std::fill(p_ + n, p_ + n_, ' ');
  }
  void blank() const { std::fill(p_, p_ + n_, ' '); }

  // 1-based character access, as the file layouts count columns.
  char& operator()(int i) const {
    assert(i >= 1 && i <= n_);
    return p_[i - 1];
  }

 private:
  char* p_;
  int n_;
};

template <int N>
class Fixed_Text {
  static_assert(N > 0);

 public:
  Fixed_Text() { buf_.fill(' '); }
  Fixed_Text(std::string_view s) { assign(s); }  // NOLINT: texts convert freely
  Fixed_Text(const char* s) : Fixed_Text(std::string_view(s)) {}
  Fixed_Text(const std::string& s) : Fixed_Text(std::string_view(s)) {}

  static constexpr int capacity() { return N; }
  char* data() { return buf_.data(); }
  const char* data() const { return buf_.data(); }
  std::string_view view() const { return {buf_.data(), static_cast<std::size_t>(N)}; }
  std::string_view trimmed() const { return Trim_Right(view()); }
  int trimmed_length() const { return Trimmed_Length(view()); }
  std::string str() const { return std::string(view()); }
  bool is_blank() const { return trimmed_length() == 0; }

  void assign(std::string_view s) { ref().assign(s); }
  void blank() { buf_.fill(' '); }
  void fill(char c) { buf_.fill(c); }
  Fixed_Text& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  Fixed_Text& operator=(const char* s) { return *this = std::string_view(s); }
  Fixed_Text& operator=(const std::string& s) { return *this = std::string_view(s); }

  Text_Ref ref() { return Text_Ref(buf_.data(), N); }
  operator Text_Ref() { return ref(); }  // NOLINT
  operator std::string_view() const { return view(); }  // NOLINT

  char& operator()(int i) {
    assert(i >= 1 && i <= N);
    return buf_[static_cast<std::size_t>(i - 1)];
  }
  char operator()(int i) const {
    assert(i >= 1 && i <= N);
    return buf_[static_cast<std::size_t>(i - 1)];
  }

  friend bool operator==(const Fixed_Text& a, std::string_view b) { return Text_Equal(a.view(), b); }
  template <int M>
  friend bool operator==(const Fixed_Text& a, const Fixed_Text<M>& b) {
    return Text_Equal(a.view(), b.view());
  }

 private:
  std::array<char, N> buf_;
};

}  // namespace runtime
