#include "library/spacegroups/it_generators.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <mutex>

#include "library/text/text_basics.h"
#include "library/spacegroups/table_data.h"
#include "platform/runtime/edit_format.h"

namespace qv::sg_tables {

namespace {

constexpr int Symbol_Length = 10;     // positions 1-10 of an entry
constexpr int Generator_Offset = 11;  // 0-based start of positions 12-120

constexpr std::string_view Bad_Type_Message = " Error in the symbol or number of the space group";

// Module data: written once by the first fill, constant afterwards.
std::array<IT_Generator_Entry, Num_Space_Group_Types> IT_Generator_Table;
// The symbols of the entries in upper case, for the symbol look-up.
std::array<runtime::Fixed_Text<Symbol_Length>, Num_Space_Group_Types> upper_symbols;
std::atomic<bool> table_filled{false};
std::once_flag fill_once;

void write_entries() {
  for (int n = 1; n <= Num_Space_Group_Types; ++n) {
    const table_data::IT_Type_Row& row = table_data::it_type_rows[n - 1];
    assert(row.number == n);
    assert(static_cast<int>(row.symbol.size()) <= Symbol_Length);
    assert(static_cast<int>(row.generators.size()) <= IT_Entry_Length - 12);
    IT_Generator_Entry& e = IT_Generator_Table[static_cast<std::size_t>(n - 1)];
    e.blank();
    std::copy(row.symbol.begin(), row.symbol.end(), e.data());
    e(11) = ':';
    std::copy(row.generators.begin(), row.generators.end(), e.data() + 12);
    upper_symbols[static_cast<std::size_t>(n - 1)] = text::Upper_Case(row.symbol);
  }
}

std::string_view generator_part(int n) {
  return IT_Generator_Table[static_cast<std::size_t>(n - 1)].view().substr(Generator_Offset);
}

enum class Number_Read { none, number, bad_number };

// The first list-directed item of `spg` when it is an integer: blanks, an
// optional sign and digits, ended by a blank, a comma, a slash or the end of
// the text. Anything else ("P 21/c", "3*5", ",14", "14P") is no number. A run
// of digits too long for int32 is a bad number, as a number out of range.
Number_Read read_type_number(std::string_view spg, int& n) {
  std::size_t first = 0;
  while (first < spg.size() && spg[first] == ' ') ++first;
  std::size_t end = first;
  if (end < spg.size() && (spg[end] == '+' || spg[end] == '-')) ++end;
  const std::size_t digits = end;
  while (end < spg.size() && spg[end] >= '0' && spg[end] <= '9') ++end;
  if (end == digits) return Number_Read::none;
  if (end < spg.size() && spg[end] != ' ' && spg[end] != ',' && spg[end] != '/') return Number_Read::none;
  int value = 0;
  if (runtime::List_Read_Text(spg.substr(first, end - first), {value}) != runtime::Io_Ok)
    return Number_Read::bad_number;
  n = value;
  return Number_Read::number;
}

}  // namespace

void Fill_IT_Generators() {
  std::call_once(fill_once, [] {
    write_entries();
    table_filled.store(true, std::memory_order_release);
  });
}

bool IT_Table_Filled() { return table_filled.load(std::memory_order_acquire); }

const IT_Generator_Entry* it_generator_entry(int n) {
  if (n < 1 || n > Num_Space_Group_Types || !IT_Table_Filled()) return nullptr;
  return &IT_Generator_Table[static_cast<std::size_t>(n - 1)];
}

void Get_IT_Generators(std::string_view Spg, runtime::Text_Ref Gen) {
  Tables_Error_State.flag = false;
  Fill_IT_Generators();

  int n = 0;
  switch (read_type_number(Spg, n)) {
    case Number_Read::number:
      if (n >= 1 && n <= Num_Space_Group_Types) {
        Gen.assign(generator_part(n));
        return;
      }
      [[fallthrough]];
    case Number_Read::bad_number:
      Gen.assign(generator_part(1));
      lib::Set_Error(Tables_Error_State, Bad_Type_Message);
      return;
    case Number_Read::none:
      break;
  }

  // No stored symbol is longer than 10 characters, so a longer text (after
  // its trailing blanks) is unknown without a scan.
  const std::string_view symbol = runtime::Trim_Right(Spg);
  if (!symbol.empty() && static_cast<int>(symbol.size()) <= Symbol_Length) {
    runtime::Fixed_Text<Symbol_Length> upper(symbol);
    text::Upper_Case_In_Place(upper.ref());
    for (int k = 1; k <= Num_Space_Group_Types; ++k) {
      if (upper_symbols[static_cast<std::size_t>(k - 1)] == upper) {
        Gen.assign(generator_part(k));
        return;
      }
    }
  }
  lib::Set_Error(Tables_Error_State, Bad_Type_Message);
}

}  // namespace sg_tables
