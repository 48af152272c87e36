/*
 * Runs the panel from which numors are found, loaded and stepped through. Field changes enter
 * through Handle_Numor_Fields and button presses through Handle_Numor_Dialog; both work on the
 * shared Detector2D_State, which Redraw_2D_Views turns into pictures. An instrument choice sets
 * the pixel size, a directory scan supplies file names with their numbers, and a Read turns the
 * entries of the chosen range into the records of SXTAL_Numors. Numor_Index and Frame_Current
 * count from 1 and select what is shown. The order matters: the pixel size must be set before a
 * Read, and the reciprocal-space grid is built only after a Read that succeeded.
 */
#include "plotter/detector_images/numor_panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "library/instruments/data_directories.h"
#include "library/instruments/detector_geometry.h"
#include "library/instruments/instrument_definition.h"
#include "library/instruments/numor_files.h"
#include "library/messages/message_windows.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "platform/guikit_gl/gl_binding.h"
#include "platform/os/directories.h"
#include "platform/runtime/edit_format.h"
#include "plotter/detector_images/cuts_scans.h"
#include "plotter/detector_images/detector_state.h"
#include "plotter/detector_images/frame_image.h"
#include "plotter/detector_images/rlu_grid.h"
#include "plotter/detector_images/toolbar_surface.h"
#include "plotter/detector_images/ub_mouse.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_state/display_flags.h"
#include "plotter/plot_state/plot_mode.h"

