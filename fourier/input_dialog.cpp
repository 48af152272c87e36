/*
 * Runs the dialog that edits Model: it fills the pages, handles messages until Cancel or a
 * successful OK, and copies the fields back. Each page routine selects its own page and then
 * switches on the mode letter. Opening sends "init" or "write" to the pages in Page_Order, a field
 * change sends "modify" to the current tab, and OK sends "read" to the pages in turn. The page
 * routines and the loop share Changed_Field, which is set before a "modify" call, and Input_Error,
 * which a page raises to stop the read pass and keep the dialog open.
 */
#include "fourier/input_dialog.h"

#include <array>
#include <string>
#include <vector>

#include "fourier/menu_states.h"
#include "fourier/program_state.h"
#include "library/messages/message_windows.h"
#include "library/spacegroups/settings_table.h"
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/guikit/grids.h"
#include "library/text/text_basics.h"
#include "library/atoms/atom_records.h"

namespace qv::fourier {

namespace {

using guikit::Field_State;

// Leading blanks are skipped and capitals lowered, so " Write" gives w. A blank mode gives a
// space, which falls to the default branch of the page switches.
char mode_letter(std::string_view mode) {
  for (char c : mode)
    if (c != ' ') return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ' ';
}

void state(int field, bool enabled) { guikit::field_set_state(field, enabled ? Field_State::Enabled : Field_State::Disabled); }
void states(std::initializer_list<int> fields, bool enabled) {
  for (int f : fields) state(f, enabled);
}

// This and the readers below pass no failure back. In read mode a page calls clear_error before
// using them and asks error_set afterwards, so one check covers all its fields.
std::string text_of(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}
// The kit delivers a double while the model stores floats, hence the narrowing.
float real_of(int field) {
  double v = 0;
  guikit::field_get_real(field, v);
  return static_cast<float>(v);
}
int int_of(int field) {
  int v = 0;
  guikit::field_get_int(field, v);
  return v;
}
bool check_of(int field) {
  bool v = false;
  guikit::field_get_check(field, v);
  return v;
}

// Shows the message and raises the flag but does not leave the page routine, so a caller that must
// not store its values has to return itself.
void page_error(std::string_view message) {
  messages::Show_Error(message);
  Input_Error = true;
}

// The order in which pages are filled and read. On OK the first page in this order that fails is
// the one reported, and the later ones are not read. Each number here needs a case in call_page,
// which ignores unknown numbers.
const std::array<int, 8> Page_Order{102, 103, 104, 106, 118, 115, 109, 105};

void call_page(int page, std::string_view mode) {
  switch (page) {
    case 102: Data_Files_Page(mode); break;
    case 103: Cell_Page(mode); break;
    case 104: Space_Group_Page(mode); break;
    case 106: Fourier_Page(mode); break;
    case 118: Atoms_Page(mode); break;
    case 115: Reflections_Page(mode); break;
    case 109: Peaks_Page(mode); break;
    case 105: List_Page(mode); break;
    default: break;
  }
}

// The main dialog is selected first because the page routines leave their own page selected, and
// tab control 1002 belongs to the main dialog.
int current_tab() {
  guikit::dialog_select(Dialog_Input);
  int page = 0;
  guikit::tab_get(1002, page);
  return page;
}

// Rows of the atoms grid for n atoms: max(n, 3) rows, rows past n read-only.
void lay_out_atom_rows(int n) {
  constexpr int grid = 1007;
  // With n = 2 the grid has three rows, of which 1 and 2 can be edited and 3 is read-only; with n
  // = 5 it has five rows, all open.
  guikit::grid_set_rows(grid, std::max(n, 3));
  for (int i = 1; i <= std::max(n, 3); ++i) {
    if (i <= n) {
      guikit::grid_set_row_label(grid, i, "Atom " + std::to_string(i));
      // Set even for rows in use, because a row beyond an earlier, smaller count was made
      // read-only and has to open again when the count grows.
      for (int c = 1; c <= 6; ++c) guikit::grid_set_cell_state(grid, c, i, Field_State::Enabled);
    } else {
      for (int c = 1; c <= 6; ++c) guikit::grid_set_cell_state(grid, c, i, Field_State::Read_Only);
    }
  }
}

bool grid_disabled() {
  Field_State s = Field_State::Enabled;
  guikit::field_get_state(1007, s);
  return s == Field_State::Disabled;
}

}  // namespace

// Without an argument, page stays 0, the pages get "init" and the title stays unfilled. With -1
// they get "write" and the title is filled, but no tab is chosen. With 103 the same happens and
// tab 103 comes to the front. The call returns on Cancel, on an OK whose pages all read without
// error, or at once when the dialog cannot be loaded.
void Edit_Fourier_Input(std::optional<int> page_arg) {
  int page = 0;
  if (page_arg) {
    // Cleared at the start of an edit and set again on a successful OK, so a cancelled edit leaves
    // it false. A call without an argument leaves the flag alone.
    Input_Modified = false;
    page = *page_arg;
  }
  if (!guikit::dialog_load(Dialog_Input)) return;
  // All pages are filled before the dialog shows, not just the one asked for, because OK reads
  // every page, including those the user did not open.
  for (int p : Page_Order) call_page(p, page != 0 ? "write" : "init");
  guikit::dialog_select(Dialog_Input);
  if (page != 0) guikit::field_put_text(1147, Model.Title.trimmed());
  if (page > 0) guikit::tab_select(1002, page);
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  // Turned on after the pages have been filled; close turns it off again before unloading.
  guikit::enable_messages(guikit::Message_Kind::Field_Changed, true);
  const auto close = [] {
    guikit::enable_messages(guikit::Message_Kind::Field_Changed, false);
    // Unloading names no dialog, so the main one must be the selected one, whichever page was
    // handled last.
    guikit::dialog_select(Dialog_Input);
    guikit::dialog_unload();
  };
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Push_Button) {
      if (m.value1 == 1082) {
        if (current_tab() == 102) Data_Files_Page("button");
      } else if (m.value1 == 1271) {
        // Button 1271 serves both the atoms page and the reflections page, so the current tab
        // decides which file chooser opens.
        const int t = current_tab();
        if (t == 118) Atoms_Page("button");
        else if (t == 115) Reflections_Page("button");
      } else if (m.value1 == guikit::Button_Cancel) {
        Edit_Cancelled = true;
        close();
        return;
      } else if (m.value1 == guikit::Button_Ok) {
        guikit::dialog_select(Dialog_Input);
        // The title is cut to 80 characters, the same limit the title directive has when a file is
        // read.
        Model.Title = text_of(1147).substr(0, 80);
        for (int p : Page_Order) {
          call_page(p, "read");
          // Stopping here leaves the message of the failed page as the last one. Pages earlier in
          // the order have stored their values by now, and the next OK reads them again.
          if (Input_Error) break;
        }
        if (Input_Error) {
          // The flag is lowered so that the next OK does not stop after its first page on account
          // of this failure. The dialog stays open with the user's entries.
          Input_Error = false;
        } else {
          if (page != 0) Input_Modified = true;
          close();
          return;
        }
      }
    } else if (m.kind == guikit::Message_Kind::Field_Changed) {
      // Must be stored before the call, since the page routines take only a mode and look here for
      // the field.
      Changed_Field = m.value1;
      call_page(current_tab(), "modify");
    }
    // Handling a message may have left a page selected, so the main dialog is made current before
    // the next one is fetched.
    guikit::dialog_select(Dialog_Input);
  }
}

