// The job tables that the control file fills, as a flat list of named
// values (for pcr_tool's JSON and its round-trip comparison, and for tests).
// Header-only, test side.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <variant>

#include "refinement/control_file/tests/pattern_line_dump.h"
#include "refinement/control_file/tests/phase_dump.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/tables/job_controls.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_tables.h"
#include "refinement/tables/run_files_table.h"
#include "refinement/tables/run_state.h"

namespace qv::control_file::testing {

using Value = std::variant<long, double, std::string>;
using Table_Dump = std::map<std::string, Value>;

// Returns a snapshot: the values are copied out of the global tables into the map, so a later
// reading leaves an earlier dump as it was. A job must have been read first. Some entries are left
// out when they are zero or when a switch turns them off; differences() takes a missing entry as
// 0.0, so a number left out because it is zero does not count as a change.
inline Table_Dump dump_tables() {
  using namespace qv::tables;
  Table_Dump d;
  // These helpers fix which alternative of Value is stored under a key; a key written twice keeps
  // the last value. T drops trailing blanks, so the padding of the fixed-width texts makes no
  // difference.
  const auto I = [&](const std::string& k, long v) { d[k] = v; };
  const auto R = [&](const std::string& k, double v) { d[k] = v; };
  const auto T = [&](const std::string& k, std::string_view v) { d[k] = std::string(runtime::Trim_Right(v)); };
  const auto& j = Job_Controls;
  const int npatt = Run_Dimensions.NPATT;
  T("title", Control_File_Head.Title.view());
  R("Previous_Chi2", Control_File_Head.Previous_Chi2);
  I("NPATT", npatt);
  // The first pair gives the list its element type and the braced entries after it convert to that
  // type, which is why the real fields have a list of their own that goes through R.
  for (auto [k, v] : {std::pair{"Nph", j.Nph}, {"Dum", j.Dum}, {"Ias", j.Ias}, {"Nre", j.Nre}, {"Cry", j.Cry},
                      {"Opt", j.Opt_Switch}, {"Aut", j.Aut_Switch}, {"Mat", j.Mat}, {"Pcr", j.Pcr}, {"NLI", j.NLI},
                      {"Sym", j.Sym}, {"Sho", j.Sho}, {"NCY", j.NCY}, {"Plot_Pattern", j.Plot_Pattern},
                      {"Number_Of_Refined_Parameters", j.Number_Of_Refined_Parameters}})
    I(k, v);
  // Rpa -5 and -3 are written back as -2.
  I("Rpa", j.Rpa == -5 || j.Rpa == -3 ? -2 : j.Rpa);
  for (auto [k, v] : {std::pair{"Eps", j.Eps}, {"R_at", j.R_at}, {"R_an", j.R_an}, {"R_pr", j.R_pr}, {"R_gl", j.R_gl}})
    R(k, v);
  // The range limits: parameter number, bounds by that number, step and
  // boundary condition of each relation. Step and condition are dumped as
  // written: only for a search (|Cry| above 2), a negative step (VX set) at
  // least 0.001 in magnitude.
  {
    const auto& A = dimensions::Refinement_Arrays;
    // The limits are left out while the run arrays are not allocated. The loop also stops at the
    // extent of ILI, whatever Nre says.
    if (A.ILI.allocated() && A.VLIM1.allocated() && A.VLIM2.allocated() && A.DVX.allocated() && A.VX.allocated() &&
        A.JPOUT.allocated())
      for (int i = 1; i <= j.Nre && i <= A.ILI.extent(1); ++i) {
        const std::string s = "limit" + std::to_string(i) + ".";
        // Two numberings meet here: i is the place of the limit line, k the parameter it limits.
        // VLIM1 and VLIM2 go by k, while VX, DVX and JPOUT go by i. If the second line limits
        // parameter 3, its step is DVX(2) and its bounds are VLIM1(3) and VLIM2(3).
        const int k = A.ILI(i);
        I(s + "par", k);
        // A parameter number outside the bounds table gives no bounds, but the number itself is
        // still dumped.
        if (k >= 1 && k <= A.VLIM1.extent(1)) {
          R(s + "low", A.VLIM1(k));
          R(s + "high", A.VLIM2(k));
        }
        const bool search = std::abs(j.Cry) > 2;
        // With Cry 3, a held step of 0.5 with VX 1 is dumped as -0.5, a held step of 0 with VX 1
        // as -0.001, and 0.2 with VX 0 as 0.2. With Cry 0 the step is 0 whatever DVX holds.
        R(s + "step", !search ? 0.0f : A.VX(i) > 0.01f ? -std::max(A.DVX(i), 0.001f) : A.DVX(i));
        I(s + "bc", search ? A.JPOUT(i) : 0);
      }
  }
  for (int n = 1; n <= npatt; ++n) {
    const auto& p = Pattern_Tables(n);
    const std::string s = "pattern" + std::to_string(n) + ".";
    I(s + "use", Control_File_Head.Pattern_Use_Flags[n]);
    R(s + "W_PAT", Control_File_Head.W_PAT[n]);
    T(s + "data", Run_File_Names.Data_File_Name[n].view());
    T(s + "ext", Run_File_Names.Data_File_Ext[n].view());
    // With Res 0 the table may hold a name here without it showing up in a comparison.
    if (p.Res != 0) T(s + "irf", Run_File_Names.IRF_File_Name[n].view());
    // Nba goes out by size, with Background_Sign as an entry of its own, so Nba 5 and -5 give the
    // same Nba entry.
    for (auto [k, v] :
         {std::pair{"Job", p.Job}, {"Npr", p.Npr}, {"Nba", std::abs(p.Nba)}, {"Background_Sign", p.Background_Sign},
          {"Nex", p.Nex}, {"Nsc", p.Nsc}, {"Nor", p.Nor}, {"Iwg", p.Iwg}, {"Ilo", p.Ilo}, {"Res", p.Res},
          {"Ste", p.Ste}, {"Uni", p.Uni}, {"Cor", p.Cor}, {"Anm", p.Anm}, {"Int_Pattern", p.Int_Pattern},
          {"Ipr", p.Ipr}, {"Ppl", p.Ppl}, {"Ioc", p.Ioc}, {"Ls1", p.Ls1}, {"Ls2", p.Ls2}, {"Ls3", p.Ls3},
          {"Prf", p.Prf}, {"Ins", p.Ins}, {"Hkl", p.Hkl}, {"Fou", p.Fou}, {"Ana", p.Ana},
          {"Ratio_Was_Negative", p.Ratio_Was_Negative}, {"Iabscor", p.Iabscor}, {"MORE", p.MORE},
          {"Background_Profile_Count", p.Background_Profile_Count}, {"Vary_Given", p.Vary_Given},
          {"Fix_Given", p.Fix_Given}, {"Background_Refined", p.Background_Refined}})
      I(s + k, v);
    // Ratio and muR go out by size too; for Ratio the sign is covered by the Ratio_Was_Negative
    // entry above.
    for (auto [k, v] : {std::pair{"Lambda1", p.Lambda1}, {"Lambda2", p.Lambda2}, {"Ratio", std::fabs(p.Ratio)},
                        {"Bkpos", p.Bkpos}, {"Wdt", p.Wdt}, {"Cthm", p.Cthm}, {"muR", std::fabs(p.muR)},
                        {"AsyLim", p.AsyLim}, {"Rpolarz", p.Rpolarz}, {"muR2", p.muR2}, {"Thmin", p.Thmin},
                        {"Step", p.Step}, {"Thmax", p.Thmax}, {"PSD", p.PSD}, {"Sent0", p.Sent0},
                        {"Fourier_Filtering_Window", p.Fourier_Filtering_Window},
                        {"Bank_Two_Theta", p.Bank_Two_Theta}, {"Plot_Xmin", p.Plot_Xmin}, {"Plot_Xmax", p.Plot_Xmax}})
      R(s + k, v);
    if (p.Vary_Given) T(s + "Vary_Line", p.Vary_Line.view());
    if (p.Fix_Given) T(s + "Fix_Line", p.Fix_Line.view());
    if (p.Ipr == -2) T(s + "spr", p.Profile_Points_File.view());
    // The count may be negative, so its size is the number of points: Nba -3 gives bkpos1 to
    // bkpos3. The second test keeps the index inside the table.
    for (int k = 1; k <= std::abs(p.Nba) && k <= Max_Background_Points; ++k)
      R(s + "bkpos" + std::to_string(k), p.Background_Position[static_cast<std::size_t>(k)]);
    for (int k = 1; k <= p.Nex && k <= Max_Excluded_Regions; ++k) {
      R(s + "LowT" + std::to_string(k), p.LowT[static_cast<std::size_t>(k)]);
      R(s + "HighT" + std::to_string(k), p.HighT[static_cast<std::size_t>(k)]);
    }
    for (int k = 1; k <= p.Background_Profile_Count && k <= 10; ++k)
      T(s + "profile_code" + std::to_string(k), p.Background_Profile_Codes[static_cast<std::size_t>(k)].view());
    for (int k = 1; k <= N_Global_Slots; ++k) {
      // Value and code are left out separately: a slot with value 0 and code 21 gives its gcode
      // entry alone.
      const float v = Global_Parameters.Value(k, n), c = Global_Parameters.Code(k, n);
      if (v != 0.0f) R(s + "g" + std::to_string(k), v);
      if (c != 0.0f) R(s + "gcode" + std::to_string(k), c);
    }
    // The pattern index of WGHT counts from 1, the index into its fields from 0.
    if (dimensions::Refinement_Arrays.WGHT.allocated() && p.Iwg == 3)
      for (int k = 0; k < 7; ++k)
        R(s + "WGHT" + std::to_string(k), dimensions::Refinement_Arrays.WGHT(n).field[static_cast<std::size_t>(k)]);
    // Entries are keyed by their place in the pattern and not by name, so the same entries in
    // another order compare as different.
    for (int e = 1; e <= p.Scattering_Entries; ++e) {
      const auto& sc = Scattering_Tables(e, n);
      const std::string t = s + "sf" + std::to_string(e) + ".";
      T(t + "name", sc.Name.view());
      R(t + "r1", sc.Real1);
      R(t + "r2", sc.Real2);
      I(t + "type", sc.Type);
      I(t + "points", sc.N_Points);
      I(t + "pairs", sc.N_Pairs);
      for (int i = 1; i <= 9; ++i) R(t + "c" + std::to_string(i), sc.Coeff[static_cast<std::size_t>(i)]);
      // The point and pair tables count from 1. An entry without points or pairs adds nothing in
      // these loops, and its counts of 0 are already dumped.
      for (int i = 1; i <= sc.N_Points; ++i) {
        R(t + "x" + std::to_string(i), sc.Table_X[static_cast<std::size_t>(i)]);
        R(t + "y" + std::to_string(i), sc.Table_Y[static_cast<std::size_t>(i)]);
      }
      for (int i = 1; i <= sc.N_Pairs; ++i) {
        R(t + "px" + std::to_string(i), sc.Pair_X[static_cast<std::size_t>(i)]);
        R(t + "py" + std::to_string(i), sc.Pair_Y[static_cast<std::size_t>(i)]);
      }
    }
  }
  dump_phase_tables(d);
  dump_pattern_lines(d);
  return d;
}

// Writes one flat JSON object. The map is sorted by key as text, so equal dumps give equal output,
// with bkpos10 ahead of bkpos2. Keys are written without escaping and must therefore hold no
// quotes, backslashes or control characters.
inline std::string json_of(const Table_Dump& d) {
  std::string out = "{\n";
  bool first = true;
  for (const auto& [k, v] : d) {
    if (!first) out += ",\n";
    first = false;
    out += "  \"" + k + "\": ";
    if (const long* i = std::get_if<long>(&v)) {
      out += std::to_string(*i);
    } else if (const double* x = std::get_if<double>(&v)) {
      char buf[40];
      // Nine significant digits are enough to tell two neighbouring floats apart.
      std::snprintf(buf, sizeof buf, "%.9g", *x);
      out += buf;
    } else {
      out += '"';
      for (char c : std::get<std::string>(v)) {
        if (c == '"' || c == '\\') out += '\\';
        // The cast matters where char is signed: a byte above 127 would be negative there and pass
        // as below 32. A control character becomes six characters, which fit buf together with the
        // closing zero.
        if (static_cast<unsigned char>(c) < 32) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
          continue;
        }
        out += c;
      }
      out += '"';
    }
  }
  return out + "\n}\n";
}

