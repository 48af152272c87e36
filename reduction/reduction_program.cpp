/*
 * Drives one data reduction from the command line to the exit status. Settings come from a control
 * file when an argument names one and from console questions otherwise; then the reflections are
 * read, ordered, scaled, merged and written. The steps share the settings s, the table, the work
 * data and the symmetry records, each relying on what the earlier ones filled in, so their order
 * matters. A failure before the commit leaves through stop(), which closes the inputs and drops
 * unfinished outputs; only a completed run puts its files in place.
 */
#include "reduction/reduction_program.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "library/kvectors/propagation_group.h"
#include "library/math/math_core.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/spacegroup_listing.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure/cell.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/units.h"
#include "reduction/control_input.h"
#include "reduction/merging.h"
#include "reduction/reduction_io.h"
#include "reduction/reduction_outputs.h"
#include "reduction/reflection_input.h"
#include "reduction/twin_domains.h"

namespace qv::reduction {

namespace {

// Called only for a step other than Go_On; whatever is not the end of the input counts as an
// error.
int status_of(Step s) { return s == Step::Input_Ended ? Status_Input_Ended : Status_Error; }

// Compares the files themselves and not the spelling of their names, so "job.out" and "./job.out"
// match. A file that does not exist yet matches nothing, and the error_code overloads report a
// failed lookup as false instead of throwing.
bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  return std::filesystem::exists(a, ec) && std::filesystem::exists(b, ec) && std::filesystem::equivalent(a, b, ec);
}

}  // namespace

// Common exit for failures. It can be called at any stage: inputs are closed only if connected,
// and outputs are dropped only once outputs_open is set, since Open_Outputs cleans up after its
// own failure. The status is handed back so that callers can write return stop(...).
int Reduction_Run::stop(int status) {
  for (int unit : {Control_Unit, Reflection_Unit})
    if (runtime::Unit_Is_Open(unit)) runtime::Close_Unit(unit);
  if (outputs_open) Discard_Outputs(names);
  return status;
}

