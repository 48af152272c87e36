/*
 * Keeps all plotted profiles in one common x-space. A new profile is compared with the present
 * space and is accepted, converted on joining, or refused with a message; a conversion of the
 * whole list goes through d-spacing except between Q and s. Both rest on the global plot state,
 * where wave[0] and wave[1] of a profile hold its wavelength or its dtt1 and dtt2. In a conversion
 * the constants come first, then the value check of every profile, then the steps, and last the
 * titles and menu, so that a refusal leaves the points alone. Results come back through failed and
 * message.
 */
#include "plotter/scattering_variables/xspace.h"

#include <array>
#include <vector>

#include "library/messages/message_windows.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/windows.h"
#include "plotter/plot_engine/plot_redraw.h"
#include "plotter/plot_state/plot_limits.h"
#include "plotter/plot_state/shared_flags.h"
#include "plotter/scattering_variables/conversions.h"

namespace qv::scattering_variables {

namespace ps = plot_state;
using Step = Conversion_Step;

namespace {

constexpr char CR = '\r';

// Returns a copy, so the text no longer depends on the buffer the view points into.
std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(s)); }

// Exact, case-sensitive match of the abscissas that are never converted and join only a plot of
// the same name. A name added here also needs a row in Set_Axis_Titles; without one it would be
// accepted while the old titles stay.
bool is_general(std::string_view v) {
  static constexpr std::array<std::string_view, 7> general = {"Lambda", "Energy", "Temperature", "Frequency",
                                                              "Time",   "Distance", "r.l.u."};
  for (const auto g : general)
    if (v == g) return true;
  return false;
}

// Items absent from the present menu are skipped, so titles can be set whatever menu is installed.
void set_check(int command, bool on) {
  if (guikit::menu_has(command)) guikit::set_menu_check(command, on);
}
void set_enabled(int command, bool on) {
  if (guikit::menu_has(command)) guikit::set_menu_enabled(command, on);
}

// M(a, b) of the check: two lines, the profile refused.
void two_lines(std::string& message, std::string_view a, std::string_view b) {
  // Writes the text only. The refusal itself is the failed = true set at the start of
  // Check_New_Profile_XSpace.
  message = std::string(a) + CR + std::string(b);
}

// The grid of wavelengths (dialog 129) or of dtt1/dtt2 (dialog 135) over
// every loaded profile. True after OK, with the values read back; false
// after Cancel (or the main window closed), nothing changed.
bool run_constant_grid(bool tof) {
  const int dialog = tof ? Dialog_Dtt_Grid : Dialog_Wavelength_Grid;
  const int grid = tof ? Grid_Dtt : Grid_Wavelengths;
  // Row k of the grid stands for profile k, both counted from 1, when filling and when reading
  // back.
  const int n = ps::Loaded_Profiles();
  // A dialog that cannot be loaded counts as Cancel.
  if (!guikit::dialog_load(dialog)) return false;
  guikit::grid_set_rows(grid, n);
  for (int k = 1; k <= n; ++k) {
    const auto& p = ps::Profile_Pattern(k);
    guikit::grid_put_text(grid, 1, k, ps::Profile_Info(k).profile_file.trimmed());
    guikit::grid_put_real(grid, 2, k, p.wave[0]);
    // Column 3 gets wave[1] in the wavelength grid as well, because OK reads both columns back
    // whichever grid is shown.
    guikit::grid_put_real(grid, 3, k, p.wave[1]);
  }
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  bool ok = false;
  // The dialog does not block, so this loop takes the messages itself until OK, Cancel or a close
  // request.
  for (;;) {
    const guikit::Message m = guikit::next_message();
    // The main window has to be redrawn while the grid is open, for instance after the dialog was
    // moved across it.
    if (m.kind == guikit::Message_Kind::Expose && m.window == guikit::Main_Window) {
      plot_engine::Refresh_Plot_Window();
      continue;
    }
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    // Buttons of other windows are ignored; only those of this dialog may change or end it.
    if (m.kind != guikit::Message_Kind::Push_Button || m.window != dialog) continue;
    if (m.value1 == Button_Set_All) {
      guikit::dialog_select(dialog);
      double v1 = 0, v2 = 0;
      if (tof) {
        guikit::field_get_real(Field_Set_Dtt1, v1);
        guikit::field_get_real(Field_Set_Dtt2, v2);
      } else {
        guikit::field_get_real(Field_Set_Wavelength, v1);
      }
      // Fills cells only. The profiles keep their constants until OK, which is what lets Cancel
      // undo "Set all".
      for (int k = 1; k <= n; ++k) {
        guikit::grid_put_real(grid, 2, k, v1);
        // The wavelength dialog has no field for a second constant, so its column 3 is left as
        // filled at the start.
        if (tof) guikit::grid_put_real(grid, 3, k, v2);
      }
    } else if (m.value1 == guikit::Button_Ok) {
      guikit::dialog_select(dialog);
      for (int k = 1; k <= n; ++k) {
        auto& p = ps::Profile_Pattern(k);
        // Preset with the stored constants, so a cell read that leaves the variable untouched
        // keeps the old value.
        double v1 = p.wave[0], v2 = p.wave[1];
        guikit::grid_get_real(grid, 2, k, v1);
        guikit::grid_get_real(grid, 3, k, v2);
        // No range test is made at this point; check_all looks at the values again after OK.
        p.wave[0] = static_cast<float>(v1);
        p.wave[1] = static_cast<float>(v2);
      }
      ok = true;
      break;
    } else if (m.value1 == guikit::Button_Cancel) {
      break;
    }
  }
  // Every way out of the loop ends here, so a loaded dialog is unloaded exactly once.
  guikit::dialog_select(dialog);
  guikit::dialog_unload();
  return ok;
}

