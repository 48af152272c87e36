// The editor and the refinement program number one control file alike:
// every control file of the refinement's test data, of this folder's and
// the example job,
// read by each program's reader (each runs its own phase symmetry) and
// split and numbered by each program's code stage, gives the same number
// and multiplier in every slot, the same Maximum_Lcode and the same count
// of refined parameters; the differences are the committed, explained
// lines of tests/data/code_differences.txt. A file that one program
// refuses the other refuses too.
#include <gtest/gtest.h>

#include <iostream>

#include "editor/editor_codes/tests/two_programs.h"

using namespace two_programs;

namespace {

TEST(TwoPrograms, NumberEveryControlFileAlike) {
  const auto allow = allowed("editor/editor_codes/tests/data/code_differences.txt");
  std::set<std::string> used;
  int compared = 0, refused = 0;
  const fs::path home = fs::current_path();
  for (const fs::path& pcr : control_files()) {
    SCOPED_TRACE(pcr.string());
    const fs::path scratch = home / ("two_programs_" + pcr.stem().string());
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    for (const auto& e : fs::directory_iterator(pcr.parent_path()))
      if (e.is_regular_file()) fs::copy_file(e.path(), scratch / e.path().filename());
    fs::current_path(scratch);
    const fs::path copy = scratch / pcr.filename();
    const Outcome r = with_refinement(copy);
    const Outcome e = with_editor(copy);
    fs::current_path(home);
    fs::remove_all(scratch);
    const std::string name = pcr.filename().string();
    if (!r.read || !e.read) {
      // Refusals are the readers' business (their own comparison test).
      std::cout << "not read by " << (r.read ? "" : "the refinement ") << (e.read ? "" : "the editor ") << ": "
                << name << "\n";
      continue;
    }
    ++compared;
    EXPECT_EQ(r.code, e.code);
    if (r.code != 0 || e.code != 0) {
      // A refused numbering: the same lines; the editor's model is then
      // as it was before, the refinement's half split.
      EXPECT_EQ(r.lines, e.lines);
      ++refused;
      continue;
    }
    const auto rl = lines_of(r.listing), el = lines_of(e.listing);
    const std::set<std::string> rs(rl.begin(), rl.end()), es(el.begin(), el.end());
    for (const auto& l : rs)
      if (!es.count(l)) {
        const std::string key = name + "\trefinement:" + l;
        if (allow.count(key))
          used.insert(key);
        else
          ADD_FAILURE() << "only the refinement: " << l;
      }
    for (const auto& l : es)
      if (!rs.count(l)) {
        const std::string key = name + "\teditor:" + l;
        if (allow.count(key))
          used.insert(key);
        else
          ADD_FAILURE() << "only the editor: " << l;
      }
  }
  EXPECT_GT(compared, 10);
  EXPECT_GE(refused, 1);
  std::cout << compared << " files compared, " << refused << " refused alike\n";
  for (const auto& k : allow)
    if (!used.count(k)) ADD_FAILURE() << "an allowed difference no longer occurs: " << k;
}

}  // namespace
