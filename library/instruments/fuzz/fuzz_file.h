// What the fuzz targets of the file readers share: the input written to a
// scratch file of this process (the readers take file names), and the check
// that a failure names that file.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cmake/fuzz_support.h"
#include "library/instruments/numor_records.h"

namespace qv::instruments::fuzz_file {

// The same scratch file for every input of the run, removed at exit.
inline const std::string& scratch_name() { return fuzz::scratch_file_name("instruments"); }

inline const std::string& write_input(const std::uint8_t* data, std::size_t size) {
  return fuzz::write_scratch_file(fuzz::text_of(data, size), "instruments");
}

// The length of the file's name at the start of `rest`, named as the
// module's messages name a file: by its full name, by its last component, or
// by "..." and the end of that component; 0 when `rest` does not name it so.
inline std::size_t named_length(std::string_view rest, const std::string& file) {
  const std::string base = file.substr(file.find_last_of('/') + 1);
  if (rest.substr(0, file.size()) == file) return file.size();
  if (rest.substr(0, base.size()) == base) return base.size();
  if (rest.substr(0, 3) != "...") return 0;
  for (std::size_t keep = std::min<std::size_t>(base.size(), rest.size() - 3); keep >= 1; --keep) {
    const std::string_view end = std::string_view(base).substr(base.size() - keep);
    const char after = rest.size() > 3 + keep ? rest[3 + keep] : ':';
    if (rest.substr(3, keep) == end && (after == ':' || after == ' ')) return 3 + keep;
  }
  return 0;
}

// A failure sets the flag and a message that names the file after `prefix`
// (named_length); a success leaves no message.
inline bool failed_naming(const std::string& file, std::string_view prefix = {}) {
  const std::string_view m = Numor_Error_State.message.view();
  if (!Numor_Error_State.flag) {
    fuzz::require(Numor_Error_State.message.is_blank(), "success leaves no message");
    return false;
  }
  fuzz::require(m.substr(0, prefix.size()) == prefix, "the message begins with the reader's own text");
  fuzz::require(named_length(m.substr(prefix.size()), file) > 0, "the message names the file");
  return true;
}

// The reason of the failure just checked by failed_naming: the message after
// the prefix and the file's name, without trailing blanks.
inline std::string failure_reason(const std::string& file, std::string_view prefix = {}) {
  const std::string_view rest = Numor_Error_State.message.trimmed().substr(prefix.size());
  return std::string(rest.substr(named_length(rest, file)));
}

}  // namespace qv::instruments::fuzz_file
