#include "platform/runtime/units.h"

#include <fcntl.h>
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

#include "platform/runtime/fixed_text.h"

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

  // Kind::Memory
  std::string mem_in;
  std::string mem_out;
};

struct Registry {
  std::mutex lock;
  std::unique_ptr<Unit> units[Max_Unit + 1];
  // No unit above this one has ever been connected: the scans over the
  // connections (every open looks for the file on another unit) stop here
  // instead of walking all 10000 slots.
  int top = 6;
};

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
    std::atexit([] { Close_All_Units(); });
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
    const ssize_t r = u.seekable ? ::pwrite(u.fd, p, n, static_cast<off_t>(off)) : ::write(u.fd, p, n);
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) return false;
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

// Writes out what is pending. The bytes are dropped on failure, so that one
// failing disk does not report the same loss on every later call.
int flush_writes(Unit& u) {
  if (u.wbuf.empty()) return Io_Ok;
  const bool ok = sys_write_all(u, u.wbase, u.wbuf.data(), u.wbuf.size());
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
    if (size < 0) return Io_Write_Failed;
    if (u.pos < size && ::ftruncate(u.fd, static_cast<off_t>(u.pos)) != 0) return Io_Write_Failed;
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

void strip_cr(std::string& record) {
  if (!record.empty() && record.back() == '\r') record.pop_back();
}

// ---- Records ----------------------------------------------------------------

int read_record_buffered(Unit& u, std::string& record) {
  if (u.at_end) return Io_End_Of_File;
  bool got = false;
  for (;;) {
    const long n = available(u);
    if (n < 0) return Io_Read_Failed;
    if (n == 0) break;
    const char* p = cursor(u);
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(n));
    if (nl != nullptr) {
      const std::size_t k = static_cast<std::size_t>(static_cast<const char*>(nl) - p);
      record.append(p, k);
      u.pos += static_cast<std::int64_t>(k) + 1;
      strip_cr(record);
      return Io_Ok;
    }
    record.append(p, static_cast<std::size_t>(n));
    u.pos += n;
    got = true;
  }
  if (!got) {
    u.at_end = true;
    return Io_End_Of_File;
  }
  strip_cr(record);  // a last line without its terminator
  return Io_Ok;
}

int read_record_standard(Unit& u, std::string& record) {
  bool got = false;
  int c;
  while ((c = std::getc(u.stream)) != EOF) {
    if (c == '\n') {
      strip_cr(record);
      return Io_Ok;
    }
    record.push_back(static_cast<char>(c));
    got = true;
  }
  const bool failed = std::ferror(u.stream) != 0;
  std::clearerr(u.stream);  // a terminal can give more after an end of file
  if (failed) return Io_Read_Failed;
  if (!got) return Io_End_Of_File;
  strip_cr(record);
  return Io_Ok;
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

// Flushes and disconnects; 0, 5 and 6 go back to their standard streams.
int close_locked(Registry& reg, int unit, bool delete_file) {
  std::unique_ptr<Unit>& slot = reg.units[unit];
  if (!slot) return Io_Ok;
  int status = Io_Ok;
  Unit& u = *slot;
  if (u.kind == Kind::File) {
    status = flush_writes(u);
    if (::close(u.fd) != 0 && status == Io_Ok) status = Io_Write_Failed;
    if (delete_file && !u.scratch && !u.name.empty()) ::unlink(u.name.c_str());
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
  close_locked(reg, unit, false);
  reg.units[unit] = std::move(u);
  reg.top = std::max(reg.top, unit);
  return Io_Ok;
}

void close_all_locked(Registry& reg) {
  for (int k = 0; k <= reg.top; ++k) {
    Unit* u = reg.units[k].get();
    if (u == nullptr) continue;
    if (u->kind == Kind::File || u->kind == Kind::Standard) close_locked(reg, k, false);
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
  return with_unit(unit, [&](Unit& u) {
    record.clear();
    if (!u.can_read) return Io_Action_Denied;
    if (u.kind == Kind::Standard) return read_record_standard(u, record);
    if (u.kind == Kind::File && u.opt.form != File_Form::Formatted) return Io_Wrong_Access;
    const int s = begin_read(u);
    if (s != Io_Ok) return s;
    return read_record_buffered(u, record);
  });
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
    return backspace_formatted(u);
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
