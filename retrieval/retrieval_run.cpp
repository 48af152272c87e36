/*
 * Turns ranges of numors into pattern or grid files, one command at a time. Numor_Retrieval_Main
 * joins the program's arguments into one text and runs it as a single command, or passes a
 * directives file to run_directives, which builds commands from its lines and runs them in turn.
 * For a command, run_command fills Options, read_numors loads the numors, and group_and_write
 * sorts them into groups and calls make_output_file for one group after another. These stages pass
 * their results through namespace variables, so their order is fixed. Wait_Enter_Finish closes the
 * pending files and turns the counts of files asked for and written into the exit status.
 */
#include "retrieval/retrieval_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "library/core/module_error_state.h"
#include "library/diffraction_patterns/counts_files.h"
#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "library/instruments/calibration_file.h"
#include "library/instruments/console_messages.h"
#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/numor_files.h"
#include "library/text/text_basics.h"
#include "platform/os/command_text.h"
#include "platform/os/files.h"
#include "platform/os/process.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/file_replace.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"
#include "retrieval/retrieval_files.h"
#include "retrieval/retrieval_integration.h"
#include "retrieval/retrieval_options.h"

namespace qv::retrieval {

namespace fs = std::filesystem;
using runtime::Format_Text;
namespace dp = diffraction_patterns;
namespace ins = instruments;

namespace {

// Unit numbers for the runtime's record calls. The log, information, buffer and directives units
// can be open at the same time, so their numbers must stay distinct.
constexpr int Console = 6;
constexpr int Log_Unit = 71;
constexpr int Info_Unit = 72;
constexpr int Buffer_Unit = 73;
constexpr int Directives_Unit = 75;

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return std::string(s.substr(b, e - b + 1));
}

// A text file on a unit, written under a temporary name beside its own and
// put in its place only when complete (a replacing unit). A file that could
// not be written whole is named by its own name on standard error and left
// as it was.
void name_failed_file(const std::string& name) {
  Name_Unwritten_File(name, "it could not be written whole, the file is left as it was");
}

struct Pending_File {
  int unit = 0;
  std::string name;
  bool open = false;

