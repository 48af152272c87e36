// Tor_Pelu, the magnetic space-group information program: one of the 1651
// Shubnikov group types of the magnetic-group database found by its Litvin
// number, its OG or BNS symbol or its OG or BNS number label, and written
// whole on the console and into "tor_pelu_results.txt", optionally again
// in a typed setting; the groups of one crystallographic family; the OG-BNS
// transformations of the type-4 groups.
// Uses: the magnetic-group database (its loader, records, entry writer and
// the mx,my,mz notation flag), the hexagonal-axes flag and the
// transformation text of the space-group module, the text module's
// transformation reader and Remove_Blanks, the console clearing and the
// run time's units and free-format reads.
//
// The console is unit 6 (output) and unit 5 (input); the screen is cleared
// only when standard output is a terminal, and a pause writes " => Press
// <enter> to continue ..." and reads one line (no shell runs "cls" or
// "pause"). At the end of the console input every question reads as a
// blank answer, so the queries end and the menu ends the program with
// status 4, naming the question on standard error.
//
// The new setting of a found group: a blank answer, or the identity a,b,c,
// is none; any other answer is read as a transformation "-b,c,a;0,0,1/2"
// (the reader of the other calculators). One that does not read ("a,a+b,c":
// " No appropriate separator (;) is present in the input string:a,a+b,c")
// or whose determinant is not 1 is refused with that message and the
// question is asked again; at the end of the program each refused setting
// is named on standard error.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/magnetic/magnetic_database.h"

namespace qv::magnetic_groups {

inline constexpr std::string_view Results_File = "tor_pelu_results.txt";
constexpr int Results_Unit = 82;

// Exit statuses: the database could not be read; the results file could
// not be created; the console input ended.
constexpr int Database_Failed_Status = 1;
constexpr int Results_File_Failed_Status = 2;
constexpr int Input_Ended_Status = 4;

// The program: start-up, menu passes and options [1] to [8]; the exit
// status (0 after "0" or a blank menu answer).
int Magnetic_Group_Info_Main();

// The program after the database is loaded: the results file, the menu
// passes and the options (a caller that runs many sessions, such as the
// fuzz target, loads the database once).
int Magnetic_Group_Session();

// Option [6]: families by their OG number, until a blank answer.
void List_Shubnikov_Family();

// ---- The queries, for the program and its tests --------------------------
// Each gives the database index 1..1651 of the first group that fits, or 0.

// Option [1]: the Litvin serial number (the OG label's third part); every
// group is examined.
int Find_By_Litvin_Number(int n);
// Options [2] and [4]: the symbol, compared character for character (case
// counts, trailing blanks do not, leading blanks match nothing).
int Find_By_OG_Symbol(std::string_view answer);
int Find_By_BNS_Symbol(std::string_view answer);
// Options [3] and [5]: the label built from the integer parts ("55.4.444",
// "45.237").
int Find_By_OG_Label(std::string_view answer);
int Find_By_BNS_Label(std::string_view answer);

// The labels of group g built from its parts: OG (I3,".",I3,".",I4) and
// BNS (I3,".",I3), blanks removed.
std::string OG_Label_Text(int g);
std::string BNS_Label_Text(int g);

// The lines options [6] (OG, `bns` false) and [7] (BNS) list for a family
// number, and the lines of option [8].
std::vector<std::string> Family_Lines(int family, bool bns);
std::vector<std::string> Type4_Transformation_Lines();

}  // namespace qv::magnetic_groups
