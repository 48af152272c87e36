// Checks of the MnF2 example runs.
//   check_mnf2 --compare <a> <b> <code a> <code b>
//     The runs in folders a and b (the same job with the group given two
//     ways) agree: chi^2 of their calculated profiles (<code>.prf, weights
//     1/max(counts, 1)) within 1e-6 relative, and every refined value of
//     the listings (<code>.out) within a hundredth of its sigma.
//   check_mnf2 --compare-setting <a> <b> <code a> <code b> <chi2 tolerance> [<name a>=<name b>[+<offset>] ...]
//     The same for a run b of the job in another setting: chi^2 within the
//     relative tolerance given (the cell and the reflections are other
//     numbers, so the two fits stop at values a rounding apart), and each
//     value of a compared with the value b lists under the name given
//     (less the offset: a coordinate moved with the origin), or under the
//     same name when none is given.
//   check_mnf2 --hkl <truth .hkl> <reference_hkl.txt> [--perturb <relative change>]
//     The truth job's reflection file: each F^2 (nuclear plus magnetic) of
//     at least 1 % of the largest equals the reference |F_N|^2 + |F_M|^2
//     within 1e-4 relative; every reflection is in the reference and every
//     reference reflection within the pattern is in the file. --perturb
//     changes the largest reference value first, to show the check fails.
//   check_mnf2 --group-lines <job.pcr> <rewritten.pcr>
//     The magnetic-group lines (from the one naming the magnetic space group
//     up to the atoms) of the rewritten control file are those of the job.
//   check_mnf2 --mcif <run folder> [--perturb-group | --perturb-moment]
//     The magnetic CIF of a run (mnf21.mcif): its group items and its
//     operations loop, with the time inversions, equal P4_2'/mnm' as the
//     magnetic database gives it (modulo lattice translations), and its
//     moment row of Mn equals the listing (mnf2.out): the refined component
//     and its sigma to the written digits, the others without sigma.
//     --perturb-group flips the time inversion of one database operator,
//     --perturb-moment moves the listed moment by 0.02: either must fail.
// Exit status 0 when every check holds.
#include <algorithm>
#include <cctype>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/magnetic/magnetic.h"
#include "library/magnetic/magnetic_builders.h"

namespace magnetic = qv::magnetic;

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

// The name a parameter of run a has in run b, and what b's value holds
// beyond a's.
struct Renamed {
  std::string name;
  double offset = 0;
};

