/*
 * Turns the selected peak list into a text file for one of five uses: a plain column list or the
 * input of q_velmor, DicVol, Ito or Treor. Write_Peak_File drives it: it picks the format by
 * keyword, runs that format's dialog if it has one, asks for a file name, has a line builder
 * produce the whole text in memory and then writes it. The peaks come from the shared
 * Selected_Peak_List, while titles, names and the measured wavelength come from profile 1. Dialog
 * answers travel in a parameter struct, so the line builders never touch the dialogs.
 */
#include "plotter/datafiles/peak_lists.h"

#include <algorithm>
#include <cmath>

#include "library/messages/message_windows.h"
#include "library/text/precise_field.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/os/files.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/datafiles/plotter_files.h"
#include "plotter/peak_detection/detection_conditions.h"
#include "plotter/plot_state/configuration.h"
#include "plotter/plot_state/point_tables.h"
#include "plotter/plot_state/profile_list.h"
#include "plotter/plot_state/shared_flags.h"

namespace qv::datafiles {

namespace ps = plot_state;

namespace {

constexpr char CR = '\r';

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }
// Trims after cutting, so blanks exposed at the cut go too and a title of blanks alone becomes
// empty. Ito_Lines and Treor_Lines rely on that to put in their default title.
std::string cut(std::string_view s, std::size_t n) { return trim(s.substr(0, std::min(n, s.size()))); }

std::string F(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(fmt, items);
}

const ps::Diffraction_Pattern_Type& first_profile() { return ps::Profile_Pattern(1); }
const ps::Profile_Info_Type& first_info() { return ps::Profile_Info(1); }

// The clamp keeps the loops over peak(i) inside the table even if the stored count is negative or
// too large. Callers should take the count from here and not from the list itself.
int peak_count() { return std::clamp(ps::Selected_Peak_List.count, 0, ps::Max_Table_Points); }
// Indexed from 0 and unchecked: i must stay below peak_count(). Profiles, by contrast, are
// numbered from 1.
const ps::Selected_Peak& peak(int i) { return ps::Selected_Peak_List.peak[static_cast<std::size_t>(i)]; }

std::string data_file_text() {
  const char sep = ps::Plotter_Configuration.OS_Code == "WIND" ? '\\' : '/';
  return trim(first_info().profile_dir.view()) + sep + trim(first_info().profile_file.view());
}

// Gives position, intensity and background as three 15-wide fields with 5 decimals. The
// free-format and q_velmor files share it; the other builders have layouts of their own.
void peak_lines_3f15(std::vector<std::string>& lines) {
  for (int i = 0; i < peak_count(); ++i)
    lines.push_back(text::Data_Field(peak(i).position, 15, 5) + text::Data_Field(peak(i).intensity, 15, 5) +
                    text::Data_Field(peak(i).background, 15, 5));
}

// Both wavelengths and their ratio with five decimals, so 1.540599 appears as 1.54060. The leading
// "!" is part of the line as written to the DicVol and Treor files.
std::string wave_header(const Peak_List_Wavelengths& w) {
  return F("(a,3(tr1,f8.5))", {"! WAVE: ", w.w1, w.w2, w.ratio});
}

// A real field read back; a malformed or non-finite number keeps the
// value it had.
void get_real(int field, double& value) {
  // The field is read into a copy, so a failed or non-finite read cannot disturb the caller's
  // value. This makes whatever is stored in the parameter beforehand the fallback, and the dialogs
  // set their defaults with that in mind.
  double v = value;
  if (guikit::field_get_real(field, v) && std::isfinite(v)) value = v;
}
void get_int(int field, int& value) {
  int v = value;
  if (guikit::field_get_int(field, v)) value = v;
}
bool get_check(int field) {
  // A check box that cannot be read counts as not ticked.
  bool c = false;
  guikit::field_get_check(field, c);
  return c;
}
std::string get_text(int field, std::size_t length) {
  std::string t;
  guikit::field_get_text(field, t);
  return t.substr(0, std::min(length, t.size()));
}

// Shows the loaded dialog and returns true for OK alone. The dialog stays loaded afterwards,
// because the caller still has to read its fields; each caller unloads it itself, after OK and
// after Cancel alike.
bool finish_dialog() {
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  return guikit::dialog_exit_button() == guikit::Button_Ok;
}

std::string default_name(std::string_view extension) {
  std::string name = trim(first_info().profile_file.view());
  // The extension of profile 1's file name is replaced, not added to: "sample.dat" with ".dic"
  // proposes "sample.dic". A name without an extension just gets the new one.
  const std::size_t dot = os::extension_dot(name);
  if (dot != std::string::npos) name.erase(dot);
  return name + std::string(extension);
}

// The chooser and the overwrite question; false when cancelled.
bool choose(std::string_view filter, std::string_view title, const std::string& initial, std::string& path) {
  if (!guikit::choose_file(guikit::Chooser_Mode::Save, 0, filter, title, initial, path)) return false;
  // The path is already stored in the caller's string at this point, even if a later test returns
  // false. Callers must go by the return value and not by whether the path is empty.
  path = trim(path);
  // A name is kept in 200 characters: a longer one is refused, since the
  // name cut to them names another file.
  if (path.size() > 200) {
    messages::Show_Error("The name chosen is longer than the 200 characters that a peak file's name keeps: " + path);
    return false;
  }
  if (path.empty()) return false;
  if (runtime::File_Exists(path)) {
    guikit::message_box(guikit::Box_Buttons::Yes_No, guikit::Box_Icon::Question, 2,
                        std::string("The file exist,") + CR + "Do you want overwrite it?", "Over Write this file?");
    // Any answer but Yes counts as a cancel; the chooser is not shown a second time.
    if (guikit::message_box_answer() != guikit::Answer_Yes) return false;
  }
  return true;
}

// Success needs both the open and the final commit. A false return from either ends up as the
// format's failure message in Write_Peak_File.
bool write_all(const std::string& path, const std::vector<std::string>& lines) {
  Text_File_Writer w;
  if (!w.open(path)) return false;
  for (const auto& l : lines) w.line(l);
  return w.commit();
}

float lambda1() { return first_profile().wave[0]; }

}  // namespace

