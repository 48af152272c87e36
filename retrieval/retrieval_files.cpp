/*
 * Writes a byte string to a named file in one go and keeps one flag for the whole process that
 * records whether a file has failed. Both failure paths of the writer go through the naming
 * function, which sets the flag and reports on unit 0. A later success does not lower the flag;
 * only the clearing function does.
 */
#include "retrieval/retrieval_files.h"

#include "platform/runtime/file_replace.h"
#include "platform/runtime/units.h"

namespace qv::retrieval {

namespace {
constexpr int Binary_Unit = 76;
bool unwritten = false;
}  // namespace

void Name_Unwritten_File(const std::string& name, std::string_view why) {
  unwritten = true;
  runtime::Write_Record(0, " => Error writing file " + name + ": " + std::string(why));
  runtime::Flush_Unit(0);
}

bool Any_File_Unwritten() { return unwritten; }
void Clear_Unwritten_Files() { unwritten = false; }

bool Write_Binary_File(const std::string& name, const std::string& bytes, std::string& why) {
  // Through a replacing unit: the file takes its name only once every byte
  // is written and on disk.
  const int open = runtime::Open_Replacing_Stream_Unit(Binary_Unit, name);
  if (open != runtime::Io_Ok) {
    why = open == runtime::Io_Read_Only_File ? "the file is read-only, it is left as it was"
                                             : "it cannot be created";
    Name_Unwritten_File(name, why);
    return false;
  }
  const int written = runtime::Write_Bytes(Binary_Unit, bytes.data(), bytes.size());
  // A good write is not yet success: the plain close can still fail, and then the same message is
  // given as for a failed write.
  if (written != runtime::Io_Ok) {
    runtime::Close_Unit(Binary_Unit, true);
  } else if (runtime::Close_Unit(Binary_Unit) == runtime::Io_Ok) {
    return true;
  }
  why = "it could not be written whole, the file is left as it was";
  Name_Unwritten_File(name, why);
  return false;
}

}  // namespace qv::retrieval
