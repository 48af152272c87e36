#include "refinement/reflection_lists/generate_reflections.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "library/math/array_utilities.h"
#include "library/math/math3d.h"
#include "library/math/math_core.h"
#include "library/peaks/erfc_e1.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/reflections.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/cycle/hkl_shift.h"
#include "refinement/cycle/peak_shapes.h"
#include "refinement/cycle/size_broadening.h"
#include "refinement/cycle/strain.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/integrated_intensities/profile_params.h"
#include "refinement/reflection_lists/list_support.h"
#include "refinement/reflections/lp_absorption.h"
#include "refinement/reflections/preferred_orientation.h"
#include "refinement/reflections/reciprocal_form.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/reflections/sort_reflections.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/structure_factors/sf_kernel.h"
#include "refinement/tables/irf_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"
#include "library/peaks/tch_widths.h"

namespace qv::reflection_lists {
namespace {

constexpr int Out = 7;
constexpr double Pi = 3.14159265358979;
constexpr float Rad = 57.29578f;
using namespace list_slots;

// More reflections than the run holds: the pattern, the phase, the d range
// that made them (for time of flight with the range and DIFC it came from)
// and the limit, on the listing and the screen.
struct Generation_Range {
  int n = 0, phase = 0;
  float d_min = 0.0f, d_max = 0.0f;
  int uni = 0;
  float tof_min = 0.0f, dtt1 = 0.0f;
};

[[noreturn]] void too_many(int capacity, const Generation_Range& g) {
  runtime::Write_Formatted(Out, "(i8,a)", {capacity, "  Too many reflections"});
  const std::string what = runtime::Format_Text(
      "(a,i3,a,i3,a,f10.5,a,f10.5,a,i8,a)",
      {" => Pattern", g.n, ", phase", g.phase, ": d from", g.d_min, " to", g.d_max, " A gives more than", capacity,
       " reflections, the most this run holds (MaxREFLX)"});
  runtime::Write_Formatted(Out, "(a)", {what});
  run_services::Write_Message(what);
  if (g.uni == 1) {
    const std::string why = runtime::Format_Text(
        "(a,f12.3,a,f12.3,a)", {"    time of flight: d(min) follows from TOF-min", g.tof_min, " and DIFC", g.dtt1,
                                "; check both, or limit d with the phase's d-min"});
    runtime::Write_Formatted(Out, "(a)", {why});
    run_services::Write_Message(why);
  }
  run_services::Write_Message_Int(" Too many reflections", capacity, 0.0f, 1);
  run_services::Stop_Warning_Box(" Too many reflections ", 1);
  std::abort();
}

// The Hermann-Mauguin text that follows the lattice letter for each Laue
// class: the group with only the lattice conditions of the phase. The
// trigonal classes with mirrors take the axis order the symbol parser needs
// ("P -3 m 1", "P -3 1 m", "R -3 m"), the cubic holohedry " m -3 m".
std::string laue_text(char lattice, std::string_view laue) {
  std::string c(laue.substr(0, std::min<std::size_t>(laue.size(), 5)));
  c.resize(5, ' ');
  if (c == "-3m  " || c == "-3m1 " || c == "-3m R") return lattice == 'R' ? " -3 m" : " -3 m 1";
  if (c == "-31m ") return " -3 1 m";
  struct Entry {
    const char* cls;
    const char* text;
  };
  static const Entry table[] = {{"-1   ", " -1"},    {"2/m  ", " 2/m"},     {"mmm  ", " m m m"}, {"4/m  ", " 4/m"},
                                {"4/mmm", " 4/m m m"}, {"-3   ", " -3"},    {"-3 R ", " -3"},    {"6/m  ", " 6/m"},
                                {"6/mmm", " 6/m m m"}, {"m-3  ", " m -3"},  {"m3   ", " m -3"}, {"m-3m ", " m -3 m"},
                                {"m3m  ", " m -3 m"}};
  for (const Entry& e : table)
    if (c == e.cls) return e.text;
  return " -1";
}

struct Vec {
  float x = 0, y = 0, z = 0;
};

// One phase's list for one pattern: the tables it reads, the switches and
// limits it derives from them, and the reflections placed so far (`r` counts
// the rows of the pattern's arrays, the earlier phases' included).
struct List_Work {
  int n, capacity, c;
  dimensions::Refinement_Arrays_Type& R = dimensions::Refinement_Arrays;
  tables::Pattern_Entry& P;
  tables::Global_Parameters_Type& G = tables::Global_Parameters;
  tables::Phase_Parameters_Type& PP = tables::Phase_Parameters;
  tables::Phase_Entry& ph;
  tables::Phase_Pattern_Entry& pn;
  const tables::IRF_Entry& irf;
  const tables::Phase_Line_Entry& line;
  const cell::Cell_Type& cell;

  List_Work(int n_, int capacity_, int c_)
      : n(n_),
        capacity(capacity_),
        c(c_),
        P(tables::Pattern_Tables(n_)),
        ph(tables::Phase_Tables(c_)),
        pn(tables::Phase_Pattern_Tables(c_, n_)),
        irf(tables::IRF_Tables(n_)),
        line(tables::Phase_Line_Tables(c_)),
        cell(tables::Phase_Cell[static_cast<std::size_t>(c_)]) {}

  float pv(int slot) { return PP.Value(c, slot, n); }

