/*
 * Fills a pattern record from a file: the file is opened, the mode keyword is normalised and
 * looked up in a table, the matching reader takes the unit, and the unit is closed. Readers report
 * through the shared Pattern_Error_State, not by a return value, so the close and the sigma
 * conversion run after a failed read too.
 */
#include "library/diffraction_patterns/pattern_file.h"

#include <cmath>
#include <string>

#include "library/diffraction_patterns/cell_count_files.h"
#include "library/diffraction_patterns/counts_files.h"
#include "library/diffraction_patterns/dmc_files.h"
#include "library/diffraction_patterns/free_format_files.h"
#include "library/diffraction_patterns/gsas_files.h"
#include "library/diffraction_patterns/nls_files.h"
#include "library/diffraction_patterns/panalytical_files.h"
#include "library/diffraction_patterns/reader_support.h"
#include "library/diffraction_patterns/socabim_files.h"
#include "library/diffraction_patterns/time_variable_files.h"
#include "library/diffraction_patterns/xydata_files.h"
#include "library/diffraction_patterns/y5r_files.h"
#include "library/text/text_basics.h"
#include "platform/runtime/units.h"

namespace qv::diffraction_patterns {

namespace {

enum class Reader { Y5R, NLS, H71, Cell_Counts, Cell_Counts_Old, DMC, Socabim, XYSigma, GSAS, GSAS_TOF, Panalytical,
                    Time_Variable, Free_Format };

// Keywords must be upper case, without trailing blanks and at most 12 characters long, since they
// are compared with a mode word cut and trimmed that way; TIMEVARIABLE uses all 12.
struct Mode_Row {
  std::initializer_list<std::string_view> keywords;
  Reader reader;
  const char* kind;
  const char* prefix;
};

// The mode table, tested in order; the free format takes every other word.
const Mode_Row mode_rows[] = {
    {{"Y5R", "Y83"}, Reader::Y5R, "neutrons_cw", "  3  - "},
    {{"NLS"}, Reader::NLS, "xrays_cw", "  4  - "},
    {{"H71"}, Reader::H71, "neutrons_cw", "  5  - "},
    {{"Y5K", "Y8R", "8P5", "H76"}, Reader::Cell_Counts, "neutrons_cw", "  6  - "},
    {{"Y5KOLD", "Y8ROLD", "OLDY5K", "OLDY8R"}, Reader::Cell_Counts_Old, "neutrons_cw", "  1  - "},
    {{"DMC", "HRPT"}, Reader::DMC, "neutrons_cw", "  8  - "},
    {{"SOCABIM"}, Reader::Socabim, "xrays_cw", "  9  - "},
    {{"XYSIGMA"}, Reader::XYSigma, "unknown", " 10  - "},
    {{"GSAS"}, Reader::GSAS, "constant_wavelength", " 12  - "},
    {{"GSASTOF"}, Reader::GSAS_TOF, "neutrons_tof", " 12  - "},
    {{"PANALYTICAL"}, Reader::Panalytical, "xrays_cw", " 13  - "},
    {{"TIMEVARIABLE"}, Reader::Time_Variable, "xrays_cw", " 11  - "},
};

// Never clears constant_step: for GSAS, GSASTOF, PANALYTICAL and TIMEVARIABLE the value already in
// the record stands.
void set_row_texts(Diffraction_Pattern_Type& p, const Mode_Row& row, std::string_view mode) {
  p.kind = row.kind;
  const bool tof = row.reader == Reader::GSAS_TOF;
  p.scat_var = tof ? "TOF" : "2theta";
  p.x_legend = tof ? "TOF(micro-seconds)" : "2theta(degrees)";
  p.y_legend = "Intensity (arb. units)";
  p.instrument = std::string(row.prefix) + std::string(mode);
  if (row.reader != Reader::GSAS && !tof && row.reader != Reader::Panalytical &&
      row.reader != Reader::Time_Variable)
    p.constant_step = true;
}

// Gives 0 for a record without points or with x shorter than npts, which the tests against 180
// then take as 2theta.
float last_abscissa(const Diffraction_Pattern_Type& p) {
  if (p.npts < 1 || p.x.size() < static_cast<std::size_t>(p.npts)) return 0.0f;
  return p.x[static_cast<std::size_t>(p.npts - 1)];
}

}  // namespace

void Read_Pattern_File(std::string_view file_name, Diffraction_Pattern_Type& p, std::optional<std::string_view> mode,
                       std::optional<runtime::Text_Ref> header, bool sigma_request) {
  Reset_Pattern_Error();
  std::string name;
  const int unit = Open_Pattern_Input(file_name, " Error opening the file: ", name);
  // Leaving before the name fields are stored keeps the caller's record unchanged when the file
  // cannot be opened.
  if (unit < 0) return;
  std::string base, path;
  Split_File_Name(name, base, path);
  p.file_name = base;
  p.file_path = path;

  // The mode in 12 characters, upper case; the GSASTOF rule.
  std::string normal = mode ? text::Upper_Case(mode->substr(0, std::min<std::size_t>(mode->size(), 12))) : "DEFAULT";
  normal = std::string(runtime::Trim_Right(normal));
  std::string tof_type;
  // GSASTOF3 gives the reader the argument "TOF3", plain GSASTOF gives "TOF " with a blank; the
  // digit is then dropped so that both find the same table row.
  if (normal.substr(0, 7) == "GSASTOF") {
    tof_type = normal.size() == 7 ? "TOF " : "TOF" + normal.substr(7, 1);
    normal = "GSASTOF";
  }
  const std::string given = mode ? std::string(*mode) : std::string();
  const Mode_Row* row = nullptr;
  // Whole words are compared, so Y5KOLD does not stop at the Y5K row.
  for (const Mode_Row& r : mode_rows) {
    for (std::string_view k : r.keywords)
      if (normal == k) row = &r;
    if (row) break;
  }

  if (!row) {
    Read_Pattern_FreeFormat(unit, p);
    if (!Pattern_Error_State.flag) {
      p.kind = "unknown";
      p.instrument = "  0  - Free format  ";
      p.constant_step = true;
      // Legends already present after the read are kept; only blank ones are filled. The last
      // abscissa decides the variable, as a 2theta angle cannot pass 180 degrees: 15000 gives TOF,
      // 180 itself 2theta.
      if (p.y_legend.is_blank()) p.y_legend = "Intensity (arb. units)";
      if (p.x_legend.is_blank()) {
        const bool tof = last_abscissa(p) > 180.0f;
        p.scat_var = tof ? "TOF" : "2theta";
        p.x_legend = tof ? "TOF(micro-seconds)" : "2theta(degrees)";
      } else if (p.scat_var.is_blank()) {
        p.scat_var = "2theta";
      }
    }
  } else if (row->reader == Reader::XYSigma) {
    const std::size_t dot = base.rfind('.');
    // Three characters from the last dot are compared, in exact case. On a match, kind and
    // instrument stay as they are after the reader.
    const bool gr = dot != std::string::npos && base.compare(dot, 3, ".gr") == 0;
    Read_Pattern_XYSigma(unit, p, gr, header);
    if (!gr) {
      p.kind = "unknown";
      p.instrument = std::string(row->prefix) + given;
    }
    if (p.scat_var.is_blank()) p.scat_var = last_abscissa(p) > 180.0f ? "TOF" : "2theta";
  } else if (row->reader == Reader::Panalytical) {
    // With the texts stored first, anything the reader puts in these fields wins, and they are
    // present even when no branch below takes the extension.
    set_row_texts(p, *row, given);
    const std::size_t dot = base.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : text::Upper_Case(base.substr(dot, 6));
    if (ext == ".CSV")
      Read_Pattern_Panalytical_CSV(unit, p);
    else if (ext == ".UDF")
      Read_Pattern_Panalytical_UDF(unit, p);
    else if (ext == ".JCP")
      Read_Pattern_Panalytical_JCP(unit, p);
    else if (ext == ".XRDML")
      Read_Pattern_Panalytical_XRDML(unit, p);
  } else {
    switch (row->reader) {
      case Reader::Y5R: Read_Pattern_Y5R_Y83(unit, p); break;
      case Reader::NLS: Read_Pattern_NLS(unit, p); break;
      case Reader::H71: Read_Pattern_H71(unit, p); break;
      case Reader::Cell_Counts: Read_Pattern_Cell_Counts(unit, p); break;
      case Reader::Cell_Counts_Old: Read_Pattern_Cell_Counts_Old(unit, p); break;
      case Reader::DMC: Read_Pattern_DMC(unit, p); break;
      case Reader::Socabim: Read_Pattern_Socabim(unit, p); break;
      case Reader::GSAS: Read_Pattern_GSAS(unit, p); break;
      case Reader::GSAS_TOF: Read_Pattern_GSAS(unit, p, tof_type); break;
      case Reader::Time_Variable: Read_Pattern_Time_Variable(unit, p); break;
      default: break;
    }
    // Here the row's texts come last and overwrite what the reader may have stored in those
    // fields.
    set_row_texts(p, *row, given);
  }

  // The close status is held until the end, so a failed close does not skip the conversion.
  const int closed = runtime::Close_Unit(unit);
  if (sigma_request) {
    // A variance of 400 becomes a sigma of 20; the flag must change together with the values.
    for (float& s : p.sigma) s = std::sqrt(s);
    p.sigma_is_variance = false;
  }
  if (closed != runtime::Io_Ok) Set_Pattern_Error(" Problems closing the data file: " + name);
}

}  // namespace qv::diffraction_patterns
