// The numor-retrieval program Pul_Varo: the main sequence (options on the
// command line or a directives file), and the steps of one run: reading the
// numors (extracting compressed ones), the information file, the grouping
// into output files and their names, adding, calibration and pattern output.
// Uses: the options of this folder, the numor readers, adder, calibration
// and console messages of the instrument module, the pattern writers, the
// operating-system layer (the archiver is started by argument vector), the
// run time's units, edit formats and clock.
//
// Files written in the working directory: "pul_varo.log", the information
// file "info_data_<instrument>.inf", the buffer file "<code>.buf", the
// pattern files and "calib_y8r.bin". Each replaces an older file only when
// it is complete. A compressed numor NNNNNN.Z of the data directory is
// extracted by the archiver (Options.unpack_command, split into words, the
// full path of the .Z file as its last argument) in a private directory made
// for it under TMPDIR (else /tmp); that directory is removed after the
// numor, on every path, and nothing else is ever deleted.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "library/core/views.h"
#include "library/diffraction_patterns/pattern_record.h"
#include "library/instruments/add_numors.h"
#include "library/instruments/numor_records.h"

namespace qv::retrieval {

// The module data of the program, reused by every command.
inline std::vector<instruments::Numor_Powder_Type> Powder_Numors;
inline std::vector<instruments::Numor_SXTAL_Type> SXTAL_Numors;
inline int Numors_Read = 0;  // N: slots 1..N hold the numors read without error
inline std::vector<int> numor_group;
inline std::vector<bool> numor_active;
inline std::vector<float> numor_temperature;
inline diffraction_patterns::Diffraction_Pattern_Type Retrieval_Pattern;
inline instruments::Detector_Calibration_Type Retrieval_Calibration;

// The routine that adds powder numors into a pattern; the instrument
// module's adder unless a test installs another.
using Powder_Adder = void (*)(lib::Vector_View<const instruments::Numor_Powder_Type> numors, int n,
                              lib::Vector_View<const bool> active,
                              diffraction_patterns::Diffraction_Pattern_Type& pattern, std::optional<float> norm,
                              std::optional<int> detector, const instruments::Detector_Calibration_Type* calibration,
                              std::optional<bool> angles, std::optional<bool> permute);
inline Powder_Adder Retrieval_Adder = &instruments::Add_Numors_To_Pattern;

// The program: the command line of the process (runtime::Command_Argument),
// one run per command. Never returns: every path ends in Wait_Enter_Finish.
//
// The output files a command asks for: one per numor of its range (every
// number the range names, whether the numor is there or not), one per
// whole block of -add N n (at least one), one per temperature range of
// -add T (at least one), one for -add alone, the grid file of a
// single-crystal command and the information file of -inf. A file counts
// as written when its writer completed it without error; a pattern that
// could not be built, an output format other than 0, 1 and 2 and a writer's
// error leave it unwritten.
[[noreturn]] void Numor_Retrieval_Main();

// Once a command has run, the line " => Files written: W of A" (console and
// log: the files written and asked for over the whole process); then an
// empty line and " => Press <enter> to finish " on the console, one line
// read from the console (the end of the input counts as Enter), the open
// files completed, and the stop with the status:
//   0  a normal end, every file asked for written
//   1  an error that ends the program (a refused command or option, a
//      calibration file that does not read, an argument holding a double
//      quote, a directives file that cannot be read, numors no temperature
//      range takes); its error line is written on standard error as well
//   2  a normal end, some of the files asked for not written
//   3  a normal end, none of them written (every numor missing, an instrument
//      no branch reads, numors the adder refuses)
//   4  the console input ended at a question of the grid
// A `status` other than 0 is kept as given.
[[noreturn]] void Wait_Enter_Finish(int status = 0);

// The text of the process's command line after the program name: the
// arguments joined by one blank; an argument holding a blank, or a "-"
// after its first character, is put between double quotes, so that it
// stays one argument of its option.
std::string Process_Command_Text();

}  // namespace qv::retrieval
