// The constant rows behind the Wyckoff table: the generated source rows and
// their blank-padded images, which Fill_Wyckoff_Table copies.
// Uses: the table's dimensions.
//
// The images are made at compile time, and a row that breaks the record's
// invariants (key or text too long, count not equal to the number of texts,
// a blank text among the filled ones) stops the compilation.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "library/spacegroups/wyckoff_table.h"

namespace qv::sg_tables::wyckoff_data {

// One row as the generator writes it: texts without padding; the slots after
// the listed texts are null. (Plain pointers, not string_view: g++ 12 cannot
// evaluate the value-initialised trailing string_views of such an aggregate
// in a constant expression.)
struct Row_Source {
  const char* key;
  int count;
  std::array<const char*, Max_Orbits> texts;
};

// One row as stored: exactly the bytes of a Wyckoff_Set_Type record.
struct Row_Image {
  std::array<char, Wyckoff_Key_Length> key;
  std::int32_t count;
  std::array<std::array<char, Orbit_Text_Length>, Max_Orbits> texts;
};

using Row_Images = std::array<Row_Image, Num_Wyckoff_Sets>;

// Not constexpr: reached only for a bad row, it makes the constant
// evaluation, and so the build, fail.
inline void bad_wyckoff_row() {}

template <std::size_t N>
consteval std::array<char, N> pad(std::string_view s) {
  if (s.size() > N) bad_wyckoff_row();
  std::array<char, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = i < s.size() ? s[i] : ' ';
  return out;
}

consteval std::string_view text_of(const char* s) {
  return s == nullptr ? std::string_view() : std::string_view(s);
}

consteval Row_Image make_image(const Row_Source& src) {
  const std::string_view key = text_of(src.key);
  if (key.empty() || key.front() == ' ' || key.back() == ' ') bad_wyckoff_row();
  if (src.count < 0 || src.count > Max_Orbits) bad_wyckoff_row();
  Row_Image img{};
  img.key = pad<Wyckoff_Key_Length>(key);
  img.count = src.count;
  for (int k = 0; k < Max_Orbits; ++k) {
    const std::string_view t = text_of(src.texts[static_cast<std::size_t>(k)]);
    if ((k < src.count) == t.empty()) bad_wyckoff_row();
    for (char c : t)
      if (c == ' ') bad_wyckoff_row();
    img.texts[static_cast<std::size_t>(k)] = pad<Orbit_Text_Length>(t);
  }
  return img;
}

template <std::size_t N>
consteval Row_Images make_images(const Row_Source (&rows)[N]) {
  static_assert(N == Num_Wyckoff_Sets);
  Row_Images out{};
  for (std::size_t k = 0; k < N; ++k) out[k] = make_image(rows[k]);
  return out;
}

// Defined in wyckoff_table_data.cpp (generated); row k is element k-1.
extern const Row_Images row_images;

}  // namespace sg_tables::wyckoff_data
