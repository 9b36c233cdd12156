#include <zt/app/FrameTimer.h>

#include <zt/platform/Platform.h>

#include <cstdint>

namespace {

// Clock readings are compared by their signed distance, so that a schedule that straddles the
// 32-bit wrap keeps its order: a due time just past the wrap is still ahead of a reading just
// before it.
bool isAfter(uint32_t a, uint32_t b) {
    return int32_t(a - b) > 0;
}

} // namespace

ztut_FrameTimer::ztut_FrameTimer(unsigned framesPerSecond, bool skipFrames,
                                 zt_platform::Clock& frameClock)
    : clock(frameClock), skipMode(skipFrames) {
    setFrameRate(framesPerSecond);
    periodRaised = clock.beginTimerPeriod();
}

ztut_FrameTimer::~ztut_FrameTimer() {
    // A timer whose raise failed would otherwise end the period another timer holds.
    if (periodRaised) clock.endTimerPeriod();
}

void ztut_FrameTimer::setSkipMode(bool on) {
    skipMode = on;
}

void ztut_FrameTimer::setFrameRate(unsigned framesPerSecond) {
    // An endless interval would make the due times meaningless.
    if (framesPerSecond == 0) return;
    const float newInterval = float(1000.0 / double(framesPerSecond));
    // Due times are counted from the schedule's start in intervals; with another interval the
    // old count would put the next frame up to a second away, or many frames in the past.
    const bool changed = newInterval != interval;
    interval = newInterval;
    if (changed && !first) restartSchedule();
}

void ztut_FrameTimer::restartSchedule() {
    base = clock.milliseconds();
    count = 0;
}

uint32_t ztut_FrameTimer::dueTime(uint32_t frames) const {
    // Extended precision, truncated toward zero; only the low 32 bits count on a wrapping clock.
    const long double due = (long double)interval * (long double)frames + (long double)base;
    return uint32_t(uint64_t(due));
}

void ztut_FrameTimer::wait() {
    ++count;
    if (first) {
        base = clock.milliseconds();
        draw = true;
        first = false;
        return;
    }
    if (skipMode && isAfter(clock.milliseconds(), dueTime(count + 1))) {
        draw = false;
    } else {
        // The frame starts at the first clock reading past its due time; sleeping straight to
        // that millisecond wakes once instead of polling, and the loop covers early wake-ups.
        const uint32_t due = dueTime(count);
        while (!isAfter(clock.milliseconds(), due))
            clock.sleepUntil(due + 1);
        draw = true;
    }
    if (clock.milliseconds() - base >= 1000) {
        base = clock.milliseconds();
        count = 0;
    }
}
