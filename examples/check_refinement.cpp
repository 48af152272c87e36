// Checks runs of the example jobs against what is known of them.
//   check_refinement <listing.out> --truth <truth.txt> [--shift <name> <d>]
//     The run converged before its cycle limit NCY (the truth file's line
//     "NCY n"), Rwp/Rexp of its last cycle lies in [0.95, 1.05], and every
//     refined value of the listing's block of symbolic names lies within its
//     tolerance of the truth and, where the truth file asks for it, within n
//     sigma; every refined value has a truth row. --shift adds d to one
//     refined value first, to show that the check fails on a wrong result.
//     A truth file with the line "PROFILE none" (integrated intensities, no
//     pattern) skips the Rwp/Rexp test.
//   check_refinement --doublet <both.prf> <first.prf> <second.prf> <ratio>
//     The calculated profile of both lines equals that of the first line
//     alone plus ratio times that of the second line alone, within 1e-6 of
//     its largest value plus the files' rounding.
//   check_refinement --area <folder> <job>
//     <job>.prf holds one reflection whose two lines do not overlap; the area
//     of its K-alpha2 peak over that of its K-alpha1 peak, divided by the
//     ratio of their Lorentz-polarisation factors, equals the ratio of the
//     control file the run rewrote (<job>.pcr) within 1e-4.
//   check_refinement --model <calc.prf> <model.txt> <fraction>
//     The calculated profile of a calculation equals the model of the
//     example's script (abscissa and value per line, '#' lines skipped) at
//     every point within fraction times the model's largest value plus the
//     file's rounding.
//   check_refinement --tof-listing <listing.out> <zero> <difc> <difa>
//     Every reflection of the listing's time-of-flight tables is listed at
//     the time of flight it is calculated at, zero + difc d + difa d^2 from
//     its listed d (within 0.005 microseconds), with its numbers whole (no
//     asterisks), and so is the origin of the background polynomial.
//   check_refinement --overall <listing.out> <listing.sum>
//     An integrated-intensity phase lists its scale factors and extinction
//     after its last " ==> SCALE, EXTINCTION, CELL PARAMETERS" heading and
//     in the summary's " ==> OVERALL PARAMETERS:" block, at the final values
//     of its first scale factor and, when it is refined, of its first
//     extinction parameter.
//   check_refinement --summary-atoms <listing.out> <listing.sum>
//     Every atom of the summary's " ==> ATOM PARAMETERS:" tables is the atom
//     of the listing: its multiplicity that of the listing's table of
//     initial parameters, its x, y, z, B and occupancy those of the last
//     " => New parameters" block of its phase (to the summary's decimals);
//     and every atom of those blocks is in the summary.
// Exit status 0 when every check holds.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double Degree = 57.29577951308232;
int failures = 0;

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
    std::replace(rest.begin(), rest.end(), '(', ' ');
    std::replace(rest.begin(), rest.end(), ')', ' ');
    std::istringstream t(rest);
    std::string name, pm;
    Refined r;
    if (t >> name >> r.value >> pm >> r.sigma && pm == "+/-") p[name] = r;
  }
  return p;
}