int Reduction_Run::run() {
  Reflection_Table& t = *table;
  Merge_Work& w = *work;
  // The error state outlives a run on the same thread, so a message from an earlier run is cleared
  // first.
  lib::Clear_Error(Reduction_Error_State);

  // Command line.
  // The code as given, blanks inside it kept: "my job" reads "my job.red".
  const std::string arg = runtime::Command_Argument_Count() >= 1 ? runtime::Command_Argument(1) : std::string();
  const std::string code(runtime::Trim_Right(runtime::Adjust_Left(arg)));
  if (!code.empty()) {
    s.control_file = code + ".red";
    const int st = runtime::Open_Unit(Control_Unit, s.control_file, {runtime::File_Status::Old, runtime::File_Action::Read});
    if (st != runtime::Io_Ok) {
      Stop_Run(runtime::Format_Text("(a,a,a,i5,a)", {" => (1)File: ", s.control_file, " not found! (Err:", st, ")"}));
      return stop(Status_Error);
    }
    if (runtime::Read_Record(Control_Unit, s.title) != runtime::Io_Ok) {
      Input_Error(s.control_file, 1, "the title line", "the control file is empty");
      return stop(Status_Error);
    }
    if (s.title.size() > 132) s.title.resize(132);
    s.control_mode = true;
  } else {
    s.title = " Data reduction on the file: ";
  }
  // Banner.
  console("       ===============================");
  console("       DATA REDUCTION PROGRAM: VenoKal");
  console("       ===============================");
  console("          version:30-5-2006");
  console("       ");
  // Settings.
  const Step st = s.control_mode ? Read_Control_File(s, *twin) : Ask_Questions(s);
  // The control file is closed before the result is examined, so it is released after a failed
  // reading too.
  if (runtime::Unit_Is_Open(Control_Unit)) runtime::Close_Unit(Control_Unit);
  if (st != Step::Go_On) return stop(status_of(st));
  // Tolerance.
  if (s.epsilon_given) {
    // The tolerance is kept by the math library and not passed along with s, so both branches set
    // it, ahead of the reading and symmetry steps.
    math::Set_Math_Tolerance(s.epsilon);
    console_formatted("(a,f8.4)", {" => Epsilon for integer/real comparisons set to: ", s.epsilon});
  } else {
    math::Set_Math_Tolerance(0.01f);
    console_formatted("(a,f8.4)", {" => Default value of Epsilon for integer/real comparisons : ", 0.01f});
  }
  // Reflection file.
  {
    const int ios = runtime::Open_Unit(Reflection_Unit, s.input_file, {runtime::File_Status::Old, runtime::File_Action::Read});
    if (ios != runtime::Io_Ok) {
      Stop_Run(runtime::Format_Text("(a,a,a,i5,a)", {" => (2)File: ", s.input_file, " not found! (err:", ios, ")"}));
      return stop(Status_Error);
    }
  }
  // The scale is 1 unless one was given.
  if (!s.scale_given) s.scale = 1.0f;
  // Outputs, under temporary names until the run completes.
  names = {s.output_code + ".out", s.output_code + ".int", s.output_code + ".rej"};
  // This has to precede Open_Outputs, because a commit would replace the input. With output code
  // "job", an input file named "job.int" is refused. In interactive mode the control file name can
  // be empty and is then skipped.
  for (const std::string* out : {&names.out, &names.int_file, &names.rej})
    for (const std::string* in : {&s.input_file, &s.control_file})
      if (!in->empty() && same_file(*out, *in)) {
        Stop_Run(" => Error: the output file " + *out + " is the input file " + *in + ": it would be replaced");
        return stop(Status_Error);
      }
  if (!Open_Outputs(names)) return stop(Status_Error);
  // From here on stop() must also discard the temporary outputs.
  outputs_open = true;
  // Reading.
  const bool read_ok = Read_Reflections(s, t);
  runtime::Close_Unit(Reflection_Unit);
  if (!read_ok) return stop(Status_Error);
  // Count check.
  console_formatted("(a,i6)", {" => Total number of reflections read: ", s.n_refl});
  // At least three reflections are needed; the last line read is shown to help find where the
  // reading stopped.
  if (s.n_refl <= 2) {
    console(" => The number of reflections is TOO LOW! ... there is a problem!");
    console(" => Last read line: " + std::string(runtime::Trim_Right(s.line_buffer)));
    lib::Set_Error(Reduction_Error_State, "too few reflections");
    return stop(Status_Error);
  }
  // Ordering.
  Order_Reflections(s, t, w);
  // Listing header and scale.
  Write_Listing_Header(s);
  // Intensity and sigma take the same factor, so their ratio is unchanged. This must come before
  // Merge_Equivalents, which forms the means from these columns.
  if (s.scale_given)
    for (int i = 1; i <= s.n_refl; ++i) {
      t.inten[i] *= s.scale;
      t.sigma[i] *= s.scale;
    }
  // Settings that change the treatment.
  Write_Treatment_Settings(s);
  if (s.trans_given && s.kvec_given) {
    // The copy is needed because s.kvec is overwritten one component at a time. With a matrix that
    // swaps the first two indices, (0.5, 0, 0) becomes (0, 0.5, 0); reading from s.kvec itself
    // would lose the 0.5 after the first step.
    const Vec3 k = s.kvec;
    for (int i = 0; i < 3; ++i) s.kvec[i] = s.trans[i][0] * k[0] + s.trans[i][1] * k[1] + s.trans[i][2] * k[2];
    put_formatted(Listing_Unit, "(a,3f8.4)", {" => Transformed propagation vector: ", s.kvec[0], s.kvec[1], s.kvec[2]});
  }
  // Space group, cell, twin law, group of k.
  if (!s.control_mode)
    if (Step q = Ask_Space_Group_Symbol(s); q != Step::Go_On) return stop(status_of(q));
  put_line(Listing_Unit, "");
  put_line(Listing_Unit, " => Input Space Group Symbol: " + s.spg_symbol);
  symmetry::Set_SpaceGroup(s.spg_symbol, sym->group);
  // Both the error flag and a multiplicity of 0 or less count as failure, since the later steps
  // work with the group's operators.
  if (symmetry::Symmetry_Error_State.flag || sym->group.Multiplicity <= 0) {
    Stop_Run(" => Error: the space group \"" + s.spg_symbol + "\" cannot be built: " +
             std::string(symmetry::Symmetry_Error_State.message.trimmed()));
    return stop(Status_Error);
  }
  symmetry::Print_SpaceGroup_Info(sym->group, Listing_Unit);
  if (s.cell_given) cell::Print_Cell_Metrics(s.cell, Listing_Unit);
  // Records whether twin_group was really built; if not, Write_Twinned_Int receives a null pointer
  // in place of an unfilled group.
  bool twin_group_given = false;
  if (s.twin_given) {
    Write_Twin_Law(Listing_Unit, *twin, s.cell_given ? &s.cell : nullptr);
    if (twin->twin_spg_given) {
      symmetry::Set_SpaceGroup(twin->twin_spg_symbol, *twin_group);
      if (symmetry::Symmetry_Error_State.flag || twin_group->Multiplicity <= 0) {
        Stop_Run(" => Error: the space group of the twin domains \"" + twin->twin_spg_symbol + "\" cannot be built: " +
                 std::string(symmetry::Symmetry_Error_State.message.trimmed()));
        return stop(Status_Error);
      }
      put_line(Listing_Unit, "");
      put_line(Listing_Unit, "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES");
      put_line(Listing_Unit, "     " + std::string(74, '='));
      symmetry::Print_SpaceGroup_Info(*twin_group, Listing_Unit);
      twin_group_given = true;
    }
  }
  // This question depends on the Centrosymmetry value of the group, so it can be asked only after
  // Set_SpaceGroup has succeeded.
  if (!s.control_mode && sym->group.Centrosymmetry == 1)
    if (Step q = Ask_Friedel_Law(s); q != Step::Go_On) return stop(status_of(q));
  if (s.kvec_given) {
    // Uses the vector after any transformation, together with the group built above. Without a
    // vector kgroup is not set here, and Write_Int_File reads it only when kvec_given is true.
    kvectors::Set_Propagation_Group({s.kvec[0], s.kvec[1], s.kvec[2]}, sym->group, sym->kgroup);
    kvectors::Print_Propagation_Group(sym->kgroup, Listing_Unit);
  }
  // Merging, domains, outputs, statistics.
  Write_Treatment_Heading(s);
  Merge_Equivalents(s, t, *sym, w);
  Domain_Counts counts;
  // Domain averaging needs a propagation vector and the twin treatment needs its absence; a powder
  // list overrides both. A twin run with a vector but no domains therefore ends in Write_Int_File,
  // and counts keeps its zeros.
  if (s.kvec_given && s.domains_given && !s.powder_given) {
    Write_Domain_Averaged_Int(s, t, w, *sym, counts);
  } else if (s.twin_given && !s.kvec_given && !s.powder_given) {
    Write_Twinned_Int(s, t, w, *twin, twin_group_given ? twin_group.get() : nullptr, counts);
  } else {
    Write_Int_File(s, t, w, *sym);
  }
  // Fills the R factors and averages in w that the next call prints, so the two cannot be swapped.
  Merge_Statistics(t, w);
  Write_Run_Statistics(s, w, counts);
  // End of the run.
  outputs_open = false;
  // A failed commit returns directly and not through stop(): Commit_Outputs has already closed all
  // three units, and outputs_open is cleared so that nothing tries to discard them again.
  if (!Commit_Outputs(names)) return Status_Error;
  console(" => Program finished O.K.!, look in output files!");
  console("           Output  file: " + names.out);
  console("           Reflex  file: " + names.int_file);
  console("           Reject  file: " + names.rej);
  console(" ");
  console("  => Press <cr> to finish ....");
  std::string line;
  runtime::Read_Record(Console_Input_Unit, line);  // the end of the input counts as Enter
  return Status_Done;
}

int Data_Reduction_Main() {
  // The run object lives on the heap and is released on return, after its status has been taken.
  auto run = std::make_unique<Reduction_Run>();
  return run->run();
}

}  // namespace qv::reduction
