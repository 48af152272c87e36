// A stand-in for the outside Fourier program: appends its working
// directory and its arguments to the file named by FAKE_LOG (one record a
// start, the elements separated by the unit separator 0x1f); when FAKE_BIN
// names a file, copies it beside its input as the input's name with the
// extension "bin" and writes a listing with the extension "fout". Exits
// with FAKE_EXIT (0 when unset).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  char cwd[4096] = {};
  if (getcwd(cwd, sizeof cwd) == nullptr) cwd[0] = '\0';
  if (const char* log = std::getenv("FAKE_LOG")) {
    std::string record = cwd;
    for (int i = 0; i < argc; ++i) record += std::string("\x1f") + argv[i];
    if (std::FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "%s\n", record.c_str());
      std::fclose(f);
    }
  }
  const char* bin = std::getenv("FAKE_BIN");
  if (bin != nullptr && argc > 1) {
    std::string stem = argv[1];
    const auto dot = stem.rfind('.');
    if (dot != std::string::npos) stem.resize(dot);
    std::ifstream in(bin, std::ios::binary);
    std::ofstream out(stem + ".bin", std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    std::ofstream(stem + ".fout") << " Fourier listing of " << argv[1] << "\n";
  }
  const char* status = std::getenv("FAKE_EXIT");
  return status ? std::atoi(status) : 0;
}
