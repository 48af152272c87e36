// A stand-in for the outside programs: appends its name (the last part of
// argv[0]) and its arguments to the file named by FAKE_LOG, one record a
// start, the elements separated by the unit separator (0x1f). When
// FAKE_RESULT and FAKE_RESULT_TO are set it leaves the result a real run
// would: the file FAKE_RESULT copied to FAKE_RESULT_TO (relative to its
// working directory). Exits with FAKE_EXIT (0 when unset).
#include <cstdio>
#include <cstdlib>
#include <fstream>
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
  const char* result = std::getenv("FAKE_RESULT");
  const char* result_to = std::getenv("FAKE_RESULT_TO");
  if (result != nullptr && result_to != nullptr && *result != '\0' && *result_to != '\0') {
    std::ifstream in(result, std::ios::binary);
    std::ofstream out(result_to, std::ios::binary);
    out << in.rdbuf();
    if (!in || !out) return 3;
  }
  const char* status = std::getenv("FAKE_EXIT");
  return status ? std::atoi(status) : 0;
}