void Data_Files_Page(std::string_view mode) {
  guikit::dialog_select(102);
  auto& m = Model;
  switch (mode_letter(mode)) {
    case 'i':
      for (int f : {1028, 1078, 1049}) guikit::field_put_text(f, "");
      guikit::field_put_check(1063, false);
      break;
    case 'w':
      guikit::field_put_text(1028, m.File_Code.trimmed());
      guikit::field_put_check(1063, m.mark(11) != 0);
      guikit::field_put_text(1078, m.Work_Dir.trimmed());
      guikit::field_put_text(1049, Output_File.trimmed());
      break;
    case 'b': {
      std::string dir;
      // The chooser starts from the directory in Model, not from text typed into the field but not
      // yet read. When it returns false the field keeps its text.
      if (guikit::choose_directory(0, "Working Directory", m.Work_Dir.is_blank() ? "" : trim(m.Work_Dir.view()), dir)) {
        // The page is selected again after the chooser closes, so that the text goes to a field of
        // this page.
        guikit::dialog_select(102);
        guikit::field_put_text(1078, dir);
      }
      break;
    }
    case 'r': {
      guikit::clear_error();
      // All three names are read and measured before any is stored, so a name over the limit
      // leaves Model unchanged.
      const std::string code = trim(text_of(1028)), dir = trim(text_of(1078)), out = trim(text_of(1049));
      const bool bin = check_of(1063);
      if (code.size() > Name_Length || dir.size() > Name_Length || out.size() > Name_Length)
        return page_error("Some fields are undefined on Data File Dialog: a name is longer than 150 characters");
      m.File_Code = code;
      m.Work_Dir = dir;
      // The same mark that a "file bin" directive sets when an input file is read.
      m.mark(11) = bin ? 1 : 0;
      Output_File = out;
      // The file code is required; the directory and the output name may be blank.
      if (guikit::error_set() || m.File_Code.is_blank()) page_error("Some fields are undefined on Data File Dialog");
      break;
    }
    default: break;
  }
}

