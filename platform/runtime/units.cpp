#include "platform/runtime/units.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "platform/runtime/file_replace.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/stop.h"

namespace qv::runtime {

namespace {

// File units read and write through a buffer of this size; a record longer
// than it is simply gathered over several system reads.
constexpr std::size_t buffer_size = 65536;

enum class Kind { File, Standard, Memory };

struct Unit {
  Kind kind = Kind::File;
  Open_Options opt;
  bool can_read = true;
  bool can_write = true;

  // Kind::File
  int fd = -1;
  bool seekable = false;  // a regular file: positioned reads and writes
  bool scratch = false;
  std::string name;       // as opened, trailing blanks dropped; "" for scratch
  bool has_id = false;    // device and inode, for inquiry by name
  dev_t dev{};
  ino_t ino{};
  // A replacing unit (file_replace.h): the file whose place the new text
  // takes (the end of any chain of symbolic links from `name`) and the
  // temporary it is written under.
  bool replacing = false;
  std::string target;
  std::string temporary;

  // A write, flush or close of the file failed: the reason (errno) of the
  // first failure. `fail_after` >= 0 makes writes past that many bytes fail
  // (QUORVANE_FAIL_WRITES).
  int write_error = 0;
  std::int64_t fail_after = -1;

  // Kind::Standard
  std::FILE* stream = nullptr;

  // Kind::File and Kind::Memory. `pos` is the offset of the next byte to read
  // or write; `rbuf` caches the file bytes from `rbase`; `wbuf` holds bytes
  // not yet written, which belong at `wbase` (so wbase + wbuf.size() == pos
  // while `writing`).
  std::int64_t pos = 0;
  std::string rbuf;
  std::int64_t rbase = 0;
  std::string wbuf;
  std::int64_t wbase = 0;
  bool writing = false;
  bool at_end = false;  // the last read met the end of the file

  // Formatted reads: the longest record taken (0: Text_Line_Limit), the
  // records passed so far (the line a refusal names), and the last refusal.
  std::size_t record_limit = 0;
  std::int64_t line = 0;
  std::string refusal;

