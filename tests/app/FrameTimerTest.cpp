#include <zt/app/FrameTimer.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A clock that moves only when the test moves it or when the timer sleeps; each sleep wakes
// exactly at its deadline unless the test asks for early wake-ups.
class ScriptedClock : public zt_platform::Clock {
public:
    uint32_t time = 0;
    std::vector<uint32_t> sleeps;
    int earlyWakeups = 0;
    int periods = 0;
    // Whether the system grants a raise of the timer resolution.
    bool granted = true;

    uint32_t milliseconds() override { return time; }
    void sleepUntil(uint32_t millisecond) override {
        sleeps.push_back(millisecond);
        if (int32_t(millisecond - time) <= 0) return;
        if (earlyWakeups > 0) {
            --earlyWakeups;
            time = millisecond - 1;
        } else {
            time = millisecond;
        }
    }
    bool beginTimerPeriod() override {
        if (granted) ++periods;
        return granted;
    }
    void endTimerPeriod() override { --periods; }
};

// One wait() and what it did: whether it drew and where it slept to (0 for no sleep).
struct Step {
    bool drawn;
    std::vector<uint32_t> sleeps;
};

Step step(ztut_FrameTimer& timer, ScriptedClock& clock) {
    clock.sleeps.clear();
    timer.wait();
    return {timer.shouldDraw(), clock.sleeps};
}

using Sleeps = std::vector<uint32_t>;

} // namespace

TEST(FrameTimer, FirstCallDrawsAtOnceAndAnchorsTheSchedule) {
    ScriptedClock clock;
    clock.time = 5000;
    ztut_FrameTimer timer(60, true, clock);
    const Step first = step(timer, clock);
    EXPECT_TRUE(first.drawn);
    EXPECT_TRUE(first.sleeps.empty());
    // The first call counts as frame 1, so the second frame is due two intervals after the
    // anchor, at 5033, and starts at 5034.
    const Step second = step(timer, clock);
    EXPECT_TRUE(second.drawn);
    EXPECT_EQ(second.sleeps, Sleeps{5034});
    EXPECT_EQ(clock.time, 5034u);
}

TEST(FrameTimer, SixtyFramesPerSecondAreDueAtTruncatedMultiplesOfTheInterval) {
    ScriptedClock clock;
    clock.time = 1000;
    ztut_FrameTimer timer(60, false, clock);
    timer.wait();
    // A late call restarts the schedule at 3000 with the frame count at 0.
    clock.time = 3000;
    timer.wait();
    // Each frame starts at the first millisecond past its due time 16, 33, 49, 66, 83, 99, 116.
    const uint32_t due[] = {16, 33, 49, 66, 83, 99, 116};
    for (uint32_t d : due) {
        const Step s = step(timer, clock);
        EXPECT_TRUE(s.drawn);
        EXPECT_EQ(s.sleeps, Sleeps{3000 + d + 1}) << "due " << d;
    }
}

TEST(FrameTimer, EarlyWakeupSleepsAgainUntilTheClockPassesDue) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, true, clock);
    timer.wait();
    clock.earlyWakeups = 2;
    const Step s = step(timer, clock);
    EXPECT_TRUE(s.drawn);
    EXPECT_EQ(s.sleeps, (Sleeps{34, 34, 34}));
    EXPECT_EQ(clock.time, 34u);
}

TEST(FrameTimer, ScheduleReanchorsAfterOneSecond) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, true, clock);
    timer.wait();
    // Frame 60 is due at 999 (the interval is a little under 1000/60) and starts at 1000, one
    // second after the anchor: the schedule restarts there.
    for (int frame = 2; frame <= 59; ++frame)
        timer.wait();
    EXPECT_EQ(clock.time, 984u); // frame 59 was due at 983
    EXPECT_EQ(step(timer, clock).sleeps, Sleeps{1000});
    EXPECT_EQ(step(timer, clock).sleeps, Sleeps{1017});
    EXPECT_EQ(step(timer, clock).sleeps, Sleeps{1034});
}

TEST(FrameTimer, WithoutSkippingEveryFrameDrawsHoweverLate) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, false, clock);
    timer.wait();
    clock.time = 200; // far past frames 1 to 11
    for (int i = 0; i < 5; ++i) {
        const Step s = step(timer, clock);
        EXPECT_TRUE(s.drawn);
        EXPECT_TRUE(s.sleeps.empty());
    }
    // Frames 7 to 12 are due up to 199; frame 13, due at 216, sleeps again.
    for (int i = 0; i < 6; ++i)
        timer.wait();
    EXPECT_EQ(step(timer, clock).sleeps, Sleeps{217});
}

TEST(FrameTimer, FortyMillisecondsLateSkipsUntilBackWithinOneInterval) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, true, clock);
    timer.wait();
    clock.time = 73; // frame 2 was due at 33
    // Frame 2: frame 3 (49) is already due, skip. Frame 3: frame 4 (66) is due, skip.
    // Frame 4 (66) is late but frame 5 (83) is not yet: draw at once. Frame 5: sleep to 84.
    const Step f1 = step(timer, clock);
    const Step f2 = step(timer, clock);
    const Step f3 = step(timer, clock);
    const Step f4 = step(timer, clock);
    EXPECT_FALSE(f1.drawn);
    EXPECT_FALSE(f2.drawn);
    EXPECT_TRUE(f3.drawn);
    EXPECT_TRUE(f4.drawn);
    EXPECT_TRUE(f1.sleeps.empty());
    EXPECT_TRUE(f2.sleeps.empty());
    EXPECT_TRUE(f3.sleeps.empty());
    EXPECT_EQ(f4.sleeps, Sleeps{84});
}