void Cell_Page(std::string_view mode) {
  guikit::dialog_select(103);
  auto& c = Model.Cell;
  // The first three fields are the lengths and the last three the angles, so index i + 3 finds the
  // angle that goes with length i.
  static const std::array<int, 6> fields{1008, 1009, 1010, 1011, 1012, 1013};
  switch (mode_letter(mode)) {
    case 'i':
      for (int f : fields) guikit::field_put_text(f, "");
      Model.mark(2) = 0;
      break;
    case 'w':
      for (int i = 0; i < 3; ++i) {
        guikit::field_put_real(fields[static_cast<std::size_t>(i)], c.Lengths[static_cast<std::size_t>(i)]);
        guikit::field_put_real(fields[static_cast<std::size_t>(i + 3)], c.Angles[static_cast<std::size_t>(i)]);
      }
      break;
    case 'r':
      // Drops any error left by earlier kit calls, so that error_set below speaks for these six
      // fields alone.
      guikit::clear_error();
      for (int i = 0; i < 3; ++i) {
        c.Lengths[static_cast<std::size_t>(i)] = real_of(fields[static_cast<std::size_t>(i)]);
        c.Angles[static_cast<std::size_t>(i)] = real_of(fields[static_cast<std::size_t>(i + 3)]);
      }
      if (guikit::error_set()) page_error("Some fields are undefined on Cell parameters");
      break;
    default: break;
  }
}