// Maps the peak type of the detection settings to wavelengths. Type 1 uses the measured l1 for
// both lines with ratio 1; types 2 to 4 use fixed doublets with ratio 0.5. Any other type gives
// zeros for the header values and a false last member, which makes ito_dialog leave its wavelength
// field as loaded.
Peak_List_Wavelengths Peak_List_Wavelengths_For(int peak_type, double l1) {
  switch (peak_type) {
    case 1: return {l1, l1, 1.0, l1, l1, true};
    case 2: return {1.540599, 1.54439, 0.5, 1.540599, 1.540599, true};
    case 3: return {0.70926, 0.71354, 0.5, 0.70926, 0.71354, true};
    case 4: return {1.78892, 1.79285, 0.5, 1.78892, 1.79278, true};
    default: return {0.0, 0.0, 0.0, 1.540599, 0.0, false};
  }
}

// Splits a title holding the marks "CELL:" and "SPGR:", matched in capitals. For "Ni3 CELL: 5 5 6
// 90 90 90 SPGR: P" the marks stand at 4 and 25, so head is "Ni3", cell is the 16 characters from
// 9 to 24 and lattice is what follows position 30. Without "SPGR:" the lattice is " P"; without
// "CELL:" a default cell is supplied.
void Split_Q_Velmor_Title(std::string_view title, std::string& head, std::string& cell, std::string& lattice) {
  std::string t = trim(title.substr(0, std::min<std::size_t>(180, title.size())));
  // The text is cut to 180 and then padded to 200, so the substr calls after a mark start inside
  // the string even when the mark is the last thing in the title.
  t.resize(200, ' ');
  const std::size_t c = t.find("CELL:"), s = t.find("SPGR:");
  head = c == std::string::npos ? trim(t) : trim(t.substr(0, c));
  lattice = s == std::string::npos ? " P" : t.substr(s + 5);
  if (c == std::string::npos) {
    cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    return;
  }
  // 1-based: characters c+5 .. e-1, e = s or c+65.
  const std::size_t from = c + 5, end = s != std::string::npos ? s : std::min<std::size_t>(c + 65, t.size());
  // If "SPGR:" comes before "CELL:", end lies below from. The test then gives an empty cell, where
  // the unsigned subtraction would wrap round to a huge length.
  cell = end > from ? t.substr(from, end - from) : std::string();
}

