/*
 * Turns the atoms of each phase into weights for their pairs, once per pattern because the
 * radiation decides the weight of an element. The run data are checked first, then each atom gets
 * its weight, the pairs are numbered and their products are divided by the squared mean scattering
 * power. The result replaces the shared Pair_Scattering_Table, so the patterns, phases, atoms and
 * mean powers must be in the run data before the build.
 */
#include "pdf/pdf_engine/pair_scattering.h"

#include <cmath>
#include <string>

#include "library/structure/chem_tables.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;

namespace {

// The weight of the element of `symbol`; `name` is what the message of an
// element without an atomic number names.
float weight(int radiation, std::string_view symbol, std::string_view name) {
  runtime::Fixed_Text<2> sym;
  int z = 0;
  chem_tables::Extract_Chem_Symbol(symbol, sym, z);
  if (radiation == 0) {
    // Only X-rays need this test, because their weight is the atomic number itself.
    if (z < 1)
      prd::Stop_With_Message("The element of '" + std::string(runtime::Trim_Right(name)) +
                             "' is not in the element table: it has no X-ray scattering power");
    return static_cast<float>(z);
  }
  if (radiation == 1) return chem_tables::Find_Scattering_Length(sym.view());
  runtime::Write_Record(6, "");
  runtime::Write_Record(6, "  Don't understand the radiation type");
  runtime::Write_Record(6, "");
  runtime::Write_Record(6, " => Press <enter> to finish ");
  runtime::Flush_Unit(6);
  std::string answer;
  // Waits for one line on unit 5, so the message stays on screen until the user answers.
  runtime::Read_Record(5, answer);
  runtime::Program_Stop(1);
}

}  // namespace

// The label serves both as the source of the element and as the name in the message, while the
// table build below passes the two separately.
float Get_Scattering_Power(int radiation, std::string_view label) { return weight(radiation, label, label); }

void Set_Pdf_Scattering() {
  const auto& run = prd::Pdf_Run_Data;
  auto& table = Pair_Scattering_Table;
  // Starting from an empty table drops the records of an earlier, perhaps larger, set of patterns
  // and phases.
  table = {};
  table.npatt = std::max(run.npatt, 0);
  table.nphase = std::max(run.nphase, 0);
  table.records.assign(static_cast<std::size_t>(table.npatt) * static_cast<std::size_t>(table.nphase), {});
  for (int p = 1; p <= table.npatt; ++p) {
    if (p > static_cast<int>(run.patterns.size()))
      prd::Stop_With_Message("Pattern " + std::to_string(p) + " has no record: no pair weights can be formed");
    const int radiation = run.patterns[static_cast<std::size_t>(p - 1)].radiation;
    for (int f = 1; f <= table.nphase; ++f) {
      if (f > static_cast<int>(run.phases.size()) || f > static_cast<int>(run.asym_atoms.size()))
        prd::Stop_With_Message("Phase " + std::to_string(f) + " has no record: no pair weights can be formed");
      const prd::PDF_Phase_Type& ph = run.phases[static_cast<std::size_t>(f - 1)];
      const atoms::Atom_Site_List_Type& asym = run.asym_atoms[static_cast<std::size_t>(f - 1)];
      const int nat = std::max(std::min(asym.N_Atoms, static_cast<int>(asym.Atoms.size())), 0);
      const int npk = std::max(ph.npair_kinds, 0);
      // This equality keeps the numbering below inside the arrays sized by npk: 3 atoms must
      // declare 6 kinds, and the last index written is then 5.
      if (npk != nat * (nat + 1) / 2)
        prd::Stop_With_Message("Phase " + std::to_string(f) + " declares " + std::to_string(npk) +
                               " kinds of pairs for " + std::to_string(nat) + " atoms: " +
                               std::to_string(nat * (nat + 1) / 2) + " expected");
      const float bmean = p <= static_cast<int>(ph.b_mean.size()) ? ph.b_mean[static_cast<std::size_t>(p - 1)] : 0.0f;
      // The first test catches zero; NaN and infinity get past it and are caught by isfinite.
      if (!(bmean != 0.0f) || !std::isfinite(bmean))
        prd::Stop_With_Message("The average scattering power of phase " + std::to_string(f) + " for pattern " +
                               std::to_string(p) + " is zero or missing: the pair weights cannot be formed");
      Pair_Scattering_Type& rec = table(p, f);
      rec.nat = nat;
      rec.bij.assign(static_cast<std::size_t>(npk), {0.0f, 0.0f});
      rec.tensor.assign(static_cast<std::size_t>(npk), {});
      rec.amp.assign(static_cast<std::size_t>(npk), 0.0f);
      rec.label.assign(static_cast<std::size_t>(npk), {});
      // Zero marks a pair that has no kind yet, which the numbering loop relies on.
      rec.kind_table.assign(static_cast<std::size_t>(nat) * static_cast<std::size_t>(nat), 0);
      std::vector<float> b(static_cast<std::size_t>(nat));
      for (int k = 1; k <= nat; ++k)
        b[static_cast<std::size_t>(k - 1)] = weight(radiation, asym.Atoms[static_cast<std::size_t>(k - 1)].Chem_Symbol.view(),
                                                    asym.Atoms[static_cast<std::size_t>(k - 1)].Label.view());
      int n = 0;
      for (int k = 1; k <= nat; ++k) {
        const float bk = b[static_cast<std::size_t>(k - 1)];
        for (int l = 1; l <= nat; ++l) {
          // Skips pairs already numbered from the other side. With 3 atoms, (1,1), (1,2), (1,3),
          // (2,2), (2,3), (3,3) become 1 to 6, and (2,1) finds the 2 set by (1,2). The first atom
          // of a kind is therefore the one earlier in the list.
          if (rec.kind(k, l) >= 1) continue;
          ++n;
          rec.kind(k, l) = n;
          if (l != k) rec.kind(l, k) = n;
          const float bl = b[static_cast<std::size_t>(l - 1)];
          const auto m = static_cast<std::size_t>(n - 1);
          rec.label[m] = std::string(asym.Atoms[static_cast<std::size_t>(k - 1)].Label.trimmed()) + "-" +
                         std::string(asym.Atoms[static_cast<std::size_t>(l - 1)].Label.trimmed());
          rec.bij[m] = {bk, bl};
          rec.amp[m] = bl * bk;
        }
      }
      // Dividing twice gives the square of the mean: weights 6 and 8 with a mean of 4 give 48 / 4
      // / 4 = 3.
      for (float& a : rec.amp) a = a / bmean / bmean;
    }
  }
}

}  // namespace qv::pdf_engine
