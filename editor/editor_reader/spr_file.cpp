/*
 * Loads a profile intensity file into the shared Spr_Profile_Set and builds integer edit formats.
 * The entry routine settles the file name, opens the file on a free unit and passes both to
 * read_file through a Spr_Reader, which counts records so that errors can name a line. read_file
 * takes the two header lines, passes over two more, then reads each point with its contribution
 * records. Its failures store one error and close the unit, and may leave the set partly filled.
 */
#include "editor/editor_reader/spr_file.h"

#include <algorithm>
#include <string_view>

#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_reader/reader_io.h"
#include "library/text/findfmt.h"
#include "platform/os/files.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::editor_reader {

using namespace detail;

namespace {

// A free unit above those the editor keeps open.
int free_unit() {
  for (int u = 20; u < 100; ++u)
    if (!runtime::Unit_Is_Open(u)) return u;
  // The caller treats -1 like a file that cannot be opened.
  return -1;
}

struct Spr_Reader {
  int unit;
  std::string name;
  // Counts the records read so far. fail reports line + 1, which is right when the next record is
  // missing; when a record was read but its content is refused, the callers first step line back
  // by one.
  int line = 0;

  bool next(std::string& rec) {
    if (runtime::Read_Record(unit, rec) != runtime::Io_Ok) return false;
    ++line;
    return true;
  }
  bool fail(std::string_view what) {
    store_error({format_line("(a,a,a,i6,a,a)", {" Error reading the profile intensity file: ", name, " line",
                                                line + 1, ": ", what})});
    runtime::Close_Unit(unit);
    return false;
  }
};

std::string last_word(std::string_view s) {
  s = runtime::Trim_Right(s);
  const std::size_t k = s.find_last_of(" \t");
  return std::string(s.substr(k == std::string_view::npos ? 0 : k + 1).substr(0, 6));
}

bool read_file(Spr_Reader& r) {
  auto& set = Spr_Profile_Set;
  set = Spr_Profile_Set_Type{};
  std::string rec;
  if (!r.next(rec)) return r.fail("no title line");
  if (!r.next(rec)) return r.fail("no count line");
  if (!list_read(rec, {set.Npoi, set.Neff})) {
    --r.line;
    return r.fail("the counts Npoi and Neff do not read");
  }
  set.x_unit = last_word(rec);
  auto& num_ref = editor_model::Job_Controls.Num_Ref;
  // The value is written to the shared Job_Controls, so it also applies after this call.
  if (num_ref == 0) num_ref = set.Neff;
  const int declared = set.Npoi;
  if (!r.next(rec) || !r.next(rec)) return r.fail("the file ends before its points");
  const int max_reflx = editor_model::Run_Dimensions.MaxREFLX;
  double sum_sigma2 = 0;
  int kept = 0;
  for (int i = 1; i <= declared; ++i) {
    if (!r.next(rec)) return r.fail("the file ends before its last point");
    Spr_Point_Type pt;
    int idx = 0, ii = 0, nref1 = 0, nref2 = 0;
    // Items that do not read keep their values (0).
    list_read(rec, {idx, ii, nref1, nref2, pt.yobs, pt.sigma2, pt.ycal, pt.backg, pt.position});
    sum_sigma2 += pt.sigma2;
    // NRef1 3 and NRef2 10 give 8 contributions; NRef2 below NRef1 gives zero or less, stored as
    // 0. The limit is tested before the vector is sized from it.
    const long n = static_cast<long>(nref2) - nref1 + 1;
    if (n > max_reflx) {
      --r.line;
      store_error({format_line("(a,a,a,i6,a,i12,a)", {" Error reading the profile intensity file: ", r.name, " line",
                                                      r.line + 1, ":", static_cast<int>(std::min(n, 2147483647L)), " contributions, more than MaxREFLX"})});
      runtime::Close_Unit(r.unit);
      return false;
    }
    pt.n_contributions = static_cast<int>(std::max(n, 0L));
    // With MaxREFLX 100, reflections 3 to 10 become 91 to 98 from the end, so the higher number
    // NRef2 gives the first position.
    pt.first_from_end = std::max(max_reflx - nref2 + 1, 0);
    pt.last_from_end = std::max(max_reflx - nref1 + 1, 0);
    pt.jLPC_x_Omega.assign(static_cast<std::size_t>(pt.n_contributions), 0.0f);
    if (nref2 > num_ref) break;
    set.sum_yobs += pt.yobs;
    // A record holds up to 8 contributions: 19 of them take three records with 8, 8 and 3 values.
    for (int first = 0; first < pt.n_contributions; first += 8) {
      if (!r.next(rec)) return r.fail("the file ends inside the contributions of a point");
      const int m = std::min(8, pt.n_contributions - first);
      std::vector<runtime::In_Item> items;
      for (int k = 0; k < m; ++k) items.emplace_back(pt.jLPC_x_Omega[static_cast<std::size_t>(first + k)]);
      runtime::Edit_Format fmt;
      runtime::Parse_Edit_Format("(24X,8F12.4)", fmt);
      if (runtime::Read_Internal(rec, fmt, std::span<const runtime::In_Item>(items.data(), items.size())) !=
          runtime::Io_Ok) {
        --r.line;
        return r.fail("a contribution does not read");
      }
    }
    set.points.push_back(std::move(pt));
    kept = i;
  }
  // If 500 points are declared and point 301 passes Num_Ref, Npoi becomes 300, the number of
  // points stored.
  set.Npoi = declared < 1 ? declared : kept;
  set.mean_sigma2 = declared != 0 ? sum_sigma2 / declared : 0.0;
  runtime::Close_Unit(r.unit);
  return true;
}

}  // namespace

void Editor_Read_Spr_File(int p) {
  std::string name(editor_model::Pattern_Tables.Spr_File_Name(p).trimmed());
  // ".spr" unless the file's own name has an extension (a dot in a folder
  // above it does not count), as the refinement writes it.
  if (os::extension_dot(name) == std::string::npos) name += ".spr";
  const int unit = free_unit();
  runtime::Open_Options opt;
  opt.status = runtime::File_Status::Old;
  opt.action = runtime::File_Action::Read;
  if (unit < 0 || runtime::Open_Unit(unit, name, opt) != runtime::Io_Ok) {
    store_error({" Error reading the profile intensity file: " + name});
    return;
  }
  Spr_Reader r{unit, name};
  read_file(r);
}

std::string Editor_Format_Int_Suffix(int n, int* digits) {
  int d = 9;
  if (n >= 1 && n <= 99999999) {
    // 1234 is divided to 123, 12 and 1, three steps that raise d from 1 to 4.
    d = 1;
    for (int m = n; m >= 10; m /= 10) ++d;
  }
  if (digits) *digits = d;
  return "(a,i" + std::to_string(d) + ")";
}

}  // namespace qv::editor_reader