std::string Peak_List_Date_Text() {
  const runtime::Date_Time d = runtime::Current_Date_Time();
  // The i2 fields are padded with blanks, not zeros: 5 March 2024, 9:07:04 reads " 5/ 3/2024 at
  // 9: 7: 4". Trimming works on the right end, so a leading blank stays.
  return trim(F("(i2,a,i2,a,i4,a,i2,a,i2,a,i2)", {d.day, "/", d.month, "/", d.year, " at ", d.hour, ":", d.minute, ":",
                                                  d.second}));
}

std::vector<std::string> Free_Format_Peak_Lines() {
  std::vector<std::string> lines = {"! Data file : " + data_file_text(),
                                    "! Format    : " + trim(first_profile().instrument.view()),
                                    "! peak_position   peak_intensity    peak_background"};
  peak_lines_3f15(lines);
  return lines;
}

std::vector<std::string> Q_Velmor_Lines(const Q_Velmor_Parameters& p) {
  std::vector<std::string> lines = {"! Input file for Q_VELMOR", "! created by Serapont-2006:" + Peak_List_Date_Text(),
                                    "! Data file : " + data_file_text(), "TITLE " + trim(p.title),
                                    "SPGR    " + trim(p.lattice), "CELL    " + trim(p.cell)};
  // Output 2 and 3 select the long and the suppressed listing; any other value, including the
  // dialog's starting value 1, gives the short one.
  lines.push_back(p.output == 2 ? "LONG-OUTPUT" : p.output == 3 ? "NO-OUTPUT" : "SHORT-OUTPUT");
  if (p.k_commensurate) lines.push_back("K_COMMENSURATE");
  const std::string sv = trim(first_profile().scat_var.view());
  // The tolerance keyword follows the scattering variable of profile 1, whereas the list keyword
  // further down follows the x-space now plotted. A 2theta pattern shown in d-space therefore gets
  // CWTOL together with D_LIST.
  if (sv == "2theta") lines.push_back("CWTOL " + trim(p.wavelength) + "  " + trim(p.tolerance));
  if (sv == "TOF") lines.push_back("TOFTOL " + trim(p.wavelength) + "  " + trim(p.tolerance));
  lines.push_back("K_RANGE " + trim(p.krange));
  lines.push_back("K_DIV   " + trim(p.kdiv));
  lines.push_back("! peak_position  peak_intensity  peak_background");
  const std::string xs = trim(ps::Present_XSpace.view());
  // "----" is treated as 2theta.
  const char* key = xs == "2theta" || xs == "----" ? "2THETA_LIST  "
                    : xs == "TOF"                  ? "TOF_LIST  "
                    : xs == "d-space"              ? "D_LIST  "
                    : xs == "q-space"              ? "Q_LIST  "
                    : xs == "s-space"              ? "D*_LIST  "
                                                   : nullptr;
  if (key) lines.push_back(F("(a,i5)", {key, peak_count()}));
  peak_lines_3f15(lines);
  return lines;
}

std::vector<std::string> Dicvol_Lines(const Dicvol_Parameters& p, const Peak_List_Wavelengths& w) {
  // The number entered in the dialog can lower the count on the parameter line but not raise it
  // above the peaks present. With 25 peaks and 20 entered, N is 20 while 25 peak lines still
  // follow.
  const int n = std::min(peak_count(), p.lines_used);
  auto b = [](bool v) { return v ? 1 : 0; };
  std::vector<std::string> lines = {
      "# Input file for WDICVOL06",
      "# created by Serapont-2006:" + Peak_List_Date_Text(),
      "! DATA FILE: " + trim(first_info().profile_file.view()),
      "! INSTRM: " + trim(first_profile().instrument.view()),
      wave_header(w),
      " " + cut(p.title, 30),
      F("(8(tr1,i3),tr22,a)", {n, p.itype, b(p.systems[0]), b(p.systems[1]), b(p.systems[2]), b(p.systems[3]),
                               b(p.systems[4]), b(p.systems[5]), "! N,ITYPE,JC,JT,JH,JO,JM,JTR"}),
      F("(3f6.1,2f9.1,2f6.1,tr6,a)",
        {p.amax, p.bmax, p.cmax, p.volmin, p.volmax, p.bemin, p.bemax, "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX"}),
      F("(1x,f8.5,3(tr1,f8.3),tr18,a)", {p.wave, p.poimol, p.dens, p.delden, "! WAVE,POIMOL,DENS,DELDEN"}),
      F("(2(1x,f8.3),5i4,tr16,a)",
        {p.eps, p.fom, p.n_imp, b(p.zero_search), b(p.zero_refinement), b(p.dicvol06_option), 2,
         "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, DICVOL06_OPTION, ISUP"}),
  };
  for (int i = 0; i < peak_count(); ++i)
    lines.push_back(F("(f14.5,2f16.3)", {peak(i).position, peak(i).intensity, peak(i).background}));
  return lines;
}

