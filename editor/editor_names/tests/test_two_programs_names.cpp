// The names of both programs for one file: every control file that both
// programs read and number (the files of the code comparison), with NAMPAR
// built by each for its own highest number, gives the same name for every
// number, apart from the committed, explained lines of
// tests/data/name_differences.txt; and every name the editor's builders make
// for the file's model decodes, through the editor's decoder, to its own
// place, and through the refinement's parser to the same place.
#include <gtest/gtest.h>

#include <iostream>

#include "editor/editor_codes/tests/two_programs.h"
#include "editor/editor_model/editor_model.h"
#include "editor/editor_names/editor_names.h"
#include "refinement/dimensions/run_arrays.h"
#include "refinement/setup/names/all_param_names.h"
#include "refinement/setup/names/param_names.h"

using namespace two_programs;
namespace em = qv::editor_model;
namespace en = qv::editor_names;

namespace {

// The editor's NAMPAR and the refinement's, one line per number.
std::vector<std::string> nampar_lines(bool editor, int highest) {
  std::vector<std::string> v;
  for (int n = 1; n <= highest; ++n) {
    const std::string name = editor ? std::string(em::Refinement_Arrays.NAMPAR(n).trimmed())
                                    : std::string(dimensions::Refinement_Arrays.NAMPAR(n).trimmed());
    v.push_back(std::to_string(n) + " " + name);
  }
  return v;
}

struct Place {
  en::Param_Ref ref;
  std::string name;
};

// Every non-blank, unmarked name of the editor's model with its place.
std::vector<Place> built_names() {
  std::vector<Place> out;
  qv::runtime::Fixed_Text<30> name;
  auto add = [&](en::Param_Ref r) {
    if (name.is_blank() || name.view().find(" ..?") != std::string_view::npos) return;
    out.push_back({r, std::string(name.trimmed())});
  };
  const int nph = em::Job_Controls.Nph, npatt = em::Run_Dimensions.NPATT;
  int first = 0;
  for (int p = 1; p <= nph; ++p) {
    for (int a = first + 1; a <= first + em::Phase_Tables.Nat(p); ++a)
      for (int s = 1; s <= em::N_Atom_Slots; ++s) {
        en::Editor_Atom_Param_Name(a, s, p, name);
        add({2, s, a, 0, p, 0});
      }
    first += em::Phase_Tables.Nat(p);
    for (int v = 1; v <= em::Phase_Tables.Nvk(p); ++v)
      for (int c = 1; c <= 3; ++c) {
        en::Editor_Pvk_Param_Name(p, v, c, name);
        add({4, c, 0, v, p, 0});
      }
  }
  for (int n = 1; n <= npatt; ++n) {
    for (int s = 1; s <= em::N_Global_Slots; ++s) {
      en::Editor_Global_Param_Name(s, n, name);
      add({1, s, 0, 0, 0, n});
    }
    for (int p = 1; p <= nph; ++p)
      for (int s = 1; s <= em::N_Phase_Slots; ++s) {
        en::Editor_Profile_Param_Name(p, s, n, name);
        add({3, s, 0, 0, p, n});
      }
  }
  return out;
}

bool same(const en::Param_Ref& a, int kind, int slot, int atom, int vector, int phase, int pattern) {
  return a.kind == kind && a.slot == slot && a.atom == atom && a.vector == vector && a.phase == phase &&
         a.pattern == pattern;
}

TEST(TwoProgramsNames, NameEveryFileAlikeAndReadTheNamesBack) {
  const auto allow = allowed("editor/editor_names/tests/data/name_differences.txt");
  std::set<std::string> used;
  int files = 0, decoded = 0;
  for_each_scratch_copy([&](const fs::path& copy, const std::string& file) {
    SCOPED_TRACE(file);
    const Outcome r = with_refinement(copy);
    if (!r.read || r.code != 0) return;
    const int r_highest = tables::Job_Controls.Maximum_Lcode;
    if (dimensions::Refinement_Arrays.NAMPAR.allocated()) {
      for (int n = 1; n <= r_highest; ++n) dimensions::Refinement_Arrays.NAMPAR(n).blank();
      names::Build_Param_Names(r_highest);
    }
    const std::vector<std::string> r_names = nampar_lines(false, r_highest);
    const Outcome e = with_editor(copy);
    if (!e.read || e.code != 0) return;
    ++files;
    const int e_highest = qv::editor_codes::Editor_Code_State.Maximum_Lcode;
    ASSERT_EQ(e_highest, r_highest);
    for (int n = 1; n <= e_highest; ++n) em::Refinement_Arrays.NAMPAR(n).blank();
    en::Editor_Build_Param_Names(e_highest);
    const std::vector<std::string> e_names = nampar_lines(true, e_highest);
    for (std::size_t k = 0; k < e_names.size(); ++k) {
      if (e_names[k] == r_names[k]) continue;
      const std::string ekey = file + "\teditor:" + e_names[k], rkey = file + "\trefinement:" + r_names[k];
      if (allow.count(ekey) && allow.count(rkey)) {
        used.insert(ekey);
        used.insert(rkey);
      } else {
        ADD_FAILURE() << "number " << k + 1 << ": editor " << e_names[k] << ", refinement " << r_names[k];
      }
    }
    // Both models hold the file now: every built name read back by both.
    for (const Place& p : built_names()) {
      SCOPED_TRACE(p.name);
      en::Param_Ref got;
      int status = 1;
      en::Editor_Constraint_Param_Name(p.name, got, status);
      ++decoded;
      ASSERT_EQ(status, 0);
      EXPECT_TRUE(same(got, p.ref.kind, p.ref.slot, p.ref.atom, p.ref.vector, p.ref.phase, p.ref.pattern))
          << got.kind << " " << got.slot << " " << got.atom << " " << got.vector << " " << got.phase << " "
          << got.pattern;
      names::Param_Name_Record rr;
      int rstatus = 1;
      names::Parse_Param_Name(p.name, rr, rstatus);
      const std::string key = file + "\tparse:" + p.name;
      if (rstatus == 0 && same(p.ref, rr.kind, rr.slot, rr.atom, rr.vector, rr.phase, rr.pattern)) continue;
      if (allow.count(key))
        used.insert(key);
      else
        ADD_FAILURE() << "the refinement reads " << p.name << " as " << rr.kind << " " << rr.slot << " " << rr.atom
                      << " " << rr.vector << " " << rr.phase << " " << rr.pattern << " (status " << rstatus << ")";
    }
  });
  EXPECT_GT(files, 10);
  std::cout << files << " files named alike, " << decoded << " names read back\n";
  for (const auto& k : allow)
    if (!used.count(k)) ADD_FAILURE() << "an allowed difference no longer occurs: " << k;
}

}  // namespace
