// A stand-in for the outside programs: appends its working directory, its
// name as started (argv[0]) and its arguments to the file named by FAKE_LOG,
// one record a start, the elements separated by the unit separator (0x1f).
// Exits with FAKE_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  const char* log = std::getenv("FAKE_LOG");
  if (log == nullptr) return 0;
  char here[4096] = "";
  if (getcwd(here, sizeof here) == nullptr) here[0] = 0;
  std::string record = std::string(here) + "\x1f" + argv[0];
  for (int i = 1; i < argc; ++i) record += std::string("\x1f") + argv[i];
  if (std::FILE* f = std::fopen(log, "ab")) {
    std::fprintf(f, "%s\n", record.c_str());
    std::fclose(f);
  }
  const char* status = std::getenv("FAKE_EXIT");
  return status ? std::atoi(status) : 0;
}
