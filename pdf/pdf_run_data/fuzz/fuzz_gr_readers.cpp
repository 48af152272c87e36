// Fuzz target: an observed G(r) file read by Read_Gr_Pdfgui (first byte
// even) or Read_Gr_Columns (odd). Checks: a pattern read holds at least two
// equidistant points in its range, with arrays of npts entries and positive
// finite sigmas; a failure ends through the program's stop or ok false.
#include <cmath>
#include <cstdio>

#include "pdf/pdf_run_data/fuzz/scratch_dir.h"
#include "pdf/pdf_run_data/pdf_pattern.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  if (size == 0) return 0;
  std::filesystem::current_path(pdf_fuzz::scratch_dir("gr-readers"));
  std::FILE* f = std::fopen("data.gr", "wb");
  fuzz::require(f != nullptr, "the data file opens");
  if (size > 1) fuzz::require(std::fwrite(data + 1, 1, size - 1, f) == size - 1, "the input is written");
  std::fclose(f);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5);
  runtime::Set_Exit_Handler([](int s) { throw pdf_fuzz::Stopped{s}; });
  pdf_run_data::PDF_Pattern_Type p;
  p.file_name = "data.gr";
  p.rmin = static_cast<float>(data[0] >> 4);
  p.rmax = p.rmin + static_cast<float>((data[0] >> 1) & 7) * 5.0f;
  bool ok = false;
  try {
    if (data[0] % 2 == 0) pdf_run_data::Read_Gr_Pdfgui(p, p.rmin, p.rmax, ok);
    else pdf_run_data::Read_Gr_Columns(p, ok);
  } catch (const pdf_fuzz::Stopped& s) {
    fuzz::require(s.status == 1, "a stop fails the run");
    ok = false;
  }
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  if (!ok) return 0;
  const auto n = static_cast<std::size_t>(p.npts);
  fuzz::require(p.npts >= 2, "at least two points");
  fuzz::require(p.r.size() == n && p.gobs.size() == n && p.sigma.size() == n && p.gcalc.size() == n,
                "arrays of npts entries");
  fuzz::require(p.step > 0 && p.rmin == p.r.front() && p.rmax == p.r.back(), "the grid of the points kept");
  for (std::size_t k = 0; k < n; ++k) {
    fuzz::require(std::isfinite(p.r[k]) && std::isfinite(p.gobs[k]), "finite points");
    fuzz::require(std::isfinite(p.sigma[k]) && p.sigma[k] > 0, "positive sigmas");
    fuzz::require(std::fabs(p.r[k] - (p.r[0] + static_cast<double>(k) * p.step)) <= 1.01e-3 * p.step + 1e-5 * std::fabs(p.r[k]),
                  "equidistant points");
  }
  return 0;
}
