// Checks the runs of the flipping-ratio example against data/reference.txt
// (the truth, the sigmas of a least-squares fit at the truth and the
// noiseless ratios, gen_flipping_ratios.py):
//   refine   <run folder> <reference.txt> [--perturb]
//     the moments and form-factor terms of the listing's last cycle
//     (flipping_ratios.out) within 3 sigma of the truth, each sigma within
//     25 % of the fit's; the spin-density map flipping_ratios_dens.pgrid
//     written, with its largest value at a magnetic site;
//   simulate <run folder> <reference.txt> [--perturb]
//     the calculated ratio of every reflection (flipping_ratios_sim.prf)
//     within 3e-6 relative of the script's, 5e-5 where the nuclear part is
//     below a tenth of the largest (the ratios of the program are single
//     precision, and there its sums cancel);
//   search   <run folder> <reference.txt> [--perturb]
//     the moments of the rewritten control file (flipping_ratios_search.pcr)
//     parallel to the field and within 10 % of the truth.
// --perturb moves the truth (the first moment by 1 %, the first ratio by
// 1e-4 relative) to show that each check fails on a wrong reference. Exit
// status 0 when every check holds.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

int failures = 0;

void check(const std::string& what, double got, double want, double tolerance) {
  const bool ok = std::fabs(got - want) <= tolerance;
  std::printf(" %-28s %14.8f  reference %14.8f  tol %10.3g  %s\n", what.c_str(), got, want, tolerance,
              ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

void check_true(const std::string& what, bool ok, const std::string& detail) {
  std::printf(" %-28s %s  %s\n", what.c_str(), detail.c_str(), ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

struct Reference {
  std::vector<std::tuple<std::string, double, double>> params;  // name, truth, sigma
  std::map<std::array<int, 3>, std::pair<double, double>> ratios;  // R, |FN| / max |FN|
  std::array<double, 3> cell{};
};

Reference read_reference(const std::string& path) {
  Reference r;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    std::istringstream is(line);
    std::string w;
    is >> w;
    if (w == "#") {
      is >> w;
      if (w == "cell") is >> r.cell[0] >> r.cell[1] >> r.cell[2];
    } else if (w == "R") {
      std::array<int, 3> h{};
      double v = 0, fn = 0;
      is >> h[0] >> h[1] >> h[2] >> v >> fn;
      r.ratios[h] = {v, fn};
    } else if (!w.empty()) {
      double t = 0, s = 0;
      is >> t >> s;
      r.params.emplace_back(w, t, s);
    }
  }
  return r;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// The largest value of a .pgrid map, at its fractional position.
bool map_maximum(const std::string& path, std::array<double, 3>& at, std::string& title) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  char head[16], t[80];
  std::int32_t ints[4], n[3], total;
  float cell[6];
  in.read(head, 16);
  in.read(t, 80);
  in.read(reinterpret_cast<char*>(ints), sizeof ints);
  in.read(reinterpret_cast<char*>(n), sizeof n);
  in.read(reinterpret_cast<char*>(&total), sizeof total);
  in.read(reinterpret_cast<char*>(cell), sizeof cell);
  if (!in || total != n[0] * n[1] * n[2] || total <= 0) return false;
  title.assign(t, 79);
  title.erase(title.find_last_not_of(' ') + 1);
  std::vector<float> rho(static_cast<std::size_t>(total));
  in.read(reinterpret_cast<char*>(rho.data()), static_cast<std::streamsize>(rho.size() * sizeof(float)));
  if (!in) return false;
  const auto m = static_cast<std::int64_t>(std::max_element(rho.begin(), rho.end()) - rho.begin());
  at = {double(m % n[0]) / n[0], double((m / n[0]) % n[1]) / n[1], double(m / (std::int64_t(n[0]) * n[1])) / n[2]};
  return true;
}

int refine(const std::string& dir, Reference& ref) {
  std::ifstream out(dir + "/flipping_ratios.out");
  std::map<int, std::pair<double, double>> got;
  for (std::string line; std::getline(out, line);) {
    const auto p = line.find("->  Parameter number");
    if (p == std::string::npos) continue;
    const std::string rest = line.substr(p + 20);
    const auto colon = rest.find(':');
    const auto paren = rest.find("( +/-");
    if (colon == std::string::npos || paren == std::string::npos) continue;
    char name[64];
    double v = 0;
    if (std::sscanf(rest.c_str() + colon + 1, "%63s %lf", name, &v) != 2) continue;
    got[std::stoi(rest.substr(0, colon))] = {v, std::stod(rest.substr(paren + 5))};
  }
  if (got.size() != ref.params.size()) {
    std::fprintf(stderr, "%s/flipping_ratios.out: %zu refined parameters, %zu expected\n", dir.c_str(), got.size(),
                 ref.params.size());
    return 1;
  }
  for (std::size_t k = 0; k < ref.params.size(); ++k) {
    const auto& [name, truth, sigma] = ref.params[k];
    const auto [v, s] = got[static_cast<int>(k) + 1];
    check(name + " truth", v, truth, 3 * s);
    check(name + " sigma", s, sigma, 0.25 * sigma);
  }
  std::array<double, 3> at{};
  std::string title;
  const bool map = map_maximum(dir + "/flipping_ratios_dens.pgrid", at, title);
  check_true("spin-density map written", map && title == "Spin Density Generated by Quorvane", title);
  if (map) {
    // The 4c orbit of Mn (x, 1/4, z) and the 4b orbit of Ni in P n m a.
    const double x = 0.0475, z = 0.9902;
    const double sites[8][3] = {{x, 0.25, z}, {0.5 - x, 0.75, z + 0.5}, {-x, 0.75, -z}, {x + 0.5, 0.25, 0.5 - z},
                                {0, 0, 0.5},  {0.5, 0, 0},             {0, 0.5, 0.5}, {0.5, 0.5, 0}};
    double best = 1e9;
    for (const auto& s : sites) {
      double d2 = 0;
      for (int c = 0; c < 3; ++c) {
        double d = at[static_cast<std::size_t>(c)] - s[c];
        d -= std::round(d);
        d2 += std::pow(d * ref.cell[static_cast<std::size_t>(c)], 2);
      }
      best = std::min(best, std::sqrt(d2));
    }
    check("map maximum to a Mn or Ni site", best, 0.0, 0.25);
  }
  return 0;
}

int simulate(const std::string& dir, const Reference& ref) {
  const auto lines = read_lines(dir + "/flipping_ratios_sim.prf");
  std::size_t n = 0;
  double worst = 0, worst_weak = 0;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    std::istringstream is(lines[i]);
    double s, fo, fc, sg, d;
    std::array<int, 3> h{};
    if (!(is >> s >> fo >> fc >> sg >> d >> h[0] >> h[1] >> h[2])) continue;
    const auto it = ref.ratios.find(h);
    if (it == ref.ratios.end()) {
      check_true("reflection in the reference", false, std::to_string(h[0]) + " " + std::to_string(h[1]) + " " +
                                                            std::to_string(h[2]));
      continue;
    }
    ++n;
    const auto [want, fn] = it->second;
    const double rel = std::fabs(fc - want) / std::fabs(want);
    // Single-precision sums: where the nuclear part is a small difference of
    // large terms, R carries their round-off.
    const bool weak = fn < 0.1;
    (weak ? worst_weak : worst) = std::max(weak ? worst_weak : worst, rel);
    const double tolerance = weak ? 5e-5 : 3e-6;
    if (rel > tolerance)
      check("ratio " + std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]), fc, want,
            tolerance * want);
  }
  check_true("every reflection calculated", n == ref.ratios.size(),
             std::to_string(n) + " of " + std::to_string(ref.ratios.size()));
  check("largest relative difference", worst, 0.0, 3e-6);
  check("the same, weak nuclear part", worst_weak, 0.0, 5e-5);
  return 0;
}

