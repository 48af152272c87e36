// Checks of the MnF2 example runs.
//   check_mnf2 --compare <a> <b> <code a> <code b>
//     The runs in folders a and b (the same job with the group given two
//     ways) agree: chi^2 of their calculated profiles (<code>.prf, weights
//     1/max(counts, 1)) within 1e-6 relative, and every refined value of
//     the listings (<code>.out) within a hundredth of its sigma.
//   check_mnf2 --hkl <truth .hkl> <reference_hkl.txt> [--perturb <relative change>]
//     The truth job's reflection file: each F^2 (nuclear plus magnetic) of
//     at least 1 % of the largest equals the reference |F_N|^2 + |F_M|^2
//     within 1e-4 relative; every reflection is in the reference and every
//     reference reflection within the pattern is in the file. --perturb
//     changes the largest reference value first, to show the check fails.
//   check_mnf2 --group-lines <job.pcr> <rewritten.pcr>
//     The magnetic-group lines (from the one naming the magnetic space group
//     up to the atoms) of the rewritten control file are those of the job.
// Exit status 0 when every check holds.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  if (!in) std::fprintf(stderr, "check_mnf2: cannot read %s\n", path.c_str());
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

// chi^2 per point of a .prf file: columns 2theta, yobs, ycalc after the header.
bool prf_chi2(const std::string& path, double& chi2, int& points) {
  chi2 = 0, points = 0;
  for (const auto& l : read_lines(path)) {
    std::istringstream s(l);
    double x, yo, yc;
    // the point lines are the tab-separated ones without reflection indices
    if (l.find('\t') == std::string::npos || l.find('(') != std::string::npos || !(s >> x >> yo >> yc)) continue;
    chi2 += (yo - yc) * (yo - yc) / std::max(yo, 1.0);
    ++points;
  }
  return points > 0;
}

struct Refined {
  double value = 0, sigma = 0;
};

// The block of symbolic names and final values of a listing.
std::map<std::string, Refined> refined_values(const std::string& path) {
  std::map<std::string, Refined> out;
  bool in_block = false;
  for (const auto& l : read_lines(path)) {
    if (l.find("SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS") != std::string::npos) {
      in_block = true;
      out.clear();
      continue;
    }
    if (!in_block) continue;
    const std::size_t p = l.find("Parameter number");
    if (p == std::string::npos) {
      if (!out.empty()) in_block = false;
      continue;
    }
    std::string t = l.substr(l.find(':', p) + 1);
    if (const std::size_t pm = t.find("+/-"); pm != std::string::npos) t.replace(pm, 3, "   ");
    for (char& c : t)
      if (c == '(' || c == ')') c = ' ';
    std::istringstream s(t);
    std::string name;
    Refined r;
    if (s >> name >> r.value >> r.sigma) out[name] = r;
  }
  return out;
}

int compare(const std::string& a, const std::string& b, const std::string& ca, const std::string& cb) {
  double xa, xb;
  int na, nb;
  if (!prf_chi2(a + "/" + ca + ".prf", xa, na) || !prf_chi2(b + "/" + cb + ".prf", xb, nb)) return 1;
  int failures = 0;
  const double rel = std::fabs(xa - xb) / std::max(xa, 1e-30);
  std::printf(" chi^2 %.9g (%d points) and %.9g (%d points): %.2e relative%s\n", xa, na, xb, nb, rel,
              rel <= 1e-6 && na == nb ? "  ok" : "  FAILED");
  failures += !(rel <= 1e-6 && na == nb);
  const auto va = refined_values(a + "/" + ca + ".out"), vb = refined_values(b + "/" + cb + ".out");
  if (va.empty() || va.size() != vb.size()) {
    std::printf(" the listings refine %zu and %zu parameters  FAILED\n", va.size(), vb.size());
    return 1;
  }
  for (const auto& [name, r] : va) {
    const auto it = vb.find(name);
    if (it == vb.end()) {
      std::printf(" %s: not refined in %s  FAILED\n", name.c_str(), b.c_str());
      ++failures;
      continue;
    }
    const double d = std::fabs(r.value - it->second.value), limit = 0.01 * std::max(r.sigma, it->second.sigma);
    const bool ok = d <= limit;
    std::printf(" %-18s %14.8g %14.8g  |d| %.2e, sigma/100 %.2e%s\n", name.c_str(), r.value, it->second.value, d,
                limit, ok ? "  ok" : "  FAILED");
    failures += !ok;
  }
  std::printf(" %s\n", failures == 0 ? "the two runs agree" : "CHECKS FAILED");
  return failures == 0 ? 0 : 1;
}