  // Kind::Memory
  std::string mem_in;
  std::string mem_out;
};

// One item of QUORVANE_FAIL_WRITES: the last name component ("*": any)
// and the bytes written before the failure.
struct Failing_Name {
  std::string name;
  std::int64_t after = 0;
};

struct Registry {
  std::mutex lock;
  std::unique_ptr<Unit> units[Max_Unit + 1];
  // No unit above this one has ever been connected: the scans over the
  // connections (every open looks for the file on another unit) stop here
  // instead of walking all 10000 slots.
  int top = 6;
  // "NAME: REASON" of every file left incomplete, in the order met.
  std::vector<std::string> failures;
  std::vector<Failing_Name> failing;
  // Every refused read (Read_Refusal_Text), in the order met.
  std::vector<std::string> refusals;
};

std::vector<Failing_Name> parse_failing(std::string_view items) {
  std::vector<Failing_Name> out;
  while (!items.empty()) {
    const std::size_t comma = items.find(',');
    std::string_view item = items.substr(0, comma);
    items = comma == std::string_view::npos ? std::string_view() : items.substr(comma + 1);
    Failing_Name f;
    const std::size_t colon = item.rfind(':');
    if (colon != std::string_view::npos) {
      f.after = std::strtoll(std::string(item.substr(colon + 1)).c_str(), nullptr, 10);
      if (f.after < 0) f.after = 0;
      item = item.substr(0, colon);
    }
    f.name = std::string(item);
    if (!f.name.empty()) out.push_back(std::move(f));
  }
  return out;
}

std::unique_ptr<Unit> make_standard(int unit) {
  auto u = std::make_unique<Unit>();
  u->kind = Kind::Standard;
  u->stream = unit == 5 ? stdin : unit == 6 ? stdout : stderr;
  u->can_read = unit == 5;
  u->can_write = unit != 5;
  u->opt.action = unit == 5 ? File_Action::Read : File_Action::Write;
  return u;
}

// Never destroyed: a unit written from another static destructor, or from an
// atexit handler registered later, must still find its registry.
Registry& registry() {
  static Registry* reg = [] {
    auto* r = new Registry;
    for (int k : {0, 5, 6}) r->units[k] = make_standard(k);
    if (const char* f = std::getenv("QUORVANE_FAIL_WRITES")) r->failing = parse_failing(f);
    // At the end of a program that did not stop through Program_Stop the
    // files are still closed, and a file left incomplete is still named.
    std::atexit([] { Checked_Exit_Status(0); });
    return r;
  }();
  return *reg;
}

bool valid_unit(int unit) { return unit >= 0 && unit <= Max_Unit; }

// A name the system can be given: not empty, and no NUL that would cut it.
bool usable_name(const std::string& name) {
  return !name.empty() && name.find('\0') == std::string::npos;
}

// Whether unit `v` (nullptr: none) is connected to the file `st` describes.
bool holds_file(const Unit* v, const struct stat& st) {
  return v != nullptr && v->has_id && v->dev == st.st_dev && v->ino == st.st_ino;
}

// ---- System calls, retried when a signal interrupts them -------------------

long sys_read(Unit& u, std::int64_t off, char* buf, std::size_t n) {
  for (;;) {
    const ssize_t r = u.seekable ? ::pread(u.fd, buf, n, static_cast<off_t>(off)) : ::read(u.fd, buf, n);
    if (r >= 0) return static_cast<long>(r);
    if (errno != EINTR) return -1;
  }
}

bool sys_read_exact(Unit& u, std::int64_t off, char* buf, std::size_t n) {
  while (n > 0) {
    const long r = sys_read(u, off, buf, n);
    if (r <= 0) return false;
    buf += r;
    off += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

bool sys_write_all(Unit& u, std::int64_t off, const char* p, std::size_t n) {
  while (n > 0) {
    std::size_t k = n;
    if (u.fail_after >= 0) {
      // As on a full disk: what fits is written, then the write fails.
      if (off >= u.fail_after) {
        errno = ENOSPC;
        return false;
      }
      k = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(n), u.fail_after - off));
    }
    const ssize_t r = u.seekable ? ::pwrite(u.fd, p, k, static_cast<off_t>(off)) : ::write(u.fd, p, k);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      errno = EIO;
      return false;
    }
    p += r;
    off += r;
    n -= static_cast<std::size_t>(r);
  }
  return true;
}

std::int64_t file_size(const Unit& u) {
  struct stat st {};
  if (::fstat(u.fd, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

// ---- Buffering of file units ------------------------------------------------

// The unit remembers the first failure of a write: the file is incomplete.
void note_write_error(Unit& u, int err) {
  if (u.write_error == 0) u.write_error = err != 0 ? err : EIO;
}

// Writes out what is pending. The bytes are dropped on failure, so that one
// failing disk does not report the same loss on every later call; the unit
// remembers the loss for its close.
int flush_writes(Unit& u) {
  if (u.wbuf.empty()) return Io_Ok;
  const bool ok = sys_write_all(u, u.wbase, u.wbuf.data(), u.wbuf.size());
  if (!ok) note_write_error(u, errno);
  u.wbase += static_cast<std::int64_t>(u.wbuf.size());
  u.wbuf.clear();
  return ok ? Io_Ok : Io_Write_Failed;
}

int begin_read(Unit& u) {
  if (u.kind != Kind::File || !u.writing) return Io_Ok;
  u.writing = false;
  return flush_writes(u);
}

int begin_write(Unit& u) {
  if (u.kind != Kind::File || u.writing) return Io_Ok;
  u.rbuf.clear();
  u.at_end = false;
  if (u.seekable && u.opt.access == File_Access::Sequential) {
    const std::int64_t size = file_size(u);
    if (size < 0 || (u.pos < size && ::ftruncate(u.fd, static_cast<off_t>(u.pos)) != 0)) {
      note_write_error(u, errno);
      return Io_Write_Failed;
    }
  }
  u.wbase = u.pos;
  u.writing = true;
  return Io_Ok;
}

int put_bytes(Unit& u, const char* p, std::size_t n) {
  if (u.kind == Kind::Memory) {
    u.mem_out.append(p, n);
    return Io_Ok;
  }
  u.wbuf.append(p, n);
  u.pos += static_cast<std::int64_t>(n);
  return u.wbuf.size() >= buffer_size ? flush_writes(u) : Io_Ok;
}

// Bytes available at `pos` without another system read (reading one chunk
// when there are none): 0 at the end of the file, -1 on a read error.
long available(Unit& u) {
  if (u.kind == Kind::Memory) {
    return u.pos < static_cast<std::int64_t>(u.mem_in.size())
               ? static_cast<long>(static_cast<std::int64_t>(u.mem_in.size()) - u.pos)
               : 0;
  }
  const std::int64_t off = u.pos - u.rbase;
  if (off >= 0 && off < static_cast<std::int64_t>(u.rbuf.size())) {
    return static_cast<long>(static_cast<std::int64_t>(u.rbuf.size()) - off);
  }
  u.rbuf.resize(buffer_size);
  const long r = sys_read(u, u.pos, u.rbuf.data(), buffer_size);
  if (r < 0) {
    u.rbuf.clear();
    return -1;
  }
  u.rbuf.resize(static_cast<std::size_t>(r));
  u.rbase = u.pos;
  return r;
}

const char* cursor(const Unit& u) {
  if (u.kind == Kind::Memory) return u.mem_in.data() + u.pos;
  return u.rbuf.data() + (u.pos - u.rbase);
}

// Copies up to n bytes from `pos` on, advancing it: the count copied, or -1.
long take_bytes(Unit& u, char* dst, std::size_t n) {
  std::size_t got = 0;
  while (got < n) {
    const long a = available(u);
    if (a < 0) return -1;
    if (a == 0) break;
    const std::size_t k = std::min(n - got, static_cast<std::size_t>(a));
    std::memcpy(dst + got, cursor(u), k);
    u.pos += static_cast<std::int64_t>(k);
    got += k;
  }
  return static_cast<long>(got);
}

// Reading by the byte at an offset, for going back over records.
bool byte_at(Unit& u, std::int64_t off, char& c) {
  if (u.kind == Kind::Memory) {
    c = u.mem_in[static_cast<std::size_t>(off)];
    return true;
  }
  return sys_read_exact(u, off, &c, 1);
}

// Offset of the last "\n" before `end`: -1 when there is none, -2 on a read error.
std::int64_t previous_newline(Unit& u, std::int64_t end) {
  if (u.kind == Kind::Memory) {
    if (end <= 0) return -1;
    const std::size_t k = u.mem_in.rfind('\n', static_cast<std::size_t>(end - 1));
    return k == std::string::npos ? -1 : static_cast<std::int64_t>(k);
  }
  char buf[4096];
  while (end > 0) {
    const std::int64_t start = std::max<std::int64_t>(0, end - static_cast<std::int64_t>(sizeof buf));
    const std::size_t n = static_cast<std::size_t>(end - start);
    if (!sys_read_exact(u, start, buf, n)) return -2;
    for (std::size_t i = n; i > 0; --i) {
      if (buf[i - 1] == '\n') return start + static_cast<std::int64_t>(i - 1);
    }
    end = start;
  }
  return -1;
}

// A line ends in LF, CR LF or CR CR LF (a file passed twice through a
// converter of line ends): the carriage returns before the LF go.
void strip_cr(std::string& record) {
  while (!record.empty() && record.back() == '\r') record.pop_back();
}

// ---- Records ----------------------------------------------------------------

std::string decimal(std::int64_t n) { return std::to_string(n); }

// The name a refusal gives the unit's file.
std::string refusal_name(const Unit& u) {
  if (u.kind == Kind::Standard) return "(standard input)";
  if (u.kind == Kind::Memory) return "(memory unit)";
  return u.scratch ? std::string("(a scratch file)") : u.name;
}

std::string too_long_text(std::string_view name, std::int64_t line, std::size_t limit) {
  return std::string(name) + ": line " + decimal(line) + " is longer than " + decimal(static_cast<std::int64_t>(limit)) +
         " characters";
}
std::string nul_text(std::string_view name, std::int64_t line) {
  return std::string(name) + " is not a text file: line " + decimal(line) + " holds a NUL byte";
}
std::string no_line_end_text(std::string_view name) {
  return std::string(name) + " is not a text file: no line end in its first " +
         decimal(static_cast<std::int64_t>(Text_Check_Bytes)) + " bytes";
}

void note_refusal(Registry& reg, Unit& u, std::string text) {
  if (std::find(reg.refusals.begin(), reg.refusals.end(), text) == reg.refusals.end()) reg.refusals.push_back(text);
  u.refusal = std::move(text);
}

std::size_t limit_of(const Unit& u) { return u.record_limit == 0 ? Text_Line_Limit : u.record_limit; }

// How a record read so far stands against the checks of a text file.
struct Record_Scan {
  std::size_t length = 0;  // bytes of the record met, "\r"s included
  bool too_long = false;   // longer than the limit: bytes no longer kept
  bool nul = false;
};

// Takes the k bytes at p (no "\n" among them) into the record as far as
// the limit allows; false when the record is refused as no text.
bool scan_bytes(Record_Scan& scan, std::string& record, const char* p, std::size_t k, std::size_t limit) {
  if (std::memchr(p, '\0', k) != nullptr) {
    scan.nul = true;
    return false;
  }
  scan.length += k;
  // Two bytes beyond the limit for a "\r\r" the end of the line drops.
  if (!scan.too_long && scan.length > limit + 2) {
    scan.too_long = true;
    record.clear();
    record.shrink_to_fit();
  }
  if (!scan.too_long) record.append(p, k);
  return true;
}

// The outcome of a record read whole (`ended`: its line end met, or the end
// of the file after some bytes) or refused.
int finish_record(Registry& reg, Unit& u, Record_Scan& scan, std::string& record, bool no_line_end) {
  const std::int64_t line = u.line + 1;
  if (scan.nul || no_line_end) {
    record.clear();
    u.at_end = true;  // nothing more is read of a file that is no text
    note_refusal(reg, u, scan.nul ? nul_text(refusal_name(u), line) : no_line_end_text(refusal_name(u)));
    return Io_Not_Text;
  }
  if (!record.empty() && record.front() == '\x1a') {  // a DOS file's end
    record.clear();
    u.at_end = true;
    return Io_End_Of_File;
  }
  u.line = line;
  strip_cr(record);
  if (line == 1 && record.starts_with("\xEF\xBB\xBF")) record.erase(0, 3);  // a UTF-8 byte order mark
  const std::size_t limit = limit_of(u);
  if (scan.too_long || record.size() > limit) {
    record.clear();
    record.shrink_to_fit();
    note_refusal(reg, u, too_long_text(refusal_name(u), line, limit));
    return Io_Record_Too_Long;
  }
  return Io_Ok;
}

int read_record_buffered(Registry& reg, Unit& u, std::string& record) {
  if (u.at_end) return Io_End_Of_File;
  const std::size_t limit = limit_of(u);
  // The first record of the file must end within its first Text_Check_Bytes.
  const bool first = u.pos == 0;
  Record_Scan scan;
  bool got = false;
  for (;;) {
    const long n = available(u);
    if (n < 0) return Io_Read_Failed;
    if (n == 0) break;
    const char* p = cursor(u);
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(n));
    const std::size_t k = nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - p)
                                        : static_cast<std::size_t>(n);
    const bool text = scan_bytes(scan, record, p, k, limit);
    u.pos += static_cast<std::int64_t>(k) + (nl != nullptr ? 1 : 0);
    const bool no_line_end = first && scan.length > Text_Check_Bytes;
    if (!text || nl != nullptr || no_line_end) return finish_record(reg, u, scan, record, no_line_end);
    got = true;
  }
  if (!got) {
    u.at_end = true;
    return Io_End_Of_File;
  }
  return finish_record(reg, u, scan, record, false);  // a last line without its terminator
}

int read_record_standard(Registry& reg, Unit& u, std::string& record) {
  const std::size_t limit = limit_of(u);
  Record_Scan scan;
  bool got = false;
  int c;
  while ((c = std::getc(u.stream)) != EOF) {
    if (c == '\n') return finish_record(reg, u, scan, record, false);
    const char ch = static_cast<char>(c);
    if (!scan_bytes(scan, record, &ch, 1, limit)) {
      // The rest of the line goes with it.
      while ((c = std::getc(u.stream)) != EOF && c != '\n') {
      }
      return finish_record(reg, u, scan, record, false);
    }
    got = true;
  }
  const bool failed = std::ferror(u.stream) != 0;
  std::clearerr(u.stream);  // a terminal can give more after an end of file
  if (failed) return Io_Read_Failed;
  if (!got) return Io_End_Of_File;
  return finish_record(reg, u, scan, record, false);
}

int backspace_formatted(Unit& u) {
  if (u.pos == 0) return Io_Ok;
  std::int64_t end = u.pos;
  char c = 0;
  if (!byte_at(u, end - 1, c)) return Io_Read_Failed;
  if (c == '\n') --end;
  const std::int64_t k = previous_newline(u, end);
  if (k == -2) return Io_Read_Failed;
  u.pos = k + 1;
  return Io_Ok;
}

std::int32_t get_marker(const char* p) {
  return Get_Int32_LE(reinterpret_cast<const unsigned char*>(p));
}

int backspace_unformatted(Unit& u) {
  if (u.pos == 0) return Io_Ok;
  if (u.pos < 8) return Io_Bad_Record_Marker;
  char m[4];
  if (!sys_read_exact(u, u.pos - 4, m, 4)) return Io_Bad_Record_Marker;
  const std::int64_t len = get_marker(m);
  const std::int64_t start = u.pos - 8 - len;
  if (len < 0 || start < 0) return Io_Bad_Record_Marker;
  if (!sys_read_exact(u, start, m, 4) || get_marker(m) != len) return Io_Bad_Record_Marker;
  u.pos = start;
  return Io_Ok;
}

int read_sequential_record(Unit& u, void* data, std::size_t n) {
  if (u.at_end) return Io_End_Of_File;
  char m[4];
  const long got = take_bytes(u, m, 4);
  if (got < 0) return Io_Read_Failed;
  if (got == 0) {
    u.at_end = true;
    return Io_End_Of_File;
  }
  if (got < 4) return Io_Bad_Record_Marker;
  const std::int32_t len = get_marker(m);
  // A negative length starts a record of 2 GiB or more, split into parts;
  // this layer never writes one.
  if (len < 0) return Io_Bad_Record_Marker;
  const auto ulen = static_cast<std::size_t>(len);
  if (u.seekable) {
    // Check the closing marker before touching `data`, so that a damaged
    // length (a text file read as binary) neither allocates nor overwrites.
    const std::int64_t body = u.pos;
    const std::int64_t size = file_size(u);
    if (size < 0) return Io_Read_Failed;
    if (body + len + 4 > size || !sys_read_exact(u, body + len, m, 4) || get_marker(m) != len) {
      return Io_Bad_Record_Marker;
    }
    u.pos = body + len + 4;
    if (n > ulen) return Io_Short_Record;
    if (n > 0 && !sys_read_exact(u, body, static_cast<char*>(data), n)) return Io_Read_Failed;
    return Io_Ok;
  }
  std::string rec(ulen, '\0');
  const long b = take_bytes(u, rec.data(), ulen);
  if (b < 0) return Io_Read_Failed;
  if (static_cast<std::size_t>(b) < ulen) return Io_Bad_Record_Marker;
  const long e = take_bytes(u, m, 4);
  if (e < 0) return Io_Read_Failed;
  if (e < 4 || get_marker(m) != len) return Io_Bad_Record_Marker;
  if (n > ulen) return Io_Short_Record;
  if (n > 0) std::memcpy(data, rec.data(), n);
  return Io_Ok;
}

int read_stream_bytes(Unit& u, void* data, std::size_t n) {
  const std::int64_t start = u.pos;
  if (u.seekable) {
    // Bytes the read buffer already holds need no look at the file's size:
    // a header read field by field costs one system call, not one a field.
    const std::int64_t in_buffer = start - u.rbase;
    if (u.kind == Kind::File && !u.writing && in_buffer >= 0 &&
        in_buffer + static_cast<std::int64_t>(n) <= static_cast<std::int64_t>(u.rbuf.size())) {
      if (n > 0) std::memcpy(data, u.rbuf.data() + in_buffer, n);
      u.pos = start + static_cast<std::int64_t>(n);
      return Io_Ok;
    }
    const std::int64_t size = file_size(u);
    if (size < 0) return Io_Read_Failed;
    if (start + static_cast<std::int64_t>(n) > size) return Io_End_Of_File;
    if (n >= buffer_size) {  // a map or a table: straight into the caller's array
      if (!sys_read_exact(u, start, static_cast<char*>(data), n)) return Io_Read_Failed;
      u.pos = start + static_cast<std::int64_t>(n);
      return Io_Ok;
    }
    const long got = take_bytes(u, static_cast<char*>(data), n);
    if (got < 0 || static_cast<std::size_t>(got) < n) {
      u.pos = start;
      return Io_Read_Failed;  // the file shrank under us
    }
    return Io_Ok;
  }
  std::string tmp(n, '\0');
  const long got = take_bytes(u, tmp.data(), n);
  if (got < 0) return Io_Read_Failed;
  if (static_cast<std::size_t>(got) < n) {
    if (u.kind == Kind::Memory) u.pos = start;
    return Io_End_Of_File;
  }
  if (n > 0) std::memcpy(data, tmp.data(), n);
  return Io_Ok;
}

// ---- Connections ------------------------------------------------------------

std::string directory_of(const std::string& path) {
  const std::size_t k = path.rfind('/');
  if (k == std::string::npos) return ".";
  return k == 0 ? "/" : path.substr(0, k);
}

std::string last_component(std::string_view path) {
  const std::size_t k = path.rfind('/');
  return std::string(k == std::string_view::npos ? path : path.substr(k + 1));
}

// Makes a rename in `dir` durable. File systems that cannot sync a
// directory say EINVAL: nothing more can be done there.
bool sync_directory(const std::string& dir) {
  const int d = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d < 0) return false;
  const bool ok = ::fsync(d) == 0 || errno == EINVAL;
  ::close(d);
  return ok;
}

// Puts the complete new text of a replacing unit in its file's place:
// synced, renamed over the file, the directory synced. False (errno set) on
// any failure, the temporary then removed.
bool commit_replacement(Unit& u) {
  bool ok = ::fsync(u.fd) == 0;
  int err = errno;
  if (::close(u.fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  u.fd = -1;
  if (ok && ::rename(u.temporary.c_str(), u.target.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(u.temporary.c_str());
    errno = err;
    return false;
  }
  if (!sync_directory(directory_of(u.target))) return false;  // in place, but not yet durable
  return true;
}

void record_failure(Registry& reg, const Unit& u) {
  const std::string name = u.scratch ? std::string("(a scratch file)") : u.name;
  const std::string entry = name + ": " + std::strerror(u.write_error);
  for (const std::string& f : reg.failures)
    if (f.compare(0, name.size() + 1, name + ":") == 0) return;
  reg.failures.push_back(entry);
}

// Flushes and disconnects; 0, 5 and 6 go back to their standard streams.
int close_locked(Registry& reg, int unit, bool delete_file) {
  std::unique_ptr<Unit>& slot = reg.units[unit];
  if (!slot) return Io_Ok;
  int status = Io_Ok;
  Unit& u = *slot;
  if (u.kind == Kind::File && u.replacing) {
    if (!delete_file) status = flush_writes(u);
    if (delete_file || u.write_error != 0) {
      ::close(u.fd);
      ::unlink(u.temporary.c_str());
      if (!delete_file) status = Io_Write_Failed;
    } else if (!commit_replacement(u)) {
      status = Io_Write_Failed;
    }
  } else if (u.kind == Kind::File) {
    status = flush_writes(u);
    if (::close(u.fd) != 0) {
      note_write_error(u, errno);
      status = Io_Write_Failed;
    }
    if (u.write_error != 0) status = Io_Write_Failed;
    if (delete_file && !u.scratch && !u.name.empty()) ::unlink(u.name.c_str());
    if (!delete_file && u.write_error != 0 && u.can_write) record_failure(reg, u);
  } else if (u.kind == Kind::Standard) {
    if (u.can_write && std::fflush(u.stream) != 0) status = Io_Write_Failed;
    return status;  // stays connected
  }
  slot.reset();
  if (unit == 0 || unit == 5 || unit == 6) slot = make_standard(unit);
  return status;
}

int flush_locked(Unit& u) {
  switch (u.kind) {
    case Kind::File: return flush_writes(u);
    case Kind::Standard: return u.can_write && std::fflush(u.stream) != 0 ? Io_Write_Failed : Io_Ok;
    case Kind::Memory: return Io_Ok;
  }
  return Io_Ok;
}

// The file a name stands for: the end of its chain of symbolic links (each
// relative link taken from its own directory). A name that is no link, or
// whose chain ends at a missing file, stands for that path.
std::string resolve_links(std::string path) {
  for (int hop = 0; hop < 40; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return path;
    link.resize(static_cast<std::size_t>(n));
    path = link[0] == '/' ? link : directory_of(path) + "/" + link;
  }
  return path;
}

// Removes "BASE.PID.XXXXXX.tmp" files beside `target` whose process is gone:
// what a killed run left of an earlier replacement.
void remove_stale_temporaries(const std::string& target) {
  const std::string dir = directory_of(target), base = last_component(target) + ".";
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* e = ::readdir(d)) {
    const std::string f = e->d_name;
    if (f.size() < base.size() + 13 || f.compare(0, base.size(), base) != 0) continue;
    if (f.compare(f.size() - 4, 4, ".tmp") != 0) continue;
    const std::string mid = f.substr(base.size(), f.size() - base.size() - 4);  // PID.XXXXXX
    const std::size_t dot = mid.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 10 || mid.size() - dot - 1 != 6) continue;
    if (mid.find_first_not_of("0123456789") != dot) continue;
    const long pid = std::strtol(mid.substr(0, dot).c_str(), nullptr, 10);
    if (pid <= 0 || pid == static_cast<long>(::getpid())) continue;
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
    ::unlink((dir + "/" + f).c_str());
  }
  ::closedir(d);
}

mode_t current_umask() {
  const mode_t m = ::umask(022);
  ::umask(m);
  return m;
}

// A unit whose text takes the place of `name` when it is closed complete.
int open_replacement(Registry& reg, int unit, const std::string& name, const Open_Options& o) {
  const std::string target = resolve_links(name);
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return Io_Open_Failed;  // a device or a folder is never replaced
    // Without write permission the file stays as it is (root too: the
    // permission bits say what its owner wants).
    if (::access(target.c_str(), W_OK) != 0 || (st.st_mode & 0222) == 0) return Io_Read_Only_File;
  }
  remove_stale_temporaries(target);
  std::string tmpl = target + "." + std::to_string(static_cast<long>(::getpid())) + ".XXXXXX.tmp";
  const int fd = ::mkostemps(tmpl.data(), 4, O_CLOEXEC);
  if (fd < 0) return Io_Open_Failed;
  // The permission bits of the file it replaces, or those of a new file.
  const mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~current_umask());
  if (::fchmod(fd, mode) != 0) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return Io_Open_Failed;
  }
  if (exists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid())) {
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
      // Only the group may be given away by an ordinary owner; keep the bits.
      (void)::fchown(fd, static_cast<uid_t>(-1), st.st_gid);
    }
  }
  auto u = std::make_unique<Unit>();
  u->kind = Kind::File;
  u->opt = o;
  u->fd = fd;
  u->seekable = true;
  u->name = name;
  u->replacing = true;
  u->target = target;
  u->temporary = tmpl;
  u->can_read = false;
  u->can_write = true;
  close_locked(reg, unit, false);
  reg.units[unit] = std::move(u);
  reg.top = std::max(reg.top, unit);
  return Io_Ok;
}

