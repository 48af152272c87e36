/*
 * Gives readers counted lines and a bound on announced point counts, and gives writers a point
 * range, its checks and a file that takes its final name only when complete. The range from
 * Select_Point_Range goes to Check_Pattern_To_Write, whose size checks the later loops over points
 * and mask depend on. Pattern_File_Writer is used in the order open, out, finish; otherwise
 * abandon drops the file.
 */
#include "library/diffraction_patterns/pattern_io.h"

#include <filesystem>
#include <system_error>

#include "library/text/text_basics.h"
#include "platform/os/files.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

int Unit_Lines::next(std::string& s) {
  const int status = runtime::Read_Record(unit, s);
  if (status != runtime::Io_Ok) return status;
  ++line;
  if (s.size() > static_cast<std::size_t>(width)) s.resize(static_cast<std::size_t>(width));
  return status;
}

// The returned function holds a pointer to this object, which must stay in place while the source
// is used. It shares its count with next.
runtime::Record_Source Unit_Lines::source() {
  return [this](std::string& record) {
    const int status = runtime::Read_Record(unit, record);
    if (status == runtime::Io_Ok) ++line;
    return status;
  };
}

std::int64_t Max_Points_In_File(int unit, int lines_taken) {
  std::int64_t bytes = -1;
  const std::string name = runtime::Unit_File_Name(unit);
  if (!name.empty()) {
    std::error_code ec;
    const std::filesystem::path path(name);
    if (std::filesystem::is_regular_file(path, ec)) {
      const auto size = std::filesystem::file_size(path, ec);
      if (!ec) bytes = static_cast<std::int64_t>(size);
    }
  }
  if (bytes < 0) {
    // Count the records, then come back to where the reader was.
    if (runtime::Rewind_Unit(unit) != runtime::Io_Ok) return 0;
    bytes = 0;
    std::string record;
    while (runtime::Read_Record(unit, record) == runtime::Io_Ok)
      bytes += static_cast<std::int64_t>(record.size()) + 1;
    if (runtime::Rewind_Unit(unit) != runtime::Io_Ok) return 0;
    // lines_taken must equal the records already read, or the caller would resume at another line.
    for (int i = 0; i < lines_taken; ++i)
      if (runtime::Read_Record(unit, record) != runtime::Io_Ok) return 0;
  }
  // The extra one covers a last point without a separator: "1 2 3" has 5 bytes and gives 5/2 + 1 =
  // 3.
  return bytes / 2 + 1;
}

// With x = 10, 20, 30, 40 the limits 15 and 35 give 2 and 3. The limits 22 and 28 give i1 = 3 and
// i2 = 2, an empty range that Check_Pattern_To_Write refuses.
void Select_Point_Range(const Diffraction_Pattern_Type& p, std::optional<float> xmin, std::optional<float> xmax,
                        int& i1, int& i2) {
  const int n = std::min<int>(p.npts, static_cast<int>(p.x.size()));
  i1 = 1;
  if (xmin && p.npts >= 1) {
    for (int i = 1; i <= n; ++i)
      if (p.x[static_cast<std::size_t>(i - 1)] >= *xmin) {
        i1 = i;
        break;
      }
  }
  i2 = p.npts;
  if (xmax) {
    for (int i = n; i >= 1; --i)
      if (p.x[static_cast<std::size_t>(i - 1)] <= *xmax) {
        i2 = i;
        break;
      }
  }
}

bool Check_Pattern_To_Write(const Diffraction_Pattern_Type& p, const std::optional<lib::Vector_View<const bool>>& mask,
                            int i1, int i2, bool needs_sigma, std::string_view file) {
  const std::string name(runtime::Trim_Right(file));
  // A negative npts counts as 0, passes the size tests and is refused by the last one.
  const auto n = static_cast<std::size_t>(std::max(p.npts, 0));
  if (p.x.size() < n || p.y.size() < n || (needs_sigma && p.sigma.size() < n)) {
    Set_Pattern_Error(" The pattern has no x, y" + std::string(needs_sigma ? " or sigma" : "") + " for its " +
                      std::to_string(p.npts) + " points: " + name);
    return false;
  }
  if (mask && mask->size() < p.npts) {
    Set_Pattern_Error(" The excluded-points mask has " + std::to_string(mask->size()) + " flags for the " +
                      std::to_string(p.npts) + " points of the pattern: " + name);
    return false;
  }
  if (p.npts < 1 || i2 < i1) {
    Set_Pattern_Error(" No point of the pattern lies in the range to write: " + name);
    return false;
  }
  return true;
}

void Replace_Excluded_Points(Diffraction_Pattern_Type& p, lib::Vector_View<const bool> mask, int i1, int i2) {
  lib::Vector_View<float> y = p.y;
  // Means use unflagged values only, which never change here, so a run of flagged points gets one
  // value: between y(2) = 10 and y(5) = 20, points 3 and 4 both become 15.
  for (int i = i1 + 1; i <= i2 - 1; ++i) {
    if (!mask(i)) continue;
    int left = 0, right = 0;
    for (int j = i - 1; j >= 1; --j)
      if (!mask(j)) {
        left = j;
        break;
      }
    for (int j = i + 1; j <= i2; ++j)
      if (!mask(j)) {
        right = j;
        break;
      }
    if (left > 0 && right > 0) y(i) = (y(left) + y(right)) / 2.0f;
  }
}

Pattern_File_Writer::~Pattern_File_Writer() { abandon(); }

bool Pattern_File_Writer::open(std::string_view target) {
  abandon();
  target_ = std::string(runtime::Trim_Right(target));
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::New;
  opt.action = runtime::File_Action::Write;
  // A name of our own beside the target: never one that exists already.
  int status = runtime::Io_Open_Failed;
  if (unit > 0 && !target_.empty()) {
    // The suffixes run .tmp, .tmp1 to .tmp99; only the refusal of an existing file moves on to the
    // next.
    for (int k = 0; k < 100; ++k) {
      temp_ = target_ + ".tmp" + (k ? std::to_string(k) : "");
      status = runtime::Open_Unit(unit, temp_, opt);
      if (status != runtime::Io_File_Exists) break;
    }
  }
  if (status != runtime::Io_Ok) {
    Set_Pattern_Error(" Error opening the file: " + target_ + " for writing!");
    return false;
  }
  out_ = runtime::Record_Writer{unit};
  open_ = true;
  return true;
}

bool Pattern_File_Writer::finish() {
  // No error is set here, so the message of a failed open stands.
  if (!open_) return false;
  // What is buffered goes out first, so that a failed write drops the
  // temporary file here and is reported below by the target's name.
  int status = out_.status;
  if (status == runtime::Io_Ok) status = runtime::Flush_Unit(out_.unit);
  // A failed write or flush drops the file in this call; a failed close is left to the deletion
  // below.
  const int closed = runtime::Close_Unit(out_.unit, status != runtime::Io_Ok);
  open_ = false;
  if (status == runtime::Io_Ok) status = closed;
  if (status != runtime::Io_Ok) os::delete_file(temp_);
  // The rename is tried only with a good status, so an incomplete file never replaces the target.
  if (status != runtime::Io_Ok || !os::replace_file_with(target_, temp_)) {
    Set_Pattern_Error(" Error writing the file: " + target_);
    return false;
  }
  return true;
}

// After finish the flag is false, so the destructor does nothing more.
void Pattern_File_Writer::abandon() {
  if (!open_) return;
  runtime::Close_Unit(out_.unit, true);
  open_ = false;
}

}  // namespace qv::diffraction_patterns
