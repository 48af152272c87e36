// The example's tool, one command a run:
//   cif_to_pcr_tool job <in.pcr> <out.pcr> <Job> <Hkl> [<Thmin> <Thmax> [<decimals>]]
//     a copy of a control file with another job: the file read by the
//     editor's reader, Job and Hkl (and the 2theta range) of pattern 1 set
//     (and every beta rounded to <decimals>, as control files were written
//     before they kept five significant figures),
//     and the model written by the editor's writer under the new name;
//   cif_to_pcr_tool fcheck <code.hkl> <reference> <xray|neutron> <label>
//     zq2k's |F| (Hkl 5) against a reference of check/gen_check_cifs.py:
//     within 1e-4 relative (and half a unit of the listing's fifth
//     decimal) for |F| of at least 1 % of the largest, within 1e-3 of the
//     largest for the others; every reflection of the list
//     has a reference, every reference reflection inside the range is
//     listed; one line of the table on standard output;
//   cif_to_pcr_tool vigol <stem> <out.pcr>
//     the editor's CIF import of <stem>.cif, written by the editor's writer;
//   cif_to_pcr_tool samephase <a.pcr> <b.pcr>
//     what the structure gives two control files (the symbol and atom lines,
//     the cell line, the wavelengths and ratio) line by line;
//   cif_to_pcr_tool f2 <code.hkl> <reference> <tolerance>
//     every reflection of zq2k's list whose |F| is at least 10 % of the
//     largest against the reference F^2 of its index, within the relative
//     tolerance;
//   cif_to_pcr_tool simulate <code.prf> <out.dat> <seed>
//     Poisson counts drawn around the calculated profile of a .prf file
//     (fixed seed), written as an XYDATA file with sigma sqrt(max(counts, 1));
//   cif_to_pcr_tool profile <a.prf> <b.prf> <tolerance>
//     the calculated profiles of two .prf files point by point, within the
//     relative tolerance;
//   cif_to_pcr_tool rfactors <code.sum> <low> <high>
//     Rwp/Rexp of the first R-factor line of a summary inside [low, high].
// Exit status: 0 written or within the tolerance, 1 a difference, 2 a file
// that cannot be read or written, 3 usage.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "editor/editor_codes/stages.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "editor/editor_settings/shell_state.h"
#include "editor/editor_shell/structure_imports.h"
#include "editor/editor_writer/write_control_file.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace {

using Index = std::tuple<int, int, int>;

int compare_f2(const std::string& hkl, const std::string& reference, double tolerance) {
  std::map<Index, double> ref;
  std::ifstream r(reference);
  for (std::string line; std::getline(r, line);) {
    std::istringstream in(line);
    int h, k, l;
    double f2;
    if (in >> h >> k >> l >> f2) ref[{h, k, l}] = f2;
  }
  std::ifstream z(hkl);
  if (!z || ref.empty()) {
    std::cerr << "cif_to_pcr_tool: cannot read " << hkl << " or " << reference << "\n";
    return 2;
  }
  std::vector<std::pair<Index, double>> rows;
  for (std::string line; std::getline(z, line);) {
    std::istringstream in(line);
    std::vector<std::string> f;
    for (std::string w; in >> w;) f.push_back(w);
    if (f.size() != 9 || f[0].find_first_not_of("-0123456789") != std::string::npos) continue;
    rows.push_back({{std::stoi(f[0]), std::stoi(f[1]), std::stoi(f[2])}, std::stod(f[8])});
  }
  double largest = 0.0;
  for (const auto& [h, f2] : rows) largest = std::max(largest, f2);
  int compared = 0, bad = 0;
  double worst = 0.0;
  for (const auto& [h, f2] : rows) {
    if (std::sqrt(f2) < 0.1 * std::sqrt(largest)) continue;
    const auto at = ref.find(h);
    if (at == ref.end()) {
      std::cerr << "no reference F^2 for " << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h) << "\n";
      ++bad;
      continue;
    }
    ++compared;
    const double rel = std::abs(f2 - at->second) / at->second;
    worst = std::max(worst, rel);
    if (rel > tolerance) ++bad;
  }
  std::cout << compared << " reflections of " << rows.size() << " compared, largest relative difference " << worst
            << "\n";
  return bad == 0 && compared > 0 ? 0 : 1;
}

