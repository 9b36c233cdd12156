#pragma once
// The program's own record of the input events FLTK dispatches to it: which keys are down, how
// far the wheel turned since it was last taken, and where the last mouse event happened. It sees
// only this program's events, so keys typed into other programs never show here.

namespace zt_app_internal {

class InputState {
public:
    // Starts recording through FLTK's event dispatch, handing every event on to the dispatch
    // function set before. A function a program installs later is found at the next call or
    // query and the record goes back in front of it, handing events on to it in turn; events
    // dispatched before that are not recorded. Putting back the function it replaced removes it.
    static void install();
    // Whether the key with this FLTK key value went down while the program held the keyboard
    // focus and has neither gone up (by its release event, or, at any later event, in the
    // system's own keyboard state where it keeps one) nor seen the program lose the focus since;
    // with the focus elsewhere every key is up.
    static bool keyDown(int fltkKey);
    // Vertical wheel notches since the last call, positive towards the user; resets to 0.
    static int takeWheelDelta();
    // Screen position in pixels of the last mouse event; false before the first one.
    static bool lastMousePosition(int& screenX, int& screenY);
};

} // namespace zt_app_internal
