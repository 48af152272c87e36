// Checks a finished run of the single-crystal example: every refined value
// and sigma of the listing's last cycle (single_crystal.out) and the final
// agreement factors of the run's log against data/reference.txt (the truth
// and an independent scipy least_squares fit of the same parameters, data
// and weights, gen_single_crystal.py):
//   every coordinate within 3 sigma of the truth;
//   coordinates within 1e-4 of the fit, the scale, the B values and the
//   betas within 1e-3 relative of it, every sigma within 5 % of the fit's;
//   RF2, RF2w, RF and Chi2(Intens) within 1e-4 relative of the fit's.
//   check_single_crystal <run folder> <reference.txt> [--perturb]
// --perturb moves the fit's x(O1) by 2e-4 and its RF2 by 1e-3 relative, to
// show that the check fails on a wrong reference. Exit status 0 when every
// check holds.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(const std::string& what, double got, double want, double tolerance) {
  const bool ok = std::fabs(got - want) <= tolerance;
  std::printf(" %-22s %14.8f  reference %14.8f  tol %10.3g  %s\n", what.c_str(), got, want, tolerance,
              ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

struct Ref {
  double truth, value, sigma;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: check_single_crystal <run folder> <reference.txt> [--perturb]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool perturb = argc > 3 && std::string(argv[3]) == "--perturb";
  // The reference, in the program's parameter order.
  std::ifstream rf(argv[2]);
  std::vector<std::pair<std::string, Ref>> ref;
  std::map<std::string, double> factors;
  std::string line;
  while (std::getline(rf, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream is(line);
    std::string name;
    is >> name;
    if (name == "RF2" || name == "RF2w" || name == "RF" || name == "Chi2") {
      is >> factors[name];
      continue;
    }
    Ref r{};
    is >> r.truth >> r.value >> r.sigma;
    ref.emplace_back(name, r);
  }
  if (ref.size() != 26 || factors.size() != 4) {
    std::fprintf(stderr, "%s: expected 26 parameters and 4 factors\n", argv[2]);
    return 2;
  }
  if (perturb) {
    ref[4].second.value += 2e-4;
    factors["RF2"] *= 1.001;
  }
  // The last value and sigma of each parameter number in the listing.
  std::ifstream out(dir + "/single_crystal.out");
  std::map<int, std::pair<double, double>> got;
  while (std::getline(out, line)) {
    const auto p = line.find("->  Parameter number");
    if (p == std::string::npos) continue;
    int k = 0;
    char name[64];
    double v = 0, s = 0;
    std::string rest = line.substr(p + 20);
    const auto colon = rest.find(':');
    const auto paren = rest.find("( +/-");
    if (colon == std::string::npos || paren == std::string::npos) continue;
    k = std::stoi(rest.substr(0, colon));
    if (std::sscanf(rest.c_str() + colon + 1, "%63s %lf", name, &v) != 2) continue;
    s = std::stod(rest.substr(paren + 5));
    got[k] = {v, s};
  }
  if (got.size() != 26) {
    std::fprintf(stderr, "%s/single_crystal.out: %zu refined parameters found, 26 expected\n", dir.c_str(), got.size());
    return 1;
  }
  for (int k = 1; k <= 26; ++k) {
    const auto& [name, r] = ref[static_cast<std::size_t>(k - 1)];
    const auto [v, s] = got[k];
    const bool coordinate = name.size() > 2 && name[name.size() - 2] == '_' &&
                            (name.back() == 'x' || name.back() == 'y' || name.back() == 'z');
    if (coordinate) {
      check(name + " truth", v, r.truth, 3 * s);
      check(name + " fit", v, r.value, 1e-4);
    } else {
      check(name + " fit", v, r.value, 1e-3 * std::fabs(r.value));
    }
    check(name + " sigma", s, r.sigma, 0.05 * r.sigma);
  }
  // The last agreement factors of the log.
  std::ifstream log(dir + "/single_crystal.log");
  std::map<std::string, double> last;
  const std::pair<const char*, const char*> keys[] = {{"RF2", "=>    RF2 -factor :"},
                                                      {"RF2w", "=>    RF2w-factor :"},
                                                      {"RF", "=>    RF  -factor :"},
                                                      {"Chi2", "=>    Chi2(Intens):"}};
  while (std::getline(log, line))
    for (const auto& [k, text] : keys)
      if (const auto p = line.find(text); p != std::string::npos) last[k] = std::stod(line.substr(p + std::string(text).size()));
  if (last.size() != 4) {
    std::fprintf(stderr, "%s/single_crystal.log: the agreement factors were not found\n", dir.c_str());
    return 1;
  }
  for (const auto& [k, v] : last) check(k, v, factors[k], 1e-4 * std::fabs(factors[k]));
  std::printf(failures == 0 ? " every check holds\n" : " %d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
