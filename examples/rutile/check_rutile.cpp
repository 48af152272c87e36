// Checks a finished run of the rutile example against the truth of
// rutile_truth.pcr: the run converged before its cycle limit, Rwp/Rexp lies
// in [0.95, 1.05], and every value the listing rutile.out reports for the
// last cycle lies within 4 sigma and within its tolerance of the truth:
// x(O) 1.5e-3, B 0.15 A^2, zero 0.01 deg, the background at 20 points 2 %;
// the values of the control file rewritten by the run (a, c 3e-4 A, scale
// 3 %, eta 0.05, the FWHM from U, V, W at 30, 90 and 140 degrees 3 %) within
// their tolerance, and the summary's Rwp/Rexp in [0.95, 1.05].
// The refined values and sigmas are taken from the listing's block of
// symbolic names (a, c, scale, eta and U, V, W get their 4-sigma test there;
// the sigma of a FWHM or a background value is bounded by the sum of the
// terms |dF/dp|*sigma(p), which holds whatever the correlations).
// With --reference, the calculated-profile file rutile.prf is read back:
// Yobs equals the data file's counts times the file's scale s, the difference
// column (Yobs - Ycal) - y/4, the background column the refined polynomial
// less s*Bmin/4, every reflection sits where Bragg's law puts it with the
// refined cell, wavelength and zero, and the reflections are those of the
// independent reference list inside the pattern.
//   check_rutile <run folder> [--move-x <dx>] [--reference <rutile_reference.txt>]
//   check_rutile --compare <first run folder> <second run folder> [<limit in sigma>]
//   check_rutile --hkl <truth .hkl> <rutile_reference.txt> [--perturb <relative change>]
// --move-x adds dx to the refined x(O) before the comparison, to show that
// the check fails on a wrong result. --compare checks that every refined
// value of the second run lies within limit (default 0.1) times the first
// run's sigma of the first run's value. --hkl compares the F^2 of the truth
// job's reflection file with the reference (cctbx) within 1e-5 relative for
// |F| >= 10 % of the largest, plus half a unit of the file's last decimal;
// --perturb changes the reference's largest F^2 to show that the check fails.
// Exit status 0 when every check holds.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double X_O = 0.3048, B_Ti = 0.45, B_O = 0.60, Zero = 0.02, Bkpos = 80.0;
constexpr double A = 4.5937, C = 2.9587, Scale = 43.0, Eta = 0.5, U = 0.08, V = -0.15, W = 0.10;
constexpr double Bkg[3] = {200.0, -30.0, 10.0};
constexpr int NCY = 30;

int failures = 0;

void check(const char* what, double got, double sigma, double truth, double tolerance) {
  const double d = std::fabs(got - truth);
  const bool ok = d <= tolerance && d <= 4.0 * sigma;
  std::printf(" %-22s %12.6f +- %10.6f  truth %10.6f  |d| %9.6f  tol %9.6f  %s\n", what, got, sigma, truth, d,
              tolerance, ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

// The values on the line after the header line that starts with `header`.
bool values_after(const std::vector<std::string>& lines, const std::string& header, double* v, int n) {
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].compare(0, header.size(), header) != 0) continue;
    std::istringstream s(lines[i + 1]);
    for (int k = 0; k < n; ++k) {
      if (!(s >> v[k])) return false;
    }
    return true;
  }
  return false;
}

// A value of the rewritten control file, which holds no sigma: tolerance only.
void check_value(const char* what, double got, double truth, double tolerance) {
  const double d = std::fabs(got - truth);
  const bool ok = d <= tolerance;
  std::printf(" %-22s %12.6f                truth %10.6f  |d| %9.6f  tol %9.6f  %s\n", what, got, truth, d, tolerance,
              ok ? "ok" : "FAILED");
  if (!ok) ++failures;
}

double fwhm(double u, double v, double w, double two_theta) {
  const double t = std::tan(two_theta * 3.14159265358979 / 360.0);
  return std::sqrt(u * t * t + v * t + w);
}

double background(const double c[3], double x) {
  const double t = x / Bkpos - 1.0;
  return c[0] + c[1] * t + c[2] * t * t;
}


std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

struct Refined {
  double value = 0, sigma = 0;
};

