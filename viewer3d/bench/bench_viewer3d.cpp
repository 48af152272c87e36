// The viewer's costs: a scene file of 10, 1000 and 10000 atoms in a P 1 and
// an F m -3 m cell read and compiled into display lists off screen (per
// compiled sphere, which must stay within 1.5 times from 10 to 10000
// atoms; the frame that draws them is not timed, Mesa's rasteriser would
// dominate), a redraw (the lists compiled a frame: 0), and the equivalent
// positions of every atom of the forty structures of the tests (per atom;
// compare_cctbx.py sets them beside cctbx's expand_to_p1).
#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "library/spacegroups/set_spacegroup.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_session/harness.h"
#include "viewer3d/gl_lists.h"
#include "viewer3d/scene_atoms.h"
#include "viewer3d/scene_frame.h"
#include "viewer3d/scene_reader.h"
#include "viewer3d/view.h"

using namespace qv;
using namespace qv::viewer3d;

namespace {

std::string scene(int atoms, const char* group) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(0.01f, 0.99f);
  std::ostringstream s;
  s << "CELL 40 40 40 90 90 90\nSPACEG " << group << "\n";
  for (int i = 0; i < atoms; ++i) s << "ATOM C" << i << " C " << u(rng) << " " << u(rng) << " " << u(rng) << "\n";
  return s.str();
}

struct Context {
  guikit_session::test::Harness h;
  int bitmap = guikit::create_bitmap(400, 400);
  Context() {
    guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap));
    Init_GL_View();
    View_Width = View_Height = 400;
  }
  ~Context() { guikit_gl::release_all_gl(); }
};

void BM_ReadAndCompile(benchmark::State& state, const char* group) {
  Context c;
  const std::string text = scene(static_cast<int>(state.range(0)), group);
  long spheres = 0;
  for (auto _ : state) {
    Read_Scene_Text(text, "bench.kvs");
    // What the first frame does before it draws: the group changed, so every
    // atom's list is compiled again.
    Compile_All_Atom_Lists();
    Scene_Change_Flags = {};
    spheres = 0;
    for (const auto& a : Scene_Atoms()) spheres += static_cast<long>(Atom_Sphere_Positions(a).size());
  }
  state.counters["spheres"] = static_cast<double>(spheres);
  state.counters["per_sphere"] =
      benchmark::Counter(static_cast<double>(spheres), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
  Draw_Scene();  // the first frame compiles the master list
  const auto before = List_Compile_Count();
  Draw_Scene();
  state.counters["compiled_a_redraw"] = static_cast<double>(List_Compile_Count() - before);
  Clear_Scene_Atoms();
}
BENCHMARK_CAPTURE(BM_ReadAndCompile, P1, "P 1")->Arg(10)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadAndCompile, Fm3m, "F m -3 m")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// The same number of small lists compiled by OpenGL alone (two called
// spheres each, as a P 1 atom has): Mesa's own cost per list, beside which
// the viewer's per-sphere figures above are to be read. The second argument
// pads each list as the viewer pads its short lists (Pad_Short_List).
void BM_BareListsOfMesa(benchmark::State& state) {
  Context c;
  const auto n = static_cast<unsigned>(state.range(0));
  const bool padded = state.range(1) != 0;
  const unsigned sphere = Atom_Sphere_List();
  for (auto _ : state) {
    const unsigned first = glGenLists(static_cast<GLsizei>(n));
    for (unsigned i = 0; i < n; ++i) {
      glNewList(first + i, GL_COMPILE);
      if (padded) Pad_Short_List();
      for (int k = 0; k < 2; ++k) {
        glPushMatrix();
        glTranslatef(static_cast<float>(i), static_cast<float>(k), 0);
        glScalef(1, 1, 1);
        glCallList(sphere);
        glPopMatrix();
      }
      glEndList();
    }
    glDeleteLists(first, static_cast<GLsizei>(n));
  }
  state.counters["per_list"] = benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate |
                                                                             benchmark::Counter::kInvert);
}
BENCHMARK(BM_BareListsOfMesa)->ArgsProduct({{10, 1000, 10000}, {0, 1}})->Unit(benchmark::kMillisecond);

struct Site {
  std::vector<std::string> ops;
  Vec3 x;
};

std::vector<std::pair<symmetry::SpaceGroup_Type, std::vector<Vec3>>> structures() {
  std::ifstream in(QV_EQUIV_DATA);
  std::vector<std::pair<std::vector<std::string>, std::vector<Vec3>>> raw;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key == "structure") raw.emplace_back();
    if (key == "op") raw.back().first.push_back(line.substr(3));
    if (key == "atom") {
      std::string label, el;
      Vec3 x;
      s >> label >> el >> x[0] >> x[1] >> x[2];
      raw.back().second.push_back(x);
    }
  }
  std::vector<std::pair<symmetry::SpaceGroup_Type, std::vector<Vec3>>> out;
  for (auto& [ops, sites] : raw) {
    std::vector<runtime::Fixed_Text<80>> t(ops.begin(), ops.end());
    symmetry::SpaceGroup_Type g;
    symmetry::Set_SpaceGroup(" ", g, text::Const_Text_Array(std::as_const(t)), static_cast<int>(t.size()), "FIX");
    out.emplace_back(std::move(g), sites);
  }
  return out;
}

void BM_EquivPositions(benchmark::State& state) {
  const auto all = structures();
  long atoms = 0;
  for (const auto& s : all) atoms += static_cast<long>(s.second.size());
  Scene_Atom a;
  for (auto _ : state)
    for (const auto& [g, sites] : all)
      for (const auto& x : sites) {
        a.Position = x;
        Set_Equiv_Positions(a, g);
        benchmark::DoNotOptimize(a.Equiv_Positions.data());
      }
  state.counters["atoms"] = static_cast<double>(atoms);
  state.counters["per_atom"] = benchmark::Counter(static_cast<double>(atoms),
                                                  benchmark::Counter::kIsIterationInvariantRate |
                                                      benchmark::Counter::kInvert);
}
BENCHMARK(BM_EquivPositions)->Unit(benchmark::kMicrosecond);

}  // namespace