// The injected failure that applies to a file of this name, if any.
void apply_failing(const Registry& reg, Unit& u) {
  const std::string last = last_component(u.name);
  for (const Failing_Name& f : reg.failing)
    if (f.name == "*" || f.name == last) u.fail_after = f.after;
}

int open_locked(Registry& reg, int unit, std::string_view path, const Open_Options& o) {
  const bool scratch = o.status == File_Status::Scratch;
  const std::string name(scratch ? std::string_view{} : Trim_Right(path));
  if (!scratch && !usable_name(name)) return Io_Open_Failed;

  struct stat st {};
  const bool exists = !scratch && ::stat(name.c_str(), &st) == 0;
  const bool missing = !scratch && !exists && (errno == ENOENT || errno == ENOTDIR);
  if (exists) {
    if (S_ISDIR(st.st_mode)) return Io_Open_Failed;
    for (int k = 0; k <= reg.top; ++k) {
      if (!holds_file(reg.units[k].get(), st)) continue;
      if (k != unit) return Io_Already_Connected;
      // The same file again on the same unit: let go of it first, so that a
      // "replace" cannot cut the file under pending writes.
      close_locked(reg, unit, false);
    }
  }
  if (o.status == File_Status::Old && !exists) return missing ? Io_File_Not_Found : Io_Open_Failed;
  if (o.status == File_Status::New && exists) return Io_File_Exists;

  int flags = O_CLOEXEC;
  switch (o.action) {
    case File_Action::Read: flags |= O_RDONLY; break;
    case File_Action::Write: flags |= O_WRONLY; break;
    case File_Action::Read_Write: flags |= O_RDWR; break;
  }
  int fd = -1;
  if (scratch) {
    char tmpl[] = "/tmp/quorvane_scratch_XXXXXX";
    fd = ::mkostemp(tmpl, O_CLOEXEC);
    if (fd < 0) return Io_Open_Failed;
    ::unlink(tmpl);  // no name from now on: gone when closed, even after a crash
  } else {
    switch (o.status) {
      case File_Status::New: flags |= O_CREAT | O_EXCL; break;
      case File_Status::Unknown: flags |= O_CREAT; break;
      case File_Status::Replace:
        flags |= O_CREAT;
        if (o.action == File_Action::Read) {
          // O_TRUNC with read-only access is unspecified: cut the file apart.
          const int t = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
          if (t < 0) return Io_Open_Failed;
          ::close(t);
        } else {
          flags |= O_TRUNC;
        }
        break;
      default: break;
    }
    do {
      fd = ::open(name.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
      if (errno == ENOENT && o.status == File_Status::Old) return Io_File_Not_Found;
      if (errno == EEXIST) return Io_File_Exists;
      return Io_Open_Failed;
    }
  }
  struct stat fs {};
  if (::fstat(fd, &fs) != 0 || S_ISDIR(fs.st_mode)) {
    ::close(fd);
    return Io_Open_Failed;
  }

  auto u = std::make_unique<Unit>();
  u->kind = Kind::File;
  u->opt = o;
  u->fd = fd;
  u->seekable = S_ISREG(fs.st_mode);
  u->scratch = scratch;
  u->name = name;
  u->has_id = !scratch;
  u->dev = fs.st_dev;
  u->ino = fs.st_ino;
  u->can_read = scratch || o.action != File_Action::Write;
  u->can_write = scratch || o.action != File_Action::Read;
  if (o.position == File_Position::Append && u->seekable) {
    u->pos = static_cast<std::int64_t>(fs.st_size);
  }
  if (u->can_write && !scratch) apply_failing(reg, *u);
  close_locked(reg, unit, false);
  reg.units[unit] = std::move(u);
  reg.top = std::max(reg.top, unit);
  return Io_Ok;
}

void close_all_locked(Registry& reg) {
  for (int k = 0; k <= reg.top; ++k) {
    Unit* u = reg.units[k].get();
    if (u == nullptr) continue;
    if (u->kind != Kind::File && u->kind != Kind::Standard) continue;
    // A replacement still open here was not finished: the old file stays.
    close_locked(reg, k, u->kind == Kind::File && u->replacing);
  }
}

// Runs `body(reg)` under the registry's lock, turning an allocation failure
// into a status: nothing is thrown out of this layer.
template <class F>
int with_registry(F body) {
  try {
    Registry& reg = registry();
    std::lock_guard<std::mutex> g(reg.lock);
    return body(reg);
  } catch (...) {
    return Io_Out_Of_Memory;  // only allocation can throw here
  }
}

// Runs `body(u)` for a connected unit under the lock.
template <class F>
int with_unit(int unit, F body) {
  if (!valid_unit(unit)) return Io_Bad_Unit;
  return with_registry([&](Registry& reg) {
    Unit* u = reg.units[unit].get();
    if (u == nullptr) return Io_Not_Connected;
    return body(*u);
  });
}

}  // namespace

