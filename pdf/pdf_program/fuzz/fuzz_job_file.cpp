// Fuzz target: a job file read by Read_Pdf_Cfl in a scratch directory, the
// scattering powers taken from the engine's element tables. Checks: a job
// read has 1..10 patterns and 1..20 phases with every per-phase table sized
// by them; every failure is ok false or the program's stop.
#include <cstdio>

#include "pdf/pdf_program/read_pdf_cfl.h"
#include "pdf/pdf_run_data/fuzz/scratch_dir.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  std::filesystem::current_path(pdf_fuzz::scratch_dir("job-file"));
  std::FILE* f = std::fopen("job.cfl", "wb");
  fuzz::require(f != nullptr, "the job file opens");
  if (size > 0) fuzz::require(std::fwrite(data, 1, size, f) == size, "the input is written");
  std::fclose(f);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5);
  runtime::Connect_Unit_To_Memory(pdf_program::Log_Unit);
  runtime::Set_Exit_Handler([](int s) { throw pdf_fuzz::Stopped{s}; });
  pdf_run_data::Reset_Pdf_Run_Data();
  bool ok = false;
  try {
    pdf_program::Read_Pdf_Cfl("job", "CFL", ok);
  } catch (const pdf_fuzz::Stopped& s) {
    fuzz::require(s.status == 1, "a stop fails the run");
    ok = false;
  }
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  if (!ok) return 0;
  const auto& run = pdf_run_data::Pdf_Run_Data;
  fuzz::require(run.npatt >= 1 && run.npatt <= 10, "1 to 10 patterns");
  fuzz::require(run.nphase >= 1 && run.nphase <= 20, "1 to 20 phases");
  const auto np = static_cast<std::size_t>(run.nphase);
  fuzz::require(run.patterns.size() == static_cast<std::size_t>(run.npatt), "one record per pattern");
  fuzz::require(run.phases.size() == np && run.cells.size() == np && run.cell_atoms.size() == np &&
                    run.restr_given.size() == np && run.dist_kind.size() == np,
                "per-phase tables sized by the phases");
  fuzz::require(run.nkvs_cmd >= 0 && run.nkvs_cmd <= 15, "at most 15 viewer commands");
  return 0;
}
