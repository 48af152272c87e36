// Writes into the file argv[1] what find_peer_program gives for argv[2] from
// where this program's file lies, then the reason it gives when nothing is
// found, one per line, so that a test can copy it into a folder and see the
// lookup a program of the suite makes from there.
#include <cstdio>

#include "platform/os/peer_programs.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr) return 3;
  std::fprintf(f, "%s\n%s\n", qv::os::find_peer_program(argv[2]).c_str(),
               qv::os::peer_not_found_reason(argv[2]).c_str());
  return std::fclose(f) == 0 ? 0 : 4;
}
