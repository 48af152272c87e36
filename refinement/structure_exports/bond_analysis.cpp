/*
 * Sends one phase through a text file and analyses what comes back: the tables are written as a
 * keyword structure file, the structure reader rebuilds cell, group and atoms from it, and the
 * library works on those. The reports therefore rest on the values as printed, not on the full
 * figures in the tables. Write_Phase_Bond_Analysis fixes the order, since the bond-valence sums
 * need the coordination tables that the distance step leaves in the library. Library failures show
 * up in global error states, which are tested after the calls that may set them.
 */
#include "refinement/structure_exports/bond_analysis.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "library/atoms/atom_listing.h"
#include "library/bond_valence/bv_config.h"
#include "library/geometry/geometry_error.h"
#include "library/geometry/restraints_file.h"
#include "library/math/math_core.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/structure/cell.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/precise_field.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"

namespace qv::structure_exports {
namespace {

constexpr int Out = 7;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }
// Strips blanks only, and a text of nothing but blanks gives an empty string.
std::string trim_both(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : trim(s.substr(b));
}

// v(s), or the value alone for an uncertainty below 1e-7.
// A value without a deviation keeps every figure its field holds.
std::string value_sigma(float v, float s) {
  std::string t(40, ' ');
  text::Value_Sigma_Text(v, s < 1.0e-7f ? 0.0f : s, runtime::Text_Ref(t));
  if (s < 1.0e-7f) return trim_both(text::Plain_Value_Text(trim_both(t), v, 13));
  return trim_both(t);
}

// A parameter number of 0 or less, an array not yet allocated or a number past its end gives 0,
// which value_sigma prints as a value without a deviation.
float sigma_of(int number) {
  const auto& S = dimensions::Refinement_Arrays.SVALX;
  if (number <= 0 || !S.allocated() || number > S.extent(1)) return 0.0f;
  return S(number);
}

// Does nothing when unit 7 is not open, so the analysis can run without a listing.
void listing(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  if (runtime::Unit_Is_Open(Out)) runtime::Write_Formatted(Out, fmt, items);
}

// The shared tolerance at 0.001 for the life of the call.
struct Tolerance_Guard {
  Tolerance_Guard() { math::Set_Math_Tolerance(0.001f); }
  // This sets the default again, not the value found on entry, so a guard nested inside another
  // would end the outer one's tolerance early.
  ~Tolerance_Guard() { math::Reset_Math_Tolerance(); }
};

// The callers take a negative number as a sign that no unit is free. They open the unit they got
// before they ask for another.
int free_unit() {
  int u = -1;
  text::Get_Free_Unit(u);
  return u;
}

runtime::Open_Options replace_write() {
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  return o;
}

// The .cfl file of phase p after `first` atoms; false when it cannot be
// written.
bool write_cfl(int p, int first, const std::string& name) {
  const auto& ph = tables::Phase_Tables(p);
  const int unit = free_unit();
  if (unit < 0 || runtime::Open_Unit(unit, name, replace_write()) != runtime::Io_Ok) return false;
  bool ok = true;
  // After the first failed write ok stays false and the later lines are skipped, so the caller
  // needs just one test at the end.
  auto line = [&](std::string_view s) {
    if (ok) ok = runtime::Write_Formatted(unit, "(a)", {s}) == runtime::Io_Ok;
  };
  line("!");
  line("Title " + trim(" CFL-file generated from Quorvane for phase: " + std::string(ph.Name.view())));
  line("!");
  const auto& c = tables::Phase_Cell[static_cast<std::size_t>(p)];
  std::string cell = "Cell  ";
  for (int i = 0; i < 3; ++i) cell += " " + value_sigma(c.Lengths[i], c.Length_Std[i]);
  for (int i = 0; i < 3; ++i) cell += " " + value_sigma(c.Angles[i], c.Angle_Std[i]);
  line(cell);
  line("!");
  const auto& G = ph.Space_Group;
  const std::string hm = trim(G.HM_Symbol.view());
  // A group without a usable symbol is described by its operators instead, one Symm line each. The
  // smaller of the multiplicity and the number of stored texts bounds the loop, so it can't run
  // past the texts.
  if (!hm.empty() && text::Upper_Case(hm).find("UNKNOWN") == std::string::npos) {
    line("SpGR  " + hm);
  } else {
    const int m = std::min(G.Multiplicity, static_cast<int>(G.Op_Texts.size()));
    for (int k = 1; k <= m; ++k) line("Symm  " + trim(G.Op_Texts[static_cast<std::size_t>(k - 1)].view()));
  }
  line("!");
  // Keeps first + i within the atom table: with room for 3 more atoms and Nat = 5, three are
  // written. The inner maximum keeps the upper bound from going below 0, which std::clamp does not
  // allow.
  const int nat = std::clamp(ph.Nat, 0, std::max(0, tables::Max_Atoms - first));
  if (nat > 0) {
    line("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    const bool bvs = ph.BV_Switch.trimmed() == "BVS";
    for (int i = 1; i <= nat; ++i) {
      const auto& a = tables::Atom_Tables(first + i);
      std::string values[5];
      for (int s = 1; s <= 5; ++s)
        values[s - 1] = value_sigma(a.Value[static_cast<std::size_t>(s)], sigma_of(a.Number[static_cast<std::size_t>(s)]));
      std::string species(a.Typ.view());
      if (bvs) {
        // Spc counts the cations first and the anions after them: with 2 cations, 2 is the second
        // cation and 3 the first anion. A number outside both lists leaves the atom's own Typ as
        // the species.
        const int k = a.Spc;
        if (k >= 1 && k <= ph.N_Cations && k <= tables::Max_BV_Names)
          species = std::string(ph.Cation_Names[static_cast<std::size_t>(k)].view());
        else if (k > ph.N_Cations && k - ph.N_Cations <= ph.N_Anions && k - ph.N_Cations <= tables::Max_BV_Names)
          species = std::string(ph.Anion_Names[static_cast<std::size_t>(k - ph.N_Cations)].view());
      }
      line(Cfl_Atom_Line(a.Label.view(), species, values));
    }
    line("!");
  }
  line("!   Vark_Nel instructions ");
  if (ph.Jdi != 4) {
    line("DISTANCE ");
    line("RESTRAINTS ");
  }
  if (ok) ok = runtime::Write_Formatted(unit, "(a,2f8.4)", {"DMAX ", ph.Max_dst_Distance, ph.Max_dst_Angles}) == runtime::Io_Ok;
  if (ok) ok = runtime::Write_Formatted(unit, "(a,f8.4)", {"TOL  ", ph.BV_Tolerance}) == runtime::Io_Ok;
  // The unit is closed even after a failed write, and a failed close also makes the result false,
  // because the last records may reach the disk only then.
  const bool closed = runtime::Close_Unit(unit) == runtime::Io_Ok;
  return ok && closed;
}

}  // namespace

std::string Cfl_Atom_Line(std::string_view label, std::string_view species, const std::string (&values)[5]) {
  std::string lab = trim(label.substr(0, std::min<std::size_t>(6, label.size())));
  std::string spc(species.substr(0, std::min<std::size_t>(4, species.size())));
  // Pads or cuts the species to exactly four characters, which the fixed layout counts on.
  spc.resize(4, ' ');
  const int columns[5] = {17, 31, 45, 59, 73};
  // "Atom " and a label of up to four characters end by column 9, the species fills columns 11 to
  // 14, and x can start at 17.
  if (lab.size() <= 4) {
    // Fixed columns, each field cut where the next one begins.
    std::string t = "Atom " + lab;
    t.resize(10, ' ');
    t += spc;
    t.resize(16, ' ');
    for (int f = 0; f < 5; ++f) {
      std::string v = values[f];
      if (f < 4) v = v.substr(0, std::min<std::size_t>(14, v.size()));
      // The columns count from 1 and the string from 0, so filling up to columns[f] - 1 characters
      // puts the next one in that column.
      t.resize(static_cast<std::size_t>(columns[f] - 1), ' ');
      t += v;
    }
    return trim(t);
  }
  // Five or six characters: label and species apart, and every later field
  // at its column or one blank after the field before it.
  std::string t = "Atom " + lab + " " + trim(spc);
  for (int f = 0; f < 5; ++f) {
    // "Atom Fe1234 FE" has 14 characters, so x still starts at column 17; with the species "FE+3"
    // it has 16, and x moves to column 18 to keep its blank.
    const std::size_t at = std::max(static_cast<std::size_t>(columns[f] - 1), t.size() + 1);
    t.resize(at, ' ');
    t += values[f];
  }
  return trim(t);
}

void Write_Phase_Bond_Analysis(int p) {
  // A phase number outside the job's phases is ignored without a message, before the tolerance is
  // touched.
  if (p < 1 || p > std::clamp(tables::Job_Controls.Nph, 0, tables::Max_Phases)) return;
  const Tolerance_Guard tolerance;
  const auto& ph = tables::Phase_Tables(p);
  int first = 0;
  // The atoms of all phases lie one after another in a single table. If phases 1 and 2 have 3 and
  // 5 atoms, first is 8 for phase 3 and its atoms begin at 9.
  for (int q = 1; q < p; ++q) first += std::max(0, tables::Phase_Tables(q).Nat);
  const std::string base = trim(tables::Run_File_Names.File_Code().view()) + "_" + std::to_string(p);
  const std::string restraints = "Tlvx_Restraints_" + std::to_string(p);
  const bool distances = ph.Jdi != 4;
  const bool bvs = ph.BV_Switch.trimmed() == "BVS";

  // The structure file (a symmetry-mode phase's was written by the
  // mode writer).
  if (std::abs(ph.Jbt) != 6 && !write_cfl(p, first, base + ".cfl"))
    run_services::Write_Message(" => The structure file " + base + ".cfl could not be written");

  // Read back.
  cell::Cell_Type cell;
  symmetry::SpaceGroup_Type group;
  atoms::Atom_Site_List_Type atoms;
  structure_files::File_Lines_Type lines;
  // The raw lines are kept beside the parsed structure because they are echoed into the distance
  // file further down.
  structure_files::Read_Structure_File(base + ".cfl", cell, group, atoms, "CFL", std::nullopt, nullptr, &lines);
  // No unit of this function is open yet, so a plain return is enough here; the later error exit
  // has to go through finish.
  if (structure_files::Structure_Files_Error_State.flag) {
    const std::string m = " => " + trim(structure_files::Structure_Files_Error_State.message.view());
    run_services::Write_Message(m);
    listing("(/,a)", {m});
    listing("(a,/)", {" => PROGRAM VARK_NEL finished in error!"});
    return;
  }

  // The distance file and the geometry CIF.
  const int dis = free_unit();
  if (dis < 0 || runtime::Open_Unit(dis, base + ".dis", replace_write()) != runtime::Io_Ok) {
    listing("(a)", {" => Error opening the file: " + base + ".dis," +
                    " probably there are two instances of the program running simultaneuously"});
    listing("(a)", {" => No calculation of distances/angles/BVS have been performed "});
    return;
  }
  const int rpa = tables::Job_Controls.Rpa;
  std::optional<int> cif;
  // The geometry CIF is optional: if it can't be opened, cif stays empty, the run goes on, and the
  // restraints call below is made without a CIF unit.
  if (rpa == -5 || rpa == -4 || rpa == -1) {
    const int u = free_unit();
    if (u >= 0 && runtime::Open_Unit(u, base + "_dis.cif", replace_write()) == runtime::Io_Ok) {
      cif = u;
    } else {
      run_services::Write_Message(" => The geometry CIF file " + base + "_dis.cif could not be opened: it is skipped");
    }
  }
  // Closes what this function opened. Every return after this point must call it first, or the
  // units stay connected.
  auto finish = [&] {
    runtime::Close_Unit(dis);
    if (cif) runtime::Close_Unit(*cif);
  };

  // Banner, content, PARVAL and the listings of the library.
  runtime::Write_Formatted(
      dis, "(/,/,6(a,/))",
      {"                      ==============================", "                      ====== PROGRAM VARK_NEL ======",
       "                      ==============================",
       "    ***********************************************************************",
       "    * Distances, angles and Bond-Valence Sums from  *.cfl or *.cif files  *",
       "    ***********************************************************************",
       "            (Version February 2010: the analysis bound to Quorvane)"});
  runtime::Write_Formatted(dis, "(/,a,/)", {" => Content of the Quorvane generated CFL file: "});
  const int nl = std::min(lines.N_Lines, static_cast<int>(lines.Lines.size()));
  for (int i = 0; i < nl; ++i)
    runtime::Write_Formatted(dis, "(a)", {"         " + trim(lines.Lines[static_cast<std::size_t>(i)].view())});
  // The file number is printed counting from 1, so a Sequential_Count of 0 shows as 1. The
  // temperature is that of pattern 1, whichever phase is analysed.
  runtime::Write_Formatted(dis, "(/,a,i9,f10.3,/)", {" => PARVAL (Numfile/Temperature): ",
                                                     tables::Job_Controls.Sequential_Count + 1,
                                                     observed_data::Pattern_Data(1).Sample_Temperature});
  cell::Print_Cell_Metrics(cell, dis);
  symmetry::Print_SpaceGroup_Info(group, dis, true);
  atoms::Print_Atom_List(atoms, 0, dis);

  // The bond-valence configuration.
  bond_valence::BV_Config_Type config;
  // Species and parameters are settled before any distance is computed, so a phase that lacks them
  // ends here with the reason in the distance file.
  if (bvs) {
    bond_valence::Reset_BV_Error();
    bond_valence::Allocate_BV_Config(atoms.N_Atoms, config);
    for (int i = 0; i < atoms.N_Atoms && i < static_cast<int>(atoms.Atoms.size()); ++i)
      config.Atoms[static_cast<std::size_t>(i)] = atoms.Atoms[static_cast<std::size_t>(i)];
    // The options hold pointers, so these two locals must live until Set_Config_Species has
    // returned.
    const int multiplicity = group.Multiplicity;
    const float tol = ph.BV_Tolerance;
    bond_valence::Species_Options o;
    o.general_multiplicity = &multiplicity;
    o.tolerance = &tol;
    bond_valence::Set_Config_Species(config, o);
    // The parameters are looked up only once the species are accepted; an error from either step
    // takes the exit below.
    if (!bond_valence::BV_Error_State.flag) bond_valence::Set_Config_BV_Params(config);
    if (bond_valence::BV_Error_State.flag) {
      runtime::Write_Formatted(dis, "(a)", {trim(bond_valence::BV_Error_State.message.view())});
      runtime::Write_Formatted(dis, "(/,a)", {" => PROGRAM VARK_NEL finished in error!"});
      bond_valence::Free_BV_Config(config);
      finish();
      return;
    }
  }

  // Distances, angles and restraints (with no unit: the coordination
  // tables alone, for the sums).
  const int rest = free_unit();
  const std::string rest_name = restraints + ".tpcr";
  if (distances && cif)
    geometry::Write_Restraints_File(ph.Max_dst_Distance, ph.Max_dst_Angles, cell, group, atoms, dis, rest, *cif,
                                    rest_name);
  else if (distances)
    geometry::Write_Restraints_File(ph.Max_dst_Distance, ph.Max_dst_Angles, cell, group, atoms, dis, rest,
                                    std::nullopt, rest_name);
  else
    geometry::Write_Restraints_File(ph.Max_dst_Distance, ph.Max_dst_Angles, cell, group, atoms);
  // An error here is reported but does not end the call, so the bond-valence sums are still
  // attempted and the units are closed at the end.
  if (geometry::Geometry_Error_State.flag) {
    const std::string m = trim(geometry::Geometry_Error_State.message.view());
    runtime::Write_Formatted(dis, "(/,a)", {m});
    run_services::Write_Message(m);
  }

  // The bond-valence sums.
  if (bvs) {
    // This has to follow Write_Restraints_File, which is called even without a distance listing
    // for this reason.
    bond_valence::Calc_BVS(config, &dis, nullptr, nullptr, &base);
    if (bond_valence::BV_Error_State.flag)
      runtime::Write_Formatted(dis, "(/,a)", {trim(bond_valence::BV_Error_State.message.view())});
    bond_valence::Free_BV_Config(config);
  }
  finish();
}

}  // namespace qv::structure_exports
