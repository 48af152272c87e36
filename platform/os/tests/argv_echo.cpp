// Writes argv[2..] into the file argv[1], one element per line, so that a
// test can see exactly what a started program received.
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) return 3;
  for (int i = 2; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
  return std::fclose(f) == 0 ? 0 : 4;
}
