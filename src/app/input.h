// The mouse's input owners and the state of the drags they hold.
#pragma once

#include <cstdint>

#include "app/panel.h"
#include "modelling/modelling.h"

// The TriangulationArea corner being dragged.
enum AreaCorner { CORNER_NONE, CORNER_B, CORNER_A };

enum InputButton { INPUT_LEFT, INPUT_RIGHT };
constexpr int NO_DRAG_OWNER = -1;

struct InputState {
    int16_t dragOrigin[2] = {0, 0};  // a rotation drag is active while x is not 0
    uint16_t dragVector[2] = {0, 0};
    bool rightButtonHeld = false;
    int16_t rightButtonLast[2] = {0, 0};
    int grabbedCorner = CORNER_NONE;
    int grabbedHandle = HANDLE_NONE;
    ControlPointDrag controlPointDrag;  // the Bezier control point being dragged
    EditSelection editSelection;  // the element the mesh editor or the Long-pipe editor drags
    bool selectionOnPipe = false;  // editSelection names a Long-pipe control point
    // The row of INPUT_OWNERS whose press claimed the drag, and the button that holds it.
    int dragOwner = NO_DRAG_OWNER;
    InputButton dragButton = INPUT_LEFT;
};
extern InputState inputState;

// The mouse goes to an ordered table of input owners (see input.cpp). A press is offered to each
// active owner in turn until one claims it by starting its drag; that owner alone then receives
// the moves and the release of its button. Every left release also ends at the control panel.
struct InputOwner {
    const char* name;
    bool (*active)();
    bool (*press)(InputButton button, int16_t x, int16_t y);  // true: the press starts this owner's drag
    void (*move)(int16_t x, int16_t y);
    void (*release)(InputButton button, int16_t x, int16_t y);
    // The history's name of a drag that changes the object, taken from press to release; null
    // for the drags that leave it.
    const char* change;
};
extern const InputOwner INPUT_OWNERS[];
extern const int INPUT_OWNER_COUNT;
void PressInput(InputButton button, int16_t x, int16_t y);
void MoveInput(int16_t x, int16_t y);
void ReleaseInput(InputButton button, int16_t x, int16_t y);
