/*
 * Polls for a condition against a deadline that is longer in sanitized builds.
 */
#include "FrameWait.h"

#include <FL/Fl.H>

namespace zt_test {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool SANITIZED = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool SANITIZED = true;
#else
constexpr bool SANITIZED = false;
#endif
#else
constexpr bool SANITIZED = false;
#endif

} // namespace

std::chrono::milliseconds frameBudget() {
    // The 20 s budget becomes 20000 ms, or 60000 ms when sanitized.
    return std::chrono::duration_cast<std::chrono::milliseconds>(FIRST_FRAME_BUDGET) *
           (SANITIZED ? SANITIZED_SLOWDOWN : 1);
}

bool waitForFrame(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto end = std::chrono::steady_clock::now() + frameBudget();
    while (!done()) {
        // The deadline is checked between steps, so a slow step can overrun it; done() is still
        // asked once more afterwards.
        if (std::chrono::steady_clock::now() >= end) return false;
        step();
    }
    return true;
}

void pumpEvents() {
    Fl::wait(0.01);
}

} // namespace zt_test
