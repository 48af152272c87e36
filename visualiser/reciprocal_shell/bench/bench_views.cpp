// The repaints of the visualiser into a main window of 1200 x 900 pixels:
// the plane plot with 10^3 plane reflections and 10^3 to 10^5 observed
// reflections, the 3-D view and one drag step with 10^3 to 10^5 points,
// and the 3-D view with its dots filled in place instead of stamped.
#include <benchmark/benchmark.h>

#include <cmath>

#include "library/structure/cell.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/paint.h"
#include "platform/guikit/session_table.h"
#include "visualiser/reciprocal_geometry/lattice_nodes.h"
#include "visualiser/reciprocal_geometry/plane_frame.h"
#include "visualiser/reciprocal_input/reciprocal_data.h"
#include "visualiser/reciprocal_shell/plane_view.h"
#include "visualiser/reciprocal_shell/space_view.h"
#include "visualiser/reciprocal_shell/view_state.h"
#include "visualiser/reciprocal_shell/viewer_loop.h"
#include "visualiser/reciprocal_shell/viewer_program.h"

namespace {

namespace ri = qv::reciprocal_input;
namespace rs = qv::reciprocal_shell;
namespace gk = qv::guikit;

void Window() {
  static bool open = false;
  if (open) return;
  gk::install_session(gk::unattended_session());
  gk::Main_Window_Options o;
  o.title = "bench";
  o.width = 1200;
  o.height = 900;
  gk::open_main_window(o);
  open = true;
}

// A cubic cell of 10 angstroms; the c* plane to d_min 0.56 holds about
// 10^3 nodes; n observed reflections spread over its nodes in layer 0.
void Plane(int observed) {
  Window();
  ri::Reset_Reciprocal_Data();
  qv::cell::Set_Cell_Params({10, 10, 10}, {90, 90, 90}, ri::Cells[0]);
  ri::Cell_Count = 1;
  ri::D_Min = 0.56f;
  rs::View = {};
  rs::View.Plane_Mode = true;
  rs::View.Show_Observed = true;
  rs::View.View_Axis = 3;
  rs::View.Plane_U1 = {1, 0, 0};
  rs::View.Plane_U2 = {0, 1, 0};
  qv::reciprocal_geometry::Generate_Plane_Nodes(rs::View.Plane_U1, rs::View.Plane_U2, ri::D_Min);
  rs::Prepare_View_Frame();
  ri::Reflection_List.Ref.assign(static_cast<std::size_t>(observed), {});
  for (int k = 0; k < observed; ++k) {
    auto& r = ri::Reflection_List.Ref[static_cast<std::size_t>(k)];
    r.H = ri::Node_List.Ref[static_cast<std::size_t>(k % ri::Node_List.NRef)].H;
    r.H[2] = k % 7 == 0 ? 0 : 1 + k % 3;  // a seventh of them in the layer shown
    r.Fobs = static_cast<float>(k % 101);
  }
  ri::Reflection_List.NRef = observed;
}

void Points(int n) {
  Window();
  ri::Reset_Reciprocal_Data();
  rs::View = {};
  rs::View.Space_Mode = true;
  rs::View.Show_Observed = true;
  rs::View.Rotate_XY = true;
  ri::D_Min = 0.5f;
  ri::Resize_Shown_Tables(n);
  for (int k = 0; k < n; ++k) {
    const float t = 0.61803398875f * static_cast<float>(k);
    const float r = std::sqrt(static_cast<float>(k) / static_cast<float>(n));
    ri::Shown_Points[static_cast<std::size_t>(k)] = {1.8f * r * std::cos(6.2831853f * t), 1.8f * r * std::sin(6.2831853f * t),
                                                    std::fmod(t, 1.0f) - 0.5f, static_cast<float>(k % 97), 1.0f};
    ri::Shown_Flags[static_cast<std::size_t>(k)] = true;
  }
  ri::Shown_Count = n;
  rs::Prepare_View_Frame();
  if (rs::Window_State.Plot_Bitmap == 0) rs::Window_State.Plot_Bitmap = gk::create_bitmap(1200, 900);
}

void BM_Plane_Repaint(benchmark::State& state) {
  Plane(static_cast<int>(state.range(0)));
  for (auto _ : state) rs::Draw_Plane_View();
  state.counters["plane"] = ri::Node_List.NRef;
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Plane_Repaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Space_Repaint(benchmark::State& state) {
  Points(static_cast<int>(state.range(0)));
  for (auto _ : state) rs::Draw_Space_View();
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Space_Repaint)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same with the kit's stamps off: every dot filled in place by cairo,
// as the view was drawn before the dots were stamped.
void BM_Space_Repaint_In_Place(benchmark::State& state) {
  Points(static_cast<int>(state.range(0)));
  gk::detail::set_marker_stamps(false);
  for (auto _ : state) rs::Draw_Space_View();
  gk::detail::set_marker_stamps(true);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Space_Repaint_In_Place)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Drag_Step(benchmark::State& state) {
  Points(static_cast<int>(state.range(0)));
  rs::View.Dragging = true;
  int x = 0;
  for (auto _ : state) {
    rs::Current_Message = {};
    rs::Current_Message.px = rs::View.Press_X + 3;
    rs::Current_Message.py = rs::View.Press_Y + (++x % 2 ? 1 : -1);
    rs::Current_Message.value2 = 4;
    rs::Space_Drag();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Drag_Step)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
