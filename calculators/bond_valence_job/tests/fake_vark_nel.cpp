// A test tool in the place of the bond-valence program Vark_Nel, never
// installed: reads <code>.cfl with the library's structure reader, gives the
// job's BVPARM lines to the library's pair parameters, computes the
// library's bond-valence sums within the job's first DMAX value (3.2 when
// none) and its TOL percent on the sum of two radii (the library's 20 when
// none), and writes <code>.bvs (the listing) and <code>_sum.bvs (the
// summary). Its directory and argument vector are appended to the file
// named by BV_FAKE_RECORD when that is set. Ends with 0, or 2 on a failure
// (said on standard error).
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "library/bond_valence/bv_config.h"
#include "library/geometry/coordination.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "platform/runtime/units.h"

namespace sf = qv::structure_files;
namespace bv = qv::bond_valence;

namespace {

// The charge of a species text such as "Ti4+", "TI+4" or "O2-"; 0 when none.
float charge_of(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  int digits = 0, sign = 0;
  for (char c : s) {
    if (std::isdigit(static_cast<unsigned char>(c))) digits = digits * 10 + (c - '0');
    else if (c == '+') sign = 1;
    else if (c == '-') sign = -1;
  }
  return static_cast<float>(sign * (digits == 0 && sign != 0 ? 1 : digits));
}

}  // namespace

int main(int argc, char** argv) {
  if (const char* record = std::getenv("BV_FAKE_RECORD")) {
    std::ofstream f(record, std::ios::app);
    char dir[PATH_MAX];
    f << "dir=" << (getcwd(dir, sizeof dir) ? dir : "?") << "\n";
    for (int i = 0; i < argc; ++i) f << "arg=" << argv[i] << "\n";
  }
  if (argc != 2) {
    std::cerr << "usage: vark_nel code\n";
    return 2;
  }
  const std::string code = argv[1];
  std::vector<std::string> given;
  float dmax = 3.2f;
  float tolerance = 20.0f;
  {
    std::ifstream in(code + ".cfl");
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("BVPARM ", 0) == 0) given.push_back(line.substr(7));
      if (line.rfind("DMAX ", 0) == 0) {
        std::istringstream w(line.substr(5));
        float d = 0;
        if (w >> d && d > 0) dmax = d;
      }
      if (line.rfind("TOL ", 0) == 0) {
        std::istringstream w(line.substr(4));
        float t = 0;
        if (w >> t && t > 0) tolerance = t;
      }
    }
  }
  qv::cell::Cell_Type cell;
  qv::symmetry::SpaceGroup_Type group;
  qv::atoms::Atom_Site_List_Type atoms;
  sf::Read_Structure_File(code + ".cfl", cell, group, atoms, "CFL");
  if (sf::Structure_Files_Error_State.flag || atoms.N_Atoms <= 0) {
    std::cerr << "vark_nel: " << sf::Structure_Files_Error_State.message.trimmed() << "\n";
    return 2;
  }
  for (int i = 0; i < atoms.N_Atoms; ++i) {
    auto& a = atoms.Atoms[static_cast<std::size_t>(i)];
    if (a.Charge == 0.0f) a.Charge = charge_of(a.Species.str());
  }
  int maxc = 0;
  qv::geometry::Allocate_Coordination_Tables(atoms, group.Multiplicity, dmax, maxc);
  qv::geometry::Set_Coordination_Table(maxc, dmax, cell, group, atoms);
  bv::BV_Config_Type cfg;
  bv::Allocate_BV_Config(atoms.N_Atoms, cfg);
  for (int i = 0; i < atoms.N_Atoms; ++i) cfg.Atoms[static_cast<std::size_t>(i)] = atoms.Atoms[static_cast<std::size_t>(i)];
  const int m = group.Multiplicity;
  bv::Reset_BV_Error();
  bv::Set_Config_Species(cfg, {.general_multiplicity = &m, .tolerance = &tolerance});
  bv::Set_Config_BV_Params(cfg, &given);
  if (!given.empty()) bv::Set_User_BV_Params(cfg, given);
  if (bv::BV_Error_State.flag) {
    std::cerr << "vark_nel: " << bv::BV_Error_State.message.trimmed() << "\n";
    return 2;
  }
  const int unit = 21;
  if (qv::runtime::Open_Unit(unit, code + ".bvs", {}) != qv::runtime::Io_Ok) {
    std::cerr << "vark_nel: " << code << ".bvs cannot be written\n";
    return 2;
  }
  const int n_given = static_cast<int>(given.size());
  bv::Calc_BVS(cfg, &unit, given.empty() ? nullptr : &n_given, nullptr, &code);
  qv::runtime::Close_Unit(unit);
  if (bv::BV_Error_State.flag) {
    std::cerr << "vark_nel: " << bv::BV_Error_State.message.trimmed() << "\n";
    return 2;
  }
  return 0;
}