int compare(const std::string& a, const std::string& b, const std::string& ca, const std::string& cb,
            double chi2_tolerance = 1e-6, const std::map<std::string, Renamed>& renamed = {}) {
  double xa, xb;
  int na, nb;
  if (!prf_chi2(a + "/" + ca + ".prf", xa, na) || !prf_chi2(b + "/" + cb + ".prf", xb, nb)) return 1;
  int failures = 0;
  const double rel = std::fabs(xa - xb) / std::max(xa, 1e-30);
  std::printf(" chi^2 %.9g (%d points) and %.9g (%d points): %.2e relative%s\n", xa, na, xb, nb, rel,
              rel <= chi2_tolerance && na == nb ? "  ok" : "  FAILED");
  failures += !(rel <= chi2_tolerance && na == nb);
  const auto va = refined_values(a + "/" + ca + ".out"), vb = refined_values(b + "/" + cb + ".out");
  if (va.empty() || va.size() != vb.size()) {
    std::printf(" the listings refine %zu and %zu parameters  FAILED\n", va.size(), vb.size());
    return 1;
  }
  for (const auto& [name, r] : va) {
    const auto re = renamed.find(name);
    const std::string other = re == renamed.end() ? name : re->second.name;
    const double offset = re == renamed.end() ? 0.0 : re->second.offset;
    const auto it = vb.find(other);
    if (it == vb.end()) {
      std::printf(" %s: not refined in %s as %s  FAILED\n", name.c_str(), b.c_str(), other.c_str());
      ++failures;
      continue;
    }
    const double d = std::fabs(r.value + offset - it->second.value),
                 limit = 0.01 * std::max(r.sigma, it->second.sigma);
    const bool ok = d <= limit;
    std::printf(" %-18s %14.8g %-18s %14.8g  |d| %.2e, sigma/100 %.2e%s\n", name.c_str(), r.value, other.c_str(),
                it->second.value, d, limit, ok ? "  ok" : "  FAILED");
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

// ---- The magnetic CIF ---------------------------------------------------------

// An operation as rotation rows, translation in twelfths modulo whole cells
// and time inversion: the key by which the two lists are compared.
using Op_Key = std::array<int, 13>;

// "v" or "v(s)": the value, its sigma (0 without), and the unit of the
// last digit written.
struct Cif_Number {
  double value = 0, sigma = 0, unit = 1;
  bool has_sigma = false;
};

bool cif_number(const std::string& t, Cif_Number& n) {
  const std::size_t open = t.find('(');
  const std::string v = t.substr(0, open);
  char* end = nullptr;
  n.value = std::strtod(v.c_str(), &end);
  if (v.empty() || *end != '\0') return false;
  const std::size_t dot = v.find('.');
  n.unit = dot == std::string::npos ? 1.0 : std::pow(10.0, -static_cast<double>(v.size() - dot - 1));
  n.has_sigma = open != std::string::npos;
  if (n.has_sigma) {
    if (t.back() != ')') return false;
    n.sigma = std::stod(t.substr(open + 1, t.size() - open - 2)) * n.unit;
  }
  return true;
}

// One coordinate of "x,y,z" form ("-y+1/2"): its row and its translation.
bool parse_component(const std::string& c, std::array<int, 3>& row, double& t) {
  row = {0, 0, 0};
  t = 0;
  std::size_t i = 0;
  while (i < c.size()) {
    int sign = 1;
    if (c[i] == '+' || c[i] == '-') sign = c[i++] == '-' ? -1 : 1;
    if (i >= c.size()) return false;
    if (c[i] == 'x' || c[i] == 'y' || c[i] == 'z') {
      row[static_cast<std::size_t>(c[i] - 'x')] += sign;
      ++i;
      continue;
    }
    std::size_t used = 0;
    const double num = std::stod(c.substr(i), &used);
    i += used;
    double den = 1;
    if (i < c.size() && c[i] == '/') {
      ++i;
      den = std::stod(c.substr(i), &used);
      i += used;
    }
    if (den == 0) return false;
    t += sign * num / den;
  }
  return true;
}

int twelfths(double t) {
  const int k = static_cast<int>(std::lround(t * 12.0));
  return ((k % 12) + 12) % 12;
}

int compare_mcif(const std::string& dir, bool perturb_group, bool perturb_moment) {
  const std::string path = dir + "/mnf21.mcif";
  const auto lines = read_lines(path);
  if (lines.empty()) return 1;
  int failures = 0;
  auto expect = [&](bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? " ok  " : " FAIL", what.c_str());
    if (!ok) ++failures;
  };
  auto item = [&](const std::string& name) {
    for (const auto& l : lines)
      if (l.rfind(name + " ", 0) == 0) {
        std::istringstream s(l.substr(name.size()));
        std::string v;
        s >> v;
        return v;
      }
    return std::string("(missing)");
  };

  magnetic::Magnetic_Space_Group_Type g;
  magnetic::Set_Magnetic_Group_From_Database("P4_2'/mnm'", "a,b,c;0,0,0", g);
  if (magnetic::Magnetic_Error_State.flag || g.Multiplicity == 0) {
    std::fprintf(stderr, "check_mnf2: the group from the database: %s\n",
                 std::string(magnetic::Magnetic_Error_State.message.trimmed()).c_str());
    return 1;
  }
  expect(item("_space_group.magn_number_BNS") == std::string(g.BNS_Number.trimmed()),
         "BNS number " + item("_space_group.magn_number_BNS"));
  expect(item("_space_group.magn_name_BNS") == "P4_2'/mnm'", "BNS symbol " + item("_space_group.magn_name_BNS"));
  expect(item("_parent_space_group.IT_number") == std::to_string(g.Parent_Number),
         "parent IT number " + item("_parent_space_group.IT_number"));

  std::vector<Op_Key> reference;
  for (int i = 0; i < g.Multiplicity; ++i) {
    const auto& op = g.Operators[static_cast<std::size_t>(i)];
    Op_Key k{};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) k[static_cast<std::size_t>(3 * r + c)] = op.Rotation(r + 1, c + 1);
      k[static_cast<std::size_t>(9 + r)] = twelfths(op.Translation[static_cast<std::size_t>(r)]);
    }
    const bool flip = perturb_group && i == 1;
    k[12] = (g.Magnetic_Operators[static_cast<std::size_t>(i)].Phase > 0) != flip ? 1 : -1;
    reference.push_back(k);
  }

  // The operations loop: the rows after its two names, up to a blank line.
  std::vector<Op_Key> written;
  bool bad_row = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("_space_group_symop_magn_operation.xyz") == std::string::npos) continue;
    for (std::size_t j = i + 1; j < lines.size(); ++j) {
      std::istringstream s(lines[j]);
      std::string id, xyz;
      if (!(s >> id >> xyz)) break;
      std::vector<std::string> parts;
      std::stringstream ps(xyz);
      for (std::string p; std::getline(ps, p, ',');) parts.push_back(p);
      Op_Key k{};
      bool ok = parts.size() == 4 && (parts[3] == "+1" || parts[3] == "-1");
      for (int r = 0; ok && r < 3; ++r) {
        std::array<int, 3> row;
        double t;
        ok = parse_component(parts[static_cast<std::size_t>(r)], row, t);
        for (int c = 0; c < 3; ++c) k[static_cast<std::size_t>(3 * r + c)] = row[static_cast<std::size_t>(c)];
        k[static_cast<std::size_t>(9 + r)] = twelfths(t);
      }
      if (!ok) {
        std::fprintf(stderr, "check_mnf2: %s line %zu: not an operation: %s\n", path.c_str(), j + 1, lines[j].c_str());
        bad_row = true;
        break;
      }
      k[12] = parts[3] == "+1" ? 1 : -1;
      written.push_back(k);
    }
    break;
  }
  auto sorted = [](std::vector<Op_Key> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  expect(!bad_row && written.size() == reference.size() && sorted(written) == sorted(reference),
         std::to_string(written.size()) + " operations with their time inversions against the database's " +
             std::to_string(reference.size()));
  const bool centring_loop = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find("_space_group_symop_magn_centering") != std::string::npos;
  });
  expect(!centring_loop && g.Centring_Count <= 1 && g.Anticentring_Count == 0, "no centring loop for a primitive group");

  // The moment row of Mn against the listing.
  const auto listed = refined_values(dir + "/mnf2.out");
  std::vector<std::string> row;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find("_atom_site_moment.crystalaxis_z") != std::string::npos && i + 1 < lines.size()) {
      std::istringstream s(lines[i + 1]);
      for (std::string t; s >> t;) row.push_back(t);
    }
  expect(row.size() == 4 && row[0] == "Mn", "one moment row for Mn");
  if (row.size() != 4) return 1;
  int refined = 0;
  for (int c = 0; c < 3; ++c) {
    const std::string axis(1, "xyz"[c]);
    Cif_Number n;
    if (!cif_number(row[static_cast<std::size_t>(c + 1)], n)) {
      expect(false, "M" + axis + " is a number: " + row[static_cast<std::size_t>(c + 1)]);
      continue;
    }
    const auto it = listed.find("R" + axis + "_Mn_ph1");
    if (it == listed.end()) {
      expect(!n.has_sigma && n.value == 0.0, "M" + axis + " fixed at 0: " + row[static_cast<std::size_t>(c + 1)]);
      continue;
    }
    ++refined;
    const double value = it->second.value + (perturb_moment ? 0.02 : 0.0);
    const double tol = 0.5 * n.unit + 1e-9;
    char text[160];
    std::snprintf(text, sizeof text, "M%s %s against the listing's %.5f(%.5f)", axis.c_str(),
                  row[static_cast<std::size_t>(c + 1)].c_str(), value, it->second.sigma);
    expect(n.has_sigma && std::abs(n.value - value) <= tol && std::abs(n.sigma - it->second.sigma) <= tol, text);
  }
  expect(refined == 1, "one refined moment component");
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "--compare") return compare(args[1], args[2], args[3], args[4]);
  if (args.size() >= 6 && args[0] == "--compare-setting") {
    std::map<std::string, Renamed> renamed;
    for (std::size_t i = 6; i < args.size(); ++i) {
      const std::size_t eq = args[i].find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "check_mnf2: %s is no <name a>=<name b>[+<offset>]\n", args[i].c_str());
        return 2;
      }
      std::string to = args[i].substr(eq + 1);
      double offset = 0;
      // the offset: a sign followed by a number ("U-Cagl" is a name)
      for (std::size_t k = 1; k + 1 < to.size(); ++k)
        if ((to[k] == '+' || to[k] == '-') && (std::isdigit(static_cast<unsigned char>(to[k + 1])) || to[k + 1] == '.')) {
          offset = std::stod(to.substr(k));
          to.resize(k);
          break;
        }
      renamed[args[i].substr(0, eq)] = {to, offset};
    }
    return compare(args[1], args[2], args[3], args[4], std::stod(args[5]), renamed);
  }
  if ((args.size() == 3 || (args.size() == 5 && args[3] == "--perturb")) && args[0] == "--hkl")
    return compare_hkl(args[1], args[2], args.size() == 5 ? std::stod(args[4]) : 0.0);
  if (args.size() == 3 && args[0] == "--group-lines") return compare_group_lines(args[1], args[2]);
  if ((args.size() == 2 || (args.size() == 3 && (args[2] == "--perturb-group" || args[2] == "--perturb-moment"))) &&
      args[0] == "--mcif")
    return compare_mcif(args[1], args.size() == 3 && args[2] == "--perturb-group",
                        args.size() == 3 && args[2] == "--perturb-moment");
  std::fprintf(stderr,
               "usage: check_mnf2 --compare <a> <b> <code a> <code b>\n"
               "       check_mnf2 --compare-setting <a> <b> <code a> <code b> <chi2 tolerance> [<name a>=<name b>[+<offset>] ...]\n"
               "       check_mnf2 --hkl <truth .hkl> <reference> [--perturb <relative change>]\n"
               "       check_mnf2 --group-lines <job.pcr> <rewritten.pcr>\n"
               "       check_mnf2 --mcif <run folder> [--perturb-group | --perturb-moment]\n");
  return 2;
}