int check_run(const std::string& listing, const std::string& truth_path, const std::string& shifted, double shift) {
  const std::vector<std::string> lines = read_lines(listing);
  const std::vector<std::string> truth_lines = read_lines(truth_path);
  if (lines.empty() || truth_lines.empty()) {
    std::fprintf(stderr, "check_refinement: cannot read %s or %s\n", listing.c_str(), truth_path.c_str());
    return 2;
  }
  int ncy = 0;
  bool profile = true;
  for (const std::string& l : truth_lines) {
    if (l.rfind("PROFILE none", 0) == 0) profile = false;
    std::sscanf(l.c_str(), "NCY %d", &ncy);
  }
  // The last cycle's block: from the last " => CYCLE No.:" line on.
  std::size_t start = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].find(" => CYCLE No.:") != std::string::npos) start = i;
  int cycle = 0;
  const bool converged = start + 1 < lines.size() &&
                         std::sscanf(lines[start].c_str(), " => CYCLE No.: %d", &cycle) == 1 &&
                         lines[start + 1].find("Convergence reached") != std::string::npos && cycle < ncy;
  std::printf(" last cycle %d of at most %d, %s\n", cycle, ncy, converged ? "converged" : "NOT converged");
  if (!converged) ++failures;

  // Rwp/Rexp of the last cycle's "Conventional Rietveld" line of all points.
  double rp = 0, rwp = 0, rexp = 0;
  std::size_t all_points = start;
  for (std::size_t i = 0; i < start && i < lines.size(); ++i)
    if (lines[i].find("ALL NON-EXCLUDED POINTS") != std::string::npos) all_points = i;
  for (std::size_t i = all_points; i < start && i < lines.size(); ++i) {
    const std::size_t at = lines[i].find("Conventional Rietveld Rp,Rwp,Re and Chi2:");
    if (at == std::string::npos) continue;
    std::istringstream s(lines[i].substr(at + 41));
    s >> rp >> rwp >> rexp;
    break;
  }
  const double ratio = rexp > 0 ? rwp / rexp : 0;
  const bool ratio_ok = !profile || (ratio >= 0.95 && ratio <= 1.05);
  if (profile)
    std::printf(" Rp %.2f  Rwp %.2f  Rexp %.2f  Rwp/Rexp %.4f  %s\n", rp, rwp, rexp, ratio, ratio_ok ? "ok" : "FAILED");
  if (!ratio_ok) ++failures;

  std::map<std::string, Refined> p = refined_parameters(lines);
  if (!shifted.empty()) p[shifted].value += shift;
  int rows = 0;
  for (const std::string& l : truth_lines) {
    if (l.empty() || l[0] == '#' || l.compare(0, 4, "NCY ") == 0 || l.compare(0, 8, "PROFILE ") == 0) continue;
    std::istringstream t(l);
    std::string name;
    double truth = 0, tolerance = 0, n_sigma = 0;
    if (!(t >> name >> truth >> tolerance >> n_sigma)) continue;
    ++rows;
    const auto at = p.find(name);
    if (at == p.end()) {
      std::printf(" %-18s not refined in the listing  FAILED\n", name.c_str());
      ++failures;
      continue;
    }
    const Refined r = at->second;
    const double d = std::fabs(r.value - truth);
    const bool ok = d <= tolerance && (n_sigma <= 0 || d <= n_sigma * r.sigma);
    std::printf(" %-18s %14.8g +- %11.4g  truth %12.7g  |d| %6.2f sigma, tolerance %g%s  %s\n", name.c_str(),
                r.value, r.sigma, truth, r.sigma > 0 ? d / r.sigma : 0.0, tolerance,
                n_sigma > 0 ? (" and " + std::to_string(static_cast<int>(n_sigma)) + " sigma").c_str() : "",
                ok ? "ok" : "FAILED");
    if (!ok) ++failures;
  }
  if (rows == 0 || static_cast<std::size_t>(rows) != p.size()) {
    std::printf(" %d truth rows for %zu refined parameters  FAILED\n", rows, p.size());
    ++failures;
  }
  std::printf(" %s\n", failures == 0 ? "every check holds" : "CHECKS FAILED");
  return failures == 0 ? 0 : 1;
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

// The points of a .prf file of layout 3: the abscissa (2theta, TOF or
// energy) and Ycal, and the number of decimals of its columns.
struct Profile {
  std::vector<double> x, ycal;
  int decimals = 0;
};

Profile read_profile(const std::string& path) {
  Profile p;
  const std::vector<std::string> lines = read_lines(path);
  std::size_t at = 0;
  while (at < lines.size() && lines[at].find("\tYobs\tYcal") == std::string::npos) ++at;
  for (++at; at < lines.size(); ++at) {
    const std::vector<std::string> c = split_tabs(lines[at]);
    if (c.size() != 5) continue;
    p.x.push_back(std::stod(c[0]));
    p.ycal.push_back(std::stod(c[2]));
    const std::size_t dot = c[2].find('.');
    if (dot != std::string::npos) p.decimals = static_cast<int>(c[2].size() - dot - 1);
  }
  if (p.x.empty()) {
    std::printf(" %s: no points  FAILED\n", path.c_str());
    ++failures;
  }
  return p;
}