namespace qv::detector_images {

namespace in = instruments;
using guikit::Field_State;

namespace {

constexpr int Red = 255, Green = 255 * 256, Black = 0;
// The fields that Set_Numor_Controls switches together: off when the read range is edited, on
// after a successful Read. The Read button 1584 is not among them, so it stays usable while the
// others are off.
constexpr int Numor_Controls[18] = {2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020,
                                    2024, 1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590};

void state(int field, bool on) { guikit::field_set_state(field, on ? Field_State::Enabled : Field_State::Disabled); }
// A later call overrides an earlier one for the same field. The Read relies on this: it turns the
// whole group on first and then switches single buttons off.
void states(std::initializer_list<int> fields, bool on) {
  for (int f : fields) state(f, on);
}

// nx and ny are the pixel counts of the detector, 0 when the entry gives no size. hkl goes to
// Hkl_Available; where it is false no UB matrix or geometry is set for the numor.
struct Instrument_Choice {
  const char* name;
  int nx, ny;
  bool hkl;
};
// Combo box 1577, items 1 to 8.
constexpr Instrument_Choice Instrument_Table[8] = {
    {"", 0, 0, false},      {"Y8R", 3200, 128, true},    {"Y3K", 32, 32, true},  {"Y3K", 128, 128, true},
    {"Y47", 32, 32, true},  {"Y74", 640, 256, true},     {"LUMESKA", 0, 0, false}, {"2DMatrix", 0, 0, false},
};

// The record behind Numor_Index, which counts from 1, or null when the index is 0 or past the
// list. The pointer goes into the vector, so it must not be kept across a Read, which resizes that
// vector.
in::Numor_SXTAL_Type* current_numor() {
  auto& s = Detector2D_State;
  if (s.Numor_Index < 1 || s.Numor_Index > static_cast<int>(s.SXTAL_Numors.size())) return nullptr;
  return &s.SXTAL_Numors[static_cast<std::size_t>(s.Numor_Index - 1)];
}

// Cuts spaces only, not tabs, and gives an empty string for blank text. For "  Y3K " b is 2 and e
// is 4, so three characters are taken from position 2.
std::string trimmed(std::string_view t) {
  const auto b = t.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = t.find_last_not_of(' ');
  return std::string(t.substr(b, e - b + 1));
}

// The sections of a view are stacked along the axis that is not drawn: the H-K view has one
// section for each L point. With neither View_HK nor View_HL set, the K-L view is assumed and H
// counts.
int grid_count_of_view() {
  const auto& s = Detector2D_State;
  return s.View_HK ? s.N_Grid_L : s.View_HL ? s.N_Grid_K : s.N_Grid_H;
}

void views_from_radio() {
  // Exactly one of the three view flags is true afterwards. Any radio position other than 1 or 2
  // gives the H-K view.
  auto& s = Detector2D_State;
  int pos = 3;
  guikit::field_get_radio(1649, pos);
  s.View_KL = pos == 1;
  s.View_HL = pos == 2;
  s.View_HK = !(s.View_KL || s.View_HL);
}

// ---- Field events ----------------------------------------------------------

void choose_instrument() {
  auto& s = Detector2D_State;
  int item = 1;
  guikit::field_get_option(1577, item);
  // Keeps the table index in 0 to 7. An item outside the list falls back to the first entry, which
  // has no size and no hkl.
  if (item < 1 || item > 8) item = 1;
  const auto& c = Instrument_Table[item - 1];
  s.Instrument_Name = c.name;
  s.Nx_Pix = c.nx;
  s.Ny_Pix = c.ny;
  s.Hkl_Available = c.hkl;
  // Must follow the lines above, which give it the size. With Load_Instrm_Settings on it replaces
  // the name, the size and Hkl_Available by those of the current instrument, so the test below
  // sees the final value.
  Setup_Pixel_Axes();
  if (!s.Hkl_Available) return;
  states({1620, 1626, 1627, 1628, 1579, 1578}, true);
  in::Set_Instrm_Directory(std::nullopt, s.Instrument_Name.trimmed());
  s.Data_Directory = in::Data_Directory.view();
  if (in::Numor_Error_State.flag) {
    messages::Show_Error(std::string(in::Numor_Error_State.message.trimmed()) + " An instrument file should be given!");
    in::Reset_Numor_Error();
  }
  // Field calls carry no dialog number and act on the selected dialog. The panel is therefore
  // selected again wherever a message box or another dialog may have come between.
  guikit::dialog_select(Dialog_Panel);
  guikit::field_put_text(1579, s.Data_Directory.trimmed());
  // A new instrument brings a new directory, so the read range of the former one is replaced as
  // well.
  Scan_Data_Directory(false);
}

void axis_space() {
  // Item 2 switches to reciprocal-space axes, item 1 to pixels. Any other item only clears
  // Rlu_Axes and redraws nothing.
  auto& s = Detector2D_State;
  int item = 1;
  guikit::field_get_option(1648, item);
  if (item == 2) {
    s.Rlu_Axes = true;
    s.Projection_Mode = false;
    // The grid is made from the numor shown, so it needs a completed Read. When Setup_Rlu_Grid
    // refuses, it has cleared the grid counts, and N_Frames below becomes 0.
    if (s.Numors_Read) {
      std::string why;
      if (!Setup_Rlu_Grid(why)) messages::Show_Error(why);
      guikit::dialog_select(Dialog_Panel);
      s.Frame_Current = 1;
      s.N_Frames = grid_count_of_view();
      guikit::field_put_int(1596, s.N_Frames);
    }
    states({1649, 1650, 1651, 1652, 1653}, true);
    // The numor steps are off in this mode because stepping does not rebuild the grid: the picture
    // would still belong to the numor the grid was made from.
    states({2023, 2017, 2019, 2021}, false);
    states({1579, 1578}, true);
    guikit::field_put_int(1586, s.Frame_Current);
    Redraw_2D_Views();
  } else if (item == 1) {
    s.Image_Limits = {1, static_cast<float>(s.Nx_Pix), 1, static_cast<float>(s.Ny_Pix)};
    s.Npix_Frame = s.Nx_Pix * s.Ny_Pix;
    s.Rlu_Axes = false;
    s.Projection_Mode = false;
    // Build_Rlu_Image replaced the axes, the image size and Npix_Frame by those of the grid; this
    // puts the pixel ones back.
    Setup_Pixel_Axes();
    // The frame count of the numor shown, not the grid's.
    if (const auto* n = current_numor()) {
      s.N_Frames = n->n_frames;
      // Frame_Current may still be a section number of the grid: section 40 becomes frame 25 for a
      // numor of 25 frames. The inner maximum keeps the upper bound at 1 or more, as clamp
      // requires bounds in order.
      s.Frame_Current = std::clamp(s.Frame_Current, 1, std::max(s.N_Frames, 1));
    }
    states({2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020}, true);
    states({1649, 1650, 1651, 1652}, false);
    state(1653, true);
    Redraw_2D_Views();
  } else {
    s.Rlu_Axes = false;
  }
}

// ---- Read ---------------------------------------------------------------------

bool read_numors() {
  // Returns true only when the whole range was read and its first record is ready to be shown; the
  // caller redraws only then. The work runs in a fixed order: check the range and the detector,
  // list the directory, allocate the records, read them, then set up the panel.
  auto& s = Detector2D_State;
  guikit::field_get_int(1582, s.Numor_First);
  guikit::field_get_int(1583, s.Numor_Last);
  // Taken in 64 bits because a range of 0 to 2147483647 has 2147483648 numbers, one more than an
  // int holds. A last number below the first gives a count under 1 and ends the Read.
  const long long count = static_cast<long long>(s.Numor_Last) - s.Numor_First + 1;
  if (count < 1) {
    messages::Show_Information("No Numors for allocating are present!!!");
    return false;
  }
  // Each record is compared with Npix_Frame further down, so without a detector size no numor
  // could be accepted.
  if (s.Npix_Frame < 1) {
    messages::Show_Information("Pixels by Frame is zero!!!");
    return false;
  }
  const std::string instrument = trimmed(s.Instrument_Name.view());
  if (instrument == "Y8R") {
    // The single-crystal reader does not take this powder instrument.
    messages::Show_Information(" Y8R numors are not single-crystal numors: use the powder commands ");
    return false;
  }
  // The lists of a former scan are not kept past a Read: the directory is
  // listed again.
  Scan_Data_Directory(true);
  guikit::dialog_select(Dialog_Panel);
  // One record for each distinct number in the range that the directory holds.
  const std::vector<int> taken = Entries_To_Read(s.Dir_Numbers, s.Numor_First, s.Numor_Last, count);
  const int slots = static_cast<int>(taken.size());
  s.N_Numors = static_cast<int>(std::min<long long>(count, 2147483647LL));
  // The records are allocated for the files that exist, not for the width of the range: a range of
  // 1 to 100000 with 12 files gives 12 records.
  in::Allocate_SXTAL_Numors(std::max(slots, 0), 0, 0, 0, s.SXTAL_Numors);
  if (in::Numor_Error_State.flag) {
    messages::Show_Information(in::Numor_Error_State.message.trimmed());
    in::Reset_Numor_Error();
    return false;
  }
  guikit::dialog_load(Dialog_Progress);
  // With no files to read the upper limit is still 1, so the range of the progress field is not
  // reversed.
  guikit::field_set_range(1595, 1, std::max(slots, 1));
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  int n = 0;
  bool failed = false;
  for (int k : taken) {
    if (n >= slots) break;
    // Nothing is put between the two parts, so Data_Directory must end with its separator.
    // Scan_Data_Directory builds its search pattern the same way.
    const std::string file = trimmed(s.Data_Directory.view()) + s.Dir_Names[static_cast<std::size_t>(k)];
    auto& rec = s.SXTAL_Numors[static_cast<std::size_t>(n)];
    // n is raised before the read so that the progress field counts from 1. Both failure branches
    // take it back, so n is the number of good records when the loop ends, and the resize below
    // drops the bad one.
    ++n;
    in::Read_SXTAL_Numor(file, instrument, rec);
    guikit::dialog_select(Dialog_Progress);
    guikit::field_put_int(1595, n);
    if (in::Numor_Error_State.flag) {
      messages::Show_Information(in::Numor_Error_State.message.trimmed());
      failed = true;
      n -= 1;
      break;
    }
    // Nothing is indexed from a numor whose frames do not fit the detector.
    if (rec.n_frames < 1 || rec.n_counts != s.Npix_Frame) {
      messages::Show_Information(" Numor " + std::to_string(rec.numor) + ": " + std::to_string(rec.n_frames) +
                                 " frames of " + std::to_string(rec.n_counts) + " counts; the detector " + instrument +
                                 " has " + std::to_string(s.Nx_Pix) + " x " + std::to_string(s.Ny_Pix) + " pixels");
      failed = true;
      n -= 1;
      break;
    }
  }
  // dialog_unload takes no argument and acts on the selected dialog. The progress dialog is
  // selected here because a message box may have come up, or the loop may not have run at all.
  guikit::dialog_select(Dialog_Progress);
  guikit::dialog_unload();
  guikit::dialog_select(Dialog_Panel);
  // The numors read before a failure stay in the list.
  s.SXTAL_Numors.resize(static_cast<std::size_t>(std::max(n, 0)));
  s.N_Numors = n;
  // A Read that stopped on a failure keeps its good records but leaves this flag false, so
  // axis_space builds no grid from them.
  s.Numors_Read = !failed && n > 0;
  if (n > 0) s.Numor_Shown = s.SXTAL_Numors[0].numor;
  guikit::field_set_range(1585, s.Numor_First, s.Numor_Last);
  // The names and numbers are of use only for this Read, which listed them itself; the next one
  // lists the directory again.
  s.Dir_Names.clear();
  s.Dir_Numbers.clear();
  s.N_Dir_Files = 0;
  if (failed) {
    in::Reset_Numor_Error();
    return false;
  }
  if (n == 0) {
    messages::Show_Information("No numor of the range was found in the data directory");
    return false;
  }
  // Green tells that the loaded list matches the range. Handle_Numor_Fields turns the same field
  // red as soon as an end of the range is edited.
  guikit::field_set_colours(1592, Black, Green);
  Set_Numor_Controls(true);
  // Must come before the search for the maximum: it sets Numor_Index, from which Frame_Of_Maximum
  // takes its record, and it resets Frame_Current to 1.
  Find_Loaded_Numor(s.Numor_Shown, s.Numor_Index);
  if (s.Numor_Index == 0) return false;
  guikit::window_toolbar_load(s.Win2D_Handle, Toolbar_2D);
  s.Frame_Current = Frame_Of_Maximum();
  guikit::dialog_select(Dialog_Panel);
  guikit::field_put_int(1585, s.Numor_Shown);
  // The first record of the list is shown, so the buttons that lead back are switched off again
  // after the whole group was turned on.
  states({2023, 2017}, false);
  guikit::field_put_int(1586, s.Frame_Current);
  states({2022, 2016}, false);
  states({1648, 1653, 1654}, true);
  Set_Toolbar_Defaults();
  Show_Numor_Info();
  return true;
}

// ---- Numor and frame steps ----------------------------------------------------

void after_numor_step() {
  // Find_Loaded_Numor comes first since it sets Numor_Index and resets Frame_Current, which the
  // maximum then replaces. The extra windows are closed before the redraw, so that it finds no
  // open window with a cut or surface of the former numor.
  auto& s = Detector2D_State;
  Find_Loaded_Numor(s.Numor_Shown, s.Numor_Index);
  guikit::dialog_select(Dialog_Panel);
  guikit::field_put_int(1585, s.Numor_Shown);
  s.Frame_Current = Frame_Of_Maximum();
  Show_Frame_Info();
  Show_Numor_Info();
  Close_Aux_Windows();
  Redraw_2D_Views();
}

// Looks numbers up from `start` by `step` (at most 11); 0 when none is loaded.
int look_up(int start, int step, int& numor) {
  auto& s = Detector2D_State;
  int pos = 0;
  numor = start;
  // The start itself is the first try, so the search reaches start + 10 * step at most. With start
  // 100, step 1 and 103 the nearest loaded numor, the fourth try succeeds and numor leaves as 103.
  for (int tries = 0; tries < 11; ++tries) {
    Find_Loaded_Numor(numor, pos);
    if (pos != 0) return pos;
    const int next = numor + step;
    // The search does not leave the range that was read. On failure numor holds the last number
    // tried, so callers use it only with a position other than 0.
    if (next < s.Numor_First || next > s.Numor_Last) break;
    numor = next;
  }
  return 0;
}

void not_loaded() {
  messages::Show_Error("Searched Numor is not loaded in the list, change the range and re-start reading!");
  guikit::dialog_select(Dialog_Panel);
}

void numor_step(int button) {
  auto& s = Detector2D_State;
  if (s.N_Numors < 1) return;
  int numor = s.Numor_Shown, pos = 0;
  switch (button) {
    case 2023:
    case 2021:
      numor = button == 2023 ? s.Numor_First : s.Numor_Last;
      Find_Loaded_Numor(numor, pos);
      // A range end that has no file: the nearest loaded numor inwards.
      if (pos == 0) pos = look_up(numor, button == 2023 ? 1 : -1, numor);
      if (pos == 0) {
        not_loaded();
        return;
      }
      s.Numor_Shown = numor;
      // At the first end the two buttons that lead back go off and the two that lead forward go
      // on; at the last end it is the other way round.
      states({2023, 2017}, button != 2023);
      states({2019, 2021}, button == 2023);
      break;
    case 2017:
      // Starts one below the numor shown but not below the range, and goes on downwards over
      // numbers that have no record.
      pos = look_up(std::max(s.Numor_Shown - 1, s.Numor_First), -1, numor);
      if (pos == 0) {
        not_loaded();
        // After the message the panel moves to the lowest loaded numor within reach of the range
        // start, so that it still shows a real record.
        pos = look_up(s.Numor_First, 1, numor);
        if (pos == 0) return;
      }
      s.Numor_Shown = numor;
      // With a range of 100 to 110, arriving at 100 switches the way back off. Arriving at 109
      // means the end was just left, so all four buttons come on.
      if (numor == s.Numor_First) states({2023, 2017}, false), states({2019, 2021}, true);
      else if (numor == s.Numor_Last - 1) states({2023, 2017, 2019, 2021}, true);
      break;
    case 2019:
      pos = look_up(std::min(s.Numor_Shown + 1, s.Numor_Last), 1, numor);
      if (pos == 0) {
        not_loaded();
        return;
      }
      s.Numor_Shown = numor;
      // The mirror of the step back: arriving at the last number closes the way forward, and
      // arriving one above the first opens both directions.
      if (numor == s.Numor_Last) states({2019, 2021}, false), states({2017, 2023}, true);
      else if (numor == s.Numor_First + 1) states({2023, 2017, 2019, 2021}, true);
      break;
    default: return;
  }
  after_numor_step();
}

void frame_step(int button) {
  auto& s = Detector2D_State;
  switch (button) {
    case 2022: s.Frame_Current = 1; break;
    case 2016: s.Frame_Current = std::max(s.Frame_Current - 1, 1); break;
    // The outer maximum keeps the frame at 1 when N_Frames is 0: from frame 1, min(2, 0) gives 0,
    // which becomes 1.
    case 2018: s.Frame_Current = std::max(std::min(s.Frame_Current + 1, s.N_Frames), 1); break;
    case 2020: s.Frame_Current = std::max(s.N_Frames, 1); break;
    // In reciprocal space the frame number is a section number, so the maximum is looked for in
    // the grid and given along the axis of the current view.
    case 2024: s.Frame_Current = s.Rlu_Axes ? Section_Of_Maximum() : Frame_Of_Maximum(); break;
    default: return;
  }
  Show_Frame_Info();
  Close_Aux_Windows();
  Redraw_2D_Views();
}

void accept_view() {
  auto& s = Detector2D_State;
  // Has to run before the count is taken, because grid_count_of_view reads the flags set here.
  views_from_radio();
  s.N_Frames = grid_count_of_view();
  s.Frame_Current = 1;
  guikit::field_put_int(1586, s.Frame_Current);
  guikit::field_put_int(1596, s.N_Frames);
  // Section 1 is shown, so only the step back is off. A projection adds up the sections, so there
  // is nothing to step through and the whole group goes off.
  if (!s.Projection_Mode) {
    states({2022, 2018, 2020, 2024}, true);
    state(2016, false);
  } else {
    states({2022, 2016, 2018, 2020, 2024}, false);
  }
  Redraw_2D_Views();
}

void projection() {
  auto& s = Detector2D_State;
  s.Projection_Mode = !s.Projection_Mode;
  if (s.Rlu_Axes) views_from_radio();
  if (!s.Projection_Mode) {
    s.Frame_Current = 1;
    const auto* n = current_numor();
    // Leaving the projection brings back the real count: grid sections in reciprocal space, frames
    // of the numor otherwise, or 0 when no numor is shown.
    s.N_Frames = s.Rlu_Axes ? grid_count_of_view() : n != nullptr ? n->n_frames : 0;
    states({2022, 2018, 2020, 2024}, true);
    state(2016, false);
  } else {
    // A projection is a single image, hence one frame and frame number 1.
    s.N_Frames = 1;
    s.Frame_Current = 1;
    states({2022, 2016, 2018, 2020}, false);
  }
  guikit::field_put_int(1586, s.Frame_Current);
  guikit::field_put_int(1596, s.N_Frames);
  Redraw_2D_Views();
}

void choose_data_directory() {
  auto& s = Detector2D_State;
  std::string dir;
  guikit::field_get_text(1579, dir);
  // The text typed in the field is kept even when the chooser is cancelled.
  s.Data_Directory = dir;
  std::string chosen;
  if (!guikit::choose_directory(0, "Select Data Directory", trimmed(dir), chosen)) return;
  in::Set_Instrm_Directory(trimmed(chosen));
  guikit::dialog_select(Dialog_Panel);
  if (in::Numor_Error_State.flag) {
    messages::Show_Error(in::Numor_Error_State.message.trimmed());
    in::Reset_Numor_Error();
    guikit::dialog_select(Dialog_Panel);
  }
  s.Data_Directory = in::Data_Directory.view();
  guikit::field_put_text(1579, s.Data_Directory.trimmed());
  Scan_Data_Directory(false);
}

void read_instrument_file() {
  auto& s = Detector2D_State;
  std::string path;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, "all files|*.*|", "Open instrument file", "", path)) return;
  // On failure Instrument_File and field 1657 keep their former values. The size and name of the
  // new instrument are taken over by Setup_Pixel_Axes, when Load_Instrm_Settings is on.
  in::Read_Current_Instrm(path);
  guikit::dialog_select(Dialog_Panel);
  if (in::Numor_Error_State.flag) {
    messages::Show_Error(in::Numor_Error_State.message.trimmed());
    in::Reset_Numor_Error();
    guikit::dialog_select(Dialog_Panel);
    return;
  }
  s.Instrument_File = path;
  guikit::field_put_text(1657, s.Instrument_File.trimmed());
}

