/*
 * Turns a keyword text file into a detector calibration record, all or nothing. The public entry
 * checks the instrument code against a fixed list and has read_calibration fill a local record,
 * which replaces the caller's only after the whole file has passed. The cell table is made when
 * the first ANGLES or EFFICIENCY line needs it, and from then on the two sizes are frozen.
 * Failures travel up as a false result with a text, and end in Numor_Error_State behind a common
 * prefix.
 */
#include "library/instruments/calibration_file.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "library/instruments/keyword_files.h"
#include "library/text/text_basics.h"

namespace qv::instruments {

namespace {

constexpr int Max_Count = 100000;
constexpr long long Max_Table = 4194304;

constexpr const char* calibration_codes[] = {"Y5K", "Y8R", "Y1K", "Y83", "Y5R"};

bool read_calibration(std::string_view file, const std::string& code, Detector_Calibration_Type& cal,
                      std::string& error) {
  Keyword_File kf;
  // The length of the prefix that Read_Calibration_File puts before the message, the 13 being "
  // Instrument: ". For Y8R that is 39 + 3 + 13 = 55 characters.
  kf.room = static_cast<int>(std::string(" Problems reading Calibration File for ").size() + code.size() + 13);
  std::string rest, key;
  if (!kf.open(file, "QV_CALIBRATION", rest, error)) return false;
  // Gives false every time, so that a failing check can set the located message and leave in one
  // return statement.
  auto at = [&](const std::string& what) {
    error = kf.located(kf.line(), what);
    return false;
  };
  const auto words = Free_Format_Words(rest);
  if (words.empty() || text::Upper_Case(words[0]) != code)
    return at("the file is a calibration of '" + (words.empty() ? std::string() : std::string(words[0])) +
              "', not of " + code);
  int n_det = 0, n_cells = 0;
  bool angles = false;
  std::vector<double> v;
  std::vector<bool> given;
  auto count = [&](int& n) {
    if (!kf.values(key, rest, 1, v, error)) return false;
    // A new size would no longer match the layout of the table. Until the table exists, a repeated
    // DETECTORS or CELLS line simply replaces the earlier number.
    if (n_det > 0 && n_cells > 0 && !cal.efficiency.empty())
      return at(key + ": the table is already made; DETECTORS and CELLS come first");
    // Negated as a whole so that a NaN is refused too. 2.5 fails the floor test, and whatever
    // passes fits an int.
    if (!(v[0] >= 1 && v[0] <= Max_Count && std::floor(v[0]) == v[0]))
      return at(key + ": a whole number from 1 to 100000 expected");
    n = static_cast<int>(v[0]);
    return true;
  };
  // The table is made once both sizes are known.
  auto table = [&]() {
    if (n_det == 0 || n_cells == 0) return at(key + ": DETECTORS and CELLS must come first");
    if (cal.efficiency.empty()) {
      // Multiplied in 64 bits: 100000 is allowed for either size, but the product 10000000000 does
      // not fit an int. 2048 x 2048 is exactly the limit and passes.
      if (static_cast<long long>(n_det) * n_cells > Max_Table)
        return at("DETECTORS x CELLS: more than 4194304 cells");
      cal.efficiency.assign(static_cast<std::size_t>(n_det) * static_cast<std::size_t>(n_cells), 1.0f);
      given.assign(static_cast<std::size_t>(n_det), false);
    }
    return true;
  };
  while (kf.next(key, rest, error)) {
    if (key == "DETECTORS") {
      if (!count(n_det)) return false;
    } else if (key == "CELLS") {
      if (!count(n_cells)) return false;
    } else if (key == "ANGLES") {
      if (!table() || !kf.values(key, rest, n_det, v, error)) return false;
      cal.angles.assign(v.begin(), v.end());
      angles = true;
    } else if (key == "EFFICIENCY") {
      if (!table()) return false;
      // The detector number first, then its cells.
      const auto w = Free_Format_Words(rest);
      int d = 0;
      if (w.empty() || !Read_Integer_Word(w[0], d) || d < 1 || d > n_det)
        return at("EFFICIENCY: a detector number from 1 to " + std::to_string(n_det) + " expected first");
      // The words point into rest, so the pointer difference is the offset of the detector number;
      // the cell values start right behind it.
      const std::size_t after = static_cast<std::size_t>(w[0].data() - rest.data()) + w[0].size();
      const std::string name = "EFFICIENCY " + std::to_string(d);
      if (!kf.values(name, std::string_view(rest).substr(after), n_cells, v, error)) return false;
      // Detectors lie one after another in the table, n_cells apart. With 128 cells, the first
      // value listed for detector 2 has base 128 and k 127 and lands at index 255, the last one at
      // index 128.
      const auto base = static_cast<std::size_t>(d - 1) * static_cast<std::size_t>(n_cells);
      for (int c = 0; c < n_cells; ++c) {
        // Even-numbered detectors count their cells from the other end.
        const int k = d % 2 == 0 ? n_cells - 1 - c : c;
        cal.efficiency[base + static_cast<std::size_t>(k)] = static_cast<float>(v[static_cast<std::size_t>(c)]);
      }
      given[static_cast<std::size_t>(d - 1)] = true;
    } else {
      return at("unknown keyword '" + key.substr(0, 20) + "'");
    }
  }
  // The loop ends both at the end of the file and on a read failure; the error text tells them
  // apart.
  if (!error.empty()) return false;
  // Past this check the table exists and both sizes are set, since an ANGLES line makes the table
  // before its values are read.
  if (!angles) {
    error = kf.located(kf.last_line(), "ANGLES is missing");
    return false;
  }
  // The efficiencies of one-cell detectors (a banana's cells, CELLS 1) are
  // the detector's table cell by cell: given at all, they are given for
  // every cell. A table that stops short is a file cut short, which would
  // calibrate part of the detector only. (Detectors of several cells may
  // list only those whose efficiencies differ from 1.)
  if (n_cells == 1) {
    const auto held = static_cast<int>(std::count(given.begin(), given.end(), true));
    if (held > 0 && held < n_det) {
      // As held is below n_det, the search is sure to meet a false flag. Flags true, true, false
      // give index 2, reported as cell 3.
      const int missing = static_cast<int>(std::find(given.begin(), given.end(), false) - given.begin()) + 1;
      error = kf.located(kf.last_line(), "EFFICIENCY: " + std::to_string(held) + " of " + std::to_string(n_det) +
                                             " cells given, not cell " + std::to_string(missing) +
                                             ": the file is cut short");
      return false;
    }
  }
  if (code == "Y8R" && (n_det != 128 || n_cells != 128)) {
    error = kf.located(0, "a Y8R calibration has 128 detectors of 128 cells, not " +
                                              std::to_string(n_det) + " of " + std::to_string(n_cells));
    return false;
  }
  cal.instrument = code;
  cal.n_detectors = n_det;
  cal.n_cells = n_cells;
  cal.active.resize(cal.efficiency.size());
  // Only a value below zero switches a cell off; an efficiency of exactly 0 stays active.
  for (std::size_t i = 0; i < cal.efficiency.size(); ++i) cal.active[i] = !(cal.efficiency[i] < 0);
  return true;
}

}  // namespace

void Read_Calibration_File(std::string_view file, std::string_view instrument, Detector_Calibration_Type& calibration) {
  Reset_Numor_Error();
  calibration = Detector_Calibration_Type{};
  // " y8r " becomes "Y8R", the form in which both the list above and the code word of the file's
  // first line are compared.
  const std::string code = text::Upper_Case(runtime::Trim_Right(runtime::Adjust_Left(instrument)));
  const std::string prefix = " Problems reading Calibration File for " + code + " Instrument: ";
  std::string error;
  if (std::find(std::begin(calibration_codes), std::end(calibration_codes), code) == std::end(calibration_codes)) {
    lib::Set_Error(Numor_Error_State, prefix + "no calibration is read for this instrument");
    return;
  }
  // Angles and efficiencies are stored as their lines are met, so a file refused halfway would
  // leave a partly filled record if the caller's were used directly.
  Detector_Calibration_Type cal;
  if (!read_calibration(file, code, cal, error)) {
    lib::Set_Error(Numor_Error_State, prefix + error);
    return;
  }
  calibration = std::move(cal);
}

}  // namespace qv::instruments
