// What the fuzz targets of the file readers share: the input written to a
// scratch file of this process (the readers take file names), and the check
// that a failure names that file.
#pragma once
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

// A failure sets the flag and a message that names the file (by its full
// name or its last component) after `prefix`; a success leaves no message.
inline bool failed_naming(const std::string& file, std::string_view prefix = {}) {
  const std::string_view m = Numor_Error_State.message.view();
  if (!Numor_Error_State.flag) {
    fuzz::require(Numor_Error_State.message.is_blank(), "success leaves no message");
    return false;
  }
  fuzz::require(m.substr(0, prefix.size()) == prefix, "the message begins with the reader's own text");
  const std::string_view rest = m.substr(prefix.size());
  const std::string base = file.substr(file.find_last_of('/') + 1);
  fuzz::require(rest.substr(0, file.size()) == file || rest.substr(0, base.size()) == base,
                "the message names the file");
  return true;
}

}  // namespace qv::instruments::fuzz_file
