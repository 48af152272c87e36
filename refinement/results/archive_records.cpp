/*
 * Writes keyed text records of phases, atoms, global parameters and backgrounds to the archive
 * unit, with sigmas either beside their values or in a SIGM record after them. Values come from
 * the run tables, while sigmas are read from Cycle_Sigma, the working storage shared with the
 * shift rule. A caller must therefore write a record while that storage still holds the sigmas of
 * the same atom or pattern, before the next one overwrites them.
 */
#include "refinement/results/archive_records.h"

#include <string>
#include <vector>

#include "platform/runtime/edit_format.h"
#include "refinement/results/listing_lines.h"
#include "refinement/results/shift_rule.h"
#include "refinement/tables/job_tables.h"
#include "refinement/tables/phase_symmetry_tables.h"
#include "refinement/tables/phase_tables.h"

namespace qv::results {
namespace {

using runtime::Out_Item;

void write(std::string_view fmt, const std::vector<Out_Item>& items) { Write_Items(Archive_Unit, fmt, items); }

// A key and the values (or the listed sigmas) of global slots first..last.
void slot_record(std::string_view fmt, std::string_view key, int n, int first, int last, bool sigmas) {
  std::vector<Out_Item> items{key};
  for (int s = first; s <= last; ++s) {
    // The slot number indexes Cycle_Sigma directly; the array has no pattern index, so it must
    // still hold the sigmas of pattern n here.
    items.emplace_back(sigmas ? Cycle_Results_State.Cycle_Sigma[static_cast<std::size_t>(s)]
                              : tables::Global_Parameters.Value(s, n));
  }
  write(fmt, items);
}

void pair(std::string_view fmt, std::string_view key, int n, int first, int last) {
  slot_record(fmt, key, n, first, last, false);
  slot_record(fmt, "SIGM ", n, first, last, true);
}

}  // namespace

void Write_Phase_Records(int p) {
  const auto& ph = tables::Phase_Tables(p);
  write(p <= 9 ? "(A,I1,1X,A30)" : "(A,I2,1X,A30)", {"PHAS", p, ph.Name});
  write("(A,A20)", {"SPGR ", ph.Spg_Symbol});
  write("(A,I4)", {"NATM ", ph.Nat});
  write("(A,4I4)", {"COND ", ph.Jbt, ph.Atom_Term_Level, ph.Str, ph.Furth});
}

void Write_Atom_Records(int atom) {
  auto& a = tables::Atom_Tables(atom);
  const auto& sg = Cycle_Results_State.Cycle_Sigma;
  // Coordinates go out as stored, without the layer-axis scaling that the listings apply to them.
  write("(A,A,5F10.5,2I3,I5)",
        {"ATOM ", a.Label, a.Value[1], a.Value[2], a.Value[3], a.Value[4], a.Value[5], a.In, a.Fin, a.Spc});
  write("(A,5F10.5)", {"SIGM     ", sg[1], sg[2], sg[3], sg[4], sg[5]});
}

void Write_Global_Records(int n) {
  const auto& G = tables::Global_Parameters;
  const auto& sg = Cycle_Results_State.Cycle_Sigma;
  write("(A,2F10.5)", {"ZERO ", G.Value(1, n), sg[1]});
  if (G.Number(9, n) != 0) write("(A,2F10.5)", {"LAMB ", G.Value(9, n), sg[9]});
  if ((tables::Pattern_Tables(n).MORE & 1) != 0) {
    write("(A,6F10.5)", {"MICR ", G.Value(10, n), sg[10], G.Value(11, n), sg[11], G.Value(12, n), sg[12]});
  }
}

void Write_Background_Records(int n) {
  const auto& P = tables::Pattern_Tables(n);
  // The sign is kept apart from Nba and their product picks the layout: 3 with a sign of -1 takes
  // the -3 case.
  const int nba = P.Nba * P.Background_Sign;
  switch (nba) {
    case 0:
      pair("(A,6G12.4)", "BACK ", n, 14, 19);
      break;
    case -1:
      pair("(A,6G12.4)", "BACK ", n, 14, 19);
      pair("(A,6G12.4)", "BACQ ", n, 26, 31);
      pair("(A,6G12.4)", "BACD ", n, 32, 37);
      break;
    case -3:
      pair("(A,6G12.4)", "BACK ", n, 14, 19);
      // Six values fill six of the twelve fields, so this pair looks like the one before it.
      pair("(A,12G12.4)", "BACK ", n, 20, 25);
      break;
    case -4:
    case -5:
      pair("(A,6G12.4)", "BACK ", n, 14, 19);
      pair("(A,6G12.4)", "BACK ", n, 20, 25);
      break;
    case 1:
      pair("(A,6G12.4)", "BACT ", n, 14, 17);
      break;
    // Other background kinds leave no record.
    default:
      break;
  }
}

}  // namespace qv::results
