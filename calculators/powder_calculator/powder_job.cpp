/*
 * Moves the powder job between the shared globals Powder_Job and Powder_Conditions and the main
 * dialog. One path resets the globals and clears the fields for a new job, another fills the
 * fields from a loaded job, and Get_Powder_Dialog reads the fields back group by group before the
 * job is used. A group that cannot be read or is out of range shows a message, sets Stop_Flag to 1
 * and ends the reading there. Stop_Flag is not cleared here, so the caller resets it before and
 * tests it after. The small text helpers build the pattern file's name and the notes shown under
 * the atoms.
 */
#include "calculators/powder_calculator/powder_job.h"

#include <algorithm>
#include <cmath>

#include "calculators/powder_calculator/powder_calculation.h"
#include "library/atoms/atom_records.h"
#include "library/math/math_core.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/orbits.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/windows.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"

namespace qv::powder_calculator {

namespace {

using guikit::Field_State;

constexpr int Job_Menu_Items[] = {Cmd_Close, Cmd_Save, Cmd_Save_As, Cmd_Print, Cmd_Calculate};
// Fields that follow the job as a whole. The random box, the supercell grid and the atom grid are
// left out because their state depends on what the job holds; Set_Powder_Controls_State disables
// them and Show_Powder_Input opens them when needed.
constexpr int Job_Fields[] = {F_Title,  F_Space_Group, F_Cell,  F_Supercell_On, F_Atom_Count,   F_Lambda,
                              F_Xrays,  F_Neutrons,    F_UVWX,  F_Range,        F_Bkg,          F_Size_L,
                              F_Size_G, F_Work_Dir,    F_Browse, F_Pattern_File, F_Save_Atoms, F_Save_Reflections};

Field_State state_of(bool on) { return on ? Field_State::Enabled : Field_State::Disabled; }

// Shows a group's message and stops the command.
void refuse(std::string_view message) {
  // Returns nothing, so that a void reader can write "return refuse(...)" and leave at once with
  // the flag set.
  messages::Show_Error(message);
  Powder_Job.Stop_Flag = 1;
}

// One group of reads: the kit's error state cleared before, tested after.
struct Read_Group {
  // The single reads of a group go unchecked; one test of the kit's error code after them covers
  // the group. Without the clearing here, a bad number from an earlier group would be blamed on
  // this one. Only the bad-number code counts as a failure.
  Read_Group() { guikit::clear_error(); }
  bool failed() const { return guikit::error_code() == guikit::Error_Bad_Number; }
};

// On failure the target keeps its former value, so a caller that ignores the result still holds a
// defined number.
bool read_real(int field, float& value) {
  double v = 0;
  if (!guikit::field_get_real(field, v)) return false;
  value = static_cast<float>(v);
  return true;
}

// Reads row 1, for the one-row grids (cell, UVWX, range); the atom grid is read directly, since
// its row varies.
bool read_cell(int grid, int column, float& value) {
  double v = 0;
  if (!guikit::grid_get_real(grid, column, 1, v)) return false;
  value = static_cast<float>(v);
  return true;
}

std::string get_text(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}

std::string current_directory() { return os::current_directory(); }

}  // namespace

float Powder_Stl_Max(const Powder_Conditions_Type& c) {
  return math::Sin_Degrees(std::min((c.Thmax + 10.0f) / 2.0f, 90.0f)) / c.Lambda;
}

// An entry "run1" gives "run1.dat"; a blank entry with the code "srtio3" gives
// "srtio3_velnar.dat". A lower-case ".dat" found at any place in the name counts as the extension.
std::string Powder_Pattern_Name(std::string_view entry, std::string_view code) {
  std::string name(runtime::Trim_Right(entry));
  if (name.empty()) name = std::string(runtime::Trim_Right(code)) + "_velnar";
  if (name.find(".dat") == std::string::npos) name += ".dat";
  return name;
}

std::string Occupancy_Form_Text(Occupancy_Form form, int m) {
  switch (form) {
    case Occupancy_Form::Occupancies: return "Occ read as the site's occupancy: a full site is 1";
    case Occupancy_Form::Template: return "Occ read as occupancy x Mult (the template's form): a full site is Mult";
    case Occupancy_Form::Shares: break;
  }
  // Reached for Shares, which leaves the switch by its break. With m = 48, a full site of Mult 3
  // is entered as 1 x 3 / 48 = 0.0625.
  return "Occ read as the site's share of the " + std::to_string(m) + " general positions: occupancy x Mult / " +
         std::to_string(m);
}

void Show_Atom_Notes() {
  const auto& job = Powder_Job;
  // A space group not yet set has Multiplicity 0; the floor of 1 keeps the text from naming 0
  // general positions.
  std::string text = Occupancy_Form_Text(job.Occ_Form, std::max(job.Space_Group.Multiplicity, 1));
  for (const std::string& note : job.Atom_Notes) text += "\n" + note;
  guikit::dialog_select(Main_Dialog);
  guikit::field_put_text(F_Atom_Notes, text);
}

void Set_Powder_Defaults() {
  Powder_Job.Input_File.blank();
  Powder_Job.File_Code.blank();
  Powder_Job.Pattern_File.blank();
  Powder_Job.Work_Dir.blank();
  // Forgetting the own file and its text keeps a later save from treating the previous job's file
  // as this job's.
  Powder_Job.Own_File.clear();
  Powder_Job.Own_File_Text.clear();
  // Scale outlives the reset of the conditions, so it is put back after the default values are
  // assigned.
  const float scale = Powder_Conditions.Scale;
  Powder_Conditions = Powder_Conditions_Type{};
  Powder_Conditions.Scale = scale;
  // Must follow the reset, since it is derived from the default Thmax and Lambda.
  Powder_Conditions.Stl_Max = Powder_Stl_Max(Powder_Conditions);
}

// State 0 closes the job's menu items and fields; other values open them. The last loop disables
// its three fields in both cases, so a caller that needs them must enable them after this call.
void Set_Powder_Controls_State(int state) {
  for (int c : Job_Menu_Items) guikit::set_menu_enabled(c, state != 0);
  guikit::dialog_select(Main_Dialog);
  for (int f : Job_Fields) guikit::field_set_state(f, state_of(state != 0));
  for (int f : {F_Random_Box, F_Supercell, F_Atoms}) guikit::field_set_state(f, Field_State::Disabled);
}

void New_Powder_Input() {
  Set_Powder_Defaults();
  // The state is set before the fields are cleared; the atom grid stays disabled as there are no
  // atoms yet.
  Set_Powder_Controls_State(1);
  guikit::dialog_select(Main_Dialog);
  for (int f : {F_Title, F_Space_Group, F_Cell}) guikit::field_clear(f);
  guikit::field_put_check(F_Supercell_On, false);
  for (int col = 1; col <= 3; ++col) guikit::grid_put_int(F_Supercell, col, 1, 1);
  guikit::field_clear(F_Random_Box);
  guikit::field_put_int(F_Atom_Count, 0);
  guikit::field_clear(F_Atoms);
  guikit::field_set_state(F_Atoms, Field_State::Disabled);
  guikit::field_clear(F_Lambda);
  guikit::field_put_radio(F_Xrays);
  for (int f : {F_UVWX, F_Range, F_Bkg, F_Size_L, F_Size_G}) guikit::field_clear(f);
  // Set after Set_Powder_Defaults, which blanks Work_Dir.
  Powder_Job.Work_Dir = current_directory();
  guikit::field_put_text(F_Work_Dir, Powder_Job.Work_Dir.trimmed());
  guikit::field_clear(F_Pattern_File);
  guikit::field_put_check(F_Save_Atoms, false);
  guikit::field_put_check(F_Save_Reflections, false);
  Powder_Job.Atom_Notes.clear();
  guikit::field_clear(F_Atom_Notes);
}

void Show_Powder_Input() {
  auto& job = Powder_Job;
  const auto& c = Powder_Conditions;
  Set_Powder_Controls_State(1);
  guikit::dialog_select(Main_Dialog);
  guikit::field_put_text(F_Title, c.Title.trimmed());
  guikit::field_put_text(F_Space_Group, job.Space_Group.HM_Symbol.trimmed());
  for (int i = 0; i < 3; ++i) {
    guikit::grid_put_real(F_Cell, i + 1, 1, job.Crystal_Cell.Lengths[i]);
    guikit::grid_put_real(F_Cell, i + 4, 1, job.Crystal_Cell.Angles[i]);
  }
  // F_Save_Atoms was just enabled with the job's other fields; without a supercell it is closed
  // again here, together with the box and the sizes.
  if (job.Supercell_On) {
    guikit::field_put_check(F_Supercell_On, true);
    for (int f : {F_Random_Box, F_Supercell, F_Save_Atoms}) guikit::field_set_state(f, Field_State::Enabled);
    guikit::field_put_real(F_Random_Box, job.Random_Box);
    for (int i = 0; i < 3; ++i) guikit::grid_put_int(F_Supercell, i + 1, 1, job.Supercell_Size[i]);
  } else {
    guikit::field_put_check(F_Supercell_On, false);
    for (int f : {F_Random_Box, F_Supercell, F_Save_Atoms}) guikit::field_set_state(f, Field_State::Disabled);
  }
  // The grid holds 100 rows at most: atoms beyond them are not shown, and a
  // later dialog read keeps only those shown, which the user is told.
  const int n = std::min(job.Atom_List.N_Atoms, Max_Atom_Rows);
  if (job.Atom_List.N_Atoms > Max_Atom_Rows)
    messages::Show_Warning("The job holds " + std::to_string(job.Atom_List.N_Atoms) +
                           " atoms: the dialog shows the first 100, and a save or a calculation keeps only those");
  guikit::field_put_int(F_Atom_Count, n);
  guikit::field_clear(F_Atoms);
  // At least five rows are kept: a job of two atoms has rows 1 and 2 open and rows 3 to 5
  // read-only.
  guikit::grid_set_rows(F_Atoms, std::max(n, 5));
  if (n == 0) {
    guikit::field_set_state(F_Atoms, Field_State::Disabled);
  } else {
    guikit::field_set_state(F_Atoms, Field_State::Enabled);
    for (int i = 1; i <= n; ++i) {
      const auto& a = job.Atom_List.Atoms[static_cast<std::size_t>(i - 1)];
      for (int col = 1; col <= 7; ++col) guikit::grid_set_cell_state(F_Atoms, col, i, Field_State::Enabled);
      // The site multiplicity, as the listing gives it: shown, not edited.
      const int mult = job.Space_Group.Multiplicity >= 1 ? symmetry::Count_Position_Multiplicity(a.X, job.Space_Group) : 0;
      // Without a usable space group mult is 0 and the cell is left empty rather than showing 0.
      if (mult > 0) guikit::grid_put_int(F_Atoms, Atom_Mult_Column, i, mult);
      guikit::grid_set_cell_state(F_Atoms, Atom_Mult_Column, i, Field_State::Read_Only);
      guikit::grid_put_text(F_Atoms, 1, i, a.Label.trimmed());
      guikit::grid_put_text(F_Atoms, 2, i, a.Chem_Symbol.trimmed());
      for (int k = 0; k < 3; ++k) guikit::grid_put_real(F_Atoms, 3 + k, i, a.X[k]);
      guikit::grid_put_real(F_Atoms, 6, i, a.Biso);
      guikit::grid_put_real(F_Atoms, 7, i, a.Occ);
    }
    for (int i = n + 1; i <= 5; ++i)
      for (int col = 1; col <= Atom_Mult_Column; ++col) guikit::grid_set_cell_state(F_Atoms, col, i, Field_State::Read_Only);
  }
  guikit::field_put_real(F_Lambda, c.Lambda);
  guikit::field_put_radio(c.Job != 0 ? F_Neutrons : F_Xrays);
  const float uvwx[4] = {c.U, c.V, c.W, c.X};
  for (int k = 0; k < 4; ++k) guikit::grid_put_real(F_UVWX, k + 1, 1, uvwx[k]);
  const float range[3] = {c.Thmin, c.Step, c.Thmax};
  // Thmin, Step, Thmax: the column order Get_Powder_Dialog reads back.
  for (int k = 0; k < 3; ++k) guikit::grid_put_real(F_Range, k + 1, 1, range[k]);
  guikit::field_put_real(F_Bkg, c.Bkg);
  guikit::field_put_real(F_Size_L, c.Size_L);
  guikit::field_put_real(F_Size_G, c.Size_G);
  job.Work_Dir = current_directory();
  guikit::field_put_text(F_Work_Dir, job.Work_Dir.trimmed());
  // The job's own name comes first, then one built from File_Code in the form Powder_Pattern_Name
  // uses for a blank entry. With both blank the field is not written.
  if (!job.Pattern_File.is_blank())
    guikit::field_put_text(F_Pattern_File, job.Pattern_File.trimmed());
  else if (!job.File_Code.is_blank())
    guikit::field_put_text(F_Pattern_File, std::string(job.File_Code.trimmed()) + "_velnar.dat");
  guikit::field_put_check(F_Save_Atoms, job.Save_Atoms);
  guikit::field_put_check(F_Save_Reflections, job.Save_Reflections);
  // Must come before Show_Atom_Notes, whose first line states the form. Without operators the form
  // is left as it was.
  if (job.Space_Group.Multiplicity >= 1) job.Occ_Form = Take_Occupancy_Form(job.Atom_List, job.Space_Group);
  Show_Atom_Notes();
}

// Groups are stored as they pass, so a refusal half-way leaves the earlier ones already changed in
// the job. The order matters: the wavelength is checked before the range, whose Stl_Max divides by
// it.
void Get_Powder_Dialog() {
  auto& job = Powder_Job;
  auto& c = Powder_Conditions;
  guikit::dialog_select(Main_Dialog);

  // Title and space group.
  c.Title = get_text(F_Title);
  const std::string symbol = get_text(F_Space_Group).substr(0, 40);
  // Built in a local and moved in only once accepted, so a refused symbol leaves the job's former
  // group in place.
  symmetry::SpaceGroup_Type group;
  symmetry::Set_SpaceGroup(symbol, group);
  if (symmetry::Symmetry_Error_State.flag || group.Multiplicity < 1) {
    const std::string why(symmetry::Symmetry_Error_State.message.trimmed());
    return refuse("Space Group: the symbol '" + std::string(runtime::Trim_Right(symbol)) +
                  "' was not accepted:" + (why.empty() ? std::string(" no operators") : why));
  }
  job.Space_Group = std::move(group);

  // The cell.
  {
    Read_Group g;
    cell::Vector3 len{}, ang{};
    for (int i = 0; i < 3; ++i) {
      read_cell(F_Cell, i + 1, len[i]);
      read_cell(F_Cell, i + 4, ang[i]);
    }
    if (g.failed()) return refuse("Problems reading cell parameters!");
    // Also a local: lengths and angles that read well but form no valid cell do not reach the job.
    cell::Cell_Type cell;
    cell::Set_Cell_Params(len, ang, cell);
    if (cell::Cell_Error_State.flag)
      return refuse("Cell parameters (a, b, c, Alpha, Beta, Gamma): " +
                    std::string(cell::Cell_Error_State.message.trimmed()));
    job.Crystal_Cell = cell;
  }

  // The supercell.
  bool ticked = false;
  guikit::field_get_check(F_Supercell_On, ticked);
  job.Supercell_On = ticked;
  if (ticked) {
    {
      // The inner block gives the random box its own group, and so its own message; the sizes
      // start a fresh one below.
      Read_Group g;
      read_real(F_Random_Box, job.Random_Box);
      if (g.failed()) return refuse("Problem reading Random distortion parameter!");
    }
    Read_Group g;
    for (int i = 0; i < 3; ++i) guikit::grid_get_int(F_Supercell, i + 1, 1, job.Supercell_Size[i]);
    if (g.failed()) return refuse("Problem reading the SuperCell dimensions!");
    for (int i = 0; i < 3; ++i)
      if (job.Supercell_Size[i] < 1) return refuse("Problem reading the SuperCell dimensions!");
  }

  // The atoms.
  {
    int n = 0;
    guikit::field_get_int(F_Atom_Count, n);
    // A count of 150 is read as 100 and a negative one as 0, which is then refused; this keeps the
    // row loop inside the grid.
    n = std::clamp(n, 0, Max_Atom_Rows);
    if (n == 0) return refuse("No atoms was defined!");
    Read_Group g;
    atoms::Allocate_Atom_List(n, job.Atom_List);
    for (int i = 1; i <= n; ++i) {
      auto& a = job.Atom_List.Atoms[static_cast<std::size_t>(i - 1)];
      std::string t;
      guikit::grid_get_text(F_Atoms, 1, i, t);
      a.Label = runtime::Adjust_Left(t);
      guikit::grid_get_text(F_Atoms, 2, i, t);
      a.Chem_Symbol = runtime::Adjust_Left(t);
      // Species follows the symbol typed in the grid. The multiplicity column is not read back,
      // being for display only.
      a.Species = a.Chem_Symbol.view();
      double v = 0;
      for (int k = 0; k < 3; ++k)
        if (guikit::grid_get_real(F_Atoms, 3 + k, i, v)) a.X[k] = static_cast<float>(v);
      if (guikit::grid_get_real(F_Atoms, 6, i, v)) a.Biso = static_cast<float>(v);
      if (guikit::grid_get_real(F_Atoms, 7, i, v)) a.Occ = static_cast<float>(v);
    }
    if (g.failed()) return refuse("Problem reading atoms parameters!");
  }

  // Wavelength and radiation.
  {
    Read_Group g;
    read_real(F_Lambda, c.Lambda);
    if (g.failed()) return refuse("Problem reading wavelength value!");
    // Written as a negated comparison so that a NaN is refused too; the later checks on step,
    // range and sizes do the same.
    if (!(c.Lambda > 0.0f)) return refuse("Wavelength: the wavelength must be above 0");
  }
  int radio = 1;
  guikit::field_get_radio(F_Xrays, radio);
  // Button 1 is X-rays and gives Job 0; button 2 is neutrons and gives 1. The preset of 1 makes
  // X-rays the fallback.
  c.Job = radio - 1 == 1 ? 1 : 0;

  // Resolution.
  {
    Read_Group g;
    read_cell(F_UVWX, 1, c.U);
    read_cell(F_UVWX, 2, c.V);
    read_cell(F_UVWX, 3, c.W);
    read_cell(F_UVWX, 4, c.X);
    if (g.failed()) return refuse("Problem reading UVW, X parameters!");
  }

  // Range.
  {
    Read_Group g;
    read_cell(F_Range, 1, c.Thmin);
    read_cell(F_Range, 2, c.Step);
    read_cell(F_Range, 3, c.Thmax);
    if (g.failed()) return refuse("Problem reading Thmin, Step, Thmax parameters!");
    if (!(c.Step > 0.0f)) return refuse("Range: the Step must be above 0");
    if (!(c.Thmax > c.Thmin)) return refuse("Range: T_max must be above T_min");
    // Recomputed here because both Thmax and Lambda may have been edited.
    c.Stl_Max = Powder_Stl_Max(c);
  }

  // Background.
  {
    Read_Group g;
    read_real(F_Bkg, c.Bkg);
    if (g.failed()) return refuse("Problem reading Background level!");
  }

  // Sizes.
  {
    Read_Group g;
    read_real(F_Size_L, c.Size_L);
    read_real(F_Size_G, c.Size_G);
    if (g.failed()) return refuse("Problem reading Lorentzian/Gaussian size parameter!");
    if (!(c.Size_L > 0.0f)) return refuse("Size: the Lorentzian size must be above 0");
    if (!(c.Size_G > 0.0f)) return refuse("Size: the Gaussian size must be above 0");
  }

  // Work directory.
  {
    const std::string dir(runtime::Trim_Right(get_text(F_Work_Dir).substr(0, 255)));
    if (!dir.empty()) {
      std::string why;
      // Entering the directory changes it for the whole program, so relative file names used
      // afterwards refer to it. A blank entry stays where it is and leaves Work_Dir blank.
      if (!os::change_directory(dir, &why)) return refuse("Work Directory: cannot enter " + dir + ": " + why);
    }
    job.Work_Dir = dir;
  }

  // Pattern file.
  {
    const std::string entry = get_text(F_Pattern_File).substr(0, 80);
    const std::string name = Powder_Pattern_Name(entry, job.File_Code.view());
    // Tested after the extension is added: an entry of 78 characters without ".dat" becomes 82 and
    // is refused.
    if (static_cast<int>(name.size()) > 80) return refuse("Output Data File: the name is longer than 80 characters");
    job.Pattern_File = name;
  }

  // Flags.
  bool on = false;
  // The tick is read only with a supercell, as its field is closed otherwise; Save_Atoms then
  // keeps its former value.
  if (job.Supercell_On) {
    guikit::field_get_check(F_Save_Atoms, on);
    job.Save_Atoms = on;
  }
  // Cleared so that the atoms' tick cannot carry over if the next read delivers nothing.
  on = false;
  guikit::field_get_check(F_Save_Reflections, on);
  job.Save_Reflections = on;
}

}  // namespace qv::powder_calculator
