/*
 * Turns the symbolic extents of the catalogue into numbers for given dimensions, and from them
 * works out the bytes an array adds to the total. Storage sizes ask for clamped extents, the byte
 * count for unclamped ones.
 */
#include "editor/editor_model/array_catalogue.h"

#include <algorithm>
#include <cstdint>

namespace qv::editor_model {

std::int64_t Array_Extent(Extent e, const Run_Dimensions_Type& d, bool clamped) {
  std::int64_t x = 0;
  switch (e) {
    // An unused extent counts as 1, so it leaves a product unchanged.
    case Extent::None: return 1;
    case Extent::P: x = d.MaxPARAM; break;
    case Extent::O: x = d.MaxOVERL; break;
    case Extent::R: x = d.MaxREFLX; break;
    case Extent::T: x = d.MaxPOINT; break;
    case Extent::N: x = d.NPATT; break;
    case Extent::N_Min2: x = std::max(d.NPATT, 2); break;
    case Extent::C3: return 3;
    case Extent::C6: return 6;
    case Extent::C7: return Max_Patterns;
    case Extent::C10: return 10;
  }
  return clamped ? std::max<std::int64_t>(x, 0) : x;
}

// REFS with 1000 reflections and 2 patterns counts 4 x 1000 x 6 x 2 = 48000 bytes.
std::int64_t Array_Bytes_Counted(int index, const Run_Dimensions_Type& dims) {
  const Array_Entry& e = Array_Catalogue[static_cast<std::size_t>(index)];
  std::int64_t bytes = e.bytes_unit;
  for (int r = 0; r < e.rank; ++r) {
    // Saturated: only dimensions set by hand to extreme values reach it.
    if (__builtin_mul_overflow(bytes, Array_Extent(e.extents[static_cast<std::size_t>(r)], dims, false), &bytes)) {
      return INT64_MAX;
    }
  }
  return bytes;
}

int Array_Index(std::string_view name) {
  for (int i = 0; i < N_Model_Arrays; ++i) {
    if (Array_Catalogue[static_cast<std::size_t>(i)].name == name) return i;
  }
  return -1;
}

}  // namespace qv::editor_model
