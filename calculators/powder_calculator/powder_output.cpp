/*
 * Writes the results of the last calculation as text: the calculated pattern, a copy of it for the
 * plotter, and a listing of the job. The pattern file and the listing go through Output_File,
 * which holds one shared unit and remembers the first failure, so the functions write line after
 * line and look at the outcome once, at close. The plotter's copy goes through the library's own
 * writer, which reports through a shared error state. The listing and the plotter's copy take
 * their data from Powder_Job and Powder_Conditions, so a calculation must have filled these first.
 */
#include "calculators/powder_calculator/powder_output.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "library/atoms/atom_listing.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "library/optimisation_sf/strf_listing.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::powder_calculator {

namespace {

// Both users of Output_File write to this one unit, so one file must be closed before the next is
// opened.
constexpr int Output_Unit = 21;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// A unit opened for writing that is closed on every way out.
struct Output_File {
  // The first failure stays here: later writes are skipped and cannot overwrite the status that
  // explains it.
  int status = runtime::Io_Ok;
  // A failed open is only recorded, so the caller asks open() before writing. Replace discards an
  // existing file of the same name at this point, which is why checks on the data belong before
  // the construction.
  explicit Output_File(const std::string& path) {
    runtime::Open_Options o;
    o.status = runtime::File_Status::Replace;
    o.action = runtime::File_Action::Write;
    status = runtime::Open_Unit(Output_Unit, path, o);
  }
  // The test keeps a unit that close() has already released from being closed a second time.
  ~Output_File() {
    if (runtime::Unit_Is_Open(Output_Unit)) runtime::Close_Unit(Output_Unit);
  }
  bool open() const { return status == runtime::Io_Ok; }
  void line(std::string_view text) {
    if (status == runtime::Io_Ok) status = runtime::Write_Record(Output_Unit, text);
  }
  // Takes in the status of library routines that write to the unit themselves. Their call is the
  // argument, so it runs even after an earlier failure, and only its status is then ignored.
  void note(int io) {
    if (status == runtime::Io_Ok && io != runtime::Io_Ok) status = io;
  }
  void fmt(std::string_view f, std::initializer_list<runtime::Out_Item> items) {
    if (status == runtime::Io_Ok) status = runtime::Write_Formatted(Output_Unit, f, items);
  }
  // The unit is closed even when a write has failed, and a failure of the closing itself counts
  // too, since the last data may reach the disk only then.
  bool close() {
    const int s = runtime::Close_Unit(Output_Unit);
    if (status == runtime::Io_Ok) status = s;
    return status == runtime::Io_Ok;
  }
};

std::string io_reason(const std::string& path, int status) {
  return "the file " + path + " could not be written (I/O status " + std::to_string(status) + ")";
}

}  // namespace

// Every sum is computed and checked before the file is opened, so a refused pattern leaves an
// earlier file of that name as it was.
bool Write_Powder_Pattern_File(const std::string& path, const diffraction_patterns::Diffraction_Pattern_Type& p,
                               float background, std::string& why) {
  // The point count and the array are separate fields, and the smaller one bounds every access
  // below.
  const int n = std::min<int>(p.npts, static_cast<int>(p.y_calc.size()));
  if (n < 1) {
    why = "the pattern holds no points: nothing is written to " + path;
    return false;
  }
  const float last = p.xmax;
  if (!std::isfinite(p.xmin) || !std::isfinite(p.step) || !std::isfinite(last) || !std::isfinite(background)) {
    why = "the pattern's range or background is not finite: nothing is written to " + path;
    return false;
  }
  // 3F10.4 holds 1e5 at most.
  for (float h : {p.xmin, p.step, last})
    if (std::fabs(h) >= 1.0e5f) {
      why = "the pattern's range does not fit the file's 10 columns: nothing is written to " + path;
      return false;
    }
  // The checks apply to the sum with the background, because that is the number printed: a finite
  // y_calc can still give a sum that is too wide.
  std::vector<float> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    v[static_cast<std::size_t>(i)] = p.y_calc[static_cast<std::size_t>(i)] + background;
    if (!std::isfinite(v[static_cast<std::size_t>(i)])) {
      why = "point " + std::to_string(i + 1) + " of the pattern is not finite: nothing is written to " + path;
      return false;
    }
    // F16.4 holds 1e11 at most; a wider value would be written as asterisks.
    if (std::fabs(v[static_cast<std::size_t>(i)]) >= 1.0e11f) {
      why = "point " + std::to_string(i + 1) + " of the pattern does not fit the file's 16 columns: nothing is written to " +
            path;
      return false;
    }
  }
  Output_File f(path);
  if (!f.open()) {
    why = io_reason(path, f.status);
    return false;
  }
  f.line("!" + trim(p.title.view()));
  f.fmt("(3F10.4)", {p.xmin, p.step, last});
  // The format is parsed once and used for every line. With 2781 points the loop writes 347 full
  // lines and a last one of 5 values.
  runtime::Edit_Format eight;
  runtime::Parse_Edit_Format("(8F16.4)", eight);
  std::vector<runtime::Out_Item> items;
  items.reserve(8);
  for (int i = 0; i < n; i += 8) {
    items.clear();
    for (int k = i; k < std::min(n, i + 8); ++k) items.emplace_back(v[static_cast<std::size_t>(k)]);
    // fmt() takes an initializer list, which a vector cannot be passed as, so the write and its
    // status test are spelled out here.
    if (f.status == runtime::Io_Ok) f.status = runtime::Write_Formatted(Output_Unit, eight, items);
  }
  if (!f.close()) {
    why = io_reason(path, f.status);
    return false;
  }
  return true;
}

