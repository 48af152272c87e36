// check_irreps_block: pastes the block of lines of one irrep of a TolUvern
// block file (code.zq) into a control file, reads that file with the
// refinement's reader and compares the tables with the block.
//   check_irreps_block paste <code.zq> <irrep> <template.pcr> <out.pcr>
//       writes out.pcr: the template with its line "@BLOCK@" replaced by the
//       lines between the start and end lines of the irrep's block;
//   check_irreps_block compare <code.zq> <irrep> <out.pcr>
//       reads out.pcr (no message allowed) and checks that its first phase
//       holds the block's operators (rotation and translation of every SYMM
//       line) and every BASR and BASI value;
//   check_irreps_block refuse <code.zq> <irrep> <out.pcr> <text>
//       reads out.pcr, which the reader must refuse with a message line
//       holding text (a block beyond the reader's tables).
// Exit status: 0 agreement, 1 a difference, 2 a file that cannot be read, 3 usage.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "library/spacegroups/rotation_tables.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/spacegroups/symop_text.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"
#include "refinement/control_file/read_control_file.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"

using namespace qv;
namespace fs = std::filesystem;

namespace {

bool read_lines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return true;
}

// The lines inside the block of `irrep`; empty when there is none.
std::vector<std::string> block_of(const std::vector<std::string>& zq, int irrep) {
  char head[64];
  std::snprintf(head, sizeof head, " => Basis functions of Representation IRrep(%2d)", irrep);
  std::size_t i = 0;
  while (i < zq.size() && !zq[i].starts_with(head)) ++i;
  while (i < zq.size() && !zq[i].starts_with(" ----- Block-of-lines for PCR start")) ++i;
  std::vector<std::string> out;
  for (++i; i < zq.size() && !zq[i].starts_with(" ----- End-of-block"); ++i) out.push_back(zq[i]);
  if (i >= zq.size()) out.clear();
  return out;
}

// The reader's message lines of the last refusal, one a line.
std::string message_lines() {
  std::string out;
  for (int i = 1; i <= text::FindFMT_Message_Lines.count; ++i)
    out += std::string(text::FindFMT_Message_Lines.line(i).trimmed()) + "\n";
  return out;
}

bool read_job(const fs::path& path) {
  tables::Run_File_Names.File_Code() = path.stem().string();
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(1, path.string(), opt) != runtime::Io_Ok) return false;
  control_file::Read_Control_File();
  runtime::Close_Unit(1);
  if (tables::Run_Error_State.Run_Error_Flag) {
    std::cerr << path.string() << ": " << tables::Run_Error_State.Run_Error_Text.trimmed() << "\n";
    return false;
  }
  if (text::FindFMT_Error_Code != 0) {
    std::cerr << path.string() << ": the reader stopped with code " << text::FindFMT_Error_Code << "\n"
              << message_lines();
    return false;
  }
  return true;
}

int compare(const std::vector<std::string>& block, const fs::path& pcr) {
  const fs::path here = fs::current_path();
  fs::current_path(pcr.parent_path().empty() ? fs::path(".") : pcr.parent_path());
  const bool ok = read_job(pcr.filename());
  fs::current_path(here);
  if (!ok) return 2;
  auto& sym = tables::Phase_Symmetry_Tables(1);
  const auto& basis = tables::Phase_Symmetry_Tables.Basis[1];
  int m = 0, faults = 0;
  auto fault = [&](const std::string& what) {
    std::cerr << "operator " << m << ": " << what << "\n";
    ++faults;
  };
  for (const std::string& line : block) {
    if (line.starts_with("SYMM")) {
      ++m;
      math3d::Matrix3<int> r;
      math3d::Vector3<float> t{};
      symmetry::Read_SymOp_String(line.substr(5), 1, r, &t);
      int index = 0;
      symmetry::Find_Rotation_Index(r, 1, symmetry::Num_Rotation_Entries, index);
      if (symmetry::Symmetry_Error_State.flag || index == 0) return fault("unreadable " + line), 1;
      if (sym.Rotation_Index[static_cast<std::size_t>(m)] != index) fault("rotation of " + line);
      for (int i = 0; i < 3; ++i) {
        const float d = sym.Translation[static_cast<std::size_t>(m)][static_cast<std::size_t>(i)] - t[static_cast<std::size_t>(i)];
        if (std::abs(d - std::round(d)) > 1e-5f) fault("translation of " + line);
      }
    } else if (line.starts_with("BASR") || line.starts_with("BASI")) {
      const bool imag = line[3] == 'I';
      std::istringstream s(line.substr(4));
      std::vector<float> v;
      for (float x; s >> x;) v.push_back(x);
      if (static_cast<int>(v.size()) != 3 * sym.N_Bas) fault("the number of values of " + line.substr(0, 4));
      for (int f = 1; f <= sym.N_Bas && 3 * f <= static_cast<int>(v.size()); ++f) {
        auto& b = const_cast<tables::Representation_Basis&>(basis);
        const auto& got = imag ? b.imag(m, f) : b.real(m, f);
        for (int i = 0; i < 3; ++i)
          if (std::abs(got[static_cast<std::size_t>(i)] - v[static_cast<std::size_t>(3 * (f - 1) + i)]) > 1e-6f)
            fault(line.substr(0, 4) + " of function " + std::to_string(f));
      }
    }
  }
  if (m != sym.Nsym) {
    std::cerr << "the block holds " << m << " operators, the phase " << sym.Nsym << "\n";
    ++faults;
  }
  if (faults == 0) std::cout << "the phase holds the block's " << m << " operators and " << sym.N_Bas << " functions\n";
  return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: check_irreps_block paste <code.zq> <irrep> <template.pcr> <out.pcr> | compare <code.zq> <irrep> <out.pcr>\n";
    return 3;
  }
  const std::string command = argv[1];
  std::vector<std::string> zq;
  if (!read_lines(argv[2], zq)) return 2;
  const std::vector<std::string> block = block_of(zq, std::atoi(argv[3]));
  if (block.empty()) {
    std::cerr << argv[2] << ": no block of irrep " << argv[3] << "\n";
    return 1;
  }
  if (command == "paste" && argc == 6) {
    std::vector<std::string> t;
    if (!read_lines(argv[4], t)) return 2;
    std::ofstream out(argv[5]);
    for (const std::string& l : t) {
      if (l == "@BLOCK@") {
        for (const std::string& b : block) out << b << "\n";
      } else {
        out << l << "\n";
      }
    }
    return out ? 0 : 2;
  }
  if (command == "compare") return compare(block, argv[4]);
  if (command == "refuse" && argc == 6) {
    const fs::path pcr = argv[4];
    const fs::path here = fs::current_path();
    fs::current_path(pcr.parent_path().empty() ? fs::path(".") : pcr.parent_path());
    const bool read = read_job(pcr.filename());
    fs::current_path(here);
    const std::string lines = message_lines();
    if (read) {
      std::cerr << pcr.string() << ": read without a message, a refusal holding \"" << argv[5] << "\" expected\n";
      return 1;
    }
    if (lines.find(argv[5]) == std::string::npos) {
      std::cerr << pcr.string() << ": refused, but no message line holds \"" << argv[5] << "\"\n";
      return 1;
    }
    std::cout << "refused as expected: " << lines;
    return 0;
  }
  return 3;
}