// The differences between two dumps: reals agree to 5e-4, or 1e-5 of their
// size (the coarsest decimals the writer keeps, three); everything else
// exactly. A blank data-file extension matches any (a one-pattern job read
// from the single-pattern layout has none until its file is looked for).
inline std::string differences(const Table_Dump& a, const Table_Dump& b) {
  std::string out;
  // Used as a set: the union of the keys, so that an entry found in one dump alone is compared as
  // well.
  std::map<std::string, int> keys;
  for (const auto& kv : a) keys[kv.first] = 1;
  for (const auto& kv : b) keys[kv.first] = 1;
  for (const auto& [k, _] : keys) {
    const auto ia = a.find(k), ib = b.find(k);
    // A missing entry stands as the real 0.0, so it agrees with a number within the tolerance
    // below.
    const Value va = ia != a.end() ? ia->second : Value{0.0};
    const Value vb = ib != b.end() ? ib->second : Value{0.0};
    // The size test comes first because k.size() - 4 would wrap round for a shorter key.
    if (k.size() > 4 && k.compare(k.size() - 4, 4, ".ext") == 0 &&
        (std::get<std::string>(va).empty() || std::get<std::string>(vb).empty()))
      continue;
    // The comma operator stores the number in x and then gives true; a text leaves x alone and
    // gives false.
    const auto number = [](const Value& v, double& x) {
      if (const long* i = std::get_if<long>(&v)) return x = static_cast<double>(*i), true;
      if (const double* r = std::get_if<double>(&v)) return x = *r, true;
      return false;
    };
    double x = 0, y = 0;
    bool same;
    // One real side is enough for the tolerance, so the integer 3 agrees with 3.0004. The relative
    // part takes over above 50: 1000 agrees with 1000.009 but not with 1000.011. Its size comes
    // from the first dump. A NaN differs from everything, itself included.
    if (number(va, x) && number(vb, y))
      same = std::holds_alternative<double>(va) || std::holds_alternative<double>(vb)
                 ? std::fabs(x - y) <= std::max(5e-4, 1e-5 * std::fabs(x))
                 : x == y;
    else
      same = va == vb;
    if (same) continue;
    const auto text = [](const Value& v) {
      if (const long* i = std::get_if<long>(&v)) return std::to_string(*i);
      if (const double* r = std::get_if<double>(&v)) return std::to_string(*r);
      return "\"" + std::get<std::string>(v) + "\"";
    };
    // One line per difference, so an empty result means the dumps agree. Reals print with six
    // decimals, and a missing entry prints as 0.000000.
    out += "  " + k + ": " + text(va) + " / " + text(vb) + "\n";
  }
  return out;
}

}  // namespace qv::control_file::testing
