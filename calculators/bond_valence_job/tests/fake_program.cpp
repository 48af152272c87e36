// A stand-in of an outside program (Vark_Nel, VESTA): appends its working
// directory and argument vector, one a line, to the file named by
// BV_FAKE_RECORD, then ends with the status in BV_FAKE_STATUS (0 when
// unset). As vark_nel (argv[0] ending so) on a job code it also writes
// <code>.bvs and <code>_sum.bvs naming the job file it found.
// Copied under the program's name into a folder put first on PATH.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("BV_FAKE_RECORD");
  if (record) {
    std::FILE* f = std::fopen(record, "a");
    if (!f) return 3;
    char dir[PATH_MAX];
    std::fprintf(f, "dir=%s\n", getcwd(dir, sizeof dir) ? dir : "?");
    for (int i = 0; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
    std::fclose(f);
  }
  const std::string self = argv[0];
  if (argc == 2 && self.size() >= 8 && self.compare(self.size() - 8, 8, "vark_nel") == 0) {
    const std::string code = argv[1];
    std::FILE* in = std::fopen((code + ".cfl").c_str(), "r");
    for (const char* ext : {".bvs", "_sum.bvs"}) {
      std::FILE* out = std::fopen((code + ext).c_str(), "w");
      if (!out) return 5;
      std::fprintf(out, "Fake Vark_Nel result for %s.cfl (%s)\n", code.c_str(), in ? "read" : "missing");
      std::fclose(out);
    }
    if (in) std::fclose(in);
  }
  const char* status = std::getenv("BV_FAKE_STATUS");
  return status ? std::atoi(status) : 0;
}
