// The example's tool, one command a run:
//   cif_to_pcr_tool job <in.pcr> <out.pcr> <Job> <Hkl>
//     a copy of a control file with another job: the file read by the
//     editor's reader, Job and Hkl of pattern 1 set, and the model written
//     by the editor's writer under the new name;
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
#include <cmath>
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

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const std::string cmd = argc > 1 ? argv[1] : "";
  if (argc == 5 && cmd == "f2") return compare_f2(argv[2], argv[3], std::atof(argv[4]));
  if (argc == 5 && cmd == "simulate") return simulate(argv[2], argv[3], static_cast<unsigned>(std::atol(argv[4])));
  if (argc == 5 && cmd == "profile") return compare_profiles(argv[2], argv[3], std::atof(argv[4]));
  if (argc == 5 && cmd == "rfactors") return rfactors(argv[2], std::atof(argv[3]), std::atof(argv[4]));
  if (argc != 6 || std::string(argv[1]) != "job") {
    std::cerr << "usage: cif_to_pcr_tool job in.pcr out.pcr Job Hkl | f2 code.hkl reference tolerance | "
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
  editor_model::Job_Controls.File_Code = code(out);
  std::string why;
  if (!editor_writer::Editor_Write_Control_File(out, why)) {
    std::cerr << "cif_to_pcr_tool: " << why << "\n";
    return 2;
  }
  return 0;
}