// Three entries describe one choice: the number 1020, the symbol list 1017 and the Hall list 1018.
// Both lists are filled in table order, so option i is row i in each and one index sets both.
// Option 0 means that nothing is chosen.
void Space_Group_Page(std::string_view mode) {
  guikit::dialog_select(104);
  // Filled at every call because the read mode frees the table at its end, and a failed OK can be
  // followed by more changes on this page.
  sg_tables::Fill_Setting_Table();
  const char letter = mode_letter(mode);
  const auto hm = [](int i) { return std::string(sg_tables::setting_row(i)->Spg_Symbol.trimmed()); };
  // Option 0 has no table row, so it gives number 0 instead of a lookup. The symbol helper above
  // has no such guard and its callers test for i >= 1.
  const auto number = [](int i) { return i >= 1 ? sg_tables::setting_row(i)->Spg_Number : 0; };
  if (letter == 'i' || letter == 'w') {
    std::vector<std::string> hms, halls;
    for (int i = 1; i <= sg_tables::Num_Settings; ++i) {
      hms.emplace_back(sg_tables::setting_row(i)->Spg_Symbol.view());
      halls.emplace_back(sg_tables::setting_row(i)->Hall_Symbol.view());
    }
    guikit::field_put_options(1017, hms, 1);
    guikit::field_put_options(1018, halls, 1);
  }
  switch (letter) {
    case 'i':
      guikit::field_put_radio(1021);
      guikit::field_put_option(1017, 0);
      guikit::field_put_option(1018, 0);
      states({1017, 1018}, false);
      break;
    case 'w': {
      guikit::field_put_radio(1022);
      states({1020, 1018}, false);
      state(1017, true);
      // Raised to capitals before the search, as the "spgr" directive does, so a symbol set
      // elsewhere in small letters is compared in the same form.
      Model.Spg_Symbol = text::Upper_Case(Model.Spg_Symbol.view());
      int found = 0;
      // The search stops at the first row whose symbol matches; found = 0 means none did.
      for (int i = 1; i <= sg_tables::Num_Settings && found == 0; ++i)
        if (runtime::Text_Equal(sg_tables::setting_row(i)->Spg_Symbol.view(), Model.Spg_Symbol.view())) found = i;
      if (found > 0) {
        guikit::field_put_int(1020, number(found));
        guikit::field_put_option(1017, found);
        guikit::field_put_option(1018, found);
      } else {
        // An unknown symbol is reported here without raising Input_Error, so the dialog still
        // opens and the user can choose another group.
        messages::Show_Error("Space Group undetermined");
        guikit::dialog_select(104);
      }
      break;
    }
    case 'm': {
      const int f = Changed_Field;
      // The three radio buttons each open one entry and close the other two: 1021 the number, 1022
      // the symbol list, 1023 the Hall list.
      if (f == 1021) {
        state(1020, true);
        states({1017, 1018}, false);
      } else if (f == 1022) {
        state(1017, true);
        states({1020, 1018}, false);
      } else if (f == 1023) {
        state(1018, true);
        states({1020, 1017}, false);
      } else if (f == 1017 || f == 1018) {
        int i = 0;
        guikit::field_get_option(f, i);
        guikit::field_put_int(1020, number(i));
        // Only the other list is set; the one just changed already shows row i.
        guikit::field_put_option(f == 1017 ? 1018 : 1017, i);
      } else if (f == 1020) {
        const int n = int_of(1020);
        const int i = sg_tables::find_setting_by_number(n);
        guikit::field_put_option(1017, i);
        guikit::field_put_option(1018, i);
      }
      break;
    }
    case 'r': {
      guikit::clear_error();
      int radio = 0;
      guikit::field_get_radio(1021, radio);
      // Blanked first, so that an entry matching no row leaves it blank and is caught by the check
      // below.
      Model.Spg_Symbol.blank();
      // Radio 1 is the number, 2 the symbol and 3 the Hall symbol. A choice in the Hall list was
      // copied to list 1017 when it was made, so reading 1017 serves both 2 and 3.
      if (radio == 2 || radio == 3) {
        int i = 0;
        guikit::field_get_option(1017, i);
        if (i >= 1) Model.Spg_Symbol = hm(i);
      } else {
        const int i = sg_tables::find_setting_by_number(int_of(1020));
        if (i >= 1) Model.Spg_Symbol = hm(i);
      }
      if (guikit::error_set() || Model.Spg_Symbol.is_blank()) page_error("The SpaceGroup Information is undefined");
      sg_tables::Free_Setting_Table();
      break;
    }
    default: break;
  }
}

