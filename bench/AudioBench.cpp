// CPU cost of serving sounds by polling, and of decoding a whole Ogg file into a buffer. Runs on
// OpenAL Soft's null backend, which mixes in real time without a sound card.
//
// The music benchmarks time the polls a player feels: the first play() of the game's stream
// (BGM/stage_01.ogg under the current folder when it is there, as in the build folder, else a
// synthesized piece) and the poll that restarts a looping stream. Their figures are processor
// time of the polling thread; the wall time, which includes the 1 ms wait after starting a
// source, is a counter beside them.
#include "OggEncoder.h"
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include <AL/al.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

constexpr int BENCH_RATE = 44100;
constexpr double BENCH_SECONDS = 30.0;
// Long enough that a restart queues a whole queue again (64 blocks are 1.49 s here).
constexpr double LOOP_SECONDS = 2.5;

// Encodes `seconds` of a stereo chord as Ogg Vorbis; returns false when it cannot write.
bool encodeMusic(const std::string& path, double seconds) {
    const long frames = static_cast<long>(seconds * BENCH_RATE);
    return zt_writeOggVorbis(
        path, 2, BENCH_RATE, frames,
        [](int channel, long frame) {
            const double t = static_cast<double>(frame) / BENCH_RATE;
            return channel == 0 ? static_cast<float>(0.3 * std::sin(2 * M_PI * 220.0 * t) +
                                                     0.1 * std::sin(2 * M_PI * 330.0 * t))
                                : static_cast<float>(0.3 * std::sin(2 * M_PI * 277.0 * t) +
                                                     0.1 * std::sin(2 * M_PI * 440.0 * t));
        },
        0.4f, 7);
}

// A synthesized piece of `seconds`, encoded once per run. Every benchmark asks for its file
// before it constructs a sound, so the null backend is chosen before the device opens.
std::string synthesized(const char* name, double seconds) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    std::string file = (std::filesystem::temp_directory_path() / name).string();
    encodeMusic(file, seconds);
    return file;
}

const std::string& musicPath() {
    static const std::string path = synthesized("zt_audio_bench_music.ogg", BENCH_SECONDS);
    return path;
}

const std::string& loopPath() {
    static const std::string path = synthesized("zt_audio_bench_loop.ogg", LOOP_SECONDS);
    return path;
}

// The game's own music when the benchmark runs in the build folder.
const std::string& gameMusicPath() {
    static const std::string path = [] {
        const std::string game = "BGM/stage_01.ogg";
        return std::filesystem::is_regular_file(game) ? game : musicPath();
    }();
    return path;
}

double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Processor and wall time of one call.
template <class Call> void timeCall(Call call, double& cpu, double& wall) {
    const double wallStart = wallSeconds();
    const double cpuStart = threadSeconds();
    call();
    cpu = threadSeconds() - cpuStart;
    wall = wallSeconds() - wallStart;
}

void sleepOneFrame() {
    std::this_thread::sleep_for(std::chrono::microseconds(16667));
}

