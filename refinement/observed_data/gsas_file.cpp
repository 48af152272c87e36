// GSAS powder data (Ins 12): one bank per pattern, data types STD, ESD and
// ALT, and GSAS-II's FXYE and FXY; consecutive patterns naming one file take
// consecutive banks.
#include <algorithm>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "library/diffraction_patterns/gsas_files.h"
#include "library/diffraction_patterns/reader_support.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/observed_data/pattern_data.h"
#include "refinement/observed_data/reader_support.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::observed_data {
namespace {

using namespace detail;
using runtime::Format_Text;
using runtime::In_Item;

struct Bank_Line {
  int words = 0;
  int ibank = 0, nchan = 0, nrec = 0;
  std::string bintyp, dattyp = "STD";
  std::array<float, 4> bcoef{};
  double ratio = 0.0;  // BCOEF3 as written: dt/t of a logarithmic binning
};

Bank_Line read_bank_line(int n, const std::string& line) {
  Bank_Line b;
  std::vector<std::string_view> w;
  const std::string_view body = std::string_view(line).substr(4, 76);
  for (std::size_t i = 0; i < body.size();) {
    while (i < body.size() && body[i] == ' ') ++i;
    if (i >= body.size()) break;
    const std::size_t s = i;
    while (i < body.size() && body[i] != ' ') ++i;
    w.push_back(body.substr(s, i - s));
  }
  b.words = static_cast<int>(w.size());
  static constexpr const char* names[] = {"IBANK", "NCHAN", "NREC", "BINTYP", "BCOEF1",
                                          "BCOEF2", "BCOEF3", "BCOEF4", "DATTYP"};
  auto bad = [&](int k) {
    stop_at_line(n, std::string("BANK item ") + std::to_string(k + 1) + " (" + names[k] + ") '" +
                        std::string(w[static_cast<std::size_t>(k)]) + "' is not a number",
                 " => Error in the input GSAS-file: BANK line item not a number!");
  };
  int* ints[] = {&b.ibank, &b.nchan, &b.nrec};
  for (int k = 0; k < 9 && k < b.words; ++k) {
    const std::string_view s = w[static_cast<std::size_t>(k)];
    if (k < 3) {
      if (!parse_integer(s, *ints[k])) bad(k);
    } else if (k == 3) {
      b.bintyp = std::string(s.substr(0, 8));
      // Banks binned by a time map (IPNS, LANSCE) take their times from a
      // table of the file header, which is not read.
      if (s == "TIME_MAP") stop(std::string(Gsas_Time_Map) + " in " + data_file_name(n));
    } else if (k < 8) {
      if (!parse_number(s, b.bcoef[static_cast<std::size_t>(k - 4)])) bad(k);
      if (k == 6) diffraction_patterns::Read_Free_Value(s, b.ratio);
    } else {
      b.dattyp = std::string(s.substr(0, 8));
    }
  }
  return b;
}

// The line that ended the last read_records short of its count.
int data_end_line = 0;

// Reads `count` values of `per_value` items each, a record at a time under
// `fmt`, which holds `per_record` values; the end of the file, a BANK line,
// an END line, a blank line or a comment ends the data: the file is stepped
// back over it and the values read so far are kept. A record cut short of
// its values ends the data when such a line follows it (its values are
// kept); inside the data it stops the reader, naming the value it lacks, as
// does any other record that does not read, naming its line and the field
// of `names` that does not read. Returns the values read.
int read_records(int n, std::string_view fmt_text, int per_record, int per_value, int count,
                 const std::function<void(int, std::span<float>, std::span<int>)>& take, bool counts,
                 std::initializer_list<std::string_view> names) {
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format(fmt_text, fmt);
  const Record_Layout layout{.fmt = fmt_text, .kinds = counts ? "if" : "f", .names = names};
  const Field_Columns columns = field_columns(layout);
  const int items_per_value = per_value + (counts ? 1 : 0);
  const auto ends_data = [](std::string_view record) {
    const std::string_view t = trim(record);
    return t.empty() || t.starts_with("BANK") || t == "END" || t[0] == '#' || t[0] == '!';
  };
  std::vector<float> v(static_cast<std::size_t>(per_record * per_value));
  std::vector<int> c(static_cast<std::size_t>(per_record));
  std::vector<In_Item> items;
  int done = 0;
  std::string line, next;
  const auto take_record = [&](int values) {
    for (int k = 0; k < values; ++k)
      take(done + k + 1, std::span<float>(v.data() + k * per_value, static_cast<std::size_t>(per_value)),
           std::span<int>(c.data() + k, 1));
    done += values;
  };
  while (done < count) {
    int st = 0;
    if (!next_record(line, &st)) {
      data_end_line = state.line;
      break;
    }
    const int here = std::min(per_record, count - done);
    items.clear();
    for (int k = 0; k < here; ++k) {
      if (counts) items.emplace_back(c[static_cast<std::size_t>(k)]);
      for (int j = 0; j < per_value; ++j) items.emplace_back(v[static_cast<std::size_t>(k * per_value + j)]);
    }
    const int k = missing_field(line, columns, layout.kinds, items.size());
    if (runtime::Read_Internal(line, fmt, items) != runtime::Io_Ok ||
        !all_finite(std::span<const float>(v.data(), static_cast<std::size_t>(here * per_value))) ||
        (k > 0 && ends_data(line))) {
      if (!ends_data(line)) stop_at_bad_field(n, state.line, line, layout, Intensity_Error, items.size());
      data_end_line = state.line;
      push_back_line();
      break;
    }
    if (k > 0) {
      // The last record of the data, or a line cut short inside them.
      const int cut = state.line;
      const bool more = next_record(next);
      if (more) push_back_line();
      if (more && !ends_data(next)) stop_at_missing_field(n, cut, k, layout, Intensity_Error);
      take_record((k - 1) / items_per_value);
      data_end_line = more ? cut + 1 : cut;
      break;
    }
    take_record(here);
  }
  return done;
}

// The points of an FXYE or FXY bank, as GSAS-II writes them: one a line, x
// and y, and for FXYE the standard deviation, in free format, x divided by
// `f`. Blank and comment lines are passed over; a BANK line (stepped back
// over, for the next pattern), an END line or the end of the file ends the
// bank. A value that does not read stops the reader, naming it; the
// abscissae are checked to increase by the common tail. Returns the points.
int read_free_points(int n, bool esd, float f, int count, std::vector<float>& s) {
  auto& a = dimensions::Refinement_Arrays;
  static constexpr std::string_view names[] = {"x", "intensity", "standard deviation"};
  const int wanted = esd ? 3 : 2;
  int done = 0;
  std::string line;
  while (done < count && next_record(line)) {
    const std::string_view t = trim(line);
    if (t.starts_with("BANK")) {
      push_back_line();
      break;
    }
    if (t == "END") break;
    if (t.empty() || t[0] == '#' || t[0] == '!') continue;
    const std::vector<std::string_view> w = diffraction_patterns::Line_Words(t);
    float v[3] = {0, 0, 0};
    for (int k = 0; k < wanted; ++k) {
      if (k >= static_cast<int>(w.size()))
        stop_at_line(n, "field " + std::to_string(k + 1) + " (" + std::string(names[k]) +
                            ") is missing: an " + (esd ? "FXYE" : "FXY") + " line holds x, y" +
                            (esd ? " and the standard deviation" : ""),
                     Intensity_Error);
      if (!parse_number(w[static_cast<std::size_t>(k)], v[k]))
        stop_at_value(n, state.line, k + 1, names[k], w[static_cast<std::size_t>(k)], Intensity_Error);
    }
    ++done;
    a.TXV(done, n) = v[0] / f;
    a.Y(done, n) = v[1];
    s[static_cast<std::size_t>(done)] = esd ? v[2] : 0.0f;
  }
  data_end_line = state.line;
  return done;
}

}  // namespace

