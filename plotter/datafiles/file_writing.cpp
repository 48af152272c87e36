/*
 * Collects records in a temporary file and moves it over the target on commit, and decides whether
 * a command must ask before overwriting. The writer goes through open, line and commit; the first
 * failed record sets status_, later ones are skipped, and commit then refuses to replace.
 */
#include "plotter/datafiles/file_writing.h"

#include <unistd.h>

#include <cstdio>

#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/os/file_info.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::datafiles {

// The process number keeps two running programs from sharing a temporary file for the same target.
std::string Text_File_Writer::Temporary_Name(std::string_view path) {
  return std::string(path) + "." + std::to_string(static_cast<long>(::getpid())) + ".tmp";
}

Text_File_Writer::~Text_File_Writer() { discard(); }

bool Text_File_Writer::open(std::string_view path) {
  // Reusing a writer drops whatever it had not committed.
  discard();
  path_ = std::string(path);
  temp_ = Temporary_Name(path);
  int u = -1;
  text::Get_Free_Unit(u);
  if (u < 0) return false;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  if (runtime::Open_Unit(u, temp_, o) != runtime::Io_Ok) return false;
  unit_ = u;
  status_ = runtime::Io_Ok;
  return true;
}

void Text_File_Writer::line(std::string_view record) {
  if (unit_ < 0 || status_ != runtime::Io_Ok) return;
  status_ = runtime::Write_Record(unit_, record);
}

bool Text_File_Writer::commit() {
  if (unit_ < 0) return false;
  const int flush = status_ == runtime::Io_Ok ? runtime::Flush_Unit(unit_) : status_;
  // The unit is closed even after an error, otherwise it would stay in use.
  const int close = runtime::Close_Unit(unit_);
  unit_ = -1;
  if (status_ != runtime::Io_Ok || flush != runtime::Io_Ok || close != runtime::Io_Ok) {
    std::remove(temp_.c_str());
    temp_.clear();
    return false;
  }
  const bool replaced = os::replace_file_with(path_, temp_);
  // Cleared so that the destructor has nothing left to remove.
  temp_.clear();
  return replaced;
}

void Text_File_Writer::discard() {
  if (unit_ >= 0) {
    runtime::Close_Unit(unit_);
    unit_ = -1;
  }
  if (!temp_.empty()) std::remove(temp_.c_str());
  temp_.clear();
}

void Take_Own_File(std::string_view path, Own_Written_File& own) {
  own.text.clear();
  // An unreadable file leaves the path empty, which May_Replace_File takes as no own file.
  own.path = os::read_whole_file(path, own.text) ? os::absolute_name(path) : std::string();
}

bool May_Replace_File(std::string_view path, const Own_Written_File& own, std::string_view caption) {
  const os::File_Info f = os::file_info(path);
  if (!f.exists || (f.attributes & os::Attribute_Directory) != 0) return true;
  std::string now;
  // The text is compared as well as the name, so a file changed since then brings the question
  // back.
  if (!own.path.empty() && os::absolute_name(path) == own.path && os::read_whole_file(path, now) && now == own.text)
    return true;
  return guikit::ask_replace_file(path, caption);
}

}  // namespace qv::datafiles
