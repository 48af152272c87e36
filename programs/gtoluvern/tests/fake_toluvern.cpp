// A stand-in of TolUvern for the window scripts: records its directory and
// arguments into $TOLU_FAKE_RECORD and writes <code>.bsr.
#include <cstdlib>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  const char* record = std::getenv("TOLU_FAKE_RECORD");
  if (record) {
    std::ofstream out(record);
    out << "dir=" << std::filesystem::current_path().string() << "\n";
    for (int i = 0; i < argc; ++i) out << "arg=" << argv[i] << "\n";
  }
  if (argc < 2) return 2;
  std::ofstream(std::string(argv[1]) + ".bsr") << "Fake TolUvern listing for " << argv[1] << "\n";
  return 0;
}
