// The calculated-profile reader against files written line by line from the
// layouts with known values (tools/make_prf_files.py), against the files
// zq2k writes for the rutile example, and against the packed-code table.
#include "plotter/datafiles/prf_reader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "datafiles_fixture.h"
#include "library/math/math_core.h"

namespace {

using namespace files_test;
namespace df = qv::datafiles;

const fs::path Prf_Dir = fs::path(QV_DATA_DIR) / ".." / "prf";
const fs::path Rutile_Dir = fs::path(QV_DATA_DIR) / ".." / "rutile";

// Holds the outputs of one reading. The start values are marks: flag 1 is neither the 0 of success
// nor the -1 of a refusal, and the message "untouched" shows later whether the reader wrote to it.
struct Read_Result {
  ps::Diffraction_Pattern_Type p;
  ps::Profile_Info_Type info;
  int flag = 1;
  std::string message = "untouched";
};

// Each call starts from fresh records, so nothing in them passes from one file to the next. The
// reader's df::Tick_Phase lives outside these records and does outlast a call.
Read_Result read(const fs::path& path) {
  Read_Result r;
  df::Read_PRF_File(path.string(), r.p, r.info, r.flag, r.message);
  return r;
}

// One file's block of the expected values.
struct Expected_File {
  std::string name;
  // Runs in step with tols: nums[k] is compared with the tolerance tols[k], so both must be
  // extended together. An order is kept here, where the texts and labels are looked up by key.
  std::vector<std::pair<std::string, std::vector<double>>> nums;
  std::vector<double> tols;
  std::map<std::string, std::string> texts;
  // Keyed by the reflection number counted from 1, so label k is compared with refl_label[k - 1].
  std::map<int, std::string> labels;
  // When this is not empty the file must be refused with a message that starts with this text, and
  // the other expectations of the block are not looked at.
  std::string refused;
};

// Splits the reference into blocks: a "file" line opens a new entry and the lines after it fill
// that entry, up to the next "file" line. A file that cannot be opened gives an empty list, which
// the caller has to notice by the count.
std::vector<Expected_File> expected_files() {
  std::vector<Expected_File> out;
  std::ifstream in(Prf_Dir / "expected.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "file") {
      out.emplace_back();
      s >> out.back().name;
      continue;
    }
    // Needs an open block, so the first line of the reference has to be a "file" line.
    auto& f = out.back();
    // Drops the key and the one separator after it and keeps further blanks, because the blanks
    // inside texts and labels are part of the expected value. The key has to start in the first
    // column for this count to hold.
    std::string rest = line.size() > key.size() + 1 ? line.substr(key.size() + 1) : "";
    if (key == "num") {
      std::string field;
      double tol = 0;
      s >> field >> tol;
      std::vector<double> v;
      for (double x; s >> x;) v.push_back(x);
      f.nums.emplace_back(field, v);
      f.tols.push_back(tol);
    } else if (key == "text") {
      const auto k = rest.find(' ');
      // A name with nothing after it expects an empty text, so a blank legend can be asked for.
      f.texts[rest.substr(0, k)] = k == std::string::npos ? "" : rest.substr(k + 1);
    } else if (key == "label") {
      const auto k = rest.find(' ');
      f.labels[std::stoi(rest.substr(0, k))] = rest.substr(k + 1);
    } else if (key == "refused") {
      f.refused = rest;
    }
  }
  return out;
}

// Gives any numeric field as a list of doubles, a scalar as a list of one, so that one loop can
// compare them all. A misspelt name in the reference is reported as a failure here instead of
// being passed over.
std::vector<double> field(const Read_Result& r, const std::string& name) {
  const auto& p = r.p;
  const auto& i = r.info;
  auto floats = [](const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); };
  auto ints = [](const std::vector<int>& v) { return std::vector<double>(v.begin(), v.end()); };
  if (name == "npts") return {double(p.npts)};
  if (name == "n_phases") return {double(i.n_phases)};
  if (name == "n_refl") return {double(i.n_refl)};
  if (name == "n_excl") return {double(i.n_excl)};
  if (name == "wave") return {p.wave[0], p.wave[1]};
  if (name == "xmin") return {p.xmin};
  if (name == "xmax") return {p.xmax};
  if (name == "ymin") return {p.ymin};
  if (name == "ymax") return {p.ymax};
  if (name == "x") return floats(p.x);
  if (name == "y") return floats(p.y);
  if (name == "y_calc") return floats(p.y_calc);
  if (name == "y_back") return floats(p.y_back);
  if (name == "sigma") return floats(p.sigma);
  // Cut to the n_excl regions in use, so that the exact size check compares regions and not the
  // capacity of the array.
  if (name == "excl_low") return std::vector<double>(i.excl_low.begin(), i.excl_low.begin() + i.n_excl);
  if (name == "excl_high") return std::vector<double>(i.excl_high.begin(), i.excl_high.begin() + i.n_excl);
  if (name == "refl_code") return ints(i.refl_code);
  if (name == "refl_phase") return ints(i.refl_phase);
  if (name == "refl_kvec") return ints(i.refl_kvec);
  if (name == "refl_pos") return floats(i.refl_pos);
  if (name == "phase_nvk") return ints(i.phase_nvk);
  ADD_FAILURE() << "no field " << name;
  return {};
}