void search_numor() {
  auto& s = Detector2D_State;
  // Year item 1 and cycle item 8 stand for no choice; they are also what the fields go back to
  // after a search that found nothing.
  int numor = 0, year_item = 1, cycle_item = 8;
  guikit::field_get_int(1620, numor);
  guikit::field_get_option(1626, year_item);
  guikit::field_get_option(1627, cycle_item);
  int year = 0, cycle = 0;
  const bool has_year = year_item > 1, has_cycle = cycle_item >= 1 && cycle_item <= 7;
  if (has_year) {
    // An entry "2014" gives "14" and so year 14. Item 2 is element 1 of the list, and the cap at
    // 100 keeps the index at 99 or less.
    const std::string y(s.Year_List[static_cast<std::size_t>(std::min(year_item, 100) - 1)].view());
    year = Numor_Of_Name(y.substr(2, 2));
  }
  if (has_cycle) cycle = cycle_item;
  // Year and cycle are given together or not at all. A year text that is no number comes back as
  // -1 and is refused here too.
  if (has_year != has_cycle || (has_year && (year < 1 || cycle < 1))) {
    messages::Show_Information("Please, Select a Year and the Reactor cycle on the respective list!!");
    return;
  }
  in::Set_Default_Data_Dirs();
  guikit::set_cursor(guikit::Cursor_Shape::Busy);
  std::string file;
  if (has_year) in::Get_Numor_Filename(numor, s.Instrument_Name.trimmed(), file, year, cycle);
  else in::Get_Numor_Filename(numor, s.Instrument_Name.trimmed(), file);
  // The outcome is judged by the file name alone, empty meaning not found, so an error left by the
  // search is dropped.
  in::Reset_Numor_Error();
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  guikit::dialog_select(Dialog_Panel);
  if (trimmed(file).empty()) {
    messages::Show_Error("Given Numor not found! Please check it!");
    guikit::dialog_select(Dialog_Panel);
    guikit::field_put_int(1620, 1);
    guikit::field_put_option(1626, 1);
    guikit::field_put_option(1627, 8);
    return;
  }
  s.Search_File = file;
  const auto cut = file.find_last_of("/\\");
  // Keeps the part before the last separator of either kind: "/data/a/012345" gives "/data/a", and
  // a bare name gives an empty string.
  in::Set_Instrm_Directory(cut == std::string::npos ? std::string() : file.substr(0, cut));
  if (in::Numor_Error_State.flag) in::Reset_Numor_Error();
  s.Data_Directory = in::Data_Directory.view();
  guikit::field_put_text(1579, s.Data_Directory.trimmed());
  guikit::set_cursor(guikit::Cursor_Shape::Busy);
  // The range is kept by the scan because both of its ends are set to the found numor just below;
  // a Read then takes that one number.
  Scan_Data_Directory(true);
  guikit::set_cursor(guikit::Cursor_Shape::Arrow);
  guikit::field_put_int(1582, numor);
  guikit::field_put_int(1583, numor);
}

