// Fuzz target: a chemical formula (capacity from the first byte) and the
// four number readers on the same text. Checks: no more entries than the
// capacity, species no more than entries; a formula whose numbers do not
// read ends through the program's stop; the readers set a value only with
// status 0.
#include <array>
#include <vector>

#include "pdf/pdf_run_data/chemical_formula.h"
#include "pdf/pdf_run_data/fuzz/scratch_dir.h"
#include "pdf/pdf_run_data/pdf_text.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv::pdf_run_data;
  if (size == 0) return 0;
  const std::string_view text = fuzz::text_of(data + 1, size - 1);
  const int capacity = 1 + data[0] % 24;
  qv::runtime::Connect_Unit_To_Memory(6);
  qv::runtime::Connect_Unit_To_Memory(5);
  qv::runtime::Set_Exit_Handler([](int s) { throw pdf_fuzz::Stopped{s}; });
  std::vector<Element_Symbol> symbols(static_cast<std::size_t>(capacity));
  std::vector<float> amounts(static_cast<std::size_t>(capacity));
  int count = -1, species = -1;
  try {
    Parse_Chemical_Formula(text.substr(0, 140), symbols, amounts, &count, &species);
    fuzz::require(count >= 0 && count <= capacity, "entries within the capacity");
    fuzz::require(species >= 0 && species <= count, "species no more than entries");
  } catch (const pdf_fuzz::Stopped& s) {
    fuzz::require(s.status == 1, "a stop fails the run");
  }
  double d = 7.0;
  float r = 7.0f;
  std::int64_t l = 7;
  int i = 7, st = -1;
  Pdf_Read_Double(text, d, st);
  fuzz::require(st == 0 || d == 7.0, "a failed read keeps the double");
  Pdf_Read_Real(text, r, st);
  fuzz::require(st == 0 || r == 7.0f, "a failed read keeps the real");
  Pdf_Read_Long(text, l, st);
  fuzz::require(st == 0 || l == 7, "a failed read keeps the long");
  Pdf_Read_Int(text, i, st);
  fuzz::require(st == 0 || i == 7, "a failed read keeps the integer");
  qv::runtime::Reset_All_Units();
  qv::runtime::Set_Exit_Handler({});
  return 0;
}
