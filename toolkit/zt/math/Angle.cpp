#include <zt/math/Angle.h>

#include <zt/base/ErrorService.h>

#include <cstdio>
#include <string>

namespace {

// The tag may be long, so the text is sized to fit rather than cut.
template <typename... Args> std::string formatText(const char* format, Args... args) {
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0) return std::string();
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, args...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

} // namespace

void zt_Angle::Print() const {
    reportError("zt_Angle", "Print", 1, formatText("Angle = (%g, %g, %g)", h, p, b).c_str());
}

void zt_Angle::Print(const char* tag) const {
    reportError("zt_Angle", "Print", 2,
                formatText("Angle(%s) = (%f, %f, %f)\n", tag ? tag : "", h, p, b).c_str());
}
