// The free status of the model parameters and the listing of the model.
#include <string>
#include <vector>

#include "pdf/pdf_engine/lsq_setup.h"
#include "pdf/pdf_engine/sharpened_distances.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"

namespace qv::pdf_engine {
namespace prd = pdf_run_data;
namespace {

// Walks a group in order: the first parameter of each code is free, code 0
// and repeats are not.
void free_rule(const std::vector<int>& codes, const std::vector<bool*>& flags) {
  // Clearing comes first because the walk below skips code 0 with continue, so such a parameter
  // keeps the false written here even though the caller filled its flags with true.
  for (std::size_t i = 0; i < codes.size(); ++i) *flags[i] = false;
  for (std::size_t i = 0; i < codes.size(); ++i) {
    if (codes[i] == 0) continue;
    bool earlier = false;
    // The search stops at the first match. Codes 3, 0, 3, 5 give the flags true, false, false,
    // true.
    for (std::size_t j = 0; j < i && !earlier; ++j) earlier = codes[j] == codes[i];
    *flags[i] = !earlier;
  }
}

// Flag slot of an atom field: occupancy 0, Biso 1, x, y, z 2..4, U 5..10.
struct Slots {
  // The two lists run in parallel: flags[i] points at the flag that codes[i] decides. The pointers
  // lead into Atom_Param_Free, so that storage must not be resized between filling a Slots and
  // calling free_rule.
  std::vector<int> codes;
  std::vector<bool*> flags;
};

}  // namespace

// Each phase builds its four groups anew, so repeats are sought only inside one group of one
// phase. If code 7 stands on the occupancies of atoms 1 and 2 and on the Biso of atom 1, the first
// occupancy and the Biso are free and the second occupancy is not. The same code in two phases is
// free once in each.
void Set_Param_Free_Status() {
  const auto& run = prd::Pdf_Run_Data;
  const auto& list = Pdf_Global_Params;
  const int ng = refinement_codes::global_count(list);
  Global_Param_Free.assign(static_cast<std::size_t>(ng), true);
  {
    std::vector<int> codes;
    std::vector<bool> flags(static_cast<std::size_t>(ng));
    for (int i = 0; i < ng; ++i) codes.push_back(list.Params[static_cast<std::size_t>(i)].Code);
    // The rule of free_rule is written out here because the elements of a std::vector<bool> are
    // packed bits, whose address cannot be taken as a bool*.
    for (int i = 0; i < ng; ++i) {
      bool earlier = false;
      for (int j = 0; j < i && !earlier; ++j) earlier = codes[static_cast<std::size_t>(j)] == codes[static_cast<std::size_t>(i)];
      Global_Param_Free[static_cast<std::size_t>(i)] = codes[static_cast<std::size_t>(i)] != 0 && !earlier;
    }
  }
  // A negative nphase becomes 0 before the conversion, which would otherwise turn it into a huge
  // unsigned count; the phase count also stays within the atom lists present.
  const std::size_t nph = std::min(static_cast<std::size_t>(std::max(run.nphase, 0)), run.asym_atoms.size());
  Atom_Param_Free.assign(nph, {});
  for (std::size_t p = 0; p < nph; ++p) {
    const atoms::Atom_Site_List_Type& at = run.asym_atoms[p];
    const int na = std::min(std::max(at.N_Atoms, 0), static_cast<int>(at.Atoms.size()));
    auto& fr = Atom_Param_Free[p];
    // The flags get their final size before any pointer to them is taken below.
    fr.assign(static_cast<std::size_t>(na), {});
    for (auto& a : fr) a.fill(true);
    Slots occ, biso, pos, uani;
    for (int i = 0; i < na; ++i) {
      const atoms::Atom_Site_Type& a = at.Atoms[static_cast<std::size_t>(i)];
      auto& f = fr[static_cast<std::size_t>(i)];
      occ.codes.push_back(a.Occ_Code);
      occ.flags.push_back(&f[0]);
      biso.codes.push_back(a.Biso_Code);
      biso.flags.push_back(&f[1]);
      // x, y and z share one group, walked atom by atom: a y with the code of the same atom's x is
      // not free, nor is a later atom's x with that code.
      for (int c = 0; c < 3; ++c) {
        pos.codes.push_back(a.X_Code[static_cast<std::size_t>(c)]);
        pos.flags.push_back(&f[static_cast<std::size_t>(2 + c)]);
      }
      for (int c = 0; c < 6; ++c) {
        uani.codes.push_back(a.U_Code[static_cast<std::size_t>(c)]);
        uani.flags.push_back(&f[static_cast<std::size_t>(5 + c)]);
      }
    }
    // This runs only once all atoms of the phase are collected, since a repeat may lie on another
    // atom. The four groups together cover all eleven flags of each atom.
    for (Slots* s : {&occ, &biso, &pos, &uani}) free_rule(s->codes, s->flags);
  }
}

void List_Model_Params(int unit) {
  const auto& run = prd::Pdf_Run_Data;
  // The flags are rebuilt first because the loops below take their phase and atom counts from
  // Atom_Param_Free, which keeps the indices into run.asym_atoms and its atoms in range.
  Set_Param_Free_Status();
  const auto& list = Pdf_Global_Params;
  const std::string hyphens = " " + std::string(71, '-');
  runtime::Write_Formatted(unit, "(/,a)", {hyphens});
  runtime::Write_Formatted(unit, "(a)", {" LIST OF ALL PARAMETERS OF THE MODEL TOGETHER WITH CODES AND FREE STATUS"});
  runtime::Write_Formatted(unit, "(a,/)", {hyphens});
  runtime::Write_Formatted(unit, "(a)", {"    N   Parameter Name          Value      L-code Multiplier   Free"});
  const int ng = refinement_codes::global_count(list);
  for (int i = 1; i <= ng; ++i) {
    const auto& g = list.Params[static_cast<std::size_t>(i - 1)];
    runtime::Write_Formatted(unit, "(i5,a,g14.5,i5,f10.4,l7)",
                             {i, "   " + std::string(g.Name.view()), g.Value, g.Code, g.Multiplier,
                              static_cast<bool>(Global_Param_Free[static_cast<std::size_t>(i - 1)])});
  }
  const std::size_t nph = Atom_Param_Free.size();
  for (std::size_t p = 0; p < nph; ++p) {
    const std::string model = p < run.model_sharpf.size() ? std::string(run.model_sharpf[p].trimmed()) : "Factor";
    // A phase without a stored kind gets 4, which lies outside 1 to 3 and so leaves the name
    // empty; kind 2 would take entry 1 of the names.
    const int mode = p < run.dist_kind.size() ? run.dist_kind[p] : 4;
    const std::string name =
        mode >= 1 && mode <= 3 ? std::string(Sharpening_Mode_Names[static_cast<std::size_t>(mode - 1)].trimmed()) : "";
    runtime::Write_Formatted(unit, "(/,a,/)", {" => Model and type of Sharpening: " + model + "  " + name});
  }
  // A second pass over the phases, so that the sharpening lines of all phases stand together above
  // the first atom table.
  for (std::size_t p = 0; p < nph; ++p) {
    const std::string title = p < run.phases.size() ? std::string(run.phases[p].title.trimmed()) : "";
    runtime::Write_Formatted(unit, "(/,a,i3.3,tr2,a,/)", {" => PHASE #", static_cast<int>(p + 1), title});
    runtime::Write_Formatted(unit, "(a)",
                             {"       Label        ScattFact          X           Y           Z         Biso         Occ"
                              "         U(11)       U(22)       U(33)       U(12)       U(13)       U(23)"});
    const atoms::Atom_Site_List_Type& at = run.asym_atoms[p];
    for (std::size_t i = 0; i < Atom_Param_Free[p].size(); ++i) {
      const atoms::Atom_Site_Type& a = at.Atoms[i];
      const auto& f = Atom_Param_Free[p][i];
      const std::string lab = std::string(a.Label.view()) + "  " + std::string(a.Species.view());
      // Eleven values of width 12 follow the label, and the code and flag lines below use the same
      // width and order, so each code and flag belongs to the value in the same place of the row.
      runtime::Write_Formatted(unit, "(i5,a,4f12.6,7f12.5)",
                               {static_cast<int>(i + 1), lab, a.X[0], a.X[1], a.X[2], a.Biso, a.Occ, a.U[0], a.U[1],
                                a.U[2], a.U[3], a.U[4], a.U[5]});
      runtime::Write_Formatted(unit, "(t31,11i12)",
                               {a.X_Code[0], a.X_Code[1], a.X_Code[2], a.Biso_Code, a.Occ_Code, a.U_Code[0],
                                a.U_Code[1], a.U_Code[2], a.U_Code[3], a.U_Code[4], a.U_Code[5]});
      // The flags are stored with occupancy at 0 and Biso at 1 but printed in the order of the
      // values, hence the indices 2, 3, 4, 1, 0 and then 5 to 10.
      runtime::Write_Formatted(unit, "(t31,11l12)",
                               {static_cast<bool>(f[2]), static_cast<bool>(f[3]), static_cast<bool>(f[4]),
                                static_cast<bool>(f[1]), static_cast<bool>(f[0]), static_cast<bool>(f[5]),
                                static_cast<bool>(f[6]), static_cast<bool>(f[7]), static_cast<bool>(f[8]),
                                static_cast<bool>(f[9]), static_cast<bool>(f[10])});
    }
  }
}

}  // namespace qv::pdf_engine