// ---- Public routines ----------------------------------------------------------

int Open_Unit(int unit, std::string_view path, const Open_Options& options) {
  if (!valid_unit(unit)) return Io_Bad_Unit;
  return with_registry([&](Registry& reg) { return open_locked(reg, unit, path, options); });
}

int Close_Unit(int unit, bool delete_file) {
  if (!valid_unit(unit)) return Io_Bad_Unit;
  return with_registry([&](Registry& reg) { return close_locked(reg, unit, delete_file); });
}

bool Unit_Is_Open(int unit) {
  return with_unit(unit, [](Unit&) { return Io_Ok; }) == Io_Ok;
}

std::string Unit_File_Name(int unit) {
  std::string name;
  with_unit(unit, [&](Unit& u) {
    if (u.kind == Kind::File) name = u.name;
    return Io_Ok;
  });
  return name;
}

int Unit_Of_File(std::string_view path) {
  try {
    const std::string name(Trim_Right(path));
    struct stat st {};
    if (!usable_name(name) || ::stat(name.c_str(), &st) != 0) return -1;
    Registry& reg = registry();
    std::lock_guard<std::mutex> g(reg.lock);
    for (int k = 0; k <= reg.top; ++k) {
      if (holds_file(reg.units[k].get(), st)) return k;
    }
    return -1;
  } catch (...) {
    return -1;
  }
}

