/*
 * Prepares the CFL file for a PDF calculation from dialog 184. The shared PDF_Input holds the
 * structure, the settings and the panel texts between openings of the dialog. An import fills the
 * structure and writes it out as editable text; Save and Run parse that text back with
 * Panels_To_Structure, turn the state into lines with PDF_CFL_Lines and write them. The panels are
 * thus the source of what is saved, and a failure on the way restores the earlier state and keeps
 * the dialog open.
 */
#include "plotter/pattern_operations/pdf_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "library/messages/message_windows.h"
#include "library/spacegroups/set_spacegroup.h"
#include "library/spacegroups/symmetry_error.h"
#include "library/structure_files/cfl_items.h"
#include "library/structure_files/cfl_writer.h"
#include "library/structure_files/read_structure.h"
#include "library/structure_files/structure_files_error.h"
#include "library/text/text_basics.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/messages.h"
#include "platform/runtime/edit_format.h"
#include "platform/runtime/fixed_text.h"
#include "platform/runtime/units.h"
#include "plotter/datafiles/file_writing.h"
#include "plotter/plot_engine/plot_redraw.h"

namespace qv::pattern_operations {

namespace sf = structure_files;

namespace {

constexpr int Dialog = 184;
constexpr int Button_Cif = 1452, Button_Cfl = 1681, Button_Pcr = 1685, Button_Shx = 1686;
constexpr int Field_Cell = 1709, Field_Spg = 1373, Field_Atoms = 1687, Radio_Neutrons = 1700;
constexpr int Field_R_Min = 1689, Field_R_Max = 1691, Field_R_Step = 1693, Field_Q_Max = 1695;
constexpr int Field_Q_Damp = 1697, Field_Q_Broad = 1699, Field_Delta_Lin = 1703, Field_Delta_Quad = 1705;
constexpr int Field_Output = 1707, Button_Save = 1706, Button_Run = 1708;
constexpr char CR = '\r';
constexpr std::string_view CRLF = "\r\n";
constexpr std::size_t Max_Line = 132;  // the keyword readers' line
constexpr int Max_Atom_Lines = 400;

std::string trim(std::string_view s) { return std::string(runtime::Trim_Right(runtime::Adjust_Left(s))); }

std::string format(std::string_view fmt, std::initializer_list<runtime::Out_Item> items) {
  return runtime::Format_Text(fmt, items);
}

// One row per import button: the event loop finds the row by `button`, `mode` tells the structure
// reader the format, and `no_atoms` is the message shown when the reader gives none of its own.
struct Import_Kind {
  int button;
  const char* title;
  const char* filter;
  const char* mode;
  const char* no_atoms;
};
constexpr Import_Kind Imports[] = {
    {Button_Cif, "Import a CIF to a CFL file", "Select a CIF file (*.cif)|*.cif|", "CIF",
     "The number of atoms is zero!, Check the CIF file "},
    {Button_Cfl, "Import a CFL file", "Select a CFL file (*.cfl)|*.cfl|", "CFL",
     "The number of atoms is zero!, Check the CFL file "},
    {Button_Pcr, "Import a PCR file", "Select a PCR file (*.pcr)|*.pcr|", "PCR",
     "The number of atoms is zero!, Check the PCR file "},
    {Button_Shx, "Import a SHELX file", "Select a SHELX file (*.res, *.inp)|*.res;*.inp|", "SHX",
     "The number of atoms is zero!, Check the SHELX file "},
};

// The free-format numbers of a text (blanks and commas between them).
bool read_numbers(std::string_view text, std::vector<float>& v) {
  // Commas become blanks first, so "5.4, 5.4" and "5.4 5.4" read alike and a doubled comma adds no
  // empty value. An empty text succeeds with no numbers, so the caller has to check the count.
  v.clear();
  std::string t(text);
  std::replace(t.begin(), t.end(), ',', ' ');
  const char* p = t.c_str();
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return true;
    char* end = nullptr;
    errno = 0;
    const double d = std::strtod(p, &end);
    // A number must be followed by a blank, a tab or the end: "90.0x" refuses the whole text
    // instead of giving 90. Out-of-range values, infinities and NaN are refused too.
    if (end == p || errno != 0 || !std::isfinite(d) || (*end != '\0' && *end != ' ' && *end != '\t')) return false;
    v.push_back(static_cast<float>(d));
    p = end;
  }
}

// The eight settings in their fields, in the order of the file.
struct Setting_Field {
  // Ties a field to a member of the state, so that showing and reading the settings run over the
  // same table. `start` is the value set before the field is read.
  int field;
  float PDF_Input_State::*value;
  float start;
};
constexpr Setting_Field Settings[] = {
    {Field_R_Min, &PDF_Input_State::r_min, 0.5f},       {Field_R_Max, &PDF_Input_State::r_max, 20.0f},
    {Field_R_Step, &PDF_Input_State::r_step, 0.01f},    {Field_Q_Max, &PDF_Input_State::q_max, 30.0f},
    {Field_Q_Damp, &PDF_Input_State::q_damp, 0.012f},   {Field_Q_Broad, &PDF_Input_State::q_broad, 0.02f},
    {Field_Delta_Lin, &PDF_Input_State::delta_lin, 0.1f}, {Field_Delta_Quad, &PDF_Input_State::delta_quad, 0.2f},
};

std::string text_of(int field) {
  std::string t;
  guikit::field_get_text(field, t);
  return t;
}

// One import: the structure read into copies, kept only when it holds atoms.
bool import_structure(const Import_Kind& kind, std::string& imported) {
  auto& s = PDF_Input;
  std::string chosen;
  if (!guikit::choose_file(guikit::Chooser_Mode::Open, 0, kind.filter, kind.title, s.import_file, chosen) ||
      runtime::Trimmed_Length(chosen) == 0)
    return false;
  // Remembered before the file is read, so the next chooser starts from this name even when the
  // import fails.
  s.import_file = chosen;
  cell::Cell_Type c = s.cell;
  symmetry::SpaceGroup_Type g;
  atoms::Atom_Site_List_Type a;
  sf::Read_Structure_File(chosen, c, g, a, kind.mode);
  // The state is still untouched here, so a failed read leaves the earlier structure and panels in
  // place. The reader's message is preferred; the text of the table serves when it is blank or
  // when the file simply held no atoms.
  if (sf::Structure_Files_Error_State.flag || a.N_Atoms <= 0) {
    const std::string m = trim(sf::Structure_Files_Error_State.message.view());
    messages::Show_Error(sf::Structure_Files_Error_State.flag && !m.empty() ? m : std::string(kind.no_atoms));
    return false;
  }
  // An accepted import goes into the shared state at once, so a later Cancel does not take it
  // back. The panels are built from that state, which is why it is set first.
  s.cell = c;
  s.spg = g;
  s.atoms = a;
  Load_PDF_Panels(s.cell_text, s.spg_text, s.atoms_text);
  imported = chosen;
  return true;
}

// The CFL file the dialog last wrote, which it replaces without asking.
datafiles::Own_Written_File& own_cfl_file() {
  // Static, so the record outlasts one opening of the dialog.
  static datafiles::Own_Written_File own;
  return own;
}

bool write_lines(const std::string& file, const std::vector<std::string>& lines, std::string& why) {
  datafiles::Text_File_Writer w;
  if (!w.open(file)) {
    why = "The CFL file " + file + " could not be created";
    return false;
  }
  for (const auto& l : lines) w.line(l);
  if (!w.commit()) {
    why = "The CFL file " + file + " could not be written";
    return false;
  }
  // Recorded only after the commit; a failed write must not mark a file as the dialog's own, since
  // it could then be replaced without a question.
  datafiles::Take_Own_File(file, own_cfl_file());
  return true;
}

}  // namespace

