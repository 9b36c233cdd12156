#pragma once
// Paces a game loop to a fixed number of frames per second on a wrapping millisecond clock, and
// tells the caller when it has fallen so far behind that this frame's drawing should be skipped.

#include <zt/platform/Platform.h>

#include <cstdint>

// Frame-rate controller: wait() once per frame, then shouldDraw() says whether to draw it.
class ztut_FrameTimer {
public:
    // `clock` must outlive the timer; tests give a scripted one.
    ztut_FrameTimer(unsigned framesPerSecond, bool skipFrames,
                    zt_platform::Clock& clock = zt_platform::systemClock());
    ~ztut_FrameTimer();
    ztut_FrameTimer(const ztut_FrameTimer&) = delete;
    ztut_FrameTimer& operator=(const ztut_FrameTimer&) = delete;

    // Whether frames whose next successor is already due are skipped (not drawn).
    void setSkipMode(bool on);
    // Frames per second; 0 is ignored and leaves the rate as it was. A new rate once frames
    // have been paced starts the schedule anew from now (restartSchedule).
    void setFrameRate(unsigned framesPerSecond);
    // Starts the schedule from now: the next frame is due one interval later. For a loop that
    // has not been paced for a while, whose old schedule says nothing about its next frame.
    void restartSchedule();
    // Sleeps until this frame's due time, or returns at once when the frame is to be skipped.
    void wait();
    // Whether the frame of the last wait() is to be drawn.
    bool shouldDraw() const { return draw; }

private:
    // Clock value of the count-th frame of the current schedule, truncated to whole ms.
    uint32_t dueTime(uint32_t frames) const;

    zt_platform::Clock& clock;
    uint32_t base = 0;
    uint32_t count = 0;
    float interval = 0.0f;
    bool draw = false;
    bool skipMode = false;
    bool first = true;
    // Whether this timer raised the timer resolution, which it then restores.
    bool periodRaised = false;
};