std::string text_field(const Read_Result& r, const std::string& name) {
  if (name == "scat_var") return std::string(r.p.scat_var.trimmed());
  if (name == "x_legend") return std::string(r.p.x_legend.trimmed());
  if (name == "y_legend") return std::string(r.p.y_legend.trimmed());
  if (name == "origin") return std::string(r.info.origin.trimmed());
  // An unknown name comes back as a text that shows up as a difference and names itself in the
  // report.
  return "no field " + name;
}

// Every difference between the reading of a file and its expected values.
std::vector<std::string> differences(const Expected_File& e, const Read_Result& r) {
  std::vector<std::string> d;
  auto say = [&](const std::string& s) { d.push_back(e.name + ": " + s); };
  // A refusal is judged by the flag and by the start of the message; rfind at position 0 is a
  // prefix test. It returns at once, since the records of a refused file have no expected values.
  if (!e.refused.empty()) {
    if (r.flag != -1) say("read although it must be refused");
    if (r.message.rfind(e.refused, 0) != 0) say("message \"" + r.message + "\", expected \"" + e.refused + "...\"");
    return d;
  }
  if (r.flag != 0) {
    say("refused: " + r.message);
    return d;
  }
  if (r.message != "untouched") say("message written on success");
  for (std::size_t k = 0; k < e.nums.size(); ++k) {
    const auto& [name, want] = e.nums[k];
    const std::vector<double> got = field(r, name);
    // The reading may hold more values than the reference, which can then list just the first
    // points of a long profile. Fewer values are a difference, and the loop below would run past
    // the end of got.
    if (got.size() < want.size()) {
      say(name + ": " + std::to_string(got.size()) + " values, expected " + std::to_string(want.size()));
      continue;
    }
    // Reflections, propagation vector counts and excluded regions must agree in number too, so one
    // entry too many is reported even when the listed ones match.
    if (name.rfind("refl_", 0) == 0 || name == "phase_nvk" || name == "excl_low" || name == "excl_high")
      if (got.size() != want.size()) say(name + ": " + std::to_string(got.size()) + " values");
    // The margin is the absolute tolerance plus 1e-7 of the value: for 10000 it grows by 0.001,
    // which allows for values held as float. The negated <= makes a NaN count as a difference. One
    // report per field is enough, hence the break.
    for (std::size_t j = 0; j < want.size(); ++j)
      if (!(std::abs(got[j] - want[j]) <= e.tols[k] + 1e-7 * std::abs(want[j]))) {
        say(name + "(" + std::to_string(j + 1) + ") = " + std::to_string(got[j]) + ", expected " +
            std::to_string(want[j]));
        break;
      }
  }
  for (const auto& [name, want] : e.texts)
    if (text_field(r, name) != want) say(name + " \"" + text_field(r, name) + "\", expected \"" + want + "\"");
  // A label number beyond the end of the list reads as "(none)" and is reported, with no access
  // outside the vector.
  for (const auto& [k, want] : e.labels) {
    const std::string got = k <= int(r.info.refl_label.size())
                                ? std::string(r.info.refl_label[std::size_t(k - 1)].trimmed())
                                : "(none)";
    // The stored label is trimmed on the right, so the wanted one is trimmed as well; leading
    // blanks still count.
    if (got != qv::runtime::Trim_Right(want)) say("label " + std::to_string(k) + " \"" + got + "\", expected \"" + want + "\"");
  }
  return d;
}