bool File_Exists(std::string_view path) {
  try {
    const std::string name(Trim_Right(path));
    struct stat st {};
    return usable_name(name) && ::stat(name.c_str(), &st) == 0;
  } catch (...) {
    return false;
  }
}

int Read_Record(int unit, std::string& record) {
  record.clear();
  if (!valid_unit(unit)) return Io_Bad_Unit;
  return with_registry([&](Registry& reg) {
    Unit* slot = reg.units[unit].get();
    if (slot == nullptr) return Io_Not_Connected;
    Unit& u = *slot;
    if (!u.can_read) return Io_Action_Denied;
    if (u.kind == Kind::Standard) return read_record_standard(reg, u, record);
    if (u.kind == Kind::File && u.opt.form != File_Form::Formatted) return Io_Wrong_Access;
    const int s = begin_read(u);
    if (s != Io_Ok) return s;
    return read_record_buffered(reg, u, record);
  });
}

int Set_Record_Limit(int unit, std::size_t limit) {
  return with_unit(unit, [&](Unit& u) {
    u.record_limit = limit == 0 || limit > Text_Line_Limit ? Text_Line_Limit : limit;
    return Io_Ok;
  });
}

std::string Read_Refusal_Text(int unit) {
  std::string text;
  with_unit(unit, [&](Unit& u) {
    text = u.refusal;
    return Io_Ok;
  });
  return text;
}

