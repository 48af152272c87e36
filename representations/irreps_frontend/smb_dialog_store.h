// The front end's record of its form (Irreps_Dialog_Store), and the .smb
// input file of the representation analysis read into it and written from
// it. Nothing here touches the GUI kit: messages are handed back to the
// caller, which shows them.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qv::irreps_frontend {

inline constexpr int Max_Store_Atoms = 10;

struct Store_Atom {
  std::string label;  // at most 4 characters
  std::array<float, 3> xyz{};
};

struct Irreps_Dialog_Store {
  std::string path_code, file_code, working_directory, suite_directory;  // 150 characters each
  char path_separator = '/';
  bool error_flag = false;
  std::string title, group_text;  // 80 characters each
  std::array<float, 3> kvec{};
  std::string zone_label;  // 2 characters
  int polar = 0, in_cell = 0, sublattices = 0, full_irreps = 0, extended_little_group = 0, short_output = 0;
  int atom_count = 0;
  std::array<Store_Atom, Max_Store_Atoms> atoms{};
  bool database_loaded = false;
};

bool operator==(const Store_Atom& a, const Store_Atom& b);

// Blank texts, polar 1, in_cell 0, k and atoms zero; the flags full_irreps,
// extended_little_group, short_output and sublattices kept.
void Reset_Irreps_Store(Irreps_Dialog_Store& s);

// Reads the lines of a .smb text into the store (the keys TITL, SPGR, GEN,
// FULL, EXTE, KVEC, BASI, ATOM, SUBL and SHORT_OUTPUT), as far as it reads.
// Atoms beyond the store's ten, and sublattice labels cut to four
// characters, each give one message.
void Read_Smb_Text(std::string_view text, Irreps_Dialog_Store& s, std::vector<std::string>& messages);

// Reads <path_code>.smb; "File not exists" when there is none (the store is
// then unchanged). False when nothing was read.
bool Read_Smb_File(Irreps_Dialog_Store& s, std::vector<std::string>& messages);

// The lines of the .smb file of the store. `block` is the irreps block to
// embed when full_irreps or extended_little_group is set (empty when it could
// not be made: the warning line then stands in its place).
std::vector<std::string> Smb_File_Lines(const Irreps_Dialog_Store& s, const std::vector<std::string>& block);

// The irreps block of the store from the database in the suite directory
// (empty, with a message when there is a fault to tell, when none is made).
std::vector<std::string> Smb_Irreps_Block(Irreps_Dialog_Store& s, std::vector<std::string>& messages);

// Writes <file_code>.smb relative to the current directory through
// os::write_file_whole (beside it, then renamed over it), so a failed write
// leaves an earlier file as it was. False, with a message naming the file,
// when it cannot be written.
bool Write_Smb_File(Irreps_Dialog_Store& s, std::vector<std::string>& messages);

}  // namespace qv::irreps_frontend
