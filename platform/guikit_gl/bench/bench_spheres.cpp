// Frames of the off-screen renderer as the structure viewer draws them:
// 10,000 atoms, each a compiled display list that calls the shared sphere
// list (0.3 radius, 20 slices and stacks), called through one master list;
// a frame clears, sets the projection and the lamp, calls the master list
// and swaps onto an 800 x 600 kit bitmap. Lists are compiled before the
// first frame and never again; the counters say so per frame.
//
// Counters: frames a second; the OpenGL calls a frame makes itself (those
// of the compiled lists run inside Mesa and are not counted); the lists
// compiled a frame (0 after the first). The renderer and the number of
// llvmpipe's threads (LP_NUM_THREADS, else one a processor up to its
// limit) are printed first.
#include <GL/gl.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/guikit/graphics.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/guikit_session/harness.h"

using namespace qv;

namespace {

constexpr int Width = 800, Height = 600, Atoms = 10000;

// Counts the calls the frame code makes.
struct Counts {
  long calls = 0;
  long compiles = 0;
};
Counts counts;

void gl(long n = 1) { counts.calls += n; }

struct Scene {
  GLuint sphere = 0;
  std::vector<GLuint> atoms;
  GLuint master = 0;
};

// Each list compiled once; every compile is counted.
void compile(GLuint list, auto&& body) {
  ++counts.compiles;
  glNewList(list, GL_COMPILE);
  body();
  glEndList();
}

Scene build() {
  Scene s;
  s.sphere = glGenLists(1);
  compile(s.sphere, [] {
    GLUquadric* q = gluNewQuadric();
    gluQuadricNormals(q, GLU_SMOOTH);
    gluSphere(q, 0.3, 20, 20);
    gluDeleteQuadric(q);
  });
  std::mt19937 random(20240601);
  std::uniform_real_distribution<float> place(-20, 20), shade(0.2f, 1);
  const GLuint first = glGenLists(Atoms);
  for (int i = 0; i < Atoms; ++i) {
    const GLuint id = first + static_cast<GLuint>(i);
    const float x = place(random), y = place(random), z = place(random);
    const float colour[] = {shade(random), shade(random), shade(random), 1};
    compile(id, [&] {
      glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, colour);
      glPushMatrix();
      glTranslatef(x, y, z);
      glCallList(s.sphere);
      glPopMatrix();
    });
    s.atoms.push_back(id);
  }
  s.master = glGenLists(1);
  compile(s.master, [&] {
    for (const GLuint id : s.atoms) glCallList(id);
  });
  return s;
}

void frame(const Scene& s) {
  glViewport(0, 0, Width, Height), gl();
  glMatrixMode(GL_PROJECTION), gl();
  glLoadIdentity(), gl();
  glOrtho(-25.0 * Width / Height, 25.0 * Width / Height, -25, 25, -250, 250), gl();
  glMatrixMode(GL_MODELVIEW), gl();
  glLoadIdentity(), gl();
  glClearColor(0.9f, 0.9f, 0.9f, 1), gl();
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT), gl();
  const float lamp[] = {0, 0, 50, 0};
  glLightfv(GL_LIGHT0, GL_POSITION, lamp), gl();
  glRotatef(30, 1, 1, 0), gl();
  glCallList(s.master), gl();
  guikit_gl::swap_gl_buffers(), gl();  // the glFinish and read-back inside
}

void set_up_view() {
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);
  glShadeModel(GL_SMOOTH);
}

void BM_Spheres_Frame(benchmark::State& state) {
  guikit_session::test::Harness h;
  const int bitmap = guikit::create_bitmap(Width, Height);
  if (!guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap))) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  set_up_view();
  const Scene s = build();
  frame(s);  // the first frame: whatever Mesa prepares once
  counts = {};
  long frames = 0;
  for (auto _ : state) {
    frame(s);
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["gl_calls_per_frame"] = static_cast<double>(counts.calls) / static_cast<double>(frames);
  state.counters["compiles_per_frame"] = static_cast<double>(counts.compiles) / static_cast<double>(frames);
  guikit_gl::release_gl();
}
BENCHMARK(BM_Spheres_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The cost of a frame without atoms: the clear, the finish and the copy of
// 800 x 600 pixels onto the bitmap.
void BM_Empty_Frame(benchmark::State& state) {
  guikit_session::test::Harness h;
  const int bitmap = guikit::create_bitmap(Width, Height);
  if (!guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap))) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  set_up_view();
  Scene empty;
  empty.master = glGenLists(1);
  compile(empty.master, [] {});
  frame(empty);
  long frames = 0;
  for (auto _ : state) {
    frame(empty);
    ++frames;
  }
  state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  guikit_gl::release_gl();
}
BENCHMARK(BM_Empty_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  {
    guikit_session::test::Harness h;
    const int bitmap = guikit::create_bitmap(8, 8);
    if (guikit_gl::attach_gl(guikit::Target_Ref::of_bitmap(bitmap))) {
      std::printf("renderer: %s, %s\n", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                  reinterpret_cast<const char*>(glGetString(GL_VERSION)));
      guikit_gl::release_gl();
    }
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  if (threads != nullptr)
    std::printf("llvmpipe threads: %s (LP_NUM_THREADS)\n", threads);
  else
    std::printf("llvmpipe threads: one a processor up to llvmpipe's own limit, %u processors (LP_NUM_THREADS unset)\n",
                std::thread::hardware_concurrency());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
