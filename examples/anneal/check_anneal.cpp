// Checks a finished run of the annealing example against its truth
// (data/truth.txt, gen_anneal.py):
//   the best configuration's RF2 over all reflections (the control file's
//   "Current R_Bragg" of the phase) below 2 %;
//   the atoms of the rewritten control file within 0.1 A of the truth under
//   the best origin shift of P 21 21 21 (0 or 1/2 along each axis) and hand,
//   each atom against the nearest image of its true position;
//   the atom lines of the first solution file equal to those of the
//   rewritten control file (both hold the best configuration).
//   check_anneal <run folder> <truth.txt> [--perturb]
// --perturb moves the true x of O1 by 0.05 (0.39 A), to show that the check
// fails on a wrong result. Exit status 0 when every check holds.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

void check(const char* what, bool ok, const std::string& detail) {
  std::printf(" %-40s %s  %s\n", what, detail.c_str(), ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

using Xyz = std::array<double, 3>;

// The atom lines (label then x y z) after the space-group line.
std::vector<std::pair<std::string, Xyz>> atoms_of(const std::vector<std::string>& lines) {
  std::vector<std::pair<std::string, Xyz>> out;
  for (const auto& l : lines) {
    std::istringstream in(l);
    std::string label, type;
    Xyz x{};
    if (!(in >> label >> type >> x[0] >> x[1] >> x[2])) continue;
    if (label == "Fe1" || label == "O1" || label == "O2") out.emplace_back(label, x);
  }
  return out;
}

double match(const Xyz& cell, const std::vector<Xyz>& truth, const std::vector<Xyz>& found) {
  const double ops[4][3][2] = {{{1, 0}, {1, 0}, {1, 0}},
                               {{-1, 0.5}, {-1, 0}, {1, 0.5}},
                               {{-1, 0}, {1, 0.5}, {-1, 0.5}},
                               {{1, 0.5}, {-1, 0.5}, {-1, 0}}};
  double best = 1e9;
  for (int o = 0; o < 8; ++o)
    for (int hand : {1, -1}) {
      double worst = 0;
      for (std::size_t a = 0; a < found.size() && a < truth.size(); ++a) {
        double near = 1e9;
        for (const auto& op : ops) {
          double d2 = 0;
          for (int c = 0; c < 3; ++c) {
            const double shift = (o >> c) & 1 ? 0.5 : 0.0;
            double d = op[c][0] * (hand * found[a][c] + shift) + op[c][1] - truth[a][c];
            d -= std::round(d);
            d2 += std::pow(d * cell[c], 2);
          }
          near = std::min(near, std::sqrt(d2));
        }
        worst = std::max(worst, near);
      }
      best = std::min(best, worst);
    }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: check_anneal <run folder> <truth.txt> [--perturb]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool perturb = argc > 3 && std::string(argv[3]) == "--perturb";
  const auto truth_lines = read_lines(argv[2]);
  Xyz cell{};
  std::vector<Xyz> truth;
  for (const auto& l : truth_lines) {
    std::istringstream in(l);
    std::string w;
    in >> w;
    if (w == "#") {
      in >> w;
      if (w == "cell") in >> cell[0] >> cell[1] >> cell[2];
      continue;
    }
    Xyz x{};
    in >> x[0] >> x[1] >> x[2];
    truth.push_back(x);
  }
  if (perturb && truth.size() > 1) truth[1][0] += 0.05;
  const auto pcr = read_lines(dir + "/anneal.pcr");
  const auto so1 = read_lines(dir + "/anneal.so1");
  double rf2 = 1e9;
  for (const auto& l : pcr)
    if (const auto at = l.find("Current R_Bragg"); at != std::string::npos) {
      const auto colon = l.find(':', at);
      if (colon != std::string::npos) rf2 = std::atof(l.c_str() + colon + 1);
    }
  check("RF2 of the best configuration below 2 %", rf2 < 2.0, std::to_string(rf2));
  const auto found = atoms_of(pcr);
  const auto kept = atoms_of(so1);
  std::vector<Xyz> xyz;
  for (const auto& f : found) xyz.push_back(f.second);
  check("three atoms in the control file", xyz.size() == 3, std::to_string(xyz.size()));
  const double d = xyz.size() == 3 ? match(cell, truth, xyz) : 1e9;
  check("every atom within 0.1 A of the truth", d < 0.1, std::to_string(d) + " A");
  bool same = kept.size() == found.size();
  for (std::size_t i = 0; same && i < kept.size(); ++i)
    for (int c = 0; c < 3; ++c) same = same && std::fabs(kept[i].second[c] - found[i].second[c]) < 1e-5;
  check("solution 1 equals the rewritten atoms", same, std::to_string(kept.size()) + " atoms");
  return failures == 0 ? 0 : 1;
}