void Fourier_Page(std::string_view mode) {
  guikit::dialog_select(106);
  auto& m = Model;
  switch (mode_letter(mode)) {
    case 'i':
      guikit::field_put_option(1016, 1);
      guikit::field_put_radio(1019);
      states({1025, 1026, 1027}, false);
      break;
    case 'w':
      guikit::field_put_option(1016, m.Fourier_Kind);
      guikit::field_put_real(1014, m.F000);
      guikit::field_put_real(1015, m.F_Scale);
      // One zero dimension is enough for the grid to count as not given. A grid of 64, 0, 64
      // closes the three fields and, once read back, becomes 0, 0, 0.
      if (m.Grid_Dims[0] == 0 || m.Grid_Dims[1] == 0 || m.Grid_Dims[2] == 0) {
        guikit::field_put_radio(1019);
        states({1025, 1026, 1027}, false);
      } else {
        guikit::field_put_radio(1024);
        states({1025, 1026, 1027}, true);
        guikit::field_put_int(1025, m.Grid_Dims[0]);
        guikit::field_put_int(1026, m.Grid_Dims[1]);
        guikit::field_put_int(1027, m.Grid_Dims[2]);
      }
      break;
    case 'm':
      if (Changed_Field == 1019) states({1025, 1026, 1027}, false);
      if (Changed_Field == 1024) states({1025, 1026, 1027}, true);
      break;
    case 'r': {
      guikit::clear_error();
      // Cleared before the radio is read, so that any choice but the second leaves the grid at
      // zeros.
      m.Grid_Dims = {0, 0, 0};
      int kind = 1;
      guikit::field_get_option(1016, kind);
      m.Fourier_Kind = kind;
      m.F000 = real_of(1014);
      m.F_Scale = real_of(1015);
      int radio = 0;
      guikit::field_get_radio(1019, radio);
      // Radio 2 is button 1024, the choice that opens the three grid fields.
      if (radio == 2) m.Grid_Dims = {int_of(1025), int_of(1026), int_of(1027)};
      if (guikit::error_set()) page_error("Some fields on Fourier FFT are undefined");
      break;
    }
    default: break;
  }
}

void Atoms_Page(std::string_view mode) {
  guikit::dialog_select(118);
  auto& m = Model;
  constexpr int grid = 1007;
  switch (mode_letter(mode)) {
    case 'i': states({1006, 1271, 1268, grid}, false); break;
    case 'w': {
      // The count is tested before the file name. With atoms present, a named atoms file shows its
      // name and keeps the grid closed; otherwise the rows are filled from the list.
      const int n = m.Atom_List.N_Atoms;
      if (n <= 0) {
        guikit::field_put_radio(1003);
        states({1006, 1271, 1268, grid}, false);
      } else if (!m.Atoms_File.is_blank()) {
        states({1268, grid}, false);
        guikit::field_put_radio(1004);
        guikit::field_put_text(1006, m.Atoms_File.trimmed());
      } else {
        states({1006, 1271}, false);
        guikit::field_put_radio(1005);
        guikit::field_put_int(1268, n);
        state(1268, true);
        if (grid_disabled()) state(grid, true);
        // The rows must exist before the cells are filled below. Grid rows count from 1 and the
        // list from 0, so row i shows element i - 1.
        lay_out_atom_rows(n);
        for (int i = 1; i <= n; ++i) {
          const auto& a = m.Atom_List.Atoms[static_cast<std::size_t>(i - 1)];
          guikit::grid_put_text(grid, 1, i, a.Label.trimmed());
          guikit::grid_put_real(grid, 2, i, a.X[0], "(f8.4)");
          guikit::grid_put_real(grid, 3, i, a.X[1], "(f8.4)");
          guikit::grid_put_real(grid, 4, i, a.X[2], "(f8.4)");
          guikit::grid_put_real(grid, 5, i, a.Occ, "(f8.4)");
          guikit::grid_put_real(grid, 6, i, a.Biso, "(f8.4)");
        }
      }
      break;
    }
    case 'b': {
      std::string path;
      const std::string start = m.Work_Dir.is_blank() ? std::string() : trim(m.Work_Dir.view()) + Dir_Separator;
      if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Fourier Atoms File|*.atm|", "Load Atoms File", start,
                              path)) {
        guikit::dialog_select(118);
        guikit::field_put_text(1006, path);
      }
      break;
    }
    case 'm': {
      const int f = Changed_Field;
      if (f == 1003) {
        states({1006, 1271, 1268, grid}, false);
      } else if (f == 1004) {
        states({1006, 1271}, true);
        states({1268, grid}, false);
      } else if (f == 1005) {
        states({1006, 1271}, false);
        state(1268, true);
        const int n = int_of(1268);
        // The grid opens only once a count has been entered; a count of 0 keeps it closed.
        if (n != 0 && grid_disabled()) state(grid, true);
        if (n == 0) state(grid, false);
      } else if (f == 1268) {
        const int n = int_of(1268);
        if (n != 0) {
          if (grid_disabled()) state(grid, true);
          // A new count changes the number of rows and which of them can be edited.
          lay_out_atom_rows(n);
        } else {
          state(grid, false);
        }
      }
      break;
    }
    case 'r': {
      guikit::clear_error();
      int radio = 0;
      guikit::field_get_radio(1003, radio);
      if (radio == 1) {
        m.mark(5) = 0;
      } else if (radio == 2) {
        const std::string f = trim(text_of(1006));
        // Returns before storing, so a missing or overlong name leaves the earlier Atoms_File in
        // place.
        if (f.size() > Name_Length || f.empty()) return page_error("Some fields on Atoms informations are undefined");
        m.Atoms_File = f;
      } else if (radio == 3) {
        // A larger count is cut without a message: 900 typed gives 800 atoms, the limit that the
        // directive reader also keeps.
        const int n = std::min(int_of(1268), Max_Input_Atoms);
        if (n <= 0) {
          m.Atom_List.N_Atoms = 0;
          m.Atom_List.Atoms.clear();
        } else {
          // The atoms are built in a separate list and moved into Model at the end, together with
          // the count, so the two agree.
          std::vector<atoms::Atom_Site_Type> list(static_cast<std::size_t>(n));
          for (int i = 1; i <= n; ++i) {
            auto& a = list[static_cast<std::size_t>(i - 1)];
            // Gives the members that have no grid column their starting values.
            atoms::Init_Atom_Record(a);
            std::string label;
            guikit::grid_get_text(grid, 1, i, label);
            // Labels hold at most 4 characters, as in the "atom" directive.
            a.Label = trim(label).substr(0, std::min<std::size_t>(4, trim(label).size()));
            double v[5] = {};
            // Grid columns 2 to 6 fill v[0] to v[4]: x, y, z, Occ and Biso. Column 1 is the label
            // read above.
            for (int c = 0; c < 5; ++c) guikit::grid_get_real(grid, c + 2, i, v[c]);
            a.X = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
            a.Occ = static_cast<float>(v[3]);
            a.Biso = static_cast<float>(v[4]);
          }
          m.Atom_List.Atoms = std::move(list);
          m.Atom_List.N_Atoms = n;
        }
      }
      if (guikit::error_set()) page_error("Some fields on Atoms informations are undefined");
      break;
    }
    default: break;
  }
}

