// Kelmora's main sequence: the file code and keyword, the listing, the job
// file, the observed G(r) or a calculation grid, the least-squares set-up
// and restraint switches, the global iterations of the Levenberg-Marquardt
// fit, the reports, the result files and the numbered copy; its abort
// routine and banner.
// Uses: every other file of this folder, the engine, the least-squares fit
// and its report, the refinement codes.
//
// Exit statuses: 0 after a normal end, 1 after a fatal stop or an abort, 4
// when the console input ends at the prompt or the answer is empty.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/fixed_text.h"

namespace qv::pdf_program {

constexpr int Status_Done = 0;
constexpr int Status_Stopped = 1;
constexpr int Status_No_Code = 4;

// The driver's own variables.
struct Driver_State {
  std::string file_code;
  std::string cfl_file;
  std::string out_code;
  std::string second_arg;
  std::string file_kind = "CFL";
  bool new_copy = false;
  bool refinement = true;
  runtime::Fixed_Text<8> time_unit = " seconds";
  runtime::Fixed_Text<256> lsq_message;
  runtime::Fixed_Text<30> cif_block_name;
  // What the run has computed.
  bool fitted = false;
  float chi2 = 0;
  int total_dist = 0, total_angle = 0, total_torsion = 0;
  int m = 0;
};
inline thread_local Driver_State Driver;

[[noreturn]] void Pdf_Refinement_Main();
// Ends the run with Status_Stopped after " => message" and " => Kelmora
// aborted! " on the console; `error`, when given, is named on standard
// error as well.
[[noreturn]] void Abort_Pdf_Program(std::string_view message, std::string_view error = {});
void Write_Pdf_Banner(std::optional<int> unit = std::nullopt);
void Write_Pdf_Banner_Console();

// The stages of the run, in the order Pdf_Refinement_Main calls them.
// The arguments, the code (asked for without arguments), cfl_file (abort
// when missing) and out_code.
void Take_File_Code();
// The observed data of every pattern; aborts when a reader fails.
void Read_Observed_Data();
// The r grid of pattern 1, for a pure calculation.
void Build_Calculation_Grid();
// The switches PATT_NOACTIVE, NOREST_DIST/NOREST_ANGL (subtracted from
// the driver's totals, never from the restraint lists' counts), m.
void Apply_Restraint_Switches();
// The global iterations while chi2 strictly decreases.
void Run_Fit();
// The size block of the listing.
void Write_Size_Block();
// The profile file name of pattern i (out_code, or out_code_NPii).
std::string Profile_Name(int i);
// The first free name code000.cfl .. code999.cfl; empty when all
// exist.
std::string Numbered_Copy_Name(std::string_view file_code);

}  // namespace qv::pdf_program