void Read_GSAS_File(int n) {
  auto& p = tables::Pattern_Tables(n);
  auto& d = Pattern_Data(n);
  auto& a = dimensions::Refinement_Arrays;
  const auto& irf = tables::IRF_Tables(n);
  std::string line;
  if (state.fresh_file) {
    std::vector<std::string> rec;
    runtime::Format_Records("(/,A)", {" => Heading of GSAS file:"}, rec);
    for (const auto& r : rec) listing(r);
    bool found = false;
    for (int k = 1; k <= 7 && next_record(line); ++k) {
      line.resize(80, ' ');
      put("(4X,A)", {line});
      if (line.compare(0, 4, "BANK") == 0) {
        found = true;
        break;
      }
    }
    if (!found) stop(Gsas_No_Bank);
  } else {
    // The next bank: comment, monitor and blank lines may stand between the
    // banks, as Mantid writes "# Data for spectrum :2" before each.
    bool found = false;
    while (next_record(line)) {
      line.resize(80, ' ');
      if (line.compare(0, 4, "BANK") == 0) {
        found = true;
        break;
      }
      put("(4X,A)", {std::string(runtime::Trim_Right(line))});
    }
    if (!found) stop(Gsas_No_Bank);
  }
  const Bank_Line b = read_bank_line(n, line);
  put("(A,I2)", {" => Number of items read in BANK line: ", b.words});
  put("(A,3I5)", {" -> IBANK,NCHAN,NREC: ", b.ibank, b.nchan, b.nrec});
  put("(A,A)", {" -> BINTYP          : ", b.bintyp});
  put("(A,4F14.3)", {" -> COEFFS          : ", b.bcoef[0], b.bcoef[1], b.bcoef[2], b.bcoef[3]});
  put("(A,A)", {" -> DATTYP          : ", b.dattyp});
  const bool tof = p.Job < 0;
  const float f = tof ? 1.0f : 100.0f;
  int npts = b.nchan;
  const bool ralf = b.dattyp == "ALT" && b.bintyp == "RALF";
  // A RALF bank keeps one point fewer than its channels.
  need_points(ralf ? static_cast<long long>(npts) - 1 : npts);
  if (npts < 1) check_points(n, npts);
  const int maxp = tables::Run_Dimensions.MaxPOINT;
  std::vector<float> s(static_cast<std::size_t>(npts) + 1);
  const std::string file = data_file_name(n);
  auto short_bank = [&](int read) {
    if (read < npts) short_data_warning(n, data_end_line, "the BANK line (NCHAN)", npts, read);
  };

  // GSAS-II and the programs after it write the constant binning as "CONS".
  const bool constant = b.bintyp == "CONST" || b.bintyp == "CONS";
  // Logarithmic binning (Mantid, ISIS, SNS): BCOEF1 is the first time, BCOEF2
  // the last, BCOEF3 the ratio dt/t of each bin; point i lies at
  // BCOEF1 (1 + dt/t)^(i-1).
  const bool slog = b.bintyp == "SLOG";
  if (slog && (b.dattyp == "STD" || b.dattyp == "ESD") && !(b.bcoef[0] > 0.0f && b.ratio > 0.0))
    stop(Gsas_Slog_Coefficients);
  const auto abscissa = [&](int i) {
    return slog ? diffraction_patterns::Gsas_Slog_Abscissa(b.bcoef[0] / f, b.ratio, i - 1)
                : p.Thmin + static_cast<float>(i - 1) * p.Step;
  };
  // The range of a bank of npts points, and a logarithmic bank's mean step.
  const auto set_range = [&](int npts) {
    p.Thmax = abscissa(npts);
    if (slog) p.Step = npts > 1 ? (p.Thmax - p.Thmin) / static_cast<float>(npts - 1) : 0.0f;
  };
  if (b.dattyp == "STD") {
    if (!constant && !slog) stop(Gsas_Std_Bintyp);
    d.Constant_Step = slog ? 0 : 1;
    p.Thmin = b.bcoef[0] / f;
    p.Step = b.bcoef[1] / f;
    int read = 0;
    if (!tof) {
      read = read_records(n, "(10(i2,f6.0))", 10, 1, npts, [&](int i, std::span<float> v, std::span<int> c) {
        a.Y(i, n) = v[0];
        a.IWW(i, n) = c[0];
      }, true, {"count", "intensity"});
    } else {
      for (int i = 1; i <= maxp; ++i) a.IWW(i, n) = 1;
      read = read_records(n, "(10f8.0)", 10, 1, npts, [&](int i, std::span<float> v, std::span<int>) {
        a.Y(i, n) = v[0];
      }, false, {"intensity"});
    }
    short_bank(read);
    npts = read;
    check_points(n, npts);
    for (int i = 1; i <= npts; ++i) {
      if (a.Y(i, n) <= 1e-5f) a.Y(i, n) = 1.0f;
      if (a.IWW(i, n) <= 0) a.IWW(i, n) = 1;
      a.VAR(i, n) = a.Y(i, n) / static_cast<float>(a.IWW(i, n));
      a.TXV(i, n) = abscissa(i);
    }
    set_range(npts);
    p.Count_Normalisation = 1.0f;
    d.NPTS = npts;
    return;
  }

  int zero_sigma = 0;
  auto variance = [&](float sigma) {
    if (sigma > 0.0f) return sigma * sigma;
    ++zero_sigma;
    return 1.0f;
  };
  double ratio = 0.0;
  if (b.dattyp == "ESD") {
    if (!constant && !slog) stop(Gsas_Esd_Bintyp);
    d.Constant_Step = slog ? 0 : 1;
    p.Thmin = b.bcoef[0] / f;
    p.Step = b.bcoef[1] / f;
    const int read = read_records(n, "(10f8.0)", 5, 2, npts, [&](int i, std::span<float> v, std::span<int>) {
      a.Y(i, n) = v[0];
      s[static_cast<std::size_t>(i)] = v[1];
    }, false, {"intensity", "standard deviation"});
    short_bank(read);
    npts = read;
    check_points(n, npts);
    for (int i = 1; i <= npts; ++i) {
      a.VAR(i, n) = variance(s[static_cast<std::size_t>(i)]);
      a.TXV(i, n) = abscissa(i);
      ratio += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
    }
    set_range(npts);
  } else if (b.dattyp == "ALT") {
    if (b.bintyp != "RALF" && !constant) stop(Gsas_Alt_Bintyp);
    auto take = [&](int i, std::span<float> v, std::span<int>) {
      a.TXV(i, n) = v[0];
      a.Y(i, n) = v[1];
      s[static_cast<std::size_t>(i)] = v[2];
    };
    if (ralf) {
      d.Constant_Step = 0;
      listing(" => Input Data for format RALF are internally modified");
      listing(" => The format of the triplets TOF,Y,Sigma is read as");
      listing("                FMT = 4(F8.0,F7.4,F5.4)");
      listing("    The input TOF is divided by 32 and then ");
      listing("    Intensities and Standard deviations are trasformed as:");
      listing("          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))");
      listing("          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
      const int read = read_records(n, "(4(F8.0,F7.4,F5.4))", 4, 3, npts, take, false,
                                    {"abscissa", "intensity", "standard deviation"});
      short_bank(read);
      npts = read;
      for (int i = 1; i <= npts; ++i) a.TXV(i, n) /= 32.0f;
      for (int i = 1; i < npts; ++i) {
        const float w = a.TXV(i + 1, n) - a.TXV(i, n);
        if (!(w > 0.0f))
          stop(Format_Text("(a," + int_field(6, i + 1) + ",a,a)",
                           {" => GSAS RALF abscissae do not increase at point", i + 1, " of ", file}));
        a.Y(i, n) = 1000.0f * a.Y(i, n) / w;
        a.VAR(i, n) = variance(1000.0f * s[static_cast<std::size_t>(i)] / w);
      }
      npts = npts - 1;
      check_points(n, npts);
      for (int i = 1; i <= npts; ++i) ratio += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
      p.Thmin = b.bcoef[0] / 32.0f;
      p.Step = b.bcoef[1] / 32.0f;
      p.Thmax = a.TXV(npts, n);
    } else {
      d.Constant_Step = 1;
      const int read = read_records(n, "(4(F8.0,F7.4,F5.4))", 4, 3, npts, take, false,
                                    {"abscissa", "intensity", "standard deviation"});
      short_bank(read);
      npts = read;
      check_points(n, npts);
      for (int i = 1; i <= npts; ++i) {
        a.VAR(i, n) = variance(s[static_cast<std::size_t>(i)]);
        ratio += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
      }
      p.Thmin = b.bcoef[0];
      p.Step = b.bcoef[1];
      p.Thmax = a.TXV(npts, n);
    }
  } else if (b.dattyp == "FXYE" || b.dattyp == "FXY") {
    const bool esd = b.dattyp == "FXYE";
    d.Constant_Step = 0;
    const int read = read_free_points(n, esd, f, npts, s);
    short_bank(read);
    npts = read;
    check_points(n, npts);
    for (int i = 1; i <= npts; ++i) {
      // FXY gives no deviation: the counts are their own variance, as in STD.
      a.VAR(i, n) = esd ? variance(s[static_cast<std::size_t>(i)]) : (a.Y(i, n) > 1e-5f ? a.Y(i, n) : 1.0f);
      ratio += a.VAR(i, n) / std::max(a.Y(i, n), 0.001f);
    }
    p.Thmin = a.TXV(1, n);
    p.Thmax = a.TXV(npts, n);
    p.Step = (p.Thmax - p.Thmin) / static_cast<float>(npts - 1);
  } else {
    stop(" => Only DATTYP=STD, ESD, ALT, FXY or FXYE is allowed: DATTYP=" + b.dattyp + " in " + file);
  }
  p.Count_Normalisation = static_cast<float>(ratio / npts);
  if (zero_sigma > 0)
    put("(a," + int_field(6, zero_sigma) + ",a)",
        {" => Zero or negative standard deviation at", zero_sigma, " points: variance set to 1.0"});

  // The range window of the resolution file.
  if (irf.Tof_Min_i > 1.0f && irf.Tof_Max_i > 1.0f) {
    int kept = 0;
    for (int i = 1; i <= npts; ++i) {
      const float x = a.TXV(i, n);
      if (x < irf.Tof_Min_i) continue;
      if (x > irf.Tof_Max_i) break;
      ++kept;
      a.TXV(kept, n) = x;
      a.Y(kept, n) = a.Y(i, n);
      a.VAR(kept, n) = a.VAR(i, n);
    }
    if (kept < 1)
      stop(Format_Text("(a,i3,a,2f12.3,a)", {No_Point_In_Window, n, " in the window", irf.Tof_Min_i,
                                              irf.Tof_Max_i, " "}));
    npts = kept;
    p.Thmin = a.TXV(1, n);
    p.Thmax = a.TXV(npts, n);
  }
  d.NPTS = npts;
}

}  // namespace qv::observed_data
