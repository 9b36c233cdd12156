#pragma once
// The debug GL check. In builds made with ZT_GL_CHECK (on where tests or sanitizers are built,
// off in a release build) the engine reads GL's error flags after each pass of its frame and
// files a report with the error service for every error it finds; elsewhere the check compiles
// to nothing.

#ifndef ZT_GL_CHECK
#define ZT_GL_CHECK 0
#endif

namespace zt_render_internal {

// Report codes: an error raised during one of the engine's passes (the report's method names the
// pass), or one already pending when the frame began, raised by code outside the engine.
constexpr int GL_CHECK_IN_PASS = 1;
constexpr int GL_CHECK_BEFORE_FRAME = 2;

// Files one report ("zt_GraphicsEngine", pass, code, "GL Error: GL_INVALID_ENUM." and so on) for
// every error flag set in the current context, clearing the flags; false when any was set.
bool reportGLErrors(const char* pass, int code);

inline void checkGL(const char* pass, int code = GL_CHECK_IN_PASS) {
    if constexpr (ZT_GL_CHECK != 0) reportGLErrors(pass, code);
}

} // namespace zt_render_internal
