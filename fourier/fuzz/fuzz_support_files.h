// What the program's fuzz targets share: a private scratch folder, HOME
// inside it, a file written there, and the program state reset.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fourier/fourier.h"
#include "platform/runtime/units.h"

namespace fourier_fuzz {

namespace fs = std::filesystem;

// The folder is made once, on the first call, and the static keeps its path for later calls. The
// process id in the name keeps runs side by side from sharing files.
inline const fs::path& scratch() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("qv_fourier_fuzz_" + std::to_string(getpid()));
    fs::create_directories(d / "home" / ".zqs");
    setenv("HOME", (d / "home").c_str(), 1);
    unsetenv("QUORVANE");
    // The path is built again from the same parts because this handler captures nothing, and the
    // error code keeps a failed removal from throwing at exit.
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::temp_directory_path() / ("qv_fourier_fuzz_" + std::to_string(getpid())), ec);
    });
    return d;
  }();
  return dir;
}

inline void put(const fs::path& p, std::string_view bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void reset() {
  namespace fr = qv::fourier;
  fr::Model = fr::Fourier_Input_Model{};
  fr::Density = fr::Density_Map_Model{};
  fr::Map_View = fr::Map_View_State{};
  fr::Input_Error = false;
  fr::Input_Kind = 0;
  fr::Ascii_File.blank();
  // Set after Model is replaced, since the fresh model would overwrite it.
  fr::Model.Work_Dir = scratch().string();
  qv::runtime::Reset_All_Units();
}

}  // namespace fourier_fuzz
