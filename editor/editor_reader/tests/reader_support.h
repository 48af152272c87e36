// Reading a control file held in a string: the file and the data files it
// names are written into a fresh scratch directory, which is the working
// directory while the reader runs; the outcome is kept for the checks.
#pragma once
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor_model/editor_model.h"
#include "editor/editor_reader/editor_reader.h"
#include "library/text/findfmt.h"
#include "platform/runtime/units.h"

namespace editor_reader_test {

namespace fs = std::filesystem;

struct Outcome {
  int code = 0;
  std::vector<std::string> lines;  // the message lines, trimmed
  bool editor_error = false;
  std::string editor_message;
  int line_number = 0;
};

class Reader_Fixture {
 public:
  Reader_Fixture() {
    static std::atomic<int> counter{0};
    old_ = fs::current_path();
    dir_ = fs::path(QV_TEST_OUTPUT_DIR) / ("reader" + std::to_string(getpid()) + "_" + std::to_string(counter++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  ~Reader_Fixture() {
    qv::runtime::Close_Unit(1);
    fs::current_path(old_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  void file(const std::string& name, const std::string& text = "") { std::ofstream(dir_ / name) << text; }
  const fs::path& dir() const { return dir_; }

  // Writes `pcr` as job.pcr, opens it on unit 1, resets the model and reads
  // it (the head only unless `whole`).
  Outcome read(const std::string& pcr, bool whole = false) {
    file("job.pcr", pcr);
    namespace em = qv::editor_model;
    qv::runtime::Close_Unit(1);
    qv::runtime::Open_Options opt;
    opt.status = qv::runtime::File_Status::Old;
    opt.action = qv::runtime::File_Action::Read;
    qv::runtime::Open_Unit(1, (dir_ / "job.pcr").string(), opt);
    em::Job_Controls.File_Code = "job";
    em::Editor_Reset_Job_Data();
    qv::editor_reader::Read_Head_Only = !whole;
    qv::editor_reader::Editor_Read_Control_File();
    qv::runtime::Close_Unit(1);
    Outcome o;
    o.code = qv::text::FindFMT_Error_Code;
    for (int i = 1; i <= qv::text::FindFMT_Message_Lines.count; ++i)
      o.lines.emplace_back(qv::text::FindFMT_Message_Lines.line(i).trimmed());
    o.editor_error = em::Editor_Error_State.Flag;
    o.editor_message = std::string(em::Editor_Error_State.Message.trimmed());
    o.line_number = qv::text::FindFMT_Line_Number;
    return o;
  }

 private:
  fs::path old_, dir_;
};

// The pattern block of one pattern with background points: the count of
// refined parameters and the zero line.
inline const std::string Pattern_Block_Points =
    "   0   !Number of refined parameters\n"
    "!  Zero    Code    SyCos    Code   SySin    Code  Lambda     Code MORE\n"
    "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n";
// The zero and background lines of a pattern with Nba 0.
inline const std::string Pattern_Lines_Polynomial = "  0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0\n 1 2 3 4 5 6\n 0 0 0 0 0 0\n";

// The job line of layout_a's pattern: Nba 3, Nex 1.
inline std::string layout_a_job() { return "   0   7   3   1   0   0   0   0   0   0   0   0   0   0"; }

// A layout-A file of one constant-wavelength pattern; `job`, `wave`, `back`
// replace the pattern's job line, wavelength line and background lines.
inline std::string layout_a(const std::string& job = "   0   7   3   1   0   0   0   0   0   0   0   0   0   0",
                            const std::string& wave = " 1.540560 1.544390 0.5 40.0 8.0 0.9100 0.0 0.00 0.0 0.0",
                            const std::string& back = " 10.0 100.0 0.0\n 60.0 110.0 1.0\n 120.0 90.0 0.0\n",
                            const std::string& after_wave = "", const std::string& tail = "") {
  return "Title line\n"
         "! comment\n"
         "NPATT  1   1\n"
         "W_PAT  1.0\n"
         "!Nph Dum Ias Nre Cry Opt Aut\n"
         "   1   0   0   0   0   1   0\n"
         "!Job Npr Nba Nex Nsc Nor Iwg Ilo Res Ste Uni Cor Anm Int\n" +
         job + "\n" +
         "!File names of data(patterns) files\n"
         "xy.dat\n"
         "!Mat Pcr NLI Rpa Sym Sho\n"
         "   0   1   0   0   0   0\n"
         "!Ipr Ppl Ioc Ls1 Ls2 Ls3 Prf Ins Hkl Fou Ana\n"
         "   0   0   1   0   0   0   1  10   0   0   0\n"
         "! lambda1 Lambda2 Ratio Bkpos Wdt Cthm muR AsyLim Rpolarz 2nd-muR\n" +
         wave + "\n" + after_wave +
         "!NCY Eps R_at R_an R_pr R_gl\n"
         "  5  0.20  1.00  1.00  1.00  1.00\n"
         "! Thmin Step Thmax PSD Sent0\n"
         " 10.00 0.020 120.00 0.000 0.000\n"
         "! background\n" +
         back +
         "! excluded\n"
         " 0.0 10.0\n" +
         tail + Pattern_Block_Points;
}

}  // namespace editor_reader_test
