// The dialogs of the 3-D model window: the observer (123) and the light
// (130) with their trackbars, position fields and small diagrams, the scale
// factors (131), the colours, the model counts (132) and the about box
// (the plotter's dialog 103).
// Uses: model_state.h, model_build.h, model_window.h (the rendering); the
// plotter's configuration texts and window units; the kit's dialogs,
// controls, drawing and colour chooser; the library's message boxes.
//
// The observer and light dialogs are semi-modeless: each polls the kit's
// messages itself, renders the model after every trackbar change and ends
// with its close button (1257) or Cancel (2); every other message is
// dropped meanwhile.
#pragma once
#include <string_view>

namespace qv::model3d {

void Observer_Dialog();
void Light_Dialog();
// Fill the loaded dialog 123 (130): the position fields (F8.2), for the
// observer also status parts 3 and 4 of the model window (" Rotation : ",
// " Elevation : "), and the 300 x 100 diagram in picture 1311 (1045): the
// view from above with the rotation mark at (75 + 40 sin R, 50 - 40 cos R)
// and the view from the side with the elevation mark at (225 + 40 cos E,
// 50 + 40 sin E), in units 0..300 by 0..100.
void Draw_Observer_Diagram();
void Draw_Light_Diagram();

// Dialog 131: three factors, each a finite number from 0.2 to 5.0, or
// "Invalid value. Try again." and none is taken. On OK with valid values
// the model is rebuilt and rendered.
void Scale_Dialog();
// True when the factor can be taken.
bool Scale_Factor_Valid(double factor);
// The kit's colour chooser opened on `colour`; true (and `colour` the
// choice) when confirmed.
bool Choose_Model_Colour(int& colour);
void Model_Info_Dialog();
void About_Model_Dialog();

}  // namespace qv::model3d
