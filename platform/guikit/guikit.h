// The GUI kit: our own window layer for the windowed programs. One thread
// and no callbacks: programs poll one message queue. This library is the
// model (windows, dialogs, controls, menus, drawing on cairo surfaces, hard
// copies, choosers, the command runner); whatever plays the user is handed
// down to it as the table of session_table.h. The headless session of
// platform/guikit_session (scripts, transcripts, snapshots, the test
// harness) installs one; without one the kit runs unattended.
//
// The kit routines that the programs' descriptions name, and the calls of
// this layer that stand for them:
//   WMessageBox        message_box (codes through buttons_from_code,
//                      icon_from_code, default_button_from_code)
//   WindowOpenChild    open_child_window
//   WEditFile          editor_open
//   WEditPutTextPart   editor_put_text (with editor_end for the end position)
//   WindowCloseChild   close_child_window
// Windows, dialogs, controls, grids, menus and the cursor:
//   WindowOpen             open_main_window (Main_Window_Options: place, size,
//                          menu, toolbar, content dialog, status bar, on top)
//   WindowTitle            set_window_title
//   WDialogLoad            dialog_load (loads the dialog's tab pages with it)
//   WDialogSelect          dialog_select
//   WDialogShow            dialog_show; the exit button: dialog_exit_button
//   WDialogUnload          dialog_unload
//   WDialogPutString       field_put_text        WDialogGetString   field_get_text
//   WDialogPutInteger      field_put_int         WDialogGetInteger  field_get_int
//   WDialogPutReal         field_put_real        WDialogGetReal     field_get_real
//   WDialogPutCheckBox     field_put_check       WDialogGetCheckBox field_get_check
//   WDialogPutRadioButton  field_put_radio       WDialogGetRadioButton field_get_radio
//   WDialogPutMenu         field_put_options     WDialogGetMenu     field_get_option
//   WDialogPutOption       field_put_option
//   WDialogFieldState      field_set_state (codes through field_state_from_code)
//   WDialogClearField      field_clear
//   WGridRows              grid_set_rows
//   WGridLabelRow          grid_set_row_label
//   WGridStateCell         grid_set_cell_state
//   WGridPutCellString     grid_put_text         WGridGetCellString grid_get_text
//   WGridPutCellInteger    grid_put_int          WGridGetCellInteger grid_get_int
//   WGridPutCellReal       grid_put_real         WGridGetCellReal   grid_get_real
//   WGridPutCellCheckBox   grid_put_check
//   WGridGetCheckBox       grid_get_check_column (the whole column)
//   WMenuSetState          set_menu_enabled (state 1), set_menu_check (state 2)
//   WMenuSetString         set_menu_caption
//   WCursorShape           set_cursor (codes through cursor_from_code)
// The kit's last-error state is error_code, clear_error and input_error;
// switching field-changed (and other) messages on and off is enable_messages.
//
// Drawing, presentation graphics, hard copies, choosers and the system:
//   IGrSelect          select_window, select_bitmap, select_drawing_field
//   IGrArea, IGrUnits  set_graphics_area, set_graphics_units
//   IGrColourN         set_colour (set_second_colour, set_background_colour)
//   IGrCircle          draw_circle (draw_ellipse, draw_polygon, draw_arrow)
//   WGrTextFont        set_text_font (family, style bits, width, height)
//   WBitmapPut         copy_bitmap
//   IPgUnits           set_presentation_units
//   IPgUnitsZ          Surface_View::z1, z2 of plot_surface
//   IPgConFill2        plot_filled_contours (plot_contour_lines, plot_colour_key)
//   WHardcopyOptions   hardcopy_options_dialog (hardcopy_begin, hardcopy_end)
//   WSelectFile        choose_file; several files: choose_files, selection_text
//   WSelectDir         choose_directory
//   WHelpFile          show_help_file
//   IOsCommand         run_command (os::Run_Options for the working directory)
//   IOsVariable        os::environment_text
//   IOsDirName         os::current_directory
//   IOsDirChange       os::change_directory
//   IOsDirMake         os::make_directory
//   IOsDirCount        os::count_directory (os::list_directory)
// The system information (operating system, directory separator, screen
// size): operating_system, directory_separator, screen_width, screen_height.
// Starting the kit: guikit_session::initialise (platform/guikit_session), or
// guikit_qt::initialise (platform/guikit_qt), which chooses between the Qt
// backend and the headless session.
#pragma once
#include "platform/guikit/choosers.h"
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/contours.h"
#include "platform/guikit/controls.h"
#include "platform/guikit/cursor.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/display_list.h"
#include "platform/guikit/form_picture.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/grids.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/main_window.h"
#include "platform/guikit/menu_items.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/resources.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/screen_table.h"
#include "platform/guikit/session_table.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/statusbar.h"
#include "platform/guikit/symbol_font.h"
#include "platform/guikit/system.h"
#include "platform/guikit/tabs_trees.h"
#include "platform/guikit/text_encoding.h"
#include "platform/guikit/timer.h"
#include "platform/guikit/toolbars.h"
#include "platform/guikit/windows.h"