// Opens the grid only if some profile lacks a positive first constant, then tests all of them
// again, as OK may be pressed without a correction. With no profile loaded nothing is missing and
// failed becomes false.
void check_all(bool tof, bool& failed, std::string& message) {
  const int n = ps::Loaded_Profiles();
  bool missing = false;
  // Written as a negated comparison so that NaN counts as missing along with zero and negative
  // values. The search ends at the first such profile.
  for (int k = 1; k <= n && !missing; ++k) missing = !(ps::Profile_Pattern(k).wave[0] > 0.0f);
  if (!missing) {
    failed = false;
    return;
  }
  if (!run_constant_grid(tof)) {
    failed = true;
    message = "Conversion of xspace cancelled";
    return;
  }
  // The heading is written before the second test, so after a successful correction message still
  // holds it while failed is false. Callers must go by failed.
  message = std::string(tof ? "Invalid values of ddt1/dtt2 found for:" : "Invalid value of wavelength found in:") + CR;
  failed = false;
  for (int k = 1; k <= n; ++k) {
    if (ps::Profile_Pattern(k).wave[0] > 0.0f) continue;
    failed = true;
    // Adds one name per bad profile: with a.dat and b.dat both at 0 the text is the heading, a.dat
    // and b.dat, each followed by CR.
    message = trim(message) + trim(ps::Profile_Info(k).profile_file.view()) + CR;
  }
}

// The value check of every loaded profile for the steps.
bool check_all_values(std::span<const Step> steps, std::string_view target, std::string& message) {
  // Stops at the first profile that is refused, whose message is the one reported. It runs over
  // the whole list before any step is applied; otherwise a refusal at profile 3 would leave
  // profiles 1 and 2 converted.
  for (int k = 1; k <= ps::Loaded_Profiles(); ++k)
    if (!Check_Conversion_Values(ps::Profile_Pattern(k), ps::Profile_Info(k), steps, target, message)) return false;
  return true;
}

// The text for the target q-space has two blanks before the colon, the others one; the tests
// compare it exactly.
void unknown_xspace(std::string& message, bool two_blanks) {
  message = std::string(two_blanks ? "Serapont in unknown xspace  : " : "Serapont in unknown xspace : ") +
            trim(ps::Present_XSpace.view());
}

// Dialog 124 (wavelength) or 134 (dtt1, dtt2) for a new profile whose
// constant is missing. False after Cancel; the values typed are kept.
bool ask_constant(ps::Diffraction_Pattern_Type& p, std::string_view file, bool tof) {
  const int dialog = tof ? Dialog_Set_Dtt : Dialog_Set_Lambda;
  if (!guikit::dialog_load(dialog)) return false;
  guikit::field_put_text(Field_File_Name, runtime::Trim_Right(file));
  if (tof) {
    guikit::field_put_real(Field_Dtt1, p.wave[0]);
    guikit::field_put_real(Field_Dtt2, p.wave[1]);
  } else {
    guikit::field_put_real(Field_Lambda, p.wave[0]);
  }
  // Modal, so the next line runs once the dialog has been left. The fields are then read before
  // the unload, whichever button was pressed.
  guikit::dialog_show(guikit::Dialog_Mode::Modal);
  double v1 = p.wave[0], v2 = p.wave[1];
  if (tof) {
    guikit::field_get_real(Field_Dtt1, v1);
    guikit::field_get_real(Field_Dtt2, v2);
    // Written for TOF only; a 2theta profile keeps its wave[1].
    p.wave[1] = static_cast<float>(v2);
  } else {
    guikit::field_get_real(Field_Lambda, v1);
  }
  p.wave[0] = static_cast<float>(v1);
  // Anything but Cancel counts as OK. Whether the value is usable is left to the caller, which
  // repeats its check.
  const bool ok = guikit::dialog_exit_button() != guikit::Button_Cancel;
  guikit::dialog_unload();
  return ok;
}

