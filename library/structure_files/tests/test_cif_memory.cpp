// What a CIF text costs to hold, counted at the allocator: this program's
// operator new keeps the bytes live and their peak. A file of short lines
// is held in about its size, a loop in 4 bytes a value besides, and what
// else a document holds (data names, listed problems) is bounded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "library/structure_files/cif_syntax.h"
#include "library/structure_files/file_lines.h"
#include "library/structure_files/structure_files_error.h"
#include "library/structure_files/tests/cfl_test_support.h"

namespace {

std::atomic<std::size_t> live{0}, peak{0};

// Each block carries its size in front of it, so that every delete knows
// what it gives back.
constexpr std::size_t Head = alignof(std::max_align_t);

void* counted_new(std::size_t n) {
  void* p = std::malloc(n + Head);
  if (!p) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const std::size_t now = live.fetch_add(n) + n;
  for (std::size_t top = peak.load(); now > top && !peak.compare_exchange_weak(top, now);) {
  }
  return static_cast<char*>(p) + Head;
}

void counted_delete(void* q) noexcept {
  if (!q) return;
  void* p = static_cast<char*>(q) - Head;
  live.fetch_sub(*static_cast<std::size_t*>(p));
  std::free(p);
}

// The bytes the calls of `f` leave held, and the most they held at once
// beyond what was held before.
struct Cost {
  std::size_t held = 0, peak = 0;
};
template <class F>
Cost cost_of(F&& f) {
  const std::size_t before = live.load();
  peak.store(before);
  f();
  return {live.load() - before, peak.load() - before};
}

}  // namespace

void* operator new(std::size_t n) { return counted_new(n); }
void* operator new[](std::size_t n) { return counted_new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  try {
    return counted_new(n);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_delete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_delete(p); }

using namespace qv;
using namespace qv::structure_files;

namespace {

// A block with a loop of `n_values` values "1", `per_line` to a line.
std::string loop_text(int n_values, int per_line) {
  std::string t = "data_big\nloop_\n_refln_index_h\n";
  for (int k = 0; k < n_values; ++k) t += (k % per_line == per_line - 1 || k == n_values - 1) ? "1\n" : "1 ";
  return t;
}

}  // namespace

// One-character values, one to a line and forty to a line (2 bytes of text
// each): the lines are held in their size and a quarter of a byte a line,
// the document in 4 bytes a value (the value's place) and a thirty-second
// of the lines' places; where values were held with a view of their line
// (16 bytes a line) and the line of each run of values (8 more) the file
// took 15 times its size.
TEST(CifMemory, ShortValuesAreHeldInAboutTheirSize) {
  constexpr int N = 400000;
  for (const int per_line : {1, 40}) {
    SCOPED_TRACE(per_line);
    const std::string text = loop_text(N, per_line);
    const std::string path = sf_test::write_file("short_values.cif", text);
    const double size = static_cast<double>(text.size());

    Whole_Text_Lines lines;
    const Cost load = cost_of([&] { Load_Whole_Text_Lines(path, lines); });
    ASSERT_FALSE(Structure_Files_Error_State.flag) << Structure_Files_Error_State.message.trimmed();
    EXPECT_LE(load.held, 1.15 * size + 4096) << load.held << " bytes for " << size;
    EXPECT_LE(load.peak, 1.2 * size + (1 << 20)) << load.peak;

    std::vector<cif::Problem> problems;
    cif::Document doc;
    const Cost parse = cost_of([&] { doc = cif::Parse_CIF(lines, 1, lines.size(), &problems); });
    EXPECT_TRUE(problems.empty());
    const cif::Column c = cif::find_column(doc.blocks.at(0), "_refln_index_h");
    ASSERT_EQ(c.size(), N);
    const double per_value = static_cast<double>(parse.held) / N;
    EXPECT_LE(per_value, 4.5) << parse.held << " bytes for " << N << " values";
    EXPECT_LE(parse.peak, parse.held + (64 << 10)) << parse.peak;
    // Every value found again where it stands.
    for (const int r : {0, 1, N / 2, N - 1}) {
      EXPECT_EQ(c[r].text, "1");
      EXPECT_EQ(c[r].line, 4 + r / per_line) << r;
      EXPECT_EQ(c[r].column, 1 + 2 * (r % per_line)) << r;
    }
  }
}

// Values that stand in no loop and data names past the limit cost no more
// than the limits allow: the problems beyond the first thousand are counted
// in one, and the text past the last data name held is not read.
TEST(CifMemory, NamesAndProblemsAreBounded) {
  std::vector<std::string> stray = {"data_a", "_x 1"};
  stray.insert(stray.end(), 5000, "2");
  std::vector<cif::Problem> problems;
  cif::Parse_CIF(stray, 1, static_cast<int>(stray.size()), &problems);
  ASSERT_EQ(problems.size(), static_cast<std::size_t>(cif::Max_Listed_Problems) + 1);
  EXPECT_EQ(problems.back().text(), "line 1003, column 1: 4000 more departures from the syntax from here on are not listed");
  EXPECT_FALSE(cif::First_Fatal(problems));

  std::vector<std::string> names = {"data_a"};
  for (int k = 0; k < cif::Max_CIF_Names + 10; ++k) names.push_back("_t" + std::to_string(k) + " 1");
  problems.clear();
  const cif::Document doc = cif::Parse_CIF(names, 1, static_cast<int>(names.size()), &problems);
  const cif::Problem* fatal = cif::First_Fatal(problems);
  ASSERT_TRUE(fatal);
  EXPECT_EQ(fatal->text(), "line 100001, column 1: more than 100000 data names and blocks: the text is read up to here");
  EXPECT_EQ(doc.blocks.at(0).pairs.size(), static_cast<std::size_t>(cif::Max_CIF_Names) - 1);
}
