// Checks a finished run of the rutile example against the truth of
// rutile_truth.pcr: the run converged before its cycle limit, Rwp/Rexp lies
// in [0.95, 1.05], and every value the listing rutile.out reports for the
// last cycle lies within 4 sigma and within its tolerance of the truth:
// x(O) 1.5e-3, B 0.15 A^2, zero 0.01 deg, the background at 20 points 2 %;
// the values of the control file rewritten by the run (a, c 3e-4 A, scale
// 3 %, eta 0.05, the FWHM from U, V, W at 30, 90 and 140 degrees 3 %) within
// their tolerance, and the summary's Rwp/Rexp in [0.95, 1.05].
//   check_rutile <run folder> [--move-x <dx>]
// --move-x adds dx to the refined x(O) before the comparison, to show that
// the check fails on a wrong result. Exit status 0 when every check holds.
#include <cmath>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--move-x")) {
    std::fprintf(stderr, "usage: check_rutile <run folder> [--move-x <dx>]\n");
    return 2;
  }
  const double move_x = argc == 4 ? std::stod(argv[3]) : 0.0;
  std::ifstream in(std::string(argv[1]) + "/rutile.out");
  if (!in) {
    std::fprintf(stderr, "check_rutile: no rutile.out in %s\n", argv[1]);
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
      double worst = 0;
      for (int p = 0; p < 20; ++p) {
        const double tt = 10.0 + 140.0 * p / 19.0;
        worst = std::max(worst, std::fabs(background(c, tt) / background(Bkg, tt) - 1.0));
      }
      const bool ok = worst <= 0.02;
      std::printf(" background at 20 points: largest relative deviation %.5f  tol 0.02  %s\n", worst,
                  ok ? "ok" : "FAILED");
      if (!ok) ++failures;
    }
  }
  if (!atoms || !zero || !bkg) {
    std::printf(" rutile.out lacks the %s%s%s of the last cycle\n", atoms ? "" : "atoms ", zero ? "" : "zero ",
                bkg ? "" : "background");
    ++failures;
  }
  // The control file rewritten with the refined values.
  std::ifstream pin(std::string(argv[1]) + "/rutile.pcr");
  std::vector<std::string> pcr;
  for (std::string l; std::getline(pin, l);) pcr.push_back(l);
  double cell[3], shape[2], uvw[3];
  if (values_after(pcr, "!     a          b         c", cell, 3) && values_after(pcr, "!  Scale", shape, 2) &&
      values_after(pcr, "!       U         V          W", uvw, 3)) {
    check_value("a (A)", cell[0], A, 3e-4);
    check_value("c (A)", cell[2], C, 3e-4);
    check_value("scale", shape[0], Scale, 0.03 * Scale);
    check_value("eta", shape[1], Eta, 0.05);
    for (double tt : {30.0, 90.0, 140.0}) {
      const double truth = fwhm(U, V, W, tt);
      const std::string what = "FWHM at " + std::to_string(static_cast<int>(tt)) + " (deg)";
      check_value(what.c_str(), fwhm(uvw[0], uvw[1], uvw[2], tt), truth, 0.03 * truth);
    }
  } else {
    std::printf(" the rewritten rutile.pcr lacks the cell, scale or U, V, W lines\n");
    ++failures;
  }

  // The first " => Rp: ... Rwp: ... Rexp: ... Chi2: ..." line of the summary.
  std::ifstream sin(std::string(argv[1]) + "/rutile.sum");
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
