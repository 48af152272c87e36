// The build-time resource step: reads a resource file, checks it (with the
// bitmap files it names, beside it) and writes the C++ source that embeds it.
//   guikit_rc <file> <out.cpp> <function>    check, then write the source
//   guikit_rc --check <file>...               check only
// A fault prints "<file>:<line>: <what>" and exits 1, failing the build.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/guikit/resources.h"

using namespace qv;

namespace {

bool load(const char* path, guikit::Resource_Set& set) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    std::fprintf(stderr, "%s: cannot be read\n", path);
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  std::string error;
  const std::string file(path);
  const std::size_t slash = file.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : file.substr(0, slash == 0 ? 1 : slash);
  if (!guikit::read_resources(s.str(), path, set, error) ||
      !guikit::load_resource_bitmaps(set, dir, path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::string(argv[1]) == "--check") {
    int bad = 0;
    for (int i = 2; i < argc; ++i) {
      guikit::Resource_Set set;
      if (!load(argv[i], set)) ++bad;
    }
    return bad == 0 ? 0 : 1;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: guikit_rc <file> <out.cpp> <function> | --check <file>...\n");
    return 2;
  }
  guikit::Resource_Set set;
  if (!load(argv[1], set)) return 1;
  const std::string text = guikit::resource_source(set, argv[3], argv[1]);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "%s: cannot be written\n", argv[2]);
    return 1;
  }
  return 0;
}
