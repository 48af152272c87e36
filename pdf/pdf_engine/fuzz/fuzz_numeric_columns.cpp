// Fuzz target: arbitrary bytes as a column file read by
// Read_Numeric_Columns, the first byte choosing a comma separator (bit 0)
// and the extra comment character '%' (bit 1). Checks: with ok every data
// line is a row of the columns counted, every value set, and the closing
// line written; without it a warning says why; the rows held stay within a
// fixed multiple of the file's size.
#include <cstdio>
#include <string>

#include "pdf/pdf_engine/numeric_columns.h"
#include "pdf/pdf_run_data/fuzz/scratch_dir.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  if (size == 0) return 0;
  std::filesystem::current_path(pdf_fuzz::scratch_dir("numeric-columns"));
  std::FILE* f = std::fopen("cols.dat", "wb");
  fuzz::require(f != nullptr, "the data file opens");
  if (size > 1) fuzz::require(std::fwrite(data + 1, 1, size - 1, f) == size - 1, "the input is written");
  std::fclose(f);
  runtime::Connect_Unit_To_Memory(6);
  runtime::Connect_Unit_To_Memory(5);
  runtime::Set_Exit_Handler([](int s) { throw pdf_fuzz::Stopped{s}; });
  std::vector<std::vector<float>> rows;
  std::array<int, 2> dims{-1, -1};
  bool ok = true;
  const std::optional<char> sep = (data[0] & 1) ? std::optional<char>(',') : std::nullopt;
  const std::optional<char> comment = (data[0] & 2) ? std::optional<char>('%') : std::nullopt;
  try {
    pdf_engine::Read_Numeric_Columns("cols.dat", rows, sep, comment, dims, &ok);
  } catch (const pdf_fuzz::Stopped&) {
    fuzz::require(false, "a file that exists is read without a stop");
  }
  const std::string console = runtime::Memory_Unit_Output(6);
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  fuzz::require(static_cast<double>(rows.size()) * (dims[1] > 0 ? dims[1] : 1) <= 16.0 * static_cast<double>(size) + 1048576.0,
                "memory bounded by the file's size");
  if (ok) {
    fuzz::require(dims[0] >= 1 && dims[1] >= 1 && rows.size() == static_cast<std::size_t>(dims[0]), "rows counted");
    for (const auto& r : rows) fuzz::require(r.size() == static_cast<std::size_t>(dims[1]), "every row full");
    fuzz::require(console.find("  => Finished reading the file 'cols.dat'") != std::string::npos, "the closing line");
  } else {
    fuzz::require(console.find("Warning: cannot read column ") != std::string::npos ||
                      console.find("Warning: didn''t read everything!!!") != std::string::npos ||
                      console.find("Warning: the file cols.dat has too few fields") != std::string::npos,
                  "a failure says why");
  }
  return 0;
}