std::vector<std::string> Ito_Lines(const Ito_Parameters& p) {
  const std::string title = cut(p.title, 30);
  std::vector<std::string> lines = {title.empty() ? "ITO input parameters" : title};
  // A wavelength below 0.001 counts as not given, and the short line "9" replaces the full
  // parameter line.
  if (p.wavelength < 0.001)
    lines.push_back("9");
  else
    lines.push_back(F("(i1,2a1,i1,3i2,2f5.2,f10.5,i2,2i1,8i2,2f10.5,f8.4,i2)",
                      {0, "0", " ", 4, 0, 0, 0, 3.0, 4.5, p.wavelength, 0, 0, 0, 3, 6, 6, 6, 0}));
  lines.push_back(F("(4f10.5)", {p.zero, 4.0, 14.0, 0.0}));
  for (int i = 0; i < peak_count(); ++i) lines.push_back(F("(f10.5)", {peak(i).position}));
  lines.push_back("0.0 ");
  lines.push_back("END");
  return lines;
}

std::vector<std::string> Treor_Lines(const Treor_Parameters& p, const Peak_List_Wavelengths& w) {
  const std::string title = cut(p.title, 30);
  std::vector<std::string> lines = {"! DATA FILE: " + trim(first_info().profile_file.view()),
                                    "! INSTRM: " + trim(first_profile().instrument.view()), wave_header(w),
                                    title.empty() ? "Treor input parameters" : title};
  for (int i = 0; i < peak_count(); ++i)
    lines.push_back(F("(3(tr2,f12.5))", {peak(i).position, peak(i).intensity, peak(i).background}));
  // The blank line divides the peak lines from the keyword lines, which run up to END*.
  lines.push_back(" ");
  lines.push_back(F("(tr2,a,i1,a)", {"CHOICE=", p.choice, ","}));
  lines.push_back(F("(tr2,a,f8.5,a)", {"WAVE=", p.wavelength, ","}));
  // MONO, and MERIT below, are left out when their value is zero or nearly so. CEM is written
  // regardless, with 20 in place of a value of 0.001 or less.
  if (p.beta_max > 0) lines.push_back(F("(tr2,a,f6.2,a)", {"MONO=", p.beta_max, ","}));
  lines.push_back(F("(tr2,a,f7.0,a)", {"VOL=", p.vol_max, ","}));
  lines.push_back(F("(tr2,a,f5.0,a)", {"CEM=", p.cell_edge_max <= 0.001 ? 20.0 : p.cell_edge_max, ","}));
  if (p.fom > 0.001) lines.push_back(F("(tr2,a,f5.0,a)", {"MERIT=", p.fom, ","}));
  lines.push_back(F("(tr2,a)", {"END*"}));
  return lines;
}