using Key = std::array<int, 3>;

Key canonical(int h, int k, int l) {
  std::array<int, 2> ab{std::abs(h), std::abs(k)};
  std::sort(ab.begin(), ab.end());
  return {ab[0], ab[1], std::abs(l)};
}

int compare_hkl(const std::string& hkl_path, const std::string& reference_path, double perturb) {
  struct Row {
    double inv_d2, f2;
  };
  std::map<Key, Row> reference;
  for (const auto& l : read_lines(reference_path)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    int h, k, m;
    double q, fn2, fm2;
    if (s >> h >> k >> m >> q >> fn2 >> fm2) reference[canonical(h, k, m)] = {q, fn2 + fm2};
  }
  if (reference.empty()) return 1;
  auto largest = std::max_element(reference.begin(), reference.end(),
                                  [](const auto& x, const auto& y) { return x.second.f2 < y.second.f2; });
  largest->second.f2 *= 1.0 + perturb;
  const double f2_max = largest->second.f2;
  std::vector<Key> seen;
  int compared = 0, bad = 0, unknown = 0;
  double worst = 0, d_min = 1e9;
  for (const auto& l : read_lines(hkl_path)) {
    std::istringstream t(l);
    int h, k, m, mult;
    double sf, tt, d, q, f2;
    if (!(t >> h >> k >> m >> mult >> sf >> tt >> d >> q >> f2)) continue;
    const Key key = canonical(h, k, m);
    seen.push_back(key);
    d_min = std::min(d_min, d);
    const auto r = reference.find(key);
    if (r == reference.end() || std::fabs(1.0 / std::sqrt(r->second.inv_d2) - d) > 2e-6) {
      std::printf(" %4d%4d%4d d %.6f: not in the reference, or another d\n", h, k, m, d);
      ++unknown;
      continue;
    }
    if (r->second.f2 < 0.01 * f2_max) continue;
    ++compared;
    const double dev = std::fabs(f2 - r->second.f2);
    worst = std::max(worst, dev / r->second.f2);
    if (dev > 1e-4 * r->second.f2 + 5e-6) {
      std::printf(" %4d%4d%4d F2 %.5f, reference %.8f: off by %.2e relative  FAILED\n", h, k, m, f2, r->second.f2,
                  dev / r->second.f2);
      ++bad;
    }
  }
  int missing = 0;
  for (const auto& [key, r] : reference)
    if (1.0 / std::sqrt(r.inv_d2) >= d_min + 1e-6 && std::find(seen.begin(), seen.end(), key) == seen.end()) ++missing;
  std::printf(" %s: %zu reflections, %d with F^2 >= 1 %% of the largest compared, largest deviation %.2e relative;"
              " %d bad, %d unknown, %d missing\n",
              hkl_path.c_str(), seen.size(), compared, worst, bad, unknown, missing);
  const bool ok = bad == 0 && unknown == 0 && missing == 0 && compared > 0;
  std::printf(" %s\n", ok ? "the truth's F^2 agree with the reference" : "CHECKS FAILED");
  return ok ? 0 : 1;
}

std::vector<std::string> group_lines(const std::string& path) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& l : read_lines(path)) {
    if (!in && l.find("Magnetic Space") != std::string::npos) in = true;
    if (!in) continue;
    if (l.find("Atom") != std::string::npos) break;
    out.push_back(l.substr(0, l.find_last_not_of(' ') + 1));
  }
  return out;
}

int compare_group_lines(const std::string& job, const std::string& rewritten) {
  const auto a = group_lines(job), b = group_lines(rewritten);
  const bool ok = !a.empty() && a == b;
  std::printf(" %zu magnetic-group lines in %s, %zu in %s: %s\n", a.size(), job.c_str(), b.size(), rewritten.c_str(),
              ok ? "the same" : "DIFFERENT");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "--compare") return compare(args[1], args[2], args[3], args[4]);
  if ((args.size() == 3 || (args.size() == 5 && args[3] == "--perturb")) && args[0] == "--hkl")
    return compare_hkl(args[1], args[2], args.size() == 5 ? std::stod(args[4]) : 0.0);
  if (args.size() == 3 && args[0] == "--group-lines") return compare_group_lines(args[1], args[2]);
  std::fprintf(stderr,
               "usage: check_mnf2 --compare <a> <b> <code a> <code b>\n"
               "       check_mnf2 --hkl <truth .hkl> <reference> [--perturb <relative change>]\n"
               "       check_mnf2 --group-lines <job.pcr> <rewritten.pcr>\n");
  return 2;
}
