// The windowed program on the Qt backend, timed on an X server:
//  - Idle_CPU: the CPU time of an idle wzq2k (its window up, no job) over
//    5 s, as a percentage of one core (counter cpu_percent; target below 1);
//  - Click_To_Message: from a mouse press queued in Qt's event queue, as the
//    X server's would be, to the kit's mouse-down message returned by the
//    program's wait (counter median_us; target below 2000);
//  - Repaint_1600x1200: one synchronous repaint of a 1600 x 1200 pane from
//    its cairo surface (target below 5 ms).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/guikit/guikit.h"
#include "platform/guikit_qt/qt_backend.h"
#include "platform/guikit_session/session.h"

extern char** environ;

namespace {

using namespace qv;

// utime + stime of a process, in clock ticks.
long long cpu_ticks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

void Idle_CPU(benchmark::State& state) {
  for (auto _ : state) {
    char dir[] = "/tmp/wzq2k_bench_XXXXXX";
    if (mkdtemp(dir) == nullptr) {
      state.SkipWithError("no scratch directory");
      return;
    }
    const std::string home = std::string("HOME=") + dir;
    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string(*e).rfind("HOME=", 0) != 0 && std::string(*e).rfind("GUIKIT_", 0) != 0) env_text.push_back(*e);
    env_text.push_back(home);
    env_text.push_back("GUIKIT_BACKEND=qt");
    std::vector<char*> envp;
    for (auto& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = QV_WZQ2K;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
      state.SkipWithError("wzq2k could not be started");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));  // start-up
    const long long t0 = cpu_ticks(pid);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const long long t1 = cpu_ticks(pid);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    if (t0 < 0 || t1 < 0) {
      state.SkipWithError("wzq2k ended before its idle time was measured");
      return;
    }
    state.counters["cpu_percent"] = 100.0 * static_cast<double>(t1 - t0) / static_cast<double>(sysconf(_SC_CLK_TCK)) / 5.0;
  }
}
BENCHMARK(Idle_CPU)->Iterations(1)->Unit(benchmark::kSecond);

int qt_argc = 1;
char qt_name[] = "wzq2k_bench";
char* qt_argv[] = {qt_name, nullptr};

// A kit on the Qt backend with a main window of w x h pixels.
QWidget* open_window(int w, int h) {
  guikit_session::start_session({}, {});
  guikit_qt::Qt_Options o;
  o.screen_from_kit = true;
  guikit_qt::start_qt(qt_argc, qt_argv, o);
  guikit::open_main_window("Benchmark", w, h);
  guikit::select_window(guikit::Main_Window);
  guikit::set_graphics_units(0, 0, 100, 100);
  for (int i = 0; i < 100; ++i) {
    guikit::set_colour(i * 2551);
    guikit::draw_line(0, i, 100, 100 - i);
  }
  guikit_qt::show_model();
  return guikit_qt::pane_widget(guikit::Main_Window, 0);
}

void close_window() {
  guikit::close_main_window();
  guikit_qt::stop_qt();
  guikit_session::end_session();
}

void Click_To_Message(benchmark::State& state) {
  QWidget* pane = open_window(800, 600);
  if (pane == nullptr) {
    state.SkipWithError("no pane on screen");
    return;
  }
  std::vector<double> us;
  for (auto _ : state) {
    const QPointF at(200, 150);
    const auto start = std::chrono::steady_clock::now();
    QApplication::postEvent(pane, new QMouseEvent(QEvent::MouseButtonPress, at, pane->mapToGlobal(at), Qt::LeftButton,
                                                  Qt::LeftButton, Qt::NoModifier));
    const guikit::Message m = guikit::next_message();
    const auto end = std::chrono::steady_clock::now();
    if (m.kind != guikit::Message_Kind::Mouse_Down) {
      state.SkipWithError("the click did not arrive as a mouse-down message");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    QApplication::postEvent(pane, new QMouseEvent(QEvent::MouseButtonRelease, at, pane->mapToGlobal(at),
                                                  Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QCoreApplication::processEvents();
  }
  if (!us.empty()) {
    std::nth_element(us.begin(), us.begin() + static_cast<long>(us.size() / 2), us.end());
    state.counters["median_us"] = us[us.size() / 2];
  }
  close_window();
}
BENCHMARK(Click_To_Message)->UseManualTime()->Iterations(500)->Unit(benchmark::kMicrosecond);

void Repaint_1600x1200(benchmark::State& state) {
  QWidget* pane = open_window(1600, 1200);
  if (pane == nullptr || pane->size() != QSize(1600, 1200)) {
    state.SkipWithError("the pane is not 1600 x 1200 (a screen of at least 2000 x 1600 is needed)");
    close_window();
    return;
  }
  for (auto _ : state) pane->repaint();
  close_window();
}
BENCHMARK(Repaint_1600x1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