void check_constant(const ps::Diffraction_Pattern_Type& p, std::string_view file, bool& failed, std::string& message,
                    std::string_view label) {
  // Only wave[0] is tested; dtt2 may be zero or negative. On success message is not touched, and
  // NaN fails like zero.
  if (p.wave[0] > 0.0f) {
    failed = false;
    return;
  }
  // For a TOF profile with dtt1 0 from bank1.dat the text is "vtt1 <= 0 - Value incorrect for
  // bank1.dat", CR, "Operation cancelled."
  failed = true;
  message = std::string(label) + trim(file) + CR + "Operation cancelled.";
}

// A 2theta or TOF profile joining the present d, Q or s plot.
void join_derived_space(ps::Diffraction_Pattern_Type& p, ps::Profile_Info_Type& info, std::string_view present,
                        bool tof, bool& failed, std::string& message) {
  const std::string file = trim(info.profile_file.view());
  // The same check runs before and after the dialog, so one lambda picks the constant that fits
  // the origin of the profile.
  const auto check = [&] { tof ? Check_Dtt1(p, file, failed, message) : Check_Lambda(p, file, failed, message); };
  check();
  if (failed) {
    // The user is asked once. Cancel gives a message of its own, while OK with a bad value ends
    // with that of the second check.
    if (!ask_constant(p, file, tof)) {
      failed = true;
      message = "Load profile cancelled";
      return;
    }
    check();
    if (failed) return;
  }
  // The first step always leads to d, and a second follows for Q or s. A TOF profile joining
  // q-space gets TOF_To_D then D_To_Q; one joining d-space gets the first alone.
  std::vector<Step> steps{tof ? Step::TOF_To_D : Step::TwoTheta_To_D};
  if (present == "q-space") steps.push_back(Step::D_To_Q);
  if (present == "s-space") steps.push_back(Step::D_To_S);
  // Tested before any step, so a refused profile still has its points of origin.
  if (!Check_Conversion_Values(p, info, steps, present, message)) {
    failed = true;
    return;
  }
  // Titles and menu stay as they are, since the profile moves to the present space and not the
  // other way round.
  for (const Step s : steps) Apply_Step(s, p, info);
  failed = false;
}

}  // namespace

