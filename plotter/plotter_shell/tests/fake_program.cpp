// A stand-in for the outside programs: appends its name (the last part of
// argv[0]) and its arguments to the file named by FAKE_LOG, one record a
// start, the elements separated by the unit separator (0x1f). Exits with
// FAKE_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* log = std::getenv("FAKE_LOG");
  if (log == nullptr) return 0;
  std::string record = argv[0];
  for (int i = 1; i < argc; ++i) record += std::string("\x1f") + argv[i];
  if (std::FILE* f = std::fopen(log, "ab")) {
    std::fprintf(f, "%s\n", record.c_str());
    std::fclose(f);
  }
  const char* status = std::getenv("FAKE_EXIT");
  return status ? std::atoi(status) : 0;
}
