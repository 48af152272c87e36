// The recording stand-in of the desktop's help viewer: appends its argument
// vector, one argument a line, to viewer.log in its working directory.
#include <fstream>

int main(int argc, char** argv) {
  std::ofstream log("viewer.log", std::ios::app);
  for (int i = 0; i < argc; ++i) log << (i == 0 ? "xdg-open" : argv[i]) << '\n';
  return 0;
}