void Set_Axis_Titles(std::string_view variable, std::optional<std::string_view> kind,
                     std::optional<std::string_view> x_legend, std::optional<std::string_view> y_legend) {
  // Stored before the table is searched, so a text without a row becomes the present space too.
  // The other functions here only read this variable.
  ps::Present_XSpace = runtime::Trim_Right(variable);
  // Ticks and enabled items are all cleared first, and the matching row then switches on its own.
  // Without this, going from TOF to d-space would leave TOF ticked and its Change item enabled.
  set_check(Cmd_2theta, false);
  set_check(Cmd_TOF, false);
  for (const int c : {Cmd_D_Space, Cmd_Q_Space, Cmd_S_Space}) {
    set_enabled(c, false);
    set_check(c, false);
  }
  set_enabled(Cmd_Change_Wavelength, false);
  set_enabled(Cmd_Change_Dtt, false);

  struct Row {
    std::string_view variable;
    int ticked;                 // 0: none
    int change;                 // the Change item enabled, 0: none
    bool derived;               // d-space, Q-space and s-space enabled
    std::string x_title;
    std::string y_title;
    bool y_legend;              // a given Y legend replaces the default
  };
  // Strings of a single character, because adding the bare char to a literal would be pointer
  // arithmetic and not text.
  const std::string micro(1, Micro_Sign), angstrom(1, Angstrom_Sign);
  const std::string intensity = "Intensity (arb. units)";
  // The first five rows are the spaces that can be converted. The remaining ones have no menu item
  // and, except mono, accept a Y legend. For Distance only the presence of kind matters, not its
  // text.
  const Row rows[] = {
      {"2theta", Cmd_2theta, Cmd_Change_Wavelength, true, "2theta (deg)", intensity, false},
      {"TOF", Cmd_TOF, Cmd_Change_Dtt, true, "TOF (" + micro + "sec)", intensity, false},
      {"d-space", Cmd_D_Space, 0, true, "d-spacing (" + angstrom + ")", intensity, false},
      {"q-space", Cmd_Q_Space, 0, true, "Q (" + angstrom + "-1)", intensity, false},
      {"s-space", Cmd_S_Space, 0, true, "s (" + angstrom + "-1)", intensity, false},
      {"mono", 0, 0, false, "sin(theta)/lambda", "Fcalc. - Fobs.", false},
      {"Lambda", 0, 0, false, "Lambda", "F(Lambda)", true},
      {"Energy", 0, 0, false, "Energy", "F(Energy).", true},
      {"Frequency", 0, 0, false, "Frequency", "F(Frequency)", true},
      {"Temperature", 0, 0, false, "Temperature", "F(Temperature)", true},
      {"Time", 0, 0, false, "Time", "F(time)", true},
      {"r.l.u.", 0, 0, false, "r.l.u.", intensity, true},
      {"Distance", 0, 0, false, "Distance(R) (Angstroms)", kind ? "G(R) x 1000" : "G(R)", true},
  };
  const std::string_view present = ps::Present_XSpace.trimmed();
  for (const Row& r : rows) {
    if (present != r.variable) continue;
    // An X legend replaces the title of any row, but a Y legend only where the row allows it: TOF
    // keeps the intensity title whatever is passed. An empty legend that is passed gives an empty
    // title.
    ps::X_Axis_Title = x_legend ? runtime::Trim_Right(*x_legend) : std::string_view(r.x_title);
    ps::Y_Axis_Title = (r.y_legend && y_legend) ? runtime::Trim_Right(*y_legend) : std::string_view(r.y_title);
    if (r.ticked) set_check(r.ticked, true);
    if (r.change) set_enabled(r.change, true);
    // The present space is among the enabled ones, so in d-space its own item is both ticked and
    // enabled.
    if (r.derived)
      for (const int c : {Cmd_D_Space, Cmd_Q_Space, Cmd_S_Space}) set_enabled(c, true);
    return;
  }
}

void Check_Lambda(const ps::Diffraction_Pattern_Type& p, std::string_view file, bool& failed, std::string& message) {
  check_constant(p, file, failed, message, "lambda<=0 - Value incorrect for ");
}

// dtt1 is held in wave[0], the same entry as the wavelength, so only the label differs from
// Check_Lambda.
void Check_Dtt1(const ps::Diffraction_Pattern_Type& p, std::string_view file, bool& failed, std::string& message) {
  check_constant(p, file, failed, message, "vtt1 <= 0 - Value incorrect for ");
}

