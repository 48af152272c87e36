/*
 * Turns a CIF picked by the user into a job file of this program. The structure is read into the
 * shared Bond_Valence_Job, its text is put together in memory, and only complete text is written
 * to disk. The job takes the new name and owns the file only after that write succeeds. The
 * function returns nothing: its caller looks at Job_Code, which is blank when there is nothing to
 * load.
 */
#include "calculators/bond_valence_job/cif_import.h"

#include <string>

#include "calculators/bond_valence_job/bond_valence_job.h"
#include "library/messages/message_windows.h"
#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/system.h"
#include "platform/runtime/units.h"

namespace qv::bond_valence_job {

namespace {

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

}  // namespace

void Import_Cif_To_Cfl() {
  auto& j = Bond_Valence_Job;
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, guikit::Chooser_Change_Directory, "Vark_Nel Input File|*.cif|",
                           "Vark_Nel GUI-Interface", "", chosen) ||
      trim(chosen).empty()) {
    j.Job_Code.blank();
    return;
  }
  chosen = trim(chosen);
  if (chosen.size() > 250) {
    messages::Show_Error("The CIF name must hold at most 250 characters: " + chosen);
    j.Job_Code.blank();
    return;
  }
  // Gives the job its code from the CIF's name; the name of the new file is built from that code
  // below.
  Set_Job_Name(chosen);
  // The chooser made the CIF's directory current: the file by its own name.
  const auto s = chosen.rfind(guikit::directory_separator());
  // "/data/tio2.cif" becomes "tio2.cif".
  const std::string cif = s == std::string::npos ? chosen : chosen.substr(s + 1);
  structure_files::Read_Structure_File(cif, j.Cell, j.Group, j.Atoms, "CIF");
  const auto& err = structure_files::Structure_Files_Error_State;
  if (err.flag || j.Atoms.N_Atoms <= 0) {
    const std::string message = trim(err.message.view());
    // The fixed text also serves when the reader set its flag but left no message, so the box is
    // never empty.
    messages::Show_Error(err.flag && !message.empty() ? message : "The number of atoms is zero!, Check the CIF file ");
    return;
  }
  j.N_Atoms = j.Atoms.N_Atoms;
  const std::string code = trim(j.Job_Code.view());
  const std::string file = code + "_cfl.cfl";
  int unit = -1;
  text::Get_Free_Unit(unit);
  std::string body;
  // The unit writes to memory, so a structure that cannot be written leaves no half-made file
  // behind.
  if (unit > 0 && runtime::Connect_Unit_To_Memory(unit) == runtime::Io_Ok) {
    runtime::Write_Record(unit, "Title   CFL-file imported from CIF-file:" + cif);
    // The result is held until the unit is closed; returning at once would leave the unit
    // connected.
    const bool ok = structure_files::Write_CFL(unit, j.Cell, j.Group, j.Atoms);
    runtime::Write_Record(unit, "DISTANCE");
    runtime::Write_Record(unit, "DMAX   3.200  0.000");
    body = runtime::Memory_Unit_Output(unit);
    runtime::Close_Unit(unit);
    if (!ok) {
      messages::Show_Error("The job file " + file + " could not be made: " +
                           trim(structure_files::Structure_Files_Error_State.message.view()));
      return;
    }
  } else {
    messages::Show_Error("The job file " + file + " could not be made: no free file unit");
    return;
  }
  // An earlier import (or any file of that name) is replaced only when the
  // user says so; No imports nothing.
  if (runtime::File_Exists(file)) {
    if (!guikit::ask_replace_file(file, "Vark_Nel GUI-Interface")) {
      j.Job_Code.blank();
      return;
    }
  }
  std::string why;
  if (!Write_Text_File_Atomically(file, body, why)) {
    messages::Show_Error("The job file " + file + " could not be written: " + why);
    return;
  }
  // For code "tio2" both become "tio2_cfl", which matches the file "tio2_cfl.cfl" without its
  // extension.
  j.Job_Code = code + "_cfl";
  j.Job_Path = code + "_cfl";
  // With its name and text recorded as the job's own, the file can be saved again without being
  // taken for a stranger's.
  Take_Own_File(file, body);
}

}  // namespace qv::bond_valence_job
