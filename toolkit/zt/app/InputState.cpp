#include "InputState_internal.h"

#include <zt/platform/Platform.h>

#include <FL/Fl.H>

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

namespace {

// The record's own dispatch functions: one for each number of later functions it stands in
// front of, 0 to 15; past that, a newer one is left in charge.
constexpr int ZT_DISPATCH_FRONTS = 16;

struct Record {
    bool installed = false;
    // The dispatch functions the record hands events on to: [0] the one in charge before it
    // started (null for FLTK's own handling), then each one installed after it, oldest first.
    std::vector<Fl_Event_Dispatch> chain;
    // Whether the event being dispatched is with one of the later functions; one that hands the
    // event on to the function it replaced comes back to the record that way.
    bool inLaterFunction = false;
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

zt_platform::KeyReading systemReading(int key) {
    return zt_platform::threadKeyState(key);
}

bool isShift(int key) {
    return key == FL_Shift_L || key == FL_Shift_R;
}

// Whether the system's keyboard state tells the two Shift keys apart. Windows sends both as one
// key, which FLTK calls the left one.
bool systemKnowsShiftSides() {
    return systemReading(FL_Shift_L) != zt_platform::KeyReading::unknown &&
           systemReading(FL_Shift_R) != zt_platform::KeyReading::unknown;
}

// The key a key press is for: FLTK's key, or for a Shift key the one side the system has down
// that was not down before; FLTK's key where that leaves a doubt.
int pressedKey(const std::set<int>& keysDown) {
    const int key = Fl::event_key();
    if (!isShift(key) || !systemKnowsShiftSides()) return key;
    int pressed = 0, candidates = 0;
    for (const int side : {FL_Shift_L, FL_Shift_R}) {
        if (systemReading(side) == zt_platform::KeyReading::down && !keysDown.count(side)) {
            pressed = side;
            ++candidates;
        }
    }
    if (candidates == 1) return pressed;
    // A repeat of a Shift key already down.
    if (candidates == 0) return 0;
    return key;
}

// Drops the keys that the system's keyboard state has up. Windows sends no release for the
// first of two Shift keys let go, and keys released while its window menu has the keyboard
// never reach the window.
void dropReleasedKeys(std::set<int>& keysDown) {
    for (auto key = keysDown.begin(); key != keysDown.end();)
        key = systemReading(*key) == zt_platform::KeyReading::up ? keysDown.erase(key)
                                                                 : std::next(key);
}

void note(int event) {
    Record& state = record();
    switch (event) {
    case FL_KEYDOWN:
        // With the focus elsewhere a key can still arrive through a keyboard grab that is about
        // to end; its release would then go to another program and leave the key stuck.
        if (Fl::focus()) {
            const int key = pressedKey(state.keysDown);
            if (key != 0) state.keysDown.insert(key);
        }
        break;
    case FL_KEYUP:
        // Which Shift key went up only the system's state tells.
        if (!isShift(Fl::event_key()) || !systemKnowsShiftSides())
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
    dropReleasedKeys(state.keysDown);
}

// Whether the event is one that a Windows window, left with it unclaimed, hands to its window
// menu. Released, Alt and F10 put the window into the keyboard mode of that menu: the program
// would stand still inside event processing and its keys would go to the menu until Alt, Escape
// or a click ended it. A character typed with Alt held that nothing took (Alt+Enter, Alt+X) is
// looked up among the menu's keys, and a window without a menu answers with the system's beep.
// Alt+Space still opens the window menu, and keys without a character (Alt+F4) keep their own
// meaning. Elsewhere the claim changes nothing.
bool goesToWindowMenu(int event, int handled) {
    const int key = Fl::event_key();
    if (event == FL_KEYUP) return key == FL_Alt_L || key == FL_Alt_R || key == FL_F + 10;
    return event == FL_KEYDOWN && !handled && Fl::event_state(FL_ALT) && Fl::event_length() > 0 &&
           Fl::event_text()[0] != ' ';
}

// The record's dispatch function at `level` is the one it installs in front of chain[level];
// a later function that hands events on calls the one it replaced, so each level knows where
// the event goes next, and a program that removes its function by putting back the one it
// found tells the record which functions are gone.
int dispatchAt(int level, int event, Fl_Window* window) {
    Record& state = record();
    level = std::min(level, int(state.chain.size()) - 1);
    if (!state.inLaterFunction) {
        // A fresh event: a level below the newest means the functions above it were removed.
        state.chain.resize(std::size_t(level) + 1);
        note(event);
    }
    const Fl_Event_Dispatch next = state.chain[std::size_t(level)];
    const bool wasInLater = state.inLaterFunction;
    state.inLaterFunction = level > 0;
    const int handled = next ? next(event, window) : Fl::handle_(event, window);
    state.inLaterFunction = wasInLater;
    // Claimed once, by the outermost call, whatever the functions behind it answered.
    return !wasInLater && goesToWindowMenu(event, handled) ? 1 : handled;
}

template <int LEVEL> int dispatchFrom(int event, Fl_Window* window) {
    return dispatchAt(LEVEL, event, window);
}

template <int... LEVELS>
constexpr std::array<Fl_Event_Dispatch, sizeof...(LEVELS)>
makeDispatchFronts(std::integer_sequence<int, LEVELS...>) {
    return {&dispatchFrom<LEVELS>...};
}

const std::array<Fl_Event_Dispatch, ZT_DISPATCH_FRONTS> ZT_DISPATCH =
    makeDispatchFronts(std::make_integer_sequence<int, ZT_DISPATCH_FRONTS>{});

int levelOf(Fl_Event_Dispatch function) {
    const auto found = std::find(ZT_DISPATCH.begin(), ZT_DISPATCH.end(), function);
    return found == ZT_DISPATCH.end() ? -1 : int(found - ZT_DISPATCH.begin());
}

// Puts the record back in front of a dispatch function installed since it last looked, so that
// a function that handles events itself, without handing them on, does not silence it.
void keepInFront() {
    Record& state = record();
    if (!state.installed || state.inLaterFunction) return;
    const Fl_Event_Dispatch current = Fl::event_dispatch();
    const int level = levelOf(current);
    if (level >= 0) {
        if (std::size_t(level) + 1 < state.chain.size()) state.chain.resize(std::size_t(level) + 1);
        return;
    }
    if (!current) {
        // Handing dispatch back to FLTK drops every function installed before.
        state.chain.assign(1, nullptr);
    } else if (state.chain.size() < ZT_DISPATCH.size()) {
        state.chain.push_back(current);
    } else {
        return;
    }
    Fl::event_dispatch(ZT_DISPATCH[state.chain.size() - 1]);
}

} // namespace

void zt_app_internal::InputState::install() {
    Record& state = record();
    if (state.installed) {
        keepInFront();
        return;
    }
    state.installed = true;
    state.chain.assign(1, Fl::event_dispatch());
    Fl::event_dispatch(ZT_DISPATCH[0]);
}

bool zt_app_internal::InputState::keyDown(int fltkKey) {
    keepInFront();
    // FLTK can lose the focus without an event, when it makes a focused window anew.
    if (!Fl::focus()) record().keysDown.clear();
    return record().keysDown.count(fltkKey) != 0;
}

int zt_app_internal::InputState::takeWheelDelta() {
    keepInFront();
    const int delta = record().wheel;
    record().wheel = 0;
    return delta;
}

bool zt_app_internal::InputState::lastMousePosition(int& screenX, int& screenY) {
    keepInFront();
    const Record& state = record();
    if (!state.mouseSeen) return false;
    screenX = state.mouseX;
    screenY = state.mouseY;
    return true;
}