// Chooses first by the present space, then by the variable of the profile. Only an empty plot
// takes its space from the profile, and only the derived spaces convert the points; all other
// pairs are accepted unchanged or refused.
void Check_New_Profile_XSpace(ps::Diffraction_Pattern_Type& p, ps::Profile_Info_Type& info, bool& failed,
                              std::string& message) {
  // Refusal is the default: a branch that only writes a message refuses, and accepted() or
  // join_derived_space must clear the flag.
  failed = true;
  const std::string n = trim(p.scat_var.view());
  const std::string present = trim(ps::Present_XSpace.view());
  const auto accepted = [&] {
    failed = false;
    message = "noerror";
  };
  const auto unrecognised = [&] { message = "Unknown scattering variable: " + n; };

  if (present == "----") {
    // Derived spaces are not accepted as the variable of a file: "d-space" ends as unknown even on
    // an empty plot.
    if (n == "2theta" || n == "TOF" || n == "mono") {
      Set_Axis_Titles(n);
      accepted();
    } else if (is_general(n)) {
      // A Y legend is used only together with an X legend. With "Counts" alone, Temperature gets
      // the default titles "Temperature" and "F(Temperature)".
      const bool x = p.x_legend.trimmed_length() > 0, y = p.y_legend.trimmed_length() > 0;
      if (x && y) {
        Set_Axis_Titles(n, std::nullopt, p.x_legend.view(), p.y_legend.view());
      } else if (x) {
        Set_Axis_Titles(n, std::nullopt, p.x_legend.view());
      } else {
        Set_Axis_Titles(n);
      }
      accepted();
    } else {
      unrecognised();
    }
  } else if (present == "2theta") {
    // The same variable needs no new titles, so those of the first profile stay.
    if (n == "2theta") accepted();
    else if (n == "TOF")
      two_lines(message, "Present space: 2theta, file in TOF,", "It is not possible to merge different scattering variables ");
    else if (n == "mono")
      two_lines(message, "Present Space: 2theta, file type Integrated Intensity,", "conversion of xspace is not permitted");
    else if (is_general(n))
      two_lines(message, "Present Space: 2theta, file type: General Abcisa,", "It is not possible to merge different x-spaces");
    else unrecognised();
  } else if (present == "TOF") {
    if (n == "2theta")
      two_lines(message, "Present space: TOF, file in 2theta,", "It is not possible to merge different scattering variables");
    else if (n == "TOF") accepted();
    else if (n == "mono")
      two_lines(message, "Present space: TOF, file type Integrated Intensity,", "conversion of xspace is not permitted");
    else if (is_general(n))
      two_lines(message, "Present Space: TOF, file type: General Abcisa,", "It is not possible to merge different x-spaces");
    else unrecognised();
  } else if (present == "mono") {
    // Nothing can join this space, not even a second profile of the same type.
    if (n == "2theta")
      two_lines(message, "Present space: Integrated Intensity, file in 2theta,", "conversion of xspace is not permitted");
    else if (n == "TOF")
      two_lines(message, "Present space: Integrated Intensity, file in TOF,", "conversion of xspace is not permitted");
    else if (n == "mono")
      two_lines(message, "Present space: Integrated Intensity, file type Integrated Intensity,",
                "only one profile of type Integrated Intensity can be plotted at same time");
    else if (is_general(n))
      two_lines(message, "Present Space: Integrated Intensity, file type: General Abcisa,",
                "It is not possible to merge different x-spaces");
    else unrecognised();
  } else if (present == "d-space" || present == "q-space" || present == "s-space") {
    if (n == "2theta" || n == "TOF") {
      // The only branch that may open a dialog or change p. It sets failed itself and leaves
      // message alone on success.
      join_derived_space(p, info, present, n == "TOF", failed, message);
    } else if (n == "mono") {
      if (present == "d-space")
        two_lines(message, "Present space: d-spacing, file type Integrated Intensity,",
                  "only a single Integrated Intensity type is allowed at the same time");
      else if (present == "q-space")
        two_lines(message, "Present Space: q-space, file type Integrated Intensity ,",
                  "only one profile of type Integrated Intensity is allowed at same time");
      else
        two_lines(message, "Present Space: s-space, file type Integrated Intensity,",
                  "only one Integrated Intensity pattern is allowed at the same time");
    } else if (is_general(n)) {
      const std::string a = present == "d-space"   ? "Present Space: d-spacing, file type: General Abcisa,"
                            : present == "q-space" ? "Present Space: q-space, file type: General Abcisa,"
                                                   : "Present Space: s-space, file type: General Abcisa,";
      two_lines(message, a, "It is not possible to merge different x-spaces");
    } else {
      unrecognised();
    }
  } else if (is_general(present)) {
    const std::string second = "It is not possible to merge different x-spaces";
    // The test for the same name has to stand before the one for any general abscissa, which would
    // otherwise refuse Energy joining Energy.
    if (n == "2theta") two_lines(message, "Present space: " + present + ", file in 2Theta,", second);
    else if (n == "TOF") two_lines(message, "Present space: " + present + ", file in TOF,", second);
    else if (n == "mono") two_lines(message, "Present Space: " + present + ", file type Integrated Intensity ", second);
    else if (n == present) accepted();
    else if (is_general(n)) two_lines(message, "Present Space: " + present + ", file type General Abcisa ", second);
    else unrecognised();
  } else {
    // Reached for a present space outside all the lists, such as a text Set_Axis_Titles stored
    // without a matching row. Every profile is then refused.
    message = "Serapont in unknown X-space ";
  }
}

void Check_All_Wavelengths(bool& failed, std::string& message) { check_all(false, failed, message); }
void Check_All_Dtt1(bool& failed, std::string& message) { check_all(true, failed, message); }