namespace {

enum Dialogs { Dialog_Q_Velmor = 164, Dialog_Dicvol = 150, Dialog_Ito = 167, Dialog_Treor = 168 };

bool q_velmor_dialog(Q_Velmor_Parameters& p) {
  if (!guikit::dialog_load(Dialog_Q_Velmor)) return false;
  std::string head, cell, lattice;
  Split_Q_Velmor_Title(first_profile().title.view(), head, cell, lattice);
  guikit::field_put_text(1565, head);
  guikit::field_put_text(1566, lattice);
  guikit::field_put_text(1567, cell);
  const std::string sv = trim(first_profile().scat_var.view());
  // The suggested tolerance depends on the scattering variable, 0.300 for 2theta and 2000.00 for
  // TOF; for other variables the field stays as loaded.
  if (sv == "2theta") guikit::field_put_text(1568, "  0.300 ");
  if (sv == "TOF") guikit::field_put_text(1568, " 2000.00 ");
  guikit::field_put_text(1569, "   0.0  0.5    0.0  0.5    0.0  0.5 ");
  guikit::field_put_text(1570, "      100         100         100 ");
  guikit::field_put_text(1575, trim(F("(f14.5)", {lambda1()})));
  const bool ok = finish_dialog();
  if (ok) {
    // These answers are kept as text and copied into the file as typed apart from trailing blanks,
    // so numbers in them are not checked here.
    p.title = get_text(1565, 80);
    p.lattice = get_text(1566, 80);
    p.cell = get_text(1567, 80);
    p.tolerance = get_text(1568, 80);
    p.krange = get_text(1569, 80);
    p.kdiv = get_text(1570, 80);
    p.wavelength = get_text(1575, 80);
    int pos = 1;
    guikit::field_get_radio(1571, pos);
    p.output = pos;
    p.k_commensurate = get_check(1574);
  }
  guikit::dialog_unload();
  return ok;
}

bool dicvol_dialog(Dicvol_Parameters& p, const Peak_List_Wavelengths& w) {
  if (!guikit::dialog_load(Dialog_Dicvol)) return false;
  guikit::field_put_text(1386, trim(first_profile().title.view()));
  guikit::field_put_int(1384, peak_count());
  // The spacing data follow the plot's x-space; other x-spaces leave the
  // group as loaded.
  const std::string xs = trim(ps::Present_XSpace.view());
  if (xs == "2theta") guikit::field_put_radio(1021);
  if (xs == "d-space") guikit::field_put_radio(1023);
  // The order of these ids ties the check boxes to systems[0] to systems[5], and so to the flags
  // JC to JTR in Dicvol_Lines. The same array serves for filling and for reading back.
  const int checks[6] = {1360, 1361, 1362, 1363, 1364, 1365};
  for (int k = 0; k < 6; ++k) guikit::field_put_check(checks[k], p.systems[k]);
  guikit::field_put_real(1366, p.amax);
  guikit::field_put_real(1367, p.bmax);
  guikit::field_put_real(1368, p.cmax);
  guikit::field_put_real(1369, p.bemin);
  guikit::field_put_real(1370, p.bemax);
  guikit::field_put_real(1371, p.volmin);
  guikit::field_put_real(1372, p.volmax);
  guikit::field_put_real(1373, w.field);
  guikit::field_put_real(1374, p.poimol);
  guikit::field_put_real(1375, p.dens);
  guikit::field_put_real(1376, p.delden);
  guikit::field_put_real(1377, p.eps);
  guikit::field_put_real(1378, p.fom);
  guikit::field_put_int(1379, p.n_imp);
  guikit::field_put_check(1380, p.zero_search);
  guikit::field_put_check(1381, p.zero_refinement);
  guikit::field_put_check(1593, p.dicvol06_option);
  const bool ok = finish_dialog();
  if (ok) {
    p.title = get_text(1386, 30);
    get_int(1384, p.lines_used);
    guikit::field_get_radio(1020, p.itype);
    for (int k = 0; k < 6; ++k) p.systems[k] = get_check(checks[k]);
    // Must come before get_real on 1373: it makes the proposed wavelength the fallback if the
    // field cannot be read.
    p.wave = w.field;
    get_real(1366, p.amax);
    get_real(1367, p.bmax);
    get_real(1368, p.cmax);
    get_real(1369, p.bemin);
    get_real(1370, p.bemax);
    get_real(1371, p.volmin);
    get_real(1372, p.volmax);
    get_real(1373, p.wave);
    get_real(1374, p.poimol);
    get_real(1375, p.dens);
    get_real(1376, p.delden);
    get_real(1377, p.eps);
    get_real(1378, p.fom);
    get_int(1379, p.n_imp);
    p.zero_search = get_check(1380);
    p.zero_refinement = get_check(1381);
    p.dicvol06_option = get_check(1593);
  }
  guikit::dialog_unload();
  return ok;
}

bool ito_dialog(Ito_Parameters& p, const Peak_List_Wavelengths& w) {
  if (!guikit::dialog_load(Dialog_Ito)) return false;
  guikit::field_put_text(1594, trim(first_profile().title.view()));
  // Without a preset the field stays as loaded. An unreadable entry then leaves the value that
  // Write_Peak_File stored in p.wavelength before the dialog.
  if (w.ito_set) guikit::field_put_real(1598, w.ito);
  guikit::field_put_real(1602, 0.0);
  const bool ok = finish_dialog();
  if (ok) {
    p.title = get_text(1594, 30);
    get_real(1598, p.wavelength);
    get_real(1602, p.zero);
  }
  guikit::dialog_unload();
  return ok;
}

bool treor_dialog(Treor_Parameters& p, const Peak_List_Wavelengths& w) {
  if (!guikit::dialog_load(Dialog_Treor)) return false;
  guikit::field_put_text(1603, trim(first_profile().title.view()));
  guikit::field_put_radio(1605);
  guikit::field_put_real(1607, 20.0);
  guikit::field_put_real(1608, 1500.0);
  guikit::field_put_real(1609, 125.0);
  guikit::field_put_real(1611, w.field);
  guikit::field_put_real(1610, 0.0);
  guikit::field_put_real(1613, 10.0);
  const bool ok = finish_dialog();
  if (ok) {
    p.title = get_text(1603, 30);
    int pos = 2;
    guikit::field_get_radio(1604, pos);
    // The choice written is one above the radio position: the preselected button 1605, second in
    // the group, gives CHOICE=3.
    p.choice = pos + 1;
    p.wavelength = w.field;
    get_real(1607, p.cell_edge_max);
    get_real(1608, p.vol_max);
    get_real(1609, p.beta_max);
    get_real(1611, p.wavelength);
    get_real(1610, p.zero);
    get_real(1613, p.fom);
  }
  guikit::dialog_unload();
  return ok;
}

}  // namespace

