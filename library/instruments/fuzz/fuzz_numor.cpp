// Fuzz target: the numor readers. QV_FUZZ_SXTAL selects the single-crystal
// reader. The input is the file. Checks: a failure names the file and leaves
// no frames or counts; a success holds exactly the frames and counts its
// header announces, finite, and no more values than the file's bytes. A
// powder numor read is then added into a pattern as the instrument of its
// header (Y5K when that is none of the four the adder combines): raw, by
// monitor and by time, without and with a calibration of one cell a count
// whose first cell is dead. Checks: a refusal leaves no points and says
// why; a pattern has increasing abscissae, finite intensities and positive
// variances, and no more points than the numor's cells can reach.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "library/instruments/add_numors.h"
#include "library/instruments/fuzz/fuzz_file.h"
#include "library/instruments/numor_files.h"
#include "library/text/text_basics.h"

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

#ifndef QV_FUZZ_SXTAL
void add(const Numor_Powder_Type& read) {
  Numor_Powder_Type r = read;
  const std::string code = qv::text::Upper_Case(r.instrument.trimmed());
  if (code != "Y5R" && code != "Y83" && code != "Y5K" && code != "Y1K") r.instrument = "Y5K";
  Detector_Calibration_Type cal;
  cal.n_detectors = std::max(r.n_counts, 1);
  cal.n_cells = 1;
  for (int d = 0; d < cal.n_detectors; ++d) cal.angles.push_back(0.1f * static_cast<float>(d));
  cal.efficiency.assign(static_cast<std::size_t>(cal.n_detectors), 1.0f);
  cal.active.assign(static_cast<std::size_t>(cal.n_detectors), true);
  cal.efficiency[0] = 0.0f;
  const bool active[1] = {true};
  for (std::optional<float> norm : {std::optional<float>(), std::optional<float>(1.0e4f), std::optional<float>(-60.0f)})
    for (const Detector_Calibration_Type* c : {static_cast<const Detector_Calibration_Type*>(nullptr), static_cast<const Detector_Calibration_Type*>(&cal)}) {
      qv::diffraction_patterns::Diffraction_Pattern_Type p;
      Add_Numors_To_Pattern({&r, 1}, 1, {active, 1}, p, norm, std::optional<int>(1), c, std::optional<bool>(c != nullptr));
      if (Numor_Error_State.flag) {
        fuzz::require(p.npts == 0 && p.x.empty(), "a refused numor adds no point");
        fuzz::require(!Numor_Error_State.message.is_blank(), "a refusal says why");
        continue;
      }
      fuzz::require(p.npts >= 1 && p.npts <= Max_Pattern_Points, "a pattern holds points");
      fuzz::require(static_cast<long long>(p.npts) <= 2LL * r.n_frames * r.n_counts, "no more points than the cells reach");
      for (int i = 0; i < p.npts; ++i) {
        const auto k = static_cast<std::size_t>(i);
        fuzz::require(std::isfinite(p.y[k]) && p.y[k] >= 0, "intensities are finite");
        fuzz::require(std::isfinite(p.sigma[k]) && p.sigma[k] > 0, "variances are positive");
        if (i > 0) fuzz::require(p.x[k] > p.x[k - 1], "abscissae increase");
      }
    }
}
#endif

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
#ifndef QV_FUZZ_SXTAL
  if (!Numor_Error_State.flag) add(r);
#endif
  return 0;
}
