/*
 * Translates named key codes into FLTK key values by a bounds-checked table lookup.
 */
#include <zt/app/KeyState.h>

#include <FL/Enumerations.H>

namespace {

// The code is the index, so the order must follow zt_NamedKey: code 20 reads FL_F + 1.
const int ZT_NAMED_KEY_VALUES[ZT_NAMED_KEY_COUNT] = {
    FL_Shift_R,   FL_Shift_L, FL_Control_R, FL_Control_L, FL_Alt_R,   FL_Alt_L,     FL_Enter,
    FL_BackSpace, FL_Delete,  FL_Caps_Lock, FL_Tab,       FL_Page_Up, FL_Page_Down, FL_Home,
    FL_End,       FL_Insert,  FL_Left,      FL_Right,     FL_Up,      FL_Down,      FL_F + 1,
    FL_F + 2,     FL_F + 3,   FL_F + 4,     FL_F + 5,     FL_F + 6,   FL_F + 7,     FL_F + 8,
    FL_F + 9,     FL_F + 10,  FL_F + 11,    FL_F + 12,
};

} // namespace

int zt_namedKeyValue(int code) {
    if (code < 0 || code >= ZT_NAMED_KEY_COUNT) return 0;
    return ZT_NAMED_KEY_VALUES[code];
}