// On success error is false and message holds the path. Otherwise message holds the reason, which
// is "Cancelled" also when a dialog cannot be loaded or the chosen name is refused. The kind must
// match one of the five keywords exactly, apart from trailing blanks.
void Write_Peak_File(std::string_view kind, bool& error, std::string& message, std::string& file_written) {
  // Set first, so that each early return below reports failure without further action; it is
  // cleared once the file is written.
  error = true;
  file_written.clear();
  if (peak_count() == 0) {
    message = "No peaks has been selected";
    return;
  }
  const std::string k = trim(kind);
  const Peak_List_Wavelengths w =
      Peak_List_Wavelengths_For(peak_detection::Detection_Settings.peak_type, lambda1());
  std::vector<std::string> lines;
  std::string path;
  std::string failure = "Unable to write peaks data file!";
  bool named = true;
  if (k == "FreeFormat") {
    named = false;
    if (!choose("Peaks data file (*.*)|*.*|", "Save Peaks Data File", "peak.aps", path)) {
      message = "Cancelled";
      return;
    }
    lines = Free_Format_Peak_Lines();
  } else if (k == "q_velmorFormat") {
    Q_Velmor_Parameters p;
    failure = "Unable to write Satellites data file!";
    // The || runs the dialog first and skips the file chooser if it was cancelled. The same order
    // holds for the other formats that have a dialog.
    if (!q_velmor_dialog(p) ||
        !choose("q_velmor data file (*.sat)|*.sat|", "Save Satellites Data File", "q_velmor.sat", path)) {
      message = "Cancelled";
      return;
    }
    lines = Q_Velmor_Lines(p);
  } else if (k == "DicvolFormat") {
    Dicvol_Parameters p;
    // Set before the dialog because an unreadable count field leaves this value in place, meaning
    // that the full list is used.
    p.lines_used = peak_count();
    if (!dicvol_dialog(p, w) || !choose("DicVol06 data file (*.dic)|*.dic;*.dic04;*.dic06|", "DicVol06 Data File",
                                        default_name(".dic"), path)) {
      message = "Cancelled";
      return;
    }
    lines = Dicvol_Lines(p, w);
  } else if (k == "ItoFormat") {
    Ito_Parameters p;
    p.wavelength = w.ito;
    if (!ito_dialog(p, w) || !choose("Ito 15 data file (*.ito)|*.ito|", "Ito15 Data File", default_name(".ito"), path)) {
      message = "Cancelled";
      return;
    }
    lines = Ito_Lines(p);
  } else if (k == "TreorFormat") {
    Treor_Parameters p;
    if (!treor_dialog(p, w) ||
        !choose("Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", default_name(".inp"), path)) {
      message = "Cancelled";
      return;
    }
    lines = Treor_Lines(p, w);
  } else {
    message = "File format unknow!";
    return;
  }
  if (!write_all(path, lines)) {
    message = failure;
    return;
  }
  error = false;
  message = path;
  // A free-format file leaves file_written empty even on success, so a caller must test error, not
  // this string, to learn whether writing worked.
  if (named) file_written = path;
}

}  // namespace qv::datafiles
