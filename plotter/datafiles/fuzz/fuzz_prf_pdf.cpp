// Fuzz target: the G(r) file with its pair file. The bytes up to the first
// line "====" follow the lines "fuzzed", "# R " and "Pairs : NAME", NAME
// the pair file beside it, which holds the bytes after that line.
#include "plotter/datafiles/fuzz/prf_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text_of(data, size);
  const std::size_t cut = text.find("\n====\n");
  const std::string_view profile = text.substr(0, cut);
  const std::string_view pairs = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 6);
  const std::string path = prf_fuzz::file_of("prf-pdf", ".prf");
  const std::string pair_path = path + ".pai";
  prf_fuzz::write(pair_path, pairs);
  prf_fuzz::write(path, "fuzzed\n# R \nPairs : " + pair_path + "\n" + std::string(profile));
  prf_fuzz::read_and_check(path);
  std::remove(path.c_str());
  std::remove(pair_path.c_str());
  return 0;
}
