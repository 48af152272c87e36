// The database of physically irreducible representations of the 230 space
// groups: the static tables into which PIR_data.txt is loaded (matrix
// elements packed into one-byte codes into 17 constants), the fixed
// space-group index, the compact space-group symbol and the compact copy
// PIR_data2.txt.
//
// The tables are module-wide and allocated once. A load reads into fresh
// tables and replaces the loaded ones only after the whole file was good, so
// a damaged file leaves the earlier tables as they were. Every failure sets
// Irreps_Database_Error_State (message beginning "Error in " and the
// operation's name) and the operation returns false; nothing stops the
// program here.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "library/core/module_error_state.h"

namespace qv::irreps_database {

inline constexpr int Max_Records = 10294;
inline constexpr int Max_Ops = 48;
inline constexpr int Max_Dim = 48;
inline constexpr int Max_Kspec_Bytes = 350000;
inline constexpr int Max_Op_Bytes = 2000000;
inline constexpr int Max_Mat_Codes = 9000000;
inline constexpr int N_Space_Groups = 230;

lib::Module_Error_State& Irreps_Database_Error_State();
void Reset_Irreps_Database_Error();

// The loaded database. Per-record entries are indexed 1..10294 (entry 0 is
// unused); per-operator entries by (opnumber 1..48, irnumber). Pools are
// indexed from 1 as positions (element 0 unused) and hold what the file had.
struct Pir_Tables {
  std::vector<int> pir_sg_number, pir_dim, pir_type, pir_narms, pir_nk, pir_nops, pir_kstart;
  std::vector<std::string> pir_sg_symbol;    // 10 characters, blank padded
  std::vector<std::string> pir_irrep_label;  // 8 characters, blank padded
  std::vector<char> pir_fixedk;              // logical
  std::vector<int> opstart, matstart;        // (op, n) at (n * 49 + op)
  std::vector<std::array<int, 4>> phase;     // (op, n) at (n * 49 + op)
  std::vector<signed char> pir_kspec, pir_opdata;
  std::vector<unsigned char> pir_matcodes;

  Pir_Tables();  // empty: zero, blank, pir_fixedk true
  static int at(int op, int n) { return n * (Max_Ops + 1) + op; }
  int pir_opstart(int op, int n) const { return opstart[at(op, n)]; }
  int pir_matstart(int op, int n) const { return matstart[at(op, n)]; }
  const std::array<int, 4>& pir_phase(int op, int n) const { return phase[at(op, n)]; }
};

// The loaded tables (empty until a load succeeds).
const Pir_Tables& pir_tables();

// The 17 stored constants, code 1 to 17 (index 0 unused).
extern const std::array<double, 18> pir_constants;

// The fixed space-group index, g = 1..230 (index 0 unused).
extern const std::array<std::string_view, N_Space_Groups + 1> pir_sg_compact;
extern const std::array<int, N_Space_Groups + 1> pir_sg_first;
extern const std::array<int, N_Space_Groups + 1> pir_sg_last;

// The file name of the database in a directory: dir joined to
// "PIR_data.txt" with a "/" unless dir already ends in one; "" gives the
// current directory's file.
std::string pir_data_file_name(std::string_view dir);

// Loads <dir>/PIR_data.txt. False with a message naming the file (and the
// record, when one is at fault); the loaded tables are then unchanged.
bool pir_data_read(std::string_view dir = "");
// Loads a file given by its full name (for the fuzz target).
bool pir_data_read_file(const std::string& file_name);

// Mode 1 decodes (x = constant of code); any other mode encodes (code = the
// first of 1..17 strictly within 1e-4 of x). False with
// "Error in pir_data_constant: value of x not found." (or a bad code).
bool pir_data_constant(int mode, unsigned char& code, double& x);

// "P 42/m n m" -> "P4_2/mnm", blank padded or cut to `length` characters.
std::string pir_data_compact_symbol(std::string_view symbol, int length = 10);

// Writes the loaded tables as PIR_data2.txt (in the current directory, or to
// the name given), beside it under a name of its own until complete, so that
// a failed write leaves an earlier file as it was. False with a message when
// the file cannot be written.
bool pir_data2_write(const std::string& file_name = "PIR_data2.txt");

// The matrix text of one matrix (row order) as lines of at most 80
// characters, each beginning with a blank (exposed for the tests).
std::vector<std::string> pir_matrix_text_lines(const std::vector<double>& values);

}  // namespace qv::irreps_database
