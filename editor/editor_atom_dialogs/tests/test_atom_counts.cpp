// A phase's atom count changed through each of the seven atoms dialogs: the
// atoms of the other phases keep every item of their slots in their new
// places, and a job of more than 830 atoms is refused with the dialog open
// and the model as it was.
#include <cstring>

#include "editor/editor_atom_dialogs/tests/atom_fixture.h"
#include "editor/editor_model/item_registry.h"

using namespace atoms_test;

namespace {

// Where one atom's elements of an item lie (column-major, the atom one of
// the dimensions).
struct Run {
  const em::Model_Item* item;
  std::size_t inner, outer, extent;
};
std::vector<Run> atom_runs() {
  std::vector<Run> r;
  for (const auto& item : em::Model_Items()) {
    if (item.atom_dim < 0 || !item.flat()) continue;
    const auto l = item.layout();
    const int d = item.atom_dim == em::Last_Dim ? l.rank - 1 : item.atom_dim;
    std::size_t inner = 1, outer = 1;
    for (int k = 0; k < d; ++k) inner *= static_cast<std::size_t>(l.extents[static_cast<std::size_t>(k)]);
    for (int k = d + 1; k < l.rank; ++k) outer *= static_cast<std::size_t>(l.extents[static_cast<std::size_t>(k)]);
    r.push_back({&item, inner, outer, static_cast<std::size_t>(l.extents[static_cast<std::size_t>(d)])});
  }
  return r;
}

// Every element of slot `slot` by the rule of atom `atom`: integers
// 1000 atom + 37 item + element, reals atom + ((7 item + element) mod 1000)
// / 1000, texts letters.
void fill_by_rule(int slot, int atom) {
  int i = 0;
  for (const auto& run : atom_runs()) {
    ++i;
    const auto l = run.item->layout();
    for (std::size_t o = 0; o < run.outer; ++o)
      for (std::size_t q = 0; q < run.inner; ++q) {
        const std::size_t e = o * run.inner + q;
        std::byte* p = l.base + ((o * run.extent + static_cast<std::size_t>(slot - 1)) * run.inner + q) * l.element_bytes;
        switch (run.item->element) {
          case em::Element_Kind::Integer: {
            const std::int32_t v = 1000 * atom + 37 * i + static_cast<int>(e % 1000);
            std::memcpy(p, &v, sizeof v);
            break;
          }
          case em::Element_Kind::Real: {
            const float v = static_cast<float>(atom) + static_cast<float>((7 * i + static_cast<int>(e)) % 1000) / 1000.0f;
            std::memcpy(p, &v, sizeof v);
            break;
          }
          case em::Element_Kind::Text:
            for (std::size_t c = 0; c < l.element_bytes; ++c)
              p[c] = static_cast<std::byte>('A' + (atom + i + static_cast<int>(e + c)) % 26);
            break;
          default:
            break;
        }
      }
  }
}

std::vector<std::vector<std::byte>> image(int slot) { return ad::detail::Take_Atom_Slot(slot).items; }
std::vector<std::vector<std::byte>> rule_image(int atom) {
  // Slot 830 is a scratch place: the tests never use it for an atom.
  const auto keep = ad::detail::Take_Atom_Slot(em::Max_Atoms);
  fill_by_rule(em::Max_Atoms, atom);
  auto img = image(em::Max_Atoms);
  ad::detail::Put_Atom_Slot(em::Max_Atoms, keep);
  return img;
}

struct Dialog_Case {
  const char* name;
  int jbt;
  int dialog;
  int spinner;
  void (*open)(int phase);
  // Cells of a new row r ("%" the row) that OK reads.
  std::vector<std::string> new_row;
};

std::string row_steps(const Dialog_Case& k, int r) {
  std::string s;
  for (std::string step : k.new_row) {
    const std::size_t at = step.find('%');
    step.replace(at, 1, std::to_string(r));
    s += "set-cell " + std::to_string(k.dialog) + " " + step + "\n";
  }
  return s;
}

std::vector<std::string> cells(int grid, std::vector<int> text, std::vector<int> ints, std::vector<int> reals) {
  std::vector<std::string> v;
  for (int c : text) v.push_back(std::to_string(grid) + " " + std::to_string(c) + " % \"Xx\"");
  for (int c : ints) v.push_back(std::to_string(grid) + " " + std::to_string(c) + " % \"1\"");
  for (int c : reals) v.push_back(std::to_string(grid) + " " + std::to_string(c) + " % \"0.5\"");
  return v;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Dialog_Case>& dialog_cases() {
  static const std::vector<Dialog_Case> cases = {
      {"nuclear", 0, 174, 1356, ad::Edit_Atoms_Nuclear, cells(1353, {1, 2}, {}, {3, 5, 7, 9, 11})},
      {"magnetic", 1, 178, 1356, ad::Edit_Atoms_Magnetic,
       cells(1357, {1, 2}, {3, 4}, {5, 7, 9, 11, 13}) + cells(1358, {}, {}, {1, 3, 5, 7, 9, 11, 13}) +
           cells(1272, {}, {}, {1, 3, 5})},
      {"rigid blocks", 4, 167, 1411, ad::Edit_Atoms_Rigid_Blocks, cells(1361, {1, 2}, {}, {3, 5, 7, 9, 11})},
      {"moment and cone", 5, 183, 1356, ad::Edit_Atoms_Coefficients,
       cells(1360, {1, 2}, {}, {3, 5, 7, 9, 11}) + cells(1440, {}, {}, {1, 3, 5, 7, 9})},
      {"symmetry modes", 6, 115, 1356, ad::Edit_Atoms_Symmetry_Modes, cells(1028, {1, 2}, {}, {3, 5, 7, 9, 11})},
      {"form factors", 10, 185, 1356, ad::Edit_Atoms_Moments_Spherical,
       cells(1362, {1, 2}, {3, 4, 16}, {5, 7, 9, 11, 13})},
      {"dependent vectors", 15, 189, 1356, ad::Edit_Atoms_Moments_Cartesian,
       cells(1365, {1, 2}, {3, 4}, {5, 7, 9, 11, 13}) + std::vector<std::string>{"1365 16 % \"0\""}},
  };
  return cases;
}

class Counts : public Atoms {
 protected:
  void job(const std::vector<int>& nat, int jbt) {
    phases(nat, jbt);
    int total = 0;
    for (int n : nat) total += n;
    for (int a = 1; a <= total; ++a) fill_by_rule(a, a);
    cc::Note_Codewords_Changed();
  }
  void run(const Dialog_Case& k, int phase, const std::string& script) {
    play(script, [&] { k.open(phase); });
  }
};

}  // namespace

TEST_F(Counts, LaterPhasesMoveWithEveryItem) {
  for (const auto& k : dialog_cases()) {
    SCOPED_TRACE(k.name);
    SetUp();
    job({2, 3, 1}, k.jbt);
    const std::string d = std::to_string(k.dialog);
    // Phase 1 from 2 to 4 atoms: phase 2's atoms 3..5 go to 5..7, phase 3's
    // atom 6 to 8.
    run(k, 1,
        "set-int " + d + " " + std::to_string(k.spinner) + " 4\n" + row_steps(k, 3) + row_steps(k, 4) + "press " + d +
            " 1\n");
    EXPECT_EQ(em::Phase_Tables.Nat(1), 4);
    for (int old = 3; old <= 6; ++old) EXPECT_TRUE(image(old + 2) == rule_image(old)) << "atom " << old;
    const auto first = image(1);
    const auto phase1_last = image(4);
    // Phase 2 from 3 to 1: phase 3's atom goes to slot 6; phase 1 stays.
    run(k, 2, "set-int " + d + " " + std::to_string(k.spinner) + " 1\npress " + d + " 1\n");
    EXPECT_EQ(em::Phase_Tables.Nat(2), 1);
    EXPECT_TRUE(image(6) == rule_image(6));
    EXPECT_TRUE(image(1) == first);
    EXPECT_TRUE(image(4) == phase1_last);
    // The slots freed at the end are cleared.
    EXPECT_TRUE(em::Atom_Tables.Atom_Label(7).is_blank());
  }
}

TEST_F(Counts, MoreThan830AtomsRefusedWithTheDialogOpen) {
  for (const auto& k : dialog_cases()) {
    SCOPED_TRACE(k.name);
    SetUp();
    // 828 atoms in phases 2 and 3; phase 1 has 1.
    job({1, 500, 328}, k.jbt);
    std::vector<std::vector<std::vector<std::byte>>> before;
    for (int a = 1; a <= em::Max_Atoms; ++a) before.push_back(image(a));
    const std::string d = std::to_string(k.dialog), s = std::to_string(k.spinner);
    run(k, 1,
        "set-int " + d + " " + s + " 3\npress " + d + " 1\nexpect-box \"Error Message\" \"" +
            ad::detail::Too_Many_Atoms_Text(831) + "\"\nanswer-box ok\nexpect-shown " + d + "\npress " + d + " 2\n");
    EXPECT_EQ(em::Phase_Tables.Nat(1), 1);
    bool same = true;
    for (int a = 1; a <= em::Max_Atoms; ++a) same = same && image(a) == before[static_cast<std::size_t>(a - 1)];
    EXPECT_TRUE(same);
    // Two atoms fit: 830.
    run(k, 1, "set-int " + d + " " + s + " 2\n" + row_steps(k, 2) + "press " + d + " 1\n");
    EXPECT_EQ(em::Phase_Tables.Nat(1), 2);
    EXPECT_TRUE(image(830) == rule_image(829));
    EXPECT_TRUE(image(3) == rule_image(2));
  }
}

TEST_F(Counts, PhaseOfMoreAtomsThanAGridShowsIsLeftAlone) {
  for (const auto& k : dialog_cases()) {
    SCOPED_TRACE(k.name);
    SetUp();
    job({501, 1}, k.jbt);
    run(k, 1, "expect-box \"Error Message\"\nanswer-box ok\n");
    EXPECT_EQ(em::Phase_Tables.Nat(1), 501);
    EXPECT_TRUE(image(502) == rule_image(502));
  }
}
