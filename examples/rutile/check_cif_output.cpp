// The CIF files of a rutile run read back: the structure CIF by the
// project's CIF reader against the rewritten control file read as a phase
// (cell, operators, labels, coordinates, occupancies, B = 8 pi^2 Uiso), and the profile
// CIF's point loop against its own count. Usage:
//   check_cif_output <run folder> [--perturb <shift>]
// --perturb moves the control file's x(O) by <shift>, which must fail.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"

using namespace qv;

namespace {

int failures = 0;
void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "check_cif_output: %s\n", what.c_str());
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: check_cif_output <run folder> [--perturb <shift>]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const float perturb = argc >= 4 && std::string(argv[2]) == "--perturb" ? std::strtof(argv[3], nullptr) : 0.0f;
  cell::Cell_Type c_cif, c_pcr;
  symmetry::SpaceGroup_Type g_cif, g_pcr;
  atoms::Atom_Site_List_Type a_cif, a_pcr;
  structure_files::Read_Structure_File(dir + "/rutile.cif", c_cif, g_cif, a_cif, "cif", 1);  // data_global is not counted
  expect(!structure_files::Structure_Files_Error_State.flag,
         "rutile.cif: " + std::string(structure_files::Structure_Files_Error_State.message.trimmed()));
  structure_files::Read_Structure_File(dir + "/rutile.pcr", c_pcr, g_pcr, a_pcr, "pcr", 1);
  expect(!structure_files::Structure_Files_Error_State.flag,
         "rutile.pcr: " + std::string(structure_files::Structure_Files_Error_State.message.trimmed()));
  expect(a_cif.N_Atoms == 2 && a_pcr.N_Atoms == 2, "two atoms in each file");
  for (int k = 0; k < 3; ++k) {
    expect(std::fabs(c_cif.Lengths[k] - c_pcr.Lengths[k]) < 6e-6f, "cell length " + std::to_string(k + 1));
    expect(std::fabs(c_cif.Angles[k] - c_pcr.Angles[k]) < 1e-4f, "cell angle " + std::to_string(k + 1));
  }
  std::set<std::string> o_cif, o_pcr;
  for (const auto& t : g_cif.Op_Texts) o_cif.insert(std::string(t.trimmed()));
  for (const auto& t : g_pcr.Op_Texts) o_pcr.insert(std::string(t.trimmed()));
  expect(g_cif.Multiplicity == 16 && o_cif == o_pcr, "the operators of P 42/m n m");
  for (int i = 0; i < std::min(a_cif.N_Atoms, a_pcr.N_Atoms); ++i) {
    const auto& a = a_cif.Atoms[static_cast<std::size_t>(i)];
    auto b = a_pcr.Atoms[static_cast<std::size_t>(i)];
    if (i == 1) b.X[0] += perturb;
    const std::string l(a.Label.trimmed());
    expect(l == std::string(b.Label.trimmed()), "label " + l);
    for (int k = 0; k < 3; ++k) expect(std::fabs(a.X[k] - b.X[k]) < 6e-6f, l + " coordinate " + std::to_string(k + 1));
    // The reader turns the occupancy per site into the control file's Occ x m / M.
    expect(std::fabs(a.Occ - b.Occ) < 1e-5f, l + " occupancy " + std::to_string(a.Occ) + " against " + std::to_string(b.Occ));
    const float biso = a.Biso > 0.0f ? a.Biso : a.U_Equiv * 78.95683520871486f;
    expect(std::fabs(biso - b.Biso) < 1e-3f, l + " B = 8 pi^2 Uiso");
  }
  // The profile CIF: the points written equal its count item.
  std::ifstream in(dir + "/rutile_prof.cif");
  int rows = 0, declared = -1;
  bool points = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("_pd_proc_intensity_bkg_calc", 0) == 0) points = true;
    else if (line.rfind("_pd_proc_number_of_points", 0) == 0) {
      declared = std::atoi(line.substr(25).c_str());
      points = false;
    } else if (points && line.size() > 6 && line[5] != ' ') ++rows;
  }
  expect(declared > 0 && rows == declared, "point rows " + std::to_string(rows) + " against " + std::to_string(declared));
  if (failures == 0) std::printf("check_cif_output: the CIF files agree with the run\n");
  return failures == 0 ? 0 : 1;
}
