#pragma once
// Paces a game loop to a fixed number of frames per second on a wrapping millisecond clock, and
// tells the caller when it has fallen so far behind that this frame's drawing should be skipped.

#include <cstdint>

// The clock and sleep a frame timer runs on; the default is the system's, tests script their own.
class ztut_FrameClock {
public:
    virtual ~ztut_FrameClock() = default;
    // Milliseconds since an arbitrary start, unsigned 32-bit, wrapping.
    virtual uint32_t now() = 0;
    // Sleeps until now() reads `millisecond` or later (wrap-aware); returns at once if it does.
    virtual void sleepUntil(uint32_t millisecond) = 0;
    // Raise and restore the system timer resolution to 1 ms while a timer exists; beginPeriod()
    // is true when it raised it, and only such a raise is restored by endPeriod().
    virtual bool beginPeriod() = 0;
    virtual void endPeriod() = 0;

    // The process's clock, on the platform's millisecond clock and absolute-deadline sleep.
    static ztut_FrameClock& system();
};

// Frame-rate controller: wait() once per frame, then shouldDraw() says whether to draw it.
class ztut_FrameTimer {
public:
    // `clock` must outlive the timer.
    ztut_FrameTimer(unsigned framesPerSecond, bool skipFrames,
                    ztut_FrameClock& clock = ztut_FrameClock::system());
    ~ztut_FrameTimer();
    ztut_FrameTimer(const ztut_FrameTimer&) = delete;
    ztut_FrameTimer& operator=(const ztut_FrameTimer&) = delete;

    // Whether frames whose next successor is already due are skipped (not drawn).
    void setSkipMode(bool on);
    // Frames per second; 0 is ignored and leaves the rate as it was.
    void setFrameRate(unsigned framesPerSecond);
    // Sleeps until this frame's due time, or returns at once when the frame is to be skipped.
    void wait();
    // Whether the frame of the last wait() is to be drawn.
    bool shouldDraw() const { return draw; }

private:
    // Clock value of the count-th frame of the current schedule, truncated to whole ms.
    uint32_t dueTime(uint32_t frames) const;

    ztut_FrameClock& clock;
    uint32_t base = 0;
    uint32_t count = 0;
    float interval = 0.0f;
    bool draw = false;
    bool skipMode = false;
    bool first = true;
    // Whether this timer raised the timer resolution, which it then restores.
    bool periodRaised = false;
};
