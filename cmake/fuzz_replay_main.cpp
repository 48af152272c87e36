// The replay driver of the fuzz targets in the ordinary build: feeds saved
// inputs to the target's LLVMFuzzerTestOneInput, one call per file, so that
// the committed corpus runs as a test (a memory-safety check in the sanitizer
// build) without libFuzzer.
//
//   runtime_fuzz_list_read                 replays the corpus the target was built with
//   runtime_fuzz_list_read crash-1 dir/    replays that file and every file in dir/
//
// Arguments that begin with '-' are libFuzzer options and are skipped, so the
// same command line works with the libFuzzer build (-runs=0 there). Files of
// a folder run in name order. Exit status 0 when every input ran; 1 when a
// path cannot be read or no input was found (a replay of nothing proves
// nothing). A failing input stops the program in the target (abort, or the
// sanitizer's report), after its name was written to standard error.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files named by `arg`: itself, or the regular files of the folder.
bool collect(const fs::path& arg, std::vector<fs::path>& files) {
  std::error_code ec;
  if (fs::is_directory(arg, ec)) {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(arg, ec))
      if (e.is_regular_file(ec)) found.push_back(e.path());
    if (ec) return false;
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
    return true;
  }
  if (!fs::is_regular_file(arg, ec)) return false;
  files.push_back(arg);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> args;
  for (int i = 1; i < argc; ++i)
    if (argv[i][0] != '-') args.emplace_back(argv[i]);
#ifdef QV_FUZZ_CORPUS
  if (args.empty()) args.emplace_back(QV_FUZZ_CORPUS);
#endif
  std::vector<fs::path> files;
  for (const auto& a : args) {
    if (!collect(a, files)) {
      std::cerr << "fuzz replay: cannot read " << a.string() << "\n";
      return 1;
    }
  }
  if (files.empty()) {
    std::cerr << "fuzz replay: no input to replay\n";
    return 1;
  }
  for (const auto& f : files) {
    std::ifstream in(f, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      std::cerr << "fuzz replay: cannot read " << f.string() << "\n";
      return 1;
    }
    std::cerr << "Running: " << f.string() << "\n";
    // A heap copy of exactly the file's bytes (never a null pointer, even for
    // an empty file), so that the sanitizer catches a read past the end.
    const std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), data.get());
    LLVMFuzzerTestOneInput(data.get(), bytes.size());
  }
  std::cout << "fuzz replay: " << files.size() << " inputs ran\n";
  return 0;
}
