// Runs the frame timer on the real clock at 60 frames per second and prints how late each frame
// starts after its truncated due time, the shares that start within 1 and 2 ms of it, how many
// frames were drawn or skipped, and the processor time spent per second, next to plain
// absolute-deadline sleepers on the same schedule.
//   bench_FramePacing [seconds per run, default 3; taken in one-second slices]
#include <zt/app/FrameTimer.h>
#include <zt/platform/Platform.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <time.h>

namespace {

const unsigned FRAMES_PER_SECOND = 60;

uint64_t nanoseconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return uint64_t(now.tv_sec) * 1000000000u + uint64_t(now.tv_nsec);
}

// The platform's millisecond clock counts CLOCK_MONOTONIC milliseconds in 32 bits; this turns a
// due time in its terms back into monotonic nanoseconds near `nowNs`.
uint64_t dueNanoseconds(uint32_t due, uint64_t nowNs) {
    const uint64_t nowMs = nowNs / 1000000u;
    const int64_t behind = int32_t(uint32_t(nowMs) - due);
    return uint64_t(int64_t(nowMs) - behind) * 1000000u;
}

// The system clock, remembering where the timer last slept to: its frame's due time plus one.
class WatchedClock : public zt_platform::Clock {
public:
    uint32_t milliseconds() override { return system.milliseconds(); }
    void sleepUntil(uint32_t millisecond) override {
        lastTarget = millisecond;
        slept = true;
        ++sleeps;
        system.sleepUntil(millisecond);
    }
    bool beginTimerPeriod() override { return system.beginTimerPeriod(); }
    void endTimerPeriod() override { system.endTimerPeriod(); }

    zt_platform::Clock& system = zt_platform::systemClock();
    uint32_t lastTarget = 0;
    bool slept = false;
    unsigned sleeps = 0;
};

struct Figures {
    std::vector<double> latenessMs;
    unsigned drawn = 0;
    unsigned skipped = 0;
    unsigned unmeasured = 0;
    unsigned sleeps = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

void print(const char* name, Figures f) {
    std::sort(f.latenessMs.begin(), f.latenessMs.end());
    double mean = 0;
    for (double v : f.latenessMs)
        mean += v;
    const std::size_t n = f.latenessMs.size();
    if (n) mean /= double(n);
    const double p99 = n ? f.latenessMs[std::size_t(std::ceil(0.99 * double(n))) - 1] : 0;
    const double max = n ? f.latenessMs.back() : 0;
    // Shares within 1 and 2 ms of the due time; a wait that ends once the clock has passed the due
    // millisecond starts its frame 1 ms after it at the earliest.
    auto within = [&](double ms) {
        const auto k = std::count_if(f.latenessMs.begin(), f.latenessMs.end(),
                                     [ms](double v) { return std::fabs(v) <= ms; });
        return n ? 100.0 * double(k) / double(n) : 0.0;
    };
    const unsigned frames = f.drawn + f.skipped;
    std::printf("%-34s %6zu %8.3f %8.3f %8.3f %7.1f%% %7.1f%% %7.1f%% %7.1f%% %9.4f%%\n", name, n,
                mean, p99, max, within(1.0), within(2.0), frames ? 100.0 * f.drawn / frames : 0.0,
                frames ? 100.0 * f.skipped / frames : 0.0,
                f.wallSeconds > 0 ? 100.0 * f.cpuSeconds / f.wallSeconds : 0.0);
    if (f.sleeps)
        std::printf("%-34s %.3f sleeps per frame\n", "", double(f.sleeps) / double(frames));
    if (f.unmeasured)
        std::printf("%-34s %u frames started without sleeping (late, not in the lateness)\n", "",
                    f.unmeasured);
}

void runController(double seconds, Figures& f) {
    WatchedClock clock;
    ztut_FrameTimer timer(FRAMES_PER_SECOND, true, clock);
    const uint64_t wall0 = nanoseconds(CLOCK_MONOTONIC);
    const uint64_t cpu0 = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const uint64_t end = wall0 + uint64_t(seconds * 1e9);
    bool first = true;
    while (nanoseconds(CLOCK_MONOTONIC) < end) {
        clock.slept = false;
        timer.wait();
        const uint64_t startNs = nanoseconds(CLOCK_MONOTONIC);
        (timer.shouldDraw() ? f.drawn : f.skipped)++;
        if (first) {
            first = false; // the anchoring call has no due time
        } else if (clock.slept) {
            const uint32_t due = clock.lastTarget - 1;
            f.latenessMs.push_back(double(int64_t(startNs - dueNanoseconds(due, startNs))) / 1e6);
        } else {
            ++f.unmeasured;
        }
    }
    f.wallSeconds += double(nanoseconds(CLOCK_MONOTONIC) - wall0) / 1e9;
    f.cpuSeconds += double(nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / 1e9;
    f.sleeps += clock.sleeps;
}

// Sleeps with clock_nanosleep to each due time of the same schedule (base + trunc(k x interval)),
// plus `offsetMs` whole milliseconds.
void runReference(double seconds, uint32_t offsetMs, Figures& f) {
    const float interval = float(1000.0 / FRAMES_PER_SECOND);
    const uint64_t wall0 = nanoseconds(CLOCK_MONOTONIC);
    const uint64_t cpu0 = nanoseconds(CLOCK_PROCESS_CPUTIME_ID);
    const uint64_t baseMs = wall0 / 1000000u;
    const uint64_t end = wall0 + uint64_t(seconds * 1e9);
    for (uint64_t k = 1; nanoseconds(CLOCK_MONOTONIC) < end; ++k) {
        const uint64_t dueMs = baseMs + uint64_t((long double)interval * k);
        const uint64_t wakeNs = (dueMs + offsetMs) * 1000000u;
        const timespec wake{time_t(wakeNs / 1000000000u), long(wakeNs % 1000000000u)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) != 0) {
        }
        const uint64_t startNs = nanoseconds(CLOCK_MONOTONIC);
        ++f.drawn;
        f.latenessMs.push_back(double(int64_t(startNs - dueMs * 1000000u)) / 1e6);
    }
    f.wallSeconds += double(nanoseconds(CLOCK_MONOTONIC) - wall0) / 1e9;
    f.cpuSeconds += double(nanoseconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0) / 1e9;
}

} // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    if (!(seconds > 0) || seconds > 600) {
        std::fprintf(stderr, "usage: %s [seconds per run, 0 < s <= 600]\n", argv[0]);
        return 2;
    }
    std::printf("frame pacing at %u fps, %.0f s per run; lateness in ms after the truncated due "
                "time\n",
                FRAMES_PER_SECOND, seconds);
    std::printf("%-34s %6s %8s %8s %8s %8s %8s %8s %8s %10s\n", "run", "frames", "mean", "p99",
                "max", "<=1ms", "<=2ms", "drawn", "skipped", "cpu/wall");
    // One-second slices taken in turn, so that the machine's changing load falls on all three.
    Figures timer, atDue, afterDue;
    for (int slice = 0; slice < int(std::ceil(seconds)); ++slice) {
        runController(1.0, timer);
        runReference(1.0, 0, atDue);
        runReference(1.0, 1, afterDue);
    }
    print("ztut_FrameTimer", timer);
    print("sleeper to the due time", atDue);
    print("sleeper to the millisecond after", afterDue);
    return 0;
}