// The block " SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"
// of a listing: "->  Parameter number    n :   <name>   <value>( +/-   <sigma> )".
std::map<std::string, Refined> refined_parameters(const std::vector<std::string>& lines) {
  std::map<std::string, Refined> p;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].find("SYMBOLIC NAMES AND FINAL VALUES AND SIGMA") == std::string::npos) ++i;
  for (++i; i < lines.size(); ++i) {
    const std::size_t arrow = lines[i].find("->  Parameter number");
    if (arrow == std::string::npos) {
      if (!p.empty() && lines[i].find_first_not_of(' ') != std::string::npos) break;
      continue;
    }
    std::string rest = lines[i].substr(lines[i].find(':', arrow) + 1);
    for (char& ch : rest) {
      if (ch == '(' || ch == ')') ch = ' ';
    }
    std::istringstream t(rest);
    std::string name, pm;
    Refined r;
    if (t >> name >> r.value >> pm >> r.sigma && pm == "+/-") p[name] = r;
  }
  return p;
}

// One of the refined parameters, or a failure naming it.
Refined get(const std::map<std::string, Refined>& p, const std::string& name) {
  const auto at = p.find(name);
  if (at != p.end()) return at->second;
  std::printf(" the listing has no refined parameter %s\n", name.c_str());
  ++failures;
  return {};
}

// Indices of the Laue class 4/mmm in one form: |h| >= |k| >= 0, |l|.
std::array<int, 3> canonical(int h, int k, int l) {
  return {std::max(std::abs(h), std::abs(k)), std::min(std::abs(h), std::abs(k)), std::abs(l)};
}

struct Reference_Reflection {
  std::array<int, 3> hkl{};
  int mult = 0;
  double d = 0, f2 = 0;
};

std::vector<Reference_Reflection> read_reference(const std::string& path) {
  std::vector<Reference_Reflection> list;
  for (const std::string& l : read_lines(path)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream t(l);
    Reference_Reflection r;
    int h, k, m;
    if (t >> h >> k >> m >> r.mult >> r.d >> r.f2) {
      r.hkl = canonical(h, k, m);
      list.push_back(r);
    }
  }
  if (list.empty()) {
    std::printf(" no reflections in the reference %s\n", path.c_str());
    ++failures;
  }
  return list;
}

constexpr double Degree = 57.29577951308232;
constexpr double Lambda = 1.5, Thmin = 10.0, Thmax = 150.0;

double bragg_two_theta(const std::array<int, 3>& hkl, double a, double c) {
  const double inv_d2 = (hkl[0] * hkl[0] + hkl[1] * hkl[1]) / (a * a) + hkl[2] * hkl[2] / (c * c);
  const double s = Lambda * std::sqrt(inv_d2) / 2.0;
  return s < 1.0 ? 2.0 * std::asin(s) * Degree : 999.0;
}

