/*
 * Turns a value and its deviation into text that fits a column, and sends finished lines to a unit
 * or to a named file. Both writers return false on failure and leave the reason in
 * Structure_Files_Error_State. write_unit_lines works on a unit the caller has opened and leaves
 * it open, while write_file_lines opens and closes its own.
 */
#include "library/structure_files/writer_support.h"

#include <cmath>

#include "library/structure_files/structure_files_error.h"
#include "library/text/precise_field.h"
#include "library/text/text_basics.h"
#include "library/text/value_sigma.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::structure_files::detail {

namespace {

constexpr int Default_Unit = 61;

std::string sigma_text(float value, float sigma) {
  runtime::Fixed_Text<30> t;
  text::Value_Sigma_Text(value, sigma, t.ref());
  return std::string(t.trimmed());
}

std::string status_text(int n) { return runtime::Format_Text("(i0)", {n}); }

}  // namespace

std::string value_text(float value, float sigma, int width) {
  std::string t = sigma_text(value, sigma);
  // A value without a deviation keeps every figure the field holds: the
  // eight columns of the plain text lose a beta along a long axis
  // (1.5234e-4 would be 0.00015).
  if (!(std::fabs(sigma) >= 1.0e-7f) || !std::isfinite(sigma)) t = text::Plain_Value_Text(t, value, width > 1 ? width - 1 : 14);
  if (width > 0) {
    // Each pass makes the deviation ten times larger, so fewer decimals are printed, until the
    // text fits in width - 1 and leaves a blank before the next column.
    float s = sigma;
    for (int k = 0; k < 12 && static_cast<int>(t.size()) > width - 1 && std::isfinite(s) && std::fabs(s) >= 1.0e-7f;
         ++k) {
      s *= 10.0f;
      t = sigma_text(value, s);
    }
    // If that is not enough the deviation is dropped, and then the value goes to a nine-column
    // exponent form.
    if (static_cast<int>(t.size()) > width - 1) t = sigma_text(value, 0.0f);
    if (static_cast<int>(t.size()) > width - 1) t = runtime::Format_Text("(es9.2)", {value});
    // Pads to the full width, and also cuts the text if it is still longer.
    t.resize(static_cast<std::size_t>(width), ' ');
  }
  return t;
}

bool write_unit_lines(std::string_view writer, int unit, const std::vector<std::string>& lines) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // Stops at the first failure; the lines before it have already been handed to the unit.
    const int st = runtime::Write_Record(unit, lines[k]);
    if (st != runtime::Io_Ok) {
      lib::Set_Error(Structure_Files_Error_State, std::string(writer) + ": unit " + status_text(unit) +
                                                      ": write failed at line " +
                                                      status_text(static_cast<int>(k) + 1) + " (I/O status " +
                                                      status_text(st) + ")");
      return false;
    }
  }
  return true;
}

bool write_file_lines(std::string_view writer, std::string_view file, const std::vector<std::string>& lines) {
  const std::string name(runtime::Trim_Right(file));
  auto failed = [&](std::string_view what, int st) {
    lib::Set_Error(Structure_Files_Error_State,
                   std::string(writer) + ": " + name + ": " + std::string(what) + " (I/O status " + status_text(st) + ")");
    return false;
  };
  int unit = runtime::Unit_Of_File(name);
  if (unit > 0) {
    // A file already connected is closed first and its unit is used again.
    runtime::Close_Unit(unit);
  } else if (!runtime::Unit_Is_Open(Default_Unit)) {
    unit = Default_Unit;
  } else {
    text::Get_Free_Unit(unit);
    if (unit < 0) return failed("no free unit", runtime::Io_Bad_Unit);
  }
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Unknown;
  opt.action = runtime::File_Action::Write;
  // Writing starts at the first record, not after old contents.
  opt.position = runtime::File_Position::Rewind;
  const int st = runtime::Open_Unit(unit, name, opt);
  if (st != runtime::Io_Ok) return failed("cannot be opened for writing", st);
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const int w = runtime::Write_Record(unit, lines[k]);
    if (w != runtime::Io_Ok) {
      // The unit is released before the report, which keeps the status of the failed write.
      runtime::Close_Unit(unit);
      return failed("write failed at line " + status_text(static_cast<int>(k) + 1), w);
    }
  }
  // Checked too, since buffered output may fail only on closing.
  const int c = runtime::Close_Unit(unit);
  if (c != runtime::Io_Ok) return failed("close failed", c);
  return true;
}

}  // namespace qv::structure_files::detail
