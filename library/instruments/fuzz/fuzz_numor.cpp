// Fuzz target: the numor readers. QV_FUZZ_SXTAL selects the single-crystal
// reader. The input is the file. Checks: a failure names the file and leaves
// no frames or counts; a success holds exactly the frames and counts its
// header announces, finite, and no more values than the file's bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "library/instruments/fuzz/fuzz_file.h"
#include "library/instruments/numor_files.h"

using namespace qv::instruments;

namespace {

template <class Numor>
void check(const Numor& r, const std::string& file, std::size_t size) {
  if (fuzz_file::failed_naming(file)) {
    fuzz::require(r.frames.empty() && r.counts.empty() && r.n_frames == 0, "a refused numor holds no frames");
    return;
  }
  const auto nf = static_cast<std::size_t>(r.n_frames);
  fuzz::require(r.n_frames >= 0 && r.n_values >= 0 && r.n_counts >= 0, "sizes are not negative");
  fuzz::require(r.frames.size() == nf * static_cast<std::size_t>(r.n_values), "the frame table has its size");
  fuzz::require(r.counts.size() == nf * static_cast<std::size_t>(r.n_counts), "the counts have their size");
  fuzz::require(r.frames.size() + r.counts.size() <= size, "no more values than the file's bytes");
  for (float v : r.frames) fuzz::require(std::isfinite(v), "frame values are finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string& file = fuzz_file::write_input(data, size);
#ifdef QV_FUZZ_SXTAL
  Numor_SXTAL_Type r;
  Read_SXTAL_Numor(file, "Y74", r);
#else
  Numor_Powder_Type r;
  Read_Powder_Numor(file, "Y5K", r);
#endif
  check(r, file, size);
  return 0;
}
