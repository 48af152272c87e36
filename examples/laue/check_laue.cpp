// Checks a finished run of the Laue example: the refined values and sigmas of
// the listing's last cycle (laue.out) and the agreement factors of the run's
// log against data/reference.txt (the truth and an independent scipy
// least_squares fit of the same model, data and weights, gen_laue.py):
//   coordinates, spectrum coefficients, extinction and scale within 3 sigma
//   of the truth;
//   coordinates within 1e-4 of the fit, the spectrum coefficients, the
//   extinction and the scale within 1e-3 relative of it, every sigma within
//   5 % of the fit's;
//   RF2, RF2w, RF and Chi2(Intens) within 1e-4 relative of the fit's;
//   the agreement block of laue.sum, correction_file.inf and
//   exp_wavelength_histogram.dat written.
//   check_laue <run folder> <reference.txt> [--perturb]
// --perturb moves the fit's x(Mn1) by 2e-4 and its RF2 by 1e-3 relative, to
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
  std::printf(" %-26s %14.8f  reference %14.8f  tol %10.3g  %s\n", what.c_str(), got, want, tolerance,
              ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

void require(const std::string& what, bool ok) {
  std::printf(" %-26s %s\n", what.c_str(), ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

struct Ref {
  double truth, value, sigma;
};

// The program's name of a reference parameter: Mn1_x -> X_Mn1, Flux2 ->
// Laue_flux_2_pat1, Scale -> Scale1.
std::string program_name(const std::string& name) {
  if (name == "Scale") return "Scale1";
  if (name == "Ext1") return "Ext1";
  if (name.rfind("Flux", 0) == 0) return "Laue_flux_" + name.substr(4) + "_pat1";
  const auto u = name.find('_');
  std::string axis = name.substr(u + 1);
  for (char& c : axis) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return axis + "_" + name.substr(0, u);
}

std::string text_of(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: check_laue <run folder> <reference.txt> [--perturb]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const bool perturb = argc > 3 && std::string(argv[3]) == "--perturb";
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
  if (ref.size() != 14 || factors.size() != 4) {
    std::fprintf(stderr, "%s: expected 14 parameters and 4 factors\n", argv[2]);
    return 2;
  }
  if (perturb) {
    ref[1].second.value += 2e-4;
    factors["RF2"] *= 1.001;
  }
  // The last value and sigma of each parameter name in the listing.
  std::ifstream out(dir + "/laue.out");
  std::map<std::string, std::pair<double, double>> got;
  while (std::getline(out, line)) {
    const auto p = line.find("->  Parameter number");
    if (p == std::string::npos) continue;
    const std::string rest = line.substr(p + 20);
    const auto colon = rest.find(':');
    const auto paren = rest.find("( +/-");
    if (colon == std::string::npos || paren == std::string::npos) continue;
    char name[64];
    double v = 0;
    if (std::sscanf(rest.c_str() + colon + 1, "%63s %lf", name, &v) != 2) continue;
    got[name] = {v, std::stod(rest.substr(paren + 5))};
  }
  if (got.size() != 14) {
    std::fprintf(stderr, "%s/laue.out: %zu refined parameters found, 14 expected\n", dir.c_str(), got.size());
    return 1;
  }
  for (const auto& [name, r] : ref) {
    const auto it = got.find(program_name(name));
    if (it == got.end()) {
      std::fprintf(stderr, "%s/laue.out: no parameter %s\n", dir.c_str(), program_name(name).c_str());
      return 1;
    }
    const auto [v, s] = it->second;
    const bool coordinate = name.size() > 2 && name[name.size() - 2] == '_';
    check(name + " truth", v, r.truth, 3 * s);
    if (coordinate)
      check(name + " fit", v, r.value, 1e-4);
    else
      check(name + " fit", v, r.value, 1e-3 * std::fabs(r.value));
    check(name + " sigma", s, r.sigma, 0.05 * r.sigma);
  }
  // The last agreement factors of the log.
  std::ifstream log(dir + "/laue.log");
  std::map<std::string, double> last;
  const std::pair<const char*, const char*> keys[] = {{"RF2", "=>    RF2 -factor :"},
                                                      {"RF2w", "=>    RF2w-factor :"},
                                                      {"RF", "=>    RF  -factor :"},
                                                      {"Chi2", "=>    Chi2(Intens):"}};
  while (std::getline(log, line))
    for (const auto& [k, text] : keys)
      if (const auto p = line.find(text); p != std::string::npos)
        last[k] = std::stod(line.substr(p + std::string(text).size()));
  if (last.size() != 4) {
    std::fprintf(stderr, "%s/laue.log: the agreement factors were not found\n", dir.c_str());
    return 1;
  }
  for (const auto& [k, v] : last) check(k, v, factors[k], 1e-4 * std::fabs(factors[k]));
  // The files of the final output.
  const std::string sum = text_of(dir + "/laue.sum");
  require("laue.sum agreement block", sum.find("R-Factors and Chi2 for Integrated Intensity Pattern #  1") !=
                                           std::string::npos &&
                                       sum.find(" =>    Chi2(Intens): ") != std::string::npos);
  const std::string corr = text_of(dir + "/correction_file.inf");
  require("correction_file.inf", corr.rfind("   h   k   l      Lambda        Flux   Absorption", 0) == 0);
  const std::string hist = text_of(dir + "/exp_wavelength_histogram.dat");
  require("exp_wavelength_histogram", hist.rfind("     0.80000     0.02424     3.20000  !", 0) == 0);
  std::printf(failures == 0 ? " every check holds\n" : " %d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