int check_doublet(const std::string& both_path, const std::string& one_path, const std::string& two_path,
                  double ratio) {
  const Profile both = read_profile(both_path), one = read_profile(one_path), two = read_profile(two_path);
  if (failures != 0) return 1;
  if (one.x != both.x || two.x != both.x) {
    std::printf(" the three files have other abscissae  FAILED\n");
    return 1;
  }
  const double top = *std::max_element(both.ycal.begin(), both.ycal.end());
  // Half a unit of the last decimal in each of the three columns.
  const double rounding = 0.5 * std::pow(10.0, -both.decimals) * (2.0 + ratio);
  double worst = 0, at = 0;
  for (std::size_t i = 0; i < both.x.size(); ++i) {
    const double d = std::fabs(both.ycal[i] - (one.ycal[i] + ratio * two.ycal[i]));
    if (d > worst) worst = d, at = both.x[i];
  }
  const bool ok = worst <= 1e-6 * top + rounding;
  std::printf(" %zu points, largest Ycal %.4f: largest |both - (first + %.5f second)| %.6f at %.4f deg"
              " (limit 1e-6 x %.4f + rounding %.6f)  %s\n",
              both.x.size(), top, ratio, worst, at, top, rounding, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// The first value of the line after the header that begins with `header`,
// as the fields of that line.
std::vector<double> values_after(const std::vector<std::string>& lines, const std::string& header) {
  std::vector<double> v;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].compare(0, header.size(), header) != 0) continue;
    std::istringstream s(lines[i + 1]);
    for (double x; s >> x;) v.push_back(x);
    break;
  }
  return v;
}

