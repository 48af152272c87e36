// Checks the microstructure files of the rutile job run by
// run_pattern_outputs.cmake, whose sample broadening is a fixed Lorentzian
// size term Y and a fixed Gaussian strain term U (degrees, no anisotropy):
// - every reflection line of rutile1.mic has the apparent size of
//   Scherrer's formula, 360 lambda / (pi^2 Y), and the maximum strain of a
//   Gaussian width sqrt(U) tan(theta) (mixing at its floor 1e-6), within the
//   printed precision, and the average size line shows no spread;
// - rutile_size_1.siz holds that size, in all 32 851 directions.
//   check_pattern_outputs <run folder> <lambda> <Y> <U> [--perturb]
// (--perturb moves Y by 0.1 %, which must fail.) Exit 0 when all hold.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: check_pattern_outputs <folder> <lambda> <Y> <U> [--perturb]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const double lambda = std::atof(argv[2]), U = std::atof(argv[4]);
  double Y = std::atof(argv[3]);
  if (argc > 5 && std::string(argv[5]) == "--perturb") Y *= 1.001;
  const double pi = 3.14159265358979, scherrer = 360.0 * lambda / (pi * pi * Y);
  int failures = 0, lines = 0;
  std::ifstream mic(dir + "/rutile1.mic");
  for (std::string l; std::getline(mic, l);) {
    if (l.empty() || l[0] == '!' || l.find("Average") != std::string::npos || l.find("Resolution") != std::string::npos)
      continue;
    std::istringstream in(l);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (v.size() < 20) continue;
    ++lines;
    const double th = 0.5 * v[14] * pi / 180.0, d = lambda / (2.0 * std::sin(th));
    const double H = std::sqrt(U) * std::tan(th), eta = 1.0e-6;
    const double beta = (pi / 180.0) * std::cos(th) / lambda * 0.5 * H / (eta / pi + (1 - eta) / 2.1289341);
    const double strain = 0.5 * beta * d * 1.0e4;
    if (std::fabs(v[9] - scherrer) > 0.006 + 2e-6 * scherrer || std::fabs(v[10] - strain) > 6e-5 + 2e-6 * strain) {
      std::printf("FAIL  %s\n      size %.2f (Scherrer %.2f), strain %.4f (%.4f)\n", l.c_str(), v[9], scherrer, v[10],
                  strain);
      ++failures;
    }
  }
  std::printf("%s  %d reflection lines of rutile1.mic: size %.2f, Gaussian strain of U\n", failures ? "FAIL" : "ok  ",
              lines, scherrer);
  // One size in every direction: no spread in the average line.
  mic.clear();
  mic.seekg(0);
  for (std::string l; std::getline(mic, l);)
    if (l.rfind("  Average apparent size", 0) == 0 && l.find("(     0.00)") == std::string::npos) {
      std::printf("FAIL  %s\n", l.c_str());
      ++failures;
    }
  if (lines < 10) ++failures;
  std::ifstream siz(dir + "/rutile_size_1.siz");
  int rows = 0, off = 0, n = 0;
  for (std::string l; std::getline(siz, l); ++n) {
    if (n < 26) continue;
    std::istringstream in(l);
    double t, p, V, s;
    if (!(in >> t >> p >> V >> s)) continue;
    ++rows;
    if (std::fabs(V - scherrer) > 6e-5 + 2e-6 * scherrer) ++off;
  }
  std::printf("%s  rutile_size_1.siz: %d directions, %d away from %.4f\n", off || rows != 32851 ? "FAIL" : "ok  ", rows,
              off, scherrer);
  failures += off + (rows != 32851);
  return failures ? 1 : 0;
}
