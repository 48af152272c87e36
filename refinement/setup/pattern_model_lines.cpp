// The model lines of a pattern and the Laue block with its spectrum file.
#include "refinement/setup/pattern_model_lines.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/listing_io.h"
#include "refinement/setup/stage_entries.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/run_state.h"

namespace qv::setup {
namespace {

using tables::Global_Parameters;
using tables::Pattern_Tables;

// Writes the model lines of one pattern to the run listings, taking settings from
// Pattern_Tables(n) and refinable values with their codewords from numbered slots of
// Global_Parameters through two short accessors. What a slot means depends on the kind of pattern:
// slot 14 begins the background coefficients in one place and belongs to the absorption model of a
// Laue pattern in another. The functions mostly print, but the Laue block also sets the wavelength
// limits. For a spectrum held in a file it first runs the reader, which fills the wavelength
// table, the BK column and the point count that the listing then shows.
float value(int slot, int n) { return Global_Parameters.Value(slot, n); }
float code(int slot, int n) { return Global_Parameters.Code(slot, n); }

// Six values of slots first..first+5 under `vf` and their codewords under
// `cf`, one record each.
void six_and_codes(int first, int n, const char* vf = "(6f12.5)", const char* cf = "(6f12.2)") {
  // The values and codewords go out as two records in the same slot order and with the same field
  // width, so under the default formats each codeword stands below its value. The caller must make
  // sure that slots first to first+5 exist.
  Write_Out(vf, {value(first, n), value(first + 1, n), value(first + 2, n), value(first + 3, n), value(first + 4, n),
                 value(first + 5, n)});
  Write_Out(cf, {code(first, n), code(first + 1, n), code(first + 2, n), code(first + 3, n), code(first + 4, n),
                 code(first + 5, n)});
}

// A header line, an empty line, then six values and six codewords, in one
// write of format (A,/,/,6E12.5,/,6F12.2).
void titled_six(const char* title, int first, int n) {
  Write_Out("(a,/,/,6e12.5,/,6f12.2)",
            {title, value(first, n), value(first + 1, n), value(first + 2, n), value(first + 3, n), value(first + 4, n),
             value(first + 5, n), code(first, n), code(first + 1, n), code(first + 2, n), code(first + 3, n),
             code(first + 4, n), code(first + 5, n)});
}

void write_items(int unit, std::string_view format, const std::vector<runtime::Out_Item>& items) {
  // The format is parsed at run time because background_groups builds it as a string whose length
  // depends on the number of groups.
  runtime::Edit_Format f;
  runtime::Parse_Edit_Format(format, f);
  runtime::Write_Formatted(unit, f, std::span<const runtime::Out_Item>(items.data(), items.size()));
}

// Values and codewords of `groups` groups of six from slot 14 on, each
// group's values then its codewords.
void background_groups(const char* title, int groups, const char* vfmt, int n) {
  // The format grows in step with the item list, and the two must stay matched. With 3 groups and
  // "e12.5" it becomes (a, then three times /,6e12.5,/,6f12.2), fed by 1 + 3 * 12 = 37 items taken
  // from slots 14 to 31. With 4 groups the last slot is 37.
  std::string fmt = "(a";
  std::vector<runtime::Out_Item> items{title};
  for (int g = 0; g < groups; ++g) {
    fmt += std::string(",/,6") + vfmt + ",/,6f12.2";
    for (int k = 0; k < 6; ++k) items.emplace_back(value(14 + 6 * g + k, n));
    for (int k = 0; k < 6; ++k) items.emplace_back(code(14 + 6 * g + k, n));
  }
  write_items(Out_Unit, fmt + ")", items);
}

// The unit is held only while the spectrum file is being read. Once the file is open, each way out
// of Read_Spectrum_File closes it, the error stops included.
constexpr int Spectrum_Unit = 71;

}  // namespace

void List_Data_Format_Line(int n) {
  // Entry 0 is a placeholder, so a format number indexes its text directly. A new format needs
  // both a text here and a higher upper bound in the range test below.
  static const char* const text[] = {
      "",
      " => Data in Y5K,Y8R (Norvald) format for pattern:",
      " => Data in Y5R(Norvald) format, Step=0.2 in 2theta for pattern:",
      " => Data in Y5R,Y83 format for pattern:",
      " => Data in BNBL(Synchrotron) format for pattern:",
      " => Data in GENERAL FORMAT for TWO AXIS instrument for pattern:",
      " => Data in Y5K,Y8R format as prepared by Y5K(Y8R)SUM for pattern:",
      " => Data in Y1K,Y83L format for pattern:",
      " => Data in DMC format at Wurenlingen for pattern:",
      " => UXD data from Socabim Eva-2 Software for pattern:",
      " => X-Y type of data: 2theta/TOF/E(Kev) Intens sigma for pattern:",
      " => Variable time data collection (format as LHPM) for pattern:",
      " => Data read from GSAS file for pattern:",
  };
  int ins = Pattern_Tables(n).Ins;
  // Formats -4 and -11 share the text of 4 and 11. Another negative number, 0 or a number above 12
  // prints no line at all.
  if (ins == -4 || ins == -11) ins = -ins;
  if (ins < 1 || ins > 12) return;
  Write_Both("(/,a,i3)", {text[ins], n});
}

void List_Wavelength_Block(int n) {
  const auto& p = Pattern_Tables(n);
  Write_Both("(a,2f8.5)", {" => Wavelengths: ", p.Lambda1, p.Lambda2});
  Write_Out("(a,f8.4)", {" => Alpha2/Alpha1 ratio: ", p.Ratio});
  if (p.Ratio_Was_Negative == 1) Write_Out_Line(" => Different U,V,W parameters for Lambda(2) will be read");
  if (p.Ins == 4)
    Write_Both("(a,f8.4,/,a,f8.4)", {" => Cos(Monochromator angle)= ", p.Cthm, " => Polarization= ", p.Rpolarz});
  else
    Write_Both("(a,f8.4)", {" => Cos(Monochromator angle)= ", p.Cthm});
  Write_Out("(a,f8.3,a)", {" => Asymmetry correction for angles lower than ", p.AsyLim, " degrees"});
  Write_Both("(a,2f8.4)", {" => Absorption correction (AC), muR-eff = ", p.muR, p.muR2});
  // The geometry is named only when there is an absorption to correct for; with muR at or below
  // 1.0e-6 the preceding line with its values is the whole record. An Iabscor other than 1, 2 or 4
  // adds no geometry line.
  if (p.muR > 1.0e-6f) {
    switch (p.Iabscor) {
      case 1: Write_Both_Line(" => AC : Transmission geometry (STOE)"); break;
      case 2: Write_Both_Line(" => AC : Cylinder Debye-Scherrer geometry (formula of Hewat)"); break;
      case 4: Write_Both_Line(" => AC : Cylinder Debye-Scherrer geometry (formula of Lobanov and alte da Veiga)"); break;
      default: break;
    }
  }
}

void List_Microabsorption(int n) {
  const int ilo = Pattern_Tables(n).Ilo;
  if (ilo != 0 && ilo != 3 && ilo != -1) return;
  // The summary gets just the notice; the parameters in slots 10 to 12 and their codewords go to
  // the output listing.
  runtime::Write_Formatted(Sum_Unit, "(a)", {" => Microabsorption is refined"});
  Write_Out("(a,3(f8.4,f8.2))", {" => Microabsorption parameters P0,Cp,Tau: ", value(10, n), code(10, n), value(11, n),
                                 code(11, n), value(12, n), code(12, n)});
}

void List_Instrument_Constants(int n) {
  const auto& p = Pattern_Tables(n);
  // Uni 2 and Uni 1 print the same quantities with different wording, and any other Uni prints
  // nothing. The coefficients come from the Total_ fields of the pattern, while their codewords
  // come from slots 2 and 3.
  if (p.Uni == 2) {
    Write_Out("(a,2f10.3,/,a,2f10.3,/,a,f10.3)",
              {" =>    s=1/d to Energy(Kev) coefficient dtt1 and code: ", p.Total_Dtt1, code(2, n),
               " =>    s=1/d to Energy(Kev) coefficient dtt2 and code: ", p.Total_Dtt2, code(3, n),
               " => X-rays Energy Dispersive 2theta detector angle: ", p.Bank_Two_Theta});
    return;
  }
  if (p.Uni != 1) return;
  Write_Out("(a,2f10.3,/,a,2f10.3,/,a,f10.3)",
            {" => D-spacing to T.O.F. coefficient dtt1 and code: ", p.Total_Dtt1, code(2, n),
             " => D-spacing to T.O.F. coefficient dtt2 and code: ", p.Total_Dtt2, code(3, n),
             " => T.O.F. 2theta average detector angle      : ", p.Bank_Two_Theta});
  // Profile function 10 adds a second set of constants for the thermal part of the spectrum. The
  // repeat count 5 in the format must equal the number of label, value and codeword triples that
  // follow.
  if (p.Npr != 10) return;
  Write_Out("(5(a,2f10.3,/))", {" => T.O.F. Zero for Thermal spectrum and code : ", value(4, n), code(4, n),
                                " => D-spacing to T.O.F. coefficient 1 and code: ", p.Total_Dtt1t, code(5, n),
                                " => D-spacing to T.O.F. coefficient 2 and code: ", p.Total_Dtt2t, code(6, n),
                                " => Cross-over position in s=1/d      and code: ", value(7, n), code(7, n),
                                " => Width of the cross-over region    and code: ", value(8, n), code(8, n)});
}

void List_Background_Parameters(int n) {
  const auto& p = Pattern_Tables(n);
  // The sign matters: +1 and -1 are different models. A value without a case here prints nothing.
  switch (Signed_Nba(n)) {
    case 1:
      // With a = 1 and b = c = d = 0 the formula gives back the background as it was read. Here a
      // and b scale and shift the intensity, c and d the 2theta scale.
      Write_Out("(/,a,/,a,/)", {" => Background read from file and transformed according to:",
                                "    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b"});
      Write_Out("(a,/,/,10x,4f12.6,/,10x,4f12.2)",
                {" => Background coefficients a,b,c,d and codes ==>", value(14, n), value(15, n), value(16, n),
                 value(17, n), code(14, n), code(15, n), code(16, n), code(17, n)});
      break;
    case -1:
      titled_six(" => Background Polynomial parameters and codes ==>", 14, n);
      titled_six(" => Background Bc(i) parameters and codes ==>", 26, n);
      titled_six(" => Background D(i) parameters and codes ==>", 32, n);
      break;
    case -2: Write_Both("(a,f8.2)", {" => Window for Fourier filtering :", p.Fourier_Filtering_Window}); break;
    // Three groups of six cover slots 14 to 31, and the four groups of the Chebychev case cover 14
    // to 37.
    case -4: background_groups(" => Background parameters and codes for cosine Fourier series ==>", 3, "e12.5", n); break;
    case -5: background_groups(" => Background parameters and codes for Chebychev polynomials ==>", 4, "f12.5", n); break;
    default: break;
  }
}

namespace {

// A damaged spectrum file: the unit closed, the run stopped with the line.
void bad_spectrum(const std::string& what) {
  // The unit is closed before the stop, so that it is not left connected to the damaged file.
  runtime::Close_Unit(Spectrum_Unit);
  Stop_Run(what);
}

}  // namespace

void Read_Spectrum_File(int n) {
  auto& p = Pattern_Tables(n);
  const std::string file(p.Histogram_File.trimmed());
  runtime::Open_Options old;
  old.status = runtime::File_Status::Old;
  old.action = runtime::File_Action::Read;
  // Status Old demands an existing file, so a mistyped name ends here and does not create an empty
  // file. The lines below rely on Stop_Run not returning.
  if (runtime::Open_Unit(Spectrum_Unit, file, old) != runtime::Io_Ok)
    Stop_Run(" => The incident-spectrum file " + file + " of pattern " + std::to_string(n) + " cannot be opened");
  auto& bk = dimensions::Refinement_Arrays.BK;
  // The limit is the smaller of the first extent of BK and the MaxPOINT of the run. If BK is not
  // allocated the limit is 0, and the first point read already stops the run instead of being
  // written to missing storage.
  const int max_points = bk.allocated() ? std::min(bk.extent(1), tables::Run_Dimensions.MaxPOINT) : 0;
  auto& wavelengths = tables::Histogram_Wavelengths[static_cast<std::size_t>(n)];
  // The table is emptied first, so points of an earlier read do not survive. The unused element
  // makes the index equal to the point number: after count points the size is count + 1 and
  // element count is the last wavelength accepted.
  wavelengths.assign(1, 0.0f);  // element 0 unused
  std::string record;
  int line = 0, count = 0;
  while (runtime::Read_Record(Spectrum_Unit, record) == runtime::Io_Ok) {
    // Skipped lines are counted too, so the number in a message is the position in the file and
    // not the number of the point.
    ++line;
    // Only the first 256 characters of a record are looked at.
    const std::string la = runtime::Adjust_Left(record.substr(0, std::min<std::size_t>(record.size(), 256)));
    if (la.empty() || la[0] == '!' || la.compare(0, 2, "XY") == 0 || la.compare(0, 3, "TIT") == 0) continue;
    float lambda = 0.0f, flux = 0.0f;
    // A line that is not two numbers is no point of the spectrum.
    if (runtime::List_Read_Text(la, {lambda, flux}) != runtime::Io_Ok) continue;
    const std::string where = " => The incident-spectrum file " + file + ", line " + std::to_string(line) + ": ";
    if (!std::isfinite(lambda)) bad_spectrum(where + "field 1 (wavelength) is not a finite number");
    if (!std::isfinite(flux)) bad_spectrum(where + "field 2 (flux) is not a finite number");
    // Equal wavelengths are refused as well: 1.20 followed by 1.20 stops the run. The first point
    // has no predecessor and is exempt.
    if (count >= 1 && !(lambda > wavelengths[static_cast<std::size_t>(count)]))
      bad_spectrum(where + "field 1 (wavelength) does not ascend");
    // The test comes before the point is stored, which keeps the write to BK in range. With a
    // limit of 100, the 101st point stops the run.
    if (count + 1 > max_points) {
      runtime::Close_Unit(Spectrum_Unit);
      Stop_Run(" => The incident-spectrum file " + file + " holds more than " + std::to_string(max_points) +
               " points (line " + std::to_string(line) + ")");
    }
    ++count;
    wavelengths.push_back(lambda);
    bk(count, n) = flux;
  }
  runtime::Close_Unit(Spectrum_Unit);
  if (count < 2)
    Stop_Run(" => The incident-spectrum file " + file + " holds " + std::to_string(count) +
             " points: at least two are needed");
  // The pattern's own fields are set only once the whole file has been accepted. Since the
  // wavelengths ascend, the first and the last are the limits; 0.8 and 2.0 give a Lambda_norm of
  // 1.4.
  p.Histogram_Count = count;
  p.Lambda_min = wavelengths[1];
  p.Lambda_max = wavelengths[static_cast<std::size_t>(count)];
  p.Lambda_norm = (p.Lambda_min + p.Lambda_max) / 2.0f;
}

void List_Laue_Pattern(int n) {
  Trace_Entry("List_Laue_Pattern", n);
  auto& p = Pattern_Tables(n);
  Write_Out("(/,a,i4)", {" => Number of Integrated intensity files to be read: ", p.Laue_Sets});
  const auto& files = tables::Laue_File_Names[static_cast<std::size_t>(n)];
  for (int i = 1; i <= p.Laue_Sets; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Laue_Sets may be larger than the list of names; a set without an entry is then listed with
    // an empty name instead of being read past the end.
    const std::string name = k < files.size() ? std::string(files[k].trimmed()) : std::string();
    Write_Out("(a,i4,a)", {"      -> File #", i, ":" + name});
  }
  Write_Out("(/,a,2f9.5,a)", {" => Calculated intensities to be generated in the sinTheta/Lambda range: ", p.Thmin,
                              p.Thmax, " reciprocal angstroms"});
  Write_Out("(a,f9.5,a)",
            {" => The width for indexing is Delta(sinTheta/Lambda): ", p.Step, " reciprocal angstroms"});
  switch (p.Inc_Spect) {
    case 0:
      Write_Out("(/,a)", {" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths"});
      break;
    case 1:
      Write_Out("(/,a)", {" => Modelling of incident spectrum with exponential of Chebychev polynomials"});
      Write_Out_Line("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
      Write_Out("(3f20.5)", {p.Lambda_min, p.Lambda_max, p.Lambda_norm});
      Write_Out_Line(" -> Chebychev coefficients and refinement codes:  ");
      // Ten records of six coefficients: k = 1 starts at slot 41 and k = 10 at slot 95, so the
      // series fills slots 41 to 100.
      for (int k = 1; k <= 10; ++k) six_and_codes(34 + 6 * k + 1, n);
      break;
    case 2:
      // The read must come before the listing, because it sets the point count and the wavelength
      // limits printed below.
      Read_Spectrum_File(n);
      Write_Out("(/,a)", {" => Modelling of incident spectrum with FIXED Histogram"});
      Write_Out_Line("    The histogram is stored in file: " + std::string(p.Histogram_File.trimmed()));
      Write_Out("(a,i5,2(a,f10.5),a)", {"    It contains ", p.Histogram_Count, " points between Lambda_min =",
                                        p.Lambda_min, " and lambda_max =", p.Lambda_max, " angstroms"});
      break;
    default: {
      // Inc_Spect is the number of tabulated points.
      const int points = p.Inc_Spect;
      // The control file's wavelengths, when the set-up holds none of its own.
      auto& w = tables::Histogram_Wavelengths[static_cast<std::size_t>(n)];
      // A table usable for this pattern has points + 1 elements, so a size of 5 or less for 5
      // points triggers the copy from Background_Position. The bounds are tested first, since the
      // flux of point i sits in slot 40 + i and must stay within N_Global_Slots.
      if (points >= 1 && points + 40 <= tables::N_Global_Slots && static_cast<int>(w.size()) <= points) {
        w.assign(1, 0.0f);
        for (int i = 1; i <= points; ++i) w.push_back(p.Background_Position[static_cast<std::size_t>(i)]);
      }
      // After the copy the table is long enough, so what stops the run here is a point count
      // outside the range, a negative Inc_Spect included.
      if (points < 1 || points + 40 > tables::N_Global_Slots || static_cast<int>(w.size()) <= points)
        Stop_Run(" => Pattern " + std::to_string(n) + ": the incident spectrum needs from 1 to " +
                 std::to_string(tables::N_Global_Slots - 40) + " tabulated wavelengths, " + std::to_string(points) +
                 " given");
      Write_Out("(/,a)", {"=> Histogram coefficients for interpolating the incident spectrum "});
      Write_Out_Line("    Wavelength       Flux             Code ");
      for (int i = 1; i <= points; ++i)
        Write_Out("(2f15.5,f15.2)", {w[static_cast<std::size_t>(i)], value(40 + i, n), code(40 + i, n)});
      // No sorting or order check is done in this branch: the limits are the extremes only if the
      // tabulated wavelengths ascend.
      p.Lambda_min = w[1];
      p.Lambda_max = w[static_cast<std::size_t>(points)];
      p.Lambda_norm = (p.Lambda_min + p.Lambda_max) / 2.0f;
      break;
    }
  }
  // In a Laue pattern the absorption terms use slots 13 to 40, between the detector terms in 1 to
  // 12 and the spectrum from 41 on. Model 1 fills this range: 13 to 16 exponential, 17 to 28
  // horizontal, 29 to 40 vertical. Model 2 uses 13 to 18.
  switch (p.Abs_Model) {
    case 0: Write_Out("(/,a)", {" => No absorption correction (Transmission factor A=1)"}); break;
    case 1:
      Write_Out_Line(" ");
      Write_Out_Line(" => Coefficients for modelling the absorption correction");
      Write_Out_Line(" -> A, B, C, D coefficients (exponential) and codes");
      Write_Out("(4f12.5)", {value(13, n), value(14, n), value(15, n), value(16, n)});
      Write_Out("(4f12.2)", {code(13, n), code(14, n), code(15, n), code(16, n)});
      Write_Out_Line(" -> Absorption Chebychev coefficients for horizontal variable ");
      six_and_codes(17, n);
      six_and_codes(23, n);
      Write_Out_Line(" -> Absorption Chebychev coefficients for vertical variable ");
      six_and_codes(29, n);
      six_and_codes(35, n);
      Write_Out_Line(" ");
      break;
    case 2:
      Write_Out("(/,a)", {" =>  Absorption Coefficients for pseudo-spherical correction "});
      six_and_codes(13, n);
      break;
    default: break;
  }
  switch (p.Det_Eff) {
    case 0: Write_Out("(/,a)", {" => No Efficiency correction (just use 1/cos(Nu))"}); break;
    case 1:
      Write_Out("(/,a)", {" => Detector Efficiency correction coefficients and codes"});
      // Jobs 0 and 2 are the X-ray ones, for which slot 1 is the polarisation and not an ordinary
      // efficiency coefficient.
      if (p.Job == 0 || p.Job == 2) Write_Out_Line(" -> The First coefficient is the synchrotron polarisation: rho ");
      six_and_codes(1, n);
      six_and_codes(7, n);
      break;
    default: break;
  }
}

}  // namespace qv::setup
