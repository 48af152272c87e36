// A stand-in of the plotter: writes its argument vector and its working
// directory, one a line, to the file named by GRELLAND_FAKE_RECORD, then
// ends. Copied under the plotter's name into a folder put first on PATH.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  const char* record = std::getenv("GRELLAND_FAKE_RECORD");
  if (!record) return 2;
  const std::string temp = std::string(record) + ".part";
  std::FILE* f = std::fopen(temp.c_str(), "w");
  if (!f) return 3;
  char dir[PATH_MAX];
  std::fprintf(f, "dir=%s\n", getcwd(dir, sizeof dir) ? dir : "?");
  for (int i = 0; i < argc; ++i) std::fprintf(f, "arg=%s\n", argv[i]);
  std::fclose(f);
  return std::rename(temp.c_str(), record) == 0 ? 0 : 4;
}
