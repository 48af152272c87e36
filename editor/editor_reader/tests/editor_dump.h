// The editor's model after a reading, as a flat list of named values: the
// keys of the refinement's dump for the items both models hold
// (pattern1.Job, Nph ...), keys beginning "editor." for the items only the
// editor holds. Header-only, test side.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <variant>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/pattern_block.h"
#include "library/pcr_rules/line_rules.h"
#include "library/text/text_basics.h"

namespace editor_reader_test {

using Value = std::variant<long, double, std::string>;
using Dump = std::map<std::string, Value>;

// The phase blocks (the lines of each phase per pattern and its vectors) of
// the phases whose block the reading got through, under the keys of the
// refinement's dump.
inline void dump_phase_blocks(Dump& d) {
  namespace em = qv::editor_model;
  // The parameter types choose the alternative of Value: an int widens to long and a float to
  // double, which later decides how json_of prints them. Assignment through d[k] replaces an
  // earlier entry of the same key without notice, so a new item needs a key of its own.
  const auto I = [&](const std::string& k, long v) { d[k] = v; };
  const auto R = [&](const std::string& k, double v) { d[k] = v; };
  // Trailing blanks are dropped, so a text held in a padded fixed-width field compares equal to
  // the same text without padding.
  const auto T = [&](const std::string& k, std::string_view v) { d[k] = std::string(qv::runtime::Trim_Right(v)); };
  auto& ph = em::Phase_Tables;
  auto& pp = em::Phase_Pattern_Tables;
  // Appends the component number to the prefix: V("phase1.Vk2.", ...) writes phase1.Vk2.1,
  // phase1.Vk2.2 and phase1.Vk2.3. The getter is called with 1 to 3, as the tables count from 1.
  const auto V = [&](const std::string& k, auto&& get) {
    for (int c = 1; c <= 3; ++c) R(k + std::to_string(c), get(c));
  };
  for (int i = 1; i <= qv::editor_reader::Phase_Blocks_Read && i <= em::Max_Phases; ++i) {
    const std::string s = "phase" + std::to_string(i) + ".";
    // The first pair fixes the element type of the whole list, and the other entries are converted
    // to it. A real value added to a list of integers would lose its fraction silently, which is
    // why integers and reals go through separate lists here and in dump_model.
    for (auto [k, v] : {std::pair{"Strain_Model", ph.Strain_Model(i)}, {"Size_Model", ph.Size_Model(i)},
                        {"Ext_Model", ph.Ext_Model(i)}, {"ModS", ph.ModS(i)},
                        {"Size_Condition_Zero_Count", ph.N_Zero_Size_Conditions(i)},
                        {"Chiral_Fraction_Flag", ph.Kvec_Chiral(i) ? -1 : 0},
                        {"Special_Reflection_Base", ph.Spec_Slot_Base(i)}})
      I(s + k, v);
    V(s + "Shift_Axis", [&](int c) { return ph.Shift_Axis(c, i); });
    V(s + "Platelet_Vector", [&](int c) { return ph.Size_Axis(c, i); });
    V(s + "Axial_Strain_Vector", [&](int c) { return ph.Strain_Axis(c, i); });
    // Element 4 of each axis array is not a component but a value stored beside the three that V
    // writes above, so it gets a key of its own.
    R("editor." + s + "Shift_Axis_Length2", ph.Shift_Axis(4, i));
    R("editor." + s + "Platelet_Length2", ph.Size_Axis(4, i));
    R("editor." + s + "Axial_Strain_Length2", ph.Strain_Axis(4, i));
    I("editor." + s + "Layer_Coordinates_Fractional", ph.Layer_Coordinates_Fractional(i));
    for (int c = 1; c <= 10; ++c)
      for (int k = 1; k <= 5; ++k)
        I(s + "Shift_Conditions" + std::to_string(c) + "." + std::to_string(k), ph.Shift_Integers(k, c, i));
    for (int c = 1; c <= 10; ++c) {
      for (int k = 1; k <= 3; ++k)
        I(s + "Size_Conditions" + std::to_string(c) + ".n" + std::to_string(k), ph.Size_Hkl(k, c, i));
      for (int k = 1; k <= 5; ++k)
        R(s + "Size_Conditions" + std::to_string(c) + ".r" + std::to_string(k), ph.Size_Conditions(k, c, i));
    }
    T(s + "Cell_Info", ph.Cell_Info(i).view());
    if (std::abs(ph.Jbt(i)) == 4)
      for (int j = 1; j <= ph.Furth(i) && j < em::N_Phase_Slots; ++j)
        T(s + "TLS_Name" + std::to_string(j), ph.Phase_Param_Label(i, j).view());
    for (int k = 1; k <= ph.Nvk(i) && k <= em::Max_Operators; ++k) {
      V(s + "Vk" + std::to_string(k) + ".", [&](int c) { return ph.Prop_Vector(k, c, i); });
      V(s + "Vk_Code" + std::to_string(k) + ".", [&](int c) { return ph.Prop_Vector_Code(k, c, i); });
    }
    for (int r = 1; r <= 3; ++r) {
      for (int c = 1; c <= 3; ++c) R(s + "M" + std::to_string(r) + std::to_string(c), ph.Setting_Matrix(r, c, i));
      R(s + "origin" + std::to_string(r), ph.Setting_Origin(r, i));
    }
    // Index 0 is a valid entry of these flags, unlike the other vector loops, which start at 1.
    // Only flags that are set get a key, so a missing key means a flag of zero.
    if (std::abs(ph.Jbt(i)) == 15)
      for (int k = 0; k <= em::Max_Operators; ++k)
        if (ph.Used_Fourier_Kvec_Flags(k, i) != 0) I(s + "Fourier_Vector_In_Use" + std::to_string(k), 1);
    // Atoms of the phases lie one after another in a single table, so a phase's atoms start after
    // the sum of Nat over the phases before it, with a negative Nat counted as 0. With Nat 4 and 2
    // in phases 1 and 2, first is 6 for phase 3, and its atom 1 is row 7 of the table, written
    // under phase3.atom1.
    int first = 0;
    for (int p = 1; p < i; ++p) first += std::max(ph.Nat(p), 0);
    auto& at = em::Atom_Tables;
    // A phase with |Jbt| 3 writes no atom keys whatever its Nat, but that Nat still counts in the
    // sum above when later phases look for their first row.
    if (!(std::abs(ph.Jbt(i)) == 3 || (std::abs(ph.Jbt(i)) == 2 && ph.Nat(i) == 0)))
      for (int k = first + 1; k <= first + ph.Nat(i) && k <= em::Max_Atoms; ++k) {
        const std::string t = s + "atom" + std::to_string(k - first) + ".";
        T(t + "Label", at.Atom_Label(k).view());
        T(t + "Typ", at.Typ(k).view());
        T(t + "Comment", at.Atom_Comment(k).view());
        for (auto [key, v] : {std::pair{"N_t", at.N_type(k)}, {"Mag", at.Mag(k)}, {"Vek", at.Vek(k)},
                              {"Spc", at.Spc(k)}, {"In", at.In_Fin(1, k)}, {"Fin", at.In_Fin(2, k)},
                              {"Nki", at.Nki(k)}})
          I(t + key, v);
        for (int h = 1; h <= at.Nki(k) && h <= em::Max_Operators; ++h) {
          I(t + "Dep" + std::to_string(h), at.Dep(h, k));
          I(t + "Dvek" + std::to_string(h), at.Dvek(h, k));
        }
        for (int slot = 1; slot <= em::N_Atom_Slots; ++slot) {
          // Zero values and codewords are left out to keep the dump short, so whoever compares two
          // dumps has to take a missing v or c key as zero. The test is exact: a tiny nonzero
          // value is still written.
          if (at.Atom_Param_Value(slot, k) != 0.0f) R(t + "v" + std::to_string(slot), at.Atom_Param_Value(slot, k));
          if (at.Atom_Param_Code(slot, k) != 0.0f) R(t + "c" + std::to_string(slot), at.Atom_Param_Code(slot, k));
        }
      }
    for (int n = 1; n <= em::Run_Dimensions.NPATT; ++n) {
      // A pattern the phase does not contribute to gets no keys here; dump_model has already
      // written its Contribution as 0.
      if (pp.Contribution(i, n) == 0) continue;
      const std::string t = s + "pattern" + std::to_string(n) + ".";
      I(t + "Num_ScaleFact", pp.Num_ScaleFact(i, n));
      I(t + "naxes", pp.naxes(i, n));
      I(t + "N_Int_steps", pp.N_Int_steps(i, n));
      for (int a = 1; a <= std::min(pp.naxes(i, n), em::Max_Pref_Axes); ++a)
        V(t + "Pref_Hkl" + std::to_string(a) + ".", [&](int c) { return pp.Pref_Axes(i, c, a, n); });
      // The lengths are written for the full Max_Pref_Axes, whereas the axes above stop at naxes,
      // so entries beyond the axes in use are compared too.
      for (int a = 1; a <= em::Max_Pref_Axes; ++a)
        R("editor." + t + "Pref_Length2_" + std::to_string(a), pp.Pref_Axes(i, 4, a, n));
      R("editor." + t + "Pr_Length2", pp.Pref_Direction(i, 4, n));
      for (int k = 1; k <= 6; ++k) R(t + "Pattern_Cell" + std::to_string(k), pp.Cell_Params(i, k, n));
      // Special reflections take five slots each, counted from Spec_Slot_Base, and the ones of
      // earlier phases in the same pattern come first. With a base of 99, three reflections in
      // earlier phases and two in this one, last is 99 + 15 + 10 = 124. The cap at N_Phase_Slots -
      // 1 keeps slot() inside the table.
      int before = 0;
      for (int p = 1; p < i; ++p) before += std::max(pp.Nsp_Ref(p, n), 0);
      const int last = std::min(ph.Spec_Slot_Base(i) + 5 * before + 5 * std::max(pp.Nsp_Ref(i, n), 0),
                                em::N_Phase_Slots - 1);
      const auto slot = [&](int k) {
        R(t + "value" + std::to_string(k), pp.Phase_Param_Value(i, k, n));
        R(t + "code" + std::to_string(k), pp.Phase_Param_Code(i, k, n));
      };
      // The range covers the further parameters as well, which sit in slots 97 + j for j up to
      // Furth, even where Spec_Slot_Base lies below their end. With Furth 8 the loop goes to slot
      // 105 at least, if the table has that many.
      for (int k = 1; k <= std::max(last, 97 + std::max(ph.Furth(i), 0)) && k < em::N_Phase_Slots; ++k) slot(k);
      // Written on its own because this slot may lie outside the range above. If it lies inside,
      // the same keys just receive the same values again.
      slot(em::Chiral_Fraction_Slot);
      const auto& idx = em::Spec_Ref_Hkl;
      // The table may not have been made, so exists() has to stand before extent() in the
      // condition. The second extent bounds the reflection number.
      for (int r = 1; r <= pp.Nsp_Ref(i, n) && idx.exists() && r <= idx.extent(2); ++r)
        for (int item = 1; item <= 4; ++item)
          I(t + "Special" + std::to_string(r) + "." + std::to_string(item), idx(item, r, i, n));
    }
    // The symmetry-mode block of a |Jbt| 6 phase: its counts, the
    // Max_Amplitude lines given, the vectors, and per amplitude (the
    // magnetic ones after the nuclear ones) its name, selection, value and
    // codeword.
    if (std::abs(ph.Jbt(i)) != 6) continue;
    // The continue above ends the work on other phases, so an item meant for phases of any Jbt has
    // to be added before it.
    const std::string u = s + "modes.";
    for (auto [k, v] : {std::pair{"N_vector_modes", ph.N_vector_modes(i)},
                        {"N_magnetic_vector_modes", ph.N_magnetic_vector_modes(i)},
                        {"Mode_Count", ph.Furth(i) - ph.N_Magnetic_Amplitudes(i)},
                        {"N_Magnetic_Amplitudes", ph.N_Magnetic_Amplitudes(i)},
                        {"max_given", int(ph.Has_Max_Amplitude(i))},
                        {"max_magnetic_given", int(ph.Has_Max_Magnetic_Amplitude(i))}})
      I(u + k, v);
    // read_max_amplitude leaves the bound untouched when the line is absent, so the stored number
    // means something only together with its flag. Writing it without the test would show whatever
    // was there before.
    if (ph.Has_Max_Amplitude(i)) R(u + "max", ph.Max_Amplitude(i));
    if (ph.Has_Max_Magnetic_Amplitude(i)) R(u + "max_magnetic", ph.Max_Magnetic_Amplitude(i));
    for (int magnetic = 0; magnetic < 2; ++magnetic) {
      const auto& table = magnetic != 0 ? em::Magnetic_Mode_Table : em::Vector_Mode_Table;
      // Each table is made only when phase 1 is read with vectors of its kind, so the magnetic one
      // can be absent while the other exists. The second test keeps the phase number inside the
      // table.
      if (!table.exists() || i > table.extent(2)) continue;
      // The row count of the table comes from phase 1, and the minimum keeps a phase's own count
      // within it. A magnetic table can outlast the phase that made it, but Read_Symmetry_Modes
      // sets the magnetic count to 0 first, so a phase without magnetic vectors writes none.
      const int count = std::min(magnetic != 0 ? ph.N_magnetic_vector_modes(i) : ph.N_vector_modes(i), table.extent(1));
      for (int j = 1; j <= count; ++j) {
        const auto& v = table(j, i);
        const std::string w = u + (magnetic != 0 ? "mvec" : "vec") + std::to_string(j) + ".";
        I(w + "Nm", v.Nm);
        T(w + "Atm", v.Atm.view());
        T(w + "Irrep", v.Irrep.view());
        R(w + "Coeff", v.Coeff);
        R(w + "V1", v.Vx);
        R(w + "V2", v.Vy);
        R(w + "V3", v.Vz);
      }
    }
    // Furth is the sum of both kinds of amplitude, with the nuclear ones first. With 5 nuclear and
    // 3 magnetic amplitudes Furth is 8, nuclear is 5, and name6 to name8 belong to the magnetic
    // ones.
    const int nuclear = ph.Furth(i) - ph.N_Magnetic_Amplitudes(i);
    for (int j = 1; j <= std::min(ph.Furth(i), em::Max_Mode_Amplitudes); ++j) {
      const auto& a = ph.Mode_Amplitude_Table(j, i);
      T(u + "name" + std::to_string(j), a.Name.view());
      // Mode_Flags holds the selection from the A_MODES line, which covers the nuclear amplitudes
      // only and at most Max_Atoms of them. Later amplitudes therefore get a name, value and
      // codeword but no sel key.
      if (j <= std::min(nuclear, em::Max_Atoms)) I(u + "sel" + std::to_string(j), ph.Mode_Flags(j, i));
      R(u + "amp" + std::to_string(j), a.Value);
      R(u + "code" + std::to_string(j), a.Code);
    }
  }
}

// Writes the Sash_Table records, which belong to the job rather than to a pattern or phase, so
// their keys carry neither prefix. Both the record count and the number of terms are capped by the
// table sizes, so a count larger than the storage is cut rather than read past its end.
inline void dump_sash(Dump& d) {
  namespace em = qv::editor_model;
  for (int r = 1; r <= em::Job_Controls.N_Sash && r <= em::Form_Factor_Entries; ++r) {
    const auto& rec = em::Job_Tables.Sash_Table(r);
    const std::string t = "sash" + std::to_string(r) + ".";
    d[t + "type"] = std::string(rec.Name.trimmed());
    d[t + "n"] = long(rec.N_Terms);
    // The 3 by 3 matrix is flattened row by row: k = 5 is Matrix[1][2] and is written as m6.
    for (int k = 0; k < 9; ++k) d[t + "m" + std::to_string(k + 1)] = double(rec.Matrix[k / 3][k % 3]);
    for (int e = 1; e <= rec.N_Terms && e <= em::Max_Sash_Terms; ++e)
      for (int c = 0; c < 3; ++c) d[t + "e" + std::to_string(e) + "_" + std::to_string(c + 1)] = long(rec.Terms[e - 1][c]);
  }
}

// Collects the whole model from the global tables, so it has to run after a reading and before the
// next one changes them. Headers and blocks of phases have separate limits, Phase_Headers_Read and
// Phase_Blocks_Read: when a reading stops inside phase 2's block, that phase can appear with its
// header keys but without its block keys. The result is a copy and does not follow later changes
// of the model.
inline Dump dump_model() {
  namespace em = qv::editor_model;
  Dump d;
  const auto I = [&](const std::string& k, long v) { d[k] = v; };
  const auto R = [&](const std::string& k, double v) { d[k] = v; };
  const auto T = [&](const std::string& k, std::string_view v) { d[k] = std::string(qv::runtime::Trim_Right(v)); };
  auto& j = em::Job_Controls;
  auto& p = em::Pattern_Tables;
  const int npatt = em::Run_Dimensions.NPATT;
  T("title", j.Job_Title.view());
  I("NPATT", npatt);
  for (auto [k, v] : {std::pair{"Nph", j.Nph}, {"Dum", j.Dum}, {"Ias", j.Ias}, {"Nre", j.Nre}, {"Cry", j.Cry},
                      {"Opt", int(j.Opt)}, {"Aut", int(j.Aut)}, {"Mat", j.Mat}, {"Pcr", j.Pcr}, {"NLI", j.NLI},
                      {"Sym", j.Sym}, {"Sho", j.Sho}, {"NCY", j.NCY}, {"Plot_Pattern", j.Plot_Pattern},
                      {"Number_Of_Refined_Parameters", j.N_Refined_Params}})
    I(k, v);
  // Rpa values of -5 and -3 are written as -2, so the dump does not tell these three apart. Other
  // values pass unchanged.
  I("Rpa", j.Rpa == -5 || j.Rpa == -3 ? -2 : j.Rpa);
  for (auto [k, v] : {std::pair{"Eps", j.Eps}, {"R_at", j.R_at}, {"R_an", j.R_an}, {"R_pr", j.R_pr}, {"R_gl", j.R_gl}})
    R(k, v);
  I("editor.Single_Pattern_Layout", j.Single_Pattern_Layout);
  I("editor.Print_Pcr", j.Print_Pcr);
  for (int n = 1; n <= npatt; ++n) {
    const std::string s = "pattern" + std::to_string(n) + ".";
    I(s + "use", p.Pattern_Flags(n));
    R(s + "W_PAT", p.W_PAT(n));
    // With the single-pattern layout the data file code and extension are not dumped at all,
    // rather than written as empty texts.
    if (!j.Single_Pattern_Layout) {
      T(s + "data", p.Data_File_Code(n).view());
      T(s + "ext", p.Data_File_Ext(n).view());
    }
    if (p.Res(n) != 0) T(s + "irf", p.IRF_File_Name(n).view());
    for (auto [k, v] :
         {std::pair{"Job", p.Job(n)}, {"Npr", p.Npr(n)}, {"Nba", p.Nba(n)}, {"Background_Sign", p.Nba_Sign(n)},
          {"Nex", p.Nex(n)}, {"Nsc", p.Nsc(n)}, {"Nor", p.Nor(n)}, {"Iwg", p.Iwg(n)}, {"Ilo", p.Ilo(n)},
          {"Res", p.Res(n)}, {"Ste", p.Ste(n)}, {"Uni", p.Uni(n)}, {"Cor", p.Cor(n)}, {"Anm", p.Anm(n)},
          {"Int_Pattern", int(p.Int(n))}, {"Ipr", p.Ipr(n)}, {"Ppl", p.Ppl(n)}, {"Ioc", p.Ioc(n)}, {"Ls1", p.Ls1(n)},
          {"Ls2", p.Ls2(n)}, {"Ls3", p.Ls3(n)}, {"Prf", p.Prf(n)}, {"Ins", p.Ins(n)}, {"Hkl", p.Hkl(n)},
          {"Fou", p.Fou(n)}, {"Ana", p.Ana(n)}, {"Ratio_Was_Negative", p.Lambda2_UVW(n)},
          {"Iabscor", p.Iabscor(n)}, {"Vary_Given", int(p.Has_Vary_Line(n))}, {"Fix_Given", int(p.Has_Fix_Line(n))},
          {"Background_Refined", int(p.Bckg_Refined(n))}})
      I(s + k, v);
    // Ratio and muR lose their sign here, so a stored -0.5 goes out as 0.5. The Step key has two
    // sources: Delta_SinT_Lamb for a pattern with Uni 10 and Step for the others.
    for (auto [k, v] : {std::pair{"Lambda1", p.Lambda1(n)}, {"Lambda2", p.Lambda2(n)},
                        {"Ratio", std::fabs(p.Lambda_Weights(2, n))}, {"Bkpos", p.Bkpos(n)}, {"Wdt", p.Wdt(n)},
                        {"Cthm", p.Cthm(n)}, {"muR", std::fabs(p.muR(1, n))}, {"AsyLim", p.AsyLim(n)},
                        {"Rpolarz", p.Rpolarz(n)}, {"muR2", p.muR(2, n)}, {"Thmin", p.Thmin(n)}, {"Step", p.Uni(n) == 10 ? p.Delta_SinT_Lamb(n) : p.Step(n)},
                        {"Thmax", p.Thmax(n)}, {"PSD", p.PSD(n)}, {"Sent0", p.Sent0(n)}, {"Plot_Xmin", p.Plot_Xmin(n)},
                        {"Plot_Xmax", p.Plot_Xmax(n)}})
      R(s + k, v);
    if (p.Has_Vary_Line(n)) T(s + "Vary_Line", p.Vary_Line(n).view());
    if (p.Has_Fix_Line(n)) T(s + "Fix_Line", p.Fix_Line(n).view());
    if (p.Ipr(n) == -2) T(s + "spr", p.Spr_File_Name(n).view());
    // Uni 10 selects between two sets of keys: such a pattern writes the Laue items further down,
    // the others write background positions and excluded regions.
    const bool laue = p.Uni(n) == 10;
    if (!laue) {
      for (int k = 1; k <= p.Nba(n) && k <= 277; ++k) R(s + "bkpos" + std::to_string(k), p.Bck_Pos(k, n));
      for (int k = 1; k <= p.Nex(n) && k <= em::Max_Excluded; ++k) {
        R(s + "LowT" + std::to_string(k), p.LowT(k, n));
        R(s + "HighT" + std::to_string(k), p.HighT(k, n));
      }
    }
    for (int k = 1; k <= em::N_Global_Slots; ++k) {
      if (p.Global_Param_Value(k, n) != 0.0f) R(s + "g" + std::to_string(k), p.Global_Param_Value(k, n));
      if (p.Global_Param_Code(k, n) != 0.0f) R(s + "gcode" + std::to_string(k), p.Global_Param_Code(k, n));
    }
    I(s + "MORE", p.MORE(n));
    I(s + "Background_Profile_Count", p.N_Back_Profiles(n));
    for (int k = 1; k <= p.N_Back_Profiles(n) && k <= em::Max_Back_Profiles; ++k)
      T(s + "profile_code" + std::to_string(k), p.Back_Profile_Codes(k, n).view());
    R(s + "Fourier_Filtering_Window", p.Fourier_Filtering_Window(n));
    R(s + "Bank_Two_Theta", p.TwoTheta_Bank(n));
    // The allocation test has to come first, because the record is reached only through the array.
    // WGHT0 reduces the refine flag to 1 or 0, so two different nonzero flags compare equal.
    if (em::Refinement_Arrays.WGHT.allocated() && p.Iwg(n) == 3) {
      const auto& w = em::Refinement_Arrays.WGHT(n);
      R(s + "WGHT0", w.WGHT_Refine != 0 ? 1.0 : 0.0);
      for (int k = 0; k < 6; ++k) R(s + "WGHT" + std::to_string(k + 1), w.WGHT_Values[k]);
    }
    if (laue) {
      for (auto [k, v] : {std::pair{"Laue_Sets", p.Laue_Sets(n)}, {"Inc_Spect", p.Inc_Spect(n)},
                          {"Abs_Model", p.Abs_Model(n)}, {"Det_Eff", p.Det_Eff(n)},
                          {"Laue_Multiphase", int(p.Laue_Multiphase(n))}})
        I(s + k, v);
      for (int k = 1; k <= p.Laue_Sets(n) && em::Laue_File_Names.exists() && k <= em::Laue_File_Names.extent(1); ++k)
        T(s + "laue_file" + std::to_string(k), em::Laue_File_Names(k, n).view());
    }
    // The sign of Nsc tells the kind of the entries and its size tells their number: both 2 and -2
    // give sf1 and sf2.
    for (int e = 1; e <= std::abs(p.Nsc(n)) && e <= em::Max_Scattering_Entries; ++e) {
      const std::string t = s + "sf" + std::to_string(e) + ".";
      T(t + "name", p.Scat_Name(e, n).view());
      R(t + "r1", p.Scat_Df1(e, n));
      R(t + "r2", p.Scat_Df2(e, n));
      I(t + "type", p.Scat_Type(e, n));
      // Scat_Coeff serves two purposes. For Nsc above zero it holds nine coefficients, written as
      // c1 to c9; for a negative Nsc it holds the y values that go with Scat_Tab_X, written as x
      // and y pairs. Reading it without checking the sign would mix the two. The px and py pairs
      // are written for either kind.
      const bool tabulated = p.Nsc(n) < 0;
      const int points = tabulated ? p.Scat_Tab_N(e, n) : 0;
      I(t + "points", points);
      I(t + "pairs", p.Sf_Aux_N(e, n));
      if (!tabulated)
        for (int i = 1; i <= 9; ++i) R(t + "c" + std::to_string(i), p.Scat_Coeff(i, e, n));
      for (int i = 1; i <= points; ++i) {
        R(t + "x" + std::to_string(i), p.Scat_Tab_X(i, e, n));
        R(t + "y" + std::to_string(i), p.Scat_Coeff(i, e, n));
      }
      for (int i = 1; i <= p.Sf_Aux_N(e, n); ++i) {
        R(t + "px" + std::to_string(i), p.Sf_Aux1(i, e, n));
        R(t + "py" + std::to_string(i), p.Sf_Aux2(i, e, n));
      }
    }
  }
  // The phases whose header the reading got through.
  for (int i = 1; i <= qv::editor_reader::Phase_Headers_Read && i <= em::Max_Phases; ++i) {
    auto& ph = em::Phase_Tables;
    auto& pp = em::Phase_Pattern_Tables;
    const std::string s = "phase" + std::to_string(i) + ".";
    T(s + "Name", ph.Phase_Name(i).view());
    for (auto [k, v] : {std::pair{"Nat", ph.Nat(i)}, {"Dis", ph.Dis(i)}, {"Ang", ph.Ang(i)}, {"Jbt", ph.Jbt(i)},
                        {"Isy", ph.Isy(i)}, {"Str", ph.Str(i)}, {"Furth", ph.Furth(i)}, {"More", ph.More(i)},
                        {"Jvi", ph.Jvi(i)}, {"Jdi", ph.Jdi(i)}, {"Hel", ph.Hel(i)}, {"Sol", ph.Sol(i)},
                        {"Mom", ph.Mom(i)}, {"Ter", ph.Ter(i)}, {"N_Domains", ph.N_Domains(i)},
                        {"Command_Count", ph.N_Commands(i)}, {"Layer_Axis", ph.Layer_Axis(i)},
                        {"Layer_Order", ph.Layer_Order(i)}, {"MAG_MERGE", int(ph.Mag_Merge(i))},
                        {"EFF_MOMENT", int(ph.Eff_Moment(i))}, {"SAVE_MAG_STRF", int(ph.Save_Mag_Strf(i))},
                        {"Content_Given", int(ph.Content_Given(i))}, {"Domain_Set_Index", ph.Domain_Set_Index(i)},
                        {"Mag_Symmetry_Below", ph.Mag_Symmetry_Below(i)}, {"Spg_Symbol_Kind", ph.Spg_Kind(i)},
                        {"Magnetic_Group_Lines", ph.N_Symmetry_Text_Lines(i)}, {"N_Cations", ph.N_cations(i)},
                        {"N_Anions", ph.N_anions(i)}})
      I(s + k, v);
    // The model keeps the size of Nvk and its sign apart, and the dump joins them again: Nvk 2
    // with the mark Y becomes -2.
    I(s + "Nvk", ph.Nvk_Negative(i).view() == "Y" ? -ph.Nvk(i) : ph.Nvk(i));
    R(s + "ATZ", ph.ATZ(i));
    for (int k = 1; k <= 3; ++k) I(s + "NN_GRID" + std::to_string(k), ph.NN_Grid(k, i));
    for (int c = 1; c <= ph.N_Commands(i) && c <= em::Max_Command_Lines; ++c) {
      std::string line(ph.Phase_Commands(c, i).trimmed());
      // In a phase with a domain set, a MAGDOM line is cut just after its first colon, so a line
      // "Magdom x: 1 2" is written as "Magdom x:". The set itself is compared as numbers under the
      // domains keys, and differences in how the line spells them do not show. Upper_Case serves
      // only the search; the text written keeps its case.
      if (ph.Domain_Set_Index(i) != 0 && qv::text::Upper_Case(line).find("MAGDOM") != std::string::npos &&
          line.find(':') != std::string::npos)
        line.resize(line.find(':') + 1);
      T(s + "command" + std::to_string(c), line);
    }
    // These items are dumped only for Jdi 3 or 4, so values left in the fields under another Jdi
    // do not appear.
    if (ph.Jdi(i) == 3 || ph.Jdi(i) == 4) {
      R(s + "Max_dst", ph.Bvs_Max_Dist(i));
      R(s + "Max_dst_Angles", ph.Bvs_Max_Angle(i));
      T(s + "BV_Switch", ph.Bvs_Keyword(i).view());
      R(s + "BV_Tolerance", ph.Bvs_Tolerance(i));
      for (int k = 1; k <= ph.N_cations(i) && k <= 16; ++k) T(s + "cation" + std::to_string(k), ph.Bvs_Cations(k, i).view());
      for (int k = 1; k <= ph.N_anions(i) && k <= 16; ++k) T(s + "anion" + std::to_string(k), ph.Bvs_Anions(k, i).view());
    }
    // The soft restraints as read, under the refinement program's keys.
    for (int k = 1; k <= std::min(ph.Dis(i), em::Max_Restraints); ++k) {
      const auto& r = ph.Distance_Restraints(k, i);
      const std::string t = s + "dis" + std::to_string(k) + ".";
      // The names are trimmed and joined by one blank, which makes the key independent of the
      // width of the name fields. The indices further down show which atoms the names were
      // resolved to.
      T(t + "atoms", std::string(r.Atom1.trimmed()) + " " + std::string(r.Atom2.trimmed()));
      I(t + "code", r.Rotation2);
      for (int c = 0; c < 3; ++c) R(t + "t" + std::to_string(c + 1), r.Translation2[c]);
      R(t + "distance", r.Distance);
      R(t + "sigma", r.Sigma);
      I(t + "atom1", r.Atom1_Index);
      I(t + "atom2", r.Atom2_Index);
    }
    for (int k = 1; k <= std::min(ph.Ang(i), em::Max_Restraints); ++k) {
      const auto& r = ph.Angle_Restraints(k, i);
      const std::string t = s + "ang" + std::to_string(k) + ".";
      T(t + "atoms", std::string(r.Atom1.trimmed()) + " " + std::string(r.Atom2.trimmed()) + " " +
                         std::string(r.Atom3.trimmed()));
      // The first atom of an angle has no rotation or translation of its own in the record; only
      // the second and third do, and the digit in code2, code3, t2_ and t3_ is the atom's place in
      // the restraint.
      I(t + "code2", r.Rotation2);
      I(t + "code3", r.Rotation3);
      for (int c = 0; c < 3; ++c) R(t + "t2_" + std::to_string(c + 1), r.Translation2[c]);
      for (int c = 0; c < 3; ++c) R(t + "t3_" + std::to_string(c + 1), r.Translation3[c]);
      R(t + "angle", r.Angle);
      R(t + "sigma", r.Sigma);
      I(t + "atom1", r.Atom1_Index);
      I(t + "atom2", r.Atom2_Index);
      I(t + "atom3", r.Atom3_Index);
    }
    for (int k = 1; k <= std::min(ph.Mom(i), em::Max_Restraints); ++k) {
      const auto& r = ph.Moment_Restraints(k, i);
      const std::string t = s + "mom" + std::to_string(k) + ".";
      T(t + "atom", r.Atom.trimmed());
      R(t + "moment", r.Moment);
      R(t + "sigma", r.Sigma);
    }
    T(s + "Spg_Symbol", ph.Spg_Symbol(i).view());
    const auto& g = em::Phase_Space_Group(i);
    I(s + "group.Number", g.Number);
    I(s + "group.Multiplicity", g.Multiplicity);
    T(s + "group.Hall", g.Hall_Symbol.view());
    // The magnetic group that the group lines of the phase built.
    if (ph.Isy(i) != 0 && qv::pcr_rules::Magnetic_Group_Phase(ph.Jbt(i), ph.Isy(i))) {
      const auto& mg = em::Phase_Magnetic_Group(i);
      T(s + "magnetic_group.BNS", mg.BNS_Symbol.view());
      I(s + "magnetic_group.Parent_Number", mg.Parent_Number);
      I(s + "magnetic_group.Multiplicity", mg.Multiplicity);
      I(s + "magnetic_group.Anticentrings", mg.Anticentring_Count);
    }
    for (int k = 1; k <= ph.N_Symmetry_Text_Lines(i); ++k)
      T(s + "group_line" + std::to_string(k), em::Symmetry_Text_Lines.get(k, i).view());
    for (int n = 1; n <= npatt; ++n) {
      const std::string t = s + "pattern" + std::to_string(n) + ".";
      // Written before the test below, so that a pattern without a contribution still shows its 0
      // instead of vanishing from the dump.
      I(t + "Contribution", pp.Contribution(i, n));
      if (pp.Contribution(i, n) == 0) continue;
      for (auto [k, v] : {std::pair{"Irf", pp.Irf(i, n)}, {"Npr", pp.Npr(i, n)}, {"Jtyp", pp.Jtyp(i, n)},
                          {"Nsp_Ref", pp.Nsp_Ref(i, n)}, {"Ph_Shift", pp.Ph_Shift(i, n)}})
        I(t + k, v);
      for (auto [k, v] : {std::pair{"Pr1", pp.Pref_Direction(i, 1, n)}, {"Pr2", pp.Pref_Direction(i, 2, n)},
                          {"Pr3", pp.Pref_Direction(i, 3, n)}, {"Brind", pp.Brind(i, n)}, {"RMua", pp.RMua(i, n)},
                          {"RMub", pp.RMub(i, n)}, {"RMuc", pp.RMuc(i, n)}})
        R(t + k, v);
      T(t + "hkl", pp.Hkl_File(i, n).view());
    }
    for (auto [k, v] : {std::pair{"Nsym", ph.Nsym(i)}, {"Cen", ph.Cen(i)}, {"Laue", ph.Laue(i)},
                        {"MagMat", ph.MagMat(i)}, {"DepMat", ph.DepMat(i)}, {"N_Bas", ph.N_Bas(i)},
                        {"Multiplicity_Int", ph.Symmetry_Factor_Sq(i)}, {"Operators_Fixed", int(ph.Fixed_Operators(i))}})
      I(s + "sym." + k, v);
    R(s + "sym.Multiplicity_Real", ph.Symmetry_Factor(i));
    for (int m = 1; m <= ph.Nsym(i) && m <= em::Max_Operators; ++m) {
      const std::string t = s + "op" + std::to_string(m) + ".";
      I(t + "rot", ph.Op_Rotation_Index(m, i));
      for (int a = 1; a <= 3; ++a) R(t + "t" + std::to_string(a), ph.Op_Translation(m, a, i));
      // Index and phase of each matrix are tested separately, so a nonzero phase is written even
      // where its rotation index is zero. Missing keys stand for zeros.
      for (int j = 1; j <= em::Max_Matrices; ++j) {
        if (ph.Mag_Rotation_Index(j, m, i) != 0) I(t + "mag" + std::to_string(j), ph.Mag_Rotation_Index(j, m, i));
        if (ph.Mag_Phase(j, m, i) != 0) R(t + "magph" + std::to_string(j), ph.Mag_Phase(j, m, i));
        if (ph.Dep_Rotation_Index(j, m, i) != 0) I(t + "dep" + std::to_string(j), ph.Dep_Rotation_Index(j, m, i));
        if (ph.Dep_Phase(j, m, i) != 0) R(t + "depph" + std::to_string(j), ph.Dep_Phase(j, m, i));
      }
    }
    for (int k = 1; k <= 25; ++k)
      if (ph.Time_Reversal(k, i) != 0) I(s + "time_reversal" + std::to_string(k), ph.Time_Reversal(k, i));
    if (ph.Domain_Set_Index(i) != 0) {
      const auto& set = em::Job_Tables.Magnetic_Domain_Sets(ph.Domain_Set_Index(i));
      const std::string t = s + "domains.";
      for (auto [k, v] : {std::pair{"nd", set.N_Domains}, {"Chirality", set.Chirality}, {"Twin", set.Twin},
                          {"Translation", set.Translations_Given}})
        I(t + k, v);
      for (int dd = 1; dd <= set.N_Domains && dd <= em::Max_Domains; ++dd) {
        const std::string u = t + std::to_string(dd) + ".";
        // This matrix is stored with the column index first: the key R12, with a = 0 and c = 1,
        // takes Matrix[dd - 1][1][0]. The Sash matrices are indexed the other way round, so the
        // two loops cannot share one helper as they stand.
        for (int a = 0; a < 3; ++a)
          for (int c = 0; c < 3; ++c) I(u + "R" + std::to_string(a + 1) + std::to_string(c + 1), set.Matrix[dd - 1][c][a]);
        for (int a = 0; a < 3; ++a) R(u + "t" + std::to_string(a + 1), set.Translation[dd - 1][a]);
        for (int a = 0; a < 2; ++a) {
          R(u + "pop" + std::to_string(a + 1), set.Population[dd - 1][a]);
          // The code of the very last population is written as 0 whatever is stored. With three
          // domains that is code2 of domain 3 if Chirality is set and code1 of domain 3 if it is
          // not. The population itself is written unchanged in both cases.
          const bool last = dd == set.N_Domains && a == (set.Chirality ? 1 : 0);
          R(u + "code" + std::to_string(a + 1), last ? 0.0f : set.Population_Code[dd - 1][a]);
        }
      }
    }
  }
  dump_phase_blocks(d);
  dump_sash(d);
  return d;
}

// Turns the dump into one JSON object with a key per line. The map keeps its keys sorted as text,
// so equal dumps give equal output and can be compared line by line, though atom10 comes before
// atom2. Keys are written without escaping, so a new key must not contain a quote, a backslash or
// a control character.
inline std::string json_of(const Dump& d) {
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
      // Nine significant digits are enough to tell any two different floats apart, so no
      // difference between single-precision values is lost: 0.1f prints as 0.100000001.
      std::snprintf(buf, sizeof buf, "%.9g", *x);
      out += buf;
    } else {
      out += '"';
      for (char c : std::get<std::string>(v)) {
        if (c == '"' || c == '\\') out += '\\';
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

}  // namespace editor_reader_test
