// Text files written whole or not at all: the records go to a temporary
// file beside the target, which replaces the target only when every record,
// the flush and the close have succeeded. A failure leaves an earlier file
// of that name as it was and removes the temporary file.
// Uses: the run time's units, the free-unit search of library/text.
//
//   Text_File_Writer w;
//   if (!w.open(path)) ...;
//   w.line("XYDATA");
//   if (!w.commit()) ...;   // nothing replaced
#pragma once
#include <string>
#include <string_view>

namespace qv::datafiles {

class Text_File_Writer {
 public:
  Text_File_Writer() = default;
  Text_File_Writer(const Text_File_Writer&) = delete;
  Text_File_Writer& operator=(const Text_File_Writer&) = delete;
  ~Text_File_Writer();  // an uncommitted file is discarded

  // False when the temporary file cannot be made (no unit, no permission).
  bool open(std::string_view path);
  void line(std::string_view record);
  // Flushes, closes and renames; false when anything failed on the way.
  bool commit();
  void discard();

  // The temporary name used for `path` by this process.
  static std::string Temporary_Name(std::string_view path);

 private:
  int unit_ = -1;
  int status_ = 0;
  std::string path_, temp_;
};

// The file a command last wrote under a name typed in its dialog, with the
// text written: such a file is the command's own while it holds that text.
struct Own_Written_File {
  std::string path;  // absolute; empty before the first write
  std::string text;
};

// The file at `path` as the command's own (its text as it now is).
void Take_Own_File(std::string_view path, Own_Written_File& own);

// True when a command may write `path` without asking: no file is there (a
// folder under the name fails the write with its own message), or it is
// `own` and still holds what was written. Otherwise the question "PATH
// already exists. Do you want to replace it?" (Yes, No, No the default) in
// a box titled `caption`; true on Yes.
bool May_Replace_File(std::string_view path, const Own_Written_File& own, std::string_view caption);

}  // namespace qv::datafiles
