#include <zt/app/FrameTimer.h>

#include <zt/platform/Platform.h>

#include <cstdint>

namespace {

class SystemFrameClock : public ztut_FrameClock {
public:
    uint32_t now() override { return zt_platform::clockMilliseconds(); }
    void sleepUntil(uint32_t millisecond) override {
        zt_platform::sleepUntilMillisecond(millisecond);
    }
    bool beginPeriod() override { return zt_platform::beginTimerPeriod(); }
    void endPeriod() override { zt_platform::endTimerPeriod(); }
};

// Clock readings are compared by their signed distance, so that a schedule that straddles the
// 32-bit wrap keeps its order: a due time just past the wrap is still ahead of a reading just
// before it.
bool isAfter(uint32_t a, uint32_t b) {
    return int32_t(a - b) > 0;
}

} // namespace

ztut_FrameClock& ztut_FrameClock::system() {
    static SystemFrameClock clock;
    return clock;
}

ztut_FrameTimer::ztut_FrameTimer(unsigned framesPerSecond, bool skipFrames,
                                 ztut_FrameClock& frameClock)
    : clock(frameClock), skipMode(skipFrames) {
    setFrameRate(framesPerSecond);
    periodRaised = clock.beginPeriod();
}

ztut_FrameTimer::~ztut_FrameTimer() {
    // A timer whose raise failed would otherwise end the period another timer holds.
    if (periodRaised) clock.endPeriod();
}

void ztut_FrameTimer::setSkipMode(bool on) {
    skipMode = on;
}

void ztut_FrameTimer::setFrameRate(unsigned framesPerSecond) {
    // An endless interval would make the due times meaningless.
    if (framesPerSecond == 0) return;
    interval = float(1000.0 / double(framesPerSecond));
}

uint32_t ztut_FrameTimer::dueTime(uint32_t frames) const {
    // Extended precision, truncated toward zero; only the low 32 bits count on a wrapping clock.
    const long double due = (long double)interval * (long double)frames + (long double)base;
    return uint32_t(uint64_t(due));
}

void ztut_FrameTimer::wait() {
    ++count;
    if (first) {
        base = clock.now();
        draw = true;
        first = false;
        return;
    }
    if (skipMode && isAfter(clock.now(), dueTime(count + 1))) {
        draw = false;
    } else {
        // The frame starts at the first clock reading past its due time; sleeping straight to
        // that millisecond wakes once instead of polling, and the loop covers early wake-ups.
        const uint32_t due = dueTime(count);
        while (!isAfter(clock.now(), due))
            clock.sleepUntil(due + 1);
        draw = true;
    }
    if (clock.now() - base >= 1000) {
        base = clock.now();
        count = 0;
    }
}