  // The rows, special reflections and atoms of the earlier phases.
  int r0 = 0, os = 0, atoms = 0;
  // The phase's switches: propagation vectors, the tolerance of equal
  // satellites, the factor of a phase with opposite vectors, |Jbt| and the
  // user's d limit.
  int nvk = 0;
  bool minus_k = false, eff = false;
  float tau = 0.0f, fk = 0.0f;
  int jbt = 0;
  float dmin_user = 0.0f;
  bool dmin_on = false;
  // The generation limits: sin(theta)/lambda, the abscissa and d.
  float l1 = 0.0f, l2 = 0.0f;
  bool two = false;
  float zero_p = 0.0f;
  float s_min = 0.0f, s_max = 0.0f, x_lo = 0.0f, x_hi = 0.0f, d_max = 0.0f, d_min = 0.0f;
  float dtt1 = 0.0f, dtt2 = 0.0f;
  int npr_pattern = 0;
  Generation_Range range;
  float rho0 = 0.0f;  // expected reflections per step (starting intensities of |Jbt| 2 phases)
  // The group and the library's list.
  symmetry::SpaceGroup_Type group;
  bool shubnikov = false;
  std::vector<reflections::Hkl_Entry_Type> list;
  int N = 0;
  // The items every reflection needs.
  reflections::Reciprocal_Form form{};
  bool own_uvw = false;
  float xi = 0.0f, gausiz = 0.0f;
  Profile_Terms pt{};
  float zerot_p = 0.0f, xcross_p = 0.0f, width_p = 0.0f;
  const tables::Phase_Symmetry_Entry* sym = nullptr;
  int nsp = 0;
  bool special_table = false;
  float astar2[3] = {0.0f, 0.0f, 0.0f};
  int layer = 0;  // 1, 2, 3 along a, b, c; 0 none
  int order = 1;
  // The placing.
  std::vector<Vec> satellites;
  int r = 0;
  int skipped = 0;
  std::vector<math3d::Matrix3<int>> rotations;
  std::vector<char> orbit_rule;
  std::set<std::array<long, 3>> orbit_points;

  void count_earlier_phases();
  void set_switches();
  void set_limits();
  void choose_group();
  void generate_list();
  void write_generation_lines();
  void prepare_reflection_items();
  void collect_rotations();
  void set_orbit_rules();
  void place(const Vec& v, bool pass_a, const reflections::Hkl& gh, int mult, int ivk, int tag);
  void pass_over_list();
  void finish();

  // One reflection at one wavelength, as it is placed.
  struct Placed {
    int w = 1;
    float lw = 0.0f;
    float x = 0.0f, D = 0.0f, Z = 0.0f, delta = 0.0f, sin2 = 0.0f, st = 0.0f, ct = 1.0f, tt = 0.0f;
    float d = 0.0f, ne = 1.0f;
    float p = 0.0f;
    float LP = 1.0f, STR = 0.0f, SIZ = 0.0f, lam = 0.0f, layer_factor = 1.0f;
  };
  bool admitted(const Vec& v, bool pass_a, int ivk, int& mult);
  bool locate(Placed& q, const Vec& v, float s, float SQ, int rr);
  void set_codes(int w, const reflections::Hkl& gh, int mult, int ivk, int tag);
  void set_resolution_terms(Placed& q, const Vec& v, float s, float SQ);
  void set_widths(const Placed& q, float s);
  void set_starting_intensity(const Placed& q, const Vec& v, float s, float SQ, const reflections::Hkl& gh, int mult);

