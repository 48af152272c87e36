/*
 * Writes the reflection files meant for other programs: the head of a maximum-entropy data file,
 * the preferences that go with it, and the list of integrated intensities with overlapping peaks
 * grouped. Text goes out through a Writer, which falls silent after its first error.
 * Write_MEM_Input leaves its unit open for the reflection lines, while the other two close theirs.
 * Write_Int_File also regroups FOBS and SIGM of the run arrays in place, so the pattern's slot
 * values are no longer the single intensities once it returns.
 */
#include "refinement/integrated_intensities/output_files.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/math/math_core.h"
#include "library/text/text_basics.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/reflections/reflection_code.h"
#include "refinement/run_services/run_files.h"
#include "refinement/run_services/run_messages.h"
#include "refinement/tables/integrated_intensity_tables.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_line_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_error.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::integrated_intensities {

namespace {

using runtime::Write_Formatted;
constexpr int Out = 7, Int_Unit = 26;

std::string code() { return std::string(tables::Run_File_Names.File_Code().trimmed()); }

bool open_replace(int unit, const std::string& name) {
  if (runtime::Open_Unit(unit, name, {runtime::File_Status::Replace, runtime::File_Action::Write}) == runtime::Io_Ok)
    return true;
  run_services::Write_Message(" => Error opening the file " + name);
  return false;
}

// Writes one line; the first failure of a file is reported once.
struct Writer {
  int unit;
  std::string name;
  bool failed = false;
  // After a failure the later calls return at once, so a full disk gives one message, not one per
  // line. The caller is not told and still has to close the unit.
  void operator()(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
    if (failed) return;
    if (Write_Formatted(unit, fmt, items) != runtime::Io_Ok) {
      failed = true;
      run_services::Write_Message(" => Error writing the file " + name);
    }
  }
  void line(std::string_view text) { (*this)("(a)", {text}); }
};

// Cuts as well as pads: a text longer than n loses its end, so the result has exactly n
// characters.
std::string padded(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

}  // namespace

// On success `unit` returns open, positioned below the column heading of the reflections; on
// failure it returns 0, which the caller must test before writing.
void Write_MEM_Input(int p, int n, int& unit) {
  const std::string name = code() + "_dys.mem";
  text::Get_Free_Unit(unit);
  if (!open_replace(unit, name)) {
    unit = 0;
    return;
  }
  Writer w{unit, name};
  std::string title(tables::Control_File_Head.Title.trimmed());
  // Removes a leading COMM and the blanks after it, so "COMM  Sample" becomes "Sample". A title
  // with nothing else becomes empty, since substr must not be called with npos.
  if (title.rfind("COMM", 0) == 0) {
    title = title.substr(4);
    const auto b = title.find_first_not_of(' ');
    title = b == std::string::npos ? std::string() : title.substr(b);
  }
  const auto& cell = tables::Phase_Line_Tables(p, n).Pattern_Cell;
  const int number = tables::Phase_Tables(p).Space_Group.Number;
  // Numbers of the space groups that the International Tables list with two origin choices. Origin
  // 2 is taken from the number alone; the operators of the phase are not consulted.
  static constexpr int second_origin[] = {48,  50,  59,  68,  70,  85,  86,  88,  125, 126, 129, 130,
                                          133, 134, 137, 138, 141, 142, 201, 203, 222, 224, 227, 228};
  int origin = 1;
  for (int g : second_origin)
    if (g == number) origin = 2;
  // Rounding before the multiplication keeps the number of points divisible by 4: a length of 5.43
  // gives 54, then 216. That is about 40 points per unit of length.
  auto grid = [](float len) { return 4 * static_cast<int>(std::lround(10.0f * len)); };
  w.line("# Title ( up to 70 character )");
  w.line(title);
  w.line("#        a         b         c     alpha      beta     gamma");
  w("(6f10.5)", {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
  w.line("# P.O. correction (not necessary for NEUTRON)");
  w.line("# When TORAYA & MARUMO type function is used, add P option.");
  w.line("# IPTYP : -1 = No Correction, 0 = Plate Like, 1 = Needle Like");
  w.line("#          POP1           POP2  IPTYP  JPH  JPK  JPL");
  w.line("      0.0000000      0.0000000     -1    0    0    0     P");
  w.line("# SPG  ORG   NX   NY   NZ    <- Only standard settings are admissible");
  w("(5i5)", {number, origin, grid(cell[0]), grid(cell[1]), grid(cell[2])});
  w.line("# Total scattering amplitude in barns (for NEUTRON)");
  w.line("# positive     negative      lambda");
  w.line("  40.00000   -40.000000     0.0100000");
  w.line("# NREF1");
  // The count goes out ahead of the reflections, so NREF1 must already be final and must match the
  // number of lines the caller adds.
  w("(i7)", {tables::Integrated_Intensity_Tables(p, n).NREF1});
  w.line("#  h   k   l      Fo(R)          Fo(I)        sigma(F)");
}

// Each value is written right below the # lines that explain it, and nothing else identifies it.
// Keep prompt and value together and in this order when changing one.
void Write_MEM_Preferences(int n) {
  const std::string c = code(), name = c + "_dys.prf";
  int unit = 0;
  text::Get_Free_Unit(unit);
  if (!open_replace(unit, name)) return;
  Writer w{unit, name};
  auto I2 = [&](int v) { w("(i2)", {v}); };
  for (const char* l : {"$PREFERENCES", " ",
                        "# The name of the MEM data set file (*.fos, *.mem, *.fcf, *.BayMEM) or condition file (*.prf)."})
    w.line(l);
  // The first name must stay the one Write_MEM_Input builds, or the preferences point to a data
  // file that does not exist.
  for (const char* ext : {"_dys.mem", "_dys.out", "_dys.pgrid", "_dys.fba", "_dys_eps.raw"}) w.line(c + ext);
  for (const char* l : {" ", "# The type of the MEM data set file.",
                        "# 0. (a) X-ray diffraction data or (b) neutron diffraction data of a compound",
                        "#    containing no element with a negative bc value.",
                        "# 1. Neutron diffraction data of a compound containing at least one element",
                        "#    with a negative bc value."})
    w.line(l);
  // The absolute value folds negative job numbers onto the positive ones; the prompt above offers
  // 0 and 1.
  I2(std::abs(tables::Pattern_Tables(n).Job));
  for (const char* l : {" ", "# From which densities will you start?", "# 0. Uniform densities.",
                        "# 1. Restart from densities recorded in the 3D densities file (*.pgrid)."})
    w.line(l);
  I2(0);
  for (const char* l : {" ", "# Optimization algorithm.", "# 0. 0th order single-pixel approximation (ZSPA).",
                        "# 1. The Limited-memory BFGS algorithm (L-BFGS).", "# 2. The Cambridge algorithm (Obsolete)."})
    w.line(l);
  I2(1);
  for (const char* l : {" ", "# Will you use the G-constraint?.",
                        "# (This option is a dummy to keep backward compatibility with PRIMA.)"})
    w.line(l);
  I2(1);
  for (const char* l : {"", "# Which initial Lagrangian multiplier will you use (LM_type)?",
                        "# 0. The value written in this file.", "# 1. The value calculated by Dysnomia.",
                        "# 2. The value written in the MEM data set file."})
    w.line(l);
  // Choice 1 lets the program calculate the multiplier, which makes the lambda in the \"0.001 0\"
  // line below a dummy, as its prompt says.
  I2(1);
  for (const char* l : {" ", "# The initial Lagrangian multiplier, lambda (dummy if LM_type = 1 or 2), and",
                        "# A parameter x to impose weighting factors on the basis of", "# lattice-plane spacing.",
                        "0.001 0", " ", "# The coefficient, t, to adjust the Lagrangian multiplier."})
    w.line(l);
  w("(f8.3)", {0.05f});
  for (const char* l : {" ", "# The coefficient, E, to adjust estimated standard uncertainty of", "# structure factors."})
    w.line(l);
  I2(1);
  for (const char* l : {" ", "# Will you save a feedback data file?", "# 0. Yes (output only individual F data).",
                        "# 1. Yes (output all the F data including those for grouped reflections",
                        "#    and estimated for unobserved reflections).", "# 2. No."})
    w.line(l);
  I2(2);
  for (const char* l : {" ", "# Will you save a e(GAUSS) distribution data file?",
                        "# 0. Yes (raw data file, * eps.raw).", "# 1. No."})
    w.line(l);
  I2(1);
  for (const char* l : {" ", "# Maximum number of cycles."}) w.line(l);
  w("(i4)", {800});
  for (const char* l : {" ", "# Save output files (dummy)"}) w.line(l);
  I2(1);
  for (const char* l : {"", "# Fractions of lambda for generalized constraints.",
                        "# (8 parameters; l_2, l_4, l_6, l_8, l_10, l_12, l_14, l_16)"})
    w.line(l);
  w("(8i3)", {1, 1, 1, 1, 1, 1, 1, 1});
  for (const char* l : {" ", "# Which prior densities will you use?", "# 0. Uniform densities.",
                        "# 1. Densities recorded in the 3D densities file (*_prior.pgrid)."})
    w.line(l);
  I2(0);
  runtime::Flush_Unit(unit);
  runtime::Close_Unit(unit);
}

// Runs in fixed stages: open and write the header, check the slots, regroup, spread the totals
// (only for |Jvi| = 12), write the records. A group's total sits on its last slot and a negative
// FOBS marks the slots merged into it, which the later stages rely on.
void Write_Int_File(int nref, int p, int n) {
  auto& R = dimensions::Refinement_Arrays;
  const auto& ph = tables::Phase_Tables(p);
  const auto& pn = tables::Phase_Pattern_Tables(p, n);
  const auto& P = tables::Pattern_Tables(n);
  const auto& vk = tables::Phase_Line_Tables(p).Vk;
  const auto& cell = tables::Phase_Line_Tables(p, n).Pattern_Cell;
  const int jvi = ph.Jvi, nvk = std::abs(ph.Nvk), jtyp = pn.Jtyp;
  const bool pow = std::abs(jvi) == 12;
  // A negative count would wrap to a huge size in the vectors below; 0 gives a file without
  // records.
  nref = std::max(nref, 0);

  // Files and the header.
  std::string name;
  if (pow) {
    name = code() + ".pow";
    if (!open_replace(Int_Unit, name)) return;
    const std::string cdr = code() + ".cdr";
    int u = 0;
    text::Get_Free_Unit(u);
    // The .cdr template is an extra: if it cannot be opened, the message is given and the .pow
    // file is still written.
    if (open_replace(u, cdr)) {
      Writer c{u, cdr};
      c.line(" Template of CDR-file generated by Quorvane: " + std::string(tables::Control_File_Head.Title.trimmed()));
      c.line("CELL ");
      c("(3f8.4,3f8.2)", {cell[0], cell[1], cell[2], cell[3], cell[4], cell[5]});
      c.line("LATTICE");
      const char letter = ph.Space_Group.Bravais_Letter.view().empty() ? ' ' : ph.Space_Group.Bravais_Letter.view()[0];
      const std::string letters = "PABCFIR";
      const auto at = letters.find(letter);
      // The position in the string gives the code: P is 1, F is 5, R is 7, and an unknown or
      // missing letter is 0. Centrosymmetry 2 makes it negative, so such an F lattice is written
      // as -5.
      int lattice = at == std::string::npos ? 0 : static_cast<int>(at) + 1;
      if (ph.Space_Group.Centrosymmetry == 2) lattice = -lattice;
      c("(i2)", {lattice});
      c.line("SYMMETRY");
      for (const auto& op : ph.Space_Group.Op_Texts) c.line(padded(text::Upper_Case(op.view()), 50));
      c.line("CONTENT");
      if (ph.Content_Given) {
        const auto& cc = tables::Cell_Content;
        for (int i = 1; i <= cc.N_Species; ++i)
          c("(2i5)", {cc.Z[static_cast<std::size_t>(i)], cc.Count[static_cast<std::size_t>(i)]});
      } else {
        c.line("  7   22     <--- Put here the correct numbers");
        c.line("  6   44     <--- Put here the correct numbers");
        c.line("  1  100     <--- Put here the correct numbers");
      }
      c.line("&CONTROL  IPOW=1, RVMIN=1 /");
      runtime::Close_Unit(u);
    }
  } else {
    // Cleared first, because the flag is read right after the open and an older error would
    // otherwise be taken for a failure of this file.
    tables::Reset_Run_Error();
    run_services::Open_Run_File(22, n, p);
    name = tables::Run_File_Names.Current_File_Name.trimmed();
    if (tables::Run_Error_State.Run_Error_Flag) {
      run_services::Write_Message(std::string(tables::Run_Error_State.Run_Error_Text.trimmed()));
      return;
    }
  }
  // Both branches write through Int_Unit, so Open_Run_File has to leave its file on that unit.
  Writer w{Int_Unit, name};
  // Three reals after the code on every path: what the records carry.
  const std::string record = padded(nvk == 0 ? "(3i4,2f16.5,i4,3f14.4)" : "(4i4,2f16.5,i4,3f14.4)", 40);
  if (!pow) {
    const std::string obs = padded(jvi == -11 ? " -> Obs = |F|" : " -> Obs = j LP F^2", 40);
    w("(a,i3,1x,a30,a)", {"! Phase No: ", p, padded(std::string(ph.Name.view()), 30),
                          "  Overlapped reflections re-grouped " + obs});
    w.line(record);
    // The last integer tells what the observed values are: 1 goes with |F| and 2 with j LP F^2,
    // matching the text of the first line; the Jtyp -1 case writes -2.
    if (jtyp == -1) {
      // The control file holds 2 sin θ of the bank.
      w("(f9.5,2i4)", {tables::Global_Parameters.Value(9, n) / 2.0f, 0, -2});
    } else if (jvi == -11) {
      w("(f9.5,2i4,f10.4)", {P.Lambda1, 0, 1, P.muR});
    } else {
      w("(f9.5,2i4,f10.4)", {P.Lambda1, 0, 2, P.muR});
      if (jtyp == 0) w("(2f10.4)", {P.Cthm, P.Rpolarz});
    }
    if (nvk != 0) {
      w("(i4)", {nvk});
      for (int i = 1; i <= nvk; ++i) {
        const auto& v = vk[static_cast<std::size_t>(i)];
        w("(i3,3f10.5)", {i, v[0], v[1], v[2]});
      }
    }
  }

  // Grouping parameters.
  float cw = pn.Brind, ci = pn.RMua;
  // Values below 0.01 count as not given and take the defaults 1 and 0.2, so a limit of zero
  // cannot be requested.
  if (cw < 0.01f) cw = 1.0f;
  if (ci < 0.01f) ci = 0.2f;
  Write_Formatted(Out, "(/,a,/)", {" ==> conditions (\"a\" or \"b\") to group peaks in codfiln.int:"});
  Write_Formatted(Out, "(2(3x,a,2x,a5,f5.2,/))",
                  {"a) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))*cw/2", "cw = ", cw,
                   "b) twth(i+1)-twth(i) < (fwhm(i)+fwhm(i+1))/2 and io(i+1)<isum*ci", "ci = ", ci});

  // The reflection of each slot.
  const int maxr = tables::Run_Dimensions.MaxREFLX;
  // Slots count from 1, so element 0 is unused. All slots are checked before regrouping starts,
  // because that step overwrites FOBS and cannot be undone.
  std::vector<int> refl(static_cast<std::size_t>(nref) + 1, 0);
  for (int j = 1; j <= nref; ++j) {
    const int r = static_cast<int>(R.FHASEN(j, n));
    if (r < 1 || r > maxr) {
      run_services::Write_Message(" => " + name + ": a slot names no reflection of the pattern; nothing written");
      runtime::Close_Unit(Int_Unit);
      return;
    }
    refl[static_cast<std::size_t>(j)] = r;
  }
  auto slot_r = [&](int j) { return refl[static_cast<std::size_t>(j)]; };

  // Re-grouping.
  std::vector<int> G(static_cast<std::size_t>(nref) + 1, 0), E(G);
  std::vector<bool> closer(static_cast<std::size_t>(nref) + 1, false);
  if (nref >= 2) {
    double S = 0.0, Q = 0.0;
    int K = 0, N = 0;
    for (int j = 1; j < nref; ++j) {
      const int r = slot_r(j), r2 = slot_r(j + 1);
      const float delta = R.REFS(r2, 2, n) - R.REFS(r, 2, n), W = R.REFS(r, 1, n) + R.REFS(r2, 1, n);
      // The slot's own values join the running sums before the test, since either branch then
      // overwrites its FOBS. Slot j + 1 is still unchanged when it is compared.
      S += R.FOBS(j, n);
      Q += static_cast<double>(R.SIGM(j, n)) * R.SIGM(j, n);
      const auto sj = static_cast<std::size_t>(j);
      // With widths of 0.2 and cw = 0.5, peaks closer than 0.1 always join; at 0.15 they join only
      // if the next one is below ci times the sum so far, 20 for a sum of 100 and ci = 0.2. At cw
      // = 1 the second condition adds nothing, as both distances are equal.
      if (delta < (cw / 2.0f) * W || (delta < W / 2.0f && R.FOBS(j + 1, n) < ci * S)) {
        ++K;
        R.FOBS(j, n) = -1.0f;
        if (jvi != 12) E[sj] = 0;
      } else {
        // Intensities add linearly and sigmas in quadrature: 10 and 20 with σ 3 and 4 give 30 with
        // σ 5.
        R.FOBS(j, n) = static_cast<float>(S);
        R.SIGM(j, n) = static_cast<float>(std::sqrt(Q));
        G[sj] = K + 1;
        ++N;
        K = 0, S = 0.0, Q = 0.0;
        closer[sj] = true;
        if (jvi != 12) E[sj] = 1;
      }
      if (jvi == 12) E[sj] = N;
    }
    // The loop stops one slot early because it looks ahead, so the last slot collects whatever
    // group is still open. If the group before it was closed, S and Q are 0 and its values stay.
    R.FOBS(nref, n) += static_cast<float>(S);
    R.SIGM(nref, n) = static_cast<float>(std::sqrt(Q + static_cast<double>(R.SIGM(nref, n)) * R.SIGM(nref, n)));
  }

  // Spreading the group values.
  if (pow) {
    // Each merged slot copies the total from the next slot that is not negative. Going upward, the
    // slots ahead are still unchanged, so -1, -1, 30 becomes 30, 30, 30.
    for (int j = 1; j < nref; ++j) {
      if (R.FOBS(j, n) >= 0.0f) continue;
      for (int k = j + 1; k <= nref; ++k)
        if (R.FOBS(k, n) >= 0.0f) {
          R.FOBS(j, n) = R.FOBS(k, n);
          G[static_cast<std::size_t>(j)] = G[static_cast<std::size_t>(k)];
          if (jvi == 12) E[static_cast<std::size_t>(j)] = E[static_cast<std::size_t>(k)];
          break;
        }
    }
    // Here E becomes a flag, 1 on the first slot of each group and 0 on the rest: a slot starts a
    // group if it is the first or follows one that ended a group.
    if (jvi == -12)
      for (int j = 1; j <= nref; ++j) E[static_cast<std::size_t>(j)] = j == 1 || closer[static_cast<std::size_t>(j - 1)];
  }

  // Records.
  const bool tof = P.Uni == 1;
  auto write_slot = [&](int j) {
    const int r = slot_r(j);
    const auto sj = static_cast<std::size_t>(j);
    float& f = R.FOBS(j, n);
    float& s = R.SIGM(j, n);
    // A vanishing intensity with a vanishing sigma gets σ = 1, so no such record goes out with a
    // zero error. Merged slots, marked by -1, are left alone. f and s are references, so the
    // change stays in SIGM.
    if (f >= 0.0f && f < 0.001f && s < 0.001f) s = 1.0f;
    const auto c = reflections::Decode_Reflection_Code(R.IREFS(r, n));
    if (nvk != 0)
      w(record, {c.h, c.k, c.l, R.IHKL(r, n), f, s, R.MLT(r, n), R.ASFA(r, n), R.BSFA(r, n), R.REFS(r, 2, n)});
    else if (jvi == 12 && !tof)
      w("(3i4,f16.4,2i3,i5,f12.3,f11.5)", {c.h, c.k, c.l, f, R.MLT(r, n), G[sj], E[sj], R.REFS(r, 2, n), R.REFS(r, 4, n)});
    else if (jvi == -12 && !tof)
      w("(3i4,f16.4,2i3,i5,f12.3,f11.5,f12.5)",
        {c.h, c.k, c.l, f, R.MLT(r, n), G[sj], E[sj], R.REFS(r, 2, n), R.REFS(r, 4, n), R.REFS(r, 1, n)});
    else
      w(record, {c.h, c.k, c.l, f, s, 1, R.ASFA(r, n), R.BSFA(r, n), R.REFS(r, 2, n)});
  };
  if (!tof) {
    for (int j = 1; j <= nref; ++j) write_slot(j);
  } else {
    // Last to first: within a group the members (-1) before its total.
    int held = 0;
    // `held` delays a total until the members below it are written. FOBS of -1, 30, -1, 50 goes
    // out as slots 3, 4, 1, 2. Without merged slots this is plain reverse order.
    for (int j = nref; j >= 1; --j) {
      if (R.FOBS(j, n) < 0.0f) {
        write_slot(j);
      } else {
        if (held != 0) write_slot(held);
        held = j;
      }
    }
    // The total of the lowest group has no later total to release it, so it is written here; held
    // is 0 only if no total was met, as with an empty list.
    if (held != 0) write_slot(held);
  }
  runtime::Close_Unit(Int_Unit);
}

}  // namespace qv::integrated_intensities
