// Fuzz target: the bond list (.enl) of the isosurface view, read against a
// list of three atoms and a group of two operators. Checks: an accepted
// model has as many positions as entries, at most 10 links an entry, and
// every link names an entry; a refused one leaves the model as it was.
#include "cmake/fuzz_support.h"
#include "fourier/fuzz/fuzz_support_files.h"
#include "library/structure/cell.h"

using namespace qv;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace fr = fourier;
  fourier_fuzz::reset();
  static const bool once = [] {
    cell::Set_Cell_Params({5, 6, 7}, {90, 100, 90}, fr::Model.Cell);
    return true;
  }();
  (void)once;
  const auto cell = fr::Model.Cell;
  fr::Model.Cell = cell;
  fr::Model.Work_Dir = fourier_fuzz::scratch().string();
  fr::Model.File_Code = "fuzz";
  fr::Model.Atom_List = {};
  for (int k = 0; k < 3; ++k) {
    atoms::Atom_Site_Type a;
    a.X = {0.1f * k, 0.2f, 0.3f};
    fr::Model.Atom_List.Atoms.push_back(a);
    ++fr::Model.Atom_List.N_Atoms;
  }
  fr::Density.Space_Group.Multiplicity = 2;
  fr::Density.Space_Group.Ops.assign(2, {});
  fr::Density.Space_Group.Ops[0].Rotation = math3d::Matrix3<int>::identity();
  fr::Density.Space_Group.Ops[1].Rotation = math3d::Matrix3<int>::identity();
  fr::Density.Space_Group.Ops[1].Translation = {0.5f, 0.5f, 0.0f};
  fr::Molecule = fr::Molecule_Model_Type{};
  fr::Map_View.Model_Loaded = false;
  fourier_fuzz::put(fourier_fuzz::scratch() / "fuzz.enl", fuzz::text_of(data, size));
  fr::Read_Bond_List();
  const auto& m = fr::Molecule;
  if (!fr::Map_View.Model_Loaded) {
    fuzz::require(m.Model_Count == 0, "a refused list leaves the empty model");
    return 0;
  }
  fuzz::require(m.Model_Count >= 1 && static_cast<int>(m.Model_Frac.size()) == m.Model_Count &&
                    static_cast<int>(m.Model_Cart.size()) == m.Model_Count &&
                    static_cast<int>(m.Model_Links.size()) == m.Model_Count,
                "one position per entry");
  for (const auto& l : m.Model_Links) {
    fuzz::require(l[1] >= 0 && l[1] <= fr::Max_Model_Links, "at most 10 links");
    for (int j = 0; j < l[1]; ++j)
      fuzz::require(l[static_cast<std::size_t>(2 + j)] >= 1 && l[static_cast<std::size_t>(2 + j)] <= m.Model_Count,
                    "a link names an entry");
  }
  for (const auto& p : m.Model_Cart)
    for (float c : p) fuzz::require(std::isfinite(c), "finite positions");
  return 0;
}
