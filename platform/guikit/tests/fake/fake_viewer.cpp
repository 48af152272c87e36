// Stands in for the desktop's viewer in the help tests: appends its
// arguments, one a line, to viewer.log in its working directory.
#include <cstdio>

int main(int argc, char** argv) {
  std::FILE* f = std::fopen("viewer.log", "a");
  if (f == nullptr) return 3;
  for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  return std::fclose(f) == 0 ? 0 : 4;
}