// Builds a separate pattern with the background in y, so Sim_Pattern keeps its values without
// background. The x array is read as well, so it also limits the number of points.
bool Write_Plotter_Pattern(const std::string& path, std::string& why) {
  const auto& src = Powder_Job.Sim_Pattern;
  const int n = std::min<int>({src.npts, static_cast<int>(src.y_calc.size()), static_cast<int>(src.x.size())});
  if (n < 1) {
    why = "the pattern holds no points: nothing is written to " + path;
    return false;
  }
  diffraction_patterns::Diffraction_Pattern_Type p;
  p.title = src.title;
  p.npts = n;
  p.xmin = src.xmin;
  p.xmax = src.xmax;
  p.step = src.step;
  p.x.assign(src.x.begin(), src.x.begin() + n);
  p.y.resize(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    p.y[static_cast<std::size_t>(i)] = src.y_calc[static_cast<std::size_t>(i)] + Powder_Conditions.Bkg;
  p.sigma.resize(p.y.size());
  // sigma holds variances here: 400 counts give 400, which stands for a deviation of 20. The flag
  // set below tells the writer so. The absolute value keeps the variance from being negative when
  // a negative background takes a sum below zero.
  for (std::size_t i = 0; i < p.y.size(); ++i) p.sigma[i] = std::fabs(p.y[i]);
  p.sigma_is_variance = true;
  diffraction_patterns::Write_Pattern_XYSigma(path, p);
  // The writer's result is not returned, so the error state has to be read straight after the
  // call.
  if (diffraction_patterns::Pattern_Error_State.flag) {
    why = "The pattern for the plotter could not be written to " + path + ": " +
          std::string(runtime::Trim_Right(diffraction_patterns::Pattern_Error_State.message.view()));
    return false;
  }
  return true;
}

bool Write_Powder_Listing(std::string& why) {
  auto& job = Powder_Job;
  auto& c = Powder_Conditions;
  const std::string path = trim(job.File_Code.view()) + ".powder";
  Output_File f(path);
  if (!f.open()) {
    why = io_reason(path, f.status);
    return false;
  }
  f.line("");
  f.line("");
  f.line("              ------ PROGRAM: POWDER PATTERN CALCULATION  ------");
  f.line("                     ---- Version 0.1 April-2009----");
  f.line("    ***********************************************************************");
  f.line("    * Calculates powder diffraction patterns from a *.CFL or a *.CIF file *");
  f.line("    ***********************************************************************");
  f.line("                            (April 2009)");
  f.line("");
  f.note(cell::Print_Cell_Metrics(job.Crystal_Cell, Output_Unit));
  f.note(symmetry::Print_SpaceGroup_Info(job.Space_Group, Output_Unit));
  if (job.Supercell_On) {
    // The listing gives half the box side as a fraction of each edge of the original cell, not of
    // the supercell: a box of 0.4 angstroms on an edge of 4 gives 0.2 / 4 = 0.05.
    const float h = 0.5f * job.Random_Box;
    const auto& len = job.Crystal_Cell.Lengths;
    f.line("");
    f.line(" -- SUPERCELL Calculations, atoms randomly generated around ideal positions");
    f.line(" -- The Effective Space Group after atom ramdomization is 'P 1' ");
    f.fmt("(A,F8.4)", {" -- Box side for atom generation in angstroms: ", job.Random_Box});
    f.fmt("(A,I3,A,I3,A,I3)", {"    SuperCell : ", job.Supercell_Size[0], " x ", job.Supercell_Size[1], " x ",
                               job.Supercell_Size[2]});
    f.fmt("(A,3F9.5)", {"    Fractional (Subcell) Box Values for atom generation: ", h / len[0], h / len[1], h / len[2]});
    f.note(cell::Print_Cell_Metrics(job.Super_Cell, Output_Unit));
    f.line("");
    f.line("    THE LIST OF RAMDOMLY GENERATED ATOMS IS GIVEN BELOW .... ");
  }
  // These are the atoms as calculated, not the job's Atom_List; with a supercell they are the
  // generated ones announced just above.
  f.note(atoms::Print_Atom_List(job.Calc_Atoms, 0, Output_Unit));
  // What the occupancy column means.
  const int m = job.Space_Group.Multiplicity;
  // The supercell comes first because its atoms are listed in P 1, whatever Occ_Form says.
  // Otherwise the caption must match the form: a full site of multiplicity 3 in a group of 48 is 3
  // in the template's form and 3 / 48 = 0.0625 as a share.
  if (job.Supercell_On)
    f.line("    Occ: the occupancy of each atom of the supercell (Mult 1 in P 1)");
  else if (job.Occ_Form == Occupancy_Form::Template)
    f.fmt("(A,I0,A)", {"    Occ: occupancy x site multiplicity Mult, as the file gives it (F of one cell: over the ", m,
                       " general positions)"});
  else if (job.Occ_Form == Occupancy_Form::Occupancies)
    f.fmt("(A,I0,A)", {"    Occ: occupancy x Mult / ", m,
                       ", the site's share of the general positions, from the file's site occupancies (a full site 1)"});
  else
    f.fmt("(A,I0,A)", {"    Occ: occupancy x Mult / ", m, ", the site's share of the general positions"});
  // What the file's displacements were taken for.
  for (const std::string& note : job.Atom_Notes) f.line("    " + note);
  f.line(" ");
  f.line(" ");
  f.line("");
  if (c.Job == 0)
    f.line(" => CALCULATION OF X-RAY POWDER DIFFRACTION PATTERN ");
  else
    f.line(" => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN");
  // c refers to the shared conditions, so the longer title remains in them after the listing is
  // closed.
  c.Title = trim(c.Title.view()) + (c.Job == 0 ? "; X-RAYS: " : "; NEUTRONS: ");
  f.fmt("(A,4F10.5)", {" => Resolution parameters UVWX: ", c.U, c.V, c.W, c.X});
  f.fmt("(A,F10.5)", {" => Lambda: ", c.Lambda});
  f.fmt("(A,F10.5,A)", {" => Background level: ", c.Bkg, " counts"});
  f.fmt("(A,2F10.2)", {" => Lorentzian and Gaussian sizes: ", c.Size_L, c.Size_G});
  f.fmt("(A,3F10.5)", {" => 2Theta range and step: ", c.Thmin, c.Step, c.Thmax});
  // With the default conditions this is sin(75 degrees) / 1.56, about 0.619.
  f.fmt("(A,F10.5)", {" => Maximum sin(Theta)/Lambda (for generating reflections): ", c.Stl_Max});
  if (job.Save_Reflections) {
    f.line("");
    f.line(c.Job == 1 ? " => Structure factors of one cell, in 10^-12 cm" : " => Structure factors of one cell, in electrons");
    f.note(optimisation_sf::List_Reflections_Strf(Output_Unit, job.Sim_Reflections, c.Job == 1 ? "NUC" : "XRA"));
  }
  // A failure in any of the writes above comes out here, with the status of the first one.
  if (!f.close()) {
    why = io_reason(path, f.status);
    return false;
  }
  return true;
}

}  // namespace qv::powder_calculator
