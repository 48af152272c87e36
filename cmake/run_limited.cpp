// The tests' runner of a program under limits, by its argument vector (no
// shell), for the fault tests of the programs:
//   run_limited [--address-space-mb N] [--max-rss-mb N] [--file-size-kb N] -- PROGRAM ARGS...
//   run_limited --write-random FILE BYTES
// --address-space-mb sets RLIMIT_AS (ulimit -v) for the program; a build
// with AddressSanitizer cannot run under it (the sanitizer reserves its
// shadow memory at start), so there --max-rss-mb checks the program's peak
// resident memory after its end instead. --file-size-kb sets RLIMIT_FSIZE
// with SIGXFSZ ignored, so that a write past the size fails as on a full
// disk (EFBIG) instead of killing the program. Standard input, output and
// error are the runner's. The exit status is the program's; 128 + the
// signal when a signal ended it; 125 when its peak memory passed the
// limit (said on standard error); 126 when it could not be started.
// --write-random writes BYTES bytes of a fixed pseudo-random sequence.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int write_random(const char* path, long long bytes) {
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  std::uint64_t x = 0x9E3779B97F4A7C15ull;
  std::vector<unsigned char> buf(1 << 16);
  for (long long left = bytes; left > 0;) {
    const std::size_t n = static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(buf.size())));
    for (std::size_t i = 0; i < n; ++i) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      buf[i] = static_cast<unsigned char>(x >> 56);
    }
    if (std::fwrite(buf.data(), 1, n, f) != n) {
      std::fclose(f);
      return 1;
    }
    left -= static_cast<long long>(n);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--write-random") == 0) return write_random(argv[2], std::atoll(argv[3]));
  long long as_mb = 0, rss_mb = 0, fsize_kb = 0;
  int i = 1;
  for (; i < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
    if (i + 1 >= argc) return 126;
    const long long v = std::atoll(argv[i + 1]);
    if (std::strcmp(argv[i], "--address-space-mb") == 0) {
      as_mb = v;
    } else if (std::strcmp(argv[i], "--max-rss-mb") == 0) {
      rss_mb = v;
    } else if (std::strcmp(argv[i], "--file-size-kb") == 0) {
      fsize_kb = v;
    } else {
      std::fprintf(stderr, "run_limited: unknown option %s\n", argv[i]);
      return 126;
    }
  }
  if (i + 1 >= argc) return 126;
  char** program = argv + i + 1;
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return 126;
  if (pid == 0) {
    if (as_mb > 0) {
      const rlimit l{static_cast<rlim_t>(as_mb) << 20, static_cast<rlim_t>(as_mb) << 20};
      if (::setrlimit(RLIMIT_AS, &l) != 0) ::_exit(126);
    }
    if (fsize_kb > 0) {
      ::signal(SIGXFSZ, SIG_IGN);  // kept across exec: the write fails instead
      const rlimit l{static_cast<rlim_t>(fsize_kb) << 10, static_cast<rlim_t>(fsize_kb) << 10};
      if (::setrlimit(RLIMIT_FSIZE, &l) != 0) ::_exit(126);
    }
    ::execv(program[0], program);
    std::fprintf(stderr, "run_limited: cannot start %s: %s\n", program[0], std::strerror(errno));
    ::_exit(126);
  }
  int status = 0;
  rusage use{};
  if (::wait4(pid, &status, 0, &use) != pid) return 126;
  const long long peak_mb = static_cast<long long>(use.ru_maxrss) / 1024;  // ru_maxrss is in KiB
  std::fprintf(stderr, "run_limited: peak resident memory %lld MiB\n", peak_mb);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  if (rss_mb > 0 && peak_mb > rss_mb) {
    std::fprintf(stderr, "run_limited: the program's peak memory %lld MiB passed the limit of %lld MiB\n", peak_mb,
                 rss_mb);
    return 125;
  }
  return WEXITSTATUS(status);
}