  static Vec image(const Vec& v, const math3d::Matrix3<int>& m) {
    return Vec{v.x * m(1, 1) + v.y * m(2, 1) + v.z * m(3, 1), v.x * m(1, 2) + v.y * m(2, 2) + v.z * m(3, 2),
               v.x * m(1, 3) + v.y * m(2, 3) + v.z * m(3, 3)};
  }
  // Whether v is a reciprocal-lattice vector of the group's lattice.
  bool lattice_vector(const Vec& v) const {
    const float t[3] = {v.x, v.y, v.z};
    for (float x : t)
      if (std::fabs(x - std::round(x)) > tau) return false;
    for (const auto& cv : group.Centring_Vectors) {
      const float d = t[0] * cv[0] + t[1] * cv[1] + t[2] * cv[2];
      if (std::fabs(d - std::round(d)) > tau) return false;
    }
    return true;
  }
  Vec kvec(int j) const {
    const auto& k = line.Vk[static_cast<std::size_t>(j)];
    return Vec{k[0], k[1], k[2]};
  }
};

void List_Work::count_earlier_phases() {
  for (int q = 1; q < c; ++q) {
    r0 += tables::Phase_Pattern_Tables(q, n).Nref;
    os += tables::Phase_Pattern_Tables(q, n).Nsp_Ref;
    atoms += tables::Phase_Tables(q).Nat;
  }
  if (P.Res != 0 && !integrated_intensities::Resolution_Table_Ascends(n))
    Stop_With_Line(runtime::Format_Text("(a,i3,a)", {" => The resolution table of pattern#", n, " has abscissae that do not ascend"}));
}

void List_Work::set_switches() {
  nvk = std::abs(ph.Nvk);
  minus_k = ph.Nvk_Opposites.trimmed() == "Y";
  eff = ph.EFF_MOMENT;
  tau = minus_k && eff ? 1.0e-5f : 1.0e-4f;
  fk = minus_k && eff ? static_cast<float>(nvk) : 1.0f;
  jbt = std::abs(ph.Jbt);
  dmin_user = pn.Dmin_User;
  dmin_on = dmin_user > 0.001f;
}

// The range of sin(theta)/lambda to generate and of the abscissa to keep, by
// the pattern's abscissa: 2theta (with the peak width past the last point),
// time of flight, energy, Q and 2 sin(theta)/lambda.
void List_Work::set_limits() {
  l1 = P.Lambda1, l2 = P.Lambda2;
  two = std::fabs(l2) >= 0.001f && std::fabs(l2 - l1) >= 1.0e-6f;
  zero_p = G.Value(Zero_G, n) + irf.Zero_i;
  dtt1 = P.Dtt1eff, dtt2 = P.Dtt2eff;
  npr_pattern = P.Npr;
  switch (P.Uni) {
    case 0: {
      s_min = std::max(math::Sin_Degrees(0.5f * P.Thmin) / l1, 0.001f);
      const float phi = static_cast<float>(P.Thmax * Pi / 720.0);
      const float cphi = std::cos(phi), tphi = std::tan(phi);
      const float h2 = pv(GauSiz_S) / (cphi * cphi) + tphi * (pv(U_S) * tphi + pv(V_S)) + pv(W_S);
      float H = h2 < 1.0e-20f ? 1.0e-10f : std::sqrt(h2);
      if (pn.Npr == 7) {
        float eta = 0.0f;
        const float HL = pv(Y_S) / cphi + pv(X_S) * tphi;
        peaks::Calc_TCH_Fwhm_Eta(H, HL, H, eta);
      }
      float E = (nvk != 0 ? 6.0f : 2.0f) * P.Wdt * H;
      if (l1 < 0.5f) E *= 0.5f;
      if (l1 > 2.5f) E *= 3.0f;
      if (jbt == 2) E = 0.0f;
      const double thmax = P.Thmax * Pi / 360.0;
      s_max = static_cast<float>(std::sin(std::min(thmax + E * Pi / 360.0, 1.5620697)) / l1);
      x_hi = std::min(P.Thmax + E, 179.0f);
      x_lo = P.Thmin;
      if (two && l2 > l1) s_min *= l1 / l2;
      if (two && l2 > 0.0f && l2 < l1) s_max *= l1 / l2;
      if (dmin_on) s_max = std::min(s_max, 0.5f / dmin_user);
      break;
    }
    case 1: {
      float t_lo = P.Thmin;
      if (P.Nex >= 1 && P.LowT[1] <= P.Thmin && P.HighT[1] > P.Thmin) t_lo = P.HighT[1];
      const float div = npr_pattern == 10 ? P.Total_Dtt1t : dtt1;
      d_max = div != 0.0f ? P.Thmax / div : 0.0f;
      float d0 = dtt1 != 0.0f ? t_lo / dtt1 : 0.0f;
      d0 -= d0 < 0.5f ? 0.05f : d0 < 0.6f ? 0.08f : d0 < 0.7f ? 0.1f : 0.15f;
      d0 = std::max(d0, 0.1f);
      if (dmin_on && dmin_user > d0) d0 = dmin_user;
      s_min = 0.0f;
      s_max = 0.5f / d0;
      x_lo = d0 * dtt1;
      x_hi = P.Thmax;
      break;
    }
    case 2: {
      float e_hi = P.Thmax;
      if (P.Nex >= 1) {
        const int k = std::min(P.Nex, tables::Max_Excluded_Regions);
        if (P.LowT[k] <= P.Thmax && P.HighT[k] >= P.Thmax) e_hi = P.LowT[k];
      }
      d_max = P.Thmin != 0.0f ? dtt1 / P.Thmin : 0.0f;
      d_min = e_hi != 0.0f ? dtt1 / e_hi : 0.0f;
      s_min = d_max > 0.0f ? 0.5f / d_max : 0.0f;
      s_max = d_min > 0.0f ? 0.5f / d_min : 0.0f;
      if (dmin_on) s_max = std::min(s_max, 0.5f / dmin_user);
      x_lo = P.Thmin;
      x_hi = P.Thmax;
      break;
    }
    case 3:
      s_min = static_cast<float>(P.Thmin / (4.0 * Pi));
      s_max = static_cast<float>(P.Thmax / (4.0 * Pi));
      x_lo = P.Thmin, x_hi = P.Thmax;
      break;
    case 4:
      s_min = 0.5f * P.Thmin, s_max = 0.5f * P.Thmax;
      x_lo = P.Thmin, x_hi = P.Thmax;
      break;
    default:
      break;
  }
  range = Generation_Range{n, c, s_max > 0.0f ? 0.5f / s_max : 0.0f, 0.0f, P.Uni, P.Thmin, dtt1};
  range.d_max = P.Uni == 1 || P.Uni == 2 ? d_max : (s_min > 0.0f ? 0.5f / s_min : 0.0f);
  if (P.Npts > 1) {
    const float delta = (R.TXV(P.Npts, n) - R.TXV(1, n)) / static_cast<float>(P.Npts - 1);
    if (P.Uni == 0) rho0 = 0.8772982f * cell.Volume * delta / (l1 * l1 * l1);
    if ((P.Uni == 1 || P.Uni == 2) && dtt1 != 0.0f) rho0 = static_cast<float>(4.0 * Pi) * cell.Volume * delta / dtt1;
  }
}

// The group the list is generated with: the lattice and Laue class alone for
// a magnetic phase that asks for them, the Shubnikov group, the phase's group,
// or the group of the phase's symbol.
void List_Work::choose_group() {
  shubnikov = ph.Shubnikov_Phase && Phase_Magnetic_Group[static_cast<std::size_t>(c)].has_value();
  auto build = [&](std::string_view symbol) {
    symmetry::Set_SpaceGroup(symbol, group);
    if (symmetry::Symmetry_Error_State.flag)
      Stop_With_Line(runtime::Format_Text("(a,a,a,a,a,i3)", {" => ", symmetry::Symmetry_Error_State.message.trimmed(),
                                                           ": the group ", symbol, " of phase", c}));
  };
  auto laue_line = [&](std::string_view laue) {
    runtime::Write_Formatted(Out, "(a,a,a,i3)",
                             {" => Laue symmetry ", laue, " will be used to generate HKL for pattern# ", n});
  };
  if (ph.Isy == 0 || ph.Shubnikov_Phase) {
    if (ph.Mag_Symmetry_Below == 1 && (jbt == 10 || jbt == 15)) {
      const std::string_view letter = ph.Space_Group.Bravais_Letter.view();
      build(Lattice_Laue_Symbol(letter.empty() ? 'P' : letter[0], ph.Space_Group.Laue_Class.view()));
      laue_line(ph.Space_Group.Laue_Class.view());
      runtime::Write_Formatted(Out, "(a)", {" => Only Lattice reflection conditions are considered (magnetic phase)"});
    } else if (shubnikov) {
      runtime::Write_Formatted(Out, "(a,a,a,i3)",
                               {" => Full List of symmetry operators for the Shubnikov group ",
                                Phase_Magnetic_Group[static_cast<std::size_t>(c)]->BNS_Symbol.trimmed(),
                                " will be used to generate HKL for pattern# ", n});
    } else {
      group = ph.Space_Group;
      laue_line(group.Laue_Class.view());
    }
  } else {
    if (jbt == 1 || jbt == 5 || jbt == 10) {
      const std::string_view s = ph.Spg_Symbol.trimmed();
      if (s.size() == 3 && s[1] == ' ' && s[2] == '1' && std::string_view("PABCIFR").find(s[0]) != std::string_view::npos)
        ph.Spg_Symbol = std::string(1, s[0]) + " -1";
    }
    build(ph.Spg_Symbol.trimmed());
    laue_line(group.Laue_Class.view());
  }
}

// The library's list of unique reflections (or of the magnetic group's)
// within the limits; a list longer than the run holds stops the run.
void List_Work::generate_list() {
  reflections::Reset_Reflections_Error();
  if (shubnikov) {
    reflections::Gen_Magnetic_Reflections(cell, *Phase_Magnetic_Group[static_cast<std::size_t>(c)], s_max, N, list);
    if (N > capacity) reflections::Reflections_Error_State.flag = true;
  } else {
    list.resize(static_cast<std::size_t>(std::max(capacity, 1)));
    reflections::Gen_Unique_Reflections(cell, group, true, s_min, s_max, N,
                                        lib::Vector_View<reflections::Hkl_Entry_Type>(list.data(), capacity));
  }
  if (reflections::Reflections_Error_State.flag) {
    runtime::Write_Formatted(Out, "(a,a)", {" => ", reflections::Reflections_Error_State.message.trimmed()});
    if (N >= capacity) too_many(capacity, range);
    Stop_With_Line(runtime::Format_Text("(a,a,a,i3,a,i3)", {" => ", reflections::Reflections_Error_State.message.trimmed(),
                                                            ": no reflections for phase", c, " in pattern", n}));
  }
}

// The listing's account of the generation: its range in 1/d and d, the count,
// the largest abscissa, the file of relevant reflections, and the abscissa
// limit that the user's d limit sets.
void List_Work::write_generation_lines() {
  if (P.Uni == 0 || P.Uni == 3 || P.Uni == 4) {
    d_max = s_min > 0.0f ? 0.5f / s_min : 0.0f;
    d_min = s_max > 0.0f ? 0.5f / s_max : 0.0f;
  } else if (P.Uni == 1) {
    d_min = s_max > 0.0f ? 0.5f / s_max : 0.0f;
  }
  runtime::Write_Formatted(Out, "(a,f10.5,a,f10.5,a)",
                           {" => Reflections generated between S(1/d)min:", d_max > 0 ? 1.0f / d_max : 0.0f,
                            " A-1 and S(1/d)max:", d_min > 0 ? 1.0f / d_min : 0.0f, " A-1"});
  runtime::Write_Formatted(Out, "(a,f10.5,a,f10.5,a)",
                           {" =>                                    dmax:", d_max, " A   and      dmin:", d_min, " A"});
  runtime::Write_Formatted(Out, "(a,i8)", {" => The number of reflections generated is: ", N});
  runtime::Write_Formatted(Out, "(a,f10.4)", {" => The max. scatt. variable (gen.ref.) is: ", x_hi});
  if (ph.Isy != 0) {
    if (!ph.Shubnikov_Phase && pn.Irf == 0) {
      runtime::Write_Formatted(Out, "(a)", {" => A new file with relevant HKLs for the present model will be written"});
      runtime::Write_Formatted(Out, "(a)", {"    because isym/=0"});
    } else if (pn.Irf < 0) {
      runtime::Write_Formatted(Out, "(a)", {" => (hkl) progenitors generated from space group symbol"});
      runtime::Write_Formatted(Out, "(a)", {"     a file with hkl-satellites relevant to the present model"});
      runtime::Write_Formatted(Out, "(a)", {"     will be written"});
    }
  }
  if (dmin_on) {
    runtime::Write_Formatted(Out, "(a,f10.5,a)",
                             {" => Generation of reflections limited by user to d > dmin: ", dmin_user, " Angstroms"});
    if (P.Uni == 0) {
      x_hi = std::min(x_hi, 2.0f * math::Asin_Degrees(l1 / (2.0f * dmin_user)));
      runtime::Write_Formatted(Out, "(a,f10.4,a)", {"                                         2Theta(max) = ", x_hi, " degrees "});
    } else if (P.Uni == 1) {
      x_lo = std::max(x_lo, dtt1 * dmin_user);
      runtime::Write_Formatted(Out, "(a,f10.3,a)",
                               {"                                         T.O.F.(min) = ", x_lo, " micro-seconds "});
    } else if (P.Uni == 2) {
      x_hi = std::min(x_hi, dtt1 / dmin_user);
      runtime::Write_Formatted(Out, "(a,f10.4,a)", {"                                         Energy(max) = ", x_hi, " KeV "});
    }
  }
}

void List_Work::prepare_reflection_items() {
  form = reflections::Make_Reciprocal_Form(pv(Cell_S), pv(Cell_S + 1), pv(Cell_S + 2), pv(Cell_S + 3), pv(Cell_S + 4),
                                           pv(Cell_S + 5));
  own_uvw = P.Ratio_Was_Negative == 1;
  xi = pv(LorStr_S);
  gausiz = pv(GauSiz_S);
  pt = Profile_Terms_Of(c, n);
  zerot_p = G.Value(Zerot_G, n) + irf.Zerot_i;
  xcross_p = G.Value(Xcross_G, n) + irf.xcross_i, width_p = G.Value(Width_G, n) + irf.wcross_i;
  sym = &tables::Phase_Symmetry_Tables(c);
  nsp = pn.Nsp_Ref;
  special_table = tables::Special_Reflection_Indices.allocated();
  for (int i = 0; i < 3; ++i) astar2[i] = cell.Recip_Lengths[i] * cell.Recip_Lengths[i];
  layer = ph.Layer_Axis;
  order = std::max(ph.Layer_Order, 1);
  r = r0;
}

// Rotations acting on indices (h' = h R), the inversion included.
void List_Work::collect_rotations() {
  if (shubnikov) return;
  for (const auto& op : group.Ops) {
    math3d::Matrix3<int> m = op.Rotation, minus{};
    for (int i = 1; i <= 3; ++i)
      for (int j = 1; j <= 3; ++j) minus(i, j) = -m(i, j);
    for (const auto& q : {m, minus})
      if (std::find_if(rotations.begin(), rotations.end(), [&](const math3d::Matrix3<int>& u) {
            return std::equal(&u.e[0][0], &u.e[0][0] + 9, &q.e[0][0]);
          }) == rotations.end())
        rotations.push_back(q);
  }
}

// A propagation vector equal to its opposite and to each of its images up
// to a reciprocal-lattice vector gives satellites h+k of one generating
// reflection that are images of satellites of another. Its satellites are
// placed once per orbit under the rotations, with the orbit's size as
// multiplicity. Their components are multiples of 1/2: `orbit_points`
// holds twice every point of the orbits placed, as integers.
void List_Work::set_orbit_rules() {
  orbit_rule.assign(static_cast<std::size_t>(nvk) + 1, 0);
  if (shubnikov || minus_k || rotations.empty()) return;
  for (int j = 1; j <= nvk; ++j) {
    const Vec kv = kvec(j);
    bool held = lattice_vector({2.0f * kv.x, 2.0f * kv.y, 2.0f * kv.z});
    for (const auto& m : rotations) {
      const Vec g = image(kv, m);
      held = held && lattice_vector({g.x - kv.x, g.y - kv.y, g.z - kv.z});
    }
    orbit_rule[static_cast<std::size_t>(j)] = held ? 1 : 0;
  }
}

std::array<long, 3> doubled(const Vec& v) {
  return std::array<long, 3>{std::lround(2.0f * v.x), std::lround(2.0f * v.y), std::lround(2.0f * v.z)};
}

// Whether the vector v is placed at all: a satellite of an orbit already
// placed is not (the first one of its orbit takes the orbit's size as `mult`),
// nor a satellite equal to one placed or to its opposite.
bool List_Work::admitted(const Vec& v, bool pass_a, int ivk, int& mult) {
  if (ivk > 0 && orbit_rule[static_cast<std::size_t>(ivk)]) {
    const float s = reflections::Calc_SinTh_Lda_R({v.x, v.y, v.z}, cell);
    if (!pass_a && (s > s_max || s < s_min)) return false;
    std::set<std::array<long, 3>> orbit;
    for (const auto& m : rotations) orbit.insert(doubled(image(v, m)));
    if (orbit_points.count(doubled(v)) != 0) return false;
    orbit_points.insert(orbit.begin(), orbit.end());
    mult = static_cast<int>(orbit.size());
  } else if (nvk != 0 && !pass_a && !satellites.empty()) {
    for (const Vec& u : satellites) {
      const bool minus = std::fabs(u.x + v.x) <= tau && std::fabs(u.y + v.y) <= tau && std::fabs(u.z + v.z) <= tau;
      const bool same = std::fabs(u.x - v.x) <= tau && std::fabs(u.y - v.y) <= tau && std::fabs(u.z - v.z) <= tau;
      if (minus || (!(minus_k && eff) && same)) return false;
    }
  }
  return true;
}

// The peak position of v at wavelength q.w, in the pattern's abscissa, with
// its shift, zero and sample displacement; false when the wavelength gives no
// reflection (sin(theta) out of range).
bool List_Work::locate(Placed& q, const Vec& v, float s, float SQ, int rr) {
  q.lw = q.w == 1 ? l1 : l2;
  q.Z = zero_p;
  q.d = s > 0.0f ? 0.5f / s : 0.0f;
  switch (P.Uni) {
    case 0: {
      q.sin2 = s * s * q.lw * q.lw;
      if (q.sin2 < 1.0e-10f || q.sin2 >= 1.0f) return false;
      q.st = std::sqrt(q.sin2);
      q.ct = std::sqrt(1.0f - q.sin2);
      q.tt = q.st / q.ct;
      const float theta = std::atan(q.tt);
      cycle::Calc_Hkl_Shift(n, rr, q.w, v.x, v.y, v.z, c, q.tt, q.delta, SQ, form);
      q.x = 2.0f * theta * Rad + q.delta;
      const float c2 = P.Job_Ilo_Switch ? std::cos(2.0f * theta) : q.ct;
      q.D = G.Value(SySin_G, n) * std::sin(2.0f * theta) + G.Value(SyCos_G, n) * c2;
      break;
    }
    case 1:
      cycle::Calc_Hkl_Shift(n, rr, q.w, v.x, v.y, v.z, c, q.d, q.delta, SQ, form);
      if (npr_pattern == 10) {
        q.ne = 0.5f * peaks::Erfc_Approx(width_p * (xcross_p - 1.0f / q.d));
        q.x = q.ne * (dtt1 * q.d + zero_p) + (1.0f - q.ne) * (P.Total_Dtt1t * q.d + zerot_p - P.Total_Dtt2t / q.d);
        q.D = q.delta;
        q.Z = 0.0f;
      } else {
        q.x = dtt1 * q.d;
        q.D = dtt2 * q.d * q.d + q.delta;
      }
      break;
    case 2:
      cycle::Calc_Hkl_Shift(n, rr, q.w, v.x, v.y, v.z, c, 1.0f / q.d, q.delta, SQ, form);
      q.x = dtt1 / q.d;
      q.D = dtt2 / (q.d * q.d) + q.delta;
      break;
    case 3:
      q.x = static_cast<float>(4.0 * Pi) * s;
      break;
    case 4:
      q.x = 2.0f * s;
      break;
    default:
      break;
  }
  q.p = q.x + q.Z + q.D;
  return true;
}

// The row's code, multiplicity, vector (or magnetic kind) and its place
// among the phase's special reflections.
void List_Work::set_codes(int w, const reflections::Hkl& gh, int mult, int ivk, int tag) {
  R.IREFS(r, n) = reflections::Encode_Reflection_Code(c, w, gh[0], gh[1], gh[2]);
  R.MLT(r, n) = mult;
  R.IHKL(r, n) = shubnikov ? tag : ivk;
  R.SPEC_REF(r, n) = 0;
  R.ICOD(r, n) = 0;
  if (nsp > 0 && special_table) {
    for (int jj = 1; jj <= nsp; ++jj) {
      auto& S = tables::Special_Reflection_Indices;
      if (S(1, os + jj, c, n) == gh[0] && S(2, os + jj, c, n) == gh[1] && S(3, os + jj, c, n) == gh[2] &&
          S(4, os + jj, c, n) == ivk) {
        R.SPEC_REF(r, n) = -1;
        R.ICOD(r, n) = 5 * (os + jj - 1) + 1 + ph.Special_Reflection_Base;
        break;
      }
    }
  }
}

// Lorentz factor, resolution terms, strain, size, and the layer term and
// factor of a phase with a layer axis.
void List_Work::set_resolution_terms(Placed& q, const Vec& v, float s, float SQ) {
  reflections::Calc_LP_Absorption(c, n, P.Uni == 0 ? q.sin2 : q.d, q.st, q.ct, q.x, q.LP, q.w);
  R.GGI(r, n) = R.CCI(r, n) = R.ALFI(r, n) = R.BETI(r, n) = 0.0f;
  if (P.Res != 0) {
    if (P.Uni == 0) integrated_intensities::Calc_Refl_Profile_Params(n, q.w, r, q.x, q.tt * q.tt, q.tt, q.ct);
    if (P.Uni == 2) integrated_intensities::Calc_Refl_Profile_Params(n, q.w, r, q.x, q.x * q.x, q.x, 1.0f);
    if (P.Uni == 1 && (irf.Irf_Has_SigGam || irf.Irf_Has_AlfBet))
      integrated_intensities::Interpolate_Refl_Profile_Params(n, r, q.d);
  }
  cycle::STRAIN(n, r, v.x, v.y, v.z, c, q.STR, SQ, form);
  cycle::Calc_Size_Broadening(n, r, q.w, v.x, v.y, v.z, c, q.SIZ, SQ, form);
  if (layer >= 1 && layer <= 3) {
    const float comp[3] = {v.x, v.y, v.z};
    const int a = layer - 1, b = (layer) % 3, e = (layer + 1) % 3;
    const bool axial = std::fabs(comp[b]) < 1.0e-5f && std::fabs(comp[e]) < 1.0e-5f;
    if (!axial && s > 0.0f) q.lam = comp[a] * astar2[a] / (2.0f * s);
    if (axial && static_cast<int>(std::lround(comp[a])) % order == 0) q.layer_factor = static_cast<float>(order);
  }
}

// The widths of the row by the pattern's abscissa and the phase's profile:
// the Gaussian and Lorentzian parts of time of flight with the rise and decay
// of its back-to-back exponentials, the pseudo-Voigt parts of profile 7, or
// the full width of the others.
void List_Work::set_widths(const Placed& q, float s) {
  const int w = q.w;
  const float x = q.x, d = q.d, ct = q.ct, tt = q.tt, ne = q.ne, STR = q.STR, SIZ = q.SIZ, lam = q.lam;
  const float U = pv(own_uvw && w == 2 ? U2_S : U_S), V = pv(own_uvw && w == 2 ? U2_S + 1 : V_S),
              W = pv(own_uvw && w == 2 ? U2_S + 2 : W_S);
  const int npr = pn.Npr;
  R.REFS(r, 5, n) = R.REFS(r, 6, n) = 0.0f;
  if (P.Uni == 1) {
    float s2 = d * d * (d * d * (pt.sig2 + gausiz) + pt.sig1 + (1.0f - xi) * (1.0f - xi) * STR) + pt.sig0 + R.GGI(r, n);
    if (npr == 7) s2 += (lam * d * dtt1) * (lam * d * dtt1) / 5.5451775f;
    // The tabulated Lorentzian term of the resolution file joins gamma, as
    // in the lists read from file.
    const float gam = d * d * (pt.gam2 + SIZ) + pt.gam0 + d * (xi * Root_Or_Zero(STR) + pt.gam1 + pv(LStr_S)) + R.CCI(r, n);
    R.HALFG(r, n) = s2;
    R.HALFL(r, n) = gam;
    float H = 0.0f, eta = 0.0f;
    peaks::Calc_TCH_Fwhm_Eta(Root_Or_Zero(5.5451775f * s2), gam, H, eta);
    R.REFS(r, 1, n) = H;
    R.GAM(r, n) = eta;
    if (npr_pattern == 9) {
      R.REFS(r, 5, n) = pt.alph0 + pt.alph1 / d + R.ALFI(r, n);
      R.REFS(r, 6, n) = pt.beta0 + pt.beta1 / (d * d * d * d) + R.BETI(r, n);
    } else if (npr_pattern == 10) {
      const float a = ne * (pt.alph0 + pt.alph1 * d) + (1.0f - ne) * (pt.alph0t - pt.alph1t / d);
      const float b = ne * (pt.beta0 + pt.beta1 * d) + (1.0f - ne) * (pt.beta0t - pt.beta1t / d);
      R.REFS(r, 5, n) = a != 0.0f ? 1.0f / a : 0.0f;
      R.REFS(r, 6, n) = b != 0.0f ? 1.0f / b : 0.0f;
    } else if (npr_pattern == 13) {
      const float a = d * pt.alph1 * G.Value(Tof2Theta_G, n) + pt.alph0;
      R.REFS(r, 5, n) = (a != 0.0f ? 1.0f / a : 0.0f) + R.ALFI(r, n);
      R.REFS(r, 6, n) = R.BETI(r, n) + (pt.beta0 != 0.0f ? 1.0f / pt.beta0 : 0.0f);
    }
  } else if (npr == 7 && (P.Uni == 0 || P.Uni == 2)) {
    float HG2 = 0.0f, HL = 0.0f;
    if (P.Uni == 0) {
      HL = (xi * Root_Or_Zero(STR) + pv(X_S)) * tt + (SIZ + pv(Y_S)) / ct + R.CCI(r, n);
      const float lt = lam * static_cast<float>(360.0 / Pi) * q.lw;
      HG2 = gausiz / (ct * ct) + ((1.0f - xi) * (1.0f - xi) * STR + U) * tt * tt + V * tt + W + R.GGI(r, n) +
            lt * lt / (ct * ct);
    } else {
      HG2 = W + gausiz + x * (x * ((1.0f - xi) * (1.0f - xi) * STR + U) + V) + R.GGI(r, n);
      HL = x * (xi * Root_Or_Zero(STR) + pv(X_S)) + SIZ + pv(Y_S) + R.CCI(r, n);
    }
    R.HALFG(r, n) = Root_Or_Zero(HG2);
    R.HALFL(r, n) = HL;
    float H = 0.0f, eta = 0.0f;
    peaks::Calc_TCH_Fwhm_Eta(R.HALFG(r, n), HL, H, eta);
    R.REFS(r, 1, n) = H;
    R.GAM(r, n) = eta;
  } else if (P.Uni == 0) {
    float h2 = tt * tt * (STR + U) + gausiz / (ct * ct) + tt * V + W;
    if (npr == 11) {
      if (x <= 90.0f && tt != 0.0f) h2 += pv(Shp1_S) / (tt * tt);
      float hr = gausiz / (ct * ct) + tt * pv(Vr_S) + pv(Wr_S) + tt * tt * (pv(Ur_S) + STR);
      if (x > 90.0f && tt != 0.0f) hr += std::max(pv(Shp2_S) / (tt * tt), 0.0f);
      R.HALFL(r, n) = Root_Or_Zero(hr);
    }
    R.REFS(r, 1, n) = Root_Or_Zero(h2);
  } else if (P.Uni == 2) {
    R.REFS(r, 1, n) = Root_Or_Zero(SIZ + gausiz + W + x * (x * (STR + U) + V));
  } else if (P.Uni == 3) {
    R.REFS(r, 1, n) = static_cast<float>(2.0 * Pi) * std::fabs(SIZ + gausiz + 2.0f * s * (2.0f * s * U + STR + V) + W);
  } else if (P.Uni == 4) {
    R.REFS(r, 1, n) = std::fabs(SIZ + gausiz + W + 2.0f * s * (2.0f * s * U + STR + V));
  }
}

// Starting squared structure factor of a constant-scale phase: from its atoms,
// or, without atoms, from the observed counts at the peak over the expected
// number of reflections per step.
void List_Work::set_starting_intensity(const Placed& q, const Vec& v, float s, float SQ, const reflections::Hkl& gh,
                                       int mult) {
  const float hkl[3] = {v.x, v.y, v.z};
  if (ph.Nat > 0) {
    float F2 = 0.0f;
    structure_factors::Calc_SF_Jbt0({n, r, c, sym->Nsym, ph.Nat, atoms, sym->Cen, hkl, s * s}, F2);
    R.FF(r, n) = F2;
    return;
  }
  float corr = 1.0f;
  if (P.Uni == 0) reflections::Calc_PO(n, q.w, r, c, SQ, s * s, hkl, form, q.st, corr, false);
  if (P.Uni == 1) reflections::Calc_PO_TOF(n, r, c, SQ, s * s, hkl, form, corr, false);
  if (P.Uni == 2) reflections::Calc_PO_ED(n, r, c, SQ, s * s, hkl, form, corr, false);
  R.CORR(r, n) = corr;
  float rho = rho0;
  if (P.Uni == 0) rho *= q.sin2 * q.ct;
  if (P.Uni == 1) rho /= q.d * q.d * q.d * q.d;
  if (P.Uni == 2) rho /= q.d * q.d;
  const int at = Nearest_Point(n, q.p);
  const float den = q.LP * pv(Scale_S) * corr * static_cast<float>(mult);
  if (!(std::fabs(den) > 0.0f) || !std::isfinite(den)) Stop_Zero_Starting_Intensity(c, n, gh[0], gh[1], gh[2]);
  const float obs = P.Npts > 0 ? std::fabs(R.Y(at, n) - R.BK(at, n)) : 0.0f;
  R.FF(r, n) = std::max(obs * R.REFS(r, 1, n) / std::max(rho, 1.0f), 0.001f) / den;
}

// One vector v (generating reflection gh with its multiplicity and
// propagation-vector number ivk) placed at each wavelength whose peak lies in
// the abscissa range; `pass_a` places a propagation vector itself, with no
// limits.
void List_Work::place(const Vec& v, bool pass_a, const reflections::Hkl& gh, int mult, int ivk, int tag) {
  if (!admitted(v, pass_a, ivk, mult)) return;
  const float s = reflections::Calc_SinTh_Lda_R({v.x, v.y, v.z}, cell);
  if (!pass_a) {
    if (s > s_max || s < s_min) return;
    if (r > capacity - 2) too_many(capacity, range);
  }
  const float SQ = 4.0f * s * s;
  for (int w = 1; w <= (two ? 2 : 1); ++w) {
    Placed q;
    q.w = w;
    const int rr = r + 1;
    if (rr > capacity) too_many(capacity, range);
    if (!locate(q, v, s, SQ, rr)) continue;
    if ((q.p < x_lo || q.p > x_hi) && nvk == 0) continue;
    r = rr;
    if (nvk != 0) {
      if (static_cast<int>(satellites.size()) >= capacity) too_many(capacity, range);
      satellites.push_back(v);
    }
    set_codes(w, gh, mult, ivk, tag);
    set_resolution_terms(q, v, s, SQ);
    set_widths(q, s);
    R.REFS(r, 2, n) = q.x;
    R.REFS(r, 3, n) = q.layer_factor * q.LP * fk;
    R.REFS(r, 4, n) = P.Uni == 0 ? q.sin2 : q.d;
    if (jbt == 2) set_starting_intensity(q, v, s, SQ, gh, mult);
  }
}

// The library's reflections in turn: the propagation vectors themselves once,
// before the first; then each reflection, and its satellites h+k and -h+k.
// Indices the reflection code cannot hold, and the axial reflections that the
// layer order forbids, are left out.
void List_Work::pass_over_list() {
  bool origin_mode = nvk != 0;
  for (int ir = 0; ir < N; ++ir) {
    const auto& e = list[static_cast<std::size_t>(ir)];
    const int h = e.H[0], k = e.H[1], l = e.H[2];
    if (!reflections::Code_Fits(c, 1, h, k, l) || !reflections::Code_Fits(c, 1, -h, -k, -l)) {
      ++skipped;
      continue;
    }
    if (layer >= 1 && layer <= 3) {
      const int comp[3] = {h, k, l};
      const int a = layer - 1, b = layer % 3, f = (layer + 1) % 3;
      if (comp[b] == 0 && comp[f] == 0 && comp[a] % order != 0) continue;
    }
    if (origin_mode) {
      for (int j = 1; j <= nvk; ++j) {
        const Vec kv = kvec(j);
        if (std::fabs(kv.x) + std::fabs(kv.y) + std::fabs(kv.z) < 1.0e-5f) continue;
        place(kv, true, {0, 0, 0}, minus_k ? 1 : 2, j, 0);
      }
      origin_mode = false;
    }
    const Vec hv{static_cast<float>(h), static_cast<float>(k), static_cast<float>(l)};
    if (pn.Irf != -1) place(hv, false, e.H, e.Mult, 0, e.Kind);
    for (int j = 1; j <= nvk; ++j) {
      const Vec kv = kvec(j);
      place({hv.x + kv.x, hv.y + kv.y, hv.z + kv.z}, false, e.H, e.Mult, j, e.Kind);
    }
    for (int j = 1; j <= nvk; ++j) {
      const Vec kv = kvec(j);
      place({-hv.x + kv.x, -hv.y + kv.y, -hv.z + kv.z}, false, {-h, -k, -l}, e.Mult, j, e.Kind);
    }
  }
  if (skipped > 0)
    runtime::Write_Formatted(Out, "(a,i8,a)", {" => ", skipped, " generated reflections with an index outside -128..127 are skipped"});
}

void List_Work::finish() {
  pn.Nref = r - r0;
  if (dmin_on) runtime::Write_Formatted(Out, "(a,i8)", {" => The effective number of generated reflections is: ", pn.Nref});
  reflections::Sort_Reflections(n, capacity, c);
}

}  // namespace

std::string Lattice_Laue_Symbol(char lattice, std::string_view laue_class) {
  return std::string(1, lattice) + laue_text(lattice, laue_class);
}

void Generate_Reflections(int n, int capacity, int c) {
  List_Work work(n, capacity, c);
  work.count_earlier_phases();
  work.set_switches();
  work.set_limits();
  work.choose_group();
  work.generate_list();
  work.write_generation_lines();
  work.prepare_reflection_items();
  work.collect_rotations();
  work.set_orbit_rules();
  work.pass_over_list();
  work.finish();
}

}  // namespace qv::reflection_lists
