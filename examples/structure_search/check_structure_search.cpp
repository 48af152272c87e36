// Checks the runs of the structure-search example: in each run folder
// (seed01 .. seedNN under the given folder) zso_sol.cfl must hold every atom
// within 0.05 angstrom of the truth under one of the 16 equivalent origins
// and hands of P 21 21 21 (shifts by 1/2 along each axis, with and without
// inversion), and the final Fobs-Fcal cost of zso.out must lie below 2 %.
//
//   check_structure_search <folder> <runs> <truth> [--need N] [--perturb]
//
// Prints one line per run and the count of successes with the mean number
// of cost evaluations; fails when fewer than N runs (default 16) succeed.
// --perturb moves the truth of O1 by 0.1 along x: no run may then succeed.
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using V3 = std::array<double, 3>;
constexpr V3 cell = {5.6, 7.3, 8.9};

// x, x+1/2 -y+1/2 -z, -x y+1/2 -z+1/2, -x+1/2 -y z+1/2
V3 op(int k, const V3& x) {
  switch (k) {
    case 1: return {x[0] + 0.5, 0.5 - x[1], -x[2]};
    case 2: return {-x[0], x[1] + 0.5, 0.5 - x[2]};
    case 3: return {0.5 - x[0], -x[1], x[2] + 0.5};
    default: return x;
  }
}

double distance_to(const V3& found, const V3& truth) {
  double best = 1e9;
  for (int k = 0; k < 4; ++k) {
    const V3 y = op(k, found);
    double d2 = 0;
    for (int i = 0; i < 3; ++i) {
      double d = y[i] - truth[i];
      d -= std::round(d);
      d2 += d * d * cell[i] * cell[i];
    }
    best = std::min(best, std::sqrt(d2));
  }
  return best;
}

std::map<std::string, V3> read_atoms(const std::string& file, bool atom_lines) {
  std::map<std::string, V3> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string first, label, species;
    V3 x{};
    if (!(s >> first)) continue;
    if (atom_lines) {
      if (first != "Atom" || !(s >> label >> species >> x[0] >> x[1] >> x[2])) continue;
    } else {
      if (first[0] == '!' || !(s >> x[0] >> x[1] >> x[2])) continue;
      label = first;
    }
    out[label] = x;
  }
  return out;
}

// The Fobs-Fcal "Final Cost:" and the last "Num-Cost-Evaluations:" of the listing.
bool read_listing(const std::string& file, double& cost, long& evaluations) {
  std::ifstream in(file);
  std::string line;
  bool have = false;
  while (std::getline(in, line)) {
    if (line.find("Cost(Fobs-Fcal)") != std::string::npos) {
      const auto at = line.find("Final Cost:");
      if (at != std::string::npos) {
        cost = std::stod(line.substr(at + 11));
        have = true;
      }
    }
    const auto e = line.find("Num-Cost-Evaluations:");
    if (e != std::string::npos) evaluations = std::stol(line.substr(e + 21));
  }
  return have;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: check_structure_search <folder> <runs> <truth> [--need N] [--perturb]\n";
    return 2;
  }
  const std::string folder = argv[1];
  const int runs = std::stoi(argv[2]);
  auto truth = read_atoms(argv[3], false);
  int need = 16;
  for (int i = 4; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--need" && i + 1 < argc) need = std::stoi(argv[++i]);
    if (a == "--perturb") truth["O1"][0] += 0.1;
  }
  if (truth.size() != 3) {
    std::cerr << "the truth file must hold three atoms\n";
    return 2;
  }
  int good = 0;
  double evaluations = 0;
  for (int r = 1; r <= runs; ++r) {
    char name[32];
    std::snprintf(name, sizeof name, "/seed%02d/", r);
    const std::string dir = folder + name;
    const auto found = read_atoms(dir + "zso_sol.cfl", true);
    double cost = 1e9;
    long evals = 0;
    const bool listed = read_listing(dir + "zso.out", cost, evals);
    evaluations += static_cast<double>(evals);
    double worst_best = 1e9;
    for (int hand = 0; hand < 2 && found.size() == 3; ++hand)
      for (int o = 0; o < 8; ++o) {
        const V3 shift = {0.5 * (o & 1), 0.5 * ((o >> 1) & 1), 0.5 * ((o >> 2) & 1)};
        double worst = 0;
        for (const auto& [label, x] : found) {
          const auto t = truth.find(label);
          if (t == truth.end()) {
            worst = 1e9;
            break;
          }
          V3 y;
          for (int i = 0; i < 3; ++i) y[i] = (hand ? -x[i] : x[i]) + shift[i];
          worst = std::max(worst, distance_to(y, t->second));
        }
        worst_best = std::min(worst_best, worst);
      }
    const bool ok = listed && cost < 2.0 && worst_best < 0.05;
    good += ok ? 1 : 0;
    std::printf("seed %2d: C1 = %8.4f %%, largest distance %.4f A, %ld evaluations: %s\n", r, cost, worst_best, evals,
                ok ? "found" : "missed");
  }
  std::printf("%d of %d runs found the structure; mean cost evaluations %.0f\n", good, runs, evaluations / runs);
  return good >= need ? 0 : 1;
}