std::vector<std::string> split_tabs(const std::string& l) {
  std::vector<std::string> cols;
  std::size_t from = 0;
  for (;;) {
    const std::size_t tab = l.find('\t', from);
    cols.push_back(l.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
    if (tab == std::string::npos) return cols;
    from = tab + 1;
  }
}

bool blank(const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; }

// The calculated-profile file read back against the data file, the refined
// values and the reference list.
void check_profile_file(const std::string& dir, const std::map<std::string, Refined>& p,
                        const std::vector<Reference_Reflection>& reference) {
  const std::vector<std::string> prf = read_lines(dir + "/rutile.prf");
  const std::vector<std::string> dat = read_lines(dir + "/rutile.dat");
  if (prf.size() < 5 || dat.size() < 7) {
    std::printf(" rutile.prf or rutile.dat is missing or too short\n");
    ++failures;
    return;
  }
  std::vector<double> counts;
  for (std::size_t i = 6; i < dat.size(); ++i) {
    std::istringstream t(dat[i]);
    double x, y;
    if (t >> x >> y) counts.push_back(y);
  }
  std::size_t at = 0;
  while (at < prf.size() && prf[at].compare(0, 7, " 2Theta") != 0) ++at;
  std::vector<std::array<double, 5>> points;
  struct Line {
    double pos;
    std::array<int, 3> hkl;
  };
  std::vector<Line> refl;
  for (++at; at < prf.size(); ++at) {
    const std::vector<std::string> c = split_tabs(prf[at]);
    if (c.size() >= 7 && blank(c[1])) {
      int h, k, l;
      if (std::sscanf(c[6].c_str(), "(%d %d %d)", &h, &k, &l) == 3) refl.push_back({std::stod(c[0]), {h, k, l}});
    } else if (c.size() == 5) {
      std::array<double, 5> v{};
      for (int j = 0; j < 5; ++j) v[static_cast<std::size_t>(j)] = std::stod(c[static_cast<std::size_t>(j)]);
      points.push_back(v);
    }
  }
  if (points.size() != counts.size() || refl.empty()) {
    std::printf(" rutile.prf: %zu points (the data file has %zu), %zu reflections  FAILED\n", points.size(),
                counts.size(), refl.size());
    ++failures;
    return;
  }
  // The file's scale s and shift y from the largest Yobs or Ycal (as written).
  double ymax = 0;
  for (const auto& v : points) ymax = std::max({ymax, v[1], v[2]});
  double s = 1.0, y = ymax;
  while (y >= 1.0e6) {
    s *= 0.1;
    y *= s;
  }
  const Refined zero = get(p, "Zero_pat1"), a = get(p, "Cell_A_ph1_pat1"), c = get(p, "Cell_C_ph1_pat1");
  const double bk[3] = {get(p, "Bck_0_pat1").value, get(p, "Bck_1_pat1").value, get(p, "Bck_2_pat1").value};
  double bmin = 1.0e20;
  for (const auto& v : points) bmin = std::min(bmin, background(bk, v[0]));
  double worst_y = 0, worst_diff = 0, worst_bk = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const auto& v = points[i];
    worst_y = std::max(worst_y, std::fabs(v[1] - counts[i] * s));
    worst_diff = std::max(worst_diff, std::fabs(v[3] - ((v[1] - v[2]) - y / 4.0)));
    worst_bk = std::max(worst_bk, std::fabs(v[4] - (background(bk, v[0]) * s - s * bmin / 4.0)));
  }
  // One decimal is written at this height; the background is recomputed from
  // the refined coefficients as listed.
  const bool ok_y = worst_y <= 0.051, ok_diff = worst_diff <= 0.2, ok_bk = worst_bk <= 0.2;
  std::printf(" .prf: %zu points, s %.4g, y %.1f; |Yobs - counts*s| <= %.3f %s, |Df - ((Yobs-Ycal) - y/4)| <= %.3f %s,"
              " |Bk - (background*s - s*Bmin/4)| <= %.3f %s\n",
              points.size(), s, y, worst_y, ok_y ? "ok" : "FAILED", worst_diff, ok_diff ? "ok" : "FAILED", worst_bk,
              ok_bk ? "ok" : "FAILED");
  failures += !ok_y + !ok_diff + !ok_bk;
  // Positions by Bragg's law with the refined cell, wavelength and zero.
  double worst_pos = 0;
  std::vector<std::array<int, 3>> seen;
  int unknown = 0;
  for (const Line& r : refl) {
    worst_pos = std::max(worst_pos, std::fabs(r.pos - (bragg_two_theta(r.hkl, a.value, c.value) + zero.value)));
    const auto key = canonical(r.hkl[0], r.hkl[1], r.hkl[2]);
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) ++unknown;
    seen.push_back(key);
    if (std::none_of(reference.begin(), reference.end(), [&](const auto& q) { return q.hkl == key; })) ++unknown;
  }
  int missing = 0;
  for (const auto& q : reference) {
    const double tt = bragg_two_theta(q.hkl, a.value, c.value) + zero.value;
    if (tt >= Thmin && tt <= Thmax && std::find(seen.begin(), seen.end(), q.hkl) == seen.end()) ++missing;
  }
  const bool ok_pos = worst_pos <= 2e-4, ok_set = unknown == 0 && missing == 0;
  std::printf(" .prf: %zu reflections, largest |P - (2 asin(lambda/2d) + zero)| %.5f deg %s; %d unknown or repeated,"
              " %d of the reference inside %.0f-%.0f deg missing %s\n",
              refl.size(), worst_pos, ok_pos ? "ok" : "FAILED", unknown, missing, Thmin, Thmax,
              ok_set ? "ok" : "FAILED");
  failures += !ok_pos + !ok_set;
}

