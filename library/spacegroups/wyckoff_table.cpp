/*
 * Fills Wyckoff_Set_Table from the constant row_images and looks up its records. The search reads
 * the images and not the table, so a row number can be found before a fill, while the record
 * behind it is available only afterwards. Row and slot numbers are 1-based over 0-based arrays.
 */
#include "library/spacegroups/wyckoff_table.h"

#include <algorithm>
#include <cstddef>

#include "library/spacegroups/filled_table.h"
#include "library/spacegroups/wyckoff_table_rows.h"

namespace qv::sg_tables {

namespace {

using wyckoff_data::row_images;

Filled_Table<Wyckoff_Set_Type, Num_Wyckoff_Sets> Wyckoff_Set_Table;

// Every field of the record is written, blank slots included.
void copy_row(const wyckoff_data::Row_Image& img, Wyckoff_Set_Type& set) {
  // The images were padded at compile time to the lengths of the record's texts, so plain copies
  // suffice here.
  std::copy(img.key.begin(), img.key.end(), set.Spg_Symbol.data());
  set.Num_Orbits = img.count;
  for (std::size_t k = 0; k < img.texts.size(); ++k)
    std::copy(img.texts[k].begin(), img.texts[k].end(), set.Orbit_Positions[k].data());
}

}  // namespace

void Fill_Wyckoff_Table() {
  Wyckoff_Set_Table.fill([](Wyckoff_Set_Type* rows) {
    for (std::size_t k = 0; k < row_images.size(); ++k) copy_row(row_images[k], rows[k]);
  });
}

void Free_Wyckoff_Table() { Wyckoff_Set_Table.free(); }

bool wyckoff_table_allocated() { return Wyckoff_Set_Table.records() != nullptr; }

const Wyckoff_Set_Type* wyckoff_set(int row) { return Wyckoff_Set_Table.record(row); }

const runtime::Fixed_Text<Orbit_Text_Length>* orbit_position(const Wyckoff_Set_Type& set,
                                                             int slot) {
  if (slot < 1 || slot > Max_Orbits) return nullptr;
  return &set.Orbit_Positions[static_cast<std::size_t>(slot - 1)];
}

int find_wyckoff_row(std::string_view symbol) {
  // The first 12 characters of the symbol, blank-padded: both sides of the
  // comparison are then exactly 12 bytes.
  std::array<char, Wyckoff_Key_Length> key;
  key.fill(' ');
  // A symbol of 15 characters contributes its first 12; an empty one leaves the key blank, which
  // matches no row because the images have no blank key.
  std::copy_n(symbol.begin(), std::min(symbol.size(), key.size()), key.begin());
  // Image 0 is reported as row 1, which leaves 0 free to mean no match.
  for (std::size_t k = 0; k < row_images.size(); ++k)
    if (row_images[k].key == key) return static_cast<int>(k) + 1;
  return 0;
}

const Wyckoff_Set_Type* find_wyckoff_set(std::string_view symbol) {
  const int row = find_wyckoff_row(symbol);
  return row == 0 ? nullptr : wyckoff_set(row);
}

}  // namespace sg_tables