std::vector<std::string> Read_Refusals() {
  std::vector<std::string> out;
  with_registry([&](Registry& reg) {
    out = reg.refusals;
    return Io_Ok;
  });
  return out;
}

void Clear_Read_Refusals() {
  with_registry([](Registry& reg) {
    reg.refusals.clear();
    return Io_Ok;
  });
}

std::string Check_Text_Bytes(std::string_view name, std::string_view bytes, std::size_t limit) {
  if (limit == 0 || limit > Text_Line_Limit) limit = Text_Line_Limit;
  std::string text;
  std::int64_t line = 0;
  for (std::size_t start = 0; start < bytes.size() && text.empty();) {
    ++line;
    // Only as far as the limit (and its "\r\r") allows, or the first
    // Text_Check_Bytes for the first line.
    const std::size_t look = std::min(bytes.size() - start, std::max(limit + 3, line == 1 ? Text_Check_Bytes + 1 : 0));
    const char* p = bytes.data() + start;
    const void* nl = std::memchr(p, '\n', look);
    std::size_t k = nl != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nl) - p) : look;
    if (std::memchr(p, '\0', k) != nullptr) {
      text = nul_text(name, line);
      break;
    }
    if (nl == nullptr && line == 1 && k > Text_Check_Bytes) {
      text = no_line_end_text(name);
      break;
    }
    if (nl == nullptr && look < bytes.size() - start) {
      text = too_long_text(name, line, limit);
      break;
    }
    std::size_t kept = k;
    while (kept > 0 && p[kept - 1] == '\r') --kept;
    if (kept > limit) {
      text = too_long_text(name, line, limit);
      break;
    }
    start += k + 1;
  }
  if (!text.empty())
    with_registry([&](Registry& reg) {
      if (std::find(reg.refusals.begin(), reg.refusals.end(), text) == reg.refusals.end()) reg.refusals.push_back(text);
      return Io_Ok;
    });
  return text;
}