  bool start(int u, const std::string& file) {
    // Finishing first lets one object serve several files in a run: a file still open from an
    // earlier command is put in place before the unit is used again.
    finish();
    unit = u;
    name = file;
    open = runtime::Open_Replacing_Unit(unit, name) == runtime::Io_Ok;
    if (!open) {
      ins::Write_Error_And_Stop(" Error opening the file: " + name + " for writing!");
      Name_Unwritten_File(name, "it cannot be created");
    }
    return open;
  }
  void line(std::string_view text) const {
    // Text sent while no file is open is dropped without a message. Callers rely on this: log_line
    // may be called before the log exists, and make_output_file writes each name to Buffer_File
    // whether or not a buffer file was started.
    if (open) runtime::Write_Record(unit, text);
  }
  // True when the file is in place under its name.
  bool finish() {
    // False means either that nothing was open or that the file could not be completed, so
    // read_numors can count the information file as written directly from this result.
    if (!open) return false;
    // Cleared before the close, so that a second finish, such as the one in Wait_Enter_Finish,
    // does nothing instead of closing the unit twice.
    open = false;
    if (runtime::Close_Unit(unit) == runtime::Io_Ok) return true;
    name_failed_file(name);
    return false;
  }
};

Pending_File Log_File;
Pending_File Info_File;
Pending_File Buffer_File;

void console(std::string_view text) { runtime::Write_Record(Console, text); }
void log_line(std::string_view text) { Log_File.line(text); }
void both(std::string_view text) {
  console(text);
  log_line(text);
}
void error_line(std::string_view message) { Write_Retrieval_Error(message); }

// Stays true until a directives file has had one command run. It decides whether a failed read of
// that file is an error or simply the end of the work.
bool first_command = true;
double start_cpu = 0;
double command_cpu = 0;

// The output files the commands asked for and those written, over the
// whole process; the numors the current command asked for.
bool runs_started = false;
int files_asked = 0;
int files_written = 0;
int numors_requested = 0;

// ---- Reading --------------------------------------------------------------

// A private directory for one extraction, removed with its contents when
// the object goes.
struct Private_Directory {
  std::string path;
  // The object owns the directory, and a copy would delete it a second time and too early. That is
  // why extract_numor takes it by reference.
  ~Private_Directory() {
    if (!path.empty()) {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  }
};

std::string temp_base() {
  const char* t = std::getenv("TMPDIR");
  // A TMPDIR that is unset, empty or only blanks falls back to /tmp.
  std::string base = t != nullptr ? trim(t) : std::string();
  if (base.empty()) base = "/tmp";
  return base;
}

// Extracts the numor of `zname` into `dir`; the name of the extracted file,
// or "" after a message.
std::string extract_numor(const std::string& zname, const std::string& numor_text, Private_Directory& dir) {
  std::string pattern = temp_base() + "/pul_varo_XXXXXX";
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer that ends in a
  // null character; the std::string itself is kept for neither purpose.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    error_line(" Cannot make a private directory for extracting under " + temp_base());
    return {};
  }
  // Recorded before the archiver runs, so the caller's object removes the directory even when the
  // archiver cannot be started.
  dir.path = buf.data();
  std::vector<std::string> argv = os::split_command_text(Options.unpack_command);
  std::error_code ec;
  // The archiver runs with the private directory as its working directory, where a relative name
  // would no longer lead to the archive, so the name is made absolute first. If that fails, the
  // name is passed on as given.
  fs::path full = fs::absolute(zname, ec);
  argv.push_back(ec ? zname : full.lexically_normal().string());
  os::Run_Options ro;
  ro.flags = os::Run_Wait;
  ro.working_directory = dir.path;
  ro.discard_output = true;
  const os::Run_Result r = os::run(argv, ro);
  if (!r.started()) {
    error_line(" The archiver could not be started: " + (argv.size() > 1 ? argv[0] : std::string()));
    return {};
  }
  return dir.path + "/" + numor_text;
}

void open_info_file() {
  const std::string name = "info_data_" + trim(Options.instrument) + ".inf";
  Info_File.start(Info_Unit, name);
  log_line(" => Information file: " + name);
}

void info_both(std::string_view text) {
  Info_File.line(text);
  console(text);
}

// Cuts or pads to exactly 32 characters, so that the columns after the title and the header line
// up in the information table.
std::string first32(std::string_view s) {
  std::string t(s.substr(0, std::min<std::size_t>(32, s.size())));
  t.resize(32, ' ');
  return t;
}

void read_numors() {
  Retrieval_Options& o = Options;
  // The span from the lowest to the highest number in all blocks. It sizes the store and bounds
  // the loop below, and the gaps between blocks are filtered out there.
  int nmin = o.numor_first[0], nmax = o.numor_last[0];
  for (int k = 0; k < o.n_blocks; ++k) {
    nmin = std::min({nmin, o.numor_first[k], o.numor_last[k]});
    nmax = std::max({nmax, o.numor_first[k], o.numor_last[k]});
  }
  const std::string inst_up = text::Upper_Case(trim(o.instrument));
  if (o.info_only) {
    open_info_file();
    if (o.use_database) {
      Info_File.line(Format_Text("(4(A,I6.6),A)", {"  INFORMATION ABOUT NUMORS ", nmin, " TO ", nmax, " OF CYCLE",
                                                   o.cycle, " AND YEAR ", o.year, " FROM " + inst_up}));
      Info_File.line("  " + std::string(67, '='));
    } else {
      Info_File.line(Format_Text("(2(A,I6.6),A)", {"  INFORMATION ABOUT NUMORS ", nmin, " TO ", nmax, " FROM " + inst_up}));
      Info_File.line("  " + std::string(62, '='));
    }
    Info_File.line(" ");
    info_both(o.powder ? "   Numor             Title                          Header                  Time(sec.)  "
                         "Monitor    Tset    Treg  Tsample  Wavelength"
                       : "   Numor          Title                                  Header                 Hmin    "
                         "Kmin    Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength");
  }
  // The largest number of numors the loop below can accept: 100 to 110 in steps of 2 gives 10 / 2
  // + 1 = 6. The step must be at least 1, since it is the divisor here and advances the loop.
  const int slots = (nmax - nmin) / o.numor_step + 1;
  // Just one of the two stores is filled by a command. The other is cleared so that numors from an
  // earlier command in a directives file do not stay in it.
  if (o.powder) {
    SXTAL_Numors.clear();
    ins::Allocate_Powder_Numors(slots, 0, 0, 0, Powder_Numors);
  } else {
    Powder_Numors.clear();
    ins::Allocate_SXTAL_Numors(slots, 0, 0, 0, SXTAL_Numors);
  }
  if (ins::Numor_Error_State.flag) {
    if (o.info_only) Info_File.line(" => Message Error: " + std::string(ins::Numor_Error_State.message.trimmed()));
    error_line(ins::Numor_Error_State.message.trimmed());
    Info_File.finish();
    Wait_Enter_Finish(1);
  }
  // The next free slot as well as the count of numors accepted. It advances only after a good
  // read, so slots 0 to n - 1 hold good numors without gaps and a failed one is overwritten by the
  // next.
  int n = 0;
  numors_requested = 0;
  // The counter is wider than int, so adding the step past a last numor near the int limit cannot
  // overflow. Steps are counted from the lowest numor of all blocks, not afresh from the start of
  // each block.
  for (long long num = nmin; num <= nmax; num += o.numor_step) {
    // A numor lying in two overlapping blocks is still taken once, because the blocks only set
    // this flag.
    bool inside = false;
    for (int k = 0; k < o.n_blocks; ++k)
      if (o.numor_first[k] <= num && num <= o.numor_last[k]) inside = true;
    if (!inside) continue;
    // The multiples of the period are passed over and take no slot.
    if (o.skip_multiples && o.skip_period > 0 && num % o.skip_period == 0) continue;
    // Counted before the file is looked for, so a numor that is missing or unreadable still counts
    // as asked for and the exit status shows the shortfall.
    ++numors_requested;
    const std::string numor_text = Format_Text("(I6.6)", {static_cast<int>(num)});
    std::string file = o.data_dir + numor_text;
    // Lives for one pass of the loop: an extracted numor stays on disk until it has been read, and
    // its directory is gone before the next numor starts.
    Private_Directory scratch;
    // The plain file is preferred; the .Z archive is tried only when there is none.
    if (!runtime::File_Exists(file)) {
      const std::string zname = file + ".Z";
      if (!runtime::File_Exists(zname)) {
        error_line("The Numor " + file + " doesn't exist");
        continue;
      }
      file = extract_numor(zname, numor_text, scratch);
      if (file.empty()) {
        error_line("The Numor " + o.data_dir + numor_text + " doesn't exist");
        continue;
      }
    }
    bool failed;
    if (o.powder) {
      ins::Numor_Powder_Type& r = Powder_Numors[static_cast<std::size_t>(n)];
      ins::Read_Powder_Numor(file, inst_up, r, o.info_only);
      // Copied at once because the error state is shared by the numor routines and describes only
      // what was last reported there.
      failed = ins::Numor_Error_State.flag;
      if (o.info_only) {
        if (!failed)
          info_both(Format_Text("(I8,2(2X,A),F8.2,F12.1,3F8.2,F12.5)",
                                {r.numor, first32(r.title.view()), first32(r.header.view()), r.time, r.monitor,
                                 r.temperatures[0], r.temperatures[1], r.temperatures[2], r.wave}));
        else
          info_both(Format_Text("(I8,2(2X,A))", {r.numor, first32(r.title.view()), first32(r.header.view())}));
      }
    } else {
      ins::Numor_SXTAL_Type& r = SXTAL_Numors[static_cast<std::size_t>(n)];
      ins::Read_SXTAL_Numor(file, inst_up, r, o.info_only);
      failed = ins::Numor_Error_State.flag;
      if (o.info_only)
        info_both(Format_Text("(I8,2(2X,A),3(3F8.2,2X),F12.5)",
                              {r.numor, first32(r.title.view()), first32(r.header.view()), r.hkl_min[0], r.hkl_min[1],
                               r.hkl_min[2], r.hkl_max[0], r.hkl_max[1], r.hkl_max[2], r.temperatures[0],
                               r.temperatures[1], r.temperatures[2], r.wave}));
    }
    if (failed) {
      error_line(ins::Numor_Error_State.message.trimmed());
      continue;
    }
    ++n;
  }
  // From here on this count, not the size of the store, limits every index into the numors, since
  // slots past it may be unused or hold a failed read.
  Numors_Read = n;
  // An information command ends the whole program here, so it never reaches the grouping, and
  // commands after it in a directives file are not run.
  if (o.info_only) {
    ++files_asked;
    if (Info_File.finish()) ++files_written;
    console(" => The information about read Numors are in file: info_data_" + trim(o.instrument) + ".inf");
    Wait_Enter_Finish(0);
  }
}

// ---- Grouping -------------------------------------------------------------

int numor_number(int i) {
  // The index counts accepted numors from 0 and must be below Numors_Read; it is not the numor's
  // own number.
  return Options.powder ? Powder_Numors[static_cast<std::size_t>(i)].numor : SXTAL_Numors[static_cast<std::size_t>(i)].numor;
}
float sample_temperature(int i) {
  // Element 2 is the value listed under Tsample in the information table, after Tset and Treg.
  return Options.powder ? Powder_Numors[static_cast<std::size_t>(i)].temperatures[2]
                        : SXTAL_Numors[static_cast<std::size_t>(i)].temperatures[2];
}

// The temperature ranges: centres Tmin + 2k dT, a numor in range k when
// |T - centre| < dT, group numbers given to the non-empty ranges in order.
int group_by_temperature(int n) {
  // The floor of 0.01 keeps the division by 2 dT below away from zero and the ranges from becoming
  // vanishingly narrow.
  const float dT = std::max(Options.add_dT, 0.01f);
  float tmin = dp::Largest_Real, tmax = -dp::Largest_Real;
  for (int i = 0; i < n; ++i) {
    tmin = std::min(tmin, sample_temperature(i));
    tmax = std::max(tmax, sample_temperature(i));
  }
  log_line(" ");
  log_line(Format_Text("(A,F8.4,A)", {" => Adding numors by dT range: ", dT, " K"}));
  log_line(" ");
  // Each numor's range, found directly: only the ranges holding numors
  // matter, so no walk over empty ranges.
  std::vector<long long> range(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    const float t = sample_temperature(i);
    // A temperature that is not finite keeps range -1, which leaves its group at 0 and stops the
    // program further down.
    if (!std::isfinite(t)) continue;
    // With dT = 1 and Tmin = 10 the centres are 10, 12, 14. For T = 12.5, q is 1.25 and k0 is 1:
    // centre 14 is 1.5 away and fails, centre 12 is 0.5 away and gives k = 1. For T = 13.5, q is
    // 1.75 and centre 14 is accepted at the first try.
    const double q = (static_cast<double>(t) - tmin) / (2.0 * dT);
    // Written as a negation so that a NaN is passed over too. The upper bound keeps the conversion
    // to long long within range.
    if (!(q >= 0) || q > 1e15) continue;
    const long long k0 = static_cast<long long>(std::floor(q));
    // Only the centres on either side of T can be near enough. The test is strict, so a
    // temperature exactly halfway between two centres, such as 11 with centres 10 and 12, belongs
    // to no range.
    for (long long k = k0 + 1; k >= k0; --k) {
      const float m = tmin + static_cast<float>(2.0 * static_cast<double>(dT) * static_cast<double>(k));
      if (std::fabs(t - m) < dT && m + dT < tmax + 2 * dT) {
        range[static_cast<std::size_t>(i)] = k;
        break;
      }
    }
  }
  std::vector<long long> used;
  for (long long k : range)
    if (k >= 0) used.push_back(k);
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  for (int i = 0; i < n; ++i) {
    const long long k = range[static_cast<std::size_t>(i)];
    if (k < 0) continue;
    // Ranges are renumbered by their position in the sorted list, so groups run from 1 without
    // gaps: if only ranges 0, 3 and 7 hold numors, they become groups 1, 2 and 3, and no output
    // file is attempted for an empty range.
    numor_group[static_cast<std::size_t>(i)] =
        static_cast<int>(std::lower_bound(used.begin(), used.end(), k) - used.begin()) + 1;
    numor_temperature[static_cast<std::size_t>(i)] = sample_temperature(i);
  }
  for (int i = 0; i < n; ++i)
    log_line(Format_Text("(A,I6.6,A,I5,A,F8.3)", {"      Numor: ", numor_number(i), "  Interval: ",
                                                  numor_group[static_cast<std::size_t>(i)], " Temperature(K): ",
                                                  numor_temperature[static_cast<std::size_t>(i)]}));
  // Group 0 is the value group_and_write assigned beforehand, so it still marks a numor that no
  // range took. One such numor stops the program before any pattern of this command is written.
  bool missing = false;
  for (int i = 0; i < n; ++i)
    if (numor_group[static_cast<std::size_t>(i)] == 0) missing = true;
  if (missing) {
    error_line("Some Numors weren't selected to be added in a particular range");
    log_line(" ");
    log_line(" => WARNING! Some Numors weren't selected to be added in a particular range (check the following list!)");
    for (int i = 0; i < n; ++i)
      both(Format_Text("(A,I6.6,A,I5)", {"    Numor: ", numor_number(i), "  Interval: ",
                                         numor_group[static_cast<std::size_t>(i)]}));
    Wait_Enter_Finish(1);
  }
  return static_cast<int>(used.size());
}

std::string output_name_of(int j) {
  const Retrieval_Options& o = Options;
  const int n = Numors_Read;
  const std::string code = trim(o.code);
  std::string name;
  // Index of the first numor of group j, or -1 if the group is empty. Numors are stored in
  // ascending order, so the file is named after the lowest numor in its group.
  auto first_of = [&]() {
    for (int i = 0; i < n; ++i)
      if (numor_group[static_cast<std::size_t>(i)] == j) return i;
    return -1;
  };
  if (o.label_temperature) {
    const int i = first_of();
    if (i >= 0) {
      // For code "abc", numor 123456 and 12.5 K this gives "abc_123456_  12.5K"; the point then
      // becomes "p" and the blanks go, leaving "abc_123456_12p5K".
      name = Format_Text("(A,I6.6,A,F6.1,A)", {code + "_", numor_number(i), "_", sample_temperature(i), "K"});
      const auto dot = name.find('.');
      if (dot != std::string::npos) name[dot] = 'p';
      name = text::Remove_Blanks(name);
    }
  } else if (o.add_numors) {
    name = Format_Text("(A,I4.4)", {code + "_", j});
  } else {
    const int i = first_of();
    if (i >= 0) name = Format_Text("(A,I6.6)", {code + "_", numor_number(i)});
  }
  // The limit is applied before the detector suffix and the extension are added, so a long code
  // cannot cut those off.
  if (name.size() > 120) name.resize(120);
  name = trim(name);
  if (o.scan_detector > 0) name = Format_Text("(A,I3.3)", {name + "_Det_", o.scan_detector});
  // Formats 0 and 2 take .dat; format 1, or no format given, takes .xys. Any other given format
  // leaves the name without an extension, and make_output_file then refuses to write it.
  if (o.format_given && (o.output_format == 0 || o.output_format == 2))
    name += ".dat";
  else if (!o.format_given || o.output_format == 1)
    name += ".xys";
  return name;
}

// ---- One output file -------------------------------------------------------

void write_calibration_binary() {
  std::string bytes;
  // Two leading sizes and 128 x 128 values of four bytes each: 2 + 16384 = 16386 integers.
  bytes.reserve(4 * 16386);
  runtime::Put_Int32_LE(bytes, 128);
  runtime::Put_Int32_LE(bytes, 128);
  const ins::Detector_Calibration_Type& c = Retrieval_Calibration;
  // The loops below run over fixed limits of 128, so a calibration of another shape, or one whose
  // arrays do not match its counts, is turned away before any element is read.
  const bool full = c.n_cells == 128 && c.n_detectors == 128 && c.efficiency.size() == 16384 && c.active.size() == 16384;
  if (!full) {
    error_line(" The Y8R calibration holds " + std::to_string(c.n_cells) + " cells of " +
               std::to_string(c.n_detectors) + " detectors, not 128 x 128: calib_y8r.bin not written");
    return;
  }
  for (int t = 1; t <= 128; ++t)
    for (int cell = 1; cell <= 128; ++cell) {
      // Efficiencies are stored as whole thousandths, so 0.9876 becomes 988. An inactive cell and
      // an efficiency that is not finite both give 0, and the clamp keeps the rounded value within
      // 32 bits.
      long long v = 0;
      if (c.cell_active(cell, t)) {
        const double e = 1000.0 * static_cast<double>(c.cell_efficiency(cell, t));
        v = std::isfinite(e) ? std::llround(std::clamp(e, -2147483648.0, 2147483647.0)) : 0;
      }
      runtime::Put_Int32_LE(bytes, static_cast<std::int32_t>(v));
    }
  std::string why;
  if (!Write_Binary_File("calib_y8r.bin", bytes, why)) {
    error_line(" Error writing the file: calib_y8r.bin: " + why);
  }
}

// The pattern on every point of its step from its first point to its last:
// `full` holds it, with the points the pattern lacks at intensity 0 and
// flagged in `excluded` (which the points flagged before keep), so that a
// writer gives them the mean of their neighbours. The number of points
// added; 0 (nothing changed) when none lacks or the pattern has no step.
int fill_pattern_gaps(const dp::Diffraction_Pattern_Type& p, std::vector<bool>& excluded,
                      dp::Diffraction_Pattern_Type& full) {
  const int npts = std::min<int>(p.npts, static_cast<int>(p.x.size()));
  // Both tests are needed before the division by the step, and the negated comparison also turns
  // away a step that is NaN.
  if (npts < 2 || !(p.step > 0)) return 0;
  const double x0 = p.x.front(), step = p.step;
  const double span = (static_cast<double>(p.x[static_cast<std::size_t>(npts - 1)]) - x0) / step;
  // Limits the size of the filled pattern, so that a tiny step against a wide range cannot ask for
  // an enormous array; a NaN span fails the test as well.
  if (!(span < 1.0e7)) return 0;
  // For points at 10.0, 10.1 and 10.3 with step 0.1, the span is 3 steps and count is 4. Slots 0,
  // 1 and 3 receive the measured points, slot 2 stays flagged at 10.2, and the result is 1.
  const int count = static_cast<int>(std::llround(span)) + 1;
  if (count <= npts) return 0;
  full = p;
  dp::Allocate_Pattern_Arrays(full, count);
  if (dp::Pattern_Error_State.flag) return 0;
  // Every slot starts as missing; the copy loop below clears the flag of each slot that a measured
  // point fills, unless that point was itself excluded.
  std::vector<bool> flags(static_cast<std::size_t>(count), true);
  for (int k = 0; k < count; ++k) full.x[static_cast<std::size_t>(k)] = static_cast<float>(x0 + k * step);
  for (int i = 0; i < npts; ++i) {
    const long long k = std::llround((p.x[static_cast<std::size_t>(i)] - x0) / step);
    if (k < 0 || k >= count) return 0;  // not a point of the step
    const auto kk = static_cast<std::size_t>(k), ii = static_cast<std::size_t>(i);
    // The measured position replaces the computed one, so existing points keep their exact x and
    // only the added points take a value calculated from the step.
    full.x[kk] = p.x[ii];
    full.y[kk] = p.y[ii];
    full.sigma[kk] = p.sigma[ii];
    flags[kk] = i < static_cast<int>(excluded.size()) && excluded[ii];
  }
  full.constant_step = true;
  // The caller's flags are replaced only once every point has found its slot. On the early returns
  // they still match the original pattern, which the caller then writes instead of the filled one.
  excluded = flags;
  return count - npts;
}

// The calibration of a banana detector with the excluded cells (-cex, by
// their numbers in the numors' counts) made inactive: the one read, or
// efficiency 1 for every cell of the first numor. False when there is
// nothing to exclude from.
bool exclude_banana_cells(const ins::Detector_Calibration_Type* read, ins::Detector_Calibration_Type& cal) {
  if (read != nullptr) {
    cal = *read;
  } else {
    if (Numors_Read < 1) return false;
    const int cells = Powder_Numors[0].n_counts;
    if (cells < 1) return false;
    // Without a calibration file, the first numor's count of cells defines a plain one: one cell
    // per detector, every cell active and every angle 0.
    cal = ins::Detector_Calibration_Type{};
    cal.instrument = Powder_Numors[0].instrument.view();
    cal.n_detectors = cells;
    cal.n_cells = 1;
    cal.angles.assign(static_cast<std::size_t>(cells), 0.0f);
    cal.efficiency.assign(static_cast<std::size_t>(cells), 1.0f);
    cal.active.assign(static_cast<std::size_t>(cells), true);
  }
  const int nc = std::max(cal.n_cells, 1);
  for (int v = 1; v <= Max_Excluded_Cells; ++v) {
    if (!Options.excluded_cells[static_cast<std::size_t>(v - 1)]) continue;
    // Cell numbers run up one detector and down the next, while the arrays run upward for all.
    // With nc = 128, number 129 gives d = 2 and q = 1, which is turned round to c = 128 and index
    // 255; number 130 gives index 254. With one cell per detector, the index is simply v - 1.
    const int d = (v - 1) / nc + 1, q = (v - 1) % nc + 1;
    const int c = d % 2 == 1 ? q : nc + 1 - q;
    const std::size_t k = static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(nc) + static_cast<std::size_t>(c - 1);
    // Numbers beyond the calibration's detectors are ignored, so excluding a cell that this
    // detector lacks does no harm.
    if (d <= cal.n_detectors && k < cal.active.size()) cal.active[k] = false;
  }
  return true;
}

// The per-file step; false when the loop over output files ends.
bool make_output_file(int j, const std::string& output_name) {
  (void)j;
  Retrieval_Options& o = Options;
  const int n = Numors_Read;
  bool calibration_read = false;
  const std::string up = text::Upper_Case(trim(o.instrument)).substr(0, 6);
  const bool banana = up == "Y5R" || up == "Y83";
  if ((banana || up == "Y5K" || up == "Y8R" || up == "Y1K") && !trim(o.calib_file).empty()) {
    ins::Read_Calibration_File(o.calib_file, up, Retrieval_Calibration);
    if (ins::Numor_Error_State.flag) {
      // The command read the file once already; one that no longer reads
      // stops the program before an uncalibrated pattern takes the name.
      error_line(ins::Numor_Error_State.message.trimmed());
      both(" => No file written: " + output_name);
      Wait_Enter_Finish(1);
    } else {
      calibration_read = true;
      if (banana) {
        console(" => Calibration file: " + trim(o.calib_file));
        log_line(" ");
        log_line(" => Calibration file: " + trim(o.calib_file));
      }
    }
  }
  const bool normalise = o.norm_value > 0.01f;
  // A null pointer tells the steps below that no calibration applies.
  const ins::Detector_Calibration_Type* cal = calibration_read ? &Retrieval_Calibration : nullptr;
  // The excluded cells of a banana detector are its dead cells: the adder
  // leaves them out wherever the calibration places them.
  ins::Detector_Calibration_Type with_excluded;
  if (banana && o.n_excluded_cells > 0 && exclude_banana_cells(cal, with_excluded)) cal = &with_excluded;
  std::unique_ptr<bool[]> active(new bool[static_cast<std::size_t>(std::max(n, 1))]());
  for (int i = 0; i < n; ++i) active[static_cast<std::size_t>(i)] = numor_active[static_cast<std::size_t>(i)];
  const lib::Vector_View<const bool> active_view(active.get(), n);
  // A numor that failed in read_numors can leave the shared error flag set. Without this reset,
  // the test after the pattern is built would reject a good pattern because of it.
  ins::Reset_Numor_Error();
  if (banana) {
    std::optional<bool> angles, permute;
    if (calibration_read) {
      // The two options exclude each other, with the angles taking precedence, and neither is
      // passed on unless a calibration was read.
      if (o.banana_angles)
        angles = true;
      else if (o.banana_permute)
        permute = true;
    }
    Retrieval_Adder(Powder_Numors, n, active_view, Retrieval_Pattern,
                    normalise ? std::optional<float>(o.norm_signed) : std::nullopt, std::nullopt, cal, angles, permute);
  } else if (up == "Y5K" || up == "Y1K") {
    std::optional<int> det;
    if (up == "Y1K" && o.scan_detector > 0) det = o.scan_detector;
    // The sign of the value says monitor or time for these two as well: -tor
    // asks for a time, whichever the instrument.
    Retrieval_Adder(Powder_Numors, n, active_view, Retrieval_Pattern,
                    normalise ? std::optional<float>(o.norm_signed) : std::nullopt, det, cal, std::nullopt,
                    std::nullopt);
  } else if (up == "Y8R") {
    if (calibration_read) write_calibration_binary();
    Retrieval_Pattern = dp::Diffraction_Pattern_Type{};
    Integrate_Detector_Vertical(Powder_Numors, n, active_view, o.excluded_detectors, Retrieval_Pattern,
                                normalise ? std::optional<float>(o.norm_value) : std::nullopt, o.vertical_percent,
                                cal);
  } else if (up == "Y3K" || up == "Y74" || up == "Y47") {
    // This branch builds one grid file from all the numors read, whatever their groups, so each
    // way out returns false to end the loop over output files, or stops the program.
    console(" => Now we have to construct I(qh,qk,ql)");
    if (n < 1) {
      error_line(" No single-crystal numor was read: no grid file written");
      return false;
    }
    const ins::Numor_SXTAL_Type& first = SXTAL_Numors[0];
    // The matrix and the wavelength are chosen separately: a matrix file without a wavelength
    // still uses that of the first numor.
    const math3d::Matrix3<float> ub = o.ub_from_file ? o.ub_matrix : first.ub;
    const float wave = o.ub_from_file && o.ub_wavelength_given ? o.ub_wavelength : first.wave;
    ins::Update_Current_UB(wave, ub);
    if (ins::Numor_Error_State.flag) {
      error_line(ins::Numor_Error_State.message.trimmed());
      return false;
    }
    if (up == "Y74")
      ins::Set_SXTAL_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
    else
      ins::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
    Write_Z_HKL_File(SXTAL_Numors, n);
    if (Grid_Input_Ended) {
      console(" => End of input: no grid file written");
      log_line(" => End of input: no grid file written");
      // Status 4 is left unchanged by Wait_Enter_Finish, so a run cut off by the end of its input
      // can be told from one that merely wrote too few files.
      Wait_Enter_Finish(4);
    }
    if (ins::Numor_Error_State.flag)
      error_line(ins::Numor_Error_State.message.trimmed());
    else
      ++files_written;
    return false;
  } else {
    ins::Write_Arrow_Message("Not yet implemented");
    return false;
  }
  // A pattern that could not be built is not written under a result's name.
  if (ins::Numor_Error_State.flag) {
    // Returning true here, with nothing counted as written, lets the remaining groups still
    // produce their files while the shortfall shows in the exit status.
    error_line(ins::Numor_Error_State.message.trimmed());
    both(" => No file written: " + output_name);
    return true;
  }
  dp::Diffraction_Pattern_Type& p = Retrieval_Pattern;
  const int npts = std::min<int>(p.npts, static_cast<int>(p.x.size()));
  if (npts < 1) {
    error_line(" The pattern for " + output_name + " holds no points");
    both(" => No file written: " + output_name);
    return true;
  }
  both(" => Writing file: " + output_name);
  Buffer_File.line(output_name);
  float lo = dp::Largest_Real, hi = -dp::Largest_Real;
  for (int i = 0; i < npts; ++i) {
    // The shift is added before the limits are taken, so the range and the points written both lie
    // on the corrected scale.
    p.x[static_cast<std::size_t>(i)] += o.zero_shift;
    lo = std::min(lo, p.x[static_cast<std::size_t>(i)]);
    hi = std::max(hi, p.x[static_cast<std::size_t>(i)]);
  }
  p.xmin = lo;
  p.xmax = hi;
  // Limits the user did not give are set anew for each file, so one file's range is not carried
  // over to the next.
  if (!o.xmin_given) o.xmin = lo;
  if (!o.xmax_given) o.xmax = hi;
  // One flag per point: the excluded cells, none beyond them (a banana's
  // went to the adder).
  std::vector<bool> excluded(static_cast<std::size_t>(npts), false);
  if (!banana)
    for (int i = 0; i < npts && i < Max_Excluded_Cells; ++i)
      excluded[static_cast<std::size_t>(i)] = o.excluded_cells[static_cast<std::size_t>(i)];
  // A file of start, step and end holds every point of its range: the
  // points no cell counted take the mean of their neighbours there.
  dp::Diffraction_Pattern_Type full;
  dp::Diffraction_Pattern_Type* out = &p;
  // Format 1 keeps the points as they are, gaps included, because its filling is skipped here.
  if (o.output_format == 0 || o.output_format == 2) {
    const int filled = fill_pattern_gaps(p, excluded, full);
    if (filled > 0) {
      out = &full;
      both(" => " + std::to_string(filled) + " points that no cell counted take the mean of their neighbours in " +
           output_name);
    }
  }
  // std::vector<bool> packs its values into bits and cannot supply the array of bool that the view
  // needs, hence the copy. The extra element keeps the array from being empty.
  std::unique_ptr<bool[]> mask(new bool[excluded.size() + 1]());
  for (std::size_t i = 0; i < excluded.size(); ++i) mask[i] = excluded[i];
  const lib::Vector_View<const bool> mask_view(mask.get(), static_cast<int>(excluded.size()));
  bool written = true;
  switch (o.output_format) {
    case 0: dp::Write_Pattern_FreeFormat(output_name, *out, mask_view, o.xmin, o.xmax); break;
    case 1: dp::Write_Pattern_XYSigma(output_name, *out, mask_view, o.xmin, o.xmax); break;
    case 2: dp::Write_Pattern_Counts(output_name, *out, mask_view, o.xmin, o.xmax); break;
    default:
      written = false;
      error_line(" Output format " + std::to_string(o.output_format) + " is none of 0, 1 and 2: no file written for " +
                 output_name);
      break;
  }
  // The writers report failure through the shared pattern error state. Besides leaving the file
  // uncounted, a failure is recorded by name, which makes Wait_Enter_Finish end with status 1.
  if (written && dp::Pattern_Error_State.flag) {
    error_line(dp::Pattern_Error_State.message.trimmed());
    name_failed_file(output_name);
    written = false;
  }
  if (written) ++files_written;
  return true;
}

void group_and_write() {
  const Retrieval_Options& o = Options;
  const int n = Numors_Read;
  // Sized to the numors accepted by this command and reset each time, so no group from an earlier
  // command survives. Group 0 means not assigned.
  numor_group.assign(static_cast<std::size_t>(n), 0);
  numor_active.assign(static_cast<std::size_t>(n), false);
  numor_temperature.assign(static_cast<std::size_t>(n), 0.0f);
  log_line(Format_Text("(A,I6,A)", {" => Allocated arrays for: ", n, " numors"}));
  int files = 0;
  if (!o.add_numors) {
    for (int i = 0; i < n; ++i) numor_group[static_cast<std::size_t>(i)] = i + 1;
    files = n;
  } else if (o.add_block >= 1) {
    const int b = o.add_block;
    // Whole blocks only: 10 numors in blocks of 3 get groups 1,1,1,2,2,2,3,3,3,4, but files is 3,
    // so the numor in group 4 is listed as left out and never written.
    for (int i = 0; i < n; ++i) numor_group[static_cast<std::size_t>(i)] = 1 + i / b;
    files = n / b;
    log_line(Format_Text("(2(A,I6))", {" => Number of files to be created by adding: ", b, " numors at a time:", files}));
    if (n % b != 0) {
      const std::string head = " => Warning! The last " + std::to_string(n % b) +
                               " numors make an incomplete block and are written in no file:";
      both(head);
      for (int i = files * b; i < n; ++i) both(Format_Text("(A,I6.6)", {"    Numor: ", numor_number(i)}));
    }
  } else if (o.add_dT > 0) {
    files = group_by_temperature(n);
  } else {
    for (int i = 0; i < n; ++i) numor_group[static_cast<std::size_t>(i)] = 1;
    files = 1;
    log_line(" => All Numors have been added in a single file");
  }
  const double cpu = runtime::Cpu_Seconds() - command_cpu;
  console(Format_Text("(A,F8.2,A)", {" => CPU-time for copying-reading data: ", cpu, " seconds"}));
  log_line(" ");
  log_line(Format_Text("(A,F8.2,A)", {" => CPU-time for copying-reading data: ", cpu, " seconds"}));
  log_line(" ");
  // A list of the output names is kept only when a command makes more than five files.
  if (files > 5) {
    const std::string buf = trim(o.code) + ".buf";
    if (Buffer_File.start(Buffer_Unit, buf)) {
      log_line(" ");
      log_line(" => The buffer file: " + buf + "  has been created");
      log_line(" ");
    }
  }
  // What the command asks for: one file per numor of its range, one per
  // whole block of them, one per temperature range (at least one), one for
  // all; a single-crystal command one grid file.
  if (!o.powder)
    files_asked += 1;
  else if (!o.add_numors)
    files_asked += numors_requested;
  else if (o.add_block >= 1)
    files_asked += std::max(1, numors_requested / o.add_block);
  else
    files_asked += std::max(1, files);
  for (int j = 1; j <= files; ++j) {
    const std::string name = output_name_of(j);
    // Marks the numors of group j as active. All numors are handed over for each file, and these
    // flags are what limits a pattern to its own group.
    for (int i = 0; i < n; ++i) numor_active[static_cast<std::size_t>(i)] = numor_group[static_cast<std::size_t>(i)] == j;
    if (!make_output_file(j, name)) break;
  }
}

// ---- The main sequence ----------------------------------------------------

bool directives_mode = false;

void run_command(std::string command) {
  command = trim(command);
  log_line(" => Final command line: ");
  log_line("   " + command);
  command_cpu = runtime::Cpu_Seconds();
  Clear_Retrieval_Error();
  int error = 0;
  // Options must be filled before read_numors and group_and_write, which take their whole
  // instructions from it.
  Read_Retrieval_Options(command, error);
  if (error != 0) {
    // A refusal without a message of its own is named by its command.
    if (Last_Retrieval_Error().empty()) error_line("The command was refused: " + command);
    Write_Retrieval_Help();
    console(" => The input cmdline was: " + command);
    // Wait_Enter_Finish does not return, so nothing below runs with options that were refused.
    Wait_Enter_Finish(1);
  }
  // Set only once a command has been accepted, so a refused first command ends without a line
  // about files written.
  runs_started = true;
  read_numors();
  group_and_write();
}

[[noreturn]] void end_of_program() {
  Buffer_File.finish();
  const double cpu = runtime::Cpu_Seconds() - start_cpu;
  // The totals cover every command run, so one file missing from an early command still changes
  // the closing message.
  const bool all = files_written >= files_asked;
  console(" ");
  console(all ? " => Program Pul_Varo finished normally, look at the file: pul_varo.log for details"
              : " => Program Pul_Varo finished, but not every file asked for was written: look at the file: "
                "pul_varo.log for details");
  console(Format_Text("(A,F8.2,A)", {" => Total CPU-time: ", cpu, " seconds"}));
  log_line(" ");
  log_line(all ? " => Program Pul_Varo finished normally"
               : " => Program Pul_Varo finished, but not every file asked for was written");
  log_line(Format_Text("(A,F8.2,A)", {" => Total CPU-time: ", cpu, " seconds"}));
  Wait_Enter_Finish(0);
}

[[noreturn]] void run_directives(const std::string& file) {
  runtime::Open_Options oo;
  oo.status = runtime::File_Status::Old;
  oo.action = runtime::File_Action::Read;
  std::error_code ec;
  if (!fs::is_regular_file(file, ec) || runtime::Open_Unit(Directives_Unit, file, oo) != runtime::Io_Ok) {
    error_line(" Problems when try to open the file with instructions to run the program!");
    Wait_Enter_Finish(1);
  }
  int processed = 0;
  int line_number = 0;  // the file's own, for the messages
  // Collects the parts of a command that is continued over several lines, and is emptied after
  // each run.
  std::string command;
  std::string line;
  // A line's double quotes follow the rule of the command line's arguments:
  // an open or misplaced one would read the options after it into a value.
  auto check_quotes = [&](std::string_view part) {
    const std::string bad = Misplaced_Quote(part);
    if (bad.empty()) return;
    error_line(file + ": line " + std::to_string(line_number) + ": " + bad +
               " holds a double quote that does not enclose one whole value, which the options cannot carry: "
               "the command is not run");
    runtime::Close_Unit(Directives_Unit);
    Wait_Enter_Finish(1);
  };
  for (;;) {
    const int st = runtime::Read_Record(Directives_Unit, line);
    // Counts commands rather than lines: continued and comment lines are taken off again below, so
    // a command spread over three lines counts once. line_number keeps the true position.
    ++processed;
    if (st == runtime::Io_Ok) ++line_number;
    bool end = false;
    if (st != runtime::Io_Ok) {
      --processed;
      // Failing to read anything before the first command is an error; later, the same condition
      // is the normal end of the file.
      if (first_command) {
        error_line(" Problems reading the instructions to run the program!");
        runtime::Close_Unit(Directives_Unit);
        Wait_Enter_Finish(1);
      }
      command.clear();
      end = true;
    } else if (line.size() > static_cast<std::size_t>(Command_Length)) {
      error_line(file + ": line " + std::to_string(line_number) + ": " + std::to_string(line.size()) +
                 " characters; a line holds at most " + std::to_string(Command_Length));
      runtime::Close_Unit(Directives_Unit);
      Wait_Enter_Finish(1);
    } else {
      const std::string t = trim(line);
      if (!t.empty() && (t[0] == '!' || t[0] == '#')) {
        --processed;
        command.clear();
        end = true;
      } else if (t.find('&') != std::string::npos) {
        --processed;
        // Only the text before the "&" belongs to the command, so only that part is checked for
        // quotes; whatever follows it on the line is dropped.
        check_quotes(t.substr(0, t.find('&')));
        // The parts are joined by one blank: "-cod abc &" followed by "-nor 100000" becomes "-cod
        // abc -nor 100000".
        command = trim(trim(command) + " " + trim(t.substr(0, t.find('&'))));
        continue;
      } else {
        check_quotes(t);
        command = trim(trim(command) + " " + t);
      }
    }
    (void)end;
    // A command left empty ends the program normally. That happens at the end of the file, at a
    // line starting with "!" or "#", and at a blank line with no continued text before it.
    if (!trim(command).empty()) {
      run_command(command);
      command.clear();
      first_command = false;
      continue;
    }
    console(Format_Text("(A,I2)", {" => Number of processed lines: ", processed}));
    console(" => No more lines in " + trim(file) + " to process");
    runtime::Close_Unit(Directives_Unit);
    end_of_program();
  }
}

}  // namespace

