// CPU cost of serving sounds by polling, and of decoding a whole Ogg file into a buffer. Runs on
// OpenAL Soft's null backend, which mixes in real time without a sound card.
#include "OggEncoder.h"
#include <zt/audio/AudioOggBuffer.h>
#include <zt/audio/AudioStream.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int BENCH_RATE = 44100;
constexpr double BENCH_SECONDS = 30.0;

// Encodes BENCH_SECONDS of a stereo chord as Ogg Vorbis; returns false when it cannot write.
bool encodeMusic(const std::string& path) {
    const long frames = static_cast<long>(BENCH_SECONDS * BENCH_RATE);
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

// The music file, encoded once per run. Every benchmark asks for it before it constructs a
// sound, so the null backend is chosen before the device opens.
const std::string& musicPath() {
    static const std::string path = [] {
        setenv("ALSOFT_DRIVERS", "null", 1);
        std::string file =
            (std::filesystem::temp_directory_path() / "zt_audio_bench_music.ogg").string();
        encodeMusic(file);
        return file;
    }();
    return path;
}

// Polls like the game's frame loop, 60 times a second, and times only the play() call.
template <class Sound> void pollAtFrameRate(benchmark::State& state, Sound& sound) {
    sound.setLoopMode(true);
    if (!sound.play()) {
        state.SkipWithError("the sound does not play");
        return;
    }
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::microseconds(16667));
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
