// The headless session of the GUI kit: the script language (steps built in
// C++ or read from text), the session that plays a script on the kit's
// model through the table of platform/guikit/session_table.h, its
// transcript and snapshots, and the test harness. Programs start it with
// initialise(); tests with a Harness.
//
// Script steps of the kit's services (script.h has the whole text form):
//   message boxes and choosers   answer-box, answer-file, answer-files,
//                                answer-dir, answer-colour
//   dialogs and controls         press, set-text, set-int, set-real, check,
//                                focus, select-radio, choose-option,
//                                select-options, spin, track, select-tab,
//                                select-node, enter
//   grids                        focus-cell, set-cell, check-cell, choose-cell
//   windows, menus and toolbars  command, toolbar, highlight-menu, resize,
//                                close, mouse-down, mouse-move, mouse-up
//   time                         clock, timer
//   checks                       expect-shown, expect-text, expect-box,
//                                expect-run, expect-check, expect-option,
//                                expect-state, expect-cell, expect-rows,
//                                expect-tab, expect-node, expect-status,
//                                expect-cursor, expect-toolbar, expect-menu,
//                                snapshot
#pragma once
#include "platform/guikit_session/harness.h"
#include "platform/guikit_session/script.h"
#include "platform/guikit_session/session.h"
