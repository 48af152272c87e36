#include "refinement/reflection_lists/int_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "library/math/math_core.h"
#include "library/structure/reflections.h"
#include "library/text/key_search.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflection_lists/generate_reflections.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_state.h"

namespace qv::reflection_lists {

float BC_Lorentz_A(float c) { return 0.025f + 0.285f * c; }
float BC_Lorentz_B(float c) { return c > 0.0f ? 0.15f - 0.2f * (0.75f - c) * (0.75f - c) : -0.45f * c; }
float BC_Gauss_A(float c) { return 0.58f + 0.48f * c + 0.24f * c * c; }
float BC_Gauss_B(float c) { return 0.02f - 0.025f * c; }

float Calc_Powder_LP_Absorption(float a, float c2, float mur, bool xray, float k, float cos2_mono) {
  const float T = std::exp((0.375f * a + 0.0927f) * mur * mur - (1.7133f - 0.0368f * a) * mur);
  const float cos_t = std::sqrt(std::max(0.0f, 1.0f - a));
  float lp = T / (2.0f * a * cos_t);
  if (xray) lp *= k > 0.0f ? 1.0f - k + k * c2 * c2 : 1.0f + c2 * c2 * cos2_mono;
  return lp;
}

namespace {

constexpr int Out = 7, Unit = 15;
constexpr int Lambda2_Slot = 35;  // x-Lambda/2 of an integrated-intensity phase

const char* const Extinction_Names[] = {"No correction            ", "Shelx-like Isotropic     ",
                                        "Becker-Coppens Gaussian  ", "Becker-Coppens Lorentzian",
                                        "Shelx-like Anisotropic   "};

void out(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  runtime::Write_Formatted(Out, fmt, items);
}

[[noreturn]] void stop_with(const std::string& detail, const std::string& box) {
  runtime::Close_Unit(Unit);
  if (!detail.empty()) {
    out("(a)", {detail});
    run_services::Write_Stop_Reason(detail);
  }
  run_services::Stop_Warning_Box(box, 1);
  std::abort();
}

struct Reader {
  std::string name;
  int line = 0;
  bool get(std::string& rec) {
    if (runtime::Read_Record(Unit, rec) != 0) return false;
    ++line;
    if (!rec.empty() && rec.back() == '\r') rec.pop_back();
    return true;
  }
  std::string where(const std::string& field) const {
    return " => Integrated intensity file " + name + ", line " + std::to_string(line) + ", field " + field;
  }
  [[noreturn]] void fail(const std::string& field, const std::string& what, const std::string& box) {
    stop_with(where(field) + ": " + what, box.empty() ? where(field) + ": " + what : box);
  }
};

std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

bool comment(const std::string& rec) { return !rec.empty() && (rec[0] == '!' || rec[0] == '#'); }

// A free-format data line: its values before any "!" comment, every real
// finite. False when an item does not suit its variable.
bool read_free(const std::string& rec, std::initializer_list<runtime::In_Item> items) {
  const std::string text = rec.substr(0, rec.find('!'));
  const int st = runtime::List_Read_Text(text, items);
  if (st != runtime::Io_Ok && st != runtime::Io_End_Of_File) return false;
  for (const auto& it : items)
    if (it.kind == runtime::In_Item::Kind::Real4 && !std::isfinite(*static_cast<float*>(it.p))) return false;
  return true;
}

// The real fields of a format: an F counts 1 after a comma, else the repeat
// count between the comma before it and the letter (1 when unreadable).
int count_reals(const std::string& fmt) {
  int count = 0;
  for (std::size_t i = 0; i < fmt.size(); ++i) {
    if (fmt[i] != 'f' && fmt[i] != 'F') continue;
    if (i > 0 && (fmt[i - 1] == ',' || fmt[i - 1] == '(')) {
      ++count;
      continue;
    }
    std::size_t b = i;
    while (b > 0 && fmt[b - 1] != ',' && fmt[b - 1] != '(') --b;
    const std::string rep = trim(fmt.substr(b, i - b));
    int r = 0;
    bool digits = !rep.empty();
    for (char ch : rep) digits = digits && ch >= '0' && ch <= '9';
    if (digits && rep.size() < 6) r = std::stoi(rep);
    count += r > 0 ? r : 1;
  }
  return count;
}

// One reflection line's fields.
struct Int_Line {
  int h = 0, k = 0, l = 0, ivk = 0, cod = 0;
  float value = 0.0f, sigma = 0.0f;
  std::array<float, 8> x{};
};

// One phase's integrated-intensity (or flipping-ratio) file for one pattern:
// the tables it fills, what its header says, and the reflections read so far
// (stored from the top of the arrays down: row `maxr - prev_int - count`).
struct Int_Work {
  int n, c;
  dimensions::Refinement_Arrays_Type& R = dimensions::Refinement_Arrays;
  tables::Pattern_Entry& P;
  tables::Phase_Entry& ph;
  tables::Phase_Pattern_Entry& pn;
  tables::Integrated_Intensity_Tables_Type& it = tables::Integrated_Intensity_Tables;
  tables::Integrated_Intensity_Entry& t;
  tables::Job_Controls_Type& job = tables::Job_Controls;
  const cell::Cell_Type& cell;
  const decltype(tables::Phase_Line_Entry::Vk)& vk;
  const int nvk, jtyp, jbt;
  const int ext_model;
  const int maxr, maxp;
  const float V;

