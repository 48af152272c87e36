// Zandilo: molecules of a keyword structure file (.cfl) turned into the
// rigid-body atom blocks of the control file (a .tpcr file). The input holds
// the cell ("cell a b c alpha beta gamma"), up to ten MOLE/MOLEX blocks and,
// after a block, an optional frame of three fractional points
//   xyz_frame  0.10 0.20 0.30   0.15 0.25 0.30   0.12 0.22 0.28
// (P1, P2, P3: origin P3, z along P1-P3, x in the plane of P1-P3 and P2-P3).
// Each framed molecule is converted into fractional, Cartesian, spherical
// and Z-matrix coordinates and written as three blocks (spherical,
// Cartesian, Z-matrix) ready to be pasted into the atoms of a rigid-body
// phase.
// Uses: the cell and its listing, the frame and angle routines of the
// geometry module, the molecule records, reader, listing and conversions,
// the text module's case folding, the run time's units, edit formats and
// list-directed reads.
//
// The run's data live in one record, handed to each step. The output goes
// to a temporary file beside the .tpcr and is renamed over it only at the
// normal end: a run that stops early leaves an existing file as it was.
// Exit statuses: 0 normal end; 1 nothing converted (no usable name, no
// molecule, a molecule cut short or no cell); 2 the input could not be opened or the output not
// written.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "library/molecules/molecule_records.h"
#include "library/structure/cell.h"
#include "platform/runtime/fixed_text.h"

namespace qv::rigid_bodies {

using Vector3 = molecules::Vector3;
using Matrix3 = molecules::Matrix3;

constexpr int Max_Molecules = 10;
constexpr int Name_Length = 150;  // both file names
constexpr int Line_Length = 132;  // the lines scanned for frames and cells

constexpr int Normal_Status = 0;
constexpr int Interrupted_Status = 1;
constexpr int File_Failed_Status = 2;

// Units of the two files (the console is 5 and 6).
constexpr int Input_Unit = 21;
constexpr int Output_Unit = 22;

// Kinds of the work molecules, as Failed_Kind numbers them.
enum Work_Kind : int { Kind_None = 0, Kind_Fractional = 1, Kind_Spherical = 2, Kind_Cartesian = 3, Kind_Zmatrix = 4 };

struct Rigid_Body_Run {
  runtime::Fixed_Text<Name_Length> Input_File_Name;
  runtime::Fixed_Text<Name_Length> Output_File_Name;
  bool Program_Error_Flag = false;

  int Molecule_Count = 0;  // 0 to 10
  std::array<molecules::Molecule_Record_Type, Max_Molecules> Molecule_List;
  std::array<std::array<Vector3, 3>, Max_Molecules> Frame_Points{};  // P1, P2, P3, fractional
  std::array<bool, Max_Molecules> Frame_Given{};
  bool Cell_Given = false;
  cell::Cell_Type Program_Cell;
  Vector3 Cell_Lengths{};  // as last accepted
  Vector3 Cell_Angles{};

  // The work molecules, reused for every molecule.
  molecules::Molecule_Record_Type Work_Fractional;
  molecules::Molecule_Record_Type Work_Cartesian;
  molecules::Molecule_Record_Type Work_Spherical;
  molecules::Molecule_Record_Type Work_Zmatrix;
  Matrix3 Frame_Matrix{};
  Vector3 Frame_Angles{};  // phi, theta, chi (degrees)

  // The first conversion of the current molecule that failed (0 none), and
  // every kind whose conversion failed (index 1 to 4): each failed work
  // molecule is neither listed nor written.
  int Failed_Kind = Kind_None;
  std::array<bool, 5> Failed_Kinds{};
  // Some conversion of some molecule gave values that are not finite
  // numbers: the run ends with Interrupted_Status once its file is written.
  bool Conversion_Failed = false;

  // The output's replacing unit is open: the .tpcr takes its text only at
  // the normal end.
  bool Output_Open = false;

  // Why the input is refused ("" when it is not): a molecule begun that does
  // not read whole. Nothing is converted then.
  std::string Input_Refusal;
};

// The program: names, input, checks, header, conversions, end. Returns the
// exit status; every path that ends early leaves an existing output file
// untouched.
int Molecule_To_Rigid_Body_Main();

// The two names from the command line (none: two prompts; one: the input;
// two: input and output; more: Program_Error_Flag), completed by the name
// rules: ".cfl" after an input whose last path component has no full stop,
// and after one that has but names no existing file when the name with
// ".cfl" does (run.v2 is run.v2.cfl); a blank output taken from the input; in the
// output's last component everything after the last full stop replaced by
// "tpcr" (".tpcr" appended when it has none, or only a leading one). A name longer than 150 characters sets the
// flag with a console line naming it (it is never cut).
void Read_File_Names(Rigid_Body_Run& run);

// The name rules alone, for the given texts (already trimmed): the input
// and the output as they will be used.
std::string Complete_Input_Name(const std::string& input);
std::string Complete_Output_Name(const std::string& output, const std::string& input);

// Reads the molecules, their frames and the cell of the input file. False
// (with a console line naming the file) when the input cannot be opened.
// A molecule begun that does not read whole (its lines run out, one of them
// does not read, or the line taken for its last atom is the next
// instruction: a cell, MOLE or xyz_frame line, whose second word is a
// number where an atom has its type) sets Input_Refusal, naming it:
//   "Molecule 2 (Water) of mol.cfl is cut short: the file ends inside it"
//   "Molecule 1 (Chain) of mol.cfl is cut short: its atom 12 is the line 'xyz_frame 0.28 ...'"
//   "Molecule 1 (Chain) of mol.cfl does not read: " + the molecule reader's message
bool Read_Input_File(Rigid_Body_Run& run);

// Opens the output, a replacing unit beside Output_File_Name. False (a
// console line and a line on standard error naming the file) when it cannot
// be created.
bool Open_Output_File(Rigid_Body_Run& run);

// Closes the files. With `keep` the output takes the place of the .tpcr (a
// replaced file is named on the console); false when it could not be
// written whole (named on the console and standard error, an earlier file
// kept). Without it the output is dropped.
bool Close_Files(Rigid_Body_Run& run, bool keep);

// Lists the cell and every molecule, converts the framed ones and has their
// blocks written (Write_Rigid_Body_File).
void Convert_Molecule(Rigid_Body_Run& run);

// The three blocks of the current molecule from the work molecules. Writes
// nothing when the fractional conversion failed, or when some value is not
// finite (one line in the file and on the console says which).
void Write_Rigid_Body_File(Rigid_Body_Run& run, int k);

}  // namespace qv::rigid_bodies
