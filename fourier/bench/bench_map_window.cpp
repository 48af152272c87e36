// The map window's drawing and samplers on maps made in memory: a section
// of n x n nodes drawn whole (the values, the levels and the kit's contour
// lines into the off-screen picture, copied to the window) for n = 32, 128
// and 256; the oblique z-layer of a hexagonal cell of n x n (its (2n + 1)^2
// points); the plane of 50 x 50 points; the isosurface of 64^3 and 128^3
// maps. compare_map_coordinates.py times scipy's map_coordinates on the
// same points in the same run.
#include <benchmark/benchmark.h>

#include <cmath>

#include "fourier/density_file.h"
#include "fourier/map_contours.h"
#include "fourier/map_isosurface.h"
#include "fourier/map_layers.h"
#include "fourier/map_sections.h"
#include "library/structure/cell.h"
#include "platform/guikit/contours.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/windows.h"

namespace {

using namespace qv;
namespace fr = fourier;

// A smooth periodic map of n x n x nz in the cell.
void make_map(const std::array<float, 6>& c, int n, int nz) {
  cell::Set_Cell_Params({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, fr::Model.Cell);
  fr::Model.Grid_Dims = {n, n, nz};
  fr::Density.allocated = false;
  fr::Allocate_Density_Arrays();
  const double tau = 6.283185307179586;
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const double x = double(i) / n, y = double(j) / n, z = double(k) / nz;
        fr::Density.Rho[(static_cast<std::size_t>(k) * n + j) * n + i] =
            static_cast<float>(std::cos(tau * x) * std::sin(2 * tau * y) + std::cos(tau * (x + z)));
      }
  for (std::size_t a = 0; a < 3; ++a) {
    fr::Density.Map_Limits[a] = {0.0f, 1.0f};
    fr::Density.Grid_Step[a] = 1.0f / static_cast<float>(fr::Model.Grid_Dims[a]);
  }
  fr::Density.Rho_Mean = 0.0f;
  fr::Density.Rho_Sigma = 0.7f;
  fr::Map_View = fr::Map_View_State{};
  fr::Prepare_Display_Grid();
  for (int i = 0; i < fr::Max_Levels; ++i) {
    fr::Map_View.Level_Pen[static_cast<std::size_t>(i)] = {197 + i, 1, 1};
    fr::Palette[static_cast<std::size_t>(197 + i)] = 0x100000 * (i % 16) + 0x00FF00;
  }
}

void open_window() {
  static const bool once = [] {
    guikit::open_main_window("bench", 1024, 819);
    return true;
  }();
  (void)once;
}

void BM_Draw_Section(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  open_window();
  make_map({10, 10, 10, 90, 90, 90}, n, 4);
  fr::Take_View_Bitmap();
  for (auto _ : state) fr::Draw_Map_Contours();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n + 1) * (n + 1));
}

// The picture of a section of an n^3 map, its frame filled, ready for the
// contour lines to be drawn into it.
void prepare_section_picture(int n) {
  open_window();
  make_map({10, 10, 10, 90, 90, 90}, n, 4);
  fr::Take_View_Bitmap();
  guikit::select_bitmap(fr::View_Bitmap);
  guikit::set_presentation_area(0.1, 0.1, 0.9, 0.9);
  guikit::set_presentation_units(0, 0, 1, 1);
  fr::Fill_Section_Frame();
}

// The section's own work without the frame, axes and copy to the window:
// its values, its levels and the kit's contour lines into the picture.
void BM_Contour_Section(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  prepare_section_picture(n);
  std::vector<guikit::Contour_Pen> pens(20);
  std::vector<double> z;
  for (auto _ : state) {
    guikit::clear_target();
    fr::Fill_Section_Values();
    fr::Compute_Level_Values();
    const auto& s = fr::Section_Values;
    z.assign(s.v.begin(), s.v.end());
    guikit::Grid_Values g;
    g.nx = s.nu;
    g.ny = s.nv;
    g.z = z;
    const std::vector<double> levels(fr::Level_Values.begin(), fr::Level_Values.end());
    guikit::plot_contour_lines(g, levels, pens);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n + 1) * (n + 1));
}

// The kit's stroking alone: the contour lines of the section, traced once
// before the loop, each drawn as a polyline into the cleared picture. Their
// length in pixels follows the picture and the map, not the nodes, so this
// is the fixed part of a redraw.
void BM_Stroke_Section_Lines(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  prepare_section_picture(n);
  fr::Fill_Section_Values();
  fr::Compute_Level_Values();
  const auto& s = fr::Section_Values;
  const std::vector<double> z(s.v.begin(), s.v.end());
  guikit::Grid_Values g;
  g.nx = s.nu;
  g.ny = s.nv;
  g.z = z;
  std::vector<guikit::Contour_Line> lines;
  for (float level : fr::Level_Values)
    for (auto& line : guikit::contour_lines(g, level)) {
      for (std::size_t i = 0; i < line.x.size(); ++i) {
        double gx = 0, gy = 0;
        guikit::presentation_to_graphics(line.x[i], line.y[i], gx, gy);
        line.x[i] = gx;
        line.y[i] = gy;
      }
      lines.push_back(std::move(line));
    }
  std::int64_t points = 0;
  for (const auto& line : lines) points += static_cast<std::int64_t>(line.x.size());
  for (auto _ : state) {
    guikit::clear_target();
    for (const auto& line : lines) guikit::draw_polyline(line.x, line.y);
  }
  state.counters["lines"] = static_cast<double>(lines.size());
  state.counters["points"] = static_cast<double>(points);
}

void BM_Sample_Oblique_Layer(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  make_map({8, 8, 6, 90, 90, 120}, n, 4);
  fr::Map_View.Layer_Index = {1, 1, 2};
  fr::Fill_Section_Frame();
  fr::Compute_Plot_Box(1024, 819);
  for (auto _ : state) {
    fr::Fill_Section_Values();
    benchmark::DoNotOptimize(fr::Section_Values.v.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(2 * n + 1) * (2 * n + 1));
}

void BM_Sample_Plane(benchmark::State& state) {
  make_map({4.5937f, 4.5937f, 2.9587f, 90, 90, 90}, 64, 40);
  fr::Accept_Plane({{{0.3048f, 0.3048f, 0.0f}, {0.5f, 0.5f, 0.5f}, {0.8048f, 0.1952f, 0.5f}}}, 5.0f);
  for (auto _ : state) {
    fr::Fill_Section_Values();
    benchmark::DoNotOptimize(fr::Section_Values.v.data());
  }
  state.SetItemsProcessed(state.iterations() * 2500);
}

void BM_Build_Isosurface(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  make_map({10, 11, 12, 80, 95, 105}, n, n);
  fr::Map_View.Iso_Sigma_Level = 1.0f;
  for (auto _ : state) {
    fr::Build_Isosurface();
    benchmark::DoNotOptimize(fr::Surface_Vertex_Count);
  }
  state.counters["records"] = fr::Surface_Vertex_Count;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(n) * n * n);
}

}  // namespace

BENCHMARK(BM_Draw_Section)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Contour_Section)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stroke_Section_Lines)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sample_Oblique_Layer)->Arg(32)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sample_Plane)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Build_Isosurface)->Arg(64)->Arg(128)->Unit(benchmark::kMillisecond);