  Int_Work(int n_, int c_)
      : n(n_),
        c(c_),
        P(tables::Pattern_Tables(n_)),
        ph(tables::Phase_Tables(c_)),
        pn(tables::Phase_Pattern_Tables(c_, n_)),
        t(it(c_, n_)),
        cell(tables::Phase_Cell[static_cast<std::size_t>(c_)]),
        vk(tables::Phase_Line_Tables(c_).Vk),
        nvk(std::abs(ph.Nvk)),
        jtyp(pn.Jtyp),
        jbt(ph.Jbt),
        ext_model(tables::Phase_Line_Tables(c_).Ext_Model),
        maxr(tables::Run_Dimensions.MaxREFLX),
        maxp(tables::Run_Dimensions.MaxPOINT),
        V(cell.Volume) {}

  Reader in;
  std::string rec, title, fmt;
  // The header.
  float lambda = 0.0f, polarp = 0.0f, polarm = 0.0f;
  int itypdata = 0, ipow = 0, ub_mat = 0, ext_type = 0, nuclear = 0;
  bool ub_given = false;
  bool nuc = false;
  // The format: the file's own, and completed to the real fields needed.
  int nreal = 0, own_reals = 0;
  runtime::Edit_Format own_fmt, efmt;
  int ncol = 0;
  // The reflections.
  float dmin = 0.0f;
  int prev_int = 0, prev_gen = 0;
  float nsig = 0.0f;
  bool lambda2_on = false, xray = false;
  const symmetry::SpaceGroup_Type* group = nullptr;
  int magmat = 0;
  bool mag_lattice_only = false;
  const magnetic::Magnetic_Space_Group_Type* mag_group = nullptr;
  float var_sum = 0.0f;
  int count = 0;
  int nx = 0;
  std::vector<std::string> field_names;

  void data_line(const char* field) {
    do {
      if (!in.get(rec)) in.fail(field, "the file ends here", "");
    } while (comment(rec) || trim(rec).empty());
  }
  std::array<std::array<float, 3>, 3>& ub() { return it.UB[static_cast<std::size_t>(c)]; }