TEST(FrameTimer, LongPauseIsAbsorbedByOneReanchoring) {
    for (bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipping" : "not skipping");
        ScriptedClock clock;
        clock.time = 10000;
        ztut_FrameTimer timer(60, skip, clock);
        timer.wait();
        timer.wait();
        timer.wait();
        clock.time = 15000; // the window was dragged for five seconds
        const Step after = step(timer, clock);
        EXPECT_EQ(after.drawn, !skip);
        EXPECT_TRUE(after.sleeps.empty());
        // The schedule restarted at 15000.
        EXPECT_EQ(step(timer, clock).sleeps, Sleeps{15017});
        EXPECT_EQ(step(timer, clock).sleeps, Sleeps{15034});
    }
}

TEST(FrameTimer, ScheduleRunsOnAcrossTheClockWrap) {
    ScriptedClock clock;
    clock.time = 0xFFFFFFFFu - 39; // 40 ms before the wrap
    ztut_FrameTimer timer(60, true, clock);
    timer.wait();
    // Due times 33, 49, 66 after the anchor: the first before the wrap, the others after it.
    // A plain unsigned comparison would find the reading before the wrap past every due time
    // after it, and skip.
    const Step f1 = step(timer, clock);
    const Step f2 = step(timer, clock);
    const Step f3 = step(timer, clock);
    EXPECT_TRUE(f1.drawn);
    EXPECT_TRUE(f2.drawn);
    EXPECT_TRUE(f3.drawn);
    EXPECT_EQ(f1.sleeps, Sleeps{0xFFFFFFFFu - 5});
    EXPECT_EQ(f2.sleeps, Sleeps{10});
    EXPECT_EQ(f3.sleeps, Sleeps{27});
}

TEST(FrameTimer, FrameRateChangesTheInterval) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, true, clock);
    timer.setFrameRate(25);
    timer.setFrameRate(0); // ignored
    timer.wait();
    EXPECT_EQ(step(timer, clock).sleeps, Sleeps{81});
    EXPECT_EQ(step(timer, clock).sleeps, Sleeps{121});
}

TEST(FrameTimer, ANewRateWhilePacingStartsTheScheduleFromNow) {
    // 50 frames at 60 per second end at 834; kept, the old count would put the next frame at
    // 30 per second 1700 ms after the anchor, and at 120 per second skip every drawing for a while.
    const struct {
        unsigned rate;
        uint32_t sleepsTo;
    } cases[] = {{30, 834 + 33 + 1}, {120, 834 + 8 + 1}, {60, 849 + 1}};
    for (const auto& c : cases) {
        ScriptedClock clock;
        ztut_FrameTimer timer(60, true, clock);
        for (int frame = 0; frame < 50; ++frame)
            timer.wait();
        ASSERT_EQ(clock.time, 834u);
        timer.setFrameRate(c.rate);
        const Step next = step(timer, clock);
        EXPECT_TRUE(next.drawn) << c.rate;
        EXPECT_EQ(next.sleeps, Sleeps{c.sleepsTo}) << c.rate;
    }
}

TEST(FrameTimer, RestartedScheduleDuesTheNextFrameOneIntervalAfterNow) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, true, clock);
    timer.wait();
    clock.time = 500; // the loop stopped pacing for a while
    timer.restartSchedule();
    clock.time = 505;
    const Step next = step(timer, clock);
    EXPECT_TRUE(next.drawn);
    EXPECT_EQ(next.sleeps, Sleeps{517});
}

TEST(FrameTimer, SkipModeCanBeSwitchedOff) {
    ScriptedClock clock;
    ztut_FrameTimer timer(60, true, clock);
    timer.wait();
    clock.time = 100;
    EXPECT_FALSE(step(timer, clock).drawn);
    timer.setSkipMode(false);
    EXPECT_TRUE(step(timer, clock).drawn);
    timer.setSkipMode(true);
    EXPECT_FALSE(step(timer, clock).drawn);
}

TEST(FrameTimer, EachTimerHoldsTheTimerResolutionWhileItExists) {
    ScriptedClock clock;
    {
        ztut_FrameTimer a(60, true, clock);
        EXPECT_EQ(clock.periods, 1);
        {
            ztut_FrameTimer b(30, false, clock);
            EXPECT_EQ(clock.periods, 2);
        }
        EXPECT_EQ(clock.periods, 1);
    }
    EXPECT_EQ(clock.periods, 0);
}

TEST(FrameTimer, ATimerWhoseRaiseFailedEndsNoOtherTimersPeriod) {
    ScriptedClock clock;
    ztut_FrameTimer holder(60, true, clock);
    clock.granted = false;
    { ztut_FrameTimer refused(60, true, clock); }
    EXPECT_EQ(clock.periods, 1) << "the first timer's period is still held";
}