int search(const std::string& dir, const Reference& ref) {
  const auto lines = read_lines(dir + "/flipping_ratios_search.pcr");
  for (const auto& [name, truth, sigma] : ref.params) {
    if (name.rfind("W0_", 0) != 0) continue;
    const std::string label = name.substr(3);
    double w0 = 1e9;
    for (std::size_t i = 0; i + 2 < lines.size(); ++i) {
      std::istringstream is(lines[i]);
      std::string l, t;
      if (!(is >> l >> t) || l != label || t != "MPOL") continue;
      std::istringstream v(lines[i + 2]);
      v >> w0;
      break;
    }
    check_true(name + " along the field", w0 > 0.0 && w0 < 1e8, std::to_string(w0));
    check(name + " found", w0, truth, 0.1 * truth);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: check_flipping_ratios refine|simulate|search <run folder> <reference.txt> [--perturb]\n");
    return 2;
  }
  const std::string mode = argv[1], dir = argv[2];
  Reference ref = read_reference(argv[3]);
  if (ref.params.size() != 4 || ref.ratios.empty()) {
    std::fprintf(stderr, "%s: expected 4 parameters and the ratios\n", argv[3]);
    return 2;
  }
  if (argc > 4 && std::string(argv[4]) == "--perturb") {
    std::get<1>(ref.params[0]) *= 1.01;
    std::get<1>(ref.params[2]) *= 1.3;
    ref.ratios.begin()->second.first *= 1.0 + 1e-4;
  }
  int status = 2;
  if (mode == "refine") status = refine(dir, ref);
  if (mode == "simulate") status = simulate(dir, ref);
  if (mode == "search") status = search(dir, ref);
  if (status != 0) return status;
  std::printf(failures == 0 ? " every check holds\n" : " %d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