  void open_file();
  void read_title_and_format();
  void read_header();
  void write_data_kind();
  void read_orientation_matrix();
  void write_type_of_data();
  void complete_format();
  void read_propagation_vectors();
  void prepare_reflections();
  bool read_line(Int_Line& L);
  void classify(int j, const Int_Line& L);
  void add_to_statistics(int j, const Int_Line& L);
  void set_single_crystal_terms(int j, const Int_Line& L, const reflections::Hkl_R& v, float s);
  void set_powder_cluster_terms(int j, const Int_Line& L, float s);
  void read_reflections();
  void check_count();
  void convert_f_to_f2();
  void write_weighting();
};

// The phase's tables cleared (the variance factor of the last cycle kept)
// and the file opened.
void Int_Work::open_file() {
  const float variance_factor = t.Variance_Factor;
  t = {};
  t.Variance_Factor = variance_factor;
  it.UB_Given[static_cast<std::size_t>(c)] = false;
  tables::Reset_Run_Error();
  run_services::Open_Run_File(6, n, c);
  if (tables::Run_Error_State.Run_Error_Flag) {
    const std::string e(tables::Run_Error_State.Run_Error_Text.trimmed());
    stop_with(e, e);
  }
  in.name = runtime::Unit_File_Name(Unit);
}

// The title and the first line that reads as an edit format, checked.
void Int_Work::read_title_and_format() {
  const std::string format_stop = "Error reading the format item in the integrated intensity file";
  if (!in.get(title)) in.fail("title", "the file is empty", format_stop);
  if (title.size() > 120) title.resize(120);
  for (;;) {
    if (!in.get(rec)) in.fail("format", "no format line such as (3i4,2f8.2,i4,3f8.2) was found", format_stop);
    const std::string f = trim(rec);
    if (!f.empty() && f.front() == '(' && f.back() == ')') {
      fmt = f;
      break;
    }
  }
  if (fmt.size() > 60) in.fail("format", "longer than 60 characters", format_stop);
  runtime::Edit_Format check;
  if (runtime::Parse_Edit_Format(fmt, check) != 0) in.fail("format", "not a valid edit format: " + fmt, format_stop);
}

// The header line: wavelength, kind of data, powder switch, polarisations,
// orientation-matrix switch, extinction type and the nuclear-factor switch.
void Int_Work::read_header() {
  data_line("header (Lambda Itypdata iPow polarp polarm UB_mat extinction nuclear)");
  if (!read_free(rec, {lambda, itypdata, ipow, polarp, polarm, ub_mat, ext_type, nuclear}))
    in.fail("header (Lambda Itypdata iPow polarp polarm UB_mat extinction nuclear)", "not a number of its type", "");
  if (itypdata < 0 || itypdata > 2) in.fail("Itypdata", "must be 0, 1 or 2", "");
  if (itypdata == 2 && std::abs(ipow) < 2) {
    // A polarisation given as 0 stands for a full one (set below).
    for (const auto& [name, value] : {std::pair<const char*, float>{"polarp", polarp}, {"polarm", polarm}})
      if (std::fabs(value) >= 1.0e-5f && !(value > 0.0f && value <= 1.0f))
        in.fail(name, "a polarisation degree must lie in (0, 1]", "");
  }
  if (ext_type > 4) ext_type = 0;
  ub_given = ub_mat == 1 || ext_type < 0;
  if (itypdata == 2) {
    ipow = 0;
    out("(/,a)", {" => Header of the Flipping Ratios file:"});
  } else {
    out("(/,a)", {" => Header of the Integrated Intensity file:"});
  }
  out("(a,a)", {" -> Title: ", trim(title)});
  out("(a,a)", {" -> Format of data: ", fmt});
  if (std::abs(ipow) >= 2) itypdata = 0;
  t.Lambda = lambda, t.Itypdata = itypdata, t.iPow = ipow, t.Ext_Type = ext_type;
  pn.iPow = ipow;
}

// The kind of radiation and data on the listing, and the line of the X-ray
// powder terms.
void Int_Work::write_data_kind() {
  if (jtyp == -1) {
    if (ipow == -2) {
      out("(a,f10.5)", {" -> T.O.F. Powder data, Sin(Theta_BANK) : ", lambda});
      // The control file holds 2 sin θ of the bank; only a value in degrees
      // (above 2) is still to convert.
      float& bank = tables::Global_Parameters.Value(9, n);
      if (bank > 2.0f) bank = 2.0f * math::Sin_Degrees(bank / 2.0f);
    } else {
      out("(a)", {" -> T.O.F. Single Xtal data "});
      out("(a,a)", {" -> Extinction correction of type: ",
                    std::string(Extinction_Names[ext_model >= 0 && ext_model <= 4 ? ext_model : 0])});
    }
  } else if (jtyp == 4) {
    out("(a,f10.5)", {" -> Electron diffraction single crystal data, wavelength (Angstr.): ", lambda});
  } else {
    out("(a,f10.5)", {" -> Wavelength (Angstr.): ", lambda});
    if (ipow == 2) out("(a,f10.5)", {" -> Absorption ( muR   ): ", polarp});
  }
  if (std::abs(ipow) >= 2 && jtyp == 0) {
    data_line("X-ray powder line (cos2(2theta_monok) K muR)");
    if (!read_free(rec, {t.Cos2_Mono, t.Polarisation_K, t.MuR}))
      in.fail("X-ray powder line (cos2(2theta_monok) K muR)", "not three reals", "");
    out("(a)", {" -> X-ray Powder data:"});
    out("(a,f10.5)", {"                     cos2(2theta_monok)=", t.Cos2_Mono});
    out("(a,f10.5)", {"                  Polarization constant=", t.Polarisation_K});
    out("(a,f10.5)", {"             Absorption correction(muR)=", t.MuR});
  }
}

void Int_Work::read_orientation_matrix() {
  if (!ub_given) return;
  auto& m = ub();
  for (int i = 0; i < 3; ++i) {
    const std::string field = "UB matrix row " + std::to_string(i + 1);
    data_line(field.c_str());
    auto& row = m[static_cast<std::size_t>(i)];
    if (!read_free(rec, {row[0], row[1], row[2]})) in.fail(field, "not three reals", "");
  }
  it.UB_Given[static_cast<std::size_t>(c)] = true;
  out("(a,3f12.6)", {" -> Orientation Matrix (UB): ", m[0][0], m[0][1], m[0][2]});
  out("(a,3f12.6)", {"                             ", m[1][0], m[1][1], m[1][2]});
  out("(a,3f12.6)", {"                             ", m[2][0], m[2][1], m[2][2]});
}

// The type of data on the listing, and for flipping ratios the beam's
// polarisations (0 read as full) and whether nuclear factors are given.
void Int_Work::write_type_of_data() {
  std::string type;
  if (itypdata == 1)
    type = " F and Sig(F) have been converted to F2, Sig(F2)";
  else if (itypdata == 2)
    type = " Flipping Ratios  R= I+/I- have been input";
  else if (ipow == 1)
    type = " F2 and Sig(F2) have been input (from powder or twinned crystal)";
  else
    type = " F2 and Sig(F2) have been input";
  if (ipow == 2) type = " Powder integrated intensities of peak-clusters (C.W.)";
  if (ipow == -2) type = " Powder F^2 of peak-clusters (T.O.F.)";
  out("(a,a)", {" -> Type of data: ", type});
  if (itypdata == 2) {
    if (std::fabs(polarp) < 1.0e-5f) polarp = 1.0f;
    if (std::fabs(polarm) < 1.0e-5f) polarm = 1.0f;
    out("(a,f10.5)", {"   Polarization degree of beam +: ", polarp});
    out("(a,f10.5)", {"   Polarization degree of beam -: ", polarm});
    if (nuclear != 0) out("(a)", {"   Nuclear structure factors read from input flipping-ratios file "});
  }
  job.Polarp = polarp, job.Polarm = polarm;
  it.Nuclear_SF_Flag = itypdata == 2 && nuclear != 0;
  nuc = it.Nuclear_SF_Flag;
}

// The format completed to the real fields the data type needs.
void Int_Work::complete_format() {
  const int need = itypdata == 2 ? (nuc ? 8 : 7) : 5;
  nreal = count_reals(fmt);
  own_reals = nreal;
  runtime::Parse_Edit_Format(fmt, own_fmt);
  if (nreal < need) {
    fmt = fmt.substr(0, fmt.rfind(')')) + "," + std::to_string(need - nreal) + "f8.0)";
    out("(a)", {itypdata == 2 ? (nuc ? " WARNING: For flipping ratio data the program expect to read 6 final real numbers"
                                     : " WARNING: For flipping ratio data the program expect to read 5 final real numbers")
                              : " WARNING: For integrated intensity data the program expect to read 3 final real numbers"});
    out("(a,a)", {" WARNING: The format has been changed accordingly to: ", fmt});
    nreal = need;
  }
  runtime::Parse_Edit_Format(fmt, efmt);
  text::NumCol_from_NumFmt(fmt, ncol);
}

// The count of propagation vectors and the vectors, which must agree with the
// phase's.
void Int_Work::read_propagation_vectors() {
  if (nvk == 0) return;
  data_line("number of k-vectors");
  int given = -1;
  if (!read_free(rec, {given})) in.fail("number of k-vectors", "not an integer", " Wrong number of k-vectors!! ");
  if (given != nvk)
    in.fail("number of k-vectors", std::to_string(given) + " given, the phase has " + std::to_string(nvk),
            " Wrong number of k-vectors!! ");
  for (int i = 1; i <= nvk; ++i) {
    data_line("k-vector");
    int iv = 0;
    std::array<float, 3> k{};
    if (!read_free(rec, {iv, k[0], k[1], k[2]}))
      in.fail("k-vector", "expected a number and three reals", " Error reading the k-vectors!! ");
    const auto& v = vk[static_cast<std::size_t>(i)];
    if (std::fabs(k[0] - v[0]) >= 1.0e-4f || std::fabs(k[1] - v[1]) >= 1.0e-4f || std::fabs(k[2] - v[2]) >= 1.0e-4f)
      run_services::Write_Message_Int(" Difference between read and supplied K-vectors: ", iv, 0.0f, 1);
  }
}

// The user's d limit, the rows the earlier phases hold, and what the
// classification of each reflection needs.
void Int_Work::prepare_reflections() {
  dmin = pn.Dmin_User;
  if (dmin > 0.001f) out("(a,f10.5,a)", {" => Only reflections with d > dmin: ", dmin, " Angstroms are considered"});
  for (int q = 1; q < c; ++q) {
    if (std::abs(tables::Phase_Pattern_Tables(q, n).Irf) == 4)
      prev_int += it(q, n).Int_Refl_Count;
    else
      prev_gen += tables::Phase_Pattern_Tables(q, n).Nref;
  }
  nsig = pn.RMub;
  lambda2_on = tables::Phase_Parameters.Number(c, Lambda2_Slot, n) > 0 ||
               tables::Phase_Parameters.Value(c, Lambda2_Slot, n) > 1.0e-4f;
  xray = jtyp == 0 || jtyp == 2;
  group = &ph.Space_Group;
  magmat = tables::Phase_Symmetry_Tables(c).MagMat;
  // The phase's space-group line asked for the lattice conditions alone ("Mag").
  mag_lattice_only = ph.Mag_Symmetry_Below == 1;
  // A Shubnikov phase is classified with its magnetic group; without the group
  // record it keeps the default of both contributions.
  mag_group = ph.Shubnikov_Phase && Phase_Magnetic_Group[static_cast<std::size_t>(c)].has_value()
                  ? &*Phase_Magnetic_Group[static_cast<std::size_t>(c)]
                  : nullptr;
  nx = nreal - 2;
  field_names = {"h", "k", "l"};
  if (nvk != 0) field_names.emplace_back("ivk");
  field_names.insert(field_names.end(), {"value", "sigma", "code"});
  for (int i = 1; i <= nx; ++i) field_names.push_back("x" + std::to_string(i));
}

// The fields of the line in `rec` by the format, each checked; false at the
// line of zero indices that ends the list.
bool Int_Work::read_line(Int_Line& L) {
  std::vector<runtime::In_Item> items{L.h, L.k, L.l};
  if (nvk != 0) items.emplace_back(L.ivk);
  items.insert(items.end(), {L.value, L.sigma, L.cod});
  for (int i = 0; i < nx && i < 8; ++i) items.emplace_back(L.x[static_cast<std::size_t>(i)]);
  int st = runtime::Read_Internal(rec, efmt, items);
  if (st != runtime::Io_Ok && own_reals < nreal) {
    // The fields the completion added lie past the columns of the file's
    // own format, after its text descriptor when it ends in one: the
    // reduction program's flipping ratios, "(3i4,2f10.6,i5,f8.5,3f8.2,a)",
    // leave a mark such as " <- Dubious reflection" there. Where the line
    // holds no number in them they are 0.
    const std::size_t own = items.size() - static_cast<std::size_t>(std::min(nreal - own_reals, nx));
    if (runtime::Read_Internal(rec, own_fmt, std::span<const runtime::In_Item>(items.data(), own)) ==
        runtime::Io_Ok) {
      for (std::size_t m = own; m < items.size(); ++m) *static_cast<float*>(items[m].p) = 0.0f;
      st = runtime::Io_Ok;
    }
  }
  if (st != runtime::Io_Ok) {
    // Name the first field that cannot be read.
    std::size_t bad = items.size() - 1;
    for (std::size_t m = 1; m <= items.size(); ++m)
      if (runtime::Read_Internal(rec, efmt, std::span<const runtime::In_Item>(items.data(), m)) != runtime::Io_Ok) {
        bad = m - 1;
        break;
      }
    in.fail(field_names[bad], "cannot be read with the format " + fmt, "");
  }
  for (std::size_t m = 0; m < items.size(); ++m)
    if (items[m].kind == runtime::In_Item::Kind::Real4 && !std::isfinite(*static_cast<float*>(items[m].p)))
      in.fail(field_names[m],
              itypdata == 2 && field_names[m] == "value" ? "not a finite number (a flipping ratio with I- = 0?)"
                                                         : "not a finite number",
              "");
  if (L.h == 0 && L.k == 0 && L.l == 0 && (nvk == 0 || L.ivk == 0)) return false;
  if (itypdata == 2 && !(L.value > 0.0f))
    in.fail("value", "a flipping ratio R = I+/I- must be above 0 (I+ or I- not positive)", "");
  if (nvk != 0 && (L.ivk < 0 || L.ivk > nvk)) in.fail("ivk", "no such propagation vector", "");
  if (!reflections::Code_Fits(c, 1, L.h, L.k, L.l)) in.fail("h, k, l", "indices outside -128 .. 127", "");
  return true;
}

// A reflection without propagation vector classified by the group: nuclear,
// magnetic or both for a Shubnikov phase, and a systematic absence of a
// nuclear phase excluded (or kept as a magnetic reflection); the domain that
// the lambda/2 contamination follows.
void Int_Work::classify(int j, const Int_Line& L) {
  const int h = L.h, k = L.k, l = L.l, cod = L.cod;
  const reflections::Hkl hi{h, k, l};
  if (ph.Shubnikov_Phase) {
    R.IHKL(j, n) = 2;
    if (mag_group) {
      const auto& mg = *mag_group;
      bool centring = false;
      for (const auto& tv : mg.Centring_Vectors)
        centring = centring || reflections::Check_Lattice_Absence(hi, tv, mg.Centring_Count);
      const bool nuclear_absent = reflections::Check_Hkl_Absent_Mag(hi, mg);
      const bool magnetic_absent = reflections::Test_Magnetic_Absence(hi, mg);
      if (centring) {
        out("(a,3i4,a,i3,a)", {" -> Reflection: (", h, k, l, ")  of domain ", cod, " is forbidden (excluded)"});
        R.ICOD(j, n) = 0;
      } else if (nuclear_absent && !magnetic_absent) {
        R.IHKL(j, n) = 1;
        R.ICOD(j, n) = -cod;
      } else if (!nuclear_absent && magnetic_absent) {
        R.IHKL(j, n) = 0;
      }
    }
  } else if (reflections::Check_Hkl_Absent(hi, *group)) {
    if (jbt == 0 || jbt == 4 || jbt == 10) {
      if (mag_lattice_only || magmat != 0) {
        R.ICOD(j, n) = -cod;
      } else {
        out("(a,3i4,a,i3,a)", {" -> Reflection: (", h, k, l, ")  of domain ", cod, " is forbidden (excluded)"});
        R.ICOD(j, n) = 0;
      }
    }
  }
  if (lambda2_on && (!reflections::Check_Hkl_Absent({2 * h, 2 * k, 2 * l}, *group) || (jbt != 0 && jbt != 10)))
    R.IWW(j, n) = cod;
}

// The sums of the observed reflections (above nsig sigma, not excluded):
// of the flipping ratios' distances from 1, or of F or F² with the
// fundamental and satellite parts.
void Int_Work::add_to_statistics(int j, const Int_Line& L) {
  const float value = L.value, sigma = L.sigma;
  const int icod = R.ICOD(j, n);
  const bool sat = L.ivk != 0;
  if (itypdata == 2) {
    const float d = std::fabs(value - 1.0f);
    if (nsig * sigma <= d && icod != 0) {
      ++t.Nobserv;
      t.Sum_R += value;
      t.Sum_R_Sigma2 += (value / sigma) * (value / sigma);
      t.SumF += d;
      t.SumF2 += d;  // the denominator of R(1-Flip) in the summaries
      t.SumF2w += (d / sigma) * (d / sigma);
      var_sum += sigma * sigma;
    }
  } else if (value >= nsig * sigma && icod != 0) {
    ++t.Nobserv;
    (sat ? t.Nobserv_Sat : t.Nobserv_Fund) += 1;
    if (itypdata == 1) {
      t.SumF += value;
      (sat ? t.SumF_Sat : t.SumF_Fund) += value;
    } else {
      const float rt = std::sqrt(std::max(value, 0.0f));
      t.SumF += rt;
      (sat ? t.SumF_Sat : t.SumF_Fund) += rt;
      t.SumF2 += value;
      (sat ? t.SumF2_Sat : t.SumF2_Fund) += value;
      const float w = (value / sigma) * (value / sigma);
      t.SumF2w += w;
      (sat ? t.SumF2w_Sat : t.SumF2w_Fund) += w;
      var_sum += sigma * sigma;
    }
  }
}

// The extinction and geometry terms of a single-crystal reflection from its
// extra fields: time-of-flight path terms, the three extinction items, the
// nuclear factors and sin²(alpha) of flipping ratios (from the orientation
// matrix when it is given), and the extinction terms from the wavelength.
void Int_Work::set_single_crystal_terms(int j, const Int_Line& L, const reflections::Hkl_R& v, float s) {
  const auto& x = L.x;
  auto tof = [&](bool store6) {
    R.REFS(j, 5, n) = x[0];
    if (store6) R.REFS(j, 6, n) = x[2];
    const float st = math::Sin_Degrees(x[1] / 2.0f), c2 = math::Cos_Degrees(x[1]);
    const float denom = V * V * st * st;
    R.REFS(j, 1, n) = denom > 0.0f ? x[3] * 1000.0f * x[0] * x[0] * x[0] * x[0] / denom : 0.0f;
    if (ext_model == 2) R.REFS(j, 2, n) = BC_Gauss_A(c2), R.REFS(j, 3, n) = BC_Gauss_B(c2);
    if (ext_model == 3) R.REFS(j, 2, n) = BC_Lorentz_A(c2), R.REFS(j, 3, n) = BC_Lorentz_B(c2);
  };
  auto three = [&](int from) {
    for (int i = 0; i < 3; ++i) R.REFS(j, 1 + i, n) = x[static_cast<std::size_t>(from + i)];
  };
  if (nvk != 0) {
    if (jtyp == -1)
      tof(false);
    else
      three(0);
  } else if (itypdata == 2 && ub_given) {
    if (nuc) {
      R.REFS(j, 5, n) = x[0], R.REFS(j, 6, n) = x[1];
      three(2);
    } else {
      three(0);
    }
    const auto& m = ub();
    std::array<float, 3> u{};
    for (int i = 0; i < 3; ++i)
      u[static_cast<std::size_t>(i)] = m[static_cast<std::size_t>(i)][0] * v[0] +
                                       m[static_cast<std::size_t>(i)][1] * v[1] +
                                       m[static_cast<std::size_t>(i)][2] * v[2];
    const float u2 = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
    R.GAM(j, n) = u2 > 0.0f ? 1.0f - u[2] * u[2] / u2 : 1.0f;
  } else if (itypdata == 2) {
    if (!(x[0] >= 0.0f && x[0] <= 1.0f))
      in.fail("x1", "the magnetic interaction factor sin^2(alpha) must lie in [0, 1]", "");
    R.GAM(j, n) = x[0];
    if (nuc) {
      R.REFS(j, 5, n) = x[1], R.REFS(j, 6, n) = x[2];
      three(3);
    } else {
      three(1);
    }
  } else if (jtyp == -1) {
    tof(true);
  } else {
    three(0);
  }
  if (nvk == 0 && ext_type != 0 && jtyp != -1) {
    const float sin_t = s * lambda;
    if (!(sin_t < 1.0f)) in.fail("h, k, l", "sin(theta) = s * Lambda is not below 1: check the cell and Lambda", "");
    const float th = std::asin(sin_t), s2t = std::sin(2.0f * th), c2 = std::cos(2.0f * th);
    R.REFS(j, 1, n) = 2000.0f * lambda * lambda * lambda / (s2t * V * V);
    if (std::abs(ext_type) == 1) R.REFS(j, 2, n) = BC_Gauss_A(c2), R.REFS(j, 3, n) = BC_Gauss_B(c2);
    if (std::abs(ext_type) == 2) R.REFS(j, 2, n) = BC_Lorentz_A(c2), R.REFS(j, 3, n) = BC_Lorentz_B(c2);
  }
}

// A powder peak-cluster's multiplicity and its Lorentz-polarisation and
// absorption factor (constant-wavelength) or 1 (time of flight).
void Int_Work::set_powder_cluster_terms(int j, const Int_Line& L, float s) {
  const int h = L.h, k = L.k, l = L.l;
  R.ICOD(j, n) = 1;
  if (nvk != 0)
    R.MLT(j, n) = L.cod;
  else if (ipow == 2)
    R.MLT(j, n) = reflections::Count_Hkl_Multiplicity({h, k, l}, *group, true);
  if (ipow == 2) {
    const float a = (lambda * s) * (lambda * s);
    if (a > 1.0f || !(a > 0.0f)) {
      out("(a,3i4)", {" Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:", h, k, l});
      out("(a,a)", {" -> ", trim(title)});
      stop_with(in.where("h, k, l") + ": sin^2(theta) is not in (0, 1]", " Error in the list of reflections ");
    }
    const float c2 = 1.0f - 2.0f * a;
    R.REFS(j, 1, n) = static_cast<float>(R.MLT(j, n)) *
                      Calc_Powder_LP_Absorption(a, c2, jtyp == 0 ? t.MuR : polarp, xray, t.Polarisation_K,
                                                t.Cos2_Mono);
  } else {
    R.REFS(j, 1, n) = 1.0f;
  }
}

// The reflection lines to the end of the file (or the line of zero indices),
// each stored below the rows already held when the run has room for it.
void Int_Work::read_reflections() {
  for (;;) {
    if (!in.get(rec)) break;
    if (comment(rec)) continue;
    Int_Line L;
    if (!read_line(L)) break;
    reflections::Hkl_R v{static_cast<float>(L.h), static_cast<float>(L.k), static_cast<float>(L.l)};
    if (L.ivk > 0)
      for (int i = 0; i < 3; ++i) v[i] += vk[static_cast<std::size_t>(L.ivk)][static_cast<std::size_t>(i)];
    const float s = reflections::Calc_SinTh_Lda_R(v, cell);
    if (dmin > 0.001f && s > 0.0f && 0.5f / s < dmin) continue;
    // The domain code: a cluster's multiplicity source (at least 1), or a
    // domain 0 to 24.
    if (std::abs(ipow) == 2) {
      if (L.cod == 0) L.cod = 1;
      if (L.cod < 0) L.cod = 0;
    } else if (L.cod < 0 || L.cod > 24) {
      L.cod = 0;
    }
    const int total = prev_int + count + 1;
    if (!(prev_gen + total <= maxr && prev_gen + maxp + total - maxr >= P.Npts)) {
      out("(a,i8)", {" -> Too many reflections!!! More than :", maxr});
      run_services::Write_Message_Int(" Too many reflections, more than :", maxr, 0.0f, 1);
      stop_with("", " Too many reflections ");
    }
    const int j = maxr - prev_int - count;
    ++count;
    R.IREFS(j, n) = reflections::Encode_Reflection_Code(c, 1, L.h, L.k, L.l);
    R.IHKL(j, n) = L.ivk;
    R.FOBS(j, n) = L.value;
    R.extraSXinfo(j, n) = rec.size() > static_cast<std::size_t>(ncol) ? rec.substr(static_cast<std::size_t>(ncol), 60)
                                                                        : std::string();
    if (L.sigma < 1.0e-8f) L.sigma = nvk != 0 ? 0.001f : 2.0f;
    R.SIGM(j, n) = L.sigma;
    R.ICOD(j, n) = L.cod;
    R.IWW(j, n) = 0;
    if (nvk == 0) classify(j, L);
    add_to_statistics(j, L);
    R.REFS(j, 4, n) = s;
    if (pn.Irf == -4) R.ASFA(j, n) = L.x[0], R.BSFA(j, n) = L.x[1];
    if (std::abs(ipow) < 2)
      set_single_crystal_terms(j, L, v, s);
    else
      set_powder_cluster_terms(j, L, s);
  }
  runtime::Close_Unit(Unit);
}

void Int_Work::check_count() {
  if (count == 0) {
    out("(a)", {" No reflection read: Probably the format given in the INT file is wrong"});
    out("(a,a)", {" The used format is: ", fmt});
    out("(a)", {" Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)"});
    out("(a)", {" In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)"});
    stop_with("", " Zero reflections!! ");
  }
  t.Int_Refl_Count = count;
}

// F data to F² with their sigmas, and the sums of F² of the observed ones;
// a negative F is excluded.
void Int_Work::convert_f_to_f2() {
  if (itypdata != 1) return;
  const int first = maxr - prev_int - count + 1, last = maxr - prev_int;
  for (int j = first; j <= last; ++j) {
    const float F = R.FOBS(j, n), sF = R.SIGM(j, n);
    const bool sat = R.IHKL(j, n) != 0;
    if (F >= 0.0f) {
      R.FOBS(j, n) = F * F;
      R.SIGM(j, n) = 2.0f * F * sF;
      const float sg = R.SIGM(j, n);
      if (F * F >= nsig * sg && R.ICOD(j, n) != 0) {
        float w = P.Iwg == 1 ? 1.0f : sg * sg;
        if (pn.RMuc > 0.9f && t.Variance_Factor > 0.1f) w *= t.Variance_Factor;
        const float f4 = F * F * F * F / w;
        t.SumF2 += F * F;
        (sat ? t.SumF2_Sat : t.SumF2_Fund) += F * F;
        t.SumF2w += f4;
        (sat ? t.SumF2w_Sat : t.SumF2w_Fund) += f4;
        var_sum += sg * sg;
      }
    } else {
      const auto code = reflections::Decode_Reflection_Code(R.IREFS(j, n));
      out("(a,3i4,a,i3,a,f6.2,a)", {" -> Reflection: (", code.h, code.k, code.l, ")  of domain ", R.ICOD(j, n),
                                    " is excluded because fobs < ", nsig, "*sigma"});
      R.ICOD(j, n) = 0;
    }
  }
}

// The mean variance, the weighted sums normalised by it under unit weights,
// and the counts, sums and weighting scheme on the listing.
void Int_Work::write_weighting() {
  t.Mean_Variance = t.Nobserv > 0 ? var_sum / static_cast<float>(t.Nobserv) : 0.0f;
  if (P.Iwg == 1 && t.Mean_Variance > 0.0f) {
    t.SumF2w /= t.Mean_Variance;
    t.SumF2w_Fund /= t.Mean_Variance;
    t.SumF2w_Sat /= t.Mean_Variance;
  }
  out("(a,f6.2,a)", {" -> Reflections included only when F2>", nsig, "* sF2"});
  out("(a,i7,a,i7)", {" -> Nobserv (I>n*sigma): ", t.Nobserv, " -> Total Number of reflections: ", t.Int_Refl_Count});
  out("(a,g14.6,a,g14.6,a,g14.6)", {" -> SumF:", t.SumF, " SumF2:", t.SumF2, " SumF2w:", t.SumF2w});
  out("(a)", {" => Weighting Scheme:"});
  if (P.Iwg == 1) {
    out("(a)", {" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance"});
    out("(a,g14.6)", {"    Mean Variance for unit Weighting:", t.Mean_Variance});
  } else if (P.Iwg == 2) {
    out("(a)", {" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)"});
  } else {
    out("(a)", {" => Conventional weight: w(H)=1.0/Variance(GobsH)"});
  }
}

}  // namespace

void Read_Int_Data(int n, int c) {
  Int_Work work(n, c);
  work.open_file();
  work.read_title_and_format();
  work.read_header();
  work.write_data_kind();
  work.read_orientation_matrix();
  work.write_type_of_data();
  work.complete_format();
  work.read_propagation_vectors();
  work.prepare_reflections();
  work.read_reflections();
  work.check_count();
  work.convert_f_to_f2();
  work.write_weighting();
}

}  // namespace qv::reflection_lists
