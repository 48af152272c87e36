/*
 * Runs the generic-graphics mode as one message loop over a child window. Generic_Graphics_Main
 * opens and prepares the window, then hands each menu selection to Generic_Window_Command, whose
 * status comes back to the loop; -1 ends it. The commands fill or reset Generic_Graph_Data through
 * the readers and then draw from it, and the same record tells a repaint what to show. Drawing
 * goes to whichever target the kit has selected, so the window is selected before anything is
 * painted.
 */
#include "plotter/generic_graphics/generic_window.h"

#include <string>

#include "library/messages/message_windows.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
#include "plotter/generic_graphics/generic_data.h"
#include "plotter/generic_graphics/generic_drawing.h"
#include "plotter/generic_graphics/generic_print.h"
#include "plotter/generic_graphics/reader_support.h"
#include "plotter/generic_graphics/resources.h"
#include "plotter/generic_graphics/sequential_summary.h"
#include "plotter/plot_preferences_dialog/preferences_dialog.h"
#include "plotter/plot_state/configuration.h"

namespace qv::generic_graphics {

namespace {

namespace gk = guikit;

// Colours are packed as red + 256 * green + 65536 * blue, so white is 16777215.
constexpr int White = 255 + 256 * 255 + 65536 * 255;

// The window made ready when it opens: units 0..1 over the whole window,
// white paper.
void prepare_window() {
  gk::select_window(Generic_Window);
  gk::set_graphics_area(0, 0, 1, 1);
  gk::set_graphics_units(0, 0, 1, 1);
  gk::set_background_colour(White);
}

// Repaints from the record alone: with no plots loaded the title screen appears, otherwise the
// chart is drawn again.
void redraw() {
  gk::select_window(Generic_Window);
  if (Generic_Graph_Data.n_plots < 1) {
    Show_Generic_Title_Screen();
  } else {
    Draw_Generic_Graph();
  }
}

// Clears what both readers hold. Seq_Selection.kept is false afterwards, so the next sequential
// summary is read from its file.
void free_readers() {
  Free_Generic_Reader();
  Free_Seq_Selection();
}

// Draws only when the reader reports 0; a cancelled chooser or a refused file leaves the picture
// on screen as it was.
void open_steps(int& status) {
  Open_Generic_Data_File(status);
  if (status == 0) {
    gk::select_window(Generic_Window);
    Draw_Generic_Graph();
  }
}

}  // namespace

// Paints on the current target without selecting one, so the caller must have selected the window.
// Area and units are set again because a chart may have left others behind.
void Show_Generic_Title_Screen() {
  const auto& c = plot_state::Plotter_Configuration;
  gk::clear_target();
  gk::set_graphics_area(0, 0, 1, 1);
  gk::set_graphics_units(0, 0, 1, 1);
  gk::set_colour(255 * 65536);  // blue
  gk::set_text_justify(gk::Justify::Centre);
  gk::set_text_angle(0);
  gk::set_text_font(101, gk::Text_Bold, 0.05, 0.07);
  gk::draw_text(0.5, 0.6, c.Program_Name.trimmed());
  gk::set_text_font(101, gk::Text_Bold | gk::Text_Italic, 0.02, 0.04);
  gk::draw_text(0.5, 0.5, "Generic Graphics Mode");
  gk::set_text_font(101, gk::Text_Bold, 0.015, 0.03);
  gk::draw_text(0.5, 0.2, std::string(c.Version_Text.trimmed()) + "  " + std::string(c.Version_Date.trimmed()));
  // Style and justification go back to plain and left for whatever draws next; the colour stays
  // blue.
  gk::set_text_style(0);
  gk::set_text_justify(gk::Justify::Left);
}

void Generic_Window_Command(int command, int& status) {
  status = 0;
  auto& g = Generic_Graph_Data;
  switch (command) {
    case Command_Export_PS: Export_Generic_Graphics("ps"); break;
    case Command_Export_EMF: Export_Generic_Graphics("emf"); break;
    case Command_Reload: {
      // With no file to reload, the command behaves as Open.
      if (g.file_name.is_blank()) {
        open_steps(status);
        break;
      }
      const std::string path(g.file_name.trimmed());
      // The extension arrives in lower case, so "RUN.SEQ" compares as ".seq".
      const std::string ext = detail::extension_of(path);
      if (ext == ".gdf") {
        Read_Generic_Data_File(path, status);
      } else if (ext == ".seq") {
        // With false the kept summary goes straight back to the dialog; the file is read in full
        // only when nothing is kept.
        Read_Sequential_Summary(path, false, status);
      } else {
        messages::Show_Error("Incompatible format for Graphics representation!");
        status = 1;
      }
      if (status == 0) {
        gk::select_window(Generic_Window);
        Draw_Generic_Graph();
      }
      break;
    }
    case Command_Open: open_steps(status); break;
    case Command_Print: Print_Generic_Graphics(); break;
    case Command_Close:
      free_readers();
      prepare_window();
      gk::clear_target();
      Reset_Generic_Graph_Data();
      Show_Generic_Title_Screen();
      break;
    case Command_Exit:
      free_readers();
      gk::close_child_window(Generic_Window);
      Generic_Window = -1;
      // The window is already closed and its handle reset here, so the loop must return at once on
      // -1.
      status = -1;
      break;
    case Command_Preferences:
      if (Preferences_Editor) {
        Preferences_Editor(Generic_Window);
      } else {
        gk::select_window(Generic_Window);
        plot_preferences_dialog::Edit_Preferences();
      }
      gk::set_background_colour(White);
      gk::select_window(Generic_Window);
      break;
    default: break;
  }
}

void Generic_Graphics_Main(std::optional<bool> open_file) {
  Generic_Window = gk::open_child_window("Generic Graphics on Serapont", 1000, 600);
  if (Generic_Window < 0) {
    // The kit's error text has to be fetched before clear_error wipes it.
    messages::Show_Error("The generic graphics window cannot be opened: " + gk::error_message());
    gk::clear_error();
    return;
  }
  gk::set_window_menu(Generic_Window, Menu_Generic);
  gk::window_toolbar_load(Generic_Window, Toolbar_Generic);
  gk::clear_error();  // a toolbar without its images still sends its commands
  prepare_window();
  Reset_Generic_Graph_Data();
  if (!open_file) {
    Show_Generic_Title_Screen();
  } else if (*open_file) {
    // The status is dropped on purpose: a cancelled or failed opening still enters the loop, where
    // the user can try again.
    int status = 0;
    open_steps(status);
  }
  for (;;) {
    const gk::Message m = gk::next_message();
    switch (m.kind) {
      case gk::Message_Kind::Menu_Select: {
        int status = 0;
        Generic_Window_Command(m.value1, status);
        if (status == -1) return;
        break;
      }
      case gk::Message_Kind::Expose:
      case gk::Message_Kind::Resize: redraw(); break;
      case gk::Message_Kind::Close_Request:
        if (m.window == Generic_Window) {
          gk::close_child_window(Generic_Window);
          Generic_Window = -1;
          return;
        }
        break;
      default: break;
    }
  }
}

}  // namespace qv::generic_graphics
