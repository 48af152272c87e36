// A stand-in for every program the launcher starts: appends one record to
// the file named by FAKE_LOG, the elements separated by the unit separator
// (0x1f): its argument vector (argv[0] as started), then "cwd=" and its
// working directory, then "end=" and the time it ended (nanoseconds of the
// steady clock). Waits FAKE_SLEEP_MS first and exits with FAKE_EXIT (0 when
// unset). With FAKE_PERTURB set, the vector recorded carries one more
// element, "perturbed": the record that every check of a start must then
// reject.
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

int main(int argc, char** argv) {
  if (const char* ms = std::getenv("FAKE_SLEEP_MS")) std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(ms)));
  const char* log = std::getenv("FAKE_LOG");
  if (log != nullptr) {
    std::string record = argv[0];
    for (int i = 1; i < argc; ++i) record += std::string("\x1f") + argv[i];
    if (std::getenv("FAKE_PERTURB") != nullptr) record += "\x1f" "perturbed";
    char cwd[PATH_MAX];
    record += std::string("\x1f") + "cwd=" + (getcwd(cwd, sizeof cwd) ? cwd : "?");
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    record += std::string("\x1f") + "end=" +
              std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
    if (std::FILE* f = std::fopen(log, "ab")) {
      std::fprintf(f, "%s\n", record.c_str());
      std::fclose(f);
    }
  }
  const char* status = std::getenv("FAKE_EXIT");
  return status ? std::atoi(status) : 0;
}