std::string Check_Text_File(std::string_view path, std::size_t limit) {
  if (limit == 0 || limit > Text_Line_Limit) limit = Text_Line_Limit;
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return {};
  }
  std::string text;
  std::int64_t line = 1;
  std::size_t length = 0;  // of the current line so far, its "\r"s included
  std::size_t returns = 0;  // the "\r"s that end it so far
  std::vector<char> buffer(1 << 16);
  auto too_long = [&] { return length - returns > limit; };
  while (text.empty()) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t i = 0; i < n && text.empty(); ++i) {
      const char c = buffer[static_cast<std::size_t>(i)];
      if (c == '\n') {
        if (too_long()) {
          text = too_long_text(name, line, limit);
          break;
        }
        ++line;
        length = returns = 0;
        continue;
      }
      if (c == '\0') {
        text = nul_text(name, line);
        break;
      }
      ++length;
      returns = c == '\r' ? returns + 1 : 0;
      // (A line too long is named at its end: a NUL byte in it comes first.)
      if (line == 1 && length > Text_Check_Bytes) text = no_line_end_text(name);
    }
  }
  if (text.empty() && too_long()) text = too_long_text(name, line, limit);
  ::close(fd);
  if (!text.empty())
    with_registry([&](Registry& reg) {
      if (std::find(reg.refusals.begin(), reg.refusals.end(), text) == reg.refusals.end()) reg.refusals.push_back(text);
      return Io_Ok;
    });
  return text;
}

int Write_Record(int unit, std::string_view record) {
  return with_unit(unit, [&](Unit& u) {
    if (!u.can_write) return Io_Action_Denied;
    if (u.kind == Kind::Standard) {
      const bool ok = std::fwrite(record.data(), 1, record.size(), u.stream) == record.size() &&
                      std::fputc('\n', u.stream) != EOF;
      if (u.stream == stderr) std::fflush(u.stream);
      return ok ? Io_Ok : Io_Write_Failed;
    }
    if (u.kind == Kind::File && u.opt.form != File_Form::Formatted) return Io_Wrong_Access;
    int s = begin_write(u);
    if (s == Io_Ok) s = put_bytes(u, record.data(), record.size());
    if (s == Io_Ok) s = put_bytes(u, "\n", 1);
    return s;
  });
}

int Rewind_Unit(int unit) {
  return with_unit(unit, [](Unit& u) {
    if (u.kind == Kind::Standard || (u.kind == Kind::File && !u.seekable)) return Io_Backspace_Failed;
    const int s = begin_read(u);
    u.pos = 0;
    u.at_end = false;
    u.line = 0;
    return s;
  });
}

int Backspace_Unit(int unit) {
  return with_unit(unit, [](Unit& u) {
    if (u.kind == Kind::Standard || (u.kind == Kind::File && !u.seekable)) return Io_Backspace_Failed;
    if (u.kind == Kind::File && u.opt.access == File_Access::Stream) return Io_Wrong_Access;
    const int s = begin_read(u);
    if (s != Io_Ok) return s;
    if (u.at_end) {
      u.at_end = false;
      return Io_Ok;
    }
    if (u.kind == Kind::File && u.opt.form == File_Form::Unformatted) return backspace_unformatted(u);
    const int b = backspace_formatted(u);
    if (b == Io_Ok && u.line > 0) --u.line;
    return b;
  });
}

int Flush_Unit(int unit) {
  return with_unit(unit, [](Unit& u) { return flush_locked(u); });
}

void Flush_All_Units() {
  with_registry([](Registry& reg) {
    for (auto& u : reg.units) {
      if (u) flush_locked(*u);
    }
    return Io_Ok;
  });
}

void Close_All_Units() {
  with_registry([](Registry& reg) {
    close_all_locked(reg);
    return Io_Ok;
  });
}

namespace {
int open_replacing(int unit, std::string_view path, bool stream) {
  if (!valid_unit(unit)) return Io_Bad_Unit;
  return with_registry([&](Registry& reg) {
    const std::string name(Trim_Right(path));
    if (!usable_name(name)) return Io_Open_Failed;
    Open_Options o;
    o.status = File_Status::Replace;
    o.action = File_Action::Write;
    if (stream) {
      o.form = File_Form::Unformatted;
      o.access = File_Access::Stream;
    }
    const int s = open_replacement(reg, unit, name, o);
    if (s == Io_Ok) apply_failing(reg, *reg.units[unit]);
    return s;
  });
}
}  // namespace

int Open_Replacing_Unit(int unit, std::string_view path) { return open_replacing(unit, path, false); }

int Open_Replacing_Stream_Unit(int unit, std::string_view path) { return open_replacing(unit, path, true); }