std::string Process_Command_Text() {
  // The program's name is left out: arguments are counted from 1.
  std::string text;
  const int n = runtime::Command_Argument_Count();
  for (int i = 1; i <= n; ++i) {
    std::string a = runtime::Command_Argument(i);
    // A "-" after the first character would otherwise look like a new option: /data/y-83 is
    // enclosed in quotes, while -cod is not because its only "-" comes first. An argument that
    // already holds a quote is not enclosed again on account of its "-".
    const bool quote = a.find_first_of(" \t") != std::string::npos ||
                       (a.size() > 1 && a.find('-', 1) != std::string::npos && a.find('"') == std::string::npos);
    if (quote) a = "\"" + a + "\"";
    if (!text.empty()) text += ' ';
    text += a;
  }
  return text;
}

void Wait_Enter_Finish(int status) {
  // Taken before the status can change, so only a stop requested as an error passes the last error
  // text to Program_Stop, not a status raised to 1 because a file was left unwritten.
  const bool error_stop = status == 1;
  // Once a command has run, the last line says what was written, and a
  // normal end that wrote less than was asked ends with 2 (some) or 3 (none).
  if (runs_started) {
    // With 3 files asked for, 2 written gives status 2 and none written gives 3. Only a normal end
    // is changed here; 1 and 4 stay as the caller passed them.
    if (status == 0 && files_written < files_asked) status = files_written == 0 ? 3 : 2;
    // A file that could not be written whole ends the program with 1 (it is
    // named on standard error), before the counts of the files asked for.
    if ((status == 2 || status == 3) && Any_File_Unwritten()) status = 1;
    both(" => Files written: " + std::to_string(files_written) + " of " + std::to_string(files_asked));
  }
  console(" ");
  const std::string_view press = " => Press <enter> to finish ";
  runtime::Write_Bytes(Console, press.data(), press.size());
  runtime::Flush_Unit(Console);
  std::string answer;
  // The answer is not used; the read only holds the program until a line or the end of the input
  // arrives.
  runtime::Read_Record(5, answer);
  // The files are put in place only here, after the last lines have gone to the log. A failure in
  // one of these calls is the reason the unwritten files are checked again just below.
  Info_File.finish();
  Buffer_File.finish();
  Log_File.finish();
  if ((status == 0 || status == 2 || status == 3) && Any_File_Unwritten()) status = 1;
  // A stop on an error names it on standard error too.
  runtime::Program_Stop(status, error_stop ? Last_Retrieval_Error() : std::string());
}

