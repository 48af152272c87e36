/*
 * Finds another program by name, trying this program's own directory, then the one QUORVANE names,
 * then find_program. A name with a slash is taken as a path and tried only as it stands.
 * peer_not_found_reason does not search again: it words the failure after find_peer_program has
 * returned "", and must list the same places in the same order.
 */
#include "platform/os/peer_programs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/os/environment.h"
#include "platform/os/process.h"

namespace qv::os {

namespace {

bool runnable(const std::string& p) {
  struct stat st {};
  // Directories often carry execute permission too, hence the test for a regular file.
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(p.c_str(), X_OK) == 0;
}

// QUORVANE as a directory name, "" when unset or blank.
std::string quorvane_directory() {
  // Blanks go first so that slashes behind them are reached: " /opt/q/ " gives "/opt/q", while "/"
  // stays.
  std::string q = environment_text("QUORVANE");
  while (!q.empty() && (q.back() == ' ' || q.back() == '\t')) q.pop_back();
  std::size_t k = 0;
  while (k < q.size() && (q[k] == ' ' || q[k] == '\t')) ++k;
  q.erase(0, k);
  while (q.size() > 1 && q.back() == '/') q.pop_back();
  return q;
}

bool usable_name(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }

}  // namespace

std::string own_program_directory() {
  std::error_code ec;
  // On Linux this link names the running executable, however it was started. Without it the
  // directory is "" and the search skips that step.
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  return exe.parent_path().string();
}

std::string find_peer_program(std::string_view name) {
  if (!usable_name(name)) return {};
  const std::string n(name);
  if (n.find('/') != std::string::npos) return runnable(n) ? n : std::string();
  if (const std::string own = own_program_directory(); !own.empty()) {
    // A root directory becomes "" here, giving "/name" and not "//name".
    const std::string p = (own == "/" ? std::string() : own) + "/" + n;
    if (runnable(p)) return p;
  }
  if (const std::string q = quorvane_directory(); !q.empty()) {
    const std::string p = (q == "/" ? std::string() : q) + "/" + n;
    if (runnable(p)) return p;
  }
  return find_program(n);
}

std::string peer_not_found_reason(std::string_view name) {
  if (!usable_name(name)) return "no program was named";
  const std::string n(name);
  if (n.find('/') != std::string::npos) return n + " is not an executable file";
  const std::string own = own_program_directory();
  const std::string q = quorvane_directory();
  // An empty directory is worded as unknown or unset, so the message shows which places were not
  // tried.
  return n + " is not beside this program (" + (own.empty() ? std::string("its folder unknown") : own) +
         "), in QUORVANE (" + (q.empty() ? std::string("unset") : q) + ") or on PATH";
}

}  // namespace qv::os