namespace {
// The order must match Column_Of and the code tables in input_file.cpp: h, k, l, fo, fc, si, ph,
// a, b. Field 1140 stands sixth and so holds the column of si.
const std::array<int, 9> Column_Fields{1130, 1132, 1133, 1134, 1135, 1140, 1131, 1136, 1137};
const std::array<int, 3> Limit_Fields{1077, 1149, 1150};
void reflection_fields(bool on) {
  for (int f : Column_Fields) state(f, on);
  for (int f : Limit_Fields) state(f, on);
}
}  // namespace

void Reflections_Page(std::string_view mode) {
  guikit::dialog_select(115);
  auto& m = Model;
  switch (mode_letter(mode)) {
    case 'i': reflection_fields(false); break;
    case 'w':
      guikit::field_put_text(1050, m.Reflections_File.trimmed());
      guikit::field_put_real(1077, m.S_Min);
      guikit::field_put_real(1149, m.S_Max);
      guikit::field_put_real(1150, m.Sigma_Cut);
      for (std::size_t c = 0; c < 9; ++c) guikit::field_put_int(Column_Fields[c], m.Column_Of[c]);
      break;
    case 'b': {
      std::string path;
      const std::string start = m.Work_Dir.is_blank() ? std::string() : trim(m.Work_Dir.view()) + Dir_Separator;
      if (guikit::choose_file(guikit::Chooser_Mode::Open, 0, "Fourier Reflections File|*.fou|", "Load Reflections File",
                              start, path)) {
        guikit::dialog_select(115);
        guikit::field_put_text(1050, path);
        // The column and limit fields are closed by "init" and open once a file has been chosen.
        reflection_fields(true);
      }
      break;
    }
    case 'r': {
      guikit::clear_error();
      const std::string f = trim(text_of(1050));
      // An empty or overlong name stores nothing from this page, so the limits and columns in
      // Model keep their values.
      if (f.empty() || f.size() > Name_Length) {
        page_error(f.empty() ? "You need select a reflection file"
                             : "Some fields are undefined on Reflections Information: the name is longer than 150 characters");
      } else {
        m.Reflections_File = f;
        m.S_Min = real_of(1077);
        m.S_Max = real_of(1149);
        m.Sigma_Cut = real_of(1150);
        for (std::size_t c = 0; c < 9; ++c) m.Column_Of[c] = int_of(Column_Fields[c]);
      }
      if (guikit::error_set()) page_error("Some fields are undefined on Reflections Information");
      break;
    }
    default: break;
  }
}