void Numor_Retrieval_Main() {
  runs_started = false;
  Clear_Unwritten_Files();
  // Unlike numors_requested, which starts afresh with each command, these totals are reset only
  // here and add up over a whole directives file.
  files_asked = files_written = 0;
  Set_Unpack_Command();
  first_command = true;
  // The arguments are joined into one command text, in which double quotes
  // enclose a value holding blanks or "-": an argument holding a quote of
  // its own would open or close such a value and swallow the options after
  // it ("-cod q\" -nor 100000" would name the files 'q" -nor 100000...').
  // Only a quote pair around the whole argument is the command text's own
  // ("\"/data/y-83\"", as a directives file writes it); any other quote is
  // refused, naming the argument.
  Clear_Retrieval_Error();
  for (int i = 1; i <= runtime::Command_Argument_Count(); ++i) {
    const std::string a = runtime::Command_Argument(i);
    // Counting the quotes first means that an argument with exactly one, or with three, can never
    // pass as enclosed, even if it begins and ends with one.
    const std::size_t quotes = static_cast<std::size_t>(std::count(a.begin(), a.end(), '"'));
    const bool enclosed = quotes == 2 && a.size() >= 2 && a.front() == '"' && a.back() == '"' &&
                          a.find_first_of(" \t") == std::string::npos;
    if (quotes > 0 && !enclosed) {
      error_line("The argument " + a + " holds a double quote, which the options cannot carry: no file is written");
      Wait_Enter_Finish(1);
    }
  }
  std::string command = Process_Command_Text();
  if (trim(command).empty()) {
    Write_Retrieval_Help();
    Wait_Enter_Finish(0);
  }
  start_cpu = runtime::Cpu_Seconds();
  // Everything from the first ">" onward is dropped, so the options parser never sees it.
  if (const auto gt = command.find('>'); gt != std::string::npos) command.resize(gt);
  directives_mode = command.find("-fil") != std::string::npos;
  std::string directives;
  if (directives_mode) {
    // The name is taken from the second argument as typed, not from the joined text, so it carries
    // no quotes added by Process_Command_Text. This expects -fil to be the first argument.
    directives = trim(runtime::Command_Argument(2));
    if (directives.empty()) {
      error_line(" Need the name of the file for Instructions!!");
      Wait_Enter_Finish(1);
    }
    if (!runtime::File_Exists(directives)) {
      error_line(" File with instructions to run the program not found!");
      Wait_Enter_Finish(1);
    }
    // A file of directives that is no text, or holds a line longer than the
    // units read, is refused before the log is made.
    if (const std::string why = runtime::Check_Text_File(directives); !why.empty()) {
      error_line(" " + why + ": no output file is written");
      Wait_Enter_Finish(1);
    }
  }
  // Opened only after the arguments have been accepted. The earlier stops therefore leave an
  // existing log alone, and their log lines are dropped because no file is open yet.
  Log_File.start(Log_Unit, "pul_varo.log");
  console(" ");
  console(" => PROGRAM  Pul_Var running ... ");
  console(" ");
  log_line(" ");
  log_line(" --------------------------------------------- ");
  log_line("               PROGRAM  Pul_Varo               ");
  log_line("     Data retrival for Norvald diffractometers     ");
  log_line("         (Version 1.5, November 2014)          ");
  log_line(" --------------------------------------------- ");
  log_line(" ");
  log_line(" => Provided arguments in the command line: ");
  log_line("   " + trim(command));
  // run_directives does not return, so the single-command path below is taken only without a
  // directives file.
  if (directives_mode) run_directives(directives);
  run_command(command);
  end_of_program();
}

}  // namespace qv::retrieval
