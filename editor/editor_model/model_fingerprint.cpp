#include "editor/editor_model/model_fingerprint.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "editor/editor_model/item_registry.h"
#include "editor/editor_model/model_arrays.h"
#include "editor/editor_model/phase_tables.h"

namespace qv::editor_model {

namespace {

// A 64-bit hash of bytes, eight at a time (a multiply-rotate mix; the model
// is some tens of megabytes, read once a question needs it).
class Hash {
 public:
  void add(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; n -= 8, p += 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      word(w);
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    word(w ^ (static_cast<std::uint64_t>(n) << 56));
  }
  std::uint64_t value() const { return h_; }

 private:
  void word(std::uint64_t w) {
    h_ ^= w * 0x9E3779B97F4A7C15ULL;
    h_ = ((h_ << 27) | (h_ >> 37)) * 0xC2B2AE3D27D4EB4FULL + 0x165667B19E3779F9ULL;
  }
  std::uint64_t h_ = 0xCBF29CE484222325ULL;
};

template <class A>
void add_array(Hash& h, const A& a) {
  const std::size_t n = a.allocated() ? a.size() : 0;
  h.add(&n, sizeof n);
  if (n > 0) h.add(a.data(), n * sizeof(typename A::value_type));
}

}  // namespace

std::uint64_t Model_Fingerprint() {
  Hash h;
  for (const Model_Item& item : Model_Items()) {
    if (!item.flat()) continue;
    const Item_Layout l = item.layout();
    const std::size_t bytes = l.base == nullptr ? 0 : l.count() * l.element_bytes;
    h.add(&bytes, sizeof bytes);
    if (bytes > 0) h.add(l.base, bytes);
  }
  // A phase's symmetry lines up to its last one that is not blank (reading
  // a line that was never written makes it, blank).
  for (int k = 1; k <= Max_Phases; ++k) {
    const auto& lines = std::as_const(Symmetry_Text_Lines).lines(k);
    std::size_t n = lines.size();
    while (n > 0 && lines[n - 1].trimmed().empty()) --n;
    h.add(&n, sizeof n);
    for (std::size_t i = 0; i < n; ++i) h.add(lines[i].view().data(), lines[i].view().size());
  }
  const Refinement_Arrays_Type& a = Refinement_Arrays;
  add_array(h, a.ILI);
  add_array(h, a.WGHT);
  return h.value();
}

}  // namespace qv::editor_model
