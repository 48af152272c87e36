// The example's check of zq2k's reflection list against the reference:
//   mcif_to_pcr_check <code.hkl> <reference> <tolerance> [<scale>]
// every reflection of the reference (h k l F^2 ...) found in zq2k's list,
// its F^2 within the relative tolerance of the reference times `scale`
// (1 by default; another scale perturbs the reference).
// Exit status: 0 within the tolerance, 1 a difference or a reflection
// missing, 2 a file that cannot be read, 3 usage.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::cerr << "usage: mcif_to_pcr_check code.hkl reference tolerance [scale]\n";
    return 3;
  }
  const double tolerance = std::atof(argv[3]);
  const double scale = argc == 5 ? std::atof(argv[4]) : 1.0;
  using Index = std::tuple<int, int, int>;
  std::map<Index, double> calc;
  std::ifstream z(argv[1]);
  for (std::string line; std::getline(z, line);) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (f.size() != 9 || f[0].find_first_not_of("-0123456789") != std::string::npos) continue;
    calc[{std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2])}] = std::stod(f[8]);
  }
  std::vector<std::pair<Index, double>> ref;
  std::ifstream r(argv[2]);
  for (std::string line; std::getline(r, line);) {
    if (line.starts_with("#")) continue;
    std::istringstream in(line);
    int h, k, l;
    double f2;
    if (in >> h >> k >> l >> f2) ref.push_back({{h, k, l}, f2 * scale});
  }
  if (calc.empty() || ref.empty()) {
    std::cerr << "mcif_to_pcr_check: cannot read " << argv[1] << " or " << argv[2] << "\n";
    return 2;
  }
  int bad = 0;
  double worst = 0.0;
  for (const auto& [h, f2] : ref) {
    const auto at = calc.find(h);
    if (at == calc.end()) {
      std::cerr << "no F^2 in " << argv[1] << " for " << std::get<0>(h) << " " << std::get<1>(h) << " "
                << std::get<2>(h) << "\n";
      ++bad;
      continue;
    }
    const double rel = std::abs(at->second - f2) / f2;
    worst = std::max(worst, rel);
    if (rel > tolerance) ++bad;
  }
  std::cout << ref.size() << " magnetic reflections compared, largest relative difference " << worst << "\n";
  return bad == 0 ? 0 : 1;
}