// Needs the dialog loaded, as it also fills the three fields. The texts passed may be members of
// PDF_Input itself: they are built only from its cell, spg and atoms. The formats round, so a
// length of 5.431021 appears as 5.43102, and that is the value a later Save reads back.
void Load_PDF_Panels(std::string& cell_text, std::string& spg_text, std::string& atoms_text) {
  const auto& s = PDF_Input;
  const auto& l = s.cell.Lengths;
  const auto& a = s.cell.Angles;
  cell_text = trim(format("(3F12.5,3F10.4)", {l[0], l[1], l[2], a[0], a[1], a[2]}));
  spg_text = trim(s.spg.HM_Symbol.view());
  // No fixed size: every atom keeps its lines.
  atoms_text.clear();
  for (int i = 1; i <= s.atoms.N_Atoms && i <= static_cast<int>(s.atoms.Atoms.size()); ++i) {
    const auto& at = s.atoms.Atoms[static_cast<std::size_t>(i - 1)];
    std::string line = "Atom " + trim(at.Label.view()) + "  " + std::string(at.Chem_Symbol.view()) + "  " +
                       format("(5F9.5)", {at.X[0], at.X[1], at.X[2], at.Biso, at.Occ});
    atoms_text.append(runtime::Trim_Right(line)).append(CRLF);
    // An anisotropic atom takes a second line with its six U values, so the panel can hold more
    // lines than atoms.
    if (trim(at.Thermal_Type.view()) == "aniso") {
      std::string u = std::string(at.U_Type.view()) + "    " +
                      format("(6F12.6)", {at.U[0], at.U[1], at.U[2], at.U[3], at.U[4], at.U[5]});
      atoms_text.append(runtime::Trim_Right(u)).append(CRLF);
    }
  }
  guikit::field_put_text(Field_Cell, cell_text);
  guikit::field_put_text(Field_Spg, spg_text);
  guikit::field_put_text(Field_Atoms, atoms_text);
}