int check_area(const std::string& dir, const std::string& job) {
  const std::vector<std::string> pcr = read_lines(dir + "/" + job + ".pcr");
  const std::vector<double> inst = values_after(pcr, "! Lambda1  Lambda2    Ratio");
  const std::vector<double> cell = values_after(pcr, "!     a          b         c");
  if (inst.size() < 6 || cell.empty()) {
    std::printf(" %s.pcr: no instrument or cell line  FAILED\n", job.c_str());
    return 1;
  }
  const double l1 = inst[0], l2 = inst[1], ratio = inst[2], cthm = inst[5], a = cell[0];
  const Profile p = read_profile(dir + "/" + job + ".prf");
  if (failures != 0) return 1;
  // (2 0 0): d = a/2. The two peaks split halfway between their positions.
  const double d = a / 2.0, t1 = std::asin(l1 / (2.0 * d)), t2 = std::asin(l2 / (2.0 * d));
  const double split = (t1 + t2) * Degree;
  auto lp = [&](double t) {
    return (1.0 + cthm * std::cos(2.0 * t) * std::cos(2.0 * t)) / (std::sin(t) * std::sin(t) * std::cos(t));
  };
  double area1 = 0, area2 = 0;
  for (std::size_t i = 0; i < p.x.size(); ++i) (p.x[i] < split ? area1 : area2) += p.ycal[i];
  const double got = area1 > 0 ? area2 / area1 / (lp(t2) / lp(t1)) : 0.0;
  const bool ok = std::fabs(got - ratio) <= 1e-4;
  std::printf(" %s: areas %.4f (K-alpha1) and %.4f (K-alpha2) split at %.4f deg; (A2/A1)/(LP2/LP1) %.6f,"
              " ratio %.5f  %s\n",
              job.c_str(), area1, area2, split, got, ratio, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int check_model(const std::string& prf_path, const std::string& model_path, double fraction) {
  const Profile p = read_profile(prf_path);
  std::vector<double> x, y;
  for (const std::string& l : read_lines(model_path)) {
    if (l.empty() || l[0] == '#') continue;
    std::istringstream s(l);
    double a = 0, b = 0;
    if (s >> a >> b) x.push_back(a), y.push_back(b);
  }
  if (failures != 0 || y.empty() || p.x.size() != x.size()) {
    std::printf(" %zu calculated points, %zu model points  FAILED\n", p.x.size(), x.size());
    return 1;
  }
  const double top = *std::max_element(y.begin(), y.end());
  const double rounding = 0.5 * std::pow(10.0, -p.decimals);
  double worst = 0, at = 0, step = 0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    step = std::max(step, std::fabs(p.x[i] - x[i]));
    const double d = std::fabs(p.ycal[i] - y[i]);
    if (d > worst) worst = d, at = x[i];
  }
  const bool ok = step <= 1e-3 && worst <= fraction * top + rounding;
  std::printf(" %zu points, largest model value %.3f: largest |calculated - model| %.4f (%.2e of it) at %.4f"
              " (limit %.1e of it + rounding %.2f); abscissae differ by at most %.1e  %s\n",
              x.size(), top, worst, worst / top, at, fraction, rounding, step, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

int check_tof_listing(const std::string& listing, double zero, double difc, double difa) {
  const std::vector<std::string> lines = read_lines(listing);
  int rows = 0, bad = 0, stars = 0;
  double worst = 0;
  bool in_table = false, origin_whole = false;
  for (const std::string& l : lines) {
    if (l.find("Origin of polynomial at 2theta/TOF/E(KeV):") != std::string::npos)
      origin_whole = l.find('*') == std::string::npos;
    if (l.find("2theta/TOF") != std::string::npos && l.find("TOF_alpha") != std::string::npos) {
      in_table = true;
      continue;
    }
    if (!in_table) continue;
    std::istringstream s(l);
    std::vector<std::string> f;
    for (std::string w; s >> w;) f.push_back(w);
    if (f.empty()) continue;
    if (f.size() != 17 || f[0].find_first_not_of("0123456789") != std::string::npos) {
      in_table = false;
      continue;
    }
    ++rows;
    if (l.find('*') != std::string::npos) ++stars;
    const double tof = std::stod(f[7]), d = std::stod(f[14]);
    const double dev = std::fabs(tof - (zero + difc * d + difa * d * d));
    worst = std::max(worst, dev);
    if (dev > 0.005) ++bad;
  }
  const bool ok = rows > 0 && bad == 0 && stars == 0 && origin_whole;
  std::printf(" %d reflections: largest |TOF - (zero + DIFC d + DIFA d^2)| %.4f microseconds, %d beyond 0.005,"
              " %d rows with asterisks; origin of the background %s  %s\n",
              rows, worst, bad, stars, origin_whole ? "whole" : "NOT whole", ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// The numbers after the title `title` in the block that follows: the first
// value of the first line after it.
double first_value_after(const std::vector<std::string>& lines, std::size_t from, const std::string& title) {
  for (std::size_t i = from; i + 1 < lines.size(); ++i) {
    if (lines[i].find(title) == std::string::npos) continue;
    std::istringstream s(lines[i + 1]);
    double v = 0;
    if (s >> v) return v;
    return std::nan("");
  }
  return std::nan("");
}

int check_overall(const std::string& listing, const std::string& summary) {
  const std::vector<std::string> out = read_lines(listing), sum = read_lines(summary);
  const std::map<std::string, Refined> p = refined_parameters(out);
  double scale = std::nan(""), ext1 = std::nan("");
  for (const auto& [name, r] : p) {
    if (name.rfind("Scale1", 0) == 0 || name.rfind("Scale_", 0) == 0) scale = r.value;
    if (name.rfind("Ext1", 0) == 0) ext1 = r.value;
  }
  std::size_t heading = out.size();
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i].find(" ==> SCALE, EXTINCTION, CELL PARAMETERS FOR PATTERN#") != std::string::npos) heading = i;
  const double listed = first_value_after(out, heading, " => Scale factors ( 1: 6): ");
  const double extinction = first_value_after(out, heading, " => Extinction Parameters: ");
  std::size_t block = sum.size();
  for (std::size_t i = 0; i < sum.size(); ++i)
    if (sum[i].find(" ==> OVERALL PARAMETERS:") != std::string::npos) block = i;
  const double summarised = first_value_after(sum, block, " => Scale factors ( 1: 6): ");
  const double sum_extinction = first_value_after(sum, block, " => Extinction parameters: ");
  auto near = [](double v, double want) {
    return std::isfinite(v) && std::fabs(v - want) <= 1e-5 * std::fabs(want) + 1e-6;
  };
  // A refined first extinction parameter is listed at its final value too.
  const bool ext_ok = std::isnan(ext1) ? std::isfinite(extinction) && std::isfinite(sum_extinction)
                                       : near(extinction, ext1) && near(sum_extinction, ext1);
  const bool ok = heading < out.size() && block < sum.size() && near(listed, scale) && near(summarised, scale) &&
                  ext_ok;
  std::printf(" final scale factor %.6f; listed after the last heading %.6f, summary %.6f; extinction %.6f and %.6f"
              "  %s\n",
              scale, listed, summarised, extinction, sum_extinction, ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}

// The atoms of one phase as a listing or a summary gives them.
struct Listed_Atom {
  int mult = -1;
  bool has_values = false;
  double x = 0, y = 0, z = 0, b = 0, occ = 0;
};
using Phase_Atoms = std::map<int, std::map<std::string, Listed_Atom>>;

std::vector<std::string> words(const std::string& line) {
  std::istringstream s(line);
  std::vector<std::string> w;
  for (std::string t; s >> t;) w.push_back(t);
  return w;
}

bool number(const std::string& t, double& v) {
  char* end = nullptr;
  v = std::strtod(t.c_str(), &end);
  return end != t.c_str() && *end == '\0' && std::isfinite(v);
}

// The listing: the multiplicity (last column) of each row of the tables of
// initial parameters, after " =>-------> Data for PHASE: k"; the values of
// the last block of new parameters of each phase, after " => Phase  k Name:".
Phase_Atoms listing_atoms(const std::vector<std::string>& out) {
  Phase_Atoms atoms;
  int phase = 0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const std::string& l = out[i];
    if (std::sscanf(l.c_str(), " =>-------> Data for PHASE: %d", &phase) == 1) continue;
    if (std::sscanf(l.c_str(), " => Phase %d Name:", &phase) == 1) continue;
    if (l.find(" => Initial parameters ==>") != std::string::npos) {
      for (std::size_t j = i + 1; j < out.size() && !words(out[j]).empty(); ++j) {
        const std::string& r = out[j];
        const std::vector<std::string> w = words(r);
        double v = 0;
        // Rows start in column 2; continuation lines (codes, betas) further in.
        if (r.size() < 2 || r[0] != ' ' || r[1] == ' ' || w.size() < 7 || !number(w[2], v)) continue;
        if (!number(w.back(), v) || w.back().find('.') != std::string::npos) continue;
        atoms[phase][w[0]].mult = static_cast<int>(v);
      }
      continue;
    }
    if (l.find(" => New parameters, shifts, and standard deviations") != std::string::npos) {
      for (std::size_t j = i + 1; j < out.size(); ++j) {
        const std::vector<std::string> w = words(out[j]);
        if (!w.empty() && (w[0] == "=>" || w[0] == "==>")) break;
        double v[15];
        if (w.size() != 16) continue;
        bool all = true;
        for (int k = 0; k < 15 && all; ++k) all = number(w[static_cast<std::size_t>(k) + 1], v[k]);
        if (!all) continue;
        Listed_Atom& a = atoms[phase][w[0]];
        a.has_values = true;
        a.x = v[0];
        a.y = v[3];
        a.z = v[6];
        a.b = v[9];
        a.occ = v[12];
      }
    }
  }
  return atoms;
}

// The summary's rows "(1X,A,1X,3(F8.5,"(",I4,") "),2(F6.3,"(",I3,") "),I4)"
// under " ==> ATOM PARAMETERS:" of each " => Phase No. k"; rigid-body tables
// (another layout) are left out.
Phase_Atoms summary_atoms(const std::vector<std::string>& sum, std::vector<int>& rigid) {
  Phase_Atoms atoms;
  int phase = 0;
  for (std::size_t i = 0; i < sum.size(); ++i) {
    if (std::sscanf(sum[i].c_str(), " => Phase No. %d", &phase) == 1) continue;
    if (sum[i].find("==> ATOM PARAMETERS") == std::string::npos) continue;
    if (sum[i].find("Rigid Body") != std::string::npos) {
      rigid.push_back(phase);
      continue;
    }
    std::size_t j = i + 1;
    while (j < sum.size() && words(sum[j]).empty()) ++j;
    for (++j; j < sum.size() && !words(sum[j]).empty(); ++j) {
      std::string r = sum[j];
      // The sigmas in parentheses (asterisks when they do not fit) go.
      for (std::size_t a = r.find('('); a != std::string::npos; a = r.find('(')) {
        const std::size_t b = r.find(')', a);
        r.replace(a, b == std::string::npos ? r.size() - a : b - a + 1, " ");
      }
      const std::vector<std::string> w = words(r);
      double v[6];
      bool all = w.size() == 7;
      for (int k = 0; k < 6 && all; ++k) all = number(w[static_cast<std::size_t>(k) + 1], v[k]);
      Listed_Atom& a = atoms[phase][w.empty() ? std::string("?") : w[0]];
      if (!all) {
        a.mult = -2;  // a row that does not read
        continue;
      }
      a.has_values = true;
      a.x = v[0];
      a.y = v[1];
      a.z = v[2];
      a.b = v[3];
      a.occ = v[4];
      a.mult = static_cast<int>(v[5]);
    }
  }
  return atoms;
}

int check_summary_atoms(const std::string& listing, const std::string& summary) {
  const std::vector<std::string> out = read_lines(listing), sum = read_lines(summary);
  if (out.empty() || sum.empty()) {
    std::fprintf(stderr, "check_refinement: cannot read %s or %s\n", listing.c_str(), summary.c_str());
    return 2;
  }
  std::vector<int> rigid;
  const Phase_Atoms listed = listing_atoms(out), summed = summary_atoms(sum, rigid);
  int rows = 0;
  auto fail = [&](int phase, const std::string& label, const std::string& what) {
    std::printf(" phase %d atom %s: %s\n", phase, label.c_str(), what.c_str());
    ++failures;
  };
  for (const auto& [phase, atoms] : summed) {
    for (const auto& [label, s] : atoms) {
      ++rows;
      const auto p = listed.find(phase);
      const auto a = p == listed.end() ? std::map<std::string, Listed_Atom>::const_iterator{} : p->second.find(label);
      if (!s.has_values) {
        fail(phase, label, "the summary's row does not read");
        continue;
      }
      if (p == listed.end() || a == p->second.end() || a->second.mult < 0 || !a->second.has_values) {
        fail(phase, label, "not in the listing's initial and new parameters");
        continue;
      }
      const Listed_Atom& o = a->second;
      char text[320];
      std::snprintf(text, sizeof text,
                    "summary Mult %d x %.5f y %.5f z %.5f B %.3f occ %.3f; listing Mult %d x %.5f y %.5f z %.5f "
                    "B %.5f occ %.5f",
                    s.mult, s.x, s.y, s.z, s.b, s.occ, o.mult, o.x, o.y, o.z, o.b, o.occ);
      const bool ok = s.mult == o.mult && std::fabs(s.x - o.x) < 6e-6 && std::fabs(s.y - o.y) < 6e-6 &&
                      std::fabs(s.z - o.z) < 6e-6 && std::fabs(s.b - o.b) < 5.1e-4 &&
                      std::fabs(s.occ - o.occ) < 5.1e-4;
      if (ok) {
        std::printf(" phase %d atom %s: %s  ok\n", phase, label.c_str(), text);
      } else {
        fail(phase, label, std::string(text) + "  FAILED");
      }
    }
  }
  // Every atom the cycles list for a phase of the summary is in it.
  for (const auto& [phase, atoms] : listed) {
    if (!summed.count(phase) || std::find(rigid.begin(), rigid.end(), phase) != rigid.end()) continue;
    for (const auto& [label, o] : atoms)
      if (o.has_values && !summed.at(phase).count(label)) fail(phase, label, "missing from the summary");
  }
  if (rows == 0) {
    std::printf(" the summary holds no atom table\n");
    ++failures;
  }
  return failures == 0 ? 0 : 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: check_refinement <listing.out> --truth <truth.txt> [--shift <name> <d>]\n"
               "       check_refinement --doublet <both.prf> <first.prf> <second.prf> <ratio>\n"
               "       check_refinement --area <folder> <job>\n"
               "       check_refinement --model <calc.prf> <model.txt> <fraction>\n"
               "       check_refinement --tof-listing <listing.out> <zero> <difc> <difa>\n"
               "       check_refinement --overall <listing.out> <listing.sum>\n"
               "       check_refinement --summary-atoms <listing.out> <listing.sum>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 5 && args[0] == "--doublet") return check_doublet(args[1], args[2], args[3], std::stod(args[4]));
  if (args.size() == 3 && args[0] == "--area") return check_area(args[1], args[2]);
  if (args.size() == 4 && args[0] == "--model") return check_model(args[1], args[2], std::stod(args[3]));
  if (args.size() == 5 && args[0] == "--tof-listing")
    return check_tof_listing(args[1], std::stod(args[2]), std::stod(args[3]), std::stod(args[4]));
  if (args.size() == 3 && args[0] == "--overall") return check_overall(args[1], args[2]);
  if (args.size() == 3 && args[0] == "--summary-atoms") return check_summary_atoms(args[1], args[2]);
  if (args.size() == 3 && args[1] == "--truth") return check_run(args[0], args[2], "", 0.0);
  if (args.size() == 6 && args[1] == "--truth" && args[3] == "--shift")
    return check_run(args[0], args[2], args[4], std::stod(args[5]));
  return usage();
}
