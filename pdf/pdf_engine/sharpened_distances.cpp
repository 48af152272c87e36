/*
 * Decides which pairs of an asymmetric-unit atom and a cell atom are sharpened, and keeps the
 * answer as flags in Sharpened_Pair_Table, which a call rebuilds from nothing. The phases are
 * taken in order, each with its own mode: pairs matching a distance restraint, pairs matching a
 * distance inside the asymmetric unit, every pair, or none. Atoms, cells and counts come from
 * Pdf_Run_Data; the restraints of the phases lie one after another in one list, read through a
 * running offset. With write_file a listing is written too.
 */
#include "pdf/pdf_engine/sharpened_distances.h"

#include <algorithm>
#include <cmath>

#include "library/geometry/rotations.h"
#include "library/refinement_codes/restraints.h"
#include "library/text/text_basics.h"
#include "pdf/pdf_run_data/program_stop.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace {

// A position of the asymmetric unit in the fractions of the phase's cell,
// which after SUPCEL is the super-cell.
geometry::Vector3 in_cell(const atoms::Atom_Site_Type& a, const prd::PDF_Phase_Type& ph) {
  return {a.X[0] / static_cast<float>(std::max(ph.supcel[0], 1)), a.X[1] / static_cast<float>(std::max(ph.supcel[1], 1)),
          a.X[2] / static_cast<float>(std::max(ph.supcel[2], 1))};
}

// Gives exactly ten characters, cut or padded with blanks: mode 2 compares these names as whole
// strings, so Fe1 needs the same seven blanks on both sides.
std::string cut10(std::string_view s) {
  std::string t(s.substr(0, std::min<std::size_t>(s.size(), 10)));
  t.resize(10, ' ');
  return t;
}

// The parent name of a cell atom: its label without the 11-character
// suffix, in 10 characters (blank when there is no suffix).
std::string parent_name(const atoms::Atom_Site_Type& a) {
  const int len = a.Label.trimmed_length();
  return cut10(len > 11 ? a.Label.view().substr(0, static_cast<std::size_t>(len - 11)) : std::string_view());
}

int count_of(const std::vector<int>& v, int phase) {
  return phase >= 1 && phase <= static_cast<int>(v.size()) ? std::max(v[static_cast<std::size_t>(phase - 1)], 0) : 0;
}

}  // namespace

// The outputs are emptied before the phase is checked, so an unknown phase returns empty lists and
// npairs = 0. Pairs are taken with i < j: four atoms give six, in the order 1-2, 1-3, 1-4, 2-3,
// 2-4, 3-4.
void List_Intra_Distances(int iph, std::vector<float>& dist, int& npairs, std::vector<std::string>& labels1,
                          std::vector<std::string>& labels2, int label_length) {
  const auto& run = prd::Pdf_Run_Data;
  dist.clear();
  labels1.clear();
  labels2.clear();
  npairs = 0;
  if (iph < 1 || iph > static_cast<int>(run.asym_atoms.size()) || iph > static_cast<int>(run.cells.size()) ||
      iph > static_cast<int>(run.phases.size()))
    return;
  const auto& asym = run.asym_atoms[static_cast<std::size_t>(iph - 1)];
  const auto& ph = run.phases[static_cast<std::size_t>(iph - 1)];
  const auto& cl = run.cells[static_cast<std::size_t>(iph - 1)];
  const int n = std::min(asym.N_Atoms, static_cast<int>(asym.Atoms.size()));
  const auto cut = [label_length](std::string_view s) {
    std::string t(s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(std::max(label_length, 0)))));
    t.resize(static_cast<std::size_t>(std::max(label_length, 0)), ' ');
    return t;
  };
  for (int i = 1; i < n; ++i)
    for (int j = i + 1; j <= n; ++j) {
      const auto& a = asym.Atoms[static_cast<std::size_t>(i - 1)];
      const auto& b = asym.Atoms[static_cast<std::size_t>(j - 1)];
      labels1.push_back(cut(a.Label.view()));
      labels2.push_back(cut(b.Label.view()));
      dist.push_back(geometry::Calc_Frac_Distance(in_cell(a, ph), in_cell(b, ph), cl));
    }
  npairs = static_cast<int>(dist.size());
}