// The profile rows of a .prf file: 2theta and Ycal.
std::vector<std::pair<double, double>> profile_of(const std::string& prf) {
  std::vector<std::pair<double, double>> rows;
  std::ifstream in(prf);
  bool started = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(" 2Theta", 0) == 0) {
      started = true;
      continue;
    }
    if (!started) continue;
    std::vector<std::string> f;
    std::istringstream cols(line);
    for (std::string w; std::getline(cols, w, '\t');) f.push_back(w);
    char* end = nullptr;
    if (f.size() < 5) break;
    const double x = std::strtod(f[0].c_str(), &end);
    const double y = std::strtod(f[2].c_str(), &end);
    if (f[2].find_first_not_of(' ') == std::string::npos) break;  // the reflection rows
    rows.push_back({x, y});
  }
  return rows;
}

int simulate(const std::string& prf, const std::string& dat, unsigned seed) {
  const auto rows = profile_of(prf);
  if (rows.empty()) {
    std::cerr << "cif_to_pcr_tool: no profile in " << prf << "\n";
    return 2;
  }
  std::mt19937 gen(seed);
  std::ofstream out(dat);
  out << "XYDATA\nTITLE quartz, X-rays Cu K-alpha, simulated counts\n"
      << "COMM  Poisson counts around the calculated profile of " << prf << "\n"
      << "COMM  columns: 2theta, counts, sigma = sqrt(max(counts, 1))\nCOMM  written by cif_to_pcr_tool\nCOMM\n";
  char line[80];
  for (const auto& [x, y] : rows) {
    std::poisson_distribution<int> draw(std::max(y, 1e-6));
    const int c = draw(gen);
    std::snprintf(line, sizeof line, "%10.4f %9d %9.3f\n", x, c, std::sqrt(std::max(c, 1)));
    out << line;
  }
  return out ? 0 : 2;
}

int compare_profiles(const std::string& a, const std::string& b, double tolerance) {
  const auto pa = profile_of(a), pb = profile_of(b);
  if (pa.empty() || pa.size() != pb.size()) {
    std::cerr << "cif_to_pcr_tool: profiles of " << pa.size() << " and " << pb.size() << " points\n";
    return 1;
  }
  double worst = 0.0;
  for (std::size_t k = 0; k < pa.size(); ++k) {
    if (std::abs(pa[k].first - pb[k].first) > 1e-4) return 1;
    worst = std::max(worst, std::abs(pa[k].second - pb[k].second) / std::max(std::abs(pb[k].second), 1e-12));
  }
  std::cout << pa.size() << " points, largest relative difference " << worst << "\n";
  return worst <= tolerance ? 0 : 1;
}

int rfactors(const std::string& sum, double low, double high) {
  std::ifstream in(sum);
  for (std::string line; std::getline(in, line);) {
    const auto rwp = line.find("Rwp:"), rexp = line.find("Rexp:");
    if (line.find("=> Rp:") == std::string::npos || rwp == std::string::npos || rexp == std::string::npos) continue;
    const double w = std::atof(line.c_str() + rwp + 4), e = std::atof(line.c_str() + rexp + 5);
    std::cout << "Rwp " << w << ", Rexp " << e << ", Rwp/Rexp " << w / e << "\n";
    return e > 0.0 && w / e >= low && w / e <= high ? 0 : 1;
  }
  std::cerr << "cif_to_pcr_tool: no R-factor line in " << sum << "\n";
  return 2;
}


