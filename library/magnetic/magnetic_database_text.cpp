// Load_Magnetic_Database_Text: magnetic_data.txt through the list-directed
// reader, one value group per read, every value checked before it sizes
// anything.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "library/magnetic/database_store.h"
#include "library/magnetic/magnetic_database.h"
#include "library/text/text_basics.h"
#include "platform/os/environment.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::magnetic {

namespace {

using runtime::In_Item;

constexpr std::string_view File_Name = "magnetic_data.txt";

// ---- Where the file is --------------------------------------------------------

std::string program_directory() {
  if (!Magnetic_Database_Program_Directory.empty()) return Magnetic_Database_Program_Directory;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// The installation directory next to the program: the nearest of the
// program's directory and its ancestors A that has Docs/magnetic_data.txt
// (A itself: the build tree) or share/quorvane/Docs/magnetic_data.txt
// (A/share/quorvane: an installation with its programs in A/bin); "" when
// none has.
std::string data_directory_next_to_program() {
  const std::string start = program_directory();
  if (start.empty()) return {};
  for (std::filesystem::path d(start);; d = d.parent_path()) {
    if (runtime::File_Exists((d / "Docs" / File_Name).string())) return d.string();
    const std::filesystem::path installed = d / "share" / "quorvane";
    if (runtime::File_Exists((installed / "Docs" / File_Name).string())) return installed.string();
    if (d == d.parent_path() || d.empty()) return {};
  }
}

// The separator is "/"; a directory that ends in "/" or "\" gets none.
std::string database_path(std::string_view dir) {
  std::string path(dir);
  if (path.back() != '/' && path.back() != '\\') path += '/';
  return path + "Docs/" + std::string(File_Name);
}

// ---- The file, read as it is needed -------------------------------------------------
// Records are read from the unit on demand and kept from the start of the
// value group being read, so that a failing group can be read again to
// find its item; nothing after the last group is read.

class Text_File {
 public:
  explicit Text_File(int unit) : unit_(unit) {}

  // The next record, for the list-directed reader.
  int give(std::string& rec) {
    if (next_ == base_ + count() && !fetch()) return status_;
    const std::size_t i = next_ - base_;
    rec.assign(text_, starts_[i], starts_[i + 1] - starts_[i]);
    ++next_;
    return runtime::Io_Ok;
  }
  // The record numbered `line` (from 1, not before the value group begun
  // last); false past the end of the file.
  bool record(std::size_t line, std::string_view& r) {
    while (line > base_ + count())
      if (!fetch()) return false;
    const std::size_t i = line - 1 - base_;
    r = std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
    return true;
  }
  // Records handed out so far: the number of the last one.
  std::size_t next() const { return next_; }
  // Goes back or forth to just after record `line`; back only as far as
  // the value group begun last.
  void go_to(std::size_t line) { next_ = line; }
  // A value group begins after record `line`: what lies before it is no
  // longer needed.
  void begin_group(std::size_t line) {
    if (line - base_ < 4096) return;
    const std::size_t drop = line - base_;
    const std::size_t bytes = starts_[drop];
    text_.erase(0, bytes);
    starts_.erase(starts_.begin(), starts_.begin() + static_cast<std::ptrdiff_t>(drop));
    for (std::size_t& s : starts_) s -= bytes;
    base_ = line;
  }
 private:
  std::size_t count() const { return starts_.size() - 1; }
  bool fetch() {
    if (status_ != runtime::Io_Ok) return false;
    status_ = runtime::Read_Record(unit_, rec_);
    if (status_ != runtime::Io_Ok) return false;
    text_ += rec_;
    starts_.push_back(text_.size());
    return true;
  }

  int unit_;
  int status_ = runtime::Io_Ok;  // of the last read from the unit
  std::string rec_;
  std::string text_;                    // the records kept, one after the other
  std::vector<std::size_t> starts_{0};  // where each kept record begins, then the end
  std::size_t base_ = 0;                // records dropped before the kept ones
  std::size_t next_ = 0;
};

// ---- The values -----------------------------------------------------------------

class Text_Source final : public detail::Value_Source {
 public:
  Text_Source(Text_File& file, std::string path) : file_(file), path_(std::move(path)) {
    ints_.reserve(detail::Max_Values);
    for (int& v : buf_) ints_.emplace_back(v);
  }

  bool values(std::span<const detail::Field> fields, const detail::Where& w) override {
    items_.clear();
    for (const detail::Field& f : fields) {
      if (f.integer != nullptr)
        items_.emplace_back(*f.integer);
      else
        items_.emplace_back(runtime::Text_Ref(f.text, f.length));
    }
    return read(items_, w);
  }

  bool ints(std::size_t n, int* out, const detail::Where& w) override {
    start_ = file_.next();
    file_.begin_group(start_);
    last_ = std::span<const In_Item>(ints_).first(n);
    where_ = w;
    if (!plain_integers(n)) {
      std::fill_n(buf_, n, 0);  // what an empty value or a slash leaves
      if (!read(last_, w)) return false;
    }
    std::copy_n(buf_, n, out);
    return true;
  }

  bool refuse(std::size_t k, const std::string& what) override {
    file_.go_to(start_);
    runtime::List_Read(source_, last_.first(std::min(k + 1, last_.size())));
    report(k, what);
    return false;
  }

  bool checks_numbering() const override { return true; }

 private:
  // One value group through the list-directed reader. On failure the
  // failing item is found by reading ever longer prefixes of the group.
  bool read(std::span<const In_Item> items, const detail::Where& w) {
    start_ = file_.next();
    file_.begin_group(start_);
    last_ = items;
    where_ = w;
    const int st = runtime::List_Read(source_, items);
    if (st == runtime::Io_Ok) return true;
    std::size_t k = 0;
    for (; k < items.size(); ++k) {
      file_.go_to(start_);
      if (runtime::List_Read(source_, items.first(k + 1)) != runtime::Io_Ok) break;
    }
    std::string what;
    if (st == runtime::Io_End_Of_File)
      what = "the file ends";
    else if (st == runtime::Io_Bad_List_Item && k < items.size())
      what = items[k].kind == In_Item::Kind::Integer ? "not an integer" : "not a text";
    else
      what = "cannot be read (I/O status " + std::to_string(st) + ")";
    report(k, what);
    return false;
  }

  // The form the generator writes, integers and blanks, taken without the
  // list-directed reader: true when the records from the current one on
  // hold n optionally negative 32-bit integers separated by blanks (the rest
  // of the last record skipped, as the reader skips it). Anything else
  // (commas, r*v, slashes, quotes, a plus sign, a number out of range) gives
  // false with the position unchanged, and the reader takes the value group.
  bool plain_integers(std::size_t n) {
    std::size_t line = file_.next();
    if (n == 0) {
      std::string_view r;
      if (!file_.record(line + 1, r)) return false;
      file_.go_to(line + 1);
      return true;
    }
    std::size_t got = 0;
    while (got < n) {
      std::string_view r;
      if (!file_.record(++line, r)) return false;
      const char* p = r.data();
      const char* const end = p + r.size();
      while (p < end && got < n) {
        if (*p == ' ' || *p == '\t') {
          ++p;
          continue;
        }
        const bool negative = *p == '-';
        if (negative) ++p;
        const char* const digits = p;
        std::int64_t v = 0;
        while (p < end && *p >= '0' && *p <= '9' && p - digits <= 10) v = 10 * v + (*p++ - '0');
        if (p == digits || p - digits > 10 || v > INT32_MAX) return false;
        if (p < end && *p != ' ' && *p != '\t') return false;
        buf_[got++] = static_cast<int>(negative ? -v : v);
      }
    }
    file_.go_to(line);
    return true;
  }

  void report(std::size_t k, const std::string& what) {
    detail::set_database_error(path_ + ":" + std::to_string(file_.next()) + ": " + group_prefix() +
                               detail::item_name(where_, k) + ": " + what);
  }

  Text_File& file_;
  std::string path_;
  runtime::Record_Source source_ = [this](std::string& rec) { return file_.give(rec); };
  int buf_[detail::Max_Values] = {};
  std::vector<In_Item> ints_;   // one item per element of buf_
  std::vector<In_Item> items_;  // of a mixed value group
  std::size_t start_ = 0;       // first record of the value group read last
  std::span<const In_Item> last_;
  detail::Where where_;
};

}  // namespace

void Load_Magnetic_Database_Text() {
  Magnetic_Database_Error_State.flag = false;
  Magnetic_Database_Error_State.message.blank();

  int unit = -1;
  text::Get_Free_Unit(unit);

  std::string dir(runtime::Trim_Right(os::environment_text("QUORVANE")));
  if (dir.empty()) dir = data_directory_next_to_program();
  if (dir.empty()) {
    detail::set_database_error(
        " => The QUORVANE environment variable is not defined! \r\n"
        "    This is needed for localizing the data base: magnetic_data.txt\r\n"
        "    that should be within the %QUORVANE%/Docs directory");
    return;
  }
  const std::string path = database_path(dir);
  runtime::Open_Options in;
  in.status = runtime::File_Status::Old;
  in.action = runtime::File_Action::Read;
  if (unit < 0 || runtime::Open_Unit(unit, path, in) != runtime::Io_Ok) {
    detail::set_database_error("     Error opening the data base: " + path);
    return;
  }
  Allocate_Magnetic_Database();

  Text_File file(unit);
  Text_Source src(file, path);
  auto fresh = detail::new_database();
  const bool ok = detail::read_database(src, *fresh);
  runtime::Close_Unit(unit);
  if (ok) detail::database_slot() = std::move(fresh);
}

}  // namespace qv::magnetic