std::string angles_text(const in::Numor_SXTAL_Type& n, int f) {
  // Starts from the angles of the record and replaces those that the scan moves: the second for
  // omega, the fourth for phi, all four for a q-scan. A frame outside the numor leaves them as
  // they are, and the n_values tests guard the reads of values 5 to 8.
  std::array<float, 4> a = n.angles;
  const std::string scan = trimmed(n.scan_type.view());
  if (f >= 1 && f <= n.n_frames) {
    if (scan == "omega" && n.n_values >= 5) a[1] = n.frame_value(5, f);
    else if (scan == "phi" && n.n_values >= 5) a[3] = n.frame_value(5, f);
    else if (scan == "q-scan" && n.n_values >= 8)
      for (int k = 0; k < 4; ++k) a[static_cast<std::size_t>(k)] = n.frame_value(5 + k, f);
  }
  return runtime::Format_Text("(4F12.4)", {a[0], a[1], a[2], a[3]});
}

}  // namespace

// "012345" gives 12345, while "12.dat" and an empty name give -1. As v is at most 2147483647
// before each digit, the next product fits easily in 64 bits.
int Numor_Of_Name(std::string_view name) {
  if (name.empty() || name.size() > 64) return -1;
  long long v = 0;
  for (char c : name) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
    if (v > 2147483647LL) return -1;
  }
  return static_cast<int>(v);
}