// A reference of check/gen_check_cifs.py: its header values, and |F| by
// every index of the symmetry equivalents and their opposites.
struct F_Reference {
  std::map<std::string, std::string> header;
  std::vector<std::array<int, 9>> rotations;
  std::map<Index, std::pair<double, double>> f;   // by every equivalent index
  std::vector<std::pair<Index, std::pair<double, double>>> unique;
  std::map<Index, double> d;  // of the unique ones
};

bool read_reference(const std::string& file, F_Reference& ref) {
  std::ifstream in(file);
  if (!in) return false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string key;
    w >> key;
    if (key == "rot") {
      std::array<int, 9> r{};
      for (int& v : r) w >> v;
      ref.rotations.push_back(r);
    } else if (key.find_first_not_of("-0123456789") != std::string::npos) {
      std::string v;
      w >> v;
      ref.header[key] = v;
    } else {
      int h = std::stoi(key), k, l;
      double d, fx, fn;
      if (!(w >> k >> l >> d >> fx >> fn)) return false;
      ref.unique.push_back({{h, k, l}, {fx, fn}});
      ref.d[{h, k, l}] = d;
    }
  }
  for (const auto& [h, f] : ref.unique)
    for (const auto& r : ref.rotations) {
      const auto [a, b, c] = h;
      // h' = h R, R by rows
      const Index e{a * r[0] + b * r[3] + c * r[6], a * r[1] + b * r[4] + c * r[7], a * r[2] + b * r[5] + c * r[8]};
      ref.f[e] = f;
      ref.f[{-std::get<0>(e), -std::get<1>(e), -std::get<2>(e)}] = f;
    }
  return !ref.unique.empty();
}

int check_f(const std::string& hkl, const std::string& reference, const std::string& probe, const std::string& label) {
  F_Reference ref;
  if (!read_reference(reference, ref)) {
    std::cerr << "cif_to_pcr_tool: cannot read " << reference << "\n";
    return 2;
  }
  const bool xray = probe == "xray";
  const double dmin = std::atof(ref.header["dmin"].c_str());
  std::ifstream z(hkl);
  struct Row {
    Index h;
    double f, d;
  };
  std::vector<Row> rows;
  for (std::string line; std::getline(z, line);) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    // h k l Mult S.Factor 2T D Q F^2
    if (w.size() != 9 || w[0].find_first_not_of("-0123456789") != std::string::npos) continue;
    rows.push_back({{std::stoi(w[0]), std::stoi(w[1]), std::stoi(w[2])}, std::stod(w[4]), std::stod(w[6])});
  }
  if (rows.empty()) {
    std::cerr << "cif_to_pcr_tool: no reflections in " << hkl << "\n";
    return 2;
  }
  double largest = 0.0;
  for (const auto& [h, f] : ref.unique) largest = std::max(largest, xray ? f.first : f.second);
  double worst_strong = 0.0, worst_weak = 0.0;
  int compared = 0, missing = 0, unlisted = 0, bad = 0;
  std::map<Index, bool> listed;
  for (const Row& r : rows) {
    if (r.d < dmin * (1.0 - 1e-6)) continue;  // beyond the reference's range
    const auto at = ref.f.find(r.h);
    if (at == ref.f.end()) {
      std::cerr << "no reference |F| for " << std::get<0>(r.h) << " " << std::get<1>(r.h) << " " << std::get<2>(r.h) << "\n";
      ++missing;
      continue;
    }
    listed[r.h] = true;
    const double want = xray ? at->second.first : at->second.second;
    ++compared;
    if (want >= 0.01 * largest) {
      // The listing writes |F| with five decimals (F14.5): half a unit of
      // the last one is allowed beside the 1e-4.
      const double rel = std::abs(r.f - want) / want;
      worst_strong = std::max(worst_strong, rel);
      if (std::abs(r.f - want) > 1e-4 * want + 0.5e-5) ++bad;
    } else {
      const double frac = std::abs(r.f - want) / largest;
      worst_weak = std::max(worst_weak, frac);
      if (frac > 1e-3) ++bad;
    }
  }
  // Every reference reflection inside the range is listed (under one of its
  // equivalent indices): d below the one of the first 2theta.
  const double lambda = std::atof(ref.header["lambda"].c_str());
  const double d_first = lambda / (2.0 * std::sin(std::atof(ref.header["thmin"].c_str()) * std::numbers::pi / 360.0));
  for (const auto& [h, f] : ref.unique) {
    if (ref.d[h] > d_first) continue;
    bool found = false;
    for (const auto& r : ref.rotations) {
      const auto [a, b, c] = h;
      const Index e{a * r[0] + b * r[3] + c * r[6], a * r[1] + b * r[4] + c * r[7], a * r[2] + b * r[5] + c * r[8]};
      found = found || listed.count(e) || listed.count({-std::get<0>(e), -std::get<1>(e), -std::get<2>(e)});
    }
    if (!found) ++unlisted;
  }
  char line[256];
  std::snprintf(line, sizeof line, "%-18s %-8s %5s %6d %6d  %10.2e  %10.2e  %s", label.c_str(), probe.c_str(),
                ref.header["sites"].c_str(), compared, static_cast<int>(ref.unique.size()), worst_strong, worst_weak,
                bad == 0 && missing == 0 && unlisted == 0 ? "ok" : "FAILED");
  std::cout << line << "\n";
  if (missing || unlisted)
    std::cerr << missing << " listed reflections without a reference, " << unlisted
              << " reference reflections not listed\n";
  return bad == 0 && missing == 0 && unlisted == 0 ? 0 : 1;
}

