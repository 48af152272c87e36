/*
 * Turns the catalogue's symbolic extents into numbers and byte amounts. An extent resolves against
 * the dimensions passed in, an array's amount is its unit times its three extents, and the total
 * adds the amounts of the whole table. The global run dimensions are not read here, so a caller
 * can work out amounts for dimensions that are not yet in force.
 */
#include "refinement/dimensions/array_catalogue.h"

#include <algorithm>
#include <cstdint>

namespace qv::dimensions {

std::int64_t Catalogue_Extent(Extent e, const tables::Run_Dimensions_Type& d) {
  const auto clamp = [](int v) { return static_cast<std::int64_t>(std::max(v, 0)); };
  switch (e) {
    // 1 is neutral in the product, so arrays of rank 1 and 2 need no special case.
    case Extent::None: return 1;
    case Extent::P: return clamp(d.MaxPARAM);
    case Extent::O: return clamp(d.MaxOVERL);
    case Extent::R: return clamp(d.MaxREFLX);
    case Extent::T: return clamp(d.MaxPOINT);
    case Extent::N: return clamp(d.NPATT);
    case Extent::N_Min2: return std::max<std::int64_t>(clamp(d.NPATT), 2);
    case Extent::C3: return 3;
    case Extent::C4: return 4;
    case Extent::C6: return 6;
    case Extent::C10: return 10;
    case Extent::C80: return 80;
  }
  return 0;
}

std::int64_t Catalogue_Amount(int index, const tables::Run_Dimensions_Type& dims) {
  const Catalogue_Entry& e = Run_Array_Catalogue.at(static_cast<std::size_t>(index));
  // Saturates rather than wraps: R x 6 x N could pass 2^63 for absurd NPATT.
  std::int64_t amount = e.amount_unit;
  for (Extent x : e.extents) {
    // Extents are never negative, so overflow can only be upwards and INT64_MAX is the right
    // bound.
    if (__builtin_mul_overflow(amount, Catalogue_Extent(x, dims), &amount)) return INT64_MAX;
  }
  return amount;
}

std::int64_t Catalogue_Total(const tables::Run_Dimensions_Type& dims) {
  std::int64_t total = 0;
  for (int i = 0; i < Run_Array_Count; ++i) {
    if (__builtin_add_overflow(total, Catalogue_Amount(i, dims), &total)) return INT64_MAX;
  }
  return total;
}

int Catalogue_Index(std::string_view name) {
  for (int i = 0; i < Run_Array_Count; ++i) {
    if (Run_Array_Catalogue[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

}  // namespace qv::dimensions
