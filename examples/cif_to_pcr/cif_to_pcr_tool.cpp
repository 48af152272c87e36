// The example's two helpers.
//   cif_to_pcr_tool job <in.pcr> <out.pcr> <Job> <Hkl>
//     a copy of a control file with another job: the file read by the
//     editor's reader, Job and Hkl of pattern 1 set, and the model written
//     by the editor's writer under the new name;
//   cif_to_pcr_tool f2 <code.hkl> <reference> <tolerance>
//     every reflection of zq2k's list whose |F| is at least 10 % of the
//     largest against the reference F^2 of its index, within the relative
//     tolerance.
// Exit status: 0 written or within the tolerance, 1 a difference, 2 a file
// that cannot be read or written, 3 usage.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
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

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  if (argc == 5 && std::string(argv[1]) == "f2") return compare_f2(argv[2], argv[3], std::atof(argv[4]));
  if (argc != 6 || std::string(argv[1]) != "job") {
    std::cerr << "usage: cif_to_pcr_tool job in.pcr out.pcr Job Hkl | f2 code.hkl reference tolerance\n";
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