int Append_To_File(std::string_view path, std::string_view bytes) {
  const std::string name(Trim_Right(path));
  if (!usable_name(name)) return Io_Open_Failed;
  int fd = -1;
  do {
    fd = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return Io_Open_Failed;
  struct stat fs {};
  if (::fstat(fd, &fs) != 0 || !S_ISREG(fs.st_mode)) {
    ::close(fd);
    return Io_Open_Failed;
  }
  // The injected failures of a full disk count the bytes of the file.
  std::int64_t room = -1;
  with_registry([&](Registry& reg) {
    const std::string last = last_component(name);
    for (const Failing_Name& f : reg.failing)
      if (f.name == "*" || f.name == last) room = std::max<std::int64_t>(0, f.after - fs.st_size);
    return Io_Ok;
  });
  const std::size_t n =
      room < 0 ? bytes.size() : std::min(bytes.size(), static_cast<std::size_t>(room));
  // One write: the kernel places it at the end as one piece. Only a full disk
  // or a limit cuts it, and then what is left would land after another
  // process's entry: the entry is reported as cut.
  ssize_t r = 0;
  do {
    r = n == 0 ? 0 : ::write(fd, bytes.data(), n);
  } while (r < 0 && errno == EINTR);
  int err = r < 0 ? errno : (static_cast<std::size_t>(r) < bytes.size() ? ENOSPC : 0);
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0) return Io_Ok;
  with_registry([&](Registry& reg) {
    Unit u;
    u.name = name;
    u.write_error = err;
    record_failure(reg, u);
    return Io_Ok;
  });
  return Io_Write_Failed;
}

std::vector<std::string> Write_Failures() {
  std::vector<std::string> out;
  with_registry([&](Registry& reg) {
    out = reg.failures;
    return Io_Ok;
  });
  return out;
}

void Clear_Write_Failures() {
  with_registry([](Registry& reg) {
    reg.failures.clear();
    return Io_Ok;
  });
}

void Fail_Writes_Of(std::string_view items) {
  with_registry([&](Registry& reg) {
    reg.failing = parse_failing(items);
    return Io_Ok;
  });
}

int Write_Bytes(int unit, const void* data, std::size_t n) {
  return with_unit(unit, [&](Unit& u) {
    if (!u.can_write) return Io_Action_Denied;
    const char* p = static_cast<const char*>(data);
    if (u.kind == Kind::Standard) {
      return std::fwrite(p, 1, n, u.stream) == n ? Io_Ok : Io_Write_Failed;
    }
    if (u.kind == Kind::Memory) return put_bytes(u, p, n);
    if (u.opt.form != File_Form::Unformatted) return Io_Wrong_Access;
    const bool framed = u.opt.access == File_Access::Sequential;
    if (framed && n > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      return Io_Write_Failed;
    }
    int s = begin_write(u);
    std::string marker;
    if (framed) Put_Int32_LE(marker, static_cast<std::int32_t>(n));
    if (s == Io_Ok && framed) s = put_bytes(u, marker.data(), 4);
    if (s == Io_Ok) s = put_bytes(u, p, n);
    if (s == Io_Ok && framed) s = put_bytes(u, marker.data(), 4);
    return s;
  });
}

int Read_Bytes(int unit, void* data, std::size_t n) {
  return with_unit(unit, [&](Unit& u) {
    if (!u.can_read) return Io_Action_Denied;
    if (u.kind == Kind::Standard) {
      std::string tmp(n, '\0');
      const std::size_t got = std::fread(tmp.data(), 1, n, u.stream);
      const bool failed = std::ferror(u.stream) != 0;
      std::clearerr(u.stream);
      if (failed) return Io_Read_Failed;
      if (got < n) return Io_End_Of_File;
      if (n > 0) std::memcpy(data, tmp.data(), n);
      return Io_Ok;
    }
    if (u.kind == Kind::Memory) return read_stream_bytes(u, data, n);
    if (u.opt.form != File_Form::Unformatted) return Io_Wrong_Access;
    const int s = begin_read(u);
    if (s != Io_Ok) return s;
    if (u.opt.access == File_Access::Sequential) return read_sequential_record(u, data, n);
    return read_stream_bytes(u, data, n);
  });
}

int Connect_Unit_To_Memory(int unit, std::string_view input) {
  if (!valid_unit(unit)) return Io_Bad_Unit;
  return with_registry([&](Registry& reg) {
    auto u = std::make_unique<Unit>();
    u->kind = Kind::Memory;
    u->mem_in.assign(input);
    close_locked(reg, unit, false);
    reg.units[unit] = std::move(u);
    reg.top = std::max(reg.top, unit);
    return Io_Ok;
  });
}

std::string Memory_Unit_Output(int unit) {
  std::string out;
  with_unit(unit, [&](Unit& u) {
    if (u.kind == Kind::Memory) out = u.mem_out;
    return Io_Ok;
  });
  return out;
}

void Reset_All_Units() {
  with_registry([](Registry& reg) {
    // close_locked puts 0, 5 and 6 back on the standard streams.
    for (int k = 0; k <= reg.top; ++k) close_locked(reg, k, false);
    // A fresh start: what failed before is forgotten.
    reg.failures.clear();
    return Io_Ok;
  });
}

// ---- Little-endian packing ----------------------------------------------------

void Put_Int32_LE(std::string& buf, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  for (int k = 0; k < 4; ++k) buf.push_back(static_cast<char>((u >> (8 * k)) & 0xffu));
}

void Put_Float32_LE(std::string& buf, float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, 4);
  Put_Int32_LE(buf, static_cast<std::int32_t>(u));
}

void Put_Float64_LE(std::string& buf, double v) {
  std::uint64_t u;
  std::memcpy(&u, &v, 8);
  for (int k = 0; k < 8; ++k) buf.push_back(static_cast<char>((u >> (8 * k)) & 0xffu));
}

std::int32_t Get_Int32_LE(const unsigned char* p) {
  const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                          static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  return static_cast<std::int32_t>(u);
}

float Get_Float32_LE(const unsigned char* p) {
  const auto u = static_cast<std::uint32_t>(Get_Int32_LE(p));
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

double Get_Float64_LE(const unsigned char* p) {
  std::uint64_t u = 0;
  for (int k = 7; k >= 0; --k) u = u << 8 | p[k];
  double v;
  std::memcpy(&v, &u, 8);
  return v;
}

}  // namespace runtime
