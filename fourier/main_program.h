// The main program of the Fourier-map program VLumeria: the start-up, the
// message loop with the command table of the main window, New, the Edit
// commands, the exit sequence with its two questions, help, the About box
// and the title screen.
// Uses: every other part of the program; the kit's messages, dialogs,
// drawing and help viewer; the run time's arguments.
#pragma once
#include <optional>

#include "platform/guikit/resources.h"

namespace qv::fourier {

// The program: start-up, then the message loop until the exit sequence.
int Fourier_Map_Main();
// The two halves, for the tests.
void Fourier_Map_Start_Up();
void Fourier_Map_Message_Loop();
// One command of the main window's menu or toolbar; false for a number
// that is not in the table.
bool Run_Main_Command(int command);

void New_Fourier_Input();
void Edit_Input_Page(int page);
void Exit_Sequence();
void Show_Help();
void Draw_Title_Screen();
// The colour of the title screen's texts on a background (packed red, green,
// blue): blue on a light one, a light blue on a dark one.
int Title_Colour(int background);
void Show_About_Box();

// The program's resources: the menu, the toolbars, the strings and the dialogs.
const guikit::Resource_Set& Fourier_Resources();

}  // namespace qv::fourier
