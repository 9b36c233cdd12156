/*
 * Drains GL's error flags into the error service, one report per flag, with the code turned into
 * its GL name. It reads the context current on the calling thread, so it must run while that
 * context is bound.
 */
#include "GLCheck_internal.h"

#include <zt/base/ErrorService.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>

namespace {

// GL keeps one flag per kind of error; a lost context may answer with an error on every call.
constexpr int MAX_FLAGS_READ = 8;

std::string errorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM:
        return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
        return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
        return "GL_INVALID_OPERATION";
    case GL_STACK_OVERFLOW:
        return "GL_STACK_OVERFLOW";
    case GL_STACK_UNDERFLOW:
        return "GL_STACK_UNDERFLOW";
    case GL_OUT_OF_MEMORY:
        return "GL_OUT_OF_MEMORY";
    default: {
        char hex[16];
        // At least four digits, so 0x0506 keeps its leading zero; even a full 32-bit code needs
        // only 11 bytes with the terminator.
        std::snprintf(hex, sizeof hex, "0x%04x", error);
        return hex;
    }
    }
}

} // namespace

namespace zt_render_internal {

bool reportGLErrors(const char* pass, int code) {
    bool clean = true;
    // Each glGetError call returns and clears a single flag, hence the loop; the bound ends it
    // when errors never stop.
    for (int i = 0; i < MAX_FLAGS_READ; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        clean = false;
        const std::string message = "GL Error: " + errorName(error) + ".";
        reportError("zt_GraphicsEngine", pass, code, message.c_str());
    }
    return clean;
}

} // namespace zt_render_internal