void Peaks_Page(std::string_view mode) {
  guikit::dialog_select(109);
  auto& m = Model;
  switch (mode_letter(mode)) {
    case 'i': state(1030, false); break;
    case 'w':
      if (m.Num_Peaks == 0) {
        guikit::field_put_check(1031, false);
      } else {
        guikit::field_put_check(1031, true);
        guikit::field_put_int(1030, m.Num_Peaks);
        // With the file code abc the field shows abc.pks. It is for display, as the read mode does
        // not take it back.
        guikit::field_put_text(1123, trim(m.File_Code.view()) + ".pks");
      }
      break;
    case 'm':
      if (Changed_Field == 1031) {
        if (check_of(1031)) {
          state(1030, true);
          guikit::field_put_text(1123, "codefil.pks");
        } else {
          state(1030, false);
          guikit::field_put_text(1123, "");
        }
      }
      break;
    case 'r': {
      guikit::clear_error();
      // Zero stands for no peak search, and it stays so unless the box is checked.
      m.Num_Peaks = 0;
      const bool on = check_of(1031);
      m.mark(9) = on ? 1 : 0;
      if (on) m.Num_Peaks = int_of(1030);
      if (guikit::error_set()) page_error("Some fields are undefined on Peaks Dialog");
      break;
    }
    default: break;
  }
}

// List_Mode adds two choices: 1 for the atom list and 2 for the distances, so 3 means both and 0
// neither.
void List_Page(std::string_view mode) {
  guikit::dialog_select(105);
  auto& m = Model;
  switch (mode_letter(mode)) {
    case 'i': states({1119, 1122, 1126}, false); break;
    case 'w':
      if (m.List_Mode == 0) states({1119, 1122, 1126}, false);
      if (m.List_Mode == 1 || m.List_Mode == 3) guikit::field_put_check(1064, true);
      if (m.List_Mode == 2 || m.List_Mode == 3) {
        guikit::field_put_check(1118, true);
        states({1119, 1122, 1126}, true);
        guikit::field_put_real(1119, m.Dist_Min);
        guikit::field_put_real(1122, m.Dist_Max);
        guikit::field_put_real(1126, m.Angle_Dist_Max);
      }
      break;
    case 'm':
      if (Changed_Field == 1118) states({1119, 1122, 1126}, check_of(1118));
      break;
    case 'r':
      guikit::clear_error();
      m.List_Mode = check_of(1064) ? 1 : 0;
      if (check_of(1118)) {
        // With both boxes checked this gives 1 + 2 = 3. With the distance box off, the three
        // limits in Model keep their values.
        m.List_Mode += 2;
        m.Dist_Min = real_of(1119);
        m.Dist_Max = real_of(1122);
        m.Angle_Dist_Max = real_of(1126);
      }
      // This mark carries the mode itself, 0 to 3, as the "list" directive also stores it.
      m.mark(13) = m.List_Mode;
      if (guikit::error_set()) page_error("Some fields are undefined on List Information");
      break;
    default: break;
  }
}

}  // namespace qv::fourier