void Write_Sharpened_Distances(const std::vector<int>& modes, std::string_view code, bool write_file) {
  const auto& run = prd::Pdf_Run_Data;
  const int nphase = std::max(std::min({run.nphase, static_cast<int>(run.phases.size()),
                                        static_cast<int>(run.asym_atoms.size()),
                                        static_cast<int>(run.cell_atoms.size()), static_cast<int>(run.cells.size())}),
                              0);
  auto& table = Sharpened_Pair_Table;
  table = {};
  for (int v = 1; v <= nphase; ++v) {
    const auto& a = run.asym_atoms[static_cast<std::size_t>(v - 1)];
    const auto& c = run.cell_atoms[static_cast<std::size_t>(v - 1)];
    // The phases share one block sized by the largest counts: 3 and 5 asymmetric atoms with 40 and
    // 24 cell atoms give 40 by 5 by 2 = 400 flags. A smaller phase leaves its surplus flags 0.
    table.nasym = std::max(table.nasym, std::min(a.N_Atoms, static_cast<int>(a.Atoms.size())));
    table.ncell = std::max(table.ncell, std::min(c.N_Atoms, static_cast<int>(c.Atoms.size())));
  }
  table.nphase = nphase;
  table.v.assign(static_cast<std::size_t>(table.ncell) * static_cast<std::size_t>(table.nasym) *
                     static_cast<std::size_t>(nphase),
                 0);
  int u = -1;
  if (write_file) {
    const std::string name = std::string(runtime::Trim_Right(code)) + "_dist_sharp.out";
    text::Get_Free_Unit(u);
    runtime::Open_Options opt;
    opt.status = runtime::File_Status::Replace;
    if (u < 0 || runtime::Open_Unit(u, name, opt) != 0) prd::Stop_With_Message("Error opening the file: " + name);
    runtime::Write_List(u, {" DISTANCES TO WHICH A SHARPENING FACTOR IS APPLIED"});
    runtime::Write_List(u, {" ================================================="});
  }
  const auto& rlist = refinement_codes::Dist_Restraints;
  const int nrestr = std::min(refinement_codes::Num_Dist_Restraints, static_cast<int>(rlist.size()));
  bool any_restraint = false;
  // Looks at the counts of all phases, so a phase in mode 1 without restraints of its own still
  // gets its heading when another phase has some.
  for (int c : run.dist_restraint_counts) any_restraint = any_restraint || c > 0;
  int offset = 0;  // restraints stored for the phases before v
  for (int v = 1; v <= nphase; ++v) {
    const auto fv = static_cast<std::size_t>(v - 1);
    // A phase beyond the end of modes gets 4, which marks nothing.
    const int mode = v <= static_cast<int>(modes.size()) ? modes[fv] : 4;
    const auto& asym = run.asym_atoms[fv];
    const auto& cellat = run.cell_atoms[fv];
    const auto& ph = run.phases[fv];
    const auto& cl = run.cells[fv];
    const int nasym = std::min(asym.N_Atoms, static_cast<int>(asym.Atoms.size()));
    const int ncell = std::min(cellat.N_Atoms, static_cast<int>(cellat.Atoms.size()));
    const std::string model = fv < run.model_sharpf.size() ? run.model_sharpf[fv].str() : std::string("Factor    ");
    const bool exponent = runtime::Text_Equal(model, "EXPONENT");
    // Serves the listing; the table holds flags and not factors. With EXPONENT, sharpf = 0.5 and r
    // = 2 give 1 - e^-1 = 0.632; otherwise the factor is sharpf at every distance.
    auto factor = [&](float r) { return exponent ? 1.0f - std::exp(-ph.sharpf * r) : ph.sharpf; };
    // Takes the cell atoms whose op_index entry is 1; the size check comes first, so an atom or
    // phase outside op_index is passed over instead of read.
    auto op_one = [&](int l) { return run.op_index.rows >= l && run.op_index.cols >= v && run.op_index(l, v) == 1; };
    auto heading = [&](int m) {
      runtime::Write_List(u, {"Mode  :", Sharpening_Mode_Names[static_cast<std::size_t>(m - 1)].view()});
      runtime::Write_List(u, {"Model :", runtime::Fixed_Text<10>(model).view()});
    };
    // Counted in every mode, because offset has to step over this phase's restraints even when
    // they are not used here.
    const int nr = count_of(run.dist_restraint_counts, v);
    if (mode == 1) {
      if (any_restraint) {
        if (write_file) {
          heading(1);
          runtime::Write_List(u, {"   Ndist  N_rest   Num(i)  Num(j) Numr(i1) Numr(i2)  Atm(i)-Lab   Atm(j)-Lab     "
                                  "Dis_rest     rij"});
        }
        // offset = 3, nr = 4 and nrestr = 5 stop the run with 2 as the number held; going on would
        // read past the list.
        if (offset + nr > nrestr)
          prd::Stop_With_Message("Phase " + std::to_string(v) + " has " + std::to_string(nr) +
                                 " distance restraints, of which the restraint list holds " +
                                 std::to_string(std::max(nrestr - offset, 0)));
        if (nr >= 1 && nasym >= 1) {
          // The atom numbers are checked before the search, because the loops below index
          // asym.Atoms with them directly.
          for (int q = offset + 1; q <= offset + nr; ++q) {
            const auto& rs = rlist[static_cast<std::size_t>(q - 1)];
            if (rs.Atoms[0] < 1 || rs.Atoms[0] > nasym || rs.Atoms[1] < 1 || rs.Atoms[1] > nasym)
              prd::Stop_With_Message("Distance restraint " + std::to_string(q - offset) + " of phase " +
                                     std::to_string(v) + " names an atom outside its asymmetric unit");
          }
          int ndist = 0;
          for (int k = 1; k <= nasym; ++k) {
            const auto& ak = asym.Atoms[static_cast<std::size_t>(k - 1)];
            const std::string name_i = cut10(ak.Label.view());
            const geometry::Vector3 xk = in_cell(ak, ph);
            for (int l = 1; l <= ncell; ++l) {
              if (!op_one(l)) continue;
              const auto& al = cellat.Atoms[static_cast<std::size_t>(l - 1)];
              // xk was divided by the multipliers while al.X is used as stored, so the cell atoms
              // have to be in the fractions of the phase's cell already.
              const float r = geometry::Calc_Frac_Distance(xk, al.X, cl);
              const std::string name_j = parent_name(al);
              for (int q = offset + 1; q <= offset + nr; ++q) {
                const auto& rs = rlist[static_cast<std::size_t>(q - 1)];
                const auto& l1 = asym.Atoms[static_cast<std::size_t>(rs.Atoms[0] - 1)].Label;
                const auto& l2 = asym.Atoms[static_cast<std::size_t>(rs.Atoms[1] - 1)].Label;
                // The labels must match in the restraint's order: atom 1 against the asymmetric
                // atom, atom 2 against the parent of the cell atom. Dobs = 1.54 takes r = 1.60 and
                // rejects r = 2.10, which is 0.56 away. The negated form of the distance test
                // rejects a NaN as well.
                if (!runtime::Text_Equal(l1.view(), name_i) || !runtime::Text_Equal(l2.view(), name_j) ||
                    !(std::fabs(rs.Dobs - r) < 0.5f))
                  continue;
                // The search goes on after a match: a pair that fits two restraints is listed
                // twice, and its flag is set twice to the same value. The q written out is the
                // number in the whole list, not within the phase.
                ++ndist;
                const float fac = factor(r);
                if (write_file)
                  runtime::Write_List(u, {ndist, q, k, l, rs.Atoms[0], rs.Atoms[1],
                                          std::string(8, ' ') + name_i + "  " + name_j, rs.Dobs, r,
                                          "  Sharpening Factor:", fac});
                table.set(l, k, v, true);
              }
            }
          }
        }
      }
    } else if (mode == 2) {
      if (write_file) {
        heading(2);
        runtime::Write_List(u, {"   Ndist   Num(i)  Num(j)   Atm(i)-Lab   Atm(j)-Lab    Intra_Dist     rij"});
      }
      std::vector<float> dist;
      std::vector<std::string> lab1, lab2;
      int npairs = 0;
      // The width of 10 must equal that of cut10, or the string comparison below finds no match.
      List_Intra_Distances(v, dist, npairs, lab1, lab2, 10);
      for (int i = 1; i <= nasym; ++i) {
        const auto& ai = asym.Atoms[static_cast<std::size_t>(i - 1)];
        const std::string name_i = cut10(ai.Label.view());
        const geometry::Vector3 xi = in_cell(ai, ph);
        for (int l = 1; l <= ncell; ++l) {
          if (!op_one(l)) continue;
          const auto& al = cellat.Atoms[static_cast<std::size_t>(l - 1)];
          const float r = geometry::Calc_Frac_Distance(al.X, xi, cl);
          const std::string name_j = parent_name(al);
          for (int k = 1; k <= npairs; ++k) {
            const auto kk = static_cast<std::size_t>(k - 1);
            if (lab1[kk] != name_i || lab2[kk] != name_j || !(std::fabs(dist[kk] - r) < 0.5f)) continue;
            table.set(l, i, v, true);
            if (write_file)
              runtime::Write_List(u, {k, i, l, std::string(7, ' ') + name_i + "  " + name_j, dist[kk], r,
                                      "  Sharpening Factor:", factor(r)});
            // One match is enough for the flag, so a pair is listed at most once, with the first
            // distance that fits.
            break;
          }
        }
      }
    } else if (mode == 3) {
      if (write_file) {
        heading(3);
        runtime::Write_List(u, {"All interatomic distances are affected by the sharpening factor"});
      }
      // op_one is not asked here, so the cell atoms are marked whatever their operator, up to the
      // phase's own atom counts.
      for (int i = 1; i <= nasym; ++i)
        for (int l = 1; l <= ncell; ++l) table.set(l, i, v, true);
    }
    // Any other mode leaves the phase's column false.
    offset += nr;
  }
  if (write_file) runtime::Close_Unit(u);
}

void Write_Sharpened_Distances(std::string_view code, bool write_file, const std::vector<int>& modes) {
  Write_Sharpened_Distances(modes, code, write_file);
}

}  // namespace qv::pdf_engine
