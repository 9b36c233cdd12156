#include "InputState_internal.h"

#include <FL/Fl.H>

#include <set>

namespace {

struct Record {
    bool installed = false;
    Fl_Event_Dispatch previous = nullptr;
    std::set<int> keysDown;
    int wheel = 0;
    bool mouseSeen = false;
    int mouseX = 0;
    int mouseY = 0;
};

Record& record() {
    static Record state;
    return state;
}

void note(int event) {
    Record& state = record();
    switch (event) {
    case FL_KEYDOWN:
        // With the focus elsewhere a key can still arrive through a keyboard grab that is about
        // to end; its release would then go to another program and leave the key stuck.
        if (Fl::focus()) state.keysDown.insert(Fl::event_key());
        break;
    case FL_KEYUP:
        state.keysDown.erase(Fl::event_key());
        break;
    case FL_UNFOCUS:
        // Releases made while another program has the keyboard never reach this one.
        state.keysDown.clear();
        break;
    case FL_MOUSEWHEEL:
        state.wheel += Fl::event_dy();
        [[fallthrough]];
    case FL_PUSH:
    case FL_RELEASE:
    case FL_DRAG:
    case FL_MOVE:
    case FL_ENTER:
        // Kept at mouse events only, in screen terms: FLTK's event position also moves with key
        // events, and is relative to whichever native window the event came to.
        state.mouseSeen = true;
        state.mouseX = Fl::event_x_root();
        state.mouseY = Fl::event_y_root();
        break;
    default:
        break;
    }
}

int dispatch(int event, Fl_Window* window) {
    note(event);
    const Fl_Event_Dispatch previous = record().previous;
    return previous ? previous(event, window) : Fl::handle_(event, window);
}

} // namespace

void zt_InputState::install() {
    Record& state = record();
    if (state.installed) return;
    state.installed = true;
    state.previous = Fl::event_dispatch();
    Fl::event_dispatch(dispatch);
}

bool zt_InputState::keyDown(int fltkKey) {
    // FLTK can lose the focus without an event, when it makes a focused window anew.
    if (!Fl::focus()) record().keysDown.clear();
    return record().keysDown.count(fltkKey) != 0;
}

int zt_InputState::takeWheelDelta() {
    const int delta = record().wheel;
    record().wheel = 0;
    return delta;
}

bool zt_InputState::lastMousePosition(int& screenX, int& screenY) {
    const Record& state = record();
    if (!state.mouseSeen) return false;
    screenX = state.mouseX;
    screenY = state.mouseY;
    return true;
}