int vigol_import(const std::string& stem, const std::string& out) {
  using namespace qv;
  editor_settings::Editor_Shell_State.Job_Path = stem;
  editor_shell::Import_Cif_Structure();
  if (editor_model::Phase_Tables.Nat(1) <= 0) {
    std::cerr << "cif_to_pcr_tool: the editor's import of " << stem << ".cif gave no atoms\n";
    return 2;
  }
  editor_model::Job_Controls.File_Code = stem;
  std::string why;
  if (!editor_writer::Editor_Write_Control_File(out, why)) {
    std::cerr << "cif_to_pcr_tool: " << why << "\n";
    return 2;
  }
  return 0;
}

// What the structure gives a control file: the symbol and atom lines of the
// phase, its cell line, and the wavelengths and ratio of the instrument
// line (the rest are the starting values of the program that wrote it).
std::vector<std::string> phase_lines(const std::string& pcr) {
  std::ifstream in(pcr);
  std::vector<std::string> out;
  bool atoms = false, lambda = false, cell = false;
  for (std::string line; std::getline(in, line);) {
    if (lambda) {
      std::istringstream w(line);
      std::string a, b, c;
      w >> a >> b >> c;
      out.push_back("lambda " + a + " " + b + " " + c);
    }
    if (cell) out.push_back(line);
    lambda = line.rfind("! Lambda1", 0) == 0;
    cell = line.rfind("!     a          b         c", 0) == 0;
    if (line.find("<--Space group symbol") != std::string::npos || line.rfind("HALL ", 0) == 0) atoms = true;
    if (line.rfind("!-------> Profile", 0) == 0) atoms = false;
    if (atoms) out.push_back(line);
  }
  return out;
}