TEST(PrfReader, FilesOfEveryKindReadAsWritten) {
  const auto files = expected_files();
  // Guards against a missing or shortened reference, with which the loop below would pass without
  // comparing anything.
  ASSERT_GT(files.size(), 30u);
  for (const auto& e : files) {
    SCOPED_TRACE(e.name);
    const Read_Result r = read(Prf_Dir / e.name);
    for (const auto& d : differences(e, r)) ADD_FAILURE() << d;
  }
}

// The comparison itself: a reference moved by a little more than its
// tolerance, or a text changed, is told apart from the reading.
TEST(PrfReader, ComparisonFailsOnAPerturbedReference) {
  // Each changed reference adds one to tried and, if differences notices it, one to caught. The
  // two are equal at the end only if no change slipped through.
  int caught = 0, tried = 0;
  for (auto e : expected_files()) {
    if (!e.refused.empty()) {
      const Read_Result r = read(Prf_Dir / e.name);
      // The file is still refused with flag -1, so the message alone has to give the difference.
      e.refused = "ERROR: something else";
      ++tried;
      caught += !differences(e, r).empty();
      continue;
    }
    const Read_Result r = read(Prf_Dir / e.name);
    for (std::size_t k = 0; k < e.nums.size(); ++k) {
      auto moved = e;
      auto& v = moved.nums[k].second;
      // An empty list has no value to move, and it is not counted as tried.
      if (v.empty()) continue;
      // The shift is more than twice the accepted margin, because the reading may already lie a
      // full margin off on the same side. With a value of 100 and a tolerance of 0.01 it is
      // 0.02102, the margin is 0.01001, and at least 0.01101 remains. The 1e-3 keeps a real shift
      // when the tolerance is 0.
      v[v.size() / 2] += 2 * moved.tols[k] + 1e-3 + 2e-7 * std::abs(v[v.size() / 2]);
      ++tried;
      caught += !differences(moved, r).empty();
    }
    for (const auto& [k, text] : e.labels) {
      auto moved = e;
      // A visible letter is added because a blank at the end would be trimmed away and go
      // unnoticed.
      moved.labels[k] = text + "x";
      ++tried;
      caught += !differences(moved, r).empty();
    }
  }
  EXPECT_EQ(caught, tried);
}

TEST(PrfReader, PackedCodesOfEveryPhaseWavelengthAndIndex) {
  std::ifstream in(Prf_Dir / "codes.txt");
  int rows = 0;
  // Reading stops at the first row that does not parse, or at once if the file is missing; the row
  // count after the loop catches both. Each row is checked in both directions, decoding and
  // encoding.
  for (int p, w, h, k, l, code; in >> p >> w >> h >> k >> l >> code; ++rows) {
    const df::Reflection_Code c = df::Decode_Reflection_Code(code);
    EXPECT_EQ(c.phase, p) << code;
    EXPECT_EQ(c.wavelength, w) << code;
    EXPECT_EQ(c.h, h) << code;
    EXPECT_EQ(c.k, k) << code;
    EXPECT_EQ(c.l, l) << code;
    EXPECT_EQ(df::Encode_Reflection_Code({p, w, h, k, l}), code);
  }
  EXPECT_EQ(rows, 16 * 2 * 5);
  // The comparison tells a code one off in any field from the table's.
  const df::Reflection_Code want{12, 2, -127, 5, 127};
  const std::int32_t code = df::Encode_Reflection_Code(want);
  // The steps are one unit at bits 0, 8, 16, 24 and 27, one for each packed field. A step can
  // carry into the neighbouring field, so the check asks just that at least one decoded member
  // differs.
  for (const std::int32_t moved : {code - 1, code - (1 << 8), code - (1 << 16), code - (1 << 24), code + (1 << 27)}) {
    const df::Reflection_Code c = df::Decode_Reflection_Code(moved);
    EXPECT_FALSE(c.phase == want.phase && c.wavelength == want.wavelength && c.h == want.h && c.k == want.k &&
                 c.l == want.l);
  }
  // Decoding truncates toward zero: phase 9 keeps 1 in the field, negated.
  EXPECT_EQ(df::Decode_Reflection_Code(-((1 << 27) + (1 << 24) + (128 << 16) + (128 << 8) + 128)).phase, 9);
}

