// What the three annealing algorithms share: the lines of a run on the
// console and the listing, the log file of one record per temperature, the
// trial move of one parameter and the Metropolis rule.
// Uses: the instrument module's console line, the run time's units and edit
// formats, this module's records.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "optimiser/annealing/anneal_types.h"
#include "platform/runtime/edit_format.h"

namespace qv::annealing {

// The console (through Write_Console_Line) and the caller's open listing.
class Run_Output {
 public:
  explicit Run_Output(int listing) : listing_(listing) {}
  // A line "to both": the console, and without trailing blanks the listing.
  void both(std::string_view line) const;
  void to_listing(std::string_view line) const;
  void to_console(std::string_view line) const;

 private:
  int listing_;
};

// One line under an edit format; "" when the format refuses the items.
std::string format_line(std::string_view fmt, std::initializer_list<runtime::Out_Item> items);

// The log file <name>.anl: created with its two heading records at the start
// of a run, reopened for appending and closed for every temperature, so that
// it is complete after each one. A log that cannot be written gives its
// message on the console once, and the run goes on without it.
class Anneal_Log {
 public:
  // No log without a name.
  Anneal_Log(std::optional<std::string_view> name, std::string_view cost_name,
             std::span<const Par_Name> names, int npar);
  // One (I4,31F10.4) record: the temperature number and the values (at most 31).
  void append(int nt, std::span<const float> values);

 private:
  void fail(int io);
  std::string file_;
  bool live_ = false;
};

// The trial value of parameter i of a chain standing on `current`, with the
// boundary rule of the algorithms: inside fixed limits a trial is kept, outside
// it becomes a fresh uniform value between them; periodic limits wrap once.
float trial_value(float current, float step, float low, float high, std::int32_t bcond);

// The Metropolis rule at temperature t for a cost change delta: a fall or no
// change is accepted; a rise with delta / t above 88.7228 is rejected; any
// other rise is accepted when a fresh deviate falls below exp(-delta / t).
bool metropolis_accepts(float delta, float t);

// Why the cost of the initial configuration refused the run.
constexpr std::string_view no_finite_initial_cost =
    " => The cost function gives no finite value for the initial configuration";

// The final configuration lines of every algorithm: i, "  " + name, value, sigma.
void write_best_configuration(const Run_Output& out, int npar, std::span<const Par_Name> names,
                              std::span<const float> config, std::span<const float> sigma);

}  // namespace qv::annealing
