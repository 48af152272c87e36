// The GUI kit: our own window layer for the windowed programs. One thread
// and no callbacks: programs poll one message queue. The backend is
// headless (a model, a script engine and cairo surfaces); drawing is real.
//
// The kit routines that the programs' descriptions name, and the calls of
// this layer that stand for them:
//   WMessageBox        message_box (codes through buttons_from_code,
//                      icon_from_code, default_button_from_code)
//   WindowOpenChild    open_child_window
//   WEditFile          editor_open
//   WEditPutTextPart   editor_put_text (with editor_end for the end position)
//   WindowCloseChild   close_child_window
#pragma once
#include "platform/guikit/common_dialogs.h"
#include "platform/guikit/contours.h"
#include "platform/guikit/dialogs.h"
#include "platform/guikit/display_list.h"
#include "platform/guikit/graphics.h"
#include "platform/guikit/hardcopy.h"
#include "platform/guikit/image_files.h"
#include "platform/guikit/kit_error.h"
#include "platform/guikit/kit_types.h"
#include "platform/guikit/messages.h"
#include "platform/guikit/presentation.h"
#include "platform/guikit/presentation_charts.h"
#include "platform/guikit/presentation_grids.h"
#include "platform/guikit/resources.h"
#include "platform/guikit/runner.h"
#include "platform/guikit/script.h"
#include "platform/guikit/session.h"
#include "platform/guikit/shapes.h"
#include "platform/guikit/symbol_font.h"
#include "platform/guikit/text_encoding.h"
#include "platform/guikit/windows.h"