TEST(PrfReader, SharedStepsOfEveryKind) {
  // Made absolute before the working directory is changed further down, so the later paths built
  // from it still point to the same place.
  const fs::path dir = fs::absolute("scratch_prf_shared");
  fs::create_directories(dir);
  // The body shared by the two files, which differ in their title line. It has no reflections and
  // two points, with observed values 1 and 3, calculated values 2 and differences -1 and 1.
  const std::string tab_body =
      "  1      2     1.54060     1.54060     0.00000     0.00000     0.00000    0\n     0     0     0\n"
      " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n"
      "     10.0000\t    1.00\t    2.00\t   -1.00\t    0.50\n     10.1000\t    3.00\t    2.00\t    1.00\t    0.50\n";
  write_file(dir / "t.prf", "   Title: a title   TEMP:  300.00\n" + tab_body);
  write_file(dir / "letters.prf", "Run TEMP: warm\n" + tab_body);
  Read_Result r = read(dir / "t.prf");
  ASSERT_EQ(r.flag, 0) << r.message;
  // The text up to and including "Title:" is dropped, but the blank after it stays: trimmed()
  // takes blanks off the end alone. The temperature remains part of the title although it is also
  // read as a number.
  EXPECT_EQ(r.p.title.trimmed(), " a title   TEMP:  300.00");
  EXPECT_FLOAT_EQ(r.p.t_sample, 300.0f);
  EXPECT_EQ(r.info.profile_file.trimmed(), "t.prf");
  EXPECT_EQ(r.info.profile_dir.trimmed(), dir.string());
  EXPECT_EQ(r.info.origin.trimmed(), "PRF");
  // The limits 1 and 3 are those of the observed column; the difference column, which goes down to
  // -1, has no part in them.
  EXPECT_FLOAT_EQ(r.p.ymax, 3.0f);
  EXPECT_FLOAT_EQ(r.p.ymin, 1.0f);
  // Two readings into the same records give the same records.
  Read_Result again = r;
  // The records are already filled from the first reading, so a reader that appended to the
  // vectors without clearing them would give longer ones here.
  df::Read_PRF_File((dir / "t.prf").string(), again.p, again.info, again.flag, again.message);
  EXPECT_EQ(again.p.x, r.p.x);
  EXPECT_EQ(again.p.y_back, r.p.y_back);
  EXPECT_EQ(again.info.n_refl, 0);
  // A "TEMP:" followed by a word that is no number leaves the temperature at 0.
  EXPECT_FLOAT_EQ(read(dir / "letters.prf").p.t_sample, 0.0f);
  // A name whose only separator is its first character goes whole into the name.
  fs::current_path(dir);
  r = read("t.prf");
  EXPECT_EQ(r.info.profile_file.trimmed(), "t.prf");
  EXPECT_TRUE(r.info.profile_dir.is_blank());
  // Goes back to the directory the test started in, which is the parent because dir was built from
  // it. Later tests make their scratch directories relative to the working directory.
  fs::current_path(dir.parent_path());
  ps::Diffraction_Pattern_Type p;
  ps::Profile_Info_Type info;
  int flag = 0;
  std::string message;
  df::Read_PRF_File("/t.prf-missing", p, info, flag, message);
  // The name is stored even though the file is not found, so the records can be changed by a
  // reading that fails.
  EXPECT_EQ(info.profile_file.trimmed(), "/t.prf-missing");
  EXPECT_EQ(flag, -1);
  EXPECT_EQ(message.rfind("ERROR 00: File not found", 0), 0u) << message;
  // A message is cut to the caller's capacity.
  df::Read_PRF_File((dir / "missing.prf").string(), p, info, flag, message, 12);
  // Exactly 12 characters are kept, the capacity passed as the last argument, and the cut falls
  // inside the word "File".
  EXPECT_EQ(message, "ERROR 00: Fi");
  // A name ending ".qkx" is a fitted-profile file whatever its line 2 says;
  // ".QKX" is not.
  write_file(dir / "p.qkx", "t\nanything\nScattering Variable: 2theta\nn: 1\nm: 0\nh\n20 1 2 0 1\n");
  r = read(dir / "p.qkx");
  EXPECT_EQ(r.flag, 0) << r.message;
  EXPECT_EQ(r.p.scat_var.trimmed(), "2theta");
  fs::copy_file(dir / "p.qkx", dir / "p.QKX", fs::copy_options::overwrite_existing);
  r = read(dir / "p.QKX");
  EXPECT_EQ(r.message.rfind("Error in number of columns", 0), 0u) << r.message;
  // The messages name the line and the file.
  write_file(dir / "short.prf", "title\n");
  EXPECT_EQ(read(dir / "short.prf").message, "ERROR: Reading line 2 in line 2 of short.prf");
}

