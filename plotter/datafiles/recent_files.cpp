/*
 * Maintains the recent-file entries in the shared Plotter_Configuration and carries them between
 * runs in a small text file. Adding a name changes only the entries in memory; saving and loading
 * are separate calls that find the file through the same path function, so Settings_Dir must be
 * set before either.
 */
#include "plotter/datafiles/recent_files.h"

#include <filesystem>
#include <string>

#include "library/text/text_basics.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/plot_state/configuration.h"

namespace qv::datafiles {

namespace ps = plot_state;

std::string Whole_File_Name(std::string_view name) {
  std::string full(runtime::Trim_Right(name));
  if (full.empty()) return full;
  std::error_code ec;
  // Resolution is purely textual after the working folder is put in front, so the file need not
  // exist; on an error the trimmed name is returned unchanged.
  const std::filesystem::path whole = std::filesystem::absolute(full, ec);
  return ec ? full : whole.lexically_normal().string();
}

void Add_Recent_File(std::string_view name) {
  auto& r = ps::Plotter_Configuration.Recent_Files;
  runtime::Fixed_Text<200> entry;
  // A name the entry cannot hold whole is not remembered: cut, it would name
  // another file.
  if (runtime::Trim_Right(name).size() > static_cast<std::size_t>(entry.capacity())) return;
  entry = name;
  int p = 0;
  for (int i = ps::Recent_File_Count; i >= 1; --i) {
    if (runtime::Text_Equal(r[static_cast<std::size_t>(i - 1)].trimmed(), entry.trimmed())) {
      p = i;
      break;
    }
  }
  if (p == 1) return;
  if (p == 0) {
    // Runs from the last entry upwards so that each is copied before it is overwritten. Adding F
    // to A B C D E gives F A B C D.
    for (int i = ps::Recent_File_Count; i >= 2; --i) r[static_cast<std::size_t>(i - 1)] = r[static_cast<std::size_t>(i - 2)].view();
  } else {
    // The old first entry must be saved before r[0] is replaced: adding C to A B C D E gives C B A
    // D E.
    r[static_cast<std::size_t>(p - 1)] = r[0].view();
  }
  r[0] = entry.view();
}

std::string Recent_Memory_Path() {
  const auto& c = ps::Plotter_Configuration;
  return std::string(c.Settings_Dir.trimmed()) + c.Dir_Sep + std::string(c.Recent_Memory_File.trimmed());
}

void Save_Recent_Files() {
  Text_File_Writer w;
  if (!w.open(Recent_Memory_Path())) return;
  // An empty entry is still written, as "-", because the position of a line decides its entry on
  // loading.
  for (const auto& e : ps::Plotter_Configuration.Recent_Files) w.line(e.trimmed_length() > 0 ? e.trimmed() : "-");
  w.commit();
}

void Load_Recent_Files() {
  const std::string path = Recent_Memory_Path();
  if (!runtime::File_Exists(path)) return;
  int u = -1;
  text::Get_Free_Unit(u);
  if (u < 0) return;
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Read;
  if (runtime::Open_Unit(u, path, o) != runtime::Io_Ok) return;
  std::string line;
  for (auto& e : ps::Plotter_Configuration.Recent_Files) {
    // Leaves the loop rather than the function, so the unit is still closed.
    if (runtime::Read_Record(u, line) != runtime::Io_Ok) break;
    // The text wherever it starts on its line; a name longer than an entry
    // holds is not taken (cut, it would name another file).
    const std::string adjusted = runtime::Adjust_Left(line);
    const std::string_view t = runtime::Trim_Right(adjusted);
    e = t.empty() || t.size() > static_cast<std::size_t>(e.capacity()) ? std::string_view("-") : t;
  }
  runtime::Close_Unit(u);
}

}  // namespace qv::datafiles