// Works in two parts: first the pair of spaces is turned into a list of steps or refused, then the
// checks and steps run over all profiles. Nothing is changed in the first part, so its early
// returns need no undoing.
void Convert_XSpace(std::string_view target_text, bool& failed, std::string& message) {
  failed = true;
  const std::string target = trim(target_text);
  const std::string present = trim(ps::Present_XSpace.view());
  // Comes before any test of the names, so an unknown space asked to become itself also gets this
  // message.
  if (target == present) {
    message = "Same xspace...";
    return;
  }
  const std::string mixed = std::string("Profiles with diferent scat_var were loaded.") + CR +
                            "Unable to converter xspace to scar_var of origin.";
  // The steps of every profile, and the constant check before them
  // (0 none, 1 wavelengths, 2 dtt1).
  std::vector<Step> steps;
  int constants = 0;
  if (target == "2theta" || target == "TOF") {
    const bool tof = target == "TOF";
    // Profiles of both origins have no common variable to go back to. This is tested before the
    // present space, so its message wins over the others for these two targets.
    if (ps::Plot_Limits.xspace_mixed) {
      message = mixed;
      return;
    }
    if (present == "TOF" && !tof) { message = "Fault in Serapont: Impossible to convert TOF -> 2theta"; return; }
    if (present == "2theta" && tof) { message = "Fault in Serapont: Impossible to convert 2theta -> TOF"; return; }
    if (present == "mono") { message = "Conversion not possible"; return; }
    // From Q or s the way back goes through d: s-space to 2theta gives S_To_D, then D_To_TwoTheta.
    if (present == "q-space") steps.push_back(Step::Q_To_D);
    else if (present == "s-space") steps.push_back(Step::S_To_D);
    else if (present != "d-space") { unknown_xspace(message, false); return; }
    steps.push_back(tof ? Step::D_To_TOF : Step::D_To_TwoTheta);
  } else if (target == "d-space" || target == "q-space" || target == "s-space") {
    // Adds the step after d. For the target d-space it adds nothing, as the profile has already
    // arrived.
    const auto from_d = [&] {
      if (target == "q-space") steps.push_back(Step::D_To_Q);
      if (target == "s-space") steps.push_back(Step::D_To_S);
    };
    // Leaving 2theta or TOF needs the constant of every profile, hence the mark for the check
    // further down. The derived spaces among themselves need none.
    if (present == "2theta") {
      constants = 1;
      steps.push_back(Step::TwoTheta_To_D);
      from_d();
    } else if (present == "TOF") {
      constants = 2;
      steps.push_back(Step::TOF_To_D);
      from_d();
    } else if (present == "d-space") {
      from_d();
    } else if (present == "q-space") {
      // Two outcomes are enough, because the target q-space has already returned as the same
      // space. Q and s are exchanged directly, without d.
      steps.push_back(target == "d-space" ? Step::Q_To_D : Step::Q_To_S);
    } else if (present == "s-space") {
      steps.push_back(target == "d-space" ? Step::S_To_D : Step::S_To_Q);
    } else if (present == "mono") {
      message = target == "s-space" ? "Conversion not posible" : "Conversion not possible";
      return;
    } else {
      unknown_xspace(message, target == "q-space");
      return;
    }
  } else {
    message = "Unknown Xspace target";
    return;
  }
  if (constants == 1) Check_All_Wavelengths(failed, message);
  if (constants == 2) Check_All_Dtt1(failed, message);
  // failed is still true from the start when no constants were checked, so it counts only if one
  // of the two checks ran.
  if (constants != 0 && failed) return;
  // Set back to true because a passed constant check cleared it, and a refusal by the value check
  // must be reported as a failure.
  failed = true;
  if (!check_all_values(steps, target, message)) return;
  // Each profile finishes its steps before the next begins.
  for (int k = 1; k <= ps::Loaded_Profiles(); ++k)
    for (const Step s : steps) Apply_Step(s, ps::Profile_Pattern(k), ps::Profile_Info(k));
  // Done only after all points are converted, so titles and menu never announce a space the points
  // have not reached. No legends are passed, so the default titles replace any given earlier.
  Set_Axis_Titles(target);
  failed = false;
}

// Changes the stored constants only; points and titles are not computed again. A missing dialog or
// a close request is reported like Cancel.
void Change_Wavelength(bool& failed) { failed = !run_constant_grid(false); }
void Change_Dtt1_Dtt2(bool& failed) { failed = !run_constant_grid(true); }

}  // namespace qv::scattering_variables
