// Checks a Kelmora run of the nickel example against the truth its
// generator used: the refined job file read back by the program's own
// reader, chi2 / (N - P), and the calculated G(r) of ni.prf against the
// textbook G(r) at the refined values.
//   check_pdf_nickel <run folder> <example folder>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pdf/pdf_program/read_pdf_cfl.h"
#include "pdf/pdf_run_data/run_data.h"

namespace {

int failures = 0;

void expect(bool ok, const std::string& what) {
  std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
  if (!ok) ++failures;
}

// The textbook G(r) of fcc nickel (the generator's model).
double textbook_gr(double r, double a, double biso, double scale) {
  static const double fcc[4][3] = {{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
  const double pi = 3.14159265358979323846;
  // Biso is 8 pi^2 times an atom's mean square displacement along one direction; the factor 2 adds
  // those of both atoms of a pair, taken as independent. Biso = 0.35 gives a peak width of about
  // 0.094.
  const double s = std::sqrt(2 * biso / (8 * pi * pi));
  const double rmax = r + 8 * s;
  // Enough cells each way to reach rmax, plus one for the offset between atoms inside the cell:
  // rmax = 10.8 and a = 3.5 give 4 + 1 = 5.
  const int n = static_cast<int>(std::ceil(rmax / a)) + 1;
  double peaks = 0;
  for (const auto& xi : fcc)
    for (int i = -n; i <= n; ++i)
      for (int j = -n; j <= n; ++j)
        for (int k = -n; k <= n; ++k)
          for (const auto& xj : fcc) {
            const double v[3] = {(i + xj[0] - xi[0]) * a, (j + xj[1] - xi[1]) * a, (k + xj[2] - xi[2]) * a};
            const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            // Drops the atom paired with itself, and peaks more than 8 widths away, whose
            // exponential is below 2e-14.
            if (d < 1e-6 || std::fabs(d - r) > 8 * s) continue;
            peaks += std::exp(-0.5 * ((r - d) / s) * ((r - d) / s)) / (s * std::sqrt(2 * pi));
          }
  // The sum ran over four origin atoms, hence the division by 4; the second term subtracts the
  // mean density of 4 atoms per a^3. r must not be zero.
  return scale * (peaks / (4 * r) - 4 * pi * (4 / (a * a * a)) * r);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: check_pdf_nickel <run folder> <example folder>\n");
    return 2;
  }
  namespace fs = std::filesystem;
  std::map<std::string, double> truth;
  {
    std::ifstream in(fs::path(argv[2]) / "ni_truth.txt");
    std::string k;
    double v;
    while (in >> k >> v) truth[k] = v;
  }
  // Changed only after the truth file is read, so a relative example folder still resolves from
  // the starting directory. The file names below are relative to the run folder.
  fs::current_path(argv[1]);
  bool ok = false;
  qv::pdf_program::Read_Pdf_Cfl("ni_new", "CFL", ok);
  expect(ok, "ni_new.cfl reads back");
  // Stops here because the lines below index the first cell, atom and pattern without checking
  // that they exist.
  if (!ok) return 1;
  const auto& run = qv::pdf_run_data::Pdf_Run_Data;
  const double a = run.cells[0].Lengths[0], sa = run.cells[0].Length_Std[0];
  const double b = run.asym_atoms[0].Atoms[0].Biso, sb = run.asym_atoms[0].Atoms[0].Biso_Sigma;
  const double c = run.patterns[0].scalef, sc = run.patterns[0].scalef_sigma;
  char line[256];
  std::snprintf(line, sizeof line, "a %.6f (%.2e) against %.4f: within 3 sigma and 2e-4", a, sa, truth["a"]);
  // The fixed bound backs up the sigma test, which a large sigma would satisfy too easily: sigma
  // 1e-3 would let a deviate by 3e-3.
  expect(std::fabs(a - truth["a"]) <= 3 * sa && std::fabs(a - truth["a"]) <= 2e-4, line);
  std::snprintf(line, sizeof line, "Biso %.5f (%.2e) against %.2f: within 3 sigma and 2 %%", b, sb, truth["biso"]);
  expect(std::fabs(b - truth["biso"]) <= 3 * sb && std::fabs(b - truth["biso"]) <= 0.02 * truth["biso"], line);
  std::snprintf(line, sizeof line, "scale %.5f (%.2e) against %.1f: within 3 sigma and 1 %%", c, sc, truth["scale"]);
  expect(std::fabs(c - truth["scale"]) <= 3 * sc && std::fabs(c - truth["scale"]) <= 0.01 * truth["scale"], line);
  // chi2 of the fit, as the refined job file quotes it.
  double chi2 = -1;
  {
    std::ifstream in("ni_new.cfl");
    std::string l;
    while (std::getline(in, l))
      if (l.rfind("! => Current Chi2:", 0) == 0) chi2 = std::stod(l.substr(18));
  }
  std::snprintf(line, sizeof line, "chi2/(N-P) %.4f in 0.8 .. 1.25", chi2);
  expect(chi2 >= 0.8 && chi2 <= 1.25, line);
  // Gcalc of ni.prf: r in columns 3-11, Gcalc in 36-47.
  std::ifstream prf("ni.prf");
  std::string l;
  bool data = false;
  double worst = 0, gmax = 0;
  int n = 0;
  while (std::getline(prf, l)) {
    if (!data) {
      // The legend line itself is skipped too; points start on the line after it.
      data = l.rfind("Legend_Y", 0) == 0;
      continue;
    }
    if (l.size() < 47) continue;
    const double r = std::stod(l.substr(2, 9)), gcalc = std::stod(l.substr(35, 12));
    // Uses the refined values rather than the truth, so this tests the calculated curve apart from
    // how well the fit converged.
    const double want = textbook_gr(r, a, b, c);
    worst = std::max(worst, std::fabs(gcalc - want));
    gmax = std::max(gmax, std::fabs(want));
    ++n;
  }
  std::snprintf(line, sizeof line, "Gcalc of %d points within 2e-3 max|G| (%.4f of %.4f)", n, worst, gmax);
  // The point count matters: with no points read, worst and gmax are both 0 and the second
  // condition alone would hold.
  expect(n == static_cast<int>(truth["points"]) && worst <= 2e-3 * gmax, line);
  return failures == 0 ? 0 : 1;
}
