#pragma once
// The one wait for a frame on the screen, for tests that show a window and read back what it
// drew, in their own process or in the game's.

#include <chrono>
#include <functional>

namespace zt_test {

// How long a first frame may take: the software renderer compiles its shaders on the first
// draw, which takes seconds while the whole suite runs side by side.
constexpr std::chrono::seconds FIRST_FRAME_BUDGET{20};
// Sanitized builds run everything a few times slower.
constexpr int SANITIZED_SLOWDOWN = 3;

// FIRST_FRAME_BUDGET, times SANITIZED_SLOWDOWN in a sanitized build.
std::chrono::milliseconds frameBudget();

// Calls step() until done() holds, for at most frameBudget(); whether done() came to hold.
// done() is asked first, so nothing is stepped when it already holds.
bool waitForFrame(const std::function<bool()>& done, const std::function<void()>& step);

// One round of this process's FLTK event processing, waiting at most 10 ms for an event.
void pumpEvents();

} // namespace zt_test
