// gvark_nel's job: the bond-valence job as the front end holds it, its
// reset, the reading of a job file into it and the writing of it back.
// Uses: the structure-file readers and writer, the text module's case
// conversion, the message windows, the run time's edit formats and units.
//
// The job file is a keyword structure file (title, cell, group or operators,
// atoms) followed by the instructions of the outside bond-valence program
// Vark_Nel. Every file of a job is named by the trimmed job code plus an
// extension, relative to the current directory.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/atoms/atom_records.h"
#include "library/spacegroups/symmetry_types.h"
#include "library/structure/cell.h"
#include "library/structure_files/file_lines.h"
#include "platform/runtime/fixed_text.h"

namespace qv::bond_valence_job {

using runtime::Fixed_Text;

// Map kinds and ASCII map outputs.
constexpr int Map_Bond_Valence = 1, Map_Energy_Landscape = 2, Map_None = 3;
constexpr int Ascii_None = 1, Ascii_Columns = 2, Ascii_Vlumeria = 3;

struct Bond_Valence_Job_Type {
  Fixed_Text<150> Job_Path;  // the job file's name without its extension, with its directory
  Fixed_Text<150> Job_Code;  // the part of the path after its last separator
  Fixed_Text<80> Title;
  Fixed_Text<80> Space_Group_Symbol;
  bool Operator_List = false;  // the group is given by its operators
  Fixed_Text<130> Cell_Text;
  Fixed_Text<130> Dmax_Text = "  3.200  0.000";
  Fixed_Text<130> Tolerance_Text = "   30.00";
  Fixed_Text<130> Restraint_Limits = "  2.500  95.00";
  Fixed_Text<130> Restraints_File = "Tlvx_Restraints.tpcr";
  Fixed_Text<130> Map_Parameters;
  Fixed_Text<130> Percolation_Energy = "  3.00";
  Fixed_Text<256> Working_Dir;
  int Distances = 0, Restraints = 0, Soft = 0, Percolation = 0;  // 1 = on
  int Map_Kind = Map_None;
  int Ascii_Map = Ascii_None;
  int N_Atoms = 0;
  std::vector<Fixed_Text<130>> Atom_Texts;
  int N_Params = 0;
  std::vector<Fixed_Text<80>> Param_Texts;
  int N_Commands = 0;
  std::vector<Fixed_Text<80>> Command_Texts;
  bool Check_Failed = false;
  cell::Cell_Type Cell;
  symmetry::SpaceGroup_Type Group;
  atoms::Atom_Site_List_Type Atoms;
  structure_files::File_Lines_Type File_Lines;
  // The job's own file, which Save and Run may write without asking (its
  // absolute path, "" when there is none), with its text as gvark_nel read
  // or wrote it: a job file that the writer gives back whole
  // (Bond_Valence_File_Kept), or one gvark_nel wrote in this run.
  std::string Own_File;
  std::string Own_File_Text;
};

// The one job of the program.
inline thread_local Bond_Valence_Job_Type Bond_Valence_Job;

// Every field to its reset value; the map kind to "no map" and the ASCII
// output to "none", the choices the dialog shows before any job; no own
// job file.
void Reset_Bond_Valence_Job();

// Loads the file named by the job path + ".cfl": the path's directory
// becomes current first, so that the test and the reading name one file;
// a missing file gives "Operation Cancelled: File does not exist". Then the
// job is put into the dialog. False when nothing was read.
bool Load_Bond_Valence_File();

// Reads the job code + ".cfl" of the current directory into the job. The
// library reads the structure first; its failure, or no atoms, gives its
// message (or "The number of atoms is zero!, Check the CIF file ") and
// false, the keyword scan skipped. A file read whole that the writer gives
// back whole becomes the job's own file, as does one gvark_nel wrote in
// this run and nobody changed since; any other leaves the job without one.
bool Read_Bond_Valence_Cfl();

// Whether the writer gives a job file's text back whole: each of its lines
// (blank ones aside) is one of `written`, word for word, a number as the
// same number ("3.2" and "3.200"), the case of letters aside. A comment of
// the user's, another program's keyword (Grelland's Lambda, Pattern), an
// atom's further text past what is kept, a line written once more than
// the writer writes it: false.
bool Bond_Valence_File_Kept(std::string_view text, const std::vector<std::string>& written);

// The keyword scan over the file lines held by the job (the library's read
// done): fills the instruction fields and the three tables. ATOM lines
// beyond the library's count are reported once each and dropped.
void Scan_Bond_Valence_Keywords();

// The lines of the job file, in order, without line ends.
std::vector<std::string> Bond_Valence_Cfl_Lines();

// Writes the job code + ".cfl" in the current directory: beside the old
// file first, then renamed over it, so a failure leaves the old file whole
// and is reported with the file and the reason; the file written becomes
// the job's own. A blank code writes nothing and says so. False on failure.
bool Write_Bond_Valence_Cfl();

// Save (and the write before a run): the job code + ".cfl" written in place
// (Write_Bond_Valence_Cfl) when there is no such file yet, or it is the
// job's own file and still holds what gvark_nel read or wrote there, or
// when the code is blank (which is refused with its message); any other
// file (another program's .cfl, a file changed since, a new job's code
// over an existing file) is asked about: Save as, the code's .cfl offered.
// False when nothing was written.
bool Save_Bond_Valence_Cfl();

// Save as: the save chooser, the code's .cfl offered; OK names the job anew
// and writes it; a cancel writes nothing. The chooser takes a .cfl file: a
// name without an extension gets ".cfl" (asking before a file of that name
// is replaced), another extension is refused with a message. A job that
// is not written (a refused name, No, a write that fails) keeps its name
// and its folder. The dialog then shows the job. False when nothing was
// written.
bool Save_Bond_Valence_Cfl_As();

// Writes text to `path` through os::write_file_whole (beside it, then renamed
// over it). False with the system's reason on failure (the old file, if any,
// untouched).
bool Write_Text_File_Atomically(const std::string& path, const std::string& text, std::string& why);

// The file `file` of the current directory, just written with `text`,
// becomes the job's own file.
void Take_Own_File(const std::string& file, std::string text);

// The job path and code of a chosen file name: the extension is cut at the
// last "." of the part after the last separator (none: the whole name).
void Set_Job_Name(std::string_view chosen);

}  // namespace qv::bond_valence_job
