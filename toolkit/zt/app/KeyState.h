#pragma once
// Key codes and the four-valued key status a game reads once per frame, and the interface a
// game's frame step takes its key statuses through.

// How a key changed between the last two frames: previous sample + 2 x current sample.
enum zt_KeyStatus { KEY_IDLE = 0, KEY_RELEASED = 1, KEY_PRESSED = 2, KEY_HELD = 3 };

// Codes of the keys without a character; character keys go by their lower-case character.
enum zt_NamedKey {
    NAMED_KEY_SHIFT_R = 0,
    NAMED_KEY_SHIFT_L = 1,
    NAMED_KEY_CONTROL_R = 2,
    NAMED_KEY_CONTROL_L = 3,
    NAMED_KEY_ALT_R = 4,
    NAMED_KEY_ALT_L = 5,
    NAMED_KEY_ENTER = 6,
    NAMED_KEY_BACKSPACE = 7,
    NAMED_KEY_DELETE = 8,
    NAMED_KEY_CAPS_LOCK = 9,
    NAMED_KEY_TAB = 10,
    NAMED_KEY_PAGE_UP = 11,
    NAMED_KEY_PAGE_DOWN = 12,
    NAMED_KEY_HOME = 13,
    NAMED_KEY_END = 14,
    NAMED_KEY_INSERT = 15,
    NAMED_KEY_LEFT = 16,
    NAMED_KEY_RIGHT = 17,
    NAMED_KEY_UP = 18,
    NAMED_KEY_DOWN = 19,
    NAMED_KEY_F1 = 20,
    NAMED_KEY_F2 = 21,
    NAMED_KEY_F3 = 22,
    NAMED_KEY_F4 = 23,
    NAMED_KEY_F5 = 24,
    NAMED_KEY_F6 = 25,
    NAMED_KEY_F7 = 26,
    NAMED_KEY_F8 = 27,
    NAMED_KEY_F9 = 28,
    NAMED_KEY_F10 = 29,
    NAMED_KEY_F11 = 30,
    NAMED_KEY_F12 = 31,
};

// Character keys 0..254 and named keys 0..31 have a status; others are always idle.
const int ZT_CHARACTER_KEY_COUNT = 255;
const int ZT_NAMED_KEY_COUNT = 32;

// The FLTK key value a named key is read from; 0 for codes outside 0..31.
int zt_namedKeyValue(int code);

// Where a frame step reads key statuses from: the game window, or a script in tests.
struct ztut_KeySource {
    virtual ~ztut_KeySource() = default;
    // Status of a character key (its lower-case character, 32 for Space).
    virtual zt_KeyStatus keyStatus(int key) const = 0;
    // Status of a named key (a zt_NamedKey code).
    virtual zt_KeyStatus specialKeyStatus(int code) const = 0;
};
