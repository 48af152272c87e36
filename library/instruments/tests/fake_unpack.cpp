// A stand-in for the unpacking program in the data-directory tests: it
// appends its arguments, one a line, to the file named by QV_FAKE_UNPACK_LOG,
// then "unpacks" its last argument NAME.Z by renaming it to NAME. With the
// argument --fail it exits with status 3 and unpacks nothing; with --nothing
// it exits 0 and leaves no file.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  if (const char* log = std::getenv("QV_FAKE_UNPACK_LOG")) {
    std::ofstream out(log, std::ios::app);
    for (int i = 0; i < argc; ++i) out << argv[i] << "\n";
    out << "--\n";
  }
  bool nothing = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--fail") return 3;
    if (std::string(argv[i]) == "--nothing") nothing = true;
  }
  if (nothing || argc < 2) return 0;
  const std::string packed = argv[argc - 1];
  if (packed.size() < 3 || packed.substr(packed.size() - 2) != ".Z") return 2;
  std::error_code ec;
  std::filesystem::rename(packed, packed.substr(0, packed.size() - 2), ec);
  return ec ? 1 : 0;
}
