// Irreps blocks of the .smb input file taken from the database of physically
// irreducible representations: the block writer of the front end and the
// console generator.
#pragma once
#include <array>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qv::irreps_frontend {

// The lines of one irreps block (comment, header, SG_SYMM and IRREPR lines)
// for the group text (number or Hermann-Mauguin symbol) and k, appended to
// `lines`. The database is read from `directory` when `database_loaded` is
// false, and the flag set once it has been read. `success` is false when no
// block was written; `message` then says why when the reason is a fault (a
// database that cannot be read or is refused, records that cannot be put in
// one block) and is empty when the database simply has no such block.
void Write_Smb_Irreps(std::vector<std::string>& lines, std::string_view directory, std::string_view group_text,
                      const std::array<float, 3>& k, bool& database_loaded, bool& success, std::string& message,
                      bool extended_little_group = false);

// The directory of the suite from QUORVANE; false, with a message naming the
// variable, when it is unset or blank.
bool Suite_Directory(std::string& directory, std::string& message);

// The console generator: prompts on `out`, answers from `in`, blocks written
// to `smb_name`. Returns 0 at its normal end; a database fault is written as
// its message and gives 1.
int Make_Smb_Console(std::istream& in, std::ostream& out, const std::string& smb_name = "smb_file.smb");

}  // namespace qv::irreps_frontend
