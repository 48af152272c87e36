// The calculator's job file: a keyword structure file (.cfl) or a CIF read
// into the job, the job saved as a .cfl file, and the SrTiO3 template.
// Uses: the structure-file reader, the cell's displacement conversions, the
// edit-format layer, the message windows and the GUI kit's file chooser.
//
// Besides the structure (read by the library), a .cfl file may carry these
// keywords before its first ATOM line. A line's key is its first seven
// characters after its leading blanks, upper-cased, trailing blanks
// removed; it must equal the keyword, so "UVWX 0.1 ..." (one blank) is no
// key while "PATTERNS" is PATTERN. Values come from the line without its
// leading blanks, in its own case, from the column given, free-format up to
// column 80 (256 for the texts):
//   TITLE   (6) text     SUPCEL  (7) n1 n2 n3 c, c "Y" saves the atoms
//   UVWX    (7) U V W X  REFLIST      the reflection list in the listing
//   RANDOMB (8) box      LAMBDA  (7) lambda    BACKGD (7) background
//   JOBTYPE (8) N... neutrons, else X-rays     PATTERN (8) Thmin Step Thmax
//   SIZE_LG (8) Ls Lg    POWFILE (8) pattern file name
// Values that do not all read set the keyword's defaults (SUPCEL: nothing).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "calculators/powder_calculator/powder_job.h"

namespace qv::powder_calculator {

// The key of a job-file line as described above.
std::string Powder_Line_Key(std::string_view line);

// Reads the file named by Input_File: the kind from its extension (cif or
// cfl in any case), or, without one, the .cif and then the .cfl file of that
// name. Stop_Flag 0 on success; 1 after a reported failure ("Extention file
// unknown!", the structure reader's message with the file name, a blank
// name), with the job unchanged. A .cfl file that Save writes back whole
// becomes the job's own file (Own_File), as does the file Grelland wrote
// itself in this run and nobody changed since; any other file leaves the
// job without one. The atoms' displacements are made
// isotropic (Take_Isotropic_Displacements; its notes, each after the file
// name, in Atom_Notes). The keywords of a .cfl file follow the structure;
// Stl_Max is set for both kinds.
void Read_Powder_Input();

// Gives every atom of `list` one isotropic Biso and returns a note per atom
// for which one was taken: an anisotropic atom (thermal type "aniso", its
// six values beta or U) takes 8 pi^2 U_Equiv (a CIF's U_iso_or_equiv) when
// above 0, else the Biso its file gives with it (a CFL atom line's) when
// above 0, else 8 pi^2 Ueq of its U_ij in `cell` (a third of the trace of
// U in Cartesian axes), and becomes isotropic; an atom with Biso 0 is noted
// as having no displacement (its B stays 0). Notes: "O12 anisotropic:
// Biso 1.1054 = 8 pi^2 x U_iso_or_equiv 0.0140 (isotropic in the
// calculation)", "H1: no displacement parameter, Biso 0 (...)".
std::vector<std::string> Take_Isotropic_Displacements(atoms::Atom_Site_List_Type& list, const cell::Cell_Type& cell);

// The keyword lines of a .cfl file held in lines (the scan of
// Read_Powder_Input, for the fuzz target and the tests).
void Apply_Powder_Keywords(const structure_files::File_Lines_Type& lines);

// The job as .cfl lines, in the order Title, Cell, Spgr, Jobtype, Lambda,
// UVWX, Pattern, Backgd, Size_LG, [Reflist], [SupCel, RandomB], Atom...
// The step keeps four decimals, the occupancies seven, and the labels are
// written whole.
std::vector<std::string> Powder_Input_Lines();

// Writes the job. With a blank File_Code (Save as) to a name asked for by
// the save chooser. Otherwise into the job's own file (Own_File) when it
// lies in the current directory, else into the trimmed File_Code + ".cfl":
// in place when there is no such file yet, or it is the job's own and
// still holds what Grelland read or wrote there. Any other file (another
// program's .cfl, a structure file of a CIF's stem, a file changed since)
// is asked about: the save chooser, File_Code + ".cfl" of the current
// directory offered, so that no file Grelland did not write is replaced
// without a question. The chooser takes a .cfl file: a name
// without an extension gets ".cfl" (asking before a file of that name is
// replaced), another extension is refused with a message. Nothing is
// written when the chooser is cancelled or the name refused (false). The
// file is written under a temporary name and renamed over the old one, and
// becomes the job's own; a file that cannot be written shows a message
// naming it and sets Stop_Flag 1. True when the file was written.
bool Save_Powder_Input();

// The .cfl file chosen in a save chooser of `filter` and `title` that
// offers `offered`: a bare name of the folder the chooser made current. A
// name without an extension gets ".cfl" (asking before a file of that name
// is replaced, which the chooser did not see); another extension, or a
// folder that cannot be entered, is refused with a message that begins
// with `refused` (Stop_Flag 1). "" when cancelled, answered No or refused.
std::string Choose_Cfl_File(std::string_view filter, std::string_view title, const std::string& offered,
                            std::string_view refused);

// Whether Save writes a job file's text back whole: each of its lines
// (blank ones aside) is one of `written`, word for word, a number as the
// same number ("5.64" and "5.6400"), the case of letters aside. A line
// that Save would drop or change (a comment, another program's keyword, an
// atom's further columns, a figure past the decimals written) makes it
// false.
bool Powder_Job_File_Kept(std::string_view text, const std::vector<std::string>& written);

// The thirteen template lines with the current conditions and Pattern_File.
std::vector<std::string> Powder_Template_Lines();
// Writes the template under Input_File, which becomes the job's own file;
// false (message, Stop_Flag 1) when it cannot be written.
bool Write_Powder_Template();

// Writes `lines` (each ended by a line feed) to `path` through
// os::write_file_whole (beside it, then renamed over it when complete).
// False with the system's reason in `why` otherwise; `path` is then
// untouched.
bool Write_Text_File_Atomically(const std::string& path, const std::vector<std::string>& lines, std::string& why);

}  // namespace qv::powder_calculator
