/*
 * Gives annealing runs their output lines, their log file and their random moves. The log holds no
 * unit between records: each append opens the file, writes and closes it, and the first failure
 * turns the log off. The trial move and the acceptance rule draw from the run time's one random
 * generator, so the order of their calls decides the course of a seeded run.
 */
#include "optimiser/annealing/anneal_run.h"

#include <cmath>
#include <vector>

#include "library/instruments/console_messages.h"
#include "library/text/text_basics.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/uniform_random.h"
#include "platform/runtime/units.h"

namespace qv::annealing {

void Run_Output::both(std::string_view line) const {
  instruments::Write_Console_Line(line);
  runtime::Write_Record(listing_, runtime::Trim_Right(line));
}
void Run_Output::to_listing(std::string_view line) const { runtime::Write_Record(listing_, line); }
void Run_Output::to_console(std::string_view line) const { instruments::Write_Console_Line(line); }

std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(fmt, items);
}

Anneal_Log::Anneal_Log(std::optional<std::string_view> name, std::string_view cost_name,
                       std::span<const Par_Name> names, int npar) {
  if (!name) return;
  file_ = std::string(runtime::Trim_Right(*name)) + ".anl";
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Replace;
  o.action = runtime::File_Action::Write;
  int io = unit < 0 ? runtime::Io_Bad_Unit : runtime::Open_Unit(unit, file_, o);
  if (io == runtime::Io_Ok) {
    std::string heading = "! NT    Temp  <Cost-val>   %Accpt     <Step>     Cp   ";
    // The heading names five figures before the parameters, and a record takes 31 values, which
    // leaves room for 26 parameters.
    for (int j = 0; j < std::min(npar, 26); ++j) heading += "  " + names[j].str();
    io = runtime::Write_Record(unit, "! Simulated Anneling Run with cost function: " +
                                         std::string(runtime::Trim_Right(cost_name)));
    if (io == runtime::Io_Ok) io = runtime::Write_Record(unit, heading);
    const int closed = runtime::Close_Unit(unit);
    // The unit is closed even after a failed write, but the earlier status is the one kept for the
    // message.
    if (io == runtime::Io_Ok) io = closed;
  }
  if (io != runtime::Io_Ok) {
    fail(io);
    return;
  }
  live_ = true;
}

void Anneal_Log::append(int nt, std::span<const float> values) {
  if (!live_) return;
  int unit = -1;
  text::Get_Free_Unit(unit);
  runtime::Open_Options o;
  o.status = runtime::File_Status::Old;
  o.action = runtime::File_Action::Write;
  o.position = runtime::File_Position::Append;
  int io = unit < 0 ? runtime::Io_Bad_Unit : runtime::Open_Unit(unit, file_, o);
  if (io == runtime::Io_Ok) {
    std::vector<runtime::Out_Item> items{nt};
    for (std::size_t j = 0; j < std::min<std::size_t>(values.size(), 31); ++j) items.emplace_back(values[j]);
    runtime::Edit_Format fmt;
    runtime::Parse_Edit_Format("(I4,31F10.4)", fmt);
    io = runtime::Write_Formatted(unit, fmt, items);
    const int closed = runtime::Close_Unit(unit);
    if (io == runtime::Io_Ok) io = closed;
  }
  if (io != runtime::Io_Ok) fail(io);
}

void Anneal_Log::fail(int io) {
  // With the flag down, later appends return at once.
  live_ = false;
  instruments::Write_Console_Line(" => The annealing log " + file_ + " cannot be written (I/O status " +
                                  std::to_string(io) + "): the run goes on without it");
}

float trial_value(float current, float step, float low, float high, std::int32_t bcond) {
  const float r = runtime::Random_Uniform();
  // The deviate is stretched from 0..1 to -1..1: current 2, step 0.5 and r 0.75 give 2.25.
  const float x = current + (2.0f * r - 1.0f) * step;
  if (bcond == 0) {
    if (low <= x && x <= high) return x;
    return low + runtime::Random_Uniform() * (high - low);
  }
  // Limits 0 and 360 turn -10 into 350 and 370 into 10. One shift is enough as long as `current`
  // lies within the limits and the step is no longer than the interval.
  const float y = x < low ? x + (high - low) : x;
  return y <= high ? y : y - (high - low);
}

bool metropolis_accepts(float delta, float t) {
  if (!(delta > 0.0f)) return true;
  const float arg = delta / t;
  // A rise of 2 at temperature 4 gives p = exp(-0.5), about 0.61. The deviate below is drawn even
  // when p is 0, so each rise uses up exactly one.
  const float p = arg > 88.7228f ? 0.0f : std::exp(-arg);
  return runtime::Random_Uniform() < p;
}

void write_best_configuration(const Run_Output& out, int npar, std::span<const Par_Name> names,
                              std::span<const float> config, std::span<const float> sigma) {
  runtime::Edit_Format fmt;
  runtime::Parse_Edit_Format("(I6,A,2F16.5)", fmt);
  // The three spans must hold at least npar entries, as they are indexed directly.
  for (int i = 0; i < npar; ++i) {
    const std::string name = "  " + names[i].str();
    const runtime::Out_Item items[] = {i + 1, name, config[i], sigma[i]};
    const std::string line = runtime::Format_Text(fmt, items);
    out.to_listing(line);
    out.to_console(line);
  }
}

}  // namespace qv::annealing