// A file of 1,100,000 points, its line 2 as the refinement program writes
// it for a million points and more: the point count one field wider than
// its digits. It ran into the phase count ("  11100000") and the file was
// refused ("Error in number of columns in line 2").
TEST(PrfReader, AFileOfMoreThanAMillionPointsReads) {
  const fs::path dir = fs::absolute("scratch_prf_million");
  fs::create_directories(dir);
  const int npts = 1100000;
  {
    // The stream lives in this inner block alone, so it is flushed and closed before the reader
    // opens the file.
    std::ofstream out(dir / "big.prf");
    out << "A million points  CELL:    4.59373   4.59373   2.95812   90.0000   90.0000   90.0000   SPGR: P 42/m n m"
           "             TEMP:    295.00\n";
    char line[128];
    // The field of eight takes the seven digits of 1100000 with a blank in front, so the line
    // starts "  1 1100000" and the two counts stay apart.
    std::snprintf(line, sizeof line, "%3d%8d%12.5f%12.5f%12.5f%12.5f%12.5f%5d\n", 1, npts, 1.5, 1.5, 0.0, 0.0, 0.0, 0);
    out << line << "     0     0     0\n";
    out << " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK\n";
    for (int i = 0; i < npts; ++i) {
      const double x = 10.0 + 0.0001 * i, y = 100.0 + i % 50;
      std::snprintf(line, sizeof line, "%12.4f\t%8.2f\t%8.2f\t%8.2f\t%8.2f\n", x, y, y - 1.0, 1.0 - 25.0, 20.0);
      out << line;
    }
  }
  const Read_Result r = read(dir / "big.prf");
  // Removed before the first assertion, which would leave the test on failure and keep a file of
  // about 54 MB on the disk.
  fs::remove_all(dir);
  ASSERT_EQ(r.flag, 0) << r.message;
  ASSERT_EQ(r.p.npts, npts);
  // The last point is 10 + 0.0001 * 1099999 = 119.9999, and its count is 100 + 1099999 % 50 = 149.
  // Checking the end shows that no point was lost or doubled on the way.
  EXPECT_NEAR(r.p.x[static_cast<std::size_t>(npts - 1)], 10.0 + 0.0001 * (npts - 1), 1e-3);
  EXPECT_FLOAT_EQ(r.p.y[static_cast<std::size_t>(npts - 1)], 100.0f + static_cast<float>((npts - 1) % 50));
  EXPECT_EQ(r.p.scat_var.trimmed(), "2theta");
}

TEST(PrfReader, ColumnsAndPositionShift) {
  // The count is the number of gaps between words, one less than the words: seven numbers give 6.
  // A run of blanks is one gap, blanks at either end do not count, and a tab separates nothing, so
  // "a\tb c" is two words and gives 1.
  const std::pair<const char*, int> rows[] = {
      {"  1   2   3   4   5   6   7", 6}, {"1 2 3 4 5 6 7 8", 7}, {"   1 2 3 4 5 6 7 8 9   ", 8},
      {"a\tb c", 1}, {"", 0}, {"one", 0}};
  for (const auto& [t, n] : rows) EXPECT_EQ(df::Count_Columns(t), n) << t;
  for (const float x : {10.0f, 90.0f, 150.0f}) {
    // The formula uses half the position, in radians. For x = 90 the half is 45 degrees and the
    // shift is 0.02 + 0.05 * 0.70711 - 0.03 * 0.70711 = 0.03414.
    const double t = x / 2.0 * M_PI / 180.0;
    EXPECT_NEAR(df::Prf_Position_Shift(x, 0.02f, 0.05f, -0.03f), 0.02 + 0.05 * std::cos(t) - 0.03 * std::sin(t), 1e-6);
    // With the last argument true the cosine and sine terms are left out, and the same arguments
    // give the zero shift 0.02 alone.
    EXPECT_FLOAT_EQ(df::Prf_Position_Shift_Tof(x, 0.02f, 0.05f, -0.03f, true), 0.02f);
  }
  // Without the cosine and sine terms the shift is the zero shift, bit for
  // bit what the whole formula gives (signed zeros and NaN included).
  const float inf = INFINITY, nan = NAN;
  // The values are chosen for what a zero term can still do: at x = 200 the cosine of 100 degrees
  // is negative and flips the sign of a zero product, and a NaN position makes the product NaN
  // even when the coefficient is 0.
  for (const float x : {10.0f, -0.0f, 0.0f, 200.0f, inf, nan})
    for (const float zero : {0.02f, -0.5f, 0.0f, -0.0f, nan})
      for (const float c : {0.0f, -0.0f})
        for (const float sn : {0.0f, -0.0f}) {
          // Worked out in float with the library's own degree functions, since a double
          // calculation could differ in the last bit and the comparison below is exact.
          const float half = x / 2.0f;
          const float want = zero + c * qv::math::Cos_Degrees(half) + sn * qv::math::Sin_Degrees(half);
          const float got = df::Prf_Position_Shift(x, zero, c, sn);
          // NaN is unequal to itself, so it needs its own check.
          if (std::isnan(want)) {
            EXPECT_TRUE(std::isnan(got)) << x << " " << zero;
          } else {
            EXPECT_EQ(got, want) << x << " " << zero;
            // Equality takes 0.0 and -0.0 for the same, hence the sign check. For zero = -0.0, c =
            // 0.0, sn = 0.0 and x = 10 the sum is -0.0 + 0.0 = +0.0, so handing back the zero
            // shift unchanged would give the wrong sign.
            EXPECT_EQ(std::signbit(got), std::signbit(want)) << x << " " << zero << " " << c << " " << sn;
          }
        }
}

