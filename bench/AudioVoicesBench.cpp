// Processor time of fire(), the fire-and-forget play of a buffer sound, on OpenAL Soft's null
// backend: the first fire after open(), which hands the sample to OpenAL, for a drum and for a
// sample at the buffers' default ceiling of PCM (256 MiB, about 25 minutes); and the fires after
// it, which start a voice, the oldest one once the pool is full.
#include <zt/audio/AudioOggBuffer.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void putU16(std::ofstream& out, uint32_t v) {
    const char b[2] = {char(v & 0xff), char(v >> 8 & 0xff)};
    out.write(b, 2);
}

void putU32(std::ofstream& out, uint32_t v) {
    const char b[4] = {char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff),
                       char(v >> 24 & 0xff)};
    out.write(b, 4);
}

// A 16-bit stereo 44100 Hz WAV of a 441 Hz tone, `bytes` of PCM, written once per run. The null
// backend is chosen before the first sound opens the device.
std::string toneWav(const char* name, uint32_t bytes) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    const std::string path = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write("RIFF", 4);
    putU32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    putU32(out, 16);
    putU16(out, 1);
    putU16(out, 2);
    putU32(out, 44100);
    putU32(out, 44100 * 4);
    putU16(out, 4);
    putU16(out, 16);
    out.write("data", 4);
    putU32(out, bytes);
    std::vector<char> second(44100 * 4);
    for (size_t f = 0; f < 44100; ++f) {
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 441.0 * f / 44100.0));
        for (size_t c = 0; c < 2; ++c) {
            second[4 * f + 2 * c] = char(v & 0xff);
            second[4 * f + 2 * c + 1] = char(v >> 8 & 0xff);
        }
    }
    for (uint32_t written = 0; written < bytes;) {
        const uint32_t part = std::min<uint32_t>(bytes - written, uint32_t(second.size()));
        out.write(second.data(), part);
        written += part;
    }
    return path;
}

const std::string& drumPath() {
    static const std::string path = toneWav("zt_voices_bench_drum.wav", 44100 * 4 / 2);
    return path;
}

const std::string& longPath() {
    static const std::string path =
        toneWav("zt_voices_bench_long.wav", uint32_t(zt_AudioOggBuffer::getDefaultMaxPcmBytes()));
    return path;
}

void firstFire(benchmark::State& state, const std::string& path) {
    zt_AudioWavBuffer sound;
    if (!sound.open(path)) return state.SkipWithError("cannot open the sample");
    for (auto _ : state) {
        state.PauseTiming();
        sound.end();
        state.ResumeTiming();
        if (!sound.fire()) return state.SkipWithError("the sample does not fire");
    }
}

// Half a second of drum, 88 kB.
void BM_FirstFireOfADrum(benchmark::State& state) {
    firstFire(state, drumPath());
}
BENCHMARK(BM_FirstFireOfADrum)->Unit(benchmark::kMicrosecond);

// The default ceiling of a buffer's PCM.
void BM_FirstFireAtTheCeiling(benchmark::State& state) {
    firstFire(state, longPath());
}
BENCHMARK(BM_FirstFireAtTheCeiling)->Unit(benchmark::kMillisecond)->Iterations(5);

// Fires after the first: the pool of four fills, then each fire restarts the oldest voice.
void BM_FireAgain(benchmark::State& state) {
    zt_AudioWavBuffer sound;
    if (!sound.open(drumPath()) || !sound.fire()) return state.SkipWithError("no fire");
    for (auto _ : state)
        benchmark::DoNotOptimize(sound.fire());
}
BENCHMARK(BM_FireAgain)->Unit(benchmark::kMicrosecond);

} // namespace