// Cuts at line feeds, drops one carriage return before each and leaves out blank lines. "a", an
// empty line and "b" give a count of 2, and a last line without a line feed is still taken.
// Leading blanks stay.
void Split_Text_Lines(std::string_view text, std::vector<std::string>& lines, int& count) {
  lines.clear();
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == CR) l.remove_suffix(1);
    if (runtime::Trimmed_Length(l) > 0) lines.emplace_back(l);
    start = end + 1;
  }
  count = static_cast<int>(lines.size());
}

// Checks the cell, then the space group, then the atoms, and reports the first failure. Everything
// is built in local objects and reaches PDF_Input only at the end, so a refusal leaves the kept
// structure whole. `why` may be null.
void Panels_To_Structure(std::string_view cell_text, std::string_view spg_text, std::string_view atoms_text,
                         bool& ok, std::string* why) {
  ok = false;
  std::string reason;
  const auto refuse = [&](std::string text) {
    if (why != nullptr) *why = std::move(text);
  };
  std::vector<float> v;
  if (!read_numbers(cell_text, v) || v.size() != 6)
    return refuse("Cell parameters: six numbers are needed, not '" + trim(cell_text) + "'");
  cell::Cell_Type c;
  cell::Set_Cell_Params({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, c);
  if (cell::Cell_Error_State.flag)
    return refuse("Cell parameters: " + trim(cell::Cell_Error_State.message.view()) + ": '" + trim(cell_text) + "'");
  symmetry::SpaceGroup_Type g;
  const std::string symbol = trim(spg_text);
  if (symbol.empty()) return refuse("Space Group: the panel is blank");
  symmetry::Set_SpaceGroup(symbol, g);
  if (symmetry::Symmetry_Error_State.flag)
    return refuse("Space Group: " + trim(symmetry::Symmetry_Error_State.message.view()));

  const std::string panel_error = std::string("Error reading the atoms panel!") + CR;
  std::vector<std::string> lines;
  int n = 0;
  Split_Text_Lines(atoms_text, lines, n);
  if (n > Max_Atom_Lines)
    return refuse(panel_error + "the panel holds " + std::to_string(n) + " lines; at most " +
                  std::to_string(Max_Atom_Lines) + " are read");
  int n_atoms = 0;
  for (int i = 0; i < n; ++i) {
    const std::string& l = lines[static_cast<std::size_t>(i)];
    if (l.size() > Max_Line)
      return refuse(panel_error + "line " + std::to_string(i + 1) + " holds " + std::to_string(l.size()) +
                    " characters; at most 132 are read");
    // The list is allocated before the reader runs, so its size is counted here from the first
    // four letters in any case. "Atom C1", a line of U values and "ATOM O1" are three lines but
    // two atoms.
    const std::string head = text::Upper_Case(runtime::Adjust_Left(l).substr(0, 4));
    if (head == "ATOM") ++n_atoms;
  }
  atoms::Atom_Site_List_Type a;
  int ierr = 0;
  atoms::Allocate_Atom_List(n_atoms, a, &ierr);
  if (ierr != 0) return refuse(panel_error + "no room for " + std::to_string(n_atoms) + " atoms");
  if (n > 0) sf::Read_CFL_Atoms(lines, 1, n, a);
  if (sf::Structure_Files_Error_State.flag)
    return refuse(panel_error + trim(sf::Structure_Files_Error_State.message.view()));
  PDF_Input.cell = c;
  PDF_Input.spg = g;
  PDF_Input.atoms = a;
  ok = true;
}

// Reads PDF_Input, so the caller has to store the new state there first. On failure `lines` may be
// partly filled and is not to be used.
bool PDF_CFL_Lines(std::string_view imported, std::vector<std::string>& lines, std::string& why) {
  const auto& s = PDF_Input;
  const auto f94 = [](float x) { return format("(F9.4)", {x}); };
  lines.clear();
  lines.emplace_back("PATTERN_1   1.00");
  lines.push_back(runtime::Trimmed_Length(imported) > 0
                      ? "Title   CFL-file imported from file:" + trim(imported)
                      : std::string("Title   CFL-file created by Serapont-2006:"));
  lines.emplace_back("!           Rmin    Rstep     Rmax ");
  // Minimum, step, maximum: not the order of the Settings table. Each number takes nine columns,
  // so 0.5 is written as three blanks and 0.5000.
  lines.push_back("PDF_RANGE " + f94(s.r_min) + f94(s.r_step) + f94(s.r_max));
  lines.push_back("QMAX  " + f94(s.q_max));
  lines.push_back("DAMP  " + f94(s.q_damp));
  lines.push_back("BROAD " + f94(s.q_broad));
  lines.push_back("JOBTYPE " + s.jobtype);
  lines.emplace_back("PHASE_01   1.00");
  int unit = -1;
  // Write_CFL writes to a unit, so the block goes to one held in memory and is cut into lines
  // afterwards.
  text::Get_Free_Unit(unit);
  if (unit < 0 || runtime::Connect_Unit_To_Memory(unit) != 0) {
    why = "No free unit for the structure block";
    return false;
  }
  const bool ok = sf::Write_CFL(unit, s.cell, s.spg, s.atoms);
  // The text is fetched before the unit is closed, and the unit is closed before the result is
  // tested, so that a failure does not leave it open.
  const std::string block = runtime::Memory_Unit_Output(unit);
  runtime::Close_Unit(unit);
  if (!ok) {
    why = trim(sf::Structure_Files_Error_State.message.view());
    return false;
  }
  std::size_t start = 0;
  while (start < block.size()) {
    // A last line without a line feed runs to the end of the block. Blank lines are kept here,
    // unlike in Split_Text_Lines.
    const std::size_t end = std::min(block.find('\n', start), block.size());
    lines.push_back(block.substr(start, end - start));
    start = end + 1;
  }
  lines.push_back("DELTAS" + f94(s.delta_lin) + f94(s.delta_quad));
  return true;
}

// An empty cfl_name on return means that nothing was written in this opening. run_requested is
// true only after a successful write started with the Run button.
void Write_PDF_CFL_File(std::string& cfl_name, bool& run_requested) {
  auto& s = PDF_Input;
  cfl_name.clear();
  run_requested = false;
  if (!guikit::dialog_load(Dialog)) return;
  guikit::dialog_show(guikit::Dialog_Mode::Semi_Modeless);
  if (runtime::Trimmed_Length(s.cell_text) > 0 && runtime::Trimmed_Length(s.spg_text) > 0 &&
      runtime::Trimmed_Length(s.atoms_text) > 0)
    Load_PDF_Panels(s.cell_text, s.spg_text, s.atoms_text);
  guikit::field_put_text(Field_Output, "PDF_CFL_File.cfl");
  // Zero means no settings have been stored yet; the fields then keep what the dialog itself
  // shows.
  if (s.radiation != 0) {
    for (const auto& f : Settings) guikit::field_put_real(f.field, s.*(f.value));
    guikit::field_put_text(Field_Output, s.cfl_name);
    guikit::field_put_radio(s.radiation == 2 ? Radio_Neutrons + 1 : Radio_Neutrons);
  }
  // Stays empty when the structure was typed or kept from an earlier opening, and the title line
  // then names no source file.
  std::string imported;  // the file imported in this opening
  for (;;) {
    const guikit::Message m = guikit::next_message();
    if (m.kind == guikit::Message_Kind::Expose && m.window == guikit::Main_Window) {
      plot_engine::Refresh_Plot_Window();
      continue;
    }
    if (m.kind == guikit::Message_Kind::Close_Request) break;
    if (m.window != Dialog || m.kind != guikit::Message_Kind::Push_Button) continue;
    guikit::dialog_select(Dialog);
    if (m.value1 == guikit::Button_Cancel) break;
    const auto kind = std::find_if(std::begin(Imports), std::end(Imports),
                                   [&](const Import_Kind& k) { return k.button == m.value1; });
    if (kind != std::end(Imports)) {
      import_structure(*kind, imported);
      guikit::dialog_select(Dialog);
      continue;
    }
    if (m.value1 != Button_Save && m.value1 != Button_Run) continue;
    // A file under the name typed that this dialog did not write (a
    // structure of the user's among them) is replaced only on Yes; No, the
    // default, keeps it and the dialog open.
    const std::string typed = trim(text_of(Field_Output));
    // A blank name skips the question, because it is refused further down.
    if (!typed.empty() && !datafiles::May_Replace_File(typed, own_cfl_file(), "Prepare a CFL file for Serlona")) {
      guikit::dialog_select(Dialog);
      continue;
    }

    // Everything is read and checked before anything is kept or written.
    PDF_Input_State next = s;
    for (const auto& f : Settings) {
      double v = f.start;
      guikit::field_get_real(f.field, v);
      next.*(f.value) = static_cast<float>(v);
    }
    next.cfl_name = trim(text_of(Field_Output));
    // Position 1 stands for neutrons and 2 for X-rays; the value set here applies unless the field
    // changes it.
    int position = 1;
    guikit::field_get_radio(Radio_Neutrons, position);
    next.radiation = position == 2 ? 2 : 1;
    next.jobtype = next.radiation == 2 ? "X-rays" : "Neutrons";
    next.cell_text = text_of(Field_Cell);
    next.spg_text = text_of(Field_Spg);
    next.atoms_text = text_of(Field_Atoms);
    // Taken before the panels are parsed, because a successful parse already overwrites the
    // structure in the shared state.
    const PDF_Input_State before = s;
    bool ok = false;
    std::string why;
    Panels_To_Structure(next.cell_text, next.spg_text, next.atoms_text, ok, &why);
    if (ok) {
      // The parse stored the new structure in s, while next still holds the old one. Without these
      // three copies, the assignment to s would bring the old structure back.
      next.cell = s.cell;
      next.spg = s.spg;
      next.atoms = s.atoms;
      s = next;
      std::vector<std::string> lines;
      // The order matters: a blank name stops before anything is built, and the file is opened
      // only once all its lines exist.
      ok = !s.cfl_name.empty() && PDF_CFL_Lines(imported, lines, why) && write_lines(s.cfl_name, lines, why);
      if (s.cfl_name.empty()) why = "Name of the output CFL file: the field is blank";
      // Puts back the structure, settings and texts together, so the shared state does not
      // describe a file that was not written.
      if (!ok) s = before;
    }
    if (!ok) {
      messages::Show_Error(why);
      guikit::dialog_select(Dialog);
      continue;
    }
    cfl_name = s.cfl_name;
    run_requested = m.value1 == Button_Run;
    break;
  }
  guikit::dialog_select(Dialog);
  guikit::dialog_unload();
}

}  // namespace qv::pattern_operations
