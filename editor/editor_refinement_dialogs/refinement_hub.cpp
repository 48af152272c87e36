/*
 * Runs a modeless dialog with its own message loop over the job's refinement controls and one tab
 * page per pattern and per phase. At opening the pages are filled from the model; their buttons
 * lead through pattern_button and phase_button to other dialogs, and the window id of a message
 * tells which page it came from. Job and pattern items typed here reach the model only on OK. The
 * kit works on the selected dialog, so code that selects a page must select the main dialog again
 * before it returns.
 */
#include "editor/editor_refinement_dialogs/refinement_hub.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "editor/editor_atom_dialogs/editor_atom_dialogs.h"
#include "editor/editor_code_cells/code_cells.h"
#include "editor/editor_model/job_tables.h"
#include "editor/editor_model/pattern_tables.h"
#include "editor/editor_model/phase_pattern_tables.h"
#include "editor/editor_model/phase_tables.h"
#include "editor/editor_refinement_dialogs/dialog_cells.h"
#include "editor/editor_refinement_dialogs/pattern_dialogs.h"
#include "editor/editor_refinement_dialogs/phase_dialogs.h"
#include "editor/editor_settings/help_pages.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"

namespace qv::editor_refinement_dialogs {

namespace em = editor_model;
namespace gk = guikit;
namespace ad = editor_atom_dialogs;
using namespace detail;

namespace {

constexpr int Dialog = 104;
constexpr int Pattern_Tabs = 1051, Phase_Tabs = 1093;
// The position in the array is the pattern or phase number less one, and the ids don't rise in
// order: pattern 3 is page 151, and phase 1 is page 263 while phase 2 is 262.
constexpr std::array<int, 7> Pattern_Pages{124, 125, 151, 272, 273, 274, 275};
constexpr std::array<int, 8> Phase_Pages{263, 262, 264, 290, 298, 306, 314, 322};
constexpr int Max_Phase_Pages = 8;
// Job items.
constexpr int Cycles = 1045, Eps = 1049, R_at = 1052, R_an = 1054, R_pr = 1053, R_gl = 1055;
// A radio group is named by its first control and read as a position counted from 1, so position 1
// (1212) stands for Ias 0 and position 2 (1213) for Ias 1.
constexpr int Others = 1041, Bragg_Excluded = 1059, Ias_First = 1212, Ias_Each = 1213;
// Pattern pages.
constexpr int Iwg_Radio = 1209, Reduction = 1094, Background = 1125, Instrumental = 1127, Microabsorption = 1126;
// Phase pages.
constexpr int Atoms = 1034, Vectors = 1273, Profile = 1271, Micro_Structure = 1346, Hkl_Shifts = 1383,
              Further = 1396, First_Pattern_Radio = 1190;

// Stays empty until the program installs its routines. An empty entry is allowed: open_profile
// tests it before the call.
Profile_Dialogs Installed;

// The loops and range checks below use these clamped counts instead of the model's raw ones, so a
// negative count reads as none.
int npatt() { return std::clamp(em::Run_Dimensions.NPATT, 0, em::Max_Patterns); }
int nph() { return std::clamp(em::Job_Controls.Nph, 0, em::Max_Phases); }

// Returns 0 for a window that is no pattern page, which the message loop uses as its test of
// origin: 151 gives 3, while the main dialog 104 gives 0.
int pattern_of_page(int page) {
  for (int p = 1; p <= 7; ++p)
    if (Pattern_Pages[static_cast<std::size_t>(p - 1)] == page) return p;
  return 0;
}
int phase_of_page(int page) {
  for (int n = 1; n <= Max_Phase_Pages; ++n)
    if (Phase_Pages[static_cast<std::size_t>(n - 1)] == page) return n;
  return 0;
}
// No range check here: callers must pass 1 to 7 for a pattern and 1 to 8 for a phase, since 0
// would index outside the array.
int pattern_page(int p) { return Pattern_Pages[static_cast<std::size_t>(p - 1)]; }
int phase_page(int n) { return Phase_Pages[static_cast<std::size_t>(n - 1)]; }

bool contributes(int n, int p) { return em::Phase_Pattern_Tables.Contribution(n, p) != 0; }

// The name is the text the user sees when the routine is missing, so it has to match the entry of
// Profile_Dialogs.
void open_profile(const std::function<void(int, int)>& routine, const char* name, int phase, int pattern) {
  if (routine) routine(phase, pattern);
  else messages::Show_Not_Built(name);
}

// Only the magnitude of Jbt chooses the dialog, so -4 and 4 open the same one. Codes without a
// case, such as 3, open nothing.
void open_atoms(int phase) {
  switch (std::abs(em::Phase_Tables.Jbt(phase))) {
    case 0:
    case 2: ad::Edit_Atoms_Nuclear(phase); break;
    case 1: ad::Edit_Atoms_Magnetic(phase); break;
    case 4: ad::Edit_Atoms_Rigid_Blocks(phase); break;
    case 5: ad::Edit_Atoms_Coefficients(phase); break;
    case 6: ad::Edit_Atoms_Symmetry_Modes(phase); break;
    case 10: ad::Edit_Atoms_Moments_Spherical(phase); break;
    case 15: ad::Edit_Atoms_Moments_Cartesian(phase); break;
    default: break;
  }
}

// A button of a pattern page.
void pattern_button(int button, int p) {
  if (p < 1 || p > npatt()) return;
  if (button == Background) {
    // The sign matters here: 8 and -5 open the points dialog, while -4, 0 and 1 open the
    // definition. -2 falls in neither group, in step with the page fill, which disables the button
    // for it.
    const int nba = Signed_Nba(p);
    if (nba >= 2 || nba <= -5) Edit_Background_Points(p);
    else if (nba == -4 || nba == -3 || nba == -1 || nba == 0 || nba == 1) Edit_Background_Definition(p);
  } else if (button == Instrumental) {
    Edit_Instrument_Params(p);
  } else if (button == Microabsorption) {
    Edit_Microabsorption(p);
  }
}

// A button of a phase page; the pattern is that of the radio selected now.
void phase_button(int button, int n) {
  if (n < 1 || n > nph()) return;
  if (button == Atoms) {
    open_atoms(n);
    return;
  }
  // Atoms and vectors belong to the phase alone, so both return before a pattern is looked for and
  // work even when no pattern has a contribution from this phase.
  if (button == Vectors) {
    Edit_Propagation_Vectors(n);
    return;
  }
  // The radios live on the page, so the page is selected for the read and the main dialog again
  // afterwards. The position counts from 1 and equals the pattern number; if it stays 0, the range
  // check below ends the call.
  gk::dialog_select(phase_page(n));
  int position = 0;
  gk::field_get_radio(First_Pattern_Radio, position);
  gk::clear_error();
  gk::dialog_select(Dialog);
  const int p = position;
  if (p < 1 || p > npatt()) return;
  if (button == Profile) {
    // The Irf of the pattern chosen now decides, whatever its sign: -4 leads to the integrated
    // intensities just as 4 does.
    if (std::abs(em::Phase_Pattern_Tables.Irf(n, p)) == 4)
      open_profile(Installed.Edit_Integrated_Intensities, "Edit_Integrated_Intensities", n, p);
    else
      open_profile(Installed.Edit_Profile_Params, "Edit_Profile_Params", n, p);
  } else if (button == Micro_Structure) {
    open_profile(Installed.Edit_Size_Strain, "Edit_Size_Strain", n, p);
  } else if (button == Hkl_Shifts) {
    open_profile(Installed.Edit_Hkl_Shifts, "Edit_Hkl_Shifts", n, p);
  } else if (button == Further) {
    Edit_Further_Params(n, p);
  }
}


}  // namespace

// Replaces the whole table, so an empty Profile_Dialogs takes all four routines out again.
void Install_Profile_Dialogs(Profile_Dialogs dialogs) { Installed = std::move(dialogs); }

void Put_Refinement_Pattern_Page(int p) {
  auto& pt = em::Pattern_Tables;
  // Without patterns the first page still exists, so its controls are disabled, the three
  // weighting radios 1209 to 1211 included.
  if (npatt() == 0) {
    gk::dialog_select(pattern_page(1));
    for (int f : {Background, Instrumental, Microabsorption, Reduction, 1209, 1210, 1211}) Enable(f, false);
    gk::dialog_select(Dialog);
    return;
  }
  if (p < 1 || p > npatt()) return;
  // The tab control belongs to the main dialog and the fields to the page, hence the two
  // selections in this order.
  gk::dialog_select(Dialog);
  gk::tab_select(Pattern_Tabs, pattern_page(p));
  gk::dialog_select(pattern_page(p));
  gk::field_set_range(Reduction, 0, 1000);
  gk::field_put_int(Reduction, std::clamp(pt.Ste(p), 0, 1000));
  // The radios follow each other by id, so Iwg 2 selects 1211. A value outside 0 to 2 selects
  // none.
  if (pt.Iwg(p) >= 0 && pt.Iwg(p) <= 2) gk::field_put_radio(Iwg_Radio + pt.Iwg(p));
  if (Signed_Nba(p) == -2) Enable(Background, false);
  if (em::Job_Controls.Cry != 0)
    for (int f : {Background, Instrumental, Microabsorption}) Enable(f, false);
  // Microabsorption stays available only for Job 0 or 2 with Ilo 0.
  if ((pt.Job(p) != 0 && pt.Job(p) != 2) || pt.Ilo(p) != 0) Enable(Microabsorption, false);
  gk::clear_error();
  gk::dialog_select(Dialog);
}

void Put_Refinement_Phase_Page(int n) {
  if (nph() == 0) {
    gk::dialog_select(phase_page(1));
    for (int f : {Atoms, Vectors, Profile, Micro_Structure, Hkl_Shifts, Further}) Enable(f, false);
    for (int r = 0; r < 7; ++r) Enable(First_Pattern_Radio + r, false);
    gk::dialog_select(Dialog);
    return;
  }
  if (n < 1 || n > std::min(nph(), Max_Phase_Pages)) return;
  gk::dialog_select(Dialog);
  gk::tab_select(Phase_Tabs, phase_page(n));
  gk::dialog_select(phase_page(n));
  // Radio ids run from 1190 for pattern 1, so pattern 2 is 1191. Patterns that don't exist or get
  // no contribution from this phase can't be chosen.
  for (int p = 1; p <= 7; ++p)
    if (p > npatt() || !contributes(n, p)) Enable(First_Pattern_Radio + p - 1, false);
  // The loop ends at the first contributing pattern; 0 afterwards means there is none.
  int first = 0;
  for (int p = 1; p <= npatt() && first == 0; ++p)
    if (contributes(n, p)) first = p;
  if (first != 0) {
    gk::field_put_radio(First_Pattern_Radio + first - 1);
    if (std::abs(em::Phase_Pattern_Tables.Irf(n, first)) == 4) {
      gk::field_put_text(Profile, "Intensities");
      Enable(Micro_Structure, false);
    }
  } else {
    // These four need a pattern. Atoms and Vectors need only the phase and are left alone.
    for (int f : {Profile, Micro_Structure, Hkl_Shifts, Further}) Enable(f, false);
  }
  const int jbt = std::abs(em::Phase_Tables.Jbt(n));
  if (jbt == 2 || jbt == 3) Enable(Atoms, false);
  gk::clear_error();
  gk::dialog_select(Dialog);
}

void Edit_Refinement() {
  auto& j = em::Job_Controls;
  auto& pt = em::Pattern_Tables;
  if (!gk::dialog_load(Dialog)) return;
  // With one pattern and one phase the contribution is set as the dialog opens, before any button
  // is pressed, so Cancel doesn't take it back.
  if (npatt() == 1 && nph() == 1) {
    em::Phase_Pattern_Tables.Contribution(1, 1) = 1;
    editor_code_cells::Note_Codewords_Changed();
  }
  for (int p = npatt() + 1; p <= 7; ++p) gk::tab_set_enabled(Pattern_Tabs, pattern_page(p), false);
  for (int n = nph() + 1; n <= Max_Phase_Pages; ++n) gk::tab_set_enabled(Phase_Tabs, phase_page(n), false);
  gk::field_put_int(Cycles, std::clamp(j.NCY, 0, 100000));
  gk::field_put_real(Eps, j.Eps);
  gk::field_put_real(R_at, j.R_at);
  gk::field_put_real(R_an, j.R_an);
  gk::field_put_real(R_pr, j.R_pr);
  gk::field_put_real(R_gl, j.R_gl);
  // List entries count from 1, so Dum 1 shows entry 2. Dum 3 has no entry: it is the check box,
  // which disables the list.
  if (j.Dum >= 0 && j.Dum <= 2) {
    gk::field_put_option(Others, j.Dum + 1);
  } else if (j.Dum == 3) {
    Enable(Others, false);
    gk::field_put_check(Bragg_Excluded, true);
  }
  if (j.Ias == 0) gk::field_put_radio(Ias_First);
  if (j.Ias == 1) gk::field_put_radio(Ias_Each);
  // A Dum outside its codes is kept at OK unless the user sets the list or
  // the check box; an Ias outside them unless a radio is chosen.
  bool dum_set = false;
  // Each fill brings its page to the front, so counting down leaves pattern 1 showing. All pages
  // must be filled here because OK reads every one, visited or not.
  for (int p = npatt(); p >= 1; --p) Put_Refinement_Pattern_Page(p);
  if (npatt() == 0) Put_Refinement_Pattern_Page(0);
  Put_Refinement_Phase_Page(nph() == 0 ? 0 : 1);
  gk::dialog_select(Dialog);
  gk::dialog_show(gk::Dialog_Mode::Modeless);
  gk::enable_messages(gk::Message_Kind::Field_Changed, true);
  gk::enable_messages(gk::Message_Kind::Tab_Changed, true);
  int current_pattern = npatt() >= 1 ? 1 : 0;
  for (;;) {
    const gk::Message m = Next_Message(Dialog);
    if (m.kind == gk::Message_Kind::Close_Request) break;
    // Coming to a page fills it from the model again, so entries typed there earlier and not yet
    // stored by OK are dropped.
    if (m.kind == gk::Message_Kind::Tab_Changed && m.window == Dialog) {
      if (m.value1 == Pattern_Tabs && pattern_of_page(m.value2) != 0) {
        current_pattern = pattern_of_page(m.value2);
        Put_Refinement_Pattern_Page(current_pattern);
      } else if (m.value1 == Phase_Tabs && phase_of_page(m.value2) != 0) {
        Put_Refinement_Phase_Page(phase_of_page(m.value2));
      }
      continue;
    }
    if (m.kind == gk::Message_Kind::Field_Changed) {
      // Only a message that names the same control twice counts as setting Dum; one that names two
      // different fields doesn't.
      if (m.window == Dialog && m.value1 == m.value2 && (m.value1 == Others || m.value1 == Bragg_Excluded))
        dum_set = true;
      if (m.window == Dialog && (m.value1 == Bragg_Excluded || m.value2 == Bragg_Excluded)) {
        bool ticked = false;
        gk::field_get_check(Bragg_Excluded, ticked);
        gk::clear_error();
        Enable(Others, !ticked);
      }
      continue;
    }
    if (m.kind != gk::Message_Kind::Push_Button) continue;
    // A dialog opened from a page switches the notifications off as it
    // closes: this dialog wants them on again.
    const auto back_here = [] {
      gk::dialog_select(Dialog);
      gk::enable_messages(gk::Message_Kind::Field_Changed, true);
      gk::enable_messages(gk::Message_Kind::Tab_Changed, true);
    };
    // Buttons on a page arrive with the page's id as their window, so pages are sorted out before
    // the main dialog's own buttons.
    if (const int p = pattern_of_page(m.window); p != 0) {
      pattern_button(m.value1, p);
      back_here();
      continue;
    }
    if (const int n = phase_of_page(m.window); n != 0) {
      phase_button(m.value1, n);
      back_here();
      continue;
    }
    if (m.window != Dialog) continue;
    if (m.value1 == 9) {
      editor_settings::Show_Help_Page("dialog_refinement.htm");
    } else if (m.value1 == gk::Button_Cancel) {
      break;
    } else if (m.value1 == gk::Button_Ok) {
      int ncy = j.NCY;
      gk::field_get_int(Cycles, ncy);
      gk::clear_error();
      j.NCY = std::clamp(ncy, 0, 100000);
      // An item changes only when the read succeeds and leaves no error. The error is cleared
      // before each read so that an earlier failure can't reject a good value.
      for (auto [field, item] : {std::pair{Eps, &j.Eps}, std::pair{R_at, &j.R_at}, std::pair{R_an, &j.R_an},
                                 std::pair{R_pr, &j.R_pr}, std::pair{R_gl, &j.R_gl}}) {
        double v = 0;
        gk::clear_error();
        if (gk::field_get_real(field, v) && gk::error_code() == gk::Error_None) *item = static_cast<float>(v);
        gk::clear_error();
      }
      int ias = 0;
      gk::field_get_radio(Ias_First, ias);
      // Position 0 means no radio is chosen, and the old Ias stays, even one such as 5.
      if (ias >= 1) j.Ias = ias - 1;
      int others = 0;
      bool bragg = false;
      gk::field_get_option(Others, others);
      gk::field_get_check(Bragg_Excluded, bragg);
      gk::clear_error();
      // The check box wins over the list. Entry 3 without the box gives Dum 2; a Dum of 7 that
      // nobody touched passes by unchanged.
      if ((j.Dum >= 0 && j.Dum <= 3) || dum_set) {
        if (bragg) j.Dum = 3;
        else if (others >= 1) j.Dum = others - 1;
      }
      for (int p = 1; p <= npatt(); ++p) {
        // Pattern pages share their field ids, so the selected page alone decides which pattern's
        // value is read.
        gk::dialog_select(pattern_page(p));
        int ste = pt.Ste(p);
        if (gk::field_get_int(Reduction, ste)) pt.Ste(p) = std::clamp(ste, 0, 1000);
        int iwg = 0;
        gk::field_get_radio(Iwg_Radio, iwg);
        if (iwg >= 1) pt.Iwg(p) = iwg - 1;
        gk::clear_error();
      }
      gk::dialog_select(Dialog);
      break;
    }
  }
  // OK, Cancel and a close request all end here. Only OK has written to the model, and nothing
  // restores what a dialog opened from a page stored by itself.
  gk::enable_messages(gk::Message_Kind::Field_Changed, false);
  gk::enable_messages(gk::Message_Kind::Tab_Changed, false);
  gk::dialog_unload();
}

}  // namespace qv::editor_refinement_dialogs