double median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Polls like the game's frame loop, 60 times a second, and times only the play() call.
template <class Sound> void pollAtFrameRate(benchmark::State& state, Sound& sound) {
    sound.setLoopMode(true);
    if (!sound.play()) {
        state.SkipWithError("the sound does not play");
        return;
    }
    for (auto _ : state) {
        sleepOneFrame();
        auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(sound.play());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

void BM_StreamPollAt60Fps(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioStream bgm;
    if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
    pollAtFrameRate(state, bgm);
}
BENCHMARK(BM_StreamPollAt60Fps)->UseManualTime()->Iterations(240)->Unit(benchmark::kMicrosecond);

void BM_BufferPollAt60Fps(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioOggBuffer music;
    if (!music.open(path)) return state.SkipWithError("cannot open the music");
    pollAtFrameRate(state, music);
}
BENCHMARK(BM_BufferPollAt60Fps)->UseManualTime()->Iterations(240)->Unit(benchmark::kMicrosecond);

// Back-to-back polls: the cost of a poll that finds nothing finished, plus the refills real
// time brings in.
void BM_StreamPollBackToBack(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioStream bgm;
    if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
    bgm.setLoopMode(true);
    bgm.play();
    for (auto _ : state)
        benchmark::DoNotOptimize(bgm.play());
}
BENCHMARK(BM_StreamPollBackToBack)->Unit(benchmark::kMicrosecond);

// The first play() of the game's music after it was opened, as when the player presses Space;
// then the polls that follow it for half a second, at the frame rate, of which the costliest
// is a counter.
void BM_StreamFirstPlay(benchmark::State& state) {
    const std::string& path = gameMusicPath();
    zt_AudioStream bgm;
    double wallTotal = 0.0, followingMax = 0.0, firstMax = 0.0;
    for (auto _ : state) {
        if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
        bgm.setLoopMode(true);
        double cpu = 0.0, wall = 0.0;
        timeCall([&] { benchmark::DoNotOptimize(bgm.play()); }, cpu, wall);
        state.SetIterationTime(cpu);
        firstMax = std::max(firstMax, cpu);
        wallTotal += wall;
        for (int frame = 0; frame < 30; ++frame) {
            sleepOneFrame();
            timeCall([&] { bgm.play(); }, cpu, wall);
            followingMax = std::max(followingMax, cpu);
        }
        bgm.end();
    }
    state.counters["wall_us"] = 1e6 * wallTotal / static_cast<double>(state.iterations());
    state.counters["max_cpu_us"] = 1e6 * firstMax;
    state.counters["next_polls_max_cpu_us"] = 1e6 * followingMax;
}
BENCHMARK(BM_StreamFirstPlay)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

// A looping stream polled at the frame rate: each iteration is the poll that restarts it after
// it played out (finished before the call, not after). Counters: that poll's wall time, the
// costliest other poll of the passes and the median of the others.
void BM_StreamLoopRestartPoll(benchmark::State& state) {
    const std::string& path = loopPath();
    zt_AudioStream bgm;
    if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
    bgm.setLoopMode(true);
    bgm.play();
    std::vector<double> others;
    double wallTotal = 0.0, restartMax = 0.0;
    for (auto _ : state) {
        for (int frame = 0; frame < 1000; ++frame) {
            sleepOneFrame();
            const bool wasFinished = bgm.isFinished();
            double cpu = 0.0, wall = 0.0;
            timeCall([&] { benchmark::DoNotOptimize(bgm.play()); }, cpu, wall);
            if (wasFinished && !bgm.isFinished()) {
                state.SetIterationTime(cpu);
                restartMax = std::max(restartMax, cpu);
                wallTotal += wall;
                break;
            }
            others.push_back(cpu);
        }
    }
    state.counters["wall_us"] = 1e6 * wallTotal / static_cast<double>(state.iterations());
    state.counters["max_cpu_us"] = 1e6 * restartMax;
    state.counters["other_polls_max_cpu_us"] =
        others.empty() ? 0.0 : 1e6 * *std::max_element(others.begin(), others.end());
    state.counters["other_polls_median_cpu_us"] = 1e6 * median(others);
}
BENCHMARK(BM_StreamLoopRestartPoll)->UseManualTime()->Iterations(6)->Unit(benchmark::kMicrosecond);

// A stream that tells how many buffers its source holds.
class CountedStream : public zt_AudioStream {
public:
    int queuedBuffers() const {
        ALint queued = 0;
        if (getId() != -1) alGetSourcei(source, AL_BUFFERS_QUEUED, &queued);
        return queued;
    }
};

// A seek into the music while it plays at the frame rate (not a loop restart): the figure is
// the seek's processor time, which queues AUDIO_STREAM_SEEK_SECONDS at once. Counters: the
// buffers the seek queued (22 are 0.51 s here), the costliest and the median of the 90 polls
// after it (1.5 s, in which the queue grows back to its length), and the buffers queued then.
void BM_StreamSeekWhilePlaying(benchmark::State& state) {
    const std::string& path = musicPath();
    CountedStream bgm;
    if (!bgm.open(path)) return state.SkipWithError("cannot open the music");
    bgm.setLoopMode(true);
    bgm.play();
    std::vector<double> after;
    double queuedAtSeek = 0.0, queuedAfter = 0.0;
    int round = 0;
    for (auto _ : state) {
        // Seeks a third of the way on each time, so that each lands where nothing was decoded.
        const double to = std::fmod(7.3 * (round++) + 3.1, BENCH_SECONDS - 3.0);
        double cpu = 0.0, wall = 0.0;
        timeCall([&] { bgm.seek(to); }, cpu, wall);
        state.SetIterationTime(cpu);
        queuedAtSeek += bgm.queuedBuffers();
        for (int frame = 0; frame < 90; ++frame) {
            sleepOneFrame();
            timeCall([&] { bgm.play(); }, cpu, wall);
            after.push_back(cpu);
        }
        queuedAfter += bgm.queuedBuffers();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["queued_at_seek"] = queuedAtSeek / n;
    state.counters["next_polls_max_cpu_us"] =
        after.empty() ? 0.0 : 1e6 * *std::max_element(after.begin(), after.end());
    state.counters["next_polls_median_cpu_us"] = 1e6 * median(after);
    state.counters["queued_after"] = queuedAfter / n;
}
BENCHMARK(BM_StreamSeekWhilePlaying)->UseManualTime()->Iterations(8)->Unit(benchmark::kMicrosecond);

// ---- opening the hostile files of the readers' budgets -----------------------------
// Each file is made once; the figure is the wall time of one open. peak_rss_mb is the process's
// peak resident memory so far: run one benchmark per process (--benchmark_filter) to read it for
// that file alone.

std::string scratchPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

long peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The game's music followed by a sparse tail of `tailMegabytes` (an interrupted download).
const std::string& musicWithTail(long tailMegabytes) {
    static std::string paths[2];
    std::string& path = paths[tailMegabytes > 64 ? 1 : 0];
    if (path.empty()) {
        path = scratchPath(tailMegabytes > 64 ? "zt_audio_bench_tail_2g.ogg"
                                              : "zt_audio_bench_tail_64m.ogg");
        std::filesystem::copy_file(gameMusicPath(), path,
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::resize_file(path, std::filesystem::file_size(path) +
                                               (static_cast<uintmax_t>(tailMegabytes) << 20));
    }
    return path;
}

// 3000 chained links of 2 ms of stereo each, with serial numbers of their own: about 13 MB.
const std::string& manyLinks() {
    static const std::string path = [] {
        const std::vector<uint8_t> link = zt_encodeOggVorbis(2, BENCH_RATE, 88, [](int, long f) {
            return 0.3f * static_cast<float>(std::sin(f * 0.05));
        });
        std::vector<uint8_t> file;
        const std::vector<std::vector<uint8_t>> pages = zt_oggPages(link);
        for (uint32_t i = 0; i < 3000; ++i)
            for (std::vector<uint8_t> page : pages) {
                zt_setOggSerial(page, 100 + i);
                file.insert(file.end(), page.begin(), page.end());
            }
        const std::string out = scratchPath("zt_audio_bench_links.ogg");
        writeBytes(out, file);
        return out;
    }();
    return path;
}

// A WAV whose data chunk really holds 3 GiB, as a sparse file.
const std::string& hugeWav() {
    static const std::string path = [] {
        std::vector<uint8_t> header = {
            'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0xFF, 'W', 'A',  'V',  'E', 'f', 'm',  't',
            ' ', 16,  0,   0,   0,    1,    0,    2,    0,   0x44, 0xAC, 0,   0,   0x10, 0xB1,
            2,   0,   4,   0,   16,   0,    'd',  'a',  't', 'a',  0,    0,   0,   0xC0};
        const std::string out = scratchPath("zt_audio_bench_huge.wav");
        writeBytes(out, header);
        std::filesystem::resize_file(out, header.size() + 0xC0000000ull);
        return out;
    }();
    return path;
}

template <class Sound> void openFile(benchmark::State& state, const std::string& path) {
    bool opened = false;
    // One sound for every open keeps the device open between them.
    Sound sound;
    for (auto _ : state) {
        opened = sound.open(path);
        benchmark::DoNotOptimize(opened);
    }
    state.counters["opened"] = opened;
    state.counters["peak_rss_mb"] = static_cast<double>(peakResidentMegabytes());
}

void BM_BufferOpenMusicWithTail64M(benchmark::State& state) {
    openFile<zt_AudioOggBuffer>(state, musicWithTail(64));
}
BENCHMARK(BM_BufferOpenMusicWithTail64M)->Unit(benchmark::kMillisecond);
void BM_StreamOpenMusicWithTail64M(benchmark::State& state) {
    openFile<zt_AudioStream>(state, musicWithTail(64));
}
BENCHMARK(BM_StreamOpenMusicWithTail64M)->Unit(benchmark::kMillisecond);
void BM_BufferOpenMusicWithTail2G(benchmark::State& state) {
    openFile<zt_AudioOggBuffer>(state, musicWithTail(2048));
}
BENCHMARK(BM_BufferOpenMusicWithTail2G)->Unit(benchmark::kMillisecond);
void BM_StreamOpenMusicWithTail2G(benchmark::State& state) {
    openFile<zt_AudioStream>(state, musicWithTail(2048));
}
BENCHMARK(BM_StreamOpenMusicWithTail2G)->Unit(benchmark::kMillisecond);
void BM_BufferOpen3000Links(benchmark::State& state) {
    openFile<zt_AudioOggBuffer>(state, manyLinks());
}
BENCHMARK(BM_BufferOpen3000Links)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_StreamOpen3000Links(benchmark::State& state) {
    openFile<zt_AudioStream>(state, manyLinks());
}
BENCHMARK(BM_StreamOpen3000Links)->Unit(benchmark::kMillisecond);
void BM_WavOpen3GiBData(benchmark::State& state) {
    openFile<zt_AudioWavBuffer>(state, hugeWav());
}
BENCHMARK(BM_WavOpen3GiBData)->Unit(benchmark::kMillisecond);

// ---- opening the largest legitimate files -----------------------------------------
// Long music for a buffer, made once by repeating 30 s of the synthesized chord in one Ogg
// stream. The figure is the wall time of one open; run one per process for peak_rss_mb.

const std::string& longMusic(int minutes) {
    static std::string paths[2];
    std::string& path = paths[minutes > 10 ? 1 : 0];
    if (path.empty()) {
        const long piece = 30 * BENCH_RATE;
        const std::vector<uint8_t> encoded = zt_encodeOggVorbis(
            2, BENCH_RATE, piece,
            [](int channel, long frame) {
                const double t = static_cast<double>(frame) / BENCH_RATE;
                return static_cast<float>(0.3 * std::sin(2 * M_PI * (channel ? 277.0 : 220.0) * t));
            },
            0.4f, 9);
        path = scratchPath(minutes > 10 ? "zt_audio_bench_20min.ogg" : "zt_audio_bench_7min.ogg");
        writeBytes(path, zt_repeatOggVorbis(encoded, piece, 2 * minutes));
    }
    return path;
}

void BM_BufferOpen7MinuteMusic(benchmark::State& state) {
    openFile<zt_AudioOggBuffer>(state, longMusic(7));
}
BENCHMARK(BM_BufferOpen7MinuteMusic)->Unit(benchmark::kMillisecond)->Iterations(3);
void BM_BufferOpen20MinuteMusic(benchmark::State& state) {
    openFile<zt_AudioOggBuffer>(state, longMusic(20));
}
BENCHMARK(BM_BufferOpen20MinuteMusic)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OggBufferOpen30Seconds(benchmark::State& state) {
    const std::string& path = musicPath();
    zt_AudioOggBuffer music;
    for (auto _ : state) {
        if (!music.open(path)) return state.SkipWithError("cannot open the music");
        benchmark::DoNotOptimize(music.getBlockCount());
    }
    state.counters["blocks"] = music.getBlockCount();
}
BENCHMARK(BM_OggBufferOpen30Seconds)->Unit(benchmark::kMillisecond);

} // namespace
