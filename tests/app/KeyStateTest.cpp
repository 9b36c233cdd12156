#include <zt/app/KeyState.h>

#include <gtest/gtest.h>

// Each named key is read from the X keysym-valued FLTK key of its row; the values are written out
// here rather than taken from FLTK's names.
TEST(KeyState, NamedKeysMapToTheirFltkKeyValuesAndOthersToNone) {
    const int expected[ZT_NAMED_KEY_COUNT] = {
        0xffe2, 0xffe1, 0xffe4, 0xffe3, 0xffea, 0xffe9, 0xff0d, 0xff08, 0xffff, 0xffe5, 0xff09,
        0xff55, 0xff56, 0xff50, 0xff57, 0xff63, 0xff51, 0xff53, 0xff52, 0xff54, 0xffbe, 0xffbf,
        0xffc0, 0xffc1, 0xffc2, 0xffc3, 0xffc4, 0xffc5, 0xffc6, 0xffc7, 0xffc8, 0xffc9,
    };
    for (int code = 0; code < ZT_NAMED_KEY_COUNT; ++code)
        EXPECT_EQ(zt_namedKeyValue(code), expected[code]) << "code " << code;
    for (int code : {-1, 32, 255, 0xff51})
        EXPECT_EQ(zt_namedKeyValue(code), 0) << "code " << code;

    EXPECT_EQ(NAMED_KEY_ALT_L, 5);
    EXPECT_EQ(NAMED_KEY_ENTER, 6);
    EXPECT_EQ(NAMED_KEY_LEFT, 16);
    EXPECT_EQ(NAMED_KEY_DOWN, 19);
    EXPECT_EQ(NAMED_KEY_F12, 31);
}