int same_phase(const std::string& a, const std::string& b) {
  const auto pa = phase_lines(a), pb = phase_lines(b);
  std::size_t differ = 0;
  for (std::size_t k = 0; k < std::max(pa.size(), pb.size()); ++k) {
    const std::string x = k < pa.size() ? pa[k] : "", y = k < pb.size() ? pb[k] : "";
    if (x == y) continue;
    if (differ++ < 5) std::cerr << "line " << k + 1 << ":\n  " << x << "\n  " << y << "\n";
  }
  if (pa.size() < 4 || differ > 0) {
    std::cerr << a << " and " << b << ": " << differ << " lines of the phase differ\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (argc == 5 && cmd == "f2") return compare_f2(argv[2], argv[3], std::atof(argv[4]));
  if (argc == 5 && cmd == "simulate") return simulate(argv[2], argv[3], static_cast<unsigned>(std::atol(argv[4])));
  if (argc == 5 && cmd == "profile") return compare_profiles(argv[2], argv[3], std::atof(argv[4]));
  if (argc == 5 && cmd == "rfactors") return rfactors(argv[2], std::atof(argv[3]), std::atof(argv[4]));
  if (argc == 6 && cmd == "fcheck") return check_f(argv[2], argv[3], argv[4], argv[5]);
  if (argc == 4 && cmd == "vigol") return vigol_import(argv[2], argv[3]);
  if (argc == 4 && cmd == "samephase") return same_phase(argv[2], argv[3]);
  if ((argc != 6 && argc != 8 && argc != 9) || std::string(argv[1]) != "job") {
    std::cerr << "usage: cif_to_pcr_tool job in.pcr out.pcr Job Hkl [Thmin Thmax] | f2 code.hkl reference tolerance | "
                 "fcheck code.hkl reference xray|neutron label | vigol stem out.pcr | samephase a.pcr b.pcr | "
                 "simulate code.prf out.dat seed | profile a.prf b.prf tolerance | rfactors code.sum low high\n";
    return 3;
  }
  const std::string in = argv[2], out = argv[3];
  const auto code = [](const std::string& f) { return f.size() > 4 ? f.substr(0, f.size() - 4) : f; };
  editor_model::Job_Controls.File_Code = code(in);
  editor_reader::Install_Reader_Services({[](int) {}, editor_codes::Reader_Phase_Symmetry});
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, in, opt) != runtime::Io_Ok) {
    std::cerr << "cif_to_pcr_tool: cannot open " << in << "\n";
    return 2;
  }
  editor_model::Editor_Reset_Job_Data();
  editor_reader::Editor_Read_Control_File();
  runtime::Close_Unit(1);
  if (text::FindFMT_Error_Code != 0 || editor_model::Editor_Error_State.Flag) {
    std::cerr << "cif_to_pcr_tool: " << in << " does not read: "
              << (text::FindFMT_Message_Lines.count > 0 ? text::FindFMT_Message_Lines.line(1).trimmed() : "") << "\n";
    return 2;
  }
  editor_model::Pattern_Tables.Job(1) = std::atoi(argv[4]);
  editor_model::Pattern_Tables.Hkl(1) = std::atoi(argv[5]);
  if (argc >= 8) {
    editor_model::Pattern_Tables.Thmin(1) = static_cast<float>(std::atof(argv[6]));
    editor_model::Pattern_Tables.Thmax(1) = static_cast<float>(std::atof(argv[7]));
  }
  if (argc == 9) {
    const double scale = std::pow(10.0, std::atoi(argv[8]));
    int first = 0;
    for (int p = 1; p <= editor_model::Job_Controls.Nph; ++p) {
      for (int k = first + 1; k <= first + editor_model::Phase_Tables.Nat(p); ++k)
        if (editor_model::Atom_Tables.N_type(k) == 2)
          for (int slot = 13; slot <= 18; ++slot) {
            float& b = editor_model::Atom_Tables.Atom_Param_Value(slot, k);
            b = static_cast<float>(std::round(b * scale) / scale);
          }
      first += editor_model::Phase_Tables.Nat(p);
    }
  }
  editor_model::Job_Controls.File_Code = code(out);
  std::string why;
  if (!editor_writer::Editor_Write_Control_File(out, why)) {
    std::cerr << "cif_to_pcr_tool: " << why << "\n";
    return 2;
  }
  return 0;
}