void Number_Directory_Names(const std::vector<std::string>& names, std::vector<int>& numbers, int& first, int& last) {
  numbers.resize(names.size());
  first = std::numeric_limits<int>::max();
  last = std::numeric_limits<int>::min();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const int v = Numor_Of_Name(names[i]);
    numbers[i] = v;
    // Names without a number count as -1 and must not become the smallest, but they do take part
    // in the largest. For "readme", "007" and "12" the result is 7 and 12; for "readme" alone last
    // is -1, which callers test.
    if (v > 0) first = std::min(first, v);
    last = std::max(last, v);
  }
}

std::vector<int> Entries_To_Read(const std::vector<int>& numbers, int first, int last, long long slots) {
  std::vector<int> taken;
  std::set<int> seen;
  for (std::size_t k = 0; k < numbers.size() && static_cast<long long>(taken.size()) < slots; ++k) {
    const int v = numbers[k];
    // insert reports false for a number seen before, so "007" and "7" are read once. Numbers -1,
    // 12, 7, 12 with a range of 5 to 20 give the entries 1 and 2.
    if (v > 0 && v >= first && v <= last && seen.insert(v).second) taken.push_back(static_cast<int>(k));
  }
  return taken;
}

void Setup_Pixel_Axes() {
  auto& s = Detector2D_State;
  // The settings of a loaded instrument win over the size and name chosen from the list, so this
  // comes before anything is derived from the size.
  if (s.Load_Instrm_Settings) {
    s.Nx_Pix = static_cast<int>(std::clamp(in::Current_Instrm.dim_xy[2], 0.0f, 100000.0f));
    s.Ny_Pix = static_cast<int>(std::clamp(in::Current_Instrm.dim_xy[3], 0.0f, 100000.0f));
    s.Instrument_Name = in::Current_Instrm.name.view().substr(0, 12);
    s.Hkl_Available = true;
  }
  s.Npix_Frame = s.Nx_Pix * s.Ny_Pix;
  s.Image_Limits = {1, static_cast<float>(s.Nx_Pix), 1, static_cast<float>(s.Ny_Pix)};
  // For an empty detector the former axes and image stay in place; only Npix_Frame and
  // Image_Limits change.
  if (s.Npix_Frame > 0) {
    s.Axis_X.resize(static_cast<std::size_t>(s.Nx_Pix));
    s.Axis_Y.resize(static_cast<std::size_t>(s.Ny_Pix));
    for (int i = 0; i < s.Nx_Pix; ++i) s.Axis_X[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
    for (int j = 0; j < s.Ny_Pix; ++j) s.Axis_Y[static_cast<std::size_t>(j)] = static_cast<float>(j + 1);
    s.Frame_Image.assign(static_cast<std::size_t>(s.Npix_Frame), 0.0f);
    s.Image_Nx = s.Nx_Pix;
    s.Image_Ny = s.Ny_Pix;
  }
}

void Scan_Data_Directory(bool keep_range) {
  auto& s = Detector2D_State;
  const std::string dir = trimmed(s.Data_Directory.view());
  if (dir.empty()) return;
  guikit::dialog_select(Dialog_Panel);
  std::vector<std::string> names = os::list_directory(dir + "*");
  s.N_Dir_Files = static_cast<int>(std::min<std::size_t>(names.size(), 2147483647u));
  if (s.N_Dir_Files == 0) {
    s.Dir_Names.clear();
    s.Dir_Numbers.clear();
    guikit::field_put_int(1580, 0);
    guikit::field_put_int(1581, 0);
    return;
  }
  s.Dir_Names = std::move(names);
  int first = 0, last = 0;
  // Dir_Numbers[i] belongs to Dir_Names[i]. The Read picks entries by number and opens them by
  // name, so the two lists must change together.
  Number_Directory_Names(s.Dir_Names, s.Dir_Numbers, first, last);
  guikit::field_put_int(1580, first);
  guikit::field_put_int(1581, last);
  // A positive last means that at least one name is a positive number, and only then is first a
  // usable limit instead of its start value.
  if (last > 0) {
    states({1582, 1583, 1584}, true);
    guikit::field_set_range(1582, first, last);
    guikit::field_set_range(1583, first, last);
  }
  if (!keep_range) {
    guikit::field_put_int(1582, first);
    // The default range ends at the middle of the listing: with 7 names mid is 3 and the third
    // number is taken. A single name gives 0, raised to 1 so that the index stays valid.
    const std::size_t mid = std::max<std::size_t>(s.Dir_Names.size() / 2, 1);
    guikit::field_put_int(1583, std::max(s.Dir_Numbers[mid - 1], 0));
  }
}

void Handle_Numor_Fields(const guikit::Message& msg) {
  auto& s = Detector2D_State;
  if (msg.value1 != msg.value2) return;
  guikit::dialog_select(Dialog_Panel);
  switch (msg.value1) {
    case 1656: {
      bool on = false;
      guikit::field_get_check(1656, on);
      s.Load_Instrm_Settings = on;
      states({1657, 1658}, on);
      break;
    }
    case 1577: choose_instrument(); break;
    case 1582:
    case 1583:
      guikit::field_set_colours(1592, Black, Red);
      state(1584, true);
      // The range is kept, as otherwise the scan would write its default over the number just
      // typed.
      Scan_Data_Directory(true);
      Set_Numor_Controls(false);
      break;
    case 1648: axis_space(); break;
    default: break;
  }
}

void Find_Loaded_Numor(int numor, int& position) {
  auto& s = Detector2D_State;
  position = 0;
  // N_Numors holds the width of the range during a Read, which can exceed the number of records,
  // so the smaller of the two bounds the search.
  const int n = std::min<int>(s.N_Numors, static_cast<int>(s.SXTAL_Numors.size()));
  for (int k = 1; k <= n; ++k)
    if (s.SXTAL_Numors[static_cast<std::size_t>(k - 1)].numor == numor) {
      position = k;
      break;
    }
  if (position == 0) return;
  const auto& rec = s.SXTAL_Numors[static_cast<std::size_t>(position - 1)];
  guikit::field_set_range(1586, 1, std::max(rec.n_frames, 1));
  s.N_Frames = rec.n_frames;
  s.Frame_Current = 1;
}

int Frame_Of_Maximum() {
  auto& s = Detector2D_State;
  s.Max_Pixel = 1, s.Max_Frame = 1;
  const auto* n = current_numor();
  if (n == nullptr || n->n_counts < 1) return 1;
  // Starting from minus infinity lets a numor with only negative counts still give its maximum.
  // The strict comparison keeps the first of equal counts and passes over NaN.
  float best = -std::numeric_limits<float>::infinity();
  for (int f = 1; f <= n->n_frames; ++f)
    for (int k = 1; k <= n->n_counts; ++k) {
      const float v = n->count(k, f);
      if (v > best) best = v, s.Max_Pixel = k, s.Max_Frame = f;
    }
  return s.Max_Frame;
}

int Section_Of_Maximum() {
  const auto& s = Detector2D_State;
  const std::size_t nh = static_cast<std::size_t>(std::max(s.N_Grid_H, 0)), nk = static_cast<std::size_t>(std::max(s.N_Grid_K, 0));
  if (s.Rlu_Grid.empty() || nh == 0 || nk == 0) return 1;
  float best = -std::numeric_limits<float>::infinity();
  std::size_t at = 0;
  for (std::size_t k = 0; k < s.Rlu_Grid.size(); ++k)
    if (s.Rlu_Grid[k] > best) best = s.Rlu_Grid[k], at = k;
  // Undoes the index i + nh * (j + nk * k) of the grid. With nh 4, nk 3 and at 22: 22 % 4 gives h
  // 3, 22 / 4 = 5 and 5 % 3 give k 3, 22 / 12 gives l 2.
  const int ih = static_cast<int>(at % nh) + 1, ik = static_cast<int>((at / nh) % nk) + 1, il = static_cast<int>(at / (nh * nk)) + 1;
  return s.View_HK ? il : s.View_HL ? ik : ih;
}

void Show_Numor_Info() {
  auto& s = Detector2D_State;
  const auto* n = current_numor();
  if (n == nullptr) return;
  guikit::dialog_select(Dialog_Panel);
  guikit::field_put_text(1587, n->header.trimmed());
  guikit::field_put_text(1588, trimmed(runtime::Format_Text("(A)", {n->title})));
  std::string refl;
  if (trimmed(n->scan_type.view()) == "q-scan")
    refl = runtime::Format_Text("(2(A,3F5.1),A)", {" => Q-scan: (", n->hkl_min[0], n->hkl_min[1], n->hkl_min[2], ") --> (",
                                                   n->hkl_max[0], n->hkl_max[1], n->hkl_max[2], ")"});
  else {
    // Rounds 1.9998 to 2 for the integer format. A value that is not finite shows as 0, and the
    // clamp keeps the cast to int in range.
    const auto r = [](float v) { return std::isfinite(v) ? static_cast<int>(std::clamp(std::round(v), -1e8f, 1e8f)) : 0; };
    refl = runtime::Format_Text("(A,3I4,A)", {" ===> hkl: (", r(n->hkl_min[0]), r(n->hkl_min[1]), r(n->hkl_min[2]), ")"});
  }
  guikit::field_put_text(1641, refl);
  if (!s.Rlu_Axes) {
    guikit::field_put_text(1589, angles_text(*n, s.Frame_Current));
    guikit::field_put_int(1596, n->n_frames);
    guikit::field_put_real(1591, n->wave);
    guikit::field_put_text(1590, n->scan_type.view());
  } else {
    guikit::field_put_int(1596, s.N_Frames);
  }
  if (!s.Hkl_Available) return;
  // A matrix set by the user goes before the one in the numor. Setup_Rlu_Grid works with the UB
  // matrices of Current_Instrm, so this has to run for a numor before its grid is built.
  in::Update_Current_UB(n->wave, s.UB_User_Set ? s.UB_User : n->ub);
  if (in::Numor_Error_State.flag) {
    messages::Show_Error(in::Numor_Error_State.message.trimmed());
    in::Reset_Numor_Error();
    guikit::dialog_select(Dialog_Panel);
  }
  if (s.Load_Instrm_Settings) {
    in::Set_SXTAL_Geometry();
    if (in::Numor_Error_State.flag) {
      messages::Show_Error(in::Numor_Error_State.message.trimmed());
      in::Reset_Numor_Error();
      guikit::dialog_select(Dialog_Panel);
    }
    return;
  }
  const std::string name = trimmed(s.Instrument_Name.view());
  // Items 3 and 4 of the list share the name "Y3K"; the 128 x 128 detector
  // is told by its size.
  if (name == "y3knew" || name == "Y3KNEW" || name == "Y3Knew" || (name == "Y3K" && s.Nx_Pix == 128))
    in::Set_SXTAL_Geometry(488.0f, 1.0f, 1.0f, 128, 128, 2);
  else if (name == "y74" || name == "Y74")
    in::Set_SXTAL_Geometry(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    in::Set_SXTAL_Geometry(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

void Show_Frame_Info() {
  auto& s = Detector2D_State;
  // A cut and a projection have no frame to step through, so the buttons and the frame field are
  // left alone.
  if (s.Display_Kind == 1 || s.Projection_Mode) return;
  guikit::dialog_select(Dialog_Panel);
  if (s.Frame_Current <= 1) {
    states({2022, 2016}, false);
    states({2018, 2020}, true);
  } else if (s.Frame_Current >= s.N_Frames) {
    states({2022, 2016}, true);
    states({2018, 2020}, false);
  } else {
    states({2022, 2016, 2018, 2020}, true);
  }
  guikit::field_put_int(1586, s.Frame_Current);
  if (!s.Rlu_Axes)
    if (const auto* n = current_numor()) guikit::field_put_text(1589, angles_text(*n, s.Frame_Current));
}

void Set_Numor_Controls(bool enable) {
  for (int f : Numor_Controls) state(f, enable);
}

void Close_Aux_Windows() {
  auto& s = Detector2D_State;
  if (s.Win_CrossSection > 0) {
    guikit::close_child_window(s.Win_CrossSection);
    s.Win_CrossSection = -1;
  }
  if (s.Win_Surface3D > 0) {
    // The GL binding refers to the window, so it is released while the window still exists. The
    // handle then becomes -1, which the tests for an open window read as closed.
    guikit_gl::release_gl(guikit::Target_Ref::window(s.Win_Surface3D));
    guikit::close_child_window(s.Win_Surface3D);
    s.Win_Surface3D = -1;
  }
}

void Redraw_2D_Views() {
  auto& s = Detector2D_State;
  guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
  if (s.Display_Kind == 0) {
    Redraw_Frame_Or_Map();
  } else if (s.Display_Kind == 1) {
    Compute_Cut_Or_Scan();
    Draw_Cut_Or_Scan();
    s.Plot2D_Shown = true;
  }
  if (s.Aux_View == 1 && s.Win_CrossSection > 0) {
    guikit::select_window(s.Win_CrossSection);
    const int kind = s.Display_Kind;
    // The cut routines read Display_Kind, so it is 0 only while the extra window is drawn and is
    // then given back; otherwise the main window would change its kind at the next redraw.
    s.Display_Kind = 0;
    Compute_Cut_Or_Scan();
    Draw_Cut_Or_Scan();
    s.Display_Kind = kind;
    s.Plot2D_Shown = true;
  } else if (s.Aux_View == 2 && s.Win_Surface3D > 0) {
    Show_Zone_Surface3D();
  }
  if (s.Aux_View == 1) {
    // Drawing the cross-section moved the output to another window. The main pane is selected
    // again with the area and units stored for area 1, so that later drawing lands in its
    // coordinates.
    guikit::select_window(s.Win2D_Handle, s.Pane_Graphics);
    const auto& a = plot_state::Plot_Area;
    guikit::set_graphics_area(Get_Area(1, Gr_X1), Get_Area(1, Gr_Y1), Get_Area(1, Gr_X2), Get_Area(1, Gr_Y2));
    guikit::set_graphics_units(Get_Area(1, Un_X1), Get_Area(1, Un_Y1), Get_Area(1, Un_X2), Get_Area(1, Un_Y2));
    guikit::set_presentation_area(a.left, a.bottom, a.right, a.top);
  }
  guikit::dialog_select(Dialog_Panel);
}

void Handle_Numor_Dialog(int button) {
  auto& s = Detector2D_State;
  guikit::dialog_select(Dialog_Panel);
  switch (button) {
    case 1578: choose_data_directory(); break;
    case 1658: read_instrument_file(); break;
    case 1628: search_numor(); break;
    case 1584:
      guikit::set_cursor(guikit::Cursor_Shape::Busy);
      {
        // The arrow cursor comes back whatever the result. A Read that failed leaves the picture
        // as it is.
        const bool ok = read_numors();
        guikit::set_cursor(guikit::Cursor_Shape::Arrow);
        if (ok) Redraw_2D_Views();
      }
      break;
    case 2023:
    case 2017:
    case 2019:
    case 2021: numor_step(button); break;
    case 2022:
    case 2016:
    case 2018:
    case 2020:
    case 2024: frame_step(button); break;
    case 1652: accept_view(); break;
    case 1653: projection(); break;
    case 1654: Edit_UB_Matrix(); break;
    case 1597: {
      // The preferences show the 2-D contour settings under that mode text.
      // They end with the field-changed messages off, which the panel's
      // lists and boxes need: both are given back.
      const auto mode = plot_state::Plot_Mode;
      plot_state::Plot_Mode = "graph_2dcontour";
      plot_preferences_dialog::Edit_Preferences();
      plot_state::Plot_Mode = mode;
      guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
      if (s.Plot2D_Shown) Redraw_2D_Views();
      break;
    }
    default: break;
  }
}

}  // namespace qv::detector_images