TEST(PrfReader, TickPhaseStartsAtOneWithEveryFile) {
  // tab_ten ends with phase 10; its first reflection matches no tick row and
  // takes phase 1 in the next reading too.
  for (int k = 0; k < 2; ++k) {
    // The second pass begins with df::Tick_Phase at 10, left by the first. If the reader did not
    // set it back, the first reflection would take phase 10.
    const Read_Result r = read(Prf_Dir / "tab_ten.prf");
    ASSERT_EQ(r.flag, 0) << r.message;
    EXPECT_EQ(r.info.refl_phase.front(), 1);
    EXPECT_EQ(df::Tick_Phase, 10);
  }
}

// ---- the files zq2k writes for the rutile example ----------------------------

std::string fnv(const std::vector<long long>& v) {
  // The 64-bit FNV-1a hash of the values written as decimal text with commas between them. The
  // commas keep lists such as 1,23 and 12,3 apart. Text form, separator and the order of xor
  // before multiply must match those used for the reference, or no column agrees.
  std::uint64_t h = 0xcbf29ce484222325ull;
  std::string s;
  for (std::size_t k = 0; k < v.size(); ++k) s += (k ? "," : "") + std::to_string(v[k]);
  for (const unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
  char out[17];
  std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
  return out;
}

struct Rutile_Reference {
  // The maps are keyed by the file name. A header begins with the number of phases, the number of
  // points and the wavelength; its entries 4 to 6 are the zero, cosine and sine shifts.
  std::map<std::string, std::vector<double>> cell, header;
  // Kept as words, because sums and hashes are compared as text. A column row holds the name,
  // decimals, count, sum and hash; a reflection row holds the number, phase or tick row,
  // wavelength, h, k, l and position.
  std::map<std::string, std::vector<std::vector<std::string>>> columns, reflections;
};

Rutile_Reference rutile_reference(const fs::path& path) {
  Rutile_Reference ref;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key, file;
    s >> key >> file;
    std::vector<std::string> rest;
    for (std::string w; s >> w;) rest.push_back(w);
    if (key == "file") {
      // The first word after the file name is not part of the cell, so the numbers start at index
      // 1.
      for (std::size_t k = 1; k < rest.size(); ++k) ref.cell[file].push_back(std::stod(rest[k]));
    } else if (key == "header") {
      for (const auto& w : rest) ref.header[file].push_back(std::stod(w));
    } else if (key == "column") {
      ref.columns[file].push_back(rest);
    } else if (key == "refl") {
      ref.reflections[file].push_back(rest);
    }
  }
  return ref;
}