// Every refined value of the second run within limit * sigma of the first's.
int compare_runs(const std::string& first, const std::string& second, double limit) {
  const auto p1 = refined_parameters(read_lines(first + "/rutile.out"));
  const auto p2 = refined_parameters(read_lines(second + "/rutile.out"));
  if (p1.empty() || p1.size() != p2.size()) {
    std::printf(" the listings hold %zu and %zu refined parameters\n", p1.size(), p2.size());
    return 1;
  }
  for (const auto& [name, r1] : p1) {
    const Refined r2 = get(p2, name);
    const double moved = std::fabs(r2.value - r1.value);
    const bool ok = moved <= limit * r1.sigma;
    std::printf(" %-18s %14.8g -> %14.8g  sigma %10.4g  moved %7.3f sigma  %s\n", name.c_str(), r1.value, r2.value,
                r1.sigma, r1.sigma > 0 ? moved / r1.sigma : 0.0, ok ? "ok" : "FAILED");
    if (!ok) ++failures;
  }
  std::printf(" %s\n", failures == 0 ? "no value moved by more than the limit" : "CHECKS FAILED");
  return failures == 0 ? 0 : 1;
}

// The truth job's reflection file (Hkl 5) against the cctbx reference.
int compare_hkl(const std::string& hkl_path, const std::string& reference_path, double perturb) {
  std::vector<Reference_Reflection> reference = read_reference(reference_path);
  if (reference.empty()) return 1;
  auto largest = std::max_element(reference.begin(), reference.end(),
                                  [](const auto& x, const auto& y) { return x.f2 < y.f2; });
  largest->f2 *= 1.0 + perturb;
  const double f2_max = largest->f2;
  const std::vector<std::string> lines = read_lines(hkl_path);
  std::vector<std::array<int, 3>> seen;
  int compared = 0, bad = 0, unknown = 0;
  double worst = 0;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    std::istringstream t(lines[i]);
    int h, k, l, m;
    double sf, tt, d, q, f2;
    if (!(t >> h >> k >> l >> m >> sf >> tt >> d >> q >> f2)) continue;
    const auto key = canonical(h, k, l);
    seen.push_back(key);
    const auto r = std::find_if(reference.begin(), reference.end(), [&](const auto& x) { return x.hkl == key; });
    if (r == reference.end() || r->mult != m || std::fabs(r->d - d) > 2e-6) {
      std::printf(" %4d%4d%4d mult %d d %.6f: not in the reference, or another multiplicity or d\n", h, k, l, m, d);
      ++unknown;
      continue;
    }
    if (r->f2 < 0.01 * f2_max) continue;  // |F| below 10 % of the largest
    ++compared;
    const double dev = std::fabs(f2 - r->f2), allowed = 1e-5 * r->f2 + 5e-6;
    worst = std::max(worst, dev / r->f2);
    if (dev > allowed) {
      std::printf(" %4d%4d%4d F2 %.5f, reference %.8f: off by %.2e relative  FAILED\n", h, k, l, f2, r->f2,
                  dev / r->f2);
      ++bad;
    }
  }
  int missing = 0;
  for (const auto& r : reference) {
    const double tt = 2.0 * std::asin(Lambda / (2.0 * r.d)) * Degree;
    if (tt <= Thmax && std::find(seen.begin(), seen.end(), r.hkl) == seen.end()) ++missing;
  }
  std::printf(" %s: %zu reflections, %d with |F| >= 10 %% of the largest compared, largest deviation %.2e relative;"
              " %d bad, %d unknown, %d of the reference below %.0f deg missing\n",
              hkl_path.c_str(), seen.size(), compared, worst, bad, unknown, missing, Thmax);
  const bool ok = bad == 0 && unknown == 0 && missing == 0 && compared > 0;
  std::printf(" %s\n", ok ? "the truth's F^2 agree with the reference" : "CHECKS FAILED");
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto usage = [] {
    std::fprintf(stderr,
                 "usage: check_rutile <run folder> [--move-x <dx>] [--reference <file>]\n"
                 "       check_rutile --compare <first run folder> <second run folder> [<limit in sigma>]\n"
                 "       check_rutile --hkl <truth .hkl> <reference> [--perturb <relative change>]\n");
    return 2;
  };
  if (!args.empty() && args[0] == "--compare") {
    if (args.size() != 3 && args.size() != 4) return usage();
    return compare_runs(args[1], args[2], args.size() == 4 ? std::stod(args[3]) : 0.1);
  }
  if (!args.empty() && args[0] == "--hkl") {
    if (args.size() != 3 && !(args.size() == 5 && args[3] == "--perturb")) return usage();
    return compare_hkl(args[1], args[2], args.size() == 5 ? std::stod(args[4]) : 0.0);
  }
  if (args.empty() || args[0].compare(0, 2, "--") == 0) return usage();
  double move_x = 0.0;
  std::string reference_path;
  for (std::size_t i = 1; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return usage();
    if (args[i] == "--move-x") {
      move_x = std::stod(args[i + 1]);
    } else if (args[i] == "--reference") {
      reference_path = args[i + 1];
    } else {
      return usage();
    }
  }
  std::ifstream in(args[0] + "/rutile.out");
  if (!in) {
    std::fprintf(stderr, "check_rutile: no rutile.out in %s\n", args[0].c_str());
    return 2;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);

  // The last cycle's block: from the last " => CYCLE No.:" line on.
  std::size_t start = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find(" => CYCLE No.:") != std::string::npos) start = i;
  }
  if (start == lines.size()) {
    std::printf(" no cycle block in rutile.out\n");
    return 1;
  }
  int cycle = 0;
  std::sscanf(lines[start].c_str(), " => CYCLE No.: %d", &cycle);
  const bool converged = start + 1 < lines.size() && lines[start + 1].find("Convergence reached") != std::string::npos;
  std::printf(" last cycle %d of at most %d, %s\n", cycle, NCY, converged ? "converged" : "NOT converged");
  if (!converged || cycle >= NCY) ++failures;

  // Rwp/Rexp of the last "Conventional Rietveld Rp,Rwp,Re and Chi2:" with all points.
  double rp = 0, rwp = 0, rexp = 0;
  std::size_t all_points = start;
  for (std::size_t i = 0; i < start; ++i) {
    if (lines[i].find("ALL NON-EXCLUDED POINTS") != std::string::npos) all_points = i;
  }
  for (std::size_t i = all_points; i < start; ++i) {
    const std::size_t at = lines[i].find("Conventional Rietveld Rp,Rwp,Re and Chi2:");
    if (at == std::string::npos) continue;
    std::istringstream s(lines[i].substr(at + 41));
    s >> rp >> rwp >> rexp;
    break;
  }
  const double ratio = rexp > 0 ? rwp / rexp : 0;
  const bool ratio_ok = ratio >= 0.95 && ratio <= 1.05;
  std::printf(" Rp %.2f  Rwp %.2f  Rexp %.2f  Rwp/Rexp %.4f  %s\n", rp, rwp, rexp, ratio, ratio_ok ? "ok" : "FAILED");
  if (!ratio_ok) ++failures;

  bool atoms = false, zero = false, bkg = false;
  for (std::size_t i = start; i < lines.size(); ++i) {
    std::istringstream s(lines[i]);
    std::string name;
    s >> name;
    double x, dx, sx, y, dy, sy, z, dz, sz, b, db, sb;
    if ((name == "Ti" || name == "O") && (s >> x >> dx >> sx >> y >> dy >> sy >> z >> dz >> sz >> b >> db >> sb)) {
      atoms = true;
      if (name == "O") {
        check("x(O)", x + move_x, sx, X_O, 1.5e-3);
        check("B(O)", b, sb, B_O, 0.15);
      } else {
        check("B(Ti)", b, sb, B_Ti, 0.15);
      }
    } else if (lines[i].find(" => Zero-point:") != std::string::npos) {
      std::istringstream t(lines[i].substr(lines[i].find(':') + 1));
      double v, d, sg;
      if (t >> v >> d >> sg) {
        zero = true;
        check("zero (deg)", v, sg, Zero, 0.01);
      }
    } else if (lines[i].find("Background Polynomial Parameters") != std::string::npos && i + 3 < lines.size()) {
      double c[3], sg[3];
      bool read = true;
      for (int k = 0; k < 3; ++k) {
        std::istringstream t(lines[i + 1 + static_cast<std::size_t>(k)]);
        double d;
        read = read && static_cast<bool>(t >> c[k] >> d >> sg[k]);
      }
      if (!read) continue;
      bkg = true;
      double worst = 0, worst_sigmas = 0;
      for (int p = 0; p < 20; ++p) {
        const double tt = 10.0 + 140.0 * p / 19.0, t = tt / Bkpos - 1.0;
        const double d = std::fabs(background(c, tt) - background(Bkg, tt));
        const double sigma = sg[0] + std::fabs(t) * sg[1] + t * t * sg[2];
        worst = std::max(worst, d / background(Bkg, tt));
        worst_sigmas = std::max(worst_sigmas, sigma > 0 ? d / sigma : 1e9);
      }
      const bool ok = worst <= 0.02 && worst_sigmas <= 4.0;
      std::printf(" background at 20 points: largest relative deviation %.5f  tol 0.02, largest %.2f sigma  %s\n",
                  worst, worst_sigmas, ok ? "ok" : "FAILED");
      if (!ok) ++failures;
    }
  }
  if (!atoms || !zero || !bkg) {
    std::printf(" rutile.out lacks the %s%s%s of the last cycle\n", atoms ? "" : "atoms ", zero ? "" : "zero ",
                bkg ? "" : "background");
    ++failures;
  }
  // The control file rewritten with the refined values.
  std::ifstream pin(args[0] + "/rutile.pcr");
  std::vector<std::string> pcr;
  for (std::string l; std::getline(pin, l);) pcr.push_back(l);
  double cell[3], shape[2];
  if (values_after(pcr, "!     a          b         c", cell, 3) && values_after(pcr, "!  Scale", shape, 2)) {
    check_value("a (A), .pcr", cell[0], A, 3e-4);
    check_value("c (A), .pcr", cell[2], C, 3e-4);
    check_value("scale, .pcr", shape[0], Scale, 0.03 * Scale);
    check_value("eta, .pcr", shape[1], Eta, 0.05);
  } else {
    std::printf(" the rewritten rutile.pcr lacks the cell or scale lines\n");
    ++failures;
  }
  // The refined values with their sigmas from the listing's block of refined
  // parameters: within the tolerance and 4 sigma.
  const auto refined = refined_parameters(lines);
  for (const auto& [name, what, truth, tolerance] :
       {std::tuple{"Cell_A_ph1_pat1", "a (A)", A, 3e-4}, std::tuple{"Cell_C_ph1_pat1", "c (A)", C, 3e-4},
        std::tuple{"Scale_ph1_pat1", "scale", Scale, 0.03 * Scale}, std::tuple{"EtaPV_ph1_pat1", "eta", Eta, 0.05}}) {
    const Refined r = get(refined, name);
    check(what, r.value, r.sigma, truth, tolerance);
  }
  const Refined u = get(refined, "U-Cagl_ph1_pat1"), v = get(refined, "V-Cagl_ph1_pat1"),
                w = get(refined, "W-Cagl_ph1_pat1");
  for (double tt : {30.0, 90.0, 140.0}) {
    const double truth = fwhm(U, V, W, tt), got = fwhm(u.value, v.value, w.value, tt);
    // dH/dU = t^2/(2H), dH/dV = t/(2H), dH/dW = 1/(2H).
    const double t = std::tan(tt * 3.14159265358979 / 360.0);
    const double sigma = (t * t * u.sigma + std::fabs(t) * v.sigma + w.sigma) / (2.0 * got);
    const std::string what = "FWHM at " + std::to_string(static_cast<int>(tt)) + " (deg)";
    check(what.c_str(), got, sigma, truth, 0.03 * truth);
  }
  if (!reference_path.empty()) check_profile_file(args[0], refined, read_reference(reference_path));

  // The first " => Rp: ... Rwp: ... Rexp: ... Chi2: ..." line of the summary.
  std::ifstream sin(args[0] + "/rutile.sum");
  bool sum_line = false;
  for (std::string l; std::getline(sin, l);) {
    if (l.compare(0, 8, " => Rp: ") != 0) continue;
    double p, w, e;
    if (std::sscanf(l.c_str(), " => Rp: %lf Rwp: %lf Rexp: %lf", &p, &w, &e) == 3 && e > 0) {
      const bool ok = w / e >= 0.95 && w / e <= 1.05;
      std::printf(" .sum: Rwp/Rexp %.4f  %s\n", w / e, ok ? "ok" : "FAILED");
      if (!ok) ++failures;
      sum_line = true;
    }
    break;
  }
  if (!sum_line) {
    std::printf(" rutile.sum lacks the line \" => Rp: ... Rwp: ... Rexp: ... Chi2: ...\"\n");
    ++failures;
  }
  std::printf(" %s\n", failures == 0 ? "all checks hold" : "CHECKS FAILED");
  return failures == 0 ? 0 : 1;
}
