// What the map window's tests share: the program's fixture with the main
// window open, maps made in memory (a cell, a grid and its values) or the
// rutile density file loaded, and the committed references read back.
#pragma once
#include <cmath>
#include <functional>
#include <sstream>

#include "fourier/map_atoms.h"
#include "fourier/map_contours.h"
#include "fourier/map_isosurface.h"
#include "fourier/map_layers.h"
#include "fourier/map_levels.h"
#include "fourier/map_sections.h"
#include "fourier/tests/fourier_fixture.h"
#include "library/structure/cell.h"

namespace fourier_test {

class Map_Fixture : public Fixture {
 protected:
  void SetUp() override {
    Fixture::SetUp();
    fr::Init_Program_State();
    fr::Init_Map_Window();
    fr::Molecule = fr::Molecule_Model_Type{};
    fr::Surface_Vertex_Count = 0;
    fr::View_Bitmap = 0;
    fr::Mouse_Button = 0;
    fr::Display_Atoms_Built = false;
  }
  // A map of the cell and grid with rho(i, j, k) (0-based node numbers).
  static void set_map(const std::array<float, 6>& cell, const std::array<int, 3>& n,
                      const std::function<float(int, int, int)>& rho) {
    qv::cell::Set_Cell_Params({cell[0], cell[1], cell[2]}, {cell[3], cell[4], cell[5]}, fr::Model.Cell);
    fr::Model.Grid_Dims = n;
    fr::Density.allocated = false;
    fr::Allocate_Density_Arrays();
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i)
          fr::Density.Rho[(static_cast<std::size_t>(k) * n[1] + j) * n[0] + i] = rho(i, j, k);
    for (std::size_t a = 0; a < 3; ++a) {
      fr::Density.Map_Limits[a] = {0.0f, 1.0f};
      fr::Density.Grid_Step[a] = 1.0f / static_cast<float>(n[a]);
    }
    double s = 0, s2 = 0;
    for (float v : fr::Density.Rho) s += v, s2 += double{v} * v;
    const double m = s / static_cast<double>(fr::Density.Rho.size());
    fr::Density.Rho_Mean = static_cast<float>(m);
    fr::Density.Rho_Sigma = static_cast<float>(std::sqrt(std::max(0.0, s2 / fr::Density.Rho.size() - m * m)));
    fr::Map_View.Oblique_Axes = {};
    fr::Prepare_Display_Grid();
    fr::Density.Space_Group.Multiplicity = 1;
    fr::Density.Space_Group.Ops.assign(1, {});
    fr::Density.Space_Group.Ops[0].Rotation = qv::math3d::Matrix3<int>::identity();
  }
  void load_rutile() {
    fs::copy_file(Data / "rutile.bin", work() / "rutile.bin");
    fr::Model.Work_Dir = work().string();
    fr::Model.Binary_File = "rutile.bin";
    fr::Model.File_Code = "rutile";
    fr::Input_Kind = 1;
    fr::Read_Density_Binary();
    ASSERT_FALSE(fr::Input_Error);
  }
  static std::vector<std::string> ref_lines(const std::string& key) {
    std::ifstream in(Data / "map_window_ref.txt");
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);)
      if (l.rfind(key + " ", 0) == 0) out.push_back(l.substr(key.size() + 1));
    return out;
  }
  static float range_of(const std::vector<float>& v) {
    float lo = v[0], hi = v[0];
    for (float x : v) lo = std::min(lo, x), hi = std::max(hi, x);
    return hi - lo;
  }
  // The picture of the window drawn last.
  static qv::guikit::Target_Ref window() { return qv::guikit::Target_Ref::window(qv::guikit::Main_Window); }
};

}  // namespace fourier_test
