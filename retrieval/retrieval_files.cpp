#include "retrieval/retrieval_files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace qv::retrieval {

bool Write_Binary_File(const std::string& name, const std::string& bytes, std::string& why) {
  namespace fs = std::filesystem;
  const std::string part = name + ".part" + std::to_string(::getpid());
  std::error_code ec;
  {
    std::ofstream out(part, std::ios::binary | std::ios::trunc);
    if (!out) {
      why = "cannot be created";
      return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
      fs::remove(part, ec);
      why = "could not be written whole";
      return false;
    }
  }
  fs::rename(part, name, ec);
  if (ec) {
    why = ec.message();
    fs::remove(part, ec);
    return false;
  }
  return true;
}

}  // namespace qv::retrieval