// Every difference between the reading of a rutile file and the parser's
// values of it; `cell` and `header` are the reference's.
std::vector<std::string> rutile_differences(const std::string& name, const Read_Result& r, const Rutile_Reference& ref) {
  std::vector<std::string> d;
  // A file name absent from the reference makes at() throw, which fails the test rather than
  // passing it with nothing compared.
  const auto& h = ref.header.at(name);
  const double g1 = h[4], g8 = h[5], g9 = h[6];
  // Adds the zero, cosine and sine shifts back to a corrected position, to get the position as
  // printed in the file. The angle is half the corrected position.
  auto raw = [&](double v) {
    const double t = v / 2.0 * M_PI / 180.0;
    return v + g1 + g8 * std::cos(t) + g9 * std::sin(t);
  };
  if (r.flag != 0) return {name + " refused: " + r.message};
  if (r.p.npts != int(h[1]) || r.info.n_phases != int(h[0])) d.push_back(name + ": counts");
  for (const auto& c : ref.columns.at(name)) {
    const std::string& col = c[0];
    const int dec = std::stoi(c[1]);
    // A column name other than the three intensities means the positions.
    const std::vector<float>& v = col == "y" ? r.p.y : col == "y_calc" ? r.p.y_calc : col == "y_back" ? r.p.y_back : r.p.x;
    std::vector<long long> ints;
    long long sum = 0;
    for (int i = 0; i < r.p.npts; ++i) {
      const double value = col == "x_raw" ? raw(v[std::size_t(i)]) : v[std::size_t(i)];
      // Turns the float back into the printed digits: 123.45 with 2 decimals is held as roughly
      // 123.449997, and times 100 it rounds to 12345. Integers can then be summed and hashed
      // without rounding differences.
      ints.push_back(std::llround(value * std::pow(10.0, dec)));
      sum += ints.back();
    }
    // The sum alone would miss two values that changed places; the hash depends on the order and
    // catches that.
    if (std::to_string(ints.size()) != c[2] || std::to_string(sum) != c[3] || fnv(ints) != c[4])
      d.push_back(name + ": column " + col + " differs from the parser's");
  }
  const auto& refl = ref.reflections.at(name);
  if (int(refl.size()) != r.info.n_refl) d.push_back(name + ": reflection count");
  // Bounded by both lists, so that a count mismatch, already reported above, does not lead to
  // reading past the shorter one.
  for (std::size_t n = 0; n < refl.size() && n < r.info.refl_code.size(); ++n) {
    const auto& e = refl[n];
    const auto c = df::Decode_Reflection_Code(r.info.refl_code[n]);
    const bool tab = e[1].rfind("tick", 0) == 0;
    // A tab-separated file gives the phase by its tick row: row 0 is phase 1.
    const int phase = tab ? (e[1] == "tick0" ? 1 : -1) : std::stoi(e[1]);
    // The tab-separated rows are held to wavelength 1, whatever the reference row says.
    const int wavelength = tab ? 1 : std::stoi(e[2]);
    if (c.phase != phase || r.info.refl_phase[n] != phase || c.wavelength != wavelength || c.h != std::stoi(e[3]) ||
        c.k != std::stoi(e[4]) || c.l != std::stoi(e[5]))
      d.push_back(name + ": reflection " + e[0] + " code");
    // Tab-separated positions were corrected on reading and get the shifts back before the
    // comparison; the others are compared as stored.
    const double pos = tab ? raw(r.info.refl_pos[n]) : r.info.refl_pos[n];
    const double step = tab ? 1e-4 : 1e-3;
    if (std::llround(pos / step) != std::llround(std::stod(e[6]) / step))
      d.push_back(name + ": reflection " + e[0] + " position");
  }
  return d;
}

// The positions are Bragg's law with the refined cell and wavelength of the
// file (the position correction takes the zero out).
void expect_bragg(const std::string& name, const Read_Result& r, const std::vector<double>& cell, double lambda) {
  // A failed assertion leaves this helper alone, and the calling test goes on. The lower bound on
  // the reflections keeps the loop from passing on an almost empty list.
  ASSERT_EQ(r.flag, 0) << r.message;
  ASSERT_GT(r.info.n_refl, 20);
  for (int n = 0; n < r.info.n_refl; ++n) {
    const auto c = df::Decode_Reflection_Code(r.info.refl_code[std::size_t(n)]);
    // The formula of a tetragonal cell, 1/d² = (h² + k²)/a² + l²/c², so just cell[0] and cell[2]
    // are used. For 1 1 0 with a = 4.59373 and a wavelength of 1.5406 it is 0.094776, which gives
    // 2theta of about 27.44 degrees.
    const double inv_d2 = (c.h * c.h + c.k * c.k) / (cell[0] * cell[0]) + c.l * c.l / (cell[2] * cell[2]);
    const double tth = 2.0 * std::asin(lambda * std::sqrt(inv_d2) / 2.0) * 180.0 / M_PI;
    EXPECT_NEAR(r.info.refl_pos[std::size_t(n)], tth, 1e-3) << name << " reflection " << n + 1;
    EXPECT_EQ(r.info.refl_phase[std::size_t(n)], 1);
  }
}

