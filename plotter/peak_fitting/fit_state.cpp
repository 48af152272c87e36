#include "plotter/peak_fitting/fit_state.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "library/messages/message_windows.h"
#include "plotter/plot_state/point_tables.h"
#include "platform/runtime/fixed_text.h"

namespace qv::peak_fitting {

int Active_Peak_Count() {
  const auto& T = plot_state::Peak_Mark_Table;
  int n = 0;
  for (int k = 0; k < T.count && k < plot_state::Max_Table_Points; ++k)
    if (T.record[static_cast<std::size_t>(k)].Active > 0) ++n;
  return n;
}

std::string Code_Stem(std::string_view code) {
  const std::string_view name = runtime::Trim_Right(code);
  const std::size_t slash = name.find_last_of("/\\");
  const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot <= start) return std::string(name);
  return std::string(name.substr(0, dot));
}

bool Write_Text_File(const std::string& path, const std::vector<std::string>& lines) {
  const std::string tmp = path + ".tmp~";
  bool ok = false;
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (out) {
      for (const std::string& l : lines) out << l << '\n';
      out.flush();
      ok = static_cast<bool>(out);
    }
  }
  std::error_code ec;
  if (ok) {
    std::filesystem::rename(tmp, path, ec);
    ok = !ec;
  }
  if (!ok) {
    std::filesystem::remove(tmp, ec);
    messages::Show_Error("ERROR writing the file: " + path);
  }
  return ok;
}

}  // namespace qv::peak_fitting
