#pragma once
// The program's own record of the input events FLTK dispatches to it: which keys are down, how
// far the wheel turned since it was last taken, and where the last mouse event happened. It sees
// only this program's events, so keys typed into other programs never show here.

class zt_InputState {
public:
    // Starts recording; later calls do nothing. A dispatch function set before stays in charge.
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