TEST(PrfReader, RutileFilesOfZq2kReadAsTheParserReadsThem) {
  const Rutile_Reference ref = rutile_reference(Rutile_Dir / "rutile_reference.txt");
  for (const char* name : {"rutile_prf1.prf", "rutile_prf3.prf", "rutile_prf-3.prf"}) {
    const Read_Result r = read(Rutile_Dir / name);
    for (const auto& d : rutile_differences(name, r, ref)) ADD_FAILURE() << d;
    expect_bragg(name, r, ref.cell.at(name), ref.header.at(name)[2]);
  }
  // A reference with one column's sum moved, or one index changed, fails.
  for (const char* name : {"rutile_prf1.prf", "rutile_prf-3.prf"}) {
    const Read_Result r = read(Rutile_Dir / name);
    Rutile_Reference moved = ref;
    // Raises the sum of the second column by one and leaves its count and hash as they were, so
    // the sum comparison by itself has to notice.
    moved.columns[name][1][3] = std::to_string(std::stoll(moved.columns[name][1][3]) + 1);
    EXPECT_FALSE(rutile_differences(name, r, moved).empty());
    // Starts again from the good reference, so that the changed index is the single difference.
    // This needs a reflection at place 8 whose l is not 9.
    moved = ref;
    moved.reflections[name][7][5] = "9";
    EXPECT_FALSE(rutile_differences(name, r, moved).empty());
  }
}

// The same example run here by zq2k with Prf 1, 3 and -3 (the CTest fixture
// of this test; without it the test is skipped).
TEST(PrfReader, RutileFilesOfALiveRun) {
  const char* dir = std::getenv("QV_RUTILE_PRF_DIR");
  // The pointer is tested before a path is built from it, and the first file stands for the whole
  // run: if it exists but another is missing, the test fails instead of being skipped.
  if (!dir || !fs::exists(fs::path(dir) / "rutile_prf1.prf")) GTEST_SKIP() << "no run of the rutile job";
  std::vector<Read_Result> runs;
  for (const char* name : {"rutile_prf1.prf", "rutile_prf3.prf", "rutile_prf-3.prf"}) {
    runs.push_back(read(fs::path(dir) / name));
    const Read_Result& r = runs.back();
    ASSERT_EQ(r.flag, 0) << name << ": " << r.message;
    // The cell comes from the title, from the text after "CELL:", whose length is the 5 added. The
    // title has to contain that word for the position to mean anything.
    std::istringstream cell_text(std::string(r.p.title.view()).substr(std::string(r.p.title.view()).find("CELL:") + 5));
    std::vector<double> cell(6);
    for (auto& c : cell) cell_text >> c;
    // The wavelength is the one the reader took from the same file, as there is no stored
    // reference for a live run.
    expect_bragg(name, r, cell, r.p.wave[0]);
  }
  // Layouts 3 and -3 of one run carry the same profile; the run of the
  // fixed-column layout takes its points onto the step by interpolation,
  // which moves the counts a little, and keeps the grid.
  ASSERT_EQ(runs[0].p.npts, runs[1].p.npts);
  // Equal counts are asserted first because the loop uses one index for the three runs.
  ASSERT_EQ(runs[1].p.npts, runs[2].p.npts);
  for (int i = 0; i < runs[0].p.npts; ++i) {
    const auto k = std::size_t(i);
    EXPECT_EQ(runs[1].p.y[k], runs[2].p.y[k]);
    EXPECT_EQ(runs[1].p.y_calc[k], runs[2].p.y_calc[k]);
    EXPECT_EQ(runs[1].p.y_back[k], runs[2].p.y_back[k]);
    EXPECT_NEAR(runs[0].p.x[k], runs[1].p.x[k], 2e-3);
  }
}

}  // namespace
