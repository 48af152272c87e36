// What every fuzz target shares: the input as text, its first line apart, and
// the check of an invariant.
// Uses: nothing beyond the standard library.
//
// A failed check writes the invariant to standard error and aborts, so that
// libFuzzer (or the replay driver) stops on the input and saves it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string_view>

namespace fuzz {

// The bytes as text, NULs and all.
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The text before the first '\n' and the text after it ("" without one).
struct Split_Text {
  std::string_view first;
  std::string_view rest;
};
inline Split_Text split_first_line(std::string_view text) {
  const std::size_t k = text.find('\n');
  if (k == std::string_view::npos) return {text, {}};
  return {text.substr(0, k), text.substr(k + 1)};
}

inline void require(bool ok, std::string_view invariant) {
  if (ok) return;
  std::cerr << "fuzz check failed: " << invariant << "\n";
  std::abort();
}

}  // namespace fuzz
