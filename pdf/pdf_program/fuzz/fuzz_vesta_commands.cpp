// Fuzz target: viewer command lines (KVS_CMD) written into a VESTA file,
// one line of input a command (at most 15, 80 characters each). Checks: the
// file ends with the polyhedra flag 0 or 1 and holds one bond row per
// command that names CONN.
#include <fstream>
#include <sstream>

#include "library/text/text_basics.h"
#include "pdf/pdf_program/pdf_vesta.h"
#include "pdf/pdf_run_data/fuzz/scratch_dir.h"
#include "pdf/pdf_run_data/run_data.h"
#include "platform/runtime/stop.h"
#include "platform/runtime/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace qv;
  std::filesystem::current_path(pdf_fuzz::scratch_dir("vesta"));
  auto& run = pdf_run_data::Pdf_Run_Data;
  run = {};
  run.phases.resize(1);
  std::string_view text = fuzz::text_of(data, size);
  int conn = 0;
  while (!text.empty() && run.nkvs_cmd < 15) {
    const auto cut = fuzz::split_first_line(text);
    run.kvs_cmd[static_cast<std::size_t>(run.nkvs_cmd++)] = cut.first.substr(0, 80);
    if (text::Upper_Case(std::string(run.kvs_cmd[static_cast<std::size_t>(run.nkvs_cmd - 1)].view())).find("CONN") !=
        std::string::npos)
      ++conn;
    text = cut.rest;
  }
  runtime::Connect_Unit_To_Memory(6);
  runtime::Set_Exit_Handler([](int s) { throw pdf_fuzz::Stopped{s}; });
  try {
    pdf_program::Write_Pdf_Vesta("scene");
  } catch (const pdf_fuzz::Stopped&) {
    fuzz::require(false, "the VESTA file is written");
  }
  runtime::Reset_All_Units();
  runtime::Set_Exit_Handler({});
  std::ifstream in("scene.vesta", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string out = s.str();
  fuzz::require(out.size() >= 9 && (out.substr(out.size() - 9) == "POLYS  0\n" || out.substr(out.size() - 9) == "POLYS  1\n"),
                "the file ends with the polyhedra flag");
  // The block's own header, after the boundary's flags: the boundary line is
  // a BOX command's text, which may be "SBOND" too.
  const std::string_view after_bound = "\n  0   0   0   0  0\nSBOND\n";
  const std::size_t head = out.find(after_bound);
  const std::size_t a = head == std::string::npos ? head : head + after_bound.size() - 6;
  const std::size_t b = a == std::string::npos ? a : out.find("\n  0 0 0 0\n", a);
  fuzz::require(a != std::string::npos && b != std::string::npos, "the bond block is closed");
  int rows = 0;
  for (std::size_t p = a + 6; p <= b; p = out.find('\n', p) + 1) ++rows;
  fuzz::require(rows == conn, "one bond row per CONN command");
  return 0;
}
